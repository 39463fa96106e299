/*
 * Builds a data model and owns its parts: capabilities, default and current settings, handlers and
 * the optional constraint engine. The constructor makes the handlers; the larger stores are made
 * by their getters on first use, pulling in those they are built over. PopulateFromSourceData
 * leads the data sources through integration, copies the active defaults into the current
 * settings, lets the sources adjust them and validates the result. Feature changes are gathered
 * while the shared observer manager is paused and delivered when the pause ends. The destructor
 * takes the parts down in a fixed order.
 */
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapStockTranslator.h"
#include "modellib/datamodel/translators/KcapTranslator.h"

#include <set>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/handlers/RequiredFeatureHandler.h"
#include "modellib/datamodel/translators/SettingsValidator.h"
#include "modellib/datamodel/manager/StatusFeatureManager.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/DFAFinisherProfileHandler.h"
#include "modellib/datamodel/handlers/HandlerController.h"
#include "modellib/datamodel/handlers/ImageOverlayHandler.h"
#include "modellib/datamodel/handlers/JobTypeHandler.h"
#include "modellib/datamodel/handlers/LanFaxPasscodeHandler.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/handlers/MediaWeightHandler.h"
#include "modellib/datamodel/handlers/PerfectBindingHandler.h"
#include "modellib/datamodel/handlers/ResolutionHandler.h"
#include "modellib/datamodel/handlers/Velmorant6344DefaultTuvrelModelHandler.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "modellib/datamodel/pageitems/PageItemsDataSource.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "toolbox/core/PlaceContext.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// An execution context for the length of a scope, one per place.
#define KOVRA_DM_CONTEXT(variable, id, function) \
    ExecutionContextLifetime variable(KOVRA_CONTEXT_OF_PLACE(id, __FILE__, function, __LINE__))

// One mass set of the feature services: BeginMassSet at construction; End is
// EndMassSet. When the work throws first, the destructor lowers the disable
// count again (delivering what was staged, an observer's exception
// swallowed), so that one failure does not hold every later notification.
class MassSet {
public:
    MassSet(DataModelFeatureServices& services, FeatureChangeObserverManager& manager)
        : m_rServices(services), m_oPause(manager)
    {
    }
    // The normal way out: unlike the destructor's path, an exception thrown by an observer during
    // this delivery reaches the caller. Call it once the work of the set is complete.
    void End()
    {
        // The pause is lifted before the observers are notified. The other way round, this set's
        // own pause would still be in force when NotifyObservers runs.
        m_oPause.End();
        m_rServices.NotifyObservers();
    }

private:
    DataModelFeatureServices& m_rServices;
    ObserverNotificationPause m_oPause;
};

// The two settings instances the supported-feature notifications deal with. SettingsOf compares
// against them, and PopulateFromSourceData passes them on.
const SettingsInstanceId kCurrent(SETTINGS_CURRENT);
const SettingsInstanceId kDefault(SETTINGS_DEFAULT);

}  // namespace

// ---------------------------------------------------------------------------
// What the supported-feature notification manager reads of the model.
// ---------------------------------------------------------------------------
namespace {

// Adapts an attribute filter to the interface the notification manager asks. It owns the filter,
// so the caller of CreateAttributeFilter has one object to keep.
class ModelSupportedFeatureFilter : public SupportedFeatureFilter {
public:
    explicit ModelSupportedFeatureFilter(std::unique_ptr<AttributeFilter> filter) : m_pFilter(std::move(filter)) {}
    // Recognises the include-everything filter by its dynamic type: the cast gives null, hence
    // false, for another kind of filter. A wrapper put around that filter would therefore no
    // longer be recognised here.
    bool IsIncludeAll() const override { return dynamic_cast<const AllFeaturesAttributeFilter*>(m_pFilter.get()); }
    bool Accepts(const SettingIdWithContext& setting, bool notAParentFeature) const override
    {
        // The flag changes its sense on the way: this interface says "not a parent feature", while
        // the filter is told whether it is one. A notAParentFeature of true is handed on as false.
        return m_pFilter->IsIncludedOnImport(setting, !notAParentFeature);
    }

private:
    std::unique_ptr<AttributeFilter> m_pFilter;
};

}  // namespace

// Answers the notification manager's questions from the model. It keeps a reference to the manager
// and looks the stores up on every call, so constructing it creates neither settings nor
// capabilities; the first question about them may.
class DataModelManager::SupportedFeatureEnvironment : public SupportedFeatureNotificationEnvironment {
public:
    explicit SupportedFeatureEnvironment(DataModelManager& manager) noexcept : m_rManager(manager) {}

