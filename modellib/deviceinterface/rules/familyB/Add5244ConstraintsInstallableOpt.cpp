// Family B (kdrv-wintrell): installable options of 5244: the duplex unit and the trays the
// installed tray option leaves.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 1 to 3 share one trigger, so a missing duplex unit sets sides, booklet and booklet image
// order together. Rows 4 to 6 test different values of one tray option, so each lists in full what
// it rules out: `3-trays` meets only row 5, which excludes `tray-4` and `tray-5` and leaves
// `tray-3`. Input trays outside the lists stay untouched.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`sides` = `one-sided`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`kdrv-booklet` = false",
        "-"},
    {3, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`kdrv-booklet-image-order` = `unspecified`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`input-tray` in `AnyJobOrCoverMediaCol` ≠ {`tray-3`, `tray-4`, `tray-5`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`input-tray` in `AnyJobOrCoverMediaCol` ≠ {`tray-4`, `tray-5`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`input-tray` in `AnyJobOrCoverMediaCol` ≠ {`tray-5`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::k5244ConstraintsInstallableOptRules{"DeviceInterface::Add5244ConstraintsInstallableOpt", kRows};

void DeviceInterface::Add5244ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    // No row here tests a page-size type, so the frame gets no media size handler, unlike in the
    // media rules.
    RuleSets::RuleFrame frame(constraints, k5244ConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 6);
}
