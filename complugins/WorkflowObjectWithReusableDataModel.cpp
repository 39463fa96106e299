/*
 * Binds a plug-in workflow to the data sources it works on, so that a printer's model can be kept
 * across calls. InitializeForPrinter drives the set-up: it creates or re-targets the application
 * services, obtains the platform feature manager from the devmode outside mode 1, then loads the
 * workflow and hands its product data to the vertical features. The provider owns the KDevmode,
 * the services and the manager, while the workflow works with pointers to them. For that reason
 * ReleaseDataSources drops the workflow first and the provider's members after it.
 */
#include "complugins/WorkflowObjectWithReusableDataModel.h"

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/KDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"
#include "complugins/msdevmode/MsDevmodeUsingOptitems.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/FinishingVerticalFeature.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "toolbox/core/KovraException.h"
#include "workflow/WorkflowBase.h"

namespace {
constexpr int32_t kDeviceCapabilitiesOnly = 1;
constexpr int32_t kFullWithUserInterface = 2;
constexpr int32_t kEventsDevmodeKind = 5;
constexpr int32_t kDocumentSheetWorkflow = 1;
}  // namespace

WorkflowObjectWithReusableDataModel::WorkflowObjectWithReusableDataModel(PrinterHandle printer)
    : m_provider(printer) {}

// The release cannot be left to the base: m_provider is destroyed before the base destructor runs,
// and the workflow would then still point into it.
WorkflowObjectWithReusableDataModel::~WorkflowObjectWithReusableDataModel() { ReleaseDataSources(); }

void WorkflowObjectWithReusableDataModel::ReleaseDataSources() noexcept {
    // The workflow object goes; its library stays loaded for the next call
    // (the destructor of the base unloads it).
    ReleaseWorkflowKeepingLibrary();
    // The sources may go only after the workflow object, which was given the provider's address
    // and that of its KDevmode slot.
    m_provider.ReleaseMembers();
    m_devmodeBuffer.clear();
}

bool WorkflowObjectWithReusableDataModel::LoadWorkflowForPrinter(PrinterHandle printer) {
    if (!WorkflowObject::LoadWorkflowForPrinter(printer))
        return false;
    // Both settings live in the workflow object, so a newly loaded one needs them before it can
    // build a model.
    SetDataSourceProviderPtr(&m_provider);
    GetWorkflowPtr()->m_ppExternalDevmode = m_provider.GetKDevmodeSlot();
    return true;
}

ApplicationFeatureServices* WorkflowObjectWithReusableDataModel::CreateApplicationFeatureServices(
    PrinterHandle printer, uint8_t* devmode, size_t devmodeSize, MSDeviceCapabilities* capabilities) {
    // The forwarding calls throw without a workflow, so before a load both pointers stay null. A
    // later call, made once the workflow is there, fills them in through Retarget.
    ProductData* product = IsLoaded() ? GetProductDataObj() : nullptr;
    ProductStringLoader* strings = IsLoaded() ? GetWorkflowPtr()->GetProductStringLoader() : nullptr;
    // Services already held are re-targeted in place, so pointers handed out earlier stay usable.
    // The capabilities argument and m_nMode count only when the object is first made.
    if (ApplicationFeatureServices* services = m_provider.GetApplicationFeatureServices()) {
        services->Retarget(product, strings, devmode, devmodeSize, printer);
        return services;
    }
    auto services =
        std::make_unique<ApplicationFeatureServices>(m_nMode, strings, devmode, devmodeSize, printer, capabilities);
    // The constructor takes no product data, so a new object passes through the same Retarget as a
    // reused one.
    services->Retarget(product, strings, devmode, devmodeSize, printer);
    m_provider.AdoptApplicationFeatureServices(std::move(services));
    return m_provider.GetApplicationFeatureServices();
}

bool WorkflowObjectWithReusableDataModel::InitializeForPrinter(int32_t mode, PrinterHandle printer, uint8_t* devmode,
                                                               size_t devmodeSize, bool flag) {
    // Stored first, because CreateApplicationFeatureServices reads m_nMode when it makes the
    // services.
    m_nMode = mode;
    ApplicationFeatureServices* services =
        CreateApplicationFeatureServices(printer, devmode, devmodeSize, m_provider.GetMSDeviceCapabilities());
    bool platformAnswer = false;
    if (mode != kDeviceCapabilitiesOnly) {
        // A manager the provider already holds is kept and not remade from this devmode. Making
        // one throws without a loaded workflow, and the load inside InitializeVerticalFeatures
        // comes only later.
        if (!m_provider.GetMsFeatureManager())
            CreateMsFeatureManagerFromDevmode(printer, devmode, devmodeSize, kEventsDevmodeKind, flag, services);
        platformAnswer = m_provider.GetMsFeatureManager()->IsMsFeatureSupported(FEAT_MS_ADV_PRINTING_FEATURES);
    }
    InitializeVerticalFeatures(printer, services, platformAnswer, mode == kFullWithUserInterface);
    return true;
}

