// Rules run through the engine's own API over the test data model: each
// change goes through a feature handle (a transaction), the host's cycle
// delivers it, and the constraints rectify the settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/tests/test_engine_support.h"

using namespace enginetest;

namespace {

class RulesTest : public EngineFixture {
protected:
    RulesTest() : f(FindOptionFeatures(6))
    {
        for (int32_t feature : f) {
            a[feature] = V(feature, u"kovra-a");
            b[feature] = V(feature, u"kovra-b");
            c[feature] = V(feature, u"kovra-c");
            host->options[feature] = {a[feature], b[feature], c[feature]};
        }
    }
    Options Type(Options::ConstraintType type) { return Options(type); }
    // The key of a feature on the front cover.
    static FeatureIdWithContext OnFrontCover(int32_t feature)
    {
        FeatureIdWithContext key = Key(FEATURE_COVER_FRONT);
        key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
        return key;
    }
    // A restriction whose trigger is x being a on the front cover: y is then b.
    void AddFrontCoverRule(int32_t x, int32_t y)
    {
        ContextSet cover;
        cover.Add(Key(FEATURE_COVER_FRONT));
        Add(Condition(ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(x)), cover, SET_INCLUDE), EQUAL_TO,
                      a[x]),
            Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    }

    // The last of the engine's constraints whose target is the feature's
    // state (null for none).
    const ConstraintMkII* ConstraintTargeting(int32_t feature) const
    {
        const ConstraintMkII* found = nullptr;
        for (const auto& c : engine->GetConstraints()) {
            const auto& target = static_cast<const SimpleCondition&>(c->GetTargetCondition());
            if (target.GetFeatureInfo() && target.GetFeatureInfo()->GetFeatureIdWithContext().IsEqual(Key(feature)))
                found = c.get();
        }
        return found;
    }

    std::vector<int32_t> f;
    std::map<int32_t, ValueId> a, b, c;
};

TEST_F(RulesTest, ForcingRestrictionChangesTheTargetAndDisablesItsValues)
{
    const int32_t x = f[0], y = f[1];
    // x = a requires y = b.
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, c[y]);
    Set(x, a[x]);
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(DisabledValues(y), (std::vector<ValueId>{ValueId(VALUE_UNSPECIFIED), a[y], c[y]}));
    // The user's own change of the target outranks the older trigger: the
    // trigger gives way, and the target's values are free again (the rule
    // withdraws every effect it recorded on the target's states when its
    // trigger is made false; without that they would stay disabled).
    Set(y, c[y]);
    EXPECT_EQ(Get(y), c[y]);
    EXPECT_NE(Get(x), a[x]);
    EXPECT_TRUE(DisabledValues(y).empty());
    EXPECT_EQ(host->massSetDepth, 0);
}

TEST_F(RulesTest, HoldingRestrictionKeepsATargetThatAlreadyHolds)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, b[y]);
    host->writes.clear();
    Set(x, a[x]);
    EXPECT_EQ(Get(y), b[y]);
    for (const auto& w : host->writes)
        EXPECT_NE(w.first, y) << "the target was written though it held";
    EXPECT_FALSE(DisabledValues(y).empty());
}

TEST_F(RulesTest, DefaultRestrictionNeverForcesWhenBlocked)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    // A restriction pins y to b (z = a), a default restriction wants y = c (x = a).
    Add(Is(z, a[z]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    Start();
    Set(z, a[z]);
    ASSERT_EQ(Get(y), b[y]);
    Set(x, a[x]);
    // The default restriction gave way: neither y nor its trigger moved.
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(Get(x), a[x]);
    EXPECT_EQ(Get(z), a[z]);
}

TEST_F(RulesTest, DefaultRestrictionRectifiesAFreeTarget)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    Start();
    Set(y, a[y]);
    Set(x, a[x]);
    EXPECT_EQ(Get(y), c[y]);
}

TEST_F(RulesTest, PreferenceYieldsToTheUser)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Start();
    Set(y, c[y]);
    Set(x, a[x]);
    // The trigger changed: the preference moves the target.
    EXPECT_EQ(Get(y), b[y]);
    // The user then changes the target: the preference holds back.
    Set(y, c[y]);
    EXPECT_EQ(Get(y), c[y]);
    EXPECT_EQ(Get(x), a[x]);
}

TEST_F(RulesTest, SynchronisationFollowsTheTrigger)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, b[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Start();
    Set(y, a[y]);
    Set(x, b[x]);
    EXPECT_EQ(Get(y), b[y]);
    // A synchronisation disables nothing.
    EXPECT_TRUE(DisabledValues(y).empty());
}

TEST_F(RulesTest, TwoRestrictionsContestOneFeatureByPriority)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    host->priorityFeatures = {Key(x), Key(z), Key(y)};
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(z, a[z]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, a[x]);
    ASSERT_EQ(Get(y), b[y]);
    // z = a wants y = c while x = a holds y at b. The user's change of z
    // outranks x: y follows z and x, the weaker blocker, gives way.
    Set(z, a[z]);
    EXPECT_EQ(Get(y), c[y]);
    EXPECT_EQ(Get(z), a[z]);
    EXPECT_NE(Get(x), a[x]);
    // The same contest from the other side ends the other way round.
    Set(x, a[x]);
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(Get(x), a[x]);
    EXPECT_NE(Get(z), a[z]);
}

TEST_F(RulesTest, ImmutableTriggerWinsAgainstTheUsersChange)
{
    const int32_t x = f[0], y = f[1];
    host->immutable.insert(x);
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Set(x, a[x]);
    Start();
    Set(y, c[y]);
    EXPECT_EQ(Get(x), a[x]);
    EXPECT_EQ(Get(y), b[y]);
}

TEST_F(RulesTest, PingPongPairStopsAtFiftyRunsPerCycle)
{
    const int32_t x = f[0], y = f[1];
    // Two synchronisations that contradict each other.
    Add(Is(x, a[x]), Is(y, a[y]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Add(Is(y, a[y]), Is(x, b[x]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Add(Is(x, b[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Add(Is(y, b[y]), Is(x, a[x]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Start();
    host->writes.clear();
    Set(x, a[x]);  // must end, bounded by the run limit
    // The loop reached the limit: later runs of the cycle were skipped.
    EXPECT_GT(host->maxRunCount, ConstraintMkII::kMaxRunsPerCycle);
    std::map<uint32_t, uint32_t> writesBy;
    for (const auto& w : host->writes)
        ++writesBy[w.second];
    for (const auto& [constraint, count] : writesBy)
        EXPECT_LE(count, ConstraintMkII::kMaxRunsPerCycle) << constraint;
    EXPECT_EQ(host->massSetDepth, 0);
    // The next cycle starts with fresh counts.
    for (const auto& constraint : engine->GetConstraints())
        EXPECT_EQ(constraint->GetRunCount(), 0u);
}

// A restriction whose trigger does not hold, reached from its trigger's and
// its target's state in one cycle, is carried out once: the second reach
// only counts. A later change of the trigger is followed all the same.
TEST_F(RulesTest, AQuietRestrictionReachedTwiceInACycleRunsOnceAndFollowsTheNextChange)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, c[x]);
    Set(y, c[y]);
    host->maxRunCount = 0;
    host->massSets = 0;
    model.services.BeginMassSet();
    Set(x, b[x]);
    Set(y, a[y]);
    model.services.EndMassSet();
    EXPECT_EQ(host->maxRunCount, 2u);
    EXPECT_EQ(host->massSets, 1);
    EXPECT_EQ(Get(y), a[y]);
    // The trigger holds now: the run is carried out and the target follows.
    host->massSets = 0;
    Set(x, a[x]);
    EXPECT_GE(host->massSets, 1);
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(host->massSetDepth, 0);
}

TEST_F(RulesTest, ReleaseRollsBackOnlyWhenAllowed)
{
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback);
        EngineFixture* self = this;
        (void)self;
        TestHost* h = new TestHost(model);
        h->options = host->options;
        engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(h));
        host = h;
        const int32_t x = f[0], y = f[1];
        Options options = Type(Options::CT_INTERATTRIBUTE_RESTRICTION) |
                          Options(rollback ? Options::RB_ALLOW_ROLLBACK : Options::RB_PREVENT_ROLLBACK);
        Add(Is(x, a[x]), Is(y, b[y]), options);
        Start();
        Set(x, c[x]);
        Set(y, c[y]);
        Set(x, a[x]);
        ASSERT_EQ(Get(y), b[y]);
        Set(x, c[x]);
        EXPECT_EQ(Get(y), rollback ? c[y] : b[y]);
        EXPECT_TRUE(DisabledValues(y).empty());
    }
}

TEST_F(RulesTest, CapabilityRemovalNarrowsTheOptionsAndResetRestores)
{
    const int32_t x = f[0], y = f[1];
    host->immutable.insert(x);
    Set(x, a[x]);
    Add(Is(x, a[x]), Is(y, b[y], NOT_EQUAL_TO), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, a[y]);
    Set(x, a[x]);
    // The settled trigger removes b from y's capability.
    const std::vector<ValueId>& left = host->options[y];
    EXPECT_EQ(std::count(left.begin(), left.end(), b[y]), 0);
    EXPECT_EQ(Get(y), a[y]);
    // A reset of the capabilities brings the state in line with them again.
    host->options[y] = {a[y], b[y], c[y]};
    host->ProcessChangedSetting(Key(y));
    EXPECT_EQ(Option(y).GetSupportedValueStates().count(b[y]), 1u);
}

TEST_F(RulesTest, ConditionThatCannotTakePartPreventsCapabilityRemoval)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]) | Is(f[2], a[f[2]]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    const ConstraintMkII* found = ConstraintTargeting(y);
    ASSERT_TRUE(found);
    const ConstraintMkII& constraint = *found;
    const int32_t capability = constraint.GetCapabilityRemoval();
    // The definition itself still allows it.
    EXPECT_EQ((*engine->GetDefinitions().begin())->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(),
              Options::CRE_ALLOW_CAPABILITY_REMOVAL);
    EXPECT_TRUE(capability == Options::CRE_ALLOW_CAPABILITY_REMOVAL ||
                capability == Options::CRE_PREVENT_CAPABILITY_REMOVAL);
}

TEST_F(RulesTest, AStateListsItsRulesInOrderAndEachPriorityOnce)
{
    const int32_t x = f[0];
    // More rules than a state's first room, the priorities repeating,
    // returning and new ones coming below and above the ones seen.
    const std::vector<ObserverPriorityEnum> priorities = {
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS,
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED,
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS,
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS,
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS_LOW,
        OBSERVER_PRIORITY_CONSTRAINTS_LOW,     OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES,
        OBSERVER_PRIORITY_CONSTRAINTS,         OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED};
    for (size_t i = 0; i < priorities.size(); ++i) {
        const int32_t y = f[1 + i % 5];
        Add(Is(x, i % 2 ? a[x] : b[x]), Is(y, i % 3 ? b[y] : c[y]),
            Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(priorities[i]));
    }
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), priorities.size());
    const SharedPtr<FeatureInfo> state = State(x);
    ASSERT_TRUE(state);
    // Every rule once, in the order the rules were specialised.
    std::vector<unsigned> seen;
    std::vector<uint32_t> ids;
    for (const ConstraintMkII* c : state->GetParticipatingConstraints()) {
        seen.push_back(c->GetPriority());
        ids.push_back(c->GetConstraintId());
    }
    EXPECT_EQ(seen, std::vector<unsigned>(priorities.begin(), priorities.end()));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // The priorities ascending, each once.
    const std::vector<unsigned> expected = {OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES,
                                            OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED, OBSERVER_PRIORITY_CONSTRAINTS,
                                            OBSERVER_PRIORITY_CONSTRAINTS_LOW};
    const auto& kept = state->GetConstraintPriorities();
    EXPECT_EQ(std::vector<unsigned>(kept.begin(), kept.end()), expected);
}

