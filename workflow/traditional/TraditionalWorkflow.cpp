#include "workflow/traditional/TraditionalWorkflow.h"

#include <new>

#include "complugins/DataSourceProvider.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

using namespace DataModelIds;
using namespace WorkflowTables;

TraditionalWorkflow::TraditionalWorkflow(DataSourceProvider* provider) : WorkflowBase(provider) {}

TraditionalWorkflow::~TraditionalWorkflow() {
    if (!m_bShutDownDone) {
        try {
            RunShutdownCheck();
        } catch (...) {
            // destruction goes on
        }
        m_bShutDownDone = true;
    }
}

int32_t TraditionalWorkflow::GetWorkFlowType() { return 1; }

ProductStringLoader* TraditionalWorkflow::GetProductStringLoader() {
    if (!m_pStringLoader)
        m_pStringLoader = new ProductStringLoader(GetProductDataObj());
    return m_pStringLoader;
}

bool TraditionalWorkflow::InitializeProductData() {
    try {
        m_oProductData.Initialize(m_hPrinter, CKString(), ProductData::eModelTypeQueueModelId);
    } catch (const KovraException&) {
        // the product stays unknown; its facts answer their defaults
    }
    if (m_pDevmodeConsumer)
        m_pDevmodeConsumer->ConsumeDevmode(GetActiveKDevmode());
    return true;
}

uint64_t TraditionalWorkflow::GetDriverCapabilities() {
    if (m_bCapabilitiesSet)
        return m_ullCapabilitiesOverride;
    uint64_t flags = 0;
    if (m_hPrinter) {
        try {
            flags = m_oDriver.GetDriverCapability(m_hPrinter, PrintDriver::kBaseTypeGroup | PrintDriver::kPdlGroup |
                                                                  PrintDriver::kInboxGroup);
        } catch (const KovraException&) {
        }
    }
    return flags;
}

bool TraditionalWorkflow::IsColorProduct() {
    CKString color;
    return GetProductDataObj()->GetInfo(ProductData::eInfoColorCapable, color) && color == u"Color";
}

CKString TraditionalWorkflow::CommonConfigKey(const CKString& modelName, uint64_t capabilities) {
    if (modelName == u"kdrv-upd-family_m")
        return modelName;
    if (capabilities & 0x200)
        return modelName + u" PS";
    if (capabilities & 0x40)
        return modelName + u" PCL6";
    if (capabilities & 0x400)
        return modelName + u" XPS";
    return modelName;
}

std::vector<CommonFeatureSetting> WorkflowBase::LoadCommonFeatureConfig(const CKString& modelKey) {
    if (!m_fnConfigLoader)
        return {};
    CKString registryKey;
    try {
        Printer(m_hPrinter).GetPrinterNameInStandardFormForUseAsRegKey(registryKey);
    } catch (const KovraException&) {
    }
    return m_fnConfigLoader(modelKey, registryKey, GetWorkFlowType());
}

// ---------------------------------------------------------------------------
// Data-model instantiation
// ---------------------------------------------------------------------------

