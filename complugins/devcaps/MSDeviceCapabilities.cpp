/*
 * Answers printer capability queries (paper sizes, bins, media types, resolutions, device fields)
 * from byte blocks, one per group, held in slots on the object. A query binds the object to a
 * printer, readies the cache, takes the group's block and passes it to that group's formatter.
 * Blocks come from a registry cache, or inside the spooler from copies carried in a devmode, and
 * are checked by CheckedCount before a formatter reads them. In the other direction, SetGroupBlock
 * fills a slot and marks it changed, and SaveIfChanged writes the marked groups back. The
 * m_readiness bits record which binding steps are done, so Initialize has to run before the other
 * calls are of use.
 */
#include "complugins/devcaps/MSDeviceCapabilities.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "complugins/CapabilityCachePreparer.h"
#include "complugins/KDevmode.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devcaps;

namespace {

// The first two indexes are answered with fixed values and need neither a block nor an installed
// driver. The other two differ in Answer only when no cache exists: the handler path then lets the
// core driver's answer stand.
constexpr uint32_t kIndexFields = 1, kIndexCollate = 22;
constexpr uint32_t kIndexMediaReady = 29, kIndexStaple = 30;

// The capability the driver is asked for once it is installed.
constexpr uint64_t kDriverCapabilityNumber = 1984;

// Only the pointer is kept, so the string must outlive each constructor call that may read it.
// Null means the real main module decides. A change affects objects built afterwards, not existing
// ones.
const char16_t* g_mainModuleOverride = nullptr;

// The larger of the count and the core driver's answer (its "no answer"
// value ignored), at least the minimum: what a spooler sizing call reports.
uint32_t SpoolerSize(uint32_t count, uint32_t oldResult, uint32_t minimum) {
    // With count 40, old result 60 and minimum 50 this gives 60; when the old result is
    // kNoOldResult it gives 50.
    uint32_t r = count;
    if (oldResult != MSDeviceCapabilities::kNoOldResult) r = std::max(r, oldResult);
    return std::max(r, minimum);
}

// Writes the text as a slot of `chars` units (at most chars - 1 and a NUL).
void PutSlot(uint8_t* at, const CKString& text, size_t chars) {
    // The slot size must be at least 1, because chars - 1 would wrap at zero. A 64-unit slot
    // clears 128 bytes and takes at most 63 units, so the NUL comes from the clearing.
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), chars - 1);
    std::memset(at, 0, chars * 2);
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < n; ++i) {
        at[2 * i] = static_cast<uint8_t>(p[i]);
        at[2 * i + 1] = static_cast<uint8_t>(p[i] >> 8);
    }
}

// A slot of `Chars` units from a name field of the block (at most Chars - 1
// units, up to the field's NUL, never past the field), copied byte for byte.
// The slot's size is a constant so that clearing it is a few stores.
template <size_t Chars>
void PutSlotFromBlock(uint8_t* at, const ByteBuffer& block, size_t offset, size_t fieldChars) {
    // Nothing here checks the block's length: the caller must have passed the block through
    // CheckedCount, so that offset plus the field lies inside it.
    const uint8_t* name = block.data() + offset;
    const size_t limit = std::min(fieldChars, Chars - 1);
    // The loop ORs the two bytes of a unit, so it stops only where both are zero and needs no
    // aligned 16-bit read.
    size_t n = 0;
    while (n < limit && (name[2 * n] | name[2 * n + 1])) ++n;
    static_assert(Chars * 2 % 16 == 0, "slots are cleared 16 bytes at a time");
    // Plain 16-byte stores: a memset of this size becomes a slow string
    // instruction on generic x86-64 builds.
    using Chunk = uint8_t __attribute__((vector_size(16)));
    const Chunk zero = {};
    // Going through memcpy lets the output start at an unaligned address, which a direct store to
    // a vector type would not allow.
    for (size_t k = 0; k < Chars * 2; k += 16) std::memcpy(at + k, &zero, 16);
    // At most Chars - 1 units are copied over the cleared slot, so the text stays NUL-terminated
    // even when the field is full.
    std::memcpy(at, name, n * 2);
}

// Stores the low byte first, one byte at a time, so the caller's buffer needs no alignment.
void PutWord(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Appends name + NUL to a multi-string output while it fits; false once the
// output is full.
bool PutMultiSzEntry(uint8_t* out, size_t outSize, size_t& used, const CKString& text, size_t maxChars) {
    // The limit does not include the NUL: a three-unit name takes 8 bytes. Only the entry's own
    // NUL is written, with no extra one to close the list.
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), maxChars);
    const size_t bytes = (n + 1) * 2;
    // The test comes before any write, so an entry goes out whole or not at all, and a refused
    // entry leaves the used count as it was.
    if (used + bytes > outSize) return false;
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < n; ++i) PutWord(out + used + 2 * i, static_cast<uint16_t>(p[i]));
    PutWord(out + used + 2 * n, 0);
    used += bytes;
    return true;
}

// The handler's execution context is the same for every query: it is made
// once and shared (a pushed context is immutable), so that a query
// allocates none.
class HandlerContext {
public:
    // The stack reference is kept so that the destructor removes the context from the same stack
    // it was pushed on. Copying is disabled because a second destructor would remove it twice.
    HandlerContext() : m_stack(CurrentExecutionContextStack()) { m_stack.Push(Shared()); }
    ~HandlerContext() { m_stack.Remove(Shared().get()); }
    HandlerContext(const HandlerContext&) = delete;
    HandlerContext& operator=(const HandlerContext&) = delete;

private:
    static const std::shared_ptr<const ExecutionContextBase>& Shared() {
        // A function-local static is initialised once even when several threads make the first
        // query together.
        static const std::shared_ptr<const ExecutionContextBase> context = std::make_shared<BasicExecutionContext>(
            ECIE_DEVICE_CAPABILITIES_HANDLER_PDEVMODE, CKString(__FILE__),
            CKString(u"MSDeviceCapabilities::DeviceCapabilitiesHandler"), __LINE__, false, CKString());
        return context;
    }
    ExecutionContextStack& m_stack;
};

// The pointer is null when the caller caught something that is not a std::exception.
void ReportQueryFailure(const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins\\devcaps"), __LINE__,
                                            CKString(u"MSDeviceCapabilities::GetCachedDeviceCapabilities"), nullptr,
                                            nullptr, CKString(), CKString());
}

