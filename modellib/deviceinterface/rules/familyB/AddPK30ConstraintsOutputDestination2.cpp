// Family B (kdrv-wintrell): output bins of PK30 and PKQH for small sizes and envelopes.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `na-5.5x7`, `iso-a6`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`na-number-9-envelope`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `jis-b6`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPK30ConstraintsOutputDestination2Rules{"DeviceInterface::AddPK30ConstraintsOutputDestination2", kRows};

void DeviceInterface::AddPK30ConstraintsOutputDestination2(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPK30ConstraintsOutputDestination2Rules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
}
