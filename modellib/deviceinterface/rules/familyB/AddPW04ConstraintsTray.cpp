// Family B (kdrv-wintrell): input trays of PW04 and PBGE: small sizes and custom sizes.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 1 and 2 overlap on purpose of effect: `na-postcard`, `na-5x7`, `iso-a6` and `jis-b6` stand
// in both and so lose all four trays, while `na-legal` stands in row 2 alone and keeps `tray-1`
// and `tray-2` here. AddSolvaneBasedConstraints adds a size range for those two trays on the same
// products.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `iso-a6`, `jis-b6`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-8x10`, "
        "`na-letter-cover`, `iso-a3`, `iso-a5`, `na-legal`, `iso-a6`, `jis-b4`, `jis-b5`, `jis-b6`, "
        "`na-number-10-envelope`, `iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, "
        "`na-3.875x7.5-envelope-monarch`, `executive`, `folio`, `ledger`, `iso-a4-wide`, "
        "`na-postcard`, `invoice`, `na-5x7`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW04ConstraintsTrayRules{"DeviceInterface::AddPW04ConstraintsTray", kRows};

void DeviceInterface::AddPW04ConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW04ConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 2);
    // Row 3 tests the page-size type instead of a list of names, so its handler is set before the
    // row is added; rows 1 and 2 do without it.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    frame.Rule(3);
}
