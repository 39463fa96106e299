// MSDeviceCapabilities: the capability groups as lists for other parts of
// the plug-in, the published directory values, and MsCachedDeviceCapabilities.

#include <algorithm>
#include <cstring>

#include "complugins/KDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/devcaps/MsCachedDeviceCapabilities.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"

using namespace devcaps;

namespace {

// Hands the exception to the display routine under the name of the failing query. `__LINE__` is
// the line inside this helper, so the operation text is what tells one failing query from another.
void Report(const char16_t* operation, const std::exception* e) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins\\devcaps"), __LINE__,
                                            CKString(u"MSDeviceCapabilities::") + operation, nullptr, nullptr,
                                            CKString(), CKString());
}

// Writes the text at byte offset `at` as little-endian UTF-16 units, cut to entryBytes / 2 - 1
// units. No NUL is written, so the buffer must already be zero filled and have room for the entry.
// With 50 bytes per entry at most 24 units are copied.
void AppendEntry(ByteBuffer& out, size_t at, const CKString& text, size_t entryBytes) {
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), entryBytes / 2 - 1);
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < n; ++i) {
        out.getLpbyte()[at + 2 * i] = static_cast<uint8_t>(p[i]);
        out.getLpbyte()[at + 2 * i + 1] = static_cast<uint8_t>(p[i] >> 8);
    }
}

// The entry texts of a group's records for the text lists.
std::vector<CKString> EntryTexts(Group group, const ByteBuffer& block) {
    // A block that fails its count check gives an empty list, not an error.
    std::vector<CKString> texts;
    uint32_t n = 0;
    if (!CheckedCount(FormatOf(group), block, n)) return texts;
    for (uint32_t i = 0; i < n; ++i) {
        if (group == Group::Bins) {
            texts.push_back(ReadName(block, kBinHeader + size_t(i) * kBinRecord + 8, kBinNameChars));
        } else if (group == Group::Papers) {
            texts.push_back(ReadName(block, kPaperHeader + size_t(i) * kPaperRecord + 24, kPaperNameChars));
        } else {
            // Any group other than bins and papers is read with the media-ready layout, so only
            // these three groups may be passed in. The second name starts 128 bytes into the
            // record, just after the 64 units of the first.
            const size_t r = kMediaReadyHeader + size_t(i) * kMediaReadyRecord;
            CKString text = ReadName(block, r, kMediaReadyNameChars);
            const CKString media = ReadName(block, r + 128, kMediaReadyNameChars);
            // Without a media name the entry is the size name alone, with no trailing separator.
            if (!media.IsEmpty()) text = text + u", " + media;
            texts.push_back(text);
        }
    }
    return texts;
}

// Packs the texts one after another, each followed by one NUL, into a buffer sized for full-length
// entries. Two texts of 6 units with 50 bytes per entry give 100 bytes: the first starts at 0, the
// second at 14, and everything from byte 26 on stays zero.
ByteBuffer TextListBytes(const std::vector<CKString>& texts, size_t entryBytes) {
    ByteBuffer out(texts.size() * entryBytes, 0);
    size_t at = 0;
    for (const CKString& t : texts) {
        AppendEntry(out, at, t, entryBytes);
        // The step must use the same cut as AppendEntry. Advancing by the uncut length would leave
        // gaps and could move a later entry past the end of the buffer.
        at += 2 * (std::min(static_cast<size_t>(t.GetLength()), entryBytes / 2 - 1) + 1);
    }
    return out;
}

}  // namespace

