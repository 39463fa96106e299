// Family E (kdrv-halvorine): HBSA trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHBSAConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                           const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
