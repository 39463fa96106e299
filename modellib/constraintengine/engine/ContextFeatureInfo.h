#pragma once
// The per-feature state of a collection feature (a context for other
// features, possibly a list of collections). A constraint can only require
// it to be specified or unspecified, and remove it from or make it required
// in the capabilities.

#include <memory>

#include "modellib/constraintengine/engine/FeatureInfo.h"

class ContextFeatureInfo : public FeatureInfo {
public:
    ContextFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine);

    bool IsValueSupported(const SharedPtr<AttributeValue>& value) override;
    int32_t EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                              const ConditionOptions& options) override;
    bool AttemptToRectifyCondition(int32_t wanted, int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                   const ConditionOptions& options, const ConstraintMkII* constraint, bool recordOnly,
                                   bool enforce, bool recordAsRectifier, FeaturePriority& blockingPriority) override;
    void RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet) override;
    void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                const ConditionOptions& options, const ConstraintMkII* constraint) override;
    bool CanValueSatisfyComparison(int32_t, const SharedPtr<AttributeValue>&, const ConditionOptions&) override
    {
        return true;
    }
    void InvalidateCurrentValue() override;
    bool HoldsEffectsOf(const ConstraintMkII* constraint) const override
    {
        return m_specifiedRestrictedBy.count(constraint) || m_specifiedLightlyRestrictedBy.count(constraint) ||
               m_preferredBy.count(constraint) || FeatureInfo::HoldsEffectsOf(constraint);
    }

    // A list of collections: the host's item count (cached); 0 otherwise.
    uint32_t GetListItemCount();
    uint32_t GetLastListItemCount() const noexcept { return m_uLastItemCount; }

private:
    std::unique_ptr<uint32_t> m_pItemCount;
    uint32_t m_uLastItemCount = 0;
    ConstraintSet m_specifiedRestrictedBy;
    ConstraintSet m_specifiedLightlyRestrictedBy;
    ConstraintSet m_preferredBy;
};
