// Restricted features of context-based restrictions read from a
// restrictions settings instance.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrRestrictedFeature.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"

using namespace cbrtest;

namespace {

// Checks how CbrRestrictedFeatureList::Read maps the restricted attributes of an item onto driver
// features. Records are flattened into this plain form so that a whole list, with its order, can
// be compared with a literal. Read takes job-creation entries before the value restrictions and
// returns an empty pointer for an item it cannot use. The last test covers the equality and order
// of single records and the comparison of lists as sets.
struct Expected {
    int32_t feature;
    std::vector<int32_t> values;
    // False for an entry that names a whole feature and leaves it unspecified, true where
    // particular values are restricted.
    bool restrictedKind;
    int32_t preferred;  // option value of the preferred value; 0 for none
};

std::vector<Expected> Records(const CbrRestrictedFeatureList& list)
{
    std::vector<Expected> out;
    for (const auto& r : list.GetRecords()) {
        Expected e{r->GetFeature().GetFeatureEnum(), {}, r->IsRestrictedKind(), 0};
        for (const ValueId& v : r->GetValues())
            e.values.push_back(v.GetValueEnum());
        // The cast gives null both for a missing preferred value and for one of another type. The
        // second check tells them apart: nothing leaves 0, another type gives -1.
        if (const auto* option = dynamic_cast<const OptionValue*>(r->GetPreferredValue()))
            e.preferred = option->GetValueIdValueStaticCast().GetValueEnum();
        else if (r->GetPreferredValue())
            e.preferred = -1;
        out.push_back(e);
    }
    return out;
}

// A failed ASSERT returns from this helper alone, and the calling test goes on. It is needed
// before the loop, which would otherwise index past the end of a shorter expected list.
void ExpectRecords(const CbrRestrictedFeatureList& list, const std::vector<Expected>& expected)
{
    const std::vector<Expected> actual = Records(list);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].feature, expected[i].feature) << i;
        EXPECT_EQ(actual[i].values, expected[i].values) << i;
        EXPECT_EQ(actual[i].restrictedKind, expected[i].restrictedKind) << i;
        EXPECT_EQ(actual[i].preferred, expected[i].preferred) << i;
    }
}

class CbrRestricted : public CbrSettingsFixture {
protected:
    std::shared_ptr<CbrRestrictedFeatureList> Read(uint32_t i)
    {
        return CbrRestrictedFeatureList::Read(ItemKey(i), settings);
    }
    ValueId V(int32_t feature, const char16_t* name) { return Value(feature, name); }
};

}  // namespace

TEST_F(CbrRestricted, JobCreationFeaturesBecomeJobTypesOrStayUnspecified)
{
    AddCollections(0);
    RestrictFeatures(0, FEATURE_KDRV_JOB, {FeatureId(FEATURE_JOB_PASSWORD), FeatureId(FEATURE_SIDES)});
    auto list = Read(0);
    ASSERT_TRUE(list);
    // The password has a job type of its own, 7891, while sides has none and stays unspecified. It
    // shows 5001 twice because a record of the false kind gets the unspecified value added to the
    // values it was given.
    ExpectRecords(*list, {{FEATURE_KDRV_JOB_TYPE, {7891}, true, 0}, {FEATURE_SIDES, {5001, 5001}, false, 0}});
    EXPECT_EQ(list->GetFeature().GetFeatureEnum(), FEATURE_KDRV_JOB_TYPE);
    std::vector<int32_t> restricted;
    for (const ValueId& v : list->GetRestrictedValues())
        restricted.push_back(v.GetValueEnum());
    // The two 5001 values of the sides record do not appear among the restricted values.
    EXPECT_EQ(restricted, (std::vector<int32_t>{7891}));
}