    // Maps an instance to its settings, creating them on first use through the manager's getters.
    // The default instance stands for the active defaults; the supplemental and printer defaults
    // are not served and give null. The callers below turn that null into a neutral answer: a null
    // pointer, false, zero or no action.
    Settings* SettingsOf(const SettingsInstanceId& instance)
    {
        if (instance == kCurrent)
            return &m_rManager.GetCurrentSettingsRef();
        if (instance == kDefault)
            return &m_rManager.GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_ACTIVE);
        return nullptr;
    }
    SettingsNotificationManager* GetSettingsOfInstance(const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        return settings ? &settings->GetSettingsNotificationManager() : nullptr;
    }
    // A null manager is passed on like another value. What is stored in the settings context is a
    // raw pointer, so the notification manager stays owned by the model.
    void SetSupportedFeatureNotificationManagerOfSettings(const SettingsInstanceId& instance,
                                                          SupportedFeatureNotificationManager* manager) override
    {
        if (Settings* settings = SettingsOf(instance))
            settings->GetSettingsContext().SetSupportedFeatureNotificationManager(manager);
    }
    bool IsSpecified(const SettingIdWithContext& setting, const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        return settings && settings->IsSpecified(setting);
    }
    uint32_t GetNumberOfListItems(const SettingIdWithContext& setting, const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        return settings ? settings->GetNumberOfListItems(setting) : 0;
    }
    // Finds a list value and tells through ownAndSpecified whether it counts as specified in its
    // own right. A setting that is missing, or whose value is no list, gives null.
    const ListValue* GetListValue(const SettingIdWithContext& setting, const SettingsInstanceId& instance,
                                  bool& ownAndSpecified) override
    {
        // Cleared before the first return, so that a null result comes with a false flag and not
        // with whatever the caller had in the variable.
        ownAndSpecified = false;
        Settings* settings = SettingsOf(instance);
        if (!settings)
            return nullptr;
        bool parentUnspecified = false;
        // The search starts at the root list and also reports whether a parent on the way is
        // unspecified.
        const AttributeValue* value = settings->FindValue(settings->GetRootListOfAttributes(), setting, &parentUnspecified);
        if (!value || !value->IsList())
            return nullptr;
        // Both conditions are needed: a list marked specified below an unspecified parent yields
        // false, although the list itself is still returned.
        ownAndSpecified = value->IsSpecified() && !parentUnspecified;
        // The static cast relies on the IsList test above; without it a value of another kind
        // would be read as a list.
        return static_cast<const ListValue*>(value);
    }
    const ListValue* GetRootListOfAttributes(const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        return settings ? &settings->GetRootListOfAttributes() : nullptr;
    }
    std::unique_ptr<SettingIdWithContext> CreateChildSettingId(const SettingIdWithContext& parent,
                                                               const AttributeId& item,
                                                               const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        return settings ? settings->CreateChildSettingId(parent, item, true) : nullptr;
    }
    void ReportValuesChanged(const SetOfSettingIds& ids, const SettingsInstanceId& instance) override
    {
        if (Settings* settings = SettingsOf(instance))
            settings->ReportValuesChanged(ids);
    }
    // Builds a filter over the features of FPE_ALL_FEATURES, with the context selection taken from
    // the settings asked about. For an instance without settings the selection falls back to
    // IOECONTEXT_INCLUSIVE, so a filter is returned in that case too.
    std::unique_ptr<SupportedFeatureFilter> CreateAttributeFilter(const SettingsInstanceId& instance) override
    {
        Settings* settings = SettingsOf(instance);
        const IncludeOrExcludeContextsEnum contexts =
            settings ? settings->GetSettingsContext().GetContextsSelection() : IOECONTEXT_INCLUSIVE;
        return std::make_unique<ModelSupportedFeatureFilter>(
            m_rManager.CreateAttributeFilter(FPE_ALL_FEATURES, contexts, IOEFE_INCLUSIVE));
    }
    bool IsManagedParent(const FeatureIdWithContext& feature) override
    {
        return m_rManager.GetFeaturePoliciesRef().IsManagedParent(feature);
    }
    bool IsContextParent(const FeatureIdWithContext& feature) override
    {
        return m_rManager.GetFeaturePoliciesRef().IsContextParent(feature);
    }
    bool IsContextParentFeature(const FeatureId& feature) override { return feature.IsContextParentFeature(); }
    bool IsCpssContextFeature(const FeatureId& feature) override { return feature.IsCpssContextFeature(); }
    bool IsParentFeature(const FeatureId& feature) override { return feature.IsParentFeature(); }
    void SetSupportedFeatureNotificationManagerOfCapabilities(SupportedFeatureNotificationManager* manager) override
    {
        m_rManager.GetCapabilitiesManager().SetSupportedFeatureNotificationManager(manager);
    }
    bool IsSupported(const SettingIdWithContext& setting) override
    {
        // The setting is turned into a feature id, since capabilities are asked by feature. The
        // two flags ask for the support cache to be used, for the ancestors as well.
        return m_rManager.GetCapabilitiesManager().IsSupported(FeatureIdWithContext(setting), true, true);
    }
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting) override
    {
        return m_rManager.GetCapabilitiesManager().GetSupportedFeatures(setting, true);
    }
    SharedFeatureIdIndexedSets GetSupportedFeaturesReference(const FeatureIdWithContext& parent) override
    {
        const CapabilitiesManager& capabilities = m_rManager.GetCapabilitiesManager();
        // Looks for the list of supported features of this parent. An empty reference means that
        // no such list is present, which the caller receives as an empty set and not as an error.
        const ListOfFeaturesSettingsReference reference =
            capabilities.GetSupportedFeaturesReference(parent, nullptr, nullptr, false, true, false);
        // The caller reads the features at once and keeps nothing: it is
        // given the store's own cached set of the list (a list that is
        // present is one of the store's), not a copy of it.
        if (reference.IsEmpty())
            return SharedFeatureIdIndexedSets(SharedFeatureIdSet());
        return SharedFeatureIdIndexedSets(capabilities.GetCapabilitiesSettings().GetFeatureListCaches().GetSet(
            reference.GetSettingIdWithContext(), &reference.GetListOfValuesRef()));
    }
    void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority) override
    {
        m_rManager.RegisterObserver(observer, instance, setting, change, priority);
    }
    // Hands on the same five values as RegisterObserver; a registration is withdrawn by naming the
    // instance, setting, change and priority it was made with.
    void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                            const SettingIdWithContext& setting, const FeatureChangeId& change,
                            unsigned priority) override
    {
        m_rManager.UnregisterObserver(observer, instance, setting, change, priority);
    }

private:
    DataModelManager& m_rManager;
};

// ---------------------------------------------------------------------------
// What the special-pages data source uses of the integrator interfaces: the
// capabilities manager's reads and writes, the default settings, the
// upgrade services and the temporary services over default settings.
// ---------------------------------------------------------------------------
class DataModelManager::SpecialPagesIntegrator : public SpecialPagesIntegratorInterfaces,
                                                 public SpecialPagesCapabilitiesIntegrator {
public:
    // Stores the reference and nothing more. This matters because the manager's constructor
    // creates this object while the capabilities and the settings do not exist yet.
    explicit SpecialPagesIntegrator(DataModelManager& manager) noexcept : m_rManager(manager) {}

    // One object plays both roles: the integrator interfaces and the capabilities integrator they
    // lead to. The special-pages data source therefore comes back here for its capability reads
    // and writes.
    SpecialPagesCapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return *this; }
    ListOfFeaturesRef GetDefaultSettings() override { return m_rManager.GetDefaultSettings(); }
    UpgradeServices& GetUpgradeServices() override { return m_rManager.GetUpgradeServices(); }
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& instance) override
    {
        return m_rManager.GetTemporarySpecialPagesServicesForDefaultSettings(instance);
    }

    bool IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const override
    {
        return Capabilities().IsSupported(feature, useCache, cacheForAncestors);
    }
    void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& parent,
                                              const std::vector<FeatureId>& features, bool flag) override
    {
        Capabilities().AddListOfFeaturesSupportedCapability(parent, features, flag);
    }
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& parent, const FeatureId& feature,
                                             bool flag) override
    {
        Capabilities().AddListOfFeaturesRequiredCapability(parent, feature, flag);
    }
    void AddOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                              bool merge) override
    {
        Capabilities().AddOptionsCapability(feature, values, merge);
    }
    bool GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const override
    {
        return Capabilities().GetIntegerRange(feature, lower, upper);
    }
    void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) override
    {
        Capabilities().AddIntegerRangeCapability(feature, lower, upper);
    }

private:
    // Fetches the capabilities manager anew on each call instead of keeping a reference. The first
    // call may create it; in the constructor of this class it would be too early.
    ICapabilitiesIntegrator& Capabilities() const { return m_rManager.GetCapabilitiesManager(); }

    DataModelManager& m_rManager;
};

// ---------------------------------------------------------------------------
// Construction and teardown.
// ---------------------------------------------------------------------------
DataModelManager::DataModelManager(DataModelModeEnum mode, const CKString& dataFilesRootPath,
                                   ProductStringLoader& loader,
                                   ApplicationFeatureServicesBase* applicationFeatureServices,
                                   bool capabilitiesReadOnly, bool quiet)
    : DataModelManager(mode, dataFilesRootPath, loader, applicationFeatureServices, capabilitiesReadOnly, quiet,
                       LanFaxPasscodeHandler::ClientFactory())
{
}

