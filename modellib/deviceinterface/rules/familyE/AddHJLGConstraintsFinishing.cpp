// Family E (kdrv-halvorine): HJLG (and JLGH) finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Rows 1 and 2 share one size range, applied to `sides` and to `cover-type`, so the two should
// move together. Row 3 is slightly tighter: a 255 x 180 mm sheet is inside rows 1 and 2 and may be
// printed on both sides, but is outside row 3, since 255 is below 257, and must have `job-offset`
// `none`. The media lists of rows 4 and 5 have no type in common; a type added to one must not
// stay in the other, or an exception could be forced one-sided and accepted as two-sided at once.
const RuleSets::RuleRow kRows[] = {
    {1, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 250.1 mm to 356 mm, "
        "cross-process 176.1 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {2, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 250.1 mm to 356 mm, "
        "cross-process 176.1 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 257 mm to 356 mm, "
        "cross-process 182 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`job-offset` = {`none`}",
        "-"},
    {4, "`media-type` in `JobEffectiveMediaCol` ∪ `AnyExceptionEffectiveMediaCol` = {`cardstock`, "
        "`cardstock-reloaded`, `cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, "
        "`cardstock-glossy`, `cardstock-glossy-reloaded`, `cardstock-postcard`, `envelope`}",
        "`sides` in `Job` ∪ `AnyException` = `one-sided`",
        "information-button message 370"},
    {5, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-printed`, `stationery-pre-punched`, `stationery-letterhead`, "
        "`cardstock-lightweight`, `stationery-recycled`, `system-default`, `bond`, `other`, `custom1`, "
        "`custom2`, `custom3`, `custom4`, `custom5`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`cardstock-lightweight`, `cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`, `labels`, `cardstock-postcard`, `envelope`, `custom1`, `custom2`, "
        "`custom3`, `custom4`, `custom5`, `other`}",
        "`job-offset` = {`none`}",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHJLGConstraintsFinishingRules{
    "DeviceInterface::AddHJLGConstraintsFinishing", kRows};

void HalvorineRules::AddHJLGConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    // The file constant and the line argument are fixed here, unlike __LINE__, so edits to this
    // file do not change what the frame is given.
    RuleSets::RuleFrame frame(integrator, kHJLGConstraintsFinishingRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 991);
    // Rows 1 to 3 open the pattern and all test a size range, so the handler must be set first.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // The digits are row numbers from kRows and the parentheses group them. Row 5 sits inside the
    // group of row 4, its counterpart, while the other rows stand in groups of their own.
    frame.RulesByPattern("(1) (2) (3) (4 (5)) (6)");
}
