// Observer managers: registration, immediate and bundled delivery, nesting,
// the loop guard and observer exceptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/tests/test_notify_support.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/MemoryPool.h"

using namespace DataModelIds;
using notifytest::Delivery;
using notifytest::F;
using notifytest::Key;
using notifytest::RecordingObserver;

namespace {

// The eight change kinds a per-feature state of the constraint engine
// observes on its setting, registered as one group.
const FeatureChangeObserverManager::InstanceAndChange kStateObservations[] = {
    {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_VALUE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_REQUIRED_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED},
};

class NotifyDelivery : public ::testing::Test {
protected:
    FeatureChangeObserverManager manager{CKString(u"DataModelFeatureChangeObserverManager")};
    std::vector<Delivery> log;

    RecordingObserver& Make()
    {
        observers.push_back(std::make_unique<RecordingObserver>(log));
        return *observers.back();
    }
    void Watch(RecordingObserver& o, int32_t feature, unsigned priority,
               FeatureChangeEnum change = FEAT_CHANGE_VALUE_CHANGED, SettingsEnum instance = SETTINGS_CURRENT)
    {
        manager.RegisterObserver(o, instance, Key(F(feature)), change, priority);
    }
    void Change(int32_t feature, FeatureChangeEnum change = FEAT_CHANGE_VALUE_CHANGED,
                SettingsEnum instance = SETTINGS_CURRENT)
    {
        manager.AddFeatureChangeNotification(instance, Key(F(feature)), change);
    }
    std::vector<unsigned> Order() const
    {
        std::vector<unsigned> ids;
        for (const Delivery& d : log)
            ids.push_back(d.observerId);
        return ids;
    }

    std::vector<std::unique_ptr<RecordingObserver>> observers;
};

TEST_F(NotifyDelivery, BundlesArriveByPriorityThenObserverId)
{
    std::vector<unsigned> priorities;
    for (unsigned p = OBSERVER_PRIORITY_LISTOFVALUES_FILTERING; p <= OBSERVER_PRIORITY_EVENT_DELAYED; ++p)
        priorities.push_back(p);
    priorities.push_back(OBSERVER_PRIORITY_CONSTRAINTS);  // two observers share one priority
    std::mt19937 random(7);
    std::shuffle(priorities.begin(), priorities.end(), random);
    std::vector<std::pair<unsigned, unsigned>> expected;  // (priority, id)
    for (unsigned p : priorities) {
        RecordingObserver& o = Make();
        Watch(o, 5, p);
        expected.emplace_back(p, o.GetObserverId());
    }
    std::sort(expected.begin(), expected.end());

    Change(5);
    EXPECT_TRUE(log.empty());  // nothing before NotifyObservers
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].priority, expected[i].first);
        EXPECT_EQ(log[i].observerId, expected[i].second);
        EXPECT_TRUE(log[i].bundle);
    }
    log.clear();
    manager.NotifyObservers();
    EXPECT_TRUE(log.empty());
}

// Bundles made out of delivery order (a later change reaching observers
// that order before, between and after the pending ones) still arrive by
// priority, each with only its own changes; the next round's bundles, made
// from the ones delivered, hold nothing of the first round.
TEST_F(NotifyDelivery, OutOfOrderBundlesAndTheNextRound)
{
    const unsigned priorities[] = {OBSERVER_PRIORITY_FEATURE_SYNC, OBSERVER_PRIORITY_CONSTRAINTS,
                                   OBSERVER_PRIORITY_LISTOFVALUES_FILTERING, OBSERVER_PRIORITY_FEATURE_DEFAULT,
                                   OBSERVER_PRIORITY_FEATURE_SYNC_HIGH};
    // Observer i watches feature 10 + i; the changes come in this order.
    std::vector<RecordingObserver*> byIndex;
    for (unsigned p : priorities) {
        RecordingObserver& o = Make();
        Watch(o, 10 + static_cast<int32_t>(byIndex.size()), p);
        byIndex.push_back(&o);
    }
    Watch(*byIndex[1], 10, priorities[1]);  // observer 1 also sees the first change
    const std::vector<int32_t> rounds[] = {{10, 11, 12, 13, 14}, {14, 12}};
    for (const std::vector<int32_t>& changes : rounds) {
        log.clear();
        std::vector<std::pair<unsigned, std::vector<int32_t>>> expected;  // (priority, features)
        for (size_t i = 0; i < byIndex.size(); ++i) {
            std::vector<int32_t> seen;
            for (int32_t f : changes)
                if (f == 10 + static_cast<int32_t>(i) || (i == 1 && f == 10))
                    seen.push_back(f);
            if (!seen.empty())
                expected.emplace_back(priorities[i], seen);
        }
        std::sort(expected.begin(), expected.end());
        for (int32_t f : changes)
            Change(f);
        EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfPendingBundles(), expected.size());
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), expected.size()) << changes.size();
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].priority, expected[i].first) << i;
            std::vector<int32_t> features = log[i].features;
            std::sort(features.begin(), features.end());
            EXPECT_EQ(features, expected[i].second) << i;
        }
        EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfPendingBundles(), 0u);
    }
}

// Places found again by the search (observers reached out of delivery
// order, more of them than the places remembered, with places made in front
// of those found before): every bundle holds its own observer's changes only.
TEST_F(NotifyDelivery, PlacesReachedInAnyOrderKeepTheirOwnChanges)
{
    constexpr int32_t kObservers = 40;
    std::vector<RecordingObserver*> byIndex;
    std::map<unsigned, int32_t> indexOfId;
    for (int32_t i = 0; i < kObservers; ++i) {
        RecordingObserver& o = Make();
        // Two priorities, so that equal ids never make two refs equal.
        Watch(o, 100 + i, i % 3 == 0 ? OBSERVER_PRIORITY_FEATURE_SYNC : OBSERVER_PRIORITY_CONSTRAINTS);
        indexOfId[o.GetObserverId()] = i;
        byIndex.push_back(&o);
    }
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
        log.clear();
        // A shuffled subset, each observer reached twice (once more later in the round).
        std::vector<int32_t> order;
        for (int32_t i = 0; i < kObservers; ++i)
            if ((i + round) % 4 != 0)
                order.push_back(i);
        std::shuffle(order.begin(), order.end(), random);
        std::vector<int32_t> again(order.begin(), order.end());
        std::shuffle(again.begin(), again.end(), random);
        order.insert(order.end(), again.begin(), again.end());
        std::map<int32_t, int32_t> expected;  // observer index -> feature
        for (int32_t i : order) {
            Change(100 + i);
            expected[i] = 100 + i;
        }
        EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfPendingBundles(), expected.size());
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), expected.size()) << round;
        for (const Delivery& d : log) {
            const int32_t i = indexOfId.at(d.observerId);
            EXPECT_EQ(d.features, std::vector<int32_t>{expected.at(i)}) << round << " " << i;
        }
    }
}

TEST_F(NotifyDelivery, PriorityZeroIsImmediateEvenWhileDisabled)
{
    RecordingObserver& immediate = Make();
    RecordingObserver& bundled = Make();
    Watch(immediate, 5, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    Watch(bundled, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    manager.DisableObserverNotification();
    manager.DisableObserverNotification();
    Change(5);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observerId, immediate.GetObserverId());
    EXPECT_FALSE(log[0].bundle);
    manager.NotifyObservers();
    EXPECT_EQ(log.size(), 1u);
    manager.EnableObserverNotification();
    EXPECT_EQ(log.size(), 1u);
    manager.EnableObserverNotification();  // back at 0: delivers
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].observerId, bundled.GetObserverId());
}

TEST_F(NotifyDelivery, UnpairedEnableDoesNotBlockDelivery)
{
    RecordingObserver& o = Make();
    Watch(o, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    manager.EnableObserverNotification();
    EXPECT_EQ(manager.GetDisableCount(), 0u);
    Change(5);
    manager.NotifyObservers();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(NotifyDelivery, ChangesBeforeDeliveryShareOneBundle)
{
    RecordingObserver& o = Make();
    Watch(o, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(o, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    Change(5);
    Change(5);
    Change(6);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features.size(), 2u);
}

TEST_F(NotifyDelivery, WildcardInstanceAndChangeExpandIntoExactRegistrations)
{
    RecordingObserver& o = Make();
    Watch(o, 5, OBSERVER_PRIORITY_FEATURE_SYNC, FEAT_CHANGE_ANY, SETTINGS_ANY);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 7u * 12u);
    EXPECT_EQ(manager.GetNumberOfWildcardSubjects(), 0u);
    Change(5, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, SETTINGS_TEMP);
    Change(5, FEAT_CHANGE_STATE_CHANGED, SETTINGS_DEFAULT);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].changes.size(), 2u);

    RecordingObserver& notParent = Make();
    Watch(notParent, 6, OBSERVER_PRIORITY_FEATURE_SYNC, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 7u * 12u + 11u);

    manager.UnregisterObserver(o, SETTINGS_ANY, Key(F(5)), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 11u);
}

TEST_F(NotifyDelivery, WildcardSettingMatchesAtFeatureLevelAndCarriesTheRegisteredSetting)
{
    RecordingObserver& o = Make();
    const SharedPtr<SettingIdWithContext> any = Key(FEATURE_ANY);
    const NotificationBundle* seen = nullptr;
    bool registeredPresent = false;
    o.action = [&](const INotification& n) {
        seen = dynamic_cast<const NotificationBundle*>(&n);
        const auto& fc = static_cast<const FeatureChangeNotification&>(**seen->GetNotificationSet().begin());
        registeredPresent = fc.GetOriginallyRegisteredSetting() &&
                            fc.GetOriginallyRegisteredSetting()->IsEqual(*any);
    };
    manager.RegisterObserver(o, SETTINGS_CURRENT, any, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(manager.GetNumberOfWildcardSubjects(), 1u);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 0u);
    Change(9);
    Change(9, FEAT_CHANGE_STATE_CHANGED);  // another change: no match
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{9});
    EXPECT_TRUE(registeredPresent);
}

// Observers staged through one registration share what the send made for
// it; each still learns its own registered setting.
TEST_F(NotifyDelivery, StagedObserversLearnTheSettingOfTheirOwnRegistration)
{
    const SharedPtr<SettingIdWithContext> any = Key(FEATURE_ANY);
    const SharedPtr<SettingIdWithContext> nine = Key(F(9));
    struct Watcher {
        RecordingObserver* observer;
        const SharedPtr<SettingIdWithContext>* registered;
        std::vector<std::unique_ptr<SettingIdWithContext>> seen;  // clones: the bundle goes with its delivery
    };
    Watcher watchers[] = {{&Make(), &any, {}}, {&Make(), &any, {}}, {&Make(), &nine, {}}, {&Make(), &nine, {}}};
    for (Watcher& w : watchers) {
        manager.RegisterObserver(*w.observer, SETTINGS_CURRENT, *w.registered, FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
        w.observer->action = [&w](const INotification& n) {
            for (const auto& held : static_cast<const NotificationBundle&>(n).GetNotificationSet()) {
                const auto* registered =
                    static_cast<const FeatureChangeNotification&>(*held).GetOriginallyRegisteredSetting();
                w.seen.push_back(registered ? registered->Clone() : nullptr);
            }
        };
    }
    Change(9);
    Change(9);  // equal: no second entry in any bundle
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 4u);
    for (const Watcher& w : watchers) {
        ASSERT_EQ(w.seen.size(), 1u);
        ASSERT_NE(w.seen[0], nullptr);
        EXPECT_TRUE(w.seen[0]->IsEqual(**w.registered));
    }
}

