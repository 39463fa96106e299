// Family E (kdrv-halvorine): HOQD installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Holds the HOQD rules that depend on installed options: no hole punch with `offset-catch-tray` or
// `a-type-finisher`, and no `tray-3` with `3-trays`. Row 3 is of another kind, keeping a job with
// the separator on from being a `fax` job, and it alone carries a marker. The method runs the rows
// through a frame by number.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`}",
        "-"},
    {3, "`kdrv-ms-separator` = true",
        "`kdrv-job-type` ≠ {`fax`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHOQDConstraintsInstallableOptRules{
    "DeviceInterface::AddHOQDConstraintsInstallableOpt", kRows};

void HalvorineRules::AddHOQDConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHOQDConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 4429);
    (void)inputs;
    // Each row forms its own group; a new row takes effect by having its number named here.
    frame.RulesByPattern("(1) (2) (3)");
}
