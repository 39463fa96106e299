// Family E (kdrv-halvorine): the input trays and job offset HNQA offers by its installed options.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Keeps HNQA jobs from choosing an input tray beyond the installed tray set, and from using job
// offset when no output unit is installed. The method runs the whole table as one span of row
// numbers.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-5`, `tray-6`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-4`, `tray-5`, `tray-6`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`media-col` / `input-tray` ≠ {`tray-5`, `tray-6`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays`",
        "`media-col` / `input-tray` ≠ {`tray-6`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`job-offset` = {`none`}",
        "-"},
};

}  // namespace

// Rows 1 to 4 shrink their lists as the tray set grows: `2-trays` rules out trays 3 to 6, while
// `5-trays` rules out only `tray-6`. A tray set without a row here loses no tray.
const RuleSets::RuleTable HalvorineRules::kHNQAInstallableOptRules{"DeviceInterface::AddHNQAConstraintsInstallableOpt", kRows};

void DeviceInterface::AddHNQAConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHNQAInstallableOptRules, __LINE__);
    // Both ends are included, so the 5 must grow with the table.
    frame.Rules(1, 5);
}
