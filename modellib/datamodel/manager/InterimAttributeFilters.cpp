/*
 * Decides which settings take part in an export, an import or a validation, with one filter class
 * per group of formats. CreateModelAttributeFilter picks the class. For most filters the shared
 * base turns a setting key into a feature key, asks the subclass whether that feature is chosen
 * and compares the answer with the inclusive or exclusive rule. The custom filter instead matches
 * the key against selections that have to be set before it is asked. The managed and context
 * parent answers come from the feature policies in both families, through the same two helpers.
 */
#include "modellib/datamodel/manager/InterimAttributeFilters.h"

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IdWithContext.h"

using namespace DataModelIds;

namespace {

// The feature a setting's leaf stands for (the feature of a capability).
FeatureIdWithContext LeafFeature(const SettingIdWithContext& setting)
{
    // Rebuilds the key entry by entry, with a capability replaced by its feature and list items
    // kept. A key of feature A, an item and a capability of B becomes A, the item, feature B.
    // Entries of other kinds are dropped, so the result can be shorter than the setting's key.
    FeatureIdWithContext feature;
    const uint32_t n = setting.GetNumberOfEntries();
    for (uint32_t i = 0; i < n; ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        switch (entry.GetAttributeIdType()) {
        case AttributeId::E_FEATURE_ID:
        case AttributeId::E_CAPABILITY_ID:
            feature.PushFeature(FeatureId(static_cast<const SettingId&>(entry).GetFeatureEnum()));
            break;
        case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
            feature.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(entry));
            break;
        default:
            break;
        }
    }
    return feature;
}

bool IsManaged(const FeaturePolicies* policies, const SettingIdWithContext& setting)
{
    // The order matters: without policies or with an empty key the answer is false before a
    // feature key is built and looked up.
    return policies && setting.GetNumberOfEntries() != 0 && policies->IsManagedParent(LeafFeature(setting));
}

bool IsContext(const FeaturePolicies* policies, const SettingIdWithContext& setting)
{
    return policies && setting.GetNumberOfEntries() != 0 && policies->IsContextParent(LeafFeature(setting));
}

}  // namespace

bool ModelAttributeFilter::IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const
{
    if (isList)
        return true;
    // The setting is taken when both sides agree: chosen under the inclusive rule, or not chosen
    // under the exclusive one. A chosen setting under the exclusive rule gives true == false and
    // is left out.
    return IsChosen(setting) == IsInclusive();
}

bool ModelAttributeFilter::IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const
{
    // Import goes through the virtual export answer, so a subclass that overrides only the export
    // method changes both directions.
    return IsIncludedOnExport(setting, isList);
}

bool ModelAttributeFilter::IsManagedContextParent(const SettingIdWithContext& setting) const
{
    return IsManaged(GetFeaturePolicies(), setting);
}

bool ModelAttributeFilter::IsManagedAndContextParent(const SettingIdWithContext& setting) const
{
    return IsManaged(GetFeaturePolicies(), setting) && IsContext(GetFeaturePolicies(), setting);
}

// The features rule is fixed to inclusive because IsChosen is constantly true here; with the
// exclusive rule the comparison would reject every setting that is not a list.
AllFeaturesAttributeFilter::AllFeaturesAttributeFilter(const FeaturePolicies* policies,
                                                       IncludeOrExcludeContextsEnum contexts,
                                                       int32_t unspecifiedValuesClass)
    : ModelAttributeFilter(policies, contexts, IOEFE_INCLUSIVE, unspecifiedValuesClass, false)
{
}

std::unique_ptr<AttributeFilter> AllFeaturesAttributeFilter::Clone() const
{
    // Clone is repeated in each concrete class so that the copy has the full derived type,
    // including members such as the mode of the driver defaults filter.
    return std::make_unique<AllFeaturesAttributeFilter>(*this);
}

DriverDefaultsAttributeFilter::DriverDefaultsAttributeFilter(const FeaturePolicies* policies, DataModelModeEnum mode,
                                                             IncludeOrExcludeContextsEnum contexts,
                                                             IncludeOrExcludeFeaturesEnum features)
    : ModelAttributeFilter(policies, contexts, features, E_INCLUDE_UNSPECIFIED, false), m_eMode(mode)
{
}

std::unique_ptr<AttributeFilter> DriverDefaultsAttributeFilter::Clone() const
{
    return std::make_unique<DriverDefaultsAttributeFilter>(*this);
}

bool DriverDefaultsAttributeFilter::IsChosen(const SettingIdWithContext& setting) const
{
    const FeaturePolicies* policies = GetFeaturePolicies();
    // Without policies nothing counts as chosen, so the inclusive rule takes no plain setting and
    // the exclusive rule takes all of them.
    return policies && policies->IsAffectedByDriverDefaults(LeafFeature(setting), m_eMode);
}

// Unspecified values are excluded here, while the driver defaults and custom filters include them.
SettingsValidationAttributeFilter::SettingsValidationAttributeFilter(const FeaturePolicies* policies,
                                                                     IncludeOrExcludeContextsEnum contexts,
                                                                     IncludeOrExcludeFeaturesEnum features)
    : ModelAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false)
{
}

