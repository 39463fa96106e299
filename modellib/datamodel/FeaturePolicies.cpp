/*
 * Answers questions about a feature by comparing the policy enums carried by its FeatureId,
 * sometimes together with the mode of its context feature. The methods are const and keep no
 * results. Most predicates depend on their arguments alone, while those named for a document or
 * device mode also read m_eMode, the mode this object works in. These feed IsReadOnlyFeature,
 * IsImmutable and AreConstraintsInvolvingFeatureAllowed, so a change to IsDeviceOnly or
 * IsDocumentOnly reaches all of them.
 */
#include "modellib/datamodel/FeaturePolicies.h"

#include "modellib/datamodel/DriverVersionAttributes.h"

using namespace DataModelIds;

namespace {

// DM_MODE_DOC_AND_DEVICE acts as a wildcard on both sides: asked for that mode, every feature
// matches, and a feature of that mode matches every request. A DM_MODE_DEVICE feature asked for
// DM_MODE_DOCUMENT does not match.
bool ModeMatches(const FeatureId& feature, DataModelModeEnum mode)
{
    if (mode == DM_MODE_DOC_AND_DEVICE)
        return true;
    const DataModelModeEnum own = feature.GetMode();
    return own == DM_MODE_DOC_AND_DEVICE || own == mode;
}

bool IsDriverVersionFeatureOfKind(const SettingId& setting, KindOfDriverDataEnum kind)
{
    return DriverVersionAttributes::IsDriverVersionAttributeFeature(setting, kind);
}

} // namespace

// ---- virtual slots -------------------------------------------------------------

bool FeaturePolicies::IsRequiredFeature(const SettingIdWithContext& setting, bool) const
{
    // The job counts as required, and any other id that is not a feature does not. Returning here
    // also guards the cast below, which is valid only for E_FEATURE_ID.
    if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID || setting.IsFeatJob())
        return setting.IsFeatJob();
    const FeatureId& feature = static_cast<const FeatureId&>(setting.GetSetting());
    if (feature.GetFeatureEnum() == FEATURE_JOB_LEVEL)
        return true;
    return feature.GetRequiredPolicyEnum() == E_REQUIRED_ALWAYS;
}

bool FeaturePolicies::IsReadOnlyFeature(const FeatureIdWithContext& feature, bool) const
{
    // One reason is enough to make a feature read-only. The two mode tests are strict: a
    // DM_MODE_DOC_AND_DEVICE feature under a parent of that same mode is neither document-only nor
    // device-only, so it is read-only in document mode and in device mode alike. When m_eMode is
    // DM_MODE_DOC_AND_DEVICE, neither mode test applies.
    return IsStatusFeature(feature) || IsNonDocumentFeatureInDocumentMode(feature) ||
           IsNonDeviceFeatureInDeviceMode(feature) || IsCodeDriven(feature.GetFeatureId()) || IsImmutable(feature);
}

bool FeaturePolicies::IsExportKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    return IsExportKpifCapable(feature);
}

bool FeaturePolicies::IsImportKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    return IsImportKpifCapable(feature);
}

bool FeaturePolicies::IsPrintedKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    return IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities(feature);
}

// ---- vocabulary predicates ------------------------------------------------------

int32_t FeaturePolicies::ContextFeatureMode(const FeatureIdWithContext& feature)
{
    const std::unique_ptr<FeatureIdWithContext> context = feature.GetContext();
    if (!context || context->IsFeatJob())
        return 0;
    const FeatureId& parent = context->GetFeatureId();
    if (parent.GetFeatureEnum() == FEATURE_JOB_LEVEL)
        return 0;
    return parent.GetMode();
}

bool FeaturePolicies::IsStateOnlyFeature(const FeatureIdWithContext& feature) const
{
    return feature.GetFeatureId().GetStateOnlyFlagEnum() == E_IS_STATE_ONLY;
}

// Looks only at the capability source. Unlike IsSavedInDeviceCapabilties, it does not exclude
// status features.
bool FeaturePolicies::IsSavedInDeviceDefaults(const FeatureIdWithContext& feature) const
{
    return feature.GetFeatureId().GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE;
}

bool FeaturePolicies::IsSavedInDevMode(const FeatureIdWithContext& feature) const
{
    const DevmodeParticipationEnum p = feature.GetFeatureId().GetDevmodeParticipationEnum();
    return p == E_DEVMODE_SAVE_AND_LOAD || p == E_DEVMODE_SAVE_ONLY;
}

