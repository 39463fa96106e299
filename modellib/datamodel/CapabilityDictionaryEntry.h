#pragma once
// CapabilityDictionaryEntry: one capability of the capability dictionary.
//
// Fields: the capability's nested id (the CapabilityId itself, or for a
// capability whose value is a list, item 0 nested under the CapabilityId as
// parent, the parent carrying the capability's name), the name, the value
// syntax, the CPSS syntax and the CPSS-defined flag.

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/DictionaryName.h"
#include "modellib/datamodel/NestedAttributeId.h"
#include "toolbox/core/CKString.h"

class CapabilityDictionaryEntry {
public:
    KOVRA_DATAMODEL_POOLED(CapabilityDictionaryEntry, E_POOL_CAPABILITY_DICTIONARY_ENTRY)

    CapabilityDictionaryEntry(const NestedAttributeId& nestedId, const CKString& name,
                              AttributeValueKinds::AttributeValueEnum syntax, const CpssSyntax& cpssSyntax,
                              DataModelIds::CpssDefinedFlagEnum cpssDefined);
    // Takes over a nested id made for it.
    CapabilityDictionaryEntry(NestedAttributeId&& nestedId, const DictionaryName& name,
                              AttributeValueKinds::AttributeValueEnum syntax, const CpssSyntax& cpssSyntax,
                              DataModelIds::CpssDefinedFlagEnum cpssDefined) noexcept;
    CapabilityDictionaryEntry(const CapabilityDictionaryEntry& other) = default;
    CapabilityDictionaryEntry& operator=(const CapabilityDictionaryEntry& other) = default;
    ~CapabilityDictionaryEntry() = default;

    const NestedAttributeId& GetNestedAttributeId() const noexcept { return m_oNestedAttributeId; }
    // The feature and type of the effective capability (for a list entry,
    // its parent capability; CAPTYPE_ANY when the nested id names no capability).
    DataModelIds::tagFeatureEnum GetEffectiveFeatureEnum() const noexcept
    {
        return m_oNestedAttributeId.GetEffectiveSettingId().GetFeatureEnum();
    }
    DataModelIds::CapabilityTypeEnum GetEffectiveCapabilityType() const noexcept
    {
        const SettingId& effective = m_oNestedAttributeId.GetEffectiveSettingId();
        return effective.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID
                   ? static_cast<const CapabilityId&>(effective).GetCapabilityTypeEnum()
                   : DataModelIds::CAPTYPE_ANY;
    }
    const CKString& GetName() const noexcept { return m_sName.Get(); }
    // The nested id's own name when it has one, else the name.
    const CKString& GetUniqueName() const noexcept { return m_oNestedAttributeId.GetUniqueName(m_sName.Get()); }
    AttributeValueKinds::AttributeValueEnum GetSyntax() const noexcept { return m_eSyntax; }
    AttributeValueKinds::AttributeValueEnum GetUniqueSyntax() const noexcept
    {
        return m_oNestedAttributeId.GetUniqueSyntax(m_eSyntax);
    }
    const CpssSyntax& GetCpssSyntax() const noexcept { return m_oCpssSyntax; }
    DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const noexcept { return m_eCpssDefined; }

    // The text key "%.5d%.5d" of the effective capability's feature and
    // type, made once (the vocabulary rows share theirs process-wide).
    const CKString& GetEnumAndTypeKey() const;
    void SetEnumAndTypeKey(const DictionaryName& key) noexcept { m_sEnumAndTypeKey = key; }

    bool operator==(const CapabilityDictionaryEntry& other) const;
    bool operator!=(const CapabilityDictionaryEntry& other) const { return !(*this == other); }

    void Dump() const {}

private:
    NestedAttributeId m_oNestedAttributeId;
    DictionaryName m_sName;
    AttributeValueKinds::AttributeValueEnum m_eSyntax;
    CpssSyntax m_oCpssSyntax;
    DataModelIds::CpssDefinedFlagEnum m_eCpssDefined;
    mutable DictionaryName m_sEnumAndTypeKey;
};
