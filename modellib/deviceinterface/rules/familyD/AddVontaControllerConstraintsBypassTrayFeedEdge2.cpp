// Family D (kdrv-vonta): which edge leads from the bypass tray, second set of products.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `na-4x6`, `na-5x7`, "
        "`invoice`, `folio`, `na-11x15`, `na-12x18`, `na-12.6x19.2`, `na-13x18`, `na-13x19`, `iso-a3`, "
        "`sra3`, `iso-a6`, `jis-b4`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`metric-215x315-spanish-folio`, `taiwan-815`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `iso-c5-envelope-c5`, `iso-c4-envelope-c4`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {2, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `iso-a4-wide`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `na-4x6`, `na-5x7`, "
        "`invoice`, `folio`, `na-11x15`, `na-12x18`, `iso-a3`, `iso-a6`, `jis-b4`, `jis-b6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `metric-215x315-spanish-folio`, `taiwan-815`, "
        "`jp-229x324-envelope-kakugata-20-gou`, `jp-162x229-envelope-kakugata-6-gou`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `iso-a4-wide`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {5, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `na-4x6`, `na-5x7`, "
        "`invoice`, `folio`, `na-11x15`, `na-12x18`, `na-12.6x19.2`, `na-13x18`, `na-13x19`, `iso-a3`, "
        "`metric-310x432`, `sra3`, `iso-a6`, `jis-b4`, `jis-b6`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `metric-215x315-spanish-folio`, `taiwan-815`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {6, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `iso-a4-wide`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {7, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `folio`, `na-5x7`, "
        "`na-11x15`, `iso-a3`, `jis-b4`, `iso-a6`, `jp-reply-postcard`, `metric-215x315-spanish-folio`, "
        "`taiwan-815`, `jp-120x235-envelope-choukei-3-gou`, `jp-240x332-envelope-kakugata-2-gou`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {8, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-a4-wide`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {9, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter`, `na-legal`, `invoice`, "
        "`executive`, `na-8x10`, `folio`, `na-4x6`, `na-5x7`, `iso-a4`, `iso-a6`, `jis-b5`, "
        "`metric-215x315-spanish-folio`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`taiwan-16K-194x267`, `jp-120x235-envelope-choukei-3-gou`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a3`, `na-legal`, "
        "`ledger`, `jis-b4`} and `kdrv-job` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {11, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` does not have page-size type 25009",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {12, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`metric-215x315-spanish-folio`, `folio`, "
        "`na-legal`, `na-11x15`, `ledger`, `na-5x7`, `iso-a6`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {13, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`, `na-letter-cover`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `iso-a3`, "
        "`ledger`, `folio`, `metric-215x315-spanish-folio`, `na-12x18`, `na-4x6`, `na-5x7`, `na-11x15`, "
        "`jis-b4`, `taiwan-815`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `iso-a6`, `sra3`, "
        "`na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`jp-120x235-envelope-choukei-3-gou`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`iso-a4-wide`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsBypassTrayFeedEdge2Rules{"DeviceInterface::AddVontaControllerConstraintsBypassTrayFeedEdge2", kRows};

void DeviceInterface::AddVontaControllerConstraintsBypassTrayFeedEdge2(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsBypassTrayFeedEdge2Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    if (id == u"RNYK") {
        frame.Rules(1, 2);
    } else if (id == u"RDLW") {
        frame.Rules(3, 4);
    } else if (id == u"RFNR") {
        frame.Rules(5, 6);
    } else if (id == u"RBJR") {
        frame.Rules(7, 8);
    } else if (id == u"RGIK") {
        frame.Rule(9);
    } else if (id == u"RHLK") {
        frame.Rule(10);
    } else if (id == u"2964") {
        frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
        frame.Rule(11);
    } else if (id == u"RBQJ") {
        frame.Rules(12, 13);
    } else if (id == u"RSEJ") {
        frame.Rules(14, 15);
    }
}
