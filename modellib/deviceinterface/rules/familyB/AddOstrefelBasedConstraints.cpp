// Family B (kdrv-wintrell): rules of the Ostrefel-based product: tabs, envelopes and the sizes
// trays 1 to 5 take.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `pre-cut-tabs`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {2, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 140 mm to 432 mm, "
        "cross-process 105 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 140 mm to 432 mm, "
        "cross-process 105 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`na-number-9-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `na-5.5x7`, `iso-a6`, `jis-b6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_NOTHING"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`na-number-9-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-3`, `tray-4`, `tray-5`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kOstrefelBasedConstraintsRules{"DeviceInterface::AddOstrefelBasedConstraints", kRows};

void DeviceInterface::AddOstrefelBasedConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kOstrefelBasedConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.Rules(1, 6);
}
