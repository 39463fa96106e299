// Family E (kdrv-halvorine): the input trays HFQF and HNYK offer by their installed trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Takes away the input trays that the installed unit does not have. With `3-trays`, row 2 rules
// out tray-4 and tray-5 and leaves tray-1 to tray-3; the high-capacity unit of the same count is
// treated alike. A five-tray unit matches no row and so loses nothing here.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-5`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`, "
        "`3-trays-high-capacity`}",
        "`media-col` / `input-tray` ≠ {`tray-4`, `tray-5`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`, "
        "`4-trays-high-capacity`}",
        "`media-col` / `input-tray` ≠ {`tray-5`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHFQFInstallableOptRules{"DeviceInterface::AddHFQFConstraintsInstallableOpt", kRows};

void DeviceInterface::AddHFQFConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHFQFInstallableOptRules, __LINE__);
    // The range is inclusive, so a fourth row would need the upper bound raised.
    frame.Rules(1, 3);
}