std::unique_ptr<AttributeFilter> SettingsValidationAttributeFilter::Clone() const
{
    return std::make_unique<SettingsValidationAttributeFilter>(*this);
}

bool SettingsValidationAttributeFilter::IsChosen(const SettingIdWithContext& setting) const
{
    // IsAllValidationDenied answers true for every feature that is validated
    // at all (the name reads the other way round).
    const FeaturePolicies* policies = GetFeaturePolicies();
    return policies && policies->IsAllValidationDenied(LeafFeature(setting));
}

ModelCustomAttributeFilter::ModelCustomAttributeFilter(const FeaturePolicies* policies,
                                                       IncludeOrExcludeContextsEnum contexts,
                                                       IncludeOrExcludeFeaturesEnum features)
    : CustomAttributeFilter(policies, contexts, features, E_INCLUDE_UNSPECIFIED, false)
{
}

// Looks at every feature entry on the path, not just the leaf, so selecting a collection also
// covers the settings below it. With A selected, the key A, B is chosen through its first entry.
bool ModelCustomAttributeFilter::IsIncluded(const IdVector& selection, const SettingIdWithContext& setting) const
{
    bool chosen = false;
    const uint32_t n = setting.GetNumberOfEntries();
    // The break below leaves only the inner loop; the test of chosen in this condition ends the
    // outer one.
    for (uint32_t i = 0; i < n && !chosen; ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (entry.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        // Null elements of the selection are skipped and match nothing.
        for (const SharedPtr<FeatureId>& feature : selection)
            if (feature && feature->IsEqual(entry)) {
                chosen = true;
                break;
            }
    }
    // With an empty selection chosen stays false, so the inclusive rule takes nothing and the
    // exclusive rule takes everything.
    return chosen == IsInclusive();
}

bool ModelCustomAttributeFilter::IsIncludedOnExport(const SettingIdWithContext& setting, bool) const
{
    // Export and import keep separate selections; setting one leaves the answers for the other
    // unchanged.
    return IsIncluded(m_vExport, setting);
}

bool ModelCustomAttributeFilter::IsIncludedOnImport(const SettingIdWithContext& setting, bool) const
{
    return IsIncluded(m_vImport, setting);
}

bool ModelCustomAttributeFilter::IsManagedContextParent(const SettingIdWithContext& setting) const
{
    return IsManaged(GetFeaturePolicies(), setting);
}

bool ModelCustomAttributeFilter::IsManagedAndContextParent(const SettingIdWithContext& setting) const
{
    return IsManaged(GetFeaturePolicies(), setting) && IsContext(GetFeaturePolicies(), setting);
}

std::unique_ptr<AttributeFilter> ModelCustomAttributeFilter::Clone() const
{
    // The copy gets its own selection vectors, so selections added later to one filter do not
    // reach the other.
    return std::make_unique<ModelCustomAttributeFilter>(*this);
}

void ModelCustomAttributeFilter::SetExportSelection(const IdVector& ids, int32_t, bool, int32_t, bool)
{
    // Appends to what earlier calls selected rather than replacing it. A feature given twice does
    // no harm, since the search stops at the first match.
    m_vExport.insert(m_vExport.end(), ids.begin(), ids.end());
}

void ModelCustomAttributeFilter::SetImportSelection(const IdVector& ids, int32_t, bool, int32_t, bool)
{
    m_vImport.insert(m_vImport.end(), ids.begin(), ids.end());
}

std::unique_ptr<AttributeFilter> CreateModelAttributeFilter(const FeaturePolicies* policies, DataModelModeEnum mode,
                                                            int32_t format, IncludeOrExcludeContextsEnum contexts,
                                                            IncludeOrExcludeFeaturesEnum features)
{
    // The mode matters only to the driver defaults filter, and the features rule is not used by
    // the two cases that take all features.
    switch (format) {
    case FPE_ALL_FEATURES:
        return std::make_unique<AllFeaturesAttributeFilter>(policies, contexts, AttributeFilter::E_INCLUDE_UNSPECIFIED);
    case FPE_DRIVER_DEFAULTS_FEATURES:
        return std::make_unique<DriverDefaultsAttributeFilter>(policies, mode, contexts, features);
    case FPE_CUSTOM_FEATURES:
        return std::make_unique<ModelCustomAttributeFilter>(policies, contexts, features);
    case FPE_SETTINGS_VALIDATION_FEATURES:
        return std::make_unique<SettingsValidationAttributeFilter>(policies, contexts, features);
    // Unlike the all-features case above, this one also replaces the caller's contexts rule with
    // the inclusive one.
    default:
        // 222 (the user preferences) and every format without a filter of
        // its own: all features, whatever selections were passed.
        return std::make_unique<AllFeaturesAttributeFilter>(policies, IOECONTEXT_INCLUSIVE,
                                                            AttributeFilter::E_INCLUDE_UNSPECIFIED);
    }
}
