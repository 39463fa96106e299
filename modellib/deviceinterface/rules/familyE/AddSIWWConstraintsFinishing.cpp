// Family E (kdrv-halvorine): SIWW finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddSIWWConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