// A send's first registered subject is served with the notification the
// send made; registrations made while it runs (by an observer called at
// once) are still served in the same send, each learning its own setting,
// and the first ones keep theirs.
TEST_F(NotifyDelivery, RegistrationsMadeDuringASendAreServedWithTheirOwnSetting)
{
    const SharedPtr<SettingIdWithContext> any = Key(FEATURE_ANY);
    const SharedPtr<SettingIdWithContext> nine = Key(F(9));
    RecordingObserver& immediate = Make();
    RecordingObserver& staged = Make();
    RecordingObserver& late = Make();
    std::map<unsigned, std::vector<std::unique_ptr<SettingIdWithContext>>> seen;
    auto note = [&seen](unsigned id, const INotification& n) {
        auto one = [&](const Notification& held) {
            const auto* registered =
                static_cast<const FeatureChangeNotification&>(held).GetOriginallyRegisteredSetting();
            seen[id].push_back(registered ? registered->Clone() : nullptr);
        };
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&n)) {
            for (const auto& held : bundle->GetNotificationSet())
                one(*held);
        } else {
            one(static_cast<const Notification&>(n));
        }
    };
    bool registered = false;
    immediate.action = [&](const INotification& n) {
        note(immediate.GetObserverId(), n);
        if (!registered) {
            registered = true;
            manager.RegisterObserver(late, SETTINGS_CURRENT, any, FEAT_CHANGE_VALUE_CHANGED,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
        }
    };
    staged.action = [&](const INotification& n) { note(staged.GetObserverId(), n); };
    late.action = [&](const INotification& n) { note(late.GetObserverId(), n); };
    manager.RegisterObserver(immediate, SETTINGS_CURRENT, nine, FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    manager.RegisterObserver(staged, SETTINGS_CURRENT, nine, FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
    Change(9);
    manager.NotifyObservers();

    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(Order(), (std::vector<unsigned>{immediate.GetObserverId(), std::min(staged.GetObserverId(),
                                                                                   late.GetObserverId()),
                                              std::max(staged.GetObserverId(), late.GetObserverId())}));
    EXPECT_FALSE(log[0].bundle);
    for (const Delivery& d : log)
        EXPECT_EQ(d.features, std::vector<int32_t>{9});
    const std::pair<const RecordingObserver*, const SharedPtr<SettingIdWithContext>*> expected[] = {
        {&immediate, &nine}, {&staged, &nine}, {&late, &any}};
    for (const auto& [observer, setting] : expected) {
        const auto& got = seen[observer->GetObserverId()];
        ASSERT_EQ(got.size(), 1u) << observer->GetObserverId();
        ASSERT_NE(got[0], nullptr);
        EXPECT_TRUE(got[0]->IsEqual(**setting)) << observer->GetObserverId();
    }
}

// The pause of delivery: End lets the delivery's exception through; after
// failed work the pause ends without one, and the work's exception is the
// one that propagates.
TEST_F(NotifyDelivery, PauseOfDeliveryEndsAlsoWhenTheWorkFails)
{
    RecordingObserver& thrower = Make();
    Watch(thrower, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    thrower.action = [](const INotification&) { throw std::runtime_error("observer"); };
    {
        ObserverNotificationPause pause(manager);
        Change(5);
        EXPECT_TRUE(log.empty());
        EXPECT_THROW(pause.End(), std::runtime_error);
    }
    EXPECT_EQ(manager.GetDisableCount(), 0u);
    EXPECT_EQ(log.size(), 1u);

    try {
        ObserverNotificationPause pause(manager);
        Change(5);
        throw std::logic_error("work");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "work");
    }
    EXPECT_EQ(manager.GetDisableCount(), 0u);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(NotifyDelivery, UnregisteredDuringASendIsNotCalledAndIsPurgedAfterwards)
{
    RecordingObserver& first = Make();
    RecordingObserver& second = Make();
    Watch(first, 5, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    Watch(second, 5, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    first.action = [&](const INotification&) {
        manager.UnregisterObserver(second, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        EXPECT_TRUE(manager.HasObservers());  // marked, not yet purged
    };
    Change(5);
    EXPECT_EQ(Order(), std::vector<unsigned>{first.GetObserverId()});
    first.action = nullptr;
    manager.UnregisterObserver(first, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED,
                               OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    EXPECT_FALSE(manager.HasObservers());
}

// The walk of a subject's observers goes on over its registry entry while an
// observer it calls grows the registry far enough to rehash it and
// unregisters one of the entries still to come.
TEST_F(NotifyDelivery, AWalkOutlivesTheRegistryGrowingAndRemovalsMadeByItsObservers)
{
    RecordingObserver& first = Make();
    RecordingObserver& second = Make();
    RecordingObserver& third = Make();
    RecordingObserver& late = Make();
    for (RecordingObserver* o : {&first, &second, &third})
        Watch(*o, 5, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    first.action = [&](const INotification&) {
        for (int32_t f = 2000; f < 2300; ++f)
            Watch(late, f, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        manager.UnregisterObserver(third, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    };
    Change(5);
    EXPECT_EQ(Order(), (std::vector<unsigned>{first.GetObserverId(), second.GetObserverId()}));
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 301u);

    first.action = nullptr;
    log.clear();
    Change(5);
    Change(2299);
    EXPECT_EQ(Order(), (std::vector<unsigned>{first.GetObserverId(), second.GetObserverId(), late.GetObserverId()}));
}

// Observers that a walk serves add entries to the very set it walks, before
// and after the one being served, and beyond the set's room: the walk goes
// on after the served entry (the ones added after it are served now, the
// ones before it next time), each entry once. An observer of a set's only
// entry that adds others and then fails outside the standard family is
// the one unregistered.
TEST_F(NotifyDelivery, EntriesAddedToTheWalkedSetKeepTheWalkInOrder)
{
    std::vector<RecordingObserver*> o;
    for (int i = 0; i < 6; ++i)
        o.push_back(&Make());
    for (size_t i = 1; i < o.size(); ++i)
        ASSERT_LT(o[i - 1]->GetObserverId(), o[i]->GetObserverId());
    auto ids = [&o](std::initializer_list<int> which) {
        std::vector<unsigned> out;
        for (const int i : which)
            out.push_back(o[i]->GetObserverId());
        return out;
    };
    const unsigned now = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    Watch(*o[2], 5, now);
    Watch(*o[4], 5, now);
    bool added = false;
    o[2]->action = [&](const INotification&) {
        if (added)
            return;
        added = true;
        Watch(*o[1], 5, now);
        Watch(*o[0], 5, now);
        Watch(*o[3], 5, now);
        Watch(*o[5], 5, now);
    };
    Change(5);
    EXPECT_EQ(Order(), ids({2, 3, 4, 5}));
    log.clear();
    Change(5);
    EXPECT_EQ(Order(), ids({0, 1, 2, 3, 4, 5}));

    // A set of one entry, whose observer adds two more and then fails.
    log.clear();
    Watch(*o[2], 6, now);
    bool failed = false;
    o[2]->action = [&](const INotification&) {
        if (!failed) {
            failed = true;
            Watch(*o[1], 6, now);
            Watch(*o[3], 6, now);
        }
        throw 7;
    };
    EXPECT_NO_THROW(Change(6));
    EXPECT_EQ(Order(), ids({2}));
    log.clear();
    Change(6);
    EXPECT_EQ(Order(), ids({1, 3}));
}

// The state observations of one setting (eight change kinds, registered as
// a group) and another observer of one of those kinds: a kind is heard only
// by whoever registered it, in priority order, and unregistering one kind
// of the group leaves the other seven.
TEST_F(NotifyDelivery, AGroupOfChangeKindsHearsOnlyItsKindsAndLosesOnlyTheOneUnregistered)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const auto& group = kStateObservations;
    const Pair unregistered[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_SUPPORTED_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_STATE_CHANGED},
        {SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED},
    };
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    RecordingObserver& grouped = Make();
    RecordingObserver& earlier = Make();
    unsigned made = 0;
    // `earlier` orders after `grouped` by id: a priority of its own puts it first.
    manager.RegisterObservers(grouped.GetObserverRef(priority), Key(F(9)), group, std::size(group), made);
    ASSERT_EQ(made, std::size(group));
    Watch(earlier, 9, priority - 1, FEAT_CHANGE_REQUIRED_CHANGED, SETTINGS_CAPABILITIES);
    const size_t dropped = 5;
    manager.UnregisterObserver(grouped, SettingsInstanceId(group[dropped].instance), Key(F(9)),
                               FeatureChangeId(group[dropped].change), priority);
    for (size_t i = 0; i < std::size(group); ++i) {
        log.clear();
        Change(9, group[i].change, group[i].instance);
        manager.NotifyObservers();
        std::vector<unsigned> expected;
        if (group[i].change == FEAT_CHANGE_REQUIRED_CHANGED)
            expected.push_back(earlier.GetObserverId());
        if (i != dropped)
            expected.push_back(grouped.GetObserverId());
        EXPECT_EQ(Order(), expected) << i;
    }
    for (const Pair& pair : unregistered) {
        log.clear();
        Change(9, pair.change, pair.instance);
        manager.NotifyObservers();
        EXPECT_TRUE(log.empty()) << pair.instance << " " << pair.change;
    }
}

// Subjects found by earlier sends (more of them than the lookup keeps) are
// found again only while their registrations stand: an entry erased, purged
// or made anew after a send is never served from what that send found.
TEST_F(NotifyDelivery, SendsFindOnlyTheRegistrationsStandingNow)
{
    // Features 1001 to 1040, none of them special.
    const int32_t kBase = 1000;
    const int32_t kFeatures = 40;
    std::vector<RecordingObserver*> watcher(kFeatures + 1);
    for (int32_t f = 1; f <= kFeatures; ++f) {
        watcher[f] = &Make();
        Watch(*watcher[f], kBase + f, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    }
    auto changeAll = [&] {
        log.clear();
        for (int32_t f = 1; f <= kFeatures; ++f)
            Change(kBase + f);
    };
    auto expectServed = [&](const char* step) {
        ASSERT_EQ(log.size(), static_cast<size_t>(kFeatures)) << step;
        for (int32_t f = 1; f <= kFeatures; ++f) {
            EXPECT_EQ(log[f - 1].observerId, watcher[f]->GetObserverId()) << step << ", feature " << f;
            EXPECT_EQ(log[f - 1].features, std::vector<int32_t>{kBase + f}) << step;
        }
    };
    changeAll();
    expectServed("registered");

    // Even features: erased outside a send, then registered for a new observer.
    for (int32_t f = 2; f <= kFeatures; f += 2)
        manager.UnregisterObserver(*watcher[f], SETTINGS_CURRENT, Key(F(kBase + f)), FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    changeAll();
    ASSERT_EQ(log.size(), static_cast<size_t>(kFeatures / 2));
    for (const Delivery& d : log)
        EXPECT_EQ(d.features.front() % 2, 1);
    for (int32_t f = 2; f <= kFeatures; f += 2) {
        watcher[f] = &Make();
        Watch(*watcher[f], kBase + f, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    }
    changeAll();
    expectServed("registered anew");

    // Feature 3: its observer unregisters itself while it is served; the
    // purge at the end of that send erases the subject.
    RecordingObserver& third = *watcher[3];
    third.action = [&](const INotification&) {
        manager.UnregisterObserver(third, SETTINGS_CURRENT, Key(F(kBase + 3)), FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    };
    Change(kBase + 3);
    third.action = nullptr;
    log.clear();
    Change(kBase + 3);
    EXPECT_TRUE(log.empty());
    watcher[3] = &Make();
    Watch(*watcher[3], kBase + 3, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    changeAll();
    expectServed("purged and registered anew");
}

// The purge after a send walks the marked subjects only, unless an observer
// died since the last full walk: then the dead one's registrations go too.
TEST_F(NotifyDelivery, PurgeAfterASendTakesMarkedEntriesAndEveryDeadObserver)
{
    constexpr unsigned kNow = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    RecordingObserver& quitter = Make();
    RecordingObserver& bystander = Make();
    auto doomed = std::make_unique<RecordingObserver>(log);
    Watch(quitter, 5, kNow);
    Watch(bystander, 6, kNow);
    Watch(*doomed, 7, kNow);
    ASSERT_EQ(manager.GetNumberOfExactSubjects(), 3u);

    // Marked and registered again in one send: the registration stays.
    bystander.action = [&](const INotification&) {
        manager.UnregisterObserver(bystander, SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED, kNow);
        Watch(bystander, 6, kNow);
    };
    Change(6);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 3u);
    Change(6);
    EXPECT_EQ(Order(), (std::vector<unsigned>{bystander.GetObserverId(), bystander.GetObserverId()}));

    // A removal on 5 while the observer of 7 is destroyed: both subjects go.
    quitter.action = [&](const INotification&) {
        manager.UnregisterObserver(quitter, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, kNow);
        doomed.reset();
    };
    Change(5);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 1u);

    // A ref already dead when registered is purged by the next removal in a send.
    manager.ObserverManager::RegisterObserver(
        SharedPtr<ObserverRef>(new ObserverRef(nullptr, 99999u, kNow)),
        FeatureChangeObserverSubject(SETTINGS_CURRENT, Key(F(8)), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 2u);
    bystander.action = [&](const INotification&) {
        manager.UnregisterObserver(bystander, SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED, kNow);
        Watch(bystander, 6, kNow);
    };
    Change(6);
    EXPECT_EQ(manager.GetNumberOfExactSubjects(), 1u);
}

TEST_F(NotifyDelivery, NestedDeliveryServesOnlyObserversOrderedBefore)
{
    RecordingObserver& changer = Make();  // 26005, changes feature 6 when told of 5
    RecordingObserver& early = Make();    // 26002 on 6: served inside the nested delivery
    RecordingObserver& middle = Make();   // 26008 on 6: after the changer
    RecordingObserver& late = Make();     // 26010 on 5
    Watch(changer, 5, OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
    Watch(late, 5, OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES);
    Watch(early, 6, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    Watch(middle, 6, OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    size_t deliveredInsideChanger = 0;
    changer.action = [&](const INotification&) {
        const size_t before = log.size();
        // Nothing ordered before the changer is staged yet; the bundles
        // staged next must still be seen by the following call.
        manager.NotifyObservers();
        Change(6);
        manager.NotifyObservers();
        deliveredInsideChanger = log.size() - before;
    };
    Change(5);
    manager.NotifyObservers();
    EXPECT_EQ(Order(), (std::vector<unsigned>{changer.GetObserverId(), early.GetObserverId(), middle.GetObserverId(),
                                              late.GetObserverId()}));
    EXPECT_EQ(deliveredInsideChanger, 1u);
    EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfBundlesInDelivery(), 0u);
}

TEST_F(NotifyDelivery, LoopGuardDropsThe22ndBundleInARowAndThe13thEqualOne)
{
    struct Case {
        bool equalBundles;
        size_t delivered;
    } cases[] = {{false, 21}, {true, 12}};
    for (const Case& c : cases) {
        FeatureChangeObserverManager m(CKString(u"loop"));
        std::vector<Delivery> l;
        RecordingObserver looping(l), next(l);
        m.RegisterObserver(looping, SETTINGS_CURRENT, Key(F(1000)), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_FEATURE_SYNC);
        m.RegisterObserver(next, SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED,
                           OBSERVER_PRIORITY_CONSTRAINTS);
        int round = 0;
        looping.action = [&](const INotification&) {
            ++round;
            // A different change each round gives a different bundle.
            const FeatureChangeEnum change =
                c.equalBundles ? FEAT_CHANGE_VALUE_CHANGED
                               : static_cast<FeatureChangeEnum>(FEAT_CHANGE_STATE_CHANGED + round % 2);
            m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1000)), change);
        };
        m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1000)), FEAT_CHANGE_VALUE_CHANGED);
        m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED);
        m.NotifyObservers();
        ASSERT_EQ(l.size(), c.delivered + 1) << c.equalBundles;
        EXPECT_EQ(l.back().observerId, next.GetObserverId());
        EXPECT_EQ(m.GetNotificationStagingArea().GetNumberOfDroppedBundles(), 1u);
        EXPECT_EQ(m.GetNotificationStagingArea().GetNumberOfPendingBundles(), 0u);
    }
}

TEST_F(NotifyDelivery, BundleExceptionsOfTheFamilyPropagateAndLeaveDeliveryWorking)
{
    RecordingObserver& thrower = Make();
    RecordingObserver& after = Make();
    Watch(thrower, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(after, 5, OBSERVER_PRIORITY_CONSTRAINTS);
    thrower.action = [](const INotification&) { KOVRA_THROW(ExceptionInvalidArgument, ""); };
    Change(5);
    EXPECT_THROW(manager.NotifyObservers(), ExceptionInvalidArgument);
    EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfBundlesInDelivery(), 0u);
    // The rest was kept and goes out with the next delivery; later changes
    // are not held back by a stale record.
    thrower.action = nullptr;
    Change(5);
    manager.NotifyObservers();
    // The lower priority number goes first again.
    EXPECT_EQ(Order(), (std::vector<unsigned>{thrower.GetObserverId(), thrower.GetObserverId(), after.GetObserverId()}));
}

TEST_F(NotifyDelivery, OtherBundleExceptionsAreSwallowed)
{
    RecordingObserver& thrower = Make();
    RecordingObserver& after = Make();
    Watch(thrower, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(after, 5, OBSERVER_PRIORITY_CONSTRAINTS);
    thrower.action = [](const INotification&) { throw 42; };
    Change(5);
    EXPECT_NO_THROW(manager.NotifyObservers());
    EXPECT_EQ(Order(), (std::vector<unsigned>{thrower.GetObserverId(), after.GetObserverId()}));
}

TEST_F(NotifyDelivery, ImmediateObserverExceptions)
{
    RecordingObserver& family = Make();
    Watch(family, 5, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    family.action = [](const INotification&) { throw std::runtime_error("x"); };
    EXPECT_THROW(Change(5), std::runtime_error);
    EXPECT_EQ(manager.GetSendDepth(), 0);
    EXPECT_TRUE(manager.HasObservers());

    RecordingObserver& other = Make();
    Watch(other, 6, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    RecordingObserver& second = Make();
    Watch(second, 6, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    other.action = [](const INotification&) { throw 7; };
    EXPECT_NO_THROW(Change(6));
    EXPECT_EQ(log.size(), 3u);  // family, other, second
    log.clear();
    Change(6);  // other was unregistered
    EXPECT_EQ(Order(), std::vector<unsigned>{second.GetObserverId()});

    // The only observer of a subject: unregistered from it alone, the
    // same observer's other subject still reaches it.
    RecordingObserver& alone = Make();
    Watch(alone, 7, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    Watch(alone, 8, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    alone.action = [](const INotification&) { throw 7; };
    log.clear();
    EXPECT_NO_THROW(Change(7));
    alone.action = nullptr;
    Change(7);
    Change(8);
    EXPECT_EQ(Order(), (std::vector<unsigned>{alone.GetObserverId(), alone.GetObserverId()}));
}

TEST_F(NotifyDelivery, RevokeLeavesEmptyBundlesAndReplaceReachesOnlyLosers)
{
    RecordingObserver& a = Make();
    RecordingObserver& b = Make();
    Watch(a, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(a, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(b, 6, OBSERVER_PRIORITY_CONSTRAINTS);
    Change(5);
    Change(6);
    // Revoking with a wildcard change removes every change of feature 6.
    manager.RevokeFeatureChangeNotification(SETTINGS_CURRENT, *Key(F(6)), FEAT_CHANGE_ANY);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{5});
    EXPECT_TRUE(log[1].features.empty());  // b's bundle was emptied but delivered
    log.clear();

    Watch(b, 5, OBSERVER_PRIORITY_CONSTRAINTS);
    Change(6);  // a and b hold it
    Change(5);  // a and b
    manager.RevokeFeatureChangeNotification(SETTINGS_CURRENT, *Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    manager.GetNotificationStagingArea().RemoveObserver(b.GetObserverRef(OBSERVER_PRIORITY_CONSTRAINTS));
    // Only a held the old notification now: only a gets the new one.
    manager.ReplaceNotification(FeatureChangeNotification(SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED),
                                FeatureChangeNotification(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observerId, a.GetObserverId());
    EXPECT_EQ(log[0].features, std::vector<int32_t>{5});
}

// Observers told the same changes share one bundle; an observer told one
// change more, or one fewer, gets a bundle of its own with exactly its changes.
TEST_F(NotifyDelivery, SharedBundlesHoldExactlyEachObserversChanges)
{
    RecordingObserver& a = Make();
    RecordingObserver& b = Make();
    RecordingObserver& c = Make();
    RecordingObserver& d = Make();
    for (RecordingObserver* o : {&a, &b, &c, &d})
        Watch(*o, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(a, 6, OBSERVER_PRIORITY_FEATURE_SYNC);  // b misses 6 between a and c
    Watch(c, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(d, 7, OBSERVER_PRIORITY_FEATURE_SYNC);
    std::map<unsigned, const INotification*> seen;
    for (RecordingObserver* o : {&a, &b, &c, &d})
        o->action = [&seen, o](const INotification& n) { seen[o->GetObserverId()] = &n; };
    for (int round = 0; round < 2; ++round) {
        log.clear();
        Change(5);
        Change(6);
        Change(7);
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].features, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(log[1].features, (std::vector<int32_t>{5}));
        EXPECT_EQ(log[2].features, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(log[3].features, (std::vector<int32_t>{5, 7}));
        EXPECT_EQ(seen[a.GetObserverId()], seen[c.GetObserverId()]);
        EXPECT_NE(seen[a.GetObserverId()], seen[b.GetObserverId()]);
    }
}

// Changes to sets of the same observers are staged into their one bundle at
// once; a set of other observers (fewer, as many but others, more, or with
// an immediate one), a set changed since it was last walked, or a member
// whose bundle changed or was taken for delivery in between gets each
// observer's own changes.
TEST_F(NotifyDelivery, SetsOfTheSameObserversShareTheirStagingOnlyWhileItStands)
{
    RecordingObserver& a = Make();
    RecordingObserver& b = Make();
    RecordingObserver& c = Make();
    RecordingObserver& d = Make();
    RecordingObserver& now = Make();
    using Group = std::vector<RecordingObserver*>;
    auto watch = [&](int32_t feature, const Group& group) {
        for (RecordingObserver* o : group)
            Watch(*o, feature, o == &now ? OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION : OBSERVER_PRIORITY_FEATURE_SYNC);
    };
    watch(5, {&a, &b, &c});
    watch(6, {&a, &b, &c});
    watch(8, {&a, &b, &c});
    watch(7, {&a, &b});
    watch(13, {&a, &b, &d});
    watch(9, {&a, &b, &c, &d});
    watch(10, {&b});
    watch(11, {&now, &a, &b, &c});
    watch(12, {&now, &a, &b, &c});
    using Features = std::vector<int32_t>;
    // The bundles each observer received, in order, each as its sorted features.
    auto round = [&](std::initializer_list<int32_t> changes) {
        log.clear();
        for (int32_t f : changes)
            Change(f);
        manager.NotifyObservers();
        std::map<unsigned, std::vector<Features>> got;
        for (const Delivery& delivery : log) {
            Features features = delivery.features;
            std::sort(features.begin(), features.end());
            got[delivery.observerId].push_back(features);
        }
        return got;
    };
    const unsigned ia = a.GetObserverId(), ib = b.GetObserverId(), ic = c.GetObserverId(), id = d.GetObserverId();
    for (int repeat = 0; repeat < 2; ++repeat) {
        auto got = round({5, 6, 13, 7, 8, 9});
        EXPECT_EQ(got[ia], (std::vector<Features>{{5, 6, 7, 8, 9, 13}}));
        EXPECT_EQ(got[ib], (std::vector<Features>{{5, 6, 7, 8, 9, 13}}));
        EXPECT_EQ(got[ic], (std::vector<Features>{{5, 6, 8, 9}}));
        EXPECT_EQ(got[id], (std::vector<Features>{{9, 13}}));
    }
    auto got = round({5, 10, 6});
    EXPECT_EQ(got[ia], (std::vector<Features>{{5, 6}}));
    EXPECT_EQ(got[ib], (std::vector<Features>{{5, 6, 10}}));
    EXPECT_EQ(got[ic], (std::vector<Features>{{5, 6}}));
    // The first observer's bundle is in delivery when its work changes 6.
    std::vector<unsigned> sizesAfterWork;
    a.action = [&](const INotification& n) {
        if (!sizesAfterWork.empty())
            return;
        Change(6);
        sizesAfterWork.push_back(n.GetNumberOfNotifications());
    };
    got = round({5});
    a.action = nullptr;
    EXPECT_EQ(sizesAfterWork, std::vector<unsigned>{1});
    EXPECT_EQ(got[ia], (std::vector<Features>{{5}, {6}}));
    EXPECT_EQ(got[ib], (std::vector<Features>{{5, 6}}));
    EXPECT_EQ(got[ic], (std::vector<Features>{{5, 6}}));
    // A set that gained an observer since its last walk.
    Watch(d, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    got = round({5, 6});
    EXPECT_EQ(got[ic], (std::vector<Features>{{5, 6}}));
    EXPECT_EQ(got[id], (std::vector<Features>{{6}}));
    // The immediate observer is called for each change.
    got = round({11, 12});
    EXPECT_EQ(got[ia], (std::vector<Features>{{11, 12}}));
    EXPECT_EQ(got[now.GetObserverId()], (std::vector<Features>{{11}, {12}}));
}

// A set found to be the staged group once is not taken for it again after
// its own observers changed, nor after the group became another set of
// observers; each round ends as staging every observer one by one would.
TEST_F(NotifyDelivery, ASetOnceFoundToBeTheGroupIsCheckedAgainAfterEitherChanged)
{
    RecordingObserver& a = Make();
    RecordingObserver& b = Make();
    RecordingObserver& c = Make();
    for (int32_t feature : {5, 6})
        for (RecordingObserver* o : {&a, &b})
            Watch(*o, feature, OBSERVER_PRIORITY_FEATURE_SYNC);
    for (RecordingObserver* o : {&a, &b, &c})
        Watch(*o, 7, OBSERVER_PRIORITY_FEATURE_SYNC);
    using Features = std::vector<int32_t>;
    using Got = std::map<unsigned, Features>;
    auto round = [&](const std::vector<int32_t>& changes) {
        log.clear();
        for (int32_t f : changes)
            Change(f);
        manager.NotifyObservers();
        Got got;
        for (const Delivery& delivery : log) {
            Features features = delivery.features;
            std::sort(features.begin(), features.end());
            EXPECT_TRUE(got.emplace(delivery.observerId, features).second) << "one bundle per observer";
        }
        return got;
    };
    const unsigned ia = a.GetObserverId(), ib = b.GetObserverId(), ic = c.GetObserverId();
    struct Step {
        const char* what;
        std::vector<int32_t> changes;
        Got expected;
    };
    auto run = [&](const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            EXPECT_EQ(round(step.changes), step.expected);
        }
    };
    // 6 is found to be the group of 5 (twice, so that the note is taken).
    run({{"5 then 6", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}}},
         {"5 then 6 again", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}}},
         // The group becomes the observers of 7; 6 reaches fewer of them.
         {"7 then 6", {7, 6}, {{ia, {6, 7}}, {ib, {6, 7}}, {ic, {7}}}},
         {"7 then 6 again", {7, 6}, {{ia, {6, 7}}, {ib, {6, 7}}, {ic, {7}}}},
         {"5 then 6 once more", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}}}});
    // 6 reaches c as well from now on: it is the group of 7, no longer of 5.
    Watch(c, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    run({{"5 then 6 after c joined", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}, {ic, {6}}}},
         {"5 then 6 after c joined, again", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}, {ic, {6}}}},
         {"7 then 6", {7, 6}, {{ia, {6, 7}}, {ib, {6, 7}}, {ic, {6, 7}}}},
         {"7 then 5", {7, 5}, {{ia, {5, 7}}, {ib, {5, 7}}, {ic, {7}}}}});
    // And fewer again.
    manager.UnregisterObserver(c, SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED,
                               OBSERVER_PRIORITY_FEATURE_SYNC);
    run({{"7 then 6 after c left", {7, 6}, {{ia, {6, 7}}, {ib, {6, 7}}, {ic, {7}}}},
         {"7 then 6 after c left, again", {7, 6}, {{ia, {6, 7}}, {ib, {6, 7}}, {ic, {7}}}},
         {"5 then 6", {5, 6}, {{ia, {5, 6}}, {ib, {5, 6}}}}});
}

// Whether a set's observers are staged one by one (first send, a set that
// changed) or as one run (nothing pending, the set walked before), the
// pending places end the same: the same refs in delivery order, the same
// bundles shared by the same places, and a later change of a subset or
// of the same set staged from there. A withdrawn entry gets nothing; an
// entry of a destroyed observer keeps its place until delivery, where it
// is skipped.
TEST_F(NotifyDelivery, ASetStagedAtOnceEndsAsStagingEachObserver)
{
    RecordingObserver& a = Make();
    RecordingObserver& b = Make();
    RecordingObserver& c = Make();
    RecordingObserver& d = Make();
    RecordingObserver& gone = Make();
    for (RecordingObserver* o : {&a, &b, &c, &d})
        Watch(*o, 5, o == &b ? OBSERVER_PRIORITY_FEATURE_SYNC_HIGH
                             : o == &d ? OBSERVER_PRIORITY_CONSTRAINTS : OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(gone, 5, OBSERVER_PRIORITY_LISTOFVALUES_FILTERING);
    Watch(a, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(b, 6, OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
    Watch(a, 7, OBSERVER_PRIORITY_FEATURE_SYNC);
    manager.WithdrawObserver(c, SETTINGS_CURRENT, *Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
    const unsigned goneId = gone.GetObserverId();
    observers.back().reset();  // `gone` stays registered, dead

    // One pending place: its observer, its bundle (by first appearance) and
    // the bundle's features.
    struct Place {
        unsigned id;
        size_t bundle;
        std::vector<int32_t> features;
        bool operator==(const Place&) const = default;
    };
    auto pending = [&] {
        std::vector<Place> places;
        std::vector<const NotificationBundle*> seen;
        for (const auto& p : manager.GetNotificationStagingArea().GetPendingBundles()) {
            const auto at = std::find(seen.begin(), seen.end(), p.second.get());
            if (at == seen.end())
                seen.push_back(p.second.get());
            std::vector<int32_t> features;
            for (const auto& n : p.second->GetNotificationSet())
                features.push_back(static_cast<const FeatureChangeNotification&>(*n)
                                       .GetSettingIdWithContext()
                                       .GetSetting()
                                       .GetFeatureEnum());
            std::sort(features.begin(), features.end());  // a bundle holds them in its own order
            places.push_back({p.first->GetObserverId(), static_cast<size_t>(std::find(seen.begin(), seen.end(),
                                                                                      p.second.get()) -
                                                                            seen.begin()),
                              features});
        }
        return places;
    };
    const unsigned ia = a.GetObserverId(), ib = b.GetObserverId(), id = d.GetObserverId();
    using Places = std::vector<Place>;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        Change(5);
        EXPECT_EQ(pending(), (Places{{goneId, 0, {5}}, {ib, 0, {5}}, {ia, 0, {5}}, {id, 0, {5}}}));
        Change(6);  // a subset: its places take the change, the others keep 5 alone
        EXPECT_EQ(pending(), (Places{{goneId, 0, {5}}, {ib, 1, {5, 6}}, {ia, 1, {5, 6}}, {id, 0, {5}}}));
        Change(7);
        EXPECT_EQ(pending(), (Places{{goneId, 0, {5}}, {ib, 1, {5, 6}}, {ia, 2, {5, 6, 7}}, {id, 0, {5}}}));
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(Order(), (std::vector<unsigned>{ib, ia, id}));
        EXPECT_EQ(log[1].features, (std::vector<int32_t>{5, 6, 7}));
        EXPECT_EQ(log[2].features, (std::vector<int32_t>{5}));
    }
    // Two sets of the same observers: the second change joins the bundle the
    // first one staged for them; a set reaching one more observer then
    // changes that bundle for all three in place.
    for (int32_t feature : {10, 11}) {
        Watch(a, feature, OBSERVER_PRIORITY_FEATURE_SYNC);
        Watch(b, feature, OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
        Watch(d, feature, OBSERVER_PRIORITY_CONSTRAINTS);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        Change(10);
        Change(11);
        EXPECT_EQ(pending(), (Places{{ib, 0, {10, 11}}, {ia, 0, {10, 11}}, {id, 0, {10, 11}}}));
        Change(5);
        EXPECT_EQ(pending(), (Places{{goneId, 0, {5}}, {ib, 1, {5, 10, 11}}, {ia, 1, {5, 10, 11}}, {id, 1, {5, 10, 11}}}));
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(Order(), (std::vector<unsigned>{ib, ia, id}));
        std::vector<int32_t> last = log[2].features;
        std::sort(last.begin(), last.end());
        EXPECT_EQ(last, (std::vector<int32_t>{5, 10, 11}));
    }
    // A set with an immediate observer is never staged as a run: that one
    // is called at once, every time.
    RecordingObserver& now = Make();
    Watch(now, 12, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    Watch(a, 12, OBSERVER_PRIORITY_FEATURE_SYNC);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        Change(12);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].observerId, now.GetObserverId());
        EXPECT_FALSE(log[0].bundle);
        EXPECT_EQ(pending(), (Places{{ia, 0, {12}}}));
        manager.NotifyObservers();
        EXPECT_EQ(Order(), (std::vector<unsigned>{now.GetObserverId(), ia}));
    }
}

// Subjects watched by one observer each, in every state the observer's
// place can be in when the change arrives: no place, a bundle of its own, a
// bundle shared with the observers of another subject, and while a nested
// delivery serves an observer ordered first.
TEST_F(NotifyDelivery, SubjectsOfOneObserverStageAsAnyOtherInEveryState)
{
    RecordingObserver& inner = Make();  // 26006 on 900: served inside the changers' deliveries
    RecordingObserver& c1 = Make();     // 26007
    RecordingObserver& c2 = Make();     // 26012
    Watch(inner, 900, OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
    for (int32_t feature : {1000, 1001}) {
        Watch(c1, feature, OBSERVER_PRIORITY_FEATURE_SYNC);
        Watch(c2, feature, OBSERVER_PRIORITY_CONSTRAINTS);
    }
    Watch(c1, 21, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(c2, 20, OBSERVER_PRIORITY_CONSTRAINTS);
    Watch(c2, 22, OBSERVER_PRIORITY_CONSTRAINTS);
    bool nest = false;
    for (RecordingObserver* changer : {&c1, &c2})
        changer->action = [&](const INotification&) {
            if (!nest)
                return;
            Change(900);
            manager.NotifyObservers();
        };
    // Each pending place: its observer, its bundle (by first appearance) and
    // the bundle's features.
    struct Place {
        unsigned id;
        size_t bundle;
        std::vector<int32_t> features;
        bool operator==(const Place&) const = default;
    };
    using Places = std::vector<Place>;
    auto pending = [&] {
        Places places;
        std::vector<const NotificationBundle*> seen;
        for (const auto& p : manager.GetNotificationStagingArea().GetPendingBundles()) {
            if (std::find(seen.begin(), seen.end(), p.second.get()) == seen.end())
                seen.push_back(p.second.get());
            std::vector<int32_t> features;
            for (const auto& n : p.second->GetNotificationSet())
                features.push_back(
                    static_cast<const FeatureChangeNotification&>(*n).GetSettingIdWithContext().GetSetting().GetFeatureEnum());
            std::sort(features.begin(), features.end());
            places.push_back({p.first->GetObserverId(),
                              static_cast<size_t>(std::find(seen.begin(), seen.end(), p.second.get()) - seen.begin()),
                              features});
        }
        return places;
    };
    const unsigned i0 = inner.GetObserverId(), i1 = c1.GetObserverId(), i2 = c2.GetObserverId();
    struct Step {
        int32_t feature;
        Places after;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no place, then a bundle of its own",
         {{20, {{i2, 0, {20}}}},
          {21, {{i1, 0, {21}}, {i2, 1, {20}}}},
          {22, {{i1, 0, {21}}, {i2, 1, {20, 22}}}},
          {1000, {{i1, 0, {21, 1000}}, {i2, 1, {20, 22, 1000}}}}}},
        {"a bundle shared with another subject's observers",
         {{1001, {{i1, 0, {1001}}, {i2, 0, {1001}}}},
          {21, {{i1, 0, {21, 1001}}, {i2, 1, {1001}}}},
          {20, {{i1, 0, {21, 1001}}, {i2, 1, {20, 1001}}}},
          {1000, {{i1, 0, {21, 1000, 1001}}, {i2, 1, {20, 1000, 1001}}}}}},
        {"the one observer ordered first",
         {{900, {{i0, 0, {900}}}},
          {1000, {{i0, 0, {900}}, {i1, 1, {1000}}, {i2, 1, {1000}}}},
          {900, {{i0, 0, {900}}, {i1, 1, {1000}}, {i2, 1, {1000}}}}}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            log.clear();
            for (const Step& step : c.steps) {
                Change(step.feature);
                EXPECT_EQ(pending(), step.after) << "after " << step.feature;
            }
            const Places staged = pending();
            manager.NotifyObservers();
            ASSERT_EQ(log.size(), staged.size());
            for (size_t i = 0; i < staged.size(); ++i) {
                EXPECT_EQ(log[i].observerId, staged[i].id);
                std::vector<int32_t> features = log[i].features;
                std::sort(features.begin(), features.end());
                EXPECT_EQ(features, staged[i].features);
            }
        }
        // Nested: each changer's delivery stages the one observer of 900,
        // ordered before it, and delivers it at once.
        SCOPED_TRACE(round);
        log.clear();
        nest = true;
        Change(1000);
        Change(1001);
        manager.NotifyObservers();
        nest = false;
        EXPECT_EQ(Order(), (std::vector<unsigned>{i1, i0, i2, i0}));
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[1].features, (std::vector<int32_t>{900}));
        EXPECT_EQ(log[3].features, (std::vector<int32_t>{900}));
        EXPECT_EQ(manager.GetNotificationStagingArea().GetNumberOfPendingBundles(), 0u);
    }
}

// A bundle in delivery does not change when the observer's own work adds
// to, or revokes from, the bundles still pending that share it; an observer
// that copies its bundle keeps it through later rounds.
TEST_F(NotifyDelivery, BundleInDeliveryStaysAsDeliveredWhileSharersChange)
{
    RecordingObserver& first = Make();
    RecordingObserver& second = Make();
    RecordingObserver& third = Make();
    for (RecordingObserver* o : {&first, &second, &third}) {
        Watch(*o, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
        Watch(*o, 6, OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    Watch(second, 8, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(third, 8, OBSERVER_PRIORITY_FEATURE_SYNC);
    std::vector<unsigned> sizesAfterWork;
    std::unique_ptr<INotification> kept;
    first.action = [&](const INotification& n) {
        Change(8);
        manager.RevokeFeatureChangeNotification(SETTINGS_CURRENT, *Key(F(6)), FEAT_CHANGE_VALUE_CHANGED);
        sizesAfterWork.push_back(n.GetNumberOfNotifications());
        kept = n.Clone();
    };
    Change(5);
    Change(6);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].features, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(sizesAfterWork, std::vector<unsigned>{2});
    EXPECT_EQ(log[1].features, (std::vector<int32_t>{5, 8}));
    EXPECT_EQ(log[2].features, (std::vector<int32_t>{5, 8}));

    first.action = nullptr;
    log.clear();
    Change(6);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 3u);
    ASSERT_NE(kept, nullptr);
    std::vector<int32_t> keptFeatures;
    for (const auto& n : static_cast<const NotificationBundle&>(*kept).GetNotificationSet())
        keptFeatures.push_back(
            static_cast<const FeatureChangeNotification&>(*n).GetSettingIdWithContext().GetSetting().GetFeatureEnum());
    EXPECT_EQ(keptFeatures, (std::vector<int32_t>{5, 6}));
}

// Later changes never show through what earlier deliveries left: a bundle an
// observer kept keeps its notifications as delivered, a new change carries
// only its own setting, change and registration, and once its bundle has
// been delivered nothing holds the changed setting any more.
TEST_F(NotifyDelivery, LaterChangesNeverShowThroughWhatEarlierDeliveriesLeft)
{
    RecordingObserver& keeper = Make();
    RecordingObserver& other = Make();
    Watch(keeper, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(keeper, 7, OBSERVER_PRIORITY_FEATURE_SYNC, FEAT_CHANGE_STATE_CHANGED);
    const SharedPtr<SettingIdWithContext> any = Key(FEATURE_ANY);
    manager.RegisterObserver(other, SETTINGS_CURRENT, any, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    std::unique_ptr<INotification> kept;
    std::vector<std::unique_ptr<SettingIdWithContext>> registered;
    auto noteRegistrations = [&registered](const INotification& n) {
        for (const auto& held : static_cast<const NotificationBundle&>(n).GetNotificationSet()) {
            const auto* r = static_cast<const FeatureChangeNotification&>(*held).GetOriginallyRegisteredSetting();
            registered.push_back(r ? r->Clone() : nullptr);
        }
    };
    keeper.action = [&](const INotification& n) {
        if (!kept)
            kept = n.Clone();
        noteRegistrations(n);
    };
    other.action = noteRegistrations;

    const SharedPtr<SettingIdWithContext> five = Key(F(5));
    const SharedPtr<SettingIdWithContext> six = Key(F(6));
    manager.AddFeatureChangeNotification(SETTINGS_CURRENT, five, FEAT_CHANGE_VALUE_CHANGED);
    manager.AddFeatureChangeNotification(SETTINGS_CURRENT, six, FEAT_CHANGE_VALUE_CHANGED);
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{5});
    EXPECT_EQ(log[1].features, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(six.GetReferenceCount(), 1);

    for (int round = 0; round < 3; ++round) {
        log.clear();
        registered.clear();
        const SharedPtr<SettingIdWithContext> seven = Key(F(7));
        const SharedPtr<SettingIdWithContext> eight = Key(F(8));
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, seven, FEAT_CHANGE_STATE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, eight, FEAT_CHANGE_VALUE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_TEMP, eight, FEAT_CHANGE_VALUE_CHANGED);
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].observerId, keeper.GetObserverId());
        EXPECT_EQ(log[0].features, std::vector<int32_t>{7});
        EXPECT_EQ(log[0].changes, std::vector<int32_t>{FEAT_CHANGE_STATE_CHANGED});
        EXPECT_EQ(log[1].observerId, other.GetObserverId());
        EXPECT_EQ(log[1].features, std::vector<int32_t>{8});
        ASSERT_EQ(registered.size(), 2u);
        EXPECT_TRUE(registered[0]->IsEqual(*Key(F(7))));
        EXPECT_TRUE(registered[1]->IsEqual(*any));
        EXPECT_EQ(seven.GetReferenceCount(), 1);
        EXPECT_EQ(eight.GetReferenceCount(), 1);
    }
    ASSERT_NE(kept, nullptr);
    const auto& keptSet = static_cast<const NotificationBundle&>(*kept).GetNotificationSet();
    ASSERT_EQ(keptSet.size(), 1u);
    const auto& keptFive = static_cast<const FeatureChangeNotification&>(*keptSet[0]);
    EXPECT_EQ(&keptFive.GetSettingIdWithContext(), five.get());
    EXPECT_EQ(keptFive.GetFeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_VALUE_CHANGED);
    ASSERT_NE(keptFive.GetOriginallyRegisteredSetting(), nullptr);
    EXPECT_TRUE(keptFive.GetOriginallyRegisteredSetting()->IsEqual(*five));
}

// A change that reaches no observer leaves its notification to be made anew
// for the next change: what each observer is handed, at once or in its
// bundle, is only ever the change sent to it, and no setting stays held.
TEST_F(NotifyDelivery, ChangesThatReachNoObserverLeaveNothingInTheNextOnes)
{
    RecordingObserver& staged = Make();
    RecordingObserver& immediate = Make();
    Watch(staged, 5, OBSERVER_PRIORITY_FEATURE_SYNC);
    Watch(immediate, 6, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION, FEAT_CHANGE_STATE_CHANGED);
    std::vector<std::unique_ptr<INotification>> handed;
    immediate.action = [&](const INotification& n) {
        handed.push_back(n.Clone());
        // Sent while the immediate observer runs: served to no one.
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(9)), FEAT_CHANGE_VALUE_CHANGED);
    };

    const SharedPtr<SettingIdWithContext> nine = Key(F(9));
    const SharedPtr<SettingIdWithContext> five = Key(F(5));
    const SharedPtr<SettingIdWithContext> six = Key(F(6));
    for (int round = 0; round < 3; ++round) {
        log.clear();
        handed.clear();
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, nine, FEAT_CHANGE_VALUE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, five, FEAT_CHANGE_STATE_CHANGED);  // no one's
        manager.AddFeatureChangeNotification(SETTINGS_TEMP, five, FEAT_CHANGE_VALUE_CHANGED);     // no one's
        EXPECT_EQ(nine.GetReferenceCount(), 1);
        EXPECT_EQ(five.GetReferenceCount(), 1);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, five, FEAT_CHANGE_VALUE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, nine, FEAT_CHANGE_STATE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, six, FEAT_CHANGE_STATE_CHANGED);
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, six, FEAT_CHANGE_VALUE_CHANGED);
        EXPECT_EQ(nine.GetReferenceCount(), 1);
        ASSERT_EQ(handed.size(), 1u);
        const auto& six6 = static_cast<const FeatureChangeNotification&>(*handed[0]);
        EXPECT_EQ(&six6.GetSettingIdWithContext(), six.get());
        EXPECT_EQ(six6.GetSettingsInstanceId().GetSettingsEnum(), SETTINGS_CURRENT);
        EXPECT_EQ(six6.GetFeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_STATE_CHANGED);
        manager.NotifyObservers();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].observerId, immediate.GetObserverId());
        EXPECT_EQ(log[1].observerId, staged.GetObserverId());
        EXPECT_EQ(log[1].features, std::vector<int32_t>{5});
        EXPECT_EQ(log[1].changes, std::vector<int32_t>{FEAT_CHANGE_VALUE_CHANGED});
        EXPECT_EQ(five.GetReferenceCount(), 1);
        handed.clear();
        EXPECT_EQ(six.GetReferenceCount(), 1);
    }
}

// A change is looked up before its notification is made, and one that no
// registration can reach is dropped there: each registration made, withdrawn,
// restored or erased since (exact or with wildcards, for this instance and
// kind of change or another) decides the next change as it stands.
TEST_F(NotifyDelivery, AChangeReachesWhatIsRegisteredWhenItIsSent)
{
    RecordingObserver& exact = Make();
    RecordingObserver& staged = Make();
    RecordingObserver& wild = Make();
    const SharedPtr<SettingIdWithContext> member = Key(F(1100), F(1101));
    const SharedPtr<SettingIdWithContext> ownFirst = Key(F(1100), FEATURE_ANY);
    const SharedPtr<SettingIdWithContext> otherFirst = Key(F(1200), FEATURE_ANY);
    auto send = [&] {
        log.clear();
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1100), F(1101)), FEAT_CHANGE_VALUE_CHANGED);
        return Order();
    };
    const unsigned now = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    using Ids = std::vector<unsigned>;

    EXPECT_EQ(send(), Ids{});
    manager.RegisterObserver(exact, SETTINGS_CURRENT, member, FEAT_CHANGE_STATE_CHANGED, now);
    manager.RegisterObserver(exact, SETTINGS_DEFAULT, member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{}) << "another kind of change, another instance";
    manager.RegisterObserver(exact, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{exact.GetObserverId()});
    manager.WithdrawObserver(exact, SETTINGS_CURRENT, *member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{}) << "withdrawn";
    manager.RestoreObserver(exact, SETTINGS_CURRENT, *member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{exact.GetObserverId()}) << "restored";
    manager.UnregisterObserver(exact, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{});

    manager.RegisterObserver(wild, SETTINGS_CURRENT, otherFirst, FEAT_CHANGE_VALUE_CHANGED, now);
    manager.RegisterObserver(wild, SETTINGS_DEFAULT, ownFirst, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{}) << "wildcards of another first entry or instance";
    manager.RegisterObserver(wild, SETTINGS_CURRENT, ownFirst, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{wild.GetObserverId()});
    manager.WithdrawObserver(wild, SETTINGS_CURRENT, *ownFirst, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(), Ids{}) << "wildcard withdrawn";

    // A staged observer registered after changes that reached no one
    // receives the first change sent after it, and only that one.
    manager.RegisterObserver(staged, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(send(), Ids{});
    manager.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observerId, staged.GetObserverId());
    EXPECT_TRUE(log[0].bundle);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{1101});
}

