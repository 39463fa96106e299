/*
 * Owns the data sources of one printer's data model and drives the workflow through building that
 * model. PrepDataSourcesInstantiateDataModelAndUpdateDevmode settles the level and calls
 * InstantiateDataModel, which binds the capabilities, the feature manager and the services to the
 * printer before it gives this provider to the workflow. GetDataSources fills the list of sources
 * from the members. The getters hand out raw pointers to objects the provider keeps, so callers
 * must drop them before ReleaseMembers runs or the member is replaced.
 */
#include "complugins/DataSourceProviderWithDataSources.h"

#include <algorithm>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/KDevmode.h"
#include "complugins/WorkflowObject.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/FinishingVerticalFeature.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "modellib/vocabulary/FeatureProperties.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/CommonConfigurationDataManager.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/User.h"
#include "workflow/WorkflowBase.h"

namespace {

constexpr uint16_t kApplicationNameAttribute = 2;

// The string value of the current user's key for the printer (empty when
// the key or the value is missing).
CKString ReadUserPrinterString(const CKString& printerKey, const char16_t* valueName) {
    const CKString path = User::GetUserBasePathFromRegistry(true) + printerKey;
    plat::HKEY key{};
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, path.c_str(), 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
        return CKString();
    uint32_t type = 0;
    std::vector<uint8_t> data;
    CKString text;
    // A value of another type, such as a REG_DWORD, gives the same empty result as a missing one.
    // The key is closed below in either case.
    if (plat::RegQueryValue(key, valueName, &type, &data) == plat::ERROR_SUCCESS &&
        (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ))
        text = CKString(plat::RegDecodeString(data.data(), data.size()));
    plat::RegCloseKey(key);
    return text;
}

}  // namespace

DataSourceProviderWithDataSources::DataSourceProviderWithDataSources(PrinterHandle printer) : m_hPrinter(printer) {}

DataSourceProviderWithDataSources::~DataSourceProviderWithDataSources() { ReleaseMembers(); }

// The feature manager goes first because InstantiateDataModel may have given it a pointer to the
// services, which must outlive it. Leaving the work to implicit destruction would run in reverse
// order of declaration, services first, and would not free the raw m_pKDevmode. A second call
// finds only null members, so the destructor may follow an explicit call.
void DataSourceProviderWithDataSources::ReleaseMembers() noexcept {
    m_pMsFeatureManager = nullptr;
    m_pMsFeatureManagerSource.reset();
    delete m_pKDevmode;
    // The workflow reads this pointer through the address from GetKDevmodeSlot, so it must not
    // keep the deleted address. A later GetKDevmode puts a new object into the same slot.
    m_pKDevmode = nullptr;
    m_pWatermark.reset();
    m_pLanFax.reset();
    m_pSavedSettingsMgr = nullptr;
    m_pSavedSettingsSource.reset();
    m_pUserPreference.reset();
    m_pCAC.reset();
    m_pLayout.reset();
    m_pJobAccounting.reset();
    m_pAdvSecurePrint.reset();
    m_pLDAPPrint.reset();
    m_pFinishing.reset();
    m_pPrintWarning.reset();
    // The services and the device capabilities last: the services answer
    // from the capabilities object.
    m_pServices.reset();
    m_pDeviceCapabilities.reset();
}

// ---------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------

KDevmode* DataSourceProviderWithDataSources::GetKDevmode() {
    if (!m_pKDevmode)
        m_pKDevmode = new KDevmode();
    return m_pKDevmode;
}

MSDeviceCapabilities* DataSourceProviderWithDataSources::GetMSDeviceCapabilities() {
    if (!m_pDeviceCapabilities) {
        // The object is stored before it is initialised, so after a failure the caller still gets
        // a non-null pointer and later calls return that object without another attempt. The
        // workflow type is not known here and is passed as 0; InstantiateDataModel passes the real
        // one.
        m_pDeviceCapabilities = std::make_unique<MSDeviceCapabilities>();
        // Without a printer the object queries none.
        if (m_hPrinter && Printer::IsValidHandle(m_hPrinter)) {
            try {
                m_pDeviceCapabilities->Initialize(m_hPrinter, false, 0, 0, false);
            } catch (const KovraException&) {
                // bound again when the data model is instantiated
            }
        }
    }
    return m_pDeviceCapabilities.get();
}

