#pragma once
// KovraUI: the UI plug-in object the core printer driver loads into every
// process that shows or uses the driver. It answers the core driver's
// information, devmode, common-UI, device-capability and driver-event calls;
// the property sheets, job attributes and printer events are not available
// yet (E_NOTIMPL); document events are answered by DocumentEvents.
//
// Reference counting: the object's own count starts at 1; the process-wide
// live-object count (DllCanUnloadNow) follows every construction, AddRef and
// Release. The plug-in owner thread is told of each object's construction
// and destruction.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "complugins/kovraui/WorkflowObjectWithReusableDataModelLock.h"
#include "platform/com/CommonUi.h"
#include "platform/com/PrintOem.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/PrintDriver.h"

class DevmodeMergeCache;
class DocumentEvents;
class DriverLoadedContext;
class WorkflowObject;
class KDevmode;
class MergeOutputBlock;
class SavedSettingsMgr;

class KovraUI : public IPrintOemUI2 {
public:
    KovraUI();

    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetInfo(uint32_t mode, void* buffer, uint32_t size, uint32_t* needed) override;
    // Always S_OK: the core driver keeps the devmode its own handling made.
    // A block without a printer handle (the emulation's conversions) is
    // converted or merged as a block; a handle that is not valid gets
    // nothing; a valid one gets the whole merge.
    HRESULT DevMode(uint32_t mode, OEMDMPARAM* param) override;
    HRESULT PublishDriverInterface(IUnknown* driverInterface) override;
    HRESULT CommonUIProp(uint32_t mode, OEMCUIPPARAM* param) override;
    HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) override;
    HRESULT DevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) override;
    HRESULT DevQueryPrintEx(void* poemuiobj, void* info, uint8_t* devmode, void* oemDevmode) override;
    HRESULT DeviceCapabilitiesW(void* poemuiobj, void* printer, const char16_t* device, uint16_t capability,
                                void* output, uint8_t* devmode, void* oemDevmode, uint32_t lastResult,
                                uint32_t* result) override;
    HRESULT UpgradePrinter(uint32_t level, uint8_t* info) override;
    HRESULT PrinterEvent(const char16_t* printerName, int32_t event, uint32_t flags, intptr_t lParam) override;
    HRESULT DriverEvent(uint32_t event, uint32_t level, uint8_t* info, intptr_t lParam) override;
    HRESULT QueryColorProfile(void* printer, void* poemuiobj, uint8_t* devmode, void* oemDevmode, uint32_t reserved,
                              void* profile, uint32_t* size, uint8_t* dataType) override;
    HRESULT FontInstallerDlgProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    HRESULT UpdateExternalFonts(void* printer, void* fontData, const char16_t* cartridges) override;
    HRESULT QueryJobAttributes(void* printer, uint8_t* devmode, uint32_t level, uint8_t* output) override;
    HRESULT HideStandardUI(uint32_t mode) override;
    HRESULT DocumentEvent(void* printer, void* hdc, int32_t escape, uint32_t inSize, void* in, uint32_t outSize,
                          void* out, int32_t* result) override;

    // DeviceCapabilitiesW with the sizes the caller owns (the slot's form
    // takes them from the print system's record of the call on this thread).
    HRESULT DeviceCapabilitiesWithSizes(void* poemuiobj, void* printer, const char16_t* device, uint16_t capability,
                                        void* output, size_t outputSize, uint8_t* devmode, size_t devmodeSize,
                                        void* oemDevmode, uint32_t lastResult, uint32_t* result);

    // Stores a devmode on the printer: events 1 and 9 as the user's default
    // (level 9), events 10500 and 3 as the printer's global default (level
    // 8, with impersonation dropped in the spooler); for event 3 the
    // devmode is first marked as the driver's own defaults (attribute 6).
    // Failures leave the printer unchanged and are reported, never thrown.
    void PublishDevmode(void* printer, const uint8_t* devmode, size_t length, int32_t event);

    // The pause between two looks at a printer whose installation is in its
    // first phase when its property sheets open (1000 ms; at most 31 looks).
    static void SetInstallationPollForTests(uint32_t milliseconds) noexcept;

    // ---- the merge's pieces
    // The output's paper width, length and form name from the input when the
    // output names a standard paper (1 to 118) by index only.
    static void ReconcilePaper(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength);
    // Writes the current application's name and version into attributes 2
    // and 20 when the devmode names none, or names a program of the
    // system's own user interface; true when the devmode was stamped.
    static bool StampApplication(KDevmode& devmode);
    // A first-level entry replaces the output only when it is exactly the
    // output's total size and its private block reads back.
    static bool CopyCachedDevmode(const std::vector<uint8_t>& cached, uint8_t* out, size_t outLength);
    // The same, for an entry whose readable block was checked when it was
    // stored (`cacheable`, see DevmodeInMemoryCache::Entry).
    static bool CopyCachedDevmode(const std::vector<uint8_t>& cached, bool cacheable, uint8_t* out, size_t outLength);
    // The merge cache's probe of an application's merge under the devmode
    // settings hash: a hit takes the cached devmode's stored-settings and
    // common-configuration hashes, persistent attributes and platform
    // settings into the wrapper's devmode (the output) and sets `hit`; a
    // miss builds the data model for the printer and writes its settings
    // into the output. False when the model could not be built (the output
    // is then only the core driver's merge).
    bool ProcessAttributeBytesForDevmodeMerge(WorkflowObjectWithReusableDataModel& wrapper, OEMDMPARAM* param,
                                              DevmodeMergeCache& cache, uint32_t settingsHash, bool& hit);
    // How many data models the merges of this process built (diagnostics).
    static uint32_t GetMergeDataModelBuildCount() noexcept;
    // The devmode kind the merge's platform feature manager is made for.
    static constexpr int32_t kMergeDevmodeKind = 5;

    // 0: PublishDriverInterface never called; 1: called; 2: a core helper is held.
    int32_t GetPublishState() const noexcept { return m_nPublishState; }
    IPrintCoreHelper* GetCoreHelper() const noexcept { return m_pCoreHelper; }
    IPrintOemDriverUI* GetDriverUi() const noexcept { return m_pDriverUi; }
    // The transient wrapper (a caller holding a lock on it keeps its data
    // sources past the calls it makes).
    WorkflowObjectWithReusableDataModel& GetTransientWorkflow() noexcept { return m_oTransient; }

    // The process-wide count of live plug-in objects.
    static int32_t GetLiveObjectCount() noexcept;

