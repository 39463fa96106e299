// The envelope size-type rules the family builders call.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddEnvelopeSizeTypeConstraintsBidirectional(constraints, GetCommonRuleInputs());
}

void DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(constraints, GetCommonRuleInputs());
}