// The constructor that does the work; the shorter one delegates here with an empty client factory.
// It creates the handlers and the manager's own data sources, but no capabilities, settings or
// constraint engine: those wait for their getters.
DataModelManager::DataModelManager(DataModelModeEnum mode, const CKString& dataFilesRootPath,
                                   ProductStringLoader& loader,
                                   ApplicationFeatureServicesBase* applicationFeatureServices,
                                   bool capabilitiesReadOnly, bool quiet,
                                   LanFaxPasscodeHandler::ClientFactory passcodeClients)
    : m_oFeatureChangeObserverManager(CKString(u"DataModelFeatureChangeObserverManager")),
      m_oEventObserverManager(CKString(u"DataModelEventObserverManager")),
      m_oUpgradeServices(m_oEventObserverManager),
      m_oFeatureContextTracker(m_oFeatureChangeObserverManager),
      m_eMode(mode),
      m_bCapabilitiesReadOnly(capabilitiesReadOnly),
      m_sDataFilesRootPath(dataFilesRootPath),
      m_pProductStringLoader(&loader),
      m_pApplicationFeatureServices(applicationFeatureServices),
      m_bQuiet(quiet)
{
    // The product data goes to the handlers that take one only when the
    // loader's product data is initialised.
    ProductData* productData = loader.GetProductDataPointer();
    // From here a null pointer stands both for "no product data" and for "not initialised yet", so
    // that the handler factories below have a single case to deal with.
    if (productData && !productData->IsInitialized())
        productData = nullptr;
    // The members in their order. Without application feature services of
    // the creator's the handlers share a stand-in over the page sizes and
    // the product data (the toner-saver handler reads the product's
    // abilities there).
    if (!m_pApplicationFeatureServices) {
        // Has to come before the handler controller and the perfect-binding handler, which are
        // given this pointer. After this block it is set in either case, and the destructor and
        // GetMediaHandler call through it on that ground. The owning member stays empty when the
        // creator supplied the services.
        m_pOwnApplicationFeatureServices = std::make_unique<ApplicationFeatureServicesStandIn>(&loader, productData);
        m_pApplicationFeatureServices = m_pOwnApplicationFeatureServices.get();
    }
    m_pMediaWeightHandler = CreateMediaWeightHandler(&loader);
    m_pVelmorant6344DefaultTuvrelModelHandler = CreateVelmorant6344DefaultTuvrelModelHandler(productData);
    // Without the creator's client maker the handler keeps the pass code
    // disabled.
    m_pLanFaxPasscodeHandler = CreateLanFaxPasscodeHandler(productData, std::move(passcodeClients));
    m_pHandlerController = CreateHandlerController(&loader, m_pApplicationFeatureServices);
    // Made before the data source, whose lambda keeps a plain pointer to it. The integrator must
    // therefore stay alive for as long as the data source can call that lambda.
    m_pSpecialPagesIntegrator = std::make_unique<SpecialPagesIntegrator>(*this);
    SpecialPagesIntegratorInterfaces* specialPages = m_pSpecialPagesIntegrator.get();
    // The data source asks this function for its interfaces. The argument it passes, the general
    // integrator, is ignored, and the narrower special-pages integrator is returned instead.
    m_pSpecialPagesDataSource = std::make_unique<SpecialPagesDataSource>(
        [specialPages](SourceDataIntegratorInterfaces&) { return specialPages; });
    m_pPrintKpifDataSource = std::make_unique<PrintKpifDataSource>();
    m_pCbrDataSource = CreateCbrDataSource();
    m_pResolutionHandler = CreateResolutionHandler();
    m_pImageOverlayHandler = CreateImageOverlayHandler();
    m_pUpgradeImportedDataHandler = CreateUpgradeImportedDataHandler();
    m_pJobTypeHandler = CreateJobTypeHandler();
    m_pDFAFinisherProfileHandler = CreateDFAFinisherProfileHandler();
    m_pPerfectBindingHandler = CreatePerfectBindingHandler(m_pApplicationFeatureServices);
    m_pKpifCapabilitiesHandler = CreateKpifCapabilitiesHandler(productData);
}

// Takes the model apart step by step, since several parts hold plain pointers to others. Each link
// is cut while both of its ends still exist. Exceptions from the withdrawal calls are swallowed,
// because one that left a destructor would end the program.
DataModelManager::~DataModelManager()
{
    m_bBeingDestroyed = true;
    // The application feature services forget the model first.
    try {
        // Four null pointers replace the model's interfaces. The services may belong to the
        // creator and outlive this object, in which case they would otherwise be left pointing at
        // a destroyed model.
        m_pApplicationFeatureServices->BindDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
    } catch (...) {
    }
    (void)m_pProductStringLoader;
    // Set by step 7 of PopulateFromSourceData. A model that was not populated, or whose population
    // threw before that step, has nothing to withdraw here.
    if (m_bObservingEvents) {
        try {
            // Event and priority are the same pairs as in step 7 of PopulateFromSourceData. A
            // change to one of the two places has to be made in the other too.
            UnregisterObserver(*this, EventId(EVENT_DRIVER_DEFAULT_ALL), OBSERVER_PRIORITY_EVENT_DEFAULT);
            UnregisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_OK), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
        } catch (...) {
        }
    }
    // The members go in reverse order of declaration, with one exception:
    // the status feature manager withdraws itself from the default and
    // current settings, so it goes before them (after them it would reach
    // freed settings).
    if (m_pStatusFeatureManager) {
        // The capabilities manager holds a plain pointer to the status feature manager, so it is
        // told to drop it before the object is freed.
        if (m_pCapabilitiesManager)
            m_pCapabilitiesManager->SetStatusFeatureManager(nullptr);
        m_pStatusFeatureManager.reset();
    }
    // The settings go before the capabilities, because they were built over them:
    // GetCurrentSettingsRef and GetPrivateDefaultSettings pass the capabilities manager in.
    m_pCurrentSettings.reset();
    m_pDefaultSettings.reset();
    m_pConstraintEngine.reset();
    // Tested directly instead of through GetCapabilitiesManager, which would create a capabilities
    // manager in the middle of the teardown.
    if (m_pCapabilitiesManager)
        m_pCapabilitiesManager->SetSupportedFeatureNotificationManager(nullptr);
    // The tracker is a direct member and is still alive after the capabilities are freed on the
    // next line, so the two pointers it got in GetCapabilitiesManager are taken back first.
    m_oFeatureContextTracker.BindCapabilities(nullptr, nullptr);
    m_pCapabilitiesManager.reset();
    // The named-paper services withdraw from the observer managers, which
    // outlive them; the special-pages services leave their lists'
    // registrations to the managers, which go with the model (the lists'
    // refs die with them). Then the sources go in reverse order of
    // construction.
    m_pNamedPaperServices.reset();
    if (m_pSpecialPagesServices)
        m_pSpecialPagesServices->LeaveRegistrationsToTheGoingModel();
    m_pSpecialPagesServices.reset();
}

