// Family D (kdrv-vonta): the input-tray rules of 2964.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// An envelope size is kept out of trays 2 and 3 by rows 1 and 2, one tray each under the same
// trigger. Row 3 works from the tray side and tests the media type instead, so with tray-2 chosen
// neither transparency nor envelope may be the type, whatever the size.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `na-number-10-envelope`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `na-number-10-envelope`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ `tray-3`",
        "-"},
    {3, "`media-col` / `input-tray` = {`tray-2`, `tray-3`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `envelope`}",
        "DBE_DISABLE_NOTHING"},
    {4, "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ `unspecified`",
        "`kdrv-separator-col` / `media-col` / `input-tray` ≠ `tray-1`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::k2964ConstraintsTrayRules{"DeviceInterface::Add2964ConstraintsTray", kRows};

void DeviceInterface::Add2964ConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, k2964ConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // The bounds are row numbers, not array indexes; a fifth row would stay out until the upper
    // bound is raised too.
    frame.Rules(1, 4);
}
