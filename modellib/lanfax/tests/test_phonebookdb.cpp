// The local phone book on the real engine: books, groups, the two sets,
// filters, limits, prompts and conversion.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lanfax_test_support.h"
#include "modellib/lanfax/PhonebookDB.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/TextResourceLoader.h"

using lanfax_test::Field;
using lanfax_test::PromptsScope;
using lanfax_test::ScratchFolder;

namespace {

// Drives PhonebookDB with the real engine on files in a scratch folder. Most tests build a Book,
// create or open a phone book through its db, change it, and read it back with LoadPhonebook into
// a recipient list. Questions and notices go to the prompts object: Script sets the answer
// beforehand, and TakeShown hands over what was shown so that it can be counted. The open book,
// the filter and the current group stay in db between calls, so the order of steps within a test
// matters.
CKString Path(const std::string& linux) { return CKString::FromUtf8(linux); }

// The name is a field of fixed size, so the read is bounded by the field's length.
CKString NameOf(const SharedPtr<FAX_RECIPIENT>& r) { return Field(r->name, FAX_RECIPIENT::kNameLength); }

std::vector<CKString> Names(const FaxRecipientList& list) {
    std::vector<CKString> out;
    for (const auto& r : list)
        out.push_back(NameOf(r));
    return out;
}

// Members are destroyed in reverse order: db goes first, while the prompts and the folder with its
// files still exist.
struct Book {
    ScratchFolder folder;
    PromptsScope ui;
    PhonebookDB db;
    // The empty second argument means no print queue; the last test passes a queue name there and
    // gets the engine from the driver folder instead.
    explicit Book(bool shared = false) { db.Initialize(nullptr, CKString(), shared); }
    bool Create(const std::string& name, bool unicode = true) { return db.CreatePhonebook(Path(folder.File(name)), unicode); }
};

}  // namespace

TEST(PhonebookDB, FindsTheEngineBesideTheProgramAndBindsBothSets) {
    Book b;
    ASSERT_TRUE(b.db.IsReady()) << b.db.GetEnginePath().ToUtf8();
    // The file name alone has 12 characters, so a longer path shows that a folder stands before
    // it.
    EXPECT_TRUE(b.db.GetEnginePath().ToUtf8().size() > 12);
    EXPECT_EQ(u"pbkstore.dll", b.db.GetEnginePath().Right(12).ToU16String());
}

