// The features only the workflow knows: their capabilities, values and
// fixed defaults.

#include <cstdio>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/deviceinterface/rules/framework/RuleNotation.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "workflow/traditional/TraditionalWorkflow.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

using namespace DataModelIds;
using namespace WorkflowTables;

namespace {

// The feature name is used twice, to find the feature in the list and to qualify the value, so a
// value cannot end up under another feature. The text "unspecified" becomes the shared value
// instead.
void SetOption(const ListOfFeaturesRef& list, const char16_t* feature, const char16_t* value) {
    list.GetOptionFeature(F(feature)).SetValue(V(feature, value), true, false);
}

// A failed query counts as not being an administrator, so the feature still gets a value.
bool IsRunningAsAdministrator() {
    try {
        return User(CKString()).IsUserAdmin();
    } catch (const KovraException&) {
        return false;
    }
}

}  // namespace

// Returns an empty name when there is no printer handle or the driver lookup throws, so callers
// need no handling of their own.
CKString TraditionalWorkflow::DriverName() {
    try {
        return m_hPrinter ? m_oDriver.GetDriverName(m_hPrinter) : CKString();
    } catch (const KovraException&) {
        return CKString();
    }
}

// Both the option list and the feature value take the name from here, so the value is always the
// one option offered. An unnamed printer gets a fixed placeholder name.
ValueId TraditionalWorkflow::PrinterNameValue() {
    const FeatureId feature = F(u"kdrv-printer-name");
    const CKString name = m_csPrinterName.IsEmpty() ? CKString(u"unknown-printer") : m_csPrinterName;
    return ValueId::GetValueIdForStringValue(feature, name);
}

// Joins the driver version with the product's id and data version: id X with DCPVERSION 12 ends in
// "; DCP: X(12)". The product data object must exist by then.
CKString TraditionalWorkflow::CreatorVersionText() {
    ProductData* product = GetProductDataObj();
    return CKString(kDriverVersionText) + u"; DCP: " + product->GetPrinterProductUniqueId() + u"(" +
           product->GetInfo(CKString(u"DCPVERSION")) + u")";
}

// Adds the workflow's part to a model under construction: its feature capabilities, the language
// choice and, for interface kind 2, constraints that disable features named by the common
// configuration.
void TraditionalWorkflow::IntegrateWorkflowSourceData(SourceDataIntegratorInterfaces& integrator) {
    // Stored before the next call, which takes the integrator from this member and does nothing
    // while it is null.
    m_pIntegrator = &integrator;
    AddWorkflowFeatureCapabilities();
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
    caps.AddListOfFeaturesSupportedCapability(job, F(u"kdrv-language"), true);
    // The system language is entered first and does not depend on the installed list, so the
    // default set below is among the options even when no language can be determined.
    std::vector<ValueId> languages{V(u"kdrv-language", u"kdrv-language-use-system")};
    std::vector<CKString> installed;
    try {
        TextResourceLoader::DetermineInstalledLanguageList(m_hPrinter, installed);
    } catch (const KovraException&) {
    }
    for (const CKString& language : installed)
        languages.push_back(caps.GetValueIdForStringValue(F(u"kdrv-language"), language));
    caps.AddOptionsCapability(Key(u"kdrv-language"), languages, true);
    SetOption(integrator.GetDefaultSettings(), u"kdrv-language", u"kdrv-language-use-system");

    if (m_nUiKind == 2) {
        // The configuration is looked up by driver name, which is empty when the driver cannot be
        // asked. Entries of kinds other than the two tested here add no constraint.
        for (const CommonFeatureSetting& entry : LoadCommonFeatureConfig(DriverName())) {
            if (entry.kind != CommonFeatureSetting::kByNumber && entry.kind != CommonFeatureSetting::kByAttributeName)
                continue;
            // A disable condition (include, empty set: the feature itself).
            const RuleSets::NotationEnvironment environment;
            // The trigger holds as soon as the PDL is known. Flags 0x200 give pdl-ps, so the
            // listed features are disabled; flags without exactly one PDL bit give unspecified and
            // the constraint stays idle.
            const Condition trigger =
                RuleSets::ParseRuleCondition("`kdrv-driver-pdl` ≠ `unspecified`", environment);
            const Condition target = RuleSets::ParseRuleCondition(
                "disable `" + entry.feature.GetUniqueName().ToUtf8() + "`", environment);
            integrator.GetConstraintsIntegrator().AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions())));
        }
    }
}

