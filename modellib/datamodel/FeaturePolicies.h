#pragma once
// FeaturePolicies: where a feature takes part (devmode, saved settings,
// default settings, driver defaults, device settings and capabilities,
// context-based restrictions, the job ticket, stock lists, validation,
// constraints and transactions), answered from the feature's entry in the
// feature vocabulary and, for the mode-dependent questions, from the data
// model's mode, the only state of the object.
//
// The five virtual operations are the questions whose full answer depends on
// the capabilities of a model (required, read-only, job-ticket export,
// import and print). Their bodies here answer from the vocabulary alone; the
// capabilities manager, which carries FeaturePolicies as a base, answers them
// with the capabilities.
//
// Every predicate is const and without side effects.
// THREADING: the thread that owns the data model (the vocabulary is read
// through the calling thread's dictionaries).

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"

class FeaturePolicies {
public:
    explicit FeaturePolicies(DataModelIds::DataModelModeEnum mode) noexcept : m_eMode(mode) {}
    FeaturePolicies(const FeaturePolicies&) = default;
    FeaturePolicies& operator=(const FeaturePolicies&) = default;
    virtual ~FeaturePolicies() = default;

    // ---- the five virtual slots, in slot order --------------------------------
    // Without capabilities: the root feature 2, and every feature whose
    // required policy is E_REQUIRED_ALWAYS. The flag is not used.
    virtual bool IsRequiredFeature(const SettingIdWithContext& setting, bool flag) const;
    // Without capabilities: a status feature, a non-document feature in
    // document mode, a non-device feature in device mode, a code-driven or an
    // immutable feature.
    virtual bool IsReadOnlyFeature(const FeatureIdWithContext& feature, bool flag) const;
    // IsExportKpifCapable.
    virtual bool IsExportKpifCapableFeature(const FeatureIdWithContext& feature) const;
    // IsImportKpifCapable.
    virtual bool IsImportKpifCapableFeature(const FeatureIdWithContext& feature) const;
    // Without capabilities: IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities.
    virtual bool IsPrintedKpifCapableFeature(const FeatureIdWithContext& feature) const;

    // ---- vocabulary predicates -------------------------------------------------
    DataModelIds::DataModelModeEnum GetMode() const noexcept { return m_eMode; }

