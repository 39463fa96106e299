// Family D (kdrv-vonta): the input-tray rules of RGIK.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Steers small sheets and envelopes to the bypass tray, keeps page-size type 25009 out of tray-1
// to tray-4 when its dimensions are out of range, and bars media types by tray. The method loads
// these numbered rows into a RuleFrame on the caller's integrator, sets the size handlers and then
// requests the rules.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`invoice`, `na-8x10`, `na-4x6`, `na-5x7`, "
        "`iso-a6`, `jis-b6`, `metric-215x315-spanish-folio`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`taiwan-16K-194x267`, `jp-120x235-envelope-choukei-3-gou`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 190 mm to 356 mm, "
        "cross-process 98 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`media-col` / `input-tray` = {`tray-1`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `cardstock-postcard`",
        "DBE_DISABLE_NOTHING"},
    {4, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `labels`, `envelope`, "
        "`cardstock-postcard`, `cardstock-lightweight-glossy`, `cardstock-glossy`, "
        "`cardstock-heavyweight-glossy`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// Row 1 allows the single value `bypass-tray`, so for the sizes it lists even `automatic` does not
// satisfy the rule. Rows 3 and 4 treat tray-1 more loosely than tray-2 to tray-4: `labels` may go
// in tray-1, but row 4 bars it from the other three.
const RuleSets::RuleTable VontaRules::kRGIKConstraintsTrayRules{"DeviceInterface::AddRGIKConstraintsTray", kRows};

void DeviceInterface::AddRGIKConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRGIKConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Row 2 needs this range test: at 200 mm process by 220 mm cross-process a type 25009 size is
    // refused for tray-1 to tray-4, because 220 is above 216.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Both handlers are in place by now, as row 2 uses the two together.
    frame.Rules(1, 4);
}
