// Family D (kdrv-vonta): media types that force one-sided printing.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`media-type` in `job media set` = `cardstock`",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {2, "`media-type` in `job media set` = {`envelope`, `stationery-reloaded`, `bond`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {3, "`media-type` in `job media set` = {`stationery-reloaded`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {4, "`media-type` in `job media set` = {`cardstock-heavyweight`, `cardstock-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, "
        "`cardstock-extra-heavyweight-reloaded`, `stationery-heavyweight-reloaded`, `envelope`, "
        "`cardstock-glossy-reloaded`, `stationery-reloaded`, `cardstock-lightweight-reloaded`, "
        "`bond-heavyweight`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {5, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-lightweight-glossy-reloaded`, "
        "`cardstock-glossy`, `stationery-lightweight`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {6, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-lightweight`, "
        "`stationery-lightweight`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {7, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-lightweight-glossy-reloaded`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `cardstock-heavyweight-pre-punched`, "
        "`fabric-transfer`, `stationery-glossy-reloaded`, `cardstock-extra-heavyweight-pre-punched`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {8, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-lightweight`, `bond`, "
        "`stationery-lightweight`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {9, "`media-type` in `job media set` = {`cardstock-pre-punched`, "
        "`cardstock-heavyweight-pre-punched`, `cardstock-extra-heavyweight-pre-punched`, `cardstock`, "
        "`cardstock-lightweight-glossy-reloaded`, `labels-heavyweight`, `labels-extra-heavyweight`, "
        "`cardstock-postcard`, `self-adhesive`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {10, "`media-type` in `job media set` = {`stationery-reloaded`, `cardstock-pre-printed`, `cardstock`, "
        "`cardstock-lightweight-glossy`, `stationery-glossy-a`, `stationery-glossy-b`, "
        "`cardstock-glossy`, `labels`, `labels-heavyweight`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`transparency`, `stationery-reloaded-s1`, `cardstock-heavyweight-s1`, "
        "`cardstock-pre-printed-s1`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {11, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `cardstock-pre-printed`, "
        "`cardstock`, `cardstock-lightweight-glossy`, `stationery-glossy-a`, `stationery-glossy-b`, "
        "`cardstock-glossy`, `labels`, `labels-heavyweight`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`transparency`, `stationery-reloaded-s1`, `cardstock-heavyweight-s1`, "
        "`cardstock-pre-printed-s1`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {12, "`media-type` in `job media set` = {`labels-extra-heavyweight`, `labels-heavyweight`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `stationery-lightweight`, "
        "`cardstock-glossy`, `cardstock-lightweight-glossy-reloaded`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {13, "`media-type` in `job media set` = {`stationery-lightweight`, `cardstock-glossy`, "
        "`cardstock-lightweight-glossy-reloaded`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {14, "`media-type` in `job media set` = {`stationery-lightweight`, "
        "`cardstock-lightweight-glossy-reloaded`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {15, "`media-type` in `job media set` = {`cardstock-postcard`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
    {16, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-glossy`, "
        "`cardstock-lightweight-glossy-reloaded`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {17, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight`, "
        "`cardstock-lightweight-glossy`} and `color-effects-type` = `color`",
        "`sides` = `one-sided`",
        "-"},
    {18, "`media-type` in `job media set` = {`cardstock-glossy`, `cardstock-lightweight-glossy-reloaded`, "
        "`cardstock-glossy-reloaded`, `labels-heavyweight`, `labels-extra-heavyweight`}",
        "`sides` in `job set` = `one-sided`",
        "information-button message 370"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsFinishing1Rules{"DeviceInterface::AddVontaControllerConstraintsFinishing1", kRows};

void DeviceInterface::AddVontaControllerConstraintsFinishing1(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsFinishing1Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    ContextSet jobMediaSet = ContextSet::JobEffectiveMediaCol();
    ContextSet jobSet = ContextSet::Job();
    if (id == u"RLQV" || id == u"RTNQ" || id == u"RTNJ" || id == u"RBQJ" || id == u"RFNR") {
        // These products hold the one-sided media rules for exception pages too.
        jobMediaSet = ContextSet::JobEffectiveMediaCol() | ContextSet::AnyExceptionEffectiveMediaCol();
        jobSet = ContextSet::Job() | ContextSet::AnyException();
    }
    frame.SetLocalContextSet("job media set", jobMediaSet);
    frame.SetLocalContextSet("job set", jobSet);
    if (!(id == u"RTNJ" || id == u"RVEB" || id == u"RNYK")) {
        frame.Rule(1);
    }
    if (id == u"RBJR") {
        frame.Rule(2);
    } else if (id == u"RDLW") {
        frame.Rule(3);
    } else {
        frame.Rule(4);
    }
    if (id == u"RSEJ") {
        frame.Rule(5);
    } else if (id == u"RVLN") {
        frame.Rule(6);
    } else if (id == u"RTNJ") {
        frame.Rule(7);
    } else if (id == u"RNLP") {
        frame.Rule(8);
    } else if (id == u"RNYK") {
        frame.Rule(9);
    } else if (id == u"RFNR") {
        frame.Rules(10, 11);
    } else if (id == u"RTNQ") {
        frame.Rule(12);
    } else if (id == u"RLQV" || id == u"RPQV") {
        frame.Rule(13);
    } else if (id == u"RVEB") {
        frame.Rule(14);
    } else if (id == u"RGIK") {
        frame.Rule(15);
    } else if (id == u"RYWE") {
        frame.Rules(16, 17);
    } else if (id == u"RKLL") {
        frame.Rule(18);
    }
}