TEST(PhonebookDB, CreatesAddsAndReloadsEntriesAndGroups) {
    Book b;
    ASSERT_TRUE(b.Create("default.kpb"));
    EXPECT_TRUE(b.db.isPhonebookOpen());
    EXPECT_FALSE(b.db.isPhonebookReadOnly());
    ASSERT_TRUE(b.db.AddEntry(u"Ann Smith", u"+1 555 0100", u"Acme", u"555 0101", u"ann@example.com", u"7", true));
    ASSERT_TRUE(b.db.AddEntry(u"Bob Jones", u"555 0200", u"", u"", u"", u"", true));
    CKString group = u"[Sales]";
    int16_t groupId = 0;
    // The name is passed by reference and comes back as stored, without brackets; LoadPhonebook
    // puts them on again, as the list below shows. The new group also becomes the current one,
    // which AddEntryToGroup relies on.
    ASSERT_TRUE(b.db.AddGroup(group, &groupId, true));
    EXPECT_EQ(u"Sales", group.ToU16String());
    EXPECT_GT(groupId, 0);
    ASSERT_TRUE(b.db.AddEntryToGroup(u"Ann Smith", u"+1 555 0100"));
    EXPECT_EQ(1, b.db.GetGroupMemberCount());
    b.db.ClosePhonebook();

    // Closing and opening again makes the checks below read what reached the file, not what was
    // left in memory.
    ASSERT_TRUE(b.db.OpenPhonebook(Path(b.folder.File("default.kpb")), false));
    FaxRecipientList list;
    b.db.SetPhonebookFilter(CKString());
    // With true the list includes groups, which gives three rows; with false, further down, only
    // the two entries remain.
    b.db.LoadPhonebook(list, true);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ((std::vector<CKString>{u"Ann Smith", u"Bob Jones", u"[Sales]"}), Names(list));
    EXPECT_EQ(FAX_RECIPIENT::kTypePersonalEntry, list[0]->type);
    EXPECT_EQ(FAX_RECIPIENT::kTypePersonalGroup, list[2]->type);
    EXPECT_EQ(u"Acme", Field(list[0]->organization, 60).ToU16String());
    EXPECT_EQ(u"555 0101", Field(list[0]->voicePhone, 47).ToU16String());
    EXPECT_EQ(u"ann@example.com", Field(list[0]->email, 60).ToU16String());
    // The mailbox went in as the text "7" and comes back as a number.
    EXPECT_EQ(7, list[0]->mailbox);
    EXPECT_EQ(groupId, list[2]->id);

    b.db.LoadPhonebook(list, false);
    EXPECT_EQ(2u, list.size());
    // Chooses the group whose members are loaded, counted and removed by the calls that follow;
    // none of them takes an id.
    ASSERT_TRUE(b.db.SetCurrentGroupId(groupId));
    FaxRecipientList members;
    b.db.LoadGroupMembers(members);
    EXPECT_EQ((std::vector<CKString>{u"Ann Smith"}), Names(members));
    // Removing a member refills the list with those left.
    b.db.RemoveEntriesFromGroup(members);
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(0, b.db.GetGroupMemberCount());
}

TEST(PhonebookDB, SharedBooksGiveTheSharedTypes) {
    Book b(true);
    ASSERT_TRUE(b.Create("shared.kpb"));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
    ASSERT_TRUE(b.db.AddEntry(u"Team", u"", u"", u"", u"", u"", false));  // no fax number: a group
    FaxRecipientList list;
    b.db.LoadPhonebook(list, true);
    ASSERT_EQ(2u, list.size());
    // The calls are the same as for a personal book; the flag given to Initialize alone turns the
    // types into the shared ones.
    EXPECT_EQ(FAX_RECIPIENT::kTypeSharedEntry, list[0]->type);
    EXPECT_EQ(FAX_RECIPIENT::kTypeSharedGroup, list[1]->type);
    EXPECT_EQ(u"[Team]", NameOf(list[1]).ToU16String());
}

