// Covers: the cover option and the two cover collections kept in step both
// ways, deletion, support that comes and goes, summary rows.

#include <gtest/gtest.h>

#include "modellib/datamodel/pageitems/Covers.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"

using namespace sptest;

namespace {

class CoversTest : public SpecialPagesModel {
protected:
    void SetOption(const char16_t* value)
    {
        settings.SetOptionValue(Key({FEATURE_KDRV_COVER_OPTIONS}), Value(FEATURE_KDRV_COVER_OPTIONS, value), true);
        services.NotifyObservers();
    }
    std::string Option()
    {
        ValueId value;
        if (settings.GetOptionValue(Key({FEATURE_KDRV_COVER_OPTIONS}), value) == Settings::E_ABSENT)
            return "absent";
        return value.GetAsCpssString().ToUtf8();
    }
    void SetMedia(tagFeatureEnum cover, const char16_t* media)
    {
        settings.SetOptionValue(Key({cover, FEATURE_MEDIA}), Value(FEATURE_MEDIA, media), true);
        services.NotifyObservers();
    }
    std::string Media(tagFeatureEnum cover)
    {
        ValueId value;
        if (settings.GetOptionValue(Key({cover, FEATURE_MEDIA}), value) != Settings::E_SPECIFIED)
            return "none";
        return value.GetAsCpssString().ToUtf8();
    }
    bool Specified(tagFeatureEnum cover) { return settings.IsSpecified(Key({cover})); }
};

TEST_F(CoversTest, TheOptionSwitchesTheCollections)
{
    Covers covers(services, settings);
    struct Case {
        const char16_t* option;
        bool front, back;
    } cases[] = {
        {u"cover-front-only", true, false}, {u"cover-back-only", false, true},
        {u"cover-both-different", true, true}, {u"cover-none", false, false},
    };
    for (const Case& c : cases) {
        SetOption(c.option);
        EXPECT_EQ(Specified(FEATURE_COVER_FRONT), c.front) << CKString(c.option).ToUtf8();
        EXPECT_EQ(Specified(FEATURE_COVER_BACK), c.back) << CKString(c.option).ToUtf8();
    }
    covers.UnregisterForChangeNotifications();
}

TEST_F(CoversTest, BothSameCopiesTheOnlyBackCoverToTheFront)
{
    Covers covers(services, settings);
    SetOption(u"cover-back-only");
    SetMedia(FEATURE_COVER_BACK, u"iso-a4");
    EXPECT_EQ(Option(), "cover-back-only");
    SetOption(u"cover-both-same");
    EXPECT_TRUE(Specified(FEATURE_COVER_FRONT));
    EXPECT_TRUE(Specified(FEATURE_COVER_BACK));
    EXPECT_EQ(Media(FEATURE_COVER_FRONT), "iso-a4");
    EXPECT_TRUE(covers.IsAFrontCover(false));
    EXPECT_TRUE(covers.IsABackCover(true));

    // An edit of the front cover is copied onto the back one; the option stays.
    SetMedia(FEATURE_COVER_FRONT, u"na-letter");
    EXPECT_EQ(Media(FEATURE_COVER_BACK), "na-letter");
    EXPECT_EQ(Option(), "cover-both-same");
    covers.UnregisterForChangeNotifications();
}

TEST_F(CoversTest, CoverEditsChooseTheOption)
{
    Covers covers(services, settings);
    SetMedia(FEATURE_COVER_FRONT, u"iso-a4");
    EXPECT_EQ(Option(), "cover-front-only");
    // Equal covers the user made both: different, not same.
    settings.SetIsSpecified(Key({FEATURE_COVER_BACK}), true);
    SetMedia(FEATURE_COVER_BACK, u"iso-a4");
    EXPECT_EQ(Option(), "cover-both-different");
    settings.SetIsSpecified(Key({FEATURE_COVER_FRONT}), false);
    services.NotifyObservers();
    EXPECT_EQ(Option(), "cover-back-only");
    covers.UnregisterForChangeNotifications();
}

TEST_F(CoversTest, DeletingTheFrontCoverKeepsTheBackCover)
{
    Covers covers(services, settings);
    SetOption(u"cover-both-different");
    SetMedia(FEATURE_COVER_FRONT, u"iso-a4");
    SetMedia(FEATURE_COVER_BACK, u"na-letter");
    covers.DeleteItem(covers.GetFrontCover());
    services.NotifyObservers();
    EXPECT_EQ(Option(), "cover-back-only");
    EXPECT_FALSE(Specified(FEATURE_COVER_FRONT));
    EXPECT_TRUE(Specified(FEATURE_COVER_BACK));
    EXPECT_EQ(Media(FEATURE_COVER_BACK), "na-letter");
    EXPECT_TRUE(covers.GetFrontCover().IsEqual(CoverItem(settings, CoverItem::E_FRONT_COVER)));

    covers.DeleteItem(covers.GetBackCover());
    services.NotifyObservers();
    EXPECT_EQ(Option(), "cover-none");
    EXPECT_FALSE(Specified(FEATURE_COVER_BACK));
    covers.UnregisterForChangeNotifications();
}

TEST_F(CoversTest, AnOptionChangeWaitsForSupport)
{
    capabilities.unsupported = {FEATURE_COVER_BACK};
    Covers covers(services, settings);
    SetOption(u"cover-both-different");
    EXPECT_FALSE(Specified(FEATURE_COVER_FRONT));
    EXPECT_TRUE(covers.IsOptionSyncPending());
    EXPECT_FALSE(covers.IsAFrontCover(false));

    capabilities.unsupported.clear();
    featureChanges.AddFeatureChangeNotification(SETTINGS_CAPABILITIES,
                                                SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(
                                                    Key({FEATURE_COVER_BACK}))),
                                                FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED));
    services.NotifyObservers();
    EXPECT_TRUE(Specified(FEATURE_COVER_FRONT));
    EXPECT_TRUE(Specified(FEATURE_COVER_BACK));
    EXPECT_FALSE(covers.IsOptionSyncPending());
    covers.UnregisterForChangeNotifications();
}

TEST_F(CoversTest, SummaryRowsSortAroundEveryPage)
{
    Covers covers(services, settings);
    SetOption(u"cover-both-different");
    settings.SetOptionValue(Key({FEATURE_COVER_FRONT, FEATURE_COVER_TYPE}), Value(FEATURE_COVER_TYPE, u"print-none"),
                            true);
    EXPECT_TRUE(covers.GetFrontCover().IsCoverBlank());
    SpecialPagesSummaryItemList list;
    covers.AddSummaryItemsToSummaryItemList(list);
    ASSERT_EQ(list.GetSize(), 2u);
    const SpecialPageSummaryItem& front = *list.GetItems()[0];
    const SpecialPageSummaryItem& back = *list.GetItems()[1];
    EXPECT_EQ(front.GetStartingPage(), 0u);
    EXPECT_EQ(back.GetStartingPage(), 4294967295u);
    EXPECT_EQ(front.GetSamePageOrderEnum(), SpecialPageSummaryItem::E_ORDER_FRONT_COVER);
    EXPECT_EQ(back.GetSamePageOrderEnum(), SpecialPageSummaryItem::E_ORDER_BACK_COVER);
    EXPECT_TRUE(front.LessThan(back));
    EXPECT_FALSE(back.LessThan(front));
    EXPECT_TRUE(front.GetPagesControlString().IsEmpty());
    EXPECT_EQ(front.GetDumpDisplayString(false).Find(u"CoverItem - 'Front Cover' for Settings Index: 0, "), 0);
    covers.UnregisterForChangeNotifications();
}

} // namespace
