// Family D (kdrv-vonta): rule builder 2 of 4: media types by size, the bypass tray, booklet and custom
// sizes, transparency separators, and the installable-option, output-destination, tray and feed-edge
// builders.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// RVEB models whose envelopes anywhere make the bypass-tray media type envelope.
const char16_t* const kEnvelopeBypassModels1[] = {
    u"Dwen Kovra Quirnsbay-IV T9930",
    u"Dwen Kovra Quirnsbay-IV T5535",
    u"Dwen Kovra Quirnsbay-IV T5530",
    u"Dwen Kovra Quirnsbay-IV T8830",
    u"Dwen Kovra Quirnsbay-IV T0030",
    u"Dwen Kovra Haldrenova-IV T9930",
    u"Dwen Kovra Haldrenova-IV T5535",
    u"Dwen Kovra Haldrenova-IV T5530",
    u"Dwen Kovra Haldrenova-IV T8830",
    u"Dwen Kovra Haldrenova-IV T0030",
    u"Dwen Kovra Quirnsbay-IV T9930 for Japan",
    u"Dwen Kovra Quirnsbay-IV T5530 for Japan",
    u"Dwen Kovra Quirnsbay-IV T8830 for Japan",
    u"Dwen Kovra Quirnsbay-IV T0030 for Japan",
    u"Dwen Kovra Haldrenova-IV T9930 for Japan",
    u"Dwen Kovra Haldrenova-IV T5530 for Japan",
    u"Dwen Kovra Haldrenova-IV T8830 for Japan",
    u"Dwen Kovra Haldrenova-IV T0030 for Japan",
};
// The same for RKLL.
const char16_t* const kEnvelopeBypassModels2[] = {
    u"Dwen Kovra Haldrenova-IV T9925",
    u"Dwen Kovra Haldrenova-IV T9920",
    u"Dwen Kovra Haldrenova-IV T9925 for Japan",
};

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `sra3`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`stationery-lightweight`, `labels`, `stationery-reloaded`}",
        "-"},
    {2, "`media-col` / `input-tray` = {`automatic`, `use-ready`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight`, `cardstock`, "
        "`cardstock-reloaded`, `cardstock-lightweight-reloaded`, `envelope`, "
        "`stationery-heavyweight`} [preferred alternate value `cardstock`]",
        "-"},
    {3, "`media-col` / `input-tray` ≠ {`automatic`, `use-ready`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`use-ready`, `cardstock-lightweight`, "
        "`cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`, `envelope`, "
        "`stationery-heavyweight`} [preferred alternate value `cardstock`]",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`unspecified`, "
        "`cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`, "
        "`envelope`, `stationery-heavyweight`} [preferred alternate value `cardstock`]",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight`, "
        "`cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `envelope`} [preferred alternate value `cardstock`]",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-heavyweight`, "
        "`stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `envelope`} [preferred alternate value `cardstock`]",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-lightweight-reloaded`, "
        "`envelope`} [preferred alternate value `cardstock`]",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, `cardstock`, "
        "`cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = `envelope`",
        "-"},
    {11, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-reloaded`, `envelope`} [preferred alternate value `cardstock`]",
        "-"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, `cardstock`, "
        "`cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {13, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = `envelope`",
        "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-postcard`, "
        "`stationery-heavyweight`, `stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-postcard`, `stationery-heavyweight`, "
        "`stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-heavyweight`, "
        "`stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {17, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`stationery-heavyweight`, `stationery-heavyweight-reloaded`, "
        "`cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {18, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {19, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {20, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `taiwan-16K-194x267`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {21, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `taiwan-16K-194x267`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {22, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {23, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {24, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {25, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {26, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {27, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {28, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {29, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {30, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {31, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-postcard`, "
        "`cardstock-lightweight`, `cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {32, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-postcard`, `cardstock-lightweight`, "
        "`cardstock`} [preferred alternate value `cardstock`]",
        "-"},
    {33, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `envelope`",
        "-"},
    {34, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = `envelope`",
        "-"},
    {35, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "`kdrv-bypass-tray-media-type` = {`cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-reloaded`, `envelope`} [preferred alternate value `cardstock`]",
        "-"},
    {36, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`kdrv-bypass-tray-media-type` = {`envelope`, `cardstock-lightweight`, `cardstock`, "
        "`cardstock-reloaded`, `cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
        "-"},
    {37, "`kdrv-booklet` = true",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-4x6`, "
        "`jp-hagaki-postcard`, `na-6x9`, `na-5x7`}",
        "DBE_DISABLE_NOTHING"},
    {38, "`kdrv-booklet` = true",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-4x6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `na-6x9`, `na-5x7`}",
        "DBE_DISABLE_NOTHING"},
    {39, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `transparency`",
        "-"},
    {40, "`media-type` in `AnyEditableEffectiveMediaCol` = `transparency`",
        "`media-color` in `AnyEditableMediaCol` = `no-color`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {41, "`kdrv-cover-options` ≠ `cover-none`",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {42, "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ `unspecified`",
        "`kdrv-cover-options` = `cover-none`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {43, "`kdrv-one-or-more-inserts` = true",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {44, "`kdrv-one-or-more-exceptions` = true",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {45, "`sides` in `AnyJobOrException` ≠ `one-sided`",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {46, "`kdrv-insert-Before-one` = true",
        "`kdrv-cover-options` ≠ {`cover-front-only`, `cover-both-same`, `cover-both-different`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraints2Rules{"DeviceInterface::AddVontaControllerConstraints2", kRows};

void DeviceInterface::AddVontaControllerConstraints2(SourceDataIntegratorInterfaces& interfaces)
{
    IConstraintsIntegratorMkII& ci = interfaces.GetConstraintsIntegrator();
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraints2Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    const CKString model = m_pProductData->GetModelName();
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());

    if (id == u"RSEJ" || id == u"RLQV") {
        frame.Rule(1);
    }
    if (id == u"RYWE" || id == u"RSEJ" || id == u"RVEB" || id == u"RVLN" || id == u"RFQN" || id == u"RKLL" || id == u"RPQV" || id == u"RBQJ") {
        frame.Rules(2, 3);
    }
    if (id == u"RLQV") {
        frame.Rule(4);
    }
    if (id == u"RTNQ") {
        frame.Rule(5);
    }
    if (id == u"RTNJ") {
        frame.Rules(6, 7);
    }
    // The bypass tray and media types of small and envelope sizes, one product at a time.
    if (id == u"RHLK" || id == u"RPQV") {
        frame.Rules(35, 36);
    } else if (id == u"RVEB") {
        frame.Rule(8);
        if (IsOneOf(model, kEnvelopeBypassModels1)) {
            frame.Rule(10);
        } else {
            frame.Rule(9);
        }
    } else if (id == u"RKLL") {
        frame.Rule(11);
        if (IsOneOf(model, kEnvelopeBypassModels2)) {
            frame.Rule(13);
        } else {
            frame.Rule(12);
        }
    } else if (id == u"RNYK") {
        frame.Rules(14, 17);
    } else if (id == u"RFNR") {
        frame.Rules(18, 19);
    } else if (id == u"RBJR") {
        frame.Rules(20, 23);
    } else if (id == u"RNLP") {
        frame.Rules(24, 27);
    } else if (id == u"RDLW") {
        frame.Rules(28, 30);
    } else if (id == u"RGIK") {
        frame.Rules(31, 34);
    }
    if (id == u"RFQN") {
        frame.Rule(37);
    } else {
        frame.Rule(38);
    }
    frame.Rules(39, 40);

    AddVontaControllerConstraintsInstallableOpt1(ci);
    AddVontaControllerConstraintsInstallableOpt2(ci);
    AddVontaControllerConstraintsInstallableOpt3(ci);

    frame.Rules(41, 46);

    AddVontaControllerConstraintsOutputDestination(ci);
    AddVontaControllerConstraintsTray(ci);
    AddVontaControllerConstraintsBypassTrayFeedEdge1(ci);
    AddVontaControllerConstraintsBypassTrayFeedEdge2(ci);
    if (id == u"RFQN")
    AddVontaControllerConstraintsHalfToneRFQN(ci);
    if (id == u"RZKE")
    AddVontaControllerGenericConstraintsRZKE(ci);
    if (id == u"RSKL")
    AddVontaControllerGenericConstraintsRSKL(ci);
    if (id == u"RTQD")
    AddVontaControllerGenericConstraintsRTQD(ci);
}
