// Family D (kdrv-vonta): the input-tray rules of RLQV.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Decides which trays a media size may use and which media types a tray may hold, with tray-3 and
// tray-4 treated differently when `installable-input-paper-trays-actual` is
// `5-trays-high-capacity-tandem-tray`. Rows 1 to 7 work on named sizes, rows 8 to 12 on page-size
// type 25009 and rows 13 to 15 on media types. The method puts the rows into a RuleFrame on the
// caller's integrator, sets both size handlers and then requests the rules.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `na-12x18`, `jp-hagaki-postcard`, `iso-c4-envelope-c4`, `sra3`}",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`jp-120x235-envelope-choukei-3-gou`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c4-envelope-c4`}",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`jp-120x235-envelope-choukei-3-gou`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c4-envelope-c4`}",
        "`media-col` / `input-tray` ≠ `tray-3`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`jp-120x235-envelope-choukei-3-gou`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c4-envelope-c4`}",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`jis-b5`, `executive`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`jis-b5`, `executive`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jp-120x235-envelope-choukei-3-gou`, "
        "`na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` = {`bypass-tray`, `tray-1`, `automatic`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-input-paper-trays-actual` ≠ `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 483 mm, "
        "cross-process 89 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {13, "`media-col` / `input-tray` = {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `stationery-lightweight`",
        "DBE_DISABLE_NOTHING"},
    {14, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "DBE_DISABLE_NOTHING"},
    {15, "`media-col` / `input-tray` = `tray-6`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-lightweight`, `envelope`, "
        "`cardstock-glossy`, `cardstock-glossy-reloaded`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// Rows 2 to 4 repeat one size list for tray-2, tray-3 and tray-4, so a size added for one tray has
// to be added to the other rows if it applies there as well. Row 5 tightens tray-3 and tray-4 for
// the tandem option: `na-legal` is not in the lists of rows 3 and 4 and so passes without that
// option, but with it row 5 refuses the size because it is not on its allow list.
const RuleSets::RuleTable VontaRules::kRLQVConstraintsTrayRules{"DeviceInterface::AddRLQVConstraintsTray", kRows};

// Row 7 names the allowed trays and so reaches further than the deny lists: `iso-c5-envelope-c5`
// is missing from rows 2 to 4, yet row 7 still keeps it out of tray-2, tray-3 and tray-4 by
// allowing just the bypass tray, tray-1 and `automatic`.
void DeviceInterface::AddRLQVConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRLQVConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Serves the ranges in rows 8 to 10. Rows 9 and 11 split tray-3 and tray-4 by the tandem
    // option: a type 25009 size of 300 mm process by 200 mm cross-process is inside the range of
    // row 9 and is accepted without the option, while row 11 refuses it with the option, whatever
    // its dimensions.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Rows 8 to 12 rely on the type test; rows 11 and 12 use it with no range beside it.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Takes in rows 13 to 15, which start from the tray. Their lists add up: `envelope` is barred
    // from tray-2 to tray-4 by row 14 and from tray-6 by row 15, but not from tray-1, in line with
    // row 7, which allows tray-1 for envelope sizes.
    frame.Rules(1, 15);
}
