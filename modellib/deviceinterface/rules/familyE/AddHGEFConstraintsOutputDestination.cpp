// Family E (kdrv-halvorine): the output bins of HGEF.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Narrows the output bins of HGEF in layers. Rows 1 to 3 bar the bins that do not go with the
// installed unit, rows 4 to 9 bar more for stapling, punching and booklets, and rows 10 and 11
// pair the job offset with `right-top`. The bars add up, so what remains is what no matching row
// has named.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray`",
        "`output-bin` ≠ {`right`, `booklet-maker-bin`, `right-top`, `right-middle`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`c-type-finisher-booklet-maker`",
        "`output-bin` ≠ {`center-bottom`, `right`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` ≠ {`center-bottom`, `booklet-maker-bin`, `right-top`, `right-middle`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`}",
        "`output-bin` ≠ `center`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, "
        "`kdrv-2000`}",
        "`output-bin` ≠ {`center`, `right-top`, `booklet-maker-bin`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and `kdrv-ui-finshing-hole-punch` = {`kdrv-90`, `kdrv-91`, `kdrv-92`}",
        "`output-bin` ≠ {`center`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-ui-finshing-hole-punch` = {`kdrv-90`, `kdrv-91`, "
        "`kdrv-92`}",
        "`output-bin` ≠ {`center`, `booklet-maker-bin`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`c-type-finisher-booklet-maker`} and `kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`center`, `right-top`, `right-middle`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`type-sb-booklet-maker`} and `kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` ≠ {`center`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`c-type-finisher-booklet-maker` and `job-offset` ≠ {`none`}",
        "`output-bin` ≠ `right-top`",
        "DBE_DISABLE_NOTHING"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`c-type-finisher-booklet-maker` and `output-bin` ≠ `right-top`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGEFOutputDestinationRules{"DeviceInterface::AddHGEFConstraintsOutputDestination", kRows};

void DeviceInterface::AddHGEFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGEFOutputDestinationRules, __LINE__);
    // On the C-type finisher with staple `kdrv-20`, rule 2 bars `center-bottom` and `right`, and
    // rule 5 bars `center`, `right-top` and `booklet-maker-bin`, which leaves `right-middle` of
    // the named bins. Staple `kdrv-2000` counts in rule 5 but not in rule 4.
    HalvorineRules::EachInContext(frame, 1, 5);
    frame.RulesInContext(6, 7);
    // Rule 8 leaves `booklet-maker-bin` and bars `right-middle`, so a booklet combined with the
    // staple above leaves none of the named bins. Rule 9 omits plain `type-sb`.
    frame.Rules(8, 9);
    // The two rules are converses and both repeat the unit, so the pairing holds for the C-type
    // finisher alone. Only the direction from bin to offset is marked as a preference.
    frame.RulesInContext(10, 11);
}
