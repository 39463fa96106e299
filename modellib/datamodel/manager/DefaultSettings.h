#pragma once
// DefaultSettings: the default values of a data model, kept in four
// settings instances of its own (standard and overridden defaults of
// SETTINGS_DEFAULT, supplemental defaults SETTINGS_SUPPLEMENTAL_DEFAULT,
// printer defaults SETTINGS_PRINTER_DEFAULT), one of the first two active.
//
// A feature's default is looked up in the active defaults, then (while the
// overridden ones are active) the standard defaults, then the supplemental
// and the printer defaults, whose values are reported unspecified; the
// lookup walks the feature's contexts from the given one to the feature
// without context (CapabilityContextWalker).
//
// Overridden defaults that cover only part of the features get the factory
// values of all other features, once, when they become active after the
// source data was integrated.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/Settings.h"

class DataModelFeatureServices;
class FeaturePolicies;

class DefaultSettings : public IDefaultSettings {
public:
    DefaultSettings(DataModelFeatureServices& services, const FeaturePolicies& policies,
                    FeatureChangeObserverManager& featureChangeManager, EventObserverManager& eventManager);
    // The settings go in the order printer, supplemental, overridden, standard.
    ~DefaultSettings() override;
    DefaultSettings(const DefaultSettings&) = delete;
    DefaultSettings& operator=(const DefaultSettings&) = delete;

    // ---- IDefaultSettings ----------------------------------------------------------
    DefaultSettingsEnum GetActiveDefaultsKind() const override { return m_eActive; }
    ListOfFeaturesRef GetDefaultSettings(DefaultSettingsEnum kind) override;
    // Kinds 0, 3, 4 and the active kind are refused silently.
    void SetActiveDefaults(DefaultSettingsEnum kind, bool flag) override;
    // Nothing while the overridden defaults are active.
    void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                  const AttributeBytesList& list) override;
    // Nothing while the overridden defaults are active.
    void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum participation) override;
    void CopySettingValue(const SettingIdWithContext& from, const SettingIdWithContext& to) override;
    CKString GetActiveDefaultsName() const override { return GetDefaultsKindName(m_eActive); }
    const Settings& GetSettings(DefaultSettingsEnum kind) const override;
    Settings& GetSettings(DefaultSettingsEnum kind) override;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue(const FeatureIdWithContext& feature,
                                                             DefaultSettingsEnum& foundIn,
                                                             std::unique_ptr<FeatureIdWithContext>& foundAt) const override;

    // ---- further operations -------------------------------------------------------
    // The default of the setting at exactly that context, over the kinds.
    std::unique_ptr<AttributeValue> FindDefaultValue(const SettingIdWithContext& setting,
                                                     DefaultSettingsEnum& foundIn) const;
    // Makes kind 1 or 2 active (false, nothing changed, for any other kind
    // or the kind already active).
    bool SelectActiveDefaults(DefaultSettingsEnum kind);
    void PostProcessActiveDefaultsChange();
    // The data model's source data (or state data) has been integrated.
    void SetSourceDataIntegrated();
    bool IsSourceDataIntegrated() const noexcept { return m_bIntegrated; }
    bool AreFactoryDefaultsMergedIntoOverridden() const noexcept { return m_bOverriddenMerged; }
    DataModelIds::FeaturesParticipatingInFormatEnum GetOverriddenParticipation() const noexcept
    {
        return m_eOverriddenParticipation;
    }

    // "DEFAULT_SETTINGS_ACTIVE" ... "DEFAULT_SETTINGS_PRINTER", else "UNKNOWN!".
    static CKString GetDefaultsKindName(DefaultSettingsEnum kind);

private:
    std::unique_ptr<Settings> MakeSettings(const SettingsInstanceId& instance, bool withProvider, int32_t kind,
                                           bool activeMark);
    Settings& SettingsOfKind(DefaultSettingsEnum kind) const;
    bool ActivateOverridden();

    DataModelFeatureServices* m_pFeatureServices;
    const FeaturePolicies& m_rPolicies;
    FeatureChangeObserverManager& m_rFeatureChangeManager;
    EventObserverManager& m_rEventManager;
    DefaultSettingsEnum m_eActive = DEFAULT_SETTINGS_STANDARD;
    bool m_bIntegrated = false;
    bool m_bOverriddenMerged = false;
    std::unique_ptr<Settings> m_pStandard;
    std::unique_ptr<Settings> m_pOverridden;
    std::unique_ptr<Settings> m_pSupplemental;
    std::unique_ptr<Settings> m_pPrinter;
    DataModelIds::FeaturesParticipatingInFormatEnum m_eOverriddenParticipation = DataModelIds::FPE_ALL_FEATURES;
};
