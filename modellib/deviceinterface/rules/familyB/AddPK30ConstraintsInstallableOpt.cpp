// Family B (kdrv-wintrell): installable options of PK30 and PKQH: productivity pack, inserter
// and tri-fold units by output delivery unit.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`basic-office-finisher`, `office-finisher`, `advanced-office-finisher`, "
        "`professional-finisher`}",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`basic-office-finisher`, `office-finisher`, `advanced-office-finisher`, "
        "`professional-finisher`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hvf-bm`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`hvf`, "
        "`hvf-bm`}",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPK30ConstraintsInstallableOptRules{"DeviceInterface::AddPK30ConstraintsInstallableOpt", kRows};

void DeviceInterface::AddPK30ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPK30ConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 4);
}
