// Family E (kdrv-halvorine): the finishing rules of HGYB: sides, exception media, job offset.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// The rows hold the HGYB finishing rules as data: a row number, a condition, the setting required
// once the condition is met, and a message or flag name, with "-" where there is none. The builder
// below picks rows by number, so a new row is not added until a call there covers it. Rows 1 and 2
// mirror each other: `envelope` forces one-sided, and the media list for two-sided exceptions
// omits `envelope`. A "≠ range" test is met outside the limits: in row 4 a type 25009 sheet of 200
// x 150 mm must be one-sided, while 300 x 150 mm is left alone.
const RuleRow kRows[] = {
    {1, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {2, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `cardstock`, `cardstock-lightweight`, "
        "`cardstock-lightweight-glossy`, `stationery-recycled`, `system-default`, "
        "`stationery-letterhead`, `custom1`, `custom2`, `custom3`, `custom4`, `custom5`, `custom6`, "
        "`custom7`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {3, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a4-tab`, "
        "`na-letter-cover`, `na-number-10-envelope`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c4-envelope-c4`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {4, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 210.0 "
        "mm to 457.0 mm, cross-process 104.0 mm to 320.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`css`, `hvf`, "
        "`hvf-bm`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, "
        "`jis-b5`, `sra3`, `na-number-10-envelope`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c4-envelope-c4`}",
        "`job-offset` = {`none`}",
        "-"},
    {6, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `envelope`, "
        "`cardstock-lightweight-glossy`}",
        "`job-offset` = {`none`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-hole-punch` = `unspecified`",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGYBFinishingRules{"DeviceInterface::AddHGYBConstraintsFinishing", kRows};

void DeviceInterface::AddHGYBConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    // Passing __LINE__ ties the frame to this line, so the value changes whenever lines above it
    // are added or removed.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGYBFinishingRules, __LINE__);
    frame.Rule(1);
    HalvorineRules::EachInContext(frame, 2, 3);
    // Both handlers are set before row 4, the first row that tests a page-size type and a size
    // range. Rows 1 to 3 test neither, so they can come earlier. m_pIntegratorInterfaces is
    // dereferenced unchecked and must be set by now.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.Rule(4);
    {
        // The context lives until the closing brace, so rows 5 to 8 are all added while it exists.
        // Moving a call out of the braces changes the context its rows belong to.
        RuleSets::NestedRuleContext group;
        // Both bounds are row numbers and are included, so 5, 5 means row 5 alone.
        HalvorineRules::EachInContext(frame, 5, 5);
        frame.Rule(6);
        frame.RulesInContext(7, 8);
    }
}
