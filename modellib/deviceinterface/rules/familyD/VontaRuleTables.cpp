/*
 * Gathers the addresses of the family's rule tables into one array and publishes it as a read-only
 * span, so that a caller can walk all of them without knowing their names. The tables themselves
 * live beside their builders; nothing is copied here.
 */
#include "modellib/deviceinterface/rules/familyD/VontaRuleTables.h"

namespace {

// The order matches the declarations in the header, which promises it to users of the span. A
// table declared there but left out here still compiles and links, yet a walk over the span misses
// it, so add new tables in both places.
const RuleSets::RuleTable* const kTables[] = {
    &VontaRules::kVontaKPIFConstraintsRules,
    &VontaRules::kVontaControllerConstraints1Rules,
    &VontaRules::kVontaControllerConstraintsBypassTrayFeedEdge1Rules,
    &VontaRules::kVontaControllerConstraintsBypassTrayFeedEdge2Rules,
    &VontaRules::kRLQVConstraintsTrayRules,
    &VontaRules::kRPQVConstraintsTrayRules,
    &VontaRules::kRKLLConstraintsTrayRules,
    &VontaRules::kRBJRConstraintsTrayRules,
    &VontaRules::kRNLPConstraintsTrayRules,
    &VontaRules::kRGIKConstraintsTrayRules,
    &VontaRules::kRNYKConstraintsTrayRules,
    &VontaRules::kRDLWConstraintsTrayRules,
    &VontaRules::kRFNRConstraintsTrayRules,
    &VontaRules::kRVEBConstraintsTrayRules,
    &VontaRules::kRTNQConstraintsTrayRules,
    &VontaRules::kRTNJConstraintsTrayRules,
    &VontaRules::kRBQJConstraintsTrayRules,
    &VontaRules::k2964ConstraintsTrayRules,
    &VontaRules::kRFQNConstraintsTrayRules,
    &VontaRules::kVontaControllerGenericConstraintsRZKERules,
    &VontaRules::kVontaControllerGenericConstraintsRSKLRules,
    &VontaRules::kVontaControllerGenericConstraintsRTQDRules,
    &VontaRules::kVontaControllerConstraintsInstallableOpt1Rules,
    &VontaRules::kVontaControllerConstraintsInstallableOpt2Rules,
    &VontaRules::kVontaControllerConstraintsInstallableOpt3Rules,
    &VontaRules::kVontaControllerConstraintsOutputDestinationRules,
    &VontaRules::kVontaControllerConstraintsFinishing1Rules,
    &VontaRules::kVontaControllerConstraintsFinishing2Rules,
    &VontaRules::kVontaControllerConstraints2Rules,
    &VontaRules::kVontaControllerConstraintsTrayRules,
    &VontaRules::kVontaControllerConstraints3Rules,
    &VontaRules::kVontaControllerConstraints4Rules,
    &VontaRules::kVontaControllerConstraintsHalfToneRFQNRules,
};

}  // namespace

// The span only views `kTables` and takes its length from the array, so no count needs updating.
const std::span<const RuleSets::RuleTable* const> VontaRules::kAllTables{kTables};
