#include "complugins/kovraui/KovraUI.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/ImageableAreaDeviceCapabilities.h"
#include "complugins/kovraui/PluginObjectRegistry.h"
#include "complugins/kovraui/PrinterEvents.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "platform/com/PropSheet.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/threads/Thread.h"
#include "platform/win/DevMode.h"
#include "platform/win/Identity.h"
#include "platform/win/WinError.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/TestAutomationSupport.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/CommonConfigurationDataManager.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/User.h"
#include "workflow/WorkflowBase.h"
#include "utilitiesstaticlib/DllManagerThread.h"

namespace {

std::atomic<int32_t> g_liveObjects{0};

constexpr const char16_t* kSource = u"complugins\\kovraui\\kovraui";

void Report(const char16_t* function, const std::exception* e, bool suppress = false) noexcept {
    KovraException::DisplayExceptionMessage(false, suppress, e, CKString(kSource), 0, CKString(function),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(),
                                            CKString());
}

// This file's name as the contexts hold it, converted once.
const CKString& ContextSourceFile() {
    static const CKString file(__FILE__);
    return file;
}

// The context of a place open on the calling thread's stack for a scope,
// also while an exception unwinds. The place keeps its context for the
// program's life: the stack's entry is the one reference a pass adds.
class PlaceContext {
public:
    explicit PlaceContext(const std::shared_ptr<const ExecutionContextBase>& context)
        : m_pStack(&CurrentExecutionContextStack()), m_pContext(context.get()) {
        m_pStack->Push(context);
    }
    ~PlaceContext() { m_pStack->Remove(m_pContext); }
    PlaceContext(const PlaceContext&) = delete;
    PlaceContext& operator=(const PlaceContext&) = delete;

private:
    ExecutionContextStack* m_pStack;
    const ExecutionContextBase* m_pContext;
};

// Every call opens a context: the one of each place is made once and shared
// by every call through it (and by the exceptions that carry it).
#define KOVRAUI_CONTEXT(id, function)                                                                   \
    static const std::shared_ptr<const ExecutionContextBase> contextOfPlace =                           \
        std::make_shared<const BasicExecutionContext>(id, ContextSourceFile(), CKString(function), __LINE__, \
                                                      false, CKString());                               \
    PlaceContext context(contextOfPlace)

// The largest answer of any index: 374 paper names of 64 wide characters.
constexpr size_t kLargestAnswerBytes = 374 * 64 * sizeof(char16_t);
constexpr uint32_t kMediaTypeUnset = 0xBAADF00D;
constexpr uint16_t kInstalledPhase1Done = 4;
constexpr uint16_t kInstalledPhase2bDone = 16;

// A merged devmode is found again under the hash it was looked up with and
// under its own, when the merge changed it.
void StoreUnderBothHashes(Devmode1stLevelCache& cache, uint32_t hash, const uint8_t* out, size_t outLength) {
    cache.WriteDevmodeToCache(hash, out, outLength);
    const uint32_t after = devmodecache::ComputeDevmodeHash(out, outLength);
    if (after != hash)
        cache.WriteDevmodeToCache(after, out, outLength);
}

// What an application-side merge reads of its printer before the lookup
// (the queue's name, whether new common-configuration data waits, the
// stored device settings), kept by the thread for its next merges on the
// handle: all of it was read at or after the registry's change stamp was
// taken, so it holds while the stamp does (no write by any process since)
// and the handle is open. A merge that found new data (and so wrote) keeps
// nothing.
struct MergePrinterRecord {
    PrinterHandle printer = nullptr;
    uint64_t stamp = 0;
    CKString name;
    bool hasSettings = false;
    ByteBuffer settings;
    // The record answers the merge under way (set as each merge begins).
    bool current = false;
    // What the merge under way took from its operation's scope (a stamp of
    // 0 when it took none): while the thread stays unchanged, the stamp is
    // what PrintDriver::OperationScope::GetChangeStamp still answers.
    PrintDriver::OperationScope::Opened scope;
};

MergePrinterRecord& ThreadMergeRecord() {
    thread_local MergePrinterRecord record;
    return record;
}

// Runs a COM method's body: any exception is reported under the method's
// name (with its display suppressed when asked) and answered E_FAIL.
template <class F>
HRESULT Guarded(const char16_t* function, bool suppress, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        Report(function, &e, suppress);
    } catch (...) {
        Report(function, nullptr, suppress);
    }
    return E_FAIL;
}

HRESULT Fail(uint32_t error) {
    plat::SetLastError(error);
    return E_FAIL;
}

void WriteDword(void* buffer, uint32_t value) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// The plug-in's block of a merge's output, made from the input's block. An
// output answered from the first level is replaced as a whole, block
// included: there the block is written only as far as the devmode's hash
// reads it, and the rest of the conversion is left out. Anywhere else the
// whole block is written, at the latest when the merge ends (an exception
// included), with the same bytes as the conversion done first.
class MergeOutputBlock {
public:
    explicit MergeOutputBlock(OEMDMPARAM* param) : m_param(param) {}
    ~MergeOutputBlock() { Complete(); }
    MergeOutputBlock(const MergeOutputBlock&) = delete;
    MergeOutputBlock& operator=(const MergeOutputBlock&) = delete;

