/*
 * Pairs an event with the observer subject used to find its observers, and supplies the equality,
 * ordering and cloning that INotification asks for. The feature variant adds its own copy of a
 * feature to equality and ordering, while wildcard matching stays with the base and looks at the
 * event alone.
 */
#pragma once
// Event notifications: an event, with an untyped parameter that the sender
// owns, and the variant that also names a feature.

#include <memory>

#include "modellib/datamodel/EventObserverSubject.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Notification.h"

class EventNotification : public Notification {
public:
    explicit EventNotification(const EventId& event = EventId()) noexcept : m_subject(event) {}
    // The parameter is neither owned nor compared; copies hand it on as is.
    EventNotification(const EventId& event, void* param) noexcept : m_subject(event), m_pParam(param) {}
    EventNotification(const EventNotification&) = default;
    EventNotification& operator=(const EventNotification&) = default;
    ~EventNotification() override = default;

    // Same event (the parameter is ignored).
    bool IsEqual(const INotification& other) const override;
    bool LessThan(const INotification& other) const override;
    std::unique_ptr<INotification> Clone() const override;
    // Refers to the member, so the result is valid only as long as this notification lives.
    const IObserverSubject& GetObserverSubject() const override { return m_subject; }
    bool IsEqualWithWildcards(const INotification& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const INotification& other) const override;

    const EventId& GetEventId() const noexcept { return m_subject.GetEventId(); }
    const EventObserverSubject& GetEventObserverSubject() const noexcept { return m_subject; }
    void* GetParam() const noexcept { return m_pParam; }

private:
    EventObserverSubject m_subject;
    // Null when no parameter was given. Clones carry the same pointer, so the sender must keep the
    // target alive until the last copy that may be read is gone.
    void* m_pParam = nullptr;
};

class EventWithFeatureNotification : public EventNotification {
public:
    EventWithFeatureNotification(const EventId& event, const FeatureIdWithContext& feature, void* param = nullptr);
    EventWithFeatureNotification(const EventWithFeatureNotification& other);
    EventWithFeatureNotification& operator=(const EventWithFeatureNotification& other);
    ~EventWithFeatureNotification() override = default;

    bool IsEqual(const INotification& other) const override;
    bool LessThan(const INotification& other) const override;
    std::unique_ptr<INotification> Clone() const override;

    const FeatureIdWithContext& GetFeatureIdWithContext() const noexcept { return *m_pFeature; }
    DataModelIds::tagFeatureEnum GetFeatureEnum() const { return m_pFeature->GetFeatureId().GetFeatureEnum(); }

private:
    // Set by cloning in both constructors and dereferenced without a null test. The declared copy
    // operations suppress implicit moves, so a move cannot leave it empty.
    std::unique_ptr<FeatureIdWithContext> m_pFeature;
};
