// Family E (kdrv-halvorine): HJLG output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLGConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                        const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
