// The job-ticket rules, handed over when kdrv-send-kovra-job-ticket becomes supported.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

void DeviceInterface::AddJobTicketConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::CommonRules::AddJobTicketConstraints(constraints, GetCommonRuleInputs());
}
