/*
 * Keeps the value sets of media size range, media size type and tray type conditions in step with
 * the device capabilities. A condition is built with an empty set; Specialize or CloneSpecialized
 * binds it to a feature state and then registers it with its handler, which computes the matching
 * values and hands back a shared set. A handler keeps one entry for each distinct condition, so
 * conditions that compare equal get the same set. Change notifications later refill those set
 * objects in place, without a new registration. Conditions keep the address of their handler, so
 * the handler has to outlive their use of it.
 */
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"

#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// The size scans skip this value, as it has no single width and length. It enters a set through
// ApplyUnspecifiedRule, together with VALUE_UNSPECIFIED.
constexpr DataModelIds::tagValueEnum kMixedSizesValue = static_cast<DataModelIds::tagValueEnum>(6732);

bool SameDimension(const Dimension& a, const Dimension& b)
{
    // The same number in the same units rounds to the same number: most
    // pairs of bounds the handlers compare are such copies of one another.
    if (a.GetUnits() == b.GetUnits()) {
        const double value = a.GetValue(a.GetUnits()).GetDoubleValue();
        // The finite check leaves infinities to the general comparison below, since two equal
        // infinities would pass the == test; a NaN fails that test anyway.
        if (std::isfinite(value) && value == b.GetValue(b.GetUnits()).GetDoubleValue())
            return true;
    }
    // Also reached when the units agree but the numbers differ, because two slightly different
    // numbers can still be equivalent in hundredths of a millimetre.
    return Dimension::IsEquivalent(a, b, Dimension::UNITS_100THS_OF_MMS, 0, 0.499999);
}

