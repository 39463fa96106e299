// Family E (kdrv-halvorine): HJLG finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLGConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
