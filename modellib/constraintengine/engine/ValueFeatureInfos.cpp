/*
 * Evaluates, restricts and rectifies features whose value is an integer, a dimension, a string,
 * bytes, a date-time or a boolean. The base class runs the common flow: it compares a condition
 * through the kind's KindMatch, and to rectify one it classifies candidate values, writes the
 * chosen one through the host and then records the constraint's requirement. Three maps keyed by
 * constraint (restrictions, default restrictions, preferences) carry what one constraint demands
 * into the classification done for the next. Integers and dimensions search by narrowing ranges,
 * the simple kinds by trying a short list of candidates. Ranges fetched from the host are cached,
 * so a capability change has to be followed by ResetCapabilityStates.
 */
#include "modellib/constraintengine/engine/ValueFeatureInfos.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"

using namespace FeatureInfoCodes;
using AVK = AttributeValueKinds;

namespace {

// Stands for "no value" wherever a requirement or a candidate needs an object. A new one is made
// per call, so it has to be recognised by its type or id and not by its address.
SharedPtr<const AttributeValue> Marker()
{
    return SharedPtr<const AttributeValue>(new OptionValue(ValueId(DataModelIds::VALUE_UNSPECIFIED)));
}

// Looks at the type alone: an option value passes whatever its id, and null gives false. Code that
// must also treat null as "no value" tests for it separately.
bool IsOption(const AttributeValue* v)
{
    return v && v->GetAttributeValueType() == AVK::AVTE_OPTION;
}

// The integer of a value (a range: its lower bound).
bool IntOf(const AttributeValue& v, int64_t& out)
{
    if (v.GetAttributeValueType() == AVK::AVTE_INTEGER) {
        out = static_cast<const IntegerValue&>(v).GetValue();
        return true;
    }
    if (v.GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        out = static_cast<const RangeOfIntegerValue&>(v).GetLowerBound();
        return true;
    }
    // `out` keeps what the caller put there. KindMatch and IsSettledValue ignore the result and
    // rely on their preset 0.
    return false;
}

// A comparison outside the six gives true, so a requirement that carries one blocks nothing.
// KindMatch filters such comparisons out before it calls this.
bool IntegerCompare(int64_t a, int32_t comparison, int64_t b)
{
    switch (comparison) {
    case kEqualTo: return a == b;
    case kNotEqualTo: return a != b;
    case kLessThan: return a < b;
    case kGreaterThan: return a > b;
    case kLessThanOrEqualTo: return a <= b;
    case kGreaterThanOrEqualTo: return a >= b;
    default: return true;
    }
}

// The counterpart of IntOf: a range stands for its lower bound, and on false `out` is left as it
// was.
bool DimOf(const AttributeValue& v, Dimension& out)
{
    if (v.GetAttributeValueType() == AVK::AVTE_DIMENSION) {
        out = static_cast<const DimensionValue&>(v).GetValue();
        return true;
    }
    if (v.GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION) {
        out = static_cast<const RangeOfDimensionValue&>(v).GetLowerBound();
        return true;
    }
    return false;
}

// A whole number of the unit, rounded with 0.499999.
double Whole(const Dimension& d, Dimension::UnitsEnum unit)
{
    return d.GetDoubleValue(unit, 0, 0.499999);
}

}  // namespace

// ---- ValueBaseFeatureInfo --------------------------------------------------------------------

SharedPtr<AttributeValue> ValueBaseFeatureInfo::ComparedValue(const ConditionOptions& options, bool& usedJob)
{
    // Cleared first because EvaluateCondition reads the flag to tell a match at job level from a
    // match on the feature's own value.
    usedJob = false;
    SharedPtr<FeatureInfo> job = GetJobLevelFeatureInfo();
    if (job && JobLevelValueStandsIn(options)) {
        usedJob = true;
        return job->GetCurrentValue();
    }
    return GetCurrentValue();
}

// Comparisons that involve an unspecified value are decided first; kUndecided lets the comparison
// of actual values go on. KindMatch then answers 1 for a match, 0 for none and a negative number
// when the kind cannot judge the comparison, and a match is refined into job-level, settled or
// plain.
int32_t ValueBaseFeatureInfo::EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                const ConditionOptions& options)
{
    const int32_t first = EvaluateUnspecifiedComparison(comparison, testValue, options);
    if (first != kUndecided)
        return first;
    bool usedJob = false;
    SharedPtr<AttributeValue> compared = ComparedValue(options, usedJob);
    const int32_t match = KindMatch(compared.get(), comparison, testValue.get());
    // A comparison the kind cannot judge, such as less-than on a string, counts as met, but is not
    // reported as settled or as met at job level.
    if (match < 0)
        return kMatch;
    if (match == 0)
        return kNoMatch;
    // Tested before the settled check, because IsSettledValue looks at this feature's own ranges
    // and immutability, which say nothing about a value taken from the job level.
    if (usedJob)
        return kMatchAtJobLevel;
    return IsSettledValue(compared.get()) ? kMatchSettled : kMatch;
}

bool ValueBaseFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    // Having no value is supported exactly when the feature is not required.
    if (!value || !value->IsSpecified() || IsUnspecifiedMarker(value.get()))
        return !IsRequired();
    // Demands the kind's own type, so a range of integers or dimensions would fail here. That is
    // why those two kinds override this method.
    if (value->GetAttributeValueType() != GetValueSyntax())
        return false;
    return IsCandidateSupported(*value);
}

// Posts a change for each of the two restriction maps that held something. Preferences go without
// one: ClassifyAgainstRequirements does not read them, so dropping them blocks or frees no value.
void ValueBaseFeatureInfo::ResetCapabilityStates()
{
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

// Takes one constraint's entries out of the three maps and then lets the base class drop what it
// holds. The maps are keyed by raw pointers that are dereferenced later (GetBlockingPriority asks
// the constraint for its priority), so a constraint must not die while an entry of it remains.
void ValueBaseFeatureInfo::RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet)
{
    if (!MayRemoveConstraintEffects(constraint, onlyWhenTriggerNotMet))
        return;
    // erase returns the number of entries removed, so a change is posted only when the constraint
    // really had one.
    if (m_restrictions.erase(constraint))
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    if (m_defaultRestrictions.erase(constraint))
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    m_preferences.erase(constraint);
    FeatureInfo::RemoveConstraintEffects(constraint, onlyWhenTriggerNotMet);
}

// Handles the removal that concerns having a value at all. The integer, dimension and boolean
// versions deal with actual test values themselves and hand the unspecified case down to here.
void ValueBaseFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                  const ConditionOptions&, const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30 || !IsUnspecifiedMarker(testValue.get()))
        return;
    // "Equal to unspecified" leaves the feature no value to take, so the feature itself is removed
    // and its recorded states go with it. "Not equal to unspecified" makes it required by its
    // parent. The IsSupported and IsRequired tests keep a repeated call from asking the host
    // again.
    if (comparison == kEqualTo && IsSupported()) {
        GetHost().RemoveFeature(GetFeatureIdWithContext());
        ResetCapabilityStatesAndPriority();
    } else if (comparison == kNotEqualTo && !IsRequired()) {
        GetHost().AddToParentsRequiredFeatures(GetFeatureIdWithContext());
    }
}

// Tells whether requirement `r` rules out the actual value `v`. A requirement without an actual
// value blocks under kEqualTo, since it demands no value, and blocks nothing under another
// comparison. Otherwise the kind's RequirementHolds decides, and as that answers true for what it
// cannot compare, such a requirement does not block.
bool ValueBaseFeatureInfo::RequirementBlocks(const AttributeValue& v, const Requirement& r)
{
    if (!r.value || IsOption(r.value.get()))
        return r.comparison == kEqualTo;
    return !RequirementHolds(v, r.comparison, *r.value);
}

// Gives 0 for a free value, 1 for one blocked by a restriction and 2 for one blocked by default
// restrictions alone. The restrictions are walked first, so a value blocked by both reports 1.
int32_t ValueBaseFeatureInfo::ClassifyAgainstRequirements(const AttributeValue& value)
{
    for (const auto& [c, r] : m_restrictions)
        if (RequirementBlocks(value, r))
            return 1;
    for (const auto& [c, r] : m_defaultRestrictions)
        if (RequirementBlocks(value, r))
            return 2;
    return 0;
}

// Gives the lowest trigger priority among the constraints that block the value, or an empty
// priority when none does. With blockers whose priorities order as 3 and 5 the result is 3.
// TryCandidate compares these results between candidates and keeps the candidate with the
// greatest.
FeaturePriority ValueBaseFeatureInfo::GetBlockingPriority(const AttributeValue& value, const RequirementMap& map)
{
    FeaturePriority best;
    for (const auto& [c, r] : map) {
        if (!RequirementBlocks(value, r))
            continue;
        FeaturePriority p = c->GetTriggerLowestPriority();
        if (best.IsEmpty() || best > p)
            best = p;
    }
    return best;
}

// The asking constraint's own preference is skipped, so that its release is not held up by itself.
// Preferences without an actual value are skipped too; for an unspecified current value the caller
// asks IsUnspecifiedPreferred instead.
bool ValueBaseFeatureInfo::IsCurrentValuePreferredElsewhere(const ConstraintMkII* constraint)
{
    SharedPtr<AttributeValue> current = GetCurrentValue();
    if (!current)
        return false;
    for (const auto& [c, r] : m_preferences) {
        if (c == constraint || !r.value || IsOption(r.value.get()))
            continue;
        if (PreferenceHolds(*current, r.comparison, *r.value))
            return true;
    }
    return false;
}

