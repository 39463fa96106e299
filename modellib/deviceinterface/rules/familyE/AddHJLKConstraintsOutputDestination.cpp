// Family E (kdrv-halvorine): HJLK output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLKConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                        const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
