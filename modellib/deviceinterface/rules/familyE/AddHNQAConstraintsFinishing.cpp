// Family E (kdrv-halvorine): the media HNQA prefers for two-sided exception pages.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Limits two-sided exception pages of HNQA to a list of media types, marked as a preference
// between attributes. The list names what is accepted, so a type absent from it, such as
// `envelope`, goes against the rule until it is added.
const RuleRow kRows[] = {
    {1, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `stationery-letterhead`, "
        "`stationery-heavyweight`, `stationery-recycled`, `system-default`, `cardstock`, "
        "`cardstock-heavyweight`, `cardstock-glossy`, `cardstock-heavyweight-glossy`, `custom1`, "
        "`custom2`, `custom3`, `custom4`, `custom5`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHNQAFinishingRules{"DeviceInterface::AddHNQAConstraintsFinishing", kRows};

void DeviceInterface::AddHNQAConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    // __LINE__ is the line of this statement, so the value passed changes when lines are added or
    // removed above it.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHNQAFinishingRules, __LINE__);
    // First and last row are both 1, so a second row would need a wider span.
    HalvorineRules::EachInContext(frame, 1, 1);
}