// Rates a candidate for the comparison: 0 unusable, 1 allowed, 2 blocked by a restriction, 3
// blocked by default restrictions alone. Callers write on 1, may override 2 when enforcing, and
// keep 3 as the milder fallback. The candidate is taken by value because it may be swapped for the
// job-level value below.
int32_t ValueBaseFeatureInfo::ClassifyCandidateValue(SharedPtr<const AttributeValue> candidate,
                                                     const SharedPtr<const AttributeValue>& testValue,
                                                     int32_t comparison, int32_t treatment)
{
    if (!candidate)
        return 0;
    const bool unspecified = IsOption(candidate.get()) || !candidate->IsSpecified();
    SharedPtr<FeatureInfo> job = GetJobLevelFeatureInfo();
    // Under treatment 0 an unspecified candidate is judged by the job level's value when that is
    // specified. The swap stays local: the caller still holds the unspecified candidate, and that
    // is what it would write.
    if (unspecified && job && treatment == 0) {
        if (SharedPtr<AttributeValue> jobValue = job->GetCurrentValue())
            if (jobValue->IsSpecified())
                candidate = jobValue;
    }
    if (IsOption(candidate.get()) || !candidate->IsSpecified()) {
        const bool testIsMarker = !testValue || IsUnspecifiedMarker(testValue.get());
        // Having no value answers two questions directly: "equal to unspecified" and "not equal
        // to" some actual value. For other comparisons it is considered only under treatment 0.
        const bool asksUnspecified = (comparison == kEqualTo && testIsMarker) ||
                                     (comparison == kNotEqualTo && testValue && !testIsMarker &&
                                      testValue->IsSpecified());
        if (asksUnspecified || treatment == 0) {
            // The order matters: a required feature cannot go without a value at all, and a
            // restriction outranks a light one when both are recorded.
            if (IsRequired())
                return 0;
            if (IsUnspecifiedRestricted())
                return 2;
            if (IsUnspecifiedLightlyRestricted())
                return 3;
            return 1;
        }
        return 0;
    }
    // The candidate must be of the kind's own type, except that integer and dimension features
    // also take a range of their type.
    if (candidate->GetAttributeValueType() != GetValueSyntax() &&
        !(GetValueSyntax() == AVK::AVTE_INTEGER && candidate->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) &&
        !(GetValueSyntax() == AVK::AVTE_DIMENSION &&
          candidate->GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION))
        return 0;
    // Without an actual test value, "equal to" asks for no value, which a specified candidate
    // cannot be. Another comparison puts no further demand on it.
    if (!testValue || IsOption(testValue.get())) {
        if (comparison == kEqualTo)
            return 0;
    } else if (!CandidateMeets(*candidate, comparison, *testValue)) {
        return 0;
    }
    if (!IsCandidateSupported(*candidate))
        return 0;
    // Shifts the result of ClassifyAgainstRequirements by one (0, 1, 2 become 1, 2, 3), because 0
    // already means unusable here.
    switch (ClassifyAgainstRequirements(*candidate)) {
    case 0: return 1;
    case 1: return 2;
    default: return 3;
    }
}

// Tries one candidate in a search. True means class 1, with the candidate put in `accepted`, and
// the caller stops. A blocked candidate is remembered as the restriction or the default fallback
// instead, and the search goes on. Null is refused, so callers may pass values that might not
// exist.
bool ValueBaseFeatureInfo::TryCandidate(const SharedPtr<const AttributeValue>& candidate,
                                        const SharedPtr<const AttributeValue>& testValue,
                                        SharedPtr<const AttributeValue>& accepted,
                                        SharedPtr<const AttributeValue>& restrictionFallback,
                                        SharedPtr<const AttributeValue>& defaultFallback,
                                        FeaturePriority& restrictionPriority, FeaturePriority& defaultPriority,
                                        int32_t comparison, int32_t treatment, int32_t* seenClass)
{
    if (!candidate)
        return false;
    const int32_t cls = ClassifyCandidateValue(candidate, testValue, comparison, treatment);
    // Keeps the highest blocked class met so far over the candidates of one search; classes 0 and
    // 1 leave it alone.
    if (seenClass && cls > 1 && (*seenClass < cls))
        *seenClass = cls;
    const bool unspecified = IsOption(candidate.get()) || !candidate->IsSpecified();
    if (cls == 1) {
        accepted = candidate;
        return true;
    }
    if (cls == 2) {
        FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedRestrictions())
                                        : GetBlockingPriority(*candidate, m_restrictions);
        // The comparison is strict, so the earlier candidate wins a tie: after candidates blocked
        // at priorities 2, 5 and 5, the second one is the fallback.
        if (!restrictionFallback || p > restrictionPriority) {
            restrictionFallback = candidate;
            restrictionPriority = p;
        }
    } else if (cls == 3) {
        FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedLightRestrictions())
                                        : GetBlockingPriority(*candidate, m_defaultRestrictions);
        if (!defaultFallback || p > defaultPriority) {
            defaultFallback = candidate;
            defaultPriority = p;
        }
    }
    return false;
}

// Sorts out a result 2 of a range search that took the default restrictions into account. The
// search is run again without them: 1 now means that default restrictions alone stood in the way,
// 2 that a restriction does. With the range 1..10, a restriction "at most 5", a default
// restriction "at most 3" and "equal to 4" asked, the first search gives 2 and the second gives 1
// with 4, which becomes the default fallback.
void ValueBaseFeatureInfo::ConsiderRangeFallbackCandidate(int32_t findResult,
                                                          const SharedPtr<const AttributeValue>& testValue,
                                                          int32_t comparison, const ConditionOptions& options,
                                                          FeaturePriority& restrictionPriority,
                                                          SharedPtr<const AttributeValue>& restrictionFallback,
                                                          SharedPtr<const AttributeValue>& defaultFallback)
{
    if (findResult != 2)
        return;
    SharedPtr<const AttributeValue> found;
    const int32_t again = FindAllowedValue(testValue, comparison, options, found, false);
    if (again == 1) {
        // A default fallback found among the earlier candidates keeps its place.
        if (!defaultFallback)
            defaultFallback = found;
    } else if (again == 2 && found) {
        FeaturePriority p = GetBlockingPriority(*found, m_restrictions);
        if (!restrictionFallback || p > restrictionPriority) {
            restrictionFallback = found;
            restrictionPriority = p;
        }
    }
}

// For kinds whose search tells the two sorts of blocking apart itself: result 2 competes for the
// restriction fallback and 3 for the default one, by the priority rule of TryCandidate. A null
// candidate is not stored, because the caller dereferences the fallback it picks.
void ValueBaseFeatureInfo::ConsiderFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>&,
                                                     int32_t, const ConditionOptions&,
                                                     const SharedPtr<const AttributeValue>& candidate,
                                                     FeaturePriority& restrictionPriority,
                                                     SharedPtr<const AttributeValue>& restrictionFallback,
                                                     FeaturePriority& defaultPriority,
                                                     SharedPtr<const AttributeValue>& defaultFallback)
{
    const bool unspecified = !candidate || IsOption(candidate.get()) || !candidate->IsSpecified();
    if (findResult == 2) {
        FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedRestrictions())
                                        : GetBlockingPriority(*candidate, m_restrictions);
        if (candidate && (!restrictionFallback || p > restrictionPriority)) {
            restrictionFallback = candidate;
            restrictionPriority = p;
        }
    } else if (findResult == 3) {
        FeaturePriority p = unspecified ? GetSetBlockingPriority(GetUnspecifiedLightRestrictions())
                                        : GetBlockingPriority(*candidate, m_defaultRestrictions);
        if (candidate && (!defaultFallback || p > defaultPriority)) {
            defaultFallback = candidate;
            defaultPriority = p;
        }
    }
}

// Writes a value through the host and looks after the previous value that a later release goes
// back to. With `keepPrevious` the value written is itself the one being restored: it goes out as
// it is, and the previous value is not touched.
void ValueBaseFeatureInfo::Write(const SharedPtr<const AttributeValue>& valueIn, const ConstraintMkII* constraint,
                                 bool markRectifying, bool keepPrevious)
{
    // A feature holds one value and not a range, so a range is reduced to its lower bound before
    // it is written.
    SharedPtr<const AttributeValue> value = keepPrevious ? valueIn : CollapseRangeValue(valueIn);
    SharedPtr<AttributeValue> old = GetCurrentValue();
    // The old value is cloned before the write, so that the copy keeps its content whatever
    // happens to the current value's object.
    SharedPtr<AttributeValue> oldCopy;
    if (old)
        oldCopy = SharedPtr<AttributeValue>(old->ShallowClone().release());
    SharedPtr<AttributeValue> previous = GetPreviousValue();
    GetHost().SetCurrentValue(GetFeatureIdWithContext(), *value, constraint ? constraint->GetConstraintId() : 0);
    // Must follow the host's write directly, so that later reads see the new value and not the one
    // held before.
    InvalidateCurrentValue();
    if (markRectifying)
        RecordRectifyingConstraint(constraint);
    if (keepPrevious)
        return;
    // A previous value that is already remembered is put back, so a chain of writes keeps the
    // value from before the first. Going from 5 to 7 stores 5, and going on to 9 stores 5 again,
    // so a release returns to 5 and not to 7.
    if (previous)
        SetPreviousValue(previous);
    else if (oldCopy)
        SetPreviousValue(oldCopy);
    else
        SetPreviousValue(NewUnspecifiedValue());
}

