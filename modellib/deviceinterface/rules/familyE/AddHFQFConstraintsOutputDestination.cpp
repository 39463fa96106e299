// Family E (kdrv-halvorine): the output bins of HFQF and HNYK.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Decides which output bins can be used, from the installed output unit, the job offset, the media
// size and the media type. Rows 2 and 3 mirror each other: an offset rules out `top`, and a bin
// other than `top` asks for an offset, the latter as a preference.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {2, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {3, "`output-bin` ≠ `top`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `iso-a5`, "
        "`iso-a6`, `na-5.25x7.25-envelope-a7`, `iso-c5-envelope-c5`, `iso-designated-long-envelope-dl`, "
        "`na-6x9-envelope`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `na-3x5`, "
        "`na-3.625x6.5-envelope-6.75`, `na-4.375x5.75-envelope-5.5`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-90x205-envelope-choukei-4-gou`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {5, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, "
        "`stationery-glossy`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`simple-catch-tray`",
        "`output-bin` = {`top`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHFQFOutputDestinationRules{"DeviceInterface::AddHFQFConstraintsOutputDestination", kRows};

void DeviceInterface::AddHFQFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHFQFOutputDestinationRules, __LINE__);
    // With `simple-catch-tray`, rule 6 demands `top`, and by rule 2 an offset other than `none`
    // cannot go with that bin.
    HalvorineRules::EachInContext(frame, 1, 3);
    frame.Rule(4);
    // Rule 5 bars `stacker` by media type as rule 4 does by size: `labels` on `iso-a4` are caught
    // here, `iso-a5` stationery by rule 4.
    HalvorineRules::EachInContext(frame, 5, 6);
}
