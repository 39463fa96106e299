// Family E (kdrv-halvorine): the four area dispatchers. Each calls the
// builder of the printer's product for its area (the first row of its
// table that names the id), or none; the installable-option dispatcher then
// adds four rules of its own for every product.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Routes each rule area to the builder for the printer's product by comparing the product id down
// an if-else chain. Each dispatcher reads the id afresh and keeps no state, so the four can be
// read separately, but a new product needs a branch in each area where it has rules. An id that
// matches no branch is passed over silently. The rows in this table belong to the
// installable-option dispatcher alone; the other three open no frame of their own.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-job-storage-actual` = `not-installed`",
        "`kdrv-job-type` ≠ `saved-print`",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
    {2, "`kdrv-job-type` = `fax`",
        "`edge-enhancement-col` / `enhancement-level` = `none`",
        "-"},
    {3, "`kdrv-job-type` = `fax`",
        "`line-thickening` = `pdl`",
        "-"},
    {4, "`kdrv-job-type` = `fax`",
        "`black-enhancement-col` / `black-enhancement-level` = `none`",
        "-"},
};

}  // namespace

// Defined by its qualified name, so the namespace must already declare it in an included header.
const RuleSets::RuleTable HalvorineRules::kHalvorineInstallableOptRules{
    "DeviceInterface::AddHalvorineControllerConstraintsInstallableOpt", kRows};

// HJLG, JLGH, HGEF and HWIF have no branch here and end up with only the four shared rows.
// Printers with a branch get their product rules first and the shared rows after them.
void DeviceInterface::AddHalvorineControllerConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints)
{
    // Opened before the product builder is called, so the frame already exists while that builder
    // adds its rules.
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHalvorineInstallableOptRules, __LINE__);
    {
        // The id is needed only for the chain, and the block ends before the shared rows, which do
        // not depend on it.
        const CKString id = HalvorineRules::ProductUniqueId(m_pProductData);
        if (id == u"PO04")
            HalvorineRules::AddPO04ConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
        else if (id == u"HWYM")
            HalvorineRules::AddHWYMConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
        else if (id == u"HJLK")
            HalvorineRules::AddHJLKConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
        else if (id == u"HGYB")
            AddHGYBConstraintsInstallableOpt(constraints);
        else if (id == u"HOQD")
            HalvorineRules::AddHOQDConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
        else if (id == u"HBSA")
            HalvorineRules::AddHBSAConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
        else if (id == u"HAKV")
            AddHAKVConstraintsInstallableOpt(constraints);
        else if (id == u"HNQA")
            AddHNQAConstraintsInstallableOpt(constraints);
        else if (HalvorineRules::IsOneOf(id, {u"HFQF", u"HNYK"}))
            AddHFQFConstraintsInstallableOpt(constraints);
        else if (id == u"SIWW")
            HalvorineRules::AddSIWWConstraintsInstallableOpt(constraints, GetCommonRuleInputs());
    }
    // Bars `saved-print` when job storage is missing. Row 15 of the family entry bars it when the
    // hard drive is missing, so neither option may be `not-installed` if saved printing is to
    // remain available.
    frame.RulesInContext(1, 1);
    // The three fax rows share one context. They set edge enhancement and black enhancement to
    // `none` but line thickening to `pdl`, so the values are not interchangeable.
    frame.RulesInContext(2, 4);
}

// HNQA and SIWW have no branch, so nothing is added for them here. HNYK has no builder of its own
// and shares the one for HFQF.
void DeviceInterface::AddHalvorineControllerConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    const CKString id = HalvorineRules::ProductUniqueId(m_pProductData);
    // JLGH takes the HJLG builder in this area, as it does for output destination and finishing.
    // Some builders are members of this class and take only the integrator; those in the namespace
    // cannot reach its members implicitly, so they are handed the common inputs as well.
    if (HalvorineRules::IsOneOf(id, {u"HJLG", u"JLGH"}))
        HalvorineRules::AddHJLGConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"PO04")
        HalvorineRules::AddPO04ConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HWYM")
        HalvorineRules::AddHWYMConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HJLK")
        HalvorineRules::AddHJLKConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HGYB")
        AddHGYBConstraintsTray(constraints);
    else if (id == u"HOQD")
        HalvorineRules::AddHOQDConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HBSA")
        HalvorineRules::AddHBSAConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HAKV")
        AddHAKVConstraintsTray(constraints);
    else if (HalvorineRules::IsOneOf(id, {u"HFQF", u"HNYK"}))
        HalvorineRules::AddHFQFConstraintsTray(constraints, GetCommonRuleInputs());
    else if (id == u"HGEF")
        AddHGEFConstraintsTray(constraints);
    else if (id == u"HWIF")
        AddHWIFConstraintsTray(constraints);
}

