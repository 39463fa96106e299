// Wildcard registrations of an observer manager: a send reaches exactly the
// registrations that match its subject, in the order of the registry, also
// after registrations come and go.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/tests/test_notify_support.h"

using namespace DataModelIds;
using notifytest::Delivery;
using notifytest::RecordingObserver;

namespace {

// Each test registers recording observers on wildcard paths, sends one change through the manager
// and turns the logged observer ids back into registration names. That list is checked twice:
// sorted, against names written by hand, and in delivery order, against a reference that sorts the
// live registrations with LessThan and keeps those the sent subject matches. The hand-written
// names guard the matching rule, the reference guards the order. The first two tests share a
// fixture and vary the path; the last one keeps its own tables and also varies the instance and
// the kind of change.
constexpr int32_t kAny = FEATURE_ANY;

// Builds a fresh key with the features pushed outermost first; the returned pointer owns it. An
// empty list gives a key without entries, which the path table uses as a case of its own.
SharedPtr<SettingIdWithContext> Path(const std::vector<int32_t>& features)
{
    auto* key = new FeatureIdWithContext();
    for (int32_t f : features)
        key->PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
    return SharedPtr<SettingIdWithContext>(key);
}

class WildcardIndex : public ::testing::Test {
protected:
    // The observer sits behind a pointer so that its address, which the manager was given, stays
    // the same when the vector grows and moves its entries. A null observer marks a registration
    // that was taken back.
    struct Registration {
        std::string name;
        SharedPtr<SettingIdWithContext> path;
        std::unique_ptr<RecordingObserver> observer;
    };