LayoutFeatureManager* DataSourceProviderWithDataSources::GetLayoutFeatureManager() {
    if (!m_pLayout)
        m_pLayout = std::make_unique<LayoutFeatureManager>();
    return m_pLayout.get();
}

FinishingVerticalFeature* DataSourceProviderWithDataSources::GetFinishingVerticalFeature() {
    if (!m_pFinishing) {
        m_pFinishing = std::make_unique<FinishingVerticalFeature>();
        // The feature starts with the all-ones handle value and not with m_hPrinter, so creating
        // it does not tie it to the provider's printer.
        m_pFinishing->SetPrinterHandle(reinterpret_cast<PrinterHandle>(~uintptr_t(0)));
    }
    return m_pFinishing.get();
}

WatermarkVerticalFeature* DataSourceProviderWithDataSources::GetWatermarkVerticalFeature() {
    if (!m_pWatermark)
        m_pWatermark = std::make_unique<WatermarkVerticalFeature>();
    return m_pWatermark.get();
}

// The slot is a reference to the member itself, so the object made here stays with the provider.
// The name has an effect only on the call that creates it.
InterimVerticalFeature* DataSourceProviderWithDataSources::Interim(std::unique_ptr<InterimVerticalFeature>& slot,
                                                                   const char16_t* name) {
    if (!slot)
        slot = std::make_unique<InterimVerticalFeature>(name);
    return slot.get();
}

JobAccountingVerticalFeature* DataSourceProviderWithDataSources::GetJobAccountingVerticalFeature() {
    if (!m_pJobAccounting)
        m_pJobAccounting = std::make_unique<JobAccountingVerticalFeature>();
    return m_pJobAccounting.get();
}
AdvSecurePrintVerticalFeature* DataSourceProviderWithDataSources::GetAdvSecurePrintVerticalFeature() {
    if (!m_pAdvSecurePrint)
        m_pAdvSecurePrint = std::make_unique<AdvSecurePrintVerticalFeature>();
    return m_pAdvSecurePrint.get();
}
LDAPPrintVerticalFeature* DataSourceProviderWithDataSources::GetLDAPPrintVerticalFeature() {
    if (!m_pLDAPPrint)
        m_pLDAPPrint = std::make_unique<LDAPPrintVerticalFeature>();
    return m_pLDAPPrint.get();
}
InterimVerticalFeature* DataSourceProviderWithDataSources::GetCACVerticalFeature() {
    return Interim(m_pCAC, u"CACVerticalFeature");
}
InterimVerticalFeature* DataSourceProviderWithDataSources::GetPrintWarningVerticalFeature() {
    return Interim(m_pPrintWarning, u"PrintWarningVerticalFeature");
}
InterimVerticalFeature* DataSourceProviderWithDataSources::GetLanFaxVerticalFeature() {
    return Interim(m_pLanFax, u"LanFaxVerticalFeature");
}

UserPreferenceVerticalFeature* DataSourceProviderWithDataSources::CreateUserPreferenceVerticalFeature(
    int32_t controllerFamily) {
    // Each call frees the earlier object, which invalidates pointers from
    // GetUserPreferenceVerticalFeature and lists already filled by GetDataSources. The new object
    // is complete before the old one goes, so a throwing constructor leaves the old one in place.
    m_pUserPreference = std::make_unique<UserPreferenceVerticalFeature>(controllerFamily);
    return m_pUserPreference.get();
}

void DataSourceProviderWithDataSources::AdoptMsFeatureManager(std::unique_ptr<DataSource> source,
                                                              MsFeatureManager* manager) {
    // The view is cleared before the old source is destroyed and set only after the new one is
    // stored, so it does not point at a freed object in between. With a null source the view stays
    // null even if a manager is passed.
    m_pMsFeatureManager = nullptr;
    m_pMsFeatureManagerSource = std::move(source);
    m_pMsFeatureManager = m_pMsFeatureManagerSource ? manager : nullptr;
}

