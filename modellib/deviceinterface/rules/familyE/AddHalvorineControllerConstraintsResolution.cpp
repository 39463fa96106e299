// Family E (kdrv-halvorine): resolution and print quality, by print-language bits and product id.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHalvorineControllerConstraintsResolution(IConstraintsIntegratorMkII& integrator,
                                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
