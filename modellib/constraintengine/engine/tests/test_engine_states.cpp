// The feature priority, the per-feature state factory and caches, natural
// numbering and the scheduling order, without rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <thread>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/engine/StateInfoManagerMkII.h"
#include "modellib/constraintengine/engine/ContextFeatureInfo.h"
#include "modellib/constraintengine/engine/ValueFeatureInfos.h"
#include "modellib/constraintengine/engine/tests/test_engine_support.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"

using namespace enginetest;

namespace {

FeaturePriority P(std::vector<uint32_t> v)
{
    return FeaturePriority(std::move(v));
}

TEST(FeaturePriorityTest, LexicographicOrderAndEmptyNeitherHigherNorLower)
{
    EXPECT_TRUE(P({1, 3, 5, 12}) > P({1, 3, 5, 11}));
    EXPECT_FALSE(P({1, 3, 5, 11}) > P({1, 3, 5, 12}));
    EXPECT_TRUE(P({1, 3, 5, 11}).IsHigherThan(P({1, 3, 5, 12})));
    EXPECT_TRUE(P({1, 3, 5}) > P({0, 3, 5, 99}));
    // A proper prefix is the smaller vector.
    EXPECT_TRUE(P({1, 3, 5, 11, 2}) > P({1, 3, 5, 11}));
    EXPECT_FALSE(P({}) > P({1}));
    EXPECT_FALSE(P({1}) > P({}));
    EXPECT_FALSE(P({1}).IsHigherThan(P({})));
    EXPECT_FALSE(P({1, 3, 5}) > P({1, 3, 5}));
}

TEST(FeaturePriorityTest, SetLevelReplacesOnlyItsOwnElement)
{
    FeaturePriority p = P({1, 3, 5, 11});
    p.SetLevel(2);
    p.SetLevel(4);
    EXPECT_EQ(p.GetLevels(), (std::vector<uint32_t>{1, 2, 4, 11}));
    p.SetLevel(0);
    p.SetLevel(5);
    p.SetLevel(3);
    EXPECT_EQ(p.GetLevels(), (std::vector<uint32_t>{0, 3, 5, 11}));
    p.SetLevel(6);
    EXPECT_EQ(p.GetLevels(), (std::vector<uint32_t>{0, 3, 5, 11}));
    FeaturePriority empty;
    empty.SetLevel(2);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(P({1, 3, 5, 11}).GetDumpDisplayString(false), CKString(u"[1, 3, 5, 11]"));
}

// The order over the inline room and past it: a priority longer than
// kInlineLevels keeps its levels in a heap block, and copies, comparisons,
// SetLevel and the dump must not tell the two apart.
TEST(FeaturePriorityTest, OrderTableAcrossTheInlineRoom)
{
    const uint32_t room = FeaturePriority::kInlineLevels;
    auto chainOf = [](uint32_t length, uint32_t last) {
        std::vector<uint32_t> v{1, 3, 5};
        while (v.size() + 1 < length)
            v.push_back(static_cast<uint32_t>(10 + v.size()));
        v.push_back(last);
        return v;
    };
    struct Case {
        std::vector<uint32_t> lower, higher;  // lower > higher is expected
    } cases[] = {
        {{1, 3, 5, 12}, {1, 3, 5, 11}},
        {{1, 3, 5, 11}, {0, 3, 5, 11, 12}},
        {{1, 3, 5, 11, 0}, {1, 3, 5, 11}},                       // a proper prefix ranks higher
        {chainOf(room, 9), chainOf(room, 8)},                    // full inline room
        {chainOf(room + 1, 9), chainOf(room + 1, 8)},            // both spilled
        {chainOf(room + 1, 0), chainOf(room, room + 9)},         // spilled one extends the inline one
        {chainOf(3 * room, 2), chainOf(3 * room, 1)},            // far past the room, differing last
        {chainOf(2 * room, 7), chainOf(room + 1, 7)},            // parting past the room
    };
    // The prefix case relies on chainOf(room, x) being chainOf(room + 1, ...)'s prefix.
    const std::vector<uint32_t> extended = chainOf(room + 1, 0);
    ASSERT_EQ(chainOf(room, room + 9), std::vector<uint32_t>(extended.begin(), extended.end() - 1));
    for (const Case& test : cases) {
        const FeaturePriority lower(test.lower), higher(test.higher);
        SCOPED_TRACE(std::string(lower.GetDumpDisplayString(false).ToUtf8()) + " vs " +
                     std::string(higher.GetDumpDisplayString(false).ToUtf8()));
        EXPECT_TRUE(lower > higher);
        EXPECT_FALSE(higher > lower);
        EXPECT_TRUE(higher.IsHigherThan(lower));
        EXPECT_FALSE(lower.IsHigherThan(higher));
        EXPECT_TRUE(lower != higher);
        EXPECT_EQ(lower.GetLevels(), test.lower);
        // Copies and moves, inline or from a heap block.
        FeaturePriority copy(lower);
        EXPECT_TRUE(copy == lower);
        EXPECT_FALSE(copy > lower);
        EXPECT_FALSE(lower > copy);
        FeaturePriority assigned(higher);
        assigned = lower;
        EXPECT_TRUE(assigned == lower);
        FeaturePriority moved(std::move(copy));
        EXPECT_TRUE(moved == lower);
        FeaturePriority built;
        for (uint32_t level : test.higher)
            built.Append(level);
        EXPECT_TRUE(built == higher);
        EXPECT_TRUE(lower > built);
    }
    // Empty against short and spilled ones: never ordered, equal only to empty.
    const FeaturePriority empty, spilled(chainOf(room + 3, 4));
    EXPECT_FALSE(empty > spilled);
    EXPECT_FALSE(spilled > empty);
    EXPECT_FALSE(empty.IsHigherThan(spilled));
    EXPECT_TRUE(empty == FeaturePriority());
    EXPECT_TRUE(empty != spilled);
    EXPECT_FALSE(spilled > spilled);
    // SetLevel and the dump on a spilled priority touch only the three fixed levels.
    FeaturePriority working(spilled);
    working.SetLevel(0);
    working.SetLevel(2);
    working.SetLevel(4);
    std::vector<uint32_t> expected = chainOf(room + 3, 4);
    expected[0] = 0;
    expected[1] = 2;
    expected[2] = 4;
    EXPECT_EQ(working.GetLevels(), expected);
    EXPECT_TRUE(spilled > working);
    EXPECT_EQ(working.GetDumpDisplayString(false),
              CKString(u"[0, 2, 4, 13, 14, 15, 16, 17, 18, 19, 4]"));
    working.Clear();
    EXPECT_TRUE(working.IsEmpty());
    working.Append(1);
    EXPECT_EQ(working.GetDumpDisplayString(false), CKString(u"[1]"));
}

class StatesTest : public EngineFixture {};

TEST_F(StatesTest, FactoryChoosesTheKindBySyntaxAndKeepsNoStateForOthers)
{
    engine->Initialize();
    struct Case {
        AVK::AttributeValueEnum syntax;
        bool expectState;
        FeatureInfo::FeatureInfoKind kind;
    } cases[] = {
        {AVK::AVTE_OPTION, true, FeatureInfo::E_OPTION},
        {AVK::AVTE_INTEGER, true, FeatureInfo::E_INTEGER},
        {AVK::AVTE_STRING, true, FeatureInfo::E_STRING},
        {AVK::AVTE_BOOLEAN, true, FeatureInfo::E_BOOLEAN},
        {AVK::AVTE_DIMENSION, true, FeatureInfo::E_DIMENSION},
        {AVK::AVTE_RESOLUTION, false, FeatureInfo::E_OPTION},
        {AVK::AVTE_PAGESIZE, false, FeatureInfo::E_OPTION},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> f = FindFeaturesOfSyntax(c.syntax, 1);
        if (f.empty())
            continue;
        SharedPtr<FeatureInfo> s = host->GetFeatureInfo(Key(f[0]), true);
        ASSERT_EQ(static_cast<bool>(s), c.expectState) << f[0];
        if (s) {
            EXPECT_EQ(s->GetKind(), c.kind) << f[0];
        }
    }
    // A list of options is a multi-option state.
    SharedPtr<FeatureInfo> finishings = host->GetFeatureInfo(Key(FEATURE_FINISHINGS), true);
    ASSERT_TRUE(finishings);
    EXPECT_EQ(finishings->GetKind(), FeatureInfo::E_MULTI_OPTION);
    // A collection is a context state.
    SharedPtr<FeatureInfo> media = host->GetFeatureInfo(Key(FEATURE_MEDIA_COL), true);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->GetKind(), FeatureInfo::E_CONTEXT);
    // Asked without creation, an unknown state stays absent.
    EXPECT_FALSE(host->GetFeatureInfo(Key(FEATURE_COPIES), false));
}

