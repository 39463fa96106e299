/*
 * Joins conditions so that they hold only together, and provides a leaf condition that is met when
 * a feature, or a set of its values, is unavailable. Before use, Specialize or CloneSpecialized
 * walks the members in order and hands the leaves feature states from one shared list through a
 * running index. Evaluation then combines the members' states into one, and when the join has to
 * be rectified, one member is changed, picked by comparing priorities, with the others as
 * fallbacks. The leaf works through its feature state: until it has one it evaluates as not met
 * and reports its feature as unsupported, which keeps it out of the choice by lowest priority.
 */
#include "modellib/constraintengine/conditions/ComplexCondition.h"

#include <algorithm>
#include <typeinfo>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "toolbox/core/KovraException.h"

using DataModelIds::ConditionStateEnum;

// ---- ComplexCondition ---------------------------------------------------------

ComplexCondition::ComplexCondition() : IConditionMkII(COMPLEX_CONDITION) {}

// The pointers are stored as given, so the join holds the caller's own condition objects. Null
// arguments are dropped by Append, so the join can end up with one member or none.
ComplexCondition::ComplexCondition(const SharedPtr<IConditionMkII>& first, const SharedPtr<IConditionMkII>& second,
                                   const ComplexConditionOptions& options)
    : IConditionMkII(COMPLEX_CONDITION), m_oOptions(options)
{
    Append(first);
    Append(second);
}

// A plain condition is cloned here, so the join does not hold the caller's object. A joined
// argument is only wrapped for the call: Append takes its member pointers and does not keep the
// wrapper, so those members are shared with the argument.
ComplexCondition::ComplexCondition(const IConditionMkII& first, const IConditionMkII& second,
                                   const ComplexConditionOptions& options)
    : IConditionMkII(COMPLEX_CONDITION), m_oOptions(options)
{
    for (const IConditionMkII* part : {&first, &second}) {
        if (part->GetDerivedClassEnum() == COMPLEX_CONDITION)
            Append(SharedPtr<IConditionMkII>(const_cast<IConditionMkII*>(part), false));
        else
            m_aConditions.push_back(part->Clone());
    }
}

// Copies the member pointers and not the members, so a copy and its source refer to the same
// member objects. Clone goes through here too; CloneToPreSpecializeState and CloneSpecialized
// build new members instead.
ComplexCondition::ComplexCondition(const ComplexCondition& other) = default;
ComplexCondition& ComplexCondition::operator=(const ComplexCondition& other) = default;
// The destructor: RuleTeardown.cpp.

void ComplexCondition::Append(const SharedPtr<IConditionMkII>& condition)
{
    if (!condition)
        return;
    // Joining [A, B] with C gives [A, B, C]. Only the members are taken over; the options of the
    // absorbed join are not.
    if (condition->GetDerivedClassEnum() == COMPLEX_CONDITION) {
        // Taken over member by member: joins stay flat.
        const ConditionVector members = static_cast<const ComplexCondition&>(*condition).m_aConditions;
        // The range comes from a local copy, so the iterators stay valid even if the condition
        // appended is this join itself and the insert reallocates.
        m_aConditions.insert(m_aConditions.end(), members.begin(), members.end());
        return;
    }
    m_aConditions.push_back(condition);
}

bool ComplexCondition::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member->DoesFeatureParticipate(feature))
            return true;
    return false;
}

bool ComplexCondition::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member->DoesContextParticipate(context))
            return true;
    return false;
}

bool ComplexCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member->IsConditionInvalidDueToUnsupportedFeatures())
            return true;
    return false;
}

bool ComplexCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member->DoesConditionReferenceUnsupportedFeatures())
            return true;
    return false;
}

// The worst member decides. An invalid state ends the search at once, a forced unsupported feature
// outranks forced unsupported values whatever their order, and a join without members is
// executable. For example, values, feature, values (all forced) gives FORCED_FEATURE_UNSUPPORTED.
IConditionMkII::ConditionExecutableStateEnum ComplexCondition::GetConditionExecutableState()
{
    ConditionExecutableStateEnum result = EXECUTABLE;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
        const ConditionExecutableStateEnum state = member->GetConditionExecutableState();
        if (state == INVALID_FEATURE_UNSUPPORTED || state == INVALID_ONLY_UNSUPPORTED_VALUES)
            return state;
        if (state == FORCED_FEATURE_UNSUPPORTED)
            result = FORCED_FEATURE_UNSUPPORTED;
        else if (state == FORCED_ONLY_UNSUPPORTED_VALUES && result != FORCED_FEATURE_UNSUPPORTED)
            result = FORCED_ONLY_UNSUPPORTED_VALUES;
    }
    return result;
}

