/*
 * Keeps the engine's state for two kinds of feature: one whose value is a set of options, and one
 * that is merely specified or unspecified. Conditions are evaluated against the current value;
 * when a constraint asks for a condition to hold, the state looks for an acceptable value, writes
 * it through the host and records the constraint's demand. Later attempts by other constraints are
 * measured against those records, which RemoveConstraintEffects takes out again. Sets read from
 * the host are cached, so InvalidateCurrentValue and ResetCapabilityStates have to run once the
 * model's value or capabilities have changed.
 */
#include "modellib/constraintengine/engine/MultiOptionFeatureInfo.h"

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/ContextFeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/datamodel/ListOfValues.h"

using namespace FeatureInfoCodes;
using AVK = AttributeValueKinds;

namespace {

// "No value" is treated as an ordinary set member, so an unspecified list can be compared and
// classified like any other set.
const ValueId kUnspecified(DataModelIds::VALUE_UNSPECIFIED);

ValSet UnspecifiedSet()
{
    ValSet s;
    s.Add(kUnspecified);
    return s;
}

// Three wanted states count as met. With the others, such as not met or release, a constraint's
// records are taken out instead of added.
bool IsMet(int32_t state)
{
    return state == kConditionMet || state == kConditionMetSettled || state == kConditionMetAtJobLevel;
}

// The option ids of a value: a list of options, or one option.
std::unique_ptr<ValSet> SetOf(const AttributeValue* value)
{
    // Null means that no set can be formed, which callers keep apart from the set that holds only
    // the unspecified id.
    if (!value)
        return nullptr;
    if (value->GetAttributeValueType() == AVK::AVTE_OPTION) {
        auto s = std::make_unique<ValSet>();
        s->Add(static_cast<const OptionValue*>(value)->GetValueIdValueIncludeUnspecified());
        return s;
    }
    if (value->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES) {
        const auto& list = static_cast<const ListOfValues&>(*value);
        // A list without items and an unspecified list both become the one-member set with the
        // unspecified id, never an empty set, so "no value" has a single form in comparisons.
        if (!list.IsSpecified() || list.GetSize() == 0)
            return std::make_unique<ValSet>(UnspecifiedSet());
        return std::make_unique<ValSet>(list);
    }
    // For a value of another type the caller decides: a condition then counts as matching,
    // IsValueSupported answers false, and a rectification passes over it as a candidate.
    return nullptr;
}

}  // namespace

MultiOptionFeatureInfo::MultiOptionFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
    : FeatureInfo(E_MULTI_OPTION, feature, engine)
{
}

MultiOptionFeatureInfo::~MultiOptionFeatureInfo() = default;

// Each negative comparison is the exact opposite of its positive one, so one of the pair holds for
// any candidate. An unknown comparison counts as satisfied and therefore never blocks a candidate.
bool MultiOptionFeatureInfo::Satisfies(const ValSet& candidate, int32_t comparison, const ValSet& values)
{
    switch (comparison) {
    case kEqualTo:
        return candidate == values;
    case kNotEqualTo:
        return candidate != values;
    case kContains:
        return candidate.Contains(values);
    case kDoesNotContain:
        return !candidate.Contains(values);
    default:
        return true;
    }
}

// The set is built on first use and kept until InvalidateCurrentValue. It is returned by value, so
// a caller's set outlives a write that drops the cached one.
ValSet MultiOptionFeatureInfo::GetCurrentValues()
{
    if (!m_pCurrentValues) {
        SharedPtr<AttributeValue> current = GetCurrentValue();
        // The specified flag is asked first: a value marked unspecified reads as the unspecified
        // set even if it still carries options.
        std::unique_ptr<ValSet> s = IsCurrentValueSpecified() ? SetOf(current.get()) : nullptr;
        m_pCurrentValues = s ? std::move(s) : std::make_unique<ValSet>(UnspecifiedSet());
    }
    return *m_pCurrentValues;
}

