// Rules on integer, multi-option and collection features, the odometer of
// the specialisation, capability removal on ranges, and the messages of the
// interpreted states.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ValueFeatureInfos.h"
#include "modellib/constraintengine/engine/MultiOptionFeatureInfo.h"
#include "modellib/constraintengine/engine/tests/test_engine_support.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace enginetest;

namespace {

// Gives the tests a small stock of features found by kind, so that no test depends on a particular
// feature having options or integers. A test takes its features from f and n, describes
// capabilities on the host, adds rules, and then calls Start, which specialises the rules into
// constraints. After that, each change of a setting drives a cycle, and the test reads the
// settings, the feature states or the constraints. Rules have to be added before Start.
class KindsTest : public EngineFixture {
protected:
    // f holds option features and n integer features. Both are filled before the body runs, which
    // then walks f to give each feature its values.
    KindsTest() : f(FindOptionFeatures(4)), n(FindFeaturesOfSyntax(AVK::AVTE_INTEGER, 2))
    {
        // Each option feature is offered exactly two values, so a rule that forbids one leaves the
        // other or unspecified.
        for (int32_t feature : f) {
            a[feature] = V(feature, u"kovra-a");
            b[feature] = V(feature, u"kovra-b");
            host->options[feature] = {a[feature], b[feature]};
        }
    }
    // The integer counterpart of Is: it builds the condition from a bare int, without a ValueId.
    static Condition IsInt(int32_t feature, tagComparisonEnum cmp, int value)
    {
        return Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(feature)), cmp, value);
    }
    std::vector<int32_t> f, n;
    std::map<int32_t, ValueId> a, b;
};

// The count starts at 5, which satisfies >= 4 but breaks != 5, so the rules force a change once x
// is a. Within 3 to 9 the values 4, 6, 7, 8 and 9 satisfy both rules. The expected 6 therefore
// pins which candidate the search takes, not merely that it finds one.
TEST_F(KindsTest, IntegerRestrictionSearchesTheAllowedRanges)
{
    ASSERT_EQ(n.size(), 2u);
    const int32_t x = f[0], count = n[0];
    host->integerRanges[count] = {RangeOfInteger(3, 9)};
    // Required: unspecified is no way out.
    host->required.insert(count);
    // x = a requires count != 5 and count >= 4.
    Add(Is(x, a[x]), IsInt(count, NOT_EQUAL_TO, 5), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), IsInt(count, GREATER_THAN_OR_EQUAL_TO, 4), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    // Set while x is not yet a, so no rule objects to 5 and the later change of x is what moves
    // the count.
    SetInt(count, 5);
    Set(x, a[x]);
    EXPECT_EQ(GetInt(count), 6);
    auto& state = static_cast<IntegerFeatureInfo&>(*State(count));
    // Both rules are recorded on the state, including >= 4, which the old value 5 already met. A
    // restriction leaves its mark whether or not it had to change the value.
    EXPECT_EQ(state.GetRestrictions().size(), 2u);
    // Released with rollback the previous value returns when it satisfies the rest.
    Set(x, b[x]);
    // Once x is b neither trigger holds, and each rule has to withdraw the restriction it
    // recorded.
    EXPECT_TRUE(state.GetRestrictions().empty());
}

// Two values are forbidden in the range 1 to 10. Taking out 1 shortens it to 2 to 10. Taking out 5
// would need two ranges, 2 to 4 and 6 to 10, so 5 stays in the capability and is left to the
// restriction itself.
TEST_F(KindsTest, IntegerCapabilityRemovalNarrowsAtTheEnds)
{
    const int32_t x = f[0], count = n[0];
    // The trigger must not be able to change: a value may leave the capability for good only when
    // the rule that forbids it cannot be released by a later change of x.
    host->immutable.insert(x);
    host->integerRanges[count] = {RangeOfInteger(1, 10)};
    host->required.insert(count);
    // x gets its value before Start, so the trigger already holds when the engine initialises.
    Set(x, a[x]);
    Add(Is(x, a[x]), IsInt(count, NOT_EQUAL_TO, 1), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), IsInt(count, NOT_EQUAL_TO, 5), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    SetInt(count, 1);
    // Asserted before the element is read. A single range also shows that 5 did not split it.
    ASSERT_EQ(host->integerRanges[count].size(), 1u);
    EXPECT_EQ(host->integerRanges[count][0], RangeOfInteger(2, 10));
    EXPECT_NE(GetInt(count), 1);
}

