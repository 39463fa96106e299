// The insert page mapper and the insert list over real settings.

#include <gtest/gtest.h>

#include "modellib/datamodel/pageitems/InsertList.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"
#include "toolbox/core/KovraException.h"

using namespace sptest;

namespace {

class InsertTest : public SpecialPagesModel {
protected:
    // Writes page entry j of insert entry e.
    void WritePageEntry(uint32_t e, uint32_t j, int32_t after, int32_t count, int32_t order)
    {
        settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, Item(j),
                                      FEATURE_INSERT_AFTER_PAGE_NUMBER}),
                                 after);
        settings.SetIntegerValue(
            Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, Item(j), FEATURE_INSERT_COUNT}),
            count);
        settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, Item(j),
                                      FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX}),
                                 order);
    }
    int32_t Read(uint32_t e, uint32_t j, int32_t member)
    {
        int32_t value = -99;
        settings.GetIntegerValue(
            Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, Item(j), member}), value);
        return value;
    }
    void SetTempMedia(const char16_t* media)
    {
        settings.SetOptionValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_MEDIA}), Value(FEATURE_MEDIA, media),
                                true);
    }
    uint32_t Entries() { return settings.GetNumberOfListItems(Key({FEATURE_INSERT_SHEET})); }
    static std::vector<int32_t> Orders(const InsertPageMapper& mapper, uint32_t page)
    {
        std::vector<int32_t> out;
        auto it = mapper.GetGroups().find(page);
        if (it != mapper.GetGroups().end())
            for (const auto& e : it->second)
                out.push_back(e->GetOrder());
        return out;
    }
    // The summary rows of the list, in list order.
    static SelectedSpecialPageItems Select(const InsertList& list, std::initializer_list<size_t> rows)
    {
        SpecialPagesSummaryItemList summary;
        list.AddSummaryItemsToSummaryItemList(summary);
        SelectedSpecialPageItems selection;
        for (size_t r : rows)
            selection.AddSelectedItem(*summary.GetItems().at(r));
        return selection;
    }
};

