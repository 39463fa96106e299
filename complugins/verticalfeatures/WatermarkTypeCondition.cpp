/*
 * A multi-value condition whose value set starts empty and is supplied by the watermark feature
 * that owns it. Specialize runs the base step and then registers the condition with the owner,
 * which hands it a set and refills its sets when the watermark list is rebuilt. The owner is held
 * as a plain pointer, so it must still exist when Specialize runs.
 */
#include "complugins/verticalfeatures/WatermarkTypeCondition.h"

#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"

WatermarkTypeCondition::WatermarkTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                               int32_t watermarkType, WatermarkVerticalFeature* owner,
                                               const ConditionOptions& options, DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass),
      m_iWatermarkType(watermarkType),
      m_pOwner(owner) {}

WatermarkTypeCondition::WatermarkTypeCondition(const WatermarkTypeCondition& other) = default;

WatermarkTypeCondition::~WatermarkTypeCondition() = default;

void WatermarkTypeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                        unsigned int& index, bool flag) {
    MultiValueCondition::Specialize(constraint, states, index, flag);
    // Without an owner nobody fills the set, and it stays as the base step left it.
    if (m_pOwner)
        m_pOwner->RegisterTypeCondition(*this);
}

SharedPtr<IConditionMkII> WatermarkTypeCondition::Clone() const {
    return SharedPtr<IConditionMkII>(new WatermarkTypeCondition(*this));
}

SharedPtr<IConditionMkII> WatermarkTypeCondition::CloneToPreSpecializeState() const {
    // Built from the constructor arguments instead of copied, so the value set is empty again
    // until the next Specialize.
    return SharedPtr<IConditionMkII>(new WatermarkTypeCondition(*GetConstrainableFeature(), GetComparisonEnum(),
                                                                m_iWatermarkType, m_pOwner, GetConditionOptions(),
                                                                kDerivedClass));
}

bool WatermarkTypeCondition::IsEqual(const IConditionMkII& other) const {
    if (this == &other)
        return true;
    // Another condition kind may share the derived-class number.
    const auto* mine = dynamic_cast<const WatermarkTypeCondition*>(&other);
    // The owner is not compared: conditions that differ in m_pOwner alone are equal.
    return mine && other.GetDerivedClassEnum() == GetDerivedClassEnum() && MultiValueCondition::IsEqual(other) &&
           mine->m_iWatermarkType == m_iWatermarkType;
}
