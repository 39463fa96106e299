#pragma once
// The per-feature states of features whose values are not options:
// integers (and ranges of integers), dimensions (and ranges), strings, byte
// strings, date-times and booleans.
//
// ValueBaseFeatureInfo remembers what the restrictions, default restrictions
// and preferences that currently act on the feature require of its value
// (one requirement, a comparison and a value, per constraint) and carries
// the rectifier: a direct write of the test value where the run asks for
// exactly that, else the candidates preferred alternate value, the
// preferences, previous, default, supplemental default, unspecified, then
// the kind's own search; the fallback kept is the candidate whose strongest
// blocker is weakest, and with enforce that one (or unspecified) is written.
//
// Integer bounds are searched from the integer limits and narrowed in 64-bit
// arithmetic, so no bound wraps around.

#include <map>
#include <memory>
#include <vector>

#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "toolbox/core/Dimension.h"

class ValueBaseFeatureInfo : public FeatureInfo {
public:
    struct Requirement {
        int32_t comparison;
        SharedPtr<const AttributeValue> value;
    };
    using RequirementMap = std::map<const ConstraintMkII*, Requirement, ConstraintIdLess>;

    int32_t EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                              const ConditionOptions& options) override;
    bool AttemptToRectifyCondition(int32_t wanted, int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options, const ConstraintMkII* constraint, bool recordOnly,
                                   bool enforce, bool recordAsRectifier, FeaturePriority& blockingPriority) override;
    void ResetCapabilityStates() override;
    void RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet) override;
    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    bool CanValueSatisfyComparison(int32_t, const SharedPtr<AttributeValue>&, const ConditionOptions&) override
    {
        return true;
    }
    bool HoldsEffectsOf(const ConstraintMkII* constraint) const override
    {
        return m_restrictions.count(constraint) || m_defaultRestrictions.count(constraint) ||
               m_preferences.count(constraint) || FeatureInfo::HoldsEffectsOf(constraint);
    }

    // The value syntax of the kind (3, 4, 5, 6, 13, 14).
    virtual AttributeValueKinds::AttributeValueEnum GetValueSyntax() const = 0;
    // 0 unusable, 1 acceptable, 2 blocked by a restriction, 3 only by a default restriction.
    int32_t ClassifyCandidateValue(SharedPtr<const AttributeValue> candidate,
                                   const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                                   int32_t treatment);
    // 0 nothing blocks, 1 a restriction blocks, 2 only a default restriction.
    int32_t ClassifyAgainstRequirements(const AttributeValue& value);
    FeaturePriority GetBlockingPriority(const AttributeValue& value, const RequirementMap& map);
    // The kind's search: 1 found, 2 only ignoring the recorded requirements,
    // 3 only default restrictions block (simple kinds), 0 none.
    virtual int32_t FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                                     const ConditionOptions& options, SharedPtr<const AttributeValue>& found,
                                     bool withDefaultRestrictions) = 0;
    bool IsCurrentValuePreferredElsewhere(const ConstraintMkII* constraint);

    const RequirementMap& GetRestrictions() const noexcept { return m_restrictions; }
    const RequirementMap& GetDefaultRestrictions() const noexcept { return m_defaultRestrictions; }
    const RequirementMap& GetPreferences() const noexcept { return m_preferences; }

