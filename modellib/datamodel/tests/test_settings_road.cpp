// The road of a change of the current settings, end to end on the real
// classes: feature handles on the vocabulary's features, the real Settings
// (through SettingsFeatureRefAdapter), TransactionRef and TransactionManager,
// the data model's feature services, the settings' notification manager and
// the data model's FeatureChangeObserverManager. Only the handles' policies,
// capabilities and defaults are small stand-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// "22003:210/#0/164": change, then the key (features by number, items as #index).
std::string Describe(int32_t change, const SettingIdWithContext& key)
{
    std::string out = std::to_string(change) + ":";
    for (int32_t e : settingstest::Entries(key)) {
        if (out.back() != ':')
            out += "/";
        out += e <= -1000 ? "#" + std::to_string(-1000 - e) : std::to_string(e);
    }
    return out;
}

std::string Describe(const FeatureChangeNotification& n)
{
    return Describe(n.GetFeatureChangeId().GetFeatureChangeEnum(), n.GetSettingIdWithContext());
}

std::string K(int32_t change, std::initializer_list<int32_t> path)
{
    return Describe(change, settingstest::Key(path));
}

constexpr int32_t kChanged = FEAT_CHANGE_VALUE_CHANGED;
constexpr int32_t kParent = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

// One line per delivery into a shared log: "name@priority {n1 n2}" for a
// bundle, "name@priority (n)" for an immediate notification.
class Watcher : public IObserver {
public:
    Watcher(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    std::function<void(const INotification&)> action;
    std::vector<std::vector<std::string>> seen;  // the notifications of each delivery

    void ProcessNotification(const INotification& notification, unsigned priority) override
    {
        std::vector<std::string> items;
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        if (bundle) {
            for (const auto& n : bundle->GetNotificationSet())
                if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(n.get()))
                    items.push_back(Describe(*fc));
        } else if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(&notification)) {
            items.push_back(Describe(*fc));
        }
        m_log.push_back(m_name + "@" + std::to_string(priority));
        seen.push_back(items);
        if (action)
            action(notification);
    }
    bool Saw(const std::string& n) const
    {
        for (const auto& delivery : seen)
            for (const auto& item : delivery)
                if (item == n)
                    return true;
        return false;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class SettingsRoad : public ::testing::Test {
protected:
    SettingsRoad()
    {
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        transactions.RecordTransactions();
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
        transactions.SetEventHandler([this](const EventNotification& e) {
            if (e.GetEventId() == EVENT_SETTINGS_UNDO_STATE_CHANGED)
                ++undoStateEvents;
        });
    }

    // An observer of the setting (and what lies below it) for every change.
    Watcher& Watch(const std::string& name, std::initializer_list<int32_t> path, unsigned priority)
    {
        watchers.emplace_back(name, log);
        featureChanges.RegisterObserver(watchers.back(), SETTINGS_CURRENT,
                                        SharedPtr<SettingIdWithContext>(settingstest::Key(path).Clone().release()),
                                        FEAT_CHANGE_ANY, priority);
        return watchers.back();
    }
    // Ends every watcher (their registrations die with them) and the log.
    void TearDownWatchers()
    {
        watchers.clear();
        log.clear();
    }
    // An observer of every setting.
    Watcher& WatchAll(const std::string& name, unsigned priority)
    {
        watchers.emplace_back(name, log);
        featureChanges.RegisterObserver(watchers.back(), SETTINGS_CURRENT,
                                        SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                        FEAT_CHANGE_ANY, priority);
        return watchers.back();
    }

    ValueId Value(int32_t feature, const char16_t* name)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
    }
    int32_t Copies()
    {
        int32_t n = -1;
        return settings.GetIntegerValue(settingstest::Key({FEATURE_COPIES}), n) == Settings::E_ABSENT ? -1 : n;
    }
    bool TransactionOpen() const
    {
        const TransactionStatus* status = transactions.GetLastGroupStatus();
        return status && status->IsOpen();
    }

    settingstest::TestFilterCreator filters;
    settingstest::TestNotifier listNotifier;
    settingstest::TestDefaults storeDefaults;
    settingstest::TestPolicies storePolicies;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    TransactionManager transactions{nullptr, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &storePolicies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, &filters, &listNotifier,
                                      &storeDefaults, &storePolicies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false,
                                      0)};
    SettingsFeatureRefAdapter current{settings};
    servicestest::PartsFeatureServices services;
    handletest::FakePolicies handlePolicies;
    handletest::FakeCapabilities capabilities;
    handletest::FakeDefaults defaults;
    FeatureRefComponents components{services, current, handlePolicies, capabilities, defaults};
    IntegerFeatureRef copies{components, settingstest::Key({FEATURE_COPIES})};
    StringFeatureRef jobName{components, settingstest::Key({FEATURE_JOB_NAME})};
    ListOfFeaturesRef mediaCol{components, settingstest::Key({FEATURE_MEDIA_COL})};
    ListOfValuesRef finishings{components, settingstest::Key({FEATURE_FINISHINGS})};
    std::vector<std::string> log;
    std::deque<Watcher> watchers;
    int undoStateEvents = 0;
};

} // namespace

