#pragma once
// ComplexCondition: several conditions joined so that all must hold; its
// rectification changes the member of lowest priority. DisableCondition:
// the target of a restriction that makes values of a feature (or, with an
// empty set, the feature itself) unavailable; its rectification records or
// withdraws the restriction in the feature's per-feature state.

#include <vector>

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "toolbox/core/PooledAllocation.h"

class ComplexCondition : public IConditionMkII {
public:
    // Every constraint of a complex rule binds a copy of its own: from the
    // thread's pools.
    KOVRA_POOLED_ALLOCATION

    // The members' block from the thread's pools too (a few members as a rule).
    using ConditionVector = std::vector<SharedPtr<IConditionMkII>, PooledAllocator<SharedPtr<IConditionMkII>>>;

    ComplexCondition();
    // A complex argument contributes its members (shared), any other
    // argument itself.
    ComplexCondition(const SharedPtr<IConditionMkII>& first, const SharedPtr<IConditionMkII>& second,
                     const ComplexConditionOptions& options);
    // A complex argument contributes its members (shared), any other its Clone.
    ComplexCondition(const IConditionMkII& first, const IConditionMkII& second,
                     const ComplexConditionOptions& options);
    ComplexCondition(const ComplexCondition& other);
    ComplexCondition& operator=(const ComplexCondition& other);
    ~ComplexCondition() override;

    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
    void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
    DataModelIds::ConditionStateEnum EvaluateCondition() const override;
    RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                         const ConstraintMkII* constraint, bool hold,
                                                         RectifyConditionEnum rectify,
                                                         FeaturePriority& blockingPriority,
                                                         SharedPtr<IConditionMkII>& blockingCondition) override;
    FeaturePriority GetLowestNaturalPriority() const override;
    const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const override;
    FeaturePriority GetLowestPriority() const override;
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Each member made bound in turn by its own CloneSpecialized.
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) override;

    const ConditionVector& GetConditions() const noexcept { return m_aConditions; }
    const ComplexConditionOptions& GetComplexConditionOptions() const noexcept { return m_oOptions; }

private:
    void Append(const SharedPtr<IConditionMkII>& condition);
    // The member whose natural / current priority ranks lowest (the earlier
    // at equal rank); the current form skips members that reference
    // unsupported features. Null when none.
    IConditionMkII* FindLowestNaturalPriorityConditionInVector(FeaturePriority& priority) const;
    SharedPtr<IConditionMkII> FindLowestPriorityConditionInVector(const ConditionVector& members,
                                                                  FeaturePriority& priority) const;

    ConditionVector m_aConditions;
    ComplexConditionOptions m_oOptions;
};

class DisableCondition : public IConditionMkII {
public:
    // A copy per constraint as well: from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    // A default constrainable feature, 28001, an empty set.
    DisableCondition();
    DisableCondition(const ConstrainableFeature& feature, DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude,
                     const ValSet& values);
    DisableCondition(const DisableCondition& other);
    DisableCondition& operator=(const DisableCondition& other);
    ~DisableCondition() override;

    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override { return false; }
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
    void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
    DataModelIds::ConditionStateEnum EvaluateCondition() const override;
    RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                         const ConstraintMkII* constraint, bool hold,
                                                         RectifyConditionEnum rectify,
                                                         FeaturePriority& blockingPriority,
                                                         SharedPtr<IConditionMkII>& blockingCondition) override;
    FeaturePriority GetLowestNaturalPriority() const override;
    const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const override;
    FeaturePriority GetLowestPriority() const override;
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) override;
    CKString GetValueToCompareDumpDisplayString(bool verbose) const override;

    const SharedPtr<ConstrainableFeature>& GetConstrainableFeature() const noexcept { return m_pFeature; }
    const SharedPtr<FeatureInfo>& GetFeatureInfo() const noexcept { return m_pFeatureInfo; }
    DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const noexcept { return m_eIncludeOrExclude; }
    const ValSet& GetValSet() const noexcept { return *m_pValues; }
    bool IsContextTestWaived() const noexcept { return m_bContextTestWaived; }

private:
    // A fresh, unspecialised condition sharing the tested feature and the
    // value set (neither ever changes in place).
    DisableCondition(const SharedPtr<ConstrainableFeature>& feature,
                     DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude, const SharedPtr<ValSet>& values);

    SharedPtr<ConstrainableFeature> m_pFeature;
    SharedPtr<FeatureInfo> m_pFeatureInfo;
    DataModelIds::tagSetIncludeOrExcludeEnum m_eIncludeOrExclude = DataModelIds::SET_INCLUDE;
    // Shared by the copies of one condition.
    SharedPtr<ValSet> m_pValues;
    bool m_bContextTestWaived = false;
};