// Adds the constraint's requirement to `map` when `state` is kConditionMet and takes it out for
// another state. Both directions run through the same tests on comparison and treatment, so what
// was added under given options is found again on removal. `constraint` must not be null.
void ValueBaseFeatureInfo::RecordRequirement(int32_t state, int32_t comparison,
                                             const SharedPtr<const AttributeValue>& testValue,
                                             const ConditionOptions& options, const ConstraintMkII* constraint,
                                             RequirementMap& map)
{
    // Type 10 uses the full unspecified restrictions and other types the light ones. The map
    // passed in has to agree with that: m_restrictions for type 10, m_defaultRestrictions
    // otherwise.
    const bool light = TypeOf(constraint) != 10;
    const int32_t behaviour = constraint->GetDisableBehavior();
    bool disables = behaviour == 21 || behaviour == 22 || behaviour == 23;
    const int32_t treatment = options.GetInterpretedTreatmentOfUnspecified();
    const bool add = state == kConditionMet;
    const auto unspecifiedRestriction = [&](bool on) {
        if (light) {
            if (on)
                AddUnspecifiedLightRestriction(constraint);
            else
                RemoveUnspecifiedLightRestriction(constraint);
        } else {
            if (on)
                AddUnspecifiedRestriction(constraint);
            else
                RemoveUnspecifiedRestriction(constraint);
        }
    };
    if (testValue && !IsOption(testValue.get())) {
        // Demanding one particular value under treatment 1 leaves the user no choice, so it
        // disables the feature whatever the constraint's disable behaviour says.
        if (comparison == kEqualTo && treatment == 1)
            disables = true;
        if (add) {
            // emplace keeps an entry that is already there: recording the same constraint again
            // neither changes its requirement nor posts a change. To replace a requirement, the
            // old one must be removed first.
            if (map.emplace(constraint, Requirement{comparison, testValue}).second)
                PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
            // Under treatment 1 no value does not meet the comparison, so it is ruled out as well.
            // The exception is kNotEqualTo, which having no value satisfies.
            if (comparison != kNotEqualTo && treatment == 1)
                unspecifiedRestriction(true);
        } else {
            if (map.erase(constraint))
                PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
            if (comparison != kNotEqualTo && treatment == 1)
                unspecifiedRestriction(false);
        }
    } else if (comparison == kEqualTo) {
        if (add) {
            // The marker goes in for a null test value; RequirementBlocks then blocks every actual
            // value for this entry.
            if (map.emplace(constraint, Requirement{comparison, testValue ? testValue : Marker()}).second)
                PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
            AddDisablingConstraint(constraint);
            // Returns here because the constraint has just been added as disabling; the common
            // step at the end could add it a second time.
            return;
        }
        if (map.erase(constraint))
            PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
        RemoveDisablingConstraint(constraint);
    } else {
        // Here the condition asks that there be a value, whichever it is. No actual value is
        // blocked, so nothing goes into the map and just the unspecified state is restricted.
        unspecifiedRestriction(add);
    }
    if (disables) {
        if (add)
            AddDisablingConstraint(constraint);
        else
            RemoveDisablingConstraint(constraint);
    }
}

// Tries to bring the feature to `wanted`: record preferences, stop if only recording, handle a
// release, take the one value the condition names, or search for a fitting one. True means the
// request was carried through and its requirement recorded where that applies. False means no
// value was written, and `blocking` is then set only if restrictions stood in the way and
// `enforce` was off.
bool ValueBaseFeatureInfo::AttemptToRectifyCondition(int32_t wanted, int32_t comparison,
                                                     const SharedPtr<AttributeValue>& testValueIn,
                                                     const ConditionOptions& options,
                                                     const ConstraintMkII* constraint, bool recordOnly, bool enforce,
                                                     bool markRectifying, FeaturePriority& blocking)
{
    const SharedPtr<const AttributeValue> testValue = testValueIn;
    const int32_t type = TypeOf(constraint);
    const int32_t treatment = options.GetInterpretedTreatmentOfUnspecified();
    const bool participates = ParticipatesInTarget(constraint);
    const bool testIsMarker = !testValue || IsOption(testValue.get());
    // 1. Preferences.
    if (participates && type == 11) {
        // The constraint's old entries go first, because emplace below would otherwise keep an
        // outdated requirement.
        RemoveConstraintEffects(constraint, false);
        const int32_t w = wanted == kConditionMetSettled ? kConditionMet : wanted;
        if (!testIsMarker) {
            if (w == kConditionMet) {
                const bool isNew = m_preferences.emplace(constraint, Requirement{comparison, testValue}).second;
                // Under treatment 0 no value also meets the condition, so the unspecified state is
                // preferred together with the test value.
                if (isNew && treatment == 0)
                    AddUnspecifiedPreference(constraint);
            } else {
                m_preferences.erase(constraint);
                if (treatment == 0)
                    RemoveUnspecifiedPreference(constraint);
            }
        } else if (comparison == kNotEqualTo) {
            // A wish for some value, whichever it is, is kept as the marker. The candidate loop
            // and IsCurrentValuePreferredElsewhere both pass over it, since it names no value to
            // try or compare.
            if (w == kConditionMet)
                m_preferences.emplace(constraint, Requirement{kNotEqualTo, testValue ? testValue : Marker()});
            else
                m_preferences.erase(constraint);
        } else if (w == kConditionMet) {
            AddUnspecifiedPreference(constraint);
        } else {
            RemoveUnspecifiedPreference(constraint);
        }
    }
    // Shared ending of the successful paths. Recording comes after the candidates were classified
    // and the value written, so that a requirement first recorded here does not count against the
    // constraint's own candidates.
    const auto finish = [&]() {
        if (participates && !(markRectifying && recordOnly) && (type == 10 || type == 12)) {
            // Settled and job-level results are still met conditions; RecordRequirement would take
            // them for a removal if they were passed on as they are.
            const int32_t w = wanted == kConditionMetSettled || wanted == kConditionMetAtJobLevel ? kConditionMet
                                                                                                   : wanted;
            RecordRequirement(w, comparison, testValue, options, constraint,
                              type == 10 ? m_restrictions : m_defaultRestrictions);
        }
        return true;
    };
    if (recordOnly)
        return finish();
    // 3. Release.
    if (wanted == kConditionRelease) {
        // Done before the previous value is classified below, as the constraint's own requirement
        // could otherwise block the value it is meant to give back.
        RemoveConstraintEffects(constraint, false);
        SharedPtr<FeatureInfo> context = GetContextFeatureInfo();
        if (context && !context->IsCurrentValueSpecified())
            return finish();
        SharedPtr<AttributeValue> previous = GetPreviousValue();
        const bool notPreferredElsewhere = IsCurrentValueSpecified() ? !IsCurrentValuePreferredElsewhere(constraint)
                                                                     : !IsUnspecifiedPreferred();
        // The previous value comes back only if the constraint's rollback setting asks for it, one
        // is remembered, the feature has not changed in this cycle and no other preference speaks
        // for the current state.
        if (constraint && constraint->GetRollback() == 50 && previous && !WasChangedInCycle() &&
            notPreferredElsewhere) {
            // A release looks for a value that does not meet the condition, so the comparison and
            // the treatment of unspecified are both turned round before the previous value is
            // classified.
            const int32_t inverse = InvertComparison(comparison);
            const int32_t inverseTreatment = InvertTreatmentOfUnspecified(treatment);
            const int32_t cls = ClassifyCandidateValue(previous, testValue, inverse, inverseTreatment);
            SharedPtr<const AttributeValue> restore;
            if (cls == 1) {
                restore = previous;
            } else if (cls == 0 || cls == 2) {
                const bool prevUnspecified = IsOption(previous.get()) || !previous->IsSpecified();
                // For a specified value 2 means blocked by default restrictions alone. In that
                // case a substitute is looked for; otherwise the current value stays.
                const bool onlyLight = prevUnspecified ? IsUnspecifiedLightlyRestricted()
                                                       : ClassifyAgainstRequirements(*previous) == 2;
                SharedPtr<const AttributeValue> found;
                if (onlyLight && FindAllowedValue(testValue, inverse, options, found, true) == 1)
                    restore = found;
            }
            SharedPtr<AttributeValue> current = GetCurrentValue();
            // Nothing is written when the current value already equals the one to restore; both
            // have to agree on being specified as well as on the value.
            if (restore && !(current && current->IsSpecified() == restore->IsSpecified() && current->IsEqual(*restore))) {
                // Held to the end of this block, so that it spans the write.
                std::unique_ptr<DeferSettingsNotifications> defer = GetHost().GetDeferSettingsNotificationsAutoPtr();
                // `keepPrevious` is true: the value being undone must not be remembered as the one
                // to return to.
                Write(restore, constraint, markRectifying, true);
            }
        }
        return finish();
    }
    // 4. Direct value.
    const bool met = wanted == kConditionMet || wanted == kConditionMetAtJobLevel || wanted == kConditionMetSettled;
    // These are the cases where the condition leaves a single value: "equal to X" that must be
    // met, or "not equal to X" that must not be. "Equal to" an actual value under a treatment
    // other than 1 goes to the search instead.
    if ((met && comparison == kEqualTo && (testIsMarker || treatment == 1)) ||
        (wanted == kConditionNotMet && comparison == kNotEqualTo)) {
        SharedPtr<const AttributeValue> candidate = testValue ? testValue : Marker();
        const int32_t cls = ClassifyCandidateValue(candidate, testValue, comparison, treatment);
        const bool unspecified = IsOption(candidate.get());
        // A constraint of a type other than 12 stops at a restriction unless enforced, and reports
        // the priority that blocked it.
        if (cls == 2 && type != 12) {
            if (!enforce) {
                blocking = unspecified ? GetSetBlockingPriority(GetUnspecifiedRestrictions())
                                       : GetBlockingPriority(*candidate, m_restrictions);
                return false;
            }
        } else if (cls == 2 || (cls == 3 && type == 12 &&
                                constraint->GetTriggerLowestPriority() >
                                    (unspecified ? GetSetBlockingPriority(GetUnspecifiedLightRestrictions())
                                                 : GetBlockingPriority(*candidate, m_defaultRestrictions)))) {
            // A type 12 constraint gives way to a restriction, and to default restrictions whose
            // priority orders below its own. It still records its requirement, so that later
            // classifications take it into account, and leaves the value alone.
            RecordRequirement(kConditionMet, comparison, testValue, options, constraint, m_defaultRestrictions);
            return false;
        }
        // One case falls through to the search: no value is asked for, but the feature is required
        // and so cannot be without one.
        if (cls != 0 || !unspecified || !IsRequired()) {
            SharedPtr<AttributeValue> current = GetCurrentValue();
            // Two unspecified values count as the same whatever they hold inside. Skipping an
            // equal write also leaves the remembered previous value untouched.
            const bool same = current && (unspecified ? !current->IsSpecified()
                                                      : current->IsSpecified() && current->IsEqual(*candidate));
            if (!same)
                Write(candidate, constraint, markRectifying, false);
            return finish();
        }
    }
    // 5. Search.
    int32_t cmp = comparison;
    int32_t t = treatment;
    // Not meeting the condition is searched for as meeting its inverse, so the steps below know a
    // single direction.
    if (wanted == kConditionNotMet) {
        cmp = InvertComparison(cmp);
        t = InvertTreatmentOfUnspecified(t);
    }
    SharedPtr<const AttributeValue> accepted, restrictionFallback, defaultFallback;
    FeaturePriority restrictionPriority, defaultPriority;
    const auto tryOne = [&](const SharedPtr<const AttributeValue>& c) {
        return TryCandidate(c, testValue, accepted, restrictionFallback, defaultFallback, restrictionPriority,
                            defaultPriority, cmp, t, nullptr);
    };
    // From here candidates are tried in order of preference, and the first of class 1 ends the
    // search: the constraint's alternate value, preferred values, the previous value, the default,
    // the supplemental default, no value. Blocked ones build up the two fallbacks on the way.
    bool done = tryOne(options.GetPreferredAlternateValue());
    // The type test passes over marker preferences and values of another kind. Preferences are
    // tried in the map's order.
    for (auto it = m_preferences.begin(); !done && it != m_preferences.end(); ++it)
        if (it->second.value && it->second.value->GetAttributeValueType() == GetValueSyntax())
            done = tryOne(it->second.value);
    if (!done)
        done = tryOne(GetPreviousValue());
    if (!done)
        done = tryOne(GetDefaultValue());
    if (!done)
        done = tryOne(GetSupplementalDefaultValue());
    if (!done)
        done = tryOne(Marker());
    if (!done) {
        SharedPtr<const AttributeValue> found;
        // None of the known values is free, so a new one is worked out with both sorts of
        // restrictions applied. Results other than 1 can still improve the fallbacks.
        const int32_t result = FindAllowedValue(testValue, cmp, options, found, true);
        if (result == 1 && found) {
            accepted = found;
            done = true;
        } else {
            ConsiderFallbackCandidate(result, testValue, cmp, options, found, restrictionPriority,
                                      restrictionFallback, defaultPriority, defaultFallback);
        }
    }
    if (!done) {
        // Breaking a default restriction is the milder choice, so this fallback is used even
        // without `enforce`; the restriction fallback needs it.
        if (defaultFallback) {
            // A type 12 constraint whose trigger priority orders above the blocking one yields, as
            // in the direct case: the requirement is recorded and no value written.
            if (type == 12 && constraint->GetTriggerLowestPriority() > defaultPriority) {
                RecordRequirement(kConditionMet, comparison, testValue, options, constraint, m_defaultRestrictions);
                return false;
            }
            accepted = defaultFallback;
        } else if (!enforce) {
            blocking = restrictionPriority;
            return false;
        } else {
            // An enforced search must end with something to write; without a fallback that is the
            // unspecified marker, which also keeps `accepted` from being null below.
            accepted = restrictionFallback ? restrictionFallback : Marker();
        }
    }
    SharedPtr<AttributeValue> current = GetCurrentValue();
    const bool acceptedUnspecified = IsOption(accepted.get()) || !accepted->IsSpecified();
    const bool same = current && (acceptedUnspecified ? !current->IsSpecified()
                                                      : current->IsSpecified() && current->IsEqual(*accepted));
    if (!same)
        Write(accepted, constraint, markRectifying, false);
    return finish();
}

