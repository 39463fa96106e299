#pragma once
// FeatureId: the identifier of one feature of the data model.
//
// Feature enum 1 is the wildcard ("any"), 2 the job level, the root of every
// settings tree. The generated vocabulary uses 2 to 1051 (public) and 2001 to
// 2417 (private); features made at run time (CreateNewFeature) get public
// numbers from 1052 and private ones from 2418, and one name keeps one
// number in the whole process.
//
// The entry properties read the calling thread's FeatureDictionary. The
// entry is looked up once and kept with the serial of the thread's storage
// object; used on another thread, the identifier looks its entry up again in
// that thread's dictionary (an entry pointer never crosses threads).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/CriticalResource.h"

class FeatureDictionary;
class FeatureDictionaryEntry;
class FeatureIdList;
struct FeatureTableProperties;
using FeatureProperties = FeatureTableProperties;

class FeatureId : public SettingId {
public:
    KOVRA_DATAMODEL_POOLED(FeatureId, E_POOL_FEATURE_ID)

    // The wildcard feature (enum 1).
    FeatureId() noexcept : FeatureId(DataModelIds::FEATURE_ANY) {}
    FeatureId(DataModelIds::tagFeatureEnum featureEnum) noexcept
        : SettingId(E_FEATURE_ID), m_eFeatureEnum(featureEnum) {}
    // Looks the name up in this thread's dictionary (also a name for
    // defaults, "x-default"); ExceptionUnknownKeyRequest when it is unknown.
    explicit FeatureId(const CKString& name);
    FeatureId(const FeatureId& other) noexcept = default;
    FeatureId& operator=(const FeatureId& other) noexcept = default;
    ~FeatureId() override = default;