bool FeaturePolicies::IsLoadedFromDevMode(const FeatureIdWithContext& feature) const
{
    const DevmodeParticipationEnum p = feature.GetFeatureId().GetDevmodeParticipationEnum();
    return p == E_DEVMODE_SAVE_AND_LOAD || p == E_DEVMODE_LOAD_ONLY;
}

bool FeaturePolicies::IsSavedInSavedSettings(const FeatureIdWithContext& feature, DataModelModeEnum mode) const
{
    const FeatureId& id = feature.GetFeatureId();
    // Driver version features of the bytes-list kind are saved whatever their participation and
    // whatever mode is asked for, so this test comes before both. Loading has no such exception.
    if (IsDriverVersionFeatureOfKind(id, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST))
        return true;
    const SavedSettingsParticipationEnum p = id.GetSavedSettingsParticipationEnum();
    return (p == E_SAVED_SETTINGS_SAVE_AND_LOAD || p == E_SAVED_SETTINGS_SAVE_ONLY) && ModeMatches(id, mode);
}

bool FeaturePolicies::IsLoadedFromSavedSettings(const FeatureIdWithContext& feature, DataModelModeEnum mode) const
{
    const FeatureId& id = feature.GetFeatureId();
    const SavedSettingsParticipationEnum p = id.GetSavedSettingsParticipationEnum();
    return (p == E_SAVED_SETTINGS_SAVE_AND_LOAD || p == E_SAVED_SETTINGS_LOAD_ONLY) && ModeMatches(id, mode);
}

bool FeaturePolicies::IsSavedInDefaultSettings(const FeatureIdWithContext& feature, DataModelModeEnum mode) const
{
    const FeatureId& id = feature.GetFeatureId();
    // Same exception as for saved settings: bytes-list features skip the participation and mode
    // tests when saving, but not when loading.
    if (IsDriverVersionFeatureOfKind(id, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST))
        return true;
    const DefaultSettingsParticipationEnum p = id.GetDefaultSettingsParticipationEnum();
    return (p == E_DEFAULT_SETTINGS_SAVE_AND_LOAD || p == E_DEFAULT_SETTINGS_SAVE_ONLY) && ModeMatches(id, mode);
}

bool FeaturePolicies::IsLoadedFromDefaultSettings(const FeatureIdWithContext& feature, DataModelModeEnum mode) const
{
    const FeatureId& id = feature.GetFeatureId();
    const DefaultSettingsParticipationEnum p = id.GetDefaultSettingsParticipationEnum();
    return (p == E_DEFAULT_SETTINGS_SAVE_AND_LOAD || p == E_DEFAULT_SETTINGS_LOAD_ONLY) && ModeMatches(id, mode);
}

// Stricter than ModeMatches: when a single mode is asked for, the feature must have exactly that
// mode. A DM_MODE_DOC_AND_DEVICE feature is therefore affected when mode is
// DM_MODE_DOC_AND_DEVICE, but not when it is DM_MODE_DOCUMENT, where ModeMatches would accept it.
bool FeaturePolicies::IsAffectedByDriverDefaults(const FeatureIdWithContext& feature, DataModelModeEnum mode) const
{
    const FeatureId& id = feature.GetFeatureId();
    if (id.GetDriverDefaultsParticipationEnum() != E_DRIVER_DEFAULTS_FULL_PARTICIPATION)
        return false;
    if (mode == DM_MODE_DOC_AND_DEVICE)
        return true;
    const DataModelModeEnum own = id.GetMode();
    return own == mode && own != DM_MODE_DOC_AND_DEVICE;
}

bool FeaturePolicies::IsCpssSetting(const SettingId& setting) const
{
    return setting.GetCpssDefinedFlagEnum() == E_IS_CPSS_DEFINED;
}

bool FeaturePolicies::IsAllValidationDenied(const FeatureIdWithContext& feature) const
{
    return feature.GetFeatureId().GetCapabilitiesValidationPolicyEnum() != E_CAPABILITIES_NOT_VALIDATED;
}

namespace {

// Resolves the policy E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL, which depends on where
// the feature stands and not on the feature alone. The same feature can thus be validated in one
// context and not in another.
bool ChainContainsEffectiveCollection(const FeatureIdWithContext& feature)
{
    return feature.Contains(FeatureId::GetConstantFeatureId(FEATURE_KDRV_EFFECTIVE_COL));
}

} // namespace

