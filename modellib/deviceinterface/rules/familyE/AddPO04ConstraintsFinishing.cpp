// Family E (kdrv-halvorine): PO04 finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Builds the finishing rules for one product, linking media type to two-sided printing and job
// offset. Rows 1 to 4 force one-sided output for four media types, and row 5 works the other way,
// from two-sided exceptions to suitable media. Row 6 is separate and switches job offset off for
// labels and envelopes.
const RuleSets::RuleRow kRows[] = {
    {1, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `transparency`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {2, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `pre-cut-tabs`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {3, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `labels`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {4, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = `envelope`",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {5, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `cardstock-lightweight`, `cardstock`, "
        "`stationery-recycled`, `system-default`, `stationery-letterhead`, `custom1`, `custom2`, "
        "`custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `envelope`}",
        "`job-offset` = {`none`}",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kPO04ConstraintsFinishingRules{
    "DeviceInterface::AddPO04ConstraintsFinishing", kRows};

void HalvorineRules::AddPO04ConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    // As in the other builders with a fixed last argument, the number does not follow the position
    // of this call.
    RuleSets::RuleFrame frame(integrator, kPO04ConstraintsFinishingRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1101);
    (void)inputs;
    // Row 5 is nested within the group of rows 1 to 4. For an exception with `labels` and
    // `two-sided-long-edge`, row 3 demands `one-sided`, while row 5 prefers a media type from its
    // list, which leaves out `labels`. Row 5 looks only at exceptions, not at the job's own
    // `sides`.
    frame.RulesByPattern("(1-4 (5)) (6)");
}