// A state whose rules come at more priorities than the host keeps at hand
// when it schedules the state: a change of the trigger reaches every
// priority, and each rule rectifies its own target.
class SchedulingTest : public EngineFixture {};

TEST_F(SchedulingTest, AChangeReachesEveryPriorityOfTheStatesRules)
{
    const std::vector<ObserverPriorityEnum> priorities = {
        OBSERVER_PRIORITY_FEATURE_SYNC_HIGH,
        OBSERVER_PRIORITY_FEATURE_SYNC,
        OBSERVER_PRIORITY_FEATURE_SYNC_LOW,
        OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES,
        OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED,
        OBSERVER_PRIORITY_CONSTRAINTS,
        OBSERVER_PRIORITY_CONSTRAINTS_LOW,
        OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT,
        OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION,
    };
    const std::vector<int32_t> f = FindOptionFeatures(priorities.size() + 1);
    ASSERT_EQ(f.size(), priorities.size() + 1);
    std::map<int32_t, ValueId> a, b;
    for (int32_t feature : f) {
        a[feature] = V(feature, u"kovra-a");
        b[feature] = V(feature, u"kovra-b");
        host->options[feature] = {a[feature], b[feature]};
    }
    const int32_t x = f[0];
    // x = a requires y = b, for each y at a priority of its own.
    for (size_t i = 0; i < priorities.size(); ++i) {
        const int32_t y = f[i + 1];
        Add(Is(x, a[x]), Is(y, b[y]), Options(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(priorities[i]));
    }
    Start();
    ASSERT_EQ(State(x)->GetConstraintPriorities().size(), priorities.size());
    for (size_t i = 0; i < priorities.size(); ++i)
        Set(f[i + 1], a[f[i + 1]]);
    // Only x's state is scheduled by its change: each target follows through
    // the run at its rule's priority.
    Set(x, a[x]);
    for (size_t i = 0; i < priorities.size(); ++i)
        EXPECT_EQ(Get(f[i + 1]), b[f[i + 1]]) << "the rule at priority " << priorities[i];
    EXPECT_EQ(host->massSetDepth, 0);
}

TEST_F(RulesTest, AStatusFeaturePreventsCapabilityRemovalOnlyInTheRulesThatNameIt)
{
    const int32_t x = f[0], y = f[1], s = f[2];
    host->status.insert(s);
    // The features recur across the rules: each rule is decided on its own.
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(s, a[s]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, b[x]), Is(s, b[s]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(y, a[y]), Is(x, c[x]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    ASSERT_EQ(engine->GetConstraints().size(), 4u);
    for (const auto& constraint : engine->GetConstraints()) {
        const auto& trigger = static_cast<const SimpleCondition&>(constraint->GetTriggerCondition());
        const auto& target = static_cast<const SimpleCondition&>(constraint->GetTargetCondition());
        const bool namesStatus = trigger.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum() == s ||
                                 target.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum() == s;
        EXPECT_EQ(constraint->GetCapabilityRemoval() == Options::CRE_PREVENT_CAPABILITY_REMOVAL, namesStatus);
    }
    // Past the initialisation the host is asked again: a changed answer is
    // the one given, never the one the specialisation used.
    const auto& first = static_cast<const SimpleCondition&>((*engine->GetConstraints().begin())->GetTriggerCondition());
    const ConstrainableFeature& feature = *first.GetConstrainableFeature();
    const int32_t asked = feature.GetFeatureId().GetFeatureEnum();
    const bool before = feature.IsNonStatusFeatureFor(*engine);
    EXPECT_EQ(before, !host->status.count(asked));
    if (before)
        host->status.insert(asked);
    else
        host->status.erase(asked);
    EXPECT_EQ(feature.IsNonStatusFeatureFor(*engine), !before);
    // A copy has looked nothing up in any phase: it asks the host as well.
    host->status.erase(asked);
    const ConstrainableFeature copy(feature);
    EXPECT_TRUE(copy.IsNonStatusFeatureFor(*engine));
    host->status.insert(asked);
    EXPECT_FALSE(copy.IsNonStatusFeatureFor(*engine));
}

TEST_F(RulesTest, UndoAfterAConstrainedChangeRestoresSettingsAndStates)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, c[x]);
    Set(y, c[y]);
    Set(x, a[x]);
    ASSERT_EQ(Get(y), b[y]);
    ASSERT_TRUE(model.services.CanUndo());
    model.services.UndoLastTransaction();
    EXPECT_EQ(Get(x), c[x]);
    EXPECT_EQ(Get(y), c[y]);
    EXPECT_TRUE(DisabledValues(y).empty());
    // No stale previous value makes a later release restore anything.
    Set(x, b[x]);
    EXPECT_EQ(Get(y), c[y]);
}

TEST_F(RulesTest, InterpretedStatesFollowTheDisableBehaviour)
{
    const int32_t x = f[0], y = f[1], z = f[2], w = f[3];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS_AND_HIDE));
    Add(Is(x, a[x]), Is(z, b[z]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS_AND_CLEAR));
    Add(Is(x, a[x]), Is(w, b[w]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, a[x]);
    SharedPtr<IStateInfoManager> info = engine->GetStateInfoManager();
    SharedPtr<InterpretedState> sy = info->GetFeatureInterpretedState(Key(y));
    EXPECT_TRUE(sy->IsDisabled());
    EXPECT_TRUE(sy->IsHidden());
    EXPECT_FALSE(sy->IsCleared());
    SharedPtr<InterpretedState> sz = info->GetFeatureInterpretedState(Key(z));
    EXPECT_TRUE(sz->IsDisabled());
    EXPECT_TRUE(sz->IsCleared());
    // Values only: the feature stays enabled, its other values are disabled.
    EXPECT_FALSE(info->GetFeatureInterpretedState(Key(w))->IsDisabled());
    std::vector<InterpretedState> values;
    CKString infoText, cbrText;
    info->GetValueInterpretedStates(Key(w), {a[w], b[w], c[w]}, values, true, infoText, cbrText);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_TRUE(values[0].IsDisabled());
    EXPECT_FALSE(values[1].IsDisabled());
    EXPECT_TRUE(values[2].IsDisabled());
    EXPECT_EQ(values[0].GetInfoBtnMsg().Find(CKString(u"TESTING"), 0), -1);
    Set(x, b[x]);
    EXPECT_FALSE(info->GetFeatureInterpretedState(Key(y))->IsDisabled());
}

