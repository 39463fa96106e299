// The feature, value and capability dictionaries over the full generated
// tables: counts, look-ups by number and by name, the lazy indexes.

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <memory>
#include <set>
#include <thread>

#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/NestedAttributeId.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/CapabilityTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Runs on a thread of its own, whose dictionaries hold the generated rows
// only (other tests add to the calling thread's).
template <class F>
void OnFreshThread(F&& work)
{
    // The callable moves into the new thread and is joined before the return, so work may capture
    // the caller's locals by reference and its results can be read straight afterwards. A fatal
    // assertion inside work leaves that callable and not the test body. An exception that escapes
    // it ends the whole process through std::terminate, because gtest's handler sits on the
    // calling thread.
    std::thread thread(std::forward<F>(work));
    thread.join();
}

// Walks the generated rows, takes each entry by number, compares its fields with the row and then
// asks for the same entry by name. The two totals at the ends catch surplus entries and keys,
// which the walk over the rows cannot see.
TEST(FeatureDictionary, HoldsEveryRowByNumberAndByName)
{
    OnFreshThread([] {
        FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
        // The total is written out and not taken from the table, so a change in the number of
        // generated rows has to be carried over here.
        EXPECT_EQ(dictionary.GetNumberOfEntries(), 1275u);
        size_t defaults = 0;
        ForEachFeatureTableRow([&](const FeatureTableRow& row) {
            const FeatureDictionaryEntry& entry = dictionary.GetEntry(row.FeatureEnum());
            const CKString name(row.name);
            EXPECT_EQ(entry.GetUniqueName(), name);
            // Addresses are compared, not contents: the number and the name have to lead to one
            // and the same entry object.
            EXPECT_EQ(&dictionary.GetEntryByName(name), &entry) << row.name;
            EXPECT_EQ(entry.GetSyntax(), row.syntax);
            EXPECT_EQ(entry.GetUniqueSyntax(), row.UniqueSyntax());
            EXPECT_EQ(entry.GetCpssSyntax().GetSyntax(), row.cpssSyntax);
            EXPECT_EQ(entry.GetProperties().AsNumbers(), row.properties.AsNumbers());
            EXPECT_EQ(entry.GetLeafName(), CKString(row.LeafName()));
            EXPECT_EQ(entry.GetFeaturesWithSameValues().GetNumberOfFeatures(), row.SameValues().size());
            // Such a row has a second key for the same entry, its name followed by "-default".
            // These keys are counted for the size check of the name index below, and for the other
            // rows the suffixed name must be unknown.
            if (row.HasDefaultName()) {
                ++defaults;
                EXPECT_EQ(&dictionary.GetEntryByName(name + u"-default"), &entry);
            } else {
                EXPECT_FALSE(dictionary.DoesFeatureNameExist(name + u"-default"));
            }
        });
        // One key for each of the 1275 names plus one for each default name. An index that held
        // further keys would pass every look-up above and fail here.
        EXPECT_EQ(dictionary.GetFeatureNameIndex().GetNumberOfIndexedEntries(), 1275u + defaults);
    });
}

// A name index made once the thread has added a feature holds that feature
// with the generated names, also when an index made on a dictionary as
// built came before it in the process.
TEST(FeatureDictionary, NameIndexMadeAfterAnAddedFeatureHoldsIt)
{
    // This look-up by name makes an index over an unchanged dictionary. OnFreshThread joins, so
    // that index has been made before the second thread begins.
    OnFreshThread([] { EXPECT_TRUE(FeatureId::GetFeatureDictionaryInstance().DoesFeatureNameExist(CKString(u"media-col"))); });
    OnFreshThread([] {
        FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
        const FeatureDictionaryEntry& sides = dictionary.GetEntry(FEATURE_SIDES);
        const CKString name(u"made-before-the-feature-index");
        // The entry goes in before this thread's first look-up by name; a name look-up placed
        // above this line would make the index too early and test a different case. It borrows
        // syntax and properties from sides, and 900001 is far above the generated numbers.
        const FeatureDictionaryEntry* made = dictionary.AddFeatureEntry(std::make_unique<FeatureDictionaryEntry>(
            NestedAttributeId(tagFeatureEnum(900001)), sides.GetSyntax(), sides.GetProperties(), FeatureIdList(),
            sides.GetCpssSyntax(), name));
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(dictionary.DoesFeatureNameExist(name));
        EXPECT_EQ(&dictionary.GetEntryByName(name), made);
        EXPECT_EQ(&dictionary.GetEntryByName(sides.GetUniqueName()), &sides);
        EXPECT_TRUE(dictionary.DoesFeatureNameExist(CKString(u"media-col")));
        // The counterpart to the look-ups above: a name that was not added stays unknown, so the
        // index does not simply answer yes.
        EXPECT_FALSE(dictionary.DoesFeatureNameExist(CKString(u"made-after-the-feature-index")));
    });
}

