// Conditions bound to real per-feature states: the engine's test data model,
// rules specialised by the engine, conditions asked directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "modellib/constraintengine/conditions/CalculatedCondition.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/tests/test_engine_support.h"

using namespace enginetest;

namespace {

class ConditionsOnStatesTest : public EngineFixture {
protected:
    ConditionsOnStatesTest() : f(FindOptionFeatures(3)), n(FindFeaturesOfSyntax(AVK::AVTE_INTEGER, 3))
    {
        for (int32_t feature : f) {
            a[feature] = V(feature, u"kovra-a");
            b[feature] = V(feature, u"kovra-b");
            host->options[feature] = {a[feature], b[feature]};
        }
    }
    // Adds the rule "trigger -> f[2] = a" and hands back the specialised trigger.
    IConditionMkII& Specialised(const Condition& trigger)
    {
        Add(trigger, Is(f[2], a[f[2]]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
        Start();
        EXPECT_EQ(engine->GetConstraints().size(), 1u);
        return (*engine->GetConstraints().begin())->GetTriggerCondition();
    }
    static ConstrainableFeature CF(int32_t feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
    // The page overrides' list template, one of its items, and a feature
    // inside the list.
    static FeatureIdWithContext PageOverrides()
    {
        FeatureIdWithContext list;
        list.PushFeature(FeatureId(FEATURE_PAGE_OVERRIDES));
        return list;
    }
    static FeatureIdWithContext PageOverridesItem(uint32_t i)
    {
        return FeatureIdWithContext(FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(i));
    }
    static ConstrainableFeature InPageOverrides(int32_t feature)
    {
        ContextSet overrides;
        overrides.Add(PageOverrides());
        return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), overrides, SET_INCLUDE);
    }

    // The states each constraint is bound to, trigger's before target's,
    // constraint by constraint.
    std::vector<std::vector<const FeatureInfo*>> BoundStates() const
    {
        const auto boundOf = [](const IConditionMkII& condition, std::vector<const FeatureInfo*>& out) {
            if (condition.GetDerivedClassEnum() == IConditionMkII::COMPLEX_CONDITION) {
                for (const auto& member : static_cast<const ComplexCondition&>(condition).GetConditions())
                    out.push_back(static_cast<const SimpleCondition&>(*member).GetFeatureInfo().get());
                return;
            }
            out.push_back(static_cast<const SimpleCondition&>(condition).GetFeatureInfo().get());
        };
        std::vector<std::vector<const FeatureInfo*>> bound;
        for (const auto& constraint : engine->GetConstraints()) {
            bound.emplace_back();
            boundOf(constraint->GetTriggerCondition(), bound.back());
            boundOf(constraint->GetTargetCondition(), bound.back());
        }
        return bound;
    }

    std::vector<int32_t> f;
    std::vector<int32_t> n;
    std::map<int32_t, ValueId> a, b;
};

TEST_F(ConditionsOnStatesTest, MultiValueOverAnOptionFeatureWithNothingChosen)
{
    const int32_t x = f[0];
    IConditionMkII& equal = Specialised(Condition(CF(x), EQUAL_TO, ValSet(a[x].GetValueEnum())));
    EXPECT_EQ(equal.GetConditionExecutableState(), IConditionMkII::EXECUTABLE);
    EXPECT_EQ(equal.EvaluateCondition(), CONDITION_NOT_MET);
    Set(x, a[x]);
    EXPECT_GE(equal.EvaluateCondition(), CONDITION_MET);
}

TEST_F(ConditionsOnStatesTest, InequalityHoldsWhenNothingIsChosenAndEmptySetsAreDecided)
{
    const int32_t x = f[0];
    const Condition notEqual(CF(x), NOT_EQUAL_TO, ValSet(a[x].GetValueEnum()));
    const Condition emptyEqual(CF(x), EQUAL_TO, ValSet());
    const Condition emptyNotEqual(CF(x), NOT_EQUAL_TO, ValSet());
    const Condition emptyNotContains(CF(x), DOES_NOT_CONTAIN, ValSet());
    IConditionMkII& all = Specialised(notEqual | emptyEqual | emptyNotEqual | emptyNotContains);
    const auto& members = static_cast<ComplexCondition&>(all).GetConditions();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_GE(members[0]->EvaluateCondition(), CONDITION_MET);
    EXPECT_EQ(members[1]->EvaluateCondition(), CONDITION_NOT_MET_FORCED);
    EXPECT_EQ(members[2]->EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(members[3]->EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(all.EvaluateCondition(), CONDITION_NOT_MET_FORCED);
}

// A single-value test over an option feature compares by the id of its
// value, taken with the value: a copy and an assignment compare by the
// value they took, never by the one the condition held before.
TEST_F(ConditionsOnStatesTest, SingleValueTestComparesByTheValueItHoldsAfterCopyAndAssignment)
{
    const int32_t x = f[0];
    IConditionMkII& both = Specialised(Condition(CF(x), EQUAL_TO, a[x]) | Condition(CF(x), NOT_EQUAL_TO, b[x]));
    const auto& m = static_cast<ComplexCondition&>(both).GetConditions();
    ASSERT_EQ(m.size(), 2u);
    auto& isA = static_cast<SingleValueCondition&>(*m[0]);
    auto& notB = static_cast<SingleValueCondition&>(*m[1]);
    Set(x, b[x]);
    EXPECT_EQ(isA.EvaluateCondition(), CONDITION_NOT_MET);
    EXPECT_EQ(notB.EvaluateCondition(), CONDITION_NOT_MET);
    const SingleValueCondition copy(isA);
    EXPECT_EQ(copy.EvaluateCondition(), CONDITION_NOT_MET);
    isA = notB;
    EXPECT_EQ(isA.EvaluateCondition(), CONDITION_NOT_MET);
    Set(x, a[x]);
    EXPECT_GE(isA.EvaluateCondition(), CONDITION_MET);
    EXPECT_GE(copy.EvaluateCondition(), CONDITION_MET);
    Set(x, b[x]);
    EXPECT_EQ(isA.EvaluateCondition(), CONDITION_NOT_MET);
    EXPECT_EQ(copy.EvaluateCondition(), CONDITION_NOT_MET);
}

TEST_F(ConditionsOnStatesTest, UnsupportedFeaturesAndUnavailableValuesForceTheAnswer)
{
    const int32_t x = f[0], y = f[1];
    host->unsupported.insert(y);
    const ValueId missing = V(x, u"kovra-missing");
    const Condition unsupported(CF(y), EQUAL_TO, a[y], ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED));
    const Condition single(CF(x), EQUAL_TO, missing,
                           ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED));
    const Condition multi(CF(x), EQUAL_TO, ValSet(missing.GetValueEnum()),
                          ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED));
    const Condition invalid(CF(x), EQUAL_TO, missing);
    IConditionMkII& all = Specialised(unsupported | single | multi | invalid);
    const auto& m = static_cast<ComplexCondition&>(all).GetConditions();

