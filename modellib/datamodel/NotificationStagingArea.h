#pragma once
// NotificationStagingArea: the bundles waiting for their observers, one per
// observer ref, and their delivery in priority order.
//
// Delivery (NotifyObservers) always serves the lowest pending ref first
// (smallest priority number, then observer id). An observer that changes
// settings while it is notified queues more notifications and delivers
// them through a nested NotifyObservers, which serves only refs that order
// before every ref being served further out; the rest is left to the outer
// loop, which starts again from the lowest pending ref after each bundle.
//
// Loop guard: one observer receives at most 21 bundles in a row and at most
// 12 equal bundles in a row; the next one is dropped and the drop is
// written to the debug facility (data-model category).
//
// The map nodes, bundles and bundle members of delivered bundles are kept
// for the next ones (a few dozen at most), emptied at once: a delivery
// allocates nothing once the area has served a round of its observers.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "modellib/datamodel/NotificationBundle.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"

class NotificationStagingArea {
public:
    using RefPtr = SharedPtr<ObserverRef>;
    using BundlePtr = SharedPtr<NotificationBundle>;
    struct RefLessThan {
        bool operator()(const RefPtr& a, const RefPtr& b) const { return *a < *b; }
    };
    using BundleMap = std::map<RefPtr, BundlePtr, RefLessThan>;

    // Bundles in a row for one observer before the next is dropped.
    static constexpr uint32_t kMaxBundlesInARowForOneObserver = 21;
    // Equal bundles in a row for one observer before the next is dropped.
    static constexpr uint32_t kMaxIdenticalBundlesInARow = 12;

    NotificationStagingArea() = default;
    ~NotificationStagingArea() = default;

    // Adds the notification to the ref's bundle (created when missing).
    // During a replacement only refs that lost the replaced notification
    // receive it. Failures (memory) propagate; nothing is lost silently.
    void AddNotification(const RefPtr& ref, const Notification& notification);
    // The same with the shared notification itself (it must not change any more).
    void AddNotification(const RefPtr& ref, const SharedPtr<Notification>& notification);
    void BeginNotificationReplacement(const Notification& replaced);
    void EndNotificationReplacement() noexcept;
    // Discards from every pending bundle each notification that
    // IsEqualWithWildcards the given one; emptied bundles stay pending.
    void RevokeNotification(const Notification& notification);
    void NotifyObservers();
    // Drops the ref's pending bundle.
    void RemoveObserver(const RefPtr& ref);
    void Dump(bool) const {}

    // Diagnostics.
    size_t GetNumberOfPendingBundles() const noexcept { return m_pending.size(); }
    const BundleMap& GetPendingBundles() const noexcept { return m_pending; }
    size_t GetNumberOfBundlesInDelivery() const noexcept { return m_inDelivery.size(); }
    // Bundles dropped by the loop guard since construction.
    uint32_t GetNumberOfDroppedBundles() const noexcept { return m_uDroppedBundles; }

private:
    NotificationStagingArea(const NotificationStagingArea&);
    NotificationStagingArea& operator=(const NotificationStagingArea&);

    using Node = BundleMap::node_type;
    class DeliveryGuard;

    void RevokeOrReplaceNotificationHelper(const Notification& notification, bool replacing);
    void ReportDroppedBundle(const ObserverRef& ref, const NotificationBundle& bundle, const char16_t* reason);
    // A pending node for the ref with an empty bundle, from the spares when there is one.
    Node MakeNode(const RefPtr& ref);
    // Keeps a delivered or dropped node for reuse: its ref and its bundle's
    // members are let go at once; a bundle someone else still holds is
    // left to them.
    void Recycle(Node&& node) noexcept;

    BundleMap m_pending;
    // The bundles being delivered, innermost last: a nested delivery serves
    // only refs ordered before all of them, so the last is the lowest.
    std::vector<Node> m_inDelivery;
    std::vector<Node> m_vSpareNodes;
    std::vector<NotificationBundle::NotificationSet::node_type> m_vSpareMembers;
    // What the spare nodes hold in place of a ref or a notification.
    RefPtr m_nullRef;
    SharedPtr<Notification> m_nullNotification;
    // Whether NotifyObservers can deliver anything depends only on the keys
    // of the two maps: a count of their changes, and the count at which the
    // last call found nothing to deliver.
    uint64_t m_uKeyChanges = 1;
    uint64_t m_uIdleAtKeyChanges = 0;
    std::set<RefPtr, RefLessThan> m_replacementSet;
    bool m_bReplacing = false;
    uint32_t m_uDroppedBundles = 0;
};
