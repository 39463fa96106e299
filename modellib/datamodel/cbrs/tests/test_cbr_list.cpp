// The list of restrictions of one import: loading items, the save-folder
// restrictions turned into job types, copies and report groups.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrList.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace cbrtest;

namespace {

// Checks how CbrList::Build turns the restriction items of the settings into an ordered list of
// instances. Items are taken in index order and those that cannot be read are left out.
// Restrictions on saving are then converted: a public and private pair, or a restricted save job
// type, ends up as saved-print job types at the end of the list. The remaining tests cover what a
// copied instance shares with its original and how instances are grouped by the display text of
// their feature.
class CbrListBuild : public CbrSettingsFixture {
protected:
    // Reads what the settings hold at the time of the call, so items must be added first. A test
    // may build again from the same settings for another time.
    std::shared_ptr<CbrList> Build(const struct tm& now = LocalTime(1, 10, 0))
    {
        return CbrList::Build(FeatureIdWithContext(), settings, 0, Value(FEATURE_APPLICATIONS, u"winword"), now);
    }
    // An item restricting values of a feature for a user.
    void AddItem(uint32_t i, const char16_t* user, tagFeatureEnum feature, const char16_t* value)
    {
        AddUserContext(i, user);
        AddCollections(i);
        RestrictValues(i, feature, {Value(feature, value)});
    }
    // A save-folder restriction: saving into a public or private folder.
    void AddSaveContextItem(uint32_t i, const char16_t* user, const char16_t* folder)
    {
        AddUserContext(i, user);
        AddCollections(i);
        RestrictValues(i, FEATURE_SAVE_DISPOSITION, {Value(FEATURE_SAVE_DISPOSITION, u"save-only")});
        RestrictValues(i, FEATURE_SAVE_CONTEXT, {Value(FEATURE_SAVE_CONTEXT, folder)});
    }
    static std::vector<int32_t> Features(const CbrList& list)
    {
        std::vector<int32_t> out;
        for (const auto& instance : list.GetInstances())
            out.push_back(instance->GetFeature().GetFeatureEnum());
        return out;
    }
    // Takes the first restricted value of each job-type instance, in list order. An instance
    // without values makes at(0) throw instead of reading beyond the end.
    static std::vector<int32_t> JobTypes(const CbrList& list)
    {
        std::vector<int32_t> out;
        for (const auto& instance : list.GetInstances())
            if (instance->GetFeature().GetFeatureEnum() == FEATURE_KDRV_JOB_TYPE)
                out.push_back(instance->GetRestrictedFeatures()->GetRestrictedValues().at(0).GetValueEnum());
        return out;
    }
};

}  // namespace

TEST_F(CbrListBuild, UnreadableItemsAreSkippedInOrder)
{
    EXPECT_EQ(Build()->GetSize(), 0u);  // no restrictions at all
    AddItem(0, u"alice", FEATURE_SIDES, u"one-sided");
    AddUserContext(1, u"bob");
    // Written by hand in place of AddCollections, so that the second collection is lacking. The
    // user context is valid, which shows that a good context alone does not save the item.
    settings.SetValue(ItemKey(1, {FEATURE_RESTRICTED}), std::make_unique<ListOfAttributes>());
    RestrictValues(1, FEATURE_SIDES, {Value(FEATURE_SIDES, u"one-sided")});  // no restricted-all-but
    AddItem(2, u"carol", FEATURE_MEDIA, u"tray-2");
    auto list = Build();
    ASSERT_EQ(list->GetSize(), 2u);
    // List positions are not item indexes: after bob's item is dropped, carol's item 2 stands at
    // position 1.
    EXPECT_EQ(list->GetCbrInstance(0)->GetContext()->userName, CKString(u"alice"));
    EXPECT_EQ(list->GetCbrInstance(1)->GetContext()->userName, CKString(u"carol"));
    EXPECT_EQ(Features(*list), (std::vector<int32_t>{FEATURE_SIDES, FEATURE_INPUT_TRAY}));
    // Index 2 equals the size; it throws and does not return an empty pointer.
    EXPECT_THROW(list->GetCbrInstance(2), ExceptionIndexOutOfBounds);
}

TEST_F(CbrListBuild, InactiveInstancesStayInTheList)
{
    AddItem(0, u"alice", FEATURE_SIDES, u"one-sided");
    // A window without periods holds for the whole day, as the Saturday build below shows at
    // 10:00.
    AddWindow(0, 0, {kSaturday}, {});
    auto list = Build(LocalTime(1, 10, 0));
    ASSERT_EQ(list->GetSize(), 1u);
    EXPECT_FALSE(list->GetCbrInstance(0)->IsActive());
    // The temporary list lives until the end of the full expression, so the chained call may use
    // its instance.
    EXPECT_TRUE(Build(LocalTime(6, 10, 0))->GetCbrInstance(0)->IsActive());
}

