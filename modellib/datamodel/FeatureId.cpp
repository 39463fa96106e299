/*
 * Implements an identifier that is little more than a number: it is compared and dumped by that
 * number, while names, syntaxes and policies are read from the calling thread's dictionary entry.
 * The property getters share one path, which reuses the kept entry pointer or looks the entry up
 * again. The context helpers pair a parent feature with its companion purely by name, adding or
 * cutting one suffix. Creation checks and numbers the name first, then adds the entry, and only
 * then links features with equal values and makes the companion by recursion. Numbers are
 * process-wide, entries belong to one thread.
 */
#include "modellib/datamodel/FeatureId.h"

#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "modellib/datamodel/DynamicAttributeRegistry.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/IdListText.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

std::atomic<int32_t> FeatureId::m_sfeNextAvailableFeatureEnum{kFirstDynamicPublicFeatureEnum};
std::atomic<int32_t> FeatureId::m_sfeNextAvailablePrivateFeatureEnum{kFirstDynamicPrivateFeatureEnum};
// The init_priority attribute has this object constructed before the ordinary static objects of
// the same binary, so that their initialisers can already number features under this lock.
__attribute__((init_priority(1210))) CriticalResource FeatureId::m_soStringMapResource(u"FeatureIdStringMapResource");

// FEATURE_ANY is only a placeholder until the lookup has given the number. When the name is
// unknown the lookup throws and no identifier comes into being. A name for defaults leads to the
// same number as the plain name, so the identifier does not remember which of the two it was made
// from.
FeatureId::FeatureId(const CKString& name) : SettingId(E_FEATURE_ID), m_eFeatureEnum(FEATURE_ANY)
{
    const FeatureDictionaryEntry& entry = GetFeatureDictionaryInstance().GetEntryByName(name);
    m_eFeatureEnum = entry.GetFeatureEnum();
    // Keeping the entry here spares the first property getter a second lookup. Pointer and serial
    // must be stored together, because GetFeatureDictionaryEntry uses the pointer only while the
    // serial matches the calling thread's storage object.
    m_pFeatureDictionaryEntry = &entry;
    m_uEntrySerial = DataModelPool::GetCallingThreadSerial();
}

// The slow path of GetFeatureDictionaryEntry, taken when no entry is kept yet or when the kept one
// belongs to another storage object. It is const but writes both mutable fields, so even a
// property getter on a const identifier can modify the object.
const FeatureDictionaryEntry& FeatureId::LookUpFeatureDictionaryEntry() const
{
    // When the dictionary throws for an unknown number, the two fields below keep their old
    // values, and the next getter tries the lookup again.
    const FeatureDictionaryEntry& entry = GetFeatureDictionaryInstance().GetEntry(m_eFeatureEnum);
    m_pFeatureDictionaryEntry = &entry;
    m_uEntrySerial = DataModelPool::GetCallingThreadSerial();
    return entry;
}

// ---------------------------------------------------------------------------
// AttributeId
// ---------------------------------------------------------------------------
bool FeatureId::IsDynamicallyGeneratedAttributeId() const { return m_eFeatureEnum > kLastGeneratedPublicFeatureEnum; }

// The copy also takes the kept entry pointer and its serial, so on the same thread a clone needs
// no lookup of its own.
std::unique_ptr<AttributeId> FeatureId::Clone() const { return std::unique_ptr<AttributeId>(new FeatureId(*this)); }

bool FeatureId::IsEqual(const AttributeId& other) const
{
    // The type test has to stand first: the static_cast is valid only for another FeatureId, and
    // && stops before the cast for other kinds. The kept entry plays no part, so identifiers of
    // the same feature from different threads are equal.
    return other.GetAttributeIdType() == E_FEATURE_ID && static_cast<const FeatureId&>(other).m_eFeatureEnum == m_eFeatureEnum;
}

