#pragma once
// KovraUI: the UI plug-in object the core printer driver loads into every
// process that shows or uses the driver. It answers the core driver's
// information and devmode calls; the other slots are not available yet
// (E_NOTIMPL).
//
// Reference counting: the object's own count starts at 1; the process-wide
// live-object count (DllCanUnloadNow) follows every construction, AddRef and
// Release. The plug-in owner thread is told of each object's construction
// and destruction.

#include <atomic>
#include <cstdint>

#include "platform/com/PrintOem.h"

class KovraUI : public IPrintOemUI2 {
public:
    KovraUI();

    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetInfo(uint32_t mode, void* buffer, uint32_t size, uint32_t* needed) override;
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

    // 0: PublishDriverInterface never called; 1: called; 2: a core helper is held.
    int32_t GetPublishState() const noexcept { return m_nPublishState; }
    IPrintCoreHelper* GetCoreHelper() const noexcept { return m_pCoreHelper; }
    IPrintOemDriverUI* GetDriverUi() const noexcept { return m_pDriverUi; }

    // The process-wide count of live plug-in objects.
    static int32_t GetLiveObjectCount() noexcept;

protected:
    ~KovraUI() override;

private:
    std::atomic<uint32_t> m_uRefCount{1};
    IPrintOemDriverUI* m_pDriverUi = nullptr;
    OEMCUIPPARAM* m_pCommonUiParam = nullptr;
    IPrintCoreHelper* m_pCoreHelper = nullptr;
    int32_t m_nPublishState = 0;
};
