// Family E (kdrv-halvorine): the finishing rules of HFQF and HNYK.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Ties job offset to the installed output unit, and the media of two-sided exceptions to a list of
// types. Without an output unit the offset must be `none`. Row 2 is marked as a preference, and
// types such as `transparency` or `labels` are not in its list.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`not-installed`}",
        "`job-offset` = {`none`}",
        "-"},
    {2, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `stationery-letterhead`, "
        "`stationery-lightweight`, `stationery-recycled`, `system-default`, `cardstock`, "
        "`stationery-glossy`, `cardstock-lightweight`, `custom1`, `custom2`, `custom3`, `custom4`, "
        "`custom5`, `custom6`, `custom7`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHFQFFinishingRules{"DeviceInterface::AddHFQFConstraintsFinishing", kRows};

void DeviceInterface::AddHFQFConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHFQFFinishingRules, __LINE__);
    frame.Rule(1);
    // First and last number are the same, so the range covers rule 2 alone.
    HalvorineRules::EachInContext(frame, 2, 2);
}
