#include "modellib/datamodel/ValueDictionary.h"

#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/VocabularyNames.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <optional>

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

namespace {

std::string AddKeyFunctionName()
{
    return DictionaryDetail::IndexFunctionName<CKString, ValueDictionaryEntry, CKStringHashTraits>(
        "DictionaryIndexWithUnique", "AddIndexEntry");
}

// Collects the keys of the generated rows in table order (the order in which
// the dictionary's loader takes them).
class NameKeySink : public ValueRowSink {
public:
    NameKeySink(DictionaryHashTable<CKString, uint32_t, CKStringHashTraits>& keys, std::vector<int32_t>& rowOfValue,
                std::vector<uint32_t>& ownerCounts, std::vector<uint32_t>& rowsWithoutOwners) noexcept
        : m_rKeys(keys), m_rRowOfValue(rowOfValue), m_rOwnerCounts(ownerCounts), m_rRowsWithoutOwners(rowsWithoutOwners)
    {
    }
    void AddValueRow(const ValueTableRow& row) override
    {
        const uint32_t ordinal = static_cast<uint32_t>(m_rOwnerCounts.size());
        const VocabularyNames& names = VocabularyNames::Get();
        const CKString* shared = VocabularyNames::Lookup(names.m_vValueNames, names.m_vValueSources, ordinal, row.name);
        const DictionaryName name = DictionaryName::SharedOr(shared, row.name);
        const uint32_t owners = row.owners ? row.owners->featureCount : 0;
        m_rOwnerCounts.push_back(owners);
        if (owners == 0)
            m_rRowsWithoutOwners.push_back(ordinal);
        const size_t slot = static_cast<size_t>(row.valueEnum - VocabularyIds::kFirstTableValueEnum);
        if (slot < m_rRowOfValue.size())
            m_rRowOfValue[slot] = static_cast<int32_t>(ordinal);
        for (uint32_t i = 0; i < owners; ++i) {
            const CKString key = DictionaryTextKey(row.owners->features[i], name.Get().View()).ToString();
            bool inserted = false;
            auto& entry = m_rKeys.FindOrInsert(key, CKStringHashTraits::Hash(key), inserted);
            if (!inserted)
                KOVRA_DICTIONARY_THROW(ExceptionDuplicateDictionaryIndexEntry, AddKeyFunctionName(), "dictionaryindexwithunique",
                               259);
            entry.value = ordinal + 1;
        }
    }

private:
    DictionaryHashTable<CKString, uint32_t, CKStringHashTraits>& m_rKeys;
    std::vector<int32_t>& m_rRowOfValue;
    std::vector<uint32_t>& m_rOwnerCounts;
    std::vector<uint32_t>& m_rRowsWithoutOwners;
};

} // namespace

GeneratedValueNameKeys::GeneratedValueNameKeys()
    : m_vRowOfValue(VocabularyIds::kLastTableValueEnum - VocabularyIds::kFirstTableValueEnum + 1, -1)
{
    m_oKeys.Reserve(kValueTableRowCount * 3);
    m_vOwnerCounts.reserve(kValueTableRowCount);
    NameKeySink sink(m_oKeys, m_vRowOfValue, m_vOwnerCounts, m_vRowsWithoutOwners);
    ValDictionary(sink).AddAllEntries();
}

const GeneratedValueNameKeys& GeneratedValueNameKeys::Get()
{
    static const GeneratedValueNameKeys keys;
    return keys;
}

int32_t GeneratedValueNameKeys::GetRowOfValue(int32_t valueEnum) const noexcept
{
    const int64_t slot = int64_t(valueEnum) - VocabularyIds::kFirstTableValueEnum;
    return slot >= 0 && slot < int64_t(m_vRowOfValue.size()) ? m_vRowOfValue[size_t(slot)] : -1;
}