// Every kind of state fits a block of the thread's feature-state pool; a
// state released on another thread gives its block to that thread's pool.
TEST_F(StatesTest, StatesOfEveryKindComeFromTheThreadsFeatureStatePool)
{
    engine->Initialize();
    // Made by the first state: look it up, never create it with another size.
    FeatureInfo::operator delete(FeatureInfo::operator new(sizeof(FeatureInfo)), sizeof(FeatureInfo));
    FixedBlockSizeMemoryPool& pool = *CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetPoolIfCreated(
        E_POOL_FEATURE_INFO);
    EXPECT_EQ(std::u16string_view(pool.GetName()), u"FeatureInfo");
    const FixedBlockSizeMemoryPoolStatistics before = pool.GetStatistics();
    std::vector<SharedPtr<FeatureInfo>> states;
    std::set<FeatureInfo::FeatureInfoKind> kinds;
    for (AVK::AttributeValueEnum syntax : {AVK::AVTE_OPTION, AVK::AVTE_INTEGER, AVK::AVTE_STRING, AVK::AVTE_BOOLEAN,
                                           AVK::AVTE_DIMENSION, AVK::AVTE_BYTES, AVK::AVTE_DATETIME}) {
        for (int32_t f : FindFeaturesOfSyntax(syntax, 1))
            states.push_back(FeatureInfo::CreateFeatureInfo(Key(f), *engine));
    }
    states.push_back(FeatureInfo::CreateFeatureInfo(Key(FEATURE_FINISHINGS), *engine));
    states.push_back(FeatureInfo::CreateFeatureInfo(Key(FEATURE_MEDIA_COL), *engine));
    for (const SharedPtr<FeatureInfo>& s : states) {
        ASSERT_TRUE(s);
        kinds.insert(s->GetKind());
    }
    EXPECT_GE(kinds.size(), 7u);
    EXPECT_EQ(pool.GetStatistics().m_uOversizedRequests, before.m_uOversizedRequests);
    EXPECT_EQ(pool.GetStatistics().m_uAllocations, before.m_uAllocations + states.size());

    // The last reference dropped on another thread: the block joins that
    // thread's pool, which hands it out again there.
    SharedPtr<FeatureInfo> moved = std::move(states.back());
    states.pop_back();
    FeatureInfo* const block = moved.get();
    std::thread([&moved, block] {
        FeatureInfo::operator delete(FeatureInfo::operator new(sizeof(FeatureInfo)), sizeof(FeatureInfo));
        FixedBlockSizeMemoryPool& theirs =
            *CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetPoolIfCreated(E_POOL_FEATURE_INFO);
        const size_t freeBefore = theirs.GetFreeBlockCount();
        moved.Reset();
        EXPECT_EQ(theirs.GetFreeBlockCount(), freeBefore + 1);
        void* again = FeatureInfo::operator new(sizeof(FeatureInfo));
        EXPECT_EQ(again, static_cast<void*>(block));
        FeatureInfo::operator delete(again, sizeof(FeatureInfo));
    }).join();
}

