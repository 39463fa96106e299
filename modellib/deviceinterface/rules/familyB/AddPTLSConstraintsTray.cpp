// Family B (kdrv-wintrell): input trays of PTLS and PBSL: sizes and media types of trays 1 to 4.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Row 1 tests the size and closes the trays, while row 2 tests the tray and closes media types, so
// row 2 still applies when the size is allowed. By this table a job on `iso-a5` loses `tray-1` to
// `tray-4`, and one on `na-letter` fed from `tray-2` loses just `stationery-lightweight` and
// `envelope`.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `iso-a6`, "
        "`jp-hagaki-postcard`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `executive`, `iso-a4-wide`, "
        "`na-letter-cover`, `jis-b6`, `na-postcard`, `na-12x18`, `na-12x19`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`media-col` / `input-tray` = {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-lightweight`, "
        "`envelope`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPTLSConstraintsTrayRules{"DeviceInterface::AddPTLSConstraintsTray", kRows};

void DeviceInterface::AddPTLSConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPTLSConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Both bounds are included, so this adds the whole table.
    frame.Rules(1, 2);
}
