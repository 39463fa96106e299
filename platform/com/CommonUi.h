#pragma once
// The common property sheet's option items as the core driver's user
// interface hands them to a UI plug-in (OEMCUIPPARAM with its OPTITEM array),
// as far as the plug-in reads and changes them.
//
// An item's name is either a string-resource number (a value below 0x10000
// held in the pointer) or a NUL-terminated text; MAKE_RESOURCE_NAME and
// IsResourceName tell the two apart, as the platform does.

#include <cstddef>
#include <cstdint>

// OPTITEM flags.
inline constexpr uint32_t OPTIF_COLLAPSE = 0x00000001;
inline constexpr uint32_t OPTIF_HIDE = 0x00000002;
inline constexpr uint32_t OPTIF_CALLBACK = 0x00000004;
inline constexpr uint32_t OPTIF_CHANGED = 0x00000008;
inline constexpr uint32_t OPTIF_CHANGEONCE = 0x00000010;
inline constexpr uint32_t OPTIF_DISABLED = 0x00000020;
inline constexpr uint32_t OPTIF_ECB_CHECKED = 0x00000040;
inline constexpr uint32_t OPTIF_EXT_HIDE = 0x00000080;
inline constexpr uint32_t OPTIF_EXT_DISABLED = 0x00000100;

// OEMCUIPPARAM modes of DrvUpdateUISetting.
inline constexpr uint32_t OEMCUIP_DOCPROP = 1;
inline constexpr uint32_t OEMCUIP_PRNPROP = 2;
// The bit of OEMCUIPPARAM::dwFlags that says the user may not change the
// device's settings.
inline constexpr uint32_t DM_NOPERMISSION = 0x00000020;

// The public items' numbers (DMPubID).
inline constexpr uint8_t DMPUB_NONE = 0;
inline constexpr uint8_t DMPUB_ORIENTATION = 1;
inline constexpr uint8_t DMPUB_SCALE = 2;
inline constexpr uint8_t DMPUB_COPIES_COLLATE = 3;
inline constexpr uint8_t DMPUB_DEFSOURCE = 4;
inline constexpr uint8_t DMPUB_PRINTQUALITY = 5;
inline constexpr uint8_t DMPUB_COLOR = 6;
inline constexpr uint8_t DMPUB_DUPLEX = 7;
inline constexpr uint8_t DMPUB_TTOPTION = 8;
inline constexpr uint8_t DMPUB_FORMNAME = 9;
inline constexpr uint8_t DMPUB_ICMMETHOD = 10;
inline constexpr uint8_t DMPUB_ICMINTENT = 11;
inline constexpr uint8_t DMPUB_MEDIATYPE = 12;
inline constexpr uint8_t DMPUB_DITHERTYPE = 13;
inline constexpr uint8_t DMPUB_OUTPUTBIN = 14;
inline constexpr uint8_t DMPUB_QUALITY = 15;
inline constexpr uint8_t DMPUB_NUP = 16;
inline constexpr uint8_t DMPUB_PAGEORDER = 17;

// An item's extension: the module whose resources its texts come from.
struct OIEXT {
    uint16_t cbSize = sizeof(OIEXT);
    uint16_t Flags = 0;
    void* hInstCaller = nullptr;
};

struct OPTITEM {
    uint16_t cbSize = sizeof(OPTITEM);
    uint8_t Level = 0;
    uint8_t DlgPageIdx = 0;
    uint32_t Flags = 0;
    uintptr_t UserData = 0;
    const char16_t* pName = nullptr;
    int32_t Sel = 0;
    void* pExtChkBox = nullptr;
    void* pOptType = nullptr;
    uint32_t HelpIndex = 0;
    uint8_t DMPubID = DMPUB_NONE;
    uint8_t UserItemID = 0;
    uint16_t wReserved = 0;
    OIEXT* pOIExt = nullptr;
    uintptr_t dwReserved[3] = {0, 0, 0};
};

inline const char16_t* MAKE_RESOURCE_NAME(uint32_t id) noexcept {
    return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id & 0xFFFF));
}
inline bool IsResourceName(const char16_t* name) noexcept { return reinterpret_cast<uintptr_t>(name) < 0x10000; }
inline uint32_t ResourceNameId(const char16_t* name) noexcept {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
}

// The parameters of the core driver's CommonUIProp call. The public devmode
// comes with the number of bytes present.
struct OEMCUIPPARAM {
    uint32_t cbSize = sizeof(OEMCUIPPARAM);
    void* poemuiobj = nullptr;
    void* hPrinter = nullptr;
    const char16_t* pPrinterName = nullptr;
    void* hModule = nullptr;
    void* hOEMHeap = nullptr;
    uint8_t* pPublicDM = nullptr;
    size_t cbPublicDM = 0;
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