TEST_F(SettingsRoad, MediaColMembersThroughHandles)
{
    Watcher& media = Watch("media", {FEATURE_MEDIA_COL}, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watcher& all = WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    mediaCol.GetListOfFeatures(FeatureId(FEATURE_MEDIA_SIZE))
        .GetDimensionFeature(FeatureId(FEATURE_X_DIMENSION))
        .SetValue(Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));

    // Stored below the root, in the first item of the media collection list.
    const FeatureIdWithContext x = settingstest::Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    Dimension d;
    EXPECT_EQ(settings.GetDimensionValue(x, d), Settings::E_SPECIFIED);
    EXPECT_EQ(d, Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    Dimension read;
    EXPECT_TRUE(mediaCol.GetListOfFeatures(FeatureId(FEATURE_MEDIA_SIZE))
                    .GetDimensionFeature(FeatureId(FEATURE_X_DIMENSION))
                    .GetValue(read));
    EXPECT_EQ(read, d);

    // One bundle per observer for the change and the collections it
    // created; the observer of media-col itself hears of media-col only.
    ASSERT_EQ(media.seen.size(), 1u);
    EXPECT_EQ(media.seen[0], (std::vector<std::string>{K(kChanged, {FEATURE_MEDIA_COL}), K(kParent, {FEATURE_MEDIA_COL})}));
    ASSERT_EQ(all.seen.size(), 1u);
    EXPECT_EQ(all.seen[0],
              (std::vector<std::string>{K(kChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), K(kChanged, {FEATURE_MEDIA_COL}),
                                        K(kParent, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), K(kParent, {FEATURE_MEDIA_COL}),
                                        K(kChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION})}));
    EXPECT_FALSE(TransactionOpen());
    EXPECT_TRUE(transactions.CanUndo());

    // A media member by bare feature is reached through media-col.
    std::unique_ptr<FeatureRef> type = ListOfFeaturesRef(components, FeatureIdWithContext())
                                           .GetFeature(FeatureId(FEATURE_MEDIA_TYPE));
    ASSERT_EQ(type->GetFeatureRefType(), FeatureRef::FEATURE_REF_OPTION_FEATURE);
    const ValueId stationery = Value(FEATURE_MEDIA_TYPE, u"stationery");
    static_cast<OptionFeatureRef&>(*type).SetValue(stationery);
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(settingstest::Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), v),
              Settings::E_SPECIFIED);
    EXPECT_EQ(v.GetValueEnum(), stationery.GetValueEnum());
    EXPECT_EQ(media.seen.size(), 1u);
    ASSERT_EQ(all.seen.size(), 2u);
    EXPECT_EQ(all.seen[1], (std::vector<std::string>{K(kChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE})}));

    // Undo takes the media type away again and keeps the size.
    transactions.UndoLastTransaction();
    EXPECT_NE(settings.GetOptionValue(settingstest::Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), v),
              Settings::E_SPECIFIED);
    EXPECT_EQ(settings.GetDimensionValue(x, d), Settings::E_SPECIFIED);
}

