/*
 * Adds event-typed entry points to ObserverManager, which does the actual registering and sending;
 * the subject is taken from the notification, and observers are passed on as the reference they
 * give for a priority.
 */
#pragma once
// EventObserverManager: calls event observers at once ("DataModelEventObserverManager").
// Observers registered for the exact event come first, in priority order,
// then those registered for EVENT_ANY.

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/EventObserverSubject.h"
#include "modellib/datamodel/ObserverManager.h"

class EventObserverManager : public ObserverManager {
public:
    explicit EventObserverManager(const CKString& name) : ObserverManager(name, true) {}
    ~EventObserverManager() override = default;

    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"EventObserverManager : ObserverManager : IObserver");
    }

    using ObserverManager::SendNotification;
    // The using-declaration above keeps the base overloads visible, which this overload would
    // otherwise hide.
    void SendNotification(const EventNotification& notification)
    {
        ObserverManager::SendNotification(notification, notification.GetEventObserverSubject());
    }

    using ObserverManager::RegisterObserver;
    using ObserverManager::UnregisterObserver;
    void RegisterObserver(IObserver& observer, const EventObserverSubject& subject, unsigned priority)
    {
        ObserverManager::RegisterObserver(observer.GetObserverRef(priority), subject);
    }
    void UnregisterObserver(IObserver& observer, const EventObserverSubject& subject, unsigned priority)
    {
        // The reference to remove is asked for by priority, so pass the same priority and subject
        // that were used to register.
        ObserverManager::UnregisterObserver(observer.GetObserverRef(priority), subject);
    }
};