    EXPECT_EQ(m[0]->GetConditionExecutableState(), IConditionMkII::FORCED_FEATURE_UNSUPPORTED);
    EXPECT_EQ(m[0]->EvaluateCondition(), CONDITION_NOT_MET_FORCED);
    EXPECT_TRUE(m[0]->DoesConditionReferenceUnsupportedFeatures());

    // The single-value test applies its treatment itself; the multi-value
    // one leaves it to the executability answer.
    EXPECT_EQ(m[1]->GetConditionExecutableState(), IConditionMkII::EXECUTABLE);
    EXPECT_EQ(m[1]->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_MET);
    EXPECT_EQ(m[1]->EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(m[2]->GetConditionExecutableState(), IConditionMkII::FORCED_ONLY_UNSUPPORTED_VALUES);
    EXPECT_EQ(m[2]->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_MET);
    EXPECT_EQ(m[2]->EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(m[3]->GetConditionExecutableState(), IConditionMkII::INVALID_ONLY_UNSUPPORTED_VALUES);

    EXPECT_EQ(all.GetConditionExecutableState(), IConditionMkII::INVALID_ONLY_UNSUPPORTED_VALUES);
    // Later members are not asked once one is invalid.
    EXPECT_TRUE(all.IsConditionInvalidDueToInvolvingOnlyUnsupportedValues());
}

// Conditions of different rules that test one value of one option feature
// with the same options answer the executability question once per
// capability epoch; each still answers exactly what a condition working it
// out on its own answers (the reference beside it has its own value), also
// after the feature's capabilities changed.
TEST_F(ConditionsOnStatesTest, ExecutabilityAnswersSharedByValueOptionsAndComparisonFollowTheCapabilities)
{
    using CO = ConditionOptions;
    const int32_t x = f[0];
    host->options[x] = {b[x]};  // a is not supported at first
    const SharedPtr<ConstrainableFeature> feature(new ConstrainableFeature(CF(x)));
    const SharedPtr<AttributeValue> valueA(new OptionValue(a[x]));
    const SharedPtr<AttributeValue> valueB(new OptionValue(b[x]));
    // Values that many rules test share their answers: b is held as if it were.
    const std::vector<SharedPtr<AttributeValue>> moreHolders(8, valueB);
    const auto options = [](CO::TreatmentIfOnlyInvolvesUnsupportedValuesEnum onlyUnsupported) {
        SharedPtr<CO> o(new CO(onlyUnsupported));
        o->SetTreatmentOfUnspecifiedEnum(CO::AND_VALUE_IS_NOT_UNSPECIFIED);
        return o;
    };
    const SharedPtr<CO> plain(new CO(CO::AND_VALUE_IS_NOT_UNSPECIFIED));
    const SharedPtr<CO> metIfUnsupported = options(CO::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED);
    const SharedPtr<CO> notMetIfUnsupported = options(CO::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED);
    struct Row {
        tagComparisonEnum comparison;
        const SharedPtr<AttributeValue>* value;
        const SharedPtr<CO>* options;
    };
    // In the order asked: each differs from the one before in one part of
    // the key, and the answers differ while the value a is unsupported.
    const std::vector<Row> rows{
        {EQUAL_TO, &valueA, &plain},                 // invalid: only an unsupported value
        {EQUAL_TO, &valueA, &plain},                 // the same key again
        {EQUAL_TO, &valueB, &plain},                 // another value: executable
        {EQUAL_TO, &valueA, &metIfUnsupported},      // other options: forced met
        {EQUAL_TO, &valueA, &notMetIfUnsupported},   // forced not met
        {NOT_EQUAL_TO, &valueA, &plain},             // another comparison: executable
    };
    Condition all;
    for (const Row& r : rows) {
        const Condition shared(
            SharedPtr<IConditionMkII>(new SingleValueCondition(feature, r.comparison, *r.value, *r.options)));
        const ValueId id = r.value == &valueA ? a[x] : b[x];
        const Condition own(SharedPtr<IConditionMkII>(new SingleValueCondition(
            feature, r.comparison, SharedPtr<AttributeValue>(new OptionValue(id)), SharedPtr<CO>((*r.options)->Clone()))));
        all = all.IsEmpty() ? (shared | own) : (all | shared | own);
    }
    const auto& m = static_cast<ComplexCondition&>(Specialised(all)).GetConditions();
    ASSERT_EQ(m.size(), 2 * rows.size());

    const auto check = [&](const std::vector<IConditionMkII::ConditionExecutableStateEnum>& expected) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            IConditionMkII& shared = *m[2 * i];
            IConditionMkII& own = *m[2 * i + 1];
            const auto answer = shared.GetConditionExecutableState();
            const auto override = shared.GetConditionEvaluationOverrideEnum();
            EXPECT_EQ(answer, expected[i]);
            EXPECT_EQ(answer, own.GetConditionExecutableState());
            EXPECT_EQ(override, own.GetConditionEvaluationOverrideEnum());
            EXPECT_EQ(shared.EvaluateCondition(), own.EvaluateCondition());
        }
    };
    using ICM = IConditionMkII;
    check({ICM::INVALID_ONLY_UNSUPPORTED_VALUES, ICM::INVALID_ONLY_UNSUPPORTED_VALUES, ICM::EXECUTABLE,
           ICM::EXECUTABLE, ICM::EXECUTABLE, ICM::EXECUTABLE});
    EXPECT_EQ(m[6]->GetConditionEvaluationOverrideEnum(), ICM::OVERRIDE_MET);
    EXPECT_EQ(m[8]->GetConditionEvaluationOverrideEnum(), ICM::OVERRIDE_NOT_MET);

