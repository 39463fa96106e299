#pragma once
// ValueDictionary: the calling thread's dictionary of every enumerated option
// value, the generated vocabulary (2,805 rows) and the values made at run
// time. Reached through ValueId::GetValueDictionaryInstance, built on a
// thread's first use.
//
// Indexes: ValueEnumIndex (owning, by value enum); ValueNameIndex (one text
// key "%.5d%s" of feature enum and value name per owning feature: a name is
// unique within each feature; the generated rows' keys shared by every
// thread) and ValueFeatureEnumIndex (by owning feature,
// several entries per key), both made on first use.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryIndexWithDuplicate.h"
#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/GeneratedRowsNameIndex.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/vocabulary/ValueTable.h"

class FeatureId;

class ValueEnumIndex : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, ValueDictionaryEntry,
                                                        IntegerHashTraits<DataModelIds::tagValueEnum>> {
public:
    DataModelIds::tagValueEnum GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagValueEnum& key) const override;
};

// The name keys of the generated rows, made once per process on first use
// and shared, read only, by every thread's name index: key -> row (in table
// order), and per row its number and how many owners it lists.
class GeneratedValueNameKeys : public GeneratedNameKeyTable {
public:
    static const GeneratedValueNameKeys& Get();

    // The row of a generated value number, or -1.
    int32_t GetRowOfValue(int32_t valueEnum) const noexcept;
    uint32_t GetOwnerCount(size_t row) const noexcept { return m_vOwnerCounts[row]; }
    // The rows that list no owner, in table order: as loaded, their one key
    // (of any feature) is no shared key.
    const std::vector<uint32_t>& GetRowsWithoutOwners() const noexcept { return m_vRowsWithoutOwners; }

private:
    GeneratedValueNameKeys();

    std::vector<int32_t> m_vRowOfValue;  // from kFirstTableValueEnum on
    std::vector<uint32_t> m_vOwnerCounts;
    std::vector<uint32_t> m_vRowsWithoutOwners;
};

// The keys of the generated rows' own owners are answered from the shared
// GeneratedValueNameKeys, resolved to this thread's entry of that row; the
// table of the index itself holds only what this thread added (values made
// at run time, owners added to a value). Both never hold the same key.
class ValueNameIndex : public GeneratedRowsNameIndex<ValueDictionaryEntry, GeneratedValueNameKeys> {
public:
    using Shared = GeneratedRowsNameIndex<ValueDictionaryEntry, GeneratedValueNameKeys>;

    // rows: the thread's entries of the generated rows, in table order.
    explicit ValueNameIndex(const std::vector<ValueDictionaryEntry*>& rows) noexcept
        : Shared(GeneratedValueNameKeys::Get(), rows)
    {
    }

    // Part n: "%.5d%s" of the n-th owning feature's enum and the value name.
    CKString GetKey(const ValueDictionaryEntry& entry, unsigned part, bool& more) const override;
    ValueDictionaryEntry* AddIndexEntry(ValueDictionaryEntry* entry, unsigned part, bool& more) override;
    // ExceptionDuplicateDictionaryIndexEntry when the key is present, here or among the generated rows.
    void AddIndexEntry(ValueDictionaryEntry* entry, const CKString& key);
    // The same for a key known to be of the feature given.
    void AddIndexEntryOf(ValueDictionaryEntry* entry, const CKString& key, DataModelIds::tagFeatureEnum featureEnum);
    // The entry of the (feature, name) pair, or null: the index's own table
    // is asked only for a feature that this thread gave keys of its own.
    ValueDictionaryEntry* FindEntryOf(DataModelIds::tagFeatureEnum featureEnum, std::u16string_view name) const noexcept;