void DataSourceProviderWithDataSources::AdoptSavedSettingsMgr(std::unique_ptr<DataSource> source,
                                                              SavedSettingsMgr* manager) {
    m_pSavedSettingsMgr = nullptr;
    m_pSavedSettingsSource = std::move(source);
    m_pSavedSettingsMgr = m_pSavedSettingsSource ? manager : nullptr;
}

void DataSourceProviderWithDataSources::AdoptApplicationFeatureServices(
    std::unique_ptr<ApplicationFeatureServices> services) {
    // The former services object is freed here. Whatever was given its address, as
    // InstantiateDataModel gives it to the feature manager, needs the new one before its next use.
    m_pServices = std::move(services);
}

bool DataSourceProviderWithDataSources::CreateSavedSettingsMgr(const CKString& registryKey, PrinterHandle printer,
                                                               int32_t workflowType, int32_t scope) {
    // An existing manager is kept even when the arguments differ from those it was created with.
    // To change them, a caller has to replace it through AdoptSavedSettingsMgr or release the
    // members first.
    if (m_pSavedSettingsMgr)
        return true;
    // The members are untouched until construction succeeds, so after an exception both are still
    // null and a later call can try again.
    auto manager = std::make_unique<SavedSettingsMgr>(registryKey, printer, workflowType, scope != 0);
    // The typed pointer is taken before the move. Calling get() in the same argument list could
    // yield null, because the order in which arguments are evaluated is not fixed.
    SavedSettingsMgr* view = manager.get();
    AdoptSavedSettingsMgr(std::move(manager), view);
    return true;
}

void DataSourceProviderWithDataSources::GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources) {
    // The feature manager, user preference and saved settings come straight from their members and
    // are null until someone creates them. The other sources go through their getters, so filling
    // this list can create them.
    vertical::VerticalDataSources sources;
    sources.deviceCapabilities = GetMSDeviceCapabilities();
    sources.msFeatureManager = m_pMsFeatureManagerSource.get();
    sources.layout = GetLayoutFeatureManager();
    sources.jobAccounting = GetJobAccountingVerticalFeature();
    sources.advSecurePrint = GetAdvSecurePrintVerticalFeature();
    sources.userPreference = m_pUserPreference.get();
    sources.ldapPrint = GetLDAPPrintVerticalFeature();
    sources.finishing = GetFinishingVerticalFeature();
    sources.savedSettings = m_pSavedSettingsSource.get();
    sources.watermark = GetWatermarkVerticalFeature();
    sources.lanFax = GetLanFaxVerticalFeature();
    vertical::ListVerticalDataSources(sources, dataSources);
}

// ---------------------------------------------------------------------------
// Instantiation
// ---------------------------------------------------------------------------