    // The value a becomes supported: no answer of the earlier capabilities
    // is given.
    host->options[x] = {a[x], b[x]};
    host->ProcessChangedSetting(Key(x));
    check(std::vector<ICM::ConditionExecutableStateEnum>(rows.size(), ICM::EXECUTABLE));
    for (size_t i = 0; i < m.size(); ++i)
        EXPECT_EQ(m[i]->GetConditionEvaluationOverrideEnum(), ICM::OVERRIDE_NONE) << i;
}

TEST_F(ConditionsOnStatesTest, FeatureRelationComparesWithTheOtherFeaturesValue)
{
    const int32_t x = f[0], y = f[1];
    IConditionMkII& relation = Specialised(Condition(CF(x), NOT_EQUAL_TO, CF(y)));
    EXPECT_EQ(relation.GetDerivedClassEnum(), IConditionMkII::FEATURE_RELATION_CONDITION);
    std::vector<FeatureId> ids;
    relation.GetParticipatingFeatureIds(ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1].GetFeatureEnum(), y);
    EXPECT_TRUE(relation.DoesFeatureParticipate(Key(y)));
    EXPECT_FALSE(relation.DoesFeatureParticipate(Key(f[2])));
    Set(x, a[x]);
    // x = a against y unspecified.
    EXPECT_EQ(relation.EvaluateCondition(), CONDITION_MET);
    EXPECT_EQ(relation.IsValueChanged(), IConditionMkII::VALUE_UNCHANGED);
}

// A copy made for another engine starts unbound on both sides, whatever its
// source is bound to, and the source keeps its states.
TEST_F(ConditionsOnStatesTest, AnUnboundCopyOfABoundConditionHoldsNoState)
{
    const int32_t x = f[0], y = f[1];
    auto& bound = static_cast<FeatureRelationCondition&>(Specialised(Condition(CF(x), NOT_EQUAL_TO, CF(y))));
    ASSERT_TRUE(bound.GetFeatureInfo() && bound.GetRightFeatureInfo());
    const SharedPtr<IConditionMkII> copy = bound.CloneToPreSpecializeState();
    const auto& fresh = static_cast<const FeatureRelationCondition&>(*copy);
    EXPECT_TRUE(fresh.GetFeatureInfo().IsNull());
    EXPECT_TRUE(fresh.GetRightFeatureInfo().IsNull());
    EXPECT_EQ(fresh.EvaluateCondition(), CONDITION_NOT_MET);
    EXPECT_TRUE(fresh.IsEqual(bound));
    EXPECT_EQ(bound.GetFeatureInfo().get(), State(x).get());
    EXPECT_EQ(bound.GetRightFeatureInfo().get(), State(y).get());
}

TEST_F(ConditionsOnStatesTest, CalculatedConditionComparesWithTheExpression)
{
    ASSERT_EQ(n.size(), 3u);
    const int32_t A = n[0], B = n[1], C = n[2];
    const Expression difference(CF(B), Expression::OPERATOR_SUBTRACT, CF(C));
    const Expression quotient(CF(B), Expression::OPERATOR_DIVIDE, CF(C));
    const Condition calculated(SharedPtr<IConditionMkII>(
        new CalculatedCondition(CF(A), EQUAL_TO, difference, ConditionOptions())));
    const Condition divided(SharedPtr<IConditionMkII>(
        new CalculatedCondition(CF(A), EQUAL_TO, quotient, ConditionOptions())));
    IConditionMkII& both = Specialised(calculated | divided);
    const auto& m = static_cast<ComplexCondition&>(both).GetConditions();
    SetInt(A, 15);
    SetInt(B, 25);
    SetInt(C, 10);
    EXPECT_EQ(m[0]->GetConditionExecutableState(), IConditionMkII::EXECUTABLE);
    EXPECT_EQ(m[0]->EvaluateCondition(), CONDITION_MET);
    EXPECT_EQ(static_cast<CalculatedCondition&>(*m[1]).GetExpression().EvaluateExpression()->IsSpecified(), true);
    // 25 / 0 has no result: the condition is not met, nothing breaks.
    SetInt(C, 0);
    EXPECT_FALSE(static_cast<CalculatedCondition&>(*m[1]).GetExpression().EvaluateExpression()->IsSpecified());
    EXPECT_EQ(m[1]->EvaluateCondition(), CONDITION_NOT_MET);
    std::vector<FeatureId> ids;
    m[0]->GetParticipatingFeatureIds(ids);
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(ConditionsOnStatesTest, LowestNaturalPriorityWithoutACopyAnswersAsTheCopy)
{
    ASSERT_EQ(n.size(), 3u);
    const int32_t x = f[0], y = f[1], A = n[0], B = n[1], C = n[2];
    using CO = ConditionOptions;
    const Condition single(CF(x), EQUAL_TO, a[x]);
    const Condition relation(CF(x), NOT_EQUAL_TO, CF(y));
    const Condition leftOnly(CF(y), NOT_EQUAL_TO, CF(x), CO(CO::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE));
    const Condition calculated(SharedPtr<IConditionMkII>(new CalculatedCondition(
        CF(A), EQUAL_TO, Expression(CF(B), Expression::OPERATOR_SUBTRACT, CF(C)), ConditionOptions())));
    const Condition number(CF(C), EQUAL_TO, 4);
    IConditionMkII& all = Specialised(single | relation | leftOnly | calculated | number);
    const auto& m = static_cast<ComplexCondition&>(all).GetConditions();
    ASSERT_EQ(m.size(), 5u);

    // Which answers are a state's own priority, and which are computed.
    const std::vector<bool> own{true, true, true, false, true};
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        FeaturePriority scratch;
        const FeaturePriority& answer = m[i]->LowestNaturalPriorityOf(scratch);
        EXPECT_FALSE(answer.IsEmpty());
        EXPECT_EQ(answer, m[i]->GetLowestNaturalPriority());
        EXPECT_EQ(&answer != &scratch, own[i]);
    }
    // A relation over both features answers the lower of the two; one that
    // sets only its left feature answers its left feature's.
    const auto& rel = static_cast<const SimpleCondition&>(*m[1]);
    const auto& left = static_cast<const SimpleCondition&>(*m[2]);
    FeaturePriority scratch;
    const FeaturePriority& px = rel.GetFeatureInfo()->GetNaturalPriority();
    const FeaturePriority& py = left.GetFeatureInfo()->GetNaturalPriority();
    ASSERT_NE(px, py);
    EXPECT_EQ(&m[1]->LowestNaturalPriorityOf(scratch), px > py ? &px : &py);
    EXPECT_EQ(&m[2]->LowestNaturalPriorityOf(scratch), &py);

    // The whole: the lowest of its members, the first of equals.
    FeaturePriority expected;
    for (const auto& member : m) {
        const FeaturePriority p = member->GetLowestNaturalPriority();
        if (expected.IsEmpty() || p > expected)
            expected = p;
    }
    FeaturePriority whole;
    EXPECT_EQ(all.LowestNaturalPriorityOf(whole), expected);
    EXPECT_EQ(all.LowestNaturalPriorityOf(whole), all.GetLowestNaturalPriority());
}