TEST_F(SettingsRoad, ListItemsThroughHandles)
{
    Watcher& list = Watch("finishings", {FEATURE_FINISHINGS}, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watcher& all = WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    const ValueId c = Value(FEATURE_FINISHINGS, u"kovra-c");
    for (const ValueId& v : {a, b, c})
        finishings.CreateOptionFeature().SetValue(v);
    EXPECT_EQ(finishings.GetNumItems(), 3u);
    std::vector<ValueId> values;
    EXPECT_EQ(settings.GetVectorOfValues(settingstest::Key({FEATURE_FINISHINGS}), values), Settings::E_SPECIFIED);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2].GetValueEnum(), c.GetValueEnum());
    // One bundle per change; the list's own observer hears of the list, the
    // observer of everything of the item too.
    EXPECT_EQ(list.seen.size(), 3u);
    EXPECT_EQ(list.seen.back(), (std::vector<std::string>{K(kChanged, {FEATURE_FINISHINGS})}));
    EXPECT_TRUE(all.Saw(K(kChanged, {FEATURE_FINISHINGS, settingstest::Item(2)}))) << ::testing::PrintToString(all.seen);

    finishings.SwapItems(ListOfValuesItemId(0), ListOfValuesItemId(2));
    EXPECT_EQ(finishings.GetOptionFeature(0).GetValue().GetValueEnum(), c.GetValueEnum());
    finishings.DeleteItem(1);
    ASSERT_EQ(finishings.GetNumItems(), 2u);
    EXPECT_EQ(finishings.GetOptionFeature(1).GetValue().GetValueEnum(), a.GetValueEnum());
    EXPECT_TRUE(list.Saw(K(kChanged, {FEATURE_FINISHINGS})));

    // Undo of the deletion brings the item back.
    transactions.UndoLastTransaction();
    ASSERT_EQ(finishings.GetNumItems(), 3u);
    EXPECT_EQ(finishings.GetOptionFeature(1).GetValue().GetValueEnum(), b.GetValueEnum());
    finishings.DeleteAllItems();
    EXPECT_EQ(finishings.GetNumItems(), 0u);
    EXPECT_FALSE(TransactionOpen());
}

TEST_F(SettingsRoad, BundlesArriveInPriorityOrder)
{
    // Registered out of order; the immediate observer is called inside the setter.
    struct Row {
        const char* name;
        unsigned priority;
    };
    const Row rows[] = {{"default", OBSERVER_PRIORITY_FEATURE_DEFAULT},
                        {"sync", OBSERVER_PRIORITY_FEATURE_SYNC},
                        {"immediate", OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION},
                        {"constraints", OBSERVER_PRIORITY_CONSTRAINTS},
                        {"filtering", OBSERVER_PRIORITY_LISTOFVALUES_FILTERING},
                        {"eventDelayed", OBSERVER_PRIORITY_EVENT_DELAYED}};
    for (const Row& r : rows)
        Watch(r.name, {FEATURE_COPIES}, r.priority);
    Watch("other", {FEATURE_JOB_NAME}, OBSERVER_PRIORITY_FEATURE_SYNC);
    copies.SetValue(4);
    EXPECT_EQ(log, (std::vector<std::string>{"immediate@0", "filtering@26001", "sync@26007", "constraints@26012",
                                             "default@26018", "eventDelayed@26024"}));
    for (Watcher& w : watchers) {
        if (!w.seen.empty()) {
            EXPECT_EQ(w.seen, (std::vector<std::vector<std::string>>{{K(kChanged, {FEATURE_COPIES})}}));
        }
    }
}

