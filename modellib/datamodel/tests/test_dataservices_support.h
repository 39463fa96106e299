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
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TransactionManager.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"

namespace servicestest {

// The vocabulary's policies; nothing required or read-only, everything in
// every job ticket.
class PlainPolicies : public FeaturePolicies {
public:
    // The mode goes to the base constructor and is fixed here, so a test cannot choose another one
    // through this class.
    PlainPolicies() : FeaturePolicies(DataModelIds::DM_MODE_DOC_AND_DEVICE) {}
    // The setting and the flag are both ignored, so code under test never takes its
    // required-feature path because of these policies.
    bool IsRequiredFeature(const SettingIdWithContext&, bool) const override { return false; }
    bool IsReadOnlyFeature(const FeatureIdWithContext&, bool) const override { return false; }
    // The three Kpif checks answer true whatever the feature, so a filter built on them drops
    // nothing on their account.
    bool IsExportKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
    bool IsImportKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
    bool IsPrintedKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
};

// Every feature supported, no capability stored, every write ignored.
class PlainCapabilities : public ICapabilitiesIntegrator {
public:
    // Returns a default-constructed value and records nothing about the context asked for. Support
    // itself is answered by IsSupported and IsFeatureSupportedInParent, which say true
    // independently of this result.
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext&, bool) const override
    {
        return SharedFeatureIdIndexedSets();
    }
    // The result is a settings reference and there is no list here for it to refer to, so the call
    // throws instead of handing out an empty reference that might be read as a real answer.
    ListOfFeaturesSettingsReference GetUserDefinableFeatures(const FeatureIdWithContext&) const override
    {
        throw std::logic_error("no capability lists");
    }
    // False means that no range exists. The two output numbers are not written, so a caller has to
    // test the result before reading them; a variable holding 7 before the call still holds 7
    // after it.
    bool GetIntegerRange(const FeatureIdWithContext&, int32_t&, int32_t&) const override { return false; }
    bool GetDimensionRange(const FeatureIdWithContext&, Dimension&, Dimension&) const override { return false; }
    // The outcome travels through `found` alone. The vector is neither filled nor cleared, so
    // whatever the caller had in it stays there.
    void GetResolutions(const FeatureIdWithContext&, std::vector<Resolution>&, bool* found) const override
    {
        // `found` is optional: a caller may pass null, and writing through it unchecked would
        // crash the test.
        if (found)
            *found = false;
    }
    void GetListOfRanges(const FeatureIdWithContext&, std::vector<RangeOfInteger>&, bool* found) const override
    {
        if (found)
            *found = false;
    }
    bool GetOptions(const FeatureIdWithContext&, std::vector<ValueId>&) const override { return false; }
    // This overload must hand back a reference object even when there are no options, so `found`
    // is what tells a caller that the default-constructed result carries nothing.
    ListOfValuesSettingsReference GetOptions(const FeatureIdWithContext&, bool* found) const override
    {
        if (found)
            *found = false;
        return ListOfValuesSettingsReference();
    }
    // Here too `found` separates "no capability stored" from a stored text that happens to be
    // empty; the returned string alone cannot.
    CKString GetSupportedCharacters(const FeatureIdWithContext&, bool* found) const override
    {
        if (found)
            *found = false;
        return CKString();
    }
    // Concerns a stored capability value, not whether the feature is supported: with `found` false
    // the returned false says nothing, and IsSupported still answers true for the same feature.
    bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(const FeatureIdWithContext&,
                                                                   bool* found) const override
    {
        if (found)
            *found = false;
        return false;
    }
    // Clearing matters when a caller reuses its vector: three features left from an earlier call
    // become none, which matches a store without capabilities.
    void GetFeaturesWithCapabilities(std::vector<FeatureId>& features) const override { features.clear(); }
    // Unlike GetFeaturesWithCapabilities this leaves the vector alone, so contexts already in it
    // survive the call.
    void GetAllSupportedContextsForFeature(const FeatureId&, std::vector<FeatureIdWithContext>&) const override {}
    bool IsFeatureRequired(const SettingIdWithContext&, bool) const override { return false; }
    // The user-definable checks say false for the feature and for its parent alike, so callers are
    // not led by them to the list that GetUserDefinableFeatures would refuse to give.
    bool IsFeatureUserDefinable(const FeatureIdWithContext&, const FeatureId&, bool) const override { return false; }
    bool IsFeatureUserDefinableInParent(const FeatureIdWithContext&, bool) const override { return false; }
    void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext&, const FeatureId&, bool) override {}
    // The vector form has a result to give, and it is false whatever the vector holds; the
    // single-feature form above returns nothing.
    bool AddListOfFeaturesSupportedCapability(const FeatureIdWithContext&, const std::vector<FeatureId>&,
                                              bool) override
    {
        return false;
    }
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext&, const FeatureId&, bool) override {}
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext&, const std::vector<FeatureId>&,
                                             bool) override
    {
    }
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext&, const FeatureId&,
                                                                bool) override
    {
    }
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext&,
                                                                const std::vector<FeatureId>&, bool) override
    {
    }
    // Writes leave no trace that a later read could find. After adding the range 1 to 99 here,
    // GetIntegerRange for the same feature still returns false, so a test that needs a stored
    // capability needs a different integrator.
    void AddIntegerRangeCapability(const FeatureIdWithContext&, int32_t, int32_t) override {}
    void AddDimensionRangeCapability(const FeatureIdWithContext&, const Dimension&, const Dimension&) override {}
    void AddResolutionsCapability(const FeatureIdWithContext&, const std::vector<Resolution>&, bool) override {}
    void AddListOfRangesCapability(const FeatureIdWithContext&, const std::vector<RangeOfInteger>&, bool) override {}
    void AddOptionsCapability(const FeatureIdWithContext&, const std::vector<ValueId>&, bool) override {}
    void AddSupportedCharactersCapability(const FeatureIdWithContext&, const CKString&) override {}
    void AddIsSupportedCapability(const FeatureIdWithContext&, bool) override {}
    void RemoveOptionsCapability(const FeatureIdWithContext&, const std::vector<ValueId>&) override {}
    void RemoveResolutionsCapability(const FeatureIdWithContext&, const std::vector<Resolution>&) override {}
    void RemoveListOfRangesCapability(const FeatureIdWithContext&, const std::vector<RangeOfInteger>&) override {}
    void RemoveFeatureCapability(const FeatureIdWithContext&) override {}
    void AddCapabilitiesAlias(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void RemoveCapabilitiesAlias(const FeatureIdWithContext&) override {}
    // Aliases passed to AddCapabilitiesAlias are dropped, so this stays false and the output
    // feature is left unwritten.
    bool GetCapabilitiesAlias(const SettingIdWithContext&, FeatureIdWithContext&) const override { return false; }
    void CopyListOfAttributesCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void CopyOptionCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void CopyRangeOfIntegerCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void CopyRangeOfDimensionCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void CopySupportedCharactersCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    void CopyIsSupportedCapabilities(const FeatureIdWithContext&, const FeatureIdWithContext&) override {}
    // Creating a feature at run time has no harmless dummy result: an invented id would travel on
    // into settings and policies. The whole GetOrCreate family therefore throws, and the test
    // stops at the call that asked.
    FeatureId GetOrCreateFeature(const CKString&, AttributeValueKinds::AttributeValueEnum, const CpssSyntax&,
                                 DataModelIds::DataModelModeEnum, bool) override
    {
        throw std::logic_error("no run-time features");
    }
    // Throws even for an empty request vector, since the requests are never looked at.
    void GetOrCreateIntegerFeatures(const std::vector<IntegerFeatureRequest>&, DataModelIds::DataModelModeEnum,
                                    bool) override
    {
        throw std::logic_error("no run-time features");
    }
    FeatureId GetOrCreateIntegerFeature(const CKString&, DataModelIds::tagFeatureEnum,
                                        DataModelIds::DataModelModeEnum, bool) override
    {
        throw std::logic_error("no run-time features");
    }
    FeatureId GetOrCreateFeatureWithPolicies(const CKString&, DataModelIds::tagFeatureEnum,
                                             AttributeValueKinds::AttributeValueEnum,
                                             DataModelIds::DriverDefaultsParticipationEnum, const CpssSyntax&,
                                             DataModelIds::RequiredPolicyEnum, DataModelIds::ImmutablePolicyEnum,
                                             DataModelIds::CodeDrivenFlagEnum, DataModelIds::DevmodeParticipationEnum,
                                             DataModelIds::SavedSettingsParticipationEnum,
                                             DataModelIds::DefaultSettingsParticipationEnum,
                                             DataModelIds::StockListParticipateEnum,
                                             DataModelIds::CapabilitiesValidationPolicyEnum,
                                             DataModelIds::ParentTypeEnum, DataModelIds::XxxDefaultFlagEnum,
                                             const FeatureIdList&, DataModelIds::DataModelModeEnum,
                                             const CKString*) override
    {
        throw std::logic_error("no run-time features");
    }
    // Values are refused like features, although GetValueIdForStringValue below does build an id
    // from text; only the creating route is closed.
    ValueId GetOrCreateValue(const FeatureId&, const CKString&, DataModelIds::tagValueEnum, const CKString*) override
    {
        throw std::logic_error("no run-time values");
    }
    // The third argument is dropped and the two-argument overload decides, so both forms give
    // equal answers for the same feature and text.
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text, const CKString&) const override
    {
        return GetValueIdForStringValue(feature, text);
    }
    // No look-up takes place: the id is built directly from the feature and the text. An unknown
    // text therefore does not fail here, and a test cannot use this to check that a value exists.
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const override
    {
        return ValueId(feature, text);
    }
    void ChangeValueDisplayString(const ValueId&, const CKString&) override {}
    // Throws for the same reason as GetUserDefinableFeatures: there is no stored list to refer to.
    // IsFeatureRequired can still be asked, and it answers false.
    ListOfFeaturesSettingsReference GetRequiredFeatures(const FeatureIdWithContext&) const override
    {
        throw std::logic_error("no capability lists");
    }
    // Both flags are ignored, so support in the parent cannot be switched off for one feature or
    // context.
    bool IsFeatureSupportedInParent(const FeatureIdWithContext&, const FeatureId&, bool, bool) const override
    {
        return true;
    }
    bool IsSupported(const FeatureIdWithContext&, bool, bool) const override { return true; }
};