TEST(PhonebookDB, RecordConversionCutsSignExtendsAndPinsTheMailboxForm) {
    Book b;
    struct Case {
        int32_t mailbox;
        const char16_t* stored;
        int32_t readBack;
    };
    // The engine keeps the mailbox as text of three digits, padded with zeros. 0 is stored as
    // empty text and read back as 0, while 1234 loses its last digit and returns as 123.
    const Case cases[] = {{0, u"", 0}, {7, u"007", 7}, {42, u"042", 42}, {999, u"999", 999}, {1234, u"123", 123}};
    for (const Case& c : cases) {
        FAX_RECIPIENT r = MakeEmptyFaxRecipient();
        r.id = 0x12345;
        r.mailbox = c.mailbox;
        r.type = FAX_RECIPIENT::kTypePersonalEntry;
        // Forty letters go into a field of 32 units, which leaves 31 and the terminator; the
        // length check below counts on that.
        CopyToFaxRecipientField(r.name, 32, CKString(u'n', 40));
        WPBE w{};
        // The extra fields are separate memory that has to exist before fillEntry writes to them,
        // and it is released at the end of each round.
        b.db.AllocFieldsMemory(w);
        b.db.fillEntry(w, &r);
        // The engine's id has 16 bits, so 0x12345 keeps only its low part, 0x2345.
        EXPECT_EQ(0x2345, w.id);
        EXPECT_EQ(1, w.type);
        EXPECT_EQ(31, CKString(w.name).GetLength());
        EXPECT_EQ(CKString(c.stored), CKString(w.extraFields[2])) << c.mailbox;
        FaxRecipientList list;
        b.db.AddEntryToVector(list, w);
        EXPECT_EQ(c.readBack, list[0]->mailbox);
        b.db.FreeFieldsMemory(w);
    }
    // A negative engine id comes back sign-extended; a group is bracketed.
    WPBE w{};
    b.db.AllocFieldsMemory(w);
    w.id = -2;
    w.type = 2;
    CopyToFaxRecipientField(w.name, 32, CKString(u'g', 31));
    FaxRecipientList list;
    b.db.AddEntryToVector(list, w);
    // In 16 bits -2 is 0xFFFE; widened without its sign it would read 65534.
    EXPECT_EQ(-2, list[0]->id);
    // The brackets make 33 units out of 31, and the field holds 31 and a terminator. What stays is
    // "[" and 30 letters, so the closing bracket is lost.
    EXPECT_EQ(u"[" + std::u16string(30, u'g'), NameOf(list[0]).ToU16String());  // "[%s]" cut to 32 units
    FAX_RECIPIENT group = *list[0];
    // The way back has to give a group again although the name no longer ends in a bracket.
    b.db.fillEntry(w, &group);
    EXPECT_EQ(2, w.type);
    b.db.FreeFieldsMemory(w);
}

TEST(PhonebookDB, FilterPatternsStartWordsOfTheName) {
    Book b;
    ASSERT_TRUE(b.Create("f.kpb"));
    // Blanks separate the words however many there are, and each word becomes a lower-case pattern
    // with one star at its end.
    b.db.SetPhonebookFilter(u"   Smith    John  ");
    EXPECT_EQ((std::vector<CKString>{u"smith*", u"john*"}), b.db.GetFilterPatterns());
    b.db.SetPhonebookFilter(CKString());
    EXPECT_TRUE(b.db.GetFilterPatterns().empty());
    // Stars alone leave no pattern, the same as an empty filter.
    b.db.SetPhonebookFilter(u"**");
    EXPECT_TRUE(b.db.GetFilterPatterns().empty());

    for (const char16_t* name : {u"John Smith", u"Smithers, John", u"Jane Smith", u"Johnny Blacksmith", u"SMITH-JOHNSON"})
        ASSERT_TRUE(b.db.AddEntry(name, u"1", u"", u"", u"", u"", false));
    FaxRecipientList list;
    b.db.SetPhonebookFilter(u"smith john");
    b.db.LoadPhonebook(list, true);
    // Every pattern must start some word, in any order. "Jane Smith" has nothing for john*, and in
    // "Johnny Blacksmith" smith is not at the start of a word. A hyphen separates words too, which
    // lets "SMITH-JOHNSON" in.
    EXPECT_EQ((std::vector<CKString>{u"John Smith", u"Smithers, John", u"SMITH-JOHNSON"}), Names(list));
    b.db.SetPhonebookFilter(u"SMI");
    b.db.LoadPhonebook(list, true);
    EXPECT_EQ(4u, list.size());  // not "Blacksmith": a pattern starts a word
}