// A list feature is registered through its item: the row's own name is the feature's, while its
// leaf name is the item's "value". The nested id therefore ends in item 0 and has the feature as
// its parent.
TEST(FeatureDictionary, ListItemRowsAreItemZeroUnderTheirFeature)
{
    // "colorant-housing-col" (887) is a list of collections.
    const FeatureId feature(tagFeatureEnum(887));
    EXPECT_EQ(feature.GetUniqueName(), CKString(u"colorant-housing-col"));
    EXPECT_EQ(feature.GetFeatureLeafName(), CKString(u"value"));
    // The unique syntax tells that the feature is a list, the syntax tells what one item is, here
    // a collection. Code that asks for the wrong one of the two would treat the list as a single
    // collection.
    EXPECT_EQ(feature.GetUniqueSyntax(), AttributeValueKinds::AVTE_LISTOFVALUES);
    EXPECT_EQ(feature.GetSyntax(), AttributeValueKinds::AVTE_LISTOFATTRIBUTES);
    EXPECT_TRUE(feature.IsListOfValuesOfListOfAttributes());
    const NestedAttributeId& nested = feature.GetNestedAttributeId();
    EXPECT_TRUE(nested.GetAttributeId().IsEqual(ListOfValuesItemId(0)));
    // Fatal, so that the effective setting id is not asked of a nested id without a parent.
    ASSERT_TRUE(nested.HasParent());
    EXPECT_TRUE(nested.GetEffectiveSettingId().IsEqual(FeatureId(tagFeatureEnum(887))));
}

TEST(FeatureDictionary, DeprecatedEnumsAreOneAndEveryPublicNumberWithoutARow)
{
    // This is the calling thread's dictionary, so an entry added on that thread with a number from
    // 2 to 1051 would drop out of the expected set and fail the comparison.
    FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
    // 1 is put in outright and the loop starts at 2, so the expectation for 1 does not depend on
    // whether the dictionary has an entry for it.
    std::set<int32_t> expected = {1};
    for (int32_t n = 2; n < 1052; ++n) {
        if (!dictionary.DoesFeatureEnumExist(tagFeatureEnum(n)))
            expected.insert(n);
    }
    const auto listed = FeatureDictionary::GetDeprecatedFeatureEnums();
    EXPECT_EQ(std::set<int32_t>(listed.begin(), listed.end()), expected);
    // 1051 is the last number the loop covers and has no entry.
    for (int32_t n : {12, 13, 14, 1051})
        EXPECT_TRUE(FeatureId::IsDeprecatedFeature(tagFeatureEnum(n))) << n;
    // 11 lies in the range but has an entry, and 1052 is the first number beyond the range, where
    // a missing entry no longer makes a number deprecated.
    for (int32_t n : {11, 1052})
        EXPECT_FALSE(FeatureId::IsDeprecatedFeature(tagFeatureEnum(n))) << n;
}

