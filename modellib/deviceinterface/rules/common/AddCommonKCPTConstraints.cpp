// Common rules of printers with a KCPT support level of at least 0.9.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddCommonKCPTConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddCommonKCPTConstraints(constraints, GetCommonRuleInputs());
}
