// Family E (kdrv-halvorine): PO04 trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddPO04ConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                           const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
