/*
 * Gathers the family's rule tables into one list that can be walked whole.
 */
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

namespace {

// Tables left out here escape the test that composes every row.
const RuleSets::RuleTable* const kTables[] = {
    &ProductionRules::kProductionConstraints1Rules,
    &ProductionRules::kProductionConstraints2Rules,
    &ProductionRules::kProductionConstraints3Rules,
    &ProductionRules::kProductionConstraintsOutputDestinationRules,
    &ProductionRules::kConstraintsOutputDestinationFQNRRules,
    &ProductionRules::kProductionConstraintsHalftoneRules,
};

}  // namespace

// Owns nothing; kTables' static storage keeps the view valid.
const std::span<const RuleSets::RuleTable* const> ProductionRules::kAllTables{kTables};
