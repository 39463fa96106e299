#pragma once
// MediaNameCapabilitiesHandler: wherever media becomes supported in a
// collection, the features for choosing media by name become supported
// beside it (kdrv-use-media-by-name, kdrv-media-or-media-key-name,
// kdrv-named-paper-list-origin), the origin gets its two values and the
// default settings are seeded; where media stops being supported in a
// context parent, those capabilities are removed again. It follows the
// capabilities while they are integrated and at every later change.
// The output and application collections are left alone.
//
// THREADING: the thread that owns the data model, inside notification
// delivery.

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureChangeNotification;
class FeatureServices;
class ICapabilitiesIntegrator;
class SourceDataIntegratorInterfaces;

class MediaNameCapabilitiesHandler : public IObserver, public DataSource {
public:
    MediaNameCapabilitiesHandler() = default;
    ~MediaNameCapabilitiesHandler() override = default;

    // SETTINGS_CAPABILITIES, */media, supported changed, at
    // OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC; never withdrawn.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override;
    void UpdateCurrentSettings(FeatureServices& services) override { m_pFeatureServices = &services; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaNameCapabilitiesHandler"); }

    // The collection that holds a media choice: the setting's parent, or
    // its grandparent when the setting is neither media nor media-col.
    static FeatureIdWithContext GetMediaColContext(const FeatureIdWithContext& setting);
    static FeatureIdWithContext GetMediaColContextFromNotification(const FeatureChangeNotification* notification);
    static bool IsFeaturePartOfEffectiveApplicationOrFitToCollection(const FeatureIdWithContext& feature);
    static bool IsFeatureIdAContextParent(const FeatureIdWithContext& feature);
    static bool IsMediaNameSupported(const SharedFeatureIdIndexedSets& features);
    static bool IsMediaOrMediaKeyNameSupported(const SharedFeatureIdIndexedSets& features);
    static bool IsUseMediaByNameSupported(const SharedFeatureIdIndexedSets& features);
    static bool IsMediaOrMediaKeyNameOriginSupported(const SharedFeatureIdIndexedSets& features);

    void RemoveSupportForFeatureCapabilty(const FeatureIdWithContext& feature);
    void AddSupportForMediaNameRelatedFeatures(const SharedFeatureIdIndexedSets& supported,
                                               const FeatureIdWithContext& collection);
    void AddSupportedValuesForMediaOrMediaKeyNameOrigin(const FeatureIdWithContext& collection);
    void AddDefaultValuesForMediaNameRelatedFeatures(const FeatureIdWithContext& collection);

private:
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};
