#pragma once
// CapabilityDictionary: the calling thread's dictionary of every capability:
// for a feature and a capability type, the capability's name in the
// capability documents, its value syntax, its CPSS syntax and whether it is
// part of the CPSS vocabulary. Built on a thread's first use from the
// generated table (1,341 rows); EnsureCapabilityIdsExistForFeature adds the
// standard capabilities of a feature made at run time.
//
// Indexes: CapabilityEnumAndTypeIndex (owning; the text key "%.5d%.5d" of
// feature enum and type), CapabilityNameIndex (by unique name) and
// CapabilityEnumIndex (by feature enum, several per key), the last two made
// on first use. CapabilityEnumAndTypeNumberIndex holds the owning index's key
// as a number, for look-ups by feature and type.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "modellib/datamodel/CapabilityDictionaryEntry.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryIndexWithDuplicate.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/vocabulary/CapabilityTable.h"

class FeatureId;

class CapabilityEnumAndTypeIndex
    : public DictionaryIndexWithUnique<CKString, CapabilityDictionaryEntry, CKStringHashTraits> {
public:
    CKString GetKey(const CapabilityDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

// The hash of a CapabilityEnumAndTypeNumberIndex key: feature and type
// packed densely (types are 24001 to 24013).
struct CapabilityNumberKeyTraits {
    static uint32_t Hash(int64_t key) noexcept
    {
        return static_cast<uint32_t>(key >> 32) * 16u + (static_cast<uint32_t>(key) - 24001u);
    }
    static bool Equal(int64_t a, int64_t b) noexcept { return a == b; }
    static bool Less(int64_t a, int64_t b) noexcept { return a < b; }
};

// The same key as CapabilityEnumAndTypeIndex as one number (feature enum in
// the high half, type in the low half), so that a look-up by feature and
// type needs no text. Always present after the owning index.
class CapabilityEnumAndTypeNumberIndex
    : public DictionaryIndexWithUnique<int64_t, CapabilityDictionaryEntry, CapabilityNumberKeyTraits> {
public:
    static int64_t MakeKey(DataModelIds::tagFeatureEnum featureEnum, DataModelIds::CapabilityTypeEnum type) noexcept
    {
        return (static_cast<int64_t>(featureEnum) << 32) | static_cast<uint32_t>(type);
    }
    int64_t GetKey(const CapabilityDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const int64_t& key) const override;
};

class CapabilityNameIndex : public DictionaryIndexWithUnique<CKString, CapabilityDictionaryEntry, CKStringHashTraits> {
public:
    CKString GetKey(const CapabilityDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

class CapabilityEnumIndex
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, CapabilityDictionaryEntry,
                                          IntegerHashTraits<DataModelIds::tagFeatureEnum>> {
public:
    DataModelIds::tagFeatureEnum GetKey(const CapabilityDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const override;
};

class CapabilityDictionary {
public:
    CapabilityDictionary();
    virtual ~CapabilityDictionary();
    CapabilityDictionary(const CapabilityDictionary&) = delete;
    CapabilityDictionary& operator=(const CapabilityDictionary&) = delete;

    virtual void Dump() const {}

    CapabilityEnumAndTypeIndex& GetCapabilityEnumAndTypeIndex() const noexcept { return *m_pEnumAndTypeIndex; }
    // Made on first call and filled with every entry present.
    CapabilityNameIndex& GetCapabilityNameIndex() { return m_pNameIndex ? *m_pNameIndex : MakeCapabilityNameIndex(); }
    CapabilityEnumIndex& GetCapabilityEnumIndex();

    bool DoesCapabilityExist(DataModelIds::tagFeatureEnum featureEnum, DataModelIds::CapabilityTypeEnum type) const noexcept
    {
        return FindEntry(featureEnum, type) != nullptr;
    }
    // ExceptionUnknownKeyRequest when absent.
    const CapabilityDictionaryEntry& GetEntry(DataModelIds::tagFeatureEnum featureEnum,
                                              DataModelIds::CapabilityTypeEnum type) const;
    const CapabilityDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum featureEnum,
                                               DataModelIds::CapabilityTypeEnum type) const noexcept
    {
        return m_pEnumAndTypeNumberIndex->FindEntry(CapabilityEnumAndTypeNumberIndex::MakeKey(featureEnum, type));
    }
    bool DoesCapabilityNameExist(const CKString& name) { return GetCapabilityNameIndex().IsKeyIndexed(name); }
    // ExceptionUnknownKeyRequest when absent.
    const CapabilityDictionaryEntry& GetEntryByName(const CKString& name)
    {
        return GetCapabilityNameIndex().GetEntryRef(name);
    }
    const CapabilityDictionaryEntry& GetEntryByName(std::u16string_view name)
    {
        return GetCapabilityNameIndex().GetEntryRef(name);
    }
    // The feature's entries in the order of the feature index; empty when none.
    std::vector<const CapabilityDictionaryEntry*> GetEntriesForFeature(DataModelIds::tagFeatureEnum featureEnum);

    // Adds a capability (all or nothing).
    CapabilityDictionaryEntry* AddCapabilityEntry(std::unique_ptr<CapabilityDictionaryEntry> entry);

    // Adds the standard capabilities of the feature that are missing.
    void EnsureCapabilityIdsExistForFeature(const FeatureId& feature);
    // Ensures one capability: when create is set a missing entry is added;
    // otherwise a dump line describing it is appended to dumpLines.
    void EnsureCapabilityIdExists(const FeatureId& feature, DataModelIds::CapabilityTypeEnum type,
                                  AttributeValueKinds::AttributeValueEnum valueSyntax, const CpssSyntax& cpssSyntax,
                                  bool namingFlag, DataModelIds::CpssDefinedFlagEnum featureCpssDefined, bool create,
                                  std::vector<CKString>* dumpLines);

    // The three fixed sets that steer the capabilities made at run time.
    static bool IsInOppositeCpssDefinedSet(DataModelIds::tagFeatureEnum featureEnum,
                                           DataModelIds::CapabilityTypeEnum type) noexcept;
    static bool IsInSpecificSuffixSet(DataModelIds::tagFeatureEnum featureEnum,
                                      DataModelIds::CapabilityTypeEnum type) noexcept;
    static bool IsInPossibleNameSet(DataModelIds::tagFeatureEnum featureEnum,
                                    DataModelIds::CapabilityTypeEnum type) noexcept;

    size_t GetNumberOfEntries() const noexcept { return m_oDictionary.GetNumberOfEntries(); }
    Dictionary<CapabilityDictionaryEntry>& GetDictionary() noexcept { return m_oDictionary; }
    // No entry added or replaced since the generated rows were loaded: the
    // dictionary is what a new build would make.
    bool IsAsBuilt() const noexcept { return !m_bAltered; }
    // Destroys the indexes made on first use, which the next use makes again
    // from the entries: the dictionary is left as its construction made it.
    void DestroyIndexesMadeOnUse() noexcept;

private:
    CapabilityNameIndex& MakeCapabilityNameIndex();

    class Loader : public CapabilityRowSink {
    public:
        explicit Loader(CapabilityDictionary& dictionary) noexcept : m_rDictionary(dictionary) {}
        void AddCapabilityRow(const CapabilityTableRow& row) override;

    private:
        CapabilityDictionary& m_rDictionary;
        size_t m_uRow = 0;
    };

    Dictionary<CapabilityDictionaryEntry> m_oDictionary;
    bool m_bAltered = false;
    CapabilityEnumAndTypeIndex* m_pEnumAndTypeIndex = nullptr;
    CapabilityEnumAndTypeNumberIndex* m_pEnumAndTypeNumberIndex = nullptr;
    CapabilityNameIndex* m_pNameIndex = nullptr;
    CapabilityEnumIndex* m_pEnumIndex = nullptr;
};