TEST_F(ConditionsOnStatesTest, AFeatureInSeveralContextsIsSpecialisedOncePerContext)
{
    const int32_t x = f[0];
    const ConstrainableFeature covers(FeatureId(static_cast<tagFeatureEnum>(x)), ContextSet::AnyCover(), SET_INCLUDE);
    Add(Condition(covers, EQUAL_TO, a[x]), Is(f[2], a[f[2]]), Options());
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), 2u);
    std::vector<int32_t> contexts;
    for (const auto& constraint : engine->GetConstraints()) {
        const auto& trigger = static_cast<const SimpleCondition&>(constraint->GetTriggerCondition());
        ASSERT_TRUE(trigger.GetFeatureInfo());
        const FeatureIdWithContext& key = trigger.GetFeatureInfo()->GetFeatureIdWithContext();
        contexts.push_back(static_cast<int32_t>(key.GetEntry(0).GetValueForChecksum()));
    }
    EXPECT_EQ(contexts, (std::vector<int32_t>{FEATURE_COVER_FRONT, FEATURE_COVER_BACK}));
}

// The constraints of one rule hold copies of its single-value trigger of
// their own, each bound to its context's state: a value chosen in one
// context meets only that constraint's trigger, and each state lists only
// its own constraint.
TEST_F(ConditionsOnStatesTest, ConstraintsOfOneRuleAnswerForTheirOwnContext)
{
    const int32_t x = f[0];
    const ConstrainableFeature covers(FeatureId(static_cast<tagFeatureEnum>(x)), ContextSet::AnyCover(), SET_INCLUDE);
    Add(Condition(covers, EQUAL_TO, a[x]), Is(f[2], a[f[2]]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), 2u);
    std::vector<const ConstraintMkII*> constraints;
    for (const auto& constraint : engine->GetConstraints())
        constraints.push_back(constraint.get());
    const auto& front = static_cast<const SingleValueCondition&>(constraints[0]->GetTriggerCondition());
    const auto& back = static_cast<const SingleValueCondition&>(constraints[1]->GetTriggerCondition());
    ASSERT_TRUE(front.GetFeatureInfo() && back.GetFeatureInfo());
    ASSERT_NE(front.GetFeatureInfo().get(), back.GetFeatureInfo().get());
    for (size_t i = 0; i < 2; ++i) {
        const FeatureInfo& state = *static_cast<const SimpleCondition&>(constraints[i]->GetTriggerCondition()).GetFeatureInfo();
        const auto& listed = state.GetParticipatingConstraints();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), constraints[i]), 1) << i;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), constraints[1 - i]), 0) << i;
    }
    const FeatureIdWithContext chosen = front.GetFeatureInfo()->GetFeatureIdWithContext();
    model.services.GetOptionFeature(chosen).SetValue(a[x]);
    EXPECT_GE(front.EvaluateCondition(), CONDITION_MET);
    EXPECT_EQ(back.EvaluateCondition(), CONDITION_NOT_MET);
}

// More conditions than the engine has room for at first, most of them on
// features whose states the rule already looked up: each condition is bound
// to its own feature's state, in the rule's order.
TEST_F(ConditionsOnStatesTest, ARuleOfManyConditionsBindsEachToItsFeaturesState)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    const std::vector<int32_t> order{x, y, x, y, x, y};
    Condition trigger;
    for (size_t i = 0; i < order.size(); ++i)
        trigger = trigger | Is(order[i], i % 4 < 2 ? a[order[i]] : b[order[i]]);
    Add(trigger, Is(z, a[z]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), 1u);
    const ConstraintMkII& constraint = **engine->GetConstraints().begin();
    const auto& members = static_cast<const ComplexCondition&>(constraint.GetTriggerCondition()).GetConditions();
    ASSERT_EQ(members.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const auto& member = static_cast<const SimpleCondition&>(*members[i]);
        EXPECT_EQ(member.GetFeatureInfo().get(), State(order[i]).get()) << "condition " << i;
    }
    EXPECT_EQ(static_cast<const SimpleCondition&>(constraint.GetTargetCondition()).GetFeatureInfo().get(),
              State(z).get());
}

