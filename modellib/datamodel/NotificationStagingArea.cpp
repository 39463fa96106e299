#include "modellib/datamodel/NotificationStagingArea.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "toolbox/core/DebugMessageManager.h"

namespace {

// Room for notifications a kept bundle holds on to.
constexpr size_t kMaxKeptMembers = 256;
// Notifications kept for reuse.
constexpr size_t kMaxSpareNotifications = 64;

} // namespace

void NotificationStagingArea::AddNotification(const RefPtr& ref, const Notification& notification)
{
    AddNotification(ref, SharedPtr<Notification>(notification.CloneNotification().release()));
}

void NotificationStagingArea::AddNotification(const RefPtr& ref, const SharedPtr<Notification>& notification)
{
    if (m_bReplacing && m_replacementSet.find(ref) == m_replacementSet.end())
        return;
    PendingBundle& place = FindOrAddPending(ref);
    const NotificationBundle* held = place.second.get();
    if (m_share.notification == notification.get()) {
        if (held == m_share.from) {
            // The step that moved the ref's fellows: the ref follows.
            if (held != m_share.to.get())
                Hold(place, m_share.to);
            if (place.served != m_share.stamp) {
                place.served = m_share.stamp;
                ++m_share.served;
            }
            return;
        }
        if (held == m_share.to.get())
            return;
    }
    // The caller's ref outlives the call (it is no pending place's own).
    try {
        // The flush may give the place another bundle, never another place.
        FlushShare();
        PendingBundle& at = place;
        NotificationBundle* bundle = at.second.get();
        Share step;
        step.notification = notification.get();
        step.from = bundle;
        step.stamp = ++m_uShareStamps;
        step.served = 1;
        if (!bundle) {
            BundlePtr fresh = NewBundle();
            fresh->AddNotification(notification);
            Hold(at, fresh);
        } else if (at.second.GetReferenceCount() == static_cast<int32_t>(bundle->m_uPendingHolders) &&
                   (bundle->m_uPendingHolders == 1 || m_uSharedRuns > 0)) {
            // Held by pending places only, and every one of them is the
            // ref itself or is served by this run (or completed at its end).
            const size_t before = bundle->m_set.size();
            bundle->AddNotification(notification);
            step.inPlace = bundle->m_uPendingHolders > 1 && bundle->m_set.size() != before;
            step.holders = bundle->m_uPendingHolders;
        } else {
            BundlePtr copy = CopyOfBundle(*bundle);
            copy->AddNotification(notification);
            Hold(at, copy);
        }
        at.served = step.stamp;
        step.to = at.second;
        m_share = std::move(step);
    } catch (...) {
        RemoveEmptyPlace(ref);
        throw;
    }
}

void NotificationStagingArea::StageAloneInNewBundle(PendingBundle& place, const RefPtr& ref,
                                                    const SharedPtr<Notification>& notification)
{
    // What the run's one step leaves once its end has forgotten it.
    const uint64_t stamp = ++m_uShareStamps;
    try {
        BundlePtr fresh = NewBundle();
        // The bundle is empty: the one notification is its order.
        fresh->m_set.push_back(notification);
        // Its kind is not looked at: an addition to it compares as with any kind.
        fresh->m_bOtherKinds = true;
        // Hold, handing the new bundle over (the place held none).
        ++m_uPlacements;
        ++fresh->m_uPendingHolders;
        place.second = std::move(fresh);
    } catch (...) {
        RemoveEmptyPlace(ref);
        throw;
    }
    place.served = stamp;
}

void NotificationStagingArea::Hold(PendingBundle& place, const BundlePtr& bundle) noexcept
{
    ++m_uPlacements;
    if (NotificationBundle* old = place.second.get())
        --old->m_uPendingHolders;
    place.second = bundle;
    if (NotificationBundle* now = place.second.get())
        ++now->m_uPendingHolders;
}

void NotificationStagingArea::ForgetShare() noexcept
{
    m_share.notification = nullptr;
    m_share.from = nullptr;
    m_share.to = m_nullBundle;
    m_share.inPlace = false;
}

