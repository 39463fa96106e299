// Settings change reporting, child keys, copying, intersecting, comparing
// and assignment; the list references and parent lists.

#include "modellib/datamodel/ParentLists.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "toolbox/core/KovraException.h"

using namespace settingstest;

namespace {

// The kind of change that the assignment test looks for in the observer's reports.
constexpr int32_t kValueChanged = FEAT_CHANGE_VALUE_CHANGED;

// Adds nothing to SettingsFixture, from which the tests take the settings store, the observer, the
// policies, the notifier slot and the context arguments for the further stores they build.
class SettingsCopying : public SettingsFixture {};

// The numbers of the features a list of features holds, in its order.
std::vector<int32_t> ListedFeatures(const Settings& store, const CapabilityIdWithContext& list)
{
    // The getter needs a place for its result code. The code is dropped here, so a caller cannot
    // tell an absent list from an empty one by this helper; tests that care read the code
    // themselves.
    int code = 0;
    std::vector<FeatureId> held;
    store.GetListOfFeaturesValue(list, code).GetVectorOfFeatures(held);
    std::vector<int32_t> numbers;
    for (const FeatureId& f : held)
        numbers.push_back(f.GetFeatureEnum());
    return numbers;
}

} // namespace

// A member of the media collection asked for under an empty parent brings the collection along as
// its own parent, while a feature such as copies stands alone. A parent that already names the
// collection must not get it twice.
TEST_F(SettingsCopying, ChildKeysOfMediaMembers)
{
    // Worked rows: media size under an empty parent gives two entries, media collection then media
    // size. Under a parent that already holds the collection it gives the same two, not three. The
    // collection asked for under itself stays one entry, and a dimension below media size is
    // simply appended.
    struct Case {
        std::vector<int32_t> parent;
        int32_t child;
        std::vector<int32_t> expected;
    } cases[] = {
        {{}, FEATURE_MEDIA_SIZE, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}},
        {{}, FEATURE_MEDIA_TYPE, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}},
        {{FEATURE_MEDIA_COL}, FEATURE_MEDIA_SIZE, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}},
        {{FEATURE_MEDIA_COL}, FEATURE_MEDIA_COL, {FEATURE_MEDIA_COL}},
        {{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}, FEATURE_X_DIMENSION,
         {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}},
        {{}, FEATURE_COPIES, {FEATURE_COPIES}},
    };
    for (const Case& c : cases) {
        FeatureIdWithContext parent;
        for (int32_t f : c.parent)
            parent.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
        auto key = settings.CreateChildSettingId(parent, FeatureId(static_cast<tagFeatureEnum>(c.child)), false);
        // Stops the test before the key is dereferenced, since a child that cannot be made comes
        // back as null.
        ASSERT_TRUE(key);
        EXPECT_EQ(Entries(*key), c.expected) << "child " << c.child;
    }
    // A list item is also a valid child: it is appended as an item entry, here index 2 below
    // finishings, with no collection put in between.
    auto item = settings.CreateChildSettingId(Key({FEATURE_FINISHINGS}), ListOfValuesItemId(2), false);
    EXPECT_EQ(Entries(*item), (std::vector<int32_t>{FEATURE_FINISHINGS, Item(2)}));
    // A value id is neither a feature nor a list item, so no key can be made from it and the
    // result is null.
    EXPECT_FALSE(settings.CreateChildSettingId(Key({}), ValueId(VALUE_ANY), false));
}

// A CPSS context feature stands for the feature it belongs to when the
// caller maps contexts, and for itself otherwise; other features never map.
TEST_F(SettingsCopying, ChildKeysMapContextFeaturesOnRequest)
{
    // The context feature is asked for at run time instead of being named, and the assertion
    // guards the dereference that follows.
    const std::unique_ptr<FeatureId> context = FeatureId(FEATURE_MEDIA_COL).TryToGetCorrespondingContextFeature();
    ASSERT_TRUE(context);
    const int32_t contextNumber = context->GetFeatureEnum();
    // The first two rows differ just in the map flag: the same context number ends as the media
    // collection with it and as itself without it. The last row shows that mapping does not
    // disturb the rule that a media member brings its collection along.
    struct Case {
        int32_t child;
        bool map;
        std::vector<int32_t> expected;
    } cases[] = {
        {contextNumber, true, {FEATURE_MEDIA_COL}},
        {contextNumber, false, {contextNumber}},
        {FEATURE_MEDIA_COL, true, {FEATURE_MEDIA_COL}},
        {FEATURE_COPIES, true, {FEATURE_COPIES}},
        {FEATURE_MEDIA_TYPE, true, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}},
    };
    for (const Case& c : cases) {
        const FeatureId child(static_cast<tagFeatureEnum>(c.child));
        auto key = settings.CreateChildSettingId(Key({}), child, c.map);
        ASSERT_TRUE(key);
        EXPECT_EQ(Entries(*key), c.expected) << "child " << c.child << " map " << c.map;
        FeatureIdWithContext into;
        // The variant that fills a key of the caller's must agree with the one that returns a new
        // key, for mapped and unmapped children alike.
        ASSERT_TRUE(settings.CreateChildSettingIdInto(Key({}), child, c.map, into));
        EXPECT_EQ(into, *key) << "child " << c.child << " map " << c.map;
    }
}

