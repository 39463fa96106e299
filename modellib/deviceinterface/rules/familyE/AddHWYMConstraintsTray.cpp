// Family E (kdrv-halvorine): HWYM trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHWYMConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                           const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
