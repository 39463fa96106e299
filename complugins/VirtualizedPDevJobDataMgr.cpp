/*
 * Reads and writes a print job's small items over one of two routes, fixed in the constructor:
 * private escapes on the device context, or a shared per-job table when the XPS flag is set.
 * Numbers and text become little-endian bytes first, and the setters then meet in Set, which picks
 * the route. Text is read through GetBinaryValue, while numbers have their own four-byte read. The
 * devmode functions at the end are separate from the class and share one size check.
 */
#include "complugins/VirtualizedPDevJobDataMgr.h"

#include <unistd.h>

#include <algorithm>

#include "platform/threads/Thread.h"
#include "platform/win/DevMode.h"
#include "toolbox/env/PerJobDataTable.h"
#include "toolbox/env/PrintDriver.h"

namespace {

// Low byte first, whatever the host's own order: 0x12345678 is stored as 78 56 34 12. GetDword
// reads the same order back.
void PutDword(uint8_t* p, uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetDword(const uint8_t* p) noexcept {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint8_t> DwordBytes(uint32_t v) {
    std::vector<uint8_t> bytes(4);
    PutDword(bytes.data(), v);
    return bytes;
}

// Relies on c_str() ending in a zero, which the loop reads at index n. "AB" gives six bytes, 41 00
// 42 00 00 00, and an empty text still gives two.
std::vector<uint8_t> TextBytes(const CKString& text) {
    std::vector<uint8_t> bytes;
    const int n = text.GetLength();
    const char16_t* p = text.c_str();
    for (int i = 0; i <= n; ++i) {  // with the terminating zero
        bytes.push_back(static_cast<uint8_t>(p[i]));
        bytes.push_back(static_cast<uint8_t>(p[i] >> 8));
    }
    return bytes;
}

}  // namespace

VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(HDC deviceContext, PrinterHandle printer, uint64_t pdlFlags,
                                                     uint32_t nameValue)
    : m_hDeviceContext(deviceContext), m_hPrinter(printer) {
    if (!deviceContext)
        return;
    m_uProcessKey = plat::GetCurrentProcessId();
    if (pdlFlags & kXpsPdlFlag) {
        m_bVirtualised = false;
        m_pTable = &PerJobDataTable::ForNameValue(nameValue);
    }
}

// The driver is asked before the other constructor looks at the device context, so the query runs
// even for a null one. The mask, 0x7C0, includes the 0x400 bit that selects the table.
VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(HDC deviceContext, PrinterHandle printer, uint32_t nameValue)
    : VirtualizedPDevJobDataMgr(deviceContext, printer,
                                PrintDriver().GetDriverCapability(printer, kPdlCapabilityMask), nameValue) {}

// Drops no items: on the table route that takes a call of ReleaseJobRecord.
VirtualizedPDevJobDataMgr::~VirtualizedPDevJobDataMgr() = default;

// kNoDeviceContext is the same value for every job, so as a key it would mix their items; the
// printer handle takes its place.
uint64_t VirtualizedPDevJobDataMgr::JobKey() const noexcept {
    HDC key = m_hDeviceContext == kNoDeviceContext ? reinterpret_cast<HDC>(m_hPrinter) : m_hDeviceContext;
    return reinterpret_cast<uintptr_t>(key);
}

std::vector<uint8_t> VirtualizedPDevJobDataMgr::BuildSetItemEscape(uint32_t itemId, const uint8_t* bytes,
                                                                   size_t length) {
    // The item's bytes are copied once, behind the header: only the header
    // and the three closing zeros are written besides them.
    std::vector<uint8_t> in;
    // Eight header bytes, the item and three zeros: a 4-byte item makes 15 bytes. Reserving the
    // full size first keeps the later insert and resize from reallocating.
    in.reserve(length + 11);
    in.resize(8);
    PutDword(in.data(), itemId);
    PutDword(in.data() + 4, static_cast<uint32_t>(length));
    if (length)
        in.insert(in.end(), bytes, bytes + length);
    in.resize(length + 11);
    return in;
}

bool VirtualizedPDevJobDataMgr::GetBinaryValue(uint32_t itemId, std::vector<uint8_t>& out) {
    out.clear();
    if (!m_bVirtualised) {
        // The result of GetItem is not passed on, so on this route true does not tell whether the
        // item exists.
        if (m_pTable)
            m_pTable->GetItem(JobKey(), itemId, out);
        return true;
    }
    uint8_t id[4];
    PutDword(id, itemId);
    uint8_t size[4] = {};
    if (plat::ExtEscape(m_hDeviceContext, kEscapeGetItemSize, 4, id, 4, size) <= 0)
        return false;
    // An item of length 0 counts as a failure here. The upper limit is needed because the read
    // escape takes its output size as a signed 32-bit number.
    const uint32_t length = GetDword(size);
    if (length == 0 || length > static_cast<uint32_t>(INT32_MAX))
        return false;
    out.resize(length);
    if (plat::ExtEscape(m_hDeviceContext, kEscapeGetItem, 4, id, static_cast<int32_t>(length), out.data()) <= 0) {
        out.clear();
        return false;
    }
    return true;
}

bool VirtualizedPDevJobDataMgr::GetDwordValue(uint32_t itemId, uint32_t& out) {
    out = 0;
    if (!m_bVirtualised) {
        std::vector<uint8_t> bytes;
        if (m_pTable && m_pTable->GetItem(JobKey(), itemId, bytes) && bytes.size() == 4)
            out = GetDword(bytes.data());
        return true;
    }
    uint8_t id[4];
    PutDword(id, itemId);
    uint8_t value[4] = {};
    if (plat::ExtEscape(m_hDeviceContext, kEscapeGetItem, 4, id, 4, value) <= 0)
        return false;
    out = GetDword(value);
    return true;
}

CKString VirtualizedPDevJobDataMgr::TextOfItem(const std::vector<uint8_t>& bytes) {
    // An odd last byte is ignored and one closing zero character is removed: 41 00 42 00 00 00
    // counts as 3 characters, then 2, giving "AB". The test for chars > 0 keeps the index from
    // wrapping on empty input.
    size_t chars = bytes.size() / 2;
    if (chars > 0 && bytes[2 * chars - 2] == 0 && bytes[2 * chars - 1] == 0)
        --chars;
    std::u16string text(chars, u'\0');
    for (size_t i = 0; i < chars; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return CKString(std::u16string_view(text));
}

bool VirtualizedPDevJobDataMgr::GetStringValue(uint32_t itemId, CKString& out) {
    std::vector<uint8_t> bytes;
    const bool ok = GetBinaryValue(itemId, bytes);
    out = TextOfItem(bytes);
    return ok;
}

void VirtualizedPDevJobDataMgr::Set(uint32_t itemId, const uint8_t* bytes, size_t length) {
    if (!m_bVirtualised) {
        if (m_pTable)
            m_pTable->SetItem(JobKey(), itemId, bytes, length);
        return;
    }
    const std::vector<uint8_t> in = BuildSetItemEscape(itemId, bytes, length);
    // The escape takes its input size as a signed 32-bit number; a larger block is dropped and the
    // caller is not told.
    if (in.size() <= static_cast<size_t>(INT32_MAX))
        plat::ExtEscape(m_hDeviceContext, kEscapeSetItem, static_cast<int32_t>(in.size()), in.data(), 0, nullptr);
}

void VirtualizedPDevJobDataMgr::SetBinaryValue(uint32_t itemId, const ByteBuffer& value) {
    Set(itemId, value.data(), value.size());
}

void VirtualizedPDevJobDataMgr::SetDwordValue(uint32_t itemId, uint32_t value) {
    const std::vector<uint8_t> bytes = DwordBytes(value);
    Set(itemId, bytes.data(), bytes.size());
}

void VirtualizedPDevJobDataMgr::SetStringValue(uint32_t itemId, const CKString& value) {
    const std::vector<uint8_t> bytes = TextBytes(value);
    Set(itemId, bytes.data(), bytes.size());
}

bool VirtualizedPDevJobDataMgr::ReleaseJobRecord() {
    return !m_bVirtualised && m_pTable && m_pTable->ReleaseJob(JobKey());
}

// ---------------------------------------------------------------------------
// Public devmode markers
// ---------------------------------------------------------------------------

namespace {

// The public part of a devmode of at least 220 bytes with dmSize >= 220.
bool HasPublicPart(const uint8_t* devmode, size_t length) {
    // The buffer length has to be checked before the view reads dmSize from it. The const_cast
    // only serves the view's constructor; nothing is written here.
    if (!devmode || length < plat::DevModeLayout::kFullSize)
        return false;
    plat::DevModeView view(const_cast<uint8_t*>(devmode), length);
    return view.Size() >= plat::DevModeLayout::kFullSize;
}

}  // namespace

bool TerminateDevmodeNames(uint8_t* devmode, size_t length) {
    if (!HasPublicPart(devmode, length))
        return false;
    plat::DevModeView view(devmode, length);
    view.TerminateName(plat::DevModeLayout::kDeviceName);
    view.TerminateName(plat::DevModeLayout::kFormName);
    return true;
}

bool SetDevmodeMarker(uint8_t* devmode, size_t length) {
    if (!HasPublicPart(devmode, length))
        return false;
    plat::DevModeView(devmode, length).SetDword(plat::DevModeLayout::kDisplayFrequency, kDevmodeMarker);
    return true;
}

bool HasDevmodeMarker(const uint8_t* devmode, size_t length) {
    return HasPublicPart(devmode, length) &&
           plat::DevModeView(const_cast<uint8_t*>(devmode), length).Dword(plat::DevModeLayout::kDisplayFrequency) ==
               kDevmodeMarker;
}

bool ClearDevmodeMarker(uint8_t* devmode, size_t length) {
    if (!HasPublicPart(devmode, length))
        return false;
    // Zeroes the field whatever it held, marker or not.
    plat::DevModeView(devmode, length).SetDword(plat::DevModeLayout::kDisplayFrequency, 0);
    return true;
}
