#pragma once
// DataModelManager: the root object of one data model. Its creator builds
// it with the data-model mode, the folder of the driver's data files, the
// product string loader and the application feature services, hands it its
// data sources and calls PopulateFromSourceData once; from then on clients
// work through GetFeatureServices. The manager owns every part of its model:
// the observer managers, the capabilities, the default and current settings,
// the constraint engine, its own data sources and the services it hands out.
//
// Population (PopulateFromSourceData), in this order:
//   1. a quiet model disables feature-change notification for good;
//   2. the manager's own data sources are appended to the caller's vector
//      when asked for, then always the feature-context tracker and the
//      imported-data upgrade handler;
//   3. every source may add sources, level by level (a source already in
//      the vector is not added again);
//   4. the sources register for source-data changes and keep the integrator
//      interfaces; inside one mass set every source integrates its data; the
//      supported-feature notifications of the default settings are set up;
//      the mass set ends, defaults and capabilities learn that integration
//      is complete; the registrations are withdrawn;
//   5. the special-pages services of the current settings are made (their
//      three lists join on first use);
//   6. the sources register for current-settings changes and keep the
//      feature services; the constraint engine is initialised (not in a quiet
//      model, and only when a source asked for it); required-feature
//      enforcement starts; a parent-created change of the root is queued;
//      with notification held, the current settings are filled from the
//      active defaults and by every source, and the supported-feature
//      machinery is attached; notification is released (the queued change
//      goes out after the settings are filled); event 21038; validations of
//      the active defaults (mode 1, enforce 2), the supplemental defaults (2,
//      1) and the current settings (1, 2); event 21037; the registrations are
//      withdrawn;
//   7. the manager observes 21016 at 26023 and 21002 at 26022;
//   8. event 21036.
// A read-only model is rebuilt from state data instead
// (CreateReadOnlyDataModelFromStateData).
//
// Every mass set the manager opens is closed by a scope guard, also when a
// validation or a data source throws, so that later notifications are not
// held for ever. The manager withdraws its own event registrations when it
// is destroyed.
//
// Members are built in declaration order and destroyed in reverse; the lazy
// ones are made by their getters on first use and never null afterwards.
// The feature handlers the manager makes itself are made in its
// constructor in the order of their members; the handler controller makes
// the other twenty-five when population asks it for further sources. A
// manager built without application feature services makes a stand-in
// over its own page-size dictionary for its handlers; the creator's are
// bound to the model by the media handler and unbound when the manager
// goes.
// Data sources the caller created stay the caller's.
//
// THREADING: the thread that built the model, for every call.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "modellib/datamodel/TransactionManager.h"
#include "modellib/datamodel/Transactor.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/datamodel/handlers/FeatureContextTracker.h"
#include "modellib/datamodel/manager/ModelDataSource.h"
#include "modellib/deviceinterface/readers/PrintWith.h"
#include "modellib/datamodel/translators/PrintKpifDataSource.h"
#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/handlers/KpifCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/UpgradeImportedDataHandler.h"
#include "modellib/datamodel/handlers/LanFaxPasscodeHandler.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/Observer.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"

class ApplicationFeatureServicesBase;
class DataModelConstraintEngine;
class DFAFinisherProfileHandler;
class HandlerController;
class ImageOverlayHandler;
class JobTypeHandler;
class LanFaxPasscodeHandler;
class MediaHandler;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class MediaWeightHandler;
class NamedPaperServices;
class PerfectBindingHandler;
class ResolutionHandler;
class SpecialPagesDataSource;
class SpecialPagesIntegratorInterfaces;
class SpecialPagesServices;
class TrayMediaTypeHandler;
class Velmorant6344DefaultTuvrelModelHandler;
class ProductStringLoader;
class RequiredFeatureHandler;
class StatusFeatureManager;

