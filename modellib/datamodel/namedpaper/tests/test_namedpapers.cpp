// Named papers over real settings: sorting by name, the temporary head,
// renumbering after single and group deletions, edits, selections that
// outlive a reload.

#include <gtest/gtest.h>

#include "modellib/datamodel/namedpaper/NamedPaperItemList.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"

using namespace sptest;

namespace {

class NamedPaperTest : public SpecialPagesModel {
protected:
    ValueId Name(const char16_t* name)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_KEY), CKString(name));
    }
    // Appends user papers with these names to the settings.
    void AddUserPapers(std::initializer_list<const char16_t*> names)
    {
        // Only the settings change here. A list object built earlier shows these papers after its
        // next ReinitializeFromSettings().
        for (const char16_t* name : names)
            NamedPaperItem::CreateNewItem(settings, Name(name));
    }
    static std::vector<std::string> Names(const NamedPaperItemList& list)
    {
        std::vector<std::string> out;
        for (const auto& paper : list.GetItems())
            out.push_back(paper->GetName().GetDisplayString().ToUtf8());
        return out;
    }
    // Every paper's context names the entry that holds its name.
    void ExpectMappingsHold(const NamedPaperItemList& list)
    {
        // Rebuilds the key of the name from each paper's own context and compares the stored value
        // with the paper's name. A paper left with an outdated index after a deletion would read
        // its neighbour's name, or nothing. The ASSERT leaves only this helper, not the calling
        // test.
        for (const auto& paper : list.GetItems()) {
            ValueId stored;
            FeatureIdWithContext key = paper->GetFeatureIdWithContext();
            key.PushFeature(FeatureId(FEATURE_MEDIA_COL));
            key.PushFeature(FeatureId(FEATURE_MEDIA_KEY));
            ASSERT_EQ(settings.GetOptionValue(key, stored), Settings::E_SPECIFIED);
            EXPECT_EQ(stored, paper->GetName()) << paper->GetDumpDisplayString(false).ToUtf8();
        }
    }
    // Counts entries in the settings, not papers in a list object, so tests can check both sides
    // of a deletion.
    uint32_t Entries() { return settings.GetNumberOfListItems(NamedPaperItem::GetListContext(true)); }
};

TEST_F(NamedPaperTest, ReloadSortsByNameWithoutRegardToCase)
{
    NamedPaperItemList list(services, settings, true);
    list.ReinitializeFromSettings();
    EXPECT_TRUE(list.IsEmpty());
    AddUserPapers({u"plain", u"Glossy", u"bond", u"GLOSSY"});
    list.ReinitializeFromSettings();
    // The two spellings of "glossy" tie when case is ignored, and the expected order is that of
    // their entries: "Glossy" is entry 1, "GLOSSY" entry 3.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"bond", "Glossy", "GLOSSY", "plain"}));
    // Papers whose names differ only in case also compare as equal.
    EXPECT_TRUE(*list.GetItems()[1] == *list.GetItems()[2]);
    ExpectMappingsHold(list);

    // The same settings read as the printer's list stay empty: the two lists do not share entries.
    NamedPaperItemList printer(services, settings, false);
    printer.ReinitializeFromSettings();
    EXPECT_TRUE(printer.IsEmpty());
    NamedPaperItemList copy(list);
    EXPECT_TRUE(copy.IsEqual(list));
    // Equal contents but different objects: copying a list copies its papers.
    EXPECT_NE(copy.GetItems()[0].get(), list.GetItems()[0].get());
}

TEST_F(NamedPaperTest, InsertionNeverPassesATemporaryPaper)
{
    NamedPaperItemList list(services, settings, true);
    // The name is chosen to sort last, so finding it at the head shows that the temporary flag and
    // not the name put it there.
    SharedPtr<NamedPaperItem> temporary = NamedPaperItem::CreateNewItem(settings, Name(u"zzz"));
    temporary->SetIsTemporary(true);
    list.AddNamedPaper(*temporary);
    for (const char16_t* name : {u"bond", u"apple", u"plain"})
        list.AddNamedPaper(*NamedPaperItem::CreateNewItem(settings, Name(name)));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"zzz", "apple", "bond", "plain"}));
    EXPECT_TRUE(list.GetItems()[0]->IsTemporary());
    // Only the display order was chosen: the settings hold them as created.
    EXPECT_EQ(Entries(), 4u);
    ExpectMappingsHold(list);
}

TEST_F(NamedPaperTest, DeletionsRenumberSoEveryPaperNamesItsEntry)
{
    // Settings order differs from display order.
    AddUserPapers({u"delta", u"alpha", u"charlie", u"bravo", u"echo"});
    // The entries are delta 0, alpha 1, charlie 2, bravo 3 and echo 4, while the list shows alpha,
    // bravo, charlie, delta, echo. A mix-up of display position and entry index would therefore
    // show.
    NamedPaperItemList list(services, settings, true);
    list.ReinitializeFromSettings();
    ASSERT_EQ(Names(list), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));

    // Removing entry 2 moves bravo from 3 to 2 and echo from 4 to 3; delta at 0 and alpha at 1
    // stay.
    list.DeleteItem(list.GetItems()[2].get());  // charlie, entry 2
    EXPECT_EQ(Entries(), 4u);
    ExpectMappingsHold(list);

    // Two entries go in one call, 1 and 3. Bravo then moves from 2 to 1 and delta stays at 0, so
    // the renumbering has to allow for both removals.
    SelectedNamedPaperItems selection;
    selection.AddSelectedItem(list.GetItems()[0]);  // alpha, entry 1
    selection.AddSelectedItem(list.GetItems()[3]);  // echo, entry 3
    list.DeleteItems(selection);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"bravo", "delta"}));
    EXPECT_EQ(Entries(), 2u);
    ExpectMappingsHold(list);

    // The selection still reaches its papers after they left the list.
    EXPECT_EQ(selection.GetFirstSelectedItem().GetName().GetDisplayString(), CKString(u"alpha"));
    // The selected papers are no longer in the list, so a second deletion must leave the two
    // remaining entries alone.
    list.DeleteItems(selection);
    EXPECT_EQ(Entries(), 2u);

    list.DeleteAllItems();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(NamedPaperTest, DeletingTheMiddleOfThreeMovesTheLastDown)
{
    AddUserPapers({u"a", u"b", u"c"});
    NamedPaperItemList list(services, settings, true);
    list.ReinitializeFromSettings();
    // Removes "b" at entry 1, so "c" has to move from entry 2 to entry 1, which is the context
    // expected below.
    list.DeleteItem(list.GetItems()[1].get());
    EXPECT_EQ(NamedPaperItemList::ItemPtr(list.GetItems()[1])->GetFeatureIdWithContext(),
              Key({FEATURE_KDRV_USER_PAPER_COL, FEATURE_MEDIA_COL_DATABASE, Item(1)}));
}

