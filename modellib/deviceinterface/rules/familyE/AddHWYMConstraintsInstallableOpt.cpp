// Family E (kdrv-halvorine): HWYM installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHWYMConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                     const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
