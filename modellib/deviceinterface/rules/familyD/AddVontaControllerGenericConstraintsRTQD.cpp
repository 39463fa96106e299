// Family D (kdrv-vonta): the general rules of RTQD.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// The size range is 148 to 431.8 mm process by 210 to 297 mm cross-process, repeated in rows 1, 5,
// 7 and 10. Rows 1 and 5 also require page-size type 25009, so other sizes are limited by name in
// rows 2, 3 and 6; row 7 has no type test and covers any specified size. Take a type 25009 sheet
// of 300 by 200 mm: 200 is below 210, so trays 1 to 4 are out, pre-punched, letterhead and
// pre-printed stock are out, and the job must be one-sided. At 300 by 250 mm none of these three
// rows applies.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 431.8 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `invoice`, "
        "`executive`, `folio`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-designated-long-envelope-dl`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-designated-long-envelope-dl`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `use-ready`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 431.8 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-pre-punched`, "
        "`stationery-letterhead`, `stationery-pre-printed`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `iso-a6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-pre-punched`, "
        "`stationery-letterhead`, `stationery-pre-printed`}",
        "-"},
    {7, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 431.8 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-c5-envelope-c5`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {9, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock`, `cardstock-lightweight`, "
        "`cardstock-lightweight-glossy`, `cardstock-glossy`, `cardstock-heavyweight`, "
        "`stationery-glossy`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {10, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 148 mm to 431.8 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "information-button message 1034"},
    {11, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`invoice`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "information-button message 1034"},
    {12, "`media-type` in `AnyCoverEffectiveMediaCol` = {`cardstock`, `cardstock-lightweight`, "
        "`cardstock-lightweight-glossy`, `cardstock-glossy`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {13, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-finishing-binding-edge` = `unspecified`",
        "-"},
    {14, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`print-quality-level` = `standard`",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`metric-210x900-banner`, "
        "`metric-297x1200-banner`}",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {16, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-color-output-correction` = {`automatic`, `monochrome-grayscale`}",
        "-"},
    {17, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`metric-210x900-banner`, "
        "`metric-297x1200-banner`}",
        "`media-type` in `JobEffectiveMediaCol` = `use-ready`",
        "DBE_DISABLE_CONTROLS"},
    {18, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`metric-210x900-banner`, "
        "`metric-297x1200-banner`}",
        "`media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_CONTROLS"},
    {19, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-media-size-option` in `AnySpecialPageEffectiveMediaCol` ≠ {`metric-210x900-banner`, "
        "`metric-297x1200-banner`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
};
}  // namespace

// The table has external linkage through its declaration in the shared header, while `kRows` is
// private to this file, which lets each builder file reuse that name.
const RuleSets::RuleTable VontaRules::kVontaControllerGenericConstraintsRTQDRules{"DeviceInterface::AddVontaControllerGenericConstraintsRTQD", kRows};

// The rows work in groups on the same media. Banner sizes must feed from the bypass tray (row 15),
// take type and colour `use-ready` at job level (rows 17 and 18), and are kept off special pages
// (row 19). At 900 or 1200 mm long they also exceed the 431.8 mm limit, so row 7 makes them
// one-sided. Covers have their own rows, 10 to 12, which rule out printing on the back instead of
// setting `sides`; their media lists are separate from those of rows 8 and 9, so a change to one
// does not reach the other.
void DeviceInterface::AddVontaControllerGenericConstraintsRTQD(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerGenericConstraintsRTQDRules, RuleSets::RuleFrame::kNoOwnContext);
    // Needed by rows 1 and 5, which combine the page-size type with the range. Both handlers are
    // set before any row is applied, because row 1 already uses the two of them.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Covers rows 1 to 19 inclusive, so the upper bound must follow the table's last row number.
    // Row 19 depends on that bound: with 18 here, banner sizes would no longer be kept off special
    // pages by this table.
    frame.Rules(1, 19);
}
