#include "modellib/datamodel/FeatureDictionary.h"

#include <algorithm>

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

CKString FeatureNameIndex::GetKey(const FeatureDictionaryEntry& entry, unsigned part, bool& more) const
{
    const bool hasDefault = entry.GetXxxDefaultFlagEnum() != DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT;
    if (part == 0) {
        more = hasDefault;
        return entry.GetUniqueName();
    }
    more = false;
    return entry.GetUniqueNameForDefaults();
}

FeatureDictionary::FeatureDictionary() : m_oDictionary(u"Dictionary<class FeatureDictionaryEntry>")
{
    auto index = std::make_unique<FeatureEnumIndex>();
    index->Reserve(FeatureTableIds::kFeatureTableRowCount + 64);
    m_pFeatureEnumIndex = static_cast<FeatureEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    Loader loader(*this);
    FeatDictionary(loader).AddAllEntries();
}

FeatureDictionary::~FeatureDictionary() = default;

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
    m_rDictionary.m_oDictionary.AddEntry(std::move(entry));
}

FeatureNameIndex& FeatureDictionary::MakeFeatureNameIndex()
{
    {
        auto index = std::make_unique<FeatureNameIndex>();
        index->Reserve(m_oDictionary.GetNumberOfEntries() + 512);
        m_pFeatureNameIndex = static_cast<FeatureNameIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    }
    return *m_pFeatureNameIndex;
}

FeatureDictionaryEntry* FeatureDictionary::AddFeatureEntry(std::unique_ptr<FeatureDictionaryEntry> entry)
{
    return m_oDictionary.AddEntry(std::move(entry));
}

FeatureDictionaryEntry& FeatureDictionary::UpdateEntry(const FeatureDictionaryEntry& oldEntry,
                                                       const FeatureDictionaryEntry& replacement)
{
    return m_oDictionary.UpdateEntry(oldEntry, replacement);
}

bool FeatureDictionary::IsDeprecatedFeatureEnum(DataModelIds::tagFeatureEnum featureEnum) const noexcept
{
    const auto n = static_cast<int32_t>(featureEnum);
    return n >= 0 && n < kDeprecatedBitsEnd && (kDeprecatedBits.words[n / 64] >> (n % 64) & 1u) != 0;
}

std::span<const int32_t> FeatureDictionary::GetDeprecatedFeatureEnums() noexcept { return kDeprecatedFeatureEnums; }
