#pragma once
// FeatureServices: the one interface through which the clients of a data
// model read and change its features: typed feature handles, defaults,
// transactions and undo, observer registration and delivery. The data-model
// manager implements it (through DataModelFeatureServices); its observer
// part is what the data sources receive while the model is populated.
//
// The job-ticket translator, the media, special-pages, named-paper and
// constraint-based restriction services join the interface with their own
// subsystems.
//
// THREADING: the thread that owns the data model; nothing here locks.

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/translators/SettingsValidator.h"
#include "modellib/vocabulary/FeatureProperties.h"
#include "toolbox/core/CKString.h"

class AttributeBytesListTranslator;
class KpifTranslator;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeatureContextTracker;
class FeaturePolicies;
class MediaHandler;
class NamedPaperServices;
class SettingsInstanceId;
class SpecialPagesServices;
class ICapabilitiesIntegrator;
class IDefaultSettings;
class IStateInfoManager;
class RequiredFeatureHandler;
class Settings;
class StatusFeatureManager;
class SupportedFeatureNotificationManager;
class TransactionManager;
class TranslatorUpgradeServices;
class UpgradeServices;

class FeatureServices : public DataModelObserverInterfaces {
public:
    // Handed on unchanged to the validation of the settings (the data
    // model passes 1 or 2).
    enum EnforceRequiredFeaturesEnum : int32_t {};

    ~FeatureServices() override = default;

    // Display names of the filter selections ("FPE_ALL_FEATURES",
    // "IOEFE_INCLUSIVE", "IOECONTEXT_EXCLUSIVE", ...); "UNKNOWN!" for any
    // other value.
    static CKString GetDebugDisplayStringForParticipatingFeatures(int32_t participation);
    static CKString GetDebugDisplayStringForFilterMeaning(int32_t features);
    static CKString GetDebugDisplayStringForContextFilter(int32_t contexts);

    // ICapabilitiesIntegrator::IsSupported(feature, useCache, useCache).
    virtual bool IsFeatureSupported(const FeatureIdWithContext& feature, bool useCache) = 0;
    // The list of features of the feature in the root context; without an
    // argument, of the root feature (2).
    virtual ListOfFeaturesRef GetFeatures(const FeatureId& feature) = 0;
    virtual ListOfFeaturesRef GetFeatures() = 0;
    // The handle kind the feature's syntax calls for.
    virtual std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& feature) = 0;
    // Typed handles: ExceptionFeatureIsOfADifferentType when the feature's
    // syntax does not fit the kind.
    virtual ListOfFeaturesRef GetListOfFeatures(const FeatureIdWithContext& feature) = 0;
    virtual ListOfValuesRef GetListOfValues(const FeatureIdWithContext& feature) = 0;
    virtual BooleanFeatureRef GetBooleanFeature(const FeatureIdWithContext& feature) = 0;
    virtual IntegerFeatureRef GetIntegerFeature(const FeatureIdWithContext& feature) = 0;
    virtual DimensionFeatureRef GetDimensionFeature(const FeatureIdWithContext& feature) = 0;
    virtual OptionFeatureRef GetOptionFeature(const FeatureIdWithContext& feature) = 0;
    virtual RangeFeatureRef GetRangeFeature(const FeatureIdWithContext& feature) = 0;
    virtual RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(const FeatureIdWithContext& feature) = 0;
    virtual ResolutionFeatureRef GetResolutionFeature(const FeatureIdWithContext& feature) = 0;
    virtual BytesFeatureRef GetBytesFeature(const FeatureIdWithContext& feature) = 0;
    virtual DateTimeFeatureRef GetDateTimeFeature(const FeatureIdWithContext& feature) = 0;
    virtual StringFeatureRef GetStringFeature(const FeatureIdWithContext& feature) = 0;
    // The separate pass that brings the settings into line with the
    // capabilities (the handles' setters do not validate).
    virtual void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce) = 0;
    virtual void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce) = 0;
    // Translators over the current settings, with the filter given or the
    // filter of (participation, contexts, features).
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter> filter) = 0;
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features) = 0;
    // A job-ticket translator over the current settings, its filter made for
    // the format with contexts 402 (exclusive) and features 301 (inclusive).
    // Exception pages and inserts are written as stored.
    virtual std::unique_ptr<KpifTranslator> GetKpifTranslator(
        DataModelIds::FeaturesParticipatingInFormatEnum participation) = 0;
    // The context as the default settings know it.
    virtual std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& feature) const = 0;
    // A translator over the active default settings (all contexts, the
    // format's features).
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
        DataModelIds::FeaturesParticipatingInFormatEnum participation) = 0;
    // Every known context of the feature (emptied first).
    virtual void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) = 0;
    // Resets every setting of the set that the filter of (participation,
    // contexts, features) takes to its default, in one transaction and one
    // mass set: the notifications go out once, at the end.
    virtual void SetToDefaultValues(const SetOfSettingIds& settings,
                                    DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                    DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                    DataModelIds::IncludeOrExcludeFeaturesEnum features) = 0;
    virtual const UpgradeServices& GetUpgradeServicesRef() const = 0;
    virtual UpgradeServices& GetUpgradeServicesRef() = 0;
    virtual void RecordTransactions() = 0;
    virtual bool CanUndo() const = 0;
    // A new reference on an open transaction (a group for the second).
    virtual std::unique_ptr<TransactionRef> GetOpenTransactionRef() = 0;
    virtual std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() = 0;
    virtual void UndoLastTransaction() = 0;
    virtual void AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                                      const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue) = 0;
    virtual DataModelIds::DataModelModeEnum GetDataModelMode() = 0;
    // A translator over the default settings of the kind (0 the active ones).
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
        DataModelIds::FeaturesParticipatingInFormatEnum participation, DefaultSettingsEnum defaultSettingsKind) = 0;
    // Null when the data model has no constraint engine.
    virtual const IStateInfoManager* GetStateInfoManagerPtr() const = 0;
    virtual bool IsFeatureStateOnly(const FeatureIdWithContext& feature) const = 0;
    // Delivers the feature changes staged since the last delivery (nothing
    // while a mass set is open).
    virtual void NotifyObservers() = 0;
    // The model's media handler; null while the model has none.
    virtual MediaHandler* GetMediaHandlerRef() { return nullptr; }
    // The special pages and named papers. Whether these feature services
    // serve them (false unless the model says so); the special-pages
    // services of the current settings, made on first use and kept by the
    // model; temporary ones over one settings instance (the caller's; null
    // when the model has no such settings); the named-paper services, made
    // on first use. Feature services that serve none of them throw
    // ExceptionApplicationFailure from the two reference getters.
    virtual bool ServesSpecialPages() const { return false; }
    virtual SpecialPagesServices& GetSpecialPagesServices();
    virtual std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
        const SettingsInstanceId& instance);
    virtual NamedPaperServices& GetNamedPaperServices();

    // A change frame of a handle opened now (a transaction, then the
    // delivery) around a change that changes nothing would leave no trace:
    // its transaction only nests in one open already (or nothing is
    // recorded), and its delivery would deliver nothing (observer
    // notification is off, or no bundle waits that it may serve).
    bool WouldEmptyChangeFrameLeaveNoTrace();

