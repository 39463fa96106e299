// Family E (kdrv-halvorine): PO04 output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddPO04ConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                        const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
