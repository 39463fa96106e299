#pragma once
// EventId: the number of an event sent to the data model's event observers.
//
// 21001 (EVENT_ANY) is the wildcard: an observer registered for it receives
// every event, after the observers registered for the exact event.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace DataModelIds {
enum EventEnum : int32_t {
#define KOVRA_EVENT(name, value) name = value,
#include "modellib/datamodel/EventId.inc"
#undef KOVRA_EVENT
};
} // namespace DataModelIds

class EventId {
public:
    EventId() noexcept : m_eEvent(DataModelIds::EVENT_ANY) {}
    EventId(DataModelIds::EventEnum event) noexcept : m_eEvent(event) {}
    EventId(const EventId&) noexcept = default;
    EventId& operator=(const EventId&) noexcept = default;

    DataModelIds::EventEnum GetEventEnum() const noexcept { return m_eEvent; }
    bool operator==(const EventId& other) const noexcept { return m_eEvent == other.m_eEvent; }
    bool operator!=(const EventId& other) const noexcept { return m_eEvent != other.m_eEvent; }
    bool operator<(const EventId& other) const noexcept { return m_eEvent < other.m_eEvent; }

    bool IsWildcard() const noexcept { return m_eEvent == DataModelIds::EVENT_ANY; }
    bool HasParent() const noexcept { return !IsWildcard(); }
    EventId GetParent() const noexcept { return EventId(); }
    // Equal, or either side is EVENT_ANY.
    bool IsEqualWithWildcards(const EventId& other) const noexcept
    {
        return m_eEvent == other.m_eEvent || IsWildcard() || other.IsWildcard();
    }
    // Equal, or the other (right-hand) side is EVENT_ANY.
    bool IsEqualWithWildcardsOnlyOnRight(const EventId& other) const noexcept
    {
        return m_eEvent == other.m_eEvent || other.IsWildcard();
    }

    // "EventId: EVENT_ANY"
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

    // The name of the number; "UNKNOWN!" for a number without one.
    static CKString GetDebugDisplayString(DataModelIds::EventEnum event);

private:
    DataModelIds::EventEnum m_eEvent;
};
