#pragma once
// FeatureDictionaryEntry: one feature of the feature dictionary.
//
// Fields: the feature's nested id (a FeatureId, possibly nested under a
// parent feature), the value syntax, the seventeen property values, the CPSS
// syntax, the features with the same values, the leaf name, the name for
// defaults (a cache, built on first request) and the display string.

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/DictionaryName.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/NestedAttributeId.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "toolbox/core/CKString.h"

// The seventeen property values of a feature, in their order.
using FeatureProperties = FeatureTableProperties;

class FeatureDictionaryEntry {
public:
    KOVRA_DATAMODEL_POOLED(FeatureDictionaryEntry, E_POOL_FEATURE_DICTIONARY_ENTRY)

    // The name serves as leaf name and display string.
    FeatureDictionaryEntry(const NestedAttributeId& nestedId, AttributeValueKinds::AttributeValueEnum syntax,
                           const FeatureProperties& properties, const FeatureIdList& featuresWithSameValues,
                           const CpssSyntax& cpssSyntax, const CKString& name);
    FeatureDictionaryEntry(const NestedAttributeId& nestedId, AttributeValueKinds::AttributeValueEnum syntax,
                           const FeatureProperties& properties, const FeatureIdList& featuresWithSameValues,
                           const CpssSyntax& cpssSyntax, const CKString& name, const CKString& displayString);
    // Takes over a nested id and a list made for it.
    FeatureDictionaryEntry(NestedAttributeId&& nestedId, AttributeValueKinds::AttributeValueEnum syntax,
                           const FeatureProperties& properties, FeatureIdList&& featuresWithSameValues,
                           const CpssSyntax& cpssSyntax, const DictionaryName& name,
                           const DictionaryName& displayString) noexcept;
    FeatureDictionaryEntry(const FeatureDictionaryEntry& other) = default;
    FeatureDictionaryEntry& operator=(const FeatureDictionaryEntry& other) = default;
    ~FeatureDictionaryEntry() = default;

    const NestedAttributeId& GetNestedAttributeId() const noexcept { return m_oNestedAttributeId; }
    // The feature number of the entry (the effective setting of the nested id).
    DataModelIds::tagFeatureEnum GetFeatureEnum() const noexcept
    {
        return m_oNestedAttributeId.GetEffectiveSettingId().GetFeatureEnum();
    }
    AttributeValueKinds::AttributeValueEnum GetSyntax() const noexcept { return m_eSyntax; }
    AttributeValueKinds::AttributeValueEnum GetUniqueSyntax() const noexcept
    {
        return m_oNestedAttributeId.GetUniqueSyntax(m_eSyntax);
    }
    const FeatureProperties& GetProperties() const noexcept { return m_oProperties; }
    const CpssSyntax& GetCpssSyntax() const noexcept { return m_oCpssSyntax; }
    const FeatureIdList& GetFeaturesWithSameValues() const noexcept { return m_oFeaturesWithSameValues; }
    void SetFeaturesWithSameValues(const FeatureIdList& features) { m_oFeaturesWithSameValues = features; }
    const CKString& GetLeafName() const noexcept { return m_sLeafName.Get(); }
    // The nested id's own name when it has one, else the leaf name.
    const CKString& GetUniqueName() const noexcept { return m_oNestedAttributeId.GetUniqueName(m_sLeafName.Get()); }
    // With E_DOES_NOT_HAVE_XXX_DEFAULT the unique name; otherwise the unique
    // name followed by "-default" (made on first request and kept).
    const CKString& GetUniqueNameForDefaults() const;
    const CKString& GetDisplayString() const noexcept { return m_sDisplayString.Get(); }
    void SetDisplayString(const CKString& displayString) { m_sDisplayString = displayString; }

    DataModelIds::DataModelModeEnum GetMode() const noexcept { return m_oProperties.mode; }
    DataModelIds::CapabilitySourceEnum GetCapabilitySourceEnum() const noexcept { return m_oProperties.capabilitySource; }
    DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const noexcept { return m_oProperties.cpssDefined; }
    DataModelIds::RequiredPolicyEnum GetRequiredPolicyEnum() const noexcept { return m_oProperties.required; }
    DataModelIds::ImmutablePolicyEnum GetImmutablePolicyEnum() const noexcept { return m_oProperties.immutable; }
    DataModelIds::StatusFlagEnum GetStatusFlagEnum() const noexcept { return m_oProperties.status; }
    DataModelIds::KpifParticipationEnum GetKpifParticipationEnum() const noexcept { return m_oProperties.kpif; }
    DataModelIds::CodeDrivenFlagEnum GetCodeDrivenFlagEnum() const noexcept { return m_oProperties.codeDriven; }
    DataModelIds::DevmodeParticipationEnum GetDevmodeParticipationEnum() const noexcept { return m_oProperties.devmode; }
    DataModelIds::SavedSettingsParticipationEnum GetSavedSettingsParticipationEnum() const noexcept
    {
        return m_oProperties.savedSettings;
    }
    DataModelIds::DefaultSettingsParticipationEnum GetDefaultSettingsParticipationEnum() const noexcept
    {
        return m_oProperties.defaultSettings;
    }
    DataModelIds::DriverDefaultsParticipationEnum GetDriverDefaultsParticipationEnum() const noexcept
    {
        return m_oProperties.driverDefaults;
    }
    DataModelIds::StockListParticipateEnum GetStockListParticipateEnum() const noexcept { return m_oProperties.stockList; }
    DataModelIds::CapabilitiesValidationPolicyEnum GetCapabilitiesValidationPolicyEnum() const noexcept
    {
        return m_oProperties.capabilitiesValidation;
    }
    DataModelIds::StateOnlyFlagEnum GetStateOnlyFlagEnum() const noexcept { return m_oProperties.stateOnly; }
    DataModelIds::ParentTypeEnum GetParentTypeEnum() const noexcept { return m_oProperties.parentType; }
    DataModelIds::XxxDefaultFlagEnum GetXxxDefaultFlagEnum() const noexcept { return m_oProperties.xxxDefault; }

    // Every field equal (the name for defaults is a cache and not compared).
    bool operator==(const FeatureDictionaryEntry& other) const;
    bool operator!=(const FeatureDictionaryEntry& other) const { return !(*this == other); }

    void Dump() const {}

private:
    NestedAttributeId m_oNestedAttributeId;
    AttributeValueKinds::AttributeValueEnum m_eSyntax;
    FeatureProperties m_oProperties;
    CpssSyntax m_oCpssSyntax;
    FeatureIdList m_oFeaturesWithSameValues;
    DictionaryName m_sLeafName;
    mutable CKString m_sUniqueNameForDefaults;
    DictionaryName m_sDisplayString;
};
