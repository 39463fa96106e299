// Family E (kdrv-halvorine): HOQD finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

// Adds no finishing rules for HOQD: both parameters are discarded and the integrator is left
// untouched.
void HalvorineRules::AddHOQDConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
