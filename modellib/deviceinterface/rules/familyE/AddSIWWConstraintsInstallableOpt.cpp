// Family E (kdrv-halvorine): SIWW installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddSIWWConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                     const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