// Engines on one thread given equal priority lists share the list's
// numbers: each answers the numbers of the list it was given, and what one
// numbers afterwards (or was given before its list) stays its own.
TEST_F(StatesTest, EnginesGivenEqualPriorityListsAnswerTheirOwnNumbers)
{
    const std::vector<int32_t> f = FindOptionFeatures(4);
    ASSERT_EQ(f.size(), 4u);
    const std::vector<FeatureIdWithContext> first = {Key(f[0]), Key(f[1]), Key(f[0])};
    const std::vector<FeatureIdWithContext> other = {Key(f[1]), Key(f[2]), Key(f[0])};
    const auto numbers = [&](const ConstraintEngineMkII& e) {
        std::vector<int32_t> out;
        for (int32_t feature : f)
            out.push_back(e.GetFeatureNaturalNumber(Key(feature)));
        return out;
    };
    ConstraintEngineMkII a{SharedPtr<IConstraintEngineMkIIHost>()};
    a.RegisterPriorityFeatures(first);
    EXPECT_EQ(a.AssignFeatureNaturalNumber(Key(f[3])), 13);
    EXPECT_EQ(a.AssignFeatureNaturalNumber(Key(f[1])), 12);
    ConstraintEngineMkII b{SharedPtr<IConstraintEngineMkIIHost>()};
    b.RegisterPriorityFeatures(first);
    EXPECT_EQ(numbers(b), (std::vector<int32_t>{11, 12, 0, 0}));
    EXPECT_EQ(b.AssignFeatureNaturalNumber(Key(f[2])), 13);
    EXPECT_EQ(numbers(a), (std::vector<int32_t>{11, 12, 0, 13}));
    EXPECT_EQ(numbers(b), (std::vector<int32_t>{11, 12, 13, 0}));
    // Another list numbers by its own order; the first one after it by its
    // own again, also after another thread registered the other list.
    ConstraintEngineMkII c{SharedPtr<IConstraintEngineMkIIHost>()};
    c.RegisterPriorityFeatures(other);
    EXPECT_EQ(numbers(c), (std::vector<int32_t>{13, 11, 12, 0}));
    std::thread([&f] {
        ConstraintEngineMkII t{SharedPtr<IConstraintEngineMkIIHost>()};
        t.RegisterPriorityFeatures({Key(f[2]), Key(f[1])});
        EXPECT_EQ(t.GetFeatureNaturalNumber(Key(f[2])), 11);
    }).join();
    ConstraintEngineMkII d{SharedPtr<IConstraintEngineMkIIHost>()};
    d.RegisterPriorityFeatures(first);
    EXPECT_EQ(numbers(d), (std::vector<int32_t>{11, 12, 0, 0}));
    // A second list numbers only what is not numbered yet, after the first.
    d.RegisterPriorityFeatures(other);
    EXPECT_EQ(numbers(d), (std::vector<int32_t>{11, 12, 13, 0}));
    // A list given after a feature was numbered numbers after it.
    ConstraintEngineMkII e{SharedPtr<IConstraintEngineMkIIHost>()};
    EXPECT_EQ(e.AssignFeatureNaturalNumber(Key(f[3])), 11);
    e.RegisterPriorityFeatures(first);
    EXPECT_EQ(numbers(e), (std::vector<int32_t>{12, 13, 0, 11}));
}

TEST_F(StatesTest, PriorityFeaturesAreNumberedFromElevenInListOrder)
{
    const std::vector<int32_t> f = FindOptionFeatures(3);
    // A feature listed twice keeps the number of its first place and takes
    // no second one.
    host->priorityFeatures = {Key(f[2]), Key(f[0]), Key(f[2])};
    engine->Initialize();
    EXPECT_EQ(engine->GetFeatureNaturalNumber(Key(f[2])), 11);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(Key(f[0])), 12);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(Key(f[1])), 0);
    // The next feature numbered afterwards gets the following number.
    SharedPtr<FeatureInfo> s = host->GetFeatureInfo(Key(f[1]), true);
    EXPECT_EQ(s->GetNaturalPriority().GetLevels(), (std::vector<uint32_t>{1, 3, 5, 13}));
    EXPECT_EQ(host->GetFeatureInfo(Key(f[2]), true)->GetNaturalPriority().GetLevels(),
              (std::vector<uint32_t>{1, 3, 5, 11}));
}

TEST_F(StatesTest, NestedFeatureIsNumberedByItsLongestKnownRunsOutermostFirst)
{
    // media-col / media-size / x-dimension, with priority lists naming runs
    // of that chain: each level takes the longest known run from where the
    // last one ended, else its first feature numbered anew.
    const int32_t a = FEATURE_MEDIA_COL;
    const int32_t b = FEATURE_MEDIA_SIZE;
    const int32_t c = FEATURE_X_DIMENSION;
    const auto chain = [](std::initializer_list<int32_t> features) {
        FeatureIdWithContext key;
        for (int32_t f : features)
            key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
        return key;
    };
    struct Case {
        std::vector<FeatureIdWithContext> priority;
        std::vector<uint32_t> levels;
    } cases[] = {
        {{}, {1, 3, 5, 11, 12, 13}},
        {{chain({a, b, c})}, {1, 3, 5, 11}},
        {{chain({a, b})}, {1, 3, 5, 11, 12}},
        {{chain({a}), chain({b, c})}, {1, 3, 5, 11, 12}},
        {{chain({b}), chain({a})}, {1, 3, 5, 12, 11, 13}},
        {{chain({c}), chain({b, c}), chain({a, b})}, {1, 3, 5, 13, 11}},
        {{chain({b, c})}, {1, 3, 5, 12, 11}},
    };
    for (const Case& test : cases) {
        engine.reset();
        host = new TestHost(model);
        engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host));
        host->priorityFeatures = test.priority;
        engine->Initialize();
        SharedPtr<FeatureInfo> s = host->GetFeatureInfo(chain({a, b, c}), true);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetNaturalPriority().GetLevels(), test.levels) << test.priority.size();
    }
}