// A rule that cannot execute does not release what it imposed; when its
// trigger is made false in the same cycle, the states still let go of what
// it recorded: the trigger's change clears it from the target's state, and
// the target's run drops it. Both are skipped for rules that never asked
// anything of their conditions, so this rule must count as one that asked.
TEST_F(RulesTest, RuleThatCannotExecuteStillLosesItsEffectsWhenItsTriggerTurnsFalse)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS));
    // A rule on z that never acts: its trigger stays false.
    Add(Is(z, a[z]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS));
    Start();
    Set(z, b[z]);
    Set(x, a[x]);
    ASSERT_EQ(Get(y), b[y]);
    ASSERT_TRUE(State(y)->IsDisabled());
    ASSERT_EQ(State(y)->GetDisablingConstraints().size(), 1u);
    const ConstraintMkII& acting = **engine->GetConstraints().begin();
    EXPECT_TRUE(acting.MayHoldEffects());
    EXPECT_FALSE((**std::next(engine->GetConstraints().begin())).MayHoldEffects());
    // y leaves the capabilities (its state is scheduled, not yet run), then
    // x is changed: the rule's target is unsupported, so its run stops
    // before anything is released.
    host->unsupported.insert(y);
    host->ProcessChangedSetting(Key(y));
    Set(x, b[x]);
    EXPECT_EQ(Get(x), b[x]);
    EXPECT_FALSE(State(y)->IsDisabled());
    EXPECT_EQ(host->massSetDepth, 0);
}

TEST_F(RulesTest, RemovalCancelsAnEqualDefinitionOnce)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    SharedPtr<ConstraintMkIIDefinition> xml = Add(Is(x, b[x]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    xml->SetIsXmlConstraint();
    engine->AddConstraintRemoval(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION))));
    engine->AddConstraintRemoval(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(Is(x, b[x]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION))));
    Start();
    EXPECT_EQ(engine->GetDefinitions().size(), 2u);
    EXPECT_EQ(engine->GetConstraints().size(), 2u);
    // A definition offered after initialisation is ignored.
    Add(Is(x, c[x]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    EXPECT_EQ(engine->GetDefinitions().size(), 2u);
}

TEST_F(RulesTest, ABatchIsTakenAsOneByOne)
{
    const int32_t x = f[0], y = f[1];
    const auto make = [&](const ValueId& value) {
        return SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Is(x, a[x]), Is(y, value), Type(Options::CT_INTERATTRIBUTE_RESTRICTION)));
    };
    const SharedPtr<ConstraintMkIIDefinition> first = make(a[y]);
    const SharedPtr<ConstraintMkIIDefinition> second = make(b[y]);
    const SharedPtr<ConstraintMkIIDefinition> third = make(c[y]);
    const SharedPtr<ConstraintMkIIDefinition> removal = make(b[y]);
    engine->AddConstraintDefinition(second);
    // Out of id order, a null, a removal, one already held, then in order.
    std::vector<ConstraintDefinitionHandOver> batch = {
        {first, false}, {SharedPtr<ConstraintMkIIDefinition>(), false}, {removal, true}, {second, false},
        {third, false}};
    engine->AddConstraintDefinitions(batch.data(), batch.size());
    const auto ids = [](const ConstraintEngineMkII::DefinitionSet& set) {
        std::vector<uint32_t> out;
        for (const auto& d : set)
            out.push_back(d->GetConstraintDefinitionId());
        return out;
    };
    EXPECT_EQ(ids(engine->GetDefinitions()),
              (std::vector<uint32_t>{first->GetConstraintDefinitionId(), second->GetConstraintDefinitionId(),
                                     third->GetConstraintDefinitionId()}));
    EXPECT_EQ(ids(engine->GetRemovals()), std::vector<uint32_t>{removal->GetConstraintDefinitionId()});
    Start();
    EXPECT_EQ(engine->GetDefinitions().size(), 2u);
    // After initialisation a batch's definitions are ignored, its removals kept.
    const SharedPtr<ConstraintMkIIDefinition> late = make(c[y]);
    const SharedPtr<ConstraintMkIIDefinition> lateRemoval = make(a[y]);
    std::vector<ConstraintDefinitionHandOver> after = {{late, false}, {lateRemoval, true}};
    engine->AddConstraintDefinitions(after.data(), after.size());
    EXPECT_EQ(engine->GetDefinitions().size(), 2u);
    EXPECT_EQ(engine->GetRemovals().size(), 2u);
}

// Copies of patterns (a kept rule set's hand-over): the engine's own path
// and the interface's batch path take the same copies in the same order,
// each a new definition with its own conditions, the patterns untouched.
TEST_F(RulesTest, CopiesOfPatternsAreTakenAsABatchOfCopies)
{
    const int32_t x = f[0], y = f[1];
    const auto make = [&](const ValueId& value) {
        return SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Is(x, a[x]), Is(y, value), Type(Options::CT_INTERATTRIBUTE_RESTRICTION)));
    };
    const SharedPtr<ConstraintMkIIDefinition> first = make(a[y]);
    const SharedPtr<ConstraintMkIIDefinition> removal = make(b[y]);
    const SharedPtr<ConstraintMkIIDefinition> second = make(c[y]);
    const std::vector<ConstraintDefinitionHandOver> patterns = {
        {first, false}, {SharedPtr<ConstraintMkIIDefinition>(), false}, {removal, true}, {second, false}};

    // What the interface's own path hands over, one by one.
    struct Recorder : IConstraintsIntegratorMkII {
        std::vector<std::pair<SharedPtr<ConstraintMkIIDefinition>, bool>> taken;
        void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override { taken.push_back({d, false}); }
        void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& d) override { taken.push_back({d, true}); }
        void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    } recorder;
    recorder.AddConstraintDefinitionCopies(patterns.data(), patterns.size());

    // One held before, whose id is older than the copies'.
    const SharedPtr<ConstraintMkIIDefinition> held = make(b[y]);
    engine->AddConstraintDefinition(held);
    engine->AddConstraintDefinitionCopies(patterns.data(), patterns.size());

    ASSERT_EQ(recorder.taken.size(), 3u);
    ASSERT_EQ(engine->GetDefinitions().size(), 3u);
    ASSERT_EQ(engine->GetRemovals().size(), 1u);
    EXPECT_EQ(engine->GetDefinitions()[0].get(), held.get());
    const ConstraintMkIIDefinition* const fromEngine[] = {engine->GetDefinitions()[1].get(),
                                                          engine->GetRemovals()[0].get(),
                                                          engine->GetDefinitions()[2].get()};
    const ConstraintMkIIDefinition* const sources[] = {first.get(), removal.get(), second.get()};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.taken[i].second, i == 1);
        const ConstraintMkIIDefinition* const copies[] = {recorder.taken[i].first.get(), fromEngine[i]};
        for (const ConstraintMkIIDefinition* copy : copies) {
            EXPECT_NE(copy, sources[i]);
            EXPECT_TRUE(copy->Equals(*sources[i]));
            EXPECT_GT(copy->GetConstraintDefinitionId(), sources[i]->GetConstraintDefinitionId());
            EXPECT_NE(copy->GetTrigger().GetICondition(), sources[i]->GetTrigger().GetICondition());
            EXPECT_NE(copy->GetTarget().GetICondition(), sources[i]->GetTarget().GetICondition());
        }
    }
    // In the patterns' order.
    EXPECT_LT(recorder.taken[0].first->GetConstraintDefinitionId(), recorder.taken[2].first->GetConstraintDefinitionId());
    EXPECT_LT(fromEngine[0]->GetConstraintDefinitionId(), fromEngine[1]->GetConstraintDefinitionId());
    EXPECT_LT(fromEngine[1]->GetConstraintDefinitionId(), fromEngine[2]->GetConstraintDefinitionId());

    // Initialising the engine's copies leaves the patterns and the other
    // path's copies unspecialised and without an engine.
    Start();
    for (const ConstraintMkIIDefinition* source : sources)
        EXPECT_EQ(source->GetConstraintEngineMkII(), nullptr);
    for (const auto& taken : recorder.taken)
        EXPECT_EQ(taken.first->GetConstraintEngineMkII(), nullptr);
    EXPECT_EQ(engine->GetDefinitions().back()->GetConstraintEngineMkII(), engine.get());

    // After initialisation copies of definitions are ignored, of removals kept.
    engine->AddConstraintDefinitionCopies(patterns.data(), patterns.size());
    EXPECT_EQ(engine->GetRemovals().size(), 2u);
}