ValSet MultiOptionFeatureInfo::GetSupportedValues()
{
    if (!m_pSupportedValueSet) {
        auto s = std::make_unique<ValSet>(GetHost().GetSupportedOptions(GetFeatureIdWithContext()));
        // An optional feature may also be left without a value, so the unspecified id joins the
        // supported ones; for a required feature it is not added.
        if (!IsRequired())
            s->Add(kUnspecified);
        m_pSupportedValueSet = std::move(s);
    }
    return *m_pSupportedValueSet;
}

// One supported member is enough, so an empty set answers false, whereas AreAllValuesSupported
// answers true for it. A dynamically generated id need not be among the supported options when the
// feature is user definable.
bool MultiOptionFeatureInfo::AreAnyValuesSupported(const ValSet& values)
{
    const ValSet supported = GetSupportedValues();
    for (const ValueId& v : values.GetValues())
        if (supported.Contains(v) || (v.IsDynamicallyGeneratedAttributeId() && IsUserDefinable()))
            return true;
    return false;
}

bool MultiOptionFeatureInfo::AreAllValuesSupported(const ValSet& values)
{
    const ValSet supported = GetSupportedValues();
    for (const ValueId& v : values.GetValues())
        if (!supported.Contains(v) && !(v.IsDynamicallyGeneratedAttributeId() && IsUserDefinable()))
            return false;
    return true;
}

// Both sets are asked for because the current value may hold options the capabilities do not
// offer. For an optional feature the supported set includes the unspecified id, so the given
// values must include it too.
bool MultiOptionFeatureInfo::CoversSupportedAndCurrentValues(const ValSet& values)
{
    return values.Contains(GetSupportedValues()) && values.Contains(GetCurrentValues());
}

// A missing value and the lone unspecified id mean the same here: both are acceptable exactly when
// the feature is not required.
bool MultiOptionFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value)
        return !IsRequired();
    std::unique_ptr<ValSet> s = SetOf(value.get());
    if (!s)
        return false;
    if (s->Contains(kUnspecified) && s->GetSize() == 1)
        return !IsRequired();
    return AreAllValuesSupported(*s);
}

// Besides the supported set, this forgets every restriction and preference recorded by
// constraints, since they were weighed against the old capabilities. A change is posted only for a
// restriction map that held something.
void MultiOptionFeatureInfo::ResetCapabilityStates()
{
    m_pSupportedValueSet.reset();
    if (!m_restrictions.empty()) {
        m_restrictions.clear();
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    }
    if (!m_defaultRestrictions.empty()) {
        m_defaultRestrictions.clear();
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    }
    m_preferences.clear();
    FeatureInfo::ResetCapabilityStates();
}

// Only the cached set goes here; the restrictions and preferences of this class stay, as they
// describe constraints and not the value.
void MultiOptionFeatureInfo::InvalidateCurrentValue()
{
    m_pCurrentValues.reset();
    FeatureInfo::InvalidateCurrentValue();
}

// Without a test value, or with one that is no option or list, there is nothing to compare and the
// condition counts as matching.
int32_t MultiOptionFeatureInfo::EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                  const ConditionOptions& options)
{
    if (!testValue)
        return kMatch;
    std::unique_ptr<ValSet> s = SetOf(testValue.get());
    return s ? EvaluateSetCondition(comparison, *s, options) : kMatch;
}

int32_t MultiOptionFeatureInfo::EvaluateSetCondition(int32_t comparison, const ValSet& values,
                                                     const ConditionOptions& options)
{
    SharedPtr<FeatureInfo> job = GetJobLevelFeatureInfo();
    ValSet compared;
    bool usedJob = false;
    // The job-level set replaces the feature's own only when that state is of the same kind, which
    // the cast relies on, and the options let it stand in.
    if (job && job->GetKind() == E_MULTI_OPTION && JobLevelValueStandsIn(options)) {
        compared = static_cast<MultiOptionFeatureInfo&>(*job).GetCurrentValues();
        usedJob = true;
    } else {
        compared = GetCurrentValues();
    }
    if (comparison != kEqualTo && comparison != kNotEqualTo && comparison != kContains &&
        comparison != kDoesNotContain)
        return kMatch;
    if (!Satisfies(compared, comparison, values))
        return kNoMatch;
    // The job level is reported before immutability is looked at, so a match on a borrowed value
    // is never called settled by this feature. A mismatch returns plain no match, immutable or
    // not.
    if (usedJob)
        return kMatchAtJobLevel;
    return IsImmutable() ? kMatchSettled : kMatch;
}

