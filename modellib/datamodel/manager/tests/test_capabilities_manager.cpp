// The capabilities manager: the walk of more general contexts, inheritance
// with and without copying, supported answers and their cache, required and
// read-only answers, aliases, list-change reports, run-time features.

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/manager/CapabilitiesHelper.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace capstest;
using namespace DataModelIds;

// The process-wide counts of run-time names, to reach the caps in a test.
class CapabilitiesManagerTestAccess {
public:
    static std::atomic<int32_t>& Features() { return CapabilitiesManager::s_iRunTimeFeatures; }
    static std::atomic<int32_t>& Values() { return CapabilitiesManager::s_iRunTimeValues; }
};

namespace {

// Absolute component numbers of each subset (the round's offset added).
std::vector<std::vector<uint32_t>> Order(uint32_t n)
{
    std::vector<std::vector<uint32_t>> out;
    for (const CapabilityContextWalker::Subset& s : CapabilityContextWalker::GetSubsetOrder(n)) {
        std::vector<uint32_t> abs;
        for (uint32_t i : s.indexes)
            abs.push_back(i + s.dropped);
        out.push_back(abs);
    }
    return out;
}

using V = std::vector<std::vector<uint32_t>>;

// Replaces the properties of a feature's entry in this thread's dictionary
// (the vocabulary changed at run time).
void ChangeEntryProperties(const FeatureId& feature, const std::function<void(FeatureProperties&)>& change)
{
    FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
    const FeatureDictionaryEntry& entry = dictionary.GetEntry(feature.GetFeatureEnum());
    FeatureProperties properties = entry.GetProperties();
    change(properties);
    dictionary.UpdateEntry(entry, FeatureDictionaryEntry(entry.GetNestedAttributeId(), entry.GetSyntax(), properties,
                                                         entry.GetFeaturesWithSameValues(), entry.GetCpssSyntax(),
                                                         entry.GetLeafName()));
}

const ValueId kConvex(tagValueEnum(9750));
const ValueId kSingleConvex(tagValueEnum(9751));
const ValueId kSingleConcave(tagValueEnum(9752));

class Capabilities : public ::testing::Test {
protected:
    CapsModel model;
    CapabilitiesManager& caps = model.caps;
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext foldInBooklet = Ctx({u"booklet-making", u"booklet-fold-type"});
    const FeatureIdWithContext foldAtRoot = Ctx({u"booklet-fold-type"});

    // The supported list of the collection names the member.
    void Support(const FeatureIdWithContext& collection, std::initializer_list<const char16_t*> members)
    {
        std::vector<FeatureId> features;
        for (const char16_t* m : members)
            features.push_back(F(m));
        caps.AddListOfFeaturesSupportedCapability(collection, features, true);
    }
    bool StoredAt(const FeatureIdWithContext& feature, CapabilityTypeEnum type)
    {
        int code = Settings::E_ABSENT;
        model.Capabilities().GetAttributeValueCopy(CapabilityIdWithContext(feature, type), code);
        return code != Settings::E_ABSENT;
    }
};

} // namespace

