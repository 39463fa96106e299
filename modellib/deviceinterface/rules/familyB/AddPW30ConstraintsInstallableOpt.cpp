// Family B (kdrv-wintrell): installable options of PW30: productivity pack and inserter unit
// by output delivery unit, job offset with a simple catch tray.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// The unit lists of rows 1 and 2 share no value, so a unit is never told both `installed` and
// `not-installed` for the productivity pack. With `d-booklet-maker` row 1 demands the pack and the
// inserter stays free; with `simple-catch-tray` rows 2, 3 and 5 rule out pack, inserter and job
// offset together. The flag in row 4 makes its condition hold also where `kdrv-driver-pdl` is not
// supported.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-booklet-maker`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `c-class-finisher-advanced`, `c-class-finisher-professional`}",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`, `c-class-finisher-advanced`, `c-class-finisher-professional`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {4, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "disable `installable-options-actual-col` / `installable-productivity-pack-actual`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`job-offset` = {`none`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW30ConstraintsInstallableOptRules{"DeviceInterface::AddPW30ConstraintsInstallableOpt", kRows};

// Reached for PW30 alone; PS20 shares the tray and page delivery builders with it but has its own
// builder for installable options.
void DeviceInterface::AddPW30ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW30ConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 5);
}
