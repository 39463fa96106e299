// Family E (kdrv-halvorine): HWYM trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Builds the tray rules for one product from a table of text rows, each giving a condition, the
// value it demands or bars, and option flags. Rows 1 to 4 bar trays by sheet size, rows 5 and 6
// bar media types by tray, and rows 7 to 10 tie cover and insert media to `unspecified`. The
// function opens a rule frame on the table, gives it the size-range handler and then adds the rows
// by number, so the pattern string and the row numbers must change together.
const RuleSets::RuleRow kRows[] = {
    {1, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 139.7 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 215.9 mm, "
        "cross-process 257 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 355.6 mm, "
        "cross-process 182 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-8`",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-5`",
        "-"},
    {5, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `envelope`}",
        "-"},
    {6, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-3`, `tray-4`, `tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `envelope`, `pre-cut-tabs`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-type` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {9, "`media-color` in `AnyCoverMediaCol` ∪ `AnyInsertMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {10, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, `ledger`, "
         "`folio`, `na-8x10`, `na-letter-cover`, `jis-b5`, `iso-b4`, `metric-215x315-spanish-folio`, "
         "`executive`, `iso-a4-wide`, `iso-a4`, `iso-a3`}",
         "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
         "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHWYMConstraintsTrayRules{"DeviceInterface::AddHWYMConstraintsTray", kRows};

void HalvorineRules::AddHWYMConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    // __LINE__ makes the number passed to the frame move whenever lines above it are added or
    // removed.
    RuleSets::RuleFrame frame(integrator, kHWYMConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, __LINE__);
    // Set before the pattern runs, because rows 1 to 4 compare the sheet size with a range. For
    // example, 279.4 mm process by 215.9 mm cross-process lies within the ranges of rows 1, 3 and
    // 4, but row 2 stops at 215.9 mm process, so of these rows only that one applies and bars
    // `tray-3`, `tray-4` and `tray-6`.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Rows 7 to 9 form one group: a size, type or colour set for a cover or insert leads to the
    // same demand on `media`. The other rows each stand in a group of their own.
    frame.RulesByPattern("(1) (2) (3) (4) (5) (6) (7-9) (10)");
}
