// Settings keys: checksums, comparison, wildcard matching, structure
// operations, index changing and the text form of feature keys.

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Vocabulary features used below.
constexpr tagFeatureEnum kSides = FEATURE_SIDES;                 // option
// The numbers matter to the tables below: 46 for sides and 144 for finishings show up directly as
// checksum values, because a feature contributes its plain number.
constexpr tagFeatureEnum kFinishings = FEATURE_FINISHINGS;       // list of values of options
constexpr tagFeatureEnum kPageOverrides = tagFeatureEnum(199);   // list of values of lists of attributes
constexpr tagFeatureEnum kCoverFront = tagFeatureEnum(197);      // collection
// 497 is the counterpart of 197: GetFeatureWithoutCpssContextSettings turns it back into
// kCoverFront.
constexpr tagFeatureEnum kCoverFrontContext = tagFeatureEnum(497);
constexpr tagFeatureEnum kMediaCol = FEATURE_MEDIA_COL;          // 210
constexpr tagFeatureEnum kMediaColor = FEATURE_MEDIA_COLOR;      // 174

// The cast lets tests use numbers that have no enumerator, such as 4096, 70000 or -7.
FeatureId F(int e)
{
    return FeatureId(tagFeatureEnum(e));
}

// A feature key of features (>0) and item indexes (written as -1 - index).
FeatureIdWithContext Key(std::initializer_list<int> parts)
{
    // The sign selects the entry kind, so one int list can describe a mixed key. {144, Item(3),
    // 46} arrives as 144, -4, 46, and -4 decodes to -1 - (-4) = item 3. Negative feature numbers
    // cannot go through here, as they would be read as items; tests that need them call
    // PushFeature directly.
    FeatureIdWithContext key;
    for (int p : parts) {
        if (p >= 0)
            key.PushFeature(F(p));
        else
            key.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(-1 - p)));
    }
    return key;
}
// The offset of one is what makes item 0 expressible: Item(0) is -1, while a plain negation would
// give 0, which Key reads as a feature. The int range limits this form to indexes up to 2^31 - 1,
// so larger ones are built as ListOfValuesItemId.
constexpr int Item(int index)
{
    return -1 - index;
}

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

TEST(IdWithContextChecksum, WorkedValues)
{
    // values holds one number per entry, before folding, and checksum the single number folded
    // from them. Keeping both tells a wrong entry value apart from a wrong fold.
    struct Case {
        const char* name;
        FeatureIdWithContext key;
        std::vector<uint32_t> values;
        uint32_t checksum;
    };
    FeatureIdWithContext capability;
    // A key declared as a feature key can still hold a capability entry. The entry value combines
    // both parts: the type shifted left by 16 plus the feature number.
    capability.PushSetting(CapabilityId(tagFeatureEnum(3), CAPTYPE_SUPPORTED_FEATURES));
    FeatureIdWithContext threeLevel = Key({kPageOverrides, Item(0)});
    threeLevel.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    FeatureIdWithContext fiveLevel = Key({kPageOverrides, Item(2), kMediaCol, Item(1)});
    fiveLevel.PushSetting(CapabilityId(kMediaColor, CAPTYPE_SUPPORTED_VALUES));
    // A feature gives its number, an item its index shifted left by 12 (item 3 gives 12288), a
    // capability (type << 16) + feature. For one entry x the checksum is 16807 * (x % 127773) -
    // 2836 * (x / 127773), with 2^31 - 1 added when that is negative. For sides the quotient is 0,
    // so 46 * 16807 = 773122; for 127773 it is -2836 + 2147483647 = 2147480811.
    const Case cases[] = {
        {"empty", FeatureIdWithContext(), {}, 0u},
        {"sides", Key({kSides}), {46}, 773122u},
        {"finishings/3/sides", Key({kFinishings, Item(3), kSides}), {144, 3u << 12, 46}, 497912838u},
        // (24004 << 16) + 3 = 1573126147; q = 12311, r = 112744.
        {"capability (3, 24004)", capability, {1573126147u}, 1859974412u},
        {"three levels", threeLevel, {199, 0, 1573191726u}, 2092056603u},
        {"five levels", fiveLevel, {199, 2u << 12, 210, 1u << 12, (24005u << 16) + 174}, 142202419u},
        // q = 1, r = 0: the Schrage step goes negative and adds 2^31 - 1.
        {"127773", Key({127773}), {127773}, 2147480811u},
        // The folded value is negative as a signed number (x = -1108378735).
        {"seven levels", Key({2417, 2417, 2417, 2417, 2417, 2417, 2417}), std::vector<uint32_t>(7, 2417), 899238580u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.GetSettingIdWithContextVectorChecksum(), c.values);
        EXPECT_EQ(c.key.GetSettingIdWithContextChecksum(), c.checksum);
        // The same number must come from a bare array, without a key object. In the empty row the
        // count is 0 and data() may be null, so the function must not read through the pointer
        // then.
        EXPECT_EQ(SettingIdWithContext::ComputeChecksumOfValues(c.values.data(), uint32_t(c.values.size())),
                  c.checksum);
    }
    EXPECT_EQ(CapabilityId(tagFeatureEnum(3), CAPTYPE_SUPPORTED_FEATURES).GetValueForChecksum(), 1573126147u);
}

// The checksum is state derived from the entries, so each kind of change (push, item change,
// clear) has to renew it.
TEST(IdWithContextChecksum, RecomputedAfterEveryChange)
{
    FeatureIdWithContext key = Key({kFinishings});
    // Reading the checksum here matters: it makes the key compute one for 144 alone, which would
    // then be returned wrongly if a later change did not replace it.
    const uint32_t before = key.GetSettingIdWithContextChecksum();
    key.PushListOfValuesItemId(ListOfValuesItemId(3));
    key.PushFeature(F(kSides));
    EXPECT_EQ(key.GetSettingIdWithContextChecksum(), 497912838u);
    // The item changed is the last item id, not the last entry: sides stays behind it. The entry
    // value 3 << 12 becomes 0 and its neighbours keep theirs.
    ASSERT_TRUE(key.ChangeLastListOfValuesItemId(ListOfValuesItemId(0)));
    EXPECT_EQ(key.GetSettingIdWithContextVectorChecksum(), (std::vector<uint32_t>{144, 0, 46}));
    key.Clear();
    EXPECT_EQ(key.GetSettingIdWithContextChecksum(), 0u);
    // Shows that the key had a non-zero checksum at the start, so the 0 after Clear is a real
    // change.
    EXPECT_NE(before, 0u);
}

// ---------------------------------------------------------------------------
// Equality and order
// ---------------------------------------------------------------------------

