// Family E (kdrv-halvorine): HWYM finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHWYMConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