TEST_F(CbrListBuild, SaveContextsWithEqualContextsBecomeSavedPrintJobTypes)
{
    AddSaveContextItem(0, u"alice", u"public");
    // Same user as item 0, so the two contexts are equal and the pair can be converted with that
    // common context.
    AddSaveContextItem(1, u"alice", u"private");
    AddItem(2, u"alice", FEATURE_SIDES, u"one-sided");
    auto list = Build();
    // The two save-context instances leave the list and two job types are appended, which moves
    // the sides restriction from third place to first.
    EXPECT_EQ(Features(*list), (std::vector<int32_t>{FEATURE_SIDES, FEATURE_KDRV_JOB_TYPE, FEATURE_KDRV_JOB_TYPE}));
    EXPECT_EQ(JobTypes(*list), (std::vector<int32_t>{CbrList::kPersonalSavedPrint, CbrList::kSavedPrint}));
    EXPECT_EQ(list->GetCbrInstance(1)->GetContext()->userName, CKString(u"alice"));
}

TEST_F(CbrListBuild, SaveJobTypeGivesItsContextAndStays)
{
    // Different contexts: the new job types take the save restriction's context.
    AddSaveContextItem(0, u"alice", u"public");
    AddSaveContextItem(1, u"bob", u"private");
    // Has no save context, so it reads as a job type restriction, 7895, and is the one whose
    // context the converted types take over.
    AddItem(2, u"carol", FEATURE_SAVE_DISPOSITION, u"save-only");
    // Public and private are both there before the conversion.
    for (uint32_t i : {0u, 1u}) {
        // Reads the items directly, past the list, to show that they are plain save-context
        // restrictions until Build converts them.
        auto restricted = CbrRestrictedFeatureList::Read(ItemKey(i), settings);
        ASSERT_TRUE(restricted);
        EXPECT_EQ(restricted->GetFeature().GetFeatureEnum(), FEATURE_SAVE_CONTEXT);
    }
    auto list = Build();
    EXPECT_EQ(Features(*list), (std::vector<int32_t>{FEATURE_KDRV_JOB_TYPE, FEATURE_KDRV_JOB_TYPE,
                                                     FEATURE_KDRV_JOB_TYPE}));
    // Carol's own 7895 stays in front and the two saved-print types follow it; the instances of
    // alice and bob are gone, so three items again give three instances.
    EXPECT_EQ(JobTypes(*list), (std::vector<int32_t>{7895, CbrList::kPersonalSavedPrint, CbrList::kSavedPrint}));
    ASSERT_EQ(list->GetSize(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetCbrInstance(i)->GetContext()->userName, CKString(u"carol"));
}

TEST_F(CbrListBuild, SaveJobTypeAlone)
{
    AddItem(0, u"dave", FEATURE_SAVE_DISPOSITION, u"print-save");
    auto list = Build();
    // One item gives three instances: no public or private restriction is needed for the two
    // saved-print types to be added.
    EXPECT_EQ(JobTypes(*list), (std::vector<int32_t>{7895, CbrList::kPersonalSavedPrint, CbrList::kSavedPrint}));
}

TEST_F(CbrListBuild, CopiesAndReportGroups)
{
    AddItem(0, u"alice", FEATURE_SIDES, u"one-sided");
    AddItem(1, u"bob", FEATURE_MEDIA, u"tray-1");
    AddItem(2, u"carol", FEATURE_SIDES, u"two-sided-long-edge");
    // Gives item 0 a window, so that the copy below has a window pointer to compare.
    AddWindow(0, 0, {kMonday}, {{0, 100}});
    auto list = Build();
    ASSERT_EQ(list->GetSize(), 3u);

    // A copy shares windows and records but owns its lists.
    const CbrInstance& original = *list->GetCbrInstance(0);
    CbrInstance copy(original);
    EXPECT_FALSE(copy.IsEqual(original));  // requests are equal only to themselves
    EXPECT_TRUE(original.IsEqual(original));
    // Exactly one of the two must come before the other. If neither did, an ordered set would take
    // two requests of equal content for one.
    EXPECT_NE(copy.LessThan(original), original.LessThan(copy));
    EXPECT_EQ(copy.GetContext()->timeWindows[0], original.GetContext()->timeWindows[0]);
    EXPECT_EQ(copy.GetRestrictedFeatures()->GetRecords()[0], original.GetRestrictedFeatures()->GetRecords()[0]);
    // Replaces the entries in the copy's own list. The record objects are shared, so changing one
    // in place would have reached the original too.
    copy.GetRestrictedFeatures()->ReplaceWithJobTypeRestriction(FeatureId(FEATURE_KDRV_JOB_TYPE),
                                                               ValueId(tagValueEnum(7894)));
    EXPECT_EQ(original.GetFeature().GetFeatureEnum(), FEATURE_SIDES);

    ProductStringLoader strings;
    std::vector<CbrFeatureGroup> groups;
    list->GroupByFeatureText(strings, groups);
    // Groups are formed by text and not by feature number, so the expected result depends on
    // whether the loader gives the two features different texts.
    const bool distinctTexts = strings.GetStringForFeature(FEATURE_SIDES) != strings.GetStringForFeature(FEATURE_INPUT_TRAY);
    if (distinctTexts) {
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0].feature.GetFeatureEnum(), FEATURE_SIDES);
        // Items 0 and 2 restrict sides and meet in the first group, although the tray restriction
        // stands between them.
        EXPECT_EQ(groups[0].instances.size(), 2u);
        EXPECT_EQ(groups[1].instances.size(), 1u);
        EXPECT_NE(groups[0].instances[0], list->GetCbrInstance(0));  // copies
    } else {
        // Without display texts every feature reads alike: one group.
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].instances.size(), 3u);
    }
}