// The natural ranks that constraints are made with (target over trigger)
// answer as the levels compare, for every pair: an immutable feature
// against lower numbers, a chain against its own prefixes, and chains too
// deep for the short form of a rank (more than two numbers).
TEST_F(StatesTest, NaturalRanksOfStatesAnswerAsTheirLevelsCompare)
{
    const std::vector<int32_t> f = FindOptionFeatures(3);
    const auto chain = [](std::initializer_list<int32_t> features) {
        FeatureIdWithContext key;
        for (int32_t feature : features)
            key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
        return key;
    };
    const int32_t a = FEATURE_MEDIA_COL;
    const int32_t b = FEATURE_MEDIA_SIZE;
    const int32_t c = FEATURE_X_DIMENSION;
    host->immutable.insert(f[1]);
    host->priorityFeatures = {Key(f[0]), Key(f[1]), chain({b})};
    engine->Initialize();
    std::vector<SharedPtr<FeatureInfo>> states = {
        host->GetFeatureInfo(Key(f[0]), true),   host->GetFeatureInfo(Key(f[1]), true),
        host->GetFeatureInfo(Key(f[2]), true),   host->GetFeatureInfo(chain({a}), true),
        host->GetFeatureInfo(chain({a, b}), true), host->GetFeatureInfo(chain({a, b, c}), true),
        host->GetFeatureInfo(chain({b}), true),  host->GetFeatureInfo(chain({b, c}), true),
    };
    for (const SharedPtr<FeatureInfo>& s : states)
        ASSERT_TRUE(s);
    // The immutable feature ranks first though numbered after f[0]; the
    // chain a/b/c has three numbers.
    EXPECT_EQ(states[1]->GetNaturalPriority().GetLevels(), (std::vector<uint32_t>{0, 3, 5, 12}));
    EXPECT_EQ(states[5]->GetNaturalPriority().GetLevels().size(), 6u);
    int below = 0;
    for (const SharedPtr<FeatureInfo>& x : states) {
        for (const SharedPtr<FeatureInfo>& y : states) {
            const bool expected = x->GetNaturalPriority() > y->GetNaturalPriority();
            EXPECT_EQ(FeatureInfo::NaturalPriorityRanksBelow(*x, *y), expected)
                << x->GetNaturalPriority().GetDumpDisplayString(false).ToUtf8() << " "
                << y->GetNaturalPriority().GetDumpDisplayString(false).ToUtf8();
            below += expected;
        }
    }
    // Every pair of distinct ranks is ordered one way.
    EXPECT_EQ(below, 8 * 7 / 2);
}

TEST_F(StatesTest, ImmutableFeaturesRankFirstAndLevelsMoveOnTheWorkingCopy)
{
    const std::vector<int32_t> f = FindOptionFeatures(2);
    host->immutable.insert(f[1]);
    engine->Initialize();
    SharedPtr<FeatureInfo> a = host->GetFeatureInfo(Key(f[0]), true);
    SharedPtr<FeatureInfo> b = host->GetFeatureInfo(Key(f[1]), true);
    EXPECT_EQ(b->GetNaturalPriority().GetLevels()[0], 0u);
    EXPECT_TRUE(a->GetPriority() > b->GetPriority());
    a->MarkChangedInCycle();
    a->MarkScheduled();
    EXPECT_EQ(a->GetPriority().GetLevels()[1], 2u);
    EXPECT_EQ(a->GetPriority().GetLevels()[2], 4u);
    EXPECT_EQ(a->GetNaturalPriority().GetLevels()[1], 3u);
    a->MarkRun();
    a->ResetChangedInCycle();
    EXPECT_EQ(a->GetPriority(), a->GetNaturalPriority());
}

TEST_F(StatesTest, CachedAnswersAskTheHostOnceUntilReset)
{
    const std::vector<int32_t> f = FindOptionFeatures(1);
    engine->Initialize();
    SharedPtr<FeatureInfo> s = host->GetFeatureInfo(Key(f[0]), true);
    EXPECT_FALSE(s->IsRequired());
    host->required.insert(f[0]);
    EXPECT_FALSE(s->IsRequired());  // cached
    s->ResetCapabilityStates();
    EXPECT_TRUE(s->IsRequired());
}

TEST_F(StatesTest, PreviousValueIsNotRecordedInTheFirstCycleAndKeptAgainstEqualOrEmpty)
{
    const std::vector<int32_t> f = FindOptionFeatures(1);
    engine->Initialize();
    SharedPtr<FeatureInfo> s = host->GetFeatureInfo(Key(f[0]), true);
    SharedPtr<AttributeValue> a(new OptionValue(V(f[0], u"kovra-a")));
    SharedPtr<AttributeValue> b(new OptionValue(V(f[0], u"kovra-b")));
    s->SetPreviousValue(a);
    EXPECT_FALSE(s->GetPreviousValue());  // first cycle and synchronisation phase
    host->RunConstraintsForPriority(OBSERVER_PRIORITY_CONSTRAINTS);  // a constraint priority clears both flags
    s->SetPreviousValue(a);
    s->SetPreviousValue(SharedPtr<AttributeValue>());
    s->SetPreviousValue(SharedPtr<AttributeValue>(new OptionValue(V(f[0], u"kovra-a"))));
    ASSERT_TRUE(s->GetPreviousValue());
    EXPECT_TRUE(s->GetPreviousValue()->IsEqual(*a));
    s->SetPreviousValue(b);
    EXPECT_TRUE(s->GetPreviousValue()->IsEqual(*b));
    host->ClearPrevious();
    EXPECT_FALSE(s->GetPreviousValue());
}

