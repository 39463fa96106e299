// The condition handle, complex and disable conditions, expressions and
// definitions, on their own (no engine).

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <typeinfo>

#include "modellib/constraintengine/conditions/CacheLineAllocation.h"
#include "modellib/constraintengine/conditions/CalculatedCondition.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// A condition whose answers the test sets.
class FixedCondition : public IConditionMkII {
public:
    // Reports SINGLE_VALUE_CONDITION as its kind although the class does not derive from
    // SingleValueCondition. A cast to SingleValueCondition chosen by GetDerivedClassEnum alone
    // would therefore be wrong for these objects, and
    // ConditionsDieWithTheirLastHolderWhateverTheirKind depends on that mismatch.
    explicit FixedCondition(ConditionStateEnum state, std::vector<uint32_t> priority = {},
                            ValueChangeEnum change = VALUE_UNCHANGED)
        : IConditionMkII(SINGLE_VALUE_CONDITION), state(state), priority(std::move(priority)), change(change)
    {
    }
    bool DoesFeatureParticipate(const FeatureIdWithContext&) const override { return false; }
    bool DoesContextParticipate(const FeatureIdWithContext&) const override { return false; }
    bool IsConditionInvalidDueToUnsupportedFeatures() override { return false; }
    bool DoesConditionReferenceUnsupportedFeatures() const override { return false; }
    // Read from a public field at call time, as are state, change and succeeds. A test can thus
    // change the answer after the condition has been joined, because a joined condition holds the
    // same object and not a copy.
    ConditionExecutableStateEnum GetConditionExecutableState() override { return executable; }
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override { return true; }
    bool AreFeaturesApplicable() const override { return true; }
    ValueChangeEnum IsValueChanged() override { return change; }
    void GetParticipatingFeatureIds(std::vector<FeatureId>&) const override {}
    ConditionStateEnum EvaluateCondition() const override { return state; }
    // Counts the call and records the state asked before it decides, so failed attempts are
    // counted too. The last parameter, the blocking condition, is left unnamed and is not set
    // here; a blocker that a test sees after a failure was filled in by the joined condition.
    RectifyConditionResultEnum AttemptToRectifyCondition(ConditionStateEnum asked, const ConstraintMkII*, bool,
                                                         RectifyConditionEnum, FeaturePriority& blocking,
                                                         SharedPtr<IConditionMkII>&) override
    {
        ++attempts;
        lastAsked = asked;
        // On success the caller's blocking priority keeps the value it had; only a refusal reports
        // this condition's priority.
        if (!succeeds)
            blocking = priority;
        return succeeds ? CONDITION_RECTIFIED : CONDITION_NOT_RECTIFIED;
    }
    FeaturePriority GetLowestNaturalPriority() const override { return priority; }
    FeaturePriority GetLowestPriority() const override { return priority; }
    void GetRepresentedFeatures(RepresentedFeatureVector&) const override {}
    // Takes no state and does not move the index, so it also works with a null constraint and an
    // empty list of states, as AnUnpreferredTargetChangesNothing calls it.
    void Specialize(ConstraintMkII*, const FeatureInfoVector&, unsigned int&, bool) override {}
    // Copies every field, the attempt count and the last asked state included. There is no
    // specialised state to leave behind, so CloneToPreSpecializeState can return the same copy.
    SharedPtr<IConditionMkII> Clone() const override { return SharedPtr<IConditionMkII>(new FixedCondition(*this)); }
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override { return Clone(); }
    // Equality is identity: a clone does not equal its source, whatever its fields hold.
    bool IsEqual(const IConditionMkII& other) const override { return this == &other; }
    void ClearCachedFeatureAndValueStates(const ConstraintMkII*, bool) override {}

    ConditionStateEnum state;
    FeaturePriority priority;
    ValueChangeEnum change;
    // A fresh condition is executable but refuses to be rectified, so a test must set succeeds on
    // the member it wants to give way.
    ConditionExecutableStateEnum executable = EXECUTABLE;
    bool succeeds = false;
    int attempts = 0;
    ConditionStateEnum lastAsked = CONDITION_NOT_MET;
};

// Hands out the condition under a base-class handle, the form Join and the Condition constructor
// take; As gets back to the fields. An empty priority is the default for tests that do not rank
// their members.
SharedPtr<IConditionMkII> Fixed(ConditionStateEnum state, std::vector<uint32_t> priority = {},
                                IConditionMkII::ValueChangeEnum change = IConditionMkII::VALUE_UNCHANGED)
{
    return SharedPtr<IConditionMkII>(new FixedCondition(state, std::move(priority), change));
}

// The cast is unchecked, so it is valid only for handles whose object is a FixedCondition, such as
// those from Fixed.
FixedCondition& As(const SharedPtr<IConditionMkII>& c) { return static_cast<FixedCondition&>(*c); }

// Folds the members from left to right with operator|, starting from an empty Condition. Joining
// with an empty one hands back the other side's own object, so a single member gives no
// ComplexCondition, and an empty list gives an empty Condition. From two members on the result is
// one flat ComplexCondition in the given order.
Condition Join(std::vector<SharedPtr<IConditionMkII>> members)
{
    Condition joined;
    for (const auto& m : members)
        joined = joined | Condition(m);
    return joined;
}

// Unchecked cast: the argument must hold a ComplexCondition, which for Join means at least two
// members.
ComplexCondition& Complex(const Condition& c) { return static_cast<ComplexCondition&>(*c.GetICondition()); }

}  // namespace

// Checks how the handle joins conditions and which class its constructors pick. Empty is neutral
// for operator|, nested joins become one flat list, and the type of the third argument decides the
// kind.
TEST(ConditionHandleTest, JoinsFlatAndSharesLoneConditions)
{
    const Condition empty;
    const Condition a(Fixed(CONDITION_MET));
    // These compare addresses, not contents: joining with an empty condition must hand back the
    // very object of the other side, without a copy or a one-member ComplexCondition around it.
    EXPECT_EQ((empty | a).GetICondition(), a.GetICondition());
    EXPECT_EQ((a | empty).GetICondition(), a.GetICondition());
    EXPECT_TRUE((empty | empty).IsEmpty());

    const Condition b(Fixed(CONDITION_MET));
    const Condition c(Fixed(CONDITION_MET));
    // The join nested on the left must give three members and not a pair holding another
    // ComplexCondition. The addresses checked below also fix the order and show that members are
    // shared. The join nested on the right is checked for its size alone.
    const Condition abc = (a | b) | c;
    ASSERT_EQ(abc.GetICondition()->GetDerivedClassEnum(), IConditionMkII::COMPLEX_CONDITION);
    const auto& members = Complex(abc).GetConditions();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].get(), a.GetICondition());
    EXPECT_EQ(members[1].get(), b.GetICondition());
    EXPECT_EQ(members[2].get(), c.GetICondition());
    EXPECT_EQ(Complex(a | (b | c)).GetConditions().size(), 3u);
    EXPECT_TRUE(abc == abc);

    // The same constructor call yields three classes: a ValueId or tagValueEnum makes a
    // single-value condition, a feature makes a relation, and a ValSet makes a multi-value
    // condition even when the set is empty.
    const Condition sides(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, ValueId(tagValueEnum(5420)));
    EXPECT_EQ(sides.GetICondition()->GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
    EXPECT_EQ(Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, FEATURE_MEDIA_TYPE)
                  .GetICondition()
                  ->GetDerivedClassEnum(),
              IConditionMkII::FEATURE_RELATION_CONDITION);
    EXPECT_EQ(Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, ValSet()).GetICondition()->GetDerivedClassEnum(),
              IConditionMkII::MULTI_VALUE_CONDITION);
    // sides was built from a ValueId and this one from the bare enum value, yet they are equal.
    // The two checks after it change the operator and then the value, and either change alone
    // breaks equality.
    const Condition sameSides(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420));
    EXPECT_TRUE(sides == sameSides);
    EXPECT_FALSE(sides == Condition(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO, tagValueEnum(5420)));
    EXPECT_FALSE(sides == Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5421)));
}

