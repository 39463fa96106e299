// The colour user-interface rules: sets 1 to 4, then 5 or 6.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddNewColorUIConstraints(constraints, GetCommonRuleInputs());
}