TEST_F(StatesTest, NothingConstrainsAFeatureWithoutAState)
{
    engine->Initialize();
    SharedPtr<IStateInfoManager> info = engine->GetStateInfoManager();
    EXPECT_EQ(info.get(), engine->GetStateInfoManager().get());
    SharedPtr<InterpretedState> st = info->GetFeatureInterpretedState(Key(FEATURE_COPIES));
    EXPECT_FALSE(st->IsDisabled());
    EXPECT_FALSE(st->IsHidden());
    EXPECT_FALSE(st->IsCleared());
    EXPECT_FALSE(st->HasInfoBtnMsg());
    EXPECT_FALSE(st->HasCbrBtnMsg());
    EXPECT_EQ(st->GetMaxConstrainingFeatPriority(), 10000000);
    std::vector<InterpretedState> values;
    CKString infoText, cbrText;
    info->GetValueInterpretedStates(Key(FEATURE_SIDES), {ValueId(VALUE_UNSPECIFIED), ValueId(VALUE_UNSPECIFIED)},
                                    values, true, infoText, cbrText);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(values[0].IsDisabled());
}

TEST_F(StatesTest, IntegerSearchNarrowsFromTheIntegerLimits)
{
    using R = IntegerFeatureInfo::RangeList;
    struct Case {
        R ranges;
        int32_t comparison;
        int32_t value;
        R expected;
    } cases[] = {
        {{{3, 9}}, NOT_EQUAL_TO, 5, {{6, 9}, {3, 4}}},
        {{{3, 9}}, NOT_EQUAL_TO, 3, {{4, 9}}},
        {{{3, 9}}, LESS_THAN, 3, {}},
        {{{INT32_MIN, INT32_MAX}}, GREATER_THAN, INT32_MAX, {}},
        {{{INT32_MIN, INT32_MAX}}, LESS_THAN, INT32_MIN, {}},
        {{{1, 10}}, LESS_THAN_OR_EQUAL_TO, 1, {{1, 1}}},
        {{{1, 10}}, EQUAL_TO, 50, {}},
    };
    for (const Case& c : cases) {
        R ranges = c.ranges;
        IntegerValue w(c.value);
        IntegerFeatureInfo::NarrowAllowedRanges(c.comparison, &w, ranges);
        EXPECT_EQ(ranges, c.expected) << c.comparison << " " << c.value;
    }
    // Every comparison with the bound below, at, inside, at the top of and
    // beyond the allowed range [3, 9] (and two ranges): what is left is
    // exactly the integers of the ranges that satisfy the comparison.
    const int32_t comparisons[] = {EQUAL_TO,     NOT_EQUAL_TO,          LESS_THAN,
                                   LESS_THAN_OR_EQUAL_TO, GREATER_THAN, GREATER_THAN_OR_EQUAL_TO};
    const auto satisfies = [](int32_t comparison, int64_t x, int64_t v) {
        switch (comparison) {
        case EQUAL_TO: return x == v;
        case NOT_EQUAL_TO: return x != v;
        case LESS_THAN: return x < v;
        case LESS_THAN_OR_EQUAL_TO: return x <= v;
        case GREATER_THAN: return x > v;
        default: return x >= v;
        }
    };
    const auto integers = [](const R& ranges) {
        std::set<int64_t> out;
        for (const auto& r : ranges)
            for (int64_t x = r.first; x <= r.second; ++x)
                EXPECT_TRUE(out.insert(x).second) << "ranges overlap at " << x;
        return out;
    };
    for (const R& allowed : {R{{3, 9}}, R{{3, 4}, {7, 9}}})
        for (int32_t comparison : comparisons)
            for (int32_t value : {2, 3, 5, 9, 10}) {
                R ranges = allowed;
                IntegerValue w(value);
                IntegerFeatureInfo::NarrowAllowedRanges(comparison, &w, ranges);
                std::set<int64_t> expected;
                for (int64_t x : integers(allowed))
                    if (satisfies(comparison, x, value))
                        expected.insert(x);
                EXPECT_EQ(integers(ranges), expected) << "comparison " << comparison << " value " << value;
                for (const auto& r : ranges)
                    EXPECT_LE(r.first, r.second) << "empty range left";
            }
    EXPECT_EQ(IntegerFeatureInfo::ChooseAllowedInteger({{6, 9}, {3, 4}}), 6);
    EXPECT_EQ(IntegerFeatureInfo::ChooseAllowedInteger({{-10, -2}}), -10);
    EXPECT_EQ(IntegerFeatureInfo::ChooseAllowedInteger({{INT32_MIN, -5}}), -5);
    EXPECT_EQ(IntegerFeatureInfo::ChooseAllowedInteger({{INT32_MIN, INT32_MAX}}), 0);
}

TEST_F(StatesTest, IntegerSatisfiabilityUsesTheRealBounds)
{
    const std::vector<int32_t> f = FindFeaturesOfSyntax(AVK::AVTE_INTEGER, 1);
    ASSERT_FALSE(f.empty());
    engine->Initialize();
    host->integerRanges[f[0]] = {RangeOfInteger(1200000, 1300000)};
    auto& s = static_cast<IntegerFeatureInfo&>(*host->GetFeatureInfo(Key(f[0]), true));
    ConditionOptions options;
    const auto satisfiable = [&](tagComparisonEnum cmp, int32_t v) {
        return s.CanValueSatisfyComparison(cmp, SharedPtr<AttributeValue>(new IntegerValue(v)), options);
    };
    // Bounds above a million are not clipped to a million.
    EXPECT_FALSE(satisfiable(LESS_THAN, 1100000));
    EXPECT_TRUE(satisfiable(LESS_THAN, 1250000));
    EXPECT_FALSE(satisfiable(GREATER_THAN, 1300000));
    host->integerRanges[f[0]] = {RangeOfInteger(-3000000, -2000000)};
    s.ResetCapabilityStates();
    EXPECT_FALSE(satisfiable(GREATER_THAN, -1100000));
    // A range test value is satisfiable when it overlaps an allowed range.
    EXPECT_TRUE(s.CanValueSatisfyComparison(EQUAL_TO, SharedPtr<AttributeValue>(new RangeOfIntegerValue(-2500000, 0)),
                                            options));
    EXPECT_FALSE(s.CanValueSatisfyComparison(EQUAL_TO, SharedPtr<AttributeValue>(new RangeOfIntegerValue(0, 5)),
                                             options));
}

