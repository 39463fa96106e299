#include "modellib/constraintengine/conditions/MediaSizeConditions.h"

#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"

namespace {

constexpr DataModelIds::tagValueEnum kMixedSizesValue = static_cast<DataModelIds::tagValueEnum>(6732);

bool SameDimension(const Dimension& a, const Dimension& b)
{
    return Dimension::IsEquivalent(a, b, Dimension::UNITS_100THS_OF_MMS, 0, 0.499999);
}

// -1, 0 or 1 over a chain of dimension pairs, equivalent pairs passing on.
int CompareDimensions(std::initializer_list<std::pair<const Dimension*, const Dimension*>> pairs)
{
    for (const auto& [a, b] : pairs) {
        if (SameDimension(*a, *b))
            continue;
        return *a < *b ? -1 : 1;
    }
    return 0;
}

// -1, 0 or 1: the specialised features, then the interpreted treatment of
// unspecified.
int CompareCommon(const FeatureIdWithContext& a, const FeatureIdWithContext& b, int32_t ta, int32_t tb)
{
    if (a.LessThan(b))
        return -1;
    if (!a.IsEqual(b))
        return 1;
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

SharedPtr<FeatureIdWithContext> FeatureOrFallback(const SharedPtr<FeatureInfo>& state, uint32_t fallbackItem)
{
    if (state)
        return SharedPtr<FeatureIdWithContext>(new FeatureIdWithContext(state->GetFeatureIdWithContext()));
    return SharedPtr<FeatureIdWithContext>(
        new FeatureIdWithContext(FeatureId(DataModelIds::FEATURE_MEDIA_COL), ListOfValuesItemId(fallbackItem)));
}

// Whether 5001 (and 6732) join the set: "equal to ... or unspecified" and
// "not equal to ... and specified" both stand for the unspecified choice.
bool AddsUnspecified(DataModelIds::tagComparisonEnum comparison, ConditionOptions::TreatmentOfUnspecifiedEnum treatment)
{
    return (comparison == DataModelIds::EQUAL_TO && treatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
           (comparison == DataModelIds::NOT_EQUAL_TO && treatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

// The supported options of the feature, or null when every value counts.
std::unique_ptr<ValSet> SupportedOptions(const ICapabilitiesIntegrator* capabilities, const FeatureIdWithContext& feature)
{
    if (!capabilities)
        return nullptr;
    std::vector<ValueId> values;
    if (!capabilities->GetOptions(feature, values))
        return nullptr;
    return std::make_unique<ValSet>(values);
}

std::vector<DataModelIds::PageSizeTypeEnum> ExpandTypes(const std::vector<DataModelIds::PageSizeTypeEnum>& types)
{
    using namespace DataModelIds;
    std::vector<PageSizeTypeEnum> out;
    for (PageSizeTypeEnum type : types) {
        switch (type) {
        case PAGE_SIZE_TYPE_ANY_CUSTOM:
            out.insert(out.end(), {PAGE_SIZE_TYPE_KOVRA_CUSTOM, PAGE_SIZE_TYPE_TRANSIENT, PAGE_SIZE_TYPE_MS_CUSTOM});
            break;
        case PAGE_SIZE_TYPE_ANY_KOVRA_NAMED:
            out.insert(out.end(), {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE});
            break;
        case PAGE_SIZE_TYPE_ANY_KOVRA_OR_MS_NAMED:
            out.insert(out.end(), {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, PAGE_SIZE_TYPE_MS_STANDARD});
            break;
        case PAGE_SIZE_TYPE_ANY_STANDARD_SIZE:
            out.insert(out.end(), {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, PAGE_SIZE_TYPE_MS_STANDARD,
                                   PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES});
            break;
        default: out.push_back(type); break;
        }
    }
    return out;
}

}  // namespace

// ---- MediaSizeRangeCondition -------------------------------------------------------

MediaSizeRangeCondition::MediaSizeRangeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                                 const Dimension& minProcess, const Dimension& maxProcess,
                                                 const Dimension& minCrossProcess, const Dimension& maxCrossProcess,
                                                 MediaSizeRangeConditionHandler& handler,
                                                 const ConditionOptions& options, DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass), m_oMinProcess(minProcess),
      m_oMaxProcess(maxProcess), m_oMinCrossProcess(minCrossProcess), m_oMaxCrossProcess(maxCrossProcess),
      m_pHandler(&handler)
{
}

MediaSizeRangeCondition::MediaSizeRangeCondition(const MediaSizeRangeCondition& other) = default;
MediaSizeRangeCondition::~MediaSizeRangeCondition() = default;

void MediaSizeRangeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                         unsigned int& index, bool)
{
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterMediaSizeRangeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(*m_pFeature, m_eComparison, m_oMinProcess,
                                                                 m_oMaxProcess, m_oMinCrossProcess, m_oMaxCrossProcess,
                                                                 *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

bool MediaSizeRangeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (!MultiValueCondition::IsEqual(other))
        return false;
    const MediaSizeRangeCondition& o = static_cast<const MediaSizeRangeCondition&>(other);
    return CompareDimensions({{&m_oMinProcess, &o.m_oMinProcess},
                              {&m_oMaxProcess, &o.m_oMaxProcess},
                              {&m_oMinCrossProcess, &o.m_oMinCrossProcess},
                              {&m_oMaxCrossProcess, &o.m_oMaxCrossProcess}}) == 0;
}

bool MediaSizeRangeCondition::operator==(const MediaSizeRangeCondition& other) const
{
    return !(*this < other) && !(other < *this);
}

bool MediaSizeRangeCondition::operator<(const MediaSizeRangeCondition& other) const
{
    const int common = CompareCommon(*GetMediaSizeOptionFeature(), *other.GetMediaSizeOptionFeature(),
                                     m_pOptions->GetInterpretedTreatmentOfUnspecified(),
                                     other.m_pOptions->GetInterpretedTreatmentOfUnspecified());
    if (common != 0)
        return common < 0;
    return CompareDimensions({{&m_oMinProcess, &other.m_oMinProcess},
                              {&m_oMaxProcess, &other.m_oMaxProcess},
                              {&m_oMinCrossProcess, &other.m_oMinCrossProcess},
                              {&m_oMaxCrossProcess, &other.m_oMaxCrossProcess}}) < 0;
}

SharedPtr<FeatureIdWithContext> MediaSizeRangeCondition::GetMediaSizeOptionFeature() const
{
    return FeatureOrFallback(m_pFeatureInfo, 168);
}

// ---- MediaSizeTypeCondition ---------------------------------------------------------

MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                               const std::vector<DataModelIds::PageSizeTypeEnum>& types,
                                               MediaSizeTypeConditionHandler& handler, const ConditionOptions& options,
                                               DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass), m_aTypes(types), m_pHandler(&handler)
{
}

MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                               DataModelIds::PageSizeTypeEnum type,
                                               MediaSizeTypeConditionHandler& handler, const ConditionOptions& options,
                                               DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass), m_pHandler(&handler)
{
    if (type == DataModelIds::PAGE_SIZE_TYPE_ANY_CUSTOM)
        m_aTypes = {DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM, DataModelIds::PAGE_SIZE_TYPE_TRANSIENT,
                    DataModelIds::PAGE_SIZE_TYPE_MS_CUSTOM};
    else
        m_aTypes = {type};
}

MediaSizeTypeCondition::MediaSizeTypeCondition(const MediaSizeTypeCondition& other) = default;
MediaSizeTypeCondition::~MediaSizeTypeCondition() = default;

void MediaSizeTypeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                        unsigned int& index, bool)
{
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterMediaSizeTypeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeTypeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(
        new MediaSizeTypeCondition(*m_pFeature, m_eComparison, m_aTypes, *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

bool MediaSizeTypeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    return MultiValueCondition::IsEqual(other) && m_aTypes == static_cast<const MediaSizeTypeCondition&>(other).m_aTypes;
}

bool MediaSizeTypeCondition::operator==(const MediaSizeTypeCondition& other) const
{
    return !(*this < other) && !(other < *this);
}

bool MediaSizeTypeCondition::operator<(const MediaSizeTypeCondition& other) const
{
    const int common = CompareCommon(*GetMediaSizeOptionFeature(), *other.GetMediaSizeOptionFeature(),
                                     m_pOptions->GetInterpretedTreatmentOfUnspecified(),
                                     other.m_pOptions->GetInterpretedTreatmentOfUnspecified());
    if (common != 0)
        return common < 0;
    return m_aTypes < other.m_aTypes;
}

SharedPtr<FeatureIdWithContext> MediaSizeTypeCondition::GetMediaSizeOptionFeature() const
{
    return FeatureOrFallback(m_pFeatureInfo, 168);
}

// ---- TrayTypeCondition ------------------------------------------------------------------

TrayTypeCondition::TrayTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                     DataModelIds::tagValueEnum trayType, TrayMediaTypeHandler& handler,
                                     const ConditionOptions& options, DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass), m_eTrayType(trayType),
      m_pHandler(&handler)
{
}

TrayTypeCondition::TrayTypeCondition(const TrayTypeCondition& other) = default;
TrayTypeCondition::~TrayTypeCondition() = default;

void TrayTypeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                   bool)
{
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterTrayTypeCondition(*this);
}

