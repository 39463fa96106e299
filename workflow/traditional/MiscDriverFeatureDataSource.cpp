#include "workflow/traditional/MiscDriverFeatureDataSource.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

using namespace DataModelIds;
using namespace WorkflowTables;

namespace {

const FeatureIdWithContext& Job() {
    static const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
    return job;
}

std::vector<ValueId> Values(const char16_t* feature, std::initializer_list<const char16_t*> names) {
    std::vector<ValueId> values;
    for (const char16_t* name : names)
        values.push_back(V(feature, name));
    return values;
}

bool EnglishPaperSizes() {
    try {
        return OperatingSystem().UseEnglishPaperSizes();
    } catch (const KovraException&) {
        return false;
    }
}

// `f` at the path's end, below the context.
FeatureIdWithContext Below(const FeatureIdWithContext& context, const char16_t* name) {
    FeatureIdWithContext key = context;
    key.PushFeature(F(name));
    return key;
}

}  // namespace

MiscDriverFeatureDataSource::MiscDriverFeatureDataSource(ProductData* productData) : m_pProductData(productData) {}

MiscDriverFeatureDataSource::~MiscDriverFeatureDataSource() = default;

bool MiscDriverFeatureDataSource::Supported(const FeatureIdWithContext& feature) {
    return m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(feature, true, true);
}

uint64_t MiscDriverFeatureDataSource::PdlFlags() {
    if (m_bPdlFlagsSet)
        return m_ullPdlFlags;
    if (!m_pProductData || !m_pProductData->GetAssociatedPrinterHandle())
        return 0;
    try {
        return PrintDriver().GetDriverCapability(m_pProductData->GetAssociatedPrinterHandle(), 1984);
    } catch (const KovraException&) {
        return 0;
    }
}

void MiscDriverFeatureDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    m_pObservers = &observers;
    for (const char16_t* name : {u"sheet-collate", u"kdrv-ms-copies", u"copies"})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Key(name),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void MiscDriverFeatureDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    m_pIntegrator = &integrator;
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();

    // 1. fit to page
    caps.AddListOfFeaturesSupportedCapability(Job(), std::vector<FeatureId>{F(u"kdrv-fit-force-to-page")}, true);
    caps.AddListOfFeaturesRequiredCapability(Job(), std::vector<FeatureId>{F(u"kdrv-fit-force-to-page")}, true);
    caps.AddOptionsCapability(Key(u"kdrv-fit-force-to-page"),
                              Values(u"kdrv-fit-force-to-page", {u"auto-scale", u"no-scale", u"manual-scale"}), true);
    defaults.GetOptionFeature(F(u"kdrv-fit-force-to-page")).SetValue(V(u"kdrv-fit-force-to-page", u"no-scale"), true,
                                                                     false);
    // 2. access and verification
    if (Supported(Path({u"installable-options-actual-col", u"installable-authentication-module-actual"}))) {
        caps.AddListOfFeaturesSupportedCapability(Job(), std::vector<FeatureId>{F(u"kdrv-access-and-verification")},
                                                  true);
        defaults.GetBooleanFeature(F(u"kdrv-access-and-verification")).SetValue(false);
    }
    // 3. colour output correction, black configuration
    if (Supported(Key(u"color-adjustment-set"))) {
        ColorOutputCorrection(true);
        if (Supported(Key(u"undefined-source-gray-text"))) {
            caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-black-configuration"), true);
            caps.AddListOfFeaturesRequiredCapability(Job(), F(u"kdrv-black-configuration"), true);
            caps.AddOptionsCapability(
                Key(u"kdrv-black-configuration"),
                Values(u"kdrv-black-configuration",
                       {u"use-rgb-color-settings", u"use-cmyk-color-settings", u"use-gray-settings"}),
                true);
            defaults.GetOptionFeature(F(u"kdrv-black-configuration"))
                .SetValue(V(u"kdrv-black-configuration", u"use-gray-settings"), true, false);
        }
    }
    // 4-7. image-shift units
    const FeatureIdWithContext overrides = Key(u"page-overrides");
    if (Supported(Key(u"pre-cut-tabs-image-shift")))
        ImageShiftUnits(Job(), false);
    if (Supported(Key(u"pre-cut-tabs-image-shift")))
        ImageShiftUnits(overrides, false);
    if (Supported(Key(u"x-side1-image-shift")))
        ImageShiftUnits(Job(), Supported(Key(u"y-side1-image-shift")));
    if (Supported(Path({u"page-overrides", u"x-side1-image-shift"})))
        ImageShiftUnits(overrides, Supported(Path({u"page-overrides", u"y-side1-image-shift"})));
    // 8. form image-shift units
    if (Supported(Key(u"forms-col"))) {
        caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-form-image-shift-units"), true);
        caps.AddListOfFeaturesRequiredCapability(Job(), F(u"kdrv-form-image-shift-units"), true);
        caps.AddOptionsCapability(Key(u"kdrv-form-image-shift-units"),
                                  Values(u"kdrv-form-image-shift-units", {u"drv-units-inches", u"drv-units-millimeters"}),
                                  true);
        defaults.GetOptionFeature(F(u"kdrv-form-image-shift-units"))
            .SetValue(V(u"kdrv-form-image-shift-units",
                        EnglishPaperSizes() ? u"drv-units-inches" : u"drv-units-millimeters"),
                      true, false);
    }
    // 9. separator sheets
    if (Supported(Key(u"interleaved-sheets-col")))
        SeparatorSheets();
    // 10. black-and-white synchronisation
    BlackAndWhiteSync();
}

