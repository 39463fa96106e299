// Family E (kdrv-halvorine): HJLK installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHJLKConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                     const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