    // Converts now, or (with mayWait) keeps the conversion for later where
    // nothing before it reads or writes the output's block: the input (its
    // devmode and block) lies apart from the output devmode, and the output
    // block inside the output devmode, after its public part.
    void Begin(bool mayWait) {
        const OEMDMPARAM& p = *m_param;
        if (mayWait && p.pOEMDMIn && p.pOEMDMOut && p.cbOEMDMOut >= KDevmode::kBlockSize && p.pPublicDMOut &&
            p.pPublicDMIn) {
            const size_t total = devmodecache::DevmodeTotalSize(p.pPublicDMOut, p.cbPublicDMOut);
            const auto at = [](const void* q) { return reinterpret_cast<uintptr_t>(q); };
            const auto apart = [&](const void* a, size_t aLength, const void* b, size_t bLength) {
                return at(a) + aLength <= at(b) || at(b) + bLength <= at(a);
            };
            const uintptr_t out = at(p.pPublicDMOut), block = at(p.pOEMDMOut);
            if (total > plat::DevModeLayout::kFullSize && total <= p.cbPublicDMOut &&
                block >= out + plat::DevModeLayout::kFullSize && block + KDevmode::kBlockSize <= out + total &&
                apart(p.pPublicDMIn, p.cbPublicDMIn, p.pPublicDMOut, p.cbPublicDMOut) &&
                apart(p.pOEMDMIn, p.cbOEMDMIn, p.pPublicDMOut, p.cbPublicDMOut)) {
                m_same = KDevmode::HasSameBlockSignature(p.pOEMDMIn, p.cbOEMDMIn, p.pOEMDMOut);
                m_pending = true;
                return;
            }
        }
        KDevmode::HandleDevModeConvertAndMerge(OEMDM_MERGE, m_param);
    }
    // Writes what the devmode's hash of the output reads of the block (all
    // of it, when the hash may read further than the part written).
    void PrepareForHash() {
        if (!m_pending || m_written)
            return;
        const OEMDMPARAM& p = *m_param;
        uint8_t* out = p.pPublicDMOut;
        uint8_t* block = p.pOEMDMOut;
        const size_t offset = size_t(block - out);
        const size_t total = devmodecache::DevmodeTotalSize(out, p.cbPublicDMOut);
        const size_t hashed = devmodecache::HashedLength(total);
        // The header and the stored CRC at least.
        size_t part = std::max<size_t>(hashed > offset ? hashed - offset : 0, KDevmode::kCrcOffset + 4);
        part = std::min<size_t>(part, KDevmode::kBlockSize);
        KDevmode::WriteMergedOemDevmodePart(p.pOEMDMIn, p.cbOEMDMIn, m_same, block, 0, part);
        m_written = part;
        // Where the hash looks for the block: the candidate offsets of the
        // private area, the headers there and the CRC of the one found.
        const uintptr_t rest = reinterpret_cast<uintptr_t>(block) + part,
                        end = reinterpret_cast<uintptr_t>(block) + KDevmode::kBlockSize;
        const auto unwritten = [&](const uint8_t* q, size_t length) {
            const uintptr_t a = reinterpret_cast<uintptr_t>(q);
            return a < end && rest < a + length;
        };
        const plat::DevModeView view(out, total);
        const uint8_t* privateArea = view.PrivateArea();
        const size_t driverExtra = view.DriverExtra();
        if (!privateArea)
            return;  // nothing the hash reads
        for (size_t candidate : {KDevmode::kPostScriptCandidateOffset, KDevmode::kUnidrvCandidateOffset}) {
            if (driverExtra <= candidate + 2)
                continue;
            const uint8_t* word = privateArea + candidate;
            if (unwritten(word, 2)) {
                Complete();
                return;
            }
            const size_t where = size_t(word[0]) | size_t(word[1]) << 8;
            if (where != 0 && where + KDevmode::kBlockSize <= driverExtra &&
                (unwritten(privateArea + where, 8) || unwritten(privateArea + where + KDevmode::kCrcOffset, 4))) {
                Complete();
                return;
            }
        }
    }
    // The output was replaced as a whole: the block with it.
    void Replaced() { m_pending = false; }
    void Complete() noexcept {
        if (!m_pending)
            return;
        m_pending = false;
        const OEMDMPARAM& p = *m_param;
        KDevmode::WriteMergedOemDevmodePart(p.pOEMDMIn, p.cbOEMDMIn, m_same, p.pOEMDMOut, m_written,
                                            KDevmode::kBlockSize);
    }

private:
    OEMDMPARAM* m_param;
    bool m_pending = false;
    bool m_same = false;
    size_t m_written = 0;
};

KovraUI::KovraUI() {
    DllManagerThread::Instance().NoteObjectCreated();
    ++g_liveObjects;
}

KovraUI::~KovraUI() {
    DllManagerThread::Instance().NoteObjectReleased();
    if (m_pDriverUi)
        m_pDriverUi->Release();
    if (m_pCoreHelper)
        m_pCoreHelper->Release();
}

int32_t KovraUI::GetLiveObjectCount() noexcept { return g_liveObjects.load(); }