TEST_F(CbrRestricted, DeviceAttributesMapOntoDriverFeatures)
{
    // Trays, save dispositions without a context, held jobs, plain values.
    AddCollections(0);
    RestrictValues(0, FEATURE_MEDIA, {V(FEATURE_MEDIA, u"tray-1")});
    RestrictValues(0, FEATURE_SAVE_DISPOSITION, {V(FEATURE_SAVE_DISPOSITION, u"save-only")});
    RestrictValues(0, FEATURE_JOB_HOLD_UNTIL, {V(FEATURE_JOB_HOLD_UNTIL, u"personal-release")});
    RestrictValues(0, FEATURE_SIDES, {V(FEATURE_SIDES, u"two-sided-long-edge")});
    auto list = Read(0);
    ASSERT_TRUE(list);
    // The name is the one written under the media attribute, but the expected id belongs to the
    // input-tray feature, onto which the value is mapped.
    const int32_t tray1 = ValueId(FeatureId(FEATURE_INPUT_TRAY), CKString(u"tray-1")).GetValueEnum();
    // The records follow the order in which the attributes were written. Two restrictions that map
    // onto the job type stay two records and are not merged.
    ExpectRecords(*list, {{FEATURE_INPUT_TRAY, {tray1}, true, 0},
                          {FEATURE_KDRV_JOB_TYPE, {7895}, true, 0},
                          {FEATURE_KDRV_JOB_TYPE, {7897}, true, 0},
                          {FEATURE_SIDES, {V(FEATURE_SIDES, u"two-sided-long-edge").GetValueEnum()}, true, 0}});

    // With a save context the context is restricted instead; "none" keeps
    // normal printing out and prefers personal printing.
    AddCollections(1);
    RestrictValues(1, FEATURE_SAVE_DISPOSITION,
                   {V(FEATURE_SAVE_DISPOSITION, u"none"), V(FEATURE_SAVE_DISPOSITION, u"print-save")});
    RestrictValues(1, FEATURE_SAVE_CONTEXT, {V(FEATURE_SAVE_CONTEXT, u"private")});
    auto second = Read(1);
    ASSERT_TRUE(second);
    // "none" gives 7890 with 7897 as the preferred value. "print-save" adds no 7895 record, unlike
    // the save disposition in item 0, because the save context stands in for it.
    ExpectRecords(*second, {{FEATURE_KDRV_JOB_TYPE, {7890}, true, 7897}, {FEATURE_SAVE_CONTEXT, {8786}, true, 0}});
}

TEST_F(CbrRestricted, SiblingValueIsThePreferredValueOnce)
{
    AddCollections(0);
    RestrictValues(0, FEATURE_SIDES, {V(FEATURE_SIDES, u"two-sided-long-edge")});
    RestrictFeatures(0, FEATURE_KDRV_JOB, {FeatureId(FEATURE_SIDES)});
    // Stored directly under the item, beside the restricted collections. Two records are of this
    // feature, but the value is handed out once, so the second keeps no preferred value.
    settings.SetOptionValue(ItemKey(0, {FEATURE_SIDES}), V(FEATURE_SIDES, u"one-sided"), true);
    auto list = Read(0);
    ASSERT_TRUE(list);
    const int32_t oneSided = V(FEATURE_SIDES, u"one-sided").GetValueEnum();
    // The job-creation list comes first and takes the sibling.
    ExpectRecords(*list, {{FEATURE_SIDES, {5001, 5001}, false, oneSided},
                          {FEATURE_SIDES, {V(FEATURE_SIDES, u"two-sided-long-edge").GetValueEnum()}, true, 0}});
}