// -1, 0 or 1 over a chain of dimension pairs, equivalent pairs passing on.
int CompareDimensions(std::initializer_list<std::pair<const Dimension*, const Dimension*>> pairs)
{
    for (const auto& [a, b] : pairs) {
        // Equivalence is tested before the order, so a difference that vanishes in rounding does
        // not decide the result. With pairs (100, 100) and (200, 300) in millimetres, the first
        // pair passes on and the second gives -1.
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
    // Reached for equal features only. Treatments 1 and 2 give -1, 2 and 1 give 1, and two equal
    // treatments give 0, which lets the caller go on to its own fields.
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

// The feature a condition's state stands for; before specialisation, a
// feature named in one context below the job level is that feature in that
// context, and any other is the fallback item of the media collection.
// Answers the state's own key, or `scratch` filled with the one made.
const FeatureIdWithContext& FeatureOrFallbackOf(const SharedPtr<FeatureInfo>& state,
                                                const SharedPtr<ConstrainableFeature>& feature, uint32_t fallbackItem,
                                                FeatureIdWithContext& scratch)
{
    if (state)
        return state->GetFeatureIdWithContext();
    // The feature has to be included in exactly one context without wildcards. The size test also
    // guarantees that front() below has an element to return.
    if (feature && feature->GetIncludeOrExcludeEnum() == DataModelIds::SET_INCLUDE && feature->GetContextSet() &&
        feature->GetContextSet()->GetSize() == 1 && !feature->GetContextSet()->HasWildcards()) {
        const FeatureIdWithContext& context = *feature->GetContextSet()->GetContexts().front();
        if (!context.IsFeatJob()) {
            scratch = FeatureIdWithContext(context, feature->GetFeatureId());
            return scratch;
        }
    }
    // The key is made from the media collection and the caller's item: 168 for both kinds of media
    // size condition, 193 for tray conditions. The answer then refers to scratch, so a second call
    // with the same scratch overwrites it.
    scratch = FeatureIdWithContext(FeatureId(DataModelIds::FEATURE_MEDIA_COL), ListOfValuesItemId(fallbackItem));
    return scratch;
}

// CompareCommon over the features of two conditions (FeatureOrFallbackOf
// of each): bound conditions compare their states' keys where they are.
int CompareConditionFeatures(const SharedPtr<FeatureInfo>& stateA, const SharedPtr<ConstrainableFeature>& featureA,
                             const SharedPtr<FeatureInfo>& stateB, const SharedPtr<ConstrainableFeature>& featureB,
                             uint32_t fallbackItem, int32_t ta, int32_t tb)
{
    if (stateA && stateB) {
        // One state stands for one feature: most conditions a handler keeps
        // test the same feature, and only their treatments are compared then.
        if (stateA.get() == stateB.get())
            return ta < tb ? -1 : (ta > tb ? 1 : 0);
        return CompareCommon(stateA->GetFeatureIdWithContext(), stateB->GetFeatureIdWithContext(), ta, tb);
    }
    // Two scratch keys are needed because both answers are in use during one comparison. With a
    // shared one, two unbound conditions would both refer to the last key made and their features
    // would look equal.
    FeatureIdWithContext mine;
    FeatureIdWithContext theirs;
    return CompareCommon(FeatureOrFallbackOf(stateA, featureA, fallbackItem, mine),
                         FeatureOrFallbackOf(stateB, featureB, fallbackItem, theirs), ta, tb);
}

SharedPtr<FeatureIdWithContext> FeatureOrFallback(const SharedPtr<FeatureInfo>& state,
                                                  const SharedPtr<ConstrainableFeature>& feature,
                                                  uint32_t fallbackItem)
{
    // The key may live in this local, so the result has to be a copy on the heap that the caller
    // can keep.
    FeatureIdWithContext scratch;
    return SharedPtr<FeatureIdWithContext>(
        new FeatureIdWithContext(FeatureOrFallbackOf(state, feature, fallbackItem, scratch)));
}

// Whether 5001 (and 6732) join the set: "equal to ... or unspecified" and
// "not equal to ... and specified" both stand for the unspecified choice.
bool AddsUnspecified(DataModelIds::tagComparisonEnum comparison, ConditionOptions::TreatmentOfUnspecifiedEnum treatment)
{
    // For NOT_EQUAL_TO the set lists the values to be ruled out, so unspecified must be in it for
    // an unspecified setting to fail. EQUAL_TO with AND_VALUE_IS_NOT_UNSPECIFIED gives false, and
    // unspecified stays out of the set.
    return (comparison == DataModelIds::EQUAL_TO && treatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
           (comparison == DataModelIds::NOT_EQUAL_TO && treatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

// Replaces group types by the concrete types they cover, because a page size is matched by its
// exact type. For example, ANY_KOVRA_NAMED followed by MS_STANDARD becomes KOVRA_STANDARD,
// KOVRA_ENVELOPE, MS_STANDARD. Overlapping groups leave duplicates in the result, which do no harm
// as the list is merely searched.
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
        // A type that is not one of the four groups stands for itself.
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

// Copying does not register the copy. RegisterMediaSizeRangeCondition relies on this when it makes
// the handler's own copy, which would otherwise register again from within the registration.
MediaSizeRangeCondition::MediaSizeRangeCondition(const MediaSizeRangeCondition& other) = default;
MediaSizeRangeCondition::MediaSizeRangeCondition(const MediaSizeRangeCondition& pattern,
                                                 const SharedPtr<FeatureInfo>& state)
    : MultiValueCondition(pattern, state, false), m_oMinProcess(pattern.m_oMinProcess), m_oMaxProcess(pattern.m_oMaxProcess),
      m_oMinCrossProcess(pattern.m_oMinCrossProcess), m_oMaxCrossProcess(pattern.m_oMaxCrossProcess),
      m_pHandler(pattern.m_pHandler)
{
}
MediaSizeRangeCondition::~MediaSizeRangeCondition() = default;

void MediaSizeRangeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                         unsigned int& index, bool)
{
    // Binding has to come before registering: the handler looks the condition up by its feature
    // and reads the supported values of that feature. An unbound condition would be filed under
    // its fallback key.
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterMediaSizeRangeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::CloneToPreSpecializeState() const
{
    // Goes through the public constructor, so the result has no feature state and an empty value
    // set. It gets a filled set when it is specialised and thereby registered again.
    return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(*m_pFeature, m_eComparison, m_oMinProcess,
                                                                 m_oMaxProcess, m_oMinCrossProcess, m_oMaxCrossProcess,
                                                                 *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                                    const FeatureInfoVector& states,
                                                                    unsigned int& index, bool flag) const
{
    // The code below makes a plain MediaSizeRangeCondition. For an object of a derived class that
    // would drop the derived part, so such an object takes the general path of the base class.
    if (typeid(*this) != typeid(MediaSizeRangeCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    MediaSizeRangeCondition* copy = new MediaSizeRangeCondition(*this, StateAt(states, index));
    // The shared pointer takes ownership at once, so the copy is freed if finishing or registering
    // it throws. The raw pointer remains for calls that need the concrete type.
    SharedPtr<IConditionMkII> result(copy);
    // A fresh copy starts from an empty value set (the handler fills it):
    // without a treatment of unspecified in the options, the set holds no
    // unspecified value.
    copy->FinishBoundCopy(*this, false, constraint, index);
    // Registering comes last, because the handler reads the finished condition's feature,
    // comparison and options to find or fill its set.
    m_pHandler->RegisterMediaSizeRangeCondition(*copy);
    return result;
}

bool MediaSizeRangeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    // The cast below relies on this call having answered false for a condition of another class.
    if (!MultiValueCondition::IsEqual(other))
        return false;
    const MediaSizeRangeCondition& o = static_cast<const MediaSizeRangeCondition&>(other);
    return CompareDimensions({{&m_oMinProcess, &o.m_oMinProcess},
                              {&m_oMaxProcess, &o.m_oMaxProcess},
                              {&m_oMinCrossProcess, &o.m_oMinCrossProcess},
                              {&m_oMaxCrossProcess, &o.m_oMaxCrossProcess}}) == 0;
}

// Equality follows from operator<, so it means the same feature, the same interpreted treatment of
// unspecified and equivalent bounds. It is a different test from IsEqual, which asks the base
// class first.
bool MediaSizeRangeCondition::operator==(const MediaSizeRangeCondition& other) const
{
    return !(*this < other) && !(other < *this);
}

// Orders by feature, then by interpreted treatment, then by the four bounds. The handler's entries
// depend on this order, so whatever it reads must not change in a condition that serves as a key
// there. Two conditions alike but for maximum process dimensions of 200 mm and 300 mm sort with
// the 200 mm one first.
bool MediaSizeRangeCondition::operator<(const MediaSizeRangeCondition& other) const
{
    // The features compared where they are: no copy of either.
    const int common = CompareConditionFeatures(m_pFeatureInfo, m_pFeature, other.m_pFeatureInfo, other.m_pFeature, 168,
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
    return FeatureOrFallback(m_pFeatureInfo, m_pFeature, 168);
}

// Spares the copy made by the overload above. The reference points either into the bound feature
// state or to scratch, so it must not be used after either is gone or after scratch is filled
// again.
const FeatureIdWithContext& MediaSizeRangeCondition::GetMediaSizeOptionFeature(FeatureIdWithContext& scratch) const
{
    return FeatureOrFallbackOf(m_pFeatureInfo, m_pFeature, 168, scratch);
}

// ---- MediaSizeTypeCondition ---------------------------------------------------------

MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                               const std::vector<DataModelIds::PageSizeTypeEnum>& types,
                                               MediaSizeTypeConditionHandler& handler, const ConditionOptions& options,
                                               DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass),
      m_pTypes(new std::vector<DataModelIds::PageSizeTypeEnum>(types)), m_pHandler(&handler)
{
}

// Only ANY_CUSTOM is expanded here; another group, such as ANY_STANDARD_SIZE, is stored as a
// single element and expanded when the handler fills the set. A condition made with ANY_CUSTOM
// therefore has the same type list as one given the three custom types in this order.
MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                                               DataModelIds::PageSizeTypeEnum type,
                                               MediaSizeTypeConditionHandler& handler, const ConditionOptions& options,
                                               DerivedClassEnum derivedClass)
    : MultiValueCondition(feature, comparison, ValSet(), options, derivedClass), m_pHandler(&handler)
{
    using Types = std::vector<DataModelIds::PageSizeTypeEnum>;
    if (type == DataModelIds::PAGE_SIZE_TYPE_ANY_CUSTOM)
        m_pTypes = SharedPtr<const Types>(new Types{DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM,
                                                    DataModelIds::PAGE_SIZE_TYPE_TRANSIENT,
                                                    DataModelIds::PAGE_SIZE_TYPE_MS_CUSTOM});
    else
        m_pTypes = SharedPtr<const Types>(new Types{type});
}

MediaSizeTypeCondition::MediaSizeTypeCondition(const MediaSizeTypeCondition& other) = default;
// The bound copy shares the pattern's type list instead of copying it. That works because the list
// is const: no condition can change it under another.
MediaSizeTypeCondition::MediaSizeTypeCondition(const MediaSizeTypeCondition& pattern,
                                               const SharedPtr<FeatureInfo>& state)
    : MultiValueCondition(pattern, state, false), m_pTypes(pattern.m_pTypes), m_pHandler(pattern.m_pHandler)
{
}
MediaSizeTypeCondition::~MediaSizeTypeCondition() = default;

void MediaSizeTypeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                        unsigned int& index, bool)
{
    // The state is bound first, since registration files the condition under the feature of that
    // state.
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterMediaSizeTypeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeTypeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::CloneToPreSpecializeState() const
{
    // Passes the stored list to the vector constructor, which takes it as it stands. A list
    // already expanded from ANY_CUSTOM is thus kept and not expanded a second time.
    return SharedPtr<IConditionMkII>(
        new MediaSizeTypeCondition(*m_pFeature, m_eComparison, *m_pTypes, *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                                   const FeatureInfoVector& states,
                                                                   unsigned int& index, bool flag) const
{
    // As with ranges, an object of a derived class must not be cut down to this class, so it is
    // left to the base implementation.
    if (typeid(*this) != typeid(MediaSizeTypeCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    MediaSizeTypeCondition* copy = new MediaSizeTypeCondition(*this, StateAt(states, index));
    SharedPtr<IConditionMkII> result(copy);
    // A fresh copy starts from an empty value set (the handler fills it):
    // without a treatment of unspecified in the options, the set holds no
    // unspecified value.
    copy->FinishBoundCopy(*this, false, constraint, index);
    m_pHandler->RegisterMediaSizeTypeCondition(*copy);
    return result;
}

bool MediaSizeTypeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    // The lists are compared element by element, so the same types in another order make the
    // conditions unequal.
    return MultiValueCondition::IsEqual(other) && *m_pTypes == *static_cast<const MediaSizeTypeCondition&>(other).m_pTypes;
}

bool MediaSizeTypeCondition::operator==(const MediaSizeTypeCondition& other) const
{
    return !(*this < other) && !(other < *this);
}

bool MediaSizeTypeCondition::operator<(const MediaSizeTypeCondition& other) const
{
    // The features compared where they are: no copy of either.
    const int common = CompareConditionFeatures(m_pFeatureInfo, m_pFeature, other.m_pFeatureInfo, other.m_pFeature, 168,
                                                m_pOptions->GetInterpretedTreatmentOfUnspecified(),
                                                other.m_pOptions->GetInterpretedTreatmentOfUnspecified());
    if (common != 0)
        return common < 0;
    // This is the lexicographic order of vectors: the first differing type decides, and a list
    // that is the beginning of the other sorts first. The same types in another order get a
    // separate handler entry, although the sizes found are the same.
    return *m_pTypes < *other.m_pTypes;
}

SharedPtr<FeatureIdWithContext> MediaSizeTypeCondition::GetMediaSizeOptionFeature() const
{
    return FeatureOrFallback(m_pFeatureInfo, m_pFeature, 168);
}

const FeatureIdWithContext& MediaSizeTypeCondition::GetMediaSizeOptionFeature(FeatureIdWithContext& scratch) const
{
    return FeatureOrFallbackOf(m_pFeatureInfo, m_pFeature, 168, scratch);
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
TrayTypeCondition::TrayTypeCondition(const TrayTypeCondition& pattern, const SharedPtr<FeatureInfo>& state)
    : MultiValueCondition(pattern, state, false), m_eTrayType(pattern.m_eTrayType), m_pHandler(pattern.m_pHandler)
{
}
TrayTypeCondition::~TrayTypeCondition() = default;

void TrayTypeCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                   bool)
{
    // Binding comes first here too, as the handler reads the trays offered for the bound feature.
    SpecializeMultiValue(constraint, states, index);
    m_pHandler->RegisterTrayTypeCondition(*this);
}

SharedPtr<IConditionMkII> TrayTypeCondition::Clone() const { return SharedPtr<IConditionMkII>(new TrayTypeCondition(*this)); }

SharedPtr<IConditionMkII> TrayTypeCondition::CloneToPreSpecializeState() const
{
    // The new condition carries the tray type and options but no state and no trays. Specialising
    // it registers it and supplies the set.
    return SharedPtr<IConditionMkII>(
        new TrayTypeCondition(*m_pFeature, m_eComparison, m_eTrayType, *m_pHandler, *m_pOptions, GetDerivedClassEnum()));
}

SharedPtr<IConditionMkII> TrayTypeCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                              const FeatureInfoVector& states, unsigned int& index,
                                                              bool flag) const
{
    if (typeid(*this) != typeid(TrayTypeCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    TrayTypeCondition* copy = new TrayTypeCondition(*this, StateAt(states, index));
    SharedPtr<IConditionMkII> result(copy);
    // A fresh copy starts from an empty value set (the handler fills it):
    // without a treatment of unspecified in the options, the set holds no
    // unspecified value.
    copy->FinishBoundCopy(*this, false, constraint, index);
    // Replaces the copy's own empty set by the handler's shared one, so it has to follow
    // FinishBoundCopy.
    m_pHandler->RegisterTrayTypeCondition(*copy);
    return result;
}

bool TrayTypeCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    return MultiValueCondition::IsEqual(other) && m_eTrayType == static_cast<const TrayTypeCondition&>(other).m_eTrayType;
}

bool TrayTypeCondition::operator==(const TrayTypeCondition& other) const { return !(*this < other) && !(other < *this); }

// The tray type decides only between conditions with the same feature and treatment. Equal
// conditions in this order share one entry in TrayMediaTypeHandler.
bool TrayTypeCondition::operator<(const TrayTypeCondition& other) const
{
    const int common = CompareConditionFeatures(m_pFeatureInfo, m_pFeature, other.m_pFeatureInfo, other.m_pFeature, 193,
                                                m_pOptions->GetInterpretedTreatmentOfUnspecified(),
                                                other.m_pOptions->GetInterpretedTreatmentOfUnspecified());
    if (common != 0)
        return common < 0;
    return m_eTrayType < other.m_eTrayType;
}

SharedPtr<FeatureIdWithContext> TrayTypeCondition::GetTrayFeature() const { return FeatureOrFallback(m_pFeatureInfo, m_pFeature, 193); }

const FeatureIdWithContext& TrayTypeCondition::GetTrayFeature(FeatureIdWithContext& scratch) const
{
    return FeatureOrFallbackOf(m_pFeatureInfo, m_pFeature, 193, scratch);
}

// ---- the handlers ---------------------------------------------------------------------

namespace {

// A current tray with this value leaves the effective media type as it is; see
// UpdateEffectiveMediaTypeToReflectTrayChange.
constexpr DataModelIds::tagValueEnum kUseReadyTray = static_cast<DataModelIds::tagValueEnum>(9287);
const SettingsInstanceId kCapabilitiesInstance(DataModelIds::SETTINGS_CAPABILITIES);
const SettingsInstanceId kCurrentInstance(DataModelIds::SETTINGS_CURRENT);

// Pushes the features in the order given, outermost first, so MEDIA_COL followed by INPUT_TRAY
// names the input tray within the media collection.
FeatureIdWithContext FeaturePath(std::initializer_list<DataModelIds::tagFeatureEnum> features)
{
    FeatureIdWithContext path;
    for (DataModelIds::tagFeatureEnum feature : features)
        path.PushFeature(FeatureId(feature));
    return path;
}

// A setting of a notification as a feature path (capability entries become
// their features).
FeatureIdWithContext AsFeaturePath(const SettingIdWithContext& setting)
{
    // The entries keep their order, and list items stay list items. A capability entry is reduced
    // to the feature it belongs to, which lets a capability change be compared with the feature
    // path of a condition.
    FeatureIdWithContext path;
    for (const auto& entry : setting) {
        switch (entry->GetAttributeIdType()) {
        case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
            path.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*entry));
            break;
        case AttributeId::E_FEATURE_ID:
            path.PushFeature(static_cast<const FeatureId&>(*entry));
            break;
        default:
            // The cast relies on every other kind of entry being a SettingId, which can name its
            // feature.
            path.PushFeature(FeatureId(static_cast<const SettingId&>(*entry).GetFeatureEnum()));
            break;
        }
    }
    return path;
}

// List items are ignored, so a change reported for one item of a collection also matches
// conditions bound to another item of it. Their sets are refilled as well, each from its own
// feature.
bool SamePath(const FeatureIdWithContext& a, const FeatureIdWithContext& b)
{
    return a.IsEqualIgnoringListOfValuesItemIds(b);
}

// A at least B, or at most B, with equivalence in whole millimetres.
bool AtLeast(const Dimension& a, const Dimension& b)
{
    // The equivalence test widens the limit by rounding: a width of 215.9 mm passes a lower bound
    // of 216 mm, as the two are the same in whole millimetres.
    return a > b || Dimension::IsEquivalent(a, b, Dimension::UNITS_MMS, 0, 0.499999);
}
bool AtMost(const Dimension& a, const Dimension& b)
{
    return a < b || Dimension::IsEquivalent(a, b, Dimension::UNITS_MMS, 0, 0.499999);
}
bool Between(const Dimension& d, const Dimension& low, const Dimension& high)
{
    // Both ends count as inside, each with the slack of the rounding. A low bound well above the
    // high one matches nothing.
    return AtLeast(d, low) && AtMost(d, high);
}

// Adds to what a scan has found and removes nothing. The scans leave out unspecified even if the
// device lists it, so whether a set contains it depends on the condition alone.
void ApplyUnspecifiedRule(const MultiValueCondition& condition, ValSet& values, bool withMixedSizes)
{
    if (!AddsUnspecified(condition.GetComparisonEnum(),
                         condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified()))
        return;
    values.Add(ValueId(DataModelIds::VALUE_UNSPECIFIED));
    // Set for the two size handlers; tray sets take the unspecified value alone.
    if (withMixedSizes)
        values.Add(ValueId(kMixedSizesValue));
}

template <class Visit>
void ForEachFeatureChange(const INotification& notification, Visit&& visit)
{
    // Only a bundle is looked into. A notification of another kind, even a single feature change
    // outside a bundle, causes no visit, and other items within a bundle are passed over.
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (const SharedPtr<Notification>& item : bundle->GetNotificationSet())
        if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get()))
            visit(*change);
}

}  // namespace

// Handlers are set up in one of two ways: with application services, or with a page size
// dictionary and fixed capabilities. Where m_pApplication is set, the sizes come from it and the
// dictionary pointer is not consulted.
MediaConditionHandlerBase::MediaConditionHandlerBase(ApplicationFeatureServicesBase* services,
                                                     PageSizeDictionary* dictionary,
                                                     const ICapabilitiesIntegrator* capabilities)
    : m_pApplication(services), m_pDictionary(dictionary), m_pFixedCapabilities(capabilities)
{
}

MediaConditionHandlerBase::~MediaConditionHandlerBase() = default;

void MediaConditionHandlerBase::IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces)
{
    // Held answers are recognised by the address of their source and a change count. A new source
    // could repeat both by chance, so answers from the earlier one are dropped here.
    m_aHeldOptions.clear();
    m_pIntegrator = &interfaces;
    m_pCapabilities = &interfaces.GetCapabilitiesIntegrator();
}

void MediaConditionHandlerBase::UpdateCurrentSettings(FeatureServices& services) { m_pFeatureServices = &services; }

// Answers the values offered for a feature: the options from the capabilities or, without
// capabilities, the page sizes of the dictionary that are not flagged for deletion. The list comes
// as a shared pointer, so a caller can go on reading it even if the held entries are cleared or
// replaced meanwhile.
std::shared_ptr<const std::vector<ValueId>> MediaConditionHandlerBase::SupportedValues(
    const FeatureIdWithContext& feature)
{
    if (const ICapabilitiesIntegrator* capabilities = Capabilities()) {
        // Only answers the capabilities manager's change count covers are
        // held.
        const CapabilitiesManager* manager = CapabilitiesManager::CountingManagerFor(capabilities, feature);
        // The pointer leads into m_aHeldOptions and must not be used after entries are added or
        // cleared, which is why the search is a function that can be repeated.
        auto find = [&]() -> HeldOptions* {
            for (HeldOptions& entry : m_aHeldOptions)
                if (entry.feature.IsEqual(feature))
                    return &entry;
            return nullptr;
        };
        // A held answer is used if the feature, the source and the change count all agree. An
        // entry whose source was set to null cannot match, since capabilities is not null here.
        if (manager)
            if (const HeldOptions* held = find();
                held && held->source == capabilities && held->count == manager->GetCapabilitiesChangeCount())
                return held->values;
        // The count is taken before the read so that a change during the read shows up. If it is 7
        // before and 8 after, the values go to this caller but are not held, and an existing entry
        // is marked stale.
        const uint64_t count = manager ? manager->GetCapabilitiesChangeCount() : 0;
        auto values = std::make_shared<std::vector<ValueId>>();
        capabilities->GetOptions(feature, *values);
        // Without a counting manager there is no way to tell when an answer goes out of date, so
        // it is read anew each time.
        if (!manager)
            return values;
        // Looked up again: the read may have reached this handler.
        HeldOptions* held = find();
        if (manager->GetCapabilitiesChangeCount() != count) {
            // A read that changed the capabilities is read again next time.
            if (held)
                held->source = nullptr;
            return values;
        }
        if (!held) {
            // A handler asks for a few dozen contexts at most; a longer list
            // is started anew.
            if (m_aHeldOptions.size() >= 32)
                m_aHeldOptions.clear();
            held = &m_aHeldOptions.emplace_back();
            held->feature = feature;
        }
        held->source = capabilities;
        held->count = count;
        held->values = values;
        return values;
    }
    auto values = std::make_shared<std::vector<ValueId>>();
    // The dictionary stands in until capabilities are known. With neither, the answer is an empty
    // list, not a null pointer.
    PageSizeDictionary* dictionary = m_pApplication ? m_pApplication->GetPageSizeDictionary(true) : m_pDictionary;
    if (!dictionary)
        return values;
    // Walks the types as integers, both ends included, and so relies on the enumerators between
    // them having consecutive values.
    for (int32_t type = DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD;
         type <= DataModelIds::PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES; ++type)
        for (const PageSizeDictionaryEntry* entry :
             dictionary->GetPageSizeEntryRefs(static_cast<DataModelIds::PageSizeTypeEnum>(type)))
            if (entry && !entry->IsFlaggedForDeletion())
                values->push_back(entry->GetValueId());
    return values;
}

// The three results are written only when the answer is true. Callers pass an uninitialised type,
// so they must test the answer before reading it.
bool MediaConditionHandlerBase::LookUpPageSize(const ValueId& value, Dimension& width, Dimension& length,
                                               DataModelIds::PageSizeTypeEnum& type) const
{
    if (m_pApplication) {
        // An unknown value would resolve to Letter: it has no size here.
        if (!m_pApplication->IsPageSizeKnown(value))
            return false;
        const PageSize size = m_pApplication->GetPageSizeForValue(value);
        if (!size.HasEntry())
            return false;
        width = size.GetWidth();
        length = size.GetLength();
        type = size.GetType();
        return true;
    }
    // Existence is checked first, so that GetPageSizeEntryRef is asked only for a value that has
    // an entry to refer to.
    if (!m_pDictionary || !m_pDictionary->Exists(value))
        return false;
    const PageSizeDictionaryEntry& entry = m_pDictionary->GetPageSizeEntryRef(value);
    // An entry flagged for deletion counts as having no size, in line with SupportedValues, which
    // leaves such entries out of its list.
    if (entry.IsFlaggedForDeletion())
        return false;
    width = entry.GetWidth();
    length = entry.GetLength();
    type = entry.GetType();
    return true;
}

// ---- MediaSizeRangeConditionHandler ------------------------------------------------

MediaSizeRangeConditionHandler::MediaSizeRangeConditionHandler(ApplicationFeatureServicesBase* services)
    : MediaConditionHandlerBase(services, nullptr, nullptr)
{
}

MediaSizeRangeConditionHandler::MediaSizeRangeConditionHandler(PageSizeDictionary* dictionary,
                                                               const ICapabilitiesIntegrator* capabilities)
    : MediaConditionHandlerBase(nullptr, dictionary, capabilities)
{
}

MediaSizeRangeConditionHandler::~MediaSizeRangeConditionHandler() = default;

void MediaSizeRangeConditionHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    // Asks for value changes of the media size option in the capabilities. They arrive in
    // ProcessNotification, which refills the entries whose feature path matches.
    observers.RegisterObserver(*this, kCapabilitiesInstance,
                               FeaturePath({DataModelIds::FEATURE_ANY, DataModelIds::FEATURE_MEDIA_COL,
                                            DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                               DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void MediaSizeRangeConditionHandler::ProcessNotification(const INotification& notification, unsigned)
{
    // Without entries there is no set to recompute.
    if (m_oEntries.empty())
        return;
    ForEachFeatureChange(notification, [this](const FeatureChangeNotification& change) {
        UpdateRegisteredMediaSizeRangeConditions(AsFeaturePath(change.GetSettingIdWithContext()));
    });
}

void MediaSizeRangeConditionHandler::Fill(const MediaSizeRangeCondition& condition, ValSet& values)
{
    // Assigns to the existing set and does not make a new one: the registered conditions were
    // given this very object, and a replacement would leave them with the old values. Clearing
    // first also removes sizes that the device no longer offers.
    values = ValSet();
    FeatureIdWithContext scratch;
    GetSupportedMediaSizesInRange(condition.GetMediaSizeOptionFeature(scratch), values, condition.GetMinProcessDimension(),
                                  condition.GetMaxProcessDimension(), condition.GetMinCrossProcessDimension(),
                                  condition.GetMaxCrossProcessDimension());
    // Comes after the clearing above, which would otherwise wipe out the unspecified and mixed
    // sizes values.
    ApplyUnspecifiedRule(condition, values, true);
}

void MediaSizeRangeConditionHandler::RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition)
{
    // One search: the place found takes a new entry.
    auto it = m_oEntries.lower_bound(&condition);
    // lower_bound gives the first entry that does not sort before the condition. If the condition
    // does not sort before that entry either, the two are equal and the existing set is used
    // without a scan.
    if (it == m_oEntries.end() || m_oEntries.key_comp()(&condition, it->first)) {
        SharedPtr<ValSet> values(new ValSet());
        // The set is filled before anything is stored, so an exception during the scan leaves no
        // entry with a partly filled set.
        Fill(condition, *values);
        // The handler keeps a copy of its own because the caller's condition may be gone when a
        // notification arrives. The map is keyed by plain pointers; holding each copy through a
        // unique_ptr keeps its address unchanged while the vector grows.
        m_aConditions.push_back(std::make_unique<MediaSizeRangeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace_hint(it, m_aConditions.back().get(), values);
    }
    condition.SetValSet(it->second);
}

void MediaSizeRangeConditionHandler::UpdateRegisteredMediaSizeRangeConditions(const FeatureIdWithContext& optionFeature)
{
    // Each condition's feature compared where it is: no copy of it.
    FeatureIdWithContext scratch;
    // One scratch serves the whole loop, as each key is compared before the next is made. Only the
    // contents of the sets change here, so the order of the map is not disturbed.
    for (auto& [condition, values] : m_oEntries)
        if (SamePath(condition->GetMediaSizeOptionFeature(scratch), optionFeature))
            Fill(*condition, *values);
}

// Adds the matching sizes to values without clearing it first; Fill does the clearing.
void MediaSizeRangeConditionHandler::GetSupportedMediaSizesInRange(const FeatureIdWithContext& optionFeature,
                                                                   ValSet& values, const Dimension& minProcess,
                                                                   const Dimension& maxProcess,
                                                                   const Dimension& minCrossProcess,
                                                                   const Dimension& maxCrossProcess)
{
    const std::shared_ptr<const std::vector<ValueId>> supported = SupportedValues(optionFeature);
    for (const ValueId& value : *supported) {
        if (value.GetValueEnum() == kMixedSizesValue || value.GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED)
            continue;
        Dimension width, length;
        DataModelIds::PageSizeTypeEnum type;
        // A value that cannot be resolved to a width and a length is left out, whatever the
        // bounds.
        if (!LookUpPageSize(value, width, length, type))
            continue;
        // A sheet fits if it lies within the bounds in either orientation, with both sides tested
        // in the same one. Take process bounds of 200 to 220 mm, cross-process bounds of 270 to
        // 300 mm and a sheet 297 mm wide and 210 mm long: the first test fails on the width, the
        // second accepts both sides.
        if ((Between(width, minProcess, maxProcess) && Between(length, minCrossProcess, maxCrossProcess)) ||
            (Between(width, minCrossProcess, maxCrossProcess) && Between(length, minProcess, maxProcess)))
            values.Add(value);
    }
}

// ---- MediaSizeTypeConditionHandler -------------------------------------------------

MediaSizeTypeConditionHandler::MediaSizeTypeConditionHandler(ApplicationFeatureServicesBase* services)
    : MediaConditionHandlerBase(services, nullptr, nullptr)
{
}

MediaSizeTypeConditionHandler::MediaSizeTypeConditionHandler(PageSizeDictionary* dictionary,
                                                             const ICapabilitiesIntegrator* capabilities)
    : MediaConditionHandlerBase(nullptr, dictionary, capabilities)
{
}

MediaSizeTypeConditionHandler::~MediaSizeTypeConditionHandler() = default;

void MediaSizeTypeConditionHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    // The same registration as for size ranges. A change of the offered sizes can alter which
    // sizes of a type are available, even though the types in the conditions stay the same.
    observers.RegisterObserver(*this, kCapabilitiesInstance,
                               FeaturePath({DataModelIds::FEATURE_ANY, DataModelIds::FEATURE_MEDIA_COL,
                                            DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                               DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void MediaSizeTypeConditionHandler::ProcessNotification(const INotification& notification, unsigned)
{
    // Without entries there is no set to recompute.
    if (m_oEntries.empty())
        return;
    ForEachFeatureChange(notification, [this](const FeatureChangeNotification& change) {
        UpdateRegisteredMediaSizeTypeConditions(AsFeaturePath(change.GetSettingIdWithContext()));
    });
}

void MediaSizeTypeConditionHandler::Fill(const MediaSizeTypeCondition& condition, ValSet& values)
{
    // The set object is kept and only its contents are replaced, since registered conditions share
    // it.
    values = ValSet();
    FeatureIdWithContext scratch;
    GetSupportedMediaSizesOfTypes(condition.GetMediaSizeOptionFeature(scratch), values, condition.GetPageSizeTypes());
    ApplyUnspecifiedRule(condition, values, true);
}

void MediaSizeTypeConditionHandler::RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition)
{
    // One search: the place found takes a new entry.
    auto it = m_oEntries.lower_bound(&condition);
    // An entry is added only if no equal condition is known. A second condition with the same
    // feature, treatment and type list receives the first one's set.
    if (it == m_oEntries.end() || m_oEntries.key_comp()(&condition, it->first)) {
        SharedPtr<ValSet> values(new ValSet());
        Fill(condition, *values);
        // This copy serves as the key of the entry and as the source for later refills,
        // independent of how long the caller's condition lives.
        m_aConditions.push_back(std::make_unique<MediaSizeTypeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace_hint(it, m_aConditions.back().get(), values);
    }
    condition.SetValSet(it->second);
}

void MediaSizeTypeConditionHandler::UpdateRegisteredMediaSizeTypeConditions(const FeatureIdWithContext& optionFeature)
{
    // Each condition's feature compared where it is: no copy of it.
    FeatureIdWithContext scratch;
    for (auto& [condition, values] : m_oEntries)
        if (SamePath(condition->GetMediaSizeOptionFeature(scratch), optionFeature))
            Fill(*condition, *values);
}

void MediaSizeTypeConditionHandler::GetSupportedMediaSizesOfTypes(
    const FeatureIdWithContext& optionFeature, ValSet& values, const std::vector<DataModelIds::PageSizeTypeEnum>& types)
{
    // Expanded once before the loop, so each size needs just a search for its own concrete type.
    // An empty list of types matches no size.
    const std::vector<DataModelIds::PageSizeTypeEnum> expanded = ExpandTypes(types);
    const std::shared_ptr<const std::vector<ValueId>> supported = SupportedValues(optionFeature);
    for (const ValueId& value : *supported) {
        if (value.GetValueEnum() == kMixedSizesValue || value.GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED)
            continue;
        Dimension width, length;
        DataModelIds::PageSizeTypeEnum type;
        // The order of the two tests matters: type has no value until LookUpPageSize has answered
        // true.
        if (LookUpPageSize(value, width, length, type) &&
            std::find(expanded.begin(), expanded.end(), type) != expanded.end())
            values.Add(value);
    }
}

// ---- TrayMediaTypeHandler ----------------------------------------------------------

TrayMediaTypeHandler::TrayMediaTypeHandler(ApplicationFeatureServicesBase* services)
    : MediaConditionHandlerBase(services, nullptr, nullptr)
{
}

TrayMediaTypeHandler::~TrayMediaTypeHandler() = default;

void TrayMediaTypeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    // Watches the media type in the capabilities, not the trays themselves. A change of it leads
    // to the trays being refreshed and the tray sets being refilled.
    observers.RegisterObserver(*this, kCapabilitiesInstance,
                               FeaturePath({DataModelIds::FEATURE_KDRV_EFFECTIVE_COL, DataModelIds::FEATURE_MEDIA_COL,
                                            DataModelIds::FEATURE_MEDIA_TYPE}),
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                               DataModelIds::OBSERVER_PRIORITY_DELAYED);
}

void TrayMediaTypeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // This registration is temporary: ProcessNotification withdraws it after the first change of
    // the input tray. The path, change id and priority given there have to stay the same as these.
    observers.RegisterObserver(*this, kCurrentInstance,
                               FeaturePath({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_INPUT_TRAY}),
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                               DataModelIds::OBSERVER_PRIORITY_DELAYED);
}

void TrayMediaTypeHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const FeatureIdWithContext outputType = FeaturePath(
        {DataModelIds::FEATURE_KDRV_EFFECTIVE_COL, DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_MEDIA_TYPE});
    const FeatureIdWithContext inputTray =
        FeaturePath({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_INPUT_TRAY});
    ForEachFeatureChange(notification, [&](const FeatureChangeNotification& change) {
        const FeatureIdWithContext path = AsFeaturePath(change.GetSettingIdWithContext());
        if (SamePath(path, outputType)) {
            UpdateTraysCapabilitiesWithMediaTypes();
        } else if (SamePath(path, inputTray) && m_bFollowInputTray) {
            // Runs for the first tray change only. If one bundle holds two tray changes, the
            // second finds the flag cleared and is ignored. The flag is cleared even if the new
            // tray led to no change of the media type.
            UpdateEffectiveMediaTypeToReflectTrayChange();
            // Following the tray is a one-time step; the capability
            // registration stays, so the tray conditions keep up with the
            // device.
            m_bFollowInputTray = false;
            // The services are known once UpdateCurrentSettings has been called. Without them
            // nothing is unregistered, but the cleared flag still keeps later tray changes from
            // having an effect.
            if (m_pFeatureServices)
                m_pFeatureServices->UnregisterObserver(*this, kCurrentInstance, inputTray,
                                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                                       DataModelIds::OBSERVER_PRIORITY_DELAYED);
        }
    });
}

void TrayMediaTypeHandler::UpdateTraysCapabilitiesWithMediaTypes()
{
    // The refresh comes first because refilling asks the application whether a tray value names a
    // media type, and the sets should reflect the refreshed trays.
    if (m_pApplication)
        m_pApplication->RefreshTrays();
    UpdateRegisteredTrayTypeConditions(
        FeaturePath({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_INPUT_TRAY}));
}

void TrayMediaTypeHandler::UpdateEffectiveMediaTypeToReflectTrayChange()
{
    // Reading the tray needs the feature services and interpreting it needs the application, so
    // nothing is done until both are there.
    if (!m_pFeatureServices || !m_pApplication)
        return;
    const ValueId tray = m_pFeatureServices->GetFeatures()
                             .GetOptionFeature(FeaturePath({DataModelIds::FEATURE_MEDIA_COL,
                                                            DataModelIds::FEATURE_INPUT_TRAY}))
                             .GetValue();
    // Only a tray value that names a media type can tell which type to set. For other trays the
    // effective media type stays as it was.
    if (tray.GetValueEnum() == kUseReadyTray || !m_pApplication->IsTrayValueAMediaTypeName(tray))
        return;
    m_pFeatureServices
        ->GetOptionFeature(FeaturePath({DataModelIds::FEATURE_KDRV_EFFECTIVE_COL, DataModelIds::FEATURE_MEDIA_COL,
                                        DataModelIds::FEATURE_MEDIA_TYPE}))
        .SetValue(ValueId(m_pApplication->GetMediaTypeForTrayValue(tray)), true, false);
}

void TrayMediaTypeHandler::Fill(const TrayTypeCondition& condition, ValSet& values)
{
    values = ValSet();
    FeatureIdWithContext scratch;
    GetTraysOfTypes(condition.GetTrayFeature(scratch), values, condition.GetTrayType());
    // Mixed sizes has no meaning for trays, hence the false.
    ApplyUnspecifiedRule(condition, values, false);
}

void TrayMediaTypeHandler::RegisterTrayTypeCondition(TrayTypeCondition& condition)
{
    // One search: the place found takes a new entry.
    auto it = m_oEntries.lower_bound(&condition);
    // As with sizes, equal conditions share one entry. Here the tray type is part of the
    // comparison, so types 0 and 1 on the same feature have separate sets.
    if (it == m_oEntries.end() || m_oEntries.key_comp()(&condition, it->first)) {
        SharedPtr<ValSet> values(new ValSet());
        Fill(condition, *values);
        m_aConditions.push_back(std::make_unique<TrayTypeCondition>(condition));
        m_aConditions.back()->SetValSet(values);
        it = m_oEntries.emplace_hint(it, m_aConditions.back().get(), values);
    }
    condition.SetValSet(it->second);
}

void TrayMediaTypeHandler::UpdateRegisteredTrayTypeConditions(const FeatureIdWithContext& trayFeature)
{
    FeatureIdWithContext scratch;
    // Conditions whose feature lies on another path keep their sets untouched; differing list
    // items alone do not make another path.
    for (auto& [condition, values] : m_oEntries)
        if (SamePath(condition->GetTrayFeature(scratch), trayFeature))
            Fill(*condition, *values);
}

void TrayMediaTypeHandler::GetTraysOfTypes(const FeatureIdWithContext& trayFeature, ValSet& values,
                                           DataModelIds::tagValueEnum trayType)
{
    const ICapabilitiesIntegrator* capabilities = Capabilities();
    // Without capabilities no trays are added, and there is no dictionary to fall back on as there
    // is for sizes. Fill may still add the unspecified value afterwards.
    if (!capabilities)
        return;
    std::vector<ValueId> trays;
    // Read directly on each call, not through SupportedValues, so tray lists are not held between
    // calls.
    capabilities->GetOptions(trayFeature, trays);
    for (const ValueId& tray : trays) {
        if (tray.GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED)
            continue;
        // Without an application, every tray counts as not naming a media type.
        const bool namesMediaType = m_pApplication && m_pApplication->IsTrayValueAMediaTypeName(tray);
        // Type 0 selects the trays whose value names a media type, and type 1 the others. If tray
        // A names one and tray B does not, 0 gives A and 1 gives B; a different type gives no
        // trays.
        if ((trayType == 0 && namesMediaType) || (trayType == 1 && !namesMediaType))
            values.Add(tray);
    }
}