// Asks whether some value could make the comparison hold, whatever the current one is. The
// negative comparisons are taken as always achievable; the positive ones need every named option
// to be supported, or an optional feature when only "unspecified" is asked for.
bool MultiOptionFeatureInfo::CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                       const ConditionOptions&)
{
    if (comparison == kNotEqualTo || comparison == kDoesNotContain)
        return true;
    std::unique_ptr<ValSet> s = SetOf(testValue.get());
    if (!s)
        return true;
    if (s->GetSize() == 1 && s->Contains(kUnspecified))
        return !IsRequired();
    return AreAllValuesSupported(*s);
}

// Of the requirements the candidate breaks, the lowest trigger priority is returned: with breaches
// at 3 and 5 the answer is 3. Constraints without a priority are passed over, so the result can be
// empty although something blocks.
FeaturePriority MultiOptionFeatureInfo::GetBlockingPriority(const ValSet& candidate, const RequirementMap& map)
{
    FeaturePriority best;
    for (const auto& [constraint, requirement] : map) {
        if (Satisfies(candidate, requirement.comparison, *requirement.values))
            continue;
        FeaturePriority p = constraint->GetTriggerLowestPriority();
        if (!p.IsEmpty() && (best.IsEmpty() || best > p))
            best = p;
    }
    return best;
}

// Sorts a candidate for AttemptToRectifySetCondition: 0 cannot be used, 1 is free, 2 breaks a
// restriction, 3 breaks only a default restriction. The stronger map is tested first, so 3 implies
// that no restriction is broken. For example, {A, B} fulfils "contains {A}", but is class 2 if
// another constraint recorded "does not contain {B}" in m_restrictions.
int32_t MultiOptionFeatureInfo::ClassifyCandidateSet(const ValSet& candidateIn, const ValSet& conditionValues,
                                                     int32_t comparison, int32_t treatment)
{
    ValSet candidate = candidateIn;
    SharedPtr<FeatureInfo> job = GetJobLevelFeatureInfo();
    // With treatment 0 an unspecified candidate is judged by the job-level options. Only the local
    // copy is replaced; the caller still holds the unspecified set and writes that if it wins.
    if (candidate.Contains(kUnspecified) && job && job->GetKind() == E_MULTI_OPTION && treatment == 0) {
        ValSet jobValues = static_cast<MultiOptionFeatureInfo&>(*job).GetCurrentValues();
        if (!jobValues.IsEmpty())
            candidate = jobValues;
    }
    // An unspecified candidate does not go through Satisfies or the two maps. For "equal to {A}"
    // it is class 0 with treatment 1, but with treatment 0 it goes on to the required and
    // restriction tests and is class 1 if the feature is optional and unrestricted.
    if (candidate.Contains(kUnspecified)) {
        if (conditionValues.Contains(kUnspecified)) {
            if (comparison != kEqualTo && comparison != kContains && treatment != 0)
                return 0;
        } else if (comparison != kNotEqualTo && comparison != kDoesNotContain && treatment != 0) {
            return 0;
        }
        if (IsRequired())
            return 0;
        if (IsUnspecifiedRestricted())
            return 2;
        if (IsUnspecifiedLightlyRestricted())
            return 3;
        return 1;
    }
    if (conditionValues.Contains(kUnspecified) && comparison == kEqualTo)
        return 0;
    if (!Satisfies(candidate, comparison, conditionValues))
        return 0;
    for (const auto& [c, r] : m_restrictions)
        if (!Satisfies(candidate, r.comparison, *r.values))
            return 2;
    for (const auto& [c, r] : m_defaultRestrictions)
        if (!Satisfies(candidate, r.comparison, *r.values))
            return 3;
    return 1;
}