// The answer per number is the listed set's, at its ends and around every
// word boundary of any faster form as well.
TEST(FeatureDictionary, DeprecatedAnswerIsTheListedSetForEveryNumber)
{
    // The listed set is the reference here; the test above ties that set to the dictionary, and
    // this one ties the answer for a single number to the set.
    const auto listed = FeatureDictionary::GetDeprecatedFeatureEnums();
    const std::set<int32_t> deprecated(listed.begin(), listed.end());
    // The range begins more than 64 below zero and runs well past 1051, so a bit table with 32 or
    // 64 bit words is checked at each word edge and outside both of its ends.
    for (int32_t n = -70; n < 1200; ++n)
        EXPECT_EQ(FeatureId::IsDeprecatedFeature(tagFeatureEnum(n)), deprecated.count(n) == 1) << n;
    // Numbers far outside the range, where an index worked out from the number without a range
    // check would reach beyond a table.
    for (int32_t n : {INT32_MIN, -1, 1 << 16, INT32_MAX})
        EXPECT_FALSE(FeatureId::IsDeprecatedFeature(tagFeatureEnum(n))) << n;
}

TEST(FeatureDictionary, UnknownNumbersAndNames)
{
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(tagFeatureEnum(7)));
    // An id can be made from a number that has no row, and the failure comes when its entry is
    // needed. A name has to be resolved to a number at once, so for an unknown name the
    // constructor itself throws.
    EXPECT_THROW(FeatureId(tagFeatureEnum(7)).GetUniqueName(), ExceptionUnknownKeyRequest);
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CKString(u"no-such-feature")));
    EXPECT_THROW(FeatureId(CKString(u"no-such-feature")), ExceptionUnknownKeyRequest);
    EXPECT_THROW(FeatureId(CKString(u"Sides")), ExceptionUnknownKeyRequest);  // names compare exactly
    EXPECT_EQ(FeatureId(CKString(u"sides")).GetFeatureEnum(), 46);
}

// Checks each value row by number and then under every feature that owns it, since a value's name
// is looked up together with an owner and not alone.
TEST(ValueDictionary, HoldsEveryRowByNumberAndUnderEveryOwner)
{
    OnFreshThread([] {
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        EXPECT_EQ(dictionary.GetNumberOfEntries(), 2805u);
        size_t keys = 0;
        for (const ValueTableChunk& chunk : GetValueTableChunks()) {
            for (uint32_t i = 0; i < chunk.rowCount; ++i) {
                const ValueTableRow& row = chunk.rows[i];
                const ValueDictionaryEntry& entry = dictionary.GetEntry(tagValueEnum(row.valueEnum));
                EXPECT_EQ(entry.GetName(), CKString(row.name));
                EXPECT_EQ(entry.GetDisplayString(), CKString(row.name));
                EXPECT_EQ(entry.GetSyntax(), AttributeValueKinds::AVTE_OPTION);
                // A value has one name key for each owner, all leading to the same entry. A row
                // with three owners adds three to keys, so the key total is not the row total of
                // 2805.
                for (int32_t owner : row.owners->Features()) {
                    EXPECT_EQ(&dictionary.GetEntryByName(tagFeatureEnum(owner), CKString(row.name).View()), &entry)
                        << owner << " " << row.name;
                    ++keys;
                }
            }
        }
        EXPECT_EQ(dictionary.GetValueNameIndex().GetNumberOfIndexedEntries(), keys);
    });
}