bool FeatureId::IsEqualWithWildcards(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_FEATURE_ID)
        return false;
    const tagFeatureEnum otherEnum = static_cast<const FeatureId&>(other).m_eFeatureEnum;
    // The wildcard counts on either side, so the test is symmetric: 1 against 163 and 163 against
    // 1 both match, 163 against 164 does not. It is not transitive, since 163 and 164 both match
    // 1, so it cannot serve as an equality for sorted or hashed containers.
    return m_eFeatureEnum == FEATURE_ANY || otherEnum == FEATURE_ANY || otherEnum == m_eFeatureEnum;
}

bool FeatureId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_FEATURE_ID)
        return false;
    const tagFeatureEnum otherEnum = static_cast<const FeatureId&>(other).m_eFeatureEnum;
    // Only the argument may be the wildcard. With this feature 163 and the argument 1 the result
    // is true; with this feature 1 and the argument 163 it is false. Two wildcards match through
    // the plain comparison as well.
    return otherEnum == FEATURE_ANY || otherEnum == m_eFeatureEnum;
}

bool FeatureId::LessThan(const AttributeId& other) const
{
    // Identifiers of different kinds have no common number to compare, so their order is left to
    // KindLessThan; the cast below is reached only for another FeatureId.
    if (other.GetAttributeIdType() != E_FEATURE_ID)
        return KindLessThan(other);
    return m_eFeatureEnum < static_cast<const FeatureId&>(other).m_eFeatureEnum;
}

CKString FeatureId::GetDumpDisplayString(bool verbose) const
{
    CKString text;
    const int32_t number = m_eFeatureEnum;
    // The short form needs no dictionary, so it works for a number that this thread does not hold.
    // Feature 163 gives "Feat=163 (0xa3)".
    if (!verbose) {
        text.Format(u"Feat=%ld (0x%lx)", number, number);
        return text;
    }
    CKString name;
    // The wildcard and the job level get fixed texts before the dictionary is asked. Other numbers
    // go through FindEntry, whose null result is tested, rather than GetFeatureDictionaryEntry,
    // which throws for an unknown number; a dump therefore still yields text for such a feature.
    // The wildcard gives "Feat='any' 1 (0x1)".
    if (m_eFeatureEnum == FEATURE_ANY)
        name = u"any";
    else if (m_eFeatureEnum == FEATURE_JOB_LEVEL)
        name = u"job-level";
    else if (const FeatureDictionaryEntry* entry = GetFeatureDictionaryInstance().FindEntry(m_eFeatureEnum))
        name = entry->GetUniqueName();
    else
        name = u"UNKNOWN!";
    text.Format(u"Feat='%s' %ld (0x%lx)", name, number, number);
    return text;
}

// ---------------------------------------------------------------------------
// SettingId
// ---------------------------------------------------------------------------
const AttributeId& FeatureId::GetAttributeId() const { return GetFeatureDictionaryEntry().GetNestedAttributeId().GetAttributeId(); }
// This getter and the forwarders after it fetch the entry anew on each call and so throw
// ExceptionUnknownKeyRequest when this thread's dictionary lacks the number. Those that return a
// reference point into the entry, so the result is tied to this thread's dictionary and not to the
// identifier; a caller that needs the text or list for longer should copy it.
AV::AttributeValueEnum FeatureId::GetSyntax() const { return GetFeatureDictionaryEntry().GetSyntax(); }
const NestedAttributeId& FeatureId::GetNestedAttributeId() const { return GetFeatureDictionaryEntry().GetNestedAttributeId(); }
const CKString& FeatureId::GetUniqueName() const { return GetFeatureDictionaryEntry().GetUniqueName(); }
// The nested id decides here, starting from the entry's own syntax, so the result can differ from
// GetSyntax.
AV::AttributeValueEnum FeatureId::GetUniqueSyntax() const { return GetFeatureDictionaryEntry().GetUniqueSyntax(); }
CpssDefinedFlagEnum FeatureId::GetCpssDefinedFlagEnum() const { return GetFeatureDictionaryEntry().GetCpssDefinedFlagEnum(); }
CpssSyntax FeatureId::GetCpssSyntax() const { return GetFeatureDictionaryEntry().GetCpssSyntax(); }
std::unique_ptr<SettingId> FeatureId::CloneSettingId() const { return std::unique_ptr<SettingId>(new FeatureId(*this)); }

