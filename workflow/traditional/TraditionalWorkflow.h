#pragma once
// TraditionalWorkflow: the workflow object of this library, for one printer
// queue. It owns the printer's data model (a DataModelManager and its
// DeviceInterface), is one of that model's data sources (the features only
// the workflow knows: operating system, driver PDL, renderer, user-interface
// result, language), runs the property sheets through the user-interface
// component and watches the queue's port while the device settings are open.
//
// Callers reach it only through its WorkflowBase part; GetWorkflowObject
// and ReleaseWorkflowObject make and destroy it.
//
// THREADING: the thread that created it (the property sheets' thread); the
// timer and the posted messages arrive there through the message-only
// window. No lock is taken.

#include <functional>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/persist/AttributeBytes.h"
#include "workflow/WorkflowBase.h"

class ICapabilitiesIntegrator;

class TraditionalWorkflow : public DataSource, public WorkflowBase {
public:
    static constexpr uint32_t kMessageUpdateTabNames = 0x8009;  // WM_APP + 9
    static constexpr uint32_t kPortTimerId = 1;
    static constexpr uint32_t kPortTimerPeriodMs = 500;

    explicit TraditionalWorkflow(DataSourceProvider* provider);
    ~TraditionalWorkflow() override;

    // ---- DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpace, AttributeBytesRawList& list) override;
    // The two operations appended to the DataSource table.
    virtual void ProcessPortChangeEvent(bool fromShutdown);
    virtual void OpenDeviceSettingsUi();

    // ---- WorkflowBase
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    int32_t OnDocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) override;
    int32_t OnDevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) override;
    int32_t GetWorkFlowType() override;
    ProductStringLoader* GetProductStringLoader() override;
    bool InitializeProductData() override;
    void IntegrateWorkflowSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void AddWorkflowFeatureCapabilities() override;
    void SetWorkflowFeatureValues(ListOfFeaturesRef& features) override;
    bool InstantiateDatamodel(int32_t mode, int32_t level) override;
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources, int32_t level) override;
    bool UpdateRegistryWithDataModelData() override;

    // ---- the port watch (the timer's handler, called by the window)
    void OnPortTimerTick();
    bool IsPortTimerRunning() const noexcept { return m_bTimerRunning; }
    const CKString& GetLastPrinterAddress() const noexcept { return m_csLastPrinterAddress; }
    int32_t GetPortRebuildCount() const noexcept { return m_nPortRebuilds; }
    // The destructor's device-settings shutdown check, at most once.
    void RunShutdownCheckNow();
    // The message-only window's handler (public for the host's pump and the
    // tests, which deliver WM_NCCREATE and WM_TIMER themselves).
    intptr_t HandleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // ---- seams
    // The bidirectional decision of the last data-model build.
    int32_t GetLastBidiFlag() const noexcept { return m_nLastBidiFlag; }
    const CKString& GetReadCommunityName() const noexcept { return m_csReadCommunity; }
    const CKString& GetWriteCommunityName() const noexcept { return m_csWriteCommunity; }
    // The key of the common feature configuration for the model name and
    // the driver's PDL flags (" PS", " PCL6", " XPS").
    static CKString CommonConfigKey(const CKString& modelName, uint64_t driverCapabilities);
    // The driver capability flags the workflow uses (the PDL, base and
    // inbox groups); the driver's unless a test set them.
    uint64_t GetDriverCapabilities();
    void SetDriverCapabilitiesForTesting(uint64_t flags) { m_ullCapabilitiesOverride = flags, m_bCapabilitiesSet = true; }

protected:
    intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void RunShutdownCheck();
    void WriteAdminDeviceDefaults(const char16_t* function, int line);
    bool IsColorProduct();
    ValueId PrinterNameValue();
    CKString CreatorVersionText();
    CKString DriverName();
    void SetFixedDefaults(ListOfFeaturesRef& defaults, ICapabilitiesIntegrator& capabilities);

    AttributeBytesIndexedList m_oDeviceSettings;
    bool m_bInTimer = false;
    int32_t m_nTickCount = 0;
    CKString m_csLastPrinterAddress;
    CKString m_csCurrentPrinterAddress;
    bool m_bShutDownDone = false;

    bool m_bTimerRunning = false;
    int32_t m_nPortRebuilds = 0;
    bool m_bHaveDeviceSettings = false;
    int32_t m_nLastBidiFlag = 0;
    CKString m_csReadCommunity;
    CKString m_csWriteCommunity;
    uint64_t m_ullCapabilitiesOverride = 0;
    bool m_bCapabilitiesSet = false;
};
