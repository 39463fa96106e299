// Family E (kdrv-halvorine): HJLK trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Rules out the input trays of HJLK that can't feed the chosen paper, by named size, by measured
// size and by the installed tray set. The exclusions add up, so a tray stays available only if no
// matching row names it. Rows 5 to 7 compare dimensions, which is why the method builds a range
// handler from the inputs and gives it to the frame before running the table. Row 11 is the
// exception: it concerns job offset and the output bin.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`na-12x19`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `iso-c4-envelope-c4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`, `Mixed_Sizes`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-6`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `sra3`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`na-6x9-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 432 mm, "
        "cross-process 139.7 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`}",
        "-"},
    {6, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 457.2 mm, "
        "cross-process 139.7 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {7, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98.4 mm to 482.6 mm, "
        "cross-process 89 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-5`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`invoice`, `folio`, `na-letter-cover`, `na-12x18`, `na-8x10`, `iso-a3`, `iso-a5`, `jis-b4`, "
        "`jp-reply-postcard`, `na-9x12-envelope`} and "
        "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays-high-capacity-tandem-tray`, "
        "`6-trays-high-capacity-tandem-tray`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-11x15`, "
        "`iso-a4-wide`, `sra3`, `metric-215x315-spanish-folio`} and "
        "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays-high-capacity-tandem-tray`, "
        "`6-trays-high-capacity-tandem-tray`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-9x12-envelope`}",
         "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`, "
         "`tray-6`}",
         "-"},
    {11, "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ {`left`}",
         "DBE_DISABLE_NOTHING"},
};

} // namespace

// With `na-12x18`, row 2 removes `tray-6` and row 3 removes `tray-1`; if
// `5-trays-high-capacity-tandem-tray` is installed, row 8 also removes `tray-3` and `tray-4`,
// which leaves `tray-2` and `tray-5`. Row 2 lists the sizes that keep `tray-6`, so a size missing
// from it loses that tray.
const RuleSets::RuleTable HalvorineRules::kHJLKConstraintsTrayRules{"DeviceInterface::AddHJLKConstraintsTray", kRows};

// A range row fires for a size outside its limits, and its tag excludes the unspecified value. A
// sheet of 100 mm in the process direction by 200 mm across fits rows 5 and 7 but falls under the
// 182 mm minimum of row 6, so of those three trays it loses only `tray-2`.
void HalvorineRules::AddHJLKConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHJLKConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 3561);
    // Must come before the pattern runs, since rows 5, 6 and 7 hold size-range conditions.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    frame.RulesByPattern("1 2 3 (4) 5 6 7 (8-10) 11");
}