bool ComplexCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member->IsConditionInvalidDueToInvolvingOnlyUnsupportedValues())
            return true;
    return false;
}

bool ComplexCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (!member->CanCapabilityConstraintIncludeThisCondition(engine))
            return false;
    return true;
}

bool ComplexCondition::AreFeaturesApplicable() const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (!member->AreFeaturesApplicable())
            return false;
    return true;
}

// One partly changed member settles the answer, and the members after it are not asked. Otherwise
// a mix counts as partly changed: one changed and one unchanged member give VALUE_PARTLY_CHANGED.
IConditionMkII::ValueChangeEnum ComplexCondition::IsValueChanged()
{
    bool anyChanged = false;
    bool anyUnchanged = false;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
        switch (member->IsValueChanged()) {
        case VALUE_PARTLY_CHANGED: return VALUE_PARTLY_CHANGED;
        case VALUE_CHANGED: anyChanged = true; break;
        default: anyUnchanged = true; break;
        }
    }
    // Tests for the absence of unchanged members, so a join without members also reports
    // VALUE_CHANGED.
    if (!anyUnchanged)
        return VALUE_CHANGED;
    return anyChanged ? VALUE_PARTLY_CHANGED : VALUE_UNCHANGED;
}

void ComplexCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        member->GetParticipatingFeatureIds(features);
}

void ComplexCondition::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority)
{
    IConditionMkII::Initialize(engine, priority);
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        member->Initialize(engine, priority);
}

// Works as a logical AND with graded results. In falling order of weight: release, settled when
// all members are settled, forced not met, not met, met at job level, met. For example, settled
// plus met at job level gives met at job level, while not met plus forced not met gives forced not
// met.
ConditionStateEnum ComplexCondition::EvaluateCondition() const
{
    if (m_aConditions.empty())
        return DataModelIds::CONDITION_MET_SETTLED;
    bool allSettled = true;
    bool anyNotMet = false;
    bool anyForced = false;
    bool anyJobLevel = false;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
        const ConditionStateEnum state = member->EvaluateCondition();
        // A release overrides whatever the earlier members reported, and the remaining members are
        // not evaluated.
        if (state == DataModelIds::CONDITION_RELEASE)
            return state;
        if (state != DataModelIds::CONDITION_MET_SETTLED)
            allSettled = false;
        if (state == DataModelIds::CONDITION_NOT_MET)
            anyNotMet = true;
        else if (state == DataModelIds::CONDITION_NOT_MET_FORCED)
            anyForced = true;
        else if (state == DataModelIds::CONDITION_MET_AT_JOB_LEVEL)
            anyJobLevel = true;
    }
    if (allSettled)
        return DataModelIds::CONDITION_MET_SETTLED;
    // A forced failure wins over a plain one, so the caller passes the stronger state on to
    // AttemptToRectifyCondition, which may soften it again.
    if (anyNotMet || anyForced)
        return anyForced ? DataModelIds::CONDITION_NOT_MET_FORCED : DataModelIds::CONDITION_NOT_MET;
    return anyJobLevel ? DataModelIds::CONDITION_MET_AT_JOB_LEVEL : DataModelIds::CONDITION_MET;
}

// The lowest priority is the one that compares greatest under operator>. The comparison is strict,
// so the earliest of equal members is kept. The incoming value of priority does not matter, as the
// first member replaces it, but it stays untouched when there are no members. Unlike the search by
// current priority, this one does not skip members with unsupported features.
IConditionMkII* ComplexCondition::FindLowestNaturalPriorityConditionInVector(FeaturePriority& priority) const
{
    IConditionMkII* chosen = nullptr;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
        FeaturePriority candidate = member->GetLowestNaturalPriority();
        if (!chosen || candidate > priority) {
            chosen = member.get();
            priority = candidate;
        }
    }
    return chosen;
}