void MiscDriverFeatureDataSource::ImageShiftUnits(const FeatureIdWithContext& context, bool withOptions) {
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    std::vector<FeatureId> supported{F(u"kdrv-image-shift-units")};
    if (withOptions)
        supported.push_back(F(u"kdrv-image-shift-options"));
    caps.AddListOfFeaturesSupportedCapability(context, supported, true);
    caps.AddListOfFeaturesRequiredCapability(context, std::vector<FeatureId>{F(u"kdrv-image-shift-units")}, true);
    caps.AddOptionsCapability(Below(context, u"kdrv-image-shift-units"),
                              Values(u"kdrv-image-shift-units", {u"drv-units-inches", u"drv-units-millimeters"}), true);
    const ListOfFeaturesRef supplemental = m_pIntegrator->GetSupplementalDefaultSettings();
    supplemental.GetOptionFeature(Below(context, u"kdrv-image-shift-units"))
        .SetValue(V(u"kdrv-image-shift-units", EnglishPaperSizes() ? u"drv-units-inches" : u"drv-units-millimeters"),
                  true, false);
    if (withOptions)
        caps.AddOptionsCapability(
            Below(context, u"kdrv-image-shift-options"),
            Values(u"kdrv-image-shift-options",
                   {u"image-shift-independent", u"image-shift-mirror-x", u"image-shift-mirror-y",
                    u"image-shift-mirror-both", u"image-shift-mirror-x-tandem-y", u"image-shift-mirror-y-tandem-x",
                    u"image-shift-tandem-x", u"image-shift-tandem-y", u"image-shift-tandem-both"}),
            true);
}