HRESULT KovraUI::QueryInterface(const GUID& riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPrintOemUI2 || riid == IID_IPrintOemUI) {
        *ppv = static_cast<IPrintOemUI2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

uint32_t KovraUI::AddRef() {
    ++g_liveObjects;
    return ++m_uRefCount;
}

uint32_t KovraUI::Release() {
    --g_liveObjects;
    const uint32_t count = --m_uRefCount;
    if (count == 0) {
        try {
            PluginObjectRegistry::Unregister(this);
            delete this;
        } catch (const std::exception& e) {
            Report(u"KovraUI::Release", &e);
        } catch (...) {
            Report(u"KovraUI::Release", nullptr);
        }
    }
    return count;
}

HRESULT KovraUI::GetInfo(uint32_t mode, void* buffer, uint32_t size, uint32_t* needed) {
    if (!needed)
        return Fail(plat::ERROR_INVALID_PARAMETER);
    switch (mode) {
    case OEMGI_GETSIGNATURE:
    case OEMGI_GETVERSION:
    case OEMGI_GETPUBLISHERINFO:
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
        *needed = 4;
        if (size < 4 || !buffer)
            return Fail(plat::ERROR_INSUFFICIENT_BUFFER);
        break;
    default:
        return Fail(plat::ERROR_INVALID_PARAMETER);
    }
    switch (mode) {
    case OEMGI_GETSIGNATURE:
        WriteDword(buffer, KDevmode::kSignature);
        return S_OK;
    case OEMGI_GETPUBLISHERINFO:
        *needed = 0;
        return Fail(plat::ERROR_NOT_SUPPORTED);
    default:  // the version; for the helper interfaces: IPrintCoreHelper, please
        WriteDword(buffer, 1);
        return S_OK;
    }
}

HRESULT KovraUI::DevMode(uint32_t mode, OEMDMPARAM* param) {
    if (!param)
        return S_OK;
    try {
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        if (mode == OEMDM_SIZE || mode == OEMDM_DEFAULT) {
            KDevmode::HandleDevModeSizeAndDefaults(mode, param);
        } else if (mode == OEMDM_MERGE) {
            KOVRAUI_CONTEXT(ECIE_OEMDM_MERGE, u"KovraUI::DevMode");
            if (!param->hPrinter)
                KDevmode::HandleDevModeConvertAndMerge(mode, param);  // no printer: the block alone
            else if (Printer::IsValidHandle(param->hPrinter)) {
                // The context is known before the operation begins: nothing
                // runs between the scope's stamp and the merge's use of it.
                // The scope need not ask again whether the handle is open.
                const bool inSpooler = GetDriverLoadedContext().IsSpoolerContext();
                const PrintDriver::OperationScope driverReads(param->hPrinter, true);
                MergeDevmode(param, inSpooler, driverReads.GetOpened());
            }
        } else {
            KOVRAUI_CONTEXT(ECIE_OEMDM_CONVERT, u"KovraUI::DevMode");
            if (!param->hPrinter || Printer::IsValidHandle(param->hPrinter))
                KDevmode::HandleDevModeConvertAndMerge(mode, param);
        }
    } catch (const std::exception& e) {
        Report(u"KovraUI::DevMode", &e, true);
    } catch (...) {
        Report(u"KovraUI::DevMode", nullptr, true);
    }
    return S_OK;
}

DriverLoadedContext& KovraUI::GetDriverLoadedContext() {
    if (!m_pDriverLoadedContext)
        m_pDriverLoadedContext = std::make_unique<DriverLoadedContext>();
    return *m_pDriverLoadedContext;
}

void KovraUI::MergeDevmode(OEMDMPARAM* param, bool inSpooler, const PrintDriver::OperationScope::Opened& opened) {
    CKString name;
    const CKString* printerName = &name;
    bool newConfiguration = false;
    MergePrinterRecord& record = ThreadMergeRecord();
    record.current = false;
    // The stamp the operation began under (the handle's scope, opened by
    // DevMode just now, with the handle found open before) while this
    // thread wrote nothing since.
    uint64_t stamp = 0;
    record.scope = inSpooler ? PrintDriver::OperationScope::Opened{} : opened;
    if (record.scope.stamp != 0) {
        stamp = opened.stamp;
    } else if (!inSpooler) {
        stamp = PrintDriver::OperationScope::GetChangeStamp(param->hPrinter);
    }
    if (!inSpooler && stamp != 0 && record.stamp == stamp && record.printer == param->hPrinter &&
        (opened.stamp != 0 || plat::GetPrinterHandleAccess(param->hPrinter) != 0)) {
        // Nothing written since the record was read: the same name, and
        // still no new data.
        record.current = true;
        printerName = &record.name;
    } else if (!inSpooler) {
        record.stamp = 0;
        Printer::GetPrinterName(param->hPrinter, name);
        // The key of a name the system does not key by its directory-service
        // data depends on the name alone: the thread's last one serves again.
        struct KeyMemo {
            bool valid = false;
            CKString name;
            CKString key;
        };
        thread_local KeyMemo memo;
        if (!memo.valid || memo.name != name) {
            memo.valid = false;
            memo.key = KovraUtilities::ConvertPrinterNameToRegistryKey(name, param->hPrinter);
            memo.name = name;
            memo.valid = !KovraUtilities::IsHiddenGuidPrinterName(name);
        }
        const CKString key = memo.key;
        if (CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(key)) {
            newConfiguration = true;
            Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(param->hPrinter);
            CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(key);
        }
        if (stamp != 0 && !newConfiguration && !name.IsEmpty()) {
            record.printer = param->hPrinter;
            record.stamp = stamp;
            record.name = name;
            record.hasSettings = false;
            record.settings.clear();
            record.current = true;
        }
    }
    TerminateDevmodeNames(param->pPublicDMIn, param->cbPublicDMIn);
    TerminateDevmodeNames(param->pPublicDMOut, param->cbPublicDMOut);
    // Outside the spooler the block may wait for the first level's answer
    // (nothing below reads or writes it before).
    MergeOutputBlock block(param);
    block.Begin(!inSpooler);
    // Mostly known to the operation already: no driver object is made then.
    uint16_t installation = 0;
    if (!PrintDriver::OperationScope::GetKnownInstallationState(param->hPrinter, installation))
        installation = PrintDriver().GetInstallationStateFromHandle(param->hPrinter);
    if (installation < kInstalledPhase1Done)
        return;
    const plat::DevModeView in(param->pPublicDMIn, param->cbPublicDMIn);
    plat::DevModeView out(param->pPublicDMOut, param->cbPublicDMOut);
    if (!in.IsFullSize() || !out.IsFullSize())
        return;
    if (!(in.Fields() & DM_PAPERSIZE))
        out.SetWord(plat::DevModeLayout::kPaperSize, in.Word(plat::DevModeLayout::kPaperSize));
    const bool mediaTypeSet = in.Dword(plat::DevModeLayout::kMediaType) != kMediaTypeUnset;
    const bool marked = HasDevmodeMarker(param->pPublicDMIn, param->cbPublicDMIn);
    if (!inSpooler && mediaTypeSet && !marked) {
        ApplicationSideMerge(param, *printerName, newConfiguration, block);
        return;
    }
    block.Complete();
    if (inSpooler && mediaTypeSet)
        SpoolerSideMerge(param);
    if (marked)
        SetDevmodeMarker(param->pPublicDMOut, param->cbPublicDMOut);
}

void KovraUI::ReconcilePaper(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength) {
    const plat::DevModeView src(const_cast<uint8_t*>(in), inLength);
    plat::DevModeView dst(out, outLength);
    if (!src.IsFullSize() || !dst.IsFullSize())
        return;
    const uint32_t fields = dst.Fields();
    const int16_t paper = dst.Short(plat::DevModeLayout::kPaperSize);
    if (!(fields & DM_PAPERSIZE) || (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) || paper < 1 || paper > 118)
        return;
    dst.SetWord(plat::DevModeLayout::kPaperWidth, src.Word(plat::DevModeLayout::kPaperWidth));
    dst.SetWord(plat::DevModeLayout::kPaperLength, src.Word(plat::DevModeLayout::kPaperLength));
    // Cleared, then at most 32 characters of the input's name (a name of
    // exactly 32 is left without a terminator, as the field allows). Both
    // devmodes are full-size: the field lies inside each.
    constexpr size_t kNameBytes = 2 * plat::DevModeLayout::kNameChars;
    const uint8_t* given = in + plat::DevModeLayout::kFormName;
    uint8_t* name = out + plat::DevModeLayout::kFormName;
    const uintptr_t from = reinterpret_cast<uintptr_t>(given), to = reinterpret_cast<uintptr_t>(name);
    if (from + kNameBytes <= to || to + kNameBytes <= from) {
        size_t units = 0;
        while (units < plat::DevModeLayout::kNameChars && (given[2 * units] | given[2 * units + 1]) != 0)
            ++units;
        // The field cleared whole (a fixed size: a few stores), then the name.
        std::memset(name, 0, kNameBytes);
        std::memcpy(name, given, 2 * units);
        return;
    }
    // The same field (the input is the output): cleared first, as above.
    for (size_t i = 0; i < plat::DevModeLayout::kNameChars; ++i)
        dst.SetWord(plat::DevModeLayout::kFormName + 2 * i, 0);
    for (size_t i = 0; i < plat::DevModeLayout::kNameChars; ++i) {
        const uint16_t unit = src.Word(plat::DevModeLayout::kFormName + 2 * i);
        if (unit == 0)
            break;
        dst.SetWord(plat::DevModeLayout::kFormName + 2 * i, unit);
    }
}

bool KovraUI::StampApplication(KDevmode& devmode) {
    CKString current;
    const bool named = devmode.GetStringAttribute(KDM_ATTR_APPLICATION_NAME, current);
    if (named && current != u"explorer.exe" && current != u"printui.exe" && current != u"mmc.exe")
        return false;
    CKString name, version;
    if (!Application::GetApplicationNameAndVersionForKpif(name, version))
        return false;
    devmode.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, name);
    devmode.SetStringAttribute(KDM_ATTR_APPLICATION_VERSION, version);
    return devmode.WriteAttributesToOemBlock(false);
}

