// Common rules of every printer, first set (the collation rules first).
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddCommonConstraints1(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddCommonConstraints1(constraints, GetCommonRuleInputs());
}
