// The settings notification manager: gates, deferral, revocation and the
// re-indexing of pending notifications when list items move.

#include <gtest/gtest.h>

#include <algorithm>

#include "modellib/datamodel/SettingsNotificationManager.h"
#include "modellib/datamodel/tests/test_notify_support.h"

using namespace DataModelIds;
using notifytest::Delivery;
using notifytest::F;
using notifytest::FindListOfCollectionsFeature;
using notifytest::Key;
using notifytest::RecordingObserver;

namespace {

// "list, item index, member".
SharedPtr<SettingIdWithContext> Item(int32_t list, uint32_t index, int32_t member)
{
    auto* key = new FeatureIdWithContext(FeatureId(F(list)), ListOfValuesItemId(index));
    key->PushFeature(FeatureId(F(member)));
    return SharedPtr<SettingIdWithContext>(key);
}

class NotifySettings : public ::testing::Test {
protected:
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    SettingsNotificationManager snm{SETTINGS_CURRENT, &changes, &events};
    std::vector<Delivery> log;
    RecordingObserver watcher{log};

    void SetUp() override
    {
        // Every change of every setting, before and after the deferral marker.
        changes.RegisterObserver(watcher, SETTINGS_ANY, Key(FEATURE_ANY), FEAT_CHANGE_ANY,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    // The features delivered to the watcher, marker left out.
    std::vector<std::vector<int32_t>> Features() const
    {
        std::vector<std::vector<int32_t>> out;
        for (const Delivery& d : log) {
            std::vector<int32_t> f;
            for (int32_t x : d.features)
                if (x != FEATURE_KDRV_SETTINGS_SEND_DEFERRED_NOTIFICATIONS)
                    f.push_back(x);
            out.push_back(f);
        }
        return out;
    }
    std::vector<int64_t> PendingItems(int32_t list) const
    {
        std::vector<int64_t> out;
        for (const auto& pending : changes.GetNotificationStagingArea().GetPendingBundles())
            for (const auto& n : pending.second->GetNotificationSet()) {
                const auto& fc = static_cast<const FeatureChangeNotification&>(*n);
                if (fc.GetSettingIdWithContext().GetEntry(0).IsEqual(FeatureId(F(list))))
                    out.push_back(notifytest::FirstItemIndex(fc.GetSettingIdWithContext()));
            }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(NotifySettings, GatesWithoutObserversAndWhileDisabled)
{
    SettingsNotificationManager lonely(SETTINGS_CURRENT, nullptr, nullptr);
    EXPECT_FALSE(lonely.AreNotificationsEnabled());
    EXPECT_FALSE(lonely.AreChangesRecorded());
    lonely.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    lonely.BeginDeferringNotifications();
    lonely.EndDeferringNotifications();

    EXPECT_TRUE(snm.AreNotificationsEnabled());
    snm.EnableNotifications();  // at 0: stays 0
    EXPECT_EQ(snm.GetDisableCount(), 0);
    EXPECT_TRUE(snm.GetKeepFlag());

    const tagFeatureEnum lovOfLoa = FindListOfCollectionsFeature();
    ASSERT_NE(lovOfLoa, FEATURE_ANY);
    snm.DisableNotifications(true);
    EXPECT_FALSE(snm.AreNotificationsEnabled());
    EXPECT_TRUE(snm.AreChangesRecorded());
    snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportChange(*Key(lovOfLoa), FEAT_CHANGE_VALUE_CHANGED);
    {
        DisableSettingsNotifications off(snm);  // keep false: nothing recorded
        EXPECT_FALSE(snm.AreChangesRecorded());
        snm.ReportChange(*Key(F(6)), FEAT_CHANGE_VALUE_CHANGED);
    }
    EXPECT_EQ(snm.GetDisableCount(), 1);
    snm.EnableNotifications();
    EXPECT_TRUE(snm.GetKeepFlag());
    changes.NotifyObservers();
    EXPECT_EQ(Features(), (std::vector<std::vector<int32_t>>{{lovOfLoa}}));
}

// A reported set passes the gates as its keys would one by one, a set of one
// key as a larger one: while only changes are recorded, only a list of
// collections goes out; under a deferral, nothing before the marker.
TEST_F(NotifySettings, ReportedSetsPassTheGatesAsTheirKeys)
{
    const int32_t lovOfLoa = FindListOfCollectionsFeature();
    ASSERT_NE(lovOfLoa, FEATURE_ANY);
    const int32_t plain = F(5);
    const auto report = [this](std::initializer_list<int32_t> features) {
        SetOfSettingIds set;
        for (int32_t f : features)
            set.InsertSetting(*Key(static_cast<tagFeatureEnum>(f)));
        log.clear();
        snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
        changes.NotifyObservers();
        std::vector<int32_t> out;
        for (const std::vector<int32_t>& d : Features())
            out.insert(out.end(), d.begin(), d.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<int32_t> both{plain, lovOfLoa};
    std::sort(both.begin(), both.end());

    snm.DisableNotifications(true);
    EXPECT_TRUE(report({plain}).empty());
    EXPECT_EQ(report({lovOfLoa}), (std::vector<int32_t>{lovOfLoa}));
    EXPECT_EQ(report({plain, lovOfLoa}), (std::vector<int32_t>{lovOfLoa}));
    snm.EnableNotifications();
    EXPECT_EQ(report({plain}), (std::vector<int32_t>{plain}));
    EXPECT_EQ(report({plain, lovOfLoa}), both);

    snm.BeginDeferringNotifications();
    EXPECT_TRUE(report({plain}).empty());
    log.clear();
    snm.EndDeferringNotifications();
    changes.NotifyObservers();
    std::vector<int32_t> released;
    for (const std::vector<int32_t>& d : Features())
        released.insert(released.end(), d.begin(), d.end());
    EXPECT_EQ(released, (std::vector<int32_t>{plain}));
}

// The keys of a reported set go out in the order of the set's copy once its
// keys carry item ids (not in the caller's order), each once, also when an
// observer called at once reports a change of its own in the middle of it.
TEST_F(NotifySettings, ReportedSetGoesOutInTheOrderOfItsCopy)
{
    std::vector<Delivery> nowLog;
    RecordingObserver now(nowLog);
    changes.RegisterObserver(now, SETTINGS_ANY, Key(FEATURE_ANY), FEAT_CHANGE_ANY,
                             OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    SetOfSettingIds set;
    for (int32_t f = 10; f < 50; ++f)
        set.InsertSetting(*Key(F(f)));
    const auto order = [](const SetOfSettingIds& ids) {
        std::vector<int32_t> out;
        for (const SharedPtr<SettingIdWithContext>& id : ids)
            out.push_back(id->GetSetting().GetFeatureEnum());
        return out;
    };
    SetOfSettingIds posted(set);
    posted.EnsureParentListOfValuesHaveItemIds();
    std::vector<int32_t> expected = order(posted);
    // The set's own order would differ: the test tells the two apart.
    ASSERT_NE(expected, order(set));
    expected.insert(expected.begin() + 1, 99);

    now.action = [this, &nowLog](const INotification&) {
        if (nowLog.size() == 1)
            snm.ReportChange(*Key(F(99)), FEAT_CHANGE_VALUE_CHANGED);
    };
    snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
    std::vector<int32_t> seen;
    for (const Delivery& d : nowLog)
        seen.insert(seen.end(), d.features.begin(), d.features.end());
    EXPECT_EQ(seen, expected);
    changes.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    std::vector<int32_t> bundled = log[0].features;
    std::sort(bundled.begin(), bundled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bundled, expected);
}

TEST_F(NotifySettings, NestedDeferralReleasesThroughTheMarkerAt26020)
{
    std::vector<Delivery> lateLog;
    RecordingObserver late(lateLog);  // served after the marker's priority
    changes.RegisterObserver(late, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_EVENT_DEFAULT);
    {
        DeferSettingsNotifications outer(snm);
        {
            DeferSettingsNotifications inner(snm);
            snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
        }
        snm.ReportChange(*Key(F(7)), FEAT_CHANGE_VALUE_CHANGED);
        EXPECT_TRUE(snm.IsChangeDeferred(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
        changes.NotifyObservers();
        EXPECT_TRUE(log.empty());
    }
    // Reported after the deferral, queued together with the marker.
    snm.ReportChange(*Key(F(6)), FEAT_CHANGE_VALUE_CHANGED);
    changes.NotifyObservers();
    // First the marker's bundle (with feature 6), then the released changes.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(Features()[0], std::vector<int32_t>{6});
    std::vector<int32_t> released = Features()[1];
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(log[0].priority, OBSERVER_PRIORITY_FEATURE_SYNC);
    // The observer after 26020 sees feature 5 once, released.
    ASSERT_EQ(lateLog.size(), 1u);
    EXPECT_EQ(lateLog[0].features, std::vector<int32_t>{5});
    EXPECT_FALSE(snm.IsChangeDeferred(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
}

// A held change of a list member is found by the member's key with its
// item id and by the key without one (which stands for item 0), and not
// for another item or another change.
TEST_F(NotifySettings, DeferredChangeOfAListMemberIsFoundWithOrWithoutItsItemId)
{
    const tagFeatureEnum list = FindListOfCollectionsFeature();
    ASSERT_NE(list, FEATURE_ANY);
    FeatureIdWithContext bare{FeatureId(list)};
    bare.PushFeature(FeatureId(F(7)));
    ASSERT_TRUE(bare.LacksParentListOfValuesItemIds());
    DeferSettingsNotifications defer(snm);
    EXPECT_FALSE(snm.IsChangeDeferred(bare, FEAT_CHANGE_VALUE_CHANGED));
    snm.ReportChange(bare, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(snm.IsChangeDeferred(bare, FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_TRUE(snm.IsChangeDeferred(*Item(list, 0, 7), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_FALSE(snm.IsChangeDeferred(*Item(list, 1, 7), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_FALSE(snm.IsChangeDeferred(bare, FEAT_CHANGE_SUPPORTED_CHANGED));
}

// A set reported while a deferral is open is held whether or not anyone
// hears its keys yet: an observer that registers before the deferral ends
// hears them when they are released. The reported set has room for the keys
// (an earlier report made it), as when a set nobody hears passes through.
TEST(NotifySettingsAlone, ASetNobodyHearsYetIsHeldByADeferral)
{
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    SettingsNotificationManager snm{SETTINGS_CURRENT, &changes, nullptr};
    std::vector<Delivery> log;
    RecordingObserver late(log);
    const auto setOf = [](std::initializer_list<int32_t> features) {
        SetOfSettingIds set;
        for (int32_t f : features)
            set.InsertSetting(*Key(static_cast<tagFeatureEnum>(f)));
        return set;
    };
    snm.BeginDeferringNotifications();  // the marker's observer: changes are recorded from now on
    snm.EndDeferringNotifications();
    snm.ReportChanges(setOf({F(20), F(21), F(22)}), FEAT_CHANGE_VALUE_CHANGED);
    ASSERT_TRUE(snm.GetReportedChanges().count(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));

    snm.BeginDeferringNotifications();
    snm.ReportChanges(setOf({F(5), F(6)}), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(snm.IsChangeDeferred(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_TRUE(snm.IsChangeDeferred(*Key(F(6)), FEAT_CHANGE_VALUE_CHANGED));
    changes.RegisterObserver(late, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_EVENT_DEFAULT);
    snm.EndDeferringNotifications();
    changes.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{F(5)});
}

// A set of which one key is heard, and only by a staged observer: that key
// goes out once and is in flight like any posted key (a deletion of its list
// item withdraws it); when the one observer that hears it is called at once
// and registers for another key of the set, that key, posted after it, is
// heard too, as the set's sends in the order of its copy find it.
TEST(NotifySettingsAlone, ASetWithOneHeardKeyGoesOutAsItsCopy)
{
    struct Managers {
        FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
        SettingsNotificationManager snm{SETTINGS_CURRENT, &changes, nullptr};
        std::vector<Delivery> log;
        RecordingObserver staged{log};
        Managers()
        {
            // An earlier set no one hears leaves the reported set room for more.
            SetOfSettingIds earlier;
            for (int32_t f = 20; f < 23; ++f)
                earlier.InsertSetting(*Key(F(f)));
            changes.RegisterObserver(staged, SETTINGS_CURRENT, Key(F(60)), FEAT_CHANGE_VALUE_CHANGED,
                                     OBSERVER_PRIORITY_EVENT_DEFAULT);
            snm.ReportChanges(earlier, FEAT_CHANGE_VALUE_CHANGED);
        }
    };
    const auto order = [](const SetOfSettingIds& ids) {
        std::vector<SharedPtr<SettingIdWithContext>> out;
        ids.PopulateVector(out);
        return out;
    };

    {
        Managers m;
        const SharedPtr<SettingIdWithContext> heard = Item(9, 2, 11);
        m.changes.RegisterObserver(m.staged, SETTINGS_CURRENT, heard, FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_EVENT_DEFAULT);
        SetOfSettingIds set;
        set.InsertSetting(*heard);
        set.InsertSetting(*Key(F(31)));
        set.InsertSetting(*Key(F(32)));
        m.snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
        m.snm.ReportListItemsDeleted(*Key(F(9)), {ListOfValuesItemId(2)}, 3);
        m.changes.NotifyObservers();
        for (const Delivery& d : m.log)
            EXPECT_TRUE(d.features.empty());  // the withdrawn key's bundle goes out empty

        m.log.clear();
        m.snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
        m.changes.NotifyObservers();
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].features, std::vector<int32_t>{11});
    }
    {
        Managers m;
        SetOfSettingIds set;
        for (int32_t f = 30; f < 36; ++f)
            set.InsertSetting(*Key(F(f)));
        SetOfSettingIds posted(set);
        posted.EnsureParentListOfValuesHaveItemIds();
        const std::vector<SharedPtr<SettingIdWithContext>> sent = order(posted);
        std::vector<Delivery> nowLog;
        RecordingObserver now(nowLog);
        m.changes.RegisterObserver(now, SETTINGS_CURRENT, sent.front(), FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        now.action = [&m, &sent](const INotification&) {
            m.changes.RegisterObserver(m.staged, SETTINGS_CURRENT, sent.back(), FEAT_CHANGE_VALUE_CHANGED,
                                       OBSERVER_PRIORITY_EVENT_DEFAULT);
        };
        m.snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
        ASSERT_EQ(nowLog.size(), 1u);
        m.changes.NotifyObservers();
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].features, std::vector<int32_t>{sent.back()->GetSetting().GetFeatureEnum()});
    }
}

TEST_F(NotifySettings, ReportedAgainAfterTheDeferralIsPostedOnce)
{
    snm.BeginDeferringNotifications();
    snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    snm.EndDeferringNotifications();
    snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_FALSE(snm.IsChangeDeferred(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
    changes.NotifyObservers();
    size_t fives = 0;
    for (const auto& f : Features())
        fives += std::count(f.begin(), f.end(), 5);
    EXPECT_EQ(fives, 1u);
}

TEST_F(NotifySettings, RevokeWithdrawsQueuedAndDeferred)
{
    snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportChange(*Key(F(6)), FEAT_CHANGE_VALUE_CHANGED);
    SetOfSettingIds revoke;
    revoke.InsertSetting(*Key(F(5)));
    snm.RevokeNotifications(revoke, FEAT_CHANGE_VALUE_CHANGED);
    changes.NotifyObservers();
    EXPECT_EQ(Features(), (std::vector<std::vector<int32_t>>{{6}}));
}

TEST_F(NotifySettings, DeletingItemsReindexesPendingNotifications)
{
    const int32_t list = 9, member = 11;
    for (uint32_t i = 0; i < 6; ++i)
        snm.ReportChange(*Item(list, i, member), FEAT_CHANGE_VALUE_CHANGED);
    // A change outside the list stays as it is.
    snm.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    ASSERT_EQ(PendingItems(list), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));

    std::vector<Delivery> eventLog;
    RecordingObserver eventWatcher(eventLog);
    events.RegisterObserver(eventWatcher, EventObserverSubject(EventId()), OBSERVER_PRIORITY_EVENT_DEFAULT);

    snm.ReportListItemsDeleted(*Key(F(list)), {ListOfValuesItemId(1), ListOfValuesItemId(3)}, 6);
    // 0 stays, 1 and 3 are gone, 2 -> 1, 4 -> 2, 5 -> 3.
    EXPECT_EQ(PendingItems(list), (std::vector<int64_t>{0, 1, 2, 3}));
    ASSERT_EQ(eventLog.size(), 1u);
    EXPECT_EQ(eventLog[0].changes, std::vector<int32_t>{EVENT_SETTINGS_LIST_ITEMS_DELETED});

    changes.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    std::vector<int64_t> delivered = log[0].items;
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, (std::vector<int64_t>{-1, 0, 1, 2, 3}));
}

TEST_F(NotifySettings, SwappingItemsExchangesPendingNotificationsOnce)
{
    const int32_t list = 9;
    snm.ReportChange(*Item(list, 0, 11), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportChange(*Item(list, 2, 12), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportListItemsReordered(*Key(F(list)), {{ListOfValuesItemId(0), ListOfValuesItemId(2)},
                                                 {ListOfValuesItemId(2), ListOfValuesItemId(0)}});
    changes.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].items.size(), 2u);
    // The member that was at item 0 (feature 11) is now at item 2, and back.
    std::vector<std::pair<int32_t, int64_t>> pairs;
    for (size_t i = 0; i < log[0].items.size(); ++i)
        pairs.emplace_back(log[0].features[i], log[0].items[i]);
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int64_t>>{{11, 2}, {12, 0}}));
}

TEST_F(NotifySettings, ListEventsByInstance)
{
    std::vector<Delivery> eventLog;
    RecordingObserver eventWatcher(eventLog);
    events.RegisterObserver(eventWatcher, EventObserverSubject(EventId()), OBSERVER_PRIORITY_EVENT_DEFAULT);
    SettingsNotificationManager defaults(SETTINGS_DEFAULT, &changes, &events);
    defaults.ReportListItemsDeleted(*Key(F(9)), {ListOfValuesItemId(0)}, 1);
    EXPECT_TRUE(eventLog.empty());
    defaults.ReportListItemsReordered(*Key(F(9)), {{ListOfValuesItemId(0), ListOfValuesItemId(1)}});
    ASSERT_EQ(eventLog.size(), 1u);
    EXPECT_EQ(eventLog[0].changes, std::vector<int32_t>{EVENT_SETTINGS_LIST_ITEMS_REORDERED});
    // Nothing for an empty deletion.
    snm.ReportListItemsDeleted(*Key(F(9)), {}, 3);
    EXPECT_EQ(eventLog.size(), 1u);
}

TEST_F(NotifySettings, ACopyReleasesItsOwnDeferredChanges)
{
    snm.BeginDeferringNotifications();  // the original registers for the marker
    snm.EndDeferringNotifications();
    SettingsNotificationManager copy(snm);
    EXPECT_EQ(copy.GetDeferralCount(), 0);
    copy.BeginDeferringNotifications();
    copy.ReportChange(*Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    copy.EndDeferringNotifications();
    changes.NotifyObservers();
    bool sawFive = false;
    for (const auto& f : Features())
        sawFive = sawFive || std::count(f.begin(), f.end(), 5) > 0;
    EXPECT_TRUE(sawFive);
}

// A change of a setting is heard exactly when someone watches it, each
// report once in a bundle and each at once by an observer called at once:
// whether no one hears it is found before its key is taken, and that
// answer must not hold for a setting watched exactly, through a wildcard,
// or as a capability's feature.
TEST(NotifyWatchedSettings, AChangeIsHeardOnlyOnceSomeoneWatchesIt)
{
    const SharedPtr<SettingIdWithContext> nine = Key(F(9));
    struct Case {
        const char* name;
        SettingsEnum instance;
        SharedPtr<SettingIdWithContext> reported;
        SharedPtr<SettingIdWithContext> watched;
        FeatureChangeEnum watchedChange;
        int32_t toldFeature;
        FeatureChangeEnum toldChange;
    };
    const Case cases[] = {
        {"exact", SETTINGS_CURRENT, Key(F(20)), Key(F(20)), FEAT_CHANGE_VALUE_CHANGED, F(20), FEAT_CHANGE_VALUE_CHANGED},
        {"wildcard", SETTINGS_CURRENT, Key(F(21)), Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED, F(21),
         FEAT_CHANGE_VALUE_CHANGED},
        {"capability", SETTINGS_CAPABILITIES,
         SharedPtr<SettingIdWithContext>(
             new CapabilityIdWithContext(static_cast<const FeatureIdWithContext&>(*nine), CAPTYPE_SUPPORTED_FEATURES)),
         nine, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, F(9), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
        SettingsNotificationManager snm(c.instance, &changes, nullptr);
        std::vector<Delivery> log;
        std::vector<Delivery> nowLog;
        RecordingObserver bystander(log);
        RecordingObserver watcher(log);
        RecordingObserver now(nowLog);
        // Someone watches something else: the reports pass the gates.
        changes.RegisterObserver(bystander, c.instance, Key(F(30)), FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
        const auto report = [&](int times) {
            log.clear();
            nowLog.clear();
            for (int i = 0; i < times; ++i)
                snm.ReportChange(*c.reported, FEAT_CHANGE_VALUE_CHANGED);
            changes.NotifyObservers();
        };

        report(2);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(changes.GetNotificationStagingArea().GetNumberOfPendingBundles(), 0u);

        changes.RegisterObserver(watcher, c.instance, c.watched, c.watchedChange, OBSERVER_PRIORITY_FEATURE_SYNC);
        changes.RegisterObserver(now, c.instance, c.watched, c.watchedChange,
                                 OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        report(2);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].observerId, watcher.GetObserverId());
        EXPECT_EQ(log[0].features, std::vector<int32_t>{c.toldFeature});
        EXPECT_EQ(log[0].changes, std::vector<int32_t>{c.toldChange});
        ASSERT_EQ(nowLog.size(), 2u);
        for (const Delivery& d : nowLog) {
            EXPECT_EQ(d.features, std::vector<int32_t>{c.toldFeature});
            EXPECT_EQ(d.changes, std::vector<int32_t>{c.toldChange});
        }

        changes.UnregisterObserver(watcher, c.instance, c.watched, c.watchedChange, OBSERVER_PRIORITY_FEATURE_SYNC);
        changes.UnregisterObserver(now, c.instance, c.watched, c.watchedChange,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        report(1);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(nowLog.empty());
    }
}

// A reported set is heard wherever any of its keys is watched, also when
// the others are not: only a set none of whose keys is heard goes nowhere.
TEST(NotifyWatchedSettings, ASetIsHeardWhereAnyOfItsKeysIsWatched)
{
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    SettingsNotificationManager snm(SETTINGS_CURRENT, &changes, nullptr);
    std::vector<Delivery> log;
    std::vector<Delivery> nowLog;
    RecordingObserver bystander(log);
    RecordingObserver watcher(log);
    RecordingObserver now(nowLog);
    changes.RegisterObserver(bystander, SETTINGS_CURRENT, Key(F(30)), FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
    SetOfSettingIds set;
    for (int32_t f : {40, 41, 42, 43})
        set.InsertSetting(*Key(F(f)));
    const auto report = [&] {
        log.clear();
        nowLog.clear();
        snm.ReportChanges(set, FEAT_CHANGE_VALUE_CHANGED);
        changes.NotifyObservers();
    };
    report();
    EXPECT_TRUE(log.empty());

    changes.RegisterObserver(watcher, SETTINGS_CURRENT, Key(F(42)), FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
    for (int32_t f : {41, 43})
        changes.RegisterObserver(now, SETTINGS_CURRENT, Key(F(f)), FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        report();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].features, std::vector<int32_t>{F(42)});
        std::vector<int32_t> heardAtOnce;
        for (const Delivery& d : nowLog)
            heardAtOnce.insert(heardAtOnce.end(), d.features.begin(), d.features.end());
        std::sort(heardAtOnce.begin(), heardAtOnce.end());
        std::vector<int32_t> watchedAtOnce{F(41), F(43)};
        std::sort(watchedAtOnce.begin(), watchedAtOnce.end());
        EXPECT_EQ(heardAtOnce, watchedAtOnce);
    }
}

// A change no one hears leaves nothing in flight, and one that is heard
// stays in flight beside it: moving the list's items re-indexes the heard
// one's pending notification and posts nothing for the other.
TEST(NotifyWatchedSettings, AChangeNoOneHearsIsNotReindexedWhenItemsMove)
{
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    SettingsNotificationManager snm(SETTINGS_CURRENT, &changes, nullptr);
    std::vector<Delivery> log;
    RecordingObserver watcher(log);
    const int32_t list = 9;
    // Member 11 is watched at items 0 and 2; member 12 only at item 0,
    // where a change at item 2 would move.
    for (uint32_t index : {0u, 2u})
        changes.RegisterObserver(watcher, SETTINGS_CURRENT, Item(list, index, 11), FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
    changes.RegisterObserver(watcher, SETTINGS_CURRENT, Item(list, 0, 12), FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
    snm.ReportChange(*Item(list, 0, 11), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportChange(*Item(list, 2, 12), FEAT_CHANGE_VALUE_CHANGED);
    snm.ReportChange(*Item(list, 1, 12), FEAT_CHANGE_VALUE_CHANGED);
    // The member at item 2 is now at item 0 and the other way round.
    snm.ReportListItemsReordered(*Key(F(list)), {{ListOfValuesItemId(0), ListOfValuesItemId(2)},
                                                 {ListOfValuesItemId(2), ListOfValuesItemId(0)}});
    changes.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{F(11)});
    EXPECT_EQ(log[0].items, std::vector<int64_t>{2});
}

} // namespace