TEST(PhonebookDB, SwitchesSetsByTheBookFoundAndKeepsReadOnlyBooksReadOnly) {
    Book b;
    ASSERT_TRUE(b.Create("old.pb", false));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
    b.db.ClosePhonebook();
    ASSERT_TRUE(b.Create("new.kpb", true));
    b.db.ClosePhonebook();

    // Unicode mode first: the older book switches to the ANSI set.
    ASSERT_TRUE(b.db.OpenPhonebook(Path(b.folder.File("old.pb")), false));
    EXPECT_FALSE(b.db.IsPhonebookUnicode());
    FaxRecipientList list;
    b.db.SetPhonebookFilter(CKString());
    b.db.LoadPhonebook(list, true);
    EXPECT_EQ((std::vector<CKString>{u"Ann"}), Names(list));
    // The ANSI set first (attempt 1): a current book switches back.
    ASSERT_TRUE(b.db.OpenPhonebook(Path(b.folder.File("new.kpb")), 1, false));
    EXPECT_TRUE(b.db.IsPhonebookUnicode());
    // A third switch is refused.
    EXPECT_FALSE(b.db.OpenPhonebook(Path(b.folder.File("old.pb")), 2, false));
    // new.kpb was open before the refused call; a failed open leaves no book open, not the
    // previous one.
    EXPECT_FALSE(b.db.isPhonebookOpen());

    ::chmod(b.folder.File("new.kpb").c_str(), 0444);
    ASSERT_TRUE(b.db.OpenPhonebook(Path(b.folder.File("new.kpb")), false));
    // Write protection on the file does not stop the book from opening. It is noticed at that
    // point, and later changes are refused.
    EXPECT_TRUE(b.db.isPhonebookReadOnly());
    EXPECT_FALSE(b.db.AddEntry(u"Bob", u"2", u"", u"", u"", u"", false));
}

TEST(PhonebookDB, DamagedOrForeignFilesFailWithTheNoticeAndLoadNothing) {
    Book b;
    ASSERT_TRUE(b.Create("good.kpb"));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
    b.db.ClosePhonebook();
    const std::string good = lanfax_test::ReadAll(b.folder.File("good.kpb"));
    std::string flipped = good;
    flipped[20] ^= 1;  // a name byte: the CRC no longer matches
    // Five bytes are the whole four-byte CRC and one byte before it.
    std::string cut = good.substr(0, good.size() - 5);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"crc.kpb", flipped}, {"cut.kpb", cut}, {"text.kpb", "name,fax\n"}, {"empty.kpb", ""}}) {
        lanfax_test::WriteAll(b.folder.File(name), bytes);
        // Drops whatever earlier steps showed, so that the count of one below belongs to this file
        // alone.
        b.ui.prompts.TakeShown();
        EXPECT_FALSE(b.db.OpenPhonebook(Path(b.folder.File(name)), false)) << name;
        EXPECT_FALSE(b.db.isPhonebookOpen());
        // The path is cleared as well, so the failed file does not remain as the current book.
        EXPECT_TRUE(b.db.GetPhonebook().IsEmpty());
        const auto shown = b.ui.prompts.TakeShown();
        ASSERT_EQ(1u, shown.size()) << name;
        EXPECT_EQ(PhonebookDB::kNoticeDialog, shown[0].dialog);
        CKString expected;
        expected.Format(TextResourceLoader::LoadStringW(2462).c_str(), Path(b.folder.File(name)).c_str());
        EXPECT_EQ(expected, shown[0].text);
        FaxRecipientList list;
        b.db.LoadPhonebook(list, true);
        EXPECT_TRUE(list.empty());
    }
}

TEST(PhonebookDB, FullAtOneThousandRecords) {
    Book b;
    ASSERT_TRUE(b.Create("full.kpb"));
    // The limit itself counts as full: 999 records leave room for one more, 1000 do not.
    EXPECT_FALSE(b.db.isPhonebookFull(999, false));
    EXPECT_TRUE(b.db.isPhonebookFull(1000, false));
    EXPECT_TRUE(b.db.isPhonebookFull(1001, false));
    // The number is the same for all, so the names must differ, or the second entry would be
    // refused as a duplicate.
    for (int i = 0; i < 1000; ++i) {
        CKString name;
        name.Format(u"Person %d", i);
        ASSERT_TRUE(b.db.AddEntry(name, u"1", u"", u"", u"", u"", false)) << i;
    }
    b.ui.prompts.TakeShown();
    EXPECT_FALSE(b.db.AddEntry(u"One more", u"1", u"", u"", u"", u"", true));
    const auto shown = b.ui.prompts.TakeShown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(TextResourceLoader::LoadStringW(3605), shown[0].caption);
    CKString group;
    // With an empty name AddGroup makes up a numbered one. A full book refuses every number, so
    // that failure must end the call instead of leading to the next number.
    EXPECT_FALSE(b.db.AddGroup(group, nullptr, false));  // full: no endless retry
    FaxRecipientList list;
    b.db.LoadPhonebook(list, true);
    EXPECT_EQ(1000u, list.size());
}