// Finds the block for a query index, or null when there is none to use. Outside the spooler the
// printer's cache comes first, and the devmode is a narrow fallback; inside the spooler it is the
// held block, then the devmode. A block returned from the slot stays owned by this object, so the
// caller must not delete it.
const ByteBuffer* MSDeviceCapabilities::ListBlock(PrinterHandle printer, KDevmode* devmode, uint32_t index,
                                                  bool recordList) {
    // Passes the object's current state, workflow type and read-only flag back in, so only the
    // printer comes from the caller.
    Initialize(printer, false, m_driverInterfaceState, m_workflowType, m_cachesReadOnly);
    if (!EnsureCacheReady(false, false)) return nullptr;
    const Group group = GroupOfIndex(index);
    // Kept as a reference, so the tests below see what the slot holds after the second
    // EnsureCacheReady call, not before it.
    std::unique_ptr<ByteBuffer>& slot = Slot(group);
    uint32_t count = 0;
    if (!m_inSpooler && !DoesCapabilityCacheExist(index)) {
        // The result is ignored on purpose of the next test: whether the cache now exists decides
        // how to go on.
        EnsureCacheReady(true, false);
        if (!DoesCapabilityCacheExist(index)) {
            // The devmode stands in for a missing cache only for record lists, only while the
            // printer event is 1 and only when no block is held. Text lists therefore fail here
            // even when a devmode was given.
            if (!recordList || !devmode || m_printerEvent != 1 || slot) return nullptr;
            return BlockFromKDevmode(group, *devmode);
        }
    }
    // A held block is final: if its count does not check, the answer is null and no other source
    // is tried.
    if (slot) return CheckedCount(FormatOf(group), *slot, count) ? slot.get() : nullptr;
    if (m_inSpooler) return devmode ? BlockFromKDevmode(group, *devmode) : nullptr;
    return TakeBlock(group, nullptr, 0, nullptr);
}

// Shared path of the three text lists: find the block, extract its texts, pack them. `out` is
// cleared first, so it is empty when no block is found. Exceptions derived from std::exception are
// reported and become E_FAIL.
HRESULT MSDeviceCapabilities::TextList(const char16_t* operation, PrinterHandle printer, KDevmode* devmode,
                                       uint32_t index, size_t entryBytes, ByteBuffer& out) {
    out.clear();
    try {
        const ByteBuffer* block = ListBlock(printer, devmode, index, false);
        if (!block) return E_FAIL;
        out = TextListBytes(EntryTexts(GroupOfIndex(index), *block), entryBytes);
        // Index 6 selects the bins block, but the bin names answer with the code of 0xFFF6. Other
        // indexes answer with their own code.
        return GetCapabilityResultCode(index == 6 ? 0xFFF6 : index);
    } catch (const std::exception& e) {
        Report(operation, &e);
    }
    return E_FAIL;
}

HRESULT MSDeviceCapabilities::GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer,
                                                                                        KDevmode* devmode,
                                                                                        ByteBuffer& out) {
    // 50 bytes per entry is 2 * (24 + 1): the 24 units of a stored bin name and a NUL.
    return TextList(u"GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer", printer, devmode, 6, 50, out);
}

HRESULT MSDeviceCapabilities::GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer,
                                                                                     KDevmode* devmode,
                                                                                     ByteBuffer& out) {
    // 130 bytes per entry is 2 * (64 + 1), enough for a full stored paper name and its NUL.
    return TextList(u"GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer", printer, devmode, 0xFFF9, 130, out);
}

HRESULT MSDeviceCapabilities::GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer,
                                                                                     KDevmode* devmode,
                                                                                     ByteBuffer& out) {
    // The limit of 64 units applies to the joined text. A size name of 40 units and a media name
    // of 40 join to 82 with the separator, and the last 18 are dropped.
    return TextList(u"GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer", printer, devmode, 0xFFF8, 130, out);
}

// Copies the start of each record of the group's block into a Record, which is either uint16_t or
// a fixed byte array. Records are appended, so clearing `out` is left to the caller. An array type
// must not be larger than the group's record size, or the last copy would read past the block.
template <class Record>
HRESULT MSDeviceCapabilities::RecordList(const char16_t* operation, PrinterHandle printer, KDevmode* devmode,
                                         uint32_t index, std::vector<Record>& out) {
    try {
        const ByteBuffer* block = ListBlock(printer, devmode, index, true);
        if (!block) return E_FAIL;
        const GroupFormat& f = FormatOf(GroupOfIndex(index));
        uint32_t n = 0;
        CheckedCount(f, *block, n);
        for (uint32_t i = 0; i < n; ++i) {
            // For bins the header is 8 bytes and a record 56, so record 2 starts at 8 + 2 * 56 =
            // 120.
            const uint8_t* at = block->data() + f.headerSize + size_t(i) * f.recordSize;
            Record r{};
            if constexpr (std::is_same_v<Record, uint16_t>)
                r = static_cast<uint16_t>(at[0] | at[1] << 8);
            else
                std::memcpy(r.data(), at, r.size());
            out.push_back(r);
        }
        return GetCapabilityResultCode(index);
    } catch (const std::exception& e) {
        Report(operation, &e);
    }
    return E_FAIL;
}

