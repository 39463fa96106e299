// Family E (kdrv-halvorine): the output bins and output units of HWIF, some by model.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Sets which output bins, offsets, sides and media HWIF allows for an installed output unit, and
// which output units, inserters and folders go together. Most rows apply to every model; rows 21
// to 24 apply only to the models the method names. The method reads the model name from the
// product data, then walks the table in ascending spans, some of them through the in-context
// calls. Because the spans are fixed row numbers, inserting a row in the middle means shifting the
// numbers in the calls after it.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`output-bin` = `unspecified`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`basic-office-finisher`, `office-finisher`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hvf-bm`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf-bm`, "
        "`office-finisher-booklet-maker`} and `job-offset` ≠ {`none`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "DBE_DISABLE_NOTHING"},
    {6, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf-bm`, "
        "`office-finisher-booklet-maker`} and `kdrv-ui-finshing-hole-punch` = {`kdrv-holepunch-on`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {8, "`kdrv-ui-finshing-hole-punch` = {`kdrv-holepunch-on`}",
        "`output-bin` ≠ `top`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`office-finisher`, `office-finisher-booklet-maker`, `hvf`, `hvf-bm`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a6`, `iso-b6`, "
        "`jis-b6`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `na-number-9-envelope`, "
        "`na-4.25x5.5-postcard`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`basic-office-finisher`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `iso-b6`, `jis-b6`, `na-4.25x5.5-postcard`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-9-envelope`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`office-finisher`, `office-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `iso-b6`, `jis-b6`, `na-4.25x5.5-postcard`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-9-envelope`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf`, "
        "`hvf-bm`} and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, "
        "`iso-b6`, `jis-b6`, `na-4.25x5.5-postcard`, `iso-c5-envelope-c5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-9-envelope`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `iso-b6`, "
        "`jis-b6`, `na-4.25x5.5-postcard`}",
        "`job-offset` = {`none`}",
        "-"},
    {15, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
        "`stationery-pre-punched`, `bond`, `stationery-letterhead`, `stationery-heavyweight`, "
        "`stationery-recycled`, `system-default`, `cardstock`, `stationery-pre-printed`, "
        "`cardstock-glossy`, `custom1`, `custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`basic-office-finisher`, `office-finisher`, `office-finisher-booklet-maker`, `hvf`, `hvf-bm`} "
        "and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, "
        "`envelope`}",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {17, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, `envelope`}",
        "`job-offset` = {`none`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`office-finisher-booklet-maker`} and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`transparency`, `stationery-pre-punched`, `pre-cut-tabs`, `labels`, `envelope`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf-bm`} and "
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`stationery-pre-punched`, `labels`, `envelope`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hvf-bm`, "
        "`office-finisher-booklet-maker`} and `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `executive`, `na-letter-cover`, "
        "`iso-a4-tab`, `iso-a5`, `iso-a6`, `iso-b4`, `iso-b5`, `iso-b6`, `jis-b4`, `jis-b5`, `jis-b6`, "
        "`metric-215x315-spanish-folio`, `na-4.25x5.5-postcard`}",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {21, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`offset-catch-tray`, `basic-office-finisher`, `office-finisher`, "
        "`office-finisher-booklet-maker`}",
        "-"},
    {22, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`basic-office-finisher`}",
        "-"},
    {23, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`hvf`, `hvf-bm`}",
        "-"},
    {24, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `unspecified`",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hvf-bm`",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
};

}  // namespace

// Rows 10 to 13 repeat the same nine small sizes, once for one-sided printing and three times for
// `stacker`, split by output unit; a size added to one probably belongs in the others too. Row 14
// takes only the four that aren't envelopes, while row 17 stops the offset for envelopes by media
// type. Rows 18 and 19 differ in one entry: `pre-cut-tabs` is barred from `booklet-maker-bin` on
// `office-finisher-booklet-maker` but not on `hvf-bm`.
const RuleSets::RuleTable HalvorineRules::kHWIFOutputDestinationRules{"DeviceInterface::AddHWIFConstraintsOutputDestination", kRows};

// An `iso-a6` job on `office-finisher` shows how rows combine: row 2 removes `booklet-maker-bin`,
// row 12 removes `stacker`, row 10 requires one-sided printing and row 14 sets the offset to
// `none`. With no offset, row 6 does not fire, so `top` stays open until hole punching is turned
// on and row 8 removes it.
void DeviceInterface::AddHWIFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    // The frame receives the number of this source line, which moves with edits above it.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHWIFOutputDestinationRules, __LINE__);
    // Read once and compared by the three model checks below. The checks name different models, so
    // at most one of them adds rows; a model that matches none gets rows 1 to 20 and row 25.
    const CKString model = HalvorineRules::ModelName(m_pProductData);
    frame.Rules(1, 4);
    // These four rows keep offset or punched jobs out of `booklet-maker-bin` and `top`. Rows 5 and
    // 7 apply only to the two booklet-making units, whereas rows 6 and 8 apply to whatever unit is
    // installed.
    frame.RulesInContext(5, 8);
    frame.Rules(9, 13);
    // A span of one row: 14 is both first and last.
    HalvorineRules::EachInContext(frame, 14, 14);
    frame.Rules(15, 20);
    // Row 21 rules out `offset-catch-tray` and the three office finishers, but not `hvf` or
    // `hvf-bm`. The tag on rows 21 to 24 makes their condition true also where `kdrv-driver-pdl`
    // is unsupported, so they don't depend on that feature being present.
    if (model == u"Kovra Pendrovane 0614")
        frame.RulesInContext(21, 21);
    // These two models lose only `basic-office-finisher`; the other office finishers stay
    // available.
    if (HalvorineRules::IsOneOf(model, {u"Kovra Pendrovane 0620", u"Kovra Pendrovane 0630"}))
        frame.RulesInContext(22, 22);
    // The reverse of row 21: here `hvf` and `hvf-bm` are ruled out and the office finishers
    // remain.
    if (model == u"Kovra Pendrovane 0650")
        frame.RulesInContext(23, 24);
    // Applies to every model, so it stands outside the checks. Like row 4 for the tri-fold unit,
    // it allows an inserter only with `hvf-bm`.
    frame.Rule(25);
}