TEST(ValueDictionary, ValueSharedByFeaturesAndAddedToAnother)
{
    OnFreshThread([] {
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        // 6430 "na-letter" belongs to 168 and 732 among others.
        const ValueDictionaryEntry& entry = dictionary.GetEntry(tagValueEnum(6430));
        // The key is the owner's number padded to five digits and followed by the name: 168 and
        // "na-letter" give "00168na-letter".
        EXPECT_EQ(&dictionary.GetValueNameIndex().GetEntryRef(CKString(u"00168na-letter")), &entry);
        EXPECT_EQ(&dictionary.GetEntryByName(FeatureId(tagFeatureEnum(732)), CKString(u"na-letter")), &entry);
        const auto of168 = dictionary.GetEntriesForFeature(tagFeatureEnum(168));
        EXPECT_NE(std::find(of168.begin(), of168.end(), &entry), of168.end());
        // The starting point for the change below: feature 46 does not own the value yet.
        EXPECT_FALSE(dictionary.DoesValueNameExist(FeatureId(tagFeatureEnum(46)), CKString(u"na-letter")));

        // AddFeatureToValue takes the present entry, a full replacement and the feature that is
        // new in it. The list is extended on a copy, so the live entry keeps its old owners until
        // the dictionary makes the change.
        ValueDictionaryEntry replacement(entry);
        FeatureIdList features(entry.GetFeatures());
        features.AddFeature(tagFeatureEnum(46));
        replacement.SetFeatures(features);
        dictionary.AddFeatureToValue(entry, replacement, FeatureId(tagFeatureEnum(46)));
        // The address is the one taken before the change: the entry is altered in place, so
        // references to it stay good and the old owners still find it.
        EXPECT_EQ(&dictionary.GetEntryByName(FeatureId(tagFeatureEnum(46)), CKString(u"na-letter")), &entry);
        EXPECT_EQ(&dictionary.GetEntryByName(FeatureId(tagFeatureEnum(168)), CKString(u"na-letter")), &entry);
        const auto of46 = dictionary.GetEntriesForFeature(tagFeatureEnum(46));
        EXPECT_NE(std::find(of46.begin(), of46.end(), &entry), of46.end());
        EXPECT_TRUE(ValueId(tagValueEnum(6430)).IsAssociatedWithThisFeature(FeatureId(tagFeatureEnum(46))));
    });
}

// A refused change must leave the entry, the feature index and the name index as they were. It
// runs on the calling thread, where a change left half done would also reach later tests.
TEST(ValueDictionary, AddFeatureToValueRefusedByTheNameIndexChangesNothing)
{
    ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
    // 6430 and 9189 are both "na-letter"; 9189's features must not take 6430.
    const ValueDictionaryEntry& entry = dictionary.GetEntry(tagValueEnum(9189));
    const tagFeatureEnum other = tagFeatureEnum(168);
    // The precondition: if 9189 already belonged to 168, no new key would be needed and nothing
    // could be refused.
    ASSERT_FALSE(entry.GetFeatures().IsFeatureInList(other));
    ValueDictionaryEntry replacement(entry);
    FeatureIdList features(entry.GetFeatures());
    features.AddFeature(other);
    replacement.SetFeatures(features);
    dictionary.GetValueFeatureEnumIndex();
    // Taken before the attempt and with the feature index already made, so that a node left over
    // from the refused change would show in the second count.
    const size_t nodes = dictionary.GetValueFeatureEnumIndex().GetNumberOfIndexedEntries();
    // The key for 168 and "na-letter" is already held by 6430, so the name index cannot take it
    // for 9189.
    EXPECT_THROW(dictionary.AddFeatureToValue(entry, replacement, FeatureId(other)),
                 ExceptionDuplicateDictionaryIndexEntry);
    // entry refers to the live object in the dictionary, so this reads its state after the refusal
    // and not a copy from before.
    EXPECT_FALSE(entry.GetFeatures().IsFeatureInList(other));
    EXPECT_EQ(dictionary.GetValueFeatureEnumIndex().GetNumberOfIndexedEntries(), nodes);
    EXPECT_EQ(dictionary.GetEntryByName(FeatureId(other), CKString(u"na-letter")).GetValueEnum(), 6430);
}

TEST(ValueDictionary, DisplayStringChangeKeepsTheKeys)
{
    // The change is made on the calling thread and stays in that thread's dictionary, so later
    // tests that expect the generated display text of 6430 have to run on a thread of their own.
    const ValueId value(tagValueEnum(6430));
    value.ChangeAssociatedDisplayString(CKString(u"Letter"));
    EXPECT_EQ(value.GetDisplayString(), CKString(u"Letter"));
    EXPECT_EQ(value.GetValueName(), CKString(u"na-letter"));
    // The look-up key is made of the owner and the value name, so the old name still finds the
    // value after its display string became "Letter".
    EXPECT_EQ(ValueId(FeatureId(tagFeatureEnum(168)), CKString(u"na-letter")), value);
}

