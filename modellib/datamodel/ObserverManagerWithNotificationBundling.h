#pragma once
// ObserverManagerWithNotificationBundling: an observer manager that calls
// priority-0 observers at once and stages every other delivery, so that each
// observer receives one NotificationBundle per NotifyObservers, in priority
// order.
//
// Delivery can be disabled (populating, mass setting, undo); the enable that
// brings the count back to 0 delivers what was staged meanwhile.

#include <cstdint>
#include <vector>

#include "modellib/datamodel/FeatureChangeId.h"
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
    // Delivers the staged bundles when delivery is enabled.
    virtual void NotifyObservers();

    void AddFeatureChangeNotification(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                                      const FeatureChangeId& change);
    void AddFeatureChangeNotifications(const SettingsInstanceId& instance,
                                       const std::vector<SharedPtr<SettingIdWithContext>>& settings,
                                       const FeatureChangeId& change);
    void RevokeFeatureChangeNotification(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                                         const FeatureChangeId& change);

    void DisableObserverNotification() noexcept { ++m_uDisableCount; }
    // Pairs with an earlier disable; the one that brings the count to 0
    // delivers. An enable without a disable leaves the count at 0 (it is
    // reported to the debug facility) and delivers.
    void EnableObserverNotification();
    uint32_t GetDisableCount() const noexcept { return m_uDisableCount; }
    bool IsObserverNotificationEnabled() const noexcept { return m_uDisableCount == 0; }

    NotificationStagingArea& GetNotificationStagingArea() noexcept { return m_stagingArea; }
    const NotificationStagingArea& GetNotificationStagingArea() const noexcept { return m_stagingArea; }

private:
    NotificationStagingArea m_stagingArea;
    uint32_t m_uDisableCount = 0;
};
