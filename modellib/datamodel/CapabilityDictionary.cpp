#include "modellib/datamodel/CapabilityDictionary.h"

#include <algorithm>
#include <utility>

#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/VocabularyNames.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

namespace {

struct CapabilityKey {
    int32_t featureEnum;
    CapabilityTypeEnum type;
};

// Capabilities whose CPSS-defined flag is the opposite of their feature's.
constexpr CapabilityKey kOppositeCpssDefined[] = {
    {60, CAPTYPE_INT_RANGE}, {148, CAPTYPE_INT_RANGE}, {187, CAPTYPE_INT_RANGE},
    {539, CAPTYPE_SUPPORTED_VALUES}, {540, CAPTYPE_LIST_OF_RANGES}};
// Capabilities always named with their specific suffix.
constexpr CapabilityKey kSpecificSuffix[] = {{60, CAPTYPE_INT_RANGE}, {148, CAPTYPE_INT_RANGE}, {187, CAPTYPE_INT_RANGE}};
// Value capabilities named after their feature with "-actual" replaced by "-possible".
constexpr int32_t kPossibleNameFeatures[] = {546, 814, 265, 756, 271, 493, 933, 489, 270, 653, 264,
                                             262, 458, 938, 939, 267, 266, 928, 826, 1007, 1012, 263,
                                             269, 1022, 492, 494, 757, 651, 942, 981, 1001, 1016, 1017};

template <size_t N>
bool Contains(const CapabilityKey (&set)[N], tagFeatureEnum featureEnum, CapabilityTypeEnum type) noexcept
{
    return std::any_of(std::begin(set), std::end(set), [&](const CapabilityKey& key) {
        return key.featureEnum == featureEnum && key.type == type;
    });
}

// The name of the entries of a list's items: the vocabulary's string.
const DictionaryName& ListItemName()
{
    // Never destroyed, as the string it refers to.
    static const DictionaryName* const s_pName =
        new DictionaryName(DictionaryName::Shared(VocabularyNames::Get().m_sListItemName));
    return *s_pName;
}

// text followed by blanks up to width.
CKString PadRight(const CKString& text, int width)
{
    CKString padded = text;
    if (padded.GetLength() < width)
        padded += CKString(u' ', width - padded.GetLength());
    return padded;
}

} // namespace

bool CapabilityDictionary::IsInOppositeCpssDefinedSet(tagFeatureEnum featureEnum, CapabilityTypeEnum type) noexcept
{
    return Contains(kOppositeCpssDefined, featureEnum, type);
}

bool CapabilityDictionary::IsInSpecificSuffixSet(tagFeatureEnum featureEnum, CapabilityTypeEnum type) noexcept
{
    return Contains(kSpecificSuffix, featureEnum, type);
}

bool CapabilityDictionary::IsInPossibleNameSet(tagFeatureEnum featureEnum, CapabilityTypeEnum type) noexcept
{
    return type == CAPTYPE_SUPPORTED_VALUES &&
           std::find(std::begin(kPossibleNameFeatures), std::end(kPossibleNameFeatures), featureEnum) !=
               std::end(kPossibleNameFeatures);
}

// ---------------------------------------------------------------------------
// Indexes
// ---------------------------------------------------------------------------
CKString CapabilityEnumAndTypeIndex::GetKey(const CapabilityDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetEnumAndTypeKey();
}

int64_t CapabilityEnumAndTypeNumberIndex::GetKey(const CapabilityDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return MakeKey(entry.GetEffectiveFeatureEnum(), entry.GetEffectiveCapabilityType());
}

CKString CapabilityEnumAndTypeNumberIndex::GetKeyDisplayString(const int64_t& key) const
{
    return DictionaryTextKey(static_cast<int32_t>(key >> 32), static_cast<int32_t>(key)).ToString();
}

CKString CapabilityNameIndex::GetKey(const CapabilityDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetUniqueName();
}

tagFeatureEnum CapabilityEnumIndex::GetKey(const CapabilityDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetEffectiveFeatureEnum();
}