TEST(ContextWalk, SubsetOrderForTwoToFiveComponents)
{
    EXPECT_EQ(Order(1), (V{{0}}));
    EXPECT_EQ(Order(2), (V{{0, 1}, {0}, {1}}));
    // For three, the pairs are the single drops.
    EXPECT_EQ(Order(3), (V{{0, 1, 2}, {0, 1}, {0, 2}, {0}, {1, 2}, {1}, {2}}));
    const V four = Order(4);
    EXPECT_EQ(V(four.begin(), four.begin() + 8),
              (V{{0, 1, 2, 3}, {0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {0, 1}, {0, 2}, {0, 3}, {0}}));
    EXPECT_EQ(four[8], (std::vector<uint32_t>{1, 2, 3}));
    const V five = Order(5);
    EXPECT_EQ(V(five.begin(), five.begin() + 16),
              (V{{0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 3, 4}, {0, 2, 3, 4}, {0, 1, 2}, {0, 1, 3},
                 {0, 2, 3}, {0, 1, 4}, {0, 2, 4}, {0, 3, 4}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0}}));
    // The outermost component stays until it is dropped for good.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(five[i][0], 0u);
    EXPECT_EQ(five[16], (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(ContextWalk, CandidatesOfRealContexts)
{
    // A member under a context parent: the context feature of the parent,
    // then the member at the root.
    const CapabilityContextWalker one(Ctx({u"booklet-making", u"booklet-fold-type"}));
    ASSERT_EQ(one.GetCandidates().size(), 2u);
    EXPECT_EQ(one.GetCandidates()[0].context, Ctx({u"booklet-making-context", u"booklet-fold-type"}));
    EXPECT_TRUE(one.GetCandidates()[0].exact);
    EXPECT_EQ(one.GetCandidates()[1].context, Ctx({u"booklet-fold-type"}));
    EXPECT_FALSE(one.GetCandidates()[1].exact);

    // Two context parents: each alone, the inner one alone, then the root.
    const CapabilityContextWalker two(Ctx({u"cover-front", u"booklet-making", u"booklet-fold-type"}));
    std::vector<FeatureIdWithContext> contexts;
    for (const auto& c : two.GetCandidates())
        contexts.push_back(c.context);
    ASSERT_FALSE(contexts.empty());
    EXPECT_EQ(contexts.back(), Ctx({u"booklet-fold-type"}));
    const auto position = [&contexts](const FeatureIdWithContext& c) {
        return std::find(contexts.begin(), contexts.end(), c) - contexts.begin();
    };
    const auto coverOnly = position(Ctx({u"cover-front", u"booklet-fold-type"}));
    const auto bookletOnly = position(Ctx({u"booklet-making", u"booklet-fold-type"}));
    ASSERT_LT(coverOnly, static_cast<long>(contexts.size()));
    ASSERT_LT(bookletOnly, static_cast<long>(contexts.size()));
    EXPECT_LT(coverOnly, bookletOnly);

    // Without a context parent there is nothing more general.
    EXPECT_TRUE(CapabilityContextWalker(Ctx({u"booklet-fold-type"})).GetCandidates().empty());
    EXPECT_TRUE(CapabilityContextWalker(FeatureIdWithContext()).GetCandidates().empty());
}

// The thread keeps the walks it made while its vocabulary was the built one;
// a change of the vocabulary at run time that changes a walk is seen by the
// next walk: here a member that becomes a context parent itself.
TEST(ContextWalk, WalkFollowsAFeatureChangedAtRunTime)
{
    std::thread([] {
        FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
        ASSERT_TRUE(dictionary.IsAsBuilt());
        const FeatureIdWithContext place = Ctx({u"booklet-making", u"booklet-fold-type"});
        const auto walk = [&place] {
            std::vector<FeatureIdWithContext> contexts;
            const CapabilityContextWalker walker(place);
            for (const CapabilityContextWalker::Candidate& c : walker.GetCandidates())
                contexts.push_back(c.context);
            return contexts;
        };
        const std::vector<FeatureIdWithContext> before = walk();
        ASSERT_EQ(before.size(), 2u);
        EXPECT_EQ(before.back(), Ctx({u"booklet-fold-type"}));
        EXPECT_EQ(walk(), before);

        const FeatureDictionaryEntry& entry = dictionary.GetEntry(F(u"booklet-fold-type").GetFeatureEnum());
        ASSERT_FALSE(F(u"booklet-fold-type").IsContextParentFeature());
        FeatureProperties properties = entry.GetProperties();
        properties.parentType = E_MANAGED_CONTEXT_PARENT;
        const FeatureDictionaryEntry replacement(entry.GetNestedAttributeId(), entry.GetSyntax(), properties,
                                                 entry.GetFeaturesWithSameValues(), entry.GetCpssSyntax(),
                                                 entry.GetLeafName());
        dictionary.UpdateEntry(entry, replacement);
        ASSERT_TRUE(F(u"booklet-fold-type").IsContextParentFeature());

        // The member is no longer kept aside: the walk ends at the root.
        const std::vector<FeatureIdWithContext> after = walk();
        ASSERT_FALSE(after.empty());
        EXPECT_NE(after, before);
        EXPECT_EQ(after.back(), FeatureIdWithContext());
    }).join();
}

// Walks made while a thread's vocabulary is the built one serve every such
// thread (two walking at once get the one kept list); a thread whose
// vocabulary changed at run time walks for itself and keeps its walks from
// the others.
TEST(ContextWalk, ThreadsWithTheBuiltVocabularyShareTheirWalks)
{
    const auto contexts = [](const CapabilityContextWalker& walker) {
        std::vector<FeatureIdWithContext> out;
        for (const CapabilityContextWalker::Candidate& c : walker.GetCandidates())
            out.push_back(c.context);
        return out;
    };
    const FeatureIdWithContext three = Ctx({u"cover-front", u"booklet-making", u"booklet-fold-type"});
    // First on a thread whose member became a context parent: its walk ends
    // at the root and is kept for that thread alone.
    std::thread([&] {
        ChangeEntryProperties(F(u"booklet-fold-type"),
                              [](FeatureProperties& properties) { properties.parentType = E_MANAGED_CONTEXT_PARENT; });
        ASSERT_FALSE(FeatureId::GetFeatureDictionaryInstance().IsAsBuilt());
        const std::vector<FeatureIdWithContext> changed = contexts(CapabilityContextWalker(three));
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back(), FeatureIdWithContext());
    }).join();

    struct Seen {
        std::vector<FeatureIdWithContext> walk;
        const void* list = nullptr;
    };
    Seen seen[2];
    std::latch start(2);
    std::vector<std::thread> threads;
    for (Seen& mine : seen)
        threads.emplace_back([&start, &three, &contexts, &mine] {
            ASSERT_TRUE(FeatureId::GetFeatureDictionaryInstance().IsAsBuilt());
            start.arrive_and_wait();
            for (int round = 0; round < 50; ++round) {
                const CapabilityContextWalker walker(three);
                mine.walk = contexts(walker);
                mine.list = &walker.GetCandidates();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_FALSE(seen[0].walk.empty());
    EXPECT_EQ(seen[0].walk.back(), Ctx({u"booklet-fold-type"}));
    EXPECT_EQ(seen[0].walk, seen[1].walk);
    EXPECT_EQ(seen[0].list, seen[1].list);
    // A later thread walks nothing itself.
    std::thread([&] {
        const CapabilityContextWalker walker(three);
        EXPECT_EQ(&walker.GetCandidates(), seen[0].list);
        EXPECT_EQ(contexts(walker), seen[0].walk);
    }).join();
}

TEST_F(Capabilities, InheritedOptionsWithAndWithoutCopying)
{
    Support(FeatureIdWithContext(), {u"booklet-making", u"booklet-fold-type"});
    Support(booklet, {u"booklet-fold-type"});
    caps.AddOptionsCapability(foldAtRoot, {kConvex, kSingleConvex}, false);

    struct Case {
        bool copyFlag;
        bool storedAfterRead;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.copyFlag);
        CapsModel fresh;
        fresh.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-making")}, true);
        fresh.caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
        fresh.caps.AddOptionsCapability(foldAtRoot, {kConvex, kSingleConvex}, false);
        if (c.copyFlag)
            fresh.caps.EnableCopyingOfInheritedCapabilities();
        std::vector<ValueId> options;
        ASSERT_TRUE(fresh.caps.GetOptions(foldInBooklet, options));
        EXPECT_EQ(options, (std::vector<ValueId>{kConvex, kSingleConvex}));
        int code = Settings::E_ABSENT;
        fresh.Capabilities().GetAttributeValueCopy(CapabilityIdWithContext(foldInBooklet, CAPTYPE_SUPPORTED_VALUES),
                                                   code);
        EXPECT_EQ(code != Settings::E_ABSENT, c.storedAfterRead);
    }

    // One search with copying asked for stores the inherited value as well.
    std::vector<ValueId> out;
    ListOfValuesSettingsReference reference;
    ListOfValuesCapabilitiesHelper helper(reference);
    bool inherited = false;
    bool copied = false;
    EXPECT_EQ(caps.FindCapability(helper, foldInBooklet, CapabilityIdWithContext(foldInBooklet, CAPTYPE_SUPPORTED_VALUES),
                                  true, &inherited, &copied),
              Settings::E_SPECIFIED);
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(StoredAt(foldInBooklet, CAPTYPE_SUPPORTED_VALUES));
    // Found at the context itself now.
    EXPECT_EQ(caps.FindCapability(helper, foldInBooklet, CapabilityIdWithContext(foldInBooklet, CAPTYPE_SUPPORTED_VALUES),
                                  false, &inherited, &copied),
              Settings::E_SPECIFIED);
    EXPECT_FALSE(inherited);
}

TEST_F(Capabilities, UnsupportedFeatureInheritsNothing)
{
    caps.AddOptionsCapability(foldAtRoot, {kConvex}, false);
    // booklet-making supports nothing: its member is not supported there.
    Support(FeatureIdWithContext(), {u"booklet-making"});
    std::vector<ValueId> options;
    EXPECT_FALSE(caps.GetOptions(foldInBooklet, options));
    EXPECT_FALSE(caps.IsSupported(foldInBooklet, false, false));
    // A feature without a setting parent is supported without any list.
    EXPECT_TRUE(caps.IsSupported(Ctx({u"booklet-trim-width"}), false, false));
}

TEST_F(Capabilities, SupportedAnswerCache)
{
    Support(FeatureIdWithContext(), {u"booklet-making"});
    Support(booklet, {u"booklet-fold-type"});
    ASSERT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 0u);
    EXPECT_TRUE(caps.IsSupported(foldInBooklet, false, false));
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 0u);
    EXPECT_TRUE(caps.IsSupported(foldInBooklet, true, false));
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
    bool answer = false;
    EXPECT_TRUE(caps.GetCachedSupportedAnswer(foldInBooklet, answer));
    EXPECT_TRUE(answer);

    // Removing a member records false for it only.
    caps.RemoveFeatureCapability(foldInBooklet);
    EXPECT_TRUE(caps.GetCachedSupportedAnswer(foldInBooklet, answer));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(caps.IsSupported(foldInBooklet, true, true));
    EXPECT_FALSE(caps.IsSupported(foldInBooklet, false, false));

    // An inherited supported list (the root's list of booklet-making for
    // booklet-making inside cover-front) is read without touching the cache.
    Support(FeatureIdWithContext(), {u"cover-front"});
    Support(Ctx({u"cover-front"}), {u"booklet-making"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making", u"booklet-fold-type"});
    EXPECT_FALSE(caps.IsSupported(foldInBooklet, true, false));
    ASSERT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
    EXPECT_FALSE(caps.IsSupported(nested, false, false));
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
    caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
    EXPECT_TRUE(caps.IsSupported(foldInBooklet, true, false));
    ASSERT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
    EXPECT_TRUE(caps.IsSupported(nested, false, false));
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
    EXPECT_TRUE(caps.GetCachedSupportedAnswer(foldInBooklet, answer));

    // Removing a collection empties the whole cache.
    EXPECT_TRUE(caps.IsSupported(booklet, true, false));
    ASSERT_GT(caps.GetNumberOfCachedSupportedAnswers(), 0u);
    caps.RemoveFeatureCapability(booklet);
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 0u);
}

// A held answer is given at once only while the vocabulary stays as it was
// when its key was last found plain: a member that becomes a status feature
// at run time is asked of the status features (none here) from then on, by
// both questions that hold answers.
TEST(SupportedAnswers, HeldAnswerFollowsAFeatureChangedAtRunTime)
{
    std::thread([] {
        CapsModel model;
        CapabilitiesManager& caps = model.caps;
        const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
        const FeatureIdWithContext fold = Ctx({u"booklet-making", u"booklet-fold-type"});
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-making")},
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
        // Each question twice: the second is answered from what is held.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(caps.IsSupported(fold, true, true));
            ASSERT_TRUE(caps.IsFeatureSupportedInParent(booklet, F(u"booklet-fold-type"), true, true));
        }
        bool answer = false;
        ASSERT_TRUE(caps.GetCachedSupportedAnswer(fold, answer));
        ASSERT_TRUE(answer);

        ChangeEntryProperties(F(u"booklet-fold-type"),
                              [](FeatureProperties& properties) { properties.status = E_IS_STATUS; });
        ASSERT_TRUE(caps.IsStatusFeature(F(u"booklet-fold-type")));
        // The held answer stays, and is no longer the one given.
        ASSERT_TRUE(caps.GetCachedSupportedAnswer(fold, answer));
        EXPECT_TRUE(answer);
        EXPECT_FALSE(caps.IsSupported(fold, false, false));
        EXPECT_FALSE(caps.IsSupported(fold, true, true));
        EXPECT_FALSE(caps.IsFeatureSupportedInParent(booklet, F(u"booklet-fold-type"), true, true));
        // The root's member is still answered from what is held.
        EXPECT_TRUE(caps.IsSupported(booklet, true, true));
    }).join();
}

// Asking with the cache for ancestors keeps one answer per context of the
// path, each the one a fresh question gives, and a change of a list on the
// path is followed by the next question.
TEST_F(Capabilities, SupportedAnswersCachedAlongThePath)
{
    const FeatureIdWithContext front = Ctx({u"cover-front"});
    const FeatureIdWithContext frontBooklet = Ctx({u"cover-front", u"booklet-making"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making", u"booklet-fold-type"});
    const auto Replace = [&](const FeatureIdWithContext& collection, const char16_t* member) {
        caps.AddListOfFeaturesSupportedCapability(collection, std::vector<FeatureId>{F(member)}, false);
    };
    struct Case {
        bool useCache;
        bool cacheForAncestors;
        std::vector<const FeatureIdWithContext*> cached;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {&nested}},
        {false, true, {&nested, &frontBooklet, &front}},
        {true, true, {&nested, &frontBooklet, &front}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useCache << c.cacheForAncestors);
        caps.ClearSupportedAnswers();
        Replace(FeatureIdWithContext(), u"cover-front");
        Replace(front, u"booklet-making");
        Replace(frontBooklet, u"booklet-fold-type");
        EXPECT_TRUE(caps.IsSupported(nested, c.useCache, c.cacheForAncestors));
        EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), c.cached.size());
        for (const FeatureIdWithContext* context : c.cached) {
            bool answer = false;
            EXPECT_TRUE(caps.GetCachedSupportedAnswer(*context, answer));
            EXPECT_TRUE(answer);
        }
        // The member leaves its parent's list: no answer kept from before.
        Replace(frontBooklet, u"booklet-trim-width");
        EXPECT_FALSE(caps.IsSupported(nested, c.useCache, c.cacheForAncestors));
        EXPECT_FALSE(caps.IsSupported(nested, true, true));
        EXPECT_FALSE(caps.IsSupported(nested, false, false));
        // The parent leaves its own parent's list: the child goes with it.
        Replace(frontBooklet, u"booklet-fold-type");
        EXPECT_TRUE(caps.IsSupported(nested, true, true));
        Replace(front, u"booklet-trim-width");
        EXPECT_FALSE(caps.IsSupported(nested, c.useCache, c.cacheForAncestors));
        EXPECT_FALSE(caps.IsSupported(frontBooklet, true, true));
    }
}

// A read of an inherited supported list forgets the cached answers: the
// change count moves with it, so that nothing kept under the count outlives
// the answers it was read from.
TEST_F(Capabilities, ForgettingAnswersOnAnInheritedReadMovesTheChangeCount)
{
    Support(FeatureIdWithContext(), {u"booklet-making", u"cover-front"});
    Support(booklet, {u"booklet-fold-type"});
    Support(Ctx({u"cover-front"}), {u"booklet-making"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making"});
    EXPECT_TRUE(caps.IsSupported(foldInBooklet, true, false));
    ASSERT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);

    // Read without inheritance: nothing forgotten, the count stands.
    uint64_t count = caps.GetCapabilitiesChangeCount();
    bool inherited = true;
    caps.GetSupportedFeaturesReference(booklet, &inherited, nullptr, false, true, false);
    EXPECT_FALSE(inherited);
    EXPECT_EQ(caps.GetCapabilitiesChangeCount(), count);
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);

    // Inherited: the answers are gone and the count moved.
    std::vector<FeatureId> members;
    caps.GetSupportedFeaturesReference(nested, &inherited, nullptr, false, true, false).GetVectorOfFeatures(members);
    ASSERT_TRUE(inherited);
    EXPECT_EQ(Numbers(members), (std::vector<int32_t>{770}));
    EXPECT_GT(caps.GetCapabilitiesChangeCount(), count);
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 0u);
    // Asked again, the answer is cached again.
    EXPECT_TRUE(caps.IsSupported(foldInBooklet, true, false));
    EXPECT_EQ(caps.GetNumberOfCachedSupportedAnswers(), 1u);
}

