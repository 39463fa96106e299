// Value sets, context sets with the named sets, and constrainable features.

#include <gtest/gtest.h>

#include <thread>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Checks the sets that constraints are stated over: values, contexts, and features tied to
// contexts. Small helpers turn plain numbers into typed values and keys, and keys back into
// numbers, so expected contexts can be written as short number lists. Named context sets are
// reached by slot key or by accessor and are kept per thread, so a test that changes one works on
// a copy. The value and context iterators throw when read past their end.
tagValueEnum Val(int32_t v) { return static_cast<tagValueEnum>(v); }

// Features are pushed from the outermost inwards, so {197, 46} means feature 46 inside context
// 197. An empty list gives the key without entries that stands for the job level.
FeatureIdWithContext Chain(std::initializer_list<int32_t> features)
{
    FeatureIdWithContext key;
    for (int32_t f : features)
        key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
    return key;
}

// Entries that are not features, such as list item positions, are skipped, so keys that differ
// only in those give the same list.
std::vector<int32_t> FeaturesOf(const FeatureIdWithContext& key)
{
    std::vector<int32_t> out;
    for (const auto& entry : key)
        if (entry->GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            out.push_back(static_cast<int32_t>(entry->GetValueForChecksum()));
    return out;
}

}  // namespace

TEST(ValSetTest, BuildsOrdersAndCompares)
{
    // The constructor stops at the first -1: 5007 and 5003 are taken, and 5009 is dropped although
    // it is an ordinary value.
    const ValSet fromEnums(Val(5007), Val(5003), Val(-1), Val(5009));
    EXPECT_EQ(fromEnums.GetSize(), 2u);
    EXPECT_TRUE(fromEnums.Contains(Val(5003)) && fromEnums.Contains(Val(5007)));
    EXPECT_FALSE(fromEnums.Contains(Val(5009)));

    ValSet set;
    set.Add(ValueId(Val(5010)));
    // Adding a value twice keeps one copy, and removing an absent value does nothing, so the size
    // stays 1.
    set.Add(ValueId(Val(5010)));
    set.Remove(ValueId(Val(5020)));
    EXPECT_EQ(set.GetSize(), 1u);

    // A list marked as not specified becomes a set holding just 5001, not an empty set.
    ListOfValues unspecified(AttributeValue::AVTE_OPTION);
    unspecified.SetIsSpecified(false);
    EXPECT_EQ(ValSet(unspecified), ValSet(Val(5001)));

    // The list is filled in descending order to show that the set does not depend on it.
    ListOfValues list(AttributeValue::AVTE_OPTION);
    list.AddAttributeValueCopy(OptionValue(ValueId(Val(5012))));
    list.AddAttributeValueCopy(OptionValue(ValueId(Val(5011))));
    EXPECT_EQ(ValSet(list), ValSet(Val(5011), Val(5012)));

    const ValSet empty;
    // The empty set is contained in the other set, yet has no value in common with it.
    EXPECT_TRUE(set.Contains(empty));
    EXPECT_FALSE(set.AreAnyValuesCommon(empty));
    // Order is by the first differing value, and a set that is the beginning of another comes
    // first. Size does not decide: {5002, 5005, 5009} precedes {5002, 5006} because 5005 is below
    // 5006.
    EXPECT_TRUE(ValSet(Val(5002), Val(5005)) < ValSet(Val(5002), Val(5005), Val(5009)));
    EXPECT_FALSE(ValSet(Val(5002), Val(5006)) < ValSet(Val(5002), Val(5005), Val(5009)));
    EXPECT_TRUE(ValSet(Val(5002), Val(5005), Val(5009)) < ValSet(Val(5002), Val(5006)));

    // Iteration is ascending although 5007 was given first. The third read throws, so a caller has
    // to stop at the end itself.
    ValSetIterator it = fromEnums.GetIterator();
    EXPECT_EQ(it.GetItemThenIncrement().GetValueEnum(), 5003);
    EXPECT_EQ(it.GetItemThenIncrement().GetValueEnum(), 5007);
    EXPECT_THROW(it.GetItemThenIncrement(), ExceptionIteratorOutOfBounds);

    EXPECT_EQ(empty.GetDumpDisplayString(false).ToUtf8(), "{}");
    const std::string dump = fromEnums.GetDumpDisplayString(false).ToUtf8();
    EXPECT_EQ(dump.front(), '{');
    EXPECT_NE(dump.find(", "), std::string::npos);
}