// Entries whose checksum values coincide must not make keys equal.
TEST(IdWithContextCompare, KeysThatShareChecksumValuesDiffer)
{
    struct Case {
        const char* name;
        FeatureIdWithContext a;
        FeatureIdWithContext b;
    };
    // Item 1 has the value 1 << 12 = 4096, the same as feature 4096. Inside a key, item 3 and
    // feature 12288 coincide in the same way.
    FeatureIdWithContext item1;
    item1.PushListOfValuesItemId(ListOfValuesItemId(1));
    FeatureIdWithContext item0;
    item0.PushListOfValuesItemId(ListOfValuesItemId(0));
    FeatureIdWithContext itemHigh;  // (1 << 20) << 12 wraps to 0
    itemHigh.PushListOfValuesItemId(ListOfValuesItemId(1u << 20));
    FeatureIdWithContext capability;
    capability.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    const Case cases[] = {
        {"feature 4096 / item 1", Key({4096}), item1},
        {"feature 4096 k / item k inside a key", Key({kFinishings, 4096 * 3}), Key({kFinishings, Item(3)})},
        {"item 2^20 / item 0", itemHigh, item0},
        {"capability / feature of its checksum value", capability, Key({int((24005u << 16) + 46)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the precondition of the row: if the entry values did not coincide, the
        // inequality checks below would prove nothing about collisions. Hence ASSERT, which ends
        // the test, instead of EXPECT.
        ASSERT_EQ(c.a.GetSettingIdWithContextVectorChecksum(), c.b.GetSettingIdWithContextVectorChecksum());
        EXPECT_EQ(c.a.GetSettingIdWithContextChecksum(), c.b.GetSettingIdWithContextChecksum());
        EXPECT_FALSE(c.a.IsEqual(c.b));
        EXPECT_FALSE(c.a == c.b);
        // If neither key were less than the other, an ordered set or map would treat them as one
        // key and drop the second.
        EXPECT_NE(c.a.LessThan(c.b), c.b.LessThan(c.a));  // strictly ordered one way
        // Both keys have the same length, so a prefix match here would mean full equality. Prefix
        // tests therefore have to compare kind and number too, not checksum values.
        EXPECT_FALSE(c.a.StartsWith(c.b));
    }
}

// Equality must not depend on how a key came about, and a difference in either the item or the
// leaf has to be noticed.
TEST(IdWithContextCompare, ThreeLevelKeysCompareAndHash)
{
    FeatureIdWithContext a = Key({kPageOverrides, Item(1), kSides});
    FeatureIdWithContext copy(a);
    std::unique_ptr<SettingIdWithContext> clone = a.Clone();
    FeatureIdWithContext built(Key({kPageOverrides, Item(1)}), F(kSides));
    // Base pointers are used because Clone returns its result as the base type; copy and built are
    // put in the same list to run through identical checks.
    const std::vector<const SettingIdWithContext*> sames = {&copy, clone.get(), &built};
    for (const SettingIdWithContext* same : sames) {
        EXPECT_TRUE(a.IsEqual(*same));
        EXPECT_FALSE(a.LessThan(*same));
        EXPECT_FALSE(same->LessThan(a));
        EXPECT_EQ(a.GetSettingIdWithContextChecksum(), same->GetSettingIdWithContextChecksum());
    }
    const FeatureIdWithContext otherItem = Key({kPageOverrides, Item(2), kSides});
    const FeatureIdWithContext otherLeaf = Key({kPageOverrides, Item(1), kFinishings});
    EXPECT_FALSE(a == otherItem);
    EXPECT_FALSE(a == otherLeaf);
    EXPECT_TRUE(a < otherItem);       // item 1 before item 2
    EXPECT_TRUE(a < otherLeaf);       // leaf 46 before leaf 144
}

// LessThan serves containers, ConceptuallyLessThan gives an order that follows the meaning of the
// entries. Both put a parent before its own descendants.
TEST(IdWithContextCompare, OrderShorterFirstAndConceptualOrder)
{
    const FeatureIdWithContext shortKey = Key({kMediaCol});
    const FeatureIdWithContext longKey = Key({kMediaCol, kMediaColor});
    EXPECT_TRUE(shortKey.LessThan(longKey));
    EXPECT_FALSE(longKey.LessThan(shortKey));
    EXPECT_TRUE(FeatureIdWithContext().LessThan(shortKey));
    // Conceptual order: kind first, then numbers; a descendant follows its parent.
    FeatureIdWithContext withCapability = Key({kMediaCol});
    // Feature 2 in the capability is smaller than feature 2000 in the other key, yet the feature
    // key comes first. The entry kind is compared before the number, so the small number cannot
    // win.
    withCapability.PushSetting(CapabilityId(tagFeatureEnum(2), CAPTYPE_SUPPORTED_VALUES));
    const FeatureIdWithContext withFeature = Key({kMediaCol, 2000});
    EXPECT_TRUE(withFeature.ConceptuallyLessThan(withCapability));
    EXPECT_FALSE(withCapability.ConceptuallyLessThan(withFeature));
    EXPECT_TRUE(shortKey.ConceptuallyLessThan(longKey));
    // The first differing level decides before length does: 210/174 comes before 211, although 211
    // is the shorter key.
    EXPECT_TRUE(longKey.ConceptuallyLessThan(Key({kMediaCol + 1})));
}

// The conceptual order of features at the first level where two keys differ
// is the order of their (signed) numbers, whatever their comparison keys'
// order; other kinds order kind first.
TEST(IdWithContextCompare, ConceptualOrderOfFeaturesFollowsTheirNumbers)
{
    FeatureIdWithContext capability = Key({kMediaCol});
    capability.PushSetting(CapabilityId(kMediaColor, CAPTYPE_SUPPORTED_VALUES));
    // Feature numbers below zero: the comparison keys hold them unsigned.
    FeatureIdWithContext negative;
    // Pushed directly because Key would read -7 as item 6. Taken as an unsigned number, -7 is far
    // larger than 3, so comparing the stored form as it stands would put this key last instead of
    // first.
    negative.PushFeature(F(-7));
    negative.PushFeature(F(kSides));
    FeatureIdWithContext positive;
    positive.PushFeature(F(3));
    positive.PushFeature(F(kSides));
    // aFirst states which key comes first. The rows must hold keys that differ, since the loop
    // expects the reverse comparison to give the opposite answer; for equal keys both directions
    // are false.
    struct Case {
        const char* name;
        FeatureIdWithContext a;
        FeatureIdWithContext b;
        bool aFirst;
    } cases[] = {
        {"leaf features", Key({kMediaCol, kMediaColor}), Key({kMediaCol, kMediaColor + 1}), true},
        {"first level decides", Key({kMediaCol, 5000}), Key({kMediaCol + 1, 1}), true},
        {"negative before positive", negative, positive, true},
        {"deeper level after equal ones", Key({kPageOverrides, Item(1), kSides}),
         Key({kPageOverrides, Item(1), kFinishings}), true},
        {"feature before capability", Key({kMediaCol, 9000}), capability, true},
        {"item index order", Key({kPageOverrides, Item(3), kSides}), Key({kPageOverrides, Item(2), kSides}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.ConceptuallyLessThan(c.b), c.aFirst);
        EXPECT_EQ(c.b.ConceptuallyLessThan(c.a), !c.aFirst);
        // A key must not come before itself; sorting and ordered containers rely on that.
        EXPECT_FALSE(c.a.ConceptuallyLessThan(c.a));
    }
}

// ---------------------------------------------------------------------------
// Keys as values: entries held by their comparison keys
// ---------------------------------------------------------------------------

// Every entry kind, with the numbers whose bits the checksum value folds
// away, comes back from the key as an equal entry object, on this thread and
// on another one.
TEST(IdWithContextValues, EntriesComeBackAsEqualObjects)
{
    // The entry is held through the base class, so features, items and capabilities fit in one
    // table and the loop finds out the kind at run time.
    struct Case {
        const char* name;
        std::unique_ptr<AttributeId> entry;
    };
    // Several rows lose information in their checksum value. Item (1 << 20) + 5 shifted by 12
    // leaves just 5 << 12. Feature 70000 is 65536 + 4464, so in a capability its upper bit spills
    // into the type part. The objects can come back equal only if the key stores kind, number and
    // type apart from that value.
    Case cases[] = {
        {"feature", std::make_unique<FeatureId>(F(kSides))},
        {"last private feature", std::make_unique<FeatureId>(F(2417))},
        {"wildcard feature", std::make_unique<FeatureId>(F(FEATURE_ANY))},
        {"feature beyond 16 bits", std::make_unique<FeatureId>(F(70000))},
        {"item 0", std::make_unique<ListOfValuesItemId>(0)},
        {"item beyond 20 bits", std::make_unique<ListOfValuesItemId>((1u << 20) + 5)},
        {"largest item", std::make_unique<ListOfValuesItemId>(0xFFFFFFFFu)},
        {"capability", std::make_unique<CapabilityId>(kSides, CAPTYPE_SUPPORTED_VALUES)},
        {"capability of a feature beyond 16 bits", std::make_unique<CapabilityId>(tagFeatureEnum(70000), CAPTYPE_ANY)},
        {"capability of any feature", std::make_unique<CapabilityId>(FEATURE_ANY, CAPTYPE_SUPPORTED_FEATURES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureIdWithContext key = Key({kFinishings});
        // Items have their own push method, while features and capabilities share PushSetting. The
        // kind is tested first because static_cast does not check the actual type of the object.
        if (c.entry->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            key.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*c.entry));
        else
            key.PushSetting(static_cast<const SettingId&>(*c.entry));
        // Entry 1 is read next, so the test stops here if the push did not add exactly one entry.
        ASSERT_EQ(key.GetNumberOfEntries(), 2u);
        const AttributeId& back = key.GetEntry(1);
        EXPECT_EQ(back.GetAttributeIdType(), c.entry->GetAttributeIdType());
        EXPECT_TRUE(back.IsEqual(*c.entry));
        EXPECT_EQ(back.GetValueForChecksum(), c.entry->GetValueForChecksum());
        // The first entry, finishings, is no wildcard, so the state of the whole key has to match
        // that of the pushed entry.
        EXPECT_EQ(key.ContainsWildcards(), c.entry->ContainsWildcard());
        EXPECT_EQ(key.GetSettingIdWithContextChecksum(), FeatureIdWithContext(key).GetSettingIdWithContextChecksum());

        // The thread just stores its findings and the checks run on the test's own thread. join()
        // comes before the reads, which is what makes plain variables sufficient.
        bool equalThere = false;
        const AttributeId* objectThere = nullptr;
        std::thread reader([&] {
            const FeatureIdWithContext copy(key);
            equalThere = copy.GetEntry(1).IsEqual(*c.entry) && copy == key;
            // The address is kept for comparison alone. Copy and thread are gone when it is used,
            // so the pointer must not be dereferenced afterwards.
            objectThere = &copy.GetEntry(1);
        });
        reader.join();
        EXPECT_TRUE(equalThere);
        // Each thread reads its own entry objects.
        EXPECT_NE(objectThere, &back);
    }
}

// Keys longer than the inline entries: copies, changes and derived keys
// agree with a key built entry by entry.
TEST(IdWithContextValues, KeysBeyondTheInlineEntries)
{
    // Eleven entries that mix features and items, with item 70000 needing more than 16 bits, so
    // that the longer storage is tested with varied content.
    const std::vector<int> parts = {kPageOverrides, Item(2), kMediaCol, Item(1), kCoverFront, Item(70000), kFinishings,
                                    Item(3), kSides, Item(0), kMediaColor};
    // Ties the test to the storage limit: if kInlineEntries grows to eleven or more, the test
    // fails here instead of quietly testing inline keys alone. Add parts in that case.
    ASSERT_GT(parts.size(), size_t(SettingIdWithContext::kInlineEntries));
    FeatureIdWithContext longKey;
    std::vector<uint32_t> values;
    for (int p : parts) {
        if (p >= 0)
            longKey.PushFeature(F(p));
        else
            longKey.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(-1 - p)));
        // The value is read back from the entry just pushed, so values grows in step with the key.
        // The checksum is then compared at every length from 1 to 11, including the step where the
        // inline room runs out.
        values.push_back(longKey.GetEntry(longKey.GetNumberOfEntries() - 1).GetValueForChecksum());
        // The hash is kept up to date with every push.
        EXPECT_EQ(longKey.GetSettingIdWithContextChecksum(),
                  SettingIdWithContext::ComputeChecksumOfValues(values.data(), uint32_t(values.size())));
    }
    EXPECT_EQ(longKey.GetSettingIdWithContextVectorChecksum(), values);
    EXPECT_EQ(longKey.GetFeatureId().GetFeatureEnum(), kMediaColor);

    // Starts with one entry so that the assignment has to replace short content with long content.
    FeatureIdWithContext assigned = Key({kSides});
    assigned = longKey;
    FeatureIdWithContext swapped;
    FeatureIdWithContext source(longKey);
    // The contents change places: swapped receives the long key and source the empty one, which
    // the IsFeatJob check further down confirms.
    ASSERT_TRUE(swapped.SwapSidwcContents(source));
    // GetContext gives the key without its leaf, and the constructor puts the leaf back on. The
    // temporary context lives until the end of this statement, long enough for the constructor to
    // read it.
    FeatureIdWithContext rebuilt(*longKey.GetContext(), F(kMediaColor));
    FeatureIdWithContext appended;
    appended.PushSettingIdWithContext(longKey);
    FeatureIdWithContext doubled(longKey);
    // Source and target are the same object, so the append must fix the number of entries to copy
    // up front and cope with storage that moves while growing. The result has 22 entries, with the
    // original key as its first half.
    doubled.PushSettingIdWithContext(doubled);  // a key appended to itself
    const std::vector<std::pair<const char*, const SettingIdWithContext*>> sames = {
        {"copy", &assigned}, {"swapped", &swapped}, {"context and leaf", &rebuilt}, {"appended", &appended}};
    for (const auto& [name, same] : sames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(longKey == *same);
        EXPECT_FALSE(longKey < *same);
        EXPECT_FALSE(*same < longKey);
        EXPECT_EQ(longKey.GetSettingIdWithContextChecksum(), same->GetSettingIdWithContextChecksum());
    }
    EXPECT_TRUE(source.IsFeatJob());
    ASSERT_EQ(doubled.GetNumberOfEntries(), 2 * longKey.GetNumberOfEntries());
    EXPECT_TRUE(doubled.StartsWith(longKey));
    EXPECT_TRUE(longKey.LessThan(doubled));  // a proper prefix first

    // The iterators walk the same entries as GetEntry.
    uint32_t i = 0;
    // The index advances once per step, as the macro evaluates its argument once. The check after
    // the loop then shows that the iteration covered all entries and did not stop early.
    for (const SettingIdWithContext::EntryPtr& entry : longKey)
        EXPECT_TRUE(entry->IsEqual(longKey.GetEntry(i++)));
    EXPECT_EQ(i, longKey.GetNumberOfEntries());

    // A difference deep in the key decides order and equality.
    FeatureIdWithContext later(longKey);
    // Changes the eleventh entry from 174 to 175, so both orders must look past ten equal entries
    // before they can decide.
    later.SetFeatureId(F(kMediaColor + 1));
    EXPECT_FALSE(later == longKey);
    EXPECT_TRUE(longKey < later);
    EXPECT_TRUE(longKey.ConceptuallyLessThan(later));
    FeatureIdWithContext::ItemIdPtr dropped;
    // The key without its trailing item is returned as a new object, and the removed item comes
    // back through the out parameter.
    std::unique_ptr<SettingIdWithContext> withoutLeafItem = Key({kFinishings, Item(9)}).GetWithoutLeafListOfValuesItemId(dropped);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->GetItemIndex(), 9u);
    EXPECT_TRUE(*withoutLeafItem == Key({kFinishings}));
    // assigned and rebuilt equal longKey, so four insertions leave two keys: longKey and later.
    std::set<FeatureIdWithContext, SettingIdWithContextLessThanComparator> set = {longKey, assigned, later, rebuilt};
    EXPECT_EQ(set.size(), 2u);
}

// Equal keys built in different ways are equal, hash alike and take one
// place in an ordered set.
TEST(IdWithContextValues, EqualKeysBuiltDifferentlyAgree)
{
    // The reference key is 199, item 2, 210, 174. The variants below reach it by construction,
    // appending, replacement or copying, and may leave no trace of the route.
    const FeatureIdWithContext expected = Key({kPageOverrides, Item(2), kMediaCol, kMediaColor});
    FeatureIdWithContext fromContext(Key({kPageOverrides, Item(2), kMediaCol}), F(kMediaColor));
    FeatureIdWithContext fromHalves = Key({kPageOverrides, Item(2)});
    fromHalves.PushSettingIdWithContext(Key({kMediaCol, kMediaColor}));
    // SetFeatureId replaces the leaf feature together with the item behind it: sides and item 4
    // both go, and media colour takes their place. Were item 4 kept, the key would have five
    // entries.
    FeatureIdWithContext leafReplaced = Key({kPageOverrides, Item(2), kMediaCol, kSides, Item(4)});
    leafReplaced.SetFeatureId(F(kMediaColor));
    FeatureIdWithContext itemChanged = Key({kPageOverrides, Item(0), kMediaCol, kMediaColor});
    itemChanged.ChangeLastListOfValuesItemId(ListOfValuesItemId(2));
    FeatureIdWithContext fromComponents;
    std::vector<FeatureIdWithContext> components;
    // A component is one setting with its item, if it has one. Appending them in order therefore
    // gives the key again: 199/item 2, then 210, then 174.
    expected.GetComponents(components);
    for (const FeatureIdWithContext& component : components)
        fromComponents.PushSettingIdWithContext(component);
    FeatureIdWithContext copied = Key({kSides});
    expected.GetCopy(copied);
    // This constructor takes a feature and an item in one go, the item through a smart pointer
    // that owns the new object. PushFeature returns the key, which allows the chained calls.
    FeatureIdWithContext fromItemPointer(F(kPageOverrides), FeatureIdWithContext::ItemIdPtr(new ListOfValuesItemId(2)));
    fromItemPointer.PushFeature(F(kMediaCol)).PushFeature(F(kMediaColor));
    // The changer works on a shared pointer and may point it at another object, so the result is
    // copied out of the pointer before that goes out of scope. Item 5 after the prefix 199 becomes
    // item 2.
    const FeatureIdWithContext changedBack = [&] {
        SharedPtr<SettingIdWithContext> key(new FeatureIdWithContext(Key({kPageOverrides, Item(5), kMediaCol, kMediaColor})));
        SettingIdWithContextIndexChanger(Key({kPageOverrides}), 2, false)(key);
        return FeatureIdWithContext(*key);
    }();

    const std::vector<std::pair<const char*, const FeatureIdWithContext*>> ways = {
        {"context and leaf", &fromContext},  {"two halves", &fromHalves},
        {"leaf replaced", &leafReplaced},    {"item changed", &itemChanged},
        {"components", &fromComponents},     {"copy", &copied},
        {"item pointer", &fromItemPointer},  {"index changer", &changedBack},
    };
    // Starts with the expected key; a size of 1 at the end means that not one of the variants was
    // taken for a different key.
    std::set<FeatureIdWithContext, SettingIdWithContextLessThanComparator> set = {expected};
    for (const auto& [name, key] : ways) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(*key == expected);
        EXPECT_TRUE(key->IsEqualWithWildcards(expected));
        EXPECT_FALSE(*key < expected);
        EXPECT_FALSE(expected < *key);
        EXPECT_FALSE(key->ConceptuallyLessThan(expected));
        EXPECT_EQ(key->GetSettingIdWithContextChecksum(), expected.GetSettingIdWithContextChecksum());
        EXPECT_EQ(key->GetFeatureId().GetFeatureEnum(), kMediaColor);
        EXPECT_FALSE(key->ContainsWildcards());
        set.insert(*key);
    }
    EXPECT_EQ(set.size(), 1u);
}

// The entry objects a key hands out stay valid after the key changes or goes.
TEST(IdWithContextValues, EntryObjectsOutliveTheKey)
{
    auto key = std::make_unique<FeatureIdWithContext>(Key({kFinishings, Item(3), kSides}));
    FeatureIdWithContext::ItemIdPtr item;
    // Both references are taken while the key still has its old leaf. The entry objects are not
    // part of the key's own storage, so neither replacing the leaf nor destroying the key may
    // change or free them.
    const FeatureId& leaf = key->GetFeatureId(item);
    const AttributeId& first = key->GetEntry(0);
    key->SetFeatureId(F(kMediaColor));
    key.reset();
    // The reference still shows sides, although the key's leaf became media colour: a change
    // selects another entry object and does not rewrite the one handed out.
    EXPECT_EQ(leaf.GetFeatureEnum(), kSides);
    EXPECT_EQ(first.GetValueForChecksum(), uint32_t(kFinishings));
    EXPECT_FALSE(item);  // no item follows the leaf
}

// ---------------------------------------------------------------------------
// Wildcards
// ---------------------------------------------------------------------------

TEST(IdWithContextWildcards, MatchingTable)
{
    // W may stand for any number of consecutive entries, including none and including items; the
    // letters from A on are plain feature numbers.
    constexpr int W = FEATURE_ANY;
    constexpr int A = 100, B = 101, C = 102, G = 103, H = 104;
    struct Case {
        FeatureIdWithContext left;
        FeatureIdWithContext right;
        bool both;       // IsEqualWithWildcards (symmetric)
        bool onlyRight;  // left.IsEqualWithWildcardsOnlyOnRight(right)
    };
    // In A/B/G against W/G, W covers A and B and G matches G. A/B against W/G fails, since nothing
    // is left to match G. The empty key matches W and W/W because a wildcard can cover zero
    // entries. A against A/G fails: without a wildcard the lengths must agree.
    const Case cases[] = {
        {Key({A, B, G}), Key({W, G}), true, true},
        {Key({W, G}), Key({A, B, G}), true, false},
        {Key({A, B}), Key({W, G}), false, false},
        {Key({A, B, G}), Key({W, H}), false, false},
        {FeatureIdWithContext(), Key({W}), true, true},
        {FeatureIdWithContext(), Key({W, W}), true, true},
        {Key({A, B, C}), Key({A, W}), true, true},
        {Key({A, B, C}), Key({W}), true, true},
        {Key({A, B}), Key({A, B}), true, true},
        {Key({A, B}), Key({A, C}), false, false},
        {Key({A}), Key({A, G}), false, false},
        {Key({A, Item(0), G}), Key({W, G}), true, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.left.IsEqualWithWildcards(c.right), c.both);
        EXPECT_EQ(c.right.IsEqualWithWildcards(c.left), c.both);
        // Here a wildcard in the left key counts as an ordinary entry. That is why W/G against
        // A/B/G matches in the symmetric form but not in this one, while the swapped row matches
        // in both.
        EXPECT_EQ(c.left.IsEqualWithWildcardsOnlyOnRight(c.right), c.onlyRight);
        EXPECT_EQ(c.left.IsEqualFeatureWithWildcardsOnlyOnRight(c.right), c.onlyRight);
    }
}

// Unlike a feature wildcard, which can cover several entries, CAPTYPE_ANY leaves just the type of
// one capability open. The feature inside that capability still has to agree.
TEST(IdWithContextWildcards, CapabilityPartsMatchOneEntry)
{
    FeatureIdWithContext anyType = Key({kMediaCol});
    anyType.PushSetting(CapabilityId(kMediaColor, CAPTYPE_ANY));
    FeatureIdWithContext values = Key({kMediaCol});
    values.PushSetting(CapabilityId(kMediaColor, CAPTYPE_SUPPORTED_VALUES));
    FeatureIdWithContext otherFeature = Key({kMediaCol});
    otherFeature.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(anyType.ContainsWildcards());
    EXPECT_TRUE(anyType.IsEqualWithWildcards(values));
    EXPECT_TRUE(values.IsEqualWithWildcardsOnlyOnRight(anyType));
    // The wildcard is on the left this time, so it is compared literally and the types differ.
    EXPECT_FALSE(anyType.IsEqualWithWildcardsOnlyOnRight(values));
    EXPECT_FALSE(anyType.IsEqualWithWildcards(otherFeature));
}

// The wildcard state is derived from the entries like the checksum, and has to be able to go back
// to false as well as become true.
TEST(IdWithContextWildcards, StateFollowsChanges)
{
    FeatureIdWithContext key = Key({kMediaCol, kMediaColor});
    EXPECT_FALSE(key.ContainsWildcards());
    key.PushFeature(F(FEATURE_ANY));
    EXPECT_TRUE(key.ContainsWildcards());
    // Overwrites the one wildcard in the key. A flag that was merely set on push and not worked
    // out again would still report true here.
    key.SetFeatureId(F(kSides));
    EXPECT_FALSE(key.ContainsWildcards());
    // A stale checksum is completed on the way when no wildcard is found.
    FeatureIdWithContext fresh = Key({kMediaCol, kMediaColor});
    EXPECT_FALSE(fresh.ContainsWildcardsAndCalculateChecksumIfNone());
    EXPECT_EQ(fresh.GetSettingIdWithContextChecksum(), Key({kMediaCol, kMediaColor}).GetSettingIdWithContextChecksum());
    // The wildcard comes first and an ordinary feature follows, so the state must not be taken
    // from the last entry alone.
    FeatureIdWithContext wild;
    wild.PushFeature(F(FEATURE_ANY));
    wild.PushFeature(F(kSides));
    EXPECT_TRUE(wild.ContainsWildcardsAndCalculateChecksumIfNone());
    // A wildcard feature takes part in the checksum like any other, with its number 1.
    EXPECT_EQ(wild.GetSettingIdWithContextVectorChecksum(), (std::vector<uint32_t>{1, 46}));
}

// ---------------------------------------------------------------------------
// Structure
// ---------------------------------------------------------------------------

TEST(IdWithContextStructure, JobLevelIsTheEmptyKey)
{
    // The job level is expressed by having no entries, so the constructor adds none. Reading the
    // leaf of such a key still yields a feature, namely FEATURE_JOB_LEVEL, and not a null result.
    const FeatureIdWithContext job(F(FEATURE_JOB_LEVEL));
    EXPECT_EQ(job.GetNumberOfEntries(), 0u);
    EXPECT_TRUE(job.IsFeatJob());
    EXPECT_EQ(job.GetSetting().GetFeatureEnum(), FEATURE_JOB_LEVEL);
    EXPECT_TRUE(job.GetLeafAttributeId().IsEqual(F(FEATURE_JOB_LEVEL)));
    EXPECT_TRUE(job.Contains(F(FEATURE_JOB_LEVEL)));
    EXPECT_TRUE(job == FeatureIdWithContext());
    // The two parent queries differ at the top: GetSettingParent returns null, whereas GetContext
    // returns an empty key that can be dereferenced.
    EXPECT_FALSE(job.GetSettingParent());
    EXPECT_TRUE(job.GetContext()->IsFeatJob());
    EXPECT_TRUE(Key({kSides}).Contains(AttributeId::E_FEATURE_ID));
    EXPECT_FALSE(Key({kSides}).Contains(AttributeId::E_LIST_OF_VALUES_ITEM_ID));
}

TEST(IdWithContextStructure, LeafParentAndItems)
{
    const FeatureIdWithContext key = Key({kFinishings, Item(3), kSides});
    EXPECT_EQ(key.GetFeatureId().GetFeatureEnum(), kSides);
    std::unique_ptr<FeatureIdWithContext> parent = key.GetContext();
    // Removing the leaf stops at the item, which belongs to the list above it: 144/item 3/46
    // becomes 144/item 3.
    EXPECT_TRUE(*parent == Key({kFinishings, Item(3)}));

    SettingIdWithContext::ItemIdPtr item;
    // A trailing item is not a setting, so GetSetting steps over it, returns the feature before it
    // and reports the item through the pointer.
    EXPECT_EQ(parent->GetSetting(item).GetFeatureEnum(), kFinishings);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetItemIndex(), 3u);
    // The pointer still holds item 3 from the previous call. This key ends with a feature, so the
    // call must clear it, or the caller would see an item that is not there.
    EXPECT_EQ(key.GetSetting(item).GetFeatureEnum(), kSides);
    EXPECT_FALSE(item);

    std::unique_ptr<SettingIdWithContext> withoutItem = parent->GetWithoutLeafListOfValuesItemId(item);
    EXPECT_TRUE(*withoutItem == Key({kFinishings}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetItemIndex(), 3u);
    EXPECT_TRUE(*parent == Key({kFinishings, Item(3)}));  // the original is untouched

    EXPECT_TRUE(key.ContainsListOfValuesItemId());
    EXPECT_TRUE(key.ContainsNonZeroListOfValuesItemId());
    EXPECT_FALSE(Key({kFinishings, Item(0), kSides}).ContainsNonZeroListOfValuesItemId());

    // The first setting is dropped along with its item, which would otherwise be left at the front
    // with no list before it.
    std::unique_ptr<SettingIdWithContext> tail = key.GetCopyWithoutFirstParentSettingId();
    EXPECT_TRUE(*tail == Key({kSides}));
    // With a single setting there is nothing left to return, which is signalled by null and not by
    // an empty key; an empty key would mean the job level.
    EXPECT_FALSE(Key({kSides}).GetCopyWithoutFirstParentSettingId());
}

// The return value tells whether the key was complete already. False means that it had to be
// changed, not that the call failed.
TEST(IdWithContextStructure, EnsureParentListsHaveItemIds)
{
    FeatureIdWithContext key = Key({kFinishings, kSides});
    EXPECT_FALSE(key.EnsureParentListOfValuesHaveItemIds());
    EXPECT_TRUE(key == Key({kFinishings, Item(0), kSides}));
    EXPECT_TRUE(key.EnsureParentListOfValuesHaveItemIds());
    FeatureIdWithContext alone = Key({kFinishings});
    // A list at the end of a key stands for the list as a whole, so it gets no item and the key
    // counts as complete.
    EXPECT_TRUE(alone.EnsureParentListOfValuesHaveItemIds());
    EXPECT_EQ(alone.GetNumberOfEntries(), 1u);

    FeatureIdWithContext copy;
    // This variant also sets existing items to 0. Replacing item 3 by item 0 counts as a change,
    // so the result is false even though no entry was inserted.
    EXPECT_FALSE(copy.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Key({kFinishings, Item(3), kSides})));
    EXPECT_TRUE(copy == Key({kFinishings, Item(0), kSides}));
    EXPECT_FALSE(copy.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Key({kFinishings, kSides})));
    EXPECT_TRUE(copy == Key({kFinishings, Item(0), kSides}));
    EXPECT_TRUE(copy.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Key({kFinishings, Item(0), kSides})));
}

