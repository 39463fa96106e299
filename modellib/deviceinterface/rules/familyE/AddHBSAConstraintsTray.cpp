// Family E (kdrv-halvorine): HBSA trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Restricts which input trays a job can use, by media size and by installed tray unit. Each row
// pairs a condition with what must then hold, and the builder at the end hands the rows to the
// integrator by their numbers. Rows 1 to 5 go by named sizes, rows 6 to 9 by page-size type 25009.
// With a tandem unit, `na-12x18` loses tray-1 by row 3, tray-3 and tray-4 by row 4 and tray-6 by
// row 5, so tray-2 is left of trays 1 to 4.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, "
        "`na-5x7`, `na-12x19`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`na-9x12-envelope`, `iso-c4-envelope-c4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-c5-envelope-c5`, "
        "`na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`na-number-10-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `sra3`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`} and "
        "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays-high-capacity-tandem-tray`, "
        "`6-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {5, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 4318 tenths of a mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 4572 tenths of a mm, "
        "cross-process 1397 tenths of a mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays-high-capacity-tandem-tray`, "
        "`6-trays-high-capacity-tandem-tray`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHBSAConstraintsTrayRules{"DeviceInterface::AddHBSAConstraintsTray", kRows};

void HalvorineRules::AddHBSAConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHBSAConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 5468);
    // Needed by rules 6 and 7, whose bounds mix millimetres with tenths: 1397 tenths is 139.7 mm.
    // A type 25009 size of 150 mm process by 200 mm cross-process lies inside rule 6, so tray-1
    // stays, but 150 is below the 182 of rule 7, so trays 2 to 4 go.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Rules 6 to 9 test the page-size type, so this too is set before the rules are added.
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    // The two outer groups split where the conditions change from named sizes to type 25009. A new
    // row takes effect here only if its number is also put in the pattern.
    frame.RulesByPattern("((1) (2) (3) (4) (5)) ((6) (7) (8) (9))");
}