// ---- IntegerFeatureInfo -------------------------------------------------------------------------

const std::vector<RangeOfInteger>& IntegerFeatureInfo::GetSupportedRanges()
{
    // The host is asked once and the answer kept until ResetCapabilityStates. The returned
    // reference points into that cache, so it must not be used after a reset.
    if (!m_pSupportedRanges) {
        auto ranges = std::make_unique<std::vector<RangeOfInteger>>();
        GetHost().GetIntegerRanges(GetFeatureIdWithContext(), *ranges);
        m_pSupportedRanges = std::move(ranges);
    }
    return *m_pSupportedRanges;
}

void IntegerFeatureInfo::ResetCapabilityStates()
{
    // Without this the next query would answer from the ranges fetched before the capabilities
    // changed.
    m_pSupportedRanges.reset();
    ValueBaseFeatureInfo::ResetCapabilityStates();
}

bool IntegerFeatureInfo::IsCandidateSupported(const AttributeValue& v)
{
    const std::vector<RangeOfInteger>& ranges = GetSupportedRanges();
    // An empty list means that no range limits the feature, not that nothing is allowed.
    if (ranges.empty())
        return true;
    if (v.GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(v);
        // Overlap is enough for a range: 5..12 is supported by an allowed 10..20, as 12 >= 10 and
        // 5 <= 20.
        for (const RangeOfInteger& a : ranges)
            if (r.GetUpperBound() >= a.GetLowerBound() && r.GetLowerBound() <= a.GetUpperBound())
                return true;
        return false;
    }
    int64_t c = 0;
    if (!IntOf(v, c))
        return false;
    for (const RangeOfInteger& a : ranges)
        if (a.IsInRange(static_cast<int32_t>(c)))
            return true;
    return false;
}

// Differs from the base version in also taking a range of integers as a value of this kind.
bool IntegerFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value || !value->IsSpecified() || IsUnspecifiedMarker(value.get()))
        return !IsRequired();
    if (value->GetAttributeValueType() != AVK::AVTE_INTEGER &&
        value->GetAttributeValueType() != AVK::AVTE_RANGEOFINTEGER)
        return false;
    return IsCandidateSupported(*value);
}

// Answers true for what it cannot compare, so that such a requirement does not block. Against a
// range, just kEqualTo (inside) and kNotEqualTo (outside) have a meaning. A value that is itself a
// range is judged by its lower bound.
bool IntegerFeatureInfo::RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w)
{
    int64_t c = 0;
    if (!IntOf(v, c))
        return true;
    if (w.GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(w);
        const bool inside = r.GetLowerBound() <= c && c <= r.GetUpperBound();
        if (comparison == kEqualTo)
            return inside;
        if (comparison == kNotEqualTo)
            return !inside;
        return true;
    }
    int64_t d = 0;
    if (!IntOf(w, d))
        return true;
    return IntegerCompare(c, comparison, d);
}

bool IntegerFeatureInfo::CandidateMeets(const AttributeValue& v, int32_t comparison, const AttributeValue& test)
{
    // RequirementHolds would let an ordering against a range pass as true. That is right for not
    // blocking a value, but a candidate has to meet the comparison positively, so it is refused
    // here.
    if (test.GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER && comparison != kEqualTo &&
        comparison != kNotEqualTo)
        return false;
    return RequirementHolds(v, comparison, test);
}

bool IntegerFeatureInfo::PreferenceHolds(const AttributeValue& current, int32_t comparison, const AttributeValue& w)
{
    // The bounds test is needed because RequirementHolds says true for comparisons outside the
    // six, which would make such a preference hold for whatever value is current. It relies on the
    // six being numbered without a gap from kEqualTo to kGreaterThanOrEqualTo.
    return RequirementHolds(current, comparison, w) &&
           (comparison >= kEqualTo && comparison <= kGreaterThanOrEqualTo);
}

int32_t IntegerFeatureInfo::KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test)
{
    // A missing or non-integer value is compared as 0, and so is a missing test value further
    // down.
    int64_t c = 0;
    if (compared)
        IntOf(*compared, c);
    if (test && test->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(*test);
        const bool inside = r.GetLowerBound() <= c && c <= r.GetUpperBound();
        if (comparison == kEqualTo)
            return inside ? 1 : 0;
        if (comparison == kNotEqualTo)
            return inside ? 0 : 1;
        // An ordering against a range cannot be judged; EvaluateCondition turns this into a plain
        // match.
        return -1;
    }
    int64_t d = 0;
    if (test)
        IntOf(*test, d);
    switch (comparison) {
    case kEqualTo:
    case kNotEqualTo:
    case kLessThan:
    case kGreaterThan:
    case kLessThanOrEqualTo:
    case kGreaterThanOrEqualTo:
        return IntegerCompare(c, comparison, d) ? 1 : 0;
    case kEqualToInverseOf:
        // With a test value of 5 this matches -5. The negation is done in 64 bits, so INT32_MIN
        // does not overflow.
        return c == -d ? 1 : 0;
    case kNotEqualToInverseOf:
        return c != -d ? 1 : 0;
    default:
        return -1;
    }
}

// A value is settled when nothing can change it: the feature is immutable, or its one supported
// range holds just this number. Without ranges the feature is unlimited and so not settled.
bool IntegerFeatureInfo::IsSettledValue(const AttributeValue* compared)
{
    if (IsImmutable())
        return true;
    int64_t c = 0;
    if (compared)
        IntOf(*compared, c);
    const std::vector<RangeOfInteger>& ranges = GetSupportedRanges();
    return ranges.size() == 1 && ranges[0].GetLowerBound() == c && ranges[0].GetUpperBound() == c;
}

