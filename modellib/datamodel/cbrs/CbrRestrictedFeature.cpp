// Restricted features of context-based restrictions (see
// CbrRestrictedFeature.h).

#include "modellib/datamodel/cbrs/CbrRestrictedFeature.h"

#include <algorithm>
#include <map>
#include <set>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Settings.h"

using namespace DataModelIds;

namespace {

constexpr tagValueEnum kSaveDispositionNone = tagValueEnum(5530);
constexpr tagValueEnum kSaveOnly = tagValueEnum(5531);
constexpr tagValueEnum kPrintSave = tagValueEnum(5532);
constexpr tagValueEnum kSaveContextPublic = tagValueEnum(8785);
constexpr tagValueEnum kSaveContextPrivate = tagValueEnum(8786);
constexpr tagValueEnum kPersonalRelease = tagValueEnum(7092);
constexpr tagValueEnum kJobTypeNormalPrint = tagValueEnum(7890);
constexpr tagValueEnum kJobTypeSecurePrint = tagValueEnum(7891);
constexpr tagValueEnum kJobTypeDelayedPrint = tagValueEnum(7893);
constexpr tagValueEnum kJobTypeFax = tagValueEnum(7894);
constexpr tagValueEnum kJobTypeSave = tagValueEnum(7895);
constexpr tagValueEnum kJobTypePersonalPrint = tagValueEnum(7897);
constexpr tagValueEnum kJobTypeProofPrint = tagValueEnum(7899);
constexpr tagValueEnum kJobTypePrintWith = tagValueEnum(7901);

// Job-creation features that are job types of the driver.
const struct {
    tagFeatureEnum feature;
    tagValueEnum jobType;
} kJobCreationJobTypes[] = {
    {FEATURE_PROOF_PRINT, kJobTypeProofPrint},
    {FEATURE_FAX_OUT_COL, kJobTypeFax},
    {FEATURE_JOB_PASSWORD, kJobTypeSecurePrint},
    {FEATURE_JOB_PRINT_WITH_SAVED_JOBS, kJobTypePrintWith},
    {FEATURE_JOB_HOLD_UNTIL_TIME, kJobTypeDelayedPrint},
};

bool Holds(const std::vector<ValueId>& values, tagValueEnum value)
{
    return std::any_of(values.begin(), values.end(), [&](const ValueId& v) { return v.GetValueEnum() == value; });
}

std::vector<int32_t> SortedNumbers(const std::vector<ValueId>& values)
{
    std::vector<int32_t> out;
    for (const ValueId& v : values)
        out.push_back(v.GetValueEnum());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The feature number of a key's leaf when it is a feature; 0 otherwise.
int32_t LeafFeature(const SettingIdWithContext& key)
{
    const AttributeId& leaf = key.GetLeafAttributeId();
    if (leaf.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return 0;
    return static_cast<const FeatureId&>(leaf).GetFeatureEnum();
}

// The children of key other than the context and the two collections.
void ChildrenWithoutCollections(const Settings& settings, const SettingIdWithContext& key,
                                CbrRestrictedFeatureList::SiblingList& out, SharedPtr<SettingIdWithContext>* restricted,
                                SharedPtr<SettingIdWithContext>* allBut)
{
    std::vector<SharedPtr<SettingIdWithContext>> children;
    settings.GetChildSettingIds(key, children);
    for (SharedPtr<SettingIdWithContext>& child : children) {
        switch (LeafFeature(*child)) {
        case FEATURE_CONTEXT:
            break;
        case FEATURE_RESTRICTED:
            if (restricted)
                *restricted = child;
            break;
        case FEATURE_RESTRICTED_ALL_BUT:
            if (allBut)
                *allBut = child;
            break;
        default:
            out.push_back(child);
            break;
        }
    }
}

std::vector<ValueId> ReadValues(const Settings& settings, const SharedPtr<SettingIdWithContext>& key)
{
    std::vector<ValueId> values;
    if (key)
        settings.GetVectorOfValues(*key, values);
    return values;
}

// The device's media names are tray names: the values of "input-tray" of
// the same names.
std::vector<ValueId> AsTrayValues(const std::vector<ValueId>& media)
{
    const FeatureId tray(FEATURE_INPUT_TRAY);
    std::vector<ValueId> out;
    for (const ValueId& v : media) {
        if (!v.IsAssociatedWithThisFeature(tray) && ValueId::DoesValueIdExist(tray, v.GetValueName()))
            out.emplace_back(tray, v.GetValueName());
        else
            out.push_back(v);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// CbrRestrictedFeature

CbrRestrictedFeature::CbrRestrictedFeature(const FeatureId& feature, ValueVector values,
                                           std::unique_ptr<AttributeValue> preferred, bool restrictedKind)
    : m_oFeature(feature),
      m_pValues(values ? std::move(values) : std::make_shared<std::vector<ValueId>>()),
      m_pPreferred(std::move(preferred)),
      m_bRestrictedKind(restrictedKind)
{
    if (!m_bRestrictedKind)
        m_pValues->push_back(ValueId(VALUE_UNSPECIFIED));
}

CbrRestrictedFeature::CbrRestrictedFeature(const CbrRestrictedFeature& other)
    : m_oFeature(other.m_oFeature),
      m_pValues(other.m_pValues),
      m_pPreferred(other.m_pPreferred ? other.m_pPreferred->Clone() : nullptr),
      m_bRestrictedKind(other.m_bRestrictedKind)
{
}

CbrRestrictedFeature& CbrRestrictedFeature::operator=(const CbrRestrictedFeature& other)
{
    if (this != &other) {
        m_oFeature = other.m_oFeature;
        m_pValues = other.m_pValues;
        m_pPreferred = other.m_pPreferred ? other.m_pPreferred->Clone() : nullptr;
        m_bRestrictedKind = other.m_bRestrictedKind;
    }
    return *this;
}

bool CbrRestrictedFeature::IsEqual(const CbrRestrictedFeature& other) const
{
    if (!(m_oFeature == other.m_oFeature) || m_bRestrictedKind != other.m_bRestrictedKind)
        return false;
    if (SortedNumbers(*m_pValues) != SortedNumbers(*other.m_pValues))
        return false;
    if (!m_pPreferred || !other.m_pPreferred)
        return !m_pPreferred && !other.m_pPreferred;
    return m_pPreferred->IsEqual(*other.m_pPreferred);
}

bool CbrRestrictedFeature::LessThan(const CbrRestrictedFeature& other) const
{
    if (m_oFeature.GetFeatureEnum() != other.m_oFeature.GetFeatureEnum())
        return m_oFeature.GetFeatureEnum() < other.m_oFeature.GetFeatureEnum();
    if (m_bRestrictedKind != other.m_bRestrictedKind)
        return !m_bRestrictedKind;
    const bool mine = m_pPreferred != nullptr, theirs = other.m_pPreferred != nullptr;
    if (mine != theirs)
        return mine;
    if (mine) {
        if (m_pPreferred->LessThan(*other.m_pPreferred))
            return true;
        if (other.m_pPreferred->LessThan(*m_pPreferred))
            return false;
    }
    return SortedNumbers(*m_pValues) < SortedNumbers(*other.m_pValues);
}

// ---------------------------------------------------------------------------
// CbrRestrictedFeatureList

std::shared_ptr<CbrRestrictedFeatureList> CbrRestrictedFeatureList::Read(const SettingIdWithContext& item,
                                                                         const Settings& settings)
{
    SiblingList siblings;
    SharedPtr<SettingIdWithContext> restricted, allBut;
    ChildrenWithoutCollections(settings, item, siblings, &restricted, &allBut);
    if (!restricted || !allBut)
        return nullptr;
    SiblingList restrictedAttributes, allButAttributes;
    ChildrenWithoutCollections(settings, *restricted, restrictedAttributes, nullptr, nullptr);
    ChildrenWithoutCollections(settings, *allBut, allButAttributes, nullptr, nullptr);

    auto list = std::make_shared<CbrRestrictedFeatureList>();
    if (!list->ProcessAttributes(settings, restrictedAttributes, true, siblings))
        return nullptr;
    if (!list->ProcessAttributes(settings, allButAttributes, false, siblings))
        return nullptr;
    if (list->IsEmpty())
        return nullptr;
    return list;
}

bool CbrRestrictedFeatureList::ProcessAttributes(const Settings& settings, const SiblingList& attributes,
                                                 bool restrictedKind, SiblingList& siblings)
{
    // A "restricted-all-but" collection must be empty: any attribute there
    // voids the item.
    if (!restrictedKind && !attributes.empty())
        return false;

    std::map<CapabilityId, SharedPtr<SettingIdWithContext>> index;
    for (const SharedPtr<SettingIdWithContext>& a : attributes) {
        const AttributeId& leaf = a->GetLeafAttributeId();
        if (leaf.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
            index.emplace(static_cast<const CapabilityId&>(leaf), a);
    }
    auto take = [&](tagFeatureEnum feature, CapabilityTypeEnum type) {
        SharedPtr<SettingIdWithContext> found;
        const auto it = index.find(CapabilityId(feature, type));
        if (it != index.end()) {
            found = it->second;
            index.erase(it);
        }
        return found;
    };
    const FeatureId jobType(FEATURE_KDRV_JOB_TYPE);

    if (SharedPtr<SettingIdWithContext> jobCreation = take(FEATURE_KDRV_JOB, CAPTYPE_SUPPORTED_FEATURES)) {
        if (!restrictedKind)
            return false;
        int code = Settings::E_ABSENT;
        std::vector<FeatureId> features;
        settings.GetListOfFeaturesValue(*jobCreation, code).GetVectorOfFeatures(features);
        ApplyJobCreationMapping(settings, std::move(features), restrictedKind, true, siblings);
    }
    if (!index.empty()) {
        const std::vector<ValueId> media = ReadValues(settings, take(FEATURE_MEDIA, CAPTYPE_SUPPORTED_VALUES));
        if (!media.empty())
            Restrict(settings, restrictedKind, FeatureId(FEATURE_INPUT_TRAY), AsTrayValues(media), siblings);
    }
    if (!index.empty()) {
        const SharedPtr<SettingIdWithContext> d = take(FEATURE_SAVE_DISPOSITION, CAPTYPE_SUPPORTED_VALUES);
        const SharedPtr<SettingIdWithContext> c = take(FEATURE_SAVE_CONTEXT, CAPTYPE_SUPPORTED_VALUES);
        if (d || c) {
            const std::vector<ValueId> dispositions = ReadValues(settings, d), contexts = ReadValues(settings, c);
            if (Holds(dispositions, kSaveDispositionNone))
                Restrict(settings, restrictedKind, jobType, {ValueId(kJobTypeNormalPrint)}, siblings);
            for (tagValueEnum saving : {kSaveOnly, kPrintSave}) {
                if (!Holds(dispositions, saving))
                    continue;
                const bool isPublic = Holds(contexts, kSaveContextPublic);
                const bool isPrivate = Holds(contexts, kSaveContextPrivate);
                if (isPublic)
                    Restrict(settings, restrictedKind, FeatureId(FEATURE_SAVE_CONTEXT), {ValueId(kSaveContextPublic)},
                             siblings);
                if (isPrivate)
                    Restrict(settings, restrictedKind, FeatureId(FEATURE_SAVE_CONTEXT),
                             {ValueId(kSaveContextPrivate)}, siblings);
                if (!isPublic && !isPrivate)
                    Restrict(settings, restrictedKind, jobType, {ValueId(kJobTypeSave)}, siblings);
            }
        }
    }
    if (!index.empty()) {
        const std::vector<ValueId> hold = ReadValues(settings, take(FEATURE_JOB_HOLD_UNTIL, CAPTYPE_SUPPORTED_VALUES));
        if (Holds(hold, kPersonalRelease))
            Restrict(settings, restrictedKind, jobType, {ValueId(kJobTypePersonalPrint)}, siblings);
    }
    for (const auto& [capability, key] : index) {
        if (capability.GetCapabilityTypeEnum() == CAPTYPE_SUPPORTED_FEATURES) {
            int code = Settings::E_ABSENT;
            std::vector<FeatureId> features;
            settings.GetListOfFeaturesValue(*key, code).GetVectorOfFeatures(features);
            ApplyJobCreationMapping(settings, std::move(features), restrictedKind, false, siblings);
        } else if (capability.GetCapabilityTypeEnum() == CAPTYPE_SUPPORTED_VALUES) {
            const std::vector<ValueId> values = ReadValues(settings, key);
            if (!values.empty())
                Restrict(settings, restrictedKind, capability.GetFeatureId(), values, siblings);
        }
    }
    return true;
}

void CbrRestrictedFeatureList::ApplyJobCreationMapping(const Settings& settings, std::vector<FeatureId> features,
                                                       bool restrictedKind, bool specialFeatures,
                                                       SiblingList& siblings)
{
    if (specialFeatures) {
        for (const auto& entry : kJobCreationJobTypes) {
            const auto it = std::find(features.begin(), features.end(), FeatureId(entry.feature));
            if (it == features.end())
                continue;
            features.erase(it);
            Restrict(settings, restrictedKind, FeatureId(FEATURE_KDRV_JOB_TYPE), {ValueId(entry.jobType)}, siblings);
        }
    }
    // Features that a job may not use must stay unspecified.
    for (const FeatureId& f : features)
        Restrict(settings, !restrictedKind, f, {ValueId(VALUE_UNSPECIFIED)}, siblings);
}

void CbrRestrictedFeatureList::Restrict(const Settings& settings, bool restrictedKind, const FeatureId& feature,
                                        const std::vector<ValueId>& values, SiblingList& siblings)
{
    std::unique_ptr<AttributeValue> preferred;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (LeafFeature(**it) != feature.GetFeatureEnum())
            continue;
        int code = Settings::E_ABSENT;
        preferred = settings.GetAttributeValueCopy(**it, code);
        siblings.erase(it);
        break;
    }
    if (!preferred && feature.GetFeatureEnum() == FEATURE_KDRV_JOB_TYPE && Holds(values, kJobTypeNormalPrint))
        preferred = std::make_unique<OptionValue>(ValueId(kJobTypePersonalPrint));
    m_aRecords.push_back(std::make_shared<CbrRestrictedFeature>(
        feature, std::make_shared<std::vector<ValueId>>(values), std::move(preferred), restrictedKind));
}

void CbrRestrictedFeatureList::ReplaceWithJobTypeRestriction(const FeatureId& feature, const ValueId& value)
{
    m_aRecords.clear();
    m_aRecords.push_back(std::make_shared<CbrRestrictedFeature>(
        feature, std::make_shared<std::vector<ValueId>>(1, value), nullptr, true));
}

FeatureId CbrRestrictedFeatureList::GetFeature() const
{
    return m_aRecords.empty() ? FeatureId() : m_aRecords.front()->GetFeature();
}

std::vector<ValueId> CbrRestrictedFeatureList::GetRestrictedValues() const
{
    std::vector<ValueId> out;
    for (const Record& r : m_aRecords)
        if (r->IsRestrictedKind())
            out.insert(out.end(), r->GetValues().begin(), r->GetValues().end());
    return out;
}

bool CbrRestrictedFeatureList::IsSetEqual(const CbrRestrictedFeatureList& other) const
{
    struct Less {
        bool operator()(const Record& a, const Record& b) const { return a->LessThan(*b); }
    };
    const std::set<Record, Less> mine(m_aRecords.begin(), m_aRecords.end());
    const std::set<Record, Less> theirs(other.m_aRecords.begin(), other.m_aRecords.end());
    if (mine.size() != theirs.size())
        return false;
    return std::equal(mine.begin(), mine.end(), theirs.begin(),
                      [](const Record& a, const Record& b) { return a->IsEqual(*b); });
}