class DataModelManager : public SourceDataIntegratorInterfaces, public DataModelFeatureServices, public IObserver {
public:
    DataModelManager(DataModelIds::DataModelModeEnum mode, const CKString& dataFilesRootPath,
                     ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationFeatureServices,
                     bool capabilitiesReadOnly, bool quiet);
    // The same, with the maker of the clients through which the LAN-fax
    // pass-code handler asks the device whether it wants a pass code (the
    // creator's, over its fax address-book client). Without one the pass
    // code stays disabled.
    DataModelManager(DataModelIds::DataModelModeEnum mode, const CKString& dataFilesRootPath,
                     ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationFeatureServices,
                     bool capabilitiesReadOnly, bool quiet, LanFaxPasscodeHandler::ClientFactory passcodeClients);
    ~DataModelManager() override;
    DataModelManager(const DataModelManager&) = delete;
    DataModelManager& operator=(const DataModelManager&) = delete;
    // True from the start of the destructor: an observer destroyed with the
    // model need not take its registrations back one by one (its refs die
    // with it, and the observer managers go last).
    bool IsBeingDestroyed() const noexcept { return m_bBeingDestroyed; }

    // Appends the manager's sources to the caller's vector (which stays the
    // caller's) and runs the population. Once, on the thread that will use
    // the model.
    void PopulateFromSourceData(std::vector<DataSource*>& dataSources, bool addOwnDataSources);
    FeatureServices& GetFeatureServices() noexcept { return *this; }

