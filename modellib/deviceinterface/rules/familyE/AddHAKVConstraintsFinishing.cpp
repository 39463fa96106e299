// Family E (kdrv-halvorine): the finishing rules of HAKV: sides, covers, page delivery, job offset.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 200.0 "
        "mm to 4826.0 tenths of a mm, cross-process 148.0 mm to 3302.0 tenths of a mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {2, "size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 200.0 mm to 4826.0 "
        "tenths of a mm, cross-process 148.0 mm to 3302.0 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `na-6x9-envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `iso-a6`, `iso-b6`, "
        "`jis-b6`, `jp-hagaki-postcard`, `na-6x9-envelope`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {5, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`stationery-reloaded`, `transparency`, "
        "`pre-cut-tabs`, `cardstock-lightweight-reloaded`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-standard`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {6, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `transparency`, "
        "`pre-cut-tabs`, `cardstock-lightweight-reloaded`, `cardstock-reloaded`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-standard`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `na-6x9-envelope`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {8, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-standard`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `invoice`, `na-12x18`, "
        "`na-12x19`, `na-13x18`, `na-13x19`, `iso-a5`, `iso-a6`, `iso-b6`, `iso-b5`, `jis-b6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
        "`na-6x9-envelope`, `na-9x12-envelope`}",
        "`job-offset` = {`none`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a4-wide`} and `job-offset` ≠ {`none`}",
        "`output-bin` ≠ `right-top`",
        "DBE_DISABLE_NOTHING"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `output-bin` ≠ {`right-top`} "
        "and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a4-wide`}",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `invoice`, `na-12x18`, "
        "`na-12x19`, `na-13x18`, `na-13x19`, `iso-a5`, `iso-a6`, `iso-b6`, `iso-b5`, `jis-b6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
        "`na-6x9-envelope`, `na-9x12-envelope`}",
        "`job-offset` = {`none`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "432.0 mm, cross-process 203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and `job-offset` ≠ "
        "{`none`}",
        "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`}",
        "DBE_DISABLE_NOTHING"},
    {14, "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-class-finisher-advanced`, `c-class-finisher-professional`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "432.0 mm, cross-process 203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "488.0 mm, cross-process 203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and `job-offset` ≠ "
        "{`none`}",
        "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`}",
        "DBE_DISABLE_NOTHING"},
    {16, "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182.0 mm to "
        "488.0 mm, cross-process 203.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {17, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`}",
        "`job-offset` = {`none`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`} and `media-type` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels-standard`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`job-offset` = {`none`}",
        "-"},
};

}  // namespace

// The string is the builder's name, and recorded rules are looked up by such a name together with
// their number. It is plain text that the compiler does not check against the method, so renaming
// the method means changing it here as well.
const RuleSets::RuleTable HalvorineRules::kHAKVFinishingRules{"DeviceInterface::AddHAKVConstraintsFinishing", kRows};

// Every row from 1 to 18 is handed over exactly once, in ascending order; a row added to the table
// has no effect until one of the ranges below covers it. m_pIntegratorInterfaces is dereferenced
// without a check, so it must be set before this is called.
void DeviceInterface::AddHAKVConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    // The frame joins the target integrator to the table, which is why the calls below need to
    // pass only row numbers.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHAKVFinishingRules, __LINE__);
    // Needed by the rows that test a page-size type: 1 and 13 to 16. Rule 1 is in the very first
    // batch, so the handler has to be set before any rule is handed over.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    // Needed by the rows that compare a size with a range: 1, 2 and 13 to 16.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    // Sizes that limit two-sided printing: rules 1 and 3 act on `sides`, rules 2 and 4 on
    // `cover-type`. The bounds are row numbers and both are included.
    HalvorineRules::EachInContext(frame, 1, 4);
    {
        // The group lasts until the closing brace, so the block sets its extent. It needs a
        // variable name, as an unnamed temporary would be destroyed before the rules are added.
        RuleSets::NestedRuleContext group;
        // Both rows list the same fifteen media types, one for `sides` and one for covers, so a
        // type added to one list usually belongs in the other.
        HalvorineRules::EachInContext(frame, 5, 6);
    }
    {
        // A separate block ends the previous group before this one begins, so the two stay
        // siblings.
        RuleSets::NestedRuleContext group;
        // Rule 8 lists only nine of rule 5's fifteen media types. `stationery-reloaded`, for
        // example, forces one-sided printing but does not force reverse-order face-up delivery.
        HalvorineRules::EachInContext(frame, 7, 8);
    }
    {
        // One group spans all the `job-offset` rules, including the pairs that tie the offset to
        // `output-bin`.
        RuleSets::NestedRuleContext group;
        // `iso-a4-wide` is absent from this size list, which leaves its offset to rules 10 and 11.
        HalvorineRules::EachInContext(frame, 9, 9);
        // The pair works in both directions for `iso-a4-wide` on the C-class finishers: an offset
        // moves the output off `right-top`, and any other bin turns the offset on. Changing the
        // bin or size in one row means changing the other.
        frame.RulesInContext(10, 11);
        // Same nineteen sizes as rule 9, for the D-class and booklet finishers.
        HalvorineRules::EachInContext(frame, 12, 12);
        // The same two-way tie for sizes outside the range, now with three right-hand bins. The
        // trigger of rule 14 repeats the limits of rule 13, so both must be edited together.
        frame.RulesInContext(13, 14);
        // Differs from rules 13 and 14 in the finishers and in the process limit, 488 mm instead
        // of 432 mm. A sheet of 450 mm by 250 mm is therefore out of range for the C-class
        // finishers but within it here.
        frame.RulesInContext(15, 16);
        // Rule 17 turns the offset off for envelopes whatever the finisher, so rule 18 need not
        // list them for the D-class and booklet finishers.
        HalvorineRules::EachInContext(frame, 17, 18);
    }
}