TEST(PhonebookDB, DuplicatesAreReportedByKind) {
    Book b;
    ASSERT_TRUE(b.Create("d.kpb"));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", true));
    EXPECT_TRUE(b.db.AddEntry(u"Ann", u"2", u"", u"", u"", u"", true));  // another number: another entry
    b.ui.prompts.TakeShown();
    // Name and number together make a duplicate, and case in the name is ignored: "ANN" with "1"
    // matches "Ann" with "1", while "Ann" with "2" was accepted above.
    EXPECT_FALSE(b.db.AddEntry(u"ANN", u"1", u"", u"", u"", u"", true));
    CKString group = u"Sales";
    ASSERT_TRUE(b.db.AddGroup(group, nullptr, true));
    // For groups the name alone decides, again without regard to case.
    group = u"sales";
    EXPECT_FALSE(b.db.AddGroup(group, nullptr, true));
    const auto shown = b.ui.prompts.TakeShown();
    // Both refusals are collected in one go, in the order they happened: first the entry's
    // caption, then the group's.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(TextResourceLoader::LoadStringW(3148), shown[0].caption);
    EXPECT_EQ(TextResourceLoader::LoadStringW(3457), shown[1].caption);
}

TEST(PhonebookDB, AGroupWithoutANameGetsTheBaseTextAndANumber) {
    Book b;
    ASSERT_TRUE(b.Create("g.kpb"));
    CKString first, second;
    int16_t id1 = 0, id2 = 0;
    ASSERT_TRUE(b.db.AddGroup(first, &id1, false));
    ASSERT_TRUE(b.db.AddGroup(second, &id2, false));
    // Both calls passed an empty name, so the second must get past the name the first one took.
    EXPECT_NE(id1, id2);
    FaxRecipientList list;
    b.db.LoadPhonebook(list, true);
    ASSERT_EQ(2u, list.size());
    const std::u16string base = TextResourceLoader::LoadStringW(582).ToU16String();
    for (const auto& r : list) {
        const std::u16string name = NameOf(r).ToU16String();
        // A bracket, the base text, at least one digit and a bracket make base + 3 units or more.
        // The digit therefore stands at index base + 1, right after the base text.
        ASSERT_GT(name.size(), base.size() + 2);
        EXPECT_EQ(u"[" + base, name.substr(0, base.size() + 1));
        EXPECT_TRUE(name[base.size() + 1] >= u'0' && name[base.size() + 1] <= u'9');
    }
}

