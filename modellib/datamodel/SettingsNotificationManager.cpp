#include "modellib/datamodel/SettingsNotificationManager.h"

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraUtilities.h"

#include "modellib/datamodel/manager/StatusFeatureManager.h"

using namespace DataModelIds;

namespace {

// The item index of the entry of id that directly follows prefix, or -1.
int64_t ItemIndexAfter(const SettingIdWithContext& id, const SettingIdWithContext& prefix)
{
    int32_t next = -1;
    if (!id.StartsWith(prefix, next) || next < 0)
        return -1;
    const AttributeId& entry = id.GetEntry(static_cast<uint32_t>(next));
    if (entry.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return -1;
    return static_cast<const ListOfValuesItemId&>(entry).GetItemIndex();
}

// A shared pointer to a caller's setting for the length of a lookup, its
// block in this object: nothing is allocated, and the setting is not
// deleted. Whoever is handed the pointer keeps no copy of it.
class BorrowedSetting {
public:
    explicit BorrowedSetting(const SettingIdWithContext& setting) noexcept
        : m_pSetting(SharedPtr<SettingIdWithContext>::OwningEmbedded(const_cast<SettingIdWithContext*>(&setting),
                                                                     m_room))
    {
        m_pSetting.SetOwnsObject(false);
    }
    BorrowedSetting(const BorrowedSetting&) = delete;
    BorrowedSetting& operator=(const BorrowedSetting&) = delete;
    const SharedPtr<SettingIdWithContext>& Get() const noexcept { return m_pSetting; }

private:
    SharedPtrEmbeddedBlock m_room;
    SharedPtr<SettingIdWithContext> m_pSetting;
};

} // namespace

// ---------------------------------------------------------------------------
// Operators
// ---------------------------------------------------------------------------

void SettingsNotificationRevoker::operator()(const SharedPtr<SettingIdWithContext>& id) const
{
    m_manager.RevokeQueuedNotification(*id, m_change);
}

bool SettingsNotificationRemover::operator()(SharedPtr<SettingIdWithContext>& id)
{
    const int64_t index = ItemIndexAfter(*id, *m_pList);
    if (index < 0 || m_deleted.find(static_cast<uint32_t>(index)) == m_deleted.end())
        return false;
    if (m_bRevoke)
        m_manager.RevokeQueuedNotification(*id, m_change);
    return true;
}

bool SettingsNotificationReorderer::operator()(SharedPtr<SettingIdWithContext>& id)
{
    const int64_t index = ItemIndexAfter(*id, *m_pList);
    if (index < 0)
        return false;
    const auto move = m_moves.find(static_cast<uint32_t>(index));
    if (move == m_moves.end())
        return false;
    if (m_bRevoke)
        m_manager.RevokeQueuedNotification(*id, m_change);
    SettingIdWithContextIndexChanger changer(*m_pList, move->second, false);
    changer(id);
    return true;
}

// ---------------------------------------------------------------------------
// SettingsNotificationManager
// ---------------------------------------------------------------------------

SettingsNotificationManager::SettingsNotificationManager(const SettingsInstanceId& instance,
                                                         FeatureChangeObserverManager* featureChangeManager,
                                                         EventObserverManager* eventManager)
    : m_instance(instance), m_pFeatureChangeManager(featureChangeManager), m_pEventManager(eventManager)
{
}

SettingsNotificationManager::SettingsNotificationManager(const SettingsNotificationManager& other)
    : IObserver(other), m_instance(other.m_instance), m_pFeatureChangeManager(other.m_pFeatureChangeManager),
      m_pEventManager(other.m_pEventManager), m_pStatusFeatureManager(other.m_pStatusFeatureManager)
{
    // The reported sets keep sharing the ids of the notifications in flight.
    for (const auto& entry : other.m_reported)
        m_reported[entry.first].InsertSettings(entry.second);
    // The deferral registration belongs to the other observer: this copy
    // registers itself when it first defers, or its deferred changes
    // would never be released.
    m_bDeferralRegistered = false;
}

SettingsNotificationManager::~SettingsNotificationManager() = default;

CKString SettingsNotificationManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"SettingsNotificationManager : IObserver");
}

CKString SettingsNotificationManager::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"SettingsNotificationManager(%s): disable count %ld, deferral count %ld",
                                        m_instance.GetEnumDebugDisplayString(), m_iDisableCount, m_iDeferralCount);
}

