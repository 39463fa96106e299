// The named-paper services over a small model: which list is active, the
// edits and their renumbering, the copy rules, the new-paper dialog, copies
// from the printer's list, finding a user paper.

#include "modellib/datamodel/namedpaper/tests/test_namedpaper_support.h"

using namespace nptest;

namespace {

// The fixture adds checks over the shared settings. A paper object and its settings entry are tied
// by the entry's position, so an edit that moves entries has to move the contexts of the loaded
// papers too. In AddPapers, Entry and Entries, true stands for the user list and false for the
// printer's list.
class NamedPaperServicesTest : public NamedPaperModel {
protected:
    // Every paper's context names the entry that holds its name.
    void ExpectMappingsHold(const NamedPaperItemList& list)
    {
        for (const auto& paper : list.GetItems()) {
            ValueId stored;
            ASSERT_EQ(settings.GetOptionValue(Below(paper->GetFeatureIdWithContext(),
                                                    {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}),
                                              stored),
                      Settings::E_SPECIFIED);
            EXPECT_EQ(stored, paper->GetName()) << paper->GetDumpDisplayString(false).ToUtf8();
        }
    }
    bool Specified(const FeatureIdWithContext& key) { return settings.IsSpecified(key); }
    // Ignores the result of the lookup, so a missing value shows up as a failed comparison in the
    // caller rather than as an error here.
    ValueId OptionAt(const FeatureIdWithContext& key)
    {
        ValueId value;
        settings.GetOptionValue(key, value);
        return value;
    }
};

TEST_F(NamedPaperServicesTest, TheActiveListFollowsItsSettingAndSortsWithoutRegardToCase)
{
    AddPapers(false, {u"Zeta", u"alpha"});
    // Bond and BOND are equal without regard to case and are expected in settings order, entry 1
    // before entry 2. A tie broken by character code would put BOND first, since 'O' sorts before
    // 'o'.
    AddPapers(true, {u"plain", u"Bond", u"BOND", u"apple"});
    auto papers = MakeServices();
    EXPECT_FALSE(papers->IsUserListActive());
    NamedPaperItemList& printer = papers->GetNamedPaperItemList();
    EXPECT_FALSE(printer.IsUserList());
    EXPECT_EQ(Names(printer), (std::vector<std::string>{"alpha", "Zeta"}));

    SetActiveList(u"named-paper-user");
    EXPECT_TRUE(papers->IsUserListActive());
    NamedPaperItemList& user = papers->GetNamedPaperItemList();
    EXPECT_TRUE(user.IsUserList());
    EXPECT_EQ(Names(user), (std::vector<std::string>{"apple", "Bond", "BOND", "plain"}));
    // Sorting moves the papers and not their entries: apple is shown first but still has to point
    // at entry 3.
    ExpectMappingsHold(user);

    NamedPaperSummaryItemList summary;
    summary.PopulateFromNamedPaperServices(*papers);
    ASSERT_EQ(summary.GetItemList().size(), 4u);
    // Compares pointers, because the summary has to share the paper objects of the list and not
    // hold copies.
    EXPECT_EQ(summary.GetItemList()[0].get(), user.GetItems()[0].get());

    SetActiveList(u"named-paper-printer");
    // Going back to the printer's list has to hand out the very list object the services hold,
    // hence the comparison of addresses.
    EXPECT_EQ(&papers->GetNamedPaperItemList(), papers->GetPrinterList());
}

TEST_F(NamedPaperServicesTest, ChangesWithoutAUserListOrOutsideItDoNothing)
{
    AddPapers(false, {u"a", u"b"});
    auto papers = MakeServices();
    NamedPaperItemList& printer = papers->GetNamedPaperItemList();
    // Loading the list may itself notify, so the count is taken after it and shows what the add
    // alone does.
    const int before = services.notified;

    // The argument is a new paper object made from the first printer paper; with no user list
    // loaded the add must neither notify nor create that list.
    papers->AddNamedPaper(std::make_unique<NamedPaperItem>(*printer.GetItems()[0]));
    EXPECT_EQ(services.notified, before);
    EXPECT_EQ(papers->GetUserList(), nullptr);

    SetActiveList(u"named-paper-user");
    // Called for its effect: it loads the user list, so the deletion below meets a list that
    // exists but does not hold the selected paper.
    papers->GetNamedPaperItemList();
    const int afterLoad = services.notified;
    SelectedNamedPaperItems printerSelection;
    printerSelection.AddSelectedItem(printer.GetItems()[0]);
    // The selected paper belongs to the printer's list. Its position may also be a valid one in
    // another list, so the deletion must go by the paper and leave both printer entries in place.
    papers->DeleteItems(printerSelection);
    EXPECT_EQ(services.notified, afterLoad);
    EXPECT_EQ(Entries(false), 2u);
    EXPECT_FALSE(papers->HaveUserPapersChanged());
}

TEST_F(NamedPaperServicesTest, DeletionsRenumberSingleAndGroup)
{
    // Settings order differs from display order.
    AddPapers(true, {u"delta", u"alpha", u"charlie", u"bravo", u"echo", u"foxtrot"});
    SetActiveList(u"named-paper-user");
    auto papers = MakeServices();
    NamedPaperItemList& user = papers->GetNamedPaperItemList();
    ASSERT_EQ(Names(user), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}));

    // Entries 3 to 5 move down by one: bravo becomes 2, echo 3 and foxtrot 4. ExpectMappingsHold
    // then finds any loaded paper whose context did not move along.
    papers->DeleteItem(user.GetItems()[2]);  // charlie, entry 2
    EXPECT_EQ(Entries(true), 5u);
    ExpectMappingsHold(user);
    EXPECT_TRUE(papers->HaveUserPapersChanged());

    SelectedNamedPaperItems selection;
    selection.AddSelectedItem(user.GetItems()[0]);  // alpha, entry 1
    selection.AddSelectedItem(user.GetItems()[3]);  // echo, entry 3
    // The group case needs care with order. Entries are now delta 0, alpha 1, bravo 2, echo 3,
    // foxtrot 4. Removing entry 1 first moves echo to 2, so a second removal at the old number 3
    // would take foxtrot instead. What must remain is delta 0, bravo 1, foxtrot 2.
    papers->DeleteItems(selection);
    EXPECT_EQ(Entries(true), 3u);
    ExpectMappingsHold(user);
    // The settings are the truth: a reload gives the same papers.
    NamedPaperItemList& reloaded = papers->GetNamedPaperItemList();
    EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"bravo", "delta", "foxtrot"}));
    ExpectMappingsHold(reloaded);

    papers->DeleteAllItems();
    EXPECT_EQ(Entries(true), 0u);
    EXPECT_TRUE(papers->GetNamedPaperItemList().IsEmpty());
}