// The list holds p, q and r, and the rule forbids q. The rule must take out q alone, not clear the
// list or fall back to another value, so p and r remain in their old order.
TEST_F(KindsTest, DoesNotContainKeepsTheOtherCurrentValues)
{
    const int32_t x = f[0];
    const int32_t list = FEATURE_FINISHINGS;
    const ValueId p = V(list, u"kovra-p"), q = V(list, u"kovra-q"), r = V(list, u"kovra-r");
    host->options[list] = {p, q, r};
    // The comparison takes a set of values, so even a single forbidden value is wrapped in one.
    ValSet forbidden;
    forbidden.Add(q);
    Add(Is(x, a[x]),
        Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(list)), DOES_NOT_CONTAIN, forbidden),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    {
        // The list is written straight into the settings, not through a feature handle, so the
        // test opens the transaction, notifies the observers and closes it itself. The inner block
        // ends the transaction's reference before x is changed.
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        model.settings.SetOptionsList(Key(list), {p, q, r});
        model.services.NotifyObservers();
        t->Close(true);
    }
    Set(x, a[x]);
    std::vector<ValueId> now;
    model.settings.GetVectorOfValues(Key(list), now);
    // Compared as a vector, so a changed order would fail as well as a missing value.
    EXPECT_EQ(now, (std::vector<ValueId>{p, r}));
}

// A condition on a feature in several contexts stands for several states, and specialisation steps
// through them side by side. The first rule has entries of 1, 3 and 2 contexts and yields three
// constraints, in which the last entry goes through 197, 198 and 198 again. The second rule, with
// 2 and 3, yields none.
TEST_F(KindsTest, SpecialisationOdometerCountsContexts)
{
    const int32_t x = f[0], y = f[1];
    // Builds a feature that applies only inside the given parent contexts. The number of parents
    // is the length of that entry in the odometer.
    const auto in = [](int32_t feature, std::vector<int32_t> parents) {
        ContextSet contexts;
        for (int32_t parent : parents)
            contexts.Add(Key(parent));
        return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), contexts, SET_INCLUDE);
    };
    // [1, 3, 2] gives three constraints; [2, 3] none.
    Add(Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(x)), EQUAL_TO, a[x]) |
            Condition(in(y, {197, 198, 200}), EQUAL_TO, a[y]),
        Condition(in(f[2], {197, 198}), EQUAL_TO, a[f[2]]), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    // The entry lengths here are 2 and 3, the combination that must produce no constraint.
    Add(Condition(in(x, {197, 198}), EQUAL_TO, a[x]), Condition(in(y, {197, 198, 200}), EQUAL_TO, a[y]),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    // All single-context: exactly one.
    Add(Is(x, b[x]), Is(y, b[y]), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    // Three from the first rule, none from the second and one from the third: 3 + 0 + 1 = 4.
    EXPECT_EQ(engine->GetConstraints().size(), 4u);
    // The third repetition of the first rule repeats the shorter entry's last state.
    const FeatureIdWithContext backCover = [&] {
        // The key is built from the outside in: the parent first, then the feature pushed onto it.
        FeatureIdWithContext k = Key(198);
        k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f[2])));
        return k;
    }();
    SharedPtr<FeatureInfo> last = host->GetFeatureInfo(backCover, false);
    ASSERT_TRUE(last);
    // The second and the third constraint of the first rule both bind the state under 198, so it
    // lists two participants at this priority.
    size_t uses = 0;
    for (ConstraintMkII* c : last->GetParticipatingConstraints())
        uses += c->GetPriority() == OBSERVER_PRIORITY_CONSTRAINTS ? 1 : 0;
    EXPECT_EQ(uses, 2u);
}

