// Production family (kdrv-lumtar): the output bins each delivery unit, media size,
// type, weight and order count allows, by product.
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`, `bfm`, `ftm`, `bfm-ftm`}",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`}",
        "-"},
    {2, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`pre-cut-tabs`, `kdrv-ordered-stock`} "
        "and `installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `bfm` and "
        "`media-order-count` in `AnyJobOrSpecialPageMediaCol` > 1 [AND_VALUE_IS_NOT_UNSPECIFIED, "
        "USE_UNSPECIFIED]",
        "`output-bin` ≠ {`top`, `tray-1`, `tray-2`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`simple-catch-tray`, `offset-catch-tray`}",
        "`output-bin` ≠ {`mailbox-1`, `mailbox-2`, `mailbox-3`, `mailbox-4`, `mailbox-5`, `mailbox-6`, "
        "`mailbox-7`, `mailbox-8`, `mailbox-9`, `mailbox-10`}",
        "-"},
    {4, "`media-weight-metric` in `AnyJobSpecialPagePadPrintingMediaCol` ≥ 280 "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` = `top`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "`d3-class-finisher-hcs` and `media-weight-metric` in `AnyJobSpecialPagePadPrintingMediaCol` ≥ "
        "280 [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` = `top`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`d3-class-finisher-hcs` and `media-weight-metric` in `AnyJobSpecialPagePadPrintingMediaCol` ≥ "
        "280 [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` = {`top`, `tray-1`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`dfa-compliant`, `dfa-compliant-main`, `dfa-compliant-sb`, `dfa-compliant-custom`}",
        "`output-bin` ≠ {`main`, `stacker`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs-dfa`",
        "`output-bin` ≠ {`main`, `stacker`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`standard-finisher`",
        "`output-bin` ≠ {`main`, `stacker`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`standard-finisher`",
        "`output-bin` ≠ {`top`, `main`, `stacker`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`dfa-compliant-main`, `dfa-compliant-sb`, `dfa-compliant-custom`}",
        "`output-bin` ≠ `top`",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `ftm`",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm`, "
        "`professional-mff`, `professional-plus-mff`, `ftm`, `bfm-bfm`, `bfm-ftm`, `bfm-bfm-ftm`}",
        "`output-bin` ≠ {`stacker-3`, `tray-1`, `tray-2`}",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`ftms`, `psk`}",
        "`output-bin` ≠ {`top`, `stacker`, `tray-2`, `stacker-2`, `stacker-3`, `tray-3`}",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `bfm-ftms`",
        "`output-bin` ≠ {`top`, `tray-2`, `stacker-3`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`ftms-ftms`, "
        "`psk-psk`}",
        "`output-bin` ≠ {`top`, `stacker-3`, `tray-3`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`bfm-ftms-ftms`, `bfm-psk-psk`}",
        "`output-bin` ≠ {`top`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-bfm-ftms`, "
        "`bfm-bfm-psk`}",
        "`output-bin` ≠ {`top`, `tray-2`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`, `ftm`, `ftms`, `ftms-ftms`, `bfm`, `bfm-bfm`, "
        "`bfm-ftm`, `bfm-ftms`, `bfm-ftms-ftms`, `bfm-bfm-ftm`, `bfm-bfm-ftms`}",
        "`output-bin` ≠ {`tray-3`, `tray-4`, `stacker-4`, `stacker-5`, `stacker-6`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`psk`, "
        "`psk-psk`, `psk-psk-psk`, `psk-psk-psk-psk`}",
        "`output-bin` ≠ {`top`, `stacker-5`, `stacker-6`}",
        "-"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`psk`, "
        "`psk-psk`, `psk-psk-psk`}",
        "`output-bin` ≠ {`stacker-4`, `tray-4`}",
        "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-psk`, "
        "`bfm-psk-psk`, `bfm-psk-psk-psk`, `bfm-psk-psk-psk-psk`}",
        "`output-bin` ≠ {`top`, `stacker-6`}",
        "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-psk`, "
        "`bfm-psk-psk`, `bfm-psk-psk-psk`}",
        "`output-bin` ≠ {`tray-4`, `stacker-5`}",
        "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-psk`, "
        "`bfm-psk-psk`}",
        "`output-bin` ≠ {`tray-3`, `stacker-4`}",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-psk`}",
        "`output-bin` ≠ {`tray-2`, `stacker-3`}",
        "-"},
    {26, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-bfm-psk`, "
        "`bfm-bfm-psk-psk`, `bfm-bfm-psk-psk-psk`}",
        "`output-bin` ≠ {`top`, `tray-4`, `stacker-6`}",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-bfm-psk`, "
        "`bfm-bfm-psk-psk`}",
        "`output-bin` ≠ {`tray-3`, `stacker-5`}",
        "-"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-bfm-psk`}",
        "`output-bin` ≠ {`tray-2`, `stacker-4`}",
        "-"},
    {29, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`bfm-bfm-psk-psk-psk-psk`}",
        "`output-bin` ≠ {`top`}",
        "-"},
    {30, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `invoice` and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`, `ftm`, `ftms-ftms`, `ftms`, `psk`, `psk-psk`, "
        "`psk-psk-psk`, `psk-psk-psk-psk`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `stacker-3`, `stacker-4`, `stacker-5`, "
        "`stacker-6`}",
        "-"},
    {31, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `invoice` and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-ftms`, "
        "`bfm-ftms-ftms`, `bfm-psk`, `bfm-psk-psk`, `bfm-psk-psk-psk`, `bfm-psk-psk-psk-psk`}",
        "`output-bin` ≠ {`stacker-2`, `stacker-3`, `stacker-4`, `stacker-5`}",
        "-"},
    {32, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `invoice` and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`bfm-bfm-ftms`, "
        "`bfm-bfm-psk`, `bfm-bfm-psk-psk`, `bfm-bfm-psk-psk-psk`, `bfm-bfm-psk-psk-psk-psk`}",
        "`output-bin` ≠ {`stacker-3`, `stacker-4`, `stacker-5`, `stacker-6`}",
        "-"},
    {33, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 4699 tenths of a "
        "mm, cross-process 2032 tenths of a mm to 32004 hundredths of a mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `top`",
        "-"},
    {34, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 4699 tenths of a mm, "
        "cross-process 2032 tenths of a mm to 32004 hundredths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {35, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `dfa-compliant`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `stacker-3`, `tray-1`, `tray-2`}",
        "-"},
    {36, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`dfa-compliant`}",
        "`output-bin` ≠ `top`",
        "-"},
    {37, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d3-class-finisher`, `hcs`}",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `tray-1`}",
        "-"},
    {38, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d3-class-finisher-hcs`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {39, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-dfa`}",
        "`output-bin` ≠ {`tray-1`, `tray-2`, `stacker-1`, `stacker-2`, `stacker-3`}",
        "-"},
    {40, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-hcs-dfa`, "
        "`hcs-hcs`, `d3-class-finisher-hcs`, `d3-class-finisher`, `hcs`}",
        "`output-bin` ≠ {`tray-2`, `stacker-3`}",
        "-"},
    {41, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-5x7`, `invoice`, "
        "`na-6x9`, `iso-a5`, `iso-a6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-4x6`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `stacker-3`}",
        "-"},
    {42, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `simple-catch-tray`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {43, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `hcs`, `d-class-finisher-advanced`, `professional-finisher`, "
        "`standard-finisher`, `booklet-finisher`}",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `tray-1`}",
        "-"},
    {44, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `hcs-advanced-finisher`, `hcs-standard-finisher`, "
        "`hcs-professional-finisher`, `hcs-booklet-finisher`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {45, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`standard-finisher`, `booklet-finisher`, `hcs-standard-finisher`, `hcs-booklet-finisher`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {46, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`booklet-finisher`, `hcs-booklet-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {47, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {48, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`} and size "
        "of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm "
        "to 488 mm, cross-process 203 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {49, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`hcs-advanced-finisher`, `hcs-professional-finisher`, `hcs-standard-finisher`, "
        "`hcs-booklet-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, cross-process 203 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-1`}",
        "-"},
    {50, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 148 "
        "mm to 488 mm, cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {51, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`, "
        "`hcs-advanced-finisher`, `hcs-professional-finisher`, `hcs-standard-finisher`, "
        "`hcs-booklet-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, cross-process 100 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`top`, `tray-1`}",
        "-"},
    {52, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher-advanced`, `professional-finisher`, `standard-finisher`, `booklet-finisher`} "
        "and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "148 mm to 488 mm, cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`top`}",
        "-"},
    {53, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher-advanced`, `professional-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, cross-process 100 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {54, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`hcs-advanced-finisher`, `hcs-professional-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, cross-process 100 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-2`}",
        "-"},
    {55, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`standard-finisher`, `booklet-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, cross-process 182 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {56, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`hcs-standard-finisher`, `hcs-booklet-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, cross-process 182 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-2`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable ProductionRules::kProductionConstraintsOutputDestinationRules{"DeviceInterface::AddProductionConstraintsOutputDestination", kRows};

void DeviceInterface::AddProductionConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    LumtarFrame frame(constraints, kProductionConstraintsOutputDestinationRules, kLineOutputDestination);
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    const CKString id = ProductId(m_pProductData);
    const CKString model = ModelName(m_pProductData);
    using RuleSets::NestedRuleContext;
    const bool jid = IsOneOf(id, {u"JID", u"JIDU", u"JDU"});

    frame.Rule(1);
    if (jid)
        frame.RulesInContext(2, 2);
    frame.Rule(3);
    if (IsOneOf(id, {u"FAVL", u"FAVU", u"TNJH", u"TNJU"})) {
        NestedRuleContext outer;
        NestedRuleContext middle;
        frame.RulesInContext(4, 4);
    }
    if (id == u"QFGQ")
        frame.RulesInContext(5, 6);
    if (jid) {
        frame.Rules(12, 29);
        frame.RulesInContext(30, 32);
    } else {
        if (IsOneOf(id, {u"ER5", u"ER5U", u"YST", u"YST9"})) {
            frame.Rule(7);
            if (!IsOneOf(model, {u"Kovra Trimvale MMS04 CS", u"Kovra Gravineth 0444 Digital Press"}))
                frame.Rule(8);
            frame.Rule(9);
        }
        if (model == u"Kovra Trimvale MMS04 CS")
            frame.Rules(10, 11);
    }
    {
        NestedRuleContext sizes;
        if (jid) {
            frame.RulesInContext(33, 33);
            frame.RulesInContext(34, 34);
        }
    }
    if (IsOneOf(id, {u"TNQF", u"TNQU"})) {
        frame.Rule(35);
        {
            NestedRuleContext outer;
            frame.RulesInContext(36, 36);
        }
        frame.RulesInContext(37, 39);
        frame.Rule(40);
        frame.RulesInContext(41, 41);
    }
    if (IsOneOf(id, {u"TNJH", u"TNJU"}))
        frame.Rule(42);
    if (IsOneOf(id, {u"SKLB", u"SKLU"}))
        frame.Rules(43, 56);
}
