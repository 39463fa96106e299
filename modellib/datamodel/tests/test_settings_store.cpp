// The settings store: value states, media-col members and list items,
// refused values, lists of values, specified-state changes, deletion and
// reordering of items, change brackets.

#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"

#include <algorithm>
#include <functional>

#include "modellib/datamodel/FeatureRefAdapters.h"
#include "toolbox/core/KovraException.h"

using namespace settingstest;

namespace {

// The two change codes the tests look for. One write can send both for the same entries: a
// collection it has to make is reported as a changed value and as a parent specified, so tests
// that compare whole report lists must name each of them.
constexpr int32_t kValueChanged = FEAT_CHANGE_VALUE_CHANGED;
constexpr int32_t kParentSpecified = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

// Gives the tests their own suite name over the shared fixture, which supplies settings, observer,
// defaults and featureChanges. GoogleTest builds a new fixture object for each test, so no test
// sees what another stored. Tests that need other constructor arguments use ReadOnlySettings
// further down.
class SettingsStore : public SettingsFixture {};

} // namespace

// The getters answer 1 for a value held and specified, 2 for a value held but unspecified, and 3
// when nothing of the asked kind is there. The output argument is filled for 1 and 2 and left
// alone for 3, so callers must look at the answer before they use the output.
TEST_F(SettingsStore, GettersAnswerTheThreeStates)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    // A number that no write here stores, so finding it again after the answer 3 shows that the
    // getter did not touch its output.
    int32_t n = -7;
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 3);
    EXPECT_EQ(n, -7);  // untouched for 3

    settings.SetIntegerValue(copies, 4);
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 1);
    EXPECT_EQ(n, 4);
    // The setting holds the integer 4 at this point. The string getter does not convert it: it
    // answers 3 as for an absent setting, and the text keeps its starting content.
    CKString text(u"keep");
    EXPECT_EQ(settings.GetStringValue(copies, text), 3);  // another kind
    EXPECT_EQ(text, CKString(u"keep"));

    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    // The last argument is the specified state stored with the value. With false the value is held
    // all the same, which is why the next read answers 2 and not 3.
    settings.SetOptionValue(mediaType, Value(FEATURE_MEDIA_TYPE, u"stationery"), false);
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    EXPECT_FALSE(settings.IsSpecified(mediaType));
    // Only the state is changed here. The value stored earlier has to come back unchanged with the
    // answer 1.
    settings.SetIsSpecified(mediaType, true);
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 1);
    EXPECT_EQ(v.GetValueEnum(), Value(FEATURE_MEDIA_TYPE, u"stationery").GetValueEnum());
}

// Writing a nested member makes the collections on its path, and the state of those collections
// takes part in what a read of the member answers. The test needs one member three levels deep to
// see both.
TEST_F(SettingsStore, MediaColMembersAndUnspecifiedParents)
{
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    Dimension d;
    EXPECT_EQ(settings.GetDimensionValue(x, d), 1);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL}));
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}));
    // Counts direct members only: media-col holds media-size and nothing else. The x dimension
    // lies one level further down and does not add to the number.
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_MEDIA_COL})), 1u);

    // An unspecified collection makes its members read as unspecified; they keep their own flags.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), false);
    // The answer is the combined state of the whole path: the member is still flagged specified,
    // but its outer collection is not, so the read gives 2. Making the collection specified again
    // brings back 1 without another write to the member.
    EXPECT_EQ(settings.GetDimensionValue(x, d), 2);
    EXPECT_FALSE(settings.IsSpecified(x));
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), true);
    EXPECT_EQ(settings.GetDimensionValue(x, d), 1);

    std::vector<SharedPtr<SettingIdWithContext>> children;
    settings.GetChildSettingIds(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), children);
    ASSERT_EQ(children.size(), 1u);
    // The ids of the children carry the whole path from the root, here three entries, and not just
    // the last step. They can therefore be used as keys as they are.
    EXPECT_EQ(Entries(*children[0]), (std::vector<int32_t>{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
}

// The parents a write makes or specifies again are reported as specified in
// the order they were reached: a new collection alone, one specified again
// with the specified members it holds.
TEST_F(SettingsStore, ParentsSpecifiedAreReportedWithTheirSpecifiedMembers)
{
    // Picks the parent reports out of everything the observer saw and keeps their order. The exact
    // comparison after the first write depends on that order to show that the outer collection is
    // reported before the inner one.
    const auto parentReports = [this] {
        std::vector<std::vector<int32_t>> out;
        for (const Report& r : observer.reports)
            if (r.change == kParentSpecified)
                out.push_back(r.entries);
        return out;
    };
    const std::vector<int32_t> col{FEATURE_MEDIA_COL};
    const std::vector<int32_t> size{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE};
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});

    // Made by the write: each new collection once, the outer one first.
    settings.SetDimensionValue(x, Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    EXPECT_EQ(parentReports(), (std::vector<std::vector<int32_t>>{col, size}));

    // Specified again: the collection and the specified collection it holds.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), false);
    // Drops the reports of the first write and of the change to unspecified, so that what is
    // counted next comes from the one call that specifies the collection again.
    observer.reports.clear();
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), true);
    const std::vector<std::vector<int32_t>> again = parentReports();
    // The order is left open here, unlike after the first write. Two reports in all, with two
    // different paths both found among them, also rule out that either collection was reported
    // twice.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(std::find(again.begin(), again.end(), col), again.end());
    EXPECT_NE(std::find(again.begin(), again.end(), size), again.end());
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));

}

