// Family E (kdrv-halvorine): the output bins of HBSA by its output-delivery unit, finishing and media.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`output-bin` = {`automatic`, `center`, `center-bottom`, `left`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` = {`automatic`, `finisher-tray`, `left`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `right`, `left`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `right-top`, `right-middle`, `right-bottom`, `left`}",
        "-"},
    {5, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `left`",
        "DBE_DISABLE_NOTHING"},
    {6, "`output-bin` ≠ {`left`}",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {7, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `right-top`",
        "DBE_DISABLE_NOTHING"},
    {8, "`output-bin` ≠ {`right-top`}",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {9, "`kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`left`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`right-top`, `center`}",
        "-"},
    {12, "`kdrv-ui-finshing-hole-punch` ≠ `unspecified`",
        "`output-bin` ≠ {`left`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-hole-punch` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-ui-finshing-hole-punch` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {15, "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`left`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`type-sb-booklet-maker`} and `kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`center`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`c-type-finisher-booklet-maker` and `kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` = {`automatic`, `right-bottom`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`c-type-finisher-booklet-maker` and `kdrv-ui-finshing-fold` ≠ `unspecified`",
        "`output-bin` = {`automatic`, `right-bottom`}",
        "-"},
    {19, "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`} and `kdrv-ui-finshing-fold` ≠ {`1003`, "
        "`1004`} [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {20, "`output-bin` = {`left`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`a-type-finisher`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`na-12x18`, `na-12x19`, `sra3`}",
        "`output-bin` ≠ `finisher-tray`",
        "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` "
        "= {`na-3.5x5.5`, `na-4x6`, `na-5x7`, `invoice`, `na-12x18`, `na-12x19`, `iso-a5`, `iso-a6`, "
        "`iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`output-bin` ≠ `right`",
        "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, `na-5x7`, `invoice`, "
        "`iso-a5`, `iso-a6`, `iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`output-bin` ≠ `right-top`",
        "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, `na-5x7`, `invoice`, "
        "`iso-a5`, `iso-a6`, `iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`a-type-finisher`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has "
        "page-size type 25009 and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 984.0 tenths of a mm to 432.0 mm, "
        "cross-process 889.0 tenths of a mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `finisher-tray`",
        "-"},
    {26, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` "
        "has page-size type 25009 and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 432.0 mm, cross-process "
        "210.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right`",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "483.0 mm, cross-process 182.0 mm to 3302.0 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-top`",
        "-"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "483.0 mm, cross-process 203.0 mm to 3302.0 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {29, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`a-type-finisher`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `finisher-tray`",
        "-"},
    {30, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`transparency`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels`, "
        "`envelope`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `right`",
        "-"},
    {31, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`envelope`, `cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `right-top`",
        "-"},
    {32, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`transparency`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels`, "
        "`envelope`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `right-middle`",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHBSAOutputDestinationRules{"DeviceInterface::AddHBSAConstraintsOutputDestination", kRows};

void DeviceInterface::AddHBSAConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHBSAOutputDestinationRules, __LINE__);
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    HalvorineRules::EachInContext(frame, 1, 4);
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 5, 8);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 9, 11);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 12, 14);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 15, 19);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 20, 20);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 21, 28);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 29, 32);
    }
}