// A change looked up before its notification is made is served as its send
// would serve it: the exact registration first, then the wildcard ones; a
// withdrawn exact registration leaves the wildcard ones to be served; and a
// manager that is not looked up exactly serves every equal registration.
TEST_F(NotifyDelivery, AChangeLookedUpFirstIsServedExactThenWildcardAsASendServesIt)
{
    RecordingObserver& wild = Make();
    RecordingObserver& exact = Make();
    const SharedPtr<SettingIdWithContext> member = Key(F(1100), F(1101));
    const SharedPtr<SettingIdWithContext> anyMember = Key(F(1100), FEATURE_ANY);
    const unsigned now = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    using Ids = std::vector<unsigned>;
    auto send = [&](ObserverManagerWithNotificationBundling& to) {
        log.clear();
        to.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1100), F(1101)), FEAT_CHANGE_VALUE_CHANGED);
        return Order();
    };
    // The wildcard observer has the lower id: the order is the send's, not the ids'.
    ASSERT_LT(wild.GetObserverId(), exact.GetObserverId());
    manager.RegisterObserver(wild, SETTINGS_CURRENT, anyMember, FEAT_CHANGE_VALUE_CHANGED, now);
    manager.RegisterObserver(exact, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(manager), (Ids{exact.GetObserverId(), wild.GetObserverId()}));
    manager.WithdrawObserver(exact, SETTINGS_CURRENT, *member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(manager), Ids{wild.GetObserverId()}) << "exact withdrawn";
    manager.RestoreObserver(exact, SETTINGS_CURRENT, *member, FEAT_CHANGE_VALUE_CHANGED, now);
    EXPECT_EQ(send(manager), (Ids{exact.GetObserverId(), wild.GetObserverId()})) << "restored";

    ObserverManagerWithNotificationBundling scanned(CKString(u"scanned"), false);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    scanned.RegisterObserver(wild.GetObserverRef(now),
                             FeatureChangeObserverSubject(SettingsInstanceId(SETTINGS_CURRENT), anyMember, changed));
    EXPECT_EQ(send(scanned), Ids{wild.GetObserverId()});
    scanned.RegisterObserver(exact.GetObserverRef(now),
                             FeatureChangeObserverSubject(SettingsInstanceId(SETTINGS_CURRENT), member, changed));
    EXPECT_EQ(send(scanned), (Ids{exact.GetObserverId(), wild.GetObserverId()}));
}