TEST(PhonebookDB, DeletingAsksFirstAndHonoursTheAnswer) {
    Book b;
    ASSERT_TRUE(b.Create("del.kpb"));
    for (const char16_t* name : {u"A", u"B", u"C"})
        ASSERT_TRUE(b.db.AddEntry(name, u"1", u"", u"", u"", u"", false));
    FaxRecipientList all, list;
    b.db.LoadPhonebook(all, true);

    // Several: one question; Cancel deletes nothing.
    list = all;
    // One pair per entry: the second part becomes true once the entry is deleted, and the first is
    // the caller's own number, left as it was.
    DeleteResultList results(3, {0, false});
    b.ui.prompts.Script({UiPrompts::kIdCancel});
    b.db.DeletePhonebookEntries(list, results);
    // The list is emptied even after Cancel, which is why it is filled from a copy before each
    // further call.
    EXPECT_TRUE(list.empty());
    auto shown = b.ui.prompts.TakeShown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(TextResourceLoader::LoadStringW(2034), shown[0].caption);
    // The second button is Cancel, so confirming without choosing deletes nothing.
    EXPECT_EQ(UiPrompts::kOkCancel | UiPrompts::kIconWarning | UiPrompts::kDefaultButton2, shown[0].style);
    b.db.LoadPhonebook(list, true);
    EXPECT_EQ(3u, list.size());

    // OK, with results shorter than the list: the walk ends with them.
    list = all;
    // Two results for three entries: A and B are deleted and C, which has no result to write to,
    // stays in the book.
    results.assign(2, {5, false});
    b.ui.prompts.Script({UiPrompts::kIdOk});
    b.db.DeletePhonebookEntries(list, results);
    EXPECT_TRUE(results[0].second && results[1].second);
    EXPECT_EQ(5, results[0].first);
    b.db.LoadPhonebook(list, true);
    EXPECT_EQ((std::vector<CKString>{u"C"}), Names(list));

    // One: the question names it; no answer scripted is Cancel.
    FaxRecipientList one = list;
    results.assign(1, {0, false});
    b.ui.prompts.TakeShown();
    b.db.DeletePhonebookEntries(one, results);
    shown = b.ui.prompts.TakeShown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(TextResourceLoader::LoadStringW(3035), shown[0].caption);
    CKString expected;
    // The question about a single entry carries its name and number, here "C" and "1".
    expected.Format(TextResourceLoader::LoadStringW(314).c_str(), u"C", u"1");
    EXPECT_EQ(expected, shown[0].text);
    EXPECT_FALSE(results[0].second);
    one = list;
    b.ui.prompts.Script({UiPrompts::kIdOk});
    // The same call as before, now answered with OK: the flag turns true only in this round.
    b.db.DeletePhonebookEntries(one, results);
    EXPECT_TRUE(results[0].second);
}

TEST(PhonebookDB, ConvertsAnOldBookWithGroupsBeforeTheirMembers) {
    Book b;
    ASSERT_TRUE(b.Create("faxes.pb", false));
    CKString group = u"Team";
    int16_t groupId = 0;
    ASSERT_TRUE(b.db.AddGroup(group, &groupId, false));  // listed before its members
    // The name holds a letter outside ASCII, so the conversion from the ANSI format to Unicode is
    // tested on more than plain letters.
    ASSERT_TRUE(b.db.AddEntry(u"Zo\u00EB", u"1", u"Org", u"", u"", u"12", false));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"2", u"", u"", u"", u"", false));
    ASSERT_TRUE(b.db.SetCurrentGroupId(groupId));
    ASSERT_TRUE(b.db.AddEntryToGroup(u"Zo\u00EB", u"1"));
    ASSERT_TRUE(b.db.AddEntryToGroup(u"Ann", u"2"));
    b.db.ClosePhonebook();

    // ConvertPhonebook takes no argument and converts the book at this path. On success the path
    // changes to the new file, which has the same name with the ending .kpb.
    b.db.SetPhonebook(Path(b.folder.File("faxes.pb")));
    ASSERT_TRUE(b.db.ConvertPhonebook());
    EXPECT_EQ(Path(b.folder.File("faxes.kpb")), b.db.GetPhonebook());
    EXPECT_TRUE(std::filesystem::exists(b.folder.File("faxes.pb")));  // the old book stays

    ASSERT_TRUE(b.db.OpenPhonebook(b.db.GetPhonebook(), false));
    EXPECT_TRUE(b.db.IsPhonebookUnicode());
    FaxRecipientList list;
    b.db.LoadPhonebook(list, true);
    // The group was added first but now follows the entries. Its members come after it in the old
    // book, so they cannot be linked until they have been carried over.
    ASSERT_EQ((std::vector<CKString>{u"Zo\u00EB", u"Ann", u"[Team]"}), Names(list));
    EXPECT_EQ(12, list[0]->mailbox);
    // The id is taken from the new book's list, as the converted group need not keep the id it had
    // in the old one.
    ASSERT_TRUE(b.db.SetCurrentGroupId(static_cast<int16_t>(list[2]->id)));
    FaxRecipientList members;
    b.db.LoadGroupMembers(members);
    // Membership is carried over in the order in which the members joined.
    EXPECT_EQ((std::vector<CKString>{u"Zo\u00EB", u"Ann"}), Names(members));
}