// Rules specialised one after the other share the engine's vector of
// states: each constraint is bound to the states of its own rule's
// features, whether the rule before it named the same features, others,
// fewer or more, a feature without a state, or one in several contexts.
TEST_F(ConditionsOnStatesTest, ConsecutiveRulesBindOnlyTheirOwnFeaturesStates)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    const std::vector<int32_t> stateless = FindFeaturesOfSyntax(AVK::AVTE_RESOLUTION, 1);
    ASSERT_FALSE(stateless.empty());
    const int32_t r = stateless[0];
    const ConstrainableFeature covers(FeatureId(static_cast<tagFeatureEnum>(x)), ContextSet::AnyCover(), SET_INCLUDE);
    const auto pref = Options(Options::CT_INTERATTRIBUTE_PREFERENCE);
    // Each rule's features in the order its constraint binds them (0: the
    // feature of the stateless syntax, -1 and -2: x on the front and the
    // back cover).
    struct Rule {
        Condition trigger;
        Condition target;
        std::vector<std::vector<int32_t>> bound;
    };
    const std::vector<Rule> rules = {
        {Is(x, a[x]), Is(z, a[z]), {{x, z}}},
        {Is(x, b[x]), Is(y, a[y]), {{x, y}}},
        {Is(x, a[x]) | Is(y, b[y]) | Is(z, b[z]), Is(z, a[z]), {{x, y, z, z}}},
        {Is(y, a[y]), Is(x, a[x]), {{y, x}}},
        {Condition(CF(r), EQUAL_TO, ValSet(VALUE_UNSPECIFIED)), Is(x, b[x]), {{0, x}}},
        {Is(z, b[z]), Is(y, b[y]), {{z, y}}},
        {Condition(covers, EQUAL_TO, a[x]), Is(y, a[y]), {{-1, y}, {-2, y}}},
        {Is(y, b[y]), Is(x, a[x]), {{y, x}}},
    };
    for (const Rule& rule : rules)
        Add(rule.trigger, rule.target, pref);
    Start();

    const auto stateOf = [&](int32_t feature) -> const FeatureInfo* {
        if (feature == 0)
            return nullptr;
        if (feature > 0)
            return State(feature).get();
        FeatureIdWithContext cover(FeatureId(feature == -1 ? FEATURE_COVER_FRONT : FEATURE_COVER_BACK));
        cover.PushFeature(FeatureId(static_cast<tagFeatureEnum>(x)));
        return host->GetFeatureInfo(cover, false).get();
    };
    std::vector<std::vector<const FeatureInfo*>> expected;
    for (const Rule& rule : rules)
        for (const auto& features : rule.bound) {
            expected.emplace_back();
            for (int32_t feature : features)
                expected.back().push_back(stateOf(feature));
        }
    const std::vector<std::vector<const FeatureInfo*>> actual = BoundStates();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "constraint " << i;
    EXPECT_NE(stateOf(-1), nullptr);
    EXPECT_NE(stateOf(-1), stateOf(-2));
}

// A feature in several contexts first met inside a rule of many conditions
// (the walk looks its states up), then in plain rules and after a list
// feature: every later rule binds the same states, context by context.
TEST_F(ConditionsOnStatesTest, StatesLookedUpByAWalkServeTheLaterRulesOfTheirFeature)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    const ConstrainableFeature covers(FeatureId(static_cast<tagFeatureEnum>(x)), ContextSet::AnyCover(), SET_INCLUDE);
    const auto pref = Options(Options::CT_INTERATTRIBUTE_PREFERENCE);
    host->featureContexts[y] = {PageOverridesItem(1)};
    Add(Is(y, a[y]) | Condition(covers, EQUAL_TO, a[x]), Is(z, a[z]), pref);
    Add(Condition(InPageOverrides(y), EQUAL_TO, a[y]), Is(z, b[z]), pref);
    Add(Condition(covers, EQUAL_TO, b[x]), Is(y, b[y]), pref);
    Add(Is(z, b[z]), Condition(covers, EQUAL_TO, a[x]), pref);
    Start();

    const auto cover = [&](tagFeatureEnum which) {
        FeatureIdWithContext key{FeatureId(which)};
        key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(x)));
        return host->GetFeatureInfo(key, false).get();
    };
    const FeatureInfo* front = cover(FEATURE_COVER_FRONT);
    const FeatureInfo* back = cover(FEATURE_COVER_BACK);
    ASSERT_TRUE(front && back);
    ASSERT_NE(front, back);
    FeatureIdWithContext listTemplate(PageOverridesItem(0), FeatureId(static_cast<tagFeatureEnum>(y)));
    const FeatureInfo* inTemplate = host->GetFeatureInfo(listTemplate, false).get();
    const FeatureInfo* inItem =
        host->GetFeatureInfo(FeatureIdWithContext(PageOverridesItem(1), FeatureId(static_cast<tagFeatureEnum>(y))), false)
            .get();
    ASSERT_TRUE(inTemplate && inItem);
    const FeatureInfo* sy = State(y).get();
    const FeatureInfo* sz = State(z).get();
    const std::vector<std::vector<const FeatureInfo*>> expected = {
        {sy, front, sz}, {sy, back, sz}, {inTemplate, sz}, {inItem, sz},
        {front, sy},     {back, sy},     {sz, front},      {sz, back},
    };
    const std::vector<std::vector<const FeatureInfo*>> actual = BoundStates();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "constraint " << i;
}

