// The special-pages services: one delivery per edit, the item limits, the
// quiet edit restored on failure, the temporary collections, undo, the
// summary order and the print-time adjustments.

#include <gtest/gtest.h>

#include <functional>

#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"
#include "toolbox/core/KovraException.h"

using namespace sptest;

namespace {

class ServicesTest : public SpecialPagesModel {
protected:
    ServicesTest()
    {
        services.RegisterObserver(recorder, SETTINGS_CURRENT, Key({FEATURE_ANY}), OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    ~ServicesTest() override
    {
        services.UnregisterObserver(recorder, SETTINGS_CURRENT, Key({FEATURE_ANY}), OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    void SetTemp(tagFeatureEnum temp, const char16_t* media)
    {
        settings.SetOptionValue(Key({temp, FEATURE_MEDIA}), Value(FEATURE_MEDIA, media), true);
        services.NotifyObservers();
        recorder.bundles.clear();
    }
    void SetOption(int32_t feature, const char16_t* value)
    {
        settings.SetOptionValue(Key({feature}), Value(feature, value), true);
    }
    SelectedSpecialPageItems SelectAll(SpecialPagesServices& sp, bool covers, bool exceptions, bool inserts)
    {
        SpecialPagesSummaryItemList summary;
        summary.PopulateFromSpecialPages(sp, covers, exceptions, inserts);
        SelectedSpecialPageItems selection;
        for (const auto& row : summary.GetItems())
            selection.AddSelectedItem(*row);
        return selection;
    }
    uint32_t Count(tagFeatureEnum list) { return settings.GetNumberOfListItems(Key({list})); }

    BundleRecorder recorder;
};

TEST_F(ServicesTest, EveryEditIsOneDelivery)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(1, 3), PageRange(7, 7)}, 10);
    EXPECT_EQ(recorder.bundles.size(), 1u);
    EXPECT_FALSE(settings.IsSpecified(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL})));

    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"na-letter");
    sp.AddInserts({2, 4}, 10);
    EXPECT_EQ(recorder.bundles.size(), 1u);

    SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-different");
    services.NotifyObservers();
    recorder.bundles.clear();
    sp.DeleteCover(sp.GetOrCreateCovers().GetFrontCover());
    EXPECT_EQ(recorder.bundles.size(), 1u);

    recorder.bundles.clear();
    sp.DeleteItems(SelectAll(sp, true, true, true));
    EXPECT_EQ(recorder.bundles.size(), 1u);
    EXPECT_EQ(Count(FEATURE_PAGE_OVERRIDES), 0u);
    EXPECT_EQ(Count(FEATURE_INSERT_SHEET), 0u);
    EXPECT_FALSE(settings.IsSpecified(Key({FEATURE_COVER_BACK})));

    // Nothing left to delete: nothing is delivered.
    recorder.bundles.clear();
    sp.DeleteItems(SelectedSpecialPageItems());
    EXPECT_TRUE(recorder.bundles.empty());
    // The lists watch their features again after every edit.
    EXPECT_TRUE(sp.GetOrCreateExceptions().IsRegisteredForChangeNotifications());
    EXPECT_TRUE(sp.GetOrCreateInserts().IsRegisteredForChangeNotifications());
    EXPECT_TRUE(sp.GetOrCreateCovers().IsRegisteredForChangeNotifications());
}

TEST_F(ServicesTest, ExceptionLimitIsCheckedAfterTheEdit)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(1, 1), PageRange(3, 3)}, 2);
    EXPECT_EQ(sp.GetOrCreateExceptions().GetTotalPageRanges(), 2u);
    try {
        sp.AddExceptions({PageRange(5, 5)}, 2);
        FAIL() << "three ranges passed a maximum of two";
    } catch (const ExceptionMaximumSpecialPageItemsExceeded& e) {
        EXPECT_STREQ(e.GetIdentifierCode(), "070:000");
        EXPECT_EQ(e.GetFunction(), CKString(u"SpecialPagesServices::AddExceptions"));
        EXPECT_TRUE(e.GetMessage().IsEmpty());
    }
    // The edit stays and was announced; undoing it is the caller's choice.
    EXPECT_EQ(sp.GetOrCreateExceptions().GetTotalPageRanges(), 3u);
    EXPECT_EQ(recorder.bundles.size(), 2u);
}

