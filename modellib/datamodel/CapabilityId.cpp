#include "modellib/datamodel/CapabilityId.h"

#include <algorithm>

#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityDictionaryEntry.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

namespace {

struct CapabilityTypeText {
    CapabilityTypeEnum type;
    const char* debugName;
    const char16_t* text;  // null: none
};

constexpr CapabilityTypeText kTypes[] = {
    {CAPTYPE_ANY, "CAPTYPE_ANY", u"any"},
    {CAPTYPE_INT_RANGE, "CAPTYPE_INT_RANGE", u"range"},
    {CAPTYPE_DIMENSION_RANGE, "CAPTYPE_DIMENSION_RANGE", u"dimension-range"},
    {CAPTYPE_SUPPORTED_FEATURES, "CAPTYPE_SUPPORTED_FEATURES", u"features"},
    {CAPTYPE_SUPPORTED_VALUES, "CAPTYPE_SUPPORTED_VALUES", u"values"},
    {CAPTYPE_SUPPORTED_CHARS, "CAPTYPE_SUPPORTED_CHARS", u"characters"},
    {CAPTYPE_REQUIRED_FEATURES, "CAPTYPE_REQUIRED_FEATURES", u"required"},
    {CAPTYPE_USER_DEFINABLE, "CAPTYPE_USER_DEFINABLE", u"user-definable"},
    {CAPTYPE_IS_SUPPORTED, "CAPTYPE_IS_SUPPORTED", u"is-supported"},
    {CAPTYPE_LIST_OF_RANGES, "CAPTYPE_LIST_OF_RANGES", u"list-of-ranges"},
    {CAPTYPE_FEATURE_STATE, "CAPTYPE_FEATURE_STATE", nullptr},
    {CAPTYPE_OPTION_STATE, "CAPTYPE_OPTION_STATE", nullptr},
    {CAPTYPE_UNSPECIFIED_STATE, "CAPTYPE_UNSPECIFIED_STATE", nullptr},
};

const CapabilityTypeText* Find(CapabilityTypeEnum type) noexcept
{
    for (const CapabilityTypeText& entry : kTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// The order in which text forms are compared.
constexpr CapabilityTypeEnum kParseOrder[] = {CAPTYPE_ANY,          CAPTYPE_INT_RANGE,          CAPTYPE_IS_SUPPORTED,
                                              CAPTYPE_LIST_OF_RANGES, CAPTYPE_DIMENSION_RANGE, CAPTYPE_SUPPORTED_FEATURES,
                                              CAPTYPE_SUPPORTED_VALUES, CAPTYPE_SUPPORTED_CHARS, CAPTYPE_REQUIRED_FEATURES,
                                              CAPTYPE_USER_DEFINABLE};

} // namespace

CapabilityId::CapabilityId(const CKString& capabilityName)
    : SettingId(E_CAPABILITY_ID), m_eFeatureEnum(FEATURE_ANY), m_eCapabilityType(CAPTYPE_ANY)
{
    const CapabilityDictionaryEntry& entry = GetCapabilityDictionaryInstance().GetEntryByName(capabilityName);
    m_eFeatureEnum = entry.GetEffectiveFeatureEnum();
    m_eCapabilityType = entry.GetEffectiveCapabilityType();
    m_pCapabilityDictionaryEntry = &entry;
    m_uEntrySerial = DataModelPool::GetCallingThreadSerial();
}

CapabilityId::CapabilityId(const CKString& featureName, const CKString& typeText)
    : SettingId(E_CAPABILITY_ID), m_eFeatureEnum(FeatureId(featureName).GetFeatureEnum()),
      m_eCapabilityType(GetCapabilityTypeFromString(typeText))
{
}

const CapabilityDictionaryEntry& CapabilityId::LookUpCapabilityDictionaryEntry() const
{
    const CapabilityDictionaryEntry& entry = GetCapabilityDictionaryInstance().GetEntry(m_eFeatureEnum, m_eCapabilityType);
    m_pCapabilityDictionaryEntry = &entry;
    m_uEntrySerial = DataModelPool::GetCallingThreadSerial();
    return entry;
}

// ---------------------------------------------------------------------------
// AttributeId
// ---------------------------------------------------------------------------
bool CapabilityId::IsDynamicallyGeneratedAttributeId() const { return GetFeatureId().IsDynamicallyGeneratedAttributeId(); }

std::unique_ptr<AttributeId> CapabilityId::Clone() const { return std::unique_ptr<AttributeId>(new CapabilityId(*this)); }

bool CapabilityId::IsEqual(const AttributeId& other) const
{
    return other.GetAttributeIdType() == E_CAPABILITY_ID && static_cast<const CapabilityId&>(other) == *this;
}

bool CapabilityId::IsEqualWithWildcards(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_CAPABILITY_ID)
        return false;
    const CapabilityId& o = static_cast<const CapabilityId&>(other);
    const bool features = m_eFeatureEnum == FEATURE_ANY || o.m_eFeatureEnum == FEATURE_ANY || m_eFeatureEnum == o.m_eFeatureEnum;
    const bool types = m_eCapabilityType == CAPTYPE_ANY || o.m_eCapabilityType == CAPTYPE_ANY ||
                       m_eCapabilityType == o.m_eCapabilityType;
    return features && types;
}

bool CapabilityId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_CAPABILITY_ID)
        return false;
    const CapabilityId& o = static_cast<const CapabilityId&>(other);
    return (o.m_eFeatureEnum == FEATURE_ANY || o.m_eFeatureEnum == m_eFeatureEnum) &&
           (o.m_eCapabilityType == CAPTYPE_ANY || o.m_eCapabilityType == m_eCapabilityType);
}