bool KovraUI::CopyCachedDevmode(const std::vector<uint8_t>& cached, bool cacheable, uint8_t* out, size_t outLength) {
    const size_t total = devmodecache::DevmodeTotalSize(out, outLength);
    if (total == 0 || cached.size() != total || !cacheable)
        return false;
    std::copy(cached.begin(), cached.end(), out);
    return true;
}

bool KovraUI::CopyCachedDevmode(const std::vector<uint8_t>& cached, uint8_t* out, size_t outLength) {
    const size_t total = devmodecache::DevmodeTotalSize(out, outLength);
    if (total == 0 || cached.size() != total || !devmodecache::IsCacheableDevmode(cached.data(), cached.size(), total))
        return false;
    std::copy(cached.begin(), cached.end(), out);
    return true;
}

void KovraUI::SpoolerSideMerge(OEMDMPARAM* param) {
    ReconcilePaper(param->pPublicDMIn, param->cbPublicDMIn, param->pPublicDMOut, param->cbPublicDMOut);
    Devmode1stLevelCache cache(param->hPrinter);
    const uint32_t hash = devmodecache::ComputeDevmodeHash(param->pPublicDMOut, param->cbPublicDMOut);
    if (cache.TryToTakeMergedDevmodeFrom1stLevelCache(hash, [param](const std::vector<uint8_t>& cached, bool cacheable) {
            return CopyCachedDevmode(cached, cacheable, param->pPublicDMOut, param->cbPublicDMOut);
        }))
        return;
    // A miss: the paper is made one of the printer's forms (which needs the
    // workflow's model; without its library the paper stays as it came)
    // and the saved colour-matching method comes back.
    PrinterHandle printer = param->hPrinter;
    uint8_t* out = param->pPublicDMOut;
    const size_t outLength = param->cbPublicDMOut;
    const bool loaded = m_oTransient.LoadWorkflowForPrinter(printer);
    DataSourceProviderWithDataSources& provider = m_oTransient.GetProvider();
    m_oTransient.LoadKDevmodeFromDevmode(out, outLength);
    KDevmode& devmode = *provider.GetKDevmode();
    if (loaded) {
        ApplicationFeatureServices* services =
            m_oTransient.CreateApplicationFeatureServices(printer, out, outLength, provider.GetMSDeviceCapabilities());
        KDevmode::ReconcilePaperSizeWithForms(printer, out, outLength, services);
    }
    devmode.RestoreIcmMethod();
    StoreUnderBothHashes(cache, hash, out, outLength);
}