    // ---- state data ---------------------------------------------------------------
    // A model without data sources rebuilt from exported state: capabilities,
    // current settings, the four default kinds and the active kind. Damaged
    // bytes raise the attribute-bytes readers' exceptions
    // (ExceptionIndexOutOfBounds, ExceptionUnhandledSyntax); records the
    // vocabulary does not know are skipped.
    static std::unique_ptr<DataModelManager> CreateReadOnlyDataModelFromStateData(
        const ByteBuffer& state, DataModelIds::DataModelModeEnum mode, const CKString& dataFilesRootPath,
        ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationFeatureServices,
        AttributeTranslator::SourceOfTranslatorDataEnum source,
        DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void PopulateFromStateData(const ByteBuffer& state, AttributeTranslator::SourceOfTranslatorDataEnum source,
                               AttributeTranslator::ImportListOfValuesActionEnum action,
                               DataModelIds::FeaturesParticipatingInFormatEnum participation,
                               DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void ExportDataModelState(ByteBuffer& state, DataModelIds::FeaturesParticipatingInFormatEnum participation,
                              DataModelIds::IncludeOrExcludeContextsEnum contexts,
                              DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void ImportDataModelState(const ByteBuffer& state, AttributeTranslator::SourceOfTranslatorDataEnum source,
                              AttributeTranslator::ImportListOfValuesActionEnum action,
                              DataModelIds::FeaturesParticipatingInFormatEnum participation,
                              DataModelIds::IncludeOrExcludeContextsEnum contexts,
                              DataModelIds::IncludeOrExcludeFeaturesEnum features);
    // The same state as a binary registry value; the import reads it only
    // when the value exists (a missing value imports nothing) and treats it
    // as outside data.
    void ExportDataModelState(RegistryKey& key, const CKString& valueName,
                              DataModelIds::FeaturesParticipatingInFormatEnum participation,
                              DataModelIds::IncludeOrExcludeContextsEnum contexts,
                              DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void ImportDataModelState(const RegistryKey& key, const CKString& valueName,
                              AttributeTranslator::ImportListOfValuesActionEnum action,
                              DataModelIds::FeaturesParticipatingInFormatEnum participation,
                              DataModelIds::IncludeOrExcludeContextsEnum contexts,
                              DataModelIds::IncludeOrExcludeFeaturesEnum features);
    PersistentAttributes ExportDataModelPersistentAttributes(
        DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void ImportDataModelPersistentAttributes(const PersistentAttributes& attributes,
                                             AttributeTranslator::SourceOfTranslatorDataEnum source,
                                             AttributeTranslator::ImportListOfValuesActionEnum action,
                                             DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                             DataModelIds::IncludeOrExcludeFeaturesEnum features);
    // One translator's raw list as a binary registry value, and back (only
    // when the value exists; outside data).
    static void ExportAttributeBytesRawListToRegistryKey(RegistryKey& key, const CKString& valueName,
                                                         AttributeBytesListTranslator& translator);
    static void ImportAttributeBytesRawListFromRegistryKey(const RegistryKey& key, const CKString& valueName,
                                                           AttributeBytesListTranslator& translator,
                                                           AttributeTranslator::ImportListOfValuesActionEnum action);
    // Translators over one settings kind (SETTINGS_CURRENT, SETTINGS_DEFAULT
    // with a defaults kind, SETTINGS_CAPABILITIES, SETTINGS_SUPPLEMENTAL_DEFAULT,
    // SETTINGS_PRINTER_DEFAULT; any other: ExceptionIndexOutOfBounds).
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        DataModelIds::SettingsEnum settings, DefaultSettingsEnum kind,
        DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        Settings& settings, DataModelIds::FeaturesParticipatingInFormatEnum participation,
        DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features);

    // A capability-document translator over the capabilities, the current
    // settings, the defaults of that kind (0: the active ones), the
    // supplemental and the printer defaults (defined with the translator).
    std::unique_ptr<KcapTranslator> CreateKcapTranslator(KcapContentsOfInterestEnum contents,
                                                         const std::vector<CKString>& requestedAttributes,
                                                         const ValueId& operation, DefaultSettingsEnum kind,
                                                         KcapFullyPopulateOnImportEnum fullyPopulate);
    // A capability document of those contents (over the defaults of that
    // kind) written to a file (replaced, laid out) or into a binary registry
    // value, and read back (as outside data that may be of an older
    // version). A registry value that does not exist imports nothing; the
    // translator's exceptions reach the caller.
    void ExportKcapFile(const CKString& path, KcapContentsOfInterestEnum contents, DefaultSettingsEnum kind);
    void ImportKcapFile(const CKString& path, KcapContentsOfInterestEnum contents,
                        AttributeTranslator::ImportListOfValuesActionEnum action, DefaultSettingsEnum kind,
                        KcapFullyPopulateOnImportEnum fullyPopulate);
    void ExportKcapXmlToRegistryKey(RegistryKey& key, const CKString& valueName, KcapContentsOfInterestEnum contents,
                                    DefaultSettingsEnum kind);
    void ImportKcapXmlFromRegistryKey(const RegistryKey& key, const CKString& valueName,
                                      KcapContentsOfInterestEnum contents,
                                      AttributeTranslator::ImportListOfValuesActionEnum action,
                                      DefaultSettingsEnum kind, KcapFullyPopulateOnImportEnum fullyPopulate);

    // ---- SourceDataIntegratorInterfaces ---------------------------------------------
    void ImportKsdfDocument(const ByteBuffer& document, const std::vector<CKString>& requestedAttributes,
                            const ValueId& operation, AttributeTranslator::SourceOfTranslatorDataEnum source,
                            AttributeTranslator::ImportListOfValuesActionEnum action) override;
    void ImportXmlConstraints(const ByteBuffer& document, const CKString& documentName = CKString()) override;
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override;
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override;
    ListOfFeaturesRef GetDefaultSettings() override;
    ListOfFeaturesRef GetSupplementalDefaultSettings() override;
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override;
    UpgradeServices& GetUpgradeServices() override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        DataModelIds::FeaturesParticipatingInFormatEnum format) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        DataModelIds::FeaturesParticipatingInFormatEnum format) override;
    std::unique_ptr<KcapTranslator> GetKcapTranslator(KcapContentsOfInterestEnum contents) override;

    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& instance) override;

    // ---- feature handlers ------------------------------------------------------------
    // The model's one media handler, made on first call (the application
    // feature services are reset first); population makes it when the
    // manager's own sources are wanted.
    MediaHandler& GetMediaHandler() override;
    // The condition registries of the handler controller (rows 12-14);
    // ExceptionApplicationFailure before the controller made its handlers.
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler() override;
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler() override;
    TrayMediaTypeHandler& GetTrayMediaTypeHandler() override;
    HandlerController& GetHandlerController() noexcept { return *m_pHandlerController; }
    // The application feature services the handlers were given (never null).
    ApplicationFeatureServicesBase& GetApplicationFeatureServicesRef() noexcept { return *m_pApplicationFeatureServices; }

    // ---- special pages and named papers ------------------------------------------------
    bool ServesSpecialPages() const override { return true; }
    SpecialPagesServices& GetSpecialPagesServices() override;
    // Over the current settings, the active, supplemental or printer
    // defaults; null for any other instance.
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
        const SettingsInstanceId& instance) override;
    // Made on first call, with capability-document translators for the
    // printer's and the user's stock files.
    NamedPaperServices& GetNamedPaperServices() override;

