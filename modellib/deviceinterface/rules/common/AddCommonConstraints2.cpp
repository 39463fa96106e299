// Common rules of every printer, second set (the XPS driver rules between its rules 88 and 89).
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddCommonConstraints2(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddCommonConstraints2(constraints, GetCommonRuleInputs());
}