protected:
    FeatureServices() = default;
    FeatureServices(const FeatureServices&) = default;
    FeatureServices& operator=(const FeatureServices&) = default;

    // The parts of the data model, for the handles and the translators.
    virtual void ClearPrevious() = 0;
    virtual ICapabilitiesIntegrator& GetCapabilitiesRef() = 0;
    virtual const ICapabilitiesIntegrator& GetCapabilitiesRef() const = 0;
    virtual IDefaultSettings& GetDefaultSettingsRef() = 0;
    virtual const IDefaultSettings& GetDefaultSettingsRef() const = 0;
    virtual Settings& GetCurrentSettingsRef() = 0;
    virtual SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() = 0;
    virtual TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() = 0;
    virtual const TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() const = 0;
    virtual StatusFeatureManager& GetStatusFeatureManager() = 0;
    virtual RequiredFeatureHandler& GetRequiredFeatureHandler() = 0;
    virtual EventObserverManager& GetEventObserverManagerRef() = 0;
    virtual FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() = 0;
    // Brings the settings into line with the capabilities, the corrections
    // announced together (nothing in a quiet model).
    virtual void ExecuteCapabilitiesValidationOnSettings(Settings& settings,
                                                         SettingsValidator::SettingsValidatorModeEnum mode,
                                                         EnforceRequiredFeaturesEnum enforce) = 0;
    virtual const FeaturePolicies& GetFeaturePoliciesRef() const = 0;
    virtual TransactionManager& GetTransactionManagerRef() = 0;
    virtual FeatureContextTracker& GetFeatureContextTrackerRef() = 0;
    virtual CKString GetDataFilesRootPath() = 0;
};

// One mass set of the feature services for the length of a scope:
// BeginMassSet at construction, EndMassSet at End or at the end of the
// scope, also when the work in between throws (then an exception of the
// delivery itself is swallowed, so that the work's own exception travels
// on), so that a failure never leaves notifications held for good.
class ScopedMassSet {
public:
    explicit ScopedMassSet(DataModelObserverInterfaces& services) : m_rServices(services) { services.BeginMassSet(); }
    ~ScopedMassSet() noexcept(false)
    {
        if (m_bEnded)
            return;
        m_bEnded = true;
        if (std::uncaught_exceptions() > m_iUncaught) {
            try {
                m_rServices.EndMassSet();
            } catch (...) {
            }
            return;
        }
        m_rServices.EndMassSet();
    }
    ScopedMassSet(const ScopedMassSet&) = delete;
    ScopedMassSet& operator=(const ScopedMassSet&) = delete;

    // Ends the mass set now (its delivery may throw).
    void End()
    {
        if (m_bEnded)
            return;
        m_bEnded = true;
        m_rServices.EndMassSet();
    }

private:
    DataModelObserverInterfaces& m_rServices;
    int m_iUncaught = std::uncaught_exceptions();
    bool m_bEnded = false;
};
