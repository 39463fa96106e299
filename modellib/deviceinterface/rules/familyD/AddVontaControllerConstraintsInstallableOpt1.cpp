// Family D (kdrv-vonta): installable options, set 1: hole punch, booklet, inserter, folding, feeder
// and stacker against the output delivery unit.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// RNLP models with the 2-and-4-hole punch barred behind the C-type finisher.
const char16_t* const kModelList1[] = {
    u"Dwen Kovra Quirnsbay-IV 5434 for Japan",
    u"Dwen Kovra Quirnsbay-IV 8434 for Japan",
    u"Dwen Kovra Haldrenova-IV 5434 for Japan",
    u"Dwen Kovra Haldrenova-IV 8434 for Japan",
};
// RNYK models whose C-type finisher prefers the 2-hole punch.
const char16_t* const kModelList2[] = {
    u"Dwen Kovra Quirnsbay-IV T3364 for Japan",
    u"Dwen Kovra Quirnsbay-IV T2264 for Japan",
    u"Dwen Kovra Quirnsbay-IV T0064 for Japan",
    u"Dwen Kovra Haldrenova-IV T3364 for Japan",
    u"Dwen Kovra Haldrenova-IV T2264 for Japan",
    u"Dwen Kovra Haldrenova-IV T0064 for Japan",
};
// RDLW models whose C-type finisher prefers the 2-hole punch.
const char16_t* const kModelList3[] = {
    u"Dwen Kovra Quirnsbay-IV 3464 for Japan",
    u"Dwen Kovra Quirnsbay-IV 2464 for Japan",
    u"Dwen Kovra Quirnsbay-IV 0464 for Japan",
    u"Dwen Kovra Haldrenova-IV 3464 for Japan",
    u"Dwen Kovra Haldrenova-IV 2464 for Japan",
    u"Dwen Kovra Haldrenova-IV 0464 for Japan",
};
// RFNR models with the square-fold trimmer rule.
const char16_t* const kModelList4[] = {
    u"Dwen Kovra H774",
    u"Dwen Kovra H790",
    u"Dwen Kovra H774 for Japan",
    u"Dwen Kovra H790 for Japan",
};

