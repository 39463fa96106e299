#include "modellib/datamodel/NotificationStagingArea.h"

#include <algorithm>
#include <exception>

#include "toolbox/core/DebugMessageManager.h"

namespace {

// Enough for the observers of one data model served in a round.
constexpr size_t kMaxSpareBundles = 64;
constexpr size_t kMaxSpareMembers = 256;

} // namespace

void NotificationStagingArea::AddNotification(const RefPtr& ref, const Notification& notification)
{
    AddNotification(ref, SharedPtr<Notification>(notification.CloneNotification().release()));
}

void NotificationStagingArea::AddNotification(const RefPtr& ref, const SharedPtr<Notification>& notification)
{
    if (m_bReplacing && m_replacementSet.find(ref) == m_replacementSet.end())
        return;
    FindOrAddPending(ref).AddNotification(notification, m_vSpareMembers);
}

NotificationStagingArea::BundlePtr NotificationStagingArea::NewBundle()
{
    if (m_vSpareBundles.empty())
        return BundlePtr(new NotificationBundle());
    BundlePtr bundle = m_vSpareBundles.back();
    m_vSpareBundles.pop_back();
    return bundle;
}

NotificationBundle& NotificationStagingArea::FindOrAddPending(const RefPtr& ref)
{
    if (m_uHead == m_pending.size()) {
        m_pending.clear();
        m_uHead = 0;
    }
    if (!m_pending.empty()) {
        // Mostly the last one, or after it.
        PendingBundle& last = m_pending.back();
        if (*last.first == *ref)
            return *last.second;
        if (*ref < *last.first) {
            const auto position = std::lower_bound(
                m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead), m_pending.end(), ref,
                [](const PendingBundle& entry, const RefPtr& key) { return *entry.first < *key; });
            if (*position->first == *ref)
                return *position->second;
            BundlePtr bundle = NewBundle();
            ++m_uKeyChanges;
            if (m_uHead > 0 && position == m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead)) {
                // Before every pending one: the place in front is free.
                --m_uHead;
                m_pending[m_uHead] = PendingBundle(ref, bundle);
                return *m_pending[m_uHead].second;
            }
            return *m_pending.insert(position, PendingBundle(ref, bundle))->second;
        }
    }
    if (m_pending.size() == m_pending.capacity() && m_uHead > 0) {
        // Room from the delivered places before growing.
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead));
        m_uHead = 0;
    }
    BundlePtr bundle = NewBundle();
    m_pending.emplace_back(ref, bundle);
    ++m_uKeyChanges;
    return *m_pending.back().second;
}

NotificationStagingArea::PendingBundle NotificationStagingArea::TakeFirstPending()
{
    PendingBundle& first = m_pending[m_uHead];
    PendingBundle taken = first;
    first.first = m_nullRef;
    first.second = m_nullBundle;
    if (++m_uHead == m_pending.size()) {
        m_pending.clear();
        m_uHead = 0;
    }
    ++m_uKeyChanges;
    return taken;
}

void NotificationStagingArea::DropFirstPending()
{
    PendingBundle dropped = TakeFirstPending();
    Recycle(dropped.second);
}

void NotificationStagingArea::Recycle(BundlePtr& bundle) noexcept
{
    if (!bundle || bundle.IsShared() || m_vSpareBundles.size() >= kMaxSpareBundles) {
        bundle = m_nullBundle;
        return;
    }
    NotificationBundle::NotificationSet& members = bundle->GetNotificationSet();
    try {
        while (!members.empty()) {
            if (m_vSpareMembers.size() >= kMaxSpareMembers) {
                members.clear();
                break;
            }
            m_vSpareMembers.push_back(members.extract(members.begin()));
            m_vSpareMembers.back().value() = m_nullNotification;
        }
        m_vSpareBundles.push_back(bundle);
    } catch (...) {
        // No room to keep it: it goes as it would have without reuse.
        members.clear();
    }
    bundle = m_nullBundle;
}

void NotificationStagingArea::RevokeOrReplaceNotificationHelper(const Notification& notification, bool replacing)
{
    for (size_t i = m_uHead; i < m_pending.size(); ++i) {
        PendingBundle& pending = m_pending[i];
        NotificationBundle::NotificationSet& set = pending.second->GetNotificationSet();
        bool lostOne = false;
        for (auto it = set.begin(); it != set.end();) {
            if ((*it)->IsEqualWithWildcards(notification)) {
                it = set.erase(it);
                lostOne = true;
            } else {
                ++it;
            }
        }
        if (replacing && lostOne)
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
    const auto begin = m_pending.begin() + static_cast<std::ptrdiff_t>(m_uHead);
    const auto position = std::lower_bound(begin, m_pending.end(), ref, [](const PendingBundle& entry, const RefPtr& key) {
        return *entry.first < *key;
    });
    if (position == m_pending.end() || !(*position->first == *ref))
        return;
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
    DeliveryGuard(NotificationStagingArea& area, const PendingBundle& delivered) : m_area(area)
    {
        area.m_inDelivery.push_back(delivered);
        ++area.m_uKeyChanges;
    }
    ~DeliveryGuard()
    {
        m_area.m_inDelivery.pop_back();
        ++m_area.m_uKeyChanges;
    }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

private:
    NotificationStagingArea& m_area;
};

void NotificationStagingArea::NotifyObservers()
{
    // Nothing to deliver, or nothing a nested delivery may serve: the common
    // case of every mass set's end, answered before any pointer is made (and
    // without comparing refs again while no ref was added or taken).
    if (m_uIdleAtKeyChanges == m_uKeyChanges)
        return;
    if (m_uHead == m_pending.size() ||
        (!m_inDelivery.empty() && !(*m_pending[m_uHead].first < *m_inDelivery.back().first))) {
        m_uIdleAtKeyChanges = m_uKeyChanges;
        return;
    }
    // The bundle delivered last and its ref, kept for the loop guard.
    struct Last {
        NotificationStagingArea& area;
        PendingBundle entry;
        ~Last() { area.Recycle(entry.second); }
    } last{*this, PendingBundle(m_nullRef, m_nullBundle)};
    uint32_t sameObserverCount = 0;
    uint32_t identicalBundleCount = 0;
    // Room for the records first, so that a bundle taken out is never lost
    // between the pending and the delivered ones.
    if (m_inDelivery.size() == m_inDelivery.capacity())
        m_inDelivery.reserve(m_inDelivery.size() < 4 ? 4 : m_inDelivery.size() * 2);

    for (;;) {
        if (m_uHead == m_pending.size())
            return;
        const PendingBundle& entry = m_pending[m_uHead];

        if (last.entry.second) {
            if (*entry.first == *last.entry.first) {
                if (++sameObserverCount >= kMaxBundlesInARowForOneObserver) {
                    ReportDroppedBundle(*entry.first, *entry.second, u"too many bundles in a row");
                    DropFirstPending();
                    continue;
                }
                if (entry.second->IsEqual(*last.entry.second)) {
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
        }

        // Nested delivery serves only refs ordered before every ref being served.
        if (!m_inDelivery.empty() && !(*entry.first < *m_inDelivery.back().first))
            return;

        PendingBundle delivered = TakeFirstPending();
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
        Recycle(last.entry.second);
        last.entry = delivered;
    }
}