// Rules of two plain single-value conditions take their features' states as
// the phase looked them up for an earlier rule: one state each, none for a
// feature without one (in place of the state the rule before left), and a
// feature in several contexts still makes a constraint per context.
TEST_F(KindsTest, SingleValueRulesBindTheStatesTheirFeaturesHaveInThePhase)
{
    const int32_t x = f[0], y = f[1];
    // The test relies on resolution features having no state in the engine; a condition on one is
    // bound with an empty state pointer.
    const std::vector<int32_t> stateless = FindFeaturesOfSyntax(AVK::AVTE_RESOLUTION, 1);
    ASSERT_FALSE(stateless.empty());
    const int32_t z = stateless[0];
    const auto onCovers = [](int32_t feature) {
        ContextSet contexts;
        contexts.Add(Key(197));
        contexts.Add(Key(198));
        return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), contexts, SET_INCLUDE);
    };
    const auto covered = [](int32_t cover, int32_t feature) {
        FeatureIdWithContext k = Key(cover);
        k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
        return k;
    };
    const Options restriction(Options::CT_INTERATTRIBUTE_RESTRICTION);
    const ValueId none(VALUE_UNSPECIFIED);
    Add(Is(x, a[x]), Is(y, b[y]), restriction);
    Add(Is(x, b[x]), Is(y, a[y]), restriction);
    // The rule before bound y as its target. This target has no state, so a leftover pointer to y
    // would show up here as a wrong key.
    Add(Is(x, a[x]), Is(z, none), restriction);
    Add(Is(y, b[y]), Is(x, a[x]), restriction);
    Add(Is(x, b[x]), Is(z, none), restriction);
    // The same check on the trigger side: the rule before had x as its trigger, and this one must
    // end with none.
    Add(Is(z, none), Is(y, a[y]), restriction);
    Add(Condition(onCovers(y), EQUAL_TO, a[y]), Is(x, b[x]), restriction);
    Add(Condition(onCovers(y), EQUAL_TO, b[y]), Is(x, a[x]), restriction);
    Add(Is(x, a[x]), Condition(onCovers(y), EQUAL_TO, b[y]), restriction);
    Start();

    // An empty optional means that the condition is expected to have no state.
    struct Row {
        std::optional<FeatureIdWithContext> trigger, target;
    };
    // Nine rules make twelve rows: the first six rules give one constraint each, and the last
    // three give two each, one for 197 and one for 198. The rows follow the order in which the
    // rules were added.
    const std::vector<Row> expected = {
        {Key(x), Key(y)},
        {Key(x), Key(y)},
        {Key(x), std::nullopt},
        {Key(y), Key(x)},
        {Key(x), std::nullopt},
        {std::nullopt, Key(y)},
        {covered(197, y), Key(x)},
        {covered(198, y), Key(x)},
        {covered(197, y), Key(x)},
        {covered(198, y), Key(x)},
        {Key(x), covered(197, y)},
        {Key(x), covered(198, y)},
    };
    // The cast holds because each rule in this test has a simple condition on both sides.
    const auto keyOf = [](const IConditionMkII& condition) -> std::optional<FeatureIdWithContext> {
        const SharedPtr<FeatureInfo>& state = static_cast<const SimpleCondition&>(condition).GetFeatureInfo();
        if (!state)
            return std::nullopt;
        return state->GetFeatureIdWithContext();
    };
    const auto& constraints = engine->GetConstraints();
    ASSERT_EQ(constraints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(keyOf(constraints[i]->GetTriggerCondition()), expected[i].trigger) << "constraint " << i;
        EXPECT_EQ(keyOf(constraints[i]->GetTargetCondition()), expected[i].target) << "constraint " << i;
    }
}