// Asks whether a supported value could meet the comparison. It looks at the capability and at
// whether the feature is required, not at what other constraints have recorded.
bool IntegerFeatureInfo::CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                   const ConditionOptions&)
{
    const std::vector<RangeOfInteger>& ranges = GetSupportedRanges();
    if (ranges.empty())
        return true;
    if (!testValue || IsOption(testValue.get())) {
        if (comparison == kEqualTo)
            return !IsRequired();
        return comparison == kNotEqualTo;
    }
    if (testValue->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(*testValue);
        if (comparison == kEqualTo) {
            // Satisfiable when the test range overlaps an allowed range.
            for (const RangeOfInteger& a : ranges)
                if (r.GetUpperBound() >= a.GetLowerBound() && r.GetLowerBound() <= a.GetUpperBound())
                    return true;
            return false;
        }
        if (comparison == kNotEqualTo) {
            // Some allowed value lies outside the test range.
            for (const RangeOfInteger& a : ranges)
                if (a.GetLowerBound() < r.GetLowerBound() || a.GetUpperBound() > r.GetUpperBound())
                    return true;
            return false;
        }
        return false;
    }
    int64_t c = 0;
    IntOf(*testValue, c);
    // The bounds are searched from the integer limits.
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    // An ordering needs just the two outer ends, whatever gaps lie between the ranges. With 1..3
    // and 8..9, "greater than 3" can be met because 9 > 3, and "less than 1" cannot because the
    // lowest is 1.
    for (const RangeOfInteger& a : ranges) {
        lowest = std::min<int64_t>(lowest, a.GetLowerBound());
        highest = std::max<int64_t>(highest, a.GetUpperBound());
    }
    switch (comparison) {
    case kEqualTo:
        for (const RangeOfInteger& a : ranges)
            if (a.IsInRange(static_cast<int32_t>(c)))
                return true;
        return false;
    case kNotEqualTo: {
        // A feature that may stay without a value can meet "not equal to" that way.
        if (!IsRequired())
            return true;
        // A required feature fails only if the excluded number is all it supports: it is in a
        // range, and every range consists of that number alone.
        bool in = false, allSingle = true;
        for (const RangeOfInteger& a : ranges) {
            in |= a.IsInRange(static_cast<int32_t>(c));
            allSingle &= a.GetLowerBound() == c && a.GetUpperBound() == c;
        }
        return !(in && allSingle);
    }
    case kLessThan: return lowest < c;
    case kLessThanOrEqualTo: return lowest <= c;
    case kGreaterThan: return highest > c;
    case kGreaterThanOrEqualTo: return highest >= c;
    default: return true;
    }
}

// Cuts each range down to the part that meets the comparison with `w` and replaces the list. Here
// an empty list means that nothing is left, the opposite of an empty list of supported ranges. The
// order of the list counts, because ChooseAllowedInteger looks at the first range alone.
void IntegerFeatureInfo::NarrowAllowedRanges(int32_t comparison, const AttributeValue* w, RangeList& ranges)
{
    if (!w || !w->IsSpecified() || IsOption(w)) {
        // "Equal to unspecified" leaves no actual value; other comparisons without an actual value
        // leave the ranges as they are.
        if (comparison == kEqualTo)
            ranges.clear();
        return;
    }
    RangeList out;
    if (w->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(*w);
        const int64_t lo = r.GetLowerBound(), hi = r.GetUpperBound();
        for (const auto& [L, U] : ranges) {
            // True when the two ranges share at least one number; each end belongs to its range.
            const bool meets = U >= lo && L <= hi;
            if (comparison == kEqualTo) {
                if (meets)
                    out.emplace_back(std::max(L, lo), std::min(U, hi));
            } else if (comparison == kNotEqualTo) {
                if (!meets) {
                    out.emplace_back(L, U);
                } else if (!(L >= lo && U <= hi)) {
                    // A range that sticks out on both sides is split, with the upper part put
                    // first: 1..10 without 4..6 becomes 7..10, then 1..3. Touching just one end
                    // leaves the single remaining part.
                    if (lo > L) {
                        if (hi < U)
                            out.emplace_back(hi + 1, U);
                        out.emplace_back(L, lo - 1);
                    } else {
                        out.emplace_back(hi + 1, U);
                    }
                }
            } else {
                out.emplace_back(L, U);
            }
        }
        ranges.swap(out);
        return;
    }
    int64_t c = 0;
    if (!IntOf(*w, c))
        return;
    // Collects the upper parts of split ranges, which go ahead of the rest at the end. Taking 5
    // out of 1..10 gives 6..10 followed by 1..4, so ChooseAllowedInteger then picks 6.
    RangeList front;
    for (const auto& [L, U] : ranges) {
        switch (comparison) {
        case kEqualTo:
            if (L <= c && c <= U)
                out.emplace_back(c, c);
            break;
        case kNotEqualTo:
            // A range without `c` stays whole, one that is just `c` disappears, and one that has
            // `c` at an end loses that end. The split is left for the case where numbers remain on
            // both sides, so no reversed range is made.
            if (c < L || c > U)
                out.emplace_back(L, U);
            else if (L == c && U == c)
                ;
            else if (L == c)
                out.emplace_back(c + 1, U);
            else if (U == c)
                out.emplace_back(L, c - 1);
            else {
                out.emplace_back(L, c - 1);
                front.emplace_back(c + 1, U);
            }
            break;
        // The strict orders stop one short of `c`: "less than 5" turns 1..10 into 1..4. The
        // inclusive ones further down keep `c` itself, giving 1..5 for "at most 5".
        case kLessThan:
            if (L >= c)
                ;
            else if (U < c)
                out.emplace_back(L, U);
            else
                out.emplace_back(L, c - 1);
            break;
        case kGreaterThan:
            if (U <= c)
                ;
            else if (L > c)
                out.emplace_back(L, U);
            else
                out.emplace_back(c + 1, U);
            break;
        case kLessThanOrEqualTo:
            if (L > c)
                ;
            else if (U > c)
                out.emplace_back(L, c);
            else
                out.emplace_back(L, U);
            break;
        case kGreaterThanOrEqualTo:
            if (U < c)
                ;
            else if (L < c)
                out.emplace_back(c, U);
            else
                out.emplace_back(L, U);
            break;
        default:
            out.emplace_back(L, U);
            break;
        }
    }
    front.insert(front.end(), out.begin(), out.end());
    ranges.swap(front);
}

// Picks 0 if the first range holds it, otherwise the lower end, or the upper end when the range
// has no real lower limit. So 3..9 gives 3, -9..-3 gives -9, and INT32_MIN..-3 gives -3. The list
// must not be empty.
int32_t IntegerFeatureInfo::ChooseAllowedInteger(const RangeList& ranges)
{
    const auto& [L, U] = ranges.front();
    if (L <= 0 && 0 <= U)
        return 0;
    if (L == INT32_MIN)
        return U == INT32_MAX ? 0 : static_cast<int32_t>(U);
    return static_cast<int32_t>(L);
}

// Gives 1 with a value that meets the comparison and the applied restrictions, 2 with a value that
// meets the comparison within the supported ranges alone, and 0 when not even that exists.
// `withDefaultRestrictions` decides whether default restrictions take part in the first attempt.
int32_t IntegerFeatureInfo::FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                                             const ConditionOptions&, SharedPtr<const AttributeValue>& found,
                                             bool withDefaultRestrictions)
{
    const auto initial = [this]() {
        RangeList list;
        for (const RangeOfInteger& r : GetSupportedRanges())
            list.emplace_back(r.GetLowerBound(), r.GetUpperBound());
        // A feature without ranges is unlimited, so the narrowing starts from the whole 32-bit
        // span; left empty, the list would read as "nothing allowed".
        if (list.empty())
            list.emplace_back(INT32_MIN, INT32_MAX);
        return list;
    };
    RangeList list = initial();
    for (const auto& [c, r] : m_restrictions)
        NarrowAllowedRanges(r.comparison, r.value.get(), list);
    if (withDefaultRestrictions)
        for (const auto& [c, r] : m_defaultRestrictions)
            NarrowAllowedRanges(r.comparison, r.value.get(), list);
    NarrowAllowedRanges(comparison, testValue.get(), list);
    if (!list.empty()) {
        found = SharedPtr<const AttributeValue>(new IntegerValue(ChooseAllowedInteger(list)));
        return 1;
    }
    // Starts afresh because the first list has been cut down by the restrictions that this attempt
    // leaves out.
    list = initial();
    NarrowAllowedRanges(comparison, testValue.get(), list);
    if (!list.empty()) {
        found = SharedPtr<const AttributeValue>(new IntegerValue(ChooseAllowedInteger(list)));
        return 2;
    }
    return 0;
}

void IntegerFeatureInfo::ConsiderFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>& testValue,
                                                   int32_t comparison, const ConditionOptions& options,
                                                   const SharedPtr<const AttributeValue>&,
                                                   FeaturePriority& restrictionPriority,
                                                   SharedPtr<const AttributeValue>& restrictionFallback,
                                                   FeaturePriority&, SharedPtr<const AttributeValue>& defaultFallback)
{
    // The value found with result 2 ignored both sorts of restrictions and so does not tell which
    // one blocked it. The range version searches again to find out, which is why the found value
    // is not used here.
    ConsiderRangeFallbackCandidate(findResult, testValue, comparison, options, restrictionPriority,
                                   restrictionFallback, defaultFallback);
}

SharedPtr<const AttributeValue> IntegerFeatureInfo::CollapseRangeValue(const SharedPtr<const AttributeValue>& value)
{
    // Null and values that are not ranges pass through unchanged.
    if (value && value->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER)
        return SharedPtr<const AttributeValue>(
            new IntegerValue(static_cast<const RangeOfIntegerValue&>(*value).GetLowerBound()));
    return value;
}

SharedPtr<AttributeValue> IntegerFeatureInfo::NewUnspecifiedValue() const
{
    // Carries the kind's own type with the specified flag off. The 0 is a placeholder; Write
    // stores such a value as the previous one when the feature had none.
    SharedPtr<AttributeValue> v(new IntegerValue(0));
    v->SetIsSpecified(false);
    return v;
}

