// Family B (kdrv-wintrell): the PQ30 rule: no envelope sizes while the print rate is 65 to 75.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-device-printrateppm` = 65..75",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` does not have page-size type 25002",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPQ30ConstraintsRules{"DeviceInterface::AddPQ30Constraints", kRows};

void DeviceInterface::AddPQ30Constraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPQ30ConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.Rule(1);
}