// A change whose exact subject has one observer reaches what a send reaches
// besides it: a matching wildcard registration is served too, an entry
// unregistered during the send that makes the change is not served, and a
// lone observer at priority 0 is called at once, not staged.
TEST_F(NotifyDelivery, AChangeForOneObserverOfItsSubjectIsServedAsTheSendServesIt)
{
    const unsigned staged = OBSERVER_PRIORITY_FEATURE_SYNC;
    const unsigned now = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    const SharedPtr<SettingIdWithContext> member = Key(F(1100), F(1101));
    using Ids = std::vector<unsigned>;
    struct Case {
        const char* name;
        unsigned lonePriority;
        bool wildcard;  // a staged observer of the feature's every member
        bool unregisterDuringSend;
    };
    const Case cases[] = {
        {"alone", staged, false, false},
        {"with a wildcard registration", staged, true, false},
        {"unregistered during the send", staged, false, true},
        {"at once", now, false, false},
    };
    for (const Case& c : cases) {
        FeatureChangeObserverManager fresh(CKString(u"DataModelFeatureChangeObserverManager"));
        log.clear();
        RecordingObserver& lone = Make();
        RecordingObserver& wild = Make();
        RecordingObserver& trigger = Make();
        fresh.RegisterObserver(lone, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED, c.lonePriority);
        if (c.wildcard)
            fresh.RegisterObserver(wild, SETTINGS_CURRENT, Key(F(1100), FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED,
                                   staged);
        Ids calledAtOnce;
        if (c.unregisterDuringSend) {
            // Called at once by a send of feature 5: the change is made
            // while that send still runs, which only marks the entry.
            fresh.RegisterObserver(trigger, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, now);
            trigger.action = [&](const INotification&) {
                fresh.UnregisterObserver(lone, SETTINGS_CURRENT, member, FEAT_CHANGE_VALUE_CHANGED, c.lonePriority);
                fresh.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1100), F(1101)), FEAT_CHANGE_VALUE_CHANGED);
            };
            fresh.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
        } else {
            fresh.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1100), F(1101)), FEAT_CHANGE_VALUE_CHANGED);
        }
        calledAtOnce = Order();
        log.clear();
        fresh.NotifyObservers();
        const Ids delivered = Order();
        if (c.unregisterDuringSend) {
            EXPECT_EQ(calledAtOnce, Ids{trigger.GetObserverId()}) << c.name;
            EXPECT_TRUE(delivered.empty()) << c.name;
        } else if (c.lonePriority == now) {
            EXPECT_EQ(calledAtOnce, Ids{lone.GetObserverId()}) << c.name;
            EXPECT_TRUE(delivered.empty()) << c.name;
        } else {
            EXPECT_TRUE(calledAtOnce.empty()) << c.name;
            const Ids expected = c.wildcard ? Ids{lone.GetObserverId(), wild.GetObserverId()} : Ids{lone.GetObserverId()};
            EXPECT_EQ(delivered, expected) << c.name;
            for (const Delivery& d : log) {
                EXPECT_TRUE(d.bundle) << c.name;
                EXPECT_EQ(d.features, std::vector<int32_t>{1101}) << c.name;
            }
        }
        EXPECT_EQ(fresh.GetNotificationStagingArea().GetNumberOfPendingBundles(), 0u) << c.name;
        trigger.action = nullptr;
    }
}