// Covers the same products as the tray dispatcher, so HNQA and SIWW again get nothing. The builder
// form can differ between areas for one product: HBSA uses a member here but a namespace function
// for trays and finishing.
void DeviceInterface::AddHalvorineControllerConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    const CKString id = HalvorineRules::ProductUniqueId(m_pProductData);
    // The ids in the chain are all different, so the order of the branches does not affect which
    // builder runs.
    if (HalvorineRules::IsOneOf(id, {u"HJLG", u"JLGH"}))
        HalvorineRules::AddHJLGConstraintsOutputDestination(constraints, GetCommonRuleInputs());
    else if (id == u"PO04")
        HalvorineRules::AddPO04ConstraintsOutputDestination(constraints, GetCommonRuleInputs());
    else if (id == u"HWYM")
        HalvorineRules::AddHWYMConstraintsOutputDestination(constraints, GetCommonRuleInputs());
    else if (id == u"HJLK")
        HalvorineRules::AddHJLKConstraintsOutputDestination(constraints, GetCommonRuleInputs());
    else if (id == u"HGYB")
        AddHGYBConstraintsOutputDestination(constraints);
    else if (id == u"HOQD")
        HalvorineRules::AddHOQDConstraintsOutputDestination(constraints, GetCommonRuleInputs());
    else if (id == u"HBSA")
        AddHBSAConstraintsOutputDestination(constraints);
    else if (id == u"HAKV")
        AddHAKVConstraintsOutputDestination(constraints);
    else if (id == u"HGEF")
        AddHGEFConstraintsOutputDestination(constraints);
    else if (id == u"HWIF")
        AddHWIFConstraintsOutputDestination(constraints);
    else if (HalvorineRules::IsOneOf(id, {u"HFQF", u"HNYK"}))
        AddHFQFConstraintsOutputDestination(constraints);
}

// The only product with a tray builder but no finishing builder is HWIF. HNQA and SIWW, which the
// tray and output dispatchers pass over, do have branches here.
void DeviceInterface::AddHalvorineControllerConstraintsFinishing(IConstraintsIntegratorMkII& constraints)
{
    const CKString id = HalvorineRules::ProductUniqueId(m_pProductData);
    if (HalvorineRules::IsOneOf(id, {u"HJLG", u"JLGH"}))
        HalvorineRules::AddHJLGConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"PO04")
        HalvorineRules::AddPO04ConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"HWYM")
        HalvorineRules::AddHWYMConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"HJLK")
        HalvorineRules::AddHJLKConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"HGYB")
        AddHGYBConstraintsFinishing(constraints);
    else if (id == u"HOQD")
        HalvorineRules::AddHOQDConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"HBSA")
        HalvorineRules::AddHBSAConstraintsFinishing(constraints, GetCommonRuleInputs());
    else if (id == u"HAKV")
        AddHAKVConstraintsFinishing(constraints);
    else if (id == u"HGEF")
        AddHGEFConstraintsFinishing(constraints);
    else if (HalvorineRules::IsOneOf(id, {u"HFQF", u"HNYK"}))
        AddHFQFConstraintsFinishing(constraints);
    else if (id == u"HNQA")
        AddHNQAConstraintsFinishing(constraints);
    else if (id == u"SIWW")
        HalvorineRules::AddSIWWConstraintsFinishing(constraints, GetCommonRuleInputs());
}