TEST_F(ServicesTest, InsertLimitIsCheckedBeforeTheEdit)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"iso-a4");
    sp.AddInserts({1, 2}, 3);
    EXPECT_NO_THROW(sp.AddInserts({3}, 3));
    recorder.bundles.clear();
    try {
        sp.AddInserts({4}, 3);
        FAIL() << "four inserts passed a maximum of three";
    } catch (const ExceptionMaximumSpecialPageItemsExceeded& e) {
        EXPECT_EQ(e.GetFunction(), CKString(u"SpecialPagesServices::AddInserts"));
    }
    EXPECT_EQ(sp.GetOrCreateInserts().GetTotalInserts(), 3u);
    EXPECT_TRUE(recorder.bundles.empty());

    // Two selected inserts replaced by two pages: the selected ones are subtracted.
    SpecialPagesSummaryItemList summary;
    summary.PopulateFromSpecialPages(sp, false, false, true);
    SelectedSpecialPageItems two;
    two.AddSelectedItem(*summary.GetItems()[0]);
    two.AddSelectedItem(*summary.GetItems()[1]);
    EXPECT_NO_THROW(sp.EditAndCreateInserts(two, {8, 9}, 3));
    EXPECT_EQ(sp.GetOrCreateInserts().GetTotalInserts(), 3u);
    EXPECT_THROW(sp.EditAndCreateInserts(SelectedSpecialPageItems(), {5}, 3), ExceptionMaximumSpecialPageItemsExceeded);
}

TEST_F(ServicesTest, AFailedEditRestoresObservationAndDelivery)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    // An entry without its pages: the rebuild after the edit fails.
    settings.SetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_MEDIA}), Value(FEATURE_MEDIA, u"iso-a3"),
                            true);
    EXPECT_THROW(sp.AddExceptions({PageRange(2, 2)}, 10), ExceptionFeatureNotFound);
    EXPECT_TRUE(sp.GetOrCreateExceptions().IsRegisteredForChangeNotifications());
    EXPECT_TRUE(sp.GetOrCreateCovers().IsRegisteredForChangeNotifications());
    EXPECT_TRUE(featureChanges.IsObserverNotificationEnabled());
    // Later changes are delivered again.
    recorder.bundles.clear();
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    services.NotifyObservers();
    EXPECT_EQ(recorder.bundles.size(), 1u);
}

TEST_F(ServicesTest, PromoteOnlyForASelectionOfInserts)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"iso-a4");
    sp.AddInserts({5}, 10);
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"na-letter");
    sp.AddInserts({5}, 10);
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(5, 5)}, 10);

    SelectedSpecialPageItems mixed = SelectAll(sp, false, true, true);
    recorder.bundles.clear();
    const int before = services.notified;
    sp.PromoteInserts(mixed);
    EXPECT_EQ(services.notified, before);
    EXPECT_FALSE(sp.AreSelectedInsertsPromotable(mixed));

    SpecialPagesSummaryItemList inserts;
    inserts.PopulateFromSpecialPages(sp, false, false, true);
    SelectedSpecialPageItems second;
    second.AddSelectedItem(*inserts.GetItems()[1]);
    EXPECT_TRUE(sp.AreSelectedInsertsPromotable(second));
    sp.PromoteInserts(second);
    EXPECT_EQ(recorder.bundles.size(), 1u);
    int32_t order = -1;
    settings.GetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(1), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, Item(0),
                                  FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX}),
                             order);
    EXPECT_EQ(order, 0);
}