// A capability setting's change reaches its observers as the change of its
// feature's key (with the change of a features capability told as such),
// whether the manager makes that key or shares the one an equal setting sent
// before became: capabilities of one feature that differ in their type only,
// changes that are told as they are, settings sent first to no one and then
// to observers registered since (exact and wildcard), and a registration made
// while delivery is held back, which receives only what is sent after it.
TEST_F(NotifyDelivery, CapabilityChangesReachTheirObserversWhetherTheirKeyIsMadeOrReused)
{
    const FeatureIdWithContext nine(FeatureId(F(9)));
    const FeatureIdWithContext fiveNine(*Key(F(5), F(9)));
    struct Capability {
        const FeatureIdWithContext* feature;
        CapabilityTypeEnum type;
    };
    const Capability capabilities[] = {
        {&nine, CAPTYPE_SUPPORTED_FEATURES},
        {&nine, CAPTYPE_REQUIRED_FEATURES},
        {&nine, CAPTYPE_USER_DEFINABLE},
        {&nine, CAPTYPE_INT_RANGE},
        {&fiveNine, CAPTYPE_SUPPORTED_FEATURES},
    };
    const FeatureChangeEnum changes[] = {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED};
    // A received or expected change: the key's comparison keys and the change.
    using Told = std::pair<std::vector<uint64_t>, int32_t>;
    auto told = [](const FeatureChangeNotification& n) {
        const auto& keys = n.GetSettingIdWithContext().GetComparisonKeys();
        return Told(std::vector<uint64_t>(keys.begin(), keys.end()), n.GetFeatureChangeId().GetFeatureChangeEnum());
    };
    // What each observer received, in order.
    std::map<unsigned, std::vector<Told>> received;
    auto record = [&](RecordingObserver& o) {
        o.action = [&received, &o, &told](const INotification& n) {
            for (const auto& held : static_cast<const NotificationBundle&>(n).GetNotificationSet())
                received[o.GetObserverId()].push_back(told(static_cast<const FeatureChangeNotification&>(*held)));
        };
    };
    // Sends every capability's every change, each with a new setting object,
    // and answers what a notification made on its own tells of each.
    auto sendAll = [&] {
        std::vector<Told> expected;
        for (const Capability& c : capabilities) {
            for (const FeatureChangeEnum change : changes) {
                const SharedPtr<SettingIdWithContext> setting(new CapabilityIdWithContext(*c.feature, c.type));
                manager.AddFeatureChangeNotification(SETTINGS_CAPABILITIES, setting, change);
                // Nothing of the sent setting is kept.
                EXPECT_EQ(setting.GetReferenceCount(), 1);
                expected.push_back(told(FeatureChangeNotification(SETTINGS_CAPABILITIES, setting, change)));
            }
        }
        return expected;
    };
    // Sent to no one first.
    sendAll();
    manager.NotifyObservers();
    EXPECT_TRUE(log.empty());

    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    RecordingObserver& all = Make();
    manager.RegisterObserver(all, SETTINGS_CAPABILITIES, Key(FEATURE_ANY), FEAT_CHANGE_ANY, priority);
    RecordingObserver& supported = Make();
    Watch(supported, 9, priority, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, SETTINGS_CAPABILITIES);
    RecordingObserver& required = Make();
    Watch(required, 9, priority, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED, SETTINGS_CAPABILITIES);
    RecordingObserver& value = Make();
    Watch(value, 9, priority, FEAT_CHANGE_VALUE_CHANGED, SETTINGS_CAPABILITIES);
    RecordingObserver& nested = Make();
    manager.RegisterObserver(nested, SETTINGS_CAPABILITIES, Key(F(5), F(9)), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
                             priority);
    for (RecordingObserver* o : {&all, &supported, &required, &value, &nested})
        record(*o);
    const Told supportedNine = told(FeatureChangeNotification(
        SETTINGS_CAPABILITIES, SharedPtr<SettingIdWithContext>(new CapabilityIdWithContext(nine, CAPTYPE_SUPPORTED_FEATURES)),
        FEAT_CHANGE_VALUE_CHANGED));
    ASSERT_EQ(supportedNine.first, std::vector<uint64_t>(nine.GetComparisonKeys().begin(), nine.GetComparisonKeys().end()));
    ASSERT_EQ(supportedNine.second, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
    const Told requiredNine(supportedNine.first, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED);
    const Told valueNine(supportedNine.first, FEAT_CHANGE_VALUE_CHANGED);
    const Told supportedFiveNine(
        std::vector<uint64_t>(fiveNine.GetComparisonKeys().begin(), fiveNine.GetComparisonKeys().end()),
        FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        received.clear();
        std::vector<Told> expected = sendAll();
        manager.NotifyObservers();
        std::vector<Told> toAll = received[all.GetObserverId()];
        std::sort(toAll.begin(), toAll.end());
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(toAll, expected);
        EXPECT_EQ(received[supported.GetObserverId()], std::vector<Told>{supportedNine});
        EXPECT_EQ(received[required.GetObserverId()], std::vector<Told>{requiredNine});
        EXPECT_EQ(received[value.GetObserverId()], std::vector<Told>{valueNine});
        EXPECT_EQ(received[nested.GetObserverId()], std::vector<Told>{supportedFiveNine});
    }

    // Held back: an observer registered between two sends receives the later one only.
    received.clear();
    manager.DisableObserverNotification();
    const SharedPtr<SettingIdWithContext> range(new CapabilityIdWithContext(nine, CAPTYPE_INT_RANGE));
    manager.AddFeatureChangeNotification(SETTINGS_CAPABILITIES, range, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    RecordingObserver& late = Make();
    record(late);
    Watch(late, 9, priority, FEAT_CHANGE_ANY, SETTINGS_CAPABILITIES);
    manager.AddFeatureChangeNotification(SETTINGS_CAPABILITIES, range, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(received.empty());
    manager.EnableObserverNotification();
    EXPECT_EQ(received[late.GetObserverId()], std::vector<Told>{valueNine});
    EXPECT_EQ(received[value.GetObserverId()], std::vector<Told>{valueNine});
    const Told parentNine(supportedNine.first, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    std::vector<Told> toAll = received[all.GetObserverId()];
    std::sort(toAll.begin(), toAll.end());
    std::vector<Told> bothNine{valueNine, parentNine};
    std::sort(bothNine.begin(), bothNine.end());
    EXPECT_EQ(toAll, bothNine);
}

// The first send of each capability setting (its feature key made for it)
// reaches the observers registered before it exactly as a notification made
// of the setting tells: exact and wildcard registrations, the change of a
// features capability told as such, and an observer that hears nothing of
// another feature's capability.
TEST_F(NotifyDelivery, ACapabilityChangeSentFirstReachesTheObserversRegisteredBeforeIt)
{
    const FeatureIdWithContext nine(FeatureId(F(9)));
    const FeatureIdWithContext fiveNine(*Key(F(5), F(9)));
    const FeatureIdWithContext seven(FeatureId(F(7)));
    using Told = std::pair<std::vector<uint64_t>, int32_t>;
    auto told = [](const FeatureChangeNotification& n) {
        const auto& keys = n.GetSettingIdWithContext().GetComparisonKeys();
        return Told(std::vector<uint64_t>(keys.begin(), keys.end()), n.GetFeatureChangeId().GetFeatureChangeEnum());
    };
    std::map<unsigned, std::vector<Told>> received;
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    RecordingObserver& all = Make();
    manager.RegisterObserver(all, SETTINGS_CAPABILITIES, Key(FEATURE_ANY), FEAT_CHANGE_ANY, priority);
    RecordingObserver& supported = Make();
    Watch(supported, 9, priority, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, SETTINGS_CAPABILITIES);
    RecordingObserver& value = Make();
    Watch(value, 9, priority, FEAT_CHANGE_VALUE_CHANGED, SETTINGS_CAPABILITIES);
    RecordingObserver& nested = Make();
    manager.RegisterObserver(nested, SETTINGS_CAPABILITIES, Key(F(5), F(9)), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
                             priority);
    RecordingObserver& other = Make();
    Watch(other, 8, priority, FEAT_CHANGE_ANY, SETTINGS_CAPABILITIES);
    for (RecordingObserver* o : {&all, &supported, &value, &nested, &other})
        o->action = [&received, o, &told](const INotification& n) {
            for (const auto& held : static_cast<const NotificationBundle&>(n).GetNotificationSet())
                received[o->GetObserverId()].push_back(told(static_cast<const FeatureChangeNotification&>(*held)));
        };

    const std::pair<const FeatureIdWithContext*, CapabilityTypeEnum> sent[] = {
        {&nine, CAPTYPE_SUPPORTED_FEATURES}, {&nine, CAPTYPE_INT_RANGE}, {&fiveNine, CAPTYPE_SUPPORTED_FEATURES},
        {&seven, CAPTYPE_REQUIRED_FEATURES}};
    std::vector<Told> expected;
    for (const auto& [feature, type] : sent) {
        const SharedPtr<SettingIdWithContext> setting(new CapabilityIdWithContext(*feature, type));
        manager.AddFeatureChangeNotification(SETTINGS_CAPABILITIES, setting, FEAT_CHANGE_VALUE_CHANGED);
        EXPECT_EQ(setting.GetReferenceCount(), 1);
        expected.push_back(told(FeatureChangeNotification(SETTINGS_CAPABILITIES, setting, FEAT_CHANGE_VALUE_CHANGED)));
    }
    manager.NotifyObservers();

    const std::vector<uint64_t> nineKeys(nine.GetComparisonKeys().begin(), nine.GetComparisonKeys().end());
    const std::vector<uint64_t> fiveNineKeys(fiveNine.GetComparisonKeys().begin(), fiveNine.GetComparisonKeys().end());
    const std::vector<uint64_t> sevenKeys(seven.GetComparisonKeys().begin(), seven.GetComparisonKeys().end());
    ASSERT_EQ(expected, (std::vector<Told>{{nineKeys, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
                                           {nineKeys, FEAT_CHANGE_VALUE_CHANGED},
                                           {fiveNineKeys, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
                                           {sevenKeys, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED}}));
    std::vector<Told> toAll = received[all.GetObserverId()];
    std::sort(toAll.begin(), toAll.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(toAll, expected);
    EXPECT_EQ(received[supported.GetObserverId()], (std::vector<Told>{{nineKeys, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED}}));
    EXPECT_EQ(received[value.GetObserverId()], (std::vector<Told>{{nineKeys, FEAT_CHANGE_VALUE_CHANGED}}));
    EXPECT_EQ(received[nested.GetObserverId()],
              (std::vector<Told>{{fiveNineKeys, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED}}));
    EXPECT_TRUE(received[other.GetObserverId()].empty());
}

// Pairs registered as one group on a setting end exactly as the same pairs
// registered one by one (the subjects made, what reaches the observer), and
// unregistered as a group they leave nothing behind.
TEST(NotifyGroups, AGroupEndsAsItsPairsRegisteredOneByOne)
{
    const FeatureIdWithContext feature9(FeatureId(F(9)));
    struct Case {
        const char* name;
        SharedPtr<SettingIdWithContext> setting;
    };
    const Case cases[] = {
        {"plain feature", Key(F(9))},
        {"supported-features capability",
         SharedPtr<SettingIdWithContext>(new CapabilityIdWithContext(feature9, CAPTYPE_SUPPORTED_FEATURES))},
        {"range capability", SharedPtr<SettingIdWithContext>(new CapabilityIdWithContext(feature9, CAPTYPE_INT_RANGE))},
        {"wildcard setting", Key(FEATURE_ANY)},
    };
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const Pair pairs[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
        {SETTINGS_ANY, FEAT_CHANGE_STATE_CHANGED},
        {SETTINGS_DEFAULT, FEAT_CHANGE_ANY},
    };
    const Pair sent[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CURRENT, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
        {SETTINGS_TEMP, FEAT_CHANGE_STATE_CHANGED},
        {SETTINGS_DEFAULT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED},
        {SETTINGS_DEFAULT, FEAT_CHANGE_REQUIRED_CHANGED},
    };
    struct Outcome {
        size_t exact, wildcard, exactAfter, wildcardAfter;
        std::vector<std::vector<int32_t>> features, changes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](bool grouped) {
            std::vector<Delivery> log;
            RecordingObserver o(log);
            FeatureChangeObserverManager m(CKString(u"groups"));
            const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
            if (grouped) {
                unsigned made = 0;
                m.RegisterObservers(o.GetObserverRef(priority), c.setting, pairs, std::size(pairs), made);
                EXPECT_EQ(made, std::size(pairs));
            } else {
                for (const Pair& p : pairs)
                    m.RegisterObserver(o, p.instance, c.setting, p.change, priority);
            }
            Outcome out{m.GetNumberOfExactSubjects(), m.GetNumberOfWildcardSubjects(), 0, 0, {}, {}};
            for (const int32_t feature : {5, 9})
                for (const Pair& p : sent) {
                    m.AddFeatureChangeNotification(p.instance, Key(F(feature)), p.change);
                    m.NotifyObservers();
                }
            for (const Delivery& d : log) {
                out.features.push_back(d.features);
                out.changes.push_back(d.changes);
            }
            if (grouped) {
                m.UnregisterObservers(o, *c.setting, pairs, std::size(pairs), priority);
            } else {
                for (const Pair& p : pairs)
                    m.UnregisterObserver(o, p.instance, c.setting, p.change, priority);
            }
            out.exactAfter = m.GetNumberOfExactSubjects();
            out.wildcardAfter = m.GetNumberOfWildcardSubjects();
            return out;
        };
        const Outcome single = run(false);
        const Outcome group = run(true);
        EXPECT_FALSE(single.features.empty());
        EXPECT_EQ(group.exact, single.exact);
        EXPECT_EQ(group.wildcard, single.wildcard);
        EXPECT_EQ(group.features, single.features);
        EXPECT_EQ(group.changes, single.changes);
        EXPECT_EQ(group.exactAfter, 0u);
        EXPECT_EQ(group.wildcardAfter, 0u);
        EXPECT_EQ(single.exactAfter, 0u);
    }
}

// A group whose subjects another observer registered already joins their
// sets: no subject is added, both are served in order, and either one
// unregistered leaves the other's registrations as they were.
TEST(NotifyGroups, AGroupOnRegisteredSubjectsJoinsTheirSets)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const Pair pairs[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
    };
    std::vector<Delivery> log;
    RecordingObserver early(log), late(log);
    FeatureChangeObserverManager m(CKString(u"groups"));
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    unsigned made = 0;
    m.RegisterObservers(late.GetObserverRef(priority), Key(F(9)), pairs, std::size(pairs), made);
    const size_t subjects = m.GetNumberOfExactSubjects();
    EXPECT_EQ(subjects, std::size(pairs));
    made = 0;
    m.RegisterObservers(early.GetObserverRef(priority - 1), Key(F(9)), pairs, std::size(pairs), made);
    EXPECT_EQ(made, std::size(pairs));
    EXPECT_EQ(m.GetNumberOfExactSubjects(), subjects);

    const auto served = [&](const Pair& p) {
        log.clear();
        m.AddFeatureChangeNotification(p.instance, Key(F(9)), p.change);
        m.NotifyObservers();
        std::vector<unsigned> ids;
        for (const Delivery& d : log)
            ids.push_back(d.observerId);
        return ids;
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(served(p), (std::vector<unsigned>{early.GetObserverId(), late.GetObserverId()}));

    m.UnregisterObservers(early, *Key(F(9)), pairs, std::size(pairs), priority - 1);
    EXPECT_EQ(m.GetNumberOfExactSubjects(), subjects);
    for (const Pair& p : pairs)
        EXPECT_EQ(served(p), (std::vector<unsigned>{late.GetObserverId()}));
    m.UnregisterObservers(late, *Key(F(9)), pairs, std::size(pairs), priority);
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 0u);
}

// One subject's set is reached by registrations made one by one, by a
// group and by an expanded wildcard instance and change, whichever of them
// made it: each set serves by priority, then observer id, and the same
// pairs of another setting stay apart.
TEST(NotifyGroups, EveryWayOfRegisteringJoinsTheSameSetsInPriorityOrder)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const Pair pairs[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
        {SETTINGS_TEMP, FEAT_CHANGE_REQUIRED_CHANGED},
    };
    std::vector<Delivery> log;
    RecordingObserver single(log), grouped(log), expanded(log), other(log);
    FeatureChangeObserverManager m(CKString(u"paths"));
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    m.RegisterObserver(expanded, SETTINGS_ANY, Key(F(9)), FEAT_CHANGE_ANY, priority);
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 7u * 12u);
    unsigned made = 0;
    m.RegisterObservers(grouped.GetObserverRef(priority - 1), Key(F(9)), pairs, std::size(pairs), made);
    for (const Pair& p : pairs)
        m.RegisterObserver(single, p.instance, Key(F(9)), p.change, priority + 1);
    m.RegisterObservers(other.GetObserverRef(priority - 2), Key(F(8)), pairs, std::size(pairs), made);
    EXPECT_EQ(made, 2 * std::size(pairs));
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 7u * 12u + std::size(pairs));

    const auto served = [&](const Pair& p, int32_t feature) {
        log.clear();
        m.AddFeatureChangeNotification(p.instance, Key(F(feature)), p.change);
        m.NotifyObservers();
        std::vector<unsigned> ids;
        for (const Delivery& d : log)
            ids.push_back(d.observerId);
        return ids;
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(served(p, 9), (std::vector<unsigned>{grouped.GetObserverId(), expanded.GetObserverId(),
                                                       single.GetObserverId()}));
        EXPECT_EQ(served(p, 8), (std::vector<unsigned>{other.GetObserverId()}));
    }
    EXPECT_EQ(served({SETTINGS_DEFAULT, FEAT_CHANGE_STATE_CHANGED}, 9),
              (std::vector<unsigned>{expanded.GetObserverId()}));
    EXPECT_TRUE(served({SETTINGS_DEFAULT, FEAT_CHANGE_STATE_CHANGED}, 8).empty());

    // The expansion gone, the sets the others joined stay for them.
    m.UnregisterObserver(expanded, SETTINGS_ANY, Key(F(9)), FEAT_CHANGE_ANY, priority);
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 2 * std::size(pairs));
    for (const Pair& p : pairs)
        EXPECT_EQ(served(p, 9), (std::vector<unsigned>{grouped.GetObserverId(), single.GetObserverId()}));
}

// A group without any wildcard (one subject per pair, made in its set's
// block) ends as its pairs registered one by one, whatever the subjects
// already hold: nothing, another observer (joined, in priority order), or
// the group's own observer withdrawn (taken back, not doubled). Every pair
// is reached, and only those.
TEST(NotifyGroups, AnExactGroupEndsAsItsPairsRegisteredOneByOne)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const auto& pairs = kStateObservations;
    // The pairs, and some that share their instance or change only.
    std::vector<Pair> sent(std::begin(pairs), std::end(pairs));
    sent.push_back({SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED});
    sent.push_back({SETTINGS_CURRENT, FEAT_CHANGE_SUPPORTED_CHANGED});
    sent.push_back({SETTINGS_CAPABILITIES, FEAT_CHANGE_STATE_CHANGED});
    enum Start { EMPTY, OTHER_OBSERVER, OWN_WITHDRAWN };
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    for (const Start start : {EMPTY, OTHER_OBSERVER, OWN_WITHDRAWN}) {
        SCOPED_TRACE(static_cast<int>(start));
        auto run = [&](bool grouped) {
            std::vector<Delivery> log;
            RecordingObserver own(log), other(log);
            FeatureChangeObserverManager m(CKString(u"exact groups"));
            if (start == OTHER_OBSERVER)
                m.RegisterObserver(other, pairs[3].instance, Key(F(9)), pairs[3].change, priority - 1);
            if (start == OWN_WITHDRAWN) {
                m.RegisterObserver(own, pairs[5].instance, Key(F(9)), pairs[5].change, priority);
                m.WithdrawObserver(own, pairs[5].instance, *Key(F(9)), pairs[5].change, priority);
            }
            if (grouped) {
                unsigned made = 0;
                m.RegisterObservers(own.GetObserverRef(priority), Key(F(9)), pairs, std::size(pairs), made);
                EXPECT_EQ(made, std::size(pairs));
            } else {
                for (const Pair& p : pairs)
                    m.RegisterObserver(own, p.instance, Key(F(9)), p.change, priority);
            }
            // (subjects, then per sent pair and feature: the observers reached, as own 1 / other 2)
            std::vector<std::vector<int>> out{{static_cast<int>(m.GetNumberOfExactSubjects()),
                                               static_cast<int>(m.GetNumberOfWildcardSubjects())}};
            for (const int32_t feature : {9, 8})
                for (const Pair& p : sent) {
                    log.clear();
                    m.AddFeatureChangeNotification(p.instance, Key(F(feature)), p.change);
                    m.NotifyObservers();
                    std::vector<int> reached;
                    for (const Delivery& d : log)
                        reached.push_back(d.observerId == own.GetObserverId() ? 1 : 2);
                    out.push_back(reached);
                }
            m.UnregisterObservers(own, *Key(F(9)), pairs, std::size(pairs), priority);
            out.push_back({static_cast<int>(m.GetNumberOfExactSubjects())});
            return out;
        };
        const auto single = run(false);
        const auto group = run(true);
        EXPECT_EQ(group, single);
        // Every pair reaches the group's observer once, on its own feature only.
        ASSERT_EQ(group.size(), 2 + 2 * sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            std::vector<int> expected;
            if (start == OTHER_OBSERVER && i == 3)
                expected.push_back(2);
            if (i < std::size(pairs))
                expected.push_back(1);
            EXPECT_EQ(group[1 + i], expected) << i;
            EXPECT_TRUE(group[1 + sent.size() + i].empty()) << i;
        }
        EXPECT_EQ(group[0], (std::vector<int>{static_cast<int>(std::size(pairs)), 0}));
        EXPECT_EQ(group.back(), (std::vector<int>{start == OTHER_OBSERVER ? 1 : 0}));
    }
}