// IsStandardSizesOnlyProgram of a module path's file name.
bool IsStandardSizesOnlyModule(CKString path) {
    // Accepts either kind of separator and uses the last one. For "C:\acad.exe" the separator is
    // at 2 of 11 characters, so the rightmost 8, "acad.exe", are compared. A path without a
    // separator is compared as it is.
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    if (slash >= 0) path = path.Right(path.GetLength() - slash - 1);
    return MSDeviceCapabilities::IsStandardSizesOnlyProgram(path);
}

// These are the paper types that pass the filter in AnswerPapers. GetCustomFormsCRC gives
// user-defined sizes the type 25003, so custom sizes pass too.
bool IsStandardType(int32_t type) { return type == 25001 || type == 25002 || type == 25003; }

}  // namespace

// The count cell may be shared with the caller, so that a count reported through one object limits
// another. If ownership is handed over, the cell must come from new, because the destructor
// deletes it.
MSDeviceCapabilities::MSDeviceCapabilities(int32_t* resolutionCountCell, bool ownsCountCell)
    : m_resolutionCountCell(resolutionCountCell), m_ownsCountCell(ownsCountCell) {
    if (!m_resolutionCountCell) {
        // A value of -1 means that no resolution count has been reported yet; AnswerResolutions
        // tests for it.
        m_resolutionCountCell = new int32_t(-1);
        m_ownsCountCell = true;
    }
    // The process's main module never changes: it is asked for once.
    static const bool mainIsStandardSizesOnly = IsStandardSizesOnlyModule(KovraUtilities::getModuleName(nullptr));
    // The override is looked at on each construction, whereas the real module's result is worked
    // out on the first one only.
    m_standardSizesOnly =
        g_mainModuleOverride ? IsStandardSizesOnlyModule(CKString(g_mainModuleOverride)) : mainIsStandardSizesOnly;
}

MSDeviceCapabilities::~MSDeviceCapabilities() {
    if (m_ownsCountCell) delete m_resolutionCountCell;
}

// Expects a bare file name, compared without regard to case; IsStandardSizesOnlyModule strips the
// folder first.
bool MSDeviceCapabilities::IsStandardSizesOnlyProgram(const CKString& name) {
    return name.CompareNoCase(u"acad.exe") == 0 || name.CompareNoCase(u"addplwiz.exe") == 0;
}

void MSDeviceCapabilities::SetMainModuleNameForTests(const char16_t* fileName) { g_mainModuleOverride = fileName; }

// The default label shares the media types slot, so a caller must rule out Group::None first or it
// would read or replace that group's block. The reference allows callers to fill or clear the slot
// in place.
std::unique_ptr<ByteBuffer>& MSDeviceCapabilities::Slot(Group group) noexcept {
    switch (group) {
    case Group::Papers: return m_papers;
    case Group::Device: return m_device;
    case Group::Bins: return m_bins;
    case Group::Resolutions: return m_resolutions;
    case Group::DependentFiles: return m_dependentFiles;
    case Group::MediaReady: return m_mediaReady;
    case Group::Staple: return m_staple;
    case Group::MediaTypes: default: return m_mediaTypes;
    }
}

// Pairs each slot with its CRC; the cases must stay in step with Slot, including the shared
// default.
uint32_t& MSDeviceCapabilities::CrcField(Group group) noexcept {
    switch (group) {
    case Group::Papers: return m_paperCrc;
    case Group::Device: return m_deviceCrc;
    case Group::Bins: return m_binCrc;
    case Group::Resolutions: return m_resolutionCrc;
    case Group::DependentFiles: return m_dependentFilesCrc;
    case Group::MediaReady: return m_mediaReadyCrc;
    case Group::Staple: return m_stapleCrc;
    case Group::MediaTypes: default: return m_mediaTypeCrc;
    }
}

const ByteBuffer* MSDeviceCapabilities::GetGroupBlock(Group group) const noexcept {
    if (group == Group::None) return nullptr;
    // The cast only gives access to the shared switch; nothing is modified. The pointer returned
    // is valid until the slot is next replaced or cleared.
    return const_cast<MSDeviceCapabilities*>(this)->Slot(group).get();
}

void MSDeviceCapabilities::SetGroupBlock(Group group, ByteBuffer block) {
    if (group == Group::None) return;
    const GroupFormat& f = FormatOf(group);
    // The CRC has to be taken before the block is moved into the slot, since the move leaves
    // nothing to compute it from.
    CrcField(group) = StoredBlockCrc(f, block);
    // An empty block clears the slot but still sets the changed bit below, which is how
    // SaveCapabilityCaches learns to delete the stored value.
    Slot(group) = block.empty() ? nullptr : std::make_unique<ByteBuffer>(std::move(block));
    m_changedGroups |= f.changedBit;
}

// ===================================================================== binding

bool MSDeviceCapabilities::Initialize(PrinterHandle printer, bool force, int32_t driverInterfaceState,
                                      int32_t workflowType, bool readOnlyRequest) {
    if (!Printer::IsValidHandle(printer))
        KOVRA_THROW(ExceptionInvalidPrinterHandle, "MSDeviceCapabilities::Initialize");
    m_driverInterfaceState = driverInterfaceState;
    // Zero means the caller has no workflow type to give, and the earlier one is kept.
    if (workflowType != 0) m_workflowType = workflowType;
    // Whether the user's hive takes writes is asked once per object (the
    // test writes a key).
    if (m_hkcuWritable < 0) m_hkcuWritable = OperatingSystem::IsOkToWriteToHkcu() ? 1 : 0;
    // A user hive that refuses writes forces read-only whatever the caller asked for.
    m_cachesReadOnly = m_hkcuWritable ? readOnlyRequest : true;
    // Binding to the same printer again is cheap: only the interface state, workflow type and
    // read-only flag above are refreshed, and the readiness bits stand.
    if (!force && printer == m_printer) return m_cachesReadOnly;
    m_printerName.Empty();
    m_portName.Empty();
    m_printer = printer;
    // Clearing the bits makes EnsureCacheReady read name, port, CRC and installation state again
    // for the new handle.
    m_readiness = 0;
    return EnsureCacheReady(false, false);
}

bool MSDeviceCapabilities::InitializeWithProductData(PrinterHandle printer, bool force, int32_t driverInterfaceState,
                                                     int32_t workflowType, bool readOnlyRequest,
                                                     const ProductData& product) {
    SetProductData(product);
    return Initialize(printer, force, driverInterfaceState, workflowType, readOnlyRequest);
}

void MSDeviceCapabilities::SetProductData(const ProductData& product) {
    // GetCachedDeviceCapabilities passes the member itself back in, so this test saves copying the
    // data onto itself on each query.
    if (&product != &m_productData) m_productData = product;
}