bool DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
    WorkflowObject& workflow, PrinterHandle printer, int32_t level, uint8_t* devmode, size_t devmodeSize,
    ApplicationFeatureServices* services, bool update) {
    // The workflow writes into the devmode it is bound to (the provider's
    // KDevmode, which the caller loaded from this devmode).
    (void)devmode;
    (void)devmodeSize;
    try {
        // Reset first, so that WasConfigured does not repeat the answer of an earlier call when
        // this one throws early.
        m_bConfigured = false;
        Printer queue(printer);
        const CKString printerName = queue.GetPrinterName();
        CKString modelName = queue.GetPrintDriverName();
        // Stays 0 when the workflow does not load. The lookup below still runs then, and
        // InstantiateDataModel tries the load again and returns false if it fails once more.
        int32_t workflowType = 0;
        if (workflow.LoadWorkflowForPrinter(printer))
            workflowType = workflow.GetWorkFlowType();
        // For type 3 the model is the one stored in the current user's key, not the driver's name.
        // If nothing is stored there, the lookup below gets an empty model name.
        if (workflowType == 3) {
            CKString printerKey;
            queue.GetPrinterNameInStandardFormForUseAsRegKey(printerKey);
            modelName = ReadUserPrinterString(printerKey, kLastChosenModelValue);
        }
        bool found = false;
        // Type 2 skips the lookup because it gets the full model whatever the lookup would find.
        if (workflowType != 2) {
            std::vector<CommonConfigurationRecord> settings;
            found = CommonConfigurationDataManager::GetCommonConfigurationSettings(settings, modelName, printerName,
                                                                                   true);
        }
        // This overrides the caller's level: a request for level 1 stays 1 for type 0 without
        // settings, but becomes 3 for type 2 or as soon as settings are found.
        if (found || workflowType == 2) {
            level = 3;
            m_bConfigured = true;
        }
        if (!InstantiateDataModel(workflow, printer, level, services))
            return false;
        // Reached only after the model was built, so a failed build does not write half-prepared
        // data into the devmode.
        if (update)
            workflow.UpdatePublicAndPrivateDevmodeWithDataModelData();
        return true;
    } catch (const KovraException& e) {
        CKString message = e.GetMessage();
        // The search below is for lower-case text, so the message is lowered first to match any
        // capitalisation.
        message.MakeLower();
        // Low permissions silence every KovraException, while the named process silences only
        // those whose message speaks of denied access. The return value is false whether or not
        // the user was told.
        const bool quiet = OperatingSystem::IsThreadWithLowPermissions() ||
                           (OperatingSystem::IsCitrixCpsvcProcess() && message.Find(u"access is denied") >= 0);
        if (!quiet)
            KovraException::DisplayExceptionMessage(
                false, false, &e, CKString(u"complugins\\DataSourceProviderWithDataSources"), __LINE__,
                CKString(u"DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode"),
                nullptr, nullptr, CKString(), CKString(kPrepFailedText));
        return false;
    }
}

bool DataSourceProviderWithDataSources::InstantiateDataModel(WorkflowObject& workflow, PrinterHandle printer,
                                                             int32_t level, ApplicationFeatureServices* services) {
    // The load comes first because the workflow type, product data and string loader used below
    // are read from the loaded workflow.
    if (!workflow.LoadWorkflowForPrinter(printer))
        return false;
    const int32_t workflowType = workflow.GetWorkFlowType();
    ProductData* product = workflow.GetProductDataObj();
    if (!m_pUserPreference) {
        CKString application;
        GetKDevmode()->GetStringAttribute(kApplicationNameAttribute, application);
        // Only ExceptionUserFailure is absorbed. The saved-settings source then stays null and the
        // build goes on without it, while other exceptions leave this method for the caller to
        // handle.
        try {
            CreateSavedSettingsMgr(application, printer, workflowType, 0);
        } catch (const ExceptionUserFailure&) {
            // no saved settings for this user
        }
    }
    MSDeviceCapabilities* capabilities = GetMSDeviceCapabilities();
    // Either branch binds the capabilities to the printer passed in, which replaces the
    // provisional binding GetMSDeviceCapabilities made with m_hPrinter. The product data is used
    // when the workflow has it.
    if (product)
        capabilities->InitializeWithProductData(printer, false, 0, workflowType, false, *product);
    else
        capabilities->Initialize(printer, false, 0, workflowType, false);
    if (m_pMsFeatureManager) {
        m_pMsFeatureManager->IsMsFeatureSupported(FEAT_MS_ADV_PRINTING_FEATURES);
        // Set even when services is null, so the manager does not keep the pointer from an earlier
        // instantiation.
        m_pMsFeatureManager->SetApplicationFeatureServices(services);
    }
    // Only the product and the string loader change. The devmode bytes, their size and the printer
    // are the object's own values handed back to it.
    if (services)
        services->Retarget(product, workflow.GetWorkflowPtr()->GetProductStringLoader(), services->GetDevmodeBytes(),
                           services->GetDevmodeSize(), services->GetPrinter());
    // The workflow has to know its provider before the load below builds the model from the
    // provider's sources. It receives a plain pointer, so this object must outlive that use.
    workflow.SetDataSourceProviderPtr(this);
    return workflow.LoadSettingsInitializeDataModelAndWriteDevmode(m_pMsFeatureManager, level, DataModelIds::DM_MODE_DOCUMENT, false,
                                                                   false);
}