TEST_F(ServicesTest, SummaryOrderAcrossKinds)
{
    SpecialPagesServices sp(Components());
    SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-different");
    services.NotifyObservers();
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"iso-a4");
    sp.AddInserts({3, 0}, 10);
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(3, 4), PageRange(1, 1)}, 10);

    SpecialPagesSummaryItemList summary;
    summary.PopulateFromSpecialPages(sp, true, true, true);
    std::vector<std::pair<uint32_t, int32_t>> rows;
    for (summary.ResetIndex(); summary.HasMoreItems();) {
        const SpecialPageSummaryItem* row = summary.GetNextItem();
        rows.emplace_back(row->GetStartingPage(), row->GetSamePageOrderEnum());
    }
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {0, 1}, {0, 3}, {1, 2}, {3, 2}, {3, 3}, {4294967295u, 4}};
    EXPECT_EQ(rows, expected);

    SpecialPagesSummaryItemList other;
    other.AddSummaryItem(summary.GetItems()[0]->CloneItem());
    auto kept = SpecialPagesServices::PopulateSummaryList(sp, settings, 1, other);
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(other.GetSize(), 1u);
    auto exceptions = SpecialPagesServices::PopulateSummaryList(sp, settings, 2, other);
    EXPECT_EQ(other.GetSize(), 2u);
    EXPECT_EQ(other.GetItems()[0]->GetPagesControlString(), CKString(u"1"));
}

TEST_F(ServicesTest, TemporaryCollectionsForAddOrEdit)
{
    SpecialPagesServices sp(Components());
    settings.SetIntegerValue(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, FEATURE_COPIES}), 2);
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(1, 1)}, 10);
    settings.SetIntegerValue(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, FEATURE_COPIES}), 2);
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"na-letter");
    sp.AddExceptions({PageRange(4, 4)}, 10);

    // Two selected: only what both share stays specified.
    sp.InitializeTempExceptionCollectionForAddOrEdit(SelectAll(sp, false, true, false));
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL})));
    ValueId media;
    EXPECT_NE(settings.GetOptionValue(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, FEATURE_MEDIA}), media),
              Settings::E_SPECIFIED);
    int32_t copies = 0;
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, FEATURE_COPIES}), copies),
              Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 2);

    // An insert's page list stays out of the temporary collection; its quantity goes in.
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"iso-a4");
    settings.SetIntegerValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_INSERT_COUNT}), 4);
    sp.AddInserts({6}, 10);
    settings.SetIntegerValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_INSERT_COUNT}), 9);
    sp.InitializeTempInsertCollectionForAddOrEdit(SelectAll(sp, false, false, true));
    int32_t count = 0;
    settings.GetIntegerValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_INSERT_COUNT}), count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(settings.GetNumberOfListItems(
                  Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_KDRV_PAGE_INSERTS_PAGES_COL})),
              0u);
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_MEDIA}), media),
              Settings::E_SPECIFIED);

    // Nothing selected: the collection goes back to its default, specified.
    sp.InitializeTempExceptionCollectionForAddOrEdit(SelectedSpecialPageItems());
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL})));
}

TEST_F(ServicesTest, UndoTakesTheLastEditBack)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    services.RecordTransactions();
    {
        std::unique_ptr<TransactionRef> transaction = services.GetOpenTransactionRef();
        sp.AddExceptions({PageRange(2, 5)}, 10);
        transaction->Close(true);
    }
    ASSERT_EQ(sp.GetOrCreateExceptions().GetSize(), 1u);
    sp.ProcessUndo();
    EXPECT_EQ(sp.GetOrCreateExceptions().GetSize(), 0u);
    EXPECT_EQ(Count(FEATURE_PAGE_OVERRIDES), 0u);
}

