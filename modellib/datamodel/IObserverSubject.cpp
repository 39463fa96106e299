/*
 * Names subject kinds for debug text and implements the comparisons by which event subjects are
 * matched, ordered and copied. Each comparison looks at the other subject's kind before casting
 * it, then hands the decision to the event identifiers. A subject of another kind is therefore
 * unequal, with or without wildcards.
 */
#include "modellib/datamodel/IObserverSubject.h"

#include "modellib/datamodel/EventObserverSubject.h"
#include "toolbox/core/KovraUtilities.h"

#include <functional>

CKString IObserverSubject::GetDebugDisplayString(IObserverSubjectEnum type)
{
    switch (type) {
    case IOSET_EVENT:
        return CKString(u"IOSET_EVENT");
    case IOSET_FEATURECHANGE:
        return CKString(u"IOSET_FEATURECHANGE");
    }
    // Reached by a number outside the enumeration, which the switch lets through.
    return CKString(u"UNKNOWN!");
}

CKString IObserverSubject::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"IObserverSubject(%s) %s", GetTypeDebugDisplayString(),
                                        CKString(GetSubjectClassName()));
}

// ---------------------------------------------------------------------------
// EventObserverSubject
// ---------------------------------------------------------------------------

bool EventObserverSubject::IsEqual(const IObserverSubject& other) const
{
    // The kind test must stay first: && skips the cast for a subject of another kind, whose object
    // holds no m_eventId.
    return other.GetIObserverSubjectType() == IOSET_EVENT &&
           static_cast<const EventObserverSubject&>(other).m_eventId == m_eventId;
}

bool EventObserverSubject::IsEqualWithWildcards(const IObserverSubject& other) const
{
    // Wildcards count on both sides here, so swapping the two subjects is meant to be harmless.
    return other.GetIObserverSubjectType() == IOSET_EVENT &&
           m_eventId.IsEqualWithWildcards(static_cast<const EventObserverSubject&>(other).m_eventId);
}

bool EventObserverSubject::IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& other) const
{
    // The argument is the right side: its wildcards count, while those of this subject do not.
    return other.GetIObserverSubjectType() == IOSET_EVENT &&
           m_eventId.IsEqualWithWildcardsOnlyOnRight(static_cast<const EventObserverSubject&>(other).m_eventId);
}

bool EventObserverSubject::LessThan(const IObserverSubject& other) const
{
    if (other.GetIObserverSubjectType() != IOSET_EVENT)
        return std::less<const void*>()(this, &other);
    return m_eventId < static_cast<const EventObserverSubject&>(other).m_eventId;
}

std::unique_ptr<IObserverSubject> EventObserverSubject::Clone() const
{
    return std::make_unique<EventObserverSubject>(*this);
}

CKString EventObserverSubject::GetDumpDisplayString(bool verbose) const
{
    return m_eventId.GetDumpDisplayString(verbose);
}