// Interning answers every object handed in with the host's one feature of
// its value, however many objects come and whichever of them come again
// (more objects than the host remembers at once, some equal in value, each
// with a context set of its own; values apart in their inclusion alone).
TEST_F(ConditionsOnStatesTest, InterningAnswersEveryObjectWithTheOneFeatureOfItsValue)
{
    Start();
    // The second copy of a value holds copies of its contexts too.
    const auto deepCopy = [](const ContextSet& set) {
        ContextSet copy;
        for (const ContextSet::ContextPtr& context : set.GetContexts())
            copy.Add(FeatureIdWithContext(*context));
        return copy;
    };
    std::vector<SharedPtr<ConstrainableFeature>> objects;
    for (int32_t feature : f)
        for (int key = 0; key < ContextSet::kNumberOfNamedSets; ++key)
            for (const tagSetIncludeOrExcludeEnum inclusion : {SET_INCLUDE, SET_EXCLUDE})
                for (int copy = 0; copy < 2; ++copy)
                    objects.emplace_back(new ConstrainableFeature(
                        FeatureId(static_cast<tagFeatureEnum>(feature)),
                        copy ? deepCopy(ContextSet::GetNamedSet(key)) : ContextSet::GetNamedSet(key), inclusion));
    ASSERT_GT(objects.size(), 256u);
    const auto intern = [&](const SharedPtr<ConstrainableFeature>& object) {
        SharedPtr<ConstrainableFeature> handed(object);
        host->InternConstrainableFeature(handed);
        return handed;
    };
    std::vector<SharedPtr<ConstrainableFeature>> first;
    for (const auto& object : objects)
        first.push_back(intern(object));
    EXPECT_EQ(host->GetNumberOfConstrainableFeatures(), objects.size() / 2);
    for (size_t i = 0; i < objects.size(); ++i) {
        ASSERT_TRUE(first[i]);
        EXPECT_NE(first[i].get(), objects[i].get());
        EXPECT_TRUE(*first[i] == *objects[i]) << i;
        EXPECT_EQ(first[i]->GetConstraintEngineMkII(), engine.get());
        EXPECT_EQ(objects[i]->GetConstraintEngineMkII(), nullptr);
        // The two copies of one value share the interned feature; the next
        // value has its own.
        if (i % 2 == 1) {
            EXPECT_EQ(first[i].get(), first[i - 1].get()) << i;
        } else if (i > 0) {
            EXPECT_NE(first[i].get(), first[i - 1].get()) << i;
        }
    }
    // Handed in again, backwards and in turns: the same answers.
    for (size_t i = objects.size(); i-- > 0;)
        EXPECT_EQ(intern(objects[i]).get(), first[i].get()) << i;
    for (size_t round = 0; round < 3; ++round)
        for (size_t i = round; i < objects.size(); i += 3)
            EXPECT_EQ(intern(objects[i]).get(), first[i].get()) << i;
    EXPECT_EQ(host->GetNumberOfConstrainableFeatures(), objects.size() / 2);
    // An interned feature handed in answers itself.
    EXPECT_EQ(intern(first[0]).get(), first[0].get());
}

// An object the caller lets go of after interning it leaves its address
// free: an object of another value made there is answered by its own value.
TEST_F(ConditionsOnStatesTest, InterningAnswersAnObjectMadeWhereAReleasedOneWas)
{
    Start();
    const auto make = [](int32_t feature) {
        return SharedPtr<ConstrainableFeature>(
            new ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), ContextSet::GetNamedSet(0), SET_INCLUDE));
    };
    const auto intern = [&](const SharedPtr<ConstrainableFeature>& object) {
        SharedPtr<ConstrainableFeature> handed(object);
        host->InternConstrainableFeature(handed);
        return handed;
    };
    for (int round = 0; round < 8; ++round) {
        const int32_t first = f[round % 2];
        const int32_t second = f[(round + 1) % 2];
        const void* released = nullptr;
        {
            SharedPtr<ConstrainableFeature> object = make(first);
            released = object.get();
            ASSERT_EQ(intern(object)->GetFeatureId().GetFeatureEnum(), first);
        }
        // The pools hand the freed block out again as a rule; whichever
        // address the new object has, its answer is of its value.
        SharedPtr<ConstrainableFeature> other = make(second);
        const SharedPtr<ConstrainableFeature> answer = intern(other);
        EXPECT_EQ(answer->GetFeatureId().GetFeatureEnum(), second) << round << (other.get() == released ? " (same address)" : "");
        EXPECT_TRUE(*answer == *other) << round;
    }
}

TEST_F(ConditionsOnStatesTest, AContextInAListOfCollectionsStandsForItsTemplate)
{
    const int32_t x = f[0];
    ConstrainableFeature feature = InPageOverrides(x);
    Start();
    feature.Initialize(engine.get());
    std::vector<SharedPtr<FeatureInfo>> states;
    feature.GetAllRepresentedFeatures(states);
    ASSERT_EQ(states.size(), 1u);
    const FeatureIdWithContext& key = states[0]->GetFeatureIdWithContext();
    EXPECT_TRUE(key.ContainsListOfValuesItemId());
    EXPECT_FALSE(key.ContainsNonZeroListOfValuesItemId());
    EXPECT_EQ(key.GetFeatureId().GetFeatureEnum(), x);
    EXPECT_TRUE(feature.IsRepresented(FeatureIdWithContext(PageOverridesItem(3), FeatureId(static_cast<tagFeatureEnum>(x)))));
}