HRESULT MSDeviceCapabilities::GetInputBinDataCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                                            std::vector<BinRecordBytes>& out) {
    const HRESULT hr = RecordList(u"GetInputBinDataCachedDeviceCapabilitiesVector", printer, devmode, 6, out);
    // The bin records answer with the code of their private index.
    return hr == E_FAIL ? hr : GetCapabilityResultCode(0xFFEF);
}

HRESULT MSDeviceCapabilities::GetPaperDatabaseCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                                             std::vector<PaperRecordBytes>& out) {
    out.clear();
    return RecordList(u"GetPaperDatabaseCachedDeviceCapabilitiesVector", printer, devmode, 0xFFF5, out);
}

HRESULT MSDeviceCapabilities::GetInputBinIdCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                                          std::vector<uint16_t>& out) {
    out.clear();
    const HRESULT hr = RecordList(u"GetInputBinIdCachedDeviceCapabilitiesVector", printer, devmode, 6, out);
    // RecordList answers with the code of index 6; a success is replaced by the code of 0xFFF1,
    // and E_FAIL passes through unchanged. The uint16_t vector makes RecordList take just the
    // first two bytes of each bin record.
    return hr == E_FAIL ? hr : GetCapabilityResultCode(0xFFF1);
}

HRESULT MSDeviceCapabilities::GetResolutionEnumsCachedDeviceCapabilitiesVector(PrinterHandle printer,
                                                                               KDevmode* devmode,
                                                                               std::vector<ResolutionRecordBytes>& out) {
    out.clear();
    return RecordList(u"GetResolutionEnumsCachedDeviceCapabilitiesVector", printer, devmode, 0xFFF7, out);
}

// Builds a media-ready list from the paper records when the printer has none of its own. It
// queries the printer this object is already bound to, so Initialize must have run before.
HRESULT MSDeviceCapabilities::GetDefaultMediaReadyMultiSZByteBuffer(KDevmode* devmode, ByteBuffer& out) {
    out.clear();
    std::vector<PaperRecordBytes> papers;
    if (GetPaperDatabaseCachedDeviceCapabilitiesVector(m_printer, devmode, papers) == E_FAIL || papers.empty())
        return E_FAIL;
    const uint32_t wanted = OperatingSystem().UseEnglishPaperSizes() ? 6430 : 6436;
    std::vector<CKString> names;
    for (const PaperRecordBytes& r : papers) {
        // ReadDword and ReadName work on a ByteBuffer, so the raw record is wrapped first. Offsets
        // are relative to the record: media size value at 12, page size type at 20, name at 24.
        const ByteBuffer rec(r.data(), r.size());
        const uint32_t type = ReadDword(rec, 20);
        if (ReadDword(rec, 12) == wanted && (type == 25001 || type == 25002))
            names.push_back(ReadName(rec, 24, kPaperNameChars));
    }
    if (names.empty()) return E_FAIL;
    out = TextListBytes(names, 130);
    return GetCapabilityResultCode(0xFFF8);
}