// Collects the names that apply to this product, declares them supported and required under the
// job feature, then attaches the permitted values. Values derived from the system or driver come
// as lists of one, so no other choice is offered.
void TraditionalWorkflow::AddWorkflowFeatureCapabilities() {
    if (!m_pIntegrator)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
    const bool color = IsColorProduct();
    std::vector<const char16_t*> names = {
        u"kdrv-operating-system", u"kdrv-driver-pdl", u"kdrv-app-defaults-then-xml-pre-config",
        u"kdrv-device-check-doc-name-for-color-code", u"kdrv-device-excel-formid-fallback",
        u"kdrv-device-remove-delay-print", u"kdrv-device-document-tray-remapping", u"kdrv-device-secure-print",
        u"kdrv-device-remove-saved-job", u"kdrv-device-hide-job-name", u"kdrv-device-configure-job-type-list",
        u"kdrv-driver-renderer", u"kdrv-basekit", u"kdrv-wcs-supported", u"kdrv-colorcapability",
        u"kdrv-printer-name", u"kdrv-inbox", u"kdrv-ui-ok-or-apply-result", u"kdrv-is-application-running-as-admin"};
    // Two-up depends on page layout, and the banner page below on job sheets, so each is declared
    // only if the integrator already reports the feature it builds on.
    if (caps.IsSupported(Key(u"kdrv-page-layout"), true, true))
        names.push_back(u"kdrv-adv-smart-2-up");
    names.push_back(u"kdrv-green-features");
    if (caps.IsSupported(Key(u"job-sheets"), true, true))
        names.push_back(u"kdrv-device-green-banner-page");
    // These names are left out for monochrome products; the colorOnly rows of the option table
    // below must follow the same split.
    if (color)
        for (const char16_t* name : {u"kdrv-device-black-and-white-only", u"kdrv-device-hidden-black-and-white-only",
                                     u"kdrv-ad-color-access-control", u"kdrv-ad-color-group-list",
                                     u"kdrv-privileged-color-print"})
            names.push_back(name);
    // Declared for colour and monochrome alike. The shutdown check asks for the first two through
    // the feature services to decide about a rebuild.
    for (const char16_t* name : {u"kdrv-device-bidi-communication", u"kdrv-device-bidi-ip-address",
                                 u"kdrv-device-bidi-snmp-read-community-name",
                                 u"kdrv-device-bidi-snmp-write-community-name"})
        names.push_back(name);
    // The names are converted once because the ids serve two passes: one call declares them all
    // supported, then each is marked required.
    std::vector<FeatureId> features;
    for (const char16_t* name : names)
        features.push_back(F(name));
    caps.AddListOfFeaturesSupportedCapability(job, features, true);
    for (const FeatureId& feature : features)
        caps.AddListOfFeaturesRequiredCapability(job, feature, true);

    // SetWorkflowFeatureValues derives its values from the same flags and helpers. A change on one
    // side only would set a value that is not among the options.
    const uint64_t flags = GetDriverCapabilities();
    const PdlNames pdl = PdlFor(flags, color);
    caps.AddOptionsCapability(Key(u"kdrv-operating-system"),
                              {V(u"kdrv-operating-system", OperatingSystemValue(OperatingSystem::GetCurrentOS()))}, true);
    caps.AddOptionsCapability(Key(u"kdrv-colorcapability"),
                              {V(u"kdrv-colorcapability", color ? u"drv-colorcap-color" : u"drv-colorcap-mono")}, true);
    caps.AddOptionsCapability(Key(u"kdrv-driver-pdl"), {V(u"kdrv-driver-pdl", pdl.pdl)}, true);
    caps.AddOptionsCapability(Key(u"kdrv-driver-renderer"), {V(u"kdrv-driver-renderer", pdl.renderer)}, true);
    // With no base bit set there is no option here, and the value is likewise left unset later.
    if (const char16_t* base = BaseKitFor(flags))
        caps.AddOptionsCapability(Key(u"kdrv-basekit"), {V(u"kdrv-basekit", base)}, true);
    // Flags 0x4201 show the three groups together: 0x4000 gives drv-is-inbox, 0x200 gives pdl-ps
    // and 0x1 gives drv-base-unidrv5.
    caps.AddOptionsCapability(Key(u"kdrv-inbox"),
                              {V(u"kdrv-inbox", (flags & 0x4000) ? u"drv-is-inbox" : u"drv-isnot-inbox")}, true);
    caps.AddOptionsCapability(Key(u"kdrv-printer-name"), {PrinterNameValue()}, true);
    const struct {
        const char16_t* feature;
        std::initializer_list<const char16_t*> values;
        bool colorOnly;
    } options[] = {
        {u"kdrv-ui-ok-or-apply-result",
         {u"kdrv-ui-ok-or-apply-accepted", u"kdrv-ui-ok-or-apply-rejected-too-much-devmode-data"}, false},
        {u"kdrv-green-features", {u"green-features-enabled", u"green-features-disabled"}, false},
        {u"kdrv-device-green-banner-page", {u"hide-green-banner-page", u"show-green-banner-page"}, false},
        {u"kdrv-adv-smart-proof", {u"adv-smart-proof-enabled", u"adv-smart-proof-disabled"}, false},
        {u"kdrv-adv-smart-2-up", {u"adv-smart-2-up-enabled", u"adv-smart-2-up-disabled"}, false},
        {u"kdrv-device-black-and-white-only", {u"black-and-white-only-disabled", u"black-and-white-only-enabled"}, true},
        {u"kdrv-ad-color-access-control", {u"Disabled", u"Enabled"}, true},
        {u"kdrv-privileged-color-print", {u"Yes", u"No"}, true},
    };
    // A monochrome product skips the three colorOnly rows, whose features were not declared above;
    // the other five rows apply to every product.
    for (const auto& option : options)
        if (!option.colorOnly || color)
            caps.AddOptionsCapability(Key(option.feature), Values(option.feature, option.values), true);
    // Image compression is not declared by this method. It only receives its values when the
    // integrator already supports it, and SetFixedDefaults repeats the test before choosing a
    // default.
    if (caps.IsSupported(Key(u"kdrv-image-compression"), true, true))
        caps.AddOptionsCapability(
            Key(u"kdrv-image-compression"),
            Values(u"kdrv-image-compression",
                   {u"kdrv-image-compression-disabled", u"kdrv-image-compression-lossless", u"kdrv-image-compression-good",
                    u"kdrv-image-compression-better", u"kdrv-image-compression-best", u"kdrv-image-compression-dynamic"}),
            true);
    // The shutdown check compares the current value with these same three names, so renaming one
    // here means renaming it there.
    caps.AddOptionsCapability(
        Key(u"kdrv-device-bidi-communication"),
        Values(u"kdrv-device-bidi-communication",
               {u"bidi-communication-off", u"bidi-communication-manual", u"bidi-communication-auto"}),
        true);
    caps.AddOptionsCapability(
        Key(u"kdrv-app-defaults-then-xml-pre-config"),
        Values(u"kdrv-app-defaults-then-xml-pre-config",
               {u"apply-app-defaults-after-pre-config", u"apply-app-defaults-before-pre-config"}),
        true);
}