namespace {

std::vector<FeatureId> Features(std::initializer_list<const char16_t*> names)
{
    std::vector<FeatureId> features;
    for (const char16_t* name : names)
        features.push_back(F(name));
    return features;
}

// A change of the capabilities made between two asks, and the membership of
// one feature in a context's supported list before and after it.
struct HeldListChange {
    const char* name;
    std::function<void(CapsModel&)> change;
    FeatureIdWithContext context;
    const char16_t* member;
    bool before;
    bool after;
};

// The lists the changes start from: the job level supports the booklet and
// the front cover, the front cover the booklet, the booklet its fold type.
void AddHeldListsOfTheChanges(CapsModel& m)
{
    m.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Features({u"booklet-making", u"cover-front"}),
                                                true);
    m.caps.AddListOfFeaturesSupportedCapability(Ctx({u"cover-front"}), Features({u"booklet-making"}), true);
    m.caps.AddListOfFeaturesSupportedCapability(Ctx({u"booklet-making"}), Features({u"booklet-fold-type"}), true);
}

}  // namespace

TEST(HeldSupportedLists, EveryChangeBetweenTwoAsksIsSeen)
{
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making"});
    const HeldListChange cases[] = {
        {"member merged in",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true); },
         booklet, u"booklet-trim-width", false, true},
        {"member removed",
         [&](CapsModel& m) { m.caps.RemoveFeatureCapability(Ctx({u"booklet-making", u"booklet-fold-type"})); },
         booklet, u"booklet-fold-type", true, false},
        {"list replaced in the store",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          Features({u"booklet-trim-width"}));
         },
         booklet, u"booklet-fold-type", true, false},
        {"list emptied in the store",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          {});
         },
         booklet, u"booklet-fold-type", true, false},
        {"inherited list emptied where it is kept",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          {});
         },
         nested, u"booklet-fold-type", true, false},
        {"inherited list replaced by one of its own",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(nested, Features({u"booklet-trim-width"}), false); },
         nested, u"booklet-fold-type", true, false},
        {"inherited list changed where it is kept",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true); },
         nested, u"booklet-trim-width", false, true},
        {"collection's capabilities copied over",
         [&](CapsModel& m) { m.caps.CopyListOfAttributesCapabilities(cover, booklet); },
         booklet, u"booklet-fold-type", true, false},
    };
    for (const HeldListChange& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel m;
        AddHeldListsOfTheChanges(m);
        const FeatureId member = F(c.member);
        EXPECT_EQ(m.caps.IsFeatureSupportedInParent(c.context, member, false, false), c.before);
        // The list was read once and is held: the second ask answers alike.
        EXPECT_GT(m.caps.GetNumberOfHeldSupportedLists(), 0u);
        EXPECT_EQ(m.caps.IsFeatureSupportedInParent(c.context, member, false, false), c.before);
        const uint64_t count = m.caps.GetCapabilitiesChangeCount();
        ASSERT_TRUE(m.caps.IsSupportedListHeld(c.context));
        c.change(m);
        EXPECT_GT(m.caps.GetCapabilitiesChangeCount(), count);
        // The list asked about is read again, not answered from what was held.
        EXPECT_FALSE(m.caps.IsSupportedListHeld(c.context));
        EXPECT_EQ(m.caps.IsFeatureSupportedInParent(c.context, member, false, false), c.after);
        EXPECT_EQ(m.caps.IsSupported(FeatureIdWithContext(c.context, member), false, false), c.after);
    }
}

// A supported list is only ever found among the lists of its own feature: a
// change of one feature's lists leaves the held lists of the others held,
// and a change that leaves every supported list as it was keeps them all.
// Whatever is held or read again, every answer follows the store.
TEST(HeldSupportedLists, OnlyTheChangedFeaturesListsAreReadAgain)
{
    const FeatureIdWithContext root;
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making"});
    struct Asked {
        const FeatureIdWithContext* context;
        const char16_t* member;
    };
    // The root's list (feature 2), the cover's and the booklet's, the last
    // also inherited inside the cover.
    const Asked asked[] = {{&root, u"booklet-trim-width"},
                           {&cover, u"booklet-making"},
                           {&booklet, u"booklet-trim-width"},
                           {&nested, u"booklet-trim-width"}};
    struct Case {
        const char* name;
        std::function<void(CapsModel&)> change;
        // Per asked context: held after the change, and the answer then.
        std::array<bool, 4> held;
        std::array<bool, 4> after;
    };
    const Case cases[] = {
        {"the root's list merged",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(root, Features({u"booklet-trim-width"}), true); },
         {false, true, true, true},
         {true, true, false, false}},
        {"the booklet's list merged",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true); },
         {true, true, false, false},
         {false, true, true, true}},
        {"the booklet's list merged one feature at a time",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, F(u"booklet-trim-width"), true); },
         {true, true, false, false},
         {false, true, true, true}},
        {"the booklet's list merged with a member it holds",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-fold-type"}), true); },
         {true, true, true, true},
         {false, true, false, false}},
        {"the booklet's list merged one feature at a time with a member it holds",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, F(u"booklet-fold-type"), true); },
         {true, true, true, true},
         {false, true, false, false}},
        {"a list of its own for the booklet in the cover",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(nested, Features({u"booklet-trim-width"}), false); },
         {true, true, false, false},
         {false, true, false, true}},
        {"the cover's list replaced",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(cover, Features({u"booklet-trim-width"}), false); },
         {true, false, true, true},
         {false, false, false, false}},
        {"the booklet's required list written",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesRequiredCapability(booklet, Features({u"booklet-fold-type"}), false); },
         {true, true, true, true},
         {false, true, false, false}},
        {"the booklet's user-definable list written",
         [&](CapsModel& m) {
             m.caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, Features({u"booklet-fold-type"}), false);
         },
         {true, true, true, true},
         {false, true, false, false}},
        {"a list written in the store itself",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          Features({u"booklet-trim-width"}));
         },
         {true, true, false, false},
         {false, true, true, true}},
        {"the store's answers forgotten",
         [&](CapsModel& m) { m.caps.ClearSupportedAnswers(); },
         {false, false, false, false},
         {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel m;
        AddHeldListsOfTheChanges(m);
        for (const Asked& a : asked)
            m.caps.IsFeatureSupportedInParent(*a.context, F(a.member), false, false);
        for (const Asked& a : asked)
            ASSERT_TRUE(m.caps.IsSupportedListHeld(*a.context));
        c.change(m);
        for (size_t i = 0; i < std::size(asked); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.caps.IsSupportedListHeld(*asked[i].context), c.held[i]);
            EXPECT_EQ(m.caps.IsFeatureSupportedInParent(*asked[i].context, F(asked[i].member), false, false), c.after[i]);
        }
    }
}

// With copying on, a list found by inheritance is copied to the place that
// asked: a later change where it was found is not the asking place's.
TEST(HeldSupportedLists, ACopiedListKeepsItsOwnMembers)
{
    CapsModel m;
    AddHeldListsOfTheChanges(m);
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making"});
    const FeatureId trim = F(u"booklet-trim-width");
    EXPECT_FALSE(m.caps.IsFeatureSupportedInParent(booklet, trim, false, false));
    m.caps.EnableCopyingOfInheritedCapabilities();
    EXPECT_FALSE(m.caps.IsFeatureSupportedInParent(nested, trim, false, false));
    EXPECT_FALSE(m.caps.IsSupportedListHeld(booklet));
    m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true);
    EXPECT_TRUE(m.caps.IsFeatureSupportedInParent(booklet, trim, false, false));
    EXPECT_FALSE(m.caps.IsFeatureSupportedInParent(nested, trim, false, false));
    EXPECT_TRUE(m.caps.IsFeatureSupportedInParent(nested, F(u"booklet-fold-type"), false, false));
}