// Pairs with AreValuesForFeatureValidated. Full validation satisfies both;
// E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED satisfies only this one, and
// E_CAPABILITIES_ONLY_CHILDREN_VALIDATED only the other.
bool FeaturePolicies::IsSupportForFeatureValidated(const FeatureIdWithContext& feature) const
{
    const CapabilitiesValidationPolicyEnum p = feature.GetFeatureId().GetCapabilitiesValidationPolicyEnum();
    if (p == E_CAPABILITIES_FULLY_VALIDATED || p == E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED)
        return true;
    return p == E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL && ChainContainsEffectiveCollection(feature);
}

bool FeaturePolicies::AreValuesForFeatureValidated(const FeatureIdWithContext& feature) const
{
    const CapabilitiesValidationPolicyEnum p = feature.GetFeatureId().GetCapabilitiesValidationPolicyEnum();
    if (p == E_CAPABILITIES_FULLY_VALIDATED || p == E_CAPABILITIES_ONLY_CHILDREN_VALIDATED)
        return true;
    return p == E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL && ChainContainsEffectiveCollection(feature);
}

// Each KPIF enum value names a combination of print, export and import, so the three predicates
// list every value that includes their part. A new combination has to be added to each list it
// belongs to. E_KPIF_PRINT_AND_IMPORT_ONLY, for instance, passes here and in the printed test but
// not in the export test.
bool FeaturePolicies::IsImportKpifCapable(const FeatureIdWithContext& feature) const
{
    const KpifParticipationEnum p = feature.GetFeatureId().GetKpifParticipationEnum();
    return p == E_KPIF_IMPORT_ONLY || p == E_KPIF_PRINT_AND_IMPORT_ONLY || p == E_KPIF_EXPORT_AND_IMPORT_ONLY ||
           p == E_KPIF_PRINT_EXPORT_AND_IMPORT;
}

bool FeaturePolicies::IsExportKpifCapable(const FeatureIdWithContext& feature) const
{
    const KpifParticipationEnum p = feature.GetFeatureId().GetKpifParticipationEnum();
    return p == E_KPIF_EXPORT_ONLY || p == E_KPIF_PRINT_AND_EXPORT_ONLY || p == E_KPIF_EXPORT_AND_IMPORT_ONLY ||
           p == E_KPIF_PRINT_EXPORT_AND_IMPORT;
}

bool FeaturePolicies::IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities(const FeatureIdWithContext& feature) const
{
    const KpifParticipationEnum p = feature.GetFeatureId().GetKpifParticipationEnum();
    return p == E_KPIF_PRINT_ONLY || p == E_KPIF_PRINT_AND_EXPORT_ONLY || p == E_KPIF_PRINT_AND_IMPORT_ONLY ||
           p == E_KPIF_PRINT_EXPORT_AND_IMPORT;
}

bool FeaturePolicies::IsManagedParent(const FeatureIdWithContext& feature) const
{
    return feature.GetFeatureId().GetParentTypeEnum() == E_MANAGED_CONTEXT_PARENT;
}

bool FeaturePolicies::IsContextParent(const FeatureIdWithContext& feature) const
{
    const ParentTypeEnum p = feature.GetFeatureId().GetParentTypeEnum();
    return p == E_UNMANAGED_CONTEXT_PARENT || p == E_MANAGED_CONTEXT_PARENT;
}

bool FeaturePolicies::IsCodeDriven(const FeatureId& feature) const
{
    return feature.GetCodeDrivenFlagEnum() == E_IS_CODE_DRIVEN;
}

RequiredPolicyEnum FeaturePolicies::GetRequiredPolicyEnum(const FeatureId& feature) const
{
    return feature.GetRequiredPolicyEnum();
}

// Only a setting that stands alone qualifies; the same driver version feature with further entries
// does not.
bool FeaturePolicies::IsSpecialCbrRootFeature(const SettingIdWithContext& setting) const
{
    return setting.GetNumberOfEntries() == 1 &&
           IsDriverVersionFeatureOfKind(setting.GetSetting(), KIND_OF_DRIVER_DATA_CBRS);
}