// A plain pair whose features the phase has looked up takes its states
// from the phase's answers, without the walk: bound so, a rule is what the
// walk makes of it. Each rule comes twice in a row, walked first (a feature
// of it is new to the phase), then taken from the answers; the two
// constraints agree in their states (one, or none for a feature without a
// state), their options, priority, type and ranks, and both are recorded
// with the states in the order they were made.
TEST_F(KindsTest, APlainPairTakenFromThePhasesAnswersIsBoundAsTheWalkBindsIt)
{
    ASSERT_EQ(n.size(), 2u);
    const int32_t x = f[0], y = f[1], u = f[2], w = f[3], count = n[0];
    const std::vector<int32_t> stateless = FindFeaturesOfSyntax(AVK::AVTE_RESOLUTION, 1);
    ASSERT_FALSE(stateless.empty());
    const int32_t z = stateless[0];
    // Numbered w, u, y, x: a target numbered before its trigger outranks it.
    host->priorityFeatures = {Key(w), Key(u), Key(y), Key(x)};
    const ValueId none(VALUE_UNSPECIFIED);
    // What a rule is made of, together with what both of its constraints must show: whether the
    // trigger has a state, and whether the target outranks it.
    struct Row {
        Condition trigger, target;
        Options options;
        bool triggerHasState;
        bool outranks;
    };
    // Each row names a feature no row before it names.
    const std::vector<Row> rows = {
        {Is(x, a[x]), Is(y, b[y]), Options(Options::CT_INTERATTRIBUTE_RESTRICTION), true, true},
        {Is(u, a[u], NOT_EQUAL_TO), Is(x, none),
         Options(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION) | Options(OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED),
         true, false},
        {Is(z, none), Is(w, b[w]), Options(Options::CT_INTERATTRIBUTE_PREFERENCE), false, false},
        {Is(w, a[w]), IsInt(count, NOT_EQUAL_TO, 5), Options(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION), true, false},
    };
    // Adding each rule twice in a row puts its two constraints side by side: rule i gives
    // constraint 2i, the walked one, and 2i + 1, the one taken from the answers.
    for (const Row& row : rows) {
        Add(row.trigger, row.target, row.options);
        Add(row.trigger, row.target, row.options);
    }
    Start();
    const auto& constraints = engine->GetConstraints();
    ASSERT_EQ(constraints.size(), 2 * rows.size());
    const auto single = [](const IConditionMkII& condition) -> const SingleValueCondition& {
        return static_cast<const SingleValueCondition&>(condition);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const ConstraintMkII& walked = *constraints[2 * i];
        const ConstraintMkII& taken = *constraints[2 * i + 1];
        // The first index picks the constraint, walked or taken, and the second the side, 0 for
        // the trigger and 1 for the target.
        const SingleValueCondition* const sides[2][2] = {
            {&single(walked.GetTriggerCondition()), &single(walked.GetTargetCondition())},
            {&single(taken.GetTriggerCondition()), &single(taken.GetTargetCondition())},
        };
        for (int side = 0; side < 2; ++side) {
            // States, options and values are compared by address. Equal contents would not be
            // enough, because the shorter path has to bind the very same objects.
            const SharedPtr<FeatureInfo>& state = sides[0][side]->GetFeatureInfo();
            EXPECT_EQ(state.get(), sides[1][side]->GetFeatureInfo().get()) << "rule " << i << " side " << side;
            EXPECT_EQ(&sides[0][side]->GetConditionOptions(), &sides[1][side]->GetConditionOptions())
                << "rule " << i << " side " << side;
            EXPECT_EQ(sides[0][side]->GetValue().get(), sides[1][side]->GetValue().get()) << "rule " << i;
            // A condition without a state has no list of participants to look in.
            if (!state)
                continue;
            // Both recorded, one after the other.
            const auto& listed = state->GetParticipatingConstraints();
            // The state's list must hold the walked constraint with the taken one directly after
            // it. The end is ruled out before at + 1 is read.
            const auto at = std::find(listed.begin(), listed.end(), &walked);
            ASSERT_NE(at, listed.end()) << "rule " << i << " side " << side;
            ASSERT_NE(at + 1, listed.end()) << "rule " << i << " side " << side;
            EXPECT_EQ(*(at + 1), &taken) << "rule " << i << " side " << side;
        }
        EXPECT_EQ(static_cast<bool>(sides[0][0]->GetFeatureInfo()), rows[i].triggerHasState) << "rule " << i;
        EXPECT_TRUE(sides[0][1]->GetFeatureInfo()) << "rule " << i;
        EXPECT_LT(walked.GetConstraintId(), taken.GetConstraintId()) << "rule " << i;
        for (const ConstraintMkII* made : {&walked, &taken}) {
            EXPECT_EQ(made->GetPriority(), static_cast<unsigned>(rows[i].options.GetPriority())) << "rule " << i;
            EXPECT_EQ(made->GetConstraintType(), rows[i].options.GetConstraintType()) << "rule " << i;
            EXPECT_EQ(made->TargetOutranksTrigger(), rows[i].outranks) << "rule " << i;
        }
        EXPECT_EQ(walked.GetCapabilityRemoval(), taken.GetCapabilityRemoval()) << "rule " << i;
    }
}