class AdjustmentsTest : public ServicesTest {
protected:
    void EffectivePaper(const char16_t* sizeOption)
    {
        settings.SetOptionValue(Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                                Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, sizeOption), true);
        settings.SetDimensionValue(
            Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
            Dimension(210000, Dimension::UNITS_1000THS_OF_MMS));
        settings.SetDimensionValue(
            Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
            Dimension(297000, Dimension::UNITS_1000THS_OF_MMS));
    }
    bool InsertHasSize()
    {
        Dimension x;
        return settings.GetDimensionValue(Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE,
                                               FEATURE_X_DIMENSION}),
                                          x) == Settings::E_SPECIFIED;
    }
    void AddInsertWithoutMedia(SpecialPagesServices& sp)
    {
        settings.SetIntegerValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_INSERT_COUNT}), 1);
        sp.AddInserts({2}, 10);
    }
};

TEST_F(AdjustmentsTest, ABookletKeepsOnlyTheFrontCover)
{
    SpecialPagesServices sp(Components());
    SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-different");
    services.NotifyObservers();
    settings.SetBooleanValue(Key({FEATURE_KDRV_BOOKLET}), true);
    sp.MakePrintInstructionAdjustments();
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_COVER_FRONT})));
    EXPECT_FALSE(settings.IsSpecified(Key({FEATURE_COVER_BACK})));
    ValueId option;
    settings.GetOptionValue(Key({FEATURE_KDRV_COVER_OPTIONS}), option);
    EXPECT_EQ(option.GetAsCpssString(), CKString(u"cover-front-only"));

    // Without a front cover the back cover stays.
    SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-back-only");
    services.NotifyObservers();
    sp.MakePrintInstructionAdjustments();
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_COVER_BACK})));
}

TEST_F(AdjustmentsTest, SpecialPagesGetTheJobsPaperUnlessItIsMixed)
{
    SpecialPagesServices sp(Components());
    AddInsertWithoutMedia(sp);
    EffectivePaper(u"Mixed_Sizes");
    const int before = services.notified;
    sp.MakePrintInstructionAdjustments();
    EXPECT_FALSE(InsertHasSize());
    EXPECT_GT(services.notified, before);

    EffectivePaper(u"iso-a4");
    sp.MakePrintInstructionAdjustments();
    EXPECT_TRUE(InsertHasSize());
    Dimension y;
    settings.GetDimensionValue(
        Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}), y);
    EXPECT_TRUE(y == Dimension(297000, Dimension::UNITS_1000THS_OF_MMS));
}

} // namespace

