// Family B (kdrv-wintrell): output bins of PW04 and PBGE by output delivery unit, size and
// media type.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 1 to 6 name different delivery units, so at most one of them applies to a given unit; rows
// 7 and 8 ignore the unit and add their bans on top. With `advanced-office-finisher`, row 3 bans
// `center`, `stacker` and `booklet-maker-bin`; if the media is `labels`, row 8 bans `stacker-1`
// and `stacker-2` as well, and of the bins named here `automatic` and `top` remain.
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
        "`output-bin` ≠ {`center`, `stacker-1`, `stacker-2`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf`",
        "`output-bin` ≠ {`center`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hvf-bm`",
        "`output-bin` ≠ {`center`, `stacker-1`, `stacker-2`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`iso-a6`, `jis-b6`, `na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-5x7`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`}",
        "-"},
    {8, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `envelope`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW04ConstraintsOutputDestinationRules{"DeviceInterface::AddPW04ConstraintsOutputDestination", kRows};

// The rows list what is banned, not what is allowed: a bin missing from a unit's row stays open as
// far as this table goes, so a new bin value needs adding to the row of each unit that lacks it.
void DeviceInterface::AddPW04ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW04ConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    // The upper bound is the number of the last row; a row appended to the table takes effect once
    // this bound grows with it.
    frame.Rules(1, 8);
}
