// Family E (kdrv-halvorine): HBSA finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 182 mm to 4826 tenths of a mm, "
        "cross-process 128 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {2, "size of `kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ range (process 182 mm to 4826 tenths of a mm, "
        "cross-process 128 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, "
        "`na-5x7`, `iso-a6`, `iso-b6`, `jp-hagaki-postcard`, `iso-designated-long-envelope-dl`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, `na-5x7`, "
        "`iso-a6`, `iso-b6`, `jp-hagaki-postcard`, `iso-designated-long-envelope-dl`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {5, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`stationery-reloaded`, `transparency`, "
        "`cardstock-lightweight-reloaded`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels`, `envelope`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, "
        "`stationery-lightweight`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {6, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `transparency`, "
        "`cardstock-lightweight-reloaded`, `cardstock-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels`, `envelope`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, "
        "`stationery-lightweight`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `na-12x19`, "
        "`sra3`}",
        "`job-offset` = {`none`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, "
        "`na-5x7`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`job-offset` = {`none`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher-booklet-maker`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `na-12x19`, "
        "`sra3`}",
        "`job-offset` = {`none`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 1397 tenths of a mm to 4318 tenths of a mm, "
         "cross-process 190 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 4318 tenths of a mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 4318 tenths of a mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ `right`",
         "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `envelope`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`job-offset` = {`none`}",
         "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHBSAConstraintsFinishingRules{
    "DeviceInterface::AddHBSAConstraintsFinishing", kRows};

void HalvorineRules::AddHBSAConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHBSAConstraintsFinishingRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 5206);
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    frame.RulesByPattern("((1) (2) (3)) (4) ((5) (6)) ((7) (8) (9) (10) (11 12) (13))");
}
