// Family E (kdrv-halvorine): SIWW finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// 4318 tenths of a mm is 431.8 mm, so both limits in process direction are lengths despite the
// different units. A sheet 100 mm across lies below the 148 mm minimum: row 2 then allows only
// `print-none` or `print-front` covers, while row 1 forces one-sided only if the page-size type
// matches as well.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 148 mm to 4318 tenths of a mm, "
        "cross-process 148 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {2, "size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 148 mm to 4318 tenths of a mm, "
        "cross-process 148 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`labels`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {4, "`media-type` in `AnyCoverEffectiveMediaCol` = {`labels`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kSIWWConstraintsFinishingRules{
    "DeviceInterface::AddSIWWConstraintsFinishing", kRows};

void HalvorineRules::AddSIWWConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kSIWWConstraintsFinishingRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 5133);
    // Row 1 joins a page-size type test with a range test, so this builder needs both handlers;
    // row 2 needs the range handler alone.
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Rows 1 and 2 are grouped by size, rows 3 and 4 by labels, each pair covering the sheets
    // first and the covers second.
    frame.RulesByPattern("((1) (2)) ((3) (4))");
}