// A user paper with every attribute the copy rules treat apart.
struct CopyCase {
    const char* what;
    bool byName;
    bool fromUser;
    int32_t orderCount;  // 0: none
};

TEST_F(NamedPaperServicesTest, CopyRulesIntoTheJob)
{
    // The order count of 12 used below lies inside this range.
    capabilities.ranges[FEATURE_MEDIA_ORDER_COUNT] = {RangeOfInteger(1, 100)};
    const CopyCase cases[] = {
        {"by name", true, true, 0},
        {"full user paper", false, true, 0},
        {"printer paper with an order count", false, false, 12},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one settings object, so both lists and the values of the job are cleared
        // first. Otherwise a colour or an order count copied for one row could decide the checks
        // of the next.
        settings.DeleteAllListItems(NamedPaperItem::GetListContext(true));
        settings.DeleteAllListItems(NamedPaperItem::GetListContext(false));
        settings.DeleteAllListItems(Key({}));
        AddPapers(c.fromUser, {u"stock"});
        const FeatureIdWithContext e = Entry(c.fromUser, 0);
        settings.SetOptionValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}), Value(FEATURE_MEDIA_COLOR, u"blue"),
                                true);
        // The paper really holds "none" and "blank", so their absence from the job later shows
        // that the copy leaves them out, not that there was nothing to copy.
        settings.SetOptionValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_RECYCLED}),
                                Value(FEATURE_MEDIA_RECYCLED, u"none"), true);
        settings.SetOptionValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_PRE_PRINTED}),
                                Value(FEATURE_MEDIA_PRE_PRINTED, u"blank"), true);
        settings.SetIntegerValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC}), 90);
        settings.SetStringValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_INFO}), CKString(u"shelf 3"));
        settings.SetBooleanValue(Below(e, {FEATURE_KDRV_USE_MEDIA_BY_NAME}), c.byName);
        if (c.orderCount)
            settings.SetIntegerValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_ORDER_COUNT}), c.orderCount);

        auto papers = MakeServices();
        NamedPaperItem paper(settings, e);
        // A default context stands for the job itself, which is why the results are read back
        // through keys without a list entry in front.
        const FeatureIdWithContext job;
        papers->UseInJob(paper, job);

        bool byName = false;
        // The flag has to be written in both cases: a false value must be specified too, not just
        // left out.
        EXPECT_EQ(settings.GetBooleanValue(Key({FEATURE_KDRV_USE_MEDIA_BY_NAME}), byName), Settings::E_SPECIFIED);
        EXPECT_EQ(byName, c.byName);
        CKString info;
        settings.GetStringValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_INFO}), info);
        EXPECT_EQ(info, CKString(u"shelf 3"));
        if (c.byName) {
            // Only the name, the flag and the info text.
            EXPECT_EQ(OptionAt(Key({FEATURE_MEDIA})), Name(u"stock"));
            // Colour and weight were set on the paper above, so finding them unspecified proves
            // that the by-name copy dropped them.
            EXPECT_FALSE(Specified(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})));
            EXPECT_FALSE(Specified(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC})));
            EXPECT_FALSE(Specified(Key({FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME})));
        } else {
            EXPECT_EQ(OptionAt(Key({FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME})), Name(u"stock"));
            EXPECT_EQ(OptionAt(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})), Value(FEATURE_MEDIA_COLOR, u"blue"));
            int32_t weight = 0;
            EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC}), weight),
                      Settings::E_SPECIFIED);
            EXPECT_EQ(weight, 90);
            // "none" recycled and "blank" pre-printed are never written.
            EXPECT_FALSE(Specified(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_RECYCLED})));
            EXPECT_FALSE(Specified(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_PRE_PRINTED})));
        }
        // The order count shows in the effective media type: 12 gives kdrv-ordered-stock, while
        // the rows with 0 must give some other value.
        const ValueId effectiveType =
            OptionAt(Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
        if (c.orderCount)
            EXPECT_EQ(effectiveType.GetAsCpssString(), CKString(u"kdrv-ordered-stock"));
        else
            EXPECT_NE(effectiveType.GetAsCpssString(), CKString(u"kdrv-ordered-stock"));
        // The origin follows the list the paper lives in. No row chooses an active list, yet the
        // first two expect named-paper-user.
        EXPECT_EQ(OptionAt(Key({FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN})).GetAsCpssString(),
                  CKString(c.fromUser ? u"named-paper-user" : u"named-paper-printer"));
    }
}

