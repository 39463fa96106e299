#include "modellib/datamodel/ListFeatureRefs.h"

#include <iterator>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "toolbox/core/KovraException.h"

using AVK = AttributeValueKinds;

namespace {

// The handle of a syntax that holds a single value (option, integer,
// dimension, string, boolean, ranges, resolution, bytes, date and time);
// null for the list syntaxes and any other, which each caller maps itself.
std::unique_ptr<FeatureRef> MakeSingleValueFeatureRef(AVK::AttributeValueEnum syntax,
                                                      const FeatureRefComponents& components,
                                                      const FeatureIdWithContext& feature)
{
    switch (syntax) {
    case AVK::AVTE_OPTION: return std::make_unique<OptionFeatureRef>(components, feature);
    case AVK::AVTE_INTEGER: return std::make_unique<IntegerFeatureRef>(components, feature);
    case AVK::AVTE_DIMENSION: return std::make_unique<DimensionFeatureRef>(components, feature);
    case AVK::AVTE_STRING: return std::make_unique<StringFeatureRef>(components, feature);
    case AVK::AVTE_BOOLEAN: return std::make_unique<BooleanFeatureRef>(components, feature);
    case AVK::AVTE_RANGEOFINTEGER: return std::make_unique<RangeFeatureRef>(components, feature);
    case AVK::AVTE_RANGEOFDIMENSION: return std::make_unique<RangeOfDimensionFeatureRef>(components, feature);
    case AVK::AVTE_RESOLUTION: return std::make_unique<ResolutionFeatureRef>(components, feature);
    case AVK::AVTE_BYTES: return std::make_unique<BytesFeatureRef>(components, feature);
    case AVK::AVTE_DATETIME: return std::make_unique<DateTimeFeatureRef>(components, feature);
    default: return nullptr;
    }
}

} // namespace

// ---- ListOfFeaturesCapability ------------------------------------------------

ListOfFeaturesCapability::ListOfFeaturesCapability(const FeatureIdWithContext& feature,
                                                   const FeaturePolicies& policies,
                                                   const ICapabilitiesIntegrator& capabilities,
                                                   const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo)
{
    const FeatureIdWithContext& own = GetFeatureIdWithContextRef();
    m_oSupportedFeatures =
        SharedFeatureIdIndexedSets::CreateDeepCopy(capabilities.GetSupportedFeatures(own, true));

    if (!capabilities.IsSupported(FeatureIdWithContext(FeatureId(DataModelIds::FEATURE_KDRV_PRINT_KPIF)), true, true))
        return;

    const bool contextParent = own.GetFeatureId().IsContextParentFeature();
    const SharedFeatureIdIndexedSets& sets = m_oSupportedFeatures;
    for (uint32_t s = 0; s < sets.GetNumSharedFeatureIdSets(); ++s) {
        for (const SharedFeatureIdPtr& member : sets.GetSharedFeatureIdSetRef(s).GetSet()) {
            if (!member)
                continue;
            FeatureIdWithContext context(own);
            if (contextParent)
                context.PushFeature(*member);
            else
                context.SetFeatureId(*member);
            if (policies.IsImportKpifCapableFeature(context))
                m_oLoadedFromKpif.Insert(member);
            if (policies.IsExportKpifCapableFeature(context))
                m_oSavedInKpif.Insert(member);
            if (policies.IsPrintedKpifCapableFeature(context))
                m_oPrintedInKpif.Insert(member);
        }
    }
}

const FeatureId& ListOfFeaturesCapability::GetFeatureId(unsigned index) const
{
    if (index >= GetNumberOfFeatures())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    unsigned before = 0;
    for (uint32_t s = 0; s < m_oSupportedFeatures.GetNumSharedFeatureIdSets(); ++s) {
        const FeatureIdSharedPtrSet& set = m_oSupportedFeatures.GetSharedFeatureIdSetRef(s).GetSet();
        if (index < before + set.size()) {
            auto it = set.begin();
            std::advance(it, index - before);
            return **it;
        }
        before += static_cast<unsigned>(set.size());
    }
    KOVRA_THROW(ExceptionIndexOutOfBounds, "");
}

// ---- ListOfFeaturesRef -------------------------------------------------------