bool ValueNameIndex::IsGeneratedKey(const ValueDictionaryEntry& entry, unsigned part) const noexcept
{
    const int32_t row = m_rShared.GetRowOfValue(entry.GetValueEnum());
    return row >= 0 && static_cast<size_t>(row) < m_rRows.size() && m_rRows[row] == &entry &&
           part < m_rShared.GetOwnerCount(static_cast<size_t>(row));
}

bool ValueNameIndex::HasKeysOfItsOwn(const ValueDictionaryEntry& stored) const noexcept
{
    // Parts visited: one per owning feature, and one (of any feature) when there is none.
    const uint32_t parts = std::max<uint32_t>(1, stored.GetFeatures().GetNumberOfFeatures());
    const int32_t row = m_rShared.GetRowOfValue(stored.GetValueEnum());
    return !(row >= 0 && static_cast<size_t>(row) < m_rRows.size() && m_rRows[row] == &stored &&
             parts <= m_rShared.GetOwnerCount(static_cast<size_t>(row)));
}

void ValueNameIndex::FillFrom(const ValueEnumIndex& owning)
{
    owning.ForEachEntry([this](const ValueDictionaryEntry& stored) {
        if (HasKeysOfItsOwn(stored))
            AddEveryPart(stored);
    });
}

void ValueNameIndex::FillFromChanges(
    const std::vector<std::pair<ValueDictionaryEntry*, ValueDictionaryEntry>>& changedRows,
    const std::vector<bool>& rowChanged, const std::vector<ValueDictionaryEntry*>& added)
{
    for (uint32_t row : m_rShared.GetRowsWithoutOwners()) {
        if (row < m_rRows.size() && (row >= rowChanged.size() || !rowChanged[row]) && HasKeysOfItsOwn(*m_rRows[row]))
            AddEveryPart(*m_rRows[row]);
    }
    for (const auto& changed : changedRows) {
        if (HasKeysOfItsOwn(*changed.first))
            AddEveryPart(*changed.first);
    }
    for (const ValueDictionaryEntry* entry : added) {
        if (HasKeysOfItsOwn(*entry))
            AddEveryPart(*entry);
    }
}

ValueDictionaryEntry* ValueNameIndex::AddIndexEntry(ValueDictionaryEntry* entry, unsigned part, bool& more)
{
    if (IsGeneratedKey(*entry, part)) {
        more = part + 1 < entry->GetFeatures().GetNumberOfFeatures();
        return entry;
    }
    AddIndexEntry(entry, GetKey(*entry, part, more));
    return entry;
}

void ValueNameIndex::AddIndexEntry(ValueDictionaryEntry* entry, const CKString& key)
{
    // Which of the entry's features the key is of, so that look-ups of other
    // features can leave the own table alone.
    const FeatureIdList& features = entry->GetFeatures();
    const uint32_t count = features.GetNumberOfFeatures();
    std::optional<int32_t> feature;
    for (uint32_t i = 0; i <= count && !feature; ++i) {
        const DataModelIds::tagFeatureEnum candidate = i < count ? features.GetFeatureEnum(i) : DataModelIds::FEATURE_ANY;
        if (ValueNameKey(candidate, entry->GetName().View()).Equals(key.View()))
            feature = candidate;
    }
    AddOwnKey(entry, key, feature);
}

void ValueNameIndex::AddIndexEntryOf(ValueDictionaryEntry* entry, const CKString& key,
                                     DataModelIds::tagFeatureEnum featureEnum)
{
    const bool ofThatFeature = ValueNameKey(featureEnum, entry->GetName().View()).Equals(key.View());
    AddOwnKey(entry, key, ofThatFeature ? std::optional<int32_t>(featureEnum) : std::nullopt);
}

