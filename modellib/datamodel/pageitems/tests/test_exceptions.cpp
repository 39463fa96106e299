// Exception pages over real settings: adds that merge and split across
// entries, edits, deletions, and the upgrade of duplicate entries.

#include <gtest/gtest.h>

#include "modellib/datamodel/pageitems/ExceptionList.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"
#include "toolbox/core/KovraException.h"

using namespace sptest;

namespace {

// Tests act through an ExceptionList and then read the entries back from the settings, so they
// check what was stored and not only what the list holds in memory.
class ExceptionTest : public SpecialPagesModel {
protected:
    // New and edited exceptions take their media from this temporary collection. It has to be set
    // before the call that uses it, and it stays in force for later calls until it is set again.
    void SetTempMedia(const char16_t* media)
    {
        settings.SetOptionValue(Key({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, FEATURE_MEDIA}),
                                Value(FEATURE_MEDIA, media), true);
    }
    // "media: ranges" of every entry, from the settings.
    std::vector<std::string> Entries()
    {
        // An entry with two ranges gives a text such as "iso-a4: 3-5 10-12". The order of the
        // texts is that of the list in the settings, so tests also see which entry was removed.
        std::vector<std::string> out;
        const uint32_t n = settings.GetNumberOfListItems(Key({FEATURE_PAGE_OVERRIDES}));
        for (uint32_t i = 0; i < n; ++i) {
            ValueId media;
            settings.GetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(i), FEATURE_MEDIA}), media);
            std::vector<PageRange> ranges;
            ExceptionItem::GetPagesFromSettingsItem(settings, i, ranges);
            std::string text = media.GetAsCpssString().ToUtf8() + ":";
            for (const PageRange& r : ranges)
                text += " " + r.GetRange().ToUtf8();
            out.push_back(text);
        }
        return out;
    }
    // Rows are numbered as in the summary, where each page range is a row of its own, so one entry
    // can supply several. A row number past the end throws from at().
    static SelectedSpecialPageItems Select(const ExceptionList& list, std::initializer_list<size_t> rows)
    {
        SpecialPagesSummaryItemList summary;
        list.AddSummaryItemsToSummaryItemList(summary);
        SelectedSpecialPageItems selection;
        for (size_t r : rows)
            selection.AddSelectedItem(*summary.GetItems().at(r));
        return selection;
    }
};

// A page belongs to one exception at a time, and the latest add wins. Adding 3-5 as iso-a4 cuts
// the na-letter range 1-9 into 1-2 and 6-9, and joins the entry that already has iso-a4.
TEST_F(ExceptionTest, AddingMergesWithEqualSettingsAndTakesPagesFromOthers)
{
    ExceptionList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddExceptions({PageRange(10, 12)});
    SetTempMedia(u"na-letter");
    list.AddExceptions({PageRange(1, 9)});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a4: 10-12", "na-letter: 1-9"}));

    SetTempMedia(u"iso-a4");
    list.AddExceptions({PageRange(3, 5)});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a4: 3-5 10-12", "na-letter: 1-2 6-9"}));
    EXPECT_EQ(list.GetTotalPageRanges(), 4u);

    // An exception whose pages are all taken goes in the same operation.
    list.AddExceptions({PageRange(1, 9)});
    // The media is still iso-a4. Adding 1-9 swallows 3-5 and touches 10-12, which gives the single
    // range 1-12, while na-letter has no pages left and its entry is removed.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a4: 1-12"}));
    ASSERT_EQ(list.GetSize(), 1u);
    // After the operation the item no longer carries a pending status, so a later one would not
    // write it again.
    EXPECT_EQ(list.GetItems()[0]->GetProcessingStatus(), SpecialPageItem::E_STATUS_UNCHANGED);
}

TEST_F(ExceptionTest, EditingSeveralRowsMergesThemWhenTheyBecomeEqual)
{
    ExceptionList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddExceptions({PageRange(2, 3)});
    SetTempMedia(u"na-letter");
    list.AddExceptions({PageRange(7, 8)});
    SetTempMedia(u"iso-a3");
    // The given ranges are not used for several rows.
    list.EditAndCreateExceptions(Select(list, {0, 1}), {PageRange(50, 50)});
    // Both rows keep their own pages, 2-3 and 7-8. They now share the media iso-a3, so the two
    // entries become one.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a3: 2-3 7-8"}));

    // One row: the given ranges replace the row's range.
    SetTempMedia(u"iso-a3");
    // Row 1 is the range 7-8 of the merged entry. Only that range is replaced by 20-21; 2-3 in the
    // same entry stays.
    list.EditAndCreateExceptions(Select(list, {1}), {PageRange(20, 21)});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a3: 2-3 20-21"}));
}