// The named sets: count, first and last context of each, by slot key.
TEST(ContextSetTest, NamedSetsMatchTheTable)
{
    // A row checks the count and only the two end contexts, which keeps the table short while
    // still catching a set built in another order.
    struct Row {
        int key;
        const char* name;
        size_t count;
        std::vector<int32_t> first;
        std::vector<int32_t> last;
    };
    const std::vector<int32_t> J{}, M{210}, EM{477, 210};
    // The first list is taken by value, so the shared ones stay unchanged: cat({804}, EM) gives
    // {804, 477, 210}.
    auto cat = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Related sets extend the same parents by a suffix. Key 15 ends with {739, 743}, and key 16,
    // also with 8 contexts, ends with {739, 743, 477, 210}.
    const std::vector<Row> rows = {
        {0, "Job", 1, J, J},
        {1, "FrontCover", 1, {197}, {197}},
        {2, "BackCover", 1, {198}, {198}},
        {3, "AnyCover", 2, {197}, {198}},
        {4, "AnyInsert", 2, {200}, {805}},
        {5, "AnyException", 2, {199}, {804}},
        {6, "AnyUIException", 1, {804}, {804}},
        {7, "JobEffectiveMediaCol", 1, EM, EM},
        {10, "AnyCoverMediaCol", 2, {197, 210}, {198, 210}},
        {15, "AnyJobSpecialPagePadPrinting", 8, J, {739, 743}},
        {16, "AnyJobSpecialPagePadPrintingEffectiveMediaCol", 8, EM, {739, 743, 477, 210}},
        {19, "AnyJobOrUISpecialPage", 5, J, {804}},
        {22, "AnyJobOrInsertOrExceptionEffectiveMediaCol", 5, EM, cat({804}, EM)},
        {32, "AnyEditableMediaColParent", 14, J, {208}},
        {33, "AnyEditableMediaColParentExceptInputTraysCol", 13, J, {208}},
        {34, "AnyEditableMediaCol", 14, M, {208, 210}},
        {35, "AnyEditableEffectiveCol", 14, {477}, {208, 477}},
        {37, "AnyEditableMediaColParentExceptJob", 13, {197}, {208}},
        {40, "AnyInputTrayMediaCol", 1, {192, 210}, {192, 210}},
        {42, "AnyColorAdjustmentsCol", 2, J, {675}},
        {43, "AnyAdjustCustomColorCol", 2, {723}, {675, 723}},
        {46, "AnyHighlightMapCustomCol", 3, {211}, {804, 211}},
        {47, "AnyHighlightMapCustomUICol", 2, {211}, {804, 211}},
        {48, "AnyHighlightMapSrgbCol", 2, {211, 212}, {804, 211, 212}},
        {49, "AnyHighlightMapHsvCol", 2, {211, 213}, {804, 211, 213}},
        {50, "AnyJobSpecialPagePadPrintingMediaCol", 8, M, {739, 743, 210}},
        {51, "AnySpecialPagePadPrintingMediaColExceptJob", 7, {197, 210}, {739, 743, 210}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(ContextSet::GetNamedSetName(row.key), row.name);
        const ContextSet& set = ContextSet::GetNamedSet(row.key);
        // This has to stop the test on a mismatch, because front and back below must not be called
        // on an empty list.
        ASSERT_EQ(set.GetSize(), row.count);
        EXPECT_EQ(FeaturesOf(*set.GetContexts().front()), row.first);
        EXPECT_EQ(FeaturesOf(*set.GetContexts().back()), row.last);
    }
    // Every key has a set; the 8-parent sets list the parents in table order.
    for (int key = 0; key < ContextSet::kNumberOfNamedSets; ++key)
        EXPECT_GT(ContextSet::GetNamedSet(key).GetSize(), 0u) << key;
    const ContextSet& pad = ContextSet::AnyJobSpecialPagePadPrinting();
    const std::vector<std::vector<int32_t>> parents = {J, {197}, {198}, {200}, {805}, {199}, {804}, {739, 743}};
    for (size_t i = 0; i < parents.size(); ++i)
        EXPECT_EQ(FeaturesOf(*pad.GetContexts()[i]), parents[i]);
    // A key outside the table throws instead of giving an empty set.
    EXPECT_THROW(ContextSet::GetNamedSet(52), ExceptionIndexOutOfBounds);
}

TEST(ContextSetTest, NamedSetsAreBuiltOncePerThread)
{
    // Addresses are compared, not contents: equal addresses show that a repeated call, or a call
    // by key, returns the same object.
    const ContextSet* first = &ContextSet::AnyCover();
    EXPECT_EQ(first, &ContextSet::AnyCover());
    EXPECT_EQ(&ContextSet::Job(), &ContextSet::GetNamedSet(0));
    const ContextSet* other = nullptr;
    bool equal = false;
    // The join comes in the same statement, so the captured locals outlive the thread and are read
    // only after it has finished. The contents are compared inside the thread; afterwards only the
    // address is used, so nothing depends on that set outliving its thread.
    std::thread([&] {
        other = &ContextSet::AnyCover();
        equal = *other == *first;
    }).join();
    EXPECT_NE(other, first);
    EXPECT_TRUE(equal);
}

TEST(ContextSetTest, JoinsContainsAndIterates)
{
    // The right set's contexts follow the left's: two covers, then two inserts, so index 2 holds
    // {200}.
    const ContextSet joined = ContextSet::AnyCover() | ContextSet::AnyInsert();
    ASSERT_EQ(joined.GetSize(), 4u);
    EXPECT_EQ(FeaturesOf(*joined.GetContexts()[2]), (std::vector<int32_t>{200}));
    // A copy is extended, which leaves the thread's shared set as it was.
    ContextSet added(ContextSet::AnyCover());
    added.Add(ContextSet::AnyInsert());
    EXPECT_EQ(added, joined);
    EXPECT_TRUE(ContextSet::AnyCover() < joined);

    // The template of page-overrides contains the context of its third item.
    ContextSet overrides;
    overrides.Add(Chain({199}));
    FeatureIdWithContext third(FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(2));
    EXPECT_TRUE(overrides.Contains(third));
    EXPECT_FALSE(overrides.Contains(Chain({197})));

    ContextSetIterator it = ContextSet::AnyCover().GetIterator();
    it.GetItemThenIncrement();
    it.GetItemThenIncrement();
    EXPECT_THROW(it.GetItemThenIncrement(), ExceptionIteratorOutOfBounds);

    added.Erase(Chain({197}));
    EXPECT_EQ(added.GetSize(), 3u);
}

TEST(ConstrainableFeatureTest, RepresentsIncludedOrNotExcludedContexts)
{
    // Without a context set the feature is meant at job level only: 46 alone matches, while 46
    // inside 197 and another feature do not.
    const ConstrainableFeature jobLevel(FEATURE_SIDES);
    EXPECT_TRUE(jobLevel.IsRepresented(Chain({46})));
    EXPECT_FALSE(jobLevel.IsRepresented(Chain({197, 46})));
    EXPECT_FALSE(jobLevel.IsRepresented(Chain({175})));

    // Excluding turns the contexts around: 46 matches at job level and inside 200, but not inside
    // either cover. The feature itself must still match, so 175 inside 200 is refused.
    const ConstrainableFeature notCovers(FeatureId(FEATURE_SIDES), ContextSet::AnyCover(), SET_EXCLUDE);
    EXPECT_TRUE(notCovers.IsRepresented(Chain({46})));
    EXPECT_TRUE(notCovers.IsRepresented(Chain({200, 46})));
    EXPECT_FALSE(notCovers.IsRepresented(Chain({197, 46})));
    EXPECT_FALSE(notCovers.IsRepresented(Chain({198, 46})));
    EXPECT_FALSE(notCovers.IsRepresented(Chain({200, 175})));
    // This question looks at the context alone, so one that is not excluded counts although
    // feature 46 is not in the key.
    EXPECT_TRUE(notCovers.IsContextInvolved(Chain({994})));

    const ConstrainableFeature covers(FeatureId(FEATURE_SIDES), ContextSet::AnyCoverMediaCol(), SET_INCLUDE);
    // The set lists {197, 210}, and its parent {197} is already enough to be involved.
    EXPECT_TRUE(covers.IsContextInvolved(Chain({197})));
    EXPECT_FALSE(covers.IsContextInvolved(Chain({200})));

    // Order and equality by feature, include or exclude, then contexts.
    const ConstrainableFeature sameAsCovers(FeatureId(FEATURE_SIDES), ContextSet::AnyCoverMediaCol(), SET_INCLUDE);
    EXPECT_EQ(covers, sameAsCovers);
    // The feature is the same in both, so include against exclude decides, and include comes
    // first.
    EXPECT_TRUE(covers < notCovers);
    EXPECT_TRUE(ConstrainableFeature(FEATURE_SIDES) < ConstrainableFeature(FEATURE_MEDIA_TYPE));
}
