#pragma once
// FeatureDictionary: the calling thread's dictionary of every feature, the
// generated vocabulary (1,275 rows) and the features made at run time.
// Reached through FeatureId::GetFeatureDictionaryInstance, built on a
// thread's first use.
//
// Indexes: FeatureEnumIndex (owning, by feature enum) and FeatureNameIndex
// (by unique name, and also by the name for defaults, "x-default", of a
// feature that has one), made on the first look-up by name; the generated
// rows' name keys are made once per process and shared by every thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/GeneratedRowsNameIndex.h"
#include "modellib/vocabulary/FeatureTable.h"

class FeatureEnumIndex
    : public DictionaryIndexWithUnique<DataModelIds::tagFeatureEnum, FeatureDictionaryEntry,
                                       IntegerHashTraits<DataModelIds::tagFeatureEnum>> {
public:
    DataModelIds::tagFeatureEnum GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const override;
};

// The name keys of the generated rows, made once per process on first use
// and shared, read only, by every thread's name index: key -> row (in table
// order), and per row its feature number and how many keys it has.
class GeneratedFeatureNameKeys : public GeneratedNameKeyTable {
public:
    static const GeneratedFeatureNameKeys& Get();

    // The row of a generated feature number, or -1.
    int32_t GetRowOfFeature(int32_t featureEnum) const noexcept
    {
        return featureEnum >= 0 && static_cast<size_t>(featureEnum) < m_vRowOfFeature.size()
                   ? m_vRowOfFeature[static_cast<size_t>(featureEnum)]
                   : -1;
    }
    uint32_t GetKeyCount(size_t row) const noexcept { return m_vKeyCounts[row]; }

private:
    GeneratedFeatureNameKeys();

    std::vector<int32_t> m_vRowOfFeature;  // by feature enum
    std::vector<uint8_t> m_vKeyCounts;
};

// The keys of the generated rows as loaded are answered from the shared
// GeneratedFeatureNameKeys, resolved to this thread's entry of that row; the
// table of the index itself holds only what this thread added (features made
// at run time). Both never hold the same key.
class FeatureNameIndex : public GeneratedRowsNameIndex<FeatureDictionaryEntry, GeneratedFeatureNameKeys> {
public:
    using Shared = GeneratedRowsNameIndex<FeatureDictionaryEntry, GeneratedFeatureNameKeys>;

    // rows: the thread's entries of the generated rows, in table order.
    explicit FeatureNameIndex(const std::vector<FeatureDictionaryEntry*>& rows) noexcept
        : Shared(GeneratedFeatureNameKeys::Get(), rows)
    {
    }

    // Key part 0 is the unique name; key part 1, for a feature whose XxxDefaultFlagEnum
    // is not E_DOES_NOT_HAVE_XXX_DEFAULT, the name for defaults.
    CKString GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const override;
    FeatureDictionaryEntry* AddIndexEntry(FeatureDictionaryEntry* entry, unsigned part, bool& more) override;
    // ExceptionDuplicateDictionaryIndexEntry when the key is present, here or among the generated rows.
    void AddIndexEntry(FeatureDictionaryEntry* entry, const CKString& key);

    // Fills the index from the owning index as Dictionary::AddIndex would,
    // passing over the generated rows as loaded, whose keys are all shared.
    // asBuilt: the dictionary holds the generated rows as loaded and nothing
    // else, so the rows an earlier fill of such a dictionary gave keys of
    // their own are the ones to visit.
    void FillFrom(const FeatureEnumIndex& owning, bool asBuilt);

private:
    // Whether key part n of the entry is a shared key of its generated row.
    bool IsGeneratedKey(const FeatureDictionaryEntry& entry, unsigned part) const noexcept;
};

class FeatureDictionary {
public:
    FeatureDictionary();
    virtual ~FeatureDictionary();
    FeatureDictionary(const FeatureDictionary&) = delete;
    FeatureDictionary& operator=(const FeatureDictionary&) = delete;

    virtual void Dump() const {}