// Turns the constraint into a narrower capability at the host. From 1..10, "equal to 4" leaves
// 4..4, "not equal to 1" leaves 2..10, and "not equal to 5" changes nothing, as it would need a
// hole.
void IntegerFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                const ConditionOptions& options, const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30)
        return;
    if (!testValue || IsOption(testValue.get())) {
        ValueBaseFeatureInfo::ApplyCapabilityRemoval(comparison, testValue, options, constraint);
        return;
    }
    const std::vector<RangeOfInteger>& ranges = GetSupportedRanges();
    // A range capability cannot hold a hole; with several ranges nothing is narrowed.
    if (ranges.size() > 1)
        return;
    // No range stands for the whole 32-bit span. The bounds are kept in 64 bits so that stepping
    // one past an end cannot overflow.
    const int64_t L = ranges.empty() ? INT32_MIN : ranges[0].GetLowerBound();
    const int64_t U = ranges.empty() ? INT32_MAX : ranges[0].GetUpperBound();
    int64_t nl = L, nu = U;
    if (testValue->GetAttributeValueType() == AVK::AVTE_RANGEOFINTEGER) {
        const auto& r = static_cast<const RangeOfIntegerValue&>(*testValue);
        if (comparison == kEqualTo) {
            // The new capability is the overlap of the two ranges. If they do not meet, the lower
            // bound ends up above the upper one and the check below drops the change.
            nl = std::max<int64_t>(L, r.GetLowerBound());
            nu = std::min<int64_t>(U, r.GetUpperBound());
        } else if (comparison == kNotEqualTo) {
            // Only an excluded range at one end narrows the capability.
            if (r.GetLowerBound() <= L && r.GetUpperBound() >= L && r.GetUpperBound() < U)
                nl = int64_t(r.GetUpperBound()) + 1;
            else if (r.GetUpperBound() >= U && r.GetLowerBound() <= U && r.GetLowerBound() > L)
                nu = int64_t(r.GetLowerBound()) - 1;
        }
    } else {
        int64_t v = 0;
        IntOf(*testValue, v);
        // A value outside the capability has nothing to narrow: excluding it is already the case,
        // and demanding it would leave nothing.
        if (v < L || v > U)
            return;
        if (comparison == kEqualTo) {
            nl = nu = v;
        } else if (comparison == kNotEqualTo) {
            // `L < U` makes sure that excluding the one remaining value does not empty the
            // capability.
            if (v == L && L < U)
                nl = L + 1;
            else if (v == U && L < U)
                nu = U - 1;
        }
    }
    // Neither an empty range nor an unchanged one is sent to the host; the second also spares a
    // needless reset.
    if (nl > nu || (nl == L && nu == U))
        return;
    GetHost().AddIntegerRangeCapability(GetFeatureIdWithContext(), static_cast<int32_t>(nl),
                                        static_cast<int32_t>(nu));
    // Comes last: it frees the cached vector that `ranges` refers to, and it drops the recorded
    // restrictions, which were made against the old range.
    ResetCapabilityStates();
}

// ---- DimensionFeatureInfo ---------------------------------------------------------------------------

void DimensionFeatureInfo::GetSupportedRange(Dimension& lower, Dimension& upper)
{
    // Fetched once and kept until ResetCapabilityStates. The bounds are copied out, so callers can
    // narrow them freely without changing the cache.
    if (!m_pSupportedRange) {
        Dimension lo, hi;
        GetHost().GetDimensionRange(GetFeatureIdWithContext(), lo, hi);
        m_pSupportedRange = std::make_unique<std::pair<Dimension, Dimension>>(lo, hi);
    }
    lower = m_pSupportedRange->first;
    upper = m_pSupportedRange->second;
}

void DimensionFeatureInfo::ResetCapabilityStates()
{
    // Has to go along with the base states, or the old bounds would outlive a capability change.
    m_pSupportedRange.reset();
    ValueBaseFeatureInfo::ResetCapabilityStates();
}

bool DimensionFeatureInfo::DimensionCompare(const Dimension& a, int32_t comparison, const Dimension& b,
                                            Dimension::UnitsEnum unit)
{
    // Equality is decided first, with rounding in the given unit, and the strict orders exclude
    // it. Two lengths that round alike are therefore equal and neither less nor greater, even when
    // their exact values differ a little.
    const bool equal = Dimension::IsEquivalent(a, b, unit, 0, 0.499999);
    switch (comparison) {
    case kEqualTo: return equal;
    case kNotEqualTo: return !equal;
    case kLessThan: return !equal && a < b;
    case kGreaterThan: return !equal && a > b;
    case kLessThanOrEqualTo: return equal || a < b;
    case kGreaterThanOrEqualTo: return equal || a > b;
    default: return false;
    }
}

bool DimensionFeatureInfo::IsCandidateSupported(const AttributeValue& v)
{
    Dimension lo, hi;
    GetSupportedRange(lo, hi);
    if (v.GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION) {
        const auto& r = static_cast<const RangeOfDimensionValue&>(v);
        // A range has to lie wholly within the supported one, unlike for integers, where overlap
        // is enough.
        return r.GetLowerBound() >= lo && r.GetUpperBound() <= hi;
    }
    Dimension d;
    return DimOf(v, d) && d >= lo && d <= hi;
}

// As for integers, the base version is replaced so that a range of dimensions also counts as a
// value of this kind.
bool DimensionFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value || !value->IsSpecified() || IsUnspecifiedMarker(value.get()))
        return !IsRequired();
    if (value->GetAttributeValueType() != AVK::AVTE_DIMENSION &&
        value->GetAttributeValueType() != AVK::AVTE_RANGEOFDIMENSION)
        return false;
    return IsCandidateSupported(*value);
}

bool DimensionFeatureInfo::RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w)
{
    Dimension c;
    if (!DimOf(v, c))
        return true;
    if (w.GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION) {
        const auto& r = static_cast<const RangeOfDimensionValue&>(w);
        // Membership in a range is tested on the exact lengths; the rounding of DimensionCompare
        // applies to single values only.
        const bool inside = r.GetLowerBound() <= c && c <= r.GetUpperBound();
        if (comparison == kEqualTo)
            return inside;
        if (comparison == kNotEqualTo)
            return !inside;
        return true;
    }
    Dimension d;
    if (!DimOf(w, d))
        return true;
    // Checked here because DimensionCompare answers false for an unknown comparison, which would
    // make the requirement block every value.
    if (comparison < kEqualTo || comparison > kGreaterThanOrEqualTo)
        return true;
    return DimensionCompare(c, comparison, d, d.GetUnits());
}

int32_t DimensionFeatureInfo::KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test)
{
    if (comparison < kEqualTo || comparison > kGreaterThanOrEqualTo)
        return -1;
    // A missing value is compared as zero length. The unit that governs the rounding is the test
    // value's.
    Dimension c(0.0, Dimension::UNITS_INCHES), d;
    if (compared)
        DimOf(*compared, c);
    if (test)
        DimOf(*test, d);
    return DimensionCompare(c, comparison, d, d.GetUnits()) ? 1 : 0;
}

bool DimensionFeatureInfo::IsSettledValue(const AttributeValue* compared)
{
    if (IsImmutable())
        return true;
    Dimension lo, hi, c;
    GetSupportedRange(lo, hi);
    if (!compared || !DimOf(*compared, c))
        return false;
    // One supported length remains and the value is it. This comparison is exact, without the
    // rounding used for conditions.
    return lo == c && hi == c;
}

bool DimensionFeatureInfo::CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                     const ConditionOptions&)
{
    Dimension lo, hi, d;
    GetSupportedRange(lo, hi);
    const bool marker = !testValue || IsOption(testValue.get());
    if (comparison == kEqualTo) {
        if (marker)
            return !IsRequired();
        return DimOf(*testValue, d) && d >= lo && d <= hi;
    }
    if (comparison == kNotEqualTo) {
        if (marker || !IsRequired())
            return true;
        if (!DimOf(*testValue, d))
            return true;
        // "Not equal to" fails for a required feature only if the excluded length is supported and
        // the whole range comes down to one whole millimetre value.
        return !(d >= lo && d <= hi && Dimension::IsEquivalent(lo, hi, Dimension::UNITS_MMS, 0, 0.499999));
    }
    // Orderings are not checked against the range; they are taken as possible.
    return true;
}

