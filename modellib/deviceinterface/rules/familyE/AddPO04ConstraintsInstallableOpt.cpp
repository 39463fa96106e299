// Family E (kdrv-halvorine): PO04 installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Each row holds its number, a condition, the state required while that condition holds, and a
// note, with `-` for none. An offset-catch-tray meets all four conditions, so hole punch,
// productivity pack, inserter and tri-fold must each be not-installed; office-finisher meets rows
// 2 to 4, hvf meets row 4 alone, and hvf-bm meets none.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`office-finisher`}",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`office-finisher`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hvf-bm`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kPO04ConstraintsInstallableOptRules{
    "DeviceInterface::AddPO04ConstraintsInstallableOpt", kRows};

void HalvorineRules::AddPO04ConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    // The number is the line reported together with kBuildersSourceFile in the tracing context,
    // not a position in this source.
    RuleSets::RuleFrame frame(integrator, kPO04ConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1408);
    (void)inputs;
    // No row tests a size range, so no media-size handler is set and null inputs.interfaces does
    // not matter here.
    frame.RulesByPattern("(1) (2) (3) (4)");
}
