// Family E (kdrv-halvorine): the finishing, tray and output rules of HGEF by media and installed units.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Links installed units, media size, media type, trays, sides, offset and output bins for HGEF.
// Rows 2 to 6 bar trays for sizes outside a range, row 7 forces one-sided printing, rows 8 to 14
// limit bins and offset by size and output unit, and rows 15 to 18 do so by media type. Rows 1, 20
// and 21 tie one installed unit to another. A range written with ≠ matches a size outside it, and
// its marker leaves out an unspecified size.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "99.0 mm to 1219.0 mm, cross-process 89.0 mm to 320.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`}",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182.0 mm to 457.0 mm, cross-process 140.0 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`}",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182.0 mm to 457.2 mm, cross-process 140.0 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-4`, `tray-5`}",
        "-"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182.0 mm to 431.0 mm, cross-process 140.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {6, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "99.0 mm to 457.0 mm, cross-process 89.0 mm to 330.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
        "`installable-options-actual-col` / `installable-input-paper-trays-actual` = "
        "{`5-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ {`tray-4`, `tray-5`}",
        "-"},
    {7, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 139.7 "
        "mm to 482.6 mm, cross-process 128.0 mm to 320.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = {`one-sided`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 88.9 mm to 297.0 mm, cross-process 98.0 "
        "mm to 431.8 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` = {`automatic`, `center`, `center-bottom`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148.0 mm to 488.0 mm, cross-process "
        "100.0 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`job-offset` = {`none`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148.0 mm to 488.0 mm, cross-process "
        "100.0 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`right`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 432.0 mm, cross-process "
        "210.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`right-top`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 432.0 mm, cross-process "
        "203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`job-offset` = {`none`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 432.0 mm, cross-process "
        "203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`right-middle`}",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 279.4 mm to 457.2 mm, cross-process "
        "210.0 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and `media-type` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, `envelope`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight`, `cardstock-extra-heavyweight-glossy`, "
        "`cardstock-extra-heavyweight`}",
        "`job-offset` = {`none`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`transparency`, `labels`, `envelope`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight`, "
        "`cardstock-extra-heavyweight-glossy`, `cardstock-extra-heavyweight`}",
        "`output-bin` ≠ {`right`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`transparency`, `labels`, `envelope`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight`, "
        "`cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-glossy`}",
        "`output-bin` ≠ {`booklet-maker-bin`, `right-middle`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and `media-type` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-pre-punched`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {19, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `stationery-letterhead`, "
        "`cardstock-lightweight`, `stationery-recycled`, `system-default`, `cardstock`, "
        "`cardstock-lightweight-glossy`, `cardstock-glossy`, `cardstock-heavyweight-glossy`, `custom1`, "
        "`custom2`, `custom3`, `custom4`, `custom5`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {20, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`, `type-sb`, `type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-tuvrel-module-actual` ≠ `dn`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = "
        "{`punch-2-and-3-hole-stack`, `punch-2-and-4-hole-stack`}",
        "`installable-options-actual-col` / `installable-tuvrel-module-actual` ≠ `dn`",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGEFFinishingRules{"DeviceInterface::AddHGEFConstraintsFinishing", kRows};

// The calls below walk the rows in ascending order and together name each number from 1 to 21
// once. A row inserted in the middle shifts the numbers after it, so the bounds of the later calls
// have to move with it.
void DeviceInterface::AddHGEFConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    // `__LINE__` is the line of this statement, so the value passed changes when code above it
    // grows or shrinks.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGEFFinishingRules, __LINE__);
    // Rules 2 to 14 test a size range, so the handler is set before the first of them is added. It
    // comes from m_pIntegratorInterfaces, which must point to a valid object by the time this
    // method runs. No row tests a page-size type, so no handler for that is set.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    // Rule 1 rules out a hole punch unit beside `offset-catch-tray`, so rule 21, which needs such
    // a unit, cannot apply to that setup.
    HalvorineRules::EachInContext(frame, 1, 1);
    // The ranges differ by tray, sometimes by a fraction of a millimetre. At 457.1 mm process by
    // 300 mm cross-process, tray-1 stays by rule 2 and trays 4 and 5 by rule 4, which ends at
    // 457.2. Tray-3 goes by rule 3, which ends at 457.0, and tray-2 by rule 5, which ends at
    // 431.0.
    frame.RulesInContext(2, 5);
    // Rule 6 adds to rule 4 and does not replace it: with the tandem unit, the 457.1 mm sheet also
    // loses trays 4 and 5, as 457.1 exceeds 457.0. Rules 9 and 10 share one condition and must
    // keep the same range. At 500 mm process on `type-sb` they force the offset to `none` and bar
    // `right`, since 500 exceeds 488, and rule 7 forces one-sided, since 500 exceeds 482.6.
    HalvorineRules::EachInContext(frame, 6, 10);
    // The cross-process minimum for `right-top` is 210 mm, against 203 mm in rules 12 and 13. A
    // sheet of 250 mm by 205 mm therefore loses `right-top` but keeps the offset and
    // `right-middle`.
    frame.Rule(11);
    HalvorineRules::EachInContext(frame, 12, 13);
    // The booklet bin takes larger sheets than the other two bins: 440 mm by 300 mm passes here,
    // while rules 11 and 13 bar `right-top` and `right-middle` because 440 exceeds 432.
    frame.Rule(14);
    // Rules 15 to 17 list the same seven media types, so edit them together. Rule 15 drops the
    // offset for the three finishers, while 16 and 17 bar bins by finisher: `labels` on `type-sb`
    // lose the offset and `right`, on the C-type finisher the offset, `booklet-maker-bin` and
    // `right-middle`.
    HalvorineRules::EachInContext(frame, 15, 19);
    // Either a finisher or a punch unit is enough to exclude `dn`.
    frame.RulesInContext(20, 21);
}
