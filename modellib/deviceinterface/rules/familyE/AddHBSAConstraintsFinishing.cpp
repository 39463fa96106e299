// Family E (kdrv-halvorine): HBSA finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHBSAConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