void SettingsNotificationManager::DisableNotifications(bool keep)
{
    ++m_iDisableCount;
    m_bKeep = keep;
}

void SettingsNotificationManager::EnableNotifications()
{
    if (m_iDisableCount > 0)
        --m_iDisableCount;
    if (m_iDisableCount == 0)
        m_bKeep = true;
}

bool SettingsNotificationManager::HasObservers() const
{
    return m_pFeatureChangeManager && m_pFeatureChangeManager->HasObservers();
}

bool SettingsNotificationManager::AreNotificationsEnabled() const
{
    return m_iDisableCount == 0 && HasObservers();
}

bool SettingsNotificationManager::AreChangesRecorded() const
{
    return HasObservers() && (m_iDisableCount == 0 || m_bKeep);
}

SharedPtr<SettingIdWithContext> SettingsNotificationManager::CreateDeferralMarkerSetting()
{
    return SharedPtr<SettingIdWithContext>(
        new FeatureIdWithContext(FeatureId(FEATURE_KDRV_SETTINGS_SEND_DEFERRED_NOTIFICATIONS)));
}

SharedPtr<SettingIdWithContext> SettingsNotificationManager::CopyWithItemIds(const SettingIdWithContext& setting)
{
    SharedPtr<SettingIdWithContext> copy(setting.Clone().release());
    copy->EnsureParentListOfValuesHaveItemIds();
    return copy;
}

void SettingsNotificationManager::BeginDeferringNotifications()
{
    ++m_iDeferralCount;
    if (m_bDeferralRegistered)
        return;
    m_bDeferralRegistered = true;
    if (m_pFeatureChangeManager)
        m_pFeatureChangeManager->RegisterObserver(*this, m_instance, CreateDeferralMarkerSetting(),
                                                  FEAT_CHANGE_VALUE_CHANGED,
                                                  OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS);
}

void SettingsNotificationManager::EndDeferringNotifications()
{
    if (m_iDeferralCount == 0)
        return;
    if (--m_iDeferralCount > 0)
        return;
    bool anyDeferred = false;
    for (const auto& entry : m_deferred)
        anyDeferred = anyDeferred || !entry.second.IsEmpty();
    if (anyDeferred && m_pFeatureChangeManager)
        m_pFeatureChangeManager->AddFeatureChangeNotification(m_instance, CreateDeferralMarkerSetting(),
                                                              FEAT_CHANGE_VALUE_CHANGED);
}

bool SettingsNotificationManager::IsChangeDeferred(const SettingIdWithContext& setting,
                                                   const FeatureChangeId& change) const
{
    const auto it = m_deferred.find(change);
    if (it == m_deferred.end() || it->second.IsEmpty())
        return false;
    // A key that carries its item ids already is what its copy with them
    // would be: it is looked up as it is.
    if (!setting.LacksParentListOfValuesItemIds())
        return it->second.Contains(setting);
    return it->second.Contains(*CopyWithItemIds(setting));
}

void SettingsNotificationManager::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (const SharedPtr<Notification>& n : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
        if (!change || change->GetFeatureChangeId() != FEAT_CHANGE_VALUE_CHANGED || m_iDeferralCount != 0)
            continue;
        ExecutionContextLifetime context(new BasicExecutionContext(
            ECIE_SENDING_DEFERRED_NOTIFICATIONS_FROM_EARLIER_CHANGES, CKString(__FILE__),
            CKString(u"SettingsNotificationManager::ProcessNotification"), __LINE__, false, CKString()));
        for (auto& entry : m_deferred) {
            if (entry.second.IsEmpty())
                continue;
            SetOfSettingIds held;
            held.swap(entry.second);
            // Posted through a copy of the held keys, in the copy's order, as ReportChanges posts.
            SetOfSettingIds copy(held);
            PostChanges(copy, entry.first, true);
        }
    }
}

