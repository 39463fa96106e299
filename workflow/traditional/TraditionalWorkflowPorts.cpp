// The port watch of the device settings: a changed printer address
// rebuilds the data model for the new device and writes the administrator
// device defaults back; the same runs once more at the end of a
// device-settings run when the bidirectional settings point elsewhere.

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "workflow/traditional/TraditionalWorkflow.h"
#include "workflow/traditional/WorkflowFeatureTables.h"
#include "workflow/workflowbase/PrinterDataContainers.h"

using namespace DataModelIds;
using namespace WorkflowTables;

// Handles one tick of the port watch by comparing the queue's current address with the last one
// handled. The guard drops a tick that arrives while an earlier one is still rebuilding; without
// it, a nested tick could delete the model in the middle of a rebuild.
void TraditionalWorkflow::OnPortTimerTick() {
    if (m_bInTimer)
        return;
    m_bInTimer = true;
    try {
        m_csCurrentPrinterAddress = Printer::GetCurrentPrinterIPOrHost(m_hPrinter);
        if (m_csCurrentPrinterAddress != m_csLastPrinterAddress) {
            ProcessPortChangeEvent(false);
            m_hDisabledOwnerWindow = nullptr;  // enabled and activated again
            m_nTickCount = 0;
            // The address is recorded only after the rebuild has returned. If the rebuild throws,
            // the old address stays and the next tick sees the same difference again.
            m_csLastPrinterAddress = m_csCurrentPrinterAddress;
        } else if (m_hDisabledOwnerWindow) {
            // The owner window is released on the second unchanged tick: the first moves the count
            // from 0 to 1, the next clears the handle and resets the count. A changed address
            // releases it at once.
            if (m_nTickCount == 0) {
                m_nTickCount = 1;
            } else {
                m_hDisabledOwnerWindow = nullptr;
                m_nTickCount = 0;
            }
        }
    } catch (...) {
        // The guard must be cleared before the exception leaves, otherwise every later tick would
        // return at the top.
        m_bInTimer = false;
        throw;
    }
    m_bInTimer = false;
}

// Tears down in dependency order (user interface, device interface, data model), then builds again
// and stores the result. The live path also replaces the sheet group and reconnects a new
// component; the shutdown path ends with no component.
void TraditionalWorkflow::ProcessPortChangeEvent(bool fromShutdown) {
    Printer::UpdatePortCacheAsPortChanged(m_hPrinter);
    if (!fromShutdown) {
        DeliverEvent(EVENT_SHUT_DOWN_THREADS);
        if (m_pUiComponent) {
            if (m_pfnSheetCallback)
                m_pfnSheetCallback(m_hSheet, CPSFUNC_DELETE_HCOMPROPSHEET, reinterpret_cast<intptr_t>(m_hSheetGroup), 0);
            InsertPropertySheetGroup();
            m_pUiComponent.reset();
        }
    } else {
        // The component still holds the feature services of the model that
        // goes next: it goes first.
        m_pUiComponent.reset();
    }
    delete m_pDeviceInterface;
    m_pDeviceInterface = nullptr;
    DeleteDataModel();
    // Shutdown builds at level 2, the full model without user interface. A live port change raises
    // this to 3, and its component is created before the model is built.
    int32_t level = 2;
    if (!fromShutdown) {
        if (!m_pUiComponent)
            m_pUiComponent = CreateSettingsUiComponentObject(MakeUiCreation(2, 15));
        level = 3;
    }
    InstantiateDatamodel(2, level);
    UpdateRegistryWithDataModelData();
    WriteAdminDeviceDefaults(u"TraditionalWorkflow::ProcessPortChangeEvent", __LINE__);
    if (!fromShutdown && m_pUiComponent) {
        SettingsUiSheetInit init;
        init.group = m_hSheetGroup;
        init.callback = m_pfnSheetCallback;
        init.sheet = m_hSheet;
        // Read only now because the build above replaces the feature services; a pointer taken
        // earlier would belong to the deleted model.
        init.featureServices = m_pFeatureServices;
        init.stringLoader = GetProductStringLoader();
        init.noDevicePermission = m_bNoDevicePermission;
        m_pUiComponent->InitializeForPropertySheets(init);
        // Posted rather than called, so the tab names are refreshed from the message loop after
        // this rebuild has returned.
        PostMessage(kMessageUpdateTabNames, 0, 0);
    }
    ++m_nPortRebuilds;
}

