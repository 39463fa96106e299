// Family E (kdrv-halvorine): HJLG (and JLGH) output destinations.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Rows 1 and 2 share a condition: one disables the whole `output-bin` setting, the other excludes
// two of its values. Rows 4 and 5 link `job-offset` and `output-bin` in both directions under
// different flags. With `basic-office-finisher` and `cardstock`, row 3 excludes `side` and row 6
// excludes `stacker`, which leaves `top`; row 4 does not get in the way, because the HJLG
// finishing rules hold `job-offset` at `none` for every media type listed in row 6.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "disable `output-bin`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`output-bin` ≠ {`top`, `stacker`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `basic-office-finisher`",
        "`output-bin` ≠ `side`",
        "-"},
    {4, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {5, "`output-bin` ≠ `top`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`, `labels`, `cardstock-postcard`, `envelope`}",
        "`output-bin` ≠ `stacker`",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHJLGConstraintsOutputDestinationRules{
    "DeviceInterface::AddHJLGConstraintsOutputDestination", kRows};

void HalvorineRules::AddHJLGConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                                         const RuleSets::CommonRuleInputs& inputs)
{
    // No row here tests a size range, so no handler is set and inputs goes unused. The parameter
    // keeps the signature equal to the other HJLG builders.
    RuleSets::RuleFrame frame(integrator, kHJLGConstraintsOutputDestinationRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 2093);
    (void)inputs;
    // Row 2 stands outside any parentheses, and rows 1 and 4 are two levels deep.
    frame.RulesByPattern("((1)) 2 (3) ((4)) (5) (6)");
}
