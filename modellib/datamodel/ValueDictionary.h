#pragma once
// ValueDictionary: the calling thread's dictionary of every enumerated option
// value, the generated vocabulary (2,805 rows) and the values made at run
// time. Reached through ValueId::GetValueDictionaryInstance, built on a
// thread's first use.
//
// Indexes: ValueEnumIndex (owning, by value enum); ValueNameIndex (one text
// key "%.5d%s" of feature enum and value name per owning feature: a name is
// unique within each feature) and ValueFeatureEnumIndex (by owning feature,
// several entries per key), both made on first use.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryIndexWithDuplicate.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/vocabulary/ValueTable.h"

class FeatureId;

class ValueEnumIndex : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, ValueDictionaryEntry,
                                                        IntegerHashTraits<DataModelIds::tagValueEnum>> {
public:
    DataModelIds::tagValueEnum GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagValueEnum& key) const override;
};

class ValueNameIndex : public DictionaryIndexWithUnique<CKString, ValueDictionaryEntry, CKStringHashTraits> {
public:
    // Part n: "%.5d%s" of the n-th owning feature's enum and the value name.
    CKString GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

class ValueFeatureEnumIndex
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, ValueDictionaryEntry,
                                          IntegerHashTraits<DataModelIds::tagFeatureEnum>> {
public:
    // Part n: the n-th owning feature's enum.
    DataModelIds::tagFeatureEnum GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const override;
};

class ValueDictionary {
public:
    ValueDictionary();
    virtual ~ValueDictionary();
    ValueDictionary(const ValueDictionary&) = delete;
    ValueDictionary& operator=(const ValueDictionary&) = delete;

    virtual void Dump() const {}

    ValueEnumIndex& GetValueEnumIndex() const noexcept { return *m_pValueEnumIndex; }
    // Made on first call and filled with every entry present.
    ValueNameIndex& GetValueNameIndex() { return m_pValueNameIndex ? *m_pValueNameIndex : MakeValueNameIndex(); }
    ValueFeatureEnumIndex& GetValueFeatureEnumIndex();

    // ExceptionUnknownKeyRequest for an unknown enum.
    const ValueDictionaryEntry& GetEntry(DataModelIds::tagValueEnum valueEnum) const
    {
        return m_pValueEnumIndex->GetEntryRef(valueEnum);
    }
    const ValueDictionaryEntry* FindEntry(DataModelIds::tagValueEnum valueEnum) const noexcept
    {
        return m_pValueEnumIndex->FindEntry(valueEnum);
    }

    bool DoesValueNameExist(const FeatureId& feature, const CKString& name);
    bool DoesValueNameExist(DataModelIds::tagFeatureEnum featureEnum, std::u16string_view name);
    // ExceptionUnknownKeyRequest for an unknown (feature, name) pair.
    ValueDictionaryEntry& GetEntryByName(const FeatureId& feature, const CKString& name);
    ValueDictionaryEntry& GetEntryByName(DataModelIds::tagFeatureEnum featureEnum, std::u16string_view name);
    // Null for an unknown pair.
    ValueDictionaryEntry* FindEntryByName(DataModelIds::tagFeatureEnum featureEnum, std::u16string_view name);

    bool HasValuesForFeature(DataModelIds::tagFeatureEnum featureEnum);
    // ExceptionUnknownKeyRequest for a feature without values.
    std::vector<const ValueDictionaryEntry*> GetEntriesForFeature(DataModelIds::tagFeatureEnum featureEnum);

    // Adds a value made at run time (all or nothing).
    ValueDictionaryEntry* AddValueEntry(std::unique_ptr<ValueDictionaryEntry> entry);
    // Copies the replacement into the stored entry; only fields that are no key may change.
    ValueDictionaryEntry& UpdateEntry(const ValueDictionaryEntry& oldEntry, const ValueDictionaryEntry& replacement);
    // The replacement lists one more owning feature, the added feature: the
    // stored entry takes it and the existing indexes get the keys of that
    // feature (all or nothing; a name key already present:
    // ExceptionDuplicateDictionaryIndexEntry).
    ValueDictionaryEntry& AddFeatureToValue(const ValueDictionaryEntry& stored, const ValueDictionaryEntry& replacement,
                                            const FeatureId& addedFeature);

    size_t GetNumberOfEntries() const noexcept { return m_oDictionary.GetNumberOfEntries(); }
    Dictionary<ValueDictionaryEntry>& GetDictionary() noexcept { return m_oDictionary; }

private:
    ValueNameIndex& MakeValueNameIndex();

    class Loader : public ValueRowSink {
    public:
        explicit Loader(ValueDictionary& dictionary) noexcept : m_rDictionary(dictionary) {}
        void AddValueRow(const ValueTableRow& row) override;

    private:
        ValueDictionary& m_rDictionary;
        size_t m_uRow = 0;
    };

    Dictionary<ValueDictionaryEntry> m_oDictionary;
    ValueEnumIndex* m_pValueEnumIndex = nullptr;
    ValueNameIndex* m_pValueNameIndex = nullptr;
    ValueFeatureEnumIndex* m_pValueFeatureEnumIndex = nullptr;
};