// Make fixes for a plain pair whether the target outranks the trigger: its
// state ranks above the trigger's by the natural numbers (a condition
// without a state ranks nowhere), and for either restriction only while
// both features are supported.
TEST_F(KindsTest, APlainPairsTargetOutranksItsTriggerByNumberAndForRestrictionsBySupport)
{
    const int32_t x = f[0], y = f[1], u = f[2], w = f[3];
    const std::vector<int32_t> stateless = FindFeaturesOfSyntax(AVK::AVTE_RESOLUTION, 1);
    ASSERT_FALSE(stateless.empty());
    const int32_t z = stateless[0];
    // Numbered w, x, y, u; u and w unsupported.
    host->priorityFeatures = {Key(w), Key(x), Key(y), Key(u)};
    // Being unsupported affects the rank of restrictions only. From u to x the target has the
    // lower number, 2 against 4, so a synchronisation reports that it outranks, while both kinds
    // of restriction report that it does not.
    host->unsupported.insert(u);
    host->unsupported.insert(w);
    const ValueId none(VALUE_UNSPECIFIED);
    const auto type = [](Options::ConstraintType t) { return Options(t); };
    struct Row {
        Condition trigger, target;
        Options options;
        bool outranks;
    };
    // Rows that share a pair of features differ only in the rule type, so a different answer can
    // come only from the type. The last two rows leave one side without a state, and the target
    // then does not outrank the trigger.
    const std::vector<Row> rows = {
        {Is(x, a[x]), Is(y, b[y]), type(Options::CT_INTERATTRIBUTE_RESTRICTION), false},
        {Is(y, a[y]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_RESTRICTION), true},
        {Is(y, a[y]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION), true},
        {Is(y, a[y]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_PREFERENCE), true},
        {Is(x, a[x]), Is(y, b[y]), type(Options::CT_INTERATTRIBUTE_PREFERENCE), false},
        {Is(u, a[u]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_RESTRICTION), false},
        {Is(u, a[u]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION), false},
        {Is(u, a[u]), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION), true},
        {Is(y, a[y]), Is(w, b[w]), type(Options::CT_INTERATTRIBUTE_RESTRICTION), false},
        {Is(y, a[y]), Is(w, b[w]), type(Options::CT_INTERATTRIBUTE_PREFERENCE), true},
        {Is(z, none), Is(x, b[x]), type(Options::CT_INTERATTRIBUTE_PREFERENCE), false},
        {Is(y, a[y]), Is(z, none), type(Options::CT_INTERATTRIBUTE_PREFERENCE), false},
    };
    for (const Row& row : rows)
        Add(row.trigger, row.target, row.options);
    Start();
    const auto& constraints = engine->GetConstraints();
    ASSERT_EQ(constraints.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const IConditionMkII& target = constraints[i]->GetTargetCondition();
        // typeid compares the exact dynamic type, which confirms that these rules really are plain
        // pairs and not some other kind of condition.
        EXPECT_EQ(typeid(target), typeid(SingleValueCondition)) << "constraint " << i;
        EXPECT_EQ(constraints[i]->TargetOutranksTrigger(), rows[i].outranks) << "constraint " << i;
    }
}