bool MSDeviceCapabilities::EnsureCacheReady(bool useLocalMachine, bool force) {
    // Readies m_dataCache for the wanted hive in steps, each guarded by a bit in m_readiness, so a
    // later call does only what is still missing. The result is true when the driver is installed
    // or the caller forces it.
    const plat::HKEY hive = useLocalMachine ? plat::HKEY_LOCAL_MACHINE : KovraUtilities::GetRegistryHiveByContext();
    if (hive != m_hive) {
        m_hive = hive;
        // Only the data cache depends on the hive here. Name, port and installation state belong
        // to the printer and stay known.
        m_readiness &= ~kReadyDataCache;
    }
    bool ready = false;
    // A step that fails throws out of the block. The three exceptions caught below mean "not
    // ready", any other passes to the caller. Bits already set remain, so the next call resumes at
    // the step that failed.
    try {
        const bool valid = Printer::IsValidHandle(m_printer);
        // The steps below read the queue's record, driver name and
        // installation state several times: one operation reads them once.
        constexpr uint32_t kAllRead = kReadyPrinterName | kReadyPortName | kReadyDataCacheCrc | kReadyDataCache |
                                      kReadySpoolerKnown | kReadyInstalled;
        std::optional<PrintDriver::OperationScope> operation;
        // Opened only while some bit is missing, so a fully ready object pays nothing.
        // kReadyInstalled is set only for an installation state above 3; until then each call
        // opens the scope and asks again.
        if (valid && (m_readiness & kAllRead) != kAllRead) operation.emplace(m_printer);
        if (valid) {
            if (!(m_readiness & kReadyPrinterName)) {
                if (!Printer::GetPrinterName(m_printer, m_printerName)) KOVRA_THROW(ExceptionPrinterFailure, "");
                m_readiness |= kReadyPrinterName;
            }
            if (!(m_readiness & kReadyPortName)) {
                if (!Printer::GetPrinterPort(m_printer, m_portName)) KOVRA_THROW(ExceptionPrinterFailure, "");
                m_readiness |= kReadyPortName;
            }
        }
        if (!(m_readiness & kReadySpoolerKnown)) {
            m_inSpooler = DriverLoadedContext().IsSpoolerContext();
            m_readiness |= kReadySpoolerKnown;
        }
        // The machine's caches are written by the spooler only: elsewhere
        // they are read-only.
        const bool writable = !(m_hive == plat::HKEY_LOCAL_MACHINE && !m_inSpooler);
        if (valid && !(m_readiness & kReadyDataCacheCrc)) {
            // This cache is opened without a port key, just to read its CRC. That CRC is put into
            // the devmode copies by ExportCapabilitiesToAttributeList and must match when
            // BlockFromKDevmode reads one.
            DataCache probe(m_printerName, m_hive, CKString(), kCapabilitySeed, writable);
            m_dataCacheCrc = probe.GetCurrentCRC();
            m_readiness |= kReadyDataCacheCrc;
        }
        if (!(m_readiness & kReadyDataCache)) {
            // The old cache is released first; the assignment alone would build the new one while
            // the old still existed.
            m_dataCache.reset();
            m_dataCache = std::make_unique<DataCache>(
                m_printerName, m_hive, KovraUtilities::ConvertPortNameToRegistryKey(m_portName), kCapabilitySeed,
                writable);
            m_dataCacheWritable = writable;
            m_readiness |= kReadyDataCache;
        }
        if (valid) {
            if (!(m_readiness & kReadyInstalled) && PrintDriver().GetInstallationStateFromHandle(m_printer) > 3)
                m_readiness |= kReadyInstalled;
            ready = (m_readiness & kReadyInstalled) != 0;
        }
    } catch (const ExceptionPrinterFailure&) {
    } catch (const ExceptionDataCacheFailure&) {
    } catch (const ExceptionPrintDriverFailure&) {
    }
    // Even a forced true can leave m_dataCache null, if an earlier step threw, so users of the
    // cache test the pointer.
    return ready || force;
}

uint64_t MSDeviceCapabilities::DriverCapabilities() {
    // Asked once, after the driver is known to be installed. If the request fails the bit stays
    // clear: the value held so far is returned and the next call tries again.
    if ((m_readiness & kReadyInstalled) && !(m_readiness & kReadyDriverCapabilities)) {
        try {
            m_driverCapabilities = PrintDriver().GetDriverCapability(m_printer, kDriverCapabilityNumber);
            m_readiness |= kReadyDriverCapabilities;
        } catch (const ExceptionPrintDriverFailure&) {
        }
    }
    return m_driverCapabilities;
}

// ===================================================================== the cache

HRESULT MSDeviceCapabilities::LoadCachedCapability(uint32_t index, bool checkForms, bool useLocalMachine) {
    // E_NOTIMPL means the cache could not be made ready, whereas E_FAIL further down means it was
    // ready but held no usable or current value. LoadCapabilityCaches depends on the difference.
    if (!EnsureCacheReady(useLocalMachine, index == kIndexFields || index == kIndexCollate)) return E_NOTIMPL;
    const Group group = GroupOfIndex(index);
    if (group == Group::None) return S_OK;
    const GroupFormat& f = FormatOf(group);
    std::unique_ptr<ByteBuffer>& slot = Slot(group);
    uint32_t& crc = CrcField(group);
    // Stays zero until the block has passed its checks, so a failed load does not leave an earlier
    // block's CRC behind.
    crc = 0;
    if (group == Group::Papers) {
        if (checkForms) {
            // Both are computed afresh on each checked load and compared below with the values
            // stored in the paper block at offsets 0 and 8.
            m_formsCrc = GetFormsDatabaseCRC();
            m_customFormsCrc = GetCustomFormsCRC();
        }
        // Papers count as stale until shown otherwise, so the early return for an absent value
        // leaves the flag set.
        m_papersStale = true;
    }
    ByteBuffer value;
    if (m_dataCache) m_dataCache->GetCachedBytesValue(f.valueName, value);
    uint32_t count = 0;
    // A value whose records do not fit its length is no block at all.
    if (value.empty() || !CheckedCount(f, value, count)) {
        // Drops a block held from before, which would otherwise go on answering for a value that
        // is gone or malformed.
        slot.reset();
        return E_FAIL;
    }
    slot = std::make_unique<ByteBuffer>(std::move(value));
    if (group == Group::Papers && checkForms) {
        // Only a change in the forms database sets the stale flag; a change in the user's custom
        // sizes alone also fails the load but leaves the flag false. In both cases the block stays
        // in its slot, with a CRC of zero.
        m_papersStale = m_formsCrc != ReadDword(*slot, 0);
        if (m_papersStale || m_customFormsCrc != ReadDword(*slot, 8)) return E_FAIL;
    }
    crc = StoredBlockCrc(f, *slot);
    if (group == Group::Papers) m_papersStale = false;
    return S_OK;
}

