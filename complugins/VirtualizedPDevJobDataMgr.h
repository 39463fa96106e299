#pragma once
// VirtualizedPDevJobDataMgr: small items (strings, numbers, byte blocks)
// that the modules of a print job leave for one another and for the
// rendering side, each under a 32-bit item id and bound to the job's device
// context.
//
// On the GDI path ("virtualised") the items live in the rendering side's
// per-job state and are reached through three private escapes on the device
// context:
//   0xF43574AA set:  item id (4), length n (4), n bytes, 3 zero bytes
//   0xF43574AB size: item id (4) -> 4 bytes, the item's length
//   0xF43574AC read: item id (4) -> the item's bytes (output size = length)
// On the XPS path (PDL flag 0x400) they are kept in the process-wide table
// of the name value (PerJobDataTable), keyed by the device context, or by
// the printer handle when the caller passes kNoDeviceContext.
//
// Also here: the marker functions of a public devmode written by this system.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class PerJobDataTable;

class VirtualizedPDevJobDataMgr {
public:
    static constexpr uint32_t kEscapeSetItem = 0xF43574AA;
    static constexpr uint32_t kEscapeGetItemSize = 0xF43574AB;
    static constexpr uint32_t kEscapeGetItem = 0xF43574AC;
    static constexpr uint64_t kXpsPdlFlag = 0x400;
    // The PDL flags among the driver's capabilities.
    static constexpr uint64_t kPdlCapabilityMask = 1984;
    // Stands for "no device context": the printer handle keys the items.
    static inline const HDC kNoDeviceContext = reinterpret_cast<HDC>(~uintptr_t(0));

    VirtualizedPDevJobDataMgr(HDC deviceContext, PrinterHandle printer, uint64_t pdlFlags, uint32_t nameValue);
    // The PDL flags read from the printer's driver.
    VirtualizedPDevJobDataMgr(HDC deviceContext, PrinterHandle printer, uint32_t nameValue);
    virtual ~VirtualizedPDevJobDataMgr();
    VirtualizedPDevJobDataMgr(const VirtualizedPDevJobDataMgr&) = delete;
    VirtualizedPDevJobDataMgr& operator=(const VirtualizedPDevJobDataMgr&) = delete;

    bool IsVirtualised() const noexcept { return m_bVirtualised; }

    bool GetBinaryValue(uint32_t itemId, std::vector<uint8_t>& out);
    // The value of an item of exactly 4 bytes, else 0.
    bool GetDwordValue(uint32_t itemId, uint32_t& out);
    // UTF-16 text; a terminating zero is not part of it.
    bool GetStringValue(uint32_t itemId, CKString& out);
    void SetBinaryValue(uint32_t itemId, const ByteBuffer& value);
    void SetDwordValue(uint32_t itemId, uint32_t value);
    // Its characters and a terminating zero (2 x length + 2 bytes).
    void SetStringValue(uint32_t itemId, const CKString& value);
    // Drops the job's items (XPS path only); true when it had some.
    bool ReleaseJobRecord();

    // The set escape's input for an item: n + 11 bytes.
    static std::vector<uint8_t> BuildSetItemEscape(uint32_t itemId, const uint8_t* bytes, size_t length);

private:
    uint64_t JobKey() const noexcept;
    void Set(uint32_t itemId, const uint8_t* bytes, size_t length);
    static CKString TextOfItem(const std::vector<uint8_t>& bytes);

    bool m_bVirtualised = true;
    HDC m_hDeviceContext = nullptr;
    PrinterHandle m_hPrinter = nullptr;
    uint32_t m_uProcessKey = 0;
    PerJobDataTable* m_pTable = nullptr;
};

// ---- public devmode markers (bytes, length); a devmode shorter than 220
// bytes or with dmSize below 220 is left alone and the tests give false.
// The marker is dmDisplayFrequency 4321: the devmode was written here.
inline constexpr uint32_t kDevmodeMarker = 4321;
bool TerminateDevmodeNames(uint8_t* devmode, size_t length);
bool SetDevmodeMarker(uint8_t* devmode, size_t length);
bool HasDevmodeMarker(const uint8_t* devmode, size_t length);
bool ClearDevmodeMarker(uint8_t* devmode, size_t length);