TEST_F(NamedPaperServicesTest, SavingANewPaperWithoutAUserListMakesTheListFirst)
{
    AddPapers(true, {u"zinc", u"amber"});
    auto papers = MakeServices();
    papers->GetNamedPaperItemList();  // the printer list is active
    ASSERT_EQ(papers->GetUserList(), nullptr);

    const FeatureIdWithContext edit = Key({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL});
    // Fills the edit collection by hand, standing in for what a user would enter in the dialog.
    settings.SetOptionValue(Below(edit, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), Name(u"Matte"), true);
    settings.SetOptionValue(Below(edit, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}), Value(FEATURE_MEDIA_COLOR, u"blue"),
                            true);
    // Null means a new paper, not a change to an existing one. The user list has to be loaded
    // before the paper joins it, or zinc and amber would be missing from the list.
    papers->SaveNewEditNamedPaper(nullptr);

    ASSERT_NE(papers->GetUserList(), nullptr);
    EXPECT_EQ(Names(*papers->GetUserList()), (std::vector<std::string>{"amber", "Matte", "zinc"}));
    EXPECT_EQ(Entries(true), 3u);
    ExpectMappingsHold(*papers->GetUserList());
    // The new paper goes behind the existing entries, zinc 0 and amber 1, so it is entry 2
    // although it is shown second.
    EXPECT_EQ(OptionAt(Below(Entry(true, 2), {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})),
              Value(FEATURE_MEDIA_COLOR, u"blue"));
    EXPECT_TRUE(papers->HaveUserPapersChanged());
    // Saving makes the user list but does not make it the active one.
    EXPECT_FALSE(papers->IsUserListActive());
}

