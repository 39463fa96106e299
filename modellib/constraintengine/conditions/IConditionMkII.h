#pragma once
// IConditionMkII: what a condition of a constraint rule is to the engine.
//
// A condition is written once against constrainable features, unspecialised.
// When the engine initialises, it specialises every rule once per
// combination of concrete contexts: each specialised copy (Clone or
// CloneToPreSpecializeState, then Specialize) is bound to the per-feature
// states (FeatureInfo) of the features it tests and from then on reads
// values, capabilities and priorities through them only.
//
// Before each evaluation the engine asks an executability question
// (GetConditionExecutableState, or the two IsConditionInvalid... tests),
// which also sets the evaluation override; EvaluateCondition honours the
// override before it looks at any value.
//
// Conditions are used on the thread of their data model.

#include <cstdint>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/ConditionEnums.h"
#include "modellib/constraintengine/engine/FeaturePriority.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Notification.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintEngineMkII;
class ConstraintMkII;
class FeatureInfo;
class Condition;
class ConstrainableFeature;

// One represented-feature position of a condition: the per-feature states
// that stand for it (one per concrete context) and a cursor on them, which
// the engine steps like an odometer to enumerate the specialisations. While
// the engine initialises, the states of a feature outside lists of
// collections are the engine's, looked up once per feature and referred to
// by every entry of that feature; the states of a feature inside lists of
// collections are the engine's too, each look-up's own (never changed once
// made), held by the entries that refer to them; otherwise the entry holds
// them itself.
using FeatureInfoVector = std::vector<SharedPtr<FeatureInfo>>;
struct HeldFeatureInfoStates {
    FeatureInfoVector states;
    SharedPtrEmbeddedBlock block;
};
struct RepresentedFeatureEntry {
    FeatureInfoVector own;
    const FeatureInfoVector* shared = nullptr;
    // Keeps the states `shared` refers to where they are such a look-up's.
    SharedPtr<HeldFeatureInfoStates> held;
    size_t cursor = 0;
    const FeatureInfoVector& States() const noexcept { return shared ? *shared : own; }
};
using RepresentedFeatureVector = std::vector<RepresentedFeatureEntry>;
// Appends the feature's entry (its states, the cursor on the first).
void AddRepresentedFeatureEntry(const ConstrainableFeature& feature, RepresentedFeatureVector& features);

class IConditionMkII {
public:
    enum DerivedClassEnum : int32_t {
        SINGLE_VALUE_CONDITION = 10,
        MULTI_VALUE_CONDITION = 11,
        FEATURE_RELATION_CONDITION = 12,
        COMPLEX_CONDITION = 13,
        DISABLE_CONDITION = 14,
        MEDIA_SIZE_RANGE_CONDITION = 15,
        MEDIA_SIZE_TYPE_CONDITION = 16,
        CALCULATED_CONDITION = 17,
        TRAY_TYPE_CONDITION = 18,
    };
    // The result a failed executability test forces.
    enum ConditionEvaluationOverrideEnum : int32_t {
        OVERRIDE_NONE = 40,
        OVERRIDE_MET = 41,      // evaluation answers 3
        OVERRIDE_NOT_MET = 42,  // evaluation answers 1
    };
    enum ConditionExecutableStateEnum : int32_t {
        EXECUTABLE = 60,
        FORCED_FEATURE_UNSUPPORTED = 61,
        FORCED_ONLY_UNSUPPORTED_VALUES = 62,
        INVALID_FEATURE_UNSUPPORTED = 63,
        INVALID_ONLY_UNSUPPORTED_VALUES = 64,
    };
    enum ValueChangeEnum : int32_t {
        VALUE_UNCHANGED = 50,
        VALUE_PARTLY_CHANGED = 51,
        VALUE_CHANGED = 52,
    };
    enum RectifyConditionEnum : int32_t {
        RECTIFY_ENFORCE = 30,
        RECTIFY_PREFER = 31,
    };
    enum RectifyConditionResultEnum : int32_t {
        CONDITION_RECTIFIED = 20,
        CONDITION_NOT_RECTIFIED = 21,
    };

