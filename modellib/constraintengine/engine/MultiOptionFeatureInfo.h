#pragma once
// The per-feature state of a feature whose value is a list of options. Its
// conditions compare whole value sets; its rectifier tries a fixed sequence
// of candidate sets: the preferred alternate value, the constraint-preferred
// sets, the previous value, for DOES_NOT_CONTAIN the current set minus the
// condition set, the default, the supplemental default, then unspecified.

#include <map>
#include <memory>

#include "modellib/constraintengine/engine/FeatureInfo.h"

class MultiOptionFeatureInfo : public FeatureInfo {
public:
    struct SetRequirement {
        int32_t comparison;
        SharedPtr<ValSet> values;
    };
    using RequirementMap = std::map<const ConstraintMkII*, SetRequirement, ConstraintIdLess>;

    MultiOptionFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine);
    ~MultiOptionFeatureInfo() override;

    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ResetCapabilityStates() override;
    int32_t EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                              const ConditionOptions& options) override;
    bool AttemptToRectifyCondition(int32_t wanted, int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options, const ConstraintMkII* constraint, bool recordOnly,
                                   bool enforce, bool recordAsRectifier, FeaturePriority& blockingPriority) override;
    int32_t EvaluateSetCondition(int32_t comparison, const ValSet& values, const ConditionOptions& options) override;
    bool AttemptToRectifySetCondition(int32_t wanted, int32_t comparison, const SharedPtr<ValSet>& values,
                                      const ConditionOptions& options, const ConstraintMkII* constraint,
                                      bool recordOnly, bool enforce, bool recordAsRectifier,
                                      FeaturePriority& blockingPriority) override;
    void RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet) override;
    void ApplyCapabilityRemoval(int32_t, const SharedPtr<AttributeValue>&, const ConditionOptions&,
                                const ConstraintMkII*) override
    {
    }
    bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options) override;
    void InvalidateCurrentValue() override;
    bool HoldsEffectsOf(const ConstraintMkII* constraint) const override
    {
        return m_restrictions.count(constraint) || m_defaultRestrictions.count(constraint) ||
               m_preferences.count(constraint) || FeatureInfo::HoldsEffectsOf(constraint);
    }

    // The current option ids; {5001} when unspecified or empty.
    ValSet GetCurrentValues();
    // The options capability, with 5001 unless required.
    ValSet GetSupportedValues();
    bool AreAnyValuesSupported(const ValSet& values);
    bool AreAllValuesSupported(const ValSet& values);
    bool CoversSupportedAndCurrentValues(const ValSet& values);
    // 0 unusable, 1 acceptable, 2 blocked by a restriction, 3 only by a default restriction.
    int32_t ClassifyCandidateSet(const ValSet& candidate, const ValSet& conditionValues, int32_t comparison,
                                 int32_t treatment);
    FeaturePriority GetBlockingPriority(const ValSet& candidate, const RequirementMap& map);

    static bool Satisfies(const ValSet& candidate, int32_t comparison, const ValSet& values);

private:
    void WriteBack(const ValSet& values, const ConstraintMkII* constraint, bool recordAsRectifier);
    void RecordRequirement(int32_t wanted, int32_t comparison, const SharedPtr<ValSet>& values,
                           const ConditionOptions& options, const ConstraintMkII* constraint);

    std::unique_ptr<ValSet> m_pCurrentValues;
    std::unique_ptr<ValSet> m_pSupportedValueSet;
    RequirementMap m_restrictions;
    RequirementMap m_defaultRestrictions;
    RequirementMap m_preferences;
};