// Writes the set to the host and keeps a value for a later rollback. An already recorded previous
// value wins over the value just replaced: after writes from A to B and from B to C, the previous
// value is still A.
void MultiOptionFeatureInfo::WriteBack(const ValSet& values, const ConstraintMkII* constraint, bool recordAsRectifier)
{
    SharedPtr<AttributeValue> old = GetCurrentValue();
    SharedPtr<AttributeValue> oldCopy;
    // The copy is taken before the write, so the value recorded as previous is the one from before
    // it.
    if (old)
        oldCopy = SharedPtr<AttributeValue>(old->ShallowClone().release());
    SharedPtr<AttributeValue> previous = GetPreviousValue();
    const uint32_t number = constraint ? constraint->GetConstraintId() : 0;
    // The lone unspecified id is not written as an option; it turns off the specified flag
    // instead.
    if (values.GetSize() == 1 && values.Contains(kUnspecified))
        GetHost().SetCurrentValueSpecified(GetFeatureIdWithContext(), false, number, false);
    else
        GetHost().SetCurrentOptions(GetFeatureIdWithContext(), *values.GetValuesAsVectorOfValueId(), true, number);
    // The value lives in the host and only a cached set here, so without this the next
    // GetCurrentValues would answer with the set from before the write.
    InvalidateCurrentValue();
    if (recordAsRectifier)
        RecordRectifyingConstraint(constraint);
    if (previous) {
        SetPreviousValue(previous);
    } else if (oldCopy) {
        SetPreviousValue(oldCopy);
    } else {
        // When there was no value at all, an unspecified list is recorded, which SetOf later reads
        // as the unspecified set, so a release can go back to "no value".
        SharedPtr<AttributeValue> empty(new ListOfValues());
        empty->SetIsSpecified(false);
        SetPreviousValue(empty);
    }
}

// Adds the constraint's demand when its condition is wanted as met and takes it out otherwise.
// Type 10 goes to the map that gives class 2, the other type to the one that gives class 3.
void MultiOptionFeatureInfo::RecordRequirement(int32_t wanted, int32_t comparison, const SharedPtr<ValSet>& values,
                                               const ConditionOptions& options, const ConstraintMkII* constraint)
{
    const int32_t type = TypeOf(constraint);
    RequirementMap& map = type == 10 ? m_restrictions : m_defaultRestrictions;
    bool changed = false;
    if (IsMet(wanted)) {
        // An entry the constraint already has is kept as it is, and no change is posted for it;
        // new values take effect only after the old entry has been erased.
        changed = map.emplace(constraint, SetRequirement{comparison, values}).second;
    } else {
        changed = map.erase(constraint) != 0;
    }
    if (changed)
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    const int32_t t = options.GetInterpretedTreatmentOfUnspecified();
    // Unspecified candidates are judged by the base class's sets and not by the maps, so a demand
    // that rules out "no value" must be entered there as well. Examples are "contains {A}" with
    // treatment 1, and "not equal to" the lone unspecified id.
    const bool forbidsUnspecified =
        ((comparison == kEqualTo || comparison == kContains) && !values->Contains(kUnspecified) && t == 1) ||
        (comparison == kNotEqualTo && values->GetSize() == 1 && values->Contains(kUnspecified));
    if (!forbidsUnspecified)
        return;
    if (type == 10) {
        if (IsMet(wanted))
            AddUnspecifiedRestriction(constraint);
        else
            RemoveUnspecifiedRestriction(constraint);
    } else {
        if (IsMet(wanted))
            AddUnspecifiedLightRestriction(constraint);
        else
            RemoveUnspecifiedLightRestriction(constraint);
    }
}

bool MultiOptionFeatureInfo::AttemptToRectifyCondition(int32_t wanted, int32_t comparison,
                                                       const SharedPtr<AttributeValue>& testValue,
                                                       const ConditionOptions& options,
                                                       const ConstraintMkII* constraint, bool recordOnly, bool enforce,
                                                       bool recordAsRectifier, FeaturePriority& blockingPriority)
{
    // Only the two containment comparisons are rectified through this entry; any other answers
    // false with nothing written, recorded or reported as blocking.
    if (comparison != kContains && comparison != kDoesNotContain)
        return false;
    std::unique_ptr<ValSet> s = SetOf(testValue.get());
    SharedPtr<ValSet> values(s ? s.release() : new ValSet());
    return AttemptToRectifySetCondition(wanted, comparison, values, options, constraint, recordOnly, enforce,
                                        recordAsRectifier, blockingPriority);
}

