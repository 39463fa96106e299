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
// The bundles of delivered bundles are kept for the next ones (a few dozen
// at most, with their room for notifications), emptied at once: a delivery
// allocates nothing once the area has served a round of its observers. Bundles arrive mostly
// in delivery order (an observer set is walked in it), so the pending ones
// are a sorted array that grows at its end and is served from its front.
//
// Shared bundles: refs that were handed the same shared notifications hold
// one bundle between them. A shared notification handed to a run of refs
// moves every ref that held bundle B to one bundle B + n: B itself when no
// one but pending places holds B and the run is bracketed (Begin/End
// SharedNotification; the refs of B that the run missed get a copy of B
// without n when it ends), otherwise one copy made for the first of them.
// A bundle being delivered, or kept for the loop guard, is never changed.
//
// Groups: a bracketed run over a whole observer set that leaves its refs
// holding one bundle of their own notes them as the group (by their keys).
// A later run over another set of the same refs, while no place has been
// given another bundle, adds its notification to that bundle once instead
// of serving the refs one by one: the changes of many settings watched by
// the same observers are staged once per change, not once per observer.

#include <cstdint>
#include <set>
#include <span>
#include <typeinfo>
#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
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
    // A pending bundle with its ref; `served` is the stamp of the last
    // shared notification that reached the ref.
    struct PendingBundle {
        PendingBundle() = default;
        PendingBundle(const RefPtr& ref, const BundlePtr& bundle) : first(ref), second(bundle) {}
        RefPtr first;
        BundlePtr second;
        uint64_t served = 0;
    };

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
    // AddNotification of a shared notification handed to this ref alone,
    // bracketed as one run: when no replacement is open, no step of an
    // earlier shared notification waits to be completed and the ref has no
    // bundle pending, it is staged in a new bundle of its own, which ends as
    // the bracketed run would; false, with nothing changed, otherwise.
    // Failures (memory) propagate; nothing is lost silently.
    bool AddNotificationAlone(const RefPtr& ref, const SharedPtr<Notification>& notification)
    {
        if (m_bReplacing || m_share.notification)
            return false;
        PendingBundle* place;
        if (OrdersBeforeEveryPending(*ref)) {
            // Mostly a nested change for an observer served first: the free
            // place in front is its own at once.
            place = &TakeFrontPlace(ref);
        } else {
            place = &FindOrAddPending(ref);
            if (place->second)
                return false;  // A pending bundle: the bracketed run decides how it grows.
        }
        StageAlone(*place, ref, notification);
        return true;
    }
    // Brackets the handing of one shared notification to a run of refs (a
    // walk of an observer set). End completes the bundles of the refs the
    // run missed; Abandon does it without throwing, when the run failed.
    void BeginSharedNotification() noexcept { ++m_uSharedRuns; }
    void EndSharedNotification()
    {
        if (m_uSharedRuns > 0)
            --m_uSharedRuns;
        FlushShare();
    }
    void AbandonSharedNotification() noexcept;

    // EndSharedNotification of a run that handed `notification` to the refs
    // of `keys` in turn (a whole observer set's live entries; a key is
    // priority << 32 | observer id, one per pending place): when that left
    // their places holding one bundle that no other holds, the group and
    // its bundle are noted for AddToGroupStaging.
    //
    // `keysMatched` (here and below) is a note the caller keeps beside its
    // keys, 0 at first and set to 0 again whenever the keys change: the
    // area keeps in it the stamp of the group's keys that they were found
    // equal to, so that the next check of the same keys against the same
    // group keys compares no key.
    void EndSharedNotification(const Notification& notification, std::span<const uint64_t> keys,
                               uint64_t& keysMatched);
    // Inside a bracketed run: when `keys` are the noted group and no place
    // has changed since it was noted (and no replacement is open), the
    // notification is added once to the group's bundle, which ends as
    // handing it to each of them; false, with nothing changed, otherwise.
    bool AddToGroupStaging(std::span<const uint64_t> keys, uint64_t& keysMatched,
                           const SharedPtr<Notification>& notification);
    // Inside a bracketed run with no place pending and no replacement open:
    // stages the notification for a whole run of `keys.size()` refs at once,
    // which leaves the area as handing it to each of them in turn would
    // (one new bundle shared by their new places, noted as the group).
    // `eachRef(place)` calls `place(ref)` for every ref of the run, in
    // delivery order: distinct refs, none at priority 0, whose keys are
    // `keys`. False, with nothing changed, when the area is not so; a
    // failure (memory) propagates before any place is made.
    template <class EachRef>
    bool StageRunAtOnce(std::span<const uint64_t> keys, uint64_t& keysMatched, const SharedPtr<Notification>& notification,
                        EachRef&& eachRef)
    {
        if (m_uSharedRuns == 0 || m_bReplacing || m_uHead != m_pending.size() || keys.empty())
            return false;
        const BundlePtr bundle = PrepareRunAtOnce(keys.size(), notification);
        eachRef([this, &bundle](const RefPtr& ref) noexcept { m_pending.emplace_back(ref, bundle); });
        FinishRunAtOnce(bundle, notification, keys, keysMatched);
        return true;
    }
    void BeginNotificationReplacement(const Notification& replaced);
    void EndNotificationReplacement() noexcept;
    // Discards from every pending bundle each notification that
    // IsEqualWithWildcards the given one; emptied bundles stay pending.
    void RevokeNotification(const Notification& notification);
    // Inline: most calls (the end of every mass set) find that nothing was
    // added or taken since the last one that delivered nothing.
    void NotifyObservers()
    {
        if (m_uIdleAtKeyChanges != m_uKeyChanges)
            NotifyObserversOfChanges();
    }
    // Drops the ref's pending bundle.
    void RemoveObserver(const RefPtr& ref);
    void Dump(bool) const {}

    // A feature-change notification that a recycled bundle held alone,
    // emptied of its settings, for the caller to reassign and send as a new
    // one; null when none is kept.
    SharedPtr<Notification> TakeSpareFeatureChangeNotification() noexcept
    {
        if (m_vSpareNotifications.empty())
            return SharedPtr<Notification>();
        SharedPtr<Notification> spare = std::move(m_vSpareNotifications.back());
        m_vSpareNotifications.pop_back();
        return spare;
    }

    // Keeps a feature-change notification that no one else holds, once a
    // send served no observer with it, for TakeSpareFeatureChangeNotification
    // (its settings let go); lets go of it when there is no room.
    // Inline: most sends serve no observer, and the room is mostly there.
    void KeepUnservedFeatureChangeNotification(SharedPtr<Notification>&& notification) noexcept
    {
        if (m_vSpareNotifications.size() < m_vSpareNotifications.capacity() && notification &&
            !notification.IsShared()) {
            Notification& held = *notification;
            if (typeid(held) == typeid(FeatureChangeNotification)) {
                static_cast<FeatureChangeNotification&>(held).ReleaseForReuse();
                m_vSpareNotifications.push_back(std::move(notification));
                return;
            }
        }
        KeepUnservedFeatureChangeNotificationMakingRoom(std::move(notification));
    }

    // Diagnostics (outside a bracketed run).
    size_t GetNumberOfPendingBundles() const noexcept { return m_pending.size() - m_uHead; }
    // In delivery order (priority, then observer id).
    std::span<const PendingBundle> GetPendingBundles() const noexcept
    {
        return std::span<const PendingBundle>(m_pending).subspan(m_uHead);
    }
    size_t GetNumberOfBundlesInDelivery() const noexcept { return m_uBundlesInDelivery; }
    // A NotifyObservers now would deliver nothing: no bundle waits, or the
    // first waiting one is for an observer not ordered before the one being
    // served (which a nested delivery leaves for the outer one).
    bool WouldDeliverNothing() const noexcept
    {
        return m_uHead == m_pending.size() ||
               (m_pInnermostDelivery && !(*m_pending[m_uHead].first < *m_pInnermostDelivery));
    }
    // Bundles dropped by the loop guard since construction.
    uint32_t GetNumberOfDroppedBundles() const noexcept { return m_uDroppedBundles; }