// The membership test of a supported-features list answers what a copy of
// the list would: between two asks every kind of change of the capabilities
// is seen, at the job level, at a collection and where the list is inherited.
TEST(HeldSupportedLists, MembershipFollowsEveryChangeBetweenTwoAsks)
{
    const FeatureIdWithContext job;
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    const FeatureIdWithContext nested = Ctx({u"cover-front", u"booklet-making"});
    const HeldListChange cases[] = {
        {"job level: one member merged in",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(job, F(u"booklet-trim-width"), true); }, job,
         u"booklet-trim-width", false, true},
        {"job level: members merged in",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(job, Features({u"booklet-trim-width"}), true); },
         job, u"booklet-trim-width", false, true},
        {"job level: list replaced",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(job, Features({u"booklet-trim-width"}), false); },
         job, u"cover-front", true, false},
        {"job level: member removed",
         [&](CapsModel& m) { m.caps.RemoveFeatureCapability(cover); }, job, u"cover-front", true, false},
        {"job level: list replaced in the store",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(
                 CapabilityIdWithContext(FeatureIdWithContext(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)),
                                         CAPTYPE_SUPPORTED_FEATURES),
                 Features({u"booklet-trim-width"}));
         },
         job, u"booklet-making", true, false},
        {"job level: answers cleared",
         [&](CapsModel& m) { m.caps.ClearSupportedAnswers(); }, job, u"booklet-making", true, true},
        {"collection: member merged in",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true); },
         booklet, u"booklet-trim-width", false, true},
        {"collection: capabilities copied over",
         [&](CapsModel& m) { m.caps.CopyListOfAttributesCapabilities(cover, booklet); }, booklet,
         u"booklet-fold-type", true, false},
        {"inherited list changed where it is kept",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-trim-width"}), true); },
         nested, u"booklet-trim-width", false, true},
        {"list emptied in the store",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          {});
         },
         booklet, u"booklet-fold-type", true, false},
        {"inherited list emptied where it is kept",
         [&](CapsModel& m) {
             m.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(booklet, CAPTYPE_SUPPORTED_FEATURES),
                                                          {});
         },
         nested, u"booklet-fold-type", true, false},
        {"inherited list replaced by one of its own",
         [&](CapsModel& m) { m.caps.AddListOfFeaturesSupportedCapability(nested, Features({u"booklet-trim-width"}), false); },
         nested, u"booklet-fold-type", true, false},
    };
    for (const HeldListChange& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel m;
        AddHeldListsOfTheChanges(m);
        const FeatureId member = F(c.member);
        const auto copied = [&] { return m.caps.GetSupportedFeatures(c.context, true).IsFeatureIdInAnySet(member); };
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(m.caps.IsFeatureInSupportedFeatures(c.context, member, true), c.before) << ask;
            EXPECT_EQ(copied(), c.before) << ask;
        }
        c.change(m);
        EXPECT_EQ(m.caps.IsFeatureInSupportedFeatures(c.context, member, true), c.after);
        EXPECT_EQ(copied(), c.after);
        EXPECT_EQ(m.caps.IsFeatureInSupportedFeatures(c.context, member, true), c.after);
    }
}

TEST(HeldSupportedLists, TwoModelsKeepTheirOwn)
{
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    CapsModel a;
    CapsModel b;
    for (CapsModel* m : {&a, &b})
        m->caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-making")},
                                                     true);
    a.caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
    b.caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, true);
    const FeatureId fold = F(u"booklet-fold-type");
    const FeatureId trim = F(u"booklet-trim-width");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(a.caps.IsFeatureSupportedInParent(booklet, fold, false, false));
        EXPECT_FALSE(b.caps.IsFeatureSupportedInParent(booklet, fold, false, false));
        EXPECT_FALSE(a.caps.IsFeatureSupportedInParent(booklet, trim, false, false));
        EXPECT_TRUE(b.caps.IsFeatureSupportedInParent(booklet, trim, false, false));
    }
}

TEST_F(Capabilities, SupportedListWritesAnswerWhetherTheyChanged)
{
    EXPECT_FALSE(caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{}, true));
    EXPECT_TRUE(caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true));
    EXPECT_FALSE(caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true));
    EXPECT_TRUE(caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, true));
    std::vector<FeatureId> members;
    caps.GetSupportedFeaturesReference(booklet, nullptr, nullptr, false, false, false).GetVectorOfFeatures(members);
    EXPECT_EQ(Numbers(members), (std::vector<int32_t>{770, 759}));
    // Without merge the list is replaced.
    EXPECT_TRUE(caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, false));
    caps.GetSupportedFeaturesReference(booklet, nullptr, nullptr, false, false, false).GetVectorOfFeatures(members);
    EXPECT_EQ(Numbers(members), (std::vector<int32_t>{759}));
    // A feature that is no collection has no list.
    EXPECT_TRUE(caps.GetSupportedFeaturesReference(foldAtRoot, nullptr, nullptr, false, true, false).IsEmpty());
}

// A merge into a context without a supported list of its own copies the
// inherited list there first; one into a list held in its own place (empty
// or not) takes the new members alone.
TEST_F(Capabilities, SupportedListMergesStartFromTheInheritedOrTheHeldList)
{
    const FeatureIdWithContext front = Ctx({u"cover-front", u"booklet-making"});
    const FeatureIdWithContext back = Ctx({u"cover-back", u"booklet-making"});
    Support(booklet, {u"booklet-fold-type"});
    const auto held = [&](const FeatureIdWithContext& context) {
        std::vector<FeatureId> members;
        caps.GetSupportedFeaturesReference(context, nullptr, nullptr, false, false, false).GetVectorOfFeatures(members);
        return Numbers(members);
    };
    ASSERT_TRUE(held(front).empty());
    ASSERT_EQ(held(booklet), (std::vector<int32_t>{770}));
    model.Capabilities().SetListOfFeaturesFromVector(CapabilityIdWithContext(back, CAPTYPE_SUPPORTED_FEATURES), {});
    ASSERT_TRUE(StoredAt(back, CAPTYPE_SUPPORTED_FEATURES));

    EXPECT_TRUE(caps.AddListOfFeaturesSupportedCapability(front, Features({u"booklet-trim-width"}), true));
    EXPECT_EQ(held(front), (std::vector<int32_t>{770, 759}));
    EXPECT_TRUE(caps.AddListOfFeaturesSupportedCapability(back, Features({u"booklet-trim-width"}), true));
    EXPECT_EQ(held(back), (std::vector<int32_t>{759}));
    // The list copied from stays as it was; a second merge adds to the copy.
    EXPECT_EQ(held(booklet), (std::vector<int32_t>{770}));
    Support(booklet, {u"booklet-trim-width"});
    EXPECT_EQ(held(booklet), (std::vector<int32_t>{770, 759}));
    EXPECT_FALSE(caps.AddListOfFeaturesSupportedCapability(front, Features({u"booklet-fold-type"}), true));
    EXPECT_EQ(held(front), (std::vector<int32_t>{770, 759}));
}

TEST_F(Capabilities, RequiredListsInheritOnlyBetweenContextsSharingMembers)
{
    // The required list of the root ("attributes-required") is the general one.
    caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-fold-type")},
                                             false);
    Support(FeatureIdWithContext(), {u"booklet-making"});
    Support(booklet, {u"booklet-fold-type"});
    // The root supports nothing that booklet-making supports.
    EXPECT_FALSE(caps.IsFeatureRequired(foldInBooklet, false));

    // Once both support a member, the required list passes on.
    Support(FeatureIdWithContext(), {u"booklet-fold-type"});
    EXPECT_TRUE(caps.IsFeatureRequired(foldInBooklet, false));
    // Without a parent a maybe-required feature is not required.
    EXPECT_FALSE(caps.IsFeatureRequired(Ctx({u"booklet-trim-width"}), false));
    // Always and never, and the root.
    EXPECT_TRUE(caps.IsFeatureRequired(Ctx({u"kdrv-print-kpif"}), false));
    EXPECT_FALSE(caps.IsFeatureRequired(Ctx({u"media-info"}), false));
    EXPECT_TRUE(caps.IsFeatureRequired(FeatureIdWithContext(), false));

    const auto required = caps.GetRequiredChildFeatures(booklet);
    ASSERT_EQ(required->size(), 1u);
    EXPECT_EQ((*required)[0]->GetFeatureEnum(), 770);
}

// The required members come in the order of the collection's supported
// list (not the order of the feature numbers), whether the required list
// is the collection's own or inherited from the root; a supported member
// the required list does not name is left out.
TEST(CapabilitiesRequiredChildren, FollowTheSupportedListsOrder)
{
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const int32_t fold = F(u"booklet-fold-type").GetFeatureEnum();
    const int32_t trim = F(u"booklet-trim-width").GetFeatureEnum();
    ASSERT_GT(fold, trim);
    for (const bool inherited : {false, true}) {
        SCOPED_TRACE(inherited);
        CapsModel m;
        CapabilitiesManager& caps = m.caps;
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-making"), F(u"booklet-fold-type")}, true);
        // Merged one at a time, the list holds them in this order.
        for (const char16_t* member : {u"booklet-fold-type", u"adjust-bw-darkness-value", u"booklet-trim-width"})
            caps.AddListOfFeaturesSupportedCapability(booklet, F(member), true);
        caps.AddListOfFeaturesRequiredCapability(inherited ? FeatureIdWithContext() : booklet,
                                                 std::vector<FeatureId>{F(u"booklet-trim-width"), F(u"booklet-fold-type")},
                                                 false);
        std::vector<int32_t> required;
        for (const auto& member : *caps.GetRequiredChildFeatures(booklet))
            required.push_back(member->GetFeatureEnum());
        EXPECT_EQ(required, (std::vector<int32_t>{fold, trim}));
    }
}