// Default settings that hold no default; only the lookup is meant to be used.
class NoDefaults : public IDefaultSettings {
public:
    // Constant, because SetActiveDefaults discards its argument: asking for another kind and then
    // reading it back still gives the standard one. GetActiveDefaultsName spells out the same
    // enumerator and has to be changed together with this.
    DefaultSettingsEnum GetActiveDefaultsKind() const override { return DEFAULT_SETTINGS_STANDARD; }
    ListOfFeaturesRef GetDefaultSettings(DefaultSettingsEnum) override { throw std::logic_error("no default settings"); }
    void SetActiveDefaults(DefaultSettingsEnum, bool) override {}
    // Importing throws while the neighbouring setters do nothing: silently losing imported bytes
    // would let a test believe that its overrides had taken effect.
    void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum, const AttributeBytesList&) override
    {
        throw std::logic_error("no default settings");
    }
    void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum) override {}
    void CopySettingValue(const SettingIdWithContext&, const SettingIdWithContext&) override {}
    CKString GetActiveDefaultsName() const override { return CKString(u"DEFAULT_SETTINGS_STANDARD"); }
    // A reference cannot express "none", so both GetSettings overloads throw. Code that only needs
    // one default should go through GetDefaultAttributeValue, which can answer with null.
    const Settings& GetSettings(DefaultSettingsEnum) const override { throw std::logic_error("no default settings"); }
    Settings& GetSettings(DefaultSettingsEnum) override { throw std::logic_error("no default settings"); }
    // Null is the ordinary answer "no default for this feature". The kind and the context pointer
    // passed by reference are not written, so a caller must check the result before trusting
    // either.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue(const FeatureIdWithContext&, DefaultSettingsEnum&,
                                                             std::unique_ptr<FeatureIdWithContext>&) const override
    {
        return nullptr;
    }
};