private:
    NotificationStagingArea(const NotificationStagingArea&);
    NotificationStagingArea& operator=(const NotificationStagingArea&);

    class DeliveryGuard;

    // Enough for the observers of one data model served in a round.
    static constexpr size_t kMaxSpareBundles = 64;

    // KeepUnservedFeatureChangeNotification when the room for spare
    // notifications may not be made yet.
    void KeepUnservedFeatureChangeNotificationMakingRoom(SharedPtr<Notification>&& notification) noexcept;
    void RevokeOrReplaceNotificationHelper(const Notification& notification, bool replacing);
    void ReportDroppedBundle(const ObserverRef& ref, const NotificationBundle& bundle, const char16_t* reason);
    // The ref's pending place, made with no bundle (null) when missing.
    PendingBundle& FindOrAddPending(const RefPtr& ref);
    // A bundle waits, a delivered place is free in front of the pending
    // ones, and the ref orders before every pending one.
    bool OrdersBeforeEveryPending(const ObserverRef& ref) const noexcept
    {
        return m_uHead > 0 && m_uHead < m_pending.size() && ref < *m_pending[m_uHead].first;
    }
    // The free place in front of the pending ones (it holds no ref and no
    // bundle), given to the ref; only where OrdersBeforeEveryPending.
    PendingBundle& TakeFrontPlace(const RefPtr& ref) noexcept
    {
        ++m_uKeyChanges;
        --m_uHead;
        PendingBundle& front = m_pending[m_uHead];
        front.first = ref;
        front.second = m_nullBundle;
        front.served = 0;
        m_uCursor = m_uHead;
        return front;
    }
    // AddNotificationAlone once the ref's place holds no bundle: a new one
    // of its own holding the notification; the place is taken back when it
    // cannot be made.
    // Inline: a kept bundle with room for the notification (mostly there is
    // one) takes it without anything that can fail.
    void StageAlone(PendingBundle& place, const RefPtr& ref, const SharedPtr<Notification>& notification)
    {
        if (m_vSpareBundles.empty() || m_vSpareBundles.back()->m_set.capacity() == 0) {
            StageAloneInNewBundle(place, ref, notification);
            return;
        }
        const uint64_t stamp = ++m_uShareStamps;
        BundlePtr& kept = m_vSpareBundles.back();
        kept->m_set.push_back(notification);
        // Its kind is not looked at: an addition to it compares as with any kind.
        kept->m_bOtherKinds = true;
        // Hold, handing the bundle over (the place held none).
        ++m_uPlacements;
        ++kept->m_uPendingHolders;
        place.second = std::move(kept);
        m_vSpareBundles.pop_back();
        place.served = stamp;
    }
    // StageAlone with a bundle that may have to be made or grown.
    void StageAloneInNewBundle(PendingBundle& place, const RefPtr& ref, const SharedPtr<Notification>& notification);
    // The place of a ref known to be pending (made by FindOrAddPending).
    size_t IndexOfPending(const RefPtr& ref) const noexcept;
    // Takes back a place FindOrAddPending made when no bundle could be put in it.
    void RemoveEmptyPlace(const RefPtr& ref) noexcept;
    // StageRunAtOnce: an emptied area with room for `count` places, and the
    // new bundle of the run; then the places' holders, stamps and group.
    BundlePtr PrepareRunAtOnce(size_t count, const SharedPtr<Notification>& notification);
    void FinishRunAtOnce(const BundlePtr& bundle, const SharedPtr<Notification>& notification,
                         std::span<const uint64_t> keys, uint64_t& keysMatched) noexcept;
    // Notes `keys` as the group's (the bundle and its stamp are the
    // caller's); false when there was no room for them.
    bool NoteGroupKeys(std::span<const uint64_t> keys, uint64_t& keysMatched) noexcept;
    // An empty bundle, a kept one where there is.
    BundlePtr NewBundle()
    {
        if (m_vSpareBundles.empty())
            return BundlePtr(new NotificationBundle());
        BundlePtr bundle = std::move(m_vSpareBundles.back());
        m_vSpareBundles.pop_back();
        return bundle;
    }
    // A new bundle holding what `source` holds.
    BundlePtr CopyOfBundle(const NotificationBundle& source);
    // Puts the bundle in the place, keeping the holders' counts.
    void Hold(PendingBundle& place, const BundlePtr& bundle) noexcept;
    // Ends the remembered step of the last shared notification: completes
    // the places that a bracketed run missed. Mostly there is none.
    void FlushShare()
    {
        if (m_share.notification)
            FlushStep();
    }
    void FlushStep();
    void ForgetShare() noexcept;
    // Whether the lowest pending bundle may be delivered now: one waits, and
    // its ref orders before `outer` (the lowest ref being served further
    // out, null when none is).
    bool CanDeliverFirst(const ObserverRef* outer) const noexcept
    {
        return m_uHead != m_pending.size() && (!outer || *m_pending[m_uHead].first < *outer);
    }
    // NotifyObservers once refs were added or taken since the last call that
    // found nothing to deliver.
    void NotifyObserversOfChanges();
    // Hands a bundle taken out of its place to its observer.
    void DeliverTaken(const PendingBundle& delivered);
    // NotifyObservers after its first bundle (`first`, which ends holding
    // the bundle delivered last, recycled): the loop guard's rows start with it.
    void DeliverFollowing(PendingBundle& first, const ObserverRef* outer);
    // Takes the lowest pending bundle out into `taken`, which holds no ref
    // and no bundle (its place is left so).
    void TakeFirstPending(PendingBundle& taken);
    void DropFirstPending();
    // Keeps a delivered or dropped bundle for reuse, emptied at once; one
    // someone else still holds is left to them (mostly: the sharers of one
    // bundle are delivered one after another, and only the last keeps it).
    void Recycle(BundlePtr& bundle) noexcept
    {
        if (bundle && !bundle.IsShared() && bundle->m_uPendingHolders == 0 &&
            m_vSpareBundles.size() < kMaxSpareBundles)
            Keep(bundle);
        bundle = m_nullBundle;
    }
    // Recycle of a bundle that no one else holds, with room to keep it.
    void Keep(BundlePtr& bundle) noexcept;
    // Moves the members no one else holds that can be reused into the
    // spare notifications, while there is room for them.
    void KeepSpareNotifications(NotificationBundle::NotificationSet& members) noexcept;

    // The pending bundles in delivery order from m_uHead on; the places
    // before it were delivered and hold nothing (they take a bundle that
    // orders first without moving the others).
    std::vector<PendingBundle> m_pending;
    size_t m_uHead = 0;
    // The ref of the bundle being delivered innermost, null when none is: a
    // nested delivery serves only refs ordered before all of those being
    // delivered, so the innermost is the lowest. The record of each delivery
    // keeps the one further out; the delivering call keeps each ref (and its
    // bundle) alive.
    const ObserverRef* m_pInnermostDelivery = nullptr;
    uint32_t m_uBundlesInDelivery = 0;
    std::vector<BundlePtr> m_vSpareBundles;
    // Feature-change notifications of recycled bundles that no one else
    // held, their settings let go (room made once, never grown).
    std::vector<SharedPtr<Notification>> m_vSpareNotifications;
    // What emptied places hold in place of a bundle.
    BundlePtr m_nullBundle;
    // Whether NotifyObservers can deliver anything depends only on the
    // pending and delivered refs: a count of their changes, and the count at
    // which the last call found nothing to deliver.
    uint64_t m_uKeyChanges = 1;
    uint64_t m_uIdleAtKeyChanges = 0;
    // The last step of a shared notification: the places holding `from`
    // (null: no bundle) now hold `to`. When `from` was changed in place
    // (`inPlace`), the places that hold it and were not served in the step
    // (their stamp is not `stamp`) are to be given it without the notification.
    struct Share {
        const Notification* notification = nullptr;
        const NotificationBundle* from = nullptr;
        BundlePtr to;
        uint64_t stamp = 0;
        uint32_t served = 0;
        uint32_t holders = 0;
        bool inPlace = false;
    } m_share;
    uint64_t m_uShareStamps = 0;
    // Moves whenever a pending place is given another bundle (or none):
    // while it stands, every bundle held by places is still held by the
    // same places.
    uint64_t m_uPlacements = 1;
    // The group noted by the last walk of a whole observer set: the places
    // of these keys alone hold the bundle, as of the stamp. `keysStamp`
    // moves whenever the keys may have changed (never to 0).
    struct GroupStaging {
        const NotificationBundle* bundle = nullptr;
        uint64_t stamp = 0;
        std::vector<uint64_t> keys;
        uint64_t keysStamp = 1;
    } m_group;
    uint32_t m_uSharedRuns = 0;
    // The place found last: refs of one observer set come in delivery order.
    size_t m_uCursor = 0;
    // The places the search found or made last, by a slot of their ref's
    // key: a hint only, checked against the place's ref before it is used.
    static constexpr size_t kPlaceHints = 16;
    static size_t PlaceHintSlot(const ObserverRef& ref) noexcept
    {
        return (ref.GetObserverId() ^ (ref.GetObserverPriority() * 0x9E37u)) & (kPlaceHints - 1);
    }
    size_t m_aPlaceHints[kPlaceHints] = {};
    std::set<RefPtr, RefLessThan> m_replacementSet;
    bool m_bReplacing = false;
    uint32_t m_uDroppedBundles = 0;
};