    FeatureEnumIndex& GetFeatureEnumIndex() const noexcept { return *m_pFeatureEnumIndex; }
    // Made on first call and filled with every entry present.
    FeatureNameIndex& GetFeatureNameIndex() { return m_pFeatureNameIndex ? *m_pFeatureNameIndex : MakeFeatureNameIndex(); }

    bool DoesFeatureNameExist(const CKString& name) { return GetFeatureNameIndex().IsKeyIndexed(name); }
    bool DoesFeatureNameExist(std::u16string_view name) { return GetFeatureNameIndex().IsKeyIndexed(name); }
    // ExceptionUnknownKeyRequest for an unknown name.
    const FeatureDictionaryEntry& GetEntryByName(const CKString& name) { return GetFeatureNameIndex().GetEntryRef(name); }
    const FeatureDictionaryEntry& GetEntryByName(std::u16string_view name)
    {
        return GetFeatureNameIndex().GetEntryRef(name);
    }
    // ExceptionUnknownKeyRequest for an unknown enum.
    const FeatureDictionaryEntry& GetEntry(DataModelIds::tagFeatureEnum featureEnum) const
    {
        return m_pFeatureEnumIndex->GetEntryRef(featureEnum);
    }
    // Null for an unknown enum.
    const FeatureDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum featureEnum) const noexcept
    {
        return m_pFeatureEnumIndex->FindEntry(featureEnum);
    }
    bool DoesFeatureEnumExist(DataModelIds::tagFeatureEnum featureEnum) const noexcept
    {
        return m_pFeatureEnumIndex->IsKeyIndexed(featureEnum);
    }

    // Adds a feature made at run time (all or nothing).
    FeatureDictionaryEntry* AddFeatureEntry(std::unique_ptr<FeatureDictionaryEntry> entry);
    // Copies the replacement into the stored entry; only fields that are no key may change.
    FeatureDictionaryEntry& UpdateEntry(const FeatureDictionaryEntry& oldEntry, const FeatureDictionaryEntry& replacement);

    bool IsDeprecatedFeatureEnum(DataModelIds::tagFeatureEnum featureEnum) const noexcept;
    // The 171 deprecated feature enums, ascending.
    static std::span<const int32_t> GetDeprecatedFeatureEnums() noexcept;

    size_t GetNumberOfEntries() const noexcept { return m_oDictionary.GetNumberOfEntries(); }
    Dictionary<FeatureDictionaryEntry>& GetDictionary() noexcept { return m_oDictionary; }
    // Moves on whenever any thread's feature dictionary is made, destroyed,
    // or gains or changes an entry (never 0): what was read of the entries
    // at one count reads the same while it stays.
    static uint64_t GetChangeCount() noexcept { return s_uChangeCount.load(std::memory_order_acquire); }
    // No entry added or replaced since the generated rows were loaded: the
    // dictionary is what a new build would make.
    bool IsAsBuilt() const noexcept { return !m_bAltered; }
    // Destroys the indexes made on first use, which the next use makes again
    // from the entries: the dictionary is left as its construction made it.
    void DestroyIndexesMadeOnUse() noexcept;
    // The generated rows' entries, in table order.
    const std::vector<FeatureDictionaryEntry*>& GetGeneratedRows() const noexcept { return m_vRows; }

private:
    FeatureNameIndex& MakeFeatureNameIndex();
    static void NoteChange() noexcept { s_uChangeCount.fetch_add(1, std::memory_order_acq_rel); }

    static std::atomic<uint64_t> s_uChangeCount;

    // Builds the entries of the generated rows.
    class Loader : public FeatureTableSink {
    public:
        explicit Loader(FeatureDictionary& dictionary) noexcept : m_rDictionary(dictionary) {}
        void AddEntry(const FeatureTableRow& row) override;

    private:
        FeatureDictionary& m_rDictionary;
        size_t m_uRow = 0;
    };

    Dictionary<FeatureDictionaryEntry> m_oDictionary;
    bool m_bAltered = false;
    std::vector<FeatureDictionaryEntry*> m_vRows;  // the generated rows' entries, in table order
    FeatureEnumIndex* m_pFeatureEnumIndex = nullptr;
    FeatureNameIndex* m_pFeatureNameIndex = nullptr;
};