// The required members of a context are held until the capabilities
// change: a change of its required list or of its supported list shows in
// the next answer.
TEST_F(Capabilities, RequiredChildFeaturesFollowChangesOfEitherList)
{
    Support(FeatureIdWithContext(), {u"booklet-making"});
    Support(booklet, {u"booklet-fold-type", u"booklet-trim-width"});
    caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
    const auto required = [&] {
        std::vector<int32_t> out;
        for (const auto& member : *caps.GetRequiredChildFeatures(booklet))
            out.push_back(member->GetFeatureEnum());
        std::sort(out.begin(), out.end());
        return out;
    };
    const int32_t fold = F(u"booklet-fold-type").GetFeatureEnum();
    const int32_t trim = F(u"booklet-trim-width").GetFeatureEnum();

    EXPECT_EQ(required(), std::vector<int32_t>{fold});
    EXPECT_EQ(caps.GetNumberOfHeldRequiredChildren(), 1u);
    EXPECT_EQ(caps.GetRequiredChildFeatures(booklet).get(), caps.GetRequiredChildFeatures(booklet).get());

    caps.AddListOfFeaturesRequiredCapability(booklet, F(u"booklet-trim-width"), true);
    EXPECT_EQ(required(), (std::vector<int32_t>{std::min(fold, trim), std::max(fold, trim)}));

    caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, false);
    EXPECT_EQ(required(), std::vector<int32_t>{trim});

    caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
    EXPECT_TRUE(required().empty());
}

// A membership test of a required or user-definable list answers from the
// list as it is now: after a replacement, a merge, an emptied list, and for
// a list inherited from the root.
TEST_F(Capabilities, MembershipOfMemberListsFollowsTheirWrites)
{
    Support(FeatureIdWithContext(), {u"booklet-making", u"booklet-fold-type", u"booklet-trim-width"});
    Support(booklet, {u"booklet-fold-type", u"booklet-trim-width"});
    const FeatureId fold = F(u"booklet-fold-type");
    const FeatureId trim = F(u"booklet-trim-width");
    const FeatureIdWithContext trimInBooklet(booklet, trim);
    const auto members = [&] {
        return std::vector<bool>{caps.IsFeatureUserDefinable(booklet, fold, false),
                                 caps.IsFeatureUserDefinable(booklet, trim, false),
                                 caps.IsFeatureRequired(foldInBooklet, false),
                                 caps.IsFeatureRequired(trimInBooklet, false)};
    };
    EXPECT_EQ(members(), (std::vector<bool>{false, false, false, false}));

    // Inherited from the root.
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(FeatureIdWithContext(), std::vector<FeatureId>{trim},
                                                                 false);
    caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), std::vector<FeatureId>{fold}, false);
    EXPECT_EQ(members(), (std::vector<bool>{false, true, true, false}));

    // The collection's own lists, replaced, merged and emptied.
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, std::vector<FeatureId>{fold}, false);
    caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{trim}, false);
    EXPECT_EQ(members(), (std::vector<bool>{true, false, false, true}));
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, trim, true);
    caps.AddListOfFeaturesRequiredCapability(booklet, fold, true);
    EXPECT_EQ(members(), (std::vector<bool>{true, true, true, true}));
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, std::vector<FeatureId>{}, false);
    caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{}, false);
    EXPECT_EQ(members(), (std::vector<bool>{false, false, false, false}));
}

// The memberships of required and user-definable lists, and a parent's
// support taken from its held answer, are held only while nothing they
// rest on has changed: a list written straight into the store (its report
// reaches the manager), the collection's own support withdrawn, and the
// collection or a member made a status feature at run time are each
// followed by the next answer.
TEST(HeldMemberships, FollowEveryChangeTheyRestOn)
{
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureId fold = F(u"booklet-fold-type");
    const FeatureId trim = F(u"booklet-trim-width");
    const FeatureIdWithContext foldInBooklet(booklet, fold);
    const FeatureIdWithContext trimInBooklet(booklet, trim);
    struct Answers {
        bool foldRequired;
        bool trimRequired;
        bool foldDefinable;
        bool foldSupported;
    };
    struct Case {
        const char* name;
        std::function<void(CapabilitiesManager&)> change;
        Answers after;
    };
    const Case cases[] = {
        {"required list written into the store",
         [&](CapabilitiesManager& c) {
             c.GetCapabilitiesSettings().SetListOfFeaturesFromVector(
                 CapabilityIdWithContext(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES)), {trim});
         },
         {false, true, true, true}},
        {"user-definable list written into the store",
         [&](CapabilitiesManager& c) {
             c.GetCapabilitiesSettings().SetListOfFeaturesFromVector(
                 CapabilityIdWithContext(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_USER_DEFINABLE)), {trim});
         },
         {true, false, false, true}},
        {"member dropped from the collection's supported list",
         [&](CapabilitiesManager& c) {
             c.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{trim}, false);
         },
         {true, false, true, false}},
        {"collection made a status feature",
         [&](CapabilitiesManager&) {
             ChangeEntryProperties(F(u"booklet-making"),
                                   [](FeatureProperties& properties) { properties.status = E_IS_STATUS; });
         },
         {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // A thread of its own: the vocabulary changed at run time is the thread's.
        std::thread([&] {
            SCOPED_TRACE(c.name);
            CapsModel m;
            CapabilitiesManager& caps = m.caps;
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                      std::vector<FeatureId>{F(u"booklet-making")}, true);
            caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{fold, trim}, true);
            caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{fold}, false);
            caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, std::vector<FeatureId>{fold}, false);
            const auto answers = [&] {
                return Answers{caps.IsFeatureRequired(foldInBooklet, false), caps.IsFeatureRequired(trimInBooklet, false),
                               caps.IsFeatureUserDefinable(booklet, fold, false),
                               caps.IsFeatureSupportedInParent(booklet, fold, false, true)};
            };
            // Asked twice: the second answers come from what is held.
            for (int round = 0; round < 2; ++round) {
                const Answers before = answers();
                ASSERT_TRUE(before.foldRequired && !before.trimRequired && before.foldDefinable && before.foldSupported);
            }
            ASSERT_TRUE(caps.IsSupported(booklet, true, true));
            c.change(caps);
            const Answers after = answers();
            EXPECT_EQ(after.foldRequired, c.after.foldRequired);
            EXPECT_EQ(after.trimRequired, c.after.trimRequired);
            EXPECT_EQ(after.foldDefinable, c.after.foldDefinable);
            EXPECT_EQ(after.foldSupported, c.after.foldSupported);
        }).join();
    }
}

// A required or user-definable list inherited while copying is off is
// copied into the collection by the first membership test after copying
// is switched on, though the same test was answered before.
TEST_F(Capabilities, MembershipTestsCopyInheritedListsOnceCopyingIsOn)
{
    const FeatureId fold = F(u"booklet-fold-type");
    Support(FeatureIdWithContext(), {u"booklet-making", u"booklet-fold-type"});
    Support(booklet, {u"booklet-fold-type", u"booklet-trim-width"});
    caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), std::vector<FeatureId>{fold}, false);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(FeatureIdWithContext(), std::vector<FeatureId>{fold},
                                                                 false);
    const CapabilityIdWithContext required(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES));
    const CapabilityIdWithContext definable(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_USER_DEFINABLE));
    const auto stored = [&](const CapabilityIdWithContext& list) {
        int code = Settings::E_ABSENT;
        model.Capabilities().GetAttributeValueCopy(list, code);
        return code != Settings::E_ABSENT;
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(caps.IsFeatureRequired(foldInBooklet, false));
        EXPECT_TRUE(caps.IsFeatureUserDefinable(booklet, fold, false));
    }
    EXPECT_FALSE(stored(required));
    EXPECT_FALSE(stored(definable));

    caps.EnableCopyingOfInheritedCapabilities();
    EXPECT_TRUE(caps.IsFeatureRequired(foldInBooklet, false));
    EXPECT_TRUE(caps.IsFeatureUserDefinable(booklet, fold, false));
    EXPECT_TRUE(stored(required));
    EXPECT_TRUE(stored(definable));
}

// A merge into a collection's required or user-definable list while the
// model is built (copying of inherited capabilities off) starts from the
// collection's own list; once copying is on, the inherited list is copied
// into the collection first and the merge adds to it.
TEST(CapabilitiesMemberLists, MergesStartFromTheInheritedListOnlyWithCopyingOn)
{
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureId fold = F(u"booklet-fold-type");
    const FeatureId trim = F(u"booklet-trim-width");
    struct Case {
        const char* name;
        bool copying;
        std::vector<int32_t> members;
    };
    const Case cases[] = {
        {"copying off", false, {trim.GetFeatureEnum()}},
        {"copying on", true, {fold.GetFeatureEnum(), trim.GetFeatureEnum()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel m;
        m.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    Features({u"booklet-making", u"booklet-fold-type",
                                                              u"booklet-trim-width"}),
                                                    true);
        m.caps.AddListOfFeaturesSupportedCapability(booklet, Features({u"booklet-fold-type", u"booklet-trim-width"}),
                                                    true);
        m.caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), std::vector<FeatureId>{fold}, false);
        m.caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(FeatureIdWithContext(),
                                                                     std::vector<FeatureId>{fold}, false);
        if (c.copying)
            m.caps.EnableCopyingOfInheritedCapabilities();
        m.caps.AddListOfFeaturesRequiredCapability(booklet, trim, true);
        m.caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, trim, true);
        std::vector<FeatureId> required;
        m.caps.GetRequiredFeatures(booklet).GetVectorOfFeatures(required);
        EXPECT_EQ(Numbers(required), c.members);
        std::vector<FeatureId> definable;
        m.caps.GetUserDefinableFeatures(booklet).GetVectorOfFeatures(definable);
        EXPECT_EQ(Numbers(definable), c.members);
        // The general lists stay as they were.
        std::vector<FeatureId> general;
        m.caps.GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(general);
        EXPECT_EQ(Numbers(general), std::vector<int32_t>{fold.GetFeatureEnum()});
    }
}