// A collection with nothing in it reports itself alone: as parent specified
// when it is made or specified again, never when it is made unspecified.
TEST_F(SettingsStore, AnEmptyCollectionReportsItselfAlone)
{
    const FeatureIdWithContext col = Key({FEATURE_MEDIA_COL});
    const std::vector<int32_t> entries{FEATURE_MEDIA_COL};
    // One step of the test: a label for the failure trace, the write, and the exact reports it
    // must send. The steps build on each other, since the second and third change the state of the
    // collection the first one made.
    struct Row {
        const char* write;
        std::function<void()> run;
        std::vector<Report> reports;
    };
    const std::vector<Row> rows = {
        {"made empty", [&] { settings.SetValue(col, std::make_unique<ListOfAttributes>()); },
         {{kParentSpecified, entries}, {kValueChanged, entries}}},
        {"made unspecified", [&] { settings.SetIsSpecified(col, false); }, {{kValueChanged, entries}}},
        {"specified again", [&] { settings.SetIsSpecified(col, true); },
         {{kParentSpecified, entries}, {kValueChanged, entries}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.write);
        observer.reports.clear();
        row.run();
        // Compares the whole list with its order, so an extra report fails the test as well as a
        // missing one. Where both kinds are sent, the parent report comes before the value change.
        EXPECT_EQ(observer.reports, row.reports);
    }
    // An empty collection is still a held value: it has 0 items and yet reads as specified, which
    // sets it apart from a setting that is absent.
    EXPECT_EQ(settings.GetNumberOfListItems(col), 0u);
    EXPECT_TRUE(settings.IsSpecified(col));
}

// A write below lists held already finds them without the creating walk;
// it must answer as that walk would: a list missing on the way is still
// made and reported, and a list above that is unspecified still keeps the
// members of a list specified again from being reported.
TEST_F(SettingsStore, WritesBelowHeldListsReportAsTheCreatingWalk)
{
    const std::vector<int32_t> col{FEATURE_MEDIA_COL};
    const std::vector<int32_t> size{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE};
    const std::vector<int32_t> x{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION};
    const std::vector<int32_t> y{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION};
    const std::vector<int32_t> type{FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE};
    // Builds a key from a plain path, so that the same vectors serve both as the keys to write and
    // as the entries expected in the reports.
    const auto key = [](const std::vector<int32_t>& path) {
        FeatureIdWithContext k;
        for (int32_t p : path)
            k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(p)));
        return k;
    };
    const auto dimension = [](double d) { return Dimension(d, Dimension::UNITS_100THS_OF_MMS); };
    // Makes media-col with the media type as its one member. The first row then finds the outer
    // collection held and media-size missing, which is the mixed case the test wants to start
    // from.
    settings.SetOptionValue(key(type), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);

    struct Row {
        const char* write;
        std::function<void()> run;
        std::vector<Report> reports;
    };
    // The rows must run in this order. By the time the outer collection becomes unspecified, the
    // inner one already is, so only col and type are reported and x and y are not. Specifying the
    // inner one below the unspecified outer one changes nothing that can be read of x and y, so
    // just size is reported. With the outer one specified again, the last row does change how x
    // and y read, and reports them together with the parent.
    const std::vector<Row> rows = {
        {"a member of a collection missing below a held one",
         [&] { settings.SetDimensionValue(key(x), dimension(21000.0)); },
         {{kValueChanged, size}, {kParentSpecified, size}, {kValueChanged, x}}},
        {"a new member of a held collection", [&] { settings.SetDimensionValue(key(y), dimension(29700.0)); },
         {{kValueChanged, y}}},
        {"the held collection made unspecified", [&] { settings.SetIsSpecified(key(size), false); },
         {{kValueChanged, size}, {kValueChanged, x}, {kValueChanged, y}}},
        {"the outer collection made unspecified", [&] { settings.SetIsSpecified(key(col), false); },
         {{kValueChanged, col}, {kValueChanged, type}}},
        {"the inner collection specified below the unspecified one",
         [&] { settings.SetIsSpecified(key(size), true); }, {{kValueChanged, size}}},
        {"the inner collection made unspecified again", [&] { settings.SetIsSpecified(key(size), false); },
         {{kValueChanged, size}}},
        {"the outer collection specified again", [&] { settings.SetIsSpecified(key(col), true); },
         {{kValueChanged, type}, {kParentSpecified, col}, {kValueChanged, col}}},
        {"the inner collection specified below the specified one",
         [&] { settings.SetIsSpecified(key(size), true); },
         {{kValueChanged, x}, {kValueChanged, y}, {kParentSpecified, size}, {kValueChanged, size}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.write);
        observer.reports.clear();
        row.run();
        // Sorted copies are compared, so this table does not fix the order of the reports. Their
        // number still counts, because a report sent twice stays twice in the sorted list.
        std::vector<Report> seen = observer.reports;
        std::vector<Report> expected = row.reports;
        // Orders by change code and then by path, entry by entry. Both sides need the same total
        // order, or equal sets of reports could compare as different.
        const auto order = [](const Report& a, const Report& b) {
            return a.change != b.change ? a.change < b.change : a.entries < b.entries;
        };
        std::sort(seen.begin(), seen.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(seen, expected);
    }
    Dimension d;
    // The rows after the second change states and write no dimension, so both members must still
    // hold 21000 and 29700 and read as specified now that the two collections above them are.
    EXPECT_EQ(settings.GetDimensionValue(key(x), d), 1);
    EXPECT_EQ(d, dimension(21000.0));
    EXPECT_EQ(settings.GetDimensionValue(key(y), d), 1);
    EXPECT_EQ(d, dimension(29700.0));

    // An unspecified list two levels above the collection: its members
    // stay unreported when it is specified again, as they are below a
    // specified one.
    const FeatureIdWithContext database = Key({FEATURE_MEDIA_COL_DATABASE});
    const FeatureIdWithContext inner = Key({FEATURE_MEDIA_COL_DATABASE, Item(0), FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    const FeatureIdWithContext innerX =
        Key({FEATURE_MEDIA_COL_DATABASE, Item(0), FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    // Makes the whole path: the list of collections, its item 0, the media-col inside and the
    // media-size in that. The inner collection is then made unspecified, so that each pass of the
    // loop can specify it again.
    settings.SetDimensionValue(innerX, dimension(21000.0));
    settings.SetIsSpecified(inner, false);
    // With true as the third argument an empty list of values takes nothing away, so the calls
    // below change just the state of the outer list and leave item 0 in place.
    std::vector<SharedPtr<AttributeValue>> none;
    // The list was left specified by the write, so the first pass turns it off and the second
    // turns it on again. Both passes are therefore real changes, and the setter has to answer true
    // each time.
    for (const bool databaseSpecified : {false, true}) {
        SCOPED_TRACE(databaseSpecified ? "below a specified list" : "below an unspecified list");
        ASSERT_TRUE(settings.SetListOfValues(database, none, true, &databaseSpecified));
        observer.reports.clear();
        settings.SetIsSpecified(inner, true);
        // The member and the parent report appear only when the lists above are specified, since
        // otherwise the member reads as unspecified before and after. The inner collection's own
        // value change is sent in both passes, because its own flag did change.
        EXPECT_EQ(observer.Saw(kValueChanged, Entries(innerX)), databaseSpecified);
        EXPECT_EQ(observer.Saw(kParentSpecified, Entries(inner)), databaseSpecified);
        EXPECT_TRUE(observer.Saw(kValueChanged, Entries(inner)));
        // Puts the inner collection back for the next pass. If it stayed specified, the next call
        // would ask for the state already held and have no change to report.
        settings.SetIsSpecified(inner, false);
    }
}

TEST_F(SettingsStore, DeferredParentsSpecifiedFollowAtTheEndOfTheDeferral)
{
    // Delivered in bundles, as the data model sends them.
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    // Holds the feature changes back in a bundle. It is a second gate besides the deferral below,
    // and the two are opened one after the other.
    featureChanges.DisableObserverNotification();
    {
        // The block ends the deferral before the first check. The parents are still not seen
        // there, because the observer notifications are disabled; they arrive once those are
        // enabled, one for each of the two collections the write made.
        DeferSettingsNotifications defer(settings.GetSettingsContext());
        settings.SetDimensionValue(x, Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    }
    EXPECT_EQ(observer.Count(kParentSpecified), 0u);
    featureChanges.EnableObserverNotification();
    EXPECT_EQ(observer.Count(kParentSpecified), 2u);
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL}));
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
}

// Reads walk the key level by level: the item id after a list of
// collections picks the collection, and an unspecified list at any level
// (not only the outermost) makes what lies below it read as unspecified.
TEST_F(SettingsStore, ReadsFollowItemIdsAndUnspecifiedInnerLists)
{
    // The keys differ in the item id alone, so differing answers can only come from following that
    // id into the right collection.
    const auto key = [](uint32_t item) {
        return Key({FEATURE_MEDIA_COL_DATABASE, Item(item), FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY});
    };
    const ValueId first = Value(FEATURE_MEDIA_KEY, u"first");
    const ValueId second = Value(FEATURE_MEDIA_KEY, u"second");
    settings.SetOptionValue(key(0), first, true);
    settings.SetOptionValue(key(1), second, true);
    ValueId v;
    ASSERT_EQ(settings.GetOptionValue(key(0), v), 1);
    EXPECT_EQ(v, first);
    ASSERT_EQ(settings.GetOptionValue(key(1), v), 1);
    EXPECT_EQ(v, second);
    // Items 0 and 1 are held, so item 2 is beyond the end and answers 3, as an absent setting
    // does.
    EXPECT_EQ(settings.GetOptionValue(key(2), v), 3);

    // The middle list unspecified: the outer ones stay specified.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL_DATABASE, Item(1), FEATURE_MEDIA_COL}), false);
    EXPECT_EQ(settings.GetOptionValue(key(1), v), 2);
    EXPECT_FALSE(settings.IsSpecified(key(1)));
    EXPECT_EQ(settings.GetOptionValue(key(0), v), 1);
    // This query does not tell the same as the getter: below an unspecified list it answers
    // absent, while GetOptionValue answers 2 and still gives the value. Code that must tell held
    // from not held cannot swap one for the other.
    EXPECT_EQ(settings.GetHeldSpecifiedState(key(1)), Settings::E_ABSENT);
    EXPECT_EQ(settings.GetHeldSpecifiedState(key(0)), Settings::E_SPECIFIED);
    // A write under the unspecified list finds the held value there.
    settings.SetOptionValue(key(1), first, true);
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL_DATABASE, Item(1), FEATURE_MEDIA_COL}), true);
    // The write was made while the collection was unspecified, when its result could be read only
    // with the answer 2. After the collection is specified again the member reads 1 with the new
    // value, so the write replaced second instead of being lost.
    ASSERT_EQ(settings.GetOptionValue(key(1), v), 1);
    EXPECT_EQ(v, first);
    // The setting named without an item is its item 0 on the scalar path:
    // only the first collection reads unspecified.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL_DATABASE}), false);
    EXPECT_EQ(settings.GetOptionValue(key(0), v), 2);
    EXPECT_EQ(settings.GetOptionValue(key(1), v), 1);
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL_DATABASE}), true);
    // The outer list itself unspecified: every collection in it reads so,
    // down to the members of their inner collections.
    std::vector<SharedPtr<AttributeValue>> none;
    // The state is passed by pointer and so needs a variable to point at; calls that do not ask
    // for a state pass nullptr. SetIsSpecified cannot do this job, because on the key without an
    // item it reached the first collection only, as the reads above show.
    const bool unspecified = false;
    ASSERT_TRUE(settings.SetListOfValues(Key({FEATURE_MEDIA_COL_DATABASE}), none, true, &unspecified));
    EXPECT_EQ(settings.GetOptionValue(key(0), v), 2);
    EXPECT_EQ(settings.GetOptionValue(key(1), v), 2);
    EXPECT_FALSE(settings.IsSpecified(Key({FEATURE_MEDIA_COL_DATABASE, Item(1), FEATURE_MEDIA_COL})));
    EXPECT_EQ(settings.GetHeldSpecifiedState(key(1)), Settings::E_ABSENT);
    const bool specified = true;
    ASSERT_TRUE(settings.SetListOfValues(Key({FEATURE_MEDIA_COL_DATABASE}), none, true, &specified));
    // Neither collection was written while the outer list was unspecified. Both read as specified
    // again as soon as the list is, since their own flags were kept.
    ASSERT_EQ(settings.GetOptionValue(key(1), v), 1);
    EXPECT_EQ(v, first);
    EXPECT_EQ(settings.GetOptionValue(key(0), v), 1);
}

