#include "workflow/traditional/RotateImage180Handler.h"

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/TextResourceLoader.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

using namespace DataModelIds;
using namespace WorkflowTables;

namespace {

FeatureIdWithContext MediaSizeOption() { return Path({u"media-col", u"kdrv-media-size-option"}); }

const struct {
    const char16_t* feature;
    std::initializer_list<const char16_t*> values;
} kOptions[] = {
    {u"kdrv-orientation", {u"orientation-portrait", u"orientation-landscape", u"orientation-portrait-and-landscape"}},
    {u"kdrv-intelligent-rotation", {u"intelligent-rotation-enable", u"intelligent-rotation-disable"}},
    {u"kdrv-subsequent-rotation", {u"subsequent-rotation-enable", u"subsequent-rotation-disable"}},
};

}  // namespace

RotateImage180Handler::RotateImage180Handler(ProductData* productData) : m_pProductData(productData) {}

RotateImage180Handler::~RotateImage180Handler() = default;

void RotateImage180Handler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), MediaSizeOption(),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    observers.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Key(u"page-rotation"),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
}

void RotateImage180Handler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    m_pIntegrator = &integrator;
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(FeatureId(FEATURE_KDRV_JOB)),
        std::vector<FeatureId>{F(u"kdrv-orientation"), F(u"kdrv-intelligent-rotation"), F(u"kdrv-subsequent-rotation")},
        true);
    for (const auto& option : kOptions) {
        std::vector<ValueId> values;
        for (const char16_t* value : option.values)
            values.push_back(V(option.feature, value));
        caps.AddOptionsCapability(Key(option.feature), values, true);
    }
    const bool lumtar = m_pProductData && m_pProductData->GetControllerFamily(true) == ProductData::kValueLumtar;
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    const auto set = [&defaults](const char16_t* feature, const char16_t* value) {
        defaults.GetOptionFeature(F(feature)).SetValue(V(feature, value), true, false);
    };
    set(u"kdrv-intelligent-rotation", lumtar ? u"intelligent-rotation-disable" : u"intelligent-rotation-enable");
    set(u"kdrv-subsequent-rotation", u"subsequent-rotation-disable");
    set(u"kdrv-sizes-to-rotate", u"sef-paper-only");
    set(u"kdrv-orientation", u"orientation-portrait-and-landscape");
}

void RotateImage180Handler::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pIntegrator)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (setting.IsEqual(MediaSizeOption())) {
            std::vector<ValueId> sizes;
            caps.GetOptions(MediaSizeOption(), sizes);
            std::vector<ValueId> values;
            for (const ValueId& size : sizes)
                values.push_back(caps.GetValueIdForStringValue(F(u"kdrv-sizes-to-rotate"), size.GetValueName()));
            const ValueId sef = V(u"kdrv-sizes-to-rotate", u"sef-paper-only");
            const ValueId all = V(u"kdrv-sizes-to-rotate", u"all-paper-sizes");
            values.push_back(sef);
            values.push_back(all);
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_KDRV_JOB)),
                                                      F(u"kdrv-sizes-to-rotate"), true);
            caps.AddOptionsCapability(Key(u"kdrv-sizes-to-rotate"), values, true);
            caps.ChangeValueDisplayString(sef, TextResourceLoader::LoadStringW(kTextSefPaperOnly));
            caps.ChangeValueDisplayString(all, TextResourceLoader::LoadStringW(kTextAllPaperSizes));
        } else if (setting.IsEqual(Key(u"page-rotation")) && m_pFeatureServices) {
            const bool rotate = m_pFeatureServices->GetOptionFeature(Key(u"page-rotation")).GetValue() ==
                                V(u"page-rotation", u"rotate-180");
            const auto set = [this](const char16_t* feature, const char16_t* value) {
                m_pFeatureServices->GetOptionFeature(Key(feature)).SetValue(V(feature, value), true, false);
            };
            if (rotate) {
                set(u"kdrv-intelligent-rotation", u"intelligent-rotation-disable");
                set(u"kdrv-subsequent-rotation", u"subsequent-rotation-enable");
                set(u"kdrv-sizes-to-rotate", u"all-paper-sizes");
                set(u"kdrv-orientation", u"orientation-portrait-and-landscape");
            } else {
                set(u"kdrv-intelligent-rotation", u"intelligent-rotation-disable");
                set(u"kdrv-subsequent-rotation", u"subsequent-rotation-disable");
            }
        }
    }
}
