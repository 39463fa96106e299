#pragma once
// DataModelFeatureServices: the feature-access half of FeatureServices,
// built entirely on the accessors that return the parts of the data model
// (capabilities, default settings, current settings, observer managers,
// transaction manager, feature policies). The data-model manager derives
// from it, implements the accessors and the operations left open here, and
// hands this part out as the model's FeatureServices.
//
// The one state of its own is the bundle of collaborators that every
// feature handle carries, made on first use and kept for the object's
// lifetime; it binds the current settings, so no handle may be asked for
// before the parts exist.
//
// THREADING: the thread that owns the data model; nothing here locks.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/IDefaultValuesProvider.h"
#include "modellib/datamodel/SettingsNotificationManager.h"

class SettingsFeatureRefAdapter;

class DataModelFeatureServices : public FeatureServices, public IDefaultValuesProvider, public IAttributeFilterCreator {
public:
    DataModelFeatureServices();
    ~DataModelFeatureServices() override;
    DataModelFeatureServices(const DataModelFeatureServices&) = delete;
    DataModelFeatureServices& operator=(const DataModelFeatureServices&) = delete;

    void RegisterObserver(IObserver& observer, const EventId& event, unsigned priority) override;
    void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority) override;
    void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          unsigned priority) override;
    // One (instance, change) pair of RegisterObservers.
    using InstanceAndChange = FeatureChangeObserverManager::InstanceAndChange;
    // RegisterObserver for each pair in turn, every registration on one copy
    // of the setting and one ref of the observer. `made` counts the
    // registrations made, so that a failure leaves the caller knowing which
    // of them exist.
    void RegisterObservers(IObserver& observer, const SettingIdWithContext& setting,
                           const InstanceAndChange* pairs, size_t count, unsigned priority, unsigned& made);
    // The same with the caller's ref of its observer and the caller's copy
    // of the setting, which the registrations share (nothing may change it
    // afterwards). `leavePending` as FeatureChangeObserverManager::RegisterObservers.
    void RegisterObservers(const SharedPtr<ObserverRef>& ref, const SharedPtr<SettingIdWithContext>& setting,
                           const InstanceAndChange* pairs, size_t count, unsigned& made, bool leavePending = false);
    // The same for a group checked once (ObserverManager::CheckedPairs).
    using CheckedPairs = FeatureChangeObserverManager::CheckedPairs;
    void RegisterObservers(const SharedPtr<ObserverRef>& ref, const SharedPtr<SettingIdWithContext>& setting,
                           const CheckedPairs& group, unsigned& made, bool leavePending = false);
    // Room for `count` more exactly registered subjects of feature changes,
    // and the number of them registered.
    void ReserveFeatureChangeSubjects(size_t count);
    size_t GetNumberOfFeatureChangeSubjects();
    // The number of them that take room (ObserverManager::GetNumberOfLinkedExactSubjects).
    size_t GetNumberOfLinkedFeatureChangeSubjects();
    // The room of the feature-change registry (the subjects it holds before
    // it grows) and room for `count` subjects in all.
    size_t GetFeatureChangeSubjectRoom();
    void ReserveFeatureChangeRoom(size_t count);
    // UnregisterObserver for the first `count` pairs in turn, each tried
    // even when one before it failed; the first failure is rethrown after.
    void UnregisterObservers(IObserver& observer, const SettingIdWithContext& setting,
                             const InstanceAndChange* pairs, size_t count, unsigned priority);
    void UnregisterObserver(IObserver& observer, const EventId& event, unsigned priority) override;
    void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                            const SettingIdWithContext& setting, const FeatureChangeId& change,
                            unsigned priority) override;
    void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                            const SettingIdWithContext& setting, unsigned priority) override;
    void ProcessEvent(const EventNotification& notification) override;
    void WithdrawObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority) override;
    void RestoreObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                         const FeatureChangeId& change, unsigned priority) override;
    void RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                 const SettingIdWithContext& setting, unsigned priority) override;
    void UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                   const SettingIdWithContext& setting, unsigned priority) override;
    void RegisterForUpgradeEvent(IObserver& observer, unsigned priority) override;
    void UnregisterForUpgradeEvent(IObserver& observer, unsigned priority) override;
    void BeginMassSet() override;
    void EndMassSet() override;

    bool IsFeatureSupported(const FeatureIdWithContext& feature, bool useCache) override;
    ListOfFeaturesRef GetFeatures(const FeatureId& feature) override;
    ListOfFeaturesRef GetFeatures() override;
    std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& feature) override;
    ListOfFeaturesRef GetListOfFeatures(const FeatureIdWithContext& feature) override;
    ListOfValuesRef GetListOfValues(const FeatureIdWithContext& feature) override;
    BooleanFeatureRef GetBooleanFeature(const FeatureIdWithContext& feature) override;
    IntegerFeatureRef GetIntegerFeature(const FeatureIdWithContext& feature) override;
    DimensionFeatureRef GetDimensionFeature(const FeatureIdWithContext& feature) override;
    OptionFeatureRef GetOptionFeature(const FeatureIdWithContext& feature) override;
    RangeFeatureRef GetRangeFeature(const FeatureIdWithContext& feature) override;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(const FeatureIdWithContext& feature) override;
    ResolutionFeatureRef GetResolutionFeature(const FeatureIdWithContext& feature) override;
    BytesFeatureRef GetBytesFeature(const FeatureIdWithContext& feature) override;
    DateTimeFeatureRef GetDateTimeFeature(const FeatureIdWithContext& feature) override;
    StringFeatureRef GetStringFeature(const FeatureIdWithContext& feature) override;
    void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce) override;
    void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts,
        DataModelIds::IncludeOrExcludeFeaturesEnum features) override;
    std::unique_ptr<KpifTranslator> GetKpifTranslator(
        DataModelIds::FeaturesParticipatingInFormatEnum participation) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
        DataModelIds::FeaturesParticipatingInFormatEnum participation) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
        DataModelIds::FeaturesParticipatingInFormatEnum participation, DefaultSettingsEnum kind) override;
    void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) override;
    // Components of the context whose feature is a list of values are
    // replaced by the corresponding context feature where there is one.
    std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& feature) const override;
    // A failure part way leaves the settings as they were (the transaction
    // closes with undo) and ends the mass set.
    void SetToDefaultValues(const SetOfSettingIds& settings,
                            DataModelIds::FeaturesParticipatingInFormatEnum participation,
                            DataModelIds::IncludeOrExcludeContextsEnum contexts,
                            DataModelIds::IncludeOrExcludeFeaturesEnum features) override;
    void RecordTransactions() override;
    bool CanUndo() const override;
    std::unique_ptr<TransactionRef> GetOpenTransactionRef() override;
    std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() override;
    void UndoLastTransaction() override;
    bool IsFeatureStateOnly(const FeatureIdWithContext& feature) const override;
    void NotifyObservers() override;
    // The media handler the model's creator made for it (not owned).
    MediaHandler* GetMediaHandlerRef() override { return m_pMediaHandler; }
    void SetMediaHandler(MediaHandler* handler) noexcept { m_pMediaHandler = handler; }

    // The handle's default (IDefaultValuesProvider); may be empty.
    std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(const FeatureIdWithContext& feature) override;

    // Handles over another settings instance (the root feature 2 without a
    // feature): they read and write those settings, not the current ones.
    ListOfFeaturesRef GetFeaturesFromSettings(const FeatureId& feature, Settings& settings);
    ListOfFeaturesRef GetFeaturesFromSettings(Settings& settings);
    void GetAllSupportedContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts);
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) const;
    // Imports the current settings that the filter takes into the target.
    void AssignCurrentSettingsToThisSettings(Settings& target,
                                             DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                             DataModelIds::IncludeOrExcludeFeaturesEnum features);

    // Guards over the current settings' notifications for SETTINGS_CURRENT;
    // empty for any other instance.
    std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr(const SettingsInstanceId& instance);
    std::unique_ptr<DisableSettingsNotifications> GetDisableSettingsNotificationsAutoPtr(
        const SettingsInstanceId& instance);

protected:
    // Made on first use from this object and its accessors.
    const FeatureRefComponents& GetFeatureRefComponents();

private:
    // The bundle over another settings instance (kept while this object lives).
    const FeatureRefComponents& GetFeatureRefComponentsFor(Settings& settings);

    std::unique_ptr<SettingsFeatureRefAdapter> m_pCurrentSettingsAdapter;
    std::map<const Settings*, std::pair<std::unique_ptr<SettingsFeatureRefAdapter>,
                                        std::unique_ptr<FeatureRefComponents>>> m_mapOtherSettings;
    std::unique_ptr<FeatureRefComponents> m_pFeatureRefComponents;
    MediaHandler* m_pMediaHandler = nullptr;
};
