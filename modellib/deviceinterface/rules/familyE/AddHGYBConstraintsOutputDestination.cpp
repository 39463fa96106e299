// Family E (kdrv-halvorine): the output bins of HGYB.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Rows 1 to 3 exclude bins by delivery unit alone; rows 4 to 8 exclude them by sheet size. Rows 4
// and 5 carry the same limits for `css` as rows 6 and 7 do for `hvf` and `hvf-bm`, so a changed
// limit may have to be changed in both pairs. For example, with `css` and a 440 x 250 mm sheet,
// row 2 excludes `center` and `booklet-maker-bin`, row 4 keeps `top`, and row 5 excludes `stacker`
// because 440 exceeds 432. A job offset other than `none` then excludes `top` too, through row 9.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`output-bin` ≠ {`center`, `top`, `stacker`, `booklet-maker-bin`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`css`, `hvf`}",
        "`output-bin` ≠ {`center`, `booklet-maker-bin`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf-bm`",
        "`output-bin` ≠ `center`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `css` and size "
        "of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 209.0 mm "
        "to 457.2 mm, cross-process 104.0 mm to 320.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `top`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `css` and size "
        "of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210.0 mm "
        "to 432.0 mm, cross-process 176.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
        "`hvf-bm`} and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ "
        "range (process 209.0 mm to 457.2 mm, cross-process 104.0 mm to 320.0 mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `top`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
        "`hvf-bm`} and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ "
        "range (process 210.0 mm to 432.0 mm, cross-process 176.0 mm to 297.0 mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {8, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "279.4 mm to 431.8 mm, cross-process 210.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {9, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ {`top`, `booklet-maker-bin`}",
        "DBE_DISABLE_NOTHING"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGYBOutputDestinationRules{"DeviceInterface::AddHGYBConstraintsOutputDestination", kRows};

void DeviceInterface::AddHGYBConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGYBOutputDestinationRules, __LINE__);
    // The range handler has to be in place before rows 4 to 8, which all compare a size with a
    // range. Rows 1 to 3 and row 9 do not use it.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    HalvorineRules::EachInContext(frame, 1, 3);
    // Row 8 names no delivery unit, yet it matters mainly for `hvf-bm`: rows 1 and 2 already
    // exclude `booklet-maker-bin` for `offset-catch-tray`, `css` and `hvf` at any size.
    frame.Rules(4, 8);
    HalvorineRules::EachInContext(frame, 9, 9);
}
