#pragma once
// SettingsNotificationManager: the part of every settings instance that
// tells the rest of the system what changed.
//
// Reported changes become FeatureChangeNotifications queued at the data
// model's FeatureChangeObserverManager; list deletions and reorderings are
// also sent as events through the EventObserverManager. The manager can be
// switched off (with or without recording list-of-collections changes), can
// hold changes back while a deferral is open and release them at priority
// 26020 (OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS), and keeps the ids
// of settings whose notifications may still be waiting, so that it can
// withdraw or re-index them when list items are deleted or reordered.
//
// The reported-change sets share their id objects with the queued
// notifications: an id that only its set still holds has no notification
// left in any queue.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/Observer.h"

class StatusFeatureManager;
class SettingsNotificationManager;

// True for an id that is not a list of values of lists of attributes.
class IsNotLovOfLoaSettingIdWithContext : public SettingIdWithContextOperator {
public:
    using SettingIdWithContextOperator::operator();
    bool operator()(SharedPtr<SettingIdWithContext>& id) override { return !id->IsListOfValuesOfListOfAttributes(); }
};

// Revokes the queued notification of (instance, id, change).
class SettingsNotificationRevoker : public SettingIdWithContextOperator {
public:
    SettingsNotificationRevoker(SettingsNotificationManager& manager, const FeatureChangeId& change) noexcept
        : m_manager(manager), m_change(change)
    {
    }
    using SettingIdWithContextOperator::operator();
    void operator()(const SharedPtr<SettingIdWithContext>& id) const override;

private:
    SettingsNotificationManager& m_manager;
    FeatureChangeId m_change;
};

// True for an id inside the list whose item right after the list is one of
// the deleted items; with revoke set its queued notification is revoked first.
class SettingsNotificationRemover : public SettingIdWithContextOperator {
public:
    SettingsNotificationRemover(SettingsNotificationManager& manager, const FeatureChangeId& change,
                                const SharedPtr<SettingIdWithContext>& list, const std::set<uint32_t>& deleted,
                                bool revoke)
        : m_manager(manager), m_change(change), m_pList(list), m_deleted(deleted), m_bRevoke(revoke)
    {
    }
    using SettingIdWithContextOperator::operator();
    bool operator()(SharedPtr<SettingIdWithContext>& id) override;

private:
    SettingsNotificationManager& m_manager;
    FeatureChangeId m_change;
    SharedPtr<SettingIdWithContext> m_pList;
    const std::set<uint32_t>& m_deleted;
    bool m_bRevoke;
};

// For an id inside the list whose item right after the list moved: revokes
// its queued notification (with the flag), points the caller's pointer at a
// copy carrying the new index (the shared id is left as it is) and answers true.
class SettingsNotificationReorderer : public SettingIdWithContextOperator {
public:
    SettingsNotificationReorderer(SettingsNotificationManager& manager, const FeatureChangeId& change,
                                  const SharedPtr<SettingIdWithContext>& list,
                                  const std::map<uint32_t, uint32_t>& moves, bool revoke)
        : m_manager(manager), m_change(change), m_pList(list), m_moves(moves), m_bRevoke(revoke)
    {
    }
    using SettingIdWithContextOperator::operator();
    bool operator()(SharedPtr<SettingIdWithContext>& id) override;

private:
    SettingsNotificationManager& m_manager;
    FeatureChangeId m_change;
    SharedPtr<SettingIdWithContext> m_pList;
    const std::map<uint32_t, uint32_t>& m_moves;
    bool m_bRevoke;
};

class SettingsNotificationManager : public IObserver {
public:
    using ChangeMap = std::map<FeatureChangeId, SetOfSettingIds>;
    using ItemMove = std::pair<ListOfValuesItemId, ListOfValuesItemId>;

    // Both managers are not owned; the event manager may be null.
    SettingsNotificationManager(const SettingsInstanceId& instance, FeatureChangeObserverManager* featureChangeManager,
                                EventObserverManager* eventManager);
    // Keeps the reported sets; starts enabled, undeferred, without deferred
    // changes and without a deferral registration (the copy is a new observer).
    SettingsNotificationManager(const SettingsNotificationManager& other);
    SettingsNotificationManager& operator=(const SettingsNotificationManager&) = delete;
    ~SettingsNotificationManager() override;

    // IObserver: releases the deferred changes when the deferral marker arrives.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}

    void DisableNotifications(bool keep);
    void EnableNotifications();
    // Disable count 0 and the feature-change manager has observers.
    bool AreNotificationsEnabled() const;
    // The manager has observers, and the count is 0 or the keep flag is set.
    bool AreChangesRecorded() const;
    bool HasObservers() const;

    void BeginDeferringNotifications();
    void EndDeferringNotifications();
    bool IsChangeDeferred(const SettingIdWithContext& setting, const FeatureChangeId& change) const;

    void ReportChange(const SettingIdWithContext& setting, const FeatureChangeId& change);
    void ReportChanges(const SetOfSettingIds& settings, const FeatureChangeId& change);
    void RevokeNotifications(const SetOfSettingIds& settings, const FeatureChangeId& change);

    // deletedItems: the items removed; oldCount: the item count before.
    void ReportListItemsDeleted(const SettingIdWithContext& listSetting,
                                const std::vector<ListOfValuesItemId>& deletedItems, uint32_t oldCount);
    void ReportAllListItemsDeleted(const SettingIdWithContext& listSetting, uint32_t count);
    // moves: (old item, new item) pairs, (a, b) and (b, a) for a swap.
    void ReportListItemsReordered(const SettingIdWithContext& listSetting, const std::vector<ItemMove>& moves);