TEST_F(SettingsStore, RefusedValuesAreDroppedWithoutReport)
{
    // Two ways to be refused: a string for a setting of integers, and an option that is of the
    // right kind but belongs to another feature. The refusal shows in the getters answering 3
    // afterwards and in the empty list of reports.
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    settings.SetValue(copies, std::make_unique<StringValue>(CKString(u"three")));
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    settings.SetOptionValue(mediaType, Value(FEATURE_FINISHINGS, u"kovra-test-finish"), true);
    int32_t n = 0;
    ValueId v;
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 3);
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 3);
    EXPECT_TRUE(observer.reports.empty());
    // A list setter on a scalar setting answers false.
    EXPECT_FALSE(settings.SetOptionsList(mediaType, {Value(FEATURE_MEDIA_TYPE, u"stationery")}));
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SettingsStore, EqualScalarReportsNothing)
{
    const FeatureIdWithContext name = Key({FEATURE_JOB_NAME});
    settings.SetStringValue(name, CKString(u"report"));
    EXPECT_EQ(observer.Count(kValueChanged), 1u);
    // A second string object with the same text, so it is the content that is compared. The count
    // stays at 1 here and goes to 2 with the different text below.
    settings.SetStringValue(name, CKString(u"report"));
    EXPECT_EQ(observer.Count(kValueChanged), 1u);
    settings.SetStringValue(name, CKString(u"other"));
    EXPECT_EQ(observer.Count(kValueChanged), 2u);
}

