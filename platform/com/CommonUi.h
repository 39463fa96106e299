#pragma once
// The core driver's common user-interface items as the plug-in sees them in
// CommonUIProp: the option items of the driver's property pages and the
// parameter block that carries them. An item's name is either a text or a
// resource identifier (a value below 0x10000 in the pointer, as on the
// platform).

#include <cstdint>

#ifndef KOVRA_COMMON_UI_DEFINED
#define KOVRA_COMMON_UI_DEFINED

inline constexpr uint32_t OEMCUIP_DOCPROP = 1;
inline constexpr uint32_t OEMCUIP_PRNPROP = 2;
inline constexpr uint32_t OPTIF_HIDE = 0x00000002;
inline constexpr uint8_t DMPUB_FORMNAME = 9;
// The bit of OEMCUIPPARAM::dwFlags that says the user may not change the
// device's settings.
inline constexpr uint32_t DM_NOPERMISSION = 0x00000020;

struct OPTITEM {
    uint16_t cbSize = sizeof(OPTITEM);
    int8_t Level = 0;
    uint8_t DlgPageIdx = 0;
    uint32_t Flags = 0;
    uintptr_t UserData = 0;
    const char16_t* pName = nullptr;
    int32_t Sel = 0;
    void* pExtChkBox = nullptr;
    void* pOptType = nullptr;
    uint32_t HelpIndex = 0;
    uint8_t DMPubID = 0;
    uint8_t UserItemID = 0;
    uint16_t wReserved = 0;
    void* pOIExt = nullptr;
    uintptr_t dwReserved[3] = {0, 0, 0};
};

// A name that is a resource identifier rather than a text.
inline bool IsResourceIdName(const char16_t* name) noexcept { return reinterpret_cast<uintptr_t>(name) < 0x10000; }
inline const char16_t* MakeResourceIdName(uint16_t id) noexcept {
    return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id));
}
inline uint16_t ResourceIdOfName(const char16_t* name) noexcept {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
}

struct OEMCUIPPARAM {
    uint32_t cbSize = sizeof(OEMCUIPPARAM);
    void* poemuiobj = nullptr;
    void* hPrinter = nullptr;
    const char16_t* pPrinterName = nullptr;
    void* hModule = nullptr;
    void* hOEMHeap = nullptr;
    uint8_t* pPublicDM = nullptr;
    void* pOEMDM = nullptr;
    uint32_t dwFlags = 0;
    OPTITEM* pDrvOptItems = nullptr;
    uint32_t cDrvOptItems = 0;
    OPTITEM* pOEMOptItems = nullptr;
    uint32_t cOEMOptItems = 0;
    void* pOEMUserData = nullptr;
    void* OEMCUIPCallback = nullptr;
};

// The property-sheet call's reasons beside PROPSHEETUI_REASON_INIT.
inline constexpr uint16_t PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr uint16_t PROPSHEETUI_REASON_SET_RESULT = 3;
inline constexpr uint16_t PROPSHEETUI_INFO_VERSION = 0x100;

// The plug-in's parameter block of a property-sheet call (the sheet
// information's initial parameter).
struct OEMUIPSPARAM {
    uint32_t cbSize = sizeof(OEMUIPSPARAM);
    void* poemuiobj = nullptr;
    void* hPrinter = nullptr;
    const char16_t* pPrinterName = nullptr;
    void* hModule = nullptr;
    void* hOEMHeap = nullptr;
    uint8_t* pPublicDM = nullptr;
    void* pOEMDM = nullptr;
    void* pOEMUserData = nullptr;
    uint32_t dwFlags = 0;
    void* pOemEntry = nullptr;
};

// The lParam of PROPSHEETUI_REASON_SET_RESULT.
struct SETRESULT_INFO {
    uint16_t cbSize = sizeof(SETRESULT_INFO);
    uint16_t wReserved = 0;
    void* hSetResult = nullptr;
    intptr_t Result = 0;
};

#endif  // KOVRA_COMMON_UI_DEFINED
