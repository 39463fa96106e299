// Family B (kdrv-wintrell): output bins of PK30 and PKQH by output delivery unit.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`automatic`, `top`, `stacker`, `stacker-1`, `stacker-2`, "
        "`booklet-maker-bin`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`basic-office-finisher`, "
        "`office-finisher`}",
        "`output-bin` ≠ {`center`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `advanced-office-finisher`",
        "`output-bin` ≠ {`center`, `stacker`, `booklet-maker-bin`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `professional-finisher`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `center`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `booklet-maker-bin`, `center`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf-bm`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `center`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPK30ConstraintsOutputDestinationRules{"DeviceInterface::AddPK30ConstraintsOutputDestination", kRows};

void DeviceInterface::AddPK30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPK30ConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 6);
}