void KovraUI::ApplicationSideMerge(OEMDMPARAM* param, const CKString& printerName, bool newConfiguration,
                                   MergeOutputBlock& block) {
    PrinterHandle printer = param->hPrinter;
    uint8_t* out = param->pPublicDMOut;
    const size_t outLength = param->cbPublicDMOut;
    // One read of the device settings serves the colour permission and the
    // first-level cache's fingerprint; the merge's record of the printer
    // keeps it for the next merges (read now, after its stamp was taken,
    // when the record has none yet).
    MergePrinterRecord& record = ThreadMergeRecord();
    ByteBuffer read;
    const ByteBuffer* deviceSettings = &read;
    if (record.current && record.printer == printer) {
        if (!record.hasSettings) {
            record.settings = devmodecache::ReadDeviceSettings(printer);
            record.hasSettings = true;
        }
        deviceSettings = &record.settings;
    } else {
        read = devmodecache::ReadDeviceSettings(printer);
    }
    DevmodeMergeCache::RefreshColorPermission(printer, deviceSettings);
    ReconcilePaper(param->pPublicDMIn, param->cbPublicDMIn, out, outLength);
    // The operation's stamp serves the opening while the thread wrote
    // nothing since it was taken (the colour refresh may write).
    const uint64_t operationStamp =
        record.current && record.scope.stamp != 0 && record.printer == printer && record.scope.IsThreadUnchanged()
            ? record.stamp
            : 0;
    Devmode1stLevelCache cache(printer, printerName, deviceSettings, operationStamp);
    block.PrepareForHash();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(out, outLength);
    // Two pointers: the taker is held without an allocation of its own.
    if (cache.TryToTakeMergedDevmodeFrom1stLevelCache(
            hash, [param, &block](const std::vector<uint8_t>& cached, bool cacheable) {
                if (!CopyCachedDevmode(cached, cacheable, param->pPublicDMOut, param->cbPublicDMOut))
                    return false;
                block.Replaced();
                return true;
            }))
        return;
    block.Complete();

    // The wrapper's devmode is the output: what the steps below write into
    // it lands there. An output without the plug-in's block has nothing a
    // data model could merge.
    DataSourceProviderWithDataSources& provider = m_oTransient.GetProvider();
    m_oTransient.LoadKDevmodeFromDevmode(out, outLength);
    KDevmode& devmode = *provider.GetKDevmode();
    const bool loaded = devmode.HasOemBlock() && m_oTransient.LoadWorkflowForPrinter(printer);
    StampApplication(devmode);
    CKString application;
    devmode.GetStringAttribute(KDM_ATTR_APPLICATION_NAME, application);

    // The application's saved settings; a user without them merges without.
    if (loaded && !provider.GetSavedSettingsMgr()) {
        try {
            provider.CreateSavedSettingsMgr(application, printer, m_oTransient.GetWorkFlowType(), 0);
        } catch (const ExceptionUserFailure&) {
        }
    }
    SavedSettingsMgr* manager = provider.GetSavedSettingsMgr();

    // The hashes the devmode was made with, and the current ones in their
    // place.
    const uint32_t oldCommon = devmode.GetCommonConfigurationHash();
    const uint32_t oldStored = devmode.GetStoredSettingsHash();
    uint32_t currentStored = 0, currentCommon = 0;
    if (SavedSettingsHashesCount(manager) && manager->DoStoredSettingsExist()) {
        currentStored = manager->GetStoredSettingsHash();
        currentCommon = manager->GetCommonConfigurationHash();
    }
    devmode.SetDwordAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, currentCommon);
    devmode.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, currentStored);
    devmode.WriteAttributesToOemBlock(true);

    ApplicationFeatureServices* services = nullptr;
    if (loaded) {
        services = m_oTransient.CreateApplicationFeatureServices(printer, out, outLength,
                                                                 provider.GetMSDeviceCapabilities());
        m_oTransient.CreateMsFeatureManagerFromDevmode(printer, out, outLength, kMergeDevmodeKind, false, services);
    }
    if (manager) {
        const bool both = devmode.HasAttribute(KDM_ATTR_PRESENCE_FLAG);
        if (both || (currentStored != 0 && currentStored == oldStored))
            manager->SetStoredSettingsCurrent();
        if (both || (currentCommon != 0 && currentCommon == oldCommon))
            manager->SetCommonConfigurationCurrent();
    }

    // A merge cache that starts anew (a new installation or driver) gets
    // the user's default devmode first, unless new common configuration
    // data or the application's stored settings make that entry stale at
    // once.
    DevmodeMergeCache merge(printer);
    if (merge.WasInvalidated() && !newConfiguration && currentStored == 0) {
        if (ProductData* product = loaded ? m_oTransient.GetProductDataObj() : nullptr)
            provider.GetMSDeviceCapabilities()->InitializeWithProductData(printer, false, m_nPublishState,
                                                                         m_oTransient.GetWorkFlowType(), false,
                                                                         *product);
        printerevents::PrepopulateCaches(printer, &m_oTransient, &merge);
        DevmodeMergeCache::RefreshColorPermission(printer);
    }

    if (MsFeatureManager* features = loaded ? provider.GetMsFeatureManager() : nullptr) {
        ProductData* product = m_oTransient.GetProductDataObj();
        features->ValidateDefaultSource();
        features->ReconcilePaperSize();
        const uint32_t settingsHash = features->ComputeDevmodeSettingsHash(product);
        bool hit = false;
        if (!ProcessAttributeBytesForDevmodeMerge(m_oTransient, param, merge, settingsHash, hit))
            return;  // nothing merged to remember
        // The probe may have replaced the manager (a new data model).
        features = provider.GetMsFeatureManager();
        KDevmode& result = *provider.GetKDevmode();
        const uint32_t merged = features ? features->ComputeDevmodeSettingsHash(product) : 0;
        if (merged != 0 && (!hit || merged != settingsHash)) {
            // An entry made with the stored settings and configuration the
            // devmode came with answers that devmode again; one made with
            // other ones only its own result.
            const bool unchanged = result.GetStoredSettingsHash() == oldStored &&
                                   result.GetCommonConfigurationHash() == oldCommon;
            merge.WriteDevmodeToCache(unchanged ? settingsHash : 0, merged, out, outLength);
        }
    }

    StoreUnderBothHashes(cache, hash, out, outLength);
}

bool KovraUI::SavedSettingsHashesCount(const SavedSettingsMgr* manager) {
    return manager && manager->GetDriverDefaultsContext() > 1;
}