bool TraditionalWorkflow::InstantiateDatamodel(int32_t mode, int32_t level) {
    if (m_pDataModel)
        return true;
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_WORKFLOW_INSTANTIATE_DATAMODEL, __FILE__,
                                                               u"TraditionalWorkflow::InstantiateDatamodel", __LINE__,
                                                               false, CKString()));
    m_nDataModelLevel = level;
    m_vDataSources.clear();

    // The queue's stored device settings.
    m_oDeviceSettings = AttributeBytesIndexedList();
    if (m_hPrinter) {
        try {
            Printer printer(m_hPrinter);
            DeviceSettingsManager settings(printer);
            m_oDeviceSettings = settings.GetAttributeBytesIndexedListRef();
        } catch (const KovraException&) {
        }
    }
    m_bHaveDeviceSettings = !m_oDeviceSettings.IsEmpty();

    const uint64_t capabilities = GetDriverCapabilities();
    const std::vector<CommonFeatureSetting> config =
        LoadCommonFeatureConfig(CommonConfigKey(GetProductDataObj()->GetModelName(), capabilities));
    bool configuredBidiOff = false;
    const CommonFeatureSetting* customMediaSource = nullptr;
    for (const CommonFeatureSetting& entry : config) {
        if (entry.feature == FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION) &&
            entry.value == u"bidi-communication-off")
            configuredBidiOff = true;
        if (entry.feature == FeatureId(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE))
            customMediaSource = &entry;
    }

    CKString dataPath;
    try {
        dataPath = PrintDriver::GetKovraDriverDataFilePath();
    } catch (const KovraException&) {
    }
    m_pDataModel = new DataModelManager(static_cast<DataModelModeEnum>(mode), dataPath, *GetProductStringLoader(),
                                        m_pApplicationFeatureServices, m_bNoDevicePermission, false);
    if (customMediaSource) {
        const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
        ICapabilitiesIntegrator& caps = m_pDataModel->GetCapabilitiesIntegrator();
        const FeatureIdWithContext key{FeatureId(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE)};
        if (!caps.IsSupported(key, true, true))
            caps.AddListOfFeaturesSupportedCapability(job, FeatureId(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE), true);
        m_pDataModel->GetDefaultSettings()
            .GetStringFeature(FeatureId(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE))
            .SetValue(CKString(customMediaSource->value).Trim().IsEmpty() ? CKString() : customMediaSource->value);
    }

    // The device interface.
    CKString address;
    m_nLastBidiFlag = 0;
    m_csReadCommunity = CKString();
    m_csWriteCommunity = CKString();
    if (!m_pDeviceInterface && m_hPrinter && m_hPrinter != reinterpret_cast<PrinterHandle>(-1)) {
        address = Printer::GetCurrentPrinterIPOrHost(m_hPrinter, &m_oDeviceSettings);
        CKString name = m_csPrinterName;
        const bool bidiOff = configuredBidiOff || DeviceSettingsBidiOff(m_oDeviceSettings);
        if (!bidiOff && !address.IsEmpty())
            ReadCommunityNames(m_hPrinter, m_bHaveDeviceSettings ? &m_oDeviceSettings : nullptr, m_csReadCommunity,
                               m_csWriteCommunity);
        if (!bidiOff) {
            try {
                GetProductDataObj()->UpdateCachedMapData(true);
            } catch (const KovraException&) {
            }
        }
        if (!bidiOff && !address.IsEmpty() && InitializeProductData())
            m_nLastBidiFlag = BidiFlagForLevel(level);
        m_pDeviceInterface = new DeviceInterface(name, address, m_hPrinter, m_nLastBidiFlag, 2, GetProductDataObj(),
                                                 nullptr, m_csReadCommunity, m_csWriteCommunity, !bidiOff);
    }

    std::vector<std::pair<int32_t, DataSource*>> listed;
    GetDataSources(listed, level);
    std::vector<DataSource*> sources;
    for (const auto& entry : listed)
        sources.push_back(entry.second);
    m_pDataModel->PopulateFromSourceData(sources, true);

    if (m_pFeatureServices && !address.IsEmpty()) {
        const FeatureIdWithContext bidi{FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION)};
        const FeatureIdWithContext ip{FeatureId(FEATURE_KDRV_DEVICE_BIDI_IP_ADDRESS)};
        if (m_pFeatureServices->GetOptionFeature(bidi).GetValue() ==
                Value(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION, u"bidi-communication-auto") &&
            m_pFeatureServices->IsFeatureSupported(ip, true))
            m_pFeatureServices->GetStringFeature(ip).SetValue(address);
    }
    if (level != 0)
        SaveDataModelInfoNuggets(m_hPrinter);
    return true;
}

