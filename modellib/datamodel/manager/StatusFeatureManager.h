#pragma once
// StatusFeatureManager: the capabilities of status features (features that
// report device state rather than choices): whatever values are present in
// the status settings, which are the active default settings until
// population has filled the current settings, and the current settings from
// then on.
//
// Every settings instance carries a pointer to the status feature manager
// that provides its status values; when such an instance reports value
// changes, the manager reports the capability changes that follow from them
// (ReportCapabilitiesChangesForAnyStatusFeatureValueChanges). The pointers
// it installs are withdrawn when it is destroyed.
//
// THREADING: the thread that owns the data model.

#include <cstdint>

#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/SettingsReferences.h"

class DefaultSettings;
class FeaturePolicies;
class IListOfFeaturesNotifier;
class Settings;

// Gathers the changed settings that are status features, one feature set
// per parent context (the context without its list-item ids).
class StatusFeatureNotifier : public SettingIdWithContextOperator {
public:
    StatusFeatureNotifier(const FeaturePolicies& policies, ListOfFeaturesSetCache& parents) noexcept
        : m_rPolicies(policies), m_rParents(parents)
    {
    }
    using SettingIdWithContextOperator::operator();
    void operator()(const SharedPtr<SettingIdWithContext>& setting) const override;

private:
    const FeaturePolicies& m_rPolicies;
    ListOfFeaturesSetCache& m_rParents;
};

class StatusFeatureManager {
public:
    // Makes itself the status provider of the standard and the overridden
    // default settings.
    StatusFeatureManager(const FeaturePolicies& policies, IListOfFeaturesNotifier* notifier,
                         Settings& capabilitySettings, DefaultSettings& defaults, Settings& current);
    ~StatusFeatureManager();
    StatusFeatureManager(const StatusFeatureManager&) = delete;
    StatusFeatureManager& operator=(const StatusFeatureManager&) = delete;

    // Population has filled the current settings: they become the status
    // settings for good.
    void UseCurrentSettingsForStatus();
    bool IsCurrentReady() const noexcept { return m_bCurrentReady; }

    bool IsStatusValueSpecified(const SettingIdWithContext& setting) const;
    bool IsStatusValueSpecified(const FeatureIdWithContext& context, const FeatureId& feature) const;
    // The specified status-feature members of the collection.
    void ForEachStatusValue(const FeatureIdWithContext& collection, FeatureIdSharedPtrSet& members) const;
    bool IsStatusProviderFor(const SettingsInstanceId& instance, DefaultSettingsEnum kind) const;

    // The capability changes that value changes of status features bring:
    // their parents' supported lists gained them (told to the list-of-
    // features notifier), and their capabilities changed in value.
    void ReportCapabilitiesChangesForAnyStatusFeatureValueChanges(const SettingsInstanceId& instance,
                                                                  const SetOfSettingIds& changed);
    // The same for the change of one setting; nothing is gathered when it
    // is no status feature.
    void ReportCapabilitiesChangesForStatusFeatureValueChange(const SettingsInstanceId& instance,
                                                             const SharedPtr<SettingIdWithContext>& changed);
    // The values present for the feature, each once, in LessThan order.
    ListOfValuesSettingsReference GetSupportedValues(const FeatureIdWithContext& feature, bool* found) const;
    // Folded over the values present: options and strings 0 to their text
    // length, integers their value, ranges their bounds, bytes 0 to their size.
    bool GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const;

    // The questions of the capabilities manager: a status feature is
    // supported where its value is specified in the status settings.
    bool IsSupported(const FeatureIdWithContext& feature) const { return IsStatusValueSpecified(feature); }
    SharedFeatureIdSet GetSupportedStatusFeatures(const FeatureIdWithContext& collection) const;

    // The status settings.
    const Settings& GetStatusSettings() const;

private:
    bool m_bCurrentReady = false;
    const FeaturePolicies* m_pPolicies;
    IListOfFeaturesNotifier* m_pNotifier;
    Settings* m_pCapabilitySettings;
    DefaultSettings* m_pDefaults;
    Settings* m_pCurrent;
};