// A change held back by a deferral that has ended goes out with the next
// write of its setting, also a write that finds the value as asked.
TEST_F(SettingsStore, WriteThatChangesNothingSendsTheChangeHeldBack)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    // Stored before the deferral starts, so that the call inside it is a change from specified to
    // unspecified and leaves something to hold back.
    settings.SetOptionValue(mediaType, Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
    {
        DeferSettingsNotifications defer(settings.GetSettingsNotificationManager());
        settings.SetIntegerValue(copies, 2);
        settings.SetIsSpecified(mediaType, false);
    }
    // Clears what was seen so far. The reports checked next can then come only from the writes
    // that follow, which ask for what is already stored.
    observer.reports.clear();
    settings.SetIntegerValue(copies, 2);
    // Exactly one report, and for copies alone: the write sends what was held back for its own
    // setting and leaves the media type's change waiting for a write of that setting.
    EXPECT_EQ(observer.reports, (std::vector<Report>{{kValueChanged, {FEATURE_COPIES}}}));
    settings.SetIsSpecified(mediaType, false);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_MEDIA_TYPE}));
    // Once sent, the same writes report nothing.
    observer.reports.clear();
    settings.SetIntegerValue(copies, 2);
    settings.SetIsSpecified(mediaType, false);
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SettingsStore, ListsOfValuesReplaceMergeAndItems)
{
    const FeatureIdWithContext finishings = Key({FEATURE_FINISHINGS});
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    const ValueId c = Value(FEATURE_FINISHINGS, u"kovra-c");
    EXPECT_TRUE(settings.SetOptionsList(finishings, {a, b, c}));
    std::vector<ValueId> values;
    EXPECT_EQ(settings.GetVectorOfValues(finishings, values), 1);
    ASSERT_EQ(values.size(), 3u);
    // The values come back in the order in which they were set, so the third one has to be c.
    EXPECT_EQ(values[2].GetValueEnum(), c.GetValueEnum());
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 3u);

    // Merging what is there changes nothing; replacing with the same values still reports.
    observer.reports.clear();
    EXPECT_FALSE(settings.MergeOptionsList(finishings, {a, b}));
    EXPECT_TRUE(observer.reports.empty());
    EXPECT_TRUE(settings.SetOptionsList(finishings, {a}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 1u);
    // The list holds a, so merging a and c adds c alone and gives 2 items, not 3. The answer is
    // true because something was added.
    EXPECT_TRUE(settings.MergeOptionsList(finishings, {a, c}));
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 2u);

    // Setting one item reports the item and the list.
    observer.reports.clear();
    // Item ids count from 0, so this replaces c, the second item, and leaves the list as a, b. The
    // number of items does not change.
    settings.SetOptionValue(Key({FEATURE_FINISHINGS, Item(1)}), b, true);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS, Item(1)}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_FINISHINGS, Item(1)}), v), 1);
    EXPECT_EQ(v.GetValueEnum(), b.GetValueEnum());

    // Swap, delete one, delete all.
    settings.SwapListItems(finishings, ListOfValuesItemId(0), ListOfValuesItemId(1));
    // The swap turned a, b into b, a. The getter replaces what the vector held before, which lets
    // the same vector be used for each read.
    settings.GetVectorOfValues(finishings, values);
    EXPECT_EQ(values[0].GetValueEnum(), b.GetValueEnum());
    // Item 9 is beyond the two items held, and the call leaves the list as it is. The delete that
    // follows then removes b, now at the front, and a is the one left.
    settings.SwapListItems(finishings, ListOfValuesItemId(0), ListOfValuesItemId(9));  // ignored
    settings.DeleteListItem(Key({FEATURE_FINISHINGS, Item(0)}));
    settings.GetVectorOfValues(finishings, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].GetValueEnum(), a.GetValueEnum());
    settings.DeleteAllListItems(finishings);
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 0u);
    // An emptied list is still held and specified, so the answer is 1 with no values in it, and
    // not 3.
    EXPECT_EQ(settings.GetVectorOfValues(finishings, values), 1);
    EXPECT_TRUE(values.empty());
}