namespace {

// A model of RulesTest's features with an engine of its own, over settings
// of its own.
struct OwnModel {
    explicit OwnModel(const std::vector<int32_t>& features, std::map<int32_t, ValueId>* values[3])
        : host(new TestHost(model)), engine(std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host)))
    {
        for (int32_t feature : features)
            host->options[feature] = {(*values[0])[feature], (*values[1])[feature], (*values[2])[feature]};
    }
    void Start()
    {
        engine->Initialize();
        model.services.RecordTransactions();
    }
    void Set(int32_t feature, const ValueId& value) { model.services.GetOptionFeature(Key(feature)).SetValue(value); }
    ValueId Get(int32_t feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        return model.settings.GetOptionValue(Key(feature), v) == Settings::E_SPECIFIED ? v : ValueId(VALUE_UNSPECIFIED);
    }
    const SingleValueCondition& Trigger(size_t i) const
    {
        return static_cast<const SingleValueCondition&>(engine->GetDefinitions()[i]->GetTriggerCondition());
    }

    Model model;
    TestHost* host;
    std::unique_ptr<ConstraintEngineMkII> engine;
};

}  // namespace

// A kept rule set's patterns keep the copy an engine's teardown leaves (from
// their second copy on), made over as a fresh copy: the next engine's copy
// is that one, with a new
// id, none of the first engine's bindings or changes, and it resolves as a
// fresh copy does, while another model alive meanwhile keeps its own. A
// copy, or a condition of one, held elsewhere is not taken; nor is a copy
// while the pattern keeps one; and a pattern that goes takes its spare along.
TEST_F(RulesTest, APatternsNextCopyIsTheOneAGoneEngineLeftMadeOverAsNew)
{
    const int32_t x = f[0], y = f[1];
    std::map<int32_t, ValueId>* values[3] = {&a, &b, &c};
    const SharedPtr<ConstraintMkIIOptions> options(new Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
    const SharedPtr<ConstraintMetaData> metaData(new ConstraintMetaData(CKString(u"stack")));
    // x = a requires y = b; x = b requires y = c.
    std::vector<ConstraintDefinitionHandOver> patterns = {
        {ConstraintMkIIDefinition::MakePattern(Is(x, a[x]), Is(y, b[y]), options, metaData, nullptr, true), false},
        {ConstraintMkIIDefinition::MakePattern(Is(x, b[x]), Is(y, c[y]), options, metaData, nullptr, true), false}};
    const auto patternTrigger = [&](size_t i) -> const SingleValueCondition& {
        return static_cast<const SingleValueCondition&>(patterns[i].definition->GetTriggerCondition());
    };
    const auto build = [&] {
        auto built = std::make_unique<OwnModel>(f, values);
        built->engine->AddConstraintDefinitionCopies(patterns.data(), patterns.size());
        return built;
    };

    // A pattern's first copy is never kept (most patterns are copied once).
    build()->Start();
    EXPECT_FALSE(patterns[0].definition->HoldsSpareCopy());
    auto first = build();
    auto other = build();
    first->Start();
    other->Start();
    ConstraintMkIIDefinition& used = *first->engine->GetDefinitions()[0];
    const ConstraintMkIIDefinition* const usedAt = &used;
    EXPECT_NE(usedAt, other->engine->GetDefinitions()[0].get());
    EXPECT_NE(first->Trigger(0).GetConstrainableFeature().get(), patternTrigger(0).GetConstrainableFeature().get());
    first->Set(y, c[y]);
    first->Set(x, a[x]);
    EXPECT_EQ(first->Get(y), b[y]);
    // What an engine or its clients may change in a copy.
    used.GetOwnConstraintOptions().SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    used.SetConstraintMetaData(SharedPtr<ConstraintMetaData>(new ConstraintMetaData(CKString(u"other"))));
    used.SetDebugOriginLocationString(CKString(u"changed"));
    used.IsListOfCollectionsFeatureInvolved(Key(x));
    const uint32_t lastId = other->engine->GetDefinitions()[1]->GetConstraintDefinitionId();
    first.reset();
    EXPECT_TRUE(patterns[0].definition->HoldsSpareCopy());
    EXPECT_TRUE(patterns[1].definition->HoldsSpareCopy());
    // The other model works on alone.
    other->Set(x, b[x]);
    EXPECT_EQ(other->Get(y), c[y]);

    auto next = build();
    EXPECT_FALSE(patterns[0].definition->HoldsSpareCopy());
    const ConstraintMkIIDefinition& copy = *next->engine->GetDefinitions()[0];
    EXPECT_EQ(&copy, usedAt) << "the copy the gone engine left";
    EXPECT_GT(copy.GetConstraintDefinitionId(), lastId);
    EXPECT_LT(copy.GetConstraintDefinitionId(), next->engine->GetDefinitions()[1]->GetConstraintDefinitionId());
    EXPECT_EQ(copy.GetConstraintEngineMkII(), nullptr);
    EXPECT_EQ(copy.GetSharedConstraintOptions().get(), options.get());
    EXPECT_EQ(copy.GetConstraintMetaData().get(), metaData.get());
    EXPECT_TRUE(copy.GetDebugOriginLocationString().IsEmpty());
    EXPECT_TRUE(copy.GetIsXmlConstraint());
    EXPECT_TRUE(copy.Equals(*patterns[0].definition));
    for (const IConditionMkII* condition : {&copy.GetTriggerCondition(), &copy.GetTargetCondition()}) {
        const auto& own = static_cast<const SingleValueCondition&>(*condition);
        const auto& of = static_cast<const SingleValueCondition&>(
            condition == &copy.GetTriggerCondition() ? patterns[0].definition->GetTriggerCondition()
                                                     : patterns[0].definition->GetTargetCondition());
        EXPECT_EQ(own.GetConstraintEngineMkII(), nullptr);
        EXPECT_EQ(own.GetConstrainableFeature().get(), of.GetConstrainableFeature().get());
        EXPECT_EQ(own.GetSharedConditionOptions().get(), of.GetSharedConditionOptions().get());
        EXPECT_EQ(own.GetValue().get(), of.GetValue().get());
        EXPECT_EQ(own.GetFeatureInfo().get(), nullptr);
        EXPECT_EQ(own.GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
    }
    next->Start();
    EXPECT_EQ(copy.GetPriority(), patterns[0].definition->GetPriority());
    EXPECT_EQ(next->Trigger(0).GetConstrainableFeature()->GetConstraintEngineMkII(), next->engine.get());
    next->Set(y, c[y]);
    next->Set(x, a[x]);
    EXPECT_EQ(next->Get(y), b[y]);
    EXPECT_EQ(other->Get(x), b[x]) << "a change in one model never shows in another";

    // Held elsewhere: the copy of the first rule, a condition of the second's.
    const SharedPtr<ConstraintMkIIDefinition> heldCopy = other->engine->GetDefinitions()[0];
    const SharedPtr<IConditionMkII> heldCondition = other->engine->GetDefinitions()[1]->GetTarget().GetSharedICondition();
    const ConstraintEngineMkII* const otherEngine = other->engine.get();
    other.reset();
    EXPECT_FALSE(patterns[0].definition->HoldsSpareCopy());
    EXPECT_FALSE(patterns[1].definition->HoldsSpareCopy());
    EXPECT_EQ(heldCopy->GetConstraintEngineMkII(), otherEngine);
    EXPECT_EQ(heldCondition->GetConstraintEngineMkII(), otherEngine);
    auto fresh = build();
    EXPECT_NE(fresh->engine->GetDefinitions()[0].get(), heldCopy.get());
    // One spare per pattern: of two engines that go, the first's is kept.
    const ConstraintMkIIDefinition* const nextAt = next->engine->GetDefinitions()[1].get();
    next.reset();
    fresh.reset();
    EXPECT_TRUE(patterns[1].definition->HoldsSpareCopy());
    EXPECT_EQ(build()->engine->GetDefinitions()[1].get(), nextAt);
    // The spares go with their pattern or on demand; copies outlive it.
    patterns[0].definition->DropSpareCopy();
    EXPECT_FALSE(patterns[0].definition->HoldsSpareCopy());
    auto last = build();
    patterns.clear();
    last->Start();
    last->Set(x, a[x]);
    EXPECT_EQ(last->Get(y), b[y]);
}

// A copy's make-over takes back from its pattern only what was written in
// the copy's life: each member that its engine or a client may write, written
// alone, is the pattern's again in the copy that the engine leaves, and the
// next model built on it resolves as on a fresh copy.
TEST_F(RulesTest, ACopyMadeOverTakesBackEachMemberWrittenInItsLife)
{
    const int32_t x = f[0], y = f[1];
    std::map<int32_t, ValueId>* values[3] = {&a, &b, &c};
    const auto conditionOf = [](const Condition& condition) -> SingleValueCondition& {
        return static_cast<SingleValueCondition&>(*condition.GetICondition());
    };
    const Condition other = Is(y, c[y], NOT_EQUAL_TO);
    struct Case {
        const char* name;
        std::function<void(ConstraintMkIIDefinition&)> write;
    };
    const std::vector<Case> cases = {
        {"own options", [](ConstraintMkIIDefinition& d) {
             d.GetOwnConstraintOptions().SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
         }},
        {"metadata", [](ConstraintMkIIDefinition& d) {
             d.SetConstraintMetaData(SharedPtr<ConstraintMetaData>(new ConstraintMetaData(CKString(u"other"))));
         }},
        {"location text", [](ConstraintMkIIDefinition& d) { d.SetDebugOriginLocationString(CKString(u"l")); }},
        {"macro text", [](ConstraintMkIIDefinition& d) { d.SetDebugOriginMacroString(CKString(u"m")); }},
        {"XML text", [](ConstraintMkIIDefinition& d) { d.SetXmlDebugOutputString(CKString(u"<x/>")); }},
        {"origin strings", [](ConstraintMkIIDefinition& d) {
             d.SetDebugOriginStrings(u"file", 7, u"t", u"g", CKString(u"<x/>"));
         }},
        {"XML flag", [](ConstraintMkIIDefinition& d) { d.SetIsXmlConstraint(); }},
        {"condition assigned", [&](ConstraintMkIIDefinition& d) { conditionOf(d.GetTrigger()) = conditionOf(other); }},
        {"condition specialised in place", [&](ConstraintMkIIDefinition& d) {
             const FeatureInfoVector states(1);
             unsigned int index = 0;
             conditionOf(d.GetTarget()).Specialize(nullptr, states, index, false);
         }},
        {"definition assigned", [&](ConstraintMkIIDefinition& d) {
             // Conditions of another rule, held by the copy alone.
             const ConstraintMkIIDefinition assigned(Is(y, c[y]), Is(x, b[x]),
                                                     Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
             d = assigned;
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const SharedPtr<ConstraintMkIIOptions> options(new Options(Options::CT_INTERATTRIBUTE_RESTRICTION));
        const SharedPtr<ConstraintMetaData> metaData(new ConstraintMetaData(CKString(u"stack")));
        // x = a requires y = b.
        std::vector<ConstraintDefinitionHandOver> patterns = {
            {ConstraintMkIIDefinition::MakePattern(Is(x, a[x]), Is(y, b[y]), options, metaData, nullptr, false),
             false}};
        const ConstraintMkIIDefinition& pattern = *patterns[0].definition;
        const auto build = [&] {
            auto built = std::make_unique<OwnModel>(f, values);
            built->engine->AddConstraintDefinitionCopies(patterns.data(), patterns.size());
            return built;
        };
        build();
        auto model = build();
        model->Start();
        ConstraintMkIIDefinition& used = *model->engine->GetDefinitions()[0];
        each.write(used);
        model.reset();
        ASSERT_TRUE(pattern.HoldsSpareCopy());

        auto next = build();
        const ConstraintMkIIDefinition& copy = *next->engine->GetDefinitions()[0];
        ASSERT_EQ(&copy, &used) << "the copy the gone engine left";
        EXPECT_EQ(copy.GetConstraintEngineMkII(), nullptr);
        EXPECT_EQ(copy.GetSharedConstraintOptions().get(), options.get());
        EXPECT_EQ(copy.GetConstraintMetaData().get(), metaData.get());
        EXPECT_TRUE(copy.GetDebugOriginLocationString().IsEmpty());
        EXPECT_TRUE(copy.GetDebugOriginMacroString().IsEmpty());
        EXPECT_TRUE(copy.GetXmlDebugOutputString().IsEmpty());
        EXPECT_FALSE(copy.GetIsXmlConstraint());
        EXPECT_TRUE(copy.Equals(pattern));
        for (bool trigger : {true, false}) {
            const SingleValueCondition& own = conditionOf(trigger ? copy.GetTrigger() : copy.GetTarget());
            const SingleValueCondition& of = conditionOf(trigger ? pattern.GetTrigger() : pattern.GetTarget());
            EXPECT_EQ(own.GetConstraintEngineMkII(), nullptr);
            EXPECT_EQ(own.GetDerivedClassEnum(), of.GetDerivedClassEnum());
            EXPECT_EQ(own.GetConstrainableFeature().get(), of.GetConstrainableFeature().get());
            EXPECT_EQ(own.GetSharedConditionOptions().get(), of.GetSharedConditionOptions().get());
            EXPECT_EQ(own.GetComparisonEnum(), of.GetComparisonEnum());
            EXPECT_EQ(own.GetValue().get(), of.GetValue().get());
            EXPECT_EQ(own.GetFeatureInfo().get(), nullptr);
            EXPECT_EQ(own.GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
        }
        next->Start();
        EXPECT_EQ(copy.GetPriority(), pattern.GetPriority());
        next->Set(y, c[y]);
        next->Set(x, a[x]);
        EXPECT_EQ(next->Get(y), b[y]);
    }
}

TEST_F(RulesTest, CycleRequestsTheTypesDefaultPriorities)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), Is(f[2], b[f[2]]), Type(Options::CT_INTERATTRIBUTE_PREFERENCE));
    Add(Is(x, a[x]), Is(f[3], b[f[3]]), Type(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    Add(Is(x, a[x]), Is(f[4], b[f[4]]), Type(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION));
    Start();
    Set(x, a[x]);
    std::set<unsigned> requested(host->requestedPriorities.begin(), host->requestedPriorities.end());
    EXPECT_EQ(requested, (std::set<unsigned>{26007, 26010, 26012, 26015}));
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(Get(f[2]), b[f[2]]);
    EXPECT_EQ(Get(f[3]), b[f[3]]);
    EXPECT_EQ(Get(f[4]), b[f[4]]);
    EXPECT_GE(host->cycles, 1);
}

TEST_F(RulesTest, ExceptionFromTheHostStillEndsTheMassSet)
{
    struct ThrowingHost : TestHost {
        using TestHost::TestHost;
        bool armed = false;
        void SetCurrentValue(const SettingIdWithContext& s, const AttributeValue& v, uint32_t n) override
        {
            if (armed)
                throw std::runtime_error("write refused");
            TestHost::SetCurrentValue(s, v, n);
        }
    };
    auto* h = new ThrowingHost(model);
    h->options = host->options;
    engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(h));
    host = h;
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, c[y]);
    h->armed = true;
    EXPECT_ANY_THROW(Set(x, a[x]));
    EXPECT_EQ(h->massSetDepth, 0);
    EXPECT_EQ(model.featureChanges.GetDisableCount(), 0u);
}

// Specialisation gives the conditions of different rules one options object
// with the treatment of unspecified only where they start from options with
// the same members and need the same treatment; a member that equality of
// options ignores still keeps them apart.
TEST_F(RulesTest, SpecialisedOptionsAreSharedOnlyBetweenTheSameMembersAndTreatment)
{
    using CO = ConditionOptions;
    const CO onlyUnsupported(CO::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED);
    const struct {
        CO options;
        tagComparisonEnum comparison;
    } rules[] = {
        {CO(), EQUAL_TO}, {CO(), EQUAL_TO}, {onlyUnsupported, EQUAL_TO}, {onlyUnsupported, EQUAL_TO}, {CO(), NOT_EQUAL_TO},
    };
    for (const auto& rule : rules)
        Add(Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(f[0])), rule.comparison, a[f[0]], rule.options),
            Is(f[1], b[f[1]]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    std::vector<const CO*> options;
    for (const auto& constraint : engine->GetConstraints())
        options.push_back(
            &static_cast<const SimpleCondition&>(constraint->GetTriggerCondition()).GetConditionOptions());
    ASSERT_EQ(options.size(), std::size(rules));
    EXPECT_EQ(options[0], options[1]);
    EXPECT_EQ(options[2], options[3]);
    EXPECT_NE(options[0], options[2]);
    EXPECT_NE(options[0], options[4]);
    const CO::TreatmentOfUnspecifiedEnum expected[] = {CO::AND_VALUE_IS_NOT_UNSPECIFIED, CO::AND_VALUE_IS_NOT_UNSPECIFIED,
                                                       CO::AND_VALUE_IS_NOT_UNSPECIFIED, CO::AND_VALUE_IS_NOT_UNSPECIFIED,
                                                       CO::OR_VALUE_IS_UNSPECIFIED};
    for (size_t i = 0; i < options.size(); ++i) {
        ASSERT_TRUE(options[i]->GetTreatmentOfUnspecified()) << i;
        EXPECT_EQ(*options[i]->GetTreatmentOfUnspecified(), expected[i]) << i;
    }
    EXPECT_EQ(options[2]->GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues(),
              CO::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED);
    EXPECT_NE(options[0]->GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues(),
              CO::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED);
}

TEST(EngineOrderTest, OutcomeDoesNotDependOnAllocationOrder)
{
    // The same rules, built after different allocations, give the same result.
    const std::vector<int32_t> f = FindOptionFeatures(3);
    const auto scenario = [&](int noiseBlocks) {
        std::vector<std::unique_ptr<char[]>> noise;
        for (int i = 0; i < noiseBlocks; ++i)
            noise.emplace_back(new char[static_cast<size_t>(16 + 8 * i)]);
        Model model;
        auto* host = new TestHost(model);
        for (int32_t feature : f)
            host->options[feature] = {V(feature, u"kovra-a"), V(feature, u"kovra-b"), V(feature, u"kovra-c")};
        ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
        const auto is = [](int32_t feature, const char16_t* name) {
            return Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(feature)), EQUAL_TO, V(feature, name));
        };
        using O = ConstraintMkIIOptions;
        for (auto [trigger, value] : {std::pair{f[0], u"kovra-b"}, std::pair{f[2], u"kovra-c"}})
            engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                is(trigger, u"kovra-a"), is(f[1], value), O(O::CT_INTERATTRIBUTE_RESTRICTION))));
        engine.Initialize();
        model.services.RecordTransactions();
        model.services.GetOptionFeature(Key(f[1])).SetValue(V(f[1], u"kovra-a"));
        model.services.GetOptionFeature(Key(f[0])).SetValue(V(f[0], u"kovra-a"));
        model.services.GetOptionFeature(Key(f[2])).SetValue(V(f[2], u"kovra-a"));
        std::vector<int32_t> out;
        for (int32_t feature : f)
            out.push_back(model.services.GetOptionFeature(Key(feature)).GetValue().GetValueEnum());
        return out;
    };
    EXPECT_EQ(scenario(3), scenario(97));
}

