#pragma once
// Notification: one notification about one subject (an event or the change
// of a setting), the unit that observer managers route and bundle.
//
// The observer priorities live here too: an observer registered with a
// bundling manager at priority 0 is called at once, all others receive one
// bundle per delivery, smaller numbers first.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/IObserverSubject.h"
#include "toolbox/core/Observer.h"

namespace DataModelIds {
enum ObserverPriorityEnum : uint32_t {
    OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION = 0,
    OBSERVER_PRIORITY_LISTOFVALUES_FILTERING = 26001,
    OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC = 26002,
    OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC = 26003,
    OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT = 26004,
    OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY = 26005,
    OBSERVER_PRIORITY_FEATURE_SYNC_HIGH = 26006,
    OBSERVER_PRIORITY_FEATURE_SYNC = 26007,
    OBSERVER_PRIORITY_FEATURE_SYNC_LOW = 26008,
    OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE = 26009,
    OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES = 26010,
    OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED = 26011,
    OBSERVER_PRIORITY_CONSTRAINTS = 26012,
    OBSERVER_PRIORITY_CONSTRAINTS_LOW = 26013,
    OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT = 26014,
    OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION = 26015,
    OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS = 26016,
    OBSERVER_PRIORITY_PRIVILEGED = 26017,
    OBSERVER_PRIORITY_FEATURE_DEFAULT = 26018,
    OBSERVER_PRIORITY_DELAYED = 26019,
    OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS = 26020,
    OBSERVER_PRIORITY_FEATURE_READ_ONLY = 26021,
    OBSERVER_PRIORITY_EVENT_PRIVILEGED = 26022,
    OBSERVER_PRIORITY_EVENT_DEFAULT = 26023,
    OBSERVER_PRIORITY_EVENT_DELAYED = 26024,
};
// The name of an observer priority; "UNKNOWN!" for any other number.
CKString GetObserverPriorityDebugDisplayString(unsigned priority);
} // namespace DataModelIds

class Notification : public INotification {
public:
    ~Notification() override = default;

    unsigned GetNumberOfNotifications() const override { return 1; }
    CKString GetDebugDisplayStringForPriority(unsigned priority) const override;

    // Slots 8 to 11.
    virtual const IObserverSubject& GetObserverSubject() const = 0;
    // Told, on the copy that is delivered, the subject under which the
    // observer registered. Nothing by default.
    virtual void ProcessMatchingRegisteredObserverSubject(const IObserverSubject&) {}
    virtual bool IsEqualWithWildcards(const INotification& other) const = 0;
    virtual bool IsEqualWithWildcardsOnlyOnRight(const INotification& other) const = 0;

    // Clone as a Notification.
    std::unique_ptr<Notification> CloneNotification() const
    {
        return std::unique_ptr<Notification>(static_cast<Notification*>(Clone().release()));
    }

protected:
    Notification() = default;
    Notification(const Notification&) = default;
    Notification& operator=(const Notification&) = default;
};
