// Family E (kdrv-halvorine): HWYM installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Conditions and results are both installed options here, so the rows keep the configuration
// itself consistent. With simple-catch-tray all three apply, leaving no punch unit, productivity
// pack or inserter; with c-class-finisher-professional only rows 2 and 3 do, so a punch unit
// remains possible.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`d-booklet-maker`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`d-booklet-maker`, "
        "`d-booklet-maker-fold`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHWYMConstraintsInstallableOptRules{
    "DeviceInterface::AddHWYMConstraintsInstallableOpt", kRows};

// No row tests a size range or a page-size type, so no handlers are set and inputs is deliberately
// discarded.
void HalvorineRules::AddHWYMConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHWYMConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, __LINE__);
    (void)inputs;
    // Must list each row number of the table above.
    frame.RulesByPattern("((1) (2) (3))");
}
