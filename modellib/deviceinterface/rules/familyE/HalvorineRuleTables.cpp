/*
 * Gathers the rule tables that the builders define in their own sources into one read-only list,
 * so that code can walk them without naming each builder. The list holds pointers and copies no
 * table.
 */
#include "modellib/deviceinterface/rules/familyE/HalvorineRuleTables.h"

namespace {

// Only addresses are taken here, so the list does not depend on the order in which the sources
// initialize their tables. A new table must be added by hand, or a walk over kAllTables misses it.
const RuleSets::RuleTable* const kTables[] = {
    &HalvorineRules::kHalvorineColorOptionsConstraintsRules,
    &HalvorineRules::kHalvorineControllerConstraintsAdvancedRules,
    &HalvorineRules::kHalvorineControllerConstraintsResolutionRules,
    &HalvorineRules::kHJLGConstraintsFinishingRules,
    &HalvorineRules::kHJLGConstraintsTrayRules,
    &HalvorineRules::kHJLGConstraintsOutputDestinationRules,
    &HalvorineRules::kHJLKConstraintsInstallableOptRules,
    &HalvorineRules::kHJLKConstraintsOutputDestinationRules,
    &HalvorineRules::kPO04ConstraintsFinishingRules,
    &HalvorineRules::kPO04ConstraintsInstallableOptRules,
    &HalvorineRules::kPO04ConstraintsTrayRules,
    &HalvorineRules::kPO04ConstraintsOutputDestinationRules,
    &HalvorineRules::kHWYMConstraintsTrayRules,
    &HalvorineRules::kHWYMConstraintsInstallableOptRules,
    &HalvorineRules::kHWYMConstraintsFinishingRules,
    &HalvorineRules::kHWYMConstraintsOutputDestinationRules,
    &HalvorineRules::kSIWWConstraintsInstallableOptRules,
    &HalvorineRules::kHJLKConstraintsTrayRules,
    &HalvorineRules::kHJLKConstraintsFinishingRules,
    &HalvorineRules::kHOQDConstraintsInstallableOptRules,
    &HalvorineRules::kHOQDConstraintsTrayRules,
    &HalvorineRules::kHOQDConstraintsFinishingRules,
    &HalvorineRules::kHOQDConstraintsOutputDestinationRules,
    &HalvorineRules::kHBSAConstraintsInstallableOptRules,
    &HalvorineRules::kHBSAConstraintsTrayRules,
    &HalvorineRules::kHBSAConstraintsFinishingRules,
    &HalvorineRules::kHFQFConstraintsTrayRules,
    &HalvorineRules::kSIWWConstraintsFinishingRules,
};

} // namespace

// The span takes its length from the array, so a new entry needs no count changed.
const std::span<const RuleSets::RuleTable* const> HalvorineRules::kAllTables{kTables};