TEST_F(NamedPaperTest, EditReplacesExactlyOneSelectedPaper)
{
    AddUserPapers({u"bond", u"plain"});
    NamedPaperItemList list(services, settings, true);
    list.ReinitializeFromSettings();
    // Gives "bond" a property besides its name, so that the edit below has something to carry
    // over.
    settings.SetIntegerValue(Key({FEATURE_KDRV_USER_PAPER_COL, FEATURE_MEDIA_COL_DATABASE, Item(0), FEATURE_MEDIA_COL,
                                  FEATURE_MEDIA_WEIGHT_METRIC}),
                             90);

    // With nothing selected the edit neither replaces nor adds a paper.
    SelectedNamedPaperItems none;
    list.EditAndCreateNamedPaper(none, Name(u"x"), std::make_unique<NamedPaperItem>(*list.GetItems()[0]));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"bond", "plain"}));

    SelectedNamedPaperItems one;
    one.AddSelectedItem(list.GetItems()[0]);
    // The copy takes the weight of "bond" under the new name. After the edit "rough" sorts behind
    // "plain", so index 1 is the paper with more than a name and index 0 the one with a name only.
    SharedPtr<NamedPaperItem> edited = NamedPaperItem::CreateCopyButWithDifferentName(*list.GetItems()[0], Name(u"rough"));
    list.EditAndCreateNamedPaper(one, Name(u"rough"), std::make_unique<NamedPaperItem>(*edited));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"plain", "rough"}));
    EXPECT_EQ(Entries(), 2u);
    ExpectMappingsHold(list);
    EXPECT_FALSE(list.GetItems()[1]->IsNameOnly());
    EXPECT_TRUE(list.GetItems()[0]->IsNameOnly());
}

TEST_F(NamedPaperTest, SelectionsAndDumps)
{
    AddUserPapers({u"a", u"b"});
    NamedPaperItemList list(services, settings, true);
    list.ReinitializeFromSettings();
    SelectedNamedPaperItems selection;
    selection.AddSelectedItem(list.GetItems()[0]);
    selection.AddSelectedItem(list.GetItems()[1]);
    // Selecting the same paper twice keeps two entries: a, b, a.
    selection.AddSelectedItem(list.GetItems()[0]);
    selection.ResetIndex();
    selection.GetNextSelectedItem();
    // One "a" has already been handed out. Deselecting takes out only that first entry and leaves
    // b, a, and the position must move back with it, or the next call would skip "b".
    selection.DeselectItem(list.GetItems()[0].get());
    EXPECT_EQ(selection.GetNumberSelected(), 2u);
    EXPECT_EQ(selection.GetNextSelectedItem(), list.GetItems()[1].get());
    EXPECT_TRUE(selection.IsSelected(list.GetItems()[0].get()));
    // One entry, the second "a", is still ahead when the copy is made.
    SelectedNamedPaperItems copy(selection);
    EXPECT_TRUE(copy.HasMoreSelectedItems());

    NamedPaperItem& paper = *list.GetItems()[0];
    // Marks an unsupported value, not an unsupported feature; the dump must name the first and
    // stay silent about the second.
    paper.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(FEATURE_MEDIA_COLOR));
    paper.SetIsUsedInJob(true);
    const CKString dump = paper.GetDumpDisplayString(false);
    EXPECT_NE(dump.Find(u"Used in Job!, "), -1);
    EXPECT_NE(dump.Find(u"Has Unsupported Values - Paper not usable"), -1);
    EXPECT_EQ(dump.Find(u"Has Unsupported Features"), -1);
    // Validation against the current services drops the mark set by hand. The collection of such
    // features is still there afterwards, so the getter returns a pointer and not null.
    paper.ValidateAgainstCurrentDevice(services);
    EXPECT_FALSE(paper.ContainsUnsupportedValues());
    ASSERT_NE(paper.GetFeaturesWithUnsupportedValues(), nullptr);
    EXPECT_EQ(paper.GetDumpDisplayString(false).Find(u"Has Unsupported Values"), -1);

    // The summary must still reach paper "b" after the list it was filled from has been reloaded.
    NamedPaperSummaryItemList summary;
    summary.PopulateFromNamedPaperItemList(list);
    ASSERT_EQ(summary.GetItemList().size(), 2u);
    list.ReinitializeFromSettings();
    // The summary keeps its papers alive over the reload.
    EXPECT_EQ(summary.GetItemList()[1]->GetName().GetDisplayString(), CKString(u"b"));
}

} // namespace