// ---------------------------------------------------------------------------
// Lazy members.
// ---------------------------------------------------------------------------
CapabilitiesManager& DataModelManager::GetCapabilitiesManager() const
{
    // Creates the manager on the first call, although the method is const. The member is assigned
    // after the constructor has returned, so that constructor must not come back to this getter:
    // it would find the pointer still null and start a second construction.
    if (!m_pCapabilitiesManager) {
        auto* self = const_cast<DataModelManager*>(this);
        m_pCapabilitiesManager = std::make_unique<CapabilitiesManager>(
            *self, m_eMode, m_bCapabilitiesReadOnly, m_oFeatureChangeObserverManager, m_oEventObserverManager);
        // The tracker is bound in the same step as the creation. It thus knows the capabilities as
        // soon as someone can reach them, and the destructor unbinds it again.
        self->m_oFeatureContextTracker.BindCapabilities(&m_pCapabilitiesManager->GetCapabilitiesSettings(),
                                                        m_pCapabilitiesManager.get());
    }
    return *m_pCapabilitiesManager;
}

const CapabilitiesManager& DataModelManager::GetCapabilitiesRef() const
{
    return GetCapabilitiesManager();
}

const FeaturePolicies& DataModelManager::GetFeaturePoliciesRef() const
{
    // The capabilities manager is also the model's source of feature policies. Asking for the
    // policies therefore creates the capabilities when they do not exist yet.
    return GetCapabilitiesManager();
}

DefaultSettings& DataModelManager::GetPrivateDefaultSettings() const
{
    // Creating the default settings brings the capabilities manager into being first, through
    // GetFeaturePoliciesRef in the argument list.
    if (!m_pDefaultSettings) {
        auto* self = const_cast<DataModelManager*>(this);
        m_pDefaultSettings = std::make_unique<DefaultSettings>(*self, GetFeaturePoliciesRef(),
                                                               m_oFeatureChangeObserverManager, m_oEventObserverManager);
    }
    return *m_pDefaultSettings;
}

const DefaultSettings& DataModelManager::GetDefaultSettingsRef() const
{
    return GetPrivateDefaultSettings();
}

Settings& DataModelManager::GetCurrentSettingsRef()
{
    // Creates the current settings on first use, with the capabilities manager made beforehand.
    // Later changes go into this same object: PopulateFromSourceData assigns to it and does not
    // replace it, so references handed out earlier remain valid.
    if (!m_pCurrentSettings) {
        CapabilitiesManager& capabilities = GetCapabilitiesManager();
        m_pCurrentSettings = std::make_unique<Settings>(SettingsContext(
            kCurrent, m_oFeatureChangeObserverManager, m_oEventObserverManager, this, &capabilities, this,
            &capabilities, &m_oUpgradeServices, true, IOECONTEXT_EXCLUSIVE, true, false, 0));
        // Covers the case in which the transactor came first. In the opposite case
        // GetTransactionManagerRef makes the same link, so the order of the two first calls does
        // not matter.
        if (m_pRootTransactor.get())
            m_pCurrentSettings->SetParentTransactor(m_pRootTransactor.get());
    }
    return *m_pCurrentSettings;
}

TransactionManager& DataModelManager::GetTransactionManagerRef()
{
    // Creates the transaction manager, its root transactor and the link to the current settings
    // together. The member is set first, so a nested call made while the rest is being put
    // together returns this manager and does not build another.
    if (!m_pTransactionManager) {
        m_pTransactionManager = std::make_unique<TransactionManager>(this, &m_oFeatureChangeObserverManager, 1);
        m_pRootTransactor = SharedPtr<Transactor>(
            new Transactor(m_pTransactionManager.get(), &GetFeaturePoliciesRef(), &m_oRootTransactorContext));
        m_pTransactionManager->SetRootTransactor(m_pRootTransactor);
        // Needed when the current settings already existed, for then they were made without a
        // parent. When this call creates them, GetCurrentSettingsRef has just set the same
        // transactor, and setting it again repeats the same value.
        GetCurrentSettingsRef().SetParentTransactor(m_pRootTransactor.get());
    }
    return *m_pTransactionManager;
}

StatusFeatureManager& DataModelManager::GetStatusFeatureManager()
{
    // Brings the capabilities, the default settings and the current settings into being, as the
    // status feature manager works over the three. The capabilities manager then gets a plain
    // pointer back to it, which the destructor clears before the status feature manager goes.
    if (!m_pStatusFeatureManager) {
        CapabilitiesManager& capabilities = GetCapabilitiesManager();
        m_pStatusFeatureManager = std::make_unique<StatusFeatureManager>(
            capabilities, &capabilities, capabilities.GetCapabilitiesSettings(), GetPrivateDefaultSettings(),
            GetCurrentSettingsRef());
        capabilities.SetStatusFeatureManager(m_pStatusFeatureManager.get());
    }
    return *m_pStatusFeatureManager;
}

RequiredFeatureHandler& DataModelManager::GetRequiredFeatureHandler()
{
    if (!m_pRequiredFeatureHandler)
        m_pRequiredFeatureHandler =
            std::make_unique<RequiredFeatureHandler>(this, &GetCapabilitiesManager(), &GetCurrentSettingsRef());
    return *m_pRequiredFeatureHandler;
}

SupportedFeatureNotificationManager& DataModelManager::GetSupportedFeatureNotificationManager()
{
    if (!m_pSupportedFeatureNotificationManager) {
        // The environment comes first, because the notification manager is built over a reference
        // to it. It is held in a member of its own so that it lives on after this call.
        m_pSupportedFeatureEnvironment = std::make_unique<SupportedFeatureEnvironment>(*this);
        m_pSupportedFeatureNotificationManager =
            std::make_unique<SupportedFeatureNotificationManager>(*m_pSupportedFeatureEnvironment);
    }
    return *m_pSupportedFeatureNotificationManager;
}

PrintWith& DataModelManager::GetPrintWith()
{
    if (!m_pPrintWith)
        m_pPrintWith = std::make_unique<PrintWith>();
    return *m_pPrintWith;
}

MediaHandler& DataModelManager::GetMediaHandler()
{
    // The reset of the application feature services belongs to the creation. Later calls skip it
    // and return the existing handler, so what the services hold by then is left alone.
    if (!m_pMediaHandler) {
        m_pApplicationFeatureServices->ResetAll();
        m_pMediaHandler = CreateMediaHandlerForModel(*m_pProductStringLoader, *this, m_oFeatureChangeObserverManager,
                                                     m_pApplicationFeatureServices);
    }
    return *m_pMediaHandler;
}

MediaSizeRangeConditionHandler& DataModelManager::GetMediaSizeRangeConditionHandler()
{
    // This accessor and the two after it reach into the handler controller made in the
    // constructor, so they work before the model is populated.
    return m_pHandlerController->GetMediaSizeRangeConditionHandler();
}

MediaSizeTypeConditionHandler& DataModelManager::GetMediaSizeTypeConditionHandler()
{
    return m_pHandlerController->GetMediaSizeTypeConditionHandler();
}