// Writes the values known from the system, driver and product into the list it is given.
// SetFixedDefaults passes the default settings through it first, so both uses get the same values.
void TraditionalWorkflow::SetWorkflowFeatureValues(ListOfFeaturesRef& features) {
    const bool color = IsColorProduct();
    const uint64_t flags = GetDriverCapabilities();
    const PdlNames pdl = PdlFor(flags, color);
    SetOption(features, u"kdrv-operating-system", OperatingSystemValue(OperatingSystem::GetCurrentOS()));
    SetOption(features, u"kdrv-colorcapability", color ? u"drv-colorcap-color" : u"drv-colorcap-mono");
    SetOption(features, u"kdrv-driver-pdl", pdl.pdl);
    SetOption(features, u"creator-name-attributes", pdl.creator);
    features.GetStringFeature(F(u"creator-version-attributes")).SetValue(CreatorVersionText());
    for (const char16_t* name : {u"kdrv-device-check-doc-name-for-color-code", u"kdrv-device-excel-formid-fallback",
                                 u"kdrv-device-remove-delay-print", u"kdrv-device-document-tray-remapping",
                                 u"kdrv-device-secure-print", u"kdrv-device-remove-saved-job",
                                 u"kdrv-device-hide-job-name", u"kdrv-device-configure-job-type-list"})
        features.GetBooleanFeature(F(name)).SetValue(false);
    // Switches on each job-type feature of the table, 14 in all. The prefix test matters in the
    // proof-print row: its first name is set, kdrv-adv-smart-proof is skipped because it takes
    // enabled or disabled values rather than a boolean, and the third slot is null.
    for (const JobTypeFeatures& row : kJobTypeFeatures)
        for (const char16_t* name : row.features)
            if (name && CKString(name).Find(u"kdrv-device-configure-job-type-") == 0)
                features.GetBooleanFeature(F(name)).SetValue(true);
    if (const char16_t* base = BaseKitFor(flags))
        SetOption(features, u"kdrv-basekit", base);
    // Stays false without a printer handle or when the driver query throws, so the feature gets a
    // definite value either way.
    bool wcs = false;
    if (m_hPrinter) {
        try {
            wcs = m_oDriver.IsWcsSupported(m_hPrinter);
        } catch (const KovraException&) {
        }
    }
    features.GetBooleanFeature(F(u"kdrv-wcs-supported")).SetValue(wcs);
    features.GetBooleanFeature(F(u"kdrv-is-application-running-as-admin")).SetValue(IsRunningAsAdministrator());
    SetOption(features, u"kdrv-inbox", (flags & 0x4000) ? u"drv-is-inbox" : u"drv-isnot-inbox");
    features.GetOptionFeature(F(u"kdrv-printer-name")).SetValue(PrinterNameValue(), true, false);
}

