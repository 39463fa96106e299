// The rules of DeviceInterface::AddCollationFeatureSyncConstraints in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

const RuleRow kRows[] = {
    {1, "`kdrv-collation-selection` = {`selected-printer-default`, `selected-application-collation`}",
     "`sheet-collate` = `unspecified`",
     "priority `OBSERVER_PRIORITY_FEATURE_SYNC`, `DBE_DISABLE_NOTHING`, `CRE_PREVENT_CAPABILITY_REMOVAL`"},
    {2, "`kdrv-collation-selection` = `selected-collated`",
     "`sheet-collate` = `collated`",
     "priority `OBSERVER_PRIORITY_FEATURE_SYNC`, `DBE_DISABLE_NOTHING`"},
    {3, "`kdrv-collation-selection` = `selected-uncollated`",
     "`sheet-collate` = `uncollated`",
     "priority `OBSERVER_PRIORITY_FEATURE_SYNC`, `DBE_DISABLE_NOTHING`"},
    {4, "`sheet-collate` = `unspecified`",
     "`kdrv-collation-selection` = `selected-application-collation`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {5, "`sheet-collate` = `collated`",
     "`kdrv-collation-selection` = `selected-collated`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {6, "`sheet-collate` = `uncollated`",
     "`kdrv-collation-selection` = `selected-uncollated`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
};

} // namespace

const RuleTable kCollationSync{"DeviceInterface::AddCollationFeatureSyncConstraints", kRows};

} // namespace RuleSets::CommonRules