    // ---- context-based restrictions ---------------------------------------------------------
    // The restriction services over the model's own restriction data source,
    // made on first call.
    CbrServices& GetCbrServices();
    // Reads a device's restrictions response (rules only while the model
    // integrates: see SourceDataIntegratorInterfaces::ImportCBRs).
    void ImportCBRs(const ByteBuffer& response) override;

    // ---- FeatureServices operations of the manager ------------------------------------
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    const UpgradeServices& GetUpgradeServicesRef() const override { return m_oUpgradeServices; }
    UpgradeServices& GetUpgradeServicesRef() override { return m_oUpgradeServices; }
    void AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                              const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue) override;
    DataModelIds::DataModelModeEnum GetDataModelMode() override { return m_eMode; }
    const IStateInfoManager* GetStateInfoManagerPtr() const override;

    // ---- IAttributeFilterCreator ---------------------------------------------------------
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                           DataModelIds::IncludeOrExcludeFeaturesEnum features) override;

    // ---- IObserver: events 21016 and 21002 ----------------------------------------------
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;

    // ---- parts, for the manager's own clients (host, tests) ------------------------------
    // The capabilities manager and the default settings as their own classes.
    CapabilitiesManager& GetCapabilitiesRef() override { return GetCapabilitiesManager(); }
    const CapabilitiesManager& GetCapabilitiesRef() const override;
    DefaultSettings& GetDefaultSettingsRef() override { return GetPrivateDefaultSettings(); }
    const DefaultSettings& GetDefaultSettingsRef() const override;
    Settings& GetCurrentSettingsRef() override;
    StatusFeatureManager& GetStatusFeatureManager() override;
    FeatureContextTracker& GetFeatureContextTrackerRef() override { return m_oFeatureContextTracker; }
    // The engine, or null when no data source asked for one.
    DataModelConstraintEngine* GetConstraintEnginePtr() const noexcept { return m_pConstraintEngine.get(); }
    bool IsQuiet() const noexcept { return m_bQuiet; }
    bool IsIntegrating() const noexcept { return m_iIntegrating != 0; }
    // The disable count of the feature-change observer manager.
    uint32_t GetFeatureChangeNotificationDisableCount() const noexcept
    {
        return m_oFeatureChangeObserverManager.GetDisableCount();
    }
    CKString GetDataFilesRootPath() override { return m_sDataFilesRootPath; }

