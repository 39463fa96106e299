// Family E (kdrv-halvorine): PO04 installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddPO04ConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                     const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
