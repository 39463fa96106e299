// Family E (kdrv-halvorine): HJLK trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLKConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                           const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
