// Family E (kdrv-halvorine): HWYM output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// The rows decide by installed delivery unit which bins remain for a given finishing. Rows 10 and
// 11 complement each other: without a listed fold or booklet right-bottom is barred, with booklet
// kdrv-110 or kdrv-111 it is required. Row 10 exempts kdrv-bifold-multi-staple because row 8 sends
// that fold to right-bottom. Its CONDITION_TRUE_IF_FEATURE_UNSUPPORTED tags make a clause count as
// met where the fold or booklet feature is unsupported, so the bar on right-bottom still applies
// there.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-class-finisher-advanced`",
        "`output-bin` ≠ `right-middle`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-class-finisher-advanced` and "
        "`kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, `kdrv-2000`}",
        "`output-bin` = `right-bottom`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
        "`d-booklet-maker`, `d-booklet-maker-fold`} and `kdrv-ui-finshing-simple-staple` = {`kdrv-20`, "
        "`kdrv-28`, `kdrv-2000`}",
        "`output-bin` = `right-middle`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
        "`d-booklet-maker`, `d-booklet-maker-fold`} and `kdrv-ui-finshing-hole-punch` = {`kdrv-90`, "
        "`kdrv-91`, `kdrv-92`}",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker-fold` and "
        "`kdrv-ui-finshing-fold` = `kdrv-z-fold-on`",
        "`output-bin` ≠ `right-bottom`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker-fold` and "
        "`kdrv-ui-finshing-fold` = `kdrv-bifold-multi-staple`",
        "`output-bin` = `right-bottom`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker-fold` and "
        "`kdrv-ui-finshing-fold` = {`1000`, `1001`}",
        "`output-bin` ≠ {`right-top`, `right-middle`, `right-bottom`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
         "`d-booklet-maker`, `d-booklet-maker-fold`} and `kdrv-ui-finshing-fold` ≠ {`1000`, `1001`, "
         "`kdrv-bifold-multi-staple`} [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED] and "
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`} [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`output-bin` ≠ {`right-bottom`}",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
         "`d-booklet-maker`, `d-booklet-maker-fold`} and `kdrv-ui-finshing-booklet` = {`kdrv-111`, "
         "`kdrv-110`}",
         "`output-bin` = `right-bottom`",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-class-finisher-professional` and "
         "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ {`right-bottom`}",
         "DBE_DISABLE_NOTHING"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-booklet-maker`, "
         "`d-booklet-maker-fold`} and `job-offset` ≠ {`none`}",
         "`output-bin` = `right-middle`",
         "DBE_DISABLE_NOTHING"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
         "`job-offset` = {`none`}",
         "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-class-finisher-professional` and "
         "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ `booklet-maker-bin`",
         "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker` and "
         "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ {`booklet-maker-bin`, `right-bottom`, `right-top`}",
         "DBE_DISABLE_NOTHING"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker-fold` and "
         "`job-offset` ≠ {`none`}",
         "`output-bin` ≠ {`booklet-maker-bin`, `right-bottom`, `right-top`}",
         "DBE_DISABLE_NOTHING"},
    {18, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
         "`na-5x7`, `invoice`, `iso-a5`, `iso-a6`, `iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, "
         "`jp-reply-postcard`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
         "`output-bin` = `right-top`",
         "-"},
};

} // namespace

// Takes its rows from the kRows of this source file, so it has to be defined after them.
const RuleSets::RuleTable HalvorineRules::kHWYMConstraintsOutputDestinationRules{
    "DeviceInterface::AddHWYMConstraintsOutputDestination", kRows};

// Needs nothing from inputs: the conditions compare installed units, finishing values and size
// names, never a measured size or a page-size type. A row that did so would first need the
// handlers that AddHWYMConstraintsFinishing sets on its frame.
void HalvorineRules::AddHWYMConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                         const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHWYMConstraintsOutputDestinationRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, __LINE__);
    (void)inputs;
    // Covers rows 1 to 18 once each, in ascending order, with 14-17 as a range. On
    // d-booklet-maker-fold, staple kdrv-20 leads to right-middle by row 5, and row 10 agrees by
    // barring right-bottom; adding booklet kdrv-111 makes row 11 demand right-bottom, so that
    // combination has no valid bin. Row 18 sends small sizes to right-top without clashing with
    // rows 5 and 13, because rows 12 and 14 of the HWYM finishing table already deny those sizes
    // offset and staple.
    frame.RulesByPattern("((1) (2) (3)) ((4) (5)) ((6)) ((7) (8) (9)) ((10) 11) (12 13) ((14-17)) (18)");
}
