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
    auto it = m_pending.find(ref);
    if (it == m_pending.end()) {
        it = m_pending.emplace(ref, BundlePtr(new NotificationBundle())).first;
        ++m_uKeyChanges;
    }
    it->second->AddNotification(notification);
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

namespace {

// Keeps the record of a bundle being delivered for exactly the length of
// its delivery, also when the observer's exception leaves NotifyObservers;
// a stale record would hold back every later delivery.
class InDeliveryRecord {
public:
    InDeliveryRecord(NotificationStagingArea::BundleMap& map, uint64_t& keyChanges,
                     const NotificationStagingArea::RefPtr& ref, const NotificationStagingArea::BundlePtr& bundle)
        : m_map(map), m_keyChanges(keyChanges), m_it(map.emplace(ref, bundle).first)
    {
        ++m_keyChanges;
    }
    ~InDeliveryRecord()
    {
        m_map.erase(m_it);
        ++m_keyChanges;
    }
    InDeliveryRecord(const InDeliveryRecord&) = delete;
    InDeliveryRecord& operator=(const InDeliveryRecord&) = delete;

private:
    NotificationStagingArea::BundleMap& m_map;
    uint64_t& m_keyChanges;
    NotificationStagingArea::BundleMap::iterator m_it;
};

} // namespace

void NotificationStagingArea::NotifyObservers()
{
    // Nothing to deliver, or nothing a nested delivery may serve: the common
    // case of every mass set's end, answered before any pointer is made (and
    // without comparing refs again while neither map's keys changed).
    if (m_uIdleAtKeyChanges == m_uKeyChanges)
        return;
    if (m_pending.empty() ||
        (!m_inDelivery.empty() && !(*m_pending.begin()->first < *m_inDelivery.begin()->first))) {
        m_uIdleAtKeyChanges = m_uKeyChanges;
        return;
    }
    RefPtr lastRef;
    BundlePtr lastBundle;
    uint32_t sameObserverCount = 0;
    uint32_t identicalBundleCount = 0;

    for (;;) {
        if (m_pending.empty())
            return;
        auto entry = m_pending.begin();

        if (lastRef) {
            if (*entry->first == *lastRef) {
                if (++sameObserverCount >= kMaxBundlesInARowForOneObserver) {
                    ReportDroppedBundle(*entry->first, *entry->second, u"too many bundles in a row");
                    m_pending.erase(entry);
                    ++m_uKeyChanges;
                    continue;
                }
                if (entry->second->IsEqual(*lastBundle)) {
                    if (++identicalBundleCount >= kMaxIdenticalBundlesInARow) {
                        ReportDroppedBundle(*entry->first, *entry->second, u"too many equal bundles in a row");
                        m_pending.erase(entry);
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
        if (!m_inDelivery.empty() && !(*entry->first < *m_inDelivery.begin()->first))
            return;

        const RefPtr ref = entry->first;
        const BundlePtr bundle = entry->second;
        m_pending.erase(entry);
        ++m_uKeyChanges;
        {
            InDeliveryRecord record(m_inDelivery, m_uKeyChanges, ref, bundle);
            try {
                ref->ProcessNotification(*bundle, 0);
            } catch (const std::exception&) {
                throw;
            } catch (...) {
                DebugMessageManager::OutputFormat(
                    DebugMessageCategoryHelper::kDataModel,
                    u"NotificationStagingArea: observer %ld (priority %s) failed on a bundle of %ld notifications "
                    u"with an exception outside the standard family",
                    static_cast<int32_t>(ref->GetObserverId()),
                    DataModelIds::GetObserverPriorityDebugDisplayString(ref->GetObserverPriority()),
                    static_cast<int32_t>(bundle->GetNumberOfNotifications()));
            }
        }
        lastRef = ref;
        lastBundle = bundle;
    }
}
