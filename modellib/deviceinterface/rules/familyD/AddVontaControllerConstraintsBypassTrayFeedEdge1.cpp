// Family D (kdrv-vonta): which edge leads from the bypass tray, first set of products.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a3`, "
        "`metric-215x315-spanish-folio`, `folio`, `na-legal`, `na-11x15`, `ledger`, `taiwan-815`, "
        "`jis-b4`, `jp-120x235-envelope-choukei-3-gou`, `jp-240x332-envelope-kakugata-2-gou`} and "
        "`kdrv-job` / `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`} and "
        "`kdrv-job` / `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a3`, "
        "`metric-215x315-spanish-folio`, `folio`, `na-legal`, `na-11x15`, `ledger`, `taiwan-815`, "
        "`jis-b4`, `na-5x7`, `jp-reply-postcard`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `na-4x6`, "
        "`na-letter-cover`, `jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {5, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a3`, `metric-215x315-spanish-folio`, "
        "`folio`, `na-legal`, `na-11x15`, `ledger`, `taiwan-815`, `jis-b4`, `na-5x7`, "
        "`jp-reply-postcard`, `iso-a6`, `sra3`, `jis-b6`, `na-12x18`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {6, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a4-wide`, `na-4x6`, "
        "`na-letter-cover`, `jp-hagaki-postcard`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {7, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `folio`, `na-5x7`, "
        "`na-11x15`, `iso-a3`, `jis-b4`, `iso-a6`, `jp-reply-postcard`, `metric-215x315-spanish-folio`, "
        "`taiwan-815`, `jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {8, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-a4-wide`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {9, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `folio`, "
        "`na-12x18`, `na-5x7`, `na-11x15`, `iso-a3`, `jis-b4`, `jis-b6`, `jp-reply-postcard`, `iso-a6`, "
        "`sra3`, `metric-215x315-spanish-folio`, `taiwan-815`, `jp-120x235-envelope-choukei-3-gou`, "
        "`iso-c4-envelope-c4`, `jp-240x332-envelope-kakugata-2-gou`, `jp-114x162-envelope-youkei-2-gou`, "
        "`jp-98x148-envelope-youkei-3-gou`, `jp-105x235-envelope-youkei-4-gou`, "
        "`jp-90x205-envelope-choukei-4-gou`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {10, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-a4-wide`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher` and "
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` = `taiwan-16K-194x267` and "
        "`media-col` / `input-tray` = `bypass-tray` and `output-bin` = `main`",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `type-sb` and "
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` = `taiwan-16K-194x267` and "
        "`media-col` / `input-tray` = `bypass-tray` and `output-bin` = `finisher-output`",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
    {13, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-legal`, `ledger`, `folio`, `na-5x7`, "
        "`na-11x15`, `iso-a3`, `jis-b4`, `jis-b6`, `jp-reply-postcard`, `metric-215x315-spanish-folio`, "
        "`taiwan-815`, `jp-120x235-envelope-you-choukei-3-gou`, `iso-c4-envelope-c4`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {14, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-4x6`, "
        "`jp-hagaki-postcard`, `iso-a6`, `iso-a4-wide`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher` and "
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`executive`, `jis-b5`, "
        "`taiwan-16K-194x267`} and `media-col` / `input-tray` = `bypass-tray` and "
        "`output-bin` = `stacker`",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `type-sb` and "
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`taiwan-16K-194x267`, `executive`, "
        "`na-8x10`, `jis-b5`} and `media-col` / `input-tray` = `bypass-tray` and "
        "`output-bin` = `finisher-output`",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
    {17, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a3`, `metric-215x315-spanish-folio`, "
        "`folio`, `na-legal`, `na-11x15`, `ledger`, `taiwan-815`, `jis-b4`, `na-5x7`, "
        "`jp-reply-postcard`, `iso-a6`, `sra3`, `jis-b6`, `na-12x18`, `iso-designated-long-envelope-dl`, "
        "`iso-c4-envelope-c4`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {18, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a3`, `metric-215x315-spanish-folio`, "
        "`folio`, `na-legal`, `na-11x15`, `ledger`, `taiwan-815`, `jis-b4`, `na-5x7`, "
        "`jp-reply-postcard`, `iso-a6`, `sra3`, `jis-b6`, `na-12x18`, `iso-designated-long-envelope-dl`, "
        "`iso-c4-envelope-c4`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {19, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a4-wide`, `na-4x6`, "
        "`na-letter-cover`, `jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `iso-c5-envelope-c5`} and "
        "`media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {20, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`iso-a4-wide`, `na-4x6`, "
        "`na-letter-cover`, `jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `iso-c5-envelope-c5`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`} and `media-col` / `input-tray` = `bypass-tray`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsBypassTrayFeedEdge1Rules{"DeviceInterface::AddVontaControllerConstraintsBypassTrayFeedEdge1", kRows};

void DeviceInterface::AddVontaControllerConstraintsBypassTrayFeedEdge1(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsBypassTrayFeedEdge1Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    if (id == u"RYWE") {
        frame.Rules(1, 2);
    } else if (id == u"RVLN") {
        frame.Rules(3, 4);
    } else if (id == u"RLQV" || id == u"RTNQ") {
        // The two envelopes lead with the short edge on RTNQ and with the long edge on RLQV.
        if (id == u"RTNQ") {
            frame.Rule(17);
            frame.Rule(19);
        } else {
            frame.Rule(18);
            frame.Rule(20);
        }
    } else if (id == u"RPQV") {
        frame.Rules(5, 6);
    } else if (id == u"RKLL") {
        frame.Rules(7, 8);
    } else if (id == u"RVEB") {
        frame.Rules(9, 12);
    } else if (id == u"RNLP") {
        frame.Rules(13, 16);
    }
}