    void Register(const std::string& name, const std::vector<int32_t>& path)
    {
        Registration r{name, Path(path), std::make_unique<RecordingObserver>(log)};
        manager.RegisterObserver(*r.observer, SETTINGS_CURRENT, r.path, FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        registrations.push_back(std::move(r));
    }
    // Takes back each live registration of that name but keeps its entry in the vector. Nothing is
    // erased, so positions stay valid even when this runs from an observer's action in the middle
    // of a send.
    void Unregister(const std::string& name)
    {
        for (Registration& r : registrations)
            if (r.name == name && r.observer) {
                // The call names the same instance, path, kind of change and priority as Register
                // did. It comes before the reset, so the manager is told while the observer still
                // exists.
                manager.UnregisterObserver(*r.observer, SETTINGS_CURRENT, r.path, FEAT_CHANGE_VALUE_CHANGED,
                                           OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
                r.observer.reset();
            }
    }
    // The names of the registrations one change of the path reaches, in
    // delivery order.
    std::vector<std::string> Send(const std::vector<int32_t>& path)
    {
        log.clear();
        // The log is read as soon as this call returns, which relies on the immediate priority
        // that Register asks for.
        manager.AddFeatureChangeNotification(SETTINGS_CURRENT, Path(path), FEAT_CHANGE_VALUE_CHANGED);
        std::vector<std::string> names;
        // One name is added for each delivery, so an observer reached twice shows up twice and
        // fails the comparison. A delivery to an observer unregistered since then adds no name.
        for (const Delivery& d : log)
            for (const Registration& r : registrations)
                if (r.observer && r.observer->GetObserverId() == d.observerId)
                    names.push_back(r.name);
        return names;
    }
    // What a walk over every registration in the registry's order finds.
    std::vector<std::string> Walk(const std::vector<int32_t>& path) const
    {
        const FeatureChangeObserverSubject sent(SettingsInstanceId(SETTINGS_CURRENT), Path(path),
                                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
        std::vector<std::pair<std::unique_ptr<FeatureChangeObserverSubject>, std::string>> live;
        // The subjects are built anew from the live entries, independently of what the manager
        // holds. They are held by pointer, so sorting moves pointers and not subjects.
        for (const Registration& r : registrations)
            if (r.observer)
                live.emplace_back(std::make_unique<FeatureChangeObserverSubject>(
                                      SettingsInstanceId(SETTINGS_CURRENT), r.path,
                                      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)),
                                  r.name);
        // Two live registrations with equal subjects would have no defined order here, so the
        // tests keep the live paths distinct.
        std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first->LessThan(*b.first); });
        std::vector<std::string> names;
        // The sent subject stands on the left, where an any entry is no wildcard. Sending any,
        // media therefore matches "any" and "any/media" but not "cover/any/media".
        for (const auto& [subject, name] : live)
            if (sent.IsEqualWithWildcardsOnlyOnRight(*subject))
                names.push_back(name);
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    FeatureChangeObserverManager manager{CKString(u"DataModelFeatureChangeObserverManager")};
    // Declared before the registrations, so it is destroyed after the observers that write into
    // it.
    std::vector<Delivery> log;
    std::vector<Registration> registrations;
};

} // namespace

TEST_F(WildcardIndex, SendsReachTheMatchingRegistrationsInRegistryOrder)
{
    Register("any/media", {kAny, FEATURE_MEDIA});
    Register("any/col/key", {kAny, FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY});
    Register("any", {kAny});
    Register("cover/any/media", {FEATURE_COVER_BACK, kAny, FEATURE_MEDIA});
    Register("any/col/any", {kAny, FEATURE_MEDIA_COL, kAny});
    // Concrete first entries: only a setting that starts with that entry is reached.
    Register("cover/any", {FEATURE_COVER_BACK, kAny});
    Register("col/any", {FEATURE_MEDIA_COL, kAny});
    Register("col/any/type", {FEATURE_MEDIA_COL, kAny, FEATURE_MEDIA_TYPE});
    // All eight paths differ and hold an any entry, so each counts as a wildcard subject.
    EXPECT_EQ(manager.GetNumberOfWildcardSubjects(), 8u);

    struct Case {
        std::vector<int32_t> path;
        std::vector<std::string> reached;  // in name order
    };
    // An any entry stands for a run of entries that may be empty. "col/any/type" is reached by
    // col, type (empty run) and by col, media, type (a run of one). What follows the wildcard must
    // still end the path: media, copies does not reach "any/media". The empty path reaches "any"
    // alone.
    const Case cases[] = {
        {{FEATURE_MEDIA}, {"any", "any/media"}},
        {{FEATURE_COVER_BACK, FEATURE_MEDIA}, {"any", "any/media", "cover/any", "cover/any/media"}},
        {{FEATURE_COVER_BACK, FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY},
         {"any", "any/col/any", "any/col/key", "cover/any"}},
        {{FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}, {"any", "any/col/any", "col/any", "col/any/type"}},
        {{FEATURE_MEDIA_COL, FEATURE_MEDIA, FEATURE_MEDIA_TYPE}, {"any", "any/col/any", "col/any", "col/any/type"}},
        {{FEATURE_MEDIA_TYPE}, {"any"}},
        {{FEATURE_COVER_BACK}, {"any", "cover/any"}},
        {{kAny, FEATURE_MEDIA}, {"any", "any/media"}},
        {{FEATURE_MEDIA, FEATURE_COPIES}, {"any"}},
        {{}, {"any"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        const std::vector<std::string> reached = Send(c.path);
        // Sorted works on a copy, so the delivery order is still there for the next check.
        EXPECT_EQ(Sorted(reached), c.reached);
        EXPECT_EQ(reached, Walk(c.path));
    }
}

TEST_F(WildcardIndex, RegistrationsThatGoAndComeBackAreFollowed)
{
    Register("any/media", {kAny, FEATURE_MEDIA});
    Register("any", {kAny});
    Register("cover/any/media", {FEATURE_COVER_BACK, kAny, FEATURE_MEDIA});
    Unregister("any/media");
    Unregister("any");
    // With "any" and "any/media" gone, the path is matched only through its cover entry; media
    // alone then reaches nothing.
    EXPECT_EQ(Send({FEATURE_COVER_BACK, FEATURE_MEDIA}), std::vector<std::string>{"cover/any/media"});
    EXPECT_TRUE(Send({FEATURE_MEDIA}).empty());

    // The same path as the removed registration, under a new name, so a delivery can be told from
    // one to the old observer.
    Register("any/media again", {kAny, FEATURE_MEDIA});
    const std::vector<std::string> reached = Send({FEATURE_COVER_BACK, FEATURE_MEDIA});
    EXPECT_EQ(Sorted(reached), (std::vector<std::string>{"any/media again", "cover/any/media"}));
    EXPECT_EQ(reached, Walk({FEATURE_COVER_BACK, FEATURE_MEDIA}));

    // A registration removed during a send is purged afterwards and not
    // reached again.
    registrations.back().observer->action = [this](const INotification&) { Unregister("cover/any/media"); };
    // The result is not checked: whether the removed observer was reached first depends on the
    // registry's order, and Send drops its name in either case.
    Send({FEATURE_COVER_BACK, FEATURE_MEDIA});
    // The action is cleared so that the next send only records.
    registrations.back().observer->action = nullptr;
    EXPECT_EQ(Send({FEATURE_COVER_BACK, FEATURE_MEDIA}), std::vector<std::string>{"any/media again"});
    // Of the four registrations made in this test, only "any/media again" is left.
    EXPECT_EQ(manager.GetNumberOfWildcardSubjects(), 1u);
}

// Registrations for other instances and kinds of change beside the ones a
// send names: only those whose instance and kind of change accept the
// send's are reached, in the registry's order.
TEST(WildcardIndexScopes, InstanceAndKindOfChangeDecideWhichRegistrationsAreReached)
{
    FeatureChangeObserverManager manager{CKString(u"DataModelFeatureChangeObserverManager")};
    std::vector<Delivery> log;
    // A row of the table; observers and subjects are filled in the same order, so one index serves
    // all three.
    struct Registration {
        std::string name;
        SettingsEnum instance;
        FeatureChangeEnum change;
        std::vector<int32_t> path;
    };
    const Registration table[] = {
        {"cur/value/any/media", SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, {kAny, FEATURE_MEDIA}},
        {"cur/value/any", SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, {kAny}},
        {"def/value/any", SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED, {kAny}},
        {"anyinst/value/any", SETTINGS_ANY, FEAT_CHANGE_VALUE_CHANGED, {kAny}},
        {"cur/anychange/any", SETTINGS_CURRENT, FEAT_CHANGE_ANY, {kAny}},
        {"cur/butparent/any", SETTINGS_CURRENT, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, {kAny}},
        {"cur/parent/any", SETTINGS_CURRENT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, {kAny}},
        {"def/parent/any/media", SETTINGS_DEFAULT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, {kAny, FEATURE_MEDIA}},
        {"anyinst/anychange/any/media", SETTINGS_ANY, FEAT_CHANGE_ANY, {kAny, FEATURE_MEDIA}},
    };
    std::vector<std::unique_ptr<RecordingObserver>> observers;
    std::vector<std::unique_ptr<FeatureChangeObserverSubject>> subjects;
    for (const Registration& r : table) {
        observers.push_back(std::make_unique<RecordingObserver>(log));
        manager.RegisterObserver(*observers.back(), r.instance, Path(r.path), r.change,
                                 OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        subjects.push_back(std::make_unique<FeatureChangeObserverSubject>(SettingsInstanceId(r.instance),
                                                                          Path(r.path), FeatureChangeId(r.change)));
    }

    struct Case {
        SettingsEnum instance;
        FeatureChangeEnum change;
        std::vector<int32_t> path;
        std::vector<std::string> reached;  // in name order
    };
    // The first case reaches six of the nine rows: the two for the default instance and the one
    // for parent changes stay out. In the third case "cur/butparent/any" is left out while
    // "cur/anychange/any" is reached. In the second, copies does not end in media, which rules out
    // "anyinst/anychange/any/media".
    const Case cases[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, {FEATURE_MEDIA},
         {"anyinst/anychange/any/media", "anyinst/value/any", "cur/anychange/any", "cur/butparent/any",
          "cur/value/any", "cur/value/any/media"}},
        {SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED, {FEATURE_COPIES}, {"anyinst/value/any", "def/value/any"}},
        {SETTINGS_CURRENT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, {FEATURE_COPIES},
         {"cur/anychange/any", "cur/parent/any"}},
        {SETTINGS_DEFAULT, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, {FEATURE_MEDIA},
         {"anyinst/anychange/any/media", "def/parent/any/media"}},
    };
    for (const Case& c : cases) {
        // Taking the first name needs a non-empty list, so a case that expects no delivery would
        // need another label.
        SCOPED_TRACE(c.reached.front());
        log.clear();
        manager.AddFeatureChangeNotification(c.instance, Path(c.path), c.change);
        std::vector<std::string> reached;
        for (const Delivery& d : log)
            for (size_t i = 0; i < observers.size(); ++i)
                if (observers[i]->GetObserverId() == d.observerId)
                    reached.push_back(table[i].name);
        // The order of a walk over the registry.
        const FeatureChangeObserverSubject sent(SettingsInstanceId(c.instance), Path(c.path),
                                                FeatureChangeId(c.change));
        // Indices are sorted instead of the subjects, so each position still leads to its name in
        // the table.
        std::vector<size_t> order(subjects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return subjects[a]->LessThan(*subjects[b]); });
        std::vector<std::string> walked;
        for (size_t i : order)
            if (sent.IsEqualWithWildcardsOnlyOnRight(*subjects[i]))
                walked.push_back(table[i].name);
        EXPECT_EQ(reached, walked);
        std::vector<std::string> sorted = reached;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.reached);
    }
}