SharedPtr<IConditionMkII> ComplexCondition::FindLowestPriorityConditionInVector(const ConditionVector& members,
                                                                                FeaturePriority& priority) const
{
    SharedPtr<IConditionMkII> chosen;
    for (const SharedPtr<IConditionMkII>& member : members) {
        // A member without usable features cannot be changed to rectify anything, so it must not
        // win the choice. If all members are skipped, the result is null and priority keeps the
        // value it came in with.
        if (member->DoesConditionReferenceUnsupportedFeatures())
            continue;
        FeaturePriority candidate = member->GetLowestPriority();
        if (!chosen || candidate > priority) {
            chosen = member;
            priority = candidate;
        }
    }
    return chosen;
}

// Tries the member of lowest priority first and then the others, stopping at the first success. On
// failure, blockingPriority and blockingCondition tell the caller what stood in the way. The
// caller's rectify argument is not used: members are asked with RECTIFY_PREFER.
IConditionMkII::RectifyConditionResultEnum ComplexCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool hold, RectifyConditionEnum,
    FeaturePriority& blockingPriority, SharedPtr<IConditionMkII>& blockingCondition)
{
    // With CHANGE_ALL no single member may be picked, so the join gives up before touching a
    // member or the output arguments.
    if (m_oOptions.GetChangePreferenceEnum() == ComplexConditionOptions::CHANGE_ALL)
        return CONDITION_NOT_RECTIFIED;
    SharedPtr<IConditionMkII> chosen = FindLowestPriorityConditionInVector(m_aConditions, blockingPriority);
    if (!chosen)
        return CONDITION_NOT_RECTIFIED;
    // The softened state stays in effect for the fallback attempts below as well.
    if (state == DataModelIds::CONDITION_NOT_MET_FORCED) {
        // With two or more members that may change, making one of them false
        // is enough.
        int changeable = 0;
        for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
            const FeaturePriority priority = member->GetLowestPriority();
            // A member counts as changeable unless the first level of its priority is 0. The test
            // for an empty priority comes first because it guards the access to level 0. With
            // first levels 0, 3 and 5 the count is 2 and the state is softened; with 0 and 3 it is
            // 1 and the state stays forced.
            if (priority.IsEmpty() || priority.GetLevels()[0] != 0)
                ++changeable;
        }
        if (changeable >= 2)
            state = DataModelIds::CONDITION_NOT_MET;
    }
    if (chosen->AttemptToRectifyCondition(state, constraint, hold, RECTIFY_PREFER, blockingPriority, blockingCondition) ==
        CONDITION_RECTIFIED)
        return CONDITION_RECTIFIED;
    // Names the direct member of this join as the blocker, replacing anything the failed attempt
    // stored there.
    blockingCondition = chosen;
    // A release is offered to the chosen member only; the fallbacks are meant for making a
    // condition false, not for withdrawing a change.
    if (state == DataModelIds::CONDITION_RELEASE)
        return CONDITION_NOT_RECTIFIED;

    // The lowest-priority member could not change: each other member is
    // tried once, lowest priority first.
    ConditionVector others;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        if (member.get() != chosen.get())
            others.push_back(member);
    while (!others.empty()) {
        FeaturePriority candidatePriority;
        SharedPtr<IConditionMkII> candidate = FindLowestPriorityConditionInVector(others, candidatePriority);
        // Members may remain here, but only ones that refer to unsupported features.
        if (!candidate)
            break;
        // Removed before the attempt, so each pass shortens the list and the loop ends even if all
        // attempts fail.
        others.erase(std::find_if(others.begin(), others.end(),
                                  [&](const SharedPtr<IConditionMkII>& m) { return m.get() == candidate.get(); }));
        // Collected in locals so that a failed attempt cannot overwrite the blocker recorded so
        // far. It replaces that blocker only if its priority compares greater.
        FeaturePriority reported;
        SharedPtr<IConditionMkII> reportedBlocker;
        if (candidate->AttemptToRectifyCondition(state, constraint, hold, RECTIFY_PREFER, reported, reportedBlocker) ==
            CONDITION_RECTIFIED) {
            // An earlier member's failure no longer matters once another has been changed, so its
            // priority must not reach the caller.
            blockingPriority.Clear();
            return CONDITION_RECTIFIED;
        }
        if (reported > blockingPriority) {
            blockingPriority = reported;
            blockingCondition = candidate;
        }
    }
    return CONDITION_NOT_RECTIFIED;
}

FeaturePriority ComplexCondition::GetLowestNaturalPriority() const
{
    FeaturePriority priority;
    FindLowestNaturalPriorityConditionInVector(priority);
    return priority;
}

