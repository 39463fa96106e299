// The rules of DeviceInterface::AddUniversalConstraints in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = `pdl-ps`",
     "`adjust-bw-darkness-value` = `unspecified`",
     "-"},
    {2, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`} and `kdrv-colorcapability` ≠ `drv-colorcap-mono`",
     "`adjust-bw-darkness-value` = `unspecified`",
     "-"},
};

} // namespace

const RuleTable kUniversal{"DeviceInterface::AddUniversalConstraints", kRows};

} // namespace RuleSets::CommonRules
