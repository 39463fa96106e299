#pragma once
// ValueId: the identifier of one enumerated option value.
//
// Value enum 5001 is the wildcard and the value "unspecified" (the default).
// The generated vocabulary uses numbers below 11035; values made at run time
// get numbers from 11035 on, and one (feature, name) pair keeps one number in
// the whole process. The entry properties look the value up in the calling
// thread's ValueDictionary on every call (nothing is kept).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/CriticalResource.h"

class FeatureId;
class FeatureIdList;
class ValueDictionary;
class ValueDictionaryEntry;

class ValueId : public AttributeId {
public:
    KOVRA_DATAMODEL_POOLED(ValueId, E_POOL_VALUE_ID)

    ValueId() noexcept : ValueId(DataModelIds::VALUE_ANY) {}
    ValueId(DataModelIds::tagValueEnum valueEnum) noexcept : AttributeId(E_VALUE_ID), m_eValueEnum(valueEnum) {}
    // The value of that name among the feature's values
    // (ExceptionUnknownKeyRequest when there is none).
    ValueId(const FeatureId& feature, const CKString& valueName);
    ValueId(const ValueId& other) noexcept = default;
    ValueId& operator=(const ValueId& other) noexcept = default;
    ~ValueId() override = default;

    // AttributeId
    bool IsDynamicallyGeneratedAttributeId() const override
    {
        return m_eValueEnum > DataModelIds::kLastGeneratedValueEnum;
    }
    bool IsWildcard() const override { return m_eValueEnum == DataModelIds::VALUE_ANY; }
    bool ContainsWildcard() const override { return IsWildcard(); }
    uint32_t GetValueForChecksum() const override { return static_cast<uint32_t>(m_eValueEnum); }
    // Empty for 5001, else the value name.
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& other) const override;
    bool IsEqualWithWildcards(const AttributeId& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const override;
    bool LessThan(const AttributeId& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}

    DataModelIds::tagValueEnum GetValueEnum() const noexcept { return m_eValueEnum; }

    bool operator==(const ValueId& other) const noexcept { return m_eValueEnum == other.m_eValueEnum; }
    // The kinds are equal and the enums differ.
    bool operator!=(const ValueId& other) const noexcept
    {
        return AttributeId::operator==(other) && m_eValueEnum != other.m_eValueEnum;
    }
    bool operator<(const ValueId& other) const noexcept { return m_eValueEnum < other.m_eValueEnum; }

    // The calling thread's entry (ExceptionUnknownKeyRequest when absent).
    const ValueDictionaryEntry& GetValueDictionaryEntry() const;

    // Entry properties.
    AttributeValueKinds::AttributeValueEnum GetSyntax() const;
    const CKString& GetValueName() const;
    const CKString& GetDisplayString() const;
    const FeatureIdList& GetAssociatedFeatures() const;
    bool IsAssociatedWithThisFeature(const FeatureId& feature) const;
    // The value's features include the wildcard feature 1.
    bool IsAssociatedWithAnyFeature() const;
    // Replaces the display string of this value's entry.
    void ChangeAssociatedDisplayString(const CKString& displayString) const;

    // Statics.
    static bool DoesValueIdExist(const FeatureId& feature, const CKString& valueName);
    static bool DoesValueIdExist(DataModelIds::tagValueEnum valueEnum);
    static ValueDictionary& GetValueDictionaryInstance();
    static CKString GetValueEnumDumpString(DataModelIds::tagValueEnum valueEnum, bool verbose);
    static CKString GetCpssDisplayStringForValueList(const std::vector<ValueId>& values);
    static CKString GetVectorOfValuesDumpDisplayString(const std::vector<ValueId>& values);

    // Makes a value of the feature at run time (requestedEnum 5001: a
    // generated number; a pair that the process has numbered before keeps
    // its number). ExceptionDuplicateDictionaryIndexEntry when this thread
    // holds the pair already, or the number is another pair's.
    static ValueId CreateNewValue(const FeatureId& feature, const CKString& name,
                                  DataModelIds::tagValueEnum requestedEnum);
    static ValueId CreateNewValue(const FeatureId& feature, const CKString& name, const CKString& displayName,
                                  DataModelIds::tagValueEnum requestedEnum);
    // Finds the value, or makes it when the feature allows run-time values
    // (option features); otherwise ExceptionUnknownKeyRequest. With a display
    // name, an existing value takes it as its display string.
    static ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& name);
    static ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& name,
                                            const CKString& displayName);
    // Adds the feature to each value's associated features.
    static void AssociateFeatureWithValues(const FeatureId& feature,
                                           const std::vector<const ValueDictionaryEntry*>& entries);
    // Afterwards both features offer the union of their values.
    static void ShareValuesBetweenTheseFeatures(const FeatureId& first, const FeatureId& second);

    // The process-wide counter of run-time value numbers (from 11035).
    static std::atomic<int32_t> m_sveNextAvailableValueEnum;
    // Guards the process-wide numbering of run-time values by (feature, name).
    static CriticalResource m_soStringMapResource;   // "ValueIdStringMapResource"

private:
    friend class ValueIdTestAccess;
    friend class DynamicAttributeRegistry;

    static ValueId CreateNewValueHelper(const FeatureId& feature, const CKString& name,
                                        const CKString* displayName, DataModelIds::tagValueEnum requestedEnum);
    static ValueId GetValueIdForStringValueHelper(const FeatureId& feature, const CKString& name,
                                                  const CKString* displayName);
    static DataModelIds::tagValueEnum GenerateUniqueValueEnum();

    DataModelIds::tagValueEnum m_eValueEnum;
};

inline ValueDictionary& ValueId::GetValueDictionaryInstance()
{
    return DataModelPool::GetValueDictionary();
}
