// Family B (kdrv-wintrell): installable options of every product: fax out under PCL 5, the
// hole-punch unit by output delivery unit, saved print without job storage.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Rows 2 to 4 rule out the hole-punch unit for units that the product lists in the builder select,
// while row 5 ties the two larger finishers to `punch-unknown`. No delivery unit appears in two
// rows, so the demands on the punch unit cannot clash.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`installable-options-actual-col` / `installable-fax-out-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `basic-office-finisher`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`advanced-office-finisher`, "
        "`professional-finisher`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `punch-unknown`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-job-storage-actual` = `not-installed`",
        "`kdrv-job-type` ≠ `saved-print`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kWintrellConstraintsInstallableOptRules{"DeviceInterface::AddWintrellConstraintsInstallableOpt", kRows};

// Rows are added one at a time because the products of neighbouring rows differ. PK30 gets rows 2,
// 3, 5 and 6, PS20 gets 2, 4 and 6, and PH50 gets 1 and 6.
void DeviceInterface::AddWintrellConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kWintrellConstraintsInstallableOptRules, RuleSets::RuleFrame::kNoOwnContext);
    // AddWintrellConstraints must have stored the id first; with an outdated id the wrong rows
    // would be chosen.
    const CKString& id = m_oProductUniqueId;

    if (IsOneOf(id, {u"PH50", u"PTQB", u"PTQF", u"PTEB"}))
        frame.Rule(1);
    if (IsOneOf(id, {u"PK30", u"PKQH", u"PSYJ", u"PQ30", u"PS20", u"PW30", u"PW04", u"PBGE"}))
        frame.Rule(2);
    if (IsOneOf(id, {u"PK30", u"PKQH", u"PQ30"}))
        frame.Rule(3);
    if (IsOneOf(id, {u"PS20", u"PW30"}))
        frame.Rule(4);
    if (IsOneOf(id, {u"PK30", u"PKQH", u"PQ30", u"PW04", u"PBGE"}))
        frame.Rule(5);
    // Outside any product test, so saved print is barred without job storage on each product that
    // reaches this builder.
    frame.Rule(6);
}
