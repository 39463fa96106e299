// Common rules of every printer, third set.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddCommonConstraints3(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddCommonConstraints3(constraints, GetCommonRuleInputs());
}
