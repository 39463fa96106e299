#pragma once
// SupportedFeatureNotificationManager: keeps the observers of the managed
// settings instances (default and current settings) informed about the
// child features that context parents support. When a parent's
// supported-features capability changes, when a parent is created or
// becomes specified during an import, and once after the data model is
// populated, it reports FEAT_CHANGE_VALUE_CHANGED for the child settings
// concerned (so that feature handlers fill them in) and withdraws the
// pending notifications of children no longer supported.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/SettingsNotificationManager.h"
#include "toolbox/core/Observer.h"

class SupportedFeatureNotificationManager;

// The two questions this manager asks of an attribute filter (its
// include-all flag and its slot 3); the translators' supported-feature
// filter answers them for any attribute filter.
class SupportedFeatureFilter {
public:
    virtual ~SupportedFeatureFilter() = default;
    virtual bool IsIncludeAll() const = 0;
    virtual bool Accepts(const SettingIdWithContext& setting, bool notAParentFeature) const = 0;
};

// What this manager uses of the data-model feature services, the feature
// policies, the capabilities manager and the settings store, one operation
// each; the data-model manager implements it over them, and the store's
// tests over a small stand-in.
class SupportedFeatureNotificationEnvironment {
public:
    virtual ~SupportedFeatureNotificationEnvironment() = default;

    // Settings of an instance (SETTINGS_CURRENT and SETTINGS_DEFAULT; none
    // for any other): the notification manager of those settings, or null.
    virtual SettingsNotificationManager* GetSettingsOfInstance(const SettingsInstanceId& instance) = 0;
    // SettingsContext::SetSupportedFeatureNotificationManager.
    virtual void SetSupportedFeatureNotificationManagerOfSettings(const SettingsInstanceId& instance,
                                                                  SupportedFeatureNotificationManager* manager) = 0;
    // Settings::IsSpecified.
    virtual bool IsSpecified(const SettingIdWithContext& setting, const SettingsInstanceId& instance) = 0;
    // Settings::GetNumberOfListItems.
    virtual uint32_t GetNumberOfListItems(const SettingIdWithContext& setting, const SettingsInstanceId& instance) = 0;
    // The list value stored for the setting (null when none or not a list);
    // ownAndSpecified: the value is the setting's own and specified.
    virtual const ListValue* GetListValue(const SettingIdWithContext& setting, const SettingsInstanceId& instance,
                                          bool& ownAndSpecified) = 0;
    // Settings::GetRootListOfAttributes.
    virtual const ListValue* GetRootListOfAttributes(const SettingsInstanceId& instance) = 0;
    // Settings::CreateChildSettingId with the CPSS-context mapping.
    virtual std::unique_ptr<SettingIdWithContext> CreateChildSettingId(const SettingIdWithContext& parent,
                                                                       const AttributeId& item,
                                                                       const SettingsInstanceId& instance) = 0;
    // Settings::ReportValuesChanged.
    virtual void ReportValuesChanged(const SetOfSettingIds& settings, const SettingsInstanceId& instance) = 0;
    // The filter for format 201 and features 301 with the settings' contexts value.
    virtual std::unique_ptr<SupportedFeatureFilter> CreateAttributeFilter(const SettingsInstanceId& instance) = 0;

    // Feature policies.
    virtual bool IsManagedParent(const FeatureIdWithContext& feature) = 0;
    virtual bool IsContextParent(const FeatureIdWithContext& feature) = 0;
    virtual bool IsContextParentFeature(const FeatureId& feature) = 0;
    virtual bool IsCpssContextFeature(const FeatureId& feature) = 0;
    virtual bool IsParentFeature(const FeatureId& feature) = 0;

    // Capabilities manager.
    virtual void SetSupportedFeatureNotificationManagerOfCapabilities(SupportedFeatureNotificationManager* m) = 0;
    // ICapabilitiesIntegrator slots 54 (with true, true) and 1 (with true).
    virtual bool IsSupported(const SettingIdWithContext& setting) = 0;
    virtual SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting) = 0;
    // The feature sets of the parent's CAPTYPE_SUPPORTED_FEATURES reference,
    // read at once: they may share the capabilities' own cached set, which
    // the caller neither changes nor keeps.
    virtual SharedFeatureIdIndexedSets GetSupportedFeaturesReference(const FeatureIdWithContext& parent) = 0;

    // DataModelObserverInterfaces slots 2 and 5.
    virtual void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                  const SettingIdWithContext& setting, const FeatureChangeId& change,
                                  unsigned priority) = 0;
    virtual void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                    const SettingIdWithContext& setting, const FeatureChangeId& change,
                                    unsigned priority) = 0;
};

class SupportedFeatureNotificationManager : public IObserver {
public:
    explicit SupportedFeatureNotificationManager(SupportedFeatureNotificationEnvironment& environment);
    ~SupportedFeatureNotificationManager() override;
    SupportedFeatureNotificationManager(const SupportedFeatureNotificationManager&) = delete;
    SupportedFeatureNotificationManager& operator=(const SupportedFeatureNotificationManager&) = delete;

    // Handles bundles: parents created or specified during an import.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;

    SettingsNotificationManager* GetSettingsOfInstance(const SettingsInstanceId& instance);
    void AttachToSettings(const SettingsInstanceId& instance);
    void AddManagedSettingsInstance(const SettingsInstanceId& instance);
    const std::vector<SettingsInstanceId>& GetManagedSettingsInstances() const noexcept { return m_vManaged; }
    // Reports the supported features that the populated settings lack.
    void SynchronizeSettingsInstance(const SettingsInstanceId& instance);
    // From the capabilities manager: the supported-features capability of parent changed.
    void SupportedFeaturesHaveChanged(const SettingIdWithContext& parent, const SetOfSettingIds& supported,
                                      const SetOfSettingIds& unsupported);
    // Adds the supported child settings of a specified context parent; the
    // answer flag tells whether the list is a list of values (of collections).
    void CollectSupportedChildSettings(const SettingIdWithContext& parent, bool parentSpecified,
                                       const ListValue& list, const SupportedFeatureFilter& filter,
                                       SetOfSettingIds& result, bool& isListOfValues);

    void SetupBeforeTranslatorImport(const SettingsInstanceId& instance, const SupportedFeatureFilter& filter);
    void CleanUpAfterTranslatorImport(const SettingsInstanceId& instance, const SupportedFeatureFilter& filter);
    bool IsImportRunning() const noexcept { return m_bImportRunning; }

private:
    void ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(const SettingsInstanceId& instance,
                                                                      const SetOfSettingIds& parents);
    void ReportSupportedChangesForListItems(SettingsNotificationManager& settings, const SettingsInstanceId& instance,
                                            const SettingIdWithContext& parent, const SetOfSettingIds& supported,
                                            const SetOfSettingIds& unsupported, uint32_t level);
    void CollectUnsetSupportedFeatures(const SettingsInstanceId& instance, const FeatureIdWithContext& context,
                                       const SettingIdWithContext& parent, const ListValue& list, bool unspecified,
                                       SetOfSettingIds& result);
    // The feature numbers present at one level, sorted, each once.
    using PresentFeatures = std::vector<int32_t>;
    void CollectPresentFeatures(const SettingsInstanceId& instance, const FeatureIdWithContext& context,
                                const SettingIdWithContext& parent, const ListValue& list, bool unspecified,
                                PresentFeatures& present, SetOfSettingIds& result);

    SupportedFeatureNotificationEnvironment& m_environment;
    std::vector<SettingsInstanceId> m_vManaged;
    bool m_bImportRunning = false;
};