// The held lists (supported lists, supported members, required children)
// stay through a change that leaves every list of features in the store as
// it was: a value capability written, or the status feature manager's quiet
// report of status features. Any other report drops them, and the next
// answer reads the store again.
TEST_F(Capabilities, HeldListsStayOnlyThroughChangesOutsideTheLists)
{
    SharedFeatureIdSet status;
    status.Insert(F(u"job-copies"));
    SharedFeatureIdSet member;
    member.Insert(F(u"booklet-trim-width"));
    const CapabilityIdWithContext list(booklet, CAPTYPE_SUPPORTED_FEATURES);
    struct Case {
        const char* name;
        std::function<void(CapabilitiesManager&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"options written", [&](CapabilitiesManager& c) { c.AddOptionsCapability(foldInBooklet, {kConvex}, false); },
         true},
        {"dimension range written",
         [&](CapabilitiesManager& c) {
             c.AddDimensionRangeCapability(Ctx({u"booklet-making", u"booklet-trim-width"}),
                                           Dimension(1.0, Dimension::UNITS_INCHES), Dimension(9.0, Dimension::UNITS_INCHES));
         },
         true},
        {"quiet report of a status feature",
         [&](CapabilitiesManager& c) { c.ReportListOfFeaturesChanges(list, status, SharedFeatureIdSet(), true); }, true},
        {"report of a status feature that is not quiet",
         [&](CapabilitiesManager& c) { c.ReportListOfFeaturesChanges(list, status, SharedFeatureIdSet(), false); },
         false},
        {"quiet report of a feature that is no status feature",
         [&](CapabilitiesManager& c) { c.ReportListOfFeaturesChanges(list, member, SharedFeatureIdSet(), true); }, false},
        {"supported list written",
         [&](CapabilitiesManager& c) {
             c.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel m;
        CapabilitiesManager& caps = m.caps;
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"booklet-making")},
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(
            booklet, std::vector<FeatureId>{F(u"booklet-fold-type"), F(u"booklet-trim-width")}, true);
        caps.AddListOfFeaturesRequiredCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
        const FeatureId fold = F(u"booklet-fold-type");
        EXPECT_TRUE(caps.IsFeatureSupportedInParent(booklet, fold, false, false));
        EXPECT_TRUE(caps.IsFeatureInSupportedFeatures(booklet, fold, false));
        const auto required = caps.GetRequiredChildFeatures(booklet);
        ASSERT_EQ(required->size(), 1u);
        ASSERT_GT(caps.GetNumberOfHeldSupportedLists(), 0u);
        ASSERT_EQ(caps.GetNumberOfHeldRequiredChildren(), 1u);

        const uint64_t count = caps.GetCapabilitiesChangeCount();
        c.change(caps);
        EXPECT_GT(caps.GetCapabilitiesChangeCount(), count);
        EXPECT_EQ(caps.GetNumberOfHeldSupportedLists() > 0, c.kept);
        EXPECT_EQ(caps.GetNumberOfHeldRequiredChildren(), c.kept ? 1u : 0u);
        EXPECT_EQ(caps.GetRequiredChildFeatures(booklet).get() == required.get(), c.kept);
        // The answers are the store's: the replaced list no longer names the fold.
        const bool replaced = std::string(c.name) == "supported list written";
        EXPECT_EQ(caps.IsFeatureSupportedInParent(booklet, fold, false, false), !replaced);
        EXPECT_EQ(caps.IsFeatureInSupportedFeatures(booklet, fold, false), !replaced);
        EXPECT_EQ(caps.GetRequiredChildFeatures(booklet)->size(), replaced ? 0u : 1u);
    }
}

TEST_F(Capabilities, ReadOnlyByCapabilities)
{
    Support(FeatureIdWithContext(), {u"booklet-making"});
    Support(booklet, {u"booklet-fold-type", u"booklet-trim-width", u"adjust-bw-darkness-value"});
    caps.AddListOfFeaturesRequiredCapability(
        booklet, std::vector<FeatureId>{F(u"booklet-fold-type"), F(u"booklet-trim-width"), F(u"adjust-bw-darkness-value")}, false);

    caps.AddOptionsCapability(foldInBooklet, {kConvex}, false);
    EXPECT_TRUE(caps.IsReadOnlyFeature(foldInBooklet, false));
    caps.AddOptionsCapability(foldInBooklet, {kSingleConvex}, true);
    EXPECT_FALSE(caps.IsReadOnlyFeature(foldInBooklet, false));
    // One option but user-definable: not read-only.
    caps.AddOptionsCapability(foldInBooklet, {kConvex}, false);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(booklet, F(u"booklet-fold-type"), false);
    EXPECT_FALSE(caps.IsReadOnlyFeature(foldInBooklet, false));

    // A required integer or dimension feature without a stored range reads
    // as two equal bounds, so it counts as read-only.
    const FeatureIdWithContext darkness = Ctx({u"booklet-making", u"adjust-bw-darkness-value"});
    const FeatureIdWithContext width = Ctx({u"booklet-making", u"booklet-trim-width"});
    EXPECT_TRUE(caps.IsReadOnlyFeature(darkness, false));
    EXPECT_TRUE(caps.IsReadOnlyFeature(width, false));
    caps.AddIntegerRangeCapability(darkness, 0, 10);
    EXPECT_FALSE(caps.IsReadOnlyFeature(darkness, false));
    caps.AddDimensionRangeCapability(width, Dimension(1, Dimension::UNITS_MMS), Dimension(2, Dimension::UNITS_MMS));
    EXPECT_FALSE(caps.IsReadOnlyFeature(width, false));

    // Status, immutable and code-driven features are read-only whatever the capabilities.
    EXPECT_TRUE(caps.IsReadOnlyFeature(Ctx({u"administrator-location"}), false));
    EXPECT_TRUE(caps.IsReadOnlyFeature(Ctx({u"creator-name-attributes"}), false));
    EXPECT_TRUE(caps.IsReadOnlyFeature(Ctx({u"kdrv-ui-display-color-access-pin"}), false));
    // A read-only model: everything.
    CapabilitiesManager readOnly(model.services, DM_MODE_DOC_AND_DEVICE, true, model.changes, model.events);
    EXPECT_TRUE(readOnly.IsReadOnlyFeature(Ctx({u"media-info"}), false));
}

