/*
 * Gathers the addresses of the family's rule tables into one array and publishes it as a span, so
 * that a caller can walk the tables without naming them. The builders do not go through this list;
 * each uses its own table directly.
 */
#include "modellib/deviceinterface/rules/familyB/WintrellRuleTables.h"

namespace {

// The entries follow the order of the declarations in the header. A table missing here still
// serves its builder but is not reached through kAllTables. Only addresses are stored, so filling
// the array does not depend on which source file initialises its table first.
const RuleSets::RuleTable* const kTables[] = {
    &WintrellRules::kWintrellConstraintsRules,
    &WintrellRules::kCommonWintrellConstraintsRules,
    &WintrellRules::kCommonWintrellConstraints2Rules,
    &WintrellRules::kCommonWintrellConstraints3Rules,
    &WintrellRules::kWintrellConstraintsInstallableOptRules,
    &WintrellRules::kPK30ConstraintsInstallableOptRules,
    &WintrellRules::k5544ConstraintsInstallableOptRules,
    &WintrellRules::k5244ConstraintsInstallableOptRules,
    &WintrellRules::kPS20ConstraintsInstallableOptRules,
    &WintrellRules::kPW30ConstraintsInstallableOptRules,
    &WintrellRules::kPW04ConstraintsOutputDestinationRules,
    &WintrellRules::kPQ30ConstraintsOutputDestinationRules,
    &WintrellRules::kPW30ConstraintsOutputDestinationRules,
    &WintrellRules::kPSYJConstraintsOutputDestinationRules,
    &WintrellRules::kPK30ConstraintsOutputDestinationRules,
    &WintrellRules::kPK30ConstraintsOutputDestination2Rules,
    &WintrellRules::kPK30ConstraintsOutputDestination3Rules,
    &WintrellRules::kPW30ConstraintsPageDeliveryRules,
    &WintrellRules::kPTLKConstriantsRules,
    &WintrellRules::kSolvaneBasedConstraintsRules,
    &WintrellRules::kOstrefelBasedConstraintsRules,
    &WintrellRules::kPQ30ConstraintsRules,
    &WintrellRules::kPH50ConstraintsTrayRules,
    &WintrellRules::kPK30ConstraintsTrayRules,
    &WintrellRules::kPW04ConstraintsTrayRules,
    &WintrellRules::kPTLSConstraintsTrayRules,
    &WintrellRules::kPW30ConstraintsTrayRules,
    &WintrellRules::k5544ConstraintsMediaRules,
    &WintrellRules::k5244ConstraintsMediaRules,
    &WintrellRules::kBKNLGenericConstraintsRules,
};

}  // namespace

// The span owns nothing; it views kTables, which lives as long as the program.
const std::span<const RuleSets::RuleTable* const> WintrellRules::kAllTables{kTables};
