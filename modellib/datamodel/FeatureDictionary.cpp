#include "modellib/datamodel/FeatureDictionary.h"

#include <algorithm>
#include <utility>

#include "modellib/datamodel/VocabularyNames.h"

namespace {

// Every enum below 1052 that has no row of the generated table, and 1.
constexpr int32_t kDeprecatedFeatureEnums[] = {
    1,    7,    10,   12,   13,   14,   17,   18,   19,   20,   22,   34,   35,   42,   49,   56,   61,   165,
    166,  167,  169,  170,  171,  194,  218,  222,  223,  224,  225,  226,  227,  228,  229,  234,  235,  258,
    261,  275,  276,  280,  287,  288,  289,  290,  296,  297,  298,  299,  300,  301,  302,  303,  304,  305,
    306,  307,  308,  309,  310,  330,  331,  338,  339,  340,  349,  355,  356,  357,  358,  359,  360,  361,
    362,  378,  385,  387,  393,  411,  426,  427,  430,  433,  453,  454,  455,  456,  465,  466,  474,  475,
    476,  479,  480,  481,  484,  491,  515,  516,  517,  518,  519,  520,  521,  522,  523,  524,  525,  526,
    547,  548,  549,  550,  551,  552,  553,  554,  555,  556,  557,  558,  559,  560,  561,  562,  563,  564,
    592,  601,  602,  603,  627,  648,  649,  669,  670,  674,  677,  678,  679,  680,  681,  683,  684,  685,
    686,  688,  689,  690,  700,  701,  702,  703,  760,  766,  768,  773,  774,  775,  784,  796,  811,  845,
    846,  850,  851,  940,  964,  1023, 1024, 1025, 1051,
};
static_assert(sizeof(kDeprecatedFeatureEnums) / sizeof(kDeprecatedFeatureEnums[0]) == 171);

constexpr bool IsAscending()
{
    for (size_t i = 1; i < sizeof(kDeprecatedFeatureEnums) / sizeof(kDeprecatedFeatureEnums[0]); ++i) {
        if (kDeprecatedFeatureEnums[i - 1] >= kDeprecatedFeatureEnums[i])
            return false;
    }
    return true;
}
static_assert(IsAscending());

// The same enums as bits, so that the test per record is one load.
constexpr int32_t kDeprecatedBitsEnd = 1052;
struct DeprecatedBits {
    uint64_t words[(kDeprecatedBitsEnd + 63) / 64] = {};
};
constexpr DeprecatedBits MakeDeprecatedBits()
{
    DeprecatedBits bits;
    for (int32_t n : kDeprecatedFeatureEnums)
        bits.words[n / 64] |= uint64_t(1) << (n % 64);
    return bits;
}
constexpr DeprecatedBits kDeprecatedBits = MakeDeprecatedBits();
static_assert(kDeprecatedFeatureEnums[sizeof(kDeprecatedFeatureEnums) / sizeof(kDeprecatedFeatureEnums[0]) - 1] <
              kDeprecatedBitsEnd);

} // namespace

DataModelIds::tagFeatureEnum FeatureEnumIndex::GetKey(const FeatureDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetFeatureEnum();
}

CKString FeatureEnumIndex::GetKeyDisplayString(const DataModelIds::tagFeatureEnum& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

namespace {

bool HasNameForDefaults(const FeatureDictionaryEntry& entry) noexcept
{
    return entry.GetXxxDefaultFlagEnum() != DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT;
}

CKString NameKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more)
{
    if (part == 0) {
        more = HasNameForDefaults(entry);
        return entry.GetUniqueName();
    }
    more = false;
    return entry.GetUniqueNameForDefaults();
}

std::string AddKeyFunctionName()
{
    return DictionaryDetail::IndexFunctionName<CKString, FeatureDictionaryEntry, CKStringHashTraits>(
        "DictionaryIndexWithUnique", "AddIndexEntry");
}

} // namespace

CKString FeatureNameIndex::GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const
{
    return NameKey(entry, part, more);
}

GeneratedFeatureNameKeys::GeneratedFeatureNameKeys()
{
    // The keys of the rows exactly as a thread's dictionary makes them: from
    // a dictionary of the generated rows, made here and let go.
    const FeatureDictionary rows;
    const std::vector<FeatureDictionaryEntry*>& entries = rows.GetGeneratedRows();
    m_oKeys.Reserve(entries.size() + 512);
    m_vKeyCounts.reserve(entries.size());
    for (size_t row = 0; row < entries.size(); ++row) {
        const FeatureDictionaryEntry& entry = *entries[row];
        const auto featureEnum = static_cast<size_t>(entry.GetFeatureEnum());
        if (featureEnum >= m_vRowOfFeature.size())
            m_vRowOfFeature.resize(featureEnum + 1, -1);
        m_vRowOfFeature[featureEnum] = static_cast<int32_t>(row);
        unsigned part = 0;
        bool more = true;
        while (more) {
            const CKString key = NameKey(entry, part, more);
            bool inserted = false;
            auto& slot = m_oKeys.FindOrInsert(key, CKStringHashTraits::Hash(key), inserted);
            if (!inserted)
                KOVRA_DICTIONARY_THROW(ExceptionDuplicateDictionaryIndexEntry, AddKeyFunctionName(),
                                       "dictionaryindexwithunique", 259);
            slot.value = static_cast<uint32_t>(row) + 1;
            ++part;
        }
        m_vKeyCounts.push_back(static_cast<uint8_t>(part));
    }
}

const GeneratedFeatureNameKeys& GeneratedFeatureNameKeys::Get()
{
    static const GeneratedFeatureNameKeys keys;
    return keys;
}

