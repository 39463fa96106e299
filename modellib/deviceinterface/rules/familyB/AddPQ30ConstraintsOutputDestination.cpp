// Family B (kdrv-wintrell): output bins of PQ30 by output delivery unit, size, media type and
// job offset; collation for the booklet maker.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`automatic`, `top`, `stacker`, `stacker-1`, `stacker-2`, "
        "`booklet-maker-bin`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `office-finisher`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `booklet-maker-bin`, `center`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `basic-office-finisher`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `booklet-maker-bin`, `center`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `advanced-office-finisher`",
        "`output-bin` ≠ {`stacker`, `booklet-maker-bin`, `center`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `professional-finisher`",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`, `center`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-5x7`, `na-5.5x7`, `iso-a6`, `jis-b6`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, "
        "`executive`, `na-8x10`, `na-letter-cover`, `iso-a5`, `jis-b4`, `jis-b5`, `iso-a4-wide`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {9, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `labels`",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
    {10, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, "
        "`cardstock`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {11, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {12, "`output-bin` ≠ `top`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {13, "`output-bin` = `booklet-maker-bin`",
        "`kdrv-ms-collation` ≠ `uncollated`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPQ30ConstraintsOutputDestinationRules{"DeviceInterface::AddPQ30ConstraintsOutputDestination", kRows};

void DeviceInterface::AddPQ30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPQ30ConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 13);
}
