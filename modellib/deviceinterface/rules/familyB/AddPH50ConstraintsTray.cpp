// Family B (kdrv-wintrell): input trays of PH50 and PTEB: tray 5 and small sizes.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jis-b5`, "
        "`executive`, `invoice`, `iso-a6`, `na-4x6`, `jp-hagaki-postcard`, `iso-b5-envelope-b5`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `iso-c6-envelope-c6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-5`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPH50ConstraintsTrayRules{"DeviceInterface::AddPH50ConstraintsTray", kRows};

void DeviceInterface::AddPH50ConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPH50ConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
}