// DataModelFeatureServices over the parts in `parts`.
class PartsFeatureServices : public DataModelFeatureServices {
public:
    // Plain pointers, all null at first and never deleted here. The test keeps ownership and must
    // keep an object alive for as long as the services may reach it. There is no constructor
    // taking them, so they are assigned after the services object exists, and one may be swapped
    // between two calls because the accessors read the slot anew.
    struct Parts {
        Settings* current = nullptr;
        TransactionManager* transactions = nullptr;
        FeatureChangeObserverManager* featureChanges = nullptr;
        EventObserverManager* events = nullptr;
        // Pointer to const, since policies are only handed out for reading; a PlainPolicies object
        // fits here.
        const FeaturePolicies* policies = nullptr;
        ICapabilitiesIntegrator* capabilities = nullptr;
        IDefaultSettings* defaults = nullptr;
        // One slot serves two pairs of accessors: GetUpgradeServicesRef gives it out as
        // UpgradeServices, GetTranslatorUpgradeServicesRef under its own type.
        TranslatorUpgradeServices* upgrades = nullptr;
        // The one slot that may stay null without an exception, because GetStateInfoManagerPtr
        // returns the pointer itself.
        const IStateInfoManager* stateInfo = nullptr;
        IAttributeFilterCreator* filters = nullptr;
    } parts;