// A feature with a definite mode is judged by that mode. One that allows both takes the side of
// its context: under a DM_MODE_DEVICE parent it is device-only, under a DM_MODE_DOCUMENT parent
// document-only, and under a DM_MODE_DOC_AND_DEVICE parent neither. Not being device-only
// therefore does not imply being document-only.
bool FeaturePolicies::IsDeviceOnly(const FeatureIdWithContext& feature) const
{
    const DataModelModeEnum own = feature.GetFeatureId().GetMode();
    if (own == DM_MODE_DEVICE)
        return true;
    return own == DM_MODE_DOC_AND_DEVICE && ContextFeatureMode(feature) == DM_MODE_DEVICE;
}

bool FeaturePolicies::IsDocumentOnly(const FeatureIdWithContext& feature) const
{
    const DataModelModeEnum own = feature.GetFeatureId().GetMode();
    if (own == DM_MODE_DOCUMENT)
        return true;
    return own == DM_MODE_DOC_AND_DEVICE && ContextFeatureMode(feature) == DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsSavedInDeviceCapabilties(const SettingIdWithContext& setting) const
{
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !setting.IsFeatJob())
        return IsSavedInDeviceCapabilties(static_cast<const FeatureId&>(setting.GetSetting()));
    // The job is judged by the constant FEATURE_JOB_LEVEL feature. Any other id that is not a
    // feature is judged by the feature whose enum it reports.
    if (setting.IsFeatJob())
        return IsSavedInDeviceCapabilties(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL));
    return IsSavedInDeviceCapabilties(FeatureId(setting.GetSetting().GetFeatureEnum()));
}

bool FeaturePolicies::IsSavedInDeviceCapabilties(const FeatureId& feature) const
{
    return feature.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE && !IsStatus(feature);
}

bool FeaturePolicies::IsSavedInDeviceSettings(const FeatureIdWithContext& feature) const
{
    const FeatureId& id = feature.GetFeatureId();
    // Comes first so that private features are refused whatever their mode or driver version kind.
    if (id.GetFeatureEnum() >= kPrivateFeatureEnumBoundary)
        return false;
    const DataModelModeEnum own = id.GetMode();
    if (own == DM_MODE_DEVICE)
        return true;
    if (own == DM_MODE_DOC_AND_DEVICE && ContextFeatureMode(feature) == DM_MODE_DEVICE)
        return true;
    // Reached by features that are not device features; the bytes-list kind is still saved.
    // IsLoadedFromDeviceSettings has no matching case, so saving covers more than loading.
    return IsDriverVersionFeatureOfKind(id, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST);
}

bool FeaturePolicies::IsLoadedFromDeviceSettings(const FeatureIdWithContext& feature) const
{
    const FeatureId& id = feature.GetFeatureId();
    if (id.GetFeatureEnum() >= kPrivateFeatureEnumBoundary)
        return false;
    const DataModelModeEnum own = id.GetMode();
    return own == DM_MODE_DEVICE || (own == DM_MODE_DOC_AND_DEVICE && ContextFeatureMode(feature) == DM_MODE_DEVICE);
}

// The id type is tested before the job, so an id that is not of type E_FEATURE_ID is refused even
// before IsFeatJob is asked. The job in either form is accepted without looking at its flags;
// other features must be neither status, state-only nor code-driven.
bool FeaturePolicies::IsTransactable(const SettingIdWithContext& setting) const
{
    if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    if (setting.IsFeatJob())
        return true;
    const FeatureId& feature = static_cast<const FeatureId&>(setting.GetSetting());
    if (feature.GetFeatureEnum() == FEATURE_JOB_LEVEL)
        return true;
    return !IsStatus(feature) && feature.GetStateOnlyFlagEnum() != E_IS_STATE_ONLY && !IsCodeDriven(feature);
}

bool FeaturePolicies::IsSavedInCbrs(const SettingIdWithContext& setting) const
{
    if (setting.IsFeatJob())
        return false;
    // The first entry decides. Any setting that starts with FEATURE_CONTEXT_BASED_RESTRICTIONS
    // qualifies, however many entries follow, while FEATURE_WEB_LINK_USER_RESTRICTIONS qualifies
    // only as the sole entry. The type test must stay ahead of each cast.
    const AttributeId& first = setting.GetEntry(0);
    if (first.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
        static_cast<const FeatureId&>(first).GetFeatureEnum() == FEATURE_CONTEXT_BASED_RESTRICTIONS)
        return true;
    if (setting.GetNumberOfEntries() == 1 && first.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
        static_cast<const FeatureId&>(first).GetFeatureEnum() == FEATURE_WEB_LINK_USER_RESTRICTIONS)
        return true;
    return IsSpecialCbrRootFeature(setting);
}

