#pragma once
// Plain stand-ins for the parts of a data model that the feature services,
// the feature handles and the settings road reach: feature policies,
// capabilities, default settings, and DataModelFeatureServices over parts
// that the test owns. A part the test did not give fails loudly when used.

#include <memory>
#include <stdexcept>
#include <vector>

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TransactionManager.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"

namespace servicestest {

// Nothing required, read-only, state-only, unknown or status; everything
// transactable and in every job ticket.
class PlainPolicies : public FeaturePolicies {
public:
    bool IsRequiredFeature(const FeatureIdWithContext&, bool) const override { return false; }
    bool IsReadOnlyFeature(const FeatureIdWithContext&, bool) const override { return false; }
    bool IsExportKpifCapable(const FeatureIdWithContext&) const override { return true; }
    bool IsImportKpifCapable(const FeatureIdWithContext&) const override { return true; }
    bool IsPrintedKpifCapable(const FeatureIdWithContext&) const override { return true; }
    bool IsStateOnlyFeature(const FeatureIdWithContext&) const override { return false; }
    bool IsStatusFeature(const FeatureId&) const override { return false; }
    bool IsStatusFeature(const FeatureIdWithContext&) const override { return false; }
    bool IsManagedParent(const FeatureIdWithContext&) const override { return false; }
    bool IsContextParent(const FeatureIdWithContext&) const override { return false; }
    bool IsTransactable(const SettingIdWithContext&) const override { return true; }
    bool IsUnknownFeature(const FeatureIdWithContext&) const override { return false; }
};

// Every feature supported, no capability stored.
class PlainCapabilities : public ICapabilitiesIntegrator {
public:
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext&, bool) const override
    {
        return SharedFeatureIdIndexedSets();
    }
    bool GetIntegerRange(const FeatureIdWithContext&, int32_t&, int32_t&) const override { return false; }
    bool GetDimensionRange(const FeatureIdWithContext&, Dimension&, Dimension&) const override { return false; }
    void GetResolutions(const FeatureIdWithContext&, std::vector<Resolution>&, bool* found) const override
    {
        if (found)
            *found = false;
    }
    void GetListOfRanges(const FeatureIdWithContext&, std::vector<RangeOfInteger>&, bool* found) const override
    {
        if (found)
            *found = false;
    }
    bool GetOptions(const FeatureIdWithContext&, std::vector<ValueId>&) const override { return false; }
    CKString GetSupportedCharacters(const FeatureIdWithContext&, bool* found) const override
    {
        if (found)
            *found = false;
        return CKString();
    }
    bool IsFeatureUserDefinableInParent(const FeatureIdWithContext&, bool) const override { return false; }
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const override
    {
        return ValueId(feature, text);
    }
    bool IsSupported(const FeatureIdWithContext&, bool, bool) const override { return true; }
};

// Default settings that hold no default; only the lookup is meant to be used.
class NoDefaults : public IDefaultSettings {
public:
    DefaultSettingsEnum GetActiveDefaultsKind() const override { return DEFAULT_SETTINGS_STANDARD; }
    ListOfFeaturesRef GetDefaultSettings(DefaultSettingsEnum) override { throw std::logic_error("no default settings"); }
    void SetActiveDefaults(DefaultSettingsEnum, bool) override {}
    void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum, const AttributeBytesList&) override
    {
        throw std::logic_error("no default settings");
    }
    void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum) override {}
    void CopySettingValue(const SettingIdWithContext&, const SettingIdWithContext&) override {}
    CKString GetActiveDefaultsName() const override { return CKString(u"DEFAULT_SETTINGS_STANDARD"); }
    const Settings& GetSettings(DefaultSettingsEnum) const override { throw std::logic_error("no default settings"); }
    Settings& GetSettings(DefaultSettingsEnum) override { throw std::logic_error("no default settings"); }
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue(const FeatureIdWithContext&, DefaultSettingsEnum&,
                                                             std::unique_ptr<FeatureIdWithContext>&) const override
    {
        return nullptr;
    }
};

// DataModelFeatureServices over the parts in `parts`.
class PartsFeatureServices : public DataModelFeatureServices {
public:
    struct Parts {
        Settings* current = nullptr;
        TransactionManager* transactions = nullptr;
        FeatureChangeObserverManager* featureChanges = nullptr;
        EventObserverManager* events = nullptr;
        const FeaturePolicies* policies = nullptr;
        ICapabilitiesIntegrator* capabilities = nullptr;
        IDefaultSettings* defaults = nullptr;
        TranslatorUpgradeServices* upgrades = nullptr;
        const IStateInfoManager* stateInfo = nullptr;
        IAttributeFilterCreator* filters = nullptr;
    } parts;

    using DataModelFeatureServices::GetFeatureRefComponents;

    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum) override {}
    void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum) override {}
    const UpgradeServices& GetUpgradeServicesRef() const override { return Need(parts.upgrades); }
    UpgradeServices& GetUpgradeServicesRef() override { return Need(parts.upgrades); }
    void AddOptionConstrAlias(const FeatureIdWithContext&, const ValueId&, const FeatureIdWithContext&,
                              const ValueId&) override
    {
    }
    DataModelIds::DataModelModeEnum GetDataModelMode() override { return DataModelIds::DataModelModeEnum(); }
    const IStateInfoManager* GetStateInfoManagerPtr() const override { return parts.stateInfo; }
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                           DataModelIds::IncludeOrExcludeFeaturesEnum features) override
    {
        return Need(parts.filters).CreateAttributeFilter(format, contexts, features);
    }

protected:
    void ClearPrevious() override {}
    ICapabilitiesIntegrator& GetCapabilitiesRef() override { return Need(parts.capabilities); }
    const ICapabilitiesIntegrator& GetCapabilitiesRef() const override { return Need(parts.capabilities); }
    IDefaultSettings& GetDefaultSettingsRef() override { return Need(parts.defaults); }
    const IDefaultSettings& GetDefaultSettingsRef() const override { return Need(parts.defaults); }
    Settings& GetCurrentSettingsRef() override { return Need(parts.current); }
    SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override
    {
        throw std::logic_error("no supported-feature notification manager");
    }
    TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { return Need(parts.upgrades); }
    const TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() const override { return Need(parts.upgrades); }
    EventObserverManager& GetEventObserverManagerRef() override { return Need(parts.events); }
    FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() override { return Need(parts.featureChanges); }
    const FeaturePolicies& GetFeaturePoliciesRef() const override { return Need(parts.policies); }
    TransactionManager& GetTransactionManagerRef() override { return Need(parts.transactions); }
    CKString GetDataFilesRootPath() override { return CKString(); }

private:
    template <class T>
    static T& Need(T* part)
    {
        if (!part)
            throw std::logic_error("the test gave the feature services no such part");
        return *part;
    }
};

}  // namespace servicestest
