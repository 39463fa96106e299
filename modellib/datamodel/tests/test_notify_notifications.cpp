// Notification vocabulary, subjects, notifications and bundles.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/EventObserverSubject.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/tests/test_notify_support.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using notifytest::F;
using notifytest::Key;

namespace {

// Wildcard matching of feature changes is checked as a table, where each row gives a pair of ids
// and the result expected from the two-sided match and from the one that honours wildcards only on
// the right.
TEST(NotifyIds, FeatureChangeWildcardRules)
{
    // The match is not plain set membership. FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED
    // covers FEAT_CHANGE_VALUE_CHANGED but not the one change it excludes, whichever side it
    // stands on, while FEAT_CHANGE_ANY covers that change too. A row such as ANY against
    // VALUE_CHANGED gives true, false because its wildcard is on the left. Two concrete ids match
    // only when they are the same.
    struct Case {
        FeatureChangeEnum left, right;
        bool both, onlyRight;
    } cases[] = {
        {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, false, false},
        {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_VALUE_CHANGED, true, false},
        {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, false, false},
        {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY, true, true},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true, true},
        {FEAT_CHANGE_ANY, FEAT_CHANGE_VALUE_CHANGED, true, false},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_STATE_CHANGED, false, false},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_VALUE_CHANGED, true, true},
    };
    for (const Case& c : cases) {
        // The streamed ids identify the failing row, since all rows share these two assertions.
        EXPECT_EQ(FeatureChangeId(c.left).IsEqualWithWildcards(c.right), c.both) << c.left << " " << c.right;
        EXPECT_EQ(FeatureChangeId(c.left).IsEqualWithWildcardsOnlyOnRight(c.right), c.onlyRight)
            << c.left << " " << c.right;
    }
}

