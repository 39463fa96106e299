// Family E (kdrv-halvorine): HBSA installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHBSAConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                     const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