TEST_F(ExceptionTest, DeletingRowsRemovesTheirRangesAndEmptyEntries)
{
    ExceptionList list(services, settings);
    SetTempMedia(u"iso-a4");
    list.AddExceptions({PageRange(2, 3), PageRange(9, 9)});
    SetTempMedia(u"na-letter");
    list.AddExceptions({PageRange(5, 5)});
    SpecialPagesSummaryItemList summary;
    list.AddSummaryItemsToSummaryItemList(summary);
    ASSERT_EQ(summary.GetSize(), 3u);
    // The pointers are borrowed from the summary, which must live until DeleteItems has returned.
    // Row 0 is 2-3, so these two rows hold pages 9 and 5.
    std::vector<ExceptionSummaryItem*> rows = {dynamic_cast<ExceptionSummaryItem*>(summary.GetItems()[1].get()),
                                               dynamic_cast<ExceptionSummaryItem*>(summary.GetItems()[2].get())};
    EXPECT_TRUE(list.DeleteItems(rows));
    // The iso-a4 entry loses one range and stays, while the na-letter entry loses its only range
    // and goes.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a4: 2-3"}));
    // An empty selection deletes nothing and is reported as false.
    EXPECT_FALSE(list.DeleteItems({}));
    list.DeleteAllItems();
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ExceptionTest, RebuildsOnListChangesOnlyAndRejectsBadEntries)
{
    ExceptionList list(services, settings);
    settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_PAGES}), {RangeOfInteger(4, 6)});
    // The list was built before the entry existed and learns of it through this delivery.
    services.NotifyObservers();
    EXPECT_EQ(list.GetSize(), 1u);
    // A member change of an entry does not rebuild the list.
    list.RemoveAllListItems();
    settings.SetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_MEDIA}), Value(FEATURE_MEDIA, u"iso-a4"),
                            true);
    services.NotifyObservers();
    EXPECT_EQ(list.GetSize(), 0u);

    // The path must lead to an entry of the page overrides; one below another list is refused.
    EXPECT_THROW(ExceptionItem(settings, Key({FEATURE_INSERT_SHEET, Item(0)})), ExceptionInappropriateAttributeId);
    settings.SetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(1), FEATURE_MEDIA}), Value(FEATURE_MEDIA, u"iso-a4"),
                            true);
    // Entry 1 has a media but no pages, and an exception cannot be built without them.
    EXPECT_THROW(ExceptionItem(settings, 1u), ExceptionFeatureNotFound);
    // A try block is used because the function name inside the exception is checked too. The list
    // is empty here, so index 5 is out of bounds.
    try {
        list.AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(0, 5);
        FAIL();
    } catch (const ExceptionIndexOutOfBounds& e) {
        EXPECT_EQ(e.GetFunction(),
                  CKString(u"ExceptionList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem"));
    }
}

// Three entries share iso-a4 and have the pages 1, 4 and 7, which do not touch and so remain
// separate ranges after the merge. The fourth differs in its media and must be left alone.
TEST_F(ExceptionTest, UpgradeMergesThreeEqualEntries)
{
    for (uint32_t e = 0; e < 3; ++e) {
        settings.SetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(e), FEATURE_MEDIA}),
                                Value(FEATURE_MEDIA, u"iso-a4"), true);
        settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(e), FEATURE_PAGES}),
                               {RangeOfInteger(static_cast<int32_t>(e * 3 + 1), static_cast<int32_t>(e * 3 + 1))});
    }
    settings.SetOptionValue(Key({FEATURE_PAGE_OVERRIDES, Item(3), FEATURE_MEDIA}), Value(FEATURE_MEDIA, u"na-letter"),
                            true);
    settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(3), FEATURE_PAGES}), {RangeOfInteger(20, 20)});
    ExceptionList list(services, settings);
    list.UpgradeListDataInSettings();
    // The upgrade works on the settings and leaves the list empty in memory, so the result is read
    // from the entries.
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"iso-a4: 1 4 7", "na-letter: 20"}));
}

TEST_F(ExceptionTest, SummaryRowsAndTheirTexts)
{
    ExceptionList list(services, settings);
    SetTempMedia(u"iso-a4");
    // The ranges are given out of order; the rows come out by page, 2-4 before 8.
    list.AddExceptions({PageRange(8, 8), PageRange(2, 4)});
    SpecialPagesSummaryItemList summary;
    list.AddSummaryItemsToSummaryItemList(summary);
    ASSERT_EQ(summary.GetSize(), 2u);
    EXPECT_EQ(summary.GetItems()[0]->GetPagesControlString(), CKString(u"2-4"));
    EXPECT_EQ(summary.GetItems()[1]->GetStartingPage(), 8u);
    EXPECT_TRUE(summary.GetItems()[0]->LessThan(*summary.GetItems()[1]));
    EXPECT_EQ(summary.GetItems()[0]->GetSamePageOrderEnum(), SpecialPageSummaryItem::E_ORDER_EXCEPTION_PAGE);
    const CKString dump = summary.GetItems()[0]->GetDumpDisplayString(false);
    // The search must succeed at position 0, so this text is the start of the dump. What follows
    // it is left open, except for the status checked below.
    EXPECT_EQ(dump.Find(u"ExceptionSummaryItem - Page(s) 2-4 for ExceptionItem - Page Range(s) { [2-4], [8],  } "
                        u"for Settings Index: 0, "),
              0)
        << dump.ToUtf8();
    EXPECT_NE(dump.Find(u" [UNCHANGED]"), -1);

    SelectedSpecialPageItems selection;
    selection.AddSelectedItem(*summary.GetItems()[0]);
    selection.AddSelectedItem(*summary.GetItems()[1]);
    // The texts of the selected rows are joined with a comma and a space.
    EXPECT_EQ(selection.GetPagesControlString(), CKString(u"2-4, 8"));
    EXPECT_TRUE(selection.AreItemsOfOneType());
}

} // namespace
