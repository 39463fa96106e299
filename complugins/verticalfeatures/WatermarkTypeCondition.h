#pragma once
// WatermarkTypeCondition: a rule condition on `kdrv-watermark` that holds
// when the selected watermark is (or is not) of a type: its value set is
// the watermarks of that type, computed by the watermark feature from its
// type map and recomputed whenever the watermark list is rebuilt.

#include <cstdint>

#include "modellib/constraintengine/conditions/SimpleCondition.h"

class WatermarkVerticalFeature;

class WatermarkTypeCondition : public MultiValueCondition {
public:
    // The derived-class number of the condition.
    static constexpr DerivedClassEnum kDerivedClass = static_cast<DerivedClassEnum>(18);
    // Watermark types: 1 bitmap watermarks, 0 text watermarks, 2 every watermark.
    static constexpr int32_t kBitmap = 1, kText = 0, kAny = 2;

    WatermarkTypeCondition(const ConstrainableFeature& feature, Comparison comparison, int32_t watermarkType,
                           WatermarkVerticalFeature* owner, const ConditionOptions& options,
                           DerivedClassEnum derivedClass = kDerivedClass);
    WatermarkTypeCondition(const WatermarkTypeCondition& other);
    ~WatermarkTypeCondition() override;

    // Specialises, then registers with the owner, which fills the value set.
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& other) const override;
    void Dump(bool, uint64_t) const override {}

    int32_t GetWatermarkType() const noexcept { return m_iWatermarkType; }
    WatermarkVerticalFeature* GetOwner() const noexcept { return m_pOwner; }

private:
    int32_t m_iWatermarkType;
    WatermarkVerticalFeature* m_pOwner;
};