    // Fills the index from the owning index as Dictionary::AddIndex would,
    // passing over the entries whose every key part is a shared key (the
    // generated rows as loaded), which would add nothing.
    void FillFrom(const ValueEnumIndex& owning);
    // The same fill for a dictionary whose every change since the generated
    // rows were loaded is known: only the rows without owners, the rows
    // changed (rowChanged: per row) and the entries added can have keys of
    // their own, and only those are visited.
    void FillFromChanges(const std::vector<std::pair<ValueDictionaryEntry*, ValueDictionaryEntry>>& changedRows,
                         const std::vector<bool>& rowChanged, const std::vector<ValueDictionaryEntry*>& added);

private:
    bool MayHaveOwnKeysOf(DataModelIds::tagFeatureEnum featureEnum) const noexcept;
    void AddOwnKey(ValueDictionaryEntry* entry, const CKString& key, std::optional<int32_t> featureEnum);

    // The generated row whose own owner key part n of the entry is, if any.
    bool IsGeneratedKey(const ValueDictionaryEntry& entry, unsigned part) const noexcept;
    // Some key part of the stored entry is not a shared key.
    bool HasKeysOfItsOwn(const ValueDictionaryEntry& stored) const noexcept;

    std::vector<int32_t> m_vOwnKeyFeatures;  // sorted: the features of the keys in the index's own table
    bool m_bOwnKeysOfAnyFeature = false;     // a key of the own table that names none of its entry's features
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
    // Direct access to the entries (counts as a change, see GetKeysStamp).
    Dictionary<ValueDictionaryEntry>& GetDictionary() noexcept
    {
        NoteKeysChange();
        return m_oDictionary;
    }
    // A number for what the look-ups by name and by number answer (which
    // entries there are, under which keys): it is new after every change
    // that may alter that (entries added, a feature added to a value, the
    // dictionary restored or reached through GetDictionary; UpdateEntry
    // changes no key and keeps it), and no two dictionaries of the process
    // ever share one, so a caller may keep an answer of such look-ups with
    // the stamp and trust it while the stamp is unchanged. Never 0.
    uint64_t GetKeysStamp() const noexcept { return m_uKeysStamp; }
    // No entry added or replaced since the generated rows were loaded: the
    // dictionary is what a new build would make.
    bool IsAsBuilt() const noexcept { return !m_bAltered; }
    // Destroys the indexes made on first use, which the next use makes again
    // from the entries: the dictionary is left as its construction made it.
    void DestroyIndexesMadeOnUse() noexcept;
    // Puts the dictionary back as a new build would make it: the entries
    // added since go (pointers to them die with them), every generated row's
    // entry changed since gets its contents as loaded again, and the indexes
    // made on use are destroyed. False when that cannot be done (the
    // dictionary may then be part way back and is only fit to be destroyed).
    bool RestoreAsBuilt() noexcept;

private:
    ValueNameIndex& MakeValueNameIndex();
    // Keeps the contents of a generated row's entry as loaded before its
    // first change (nothing for an entry added at run time, which
    // RestoreAsBuilt takes out whole).
    void KeepLoadedContents(const ValueDictionaryEntry& stored) noexcept;

    class Loader : public ValueRowSink {
    public:
        explicit Loader(ValueDictionary& dictionary) noexcept : m_rDictionary(dictionary) {}
        void AddValueRow(const ValueTableRow& row) override;

    private:
        ValueDictionary& m_rDictionary;
        size_t m_uRow = 0;
    };

    Dictionary<ValueDictionaryEntry> m_oDictionary;
    void NoteKeysChange() noexcept;

    bool m_bAltered = false;
    uint64_t m_uKeysStamp = 0;
    // What RestoreAsBuilt undoes: the entries added, and the generated rows'
    // entries changed with their contents as loaded (m_vRowKept: per row,
    // kept already). m_bRestorable goes false when a record could not be kept.
    std::vector<ValueDictionaryEntry*> m_vAddedEntries;
    std::vector<std::pair<ValueDictionaryEntry*, ValueDictionaryEntry>> m_vLoadedContents;
    std::vector<bool> m_vRowKept;
    bool m_bRestorable = true;
    std::vector<ValueDictionaryEntry*> m_vRows;  // the generated rows' entries, in table order
    ValueEnumIndex* m_pValueEnumIndex = nullptr;
    ValueNameIndex* m_pValueNameIndex = nullptr;
    ValueFeatureEnumIndex* m_pValueFeatureEnumIndex = nullptr;
};