protected:
    ValueBaseFeatureInfo(FeatureInfoKind kind, const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : FeatureInfo(kind, feature, engine)
    {
    }

    // The kind's relation of a specified value v of the kind to w (also of
    // the kind); comparisons the kind does not implement hold.
    virtual bool RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w) = 0;
    // The comparison test of a candidate against the test value.
    virtual bool CandidateMeets(const AttributeValue& v, int32_t comparison, const AttributeValue& test)
    {
        return RequirementHolds(v, comparison, test);
    }
    // The relation of a preference to the current value.
    virtual bool PreferenceHolds(const AttributeValue& current, int32_t comparison, const AttributeValue& w)
    {
        return (comparison == FeatureInfoCodes::kEqualTo || comparison == FeatureInfoCodes::kNotEqualTo) &&
               RequirementHolds(current, comparison, w);
    }
    // The evaluation of the compared value against the test value: 0 no
    // match, 1 match; -1 for a comparison the kind answers 1 to.
    virtual int32_t KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test) = 0;
    virtual bool IsSettledValue(const AttributeValue*) { return IsImmutable(); }
    virtual bool IsCandidateSupported(const AttributeValue&) { return true; }
    virtual SharedPtr<const AttributeValue> CollapseRangeValue(const SharedPtr<const AttributeValue>& value)
    {
        return value;
    }
    virtual SharedPtr<AttributeValue> NewUnspecifiedValue() const = 0;
    // The numeric kinds' fallback from their search (findResult 2).
    virtual void ConsiderFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>& testValue,
                                           int32_t comparison, const ConditionOptions& options,
                                           const SharedPtr<const AttributeValue>& candidate,
                                           FeaturePriority& restrictionPriority,
                                           SharedPtr<const AttributeValue>& restrictionFallback,
                                           FeaturePriority& defaultPriority,
                                           SharedPtr<const AttributeValue>& defaultFallback);
    // The range kinds' (integer, dimension) fallback: a second search
    // without the default restrictions; a default-class answer becomes the
    // default fallback, a restricted one the restriction fallback when its
    // blocking priority ranks above the one kept.
    void ConsiderRangeFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>& testValue,
                                        int32_t comparison, const ConditionOptions& options,
                                        FeaturePriority& restrictionPriority,
                                        SharedPtr<const AttributeValue>& restrictionFallback,
                                        SharedPtr<const AttributeValue>& defaultFallback);
    bool RequirementBlocks(const AttributeValue& v, const Requirement& r);
    // Class 1 accepts; 2 and 3 keep the weakest-blocked fallback.
    bool TryCandidate(const SharedPtr<const AttributeValue>& candidate, const SharedPtr<const AttributeValue>& testValue,
                      SharedPtr<const AttributeValue>& accepted, SharedPtr<const AttributeValue>& restrictionFallback,
                      SharedPtr<const AttributeValue>& defaultFallback, FeaturePriority& restrictionPriority,
                      FeaturePriority& defaultPriority, int32_t comparison, int32_t treatment, int32_t* seenClass);
    void RecordRequirement(int32_t state, int32_t comparison, const SharedPtr<const AttributeValue>& testValue,
                           const ConditionOptions& options, const ConstraintMkII* constraint, RequirementMap& map);
    void Write(const SharedPtr<const AttributeValue>& value, const ConstraintMkII* constraint, bool markRectifying,
               bool keepPrevious);
    // The value compared by an evaluation (the job-level one when it stands in).
    SharedPtr<AttributeValue> ComparedValue(const ConditionOptions& options, bool& usedJob);

    RequirementMap m_restrictions;
    RequirementMap m_defaultRestrictions;
    RequirementMap m_preferences;
};

class IntegerFeatureInfo : public ValueBaseFeatureInfo {
public:
    IntegerFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : ValueBaseFeatureInfo(E_INTEGER, feature, engine)
    {
    }
    using RangeList = std::vector<std::pair<int64_t, int64_t>>;

    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override { return AttributeValueKinds::AVTE_INTEGER; }
    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ResetCapabilityStates() override;
    bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    int32_t FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                             const ConditionOptions& options, SharedPtr<const AttributeValue>& found,
                             bool withDefaultRestrictions) override;

    const std::vector<RangeOfInteger>& GetSupportedRanges();
    static void NarrowAllowedRanges(int32_t comparison, const AttributeValue* w, RangeList& ranges);
    static int32_t ChooseAllowedInteger(const RangeList& ranges);

protected:
    bool RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w) override;
    bool CandidateMeets(const AttributeValue& v, int32_t comparison, const AttributeValue& test) override;
    bool PreferenceHolds(const AttributeValue& current, int32_t comparison, const AttributeValue& w) override;
    int32_t KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test) override;
    bool IsSettledValue(const AttributeValue* compared) override;
    bool IsCandidateSupported(const AttributeValue& v) override;
    SharedPtr<const AttributeValue> CollapseRangeValue(const SharedPtr<const AttributeValue>& value) override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;
    void ConsiderFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>& testValue,
                                   int32_t comparison, const ConditionOptions& options,
                                   const SharedPtr<const AttributeValue>& candidate,
                                   FeaturePriority& restrictionPriority,
                                   SharedPtr<const AttributeValue>& restrictionFallback,
                                   FeaturePriority& defaultPriority,
                                   SharedPtr<const AttributeValue>& defaultFallback) override;

private:
    std::unique_ptr<std::vector<RangeOfInteger>> m_pSupportedRanges;
};

class DimensionFeatureInfo : public ValueBaseFeatureInfo {
public:
    DimensionFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : ValueBaseFeatureInfo(E_DIMENSION, feature, engine)
    {
    }
    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override
    {
        return AttributeValueKinds::AVTE_DIMENSION;
    }
    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ResetCapabilityStates() override;
    bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    int32_t FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                             const ConditionOptions& options, SharedPtr<const AttributeValue>& found,
                             bool withDefaultRestrictions) override;
    void GetSupportedRange(Dimension& lower, Dimension& upper);
    // Equal when both, in whole units of the unit, round to the same number.
    static bool DimensionCompare(const Dimension& a, int32_t comparison, const Dimension& b, Dimension::UnitsEnum unit);