void NotificationStagingArea::FlushStep()
{
    if (m_share.inPlace && m_share.served < m_share.holders) {
        // The places of the changed bundle that the run missed get it as it was.
        NotificationBundle& changed = *m_share.to;
        BundlePtr before = CopyOfBundle(changed);
        before->RemoveHeld(m_share.notification);
        for (size_t i = m_uHead; i < m_pending.size(); ++i) {
            PendingBundle& place = m_pending[i];
            if (place.second.get() == &changed && place.served != m_share.stamp)
                Hold(place, before);
        }
    }
    ForgetShare();
}

void NotificationStagingArea::AbandonSharedNotification() noexcept
{
    if (m_uSharedRuns > 0)
        --m_uSharedRuns;
    try {
        FlushShare();
    } catch (...) {
        // No memory for the copy: the changed bundle loses the notification
        // again, which the refs the run reached then miss as well.
        if (m_share.inPlace) {
            m_share.to->RemoveHeld(m_share.notification);
            DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                              u"NotificationStagingArea: out of memory, a notification of a failed "
                                              u"delivery was withdrawn from %ld observers",
                                              static_cast<int32_t>(m_share.served));
        }
        ForgetShare();
    }
}

void NotificationStagingArea::EndSharedNotification(const Notification& notification,
                                                    std::span<const uint64_t> keys, uint64_t& keysMatched)
{
    // Each place the step served is a distinct key of the run; when they are
    // as many as the run's keys and the bundle has no other holder, the
    // bundle's holders are exactly the places of the run's keys.
    const size_t count = keys.size();
    const bool group = count > 0 && m_share.notification == &notification && m_share.to &&
                       m_share.served == count && m_share.to->m_uPendingHolders == count &&
                       m_share.to.GetReferenceCount() == static_cast<int32_t>(count) + 1;
    const NotificationBundle* bundle = group ? m_share.to.get() : nullptr;
    EndSharedNotification();
    m_group.bundle = nullptr;
    if (!bundle || !NoteGroupKeys(keys, keysMatched))
        return;  // Not noted: the next walks serve the refs one by one.
    m_group.bundle = bundle;
    m_group.stamp = m_uPlacements;
}

bool NotificationStagingArea::NoteGroupKeys(std::span<const uint64_t> keys, uint64_t& keysMatched) noexcept
{
    // Mostly the keys noted last (the same observers staged again).
    if (keysMatched != m_group.keysStamp &&
        (keys.size() != m_group.keys.size() || !std::equal(keys.begin(), keys.end(), m_group.keys.begin()))) {
        // Whatever the assignment leaves, no earlier match holds any more.
        ++m_group.keysStamp;
        try {
            m_group.keys.assign(keys.begin(), keys.end());
        } catch (...) {
            return false;
        }
    }
    keysMatched = m_group.keysStamp;
    return true;
}

bool NotificationStagingArea::AddToGroupStaging(std::span<const uint64_t> keys, uint64_t& keysMatched,
                                                const SharedPtr<Notification>& notification)
{
    if (!m_group.bundle || m_bReplacing || m_uSharedRuns == 0)
        return false;
    FlushShare();
    // Unchanged placements: the bundle is still held by the places of the
    // group's keys and by nothing else (whatever takes a bundle from its
    // place moves the stamp).
    if (m_group.stamp != m_uPlacements)
        return false;
    if (keysMatched != m_group.keysStamp) {
        if (keys.size() != m_group.keys.size() || !std::equal(keys.begin(), keys.end(), m_group.keys.begin()))
            return false;
        keysMatched = m_group.keysStamp;
    }
    const_cast<NotificationBundle*>(m_group.bundle)->AddNotification(notification);
    return true;
}

NotificationStagingArea::BundlePtr NotificationStagingArea::PrepareRunAtOnce(size_t count,
                                                                         const SharedPtr<Notification>& notification)
{
    // What the first ref of a walk would do: no place is pending, so the
    // flush gives no place another bundle.
    FlushShare();
    m_pending.clear();
    m_uHead = 0;
    m_pending.reserve(count);
    BundlePtr bundle = NewBundle();
    try {
        bundle->AddNotification(notification);
    } catch (...) {
        Recycle(bundle);
        throw;
    }
    return bundle;
}