void MiscDriverFeatureDataSource::ColorOutputCorrection(bool initialRun) {
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-color-output-correction"), true);
    caps.AddListOfFeaturesRequiredCapability(Job(), F(u"kdrv-color-output-correction"), true);
    std::vector<ValueId> adjustments;
    caps.GetOptions(Key(u"color-adjustment-set"), adjustments);
    const bool dropNone = m_pProductData && m_pProductData->GetControllerFamily(true) == ProductData::kValueZandrel &&
                          (PdlFlags() & (0x40 | 0x80)) != 0;
    const FeatureId correction = F(u"kdrv-color-output-correction");
    std::vector<ValueId> options;
    bool srgb = false;
    for (const ValueId& value : adjustments) {
        const CKString& name = value.GetValueName();
        if (name == u"none" && dropNone)
            continue;
        if (name == u"simulate-srgb-display" || name == u"srgb-display")
            srgb = true;
        options.push_back(caps.GetValueIdForStringValue(correction, name));
    }
    const ValueId custom = V(u"color-adjustment-set", u"kdrv-custom-color-correction");
    if (initialRun)
        caps.AddOptionsCapability(Key(u"color-adjustment-set"), {custom}, true);
    if (srgb && Supported(Key(u"undefined-spot-color-text")))
        options.push_back(V(u"kdrv-color-output-correction", u"kdrv-custom-color-correction"));
    if (initialRun)
        m_pIntegrator->GetDefaultSettings().GetOptionFeature(F(u"color-adjustment-set")).SetValue(custom, true, false);
    options.push_back(V(u"kdrv-color-output-correction", u"kdrv-use-printer-control-panel-setting"));
    const CKString productId = m_pProductData ? m_pProductData->GetPrinterProductUniqueId() : CKString();
    if (productId == u"PW30" || productId == u"PS20")
        options.push_back(V(u"kdrv-color-output-correction", u"kdrv-press-match"));
    if (productId == u"3324")
        for (int i = 1; i <= 20; ++i)
            options.push_back(ValueId(correction, CKString(u"kdrv-custom-vcd-") + CKString::FromUtf8(std::to_string(i))));
    caps.AddOptionsCapability(Key(u"kdrv-color-output-correction"), options, false);
    m_pIntegrator->GetDefaultSettings().GetOptionFeature(correction).SetValue(
        V(u"kdrv-color-output-correction", u"automatic"), true, false);
    if (initialRun && m_pObservers)
        m_pObservers->RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Key(u"color-adjustment-set"),
                                       FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void MiscDriverFeatureDataSource::SeparatorSheets() {
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const bool full = Supported(Key(u"job-sheets-col"));
    const FeatureIdWithContext separator = Key(u"kdrv-separator-col");
    const FeatureIdWithContext separatorMedia = Path({u"kdrv-separator-col", u"media-col"});
    caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-separator-col"), true);
    caps.AddListOfFeaturesSupportedCapability(
        separator,
        std::vector<FeatureId>{F(full ? u"kdrv-tuvrel-separator" : u"kdrv-transparency-separator"), F(u"media-col")},
        true);
    const ListOfFeaturesRef supplemental = m_pIntegrator->GetSupplementalDefaultSettings();
    const auto inputTray = [&]() {
        caps.AddListOfFeaturesSupportedCapability(separatorMedia, F(u"input-tray"), true);
        caps.AddListOfFeaturesRequiredCapability(separatorMedia, F(u"input-tray"), true);
        supplemental.GetOptionFeature(Path({u"interleaved-sheets-col", u"media-col", u"input-tray"}))
            .SetValue(V(u"input-tray", u"tray-1"), true, false);
    };
    const auto trayFeed = [&]() {
        if (!Supported(Path({u"interleaved-sheets-col", u"media-col", u"tray-feed"})))
            return;
        caps.AddListOfFeaturesSupportedCapability(separatorMedia, F(u"tray-feed"), true);
        caps.AddOptionsCapability(Below(separatorMedia, u"tray-feed"), Values(u"tray-feed", {u"manual", u"stack"}),
                                  true);
    };
    if (!full) {
        if (Supported(Path({u"interleaved-sheets-col", u"media-col", u"input-tray"})))
            inputTray();
        trayFeed();
        if (Supported(Path({u"interleaved-sheets-col", u"media-col", u"media-color"})))
            caps.AddListOfFeaturesSupportedCapability(separatorMedia, F(u"media-color"), true);
        caps.AddOptionsCapability(
            Below(separator, u"kdrv-transparency-separator"),
            Values(u"kdrv-transparency-separator", {u"transparency-separator-blank", u"transparency-separator-printed"}),
            true);
    } else {
        inputTray();
        trayFeed();
        std::vector<ValueId> values;
        if (Supported(Key(u"interleaved-sheets-col")))
            values.push_back(V(u"kdrv-tuvrel-separator", u"separator-end-of-page"));
        if (Supported(Key(u"job-sheets-col")))
            values.push_back(V(u"kdrv-tuvrel-separator", u"separator-end-of-job"));
        if (Supported(Key(u"separator-sheets")))
            values.push_back(V(u"kdrv-tuvrel-separator", u"separator-end-of-set"));
        caps.AddOptionsCapability(Below(separator, u"kdrv-tuvrel-separator"), values, true);
    }
    RuleSets::RuleFrame frame(m_pIntegrator->GetConstraintsIntegrator(),
                              full ? SeparatorRules::kFull : SeparatorRules::kTransparency,
                              RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, full ? 15 : 10);
}

void MiscDriverFeatureDataSource::BlackAndWhiteSync() {
    if (!m_pProductData)
        return;
    CKString color;
    const CKString productId = m_pProductData->GetPrinterProductUniqueId();
    if (!m_pProductData->GetInfo(ProductData::eInfoColorCapable, color) || color != u"Color" ||
        !m_pProductData->IsAcceptableMinimumKCPTLevel(1.0) || productId == u"RBQJ" || productId == u"RFQN")
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const std::vector<FeatureId> features{F(u"kdrv-dev-sync-app-and-driver-black-and-white"),
                                          F(u"kdrv-sync-app-and-driver-black-and-white")};
    caps.AddListOfFeaturesSupportedCapability(Job(), features, true);
    caps.AddListOfFeaturesRequiredCapability(Job(), features, true);
    for (const FeatureId& feature : features) {
        const CKString& name = feature.GetUniqueName();
        caps.AddOptionsCapability(FeatureIdWithContext(feature),
                                  {ValueId(feature, CKString(u"sync-bw-on")), ValueId(feature, CKString(u"sync-bw-off"))},
                                  true);
        m_pIntegrator->GetDefaultSettings().GetOptionFeature(feature).SetValue(ValueId(feature, CKString(u"sync-bw-off")),
                                                                              true, false);
        (void)name;
    }
    const RuleSets::NotationEnvironment environment;
    m_pIntegrator->GetConstraintsIntegrator().AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            RuleSets::ParseRuleCondition("`kdrv-dev-sync-app-and-driver-black-and-white` = `sync-bw-on`", environment),
            RuleSets::ParseRuleCondition("`kdrv-sync-app-and-driver-black-and-white` = `sync-bw-on`", environment),
            ConstraintMkIIOptions())));
}

