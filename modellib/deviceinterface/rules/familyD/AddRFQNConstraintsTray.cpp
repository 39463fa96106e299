// Family D (kdrv-vonta): the input-tray rules of RFQN.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Applies numbered rules to the caller's integrator that tie media size, media type, input tray
// and installed feeder together, and that also reach beyond tray choice to `sides`, `kdrv-booklet`
// and `wrap-cover-col`. Rows 1 to 5 bar trays by named size and rows 12 to 17 by page-size type
// 25009, while rows 7 to 9 bar media types by tray. The rows read several different collections,
// so the scope named in a row is part of its meaning. The method sets both size handlers on a
// RuleFrame and then requests the rules.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `invoice`, `na-8x10`, `folio`, `na-legal`, `na-letter-cover`, `na-11x15`, "
        "`ledger`, `na-12x18`, `na-12.6x19.2`, `na-13x18`, `na-13x19`, `iso-a5`, `iso-a4-wide`, "
        "`metric-226x310`, `iso-a3`, `metric-310x432`, `sra3`, `jis-b4`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `metric-215x315-spanish-folio`, `taiwan-16K-194x267`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `na-letter-cover`, `na-11x15`, `iso-a4-wide`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `metric-215x315-spanish-folio`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `invoice`, `na-8x10`, `folio`, `na-legal`, `na-letter-cover`, `na-11x15`, "
        "`ledger`, `na-12x18`, `na-12.6x19.2`, `na-13x18`, `na-13x19`, `iso-a5`, `iso-a4-wide`, "
        "`iso-a3`, `metric-310x432`, `sra3`, `jis-b4`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`metric-215x315-spanish-folio`, `taiwan-16K-194x267`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = {`hcf-oversized`, "
        "`hcf-oversized-2-trays`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-5x7`, `invoice`, `na-letter-cover`, `na-11x15`, `iso-a5`, `iso-a4-wide`, "
        "`jp-reply-postcard`, `metric-215x315-spanish-folio`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-col` / `input-tray` ≠ {`use-ready`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`iso-a6`, `jis-b6`, `jp-hagaki-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {7, "`media-col` / `input-tray` = {`tray-2`, `tray-1`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock`, `cardstock-pre-printed`, "
        "`stationery-glossy`, `stationery-heavyweight-glossy`, `cardstock-lightweight-glossy`, "
        "`cardstock-glossy`, `labels`, `labels-heavyweight`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`transparency`}",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-col` / `input-tray` = `bypass-tray`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-glossy`, "
        "`stationery-heavyweight-glossy`, `cardstock-lightweight-glossy`, `cardstock-glossy`}",
        "DBE_DISABLE_NOTHING"},
    {9, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-2-trays` and "
        "`media-col` / `input-tray` = {`tray-6`, `tray-7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock`, `cardstock-pre-printed`, "
        "`stationery-glossy`, `stationery-heavyweight-glossy`, `cardstock-lightweight-glossy`, "
        "`cardstock-glossy`, `labels`, `labels-heavyweight`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`transparency`}",
        "DBE_DISABLE_NOTHING"},
    {10, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock`, `cardstock-pre-printed`, "
        "`cardstock-glossy`, `labels-heavyweight`, `stationery-reloaded`}",
        "`sides` in `AnyJobOrSpecialPage` = `one-sided`",
        "information-button message 370"},
    {11, "`kdrv-booklet` = true",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock`, `cardstock-pre-printed`, "
        "`cardstock-glossy`, `labels-heavyweight`, `cardstock-pre-cut-tabs`}",
        "DBE_DISABLE_NOTHING"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 139.7 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {13, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `bypass-tray`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 241 mm, "
        "cross-process 297 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {15, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 210 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {16, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 182 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {17, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-oversized`, "
        "`hcf-oversized-2-trays`}",
        "`media-type` in `AnyJobSpecialPagePadPrintingEffectiveMediaCol` ≠ {`cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-lightweight-glossy`, `stationery-glossy`, "
        "`stationery-heavyweight-glossy`}",
        "-"},
    {19, "`wrap-cover-col` / `media-col` / `input-tray` ≠ `automatic`",
        "`wrap-cover-col` / `kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {20, "`wrap-cover-col` / `media-col` / `input-tray` ≠ `automatic`",
        "`wrap-cover-col` / `media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {21, "`wrap-cover-col` / `media-col` / `tray-feed` ≠ `unspecified`",
        "`wrap-cover-col` / `media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// The size lists in rows 1 to 4 are deny lists, kept separately for each group of trays and
// feeders. Row 3 has the same sizes as row 1 except `metric-226x310`, which tray-6 and tray-7 of
// `hcf-2-trays` therefore accept while tray-1 and tray-2 do not. For `na-13x19`, row 1 bars tray-1
// and tray-2 and row 3 bars tray-6 and tray-7 with `hcf-2-trays`, but rows 2 and 4 do not list it,
// so tray-3, tray-4 and the oversized feeders stay open.
const RuleSets::RuleTable VontaRules::kRFQNConstraintsTrayRules{"DeviceInterface::AddRFQNConstraintsTray", kRows};

// Rows 7, 8, 9 and 18 act together on glossy media. For `stationery-glossy`, row 7 bars tray-1 to
// tray-4, row 8 the bypass tray and row 9 tray-6 and tray-7 of `hcf-2-trays`; row 18 then bars the
// type altogether unless the feeder is `hcf-oversized` or `hcf-oversized-2-trays`. Relaxing one of
// these rows alone leaves the others in force. Rows 7 and 9 hold the same list of types, so a
// change to one usually concerns the other.
void DeviceInterface::AddRFQNConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    // Rows 6 and 10 force `one-sided` and carry an information-button message number in the last
    // column, where other rows have "-" or DBE_DISABLE_NOTHING. Row 6 goes by size in the
    // `AnyJobOrException` scope and row 10 by media type in the `AnyJobOrSpecialPage` scope, so
    // each covers cases the other does not.
    RuleSets::RuleFrame frame(ci, kRFQNConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 12 to 17 test for page-size type 25009. Row 17 has no range, so it bars tray-1 and
    // tray-2 for that type at any dimensions.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Serves rows 12 to 16, where the accepted range for tray-6 and tray-7 changes with the
    // feeder. A type 25009 size of 300 mm process by 200 mm cross-process fails row 14 for
    // `hcf-2-trays`, as 300 is above 241, and row 15 for `hcf-oversized`, as 200 is below 210. It
    // passes row 16 for `hcf-oversized-2-trays`, whose cross-process range starts at 182. Rows 12
    // and 13 also accept it for tray-3, tray-4 and the bypass tray.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // The range runs through rows 19 to 21, which concern the wrap cover: a tray other than
    // `automatic` requires `use-ready` for both media type and color, while a `tray-feed` other
    // than `unspecified` requires it for the color. Row 19 reads the type through
    // `kdrv-effective-col`; rows 20 and 21 read the color directly from `media-col`.
    frame.Rules(1, 21);
}
