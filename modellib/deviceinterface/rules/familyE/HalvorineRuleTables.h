/*
 * Gives a builder and the tests the same rows, which tests pick by number. Numbers run from 1
 * without gaps in each table, so an inserted row renumbers those after it. The composition test
 * expects 28 tables and 368 rows, dumped in kAllTables order.
 */
#pragma once
// The rule tables of the family E builders, one per builder (each defined
// beside its builder), for the builders and for the tests that compose
// every row.

#include <span>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace HalvorineRules {

extern const RuleSets::RuleTable kHalvorineColorOptionsConstraintsRules;
// Rows are filtered by product id, case-sensitively: HWYM gets 1 to 7, 23 to 28 and 30, while HGYB
// also gets 12 to 21.
extern const RuleSets::RuleTable kHalvorineControllerConstraintsAdvancedRules;
// Rows 1 to 4 depend on driver language bits, 6 to 9 on product id; row 5 is unconditional.
extern const RuleSets::RuleTable kHalvorineControllerConstraintsResolutionRules;
extern const RuleSets::RuleTable kHJLGConstraintsFinishingRules;
extern const RuleSets::RuleTable kHJLGConstraintsTrayRules;
extern const RuleSets::RuleTable kHJLGConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kHJLKConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kHJLKConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kPO04ConstraintsFinishingRules;
extern const RuleSets::RuleTable kPO04ConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kPO04ConstraintsTrayRules;
extern const RuleSets::RuleTable kPO04ConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kHWYMConstraintsTrayRules;
extern const RuleSets::RuleTable kHWYMConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kHWYMConstraintsFinishingRules;
extern const RuleSets::RuleTable kHWYMConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kSIWWConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kHJLKConstraintsTrayRules;
// Row 42 is handed over only for two exact model names.
extern const RuleSets::RuleTable kHJLKConstraintsFinishingRules;
extern const RuleSets::RuleTable kHOQDConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kHOQDConstraintsTrayRules;
extern const RuleSets::RuleTable kHOQDConstraintsFinishingRules;
extern const RuleSets::RuleTable kHOQDConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kHBSAConstraintsInstallableOptRules;
extern const RuleSets::RuleTable kHBSAConstraintsTrayRules;
extern const RuleSets::RuleTable kHBSAConstraintsFinishingRules;
extern const RuleSets::RuleTable kHFQFConstraintsTrayRules;
// Row 2 compares sizes in whole millimetres, either way round: a 147.5 mm width meets the 148 mm
// minimum, 147.4 does not.
extern const RuleSets::RuleTable kSIWWConstraintsFinishingRules;

// Every table above, in this order.
extern const std::span<const RuleSets::RuleTable* const> kAllTables;

} // namespace HalvorineRules