void TraditionalWorkflow::GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources, int32_t level) {
    if (m_pDeviceInterface)
        dataSources.emplace_back(kDeviceInterfaceSourceKind, m_pDeviceInterface);
    if (m_vDataSources.empty() && m_pDataSourceProvider)
        m_pDataSourceProvider->GetDataSources(m_vDataSources);
    DataSource* savedSettings = nullptr;
    for (const auto& entry : m_vDataSources) {
        if (entry.first == kSavedSettingsKind) {
            savedSettings = entry.second;
            continue;
        }
        if (entry.first == kMsFeatureManagerKind || entry.first == kDeviceCapabilitiesKind || level != 1)
            dataSources.push_back(entry);
    }
    if (m_pUiComponent) {
        std::vector<DataSource*> own;
        m_pUiComponent->AppendDataSources(own);
        for (DataSource* source : own)
            dataSources.emplace_back(kUiComponentSourceKind, source);
    }
    WorkflowBase::GetDataSources(dataSources, level);
    dataSources.emplace_back(kWorkflowSourceKind, static_cast<DataSource*>(this));
    if (savedSettings && level != 1)
        dataSources.emplace_back(kSavedSettingsKind, savedSettings);
}

// ---------------------------------------------------------------------------
// The workflow as a data source
// ---------------------------------------------------------------------------

void TraditionalWorkflow::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    const FeatureIdWithContext jobType{FeatureId(FEATURE_KDRV_JOB_TYPE)};
    for (FeatureChangeEnum change : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED})
        observers.RegisterObserver(*static_cast<WorkflowBase*>(this), SettingsInstanceId(SETTINGS_CAPABILITIES),
                                   jobType, FeatureChangeId(change), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void TraditionalWorkflow::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    IntegrateWorkflowSourceData(integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
    caps.AddListOfFeaturesSupportedCapability(
        job, std::vector<FeatureId>{FeatureId(FEATURE_KDRV_DEVICE_ADVANCED_OFFICE_PATCH), FeatureId(FEATURE_KDRV_HELP_PATH)},
        true);
    caps.AddListOfFeaturesRequiredCapability(job, FeatureId(FEATURE_KDRV_DEVICE_ADVANCED_OFFICE_PATCH), true);
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetBooleanFeature(FeatureId(FEATURE_KDRV_DEVICE_ADVANCED_OFFICE_PATCH)).SetValue(false);
    SetFixedDefaults(defaults, caps);
}

void TraditionalWorkflow::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    if (m_nUiKind == 2)
        observers.RegisterObserver(*static_cast<WorkflowBase*>(this), SettingsInstanceId(SETTINGS_CURRENT),
                                   FeatureIdWithContext(FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION)),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void TraditionalWorkflow::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    if (m_nUiKind == 2)
        observers.UnregisterObserver(*static_cast<WorkflowBase*>(this), SettingsInstanceId(SETTINGS_CURRENT),
                                     FeatureIdWithContext(FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION)),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void TraditionalWorkflow::UpdateCurrentSettings(FeatureServices& featureServices) {
    m_pFeatureServices = &featureServices;
    if (m_nUiKind == 1)
        UpdateCurrentDocumentSettings();
    UpdateCurrentDeviceSettings();
    CKString help;
    GetHelpFilePath(help);
    if (!CKString(help).Trim().IsEmpty())
        featureServices.GetStringFeature(FeatureIdWithContext(FeatureId(FEATURE_KDRV_HELP_PATH))).SetValue(help);
    featureServices.ExecuteCapabilitiesValidationOnCurrentSettings(
        static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(1));
    for (EventEnum event : {EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_APPLY, EVENT_DRIVER_UI_MAIN_CANCEL})
        featureServices.RegisterObserver(*static_cast<WorkflowBase*>(this), EventId(event),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
}

bool TraditionalWorkflow::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) { return false; }

// ---------------------------------------------------------------------------
// Notifications, sheets, window
// ---------------------------------------------------------------------------

void TraditionalWorkflow::ProcessNotification(const INotification& notification, unsigned priority) {
    WorkflowBase::ProcessNotification(notification, priority);
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
            const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
                !change->GetSettingIdWithContext().IsEqual(
                    FeatureIdWithContext(FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION))) ||
                !m_pFeatureServices)
                continue;
            m_bBidiWasOff = m_pFeatureServices
                                ->GetOptionFeature(FeatureIdWithContext(FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION)))
                                .GetValue() == Value(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION, u"bidi-communication-off");
        }
        return;
    }
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        switch (event->GetEventId().GetEventEnum()) {
        case EVENT_DRIVER_UI_MAIN_OK:
            OnUiMainButton(0);
            break;
        case EVENT_DRIVER_UI_MAIN_APPLY:
            OnUiMainButton(1);
            break;
        case EVENT_DRIVER_UI_MAIN_CANCEL:
            OnUiMainButton(2);
            break;
        default:
            break;
        }
    }
}