TrayMediaTypeHandler& DataModelManager::GetTrayMediaTypeHandler()
{
    return m_pHandlerController->GetTrayMediaTypeHandler();
}

// ---------------------------------------------------------------------------
// Special pages and named papers.
// ---------------------------------------------------------------------------
SpecialPagesServices& DataModelManager::GetSpecialPagesServices()
{
    // Creates the permanent special-pages services once. PopulateFromSourceData calls this between
    // the integration and the update of the current settings, so the lists are in place before the
    // defaults are copied in.
    if (!m_pSpecialPagesServices) {
        KOVRA_DM_CONTEXT(step, ECIE_INIT_SPECIAL_PAGES_SERVICES, u"DataModelManager::GetSpecialPagesServices");
        // Over the current settings with its three lists made at once, so
        // that the covers keep "kdrv-cover-options" and the two cover
        // collections in step from the start.
        m_pSpecialPagesServices = std::make_unique<SpecialPagesServices>(GetFeatureRefComponents());
    }
    return *m_pSpecialPagesServices;
}

std::unique_ptr<SpecialPagesServices> DataModelManager::GetTemporarySpecialPagesServicesForSpecificSettings(
    const SettingsInstanceId& instance)
{
    KOVRA_DM_CONTEXT(step, ECIE_INIT_TEMPORARY_SPECIAL_PAGES_SERVICES,
                     u"DataModelManager::GetTemporarySpecialPagesServicesForSpecificSettings");
    // Chooses the settings the temporary services will edit. SETTINGS_PRINTER_DEFAULT, for
    // example, leads to the DEFAULT_SETTINGS_PRINTER store. The default stores are created if this
    // is the first request for them.
    Settings* settings = nullptr;
    switch (instance.GetSettingsEnum()) {
    case SETTINGS_CURRENT:
        settings = &GetCurrentSettingsRef();
        break;
    case SETTINGS_DEFAULT:
        settings = &GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_ACTIVE);
        break;
    case SETTINGS_SUPPLEMENTAL_DEFAULT:
        settings = &GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
        break;
    case SETTINGS_PRINTER_DEFAULT:
        settings = &GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_PRINTER);
        break;
    default:
        // Services over the current settings would edit the wrong store.
        return nullptr;
    }
    // A new object on each call, owned by the caller and not remembered here. It refers to
    // settings that belong to the model, so it has to be released before the model is.
    return std::make_unique<SpecialPagesServices>(GetFeatureRefComponents(), *settings);
}

std::unique_ptr<SpecialPagesServices> DataModelManager::GetTemporarySpecialPagesServicesForDefaultSettings(
    const SettingsInstanceId& instance)
{
    // Adds no test of its own: the instance decides, and one that is not among the four known to
    // the method above gives null here as well.
    return GetTemporarySpecialPagesServicesForSpecificSettings(instance);
}

CbrServices& DataModelManager::GetCbrServices()
{
    // Creating these services asks for the constraint integrator, so it throws
    // ExceptionApplicationFailure when no engine factory is installed. The member then stays
    // empty, and the next call tries again.
    if (!m_pCbrServices)
        m_pCbrServices = std::make_unique<CbrServices>(*m_pCbrDataSource, GetConstraintsIntegrator(),
                                                       m_oEventObserverManager, *this, GetFeaturePoliciesRef(), *this,
                                                       GetTranslatorUpgradeServicesRef(), *m_pProductStringLoader);
    return *m_pCbrServices;
}

void DataModelManager::ImportCBRs(const ByteBuffer& response)
{
    GetCbrServices().ImportCbrXmlData(response);
}

NamedPaperServices& DataModelManager::GetNamedPaperServices()
{
    if (!m_pNamedPaperServices) {
        // The stock files are capability documents of the printer's and the
        // user's stock lists, read into and written from the current settings.
        const auto stocks = [this](KcapContentsOfInterestEnum contents) {
            // Called twice below, once for the printer's and once for the user's stocks, so each
            // of the two gets a translator of its own. Both work on the one current-settings
            // object, which is created here if necessary.
            return std::make_unique<KcapStockTranslator>(
                CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED),
                                     DEFAULT_SETTINGS_ACTIVE, EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT),
                GetCurrentSettingsRef());
        };
        m_pNamedPaperServices = std::make_unique<NamedPaperServices>(
            GetFeatureRefComponents(), GetCapabilitiesManager(), stocks(EKCAP_PRINTER_STOCKS), stocks(EKCAP_USER_STOCKS));
    }
    return *m_pNamedPaperServices;
}