// The feature handles' settings port answers, for each change of a list,
// whether the list changed; each row works on what the rows above left.
TEST_F(SettingsStore, ListItemChangesAnswerWhetherTheListChanged)
{
    const FeatureIdWithContext finishings = Key({FEATURE_FINISHINGS});
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    const ValueId c = Value(FEATURE_FINISHINGS, u"kovra-c");
    ASSERT_TRUE(settings.SetOptionsList(finishings, {a, b, c}));
    // The changes go through the port while the counts are read from the settings themselves, so a
    // right answer without the matching effect on the store is noticed too.
    SettingsFeatureRefAdapter port(settings);
    const ListOfValuesItemId first(0);
    const ListOfValuesItemId second(1);
    const ListOfValuesItemId third(2);
    const ListOfValuesItemId beyond(3);
    struct Row {
        const char* change;
        std::function<bool()> run;
        bool changed;
        uint32_t itemsAfter;
    };
    // The list goes from a, b, c to c, b, a by the first swap and to c, a by deleting item 1.
    // Naming item 0 twice removes it once and leaves a, so the count is 1 and not 0. The rows
    // answering false leave the count alone: a swap with itself, an item beyond the end, a key
    // without an item, an empty set of ids and a list already empty.
    const Row rows[] = {
        {"swap of two items", [&] { return port.SwapListItems(finishings, first, third); }, true, 3},
        {"swap of an item with itself", [&] { return port.SwapListItems(finishings, second, second); }, false, 3},
        {"swap with an item beyond the end", [&] { return port.SwapListItems(finishings, first, beyond); }, false, 3},
        {"delete through a key without an item", [&] { return port.DeleteListItem(finishings); }, false, 3},
        {"delete of one item", [&] { return port.DeleteListItem(Key({FEATURE_FINISHINGS, Item(1)})); }, true, 2},
        {"delete of no items", [&] { return port.DeleteListItems(finishings, {}); }, false, 2},
        {"delete of an item named twice", [&] { return port.DeleteListItems(finishings, {first, first}); }, true, 1},
        {"delete of all items", [&] { return port.DeleteAllListItems(finishings); }, true, 0},
        {"delete of all items of an empty list", [&] { return port.DeleteAllListItems(finishings); }, false, 0},
        {"swap in an empty list", [&] { return port.SwapListItems(finishings, first, first); }, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        EXPECT_EQ(row.run(), row.changed);
        EXPECT_EQ(settings.GetNumberOfListItems(finishings), row.itemsAfter);
    }
}

TEST_F(SettingsStore, SpecifiedStateChangesUseDefaults)
{
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    const ValueId stationery = Value(FEATURE_MEDIA_TYPE, u"stationery");
    // The default is a function that builds a new value for each call, as a unique_ptr hands its
    // object over and could not be given out twice. The option is captured by copy.
    defaults.values[FEATURE_MEDIA_TYPE] = [stationery] { return std::make_unique<OptionValue>(stationery); };

    // Making an absent setting unspecified creates it from its default.
    settings.SetIsSpecified(mediaType, false);
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    EXPECT_EQ(v.GetValueEnum(), stationery.GetValueEnum());

    // The placeholder 5001 takes the default when it becomes specified.
    settings.SetValue(mediaType, std::make_unique<OptionValue>());
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    // A default-constructed option is stored as unspecified although no state was passed, and it
    // replaces the stationery value held before. That leaves a value for the next call to fill in.
    EXPECT_EQ(v.GetValueEnum(), VALUE_UNSPECIFIED);
    // This call has to change the value as well as the state. With the flag alone, the setting
    // would read as specified while still holding VALUE_UNSPECIFIED.
    settings.SetIsSpecified(mediaType, true);
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 1);
    EXPECT_EQ(v.GetValueEnum(), stationery.GetValueEnum());

    // Already specified: nothing is reported.
    observer.reports.clear();
    settings.SetIsSpecified(mediaType, true);
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SettingsStore, DisabledNotificationsReportNothing)
{
    settings.GetSettingsNotificationManager().DisableNotifications(false);
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    // Enabled again before the check, so that a change merely kept back would have the chance to
    // arrive. None does: a change made while notifications are disabled is dropped, unlike one
    // made during a deferral.
    settings.GetSettingsNotificationManager().EnableNotifications();
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SettingsStore, EveryAttributeHangsUnderTheParentTransactor)
{
    // Transactions find their manager through the parent chain of the
    // attribute that changes, so every stored attribute must reach the
    // parent transactor handed to the settings.
    Transactor parent;
    // Set before the first write, while nothing is stored yet, so the attributes checked below are
    // all made under this parent.
    settings.SetParentTransactor(&parent);
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(1.0, Dimension::UNITS_INCHES));
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {Value(FEATURE_FINISHINGS, u"kovra-a")});
    // One key ends in a member nested in two collections, the other in an item of a list of
    // values, so both kinds of container are climbed on the way up.
    for (const FeatureIdWithContext& key : {x, Key({FEATURE_FINISHINGS, Item(0)})}) {
        const Attribute* attribute = settings.FindAttribute(settings.GetRootListOfAttributes(), key, nullptr);
        ASSERT_NE(attribute, nullptr);
        const Transactor* t = attribute;
        // The climb stops after ten steps, so a ring of parents makes the check fail instead of
        // running for ever. A chain that ends early gives null and fails in the same way.
        int depth = 0;
        while (t && t != &parent && depth < 10) {
            t = t->GetParentTransactorPtr();
            ++depth;
        }
        EXPECT_EQ(t, &parent);
        // A value points back to the attribute that holds it, so a change starting at the value
        // joins the same chain of parents.
        EXPECT_EQ(attribute->GetValue().GetTransactor(), attribute);
    }
    // The parent is a local of this test and is destroyed when the body ends, while the settings
    // belong to the fixture and live longer. Taking the pointer back keeps them from holding the
    // address of a destroyed object.
    settings.SetParentTransactor(nullptr);
}