// A manager's pending table outlives it as its thread's spare, every bucket
// emptied: the next manager on the thread starts on it and reaches what it
// left pending itself, on settings that the first one's records had, and
// nothing of the first one's.
TEST(NotifyGroups, ThePendingTableOfAnEndedManagerServesTheNextOneEmpty)
{
    const auto& pairs = kStateObservations;
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    std::vector<Delivery> log;
    RecordingObserver first(log), second(log);
    const auto group = [&](FeatureChangeObserverManager& m, RecordingObserver& o,
                           const SharedPtr<SettingIdWithContext>& key) {
        unsigned made = 0;
        m.RegisterObservers(o.GetObserverRef(priority), key, pairs, std::size(pairs), made, true);
        EXPECT_EQ(made, std::size(pairs));
    };
    // More settings than the first table has buckets: the first manager's grows.
    std::vector<SharedPtr<SettingIdWithContext>> keys;
    for (int32_t parent = 3; parent < 13; ++parent)
        for (int32_t feature = 3; feature < 23; ++feature)
            keys.push_back(Key(F(parent), F(feature)));
    {
        FeatureChangeObserverManager m(CKString(u"first"));
        for (const auto& key : keys)
            group(m, first, key);
    }
    FeatureChangeObserverManager m(CKString(u"second"));
    for (size_t k = 0; k < keys.size(); k += 2)
        group(m, second, keys[k]);
    for (size_t k = 0; k < keys.size(); ++k) {
        for (const auto& pair : pairs) {
            log.clear();
            m.AddFeatureChangeNotification(SettingsInstanceId(pair.instance), keys[k], FeatureChangeId(pair.change));
            m.NotifyObservers();
            ASSERT_EQ(log.size(), k % 2 == 0 ? 1u : 0u) << k;
            if (!log.empty()) {
                EXPECT_EQ(log[0].observerId, second.GetObserverId()) << k;
            }
        }
    }
}

// A group left pending (each subject's set made when something first looks
// it up) ends in every respect as its pairs registered one by one, whatever
// follows it: another observer on one of its subjects (joined in priority
// order, registered before or after it, alone or as a group of its own), the
// same observer again, one kind unregistered (the others kept), a kind
// withdrawn and taken back, the observer's death (its subjects purged with
// the next removal in a send). Its pairs are sent, and pairs sharing only
// their instance or change, on its setting and on another.
TEST(NotifyGroups, AGroupLeftPendingEndsAsItsPairsRegisteredOneByOne)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const auto& pairs = kStateObservations;
    std::vector<Pair> sent(std::begin(pairs), std::end(pairs));
    sent.push_back({SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED});
    sent.push_back({SETTINGS_CURRENT, FEAT_CHANGE_SUPPORTED_CHANGED});
    enum Step { ALONE, OTHER_BEFORE, OTHER_AFTER, OTHER_GROUP_AFTER, SAME_AGAIN, UNREGISTER_ONE, WITHDRAW_RESTORE, DIES };
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    constexpr unsigned kNow = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    for (const Step step : {ALONE, OTHER_BEFORE, OTHER_AFTER, OTHER_GROUP_AFTER, SAME_AGAIN, UNREGISTER_ONE,
                            WITHDRAW_RESTORE, DIES}) {
        SCOPED_TRACE(static_cast<int>(step));
        auto run = [&](bool pending) {
            std::vector<Delivery> log;
            auto own = std::make_unique<RecordingObserver>(log);
            RecordingObserver other(log), quitter(log);
            const unsigned ownId = own->GetObserverId();
            FeatureChangeObserverManager m(CKString(u"pending groups"));
            const auto group = [&](RecordingObserver& o, unsigned p) {
                unsigned made = 0;
                if (pending) {
                    m.RegisterObservers(o.GetObserverRef(p), Key(F(9)), pairs, std::size(pairs), made, true);
                } else {
                    for (const Pair& q : pairs) {
                        m.RegisterObserver(o, q.instance, Key(F(9)), q.change, p);
                        ++made;
                    }
                }
                EXPECT_EQ(made, std::size(pairs));
            };
            const auto count = [&] {
                return std::vector<int>{static_cast<int>(m.GetNumberOfExactSubjects()), m.HasObservers() ? 1 : 0};
            };
            // The observers reached, as own 1 / other 2.
            const auto reached = [&](const Pair& p, int32_t feature) {
                log.clear();
                m.AddFeatureChangeNotification(p.instance, Key(F(feature)), p.change);
                m.NotifyObservers();
                std::vector<int> ids;
                for (const Delivery& d : log)
                    ids.push_back(d.observerId == ownId ? 1 : 2);
                return ids;
            };
            if (step == OTHER_BEFORE)
                m.RegisterObserver(other, pairs[3].instance, Key(F(9)), pairs[3].change, priority - 1);
            group(*own, priority);
            std::vector<std::vector<int>> out{count()};
            if (step == OTHER_AFTER)
                m.RegisterObserver(other, pairs[3].instance, Key(F(9)), pairs[3].change, priority - 1);
            if (step == OTHER_GROUP_AFTER)
                group(other, priority + 1);
            if (step == SAME_AGAIN) {
                group(*own, priority);
                m.RegisterObserver(*own, pairs[2].instance, Key(F(9)), pairs[2].change, priority);
            }
            if (step == UNREGISTER_ONE)
                m.UnregisterObserver(*own, pairs[1].instance, Key(F(9)), pairs[1].change, priority);
            if (step == WITHDRAW_RESTORE)
                m.WithdrawObserver(*own, pairs[4].instance, *Key(F(9)), pairs[4].change, priority);
            if (step == DIES) {
                own.reset();
                m.RegisterObserver(quitter, SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED, kNow);
                quitter.action = [&](const INotification&) {
                    m.UnregisterObserver(quitter, SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED, kNow);
                };
                out.push_back(count());
                m.AddFeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT), Key(F(7)),
                                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
            }
            out.push_back(count());
            for (const int32_t feature : {9, 8})
                for (const Pair& p : sent)
                    out.push_back(reached(p, feature));
            if (step == WITHDRAW_RESTORE) {
                m.RestoreObserver(*own, pairs[4].instance, *Key(F(9)), pairs[4].change, priority);
                out.push_back(count());
                out.push_back(reached(pairs[4], 9));
            }
            if (own)
                m.UnregisterObservers(*own, *Key(F(9)), pairs, std::size(pairs), priority);
            out.push_back(count());
            return out;
        };
        const auto single = run(false);
        const auto pending = run(true);
        EXPECT_EQ(pending, single);
        // What the group's own observer and the other one hear of each pair of its setting.
        const size_t firstSent = step == DIES ? 3 : 2;
        ASSERT_GE(pending.size(), firstSent + sent.size());
        for (size_t i = 0; i < std::size(pairs); ++i) {
            std::vector<int> expected;
            if ((step == OTHER_BEFORE || step == OTHER_AFTER) && i == 3)
                expected.push_back(2);
            if (step != DIES && !(step == UNREGISTER_ONE && i == 1) && !(step == WITHDRAW_RESTORE && i == 4))
                expected.push_back(1);
            if (step == OTHER_GROUP_AFTER)
                expected.push_back(2);
            EXPECT_EQ(pending[firstSent + i], expected) << i;
        }
        EXPECT_EQ(pending[0], (std::vector<int>{static_cast<int>(std::size(pairs)), 1}));
    }
}