// A dictionary's keys stamp is its own and new after every change of its
// keys; reads and a display string's change keep it.
TEST(ValueDictionary, KeysStampIsNewAfterEveryChangeOfKeysAndNoOtherDictionarysStamp)
{
    OnFreshThread([] {
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        // A second dictionary that is left alone for the whole test; its stamp is what the first
        // one must not arrive at.
        ValueDictionary other;
        uint64_t stamp = dictionary.GetKeysStamp();
        EXPECT_NE(stamp, 0u);
        EXPECT_NE(other.GetKeysStamp(), stamp);
        // Each call also moves stamp on, so it reports a change since the previous call and not
        // since the start. It has to be called once after each step; a second call with nothing in
        // between gives false.
        const auto changed = [&] {
            const uint64_t now = dictionary.GetKeysStamp();
            const bool isNew = now != stamp && now != other.GetKeysStamp();
            stamp = now;
            return isNew;
        };
        // The name look-up may have to make its index first, and even that must not count as a
        // change of keys.
        dictionary.FindEntryByName(tagFeatureEnum(168), u"na-letter");
        dictionary.GetEntriesForFeature(tagFeatureEnum(168));
        ValueId(tagValueEnum(6430)).ChangeAssociatedDisplayString(CKString(u"Letter"));
        EXPECT_FALSE(changed());
        ValueId::CreateNewValue(FeatureId(tagFeatureEnum(168)), CKString(u"stamp-test-size"), VALUE_ANY);
        EXPECT_TRUE(changed());
        const ValueDictionaryEntry& entry = dictionary.GetEntry(tagValueEnum(6430));
        ValueDictionaryEntry replacement(entry);
        FeatureIdList features(entry.GetFeatures());
        features.AddFeature(tagFeatureEnum(46));
        replacement.SetFeatures(features);
        dictionary.AddFeatureToValue(entry, replacement, FeatureId(tagFeatureEnum(46)));
        EXPECT_TRUE(changed());
        // The call alone has to give a new stamp, although the test uses nothing that it returns.
        dictionary.GetDictionary();
        EXPECT_TRUE(changed());
        // Going back to the generated rows changes the keys too: 46 loses "na-letter" again, so an
        // answer remembered under the previous stamp would be wrong.
        ASSERT_TRUE(dictionary.RestoreAsBuilt());
        EXPECT_TRUE(changed());
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(46), u"na-letter"), nullptr);
    });
}

// What one thread's value dictionary answers about a few generated and
// changed values, as it sees them.
struct ValueView {
    bool newValueKnown;
    bool letterOf46;
    // Held as a string of its own, because the view is read after the thread that filled it has
    // ended.
    CKString letterDisplay;
    // The size of the name index, one key for each pair of owner and value.
    size_t nameKeys;
    int32_t letterOf168;
    int32_t letterOf732;
    // Worked out on the thread that looks, so that no entry address has to leave it.
    bool sameEntryByNameAndNumber;
};

// Reads the dictionary of whichever thread calls it. Its look-ups by name also make that thread's
// name index, so changes that follow a call meet an index that already exists.
ValueView LookAtValues()
{
    ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
    const ValueDictionaryEntry& letter = dictionary.GetEntry(tagValueEnum(6430));
    return {dictionary.DoesValueNameExist(tagFeatureEnum(46), u"made-on-one-thread"),
            dictionary.DoesValueNameExist(tagFeatureEnum(46), u"na-letter"),
            letter.GetDisplayString(),
            dictionary.GetValueNameIndex().GetNumberOfIndexedEntries(),
            dictionary.GetEntryByName(tagFeatureEnum(168), u"na-letter").GetValueEnum(),
            dictionary.GetEntryByName(tagFeatureEnum(732), u"na-letter").GetValueEnum(),
            &dictionary.GetEntryByName(tagFeatureEnum(168), u"na-letter") == &letter &&
                dictionary.FindEntryByName(tagFeatureEnum(732), u"na-letter") == &letter};
}

void ExpectUntouched(const ValueView& view, size_t generatedKeys)
{
    EXPECT_FALSE(view.newValueKnown);
    EXPECT_FALSE(view.letterOf46);
    EXPECT_EQ(view.letterDisplay, CKString(u"na-letter"));
    EXPECT_EQ(view.nameKeys, generatedKeys);
    EXPECT_EQ(view.letterOf168, 6430);
    EXPECT_EQ(view.letterOf732, 6430);
    EXPECT_TRUE(view.sameEntryByNameAndNumber);
}