// A constraint still held when its engine ends keeps its bound conditions
// and the states they took: a plain pair's (in the constraint's block) and
// one of another kind alike. Its last holder lets go of them (under ASan a
// state freed with the engine is reported, under LSan one left behind).
TEST_F(KindsTest, AConstraintHeldPastItsEnginesEndKeepsItsConditionsAndStates)
{
    const int32_t x = f[0], y = f[1], w = f[2];
    const Options restriction(Options::CT_INTERATTRIBUTE_RESTRICTION);
    Add(Is(x, a[x]), Is(y, b[y]), restriction);
    // The target joins two conditions, so this rule is not a plain pair and its constraint is made
    // another way than the first.
    Add(Is(w, a[w]), Condition(Is(x, b[x]), Is(y, a[y]), ComplexConditionOptions()), restriction);
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), 2u);
    // These references are taken while the engine is alive. They alone keep the two constraints
    // once it is gone.
    SharedPtr<ConstraintMkII> pair = engine->GetConstraints()[0];
    SharedPtr<ConstraintMkII> other = engine->GetConstraints()[1];
    engine.reset();
    // A count of 1 shows that the engine gave up its own references, leaving the test as the last
    // holder.
    EXPECT_EQ(pair.GetReferenceCount(), 1);
    EXPECT_EQ(other.GetReferenceCount(), 1);
    // Reads the state without a null check, so it may be used only on a simple condition that was
    // bound to a state.
    const auto keyOf = [](const IConditionMkII& condition) {
        return static_cast<const SimpleCondition&>(condition).GetFeatureInfo()->GetFeatureIdWithContext();
    };
    EXPECT_EQ(keyOf(pair->GetTriggerCondition()), Key(x));
    EXPECT_EQ(keyOf(pair->GetTargetCondition()), Key(y));
    EXPECT_EQ(keyOf(other->GetTriggerCondition()), Key(w));
    // This target is not a simple condition and cannot be cast like the others, so it is asked
    // whether y takes part in it.
    EXPECT_TRUE(other->GetTargetCondition().DoesFeatureParticipate(Key(y)));
    // Dropping the last reference destroys the constraint, its conditions and its hold on the
    // states. This happens after the engine's end, which is the order under test.
    pair.Unshare();
    other.Unshare();
}

// Three rules act on y at once, two with text 367 and one with text 533. The message must hold 367
// once, then a blank line, then 533. The value b satisfies all three targets, so the rules do not
// contest each other.
TEST_F(KindsTest, InformationTextsAreJoinedOnceEach)
{
    const int32_t x = f[0], y = f[1];
    const CKString first = TextResourceLoader::LoadStringW(367);
    const CKString second = TextResourceLoader::LoadStringW(533);
    // An empty text would make the joined message meaningless, so missing resources stop the test
    // here.
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    // The whole control is to be disabled, not just its values; the feature's own interpreted
    // state then carries the message.
    const Options disable = Options(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS);
    Add(Is(x, a[x]), Is(y, b[y]), disable | Options(367u));
    Add(Is(x, a[x]), Is(y, b[y], NOT_EQUAL_TO) | Is(y, a[y], NOT_EQUAL_TO) , disable | Options(367u));
    Add(Is(x, a[x]), Is(y, a[y], NOT_EQUAL_TO), disable | Options(533u));
    Start();
    Set(x, a[x]);
    SharedPtr<InterpretedState> st = engine->GetStateInfoManager()->GetFeatureInterpretedState(Key(y));
    ASSERT_TRUE(st->IsDisabled());
    CKString expected = first;
    expected += u"\n\n";
    expected += second;
    EXPECT_EQ(st->GetInfoBtnMsg(), expected);
    EXPECT_FALSE(st->HasCbrBtnMsg());
}

TEST_F(KindsTest, InterpretedStateAsksForItemZeroAsTheListItself)
{
    const int32_t x = f[0];
    const int32_t list = FEATURE_FINISHINGS;
    const ValueId p = V(list, u"kovra-p");
    host->options[list] = {p};
    ValSet set;
    set.Add(p);
    Add(Is(x, a[x]), Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(list)), CONTAINS, set),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS));
    Start();
    Set(x, a[x]);
    // The key of the list with item number 0 added. The answer for it has to agree with the answer
    // for the bare list key.
    FeatureIdWithContext item0 = Key(list);
    item0.PushListOfValuesItemId(ListOfValuesItemId(0));
    SharedPtr<IStateInfoManager> info = engine->GetStateInfoManager();
    EXPECT_EQ(info->GetFeatureInterpretedState(item0)->IsDisabled(),
              info->GetFeatureInterpretedState(Key(list))->IsDisabled());
}

}  // namespace

