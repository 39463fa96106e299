// The settings store: value states, media-col members and list items,
// refused values, lists of values, specified-state changes, deletion and
// reordering of items, change brackets.

#include "modellib/datamodel/tests/test_settings_support.h"

#include "toolbox/core/KovraException.h"

using namespace settingstest;

namespace {

constexpr int32_t kValueChanged = FEAT_CHANGE_VALUE_CHANGED;
constexpr int32_t kParentSpecified = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

class SettingsStore : public SettingsFixture {};

} // namespace

TEST_F(SettingsStore, GettersAnswerTheThreeStates)
{
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    int32_t n = -7;
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 3);
    EXPECT_EQ(n, -7);  // untouched for 3

    settings.SetIntegerValue(copies, 4);
    EXPECT_EQ(settings.GetIntegerValue(copies, n), 1);
    EXPECT_EQ(n, 4);
    CKString text(u"keep");
    EXPECT_EQ(settings.GetStringValue(copies, text), 3);  // another kind
    EXPECT_EQ(text, CKString(u"keep"));

    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    settings.SetOptionValue(mediaType, Value(FEATURE_MEDIA_TYPE, u"stationery"), false);
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    EXPECT_FALSE(settings.IsSpecified(mediaType));
    settings.SetIsSpecified(mediaType, true);
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 1);
    EXPECT_EQ(v.GetValueEnum(), Value(FEATURE_MEDIA_TYPE, u"stationery").GetValueEnum());
}

TEST_F(SettingsStore, MediaColMembersAndUnspecifiedParents)
{
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(21000.0, Dimension::UNITS_100THS_OF_MMS));
    Dimension d;
    EXPECT_EQ(settings.GetDimensionValue(x, d), 1);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL}));
    EXPECT_TRUE(observer.Saw(kParentSpecified, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}));
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_MEDIA_COL})), 1u);

    // An unspecified collection makes its members read as unspecified; they keep their own flags.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), false);
    EXPECT_EQ(settings.GetDimensionValue(x, d), 2);
    EXPECT_FALSE(settings.IsSpecified(x));
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), true);
    EXPECT_EQ(settings.GetDimensionValue(x, d), 1);

    std::vector<SharedPtr<SettingIdWithContext>> children;
    settings.GetChildSettingIds(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(Entries(*children[0]), (std::vector<int32_t>{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
}

TEST_F(SettingsStore, RefusedValuesAreDroppedWithoutReport)
{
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
    settings.SetStringValue(name, CKString(u"report"));
    EXPECT_EQ(observer.Count(kValueChanged), 1u);
    settings.SetStringValue(name, CKString(u"other"));
    EXPECT_EQ(observer.Count(kValueChanged), 2u);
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
    EXPECT_EQ(values[2].GetValueEnum(), c.GetValueEnum());
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 3u);

    // Merging what is there changes nothing; replacing with the same values still reports.
    observer.reports.clear();
    EXPECT_FALSE(settings.MergeOptionsList(finishings, {a, b}));
    EXPECT_TRUE(observer.reports.empty());
    EXPECT_TRUE(settings.SetOptionsList(finishings, {a}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 1u);
    EXPECT_TRUE(settings.MergeOptionsList(finishings, {a, c}));
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 2u);

    // Setting one item reports the item and the list.
    observer.reports.clear();
    settings.SetOptionValue(Key({FEATURE_FINISHINGS, Item(1)}), b, true);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS, Item(1)}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_FINISHINGS, Item(1)}), v), 1);
    EXPECT_EQ(v.GetValueEnum(), b.GetValueEnum());

    // Swap, delete one, delete all.
    settings.SwapListItems(finishings, ListOfValuesItemId(0), ListOfValuesItemId(1));
    settings.GetVectorOfValues(finishings, values);
    EXPECT_EQ(values[0].GetValueEnum(), b.GetValueEnum());
    settings.SwapListItems(finishings, ListOfValuesItemId(0), ListOfValuesItemId(9));  // ignored
    settings.DeleteListItem(Key({FEATURE_FINISHINGS, Item(0)}));
    settings.GetVectorOfValues(finishings, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].GetValueEnum(), a.GetValueEnum());
    settings.DeleteAllListItems(finishings);
    EXPECT_EQ(settings.GetNumberOfListItems(finishings), 0u);
    EXPECT_EQ(settings.GetVectorOfValues(finishings, values), 1);
    EXPECT_TRUE(values.empty());
}

TEST_F(SettingsStore, SpecifiedStateChangesUseDefaults)
{
    const FeatureIdWithContext mediaType = Key({FEATURE_MEDIA_TYPE});
    const ValueId stationery = Value(FEATURE_MEDIA_TYPE, u"stationery");
    defaults.values[FEATURE_MEDIA_TYPE] = [stationery] { return std::make_unique<OptionValue>(stationery); };

    // Making an absent setting unspecified creates it from its default.
    settings.SetIsSpecified(mediaType, false);
    ValueId v;
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    EXPECT_EQ(v.GetValueEnum(), stationery.GetValueEnum());

    // The placeholder 5001 takes the default when it becomes specified.
    settings.SetValue(mediaType, std::make_unique<OptionValue>());
    EXPECT_EQ(settings.GetOptionValue(mediaType, v), 2);
    EXPECT_EQ(v.GetValueEnum(), VALUE_UNSPECIFIED);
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
    settings.GetSettingsNotificationManager().EnableNotifications();
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SettingsStore, EveryAttributeHangsUnderTheParentTransactor)
{
    // Transactions find their manager through the parent chain of the
    // attribute that changes, so every stored attribute must reach the
    // parent transactor handed to the settings.
    Transactor parent;
    settings.SetParentTransactor(&parent);
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(1.0, Dimension::UNITS_INCHES));
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {Value(FEATURE_FINISHINGS, u"kovra-a")});
    for (const FeatureIdWithContext& key : {x, Key({FEATURE_FINISHINGS, Item(0)})}) {
        const Attribute* attribute = settings.FindAttribute(settings.GetRootListOfAttributes(), key, nullptr);
        ASSERT_NE(attribute, nullptr);
        const Transactor* t = attribute;
        int depth = 0;
        while (t && t != &parent && depth < 10) {
            t = t->GetParentTransactorPtr();
            ++depth;
        }
        EXPECT_EQ(t, &parent);
        EXPECT_EQ(attribute->GetValue().GetTransactor(), attribute);
    }
    settings.SetParentTransactor(nullptr);
}

namespace {
class ReadOnlySettings : public SettingsFixture {
protected:
    ReadOnlySettings() : SettingsFixture(SETTINGS_TEMP, false) {}
};
} // namespace

TEST_F(ReadOnlySettings, AbsentSettingThrowsFeatureNotFound)
{
    EXPECT_THROW(settings.SetIntegerValue(Key({FEATURE_COPIES}), 1), ExceptionFeatureNotFound);
    EXPECT_THROW(settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                            Dimension()),
                 ExceptionFeatureNotFound);
    int32_t n = 0;
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 3);
}