TEST_F(CbrRestricted, InvalidItems)
{
    // No restricted-all-but collection.
    settings.SetValue(ItemKey(0, {FEATURE_RESTRICTED}), std::make_unique<ListOfAttributes>());
    RestrictValues(0, FEATURE_SIDES, {V(FEATURE_SIDES, u"one-sided")});
    EXPECT_FALSE(Read(0));
    // An attribute in restricted-all-but voids a valid restricted part.
    AddCollections(1);
    RestrictValues(1, FEATURE_SIDES, {V(FEATURE_SIDES, u"one-sided")});
    // The last argument puts the same restriction into the other collection; the part that is
    // valid by itself does not rescue the item.
    RestrictValues(1, FEATURE_SIDES, {V(FEATURE_SIDES, u"one-sided")}, FEATURE_RESTRICTED_ALL_BUT);
    EXPECT_FALSE(Read(1));
    // Only capabilities of other kinds: nothing restricted.
    AddCollections(2);
    auto range = RestrictedKey(2, static_cast<tagFeatureEnum>(121), CAPTYPE_INT_RANGE);  // adjust-contrast-supported
    // Stops the test before an empty key is dereferenced in the next statement.
    ASSERT_TRUE(range);
    settings.SetRangeValue(*range, 0, 10);
    std::vector<SharedPtr<SettingIdWithContext>> children;
    settings.GetChildSettingIds(ItemKey(2, {FEATURE_RESTRICTED}), children);
    // Proves that the range really is in the collection. Otherwise Read could fail merely because
    // the collection is empty, which is the separate case of item 3.
    EXPECT_EQ(children.size(), 1u);
    EXPECT_FALSE(Read(2));
    // Empty collections.
    AddCollections(3);
    EXPECT_FALSE(Read(3));
}

TEST_F(CbrRestricted, EqualityOrderAndSets)
{
    auto values = [](std::vector<int32_t> v) {
        auto out = std::make_shared<std::vector<ValueId>>();
        for (int32_t n : v)
            out->push_back(ValueId(static_cast<tagValueEnum>(n)));
        return out;
    };
    // Holds the same values as b in another order, which matters neither for equality nor for
    // sorting.
    const CbrRestrictedFeature a(FeatureId(FEATURE_SIDES), values({2, 1}), nullptr, true);
    const CbrRestrictedFeature b(FeatureId(FEATURE_SIDES), values({1, 2}), nullptr, true);
    const CbrRestrictedFeature c(FeatureId(FEATURE_SIDES), values({1}), nullptr, false);
    const CbrRestrictedFeature d(FeatureId(FEATURE_SIDES), values({1}),
                                 std::make_unique<OptionValue>(ValueId(tagValueEnum(7897))), true);
    EXPECT_TRUE(a.IsEqual(b));
    // Equal records must not sort before one another, or an ordered container would keep both.
    EXPECT_FALSE(a.LessThan(b) || b.LessThan(a));
    EXPECT_EQ(c.GetValues().size(), 2u);  // unspecified added
    EXPECT_TRUE(c.LessThan(a));           // kind false first
    EXPECT_TRUE(d.LessThan(a));           // with a preferred value first
    EXPECT_FALSE(d.IsEqual(a));
    const CbrRestrictedFeature copy = d;
    // The preferred value was handed over in a unique_ptr, so this also shows that copying a
    // record does not lose it.
    EXPECT_TRUE(copy.IsEqual(d));

    AddCollections(0);
    RestrictValues(0, FEATURE_SIDES, {V(FEATURE_SIDES, u"one-sided")});
    RestrictValues(0, FEATURE_MEDIA, {V(FEATURE_MEDIA, u"tray-2")});
    AddCollections(1);
    // The same two restrictions as in item 0, written the other way round: comparison as sets
    // ignores the order of the records.
    RestrictValues(1, FEATURE_MEDIA, {V(FEATURE_MEDIA, u"tray-2")});
    RestrictValues(1, FEATURE_SIDES, {V(FEATURE_SIDES, u"one-sided")});
    auto first = Read(0), second = Read(1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsSetEqual(*second));
    second->ReplaceWithJobTypeRestriction(FeatureId(FEATURE_KDRV_JOB_TYPE), ValueId(tagValueEnum(7894)));
    EXPECT_FALSE(first->IsSetEqual(*second));
    // The replacement drops both earlier records and leaves a single one of the restricted kind,
    // without a preferred value.
    ExpectRecords(*second, {{FEATURE_KDRV_JOB_TYPE, {7894}, true, 0}});
}