// Every item id comes out 0 and every list of values followed by a further
// setting gets one; true only when the copy equals the source. The same holds
// when a key is copied onto itself.
TEST(IdWithContextStructure, CopyWithItemIdsOfZeroTable)
{
    struct Case {
        FeatureIdWithContext source;
        FeatureIdWithContext expected;
        bool unchanged;
    };
    // Both list kinds, 144 and 199, gain an item when another setting follows, whereas the
    // wildcard feature in the last row gains none. In 199/144/item 5/46 both effects meet: an item
    // 0 is inserted after 199 and item 5 becomes 0.
    const Case cases[] = {
        {Key({}), Key({}), true},
        {Key({kSides}), Key({kSides}), true},
        {Key({kFinishings}), Key({kFinishings}), true},
        {Key({kFinishings, Item(0)}), Key({kFinishings, Item(0)}), true},
        {Key({kFinishings, Item(2)}), Key({kFinishings, Item(0)}), false},
        {Key({kFinishings, kSides}), Key({kFinishings, Item(0), kSides}), false},
        {Key({kPageOverrides, Item(0), kFinishings, Item(0), kSides}),
         Key({kPageOverrides, Item(0), kFinishings, Item(0), kSides}), true},
        {Key({kPageOverrides, kFinishings, Item(5), kSides}),
         Key({kPageOverrides, Item(0), kFinishings, Item(0), kSides}), false},
        {Key({kPageOverrides, Item(1), kFinishings, kSides}),
         Key({kPageOverrides, Item(0), kFinishings, Item(0), kSides}), false},
        {Key({kPageOverrides, kFinishings, kSides}), Key({kPageOverrides, Item(0), kFinishings, Item(0), kSides}),
         false},
        {Key({FEATURE_ANY, kFinishings, kSides}), Key({FEATURE_ANY, kFinishings, Item(0), kSides}), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // The target begins with two unrelated entries, so anything left over from its old content
        // would show in the comparison.
        FeatureIdWithContext copy = Key({kMediaCol, kMediaColor});
        EXPECT_EQ(copy.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(c.source), c.unchanged);
        EXPECT_TRUE(copy == c.expected);
        EXPECT_EQ(copy.GetSettingIdWithContextVectorChecksum(), c.expected.GetSettingIdWithContextVectorChecksum());
        EXPECT_EQ(copy.GetSettingIdWithContextChecksum(), c.expected.GetSettingIdWithContextChecksum());
        EXPECT_EQ(copy.ContainsWildcards(), c.expected.ContainsWildcards());

        // Copying onto itself inserts entries into the storage being read. The source entries
        // behind an insertion point must not be overwritten before they are used, and unchanged
        // has to be judged against the original content.
        FeatureIdWithContext self = c.source;
        EXPECT_EQ(self.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(self), c.unchanged);
        EXPECT_TRUE(self == c.expected);
        EXPECT_EQ(self.GetSettingIdWithContextChecksum(), c.expected.GetSettingIdWithContextChecksum());
    }
}

TEST(IdWithContextStructure, CopiesOfItemIds)
{
    const FeatureIdWithContext key = Key({kPageOverrides, Item(4), kSides});
    // The same output key is used for the calls below, each of which has to replace its previous
    // content completely.
    FeatureIdWithContext out = Key({kMediaCol});
    key.GetCopyWithZeroedListOfValueItemIds(out);
    EXPECT_TRUE(out == Key({kPageOverrides, Item(0), kSides}));
    // The item entry turns into a FEATURE_ANY feature entry, so the copy keeps its length but
    // becomes a wildcard key that matches other items in that place.
    key.GetCopyWithWildcardedListOfValueItemIds(out);
    EXPECT_TRUE(out == Key({kPageOverrides, FEATURE_ANY, kSides}));
    EXPECT_TRUE(out.ContainsWildcards());
    key.GetCopyWithoutListOfValueItemIds(out);
    EXPECT_TRUE(out == Key({kPageOverrides, kSides}));
    key.GetCopy(out);
    EXPECT_TRUE(out == key);
    // The output may be the key itself.
    FeatureIdWithContext self = key;
    // Source and output are the same object here, so the source must not be cleared before it has
    // been read.
    self.GetCopyWithZeroedListOfValueItemIds(self);
    EXPECT_TRUE(self == Key({kPageOverrides, Item(0), kSides}));
}

TEST(IdWithContextStructure, SplitAtListsOfListsOfAttributes)
{
    const FeatureIdWithContext key = Key({kPageOverrides, Item(2), kSides});
    EXPECT_EQ(key.GetNumberOfListOfValuesOfListOfAttributes(), 1u);
    EXPECT_TRUE(key.ContainsListOfValuesOfListOfAttributes());
    FeatureIdWithContext before;
    FeatureIdWithContext after;
    SettingIdWithContext::ItemIdPtr item;
    // The index counts the lists of lists of attributes, not the entries. The item at the split
    // goes into neither half: before ends with the list itself, after starts behind the item, and
    // the item is returned on its own.
    key.SplitAtListOfValuesOfListOfAttributes(0, before, after, item);
    EXPECT_TRUE(before == Key({kPageOverrides}));
    EXPECT_TRUE(after == Key({kSides}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetItemIndex(), 2u);
    // Presets a recognisable item for the call below. Index 1 does not exist in this key, so both
    // halves become empty, but the item pointer is left as it was.
    item.Reset(new ListOfValuesItemId(9));
    key.SplitAtListOfValuesOfListOfAttributes(1, before, after, item);
    EXPECT_TRUE(before.IsFeatJob());
    EXPECT_TRUE(after.IsFeatJob());
    EXPECT_EQ(item->GetItemIndex(), 9u);
}

TEST(IdWithContextStructure, PrefixesAndComponents)
{
    const FeatureIdWithContext key = Key({kPageOverrides, Item(2), kMediaCol, kMediaColor});
    int32_t next = 0;
    // next receives the index of the first entry behind the prefix: after 199 and item 2 that is
    // entry 2.
    EXPECT_TRUE(key.StartsWith(Key({kPageOverrides, Item(2)}), next));
    EXPECT_EQ(next, 2);
    EXPECT_TRUE(key.StartsWith(key, next));
    // -1 says that the prefix used up the whole key, so next must be checked before it is used as
    // an index.
    EXPECT_EQ(next, -1);
    EXPECT_FALSE(key.StartsWith(Key({kPageOverrides, Item(1)})));
    EXPECT_TRUE(key.StartsWithIgnoringListOfValuesItemIds(Key({kPageOverrides, Item(7), kMediaCol})));
    EXPECT_TRUE(FeatureIdWithContext().StartsWithIgnoringListOfValuesItemIds(FeatureIdWithContext()));
    EXPECT_FALSE(FeatureIdWithContext().StartsWithIgnoringListOfValuesItemIds(Key({kSides})));
    // Items may be absent from one side altogether, not just differ, because they are skipped in
    // both keys before comparing.
    EXPECT_TRUE(key.IsEqualIgnoringListOfValuesItemIds(Key({kPageOverrides, kMediaCol, kMediaColor})));
    EXPECT_FALSE(key.IsEqualIgnoringListOfValuesItemIds(Key({kPageOverrides, kMediaCol})));

    std::vector<FeatureIdWithContext> components;
    key.GetComponents(components);
    // Four entries give three components, since an item stays with the setting before it.
    ASSERT_EQ(components.size(), 3u);
    EXPECT_TRUE(components[0] == Key({kPageOverrides, Item(2)}));
    EXPECT_TRUE(components[1] == Key({kMediaCol}));
    EXPECT_TRUE(components[2] == Key({kMediaColor}));

    SettingIdWithContextIterator it = key.GetIterator();
    int count = 0;
    while (it.MoreAttributeIds()) {
        it.GetNext();
        ++count;
    }
    // The iterator counts items as entries, unlike GetComponents. Reading past the end throws, so
    // callers have to ask MoreAttributeIds first.
    EXPECT_EQ(count, 4);
    EXPECT_THROW(it.GetNext(), ExceptionIteratorOutOfBounds);
}

TEST(IdWithContextStructure, ContextFeaturesReplacedByTheirParents)
{
    const FeatureIdWithContext key = Key({kCoverFrontContext, kSides});
    EXPECT_TRUE(key.ContainsCpssContextSettings());
    EXPECT_FALSE(Key({kCoverFront, kSides}).ContainsCpssContextSettings());
    // Just the context feature is exchanged, 497 for 197; the rest of the key stays as it is.
    EXPECT_TRUE(*key.GetFeatureWithoutCpssContextSettings() == Key({kCoverFront, kSides}));
}

// ---------------------------------------------------------------------------
// Capability keys
// ---------------------------------------------------------------------------

TEST(CapabilityIdWithContext, BuiltFromFeatureKeys)
{
    // The leaf feature becomes its capability; parent lists get item 0.
    const CapabilityIdWithContext fromType(Key({kFinishings, Item(3), kSides}), CAPTYPE_SUPPORTED_VALUES);
    FeatureIdWithContext expected = Key({kFinishings, Item(0)});
    expected.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(fromType.IsEqual(expected));
    EXPECT_EQ(fromType.GetCapabilityId().GetCapabilityTypeEnum(), CAPTYPE_SUPPORTED_VALUES);

    // The context ends with a list, which needs no item as a leaf. With the capability behind it,
    // it does, so item 0 is inserted and the key matches the one built from a type.
    const CapabilityIdWithContext pushed(Key({kFinishings}), CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(pushed.IsEqual(expected));

    // The factory function is the way to keep item 3; the constructors above would set it to 0.
    std::unique_ptr<CapabilityIdWithContext> keptItems = CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
        Key({kFinishings, Item(3)}), CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    FeatureIdWithContext expectedItems = Key({kFinishings, Item(3)});
    expectedItems.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(keptItems->IsEqual(expectedItems));

    const CapabilityIdWithContext root(FeatureIdWithContext(), CAPTYPE_SUPPORTED_FEATURES);
    // For this pair of feature and type the constant lookup returns the same key that the job
    // level gives with CAPTYPE_SUPPORTED_FEATURES.
    EXPECT_TRUE(root.IsEqual(CapabilityIdWithContext::GetConstantCapabilityIdWithContext(kSides, CAPTYPE_ANY)));
}

// Both constructors give the key that the copy, the completion of the item
// ids and the placing of the capability give step by step: items zeroed
// (feature contexts only), item 0 after a list of values that lacks one,
// the leaf replaced or the capability appended, checksum and wildcards.
TEST(CapabilityIdWithContext, MadeAsTheStepsMakeIt)
{
    // The contexts cover the empty key, lists with and without items, nested lists, trailing
    // items, and wildcards before and behind a list.
    const std::vector<FeatureIdWithContext> contexts = {
        Key({}),
        Key({kSides}),
        Key({kFinishings}),
        Key({kFinishings, kSides}),
        Key({kFinishings, Item(3), kSides}),
        Key({kFinishings, Item(4)}),
        Key({kPageOverrides, kCoverFront, kFinishings, kSides}),
        Key({kPageOverrides, Item(2), kCoverFront, kFinishings, Item(5), kSides, Item(1)}),
        Key({FEATURE_ANY, kFinishings, kSides}),
        Key({kFinishings, FEATURE_ANY}),
        Key({kFinishings, Item(2), FEATURE_ANY, Item(1)}),
    };
    const CapabilityId capability(kSides, CAPTYPE_SUPPORTED_VALUES);
    // Number of entries, checksum and wildcard state are compared besides equality, so that
    // derived state which was not brought up to date shows up as well.
    auto same = [](const SettingIdWithContext& made, const SettingIdWithContext& stepwise) {
        EXPECT_TRUE(made.IsEqual(stepwise));
        EXPECT_EQ(made.GetComparisonKeys().size(), stepwise.GetComparisonKeys().size());
        EXPECT_EQ(made.GetSettingIdWithContextChecksum(), stepwise.GetSettingIdWithContextChecksum());
        EXPECT_EQ(made.ContainsWildcards(), stepwise.ContainsWildcards());
    };
    for (size_t i = 0; i < contexts.size(); ++i) {
        SCOPED_TRACE(i);
        const FeatureIdWithContext& context = contexts[i];

        // CAPTYPE_ANY makes the new leaf a wildcard, so the state must come from leaf and context
        // together, even where the context has no wildcard.
        for (const CapabilityTypeEnum type : {CAPTYPE_SUPPORTED_FEATURES, CAPTYPE_ANY}) {
            CapabilityIdWithContext replaced;
            replaced.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(context);
            replaced.SetSettingId(CapabilityId(context.GetFeatureId().GetFeatureEnum(), type));
            same(CapabilityIdWithContext(context, type), replaced);
        }

        CapabilityIdWithContext appended;
        appended.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(context);
        appended.PushSetting(capability);
        // The completion is needed a second time. The copy leaves a list at the end without an
        // item, and the push turns that list into a parent: 144 becomes 144/item 0/capability.
        appended.EnsureParentListOfValuesHaveItemIds();
        same(CapabilityIdWithContext(context, capability), appended);

        // A capability context keeps its item ids and gains the missing ones.
        CapabilityIdWithContext outer;
        outer.PushSettingIdWithContext(context);
        outer.PushSetting(CapabilityId(kFinishings, CAPTYPE_SUPPORTED_VALUES));
        // There is no zeroing step on this path: with the context 144/item 4, the nested key still
        // holds item 4.
        CapabilityIdWithContext nested(outer);
        nested.PushSetting(capability);
        nested.EnsureParentListOfValuesHaveItemIds();
        same(CapabilityIdWithContext(outer, capability), nested);
    }
}

TEST(CapabilityIdWithContext, FeatureKeyOfMediaCollectionMembers)
{
    // Media colour sits directly below the cover collection here. The feature key needs the media
    // collection between them, so 197/174 becomes 197/210/174.
    const CapabilityIdWithContext member(Key({kCoverFront, kMediaColor}), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_TRUE(*member.GetFeatureIdWithContext() == Key({kCoverFront, kMediaCol, kMediaColor}));
    // The media collection is already present, so it must not be inserted a second time.
    const CapabilityIdWithContext inside(Key({kCoverFront, kMediaCol, kMediaColor}), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_TRUE(*inside.GetFeatureIdWithContext() == Key({kCoverFront, kMediaCol, kMediaColor}));
    // Sides is not a member of the media collection, so its path is taken over unchanged.
    const CapabilityIdWithContext plain(Key({kCoverFront, kSides}), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_TRUE(*plain.GetFeatureIdWithContext() == Key({kCoverFront, kSides}));
}

TEST(CapabilityIdWithContext, ParentHoldingACapabilityIsACapabilityKey)
{
    CapabilityIdWithContext key;
    key.PushSetting(CapabilityId(kFinishings, CAPTYPE_SUPPORTED_VALUES));
    key.PushListOfValuesItemId(ListOfValuesItemId(0));
    key.PushSetting(CapabilityId(kSides, CAPTYPE_SUPPORTED_VALUES));
    // The parent still contains the outer finishings capability, so it must be a capability key.
    // In the second case the entries left are features alone, and the parent is a feature key.
    std::unique_ptr<SettingIdWithContext> parent = key.GetSettingParent();
    EXPECT_EQ(parent->GetAttributeIdType(), AttributeId::E_CAPABILITY_ID);
    const CapabilityIdWithContext featuresOnly(Key({kCoverFront, kSides}), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(featuresOnly.GetSettingParent()->GetAttributeIdType(), AttributeId::E_FEATURE_ID);
    FeatureIdWithContext feature = Key({kSides});
    // A feature key and a capability key do not exchange contents; the call reports this by
    // returning false.
    EXPECT_FALSE(key.SwapSidwcContents(feature));
}

TEST(IdWithContextConstants, CachedPerThread)
{
    const FeatureIdWithContext& pages = FeatureIdWithContext::GetConstantFeatureIdWithContext(FEATURE_PAGES);
    EXPECT_TRUE(pages == Key({FEATURE_PAGES, Item(0)}));
    // The same address on both calls shows that the key is kept and not rebuilt, so the reference
    // is good for later use on this thread.
    EXPECT_EQ(&pages, &FeatureIdWithContext::GetConstantFeatureIdWithContext(FEATURE_PAGES));
    // A feature without a constant of its own yields the empty key, which callers can recognise by
    // IsFeatJob.
    EXPECT_TRUE(FeatureIdWithContext::GetConstantFeatureIdWithContext(kSides).IsFeatJob());
}

// ---------------------------------------------------------------------------
// Index changing
// ---------------------------------------------------------------------------

TEST(IdWithContextIndexChanger, RedirectsOnlyTheCallersPointer)
{
    SharedPtr<SettingIdWithContext> key(new FeatureIdWithContext(Key({kFinishings, Item(0), kSides})));
    // A second holder of the same key object. The changer has to put a changed copy into the
    // pointer it is given, because writing into the shared object would alter the key for this
    // holder too.
    SharedPtr<SettingIdWithContext> otherHolder = key;
    const SettingIdWithContext* original = key.get();
    SettingIdWithContextIndexChanger changer(Key({kFinishings}), 5, false);
    EXPECT_TRUE(changer(key));
    EXPECT_NE(key.get(), original);
    EXPECT_TRUE(*key == Key({kFinishings, Item(5), kSides}));
    EXPECT_TRUE(*otherHolder == Key({kFinishings, Item(0), kSides}));

    SharedPtr<SettingIdWithContext> unrelated(new FeatureIdWithContext(Key({kPageOverrides, Item(0)})));
    EXPECT_FALSE(changer(unrelated));
    SharedPtr<SettingIdWithContext> prefixOnly(new FeatureIdWithContext(Key({kFinishings})));
    // The prefix matches, but no item follows it, so there is no index to change and the result is
    // false.
    EXPECT_FALSE(changer(prefixOnly));

    // Without a prefix the changer goes for the last item in the key: item 2 becomes 7, and item 1
    // further up stays.
    SettingIdWithContextIndexChanger last(7, false);
    SharedPtr<SettingIdWithContext> two(new FeatureIdWithContext(Key({kPageOverrides, Item(1), kFinishings, Item(2)})));
    EXPECT_TRUE(last(two));
    EXPECT_TRUE(*two == Key({kPageOverrides, Item(1), kFinishings, Item(7)}));
    SharedPtr<SettingIdWithContext> none(new FeatureIdWithContext(Key({kSides})));
    EXPECT_FALSE(last(none));
}

// ---------------------------------------------------------------------------
// Text form of feature keys
// ---------------------------------------------------------------------------

TEST(AttributeStringConverter, ParsesKeys)
{
    struct Case {
        const char16_t* text;
        bool ok;
        FeatureIdWithContext expected;
    };
    // A number is read as an item index and other parts as attribute names. Empty parts at the
    // start, middle or end are refused, as are unknown names and numbers that are negative or have
    // a fraction.
    const Case cases[] = {
        {u"page-overrides/2/sides", true, Key({kPageOverrides, Item(2), kSides})},
        {u"sides", true, Key({kSides})},
        {u"finishings/0", true, Key({kFinishings, Item(0)})},
        {u"no-such-attribute", false, FeatureIdWithContext()},
        {u"sides//media-col", false, FeatureIdWithContext()},
        {u"sides/", false, FeatureIdWithContext()},
        {u"/sides", false, FeatureIdWithContext()},
        {u"", false, FeatureIdWithContext()},
        {u"finishings/-1", false, FeatureIdWithContext()},
        {u"finishings/2.5", false, FeatureIdWithContext()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.text).ToUtf8());
        // Starts non-empty to show that a failed parse clears the output. The empty key also means
        // the job level, so callers must go by the return value and not by the key.
        FeatureIdWithContext out = Key({kMediaCol});
        EXPECT_EQ(AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(CKString(c.text), out), c.ok);
        EXPECT_TRUE(out == c.expected);
    }
}

TEST(AttributeStringConverter, HelperAttributes)
{
    EXPECT_TRUE(AttributeStringConverter::IsHelperAttribute(CKString(u"media.helper")));
    EXPECT_TRUE(AttributeStringConverter::IsHelperAttribute(CKString(u"a.b.alias")));
    EXPECT_FALSE(AttributeStringConverter::IsHelperAttribute(CKString(u".helper")));
    EXPECT_FALSE(AttributeStringConverter::IsHelperAttribute(CKString(u"media.helpers")));
    EXPECT_FALSE(AttributeStringConverter::IsHelperAttribute(CKString(u"helper")));
    EXPECT_EQ(AttributeStringConverter::ExpandAliases(CKString(u"x")), CKString(u"sides"));
}

} // namespace
