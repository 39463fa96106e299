// Family B (kdrv-wintrell): media rules of 5244: one-sided sizes and media types, covers, media
// types by size and trays.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 2/3, 4/5 and 6/7 are pairs with the same size condition: the first holds job and exceptions
// to `one-sided`, the second holds covers to `print-none` or `print-front`, the cover form of
// one-sided. A size added to one list belongs in its twin too. Rows 17 to 19 exclude media types
// by size and name the value to prefer instead; row 17 prefers `cardstock` because it excludes
// `unspecified` itself. Row 19 triggers on sizes not in its list, so a new size loses
// `transparency` unless it is added there.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` ≠ `iso-a3`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {3, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-b5`, `jis-b5`, "
        "`invoice`, `executive`, `iso-a5`, `iso-a6`, `na-3.5x5.5`, `na-3x5`, `jis-b6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`iso-b5`, `jis-b5`, `invoice`, "
        "`executive`, `iso-a5`, `iso-a6`, `na-3.5x5.5`, `na-3x5`, `jis-b6`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` has page-size type 25009",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {8, "`media-type` in `JobEffectiveMediaCol` = `stationery-lightweight`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {9, "`media-type` in `JobEffectiveMediaCol` = `stationery-heavyweight`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {10, "`media-type` in `JobEffectiveMediaCol` = `stationery-colored`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {11, "`media-type` in `JobEffectiveMediaCol` = `stationery-pre-printed`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {12, "`media-type` in `JobEffectiveMediaCol` = `stationery-recycled`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {13, "`media-type` in `JobEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {14, "`media-type` in `JobEffectiveMediaCol` = `cardstock`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {15, "`media-type` in `JobEffectiveMediaCol` = `bond`",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {16, "`media-type` in `JobEffectiveMediaCol` = {`custom1`, `custom2`, `custom3`, `custom4`, "
        "`custom5`}",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {17, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` = {`na-3.5x5.5`, `na-3x5`, "
        "`jis-b6`}",
        "`media-type` in `AnyJobOrCoverEffectiveMediaCol` ≠ {`unspecified`, `stationery`, "
        "`stationery-lightweight`, `stationery-heavyweight`, `stationery-colored`, "
        "`stationery-pre-printed`, `stationery-recycled`, `transparency`, `labels`, "
        "`bond`} [preferred alternate value `cardstock`]",
        "-"},
    {18, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` = {`iso-a6`}",
        "`media-type` in `AnyJobOrCoverEffectiveMediaCol` ≠ {`stationery-lightweight`, "
        "`stationery-heavyweight`, `stationery-colored`, `stationery-pre-printed`, "
        "`stationery-recycled`, `transparency`, `bond`} [preferred alternate value `unspecified`]",
        "-"},
    {19, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` ≠ {`unspecified`, `na-letter`, "
        "`iso-a4`, `sa-216x343-oficio`}",
        "`media-type` in `AnyJobOrCoverEffectiveMediaCol` ≠ {`transparency`} [preferred alternate value `unspecified`]",
        "-"},
    {20, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`, "
        "`na-number-10-envelope`, `invoice`, `na-legal`, `iso-a6`, `na-3.5x5.5`, `na-3x5`, `jis-b6`}",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`, `tray-5`}",
        "-"},
    {21, "`kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`, `tray-5`}",
        "-"},
};
}  // namespace

// kRows is local to this file, so the other rule files can use the same name; the table is what
// other code reaches, and its text names the method that applies the rows.
const RuleSets::RuleTable WintrellRules::k5244ConstraintsMediaRules{"DeviceInterface::Add5244ConstraintsMedia", kRows};

// Several rows can meet on one size, and their effects add up. For a job on `iso-a6`, row 4 forces
// one-sided, rows 18 and 19 narrow the media type and row 20 rules out `tray-2` to `tray-5`. For
// `na-legal` only rows 19 and 20 apply by size, so two-sided printing stays possible unless the
// media type triggers one of rows 8 to 16.
void DeviceInterface::Add5244ConstraintsMedia(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, k5244ConstraintsMediaRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 6, 7 and 21 test the page-size type instead of a named size, and that condition works
    // through this handler, so it is set before the rules are handed over. m_pIntegratorInterfaces
    // is dereferenced here and must already be set when this method is called.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    // The bounds are the first and last numbers in the table's first column; a row appended after
    // 21 also needs the upper bound raised.
    frame.Rules(1, 21);
}