void NotificationStagingArea::FinishRunAtOnce(const BundlePtr& bundle, const SharedPtr<Notification>& notification,
                                              std::span<const uint64_t> keys, uint64_t& keysMatched) noexcept
{
    // The walk's steps: each ref's place was made (a key change) and given
    // the bundle (a placement), and the one step of the notification served
    // every one of them.
    const size_t count = m_pending.size();
    bundle->m_uPendingHolders = static_cast<uint32_t>(count);
    m_uPlacements += count;
    m_uKeyChanges += count;
    m_uCursor = count - 1;
    Share step;
    step.notification = notification.get();
    step.from = nullptr;
    step.to = bundle;
    step.stamp = ++m_uShareStamps;
    step.served = static_cast<uint32_t>(count);
    for (PendingBundle& place : m_pending)
        place.served = step.stamp;
    m_share = std::move(step);
    // The places of the run's keys alone hold the bundle: the group.
    m_group.bundle = nullptr;
    if (!NoteGroupKeys(keys, keysMatched))
        return;  // Not noted: the next walks serve the refs one by one.
    m_group.bundle = bundle.get();
    m_group.stamp = m_uPlacements;
}

NotificationStagingArea::BundlePtr NotificationStagingArea::CopyOfBundle(const NotificationBundle& source)
{
    BundlePtr copy = NewBundle();
    try {
        copy->m_set = source.m_set;
        copy->m_bOtherKinds = source.m_bOtherKinds;
    } catch (...) {
        Recycle(copy);
        throw;
    }
    return copy;
}

size_t NotificationStagingArea::IndexOfPending(const RefPtr& ref) const noexcept
{
    if (m_uCursor >= m_uHead && m_uCursor < m_pending.size() && *m_pending[m_uCursor].first == *ref)
        return m_uCursor;
    const auto position = std::lower_bound(
        m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead), m_pending.end(), ref,
        [](const PendingBundle& entry, const RefPtr& key) { return *entry.first < *key; });
    return static_cast<size_t>(position - m_pending.begin());
}

void NotificationStagingArea::RemoveEmptyPlace(const RefPtr& ref) noexcept
{
    if (m_uHead == m_pending.size())
        return;
    const size_t i = IndexOfPending(ref);
    if (i < m_pending.size() && *m_pending[i].first == *ref && !m_pending[i].second) {
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_uHead == m_pending.size()) {
            m_pending.clear();
            m_uHead = 0;
        }
        ++m_uKeyChanges;
    }
}

NotificationStagingArea::PendingBundle& NotificationStagingArea::FindOrAddPending(const RefPtr& ref)
{
    if (m_uHead == m_pending.size()) {
        m_pending.clear();
        m_uHead = 0;
    }
    if (!m_pending.empty()) {
        // Before every pending one (a nested change for an observer served
        // first): the place in front is free.
        if (m_uHead > 0 && *ref < *m_pending[m_uHead].first)
            return TakeFrontPlace(ref);
        // Mostly the one after the place found last, the last one, or after it.
        const size_t next = m_uCursor + 1;
        if (next >= m_uHead && next < m_pending.size() && *m_pending[next].first == *ref) {
            m_uCursor = next;
            return m_pending[next];
        }
        PendingBundle& last = m_pending.back();
        if (*last.first == *ref) {
            m_uCursor = m_pending.size() - 1;
            return last;
        }
        if (*ref < *last.first) {
            // Where the ref's place was found or made last (the first ref of
            // an observer set walked again, mostly): the place when it still
            // holds the ref. Places are unique by ref, so the search would
            // find that one too.
            size_t& hint = m_aPlaceHints[PlaceHintSlot(*ref)];
            if (hint >= m_uHead && hint < m_pending.size() && *m_pending[hint].first == *ref) {
                m_uCursor = hint;
                return m_pending[hint];
            }
            const auto position = std::lower_bound(
                m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead), m_pending.end(), ref,
                [](const PendingBundle& entry, const RefPtr& key) { return *entry.first < *key; });
            m_uCursor = static_cast<size_t>(position - m_pending.begin());
            hint = m_uCursor;
            if (*position->first == *ref)
                return *position;
            ++m_uKeyChanges;
            const auto made = m_pending.insert(position, PendingBundle(ref, m_nullBundle));
            return *made;
        }
    }
    if (m_pending.size() == m_pending.capacity() && m_uHead > 0) {
        // Room from the delivered places before growing.
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead));
        m_uHead = 0;
    }
    m_pending.emplace_back(ref, m_nullBundle);
    ++m_uKeyChanges;
    m_uCursor = m_pending.size() - 1;
    return m_pending.back();
}