namespace {

// Adds nothing to the fixture; it only groups the tests on strings and booleans under a suite name
// of their own.
class SimpleKindsTest : public KindsTest {};

// The restriction says only what the string may not be, which gives no replacement, and being
// required rules out clearing it. The value then comes from the default restriction, so Letter
// becomes A4.
TEST_F(SimpleKindsTest, RequiredStringTakesTheDefaultRestrictionsValue)
{
    const std::vector<int32_t> s = FindFeaturesOfSyntax(AVK::AVTE_STRING, 1);
    ASSERT_FALSE(s.empty());
    const int32_t x = f[0], text = s[0];
    host->required.insert(text);
    const ConstrainableFeature cf(static_cast<tagFeatureEnum>(text));
    Add(Is(x, a[x]), Condition(cf, NOT_EQUAL_TO, CKString(u"Letter")), Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), Condition(cf, EQUAL_TO, CKString(u"A4")), Options(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    Start();
    // Set before x is a, so that Letter is accepted first and then has to be replaced.
    model.services.GetStringFeature(Key(text)).SetValue(CKString(u"Letter"));
    Set(x, a[x]);
    CKString now;
    EXPECT_EQ(model.settings.GetStringValue(Key(text), now), Settings::E_SPECIFIED);
    EXPECT_EQ(now, CKString(u"A4"));
}

// A required flag cannot escape to unspecified, so forbidding false leaves true as the one value
// that fits.
TEST_F(SimpleKindsTest, RequiredBooleanSearchOffersTrueFirst)
{
    const std::vector<int32_t> bools = FindFeaturesOfSyntax(AVK::AVTE_BOOLEAN, 1);
    ASSERT_FALSE(bools.empty());
    const int32_t x = f[0], flag = bools[0];
    host->required.insert(flag);
    Add(Is(x, a[x]), Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(flag)), NOT_EQUAL_TO, false),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    model.services.GetBooleanFeature(Key(flag)).SetValue(false);
    Set(x, a[x]);
    // Starts as false so that a read that delivers nothing cannot pass for the expected true.
    bool now = false;
    EXPECT_EQ(model.settings.GetBooleanValue(Key(flag), now), Settings::E_SPECIFIED);
    EXPECT_TRUE(now);
}

}  // namespace

namespace {

// Shares the fixture unchanged; the suite covers rules whose target is a list or a collection.
class CollectionsTest : public KindsTest {};

// The list holds q alone and the rule forbids exactly that. It is not a required feature, so being
// unspecified is allowed. The release at the end must bring q back.
TEST_F(CollectionsTest, ListRestrictionClearsTheListAndReleaseRollsBack)
{
    const int32_t x = f[0];
    const int32_t list = FEATURE_FINISHINGS;
    const ValueId p = V(list, u"kovra-p"), q = V(list, u"kovra-q");
    host->options[list] = {p, q};
    ValSet wanted;
    wanted.Add(q);
    Add(Is(x, a[x]), Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(list)), NOT_EQUAL_TO, wanted),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    {
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        model.settings.SetOptionsList(Key(list), {q});
        model.services.NotifyObservers();
        t->Close(true);
    }
    Set(x, a[x]);
    // Unspecified is the first acceptable candidate: the list is cleared
    // rather than holding "unspecified".
    std::vector<ValueId> now;
    model.settings.GetVectorOfValues(Key(list), now);
    EXPECT_TRUE(now.empty());
    // The trigger goes away: the list comes back as it was.
    Set(x, b[x]);
    // Emptied so that the second read is judged by what it delivers itself.
    now.clear();
    EXPECT_EQ(model.settings.GetVectorOfValues(Key(list), now), Settings::E_SPECIFIED);
    EXPECT_EQ(now, (std::vector<ValueId>{q}));
}

// The target is the front cover as a whole, not a feature on it. Demanding that it be unspecified
// has to remove the collection together with the member that was set.
TEST_F(CollectionsTest, CollectionMadeUnspecifiedByARestriction)
{
    const int32_t x = f[0];
    FeatureIdWithContext member = Key(FEATURE_COVER_FRONT);
    member.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f[1])));
    const ValueId unspecified(VALUE_UNSPECIFIED);
    Add(Is(x, a[x]), Condition(ConstrainableFeature(FEATURE_COVER_FRONT), EQUAL_TO, unspecified),
        Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    // Giving a member a value is what makes the cover specified; without this step the rule would
    // have nothing to remove.
    model.services.GetOptionFeature(member).SetValue(a[f[1]]);
    ASSERT_TRUE(model.settings.IsSpecified(Key(FEATURE_COVER_FRONT)));
    Set(x, a[x]);
    EXPECT_FALSE(model.settings.IsSpecified(Key(FEATURE_COVER_FRONT)));
    SharedPtr<FeatureInfo> cover = State(FEATURE_COVER_FRONT);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->GetKind(), FeatureInfo::E_CONTEXT);
}

}  // namespace
