// The dictionary framework: indexes, all-or-nothing adds and replaces,
// key parts, order under one key, look-up failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndexWithDuplicate.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/DictionaryKeys.h"
#include "toolbox/core/KovraException.h"

namespace {

// An entry with a number, a name and any number of tags.
struct TestEntry {
    int id;
    CKString name;
    // Each tag becomes one key part in the tag indexes, in vector order.
    std::vector<int> tags;
    int payload = 0;

    // Compares all four fields, payload included, although no index uses the payload as a key.
    // Removal from the tag index depends on this: an entry with the right tag but another payload
    // does not match.
    bool operator==(const TestEntry& other) const
    {
        return id == other.id && name == other.name && tags == other.tags && payload == other.payload;
    }
    void Dump() const {}
};

class IdIndex : public DictionaryIndexWithUnique<int, TestEntry> {
public:
    // A single-part key: `more` is set to false on the first call, so the part number is not
    // needed.
    int GetKey(const TestEntry& entry, unsigned, bool& more) const override
    {
        more = false;
        return entry.id;
    }
    CKString GetKeyDisplayString(const int& key) const override
    {
        CKString text;
        text.Format(u"%ld", key);
        return text;
    }
};

// The hash traits let a look-up take a string view as well as a CKString, which the first test
// uses.
class NameIndex : public DictionaryIndexWithUnique<CKString, TestEntry, CKStringHashTraits> {
public:
    CKString GetKey(const TestEntry& entry, unsigned, bool& more) const override
    {
        more = false;
        return entry.name;
    }
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

// One key part per tag.
class TagIndex : public DictionaryIndexWithDuplicate<int, TestEntry> {
public:
    // `more` tells the caller whether to ask for part + 1. For tags {10, 20, 30}, part 0 gives 10
    // with more true and part 2 gives 30 with more false. An entry without tags still has one
    // part, the key -1.
    int GetKey(const TestEntry& entry, unsigned part, bool& more) const override
    {
        more = part + 1 < entry.tags.size();
        return part < entry.tags.size() ? entry.tags[part] : -1;
    }
    CKString GetKeyDisplayString(const int& key) const override
    {
        CKString text;
        text.Format(u"%ld", key);
        return text;
    }
};

// Unique over the tags (two parts may clash with each other).
class UniqueTagIndex : public DictionaryIndexWithUnique<int, TestEntry> {
public:
    // Splits like TagIndex, but here a key may occur once only. Two entries without tags would
    // both ask for the key -1, so tests using this index give their entries tags.
    int GetKey(const TestEntry& entry, unsigned part, bool& more) const override
    {
        more = part + 1 < entry.tags.size();
        return part < entry.tags.size() ? entry.tags[part] : -1;
    }
    CKString GetKeyDisplayString(const int&) const override { return CKString(); }
};

std::unique_ptr<TestEntry> Make(int id, const char16_t* name, std::vector<int> tags = {})
{
    // Braces are needed because TestEntry is an aggregate without a constructor; payload is left
    // out and takes its default 0.
    return std::unique_ptr<TestEntry>(new TestEntry{id, CKString(name), std::move(tags)});
}

// The indexes are added in the order id, name, tag, and the tests rely on it: the first one owns
// the entries, and a refusal by the name index happens before the tag index is reached.
class DictionaryTest : public ::testing::Test {
protected:
    DictionaryTest() : dictionary(u"Dictionary<struct TestEntry>")
    {
        // The dictionary takes over the index and returns a pointer to it; the cast restores the
        // concrete type. The pointer must not be used after the dictionary is gone.
        ids = static_cast<IdIndex*>(dictionary.AddIndexUnlocked(std::make_unique<IdIndex>()));
        names = static_cast<NameIndex*>(dictionary.AddIndexUnlocked(std::make_unique<NameIndex>()));
        tags = static_cast<TagIndex*>(dictionary.AddIndexUnlocked(std::make_unique<TagIndex>()));
    }

    // Counts key parts, not dictionary entries: one entry with three tags counts three.
    size_t Nodes(const TagIndex& index) const { return index.GetNumberOfIndexedEntries(); }

