#pragma once
// NotificationBundle: everything that was queued for one observer since its
// last delivery, as one notification. It holds clones of what was added (or
// the shared notifications added as such), in the notifications' own order,
// and never two equal ones. Copies of a bundle share the notification objects;
// no one changes a notification once it is held.
//
// The notifications are a sorted array: they mostly arrive in their order
// (the changes of one walk), so an addition is one comparison with the last
// and an append; one that arrives out of order is placed by a binary search.
//
// A delivered bundle may be the one object handed to several observers that
// were told the same notifications: an observer reads it and does not change it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/Notification.h"
#include "toolbox/core/SharedPtr.h"

class NotificationBundleIterator;

class NotificationBundle : public INotification {
public:
    // In LessThan order, no two equal (neither orders before the other).
    using NotificationSet = std::vector<SharedPtr<Notification>>;

    NotificationBundle() = default;
    // The notifications only (a copy is held by no staging area).
    NotificationBundle(const NotificationBundle& other)
        : INotification(other), m_set(other.m_set), m_bOtherKinds(other.m_bOtherKinds)
    {
    }
    NotificationBundle& operator=(const NotificationBundle& other)
    {
        m_set = other.m_set;
        m_bOtherKinds = other.m_bOtherKinds;
        return *this;
    }
    ~NotificationBundle() override = default;

    unsigned GetNumberOfNotifications() const override { return static_cast<unsigned>(m_set.size()); }
    bool IsEqual(const INotification& other) const override;
    bool LessThan(const INotification& other) const override;
    std::unique_ptr<INotification> Clone() const override;
    CKString GetDebugDisplayStringForPriority(unsigned priority) const override;

    // Adds a clone; nothing changes when an equal notification is held.
    void AddNotification(const Notification& notification);
    // Adds the notification itself, shared with whoever else holds it; it
    // must not change any more. Nothing when an equal one is held.
    void AddNotification(const SharedPtr<Notification>& notification);

    NotificationBundleIterator GetIterator();
    NotificationBundleIterator GetIterator() const;

    bool IsEmpty() const noexcept { return m_set.empty(); }
    const NotificationSet& GetNotificationSet() const noexcept { return m_set; }

private:
    friend class NotificationStagingArea;

    // Removes the held notification that is this very object, if any.
    void RemoveHeld(const Notification* notification) noexcept;

    NotificationSet m_set;
    // The staging area's pending places that hold this bundle.
    uint32_t m_uPendingHolders = 0;
    // Set once a notification of another kind than a feature change was
    // put in (it stays set until the bundle is emptied for reuse): while it
    // is clear, every held notification is a feature change.
    bool m_bOtherKinds = false;
};

// Walks a bundle's notifications in order.
class NotificationBundleIterator {
public:
    explicit NotificationBundleIterator(NotificationBundle::NotificationSet& set) noexcept : m_pSet(&set) {}
    NotificationBundleIterator(const NotificationBundleIterator&) = default;
    NotificationBundleIterator& operator=(const NotificationBundleIterator&) = default;
    virtual ~NotificationBundleIterator() = default;

    bool MoreNotifications() const noexcept { return m_uPosition < m_pSet->size(); }
    // The notification at the position, then advances;
    // ExceptionIteratorOutOfBounds at the end.
    const Notification& GetNext();
    // Removes the notification at the position from the bundle; the iterator
    // then stands at the end. ExceptionIteratorOutOfBounds at the end.
    void Discard();
    virtual void Dump(bool) const {}

private:
    NotificationBundle::NotificationSet* m_pSet;
    size_t m_uPosition = 0;
};