TEST(PhonebookDB, AFailedOrRefusedConversionKeepsEverything) {
    Book b;
    ASSERT_TRUE(b.Create("x.pb", false));
    ASSERT_TRUE(b.db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
    b.db.ClosePhonebook();
    ASSERT_TRUE(b.Create("x.kpb", true));
    ASSERT_TRUE(b.db.AddEntry(u"Keep me", u"9", u"", u"", u"", u"", false));
    b.db.ClosePhonebook();
    // The target's bytes are kept so that both refusals below can be compared with the whole file,
    // not just with its entries.
    const std::string before = lanfax_test::ReadAll(b.folder.File("x.kpb"));

    // The user says Cancel to replacing: nothing changes, the path stays.
    b.db.SetPhonebook(Path(b.folder.File("x.pb")));
    // x.kpb already exists beside the old book, so the conversion asks before replacing it.
    b.ui.prompts.Script({UiPrompts::kIdCancel});
    EXPECT_FALSE(b.db.ConvertPhonebook());
    EXPECT_EQ(Path(b.folder.File("x.pb")), b.db.GetPhonebook());
    EXPECT_EQ(before, lanfax_test::ReadAll(b.folder.File("x.kpb")));
    // A read-only target: refused with its own message.
    ::chmod(b.folder.File("x.kpb").c_str(), 0444);
    b.ui.prompts.TakeShown();
    EXPECT_FALSE(b.db.ConvertPhonebook());
    auto shown = b.ui.prompts.TakeShown();
    // One message and no question: a target that cannot be written is refused before the user is
    // asked about replacing it.
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(TextResourceLoader::LoadStringW(1004), shown[0].text);
    EXPECT_EQ(before, lanfax_test::ReadAll(b.folder.File("x.kpb")));
    // A current book is not converted.
    b.db.SetPhonebook(Path(b.folder.File("x.kpb")));
    EXPECT_FALSE(b.db.ConvertPhonebook());
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(b.folder.Path()))
        EXPECT_NE('.', e.path().filename().string()[0]) << e.path();
}

TEST(PhonebookDB, AQueueFindsTheEngineInItsDriversFolder) {
    plat::ScopedKovraRoot root;
    const char* bin = std::getenv("KOVRA_TEST_BIN_DIR");
    // The folder of the test programs comes from the environment; without it the command below
    // could not be built.
    ASSERT_NE(nullptr, bin);
    // The host program gets the same scratch root through KOVRA_ROOT, so what it sets up is
    // visible to the lookups in this process. A non-zero exit status ends the test here.
    ASSERT_EQ(0, std::system(("KOVRA_ROOT='" + root.Path() + "' '" + bin + "/host' demo >/dev/null 2>&1").c_str()));
    PromptsScope ui;
    PhonebookDB db;
    db.Initialize(nullptr, u"Kovra Demo Printer", false);
    // Find gives -1 when the text is absent, so any other value shows that the engine's path leads
    // through the driver folder.
    EXPECT_NE(-1, db.GetEnginePath().Find(u"spool\\drivers"));
    EXPECT_TRUE(db.IsReady());
    PhonebookDB unknown;
    unknown.Initialize(nullptr, u"No Such Queue", false);  // the path stays unset: no engine
    EXPECT_FALSE(unknown.IsReady());
}