namespace {
// The fixture with arguments under which a write to an absent setting throws instead of making it.
// The constructor can be protected because GoogleTest derives each test's class from the fixture.
class ReadOnlySettings : public SettingsFixture {
protected:
    ReadOnlySettings() : SettingsFixture(SETTINGS_TEMP, false) {}
};
} // namespace

TEST_F(ReadOnlySettings, AbsentSettingThrowsFeatureNotFound)
{
    // The rule holds for a plain setting and for a member whose collections are missing too.
    // Reading stays without an exception: the getter answers 3 for the same absent setting.
    EXPECT_THROW(settings.SetIntegerValue(Key({FEATURE_COPIES}), 1), ExceptionFeatureNotFound);
    EXPECT_THROW(settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                            Dimension()),
                 ExceptionFeatureNotFound);
    int32_t n = 0;
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 3);
}

namespace {

// The first vocabulary feature whose value is of this kind (the first item
// of a list of such values).
FeatureIdWithContext FeatureOfKind(AttributeValueKinds::AttributeValueEnum kind)
{
    // A feature that takes the kind directly is tried first, then a list whose items are of that
    // kind, with item 0 added so that the key names a value and not the list. FEATURE_ANY stands
    // for no match. If both searches fail the key comes back empty, and the caller must check its
    // number of entries before using it.
    if (const auto f = handletest::FindFeature(kind, kind); f != FEATURE_ANY)
        return Key({f});
    if (const auto f = handletest::FindFeature(kind, AttributeValueKinds::AVTE_LISTOFVALUES); f != FEATURE_ANY)
        return Key({f, Item(0)});
    return FeatureIdWithContext();
}

} // namespace