    // 1
    virtual ~IConditionMkII() = default;
    // 2: the key is one of the features this condition tests.
    virtual bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const = 0;
    // 3: the key is one of the contexts this condition's features live in.
    virtual bool DoesContextParticipate(const FeatureIdWithContext& context) const = 0;
    // 4: also sets the evaluation override.
    virtual bool IsConditionInvalidDueToUnsupportedFeatures() = 0;
    // 5
    virtual bool DoesConditionReferenceUnsupportedFeatures() const = 0;
    // 6: also sets the evaluation override.
    virtual ConditionExecutableStateEnum GetConditionExecutableState() = 0;
    // 7: also resets or sets the evaluation override.
    virtual bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() = 0;
    // 8
    virtual bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const = 0;
    // 9
    virtual bool AreFeaturesApplicable() const = 0;
    // 10
    virtual ValueChangeEnum IsValueChanged() = 0;
    // 11: appends the tested features' ids.
    virtual void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const = 0;
    // 12: the base records the engine.
    virtual void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority);
    // 13
    virtual DataModelIds::ConditionStateEnum EvaluateCondition() const = 0;
    // 14: changes settings so that the condition answers as the state asks;
    // the priority and the condition report what blocked a failed attempt.
    virtual RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                                 const ConstraintMkII* constraint, bool hold,
                                                                 RectifyConditionEnum rectify,
                                                                 FeaturePriority& blockingPriority,
                                                                 SharedPtr<IConditionMkII>& blockingCondition) = 0;
    // 15, 16
    virtual FeaturePriority GetLowestNaturalPriority() const = 0;
    virtual FeaturePriority GetLowestPriority() const = 0;
    // The same as GetLowestNaturalPriority, without a copy where the answer
    // is a state's own priority (it lives as long as the state). Otherwise
    // the answer is computed into `scratch` and refers to it.
    virtual const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const
    {
        scratch = GetLowestNaturalPriority();
        return scratch;
    }
    // 17: one entry per tested feature, the cursor on its first state.
    virtual void GetRepresentedFeatures(RepresentedFeatureVector& features) const = 0;
    // 18: takes its states from the vector starting at the index and
    // advances the index by the number it took.
    virtual void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                            bool flag) = 0;
    // 19: a copy sharing the specialised state.
    virtual SharedPtr<IConditionMkII> Clone() const = 0;
    // 20: a fresh, unspecialised condition from the same constructor arguments.
    virtual SharedPtr<IConditionMkII> CloneToPreSpecializeState() const = 0;
    // 20 then 18 on the copy: a fresh condition of this one's pattern,
    // specialised for the constraint. The kinds that can make the copy bound
    // to its states at once do so; the others clone, then specialise.
    virtual SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                                       unsigned int& index, bool flag) const;
    // 21
    virtual bool IsEqual(const IConditionMkII& other) const = 0;
    // 22: the per-feature states drop what they cached for the constraint.
    virtual void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) = 0;
    // 23
    virtual void Dump(bool, uint64_t) const {}
    // 24: the text of the value or value set compared with (value-carrying
    // kinds; empty otherwise).
    virtual CKString GetValueToCompareDumpDisplayString(bool verbose) const;

    DerivedClassEnum GetDerivedClassEnum() const noexcept { return m_eDerivedClass; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const noexcept { return m_pEngine; }
    ConditionEvaluationOverrideEnum GetConditionEvaluationOverrideEnum() const noexcept { return m_eOverride; }
    void SetConditionEvaluationOverrideEnum(ConditionEvaluationOverrideEnum value) noexcept { m_eOverride = value; }

    // The other's lowest priority ranks below this one's.
    bool HigherPriorityThan(const IConditionMkII& other) const;
    bool HigherNaturalPriorityThan(const IConditionMkII& other) const;
    // A clone of this condition joined with the other (Condition::operator|).
    Condition operator|(const Condition& other) const;

    static const char16_t* GetDebugDisplayStringForDerivedClassEnum(DerivedClassEnum value) noexcept;
    static const char16_t* GetDebugDisplayStringForConditionStateEnum(DataModelIds::ConditionStateEnum value) noexcept;
    static const char16_t* GetDebugDisplayStringForExecutableStateEnum(ConditionExecutableStateEnum value) noexcept;

protected:
    explicit IConditionMkII(DerivedClassEnum derivedClass) noexcept : m_eDerivedClass(derivedClass) {}
    IConditionMkII(const IConditionMkII& other) = default;
    IConditionMkII& operator=(const IConditionMkII& other) = default;

    // What the base's Initialize does, in line for the derived kinds' own.
    void RecordEngine(ConstraintEngineMkII* engine) noexcept { m_pEngine = engine; }

    // Maps a per-feature match answer (0 none, 1 match, 2 settled, 4 job
    // level) to a condition state: 2 -> 3, 1 -> 2, 4 -> 4, else 0.
    static DataModelIds::ConditionStateEnum MapMatchAnswer(int answer) noexcept
    {
        switch (answer) {
        case 2: return DataModelIds::CONDITION_MET_SETTLED;
        case 1: return DataModelIds::CONDITION_MET;
        case 4: return DataModelIds::CONDITION_MET_AT_JOB_LEVEL;
        default: return DataModelIds::CONDITION_NOT_MET;
        }
    }

private:
    // The engine first, then the two numbers in one word.
    ConstraintEngineMkII* m_pEngine = nullptr;
    DerivedClassEnum m_eDerivedClass;
    ConditionEvaluationOverrideEnum m_eOverride = OVERRIDE_NONE;
};