bool FeatureNameIndex::IsGeneratedKey(const FeatureDictionaryEntry& entry, unsigned part) const noexcept
{
    const int32_t row = m_rShared.GetRowOfFeature(entry.GetFeatureEnum());
    return row >= 0 && static_cast<size_t>(row) < m_rRows.size() && m_rRows[row] == &entry &&
           part < m_rShared.GetKeyCount(static_cast<size_t>(row));
}

FeatureDictionaryEntry* FeatureNameIndex::AddIndexEntry(FeatureDictionaryEntry* entry, unsigned part, bool& more)
{
    if (IsGeneratedKey(*entry, part)) {
        more = part == 0 && HasNameForDefaults(*entry);
        return entry;
    }
    AddIndexEntry(entry, GetKey(*entry, part, more));
    return entry;
}

void FeatureNameIndex::AddIndexEntry(FeatureDictionaryEntry* entry, const CKString& key)
{
    if (m_rShared.FindRow(key) >= 0)
        KOVRA_DICTIONARY_THROW(ExceptionDuplicateDictionaryIndexEntry, AddKeyFunctionName(), "dictionaryindexwithunique",
                               259);
    Base::AddIndexEntry(entry, key);
}

namespace {
constinit AsBuiltFillRecord s_oAsBuiltNameFill;
} // namespace

void FeatureNameIndex::FillFrom(const FeatureEnumIndex& owning, bool asBuilt)
{
    auto fill = [this, &owning](auto note) {
        owning.ForEachEntry([this, &note](const FeatureDictionaryEntry& stored) {
            const unsigned parts = HasNameForDefaults(stored) ? 2 : 1;
            if (IsGeneratedKey(stored, parts - 1))
                return;  // every part is a shared key: nothing to add
            const int32_t row = m_rShared.GetRowOfFeature(stored.GetFeatureEnum());
            note(row >= 0 && static_cast<size_t>(row) < m_rRows.size() && m_rRows[row] == &stored ? row : -1);
            AddEveryPart(stored);
        });
    };
    if (asBuilt)
        FillAsBuilt(s_oAsBuiltNameFill, fill);
    else
        fill([](int32_t) {});
}

FeatureDictionary::FeatureDictionary() : m_oDictionary(u"Dictionary<class FeatureDictionaryEntry>")
{
    auto index = std::make_unique<FeatureEnumIndex>();
    index->Reserve(FeatureTableIds::kFeatureTableRowCount + 64);
    m_pFeatureEnumIndex = static_cast<FeatureEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    m_vRows.reserve(FeatureTableIds::kFeatureTableRowCount);
    Loader loader(*this);
    FeatDictionary(loader).AddAllEntries();
    NoteChange();
}

FeatureDictionary::~FeatureDictionary() { NoteChange(); }

std::atomic<uint64_t> FeatureDictionary::s_uChangeCount{1};

void FeatureDictionary::Loader::AddEntry(const FeatureTableRow& row)
{
    const VocabularyNames& names = VocabularyNames::Get();
    const CKString* shared =
        VocabularyNames::Lookup(names.m_vFeatureNames, names.m_vFeatureSources, m_uRow++, row.name);
    const DictionaryName name = DictionaryName::SharedOr(shared, row.name);
    const DictionaryName listItemName = DictionaryName::Shared(names.m_sListItemName);

    const bool listItem = row.IsListItemRow();
    const DictionaryName& entryName = listItem ? listItemName : name;
    std::unique_ptr<FeatureDictionaryEntry> entry(new FeatureDictionaryEntry(
        NestedAttributeId::ForDictionaryEntry(std::unique_ptr<SettingId>(new FeatureId(row.FeatureEnum())), listItem,
                                              name),
        row.syntax, row.properties, FeatureIdList::FromConstantData(row.SameValues()), CpssSyntax(row.cpssSyntax),
        entryName, entryName));
    m_rDictionary.m_vRows.push_back(m_rDictionary.m_oDictionary.AddEntry(std::move(entry)));
}

FeatureNameIndex& FeatureDictionary::MakeFeatureNameIndex()
{
    {
        auto index = std::make_unique<FeatureNameIndex>(m_vRows);
        index->FillFrom(*m_pFeatureEnumIndex, !m_bAltered);
        m_pFeatureNameIndex = static_cast<FeatureNameIndex*>(m_oDictionary.AddFilledIndexUnlocked(std::move(index)));
    }
    return *m_pFeatureNameIndex;
}

void FeatureDictionary::DestroyIndexesMadeOnUse() noexcept
{
    m_oDictionary.DestroyIndexUnlocked(std::exchange(m_pFeatureNameIndex, nullptr));
}

FeatureDictionaryEntry* FeatureDictionary::AddFeatureEntry(std::unique_ptr<FeatureDictionaryEntry> entry)
{
    m_bAltered = true;
    // Counted first: an addition or copy that fails half way counts too.
    NoteChange();
    return m_oDictionary.AddEntry(std::move(entry));
}

FeatureDictionaryEntry& FeatureDictionary::UpdateEntry(const FeatureDictionaryEntry& oldEntry,
                                                       const FeatureDictionaryEntry& replacement)
{
    m_bAltered = true;
    NoteChange();
    return m_oDictionary.UpdateEntry(oldEntry, replacement);
}

bool FeatureDictionary::IsDeprecatedFeatureEnum(DataModelIds::tagFeatureEnum featureEnum) const noexcept
{
    const auto n = static_cast<int32_t>(featureEnum);
    return n >= 0 && n < kDeprecatedBitsEnd && (kDeprecatedBits.words[n / 64] >> (n % 64) & 1u) != 0;
}

std::span<const int32_t> FeatureDictionary::GetDeprecatedFeatureEnums() noexcept { return kDeprecatedFeatureEnums; }