// Checks how a joined condition reduces its members' answers to one: for evaluation, for value
// changes and for executability.
TEST(ComplexConditionTest, EvaluatesAndReportsChangesOverItsMembers)
{
    // The result is one member's state, picked by rank and not by position. The rows show
    // CONDITION_NOT_MET beating CONDITION_MET_SETTLED, the forced and the release states each
    // beating plain CONDITION_NOT_MET, and among met states the job-level one beating
    // CONDITION_MET, which in turn beats CONDITION_MET_SETTLED. So the result is settled only when
    // each member is.
    const struct {
        std::vector<ConditionStateEnum> members;
        ConditionStateEnum expected;
    } rows[] = {
        {{CONDITION_MET_SETTLED, CONDITION_MET, CONDITION_MET_AT_JOB_LEVEL}, CONDITION_MET_AT_JOB_LEVEL},
        {{CONDITION_MET_SETTLED, CONDITION_NOT_MET, CONDITION_NOT_MET_FORCED}, CONDITION_NOT_MET_FORCED},
        {{CONDITION_MET_SETTLED, CONDITION_NOT_MET}, CONDITION_NOT_MET},
        {{CONDITION_NOT_MET, CONDITION_RELEASE}, CONDITION_RELEASE},
        {{CONDITION_MET_SETTLED, CONDITION_MET_SETTLED}, CONDITION_MET_SETTLED},
        {{CONDITION_MET_SETTLED, CONDITION_MET}, CONDITION_MET},
    };
    // Each row has at least two members, so Join gives a real ComplexCondition here and not a lone
    // member answering for itself.
    for (const auto& row : rows) {
        std::vector<SharedPtr<IConditionMkII>> members;
        for (ConditionStateEnum s : row.members)
            members.push_back(Fixed(s));
        EXPECT_EQ(Join(members).GetICondition()->EvaluateCondition(), row.expected);
    }
    // With no members there is nothing unmet, so an empty ComplexCondition counts as met and
    // settled, and as executable.
    EXPECT_EQ(ComplexCondition().EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(ComplexCondition().GetConditionExecutableState(), IConditionMkII::EXECUTABLE);

    using VC = IConditionMkII;
    // One changed member out of two gives VALUE_PARTLY_CHANGED whichever side it is on. The plain
    // VALUE_CHANGED needs both members to have changed.
    const struct {
        VC::ValueChangeEnum a, b, expected;
    } changes[] = {{VC::VALUE_CHANGED, VC::VALUE_UNCHANGED, VC::VALUE_PARTLY_CHANGED},
                   {VC::VALUE_UNCHANGED, VC::VALUE_CHANGED, VC::VALUE_PARTLY_CHANGED},
                   {VC::VALUE_CHANGED, VC::VALUE_CHANGED, VC::VALUE_CHANGED},
                   {VC::VALUE_UNCHANGED, VC::VALUE_UNCHANGED, VC::VALUE_UNCHANGED}};
    for (const auto& row : changes)
        EXPECT_EQ(Join({Fixed(CONDITION_MET, {}, row.a), Fixed(CONDITION_MET, {}, row.b)}).GetICondition()->IsValueChanged(),
                  row.expected);

    // Executability: invalid ends the walk, forced-unsupported outranks forced-values.
    auto a = Fixed(CONDITION_MET), b = Fixed(CONDITION_MET), c = Fixed(CONDITION_MET);
    // The states are set through the handles that Join shares, so no new members are needed. In
    // the first join c is still executable, and b's FORCED_FEATURE_UNSUPPORTED wins over a's
    // FORCED_ONLY_UNSUPPORTED_VALUES although a comes first.
    As(a).executable = VC::FORCED_ONLY_UNSUPPORTED_VALUES;
    As(b).executable = VC::FORCED_FEATURE_UNSUPPORTED;
    EXPECT_EQ(Join({a, b, c}).GetICondition()->GetConditionExecutableState(), VC::FORCED_FEATURE_UNSUPPORTED);
    // c is the last member, so this shows that an invalid member decides the result even after two
    // forced ones have been seen.
    As(c).executable = VC::INVALID_ONLY_UNSUPPORTED_VALUES;
    EXPECT_EQ(Join({a, b, c}).GetICondition()->GetConditionExecutableState(), VC::INVALID_ONLY_UNSUPPORTED_VALUES);
}

// Follows the order in which a joined condition asks its members to change, what it reports when
// they refuse, and what it asks of them when it has to become false.
TEST(ComplexConditionTest, RectifiesTheLowestPriorityMemberThenTriesTheOthersOnce)
{
    // Priorities: a ranks lowest ([1, 3, 5, 30]), then c, then b.
    auto a = Fixed(CONDITION_NOT_MET, {1, 3, 5, 30});
    // The three priorities agree in their first three numbers, so the fourth decides: 30, 20 and
    // 11. The larger number is the lower priority, which makes the order of attempts a, c, b and
    // not the order in which they were joined.
    auto b = Fixed(CONDITION_NOT_MET, {1, 3, 5, 11});
    auto c = Fixed(CONDITION_NOT_MET, {1, 3, 5, 20});
    Condition joined = Join({a, b, c});
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> blocker;
    // a is asked first and refuses, c is asked next and gives way, and the walk ends there. That
    // yields the attempt counts 1, 1 and 0 for a, c and b.
    As(c).succeeds = true;
    EXPECT_EQ(joined.GetICondition()->AttemptToRectifyCondition(CONDITION_MET, nullptr, false,
                                                                IConditionMkII::RECTIFY_ENFORCE, blocking, blocker),
              IConditionMkII::CONDITION_RECTIFIED);
    EXPECT_EQ(As(a).attempts, 1);
    EXPECT_EQ(As(c).attempts, 1);
    EXPECT_EQ(As(b).attempts, 0);
    // a reported its priority when it refused, but as the whole attempt succeeded nothing of that
    // reaches the caller's blocking priority.
    EXPECT_TRUE(blocking.IsEmpty());

    // All fail: each member is asked once, and the weakest obstacle is reported.
    As(c).succeeds = false;
    // The counts from the first attempt are still in the members, so they are cleared before the
    // sum of three is checked.
    for (auto* m : {&As(a), &As(b), &As(c)})
        m->attempts = 0;
    EXPECT_EQ(joined.GetICondition()->AttemptToRectifyCondition(CONDITION_MET, nullptr, false,
                                                                IConditionMkII::RECTIFY_ENFORCE, blocking, blocker),
              IConditionMkII::CONDITION_NOT_RECTIFIED);
    EXPECT_EQ(As(a).attempts + As(b).attempts + As(c).attempts, 3);
    // The blocking priority reported is that of the lowest-ranked member, [1, 3, 5, 30], and the
    // blocker is that member itself. FixedCondition does not set the blocker, so it is the joined
    // condition that puts a there.
    EXPECT_EQ(blocking, FeaturePriority({1, 3, 5, 30}));
    EXPECT_EQ(blocker.get(), a.get());

    // Making a conjunction false with two changeable members asks for 0.
    As(a).succeeds = true;
    // The joined condition is asked for CONDITION_NOT_MET_FORCED, but the member it turns to sees
    // the plain CONDITION_NOT_MET. a is the one to look at because it has the lowest priority and
    // now gives way.
    joined.GetICondition()->AttemptToRectifyCondition(CONDITION_NOT_MET_FORCED, nullptr, false,
                                                      IConditionMkII::RECTIFY_PREFER, blocking, blocker);
    EXPECT_EQ(As(a).lastAsked, CONDITION_NOT_MET);

    // Lowest priorities over the members (the earlier one at equal rank).
    EXPECT_EQ(joined.GetICondition()->GetLowestPriority(), FeaturePriority({1, 3, 5, 30}));
    EXPECT_TRUE(ComplexCondition().GetLowestPriority().IsEmpty());
}

// A joined target that is merely preferred must not be rectified once specialisation has given it
// CHANGE_ALL. Two members that refuse are enough, since the result expected is
// CONDITION_NOT_RECTIFIED.
TEST(ComplexConditionTest, AnUnpreferredTargetChangesNothing)
{
    auto a = Fixed(CONDITION_NOT_MET, {1, 3, 5, 30});
    auto b = Fixed(CONDITION_NOT_MET, {1, 3, 5, 11});
    Condition joined = Join({a, b});
    // Specialising a clone and not the joined condition itself is what lets the last check find
    // the original's preference still unset.
    SharedPtr<IConditionMkII> specialised = joined.GetICondition()->CloneToPreSpecializeState();
    unsigned int index = 0;
    // The empty list of states is enough because the members are FixedConditions, which take none.
    // The final false marks the condition as a target; for a trigger no change preference would be
    // set, as BoundCopiesOfJoinedAndDerivedKindsAreTheSpecialisedClones shows.
    specialised->Specialize(nullptr, {}, index, false);
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> blocker;
    EXPECT_EQ(specialised->AttemptToRectifyCondition(CONDITION_MET, nullptr, false, IConditionMkII::RECTIFY_PREFER,
                                                     blocking, blocker),
              IConditionMkII::CONDITION_NOT_RECTIFIED);
    EXPECT_EQ(static_cast<ComplexCondition&>(*specialised).GetComplexConditionOptions().GetChangePreferenceEnum(),
              ComplexConditionOptions::CHANGE_ALL);
    // The unspecialised condition keeps its implicit preference.
    EXPECT_EQ(Complex(joined).GetComplexConditionOptions().GetChangePreferencePtr(), nullptr);
}

// Specialisation decides a condition's treatment of unspecified: the copy
// gets options of its own, the pattern and its other copies keep theirs, and
// copies of one pattern that decide alike share one options object.
TEST(ConditionKindsTest, SpecialisedCopiesLeaveTheirPatternUnchanged)
{
    // The three patterns start with default options, which leave the treatment of unspecified
    // null. Specialize then derives it from the operator: EQUAL_TO gives
    // AND_VALUE_IS_NOT_UNSPECIFIED and NOT_EQUAL_TO gives OR_VALUE_IS_UNSPECIFIED. A relation
    // between two features gets none.
    const SingleValueCondition equal(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420),
                                     ConditionOptions());
    const MultiValueCondition notIn(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO,
                                    ValSet(tagValueEnum(5420), tagValueEnum(5421)), ConditionOptions());
    const FeatureRelationCondition relation(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO,
                                            ConstrainableFeature(FEATURE_MEDIA_TYPE), ConditionOptions());
    // The pattern is a reference, so the table copies no condition and the three above must
    // outlive it. The treatment is not looked at when decides is false.
    struct Case {
        const SimpleCondition& pattern;
        bool decides;  // the kind sets the treatment when it specialises
        ConditionOptions::TreatmentOfUnspecifiedEnum treatment;
    };
    const Case cases[] = {{equal, true, ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED},
                          {notIn, true, ConditionOptions::OR_VALUE_IS_UNSPECIFIED},
                          {relation, false, ConditionOptions::OR_VALUE_IS_UNSPECIFIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern.GetDerivedClassEnum()));
        // Both copies are made before either is specialised. They start out on the pattern's
        // options, so finding b still undecided after a was specialised shows that the decision
        // was not written into shared options.
        SharedPtr<IConditionMkII> first = c.pattern.CloneToPreSpecializeState();
        SharedPtr<IConditionMkII> second = c.pattern.CloneToPreSpecializeState();
        auto& a = static_cast<SimpleCondition&>(*first);
        auto& b = static_cast<SimpleCondition&>(*second);
        ASSERT_EQ(a.GetDerivedClassEnum(), c.pattern.GetDerivedClassEnum());
        EXPECT_TRUE(a.IsEqual(c.pattern));
        // Two states are needed because the relation takes one for each of its features; the other
        // kinds take only the first.
        const FeatureInfoVector states(2);
        unsigned int index = 0;
        a.Specialize(nullptr, states, index, true);
        EXPECT_TRUE(c.pattern.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        EXPECT_TRUE(b.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        if (!c.decides) {
            EXPECT_TRUE(a.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
            continue;
        }
        ASSERT_FALSE(a.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        EXPECT_EQ(*a.GetConditionOptions().GetTreatmentOfUnspecified(), c.treatment);
        // Specialize moved the index past the states it took, so it has to go back to the start
        // before the second copy is bound.
        index = 0;
        b.Specialize(nullptr, states, index, true);
        // These compare addresses. Two copies that reached the same decision use one options
        // object, and that object is not the pattern's.
        EXPECT_EQ(b.GetSharedConditionOptions().get(), a.GetSharedConditionOptions().get());
        EXPECT_NE(a.GetSharedConditionOptions().get(), c.pattern.GetSharedConditionOptions().get());
    }
}

// A copy made bound for a constraint (CloneSpecialized) is the clone that
// Specialize would make of it: the same states taken, the same treatment,
// the options shared with the pattern's other specialised copies; the
// pattern keeps its own, and a state past the end is refused by each kind.
TEST(ConditionKindsTest, ABoundCopyIsTheSpecialisedClone)
{
    const SingleValueCondition equal(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO, tagValueEnum(5420),
                                     ConditionOptions());
    const MultiValueCondition in(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO,
                                 ValSet(tagValueEnum(5420), tagValueEnum(5421)), ConditionOptions());
    // The unspecified value among the values turns the treatment round.
    const MultiValueCondition inOrUnspecified(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO,
                                              ValSet(tagValueEnum(5001), tagValueEnum(5420)), ConditionOptions());
    const FeatureRelationCondition relation(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO,
                                            ConstrainableFeature(FEATURE_MEDIA_TYPE), ConditionOptions());
    // The taken field is the number of states the kind uses up: one for a condition on a single
    // feature, two for the relation.
    struct Case {
        const SimpleCondition& pattern;
        unsigned int taken;
        bool decides;
        ConditionOptions::TreatmentOfUnspecifiedEnum treatment;
    };
    // The second and third rows have the same feature and operator and differ only in their sets.
    // With 5420 and 5421 unspecified is excluded, while 5001 in the set makes the condition accept
    // it.
    const Case cases[] = {{equal, 1, true, ConditionOptions::OR_VALUE_IS_UNSPECIFIED},
                          {in, 1, true, ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED},
                          {inOrUnspecified, 1, true, ConditionOptions::OR_VALUE_IS_UNSPECIFIED},
                          {relation, 2, false, ConditionOptions::OR_VALUE_IS_UNSPECIFIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern.GetDerivedClassEnum()));
        const FeatureInfoVector states(3);
        // Starting at 1 and not at 0 shows that binding continues from the index it is given. The
        // relation takes two states from there, so its index ends at 3, which is exactly the
        // number of states and still allowed.
        unsigned int index = 1;
        SharedPtr<IConditionMkII> bound = c.pattern.CloneSpecialized(nullptr, states, index, true);
        EXPECT_EQ(index, 1 + c.taken);
        auto& a = static_cast<SimpleCondition&>(*bound);
        EXPECT_NE(&a, &c.pattern);
        EXPECT_EQ(a.GetDerivedClassEnum(), c.pattern.GetDerivedClassEnum());
        EXPECT_TRUE(c.pattern.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());

        // The two-step way of getting a bound copy, started at the same index, serves as the
        // reference for CloneSpecialized: same final index, equal condition, and the very same
        // options object where a treatment was decided.
        SharedPtr<IConditionMkII> clone = c.pattern.CloneToPreSpecializeState();
        unsigned int cloneIndex = 1;
        clone->Specialize(nullptr, states, cloneIndex, true);
        EXPECT_EQ(cloneIndex, index);
        auto& b = static_cast<SimpleCondition&>(*clone);
        EXPECT_TRUE(a.IsEqual(b));
        if (!c.decides) {
            EXPECT_TRUE(a.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        } else {
            ASSERT_FALSE(a.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
            EXPECT_EQ(*a.GetConditionOptions().GetTreatmentOfUnspecified(), c.treatment);
            EXPECT_EQ(a.GetSharedConditionOptions().get(), b.GetSharedConditionOptions().get());
            EXPECT_NE(a.GetSharedConditionOptions().get(), c.pattern.GetSharedConditionOptions().get());
            // A further bound copy takes the options the first one was given.
            unsigned int again = 0;
            SharedPtr<IConditionMkII> further = c.pattern.CloneSpecialized(nullptr, states, again, false);
            EXPECT_EQ(again, c.taken);
            EXPECT_EQ(static_cast<SimpleCondition&>(*further).GetSharedConditionOptions().get(),
                      a.GetSharedConditionOptions().get());
        }

        // An index equal to the number of states is the first one out of range, so every kind in
        // the table must throw before it makes a copy.
        unsigned int past = static_cast<unsigned int>(states.size());
        EXPECT_THROW(c.pattern.CloneSpecialized(nullptr, states, past, false), ExceptionIndexOutOfBounds);
    }
}

// Every copy of a single-value condition is an object of its own under a
// handle of its own: a change to one (an override, an assignment) reaches
// neither the source nor the other copies, and each lives on after its
// source and the others are gone.
TEST(ConditionKindsTest, CopiesOfASingleValueConditionAreIndependentOfTheirSource)
{
    SharedPtr<IConditionMkII> source(new SingleValueCondition(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO,
                                                              tagValueEnum(5420), ConditionOptions()));
    // An equal condition built separately, so that the copies can still be compared after the
    // source has been released.
    const SingleValueCondition equal(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO, tagValueEnum(5420),
                                     ConditionOptions());
    const FeatureInfoVector states(1);
    unsigned int index = 0;
    // Later steps rely on this order: 0 is a clone, 1 a pre-specialise clone, 2 the bound copy, 3
    // a clone of copy 0 and 4 a pre-specialise clone of copy 1.
    std::vector<SharedPtr<IConditionMkII>> copies;
    copies.push_back(source->Clone());
    copies.push_back(source->CloneToPreSpecializeState());
    copies.push_back(source->CloneSpecialized(nullptr, states, index, true));
    copies.push_back(copies[0]->Clone());
    copies.push_back(copies[1]->CloneToPreSpecializeState());
    // The set starts with the source's address, so the insert in the loop fails if a copy is the
    // source or shares its object with an earlier copy.
    std::set<const IConditionMkII*> objects{source.get()};
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(objects.insert(copies[i].get()).second);
        // One reference per handle and no block shared with the source: a copy must get a control
        // block of its own, even though the condition it copies already lives under a handle.
        EXPECT_EQ(copies[i].GetReferenceCount(), 1);
        EXPECT_FALSE(copies[i].SharesBlockWith(source));
        if (i != 2) {  // the bound copy has options of its own
            EXPECT_TRUE(copies[i]->IsEqual(equal));
        }
    }
    // copies[3] was cloned from copies[0] before this override, so it must not see it. With the
    // override copies[0] evaluates to CONDITION_MET_SETTLED; without it copies[3] gives
    // CONDITION_NOT_MET.
    copies[0]->SetConditionEvaluationOverrideEnum(IConditionMkII::OVERRIDE_MET);
    EXPECT_EQ(source->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
    EXPECT_EQ(copies[3]->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
    EXPECT_EQ(copies[0]->EvaluateCondition(), CONDITION_MET_SETTLED);
    EXPECT_EQ(copies[3]->EvaluateCondition(), CONDITION_NOT_MET);

    // Assigning one condition to another copies the condition, never the
    // handle's block: each handle still holds its own object alone.
    IConditionMkII* assigned = copies[1].get();
    // The assignment goes through the conditions, not the handles; assigning the handles would
    // make copies[1] point at the object of copies[0]. The address and the count checked next must
    // stay as they were, while the override is carried over.
    static_cast<SingleValueCondition&>(*copies[1]) = static_cast<const SingleValueCondition&>(*copies[0]);
    EXPECT_EQ(copies[1].get(), assigned);
    EXPECT_EQ(copies[1].GetReferenceCount(), 1);
    EXPECT_EQ(copies[1]->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_MET);
    // A copy outside any handle: making it must not add to the reference count of the condition it
    // was copied from.
    const SingleValueCondition onTheStack(static_cast<const SingleValueCondition&>(*copies[2]));
    EXPECT_EQ(copies[2].GetReferenceCount(), 1);

    SharedPtr<IConditionMkII> kept = copies[2];
    source.Unshare();
    // Erasing the first two copies moves the rest down: the bound copy is now at 0, the clone of a
    // clone at 1 and the clone of the old copies[1] at 2. The last was made before copies[1] was
    // overwritten, so it still equals the untouched condition.
    copies.erase(copies.begin(), copies.begin() + 2);
    copies[0].Unshare();  // the bound one, still held by `kept`
    EXPECT_EQ(kept.GetReferenceCount(), 1);
    EXPECT_TRUE(kept->IsEqual(onTheStack));
    EXPECT_TRUE(copies[1]->IsEqual(equal));
    EXPECT_TRUE(copies[2]->IsEqual(equal));
}

namespace {

// A kind derived from the multi-value condition that specialises in its
// own way: a bound copy of it must still be of its kind and specialised by it.
class CountingMultiValueCondition : public MultiValueCondition {
public:
    // The counter belongs to the caller and must outlive the condition and its copies. Each copy
    // keeps the same pointer, so the count covers the pattern and the copies made from it
    // together.
    CountingMultiValueCondition(const ConstrainableFeature& feature, int* specialised)
        : MultiValueCondition(feature, EQUAL_TO, ValSet(tagValueEnum(5420)), ConditionOptions()),
          m_pSpecialised(specialised)
    {
    }
    // The base does the binding first, moving the index and deciding the treatment, and then the
    // call is counted. If the base throws because the states have run out, nothing is counted.
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override
    {
        MultiValueCondition::Specialize(constraint, states, index, flag);
        ++*m_pSpecialised;
    }
    SharedPtr<IConditionMkII> Clone() const override
    {
        return SharedPtr<IConditionMkII>(new CountingMultiValueCondition(*this));
    }
    // Builds a new condition from the feature instead of copying this one, so the result starts
    // with default options even when this condition has already been specialised.
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override
    {
        return SharedPtr<IConditionMkII>(new CountingMultiValueCondition(*GetConstrainableFeature(), m_pSpecialised));
    }

private:
    int* m_pSpecialised;
};

// The condition must be a SimpleCondition, as the cast is unchecked. Null means that no treatment
// has been decided; otherwise the pointer refers to the condition's options and is not owned by
// the caller.
const ConditionOptions::TreatmentOfUnspecifiedEnum* TreatmentOf(const IConditionMkII& condition)
{
    return static_cast<const SimpleCondition&>(condition).GetConditionOptions().GetTreatmentOfUnspecified().get();
}

}  // namespace

// The kinds made of other conditions or derived from the multi-value one
// make their bound copies as clone-then-Specialize would: a joined condition
// binds its members in order and takes the preference Specialize gives it,
// a disable condition waives the context test of a target, the media and
// tray conditions are registered with their handler (one entry and one set
// for equal conditions) with the treatment a fresh copy's empty set decides,
// and a kind derived elsewhere stays of its kind.
TEST(ConditionKindsTest, BoundCopiesOfJoinedAndDerivedKindsAreTheSpecialisedClones)
{
    const FeatureInfoVector states(4);
    const SharedPtr<IConditionMkII> single(new SingleValueCondition(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO,
                                                                    tagValueEnum(5420), ConditionOptions()));
    // The unspecified value in the set decides the other way round.
    const SharedPtr<IConditionMkII> withUnspecified(
        new MultiValueCondition(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO,
                                ValSet(tagValueEnum(5001), tagValueEnum(5421)), ConditionOptions()));
    const ComplexCondition joined(single, withUnspecified, ComplexConditionOptions());
    // The flag tells a trigger from a target. The members are bound alike in both rounds; only the
    // change preference of the joined copy differs.
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        // Two members with one feature each take the states 1 and 2, so the index ends at 3.
        unsigned int index = 1;
        SharedPtr<IConditionMkII> bound = joined.CloneSpecialized(nullptr, states, index, trigger);
        EXPECT_EQ(index, 3u);
        SharedPtr<IConditionMkII> clone = joined.CloneToPreSpecializeState();
        unsigned int cloneIndex = 1;
        clone->Specialize(nullptr, states, cloneIndex, trigger);
        ASSERT_EQ(bound->GetDerivedClassEnum(), IConditionMkII::COMPLEX_CONDITION);
        EXPECT_TRUE(bound->IsEqual(*clone));
        const auto& members = static_cast<ComplexCondition&>(*bound).GetConditions();
        ASSERT_EQ(members.size(), 2u);
        // The bound copy holds bound copies of the members and not the pattern's own, which other
        // holders may still be using unspecialised.
        EXPECT_NE(members[0].get(), single.get());
        ASSERT_NE(TreatmentOf(*members[0]), nullptr);
        // Both members arrive at the same treatment by different ways: the first because its
        // operator is NOT_EQUAL_TO, the second because 5001 is among the values of an EQUAL_TO
        // condition.
        EXPECT_EQ(*TreatmentOf(*members[0]), ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
        ASSERT_NE(TreatmentOf(*members[1]), nullptr);
        EXPECT_EQ(*TreatmentOf(*members[1]), ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
        const ComplexConditionOptions& options = static_cast<ComplexCondition&>(*bound).GetComplexConditionOptions();
        // Only a target gets a change preference. For a trigger the pointer stays null, as it does
        // in the pattern after both rounds.
        EXPECT_EQ(options.GetChangePreferencePtr() != nullptr, !trigger);
        EXPECT_EQ(options == static_cast<ComplexCondition&>(*clone).GetComplexConditionOptions(), true);
        EXPECT_EQ(TreatmentOf(*single), nullptr);
        EXPECT_EQ(TreatmentOf(*withUnspecified), nullptr);
    }
    EXPECT_EQ(joined.GetComplexConditionOptions().GetChangePreferencePtr(), nullptr);

    // The waiver is set for a target and not for a trigger. IsEqual does not take it into account:
    // the copy equals the pattern in both rounds although the waiver differs between them.
    const DisableCondition disable(ConstrainableFeature(FEATURE_SIDES), SET_INCLUDE, ValSet(tagValueEnum(5420)));
    for (bool trigger : {true, false}) {
        unsigned int index = 0;
        SharedPtr<IConditionMkII> bound = disable.CloneSpecialized(nullptr, states, index, trigger);
        EXPECT_EQ(index, 1u);
        const auto& copy = static_cast<const DisableCondition&>(*bound);
        EXPECT_EQ(copy.IsContextTestWaived(), !trigger);
        EXPECT_TRUE(copy.IsEqual(disable));
        EXPECT_EQ(copy.GetValSet(), ValSet(tagValueEnum(5420)));
        unsigned int past = static_cast<unsigned int>(states.size());
        EXPECT_THROW(disable.CloneSpecialized(nullptr, states, past, trigger), ExceptionIndexOutOfBounds);
    }

    // The handlers are declared before the conditions that are made with them, so they are
    // destroyed after those conditions.
    MediaSizeRangeConditionHandler ranges(nullptr, nullptr);
    MediaSizeTypeConditionHandler types(nullptr, nullptr);
    TrayMediaTypeHandler trays;
    // Takes hundredths of a millimetre, so 10000 stands for 100 mm.
    auto mm100 = [](double v) { return Dimension(v, Dimension::UNITS_100THS_OF_MMS); };
    const MediaSizeRangeCondition range(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, mm100(10000), mm100(20000),
                                        mm100(10000), mm100(30000), ranges, ConditionOptions());
    const MediaSizeTypeCondition type(ConstrainableFeature(FEATURE_MEDIA_SIZE), NOT_EQUAL_TO,
                                      PAGE_SIZE_TYPE_ANY_CUSTOM, types, ConditionOptions());
    // A treatment of its own: kept, and the handler's set holds 5001.
    const TrayTypeCondition tray(ConstrainableFeature(FEATURE_MEDIA_SIZE), NOT_EQUAL_TO, tagValueEnum(5600), trays,
                                 ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    // The entries member is a function, not a number, because the handler's count is read again
    // after each of the two bindings.
    struct Case {
        const MultiValueCondition& pattern;
        std::function<size_t()> entries;
        ConditionOptions::TreatmentOfUnspecifiedEnum treatment;
        bool holdsUnspecified;
    };
    // The range has EQUAL_TO and the type NOT_EQUAL_TO, and each gets the treatment that follows
    // from its operator. The tray also has NOT_EQUAL_TO, but its explicit
    // AND_VALUE_IS_NOT_UNSPECIFIED is kept, and that is why its set holds 5001.
    const Case cases[] = {
        {range, [&] { return ranges.GetNumberOfEntries(); }, ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED, false},
        {type, [&] { return types.GetNumberOfEntries(); }, ConditionOptions::OR_VALUE_IS_UNSPECIFIED, false},
        {tray, [&] { return trays.GetNumberOfEntries(); }, ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern.GetDerivedClassEnum()));
        unsigned int index = 2;
        // Binding registers the copy with its handler, which makes the first entry. The clone
        // specialised below equals the copy, so it must find that entry and leave the count at
        // one.
        SharedPtr<IConditionMkII> bound = c.pattern.CloneSpecialized(nullptr, states, index, true);
        EXPECT_EQ(index, 3u);
        EXPECT_EQ(c.entries(), 1u);
        // typeid applied to a reference gives the class of the object itself. A copy made as a
        // plain MultiValueCondition would be caught here even if it reported the right kind.
        const IConditionMkII& made = *bound;
        ASSERT_EQ(typeid(made), typeid(c.pattern));
        SharedPtr<IConditionMkII> clone = c.pattern.CloneToPreSpecializeState();
        unsigned int cloneIndex = 2;
        clone->Specialize(nullptr, states, cloneIndex, true);
        EXPECT_EQ(c.entries(), 1u);
        const auto& a = static_cast<const MultiValueCondition&>(*bound);
        const auto& b = static_cast<const MultiValueCondition&>(*clone);
        EXPECT_TRUE(a.IsEqual(b));
        // Equal registered conditions use the same set object, not just equal sets. The pattern
        // was not registered and keeps a set of its own.
        EXPECT_EQ(a.GetValSet().get(), b.GetValSet().get());
        EXPECT_NE(a.GetValSet().get(), c.pattern.GetValSet().get());
        EXPECT_EQ(a.GetValSet()->Contains(tagValueEnum(5001)), c.holdsUnspecified);
        ASSERT_NE(TreatmentOf(a), nullptr);
        EXPECT_EQ(*TreatmentOf(a), c.treatment);
        ASSERT_NE(TreatmentOf(b), nullptr);
        EXPECT_EQ(*TreatmentOf(b), c.treatment);
        // The tray is the one pattern built with an explicit treatment and also the one whose set
        // holds 5001, so the flag serves for both checks.
        EXPECT_EQ(TreatmentOf(c.pattern) != nullptr, c.holdsUnspecified);
        unsigned int past = static_cast<unsigned int>(states.size());
        EXPECT_THROW(c.pattern.CloneSpecialized(nullptr, states, past, true), ExceptionIndexOutOfBounds);
    }

    // CloneSpecialized must go through the derived class: the object made is a
    // CountingMultiValueCondition, its Specialize ran exactly once, and one state was taken.
    int specialised = 0;
    const CountingMultiValueCondition counting(ConstrainableFeature(FEATURE_SIDES), &specialised);
    unsigned int index = 0;
    SharedPtr<IConditionMkII> bound = counting.CloneSpecialized(nullptr, states, index, true);
    const IConditionMkII& made = *bound;
    EXPECT_EQ(typeid(made), typeid(CountingMultiValueCondition));
    EXPECT_EQ(specialised, 1);
    EXPECT_EQ(index, 1u);
}

namespace {

// What a condition of a constraint saw of it while it was bound.
struct BindingSeen {
    uint32_t id = 0;
    unsigned priority = 0;
    int32_t type = 0;
    // The address of the constraint's options and not a copy, so the test can check that the
    // conditions saw the same object the finished constraint uses.
    const ConstraintMkIIOptions* options = nullptr;
    unsigned int from = 0;
    unsigned int to = 0;
};

// A multi-value kind that records, as it is bound, what its constraint has
// fixed by then and where in the states its binding starts and ends.
class BindingRecorder final : public MultiValueCondition {
public:
    // The list is the caller's and must outlive the recorder. Clones write to the same list, which
    // is how entries made by the bound copies reach the test that holds only the patterns.
    BindingRecorder(const ConstrainableFeature& feature, std::vector<BindingSeen>* seen)
        : MultiValueCondition(feature, EQUAL_TO, ValSet(tagValueEnum(5420)), ConditionOptions()), m_pSeen(seen)
    {
    }
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override
    {
        // The constraint is read before the base binds anything, so what is recorded is what was
        // fixed on entry. It must not be null here, unlike in the tests that specialise conditions
        // on their own.
        const ConstraintMkII& fixed = *constraint;
        BindingSeen seen{fixed.GetConstraintId(), fixed.GetPriority(), fixed.GetConstraintType(),
                         &fixed.GetConstraintOptions(), index, 0};
        MultiValueCondition::Specialize(constraint, states, index, flag);
        // The end is known only after the base has moved the index. The entry is added last, so a
        // binding that throws leaves none.
        seen.to = index;
        m_pSeen->push_back(seen);
    }
    SharedPtr<IConditionMkII> Clone() const override { return SharedPtr<IConditionMkII>(new BindingRecorder(*this)); }
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override
    {
        return SharedPtr<IConditionMkII>(new BindingRecorder(*GetConstrainableFeature(), m_pSeen));
    }

private:
    std::vector<BindingSeen>* m_pSeen;
};

// A condition of another kind than a single value: media type 5421 and
// media size 5422.
ComplexCondition MediaTypeAndSize()
{
    return ComplexCondition(SharedPtr<IConditionMkII>(new SingleValueCondition(
                                ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, tagValueEnum(5421), ConditionOptions())),
                            SharedPtr<IConditionMkII>(new SingleValueCondition(
                                ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, tagValueEnum(5422), ConditionOptions())),
                            ComplexConditionOptions());
}

}  // namespace

// A constraint binds its trigger, then its target, each straight from its
// pattern: both see the constraint's id, priority, type and options already
// fixed (the states order their constraints by them), the target binds from
// the state after the trigger's, and without options of its definition's
// the constraint runs with the defaults. The handle Make hands out owns the
// constraint alone, and a copy of it keeps the constraint alive.
TEST(ConstraintBindingTest, ConditionsAreBoundAfterTheConstraintIsFixedTriggerFirst)
{
    using OPT = ConstraintMkIIOptions;
    // Exactly enough states: one for the trigger and two for the members of the target.
    const FeatureInfoVector states(3);
    std::vector<BindingSeen> seen;
    const BindingRecorder trigger(ConstrainableFeature(FEATURE_MEDIA_TYPE), &seen);
    const ComplexCondition target(SharedPtr<IConditionMkII>(new BindingRecorder(ConstrainableFeature(FEATURE_SIDES), &seen)),
                                  SharedPtr<IConditionMkII>(new BindingRecorder(ConstrainableFeature(FEATURE_MEDIA_SIZE), &seen)),
                                  ComplexConditionOptions());
    SharedPtr<OPT> options(new OPT(OPT::CT_INTERATTRIBUTE_PREFERENCE));
    options->SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    // The second row passes no options, so its expected priority comes from default-made options
    // and its type is the restriction type. The first row differs from it in type and sets its
    // priority explicitly.
    const struct {
        SharedPtr<OPT> options;
        unsigned priority;
        int32_t type;
    } cases[] = {
        {options, OBSERVER_PRIORITY_CONSTRAINTS_LOW, OPT::CT_INTERATTRIBUTE_PREFERENCE},
        {SharedPtr<OPT>(), OPT().GetPriority(), OPT::CT_INTERATTRIBUTE_RESTRICTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        seen.clear();
        // The next id is read before Make, so the constraint's id must be at least this one.
        const uint32_t next = ConstraintMkII::PeekNextConstraintId();
        SharedPtr<ConstraintMkII> made = ConstraintMkII::Make(nullptr, trigger, target, c.options, LazyDebugTextSet(), states);
        ASSERT_TRUE(made);
        EXPECT_GE(made->GetConstraintId(), next);
        // One entry for each recorder, in the order of binding: the trigger, then the target's
        // members in the order they were joined. The loop below uses that position as the expected
        // index of the state.
        ASSERT_EQ(seen.size(), 3u);
        const ConstraintMkII& constraint = *made;
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].id, constraint.GetConstraintId());
            EXPECT_EQ(seen[i].priority, c.priority);
            EXPECT_EQ(seen[i].type, c.type);
            EXPECT_EQ(seen[i].options, &constraint.GetConstraintOptions());
            // The bindings cover 0 to 1, 1 to 2 and 2 to 3. A gap or an overlap would tie a
            // condition to the state of another one's feature.
            EXPECT_EQ(seen[i].from, i);
            EXPECT_EQ(seen[i].to, i + 1);
        }
        EXPECT_EQ(constraint.GetPriority(), c.priority);
        EXPECT_EQ(constraint.GetConstraintType(), c.type);
        if (c.options) {
            EXPECT_EQ(&constraint.GetConstraintOptions(), c.options.get());
        }
        EXPECT_EQ(constraint.GetTriggerCondition().GetDerivedClassEnum(), IConditionMkII::MULTI_VALUE_CONDITION);
        EXPECT_EQ(constraint.GetTargetCondition().GetDerivedClassEnum(), IConditionMkII::COMPLEX_CONDITION);
        // Nothing but the returned handle may refer to the constraint. The copy raises the count
        // to two, and after the first handle lets go the constraint must still answer through the
        // copy.
        EXPECT_EQ(made.GetReferenceCount(), 1);
        SharedPtr<ConstraintMkII> kept = made;
        EXPECT_EQ(kept.GetReferenceCount(), 2);
        made.Unshare();
        EXPECT_EQ(kept.GetReferenceCount(), 1);
        EXPECT_EQ(kept->GetPriority(), c.priority);
    }
    // The states the bindings ran past are all there were.
    EXPECT_THROW(ConstraintMkII::Make(nullptr, trigger, target, options, LazyDebugTextSet(), FeatureInfoVector(2)),
                 ExceptionIndexOutOfBounds);
}

// Make places the bound copy of a plain single-value trigger or target in
// the constraint's own block: each constraint's copy is its own object there,
// bound and specialised as a copy of its own would be, lives on after its
// pattern, and dies with its constraint, also when the constraint fails to
// be made after the trigger was bound.
TEST(ConstraintBindingTest, SingleValueCopiesLiveInTheConstraintAndDieWithIt)
{
    SharedPtr<IConditionMkII> trigger(new SingleValueCondition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO,
                                                               tagValueEnum(5420), ConditionOptions()));
    SharedPtr<IConditionMkII> target(new SingleValueCondition(ConstrainableFeature(FEATURE_MEDIA_TYPE), NOT_EQUAL_TO,
                                                              tagValueEnum(5421), ConditionOptions()));
    // Each bound copy holds one reference to its pattern's value, so the value's count tells how
    // many copies are alive. The starting counts already include the pattern's own reference and
    // the handle taken here.
    const SharedPtr<AttributeValue> triggerValue = static_cast<const SingleValueCondition&>(*trigger).GetValue();
    const SharedPtr<AttributeValue> targetValue = static_cast<const SingleValueCondition&>(*target).GetValue();
    const int32_t triggerHolders = triggerValue.GetReferenceCount();
    const int32_t targetHolders = targetValue.GetReferenceCount();
    const SharedPtr<ConstraintMkIIOptions> options(new ConstraintMkIIOptions());
    const FeatureInfoVector states(2);

    SharedPtr<ConstraintMkII> first = ConstraintMkII::Make(nullptr, *trigger, *target, options, LazyDebugTextSet(), states);
    SharedPtr<ConstraintMkII> second = ConstraintMkII::Make(nullptr, *trigger, *target, options, LazyDebugTextSet(), states);
    // Two constraints, each with one copy of the trigger and one of the target, add two holders to
    // each value.
    EXPECT_EQ(triggerValue.GetReferenceCount(), triggerHolders + 2);
    EXPECT_EQ(targetValue.GetReferenceCount(), targetHolders + 2);
    // True when the whole condition lies in the room for two SingleValueConditions directly after
    // the constraint object. A copy allocated separately would fall outside this range.
    const auto inBlockOf = [](const ConstraintMkII& constraint, const IConditionMkII& condition) {
        const char* start = reinterpret_cast<const char*>(&constraint);
        const char* at = reinterpret_cast<const char*>(&condition);
        return at >= start + sizeof(ConstraintMkII) &&
               at + sizeof(SingleValueCondition) <= start + sizeof(ConstraintMkII) + 2 * sizeof(SingleValueCondition);
    };
    for (const ConstraintMkII* c : {first.get(), second.get()}) {
        const IConditionMkII& t = c->GetTriggerCondition();
        const IConditionMkII& g = c->GetTargetCondition();
        EXPECT_TRUE(inBlockOf(*c, t));
        EXPECT_TRUE(inBlockOf(*c, g));
        EXPECT_NE(&t, &g);
        EXPECT_EQ(typeid(t), typeid(SingleValueCondition));
        // Specialised as a copy of its own: the treatment of unspecified set
        // on options of its own, the pattern's left without one.
        const auto& bound = static_cast<const SingleValueCondition&>(t);
        ASSERT_FALSE(bound.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        EXPECT_EQ(*bound.GetConditionOptions().GetTreatmentOfUnspecified(),
                  ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
        const auto& boundTarget = static_cast<const SingleValueCondition&>(g);
        ASSERT_FALSE(boundTarget.GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
        EXPECT_EQ(*boundTarget.GetConditionOptions().GetTreatmentOfUnspecified(),
                  ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
    }
    EXPECT_TRUE(static_cast<const SimpleCondition&>(*trigger).GetConditionOptions().GetTreatmentOfUnspecified().IsNull());
    EXPECT_NE(&first->GetTriggerCondition(), &second->GetTriggerCondition());

    // Independent of each other and of the pattern, and alive after it.
    first->GetTriggerCondition().SetConditionEvaluationOverrideEnum(IConditionMkII::OVERRIDE_MET);
    EXPECT_EQ(second->GetTriggerCondition().GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
    EXPECT_EQ(trigger->GetConditionEvaluationOverrideEnum(), IConditionMkII::OVERRIDE_NONE);
    trigger.Unshare();
    target.Unshare();
    EXPECT_EQ(first->EvaluateTrigger(), CONDITION_MET_SETTLED);
    EXPECT_EQ(second->EvaluateTrigger(), CONDITION_NOT_MET);
    // Equality does not look at the override, which is set on one of the two and not on the other.
    EXPECT_TRUE(first->GetTriggerCondition().IsEqual(second->GetTriggerCondition()));
    // Two copies were added and the pattern's own reference is now gone, which leaves one more
    // than at the start.
    EXPECT_EQ(triggerValue.GetReferenceCount(), triggerHolders + 1);

    // Each constraint's copies die with it.
    first.Unshare();
    // With the first constraint its copy goes, which brings the count back to the starting value.
    // When the second goes too it is one below that value, because the starting count still
    // included the pattern.
    EXPECT_EQ(triggerValue.GetReferenceCount(), triggerHolders);
    EXPECT_EQ(targetValue.GetReferenceCount(), targetHolders);
    EXPECT_EQ(second->EvaluateTarget(), CONDITION_NOT_MET);
    second.Unshare();
    EXPECT_EQ(triggerValue.GetReferenceCount(), triggerHolders - 1);
    EXPECT_EQ(targetValue.GetReferenceCount(), targetHolders - 1);

    // The target's state is past the end: the trigger bound in place dies too.
    const SingleValueCondition again(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420),
                                     ConditionOptions());
    const int32_t holders = again.GetValue().GetReferenceCount();
    // The trigger takes the only state and the target finds index 1 past the end. The count
    // checked next shows that the trigger already built in the block was destroyed before the
    // exception reached the caller.
    EXPECT_THROW(ConstraintMkII::Make(nullptr, again, again, options, LazyDebugTextSet(), FeatureInfoVector(1)),
                 ExceptionIndexOutOfBounds);
    EXPECT_EQ(again.GetValue().GetReferenceCount(), holders);

    // With a target of another kind only the trigger is placed; it dies with
    // the constraint too, also when the target fails to be bound.
    const ComplexCondition joined = MediaTypeAndSize();
    // Three states: one for the trigger in the block and two for the joined target, which gets an
    // allocation of its own. Only the trigger refers to the value of again, hence one more holder.
    SharedPtr<ConstraintMkII> mixed =
        ConstraintMkII::Make(nullptr, again, joined, options, LazyDebugTextSet(), FeatureInfoVector(3));
    EXPECT_TRUE(inBlockOf(*mixed, mixed->GetTriggerCondition()));
    EXPECT_FALSE(inBlockOf(*mixed, mixed->GetTargetCondition()));
    EXPECT_EQ(mixed->GetTargetCondition().GetDerivedClassEnum(), IConditionMkII::COMPLEX_CONDITION);
    EXPECT_EQ(again.GetValue().GetReferenceCount(), holders + 1);
    mixed.Unshare();
    EXPECT_EQ(again.GetValue().GetReferenceCount(), holders);
    // Here the failure comes later than above: the trigger and the target's first member are
    // bound, and the second member finds no state.
    EXPECT_THROW(ConstraintMkII::Make(nullptr, again, joined, options, LazyDebugTextSet(), FeatureInfoVector(2)),
                 ExceptionIndexOutOfBounds);
    EXPECT_EQ(again.GetValue().GetReferenceCount(), holders);
}

// An engine's teardown (ReleaseAll) lets go of everything its constraints
// held: their definition's options and texts, and the bound copies in their
// blocks (or of their own) with what those hold. A constraint held elsewhere
// too only loses the list's reference: it keeps working, and its last
// holder lets go of the rest.
TEST(ConstraintBindingTest, ReleaseAllLetsGoOfWhatItsConstraintsHeld)
{
    // Gives the same text whichever one is asked for. The recipe handle is kept beside the set so
    // that its count shows how many constraints still hold the texts.
    struct FixedTexts final : LazyDebugTexts {
        CKString Make(unsigned) const override { return CKString(u"rule 7"); }
    };
    const SharedPtr<LazyDebugTexts> recipe(new FixedTexts());
    const LazyDebugTextSet texts(recipe);
    const SingleValueCondition trigger(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420),
                                       ConditionOptions());
    const SingleValueCondition target(ConstrainableFeature(FEATURE_MEDIA_TYPE), NOT_EQUAL_TO, tagValueEnum(5421),
                                      ConditionOptions());
    const ComplexCondition joined = MediaTypeAndSize();
    const SharedPtr<ConstraintMkIIOptions> options(new ConstraintMkIIOptions());
    const FeatureInfoVector states(3);
    // Taken after the patterns and the handles of this test exist and before the first constraint
    // does, so what is added later belongs to the constraints.
    const int32_t optionHolders = options.GetReferenceCount();
    const int32_t textHolders = recipe.GetReferenceCount();
    const int32_t triggerHolders = trigger.GetValue().GetReferenceCount();
    const int32_t targetHolders = target.GetValue().GetReferenceCount();

    std::vector<SharedPtr<ConstraintMkII>> constraints;
    for (int i = 0; i < 3; ++i)
        constraints.push_back(ConstraintMkII::Make(nullptr, trigger, target, options, texts, states));
    // The fourth constraint has the same trigger but a joined target. Options, texts and the
    // trigger's value therefore gain four holders, while the value of the plain target gains
    // three.
    constraints.push_back(ConstraintMkII::Make(nullptr, trigger, joined, options, texts, states));
    SharedPtr<ConstraintMkII> kept = constraints[1];
    EXPECT_EQ(options.GetReferenceCount(), optionHolders + 4);
    EXPECT_EQ(recipe.GetReferenceCount(), textHolders + 4);
    EXPECT_EQ(trigger.GetValue().GetReferenceCount(), triggerHolders + 4);
    EXPECT_EQ(target.GetValue().GetReferenceCount(), targetHolders + 3);

    // Empties the list itself as well. What remains is one holder of each part, all from the
    // constraint at index 1 that kept refers to.
    ConstraintMkII::ReleaseAll(constraints);
    EXPECT_TRUE(constraints.empty());
    EXPECT_EQ(options.GetReferenceCount(), optionHolders + 1);
    EXPECT_EQ(recipe.GetReferenceCount(), textHolders + 1);
    EXPECT_EQ(trigger.GetValue().GetReferenceCount(), triggerHolders + 1);
    EXPECT_EQ(target.GetValue().GetReferenceCount(), targetHolders + 1);
    EXPECT_EQ(kept.GetReferenceCount(), 1);
    // The kept constraint must still be whole: it evaluates its trigger, has its target and can
    // still make its text from the recipe.
    EXPECT_EQ(kept->EvaluateTrigger(), CONDITION_NOT_MET);
    EXPECT_EQ(kept->GetTargetCondition().GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
    EXPECT_EQ(kept->GetDebugOriginLocationString(), CKString(u"rule 7"));

    kept.Unshare();
    EXPECT_EQ(options.GetReferenceCount(), optionHolders);
    EXPECT_EQ(recipe.GetReferenceCount(), textHolders);
    EXPECT_EQ(trigger.GetValue().GetReferenceCount(), triggerHolders);
    EXPECT_EQ(target.GetValue().GetReferenceCount(), targetHolders);
}

// The same for an engine's definitions (its copies of the rules): the
// list's copies let go of the pattern's options, metadata and texts and of
// what their conditions share with the pattern's (feature, options,
// value). A copy held elsewhere too stays whole, and so does a condition of
// a released copy that is held elsewhere; their last holders let go of the
// rest. Under LSan a part left behind is reported, under ASan one freed
// while still held.
TEST(ConstraintBindingTest, DefinitionsReleaseAllLetsGoOfWhatTheyHeld)
{
    const SharedPtr<ConstraintMkIIOptions> options(new ConstraintMkIIOptions());
    const SharedPtr<ConstraintMetaData> metaData(new ConstraintMetaData(CKString(u"stack 7")));
    // The trigger and target taken below are references into this pattern, so it has to stay alive
    // until the last count is taken.
    ConstraintMkIIDefinition pattern(Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420)),
                                     Condition(ConstrainableFeature(FEATURE_MEDIA_TYPE), NOT_EQUAL_TO,
                                               tagValueEnum(5421)),
                                     options, metaData);
    pattern.SetDebugOriginLocationString(CKString(u"rule 7"));
    const auto& trigger = static_cast<const SingleValueCondition&>(pattern.GetTriggerCondition());
    const auto& target = static_cast<const SingleValueCondition&>(pattern.GetTargetCondition());
    // Reads the seven counts afresh at each call. The order matters for the expected list further
    // down: options, metadata, the trigger's feature, options and value, then the target's feature
    // and value.
    const auto counts = [&] {
        return std::vector<int32_t>{options.GetReferenceCount(),
                                    metaData.GetReferenceCount(),
                                    trigger.GetConstrainableFeature().GetReferenceCount(),
                                    trigger.GetSharedConditionOptions().GetReferenceCount(),
                                    trigger.GetValue().GetReferenceCount(),
                                    target.GetConstrainableFeature().GetReferenceCount(),
                                    target.GetValue().GetReferenceCount()};
    };
    const std::vector<int32_t> before = counts();

    std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
    for (int i = 0; i < 3; ++i)
        definitions.push_back(pattern.CopyForAnotherEngine());
    SharedPtr<ConstraintMkIIDefinition> kept = definitions[1];
    // Holds one condition of a copy whose definition is about to be released, separately from the
    // definition held by kept.
    SharedPtr<IConditionMkII> heldTarget = definitions[2]->GetTarget().GetSharedICondition();
    // Each of the three copies adds one holder to every part listed, since the copies share these
    // parts with the pattern and do not duplicate them.
    const std::vector<int32_t> copied = counts();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(copied[i], before[i] + 3) << "part " << i;

    ConstraintMkIIDefinition::ReleaseAll(definitions);
    EXPECT_TRUE(definitions.empty());
    // The kept copy holds one of each; the held condition its feature and value.
    const std::vector<int32_t> left = counts();
    // The kept definition accounts for one more holder of each part. The held target adds a second
    // one for its feature and its value, the last two entries, so those are two above the start.
    const std::vector<int32_t> expected{before[0] + 1, before[1] + 1, before[2] + 1, before[3] + 1,
                                        before[4] + 1, before[5] + 2, before[6] + 2};
    EXPECT_EQ(left, expected);
    EXPECT_EQ(kept.GetReferenceCount(), 1);
    EXPECT_TRUE(kept->Equals(pattern));
    EXPECT_EQ(kept->GetConstraintMetaData()->GetConstraintStackString(), CKString(u"stack 7"));
    EXPECT_EQ(kept->GetDebugOriginLocationString(), CKString(u"rule 7"));
    EXPECT_EQ(heldTarget.GetReferenceCount(), 1);
    EXPECT_TRUE(heldTarget->IsEqual(target));

    kept.Unshare();
    heldTarget.Unshare();
    // With both last holders gone the counts are back where they began: the pattern has its own
    // references and the copies have left none behind.
    EXPECT_EQ(counts(), before);
}

// Checks how the multi-value kinds fill their sets of values, and how the handlers let equal
// conditions share one entry and one set.
TEST(ConditionKindsTest, MultiValueAndMediaConditionsBuildTheirSets)
{
    // Explicit treatment 0 with EQUAL_TO on an option feature adds 5001.
    const MultiValueCondition orUnspecified(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, ValSet(tagValueEnum(5420)),
                                            ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    // "Equal to 5420 or unspecified" is expressed by putting 5001 into the set next to 5420.
    EXPECT_EQ(*orUnspecified.GetValSet(), ValSet(tagValueEnum(5001), tagValueEnum(5420)));
    const MultiValueCondition andSpecified(ConstrainableFeature(FEATURE_SIDES), NOT_EQUAL_TO, ValSet(tagValueEnum(5420)),
                                           ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    // For NOT_EQUAL_TO it is the opposite treatment that adds 5001: "not 5420 and not unspecified"
    // means being in neither of the two values.
    EXPECT_TRUE(andSpecified.GetValSet()->Contains(tagValueEnum(5001)));
    const MultiValueCondition implicit(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, ValSet(tagValueEnum(5420)),
                                       ConditionOptions());
    // Without an explicit treatment the set stays as given when the condition is built.
    EXPECT_FALSE(implicit.GetValSet()->Contains(tagValueEnum(5001)));

    MediaSizeTypeConditionHandler typeHandler(nullptr, nullptr);
    const MediaSizeTypeCondition anyCustom(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, PAGE_SIZE_TYPE_ANY_CUSTOM,
                                           typeHandler, ConditionOptions());
    const std::vector<PageSizeTypeEnum> custom = {PAGE_SIZE_TYPE_KOVRA_CUSTOM, PAGE_SIZE_TYPE_TRANSIENT,
                                                  PAGE_SIZE_TYPE_MS_CUSTOM};
    // PAGE_SIZE_TYPE_ANY_CUSTOM is expanded to these three types, in this order. A condition built
    // from the expanded list is therefore equal to the one built from the shorthand.
    EXPECT_EQ(anyCustom.GetPageSizeTypes(), custom);
    const MediaSizeTypeCondition fromVector(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, custom, typeHandler,
                                            ConditionOptions());
    EXPECT_TRUE(anyCustom.IsEqual(fromVector));
    EXPECT_TRUE(anyCustom == fromVector);

    // Range conditions within the tolerance are one registry entry; the
    // equal-or-unspecified form holds 5001 and 6732.
    MediaSizeRangeConditionHandler rangeHandler(nullptr, nullptr);
    auto mm100 = [](double v) { return Dimension(v, Dimension::UNITS_100THS_OF_MMS); };
    MediaSizeRangeCondition range(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, mm100(10000), mm100(20000),
                                  mm100(10000), mm100(30000), rangeHandler,
                                  ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    // The first bound is 0.3 hundredths of a millimetre above that of range, which is within the
    // tolerance.
    MediaSizeRangeCondition nearly(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, mm100(10000.3), mm100(20000),
                                   mm100(10000), mm100(30000), rangeHandler,
                                   ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    // Neither orders before the other, which is what equal means in an ordered registry. That is
    // why the second registration below finds the entry of the first and takes its set.
    EXPECT_FALSE(range < nearly);
    EXPECT_FALSE(nearly < range);
    rangeHandler.RegisterMediaSizeRangeCondition(range);
    rangeHandler.RegisterMediaSizeRangeCondition(nearly);
    EXPECT_EQ(rangeHandler.GetNumberOfEntries(), 1u);
    EXPECT_EQ(range.GetValSet().get(), nearly.GetValSet().get());
    EXPECT_EQ(*range.GetValSet(), ValSet(tagValueEnum(5001), tagValueEnum(6732)));
    MediaSizeRangeCondition wider(ConstrainableFeature(FEATURE_MEDIA_SIZE), EQUAL_TO, mm100(9000), mm100(20000),
                                  mm100(10000), mm100(30000), rangeHandler, ConditionOptions());
    // wider has the smaller first bound, 9000 against 10000, and still orders after range, so the
    // treatment is compared before that bound.
    EXPECT_TRUE(range < wider);  // treatment 0 orders before 1
    rangeHandler.RegisterMediaSizeRangeCondition(wider);
    EXPECT_EQ(rangeHandler.GetNumberOfEntries(), 2u);
    EXPECT_TRUE(wider.GetValSet()->IsEmpty());

    // Trays: distinct types give distinct sets, equal conditions share one;
    // the tray handler adds 5001 only.
    TrayMediaTypeHandler trays;
    TrayTypeCondition t1(ConstrainableFeature(FEATURE_MEDIA_SIZE), NOT_EQUAL_TO, tagValueEnum(5600), trays,
                         ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    TrayTypeCondition t2(ConstrainableFeature(FEATURE_MEDIA_SIZE), NOT_EQUAL_TO, tagValueEnum(5601), trays,
                         ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    // Copied before t1 is registered, so the set it shares with t1 afterwards comes from its own
    // registration with the handler.
    TrayTypeCondition t1again(t1);
    trays.RegisterTrayTypeCondition(t1);
    trays.RegisterTrayTypeCondition(t2);
    trays.RegisterTrayTypeCondition(t1again);
    // Three registrations make two entries: one for 5600, used by t1 and its copy, and one for
    // 5601. The treatment, feature and operator are the same in all three, so the tray type alone
    // keeps the entries apart.
    EXPECT_EQ(trays.GetNumberOfEntries(), 2u);
    EXPECT_NE(t1.GetValSet().get(), t2.GetValSet().get());
    EXPECT_EQ(t1.GetValSet().get(), t1again.GetValSet().get());
    EXPECT_EQ(*t1.GetValSet(), ValSet(tagValueEnum(5001)));
    // The condition was built on the media size, but its tray feature is the media collection.
    EXPECT_EQ(t1.GetTrayFeature()->GetFeatureId().GetFeatureEnum(), FEATURE_MEDIA_COL);
}

// Checks the arithmetic of expressions in both directions: computing a result from two operands,
// and finding one operand from the result and the other.
TEST(ExpressionTest, ArithmeticRoundsAwayFromZeroAndRefusesWhatHasNoResult)
{
    using E = Expression;
    // Division rounds to the nearest integer with halves away from zero: 7/2 = 3.5 gives 4, -7/2
    // gives -4, and 7/3 = 2.33 gives 2. Percent is left as a percentage of right: 2 of 3 is 66.7,
    // so 67. Refused are a zero divisor, an unknown operator and results outside 32 bits, such as
    // 65536 * 65536 = 2^32.
    const struct {
        E::OperatorEnum op;
        int32_t left, right;
        bool ok;
        int32_t result;
    } rows[] = {
        {E::OPERATOR_ADD, 2, 3, true, 5},
        {E::OPERATOR_SUBTRACT, 2, 3, true, -1},
        {E::OPERATOR_MULTIPLY, -4, 3, true, -12},
        {E::OPERATOR_DIVIDE, 7, 2, true, 4},
        {E::OPERATOR_DIVIDE, -7, 2, true, -4},
        {E::OPERATOR_DIVIDE, 7, 3, true, 2},
        {E::OPERATOR_PERCENT, 1, 3, true, 33},
        {E::OPERATOR_PERCENT, 2, 3, true, 67},
        {E::OPERATOR_DIVIDE, 7, 0, false, 0},
        {E::OPERATOR_PERCENT, 7, 0, false, 0},
        {E::OPERATOR_MULTIPLY, 65536, 65536, false, 0},
        {E::OPERATOR_ADD, INT32_MAX, 1, false, 0},
        {E::OPERATOR_SUBTRACT, INT32_MIN, 1, false, 0},
        {E::OperatorEnum(99), 1, 1, false, 0},
    };
    for (const auto& row : rows) {
        int32_t result = 0;
        EXPECT_EQ(E::Compute(row.op, row.left, row.right, result), row.ok) << row.op << " " << row.left;
        // A refused computation promises nothing about the result, so only its return value is
        // checked.
        if (row.ok) {
            EXPECT_EQ(result, row.result) << row.op << " " << row.left << " " << row.right;
        }
    }
    int32_t operand = 0;
    // The result comes first, then the known operand. For 25 - x = 10 the right operand is 15, and
    // for x - 25 = 10 the left one is 35. With percent, x of 30 is 50% gives 15, and 15 of x is
    // 50% gives 30.
    ASSERT_TRUE(E::SolveForRight(E::OPERATOR_SUBTRACT, 10, 25, operand));
    EXPECT_EQ(operand, 15);
    ASSERT_TRUE(E::SolveForLeft(E::OPERATOR_SUBTRACT, 10, 25, operand));
    EXPECT_EQ(operand, 35);
    ASSERT_TRUE(E::SolveForLeft(E::OPERATOR_PERCENT, 50, 30, operand));
    EXPECT_EQ(operand, 15);
    ASSERT_TRUE(E::SolveForRight(E::OPERATOR_PERCENT, 50, 15, operand));
    EXPECT_EQ(operand, 30);
    // Neither equation has a solution: x * 0 cannot be 10, and 10 / x cannot be exactly 0.
    EXPECT_FALSE(E::SolveForLeft(E::OPERATOR_MULTIPLY, 10, 0, operand));
    EXPECT_FALSE(E::SolveForRight(E::OPERATOR_DIVIDE, 0, 10, operand));
    EXPECT_EQ(E::GetDebugDisplayStringForOperatorEnum(E::OPERATOR_PERCENT).ToUtf8(), "OPERATOR_PERCENT");
    // An operator without a name gets this fixed text instead of a failure.
    EXPECT_EQ(E::GetDebugDisplayStringForOperatorEnum(E::OperatorEnum(7)).ToUtf8(), "[not cached]!");

    // Different operators are different expressions.
    const E sum(ConstrainableFeature(FEATURE_SIDES), E::OPERATOR_ADD, ConstrainableFeature(FEATURE_MEDIA_TYPE));
    const E difference(ConstrainableFeature(FEATURE_SIDES), E::OPERATOR_SUBTRACT, ConstrainableFeature(FEATURE_MEDIA_TYPE));
    EXPECT_TRUE(sum == E(sum));
    EXPECT_FALSE(sum == difference);
    // An expression that is not bound answers an unspecified integer.
    EXPECT_FALSE(sum.EvaluateExpression()->IsSpecified());
}

// Checks the identity and content equality of definitions, the roles of their features, the origin
// texts, what a copy shares, and the disable behaviour that normalisation fills in.
TEST(DefinitionTest, IdsEqualityOriginStringsAndNormalisation)
{
    using OPT = ConstraintMkIIOptions;
    const Condition trigger(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, tagValueEnum(6801));
    const Condition target(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420));
    ConstraintMkIIDefinition first(trigger, target, OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL));
    // Has a trigger object of its own with the same content, the same target, and a priority
    // joined to the options with operator|.
    const ConstraintMkIIDefinition second(Condition(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, tagValueEnum(6801)),
                                          target, OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL) | OPT(OBSERVER_PRIORITY_CONSTRAINTS_LOW));
    // Each definition takes a new id, so the earlier one orders first and two definitions are not
    // == however alike they are. Equals compares the content instead: here it holds in spite of
    // the added priority, but not when the capability removal option is absent.
    EXPECT_NE(first.GetConstraintDefinitionId(), second.GetConstraintDefinitionId());
    EXPECT_TRUE(first < second);
    EXPECT_TRUE(first.Equals(second));
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first.Equals(ConstraintMkIIDefinition(trigger, target, OPT())));
    // The answer says where a feature takes part: in the trigger, in the target only, or not at
    // all.
    EXPECT_EQ(first.DoesFeatureParticipate(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_TYPE))),
              FEATURE_PARTICIPATES_IN_TRIGGER);
    EXPECT_EQ(first.DoesFeatureParticipate(FeatureIdWithContext(FeatureId(FEATURE_SIDES))),
              FEATURE_PARTICIPATES_IN_TARGET_ONLY);
    EXPECT_EQ(first.DoesFeatureParticipate(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_SIZE))),
              FEATURE_DOES_NOT_PARTICIPATE);

    first.SetXmlDebugOutputString(CKString(u"kept"));
    // With an empty XML text the rule counts as coming from code: the macro text is ADD_CONSTRAINT
    // and the XML set before stays. A non-empty one changes the macro to ADD_XML_CONSTRAINT and is
    // split at its line break into two output lines.
    first.SetDebugOriginStrings(u"rules.cpp", 42, u"A", u"B", CKString());
    EXPECT_EQ(first.GetDebugOriginLocationString().ToUtf8(), "Added in rules.cpp - Line: 42");
    EXPECT_EQ(first.GetDebugOriginMacroString().ToUtf8(), "ADD_CONSTRAINT( A, B );");
    EXPECT_EQ(first.GetXmlDebugOutputString().ToUtf8(), "kept");
    first.SetDebugOriginStrings(u"doc.xml", 7, u"A", u"B", CKString(u"<a/>\n<b/>"));
    EXPECT_EQ(first.GetDebugOriginMacroString().ToUtf8(), "ADD_XML_CONSTRAINT( A, B );");
    EXPECT_EQ(first.OutputXmlDebugString().size(), 2u);

    // A copy shares the options and takes a new id.
    ConstraintMkIIDefinition copy(first);
    EXPECT_NE(copy.GetConstraintDefinitionId(), first.GetConstraintDefinitionId());
    // The options are one object for both definitions, so a priority set through the copy is seen
    // in first. GetOwnConstraintOptions is the way to change a copy alone, as
    // ACopyForAnotherEngineIsIndependentOfItsPattern shows.
    copy.GetSharedConstraintOptions()->SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_EQ(first.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_TRUE(copy.GetXmlDebugOutputString().IsEmpty());

    ConstraintMkIIDefinition disable(trigger,
                                     Condition(SharedPtr<IConditionMkII>(new DisableCondition(
                                         ConstrainableFeature(FEATURE_SIDES), SET_INCLUDE, ValSet()))),
                                     OPT());
    // A disable target whose options name no disable behaviour gets DBE_DISABLE_CONTROLS. One that
    // was chosen explicitly, as in valuesOnly, is left as it is.
    disable.NormalizeConstraintDefinition();
    EXPECT_EQ(disable.GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    ConstraintMkIIDefinition valuesOnly(disable.GetTrigger(), disable.GetTarget(), OPT(OPT::DBE_DISABLE_VALUES_ONLY));
    valuesOnly.NormalizeConstraintDefinition();
    EXPECT_EQ(valuesOnly.GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_VALUES_ONLY);
}

// A definition lets go of its conditions whatever their kind: a condition of
// another class that reports the single-value kind dies through its own
// destructor, and a single-value condition held beyond the definition lives
// on with its last holder.
TEST(DefinitionTest, ConditionsDieWithTheirLastHolderWhateverTheirKind)
{
    // Inherits the single-value kind from FixedCondition without being a SingleValueCondition. The
    // counter in its destructor shows whether the object was destroyed as what it really is.
    struct CountedCondition final : FixedCondition {
        explicit CountedCondition(int& count) : FixedCondition(CONDITION_MET), destroyed(count) {}
        ~CountedCondition() override { ++destroyed; }
        int& destroyed;
    };
    int destroyed = 0;
    Condition kept;
    {
        const Condition sides(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420));
        const ConstraintMkIIDefinition definition(Condition(SharedPtr<IConditionMkII>(new CountedCondition(destroyed))),
                                                  sides, ConstraintMkIIOptions());
        ASSERT_EQ(definition.GetTriggerCondition().GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
        // A second holder for the target, declared outside the block so that it outlives the
        // definition.
        kept = definition.GetTarget();
        // The temporary handle that brought the trigger in is already gone, so the definition is
        // what keeps it alive at this point.
        EXPECT_EQ(destroyed, 0);
    }
    // Exactly one destruction, at the end of the block. The target, whose other holder is still
    // there, must have survived it with its content intact.
    EXPECT_EQ(destroyed, 1);
    ASSERT_FALSE(kept.IsEmpty());
    EXPECT_TRUE(kept == Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420)));
}

// Definitions are made on several threads at once, so the ids must come from a source that hands
// out no number twice under contention.
TEST(DefinitionTest, IdsStayDistinctAcrossThreads)
{
    constexpr int kPerThread = 5000;
    // One list for each thread, so the lists themselves need no lock; they are read only after
    // both threads have been joined.
    std::vector<uint32_t> ids[2];
    auto make = [](std::vector<uint32_t>& out) {
        for (int i = 0; i < kPerThread; ++i)
            out.push_back(ConstraintMkIIDefinition().GetConstraintDefinitionId());
    };
    std::thread a(make, std::ref(ids[0]));
    std::thread b(make, std::ref(ids[1]));
    a.join();
    b.join();
    // A set drops duplicates, so an id handed out twice, within a thread or across the two, makes
    // the total smaller than 10000.
    std::set<uint32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(all.size(), 2u * kPerThread);
}

// The texts of an XML rule are costly to make and seldom read, so they are given as functions and
// run on first use. This checks that each runs once, also with several readers and a copy.
TEST(DefinitionTest, XmlOriginTextsAreMadeOnceWhenFirstAskedAndSharedByCopies)
{
    // Atomic because the functions that count run on whichever reader thread asks first.
    std::atomic<int> described{0}, serialised{0};
    ConstraintMkIIDefinition definition;
    definition.SetXmlDebugOriginStrings(
        CKString(u"doc.xml"), 9,
        [&described] {
            ++described;
            return std::make_pair(CKString(u"T"), CKString(u"G"));
        },
        [&serialised] {
            ++serialised;
            return CKString(u"<a/>\n<b/>");
        });
    EXPECT_EQ(described.load(), 0);
    EXPECT_EQ(serialised.load(), 0);
    // A copy shares the location and the macro text, not the XML.
    ConstraintMkIIDefinition copy(definition);
    std::vector<std::thread> readers;
    // Four threads ask for the macro text twice each and for the XML once. That is eight and four
    // requests, and each function must still have run a single time.
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&definition, &copy] {
            EXPECT_EQ(definition.GetDebugOriginMacroString().ToUtf8(), "ADD_XML_CONSTRAINT( T, G );");
            EXPECT_EQ(copy.GetDebugOriginMacroString().ToUtf8(), "ADD_XML_CONSTRAINT( T, G );");
            EXPECT_EQ(definition.OutputXmlDebugString().size(), 2u);
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(described.load(), 1);
    EXPECT_EQ(serialised.load(), 1);
    EXPECT_EQ(copy.GetDebugOriginLocationString().ToUtf8(), "Added in doc.xml - Line: 9");
    EXPECT_TRUE(copy.GetXmlDebugOutputString().IsEmpty());
    // A text set afterwards replaces the pending one.
    definition.SetDebugOriginMacroString(CKString(u"own"));
    EXPECT_EQ(definition.GetDebugOriginMacroString().ToUtf8(), "own");
    EXPECT_EQ(copy.GetDebugOriginMacroString().ToUtf8(), "ADD_XML_CONSTRAINT( T, G );");
}

namespace {
// An origin that counts what it is asked to make.
struct CountingOrigin final : XmlRuleOrigin {
    // The counters are held by reference and must outlive the origin, which lives as long as the
    // last definition using it. The file name and line go to the base, so a location can be given
    // without calling either method below.
    CountingOrigin(std::atomic<int>& described, std::atomic<int>& serialised)
        : XmlRuleOrigin(CKString(u"rules.xml"), 12), described(described), serialised(serialised)
    {
    }
    // Supplies the trigger and target halves of the macro text.
    std::pair<CKString, CKString> DescribeConditions() const override
    {
        ++described;
        return std::make_pair(CKString(u"media-type EQUAL_TO transparency"), CKString(u"sides EQUAL_TO one-sided"));
    }
    // The line breaks matter: OutputXmlDebugString divides the text at them, here into four lines.
    CKString MakeXml() const override
    {
        ++serialised;
        return CKString(u"<rule>\n<if/>\n<then/>\n</rule>");
    }
    std::atomic<int>& described;
    std::atomic<int>& serialised;
};
}  // namespace

// One origin serves a rule's three texts: each text from its own part of
// the origin, made once when first asked for, whichever of the definition,
// its copy for another engine or its plain copy asks first.
TEST(DefinitionTest, OneOriginMakesEachTextOfARuleOnceForAllItsCopies)
{
    std::atomic<int> described{0}, serialised{0};
    const Condition trigger(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, VALUE_UNSPECIFIED);
    const Condition target(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, VALUE_UNSPECIFIED);
    ConstraintMkIIDefinition definition(trigger, target, ConstraintMkIIOptions());
    // The definition takes over the origin. Nothing is made yet, and both copies are taken before
    // any text has been asked for.
    definition.SetXmlDebugOrigin(std::make_unique<CountingOrigin>(described, serialised));
    const SharedPtr<ConstraintMkIIDefinition> other = definition.CopyForAnotherEngine();
    const ConstraintMkIIDefinition copy(definition);

    // The location needs neither the conditions nor the XML.
    EXPECT_EQ(other->GetDebugOriginLocationString().ToUtf8(), "Added in rules.xml - Line: 12");
    EXPECT_EQ(described.load(), 0);
    EXPECT_EQ(serialised.load(), 0);
    // The macro text needs the description of the conditions but not the XML, so the second
    // counter must still be zero afterwards.
    EXPECT_EQ(other->GetDebugOriginMacroString().ToUtf8(),
              "ADD_XML_CONSTRAINT( media-type EQUAL_TO transparency, sides EQUAL_TO one-sided );");
    EXPECT_EQ(serialised.load(), 0);
    EXPECT_EQ(other->OutputXmlDebugString(),
              (std::vector<CKString>{CKString(u"<rule>"), CKString(u"<if/>"), CKString(u"<then/>"),
                                     CKString(u"</rule>")}));
    // The texts were first asked for through the copy for another engine. Reading them again
    // through all three must give the same texts without running the origin again, which the
    // counts below confirm.
    for (const ConstraintMkIIDefinition* d :
         std::initializer_list<const ConstraintMkIIDefinition*>{&definition, &copy, other.get()}) {
        EXPECT_EQ(d->GetDebugOriginLocationString().ToUtf8(), "Added in rules.xml - Line: 12");
        EXPECT_EQ(d->GetDebugOriginMacroString().ToUtf8(),
                  "ADD_XML_CONSTRAINT( media-type EQUAL_TO transparency, sides EQUAL_TO one-sided );");
    }
    // The XML text is where the two ways of copying part: CopyForAnotherEngine passes it on, the
    // copy constructor does not.
    EXPECT_EQ(definition.GetXmlDebugOutputString().ToUtf8(), "<rule>\n<if/>\n<then/>\n</rule>");
    // A plain copy keeps no XML text of its own.
    EXPECT_TRUE(copy.GetXmlDebugOutputString().IsEmpty());
    EXPECT_EQ(described.load(), 1);
    EXPECT_EQ(serialised.load(), 1);
    // No origin: no texts.
    definition.SetXmlDebugOrigin(nullptr);
    EXPECT_TRUE(definition.GetDebugOriginLocationString().IsEmpty());
    EXPECT_TRUE(definition.GetDebugOriginMacroString().IsEmpty());
    EXPECT_EQ(other->GetDebugOriginLocationString().ToUtf8(), "Added in rules.xml - Line: 12");
}

// A pattern holds its own control block, and its origin holds one of its
// own: the copies for engines keep the origin, the options and the metadata
// alive after the pattern and its set are gone, and only a rule that is not
// a removal is marked as read from XML.
TEST(DefinitionTest, PatternsOutlivedByTheirCopiesKeepTheirPartsAndTheirXmlFlag)
{
    // The counters run on through both rounds, so the two expected at the end are one for each
    // pattern.
    std::atomic<int> described{0}, serialised{0};
    const Condition trigger(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, VALUE_UNSPECIFIED);
    const Condition target(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, VALUE_UNSPECIFIED);
    const SharedPtr<ConstraintMkIIOptions> options(
        new ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE));
    const SharedPtr<ConstraintMetaData> metaData(new ConstraintMetaData(CKString(u"stack")));
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal);
        // The last argument is the XML flag, false for a removal. The pattern's copy must carry
        // the flag over unchanged.
        SharedPtr<ConstraintMkIIDefinition> pattern = ConstraintMkIIDefinition::MakePattern(
            trigger, target, options, metaData, std::make_unique<CountingOrigin>(described, serialised), !removal);
        EXPECT_EQ(pattern->GetIsXmlConstraint(), !removal);
        EXPECT_EQ(pattern.GetReferenceCount(), 1);
        // Raises and lowers the count of a pattern whose control block is its own. The count of
        // one after held has gone also shows that the copy for an engine holds no reference to the
        // pattern.
        SharedPtr<ConstraintMkIIDefinition> held = pattern;
        EXPECT_EQ(pattern.GetReferenceCount(), 2);
        const SharedPtr<ConstraintMkIIDefinition> copy = pattern->CopyForAnotherEngine();
        EXPECT_NE(copy->GetConstraintDefinitionId(), pattern->GetConstraintDefinitionId());
        held.Unshare();
        EXPECT_EQ(pattern.GetReferenceCount(), 1);
        // Nothing has asked for a text yet, so the copy must make them below from an origin whose
        // pattern no longer exists.
        pattern.Unshare();
        EXPECT_EQ(copy->GetIsXmlConstraint(), !removal);
        EXPECT_EQ(copy->GetSharedConstraintOptions().get(), options.get());
        EXPECT_EQ(copy->GetConstraintMetaData()->GetConstraintStackString().ToUtf8(), "stack");
        EXPECT_EQ(copy->GetDebugOriginLocationString().ToUtf8(), "Added in rules.xml - Line: 12");
        EXPECT_EQ(copy->GetDebugOriginMacroString().ToUtf8(),
                  "ADD_XML_CONSTRAINT( media-type EQUAL_TO transparency, sides EQUAL_TO one-sided );");
        EXPECT_EQ(copy->GetXmlDebugOutputString().ToUtf8(), "<rule>\n<if/>\n<then/>\n</rule>");
    }
    EXPECT_EQ(described.load(), 2);
    EXPECT_EQ(serialised.load(), 2);
    // Both rounds are over, so the local handles must be the last holders of the options and the
    // metadata.
    EXPECT_EQ(options.GetReferenceCount(), 1);
    EXPECT_EQ(metaData.GetReferenceCount(), 1);
}