// Gives the same answer as GetLowestNaturalPriority but avoids copying where a member can refer to
// a priority that already exists. The result may refer to scratch or to a priority held by a
// member, so it is usable only while both live and scratch is not reused.
const FeaturePriority& ComplexCondition::LowestNaturalPriorityOf(FeaturePriority& scratch) const
{
    // The members in order, the first of equal priorities kept, as
    // FindLowestNaturalPriorityConditionInVector chooses.
    const FeaturePriority* chosen = nullptr;
    for (const SharedPtr<IConditionMkII>& member : m_aConditions) {
        FeaturePriority own;
        const FeaturePriority& candidate = member->LowestNaturalPriorityOf(own);
        if (!chosen || candidate > *chosen) {
            // The member answered through the loop's local, which dies at the end of this pass, so
            // the value has to move to scratch before its address is kept. If chosen already
            // points to scratch, the comparison is done by now and overwriting it is fine.
            if (&candidate == &own) {
                scratch = std::move(own);
                chosen = &scratch;
            } else {
                chosen = &candidate;
            }
        }
    }
    if (chosen)
        return *chosen;
    scratch.Clear();
    return scratch;
}

FeaturePriority ComplexCondition::GetLowestPriority() const
{
    FeaturePriority priority;
    if (!FindLowestPriorityConditionInVector(m_aConditions, priority))
        return FeaturePriority();
    return priority;
}

void ComplexCondition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        member->GetRepresentedFeatures(features);
}

// Members advance index themselves, so their order must match the order of the states in the list.
// Swapping members without the states would bind them to the wrong features.
void ComplexCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                  bool flag)
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        member->Specialize(constraint, states, index, flag);
    // A replaced options object of its own: the unspecialised condition and
    // its other copies keep theirs.
    if (!flag && !m_oOptions.GetChangePreferencePtr())
        m_oOptions = ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL);
}

SharedPtr<IConditionMkII> ComplexCondition::Clone() const { return SharedPtr<IConditionMkII>(new ComplexCondition(*this)); }

SharedPtr<IConditionMkII> ComplexCondition::CloneToPreSpecializeState() const
{
    ComplexCondition* fresh = new ComplexCondition();
    SharedPtr<IConditionMkII> result(fresh);
    fresh->m_oOptions = m_oOptions;
    fresh->m_aConditions.reserve(m_aConditions.size());
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        fresh->m_aConditions.push_back(member->CloneToPreSpecializeState());
    return result;
}

// Builds the specialised copy in one pass, without first cloning and then specialising. The
// members are new objects, so this condition and its members can serve as a template for further
// copies.
SharedPtr<IConditionMkII> ComplexCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                             const FeatureInfoVector& states, unsigned int& index,
                                                             bool flag) const
{
    // A derived class would lose its own type and data if rebuilt as a plain ComplexCondition, so
    // it takes the general route of the base class.
    if (typeid(*this) != typeid(ComplexCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    ComplexCondition* fresh = new ComplexCondition();
    // Ownership passes to the smart pointer before the members are cloned, because a member can
    // throw when the state list is too short.
    SharedPtr<IConditionMkII> result(fresh);
    fresh->m_aConditions.reserve(m_aConditions.size());
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        fresh->m_aConditions.push_back(member->CloneSpecialized(constraint, states, index, flag));
    // As Specialize gives a copy its options.
    if (!flag && !m_oOptions.GetChangePreferencePtr())
        fresh->m_oOptions = ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL);
    else
        fresh->m_oOptions = m_oOptions;
    return result;
}

// Compares members position by position, so [A, B] and [B, A] are different although they evaluate
// alike. Different options also make two joins unequal.
bool ComplexCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (other.GetDerivedClassEnum() != COMPLEX_CONDITION)
        return false;
    const ComplexCondition& o = static_cast<const ComplexCondition&>(other);
    if (m_aConditions.size() != o.m_aConditions.size())
        return false;
    for (size_t i = 0; i < m_aConditions.size(); ++i)
        if (!m_aConditions[i]->IsEqual(*o.m_aConditions[i]))
            return false;
    return m_oOptions == o.m_oOptions;
}

void ComplexCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag)
{
    for (const SharedPtr<IConditionMkII>& member : m_aConditions)
        member->ClearCachedFeatureAndValueStates(constraint, flag);
}

