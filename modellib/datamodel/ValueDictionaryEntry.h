#pragma once
// ValueDictionaryEntry: one enumerated option value of the value dictionary.
//
// Fields: the value enum, the features that offer the value (in the order
// they were added; never empty), the kind of value (AVTE_OPTION for every
// generated row), the name as the vocabulary spells it and the display
// string (initially the name). Entries come from the calling thread's
// "ValueDictionaryEntry" pool.

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/DictionaryName.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "toolbox/core/CKString.h"

class ValueDictionaryEntry {
public:
    KOVRA_DATAMODEL_POOLED(ValueDictionaryEntry, E_POOL_VALUE_DICTIONARY_ENTRY)

    ValueDictionaryEntry(DataModelIds::tagValueEnum valueEnum, const FeatureIdList& features,
                         AttributeValueKinds::AttributeValueEnum kind, const CKString& name)
        : m_eValueEnum(valueEnum), m_oFeatures(features), m_eKind(kind), m_sName(name), m_sDisplayString(m_sName)
    {
    }
    ValueDictionaryEntry(DataModelIds::tagValueEnum valueEnum, const FeatureIdList& features,
                         AttributeValueKinds::AttributeValueEnum kind, const CKString& name,
                         const CKString& displayString)
        : m_eValueEnum(valueEnum), m_oFeatures(features), m_eKind(kind), m_sName(name),
          m_sDisplayString(displayString)
    {
    }
    // A generated row: the name (also the display string) refers to a process-wide string.
    ValueDictionaryEntry(DataModelIds::tagValueEnum valueEnum, FeatureIdList&& features,
                         AttributeValueKinds::AttributeValueEnum kind, const DictionaryName& name) noexcept
        : m_eValueEnum(valueEnum), m_oFeatures(std::move(features)), m_eKind(kind), m_sName(name),
          m_sDisplayString(name)
    {
    }
    ValueDictionaryEntry(const ValueDictionaryEntry& other) = default;
    ValueDictionaryEntry& operator=(const ValueDictionaryEntry& other) = default;
    ~ValueDictionaryEntry() = default;

    DataModelIds::tagValueEnum GetValueEnum() const noexcept { return m_eValueEnum; }
    const FeatureIdList& GetFeatures() const noexcept { return m_oFeatures; }
    void SetFeatures(const FeatureIdList& features) { m_oFeatures = features; }
    AttributeValueKinds::AttributeValueEnum GetSyntax() const noexcept { return m_eKind; }
    const CKString& GetName() const noexcept { return m_sName.Get(); }
    const CKString& GetDisplayString() const noexcept { return m_sDisplayString.Get(); }
    void SetDisplayString(const CKString& displayString) { m_sDisplayString = displayString; }

    // All five fields equal (the feature lists element by element).
    bool operator==(const ValueDictionaryEntry& other) const noexcept
    {
        return m_eValueEnum == other.m_eValueEnum && m_oFeatures == other.m_oFeatures && m_eKind == other.m_eKind &&
               m_sName == other.m_sName && m_sDisplayString == other.m_sDisplayString;
    }
    bool operator!=(const ValueDictionaryEntry& other) const noexcept { return !(*this == other); }

    void Dump() const {}

private:
    DataModelIds::tagValueEnum m_eValueEnum;
    FeatureIdList m_oFeatures;
    AttributeValueKinds::AttributeValueEnum m_eKind;
    DictionaryName m_sName;
    DictionaryName m_sDisplayString;
};