    using DataModelFeatureServices::GetFeatureRefComponents;

    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    // Both validation calls are inert, so settings keep exactly the values a test gave them;
    // nothing is corrected or enforced from here.
    void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum) override {}
    void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum) override {}
    // The const form can return the same object as the one below, because constness of the
    // services object does not extend to what the pointers in `parts` point at.
    const UpgradeServices& GetUpgradeServicesRef() const override { return Need(parts.upgrades); }
    UpgradeServices& GetUpgradeServicesRef() override { return Need(parts.upgrades); }
    void AddOptionConstrAlias(const FeatureIdWithContext&, const ValueId&, const FeatureIdWithContext&,
                              const ValueId&) override
    {
    }
    // Value-initialised, so this is the enumerator value zero and not necessarily the mode that
    // PlainPolicies passes to its base.
    DataModelIds::DataModelModeEnum GetDataModelMode() override { return DataModelIds::DataModelModeEnum(); }
    // Null is passed on to the caller instead of throwing, so code under test sees the absence and
    // must handle it.
    const IStateInfoManager* GetStateInfoManagerPtr() const override { return parts.stateInfo; }
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                           DataModelIds::IncludeOrExcludeFeaturesEnum features) override
    {
        // The three arguments go on unchanged and the new filter belongs to the caller. Without a
        // filter creator in `parts` the call throws before anything is created.
        return Need(parts.filters).CreateAttributeFilter(format, contexts, features);
    }

protected:
    void ClearPrevious() override {}
    // The const and non-const forms read the same slot, so writes made through this one are seen
    // by readers of the other.
    ICapabilitiesIntegrator& GetCapabilitiesRef() override { return Need(parts.capabilities); }
    const ICapabilitiesIntegrator& GetCapabilitiesRef() const override { return Need(parts.capabilities); }
    IDefaultSettings& GetDefaultSettingsRef() override { return Need(parts.defaults); }
    const IDefaultSettings& GetDefaultSettingsRef() const override { return Need(parts.defaults); }
    Settings& GetCurrentSettingsRef() override { return Need(parts.current); }
    // No slot exists for this manager, so unlike the accessors that use Need it throws whatever
    // the test put in `parts`. The message names the service, which tells the two kinds of failure
    // apart.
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
    StatusFeatureManager& GetStatusFeatureManager() override { throw std::logic_error("no status feature manager"); }
    RequiredFeatureHandler& GetRequiredFeatureHandler() override
    {
        throw std::logic_error("no required-feature handler");
    }
    // Does nothing even for explicitly passed settings, so a test cannot observe validation
    // effects through this class.
    void ExecuteCapabilitiesValidationOnSettings(Settings&, SettingsValidator::SettingsValidatorModeEnum,
                                                 EnforceRequiredFeaturesEnum) override
    {
    }
    FeatureContextTracker& GetFeatureContextTrackerRef() override
    {
        throw std::logic_error("no feature-context tracker");
    }

private:
    // T is deduced from the slot, const included: a `const FeaturePolicies*` gives back a `const
    // FeaturePolicies&`, so one helper serves read-only and writable parts.
    template <class T>
    static T& Need(T* part)
    {
        // The check has to come before the dereference: binding a reference to a null part would
        // be undefined behaviour, surfacing far from the accessor that caused it.
        if (!part)
            throw std::logic_error("the test gave the feature services no such part");
        return *part;
    }
};

}  // namespace servicestest