TEST_F(SettingsStore, EveryTypedGetterReadsItsKindOnly)
{
    using AVK = AttributeValueKinds;
    const uint8_t raw[] = {1, 2, 250};
    const ByteBuffer bytes(raw, sizeof raw);
    const Dimension a4(210, Dimension::UNITS_MMS), a3(297, Dimension::UNITS_MMS);
    // One kind of value with its setter and its getter. The readers accept the answer 3 without
    // looking at the value, so the same function serves for the kind's own setting, for an absent
    // one and for a setting of another kind.
    struct Case {
        AVK::AttributeValueEnum kind;
        std::function<void(Settings&, const FeatureIdWithContext&)> set;
        // Reads the setting; checks the value when the answer is 1 or 2.
        std::function<int(const Settings&, const FeatureIdWithContext&)> read;
    } cases[] = {
        {AVK::AVTE_BOOLEAN, [](Settings& s, const FeatureIdWithContext& k) { s.SetBooleanValue(k, true); },
         [](const Settings& s, const FeatureIdWithContext& k) {
             // Starts as the opposite of what the setter stores, so a getter that answers 1 or 2
             // without filling its output is caught. The numbers and the unit in the range and
             // resolution readers start off different for the same reason.
             bool v = false;
             const int r = s.GetBooleanValue(k, v);
             EXPECT_TRUE(r == 3 || v);
             return r;
         }},
        {AVK::AVTE_RANGEOFINTEGER, [](Settings& s, const FeatureIdWithContext& k) { s.SetRangeValue(k, -2, 9); },
         [](const Settings& s, const FeatureIdWithContext& k) {
             int32_t lo = 0, hi = 0;
             const int r = s.GetRangeValue(k, lo, hi);
             EXPECT_TRUE(r == 3 || (lo == -2 && hi == 9));
             return r;
         }},
        {AVK::AVTE_RANGEOFDIMENSION,
         [&](Settings& s, const FeatureIdWithContext& k) { s.SetRangeOfDimensionValue(k, a4, a3); },
         [&](const Settings& s, const FeatureIdWithContext& k) {
             Dimension lo, hi;
             const int r = s.GetRangeOfDimensionValue(k, lo, hi);
             EXPECT_TRUE(r == 3 || (lo == a4 && hi == a3));
             return r;
         }},
        {AVK::AVTE_DIMENSION, [&](Settings& s, const FeatureIdWithContext& k) { s.SetDimensionValue(k, a4); },
         [&](const Settings& s, const FeatureIdWithContext& k) {
             Dimension v;
             const int r = s.GetDimensionValue(k, v);
             EXPECT_TRUE(r == 3 || v == a4);
             return r;
         }},
        {AVK::AVTE_RESOLUTION, [](Settings& s, const FeatureIdWithContext& k) { s.SetResolutionValue(k, 600, 300, ResolutionValue::UNITS_DPI); },
         [](const Settings& s, const FeatureIdWithContext& k) {
             int32_t cf = 0, f = 0;
             ResolutionValue::UnitsEnum u = ResolutionValue::UNITS_DPCM;
             const int r = s.GetResolutionValue(k, cf, f, u);
             EXPECT_TRUE(r == 3 || (cf == 600 && f == 300 && u == ResolutionValue::UNITS_DPI));
             return r;
         }},
        {AVK::AVTE_BYTES, [&](Settings& s, const FeatureIdWithContext& k) { s.SetBytesValue(k, bytes); },
         [&](const Settings& s, const FeatureIdWithContext& k) {
             ByteBuffer v;
             const int r = s.GetBytesValue(k, v);
             EXPECT_TRUE(r == 3 || v == bytes);
             return r;
         }},
        {AVK::AVTE_DATETIME, [](Settings& s, const FeatureIdWithContext& k) { s.SetDateTimeValue(k, UtcTime(1700000000)); },
         [](const Settings& s, const FeatureIdWithContext& k) {
             UtcTime v(0);
             const int r = s.GetDateTimeValue(k, v);
             EXPECT_TRUE(r == 3 || v == UtcTime(1700000000));
             return r;
         }},
    };
    std::vector<std::string> tried;
    for (const Case& own : cases) {
        const FeatureIdWithContext key = FeatureOfKind(own.kind);
        if (key.GetNumberOfEntries() == 0)
            continue;  // the vocabulary has no feature of this kind
        tried.push_back(AVK::GetDebugDisplayString(own.kind).ToUtf8());
        SCOPED_TRACE(AVK::GetDebugDisplayString(own.kind).ToUtf8());
        // Nothing has been written under this key yet, so the first answer has to be 3. The three
        // reads of a kind then go through 3, 1 and 2 in that order.
        EXPECT_EQ(own.read(settings, key), 3);
        own.set(settings, key);
        EXPECT_EQ(own.read(settings, key), 1);
        // The key now holds a specified value, so the answer 3 from the other getters can only be
        // due to the kind. A getter that converted between kinds, say a dimension read as a range,
        // would fail here.
        for (const Case& other : cases) {
            if (other.kind != own.kind) {
                EXPECT_EQ(other.read(settings, key), 3);
            }
        }
        settings.SetIsSpecified(key, false);
        EXPECT_EQ(own.read(settings, key), 2);
    }
    // The vocabulary has no range-of-dimension feature; every other kind is read.
    EXPECT_EQ(tried.size(), std::size(cases) - 1) << ::testing::PrintToString(tried);
}