// A rule handed to another engine owns its conditions and reads its
// pattern's options until it changes them: a change (through
// GetOwnConstraintOptions, or the normalisation of a disable target) goes
// into options of its own and reaches neither the pattern nor another copy,
// and the copy lives on after its pattern.
TEST(DefinitionTest, ACopyForAnotherEngineIsIndependentOfItsPattern)
{
    using OPT = ConstraintMkIIOptions;
    SharedPtr<ConstraintMkIIDefinition> pattern(new ConstraintMkIIDefinition(
        Condition(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, tagValueEnum(6801)),
        Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420)),
        OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL)));
    // Built separately with the same content, so the copies can be compared after the pattern has
    // been changed around or released.
    const ConstraintMkIIDefinition equal(Condition(ConstrainableFeature(FEATURE_MEDIA_TYPE), EQUAL_TO, tagValueEnum(6801)),
                                         Condition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, tagValueEnum(5420)),
                                         OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL));
    SharedPtr<ConstraintMkIIDefinition> first = pattern->CopyForAnotherEngine();
    // A copy of a copy. It must still read the options object of the first pattern, as the loop
    // below checks by address.
    SharedPtr<ConstraintMkIIDefinition> second = first->CopyForAnotherEngine();
    for (const SharedPtr<ConstraintMkIIDefinition>& copy : {first, second}) {
        EXPECT_EQ(copy.GetReferenceCount(), 2);  // the copy and the loop's
        EXPECT_TRUE(copy->Equals(equal));
        EXPECT_EQ(copy->GetSharedConstraintOptions().get(), pattern->GetSharedConstraintOptions().get());
        // Options are shared for reading, conditions are not: each copy has its own trigger and
        // target objects.
        EXPECT_NE(copy->GetTrigger().GetICondition(), pattern->GetTrigger().GetICondition());
        EXPECT_NE(copy->GetTarget().GetICondition(), pattern->GetTarget().GetICondition());
    }
    // A normalisation that changes nothing keeps reading the pattern's.
    second->NormalizeConstraintDefinition();
    EXPECT_EQ(second->GetSharedConstraintOptions().get(), pattern->GetSharedConstraintOptions().get());
    // The first change gives the copy options of its own, and the second one goes into those same
    // options. Afterwards first is their only holder, and the pattern and second still have
    // neither the priority nor the disable behaviour.
    first->GetOwnConstraintOptions().SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    first->GetOwnConstraintOptions().SetDisableBehaviorEnum(OPT::DBE_DISABLE_NOTHING);
    EXPECT_NE(first->GetSharedConstraintOptions().get(), pattern->GetSharedConstraintOptions().get());
    EXPECT_EQ(first->GetSharedConstraintOptions().GetReferenceCount(), 1);
    EXPECT_EQ(first->GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_NE(pattern->GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_NE(second->GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_FALSE(pattern->GetConstraintOptions().IsDisableBehaviorSpecified());
    EXPECT_TRUE(pattern->Equals(equal));
    EXPECT_TRUE(second->Equals(equal));
    EXPECT_FALSE(first->Equals(equal));
    // A plain copy of a copy shares what that copy reads, and changes it as
    // that copy would.
    ConstraintMkIIDefinition plain(*second);
    // A priority set through GetSharedConstraintOptions would reach second and the pattern. This
    // call first gives plain options of its own.
    plain.GetOwnConstraintOptions().SetPriority(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_NE(second->GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_NE(pattern->GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);

    // The normalisation of a disable target without a disable behaviour.
    const SharedPtr<ConstraintMkIIDefinition> disablePattern(new ConstraintMkIIDefinition(
        pattern->GetTrigger(),
        Condition(SharedPtr<IConditionMkII>(new DisableCondition(ConstrainableFeature(FEATURE_SIDES), SET_INCLUDE,
                                                                 ValSet()))),
        OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL)));
    const SharedPtr<ConstraintMkIIDefinition> normalised = disablePattern->CopyForAnotherEngine();
    const SharedPtr<ConstraintMkIIDefinition> untouched = disablePattern->CopyForAnotherEngine();
    // The change must stay in this copy. The pattern and the other copy still have no disable
    // behaviour and go on sharing one options object.
    normalised->NormalizeConstraintDefinition();
    EXPECT_EQ(normalised->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    // The copy's own options start from what the pattern had, so the capability removal setting is
    // still there next to the new disable behaviour.
    EXPECT_EQ(normalised->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(),
              OPT::CRE_PREVENT_CAPABILITY_REMOVAL);
    EXPECT_FALSE(disablePattern->GetConstraintOptions().IsDisableBehaviorSpecified());
    EXPECT_FALSE(untouched->GetConstraintOptions().IsDisableBehaviorSpecified());
    EXPECT_EQ(untouched->GetSharedConstraintOptions().get(), disablePattern->GetSharedConstraintOptions().get());

    // second was made from first, and its options came from the pattern. With both gone it must
    // still be complete.
    pattern.Unshare();
    first.Unshare();
    EXPECT_TRUE(second->Equals(equal));
    EXPECT_EQ(second->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(), OPT::CRE_PREVENT_CAPABILITY_REMOVAL);
    // After second has gone this handle is the only holder, so neither the released definitions
    // nor the changed copies still refer to the shared options.
    SharedPtr<ConstraintMkIIOptions> options = second->GetSharedConstraintOptions();
    second.Unshare();
    EXPECT_EQ(options.GetReferenceCount(), 1);
    EXPECT_EQ(options->GetAllowOrPreventCapabilityRemovalEnum(), OPT::CRE_PREVENT_CAPABILITY_REMOVAL);
}

// Texts set one at a time: a copy taken before a change keeps the texts it
// had; assignment takes the location and the macro and keeps its own XML.
TEST(DefinitionTest, TextsSetOneByOneLeaveEarlierCopiesAsTheyWere)
{
    std::atomic<int> described{0}, serialised{0};
    ConstraintMkIIDefinition definition;
    definition.SetDebugOriginLocationString(CKString(u"here"));
    // The copies are snapshots taken between changes: this one has only the location, and
    // withMacro below has the location and the macro. Each must keep "here" after the definition's
    // location becomes "there".
    const ConstraintMkIIDefinition locationOnly(definition);
    definition.SetXmlDebugOutputString(CKString(u"<x/>"));
    definition.SetDebugOriginMacroString(CKString(u"macro"));
    const ConstraintMkIIDefinition withMacro(definition);
    definition.SetDebugOriginLocationString(CKString(u"there"));

    ConstraintMkIIDefinition assigned;
    assigned.SetXmlDebugOutputString(CKString(u"own"));
    // Assignment brings over the location and the macro text but leaves "own" as the XML. The copy
    // constructor used next passes no XML on, so reassigned has to set it again.
    assigned = withMacro;
    ConstraintMkIIDefinition reassigned(assigned);
    reassigned.SetXmlDebugOutputString(CKString(u"own"));
    // The source has no macro text, and that emptiness is taken over too: "macro" is replaced, not
    // kept.
    reassigned = locationOnly;
    ConstraintMkIIDefinition fromXml;
    fromXml.SetXmlDebugOrigin(std::make_unique<CountingOrigin>(described, serialised));
    // The location and the macro text of the origin are replaced before they were ever asked for,
    // while its XML is still pending and stays available.
    fromXml = locationOnly;

    // The definitions are held by reference, so each row reads the live object after all the
    // changes above.
    struct Row {
        const char* name;
        const ConstraintMkIIDefinition& d;
        const char* location;
        const char* macro;
        const char* xml;
    };
    const Row rows[] = {
        {"definition", definition, "there", "macro", "<x/>"},
        {"locationOnly", locationOnly, "here", "", ""},
        {"withMacro", withMacro, "here", "macro", ""},
        {"assigned", assigned, "here", "macro", "own"},
        {"reassigned", reassigned, "here", "", "own"},
        {"fromXml", fromXml, "here", "", "<rule>\n<if/>\n<then/>\n</rule>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.d.GetDebugOriginLocationString().ToUtf8(), row.location);
        EXPECT_EQ(row.d.GetDebugOriginMacroString().ToUtf8(), row.macro);
        EXPECT_EQ(row.d.GetXmlDebugOutputString().ToUtf8(), row.xml);
    }
    // The XML kept from the origin is made without its conditions' texts.
    EXPECT_EQ(described.load(), 0);
    EXPECT_EQ(serialised.load(), 1);
}

namespace {
// The members end well within one line, and the alignment rounds the size up to 64 bytes.
// LargerLineObject comes to 256 bytes in the same way, so the two need blocks of one and four
// lines.
struct alignas(64) LineObject {
    KOVRA_CACHE_LINE_ALLOCATION
    virtual ~LineObject() = default;
    unsigned char bytes[40];
};
struct LargerLineObject : LineObject {
    unsigned char more[150];
};
}  // namespace

// Checks that objects of two sizes start on a cache line, can be filled without touching each
// other, and are released properly through a base pointer.
TEST(CacheLineAllocationTest, ObjectsStartOnALineAndOwnTheirWholeSize)
{
    std::vector<std::unique_ptr<LineObject>> objects;
    for (int i = 0; i < 64; ++i) {
        // Both sizes alternate behind one base pointer. The objects are destroyed through
        // LineObject, which its virtual destructor allows, and the release must match the size of
        // the larger class as well.
        LineObject* object = i % 2 ? new LargerLineObject : new LineObject;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 64, 0u);
        // Each object is filled with a value of its own right to the end of its arrays, so a block
        // too small for its object would be written past its end.
        std::memset(object->bytes, i, sizeof(object->bytes));
        if (auto* larger = dynamic_cast<LargerLineObject*>(object))
            std::memset(larger->more, i, sizeof(larger->more));
        objects.emplace_back(object);
    }
    // Deleting through the base releases each block whole (the sanitizer
    // reports a block freed from the wrong address or left behind).
    objects.clear();
    // The same requirement for a class of the engine itself: a SingleValueCondition made with
    // plain new starts on a line too.
    SingleValueCondition* condition =
        new SingleValueCondition(ConstrainableFeature(FEATURE_SIDES), EQUAL_TO, VALUE_UNSPECIFIED, ConditionOptions());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(condition) % 64, 0u);
    delete condition;
}