protected:
    // The media-size condition registries again (rows 20, 21 of the
    // integrator interfaces).
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandlerRef() override
    {
        return GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandlerRef() override
    {
        return GetMediaSizeTypeConditionHandler();
    }
    void ClearPrevious() override;
    SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override;
    TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { return m_oUpgradeServices; }
    const TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() const override { return m_oUpgradeServices; }
    RequiredFeatureHandler& GetRequiredFeatureHandler() override;
    EventObserverManager& GetEventObserverManagerRef() override { return m_oEventObserverManager; }
    FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() override
    {
        return m_oFeatureChangeObserverManager;
    }
    void ExecuteCapabilitiesValidationOnSettings(Settings& settings, SettingsValidator::SettingsValidatorModeEnum mode,
                                                 EnforceRequiredFeaturesEnum enforce) override;
    const FeaturePolicies& GetFeaturePoliciesRef() const override;
    TransactionManager& GetTransactionManagerRef() override;

private:
    class SupportedFeatureEnvironment;
    class SpecialPagesIntegrator;

    CapabilitiesManager& GetCapabilitiesManager() const;
    DefaultSettings& GetPrivateDefaultSettings() const;
    PrintWith& GetPrintWith();

    // Population steps.
    void AllowDataSourcesToProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources);
    void IntegrateSourceDataFromDataSources(std::vector<DataSource*>& dataSources);
    void UpdateCurrentSettingsByDataSources(std::vector<DataSource*>& dataSources);
    void InitializeConstraintEngine();
    void ProcessDriverDefaultAll();

    // State name spaces.
    void ExportDataModelNameSpaces(AttributeBytesNameSpaces& nameSpaces,
                                   DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                   DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                   DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void ImportDataModelNameSpaces(const AttributeBytesNameSpaces& nameSpaces,
                                   AttributeTranslator::SourceOfTranslatorDataEnum source,
                                   AttributeTranslator::ImportListOfValuesActionEnum action,
                                   DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                   DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                   DataModelIds::IncludeOrExcludeFeaturesEnum features);

    // Members, in the order of construction.
    mutable FeatureChangeObserverManager m_oFeatureChangeObserverManager;
    mutable EventObserverManager m_oEventObserverManager;
    TranslatorUpgradeServices m_oUpgradeServices;
    FeatureIdWithContext m_oRootTransactorContext;
    std::unique_ptr<TransactionManager> m_pTransactionManager;
    SharedPtr<Transactor> m_pRootTransactor;
    FeatureContextTracker m_oFeatureContextTracker;
    // The application feature services the handlers use: the creator's, or,
    // when it gave none, a stand-in over a page-size dictionary of its own.
    std::unique_ptr<ApplicationFeatureServicesBase> m_pOwnApplicationFeatureServices;
    std::unique_ptr<MediaHandler> m_pMediaHandler;
    std::unique_ptr<MediaWeightHandler> m_pMediaWeightHandler;
    std::unique_ptr<Velmorant6344DefaultTuvrelModelHandler> m_pVelmorant6344DefaultTuvrelModelHandler;
    std::unique_ptr<LanFaxPasscodeHandler> m_pLanFaxPasscodeHandler;
    std::unique_ptr<HandlerController> m_pHandlerController;
    std::unique_ptr<SpecialPagesDataSource> m_pSpecialPagesDataSource;
    std::unique_ptr<PrintKpifDataSource> m_pPrintKpifDataSource;
    std::unique_ptr<CbrDataSource> m_pCbrDataSource;
    std::unique_ptr<ResolutionHandler> m_pResolutionHandler;
    std::unique_ptr<ImageOverlayHandler> m_pImageOverlayHandler;
    std::unique_ptr<UpgradeImportedDataHandler> m_pUpgradeImportedDataHandler;
    std::unique_ptr<JobTypeHandler> m_pJobTypeHandler;
    std::unique_ptr<DFAFinisherProfileHandler> m_pDFAFinisherProfileHandler;
    std::unique_ptr<PerfectBindingHandler> m_pPerfectBindingHandler;
    std::unique_ptr<KpifCapabilitiesHandler> m_pKpifCapabilitiesHandler;
    std::unique_ptr<PrintWith> m_pPrintWith;
    // The special-pages services of the current settings (first
    // GetSpecialPagesServices, at the latest in population step 5) and the
    // named-paper services (first GetNamedPaperServices).
    std::unique_ptr<SpecialPagesServices> m_pSpecialPagesServices;
    std::unique_ptr<NamedPaperServices> m_pNamedPaperServices;
    // The restriction services (first GetCbrServices).
    std::unique_ptr<CbrServices> m_pCbrServices;
    // What the special-pages data source uses of the integrator interfaces.
    std::unique_ptr<SpecialPagesIntegratorInterfaces> m_pSpecialPagesIntegrator;
    std::unique_ptr<RequiredFeatureHandler> m_pRequiredFeatureHandler;
    std::unique_ptr<SupportedFeatureEnvironment> m_pSupportedFeatureEnvironment;
    std::unique_ptr<SupportedFeatureNotificationManager> m_pSupportedFeatureNotificationManager;
    mutable std::unique_ptr<CapabilitiesManager> m_pCapabilitiesManager;
    std::unique_ptr<StatusFeatureManager> m_pStatusFeatureManager;
    std::unique_ptr<DataModelConstraintEngine> m_pConstraintEngine;
    mutable std::unique_ptr<DefaultSettings> m_pDefaultSettings;
    std::unique_ptr<Settings> m_pCurrentSettings;
    DataModelIds::DataModelModeEnum m_eMode;
    bool m_bCapabilitiesReadOnly;
    CKString m_sDataFilesRootPath;
    ProductStringLoader* m_pProductStringLoader;
    ApplicationFeatureServicesBase* m_pApplicationFeatureServices;
    bool m_bQuiet;
    // What the capabilities validations found about contexts, for the next.
    SettingsValidator::HeldContexts m_oValidationContexts;
    int32_t m_iIntegrating = 1;
    bool m_bObservingEvents = false;
    // Set when the destructor starts: the parts that go first may leave
    // their observations to the observer managers, which go last.
    bool m_bBeingDestroyed = false;
};