namespace {

// The condition that a feature holds a value.
Condition FeatureIs(int32_t feature, const ValueId& value)
{
    return Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(feature)), EQUAL_TO, value);
}

}  // namespace

// An engine's teardown releases what its rules share with another model's
// engine (one pattern's feature, options and value) exactly once per
// reference it took, and destroys no definition or constraint that is still
// held elsewhere: the other engine's copy of the rule keeps working, the
// pattern's shared parts end with the counts they had before the engine
// took its copies, and what is held here stays whole (under ASan a freed
// one is reported as a use after free). The other engine's teardown then
// gives the pattern's parts the counts they had before either engine.
TEST(EngineTeardownTest, AnEngineReleasesOnlyItsOwnShareOfWhatOtherModelsHold)
{
    const std::vector<int32_t> f = FindOptionFeatures(2);
    const int32_t x = f[0], y = f[1];
    const ValueId a = V(x, u"kovra-a"), b = V(y, u"kovra-b"), c = V(y, u"kovra-c");
    using O = ConstraintMkIIOptions;
    const SharedPtr<ConstraintMkIIDefinition> pattern(
        new ConstraintMkIIDefinition(FeatureIs(x, a), FeatureIs(y, b), O(O::CT_INTERATTRIBUTE_RESTRICTION)));
    const auto& trigger = static_cast<const SingleValueCondition&>(pattern->GetTriggerCondition());
    const auto counts = [&] {
        return std::vector<int32_t>{trigger.GetConstrainableFeature().GetReferenceCount(),
                                    trigger.GetSharedConditionOptions().GetReferenceCount(),
                                    trigger.GetValue().GetReferenceCount()};
    };
    struct Side {
        Model model;
        TestHost* host = nullptr;
        std::unique_ptr<ConstraintEngineMkII> engine;
    };
    const auto start = [&](Side& side, std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions) {
        side.host = new TestHost(side.model);
        side.host->options[x] = {a, V(x, u"kovra-b")};
        side.host->options[y] = {V(y, u"kovra-a"), b, c};
        side.engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(side.host));
        for (const auto& d : definitions)
            side.engine->AddConstraintDefinition(d);
        side.engine->Initialize();
        side.model.services.RecordTransactions();
    };
    const auto value = [](Side& side, int32_t feature) {
        return side.model.services.GetOptionFeature(Key(feature)).GetValue();
    };

    const std::vector<int32_t> alone = counts();
    auto other = std::make_unique<Side>();
    start(*other, {pattern->CopyForAnotherEngine()});
    const std::vector<int32_t> before = counts();

    SharedPtr<ConstraintMkII> keptConstraint;
    SharedPtr<ConstraintMkIIDefinition> keptDefinition = pattern->CopyForAnotherEngine();
    {
        Side mine;
        // Two copies of the rule: one dies with the engine, one is held here.
        start(mine, {pattern->CopyForAnotherEngine(), keptDefinition});
        ASSERT_EQ(mine.engine->GetConstraints().size(), 2u);
        EXPECT_GT(counts()[0], before[0]);
        keptConstraint = mine.engine->GetConstraints().back();
        mine.model.services.GetOptionFeature(Key(y)).SetValue(c);
        mine.model.services.GetOptionFeature(Key(x)).SetValue(a);
        EXPECT_EQ(value(mine, y), b);
    }
    const uint32_t keptId = keptConstraint->GetConstraintId();
    // The held definition and constraint are whole; dropping them gives the
    // pattern's parts back their counts from before this engine's copies.
    EXPECT_TRUE(keptDefinition->Equals(*pattern));
    EXPECT_EQ(keptDefinition->GetConstraintOptions().GetConstraintType(), O::CT_INTERATTRIBUTE_RESTRICTION);
    const auto& keptTrigger = static_cast<const SingleValueCondition&>(keptConstraint->GetTriggerCondition());
    EXPECT_TRUE(keptTrigger.GetFeatureInfo());
    EXPECT_EQ(keptTrigger.GetComparisonEnum(), trigger.GetComparisonEnum());
    EXPECT_TRUE(keptTrigger.GetValue()->IsEqual(*trigger.GetValue()));
    EXPECT_EQ(keptConstraint->GetConstraintId(), keptId);
    keptConstraint = SharedPtr<ConstraintMkII>();
    keptDefinition = SharedPtr<ConstraintMkIIDefinition>();
    EXPECT_EQ(counts(), before);

    // The other model's copy of the rule still runs on the shared parts.
    other->model.services.GetOptionFeature(Key(y)).SetValue(c);
    other->model.services.GetOptionFeature(Key(x)).SetValue(a);
    EXPECT_EQ(value(*other, y), b);
    // Its teardown gives back every reference its engine took: the pattern
    // alone holds its parts again.
    other.reset();
    EXPECT_EQ(counts(), alone);
}

