#include "modellib/datamodel/ValueId.h"

#include "modellib/datamodel/DynamicAttributeRegistry.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/IdListText.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

std::atomic<int32_t> ValueId::m_sveNextAvailableValueEnum{kFirstDynamicValueEnum};
__attribute__((init_priority(1211))) CriticalResource ValueId::m_soStringMapResource(u"ValueIdStringMapResource");

ValueId::ValueId(const FeatureId& feature, const CKString& valueName)
    : AttributeId(E_VALUE_ID), m_eValueEnum(GetValueDictionaryInstance().GetEntryByName(feature, valueName).GetValueEnum())
{
}

const ValueDictionaryEntry& ValueId::GetValueDictionaryEntry() const { return GetValueDictionaryInstance().GetEntry(m_eValueEnum); }

// ---------------------------------------------------------------------------
// AttributeId
// ---------------------------------------------------------------------------
CKString ValueId::GetAsCpssString() const
{
    if (m_eValueEnum == VALUE_ANY)
        return CKString();
    return GetValueName();
}

std::unique_ptr<AttributeId> ValueId::Clone() const { return std::unique_ptr<AttributeId>(new ValueId(*this)); }

bool ValueId::IsEqual(const AttributeId& other) const
{
    return other.GetAttributeIdType() == E_VALUE_ID && static_cast<const ValueId&>(other).m_eValueEnum == m_eValueEnum;
}

bool ValueId::IsEqualWithWildcards(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_VALUE_ID)
        return false;
    const tagValueEnum otherEnum = static_cast<const ValueId&>(other).m_eValueEnum;
    return m_eValueEnum == VALUE_ANY || otherEnum == VALUE_ANY || otherEnum == m_eValueEnum;
}

bool ValueId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_VALUE_ID)
        return false;
    const tagValueEnum otherEnum = static_cast<const ValueId&>(other).m_eValueEnum;
    return otherEnum == VALUE_ANY || otherEnum == m_eValueEnum;
}

bool ValueId::LessThan(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_VALUE_ID)
        return KindLessThan(other);
    return m_eValueEnum < static_cast<const ValueId&>(other).m_eValueEnum;
}

CKString ValueId::GetDumpDisplayString(bool verbose) const
{
    const int32_t number = m_eValueEnum;
    CKString text;
    const bool dynamic = number >= kFirstDynamicValueEnum;
    if (!dynamic && !verbose) {
        text.Format(u"%ld (0x%lx)", number, number);
        return text;
    }
    CKString name;
    if (const ValueDictionaryEntry* entry = GetValueDictionaryInstance().FindEntry(m_eValueEnum))
        name = entry->GetName();
    else if (verbose && number == kFirstDynamicValueEnum)
        name = u"<first dynamic enum>";
    else
        name = u"UNKNOWN!";
    if (!dynamic)
        text.Format(u"'%s' %ld (0x%lx)", name, number, number);
    else if (!verbose)
        text.Format(u"%s %ld (0x%lx)", name, number, number);
    else
        text.Format(u"'%s' %s %ld (0x%lx)", name, name, number, number);
    return text;
}

// ---------------------------------------------------------------------------
// Entry properties
// ---------------------------------------------------------------------------
AV::AttributeValueEnum ValueId::GetSyntax() const { return GetValueDictionaryEntry().GetSyntax(); }
const CKString& ValueId::GetValueName() const { return GetValueDictionaryEntry().GetName(); }
const CKString& ValueId::GetDisplayString() const { return GetValueDictionaryEntry().GetDisplayString(); }
const FeatureIdList& ValueId::GetAssociatedFeatures() const { return GetValueDictionaryEntry().GetFeatures(); }

bool ValueId::IsAssociatedWithThisFeature(const FeatureId& feature) const
{
    return GetAssociatedFeatures().IsFeatureInList(feature);
}

bool ValueId::IsAssociatedWithAnyFeature() const { return GetAssociatedFeatures().IsFeatureInList(FEATURE_ANY); }

void ValueId::ChangeAssociatedDisplayString(const CKString& displayString) const
{
    const ValueDictionaryEntry& entry = GetValueDictionaryEntry();
    ValueDictionaryEntry copy(entry);
    copy.SetDisplayString(displayString);
    GetValueDictionaryInstance().UpdateEntry(entry, copy);
}

// ---------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------
bool ValueId::DoesValueIdExist(const FeatureId& feature, const CKString& valueName)
{
    return GetValueDictionaryInstance().DoesValueNameExist(feature, valueName);
}

bool ValueId::DoesValueIdExist(tagValueEnum valueEnum) { return GetValueDictionaryInstance().FindEntry(valueEnum) != nullptr; }


CKString ValueId::GetValueEnumDumpString(tagValueEnum, bool) { return CKString(); }

CKString ValueId::GetCpssDisplayStringForValueList(const std::vector<ValueId>& values)
{
    return JoinIdTexts(values, [](const ValueId& value) { return value.GetAsCpssString(); });
}