// Inline: the delivery loop takes every bundle through it.
inline void NotificationStagingArea::TakeFirstPending(PendingBundle& taken)
{
    FlushShare();
    PendingBundle& first = m_pending[m_uHead];
    // The place gives its ref and bundle up for the empty ones of `taken`
    // (it is left holding none), as Hold with no bundle would leave it.
    ++m_uPlacements;
    if (NotificationBundle* held = first.second.get())
        --held->m_uPendingHolders;
    taken.first.swap(first.first);
    taken.second.swap(first.second);
    taken.served = first.served;
    if (++m_uHead == m_pending.size()) {
        m_pending.clear();
        m_uHead = 0;
    }
    ++m_uKeyChanges;
}

void NotificationStagingArea::DropFirstPending()
{
    PendingBundle dropped;
    TakeFirstPending(dropped);
    Recycle(dropped.second);
}

// Inline: every recycled bundle passes through it.
inline void NotificationStagingArea::KeepSpareNotifications(NotificationBundle::NotificationSet& members) noexcept
{
    if (m_vSpareNotifications.capacity() == 0) {
        try {
            m_vSpareNotifications.reserve(kMaxSpareNotifications);
        } catch (...) {
            return;  // No room: the notifications go with the bundle's emptying.
        }
    }
    // Let go in the order the emptying would; a notification someone else
    // holds, or of another kind, goes with the emptying.
    for (SharedPtr<Notification>& member : members) {
        if (m_vSpareNotifications.size() == m_vSpareNotifications.capacity())
            return;
        if (!member || member.IsShared())
            continue;
        Notification& held = *member;
        if (typeid(held) != typeid(FeatureChangeNotification))
            continue;
        static_cast<FeatureChangeNotification&>(held).ReleaseForReuse();
        m_vSpareNotifications.push_back(std::move(member));
    }
}

void NotificationStagingArea::KeepUnservedFeatureChangeNotificationMakingRoom(SharedPtr<Notification>&& notification) noexcept
{
    SharedPtr<Notification> held = std::move(notification);
    if (!held || held.IsShared())
        return;
    const Notification& kept = *held;
    if (typeid(kept) != typeid(FeatureChangeNotification))
        return;
    if (m_vSpareNotifications.capacity() == 0) {
        try {
            m_vSpareNotifications.reserve(kMaxSpareNotifications);
        } catch (...) {
            return;
        }
    }
    if (m_vSpareNotifications.size() == m_vSpareNotifications.capacity())
        return;
    static_cast<FeatureChangeNotification&>(*held).ReleaseForReuse();
    m_vSpareNotifications.push_back(std::move(held));
}

void NotificationStagingArea::Keep(BundlePtr& bundle) noexcept
{
    NotificationBundle::NotificationSet& members = bundle->m_set;
    KeepSpareNotifications(members);
    members.clear();
    bundle->m_bOtherKinds = false;
    // A bundle that once held very many keeps no room for them.
    if (members.capacity() > kMaxKeptMembers)
        NotificationBundle::NotificationSet().swap(members);
    try {
        m_vSpareBundles.push_back(std::move(bundle));
    } catch (...) {
        // No room to keep it: it goes as it would have without reuse.
    }
}