    Dictionary<TestEntry> dictionary;
    IdIndex* ids;
    NameIndex* names;
    TagIndex* tags;
};

TEST_F(DictionaryTest, EntryIsFoundThroughEveryIndexAndEveryKeyPart)
{
    TestEntry* stored = dictionary.AddEntry(Make(1, u"one", {10, 20, 30}));
    // Addresses are compared, not contents, which proves that the indexes share the one stored
    // object and hold no copies.
    EXPECT_EQ(&ids->GetEntryRef(1), stored);
    EXPECT_EQ(&names->GetEntryRef(CKString(u"one")), stored);
    EXPECT_EQ(&names->GetEntryRef(std::u16string_view(u"one")), stored);
    for (int tag : {10, 20, 30}) {
        ASSERT_EQ(tags->GetEntryRefs(tag, true).size(), 1u) << tag;
        EXPECT_EQ(tags->GetEntryRefs(tag, true)[0], stored);
    }
    // One call has to take out all three parts; a removal that stopped after part 0 would leave 20
    // and 30 behind and fail the count.
    tags->RemoveIndexEntries(*stored);
    EXPECT_EQ(Nodes(*tags), 0u);
    EXPECT_FALSE(tags->IsKeyIndexed(20));
}

TEST_F(DictionaryTest, DuplicateOwningKeyIsRefusedAndNothingChanges)
{
    dictionary.AddEntry(Make(1, u"one", {10}));
    // Name and tag are new, so only the id 1 can clash. The checks after it show that neither of
    // the other keys was left behind.
    EXPECT_THROW(dictionary.AddEntry(Make(1, u"other", {11})), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 1u);
    EXPECT_FALSE(names->IsKeyIndexed(CKString(u"other")));
    EXPECT_FALSE(tags->IsKeyIndexed(11));
}

TEST_F(DictionaryTest, EntryRefusedByASecondaryIndexIsTakenOutOfEveryIndex)
{
    dictionary.AddEntry(Make(1, u"one", {10}));
    // The owning index and the name index would take it; the name clashes in
    // the second index, the tag index after it is never reached.
    EXPECT_THROW(dictionary.AddEntry(Make(2, u"one", {10, 20})), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 1u);
    // The id 2 was free, so the owning index had accepted the entry before the name clashed; this
    // checks that it was withdrawn again.
    EXPECT_FALSE(ids->IsKeyIndexed(2));
    EXPECT_EQ(tags->GetEntryRefs(10, true).size(), 1u);
    EXPECT_FALSE(tags->IsKeyIndexed(20));
}

TEST(DictionaryRollBack, PartsAddedBeforeTheRefusedPartAreTakenBack)
{
    Dictionary<TestEntry> dictionary(u"Dictionary<struct TestEntry>");
    auto* ids = static_cast<IdIndex*>(dictionary.AddIndexUnlocked(std::make_unique<IdIndex>()));
    // The non-unique index comes before the unique one on purpose: it has already taken 7, 8 and 5
    // when the refusal comes, so the roll-back must cover a finished index as well as a
    // half-filled one.
    auto* dup = static_cast<TagIndex*>(dictionary.AddIndexUnlocked(std::make_unique<TagIndex>()));
    auto* unique = static_cast<UniqueTagIndex*>(dictionary.AddIndexUnlocked(std::make_unique<UniqueTagIndex>()));
    dictionary.AddEntry(Make(1, u"one", {5}));
    // Tags 7 and 8 enter the unique index, 5 clashes.
    EXPECT_THROW(dictionary.AddEntry(Make(2, u"two", {7, 8, 5})), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_FALSE(ids->IsKeyIndexed(2));
    EXPECT_FALSE(unique->IsKeyIndexed(7));
    EXPECT_FALSE(unique->IsKeyIndexed(8));
    // Key 5 must still lead to the first entry: undoing the second one may not remove the part
    // that it clashed with.
    EXPECT_EQ(&unique->GetEntryRef(5), &ids->GetEntryRef(1));
    // One part from the first entry. Before the roll-back there were four, one plus the three of
    // the refused entry.
    EXPECT_EQ(dup->GetNumberOfIndexedEntries(), 1u);
}

TEST_F(DictionaryTest, SecondaryIndexAddedLateHoldsEveryEntry)
{
    for (int i = 0; i < 100; ++i) {
        CKString name;
        name.Format(u"entry%ld", i);
        dictionary.AddEntry(Make(1000 + i, name.c_str(), {i % 7}));
    }
    // This second name index starts empty and is filled from entries already stored; entry 42 was
    // given the id 1000 + 42 = 1042.
    auto* late = static_cast<NameIndex*>(dictionary.AddIndex(std::make_unique<NameIndex>()));
    EXPECT_EQ(late->GetNumberOfIndexedEntries(), 100u);
    EXPECT_EQ(late->GetEntryRef(CKString(u"entry42")).id, 1042);
}

TEST_F(DictionaryTest, EntriesUnderOneKeyComeBackSecondThirdFirst)
{
    TestEntry* first = dictionary.AddEntry(Make(1, u"first", {9}));
    TestEntry* second = dictionary.AddEntry(Make(2, u"second", {9}));
    TestEntry* third = dictionary.AddEntry(Make(3, u"third", {9}));
    // The exact order is part of the expectation, so a change to how entries are chained under a
    // key shows up here. With several entries under one key, element 0 is not the one added first.
    const std::vector<const TestEntry*> expected = {second, third, first};
    EXPECT_EQ(tags->GetEntryRefs(9, true), expected);
}

TEST_F(DictionaryTest, LookUpFailuresAndEmptyResults)
{
    dictionary.AddEntry(Make(1, u"one", {10}));
    // The second argument chooses the failure style: false gives an empty list for an unknown key,
    // true throws.
    EXPECT_TRUE(tags->GetEntryRefs(99, false).empty());
    EXPECT_THROW(tags->GetEntryRefs(99, true), ExceptionUnknownKeyRequest);
    EXPECT_THROW(ids->GetEntryRef(2), ExceptionUnknownKeyRequest);
    EXPECT_THROW(names->GetNonConstEntryRef(CKString(u"two")), ExceptionUnknownKeyRequest);
    // FindEntry is the quiet counterpart of GetEntryRef: the same missing key 2 gives null instead
    // of an exception.
    EXPECT_EQ(ids->FindEntry(2), nullptr);

    try {
        ids->GetEntryRef(2);
        // Without this the test would pass if nothing were thrown, as the checks sit in the
        // handler.
        FAIL();
    } catch (const ExceptionUnknownKeyRequest& e) {
        EXPECT_EQ(e.GetMessage(), CKString());
        EXPECT_EQ(e.GetSourceFile(), CKString(u"dictionaryindexwithunique"));
        // Source name, line and function are fixed values carried by the exception and compared
        // literally, so they must not follow edits to the header.
        EXPECT_EQ(e.GetLine(), 165);
        EXPECT_EQ(e.GetFunction(),
                  CKString(u"DictionaryIndexWithUnique<int,class TestEntry,class IntegerHashTraits<int>>::GetEntryRef"));
    }
    try {
        dictionary.AddEntry(Make(1, u"again"));
        FAIL();
    } catch (const ExceptionDuplicateDictionaryIndexEntry& e) {
        EXPECT_EQ(e.GetLine(), 259);
        EXPECT_EQ(e.GetUserVisibleIdentifier(), CKString(u"017:000:259"));
    }
}

TEST_F(DictionaryTest, RemovingAnEntryEqualToNoneOfTheKeysEntriesFails)
{
    TestEntry* stored = dictionary.AddEntry(Make(1, u"one", {10}));
    TestEntry other = *stored;
    other.payload = 5;
    // Tag 10 is known, so the key look-up succeeds; it is the comparison by value that fails,
    // since payload 5 differs from the stored 0. The stored entry must remain indexed.
    EXPECT_THROW(tags->RemoveIndexEntries(other), ExceptionUnknownKeyRequest);
    EXPECT_TRUE(tags->IsKeyIndexed(10));
}

TEST_F(DictionaryTest, ReplaceEntryFollowsAKeyChangeAndKeepsTheObject)
{
    TestEntry* stored = dictionary.AddEntry(Make(1, u"one", {10}));
    TestEntry replacement = *stored;
    replacement.name = u"uno";
    replacement.tags = {11};
    // The id stays 1 while name and tag change, so this covers an unchanged key next to changed
    // ones. The contents move into the existing object, which is why pointers obtained earlier
    // stay valid.
    TestEntry& result = dictionary.ReplaceEntry(*stored, replacement);
    EXPECT_EQ(&result, stored);
    EXPECT_EQ(&names->GetEntryRef(CKString(u"uno")), stored);
    EXPECT_FALSE(names->IsKeyIndexed(CKString(u"one")));
    EXPECT_FALSE(tags->IsKeyIndexed(10));
    EXPECT_EQ(tags->GetEntryRefs(11, true).at(0), stored);
}

TEST_F(DictionaryTest, ReplaceEntryRefusedByAnIndexLeavesEverythingAsItWas)
{
    TestEntry* one = dictionary.AddEntry(Make(1, u"one", {10}));
    dictionary.AddEntry(Make(2, u"two", {20}));
    TestEntry replacement = *one;
    replacement.name = u"two";   // clashes in the name index
    replacement.tags = {30};
    replacement.payload = 7;
    // The id is unchanged and tag 30 is free, so the name alone causes the refusal. Entry and
    // indexes are both checked afterwards: neither payload 7 nor tag 30 may have got through.
    EXPECT_THROW(dictionary.ReplaceEntry(*one, replacement), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(one->name, CKString(u"one"));
    EXPECT_EQ(one->payload, 0);
    EXPECT_EQ(&names->GetEntryRef(CKString(u"one")), one);
    EXPECT_EQ(&ids->GetEntryRef(1), one);
    EXPECT_EQ(tags->GetEntryRefs(10, true).at(0), one);
    EXPECT_FALSE(tags->IsKeyIndexed(30));
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 2u);
}

TEST_F(DictionaryTest, ReplaceEntryWithAnOldEntryOfOtherContentsChangesNothing)
{
    TestEntry* stored = dictionary.AddEntry(Make(1, u"one", {10}));
    TestEntry old = *stored;
    old.payload = 3;   // same keys, not equal by value: the tag index cannot find it
    TestEntry replacement = *stored;
    replacement.name = u"uno";
    // Id and name of `old` lead to the stored entry, so the failure shows only at the tag index;
    // the name index must then still answer to "one".
    EXPECT_THROW(dictionary.ReplaceEntry(old, replacement), ExceptionUnknownKeyRequest);
    EXPECT_EQ(&names->GetEntryRef(CKString(u"one")), stored);
    EXPECT_EQ(&ids->GetEntryRef(1), stored);
    EXPECT_TRUE(tags->IsKeyIndexed(10));
}

TEST_F(DictionaryTest, UpdateEntryChangesContentsOnly)
{
    TestEntry* stored = dictionary.AddEntry(Make(1, u"one", {10}));
    TestEntry replacement = *stored;
    replacement.payload = 9;
    // Payload belongs to no key, so the indexes need no change and the same object comes back with
    // 9 in it.
    EXPECT_EQ(&dictionary.UpdateEntry(*stored, replacement), stored);
    EXPECT_EQ(stored->payload, 9);
    const TestEntry unknown{5, CKString(u"five"), {}};
    // Nothing with id 5 was ever added, so there is no object to write into.
    EXPECT_THROW(dictionary.UpdateEntry(unknown, replacement), ExceptionUnknownKeyRequest);
}

TEST_F(DictionaryTest, HaveSameKeysComparesPartByPart)
{
    const TestEntry a{1, CKString(u"a"), {1, 2}};
    const TestEntry b{2, CKString(u"b"), {2, 1}};
    const TestEntry c{3, CKString(u"c"), {1, 2}};
    // The same tags in another order are different keys: part 0 is 1 in one entry and 2 in the
    // other. None of the three entries is in the dictionary; the comparison needs only GetKey.
    EXPECT_FALSE(tags->HaveSameKeys(a, b));
    EXPECT_TRUE(tags->HaveSameKeys(a, c));
    EXPECT_FALSE(ids->HaveSameKeys(a, c));
}

TEST(DictionaryWithoutIndex, AddEntryKeepsNothing)
{
    Dictionary<TestEntry> dictionary(u"Dictionary<struct TestEntry>");
    // Without an index there is no owner for the entry, so the result is null and must not be
    // dereferenced.
    EXPECT_EQ(dictionary.AddEntry(Make(1, u"one")), nullptr);
    TestEntry entry{1, CKString(u"one"), {}};
    // The reference returned is to the caller's own object, since there is no stored one.
    EXPECT_EQ(&dictionary.UpdateEntry(entry, entry), &entry);
}

TEST(DictionaryHashTable, GrowsAndErasesWithoutLosingKeys)
{
    DictionaryHashTable<int, int*, IntegerHashTraits<int>> table;
    static int value = 1;
    for (int i = 0; i < 5000; ++i) {
        bool inserted = false;
        // The caller supplies the hash together with the key, so both must be derived from the
        // same number, here i * 16. Such keys all have their low four bits zero, which is hard on
        // a table that spreads by low bits.
        table.FindOrInsert(i * 16, IntegerHashTraits<int>::Hash(i * 16), inserted).value = &value;
        ASSERT_TRUE(inserted);
    }
    for (int i = 0; i < 5000; i += 2)
        table.Erase(*table.Find(i * 16, IntegerHashTraits<int>::Hash(i * 16)));
    // Erasing the even i from 0 to 4998 removes 2500 of the 5000 keys.
    EXPECT_EQ(table.Size(), 2500u);
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(table.Find(i * 16, IntegerHashTraits<int>::Hash(i * 16)) != nullptr, i % 2 == 1) << i;
}

// A key held as number and name separately hashes and compares as its whole
// text, so that it finds what the text key stored.
TEST(DictionaryKeys, ValueNameKeyActsAsItsWholeText)
{
    struct Case {
        int32_t feature;
        std::u16string_view name;
    };
    // Covers number zero with an empty name, numbers shorter than and exactly five digits, and a
    // negative number, where sign and padding meet.
    const Case cases[] = {{0, u""}, {46, u"one-sided"}, {12345, u"x"}, {2417, u"kovra-a"}, {-7, u"neg"}};
    for (const Case& c : cases) {
        const DictionaryTextKey text(c.feature, c.name);
        const ValueNameKey split(c.feature, c.name);
        EXPECT_EQ(split.GetHashValue(), text.ToString().GetHashValue()) << c.feature;
        EXPECT_EQ(CKStringHashTraits::Hash(text.View()), text.ToString().GetHashValue()) << c.feature;
        EXPECT_TRUE(split.Equals(text.View())) << c.feature;
    }
    // Shows the whole text spelled out: 46 is padded with zeros to five digits and the name
    // follows directly, giving 00046one-sided.
    EXPECT_EQ(CKStringHashTraits::Hash(std::u16string_view(u"00046one-sided")),
              ValueNameKey(46, u"one-sided").GetHashValue());
    EXPECT_FALSE(ValueNameKey(46, u"one-sided").Equals(u"00047one-sided"));
}

// The index hashes texts four units per step: every length (each remainder
// of four), a seed, and units above 0x7FFF give CKString's own value.
TEST(DictionaryKeys, TextHashMatchesTheStringHash)
{
    // An escape takes exactly four hex digits, so the letters after it are units of their own; the
    // text has 14 units.
    const std::u16string text = u"a\uFFFDb\u8001cd-efgh\u00E9ij";
    // Running from 0 up to and including 14 gives each remainder of four several times, and the
    // empty text as well.
    for (size_t length = 0; length <= text.size(); ++length) {
        const std::u16string_view part(text.data(), length);
        EXPECT_EQ(CKStringHashTraits::Hash(part), CKString(part).GetHashValue()) << length;
        EXPECT_EQ(DictionaryHashDetail::HashUnits(part, 0xDEADBEEFu), CKString::HashOf(part, 0xDEADBEEFu)) << length;
    }
    // Equality is exact: one unit differing anywhere, or a length, tells apart.
    EXPECT_TRUE(CKStringHashTraits::Equal(CKString(u"one-sided"), std::u16string_view(u"one-sided")));
    // Only the ninth and last unit differs, one past two whole groups of four, where a comparison
    // by groups could miss it.
    EXPECT_FALSE(CKStringHashTraits::Equal(CKString(u"one-sided"), std::u16string_view(u"one-sidee")));
    // A prefix must not count as equal although its eight units all match.
    EXPECT_FALSE(CKStringHashTraits::Equal(CKString(u"one-sided"), std::u16string_view(u"one-side")));
    EXPECT_TRUE(CKStringHashTraits::Equal(CKString(), std::u16string_view()));
}

} // namespace