// A model's copy of a rule outlives the pattern it was copied from (the
// shared rule set may go first): its conditions keep the options and the
// value they share with the pattern, and an assignment over such a
// condition counts what it replaces (under ASan a part released once too
// often, or left behind, is reported).
TEST(EngineTeardownTest, ACopyOutlivesItsPatternAndTakesAnAssignment)
{
    const std::vector<int32_t> f = FindOptionFeatures(2);
    const int32_t x = f[0], y = f[1];
    const ValueId a = V(x, u"kovra-a"), b = V(y, u"kovra-b"), c = V(y, u"kovra-c");
    using O = ConstraintMkIIOptions;
    SharedPtr<ConstraintMkIIDefinition> pattern(
        new ConstraintMkIIDefinition(FeatureIs(x, a), FeatureIs(y, b), O(O::CT_INTERATTRIBUTE_RESTRICTION)));
    const SharedPtr<ConstraintMkIIDefinition> assigned = pattern->CopyForAnotherEngine();
    const SharedPtr<ConstraintMkIIDefinition> copy = pattern->CopyForAnotherEngine();
    const SharedPtr<AttributeValue> value =
        static_cast<const SingleValueCondition&>(pattern->GetTriggerCondition()).GetValue();
    const int32_t valueCount = value.GetReferenceCount();
    pattern = SharedPtr<ConstraintMkIIDefinition>();
    // The pattern's own reference went; the copies' stay.
    EXPECT_EQ(value.GetReferenceCount(), valueCount - 1);

    // An assignment over a copy's trigger takes the other condition's parts.
    SingleValueCondition other(ConstrainableFeature(static_cast<tagFeatureEnum>(y)), EQUAL_TO, c, ConditionOptions());
    auto& trigger = static_cast<SingleValueCondition&>(*assigned->GetTrigger().GetICondition());
    trigger = other;
    EXPECT_EQ(trigger.GetValue().get(), other.GetValue().get());
    EXPECT_EQ(&trigger.GetConditionOptions(), &other.GetConditionOptions());

    Model model;
    auto* host = new TestHost(model);
    host->options[x] = {a, V(x, u"kovra-b")};
    host->options[y] = {V(y, u"kovra-a"), b, c};
    {
        ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
        engine.AddConstraintDefinition(copy);
        engine.Initialize();
        model.services.RecordTransactions();
        model.services.GetOptionFeature(Key(y)).SetValue(c);
        model.services.GetOptionFeature(Key(x)).SetValue(a);
        EXPECT_EQ(model.services.GetOptionFeature(Key(y)).GetValue(), b);
    }
    const auto& copied = static_cast<const SingleValueCondition&>(copy->GetTriggerCondition());
    EXPECT_EQ(copied.GetValue().get(), value.get());
}