TEST_F(StatesTest, DimensionEqualityRoundsInTheTestUnit)
{
    const Dimension mm100(100.0, Dimension::UNITS_MMS);
    EXPECT_TRUE(DimensionFeatureInfo::DimensionCompare(mm100, EQUAL_TO, Dimension(100.4, Dimension::UNITS_MMS),
                                                       Dimension::UNITS_MMS));
    EXPECT_FALSE(DimensionFeatureInfo::DimensionCompare(mm100, EQUAL_TO, Dimension(100.5, Dimension::UNITS_MMS),
                                                        Dimension::UNITS_MMS));
    EXPECT_TRUE(DimensionFeatureInfo::DimensionCompare(mm100, LESS_THAN, Dimension(101.0, Dimension::UNITS_MMS),
                                                       Dimension::UNITS_MMS));
    const std::vector<int32_t> f = FindFeaturesOfSyntax(AVK::AVTE_DIMENSION, 1);
    if (f.empty())
        return;
    engine->Initialize();
    auto& s = static_cast<DimensionFeatureInfo&>(*host->GetFeatureInfo(Key(f[0]), true));
    Dimension lo, hi;
    s.GetSupportedRange(lo, hi);
    EXPECT_TRUE(Dimension::IsEquivalent(lo, Dimension(-1000.0, Dimension::UNITS_MMS), Dimension::UNITS_MMS, 0, 0.499999));
    EXPECT_TRUE(Dimension::IsEquivalent(hi, Dimension(1000.0, Dimension::UNITS_MMS), Dimension::UNITS_MMS, 0, 0.499999));
}

}  // namespace