// Exports the defaults of the device features into namespace 2 of the printer data container, the
// place from which ReadCommunityNames later takes the community names. Without feature services
// the stored container is left as it was.
void TraditionalWorkflow::WriteAdminDeviceDefaults(const char16_t* function, int line) {
    if (!m_pFeatureServices)
        return;
    ExecutionContextLifetime context(
        new BasicExecutionContext(ECIE_WORKFLOW_EXPORT_ADMIN_DEVICE_DEFAULTS, __FILE__, function, line, false, CKString()));
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(
        AttributeBytesNameSpacesId(2), m_pFeatureServices->GetAttributeBytesListTranslatorForDefaults(
                                           FPE_DEFAULT_SETTINGS_DEVICE_FEATURES)->ExportSettings());
    size_t size = 0;
    WritePrinterDataContainer(m_hPrinter, kAdminDevDefaults, container, &size);
    m_nLastAdminDevDefaultsSize = size;
}

// Without device permission nothing is written and the result is false; the base class does the
// actual writing.
bool TraditionalWorkflow::UpdateRegistryWithDataModelData() {
    if (m_bNoDevicePermission)
        return false;
    return WorkflowBase::UpdateRegistryWithDataModelData();
}

// Decides at the end of a device-settings run whether the model must be rebuilt, only stored, or
// left alone. It acts only for interface kind 2 with a model and device interface present, and
// moves the kind to 4 so that a second call returns at once.
void TraditionalWorkflow::RunShutdownCheck() {
    if (!m_pDataModel || !m_pDeviceInterface || m_nUiKind != 2)
        return;
    // The window goes first, so no timer tick can start its own rebuild during the check.
    DestroyMessageWindow();
    m_bTimerRunning = false;
    if (!Printer::IsRemotePrinterConnection(m_hPrinter) && m_pFeatureServices) {
        FeatureServices& services = *m_pFeatureServices;
        const FeatureIdWithContext bidi{FeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION)};
        const FeatureIdWithContext ip{FeatureId(FEATURE_KDRV_DEVICE_BIDI_IP_ADDRESS)};
        if (services.IsFeatureSupported(bidi, true)) {
            const ValueId value = services.GetOptionFeature(bidi).GetValue();
            const auto is = [&value](const char16_t* name) {
                return value == Value(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION, name);
            };
            CKString configured;
            if (services.IsFeatureSupported(ip, true))
                services.GetStringFeature(ip).GetValue(configured);
            // Turning communication on during this run forces a rebuild whatever the addresses
            // are, since the old model was built with it off.
            if (m_bBidiWasOff && !is(u"bidi-communication-off")) {
                ProcessPortChangeEvent(true);
            } else if (is(u"bidi-communication-auto") || value.GetValueEnum() == VALUE_UNSPECIFIED) {
                CKString address;
                // A failed port lookup is tolerated. If the address is then still empty, it equals
                // an empty configured address and only the registry is updated; a configured
                // address that is not empty leads to a rebuild.
                try {
                    CKString port;
                    Printer::GetPrinterIPOrHostFromPort(m_hPrinter, address, port);
                } catch (const KovraException&) {
                }
                if (address != configured)
                    ProcessPortChangeEvent(true);
                else
                    UpdateRegistryWithDataModelData();
            } else if (is(u"bidi-communication-manual")) {
                // Manual mode compares with the address the timer tick stored, not with a fresh
                // port lookup.
                if (m_csCurrentPrinterAddress != configured)
                    ProcessPortChangeEvent(true);
                else
                    UpdateRegistryWithDataModelData();
            } else if (!is(u"bidi-communication-off")) {
                UpdateRegistryWithDataModelData();
            }
        }
    }
    m_nUiKind = 4;
}

void TraditionalWorkflow::RunShutdownCheckNow() {
    if (!m_bShutDownDone) {
        RunShutdownCheck();
        m_bShutDownDone = true;
    }
}