CKString CapabilityEnumIndex::GetKeyDisplayString(const tagFeatureEnum& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

// ---------------------------------------------------------------------------
// The dictionary
// ---------------------------------------------------------------------------
CapabilityDictionary::CapabilityDictionary() : m_oDictionary(u"Dictionary<class CapabilityDictionaryEntry>")
{
    auto index = std::make_unique<CapabilityEnumAndTypeIndex>();
    index->Reserve(kCapabilityTableRowCount + 128);
    m_pEnumAndTypeIndex = static_cast<CapabilityEnumAndTypeIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    auto numbers = std::make_unique<CapabilityEnumAndTypeNumberIndex>();
    numbers->Reserve(kCapabilityTableRowCount + 128);
    m_pEnumAndTypeNumberIndex =
        static_cast<CapabilityEnumAndTypeNumberIndex*>(m_oDictionary.AddIndexUnlocked(std::move(numbers)));
    Loader loader(*this);
    CapDictionary(loader).AddAllEntries();
}

CapabilityDictionary::~CapabilityDictionary() = default;

void CapabilityDictionary::Loader::AddCapabilityRow(const CapabilityTableRow& row)
{
    const VocabularyNames& names = VocabularyNames::Get();
    const size_t ordinal = m_uRow++;
    const CKString* shared = VocabularyNames::Lookup(names.m_vCapabilityNames, names.m_vCapabilitySources, ordinal, row.name);
    const DictionaryName name = DictionaryName::SharedOr(shared, row.name);
    const auto featureEnum = static_cast<tagFeatureEnum>(row.featureEnum);

    const bool listItem = row.shape == CapabilityRowShape::E_ITEM_ROW;
    std::unique_ptr<CapabilityDictionaryEntry> entry(new CapabilityDictionaryEntry(
        NestedAttributeId::ForDictionaryEntry(
            std::unique_ptr<SettingId>(new CapabilityId(featureEnum, row.capabilityType)), listItem, name),
        listItem ? ListItemName() : name, row.valueKind, CpssSyntax(row.cpssSyntax), row.cpssDefinedFlag));
    if (shared)
        entry->SetEnumAndTypeKey(DictionaryName::Shared(names.m_vCapabilityKeys[ordinal]));
    m_rDictionary.m_oDictionary.AddEntry(std::move(entry));
}

CapabilityNameIndex& CapabilityDictionary::MakeCapabilityNameIndex()
{
    {
        auto index = std::make_unique<CapabilityNameIndex>();
        index->Reserve(m_oDictionary.GetNumberOfEntries() + 128);
        m_pNameIndex = static_cast<CapabilityNameIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    }
    return *m_pNameIndex;
}

CapabilityEnumIndex& CapabilityDictionary::GetCapabilityEnumIndex()
{
    if (!m_pEnumIndex) {
        auto index = std::make_unique<CapabilityEnumIndex>();
        index->Reserve(1024);
        m_pEnumIndex = static_cast<CapabilityEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(index)));
    }
    return *m_pEnumIndex;
}

const CapabilityDictionaryEntry& CapabilityDictionary::GetEntry(tagFeatureEnum featureEnum, CapabilityTypeEnum type) const
{
    if (const CapabilityDictionaryEntry* entry =
            m_pEnumAndTypeNumberIndex->FindEntry(CapabilityEnumAndTypeNumberIndex::MakeKey(featureEnum, type)))
        return *entry;
    // Absent: the owning index raises the failure.
    const DictionaryTextKey key(featureEnum, type);
    return m_pEnumAndTypeIndex->GetEntryRef(key.View());
}


std::vector<const CapabilityDictionaryEntry*> CapabilityDictionary::GetEntriesForFeature(tagFeatureEnum featureEnum)
{
    return GetCapabilityEnumIndex().GetEntryRefs(featureEnum, false);
}

void CapabilityDictionary::DestroyIndexesMadeOnUse() noexcept
{
    m_oDictionary.DestroyIndexUnlocked(std::exchange(m_pEnumIndex, nullptr));
    m_oDictionary.DestroyIndexUnlocked(std::exchange(m_pNameIndex, nullptr));
}

CapabilityDictionaryEntry* CapabilityDictionary::AddCapabilityEntry(std::unique_ptr<CapabilityDictionaryEntry> entry)
{
    m_bAltered = true;
    return m_oDictionary.AddEntry(std::move(entry));
}

