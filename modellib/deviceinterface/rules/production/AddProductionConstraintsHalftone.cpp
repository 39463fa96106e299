// Production family (kdrv-lumtar): the halftone screens each resolution, language,
// image-quality option and darkness mode allows, by product and model.
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-printer-resolution-option` = `300 x 300 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi-enhanced`, `106-lpi`, `106-lpi-enhanced`, "
        "`120-lpi`, `141-lpi`, `56-lpi`, `85-lpi-normal`, `85-lpi-light`, `85-lpi-dark`, "
        "`106-lpi-normal`, `106-lpi-light`, `106-lpi-dark`, `107-lpi-normal`, `107-lpi-light`, "
        "`107-lpi-dark`, `120-lpi-normal`, `120-lpi-light`, `120-lpi-dark`, `125-lpi-normal`, "
        "`125-lpi-light`, `125-lpi-dark`, `134-lpi-normal`, `134-lpi-light`, `134-lpi-dark`, "
        "`156-lpi-normal`, `156-lpi-light`, `156-lpi-dark`}",
        "-"},
    {2, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`42-lpi`, `54-lpi`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-enhanced-image-quality-actual` = "
        "`not-installed` and `adjust-bw-darkness-mode` ≠ `mernavik764-adjustable`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `106-lpi`, `134-lpi`, `156-lpi`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-enhanced-image-quality-actual` = "
        "`not-installed` and `adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`125-lpi`, `134-lpi`, `156-lpi`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-enhanced-image-quality-actual` = `installed` "
        "and `adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`125-lpi`, `134-lpi`, `156-lpi`}",
        "-"},
    {6, "`adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "-"},
    {7, "`adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `unspecified`",
        "-"},
    {8, "`kdrv-driver-pdl` ≠ `pdl-ps` and `installable-options-actual-col` / "
        "`installable-enhanced-image-quality-actual` = `not-installed`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `106-lpi`, `134-lpi`, `156-lpi`}",
        "-"},
    {9, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-printer-resolution-option` = {`600 x 600 x 3`}",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {10, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-printer-resolution-option` ≠ {`1200 x 1200 x 3`}",
        "-"},
    {11, "`kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi-enhanced`, `106-lpi`, `106-lpi-enhanced`, "
        "`120-lpi`, `141-lpi`}",
        "-"},
    {12, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-printer-resolution-option` ≠ {`1200 x 1200 x 3`}",
        "-"},
    {13, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`150-lpi`}",
        "-"},
    {14, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`150-lpi`, `156-lpi`}",
        "-"},
    {15, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-printer-resolution-option` = `1200 x 1200 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `156-lpi`",
        "-"},
    {16, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `150-lpi`",
        "-"},
    {17, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-printer-resolution-option` ≠ `1200 x 600 x 3`",
        "-"},
    {18, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `54-lpi`}",
        "-"},
    {19, "`kdrv-printer-resolution-option` = `1200 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `54-lpi`, `56-lpi`, `60-lpi`}",
        "-"},
    {20, "`kdrv-printer-resolution-option` = `unspecified` and `kdrv-driver-pdl` = `pdl-ps`",
        "`halftone-graphics` in `AnyJobOrException` = {`unspecified`}",
        "-"},
    {21, "`kdrv-printer-resolution-option` = `unspecified` and `kdrv-driver-pdl` ≠ `pdl-ps`",
        "`halftone-graphics` in `AnyJobOrException` = {`unspecified`, `60-lpi`}",
        "-"},
    {22, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `54-lpi`}",
        "-"},
    {23, "`kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` = {`unspecified`, `60-lpi`}",
        "-"},
    {24, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`56-lpi`, `107-lpi-normal`, `107-lpi-light`, "
        "`107-lpi-dark`, `120-lpi-normal`, `120-lpi-light`, `120-lpi-dark`}",
        "-"},
    {25, "`kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` = {`unspecified`, `85-lpi`, `60-lpi`}",
        "-"},
    {26, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `54-lpi`",
        "-"},
    {27, "`kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi-enhanced`, `106-lpi`, `106-lpi-enhanced`, "
        "`120-lpi`, `141-lpi`, `42-lpi`}",
        "-"},
    {28, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `150-lpi`",
        "-"},
    {29, "`kdrv-printer-resolution-option` = `1200 x 1200 x 3`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `156-lpi`",
        "-"},
    {30, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-printer-resolution-option` = `unspecified`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`150-lpi`, `156-lpi`}",
        "-"},
    {31, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`} and `kdrv-printer-resolution-option` = "
        "`unspecified`",
        "`halftone-graphics` in `AnyJobOrException` ≠ `150-lpi`",
        "-"},
    {32, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-ms-uni-halftone` = `ms-normal`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
};

}  // namespace

const RuleSets::RuleTable ProductionRules::kProductionConstraintsHalftoneRules{"DeviceInterface::AddProductionConstraintsHalftone", kRows};

void DeviceInterface::AddProductionConstraintsHalftone(IConstraintsIntegratorMkII& constraints)
{
    LumtarFrame frame(constraints, kProductionConstraintsHalftoneRules, kLineHalftone);
    const CKString id = ProductId(m_pProductData);
    const CKString model = ModelName(m_pProductData);

    frame.RulesInContext(1, 2);
    frame.RulesInContext(3, 7);
    frame.RulesInContext(8, 8);
    if (IsOneOf(id, {u"JID", u"JIDU", u"JDU"}))
        frame.Rule(9);
    if (id == u"FQNR")
        frame.Rule(10);
    if (IsOneOf(id, {u"CZZ", u"CZZU"}))
        frame.Rule(11);
    if (IsOneOf(id, {u"8774", u"877U"}))
        frame.Rules(12, 16);
    if (IsOneOf(model, {u"Kovra 7544 CF", u"Kovra 204 CF"}))
        frame.Rules(17, 21);
    if (model == u"Kovra 810 CF")
        frame.Rules(22, 23);
    if (IsOneOf(model, {u"Kovra Sorlevant 7444", u"Kovra Sorlevant 044"}))
        frame.Rule(24);
    if (IsOneOf(model, {u"Kovra Sorlevant 7404", u"Kovra Sorlevant 090"}))
        frame.Rule(25);
    if (IsOneOf(model, {u"Kovra Sorlevant 7404", u"Kovra Sorlevant 504", u"Kovra Sorlevant 890",
                        u"Kovra Sorlevant 344", u"Kovra Sorlevant 604", u"Kovra Sorlevant 090"}))
        frame.Rule(26);
    if (IsOneOf(id, {u"764S", u"764U"}))
        frame.Rule(27);
    if (IsOneOf(id, {u"FQNR", u"FQNU"})) {
        frame.Rules(28, 29);
        frame.RulesInContext(30, 30);
        frame.Rule(31);
    }
    frame.RulesInContext(32, 32);
}
