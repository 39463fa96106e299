#pragma once
// The common property-sheet host's call-back interface as the driver's user
// interface sees it: the sheet information handed to a property-sheet call,
// the host's call-back with its function numbers, and the page-insertion
// record. The emulation's sheet host (and the tests) supply the call-back.

#include <cstdint>

using ComPropSheetHandle = void*;

// The host's call-back: (sheet handle, function, lParam1, lParam2).
using PfnComPropSheet = intptr_t (*)(ComPropSheetHandle sheet, uint32_t function, intptr_t lParam1, intptr_t lParam2);

inline constexpr uint32_t CPSFUNC_DELETE_HCOMPROPSHEET = 6;
inline constexpr uint32_t CPSFUNC_SET_RESULT = 9;
inline constexpr uint32_t CPSFUNC_INSERT_PSUIPAGEW = 17;

inline constexpr uint32_t PROPSHEETUI_REASON_INIT = 0;

// Type 0 inserts a group parent; mode 3 puts it after the last child.
inline constexpr uint8_t PSUIPAGE_TYPE_GROUP_PARENT = 0;
inline constexpr uint8_t PSUIPAGE_INSERT_LAST_CHILD = 3;

struct INSERTPSUIPAGE_INFO {
    uint16_t cbSize = 16;
    uint8_t Type = PSUIPAGE_TYPE_GROUP_PARENT;
    uint8_t Mode = PSUIPAGE_INSERT_LAST_CHILD;
    uint32_t dwData1 = 0;
    uint32_t dwData2 = 0;
    uint32_t dwData3 = 0;
};

struct PROPSHEETUI_INFO {
    uint16_t cbSize = sizeof(PROPSHEETUI_INFO);
    uint16_t Version = 0x100;
    uint16_t Flags = 0;
    uint16_t Reason = PROPSHEETUI_REASON_INIT;
    ComPropSheetHandle hComPropSheet = nullptr;
    PfnComPropSheet pfnComPropSheet = nullptr;
    intptr_t lParamInit = 0;
    intptr_t UserData = 0;
    intptr_t Result = 0;
};