// Writes the media, bin name and stapling values under the DsDriver key. A remote connection is
// skipped unless its port kind is "Internet Port". An empty list is not written, which leaves any
// value already there as it is.
void MSDeviceCapabilities::PublishCapabilities() {
    try {
        if (Printer::IsRemotePrinterConnection(m_printer)) {
            CKString address, kind;
            if (!Printer::GetPrinterIPOrHostFromPort(m_printer, address, kind) || kind != u"Internet Port") return;
        }
        ByteBuffer media;
        plat::PrinterInfo info;
        const plat::PrinterInfo* level5 = Printer::GetPrinterInfo(m_printer, 5, info);
        // Both bits must be set to publish all paper names. A printer that is only shared, or
        // whose level 5 information is not available, gets the media-ready list.
        const uint32_t both = plat::PRINTER_ATTRIBUTE_SHARED | plat::PRINTER_ATTRIBUTE_PUBLISHED;
        HRESULT hr = (level5 && (level5->attributes & both) == both)
                         ? GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(m_printer, nullptr, media)
                         : GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(m_printer, nullptr, media);
        // The result can be ignored because the fallback clears `media` first, and the empty test
        // below decides whether anything is written.
        if (hr == E_FAIL) GetDefaultMediaReadyMultiSZByteBuffer(nullptr, media);
        const CKString key(u"DsDriver");
        if (!media.empty())
            Printer::SetPrinterDataExMandatoryWrapper(m_printer, key, u"printMediaReady", plat::REG_MULTI_SZ,
                                                      media.data(), media.getDword());
        ByteBuffer bins;
        if (GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(m_printer, nullptr, bins) != E_FAIL &&
            !bins.empty())
            Printer::SetPrinterDataExMandatoryWrapper(m_printer, key, u"printBinNames", plat::REG_MULTI_SZ,
                                                      bins.data(), bins.getDword());
        uint32_t staple = 0;
        if (GetCachedDeviceCapabilities(nullptr, m_printer, nullptr, 30, nullptr, 0, static_cast<uint8_t*>(nullptr), 0,
                                        nullptr, 0, staple) >= 0) {
            // The value is written with a length of 1, so the 32-bit answer is narrowed to a byte
            // of its own first.
            const uint8_t byte = static_cast<uint8_t>(staple);
            Printer::SetPrinterDataExMandatoryWrapper(m_printer, key, u"printStaplingSupported", plat::REG_BINARY,
                                                      &byte, 1);
        }
    } catch (const std::exception& e) {
        Report(u"PublishCapabilities", &e);
    }
}

// ===================================================================== MsCachedDeviceCapabilities

MsCachedDeviceCapabilities::MsCachedDeviceCapabilities(KDevmode* devmode, int32_t printerEvent)
    : m_capabilities(std::make_unique<MSDeviceCapabilities>()), m_devmode(devmode), m_printerEvent(printerEvent) {}

// Destroying the unique_ptr needs the complete MSDeviceCapabilities type, which this file
// includes.
MsCachedDeviceCapabilities::~MsCachedDeviceCapabilities() = default;

void MsCachedDeviceCapabilities::Bind(PrinterHandle printer) {
    // The event reaches the object once it is bound (deleting the caches
    // for 3, 10500 and 10501 before the first query).
    if (m_eventGiven) return;
    // Set before the calls, so if either throws, the next query does not give the event a second
    // time.
    m_eventGiven = true;
    // Only the first printer is bound here. A later query with another handle reaches Initialize
    // through ListBlock.
    m_capabilities->Initialize(printer, false, 0, 0, false);
    m_capabilities->SetPrinterEvent(m_printerEvent);
}

HRESULT MsCachedDeviceCapabilities::GetPaperDatabase(PrinterHandle printer,
                                                     std::vector<MSDeviceCapabilities::PaperRecordBytes>& out) {
    out.clear();
    Bind(printer);
    return m_capabilities->GetPaperDatabaseCachedDeviceCapabilitiesVector(printer, m_devmode, out);
}

HRESULT MsCachedDeviceCapabilities::GetResolutions(PrinterHandle printer,
                                                   std::vector<MSDeviceCapabilities::ResolutionRecordBytes>& out) {
    out.clear();
    Bind(printer);
    return m_capabilities->GetResolutionEnumsCachedDeviceCapabilitiesVector(printer, m_devmode, out);
}

HRESULT MsCachedDeviceCapabilities::GetInputBins(PrinterHandle printer,
                                                 std::vector<MSDeviceCapabilities::BinRecordBytes>& out) {
    // Needed for bins in particular: the query called below appends its records without clearing
    // the vector.
    out.clear();
    Bind(printer);
    return m_capabilities->GetInputBinDataCachedDeviceCapabilitiesVector(printer, m_devmode, out);
}