protected:
    ~KovraUI() override;

private:
    DriverLoadedContext& GetDriverLoadedContext();
    // Within the handle's operation (opened: its scope's stamp); inSpooler
    // is the driver-loaded context's answer.
    void MergeDevmode(OEMDMPARAM* param, bool inSpooler, const PrintDriver::OperationScope::Opened& opened);
    void SpoolerSideMerge(OEMDMPARAM* param);
    // `newConfiguration`: new common-configuration data was found at the
    // start of the merge.
    void ApplicationSideMerge(OEMDMPARAM* param, const CKString& printerName, bool newConfiguration,
                              MergeOutputBlock& block);
    // Whether a saved-settings manager's hashes count for the merge cache:
    // a manager in a settings scope above 1 (an application's own, not the
    // system's dialogs).
    static bool SavedSettingsHashesCount(const SavedSettingsMgr* manager);
    // The installation handling before the sheets open.
    void AwaitInstallation(void* printer);
    bool LoadPersistentWorkflow(void* printer);
    // Sheet removal of the core driver's standard pages.
    static void DeleteStandardPages(const PROPSHEETUI_INFO& info);

    std::atomic<uint32_t> m_uRefCount{1};
    IPrintOemDriverUI* m_pDriverUi = nullptr;
    OEMCUIPPARAM* m_pCommonUiParam = nullptr;
    IPrintCoreHelper* m_pCoreHelper = nullptr;
    std::unique_ptr<DriverLoadedContext> m_pDriverLoadedContext;
    int32_t m_nPublishState = 0;
    // The transient workflow wrapper: its data sources live for one
    // top-level call.
    WorkflowObjectWithReusableDataModel m_oTransient{nullptr};
    // The persistent wrapper's workflow: the property sheets keep it
    // between calls.
    std::unique_ptr<WorkflowObject> m_pPersistentWorkflow;
    // The document events' state (pending devmode, job-cancelled flag,
    // document features), made at the first event.
    std::unique_ptr<DocumentEvents> m_pDocumentEvents;
};