// Adds up the owner counts straight from the table. It touches no dictionary, so the expected
// number is independent of the index under test and calling it makes no index.
size_t GeneratedNameKeys()
{
    size_t keys = 0;
    for (const ValueTableChunk& chunk : GetValueTableChunks())
        for (uint32_t i = 0; i < chunk.rowCount; ++i)
            keys += chunk.rows[i].owners->featureCount;
    return keys;
}

// Two threads live side by side: one changes its dictionary, the other looks at its own while
// those changes are in force, and then the first looks again.
TEST(ValueDictionary, ChangesOfOneThreadStayOnThatThread)
{
    const size_t generatedKeys = GeneratedNameKeys();
    // The two latches fix the order: changed opens when all changes are made, looked opens when
    // the other thread has looked. Without them the looker could run before there was anything to
    // leak.
    std::latch changed(1);
    std::latch looked(1);
    ValueView other{};
    ValueView before{};
    ValueView after{};
    ValueView afterOtherLooked{};
    std::thread changer([&] {
        // Besides recording the starting state, this look makes the name index, so the changes
        // below have to be entered into an existing index.
        before = LookAtValues();
        const ValueId letter(tagValueEnum(6430));
        letter.ChangeAssociatedDisplayString(CKString(u"Letter"));
        const ValueId made =
            ValueId::CreateNewValue(FeatureId(tagFeatureEnum(46)), CKString(u"made-on-one-thread"), VALUE_ANY);
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        ValueId::AssociateFeatureWithValues(FeatureId(tagFeatureEnum(46)), {&dictionary.GetEntry(tagValueEnum(6430))});
        after = LookAtValues();
        EXPECT_EQ(dictionary.GetEntryByName(tagFeatureEnum(46), u"made-on-one-thread").GetValueEnum(),
                  made.GetValueEnum());
        EXPECT_EQ(&dictionary.GetEntryByName(tagFeatureEnum(46), u"na-letter"), &dictionary.GetEntry(tagValueEnum(6430)));
        // A name the generated rows hold is refused for a value made here.
        EXPECT_THROW(ValueId::CreateNewValue(FeatureId(tagFeatureEnum(168)), CKString(u"na-letter"), VALUE_ANY),
                     ExceptionDuplicateDictionaryIndexEntry);
        // A fatal assertion above this line would leave the lambda without opening the latch and
        // the looker would wait for ever, so checks in this thread need to be non-fatal ones.
        changed.count_down();
        // Keeps this thread and its changed dictionary alive while the other thread looks.
        looked.wait();
        afterOtherLooked = LookAtValues();
    });
    std::thread looker([&] {
        changed.wait();
        other = LookAtValues();
        looked.count_down();
    });
    // Each view is written by one thread, and both threads are joined before the views are read,
    // so the views need no lock.
    changer.join();
    looker.join();

    ExpectUntouched(before, generatedKeys);
    ExpectUntouched(other, generatedKeys);
    for (const ValueView* view : {&after, &afterOtherLooked}) {
        EXPECT_TRUE(view->newValueKnown);
        EXPECT_TRUE(view->letterOf46);
        EXPECT_EQ(view->letterDisplay, CKString(u"Letter"));
        EXPECT_EQ(view->nameKeys, generatedKeys + 2);  // the new value's key and 46's key of na-letter
        EXPECT_EQ(view->letterOf168, 6430);
        EXPECT_TRUE(view->sameEntryByNameAndNumber);
    }
    // The changing thread is gone: a new thread finds the generated rows as they were.
    ValueView fresh{};
    OnFreshThread([&] { fresh = LookAtValues(); });
    ExpectUntouched(fresh, generatedKeys);
}