// ---- DisableCondition -----------------------------------------------------------

DisableCondition::DisableCondition()
    : IConditionMkII(DISABLE_CONDITION), m_pFeature(new ConstrainableFeature()), m_pValues(new ValSet())
{
}

// Takes its own copies of the feature and the values, so later changes to the arguments do not
// reach the condition.
DisableCondition::DisableCondition(const ConstrainableFeature& feature,
                                   DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude, const ValSet& values)
    : IConditionMkII(DISABLE_CONDITION), m_pFeature(new ConstrainableFeature(feature)),
      m_eIncludeOrExclude(includeOrExclude), m_pValues(new ValSet(values))
{
}

// Shares the given objects instead of copying them, which makes the clone methods below cheap.
// Neither pointer may be null, since other methods dereference both without a test.
DisableCondition::DisableCondition(const SharedPtr<ConstrainableFeature>& feature,
                                   DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude,
                                   const SharedPtr<ValSet>& values)
    : IConditionMkII(DISABLE_CONDITION), m_pFeature(feature), m_eIncludeOrExclude(includeOrExclude),
      m_pValues(values)
{
}

DisableCondition::DisableCondition(const DisableCondition& other) = default;
DisableCondition& DisableCondition::operator=(const DisableCondition& other) = default;
DisableCondition::~DisableCondition() = default;

// Once specialised, only the exact feature and context of the bound state match. Before that, the
// unbound feature decides whether it represents the one asked about.
bool DisableCondition::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    if (m_pFeatureInfo)
        return m_pFeatureInfo->GetFeatureIdWithContext().IsEqual(feature);
    return m_pFeature->IsRepresented(feature);
}

bool DisableCondition::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    return m_pFeature->IsContextInvolved(context);
}

bool DisableCondition::IsConditionInvalidDueToUnsupportedFeatures() { return DoesConditionReferenceUnsupportedFeatures(); }

// A condition without a state counts as unsupported, so it is reported as invalid and not as
// executable until it is specialised with a state.
bool DisableCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !m_pFeatureInfo || !m_pFeatureInfo->IsSupported();
}

IConditionMkII::ConditionExecutableStateEnum DisableCondition::GetConditionExecutableState()
{
    return DoesConditionReferenceUnsupportedFeatures() ? INVALID_FEATURE_UNSUPPORTED : EXECUTABLE;
}

// The enclosing context must be specified unless specialisation was done with flag false, which
// waives that one test. The state must exist and allow constraints in either case.
bool DisableCondition::AreFeaturesApplicable() const
{
    return m_pFeatureInfo && m_pFeatureInfo->AreConstraintsAllowed() &&
           (m_bContextTestWaived || m_pFeatureInfo->IsEnclosingContextSpecified());
}

IConditionMkII::ValueChangeEnum DisableCondition::IsValueChanged()
{
    return m_pFeatureInfo && m_pFeatureInfo->WasChangedInCycle() ? VALUE_CHANGED : VALUE_UNCHANGED;
}

void DisableCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    features.push_back(m_pFeature->GetFeatureId());
}

void DisableCondition::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority)
{
    IConditionMkII::Initialize(engine, priority);
    if (engine)
        engine->GetHost().InternConstrainableFeature(m_pFeature);
}

// An empty value set means the feature as a whole, which must then be disabled. Otherwise all
// values selected by the set must be unavailable, where m_eIncludeOrExclude says how the set
// selects them. The answer is never CONDITION_MET_SETTLED, so a join with such a member is not
// settled either.
ConditionStateEnum DisableCondition::EvaluateCondition() const
{
    if (!m_pFeatureInfo)
        return DataModelIds::CONDITION_NOT_MET;
    if (!m_pValues->IsEmpty())
        return m_pFeatureInfo->AreAllValuesUnavailable(*m_pValues, m_eIncludeOrExclude) ? DataModelIds::CONDITION_MET
                                                                                       : DataModelIds::CONDITION_NOT_MET;
    return m_pFeatureInfo->IsDisabled() ? DataModelIds::CONDITION_MET : DataModelIds::CONDITION_NOT_MET;
}