void SettingsNotificationManager::ReportChange(const SettingIdWithContext& setting, const FeatureChangeId& change)
{
    const bool enabled = AreNotificationsEnabled();
    if (!enabled && !(AreChangesRecorded() && setting.IsListOfValuesOfListOfAttributes()))
        return;
    // The one key passes the filter of disabled notifications already.
    if (m_iDeferralCount > 0) {
        SetOfSettingIds one;
        one.InsertSetting(CopyWithItemIds(setting));
        PostRecordedChanges(one, change, false, true, false);
        return;
    }
    // What PostRecordedChanges does with a set of this one key. A key that
    // needs no item ids is copied only when the reported set holds no equal one.
    SharedPtr<SettingIdWithContext> made;
    if (setting.LacksParentListOfValuesItemIds())
        made = CopyWithItemIds(setting);
    const SettingIdWithContext& value = made ? *made : setting;
    // Where nothing runs between the key's report and its send (no status
    // feature to tell), what the send reaches is found first. One that
    // reaches no one leaves the reported set as its key would (put in
    // unshared, taken out by the next sweep), and the key is neither taken
    // nor copied.
    FeatureChangeObserverManager::SettingChangePlan plan;
    bool planned = false;
    if (!(m_pStatusFeatureManager && change == FEAT_CHANGE_VALUE_CHANGED)) {
        if (made) {
            planned = m_pFeatureChangeManager->PlanFeatureChangeNotification(m_instance, made, change, plan);
        } else {
            const BorrowedSetting probe(setting);
            planned = m_pFeatureChangeManager->PlanFeatureChangeNotification(m_instance, probe.Get(), change, plan);
        }
    }
    SetOfSettingIds& reported = m_reported[change];
    const auto deferred = m_deferred.find(change);
    if (planned && !plan.ReachesAnyone() && reported.RemoveUnsharedIdsLeavingRoomFor(1)) {
        if (deferred != m_deferred.end() && !deferred->second.IsEmpty())
            deferred->second.RemoveSetting(value);
        return;
    }
    const SharedPtr<SettingIdWithContext> key = reported.RemoveUnsharedIdsAndInsertSettingEqualTo(value, made);
    if (deferred != m_deferred.end() && !deferred->second.IsEmpty())
        deferred->second.RemoveSetting(*key);
    if (planned) {
        m_pFeatureChangeManager->AddPlannedFeatureChangeNotification(m_instance, key, change, plan);
        return;
    }
    if (m_pStatusFeatureManager && change == FEAT_CHANGE_VALUE_CHANGED)
        m_pStatusFeatureManager->ReportCapabilitiesChangesForStatusFeatureValueChange(m_instance, key);
    m_pFeatureChangeManager->AddFeatureChangeNotification(m_instance, key, change);
}

void SettingsNotificationManager::ReportChanges(const SetOfSettingIds& settings, const FeatureChangeId& change)
{
    if (settings.IsEmpty())
        return;
    // A set of one key takes the one-key report, which posts it as the set
    // would be posted, without the copy of the set.
    if (settings.GetSize() == 1) {
        ReportChange(**settings.begin(), change);
        return;
    }
    const bool enabled = AreNotificationsEnabled();
    if (!enabled && !AreChangesRecorded())
        return;
    bool heardByNoOne = false;
    if (enabled) {
        const SharedPtr<SettingIdWithContext>* heard = nullptr;
        FeatureChangeObserverManager::SettingChangePlan plan;
        switch (FindWhoHears(settings, change, heard, plan)) {
        case Hearing::NoOnePassesThrough:
            return;
        case Hearing::OneStagedPassesThrough: {
            // The heard key goes into the reported set as its copy would
            // (the others would leave it again at its next sweep), and out
            // along its plan: its send runs no observer, so where it stands
            // among the set's sends changes nothing.
            const SharedPtr<SettingIdWithContext> key =
                m_reported[change].RemoveUnsharedIdsAndInsertSettingEqualTo(**heard, SharedPtr<SettingIdWithContext>());
            m_pFeatureChangeManager->AddPlannedFeatureChangeNotification(m_instance, key, change, plan);
            return;
        }
        case Hearing::NoOneNoRoom:
            heardByNoOne = true;
            break;
        case Hearing::Unknown:
            break;
        }
    }
    SetOfSettingIds copy(settings);
    PostRecordedChanges(copy, change, !enabled, false, heardByNoOne);
}