TEST_F(InsertTest, MapperOrdersArePositionsAndInsertionRenumbersNothing)
{
    WritePageEntry(0, 0, 9, 1, 0);
    InsertPageMapper scratch;
    InsertItem owner(settings, 0u, scratch);
    InsertPageMapper mapper;
    auto entry = [&owner](uint32_t page, uint32_t quantity, int32_t order) {
        return InsertPageMapper::EntryPtr(new InsertPageMappingItem(owner, page, quantity, 0, order));
    };
    auto a = entry(4, 1, -1), b = entry(4, 2, -1), c = entry(4, 3, -1);
    EXPECT_EQ(mapper.AddInsert(a), 0);
    EXPECT_EQ(mapper.AddInsert(b), 1);
    EXPECT_EQ(mapper.AddInsert(c), 2);
    EXPECT_EQ(mapper.GetTotalInsertsAfterPage(4), 3u);
    EXPECT_EQ(mapper.GetTotalInsertsAfterPage(5), 0u);

    InsertPageMapper kept(mapper);
    kept.DeleteInsert(b, true);
    EXPECT_EQ(Orders(kept, 4), (std::vector<int32_t>{0, 2}));

    // The copy shares the entries: renumbering one group renumbers the other.
    InsertPageMapper closed;
    auto d = entry(6, 1, -1), e = entry(6, 2, -1), f = entry(6, 3, -1);
    closed.AddInsert(d), closed.AddInsert(e), closed.AddInsert(f);
    closed.DeleteInsert(e, false);
    EXPECT_EQ(Orders(closed, 6), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(f->GetOrder(), 1);
    EXPECT_EQ(owner.GetProcessingStatus(), SpecialPageItem::E_STATUS_MODIFIED);

    auto g = entry(4, 9, 1);
    EXPECT_EQ(mapper.AddInsert(g), 1);
    EXPECT_EQ(Orders(mapper, 4), (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(mapper.GetGroups().at(4)[1].get(), g.get());

    InsertPageMapper promote;
    auto p0 = entry(2, 1, -1), p1 = entry(2, 2, -1), p2 = entry(2, 3, -1);
    promote.AddInsert(p0), promote.AddInsert(p1), promote.AddInsert(p2);
    promote.PromoteInsert(p2);
    const auto& group = promote.GetGroups().at(2);
    EXPECT_EQ(group[0].get(), p0.get());
    EXPECT_EQ(group[1].get(), p2.get());
    EXPECT_EQ(group[2].get(), p1.get());
    EXPECT_EQ(Orders(promote, 2), (std::vector<int32_t>{0, 1, 2}));
    promote.DemoteInsert(p0);
    EXPECT_EQ(promote.GetGroups().at(2)[0].get(), p2.get());
    // Outside the contract: nothing happens.
    promote.PromoteInsert(p2);
    promote.DemoteInsert(p1);
    EXPECT_EQ(promote.GetGroups().at(2)[0].get(), p2.get());
    EXPECT_EQ(promote.GetGroups().at(2)[2].get(), p1.get());

    mapper.DeleteAllInserts();
    EXPECT_EQ(mapper.GetTotalInsertsAfterPage(4), 0u);
    EXPECT_EQ(a->GetDumpDisplayString(false),
              CKString(u"After page 4, Order = 0, Settings Index = 0, Quantity = 1, for InsertItem with index 0"));
}

TEST_F(InsertTest, AddingWithTheSameSettingsExtendsTheInsertAndOrdersFollowThePage)
{
    InsertList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddInserts({5});
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(Entries(), 1u);
    list.AddInserts({3, 7, 5});
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list.GetTotalInserts(), 4u);
    // Page entry j in settings order: 5, 3, 7, 5 (the second after page 5 has order 1).
    EXPECT_EQ(Read(0, 3, FEATURE_INSERT_AFTER_PAGE_NUMBER), 5);
    EXPECT_EQ(Read(0, 3, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 1);
    EXPECT_EQ(Read(0, 1, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 0);
    EXPECT_EQ(Read(0, 0, FEATURE_INSERT_COUNT), 1);

    SetTempMedia(u"na-letter");
    settings.SetIntegerValue(Key({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, FEATURE_INSERT_COUNT}), 3);
    list.AddInserts({0});
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(Read(1, 0, FEATURE_INSERT_COUNT), 3);
    EXPECT_TRUE(list.ArePagesInsertedBeforePageOne());

    SpecialPagesSummaryItemList summary;
    list.AddSummaryItemsToSummaryItemList(summary);
    ASSERT_EQ(summary.GetSize(), 5u);
    const auto* before = dynamic_cast<const InsertSummaryItem*>(summary.GetItems()[4].get());
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->GetPagesControlString().IsEmpty());
    EXPECT_EQ(before->GetQuantity(), 3u);
    EXPECT_EQ(summary.GetItems()[0]->GetPagesControlString(), CKString(u"5"));
}

TEST_F(InsertTest, PromoteSwapsOrdersAndWritesBoth)
{
    InsertList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddInserts({5});
    SetTempMedia(u"na-letter");
    list.AddInserts({5});
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(Read(1, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 1);

    // Summary rows: item 0's entry (order 0), item 1's entry (order 1).
    SelectedSpecialPageItems second = Select(list, {1});
    SelectedSpecialPageItems first = Select(list, {0});
    EXPECT_TRUE(list.AreSelectedInsertsPromotable(second));
    EXPECT_FALSE(list.AreSelectedInsertsPromotable(first));
    EXPECT_FALSE(list.AreSelectedInsertsDemotable(second));
    EXPECT_TRUE(list.AreSelectedInsertsDemotable(first));
    EXPECT_FALSE(list.AreSelectedInsertsPromotable(SelectedSpecialPageItems()));
    list.PromoteInserts(second);
    EXPECT_EQ(Read(1, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 0);
    EXPECT_EQ(Read(0, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 1);
    EXPECT_EQ(Orders(list.GetMapper(), 5), (std::vector<int32_t>{0, 1}));

    SetTempMedia(u"iso-a3");
    list.AddInserts({8});
    SelectedSpecialPageItems mixed = Select(list, {0, 2});
    EXPECT_FALSE(list.AreSelectedInsertsPromotable(mixed));
    EXPECT_FALSE(list.AreSelectedInsertsDemotable(mixed));
}

TEST_F(InsertTest, DeletingRenumbersTheGroupAndRemovesEmptyInserts)
{
    InsertList list(services, settings);
    for (const char16_t* media : {u"iso-a4", u"na-letter", u"iso-a3"}) {
        SetTempMedia(media);
        list.AddInserts({4});
    }
    ASSERT_EQ(Entries(), 3u);
    EXPECT_TRUE(list.DeleteItems(Select(list, {1})));
    EXPECT_EQ(Entries(), 2u);
    // The former third insert moved to entry 1 and to order 1.
    EXPECT_EQ(Read(1, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 1);
    EXPECT_EQ(Orders(list.GetMapper(), 4), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(list.DeleteItems(SelectedSpecialPageItems()));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(InsertTest, OlderFormEntriesAreConvertedWhenRead)
{
    settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_INSERT_AFTER_PAGE_NUMBER}), 4);
    settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_INSERT_COUNT}), 2);
    InsertList list(services, settings);
    list.ReinitializeFromSettings();
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(Read(0, 0, FEATURE_INSERT_AFTER_PAGE_NUMBER), 4);
    EXPECT_EQ(Read(0, 0, FEATURE_INSERT_COUNT), 2);
    EXPECT_EQ(Read(0, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 0);

    // Without its count an older entry cannot be read.
    settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(1), FEATURE_INSERT_AFTER_PAGE_NUMBER}), 6);
    InsertPageMapper mapper;
    EXPECT_THROW(InsertItem(settings, 1u, mapper), ExceptionFeatureNotFound);
    EXPECT_THROW(InsertItem(settings, Key({FEATURE_PAGE_OVERRIDES, Item(0)}), mapper),
                 ExceptionInappropriateAttributeId);
}

TEST_F(InsertTest, UpgradeMergesEqualEntriesIntoOneWithEveryPage)
{
    for (uint32_t e = 0; e < 3; ++e) {
        settings.SetOptionValue(Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_MEDIA}), Value(FEATURE_MEDIA, u"iso-a4"),
                                true);
        settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_INSERT_AFTER_PAGE_NUMBER}),
                                 static_cast<int32_t>(e + 2));
        settings.SetIntegerValue(Key({FEATURE_INSERT_SHEET, Item(e), FEATURE_INSERT_COUNT}), 1);
    }
    InsertList list(services, settings);
    list.UpgradeListDataInSettings();
    EXPECT_EQ(list.GetSize(), 0u);
    ASSERT_EQ(Entries(), 1u);
    list.ReinitializeFromSettings();
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list.GetTotalInserts(), 3u);
    EXPECT_EQ(Read(0, 2, FEATURE_INSERT_AFTER_PAGE_NUMBER), 4);
}