// A walk appends each child to one key and cuts it back afterwards: the
// appended entries are those of the child key made on its own, and the cut
// key is its parent again, checksum and wildcard state included.
TEST_F(SettingsCopying, ChildKeysPushedOntoAWalkKeyAndCutBack)
{
    const std::unique_ptr<FeatureId> context = FeatureId(FEATURE_MEDIA_COL).TryToGetCorrespondingContextFeature();
    ASSERT_TRUE(context);
    // The first row appends two entries in one push, the collection and the media type, so a cut
    // that removed just one entry would leave the collection behind. The row with the collection
    // under itself may append nothing, and the cut must cope with that too. The row with
    // FEATURE_ANY starts from a parent that already holds a wildcard.
    struct Case {
        std::vector<int32_t> parent;
        int32_t child;  // negative: the list item of that index, less one
        bool map;
    } cases[] = {
        {{}, FEATURE_MEDIA_TYPE, true},
        {{FEATURE_MEDIA_COL}, FEATURE_MEDIA_SIZE, true},
        {{FEATURE_MEDIA_COL}, FEATURE_MEDIA_COL, true},
        {{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}, FEATURE_X_DIMENSION, false},
        {{FEATURE_JOB_NAME}, context->GetFeatureEnum(), true},
        {{FEATURE_JOB_NAME}, context->GetFeatureEnum(), false},
        {{FEATURE_ANY}, FEATURE_COPIES, true},
        {{FEATURE_FINISHINGS}, -3, true},
    };
    for (const Case& c : cases) {
        FeatureIdWithContext parent;
        for (int32_t f : c.parent)
            parent.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
        std::unique_ptr<AttributeId> child;
        if (c.child < 0)
            child = std::make_unique<ListOfValuesItemId>(static_cast<uint32_t>(-c.child - 1));
        else
            child = std::make_unique<FeatureId>(static_cast<tagFeatureEnum>(c.child));
        // The reference result: the child key made on its own from the untouched parent, against
        // which the pushed key is compared.
        FeatureIdWithContext alone;
        ASSERT_TRUE(settings.CreateChildSettingIdInto(parent, *child, c.map, alone));

        FeatureIdWithContext walk;
        // The walk works on a copy, so that the parent stays as it was and can be compared with
        // the key after the cut.
        parent.GetCopy(walk);
        // The mark has to be taken before the push, because it records the state that CutBackTo
        // returns to.
        const SettingIdWithContext::Mark mark = walk.GetMark();
        ASSERT_TRUE(settings.PushChildSettingId(walk, *child, c.map));
        EXPECT_EQ(walk, alone) << "child " << c.child;
        // The checksum is compared apart from the key, so a checksum that went stale during the
        // push would show even if equality did not look at it.
        EXPECT_EQ(walk.GetSettingIdWithContextChecksum(), alone.GetSettingIdWithContextChecksum());
        walk.CutBackTo(mark);
        EXPECT_EQ(walk, parent) << "child " << c.child;
        EXPECT_EQ(Entries(walk), Entries(parent));
        EXPECT_EQ(walk.GetSettingIdWithContextChecksum(), parent.GetSettingIdWithContextChecksum());
        // For the parent made of FEATURE_ANY the wildcard belongs to the parent, so the cut must
        // leave the state set; simply clearing it on a cut would fail here.
        EXPECT_EQ(walk.ContainsWildcards(), parent.ContainsWildcards());
    }
    // A wildcard pushed on a plain key is gone with the cut.
    FeatureIdWithContext walk = Key({FEATURE_JOB_NAME});
    // The reverse of the FEATURE_ANY row above: here the wildcard comes after the mark, so the cut
    // has to take the state away again.
    const SettingIdWithContext::Mark mark = walk.GetMark();
    walk.PushFeatureNumber(FEATURE_ANY);
    EXPECT_TRUE(walk.ContainsWildcards());
    walk.CutBackTo(mark);
    EXPECT_FALSE(walk.ContainsWildcards());
    EXPECT_EQ(walk, Key({FEATURE_JOB_NAME}));
    // Children of no key kind leave the walk as it was.
    EXPECT_FALSE(settings.PushChildSettingId(walk, ValueId(VALUE_ANY), true));
    // A refused push leaves no partial entries, so a walk needs no cut after a failure.
    EXPECT_EQ(walk, Key({FEATURE_JOB_NAME}));
}

