#pragma once
// The per-feature state of a feature whose value is one option.
//
// Over the base it keeps, per supported value, the restrictions that
// currently disable that value, the values that preferences prefer and the
// values that default restrictions disable; it answers the option questions
// of the conditions and carries the option rectifier: the choice of a new
// value when a constraint needs the feature equal or not equal to a set of
// values, with one candidate order (preferred alternate value, the
// constraint-preferred values, previous, default, supplemental default,
// every supported value) and the fallback whose strongest blocker is weakest.

#include <map>
#include <memory>
#include <unordered_set>

#include "modellib/constraintengine/engine/FeatureInfo.h"

class OptionBaseFeatureInfo : public FeatureInfo {
public:
    // One supported value and the restrictions that disable it.
    struct OptionValueState {
        ValueId value;
        ConstraintSet disabledBy;
    };
    // A model holds many such maps: their nodes come from the thread's pools.
    using SupportedValueMap =
        std::map<ValueId, OptionValueState, std::less<ValueId>, PooledAllocator<std::pair<const ValueId, OptionValueState>>>;
    using ValueConstraintMap =
        std::map<ValueId, ConstraintSet, std::less<ValueId>, PooledAllocator<std::pair<const ValueId, ConstraintSet>>>;

    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ResetCapabilityStates() override;
    void UpdateDisablingConstraint(int32_t state, const ConstraintMkII* constraint, const ValSet& values,
                                   int32_t includeOrExclude) override;
    void RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet) override;
    bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options) override;
    bool AreAllValuesUnavailable(const ValSet& values, int32_t includeOrExclude) override;
    bool HoldsEffectsOf(const ConstraintMkII* constraint) const override
    {
        return (!m_valueLevelBy.empty() && m_valueLevelBy.count(constraint)) || FeatureInfo::HoldsEffectsOf(constraint);
    }

    // Built on first use: the options capability, and 5001 unless required.
    SupportedValueMap& GetSupportedValueStates()
    {
        return m_supportedValues ? *m_supportedValues : BuildSupportedValueStates();
    }
    bool CanValSetSatisfyComparison(int32_t comparison, const ValSet& values);
    bool AreAnyValuesSupported(const ValSet& values);
    bool CoversSupportedValues(const ValSet& values);
    // The same for a set of at most one value (null: the empty set), without
    // building the set.
    bool CoversSupportedValues(const ValueId* value);
    virtual bool IsTargetConditionSatisfied(const ConstraintMkII* constraint) = 0;

    const ValueConstraintMap& GetPreferredValues() const noexcept { return m_preferredValues; }
    const ValueConstraintMap& GetLightlyDisabledValues() const noexcept { return m_lightlyDisabledValues; }
    bool IsValueDisabled(const ValueId& value);

protected:
    OptionBaseFeatureInfo(FeatureInfoKind kind, const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : FeatureInfo(kind, feature, engine)
    {
    }
    // Value-level disabling for the values the set names; answers whether any changed.
    bool UpdateValueDisabling(int32_t state, const ConstraintMkII* constraint, const ValSet& values,
                              int32_t includeOrExclude, bool light);
    void ReplaceSupportedValues(std::unique_ptr<SupportedValueMap> values);

    std::unique_ptr<SupportedValueMap> m_supportedValues;
    SupportedValueMap& BuildSupportedValueStates();
    ValueConstraintMap m_preferredValues;
    ValueConstraintMap m_lightlyDisabledValues;
    // The constraints that have value-level entries here: removing any other
    // constraint's effects need not visit the values. Only asked for
    // membership (never walked in order), on every run of a constraint:
    // hashed by address, no constraint is read to find one.
    std::unordered_set<const ConstraintMkII*, std::hash<const ConstraintMkII*>, std::equal_to<const ConstraintMkII*>,
                       PooledAllocator<const ConstraintMkII*>>
        m_valueLevelBy;
};