TEST_F(NamedPaperServicesTest, TheEditCollectionTakesAPaperAndGivesItBack)
{
    AddPapers(true, {u"linen"});
    const FeatureIdWithContext e = Entry(true, 0);
    settings.SetOptionValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}), Value(FEATURE_MEDIA_COLOR, u"blue"),
                            true);
    settings.SetStringValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_INFO}), CKString(u"tray 2 only"));
    SetActiveList(u"named-paper-user");
    auto papers = MakeServices();
    NamedPaperItemList::ItemPtr paper = papers->GetNamedPaperItemList().GetItems()[0];

    const FeatureIdWithContext edit = Key({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL});
    papers->InitializeNewEditNamedPaper(paper.get());
    EXPECT_TRUE(Specified(edit));
    EXPECT_EQ(OptionAt(Below(edit, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})), Value(FEATURE_MEDIA_COLOR, u"blue"));
    EXPECT_EQ(OptionAt(Below(edit, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME})), Name(u"linen"));
    CKString info;
    // Inside the edit collection the info text has a key of its own, outside the media collection.
    // Saving has to carry it back to FEATURE_MEDIA_INFO of the paper, as checked further down.
    settings.GetStringValue(Below(edit, {FEATURE_MEDIA_INFO_PRIV}), info);
    EXPECT_EQ(info, CKString(u"tray 2 only"));

    settings.SetOptionValue(Below(edit, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}),
                            Value(FEATURE_MEDIA_COLOR, u"yellow"), true);
    settings.SetStringValue(Below(edit, {FEATURE_MEDIA_INFO_PRIV}), CKString(u"any tray"));
    // Passing the paper makes the save overwrite its entry: the count stays at 1 and the yellow
    // colour lands in entry 0. The edit collection is gone afterwards.
    papers->SaveNewEditNamedPaper(paper.get());
    EXPECT_FALSE(Specified(edit));
    EXPECT_EQ(OptionAt(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})), Value(FEATURE_MEDIA_COLOR, u"yellow"));
    settings.GetStringValue(Below(e, {FEATURE_MEDIA_COL, FEATURE_MEDIA_INFO}), info);
    EXPECT_EQ(info, CKString(u"any tray"));
    EXPECT_EQ(Entries(true), 1u);
    EXPECT_TRUE(papers->HaveUserPapersChanged());
}

TEST_F(NamedPaperServicesTest, TemporaryPapersCopiesAndLookUps)
{
    AddPapers(false, {u"gloss", u"bond"});
    AddPapers(true, {u"mine"});
    auto papers = MakeServices();
    NamedPaperItemList& printer = papers->GetNamedPaperItemList();

    SelectedNamedPaperItems selection;
    selection.AddSelectedItem(printer.GetItems()[0]);  // bond
    // The temporary paper takes the next free user entry, which is 1 behind mine, and has no name
    // yet.
    std::unique_ptr<NamedPaperItem> temporary = papers->CreateTemporaryNamedPaperItem(selection);
    EXPECT_EQ(temporary->GetFeatureIdWithContext(), Entry(true, 1));
    EXPECT_EQ(temporary->GetName().GetValueEnum(), VALUE_UNSPECIFIED);
    // Starts as true so that the false checked below can only come from the settings.
    bool byName = true;
    EXPECT_EQ(settings.GetBooleanValue(Below(Entry(true, 1), {FEATURE_KDRV_USE_MEDIA_BY_NAME}), byName),
              Settings::E_SPECIFIED);
    EXPECT_FALSE(byName);
    // The temporary paper occupies a real entry. Left in place, it would be counted with the
    // copies and push them to entries 2 and 3.
    settings.DeleteListItem(Entry(true, 1));

    // The selection still holds bond, so two papers are copied and the count goes from 1 to 3.
    selection.AddSelectedItem(printer.GetItems()[1]);  // gloss
    papers->CopyPrinterPapersToUserList(selection);
    EXPECT_EQ(Entries(true), 3u);
    ASSERT_NE(papers->GetUserList(), nullptr);
    EXPECT_EQ(Names(*papers->GetUserList()), (std::vector<std::string>{"bond", "gloss", "mine"}));
    ExpectMappingsHold(*papers->GetUserList());
    EXPECT_EQ(&papers->GetNamedPaperItemList(), papers->GetPrinterList());

    NamedPaperItemList::ItemPtr found = papers->FindUserDefinedPaper(Name(u"gloss"));
    ASSERT_TRUE(found);
    // Copies are appended in the order of the selection, bond 1 and gloss 2, although the
    // printer's entries are gloss 0 and bond 1.
    EXPECT_EQ(found->GetFeatureIdWithContext(), Entry(true, 2));
    EXPECT_FALSE(papers->FindUserDefinedPaper(Name(u"absent")));
}

} // namespace