// Passes the state on to the feature, which keeps track of the disabling by constraint. No
// priority is weighed and no blocker is reported, so the call counts as rectified even without a
// feature state.
IConditionMkII::RectifyConditionResultEnum DisableCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool, RectifyConditionEnum, FeaturePriority&,
    SharedPtr<IConditionMkII>&)
{
    if (m_pFeatureInfo)
        m_pFeatureInfo->UpdateDisablingConstraint(state, constraint, *m_pValues, m_eIncludeOrExclude);
    return CONDITION_RECTIFIED;
}

FeaturePriority DisableCondition::GetLowestNaturalPriority() const
{
    return m_pFeatureInfo ? m_pFeatureInfo->GetNaturalPriority() : FeaturePriority();
}

// Refers to the state's own priority where there is one, so the reference must not outlive that
// state. Scratch is used only for the empty answer.
const FeaturePriority& DisableCondition::LowestNaturalPriorityOf(FeaturePriority& scratch) const
{
    if (m_pFeatureInfo)
        return m_pFeatureInfo->GetNaturalPriority();
    scratch.Clear();
    return scratch;
}

FeaturePriority DisableCondition::GetLowestPriority() const
{
    return m_pFeatureInfo ? m_pFeatureInfo->GetPriority() : FeaturePriority();
}

void DisableCondition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    AddRepresentedFeatureEntry(*m_pFeature, features);
}

// Uses up exactly one entry of the list: called with index 4, it binds states[4] and leaves index
// at 5 for the next condition. An index past the end throws before anything is changed. A null
// entry is accepted and leaves the condition unbound.
void DisableCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                  bool flag)
{
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"condition state %u of %u", index, static_cast<uint32_t>(states.size()));
    m_pFeatureInfo = states[index];
    // Makes the constraint known to the feature state, which needs both of them; the constraint
    // may be null.
    if (m_pFeatureInfo && constraint)
        m_pFeatureInfo->AddParticipatingConstraint(constraint, constraint->GetPriority());
    m_bContextTestWaived = !flag;
    ++index;
}

SharedPtr<IConditionMkII> DisableCondition::Clone() const { return SharedPtr<IConditionMkII>(new DisableCondition(*this)); }

// Leaves out the feature state and the context waiver, so the result must be specialised again.
// Feature and values are shared with this object.
SharedPtr<IConditionMkII> DisableCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new DisableCondition(m_pFeature, m_eIncludeOrExclude, m_pValues));
}

// Has the effect of Specialize on a fresh copy and must be kept in step with it: same bounds
// check, registration, waiver and single step of index. This object stays unchanged.
SharedPtr<IConditionMkII> DisableCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                             const FeatureInfoVector& states, unsigned int& index,
                                                             bool flag) const
{
    if (typeid(*this) != typeid(DisableCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"condition state %u of %u", index, static_cast<uint32_t>(states.size()));
    DisableCondition* copy = new DisableCondition(m_pFeature, m_eIncludeOrExclude, m_pValues);
    SharedPtr<IConditionMkII> result(copy);
    copy->m_pFeatureInfo = states[index];
    if (copy->m_pFeatureInfo && constraint)
        copy->m_pFeatureInfo->AddParticipatingConstraint(constraint, constraint->GetPriority());
    copy->m_bContextTestWaived = !flag;
    ++index;
    return result;
}

bool DisableCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (other.GetDerivedClassEnum() != DISABLE_CONDITION)
        return false;
    const DisableCondition& o = static_cast<const DisableCondition&>(other);
    // Two bound conditions are compared by the actual feature and context. If either is unbound,
    // there is no such identity to compare, so the feature definitions decide.
    const bool sameFeature = m_pFeatureInfo && o.m_pFeatureInfo
                                 ? m_pFeatureInfo->GetFeatureIdWithContext().IsEqual(o.m_pFeatureInfo->GetFeatureIdWithContext())
                                 : *m_pFeature == *o.m_pFeature;
    return sameFeature && m_eIncludeOrExclude == o.m_eIncludeOrExclude && *m_pValues == *o.m_pValues;
}

// Withdraws what AttemptToRectifyCondition recorded for this constraint. The feature state itself
// stays bound, so the condition can be evaluated again without being specialised anew.
void DisableCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool)
{
    if (m_pFeatureInfo)
        m_pFeatureInfo->RemoveDisablingConstraint(constraint);
}

CKString DisableCondition::GetValueToCompareDumpDisplayString(bool verbose) const
{
    return m_pValues->GetDumpDisplayString(verbose);
}
