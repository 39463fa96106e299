// Production family (kdrv-lumtar): the media types the named papers of AIVL may not use.
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `media-col` / `media-type` ≠ {`stationery-recycled`, "
        "`envelope`, `labels`, `cardstock-postcard`}",
        "-"},
    {2, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `kdrv-effective-col` / `media-col` / `media-type` ≠ "
        "{`stationery-recycled`, `envelope`, `labels`, `cardstock-postcard`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable ProductionRules::kProductionConstraints3Rules{"DeviceInterface::AddProductionConstraints3", kRows};

void DeviceInterface::AddProductionConstraints3(IConstraintsIntegratorMkII& constraints)
{
    LumtarFrame frame(constraints, kProductionConstraints3Rules, kLineConstraints3);
    const CKString id = ProductId(m_pProductData);
    if (id == u"AIVL") {
        frame.RulesInContext(1, 2);
        RuleSets::NestedRuleContext empty;  // opened and closed with no rule in it
    }
}
