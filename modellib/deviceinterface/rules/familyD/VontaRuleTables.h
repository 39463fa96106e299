/*
 * Declares the tables that the builder files define, plus one span over all of them. A builder
 * uses its own table by name to apply rows by number, while code that must see every row goes
 * through the span. Adding a table takes three steps: define it beside its builder, declare it
 * here, and list it at the same position in the array behind the span.
 */
#pragma once
// The rule tables of the family D builders, one per builder (each defined
// beside its builder), for the builders and for the tests that compose
// every row.

#include <span>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace VontaRules {

// `extern` matters here: a `const` object at namespace scope otherwise has internal linkage, and
// the definitions in the builder files could not be reached from elsewhere.
extern const RuleSets::RuleTable kVontaKPIFConstraintsRules;
extern const RuleSets::RuleTable kVontaControllerConstraints1Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsBypassTrayFeedEdge1Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsBypassTrayFeedEdge2Rules;
extern const RuleSets::RuleTable kRLQVConstraintsTrayRules;
extern const RuleSets::RuleTable kRPQVConstraintsTrayRules;
extern const RuleSets::RuleTable kRKLLConstraintsTrayRules;
extern const RuleSets::RuleTable kRBJRConstraintsTrayRules;
extern const RuleSets::RuleTable kRNLPConstraintsTrayRules;
extern const RuleSets::RuleTable kRGIKConstraintsTrayRules;
extern const RuleSets::RuleTable kRNYKConstraintsTrayRules;
extern const RuleSets::RuleTable kRDLWConstraintsTrayRules;
extern const RuleSets::RuleTable kRFNRConstraintsTrayRules;
extern const RuleSets::RuleTable kRVEBConstraintsTrayRules;
extern const RuleSets::RuleTable kRTNQConstraintsTrayRules;
extern const RuleSets::RuleTable kRTNJConstraintsTrayRules;
extern const RuleSets::RuleTable kRBQJConstraintsTrayRules;
// The leading `k` also keeps this name legal, since a C++ identifier cannot start with a digit.
extern const RuleSets::RuleTable k2964ConstraintsTrayRules;
extern const RuleSets::RuleTable kRFQNConstraintsTrayRules;
extern const RuleSets::RuleTable kVontaControllerGenericConstraintsRZKERules;
extern const RuleSets::RuleTable kVontaControllerGenericConstraintsRSKLRules;
extern const RuleSets::RuleTable kVontaControllerGenericConstraintsRTQDRules;
extern const RuleSets::RuleTable kVontaControllerConstraintsInstallableOpt1Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsInstallableOpt2Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsInstallableOpt3Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kVontaControllerConstraintsFinishing1Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsFinishing2Rules;
extern const RuleSets::RuleTable kVontaControllerConstraints2Rules;
// Holds the tray rows for RSEJ, RYWE and RHLK, which the tray dispatcher applies directly instead
// of calling a product builder.
extern const RuleSets::RuleTable kVontaControllerConstraintsTrayRules;
extern const RuleSets::RuleTable kVontaControllerConstraints3Rules;
extern const RuleSets::RuleTable kVontaControllerConstraints4Rules;
extern const RuleSets::RuleTable kVontaControllerConstraintsHalfToneRFQNRules;

// Every table above, in this order.
extern const std::span<const RuleSets::RuleTable* const> kAllTables;

} // namespace VontaRules
