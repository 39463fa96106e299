// Family D (kdrv-vonta): two-sided printing by bypass-tray media, size range and size; feed
// orientation; a few booklet, stapling and binding rules.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// A row holds its number, the condition, what must then hold, and the message or effect, with `-`
// where none is named. The numbers run from 1 to 55 in array order and the method below picks rows
// by them, so a row inserted in the middle means renumbering the later rows and the calls. Some
// rows serve several products: row 18 is used for RNYK, RFNR and RTNJ, so a change to its range
// reaches all three. Size rows that force one-sided printing carry message 2509, cover rows 1034
// and bypass media rows 370.
const RuleRow kRows[] = {
    {1, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `transparency`, "
        "`stationery-lightweight`, `cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`labels`, `envelope`, `cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {2, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `transparency`, "
        "`stationery-lightweight`, `cardstock-lightweight-reloaded`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels`, `envelope`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {3, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `transparency`, "
        "`stationery-lightweight`, `cardstock-lightweight`, `cardstock`, `bond`, `labels`, `envelope`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {4, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`cardstock-pre-punched`, `cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock`, `transparency`, "
        "`cardstock-lightweight-glossy-reloaded`, `labels-heavyweight`, `labels-extra-heavyweight`, "
        "`cardstock-postcard`, `self-adhesive`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {5, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `cardstock`, `transparency`, `labels`, "
        "`pre-cut-tabs`, `cardstock-pre-cut-tabs`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {6, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `cardstock-pre-printed`, `cardstock`, "
        "`cardstock-lightweight-glossy`, `stationery-glossy-a`, `stationery-glossy-b`, "
        "`cardstock-glossy`, `labels`, `labels-heavyweight`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`transparency`, `stationery-reloaded-s1`, `cardstock-heavyweight-s1`, "
        "`cardstock-pre-printed-s1`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {7, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `cardstock-lightweight-reloaded`, "
        "`cardstock`, `cardstock-reloaded`, `labels`, `labels-heavyweight`, `envelope`, `transparency`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {8, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `cardstock`, `labels`, "
        "`cardstock-postcard`, `envelope`, `transparency`, `cardstock-heavyweight-glossy`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {9, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`stationery-reloaded`, `bond`, `cardstock`, `transparency`, "
        "`labels`, `envelope`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {10, "`media-col` / `input-tray` = `bypass-tray` and "
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight-reloaded`, `cardstock`, "
        "`cardstock-reloaded`}",
        "`sides` = `one-sided`",
        "information-button message 370"},
    {11, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 127 mm to 432 mm, "
        "cross-process 128 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {12, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 127 mm to 432 mm, "
        "cross-process 128 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {13, "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = `na-5x7`",
        "`sides` = `one-sided`",
        "information-button message 2509"},
    {14, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 140 mm to 483 mm, "
        "cross-process 128 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {15, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 140 mm to 483 mm, "
        "cross-process 128 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {16, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jp-reply-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {17, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`invoice`} and "
        "`sides` in `AnyJobOrException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {18, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 330 mm, "
        "cross-process 182 mm to 488 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {19, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 330 mm, "
        "cross-process 182 mm to 488 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {20, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jp-reply-postcard`, "
        "`iso-c5-envelope-c5`, `iso-c4-envelope-c4`, `jp-240x332-envelope-kakugata-2-gou`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {21, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 305 mm, "
        "cross-process 182 mm to 457 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {22, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 305 mm, "
        "cross-process 182 mm to 457 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {23, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jp-reply-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {24, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 127 mm to 432 mm, "
        "cross-process 89 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {25, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 127 mm to 432 mm, "
        "cross-process 89 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {26, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {27, "size of `kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` ≠ range (process 140 mm to 432 mm, "
        "cross-process 128 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrCover` = `one-sided`",
        "information-button message 2509"},
    {28, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 140 mm to 432 mm, "
        "cross-process 128 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {29, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jp-reply-postcard`, "
        "`iso-c5-envelope-c5`, `jp-240x332-envelope-kakugata-2-gou`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {30, "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = `jis-b6` and "
        "`sides` ≠ `one-sided`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {31, "size of `kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` ≠ range (process 210 mm to 356 mm, "
        "cross-process 139 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrCover` = `one-sided`",
        "information-button message 2509"},
    {32, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 210 mm to 356 mm, "
        "cross-process 139 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {33, "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = `iso-a5` and "
        "`sides` ≠ `one-sided`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {34, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jp-reply-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {35, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 330 mm, "
        "cross-process 182 mm to 488 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {36, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 139.7 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {37, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 139.7 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {38, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 128 mm to 297 mm, "
        "cross-process 140 mm to 432 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {39, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 128 mm to 297 mm, "
        "cross-process 140 mm to 432 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {40, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {41, "`kdrv-media-size-option` in `AnyJobOrCoverOrExceptionEffectiveMediaCol` = `invoice` and "
        "`sides` ≠ `one-sided`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {42, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 148 mm to 432 mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {43, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 148 mm to 432 mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {44, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 148 mm to 432 mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
        "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` ≠ {`iso-a6`, `jis-b6`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {45, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a6`, `jis-b6`} and "
        "`sides` in `AnyJobOrException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {46, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 148 mm to 432 mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
        "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` ≠ {`iso-a6`, `jis-b6`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {47, "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = {`na-letter-cover`, `iso-a6`, "
        "`na-4x6`, `jp-hagaki-postcard`, `na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`na-3.875x7.5-envelope-monarch`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `iso-c5-envelope-c5`, `iso-a4-wide`}",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {48, "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = {`na-legal`, `ledger`, "
        "`na-5x7`, `metric-215x315-spanish-folio`, `na-11x15`, `jp-reply-postcard`, `taiwan-815`, "
        "`iso-c4-envelope-c4`}",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {49, "`kdrv-booklet` = true",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`iso-a6`}",
        "-"},
    {50, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jis-b4`, `na-11x15`, "
        "`sra3`, `metric-215x315-spanish-folio`, `ledger`, `na-legal`, `folio`, `iso-a3`, "
        "`taiwan-815`} and `kdrv-job-type` ≠ `save`",
        "`feed-orientation` ≠ `long-edge-first`",
        "-"},
    {51, "`kdrv-media-size-option` in `AnyJobOrCoverOrExceptionEffectiveMediaCol` = {`ledger`, "
        "`na-legal`, `folio`, `iso-a3`, `taiwan-815`, `jis-b4`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
        "`kdrv-ms-orientation` = `ms-portrait`",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {52, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jis-b5`, "
        "`taiwan-16K-194x267`, `executive`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
        "`kdrv-ms-orientation` = {`ms-landscape`, `ms-rotated-landscape`}",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {53, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-finishing-binding-edge` = `unspecified`",
        "-"},
    {54, "`kdrv-booklet` = true",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` does not have page-size type 25002",
        "-"},
    {55, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25002",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
};
}  // namespace

// Ties the rows to the name of the method that emits them. The frame in that method is built on
// this table, so the numbers given to Rule and Rules there refer to the kRows of this file; the
// unnamed namespace keeps that array apart from the kRows of sibling files.
const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsFinishing2Rules{"DeviceInterface::AddVontaControllerConstraintsFinishing2", kRows};

// Selects rows by product id in several independent steps, so one product can collect rows from
// more than one of them. RPQV, for example, gets row 1 for bypass media, rows 14 and 15 for size,
// rows 50 to 52 for feed and stapling, and then rows 54 and 55, which go to all products. An id
// that is named nowhere still gets the default rows 44 to 46 as well as 54 and 55.
void DeviceInterface::AddVontaControllerConstraintsFinishing2(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsFinishing2Rules, RuleSets::RuleFrame::kNoOwnContext);
    // The size rows from 11 on compare media against a range in the process and cross-process
    // directions. The frame gets the range handler here, ahead of the first of those rows, so keep
    // this call above the Rule and Rules calls.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // The id alone drives the branches below. The first chain has no final else, so a product it
    // does not name, such as RVLN or RTNJ, gets no bypass media row; the second chain does have a
    // default.
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    // The bypass tray's media types that bar two-sided printing.
    if (id == u"RPQV") {
        // Row 1 bars both plain `cardstock` and its reloaded form, along with lightweight
        // stationery, labels, envelopes and the glossy reloaded kinds.
        frame.Rule(1);
    } else if (id == u"RVEB") {
        // Row 2 differs from row 1 in leaving out plain `cardstock` and adding the two heavyweight
        // kinds, so on RVEB plain cardstock from the bypass tray is not held to one-sided printing
        // by this row.
        frame.Rule(2);
    } else if (id == u"RNLP") {
        // Row 3 is the one bypass list that names plain `cardstock-lightweight`; the others that
        // mention lightweight cardstock name its reloaded or glossy forms.
        frame.Rule(3);
    } else if (id == u"RNYK") {
        // Row 4 names pre-punched, postcard, self-adhesive and the heavier label media but not
        // plain `labels`, `envelope` or `stationery-reloaded`, so those three stay free of this
        // limit on RNYK.
        frame.Rule(4);
    } else if (id == u"RDLW") {
        // Row 5 bars the two pre-cut tab media as well as reloaded stationery, cardstock,
        // transparencies and labels. Envelopes are not in the list.
        frame.Rule(5);
    } else if (id == u"RFNR") {
        // Row 6 is the longest list, with 15 media. The `-s1` entries are values of their own:
        // `stationery-reloaded` and `stationery-reloaded-s1` are both listed because naming one
        // does not cover the other.
        frame.Rule(6);
    } else if (id == u"RKLL") {
        // Row 7 matches row 1 except that it drops `stationery-lightweight` and adds
        // `labels-heavyweight`.
        frame.Rule(7);
    } else if (id == u"RGIK") {
        // Row 8 names `cardstock-heavyweight-glossy`, which is a different value from the
        // `cardstock-glossy` of rows 1, 2, 6 and 7.
        frame.Rule(8);
    } else if (id == u"RBJR") {
        // Row 9 is row 3 without its two lightweight media, so RBJR leaves lightweight stationery
        // and lightweight cardstock unrestricted here.
        frame.Rule(9);
    } else if (id == u"RHLK") {
        // Row 10 limits three cardstock kinds and nothing else. RHLK is also the one product of
        // this chain that the next chain does not name, so its size rules are the default rows 44
        // to 46.
        frame.Rule(10);
    }
    // The two-sided size range, covers and feed orientation.
    if (id == u"RVLN") {
        // Rows 11 and 12 apply one range to pages and to covers. Row 13 adds 5 by 7 inch media by
        // name: that is 127 by 177.8 mm, and with the 127 mm side along the process direction it
        // sits right on the lower bound of 127 mm, so the range alone would not clearly bar it.
        frame.Rules(11, 13);
        // Row 30 is taken from the RBJR block: two-sided `jis-b6` must feed short edge first. The
        // rows between 13 and 30 belong to other products, hence the separate call.
        frame.Rule(30);
    } else if (id == u"RLQV" || id == u"RTNQ" || id == u"RPQV") {
        // These products take only the range pair: row 14 forces one-sided pages and row 15 limits
        // covers to no print or front print when the media falls outside 140 to 483 mm by 128 to
        // 320 mm.
        frame.Rules(14, 15);
    } else if (id == u"RVEB") {
        // Rows 16 and 17 add named sizes to the shared range. Invoice paper of 5.5 by 8.5 inches
        // is 139.7 by 215.9 mm: with the short side along the process direction it misses the 140
        // mm minimum by 0.3 mm, while fed short edge first it gives 215.9 mm along and 139.7 mm
        // across, both within range. Row 17 therefore requires that feed for two-sided jobs.
        frame.Rules(14, 17);
    } else if (id == u"RNYK") {
        // The lower bound is written as 1397 tenths because 139.7 mm is not a whole number of
        // millimetres. Row 20 is needed beside the range: a C5 envelope is 162 by 229 mm, which
        // fits 139.7 to 330 mm along and 182 to 488 mm across, so only its name keeps it
        // one-sided.
        frame.Rules(18, 20);
        frame.Rule(33);
    } else if (id == u"RDLW") {
        // RDLW has tighter upper bounds than row 18, 305 mm along and 457 mm across instead of 330
        // and 488, and no row that bars sizes by name.
        frame.Rules(21, 22);
        frame.Rule(33);
    } else if (id == u"RFNR") {
        // The range pair is shared with RNYK, but row 20 is skipped: row 23 bars only the reply
        // postcard by name, so the envelopes of row 20 are judged by the range alone.
        frame.Rules(18, 19);
        frame.Rule(23);
        frame.Rule(33);
    } else if (id == u"RNLP") {
        // The cross-process minimum of 89 mm is low enough to admit small cards. An A6 sheet, 105
        // by 148 mm, fits when its 148 mm side runs along the process direction, so row 26 has to
        // bar it and the two Japanese postcards by name.
        frame.Rules(24, 26);
    } else if (id == u"RBJR") {
        // Row 27 looks at job and cover media, where most sibling rows look at job and exception
        // media. Row 30 follows from the range: JIS B6 is 128 by 182 mm, so long edge first gives
        // 128 mm along, under the 140 mm minimum, while short edge first gives 182 mm along and
        // 128 mm across, which meets both minimums.
        frame.Rules(27, 30);
    } else if (id == u"RGIK") {
        // Row 33 agrees with this range: A5 is 148 by 210 mm, so fed short edge first it reaches
        // the 210 mm process minimum exactly, whereas long edge first gives only 148 mm.
        frame.Rules(31, 33);
    } else if (id == u"RTNJ") {
        // Row 18 supplies the page range, but the cover limit comes from row 35, not row 19: row
        // 35 tests job and exception media, where row 19 tests the media of the cover itself.
        frame.Rule(18);
        frame.Rules(34, 35);
    } else if (id == u"RFQN") {
        // Rows 36 and 37 hold the bounds of row 18 with the two directions exchanged, 182 to 488
        // mm along and 139.7 to 330 mm across, so they cannot be swapped for rows 18 and 35.
        frame.Rules(36, 37);
    } else if (id == u"RKLL") {
        // Row 27 alone covers RKLL. Its scope takes in the `sides` of covers, but no `cover-type`
        // limit is added for this product.
        frame.Rule(27);
    } else if (id == u"RBQJ") {
        // The directions are again the reverse of rows 27 and 28: 128 to 297 mm along and 140 to
        // 432 mm across. A C5 envelope of 162 by 229 mm fits this range either way round, so row
        // 40 has to name it to keep it one-sided.
        frame.Rules(38, 40);
    } else if (id == u"RSEJ") {
        // Row 41 fits the range in row 42: invoice paper fed long edge first measures 139.7 mm
        // along, under the 148 mm minimum, and short edge first it measures 215.9 mm along and
        // 139.7 mm across.
        frame.Rules(41, 43);
    } else {
        // The default for ids not named above. A6 (105 by 148 mm) and JIS B6 (128 by 182 mm) have
        // a short side under the 139.7 mm cross-process minimum, and turned the other way that
        // side falls under the 148 mm process minimum, so the range would bar them in both feeds.
        // Rows 44 and 46 exempt them, and row 45 instead requires short edge first when they are
        // printed on two sides.
        frame.Rules(44, 46);
    }
    if (id == u"RVLN") {
        // Unlike rows 17, 30 and 45, these two fix the feed orientation whether or not the job is
        // two-sided. No size is in both lists; keep it that way, since a size in both would be
        // required to feed in two directions at once.
        frame.Rules(47, 48);
    }
    if (id == u"RTNQ") {
        // Row 49 keeps A6 out of booklets, for special pages as well as for the job media.
        frame.Rule(49);
    }
    if (id == u"RLQV" || id == u"RTNQ" || id == u"RPQV") {
        // Row 50 stops nine large sizes from feeding long edge first, except when the job type is
        // `save`. Rows 51 and 52 clear simple stapling on the A-type finisher: six of those large
        // sizes in portrait, and three smaller sizes in landscape or rotated landscape.
        frame.Rules(50, 52);
    }
    if (id == u"RFQN") {
        // The flag on the condition makes it hold also where `kdrv-driver-pdl` is not supported,
        // so the binding edge is cleared in that case too.
        frame.Rule(53);
    }
    // Row 54 tests a page-size type, not a range, so it needs its own handler on the frame before
    // it is emitted.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.Rule(54);
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // Sits outside the id branches, so media of page-size type 25002 is held to one-sided printing
    // on all products, in addition to their own range rows.
    frame.Rule(55);
}
