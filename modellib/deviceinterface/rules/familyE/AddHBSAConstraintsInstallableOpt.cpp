// Family E (kdrv-halvorine): HBSA installable options.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`a-type-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`} [preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ `punch-4-hole-stack`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays`, "
        "`5-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ {`tray-6`}",
        "-"},
    {5, "`kdrv-ms-separator` = true",
        "`kdrv-job-type` ≠ {`fax`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHBSAConstraintsInstallableOptRules{
    "DeviceInterface::AddHBSAConstraintsInstallableOpt", kRows};

void HalvorineRules::AddHBSAConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                                      const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHBSAConstraintsInstallableOptRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 4468);
    (void)inputs;
    frame.RulesByPattern("(1) (2) (3) (4) (5)");
}
