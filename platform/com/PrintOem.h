#pragma once
// The core driver's plug-in parameter blocks, as far as our plug-ins use
// them. Devmodes travel as bytes plus the length the caller owns; the
// plug-in never reads or writes past those lengths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/com/Com.h"
#include "platform/com/ComMemory.h"

#ifndef KOVRA_PRINT_OEM_DEFINED
#define KOVRA_PRINT_OEM_DEFINED

// The devmode calls of IPrintOemUI::DevMode.
inline constexpr uint32_t OEMDM_SIZE = 1;
inline constexpr uint32_t OEMDM_DEFAULT = 2;
inline constexpr uint32_t OEMDM_CONVERT = 3;
inline constexpr uint32_t OEMDM_MERGE = 4;

// The devmode parameter block of one call. The public devmodes and the
// plug-in's private blocks each come with the number of bytes present;
// cbBufSize is the answer of OEMDM_SIZE.
struct OEMDMPARAM {
    uint32_t cbSize = sizeof(OEMDMPARAM);
    void* pdriverobj = nullptr;
    void* hPrinter = nullptr;
    void* hModule = nullptr;
    uint8_t* pPublicDMIn = nullptr;
    size_t cbPublicDMIn = 0;
    uint8_t* pPublicDMOut = nullptr;
    size_t cbPublicDMOut = 0;
    uint8_t* pOEMDMIn = nullptr;
    size_t cbOEMDMIn = 0;
    uint8_t* pOEMDMOut = nullptr;
    size_t cbOEMDMOut = 0;
    uint32_t cbBufSize = 0;
};

// GetInfo modes.
inline constexpr uint32_t OEMGI_GETSIGNATURE = 1;
inline constexpr uint32_t OEMGI_GETINTERFACEVERSION = 2;
inline constexpr uint32_t OEMGI_GETVERSION = 3;
inline constexpr uint32_t OEMGI_GETPUBLISHERINFO = 4;
inline constexpr uint32_t OEMGI_GETREQUESTEDHELPERINTERFACES = 5;