void NotificationStagingArea::RevokeOrReplaceNotificationHelper(const Notification& notification, bool replacing)
{
    FlushShare();
    // Each bundle is pruned once for all its places: in place when only
    // pending places hold it, otherwise into a copy that they then share.
    std::vector<std::pair<const NotificationBundle*, BundlePtr>> pruned;
    auto matches = [&notification](const SharedPtr<Notification>& held) {
        return held->IsEqualWithWildcards(notification);
    };
    for (size_t i = m_uHead; i < m_pending.size(); ++i) {
        PendingBundle& pending = m_pending[i];
        const NotificationBundle* bundle = pending.second.get();
        auto done = std::find_if(pruned.begin(), pruned.end(), [bundle](const auto& p) { return p.first == bundle; });
        if (done == pruned.end()) {
            NotificationBundle::NotificationSet& set = pending.second->m_set;
            if (std::none_of(set.begin(), set.end(), matches))
                continue;
            if (pending.second.GetReferenceCount() == static_cast<int32_t>(bundle->m_uPendingHolders)) {
                std::erase_if(set, matches);
                pruned.emplace_back(bundle, pending.second);
            } else {
                BundlePtr copy = CopyOfBundle(*bundle);
                std::erase_if(copy->m_set, matches);
                pruned.emplace_back(bundle, copy);
            }
            done = pruned.end() - 1;
        }
        if (done->second.get() != bundle)
            Hold(pending, done->second);
        if (replacing)
            m_replacementSet.insert(pending.first);
    }
}

void NotificationStagingArea::RevokeNotification(const Notification& notification)
{
    RevokeOrReplaceNotificationHelper(notification, false);
}

void NotificationStagingArea::BeginNotificationReplacement(const Notification& replaced)
{
    m_bReplacing = true;
    RevokeOrReplaceNotificationHelper(replaced, true);
}

void NotificationStagingArea::EndNotificationReplacement() noexcept
{
    m_replacementSet.clear();
    m_bReplacing = false;
}

void NotificationStagingArea::RemoveObserver(const RefPtr& ref)
{
    FlushShare();
    const auto begin = m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead);
    const auto position = std::lower_bound(begin, m_pending.end(), ref, [](const PendingBundle& entry, const RefPtr& key) {
        return *entry.first < *key;
    });
    if (position == m_pending.end() || !(*position->first == *ref))
        return;
    Hold(*position, m_nullBundle);
    m_pending.erase(position);
    if (m_uHead == m_pending.size()) {
        m_pending.clear();
        m_uHead = 0;
    }
    ++m_uKeyChanges;
}

void NotificationStagingArea::ReportDroppedBundle(const ObserverRef& ref, const NotificationBundle& bundle,
                                                  const char16_t* reason)
{
    ++m_uDroppedBundles;
    DebugMessageManager::OutputFormat(
        DebugMessageCategoryHelper::kDataModel,
        u"NotificationStagingArea: feedback loop, bundle of %ld notifications for observer %ld (priority %s) dropped: %s",
        static_cast<int32_t>(bundle.GetNumberOfNotifications()), static_cast<int32_t>(ref.GetObserverId()),
        DataModelIds::GetObserverPriorityDebugDisplayString(ref.GetObserverPriority()), CKString(reason));
}

// Keeps the record of a bundle being delivered for exactly the length of
// its delivery, also when the observer's exception leaves NotifyObservers;
// a stale record would hold back every later delivery.
class NotificationStagingArea::DeliveryGuard {
public:
    DeliveryGuard(NotificationStagingArea& area, const PendingBundle& delivered) noexcept
        : m_area(area), m_pOuter(area.m_pInnermostDelivery)
    {
        area.m_pInnermostDelivery = delivered.first.get();
        ++area.m_uBundlesInDelivery;
        ++area.m_uKeyChanges;
    }
    ~DeliveryGuard()
    {
        m_area.m_pInnermostDelivery = m_pOuter;
        --m_area.m_uBundlesInDelivery;
        ++m_area.m_uKeyChanges;
    }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

private:
    NotificationStagingArea& m_area;
    // The record further out, which this one hides while it lasts.
    const ObserverRef* const m_pOuter;
};

