// Family E (kdrv-halvorine): resolution and print quality, by driver language and product.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Builds rules for which resolutions and print quality levels each driver language may offer. Two
// filters work together: the function chooses rows by the driver's language flags and the product
// id, and each added row then tests `kdrv-driver-pdl` itself. Rows 1 to 3 depend on the flags, row
// 4 on flag and product, row 5 on neither, and rows 6 to 9 on the product alone.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`}",
        "-"},
    {2, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`}",
        "-"},
    {3, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`, `1200 x 1200 x 3`, "
        "`1800 x 1800 x 3`}",
        "-"},
    {4, "`kdrv-driver-pdl` = `pdl-ps`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {5, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {6, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`print-quality-level` = `unspecified`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {7, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`, `pdl-xps`}",
        "`print-quality-level` ≠ {`enhanced`, `toner-saver`}",
        "-"},
    {8, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`print-quality-level` = `standard`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {9, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`print-quality-level` ≠ {`fast-color`, `standard`}",
        "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHalvorineControllerConstraintsResolutionRules{
    "DeviceInterface::AddHalvorineControllerConstraintsResolution", kRows};

void HalvorineRules::AddHalvorineControllerConstraintsResolution(IConstraintsIntegratorMkII& integrator,
                                                                 const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHalvorineControllerConstraintsResolutionRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 1457);
    const CKString productId = inputs.ProductUniqueId();
    // The flags are separate bits tested one by one, not alternatives, so a driver with both PCL
    // bits set gets rows 1 and 2.
    if (inputs.driverPdlFlags & kDriverPdlPcl5)
        frame.RulesByPattern("(1)");
    if (inputs.driverPdlFlags & kDriverPdlPclXl)
        frame.RulesByPattern("(2)");
    // Row 3 allows the two resolutions of the PCL rows plus 1200 and 1800. The inner context opens
    // after it and closes with this block, so row 4 lies deeper than row 3.
    if (inputs.driverPdlFlags & kDriverPdlPostScript) {
        RuleSets::NestedRuleContext outer;
        frame.Rule(3);
        // Opened for every product with a PostScript driver.
        RuleSets::NestedRuleContext inner;
        if (productId == u"PO04")
            frame.RulesByPattern("(4)");
    }
    // Added without a flag test; the row's own condition confines it to PCL 5.
    frame.RulesByPattern("(5)");
    if (IsOneOf(productId, {u"HJLG", u"JLGH", u"HWYM"}))
        frame.RulesByPattern("(6)");
    {
        RuleSets::NestedRuleContext outer;
        // Row 7 also covers XPS, which rows 6, 8 and 9 leave alone.
        if (IsOneOf(productId, {u"HAKV", u"HBSA", u"HOQD"}))
            frame.RulesByPattern("(7)");
    }
    {
        RuleSets::NestedRuleContext outer;
        if (productId == u"HNQA")
            frame.RulesByPattern("(8)");
    }
    // Bars `fast-color` and `standard` under PCL, whereas row 8 demands `standard` for HNQA, so
    // the two rows must not reach the same product.
    if (productId == u"PO04")
        frame.RulesByPattern("(9)");
}
