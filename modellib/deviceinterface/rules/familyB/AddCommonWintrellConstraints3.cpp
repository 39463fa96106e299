// Family B (kdrv-wintrell): common rules, part 3: the output-destination builders by product,
// then one-sided media, covers, trays by the installed tray option, the bypass
// tray, output bins, job storage, fax out and the cover media type.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {2, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = `jp-reply-postcard`",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = `jp-reply-postcard`",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {5, "`media-type` in `JobEffectiveMediaCol` = {`cardstock`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `cardstock-lightweight-glossy`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`}",
        "`sides` in `Job` = `one-sided`",
        "information-button message 370"},
    {6, "`media-type` in `AnyExceptionEffectiveMediaCol` = {`cardstock`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `cardstock-lightweight-glossy`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`}",
        "`sides` in `AnyException` = `one-sided`",
        "information-button message 370"},
    {7, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-5.5x7`, `jis-b6`, "
        "`na-5x7`, `na-postcard`, `iso-a6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`na-5.5x7`, `jis-b6`, `na-5x7`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {9, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `stationery-pre-printed`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-job-storage-actual` = `not-installed`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `1-tray`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`, "
        "`3-trays-high-capacity`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-4`",
        "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `invoice`"
        " and `kdrv-job-type` ≠ `fax`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` = `bypass-tray`",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, "
        "`iso-c5-envelope-c5`, `iso-c6-envelope-c6`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` = `bypass-tray`",
        "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` = `bypass-tray`",
        "-"},
    {17, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`installable-options-actual-col` / `installable-fax-out-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {18, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-5`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-4`, `tray-5`}",
        "-"},
    {21, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-5`, `tray-6`, `bypass-tray`}",
        "-"},
    {22, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays`",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-6`",
        "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` = `center`",
        "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher`",
        "`output-bin` ≠ {`center`, `booklet-maker-bin`}",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `professional-finisher`",
        "`output-bin` ≠ `center`",
        "-"},
    {26, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `invoice`, `executive`, `na-8x10`, `metric-215x315-spanish-folio`, "
        "`na-letter-cover`, `iso-a5`, `iso-a6`, `jis-b4`, `jis-b5`, `jis-b6`, `iso-a4-wide`, "
        "`iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `taiwan-815`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`metric-215x330`, `sra3`, `na-12x19`, `iso-220x330`, `na-12x18`, `na-legal`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {27, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-c5-envelope-c5`, "
        "`jp-reply-postcard`, `sra3`, `na-12x19`, `na-12x18`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {28, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`iso-c5-envelope-c5`, "
        "`jp-reply-postcard`, `sra3`, `na-12x19`, `na-12x18`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {29, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {30, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`2-trays`, "
        "`4-trays`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
    {31, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, "
        "`iso-a4`, `Mixed_Sizes`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "DBE_DISABLE_NOTHING"},
    {32, "`media` in `AnyCover` ≠ `unspecified`",
        "`cover-type` in `AnyCover` = `print-none`",
        "-"},
    {33, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 210 mm to 1000 mm, "
        "cross-process 210 mm to 1000 mm)",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {34, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 210 mm to 1000 mm, "
        "cross-process 210 mm to 1000 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {35, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {36, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `cardstock-lightweight`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {37, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `bond`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {38, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `archival`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {39, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 140 mm to 216 mm, "
        "cross-process 210 mm to 356 mm)",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2977"},
    {40, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 140 mm to 216 mm, "
        "cross-process 210 mm to 356 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {41, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {42, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `cardstock-lightweight`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {43, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `bond`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {44, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `archival`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {45, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = {`custom1`, "
        "`custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {46, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `other`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {47, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays-high-capacity`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, "
        "`na-4x6`, `jp-hagaki-postcard`, `iso-b5-envelope-b5`, `iso-c5-envelope-c5`, "
        "`iso-c6-envelope-c6`, `iso-designated-long-envelope-dl`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "-"},
    {48, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays-high-capacity`"
        " and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "-"},
    {49, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `JobEffectiveMediaCol` ≠ `transparency`",
        "-"},
    {50, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = `bypass-tray`",
        "`output-bin` ≠ {`right-top`, `right-middle`, `booklet-maker-bin`}",
        "-"},
    {51, "`kdrv-effective-col` / `media-col` / `media-type` = `system-default`",
        "`media-type` in `AnyCoverEffectiveMediaCol` ≠ `unspecified` [preferred alternate value `stationery`]",
        "-"},
    {52, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-postcard`, `iso-a6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {53, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`na-postcard`, `iso-a6`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kCommonWintrellConstraints3Rules{"DeviceInterface::AddCommonWintrellConstraints3", kRows};

void DeviceInterface::AddCommonWintrellConstraints3(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kCommonWintrellConstraints3Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString& id = m_oProductUniqueId;
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());

    if (id == u"PQ30") {
        AddPQ30ConstraintsOutputDestination(constraints);
        AddPQ30Constraints(constraints);
    } else if (IsOneOf(id, {u"PTLS", u"PBSL"})) {
        // No output-destination rules of their own.
    } else if (id == u"PSYJ") {
        AddPSYJConstraintsOutputDestination(constraints);
    } else if (IsOneOf(id, {u"PK30", u"PKQH"})) {
        AddPK30ConstraintsOutputDestination(constraints);
        AddPK30ConstraintsOutputDestination2(constraints);
        AddPK30ConstraintsOutputDestination3(constraints);
        frame.Rules(7, 8);
    } else if (IsOneOf(id, {u"PS20", u"PW30"})) {
        AddPW30ConstraintsOutputDestination(constraints);
        frame.Rules(1, 6);
    }
    if (id == u"PS20")
        frame.Rule(9);
    if (id == u"PW04" && !IsOneOf(m_oModelName, {u"Kovra Pendrovane 0404", u"Kovra Pendrovane 0454"}))
        frame.Rule(10);
    if (IsOneOf(id, {u"PT04", u"PH50", u"PTQF", u"PTQB", u"PTEB"})) {
        frame.Rules(11, 13);
        if (IsOneOf(id, {u"PH50", u"PTEB"}))
            frame.Rules(14, 16);
    }
    if (IsOneOf(id, {u"PT04", u"PH50", u"PTQB", u"PTQF", u"PTEB"}))
        frame.Rule(17);
    frame.Rule(18);
    if (id == RuleSets::kUniversalProductUniqueId)
        frame.Rules(19, 20);
    if (IsOneOf(id, {u"PK30", u"PKQH"}))
        frame.Rules(29, 30);
    else if (id == u"PFLN")
        frame.Rules(21, 28);
    if (IsOneOf(id, {u"PK30", u"PKQH", u"PQ30", u"PSYJ"}))
        frame.Rule(31);
    frame.Rule(32);
    if (IsOneOf(id, {u"PT04", u"PH50", u"PTEB"}))
        frame.Rules(33, 38);
    if (id == u"PTQB")
        frame.Rules(39, 48);
    if (id == u"PBSL")
        frame.Rules(49, 50);
    if (IsOneOf(id, {u"PW30", u"PS20"}))
        frame.Rule(51);
    if (id == u"PKQH")
        frame.Rules(52, 53);
}