// A feature inside a list of collections stands for the list template and
// for every item the host knows; rules that test it share its states, and a
// rule specialised after the host's answer changed follows the new answer.
TEST_F(ConditionsOnStatesTest, RulesInAListOfCollectionsFollowTheItemsTheHostKnows)
{
    const int32_t x = f[0];
    const ConstrainableFeature inList = InPageOverrides(x);
    const auto item = PageOverridesItem;
    host->featureContexts[x] = {item(1), item(2)};
    // Rules 1 and 2 see both items; from the third answer on, only item 1.
    int answers = 0;
    host->afterContextsAnswer = [&](int32_t feature) {
        if (feature == x && ++answers == 2)
            host->featureContexts[x] = {item(1)};
    };
    for (int rule = 0; rule < 3; ++rule)
        Add(Condition(inList, EQUAL_TO, a[x]), Is(f[2], a[f[2]]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();

    std::vector<std::vector<const FeatureInfo*>> perRule(3);
    size_t rule = 0;
    // The constraints in id order: rule by rule, each starting at the template.
    for (const auto& constraint : engine->GetConstraints()) {
        const auto& trigger = static_cast<const SimpleCondition&>(constraint->GetTriggerCondition());
        if (!perRule[rule].empty() && trigger.GetFeatureInfo().get() == perRule[rule].front())
            ++rule;
        ASSERT_LT(rule, 3u);
        perRule[rule].push_back(trigger.GetFeatureInfo().get());
    }
    ASSERT_EQ(perRule[0].size(), 3u);
    EXPECT_EQ(perRule[1], perRule[0]);
    // The template and item 1 only, the same states as before.
    EXPECT_EQ(perRule[2], std::vector<const FeatureInfo*>(perRule[0].begin(), perRule[0].begin() + 2));
    EXPECT_TRUE(perRule[0][1]->GetFeatureIdWithContext().IsEqual(FeatureIdWithContext(item(1), FeatureId(static_cast<tagFeatureEnum>(x)))));
    EXPECT_TRUE(perRule[0][2]->GetFeatureIdWithContext().IsEqual(FeatureIdWithContext(item(2), FeatureId(static_cast<tagFeatureEnum>(x)))));
}

// The phase's look-ups are kept by the feature object: an object made where
// one that looked up the same feature in another context was is answered
// with the states of its own context.
TEST_F(ConditionsOnStatesTest, AFeatureMadeWhereAnotherWasLooksUpTheStatesOfItsOwnContexts)
{
    const int32_t x = f[0], y = f[1];
    host->featureContexts[y] = {PageOverridesItem(1)};
    alignas(ConstrainableFeature) unsigned char room[sizeof(ConstrainableFeature)];
    std::vector<const FeatureInfo*> atJob, onFrontCover;
    bool asked = false;
    // While the phase looks the list feature's items up: one object after
    // the other in the same place.
    host->afterContextsAnswer = [&](int32_t feature) {
        if (feature != y || asked)
            return;
        asked = true;
        const auto lookUp = [&](const ContextSet& contexts, std::vector<const FeatureInfo*>& out) {
            ConstrainableFeature* made = ::new (static_cast<void*>(room))
                ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(x)), contexts, SET_INCLUDE);
            made->Initialize(engine.get());
            std::vector<SharedPtr<FeatureInfo>> states;
            made->GetAllRepresentedFeatures(states);
            for (const SharedPtr<FeatureInfo>& state : states)
                out.push_back(state.get());
            made->~ConstrainableFeature();
        };
        lookUp(ContextSet::Job(), atJob);
        lookUp(ContextSet::FrontCover(), onFrontCover);
    };
    Add(Condition(InPageOverrides(y), EQUAL_TO, a[y]), Is(f[2], a[f[2]]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();

    ASSERT_TRUE(asked);
    FeatureIdWithContext frontCover{FeatureId(FEATURE_COVER_FRONT)};
    frontCover.PushFeature(FeatureId(static_cast<tagFeatureEnum>(x)));
    const FeatureInfo* front = host->GetFeatureInfo(frontCover, false).get();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(atJob, std::vector<const FeatureInfo*>{State(x).get()});
    EXPECT_EQ(onFrontCover, std::vector<const FeatureInfo*>{front});
}

// The keys a rule pattern's feature makes of its contexts serve the copies
// that every engine interns of it: each engine's copy stands for its own
// host's states, in the set's order, a context inside a list of collections
// (not the set's first) for the template and the items that host knows.
TEST_F(ConditionsOnStatesTest, APatternsKeysServeTheCopiesThatEveryEngineInterns)
{
    const int32_t x = f[0];
    const FeatureId feature(static_cast<tagFeatureEnum>(x));
    ContextSet contexts(ContextSet::Job());
    contexts.Add(PageOverrides());
    contexts.Add(FeatureIdWithContext{FeatureId(FEATURE_COVER_FRONT)});
    const SharedPtr<ConstrainableFeature> pattern(new ConstrainableFeature(feature, contexts, SET_INCLUDE));
    const auto item = PageOverridesItem;
    const auto expected = [&](const std::vector<FeatureIdWithContext>& items) {
        std::vector<FeatureIdWithContext> keys;
        for (const ContextSet::ContextPtr& context : contexts.GetContexts()) {
            keys.emplace_back(*context, feature);
            if (!context->ContainsListOfValuesOfListOfAttributes())
                continue;
            keys.back().EnsureParentListOfValuesHaveItemIds();
            for (const FeatureIdWithContext& known : items)
                keys.emplace_back(known, feature);
        }
        return keys;
    };
    // The keys of the states the host's copy stands for, each checked to be
    // that host's state.
    const auto represented = [&](IConstraintEngineMkIIHost& on) {
        SharedPtr<ConstrainableFeature> copy(pattern);
        on.InternConstrainableFeature(copy);
        EXPECT_NE(copy.get(), pattern.get());
        std::vector<SharedPtr<FeatureInfo>> states;
        copy->GetAllRepresentedFeatures(states);
        std::vector<FeatureIdWithContext> keys;
        for (const SharedPtr<FeatureInfo>& state : states) {
            keys.push_back(state->GetFeatureIdWithContext());
            EXPECT_EQ(on.GetFeatureInfo(keys.back(), false).get(), state.get());
        }
        return keys;
    };
    const auto same = [](const std::vector<FeatureIdWithContext>& a, const std::vector<FeatureIdWithContext>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& l, const auto& r) {
                   return l.IsEqual(r);
               });
    };
    host->featureContexts[x] = {item(1)};
    Start();
    EXPECT_TRUE(same(represented(*host), expected({item(1)})));
    // Another model's engine, whose host knows other items.
    Model other;
    TestHost* otherHost = new TestHost(other);
    otherHost->featureContexts[x] = {item(2), item(3)};
    ConstraintEngineMkII otherEngine{SharedPtr<IConstraintEngineMkIIHost>(otherHost)};
    otherEngine.Initialize();
    EXPECT_TRUE(same(represented(*otherHost), expected({item(2), item(3)})));
    EXPECT_TRUE(same(represented(*host), expected({item(1)})));
}

