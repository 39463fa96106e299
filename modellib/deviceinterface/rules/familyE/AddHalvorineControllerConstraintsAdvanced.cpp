// Family E (kdrv-halvorine): advanced image features and print quality, by product id.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHalvorineControllerConstraintsAdvanced(IConstraintsIntegratorMkII& integrator,
                                                              const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
