// Family B (kdrv-wintrell): installable options of PS20: job offset with a simple catch tray.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`job-offset` = {`none`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPS20ConstraintsInstallableOptRules{"DeviceInterface::AddPS20ConstraintsInstallableOpt", kRows};

void DeviceInterface::AddPS20ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPS20ConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
}