TEST(NotifyIds, EventWildcardsAndNames)
{
    // A default-constructed EventId acts as the wildcard. The one-sided match therefore accepts it
    // on the right and rejects it on the left, while the two-sided match accepts it in both
    // places.
    const EventId e(static_cast<EventEnum>(21005));
    EXPECT_TRUE(e.IsEqualWithWildcardsOnlyOnRight(EventId()));
    EXPECT_FALSE(EventId().IsEqualWithWildcardsOnlyOnRight(e));
    EXPECT_TRUE(e.IsEqualWithWildcards(EventId()));
    EXPECT_TRUE(EventId().IsEqualWithWildcards(e));

    // A number without a named event yields the text UNKNOWN! instead of failing, so display code
    // can be handed any value cast to the enum.
    EXPECT_EQ(EventId::GetDebugDisplayString(static_cast<EventEnum>(21013)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(EventId::GetDebugDisplayString(EVENT_NO_MORE_EVENTS), CKString(u"EVENT_NO_MORE_EVENTS"));
    EXPECT_EQ(EventId::GetDebugDisplayString(EVENT_SETTINGS_UNDO_STATE_CHANGED),
              CKString(u"EVENT_SETTINGS_UNDO_STATE_CHANGED"));
    // These two pin enumerator values. Inserting or removing an enumerator ahead of them without
    // an explicit value would shift the numbers and fail here.
    EXPECT_EQ(static_cast<int>(EVENT_SETTINGS_LIST_ITEMS_DELETED), 21065);
    EXPECT_EQ(static_cast<int>(EVENT_WILL_SEND_DRIVER_INITIATED_APPLY), 21166);
    EXPECT_EQ(EventId::GetDebugDisplayString(static_cast<EventEnum>(21182)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(FeatureChangeId::GetDebugDisplayString(static_cast<FeatureChangeEnum>(22016)), CKString(u"UNKNOWN!"));
    // The dump form with false gives the type name and the number, 22003 for
    // FEAT_CHANGE_VALUE_CHANGED, and not the enumerator's name.
    EXPECT_EQ(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED).GetDumpDisplayString(false),
              CKString(u"FeatureChangeId=22003"));
    EXPECT_EQ(GetObserverPriorityDebugDisplayString(26020), CKString(u"OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS"));
    EXPECT_EQ(GetObserverPriorityDebugDisplayString(26000), CKString(u"UNKNOWN!"));
}

TEST(NotifySubjects, HashIsTheSchrageStep)
{
    // The expected results are fixed numbers, so any change in the arithmetic, the order of the
    // arguments or the integer widths shows up even if the hash remains consistent with itself.
    EXPECT_EQ(FeatureChangeObserverSubject::ComputeHash(0, 22003, 23002), 1660221950u);
    // Negative intermediate values wrap and are folded back.
    EXPECT_EQ(FeatureChangeObserverSubject::ComputeHash(0xFFFFFFF0u, 22003, 23002), 1659953038u);
    const FeatureChangeObserverSubject s(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    // A subject's hash is built from the checksum of its setting, its change (22003) and its
    // settings instance (23002), in that order. Equal subjects built from separate key objects can
    // hash alike because the checksum comes from the setting's content, not its address.
    EXPECT_EQ(s.GetHashValue(), FeatureChangeObserverSubject::ComputeHash(
                                    Key(F(5))->GetSettingIdWithContextChecksum(), 22003, 23002));
    EXPECT_EQ(s.GetPrimaryEnum(), 5);
    EXPECT_FALSE(s.HasWildcards());
    // A wildcard in any one of the three parts is enough: the settings instance, the change or the
    // setting itself. Each of these lines makes just one part a wildcard.
    EXPECT_TRUE(FeatureChangeObserverSubject(SETTINGS_ANY, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED).HasWildcards());
    EXPECT_TRUE(FeatureChangeObserverSubject(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_ANY).HasWildcards());
    EXPECT_TRUE(FeatureChangeObserverSubject(SETTINGS_CURRENT, Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED)
                    .HasWildcards());
}

TEST(NotifySubjects, CapabilitySettingBecomesItsFeature)
{
    const FeatureIdWithContext feature(FeatureId(F(9)));
    const SharedPtr<SettingIdWithContext> cap(new CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_FEATURES));
    // Building a notification on a capability can rewrite both of its parts. Here the capability
    // of feature 9 is replaced by feature 9 itself, and the general value change becomes the
    // specific FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED.
    const FeatureChangeNotification valueChanged(SETTINGS_CURRENT, cap, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(valueChanged.GetSettingIdWithContext().GetAttributeIdType(), AttributeId::E_FEATURE_ID);
    EXPECT_TRUE(valueChanged.GetSettingIdWithContext().IsEqual(feature));
    EXPECT_EQ(valueChanged.GetFeatureChangeId(), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);

    // Only a value change is translated. A state change on the same capability keeps its own id.
    const FeatureChangeNotification stateChanged(SETTINGS_CURRENT, cap, FEAT_CHANGE_STATE_CHANGED);
    EXPECT_EQ(stateChanged.GetFeatureChangeId(), FEAT_CHANGE_STATE_CHANGED);

    // The capability type selects the new change id. CAPTYPE_INT_RANGE has no specific one here
    // and stays a value change, while CAPTYPE_REQUIRED_FEATURES gets its own.
    const SharedPtr<SettingIdWithContext> range(new CapabilityIdWithContext(feature, CAPTYPE_INT_RANGE));
    EXPECT_EQ(FeatureChangeNotification(SETTINGS_CURRENT, range, FEAT_CHANGE_VALUE_CHANGED).GetFeatureChangeId(),
              FEAT_CHANGE_VALUE_CHANGED);
    const SharedPtr<SettingIdWithContext> required(new CapabilityIdWithContext(feature, CAPTYPE_REQUIRED_FEATURES));
    EXPECT_EQ(FeatureChangeNotification(SETTINGS_CURRENT, required, FEAT_CHANGE_VALUE_CHANGED).GetFeatureChangeId(),
              FEAT_CHANGE_REQUIRED_FEATURES_CHANGED);
}

// The registries key subjects by IsEqual and order them by LessThan: the
// two must agree (equal exactly when neither orders first), and the one-pass
// order of feature-change subjects must be LessThan's.
TEST(NotifySubjects, EqualExactlyWhenNeitherOrdersFirst)
{
    // Subjects that are equal, nearly equal or of different kinds go into one list, and each is
    // compared with every other in both directions. The position in the list matters, because the
    // table of equal pairs refers to it.
    const FeatureIdWithContext feature(FeatureId(F(9)));
    const SharedPtr<SettingIdWithContext> cap(new CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_FEATURES));
    const SharedPtr<SettingIdWithContext> f5 = Key(F(5));
    std::vector<std::unique_ptr<IObserverSubject>> subjects;
    auto fc = [&subjects](SettingsEnum instance, const SharedPtr<SettingIdWithContext>& setting,
                          FeatureChangeEnum change) {
        subjects.push_back(std::make_unique<FeatureChangeObserverSubject>(instance, setting, change));
    };
    fc(SETTINGS_CURRENT, f5, FEAT_CHANGE_VALUE_CHANGED);
    fc(SETTINGS_CURRENT, f5, FEAT_CHANGE_VALUE_CHANGED);            // the same setting object
    fc(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);     // an equal copy
    fc(SETTINGS_CAPABILITIES, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    fc(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_STATE_CHANGED);
    fc(SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED);
    fc(SETTINGS_CURRENT, Key(F(5), F(6)), FEAT_CHANGE_VALUE_CHANGED);  // a longer key
    fc(SETTINGS_CURRENT, Key(F(6), F(5)), FEAT_CHANGE_VALUE_CHANGED);
    fc(SETTINGS_CURRENT, cap, FEAT_CHANGE_VALUE_CHANGED);           // becomes feature 9, change 22010
    fc(SETTINGS_CURRENT, Key(F(9)), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
    // Plain equality does not apply wildcards: this subject is at index 10 and appears in no equal
    // pair, although its ANY parts would cover several of the others.
    fc(SETTINGS_ANY, Key(F(5)), FEAT_CHANGE_ANY);
    subjects.push_back(std::make_unique<EventObserverSubject>(EventId(EVENT_DRIVER_UI_ADD)));
    subjects.push_back(std::make_unique<EventObserverSubject>(EventId(EVENT_DRIVER_UI_ADD)));
    subjects.push_back(std::make_unique<EventObserverSubject>(EventId(EVENT_DRIVER_UI_REMOVE)));

    // The pairs (by index) that are one subject.
    const std::set<std::pair<size_t, size_t>> same = {{0, 1}, {0, 2}, {1, 2}, {8, 9}, {11, 12}};
    // The full square is walked, 14 by 14, so each pair is tested both ways round and each subject
    // is also tested against itself.
    for (size_t i = 0; i < subjects.size(); ++i) {
        for (size_t j = 0; j < subjects.size(); ++j) {
            const IObserverSubject& a = *subjects[i];
            const IObserverSubject& b = *subjects[j];
            // The table lists each pair with the smaller index first, so the indices are sorted
            // before the lookup. For i = 2 and j = 0 the key is {0, 2}, which is found, so the two
            // must be equal.
            const bool equal = i == j || same.count({std::min(i, j), std::max(i, j)}) != 0;
            EXPECT_EQ(a.IsEqual(b), equal) << i << " " << j;
            EXPECT_EQ(!a.LessThan(b) && !b.LessThan(a), equal) << i << " " << j;
            if (!equal) {
                // For unequal subjects exactly one direction may be less. Both true would break
                // the ordering a sorted container relies on, and both false would make it treat
                // them as the same key.
                EXPECT_NE(a.LessThan(b), b.LessThan(a)) << i << " " << j;
            }
            const auto* fa = dynamic_cast<const FeatureChangeObserverSubject*>(&a);
            const auto* fb = dynamic_cast<const FeatureChangeObserverSubject*>(&b);
            // Compare is asked only when both are feature-change subjects; pairs that involve an
            // event subject are covered by IsEqual and LessThan alone.
            if (fa && fb) {
                // The sign carries the whole answer: zero must mean equal, and negative must mean
                // that the left one orders first. A caller can then use one call in place of two
                // LessThan calls.
                const int order = fa->Compare(*fb);
                EXPECT_EQ(order == 0, equal) << i << " " << j;
                EXPECT_EQ(order < 0, a.LessThan(b)) << i << " " << j;
            }
        }
    }
}

TEST(NotifyNotifications, EventEqualityIgnoresTheParameter)
{
    // Only the addresses of these two matter. They give the notifications different parameters
    // while the event stays the same.
    int a = 0, b = 0;
    const EventNotification n1(EVENT_DRIVER_UI_ADD, &a);
    const EventNotification n2(EVENT_DRIVER_UI_ADD, &b);
    EXPECT_TRUE(n1.IsEqual(n2));
    EXPECT_FALSE(n1.LessThan(n2));
    EXPECT_FALSE(n1.IsEqual(EventNotification(EVENT_DRIVER_UI_REMOVE)));
    EXPECT_EQ(n1.Clone()->IsEqual(n1), true);
    // The clone carries the same parameter pointer, not a copy of the int behind it, so the
    // pointee has to outlive the clones that use it.
    EXPECT_EQ(static_cast<EventNotification&>(*n1.Clone()).GetParam(), &a);

    const FeatureIdWithContext f5(FeatureId(F(5))), f6(FeatureId(F(6)));
    // Unlike the parameter above, the feature does count for equality and order, so a bundle would
    // keep both of these even though they carry the same event.
    const EventWithFeatureNotification w5(EVENT_DRIVER_UI_ADD, f5), w6(EVENT_DRIVER_UI_ADD, f6);
    EXPECT_FALSE(w5.IsEqual(w6));
    EXPECT_TRUE(w5.LessThan(w6));
    EXPECT_FALSE(w6.LessThan(w5));
    // Wildcard matching looks at the event only.
    EXPECT_TRUE(w5.IsEqualWithWildcards(w6));
    EXPECT_EQ(w5.GetFeatureEnum(), 5);
}

TEST(NotifyBundles, DuplicatesCollapseAndRegisteredSettingsDistinguish)
{
    NotificationBundle bundle;
    const FeatureChangeNotification n(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    bundle.AddNotification(n);
    bundle.AddNotification(n);
    EXPECT_EQ(bundle.GetNumberOfNotifications(), 1u);

    // Both start as copies of the notification already in the bundle and differ from it only in
    // the setting recorded from the matching registered subject: feature 5 for one, the wildcard
    // feature for the other.
    FeatureChangeNotification registeredA(n), registeredB(n);
    registeredA.ProcessMatchingRegisteredObserverSubject(
        FeatureChangeObserverSubject(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
    registeredB.ProcessMatchingRegisteredObserverSubject(
        FeatureChangeObserverSubject(SETTINGS_CURRENT, Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED));
    ASSERT_NE(registeredA.GetOriginallyRegisteredSetting(), nullptr);
    bundle.AddNotification(registeredA);
    bundle.AddNotification(registeredB);
    // The bundle now holds the plain one and the two with a registered setting. The recorded
    // setting is thus part of a notification's identity, and observers registered in different
    // ways get separate entries.
    EXPECT_EQ(bundle.GetNumberOfNotifications(), 3u);
    // The absent registered setting orders first.
    EXPECT_EQ((*bundle.GetNotificationSet().begin())->IsEqual(n), true);

    // Copies share the notification objects.
    const NotificationBundle copy(bundle);
    // Since the pointers are the same, a change made to a held notification through one bundle
    // would be visible through the other.
    EXPECT_EQ(copy.GetNotificationSet().begin()->get(), bundle.GetNotificationSet().begin()->get());
    EXPECT_TRUE(copy.IsEqual(bundle));
}

// Whatever order they arrive in, a bundle holds each notification once (the
// first of equal ones) in LessThan order: in-order additions are appended,
// out-of-order ones and repeats (of the last one or of an earlier one) are
// placed or dropped by a search.
TEST(NotifyBundles, AdditionsInAnyOrderHoldEachNotificationOnceInOrder)
{
    // Shared pointers are used so that the test keeps the address of each object it adds and can
    // later tell which of several equal ones the bundle kept.
    auto made = [](int32_t feature, FeatureChangeEnum change) {
        return SharedPtr<Notification>(new FeatureChangeNotification(SETTINGS_CURRENT, Key(F(feature)), change));
    };
    // The first case adds six notifications but only four distinct ones, feature 5 with two
    // different changes plus 6 and 7. The second also leaves four of six, and the third three of
    // five.
    const std::vector<std::vector<SharedPtr<Notification>>> cases = {
        {made(5, FEAT_CHANGE_VALUE_CHANGED), made(6, FEAT_CHANGE_VALUE_CHANGED), made(5, FEAT_CHANGE_VALUE_CHANGED),
         made(7, FEAT_CHANGE_STATE_CHANGED), made(6, FEAT_CHANGE_VALUE_CHANGED), made(5, FEAT_CHANGE_STATE_CHANGED)},
        {made(9, FEAT_CHANGE_VALUE_CHANGED), made(8, FEAT_CHANGE_VALUE_CHANGED), made(7, FEAT_CHANGE_VALUE_CHANGED),
         made(7, FEAT_CHANGE_VALUE_CHANGED), made(10, FEAT_CHANGE_VALUE_CHANGED), made(8, FEAT_CHANGE_VALUE_CHANGED)},
        {made(1, FEAT_CHANGE_VALUE_CHANGED), made(2, FEAT_CHANGE_VALUE_CHANGED), made(3, FEAT_CHANGE_VALUE_CHANGED),
         made(3, FEAT_CHANGE_VALUE_CHANGED), made(1, FEAT_CHANGE_VALUE_CHANGED)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        NotificationBundle bundle;
        std::vector<const Notification*> expected;
        for (const SharedPtr<Notification>& n : cases[c]) {
            bundle.AddNotification(n);
            // A linear search serves as the plain model of the bundle: a notification is taken
            // only if no earlier one equals it, so the first arrival stays.
            if (std::none_of(expected.begin(), expected.end(), [&n](const Notification* e) { return e->IsEqual(*n); }))
                expected.push_back(n.get());
        }
        std::sort(expected.begin(), expected.end(),
                  [](const Notification* a, const Notification* b) { return a->LessThan(*b); });
        std::vector<const Notification*> held;
        for (const auto& n : bundle.GetNotificationSet())
            held.push_back(n.get());
        // Comparing pointers checks order, count and identity at once. A bundle that replaced a
        // held notification with a later equal one would fail here.
        EXPECT_EQ(held, expected);
    }
}

// Feature changes added after a notification of another kind (to the bundle
// or to a copy of it) are compared with it as that kind says: each one is
// held, in order among themselves when they come in order.
TEST(NotifyBundles, FeatureChangesAfterAnotherKindAreComparedAsIt)
{
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied);
        NotificationBundle original;
        original.AddNotification(SharedPtr<Notification>(new EventNotification(EVENT_DRIVER_UI_ADD)));
        NotificationBundle copy(original);
        // Both rounds run the same steps, first on the bundle that received the event and then on
        // a copy of it, so whatever a bundle remembers about its contents has to hold after
        // copying.
        NotificationBundle& bundle = copied ? copy : original;
        std::vector<SharedPtr<Notification>> changes;
        for (const int32_t feature : {5, 6, 7})
            changes.emplace_back(new FeatureChangeNotification(SETTINGS_CURRENT, Key(F(feature)),
                                                               FEAT_CHANGE_VALUE_CHANGED));
        // The changes are sorted with their own LessThan first, because the order of feature
        // numbers need not be the order of the notifications.
        std::sort(changes.begin(), changes.end(),
                  [](const auto& a, const auto& b) { return a->LessThan(*b); });
        for (const auto& change : changes)
            bundle.AddNotification(change);
        std::vector<const Notification*> held, expected;
        // The event is counted apart from the changes, so its place among them is left open; only
        // the relative order of the changes is asserted.
        size_t events = 0;
        for (const auto& n : bundle.GetNotificationSet()) {
            if (dynamic_cast<const EventNotification*>(n.get()))
                ++events;
            else
                held.push_back(n.get());
        }
        for (const auto& change : changes)
            expected.push_back(change.get());
        EXPECT_EQ(events, 1u);
        EXPECT_EQ(held, expected);
    }
}

// The iterator walks in order; Discard removes the notification at its
// position (the one GetNext would give next) and leaves it at the end.
TEST(NotifyBundles, IteratorDiscardRemovesTheNextOne)
{
    NotificationBundle bundle;
    // They are added as 7, 5, 6, and the actual order is then read back from the bundle instead of
    // being assumed.
    for (int32_t f : {7, 5, 6})
        bundle.AddNotification(FeatureChangeNotification(SETTINGS_CURRENT, Key(F(f)), FEAT_CHANGE_VALUE_CHANGED));
    std::vector<const Notification*> before;
    for (const auto& n : bundle.GetNotificationSet())
        before.push_back(n.get());
    ASSERT_EQ(before.size(), 3u);
    NotificationBundleIterator it = bundle.GetIterator();
    EXPECT_EQ(&it.GetNext(), before[0]);
    // One GetNext has already passed before[0], so this removes before[1]. The notification just
    // returned stays in the bundle.
    it.Discard();
    // The iterator reports its end although before[2] is still held. Code that wants to go on
    // after a Discard needs a new iterator.
    EXPECT_FALSE(it.MoreNotifications());
    EXPECT_THROW(it.GetNext(), ExceptionIteratorOutOfBounds);
    std::vector<const Notification*> left;
    for (const auto& n : bundle.GetNotificationSet())
        left.push_back(n.get());
    // The pointer to the removed notification is left out, as it may no longer point to a live
    // object.
    EXPECT_EQ(left, (std::vector<const Notification*>{before[0], before[2]}));
}

TEST(NotifyBundles, OrderAgainstBundlesAndSingles)
{
    const NotificationBundle empty1, empty2;
    const FeatureChangeNotification n(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED);
    // An empty bundle orders before a single notification, and two empty ones are equal with
    // neither ordering first.
    EXPECT_TRUE(empty1.LessThan(n));
    EXPECT_TRUE(empty1.IsEqual(empty2));
    EXPECT_FALSE(empty1.LessThan(empty2));

    // Two holds everything in one plus another notification. Which of its two comes first depends
    // on their order, so the next check asks only that exactly one bundle be the lesser.
    NotificationBundle one, two;
    one.AddNotification(n);
    two.AddNotification(n);
    two.AddNotification(FeatureChangeNotification(SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED));
    // A bundle that ends first is the lesser, unless its elements decide.
    EXPECT_NE(one.LessThan(two), two.LessThan(one));
    EXPECT_FALSE(one.IsEqual(two));
    EXPECT_TRUE(empty1.LessThan(one));
    EXPECT_FALSE(one.LessThan(empty1));
}

TEST(NotifyBundles, IteratorBoundsAndDiscard)
{
    NotificationBundle bundle;
    bundle.AddNotification(FeatureChangeNotification(SETTINGS_CURRENT, Key(F(5)), FEAT_CHANGE_VALUE_CHANGED));
    bundle.AddNotification(FeatureChangeNotification(SETTINGS_CURRENT, Key(F(6)), FEAT_CHANGE_VALUE_CHANGED));
    NotificationBundleIterator it = bundle.GetIterator();
    int seen = 0;
    while (it.MoreNotifications()) {
        it.GetNext();
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    // At the end both GetNext and Discard throw, and neither returns a placeholder or silently
    // does nothing. Callers have to ask MoreNotifications first.
    EXPECT_THROW(it.GetNext(), ExceptionIteratorOutOfBounds);
    EXPECT_THROW(it.Discard(), ExceptionIteratorOutOfBounds);

    NotificationBundleIterator first = bundle.GetIterator();
    // Discard needs no GetNext before it. On a fresh iterator it removes the first of the two
    // notifications, leaving one in the bundle and the iterator at its end.
    first.Discard();
    EXPECT_FALSE(first.MoreNotifications());
    EXPECT_EQ(bundle.GetNumberOfNotifications(), 1u);
}

} // namespace