TEST_F(InsertTest, EditingSeveralRowsGivesThemTheTemporarySettings)
{
    InsertList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddInserts({2});
    SetTempMedia(u"na-letter");
    list.AddInserts({6});
    ASSERT_EQ(list.GetSize(), 2u);
    // Both rows take iso-a3: they end up as one insert with both pages.
    SetTempMedia(u"iso-a3");
    list.EditAndCreateInserts(Select(list, {0, 1}), {});
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list.GetTotalInserts(), 2u);
    ValueId media;
    settings.GetOptionValue(Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_MEDIA}), media);
    EXPECT_EQ(media.GetAsCpssString(), CKString(u"iso-a3"));
    std::vector<int32_t> pages = {Read(0, 0, FEATURE_INSERT_AFTER_PAGE_NUMBER),
                                  Read(0, 1, FEATURE_INSERT_AFTER_PAGE_NUMBER)};
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<int32_t>{2, 6}));

    // One row moved to another page.
    SetTempMedia(u"iso-a3");
    list.EditAndCreateInserts(Select(list, {0}), {9});
    EXPECT_EQ(list.GetTotalInserts(), 2u);
    SpecialPagesSummaryItemList summary;
    list.AddSummaryItemsToSummaryItemList(summary);
    std::vector<uint32_t> after;
    for (const auto& row : summary.GetItems())
        after.push_back(row->GetStartingPage());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after.size(), 2u);
    EXPECT_TRUE(after == (std::vector<uint32_t>{6, 9}) || after == (std::vector<uint32_t>{2, 9}));
}

TEST_F(InsertTest, AWriteUnderThePageListWithoutAnIndexLandsInEntryZero)
{
    settings.SetIntegerValue(
        Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL, FEATURE_INSERT_AFTER_PAGE_NUMBER}), 7);
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_INSERT_SHEET, Item(0), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL})),
              1u);
    EXPECT_EQ(Read(0, 0, FEATURE_INSERT_AFTER_PAGE_NUMBER), 7);
}

} // namespace