namespace {

FeatureIdWithContext ItemMember(uint32_t item, int32_t member)
{
    FeatureIdWithContext k = Key(FEATURE_PAGE_OVERRIDES);
    k.PushListOfValuesItemId(ListOfValuesItemId(item));
    k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
    return k;
}

class ListItemsTest : public EngineFixture {};

TEST_F(ListItemsTest, DeletedItemsMoveTheLaterStatesDownAndTheDeletedToTheEnd)
{
    const FeatureId list(FEATURE_PAGE_OVERRIDES);
    ASSERT_EQ(list.GetUniqueSyntax(), AVK::AVTE_LISTOFVALUES);
    ASSERT_EQ(list.GetSyntax(), AVK::AVTE_LISTOFATTRIBUTES);
    const int32_t member = FindOptionFeatures(1)[0];
    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = 4;
    std::vector<FeatureInfo*> before;
    for (uint32_t i = 0; i < 4; ++i)
        before.push_back(host->GetFeatureInfo(ItemMember(i, member), true).get());
    SharedPtr<FeatureInfo> listState = host->GetFeatureInfo(Key(FEATURE_PAGE_OVERRIDES), true);
    ASSERT_EQ(listState->GetKind(), FeatureInfo::E_CONTEXT);
    EXPECT_EQ(static_cast<ContextFeatureInfo&>(*listState).GetListItemCount(), 4u);

    host->ProcessDeletedListItems(Key(FEATURE_PAGE_OVERRIDES), {ListOfValuesItemId(1)});
    const auto at = [&](uint32_t i) { return host->GetFeatureInfo(ItemMember(i, member), false).get(); };
    EXPECT_EQ(at(0), before[0]);
    EXPECT_EQ(at(1), before[2]);
    EXPECT_EQ(at(2), before[3]);
    EXPECT_EQ(at(3), before[1]);
    EXPECT_TRUE(before[2]->GetFeatureIdWithContext().IsEqual(ItemMember(1, member)));

    host->ProcessMovedListItems(Key(FEATURE_PAGE_OVERRIDES),
                                {{ListOfValuesItemId(0), ListOfValuesItemId(1)}, {ListOfValuesItemId(1), ListOfValuesItemId(0)}});
    EXPECT_EQ(at(0), before[2]);
    EXPECT_EQ(at(1), before[0]);
}

// A move onto an item that does not move itself re-keys the moved item's
// state onto a key the registry holds: the entry of that key takes the moved
// state, and both ways of finding a state (by the exact key and by the
// registry's order) answer it.
TEST_F(ListItemsTest, AStateMovedOntoAKeptItemTakesOverThatItemsEntry)
{
    const int32_t member = FindOptionFeatures(1)[0];
    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = 3;
    std::vector<FeatureInfo*> before;
    for (uint32_t i = 0; i < 3; ++i)
        before.push_back(host->GetFeatureInfo(ItemMember(i, member), true).get());
    ASSERT_TRUE(host->GetFeatureInfo(Key(FEATURE_PAGE_OVERRIDES), true));
    const size_t entries = host->GetFeatureInfoRegistry().size();

    host->ProcessMovedListItems(Key(FEATURE_PAGE_OVERRIDES), {{ListOfValuesItemId(0), ListOfValuesItemId(1)}});
    EXPECT_EQ(host->GetFeatureInfoRegistry().size(), entries - 1);
    EXPECT_FALSE(host->GetFeatureInfo(ItemMember(0, member), false));
    EXPECT_EQ(host->GetFeatureInfo(ItemMember(1, member), false).get(), before[0]);
    EXPECT_EQ(host->GetFeatureInfo(ItemMember(2, member), false).get(), before[2]);
    EXPECT_TRUE(before[0]->GetFeatureIdWithContext().IsEqual(ItemMember(1, member)));
    // The same key spelt anew (another object) is found through the order.
    FeatureIdWithContext spelt;
    spelt.PushSettingIdWithContext(ItemMember(1, member));
    const auto it = host->GetFeatureInfoRegistry().find(spelt);
    ASSERT_NE(it, host->GetFeatureInfoRegistry().end());
    EXPECT_EQ(it->second.get(), before[0]);
}

// The exact index of the registry answers what the registry's order holds,
// over keys that differ only in an item index or in their context, while
// states are made (the index grows past its first room), their items
// deleted and moved (entries leave the index and come back under other
// keys), and for a second host that makes its room from the first one's.
TEST_F(ListItemsTest, TheExactIndexAgreesWithTheRegistryAsItemsAreDeletedAndMoved)
{
    const std::vector<int32_t> members = FindOptionFeatures(3);
    ASSERT_EQ(members.size(), 3u);
    constexpr uint32_t kItems = 12;
    std::vector<FeatureIdWithContext> keys;
    for (const int32_t member : members) {
        keys.push_back(Key(member));
        FeatureIdWithContext beside = Key(FEATURE_PAGE_OVERRIDES);
        beside.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
        keys.push_back(beside);
        for (uint32_t i = 0; i < kItems + 2; ++i)
            keys.push_back(ItemMember(i, member));
    }
    const auto agree = [&](const char* step) {
        size_t found = 0;
        for (const FeatureIdWithContext& key : keys) {
            const auto it = host->GetFeatureInfoRegistry().find(key);
            const FeatureInfo* ordered = it == host->GetFeatureInfoRegistry().end() ? nullptr : it->second.get();
            const FeatureInfo* exact = host->GetFeatureInfo(key, false).get();
            EXPECT_EQ(exact, ordered) << step << ": " << key.GetDumpDisplayString(false).ToUtf8();
            if (exact) {
                EXPECT_TRUE(exact->GetFeatureIdWithContext().IsEqual(key)) << step;
                ++found;
            }
        }
        return found;
    };

    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = kItems;
    for (const int32_t member : members) {
        ASSERT_TRUE(host->GetFeatureInfo(Key(member), true));
        for (uint32_t i = 0; i < kItems; ++i)
            ASSERT_TRUE(host->GetFeatureInfo(ItemMember(i, member), true));
    }
    ASSERT_TRUE(host->GetFeatureInfo(Key(FEATURE_PAGE_OVERRIDES), true));
    const size_t made = agree("made");
    EXPECT_EQ(made, members.size() * (kItems + 1));

    host->ProcessDeletedListItems(Key(FEATURE_PAGE_OVERRIDES),
                                  {ListOfValuesItemId(1), ListOfValuesItemId(4), ListOfValuesItemId(5)});
    EXPECT_EQ(agree("deleted"), made);
    host->ProcessMovedListItems(Key(FEATURE_PAGE_OVERRIDES), {{ListOfValuesItemId(0), ListOfValuesItemId(3)},
                                                              {ListOfValuesItemId(3), ListOfValuesItemId(0)},
                                                              {ListOfValuesItemId(7), ListOfValuesItemId(8)}});
    // Item 7 went onto item 8, which stayed: one entry fewer per member.
    EXPECT_EQ(agree("moved"), made - members.size());

    // A second host on this thread: its index makes room from the first's.
    engine.reset();
    host = new TestHost(model);
    engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host));
    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = kItems;
    EXPECT_EQ(agree("second host, empty"), 0u);
    ASSERT_TRUE(host->GetFeatureInfo(Key(members[1]), true));
    for (uint32_t i = 0; i < kItems; i += 2)
        ASSERT_TRUE(host->GetFeatureInfo(ItemMember(i, members[1]), true));
    EXPECT_EQ(agree("second host"), kItems / 2 + 1);
}

TEST_F(ListItemsTest, TheHostWithdrawsItsRegistrationsWhenTheEngineDies)
{
    const size_t exact = model.featureChanges.GetNumberOfExactSubjects();
    const size_t wild = model.featureChanges.GetNumberOfWildcardSubjects();
    engine->Initialize();
    host->GetFeatureInfo(Key(FindOptionFeatures(1)[0]), true);
    EXPECT_GT(host->GetNumberOfRegistrations(), 0u);
    engine.reset();
    EXPECT_EQ(model.featureChanges.GetNumberOfExactSubjects(), exact);
    EXPECT_EQ(model.featureChanges.GetNumberOfWildcardSubjects(), wild);
}

}  // namespace