TEST_F(SettingsRoad, DeferredChangesGoOutAtTheMarkerPriority)
{
    Watch("copiesSync", {FEATURE_COPIES}, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch("copiesReadOnly", {FEATURE_COPIES}, OBSERVER_PRIORITY_FEATURE_READ_ONLY);
    Watch("nameSync", {FEATURE_JOB_NAME}, OBSERVER_PRIORITY_FEATURE_SYNC);
    {
        DeferSettingsNotifications defer(settings.GetSettingsNotificationManager());
        copies.SetValue(2);
        EXPECT_TRUE(settings.GetSettingsNotificationManager().IsChangeDeferred(settingstest::Key({FEATURE_COPIES}),
                                                                                FEAT_CHANGE_VALUE_CHANGED));
    }
    EXPECT_TRUE(log.empty());  // held back, though the handle delivered
    EXPECT_EQ(Copies(), 2);

    // The next delivery serves the job name first; the marker at 26020 then
    // releases the copies, for the observer before it as well as after it.
    jobName.SetValue(CKString(u"road"));
    EXPECT_EQ(log, (std::vector<std::string>{"nameSync@26007", "copiesSync@26007", "copiesReadOnly@26021"}));
    for (const auto& deferred : settings.GetSettingsNotificationManager().GetDeferredChanges())
        EXPECT_TRUE(deferred.second.IsEmpty());
}

TEST_F(SettingsRoad, DeletingAnItemReindexesPendingNotifications)
{
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    for (int i = 0; i < 4; ++i)
        finishings.CreateOptionFeature().SetValue(a);
    Watcher& all = WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC);

    // Mass set: delivery held while items 1 and 3 change and item 1 goes.
    featureChanges.DisableObserverNotification();
    finishings.GetOptionFeature(1).SetValue(Value(FEATURE_FINISHINGS, u"kovra-b"));
    finishings.GetOptionFeature(3).SetValue(Value(FEATURE_FINISHINGS, u"kovra-d"));
    finishings.DeleteItem(1);
    EXPECT_TRUE(all.seen.empty());
    featureChanges.EnableObserverNotification();

    // Item 1's notification is withdrawn, item 3's now names item 2.
    ASSERT_EQ(all.seen.size(), 1u);
    const std::vector<std::string>& bundle = all.seen[0];
    auto has = [&bundle](const std::string& n) { return std::find(bundle.begin(), bundle.end(), n) != bundle.end(); };
    EXPECT_TRUE(has(K(kChanged, {FEATURE_FINISHINGS, settingstest::Item(2)}))) << ::testing::PrintToString(bundle);
    EXPECT_FALSE(has(K(kChanged, {FEATURE_FINISHINGS, settingstest::Item(3)})));
    EXPECT_FALSE(has(K(kChanged, {FEATURE_FINISHINGS, settingstest::Item(1)})));
    EXPECT_TRUE(has(K(kChanged, {FEATURE_FINISHINGS})));
    EXPECT_EQ(finishings.GetOptionFeature(2).GetValue().GetValueEnum(),
              Value(FEATURE_FINISHINGS, u"kovra-d").GetValueEnum());
}