TEST_F(Capabilities, PrintedInJobTicketByTheListOfFeature286)
{
    const FeatureIdWithContext fold = foldAtRoot;
    // No list of 286 at the root: an absent list counts as yes.
    EXPECT_TRUE(caps.IsPrintedKpifCapableFeature(fold));
    caps.AddListOfFeaturesSupportedCapability(Ctx({u"kdrv-print-kpif"}), std::vector<FeatureId>{F(u"booklet-trim-width")}, false);
    EXPECT_FALSE(caps.IsPrintedKpifCapableFeature(fold));
    caps.AddListOfFeaturesSupportedCapability(Ctx({u"kdrv-print-kpif"}), std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
    EXPECT_TRUE(caps.IsPrintedKpifCapableFeature(fold));
    // Not a print feature of the vocabulary: never.
    EXPECT_FALSE(caps.IsPrintedKpifCapableFeature(Ctx({u"media-key"})));
    EXPECT_TRUE(caps.IsExportKpifCapableFeature(Ctx({u"media-key"})));
    EXPECT_TRUE(caps.IsImportKpifCapableFeature(Ctx({u"media-key"})));
}

TEST_F(Capabilities, RangesCharactersAndRemovals)
{
    const FeatureIdWithContext darkness = Ctx({u"adjust-bw-darkness-value"});
    int32_t lower = -1;
    int32_t upper = -1;
    EXPECT_FALSE(caps.GetIntegerRange(darkness, lower, upper));
    EXPECT_EQ(lower, -1);
    caps.AddIntegerRangeCapability(darkness, 2, 9);
    EXPECT_TRUE(caps.GetIntegerRange(darkness, lower, upper));
    EXPECT_EQ(lower, 2);
    EXPECT_EQ(upper, 9);

    caps.AddOptionsCapability(foldAtRoot, {kConvex, kSingleConvex, kSingleConcave}, false);
    caps.RemoveOptionsCapability(foldAtRoot, {kSingleConvex});
    std::vector<ValueId> options;
    caps.GetOptions(foldAtRoot, options);
    EXPECT_EQ(options, (std::vector<ValueId>{kConvex, kSingleConcave}));

    // Writes for status features are ignored; their reads come from the
    // status feature manager, absent here.
    const FeatureIdWithContext status = Ctx({u"administrator-location"});
    caps.AddIsSupportedCapability(status, true);
    bool found = true;
    EXPECT_FALSE(caps.GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(status, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(StoredAt(status, CAPTYPE_IS_SUPPORTED));

    // A capability the vocabulary lacks for the feature reads as absent.
    Dimension low;
    Dimension high;
    EXPECT_FALSE(caps.GetDimensionRange(darkness, low, high));
    EXPECT_FALSE(caps.GetOptions(darkness, options));
    std::vector<Resolution> resolutions;
    caps.GetResolutions(darkness, resolutions, &found);
    EXPECT_FALSE(found);

    std::vector<FeatureId> none{F(u"media-info")};
    caps.GetFeaturesWithCapabilities(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(Capabilities, AliasesTakeTheTargetsCapabilities)
{
    const FeatureIdWithContext target = foldAtRoot;
    const FeatureIdWithContext alias = Ctx({u"booklet-making", u"booklet-fold-type"});
    const FeatureIdWithContext other = Ctx({u"booklet-making-context", u"booklet-fold-type"});
    Support(FeatureIdWithContext(), {u"booklet-making", u"booklet-making-context"});
    Support(booklet, {u"booklet-fold-type"});
    caps.AddOptionsCapability(target, {kConvex, kSingleConcave}, false);
    const size_t subjects = model.changes.GetNumberOfExactSubjects();

    caps.AddCapabilitiesAlias(alias, target);
    EXPECT_TRUE(StoredAt(alias, CAPTYPE_SUPPORTED_VALUES));
    FeatureIdWithContext found;
    ASSERT_TRUE(caps.GetCapabilitiesAlias(alias, found));
    EXPECT_EQ(found, target);
    EXPECT_GT(model.changes.GetNumberOfExactSubjects(), subjects);

    // Writes to the alias go to the target.
    caps.AddOptionsCapability(alias, {kSingleConvex}, true);
    std::vector<ValueId> options;
    caps.GetOptions(target, options);
    EXPECT_EQ(options.size(), 3u);

    // Two aliases of one target: removing one keeps the registration.
    caps.AddCapabilitiesAlias(other, target);
    caps.RemoveCapabilitiesAlias(other);
    EXPECT_GT(model.changes.GetNumberOfExactSubjects(), subjects);
    // Re-aliasing the same context replaces the old pair.
    caps.AddCapabilitiesAlias(alias, target);
    EXPECT_EQ(caps.GetNumberOfAliases(), 1u);
    EXPECT_GT(model.changes.GetNumberOfExactSubjects(), subjects);
    // Removing the last alias withdraws the target's registration.
    caps.RemoveCapabilitiesAlias(alias);
    EXPECT_EQ(caps.GetNumberOfAliases(), 0u);
    EXPECT_FALSE(caps.GetCapabilitiesAlias(alias, found));
    EXPECT_EQ(model.changes.GetNumberOfExactSubjects(), subjects);
}

TEST_F(Capabilities, ListChangeKinds)
{
    const FeatureId fold = F(u"booklet-fold-type");        // required policy 23
    const FeatureId pin = F(u"kdrv-print-kpif");           // required always
    SharedFeatureIdSet both;
    both.Insert(fold);
    both.Insert(pin);
    SharedFeatureIdSet none;

    struct Case {
        const char* name;
        CapabilityIdWithContext capability;
        bool added;
        std::vector<int32_t> kinds;  // the non-empty change kinds
    };
    const CapabilityIdWithContext supported(booklet, CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext required(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES));
    const CapabilityIdWithContext definable(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_USER_DEFINABLE));
    const CapabilityIdWithContext kpif(Ctx({u"kdrv-print-kpif"}), CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext values(foldAtRoot, CAPTYPE_SUPPORTED_VALUES);
    const Case cases[] = {
        {"supported gained", supported, true, {22007, 22008, 22009}},
        {"supported lost", supported, false, {22007}},
        {"required", required, true, {22008}},
        {"user-definable", definable, true, {22009}},
        {"feature 286", kpif, true, {}},
        {"not a list of features", values, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IListOfFeaturesNotifier::ChangeMap changes;
        caps.CollectListOfFeaturesChanges(c.capability, c.added ? both : none, c.added ? none : both, changes, true);
        std::vector<int32_t> kinds;
        for (const auto& [kind, settings] : changes)
            if (!settings.IsEmpty())
                kinds.push_back(kind.GetFeatureChangeEnum());
        EXPECT_EQ(kinds, c.kinds);
    }

    // The settings entered are the members under the collection; a required
    // list counts only its maybe-required members.
    IListOfFeaturesNotifier::ChangeMap changes;
    caps.CollectListOfFeaturesChanges(required, both, none, changes, true);
    const SetOfSettingIds& requiredChanges = changes[FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED)];
    EXPECT_EQ(requiredChanges.GetSize(), 1u);
    EXPECT_TRUE(requiredChanges.Contains(foldInBooklet));
    IListOfFeaturesNotifier::ChangeMap nothing;
    caps.CollectListOfFeaturesChanges(supported, none, none, nothing, true);
    EXPECT_TRUE(nothing.empty());
}

// The report of one list's change sends what the collection of the same
// change holds, kind by kind: a supported list's lost members count for the
// list's own change only, its gained members for the required and
// user-definable changes too; a required list counts only its maybe-required
// members.
TEST_F(Capabilities, ListChangeReportsSendTheCollectedChanges)
{
    const FeatureId fold = F(u"booklet-fold-type");  // required policy 23
    const FeatureId pin = F(u"kdrv-print-kpif");     // required always
    const FeatureIdWithContext pinInBooklet = Ctx({u"booklet-making", u"kdrv-print-kpif"});
    const auto set = [](std::initializer_list<FeatureId> features) {
        SharedFeatureIdSet out;
        for (const FeatureId& f : features)
            out.Insert(f);
        return out;
    };
    const CapabilityIdWithContext supported(booklet, CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext required(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES));
    const CapabilityIdWithContext definable(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_USER_DEFINABLE));
    const CapabilityIdWithContext kpif(Ctx({u"kdrv-print-kpif"}), CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityIdWithContext values(foldAtRoot, CAPTYPE_SUPPORTED_VALUES);
    using Sent = std::vector<std::pair<int32_t, FeatureIdWithContext>>;
    struct Case {
        const char* name;
        CapabilityIdWithContext capability;
        SharedFeatureIdSet added;
        SharedFeatureIdSet removed;
        Sent sent;
    };
    const Case cases[] = {
        {"supported gained",
         supported,
         set({fold, pin}),
         set({}),
         {{22007, foldInBooklet}, {22007, pinInBooklet}, {22008, foldInBooklet}, {22008, pinInBooklet},
          {22009, foldInBooklet}, {22009, pinInBooklet}}},
        {"supported lost", supported, set({}), set({fold, pin}), {{22007, foldInBooklet}, {22007, pinInBooklet}}},
        {"supported gained and lost",
         supported,
         set({fold}),
         set({pin}),
         {{22007, foldInBooklet}, {22007, pinInBooklet}, {22008, foldInBooklet}, {22009, foldInBooklet}}},
        {"required gained and lost",
         required,
         set({pin}),
         set({fold}),
         {{22008, foldInBooklet}}},
        {"supported gained one", supported, set({fold}), set({}),
         {{22007, foldInBooklet}, {22008, foldInBooklet}, {22009, foldInBooklet}}},
        {"supported lost one", supported, set({}), set({pin}), {{22007, pinInBooklet}}},
        {"required gained one", required, set({fold}), set({}), {{22008, foldInBooklet}}},
        {"user-definable lost one", definable, set({}), set({pin}), {{22009, pinInBooklet}}},
        {"user-definable", definable, set({fold, pin}), set({}), {{22009, foldInBooklet}, {22009, pinInBooklet}}},
        {"feature 286", kpif, set({fold}), set({}), {}},
        {"not a list of features", values, set({fold}), set({}), {}},
        {"nothing", supported, set({}), set({}), {}},
    };
    const SharedPtr<SettingIdWithContext> any(new FeatureIdWithContext(booklet, FeatureId(FEATURE_ANY)));
    const SettingsInstanceId instance(SETTINGS_CAPABILITIES);
    const int32_t kinds[] = {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED,
                             FEAT_CHANGE_USER_DEFINABLE_CHANGED};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent expected = c.sent;
        std::sort(expected.begin(), expected.end());
        ChangeRecorder recorder;
        for (int32_t kind : kinds)
            model.changes.RegisterObserver(recorder, instance, any,
                                           FeatureChangeId(static_cast<FeatureChangeEnum>(kind)), 26023);
        caps.ReportListOfFeaturesChanges(c.capability, c.added, c.removed, false);
        model.changes.NotifyObservers();
        for (int32_t kind : kinds)
            model.changes.UnregisterObserver(recorder, instance, any,
                                             FeatureChangeId(static_cast<FeatureChangeEnum>(kind)), 26023);
        Sent sent;
        for (const ChangeRecorder::Seen& seen : recorder.seen)
            sent.emplace_back(seen.change, seen.setting);
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, expected);

        // The same change collected: the same settings under each kind.
        IListOfFeaturesNotifier::ChangeMap changes;
        caps.CollectListOfFeaturesChanges(c.capability, c.added, c.removed, changes, true);
        Sent collected;
        for (const auto& [kind, settings] : changes)
            for (const SharedPtr<SettingIdWithContext>& setting : settings)
                collected.emplace_back(kind.GetFeatureChangeEnum(), FeatureIdWithContext(*setting));
        std::sort(collected.begin(), collected.end());
        EXPECT_EQ(collected, expected);
    }
}

TEST_F(Capabilities, SupportedListChangeReachesObservers)
{
    ChangeRecorder recorder;
    const SharedPtr<SettingIdWithContext> any(new FeatureIdWithContext(foldInBooklet));
    model.changes.RegisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), any,
                                   FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), 26023);
    Support(booklet, {u"booklet-fold-type"});
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].change, FEAT_CHANGE_SUPPORTED_CHANGED);
    EXPECT_EQ(recorder.seen[0].setting, foldInBooklet);
    caps.RemoveFeatureCapability(foldInBooklet);
    EXPECT_EQ(recorder.seen.size(), 2u);
    model.changes.UnregisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), any,
                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), 26023);
}