    bool IsStatusFeature(const FeatureId& feature) const { return IsStatus(feature); }
    bool IsStatusFeature(const FeatureIdWithContext& feature) const { return IsStatus(feature.GetFeatureId()); }
    // State-only flag 102.
    bool IsStateOnlyFeature(const FeatureIdWithContext& feature) const;
    // Capability source 110 (one body for both).
    bool IsSavedInDeviceDefaults(const FeatureIdWithContext& feature) const;
    bool IsLoadedFromDeviceDefaults(const FeatureIdWithContext& feature) const { return IsSavedInDeviceDefaults(feature); }
    // Devmode participation 61 or 63; 61 or 64.
    bool IsSavedInDevMode(const FeatureIdWithContext& feature) const;
    bool IsLoadedFromDevMode(const FeatureIdWithContext& feature) const;
    // Participation and (m is 3, or the feature's own mode is 3 or m); the
    // savers also take every driver-version attribute feature of the
    // attribute-bytes-list kind (6).
    bool IsSavedInSavedSettings(const FeatureIdWithContext& feature, DataModelIds::DataModelModeEnum mode) const;
    bool IsLoadedFromSavedSettings(const FeatureIdWithContext& feature, DataModelIds::DataModelModeEnum mode) const;
    bool IsSavedInDefaultSettings(const FeatureIdWithContext& feature, DataModelIds::DataModelModeEnum mode) const;
    bool IsLoadedFromDefaultSettings(const FeatureIdWithContext& feature, DataModelIds::DataModelModeEnum mode) const;
    // Participation 171 and (m is 3, or the own mode equals m and is not 3).
    bool IsAffectedByDriverDefaults(const FeatureIdWithContext& feature, DataModelIds::DataModelModeEnum mode) const;
    // CPSS-defined flag 161.
    bool IsCpssSetting(const SettingId& setting) const;
    // True for every validation policy but 191 E_CAPABILITIES_NOT_VALIDATED:
    // the name reads the other way round, and the callers rely on this answer
    // (it is true exactly when the feature is validated at all).
    bool IsAllValidationDenied(const FeatureIdWithContext& feature) const;
    // 192 or 195; or 193 inside feature 477 (kdrv-effective-col).
    bool IsSupportForFeatureValidated(const FeatureIdWithContext& feature) const;
    // 192 or 194; or 193 inside feature 477.
    bool AreValuesForFeatureValidated(const FeatureIdWithContext& feature) const;
    // Job-ticket participation: import 44, 46, 47, 48; export 43, 45, 47,
    // 48; print 42, 45, 46, 48.
    bool IsImportKpifCapable(const FeatureIdWithContext& feature) const;
    bool IsExportKpifCapable(const FeatureIdWithContext& feature) const;
    bool IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities(const FeatureIdWithContext& feature) const;
    // Parent type 133; 132 or 133.
    bool IsManagedParent(const FeatureIdWithContext& feature) const;
    bool IsContextParent(const FeatureIdWithContext& feature) const;
    // Code-driven flag 51.
    bool IsCodeDriven(const FeatureId& feature) const;
    DataModelIds::RequiredPolicyEnum GetRequiredPolicyEnum(const FeatureId& feature) const;
    // A single element that is a driver-version attribute feature of the
    // context-based-restrictions kind (4).
    bool IsSpecialCbrRootFeature(const SettingIdWithContext& setting) const;
    // Own mode 2 (1); or own mode 3 inside a context feature other than 2 of mode 2 (1).
    bool IsDeviceOnly(const FeatureIdWithContext& feature) const;
    bool IsDocumentOnly(const FeatureIdWithContext& feature) const;
    // Capability source 110 and not a status feature (one body each; a
    // setting that is no feature id stands for the feature of its number).
    bool IsSavedInDeviceCapabilties(const SettingIdWithContext& setting) const;
    bool IsSavedInDeviceCapabilties(const FeatureId& feature) const;
    bool IsLoadedFromDeviceCapabilties(const SettingIdWithContext& setting) const
    {
        return IsSavedInDeviceCapabilties(setting);
    }
    bool IsLoadedFromDeviceCapabilties(const FeatureId& feature) const { return IsSavedInDeviceCapabilties(feature); }
    // Public feature numbers (below 2000) of the device side only.
    bool IsSavedInDeviceSettings(const FeatureIdWithContext& feature) const;
    bool IsLoadedFromDeviceSettings(const FeatureIdWithContext& feature) const;
    // A feature id: the root feature, or neither status, state-only nor code-driven.
    bool IsTransactable(const SettingIdWithContext& setting) const;
    // Starts with feature 609, is feature 915 alone, or IsSpecialCbrRootFeature.
    bool IsSavedInCbrs(const SettingIdWithContext& setting) const;
    bool IsLoadedFromCbrs(const SettingIdWithContext& setting) const { return IsSavedInCbrs(setting); }
    bool IsNonDocumentFeatureInDocumentMode(const FeatureIdWithContext& feature) const;
    bool IsDeviceOnlyFeatureInDocumentMode(const FeatureIdWithContext& feature) const;
    bool IsNonDeviceFeatureInDeviceMode(const FeatureIdWithContext& feature) const;
    bool IsDocumentOnlyFeatureInDeviceMode(const FeatureIdWithContext& feature) const;
    // Not a status feature, and immutable policy 12, or 13 while the feature
    // is of the other side of the model's mode.
    bool IsImmutable(const FeatureIdWithContext& feature) const;
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) const;
    // list: the stock list asked about (182 user or 183 printer).
    bool IsParticipatingInStockList(const FeatureIdWithContext& feature,
                                    DataModelIds::StockListParticipateEnum list) const;
    // No feature is unknown.
    bool IsUnknownFeature(const FeatureIdWithContext&) const noexcept { return false; }

protected:
    // The feature's status flag is E_IS_STATUS (31).
    static bool IsStatus(const FeatureId& feature)
    {
        return feature.GetStatusFlagEnum() == DataModelIds::E_IS_STATUS;
    }

private:
    // The mode of the context feature, or 0 when the context is the root
    // (feature 2) or absent.
    static int32_t ContextFeatureMode(const FeatureIdWithContext& feature);

    DataModelIds::DataModelModeEnum m_eMode;
};