namespace {

// The registry's order reads feature entries from their comparison keys and
// asks the entries for any other difference: over keys whose raw comparison
// keys order otherwise (an item index past 2^20, a feature against an item,
// capabilities, prefixes), it answers as ConceptuallyLessThan, and states
// made in a shuffled order come out of the registry in that order.
TEST_F(StatesTest, RegistryOrdersKeysAsTheirEntriesDo)
{
    const int32_t member = FindOptionFeatures(1)[0];
    const auto item = [](uint32_t index) {
        FeatureIdWithContext k = Key(FEATURE_PAGE_OVERRIDES);
        k.PushListOfValuesItemId(ListOfValuesItemId(index));
        return k;
    };
    const auto memberOf = [&](uint32_t index) {
        FeatureIdWithContext k = item(index);
        k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
        return k;
    };
    std::vector<std::unique_ptr<SettingIdWithContext>> keys;
    const auto add = [&](const SettingIdWithContext& k) { keys.push_back(k.Clone()); };
    add(FeatureIdWithContext());
    add(Key(member));
    add(Key(FEATURE_PAGE_OVERRIDES));
    add(Key(FEATURE_MEDIA_COL));
    for (uint32_t index : {0u, 1u, 2u, (1u << 20), (1u << 20) + 1u, 0xFFFFFu})
        add(item(index)), add(memberOf(index));
    FeatureIdWithContext beside = Key(FEATURE_PAGE_OVERRIDES);
    beside.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
    add(beside);
    add(CapabilityIdWithContext(Key(FEATURE_MEDIA_COL), CAPTYPE_SUPPORTED_VALUES));
    add(CapabilityIdWithContext(Key(FEATURE_MEDIA_COL), CAPTYPE_SUPPORTED_FEATURES));
    add(CapabilityIdWithContext(item(1), CAPTYPE_SUPPORTED_FEATURES));
    const FeatureInfoRegistryLess less;
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j)
            EXPECT_EQ(less(*keys[i], *keys[j]), keys[i]->ConceptuallyLessThan(*keys[j])) << i << " < " << j;
    // The raw order differs from the entries' order for the item past 2^20.
    EXPECT_NE(item(1).LessThan(item(1u << 20)), item(1).ConceptuallyLessThan(item(1u << 20)));

    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = 3;
    std::vector<FeatureIdWithContext> made;
    for (uint32_t index : {(1u << 20) + 1u, 1u, 0xFFFFFu, (1u << 20), 2u})
        made.push_back(memberOf(index));
    std::vector<const FeatureInfo*> states;
    for (const FeatureIdWithContext& k : made)
        states.push_back(host->GetFeatureInfo(k, true).get());
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(states[i]) << i;
        EXPECT_EQ(host->GetFeatureInfo(made[i], false).get(), states[i]) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(states[i], states[j]) << i << " " << j;
    }
    const auto& registry = host->GetFeatureInfoRegistry();
    size_t walked = 0;
    for (auto it = registry.begin(); it != registry.end() && std::next(it) != registry.end(); ++it, ++walked)
        EXPECT_TRUE(it->first.ConceptuallyLessThan(std::next(it)->first)) << walked;
}

// The scheduling state's sets of states, a sorted vector, answer as a
// std::set in the same order would: states put in shuffled and twice come
// out once each in that order (items past 2^20 order otherwise than their
// raw keys), and taking out
// the states that a test picks hands them over in order and keeps the
// order of the rest, also when the hand-over throws part way.
TEST_F(StatesTest, ScheduledStateSetsOrderAndTakeOutAsAnOrderedSet)
{
    const int32_t member = FindOptionFeatures(1)[0];
    const auto memberOf = [&](uint32_t index) {
        FeatureIdWithContext k = Key(FEATURE_PAGE_OVERRIDES);
        k.PushListOfValuesItemId(ListOfValuesItemId(index));
        k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
        return k;
    };
    engine->Initialize();
    host->listCounts[FEATURE_PAGE_OVERRIDES] = 3;
    std::vector<SharedPtr<FeatureInfo>> states;
    for (uint32_t index : {(1u << 20) + 1u, 1u, 0xFFFFFu, 7u, (1u << 20), 2u, 0u})
        states.push_back(host->GetFeatureInfo(memberOf(index), true));
    states.push_back(host->GetFeatureInfo(Key(member), true));
    for (const auto& s : states)
        ASSERT_TRUE(s);

    FeatureInfoSet set;
    std::set<SharedPtr<FeatureInfo>, FeatureInfoSharedLess> expected;
    for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < states.size(); ++i) {
            const SharedPtr<FeatureInfo>& s = states[(i * 5 + round) % states.size()];
            set.insert(s);
            expected.insert(s);
        }
    const auto contents = [](const auto& c) {
        std::vector<const FeatureInfo*> out;
        for (const auto& s : c)
            out.push_back(s.get());
        return out;
    };
    ASSERT_EQ(set.size(), states.size());
    EXPECT_EQ(contents(set), contents(expected));
    for (auto it = set.begin(); it + 1 < set.end(); ++it)
        EXPECT_TRUE((*it)->GetFeatureIdWithContext().ConceptuallyLessThan((*(it + 1))->GetFeatureIdWithContext()))
            << (it - set.begin());

    // Every other state in the order is taken out.
    std::vector<const FeatureInfo*> picked, kept;
    bool odd = false;
    for (const auto& s : expected)
        ((odd = !odd) ? picked : kept).push_back(s.get());
    const auto isPicked = [&picked](const SharedPtr<FeatureInfo>& s) {
        return std::find(picked.begin(), picked.end(), s.get()) != picked.end();
    };
    {
        // The hand-over fails at the second state: the first is out, the rest stay in order.
        FeatureInfoSet copy;
        for (const auto& s : expected)
            copy.insert(s);
        std::vector<const FeatureInfo*> handed;
        EXPECT_THROW(copy.TakeOutWhere(isPicked,
                                       [&handed](const SharedPtr<FeatureInfo>& s) {
                                           if (handed.size() == 1)
                                               throw std::runtime_error("full");
                                           handed.push_back(s.get());
                                       }),
                     std::runtime_error);
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0], picked[0]);
        std::vector<const FeatureInfo*> rest = contents(expected);
        rest.erase(std::find(rest.begin(), rest.end(), picked[0]));
        EXPECT_EQ(contents(copy), rest);
    }
    std::vector<const FeatureInfo*> taken;
    set.TakeOutWhere(isPicked, [&taken](const SharedPtr<FeatureInfo>& s) { taken.push_back(s.get()); });
    EXPECT_EQ(taken, picked);
    EXPECT_EQ(contents(set), kept);
    // What stays is still ordered for the look-ups that follow.
    set.insert(states[0]);
    set.insert(states[3]);
    expected.clear();
    for (const auto& s : set)
        expected.insert(s);
    EXPECT_EQ(contents(set), contents(expected));
    EXPECT_EQ(set.size(), expected.size());
}

}  // namespace