// Class and interface identifiers of the plug-in frame.
inline constexpr GUID CLSID_OEMUI = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
inline constexpr GUID CLSID_OEMPTPROVIDER = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
inline constexpr GUID CLSID_OEMUIMXDC = {0x4E144300, 0x5B43, 0x4288, {0x93, 0x2A, 0x5E, 0x4D, 0xD6, 0xD8, 0x2B, 0xED}};
inline constexpr GUID IID_IKovraDriverSettingsHelper = {0xBEE17DE8, 0x5059, 0x47CA, {0xAD, 0x0C, 0xB9, 0xA0, 0x37, 0x2F, 0x0E, 0xD9}};
inline constexpr GUID IID_IPrintOemPrintTicketProvider = {0xBCF5E011, 0xF60A, 0x49FF, {0xAB, 0x2F, 0xE0, 0x6F, 0x4A, 0xBD, 0xF2, 0x81}};
inline constexpr GUID IID_IPrintOemUIMXDC = {0x7349D725, 0xE2C1, 0x4DCA, {0xAF, 0xB5, 0xC1, 0x3E, 0x91, 0xBC, 0x93, 0x06}};
inline constexpr GUID IID_IPrintOemUI2 = {0x292515F9, 0xB54B, 0x489B, {0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E}};
inline constexpr GUID IID_IPrintOemUI = {0xC6A7A9D0, 0x774C, 0x11D1, {0x94, 0x7F, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr GUID IID_IPrintCoreHelper = {0xA89EC53E, 0x3905, 0x49C6, {0x9C, 0x1A, 0xC0, 0xA8, 0x81, 0x17, 0xFD, 0xB6}};
inline constexpr GUID IID_IPrintOemDriverUI = {0x92B05D50, 0x78BC, 0x11D1, {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};

struct OEMCUIPPARAM;
struct PROPSHEETUI_INFO;

// The core driver's helper: options of the driver's own features by keyword.
class IPrintCoreHelper : public IUnknown {
public:
    // The option of the feature in the devmode; E_INVALIDARG for an unknown
    // feature.
    virtual HRESULT GetOption(const uint8_t* devmode, size_t length, const char* feature, const char** option) = 0;
    // Sets (feature, option) pairs in the devmode; E_INVALIDARG for an
    // unknown feature or option.
    virtual HRESULT SetOptions(uint8_t* devmode, size_t length, bool resolveConflicts, const char* const* pairs,
                               uint32_t pairCount, uint32_t* conflictCount) = 0;
};

// The core driver's user-interface services offered to the plug-in.
class IPrintOemDriverUI : public IUnknown {
public:
    virtual HRESULT DrvGetDriverSetting(void* driverObject, const char* feature, void* output, uint32_t size,
                                        uint32_t* needed, uint32_t* options) = 0;
    virtual HRESULT DrvUpgradeRegistrySetting(void* printer, const char* feature, const char* option) = 0;
    virtual HRESULT DrvUpdateUISetting(void* driverObject, void* optItem, uint32_t previousSelection,
                                       uint32_t mode) = 0;
};

// The UI plug-in as the core driver calls it, in slot order.
class IPrintOemUI2 : public IUnknown {
public:
    virtual HRESULT GetInfo(uint32_t mode, void* buffer, uint32_t size, uint32_t* needed) = 0;
    virtual HRESULT DevMode(uint32_t mode, OEMDMPARAM* param) = 0;
    virtual HRESULT PublishDriverInterface(IUnknown* driverInterface) = 0;
    virtual HRESULT CommonUIProp(uint32_t mode, OEMCUIPPARAM* param) = 0;
    virtual HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) = 0;
    virtual HRESULT DevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) = 0;
    virtual HRESULT DevQueryPrintEx(void* poemuiobj, void* info, uint8_t* devmode, void* oemDevmode) = 0;
    virtual HRESULT DeviceCapabilitiesW(void* poemuiobj, void* printer, const char16_t* device, uint16_t capability,
                                        void* output, uint8_t* devmode, void* oemDevmode, uint32_t lastResult,
                                        uint32_t* result) = 0;
    virtual HRESULT UpgradePrinter(uint32_t level, uint8_t* info) = 0;
    virtual HRESULT PrinterEvent(const char16_t* printerName, int32_t event, uint32_t flags, intptr_t lParam) = 0;
    virtual HRESULT DriverEvent(uint32_t event, uint32_t level, uint8_t* info, intptr_t lParam) = 0;
    virtual HRESULT QueryColorProfile(void* printer, void* poemuiobj, uint8_t* devmode, void* oemDevmode,
                                      uint32_t reserved, void* profile, uint32_t* size, uint8_t* dataType) = 0;
    virtual HRESULT FontInstallerDlgProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual HRESULT UpdateExternalFonts(void* printer, void* fontData, const char16_t* cartridges) = 0;
    virtual HRESULT QueryJobAttributes(void* printer, uint8_t* devmode, uint32_t level, uint8_t* output) = 0;
    virtual HRESULT HideStandardUI(uint32_t mode) = 0;
    virtual HRESULT DocumentEvent(void* printer, void* hdc, int32_t escape, uint32_t inSize, void* in,
                                  uint32_t outSize, void* out, int32_t* result) = 0;
};

// Strings handed across the interfaces (BSTR, platform/com/ComMemory.h):
// allocated by the callee, freed by the caller with SysFreeString; arrays of
// them with CoTaskMemFree.

// The core driver's print-ticket provider, and the identifiers its user
// interface module serves it under.
inline constexpr GUID CLSID_CoreDriverPtProvider = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};
inline constexpr GUID IID_IPrintTicketProvider = {0xBB5116DB, 0x0A23, 0x4C3A, {0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D}};

class IPrintTicketProvider : public IUnknown {
public:
    virtual HRESULT GetSupportedVersions(void* printer, int32_t** versions, int32_t* count) = 0;
    // Binds the provider to the printer; the namespace strings and their
    // array belong to the caller afterwards.
    virtual HRESULT BindPrinter(void* printer, int32_t version, int32_t* options, uint32_t* devModeFlags,
                                int32_t* namespaceCount, BSTR** namespaces) = 0;
};

// A rectangle (the platform's RECTL).
struct RECTL {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The XPS path's page adjustments, asked of the plug-in.
class IPrintOemUIMXDC : public IUnknown {
public:
    virtual HRESULT AdjustImageableArea(void* printer, uint32_t devmodeSize, uint8_t* devmode,
                                        uint32_t privateDevmodeSize, void* privateDevmode, RECTL* imageableArea) = 0;
    virtual HRESULT AdjustImageCompression(void* printer, uint32_t devmodeSize, uint8_t* devmode,
                                           uint32_t privateDevmodeSize, void* privateDevmode,
                                           int32_t* compression) = 0;
    virtual HRESULT AdjustDPI(void* printer, uint32_t devmodeSize, uint8_t* devmode, uint32_t privateDevmodeSize,
                              void* privateDevmode, int32_t* dpi) = 0;
};

#endif  // KOVRA_PRINT_OEM_DEFINED