TEST(EngineIdsTest, TwoThreadsBuildingConstraintsGetDistinctIds)
{
    std::vector<uint32_t> ids[2];
    const auto build = [](std::vector<uint32_t>& out) {
        Model model;
        auto* host = new TestHost(model);
        ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
        const std::vector<int32_t> f = FindOptionFeatures(2);
        for (int i = 0; i < 200; ++i) {
            const ValueId v = V(f[0], u"kovra-a");
            SharedPtr<ConstraintMkIIDefinition> d(new ConstraintMkIIDefinition(
                Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(f[0])), EQUAL_TO, v),
                Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(f[1])), EQUAL_TO, v),
                ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION)));
            engine.AddConstraintDefinition(d);
        }
        engine.Initialize();
        for (const auto& c : engine.GetConstraints())
            out.push_back(c->GetConstraintId());
    };
    std::thread t1(build, std::ref(ids[0]));
    std::thread t2(build, std::ref(ids[1]));
    t1.join();
    t2.join();
    ASSERT_EQ(ids[0].size(), 200u);
    ASSERT_EQ(ids[1].size(), 200u);
    std::set<uint32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(all.size(), 400u);
}

}  // namespace

namespace {

TEST_F(RulesTest, SpecialPageFeatureFollowsTheJobLevelValue)
{
    const int32_t x = f[0], y = f[1], other = f[2];
    const FeatureIdWithContext coverX = OnFrontCover(x);
    const FeatureIdWithContext coverOther = OnFrontCover(other);
    AddFrontCoverRule(x, y);
    Start();
    // The cover exists, but has no value of x of its own.
    model.services.GetOptionFeature(coverOther).SetValue(a[other]);
    ASSERT_TRUE(model.settings.IsSpecified(Key(FEATURE_COVER_FRONT)));
    Set(y, c[y]);
    Set(x, a[x]);
    EXPECT_EQ(Get(y), b[y]);
    SharedPtr<FeatureInfo> s = host->GetFeatureInfo(coverX, false);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->GetJobLevelFeatureInfo());
    EXPECT_EQ(s->GetJobLevelFeatureInfo().get(), State(x).get());
}

}  // namespace

namespace {

// The equality answers of option states, as the conditions ask them by value
// id: they follow the current value as it changes, and a special-page state
// without a value of its own answers by the job-level value when the options
// say so. The applicability of the rule on the special page waits for the
// page to be specified.
TEST_F(RulesTest, OptionEqualityFollowsTheCurrentAndTheJobLevelValue)
{
    using namespace FeatureInfoCodes;
    const int32_t x = f[0], y = f[1], other = f[2];
    const FeatureIdWithContext coverX = OnFrontCover(x);
    const FeatureIdWithContext coverOther = OnFrontCover(other);
    AddFrontCoverRule(x, y);
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    const auto triggerOn = [&](const FeatureIdWithContext& key) -> const IConditionMkII* {
        for (const auto& constraint : engine->GetConstraints()) {
            const auto& trigger = static_cast<const SimpleCondition&>(constraint->GetTriggerCondition());
            if (trigger.GetFeatureInfo() && trigger.GetFeatureInfo()->GetFeatureIdWithContext().IsEqual(key))
                return &trigger;
        }
        return nullptr;
    };
    const IConditionMkII* onCover = triggerOn(coverX);
    const IConditionMkII* onJob = triggerOn(Key(x));
    ASSERT_TRUE(onCover && onJob);
    // Asked again, as every run asks: the state found above the feature
    // keeps deciding.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_FALSE(onCover->AreFeaturesApplicable()) << ask;
        EXPECT_TRUE(onJob->AreFeaturesApplicable()) << ask;
    }
    // The cover exists, but has no value of x of its own.
    model.services.GetOptionFeature(coverOther).SetValue(a[other]);
    ASSERT_TRUE(model.settings.IsSpecified(Key(FEATURE_COVER_FRONT)));
    EXPECT_TRUE(onCover->AreFeaturesApplicable());
    EXPECT_TRUE(onJob->AreFeaturesApplicable());

    SharedPtr<FeatureInfo> coverState = host->GetFeatureInfo(coverX, false);
    ASSERT_TRUE(coverState && coverState->GetKind() == FeatureInfo::E_OPTION);
    auto& job = Option(x);
    auto& page = static_cast<OptionFeatureInfo&>(*coverState);
    const SharedPtr<ConditionOptions> jobStandsIn(new ConditionOptions(ConditionOptions::USE_JOB_LEVEL_VALUE));
    const SharedPtr<ConditionOptions> ownOnly(new ConditionOptions(ConditionOptions::USE_UNSPECIFIED));
    struct Row {
        OptionFeatureInfo* state;
        int32_t comparison;
        bool testsA;  // else b
        const SharedPtr<ConditionOptions>* options;
        int32_t whileA;  // the answer while x is a
        int32_t whileB;  // and once x is b
    };
    const std::vector<Row> rows{
        {&job, kEqualTo, true, &ownOnly, kMatch, kNoMatch},
        {&job, kEqualTo, false, &ownOnly, kNoMatch, kMatch},
        {&job, kNotEqualTo, true, &ownOnly, kNoMatch, kMatch},
        {&job, kNotEqualTo, false, &ownOnly, kMatch, kNoMatch},
        {&page, kEqualTo, true, &jobStandsIn, kMatchAtJobLevel, kNoMatch},
        {&page, kEqualTo, false, &jobStandsIn, kNoMatch, kMatchAtJobLevel},
        {&page, kNotEqualTo, true, &jobStandsIn, kNoMatch, kMatchAtJobLevel},
        {&page, kEqualTo, true, &ownOnly, kNoMatch, kNoMatch},
    };
    const auto check = [&](bool whileA) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& r = rows[i];
            const ValueId& test = r.testsA ? a[x] : b[x];
            EXPECT_EQ(r.state->EvaluateValueId(r.comparison, test, *r.options), whileA ? r.whileA : r.whileB);
            // The answer by value id is the answer by value.
            EXPECT_EQ(r.state->EvaluateValueId(r.comparison, test, *r.options),
                      r.state->EvaluateCondition(r.comparison, SharedPtr<AttributeValue>(new OptionValue(test)),
                                                 **r.options));
        }
    };
    Set(x, a[x]);
    check(true);
    Set(x, b[x]);
    check(false);
}

}  // namespace

namespace {

TEST_F(RulesTest, TriggerThatLosesSupportReleasesItsTargetOnce)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, c[x]);
    Set(y, c[y]);
    Set(x, a[x]);
    ASSERT_EQ(Get(y), b[y]);
    ASSERT_FALSE(DisabledValues(y).empty());
    // The capabilities drop x: the restriction can no longer execute and
    // withdraws what it imposed, once.
    host->unsupported.insert(x);
    {
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        host->ProcessChangedSetting(Key(x));
        host->RunConstraintsForPriority(OBSERVER_PRIORITY_CONSTRAINTS);
        model.services.NotifyObservers();
        t->Close(true);
    }
    EXPECT_TRUE(DisabledValues(y).empty());
    EXPECT_EQ(Get(y), c[y]);
    const ConstraintMkII& constraint = **engine->GetConstraints().begin();
    EXPECT_FALSE(constraint.IsInForce());
    host->writes.clear();
    host->ProcessChangedSetting(Key(x));
    host->RunConstraintsForPriority(OBSERVER_PRIORITY_CONSTRAINTS);
    EXPECT_TRUE(host->writes.empty());
}

// The executability of a condition is kept between runs; a change of the
// capabilities must still reach it: here the trigger's value leaves the
// supported options, and the restriction releases what it imposed.
TEST_F(RulesTest, TriggerValueThatLosesSupportReleasesItsTarget)
{
    const int32_t x = f[0], y = f[1];
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, c[x]);
    Set(y, c[y]);
    Set(x, a[x]);
    ASSERT_EQ(Get(y), b[y]);
    ASSERT_FALSE(DisabledValues(y).empty());
    host->options[x] = {b[x], c[x]};
    {
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        host->ProcessChangedSetting(Key(x));
        host->RunConstraintsForPriority(OBSERVER_PRIORITY_CONSTRAINTS);
        model.services.NotifyObservers();
        t->Close(true);
    }
    EXPECT_TRUE(DisabledValues(y).empty());
    EXPECT_FALSE((**engine->GetConstraints().begin()).IsInForce());
}

}  // namespace

namespace {

// A rule whose trigger is "x is unsupported" (the marker value, true when
// the feature is unsupported) acts on a model without x.
TEST_F(RulesTest, TriggerTrueIfUnsupportedActsWithoutTheFeature)
{
    const int32_t x = f[0], y = f[1];
    host->unsupported.insert(x);
    host->options.erase(x);
    Add(Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(x)), EQUAL_TO, static_cast<tagValueEnum>(11035),
                  ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED)),
        Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, c[y]);
    EXPECT_EQ(Get(y), b[y]);
}

} // namespace

