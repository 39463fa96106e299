// Family E (kdrv-halvorine): the installable options of HGYB.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Rows 1 to 3 tie the optional units to the installed output delivery unit. With
// `offset-catch-tray` all three conditions are met, so hole punch, inserter and tri-fold must all
// be `not-installed`; `css` meets rows 2 and 3, `hvf` meets row 3, and `hvf-bm` meets none of
// them. Rows 4 and 5 are independent of that unit.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `css`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hvf-bm`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {4, "`kdrv-ms-separator` = true",
        "`kdrv-job-type` ≠ {`fax`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = "
        "`4-trays-high-capacity`",
        "`media-col` / `input-tray` ≠ {`tray-5`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGYBInstallableOptRules{"DeviceInterface::AddHGYBConstraintsInstallableOpt", kRows};

void DeviceInterface::AddHGYBConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    // No media size handler is set on this frame, because none of its rows tests a page-size type
    // or a size range. A row that does would need the handler set before it is added.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGYBInstallableOptRules, __LINE__);
    frame.Rules(1, 3);
    HalvorineRules::EachInContext(frame, 4, 5);
}