int32_t TraditionalWorkflow::OnDocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) {
    if (!info || info->Reason != PROPSHEETUI_REASON_INIT)
        return 0;
    WorkflowBase::OnDocumentPropertySheets(info, lParam);
    if (!m_pUiComponent)
        m_pUiComponent = CreateSettingsUiComponentObject(MakeUiCreation(1, 3));
    DeleteDataModel();
    InstantiateDatamodel(1, 3);
    CKString application;
    GetActiveKDevmode().GetStringAttribute(2, application);
    if (m_pFeatureServices)
        ApplyApplicationSettings(application, *m_pFeatureServices);
    InitializeUiComponent(false);
    CreateMessageWindow(CKString(u"WfDocMOW"));
    // The stand-in window sends no creation messages: the workflow hands
    // itself the WM_NCCREATE a window would get.
    HandleWindowMessage(kWmNcCreate, 0, 0);
    PostMessage(kMessageUpdateTabNames, 0, 0);
    return 0;
}

int32_t TraditionalWorkflow::OnDevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) {
    if (!info || info->Reason != PROPSHEETUI_REASON_INIT)
        return 0;
    WorkflowBase::OnDevicePropertySheets(info, lParam);
    OpenDeviceSettingsUi();
    return 0;
}

void TraditionalWorkflow::OpenDeviceSettingsUi() {
    if (!m_pUiComponent)
        m_pUiComponent = CreateSettingsUiComponentObject(MakeUiCreation(2, 15));
    InstantiateDatamodel(2, 3);
    InitializeUiComponent(m_bNoDevicePermission);
    CreateMessageWindow(CKString(u"WfMOW"));
    HandleWindowMessage(kWmNcCreate, 0, 0);  // as above
    PostMessage(kMessageUpdateTabNames, 0, 0);
}

void TraditionalWorkflow::InitializeUiComponent(bool noDevicePermission) {
    SettingsUiSheetInit init;
    init.group = m_hSheetGroup;
    init.callback = m_pfnSheetCallback;
    init.sheet = m_hSheet;
    init.featureServices = m_pFeatureServices;
    init.stringLoader = GetProductStringLoader();
    init.noDevicePermission = noDevicePermission;
    m_pUiComponent->InitializeForPropertySheets(init);
}

intptr_t TraditionalWorkflow::MessageOnlyWinProc(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return HandleWindowMessage(message, wParam, lParam);
}

intptr_t TraditionalWorkflow::HandleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case kWmNcCreate:
        if (m_nUiKind == 2) {
            m_bTimerRunning = true;
            m_csLastPrinterAddress = m_csCurrentPrinterAddress = Printer::GetCurrentPrinterIPOrHost(m_hPrinter);
        }
        return 1;
    case kWmNcDestroy:
        if (m_nUiKind == 2)
            m_bTimerRunning = false;
        return 0;
    case kWmTimer:
        if (wParam == kPortTimerId && m_nUiKind == 2 && m_bTimerRunning) {
            OnPortTimerTick();
            return 0;
        }
        return 0;
    case kMessageUpdateTabNames:
        DeliverEvent(EVENT_CAN_UPDATE_TV_TAB_NAMES);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The library's exports
// ---------------------------------------------------------------------------

extern "C" __attribute__((visibility("default"))) WorkflowBase* GetWorkflowObject(DataSourceProvider* provider) {
    return new (std::nothrow) TraditionalWorkflow(provider);
}

extern "C" __attribute__((visibility("default"))) void ReleaseWorkflowObject(WorkflowBase* workflow) {
    delete workflow;
}
