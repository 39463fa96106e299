// Family E (kdrv-halvorine): HFQF (and HNYK) trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Limits the input trays by named size, by page-size type 25009 and by installed high-capacity
// unit. Row 1 keeps the smallest sizes and several envelopes out of trays 2 to 5, which leaves
// tray-1. Rows 4 to 6 repeat one size list for three units, each barring the tray whose number
// matches the unit's tray count, so a change to the list belongs in all three. For example,
// `executive` with `4-trays-high-capacity` loses tray-4 by row 5 but keeps tray-2 and tray-3.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, "
        "`na-5.25x7.25-envelope-a7`, `na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `na-3x5`, "
        "`iso-c6-envelope-c6`, `na-3.625x6.5-envelope-6.75`, `na-4.375x5.75-envelope-5.5`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-90x205-envelope-choukei-4-gou`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`, `tray-5`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 122 mm to 356 mm, "
        "cross-process 75 mm to 216 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`, `tray-5`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays-high-capacity` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`invoice`, `executive`, `folio`, `iso-a5`, `iso-a6`, `iso-b5`, `jis-b5`, "
        "`na-5.25x7.25-envelope-a7`, `iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, "
        "`na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `na-3x5`, "
        "`na-3.625x6.5-envelope-6.75`, `na-4.375x5.75-envelope-5.5`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-90x205-envelope-choukei-4-gou`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays-high-capacity` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`invoice`, `executive`, `folio`, `iso-a5`, `iso-a6`, `iso-b5`, `jis-b5`, "
        "`na-5.25x7.25-envelope-a7`, `iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, "
        "`na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `na-3x5`, "
        "`na-3.625x6.5-envelope-6.75`, `na-4.375x5.75-envelope-5.5`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-90x205-envelope-choukei-4-gou`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-4`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sa-216x343-oficio`, "
        "`invoice`, `executive`, `folio`, `iso-a5`, `iso-a6`, `iso-b5`, `jis-b5`, "
        "`na-5.25x7.25-envelope-a7`, `iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, "
        "`na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `na-3x5`, "
        "`na-3.625x6.5-envelope-6.75`, `na-4.375x5.75-envelope-5.5`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-90x205-envelope-choukei-4-gou`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`automatic`, `tray-1`}",
        "-"},
};

} // namespace

// The rows have internal linkage, which lets the rule files each use the name kRows; other code
// reaches them through this table.
const RuleSets::RuleTable HalvorineRules::kHFQFConstraintsTrayRules{"DeviceInterface::AddHFQFConstraintsTray", kRows};

void HalvorineRules::AddHFQFConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    // The last argument is a literal, so edits that shift lines in this file do not change it.
    RuleSets::RuleFrame frame(integrator, kHFQFConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 4267);
    // Serves rule 2 alone. A type 25009 size of 200 mm process by 150 mm cross-process lies within
    // 122 to 356 and 75 to 216, so tray-1 stays. At 120 mm process the size falls outside and
    // tray-1 goes; as rule 3 has barred trays 2 to 5, none of the five is left.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Used by rules 2, 3 and 7, which apply to page-size type 25009.
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    // Rules 3 and 7 state one limit from two sides: 3 names the trays that are barred, 7 the
    // values that are allowed, `automatic` and `tray-1`. To open another tray to type 25009, both
    // must change. Rules 4 to 6 share a group because they differ only in unit and tray.
    frame.RulesByPattern("(1) (2) (3) (4-6) (7)");
}