// Starts from the derived workflow values and adds the constants that depend on neither system nor
// driver. The capabilities are consulted for features that are present only in some models.
void TraditionalWorkflow::SetFixedDefaults(ListOfFeaturesRef& defaults, ICapabilitiesIntegrator& caps) {
    SetWorkflowFeatureValues(defaults);
    SetOption(defaults, u"creator-name-pdl", u"unknown-application");
    defaults.GetStringFeature(F(u"creator-version-attributes")).SetValue(CreatorVersionText());
    SetOption(defaults, u"kdrv-ui-ok-or-apply-result", u"kdrv-ui-ok-or-apply-accepted");
    SetOption(defaults, u"kdrv-ad-color-access-control", u"Disabled");
    SetOption(defaults, u"kdrv-privileged-color-print", u"Yes");
    defaults.GetStringFeature(F(u"kdrv-ad-color-group-list")).SetValue(CKString());
    // With auto as the default, the shutdown check compares the port's address with the configured
    // one unless the user picks another mode.
    SetOption(defaults, u"kdrv-device-bidi-communication", u"bidi-communication-auto");
    SetOption(defaults, u"kdrv-green-features", u"green-features-enabled");
    SetOption(defaults, u"kdrv-device-green-banner-page", u"show-green-banner-page");
    SetOption(defaults, u"kdrv-adv-smart-proof", u"adv-smart-proof-disabled");
    SetOption(defaults, u"kdrv-adv-smart-2-up", u"adv-smart-2-up-disabled");
    // The three companion settings are touched only when cloud printing itself is supported. The
    // switch follows what the product data reports, while address and company start empty.
    if (caps.IsSupported(Key(u"kdrv-device-cloud-printing"), true, true)) {
        defaults.GetBooleanFeature(F(u"kdrv-device-cloud-printing")).SetValue(GetProductDataObj()->SupportsCloudPrinting());
        defaults.GetStringFeature(F(u"kdrv-device-cloud-printing-url")).SetValue(CKString());
        defaults.GetStringFeature(F(u"kdrv-device-cloud-printing-company-id")).SetValue(CKString());
        defaults.GetIntegerFeature(F(u"kdrv-device-cloud-printing-timeout")).SetValue(30);
    }
    // The default is one of the values added under the same support test, so it is never set
    // without its options.
    if (caps.IsSupported(Key(u"kdrv-image-compression"), true, true))
        SetOption(defaults, u"kdrv-image-compression", u"kdrv-image-compression-disabled");
}
