#pragma once
// CapabilityId: the identifier of one capability, a feature and a capability
// type. Feature 1 with CAPTYPE_ANY (the default) is the full wildcard; either
// part may be a wildcard on its own.
//
// The dictionary properties read the calling thread's CapabilityDictionary;
// the entry is kept as FeatureId keeps its own (re-looked up on another thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"

class CapabilityDictionary;
class CapabilityDictionaryEntry;

class CapabilityId : public SettingId {
public:
    KOVRA_DATAMODEL_POOLED(CapabilityId, E_POOL_CAPABILITY_ID)

    CapabilityId() noexcept : CapabilityId(DataModelIds::FEATURE_ANY, DataModelIds::CAPTYPE_ANY) {}
    CapabilityId(DataModelIds::tagFeatureEnum featureEnum, DataModelIds::CapabilityTypeEnum capabilityType) noexcept
        : SettingId(E_CAPABILITY_ID), m_eFeatureEnum(featureEnum), m_eCapabilityType(capabilityType) {}
    // By capability name (ExceptionUnknownKeyRequest when unknown); a list
    // entry gives the feature and type of its parent capability.
    explicit CapabilityId(const CKString& capabilityName);
    // FeatureId(featureName) with GetCapabilityTypeFromString(typeText).
    CapabilityId(const CKString& featureName, const CKString& typeText);
    CapabilityId(const CapabilityId& other) noexcept = default;
    CapabilityId& operator=(const CapabilityId& other) noexcept = default;
    ~CapabilityId() override = default;

    // AttributeId
    bool IsDynamicallyGeneratedAttributeId() const override;
    bool IsWildcard() const override
    {
        return m_eFeatureEnum == DataModelIds::FEATURE_ANY && m_eCapabilityType == DataModelIds::CAPTYPE_ANY;
    }
    bool ContainsWildcard() const override
    {
        return m_eFeatureEnum == DataModelIds::FEATURE_ANY || m_eCapabilityType == DataModelIds::CAPTYPE_ANY;
    }
    // (type << 16) + feature enum, with wrap-around.
    uint32_t GetValueForChecksum() const override
    {
        return (static_cast<uint32_t>(m_eCapabilityType) << 16) + static_cast<uint32_t>(m_eFeatureEnum);
    }
    CKString GetAsCpssString() const override { return GetUniqueName(); }
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& other) const override;
    bool IsEqualWithWildcards(const AttributeId& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const override;
    bool LessThan(const AttributeId& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}

    // SettingId
    DataModelIds::tagFeatureEnum GetFeatureEnum() const override { return m_eFeatureEnum; }
    const AttributeId& GetAttributeId() const override;
    AttributeValueKinds::AttributeValueEnum GetSyntax() const override;
    const NestedAttributeId& GetNestedAttributeId() const override;
    const CKString& GetUniqueName() const override;
    AttributeValueKinds::AttributeValueEnum GetUniqueSyntax() const override;
    DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const override;
    CpssSyntax GetCpssSyntax() const override;
    std::unique_ptr<SettingId> CloneSettingId() const override;

    bool operator==(const CapabilityId& other) const noexcept
    {
        return m_eFeatureEnum == other.m_eFeatureEnum && m_eCapabilityType == other.m_eCapabilityType;
    }
    bool operator!=(const CapabilityId& other) const noexcept { return !(*this == other); }
    bool operator<(const CapabilityId& other) const noexcept
    {
        if (m_eFeatureEnum != other.m_eFeatureEnum)
            return m_eFeatureEnum < other.m_eFeatureEnum;
        return m_eCapabilityType < other.m_eCapabilityType;
    }

    DataModelIds::CapabilityTypeEnum GetCapabilityTypeEnum() const noexcept { return m_eCapabilityType; }
    FeatureId GetFeatureId() const { return FeatureId(m_eFeatureEnum); }
    // "values" and so on; "UNKNOWN!" where there is none.
    CKString GetCapabilityTypeString() const;
    CKString GetCapTypeDebugDisplayString() const { return GetCapTypeDebugDisplayString(m_eCapabilityType); }

    // The calling thread's entry (ExceptionUnknownKeyRequest when absent).
    const CapabilityDictionaryEntry& GetCapabilityDictionaryEntry() const
    {
        const CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
        if (m_pCapabilityDictionaryEntry && storage && storage->m_uSerial == m_uEntrySerial)
            return *m_pCapabilityDictionaryEntry;
        return LookUpCapabilityDictionaryEntry();
    }

    // Statics.
    static const CapabilityId& GetConstantCapabilityId(DataModelIds::tagFeatureEnum featureEnum,
                                                       DataModelIds::CapabilityTypeEnum capabilityType);
    static CapabilityDictionary& GetCapabilityDictionaryInstance();
    static bool DoesCapabilityIdExist(const FeatureId& feature, DataModelIds::CapabilityTypeEnum capabilityType);
    static bool DoesCapabilityIdExist(const CKString& capabilityName);
    // The types of all the feature's capabilities, in the order of the
    // dictionary's feature index; empty when it has none.
    static std::vector<DataModelIds::CapabilityTypeEnum> GetCapabilityTypes(const FeatureId& feature);
    // Adds the feature's standard capabilities that this thread's dictionary lacks.
    static void EnsureCapabilityIdsExistForFeature(const FeatureId& feature);
    // One of the ten text forms; anything else gives CAPTYPE_SUPPORTED_FEATURES.
    static DataModelIds::CapabilityTypeEnum GetCapabilityTypeFromString(const CKString& text);
    static CKString GetCapTypeDebugDisplayString(DataModelIds::CapabilityTypeEnum capabilityType);
    static CKString GetCapabilityTypeString(DataModelIds::CapabilityTypeEnum capabilityType);
    static const char* GetCapTypeDebugDisplayName(DataModelIds::CapabilityTypeEnum capabilityType) noexcept;

private:
    const CapabilityDictionaryEntry& LookUpCapabilityDictionaryEntry() const;

    DataModelIds::tagFeatureEnum m_eFeatureEnum;
    DataModelIds::CapabilityTypeEnum m_eCapabilityType;
    mutable const CapabilityDictionaryEntry* m_pCapabilityDictionaryEntry = nullptr;
    mutable uint64_t m_uEntrySerial = 0;
};

inline CapabilityDictionary& CapabilityId::GetCapabilityDictionaryInstance()
{
    return DataModelPool::GetCapabilityDictionary();
}
