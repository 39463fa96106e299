// Family D (kdrv-vonta): the input-tray rules of RFNR.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Narrows the input trays by media size and by the high-capacity feeder that is installed, using
// numbered rows that a RuleFrame applies to the caller's integrator. Rows 1 to 6 work on named
// sizes and rows 7 to 13 on page-size type 25009. What tray-6 and tray-7 accept depends on the
// feeder value, so those trays have separate rows for `hcf-2-trays`, `hcf-oversized` and
// `hcf-oversized-2-trays`. The method sets both size handlers on the frame before it requests the
// rules.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-5x7`, "
        "`na-letter-cover`, `na-11x15`, `iso-a4-wide`, `iso-a6`, `jis-b6`, `jp-reply-postcard`, "
        "`metric-215x315-spanish-folio`}",
        "`media-col` / `input-tray` = {`automatic`, "
        "`bypass-tray`} [preferred alternate value `automatic`]",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `iso-a4-wide`, "
        "`jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `metric-226x310`, `jis-b5`, `Mixed_Sizes`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `invoice`, "
        "`iso-a5`, `jp-hagaki-postcard`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized`",
        "`media-col` / `input-tray` ≠ {`tray-6`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `iso-a5`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized-2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 1397 tenths of a mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `bypass-tray`",
        "-"},
    {10, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 241 mm, "
        "cross-process 297 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 210 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {12, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 241 mm, "
        "cross-process 297 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {13, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
};
}  // namespace

// Rows 2 and 4 use nearly the same allow list, but row 4 also accepts `metric-226x310`: that size
// is barred from tray-1 and tray-2, yet row 4 lets it use tray-6 and tray-7 with `hcf-2-trays`.
// Rows 3, 5 and 6 are deny lists instead, so a size they do not name passes them. A new size is
// thus refused by rows 2 and 4 and let through by rows 3, 5 and 6 until it is listed.
const RuleSets::RuleTable VontaRules::kRFNRConstraintsTrayRules{"DeviceInterface::AddRFNRConstraintsTray", kRows};

// The rows here all constrain `media-col` / `input-tray`; none restricts the media type, and the
// last column is "-" throughout.
void DeviceInterface::AddRFNRConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRFNRConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Serves the ranges in rows 7 to 12. Row 7 gives its lower cross-process bound in tenths of a
    // millimetre, because 1397 tenths is 139.7 mm and not a whole number: a width of 139.7 mm is
    // in range and 139 mm is not.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Needed by rows 7 to 13. A type 25009 size of 300 mm process by 250 mm cross-process loses
    // tray-1 and tray-2 to row 13 but passes rows 7 and 9. With `hcf-oversized` it also passes row
    // 11 and may use tray-6; with `hcf-2-trays` it fails row 10, as 300 is above 241 and 250 is
    // below 297.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Requests rows 1 to 13 once both handlers are set; the upper bound matches the last row
    // number.
    frame.Rules(1, 13);
}
