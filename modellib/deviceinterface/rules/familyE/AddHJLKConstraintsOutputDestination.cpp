// Family E (kdrv-halvorine): HJLK output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Decides which output bins HJLK may use, first by the installed output unit and then by stapling,
// punching, booklet making, job offset and paper. Rows 1 to 4 give the full list of bins for a
// unit, and the later rows only take bins away or, in row 7, restrict the job offset. The bins
// left for a job are therefore the unit's list minus what each matching row removes. The method
// hands the table to a frame, which applies the rows in the groups named by the pattern.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` = {`automatic`, `center`, `center-bottom`, `left`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` = {`automatic`, `finisher-tray`, `left`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `right`, `left`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
        "`c-type-finisher-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `right-top`, `right-middle`, `booklet-maker-bin`, `left`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
        "`kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, `kdrv-2000`}",
        "`output-bin` ≠ `left`",
        "-"},
    {6, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ {`right-top`, `left`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {7, "`output-bin` = {`right-top`, `left`}",
        "`job-offset` = {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`}",
        "`output-bin` ≠ {`center`, `left`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-hole-punch` = {`kdrv-90`, `kdrv-91`, `kdrv-92`}",
        "`output-bin` ≠ {`center`, `left`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb-booklet-maker`} and "
         "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
         "`output-bin` ≠ {`center`, `left`}",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher-booklet-maker`} and "
         "`kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, `kdrv-2000`}",
         "`output-bin` ≠ {`center`, `right-top`, `left`, `booklet-maker-bin`}",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher-booklet-maker`} and "
         "`kdrv-ui-finshing-hole-punch` = {`kdrv-90`, `kdrv-91`, `kdrv-92`}",
         "`output-bin` ≠ {`center`, `left`, `booklet-maker-bin`}",
         "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher-booklet-maker`} and "
         "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
         "`output-bin` ≠ {`center`, `right-top`, `right-middle`, `left`}",
         "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `folio`, `na-letter-cover`, `na-12x18`, `na-11x15`, `na-12x18`, `iso-a3`, `iso-a4`, "
         "`jis-b4`, `iso-a4-wide`, `sra3`, `metric-215x315-spanish-folio`, `Mixed_Sizes`}",
         "`output-bin` ≠ `booklet-maker-bin`",
         "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `iso-a6`, "
         "`jis-b6`, `invoice`, `na-5x7`, `jp-hagaki-postcard`, `jp-reply-postcard`, `na-4x6`, "
         "`na-number-10-envelope`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
         "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-6x9-envelope`, "
         "`na-9x12-envelope`}",
         "`output-bin` ≠ {`right-top`, `right-middle`}",
         "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `na-12x19`, "
         "`sra3`}",
         "`output-bin` ≠ {`finisher-tray`}",
         "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `iso-a6`, "
         "`jis-b6`, `invoice`, `na-5x7`, `na-12x19`, `sra3`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
         "`na-4x6`, `na-number-10-envelope`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
         "`na-3.875x7.5-envelope-monarch`, `na-6x9-envelope`, `na-9x12-envelope`, `na-12x18`, "
         "`iso-designated-long-envelope-dl`}",
         "`output-bin` ≠ {`right`}",
         "-"},
};

} // namespace

// For `c-type-finisher-booklet-maker`, row 4 allows `automatic`, `center`, `right-top`,
// `right-middle`, `booklet-maker-bin` and `left`. Stapling with `kdrv-20` (row 11) cuts this to
// `automatic` and `right-middle`, punching with `kdrv-90` (row 12) to `automatic`, `right-top` and
// `right-middle`, and a `kdrv-111` booklet (row 13) to `automatic` and `booklet-maker-bin`. Adding
// a bin to row 4 thus means checking rows 11 to 13 as well, because a bin they don't name stays
// allowed.
const RuleSets::RuleTable HalvorineRules::kHJLKConstraintsOutputDestinationRules{
    "DeviceInterface::AddHJLKConstraintsOutputDestination", kRows};

// Paper rows work in two directions. Row 14 lists the sizes that may go to `booklet-maker-bin`, so
// a new size is kept out until it is added there, while rows 15 to 17 list the sizes that lose a
// bin, so a new size is let through. For example, `iso-a5` on `c-type-finisher-booklet-maker`
// loses `booklet-maker-bin` by row 14 and `right-top` and `right-middle` by row 15, leaving
// `automatic`, `center` and `left`; stapling with `kdrv-20` as well leaves only `automatic`.
void HalvorineRules::AddHJLKConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                         const RuleSets::CommonRuleInputs& inputs)
{
    // No row tests a size range or a page-size type, only named sizes, so the frame gets no
    // condition handler and the inputs go unused. A row with such a test would need a handler set
    // before the pattern runs.
    RuleSets::RuleFrame frame(integrator, kHJLKConstraintsOutputDestinationRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1906);
    (void)inputs;
    // Rows 6 and 7 share a group because they state one exclusion from both sides: an offset job
    // can't use `right-top` or `left`, and those bins require `job-offset` to be `none`. Change
    // their bin lists together. The span 8-14 takes in the rows between its ends.
    frame.RulesByPattern("(1) (2) (3) (4) 5 ((6 7)) 8-14 (15) 16 (17)");
}