TEST_F(Capabilities, RunTimeFeaturesAndValues)
{
    const FeatureId made = caps.GetOrCreateFeature(CKString(u"x-caps-test-run-time-option"),
                                                   AttributeValueKinds::AVTE_OPTION,
                                                   CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DM_MODE_DOCUMENT, true);
    ASSERT_NE(made.GetFeatureEnum(), FEATURE_ANY);
    EXPECT_EQ(made.GetRequiredPolicyEnum(), E_REQUIRED_MAYBE);
    EXPECT_EQ(made.GetCapabilitySourceEnum(), E_CAPSOURCE_DEVICE);
    EXPECT_TRUE(caps.IsFeatureSupportedInParent(FeatureIdWithContext(), made, false, false));
    // The same name again: the same feature.
    EXPECT_EQ(caps.GetOrCreateFeature(CKString(u"x-caps-test-run-time-option"), AttributeValueKinds::AVTE_OPTION,
                                      CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DM_MODE_DOCUMENT, false),
              made);

    const ValueId value = caps.GetOrCreateValue(made, CKString(u"first"), VALUE_ANY, nullptr);
    EXPECT_NE(value.GetValueEnum(), VALUE_ANY);
    EXPECT_EQ(caps.GetOrCreateValue(made, CKString(u"first"), VALUE_ANY, nullptr), value);
    // An existing value of the wished number.
    EXPECT_EQ(caps.GetOrCreateValue(made, CKString(u"not-there"), tagValueEnum(9750), nullptr), kConvex);

    // Names from a device beyond the length cap are skipped.
    std::u16string longName(CapabilitiesManager::kMaxRunTimeNameLength + 1, u'x');
    EXPECT_EQ(caps.GetOrCreateFeature(CKString(longName.c_str()), AttributeValueKinds::AVTE_OPTION,
                                      CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DM_MODE_DOCUMENT, true)
                  .GetFeatureEnum(),
              FEATURE_ANY);
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CKString(longName.c_str())));
    EXPECT_EQ(caps.GetOrCreateValue(made, CKString(longName.c_str()), VALUE_ANY, nullptr).GetValueEnum(), VALUE_ANY);

    // Beyond the count of run-time names a new name is skipped; known names still answer.
    {
        std::atomic<int32_t>& features = CapabilitiesManagerTestAccess::Features();
        std::atomic<int32_t>& values = CapabilitiesManagerTestAccess::Values();
        const int32_t savedFeatures = features.exchange(CapabilitiesManager::kMaxRunTimeFeatures);
        const int32_t savedValues = values.exchange(CapabilitiesManager::kMaxRunTimeValues);
        EXPECT_EQ(caps.GetOrCreateFeature(CKString(u"x-caps-test-over-the-count"), AttributeValueKinds::AVTE_OPTION,
                                          CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DM_MODE_DOCUMENT, true)
                      .GetFeatureEnum(),
                  FEATURE_ANY);
        EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CKString(u"x-caps-test-over-the-count")));
        EXPECT_EQ(caps.GetOrCreateValue(made, CKString(u"over-the-count"), VALUE_ANY, nullptr).GetValueEnum(),
                  VALUE_ANY);
        EXPECT_EQ(caps.GetOrCreateValue(made, CKString(u"first"), VALUE_ANY, nullptr), value);
        caps.GetOrCreateIntegerFeatures({{CKString(u"x-caps-test-skipped-counter"), FEATURE_ANY}}, DM_MODE_DEVICE,
                                        true);
        EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CKString(u"x-caps-test-skipped-counter")));
        EXPECT_EQ(features.load(), CapabilitiesManager::kMaxRunTimeFeatures);
        features = savedFeatures;
        values = savedValues;
    }

    caps.GetOrCreateIntegerFeatures({{CKString(u"x-caps-test-counter"), FEATURE_ANY}}, DM_MODE_DEVICE, true);
    ASSERT_TRUE(FeatureId::DoesFeatureIdExist(CKString(u"x-caps-test-counter")));
    const FeatureId counter = F(u"x-caps-test-counter");
    EXPECT_EQ(counter.GetSyntax(), AttributeValueKinds::AVTE_INTEGER);
    EXPECT_EQ(counter.GetStateOnlyFlagEnum(), E_IS_STATE_ONLY);
    EXPECT_TRUE(caps.IsStateOnlyFeature(FeatureIdWithContext(counter)));
}

TEST_F(Capabilities, HelpersOfEachKind)
{
    std::vector<Resolution> resolutions;
    ListOfValuesSettingsReference values;
    EXPECT_EQ(ResolutionValuesCapabilitiesHelper(resolutions).GetCapabilityType(),
              ListOfValuesCapabilitiesHelper(values).GetCapabilityType());

    ListOfFeaturesSettingsReference out(model.Capabilities(), booklet);
    ListOfFeaturesCapabilitiesHelper helper(caps, CAPTYPE_REQUIRED_FEATURES, out);
    EXPECT_EQ(helper.GetMoreGeneralCapabilityContext(
                  CapabilityIdWithContext(FeatureIdWithContext(), CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES))),
              nullptr);

    // Copying a required list keeps only what the collection supports.
    const FeatureIdWithContext general = Ctx({u"booklet-making-context"});
    caps.AddListOfFeaturesRequiredCapability(general, std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
    const CapabilityIdWithContext from(general, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES));
    const CapabilityIdWithContext to(booklet, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_REQUIRED_FEATURES));
    ASSERT_NE(helper.ReadCapability(model.Capabilities(), from), Settings::E_ABSENT);
    // A collection that supports nothing: nothing is written.
    helper.CopyCapability(model.Capabilities(), from, to, booklet);
    int code = Settings::E_ABSENT;
    model.Capabilities().GetAttributeValueCopy(to, code);
    EXPECT_EQ(code, Settings::E_ABSENT);
    // One that supports other members: an empty list.
    Support(booklet, {u"booklet-trim-width"});
    helper.ReadCapability(model.Capabilities(), from);
    helper.CopyCapability(model.Capabilities(), from, to, booklet);
    const ListOfFeaturesSettingsReference copied = model.Capabilities().GetListOfFeaturesValue(to, code);
    EXPECT_NE(code, Settings::E_ABSENT);
    EXPECT_TRUE(copied.IsEmpty());
    EXPECT_TRUE(out.IsEmpty());
    // One that supports some of the members and others: those members alone.
    caps.AddListOfFeaturesRequiredCapability(
        general, std::vector<FeatureId>{F(u"booklet-fold-type"), F(u"booklet-trim-width")}, false);
    Support(booklet, {u"cover-front"});
    ASSERT_NE(helper.ReadCapability(model.Capabilities(), from), Settings::E_ABSENT);
    helper.CopyCapability(model.Capabilities(), from, to, booklet);
    const std::vector<int32_t> kept{F(u"booklet-trim-width").GetFeatureEnum()};
    std::vector<FeatureId> members;
    model.Capabilities().GetListOfFeaturesValue(to, code).GetVectorOfFeatures(members);
    EXPECT_EQ(Numbers(members), kept);
    out.GetVectorOfFeatures(members);
    EXPECT_EQ(Numbers(members), kept);
}

TEST_F(Capabilities, CopiesAndParentsRequiredFeatures)
{
    const FeatureIdWithContext width = Ctx({u"booklet-trim-width"});
    const FeatureIdWithContext widthInBooklet = Ctx({u"booklet-making", u"booklet-trim-width"});
    caps.AddOptionsCapability(foldAtRoot, {kConvex}, false);
    caps.CopyOptionCapabilities(foldAtRoot, foldInBooklet);
    EXPECT_TRUE(StoredAt(foldInBooklet, CAPTYPE_SUPPORTED_VALUES));
    caps.AddDimensionRangeCapability(width, Dimension(1, Dimension::UNITS_MMS), Dimension(9, Dimension::UNITS_MMS));
    caps.CopyRangeOfDimensionCapabilities(width, widthInBooklet);
    EXPECT_TRUE(StoredAt(widthInBooklet, CAPTYPE_DIMENSION_RANGE));
    // Nothing is copied from a status feature.
    caps.CopyRangeOfIntegerCapabilities(Ctx({u"tray-level"}), Ctx({u"booklet-making", u"tray-level"}));
    EXPECT_FALSE(StoredAt(Ctx({u"booklet-making", u"tray-level"}), CAPTYPE_INT_RANGE));

    // A collection's whole capabilities, only between collections.
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    Support(booklet, {u"booklet-fold-type"});
    caps.CopyListOfAttributesCapabilities(booklet, foldAtRoot);
    caps.CopyListOfAttributesCapabilities(booklet, cover);
    std::vector<FeatureId> members;
    caps.GetSupportedFeaturesReference(cover, nullptr, nullptr, false, false, false).GetVectorOfFeatures(members);
    EXPECT_EQ(Numbers(members), std::vector<int32_t>{770});

    caps.AddToParentsRequiredFeatures(foldInBooklet);
    std::vector<FeatureId> required;
    caps.GetRequiredFeatures(booklet).GetVectorOfFeatures(required);
    EXPECT_EQ(Numbers(required), std::vector<int32_t>{770});
    // Without a parent nothing changes.
    caps.AddToParentsRequiredFeatures(foldAtRoot);
    caps.GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(required);
    EXPECT_TRUE(required.empty());
}

TEST(CapabilitiesInAModel, AliasWithWildcardsStandsForEverySupportedMatchingContext)
{
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
    ICapabilitiesIntegrator& caps = model.GetCapabilitiesIntegrator();
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    const FeatureIdWithContext inBooklet = Ctx({u"booklet-making", u"booklet-fold-type"});
    const FeatureIdWithContext inCover = Ctx({u"cover-front", u"booklet-fold-type"});
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                              std::vector<FeatureId>{F(u"booklet-making"), F(u"cover-front")}, true);
    caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
    caps.AddListOfFeaturesSupportedCapability(cover, std::vector<FeatureId>{F(u"booklet-fold-type")}, true);
    caps.AddOptionsCapability(inBooklet, {kConvex, kSingleConvex}, false);
    caps.AddOptionsCapability(inCover, {kSingleConcave}, false);

    // Any collection's fold type takes the options of the one in booklet-making.
    FeatureIdWithContext anyFold;
    anyFold.PushFeature(FeatureId(FEATURE_ANY));
    anyFold.PushFeature(F(u"booklet-fold-type"));
    caps.AddCapabilitiesAlias(anyFold, inBooklet);
    std::vector<ValueId> options;
    ASSERT_TRUE(caps.GetOptions(inCover, options));
    EXPECT_EQ(options, (std::vector<ValueId>{kConvex, kSingleConvex}));
    caps.RemoveCapabilitiesAlias(anyFold);
}
