// Family B (kdrv-wintrell): rules of the Solvane-based products: tabs, envelopes and the sizes
// trays 1 and 2 take.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Row 2 covers the job and its exceptions, not covers or inserts, whereas rows 1 and 3 reach all
// special pages. In row 3 one dimension outside the range is enough: `na-5x7`, about 127 by 178
// mm, misses the 210 mm cross-process minimum either way round and loses `tray-1` and `tray-2`.
const RuleRow kRows[] = {
    {1, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `pre-cut-tabs`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {2, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 139 mm to 432 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kSolvaneBasedConstraintsRules{"DeviceInterface::AddSolvaneBasedConstraints", kRows};

void DeviceInterface::AddSolvaneBasedConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kSolvaneBasedConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 2);
    // Only row 3 measures the size, so the range handler is set just before it.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.Rule(3);
}
