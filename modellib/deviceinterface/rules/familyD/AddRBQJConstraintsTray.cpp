// Family D (kdrv-vonta): the input-tray rules of RBQJ.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Pairs conditions on media size, feeder or tray with what must then hold, one numbered row per
// rule, and hands the rows to a RuleFrame built on the caller's integrator. Rows 1 to 9 go from a
// media size to trays that are ruled out; rows 10 and 11 go the other way, from a chosen tray to
// media types that are ruled out, and carry DBE_DISABLE_NOTHING. The method builds the frame,
// gives it the two size handlers and then requests the rule range, in that order.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `na-4x6`, "
        "`na-5x7`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `na-4x6`, "
        "`na-5x7`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `taiwan-815`}",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`jis-b5`, `iso-a4`, "
        "`na-letter`, `executive`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`jis-b5`, `iso-a4`, "
        "`na-letter`, `executive`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ `bypass-tray`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`invoice`, `na-4x6`, `na-5x7`, `iso-a6`, `iso-a4-wide`, `jis-b4`, `na-letter-cover`, `folio`, "
        "`iso-a5`, `metric-215x315-spanish-folio`, `na-8x10`, `na-3.875x7.5-envelope-monarch`, "
        "`na-11x15`, `iso-a3`, `na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `taiwan-815`, `taiwan-16K-194x267`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 432 mm, "
        "cross-process 89 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
    {10, "`media-col` / `input-tray` = `tray-1`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`stationery-heavyweight`, "
        "`cardstock`, `bond`, `labels`}",
        "DBE_DISABLE_NOTHING"},
    {11, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`, `tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

// The rows overlap and have to be read together. For `iso-designated-long-envelope-dl`, row 2
// rules out tray-2, row 3 rules out tray-3 and tray-4, row 5 the bypass tray and row 6 tray-6,
// which leaves tray-1, since row 1 does not list that size.
const RuleSets::RuleTable VontaRules::kRBQJConstraintsTrayRules{"DeviceInterface::AddRBQJConstraintsTray", kRows};

void DeviceInterface::AddRBQJConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRBQJConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 7 and 8 test a process and cross-process range, so this handler has to be in place
    // before Rules runs.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Rows 7 to 9 test for page-size type 25009; row 9 does so without any range, so it bars
    // tray-3, tray-4 and tray-6 whatever the dimensions.
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    // The bounds are the first and last row numbers in kRows, so they have to move with the table
    // when rows are added or removed.
    frame.Rules(1, 11);
}