    // AttributeId
    bool IsDynamicallyGeneratedAttributeId() const override;
    bool IsWildcard() const override { return m_eFeatureEnum == DataModelIds::FEATURE_ANY; }
    bool ContainsWildcard() const override { return IsWildcard(); }
    uint32_t GetValueForChecksum() const override { return static_cast<uint32_t>(m_eFeatureEnum); }
    CKString GetAsCpssString() const override { return GetUniqueName(); }
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& other) const override;
    bool IsEqualWithWildcards(const AttributeId& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const override;
    bool LessThan(const AttributeId& other) const override;
    // "Feat=%ld (0x%lx)"; verbose "Feat='%s' %ld (0x%lx)".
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

    bool operator==(const FeatureId& other) const noexcept { return m_eFeatureEnum == other.m_eFeatureEnum; }
    bool operator!=(const FeatureId& other) const noexcept { return m_eFeatureEnum != other.m_eFeatureEnum; }
    bool operator<(const FeatureId& other) const noexcept { return m_eFeatureEnum < other.m_eFeatureEnum; }

    // The calling thread's entry of this feature (ExceptionUnknownKeyRequest
    // when this thread's dictionary does not hold the enum).
    const FeatureDictionaryEntry& GetFeatureDictionaryEntry() const
    {
        const CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
        if (m_pFeatureDictionaryEntry && storage && storage->m_uSerial == m_uEntrySerial)
            return *m_pFeatureDictionaryEntry;
        return LookUpFeatureDictionaryEntry();
    }

    // Entry properties.
    const CKString& GetFeatureLeafName() const;
    const FeatureIdList& GetFeaturesWithSameValues() const;
    const CKString& GetDisplayString() const;
    const CKString& GetUniqueNameForDefaults() const;
    DataModelIds::DataModelModeEnum GetMode() const;
    DataModelIds::CapabilitySourceEnum GetCapabilitySourceEnum() const;
    DataModelIds::RequiredPolicyEnum GetRequiredPolicyEnum() const;
    DataModelIds::ImmutablePolicyEnum GetImmutablePolicyEnum() const;
    DataModelIds::StatusFlagEnum GetStatusFlagEnum() const;
    DataModelIds::KpifParticipationEnum GetKpifParticipationEnum() const;
    DataModelIds::CodeDrivenFlagEnum GetCodeDrivenFlagEnum() const;
    DataModelIds::DevmodeParticipationEnum GetDevmodeParticipationEnum() const;
    DataModelIds::SavedSettingsParticipationEnum GetSavedSettingsParticipationEnum() const;
    DataModelIds::DefaultSettingsParticipationEnum GetDefaultSettingsParticipationEnum() const;
    DataModelIds::DriverDefaultsParticipationEnum GetDriverDefaultsParticipationEnum() const;
    DataModelIds::StockListParticipateEnum GetStockListParticipateEnum() const;
    DataModelIds::CapabilitiesValidationPolicyEnum GetCapabilitiesValidationPolicyEnum() const;
    DataModelIds::StateOnlyFlagEnum GetStateOnlyFlagEnum() const;
    DataModelIds::ParentTypeEnum GetParentTypeEnum() const;
    DataModelIds::XxxDefaultFlagEnum GetXxxDefaultFlagEnum() const;

    // Parent type not 131.
    bool IsParentFeature() const;
    // Parent type 132, 133 or 134.
    bool IsContextParentFeature() const;
    // Parent type 134.
    bool IsCpssContextFeature() const;
    // The syntax is AVTE_OPTION.
    bool AreDynamicallyGeneratedValuesAllowed() const;
    AttributeValueKinds::AttributeValueEnum GetDynamicallyGeneratedValueSyntax() const { return GetSyntax(); }

    // Context features: a parent feature's companion named like it with "-context".
    CKString GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const;
    CKString GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const;
    std::unique_ptr<FeatureId> TryToGetCorrespondingContextFeature() const;
    std::unique_ptr<FeatureId> TryToGetParentFeatureCorrespondingToThisContextFeature() const;
    // Adds newFeature to this feature's features with the same values.
    void ShareValuesWithANewFeature(const FeatureId& newFeature) const;

    // Statics.
    static const FeatureId& GetConstantFeatureId(DataModelIds::tagFeatureEnum featureEnum);
    static bool DoesFeatureIdExist(const CKString& name);
    static bool DoesFeatureIdExist(DataModelIds::tagFeatureEnum featureEnum);
    static bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum featureEnum);
    // A member of the media collection: its settings and capabilities are
    // kept inside a "media-col" feature (FEATURE_MEDIA_COL).
    static bool IsMediaCollectionMember(DataModelIds::tagFeatureEnum featureEnum) noexcept;
    static FeatureDictionary& GetFeatureDictionaryInstance();
    static CKString GetFeatureEnumDumpString(DataModelIds::tagFeatureEnum featureEnum, bool verbose);
    static const CKString& GetCpssContextFeatureSuffix();
    static CKString GetCpssDisplayStringForFeatureList(const std::vector<FeatureId>& features);
    static CKString GetVectorOfFeaturesDumpDisplayString(const std::vector<FeatureId>& features);

    static CKString GetDebugDisplayStringForMode(DataModelIds::DataModelModeEnum value);
    static CKString GetDebugDisplayStringForCapabilitySource(DataModelIds::CapabilitySourceEnum value);
    static CKString GetDebugDisplayStringForRequired(DataModelIds::RequiredPolicyEnum value);
    static CKString GetDebugDisplayStringForMutability(DataModelIds::ImmutablePolicyEnum value);
    static CKString GetDebugDisplayStringForStatus(DataModelIds::StatusFlagEnum value);
    static CKString GetDebugDisplayStringForKpifCapable(DataModelIds::KpifParticipationEnum value);
    static CKString GetDebugDisplayStringForCodeDriven(DataModelIds::CodeDrivenFlagEnum value);
    static CKString GetDebugDisplayStringForDevModeParticipation(DataModelIds::DevmodeParticipationEnum value);
    static CKString GetDebugDisplayStringForSavedSettingsParticipation(DataModelIds::SavedSettingsParticipationEnum value);
    static CKString GetDebugDisplayStringForDefaultSettingsParticipation(DataModelIds::DefaultSettingsParticipationEnum value);
    static CKString GetDebugDisplayStringForDriverDefaults(DataModelIds::DriverDefaultsParticipationEnum value);
    static CKString GetDebugDisplayStringForStockListParticipate(DataModelIds::StockListParticipateEnum value);
    static CKString GetDebugDisplayStringForValidateCapabilities(DataModelIds::CapabilitiesValidationPolicyEnum value);
    static CKString GetDebugDisplayStringForKindOfFeature(DataModelIds::StateOnlyFlagEnum value);
    static CKString GetDebugDisplayStringForParentType(DataModelIds::ParentTypeEnum value);
    static CKString GetDebugDisplayStringForDefaultName(DataModelIds::XxxDefaultFlagEnum value);

    // Makes a feature at run time and adds it to this thread's dictionary.
    // requestedEnum 1 asks for a generated number; a name that the process
    // has numbered before (on any thread) keeps its number. A name that this
    // thread already holds, a number that another name holds, or a requested
    // number other than the one the name already has: ExceptionDuplicateDictionaryIndexEntry.
    static FeatureId CreateNewFeature(const CKString& name, AttributeValueKinds::AttributeValueEnum syntax,
                                      DataModelIds::DataModelModeEnum mode,
                                      DataModelIds::CapabilitySourceEnum capabilitySource,
                                      DataModelIds::CpssDefinedFlagEnum cpssDefined,
                                      DataModelIds::RequiredPolicyEnum required,
                                      DataModelIds::ImmutablePolicyEnum immutable,
                                      DataModelIds::StatusFlagEnum status,
                                      DataModelIds::KpifParticipationEnum kpif,
                                      DataModelIds::CodeDrivenFlagEnum codeDriven,
                                      DataModelIds::DevmodeParticipationEnum devmode,
                                      DataModelIds::SavedSettingsParticipationEnum savedSettings,
                                      DataModelIds::DefaultSettingsParticipationEnum defaultSettings,
                                      DataModelIds::DriverDefaultsParticipationEnum driverDefaults,
                                      DataModelIds::StockListParticipateEnum stockList,
                                      DataModelIds::CapabilitiesValidationPolicyEnum capabilitiesValidation,
                                      DataModelIds::StateOnlyFlagEnum stateOnly,
                                      DataModelIds::ParentTypeEnum parentType,
                                      DataModelIds::XxxDefaultFlagEnum xxxDefault,
                                      const FeatureIdList& featuresWithSameValues, const CpssSyntax& cpssSyntax,
                                      DataModelIds::tagFeatureEnum requestedEnum, const CKString* displayName);

    // The process-wide counters of run-time numbers (each call hands out the
    // value before the increment).
    static std::atomic<int32_t> m_sfeNextAvailableFeatureEnum;         // from 1052
    static std::atomic<int32_t> m_sfeNextAvailablePrivateFeatureEnum;  // from 2418
    // Guards the process-wide numbering of run-time features by name.
    static CriticalResource m_soStringMapResource;                     // "FeatureIdStringMapResource"

private:
    friend class FeatureIdTestAccess;
    friend class DynamicAttributeRegistry;

    static DataModelIds::tagFeatureEnum GenerateUniqueFeatureEnum(bool bPrivate);
    // CreateNewFeature; a generated number is private when bPrivate is set.
    static FeatureId CreateFeature(const CKString& name, AttributeValueKinds::AttributeValueEnum syntax,
                                   const FeatureProperties& properties, const FeatureIdList& featuresWithSameValues,
                                   const CpssSyntax& cpssSyntax, DataModelIds::tagFeatureEnum requestedEnum,
                                   bool bPrivate, const CKString* displayName);
    const FeatureDictionaryEntry& LookUpFeatureDictionaryEntry() const;

    DataModelIds::tagFeatureEnum m_eFeatureEnum;
    mutable const FeatureDictionaryEntry* m_pFeatureDictionaryEntry = nullptr;
    mutable uint64_t m_uEntrySerial = 0;
};

inline FeatureDictionary& FeatureId::GetFeatureDictionaryInstance()
{
    return DataModelPool::GetFeatureDictionary();
}