std::unique_ptr<ListOfFeaturesCapability> ListOfFeaturesRef::GetListOfFeaturesCapabilities() const
{
    return MakeCapabilityView<ListOfFeaturesCapability>();
}

FeatureIdWithContext ListOfFeaturesRef::MemberContext(const FeatureIdWithContext& member) const
{
    FeatureIdWithContext context(GetFeatureIdWithContextRef());
    context.PushSettingIdWithContext(member);
    return context;
}

FeatureIdWithContext ListOfFeaturesRef::MemberContext(const FeatureId& member) const
{
    return FeatureIdWithContext(GetFeatureIdWithContextRef(), member);
}

// The typed member getters: the syntax test on the member's leaf, then the
// handle on the extended context. Each throws from its own name.
#define KOVRA_LIST_OF_FEATURES_GETTER(Kind, Getter, Syntax)                                   \
    Kind ListOfFeaturesRef::Getter(const FeatureIdWithContext& member) const                 \
    {                                                                                         \
        if (!member.GetFeatureId().IsValidSyntax(AVK::Syntax))                                \
            KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");                              \
        return Kind(GetFeatureRefComponents(), MemberContext(member));                        \
    }                                                                                         \
    Kind ListOfFeaturesRef::Getter(const FeatureId& member) const                             \
    {                                                                                         \
        if (!member.IsValidSyntax(AVK::Syntax))                                               \
            KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");                              \
        return Kind(GetFeatureRefComponents(), MemberContext(member));                        \
    }

KOVRA_LIST_OF_FEATURES_GETTER(ListOfFeaturesRef, GetListOfFeatures, AVTE_LISTOFATTRIBUTES)
KOVRA_LIST_OF_FEATURES_GETTER(OptionFeatureRef, GetOptionFeature, AVTE_OPTION)
KOVRA_LIST_OF_FEATURES_GETTER(IntegerFeatureRef, GetIntegerFeature, AVTE_INTEGER)
KOVRA_LIST_OF_FEATURES_GETTER(DimensionFeatureRef, GetDimensionFeature, AVTE_DIMENSION)
KOVRA_LIST_OF_FEATURES_GETTER(StringFeatureRef, GetStringFeature, AVTE_STRING)
KOVRA_LIST_OF_FEATURES_GETTER(BooleanFeatureRef, GetBooleanFeature, AVTE_BOOLEAN)
KOVRA_LIST_OF_FEATURES_GETTER(RangeFeatureRef, GetRangeFeature, AVTE_RANGEOFINTEGER)
KOVRA_LIST_OF_FEATURES_GETTER(RangeOfDimensionFeatureRef, GetRangeOfDimensionFeature, AVTE_RANGEOFDIMENSION)
KOVRA_LIST_OF_FEATURES_GETTER(ResolutionFeatureRef, GetResolutionFeature, AVTE_RESOLUTION)
KOVRA_LIST_OF_FEATURES_GETTER(BytesFeatureRef, GetBytesFeature, AVTE_BYTES)
KOVRA_LIST_OF_FEATURES_GETTER(DateTimeFeatureRef, GetDateTimeFeature, AVTE_DATETIME)

