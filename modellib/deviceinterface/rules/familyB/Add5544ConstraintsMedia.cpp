// Family B (kdrv-wintrell): media rules of 5544: one-sided sizes and media types, covers, trays
// and the resolution of the print-quality levels.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 1/2, 3/4 and 5/6 pair the same sizes for job or exception sides and for covers, so both
// lists of a pair change together. Rows 15 and 16 keep their sizes out of `tray-1` and `tray-2`.
// Row 17 runs the other way, from the tray to the media type: choosing `tray-1` rules out
// `transparency` whatever the size. Row 18 ties two quality levels to one resolution; other levels
// leave the resolution free. As an example, `iso-a6` meets row 3 for a job, row 4 for a cover and
// row 15 for the tray, while `na-legal` meets only row 15.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {2, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-b5`, `jis-b5`, "
        "`executive`, `iso-a5`, `iso-a6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`iso-b5`, `jis-b5`, `executive`, "
        "`iso-a5`, `iso-a6`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` has page-size type 25009",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {7, "`media-type` in `JobEffectiveMediaCol` = `stationery-lightweight`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {8, "`media-type` in `JobEffectiveMediaCol` = `stationery-heavyweight`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {9, "`media-type` in `JobEffectiveMediaCol` = `stationery-colored`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {10, "`media-type` in `JobEffectiveMediaCol` = `stationery-pre-printed`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {11, "`media-type` in `JobEffectiveMediaCol` = `stationery-recycled`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {12, "`media-type` in `JobEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {13, "`media-type` in `JobEffectiveMediaCol` = `cardstock`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {14, "`media-type` in `JobEffectiveMediaCol` = `bond`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {15, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`, `na-legal`, `iso-a6`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {17, "`media-col` / `input-tray` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrCoverEffectiveMediaCol` ≠ {`transparency`}",
        "-"},
    {18, "`print-quality-level` = {`enhanced`, `standard`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
};
}  // namespace

// The size lists are shorter than those of 5244: `invoice`, `na-3.5x5.5`, `na-3x5` and `jis-b6`
// appear in no row here, so a change to one model's table does not carry over to the other.
const RuleSets::RuleTable WintrellRules::k5544ConstraintsMediaRules{"DeviceInterface::Add5544ConstraintsMedia", kRows};

void DeviceInterface::Add5544ConstraintsMedia(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, k5544ConstraintsMediaRules, RuleSets::RuleFrame::kNoOwnContext);
    // Needed by rows 5, 6 and 16, which test a page-size type, and therefore set before Rules. The
    // integrator interfaces must be in place by the time this method is called, since the pointer
    // is used without a check.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    // Covers the whole table, rows 1 to 18; keep the upper bound equal to the last row number when
    // rows are added or removed.
    frame.Rules(1, 18);
}