// Records a type 11 constraint's preference, then either undoes the constraint on release or
// searches for a set that fulfils the condition. False means no acceptable set was found;
// blockingPriority is filled in only when the search ends without a free or lightly restricted
// candidate and enforce is off.
bool MultiOptionFeatureInfo::AttemptToRectifySetCondition(int32_t wanted, int32_t comparison,
                                                          const SharedPtr<ValSet>& valuesIn,
                                                          const ConditionOptions& options,
                                                          const ConstraintMkII* constraint, bool recordOnly,
                                                          bool enforce, bool recordAsRectifier,
                                                          FeaturePriority& blockingPriority)
{
    SharedPtr<ValSet> values = valuesIn ? valuesIn : SharedPtr<ValSet>(new ValSet());
    const int32_t type = TypeOf(constraint);
    const bool participates = ParticipatesInTarget(constraint);
    const int32_t treatment = options.GetInterpretedTreatmentOfUnspecified();
    if (participates && type == 11) {
        // An earlier entry of this constraint has to go first, because emplace would keep its old
        // comparison and values.
        RemoveConstraintEffects(constraint, false);
        const bool add = IsMet(wanted);
        const bool onlyUnspecified = values->IsEmpty() || (values->GetSize() == 1 && values->Contains(kUnspecified));
        // A preference for "unspecified" is kept with the base class, so m_preferences only
        // supplies sets that can be tried as candidates.
        if (onlyUnspecified && comparison == kEqualTo) {
            if (add)
                AddUnspecifiedPreference(constraint);
            else
                RemoveUnspecifiedPreference(constraint);
        } else if (add) {
            const bool isNew = m_preferences.emplace(constraint, SetRequirement{comparison, values}).second;
            if (isNew && treatment == 0 && !onlyUnspecified)
                AddUnspecifiedPreference(constraint);
        } else {
            m_preferences.erase(constraint);
            if (treatment == 0)
                RemoveUnspecifiedPreference(constraint);
        }
    }
    // Recording comes after the search, so a constraint new to the map is not measured against its
    // own demand. Type 11 is left out because its preference was entered above. The answer is true
    // whether or not anything was recorded.
    const auto finish = [&]() {
        if (participates && !(recordAsRectifier && recordOnly) && (type == 10 || type == 12))
            RecordRequirement(wanted, comparison, values, options, constraint);
        return true;
    };
    if (recordOnly)
        return finish();
    if (wanted == kConditionRelease) {
        // The constraint's own records go first; otherwise its own restriction could make the
        // previous value look blocked.
        RemoveConstraintEffects(constraint, false);
        SharedPtr<FeatureInfo> context = GetContextFeatureInfo();
        SharedPtr<AttributeValue> previous = GetPreviousValue();
        // A rollback needs a specified context (or none), a constraint with rollback 50, a
        // recorded previous value and no change to the feature in this cycle, so that a newer
        // change is not overwritten.
        if ((!context || context->IsCurrentValueSpecified()) && constraint && constraint->GetRollback() == 50 &&
            previous && !WasChangedInCycle()) {
            bool preferredElsewhere = IsUnspecifiedPreferred();
            const ValSet current = GetCurrentValues();
            // If the current value suits the preference of another constraint, it stays, even
            // though the constraint that is being released may have caused it.
            for (const auto& [c, r] : m_preferences)
                if (c != constraint && Satisfies(current, r.comparison, *r.values))
                    preferredElsewhere = true;
            std::unique_ptr<ValSet> prev = SetOf(previous.get());
            // The previous set comes back only if it is free under the inverted condition. When
            // "contains {A}" is released, an unrestricted {B} is restored, but {A, B} is not,
            // since it would still fulfil the condition.
            if (!preferredElsewhere && prev &&
                ClassifyCandidateSet(*prev, *values, InvertComparison(comparison),
                                     InvertTreatmentOfUnspecified(treatment)) == 1 &&
                *prev != current)
                WriteBack(*prev, constraint, false);
        }
        return finish();
    }
    int32_t cmp = comparison;
    int32_t t = treatment;
    // Wanting a condition not met is searched for as its opposite being met. The original pair is
    // left alone because finish still hands it to RecordRequirement.
    if (wanted == kConditionNotMet) {
        cmp = InvertComparison(cmp);
        t = InvertTreatmentOfUnspecified(t);
    }
    // The order of this list is the order of choice, since the first free candidate wins: the
    // constraint's alternate value, the preferences, the previous value, what remains of the
    // current one, the defaults, then unspecified.
    std::vector<ValSet> candidates;
    if (SharedPtr<const AttributeValue> preferred = options.GetPreferredAlternateValue())
        if (std::unique_ptr<ValSet> s = SetOf(preferred.get()))
            candidates.push_back(*s);
    for (const auto& [c, r] : m_preferences)
        candidates.push_back(*r.values);
    if (std::unique_ptr<ValSet> s = SetOf(GetPreviousValue().get()))
        candidates.push_back(*s);
    // This keeps as much of the current value as possible: {A, B, C} without {B} offers {A, C}. An
    // empty remainder is not offered, as the unspecified set at the end covers it.
    if (cmp == kDoesNotContain) {
        ValSet rest = GetCurrentValues();
        rest.RemoveSet(*values);
        if (!rest.IsEmpty())
            candidates.push_back(rest);
    }
    if (std::unique_ptr<ValSet> s = SetOf(GetDefaultValue().get()))
        candidates.push_back(*s);
    if (std::unique_ptr<ValSet> s = SetOf(GetSupplementalDefaultValue().get()))
        candidates.push_back(*s);
    // Being last, "no value" is taken as a free choice only when nothing before it was free.
    candidates.push_back(UnspecifiedSet());
    std::unique_ptr<ValSet> chosen, blocked, light;
    FeaturePriority blockedPriority, lightPriority;
    for (const ValSet& c : candidates) {
        const int32_t cls = ClassifyCandidateSet(c, *values, cmp, t);
        const bool unspecified = c.Contains(kUnspecified);
        if (cls == 1) {
            chosen = std::make_unique<ValSet>(c);
            break;
        }
        if (cls == 2) {
            FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedRestrictions())
                                            : GetBlockingPriority(c, m_restrictions);
            // Among blocked candidates the one with the highest blocking priority is kept, and the
            // earlier one on a tie: of two blocked at 3 and 5, the second stays. The lightly
            // restricted ones below follow the same rule.
            if (!blocked || p > blockedPriority) {
                blocked = std::make_unique<ValSet>(c);
                blockedPriority = p;
            }
        } else if (cls == 3) {
            FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedLightRestrictions())
                                            : GetBlockingPriority(c, m_defaultRestrictions);
            if (!light || p > lightPriority) {
                light = std::make_unique<ValSet>(c);
                lightPriority = p;
            }
        }
    }
    if (!chosen) {
        if (light) {
            // A type 12 constraint whose priority is greater than that of the light restriction
            // does not override it. Its demand is still recorded, the value stays, and
            // blockingPriority is not set.
            if (type == 12 && constraint->GetTriggerLowestPriority() > lightPriority) {
                RecordRequirement(wanted, comparison, values, options, constraint);
                return false;
            }
            chosen = std::move(light);
        } else if (!enforce) {
            // The priority stays empty when every candidate was class 0, as then no restriction
            // stood in the way.
            blockingPriority = blockedPriority;
            return false;
        } else {
            // Enforcing overrides restrictions: the best blocked set is written, or the
            // unspecified one if no candidate even reached class 2.
            chosen = blocked ? std::move(blocked) : std::make_unique<ValSet>(UnspecifiedSet());
        }
    }
    // An unchanged value is not written, which also leaves the previous value and the rectifying
    // constraint as they were.
    if (*chosen != GetCurrentValues())
        WriteBack(*chosen, constraint, recordAsRectifier);
    return finish();
}