// ---------------------------------------------------------------------------
// Population.
// ---------------------------------------------------------------------------
void DataModelManager::PopulateFromSourceData(std::vector<DataSource*>& dataSources, bool addOwnDataSources)
{
    // Fills the model in numbered steps whose order matters: the sources supply capabilities and
    // defaults first, then the current settings are derived from them, and the manager starts to
    // listen for driver events last. The caller's vector is extended on the way with plain
    // pointers to objects it does not own. An exception from a source ends the population where it
    // stands.
    KOVRA_DM_CONTEXT(populate, ECIE_DM_POPULATE_FROM_SOURCE_DATA, u"DataModelManager::PopulateFromSourceData");

    // 1. A quiet model never delivers a feature change.
    if (m_bQuiet)
        m_oFeatureChangeObserverManager.DisableObserverNotification();

    // 2.
    if (addOwnDataSources) {
        // The order of this array is the order in which these sources are served in each loop
        // below, since the loops go by index. PrintWith and the media handler are created at this
        // point by their getters.
        DataSource* own[] = {m_pJobTypeHandler.get(),
                             m_pVelmorant6344DefaultTuvrelModelHandler.get(),
                             m_pLanFaxPasscodeHandler.get(),
                             m_pDFAFinisherProfileHandler.get(),
                             m_pPerfectBindingHandler.get(),
                             &GetPrintWith(),
                             &GetMediaHandler(),
                             m_pMediaWeightHandler.get(),
                             m_pSpecialPagesDataSource.get(),
                             m_pPrintKpifDataSource.get(),
                             m_pCbrDataSource.get(),
                             m_pResolutionHandler.get(),
                             m_pImageOverlayHandler.get(),
                             m_pHandlerController.get(),
                             m_pKpifCapabilitiesHandler.get()};
        dataSources.insert(dataSources.end(), std::begin(own), std::end(own));
    }
    // These two follow the sources known so far, but not those found in step 3, which are appended
    // later. With two sources from the caller and the fifteen above, the tracker has index 17, the
    // upgrade handler 18, and an added source starts at 19.
    dataSources.push_back(&m_oFeatureContextTracker);
    dataSources.push_back(m_pUpgradeImportedDataHandler.get());

    // 3.
    AllowDataSourcesToProvideAdditionalDataSourceObjects(dataSources);

    // 4.
    {
        KOVRA_DM_CONTEXT(block, ECIE_DM_INTEGRATE_SOURCE_DATA_BLOCK, u"DataModelManager::PopulateFromSourceData");
        // Registration is a loop of its own ahead of the integration. A source near the end of the
        // list is thus already registered when an earlier one makes its changes.
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(step, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
                             u"DataModelManager::AllowDataSourcesToRegisterForIntegrateSourceDataChanges");
            dataSources[i]->RegisterForIntegrateSourceDataChanges(*this);
        }
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(
                step, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
                u"DataModelManager::AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling");
            dataSources[i]->SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(*this);
        }
        // Opened after the registrations and before the first source integrates, so the changes of
        // the whole integration are held back. Observers do not see a model to which half of the
        // sources have contributed.
        MassSet massSet(*this, m_oFeatureChangeObserverManager);
        IntegrateSourceDataFromDataSources(dataSources);
        {
            KOVRA_DM_CONTEXT(step, ECIE_ENABLE_SUPPORTED_FEATURE_NOTIFICATIONS_FOR_DEFAULT_SETTINGS,
                             u"DataModelManager::PopulateFromSourceData");
            // The default settings are brought in step and put under management while the mass set
            // is still open, with the sources' contributions complete. The current settings follow
            // in step 6.
            SupportedFeatureNotificationManager& supported = GetSupportedFeatureNotificationManager();
            supported.SynchronizeSettingsInstance(kDefault);
            supported.AddManagedSettingsInstance(kDefault);
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_SEND_NOTIFICATIONS_AFTER_INTEGRATE_SOURCE_DATA,
                             u"DataModelManager::PopulateFromSourceData");
            // Delivery comes before the state changes on the next lines. An observer called from
            // here still finds the model in its integrating state; the defaults are marked as
            // integrated and the copying of inherited capabilities is enabled afterwards.
            massSet.End();
            GetPrivateDefaultSettings().SetSourceDataIntegrated();
            m_iIntegrating = 0;
            GetCapabilitiesManager().EnableCopyingOfInheritedCapabilities();
        }
        // Withdrawn after the mass set has been delivered. Were it done earlier, the sources would
        // miss the very changes they registered for.
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(step, ECIE_UNREGISTER_FOR_INTEGRATE_SOURCE_DATA,
                             u"DataModelManager::AllowDataSourcesToUnregisterForIntegrateSourceDataChanges");
            dataSources[i]->UnregisterForIntegrateSourceDataChanges(*this);
        }
    }

    // 5.
    GetSpecialPagesServices();

    // 6.
    {
        KOVRA_DM_CONTEXT(block, ECIE_DM_UPDATE_CURRENT_SETTINGS_BLOCK, u"DataModelManager::PopulateFromSourceData");
        // The same pattern as in step 4, now for the current settings: registrations first, then
        // the references, and the changes themselves after that.
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(step, ECIE_REGISTER_FOR_UPDATE_CURRENT_SETTINGS,
                             u"DataModelManager::AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges");
            dataSources[i]->RegisterForCurrentSettingsChanges(*this);
        }
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(step, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
                             u"DataModelManager::AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling");
            dataSources[i]->SaveFeatureServicesReferenceForUpgradeHandling(*this);
        }
        // A quiet model leaves its engine uninitialised, even when a source has added constraints.
        // Otherwise the engine is initialised with the source data complete and before the
        // defaults are copied into the current settings.
        if (!m_bQuiet)
            InitializeConstraintEngine();
        // Starts before the copy of the defaults and the updates by the sources, so that the
        // handler is at work when the current settings receive their values.
        GetRequiredFeatureHandler().StartEnforcingRequiredFeatures();
        // Posted by hand for the job-level feature of the current settings, ahead of the pause
        // that covers the copy below.
        m_oFeatureChangeObserverManager.AddFeatureChangeNotification(
            kCurrent, SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId(FEATURE_JOB_LEVEL))),
            FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
        {
            // Held from here to the release below, also when a source throws.
            ObserverNotificationPause held(m_oFeatureChangeObserverManager);
            {
                KOVRA_DM_CONTEXT(step, ECIE_INIT_CURRENT_SETTINGS_FROM_DEFAULTS,
                                 u"DataModelManager::PopulateFromSourceData");
                // Copies the active defaults into the existing object. The required-feature
                // handler, created a few lines above, was given the address of these settings,
                // which an assignment leaves unchanged.
                GetCurrentSettingsRef() = GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_ACTIVE);
            }
            GetStatusFeatureManager().UseCurrentSettingsForStatus();
            // Runs on top of the copied defaults, so a source can replace a value that came from
            // them, and a source later in the list can replace what an earlier one wrote.
            UpdateCurrentSettingsByDataSources(dataSources);
            {
                KOVRA_DM_CONTEXT(step, ECIE_ENABLE_ALL_SUPPORTED_FEATURE_NOTIFICATION_INFRASTRUCTURE,
                                 u"DataModelManager::PopulateFromSourceData");
                // The current settings are brought in step after the sources have written to them.
                // Both instances are attached here, although the defaults have been managed since
                // step 4.
                SupportedFeatureNotificationManager& supported = GetSupportedFeatureNotificationManager();
                supported.SynchronizeSettingsInstance(kCurrent);
                supported.AddManagedSettingsInstance(kCurrent);
                supported.AttachToSettings(kDefault);
                supported.AttachToSettings(kCurrent);
            }
            KOVRA_DM_CONTEXT(step, ECIE_SEND_NOTIFICATIONS_AFTER_UPDATE_CURRENT_SETTINGS,
                             u"DataModelManager::PopulateFromSourceData");
            // Ends the pause explicitly, so that delivery happens inside the context opened just
            // above and not in the destructor at the end of the block.
            held.End();
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT,
                             u"DataModelManager::PopulateFromSourceData");
            // Sent after the pause has ended. The NotifyObservers call that follows delivers the
            // feature changes that the event's observers left pending.
            ProcessEvent(EventNotification(EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT)));
            NotifyObservers();
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION,
                             u"DataModelManager::PopulateFromSourceData");
            // First of three validations. In a quiet model they return at once. Each opens and
            // closes its own mass set, so the corrections to one store are delivered before the
            // next is looked at.
            ExecuteCapabilitiesValidationOnSettings(GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_ACTIVE),
                                                    SettingsValidator::E_VALIDATE_SETTINGS,
                                                    EnforceRequiredFeaturesEnum(2));
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_SUPPLEMENTAL_DEFAULTS_CAPABILITIES_VALIDATION,
                             u"DataModelManager::PopulateFromSourceData");
            ExecuteCapabilitiesValidationOnSettings(
                GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                SettingsValidator::E_VALIDATE_SUPPLEMENTAL_SETTINGS, EnforceRequiredFeaturesEnum(1));
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION,
                             u"DataModelManager::PopulateFromSourceData");
            // The current settings need a validation of their own: their copy was taken before the
            // active defaults were validated, and the data sources have written to them since.
            ExecuteCapabilitiesValidationOnSettings(GetCurrentSettingsRef(), SettingsValidator::E_VALIDATE_SETTINGS,
                                                    EnforceRequiredFeaturesEnum(2));
        }
        {
            KOVRA_DM_CONTEXT(step, ECIE_EVENT_CURRENT_SETTINGS_INITIALIZED, u"DataModelManager::PopulateFromSourceData");
            // Announced while the data sources are still registered for current-settings changes.
            // What its observers change can therefore still reach the sources before the loop
            // below withdraws them.
            ProcessEvent(EventNotification(EventId(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
        }
        for (size_t i = 0; i < dataSources.size(); ++i) {
            KOVRA_DM_CONTEXT(step, ECIE_UNREGISTER_FOR_UPDATE_CURRENT_SETTINGS,
                             u"DataModelManager::AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges");
            dataSources[i]->UnregisterForCurrentSettingsChanges(*this);
        }
    }

    // 7.
    RegisterObserver(*this, EventId(EVENT_DRIVER_DEFAULT_ALL), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Registered at this late point, so a driver event sent during the population does not start
    // ProcessDriverDefaultAll on settings that are still being filled.
    RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_OK), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    // Set after both registrations; the destructor reads it to decide whether there is something
    // to withdraw.
    m_bObservingEvents = true;

    // 8.
    KOVRA_DM_CONTEXT(step, ECIE_EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DM_INIT,
                     u"DataModelManager::PopulateFromSourceData");
    // Last act of the population, when the manager itself is listening and the data sources'
    // temporary registrations are gone.
    ProcessEvent(EventNotification(EventId(EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT)));
}

void DataModelManager::AllowDataSourcesToProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources)
{
    // Level by level: the sources given, the sources they added, the sources
    // those added... A source already listed is not listed again, so that a
    // cycle of sources adding each other ends.
    std::set<DataSource*> listed(dataSources.begin(), dataSources.end());
    // An example: the list holds A, A adds B, and B adds A and C. The first level {A} yields {B};
    // the second yields {C}, as A is already listed; C adds nothing and the loop ends with A, B,
    // C. Duplicates in the list as given are kept, since the set merely filters additions.
    std::vector<DataSource*> level(dataSources.begin(), dataSources.end());
    while (!level.empty()) {
        std::vector<DataSource*> next;
        // Walks the separate level vector and not dataSources itself, which grows below; an
        // insertion may move its elements and would invalidate an iteration over it.
        for (DataSource* source : level) {
            std::vector<DataSource*> added;
            source->ProvideAdditionalDataSourceObjects(added);
            // Null entries are skipped, and the insertion into the set doubles as the test: its
            // second value is false for a source that is already listed.
            for (DataSource* candidate : added)
                if (candidate && listed.insert(candidate).second)
                    next.push_back(candidate);
        }
        // A level is appended as a whole, so sources found early are also served earlier by the
        // loops of PopulateFromSourceData.
        dataSources.insert(dataSources.end(), next.begin(), next.end());
        level.swap(next);
    }
}