SharedPtr<IConditionMkII> TrayTypeCondition::Clone() const { return SharedPtr<IConditionMkII>(new TrayTypeCondition(*this)); }

SharedPtr<IConditionMkII> TrayTypeCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(
        new TrayTypeCondition(*m_pFeature, m_eComparison, m_eTrayType, *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

bool TrayTypeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    return MultiValueCondition::IsEqual(other) && m_eTrayType == static_cast<const TrayTypeCondition&>(other).m_eTrayType;
}

bool TrayTypeCondition::operator==(const TrayTypeCondition& other) const { return !(*this < other) && !(other < *this); }

bool TrayTypeCondition::operator<(const TrayTypeCondition& other) const
{
    const int common = CompareCommon(*GetTrayFeature(), *other.GetTrayFeature(),
                                     m_pOptions->GetInterpretedTreatmentOfUnspecified(),
                                     other.m_pOptions->GetInterpretedTreatmentOfUnspecified());
    if (common != 0)
        return common < 0;
    return m_eTrayType < other.m_eTrayType;
}

SharedPtr<FeatureIdWithContext> TrayTypeCondition::GetTrayFeature() const { return FeatureOrFallback(m_pFeatureInfo, 193); }

// ---- the handlers ---------------------------------------------------------------------

MediaSizeRangeConditionHandler::MediaSizeRangeConditionHandler(PageSizeDictionary* dictionary,
                                                               const ICapabilitiesIntegrator* capabilities)
    : m_pDictionary(dictionary), m_pCapabilities(capabilities)
{
}

MediaSizeRangeConditionHandler::~MediaSizeRangeConditionHandler() = default;

void MediaSizeRangeConditionHandler::RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition)
{
    auto it = m_oEntries.find(&condition);
    if (it == m_oEntries.end()) {
        SharedPtr<ValSet> values(new ValSet());
        GetSupportedMediaSizesInRange(*condition.GetMediaSizeOptionFeature(), *values,
                                      condition.GetMinProcessDimension(), condition.GetMaxProcessDimension(),
                                      condition.GetMinCrossProcessDimension(), condition.GetMaxCrossProcessDimension());
        if (AddsUnspecified(condition.GetComparisonEnum(),
                            condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified())) {
            values->Add(ValueId(DataModelIds::VALUE_UNSPECIFIED));
            values->Add(ValueId(kMixedSizesValue));
        }
        m_aConditions.push_back(std::make_unique<MediaSizeRangeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace(m_aConditions.back().get(), values).first;
    }
    condition.SetValSet(it->second);
}

void MediaSizeRangeConditionHandler::GetSupportedMediaSizesInRange(const FeatureIdWithContext& optionFeature,
                                                                   ValSet& values, const Dimension& minProcess,
                                                                   const Dimension& maxProcess,
                                                                   const Dimension& minCrossProcess,
                                                                   const Dimension& maxCrossProcess)
{
    if (!m_pDictionary)
        return;
    const std::unique_ptr<ValSet> supported = SupportedOptions(m_pCapabilities, optionFeature);
    for (int32_t type = DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD;
         type <= DataModelIds::PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES; ++type) {
        for (const PageSizeDictionaryEntry* entry :
             m_pDictionary->GetPageSizeEntryRefs(static_cast<DataModelIds::PageSizeTypeEnum>(type))) {
            if (!entry || entry->IsFlaggedForDeletion())
                continue;
            if (supported && !supported->Contains(entry->GetValueId()))
                continue;
            const Dimension& length = entry->GetLength();
            const Dimension& width = entry->GetWidth();
            if (length >= minProcess && length <= maxProcess && width >= minCrossProcess && width <= maxCrossProcess)
                values.Add(entry->GetValueId());
        }
    }
}

MediaSizeTypeConditionHandler::MediaSizeTypeConditionHandler(PageSizeDictionary* dictionary,
                                                             const ICapabilitiesIntegrator* capabilities)
    : m_pDictionary(dictionary), m_pCapabilities(capabilities)
{
}

MediaSizeTypeConditionHandler::~MediaSizeTypeConditionHandler() = default;

void MediaSizeTypeConditionHandler::RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition)
{
    auto it = m_oEntries.find(&condition);
    if (it == m_oEntries.end()) {
        SharedPtr<ValSet> values(new ValSet());
        GetSupportedMediaSizesOfTypes(*condition.GetMediaSizeOptionFeature(), *values, condition.GetPageSizeTypes());
        if (AddsUnspecified(condition.GetComparisonEnum(),
                            condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified())) {
            values->Add(ValueId(DataModelIds::VALUE_UNSPECIFIED));
            values->Add(ValueId(kMixedSizesValue));
        }
        m_aConditions.push_back(std::make_unique<MediaSizeTypeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace(m_aConditions.back().get(), values).first;
    }
    condition.SetValSet(it->second);
}

void MediaSizeTypeConditionHandler::GetSupportedMediaSizesOfTypes(
    const FeatureIdWithContext& optionFeature, ValSet& values, const std::vector<DataModelIds::PageSizeTypeEnum>& types)
{
    if (!m_pDictionary)
        return;
    const std::unique_ptr<ValSet> supported = SupportedOptions(m_pCapabilities, optionFeature);
    for (DataModelIds::PageSizeTypeEnum type : ExpandTypes(types)) {
        for (const PageSizeDictionaryEntry* entry : m_pDictionary->GetPageSizeEntryRefs(type)) {
            if (!entry || entry->IsFlaggedForDeletion())
                continue;
            if (supported && !supported->Contains(entry->GetValueId()))
                continue;
            values.Add(entry->GetValueId());
        }
    }
}

TrayMediaTypeHandler::TrayMediaTypeHandler() = default;
TrayMediaTypeHandler::~TrayMediaTypeHandler() = default;

void TrayMediaTypeHandler::RegisterTrayTypeCondition(TrayTypeCondition& condition)
{
    auto it = m_oEntries.find(&condition);
    if (it == m_oEntries.end()) {
        SharedPtr<ValSet> values(new ValSet());
        GetTraysOfTypes(*condition.GetTrayFeature(), *values, condition.GetTrayType());
        if (AddsUnspecified(condition.GetComparisonEnum(),
                            condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified()))
            values->Add(ValueId(DataModelIds::VALUE_UNSPECIFIED));
        m_aConditions.push_back(std::make_unique<TrayTypeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace(m_aConditions.back().get(), values).first;
    }
    condition.SetValSet(it->second);
}

void TrayMediaTypeHandler::GetTraysOfTypes(const FeatureIdWithContext&, ValSet&, DataModelIds::tagValueEnum) {}