TEST_F(SettingsCopying, ComparisonTreatsAbsentAndUnspecifiedAlike)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    const FeatureIdWithContext name = Key({FEATURE_JOB_NAME});
    // Neither setting holds a value yet. They are of different kinds, an integer and a string, but
    // that does not matter while both are absent.
    EXPECT_TRUE(settings.AreValuesTheSame(copies, name));
    settings.SetIntegerValue(copies, 2);
    EXPECT_FALSE(settings.AreValuesTheSame(copies, name));
    // The store still holds the number 2 for copies, but an unspecified value counts as none, so
    // the setting again equals the absent job name.
    settings.SetIsSpecified(copies, false);
    EXPECT_TRUE(settings.AreValuesTheSame(copies, name));

    // Collections compare by contents, with members to skip.
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    const FeatureIdWithContext y = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION});
    settings.SetDimensionValue(x, Dimension(1.0, Dimension::UNITS_INCHES));
    settings.SetDimensionValue(y, Dimension(2.0, Dimension::UNITS_INCHES));
    std::unique_ptr<Settings> other = std::make_unique<Settings>(settings);
    EXPECT_TRUE(other->AreValuesTheSame(Key({FEATURE_MEDIA_COL}), Key({FEATURE_MEDIA_COL})));
}

TEST_F(SettingsCopying, SetValueOrClearAndCopies)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    settings.SetIntegerValue(copies, 5);
    // An unspecified scalar without keepUnspecified makes the setting unspecified.
    settings.SetValueOrClear(std::make_unique<IntegerValue>(), copies, false);
    int32_t n = 0;
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 2);
    EXPECT_EQ(n, 5);
    // With keepUnspecified the unspecified copy is stored.
    settings.SetValueOrClear(std::make_unique<IntegerValue>(), copies, true);
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 2);
    EXPECT_EQ(n, 0);

    // Copy a collection into another settings instance and within one.
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(3.0, Dimension::UNITS_INCHES));
    // A separate store with nothing set in it, so whatever is read from it below can have come
    // just from the copy.
    Settings target(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, nullptr,
                                    nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
    target.CopyValueFrom(settings, Key({FEATURE_MEDIA_COL}), Key({FEATURE_MEDIA_COL}), false);
    Dimension d;
    // Reading the member two levels down shows that the copy carried the nested contents and not
    // merely the collection setting. Code 1 means the value is held and specified.
    EXPECT_EQ(target.GetDimensionValue(x, d), 1);
    EXPECT_EQ(d, Dimension(3.0, Dimension::UNITS_INCHES));

    settings.CopyValue(Key({FEATURE_COPIES}), Key({FEATURE_JOB_NAME}));  // another kind: dropped
    CKString text;
    // Code 3 means the setting is absent: the integer was not turned into a string, and no empty
    // string was left in its place.
    EXPECT_EQ(settings.GetStringValue(Key({FEATURE_JOB_NAME}), text), 3);
}

TEST_F(SettingsCopying, CollectionCopies)
{
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    const FeatureIdWithContext y = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION});
    const FeatureIdWithContext srgbX = Key({FEATURE_COLOR_SRGB_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    const FeatureIdWithContext srgbY = Key({FEATURE_COLOR_SRGB_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION});
    settings.SetDimensionValue(x, Dimension(5.0, Dimension::UNITS_INCHES));
    settings.SetDimensionValue(y, Dimension(6.0, Dimension::UNITS_INCHES));
    // From here y holds 6 inches but is unspecified, which is the state that the two copies below
    // treat differently.
    settings.SetIsSpecified(y, false);
    settings.SetDimensionValue(srgbY, Dimension(2.0, Dimension::UNITS_INCHES));

    // Specified members only: x is taken, the target's y keeps its value.
    settings.CopySpecifiedValue(Key({FEATURE_MEDIA_COL}), Key({FEATURE_COLOR_SRGB_COL}), {});
    Dimension d;
    EXPECT_EQ(settings.GetDimensionValue(srgbX, d), 1);
    EXPECT_EQ(d, Dimension(5.0, Dimension::UNITS_INCHES));
    // Had the unspecified y been copied as well, this would be code 2 with 6 inches. Instead the
    // target keeps its own 2 inches, still specified.
    EXPECT_EQ(settings.GetDimensionValue(srgbY, d), 1);
    EXPECT_EQ(d, Dimension(2.0, Dimension::UNITS_INCHES));

    // The whole collection: y arrives unspecified.
    settings.CopyCollectionValue(Key({FEATURE_MEDIA_COL}), Key({FEATURE_COLOR_SRGB_COL}), nullptr);
    // The full copy brings both the number and its state: the target's y goes from a specified 2
    // inches to an unspecified 6 inches.
    EXPECT_EQ(settings.GetDimensionValue(srgbY, d), 2);
    EXPECT_EQ(d, Dimension(6.0, Dimension::UNITS_INCHES));

    // Self-assignment changes nothing.
    observer.reports.clear();
    Settings& self = settings;
    // Assignment unspecifies settings of the target on its way, as the next test shows. With one
    // object on both sides that would spoil the source before it was read, so x must come out
    // still specified.
    settings = self;
    EXPECT_TRUE(observer.reports.empty());
    EXPECT_EQ(settings.GetDimensionValue(x, d), 1);
}

TEST_F(SettingsCopying, AssignmentUnspecifiesWhatTheSourceLacksAndReports)
{
    // Copies is held by the target alone, while the job name has the same text on both sides.
    // These are the two cases that the checks below tell apart.
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"kept"));
    Settings source(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, nullptr,
                                    nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
    source.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"kept"));
    observer.reports.clear();
    settings = source;
    int32_t n = 0;
    // Code 2 and not 3: a setting that the source lacks is not removed from the target, it stays
    // and becomes unspecified.
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 2);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_COPIES}));
    // An equal value that preparation unspecified in between is not reported.
    EXPECT_FALSE(observer.Saw(kValueChanged, {FEATURE_JOB_NAME}));
    CKString text;
    EXPECT_EQ(settings.GetStringValue(Key({FEATURE_JOB_NAME}), text), 1);
    // The source was made as SETTINGS_TEMP, but the target stays SETTINGS_CURRENT: assignment
    // takes over values, not the identity of the store.
    EXPECT_EQ(settings.GetSettingsInstanceId(), SettingsInstanceId(SETTINGS_CURRENT));
}

