#pragma once
// DataModelObserverInterfaces: how observers register with a data model for
// events, feature changes and upgrades. The data sources receive it while a
// model is populated; the feature services implement it.
//
// THREADING: the thread that owns the data model.

#include "modellib/datamodel/EventId.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingsInstanceId.h"

class IObserver;

class DataModelObserverInterfaces {
public:
    virtual ~DataModelObserverInterfaces() = default;

    // An event of the data model.
    virtual void RegisterObserver(IObserver& observer, const EventId& event, unsigned priority) = 0;
    // Changes of one kind to a setting of a settings instance.
    virtual void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                  const SettingIdWithContext& setting, const FeatureChangeId& change,
                                  unsigned priority) = 0;
    // Every change but a parent becoming specified or being created
    // (FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED).
    virtual void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                  const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual void UnregisterObserver(IObserver& observer, const EventId& event, unsigned priority) = 0;
    virtual void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                    const SettingIdWithContext& setting, const FeatureChangeId& change,
                                    unsigned priority) = 0;
    virtual void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                    const SettingIdWithContext& setting, unsigned priority) = 0;
    // For a stretch in which an observer's own writes must not reach it:
    // the withdrawal is the unregistration, the restore the registration,
    // with the same arguments; a model may keep the withdrawn entry so that
    // the restore makes nothing.
    virtual void WithdrawObserver(IObserver& observer, const SettingsInstanceId& instance,
                                  const SettingIdWithContext& setting, const FeatureChangeId& change,
                                  unsigned priority)
    {
        UnregisterObserver(observer, instance, setting, change, priority);
    }
    virtual void RestoreObserver(IObserver& observer, const SettingsInstanceId& instance,
                                 const SettingIdWithContext& setting, const FeatureChangeId& change, unsigned priority)
    {
        RegisterObserver(observer, instance, setting, change, priority);
    }
    // Sends the event to the observers registered for it.
    virtual void ProcessEvent(const EventNotification& notification) = 0;

    virtual void RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                         const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual void UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                           const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual void RegisterForUpgradeEvent(IObserver& observer, unsigned priority) = 0;
    virtual void UnregisterForUpgradeEvent(IObserver& observer, unsigned priority) = 0;

    virtual void RegisterFeatureChangeDebugger(const SettingsInstanceId& instance,
                                               const SettingIdWithContext& setting) = 0;
    virtual void UnregisterFeatureChangeDebugger(const SettingsInstanceId& instance,
                                                 const SettingIdWithContext& setting) = 0;

    // Feature-change notifications are only staged between the two; mass
    // sets nest, and the outermost end lets them out.
    virtual void BeginMassSet() = 0;
    virtual void EndMassSet() = 0;

protected:
    DataModelObserverInterfaces() = default;
    DataModelObserverInterfaces(const DataModelObserverInterfaces&) = default;
    DataModelObserverInterfaces& operator=(const DataModelObserverInterfaces&) = default;
};