HRESULT KovraUI::PublishDriverInterface(IUnknown* driverInterface) {
    return Guarded(u"KovraUI::PublishDriverInterface", false, [&]() -> HRESULT {
        if (m_nPublishState == 0)
            m_nPublishState = 1;
        if (!driverInterface)
            return E_FAIL;
        HRESULT helperResult = S_OK;
        if (!m_pCoreHelper) {
            void* helper = nullptr;
            helperResult = driverInterface->QueryInterface(IID_IPrintCoreHelper, &helper);
            if (SUCCEEDED(helperResult) && helper) {
                m_pCoreHelper = static_cast<IPrintCoreHelper*>(helper);
                m_nPublishState = 2;
                return S_OK;
            }
            m_pCoreHelper = nullptr;
            if (m_pDriverUi)
                return helperResult;
        } else if (m_pDriverUi) {
            return S_OK;
        }
        void* driverUi = nullptr;
        if (SUCCEEDED(driverInterface->QueryInterface(IID_IPrintOemDriverUI, &driverUi)) && driverUi) {
            m_pDriverUi = static_cast<IPrintOemDriverUI*>(driverUi);
            return S_OK;
        }
        m_pDriverUi = nullptr;
        return E_FAIL;
    });
}

HRESULT KovraUI::HideStandardUI(uint32_t mode) { return mode == 1 && m_pCoreHelper ? S_OK : E_NOTIMPL; }

HRESULT KovraUI::CommonUIProp(uint32_t mode, OEMCUIPPARAM* param) {
    return Guarded(u"KovraUI::CommonUIProp", false, [&]() -> HRESULT {
        KOVRAUI_CONTEXT(ECIE_COMMON_UI_PROP, u"KovraUI::CommonUIProp");
        if (!param)
            return E_FAIL;
        if (!param->pOEMOptItems) {
            // The sizing call: the plug-in adds no items of its own.
            m_pCommonUiParam = param;
            param->cOEMOptItems = 0;
            return S_OK;
        }
        OPTITEM* items = param->pDrvOptItems;
        const uint32_t count = items ? param->cDrvOptItems : 0;
        if (mode == OEMCUIP_DOCPROP) {
            if (OperatingSystem::GetCurrentOS() == OperatingSystem::OS_WIN2000) {
                static const uint16_t kHiddenNames[] = {419, 454, 459, 471, 450, 423};
                for (uint32_t i = 0; i < count; ++i) {
                    OPTITEM& item = items[i];
                    const bool listed =
                        IsResourceName(item.pName) &&
                        std::find(std::begin(kHiddenNames), std::end(kHiddenNames), ResourceNameId(item.pName)) !=
                            std::end(kHiddenNames);
                    if (item.DMPubID != 0 || listed)
                        item.Flags = OPTIF_HIDE;
                }
            } else {
                for (uint32_t i = 0; i < count; ++i)
                    if (items[i].DMPubID != DMPUB_FORMNAME)
                        items[i].Flags |= OPTIF_HIDE;
            }
            return S_OK;
        }
        bool hideAll = false;
        for (uint32_t i = 0; i < count && !hideAll; ++i)
            hideAll = items[i].pName && !IsResourceName(items[i].pName) &&
                      CKString(items[i].pName).CompareNoCase(u"#HIDE_DEV_SET_TAB#") == 0;
        if (hideAll)
            for (uint32_t i = 0; i < count; ++i)
                items[i].Flags = OPTIF_HIDE;
        return S_OK;
    });
}

HRESULT KovraUI::DeviceCapabilitiesW(void* poemuiobj, void* printer, const char16_t* device, uint16_t capability,
                                     void* output, uint8_t* devmode, void* oemDevmode, uint32_t lastResult,
                                     uint32_t* result) {
    // The print system's call record says how large the caller's output and
    // devmode are. A caller outside one (the core driver itself) owns a whole
    // devmode and room for the largest answer.
    const plat::DeviceCapabilitiesCall* call = plat::GetCurrentDeviceCapabilitiesCall();
    size_t devmodeSize = 0;
    if (devmode)
        devmodeSize = call ? call->devmodeSize : devmodecache::DevmodeTotalSize(devmode, SIZE_MAX / 2);
    size_t outputSize = 0;
    if (output)
        outputSize = call ? call->outputSize : kLargestAnswerBytes;
    return DeviceCapabilitiesWithSizes(poemuiobj, printer, device, capability, output, outputSize, devmode,
                                       devmodeSize, oemDevmode, lastResult, result);
}

namespace {

bool IsModelAnsweredCapability(uint32_t capability) {
    switch (capability) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 12: case 13: case 14: case 16: case 18:
    case 22: case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 34: case 35:
    case 0xFFED: case 0xFFF0: case 0xFFF1:
        return true;
    default:
        return capability >= 0xFFF5 && capability <= 0xFFFD;
    }
}

}  // namespace

