// Family E (kdrv-halvorine): advanced image features and print quality, by product.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Builds rules that limit image features, print quality and image assist according to the driver
// language, colour mode and job type. Rows 1 to 7, 23 to 28 and 30 go in for every product, while
// the remaining rows depend on the product id. The function reads the id from the common inputs
// and adds the rows in table order, so product rows land between the shared ones. The driver
// language is tested by the rows themselves, not by the function.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`rgb-monochrome-grayline-mapping` = `unspecified`",
        "-"},
    {2, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`trapping` = `unspecified`",
        "-"},
    {3, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`line-thickening` = `unspecified`",
        "-"},
    {4, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`black-enhancement-col` / `black-enhancement-level` = `unspecified`",
        "-"},
    {5, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`halftone-text` = `unspecified`",
        "-"},
    {6, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`spot-color-mapping` = `unspecified`",
        "-"},
    {7, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`edge-enhancement-col` / `enhancement-level` = `unspecified`",
        "-"},
    {8, "`kdrv-driver-pdl` = `pdl-xps`",
        "`print-quality-level` ≠ `toner-saver`",
        "-"},
    {9, "`kdrv-driver-pdl` = `pdl-xps`",
        "`print-quality-level` ≠ `enhanced`",
        "-"},
    {10, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
         "`print-quality-level` ≠ {`enhanced`, `toner-saver`}",
         "-"},
    {11, "`color-adjustment-set` = `monochrome-grayscale`",
         "`print-quality-level` ≠ {`enhanced`}",
         "-"},
    {12, "`kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` ≠ {`fast-color`, `standard`}",
         "-"},
    {13, "`kdrv-driver-pdl` = {`pdl-ps`}",
         "`print-quality-level` ≠ {`high-speed`}",
         "-"},
    {14, "`color-adjustment-set` ≠ {`monochrome-grayscale`, `kdrv-custom-color-correction`} and "
         "`kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` ≠ {`high-speed`}",
         "-"},
    {15, "`color-adjustment-set` = `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` ≠ {`enhanced`}",
         "-"},
    {16, "`color-adjustment-set` ≠ `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` = {`enhanced`}",
         "CT_INTERATTRIBUTE_PREFERENCE, DBE_DISABLE_NOTHING"},
    {17, "`color-adjustment-set` = `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` = {`high-speed`}",
         "CT_INTERATTRIBUTE_PREFERENCE, DBE_DISABLE_NOTHING"},
    {18, "`color-adjustment-set` = `kdrv-custom-color-correction` and "
         "`kdrv-color-output-correction` ≠ `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` ≠ {`high-speed`}",
         "-"},
    {19, "`color-adjustment-set` = `kdrv-custom-color-correction` and "
         "`kdrv-color-output-correction` = `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` ≠ {`enhanced`}",
         "-"},
    {20, "`color-adjustment-set` = `kdrv-custom-color-correction` and "
         "`kdrv-color-output-correction` ≠ `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` = {`enhanced`}",
         "CT_INTERATTRIBUTE_PREFERENCE, DBE_DISABLE_NOTHING"},
    {21, "`color-adjustment-set` = `kdrv-custom-color-correction` and "
         "`kdrv-color-output-correction` = `monochrome-grayscale` and `kdrv-driver-pdl` ≠ {`pdl-ps`}",
         "`print-quality-level` = {`high-speed`}",
         "CT_INTERATTRIBUTE_PREFERENCE, DBE_DISABLE_NOTHING"},
    {22, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
         "`print-quality-level` = `standard`",
         "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {23, "`kdrv-driver-pdl` = `pdl-xps`",
         "`kdrv-image-assist-threshold` = `unspecified`",
         "-"},
    {24, "`kdrv-job-type` = `fax`",
         "disable `kdrv-image-assist-threshold`",
         "DBE_DISABLE_CONTROLS"},
    {25, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-booklet` = true",
         "disable `kdrv-image-assist-threshold`",
         "DBE_DISABLE_CONTROLS"},
    {26, "`kdrv-one-or-more-inserts` = true",
         "disable `kdrv-image-assist-threshold`",
         "DBE_DISABLE_CONTROLS"},
    {27, "`kdrv-one-or-more-exceptions` = true",
         "disable `kdrv-image-assist-threshold`",
         "DBE_DISABLE_CONTROLS"},
    {28, "`kdrv-cover-options` ≠ `cover-none`",
         "disable `kdrv-image-assist-threshold`",
         "DBE_DISABLE_CONTROLS"},
    {29, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`, `pdl-xps`}",
         "`print-quality-level` = {`enhanced`, `standard`}",
         "-"},
    {30, "`kdrv-job-type` = {`fax`}",
         "`kdrv-job-identification` = `unspecified`",
         "-"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHalvorineControllerConstraintsAdvancedRules{
    "DeviceInterface::AddHalvorineControllerConstraintsAdvanced", kRows};

// The four id tests name different products, so a printer gets at most one of the product-specific
// sets. JLGH, for example, matches none of them and receives only rows 1 to 7, 23 to 28 and 30.
void HalvorineRules::AddHalvorineControllerConstraintsAdvanced(IConstraintsIntegratorMkII& integrator,
                                                               const RuleSets::CommonRuleInputs& inputs)
{
    // The last argument is a fixed number, not __LINE__, so editing this file does not change it.
    RuleSets::RuleFrame frame(integrator, kHalvorineControllerConstraintsAdvancedRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 686);
    const CKString productId = inputs.ProductUniqueId();
    // These rows clear seven image features to `unspecified` under PCL 5 and PCL XL. XPS and
    // PostScript are not in their conditions.
    frame.RulesByPattern("(1-7)");
    // Rows 8 and 9 take `toner-saver` and `enhanced` from XPS, and row 10 takes both from the two
    // PCL languages. Row 11 tests only the colour setting, so a monochrome job loses `enhanced`
    // under PostScript too, while a colour job under PostScript meets none of the four.
    if (productId == u"HJLK")
        frame.RulesByPattern("(8 (9) (10) (11))");
    // Rows 14 to 17 decide quality from `color-adjustment-set`; rows 18 to 21 handle custom colour
    // correction, where `kdrv-color-output-correction` has to be read as well. With PCL XL and
    // `monochrome-grayscale`, row 12 bars `fast-color` and `standard`, row 15 bars `enhanced`, and
    // row 17 prefers `high-speed`. Under PostScript only row 13 applies.
    if (productId == u"HGYB")
        frame.RulesByPattern("(12 (13) ((14-17) (18-21)))");
    {
        // Opened for every product, whether or not the rule follows.
        RuleSets::NestedRuleContext context;
        // Under the PCL languages these two products are held to the single value `standard`,
        // unlike HJLK, where row 10 only bars two values.
        if (IsOneOf(productId, {u"HNQA", u"HGEF"}))
            frame.Rule(22);
    }
    // Only row 23 demands a value, `unspecified`; rows 24 to 28 disable the setting without naming
    // one. Row 25 needs PostScript and a booklet together, so neither alone is enough.
    frame.RulesByPattern("(23-28)");
    {
        // As above, the context opens for every product. Row 29 is an allowed list for the three
        // languages other than PostScript, so values outside `enhanced` and `standard` are ruled
        // out there.
        RuleSets::NestedRuleContext context;
        if (IsOneOf(productId, {u"HFQF", u"HNYK"}))
            frame.Rule(29);
    }
    // The job identification is cleared for fax jobs on every product: the
    // products that could have been spared it (HNQA, HGEF, HWYM, HFQF) are
    // none of those that would have kept it (HJLK, HJLG, HGYB, PO04).
    frame.Rule(30);
}
