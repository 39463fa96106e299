#include "modellib/datamodel/NotificationStagingArea.h"

#include <exception>

#include "toolbox/core/DebugMessageManager.h"

void NotificationStagingArea::AddNotification(const RefPtr& ref, const Notification& notification)
{
    AddNotification(ref, SharedPtr<Notification>(notification.CloneNotification().release()));
}

void NotificationStagingArea::AddNotification(const RefPtr& ref, const SharedPtr<Notification>& notification)
{
    if (m_bReplacing && m_replacementSet.find(ref) == m_replacementSet.end())
        return;
    auto it = m_pending.lower_bound(ref);
    if (it == m_pending.end() || *ref < *it->first) {
        it = m_pending.insert(it, MakeNode(ref));
        ++m_uKeyChanges;
    }
    it->second->AddNotification(notification, m_vSpareMembers);
}

NotificationStagingArea::Node NotificationStagingArea::MakeNode(const RefPtr& ref)
{
    if (m_vSpareNodes.empty()) {
        BundleMap one;
        one.emplace(ref, BundlePtr(new NotificationBundle()));
        return one.extract(one.begin());
    }
    Node node = std::move(m_vSpareNodes.back());
    m_vSpareNodes.pop_back();
    node.key() = ref;
    return node;
}

void NotificationStagingArea::Recycle(Node&& node) noexcept
{
    // Enough for the observers of one data model served in a round.
    constexpr size_t kMaxSpareNodes = 64;
    constexpr size_t kMaxSpareMembers = 256;
    if (node.empty())
        return;
    Node kept = std::move(node);
    if (kept.mapped().IsShared() || m_vSpareNodes.size() >= kMaxSpareNodes)
        return;
    NotificationBundle::NotificationSet& members = kept.mapped()->GetNotificationSet();
    try {
        while (!members.empty()) {
            if (m_vSpareMembers.size() >= kMaxSpareMembers) {
                members.clear();
                break;
            }
            m_vSpareMembers.push_back(members.extract(members.begin()));
            m_vSpareMembers.back().value() = m_nullNotification;
        }
        kept.key() = m_nullRef;
        m_vSpareNodes.push_back(std::move(kept));
    } catch (...) {
        // No room to keep it: it goes as it would have without reuse.
    }
}

void NotificationStagingArea::RevokeOrReplaceNotificationHelper(const Notification& notification, bool replacing)
{
    for (auto& pending : m_pending) {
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
    if (m_pending.erase(ref))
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
    DeliveryGuard(NotificationStagingArea& area, Node&& node) : m_area(area)
    {
        // Room first, so that the node is never lost between the maps.
        std::vector<Node>& records = area.m_inDelivery;
        if (records.size() == records.capacity())
            records.reserve(records.size() < 4 ? 4 : records.size() * 2);
        area.m_inDelivery.push_back(std::move(node));
        ++area.m_uKeyChanges;
    }
    ~DeliveryGuard()
    {
        m_area.m_inDelivery.pop_back();
        ++m_area.m_uKeyChanges;
    }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

    // The node, taken out of the record (which then ends with the guard).
    Node Take() noexcept { return std::move(m_area.m_inDelivery.back()); }

private:
    NotificationStagingArea& m_area;
};

void NotificationStagingArea::NotifyObservers()
{
    // Nothing to deliver, or nothing a nested delivery may serve: the common
    // case of every mass set's end, answered before any pointer is made (and
    // without comparing refs again while neither map's keys changed).
    if (m_uIdleAtKeyChanges == m_uKeyChanges)
        return;
    if (m_pending.empty() ||
        (!m_inDelivery.empty() && !(*m_pending.begin()->first < *m_inDelivery.back().key()))) {
        m_uIdleAtKeyChanges = m_uKeyChanges;
        return;
    }
    // The bundle delivered last (its ref and bundle), kept for the loop guard.
    struct Last {
        NotificationStagingArea& area;
        Node node;
        ~Last() { area.Recycle(std::move(node)); }
    } last{*this, Node()};
    uint32_t sameObserverCount = 0;
    uint32_t identicalBundleCount = 0;

    for (;;) {
        if (m_pending.empty())
            return;
        auto entry = m_pending.begin();

        if (!last.node.empty()) {
            if (*entry->first == *last.node.key()) {
                if (++sameObserverCount >= kMaxBundlesInARowForOneObserver) {
                    ReportDroppedBundle(*entry->first, *entry->second, u"too many bundles in a row");
                    Recycle(m_pending.extract(entry));
                    ++m_uKeyChanges;
                    continue;
                }
                if (entry->second->IsEqual(*last.node.mapped())) {
                    if (++identicalBundleCount >= kMaxIdenticalBundlesInARow) {
                        ReportDroppedBundle(*entry->first, *entry->second, u"too many equal bundles in a row");
                        Recycle(m_pending.extract(entry));
                        ++m_uKeyChanges;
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
        if (!m_inDelivery.empty() && !(*entry->first < *m_inDelivery.back().key()))
            return;

        Node delivered;
        {
            DeliveryGuard record(*this, m_pending.extract(entry));
            ++m_uKeyChanges;
            // The node itself stays where it is while the record's vector
            // grows in a nested delivery; it holds the ref and the bundle.
            ObserverRef& ref = *m_inDelivery.back().key();
            const NotificationBundle& bundle = *m_inDelivery.back().mapped();
            try {
                ref.ProcessNotification(bundle, 0);
            } catch (const std::exception&) {
                throw;
            } catch (...) {
                DebugMessageManager::OutputFormat(
                    DebugMessageCategoryHelper::kDataModel,
                    u"NotificationStagingArea: observer %ld (priority %s) failed on a bundle of %ld notifications "
                    u"with an exception outside the standard family",
                    static_cast<int32_t>(ref.GetObserverId()),
                    DataModelIds::GetObserverPriorityDebugDisplayString(ref.GetObserverPriority()),
                    static_cast<int32_t>(bundle.GetNumberOfNotifications()));
            }
            delivered = record.Take();
        }
        Recycle(std::move(last.node));
        last.node = std::move(delivered);
    }
}
