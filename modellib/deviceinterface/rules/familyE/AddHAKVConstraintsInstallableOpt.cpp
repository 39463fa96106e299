// Family E (kdrv-halvorine): the installable options of HAKV that go together.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`} "
        "[preferred alternate value `punch-2-and-3-hole-stack`]",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d-class-finisher`, `booklet-finisher`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d-class-finisher`, `booklet-finisher`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {6, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`5-trays`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`simple-catch-tray`",
        "`job-offset` = {`none`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "`booklet-finisher`",
        "`kdrv-ui-finshing-fold` ≠ {`1003`, `kdrv-bifold-multi-staple`}",
        "-"},
    {9, "`kdrv-ms-separator` = true",
        "`kdrv-job-type` ≠ {`fax`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHAKVInstallableOptRules{"DeviceInterface::AddHAKVConstraintsInstallableOpt", kRows};

void DeviceInterface::AddHAKVConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHAKVInstallableOptRules, __LINE__);
    HalvorineRules::EachInContext(frame, 1, 9);
}
