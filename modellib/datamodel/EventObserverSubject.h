/*
 * Wraps an EventId so that event notifications and registrations can be matched through the
 * general IObserverSubject interface.
 */
#pragma once
// EventObserverSubject: the subject of an event notification or
// registration, the EventId. EVENT_ANY is its only wildcard.

#include "modellib/datamodel/EventId.h"
#include "modellib/datamodel/IObserverSubject.h"

class EventObserverSubject : public IObserverSubject {
public:
    EventObserverSubject() noexcept : EventObserverSubject(EventId()) {}
    explicit EventObserverSubject(const EventId& event) noexcept : IObserverSubject(IOSET_EVENT), m_eventId(event)
    {
        // The base holds the wildcard flag, so it has to be set from the event here: true for
        // 21001, false for any other number. Assignment copies the base along with the event,
        // which keeps the two in step.
        SetHasWildcards(event.IsWildcard());
    }
    EventObserverSubject(const EventObserverSubject&) noexcept = default;
    EventObserverSubject& operator=(const EventObserverSubject&) noexcept = default;

    // Equal events give equal hashes, but EVENT_ANY hashes as its own number, 21001, so a lookup
    // by an exact event's hash need not reach wildcard registrations.
    unsigned GetHashValue() const override { return static_cast<unsigned>(m_eventId.GetEventEnum()); }
    bool IsEqual(const IObserverSubject& other) const override;
    bool IsEqualWithWildcards(const IObserverSubject& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& other) const override;
    bool LessThan(const IObserverSubject& other) const override;
    std::unique_ptr<IObserverSubject> Clone() const override;
    // The EventId's dump ("EventId: %s").
    CKString GetDumpDisplayString(bool verbose) const override;
    int32_t GetPrimaryEnum() const override { return m_eventId.GetEventEnum(); }

    const EventId& GetEventId() const noexcept { return m_eventId; }

protected:
    const char16_t* GetSubjectClassName() const override { return u"EventObserverSubject"; }

private:
    EventId m_eventId;
};