HRESULT MSDeviceCapabilities::LoadCapabilityCaches(bool checkForms, bool useLocalMachine, bool includeMediaReady) {
    m_loadedGroups = 0;
    // Papers go first because E_NOTIMPL here means that the cache is not ready, and trying the
    // other groups would be pointless. No loaded bits are set in that case.
    HRESULT overall = LoadCachedCapability(2, checkForms, useLocalMachine);
    if (overall == E_NOTIMPL) return overall;
    if (overall == S_OK) m_loadedGroups |= kPapersBit;
    struct Step {
        uint32_t index;
        uint32_t bit;
    };
    // Indexes 13 and 0xFFF7 both set the resolutions bit, so it is set if either load succeeds.
    const Step steps[] = {{6, kBinsBit},           {35, kMediaTypesBit},       {29, kMediaReadyBit},
                          {14, kDependentFilesBit}, {13, kResolutionsBit},      {0xFFF7, kResolutionsBit},
                          {32, kDeviceBits}};
    for (const Step& s : steps) {
        // A skipped media-ready load does not count as a failure; its bit just stays clear.
        if (s.index == 29 && !includeMediaReady) continue;
        // One failing group does not stop the rest. The result turns to E_FAIL, and m_loadedGroups
        // shows which groups did load.
        if (LoadCachedCapability(s.index, checkForms, useLocalMachine) == S_OK)
            m_loadedGroups |= s.bit;
        else
            overall = E_FAIL;
    }
    if (LoadCachedCapability(30, checkForms, useLocalMachine) != S_OK) return E_FAIL;
    m_loadedGroups |= kStapleBit;
    return overall;
}

bool MSDeviceCapabilities::WriteValue(const char16_t* name, const ByteBuffer& bytes) noexcept {
    // A refused write (a read-only cache, a registry failure) is a false
    // result, never an exception out of a query.
    if (!m_dataCache || bytes.empty() || !m_dataCacheWritable) return false;
    try {
        return m_dataCache->SetCachedValue(CKString(name), bytes, false);
    } catch (const std::exception&) {
        return false;
    }
}