// A group checked once ends as the same pairs registered as a plain group
// and one by one, whatever the setting and the pairs: left pending or made
// at once, beside another observer's set or pending subject, with a pair
// repeated (one subject), a capability's setting, a wildcard setting, a
// wildcard pair.
TEST(NotifyGroups, ACheckedGroupEndsAsThePlainGroupAndThePairsOneByOne)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    using Checked = FeatureChangeObserverManager::CheckedPairs;
    const std::vector<Pair> state(std::begin(kStateObservations), std::end(kStateObservations));
    const std::vector<Pair> repeated{{SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
                                     {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
                                     {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED}};
    const std::vector<Pair> wildcardPair{{SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
                                         {SETTINGS_ANY, FEAT_CHANGE_STATE_CHANGED},
                                         {SETTINGS_DEFAULT, FEAT_CHANGE_REQUIRED_CHANGED}};
    const FeatureIdWithContext feature9(FeatureId(F(9)));
    const SharedPtr<SettingIdWithContext> capability(
        new CapabilityIdWithContext(feature9, CAPTYPE_SUPPORTED_FEATURES));
    enum Other { NONE, SET_FIRST, PENDING_FIRST };
    struct Case {
        const char* name;
        SharedPtr<SettingIdWithContext> setting;
        const std::vector<Pair>& pairs;
        bool pending;
        Other other;
    };
    const Case cases[] = {
        {"left pending", Key(F(9)), state, true, NONE},
        {"left pending beside a set", Key(F(9)), state, true, SET_FIRST},
        {"left pending beside a pending subject", Key(F(9)), state, true, PENDING_FIRST},
        {"made at once", Key(F(9)), state, false, NONE},
        {"made at once beside a set", Key(F(9)), state, false, SET_FIRST},
        {"made at once beside a pending subject", Key(F(9)), state, false, PENDING_FIRST},
        {"repeated pair left pending", Key(F(9)), repeated, true, NONE},
        {"repeated pair made at once", Key(F(9)), repeated, false, NONE},
        {"repeated pair beside a pending subject", Key(F(9)), repeated, true, PENDING_FIRST},
        {"capability", capability, state, true, NONE},
        {"wildcard setting", Key(FEATURE_ANY), state, true, SET_FIRST},
        {"wildcard pair", Key(F(9)), wildcardPair, true, SET_FIRST},
    };
    std::vector<Pair> sent = state;
    sent.push_back({SETTINGS_DEFAULT, FEAT_CHANGE_REQUIRED_CHANGED});
    sent.push_back({SETTINGS_TEMP, FEAT_CHANGE_STATE_CHANGED});
    sent.push_back({SETTINGS_CURRENT, FEAT_CHANGE_SUPPORTED_CHANGED});
    enum Way { ONE_BY_ONE, PLAIN, CHECKED };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked checked(c.pairs.data(), c.pairs.size());
        auto run = [&](Way way) {
            std::vector<Delivery> log;
            RecordingObserver own(log), other(log);
            FeatureChangeObserverManager m(CKString(u"checked groups"));
            const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
            if (c.other == SET_FIRST)
                m.RegisterObserver(other, c.pairs[0].instance, c.setting, c.pairs[0].change, priority - 1);
            if (c.other == PENDING_FIRST) {
                unsigned made = 0;
                m.RegisterObservers(other.GetObserverRef(priority - 1), Key(F(9)), &c.pairs[0], 1, made, true);
            }
            unsigned made = 0;
            if (way == ONE_BY_ONE) {
                for (const Pair& p : c.pairs) {
                    m.RegisterObserver(own, p.instance, c.setting, p.change, priority);
                    ++made;
                }
            } else if (way == PLAIN) {
                m.RegisterObservers(own.GetObserverRef(priority), c.setting, c.pairs.data(), c.pairs.size(), made,
                                    c.pending);
            } else {
                m.RegisterObservers(own.GetObserverRef(priority), c.setting, checked, made, c.pending);
            }
            std::vector<std::vector<int64_t>> out{{static_cast<int64_t>(made),
                                                   static_cast<int64_t>(m.GetNumberOfExactSubjects()),
                                                   static_cast<int64_t>(m.GetNumberOfWildcardSubjects())}};
            for (const int32_t feature : {9, 8}) {
                for (const Pair& p : sent) {
                    log.clear();
                    m.AddFeatureChangeNotification(p.instance, Key(F(feature)), p.change);
                    m.NotifyObservers();
                    std::vector<int64_t> heard;
                    for (const Delivery& d : log) {
                        heard.push_back(d.observerId == own.GetObserverId() ? 1 : 2);
                        heard.insert(heard.end(), d.changes.begin(), d.changes.end());
                    }
                    out.push_back(heard);
                }
            }
            m.UnregisterObservers(own, *c.setting, c.pairs.data(), c.pairs.size(), priority);
            out.push_back({static_cast<int64_t>(m.GetNumberOfExactSubjects()),
                           static_cast<int64_t>(m.GetNumberOfWildcardSubjects())});
            return out;
        };
        const auto single = run(ONE_BY_ONE);
        EXPECT_EQ(single[0][0], static_cast<int64_t>(c.pairs.size()));
        EXPECT_EQ(run(PLAIN), single);
        EXPECT_EQ(run(CHECKED), single);
    }
}

// A registration whose instance and change are wildcards ends as its
// exact pairs registered one by one, whatever the subjects already hold:
// nothing, another observer (joined, in priority order), or the observer's
// own entry withdrawn (taken back, not doubled). Only its pairs are heard,
// and its unregistration takes all of them and nothing else.
TEST(NotifyGroups, AnExpandedRegistrationEndsAsItsPairsRegisteredOneByOne)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    // Every exact pair of FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED on any instance.
    std::vector<Pair> pairs;
    for (int32_t i = SETTINGS_CURRENT; i <= SETTINGS_TEMP; ++i)
        for (int32_t c = FEAT_CHANGE_STATE_CHANGED; c <= FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED; ++c)
            pairs.push_back({static_cast<SettingsEnum>(i), static_cast<FeatureChangeEnum>(c)});
    ASSERT_EQ(pairs.size(), 7u * 11u);
    std::vector<Pair> sent = pairs;
    sent.push_back({SETTINGS_CURRENT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED});
    sent.push_back({SETTINGS_TEMP, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED});
    const size_t joined = 13, withdrawn = 40;
    enum Start { EMPTY, OTHER_OBSERVER, OWN_WITHDRAWN };
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    for (const Start start : {EMPTY, OTHER_OBSERVER, OWN_WITHDRAWN}) {
        SCOPED_TRACE(static_cast<int>(start));
        auto run = [&](bool expanded) {
            std::vector<Delivery> log;
            RecordingObserver own(log), other(log);
            FeatureChangeObserverManager m(CKString(u"expansions"));
            if (start == OTHER_OBSERVER)
                m.RegisterObserver(other, pairs[joined].instance, Key(F(9)), pairs[joined].change, priority - 1);
            if (start == OWN_WITHDRAWN) {
                m.RegisterObserver(own, pairs[withdrawn].instance, Key(F(9)), pairs[withdrawn].change, priority);
                m.WithdrawObserver(own, pairs[withdrawn].instance, *Key(F(9)), pairs[withdrawn].change, priority);
            }
            if (expanded) {
                m.RegisterObserver(own, SETTINGS_ANY, Key(F(9)), FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                                   priority);
            } else {
                for (const Pair& p : pairs)
                    m.RegisterObserver(own, p.instance, Key(F(9)), p.change, priority);
            }
            // (subjects, then per sent pair: the observers reached, as own 1 / other 2)
            std::vector<std::vector<int>> out{{static_cast<int>(m.GetNumberOfExactSubjects()),
                                               static_cast<int>(m.GetNumberOfWildcardSubjects())}};
            for (const Pair& p : sent) {
                log.clear();
                m.AddFeatureChangeNotification(p.instance, Key(F(9)), p.change);
                m.AddFeatureChangeNotification(p.instance, Key(F(8)), p.change);
                m.NotifyObservers();
                std::vector<int> reached;
                for (const Delivery& d : log) {
                    reached.push_back(d.observerId == own.GetObserverId() ? 1 : 2);
                    EXPECT_EQ(d.features, std::vector<int32_t>{F(9)});
                }
                out.push_back(reached);
            }
            m.UnregisterObserver(own, SETTINGS_ANY, Key(F(9)), FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                                 priority);
            out.push_back({static_cast<int>(m.GetNumberOfExactSubjects())});
            return out;
        };
        const auto single = run(false);
        const auto expanded = run(true);
        EXPECT_EQ(expanded, single);
        ASSERT_EQ(expanded.size(), 2 + sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            std::vector<int> expected;
            if (start == OTHER_OBSERVER && i == joined)
                expected.push_back(2);
            if (i < pairs.size())
                expected.push_back(1);
            EXPECT_EQ(expanded[1 + i], expected) << i;
        }
        EXPECT_EQ(expanded[0], (std::vector<int>{static_cast<int>(pairs.size()), 0}));
        EXPECT_EQ(expanded.back(), (std::vector<int>{start == OTHER_OBSERVER ? 1 : 0}));
    }
}

// A manager's end gives the block of every feature-change set back to the
// thread's pool, once each: sets of one entry and of several, with a
// registration taken back, and a wildcard subject's set beside them.
TEST(NotifyGroups, AManagersEndGivesEverySetsBlockBackToTheThreadsPool)
{
    using Pair = FeatureChangeObserverManager::InstanceAndChange;
    const Pair pairs[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_CHANGE_REQUIRED_CHANGED},
    };
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    std::vector<Delivery> log;
    RecordingObserver one(log), two(log);
    constexpr int32_t kFeatures = 40;
    FixedBlockSizeMemoryPool* pool = nullptr;
    size_t freeBeforeEnd = 0;
    size_t sets = 0;
    {
        FeatureChangeObserverManager m(CKString(u"teardown"));
        for (int32_t f = 3; f < 3 + kFeatures; ++f) {
            unsigned made = 0;
            m.RegisterObservers(one.GetObserverRef(priority), Key(F(f)), pairs, std::size(pairs), made);
            if (f % 3 == 0)
                m.RegisterObserver(two, pairs[1].instance, Key(F(f)), pairs[1].change, priority - 1);
        }
        // A set that loses its only entry goes at once; one that keeps another stays.
        m.UnregisterObserver(one, pairs[0].instance, Key(F(4)), pairs[0].change, priority);
        m.UnregisterObserver(one, pairs[1].instance, Key(F(6)), pairs[1].change, priority);
        m.RegisterObserver(two, SETTINGS_CURRENT, Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED, priority);
        sets = m.GetNumberOfExactSubjects() + m.GetNumberOfWildcardSubjects();
        ASSERT_EQ(sets, kFeatures * std::size(pairs) - 1 + 1);
        ASSERT_NE(CoreDllPerThreadDetail::t_pStorage, nullptr);
        pool = CoreDllPerThreadDetail::t_pStorage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET];
        ASSERT_NE(pool, nullptr);
        freeBeforeEnd = pool->GetFreeBlockCount();
    }
    EXPECT_EQ(pool->GetFreeBlockCount(), freeBeforeEnd + sets);
    // The observers still register and are served afterwards.
    FeatureChangeObserverManager next(CKString(u"next"));
    next.RegisterObserver(one, SETTINGS_CURRENT, Key(F(9)), FEAT_CHANGE_VALUE_CHANGED, priority);
    log.clear();
    next.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(9)), FEAT_CHANGE_VALUE_CHANGED);
    next.NotifyObservers();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observerId, one.GetObserverId());
}

// Groups registered on a thread that has no pool of sets yet: the first
// set makes the pool, the group's further sets come from it, and each
// set's block goes back to it at the manager's end. Every kind of a group
// reaches its observer, in priority order beside another observer of that
// kind, and no kind outside the group does.
TEST(NotifyGroups, GroupsOnAThreadWithoutAPoolTakeAndGiveBackItsBlocks)
{
    const auto& pairs = kStateObservations;
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    constexpr int32_t kFeatures = 12;
    std::thread worker([&] {
        const CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
        ASSERT_TRUE(!storage || !storage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET]);
        std::vector<Delivery> log;
        RecordingObserver own(log), before(log), after(log);
        FixedBlockSizeMemoryPool* pool = nullptr;
        size_t freeBeforeEnd = 0;
        size_t sets = 0;
        {
            FeatureChangeObserverManager m(CKString(u"fresh thread"));
            uint64_t allocationsAfterFirst = 0;
            for (int32_t f = 3; f < 3 + kFeatures; ++f) {
                unsigned made = 0;
                m.RegisterObservers(own.GetObserverRef(priority), Key(F(f)), pairs, std::size(pairs), made);
                ASSERT_EQ(made, std::size(pairs));
                if (f == 3) {
                    storage = CoreDllPerThreadDetail::t_pStorage;
                    ASSERT_TRUE(storage && storage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET]);
                    pool = storage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET];
                    allocationsAfterFirst = pool->GetStatistics().m_uAllocations;
                }
            }
            // Every further set came from the thread's pool.
            EXPECT_EQ(pool->GetStatistics().m_uAllocations - allocationsAfterFirst,
                      (kFeatures - 1) * std::size(pairs));
            // On feature 5 one observer orders before the group's and one after, each on one kind.
            m.RegisterObserver(before, pairs[2].instance, Key(F(5)), pairs[2].change, priority - 1);
            m.RegisterObserver(after, pairs[6].instance, Key(F(5)), pairs[6].change, priority + 1);
            for (size_t i = 0; i < std::size(pairs); ++i) {
                log.clear();
                m.AddFeatureChangeNotification(pairs[i].instance, Key(F(5)), pairs[i].change);
                m.NotifyObservers();
                std::vector<unsigned> expected;
                if (i == 2)
                    expected.push_back(before.GetObserverId());
                expected.push_back(own.GetObserverId());
                if (i == 6)
                    expected.push_back(after.GetObserverId());
                std::vector<unsigned> reached;
                for (const Delivery& d : log) {
                    reached.push_back(d.observerId);
                    EXPECT_EQ(d.changes, std::vector<int32_t>{pairs[i].change}) << i;
                }
                EXPECT_EQ(reached, expected) << i;
            }
            log.clear();
            m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_SUPPORTED_CHANGED);
            m.AddFeatureChangeNotification(SETTINGS_DEFAULT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
            m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(3 + kFeatures)), FEAT_CHANGE_VALUE_CHANGED);
            m.NotifyObservers();
            EXPECT_TRUE(log.empty());
            sets = m.GetNumberOfExactSubjects();
            ASSERT_EQ(sets, kFeatures * std::size(pairs));
            freeBeforeEnd = pool->GetFreeBlockCount();
        }
        EXPECT_EQ(pool->GetFreeBlockCount(), freeBeforeEnd + sets);
    });
    worker.join();
}

TEST(NotifyEvents, ExactRegistrationsBeforeEventAny)
{
    EventObserverManager events(CKString(u"DataModelEventObserverManager"));
    std::vector<Delivery> log;
    RecordingObserver anyLow(log), anyHigh(log), exactLow(log), exactHigh(log), other(log);
    events.RegisterObserver(anyHigh, EventObserverSubject(EventId()), OBSERVER_PRIORITY_EVENT_DELAYED);
    events.RegisterObserver(anyLow, EventObserverSubject(EventId()), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    events.RegisterObserver(exactHigh, EventObserverSubject(EVENT_DRIVER_UI_ADD), OBSERVER_PRIORITY_EVENT_DELAYED);
    events.RegisterObserver(exactLow, EventObserverSubject(EVENT_DRIVER_UI_ADD), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    events.RegisterObserver(other, EventObserverSubject(EVENT_DRIVER_UI_REMOVE), OBSERVER_PRIORITY_EVENT_DEFAULT);
    events.SendNotification(EventNotification(EVENT_DRIVER_UI_ADD));
    std::vector<unsigned> order;
    for (const Delivery& d : log)
        order.push_back(d.observerId);
    EXPECT_EQ(order, (std::vector<unsigned>{exactLow.GetObserverId(), exactHigh.GetObserverId(),
                                            anyLow.GetObserverId(), anyHigh.GetObserverId()}));
    EXPECT_EQ(log[0].priority, OBSERVER_PRIORITY_EVENT_PRIVILEGED);
}

// A subject whose copy cannot be made leaves no registration behind: the
// registry holds no entry of it (nor one keyed by the caller's subject, gone
// after the call), and the same subject registers and is served afterwards.
TEST(NotifyEvents, ARegistrationWhoseSubjectCannotBeCopiedLeavesNothing)
{
    struct UncopiableSubject : EventObserverSubject {
        using EventObserverSubject::EventObserverSubject;
        std::unique_ptr<IObserverSubject> Clone() const override { throw std::bad_alloc(); }
    };
    EventObserverManager events(CKString(u"DataModelEventObserverManager"));
    std::vector<Delivery> log;
    RecordingObserver first(log), second(log);
    events.RegisterObserver(first, EventObserverSubject(EVENT_DRIVER_UI_REMOVE), OBSERVER_PRIORITY_EVENT_DEFAULT);
    {
        const auto failing = std::make_unique<UncopiableSubject>(EventId(EVENT_DRIVER_UI_ADD));
        EXPECT_THROW(events.RegisterObserver(second, *failing, OBSERVER_PRIORITY_EVENT_DEFAULT), std::bad_alloc);
    }
    EXPECT_EQ(events.GetNumberOfExactSubjects(), 1u);
    events.SendNotification(EventNotification(EVENT_DRIVER_UI_ADD));
    EXPECT_TRUE(log.empty());

    events.RegisterObserver(second, EventObserverSubject(EVENT_DRIVER_UI_ADD), OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(events.GetNumberOfExactSubjects(), 2u);
    events.SendNotification(EventNotification(EVENT_DRIVER_UI_ADD));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observerId, second.GetObserverId());
}

TEST(NotifyEvents, ManagerForwardsBundlesItReceives)
{
    // A manager registered with another manager re-sends what it is handed.
    FeatureChangeObserverManager upstream(CKString(u"up"));
    EventObserverManager downstream(CKString(u"down"));
    std::vector<Delivery> log;
    RecordingObserver o(log);
    downstream.RegisterObserver(o, EventObserverSubject(EVENT_DRIVER_UI_ADD), OBSERVER_PRIORITY_EVENT_DEFAULT);
    NotificationBundle bundle;
    bundle.AddNotification(EventNotification(EVENT_DRIVER_UI_ADD));
    bundle.AddNotification(EventNotification(EVENT_DRIVER_UI_REMOVE));
    downstream.ProcessNotification(bundle, 0);
    EXPECT_EQ(log.size(), 1u);
}

// Room made in the exact registry (the sends have noted where they found
// their subjects) changes nothing that is served, and the subjects
// registered after it and those unregistered are followed.
TEST(NotifyRegistryRoom, RoomMadeInTheExactRegistryLeavesTheSendsAsTheyWere)
{
    std::vector<Delivery> log;
    RecordingObserver first(log), second(log), third(log);
    FeatureChangeObserverManager m(CKString(u"room"));
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    const auto reg = [&](RecordingObserver& o, int32_t feature) {
        m.RegisterObserver(o, SettingsInstanceId(SETTINGS_CURRENT), Key(F(feature)),
                           FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), priority);
    };
    const auto served = [&](int32_t feature) {
        log.clear();
        m.AddFeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT), Key(F(feature)),
                                       FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
        m.NotifyObservers();
        std::vector<unsigned> ids;
        for (const Delivery& d : log)
            ids.push_back(d.observerId);
        return ids;
    };
    reg(first, 9);
    reg(second, 11);
    EXPECT_EQ(served(9), std::vector<unsigned>{first.GetObserverId()});
    EXPECT_EQ(served(11), std::vector<unsigned>{second.GetObserverId()});
    m.ReserveExactSubjects(5000);
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 2u);
    EXPECT_EQ(served(9), std::vector<unsigned>{first.GetObserverId()});
    reg(third, 12);
    EXPECT_EQ(served(12), std::vector<unsigned>{third.GetObserverId()});
    m.UnregisterObserver(first, SettingsInstanceId(SETTINGS_CURRENT), Key(F(9)),
                         FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), priority);
    EXPECT_TRUE(served(9).empty());
    EXPECT_EQ(served(11), std::vector<unsigned>{second.GetObserverId()});
    // Less room than it has leaves the registry as it is.
    m.ReserveExactSubjects(1);
    EXPECT_EQ(served(11), std::vector<unsigned>{second.GetObserverId()});
    EXPECT_EQ(m.GetNumberOfExactSubjects(), 2u);
}