CKString ValueId::GetVectorOfValuesDumpDisplayString(const std::vector<ValueId>& values)
{
    return JoinIdTexts(values, [](const ValueId& value) { return value.GetDumpDisplayString(false); });
}

// ---------------------------------------------------------------------------
// Values made at run time
// ---------------------------------------------------------------------------
tagValueEnum ValueId::GenerateUniqueValueEnum() { return static_cast<tagValueEnum>(m_sveNextAvailableValueEnum.fetch_add(1)); }

ValueId ValueId::CreateNewValue(const FeatureId& feature, const CKString& name, tagValueEnum requestedEnum)
{
    return CreateNewValueHelper(feature, name, nullptr, requestedEnum);
}

ValueId ValueId::CreateNewValue(const FeatureId& feature, const CKString& name, const CKString& displayName,
                                tagValueEnum requestedEnum)
{
    return CreateNewValueHelper(feature, name, &displayName, requestedEnum);
}

ValueId ValueId::CreateNewValueHelper(const FeatureId& feature, const CKString& name, const CKString* displayName,
                                      tagValueEnum requestedEnum)
{
    ValueDictionary& dictionary = GetValueDictionaryInstance();
    // 1, 2: the pair and a requested number must be free in this thread's
    // dictionary; the number comes from the process-wide numbering.
    if (dictionary.DoesValueNameExist(feature, name))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    if (requestedEnum != VALUE_ANY && dictionary.FindEntry(requestedEnum))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    // 3: the features that offer the value.
    FeatureIdList features(feature.GetFeaturesWithSameValues());
    features.AddFeature(feature);
    const AV::AttributeValueEnum syntax = feature.GetSyntax();

    const tagValueEnum valueEnum = DynamicAttributeRegistry::NumberValue(feature.GetFeatureEnum(), name, requestedEnum);
    if (dictionary.FindEntry(valueEnum))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    for (uint32_t i = 0; i < features.GetNumberOfFeatures(); ++i)
        DynamicAttributeRegistry::RecordValueOfFeature(features.GetFeatureEnum(i), name, valueEnum);

    // 4, 5: the entry.
    dictionary.AddValueEntry(std::unique_ptr<ValueDictionaryEntry>(
        new ValueDictionaryEntry(valueEnum, features, syntax, name, displayName ? *displayName : name)));
    return ValueId(valueEnum);
}

ValueId ValueId::GetValueIdForStringValue(const FeatureId& feature, const CKString& name)
{
    return GetValueIdForStringValueHelper(feature, name, nullptr);
}

ValueId ValueId::GetValueIdForStringValue(const FeatureId& feature, const CKString& name, const CKString& displayName)
{
    return GetValueIdForStringValueHelper(feature, name, &displayName);
}

ValueId ValueId::GetValueIdForStringValueHelper(const FeatureId& feature, const CKString& name,
                                                const CKString* displayName)
{
    ValueDictionary& dictionary = GetValueDictionaryInstance();
    if (ValueDictionaryEntry* entry = dictionary.FindEntryByName(feature.GetFeatureEnum(), name.View())) {
        if (displayName) {
            ValueDictionaryEntry copy(*entry);
            copy.SetDisplayString(*displayName);
            dictionary.UpdateEntry(*entry, copy);
        }
        return ValueId(entry->GetValueEnum());
    }
    if (feature.AreDynamicallyGeneratedValuesAllowed())
        return CreateNewValueHelper(feature, name, displayName, VALUE_ANY);
    return ValueId(feature, name);
}

void ValueId::AssociateFeatureWithValues(const FeatureId& feature, const std::vector<const ValueDictionaryEntry*>& entries)
{
    ValueDictionary& dictionary = GetValueDictionaryInstance();
    for (const ValueDictionaryEntry* entry : entries) {
        if (entry->GetFeatures().IsFeatureInList(feature))
            continue;
        ValueDictionaryEntry copy(*entry);
        FeatureIdList features(entry->GetFeatures());
        features.AddFeature(feature);
        copy.SetFeatures(features);
        dictionary.AddFeatureToValue(*entry, copy, feature);
        if (entry->GetValueEnum() >= kFirstDynamicValueEnum)
            DynamicAttributeRegistry::RecordValueOfFeature(feature.GetFeatureEnum(), entry->GetName(),
                                                           entry->GetValueEnum());
    }
}

void ValueId::ShareValuesBetweenTheseFeatures(const FeatureId& first, const FeatureId& second)
{
    ValueDictionary& dictionary = GetValueDictionaryInstance();
    std::vector<const ValueDictionaryEntry*> firstValues;
    std::vector<const ValueDictionaryEntry*> secondValues;
    if (dictionary.HasValuesForFeature(first.GetFeatureEnum()))
        firstValues = dictionary.GetEntriesForFeature(first.GetFeatureEnum());
    if (dictionary.HasValuesForFeature(second.GetFeatureEnum()))
        secondValues = dictionary.GetEntriesForFeature(second.GetFeatureEnum());
    AssociateFeatureWithValues(first, secondValues);
    AssociateFeatureWithValues(second, firstValues);
}
