// Family E (kdrv-halvorine): HJLK installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Ties the installed output unit, hole punch, paper trays and feeder of HJLK to one another, and
// limits the trays a job may pick by what is installed. A row holds its number, a condition, what
// must then hold, and a marker. The method binds the table and the integrator in a frame, then
// runs the rows by number. Adjacent string pieces join into one column, so a comma slipped between
// two pieces would shift the columns after it.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`, `b-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-2-hole-stack`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
        "`c-type-finisher-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`} [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-4-hole-stack`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays`, "
        "`5-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
};

} // namespace

// Rows can stack. With `3-trays`, row 5 requires the feeder to be `not-installed`, which meets the
// condition of row 6 and rules out `tray-6`; row 7 rules out `tray-3`, `tray-4` and `tray-6` by
// itself. With `5-trays`, row 8 rules out `tray-6` even when the feeder is `hcf`.
const RuleSets::RuleTable HalvorineRules::kHJLKConstraintsInstallableOptRules{
    "DeviceInterface::AddHJLKConstraintsInstallableOpt", kRows};

void HalvorineRules::AddHJLKConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHJLKConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1213);
    (void)inputs;
    // The pattern refers to rows by number, so adding or renumbering a row needs a matching change
    // here.
    frame.RulesByPattern("(1) (2) (3 4) (5) (6) (7) (8)");
}