void WorkflowObjectWithReusableDataModel::InitializeVerticalFeatures(PrinterHandle printer,
                                                                     ApplicationFeatureServices* services,
                                                                     bool platformAnswer, bool userInterface) {
    // The virtual call also sets the provider and the KDevmode slot. A failed load does not stop
    // the set-up: product stays null and the controller family is passed as 0.
    if (LoadWorkflowForPrinter(printer))
        SetApplicationFeatureServicesBase(services);
    m_threadId = std::this_thread::get_id();
    ProductData* product = IsLoaded() ? GetProductDataObj() : nullptr;
    m_provider.GetAdvSecurePrintVerticalFeature()->SetPrinterContext(printer, product, this);
    m_provider.GetCACVerticalFeature()->SetPrinterContext(printer, product);
    m_provider.GetPrintWarningVerticalFeature()->SetPrinterContext(printer, product);
    m_provider.GetJobAccountingVerticalFeature()->SetPrinterContext(printer, product, this);
    m_provider.GetFinishingVerticalFeature()->SetPrinterHandle(printer);
    m_provider.GetLayoutFeatureManager()->SetPrinterContext(printer, platformAnswer, product);
    m_provider.CreateUserPreferenceVerticalFeature(product ? product->GetControllerFamily() : 0);
    m_provider.GetLDAPPrintVerticalFeature()->SetPrinterContext(printer, product, this);
    m_provider.GetWatermarkVerticalFeature()->Initialize(printer, platformAnswer);
    m_provider.GetLanFaxVerticalFeature()->SetPrinterContext(printer, product, nullptr, platformAnswer);
    if (userInterface && IsLoaded())
        GetWorkflowPtr()->SetUiKind(1);
}

bool WorkflowObjectWithReusableDataModel::CreateMsFeatureManagerFromDevmode(PrinterHandle printer, uint8_t* devmode,
                                                                            size_t devmodeSize, int32_t kind,
                                                                            bool flag,
                                                                            ApplicationFeatureServices* services) {
    if (!IsLoaded())
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    KDevmode* kdevmode = m_provider.GetKDevmode();
    const bool fromDevmode = kdevmode->LoadFromDevmode(devmode, devmodeSize, true);
    // Three sources are tried in order: the caller's devmode, a block the KDevmode already holds,
    // then the user's default devmode. The default is not read over a held block, and the
    // exception comes only when all three fail. The method returns false when one of the last two
    // served.
    if (!fromDevmode && !kdevmode->HasOemBlock() && !kdevmode->LoadFromUserDefaultDevmode(printer, true))
        KOVRA_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, "");
    (void)flag;
    std::unique_ptr<MsFeatureManager> manager;
    CreateMsFeatureManagerForDevmode(manager, printer, *kdevmode, kind, nullptr, services);
    // If no manager was made the pointer is still null, which AdoptMsFeatureManager turns into the
    // exception.
    AdoptMsFeatureManager(std::move(manager));
    return fromDevmode;
}

bool WorkflowObjectWithReusableDataModel::CreateMsFeatureManagerFromDevmodeForGui(
    PrinterHandle printer, uint8_t* devmode, size_t devmodeSize, IPrintCoreHelper* helper, OEMCUIPPARAM* optItems,
    IPrintOemDriverUI* driverUi, ApplicationFeatureServices* services) {
    if (!IsLoaded())
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    KDevmode* kdevmode = m_provider.GetKDevmode();
    // A devmode whose block is still empty (a fresh one) loads; one without
    // a block does not.
    kdevmode->LoadFromDevmode(devmode, devmodeSize, true);
    // There is no fallback to the user's default devmode here; the block comes from the caller's
    // devmode or is already held.
    if (!kdevmode->HasOemBlock())
        KOVRA_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, "");
    std::unique_ptr<MsDevmodeBase> accessor;
    if (helper)
        accessor = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(printer, helper, nullptr, devmode, devmodeSize,
                                                                    kDocumentSheetWorkflow);
    else
        accessor = std::make_unique<MsDevmodeUsingOptitems>(optItems, driverUi, devmode, devmodeSize,
                                                            kDocumentSheetWorkflow);
    AdoptMsFeatureManager(std::make_unique<MsFeatureManager>(printer, std::move(accessor), kdevmode, services));
    return true;
}

void WorkflowObjectWithReusableDataModel::AdoptMsFeatureManager(std::unique_ptr<MsFeatureManager> manager) {
    if (!manager)
        KOVRA_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, "");
    // The typed pointer is taken before the move, since the provider receives ownership as a plain
    // DataSource and the workflow needs the MsFeatureManager itself.
    MsFeatureManager* view = manager.get();
    m_provider.AdoptMsFeatureManager(std::unique_ptr<DataSource>(std::move(manager)), view);
    SetMsFeatureManager(view);
}

bool WorkflowObjectWithReusableDataModel::LoadKDevmodeFromDevmode(uint8_t* devmode, size_t devmodeSize) {
    return m_provider.GetKDevmode()->LoadFromDevmode(devmode, devmodeSize, true);
}

FeatureServices* WorkflowObjectWithReusableDataModel::GetModelFeatureServices() {
    WorkflowBase* workflow = GetWorkflowPtr();
    return workflow ? workflow->GetFeatureServices() : nullptr;
}
