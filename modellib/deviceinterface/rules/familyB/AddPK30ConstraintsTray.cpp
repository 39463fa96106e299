// Family B (kdrv-wintrell): input trays of PK30 and PKQH: the sizes tray 5 takes.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, "
        "`iso-a4`, `na-legal`, `ledger`, `iso-a3`, `Mixed_Sizes`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPK30ConstraintsTrayRules{"DeviceInterface::AddPK30ConstraintsTray", kRows};

void DeviceInterface::AddPK30ConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPK30ConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
}
