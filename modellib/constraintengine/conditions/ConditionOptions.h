#pragma once
// ConditionOptions: how one condition treats unspecified values, special
// pages, unsupported features and values, feature relations and mixed
// sizes, and which value a rectification should prefer.
// ComplexConditionOptions: what a complex condition changes when it must
// rectify itself.
//
// Every option is optional (an empty shared cell); the "interpreted"
// getters answer the default for an empty cell. Copies share the cells;
// operator| combines two option objects with the left side winning.

#include <cstdint>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ValSet;

class ConditionOptions {
public:
    // Every condition holds its own: from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    enum TreatmentOfUnspecifiedEnum : int32_t {
        OR_VALUE_IS_UNSPECIFIED = 0,
        AND_VALUE_IS_NOT_UNSPECIFIED = 1,
    };
    enum TreatmentOfUnspecifiedInSpecialPagesEnum : int32_t {
        USE_JOB_LEVEL_VALUE = 0,
        USE_UNSPECIFIED = 1,
    };
    enum TreatmentOfUnsupportedFeatureEnum : int32_t {
        CONDITION_INVALID_IF_FEATURE_UNSUPPORTED = 0,
        CONDITION_TRUE_IF_FEATURE_UNSUPPORTED = 1,
        CONDITION_FALSE_IF_FEATURE_UNSUPPORTED = 2,
    };
    enum TreatmentIfOnlyInvolvesUnsupportedValuesEnum : int32_t {
        CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED = 0,
        CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED = 1,
        CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED = 2,
    };
    enum FeatureRelationBehaviorEnum : int32_t {
        FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE = 0,
        FEATURE_RELATION_PREFER_SET_LEFT_FEATURE = 1,
        FEATURE_RELATION_ONLY_SET_LEFT_FEATURE = 2,
    };
    // A number without names: 1 by default, the rule sets give 0.
    enum TreatmentOfMixedSizeValueEnum : int32_t {
        MIXED_SIZE_VALUE_0 = 0,
        MIXED_SIZE_VALUE_1 = 1,
    };

    using ValuePtr = SharedPtr<AttributeValue>;
    using ConstValuePtr = SharedPtr<const AttributeValue>;

    ConditionOptions();
    ConditionOptions(TreatmentOfUnspecifiedEnum value);
    ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum value);
    ConditionOptions(TreatmentOfUnsupportedFeatureEnum value);
    ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum value);
    ConditionOptions(FeatureRelationBehaviorEnum value);
    ConditionOptions(TreatmentOfMixedSizeValueEnum value);
    // Preferred alternate values.
    ConditionOptions(DataModelIds::tagValueEnum value);
    ConditionOptions(const ValueId& value);
    ConditionOptions(int value);
    ConditionOptions(const Dimension& value);
    ConditionOptions(const CKString& value);
    ConditionOptions(bool value);
    // A list of option values, one per member, in the set's order.
    ConditionOptions(const ValSet& values);
    ConditionOptions(const ConditionOptions& other);
    // Shares all seven members of the other side.
    ConditionOptions& operator=(const ConditionOptions& other);
    virtual ~ConditionOptions();

    // Left wins: each member from this side when set, else the other's;
    // values are copied, not shared.
    ConditionOptions operator|(const ConditionOptions& other) const;
    bool operator==(const ConditionOptions& other) const;
    bool operator!=(const ConditionOptions& other) const { return !(*this == other); }
    bool operator<(const ConditionOptions& other) const;

    // A copy sharing the members.
    virtual ConditionOptions* Clone() const;
    virtual ConstValuePtr GetPreferredAlternateValue() const;

    const SharedPtr<TreatmentOfUnspecifiedEnum>& GetTreatmentOfUnspecified() const noexcept { return m_pUnspecified; }
    const SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum>& GetTreatmentOfUnspecifiedInSpecialPages() const noexcept
    {
        return m_pUnspecifiedInSpecialPages;
    }
    const SharedPtr<TreatmentOfUnsupportedFeatureEnum>& GetTreatmentOfUnsupportedFeature() const noexcept
    {
        return m_pUnsupportedFeature;
    }
    const SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum>& GetTreatmentIfOnlyInvolvesUnsupportedValues() const noexcept
    {
        return m_pOnlyUnsupportedValues;
    }
    const SharedPtr<FeatureRelationBehaviorEnum>& GetFeatureRelationBehavior() const noexcept
    {
        return m_pFeatureRelation;
    }
    const SharedPtr<TreatmentOfMixedSizeValueEnum>& GetTreatmentMixedSizeValueEnum() const noexcept
    {
        return m_pMixedSize;
    }

    TreatmentOfUnspecifiedEnum GetInterpretedTreatmentOfUnspecified() const noexcept;
    TreatmentOfUnspecifiedInSpecialPagesEnum GetInterpretedTreatmentOfUnspecifiedInSpecialPages() const noexcept;
    TreatmentOfUnsupportedFeatureEnum GetInterpretedTreatmentOfUnsupportedFeature() const noexcept;
    TreatmentIfOnlyInvolvesUnsupportedValuesEnum GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const noexcept;
    FeatureRelationBehaviorEnum GetInterpretedFeatureRelationBehavior() const noexcept;
    TreatmentOfMixedSizeValueEnum GetInterpretedTreatmentOfMixedSizeValueEnum() const noexcept;

    // Replaces that member with a new shared value (copies made before see
    // the old cell: the cell is replaced, not written).
    void SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum value);
    // Every member the same: each treatment set alike (or unset alike) and
    // the very same preferred value object. Such options stand for each
    // other everywhere.
    bool HasSameMembers(const ConditionOptions& other) const noexcept;
    // Over the treatments, the preferred value's address and `salt`: equal
    // for options with the same members.
    size_t GetMembersHash(uint32_t salt) const noexcept;

    // "Condition Options: <preferred value>, <names>, " or "" when nothing is set.
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

    static const char16_t* GetDebugName(TreatmentOfUnspecifiedEnum value) noexcept;
    static const char16_t* GetDebugName(TreatmentOfUnspecifiedInSpecialPagesEnum value) noexcept;
    static const char16_t* GetDebugName(TreatmentOfUnsupportedFeatureEnum value) noexcept;
    static const char16_t* GetDebugName(TreatmentIfOnlyInvolvesUnsupportedValuesEnum value) noexcept;
    static const char16_t* GetDebugName(FeatureRelationBehaviorEnum value) noexcept;