HRESULT KovraUI::DeviceCapabilitiesWithSizes(void* poemuiobj, void* printer, const char16_t* device,
                                             uint16_t capability, void* output, size_t outputSize,
                                             uint8_t* devmode, size_t devmodeSize, void* oemDevmode,
                                             uint32_t lastResult, uint32_t* result) {
    try {
        KOVRAUI_CONTEXT(ECIE_DEVICE_CAPABILITIES, u"KovraUI::DeviceCapabilitiesW");
        if (!result)
            return E_POINTER;
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        TerminateDevmodeNames(devmode, devmodeSize);
        const bool alwaysReady = capability == 1 || capability == 22 ||
                                 capability == ImageableAreaDeviceCapabilities::kIndex;
        const bool installed = PrintDriver().GetInstallationStateFromHandle(printer) >= kInstalledPhase2bDone &&
                               Printer::TestPrinterHandle(printer);
        const bool ready = alwaysReady || installed;
        *result = lastResult;
        if (!ready) {
            if (output)
                return E_NOTIMPL;
            switch (capability) {
            case 2: case 3: case 16:
                *result = MSDeviceCapabilities::kSpoolerMinimumPapers;
                return S_OK;
            case 6: case 12: case 29: case 34: case 35:
                *result = MSDeviceCapabilities::kSpoolerMinimumBins;
                return S_OK;
            default:
                return E_NOTIMPL;
            }
        }
        if (capability == ImageableAreaDeviceCapabilities::kIndex)
            return ImageableAreaDeviceCapabilities::GetImageableArea(printer, devmode, devmodeSize, output,
                                                                     outputSize, result);
        if (!IsModelAnsweredCapability(capability))
            return S_OK;
        MSDeviceCapabilities& caps = *m_oTransient.GetProvider().GetMSDeviceCapabilities();
        // On an installed queue a failed cached answer ends the query;
        // without any capability caches (E_NOTIMPL) the handler answers from
        // the devmode, as it does for the indexes answered always (DC_FIELDS,
        // DC_COLLATE) before the installation.
        if (installed) {
            const HRESULT setup =
                printerevents::SetupForDeviceCapabilitiesCollection(printer, caps, capability, m_nPublishState);
            if (setup != S_OK && setup != E_NOTIMPL)
                return setup;
        }
        uint32_t answer = lastResult;
        const HRESULT hr = caps.DeviceCapabilitiesHandler(poemuiobj, printer, device, capability, output, outputSize,
                                                          devmode, devmodeSize, oemDevmode, lastResult, answer);
        *result = answer;
        return hr;
    } catch (const std::exception& e) {
        Report(u"KovraUI::DeviceCapabilitiesW", &e, OperatingSystem::IsThreadWithLowPermissions());
    } catch (...) {
        Report(u"KovraUI::DeviceCapabilitiesW", nullptr, OperatingSystem::IsThreadWithLowPermissions());
    }
    return E_FAIL;
}

HRESULT KovraUI::DriverEvent(uint32_t, uint32_t, uint8_t*, intptr_t) {
    RevertToPrinterSelfWrapper self;
    self.RemoveImpersonationToken();
    ProductData::DeleteOrphanedProductDataFolders();
    return S_OK;
}

HRESULT KovraUI::QueryJobAttributes(void* printer, uint8_t* devmode, uint32_t level, uint8_t* output) {
    return Guarded(u"KovraUI::QueryJobAttributes", false, [&]() -> HRESULT {
        KOVRAUI_CONTEXT(ECIE_QUERY_JOB_ATTRIBUTES, u"KovraUI::QueryJobAttributes");
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        const size_t devmodeSize = devmode ? devmodecache::DevmodeTotalSize(devmode, SIZE_MAX / 2) : 0;
        if (!devmode || devmodeSize == 0)
            return E_FAIL;
        KDevmode reader(devmode, devmodeSize, true);
        MSDeviceCapabilities& caps = *m_oTransient.GetProvider().GetMSDeviceCapabilities();
        caps.Initialize(printer, false, m_nPublishState, 1, false);
        // The private capability 0xFFFD: 1 when the driver makes the copies
        // and the collation for this devmode.
        const DriverCopiesQuery driverCopies = [&] {
            uint32_t answer = 0;
            return SUCCEEDED(caps.DeviceCapabilitiesHandler(nullptr, printer, nullptr, 0xFFFD, nullptr, 0, devmode,
                                                            devmodeSize, nullptr, 0, answer)) &&
                   answer == 1;
        };
        LayoutFeatureManager layout;
        return layout.QueryJobAttributes(printer, level, output, reader, driverCopies, devmode, devmodeSize);
    });
}

void KovraUI::PublishDevmode(void* printer, const uint8_t* devmode, size_t length, int32_t event) {
    try {
        KOVRAUI_CONTEXT(ECIE_PUBLISH_DEVMODE, u"KovraUI::PublishDevmode");
        const size_t total = devmodecache::DevmodeTotalSize(devmode, length);
        if (total == 0)
            return;
        CKString name;
        if (!Printer::GetPrinterName(printer, name))
            return;
        plat::PrinterInfo info;
        info.devMode.assign(devmode, devmode + total);
        if (event == 3) {
            KDevmode marked(info.devMode.data(), info.devMode.size(), false);
            marked.SetDwordAttribute(KDM_ATTR_PRESENCE_FLAG, 1);
            marked.WriteAttributesToOemBlock(false);
        }
        if (event == 1 || event == 9) {
            Printer user(name, false);
            user.SetPrinterInfo(9, info, 0);
        }
        if (event == 10500 || event == 3) {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            Printer global(name, true);
            global.SetPrinterInfo(8, info, 0);
        }
    } catch (const std::exception& e) {
        Report(u"KovraUI::PublishDevmode", &e, true);
    } catch (...) {
        Report(u"KovraUI::PublishDevmode", nullptr, true);
    }
}

namespace {

std::atomic<uint32_t> g_installationPollMs{1000};
constexpr int kInstallationPolls = 31;

intptr_t SetResultOf(intptr_t lParam) {
    const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    return set ? set->Result : 0;
}

void* PrinterOfSheet(const PROPSHEETUI_INFO& info) {
    const auto* param = reinterpret_cast<const OEMUIPSPARAM*>(info.lParamInit);
    return param ? param->hPrinter : nullptr;
}

uint32_t FlagsOfSheet(const PROPSHEETUI_INFO& info) {
    const auto* param = reinterpret_cast<const OEMUIPSPARAM*>(info.lParamInit);
    return param ? param->dwFlags : 0;
}

}  // namespace

void KovraUI::SetInstallationPollForTests(uint32_t milliseconds) noexcept {
    g_installationPollMs = milliseconds;
    printerevents::SetInstallationPollForTests(milliseconds);
}