    void SetStatusFeatureManager(StatusFeatureManager* manager) noexcept { m_pStatusFeatureManager = manager; }
    StatusFeatureManager* GetStatusFeatureManager() const noexcept { return m_pStatusFeatureManager; }

    const SettingsInstanceId& GetSettingsInstanceId() const noexcept { return m_instance; }
    FeatureChangeObserverManager* GetFeatureChangeObserverManager() const noexcept { return m_pFeatureChangeManager; }
    EventObserverManager* GetEventObserverManager() const noexcept { return m_pEventManager; }
    int32_t GetDisableCount() const noexcept { return m_iDisableCount; }
    bool GetKeepFlag() const noexcept { return m_bKeep; }
    int32_t GetDeferralCount() const noexcept { return m_iDeferralCount; }
    const ChangeMap& GetReportedChanges() const noexcept { return m_reported; }
    const ChangeMap& GetDeferredChanges() const noexcept { return m_deferred; }

    // Used by the operators above.
    void RevokeQueuedNotification(const SettingIdWithContext& setting, const FeatureChangeId& change);

    // The setting of the deferral marker: feature 764.
    static SharedPtr<SettingIdWithContext> CreateDeferralMarkerSetting();

protected:
    // Queues (or defers) the changes of the keys in the set, which it works
    // on in place and shares with the reported set; nothing when changes are
    // not recorded, only lists of values of lists of attributes when
    // notifications are disabled.
    void PostChanges(SetOfSettingIds& settings, const FeatureChangeId& change, bool itemIdsPresent);

private:
    // PostChanges once the caller has found the changes recorded;
    // heardByNoOne: every key was just found to reach no one, where nothing
    // else runs for them (FindWhoHears), and no send is made.
    void PostRecordedChanges(SetOfSettingIds& settings, const FeatureChangeId& change,
                             bool listsOfValuesOfListsOfAttributesOnly, bool itemIdsPresent, bool heardByNoOne);
    // Who hears a set's changes, found where nothing else runs for them (no
    // deferral, no status feature to tell, no deferred change to withdraw)
    // for keys that carry their item ids, before any send:
    // - NoOnePassesThrough: no one, and the reported set has room for the
    //   keys; it is swept as their post would sweep it (nothing more to do);
    // - OneStagedPassesThrough: one key only (`heard`, its plan in
    //   `heardPlan`), whose send calls no observer at once, with that room;
    //   the reported set is swept as for the first;
    // - NoOneNoRoom: no one, without that room: the keys are posted
    //   without their sends;
    // - Unknown otherwise.
    enum class Hearing { Unknown, NoOneNoRoom, NoOnePassesThrough, OneStagedPassesThrough };
    Hearing FindWhoHears(const SetOfSettingIds& settings, const FeatureChangeId& change,
                         const SharedPtr<SettingIdWithContext>*& heard,
                         FeatureChangeObserverManager::SettingChangePlan& heardPlan);
    bool AnythingInFlight();
    void ReindexChangeSets(ChangeMap& changes, const SharedPtr<SettingIdWithContext>& list,
                           const std::map<uint32_t, uint32_t>& moves, bool queue);
    static SharedPtr<SettingIdWithContext> CopyWithItemIds(const SettingIdWithContext& setting);

    SettingsInstanceId m_instance;
    FeatureChangeObserverManager* m_pFeatureChangeManager;
    EventObserverManager* m_pEventManager;
    int32_t m_iDisableCount = 0;
    bool m_bKeep = true;
    ChangeMap m_reported;
    bool m_bDeferralRegistered = false;
    int32_t m_iDeferralCount = 0;
    ChangeMap m_deferred;
    StatusFeatureManager* m_pStatusFeatureManager = nullptr;
};

// Makes one call on the current settings' notification manager at once and
// its counterpart when it goes out of scope; the calls come from Calls
// (static Begin and End, each given the manager).
template <class Calls>
class ScopedSettingsNotifications {
public:
    explicit ScopedSettingsNotifications(SettingsNotificationManager& target) : m_target(target)
    {
        Calls::Begin(m_target);
        m_uCount = 1;
    }
    ~ScopedSettingsNotifications()
    {
        for (; m_uCount > 0; --m_uCount)
            Calls::End(m_target);
    }
    ScopedSettingsNotifications(const ScopedSettingsNotifications&) = delete;
    ScopedSettingsNotifications& operator=(const ScopedSettingsNotifications&) = delete;

private:
    SettingsNotificationManager& m_target;
    unsigned m_uCount = 0;
};

struct SettingsNotificationsOff {
    static void Begin(SettingsNotificationManager& target) { target.DisableNotifications(false); }
    static void End(SettingsNotificationManager& target) { target.EnableNotifications(); }
};

struct SettingsNotificationsDeferred {
    static void Begin(SettingsNotificationManager& target) { target.BeginDeferringNotifications(); }
    static void End(SettingsNotificationManager& target) { target.EndDeferringNotifications(); }
};

// Switches the current settings' notifications off for its lifetime (keep false).
using DisableSettingsNotifications = ScopedSettingsNotifications<SettingsNotificationsOff>;

// Holds the current settings' changes back for its lifetime; they go out
// when the outermost deferral ends.
using DeferSettingsNotifications = ScopedSettingsNotifications<SettingsNotificationsDeferred>;
