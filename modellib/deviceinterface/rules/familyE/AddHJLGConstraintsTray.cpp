// Family E (kdrv-halvorine): HJLG trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLGConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                           const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