// Takes out what the constraint recorded but leaves the value alone; going back to the previous
// value is the business of the release branch in AttemptToRectifySetCondition.
void MultiOptionFeatureInfo::RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet)
{
    if (!MayRemoveConstraintEffects(constraint, onlyWhenTriggerNotMet))
        return;
    if (m_restrictions.erase(constraint))
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    if (m_defaultRestrictions.erase(constraint))
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    m_preferences.erase(constraint);
    RemoveUnspecifiedPreference(constraint);
    FeatureInfo::RemoveConstraintEffects(constraint, onlyWhenTriggerNotMet);
}

// ---- ContextFeatureInfo ----------------------------------------------------------------------

ContextFeatureInfo::ContextFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
    : FeatureInfo(E_CONTEXT, feature, engine)
{
}

uint32_t ContextFeatureInfo::GetListItemCount()
{
    const SettingId& setting = GetFeatureIdWithContext().GetSetting();
    // Only the list itself has a count; a setting whose leaf is one item of a list answers 0.
    const bool isList = setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES &&
                        GetFeatureIdWithContext().GetLeafAttributeId().GetAttributeIdType() !=
                            AttributeId::E_LIST_OF_VALUES_ITEM_ID;
    if (!isList)
        return 0;
    if (!m_pItemCount)
        m_pItemCount = std::make_unique<uint32_t>(GetHost().GetNumberOfCurrentListItems(GetFeatureIdWithContext()));
    // This copy is not reset by InvalidateCurrentValue, so the last count read is still there
    // after the cached one is gone.
    m_uLastItemCount = *m_pItemCount;
    return *m_pItemCount;
}