bool MSDeviceCapabilities::DeleteValue(const char16_t* name) noexcept {
    // A true result means the delete call did not throw; it does not say whether the value
    // existed.
    if (!m_dataCache || !m_dataCacheWritable) return false;
    try {
        m_dataCache->DeleteCache(CKString(name), false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MSDeviceCapabilities::SaveCapabilityCaches() {
    bool ok = true;
    const Group order[] = {Group::Papers,         Group::Bins,   Group::MediaTypes, Group::MediaReady,
                           Group::DependentFiles, Group::Device, Group::Staple,     Group::Resolutions};
    for (Group g : order) {
        const GroupFormat& f = FormatOf(g);
        // Works through the changed groups only, and with read-only caches through none at all.
        if (!(m_changedGroups & f.changedBit) || m_cachesReadOnly) continue;
        const std::unique_ptr<ByteBuffer>& block = Slot(g);
        if (block && !block->empty()) {
            if (!WriteValue(f.valueName, *block)) ok = false;
        } else if (!DeleteValue(f.valueName)) {
            // A group the model no longer has: its old value must not
            // answer for it.
            ok = false;
        }
    }
    // The flags and readiness go last and only after the group writes succeeded, so KCapsFlags
    // does not announce a group whose write has just failed.
    if (ok) {
        DriverCapabilities();  // the readiness written names every bit the object can know
        ByteBuffer flags, readiness;
        flags.appendDword(m_changedGroups);
        readiness.appendDword(m_readiness);
        ok = WriteValue(u"KCapsFlags", flags) && WriteValue(u"KFormsDatabase", readiness);
    }
    // Runs even if a write failed, because some of the stored groups may have changed by then.
    if (m_changedGroups != 0 && !m_cachesReadOnly) Printer::Invalidate1stLevelDevmodeCache(m_printer);
    // Must come after the write of KCapsFlags and the test above, which both need the old bits.
    m_changedGroups = 0;
    return ok;
}

// False means either that nothing had changed or that the save did not fully succeed.
bool MSDeviceCapabilities::SaveIfChanged() { return m_changedGroups != 0 ? SaveCapabilityCaches() : false; }

bool MSDeviceCapabilities::LoadCapsFlags() {
    EnsureCacheReady(false, false);
    ByteBuffer value;
    // The stored flags replace the bits held in memory. A value that is not exactly 4 bytes long
    // is ignored, and the bits already held then decide the result.
    if (m_dataCache && m_dataCache->GetCachedBytesValue(u"KCapsFlags", value) && value.size() == 4)
        m_changedGroups = ReadDword(value, 0);
    return m_changedGroups != 0;
}

void MSDeviceCapabilities::DeleteAllCapabilityCaches() {
    if (m_cachesReadOnly || !m_dataCache || !m_dataCacheWritable) return;
    for (const char16_t* name : {u"KCapsFlags", u"KPaperCaps", u"KMediaCaps", u"KMediaReady", u"KBinCaps",
                                 u"KDependentFilesCaps", u"KDevCaps", u"KStaple", u"KFormsDatabase", u"KResolutions"}) {
        // Each value has its own try block, so one that cannot be deleted does not keep the others
        // from going.
        try {
            m_dataCache->DeleteCache(CKString(name), false);
        } catch (const ExceptionDataCacheFailure&) {
        }
    }
}

void MSDeviceCapabilities::DeleteCapabilityCachesInBothHives() {
    DeleteAllCapabilityCaches();
    if (m_inSpooler) return;
    EnsureCacheReady(true, false);
    DeleteAllCapabilityCaches();
    // Goes back to the hive of the current context, since the switch above rebound m_dataCache to
    // the machine's hive.
    EnsureCacheReady(false, false);
}

void MSDeviceCapabilities::SetPrinterEvent(int32_t event) {
    m_printerEvent = event;
    if (event == 3 || event == 10500 || event == 10501) {
        // The delete does nothing when the caches are read-only, but the preparer's build for this
        // printer is forgotten all the same.
        DeleteAllCapabilityCaches();
        CKString name;
        if (Printer::GetPrinterName(m_printer, name)) CapabilityCachePreparer::ForgetBuild(name);
    }
}

bool MSDeviceCapabilities::ExportCapabilitiesToAttributeList(AttributeBytesIndexedList& list) {
    // One index stands for each exported group. BlockFromKDevmode is the reading side and looks a
    // copy up by the same attribute id.
    for (uint32_t index : {2u, 6u, 35u, 32u, 0xFFF7u}) {
        // The forms are not compared here, so a paper block is exported even if the forms database
        // has changed since. A group that fails to load is left out of the list, and the result is
        // still true.
        if (LoadCachedCapability(index, false, false) != S_OK) continue;
        const Group g = GroupOfIndex(index);
        list.AddAttributeBytes(AttributeBytesFeatureId(FormatOf(g).devmodeAttribute),
                               AttributeBytesDataBlobValue(MakeDevmodeBlob(*Slot(g), m_dataCacheCrc), true));
    }
    return true;
}

uint32_t MSDeviceCapabilities::GetFormsDatabaseCRC() {
    // The forms are read anew on each call, so that a form added or removed since the last one
    // changes the CRC.
    m_forms = std::make_unique<CForms>(m_printer, true);
    const uint32_t n = m_forms->GetNumForms();
    if (n == 0) return kCapabilitySeed;
    const ByteBuffer records = m_forms->GetFormRecordBytes();
    return Crc32::GetCrc(records.data(), records.size(), kCapabilitySeed);
}

uint32_t MSDeviceCapabilities::GetCustomFormsCRC() {
    uint32_t crc = kCapabilitySeed;
    // In the spooler no user keys are read, and the plain seed stands for "no custom sizes".
    if (m_inSpooler) return crc;
    try {
        const CKString root(u"Kovra Custom Paper Sizes");
        User user(CKString(u"PrinterDriver"));
        std::vector<CKString> names;
        user.EnumUserKeyNames(root, names, false);
        for (const CKString& name : names) {
            const CKString key = root + u"\\" + name;
            PaperRecord record;
            ByteBuffer bytes;
            // The bytes follow the paper record layout that AnswerPapers reads: id, width, length,
            // a zero, a units value and the type, six dwords or 24 bytes, then the name. Changing
            // the order or size of a field changes the CRC, and blocks stored with custom sizes
            // would stop matching.
            bytes.appendDword(static_cast<uint32_t>(PageSizeDictionary::GetCustomSizeMsId(name)));
            bytes.appendDword(static_cast<uint32_t>(
                user.GetUserDataLongFromRegistry(key, u"WidthInThousandthsOfAMillimeter", 0, false)));
            bytes.appendDword(static_cast<uint32_t>(
                user.GetUserDataLongFromRegistry(key, u"LengthInThousandthsOfAMillimeter", 0, false)));
            bytes.appendDword(0);
            bytes.appendDword(user.GetUserDataBooleanFromRegistry(key, u"IsMetricUnits", false, false) ? 7491 : 7492);
            bytes.appendDword(25003);
            AppendName(bytes, name, kPaperNameChars);
            // Each record's CRC seeds the next, so the result depends on the order of the key
            // names as well as on their contents.
            crc = Crc32::GetCrc(bytes.data(), bytes.size(), crc);
        }
    } catch (const std::exception& e) {
        // After a failure the CRC of the records read so far is returned; the exception does not
        // reach the caller.
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(u"complugins\\devcaps"), __LINE__,
                                                CKString(u"MSDeviceCapabilities::GetCustomFormsCRC"), nullptr,
                                                nullptr, CKString(), CKString());
    }
    return crc;
}

// ===================================================================== the answers

HRESULT MSDeviceCapabilities::GetCapabilityResultCode(uint32_t index) const noexcept {
    // Index 0xFFF9 has bits in 0xF000 and gives kPrivateSuccess; index 16 has none and gives S_OK,
    // unless the interface state is 2.
    return (m_driverInterfaceState == 2 || (index & 0xF000) != 0) ? kPrivateSuccess : S_OK;
}

void MSDeviceCapabilities::EmptyQueryHook(uint32_t, void*, uint32_t, uint32_t) noexcept {}

bool MSDeviceCapabilities::DoesCapabilityCacheExist(uint32_t index) const {
    if (!m_dataCache) return false;
    const Group g = GroupOfIndex(index);
    // An index without a group has no stored value that could be absent, so it counts as present.
    if (g == Group::None) return true;
    return m_dataCache->DoesCacheExist(CKString(FormatOf(g).valueName));
}

bool MSDeviceCapabilities::ProbeCapabilityCache(uint32_t index) {
    if (!m_dataCache) return false;
    const Group g = GroupOfIndex(index);
    if (g == Group::None) return true;
    const GroupFormat& f = FormatOf(g);
    ByteBuffer value;
    if (!m_dataCache->DoesCacheExist(CKString(f.valueName), value)) return false;
    uint32_t count = 0;
    // The existence test already delivers the bytes, so they are kept and TakeBlock need not read
    // them again. If their count does not check out, the slot is left alone and the result is
    // still true, because the value does exist.
    if (CheckedCount(f, value, count)) Slot(g) = std::make_unique<ByteBuffer>(std::move(value));
    return true;
}

const ByteBuffer* MSDeviceCapabilities::BlockFromKDevmode(Group group, KDevmode& devmode) {
    const AttributeBytesIndexedList& list =
        devmode.GetAttributeBytesIndexedListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
    bool found = false;
    const ByteBuffer blob = list.GetDataBlobValue(AttributeBytesFeatureId(FormatOf(group).devmodeAttribute), &found);
    ByteBuffer block;
    uint32_t count = 0;
    // A copy whose CRC fails (damage, forgery, another driver build) reads
    // as absent: the core driver's answer stands.
    if (!found || !BlockFromDevmodeBlob(blob, m_dataCacheCrc, block) || !CheckedCount(FormatOf(group), block, count))
        return nullptr;
    // The slot takes ownership, so the pointer returned outlives the devmode. Later queries for
    // the group are answered from the slot without parsing a devmode again.
    Slot(group) = std::make_unique<ByteBuffer>(std::move(block));
    return Slot(group).get();
}

const ByteBuffer* MSDeviceCapabilities::TakeBlock(Group group, uint8_t* devmode, size_t devmodeSize,
                                                  KDevmode* kdevmode) {
    std::unique_ptr<ByteBuffer>& slot = Slot(group);
    const GroupFormat& f = FormatOf(group);
    uint32_t count = 0;
    // Looks first at the slot, then at the registry cache outside the spooler or the devmode
    // inside it. A held block that fails its check ends the search; no other source is tried.
    if (slot) return CheckedCount(f, *slot, count) ? slot.get() : nullptr;
    if (!m_inSpooler) {
        ByteBuffer value;
        if (!m_dataCache || !m_dataCache->GetCachedBytesValue(f.valueName, value) || value.empty() ||
            !CheckedCount(f, value, count))
            return nullptr;
        slot = std::make_unique<ByteBuffer>(std::move(value));
        return slot.get();
    }
    try {
        // An already parsed devmode is preferred; raw bytes are wrapped only when there is none.
        if (kdevmode) return BlockFromKDevmode(group, *kdevmode);
        if (devmode && devmodeSize) {
            // The wrapper dies at the end of this scope, which is fine because the block returned
            // lives in the group's slot.
            KDevmode wrapped(devmode, devmodeSize, true);
            return BlockFromKDevmode(group, wrapped);
        }
    } catch (const std::exception&) {
        // A devmode that does not parse carries no groups.
    }
    return nullptr;
}

HRESULT MSDeviceCapabilities::DeviceCapabilitiesHandler(void*, PrinterHandle, const char16_t*, uint32_t index,
                                                        void* output, size_t outputSize, uint8_t* devmode,
                                                        size_t devmodeSize, void*, uint32_t oldResult,
                                                        uint32_t& result) {
    // The context must stay alive until Answer returns. The printer arguments go unused: the query
    // concerns the printer bound earlier, so Initialize must have been called.
    const HandlerContext context;
    return Answer(Dispatch::Handler, index, output, outputSize, devmode, devmodeSize, nullptr, oldResult, result);
}

HRESULT MSDeviceCapabilities::GetCachedDeviceCapabilities(void* uiObject, PrinterHandle printer,
                                                          const char16_t*, uint32_t index, void* output,
                                                          size_t outputSize, uint8_t* devmode, size_t devmodeSize,
                                                          void* oemDevmode, uint32_t oldResult, uint32_t& result) {
    try {
        // The object's own settings are handed back in, so a query changes none of them, and
        // without force a repeated query on the same printer skips the binding.
        InitializeWithProductData(printer, false, m_driverInterfaceState, m_workflowType, m_cachesReadOnly,
                                  m_productData);
        return DeviceCapabilitiesHandler(uiObject, m_printer, m_printerName.c_str(), index, output, outputSize,
                                         devmode, devmodeSize, oemDevmode, oldResult, result);
    } catch (const std::exception& e) {
        // No exception leaves a query: it is reported and becomes E_FAIL. If the binding threw,
        // the result variable was not written.
        ReportQueryFailure(&e);
    } catch (...) {
        ReportQueryFailure(nullptr);
    }
    return E_FAIL;
}

HRESULT MSDeviceCapabilities::GetCachedDeviceCapabilities(void*, PrinterHandle printer, const char16_t*,
                                                          uint32_t index, void* output, size_t outputSize,
                                                          KDevmode* devmode, void*, uint32_t oldResult,
                                                          uint32_t& result) {
    try {
        // This overload takes a parsed devmode and uses the printer dispatch, whose code for a
        // missing answer is E_NOTIMPL rather than E_FAIL.
        Initialize(printer, false, m_driverInterfaceState, m_workflowType, m_cachesReadOnly);
        return Answer(Dispatch::Printer, index, output, outputSize, nullptr, 0, devmode, oldResult, result);
    } catch (const std::exception& e) {
        ReportQueryFailure(&e);
    } catch (...) {
        ReportQueryFailure(nullptr);
    }
    return E_FAIL;
}

HRESULT MSDeviceCapabilities::Answer(Dispatch dispatch, uint32_t index, void* output, size_t outputSize,
                                     uint8_t* devmode, size_t devmodeSize, KDevmode* kdevmode, uint32_t oldResult,
                                     uint32_t& result) {
    const bool second = dispatch == Dispatch::Printer;
    const HRESULT missing = second ? E_NOTIMPL : E_FAIL;
    // Private indexes may arrive sign-extended: 0xFFFFFFF9 becomes 0xFFF9.
    index &= 0xFFFF;
    // Set before any early return, so a query that finds nothing still reports the core driver's
    // answer.
    result = oldResult;
    const bool force = index == kIndexFields || index == kIndexCollate;
    if (!EnsureCacheReady(false, force)) return missing;
    // A block held from an earlier query answers without the registry.
    const Group heldGroup = GroupOfIndex(index);
    // In the spooler the block is expected from the devmode, so the registry is not probed;
    // TakeBlock finds out whether there is one.
    bool available = m_inSpooler || (heldGroup != Group::None && Slot(heldGroup)) || ProbeCapabilityCache(index);
    if (!available) {
        // Falls back to the machine's hive. m_dataCache stays bound to it so that TakeBlock reads
        // from the same place, and the next query's first EnsureCacheReady switches back.
        EnsureCacheReady(true, force);
        available = ProbeCapabilityCache(index);
    }
    if (!second && m_inSpooler && (m_readiness & kReadyInstalled)) TextResourceLoader::Initialize(m_printer, false);

    if (index == kIndexFields) {
        // The bits are added to the core driver's answer, so whatever it already reported is kept.
        result = oldResult | 0x0201990E;
        return S_OK;
    }
    if (index == kIndexCollate) {
        result = 1;
        return S_OK;
    }
    const Group group = GroupOfIndex(index);
    if (group == Group::None) return missing;
    // On the handler path, index 29 without a cache returns S_OK with the old result; on the
    // printer path the same query returns E_NOTIMPL.
    if (!available) return (!second && (index == kIndexMediaReady || index == kIndexStaple)) ? S_OK : missing;
    const ByteBuffer* block = TakeBlock(group, devmode, devmodeSize, kdevmode);
    if (!block) return missing;
    return AnswerFromBlock(index, *block, output, outputSize, oldResult, result);
}

HRESULT MSDeviceCapabilities::AnswerFromBlock(uint32_t index, const ByteBuffer& blockBytes, void* output,
                                              size_t outputSize, uint32_t oldResult, uint32_t& result) {
    const Group group = GroupOfIndex(index);
    uint32_t checked = 0;
    result = oldResult;
    // The formatters below call CheckedCount only for the count and ignore its verdict, so this
    // check is what keeps their reads inside the block.
    if (group == Group::None || !CheckedCount(FormatOf(group), blockBytes, checked)) return E_FAIL;
    const ByteBuffer* block = &blockBytes;
    uint8_t* out = static_cast<uint8_t*>(output);
    // A null output makes the size zero, whatever the caller passed: the query then only reports a
    // count.
    const size_t outSize = out ? outputSize : 0;
    switch (group) {
    case Group::Papers: return AnswerPapers(index, *block, out, outSize, oldResult, result);
    case Group::Bins: return AnswerBins(index, *block, out, outSize, oldResult, result);
    case Group::MediaTypes: return AnswerMediaTypes(index, *block, out, outSize, oldResult, result);
    case Group::MediaReady: return AnswerMediaReady(index, *block, out, outSize, oldResult, result);
    case Group::Resolutions: return AnswerResolutions(index, *block, out, outSize, oldResult, result);
    case Group::Device: return AnswerDevice(index, *block, oldResult, result);
    case Group::Staple:
        result = ReadDword(*block, 4);
        return S_OK;
    case Group::DependentFiles: {
        uint32_t n = 0;
        CheckedCount(FormatOf(group), *block, n);
        result = n;
        // Writes whole 128-byte slots only. A 300-byte output gets two names, while the result
        // still gives the full count.
        for (uint32_t i = 0; out && i < n && (i + 1) * 128 <= outSize; ++i)
            PutSlotFromBlock<64>(out + i * 128, *block, kFileHeader + size_t(i) * kFileRecord, kFileNameChars);
        return S_OK;
    }
    default: return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::AnswerPapers(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize,
                                           uint32_t oldResult, uint32_t& result) const {
    uint32_t n = 0;
    CheckedCount(FormatOf(Group::Papers), block, n);
    auto at = [](uint32_t i) { return kPaperHeader + size_t(i) * kPaperRecord; };
    result = n;
    // Applies only to a sizing call in the spooler; a call with an output reports the real count.
    if (m_inSpooler && !out) result = SpoolerSize(n, oldResult, kSpoolerMinimumPapers);
    const bool filtered = m_standardSizesOnly && (index == 2 || index == 3 || index == 16);
    if (filtered) {
        // The filtered count replaces any padded spooler size. It uses the same type test as the
        // loop below, so the count and the entries written agree.
        result = 0;
        for (uint32_t i = 0; i < n; ++i)
            if (IsStandardType(static_cast<int32_t>(ReadDword(block, at(i) + 20)))) ++result;
    }
    if (out) {
        size_t used = 0;
        // Bytes per entry: a 16-bit id, a pair of dwords, a 64-unit name, or the whole record for
        // the remaining indexes. 0xFFF9 does not use it, as its entries vary in length.
        const size_t entry = index == 2 ? 2 : index == 3 ? 8 : index == 16 ? 128 : kPaperRecord;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t r = at(i);
            if (filtered && !IsStandardType(static_cast<int32_t>(ReadDword(block, r + 20)))) continue;
            if (index == 0xFFF9) {
                // Records of type 25007 are left out of the name list.
                if (ReadDword(block, r + 20) == 25007) continue;
                if (!PutMultiSzEntry(out, outSize, used, ReadName(block, r + 24, kPaperNameChars), kPaperNameChars))
                    break;
                continue;
            }
            // Stops at the first entry that does not fit whole: a 20-byte output for index 3
            // receives two 8-byte pairs.
            if (used + entry > outSize) break;
            switch (index) {
            case 2: PutWord(out + used, ReadWord(block, r)); break;
            case 3:
                WriteDword(out + used, ReadDword(block, r + 4));
                WriteDword(out + used + 4, ReadDword(block, r + 8));
                break;
            case 16: PutSlotFromBlock<64>(out + used, block, r + 24, kPaperNameChars); break;
            default: std::memcpy(out + used, block.data() + r, kPaperRecord); break;
            }
            used += entry;
        }
    }
    return GetCapabilityResultCode(index);
}

HRESULT MSDeviceCapabilities::AnswerBins(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize,
                                         uint32_t oldResult, uint32_t& result) const {
    uint32_t n = 0;
    CheckedCount(FormatOf(Group::Bins), block, n);
    result = n;
    if (m_inSpooler && !out) result = SpoolerSize(n, oldResult, kSpoolerMinimumBins);
    if (out) {
        size_t used = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t r = kBinHeader + size_t(i) * kBinRecord;
            if (index == 0xFFF6) {
                if (!PutMultiSzEntry(out, outSize, used, ReadName(block, r + 8, kBinNameChars), kBinNameChars))
                    break;
                continue;
            }
            // The 48 must equal twice kBinNameChars, because PutSlotFromBlock clears that many
            // bytes whatever is tested here.
            const size_t entry = index == 6 ? 2 : index == 12 ? 48 : index == 0xFFFB ? 8 : 4;
            if (used + entry > outSize) break;
            switch (index) {
            case 6: PutWord(out + used, ReadWord(block, r)); break;
            case 12: PutSlotFromBlock<kBinNameChars>(out + used, block, r + 8, kBinNameChars); break;
            case 0xFFFB:
                // The bin id is a word in the block but goes out as a dword, so each pair is 8
                // bytes.
                WriteDword(out + used, ReadWord(block, r));
                WriteDword(out + used + 4, ReadDword(block, r + 4));
                break;
            default: WriteDword(out + used, ReadDword(block, r + 4)); break;  // 0xFFFC
            }
            used += entry;
        }
    }
    return GetCapabilityResultCode(index);
}

HRESULT MSDeviceCapabilities::AnswerMediaTypes(uint32_t index, const ByteBuffer& block, uint8_t* out,
                                               size_t outSize, uint32_t oldResult, uint32_t& result) const {
    uint32_t n = 0;
    CheckedCount(FormatOf(Group::MediaTypes), block, n);
    result = n;
    if (m_inSpooler && !out) result = SpoolerSize(n, oldResult, kSpoolerMinimumMediaTypes);
    const size_t entry = index == 34 ? 128 : 4;
    // Only whole entries are written: 10 bytes of output for a 4-byte entry receive two. A null
    // output skips the loop and leaves just the count.
    for (uint32_t i = 0; out && i < n && (i + 1) * entry <= outSize; ++i) {
        const size_t r = kMediaHeader + size_t(i) * kMediaRecord;
        if (index == 34)
            PutSlotFromBlock<64>(out + i * entry, block, r + 4, kMediaNameChars);
        else
            WriteDword(out + i * entry, ReadDword(block, r));
    }
    return GetCapabilityResultCode(index);
}

HRESULT MSDeviceCapabilities::AnswerMediaReady(uint32_t index, const ByteBuffer& block, uint8_t* out,
                                               size_t outSize, uint32_t oldResult, uint32_t& result) const {
    uint32_t n = 0;
    CheckedCount(FormatOf(Group::MediaReady), block, n);
    // An empty block says nothing about what is loaded, so the core driver's answer stands and the
    // call still succeeds.
    if (n == 0) {
        result = oldResult;
        return S_OK;
    }
    result = n;
    size_t used = 0;
    for (uint32_t i = 0; out && i < n; ++i) {
        const size_t r = kMediaReadyHeader + size_t(i) * kMediaReadyRecord;
        CKString text = ReadName(block, r, kMediaReadyNameChars);
        const CKString media = ReadName(block, r + 128, kMediaReadyNameChars);
        // A record holds two names, 128 bytes apart. "A4" and "Plain" become "A4, Plain"; with an
        // empty second name the first stands alone.
        if (!media.IsEmpty()) text = text + u", " + media;
        if (index == 0xFFF8) {
            // The limit of 63 units matches the 64-unit slots of the other form, so a long text is
            // cut at the same place in both.
            if (!PutMultiSzEntry(out, outSize, used, text, 63)) break;
        } else {
            if (used + 128 > outSize) break;
            PutSlot(out + used, text, 64);
            used += 128;
        }
    }
    return GetCapabilityResultCode(index);
}

HRESULT MSDeviceCapabilities::AnswerResolutions(uint32_t index, const ByteBuffer& block, uint8_t* out,
                                                size_t outSize, uint32_t oldResult, uint32_t& result) const {
    uint32_t n = 0;
    CheckedCount(FormatOf(Group::Resolutions), block, n);
    auto at = [](uint32_t i) { return kResolutionHeader + size_t(i) * kResolutionRecord; };
    if (index == 0xFFF7) {
        result = n;
        // Here the records go out raw and complete, and neither the count adjustments below nor
        // the shared cell apply.
        for (uint32_t i = 0; out && i < n && (i + 1) * kResolutionRecord <= outSize; ++i)
            std::memcpy(out + i * kResolutionRecord, block.data() + at(i), kResolutionRecord);
        return S_OK;
    }
    // 200 dpi is never listed.
    const uint32_t listed = (ReadDword(block, 8) != 0 && n > 0) ? n - 1 : n;
    result = listed;
    if (m_inSpooler && !out) result = SpoolerSize(listed, oldResult, kSpoolerMinimumResolutions);
    if (m_driverInterfaceState != 2 && oldResult != kNoOldResult) result = std::max(result, oldResult);
    // Once a count has been reported, later ones can only stay equal or shrink. If the sizing call
    // said 5 and this call works out 7, the result is 5, so a buffer sized from the first answer
    // is enough.
    if (*m_resolutionCountCell != -1) result = std::min(static_cast<uint32_t>(*m_resolutionCountCell), result);
    *m_resolutionCountCell = static_cast<int32_t>(result);
    if (out && result > 0) {
        // Each resolution takes 8 bytes, and both the reported count and the output size limit how
        // many are written.
        const size_t slots = std::min<size_t>(result, outSize / 8);
        size_t written = 0;
        int32_t filler = -1;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t h = ReadDword(block, at(i) + 4), v = ReadDword(block, at(i) + 8);
            const bool isDefault = ReadDword(block, at(i)) == 0;
            // A zero in the record's first dword marks the default. Its position is kept for the
            // padding after the loop.
            if (isDefault) filler = static_cast<int32_t>(i);
            if (h == 200 || v == 200) continue;
            if (written < slots) {
                WriteDword(out + written * 8, h);
                WriteDword(out + written * 8 + 4, v);
                ++written;
            } else if (isDefault && result < listed && slots > 0) {
                // The slots are full and the default has not been written, so it takes the first
                // slot. With five listed, a limit of 3 and the default last, the caller still
                // receives the default.
                WriteDword(out, h);
                WriteDword(out + 4, v);
            }
        }
        // With no default marked, the first record is used for the padding.
        if (filler < 0 && n > 0) filler = 0;
        if (filler >= 0 && result > listed) {
            const uint32_t h = ReadDword(block, at(static_cast<uint32_t>(filler)) + 4);
            const uint32_t v = ReadDword(block, at(static_cast<uint32_t>(filler)) + 8);
            // The reported count can exceed the listed one when the core driver's answer or the
            // spooler minimum was larger. With 3 listed and 5 reported, the default is repeated
            // twice, so the extra slots do not hold unset bytes.
            for (size_t k = 0; k < result - listed && written < slots; ++k, ++written) {
                WriteDword(out + written * 8, h);
                WriteDword(out + written * 8 + 4, v);
            }
        }
    }
    return GetCapabilityResultCode(index);
}

HRESULT MSDeviceCapabilities::AnswerDevice(uint32_t index, const ByteBuffer& block, uint32_t oldResult,
                                           uint32_t& result) const {
    // A mask of the fields the block really has. Where a field's bit is clear, most cases below
    // leave the core driver's answer in place.
    const uint32_t valid = ReadDword(block, 4);
    auto field = [&](size_t offset) { return ReadDword(block, offset); };
    result = oldResult;
    switch (index) {
    case 4:
        if (valid & kDevExtents) result = field(44);
        break;
    case 5:
        if (valid & kDevExtents) result = field(40);
        break;
    case 7:
        if (valid & kDevDuplex) result = field(20);
        break;
    case 18:
        if (valid & kDevCopies) result = field(16);
        break;
    case 26:
        if (valid & kDevPrintRate) result = field(32);
        break;
    case 27:
        if (valid & kDevPrintRateUnit) {
            const uint32_t unit = field(36);
            // Maps 7700 to 1 and 7703 to 4. A unit outside that range leaves the old result.
            if (unit >= 7700 && unit <= 7703) result = unit - 7699;
        }
        break;
    case 28:
        if (valid & kDevMemory) result = field(24);
        break;
    case 31:
        if (valid & kDevPagesPerMinute) result = field(28);
        break;
    case 32:
        // Reports 1 only if both the block and the core driver say so; an old result of 0 keeps it
        // at 0. Index 0xFFFA returns the block's own value instead.
        if (valid & kDevColor) result = (field(12) != 0 && oldResult != 0) ? 1 : 0;
        break;
    // The bit itself is the answer here, so the old result is replaced even when the bit is clear.
    case 0xFFED: result = (valid & kDevTrayMapping) ? 1 : 0; break;
    case 0xFFFA:
        if (valid & kDevColor) result = field(12);
        break;
    case 0xFFFD:
        if (valid & kDevCollate) result = field(8);
        break;
    default: break;
    }
    // Succeeds for an index with no case as well; the result is then the core driver's answer.
    return S_OK;
}