class OptionFeatureInfo : public OptionBaseFeatureInfo {
public:
    OptionFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine);

    int32_t EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                              const ConditionOptions& options) override;
    bool AttemptToRectifyCondition(int32_t wanted, int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options, const ConstraintMkII* constraint, bool recordOnly,
                                   bool enforce, bool recordAsRectifier, FeaturePriority& blockingPriority) override;
    bool AttemptToRectifySetCondition(int32_t wanted, int32_t comparison, const SharedPtr<ValSet>& values,
                                      const ConditionOptions& options, const ConstraintMkII* constraint,
                                      bool recordOnly, bool enforce, bool recordAsRectifier,
                                      FeaturePriority& blockingPriority) override;
    int32_t EvaluateSetCondition(int32_t comparison, const ValSet& values, const ConditionOptions& options) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    void ApplySetCapabilityRemoval(int32_t comparison, const ValSet& values, const ConstraintMkII* constraint) override;
    void InvalidateCurrentValue() override;
    bool IsTargetConditionSatisfied(const ConstraintMkII* constraint) override;
    void GetValueInterpretedStates(const std::vector<ValueId>& values, std::vector<InterpretedState>& states,
                                   bool forOptionList, CKString& infoButtonMessage,
                                   CKString& cbrButtonMessage) override;

    // The current value's id, 5001 when unspecified or absent.
    ValueId GetCurrentValueId();
    // EvaluateCondition for a test value whose id (TestValueIdOf) the caller
    // keeps; the options are read only when the job-level value may stand in.
    // Asked by the trigger of nearly every run: with the current value's id
    // known and no job-level state to stand in, an answer of no match (the
    // common one) is given in line.
    int32_t EvaluateValueId(int32_t comparison, const ValueId& test, const SharedPtr<ConditionOptions>& options)
    {
        if (IsKnownNoMatch(comparison, test.GetValueEnum()))
            return FeatureInfoCodes::kNoMatch;
        return EvaluateValueIdInFull(comparison, test, options);
    }
    // Whether EvaluateValueId answers no match for the test value id without
    // looking further: an equality comparison, the current value's id known,
    // no job-level state to stand in, and the ids tell (a value id compares
    // by its number).
    bool IsKnownNoMatch(int32_t comparison, DataModelIds::tagValueEnum test) const noexcept
    {
        return (comparison == FeatureInfoCodes::kEqualTo || comparison == FeatureInfoCodes::kNotEqualTo) &&
               m_currentValueId && !GetJobLevelFeatureInfoPointer() &&
               (comparison == FeatureInfoCodes::kEqualTo) != (m_currentValueId->GetValueEnum() == test);
    }
    // The id that EvaluateCondition compares for a test value.
    static ValueId TestValueIdOf(const AttributeValue* value);
    // 0 unusable, 1 acceptable, 2 blocked by a restriction, 3 only by a default restriction.
    int32_t ClassifyCandidate(const ValueId& candidate, const ValSet& conditionValues, bool notIn,
                              int32_t treatmentInSpecialPages);
    FeaturePriority GetBlockingPriority(const ValueId& value);
    FeaturePriority GetLightBlockingPriority(const ValueId& value);
    bool ChooseReplacementValue(const ValSet& conditionValues, const ConditionOptions& options, bool notIn,
                                ValueId& chosen, std::unique_ptr<ValueId>& bestBlocked,
                                std::unique_ptr<ValueId>& firstLightlyBlocked, FeaturePriority& bestBlockedPriority);
    void RecordValueRestriction(int32_t wanted, int32_t comparison, const ValSet& values,
                                const ConstraintMkII* constraint);
    void RecordValuePreference(int32_t wanted, int32_t comparison, const ValSet& values,
                               const ConstraintMkII* constraint);

private:
    // The evaluation against a membership test of the compared value id.
    // Options is called for the condition options when they are needed.
    template <class In, class Options>
    int32_t Evaluate(int32_t comparison, const In& in, const Options& options);
    const ValueId& CurrentValueId();
    int32_t EvaluateValueIdInFull(int32_t comparison, const ValueId& test, const SharedPtr<ConditionOptions>& options);
    bool Rectify(int32_t wanted, int32_t comparison, const ValSet& values, const ConditionOptions& options,
                 const ConstraintMkII* constraint, bool recordOnly, bool enforce, bool recordAsRectifier,
                 FeaturePriority& blockingPriority);
    void WriteBack(const ValueId& value, const ConstraintMkII* constraint, bool recordAsRectifier);
    // The light-blocking test of a default restriction: the candidate's
    // default-restriction blockers outrank the constraint's own trigger.
    bool LightBlockersOutrank(const FeaturePriority& lightBlocking, const ConstraintMkII* constraint) const;

    std::unique_ptr<ValueId> m_currentValueId;
};