// A context has no value of its own to choose, so "unspecified" is the only acceptable one, and
// only when the feature is not required.
bool ContextFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value || IsUnspecifiedMarker(value.get()))
        return !IsRequired();
    return false;
}

int32_t ContextFeatureInfo::EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                              const ConditionOptions& options)
{
    const int32_t answer = EvaluateUnspecifiedComparison(comparison, testValue, options);
    // A comparison that the unspecified rules cannot decide does not hold the constraint back.
    return answer == kUndecided ? kMatch : answer;
}

// The only thing to rectify here is whether the context is specified. A false answer leaves the
// value and the restrictions alone, but a type 11 preference has been processed by then.
bool ContextFeatureInfo::AttemptToRectifyCondition(int32_t wanted, int32_t comparison,
                                                   const SharedPtr<AttributeValue>& testValue,
                                                   const ConditionOptions&, const ConstraintMkII* constraint,
                                                   bool recordOnly, bool enforce, bool recordAsRectifier,
                                                   FeaturePriority& blockingPriority)
{
    const int32_t type = TypeOf(constraint);
    const bool participates = ParticipatesInTarget(constraint);
    if (participates && type == 11) {
        RemoveConstraintEffects(constraint, false);
        if (IsMet(wanted)) {
            m_preferredBy.insert(constraint);
            if (comparison == kEqualTo && IsUnspecifiedMarker(testValue.get()))
                AddUnspecifiedPreference(constraint);
        } else {
            m_preferredBy.erase(constraint);
            RemoveUnspecifiedPreference(constraint);
        }
    }
    if (!recordOnly) {
        SharedPtr<FeatureInfo> context = GetContextFeatureInfo();
        const uint32_t number = constraint ? constraint->GetConstraintId() : 0;
        if (wanted == kConditionRelease) {
            SharedPtr<AttributeValue> previous = GetPreviousValue();
            if ((!context || context->IsCurrentValueSpecified()) && constraint && constraint->GetRollback() == 50 &&
                previous && !WasChangedInCycle() && previous->IsSpecified() != IsCurrentValueSpecified()) {
                // The guard lives to the end of this block, so deferred notifications wait until
                // the cached value has been dropped.
                std::unique_ptr<DeferSettingsNotifications> defer = GetHost().GetDeferSettingsNotificationsAutoPtr();
                GetHost().SetCurrentValueSpecified(GetFeatureIdWithContext(), previous->IsSpecified(), number, true);
                InvalidateCurrentValue();
            }
        } else {
            // EQUAL_TO "unspecified" met means unspecified.
            const bool marker = IsUnspecifiedMarker(testValue.get());
            // With any other test value the sense is turned round: "equal to X" met needs a
            // specified context. "Not equal to unspecified" met gives false here and so also asks
            // for specified.
            bool wantUnspecified = IsMet(wanted) == (comparison == kEqualTo);
            if (!marker)
                wantUnspecified = !wantUnspecified;
            const bool specifiedNow = IsCurrentValueSpecified();
            // Equal flags mean that the state is the opposite of the wanted one: specified now and
            // unspecified wanted, or the reverse. Otherwise nothing is written.
            if (specifiedNow == wantUnspecified) {
                bool blocked = false;
                if (wantUnspecified) {
                    // A required feature cannot be made unspecified even when enforcing, and no
                    // blocking priority is reported for it.
                    if (IsRequired())
                        return false;
                    // A light restriction only holds back type 12; other types pass over it.
                    // Enforcing passes over both kinds.
                    if (IsUnspecifiedRestricted() || (IsUnspecifiedLightlyRestricted() && type == 12)) {
                        const ConstraintSet& set =
                            IsUnspecifiedRestricted() ? GetUnspecifiedRestrictions() : GetUnspecifiedLightRestrictions();
                        if (!enforce) {
                            blockingPriority = GetSetBlockingPriority(set);
                            blocked = true;
                        }
                    }
                }
                if (blocked)
                    return false;
                SharedPtr<AttributeValue> old = GetCurrentValue();
                SharedPtr<AttributeValue> oldCopy;
                if (old)
                    oldCopy = SharedPtr<AttributeValue>(old->ShallowClone().release());
                GetHost().SetCurrentValueSpecified(GetFeatureIdWithContext(), !wantUnspecified, number, true);
                InvalidateCurrentValue();
                if (recordAsRectifier)
                    RecordRectifyingConstraint(constraint);
                if (oldCopy)
                    SetPreviousValue(oldCopy);
            }
        }
    }
    // This must follow the write above, since InvalidateCurrentValue clears the sets of
    // constraints that restrict "specified". It also runs when only recording was asked for.
    if (participates && (type == 10 || type == 12)) {
        const bool add = IsMet(wanted);
        if (comparison == kEqualTo) {
            // "Equal to" is entered as a restriction on being specified, any other comparison as
            // one on being unspecified. A change is posted only if the set really changed.
            ConstraintSet& set = type == 10 ? m_specifiedRestrictedBy : m_specifiedLightlyRestrictedBy;
            if (AddOrRemove(set, constraint, add, 0))
                PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
        } else if (type == 10) {
            if (add)
                AddUnspecifiedRestriction(constraint);
            else
                RemoveUnspecifiedRestriction(constraint);
        } else {
            if (add)
                AddUnspecifiedLightRestriction(constraint);
            else
                RemoveUnspecifiedLightRestriction(constraint);
        }
    }
    return true;
}