// ---------------------------------------------------------------------------
// Entry properties
// ---------------------------------------------------------------------------
const CKString& FeatureId::GetFeatureLeafName() const { return GetFeatureDictionaryEntry().GetLeafName(); }
const FeatureIdList& FeatureId::GetFeaturesWithSameValues() const { return GetFeatureDictionaryEntry().GetFeaturesWithSameValues(); }
const CKString& FeatureId::GetDisplayString() const { return GetFeatureDictionaryEntry().GetDisplayString(); }
// The first call may build the text and store it in the entry itself, so later calls from any
// identifier that reaches this entry get the same string.
const CKString& FeatureId::GetUniqueNameForDefaults() const { return GetFeatureDictionaryEntry().GetUniqueNameForDefaults(); }
DataModelModeEnum FeatureId::GetMode() const { return GetFeatureDictionaryEntry().GetMode(); }
CapabilitySourceEnum FeatureId::GetCapabilitySourceEnum() const { return GetFeatureDictionaryEntry().GetCapabilitySourceEnum(); }
RequiredPolicyEnum FeatureId::GetRequiredPolicyEnum() const { return GetFeatureDictionaryEntry().GetRequiredPolicyEnum(); }
ImmutablePolicyEnum FeatureId::GetImmutablePolicyEnum() const { return GetFeatureDictionaryEntry().GetImmutablePolicyEnum(); }
StatusFlagEnum FeatureId::GetStatusFlagEnum() const { return GetFeatureDictionaryEntry().GetStatusFlagEnum(); }
KpifParticipationEnum FeatureId::GetKpifParticipationEnum() const { return GetFeatureDictionaryEntry().GetKpifParticipationEnum(); }
CodeDrivenFlagEnum FeatureId::GetCodeDrivenFlagEnum() const { return GetFeatureDictionaryEntry().GetCodeDrivenFlagEnum(); }
DevmodeParticipationEnum FeatureId::GetDevmodeParticipationEnum() const
{
    return GetFeatureDictionaryEntry().GetDevmodeParticipationEnum();
}
SavedSettingsParticipationEnum FeatureId::GetSavedSettingsParticipationEnum() const
{
    return GetFeatureDictionaryEntry().GetSavedSettingsParticipationEnum();
}
DefaultSettingsParticipationEnum FeatureId::GetDefaultSettingsParticipationEnum() const
{
    return GetFeatureDictionaryEntry().GetDefaultSettingsParticipationEnum();
}
DriverDefaultsParticipationEnum FeatureId::GetDriverDefaultsParticipationEnum() const
{
    return GetFeatureDictionaryEntry().GetDriverDefaultsParticipationEnum();
}
StockListParticipateEnum FeatureId::GetStockListParticipateEnum() const
{
    return GetFeatureDictionaryEntry().GetStockListParticipateEnum();
}
CapabilitiesValidationPolicyEnum FeatureId::GetCapabilitiesValidationPolicyEnum() const
{
    return GetFeatureDictionaryEntry().GetCapabilitiesValidationPolicyEnum();
}
StateOnlyFlagEnum FeatureId::GetStateOnlyFlagEnum() const { return GetFeatureDictionaryEntry().GetStateOnlyFlagEnum(); }
ParentTypeEnum FeatureId::GetParentTypeEnum() const { return GetFeatureDictionaryEntry().GetParentTypeEnum(); }
XxxDefaultFlagEnum FeatureId::GetXxxDefaultFlagEnum() const { return GetFeatureDictionaryEntry().GetXxxDefaultFlagEnum(); }