TEST_F(SettingsCopying, IntersectionUnspecifiesWhatDiffers)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    settings.SetIntegerValue(copies, 3);
    // The first key is the source and the second the setting that is changed. An absent source has
    // nothing in common with the 3 held here, so copies becomes unspecified.
    settings.IntersectValueWith(Key({FEATURE_JOB_NAME}), copies);  // absent source
    EXPECT_FALSE(settings.IsSpecified(copies));

    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    const FeatureIdWithContext y = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION});
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    settings.SetDimensionValue(x, Dimension(1.0, Dimension::UNITS_INCHES));
    settings.SetDimensionValue(y, Dimension(2.0, Dimension::UNITS_INCHES));
    settings.SetOptionValue(mediaType, Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
    // Marks the media type as required, which keeps it specified below although the other
    // collection does not specify it.
    policies.required.insert(FEATURE_MEDIA_TYPE);
    // The other list: the same x, another y, no media type.
    Settings other(settings);
    other.SetDimensionValue(y, Dimension(9.0, Dimension::UNITS_INCHES));
    other.SetIsSpecified(mediaType, false);
    int code = 0;
    // The copy belongs to the caller and is moved into the store below. IntersectValueWith takes
    // two keys of one store, so the other collection has to be put under a second key first.
    std::unique_ptr<AttributeValue> otherCollection = other.GetAttributeValueCopy(Key({FEATURE_MEDIA_COL}), code);
    // Another collection setting holds the other list.
    settings.SetValue(Key({FEATURE_COLOR_SRGB_COL}), std::move(otherCollection));
    settings.IntersectValueWith(Key({FEATURE_COLOR_SRGB_COL}), Key({FEATURE_MEDIA_COL}));
    // Member by member: x is 1 inch on both sides and stays; y is 2 against 9 and loses its
    // specified state; the media type is specified on one side alone and would go the same way if
    // it were not required.
    EXPECT_TRUE(settings.IsSpecified(x));
    EXPECT_FALSE(settings.IsSpecified(y));
    EXPECT_TRUE(settings.IsSpecified(mediaType));  // required
}