private:
    ValuePtr m_pPreferredValue;
    SharedPtr<TreatmentOfUnspecifiedEnum> m_pUnspecified;
    SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum> m_pUnspecifiedInSpecialPages;
    SharedPtr<TreatmentOfUnsupportedFeatureEnum> m_pUnsupportedFeature;
    SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum> m_pOnlyUnsupportedValues;
    SharedPtr<FeatureRelationBehaviorEnum> m_pFeatureRelation;
    SharedPtr<TreatmentOfMixedSizeValueEnum> m_pMixedSize;
};

class ComplexConditionOptions {
public:
    enum ChangePreferenceEnum : int32_t {
        CHANGE_LOWEST_PRIORITY = 0,
        CHANGE_ALL = 1,
    };

    ComplexConditionOptions();
    ComplexConditionOptions(ChangePreferenceEnum preference);
    ComplexConditionOptions(const ComplexConditionOptions& other);
    // Shares the other's cell.
    ComplexConditionOptions& operator=(const ComplexConditionOptions& other);
    ~ComplexConditionOptions();

    // Both empty, or both set to the same value.
    bool operator==(const ComplexConditionOptions& other) const;
    bool operator!=(const ComplexConditionOptions& other) const { return !(*this == other); }
    bool operator<(const ComplexConditionOptions&) const { return false; }

    // 0 when empty.
    ChangePreferenceEnum GetChangePreferenceEnum() const noexcept;
    // The stored value, or null.
    const ChangePreferenceEnum* GetChangePreferencePtr() const noexcept { return m_pPreference.get(); }

    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

private:
    SharedPtr<ChangePreferenceEnum> m_pPreference;
};