namespace {

// Which special pages get the job's paper size, by the job's settings.
TEST_F(AdjustmentsTest, WhoGetsThePaperSize)
{
    struct Case {
        const char* name;
        bool autoScale;
        bool wintrell;
        bool clientDefaultsUnsupported;
        bool insert, exception, cover;
    } cases[] = {
        {"plain job", false, false, false, true, false, true},
        {"auto-scale with a media size", true, false, false, true, true, true},
        {"controller keeps its covers", false, true, false, true, false, false},
        {"size not printable in the ticket", false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        settings.DeleteAllListItems(Key({FEATURE_INSERT_SHEET}));
        settings.DeleteAllListItems(Key({FEATURE_PAGE_OVERRIDES}));
        settings.SetIsSpecified(Key({FEATURE_COVER_FRONT}), false);
        SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-none");
        services.NotifyObservers();
        capabilities.unsupported.clear();
        if (c.clientDefaultsUnsupported)
            capabilities.unsupported.insert(FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL);
        {
            SpecialPagesServices sp(Components());
            AddInsertWithoutMedia(sp);
            settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_PAGES}), {RangeOfInteger(3, 3)});
            SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-front-only");
            services.NotifyObservers();
            EffectivePaper(u"iso-a4");
            settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                       Dimension(210000, Dimension::UNITS_1000THS_OF_MMS));
            SetOption(FEATURE_KDRV_FIT_FORCE_TO_PAGE, c.autoScale ? u"auto-scale" : u"none");
            SetOption(FEATURE_KDRV_PRINTER_CONTROLLER_FAMILY, c.wintrell ? u"kdrv-wintrell" : u"kdrv-other");
            sp.MakePrintInstructionAdjustments();
            Dimension x;
            const auto sized = [&](FeatureIdWithContext key) {
                key.PushFeature(FeatureId(FEATURE_MEDIA_COL));
                key.PushFeature(FeatureId(FEATURE_MEDIA_SIZE));
                key.PushFeature(FeatureId(FEATURE_X_DIMENSION));
                return settings.GetDimensionValue(key, x) == Settings::E_SPECIFIED;
            };
            EXPECT_EQ(sized(Key({FEATURE_INSERT_SHEET, Item(0)})), c.insert) << c.name;
            EXPECT_EQ(sized(Key({FEATURE_PAGE_OVERRIDES, Item(0)})), c.exception) << c.name;
            EXPECT_EQ(sized(Key({FEATURE_COVER_FRONT})), c.cover) << c.name;
        }
        settings.SetIsSpecified(Key({FEATURE_COVER_FRONT}), false);
        settings.DeleteAllListItems(Key({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL}));
        settings.SetIsSpecified(Key({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                false);
        settings.SetIsSpecified(Key({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                                false);
        services.NotifyObservers();
    }
}

} // namespace

namespace {

// Every edit that changes the settings reaches an observer as one bundle.
TEST_F(AdjustmentsTest, OneBundlePerEditOfEveryKind)
{
    SpecialPagesServices sp(Components());
    const auto rows = [&sp](bool exceptions, bool inserts, std::initializer_list<size_t> picked) {
        SpecialPagesSummaryItemList summary;
        summary.PopulateFromSpecialPages(sp, false, exceptions, inserts);
        SelectedSpecialPageItems selection;
        for (size_t r : picked)
            selection.AddSelectedItem(*summary.GetItems().at(r));
        return selection;
    };
    const auto setMedia = [this](tagFeatureEnum temp, const char16_t* media) {
        settings.SetOptionValue(Key({temp, FEATURE_MEDIA}), Value(FEATURE_MEDIA, media), true);
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    } steps[] = {
        {"initialize the exception collection", [&] { sp.InitializeTempExceptionCollectionForAddOrEdit({}); }},
        {"add exceptions",
         [&] {
             setMedia(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
             sp.AddExceptions({PageRange(1, 2)}, 10);
         }},
        {"initialize from a selection", [&] { sp.InitializeTempExceptionCollectionForAddOrEdit(rows(true, false, {0})); }},
        {"edit exceptions", [&] { sp.EditAndCreateExceptions(rows(true, false, {0}), {PageRange(3, 3)}, 10); }},
        {"initialize the insert collection", [&] { sp.InitializeTempInsertCollectionForAddOrEdit({}); }},
        {"add an insert",
         [&] {
             setMedia(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"iso-a4");
             sp.AddInserts({5}, 10);
         }},
        {"add another insert",
         [&] {
             setMedia(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"na-letter");
             sp.AddInserts({5}, 10);
         }},
        {"promote", [&] { sp.PromoteInserts(rows(false, true, {1})); }},
        {"demote", [&] { sp.DemoteInserts(rows(false, true, {0})); }},
        {"edit an insert", [&] { sp.EditAndCreateInserts(rows(false, true, {0}), {7}, 10); }},
        {"delete rows", [&] { sp.DeleteItems(rows(true, true, {0, 1})); }},
        {"adjust for printing",
         [&] {
             // An insert without a paper of its own takes the job's.
             settings.SetIsSpecified(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_MEDIA}), false);
             sp.AddInserts({9}, 10);
             EffectivePaper(u"iso-a4");
             services.NotifyObservers();
             recorder.bundles.clear();
             sp.MakePrintInstructionAdjustments();
         }},
        {"delete the back cover",
         [&] {
             SetOption(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-different");
             services.NotifyObservers();
             recorder.bundles.clear();
             sp.DeleteCover(sp.GetOrCreateCovers().GetBackCover());
         }},
        {"delete everything", [&] { sp.DeleteAllItems(); }},
    };
    for (const Step& step : steps) {
        recorder.bundles.clear();
        step.edit();
        EXPECT_EQ(recorder.bundles.size(), 1u) << step.name;
    }
}

} // namespace
