#pragma once
// FeatureDictionary: the calling thread's dictionary of every feature, the
// generated vocabulary (1,275 rows) and the features made at run time.
// Reached through FeatureId::GetFeatureDictionaryInstance, built on a
// thread's first use.
//
// Indexes: FeatureEnumIndex (owning, by feature enum) and FeatureNameIndex
// (by unique name, and also by the name for defaults, "x-default", of a
// feature that has one), made on the first look-up by name.

#include <cstddef>
#include <memory>
#include <string_view>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/vocabulary/FeatureTable.h"

class FeatureEnumIndex
    : public DictionaryIndexWithUnique<DataModelIds::tagFeatureEnum, FeatureDictionaryEntry,
                                       IntegerHashTraits<DataModelIds::tagFeatureEnum>> {
public:
    DataModelIds::tagFeatureEnum GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const override;
};

class FeatureNameIndex : public DictionaryIndexWithUnique<CKString, FeatureDictionaryEntry, CKStringHashTraits> {
public:
    // Key part 0 is the unique name; key part 1, for a feature whose XxxDefaultFlagEnum
    // is not E_DOES_NOT_HAVE_XXX_DEFAULT, the name for defaults.
    CKString GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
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

private:
    FeatureNameIndex& MakeFeatureNameIndex();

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
    FeatureEnumIndex* m_pFeatureEnumIndex = nullptr;
    FeatureNameIndex* m_pFeatureNameIndex = nullptr;
};
