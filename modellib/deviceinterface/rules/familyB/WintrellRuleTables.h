/*
 * Gives the rule tables external names, so that builders, each in its own source file, and code
 * that walks the whole set refer to the same objects. A builder hands its table to a RuleFrame and
 * adds rows by number, while kAllTables offers the tables as one sequence. A new table needs three
 * steps: a declaration here, a definition beside its builder and an entry in the array behind
 * kAllTables.
 */
#pragma once
// The rule tables of the family B builders, one per builder (each defined
// beside its builder), for the builders and for the tests that compose
// every row.

#include <span>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace WintrellRules {

// The extern matters: a const object at namespace scope would otherwise be local to its source
// file. The definitions use the qualified name WintrellRules::, which compiles only if this
// declaration has been seen first.
extern const RuleSets::RuleTable kWintrellConstraintsRules;
extern const RuleSets::RuleTable kCommonWintrellConstraintsRules;
extern const RuleSets::RuleTable kCommonWintrellConstraints2Rules;
extern const RuleSets::RuleTable kCommonWintrellConstraints3Rules;
extern const RuleSets::RuleTable kWintrellConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kPK30ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable k5544ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable k5244ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kPS20ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kPW30ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kPW04ConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPQ30ConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPW30ConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPSYJConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPK30ConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPK30ConstraintsOutputDestination2Rules;
extern const RuleSets::RuleTable kPK30ConstraintsOutputDestination3Rules;
extern const RuleSets::RuleTable kPW30ConstraintsPageDeliveryRules;
extern const RuleSets::RuleTable kPTLKConstriantsRules;
extern const RuleSets::RuleTable kSolvaneBasedConstraintsRules;
extern const RuleSets::RuleTable kOstrefelBasedConstraintsRules;
extern const RuleSets::RuleTable kPQ30ConstraintsRules;
extern const RuleSets::RuleTable kPH50ConstraintsTrayRules;
extern const RuleSets::RuleTable kPK30ConstraintsTrayRules;
extern const RuleSets::RuleTable kPW04ConstraintsTrayRules;
extern const RuleSets::RuleTable kPTLSConstraintsTrayRules;
extern const RuleSets::RuleTable kPW30ConstraintsTrayRules;
extern const RuleSets::RuleTable k5544ConstraintsMediaRules;
extern const RuleSets::RuleTable k5244ConstraintsMediaRules;
// A declaration added here should take the same place in the array, to keep both in one order.
extern const RuleSets::RuleTable kBKNLGenericConstraintsRules;

// Every table above, in this order.
extern const std::span<const RuleSets::RuleTable* const> kAllTables;

} // namespace WintrellRules
