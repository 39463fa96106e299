#pragma once
// ObserverManagerWithNotificationBundling: an observer manager that calls
// priority-0 observers at once and stages every other delivery, so that each
// observer receives one NotificationBundle per NotifyObservers, in priority
// order.
//
// Delivery can be disabled (populating, mass setting, undo); the enable that
// brings the count back to 0 delivers what was staged meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/NotificationStagingArea.h"
#include "modellib/datamodel/ObserverManager.h"

class SettingIdWithContext;

class ObserverManagerWithNotificationBundling : public ObserverManager {
public:
    ObserverManagerWithNotificationBundling(const CKString& name, bool exactLookup);
    ~ObserverManagerWithNotificationBundling() override;

    CKString GetObserverClassNameHeirarchy() const override;
    // Priority 0: at once; any other priority: staged.
    void DeliverNotification(const RefPtr& ref, const Notification& notification) override;

    // Slots 7 to 10.
    // Sends the notification with the given subject (staging it per observer).
    virtual void AddNotification(const Notification& notification, const IObserverSubject& subject);
    // The new notification reaches only the observers whose bundles held the old one.
    virtual void ReplaceNotification(const Notification& oldNotification, const Notification& newNotification);
    virtual void RevokeNotification(const Notification& notification);
    // Delivers the staged bundles when delivery is enabled. Final, and
    // inline with the staging area's check: the end of every mass set calls it.
    virtual void NotifyObservers() final
    {
        if (m_uDisableCount == 0)
            m_stagingArea.NotifyObservers();
    }

    // Sends a feature change; a notification that served no observer is
    // kept for the next one.
    void AddFeatureChangeNotification(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                                      const FeatureChangeId& change);
    // What AddFeatureChangeNotification of the setting and the change
    // reaches, found as it finds it (a capability setting's feature key is
    // kept or made); false, with the plan unused, when the send is not
    // planned (it goes as AddFeatureChangeNotification sends it then).
    struct SettingChangePlan {
        FeatureChangeSendPlan send;
        // A capability setting's feature key and type; null for a setting
        // sent as it is.
        SharedPtr<SettingIdWithContext> feature;
        DataModelIds::CapabilityTypeEnum type = DataModelIds::CAPTYPE_ANY;
        bool ReachesAnyone() const noexcept { return send.ReachesAnyone(); }
    };
    bool PlanFeatureChangeNotification(const SettingsInstanceId& instance,
                                       const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change,
                                       SettingChangePlan& plan);
    // AddFeatureChangeNotification along the plan made for an equal setting
    // and the same instance and change, when nothing changed the registry since.
    void AddPlannedFeatureChangeNotification(const SettingsInstanceId& instance,
                                             const SharedPtr<SettingIdWithContext>& setting,
                                             const FeatureChangeId& change, SettingChangePlan& plan);
    // The send of a plan that PlanFeatureChangeNotification made for these
    // parts (nothing changed since) calls no observer at once: what it
    // reaches is staged, and nothing runs that could change the registry.
    bool PlannedSendOnlyStages(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                               const FeatureChangeId& change, const SettingChangePlan& plan) const;
    void AddFeatureChangeNotifications(const SettingsInstanceId& instance,
                                       const std::vector<SharedPtr<SettingIdWithContext>>& settings,
                                       const FeatureChangeId& change);
    void RevokeFeatureChangeNotification(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                                         const FeatureChangeId& change);

    void DisableObserverNotification() noexcept { ++m_uDisableCount; }
    // Pairs with an earlier disable; the one that brings the count to 0
    // delivers. An enable without a disable leaves the count at 0 (it is
    // reported to the debug facility) and delivers.
    // Inline: the end of every mass set calls it.
    void EnableObserverNotification()
    {
        if (m_uDisableCount == 0)
            ReportEnableWithoutDisable();
        else
            --m_uDisableCount;
        if (m_uDisableCount == 0)
            NotifyObservers();
    }
    uint32_t GetDisableCount() const noexcept { return m_uDisableCount; }
    bool IsObserverNotificationEnabled() const noexcept { return m_uDisableCount == 0; }

