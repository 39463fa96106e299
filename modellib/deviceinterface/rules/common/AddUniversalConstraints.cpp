// The universal driver edition's rules.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddUniversalConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddUniversalConstraints(constraints, GetCommonRuleInputs());
}