TEST_F(SettingsCopying, ListOfFeaturesSettersAndReferences)
{
    // The notifier slot is passed in here, which is what lets the test see the changes that this
    // store makes to its lists of features.
    Settings capabilities(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot,
                                          nullptr, nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
    const CapabilityIdWithContext supported(Key({FEATURE_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES);
    ASSERT_TRUE(Settings::IsListOfFeaturesCapabilityId(supported));
    EXPECT_TRUE(capabilities.SetListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE),
                                                                     FeatureId(FEATURE_MEDIA_TYPE)}));
    ASSERT_EQ(notifierSlot.calls.size(), 1u);
    // The first part of a recorded call holds the features that were added, the second those
    // removed. Setting a list where none was counts both members as added.
    EXPECT_EQ(notifierSlot.calls[0].first, (std::vector<int32_t>{FEATURE_MEDIA_SIZE, FEATURE_MEDIA_TYPE}));
    EXPECT_TRUE(capabilities.SetListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE)}));
    // The new list replaces the old one, so media size, present in both, is not reported, and
    // media type is reported as removed.
    EXPECT_EQ(notifierSlot.calls.back().second, (std::vector<int32_t>{FEATURE_MEDIA_TYPE}));
    // A merge answers whether it changed the list; media size is already in it, so nothing is
    // written.
    EXPECT_FALSE(capabilities.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE)}));

    int code = 0;
    ListOfFeaturesSettingsReference ref = capabilities.GetListOfFeaturesValue(supported, code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(ref.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_SIZE)));
    EXPECT_FALSE(ref.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_TYPE)));
    // Adding to the reference's sets leaves the list and the cache as they are.
    SharedFeatureIdSet more;
    more.Insert(FeatureId(FEATURE_X_DIMENSION));
    ref.AddFeaturesAtSpecificIndex(more, 0);
    EXPECT_TRUE(ref.IsFeatureIdInList(FeatureId(FEATURE_X_DIMENSION)));
    ListOfFeaturesSettingsReference fresh = capabilities.GetListOfFeaturesValue(supported, code);
    EXPECT_FALSE(fresh.IsFeatureIdInList(FeatureId(FEATURE_X_DIMENSION)));
    EXPECT_EQ(fresh.GetSize(), 1u);

    // The removal also brings the reference passed in up to date, so it is empty right afterwards
    // without another read. The second removal finds nothing to take out and answers false.
    EXPECT_TRUE(capabilities.RemoveFeatureFromListOfFeatures(supported, FeatureId(FEATURE_MEDIA_SIZE), fresh));
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_FALSE(capabilities.RemoveFeatureFromListOfFeatures(supported, FeatureId(FEATURE_MEDIA_SIZE), fresh));

    // A reference on a setting without a list.
    const CapabilityIdWithContext none(Key({FEATURE_MEDIA_SIZE}), CAPTYPE_SUPPORTED_FEATURES);
    ListOfFeaturesSettingsReference empty = capabilities.GetListOfFeaturesValue(none, code);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_FALSE(empty.HasAtLeastOneFeatureInCommon(ref));

    // Read into a view: a held list replaces it (with the getter's code), an
    // absent one leaves it as it was.
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_TYPE)}));
    ListOfFeaturesSettingsReference into = capabilities.GetListOfFeaturesValue(none, code);
    EXPECT_EQ(capabilities.ReadListOfFeaturesValue(supported, into), 1);
    EXPECT_TRUE(into.GetSettingIdWithContext().IsEqual(supported));
    EXPECT_TRUE(into.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_TYPE)));
    // Code 3 is the sole sign that nothing was read: the view goes on answering for the list it
    // held before, so a caller has to look at the code before using the view.
    EXPECT_EQ(capabilities.ReadListOfFeaturesValue(none, into), 3);
    EXPECT_TRUE(into.GetSettingIdWithContext().IsEqual(supported));
    EXPECT_TRUE(into.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_TYPE)));

    // A merge into a list just made: the cache holds what the list holds,
    // and a later merge adds to it, reporting the new member alone.
    const CapabilityIdWithContext made(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), CAPTYPE_SUPPORTED_FEATURES);
    ASSERT_TRUE(Settings::IsListOfFeaturesCapabilityId(made));
    const ListOfFeaturesSetCache& cache = capabilities.GetFeatureListCaches();
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(made, {FeatureId(FEATURE_X_DIMENSION)}));
    // The cached set has to match the list from the first merge on. If it lacked the dimension,
    // the next merge would report that one again beside the new one.
    EXPECT_EQ(TestNotifier::Numbers(cache.GetCachedSet(made)), (std::vector<int32_t>{FEATURE_X_DIMENSION}));
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(
        made, {FeatureId(FEATURE_X_DIMENSION), FeatureId(FEATURE_Y_DIMENSION)}));
    EXPECT_EQ(notifierSlot.calls.back().first, (std::vector<int32_t>{FEATURE_Y_DIMENSION}));
    EXPECT_EQ(TestNotifier::Numbers(cache.GetCachedSet(made)),
              (std::vector<int32_t>{FEATURE_X_DIMENSION, FEATURE_Y_DIMENSION}));
    EXPECT_EQ(capabilities.GetListOfFeaturesValue(made, code).GetSize(), 2u);
}

