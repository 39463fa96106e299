// Family D (kdrv-vonta): the input-tray rules of RDLW.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Limits trays by media size and media types by tray, through a numbered row table that a
// RuleFrame applies to the caller's integrator. Rows 1 to 3 look at the size in
// `JobEffectiveMediaCol`, while the later rows look at `AnyJobOrSpecialPageEffectiveMediaCol`, so
// the two groups do not test the same collection. Rows 4 to 9 deal with page-size type 25009, and
// rows 10 to 12 start from the tray and restrict the media type. The size handlers are set on the
// frame before the rule range is requested.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `na-letter-cover`, "
        "`na-11x15`, `na-12x18`, `iso-a4-wide`, `iso-a6`, `jis-b6`, `jp-reply-postcard`, "
        "`metric-215x315-spanish-folio`, `jp-229x324-envelope-kakugata-20-gou`, "
        "`jp-162x229-envelope-kakugata-6-gou`}",
        "`media-col` / `input-tray` = {`automatic`, "
        "`bypass-tray`} [preferred alternate value `automatic`]",
        "-"},
    {2, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`invoice`, `na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 457 mm, "
        "cross-process 100 mm to 305 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `bypass-tray`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 241 mm, "
        "cross-process 297 mm to 305 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {10, "`media-col` / `input-tray` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, "
        "`cardstock-heavyweight-pre-cut-tabs`, `cardstock-extra-heavyweight-pre-cut-tabs`, "
        "`self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
    {11, "`media-col` / `input-tray` = {`tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
    {12, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`media-col` / `input-tray` = {`tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `transparency`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// Rows 2 and 3 are allow lists that differ by one size: `invoice` is accepted for tray-3 and
// tray-4 but not for tray-6 and tray-7. Rows 10 to 12 are deny lists that grow: tray-3 and tray-4
// add `pre-cut-tabs` and `cardstock-pre-cut-tabs` to the list of tray-1 and tray-2, and tray-6
// with `hcf` adds `transparency` on top. A media type added to one list may therefore belong in
// the others too.
const RuleSets::RuleTable VontaRules::kRDLWConstraintsTrayRules{"DeviceInterface::AddRDLWConstraintsTray", kRows};

// Row 1 is phrased as the values that stay allowed, with `automatic` as the preferred alternate,
// whereas rows 2 to 9 name the trays to exclude. Changing = to ≠ in either style reverses the
// rule.
void DeviceInterface::AddRDLWConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    // The frame is a local tied to this integrator and this table, so the handlers set below
    // belong to this one run of the rules.
    RuleSets::RuleFrame frame(ci, kRDLWConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Used by the range tests in rows 4 to 7. Taking those rows and rows 8 and 9 alone, a type
    // 25009 size of 220 mm process by 300 mm cross-process fails rows 4 and 5, because 300 is
    // above 297, yet lies inside the ranges of rows 6 and 7. Row 8 bars tray-3 and tray-4, and
    // with `hcf` row 9 bars tray-6, so the bypass tray and tray-7 remain.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Rows 4 to 9 depend on the page-size type test. In rows 4 to 7 it is joined to the range test
    // by "and", so a size of another type is not held to those ranges.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Covers rows 1 to 12; the upper bound has to follow the last row number in kRows.
    frame.Rules(1, 12);
}
