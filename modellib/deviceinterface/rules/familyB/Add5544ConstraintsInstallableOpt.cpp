// Family B (kdrv-wintrell): installable options of 5544: the trays two trays leave.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// The tray lists differ by model: `2-trays` takes `tray-2` away here, while the 5244 table keeps
// it and excludes `tray-3` to `tray-5`. Do not share the rows between the two.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`input-tray` in `AnyJobOrCoverMediaCol` ≠ {`tray-2`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::k5544ConstraintsInstallableOptRules{"DeviceInterface::Add5544ConstraintsInstallableOpt", kRows};

void DeviceInterface::Add5544ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, k5544ConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    // The table has a single row, so it is named directly instead of as a range.
    frame.Rule(1);
}