void ValueNameIndex::AddOwnKey(ValueDictionaryEntry* entry, const CKString& key, std::optional<int32_t> feature)
{
    if (m_rShared.FindRow(key) >= 0)
        KOVRA_DICTIONARY_THROW(ExceptionDuplicateDictionaryIndexEntry, AddKeyFunctionName(), "dictionaryindexwithunique",
                               259);
    if (feature) {
        const auto at = std::lower_bound(m_vOwnKeyFeatures.begin(), m_vOwnKeyFeatures.end(), *feature);
        if (at == m_vOwnKeyFeatures.end() || *at != *feature)
            m_vOwnKeyFeatures.insert(at, *feature);
    }
    Base::AddIndexEntry(entry, key);
    if (!feature)
        m_bOwnKeysOfAnyFeature = true;
}

bool ValueNameIndex::MayHaveOwnKeysOf(DataModelIds::tagFeatureEnum featureEnum) const noexcept
{
    return m_bOwnKeysOfAnyFeature ||
           std::binary_search(m_vOwnKeyFeatures.begin(), m_vOwnKeyFeatures.end(), static_cast<int32_t>(featureEnum));
}

ValueDictionaryEntry* ValueNameIndex::FindEntryOf(DataModelIds::tagFeatureEnum featureEnum,
                                                  std::u16string_view name) const noexcept
{
    const ValueNameKey key(featureEnum, name);
    const int32_t row = m_rShared.FindRow(key);
    if (row >= 0 && static_cast<size_t>(row) < m_rRows.size())
        return m_rRows[row];
    return MayHaveOwnKeysOf(featureEnum) ? Base::FindEntry(key) : nullptr;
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

namespace {
// The last keys stamp handed out in the process (0 is never one).
std::atomic<uint64_t> g_uLastKeysStamp{0};
}  // namespace

void ValueDictionary::NoteKeysChange() noexcept
{
    m_uKeysStamp = g_uLastKeysStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

ValueDictionary::ValueDictionary() : m_oDictionary(u"Dictionary<class ValueDictionaryEntry>")
{
    NoteKeysChange();
    auto index = std::make_unique<ValueEnumIndex>();
    index->Reserve(kValueTableRowCount + 256);
    m_vRows.reserve(kValueTableRowCount);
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
    m_rDictionary.m_vRows.push_back(m_rDictionary.m_oDictionary.AddEntry(std::unique_ptr<ValueDictionaryEntry>(
        new ValueDictionaryEntry(static_cast<DataModelIds::tagValueEnum>(row.valueEnum),
                                 row.owners ? FeatureIdList::FromConstantData(row.owners->Features())
                                            : FeatureIdList(),
                                 row.kind, name))));
}

ValueNameIndex& ValueDictionary::MakeValueNameIndex()
{
    {
        auto index = std::make_unique<ValueNameIndex>(m_vRows);
        if (m_bRestorable)
            index->FillFromChanges(m_vLoadedContents, m_vRowKept, m_vAddedEntries);
        else
            index->FillFrom(*m_pValueEnumIndex);
        m_pValueNameIndex = static_cast<ValueNameIndex*>(m_oDictionary.AddFilledIndexUnlocked(std::move(index)));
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
    return GetValueNameIndex().FindEntryOf(featureEnum, name) != nullptr;
}

ValueDictionaryEntry& ValueDictionary::GetEntryByName(const FeatureId& feature, const CKString& name)
{
    return GetEntryByName(feature.GetFeatureEnum(), name.View());
}

ValueDictionaryEntry& ValueDictionary::GetEntryByName(DataModelIds::tagFeatureEnum featureEnum,
                                                      std::u16string_view name)
{
    ValueNameIndex& names = GetValueNameIndex();
    if (ValueDictionaryEntry* entry = names.FindEntryOf(featureEnum, name))
        return *entry;
    return names.GetNonConstEntryRef(ValueNameKey(featureEnum, name));  // throws the unknown key
}

ValueDictionaryEntry* ValueDictionary::FindEntryByName(DataModelIds::tagFeatureEnum featureEnum,
                                                       std::u16string_view name)
{
    return GetValueNameIndex().FindEntryOf(featureEnum, name);
}

bool ValueDictionary::HasValuesForFeature(DataModelIds::tagFeatureEnum featureEnum)
{
    return GetValueFeatureEnumIndex().IsKeyIndexed(featureEnum);
}

std::vector<const ValueDictionaryEntry*> ValueDictionary::GetEntriesForFeature(DataModelIds::tagFeatureEnum featureEnum)
{
    return GetValueFeatureEnumIndex().GetEntryRefs(featureEnum, true);
}

void ValueDictionary::DestroyIndexesMadeOnUse() noexcept
{
    m_oDictionary.DestroyIndexUnlocked(std::exchange(m_pValueFeatureEnumIndex, nullptr));
    m_oDictionary.DestroyIndexUnlocked(std::exchange(m_pValueNameIndex, nullptr));
}

void ValueDictionary::KeepLoadedContents(const ValueDictionaryEntry& stored) noexcept
{
    const int32_t row = GeneratedValueNameKeys::Get().GetRowOfValue(stored.GetValueEnum());
    if (row < 0 || static_cast<size_t>(row) >= m_vRows.size() || m_vRows[row] != &stored)
        return;  // added at run time
    try {
        if (m_vRowKept.empty())
            m_vRowKept.resize(m_vRows.size(), false);
        if (m_vRowKept[row])
            return;
        m_vLoadedContents.emplace_back(m_vRows[row], stored);
        m_vRowKept[row] = true;
    } catch (...) {
        m_bRestorable = false;
    }
}

bool ValueDictionary::RestoreAsBuilt() noexcept
{
    if (!m_bRestorable)
        return false;
    DestroyIndexesMadeOnUse();
    if (!m_bAltered)
        return true;
    NoteKeysChange();
    try {
        for (auto& [entry, loaded] : m_vLoadedContents)
            *entry = loaded;
    } catch (...) {
        m_bRestorable = false;
        return false;
    }
    for (ValueDictionaryEntry* entry : m_vAddedEntries) {
        m_pValueEnumIndex->RemoveKeyNode(entry->GetValueEnum(), entry);
        delete entry;
    }
    m_vAddedEntries.clear();
    m_vLoadedContents.clear();
    m_vRowKept.clear();
    m_bAltered = false;
    return true;
}

ValueDictionaryEntry* ValueDictionary::AddValueEntry(std::unique_ptr<ValueDictionaryEntry> entry)
{
    m_bAltered = true;
    NoteKeysChange();
    try {
        m_vAddedEntries.reserve(m_vAddedEntries.size() + 1);
    } catch (...) {
        m_bRestorable = false;
    }
    ValueDictionaryEntry* stored = m_oDictionary.AddEntry(std::move(entry));
    if (stored && m_bRestorable)
        m_vAddedEntries.push_back(stored);
    return stored;
}

ValueDictionaryEntry& ValueDictionary::UpdateEntry(const ValueDictionaryEntry& oldEntry,
                                                   const ValueDictionaryEntry& replacement)
{
    m_bAltered = true;
    if (ValueDictionaryEntry* stored = m_pValueEnumIndex->FindEntry(oldEntry.GetValueEnum()))
        KeepLoadedContents(*stored);
    return m_oDictionary.UpdateEntry(oldEntry, replacement);
}

ValueDictionaryEntry& ValueDictionary::AddFeatureToValue(const ValueDictionaryEntry& stored,
                                                         const ValueDictionaryEntry& replacement,
                                                         const FeatureId& addedFeature)
{
    OwnedCriticalResource owner(m_oDictionary.GetLock(), "valuedictionary", __LINE__);
    m_bAltered = true;
    NoteKeysChange();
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
        names.AddIndexEntryOf(&target, nameKey, featureEnum);
        nameAdded = true;
        if (m_pValueFeatureEnumIndex) {
            m_pValueFeatureEnumIndex->AddIndexEntry(&target, featureEnum);
            featureAdded = true;
        }
        KeepLoadedContents(target);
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