// A write finds the list that holds its setting once and starts from what
// that walk found: each row works on the tree the rows above left, where a
// list was just made, emptied or made unspecified, or writes the same value
// again with the other specified state. Each row's reports come in order.
TEST_F(SettingsStore, WritesStartFromTheTreeTheLastWriteLeft)
{
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    const FeatureIdWithContext database = Key({FEATURE_MEDIA_COL_DATABASE});
    const FeatureIdWithContext finishings = Key({FEATURE_FINISHINGS});
    // The member key, with the item id choosing the collection. The helper after it gives the same
    // path without the last step, for rows that change the state of the collection itself.
    const auto media = [](uint32_t item) {
        return Key({FEATURE_MEDIA_COL_DATABASE, Item(item), FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY});
    };
    const auto collection = [](uint32_t item) {
        return Key({FEATURE_MEDIA_COL_DATABASE, Item(item), FEATURE_MEDIA_COL});
    };
    const auto finishing = [](uint32_t item) { return Key({FEATURE_FINISHINGS, Item(item)}); };
    const ValueId stationery = Value(FEATURE_MEDIA_TYPE, u"stationery");
    const ValueId first = Value(FEATURE_MEDIA_KEY, u"first");
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    std::vector<SharedPtr<AttributeValue>> none;
    constexpr int32_t kVC = kValueChanged;
    constexpr int32_t kPS = kParentSpecified;
    constexpr int32_t DB = FEATURE_MEDIA_COL_DATABASE;
    constexpr int32_t COL = FEATURE_MEDIA_COL;
    constexpr int32_t KEY = FEATURE_MEDIA_KEY;
    constexpr int32_t FIN = FEATURE_FINISHINGS;
    // The reports of a member written where the collection of item i is missing.
    const auto madeAt = [&](uint32_t i) {
        // Six reports in a fixed order: the item twice as a changed value and once as a parent,
        // the collection in it as a changed value and as a parent, and the member last. What is
        // sent for the outer list is not part of it, because that depends on whether the list was
        // held.
        return std::vector<Report>{{kVC, {DB, Item(i)}},      {kVC, {DB, Item(i)}},      {kPS, {DB, Item(i)}},
                                   {kVC, {DB, Item(i), COL}}, {kPS, {DB, Item(i), COL}}, {kVC, {DB, Item(i), COL, KEY}}};
    };
    // Puts the reports for the outer list in front of those from madeAt. A missing list adds
    // three, so that the first member written sends nine in all; a list that is held but empty
    // adds one, which makes seven.
    const auto with = [](std::vector<Report> head, const std::vector<Report>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    // Besides the reports, each row names one key to read afterwards with the answer and the value
    // expected. The value does not count when the answer is 3, and such rows pass an empty
    // ValueId.
    struct Row {
        const char* write;
        std::function<void()> run;
        std::vector<Report> reports;
        FeatureIdWithContext read;
        int state;  // GetOptionValue's answer afterwards
        ValueId value;
    };
    // Some rows turn on small differences. An emptied list is still held, so writing into it sends
    // no parent report for the list. Writing a member below an unspecified collection with the
    // value and flag it already has reports nothing and still reads 2. Making a missing collection
    // unspecified creates it without the member, which therefore reads 3. Item 2 is one past the
    // end of a list of two, and writing it adds a third item.
    const std::vector<Row> rows = {
        {"an option where nothing is held", [&] { settings.SetOptionValue(mediaType, stationery, true); },
         {{kVC, {FEATURE_MEDIA_TYPE}}}, mediaType, 1, stationery},
        {"the same option unspecified", [&] { settings.SetOptionValue(mediaType, stationery, false); },
         {{kVC, {FEATURE_MEDIA_TYPE}}}, mediaType, 2, stationery},
        {"the same option unspecified again", [&] { settings.SetOptionValue(mediaType, stationery, false); }, {},
         mediaType, 2, stationery},
        {"the option specified", [&] { settings.SetIsSpecified(mediaType, true); }, {{kVC, {FEATURE_MEDIA_TYPE}}},
         mediaType, 1, stationery},
        {"the option specified again", [&] { settings.SetIsSpecified(mediaType, true); }, {}, mediaType, 1,
         stationery},
        {"a member whose lists are missing", [&] { settings.SetOptionValue(media(0), first, true); },
         with({{kVC, {DB}}, {kPS, {DB}}, {kVC, {DB}}}, madeAt(0)), media(0), 1, first},
        {"the list of collections emptied", [&] { settings.SetListOfValues(database, none, false, nullptr); },
         {{kVC, {DB}}}, media(0), 3, ValueId()},
        {"the member written into the emptied list", [&] { settings.SetOptionValue(media(0), first, true); },
         with({{kVC, {DB}}}, madeAt(0)), media(0), 1, first},
        {"the collection made unspecified", [&] { settings.SetIsSpecified(collection(0), false); },
         {{kVC, {DB, Item(0), COL, KEY}}, {kVC, {DB, Item(0), COL}}}, media(0), 2, first},
        {"the member written below it with its own state", [&] { settings.SetOptionValue(media(0), first, true); },
         {}, media(0), 2, first},
        {"a collection missing made unspecified", [&] { settings.SetIsSpecified(collection(1), false); },
         {{kVC, {DB}},
          {kVC, {DB, Item(1)}},
          {kVC, {DB, Item(1)}},
          {kPS, {DB, Item(1)}},
          {kPS, {DB, Item(1), COL}},
          {kVC, {DB, Item(1), COL}},
          {kVC, {DB, Item(1), COL}}},
         media(1), 3, ValueId()},
        {"a member written into that collection", [&] { settings.SetOptionValue(media(1), first, false); },
         {{kVC, {DB, Item(1), COL, KEY}}}, media(1), 2, first},
        {"the list of collections emptied again", [&] { settings.SetListOfValues(database, none, false, nullptr); },
         {{kVC, {DB}}}, media(1), 3, ValueId()},
        {"a member unspecified where its lists are gone", [&] { settings.SetIsSpecified(media(0), false); },
         with({{kVC, {DB}}}, madeAt(0)), media(0), 2, ValueId(VALUE_UNSPECIFIED)},
        {"a list of options made", [&] { settings.SetOptionsList(finishings, {a}); },
         {{kVC, {FIN}}, {kPS, {FIN}}, {kVC, {FIN}}}, finishing(0), 1, a},
        {"an item of the list just made", [&] { settings.SetOptionValue(finishing(0), b, true); },
         {{kVC, {FIN, Item(0)}}, {kVC, {FIN}}}, finishing(0), 1, b},
        {"the same item unspecified", [&] { settings.SetIsSpecified(finishing(0), false); },
         {{kVC, {FIN, Item(0)}}, {kVC, {FIN}}}, finishing(0), 2, b},
        {"the same value specified by a write", [&] { settings.SetOptionValue(finishing(0), b, true); },
         {{kVC, {FIN, Item(0)}}, {kVC, {FIN}}}, finishing(0), 1, b},
        {"a list of two options", [&] { settings.SetOptionsList(finishings, {a, b}); }, {{kVC, {FIN}}}, finishing(1), 1, b},
        {"the second item unspecified", [&] { settings.SetIsSpecified(finishing(1), false); },
         {{kVC, {FIN, Item(1)}}, {kVC, {FIN}}}, finishing(1), 2, b},
        {"the first item as it was", [&] { settings.SetIsSpecified(finishing(0), true); }, {}, finishing(0), 1, a},
        {"a third item written", [&] { settings.SetOptionValue(finishing(2), a, true); },
         {{kVC, {FIN}}, {kVC, {FIN, Item(2)}}, {kVC, {FIN}}}, finishing(2), 1, a},
        {"the third item unspecified", [&] { settings.SetOptionValue(finishing(2), a, false); },
         {{kVC, {FIN, Item(2)}}, {kVC, {FIN}}}, finishing(2), 2, a},
        {"the second item as it was", [&] { settings.SetIsSpecified(finishing(1), false); }, {}, finishing(1), 2, b},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.write);
        // Cleared before each write, not after the check, so a row is compared with its own
        // reports only, whatever the row before it sent.
        observer.reports.clear();
        row.run();
        // The order counts here, unlike in the table for held lists, where both sides are sorted
        // first.
        EXPECT_EQ(observer.reports, row.reports);
        ValueId v;
        EXPECT_EQ(settings.GetOptionValue(row.read, v), row.state);
        // For the answer 3 the getter leaves its output alone, so there is no value to compare.
        if (row.state != 3) {
            EXPECT_EQ(v, row.value);
        }
    }
}