// Two conditions of one rule on the same feature inside a list of
// collections, the host's answer changing between them: the second looks
// the states up anew, and the first keeps the states it took (one item
// more), so the rule is specialised over the first's three states with the
// second's last one repeated.
TEST_F(ConditionsOnStatesTest, AConditionKeepsTheListStatesItTookWhenALaterOneLooksThemUpAnew)
{
    const int32_t x = f[0], z = f[2];
    const ConstrainableFeature inList = InPageOverrides(x);
    const auto item = PageOverridesItem;
    const auto member = [&](uint32_t i) { return FeatureIdWithContext(item(i), FeatureId(static_cast<tagFeatureEnum>(x))); };
    host->featureContexts[x] = {item(1), item(2)};
    host->afterContextsAnswer = [&](int32_t feature) {
        if (feature == x)
            host->featureContexts[x] = {item(1)};
    };
    Add(Condition(inList, EQUAL_TO, a[x]) | Condition(inList, EQUAL_TO, b[x]), Is(z, a[z]),
        Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();

    const FeatureInfo* listTemplate = host->GetFeatureInfo(FeatureIdWithContext(item(0), FeatureId(static_cast<tagFeatureEnum>(x))), false).get();
    const FeatureInfo* first = host->GetFeatureInfo(member(1), false).get();
    const FeatureInfo* second = host->GetFeatureInfo(member(2), false).get();
    ASSERT_TRUE(listTemplate && first && second);
    const FeatureInfo* sz = State(z).get();
    const std::vector<std::vector<const FeatureInfo*>> expected = {
        {listTemplate, listTemplate, sz}, {first, first, sz}, {second, first, sz}};
    EXPECT_EQ(BoundStates(), expected);
}

// Items moved while the rules are specialised re-key the item states: a
// later rule takes the state that names each item now.
TEST_F(ConditionsOnStatesTest, RulesInAListOfCollectionsTakeTheStatesOfMovedItems)
{
    const int32_t x = f[0];
    const FeatureIdWithContext pageOverrides = PageOverrides();
    const ConstrainableFeature inList = InPageOverrides(x);
    const auto item = PageOverridesItem;
    const auto member = [&](uint32_t i) { return FeatureIdWithContext(item(i), FeatureId(static_cast<tagFeatureEnum>(x))); };
    host->featureContexts[x] = {item(1), item(2)};
    host->listCounts[FEATURE_PAGE_OVERRIDES] = 1;
    int answers = 0;
    host->afterContextsAnswer = [&](int32_t feature) {
        // Before the second rule: items 1 and 2 change places.
        if (feature == x && ++answers == 2) {
            host->GetFeatureInfo(pageOverrides, true);
            host->ProcessMovedListItems(pageOverrides, {{ListOfValuesItemId(1), ListOfValuesItemId(2)},
                                                        {ListOfValuesItemId(2), ListOfValuesItemId(1)}});
        }
    };
    for (int rule = 0; rule < 2; ++rule)
        Add(Condition(inList, EQUAL_TO, a[x]), Is(f[2], a[f[2]]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();

    std::vector<const FeatureInfo*> states;
    for (const auto& constraint : engine->GetConstraints())
        states.push_back(static_cast<const SimpleCondition&>(constraint->GetTriggerCondition()).GetFeatureInfo().get());
    ASSERT_EQ(states.size(), 6u);
    // Rule 1 took items 1 and 2; their states moved: rule 2 takes them the other way round.
    EXPECT_EQ(states[3], states[0]);
    EXPECT_EQ(states[4], states[2]);
    EXPECT_EQ(states[5], states[1]);
    EXPECT_TRUE(states[4]->GetFeatureIdWithContext().IsEqual(member(1)));
    EXPECT_TRUE(states[5]->GetFeatureIdWithContext().IsEqual(member(2)));
}

// The handler tells the conditions bound to one state apart by their
// interpreted treatment and then their types (or bounds): equal ones share
// one set, the others have sets of their own.
TEST_F(ConditionsOnStatesTest, MediaConditionsOfOneStateShareASetOnlyWhenTreatmentAndCriteriaAgree)
{
    engine->Initialize();
    const FeatureInfoVector states{FeatureInfo::CreateFeatureInfo(Key(FEATURE_MEDIA_SIZE), *engine)};
    ASSERT_TRUE(states.front());
    const ConditionOptions orUnspecified(ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
    const ConditionOptions specified(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
    MediaSizeTypeConditionHandler types(nullptr, nullptr);
    MediaSizeRangeConditionHandler ranges(nullptr, nullptr);
    const auto mm = [](double v) { return Dimension(v, Dimension::UNITS_MMS); };
    std::vector<std::unique_ptr<MultiValueCondition>> patterns;
    const auto type = [&](DataModelIds::PageSizeTypeEnum t, const ConditionOptions& options) {
        patterns.push_back(std::make_unique<MediaSizeTypeCondition>(CF(FEATURE_MEDIA_SIZE), EQUAL_TO, t, types, options));
    };
    const auto range = [&](double max, const ConditionOptions& options) {
        patterns.push_back(std::make_unique<MediaSizeRangeCondition>(CF(FEATURE_MEDIA_SIZE), EQUAL_TO, mm(100), mm(max),
                                                                     mm(100), mm(300), ranges, options));
    };
    type(DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, orUnspecified);
    type(DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, specified);
    type(DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, orUnspecified);
    type(DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, orUnspecified);
    range(200, orUnspecified);
    range(200, specified);
    range(200, orUnspecified);
    range(250, orUnspecified);
    std::vector<SharedPtr<IConditionMkII>> bound;
    for (const auto& pattern : patterns) {
        unsigned int index = 0;
        bound.push_back(pattern->CloneSpecialized(nullptr, states, index, true));
        ASSERT_EQ(static_cast<const SimpleCondition&>(*bound.back()).GetFeatureInfo().get(), states.front().get());
    }
    const auto set = [&](size_t i) { return static_cast<const MultiValueCondition&>(*bound[i]).GetValSet().get(); };
    EXPECT_EQ(types.GetNumberOfEntries(), 3u);
    EXPECT_EQ(ranges.GetNumberOfEntries(), 3u);
    for (size_t first : {0u, 4u}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(set(first), set(first + 2));
        EXPECT_NE(set(first), set(first + 1));
        EXPECT_NE(set(first), set(first + 3));
        EXPECT_NE(set(first + 1), set(first + 3));
    }
}

}  // namespace