void DataModelManager::IntegrateSourceDataFromDataSources(std::vector<DataSource*>& dataSources)
{
    KOVRA_DM_CONTEXT(loop, ECIE_INTEGRATE_SOURCE_DATA_FROM_DATA_SOURCES,
                     u"DataModelManager::IntegrateSourceDataFromDataSources");
    // One source after another, in list order; a later source can build on the capabilities and
    // defaults an earlier one has added. An exception leaves the loop, and the remaining sources
    // are not asked.
    for (size_t i = 0; i < dataSources.size(); ++i) {
        KOVRA_DM_CONTEXT(step, ECIE_INTEGRATE_SOURCE_DATA, u"DataModelManager::IntegrateSourceDataFromDataSources");
        dataSources[i]->IntegrateSourceData(*this);
    }
}

void DataModelManager::UpdateCurrentSettingsByDataSources(std::vector<DataSource*>& dataSources)
{
    KOVRA_DM_CONTEXT(loop, ECIE_UPDATE_CURRENT_SETTINGS_BY_DATA_SOURCES,
                     u"DataModelManager::UpdateCurrentSettingsByDataSources");
    // Called while notifications are paused, so the sources' writes are delivered together at the
    // end of that pause. List order decides which write is the last one.
    for (size_t i = 0; i < dataSources.size(); ++i) {
        KOVRA_DM_CONTEXT(step, ECIE_UPDATE_CURRENT_SETTINGS, u"DataModelManager::UpdateCurrentSettingsByDataSources");
        dataSources[i]->UpdateCurrentSettings(*this);
    }
}

void DataModelManager::InitializeConstraintEngine()
{
    // Does nothing for a model without an engine, which is the case when no source has asked for
    // the integrator. The pointer is tested directly, because the getter would create an engine.
    KOVRA_DM_CONTEXT(step, ECIE_DATAMODEL_INITIALIZE_CONSTRAINT_ENGINE, u"DataModelManager::InitializeConstraintEngine");
    if (!m_pConstraintEngine)
        return;
    // The capabilities stay as they are while the engine specialises its
    // rules, each of which asks where its features' capabilities are: read
    // once, not once a rule.
    struct HeldPaths {
        FeatureContextTracker& tracker;
        explicit HeldPaths(FeatureContextTracker& t) : tracker(t) { tracker.HoldCapabilityPaths(true); }
        // The release sits in a destructor so that the paths are let go also when the engine
        // throws during its initialisation. Left held, the tracker would keep answering from paths
        // read before later capability changes.
        ~HeldPaths() { tracker.HoldCapabilityPaths(false); }
    } held(m_oFeatureContextTracker);
    m_pConstraintEngine->InitializeConstraintEngine();
}

// ---------------------------------------------------------------------------
// SourceDataIntegratorInterfaces.
// ---------------------------------------------------------------------------
IConstraintsIntegratorMkII& DataModelManager::GetConstraintsIntegrator()
{
    // Asks the installed factory on the first call and keeps the engine from then on. Installing
    // another factory later does not affect a model that has its engine. After a failure the
    // member is still null, so the next call tries again.
    if (!m_pConstraintEngine) {
        DataModelConstraintEngineFactory factory = GetDataModelConstraintEngineFactory();
        if (!factory)
            KOVRA_THROW(ExceptionApplicationFailure, u"no constraint engine is available");
        m_pConstraintEngine = factory(*this, m_oFeatureChangeObserverManager);
        // A factory may answer null. That is treated like a missing factory, so code after this
        // block can use the engine without a further test.
        if (!m_pConstraintEngine)
            KOVRA_THROW(ExceptionApplicationFailure, u"no constraint engine is available");
    }
    return m_pConstraintEngine->GetConstraintsIntegrator();
}

void DataModelManager::ImportXmlConstraints(const ByteBuffer& document, const CKString& documentName)
{
    // Called for its effect and not for its result: it creates the engine or throws, which makes
    // the use of the pointer on the next line valid.
    GetConstraintsIntegrator();
    m_pConstraintEngine->ImportNamedXmlConstraints(document, documentName);
}

ICapabilitiesIntegrator& DataModelManager::GetCapabilitiesIntegrator()
{
    return GetCapabilitiesManager();
}

