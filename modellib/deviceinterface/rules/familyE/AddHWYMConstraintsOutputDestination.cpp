// Family E (kdrv-halvorine): HWYM output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHWYMConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                        const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
