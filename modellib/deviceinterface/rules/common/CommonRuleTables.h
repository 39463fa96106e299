#pragma once
// The rule tables of the common rule sets, one per builder, each row a rule
// in the rule notation (docs/rule-sets.md). The builders hand the rows over
// by number; tests compose every row of every table.

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace RuleSets::CommonRules {

extern const RuleTable kJobTicket;   // AddJobTicketConstraints, 40 rows
extern const RuleTable kEnvelopeUnidirectional;   // AddEnvelopeSizeTypeConstraintsUnidirectionalUsability, 1 rows
extern const RuleTable kEnvelopeBidirectional;   // AddEnvelopeSizeTypeConstraintsBidirectional, 20 rows
extern const RuleTable kCommon3;   // AddCommonConstraints3, 14 rows
extern const RuleTable kUniversal;   // AddUniversalConstraints, 2 rows
extern const RuleTable kCollationSync;   // AddCollationFeatureSyncConstraints, 6 rows
extern const RuleTable kColorUI1;   // AddNewColorUIConstraints1, 34 rows
extern const RuleTable kColorUI2;   // AddNewColorUIConstraints2, 16 rows
extern const RuleTable kColorUI3;   // AddNewColorUIConstraints3, 16 rows
extern const RuleTable kColorUI4;   // AddNewColorUIConstraints4, 19 rows
extern const RuleTable kColorUI5;   // AddNewColorUIConstraints5, 40 rows
extern const RuleTable kColorUI6;   // AddNewColorUIConstraints6, 17 rows
extern const RuleTable kCommonKcpt;   // AddCommonKCPTConstraints, 41 rows
extern const RuleTable kCommon1;   // AddCommonConstraints1, 62 rows
extern const RuleTable kCommon2;   // AddCommonConstraints2, 100 rows
extern const RuleTable kXpsDriver;   // AddXpsDriverConstraints, 54 rows

// Every table above, for the tests that compose all rows.
std::span<const RuleTable* const> AllTables();

} // namespace RuleSets::CommonRules