TEST_F(SettingsRoad, UndoRestoresWithOneNotification)
{
    copies.SetValue(3);
    Watcher& sync = Watch("sync", {FEATURE_COPIES}, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watcher& immediate = Watch("immediate", {FEATURE_COPIES}, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    {
        // A client transaction around two handle changes: one transaction.
        TransactionRef outer(transactions, false);
        copies.SetValue(5);
        copies.SetValue(7);
        outer.Close(true);
    }
    EXPECT_EQ(Copies(), 7);
    ASSERT_TRUE(transactions.CanUndo());
    sync.seen.clear();
    immediate.seen.clear();
    log.clear();

    transactions.UndoLastTransaction();
    EXPECT_EQ(Copies(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"immediate@0", "sync@26007"}));
    EXPECT_EQ(sync.seen, (std::vector<std::vector<std::string>>{{K(kChanged, {FEATURE_COPIES})}}));
    EXPECT_EQ(immediate.seen, sync.seen);
    EXPECT_FALSE(transactions.CanUndo());
    transactions.UndoLastTransaction();  // nothing left
    EXPECT_EQ(Copies(), 3);
}

TEST_F(SettingsRoad, ObserverChangingSettingsGetsNestedDelivery)
{
    Watcher& constraints = Watch("constraints", {FEATURE_COPIES}, OBSERVER_PRIORITY_CONSTRAINTS);
    Watch("nameSync", {FEATURE_JOB_NAME}, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch("nameDefault", {FEATURE_JOB_NAME}, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    constraints.action = [this](const INotification&) {
        if (log.size() > 1)
            return;
        jobName.SetValue(CKString(u"from constraints"));
        log.push_back("constraints done");
    };
    copies.SetValue(2);
    // The nested delivery serves only the observer ordered before the one
    // being served; the later one waits for the outer delivery.
    EXPECT_EQ(log, (std::vector<std::string>{"constraints@26012", "nameSync@26007", "constraints done",
                                             "nameDefault@26018"}));
    CKString name;
    EXPECT_TRUE(jobName.GetValue(name));
    EXPECT_EQ(name, CKString(u"from constraints"));
    // Both changes are one transaction: one undo takes both back.
    EXPECT_FALSE(TransactionOpen());
    transactions.UndoLastTransaction();
    EXPECT_EQ(Copies(), -1);
    EXPECT_FALSE(jobName.IsSpecified());
}

TEST_F(SettingsRoad, ObserverExceptions)
{
    struct Row {
        const char* name;
        unsigned priority;
        bool systemFamily;
        bool propagates;
        bool kept;           // the change survives
        bool stillObserved;  // the thrower hears of the next change
    };
    const Row rows[] = {
        {"bundle, system family", OBSERVER_PRIORITY_CONSTRAINTS, true, true, false, true},
        {"bundle, other", OBSERVER_PRIORITY_CONSTRAINTS, false, false, true, true},
        {"immediate, system family", OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION, true, true, false, true},
        {"immediate, other", OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDownWatchers();
        copies.SetValue(1);
        Watcher& thrower = Watch("thrower", {FEATURE_COPIES}, row.priority);
        Watcher& later = Watch("later", {FEATURE_COPIES}, OBSERVER_PRIORITY_FEATURE_DEFAULT);
        int throwsLeft = 1;
        thrower.action = [&](const INotification&) {
            if (throwsLeft-- <= 0)
                return;
            if (row.systemFamily)
                KOVRA_THROW(ExceptionIndexOutOfBounds, "");
            throw 42;
        };
        bool thrown = false;
        try {
            copies.SetValue(2);
        } catch (const KovraException&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, row.propagates);
        EXPECT_EQ(Copies(), row.kept ? 2 : 1);
        EXPECT_FALSE(TransactionOpen());
        // Whoever was still waiting has heard of copies once, whatever happened.
        EXPECT_EQ(later.seen, (std::vector<std::vector<std::string>>{{K(kChanged, {FEATURE_COPIES})}}));

        const size_t before = thrower.seen.size();
        copies.SetValue(3);
        EXPECT_EQ(Copies(), 3);
        EXPECT_EQ(thrower.seen.size() > before, row.stillObserved);
        EXPECT_EQ(later.seen.size(), 2u);
    }
}

TEST_F(SettingsRoad, ObserverThrowingOnTheRestoreLeavesNothingToUndo)
{
    // Stored outside any transaction: the failing change is the first one.
    settings.SetIntegerValue(settingstest::Key({FEATURE_COPIES}), 1);
    Watcher& thrower = Watch("thrower", {FEATURE_COPIES}, OBSERVER_PRIORITY_CONSTRAINTS);
    thrower.action = [](const INotification&) { KOVRA_THROW(ExceptionIndexOutOfBounds, ""); };
    EXPECT_THROW(copies.SetValue(2), KovraException);
    // The undo ran (its own delivery failed again, inside the unwinding).
    EXPECT_EQ(Copies(), 1);
    EXPECT_FALSE(TransactionOpen());
    EXPECT_FALSE(transactions.CanUndo());
    transactions.UndoLastTransaction();
    EXPECT_EQ(Copies(), 1);
}

TEST_F(SettingsRoad, ExceptionInASetterClosesWithUndo)
{
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    finishings.CreateOptionFeature().SetValue(a);
    copies.SetValue(1);
    Watcher& sync = Watch("sync", {FEATURE_COPIES}, OBSERVER_PRIORITY_FEATURE_SYNC);

    // The handle's own transaction: a missing item cannot be deleted.
    EXPECT_THROW(finishings.DeleteItem(5), KovraException);
    EXPECT_FALSE(TransactionOpen());
    EXPECT_EQ(finishings.GetNumItems(), 1u);

    // Inside a client transaction: the failed change undoes what the
    // transaction did before it, once the client's reference unwinds too.
    try {
        TransactionRef outer(transactions, false);
        copies.SetValue(9);
        EXPECT_EQ(Copies(), 9);
        finishings.DeleteItem(5);
        outer.Close(true);
        ADD_FAILURE() << "no exception";
    } catch (const KovraException&) {
    }
    EXPECT_EQ(Copies(), 1);
    EXPECT_FALSE(TransactionOpen());
    EXPECT_EQ(sync.seen.back(), (std::vector<std::string>{K(kChanged, {FEATURE_COPIES})}));
    // The next change runs in a transaction of its own.
    copies.SetValue(4);
    EXPECT_FALSE(TransactionOpen());
    EXPECT_TRUE(transactions.CanUndo());
    transactions.UndoLastTransaction();
    EXPECT_EQ(Copies(), 1);
}

TEST_F(SettingsRoad, RepeatedIndexIsDeletedAndReportedOnce)
{
    for (const char16_t* name : {u"kovra-a", u"kovra-b", u"kovra-c"})
        finishings.CreateOptionFeature().SetValue(Value(FEATURE_FINISHINGS, name));
    struct Deletions : IObserver {
        std::vector<uint32_t> items;
        void ProcessNotification(const INotification& n, unsigned) override
        {
            if (const auto* e = dynamic_cast<const EventNotification*>(&n))
                for (const ListOfValuesItemId& id : *static_cast<const std::vector<ListOfValuesItemId>*>(e->GetParam()))
                    items.push_back(id.GetItemIndex());
        }
    } deletions;
    WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC);  // the store reports only to a model with observers
    events.RegisterObserver(deletions, EventObserverSubject(EVENT_SETTINGS_LIST_ITEMS_DELETED),
                            OBSERVER_PRIORITY_EVENT_DEFAULT);
    finishings.DeleteSpecificItems({1, 1});
    EXPECT_EQ(deletions.items, (std::vector<uint32_t>{1}));
    ASSERT_EQ(finishings.GetNumItems(), 2u);
    EXPECT_EQ(finishings.GetOptionFeature(1).GetValue().GetValueEnum(),
              Value(FEATURE_FINISHINGS, u"kovra-c").GetValueEnum());
    events.UnregisterObserver(deletions.GetObserverRef(OBSERVER_PRIORITY_EVENT_DEFAULT),
                              EventObserverSubject(EVENT_SETTINGS_LIST_ITEMS_DELETED));
}

// A scalar held already is replaced in place at every depth: the write
// reports the key (and, for an item, its list) in one bundle and nothing
// about the lists on the way, and undo brings the earlier value back.
TEST_F(SettingsRoad, ReplacingAHeldScalarReportsTheKeyAndUndoes)
{
    const ListOfFeaturesRef size = mediaCol.GetListOfFeatures(FeatureId(FEATURE_MEDIA_SIZE));
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    const ValueId c = Value(FEATURE_FINISHINGS, u"kovra-c");
    const int32_t item1 = settingstest::Item(1);
    struct Row {
        const char* what;
        std::function<void(int)> write;  // 0, 1: the first and the second value
        std::function<std::string()> read;
        std::vector<std::string> bundle;
        std::string first, second;
    };
    const Row rows[] = {
        {"top-level integer", [&](int i) { copies.SetValue(i == 0 ? 2 : 9); },
         [&] { return std::to_string(Copies()); }, {K(kChanged, {FEATURE_COPIES})}, "2", "9"},
        {"member two collections deep",
         [&](int i) {
             size.GetDimensionFeature(FeatureId(FEATURE_X_DIMENSION))
                 .SetValue(Dimension(i == 0 ? 21000.0 : 29700.0, Dimension::UNITS_100THS_OF_MMS));
         },
         [&] {
             Dimension d;
             size.GetDimensionFeature(FeatureId(FEATURE_X_DIMENSION)).GetValue(d);
             return std::to_string(d.GetValue(Dimension::UNITS_100THS_OF_MMS).GetIntValue(Number::kdRoundHalfAwayFromZero));
         },
         {K(kChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION})}, "21000", "29700"},
        {"item of a list of options",
         [&](int i) {
             if (i == 0) {
                 for (const ValueId& v : {a, b, c})
                     finishings.CreateOptionFeature().SetValue(v);
             } else {
                 finishings.GetOptionFeature(1).SetValue(c);
             }
         },
         [&] { return std::to_string(finishings.GetOptionFeature(1).GetValue().GetValueEnum()); },
         {K(kChanged, {FEATURE_FINISHINGS, item1}), K(kChanged, {FEATURE_FINISHINGS})},
         std::to_string(b.GetValueEnum()), std::to_string(c.GetValueEnum())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.write(0);
        ASSERT_EQ(row.read(), row.first);
        Watcher& all = WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
        row.write(1);
        EXPECT_EQ(row.read(), row.second);
        ASSERT_EQ(all.seen.size(), 1u);
        std::vector<std::string> got = all.seen[0];
        std::vector<std::string> want = row.bundle;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        transactions.UndoLastTransaction();
        EXPECT_EQ(row.read(), row.first);
        TearDownWatchers();
    }
}

namespace {

// One settings road of its own, so that two runs of the same case can be
// compared.
class OwnRoad : public SettingsRoad {
public:
    void TestBody() override {}

    DimensionFeatureRef X()
    {
        return mediaCol.GetListOfFeatures(FeatureId(FEATURE_MEDIA_SIZE)).GetDimensionFeature(FeatureId(FEATURE_X_DIMENSION));
    }
    std::string Held() { return std::to_string(X().GetHeldSpecifiedState()); }
    // The typed getter's answer and the value it read.
    std::string Read()
    {
        Dimension d;
        const int code = settings.GetDimensionValue(settingstest::Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), d);
        if (code == Settings::E_ABSENT)
            return "absent";
        return std::to_string(code) + "=" +
               std::to_string(d.GetValue(Dimension::UNITS_100THS_OF_MMS).GetIntValue(Number::kdRoundHalfAwayFromZero));
    }

    using SettingsRoad::log;
    using SettingsRoad::settings;
    using SettingsRoad::featureChanges;
    using SettingsRoad::transactions;
    using SettingsRoad::undoStateEvents;
    using SettingsRoad::mediaCol;
    using SettingsRoad::WatchAll;
};

enum class Held { Specified, Unspecified, Absent, UnderUnspecifiedParent };
enum class Frame { MassSetInTransaction, TransactionOnly, MassSetOnly, DeferredChangeWaiting, BundleWaiting };

// Everything an observer, the store and undo can tell of one SetIsSpecified
// on media-col/media-size/x held in a state: the deliveries, the undo-state
// events, the answers before and after, and after undo.
std::string RunSetIsSpecified(Held held, Frame frame, bool want, bool unlessHeld, bool ifChanging,
                              std::string* heldAnswer)
{
    OwnRoad road;
    const Dimension a(21000.0, Dimension::UNITS_100THS_OF_MMS);
    const Dimension b(29700.0, Dimension::UNITS_100THS_OF_MMS);
    const ListOfFeaturesRef size = road.mediaCol.GetListOfFeatures(FeatureId(FEATURE_MEDIA_SIZE));
    switch (held) {
    case Held::Specified: road.X().SetValue(a); break;
    case Held::Unspecified:
        road.X().SetValue(a);
        road.X().SetIsSpecified(false);
        break;
    case Held::Absent: size.GetDimensionFeature(FeatureId(FEATURE_Y_DIMENSION)).SetValue(a); break;
    case Held::UnderUnspecifiedParent:
        road.X().SetValue(a);
        size.SetIsSpecified(false);
        break;
    }
    if (frame == Frame::DeferredChangeWaiting) {
        // A change whose report waits for the next write of the setting.
        DeferSettingsNotifications defer(road.settings.GetSettingsNotificationManager());
        road.X().SetValue(b);
        if (held == Held::Unspecified)
            road.X().SetIsSpecified(false);
    }
    Watcher& all = road.WatchAll("all", OBSERVER_PRIORITY_FEATURE_SYNC);
    road.undoStateEvents = 0;
    std::string trace = "before " + road.Read();
    {
        std::unique_ptr<TransactionRef> outer;
        if (frame != Frame::MassSetOnly)
            outer = std::make_unique<TransactionRef>(road.transactions, false);
        const bool massSet = frame != Frame::TransactionOnly && frame != Frame::BundleWaiting;
        if (massSet)
            road.featureChanges.DisableObserverNotification();
        if (frame == Frame::BundleWaiting)
            road.settings.SetIntegerValue(settingstest::Key({FEATURE_COPIES}), 4);  // its delivery waits for a handle
        if (unlessHeld) {
            const int32_t state = road.X().GetHeldSpecifiedState();
            *heldAnswer = std::to_string(state);
            road.X().SetIsSpecifiedUnlessHeld(want, state);
        } else if (ifChanging) {
            road.X().SetIsSpecifiedIfChanging(want);
        } else {
            road.X().SetIsSpecified(want);
        }
        if (massSet)
            road.featureChanges.EnableObserverNotification();
        if (outer)
            outer->Close(true);
    }
    trace += " | after " + road.Read() + " held " + road.Held() + " undo-state events " +
             std::to_string(road.undoStateEvents) + " can undo " + std::to_string(road.transactions.CanUndo()) +
             " seen " + ::testing::PrintToString(all.seen);
    road.transactions.UndoLastTransaction();
    trace += " | undone " + road.Read() + " held " + road.Held();
    return trace;
}

} // namespace

// A SetIsSpecified skipped on the strength of the held state leaves every
// observable outcome as the write itself: inside an open transaction, in a
// mass set or with nothing to deliver (where the skip applies), and where
// the write's transaction, its delivery of a waiting bundle or a waiting
// deferred report would show (where it must not).
TEST_F(SettingsRoad, SetIsSpecifiedUnlessHeldMatchesTheWrite)
{
    struct Case {
        const char* what;
        Held held;
        const char* answer;  // GetHeldSpecifiedState
    };
    const Case cases[] = {
        {"specified", Held::Specified, "1"},
        {"unspecified", Held::Unspecified, "2"},
        {"absent", Held::Absent, "3"},
        {"under an unspecified parent", Held::UnderUnspecifiedParent, "3"},
    };
    const std::pair<const char*, Frame> frames[] = {
        {"mass set in a transaction", Frame::MassSetInTransaction},
        {"transaction only", Frame::TransactionOnly},
        {"mass set only", Frame::MassSetOnly},
        {"deferred change waiting", Frame::DeferredChangeWaiting},
        {"transaction, a bundle waiting", Frame::BundleWaiting},
    };
    for (const Case& c : cases)
        for (const auto& [frameName, frame] : frames)
            for (bool want : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + ", " + frameName + ", set " + (want ? "true" : "false"));
                std::string answer;
                const std::string written = RunSetIsSpecified(c.held, frame, want, false, false, nullptr);
                EXPECT_EQ(RunSetIsSpecified(c.held, frame, want, true, false, &answer), written);
                EXPECT_EQ(RunSetIsSpecified(c.held, frame, want, false, true, nullptr), written);
                if (frame != Frame::DeferredChangeWaiting) {
                    EXPECT_EQ(answer, c.answer);
                }
            }
    // The held state answers E_SPECIFIED exactly where IsSpecified is true.
    OwnRoad road;
    EXPECT_EQ(road.Held(), "3");
    road.X().SetValue(Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    EXPECT_EQ(road.Held(), "1");
    EXPECT_TRUE(road.X().IsSpecified());
    road.mediaCol.SetIsSpecified(false);
    EXPECT_EQ(road.Held(), "3");
    EXPECT_FALSE(road.X().IsSpecified());
}
