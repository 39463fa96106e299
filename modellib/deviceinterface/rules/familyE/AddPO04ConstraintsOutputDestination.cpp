// Family E (kdrv-halvorine): PO04 output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// A size condition with `≠ range` holds when either direction falls outside its limits, provided
// the size is specified. Take office-finisher and a sheet 148 mm in process by 210 mm across: row
// 4 forces one-sided (148 < 210), row 6 leaves `top` open (139 to 457.2), row 7 bars `stacker`
// (148 < 150) and row 10 bars `booklet-maker-bin` (148 < 279.4). With hvf the same sheet also
// loses `top` through row 8 (148 < 209), so the limits must stay tied to their delivery unit.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`automatic`, `top`, `stacker`, `booklet-maker-bin`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`office-finisher`, "
        "`hvf`}",
        "`output-bin` ≠ {`center`, `booklet-maker-bin`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf-bm`",
        "`output-bin` ≠ `center`",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 210 mm to 457 mm, "
        "cross-process 104 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {5, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 210 mm to 457 mm, "
        "cross-process 104 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher` and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 139 mm to 457.2 mm, "
        "cross-process 104 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `top`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher` and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 150 mm to 432 mm, "
        "cross-process 139 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
        "`hvf-bm`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 209 mm to 457.2 mm, "
        "cross-process 104 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `top`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
        "`hvf-bm`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 432 mm, "
        "cross-process 176 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {10, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 279.4 mm to 431.8 mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ `booklet-maker-bin`",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher` and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jis-b5`}",
         "`output-bin` ≠ `stacker`",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
         "`hvf-bm`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
         "`iso-b4`, `jis-b4`, `iso-a4-tab`}",
         "`output-bin` ≠ `booklet-maker-bin`",
         "-"},
    {13, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight-glossy`, "
         "`labels`, `envelope`}",
         "`output-bin` ≠ `stacker`",
         "-"},
    {14, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight-glossy`, "
         "`labels`, `envelope`, `transparency`, `pre-cut-tabs`, `stationery-pre-punched`, `custom1`, "
         "`custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
         "`output-bin` ≠ `booklet-maker-bin`",
         "-"},
    {15, "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ `top`",
         "DBE_DISABLE_NOTHING"},
    {16, "`output-bin` ≠ `top`",
         "`job-offset` ≠ {`none`}",
         "CT_INTERATTRIBUTE_PREFERENCE"},
    {17, "`output-bin` = `booklet-maker-bin`",
         "`kdrv-ms-collation` ≠ `uncollated`",
         "-"},
    {18, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
         "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
         "DBE_DISABLE_NOTHING"},
    {19, "`media-type` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
         "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
         "DBE_DISABLE_NOTHING"},
    {20, "`media-color` in `AnyCoverMediaCol` ∪ `AnyInsertMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
         "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
         "DBE_DISABLE_NOTHING"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
         "`hvf-bm`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `executive`, `folio`, `na-letter-cover`, `iso-a4`, `iso-a3`, `iso-b4`, `iso-b5`, "
         "`jis-b4`, `iso-a4-tab`, `Mixed_Sizes`}",
         "`output-bin` ≠ `stacker`",
         "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`office-finisher`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `invoice`, `executive`, `folio`, `na-letter-cover`, `iso-a4`, `iso-a4-tab`, `iso-a3`, "
         "`iso-a5`, `iso-b4`, `iso-b5`, `jis-b4`, `Mixed_Sizes`}",
         "`output-bin` ≠ `stacker`",
         "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`office-finisher`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `invoice`, `executive`, `folio`, `na-letter-cover`, `iso-a4`, `iso-a4-tab`, `iso-a3`, "
         "`iso-a5`, `iso-b4`, `iso-b5`, `jis-b4`, `Mixed_Sizes`}",
         "`job-offset` = {`none`}",
         "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
         "`hvf-bm`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `executive`, `folio`, `na-letter-cover`, `iso-a4`, `iso-a3`, `iso-b4`, `iso-b5`, "
         "`jis-b4`, `iso-a4-tab`}",
         "`job-offset` = {`none`}",
         "-"},
};

} // namespace

// The qualified name needs an earlier declaration inside HalvorineRules, and an extern one gives
// this const object the external linkage that lets kAllTables point at it. The rows stay in the
// unnamed namespace, so each builder can call its own array kRows without a clash.
const RuleSets::RuleTable HalvorineRules::kPO04ConstraintsOutputDestinationRules{
    "DeviceInterface::AddPO04ConstraintsOutputDestination", kRows};

// Several rows can bar the same bin, so opening one means checking them all. jis-b5 on
// office-finisher is kept out of `stacker` by row 11 and again by row 22, whose list lacks it;
// adding it to that list alone changes nothing. Row 13's media types are a subset of row 14's:
// `labels` loses both `stacker` and `booklet-maker-bin`, while `transparency` loses only the
// latter. Rows 22 and 23 repeat one size list, for the bin and for the offset, and a size added to
// one usually concerns the other.
void HalvorineRules::AddPO04ConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                         const RuleSets::CommonRuleInputs& inputs)
{
    // The table passed here supplies the builder name and the rows that the pattern below refers
    // to by number. The frame has to stay a named local: its tracing context belongs on the
    // thread's context stack until the builder returns, also when an exception leaves it.
    RuleSets::RuleFrame frame(integrator, kPO04ConstraintsOutputDestinationRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 2172);
    // Rows 4 to 10 test size ranges, so the handler is set before they are run. RangeHandler
    // throws when inputs.interfaces is null, and at this point no row of this table has been run,
    // so such a failure leaves no partial set behind.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // The pattern names all 24 rows in table order, by row number; a row added or renumbered above
    // must be changed here too. Rows 15 and 16 are converses: an offset rules out `top`, and a bin
    // other than `top` asks for an offset. Row 16 is marked as a preference, which matters beside
    // rows 23 and 24: jis-b5 on office-finisher with bin `automatic` meets row 16, which asks for
    // an offset, and row 23, which requires `none`. Rows 18 to 20 keep `media` unspecified once a
    // cover or insert names a size, type or colour.
    frame.RulesByPattern("(1) (2) (3) (4) (5) ((6) (7) (8) ((9)) (10)) (11) (12) (13) (14) (15) (16) (17) (18-20) (21) 22 (23 24)");
}
