#include "modellib/datamodel/ValueDictionary.h"

#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/VocabularyNames.h"

DataModelIds::tagValueEnum ValueEnumIndex::GetKey(const ValueDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetValueEnum();
}

CKString ValueEnumIndex::GetKeyDisplayString(const DataModelIds::tagValueEnum& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

CKString ValueNameIndex::GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const
{
    const FeatureIdList& features = entry.GetFeatures();
    more = part + 1 < features.GetNumberOfFeatures();
    const DataModelIds::tagFeatureEnum feature =
        part < features.GetNumberOfFeatures() ? features.GetFeatureEnum(part) : DataModelIds::FEATURE_ANY;
    return DictionaryTextKey(feature, entry.GetName().View()).ToString();
}

DataModelIds::tagFeatureEnum ValueFeatureEnumIndex::GetKey(const ValueDictionaryEntry& entry, unsigned part,
                                                           bool& more) const
{
    const FeatureIdList& features = entry.GetFeatures();
    more = part + 1 < features.GetNumberOfFeatures();
    return part < features.GetNumberOfFeatures() ? features.GetFeatureEnum(part) : DataModelIds::FEATURE_ANY;
}

CKString ValueFeatureEnumIndex::GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

ValueDictionary::ValueDictionary() : m_oDictionary(u"Dictionary<class ValueDictionaryEntry>")
{
    auto index = std::make_unique<ValueEnumIndex>();
    index->Reserve(kValueTableRowCount + 256);
    m_pValueEnumIndex = static_cast<ValueEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    Loader loader(*this);
    ValDictionary(loader).AddAllEntries();
}

ValueDictionary::~ValueDictionary() = default;

void ValueDictionary::Loader::AddValueRow(const ValueTableRow& row)
{
    const VocabularyNames& names = VocabularyNames::Get();
    const CKString* shared = VocabularyNames::Lookup(names.m_vValueNames, names.m_vValueSources, m_uRow++, row.name);
    const DictionaryName name = DictionaryName::SharedOr(shared, row.name);
    m_rDictionary.m_oDictionary.AddEntry(std::unique_ptr<ValueDictionaryEntry>(new ValueDictionaryEntry(
        static_cast<DataModelIds::tagValueEnum>(row.valueEnum),
        row.owners ? FeatureIdList::FromConstantData(row.owners->Features()) : FeatureIdList(), row.kind, name)));
}

ValueNameIndex& ValueDictionary::MakeValueNameIndex()
{
    {
        auto index = std::make_unique<ValueNameIndex>();
        index->Reserve(m_oDictionary.GetNumberOfEntries() * 3);
        m_pValueNameIndex = static_cast<ValueNameIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    }
    return *m_pValueNameIndex;
}

ValueFeatureEnumIndex& ValueDictionary::GetValueFeatureEnumIndex()
{
    if (!m_pValueFeatureEnumIndex) {
        auto index = std::make_unique<ValueFeatureEnumIndex>();
        index->Reserve(1024);
        m_pValueFeatureEnumIndex =
            static_cast<ValueFeatureEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    }
    return *m_pValueFeatureEnumIndex;
}

bool ValueDictionary::DoesValueNameExist(const FeatureId& feature, const CKString& name)
{
    return DoesValueNameExist(feature.GetFeatureEnum(), name.View());
}

bool ValueDictionary::DoesValueNameExist(DataModelIds::tagFeatureEnum featureEnum, std::u16string_view name)
{
    return GetValueNameIndex().IsKeyIndexed(ValueNameKey(featureEnum, name));
}

ValueDictionaryEntry& ValueDictionary::GetEntryByName(const FeatureId& feature, const CKString& name)
{
    return GetEntryByName(feature.GetFeatureEnum(), name.View());
}

ValueDictionaryEntry& ValueDictionary::GetEntryByName(DataModelIds::tagFeatureEnum featureEnum,
                                                      std::u16string_view name)
{
    return GetValueNameIndex().GetNonConstEntryRef(ValueNameKey(featureEnum, name));
}

ValueDictionaryEntry* ValueDictionary::FindEntryByName(DataModelIds::tagFeatureEnum featureEnum,
                                                       std::u16string_view name)
{
    return GetValueNameIndex().FindEntry(ValueNameKey(featureEnum, name));
}

bool ValueDictionary::HasValuesForFeature(DataModelIds::tagFeatureEnum featureEnum)
{
    return GetValueFeatureEnumIndex().IsKeyIndexed(featureEnum);
}

std::vector<const ValueDictionaryEntry*> ValueDictionary::GetEntriesForFeature(DataModelIds::tagFeatureEnum featureEnum)
{
    return GetValueFeatureEnumIndex().GetEntryRefs(featureEnum, true);
}

ValueDictionaryEntry* ValueDictionary::AddValueEntry(std::unique_ptr<ValueDictionaryEntry> entry)
{
    return m_oDictionary.AddEntry(std::move(entry));
}

ValueDictionaryEntry& ValueDictionary::UpdateEntry(const ValueDictionaryEntry& oldEntry,
                                                   const ValueDictionaryEntry& replacement)
{
    return m_oDictionary.UpdateEntry(oldEntry, replacement);
}

ValueDictionaryEntry& ValueDictionary::AddFeatureToValue(const ValueDictionaryEntry& stored,
                                                         const ValueDictionaryEntry& replacement,
                                                         const FeatureId& addedFeature)
{
    OwnedCriticalResource owner(m_oDictionary.GetLock(), "valuedictionary", __LINE__);
    ValueDictionaryEntry& target = *m_oDictionary.GetIndex(0)->GetIndexedEntryRef(stored);
    // The name index is built on first use; build it now, so that a name the
    // added feature already has is refused here rather than breaking the
    // index when it is built later.
    ValueNameIndex& names = GetValueNameIndex();
    // The new keys first: a refused key leaves everything as it was.
    const DataModelIds::tagFeatureEnum featureEnum = addedFeature.GetFeatureEnum();
    CKString nameKey;
    bool nameAdded = false;
    bool featureAdded = false;
    try {
        nameKey = DictionaryTextKey(featureEnum, target.GetName().View()).ToString();
        names.AddIndexEntry(&target, nameKey);
        nameAdded = true;
        if (m_pValueFeatureEnumIndex) {
            m_pValueFeatureEnumIndex->AddIndexEntry(&target, featureEnum);
            featureAdded = true;
        }
        target = replacement;
    } catch (...) {
        if (featureAdded)
            m_pValueFeatureEnumIndex->RemoveKeyNode(featureEnum, &target);
        if (nameAdded)
            names.RemoveKeyNode(nameKey, &target);
        throw;
    }
    return target;
}