// ---------------------------------------------------------------------------
// Capabilities made at run time
// ---------------------------------------------------------------------------
void CapabilityDictionary::EnsureCapabilityIdExists(const FeatureId& feature, CapabilityTypeEnum type,
                                                    AV::AttributeValueEnum valueSyntax, const CpssSyntax& cpssSyntax,
                                                    bool namingFlag, CpssDefinedFlagEnum featureCpssDefined,
                                                    bool create, std::vector<CKString>* dumpLines)
{
    const tagFeatureEnum featureEnum = feature.GetFeatureEnum();
    if (featureEnum == FEATURE_JOB_LEVEL)
        return;

    CpssDefinedFlagEnum flag = featureCpssDefined;
    if (IsInOppositeCpssDefinedSet(featureEnum, type))
        flag = featureCpssDefined == E_IS_CPSS_DEFINED ? E_NOT_CPSS_DEFINED : E_IS_CPSS_DEFINED;

    const CKString& unique = feature.GetUniqueName();
    CKString name;
    if (IsInPossibleNameSet(featureEnum, type)) {
        name = unique;
        name.Replace(u"-actual", u"-possible");
    } else if (!namingFlag || IsInSpecificSuffixSet(featureEnum, type)) {
        const AV::AttributeValueEnum syntax = feature.GetSyntax();
        if (type == CAPTYPE_SUPPORTED_CHARS)
            name = unique + u"-characters-supported";
        else if (syntax == AV::AVTE_INTEGER || syntax == AV::AVTE_DIMENSION || syntax == AV::AVTE_RANGEOFINTEGER ||
                 syntax == AV::AVTE_RANGEOFDIMENSION)
            name = unique + u"-range";
        else
            name = unique + u"-length";
    } else {
        name = unique + u"-supported";
    }

    if (DoesCapabilityExist(featureEnum, type))
        return;

    const bool listEntry = type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_SUPPORTED_VALUES;
    if (create) {
        const DictionaryName ownName(name);
        std::unique_ptr<CapabilityDictionaryEntry> entry(new CapabilityDictionaryEntry(
            NestedAttributeId::ForDictionaryEntry(std::unique_ptr<SettingId>(new CapabilityId(featureEnum, type)),
                                                  listEntry, ownName),
            listEntry ? ListItemName() : ownName, valueSyntax, cpssSyntax, flag));
        AddCapabilityEntry(std::move(entry));
        return;
    }
    if (!dumpLines)
        return;
    CKString line(listEntry ? u"    ADD_LIST_OF_VALUES_CAP_ENTRY" : u"             ADD_BASIC_CAP_ENTRY");
    line += u"( ";
    line += PadRight(FeatureId::GetFeatureEnumDumpString(featureEnum, false) + u",", 33);
    line += u" ";
    line += PadRight(CapabilityId::GetCapTypeDebugDisplayString(type) + u",", 27);
    line += u" ";
    line += PadRight(CKString(u"\"") + name + u"\",", 46);
    line += u" ";
    line += PadRight(AV::GetDebugDisplayString(valueSyntax) + u",", 23);
    line += u" ";
    line += PadRight(cpssSyntax.GetDumpDisplayString(false) + u",", 30);
    line += u" ";
    line += CKString(FeatureTableIds::GetDebugDisplayString(flag));
    line += u" );";
    dumpLines->push_back(line);
}

