// Family E (kdrv-halvorine): SIWW installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// The tray rows 2 to 4 bar fewer trays as the installed count grows: `2-trays` rules out `tray-2`
// to `tray-4`, `3-trays` rules out `tray-3` and `tray-4`, and `4-trays` rules out `tray-4` alone.
// Rows 5 to 8 share one condition, a missing productivity pack, and together remove four large or
// B-series sizes, insert sheets, page overrides and cover options. Row 8 has a different form: it
// disables a feature instead of requiring a value, and its note asks for clearing too.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`ledger`, `iso-a3`, `jis-b4`, `jis-b5`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "`insert-sheet` = `unspecified`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "`page-overrides` = `unspecified`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "disable `kdrv-cover-options`",
        "DBE_DISABLE_CONTROLS_AND_CLEAR"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-device-bidi-communication` = `bidi-communication-off`",
        "-"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`kdrv-device-bidi-ip-address` = `unspecified`",
         "-"},
    {11, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`kdrv-notify-for-completed-jobs` = `unspecified`",
         "-"},
    {12, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`kdrv-notify-for-other-jobs` = `unspecified`",
         "-"},
    {13, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`kdrv-notification-alert-tone` = `unspecified`",
         "-"},
    {14, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`kdrv-job-notification` = `kdrv-notification-off`",
         "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kSIWWConstraintsInstallableOptRules{
    "DeviceInterface::AddSIWWConstraintsInstallableOpt", kRows};

void HalvorineRules::AddSIWWConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    // Row 5 compares sizes by name, not by measurement, so no media-size handler is set and inputs
    // goes unused. A row with a size range would need RangeHandler set before the pattern runs, as
    // the tray builder does.
    RuleSets::RuleFrame frame(integrator, kSIWWConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1300);
    (void)inputs;
    // Rows 9 to 14 repeat the same `kdrv-driver-pdl` condition, whose flag makes it hold for an
    // unsupported feature too; a change to it belongs in all six rows.
    frame.RulesByPattern("(1) (2) (3) (4) (5) (6-8) (9 10) (11-14)");
}