// Applies one requirement to the allowed span: `min` and `max` move inwards and holes are
// collected in `excluded`. False means that nothing is left or that the requirement cannot be
// applied, and the callers then give up this attempt. The parameters may be partly changed by
// then, so they have to be set up again before reuse.
bool DimensionFeatureInfo::Narrow(int32_t comparison, const AttributeValue* w, Dimension& min, Dimension& max,
                                  std::vector<std::pair<Dimension, Dimension>>& excluded)
{
    // Without an actual value, kNotEqualTo asks only that there be a value, which any length
    // meets; other comparisons leave no length.
    if (!w || !w->IsSpecified() || IsOption(w))
        return comparison == kNotEqualTo;
    if (w->GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION) {
        const auto& r = static_cast<const RangeOfDimensionValue&>(*w);
        if (comparison == kEqualTo) {
            if (r.GetUpperBound() < min || r.GetLowerBound() > max)
                return false;
            if (r.GetLowerBound() > min)
                min = r.GetLowerBound();
            if (r.GetUpperBound() < max)
                max = r.GetUpperBound();
            return true;
        }
        if (comparison == kNotEqualTo) {
            // A hole cannot be expressed by the two bounds, so it is left for Choose to step over.
            // A hole that covers the whole span is refused at once.
            excluded.emplace_back(r.GetLowerBound(), r.GetUpperBound());
            return !(r.GetLowerBound() <= min && r.GetUpperBound() >= max);
        }
        return false;
    }
    Dimension d;
    if (!DimOf(*w, d))
        return false;
    const Dimension::UnitsEnum unit = d.GetUnits();
    // Bounds are compared with the rounding of the requirement's own unit, so that a bound which
    // rounds to `d` counts as equal to it.
    const auto le = [unit](const Dimension& a, const Dimension& b) { return DimensionCompare(a, kLessThanOrEqualTo, b, unit); };
    switch (comparison) {
    case kEqualTo:
        if (le(min, d) && le(d, max)) {
            min = max = d;
            return true;
        }
        return false;
    case kNotEqualTo:
        if (le(min, d) && le(d, max))
            excluded.emplace_back(d, d);
        break;
    case kLessThan:
        if (DimensionCompare(min, kGreaterThanOrEqualTo, d, unit))
            return false;
        // The bound moves to one whole unit below `d`: "less than 50 mm" on 0..100 mm gives a
        // maximum of 49 mm. A maximum already below `d` stays.
        if (DimensionCompare(max, kGreaterThanOrEqualTo, d, unit))
            max = Dimension(Whole(d, unit) - 1, unit);
        break;
    case kGreaterThan:
        if (le(max, d))
            return false;
        // The mirror case: "greater than 50 mm" raises the minimum to 51 mm unless it already lies
        // above `d`.
        if (le(min, d))
            min = Dimension(Whole(d, unit) + 1, unit);
        break;
    case kLessThanOrEqualTo:
        if (DimensionCompare(min, kGreaterThan, d, unit))
            return false;
        if (DimensionCompare(max, kGreaterThan, d, unit))
            max = d;
        // A range that collapsed to d still holds d.
        return true;
    case kGreaterThanOrEqualTo:
        if (DimensionCompare(max, kLessThan, d, unit))
            return false;
        if (DimensionCompare(min, kLessThan, d, unit))
            min = d;
        return true;
    default:
        return false;
    }
    // Just kNotEqualTo and the two strict orders get this far. The orders pass; kNotEqualTo fails
    // when both bounds have come down to `d`, since the hole then takes up the whole span.
    return !(Dimension::IsEquivalent(min, d, unit, 0, 0.499999) && Dimension::IsEquivalent(max, d, unit, 0, 0.499999) &&
             comparison != kLessThan && comparison != kGreaterThan) &&
           !(comparison == kNotEqualTo && Dimension::IsEquivalent(min, max, unit, 0, 0.499999) &&
             Dimension::IsEquivalent(min, d, unit, 0, 0.499999));
}

// Returns the first length from `min` upwards that lies in no excluded span, or null. With a
// minimum of 10 mm and 10..12 mm excluded, it steps over 11 and 12 and returns 13 mm, provided the
// maximum allows it.
SharedPtr<const AttributeValue> DimensionFeatureInfo::Choose(const Dimension& min, const Dimension& max,
                                                             const std::vector<std::pair<Dimension, Dimension>>& excluded,
                                                             Dimension::UnitsEnum unit)
{
    Dimension v = min;
    // The count bounds the walk when a small unit meets a wide excluded span; running out gives
    // null, as does passing `max`.
    for (int guard = 0; guard < 100000 && v <= max; ++guard) {
        bool inExcluded = false;
        for (const auto& [lo, hi] : excluded)
            if (DimensionCompare(v, kGreaterThanOrEqualTo, lo, unit) && DimensionCompare(v, kLessThanOrEqualTo, hi, unit))
                inExcluded = true;
        if (!inExcluded)
            return SharedPtr<const AttributeValue>(new DimensionValue(v));
        // Steps to the next whole unit, so a `min` that is not a whole number is tried as it is
        // once and whole numbers follow.
        v = Dimension(Whole(v, unit) + 1, unit);
    }
    return SharedPtr<const AttributeValue>();
}

int32_t DimensionFeatureInfo::FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                                               const ConditionOptions&, SharedPtr<const AttributeValue>& found,
                                               bool withDefaultRestrictions)
{
    Dimension lo, hi;
    GetSupportedRange(lo, hi);
    Dimension test;
    // The search steps in the unit of the test value, and in millimetres when there is none to
    // take it from.
    const Dimension::UnitsEnum unit =
        testValue && DimOf(*testValue, test) ? test.GetUnits() : Dimension::UNITS_MMS;
    Dimension min = lo, max = hi;
    std::vector<std::pair<Dimension, Dimension>> excluded;
    bool ok = true;
    // Stops at the first requirement that leaves nothing, as going on from the bounds of a failed
    // Narrow would mean nothing.
    for (auto it = m_restrictions.begin(); ok && it != m_restrictions.end(); ++it)
        ok = Narrow(it->second.comparison, it->second.value.get(), min, max, excluded);
    if (withDefaultRestrictions)
        for (auto it = m_defaultRestrictions.begin(); ok && it != m_defaultRestrictions.end(); ++it)
            ok = Narrow(it->second.comparison, it->second.value.get(), min, max, excluded);
    if (ok && Narrow(comparison, testValue.get(), min, max, excluded)) {
        found = Choose(min, max, excluded, unit);
        // A successful Narrow is not enough: several holes may together cover the span, and then
        // Choose comes back empty.
        if (found)
            return 1;
    }
    // The first attempt has narrowed the bounds and collected holes, so the three are set back
    // before the comparison is tried against the supported range alone.
    min = lo;
    max = hi;
    excluded.clear();
    if (Narrow(comparison, testValue.get(), min, max, excluded)) {
        found = Choose(min, max, excluded, unit);
        if (found)
            return 2;
    }
    return 0;
}

void DimensionFeatureInfo::ConsiderFallbackCandidate(int32_t findResult,
                                                     const SharedPtr<const AttributeValue>& testValue,
                                                     int32_t comparison, const ConditionOptions& options,
                                                     const SharedPtr<const AttributeValue>&,
                                                     FeaturePriority& restrictionPriority,
                                                     SharedPtr<const AttributeValue>& restrictionFallback,
                                                     FeaturePriority&, SharedPtr<const AttributeValue>& defaultFallback)
{
    // As for integers: result 2 does not say which sort of restriction blocked, so the search is
    // repeated without the default ones.
    ConsiderRangeFallbackCandidate(findResult, testValue, comparison, options, restrictionPriority,
                                   restrictionFallback, defaultFallback);
}

SharedPtr<const AttributeValue> DimensionFeatureInfo::CollapseRangeValue(const SharedPtr<const AttributeValue>& value)
{
    if (value && value->GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION)
        return SharedPtr<const AttributeValue>(
            new DimensionValue(static_cast<const RangeOfDimensionValue&>(*value).GetLowerBound()));
    return value;
}

SharedPtr<AttributeValue> DimensionFeatureInfo::NewUnspecifiedValue() const
{
    SharedPtr<AttributeValue> v(new DimensionValue(Dimension()));
    v->SetIsSpecified(false);
    return v;
}

// Narrows the host's range as the integer version does, but works in whole millimetres when an end
// value is excluded, and leaves an excluded range alone.
void DimensionFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                  const ConditionOptions& options, const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30)
        return;
    if (!testValue || IsOption(testValue.get())) {
        ValueBaseFeatureInfo::ApplyCapabilityRemoval(comparison, testValue, options, constraint);
        return;
    }
    Dimension lo, hi;
    GetSupportedRange(lo, hi);
    Dimension nl = lo, nu = hi;
    if (testValue->GetAttributeValueType() == AVK::AVTE_RANGEOFDIMENSION) {
        const auto& r = static_cast<const RangeOfDimensionValue&>(*testValue);
        if (comparison != kEqualTo)
            return;
        if (lo < r.GetLowerBound())
            nl = r.GetLowerBound();
        if (hi > r.GetUpperBound())
            nu = r.GetUpperBound();
    } else {
        Dimension d;
        if (!DimOf(*testValue, d) || d < lo || d > hi)
            return;
        if (comparison == kEqualTo) {
            nl = nu = d;
        } else if (comparison == kNotEqualTo) {
            // Only an end can be cut off: with a supported range from 10 mm, "not equal to 10 mm"
            // raises the lower bound to 11 mm. A length in between would leave a hole, so nothing
            // changes.
            if (Dimension::IsEquivalent(d, lo, Dimension::UNITS_MMS, 0, 0.499999))
                nl = Dimension(Whole(lo, Dimension::UNITS_MMS) + 1, Dimension::UNITS_MMS);
            else if (Dimension::IsEquivalent(d, hi, Dimension::UNITS_MMS, 0, 0.499999))
                nu = Dimension(Whole(hi, Dimension::UNITS_MMS) - 1, Dimension::UNITS_MMS);
            else
                return;
        } else {
            return;
        }
    }
    // As for integers, an empty or unchanged range is not sent to the host.
    if (nl > nu || (nl == lo && nu == hi))
        return;
    GetHost().AddDimensionRangeCapability(GetFeatureIdWithContext(), nl, nu);
    // Drops the cached bounds so that the next query fetches the narrowed range.
    ResetCapabilityStates();
}

// ---- the simple kinds --------------------------------------------------------------------------------

bool SimpleValueBaseFeatureInfo::RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w)
{
    // A value or requirement of another type cannot be compared and so does not block. The test
    // also protects KindEqual, which casts without checking.
    if (v.GetAttributeValueType() != GetValueSyntax() || w.GetAttributeValueType() != GetValueSyntax())
        return true;
    if (comparison == kEqualTo)
        return KindEqual(v, w);
    if (comparison == kNotEqualTo)
        return !KindEqual(v, w);
    // These kinds know equality alone, so an ordering holds and blocks nothing.
    return true;
}

