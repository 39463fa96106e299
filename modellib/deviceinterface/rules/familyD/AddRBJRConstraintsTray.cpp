// Family D (kdrv-vonta): the input-tray rules of RBJR.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Rows 3 and 4 share a list of sizes that leave them untriggered: iso-a4 keeps tray-6, while
// jis-b6 loses it. Row 3 also needs the tandem tray option installed before it takes trays 3 and 4
// away. Rows 5 and 6 apply to page-size type 25009 and differ only in the lower process limit, 98
// mm against 182 mm. A sheet of 150 mm process by 200 mm cross-process is therefore inside row 5's
// range and keeps tray-1, but outside row 6's, which rules out trays 2 to 4.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-8x10`, `na-4x6`, "
        "`na-5x7`, `na-11x15`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `jp-reply-postcard`, "
        "`iso-a4-wide`, `metric-215x315-spanish-folio`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`}",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {2, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`} and "
        "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {7, "`media-col` / `input-tray` = {`tray-1`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`bond`, `labels`, "
        "`cardstock-lightweight`}",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`, `tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// The qualified name defines a table declared in the family's header, so code elsewhere can reach
// it although the rows are local here.
const RuleSets::RuleTable VontaRules::kRBJRConstraintsTrayRules{"DeviceInterface::AddRBJRConstraintsTray", kRows};

void DeviceInterface::AddRBJRConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRBJRConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 5 and 6 test a size range and a page-size type, so both handlers are given to the frame
    // before any row is handed over. The integrator interfaces are dereferenced here, so they must
    // be set before this builder runs.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Row 8 must stay inside this range, as it alone bars envelope media types from trays 2, 3, 4
    // and 6.
    frame.Rules(1, 8);
}