protected:
    bool RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w) override;
    int32_t KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test) override;
    bool IsSettledValue(const AttributeValue* compared) override;
    bool IsCandidateSupported(const AttributeValue& v) override;
    SharedPtr<const AttributeValue> CollapseRangeValue(const SharedPtr<const AttributeValue>& value) override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;
    void ConsiderFallbackCandidate(int32_t findResult, const SharedPtr<const AttributeValue>& testValue,
                                   int32_t comparison, const ConditionOptions& options,
                                   const SharedPtr<const AttributeValue>& candidate,
                                   FeaturePriority& restrictionPriority,
                                   SharedPtr<const AttributeValue>& restrictionFallback,
                                   FeaturePriority& defaultPriority,
                                   SharedPtr<const AttributeValue>& defaultFallback) override;

private:
    bool Narrow(int32_t comparison, const AttributeValue* w, Dimension& min, Dimension& max,
                std::vector<std::pair<Dimension, Dimension>>& excluded);
    SharedPtr<const AttributeValue> Choose(const Dimension& min, const Dimension& max,
                                           const std::vector<std::pair<Dimension, Dimension>>& excluded,
                                           Dimension::UnitsEnum unit);
    std::unique_ptr<std::pair<Dimension, Dimension>> m_pSupportedRange;
};

// String, bytes, date-time and boolean: no capability of values (booleans
// have their own), only the equality comparisons act, and the search tries a
// short fixed list of candidates.
class SimpleValueBaseFeatureInfo : public ValueBaseFeatureInfo {
public:
    int32_t FindAllowedValue(const SharedPtr<const AttributeValue>& testValue, int32_t comparison,
                             const ConditionOptions& options, SharedPtr<const AttributeValue>& found,
                             bool withDefaultRestrictions) override;

protected:
    SimpleValueBaseFeatureInfo(FeatureInfoKind kind, const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : ValueBaseFeatureInfo(kind, feature, engine)
    {
    }
    // The candidates of the search, in order.
    virtual std::vector<SharedPtr<const AttributeValue>> SearchCandidates() = 0;
    // Equality of two values of the kind.
    virtual bool KindEqual(const AttributeValue& a, const AttributeValue& b) const = 0;
    bool RequirementHolds(const AttributeValue& v, int32_t comparison, const AttributeValue& w) override;
    int32_t KindMatch(const AttributeValue* compared, int32_t comparison, const AttributeValue* test) override;
    std::vector<SharedPtr<const AttributeValue>> DefaultRestrictionValues() const;
};

class StringFeatureInfo : public SimpleValueBaseFeatureInfo {
public:
    StringFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : SimpleValueBaseFeatureInfo(E_STRING, feature, engine)
    {
    }
    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override { return AttributeValueKinds::AVTE_STRING; }

protected:
    std::vector<SharedPtr<const AttributeValue>> SearchCandidates() override;
    bool KindEqual(const AttributeValue& a, const AttributeValue& b) const override;
    // Preferences compare without regard to case.
    bool PreferenceHolds(const AttributeValue& current, int32_t comparison, const AttributeValue& w) override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;
};

class BytesFeatureInfo : public SimpleValueBaseFeatureInfo {
public:
    BytesFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : SimpleValueBaseFeatureInfo(E_BYTES, feature, engine)
    {
    }
    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override { return AttributeValueKinds::AVTE_BYTES; }

protected:
    std::vector<SharedPtr<const AttributeValue>> SearchCandidates() override;
    bool KindEqual(const AttributeValue& a, const AttributeValue& b) const override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;
};

class DateTimeFeatureInfo : public SimpleValueBaseFeatureInfo {
public:
    DateTimeFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : SimpleValueBaseFeatureInfo(E_DATE_TIME, feature, engine)
    {
    }
    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override
    {
        return AttributeValueKinds::AVTE_DATETIME;
    }

protected:
    std::vector<SharedPtr<const AttributeValue>> SearchCandidates() override;
    bool KindEqual(const AttributeValue& a, const AttributeValue& b) const override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;
};

class BooleanFeatureInfo : public SimpleValueBaseFeatureInfo {
public:
    BooleanFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
        : SimpleValueBaseFeatureInfo(E_BOOLEAN, feature, engine)
    {
    }
    AttributeValueKinds::AttributeValueEnum GetValueSyntax() const override { return AttributeValueKinds::AVTE_BOOLEAN; }
    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    void ResetCapabilityStates() override;
    bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    bool IsRemoved(bool value) const { return !(value ? m_trueRemovedBy : m_falseRemovedBy).empty(); }

protected:
    std::vector<SharedPtr<const AttributeValue>> SearchCandidates() override;
    bool KindEqual(const AttributeValue& a, const AttributeValue& b) const override;
    SharedPtr<AttributeValue> NewUnspecifiedValue() const override;

private:
    ConstraintSet m_trueRemovedBy;
    ConstraintSet m_falseRemovedBy;
};
