// Family E (kdrv-halvorine): the family's colour options: the common colour rules, then its own.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"

void HalvorineRules::AddHalvorineColorOptionsConstraints(IConstraintsIntegratorMkII& integrator,
                                                        const RuleSets::CommonRuleInputs& inputs)
{
    (void)integrator;
    (void)inputs;
}