// A reference read again: its key follows the list read (kept when it is
// the same), and what it answers is the list just read, never what an
// earlier read had gathered. Comparing two references answers the same
// whether or not either has gathered its list yet.
TEST_F(SettingsCopying, ListReferencesReadAgainAndCompared)
{
    Settings capabilities(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot,
                                          nullptr, nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
    const CapabilityIdWithContext media(Key({FEATURE_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext size(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext none(Key({FEATURE_MEDIA_SIZE}), CAPTYPE_SUPPORTED_FEATURES);
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(media, {FeatureId(FEATURE_MEDIA_SIZE),
                                                                   FeatureId(FEATURE_MEDIA_TYPE)}));
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(size, {FeatureId(FEATURE_X_DIMENSION)}));

    int code = 0;
    ListOfFeaturesSettingsReference ref = capabilities.GetListOfFeaturesValue(media, code);
    // The question makes the reference gather its members, so the read that follows has something
    // old to discard.
    ASSERT_TRUE(ref.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_SIZE)));
    // Another list: its key and its members, not the ones gathered before.
    EXPECT_EQ(capabilities.ReadListOfFeaturesValue(size, ref), 1);
    EXPECT_TRUE(ref.GetSettingIdWithContext().IsEqual(size));
    EXPECT_TRUE(ref.IsFeatureIdInList(FeatureId(FEATURE_X_DIMENSION)));
    EXPECT_FALSE(ref.IsFeatureIdInList(FeatureId(FEATURE_MEDIA_SIZE)));
    // The same key again after its list grew.
    ASSERT_TRUE(capabilities.MergeListOfFeaturesFromVector(size, {FeatureId(FEATURE_Y_DIMENSION)}));
    // The key is unchanged this time, so an unchanged key must not be taken to mean unchanged
    // members: the list has grown from one feature to two.
    EXPECT_EQ(capabilities.ReadListOfFeaturesValue(size, ref), 1);
    EXPECT_TRUE(ref.GetSettingIdWithContext().IsEqual(size));
    EXPECT_TRUE(ref.IsFeatureIdInList(FeatureId(FEATURE_Y_DIMENSION)));
    EXPECT_EQ(ref.GetSize(), 2u);

    // A list of another store, sharing one member with each of the others.
    Settings other(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot, nullptr,
                                   nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
    // This list shares media type with the media list and the x dimension with the size list,
    // which share nothing with each other. It stands under the same key as the media list, so the
    // comparison must go by members and store and not by key.
    ASSERT_TRUE(other.MergeListOfFeaturesFromVector(media, {FeatureId(FEATURE_X_DIMENSION), FeatureId(FEATURE_MEDIA_TYPE)}));
    struct Side {
        const Settings* store;
        const CapabilityIdWithContext* list;
        const char* name;
    };
    const Side mediaList{&capabilities, &media, "media"};
    const Side sizeList{&capabilities, &size, "size"};
    const Side noList{&capabilities, &none, "none"};
    const Side otherList{&other, &media, "other"};
    const struct {
        Side mine;
        Side theirs;
        bool common;
    } cases[] = {
        {mediaList, sizeList, false}, {sizeList, mediaList, false}, {mediaList, mediaList, true},
        {otherList, mediaList, true}, {sizeList, otherList, true},  {noList, mediaList, false},
        {mediaList, noList, false},
    };
    for (const auto& c : cases) {
        // Neither gathered, each one gathered, both gathered.
        for (int gathered = 0; gathered < 4; ++gathered) {
            // Both references are read anew in each pass, because one that has gathered its list
            // stays that way and would spoil the passes where it should not have.
            ListOfFeaturesSettingsReference mine = c.mine.store->GetListOfFeaturesValue(*c.mine.list, code);
            ListOfFeaturesSettingsReference theirs = c.theirs.store->GetListOfFeaturesValue(*c.theirs.list, code);
            if (gathered & 1)
                mine.GetAsSharedFeatureIdIndexedSets();
            if (gathered & 2)
                theirs.GetAsSharedFeatureIdIndexedSets();
            EXPECT_EQ(mine.HasAtLeastOneFeatureInCommon(theirs), c.common)
                << c.mine.name << " with " << c.theirs.name << ", gathered " << gathered;
        }
    }
}

// A copy's (or an assigned store's) list of features and the original's
// change apart: a feature merged into one is still missing from the other,
// and merging it there writes and reports it.
TEST_F(SettingsCopying, CopiesMergeTheirListsOfFeaturesApart)
{
    Settings original(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot,
                                      nullptr, nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
    const CapabilityIdWithContext supported(Key({FEATURE_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES);
    ASSERT_TRUE(original.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE)}));
    const auto features = [&](const Settings& settings) { return ListedFeatures(settings, supported); };
    {
        // An assigned store keeps its lists apart from the original's too.
        Settings assigned(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot,
                                          nullptr, nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
        assigned = original;
        EXPECT_EQ(features(assigned), features(original));
        EXPECT_TRUE(assigned.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_COPIES)}));
        // If both stores shared one list, the merge into the assigned store would already have put
        // the feature here, and this one would answer false.
        EXPECT_TRUE(original.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_COPIES)}));
        EXPECT_EQ(features(assigned), features(original));
    }
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "the copy first" : "the original first");
        Settings copy(original);
        Settings& first = copyFirst ? copy : original;
        Settings& second = copyFirst ? original : copy;
        // The original outlives the rounds and holds media type after the first, so the second
        // round needs a feature that is still missing. The copy is made afresh each time.
        const FeatureId added(copyFirst ? FEATURE_MEDIA_TYPE : FEATURE_X_DIMENSION);
        EXPECT_TRUE(first.MergeListOfFeaturesFromVector(supported, {added}));
        // Drops the report of the first merge, so that the one call counted below belongs to the
        // second store.
        notifierSlot.calls.clear();
        EXPECT_TRUE(second.MergeListOfFeaturesFromVector(supported, {added}));
        ASSERT_EQ(notifierSlot.calls.size(), 1u);
        EXPECT_EQ(notifierSlot.calls[0].first, (std::vector<int32_t>{added.GetFeatureEnum()}));
        EXPECT_EQ(features(first), features(second));
        EXPECT_FALSE(second.MergeListOfFeaturesFromVector(supported, {added}));
    }
    // Merges append at the end, so the order tells the history: media size from the start, copies
    // from the assignment block, then one feature from each round. What was merged into the copies
    // comes just once.
    EXPECT_EQ(features(original),
              (std::vector<int32_t>{FEATURE_MEDIA_SIZE, FEATURE_COPIES, FEATURE_MEDIA_TYPE, FEATURE_X_DIMENSION}));
}

