// Family B (kdrv-wintrell): rules of PTLK: installable options, trays by size and media type,
// one-sided sizes and media, stapling, job offset, output bins, print quality
// and the transparency separator; two groups by model.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`main-tray`, "
        "`sct-mailbox`}",
        "`job-offset` = {`unspecified`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`sides` = `one-sided`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`kdrv-booklet` = false",
        "-"},
    {4, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`kdrv-booklet-image-order` = `unspecified`",
        "-"},
    {5, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-duplex-unit-actual` = `installed`",
        "DBE_DISABLE_CONTROLS"},
    {6, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed`",
        "`installable-options-actual-col` / `kdrv-dev-job-accounting-system-selection` = `none`",
        "DBE_DISABLE_CONTROLS"},
    {7, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed`",
        "`kdrv-job-type` ≠ {`personal-print`, `personal-saved-print`, `proof-print`, `print-with`, "
        "`saved-print`, `delayed-print`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `main-tray`",
        "disable `output-bin`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` = {`automatic`, `main`, `top`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `sct-mailbox`",
        "`output-bin` = {`automatic`, `main`, `mailbox-1`, `mailbox-2`, `mailbox-3`, `mailbox-4`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-5`, `tray-6`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`, "
        "`3-trays-high-capacity`}",
        "`media-col` / `input-tray` ≠ {`tray-4`, `tray-5`, `tray-6`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`, "
        "`4-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ {`tray-5`, `tray-6`}",
        "-"},
    {14, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays`, "
        "`5-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`, `jp-hagaki-postcard`, `na-4x6`, `na-3x5`, `iso-a6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`, `tray-5`, `tray-6`}",
        "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3x5`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays-high-capacity`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`jis-b5`, `executive`, `iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-b5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "-"},
    {18, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays-high-capacity-tandem-tray`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`jis-b5`, `executive`, `iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-b5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-4`",
        "-"},
    {19, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`jis-b5`, `executive`, `iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-b5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
    {20, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`automatic`, `tray-1`}",
        "-"},
    {21, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jis-b5`, `executive`, "
        "`iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `iso-b5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {22, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jis-b5`, `executive`, "
        "`iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `iso-b5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`cover-front` / `cover-type` ≠ {`print-back`, `print-both`}",
        "-"},
    {23, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jis-b5`, `executive`, "
        "`iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `iso-b5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`cover-back` / `cover-type` ≠ {`print-back`, `print-both`}",
        "-"},
    {24, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`cover-front` / `cover-type` ≠ {`print-back`, `print-both`}",
        "-"},
    {25, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`cover-back` / `cover-type` ≠ {`print-back`, `print-both`}",
        "-"},
    {26, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {27, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `invoice`, "
        "`iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `iso-b5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, "
        "`iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`}",
        "`job-offset` = {`none`}",
        "-"},
    {29, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009"
        " and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 356 mm, "
        "cross-process 182 mm to 216 mm)",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {30, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`"
        " and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 357 mm, "
        "cross-process 182 mm to 216 mm)",
        "`output-bin` ≠ {`automatic`, `top`}",
        "-"},
    {31, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `sct-mailbox`"
        " and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 357 mm, "
        "cross-process 98 mm to 216 mm)",
        "`output-bin` ≠ {`automatic`, `mailbox-1`, `mailbox-2`, `mailbox-3`, `mailbox-4`}",
        "-"},
    {32, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = `tray-2`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `stationery-heavyweight`",
        "-"},
    {33, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-3`, `tray-4`, `tray-5`, `tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`stationery-heavyweight`, `envelope`}",
        "-"},
    {34, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`transparency`, "
        "`stationery-heavyweight`, `bond`, `archival`, `labels`, `cardstock`, `envelope`, `custom1`, "
        "`custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`, `other`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {35, "`media-type` in `AnyCoverEffectiveMediaCol` = {`transparency`, `stationery-heavyweight`, "
        "`bond`, `archival`, `labels`, `cardstock`, `envelope`, `custom1`, `custom2`, `custom3`, "
        "`custom4`, `custom5`, `custom6`, `custom7`, `other`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {36, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`stationery-heavyweight`, `labels`, `envelope`}",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {37, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays-high-capacity`"
        " and `input-tray` in `AnyJobOrSpecialPageMediaCol` = `tray-3`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`stationery-heavyweight`, `labels`, `cardstock`, `envelope`}",
        "-"},
    {38, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays-high-capacity-tandem-tray`"
        " and `input-tray` in `AnyJobOrSpecialPageMediaCol` = `tray-4`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`stationery-heavyweight`, `labels`, `cardstock`, `envelope`}",
        "-"},
    {39, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray`"
        " and `input-tray` in `AnyJobOrSpecialPageMediaCol` = `tray-5`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`stationery-heavyweight`, `labels`, `cardstock`, `envelope`}",
        "-"},
    {40, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`print-quality-level` = `standard`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {41, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter`, `na-legal`, "
        "`sa-216x343-oficio`, `folio`, `iso-a4`, `jis-b5`, `iso-b5`, `executive`, `iso-a5`, "
        "`invoice`, `iso-a6`, `na-3x5`, `na-4x6`, `jp-hagaki-postcard`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "-"},
    {42, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`sa-216x343-oficio`, `folio`, "
        "`jis-b5`, `iso-b5`, `executive`, `iso-a5`, `invoice`, `iso-a6`, `na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `transparency`",
        "-"},
    {43, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a6`, `na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-pre-punched`, "
        "`stationery-pre-printed`, `stationery-recycled`, `bond`, `stationery-lightweight`}",
        "-"},
    {44, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-3x5`, `na-4x6`, "
        "`jp-hagaki-postcard`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-letterhead`, `labels`}",
        "-"},
    {45, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = `na-3x5`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`archival`, `custom1`, `custom2`, "
        "`custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
        "-"},
    {46, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`archival`, `labels`, `cardstock`}",
        "-"},
    {47, "size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 2159 tenths of a mm to 2790 tenths of a mm, "
        "cross-process 2159 tenths of a mm to 2790 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 2100 tenths of a mm to 2970 tenths of a mm, "
        "cross-process 2100 tenths of a mm to 2970 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 2159 tenths of a mm to 3556 tenths of a mm, "
        "cross-process 2159 tenths of a mm to 3556 tenths of a mm)"
        " and `kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `transparency`",
        "-"},
    {48, "size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 984 tenths of a mm to 1905 tenths of a mm, "
        "cross-process 984 tenths of a mm to 1905 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 1050 tenths of a mm to 2410 tenths of a mm, "
        "cross-process 1050 tenths of a mm to 2410 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 1100 tenths of a mm to 2200 tenths of a mm, "
        "cross-process 1100 tenths of a mm to 2200 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 1620 tenths of a mm to 2290 tenths of a mm, "
        "cross-process 1620 tenths of a mm to 2290 tenths of a mm)"
        " and size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 1140 tenths of a mm to 1620 tenths of a mm, "
        "cross-process 1140 tenths of a mm to 1620 tenths of a mm)"
        " and `kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25009",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "-"},
    {49, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `iso-a6`, "
        "`na-3x5`, `na-4x6`, `jp-hagaki-postcard`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`}",
        "`output-bin` ≠ `top`",
        "-"},
    {50, "`kdrv-cover-options` ≠ {`unspecified`, `cover-none`}",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPTLKConstriantsRules{"DeviceInterface::AddPTLKConstriants", kRows};

void DeviceInterface::AddPTLKConstriants(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPTLKConstriantsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    const CKString model = m_pProductData ? m_pProductData->GetModelName() : CKString();
    if (model == u"Kovra Tuvrel 8244")
        frame.Rules(2, 4);
    if (model == u"Kovra Tuvrel 8294")
        frame.Rule(5);
    frame.Rules(6, 50);
}