void CapabilityDictionary::EnsureCapabilityIdsExistForFeature(const FeatureId& feature)
{
    const CKString& unique = feature.GetUniqueName();
    static const char16_t kSupported[] = u"-supported";
    constexpr int kSupportedLength = sizeof(kSupported) / sizeof(kSupported[0]) - 1;
    if (unique.GetLength() >= kSupportedLength && unique.Right(kSupportedLength) == kSupported)
        return;

    const AV::AttributeValueEnum syntax = feature.GetSyntax();
    const CpssDefinedFlagEnum defined = feature.GetCpssDefinedFlagEnum();
    const CpssSyntax::CpssSyntaxEnum leaf = feature.GetCpssSyntax().GetLeafSyntax().GetSyntax();
    const int32_t featureEnum = feature.GetFeatureEnum();

    auto ensure = [&](CapabilityTypeEnum type, AV::AttributeValueEnum valueSyntax, CpssSyntax::CpssSyntaxEnum cpss,
                      bool naming) {
        EnsureCapabilityIdExists(feature, type, valueSyntax, CpssSyntax(cpss), naming, defined, true, nullptr);
    };
    auto stringTriple = [&]() {
        if (defined == E_IS_CPSS_DEFINED)
            ensure(CAPTYPE_IS_SUPPORTED, AV::AVTE_BOOLEAN, CpssSyntax::ECPSS_BOOLEAN, true);
        ensure(CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CpssSyntax::ECPSS_TEXT, false);
        ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, defined != E_IS_CPSS_DEFINED);
    };
    const CpssSyntax::CpssSyntaxEnum setOf = CpssSyntax::Get1setOfSyntax(leaf);

    switch (leaf) {
    case CpssSyntax::ECPSS_INTEGER:
        if (syntax == AV::AVTE_OPTION) {
            ensure(CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION,
                   featureEnum == 928 ? CpssSyntax::ECPSS_1SETOF_INTEGER : CpssSyntax::ECPSS_1SETOF_RANGE, true);
        } else if (syntax == AV::AVTE_INTEGER) {
            if (featureEnum == 176 || featureEnum == 179 || featureEnum == 540)
                ensure(CAPTYPE_LIST_OF_RANGES, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_1SETOF_RANGE, true);
            else
                ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, true);
        } else if (syntax == AV::AVTE_DIMENSION) {
            ensure(CAPTYPE_DIMENSION_RANGE, AV::AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION, true);
        }
        break;
    case CpssSyntax::ECPSS_KEYWORD:
    case CpssSyntax::ECPSS_ENUM:
    case CpssSyntax::ECPSS_MIMEMEDIA:
        if (syntax == AV::AVTE_OPTION)
            ensure(CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, setOf, true);
        else if (syntax == AV::AVTE_STRING)
            stringTriple();
        break;
    case CpssSyntax::ECPSS_TEXT:
        if (syntax == AV::AVTE_STRING)
            stringTriple();
        break;
    case CpssSyntax::ECPSS_NAME:
    case CpssSyntax::ECPSS_URI:
        if (syntax == AV::AVTE_OPTION) {
            ensure(CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, setOf, true);
            if (leaf == CpssSyntax::ECPSS_NAME)
                ensure(CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CpssSyntax::ECPSS_TEXT, false);
            ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, false);
        } else if (syntax == AV::AVTE_STRING) {
            stringTriple();
        }
        break;
    case CpssSyntax::ECPSS_RANGE:
        if (syntax == AV::AVTE_RANGEOFINTEGER)
            ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, true);
        else if (syntax == AV::AVTE_RANGEOFDIMENSION)
            ensure(CAPTYPE_DIMENSION_RANGE, AV::AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION, true);
        break;
    case CpssSyntax::ECPSS_RESOLUTION:
        if (syntax == AV::AVTE_RESOLUTION)
            ensure(CAPTYPE_SUPPORTED_VALUES, AV::AVTE_RESOLUTION, CpssSyntax::ECPSS_1SETOF_RESOLUTION, true);
        break;
    case CpssSyntax::ECPSS_OCTETSTRING:
        if (syntax == AV::AVTE_BYTES) {
            ensure(CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CpssSyntax::ECPSS_TEXT, false);
            ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, false);
        }
        break;
    case CpssSyntax::ECPSS_DATETIME:
        if (syntax == AV::AVTE_DATETIME)
            ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, true);
        break;
    case CpssSyntax::ECPSS_DIMENSION:
        if (syntax == AV::AVTE_DIMENSION)
            ensure(CAPTYPE_DIMENSION_RANGE, AV::AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION, true);
        break;
    case CpssSyntax::ECPSS_RANGEOFDIMENSION:
        if (syntax == AV::AVTE_RANGEOFDIMENSION)
            ensure(CAPTYPE_DIMENSION_RANGE, AV::AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION, true);
        break;
    case CpssSyntax::ECPSS_KEYWORD_OR_NAME:
        ensure(CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME, true);
        ensure(CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CpssSyntax::ECPSS_TEXT, false);
        ensure(CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE, false);
        break;
    case CpssSyntax::ECPSS_COLLECTION:
        if (syntax == AV::AVTE_LISTOFATTRIBUTES && feature.IsParentFeature() && !feature.IsCpssContextFeature())
            ensure(CAPTYPE_SUPPORTED_FEATURES, AV::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_KEYWORD, true);
        break;
    default:
        break;
    }
}