SettingsNotificationManager::Hearing SettingsNotificationManager::FindWhoHears(
    const SetOfSettingIds& settings, const FeatureChangeId& change, const SharedPtr<SettingIdWithContext>*& heard,
    FeatureChangeObserverManager::SettingChangePlan& heardPlan)
{
    // Nothing else may run for the set: no deferral to hold it (an observer
    // may register before the deferral ends), no status feature to tell, no
    // deferred change to withdraw.
    if (m_iDeferralCount > 0 || (m_pStatusFeatureManager && change == FEAT_CHANGE_VALUE_CHANGED))
        return Hearing::Unknown;
    const auto deferred = m_deferred.find(change);
    if (deferred != m_deferred.end() && !deferred->second.IsEmpty())
        return Hearing::Unknown;
    // The keys as they are sent (they carry their item ids): no send is
    // made until each is planned, so the registry stays.
    heard = nullptr;
    for (const SharedPtr<SettingIdWithContext>& id : settings) {
        if (id->LacksParentListOfValuesItemIds())
            return Hearing::Unknown;
        FeatureChangeObserverManager::SettingChangePlan plan;
        if (!m_pFeatureChangeManager->PlanFeatureChangeNotification(m_instance, id, change, plan))
            return Hearing::Unknown;
        if (!plan.ReachesAnyone())
            continue;
        if (heard || !m_pFeatureChangeManager->PlannedSendOnlyStages(m_instance, id, change, plan))
            return Hearing::Unknown;
        heard = &id;
        heardPlan = plan;
    }
    // The copies of the keys no one hears would go into the reported set
    // and, held by no notification, out again at its next sweep.
    if (m_reported[change].RemoveUnsharedIdsLeavingRoomFor(settings.GetSize()))
        return heard ? Hearing::OneStagedPassesThrough : Hearing::NoOnePassesThrough;
    return heard ? Hearing::Unknown : Hearing::NoOneNoRoom;
}

void SettingsNotificationManager::PostChanges(SetOfSettingIds& settings, const FeatureChangeId& change,
                                              bool itemIdsPresent)
{
    const bool enabled = AreNotificationsEnabled();
    if (enabled || AreChangesRecorded())
        PostRecordedChanges(settings, change, !enabled, itemIdsPresent, false);
}

void SettingsNotificationManager::PostRecordedChanges(SetOfSettingIds& settings, const FeatureChangeId& change,
                                                      bool listsOfValuesOfListsOfAttributesOnly, bool itemIdsPresent,
                                                      bool heardByNoOne)
{
    if (listsOfValuesOfListsOfAttributesOnly) {
        IsNotLovOfLoaSettingIdWithContext notLovOfLoa;
        settings.ForEachConditionallyRemove(notLovOfLoa);
    }
    if (!itemIdsPresent)
        settings.EnsureParentListOfValuesHaveItemIds();
    if (settings.IsEmpty())
        return;

    if (m_iDeferralCount > 0) {
        m_deferred[change].InsertSettings(settings);
        return;
    }
    SetOfSettingIds& reported = m_reported[change];
    reported.RemoveUnsharedIds();
    reported.InsertSettingsAndSyncSource(settings);
    const auto deferred = m_deferred.find(change);
    if (deferred != m_deferred.end() && !deferred->second.IsEmpty())
        deferred->second.RemoveSettingsIfInThisSet(settings);

    if (m_pStatusFeatureManager && change == FEAT_CHANGE_VALUE_CHANGED)
        m_pStatusFeatureManager->ReportCapabilitiesChangesForAnyStatusFeatureValueChanges(m_instance, settings);

    // Keys found to reach no one make no send: each send would find so
    // again, and none runs an observer that could change the registry.
    if (heardByNoOne)
        return;
    // Sent straight from the set, in its order: the set is the caller's own
    // and holds every key for the whole send.
    for (const SharedPtr<SettingIdWithContext>& id : settings)
        m_pFeatureChangeManager->AddFeatureChangeNotification(m_instance, id, change);
}

void SettingsNotificationManager::RevokeQueuedNotification(const SettingIdWithContext& setting,
                                                           const FeatureChangeId& change)
{
    if (m_pFeatureChangeManager)
        m_pFeatureChangeManager->RevokeFeatureChangeNotification(m_instance, setting, change);
}

void SettingsNotificationManager::RevokeNotifications(const SetOfSettingIds& settings, const FeatureChangeId& change)
{
    for (auto& entry : m_reported)
        entry.second.RemoveUnsharedIds();
    for (ChangeMap* changes : {&m_reported, &m_deferred}) {
        for (auto& entry : *changes)
            if (!entry.second.IsEmpty() && entry.first.IsEqualWithWildcards(change))
                entry.second.RemoveSettingsIfInThisSet(settings);
    }
    SettingsNotificationRevoker revoker(*this, change);
    settings.ForEach(revoker);
}