// True for context parents too, since everything except E_NOT_A_PARENT counts. Code that wants
// only parents able to have a companion must also rule out IsCpssContextFeature, as
// TryToGetCorrespondingContextFeature does.
bool FeatureId::IsParentFeature() const { return GetParentTypeEnum() != E_NOT_A_PARENT; }
bool FeatureId::IsContextParentFeature() const
{
    const ParentTypeEnum type = GetParentTypeEnum();
    return type == E_UNMANAGED_CONTEXT_PARENT || type == E_MANAGED_CONTEXT_PARENT || type == E_CPSS_XXX_CONTEXT_PARENT;
}
bool FeatureId::IsCpssContextFeature() const { return GetParentTypeEnum() == E_CPSS_XXX_CONTEXT_PARENT; }
bool FeatureId::AreDynamicallyGeneratedValuesAllowed() const { return GetSyntax() == AV::AVTE_OPTION; }

// ---------------------------------------------------------------------------
// Context features
// ---------------------------------------------------------------------------
CKString FeatureId::GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const
{
    // A parent named "media-col" gives "media-col-context". A context feature keeps its name, so
    // the suffix is not added twice, and a feature that is no parent keeps its name as well. The
    // result is therefore not proof that a companion exists or is even possible.
    if (IsParentFeature() && !IsCpssContextFeature())
        return GetUniqueName() + GetCpssContextFeatureSuffix();
    return GetUniqueName();
}

CKString FeatureId::GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const
{
    const CKString& unique = GetUniqueName();
    if (IsCpssContextFeature()) {
        // The cut goes by length alone and relies on context features being named with the suffix.
        // "media-col-context" has 17 characters and the suffix 8, so the first 9 remain:
        // "media-col". A name no longer than the suffix gives an empty string.
        const int keep = unique.GetLength() - GetCpssContextFeatureSuffix().GetLength();
        return keep > 0 ? unique.Left(keep) : CKString();
    }
    return unique;
}

std::unique_ptr<FeatureId> FeatureId::TryToGetCorrespondingContextFeature() const
{
    // Without this test the name helper would return the feature's own name for these kinds, and
    // the feature would be reported as its own companion.
    if (!IsParentFeature() || IsCpssContextFeature())
        return nullptr;
    const CKString name = GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature();
    // The FeatureId constructor throws for an unknown name, so existence is tested first and a
    // missing companion becomes a null result.
    if (!DoesFeatureIdExist(name))
        return nullptr;
    return std::unique_ptr<FeatureId>(new FeatureId(name));
}

std::unique_ptr<FeatureId> FeatureId::TryToGetParentFeatureCorrespondingToThisContextFeature() const
{
    // The reverse direction is open only to features of parent type E_CPSS_XXX_CONTEXT_PARENT; the
    // two other context parent types give null here, although IsContextParentFeature is true for
    // them.
    if (!IsCpssContextFeature())
        return nullptr;
    const CKString name = GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature();
    if (!DoesFeatureIdExist(name))
        return nullptr;
    return std::unique_ptr<FeatureId>(new FeatureId(name));
}

// Works in one direction: this feature's list gains newFeature, while the list of newFeature is
// left alone. CreateFeature fills that other side when it builds the new entry.
void FeatureId::ShareValuesWithANewFeature(const FeatureId& newFeature) const
{
    const FeatureDictionaryEntry& entry = GetFeatureDictionaryEntry();
    // A feature already in the list ends the call before anything is copied, so repeated calls
    // leave the dictionary unchanged.
    if (entry.GetFeaturesWithSameValues().IsFeatureInList(newFeature))
        return;
    // The entry is reachable only as const, so the change is made on a copy and handed to the
    // dictionary, which carries out the replacement. The list is copied for the same reason.
    FeatureDictionaryEntry copy(entry);
    FeatureIdList features(entry.GetFeaturesWithSameValues());
    features.AddFeature(newFeature);
    copy.SetFeaturesWithSameValues(features);
    GetFeatureDictionaryInstance().UpdateEntry(entry, copy);
}

// ---------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------
const FeatureId& FeatureId::GetConstantFeatureId(tagFeatureEnum featureEnum)
{
    // The reference comes from the calling thread's storage object, so it should be treated as
    // belonging to that thread.
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantFeatureId(featureEnum);
}

// The answer holds for the calling thread's dictionary. A name may already have a process-wide
// number from another thread, which is a separate matter settled in CreateFeature.
bool FeatureId::DoesFeatureIdExist(const CKString& name) { return GetFeatureDictionaryInstance().DoesFeatureNameExist(name); }