// Wider than IsDeviceOnlyFeatureInDocumentMode: this one also catches features that belong to
// neither side, while that one needs a definite device feature. The device-mode pair below differs
// in the same way.
bool FeaturePolicies::IsNonDocumentFeatureInDocumentMode(const FeatureIdWithContext& feature) const
{
    return m_eMode == DM_MODE_DOCUMENT && !IsDocumentOnly(feature);
}

bool FeaturePolicies::IsDeviceOnlyFeatureInDocumentMode(const FeatureIdWithContext& feature) const
{
    return m_eMode == DM_MODE_DOCUMENT && IsDeviceOnly(feature);
}

bool FeaturePolicies::IsNonDeviceFeatureInDeviceMode(const FeatureIdWithContext& feature) const
{
    return m_eMode == DM_MODE_DEVICE && !IsDeviceOnly(feature);
}

bool FeaturePolicies::IsDocumentOnlyFeatureInDeviceMode(const FeatureIdWithContext& feature) const
{
    return m_eMode == DM_MODE_DEVICE && IsDocumentOnly(feature);
}

bool FeaturePolicies::IsImmutable(const FeatureIdWithContext& feature) const
{
    const FeatureId& id = feature.GetFeatureId();
    // Status features are never reported as immutable, even with E_IMMUTABLE_ALWAYS;
    // IsReadOnlyFeature catches them through its own status test.
    if (IsStatus(id))
        return false;
    const ImmutablePolicyEnum p = id.GetImmutablePolicyEnum();
    if (p == E_IMMUTABLE_ALWAYS)
        return true;
    // E_IMMUTABLE_MAYBE takes effect only when the feature clearly belongs to the opposite mode,
    // such as a device-only feature while m_eMode is DM_MODE_DOCUMENT.
    return p == E_IMMUTABLE_MAYBE &&
           (IsDeviceOnlyFeatureInDocumentMode(feature) || IsDocumentOnlyFeatureInDeviceMode(feature));
}

bool FeaturePolicies::AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) const
{
    return !IsDocumentOnlyFeatureInDeviceMode(feature);
}

bool FeaturePolicies::IsParticipatingInStockList(const FeatureIdWithContext& feature,
                                                 StockListParticipateEnum list) const
{
    if (feature.GetNumberOfEntries() == 1 && feature.GetFeatureId().GetFeatureEnum() == FEATURE_JOB_LEVEL)
        return true;
    if (feature.IsFeatJob())
        return true;
    // Tells whether a participation value accepts the requested list by itself, without help from
    // a parent. E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER does so for the printer list; for other
    // lists it needs the walk below.
    const auto takes = [list](StockListParticipateEnum v) {
        return v == E_STOCK_LIST_ANY || v == list ||
               (list == E_STOCK_LIST_PRINTER_ONLY && v == E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER);
    };
    const StockListParticipateEnum own = feature.GetFeatureId().GetStockListParticipateEnum();
    // Must precede takes(), whose v == list test would accept this value if the caller passed
    // E_STOCK_LIST_NO_PARTICIPATION as the list.
    if (own == E_STOCK_LIST_NO_PARTICIPATION)
        return false;
    if (takes(own))
        return true;
    if (own != E_STOCK_LIST_ANY_IF_PARENT && own != E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER)
        return false;
    std::unique_ptr<SettingIdWithContext> parent = feature.GetSettingParent();
    // Climbs until an ancestor accepts the list by itself. An ancestor that does not is skipped,
    // not treated as a refusal: with E_STOCK_LIST_ANY_IF_PARENT on the feature and its parent and
    // E_STOCK_LIST_ANY on the grandparent, the result is true. Reaching the job, an id that is not
    // a feature, or the end of the chain gives false, so a conditional feature directly under the
    // job does not take part.
    while (parent && !parent->IsFeatJob() && parent->GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        const FeatureId& parentFeature = static_cast<const FeatureId&>(parent->GetSetting());
        if (takes(parentFeature.GetStockListParticipateEnum()))
            return true;
        // The assignment frees the previous parent, so parentFeature must not be used after it.
        parent = parent->GetSettingParent();
    }
    return false;
}