// The name index is made on the first look-up by name: what the thread added
// or changed before then is indexed with it, the generated keys it shares
// stay as they are.
TEST(ValueDictionary, NameIndexMadeAfterChangesHoldsThem)
{
    // Counted before the thread starts and captured by value.
    const size_t generatedKeys = GeneratedNameKeys();
    OnFreshThread([generatedKeys] {
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        // A value of 46 and 732, and 6430 "na-letter" given 46 besides its own owners.
        FeatureIdList owners(tagFeatureEnum(46));
        owners.AddFeature(tagFeatureEnum(732));
        // With two owners the value has to get two name keys once the index is made. 200000 lies
        // above the generated value numbers, which end at 11034.
        const ValueDictionaryEntry* made = dictionary.AddValueEntry(std::make_unique<ValueDictionaryEntry>(
            tagValueEnum(200000), owners, AttributeValueKinds::AVTE_OPTION, CKString(u"made-before-the-index")));
        const ValueDictionaryEntry& letter = dictionary.GetEntry(tagValueEnum(6430));
        ValueDictionaryEntry replacement(letter);
        FeatureIdList features(letter.GetFeatures());
        features.AddFeature(tagFeatureEnum(46));
        replacement.SetFeatures(features);
        dictionary.UpdateEntry(letter, replacement);

        // The first look-up by name on this thread, which makes the index. Any name look-up moved
        // above this line would turn the test into one of changes to an existing index.
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(46), u"made-before-the-index"), made);
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(732), u"made-before-the-index"), made);
        // 168 does not own the new value; FindEntryByName answers a missing pair with null, where
        // the ValueId constructor throws.
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(168), u"made-before-the-index"), nullptr);
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(46), u"na-letter"), &letter);
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(168), u"na-letter"), &letter);
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(732), u"na-letter"), &letter);
        // Two keys for the new value, under 46 and 732, and one for "na-letter" under 46.
        EXPECT_EQ(dictionary.GetValueNameIndex().GetNumberOfIndexedEntries(), generatedKeys + 3);
        // The keys made with the index refuse their names to a further value.
        EXPECT_THROW(dictionary.AddValueEntry(std::make_unique<ValueDictionaryEntry>(
                         tagValueEnum(200001), FeatureIdList(tagFeatureEnum(732)), AttributeValueKinds::AVTE_OPTION,
                         CKString(u"made-before-the-index"))),
                     ExceptionDuplicateDictionaryIndexEntry);
    });
}

TEST(ValueDictionary, UnknownNumbersAndPairs)
{
    EXPECT_FALSE(ValueId::DoesValueIdExist(tagValueEnum(11034 + 100000)));
    EXPECT_THROW(ValueId(tagValueEnum(4)).GetValueName(), ExceptionUnknownKeyRequest);
    EXPECT_THROW(ValueId(FeatureId(tagFeatureEnum(168)), CKString(u"no-such-size")), ExceptionUnknownKeyRequest);
    // A feature without values makes this throw instead of giving an empty list, so callers have
    // to be ready for the exception.
    EXPECT_THROW(ValueId::GetValueDictionaryInstance().GetEntriesForFeature(tagFeatureEnum(2)), ExceptionUnknownKeyRequest);
}

TEST(DictionaryTextKey, WrittenAsTheFormatsGiveThem)
{
    struct Case {
        int32_t number;
        const char16_t* name;
        const char16_t* key;
    };
    // Five is the least number of digits, not a limit: 33 becomes 00033 while 123456 stays whole.
    // The sign does not count as a digit, so -5 becomes -00005, and an empty name leaves just the
    // digits.
    const Case cases[] = {
        {168, u"na-letter", u"00168na-letter"}, {33, u"letter", u"00033letter"}, {123456, u"x", u"123456x"},
        {0, u"", u"00000"},                      {-5, u"a", u"-00005a"},
    };
    for (const Case& c : cases) {
        // The key and the format call are each compared with the written text, so the two ways of
        // making a key cannot drift apart unnoticed.
        CKString formatted;
        formatted.Format(u"%.5d%s", c.number, c.name);
        EXPECT_EQ(DictionaryTextKey(c.number, c.name).ToString(), CKString(c.key));
        EXPECT_EQ(formatted, CKString(c.key));
    }
    // With two numbers both are padded: 60 gives 00060 and 24002 fills its five digits, together
    // 0006024002.
    EXPECT_EQ(DictionaryTextKey(60, 24002).ToString(), CKString(u"0006024002"));
    const std::u16string longName(300, u'n');
    // Five digits and 300 letters make 305, so a long name must not be cut to some fixed size.
    EXPECT_EQ(DictionaryTextKey(1, longName).View().size(), 305u);
}