// Hands one bundle taken out of its place to its observer, with the record
// of its delivery kept for exactly that long. An exception of the standard
// family propagates; any other is reported and swallowed.
inline void NotificationStagingArea::DeliverTaken(const PendingBundle& delivered)
{
    DeliveryGuard record(*this, delivered);
    try {
        delivered.first->ProcessNotification(*delivered.second, 0);
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        DebugMessageManager::OutputFormat(
            DebugMessageCategoryHelper::kDataModel,
            u"NotificationStagingArea: observer %ld (priority %s) failed on a bundle of %ld notifications "
            u"with an exception outside the standard family",
            static_cast<int32_t>(delivered.first->GetObserverId()),
            DataModelIds::GetObserverPriorityDebugDisplayString(delivered.first->GetObserverPriority()),
            static_cast<int32_t>(delivered.second->GetNumberOfNotifications()));
    }
}

void NotificationStagingArea::NotifyObserversOfChanges()
{
    // Nothing to deliver, or nothing a nested delivery may serve, is the
    // common case of every mass set's end: NotifyObservers answers it before
    // any pointer is made (and without comparing refs again while no ref was
    // added or taken).
    // The lowest ref being served further out (the records of this call's
    // deliveries come and go above it), null when none is. Nested delivery
    // serves only refs ordered before every ref being served. (A ref this
    // call served orders before them: the loop guard never sees one that
    // this leaves.)
    const ObserverRef* const outer = m_pInnermostDelivery;
    if (!CanDeliverFirst(outer)) {
        m_uIdleAtKeyChanges = m_uKeyChanges;
        return;
    }

    // The first bundle: the loop guard counts only bundles that follow
    // another one (mostly there is none: a nested delivery serves the one
    // bundle its observer's change made).
    PendingBundle delivered;
    TakeFirstPending(delivered);
    DeliverTaken(delivered);
    if (!CanDeliverFirst(outer)) {
        Recycle(delivered.second);
        return;
    }
    DeliverFollowing(delivered, outer);
}

void NotificationStagingArea::DeliverFollowing(PendingBundle& first, const ObserverRef* outer)
{
    // The bundle delivered last and its ref, kept for the loop guard; its
    // bundle is recycled when the delivery ends (the caller lets its ref go).
    struct Last {
        NotificationStagingArea& area;
        PendingBundle& entry;
        ~Last() { area.Recycle(entry.second); }
    } last{*this, first};
    // Holds no ref and no bundle whenever a bundle is taken into it.
    PendingBundle delivered;
    uint32_t sameObserverCount = 0;
    uint32_t identicalBundleCount = 0;

    while (CanDeliverFirst(outer)) {
        const PendingBundle& entry = m_pending[m_uHead];
        if (*entry.first == *last.entry.first) {
            if (++sameObserverCount >= kMaxBundlesInARowForOneObserver) {
                ReportDroppedBundle(*entry.first, *entry.second, u"too many bundles in a row");
                DropFirstPending();
                continue;
            }
            if (entry.second.get() == last.entry.second.get() || entry.second->IsEqual(*last.entry.second)) {
                if (++identicalBundleCount >= kMaxIdenticalBundlesInARow) {
                    ReportDroppedBundle(*entry.first, *entry.second, u"too many equal bundles in a row");
                    DropFirstPending();
                    continue;
                }
            } else {
                identicalBundleCount = 0;
            }
        } else {
            sameObserverCount = 0;
        }

        TakeFirstPending(delivered);
        DeliverTaken(delivered);
        // The one before it goes, its bundle first; the delivered one takes
        // its place, which leaves `delivered` holding nothing.
        Recycle(last.entry.second);
        last.entry.first = RefPtr();
        last.entry.first.swap(delivered.first);
        last.entry.second.swap(delivered.second);
        last.entry.served = delivered.served;
    }
}