bool SettingsNotificationManager::AnythingInFlight()
{
    bool any = false;
    for (auto& entry : m_reported) {
        entry.second.RemoveUnsharedIds();
        any = any || !entry.second.IsEmpty();
    }
    for (const auto& entry : m_deferred)
        any = any || !entry.second.IsEmpty();
    return any;
}

void SettingsNotificationManager::ReindexChangeSets(ChangeMap& changes, const SharedPtr<SettingIdWithContext>& list,
                                                    const std::map<uint32_t, uint32_t>& moves, bool queue)
{
    for (auto& entry : changes) {
        if (entry.second.IsEmpty())
            continue;
        SetOfSettingIds moved;
        SettingsNotificationReorderer reorderer(*this, entry.first, list, moves, queue);
        entry.second.ForEach(reorderer, moved);
        entry.second.InsertSettings(moved);
        if (queue && m_pFeatureChangeManager)
            for (const SharedPtr<SettingIdWithContext>& id : moved)
                m_pFeatureChangeManager->AddFeatureChangeNotification(m_instance, id, entry.first);
    }
}

void SettingsNotificationManager::ReportListItemsDeleted(const SettingIdWithContext& listSetting,
                                                         const std::vector<ListOfValuesItemId>& deletedItems,
                                                         uint32_t oldCount)
{
    if (deletedItems.empty())
        return;
    // A send without observers does nothing: the event is only built for observers.
    if (m_pEventManager && m_pEventManager->HasObservers() && m_instance == SETTINGS_CURRENT &&
        listSetting.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        m_pEventManager->SendNotification(EventWithFeatureNotification(
            EVENT_SETTINGS_LIST_ITEMS_DELETED, FeatureIdWithContext(listSetting),
            const_cast<std::vector<ListOfValuesItemId>*>(&deletedItems)));
    }
    if (!AreChangesRecorded())
        return;
    if (!AnythingInFlight())
        return;

    std::set<uint32_t> deleted;
    for (const ListOfValuesItemId& item : deletedItems)
        deleted.insert(item.GetItemIndex());
    std::map<uint32_t, uint32_t> moves;
    uint32_t below = 0;
    for (uint32_t k = *deleted.begin(); k < oldCount; ++k) {
        if (deleted.count(k)) {
            ++below;
            continue;
        }
        moves[k] = k - below;
    }
    const SharedPtr<SettingIdWithContext> list = CopyWithItemIds(listSetting);

    for (auto& entry : m_reported) {
        if (entry.second.IsEmpty())
            continue;
        SettingsNotificationRemover remover(*this, entry.first, list, deleted, true);
        entry.second.ForEachConditionallyRemove(remover);
    }
    for (auto& entry : m_deferred) {
        if (entry.second.IsEmpty())
            continue;
        SettingsNotificationRemover remover(*this, entry.first, list, deleted, false);
        entry.second.ForEachConditionallyRemove(remover);
    }
    ReindexChangeSets(m_reported, list, moves, true);
    ReindexChangeSets(m_deferred, list, moves, false);
}

void SettingsNotificationManager::ReportAllListItemsDeleted(const SettingIdWithContext& listSetting, uint32_t count)
{
    if (!AreChangesRecorded())
        return;
    std::vector<ListOfValuesItemId> items;
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        items.emplace_back(i);
    ReportListItemsDeleted(listSetting, items, count);
}

void SettingsNotificationManager::ReportListItemsReordered(const SettingIdWithContext& listSetting,
                                                           const std::vector<ItemMove>& moves)
{
    if (m_pEventManager && m_pEventManager->HasObservers() &&
        listSetting.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        m_pEventManager->SendNotification(EventWithFeatureNotification(
            EVENT_SETTINGS_LIST_ITEMS_REORDERED, FeatureIdWithContext(listSetting),
            const_cast<std::vector<ItemMove>*>(&moves)));
    }
    if (!AreChangesRecorded() || moves.empty())
        return;
    if (!AnythingInFlight())
        return;
    std::map<uint32_t, uint32_t> moveMap;
    for (const ItemMove& move : moves)
        moveMap[move.first.GetItemIndex()] = move.second.GetItemIndex();
    const SharedPtr<SettingIdWithContext> list = CopyWithItemIds(listSetting);
    ReindexChangeSets(m_reported, list, moveMap, true);
    ReindexChangeSets(m_deferred, list, moveMap, false);
}