void ContextFeatureInfo::RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet)
{
    if (!MayRemoveConstraintEffects(constraint, onlyWhenTriggerNotMet))
        return;
    // Both erasures are done before the test: written inside the condition, the second would be
    // skipped whenever the first found something. One change is posted for the two.
    const bool a = m_specifiedRestrictedBy.erase(constraint) != 0;
    const bool b = m_specifiedLightlyRestrictedBy.erase(constraint) != 0;
    if (a || b)
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    m_preferredBy.erase(constraint);
    FeatureInfo::RemoveConstraintEffects(constraint, onlyWhenTriggerNotMet);
}

void ContextFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>&,
                                                const ConditionOptions&, const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30)
        return;
    // Asking for support first keeps a feature that is already gone from being removed twice. The
    // states derived from the capabilities are then reset, as they still describe the feature as
    // present.
    if (comparison == kEqualTo && IsSupported()) {
        GetHost().RemoveFeature(GetFeatureIdWithContext());
        ResetCapabilityStatesAndPriority();
    } else if (comparison == kNotEqualTo && !IsRequired()) {
        // Having to be specified is expressed as a capability by making the feature required in
        // its parent, unless it is so already.
        GetHost().AddToParentsRequiredFeatures(GetFeatureIdWithContext());
    }
}

// Unlike in the option-set state, dropping the value here also clears the constraints recorded in
// this class, and no change is posted for them.
void ContextFeatureInfo::InvalidateCurrentValue()
{
    m_pItemCount.reset();
    m_specifiedRestrictedBy.clear();
    m_specifiedLightlyRestrictedBy.clear();
    m_preferredBy.clear();
    FeatureInfo::InvalidateCurrentValue();
}
