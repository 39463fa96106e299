// Family E (kdrv-halvorine): the input trays, media and sides of HGEF.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Matches trays, media types and sides for HGEF. Row 1 keeps other than four sizes out of tray-4
// and tray-5 of the tandem unit, rows 3 to 5 go from the chosen tray to the media types it must
// not hold, and rows 2, 6 and 7 force one-sided printing and name an information-button message.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `jis-b5`, "
        "`iso-a4`, `executive`} and `installable-options-actual-col` / "
        "`installable-input-paper-trays-actual` = {`5-trays-high-capacity-tandem-tray`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-4`, `tray-5`}",
        "-"},
    // The set also names the tray and media-name values of the #10, Monarch
    // and DL envelopes; they are no media sizes, the media size never takes
    // them, and the sizes of those envelopes follow.
    {2, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a6`, "
        "`na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `iso-c4-envelope-c4`, `iso-c6-envelope-c6`, `na-5.25x7.25-envelope-a7`, "
        "`na-6x9-envelope`, `na-4x6`, `na-5x7`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {3, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-extra-heavyweight`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight`, `cardstock-extra-heavyweight-glossy`, "
        "`envelope`}",
        "-"},
    {4, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-3`, `tray-4`, `tray-5`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `envelope`, "
        "`cardstock-extra-heavyweight`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight`, "
        "`cardstock-extra-heavyweight-glossy`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = "
        "{`5-trays-high-capacity-tandem-tray`} and `input-tray` in `AnyJobOrSpecialPageMediaCol` = "
        "{`tray-4`, `tray-5`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`cardstock-extra-heavyweight`, `cardstock-heavyweight-glossy`, `cardstock-heavyweight`, "
        "`cardstock-extra-heavyweight-glossy`, `envelope`}",
        "-"},
    {6, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`transparency`, `labels`, `envelope`, "
        "`cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-glossy`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {7, "`installable-options-actual-col` / `installable-heavy-duty-media-kit-actual` = `not-installed` "
        "and `media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-glossy`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHGEFTrayRules{"DeviceInterface::AddHGEFConstraintsTray", kRows};

void DeviceInterface::AddHGEFConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGEFTrayRules, __LINE__);
    frame.Rule(1);
    HalvorineRules::EachInContext(frame, 2, 2);
    // Rules 3 and 4 both bar `envelope`, so of trays 1 to 5 only tray-1 can hold it.
    // `transparency` is barred from trays 3 to 5 but not from tray-2.
    frame.RulesInContext(3, 4);
    // Names the same six media types as rule 4, in another order, for tray-4 and tray-5 of the
    // tandem unit. To allow a type there, both rows must change.
    frame.Rule(5);
    HalvorineRules::EachInContext(frame, 6, 6);
    // Heavyweight card is one-sided only while the heavy-duty media kit is `not-installed`. Extra
    // heavyweight card stays one-sided with the kit too, because rule 6 does not look at it.
    frame.Rule(7);
}