bool CapabilityId::LessThan(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_CAPABILITY_ID)
        return KindLessThan(other);
    return *this < static_cast<const CapabilityId&>(other);
}

CKString CapabilityId::GetDumpDisplayString(bool verbose) const
{
    const int32_t feature = m_eFeatureEnum;
    const int32_t type = m_eCapabilityType;
    CKString featurePart;
    if (!verbose) {
        featurePart.Format(u"%ld (0x%lx)", feature, feature);
    } else if (const CapabilityDictionaryEntry* entry =
                   GetCapabilityDictionaryInstance().FindEntry(m_eFeatureEnum, m_eCapabilityType)) {
        featurePart.Format(u"'%s' %ld (0x%lx)", entry->GetUniqueName(), feature, feature);
    } else {
        featurePart = GetFeatureId().GetDumpDisplayString(true);
    }
    CKString text;
    text.Format(u"Cap=%s & %s (%ld / 0x%lx)", featurePart, GetCapTypeDebugDisplayString(), type, type);
    return text;
}

// ---------------------------------------------------------------------------
// SettingId
// ---------------------------------------------------------------------------
const AttributeId& CapabilityId::GetAttributeId() const
{
    return GetCapabilityDictionaryEntry().GetNestedAttributeId().GetAttributeId();
}
AV::AttributeValueEnum CapabilityId::GetSyntax() const { return GetCapabilityDictionaryEntry().GetSyntax(); }
const NestedAttributeId& CapabilityId::GetNestedAttributeId() const
{
    return GetCapabilityDictionaryEntry().GetNestedAttributeId();
}
const CKString& CapabilityId::GetUniqueName() const { return GetCapabilityDictionaryEntry().GetUniqueName(); }
AV::AttributeValueEnum CapabilityId::GetUniqueSyntax() const { return GetCapabilityDictionaryEntry().GetUniqueSyntax(); }
CpssDefinedFlagEnum CapabilityId::GetCpssDefinedFlagEnum() const
{
    return GetCapabilityDictionaryEntry().GetCpssDefinedFlagEnum();
}
CpssSyntax CapabilityId::GetCpssSyntax() const { return GetCapabilityDictionaryEntry().GetCpssSyntax(); }
std::unique_ptr<SettingId> CapabilityId::CloneSettingId() const
{
    return std::unique_ptr<SettingId>(new CapabilityId(*this));
}

// ---------------------------------------------------------------------------
// Types and statics
// ---------------------------------------------------------------------------
CKString CapabilityId::GetCapabilityTypeString() const { return GetCapabilityTypeString(m_eCapabilityType); }

CKString CapabilityId::GetCapabilityTypeString(CapabilityTypeEnum type)
{
    const CapabilityTypeText* entry = Find(type);
    return CKString(entry && entry->text ? entry->text : u"UNKNOWN!");
}

const char* CapabilityId::GetCapTypeDebugDisplayName(CapabilityTypeEnum type) noexcept
{
    const CapabilityTypeText* entry = Find(type);
    return entry ? entry->debugName : "UNKNOWN!";
}

CKString CapabilityId::GetCapTypeDebugDisplayString(CapabilityTypeEnum type)
{
    return CKString(GetCapTypeDebugDisplayName(type));
}

CapabilityTypeEnum CapabilityId::GetCapabilityTypeFromString(const CKString& text)
{
    for (CapabilityTypeEnum type : kParseOrder) {
        if (text.Compare(Find(type)->text) == 0)
            return type;
    }
    return CAPTYPE_SUPPORTED_FEATURES;
}

const CapabilityId& CapabilityId::GetConstantCapabilityId(tagFeatureEnum featureEnum, CapabilityTypeEnum type)
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantCapabilityId(featureEnum, type);
}


bool CapabilityId::DoesCapabilityIdExist(const FeatureId& feature, CapabilityTypeEnum type)
{
    return GetCapabilityDictionaryInstance().DoesCapabilityExist(feature.GetFeatureEnum(), type);
}

bool CapabilityId::DoesCapabilityIdExist(const CKString& capabilityName)
{
    return GetCapabilityDictionaryInstance().DoesCapabilityNameExist(capabilityName);
}

std::vector<CapabilityTypeEnum> CapabilityId::GetCapabilityTypes(const FeatureId& feature)
{
    std::vector<CapabilityTypeEnum> types;
    for (const CapabilityDictionaryEntry* entry :
         GetCapabilityDictionaryInstance().GetEntriesForFeature(feature.GetFeatureEnum()))
        types.push_back(entry->GetEffectiveCapabilityType());
    return types;
}

void CapabilityId::EnsureCapabilityIdsExistForFeature(const FeatureId& feature)
{
    GetCapabilityDictionaryInstance().EnsureCapabilityIdsExistForFeature(feature);
}