bool FeatureId::DoesFeatureIdExist(tagFeatureEnum featureEnum)
{
    return GetFeatureDictionaryInstance().DoesFeatureEnumExist(featureEnum);
}

bool FeatureId::IsDeprecatedFeature(tagFeatureEnum featureEnum)
{
    return GetFeatureDictionaryInstance().IsDeprecatedFeatureEnum(featureEnum);
}

bool FeatureId::IsMediaCollectionMember(tagFeatureEnum featureEnum) noexcept
{
    // The numbers are scattered (163 and 164 are members, 165 to 167 are not), so a range test
    // would not do. No dictionary is consulted, and run-time features, numbered from 1052, fall to
    // the default. FEATURE_MEDIA_COL, the containing feature, has no case here.
    switch (featureEnum) {
    case DataModelIds::FEATURE_MEDIA_KEY:                 // 163
    case DataModelIds::FEATURE_MEDIA_SIZE:                // 164
    case DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION:    // 168
    case DataModelIds::FEATURE_MEDIA_COLOR:               // 174
    case DataModelIds::FEATURE_MEDIA_TYPE:                // 175
    case DataModelIds::FEATURE_MEDIA_ORDER_COUNT:         // 176
    case DataModelIds::FEATURE_MEDIA_DESCRIPTION:         // 177
    case DataModelIds::FEATURE_MEDIA_HOLE_COUNT:          // 178
    case DataModelIds::FEATURE_MEDIA_WEIGHT_METRIC:       // 179
    case DataModelIds::FEATURE_MEDIA_FRONT_COATING:       // 180
    case DataModelIds::FEATURE_MEDIA_BACK_COATING:        // 181
    case DataModelIds::FEATURE_MEDIA_TOOTH:               // 182
    case DataModelIds::FEATURE_MEDIA_GRAIN:               // 183
    case DataModelIds::FEATURE_MEDIA_PRE_PRINTED:         // 184
    case DataModelIds::FEATURE_MEDIA_RECYCLED:            // 185
    case DataModelIds::FEATURE_INPUT_TRAY:                // 193
    case DataModelIds::FEATURE_KDRV_MEDIA_SIZE_UNITS:     // 238
    case DataModelIds::FEATURE_KDRV_MEDIA_SIDES_COATED:   // 443
    case DataModelIds::FEATURE_KDRV_MEDIA_COATING:        // 444
    case DataModelIds::FEATURE_KDRV_MEDIA_WEIGHT_OPTION:  // 483
    case DataModelIds::FEATURE_MEDIA_INFO:                // 578
    case DataModelIds::FEATURE_TRAY_FEED:                 // 711
    case DataModelIds::FEATURE_MEDIA_SIZE_NAME:           // 732
        return true;
    default:
        return false;
    }
}


CKString FeatureId::GetFeatureEnumDumpString(tagFeatureEnum, bool) { return CKString(); }

const CKString& FeatureId::GetCpssContextFeatureSuffix()
{
    // The string is allocated once, on the first call, and is not deleted, so the reference stays
    // valid even while static objects are being destroyed at exit. C++ makes the initialisation of
    // a local static safe against concurrent first calls.
    static const CKString* s_pSuffix = new CKString(u"-context");
    return *s_pSuffix;
}

CKString FeatureId::GetCpssDisplayStringForFeatureList(const std::vector<FeatureId>& features)
{
    // Each text is the feature's unique name, so one feature unknown to this thread makes the
    // whole call throw.
    return JoinIdTexts(features, [](const FeatureId& feature) { return feature.GetAsCpssString(); });
}

CKString FeatureId::GetVectorOfFeaturesDumpDisplayString(const std::vector<FeatureId>& features)
{
    // The short form uses numbers only, so unlike the CPSS list above this also works for features
    // that the thread does not hold.
    return JoinIdTexts(features, [](const FeatureId& feature) { return feature.GetDumpDisplayString(false); });
}

