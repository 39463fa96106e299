// Family B (kdrv-wintrell): rules of BKNL: trays by tray option and size, one-sided sizes and
// media types, job types by RAM disk, resolution by print quality, sizes and
// media types that go together.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {2, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 127 mm to 356 mm, "
        "cross-process 762 tenths of a mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `bypass-tray`}",
        "DBE_DISABLE_CONTROLS"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "DBE_DISABLE_CONTROLS"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {5, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_CONTROLS"},
    {6, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, `folio`, "
        "`iso-a4`, `sa-216x343-oficio`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {7, "`media-type` in `JobEffectiveMediaCol` ≠ {`unspecified`, `system-default`, `stationery`, "
        "`bond`, `stationery-recycled`, `stationery-lightweight`, `stationery-heavyweight`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {8, "`installable-options-actual-col` / `installable-ram-disk-actual` = `not-installed`",
        "`kdrv-job-type` = {`normal-print`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-ram-disk-actual` = `installed`",
        "`kdrv-job-type` ≠ {`saved-print`}",
        "-"},
    {10, "`print-quality-level` = {`standard`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {11, "`print-quality-level` = {`highest-resolution`}",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {12, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`print-quality-level` ≠ {`unspecified`}",
        "-"},
    {13, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`}",
        "`media-type` in `JobEffectiveMediaCol` = `cardstock`",
        "-"},
    {14, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-4x6`, `folio`, "
        "`sa-216x343-oficio`, `iso-c6-envelope-c6`}",
        "-"},
    {15, "`kdrv-media-size-option` in `JobEffectiveMediaCol` does not have page-size type 25009"
        " and `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`}",
        "`media-type` in `JobEffectiveMediaCol` ≠ `envelope`",
        "-"},
    {16, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`}",
        "`media-type` in `JobEffectiveMediaCol` ≠ `transparency`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kBKNLGenericConstraintsRules{"DeviceInterface::AddBKNLGenericConstraints", kRows};

void DeviceInterface::AddBKNLGenericConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kBKNLGenericConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.Rules(1, 16);
}