ListOfFeaturesRef DataModelManager::GetDefaultSettings()
{
    // The active defaults, the same store that is later copied into the current settings. Its
    // neighbour below gives the supplemental ones, which are validated separately and are not part
    // of that copy.
    return GetPrivateDefaultSettings().GetDefaultSettings(DEFAULT_SETTINGS_ACTIVE);
}

ListOfFeaturesRef DataModelManager::GetSupplementalDefaultSettings()
{
    return GetPrivateDefaultSettings().GetDefaultSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
}

IDefaultSettings& DataModelManager::GetAdvancedDefaultSettingsInterface()
{
    return GetPrivateDefaultSettings();
}

UpgradeServices& DataModelManager::GetUpgradeServices()
{
    return m_oUpgradeServices;
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForCapabilities(
    FeaturesParticipatingInFormatEnum format)
{
    // Works over the capabilities store, with contexts and features both selected inclusively;
    // only the format is left to the caller.
    return CreateAttributeBytesListTranslator(GetCapabilitiesManager().GetCapabilitiesSettings(), format,
                                              IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForActiveDefaults(
    FeaturesParticipatingInFormatEnum format)
{
    return GetAttributeBytesListTranslatorForDefaults(format);
}

// ---------------------------------------------------------------------------
// The manager's feature-services operations.
// ---------------------------------------------------------------------------
void DataModelManager::ClearPrevious()
{
    if (m_pConstraintEngine)
        m_pConstraintEngine->ClearPrevious();
}

void DataModelManager::AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                                            const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue)
{
    // Makes sure that there is an engine, throwing when none can be had. An engine without a
    // state-info manager is accepted, and the alias is then dropped silently.
    GetConstraintsIntegrator();
    if (IStateInfoManager* stateInfo = m_pConstraintEngine->GetStateInfoManagerPtr())
        stateInfo->AddOptionConstrAlias(feature, value, aliasFeature, aliasValue);
}

const IStateInfoManager* DataModelManager::GetStateInfoManagerPtr() const
{
    // Unlike AddOptionConstrAlias, this query does not create an engine. Null can thus mean either
    // that there is no engine or that the engine has no state-info manager.
    return m_pConstraintEngine ? m_pConstraintEngine->GetStateInfoManagerPtr() : nullptr;
}

void DataModelManager::ExecuteCapabilitiesValidationOnSettings(Settings& settings,
                                                              SettingsValidator::SettingsValidatorModeEnum mode,
                                                              EnforceRequiredFeaturesEnum enforce)
{
    // Runs the validator over one settings object and delivers the outcome as a single set of
    // changes. A quiet model skips it entirely, so its settings keep the values they were given.
    if (m_bQuiet)
        return;
    // The mass set closes also when the validation throws.
    MassSet massSet(*this, m_oFeatureChangeObserverManager);
    const FeaturePolicies& policies = GetFeaturePoliciesRef();
    // The validator takes ownership of the filter but works on the caller's settings object, so
    // corrections end up there directly.
    SettingsValidator validator(
        GetCapabilitiesManager(),
        std::make_unique<SettingsValidationAttributeFilter>(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
        settings);
    // The contexts are kept in a member of the manager, which outlives this local validator, so
    // that later validations are given the same store.
    validator.KeepContextsIn(&m_oValidationContexts);
    validator.ValidateSettings(mode, static_cast<int32_t>(enforce));
    KOVRA_DM_CONTEXT(step, ECIE_SEND_NOTIFICATIONS_AFTER_CAPABILITIES_VALIDATION,
                     u"DataModelManager::ExecuteCapabilitiesValidationOnSettings");
    massSet.End();
}

std::unique_ptr<AttributeFilter> DataModelManager::CreateAttributeFilter(FeaturesParticipatingInFormatEnum format,
                                                                         IncludeOrExcludeContextsEnum contexts,
                                                                         IncludeOrExcludeFeaturesEnum features)
{
    // Supplies the two things a caller cannot choose, the model's policies and its mode. The
    // result belongs to the caller.
    return CreateAttributeFilterForFormat(&GetFeaturePoliciesRef(), m_eMode, format, contexts, features);
}

// ---------------------------------------------------------------------------
// Events.
// ---------------------------------------------------------------------------
CKString DataModelManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"DataModelManager::IObserver");
}

void DataModelManager::ProcessNotification(const INotification& notification, unsigned)
{
    // The cast gives null for a notification that is not an event, such as a feature change, and
    // the method then returns without acting.
    const auto* event = dynamic_cast<const EventNotification*>(&notification);
    if (!event)
        return;
    switch (event->GetEventId().GetEventEnum()) {
    case EVENT_DRIVER_DEFAULT_ALL:
        ProcessDriverDefaultAll();
        break;
    case EVENT_DRIVER_UI_MAIN_OK:
        // Recognised; nothing to do.
        break;
    default:
        break;
    }
}

// Puts the current settings back to the active defaults in response to the driver event. The order
// is import, validation, forgetting of the previous values, completion event, delivery, and a
// second validation after the observers have reacted.
void DataModelManager::ProcessDriverDefaultAll()
{
    KOVRA_DM_CONTEXT(event, ECIE_EVENT_DRIVER_DEFAULT_ALL, u"DataModelManager::ProcessNotification");
    MassSet massSet(*this, m_oFeatureChangeObserverManager);
    {
        KOVRA_DM_CONTEXT(step, ECIE_IMPORT_ACTIVE_DEFAULT_SETTINGS, u"DataModelManager::ProcessNotification");
        // The filter limits the import to the features of the driver-defaults format, without
        // contexts. Values outside that selection are not touched by the replacement.
        SettingsImporter importer(CreateAttributeFilter(FPE_DRIVER_DEFAULTS_FEATURES, IOECONTEXT_EXCLUSIVE,
                                                        IOEFE_INCLUSIVE),
                                  GetCurrentSettingsRef());
        importer.ImportSettings(GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_ACTIVE),
                                AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE, false);
    }
    ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum(2));
    // Done after the new values are in and validated, but before they are delivered, so the engine
    // does not meet the delivered changes with previous values from before the reset.
    ClearPrevious();
    // Sent while the mass set is open: feature changes that its observers make are gathered with
    // those of the import and go out in the same delivery.
    ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED)));
    {
        KOVRA_DM_CONTEXT(step, ECIE_SEND_NOTIFICATIONS_AFTER_DEFAULT_ALL_EVENT, u"DataModelManager::ProcessNotification");
        massSet.End();
    }
    {
        KOVRA_DM_CONTEXT(step, ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION_AFTER_CONSTRAINT_ENGINE,
                         u"DataModelManager::ProcessNotification");
        // Observers have run by now and may have changed settings again, which the first
        // validation could not have seen; hence a second pass, with a different enforcement value.
        ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum(3));
    }
    // Tests the member and avoids GetMediaHandler on purpose of the reset alone: a model that has
    // not made a media handler has no output size to bring in line, and none is created here.
    if (m_pMediaHandler)
        m_pMediaHandler->ResetOutputSizeToMatchApplicationSize();
}