// The room a registry grew to stays when its subjects go, and another
// registry given that room at once holds as many subjects without growing
// and serves them as before.
TEST(NotifyRegistryRoom, RoomOfOneRegistryHoldsTheNextOneWithoutGrowing)
{
    constexpr int32_t kSubjects = 3000;
    std::vector<Delivery> log;
    RecordingObserver o(log);
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    const auto reg = [&](FeatureChangeObserverManager& m, int32_t feature) {
        m.RegisterObserver(o, SettingsInstanceId(SETTINGS_CURRENT), Key(F(feature)),
                           FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), priority);
    };
    size_t room = 0;
    {
        FeatureChangeObserverManager first(CKString(u"first"));
        EXPECT_EQ(first.GetExactSubjectRoom(), 0u);
        for (int32_t f = 1; f <= kSubjects; ++f)
            reg(first, f);
        room = first.GetExactSubjectRoom();
        EXPECT_GE(room, static_cast<size_t>(kSubjects));
        for (int32_t f = 1; f <= kSubjects; ++f)
            first.UnregisterObserver(o, SettingsInstanceId(SETTINGS_CURRENT), Key(F(f)),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), priority);
        first.NotifyObservers();
        EXPECT_EQ(first.GetNumberOfExactSubjects(), 0u);
        EXPECT_EQ(first.GetExactSubjectRoom(), room);
    }
    FeatureChangeObserverManager next(CKString(u"next"));
    reg(next, 1);
    next.ReserveExactRoom(room);
    EXPECT_EQ(next.GetExactSubjectRoom(), room);
    for (int32_t f = 2; f <= kSubjects; ++f)
        reg(next, f);
    EXPECT_EQ(next.GetExactSubjectRoom(), room);
    // Less room than it has leaves the registry as it is.
    next.ReserveExactRoom(room / 4);
    EXPECT_EQ(next.GetExactSubjectRoom(), room);
    for (const int32_t f : {1, kSubjects / 2, kSubjects}) {
        log.clear();
        next.AddFeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT), Key(F(f)),
                                          FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
        next.NotifyObservers();
        ASSERT_EQ(log.size(), 1u) << f;
        EXPECT_EQ(log[0].observerId, o.GetObserverId());
    }
}

// A manager that goes with its subjects registered leaves its emptied
// bucket table to the next registry of that room on the thread: that
// registry starts with no subject (the old subjects reach no one) and
// serves the subjects registered with it exactly as a registry that grew
// its own table does. Threads that do the same at once each use tables of
// their own.
TEST(NotifyRegistryRoom, TheTableAGoingManagerLeavesServesTheNextRegistryEmpty)
{
    constexpr int32_t kSubjects = 3000;
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
    // Rounds of: a registry of `room` (0: the room the first one grew to)
    // and one that grows its own, the old subjects sent to the first, every
    // other subject registered with both and sent to both.
    const auto rounds = [&](size_t room, int32_t count, std::vector<std::string>& failures) {
        std::vector<Delivery> log;
        RecordingObserver o(log);
        const auto expect = [&](bool holds, const std::string& what) {
            if (!holds)
                failures.push_back(what);
        };
        if (room == 0) {
            FeatureChangeObserverManager first(CKString(u"first"));
            for (int32_t f = 1; f <= kSubjects; ++f)
                first.RegisterObserver(o, current, Key(F(f)), changed, priority);
            room = first.GetExactSubjectRoom();
        }
        for (int32_t round = 0; round < count; ++round) {
            FeatureChangeObserverManager next(CKString(u"next"));
            next.ReserveExactRoom(room);
            expect(next.GetExactSubjectRoom() == room, "room");
            expect(next.GetNumberOfExactSubjects() == 0, "subjects at the start");
            log.clear();
            for (int32_t f = 1; f <= kSubjects; f += 7)
                next.AddFeatureChangeNotification(current, Key(F(f)), changed);
            next.NotifyObservers();
            expect(log.empty(), "the old subjects reached an observer");
            FeatureChangeObserverManager grown(CKString(u"grown"));
            for (int32_t f = 1; f <= kSubjects; f += 2) {
                next.RegisterObserver(o, current, Key(F(f)), changed, priority);
                grown.RegisterObserver(o, current, Key(F(f)), changed, priority);
            }
            expect(next.GetNumberOfExactSubjects() > 0 &&
                       next.GetNumberOfExactSubjects() == grown.GetNumberOfExactSubjects(),
                   "subjects registered");
            for (const int32_t f : {1, 2, kSubjects / 2, kSubjects / 2 + 1, kSubjects - 1, kSubjects}) {
                size_t served[2] = {0, 0};
                FeatureChangeObserverManager* managers[2] = {&next, &grown};
                for (size_t m = 0; m < 2; ++m) {
                    log.clear();
                    managers[m]->AddFeatureChangeNotification(current, Key(F(f)), changed);
                    managers[m]->NotifyObservers();
                    served[m] = log.size();
                }
                expect(served[0] == served[1] && (f % 2 == 0 || served[0] == 1), "deliveries of " + std::to_string(f));
            }
        }
        return room;
    };
    std::vector<std::string> failures;
    const size_t room = rounds(0, 2, failures);
    EXPECT_EQ(failures, std::vector<std::string>{});
    std::vector<std::string> a, b;
    std::thread one([&] { rounds(room, 20, a); });
    std::thread two([&] { rounds(room, 20, b); });
    one.join();
    two.join();
    EXPECT_EQ(a, std::vector<std::string>{});
    EXPECT_EQ(b, std::vector<std::string>{});
}

// The entries of one subject registered and unregistered in every order
// (the first entry's place taken, given up and taken again while others
// stand) are served by priority, then observer id, exactly as they stand.
TEST(NotifyRegistryEntries, EntriesOfOneSubjectComeAndGoInAnyOrder)
{
    // "+n" registers observer n, "-n" unregisters it; the observers' priorities.
    const std::vector<std::string> kSteps[] = {
        {"+0", "+1", "-0", "+2", "-1", "+0", "-2", "-0", "+1"},
        {"+2", "+0", "+1", "-2", "+2", "-0", "-1", "+0", "-2"},
        {"+1", "-1", "+1", "+0", "-1", "-0", "+2", "+1", "+0"},
    };
    const unsigned kPriorities[] = {OBSERVER_PRIORITY_FEATURE_READ_ONLY, OBSERVER_PRIORITY_FEATURE_SYNC,
                                    OBSERVER_PRIORITY_FEATURE_SYNC};
    for (const auto& steps : kSteps) {
        std::vector<Delivery> log;
        RecordingObserver o0(log), o1(log), o2(log);
        RecordingObserver* const observers[] = {&o0, &o1, &o2};
        FeatureChangeObserverManager m(CKString(u"entries"));
        std::set<std::pair<unsigned, unsigned>> standing;
        for (const std::string& step : steps) {
            const int n = step[1] - '0';
            RecordingObserver& o = *observers[n];
            if (step[0] == '+') {
                m.RegisterObserver(o, SettingsInstanceId(SETTINGS_CURRENT), Key(F(9)),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorities[n]);
                standing.emplace(kPriorities[n], o.GetObserverId());
            } else {
                m.UnregisterObserver(o, SettingsInstanceId(SETTINGS_CURRENT), Key(F(9)),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorities[n]);
                standing.erase({kPriorities[n], o.GetObserverId()});
            }
            log.clear();
            m.AddFeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT), Key(F(9)),
                                           FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
            m.NotifyObservers();
            std::vector<std::pair<unsigned, unsigned>> served;
            for (const Delivery& d : log)
                served.emplace_back(d.priority, d.observerId);
            const std::vector<std::pair<unsigned, unsigned>> expected(standing.begin(), standing.end());
            EXPECT_EQ(served, expected) << "after " << step;
            EXPECT_EQ(m.GetNumberOfExactSubjects(), standing.empty() ? 0u : 1u);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The loop guard's drops are written to the debug facility.
// ---------------------------------------------------------------------------
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/Registry.h"
#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/DebugMessageManager.h"

namespace {

TEST(NotifyLoopGuard, DropIsReportedToTheDebugFacility)
{
    char pattern[] = "/tmp/kovra-notify-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const char* previous = std::getenv("KOVRA_ROOT");
    const std::string previousRoot = previous ? previous : "";
    ::setenv("KOVRA_ROOT", pattern, 1);
    plat::ResetRegistryForTests();
    const CKString component(u"NotifyLoopGuardTest");
    const CKString key = DebugMessageConfig::GetComponentKeyPath(component);
    DebugMessageManager::SetComponentName(component);
    ASSERT_TRUE(DebugMessageConfig::WriteDword(key, u"DebugMessagesEnabled", 1));
    ASSERT_TRUE(DebugMessageConfig::WriteString(key, u"DebugMessageCategories", u"0x400"));
    DebugMessageManager::ReloadConfiguration();

    {
        FeatureChangeObserverManager m(CKString(u"loop"));
        std::vector<Delivery> l;
        RecordingObserver looping(l);
        m.RegisterObserver(looping, SETTINGS_CURRENT, Key(F(1000)), FEAT_CHANGE_VALUE_CHANGED,
                           OBSERVER_PRIORITY_FEATURE_SYNC);
        looping.action = [&](const INotification&) {
            m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1000)), FEAT_CHANGE_VALUE_CHANGED);
        };
        m.AddFeatureChangeNotification(SETTINGS_CURRENT, Key(F(1000)), FEAT_CHANGE_VALUE_CHANGED);
        m.NotifyObservers();
        EXPECT_EQ(l.size(), 12u);
    }

    const std::filesystem::path log = std::filesystem::path(pattern) / "logs" / "NotifyLoopGuardTest.log";
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("feedback loop"), std::string::npos) << text.str();

    DebugMessageManager::SetComponentName(CKString());
    if (previous)
        ::setenv("KOVRA_ROOT", previousRoot.c_str(), 1);
    else
        ::unsetenv("KOVRA_ROOT");
    plat::ResetRegistryForTests();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

// Withdrawing and restoring registrations (the fast path of an observer
// keeping its own writes away) ends every step exactly as unregistering and
// registering again would: the same deliveries in the same order, the same
// subject counts, also with other observers on the same subjects, expanded
// registrations, removals during a send and purges in between.
TEST(NotifyWithdrawal, EndsEveryStepAsUnregisteringAndRegisteringAgain)
{
    struct Snapshot {
        std::vector<std::pair<size_t, std::vector<int32_t>>> deliveries;  // (observer index, features)
        size_t exact, wildcards;
        bool any;
        bool operator==(const Snapshot&) const = default;
    };
    auto run = [](bool fast) {
        constexpr unsigned kSync = OBSERVER_PRIORITY_FEATURE_SYNC;
        constexpr unsigned kNow = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
        FeatureChangeObserverManager manager{CKString(u"withdrawal")};
        std::vector<Delivery> log;
        RecordingObserver own(log), bystander(log), trigger(log);
        const std::vector<std::pair<SettingsEnum, SharedPtr<SettingIdWithContext>>> watched = {
            {SETTINGS_CURRENT, Key(F(5))}, {SETTINGS_CURRENT, Key(FEATURE_ANY)}, {SETTINGS_ANY, Key(F(6))}};
        auto withdraw = [&] {
            for (const auto& [instance, key] : watched) {
                if (fast)
                    manager.WithdrawObserver(own, instance, *key, FEAT_CHANGE_VALUE_CHANGED, kSync);
                else
                    manager.UnregisterObserver(own, instance, key, FEAT_CHANGE_VALUE_CHANGED, kSync);
            }
        };
        auto restore = [&] {
            for (const auto& [instance, key] : watched) {
                if (fast)
                    manager.RestoreObserver(own, instance, *key, FEAT_CHANGE_VALUE_CHANGED, kSync);
                else
                    manager.RegisterObserver(own, instance, SharedPtr<SettingIdWithContext>(key->Clone().release()),
                                             FEAT_CHANGE_VALUE_CHANGED, kSync);
            }
        };
        std::vector<Snapshot> steps;
        auto snap = [&] {
            manager.NotifyObservers();
            Snapshot s{{}, manager.GetNumberOfExactSubjects(), manager.GetNumberOfWildcardSubjects(),
                       manager.HasObservers()};
            for (const Delivery& d : log) {
                const size_t who = d.observerId == own.GetObserverId() ? 0 : d.observerId == bystander.GetObserverId() ? 1 : 2;
                s.deliveries.emplace_back(who, d.features);
            }
            log.clear();
            steps.push_back(s);
        };
        auto change = [&](int32_t feature, SettingsEnum instance = SETTINGS_CURRENT) {
            manager.AddFeatureChangeNotification(instance, Key(F(feature)), FEAT_CHANGE_VALUE_CHANGED);
        };
        for (const auto& [instance, key] : watched)
            manager.RegisterObserver(own, instance, key, FEAT_CHANGE_VALUE_CHANGED, kSync);
        manager.RegisterObserver(bystander, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, kSync);
        manager.RegisterObserver(trigger, SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED, kNow);
        snap();

        // Withdrawn: nothing reaches the observer; the bystander still hears 5.
        withdraw();
        change(5), change(6, SETTINGS_TEMP), change(9);
        snap();
        // Restored: everything reaches it again, in the same order.
        restore();
        change(5), change(6, SETTINGS_TEMP), change(9);
        snap();

        // Withdrawn, then a removal on the shared subject during a send
        // purges that subject's set; restoring registers what was purged.
        withdraw();
        trigger.action = [&](const INotification&) {
            manager.UnregisterObserver(bystander, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, kSync);
        };
        change(7);
        snap();
        change(5);
        snap();  // subject 5 has only the withdrawn entry: counted absent
        restore();
        change(5), change(9);
        snap();

        // Withdrawals and restores made during a send.
        trigger.action = [&](const INotification&) {
            withdraw();
            change(5);
            restore();
            change(9);
        };
        change(7);
        snap();
        trigger.action = nullptr;

        // A plain registration of a withdrawn entry, then a second restore.
        withdraw();
        manager.RegisterObserver(own, SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED, kSync);
        change(5), change(9);
        snap();
        restore();
        restore();
        change(5), change(6, static_cast<SettingsEnum>(SETTINGS_CURRENT + 3)), change(9);
        snap();

        // Everything away: withdrawn entries do not count as observers.
        withdraw();
        manager.UnregisterObserver(trigger, SETTINGS_CURRENT, Key(F(7)), FEAT_CHANGE_VALUE_CHANGED, kNow);
        snap();
        restore();
        withdraw();
        snap();
        return steps;
    };
    const std::vector<Snapshot> slow = run(false);
    const std::vector<Snapshot> fast = run(true);
    ASSERT_EQ(slow.size(), fast.size());
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_TRUE(slow[i] == fast[i]) << "step " << i;
    EXPECT_FALSE(fast.back().any);
    EXPECT_EQ(fast[2].deliveries.size(), 2u);  // the observer and the bystander, one bundle each
}

} // namespace
