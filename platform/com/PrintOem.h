#pragma once
// The core driver's plug-in parameter blocks, as far as our plug-ins use
// them. Devmodes travel as bytes plus the length the caller owns; the
// plug-in never reads or writes past those lengths.

#include <cstddef>
#include <cstdint>

#include "platform/com/Com.h"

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

#endif  // KOVRA_PRINT_OEM_DEFINED