// The rows are grouped by product, in blocks that the method below selects by number. Rows such as
// 1 and 7, or 5, 14 and 22, have the same text, yet each belongs to one product, so an edit to one
// leaves the others alone; rows 69 to 71 are the exception and serve seven ids. A bracketed
// preferred value names the replacement to choose when the current punch unit is ruled out, and it
// must not be among the values the same row excludes.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `type-sb`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-3-hole-stack`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-2-and-3-hole-stack`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`output-bin-500-sheet`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `type-sb`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`punch-2-hole-stack`, "
        "`punch-3-hole-stack`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `not-installed` [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`, "
        "`4-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {13, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`output-bin-500-sheet`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `type-sb`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`punch-2-hole-stack`, "
        "`punch-3-hole-stack`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `not-installed` [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-2-and-4-hole-stack` [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`output-bin-500-sheet`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {19, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`output-bin-500-sheet`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`output-bin-500-sheet`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {24, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {25, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {26, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`}",
        "`media-col` / `input-tray` ≠ `tray-3`",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
        "`d-fold`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = {`punch-2-and-3-hole-stack`, "
        "`punch-2-and-4-hole-stack`, "
        "`punch-4-hole-stack`} [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {29, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`job-offset` = {`none`}",
        "-"},
    {30, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`d-fold`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {31, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`c-type-finisher`, "
        "`d-fold`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {32, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-fold`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {33, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`d-fold`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {34, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `c-type-finisher`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS"},
    {35, "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "`kdrv-ui-finshing-fold` ≠ {`1003`, `kdrv-bifold-multi-staple`}",
        "-"},
    {36, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {37, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-fold`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`, "
        "`punch-2-hole-stack`} [preferred alternate value `punch-2-and-4-hole-stack`]",
        "-"},
    {38, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `not-installed` [preferred alternate value `punch-2-and-4-hole-stack`]",
        "-"},
    {39, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`, "
        "`punch-2-and-4-hole-stack`} [preferred alternate value `punch-2-hole-stack`]",
        "-"},
    {40, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`job-offset` = {`none`}",
        "-"},
    {41, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`c-type-finisher`, "
        "`d-fold`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {42, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-fold`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `installed`",
        "-"},
    {43, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `c-type-finisher`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS"},
    {44, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `d-fold`}",
        "`installable-options-actual-col` / `installable-mailbox-unit-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS"},
    {45, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`} and "
        "`installable-options-actual-col` / `installable-mailbox-unit-actual` = `mailbox-bins-10`",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `installed`",
        "-"},
    {46, "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "`kdrv-ui-finshing-fold` ≠ {`1003`, `kdrv-bifold-multi-staple`}",
        "-"},
    {47, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {48, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-fold`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`, "
        "`punch-2-hole-stack`} [preferred alternate value `punch-2-and-4-hole-stack`]",
        "-"},
    {49, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`, "
        "`punch-3-hole-stack`} [preferred alternate value `punch-2-and-4-hole-stack`]",
        "-"},
    {50, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`, "
        "`punch-3-hole-stack`, "
        "`punch-2-and-4-hole-stack`} [preferred alternate value `punch-2-hole-stack`]",
        "-"},
    {51, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`job-offset` = {`none`}",
        "-"},
    {52, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`c-type-finisher`, "
        "`d-fold`}",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {53, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `c-type-finisher`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS"},
    {54, "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "`kdrv-ui-finshing-fold` ≠ {`1003`, `kdrv-bifold-multi-staple`}",
        "-"},
    {55, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {56, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed` and "
        "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` ≠ `unspecified`",
        "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` = `installed`",
        "-"},
    {57, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {58, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`standard-finisher`, "
        "`booklet-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`} [preferred alternate value `punch-2-and-4-hole-stack`]",
        "-"},
    {59, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed` and "
        "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` = `not-installed` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`job-offset` = {`none`}",
        "-"},
    {60, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS"},
    {61, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`booklet-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {62, "`installable-options-actual-col` / `installable-tri-fold-actual` = `installed`",
        "`kdrv-ui-finshing-fold` ≠ `kdrv-bifold-multi-staple`",
        "-"},
    {63, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-ui-square-fold` = `unspecified`",
        "-"},
    {64, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-ui-booklet-trim-units` = `unspecified`",
        "-"},
    {65, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`job-offset` = {`none`}",
        "-"},
    {66, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {67, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {68, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`}",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {69, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`output-bin-500-sheet`, `a-type-finisher`, `b-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {70, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
        "`c-type-finisher-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `not-installed`",
        "-"},
    {71, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-2-hole-stack`",
        "-"},
    {72, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-4-hole-stack`",
        "-"},
};
}  // namespace

// The string repeats the name of the method that uses the table. Rule and Rules in that method
// count on the numbers in kRows, which run from 1 to 72 without gaps, so renumber both together.
const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsInstallableOpt1Rules{"DeviceInterface::AddVontaControllerConstraintsInstallableOpt1", kRows};

// One id chain picks a single product block, and inside some blocks the model name adds or swaps a
// row. The rows link hardware to hardware, such as a delivery unit to its punch unit, and hardware
// to job settings, such as a missing tray to `input-tray`. There is no final else, so an id not
// named here gets no rows from this method.
void DeviceInterface::AddVontaControllerConstraintsInstallableOpt1(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsInstallableOpt1Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    // The model name is needed because some products with one id differ in their punch or trimmer
    // options. The first three lists hold only names that end in `for Japan`, while kModelList4
    // holds its models both with and without that ending, so a new model has to be entered in the
    // form the product data reports.
    const CKString model = m_pProductData->GetModelName();
    if (id == u"RSEJ" || id == u"RVLN" || id == u"RYWE" || id == u"RLQV" || id == u"RTNQ" || id == u"RBQJ" || id == u"RFQN") {
        // Shared by seven ids, so a change to these rows reaches all of them. Row 69 rules out a
        // punch on the trays and the A-type and B-type finishers, row 70 demands one on the C-type
        // finisher with or without its booklet maker, and row 71 excludes the 2-hole punch on
        // `type-sb`.
        frame.Rules(69, 71);
        if (id == u"RLQV") {
            // Adds to row 71 instead of replacing it: on RLQV the `type-sb` units lose the 4-hole
            // punch as well as the 2-hole one.
            frame.Rule(72);
        }
    } else if (id == u"RPQV") {
        // Here the punch rows exclude single values: `punch-3-hole-stack` on `type-sb` and
        // `punch-2-and-3-hole-stack` on the C-type finisher. Neither row demands a punch, so
        // `not-installed` stays possible on both units.
        frame.Rules(1, 4);
    } else if (id == u"RKLL") {
        // With `3-trays`, row 6 bars `tray-3` as well as `tray-4`, so the number in the option
        // name is not the highest tray that can be chosen. Rows 11 and 12 follow the same pattern:
        // `2-trays` bars trays 2 to 4, and `4-trays` bars `tray-4`.
        frame.Rules(5, 6);
    } else if (id == u"RVEB") {
        // Row 9 requires some punch unit on the C-type finisher and prefers the 2-and-3-hole one,
        // where the row for `type-sb` only excludes the 2-hole and 3-hole units. Row 12 also
        // covers the tandem form of `4-trays`, and row 13 ties `tray-6` to the `hcf` feeder: with
        // another feeder value or none, that tray cannot be chosen.
        frame.Rules(7, 13);
    } else if (id == u"RNLP") {
        // Rows 14 to 16 settle the punch for each delivery unit and apply to all RNLP models. The
        // block is emitted in pieces so that row 17 can depend on the model while the rows still
        // go out in table order.
        frame.Rules(14, 16);
        if (IsOneOf(model, kModelList1)) {
            // Tightens row 16 for the listed models. Row 16 rules out `not-installed` behind the
            // C-type finisher and row 17 also rules out `punch-2-and-4-hole-stack`; both prefer
            // the 2-and-3-hole unit, so the two rows steer to the same replacement.
            frame.Rule(17);
        }
        // These rows build on one another. With `3-trays`, row 19 bars `tray-3` and `tray-4`, row
        // 20 requires the high-capacity feeder to be `not-installed`, and row 21 then bars
        // `tray-6` because the feeder is not `hcf`.
        frame.Rules(18, 21);
    } else if (id == u"RBJR") {
        // The same link between `3-trays`, the feeder and `tray-6` as for RNLP, in rows 24 and 25.
        // Row 26 names only `tray-3`, where row 19 also names `tray-4`. No punch is demanded for
        // any finisher here; row 22 only rules it out for the 500-sheet bin and the A-type
        // finisher.
        frame.Rules(22, 26);
    } else if (id == u"RTNJ") {
        // A `simple-catch-tray` shows how the block adds up: row 27 removes the punch, row 29 sets
        // `job-offset` to none, rows 30 and 33 remove the inserter, row 31 the booklet module and
        // row 34 the tri-fold unit, and without the booklet module row 35 bars two fold values.
        // Rows 32 and 33 together cover both cases of the delivery unit, so the inserter state
        // follows from it entirely, and their effect also hides the controls.
        frame.Rules(27, 35);
    } else if (id == u"RNYK") {
        // On `d-fold`, row 37 excludes a missing punch and also the 2-hole unit, and prefers the
        // 2-and-4-hole one. It holds for all RNYK models, including those whose C-type finisher is
        // steered to the 2-hole unit below.
        frame.Rules(36, 37);
        // Rows 38 and 39 are alternatives for the same finisher, and exactly one is emitted. Their
        // preferred values conflict: row 38 prefers the 2-and-4-hole unit, which row 39 excludes.
        // A model missing from the list falls into row 38.
        if (!IsOneOf(model, kModelList2)) {
            frame.Rule(38);
        } else {
            // For the listed models a C-type finisher may have neither an empty punch slot nor the
            // 2-and-4-hole unit. If such a model has the 2-hole unit and the delivery unit changes
            // to `d-fold`, row 37 rules that punch out and prefers the 2-and-4-hole one.
            frame.Rule(39);
        }
        // Rows 41, 42 and 45 fix the booklet module by delivery unit: `d-fold` must have it, the
        // C-type finisher may have it but must with `mailbox-bins-10`, and other units cannot. Row
        // 44 keeps the mailbox off the catch trays and `d-fold`, so the case in row 45 arises only
        // with the C-type finisher. Row 46 then bars two fold values wherever the module is
        // absent.
        frame.Rules(40, 46);
    } else if (id == u"RDLW") {
        // Same punch limits as rows 36 and 37 of RNYK, kept as separate rows so that either
        // product can change without the other.
        frame.Rules(47, 48);
        // Selects one of two C-type finisher rows, as for RNYK, but both of these also exclude
        // `punch-3-hole-stack`, which rows 38 and 39 leave open. Unlisted models get row 49.
        if (!IsOneOf(model, kModelList3)) {
            frame.Rule(49);
        } else {
            // Excludes three values, the missing punch, the 3-hole unit and the 2-and-4-hole unit,
            // and prefers the 2-hole one. Row 49 prefers the 2-and-4-hole unit, so emitting both
            // rows for one model would set them against each other.
            frame.Rule(50);
        }
        // Follows the RNYK block for offset, booklet, tri-fold and fold rules but has no mailbox
        // rows. Nor does it demand a booklet module on `d-fold`: row 52 only removes the module
        // from units other than the C-type finisher and `d-fold`.
        frame.Rules(51, 54);
    } else if (id == u"RFNR") {
        // Most of these rows start from a missing delivery unit. It then rules out the feeder, the
        // punch and the tri-fold unit, and row 56 requires the high-capacity stacker unless that
        // option is `unspecified`. Row 59 sets `job-offset` to none when the stacker is missing
        // too, and its flag makes the stacker test hold where that option is unsupported. Row 58
        // works the other way: either finisher must have a punch.
        frame.Rules(55, 60);
        if (IsOneOf(model, kModelList4)) {
            // Only on the listed models does the delivery unit decide the trimmer: with anything
            // but `booklet-finisher` it must be `not-installed`. A `standard-finisher` thus leads
            // on to rows 63 and 64, which reset the square fold and booklet trim settings.
            frame.Rule(61);
        }
        // These rows apply to all RFNR models. Rows 63 and 64 look at the trimmer option itself,
        // so they also take effect on models outside kModelList4 when the trimmer is set to
        // `not-installed`. Row 62 bars the multi-staple bifold when a tri-fold unit is installed.
        frame.Rules(62, 64);
    } else if (id == u"RGIK") {
        // Rows 66 to 68 close off trays step by step: `2-trays` bars trays 2 to 4, `3-trays` bars
        // 3 and 4, and `4-trays` bars only `tray-4`. This block has no punch or booklet rows, and
        // row 65 just turns `job-offset` to none on the 500-sheet bin.
        frame.Rules(65, 68);
    }
}
