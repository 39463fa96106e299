// Family B (kdrv-wintrell): output bins of PSYJ by output delivery unit, size, media type, job
// type and job offset.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`automatic`, `top`, `stacker`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`basic-office-finisher`, "
        "`office-finisher`}",
        "`output-bin` ≠ {`center`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `na-5.5x7`, `iso-a6`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, "
        "`na-number-9-envelope`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `jis-b6`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {4, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `envelope`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {5, "`kdrv-job-type` ≠ `fax` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]"
        " and `installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher`"
        " and `job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {6, "`kdrv-job-type` ≠ `fax` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]"
        " and `installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher`"
        " and `output-bin` = `top`",
        "`job-offset` = {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPSYJConstraintsOutputDestinationRules{"DeviceInterface::AddPSYJConstraintsOutputDestination", kRows};

void DeviceInterface::AddPSYJConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPSYJConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 6);
}