    NotificationStagingArea& GetNotificationStagingArea() noexcept { return m_stagingArea; }
    const NotificationStagingArea& GetNotificationStagingArea() const noexcept { return m_stagingArea; }

protected:
    // As DeliverNotification, but the staged bundles share the notification.
    // Final: a whole set may be staged at once (DeliverSharedNotificationToSet)
    // in place of calling it for each entry.
    void DeliverSharedNotification(const RefPtr& ref, const SharedPtr<Notification>& notification) override final;
    // The observers of one subject walked with one clone share their bundles.
    void BeginSharedNotificationRun() noexcept override { m_stagingArea.BeginSharedNotification(); }
    // A set whose live refs are exactly the refs that the last walk left
    // holding one bundle no one else holds, with no place changed since,
    // has the notification added to that bundle once; with nothing pending,
    // a set without priority-0 entries is staged as one run.
    bool DeliverSharedNotificationToSet(const ObserverSet& observers,
                                        const SharedPtr<Notification>& notification) override;
    // A ref that is staged for (not called at once), while nothing of an
    // earlier step waits to be completed: the bracket would only stage it.
    bool DeliverSharedNotificationToOnlyEntry(const RefPtr& ref, const SharedPtr<Notification>& notification) override;
    void EndSharedNotificationRun(const Notification& notification, const ObserverSet* walked) override;
    void AbandonSharedNotificationRun() noexcept override { m_stagingArea.AbandonSharedNotification(); }

private:
    // Writes an enable without a matching disable to the debug facility.
    void ReportEnableWithoutDisable() const;
    // The send of a plan that reaches someone: the spare notification (or
    // a new one) is made into the plan's subject and sent.
    void SendAlongPlan(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                       const FeatureChangeId& change, SettingChangePlan& plan);
    // The unplanned send.
    void SendUnplanned(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                       const FeatureChangeId& change);

    // The feature key that a capability setting sent lately became, with
    // the setting (a copy of its value) and its capability type: a subject
    // depends on nothing else of the setting, so an equal setting sent again
    // shares the key in place of making one.
    struct CapabilityFeature {
        CapabilityIdWithContext setting;
        SharedPtr<SettingIdWithContext> feature;
        DataModelIds::CapabilityTypeEnum type = DataModelIds::CAPTYPE_ANY;
    };
    // Entries by the setting's checksum.
    static constexpr uint32_t kCapabilityFeatureBits = 7;
    static constexpr size_t kCapabilityFeatures = size_t(1) << kCapabilityFeatureBits;

    // The entry that holds (or is to hold) the capability setting's key;
    // only when the entries are made.
    CapabilityFeature& CapabilityFeatureSlot(const SettingIdWithContext& setting) const noexcept;
    // The entry that holds the feature key of a setting equal to the
    // capability setting, null without one.
    CapabilityFeature* KeptCapabilityFeature(const SettingIdWithContext& setting) const noexcept
    {
        if (!m_aCapabilityFeatures)
            return nullptr;
        CapabilityFeature& kept = CapabilityFeatureSlot(setting);
        return kept.feature && kept.setting.IsEqual(setting) ? &kept : nullptr;
    }
    // KeptCapabilityFeature, or else a new entry made for the setting: its
    // feature key made as a subject makes it; null when the entry could not
    // be made (it is left unused).
    const CapabilityFeature* KeptOrNewCapabilityFeature(const SettingIdWithContext& setting)
    {
        if (const CapabilityFeature* kept = KeptCapabilityFeature(setting))
            return kept;
        try {
            return NewCapabilityFeature(setting);
        } catch (...) {
            return nullptr;  // The send makes the notification of the setting itself.
        }
    }
    const CapabilityFeature* NewCapabilityFeature(const SettingIdWithContext& setting);
    // Makes `made` (a spare notification, or null for a new one) the
    // notification of a capability setting's change.
    void AssignCapabilityNotification(SharedPtr<Notification>& made, const SettingsInstanceId& instance,
                                      const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change);

    NotificationStagingArea m_stagingArea;
    uint32_t m_uDisableCount = 0;
    std::unique_ptr<CapabilityFeature[]> m_aCapabilityFeatures;
};

// Holds a manager's delivery back for a stretch of work: the constructor
// disables it; End enables it again, and an observer's exception from the
// delivery that follows reaches the caller. When End was not called (the
// work failed), the destructor enables and swallows what an observer
// throws, so that the work's own exception is the one that propagates.
class ObserverNotificationPause {
public:
    explicit ObserverNotificationPause(ObserverManagerWithNotificationBundling& manager) noexcept
        : m_pManager(&manager)
    {
        manager.DisableObserverNotification();
    }
    ~ObserverNotificationPause()
    {
        if (!m_pManager)
            return;
        try {
            m_pManager->EnableObserverNotification();
        } catch (...) {
        }
    }
    ObserverNotificationPause(const ObserverNotificationPause&) = delete;
    ObserverNotificationPause& operator=(const ObserverNotificationPause&) = delete;

    void End()
    {
        ObserverManagerWithNotificationBundling* manager = m_pManager;
        m_pManager = nullptr;
        if (manager)
            manager->EnableObserverNotification();
    }

private:
    ObserverManagerWithNotificationBundling* m_pManager;
};
