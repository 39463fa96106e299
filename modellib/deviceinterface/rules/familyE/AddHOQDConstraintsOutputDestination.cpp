// Family E (kdrv-halvorine): HOQD output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Takes output bins away from HOQD jobs according to the output unit, job offset, finishing and
// paper. Rows 1 to 3 name the bins a unit lacks rather than those it has, so a newly added bin
// stays selectable for a unit until it is listed there. Later rows remove `center` for finished
// jobs and `right` for unsuitable paper. Row 12 needs both a page-size type test and a range test,
// so the method sets two handlers on the frame before running the pattern.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`finisher-tray`, `right`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` ≠ {`center`, `center-bottom`, `right`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` ≠ {`center-bottom`, `finisher-tray`}",
        "-"},
    {4, "`job-offset` ≠ {`none`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`type-sb`, `type-sb-booklet-maker`}",
        "`output-bin` ≠ `center`",
        "DBE_DISABLE_NOTHING"},
    {5, "`output-bin` ≠ {`center`} and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
        "`kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-hole-punch` ≠ `unspecified`",
        "`output-bin` ≠ {`center`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb-booklet-maker`} and "
        "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`center`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb-booklet-maker`} and "
         "`kdrv-ui-finshing-fold` ≠ `unspecified`",
         "`output-bin` ≠ {`center`}",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, "
         "`na-5x7`, `invoice`, `iso-a5`, `iso-a6`, `iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, "
         "`jp-reply-postcard`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, "
         "`na-9x12-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
         "`na-number-10-envelope`}",
         "`output-bin` ≠ `right`",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 4318 tenths of a mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ `right`",
         "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels-standard`, "
         "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`}",
         "`output-bin` ≠ `right`",
         "-"},
};

} // namespace

// Row 2 already takes `center` from `a-type-finisher`, so row 6 removes nothing further for
// stapled jobs while row 2 stands. For `type-sb` it is different: row 3 leaves `center` open, and
// rows 7 and 8 close it once a staple or hole punch is chosen.
const RuleSets::RuleTable HalvorineRules::kHOQDConstraintsOutputDestinationRules{
    "DeviceInterface::AddHOQDConstraintsOutputDestination", kRows};

// Rows 4 and 5 tie bin and offset together for `offset-catch-tray`: an offset rules out `center`,
// and a bin other than `center` rules out `none` as the offset. Row 4 also covers `type-sb` and
// `type-sb-booklet-maker`, but row 5 does not, and the two carry different markers.
void HalvorineRules::AddHOQDConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                         const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHOQDConstraintsOutputDestinationRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 4816);
    // Serves the page-size type condition of row 12, which limits the range test in that row to
    // sizes of type 25009.
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    // Row 12 mixes units: its process maximum of 4318 tenths is 431.8 mm, next to limits given in
    // whole millimetres. A 450 mm sheet of type 25009 is over it and loses `right`, while one of
    // 420 mm by 297 mm stays inside.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Names rows 1 to 13 once each, with related rows nested in an outer group, such as 11 and 12,
    // which both judge paper size for `right`.
    frame.RulesByPattern("(1) (2) (3) ((4) (5)) ((6) (7)) ((8)) ((9) (10)) ((11) (12)) ((13))");
}