// The argument's enum type selects the GetDebugDisplayString overload, here and in the wrappers
// below. The wrappers add only the conversion to CKString and need neither a feature nor a
// dictionary.
CKString FeatureId::GetDebugDisplayStringForMode(DataModelModeEnum value) { return CKString(FeatureTableIds::GetDebugDisplayString(value)); }
CKString FeatureId::GetDebugDisplayStringForCapabilitySource(CapabilitySourceEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForRequired(RequiredPolicyEnum value) { return CKString(FeatureTableIds::GetDebugDisplayString(value)); }
CKString FeatureId::GetDebugDisplayStringForMutability(ImmutablePolicyEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForStatus(StatusFlagEnum value) { return CKString(FeatureTableIds::GetDebugDisplayString(value)); }
CKString FeatureId::GetDebugDisplayStringForKpifCapable(KpifParticipationEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForCodeDriven(CodeDrivenFlagEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForDevModeParticipation(DevmodeParticipationEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForSavedSettingsParticipation(SavedSettingsParticipationEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForDefaultSettingsParticipation(DefaultSettingsParticipationEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForDriverDefaults(DriverDefaultsParticipationEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForStockListParticipate(StockListParticipateEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForValidateCapabilities(CapabilitiesValidationPolicyEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
// The kind meant here is the state-only property; the parent type has its own function below.
CKString FeatureId::GetDebugDisplayStringForKindOfFeature(StateOnlyFlagEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForParentType(ParentTypeEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}
CKString FeatureId::GetDebugDisplayStringForDefaultName(XxxDefaultFlagEnum value)
{
    return CKString(FeatureTableIds::GetDebugDisplayString(value));
}

// ---------------------------------------------------------------------------
// Features made at run time
// ---------------------------------------------------------------------------
tagFeatureEnum FeatureId::GenerateUniqueFeatureEnum(bool bPrivate)
{
    // A private request skips the public counter. A public one falls through to the private
    // counter once the public numbers are used up, so a caller must judge by the number it gets
    // and not by the flag it passed.
    if (!bPrivate) {
        // The increment is atomic, so two threads cannot draw the same number. The first public
        // call returns 1052 and leaves 1053.
        const int32_t number = m_sfeNextAvailableFeatureEnum.fetch_add(1);
        // Compared as unsigned, a counter that had wrapped to a negative value becomes a very
        // large number and is rejected like any other beyond the boundary.
        if (static_cast<uint32_t>(number) < static_cast<uint32_t>(kPrivateFeatureEnumBoundary))
            return static_cast<tagFeatureEnum>(number);
        // The public number is consumed all the same.
    }
    return static_cast<tagFeatureEnum>(m_sfeNextAvailablePrivateFeatureEnum.fetch_add(1));
}

namespace {

// The CPSS syntax that follows from a value syntax (for a feature made with 433).
CpssSyntax::CpssSyntaxEnum CpssSyntaxForValueSyntax(AV::AttributeValueEnum syntax)
{
    // Used by CreateFeature only when the caller passes ECPSS_UNKNOWN_SYNTAX; an explicit CPSS
    // syntax is kept even if it differs from this mapping.
    switch (syntax) {
    case AV::AVTE_OPTION: return CpssSyntax::ECPSS_KEYWORD;
    case AV::AVTE_INTEGER: return CpssSyntax::ECPSS_INTEGER;
    case AV::AVTE_DIMENSION: return CpssSyntax::ECPSS_DIMENSION;
    case AV::AVTE_STRING: return CpssSyntax::ECPSS_TEXT;
    case AV::AVTE_BOOLEAN: return CpssSyntax::ECPSS_BOOLEAN;
    case AV::AVTE_RANGEOFINTEGER: return CpssSyntax::ECPSS_RANGE;
    case AV::AVTE_RANGEOFDIMENSION: return CpssSyntax::ECPSS_RANGEOFDIMENSION;
    case AV::AVTE_RESOLUTION: return CpssSyntax::ECPSS_RESOLUTION;
    case AV::AVTE_LISTOFVALUES: return CpssSyntax::ECPSS_1SETOF;
    case AV::AVTE_LISTOFATTRIBUTES: return CpssSyntax::ECPSS_COLLECTION;
    case AV::AVTE_BYTES: return CpssSyntax::ECPSS_OCTETSTRING;
    case AV::AVTE_DATETIME: return CpssSyntax::ECPSS_DATETIME;
    // Value syntaxes without a case are treated like options, so the function does not hand back
    // the unknown syntax.
    default: return CpssSyntax::ECPSS_KEYWORD;
    }
}

} // namespace

FeatureId FeatureId::CreateNewFeature(const CKString& name, AV::AttributeValueEnum syntax, DataModelModeEnum mode,
                                      CapabilitySourceEnum capabilitySource, CpssDefinedFlagEnum cpssDefined,
                                      RequiredPolicyEnum required, ImmutablePolicyEnum immutable, StatusFlagEnum status,
                                      KpifParticipationEnum kpif, CodeDrivenFlagEnum codeDriven,
                                      DevmodeParticipationEnum devmode, SavedSettingsParticipationEnum savedSettings,
                                      DefaultSettingsParticipationEnum defaultSettings,
                                      DriverDefaultsParticipationEnum driverDefaults, StockListParticipateEnum stockList,
                                      CapabilitiesValidationPolicyEnum capabilitiesValidation,
                                      StateOnlyFlagEnum stateOnly, ParentTypeEnum parentType,
                                      XxxDefaultFlagEnum xxxDefault, const FeatureIdList& featuresWithSameValues,
                                      const CpssSyntax& cpssSyntax, tagFeatureEnum requestedEnum,
                                      const CKString* displayName)
{
    // The values are matched by position, so their order must be that of the struct's members. As
    // C++ has no implicit conversion between enum types, swapping two of different types fails to
    // compile.
    const FeatureProperties properties{mode,        capabilitySource, cpssDefined,   required,       immutable,
                                       status,      kpif,             codeDriven,    devmode,        savedSettings,
                                       defaultSettings, driverDefaults, stockList,   capabilitiesValidation,
                                       stateOnly,   parentType,       xxxDefault};
    // The false asks for a public number. The feature can still receive a private one when the
    // public numbers have run out.
    return CreateFeature(name, syntax, properties, featuresWithSameValues, cpssSyntax, requestedEnum, false,
                         displayName);
}

// Everything that can reject the request comes before the entry is added, so a rejected name or
// number leaves this thread's dictionary as it was; the process-wide numbering may have moved on
// by then. Later steps read the new feature through the dictionary and so need the entry in place.
FeatureId FeatureId::CreateFeature(const CKString& name, AV::AttributeValueEnum syntax,
                                   const FeatureProperties& properties, const FeatureIdList& featuresWithSameValues,
                                   const CpssSyntax& cpssSyntax, tagFeatureEnum requestedEnum, bool bPrivate,
                                   const CKString* displayName)
{
    FeatureDictionary& dictionary = GetFeatureDictionaryInstance();
    // 1, 2: the name and a requested number must be free in this thread's
    // dictionary; the number comes from the process-wide numbering.
    if (dictionary.DoesFeatureNameExist(name))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    // FEATURE_ANY means that no number is requested, so it is not tested as one.
    if (requestedEnum != FEATURE_ANY && dictionary.DoesFeatureEnumExist(requestedEnum))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    const tagFeatureEnum featureEnum = DynamicAttributeRegistry::NumberFeature(name, requestedEnum, bPrivate);
    // The number now known may be a generated one, or one the name received earlier on another
    // thread, and neither was covered by the test above. It must not replace an entry that this
    // dictionary already holds under that number.
    if (dictionary.DoesFeatureEnumExist(featureEnum))
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");

    // 3: the CPSS syntax.
    const CpssSyntax cpss = cpssSyntax == CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX)
                                ? CpssSyntax(CpssSyntaxForValueSyntax(syntax))
                                : cpssSyntax;

    // 4: the features with the same values.
    FeatureIdList sameValues;
    // Only the first feature of the passed list counts: its recorded list plus itself forms the
    // group, and others passed along are used only if that list names them. If 1060 lists 1061 and
    // a new feature is made with 1060, the group is 1060 and 1061. The assignment copies, so
    // adding the first feature does not touch its own entry.
    if (!featuresWithSameValues.IsEmpty()) {
        const FeatureId first = featuresWithSameValues.GetFeature(0);
        sameValues = first.GetFeaturesWithSameValues();
        sameValues.AddFeature(first);
    }

    // 5, 6: the entry.
    auto entry = std::make_unique<FeatureDictionaryEntry>(NestedAttributeId(featureEnum), syntax, properties,
                                                          sameValues, cpss, name, displayName ? *displayName : name);
    // Ownership passes to the dictionary and the local pointer is empty afterwards, so from here
    // on the feature is reached through its number.
    dictionary.AddFeatureEntry(std::move(entry));
    const FeatureId created(featureEnum);

    // 7: share the values.
    if (!sameValues.IsEmpty()) {
        // The new entry already lists the whole group; this loop adds the reverse links. In the
        // example above, 1060 and 1061 each gain the new feature. Each call looks the new feature
        // up by number only, and a link that exists already is skipped.
        for (uint32_t i = 0; i < sameValues.GetNumberOfFeatures(); ++i)
            sameValues.GetFeature(i).ShareValuesWithANewFeature(created);
        ValueId::ShareValuesBetweenTheseFeatures(sameValues.GetFeature(0), created);
    }

    // 8: the companion context feature of a parent feature.
    if (properties.parentType != E_NOT_A_PARENT && properties.parentType != E_CPSS_XXX_CONTEXT_PARENT) {
        // The condition above admits only parents that are not CPSS context features, so the
        // suffix is certain to be added and the name differs from the feature's own.
        const CKString contextName = created.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature();
        // A companion that this thread already holds is kept as it is. Without the test the nested
        // call would throw for the duplicate name after the parent had already been added.
        if (!DoesFeatureIdExist(contextName)) {
            // Mode and capability source follow the parent, the rest is fixed for companions.
            // "kdrv-" anywhere in the name, not only at its start, makes the companion not CPSS
            // defined. Default settings depend on the number actually received, so a public
            // request that ended in the private range is treated as private.
            const FeatureProperties context{properties.mode,
                                            properties.capabilitySource,
                                            contextName.Find(u"kdrv-") >= 0 ? E_NOT_CPSS_DEFINED : E_IS_CPSS_DEFINED,
                                            E_REQUIRED_NEVER,
                                            E_IMMUTABLE_MAYBE,
                                            E_NOT_STATUS,
                                            E_KPIF_NO_PARTICIPATION,
                                            E_NOT_CODE_DRIVEN,
                                            E_DEVMODE_NO_PARTICIPATION,
                                            E_SAVED_SETTINGS_NO_PARTICIPATION,
                                            featureEnum < kPrivateFeatureEnumBoundary ? E_DEFAULT_SETTINGS_SAVE_AND_LOAD
                                                                                      : E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                                            E_DRIVER_DEFAULTS_NO_PARTICIPATION,
                                            E_STOCK_LIST_NO_PARTICIPATION,
                                            E_CAPABILITIES_ONLY_CHILDREN_VALIDATED,
                                            E_NOT_STATE_ONLY,
                                            E_CPSS_XXX_CONTEXT_PARENT,
                                            E_DOES_NOT_HAVE_XXX_DEFAULT};
            // The recursion ends after one level, because the companion's parent type fails the
            // condition of step 8, and its empty list skips the sharing steps. It asks for a
            // generated number on the same side of the boundary as its parent, and the null
            // display name makes its name serve as display string. The result is dropped, since
            // the companion is found again by name.
            CreateFeature(contextName, AV::AVTE_LISTOFATTRIBUTES, context, FeatureIdList(),
                          CpssSyntax(CpssSyntax::ECPSS_COLLECTION), FEATURE_ANY,
                          featureEnum >= kPrivateFeatureEnumBoundary, nullptr);
        }
    }
    return created;
}