int32_t SimpleValueBaseFeatureInfo::KindMatch(const AttributeValue* compared, int32_t comparison,
                                              const AttributeValue* test)
{
    if (comparison != kEqualTo && comparison != kNotEqualTo)
        return -1;
    // Stands in for a side that is missing or of another type, so that KindEqual gets two values
    // of its own kind. It has to outlive the references `a` and `b` below.
    SharedPtr<AttributeValue> empty = NewUnspecifiedValue();
    const AttributeValue& a = compared && compared->GetAttributeValueType() == GetValueSyntax() ? *compared : *empty;
    const AttributeValue& b = test && test->GetAttributeValueType() == GetValueSyntax() ? *test : *empty;
    const bool equal = KindEqual(a, b);
    // Matches when the wanted and the actual equality agree: equal values under kEqualTo, or
    // different ones under kNotEqualTo.
    return (comparison == kEqualTo) == equal ? 1 : 0;
}

// Values named by default restrictions serve as search candidates, because these kinds have no
// range to derive one from. The comparison is not looked at here; TryCandidate sorts out the
// unsuitable ones.
std::vector<SharedPtr<const AttributeValue>> SimpleValueBaseFeatureInfo::DefaultRestrictionValues() const
{
    std::vector<SharedPtr<const AttributeValue>> out;
    for (const auto& [c, r] : m_defaultRestrictions)
        if (r.value && r.value->GetAttributeValueType() == GetValueSyntax())
            out.push_back(r.value);
    return out;
}

// Runs through the kind's candidates and stops at the first free one, so the order of
// SearchCandidates decides which value is chosen. `found` is set for result 1 only. The last
// parameter is unused, as classification takes in both sorts of restrictions.
int32_t SimpleValueBaseFeatureInfo::FindAllowedValue(const SharedPtr<const AttributeValue>& testValue,
                                                     int32_t comparison, const ConditionOptions& options,
                                                     SharedPtr<const AttributeValue>& found, bool)
{
    SharedPtr<const AttributeValue> accepted, restrictionFallback, defaultFallback;
    FeaturePriority rp, dp;
    int32_t seen = 0;
    const int32_t treatment = options.GetInterpretedTreatmentOfUnspecified();
    for (const auto& c : SearchCandidates()) {
        if (TryCandidate(c, testValue, accepted, restrictionFallback, defaultFallback, rp, dp, comparison, treatment,
                         &seen)) {
            found = accepted;
            return 1;
        }
    }
    // Asked before the restriction fallback: a candidate held back by default restrictions alone
    // is the milder outcome.
    if (defaultFallback)
        return 3;
    if (restrictionFallback)
        return 2;
    return 0;
}

std::vector<SharedPtr<const AttributeValue>> StringFeatureInfo::SearchCandidates()
{
    // The marker comes first, so having no value is chosen wherever it is allowed.
    std::vector<SharedPtr<const AttributeValue>> out{Marker(), SharedPtr<const AttributeValue>(new StringValue(CKString()))};
    for (const auto& v : DefaultRestrictionValues())
        out.push_back(v);
    return out;
}

bool StringFeatureInfo::KindEqual(const AttributeValue& a, const AttributeValue& b) const
{
    // Compare distinguishes upper and lower case. The casts are unchecked: callers make sure that
    // both values are strings.
    return static_cast<const StringValue&>(a).GetValue().Compare(static_cast<const StringValue&>(b).GetValue()) == 0;
}

bool StringFeatureInfo::PreferenceHolds(const AttributeValue& current, int32_t comparison, const AttributeValue& w)
{
    if (current.GetAttributeValueType() != AVK::AVTE_STRING || w.GetAttributeValueType() != AVK::AVTE_STRING)
        return false;
    // Unlike conditions and requirements, a preference ignores case, so a current value that
    // differs in case alone still counts as the preferred one.
    const bool equal =
        static_cast<const StringValue&>(current).GetValue().CompareNoCase(static_cast<const StringValue&>(w).GetValue()) == 0;
    if (comparison == kEqualTo)
        return equal;
    if (comparison == kNotEqualTo)
        return !equal;
    return false;
}

SharedPtr<AttributeValue> StringFeatureInfo::NewUnspecifiedValue() const
{
    SharedPtr<AttributeValue> v(new StringValue(CKString()));
    v->SetIsSpecified(false);
    return v;
}

std::vector<SharedPtr<const AttributeValue>> BytesFeatureInfo::SearchCandidates()
{
    // The same order as for strings: no value, an empty buffer, then what default restrictions
    // name.
    std::vector<SharedPtr<const AttributeValue>> out{Marker(), SharedPtr<const AttributeValue>(new BytesValue(ByteBuffer()))};
    for (const auto& v : DefaultRestrictionValues())
        out.push_back(v);
    return out;
}

bool BytesFeatureInfo::KindEqual(const AttributeValue& a, const AttributeValue& b) const
{
    return static_cast<const BytesValue&>(a).GetValue() == static_cast<const BytesValue&>(b).GetValue();
}

SharedPtr<AttributeValue> BytesFeatureInfo::NewUnspecifiedValue() const
{
    SharedPtr<AttributeValue> v(new BytesValue(ByteBuffer()));
    v->SetIsSpecified(false);
    return v;
}

std::vector<SharedPtr<const AttributeValue>> DateTimeFeatureInfo::SearchCandidates()
{
    // There is no neutral date to offer, so besides having no value the search knows just the
    // dates that default restrictions name.
    std::vector<SharedPtr<const AttributeValue>> out{Marker()};
    for (const auto& v : DefaultRestrictionValues())
        out.push_back(v);
    return out;
}

bool DateTimeFeatureInfo::KindEqual(const AttributeValue& a, const AttributeValue& b) const
{
    return static_cast<const DateTimeValue&>(a).GetValue() == static_cast<const DateTimeValue&>(b).GetValue();
}

SharedPtr<AttributeValue> DateTimeFeatureInfo::NewUnspecifiedValue() const
{
    SharedPtr<AttributeValue> v(new DateTimeValue(UtcTime()));
    v->SetIsSpecified(false);
    return v;
}

std::vector<SharedPtr<const AttributeValue>> BooleanFeatureInfo::SearchCandidates()
{
    // The actual values come before the marker here, so a search settles on true if it is free,
    // then on false, and leaves the feature unspecified last.
    return {SharedPtr<const AttributeValue>(new BooleanValue(true)),
            SharedPtr<const AttributeValue>(new BooleanValue(false)), Marker()};
}

bool BooleanFeatureInfo::KindEqual(const AttributeValue& a, const AttributeValue& b) const
{
    return static_cast<const BooleanValue&>(a).GetValue() == static_cast<const BooleanValue&>(b).GetValue();
}

SharedPtr<AttributeValue> BooleanFeatureInfo::NewUnspecifiedValue() const
{
    SharedPtr<AttributeValue> v(new BooleanValue(false));
    v->SetIsSpecified(false);
    return v;
}

bool BooleanFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value || !value->IsSpecified() || IsUnspecifiedMarker(value.get()))
        return !IsRequired();
    if (value->GetAttributeValueType() != AVK::AVTE_BOOLEAN)
        return false;
    // A boolean has no range; a value is supported until a constraint has removed it.
    return !IsRemoved(static_cast<const BooleanValue&>(*value).GetValue());
}

void BooleanFeatureInfo::ResetCapabilityStates()
{
    // The removals are capability states too, so both values become available again until
    // constraints remove them anew.
    m_trueRemovedBy.clear();
    m_falseRemovedBy.clear();
    ValueBaseFeatureInfo::ResetCapabilityStates();
}

bool BooleanFeatureInfo::CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                   const ConditionOptions& options)
{
    const int32_t treatment = options.GetInterpretedTreatmentOfUnspecified();
    // A test value that is not a boolean is treated like an unspecified one, which also makes the
    // casts below valid.
    const bool marker = !testValue || IsOption(testValue.get()) || testValue->GetAttributeValueType() != AVK::AVTE_BOOLEAN;
    if (comparison == kEqualTo) {
        if (marker)
            return !IsRequired();
        // Under a treatment other than 1 the comparison counts as possible even if the value
        // itself was removed.
        return treatment != 1 || !IsRemoved(static_cast<const BooleanValue&>(*testValue).GetValue());
    }
    if (comparison == kNotEqualTo) {
        // "Not equal to unspecified" needs some value, so one of the two must be left.
        if (marker)
            return !IsRemoved(true) || !IsRemoved(false);
        const bool b = static_cast<const BooleanValue&>(*testValue).GetValue();
        // When no value is not an answer, "not equal to b" can only be met by the opposite value,
        // which then must not have been removed.
        if (IsRequired() || treatment == 1)
            return !IsRemoved(!b);
        return true;
    }
    return false;
}

// Keeps the removal in this object, by constraint, instead of narrowing a range at the host. An
// unspecified or non-boolean test value goes to the base version.
void BooleanFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                const ConditionOptions& options, const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30)
        return;
    if (!testValue || IsOption(testValue.get()) || testValue->GetAttributeValueType() != AVK::AVTE_BOOLEAN) {
        ValueBaseFeatureInfo::ApplyCapabilityRemoval(comparison, testValue, options, constraint);
        return;
    }
    const bool b = static_cast<const BooleanValue&>(*testValue).GetValue();
    // "Equal to" removes the opposite value and "not equal to" the named one: "equal to true"
    // removes false, and "not equal to true" removes true.
    const bool removeTrue = (comparison == kEqualTo && !b) || (comparison == kNotEqualTo && b);
    (removeTrue ? m_trueRemovedBy : m_falseRemovedBy).insert(constraint);
    // Under treatment 1 "equal to" is not met by having no value, so the feature becomes required
    // at its parent, unless it already is.
    if (comparison == kEqualTo && options.GetInterpretedTreatmentOfUnspecified() == 1 && !IsRequired())
        GetHost().AddToParentsRequiredFeatures(GetFeatureIdWithContext());
}