void MiscDriverFeatureDataSource::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pIntegrator)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CAPABILITIES)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (setting.IsEqual(Key(u"copies")) || setting.IsEqual(Key(u"kdrv-ms-copies"))) {
            int32_t low = 0, copiesMax = 0, msLow = 0, msMax = 0;
            caps.GetIntegerRange(Key(u"copies"), low, copiesMax);
            caps.GetIntegerRange(Key(u"kdrv-ms-copies"), msLow, msMax);
            if (!(caps.IsFeatureRequired(Key(u"copies"), true) && copiesMax <= msMax)) {
                caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-copies-selection"), true);
                caps.AddOptionsCapability(Key(u"kdrv-copies-selection"),
                                          Values(u"kdrv-copies-selection", {u"Use-Application-Copies",
                                                                            u"Override-Application-Copies",
                                                                            u"Printer-Default-Copies"}),
                                          true);
                m_pIntegrator->GetDefaultSettings()
                    .GetOptionFeature(F(u"kdrv-copies-selection"))
                    .SetValue(V(u"kdrv-copies-selection", u"Use-Application-Copies"), true, false);
            }
        } else if (setting.IsEqual(Key(u"sheet-collate"))) {
            if (!caps.IsFeatureRequired(Key(u"sheet-collate"), true)) {
                caps.AddListOfFeaturesSupportedCapability(Job(), F(u"kdrv-collation-selection"), true);
                caps.AddOptionsCapability(
                    Key(u"kdrv-collation-selection"),
                    Values(u"kdrv-collation-selection", {u"selected-application-collation", u"selected-printer-default",
                                                         u"selected-collated", u"selected-uncollated"}),
                    true);
                m_pIntegrator->GetDefaultSettings()
                    .GetOptionFeature(F(u"kdrv-collation-selection"))
                    .SetValue(V(u"kdrv-collation-selection", u"selected-application-collation"), true, false);
            }
        } else if (setting.IsEqual(Key(u"color-adjustment-set"))) {
            ColorOutputCorrection(false);
        }
    }
}
