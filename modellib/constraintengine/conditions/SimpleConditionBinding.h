#pragma once
// The parts of SimpleCondition and SingleValueCondition that bind a copy of
// a pattern to its state, in line for the two units that make such copies:
// the conditions' own and the constraint's, which binds its two single-value
// copies in its block (ConstraintMkII::BindInPlace), thousands per model.
// Included only where the per-feature states are complete.

#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"

inline SimpleCondition::SimpleCondition(const SimpleCondition& pattern, const SharedPtr<FeatureInfo>& state,
                                        const SharedPtr<ConditionOptions>& options)
    : IConditionMkII(pattern.GetDerivedClassEnum()), m_pFeature(pattern.m_pFeature), m_pFeatureInfo(state),
      m_pOptions(options), m_eComparison(pattern.m_eComparison)
{
}

inline const SharedPtr<ConditionOptions>* SimpleCondition::ReadySpecialisedOptions(
    ConditionOptions::TreatmentOfUnspecifiedEnum value) const
{
    const SpecialisedOptions* shared = m_pSpecialisedOptions.get();
    return shared && shared->base == m_pOptions.get() && shared->treatment == static_cast<int32_t>(value)
               ? &shared->options
               : nullptr;
}

inline SingleValueCondition::SingleValueCondition(const SingleValueCondition& pattern,
                                                  const SharedPtr<FeatureInfo>& state,
                                                  const SharedPtr<ConditionOptions>& options)
    : SimpleCondition(pattern, state, options), m_pValue(pattern.m_pValue), m_eTestValue(pattern.m_eTestValue),
      m_bValueIsUnspecified(pattern.m_bValueIsUnspecified)
{
}

inline bool SingleValueCondition::SpecialisedTreatmentOfUnspecified(
    ConditionOptions::TreatmentOfUnspecifiedEnum& value) const
{
    if (m_pOptions->GetTreatmentOfUnspecified())
        return false;
    const bool equality = m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS;
    // An equality test needs a chosen value, while an inequality test also
    // holds when nothing is chosen (and the reverse for the unspecified value).
    const bool unspecifiedValue = m_bValueIsUnspecified;
    value = unspecifiedValue == equality ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                         : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    return true;
}

inline const SharedPtr<ConditionOptions>* SingleValueCondition::BoundCopyOptions() const
{
    ConditionOptions::TreatmentOfUnspecifiedEnum value = ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    if (!SpecialisedTreatmentOfUnspecified(value))
        return &m_pOptions;
    return ReadySpecialisedOptions(value);
}
