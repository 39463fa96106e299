/*
 * Names observer priorities for debug output and implements comparison, ordering and cloning for
 * the two kinds of event notification. Comparisons first find out by dynamic_cast what the other
 * side is, then leave the event part to the observer subject. The feature variant builds on the
 * base: equality asks the base first and then the feature, and ordering goes by event and then by
 * feature. Notifications that share no comparable key are ordered by address, so that part of the
 * order can differ from run to run.
 */
#include "modellib/datamodel/EventNotification.h"

#include <functional>

#include "toolbox/core/KovraUtilities.h"

// ---------------------------------------------------------------------------
// Priorities and the Notification base
// ---------------------------------------------------------------------------

CKString DataModelIds::GetObserverPriorityDebugDisplayString(unsigned priority)
{
    // Indexed by distance from OBSERVER_PRIORITY_LISTOFVALUES_FILTERING, so the entries must
    // follow the enum's numeric order without gaps up to OBSERVER_PRIORITY_EVENT_DELAYED. A
    // priority added between those two needs its name at the same place here.
    static const char16_t* const kNames[] = {
        u"OBSERVER_PRIORITY_LISTOFVALUES_FILTERING",
        u"OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC",
        u"OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC",
        u"OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT",
        u"OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY",
        u"OBSERVER_PRIORITY_FEATURE_SYNC_HIGH",
        u"OBSERVER_PRIORITY_FEATURE_SYNC",
        u"OBSERVER_PRIORITY_FEATURE_SYNC_LOW",
        u"OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE",
        u"OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES",
        u"OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED",
        u"OBSERVER_PRIORITY_CONSTRAINTS",
        u"OBSERVER_PRIORITY_CONSTRAINTS_LOW",
        u"OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT",
        u"OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION",
        u"OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS",
        u"OBSERVER_PRIORITY_PRIVILEGED",
        u"OBSERVER_PRIORITY_FEATURE_DEFAULT",
        u"OBSERVER_PRIORITY_DELAYED",
        u"OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS",
        u"OBSERVER_PRIORITY_FEATURE_READ_ONLY",
        u"OBSERVER_PRIORITY_EVENT_PRIVILEGED",
        u"OBSERVER_PRIORITY_EVENT_DEFAULT",
        u"OBSERVER_PRIORITY_EVENT_DELAYED",
    };
    // This priority has no entry in the table, so it is answered before the range test.
    if (priority == OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION)
        return CKString(u"OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION");
    if (priority >= OBSERVER_PRIORITY_LISTOFVALUES_FILTERING && priority <= OBSERVER_PRIORITY_EVENT_DELAYED)
        return CKString(kNames[priority - OBSERVER_PRIORITY_LISTOFVALUES_FILTERING]);
    return CKString(u"UNKNOWN!");
}

CKString Notification::GetDebugDisplayStringForPriority(unsigned priority) const
{
    return DataModelIds::GetObserverPriorityDebugDisplayString(priority);
}

// ---------------------------------------------------------------------------
// EventNotification
// ---------------------------------------------------------------------------

bool EventNotification::IsEqual(const INotification& other) const
{
    // The cast gives null for a notification that is not an event, which then counts as unequal.
    const auto* event = dynamic_cast<const EventNotification*>(&other);
    return event && m_subject.IsEqual(event->m_subject);
}

bool EventNotification::LessThan(const INotification& other) const
{
    // Equal notifications must not be less than each other in either direction, so equality is
    // settled before any ordering.
    if (IsEqual(other))
        return false;
    if (const auto* event = dynamic_cast<const EventNotification*>(&other))
        return m_subject.LessThan(event->m_subject);
    // Reached only when the other side is not an event notification: there is no event to compare,
    // so the addresses decide.
    return std::less<const void*>()(this, &other);
}

std::unique_ptr<INotification> EventNotification::Clone() const
{
    return std::make_unique<EventNotification>(*this);
}

bool EventNotification::IsEqualWithWildcards(const INotification& other) const
{
    // The feature variant inherits this test and the right-only one below, so its feature plays no
    // part in wildcard matching.
    const auto* event = dynamic_cast<const EventNotification*>(&other);
    return event && m_subject.IsEqualWithWildcards(event->m_subject);
}

bool EventNotification::IsEqualWithWildcardsOnlyOnRight(const INotification& other) const
{
    const auto* event = dynamic_cast<const EventNotification*>(&other);
    return event && m_subject.IsEqualWithWildcardsOnlyOnRight(event->m_subject);
}

// ---------------------------------------------------------------------------
// EventWithFeatureNotification
// ---------------------------------------------------------------------------

EventWithFeatureNotification::EventWithFeatureNotification(const EventId& event, const FeatureIdWithContext& feature,
                                                           void* param)
    : EventNotification(event, param), m_pFeature(feature.CloneFeature())
{
}

// The unique_ptr member rules out a default copy. Cloning gives each notification a feature of its
// own, which therefore outlives the notification it was copied from.
EventWithFeatureNotification::EventWithFeatureNotification(const EventWithFeatureNotification& other)
    : EventNotification(other), m_pFeature(other.m_pFeature->CloneFeature())
{
}

EventWithFeatureNotification& EventWithFeatureNotification::operator=(const EventWithFeatureNotification& other)
{
    if (this != &other) {
        EventNotification::operator=(other);
        // The clone is complete before the assignment releases the feature held until now.
        m_pFeature = other.m_pFeature->CloneFeature();
    }
    return *this;
}

bool EventWithFeatureNotification::IsEqual(const INotification& other) const
{
    if (!EventNotification::IsEqual(other))
        return false;
    // The base has already matched the event; a plain event notification without a feature still
    // counts as unequal here.
    const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(&other);
    return withFeature && m_pFeature->IsEqual(*withFeature->m_pFeature);
}

bool EventWithFeatureNotification::LessThan(const INotification& other) const
{
    if (IsEqual(other))
        return false;
    const auto* event = dynamic_cast<const EventNotification*>(&other);
    if (!event)
        return std::less<const void*>()(this, &other);
    // The event number decides first: a notification for 21001 comes before one for a higher
    // number, whatever their features are. Features are compared only within one event.
    if (GetEventId() != event->GetEventId())
        return GetEventId() < event->GetEventId();
    const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(&other);
    if (!withFeature)
        return std::less<const void*>()(this, &other);
    return m_pFeature->LessThan(*withFeature->m_pFeature);
}

std::unique_ptr<INotification> EventWithFeatureNotification::Clone() const
{
    // Without this override a clone made through INotification would be a plain EventNotification
    // and lose the feature.
    return std::make_unique<EventWithFeatureNotification>(*this);
}