#undef KOVRA_LIST_OF_FEATURES_GETTER

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(const FeatureIdWithContext& member) const
{
    // The member must be the list itself, not one of its items.
    const SettingId& setting = member.GetSetting();
    if (setting.GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES ||
        member.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
    return ListOfValuesRef(GetFeatureRefComponents(), MemberContext(member));
}

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(const FeatureId& member) const
{
    FeatureIdWithContext context = MemberContext(member);
    if (context.GetFeatureId().GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES)
        KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
    return ListOfValuesRef(GetFeatureRefComponents(), context);
}

bool ListOfFeaturesRef::IsMediaCollectionMember(const FeatureId& member) noexcept
{
    return FeatureId::IsMediaCollectionMember(member.GetFeatureEnum());
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(const FeatureIdWithContext& member) const
{
    return GetFeatureRefBySyntax(MemberContext(member));
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(const FeatureId& member) const
{
    FeatureIdWithContext context(GetFeatureIdWithContextRef());
    if (IsMediaCollectionMember(member))
        context.PushFeature(FeatureId(DataModelIds::FEATURE_MEDIA_COL));
    context.PushFeature(member);
    return GetFeatureRefBySyntax(context);
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeatureRefBySyntax(const FeatureIdWithContext& feature) const
{
    return MakeFeatureRefBySyntax(GetFeatureRefComponents(), feature);
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::MakeFeatureRefBySyntax(const FeatureRefComponents& components,
                                                                      const FeatureIdWithContext& feature)
{
    SettingIdWithContext::ItemIdPtr item;
    const FeatureId& leaf = feature.GetFeatureId(item);
    if (leaf.IsWildcard())
        return std::make_unique<OptionFeatureRef>(components, feature);
    const AVK::AttributeValueEnum syntax =
        (leaf.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && !item) ? AVK::AVTE_LISTOFVALUES : leaf.GetSyntax();
    if (std::unique_ptr<FeatureRef> single = MakeSingleValueFeatureRef(syntax, components, feature))
        return single;
    if (syntax == AVK::AVTE_LISTOFVALUES)
        return std::make_unique<ListOfValuesRef>(components, feature);
    return std::make_unique<ListOfFeaturesRef>(components, feature);
}

std::unique_ptr<FeatureIdWithContext> ListOfFeaturesRef::GetAppropriateFeatureForDefaults(
    const FeatureIdWithContext& feature) const
{
    return GetFeatureServices().GetAppropriateFeatureForDefaults(feature);
}

std::unique_ptr<AttributeValue> ListOfFeaturesRef::GetDefaultAttributeValue() const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (!def)
        return std::make_unique<ListOfAttributes>();
    if (def->GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES)
        KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
    return def;
}

void ListOfFeaturesRef::RestoreToDefaultValue() const
{
    RunChange([&](IFeatureRefSettings& settings) {
        std::unique_ptr<AttributeValue> def = GetDefaultAttributeValue();
        settings.SetValue(GetFeatureIdWithContextRef(), *def);
    });
}

// ---- ListOfValuesRef -----------------------------------------------------------

std::unique_ptr<RangeCapability> ListOfValuesRef::GetRangeCapabilities() const
{
    return MakeCapabilityView<RangeCapability>();
}

unsigned ListOfValuesRef::GetNumItems() const
{
    return GetCurrentSettingsRef().GetNumberOfListItems(GetFeatureIdWithContextRef());
}

FeatureRef::FeatureRefEnum ListOfValuesRef::GetContainedFeatureRefType() const
{
    switch (GetFeatureIdRef().GetSyntax()) {
    case AVK::AVTE_OPTION: return FEATURE_REF_OPTION_FEATURE;
    case AVK::AVTE_INTEGER: return FEATURE_REF_INTEGER_FEATURE;
    case AVK::AVTE_DIMENSION: return FEATURE_REF_DIMENSION_FEATURE;
    case AVK::AVTE_STRING: return FEATURE_REF_STRING_FEATURE;
    case AVK::AVTE_BOOLEAN: return FEATURE_REF_BOOLEAN_FEATURE;
    case AVK::AVTE_RANGEOFINTEGER: return FEATURE_REF_RANGE_FEATURE;
    case AVK::AVTE_RANGEOFDIMENSION: return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE;
    case AVK::AVTE_RESOLUTION: return FEATURE_REF_RESOLUTION_FEATURE;
    case AVK::AVTE_LISTOFVALUES: return FEATURE_REF_LIST_OF_VALUES;
    case AVK::AVTE_LISTOFATTRIBUTES: return FEATURE_REF_LIST_OF_FEATURES;
    case AVK::AVTE_BYTES: return FEATURE_REF_BYTES_FEATURE;
    case AVK::AVTE_DATETIME: return FEATURE_REF_DATETIME_FEATURE;
    default: break;
    }
    KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
}

FeatureIdWithContext ListOfValuesRef::ItemContext(unsigned index) const
{
    FeatureIdWithContext context(GetFeatureIdWithContextRef());
    context.PushListOfValuesItemId(ListOfValuesItemId(index));
    return context;
}

#define KOVRA_LIST_OF_VALUES_GETTER(Kind, Getter, Syntax)                                     \
    Kind ListOfValuesRef::Getter(unsigned index) const                                        \
    {                                                                                         \
        if (!GetFeatureIdRef().IsValidSyntax(AVK::Syntax))                                    \
            KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");                              \
        return Kind(GetFeatureRefComponents(), ItemContext(index));                           \
    }

KOVRA_LIST_OF_VALUES_GETTER(ListOfFeaturesRef, GetListOfFeatures, AVTE_LISTOFATTRIBUTES)
KOVRA_LIST_OF_VALUES_GETTER(OptionFeatureRef, GetOptionFeature, AVTE_OPTION)
KOVRA_LIST_OF_VALUES_GETTER(IntegerFeatureRef, GetIntegerFeature, AVTE_INTEGER)
KOVRA_LIST_OF_VALUES_GETTER(DimensionFeatureRef, GetDimensionFeature, AVTE_DIMENSION)
KOVRA_LIST_OF_VALUES_GETTER(StringFeatureRef, GetStringFeature, AVTE_STRING)
KOVRA_LIST_OF_VALUES_GETTER(BooleanFeatureRef, GetBooleanFeature, AVTE_BOOLEAN)
KOVRA_LIST_OF_VALUES_GETTER(RangeFeatureRef, GetRangeFeature, AVTE_RANGEOFINTEGER)
KOVRA_LIST_OF_VALUES_GETTER(RangeOfDimensionFeatureRef, GetRangeOfDimensionFeature, AVTE_RANGEOFDIMENSION)
KOVRA_LIST_OF_VALUES_GETTER(ResolutionFeatureRef, GetResolutionFeature, AVTE_RESOLUTION)
KOVRA_LIST_OF_VALUES_GETTER(BytesFeatureRef, GetBytesFeature, AVTE_BYTES)
KOVRA_LIST_OF_VALUES_GETTER(DateTimeFeatureRef, GetDateTimeFeature, AVTE_DATETIME)

#undef KOVRA_LIST_OF_VALUES_GETTER

std::unique_ptr<FeatureRef> ListOfValuesRef::GetFeature(unsigned index) const
{
    const FeatureRefComponents& components = GetFeatureRefComponents();
    const FeatureIdWithContext context = ItemContext(index);
    const FeatureId& list = GetFeatureIdRef();
    if (list.IsWildcard())
        return std::make_unique<OptionFeatureRef>(components, context);
    const AVK::AttributeValueEnum syntax = list.GetSyntax();
    if (std::unique_ptr<FeatureRef> single = MakeSingleValueFeatureRef(syntax, components, context))
        return single;
    if (syntax == AVK::AVTE_LISTOFATTRIBUTES)
        return std::make_unique<ListOfFeaturesRef>(components, context);
    return std::make_unique<ListOfValuesRef>(components, context);
}

std::unique_ptr<AttributeValue> ListOfValuesRef::GetDefaultAttributeValue() const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (def && def->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES)
        return def;
    return std::make_unique<ListOfValues>();
}

void ListOfValuesRef::DeleteItem(const FeatureRef& item) const
{
    RunChange([&](IFeatureRefSettings& settings) { settings.DeleteListItem(item.GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::DeleteItem(unsigned index) const
{
    RunChange([&](IFeatureRefSettings& settings) { settings.DeleteListItem(ItemContext(index)); });
}

void ListOfValuesRef::DeleteSpecificItems(const std::vector<unsigned>& indexes) const
{
    std::vector<ListOfValuesItemId> items;
    items.reserve(indexes.size());
    for (unsigned index : indexes)
        items.emplace_back(index);
    RunChange(
        [&](IFeatureRefSettings& settings) { settings.DeleteListItems(GetFeatureIdWithContextRef(), items); });
}

void ListOfValuesRef::DeleteAllItems() const
{
    RunChange([&](IFeatureRefSettings& settings) { settings.DeleteAllListItems(GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::SwapItems(const ListOfValuesItemId& first, const ListOfValuesItemId& second) const
{
    RunChange([&](IFeatureRefSettings& settings) {
        settings.SwapListItems(GetFeatureIdWithContextRef(), first, second);
    });
}