// A copy starts without the original's cached feature sets: a list that it
// replaces is read from the list itself, so the change reports what the
// list held (an empty list nothing) against what it holds now.
TEST_F(SettingsCopying, CopiesReplaceTheirListsOfFeaturesAgainstWhatTheyHold)
{
    Settings original(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot,
                                      nullptr, nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
    const CapabilityIdWithContext held(Key({FEATURE_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext empty(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), CAPTYPE_SUPPORTED_FEATURES);
    ASSERT_TRUE(original.SetListOfFeaturesFromVector(held, {FeatureId(FEATURE_MEDIA_SIZE), FeatureId(FEATURE_MEDIA_TYPE)}));
    // Setting an empty list where there was none adds and removes no member, so the answer is
    // false.
    EXPECT_FALSE(original.SetListOfFeaturesFromVector(empty, {}));
    Settings copy(original);
    // Preconditions of the cases: with a cached set already there, the replacement below would not
    // have to read the old members from the list.
    ASSERT_FALSE(copy.GetFeatureListCaches().Contains(held));
    ASSERT_FALSE(copy.GetFeatureListCaches().Contains(empty));
    // In the first row the list goes from media size and media type to media size and x dimension:
    // one added, one removed, and the shared member is in neither. In the second, nothing was
    // held, so nothing can be removed.
    struct Case {
        const char* name;
        const CapabilityIdWithContext& list;
        std::vector<FeatureId> features;
        std::vector<int32_t> added;
        std::vector<int32_t> removed;
    } cases[] = {
        {"a list that holds features", held, {FeatureId(FEATURE_MEDIA_SIZE), FeatureId(FEATURE_X_DIMENSION)},
         {FEATURE_X_DIMENSION}, {FEATURE_MEDIA_TYPE}},
        {"an empty list", empty, {FeatureId(FEATURE_COPIES)}, {FEATURE_COPIES}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifierSlot.calls.clear();
        EXPECT_TRUE(copy.SetListOfFeaturesFromVector(c.list, c.features));
        ASSERT_EQ(notifierSlot.calls.size(), 1u);
        EXPECT_EQ(notifierSlot.calls[0].first, c.added);
        EXPECT_EQ(notifierSlot.calls[0].second, c.removed);
        int code = 0;
        std::vector<FeatureId> now;
        copy.GetListOfFeaturesValue(c.list, code).GetVectorOfFeatures(now);
        // Compared as vectors, so the list has to keep the order in which the features were given.
        EXPECT_EQ(now, c.features);
        // The cache holds the new members.
        EXPECT_EQ(TestNotifier::Numbers(copy.GetFeatureListCaches().GetCachedSet(c.list)).size(), c.features.size());
    }
}

TEST_F(SettingsCopying, ListOfValuesReference)
{
    const FeatureIdWithContext finishings = Key({FEATURE_FINISHINGS});
    const ValueId a = Value(FEATURE_FINISHINGS, u"kovra-a");
    const ValueId b = Value(FEATURE_FINISHINGS, u"kovra-b");
    settings.SetOptionsList(finishings, {a, b});
    int code = 0;
    ListOfValuesSettingsReference ref = settings.GetListOfValuesReference(finishings, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ref.GetCpssDisplayStringForValueList(), CKString(u"kovra-a, kovra-b"));
    EXPECT_TRUE(ref.IsValueIdInList(b));
    std::vector<int32_t> seen;
    // The reference drives the walk: it decides whether the position is valid, moves it on and
    // reads the value there, while the iterator just holds the position.
    for (auto it = ref.GetIterator(); ref.IsValid(*it); ref.Increment(*it))
        seen.push_back(ref.GetValue(*it).GetValueEnum());
    EXPECT_EQ(seen, (std::vector<int32_t>{a.GetValueEnum(), b.GetValueEnum()}));
    // The set holds each value once, whatever the set held before.
    settings.SetOptionsList(finishings, {b, a, b});
    // Starts with a value that is not in the list, so a getter that merely added to the set would
    // leave three values instead of two.
    std::set<ValueId> set{Value(FEATURE_FINISHINGS, u"kovra-c")};
    settings.GetListOfValuesReference(finishings, code).GetSetOfValues(set);
    EXPECT_EQ(set, (std::set<ValueId>{a, b}));
    // A reference made without a setting has to answer too, here with an empty string.
    EXPECT_EQ(ListOfValuesSettingsReference().GetCpssDisplayStringForValueList(), CKString());

    SetOfAttributeValues present;
    settings.CollectValuesPresent(finishings, present);
    // The list now has three items, b, a and b, but the collected values count the repeated one
    // once.
    EXPECT_EQ(present.size(), 2u);
}

// Uses the plain test form, because the parent lists stand on their own and need no settings
// store.
TEST(ParentLists, IndexesAndBounds)
{
    ParentLists lists;
    lists.AddParentInformation(7, Key({FEATURE_MEDIA_COL}));
    SharedPtr<SettingIdWithContext> parent;
    // The number stored with the entry is returned, and the parent key comes back through the
    // second argument.
    EXPECT_EQ(lists.GetParentInformationByIndex(0, parent), 7u);
    EXPECT_EQ(Entries(*parent), (std::vector<int32_t>{FEATURE_MEDIA_COL}));
    // With one entry, index 1 is the first beyond the end, which is where an off-by-one in the
    // bounds check would show.
    EXPECT_THROW(lists.GetParentInformationByIndex(1, parent), ExceptionIndexOutOfBounds);
}

// A list of features emptied or shortened item by item is read afresh: a
// merge afterwards writes a member the list no longer holds, whatever the
// store had cached of the list before.
TEST_F(SettingsCopying, ListsOfFeaturesChangedItemByItemMergeWhatTheyLost)
{
    const CapabilityIdWithContext supported(Key({FEATURE_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES);
    const auto features = [&](const Settings& store) { return ListedFeatures(store, supported); };
    struct Case {
        const char* name;
        // Changes the store it is given and answers whether that worked, so a change that failed
        // stops the test before the list is compared.
        std::function<bool(Settings&)> change;
        std::vector<int32_t> left;
    } cases[] = {
        {"all items deleted", [&](Settings& s) { return s.DeleteAllListItems(supported); }, {}},
        {"the first item deleted",
         [&](Settings& s) {
             auto item = s.CreateChildSettingId(supported, ListOfValuesItemId(0), false);
             return item && s.DeleteListItem(*item);
         },
         {FEATURE_MEDIA_TYPE}},
        {"items deleted by index", [&](Settings& s) { return s.DeleteListItems(supported, {ListOfValuesItemId(0)}); },
         {FEATURE_MEDIA_TYPE}},
        {"the first item written over",
         [&](Settings& s) {
             auto item = s.CreateChildSettingId(supported, ListOfValuesItemId(0), false);
             if (!item)
                 return false;
             // The item is replaced in its place: the list goes from media size, media type to
             // copies, media type, with the same length as before.
             s.SetValue(*item, std::make_unique<OptionValue>(FeatureId(FEATURE_COPIES)));
             return true;
         },
         {FEATURE_COPIES, FEATURE_MEDIA_TYPE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so no case starts from a list that an earlier one has
        // shortened.
        Settings store(SettingsContext(SETTINGS_CAPABILITIES, featureChanges, events, &filters, &notifierSlot, nullptr,
                                       nullptr, nullptr, false, IOECONTEXT_INCLUSIVE, true, false, 0));
        ASSERT_TRUE(
            store.SetListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE), FeatureId(FEATURE_MEDIA_TYPE)}));
        ASSERT_TRUE(c.change(store));
        EXPECT_EQ(features(store), c.left);
        // Each of the changes takes media size out, so the merge has to append it. For the
        // overwritten item that gives copies, media type, media size. A cached set left from
        // before the change would still contain media size, and the merge would wrongly answer
        // false and write nothing.
        std::vector<int32_t> after = c.left;
        after.push_back(FEATURE_MEDIA_SIZE);
        EXPECT_TRUE(store.MergeListOfFeaturesFromVector(supported, {FeatureId(FEATURE_MEDIA_SIZE)}));
        EXPECT_EQ(features(store), after);
    }
}
