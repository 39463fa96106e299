// Family E (kdrv-halvorine): the output bins of HAKV.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`simple-catch-tray`",
        "`output-bin` = `automatic`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`output-bin` = `automatic`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `d-class-finisher`}",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {4, "`job-offset` ≠ {`none`} and `installable-options-actual-col` / "
        "`installable-output-delivery-unit-actual` = {`d-class-finisher`, `booklet-finisher`}",
        "`output-bin` ≠ `right-top`",
        "DBE_DISABLE_NOTHING"},
    {5, "`output-bin` ≠ {`right-top`} and `installable-options-actual-col` / "
        "`installable-output-delivery-unit-actual` = {`d-class-finisher`, `booklet-finisher`}",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`right-top`}",
        "-"},
    {7, "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`right-top`, `right-middle`}",
        "-"},
    {8, "`kdrv-ui-finshing-fold` = {`1003`, `1004`, `kdrv-bifold-multi-staple`}",
        "`output-bin` ≠ {`right-top`, `right-middle`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-professional`, `booklet-finisher`} and `kdrv-ui-finshing-booklet` ≠ "
        "{`kdrv-111`, `kdrv-110`} and `kdrv-ui-finshing-fold` ≠ {`1003`, `1004`, "
        "`kdrv-bifold-multi-staple`} [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {10, "`kdrv-ui-finshing-fold` = {`1000`, `1005`, `1001`, `1012`}",
        "`output-bin` = `automatic`",
        "-"},
    {11, "`kdrv-ui-finshing-fold` = {`kdrv-1011`, `kdrv-1008`, `kdrv-z-fold-on`}",
        "`output-bin` ≠ `right-top`",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `d-class-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `invoice`, `iso-a5`, `iso-a6`, "
        "`iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`}",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-professional`, `booklet-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `invoice`, `iso-a5`, `iso-a6`, "
        "`iso-b6`, `iso-b5`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`}",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "488.0 mm, cross-process 203.0 mm to 3302 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-professional`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "488.0 mm, cross-process 203.0 mm to 3302 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has "
        "page-size type 25009 and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 488.0 mm, cross-process "
        "182.0 mm to 3302 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`booklet-finisher`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has "
        "page-size type 25009 and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to 488.0 mm, cross-process "
        "182.0 mm to 3302 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `media-type` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels-standard`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `envelope`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ {`right-middle`, `right-bottom`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`} and `media-type` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `envelope`, `labels-standard`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ {`right-middle`, `right-bottom`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHAKVOutputDestinationRules{"DeviceInterface::AddHAKVConstraintsOutputDestination", kRows};

void DeviceInterface::AddHAKVConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHAKVOutputDestinationRules, __LINE__);
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    HalvorineRules::EachInContext(frame, 1, 3);
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 4, 5);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 6, 6);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 7, 9);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 10, 11);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 12, 17);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 18, 19);
    }
}
