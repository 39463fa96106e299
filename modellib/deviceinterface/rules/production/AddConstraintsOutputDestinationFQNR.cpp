// Production family (kdrv-lumtar): the output destinations of FQNR and FQNU: finishing
// units per delivery unit, bins per unit, finishing and media size.
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

// Each row holds a rule number, a condition, what must then hold, and options or a dash. The
// builder below picks rows by number, so a new number also needs a call there. The size ranges
// differ in their cross-process minimum: for a sheet of 300 mm process by 190 mm cross-process,
// rule 15 bars stacker-1 and stacker-2 because 190 is below 203, while rule 17 leaves stacker-3
// open because 190 is above 182.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`, "
        "`hcs-hcs`}",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`, `booklet-finisher`, `standard-finisher-ftm`}",
        "`output-bin` ≠ {`tray-1`, `tray-2`, `stacker-1`, `stacker-2`, `stacker-3`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`hcs-standard-finisher-ftm`, `hcs-standard-finisher`, `hcs-booklet-finisher`}",
        "`output-bin` ≠ {`tray-2`, `stacker`, `stacker-3`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`}",
        "`output-bin` ≠ {`tray-1`, `tray-2`, `stacker-1`, `stacker-2`, `stacker-3`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-hcs`}",
        "`output-bin` ≠ {`tray-2`, `stacker-3`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-hcs`, "
        "`hcs`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`hcs-booklet-finisher`, `booklet-finisher`, `hcs-hcs-booklet-maker-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {9, "`kdrv-ui-finshing-simple-staple` ≠ `unspecified`",
        "`output-bin` = `stacker`",
        "-"},
    {10, "`kdrv-ui-finshing-hole-punch` ≠ `unspecified`",
        "`output-bin` = {`automatic`, `top`, `stacker`}",
        "-"},
    {11, "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` = `automatic`",
        "-"},
    {12, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 "
        "mm to 488 mm, cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`top`, `tray-1`, `tray-2`}",
        "-"},
    {13, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 "
        "mm to 488 mm, cross-process 182 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`finishings-col` / `finishing-template` = `unspecified`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`hcs-hcs-standard-finisher-ftm`, `hcs-hcs-standard-finisher`, "
        "`hcs-hcs-booklet-maker-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, cross-process 182 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-3`}",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-hcs`, "
        "`hcs-booklet-finisher`, `hcs-standard-finisher-ftm`, `hcs-standard-finisher`, "
        "`hcs-hcs-booklet-maker-finisher`, `hcs-hcs-standard-finisher-ftm`, `hcs-hcs-standard-finisher`} "
        "and size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182 mm to 488 mm, cross-process 203 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-1`, `stacker-2`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`} and size "
        "of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm "
        "to 488 mm, cross-process 203 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`hcs-hcs-booklet-maker-finisher`, `hcs-hcs-standard-finisher-ftm`, "
        "`hcs-hcs-standard-finisher`} and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, cross-process 182 mm "
        "to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker-3`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`standard-finisher-ftm`, `booklet-finisher`, `d-class-finisher`} and size of "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to "
        "488 mm, cross-process 182 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ {`stacker`}",
        "-"},
};

}  // namespace

// The unnamed namespace keeps kRows private to this source, so other rule sources can use the same
// name; only this table is visible outside.
const RuleSets::RuleTable ProductionRules::kConstraintsOutputDestinationFQNRRules{"DeviceInterface::AddConstraintsOutputDestinationFQNR", kRows};

// AddProductionConstraints1 calls this for FQNR and FQNU, right after the general
// output-destination builder and while its own frame is still alive. Rules 1 to 18 are each added
// once, in ascending order.
void DeviceInterface::AddConstraintsOutputDestinationFQNR(IConstraintsIntegratorMkII& constraints)
{
    LumtarFrame frame(constraints, kConstraintsOutputDestinationFQNRRules, kLineOutputDestinationFQNR);
    // Rules 12 to 18 compare the sheet size with a range, so the handler is set before any rule is
    // added. m_pIntegratorInterfaces must already be set when this runs.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    {
        // group lives until the closing brace, so rules 1 and 2 are added while it exists and rule
        // 3 after it is gone.
        RuleSets::NestedRuleContext group;
        frame.RulesInContext(1, 2);
    }
    // Rules 3 to 5 carry on the bin limits of rule 2 for other units: hcs-hcs loses tray-2 and
    // stacker-3, while hcs loses tray-1, stacker-1 and stacker-2 as well.
    frame.RulesInContext(3, 8);
    // Rules 9 to 11 tie the bin to the finishing, so stapling needs stacker. Rule 12 works on
    // size: a process length of 140 mm is below 148, which bars top, tray-1 and tray-2.
    for (unsigned rule = 9; rule <= 13; ++rule)
        frame.RulesInContext(rule, rule);
    {
        RuleSets::NestedRuleContext group;
        // Rule 14 excludes the three units that rule 17 lists, with the same range and the same
        // barred bin. Change the units or the range in both, or stacker-3 will follow different
        // limits from unit to unit.
        frame.RulesInContext(14, 14);
    }
    // Rules 16 and 18 both bar stacker, but from different widths: 190 mm cross-process bars it
    // with hcs (minimum 203) and not with booklet-finisher (minimum 182).
    for (unsigned rule = 15; rule <= 18; ++rule)
        frame.RulesInContext(rule, rule);
}
