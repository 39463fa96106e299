// Family E (kdrv-halvorine): PO04 trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`media-col` / `input-tray` ≠ `tray-5`",
        "-"},
    {2, "`media-col` / `input-tray` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `labels`}",
        "DBE_DISABLE_NOTHING"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`iso-a4-tab`, `na-6x9-envelope`, `na-9x12-envelope`, `iso-c5-envelope-c5`, `iso-c4-envelope-c4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_NOTHING"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 216 mm, "
        "cross-process 279 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "-"},
    {6, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 457.2 mm, "
        "cross-process 104 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-4`",
        "-"},
    {7, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 432 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`iso-a4-tab`, `folio`, `iso-b4`, `jis-b4`, `iso-c4-envelope-c4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "DBE_DISABLE_NOTHING"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kPO04ConstraintsTrayRules{"DeviceInterface::AddPO04ConstraintsTray", kRows};

void HalvorineRules::AddPO04ConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    // Row 2 runs from tray to media type, while rows 3 to 8 run from media size to tray, so a
    // change to what a tray accepts may touch both directions.
    RuleSets::RuleFrame frame(integrator, kPO04ConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 1740);
    // Needed by the range rows 3, 5, 6 and 7, and therefore set before the pattern runs.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    frame.RulesByPattern("1 (2) ((3 (4)) (5) (6) (7)) (8)");
}