void KovraUI::AwaitInstallation(void* printer) {
    PrintDriver driver;
    const uint16_t state = driver.GetInstallationStateFromHandle(printer);
    if (state == PrintDriver::kInstallNo) {
        // An administrator's sheets finish the installation themselves.
        CKString name;
        if (User(u"PrinterDriver").IsThreadRunningAsAdmin() && Printer::GetPrinterName(printer, name)) {
            WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
            printerevents::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(name, printerevents::kForceInstall);
        }
        return;
    }
    for (int poll = 0; poll < kInstallationPolls &&
                       driver.GetInstallationStateFromHandle(printer) == PrintDriver::kInstallPhase1Started;
         ++poll)
        plat::Sleep(g_installationPollMs.load());
    printerevents::ProcessPendingDcpUpdates(printer);
}

bool KovraUI::LoadPersistentWorkflow(void* printer) {
    if (!m_pPersistentWorkflow)
        m_pPersistentWorkflow = std::make_unique<WorkflowObject>();
    return m_pPersistentWorkflow->LoadWorkflowForPrinter(printer);
}

void KovraUI::DeleteStandardPages(const PROPSHEETUI_INFO& info) {
    if (!info.pfnComPropSheet)
        return;
    const auto lowered = [](ComPropSheetHandle h, uintptr_t by) {
        const uintptr_t v = reinterpret_cast<uintptr_t>(h);
        return (v & ~uintptr_t(0xFFFF)) | ((v - by) & 0xFFFF);
    };
    info.pfnComPropSheet(reinterpret_cast<ComPropSheetHandle>(lowered(info.hComPropSheet, 2)),
                         CPSFUNC_DELETE_HCOMPROPSHEET, intptr_t(lowered(info.hComPropSheet, 1)), 0);
}

HRESULT KovraUI::DocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) {
    return Guarded(u"KovraUI::DocumentPropertySheets", false, [&]() -> HRESULT {
        KOVRAUI_CONTEXT(ECIE_DOCUMENT_PROPERTY_SHEETS, u"KovraUI::DocumentPropertySheets");
        if (!info || info->Version != PROPSHEETUI_INFO_VERSION)
            return Fail(plat::ERROR_INVALID_PARAMETER);
        void* printer = PrinterOfSheet(*info);
        HRESULT hr = S_OK;
        intptr_t result = 0;
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            AwaitInstallation(printer);
            if (!LoadPersistentWorkflow(printer)) {
                hr = E_FAIL;
                break;
            }
            KOVRAUI_CONTEXT(ECIE_DOCPROP_INIT_WITH_WORKFLOW, u"KovraUI::DocumentPropertySheets");
            m_pPersistentWorkflow->SetUserPrivileges((FlagsOfSheet(*info) & DM_NOPERMISSION) != 0);
            // The data sources of the sheets (application feature services,
            // saved settings, device capabilities) come with the persistent
            // workflow wrapper; the workflow builds its model itself.
            if (m_pPersistentWorkflow->GetWorkflowPtr()->OnDocumentPropertySheets(info, lParam) < 0) {
                hr = E_FAIL;
                break;
            }
            if (!m_pCoreHelper)
                DeleteStandardPages(*info);
            break;
        }
        case PROPSHEETUI_REASON_DESTROY:
            // Writing the sheets' devmode into the merge cache and the
            // printer-event closing work come with the persistent wrapper and
            // the printer-event code.
            TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled();
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            result = SetResultOf(lParam);
            break;
        default:
            break;
        }
        info->Result = result;
        return hr;
    });
}

HRESULT KovraUI::DevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam) {
    return Guarded(u"KovraUI::DevicePropertySheets", false, [&]() -> HRESULT {
        KOVRAUI_CONTEXT(ECIE_DEVICE_PROPERTY_SHEETS, u"KovraUI::DevicePropertySheets");
        if (!info || info->Version != PROPSHEETUI_INFO_VERSION)
            return Fail(plat::ERROR_INVALID_PARAMETER);
        void* printer = PrinterOfSheet(*info);
        const bool valid = Printer::IsValidHandle(printer);
        HRESULT hr = S_OK;
        intptr_t result = 0;
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            AwaitInstallation(printer);
            if (!valid || PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup) == 0) {
                hr = E_FAIL;
                break;
            }
            if (!LoadPersistentWorkflow(printer)) {
                hr = E_FAIL;
                break;
            }
            KOVRAUI_CONTEXT(ECIE_DEVPROP_INIT_WITH_WORKFLOW, u"KovraUI::DevicePropertySheets");
            m_pPersistentWorkflow->SetUserPrivileges((FlagsOfSheet(*info) & 1) != 0);
            if (m_pPersistentWorkflow->GetWorkflowPtr()->OnDevicePropertySheets(info, lParam) < 0) {
                hr = E_FAIL;
                break;
            }
            TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled();
            break;
        }
        case PROPSHEETUI_REASON_DESTROY:
            if (valid) {
                Printer(printer).RepublishInformation();
                TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled();
            }
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            if (valid)
                result = SetResultOf(lParam);
            break;
        default:
            break;
        }
        info->Result = result;
        return hr;
    });
}

// ---- reserved slots
HRESULT KovraUI::DevQueryPrintEx(void*, void*, uint8_t*, void*) { return E_NOTIMPL; }
HRESULT KovraUI::QueryColorProfile(void*, void*, uint8_t*, void*, uint32_t, void*, uint32_t*, uint8_t*) {
    return E_NOTIMPL;
}
HRESULT KovraUI::FontInstallerDlgProc(void*, uint32_t, uintptr_t, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::UpdateExternalFonts(void*, void*, const char16_t*) { return E_NOTIMPL; }
HRESULT KovraUI::DocumentEvent(void* printer, void* hdc, int32_t escape, uint32_t inSize, void* in, uint32_t outSize,
                               void* out, int32_t* result) {
    if (!m_pDocumentEvents)
        m_pDocumentEvents = std::make_unique<DocumentEvents>(*this, &m_oTransient);
    return m_pDocumentEvents->DocumentEvent(printer, static_cast<HDC>(hdc), escape, inSize, in, outSize, out, result);
}