TEST(CapabilityDictionary, HoldsEveryRowByFeatureAndTypeAndByName)
{
    OnFreshThread([] {
        CapabilityDictionary& dictionary = CapabilityId::GetCapabilityDictionaryInstance();
        EXPECT_EQ(dictionary.GetNumberOfEntries(), 1341u);
        for (const CapabilityTableChunk& chunk : GetCapabilityTableChunks()) {
            for (uint32_t i = 0; i < chunk.rowCount; ++i) {
                const CapabilityTableRow& row = chunk.rows[i];
                const CapabilityId capability(tagFeatureEnum(row.featureEnum), row.capabilityType);
                const CapabilityDictionaryEntry& entry = capability.GetCapabilityDictionaryEntry();
                EXPECT_EQ(capability.GetUniqueName(), CKString(row.name));
                EXPECT_EQ(&dictionary.GetEntryByName(CKString(row.name)), &entry);
                EXPECT_EQ(entry.GetSyntax(), row.valueKind);
                EXPECT_EQ(entry.GetCpssDefinedFlagEnum(), row.cpssDefinedFlag);
                // An item row stands for a list: its leaf name is "value" and its unique syntax is
                // the list kind, while the entry's syntax stays the kind of one item. For other
                // rows the leaf name is the row's name and both syntaxes agree.
                const bool item = row.shape == CapabilityRowShape::E_ITEM_ROW;
                // The inner CKString lives until the end of the full expression, so the pointer
                // from c_str() is still valid when the outer one is built from it.
                EXPECT_EQ(entry.GetName(), CKString(item ? u"value" : CKString(row.name).c_str()));
                EXPECT_EQ(capability.GetUniqueSyntax(), item ? AttributeValueKinds::AVTE_LISTOFVALUES : row.valueKind);
                const CapabilityId byName(CKString(row.name));
                EXPECT_EQ(byName, capability);
            }
        }
        // The index key joins two five-digit numbers, feature 151 as 00151 and the type's number
        // 24005.
        EXPECT_EQ(&dictionary.GetCapabilityEnumAndTypeIndex().GetEntryRef(CKString(u"0015124005")),
                  &dictionary.GetEntry(tagFeatureEnum(151), CAPTYPE_SUPPORTED_VALUES));
        EXPECT_FALSE(CapabilityId::DoesCapabilityIdExist(FeatureId(tagFeatureEnum(46)), CAPTYPE_DIMENSION_RANGE));
        // Feature 46 exists and so does the type, but no row joins them; the pair as a whole is
        // what has to be known.
        EXPECT_THROW(CapabilityId(tagFeatureEnum(46), CAPTYPE_DIMENSION_RANGE).GetSyntax(), ExceptionUnknownKeyRequest);
        EXPECT_THROW(CapabilityId(CKString(u"no-such-capability")), ExceptionUnknownKeyRequest);
    });
}

TEST(CapabilityDictionary, TypesOfAFeatureInIndexOrder)
{
    // 151 has a range, a values and a characters capability (table rows 1 to 3).
    const auto types = CapabilityId::GetCapabilityTypes(FeatureId(tagFeatureEnum(151)));
    // Both sides are sets, so this checks which types come back and pays no heed to their order or
    // to repeats.
    EXPECT_EQ(std::set<CapabilityTypeEnum>(types.begin(), types.end()),
              (std::set<CapabilityTypeEnum>{CAPTYPE_INT_RANGE, CAPTYPE_SUPPORTED_VALUES, CAPTYPE_SUPPORTED_CHARS}));
    // A feature without capabilities gives an empty list and no exception, unlike
    // GetEntriesForFeature for a feature without values.
    EXPECT_TRUE(CapabilityId::GetCapabilityTypes(FeatureId(tagFeatureEnum(7))).empty());
}

} // namespace