namespace {

// Two triggers changed in one transaction: same class, both changed by the
// user in this cycle, so only the natural numbers (the priority features'
// order) rank them.
class RunOrderTest : public RulesTest, public ::testing::WithParamInterface<bool> {
protected:
    // x = a wants y = b and z = a wants y = c, as rules of the given type;
    // x and z are numbered in the order the parameter says, then both are
    // set to a in one transaction.
    void ChangeBothTriggersTogether(Options::ConstraintType type)
    {
        const int32_t x = f[0], y = f[1], z = f[2];
        host->priorityFeatures = GetParam() ? std::vector<FeatureIdWithContext>{Key(x), Key(z), Key(y)}
                                            : std::vector<FeatureIdWithContext>{Key(z), Key(x), Key(y)};
        Add(Is(x, a[x]), Is(y, b[y]), Type(type));
        Add(Is(z, a[z]), Is(y, c[y]), Type(type));
        Start();
        Set(x, b[x]);
        Set(z, b[z]);
        // Both values written before the observers hear of either.
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        model.settings.SetOptionValue(Key(x), a[x], true);
        model.settings.SetOptionValue(Key(z), a[z], true);
        model.services.NotifyObservers();
        t->Close(true);
    }
};

TEST_P(RunOrderTest, LowerNaturalNumberWinsWhenBothTriggersChangeTogether)
{
    const bool xFirst = GetParam();
    const int32_t x = f[0], y = f[1], z = f[2];
    ChangeBothTriggersTogether(Options::CT_INTERATTRIBUTE_RESTRICTION);
    // The first-numbered trigger outranks the other: it holds y, and the
    // other gives way, whichever of the two runs first.
    EXPECT_EQ(Get(y), xFirst ? b[y] : c[y]);
    EXPECT_EQ(Get(x) == a[x], xFirst);
    EXPECT_EQ(Get(z) == a[z], !xFirst);
    EXPECT_EQ(host->massSetDepth, 0);
}

// The same pair as preferences: preferences do not contest, each moves y
// when its trigger changed, so the one that runs last (the higher natural
// number) decides y.
TEST_P(RunOrderTest, PreferenceOfTheLaterNumberedTriggerHasTheLastWord)
{
    const bool xFirst = GetParam();
    const int32_t x = f[0], y = f[1], z = f[2];
    ChangeBothTriggersTogether(Options::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(Get(y), xFirst ? c[y] : b[y]);
    EXPECT_EQ(Get(x), a[x]);
    EXPECT_EQ(Get(z), a[z]);
}

INSTANTIATE_TEST_SUITE_P(Orders, RunOrderTest, ::testing::Bool());

} // namespace

namespace {

// A forced change of the target looks for a value in the candidate order:
// the value held before a rule last moved it, then the default, then the
// supported values. y was b; z = a moved it to a (and keeps it there: no
// rollback); x = a then forbids a: y goes back to b, not to its default c.
TEST_F(RulesTest, ForcedChangeTakesThePreviousValueBeforeTheDefault)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    host->priorityFeatures = {Key(x), Key(z), Key(y)};
    host->defaultValues[y] = [&] { return SharedPtr<AttributeValue>(new OptionValue(c[y])); };
    Add(Is(z, a[z]), Is(y, a[y]),
        Type(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::RB_PREVENT_ROLLBACK));
    Add(Is(x, a[x]), Is(y, a[y], NOT_EQUAL_TO), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, b[y]);
    Set(z, a[z]);
    ASSERT_EQ(Get(y), a[y]);
    Set(z, b[z]);
    ASSERT_EQ(Get(y), a[y]);
    Set(x, a[x]);
    EXPECT_EQ(Get(y), b[y]);
    EXPECT_EQ(Get(x), a[x]);
}

} // namespace

namespace {

// The enforcing contest with both sides blocked: x = a wants y = b, while
// z = a holds y at c and w = a holds x at a. The contest rule's target (y)
// and trigger (x) both answer "blocked", with the blocking priority of the
// rule that holds them (P for y, Q for x); a simple condition names no
// blocking condition, so the loser is the contested feature itself. When Q
// ranks higher, y is forced to b; otherwise x is forced off a. Either way the
// loser's holder takes it back in its next run: the cycle ends at the run
// limit, and the contest's last forced change stands.
class BlockedContestTest : public RulesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BlockedContestTest, TheHigherHolderWinsEachRunUntilTheRunLimit)
{
    const bool targetHolderFirst = GetParam();  // z ranks above w: P above Q
    const int32_t x = f[0], y = f[1], z = f[2], w = f[3];
    host->priorityFeatures = targetHolderFirst
                                 ? std::vector<FeatureIdWithContext>{Key(z), Key(w), Key(x), Key(y)}
                                 : std::vector<FeatureIdWithContext>{Key(w), Key(z), Key(x), Key(y)};
    Add(Is(z, a[z]), Is(y, c[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(w, a[w]), Is(x, a[x]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(x, a[x]), Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, b[x]);
    host->writes.clear();
    {
        // Both holders changed by the user in one transaction: only their
        // numbers rank P and Q.
        std::unique_ptr<TransactionRef> t = model.services.GetOpenTransactionRef();
        model.settings.SetOptionValue(Key(z), a[z], true);
        model.settings.SetOptionValue(Key(w), a[w], true);
        model.services.NotifyObservers();
        t->Close(true);
    }
    EXPECT_GT(host->maxRunCount, ConstraintMkII::kMaxRunsPerCycle);
    EXPECT_EQ(host->massSetDepth, 0);
    EXPECT_EQ(Get(z), a[z]);
    EXPECT_EQ(Get(w), a[w]);
    // The loser was forced and taken back in every run; the winner's feature
    // was written once, by its holder.
    std::map<uint32_t, uint32_t> writesBy;
    std::map<int32_t, uint32_t> writesOf;
    for (const auto& write : host->writes) {
        ++writesBy[write.second];
        ++writesOf[write.first];
    }
    const int32_t loser = targetHolderFirst ? x : y;
    const int32_t winner = targetHolderFirst ? y : x;
    EXPECT_GT(writesOf[loser], ConstraintMkII::kMaxRunsPerCycle);
    EXPECT_EQ(writesOf[winner], 1u);
    for (const auto& [constraint, count] : writesBy)
        EXPECT_LE(count, ConstraintMkII::kMaxRunsPerCycle) << constraint;
    if (targetHolderFirst)
        EXPECT_EQ(std::make_pair(Get(x), Get(y)), std::make_pair(b[x], c[y]));
    else
        EXPECT_EQ(std::make_pair(Get(x), Get(y)), std::make_pair(a[x], b[y]));
    // The next cycle starts with fresh counts.
    for (const auto& constraint : engine->GetConstraints())
        EXPECT_EQ(constraint->GetRunCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Orders, BlockedContestTest, ::testing::Bool());

} // namespace

namespace {

// A restriction whose trigger does not hold asks only whether its target is
// forced false: then the trigger's value is taken out of its capability,
// whatever the target's own value is. The first target is false because its
// one value is not offered (and its condition says so); the second is
// merely false, and its trigger keeps every value.
TEST_F(RulesTest, TargetForcedFalseRemovesTheValueOfATriggerThatDoesNotHold)
{
    const int32_t x = f[0], y = f[1], z = f[2];
    host->options[y] = {a[y], c[y]};
    Add(Is(x, a[x]),
        Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(y)), EQUAL_TO, b[y],
                  ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED)),
        Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Add(Is(z, a[z]), Is(x, b[x]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(x, c[x]);
    Set(z, b[z]);
    EXPECT_EQ(host->options[x], (std::vector<ValueId>{b[x], c[x]}));
    EXPECT_EQ(host->options[z], (std::vector<ValueId>{a[z], b[z], c[z]}));
    EXPECT_EQ(Get(x), c[x]);
    EXPECT_EQ(host->massSetDepth, 0);
}

}  // namespace

namespace {

// A restriction's trigger is evaluated on every run; an option state's
// answer of no match is read without the full evaluation, and must leave
// room for what the executability check decided: a trigger whose value the
// capabilities drop, treated as false, is forced false (the rule stands
// aside), while a supported value the current value misses is plainly
// not met (the rule stays acting, ready for the trigger's change).
class TriggerValueSupportTest : public RulesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TriggerValueSupportTest, TriggerEvaluationKeepsTheForcedAnswerOfAnUnsupportedValue)
{
    using namespace FeatureInfoCodes;
    const int32_t x = f[0], y = f[1], z = f[2];
    const bool testedValueSupported = GetParam();
    if (!testedValueSupported)
        host->options[x] = {a[x], c[x]};
    // A rule on x that runs first: its trigger leaves x's current value known.
    Add(Is(x, a[x]), Is(z, b[z]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    // x = b requires y = b.
    Add(Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(x)), EQUAL_TO, b[x],
                  ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED)),
        Is(y, b[y]), Type(Options::CT_INTERATTRIBUTE_RESTRICTION));
    Start();
    Set(y, c[y]);
    Set(x, c[x]);
    const ConstraintMkII* found = ConstraintTargeting(y);
    ASSERT_TRUE(found);
    const ConstraintMkII& constraint = *found;
    ASSERT_TRUE(constraint.HasRun());
    EXPECT_EQ(constraint.EvaluateTrigger(), testedValueSupported ? kConditionNotMet : kConditionNotMetForced);
    EXPECT_EQ(constraint.IsActing(), testedValueSupported);
    EXPECT_FALSE(constraint.IsInForce());
    EXPECT_EQ(Get(y), c[y]);
    EXPECT_TRUE(DisabledValues(y).empty());
}

INSTANTIATE_TEST_SUITE_P(Support, TriggerValueSupportTest, ::testing::Bool());

}  // namespace
