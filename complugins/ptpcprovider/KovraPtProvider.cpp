/*
 * Translates between print tickets, devmodes and print capabilities for one printer, behind a COM
 * provider interface. BindPrinter has to come first: it stores the printer handle, reads the
 * driver flags, loads the workflow source, sets up the cache and builds the ordered translator
 * list. The three conversions then share one path: check the document, try the cache, and on a
 * miss bring the data model up to date, run the translators in order and offer the result to the
 * cache. Model, cache and saved devmode are shared under m_oLock, and the model belongs to the
 * thread that built it.
 */
#include "complugins/ptpcprovider/KovraPtProvider.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "complugins/devcaps/MsCachedDeviceCapabilities.h"
#include "complugins/ptpcprovider/PtPcCacheItems.h"
#include "complugins/ptpcprovider/PtPcJobTranslators.h"
#include "complugins/ptpcprovider/PtPcPageTranslators.h"
#include "complugins/ptpcprovider/WorkflowDataModelSource.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

// Guards the function-local static in Factory(). Factory() hands out a bare reference and takes no
// lock itself, so a caller must hold g_factoryLock for as long as it reads, replaces or calls the
// factory.
std::mutex g_factoryLock;
PtPcDataModelSourceFactory& Factory() {
    static PtPcDataModelSourceFactory factory;
    return factory;
}

// Reports an exception that left a COM method and answers E_FAIL.
HRESULT Report(const char16_t* method, const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"KovraPtProvider.cpp"), __LINE__,
                                            CKString(method), nullptr, nullptr, CKString(method), CKString(method));
    return E_FAIL;
}

// Keeps C++ exceptions from crossing the COM boundary. Whatever the body throws, the caller sees
// E_FAIL: a bad_alloc does not become E_OUTOFMEMORY, and the code given to KOVRA_THROW_COM is not
// passed on. A body that wants a specific HRESULT to reach the caller must return it instead of
// throwing.
template <class F>
HRESULT Guard(const char16_t* method, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc& e) {
        return Report(method, &e);
    } catch (const std::exception& e) {
        return Report(method, &e);
    } catch (...) {
        return Report(method, nullptr);
    }
}

// dmSize + dmDriverExtra of a devmode inside size bytes; 0 when it is not
// a full-size devmode that lies inside them.
size_t TotalDevmodeSize(const uint8_t* devmode, size_t size) noexcept {
    // The buffer may be larger than the devmode in it. With dmSize 220 and dmDriverExtra 1000 in a
    // 2000-byte buffer the answer is 1220, and the callers compare and copy that many bytes, not
    // 2000. The const_cast only satisfies the view's constructor; nothing is written here.
    plat::DevModeView view(const_cast<uint8_t*>(devmode), size);
    return view.IsFullSize() ? size_t(view.Size()) + view.DriverExtra() : 0;
}

constexpr int32_t kFeaturePrinterProductUid = 543;
constexpr uint32_t kJobDataNameValue = 1024;
constexpr uint32_t kJobDataItemPrintCoreHelper = 40;
constexpr uint32_t kJobDataItemProcessId = 41;

// The cache's answer to the last conversion of this thread (diagnostics).
thread_local std::string t_lastCacheOutcome;

void NoteCacheHit() { t_lastCacheOutcome = "hit"; }

// rank: what the write answered (negative: not written).
void NoteCacheWrite(int32_t rank, PtPcProviderCache& cache, PtPcProviderCache::ItemType type) {
    // Two conditions must hold before the text says "written": the write answered a rank of zero
    // or more, and the cache allows at least one entry of this type. With a limit of 0 the outcome
    // is "miss (not written)" whatever the rank.
    if (rank >= 0 && cache.GetMaxCacheEntriesForType(type) > 0)
        t_lastCacheOutcome = "miss (written " + PtPcProviderCache::GetPtpcCacheRegValueName(type, 1).ToUtf8() + ")";
    else
        t_lastCacheOutcome = "miss (not written)";
}

constexpr const char16_t* kUnwantedGpdFeatures[] = {u"JobKvrHalftone", u"JobKvrEdgeToEdge",
                                                     u"JobKvrTrueTypeFontDlOption"};
constexpr const char16_t* kGpdCustomCallbacks[] = {
    u"JobKOVRA_JOB_SETUP_BEGIN",       u"JobKOVRA_JOB_SETUP_END",         u"DocumentKOVRA_DOC_BEGIN",
    u"DocumentKOVRA_DOC_SETUP_END",    u"PageKOVRA_PAGE_SETUP_BEGIN",     u"PageKOVRA_PAGE_SETUP_END",
    u"PageKOVRA_PAGE_FINISH_BEGIN",    u"PageKOVRA_PAGE_FINISH_END",      u"DocumentKOVRA_DOC_FINISH_BEGIN",
    u"DocumentKOVRA_DOC_FINISH_END",   u"JobKOVRA_JOB_FINISH_BEGIN",      u"JobKOVRA_JOB_FINISH_END"};

// The ticket's paper in microns from its "PageMediaSize" option; false
// when the ticket names none with both extents.
bool TicketPaperSizeInMicrons(PrintTicketXmlDocument& ticket, int32_t& width, int32_t& height) {
    CKString psk;
    XmlDomElement feature;
    if (!ticket.IsValid() || FAILED(ticket.GetKeywordsNsPrefix(psk)) ||
        ticket.GetFeatureNode(psk, u"PageMediaSize", feature) != S_OK)
        return false;
    // Only the first option counts, since a ticket states one choice per feature. The extents are
    // read one after the other, so a false answer can still leave width changed; orientation is
    // therefore looked up only after a true answer.
    std::vector<XmlDomElement> options;
    ticket.GetChildOptionNodes(feature, options);
    return !options.empty() &&
           ticket.GetChildScoredPropertyValueAsInteger(options.front(), u"MediaSizeWidth", width) == S_OK &&
           ticket.GetChildScoredPropertyValueAsInteger(options.front(), u"MediaSizeHeight", height) == S_OK;
}

}  // namespace

// Answers null when memory runs out, because of the nothrow new. The cast goes through the same
// base class that QueryInterface uses for IUnknown, so both hand out the same identity pointer.
extern "C" IUnknown* CreateKovraPtProvider() {
    return static_cast<IPrintOemPrintTicketProvider*>(new (std::nothrow) KovraPtProvider());
}

// A new factory takes effect the next time a provider creates its source, that is at BindPrinter
// or after a thread change; a source already in use stays. An empty factory brings back the
// built-in WorkflowDataModelSource.
void KovraPtProvider::SetDataModelSourceFactory(PtPcDataModelSourceFactory factory) {
    std::lock_guard<std::mutex> lock(g_factoryLock);
    Factory() = std::move(factory);
}

KovraPtProvider::KovraPtProvider() = default;
// Gives back the one reference that PublishPrintTicketHelperInterface obtained through
// QueryInterface.
KovraPtProvider::~KovraPtProvider() {
    if (m_pCoreHelper)
        m_pCoreHelper->Release();
}

// ---------------------------------------------------------------- IUnknown

HRESULT KovraPtProvider::QueryInterface(const GUID& riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPrintOemPrintTicketProvider) {
        *ppv = static_cast<IPrintOemPrintTicketProvider*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

uint32_t KovraPtProvider::AddRef() { return static_cast<uint32_t>(++m_nRefCount); }

uint32_t KovraPtProvider::Release() {
    // The count is kept in a local because the object, and m_nRefCount with it, may be gone after
    // the delete below. Reading the member again for the return value would touch freed memory.
    const int32_t count = --m_nRefCount;
    if (count == 0) {
        try {
            delete this;
        } catch (...) {
            Report(u"KovraPtProvider::Release", nullptr);
        }
    }
    return static_cast<uint32_t>(count);
}

// ---------------------------------------------------------------- binding

HRESULT KovraPtProvider::GetSupportedVersions(void*, int32_t** versions, int32_t* count) {
    // On success the caller owns the one-element array and frees it with CoTaskMemFree. On
    // E_OUTOFMEMORY the count is set to 0 so that nobody walks a null array.
    if (!versions || !count)
        return E_INVALIDARG;
    *versions = static_cast<int32_t*>(CoTaskMemAlloc(sizeof(int32_t)));
    if (!*versions) {
        *count = 0;
        return E_OUTOFMEMORY;
    }
    (*versions)[0] = 1;
    *count = 1;
    return S_OK;
}

HRESULT KovraPtProvider::BindPrinter(void* printer, int32_t version, int32_t* options, int32_t* namespaceCount,
                                     BSTR** namespaces) {
    if (!options || !namespaceCount || !namespaces || !printer)
        return E_INVALIDARG;
    *namespaceCount = 0;
    *namespaces = nullptr;
    if (version != 1)
        return E_VERSION_NOT_SUPPORTED;
    // The order of these steps matters. The printer handle is stored first because the steps after
    // it use it. The helper is published to the job data only here, so it must have been handed
    // over before the bind to get there. The translators come last, when the source and the cache
    // are in place.
    return Guard(u"KovraPtProvider::BindPrinter", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        m_hPrinter = printer;
        PublishPrintCoreHelperToJobData();
        PrintDriver driver;
        m_uPdlFlags = driver.GetDriverCapability(m_hPrinter, PrintDriver::kPdlGroup);
        m_uBaseDriverCapabilities = driver.GetDriverCapability(m_hPrinter, PrintDriver::kBaseTypeGroup);
        CreateOrRecreateWorkflowInstanceAndPtPcCache();
        *options = 0;
        HRESULT result = S_OK;
        if (m_uPdlFlags & ptpc::kPdlFlagXmlJobTicket) {
            // Both the array and the string pass to the caller, who frees them with CoTaskMemFree
            // and SysFreeString. The string is allocated only when the array was, so a failure
            // leaves at most the array to free. The out parameters are set only once both exist;
            // until then they keep the 0 and null from above.
            auto* list = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
            BSTR uri = list ? SysAllocString(ptxml::kUserKeywordsUri) : nullptr;
            if (list && uri) {
                list[0] = uri;
                *namespaces = list;
                *namespaceCount = 1;
            } else {
                CoTaskMemFree(list);
                result = E_OUTOFMEMORY;
            }
        }
        CreateTranslators();
        return result;
    });
}

void KovraPtProvider::PublishPrintCoreHelperToJobData() {
    // For the rendering side of an application's job: item 40 the print-core
    // interface (the whole pointer), item 41 the process id.
    if (!m_pCoreHelper || !Printer::IsValidHandle(m_hPrinter) || !DriverLoadedContext().IsApplicationOrSplWow64Context())
        return;
    VirtualizedPDevJobDataMgr jobData(VirtualizedPDevJobDataMgr::kNoDeviceContext, m_hPrinter, kJobDataNameValue);
    // The bytes stored are those of the pointer variable itself, 8 in a 64-bit process and 4 in a
    // 32-bit one, not the object behind it. The address means something only inside this process,
    // which is why the process id is stored next to it.
    const IPrintCoreHelper* helper = m_pCoreHelper;
    jobData.SetBinaryValue(kJobDataItemPrintCoreHelper,
                           ByteBuffer(reinterpret_cast<const uint8_t*>(&helper), sizeof helper));
    jobData.SetDwordValue(kJobDataItemProcessId, static_cast<uint32_t>(::getpid()));
}

void KovraPtProvider::CreateTranslators() {
    // A later translator sees, and may replace, what an earlier one wrote.
    m_vTranslators.clear();
    // Each conversion walks this list from front to back. The list is rebuilt only at BindPrinter,
    // while a thread change replaces the source and the model underneath it. A translator must
    // therefore ask its host for product data or feature services on each use; a pointer kept from
    // an earlier call could refer to a destroyed source.
    m_vTranslators.push_back(std::make_unique<PtPcJobSimpleSecurePrint>(this));
    m_vTranslators.push_back(std::make_unique<PtPcJobCopiesAllDocuments>(this));
    m_vTranslators.push_back(std::make_unique<PtPcCollate>(this));
    m_vTranslators.push_back(std::make_unique<PtPcJobDuplexAllDocumentsContiguously>(this));
    m_vTranslators.push_back(std::make_unique<PtPcJobKovraKpifJobTicket>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageColorFeatures>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageInputBin>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageOrientation>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageResolution>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageOutputQuality>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageMediaType>(this));
    m_vTranslators.push_back(std::make_unique<PtPcPageMediaSize>(this));
    m_vTranslators.push_back(std::make_unique<PcPageImageableSize>(this));
    m_vTranslators.push_back(std::make_unique<PtPcStaple>(this));
    m_vTranslators.push_back(std::make_unique<PtPcJobNUpAllDocumentsContiguously>(this));
}

void KovraPtProvider::CreateOrRecreateWorkflowInstanceAndPtPcCache() {
    // The feature services come from the source, so this pointer is cleared before the source goes
    // away; otherwise it would dangle. A null pointer here is also what makes
    // InitializeOrReInitializeDataModel build a model on its next call.
    m_pFeatureServices = nullptr;
    // The page sizes belong to the thread that uses them, as the model does.
    m_pPageSizes.reset();
    m_uBuilderThreadSerial = 0;
    m_pSource.reset();
    {
        // The factory runs while the lock is held, and std::mutex is not recursive. A factory must
        // therefore not call SetDataModelSourceFactory, or it would deadlock.
        std::lock_guard<std::mutex> lock(g_factoryLock);
        m_pSource = Factory() ? Factory()() : std::make_unique<WorkflowDataModelSource>();
    }
    // A failed load is not reported here. It shows up later, when
    // InitializeOrReInitializeDataModel finds that no workflow is loaded and throws. The cache is
    // set up after the load because it takes the product data from the source.
    if (m_pSource)
        m_pSource->LoadWorkflowForPrinter(m_hPrinter);
    m_oCache.InitializeOrReinitialize(m_hPrinter, m_pCoreHelper, m_pSource ? m_pSource->GetProductData() : nullptr);
}

HRESULT KovraPtProvider::PublishPrintTicketHelperInterface(IUnknown* helper) {
    if (!helper)
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::PublishPrintTicketHelperInterface", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        // The first helper wins: once one is held, later calls answer S_OK and change nothing, so
        // the single Release in the destructor stays balanced.
        if (m_pCoreHelper)
            return S_OK;
        void* found = nullptr;
        const HRESULT hr = helper->QueryInterface(IID_IPrintCoreHelper, &found);
        m_pCoreHelper = SUCCEEDED(hr) ? static_cast<IPrintCoreHelper*>(found) : nullptr;
        // A helper without the print-core interface is accepted. m_pCoreHelper stays null, and the
        // job data step then skips its work. Other failures go back to the caller.
        return hr == E_NOINTERFACE ? S_OK : hr;
    });
}

HRESULT KovraPtProvider::QueryDeviceDefaultNamespace(BSTR* namespaceUri) {
    if (!namespaceUri)
        return E_INVALIDARG;
    // Depends on the flags that BindPrinter read, and uses the same flag that decides whether
    // BindPrinter reports a private namespace, so the two answers agree.
    if (!(m_uPdlFlags & ptpc::kPdlFlagXmlJobTicket))
        return E_NOTIMPL;
    *namespaceUri = SysAllocString(ptxml::kUserKeywordsUri);
    return *namespaceUri ? S_OK : E_OUTOFMEMORY;
}

HRESULT KovraPtProvider::ExpandIntentOptions(IXMLDOMDocument2* ticket) { return ticket ? S_OK : E_INVALIDARG; }

// ---------------------------------------------------------------- translator host

CKString KovraPtProvider::LoadProductString(uint32_t id) {
    ProductData* product = GetProductData();
    return product ? ProductStringLoader(product).LoadStringW(id) : CKString();
}

CKString KovraPtProvider::LoadProductStringForValue(int32_t valueEnum) {
    ProductData* product = GetProductData();
    return product ? ProductStringLoader(product).GetStringForValue(valueEnum) : CKString();
}

ProductData* KovraPtProvider::GetProductData() { return m_pSource ? m_pSource->GetProductData() : nullptr; }

bool KovraPtProvider::IsKovraPocketTransitDriver() {
    return m_hPrinter && Printer(m_hPrinter).IsKovraPocketTransitDriver();
}

void KovraPtProvider::GetInputBins(std::vector<std::pair<uint16_t, int32_t>>& bins, std::vector<CKString>& names) {
    bins.clear();
    names.clear();
    if (!m_hPrinter)
        return;
    // The cached records: bin number (WORD), tray value (DWORD at 4) and a
    // NUL-padded name of 24 UTF-16 units at 8.
    std::vector<MSDeviceCapabilities::BinRecordBytes> records;
    MsCachedDeviceCapabilities capabilities(nullptr, 0);
    if (FAILED(capabilities.GetInputBins(m_hPrinter, records)))
        return;
    for (const MSDeviceCapabilities::BinRecordBytes& r : records) {
        // The numbers are put together byte by byte, low byte first, so neither the alignment of
        // the record nor the byte order of the machine matters. Bytes 0x0F 0x01 give bin 0x010F,
        // which is 271.
        const uint16_t bin = static_cast<uint16_t>(r[0] | (r[1] << 8));
        const uint32_t tray = static_cast<uint32_t>(r[4]) | (static_cast<uint32_t>(r[5]) << 8) |
                              (static_cast<uint32_t>(r[6]) << 16) | (static_cast<uint32_t>(r[7]) << 24);
        std::u16string name;
        // The name ends at the first NUL or after 24 units, so a name that fills its field needs
        // no terminator. The field spans bytes 8 to 55 of the record. The two output lists grow
        // together, and entry i of one belongs to entry i of the other.
        for (size_t i = 0; i < devcaps::kBinNameChars; ++i) {
            const char16_t unit = static_cast<char16_t>(r[8 + 2 * i] | (r[9 + 2 * i] << 8));
            if (unit == 0)
                break;
            name.push_back(unit);
        }
        bins.emplace_back(bin, static_cast<int32_t>(tray));
        names.emplace_back(CKString(name));
    }
}

namespace {

// A KDevmode over a copy of the devmode's bytes (null: none), for the
// capability data a devmode may carry.
struct DevmodeCopy {
    // A null view leaves kdm empty, and Get() then answers null, which the callers pass on as "no
    // devmode". Members are destroyed in reverse order of declaration, so kdm goes before the
    // bytes it was built over; keep bytes declared first.
    explicit DevmodeCopy(plat::DevModeView devmode) {
        if (devmode.IsNull())
            return;
        bytes.assign(devmode.Bytes(), devmode.Bytes() + devmode.Length());
        kdm = std::make_unique<KDevmode>(bytes.data(), bytes.size(), false);
    }
    KDevmode* Get() const noexcept { return kdm.get(); }
    std::vector<uint8_t> bytes;
    std::unique_ptr<KDevmode> kdm;
};

// Reads at most chars little-endian UTF-16 units and stops early at a NUL. The caller must supply
// 2 * chars readable bytes, for example 128 bytes for a 64-unit media name.
CKString NameField(const uint8_t* at, size_t chars) {
    std::u16string name;
    for (size_t i = 0; i < chars; ++i) {
        const char16_t unit = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
        if (unit == 0)
            break;
        name.push_back(unit);
    }
    return CKString(name);
}

// The shifts are done on unsigned values, because shifting a high byte into the sign bit of an int
// is a trap; the cast to signed comes last. Bytes 58 02 00 00 (hex) give 600, and FF FF FF FF
// gives -1.
int32_t Int32At(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

}  // namespace

void KovraPtProvider::GetPaperRecords(plat::DevModeView devmode, std::vector<FormsInfoRec>& papers) {
    papers.clear();
    if (!m_hPrinter)
        return;
    DevmodeCopy copy(devmode);
    std::vector<MSDeviceCapabilities::PaperRecordBytes> records;
    // The copy is declared before this object and so outlives it, which matters because its
    // KDevmode is passed in by pointer. On failure the list stays empty, as it was cleared at the
    // top.
    MsCachedDeviceCapabilities capabilities(copy.Get(), 0);
    if (FAILED(capabilities.GetPaperDatabase(m_hPrinter, records)))
        return;
    for (const MSDeviceCapabilities::PaperRecordBytes& r : records)
        papers.push_back(FormsInfoRec::FromBytes(r.data()));
}

void KovraPtProvider::GetResolutions(plat::DevModeView devmode, std::vector<Resolution>& resolutions) {
    resolutions.clear();
    if (!m_hPrinter)
        return;
    // A leading kind, x and y resolutions, a name of 32 UTF-16 units.
    DevmodeCopy copy(devmode);
    std::vector<MSDeviceCapabilities::ResolutionRecordBytes> records;
    MsCachedDeviceCapabilities capabilities(copy.Get(), 0);
    if (FAILED(capabilities.GetResolutions(m_hPrinter, records)))
        return;
    for (const MSDeviceCapabilities::ResolutionRecordBytes& r : records)
        resolutions.push_back({Int32At(r.data() + 4), Int32At(r.data() + 8),
                               NameField(r.data() + 12, devcaps::kResolutionTextChars)});
}

void KovraPtProvider::GetMediaTypes(std::vector<std::pair<uint16_t, CKString>>& types) {
    types.clear();
    if (!m_hPrinter)
        return;
    // The media numbers (DC_MEDIATYPES, 4 bytes each) and their names
    // (DC_MEDIATYPENAMES, 64 units each) of the printer's cached group.
    constexpr uint32_t kDcMediaTypeNames = 34, kDcMediaTypes = 35;
    MSDeviceCapabilities capabilities;
    capabilities.Initialize(m_hPrinter, false, 0, 0, false);
    // The first query passes no buffer and only asks for the number of entries. That count sizes
    // both buffers below, and the limit of 4096 keeps an implausible answer from causing a huge
    // allocation.
    uint32_t count = 0;
    if (FAILED(capabilities.GetCachedDeviceCapabilities(nullptr, m_hPrinter, nullptr, kDcMediaTypes, nullptr, 0,
                                                        static_cast<KDevmode*>(nullptr), nullptr, 0, count)) ||
        count == 0 || count > 4096)
        return;
    std::vector<uint8_t> numbers(size_t(count) * 4), names(size_t(count) * 128);
    uint32_t got = 0, gotNames = 0;
    if (FAILED(capabilities.GetCachedDeviceCapabilities(nullptr, m_hPrinter, nullptr, kDcMediaTypes, numbers.data(),
                                                        numbers.size(), static_cast<KDevmode*>(nullptr), nullptr, 0,
                                                        got)) ||
        FAILED(capabilities.GetCachedDeviceCapabilities(nullptr, m_hPrinter, nullptr, kDcMediaTypeNames, names.data(),
                                                        names.size(), static_cast<KDevmode*>(nullptr), nullptr, 0,
                                                        gotNames)))
        return;
    // The later queries may answer another count than the first one. The smallest of the three
    // keeps the loop inside both buffers and pairs each number with a name that was really
    // delivered: with 10, 10 and 9 it yields 9 types.
    const uint32_t n = std::min({count, got, gotNames});
    for (uint32_t i = 0; i < n; ++i)
        types.emplace_back(static_cast<uint16_t>(Int32At(numbers.data() + 4 * i)), NameField(names.data() + 128 * i, 64));
}

ApplicationFeatureServicesBase* KovraPtProvider::GetApplicationFeatureServices() {
    return m_pSource ? m_pSource->GetApplicationFeatureServices() : nullptr;
}

// Does not answer null: without feature services, or when they have no dictionary, it creates a
// fallback on first use and keeps it. The caller owns neither one. Both can go away when the
// source is recreated, so the pointer should not be stored across conversions.
PageSizeDictionary* KovraPtProvider::GetPageSizeDictionary() {
    if (ApplicationFeatureServicesBase* services = GetApplicationFeatureServices())
        if (PageSizeDictionary* dictionary = services->GetPageSizeDictionary(true))
            return dictionary;
    if (!m_pPageSizes)
        m_pPageSizes = std::make_unique<PageSizeDictionary>(nullptr, true);
    return m_pPageSizes.get();
}

int32_t KovraPtProvider::QueryDeviceCapability(uint16_t index, plat::DevModeView devmode) {
    CKString name;
    if (!m_hPrinter || !Printer::GetPrinterName(m_hPrinter, name))
        return -1;
    // Passing no output buffer makes this a question for a count or a plain value. The caller's
    // devmode influences only this first attempt; the cached lookup further down is asked without
    // one.
    const int32_t answer = plat::DeviceCapabilitiesW(name.View(), u"", index, nullptr, 0,
                                                     devmode.IsNull() ? nullptr : devmode.Bytes(),
                                                     devmode.IsNull() ? 0 : devmode.Length());
    if (answer >= 0)
        return answer;
    // No driver module to ask: the printer's cached capability groups.
    MSDeviceCapabilities capabilities;
    capabilities.Initialize(m_hPrinter, false, 0, 0, false);
    uint32_t result = 0;
    if (FAILED(capabilities.GetCachedDeviceCapabilities(nullptr, m_hPrinter, nullptr, index, nullptr, 0,
                                                        static_cast<KDevmode*>(nullptr), nullptr, 0, result)))
        return -1;
    return static_cast<int32_t>(result);
}

void KovraPtProvider::GetPaperImageableMarginsInMicrons(const FormsInfoRec& paper, int32_t margins[4]) {
    // The margins of the paper's page-size entry (left, top, right, bottom),
    // else the dictionary's defaults.
    Dimension m[4];
    PageSizeDictionary* dictionary = GetPageSizeDictionary();
    const ValueId value(static_cast<DataModelIds::tagValueEnum>(paper.mediaSizeValue));
    // A size value of 0 means the paper has no entry to look up. Exists is asked before
    // GetPageSizeEntryRef, which returns a reference and so has no way to say "not found".
    if (paper.mediaSizeValue != 0 && dictionary->Exists(value))
        dictionary->GetPageSizeEntryRef(value).GetMargins(m[0], m[1], m[2], m[3]);
    else
        dictionary->GetDefaultMargins(m[0], m[1], m[2], m[3]);
    for (int i = 0; i < 4; ++i)
        margins[i] = m[i].GetValue(Dimension::UNITS_1000THS_OF_MMS).GetLongValue(0.499999);
}

bool KovraPtProvider::IsColorDevice() {
    ProductData* product = GetProductData();
    return product && product->IsColorCapable();
}

bool KovraPtProvider::IsWcsSupported() { return m_hPrinter && PrintDriver().IsWcsSupported(m_hPrinter); }

uint64_t KovraPtProvider::GetDriverCapability(uint64_t mask) {
    return m_hPrinter ? PrintDriver().GetDriverCapability(m_hPrinter, mask) : 0;
}

int32_t KovraPtProvider::GetMaximumCopies(plat::DevModeView) {
    // The printer's own limit arrives with the spooler's device-capability
    // queries; until then the public devmode's copy field allows 32767.
    return 32767;
}

// ---------------------------------------------------------------- data model

FeatureServices* KovraPtProvider::InitializeOrReInitializeDataModel(const uint8_t* devmode, size_t size) {
    // A model is used only on the thread that built it. A call from another thread drops the
    // source, the model and the cache set-up and starts again. The saved devmode is cleared as
    // well, so a call without a devmode reads the user's default afresh instead of taking over the
    // other thread's settings.
    if (m_pFeatureServices && DataModelPool::GetCallingThreadSerial() != m_uBuilderThreadSerial) {
        CreateOrRecreateWorkflowInstanceAndPtPcCache();
        m_oSavedDevmode.clear();
    }
    const size_t total = devmode ? TotalDevmodeSize(devmode, size) : 0;
    if (devmode && total == 0)
        KOVRA_THROW_COM(E_INVALIDARG, "KovraPtProvider: devmode shorter than 220 bytes or than its sizes say");
    if (!m_pSource || !m_pSource->IsWorkflowLoaded())
        KOVRA_THROW_COM(E_FAIL, "KovraPtProvider: no workflow is loaded");
    const size_t saved = m_oSavedDevmode.size() > plat::DevModeLayout::kFullSize
                             ? TotalDevmodeSize(m_oSavedDevmode.data(), m_oSavedDevmode.size())
                             : 0;
    bool changed = false;
    // No devmode means "use what is already there". CompletePrintCapabilities calls it this way,
    // so after a conversion it describes the settings of that conversion. Only when nothing usable
    // is saved is the user's default loaded, or failing that the public defaults.
    if (!devmode) {
        if (saved == 0) {
            KDevmode& kdm = m_pSource->GetKDevmode();
            const plat::DevModeView view =
                kdm.LoadFromUserDefaultDevmode(m_hPrinter, false) ? kdm.GetPublicDevmode() : plat::DevModeView();
            const size_t userDefault = view.IsNull() ? 0 : TotalDevmodeSize(view.Bytes(), view.Length());
            if (userDefault) {
                m_oSavedDevmode.setWithLpbyte(view.Bytes(), userDefault);
            } else {
                // A queue without a stored default: the public defaults.
                m_oSavedDevmode = ByteBuffer(plat::DevModeLayout::kFullSize, 0);
                plat::DevModeView::InitializeFullSize(m_oSavedDevmode.getLpbyte(), 0);
                KDevmode::SetDefaultPaper(plat::DevModeView(m_oSavedDevmode.getLpbyte(), m_oSavedDevmode.size()));
            }
            changed = true;
        }
    } else if (total != saved || std::memcmp(devmode, m_oSavedDevmode.data(), total) != 0) {
        // Reached when the size or the bytes differ. The sizes are compared first, so memcmp runs
        // only when both sides hold total bytes. An identical devmode leaves changed false and
        // spares the model a reinitialization.
        m_oSavedDevmode.setWithLpbyte(devmode, total);
        changed = true;
    }
    // A missing model is built in full, and the thread serial is recorded with it for the check at
    // the top. An existing model is only reinitialized, and only if the devmode changed. So three
    // calls on one thread with devmodes A, A, B cost one build and one reinitialization.
    if (!m_pFeatureServices) {
        m_pFeatureServices = m_pSource->BuildDataModel(m_oSavedDevmode);
        m_uBuilderThreadSerial = DataModelPool::GetCallingThreadSerial();
        ++m_nBuilds;
    } else if (changed) {
        m_pSource->ReinitializeDataModel(m_oSavedDevmode);
        ++m_nReinitializations;
    }
    if (!m_pFeatureServices)
        KOVRA_THROW_COM(E_FAIL, "KovraPtProvider: the data model could not be built");
    return m_pFeatureServices;
}

// ---------------------------------------------------------------- conversions

HRESULT KovraPtProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, uint32_t devmodeSize,
                                                     uint8_t* devmode, uint32_t, void*) {
    if (devmodeSize == 0 || !devmode || !ticket)
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::ConvertPrintTicketToDevMode", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        PrintTicketXmlDocument pt(ticket);
        if (!pt.IsValid() || pt.CheckDocumentBounds() != S_OK)
            return E_FAIL;
        const size_t total = TotalDevmodeSize(devmode, devmodeSize);
        ByteBuffer cached;
        t_lastCacheOutcome.clear();
        // The cached devmode must suit the size of the caller's devmode, because total bytes are
        // copied from it. A hit returns before the model is touched, so neither the model nor
        // m_oSavedDevmode reflects this ticket afterwards.
        if (total && m_oCache.TryToGetDevmodeFromCache(ticket, cached) && ptpc::IsUsableDevmodeItem(cached, total)) {
            std::memcpy(devmode, cached.data(), total);
            NoteCacheHit();
            return S_OK;
        }
        pt.DebugDumpXmlToFileInTempDirectory(u"InputToConvertPrintTicketToDevMode");
        // A devmode snapshot of this product embedded in the ticket seeds the
        // model when it has the caller's size; otherwise the caller's devmode.
        ByteBuffer snapshot;
        // The tests run from left to right, so the product check, which has to load the snapshot,
        // happens only when its size already matches. If any test fails, the caller's own devmode
        // seeds the model.
        const bool seedWithSnapshot = SUCCEEDED(pt.GetDevmodeFromPrintTicket(snapshot)) && snapshot.size() == total &&
                                      IsSnapshotOfThisProduct(snapshot);
        InitializeOrReInitializeDataModel(seedWithSnapshot ? snapshot.data() : devmode,
                                          seedWithSnapshot ? snapshot.size() : devmodeSize);
        const plat::DevModeView view(devmode, devmodeSize);
        for (auto& t : m_vTranslators)
            t->ConvertPrintTicketToDevmode(pt, view);
        // The model's data is first written into the source's devmode and only then read out as
        // bytes; the other way round would return the state from before the update. The bytes
        // replace the caller's buffer only if they are exactly total long. Otherwise the buffer
        // keeps what the translators put there.
        m_pSource->UpdateDevmodeWithDataModelData();
        const ByteBuffer written = m_pSource->GetDevmodeBytes();
        if (written.size() == total)
            std::memcpy(devmode, written.data(), total);
        // Remembers the result as the devmode the model now stands for. If the caller passes it
        // back unchanged, the next call finds equal bytes and does not reinitialize the model.
        m_oSavedDevmode.setWithLpbyte(devmode, total);
        NoteCacheWrite(m_oCache.WriteDevmodeToCache(ticket, m_oSavedDevmode), m_oCache,
                       PtPcProviderCache::eItemTypeDevmode);
        return S_OK;
    });
}

HRESULT KovraPtProvider::ConvertPrintTicketStringToDevMode(const CKString& ticket, uint32_t devmodeSize,
                                                           uint8_t* devmode) {
    if (devmodeSize == 0 || !devmode || ticket.IsEmpty())
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::ConvertPrintTicketStringToDevMode", [&]() -> HRESULT {
        ptxml::ComPtr<IXMLDOMDocument2> document(PtXmlDomDocument::Create());
        if (!document)
            return E_OUTOFMEMORY;
        // loadXML can return a success code for text that does not parse, so the loaded flag is
        // checked as well as the HRESULT. The root element must then be a PrintTicket, which turns
        // away other well-formed XML before any conversion starts.
        const plat::ScopedBstr text(ticket.View());
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (!text.get() || FAILED(document->loadXML(text.get(), &loaded)) || loaded != VARIANT_TRUE)
            return E_FAIL;
        const PrintTicketXmlDocument pt(document.get());
        if (!pt.IsValid() || !pt.IsFrameworkElement(pt.GetRootElement(), u"PrintTicket"))
            return E_FAIL;
        return ConvertPrintTicketToDevMode(document.get(), devmodeSize, devmode, 0, nullptr);
    });
}

std::unique_ptr<AttributeBytesIndexedList> KovraPtProvider::CreateDataModelDataAttributeBytesIndexedList(
    KDevmode& devmode) {
    if (!devmode.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES))
        return nullptr;
    return std::make_unique<AttributeBytesIndexedList>(devmode.GetAttributeBytesIndexedListRef());
}

bool KovraPtProvider::IsSnapshotOfThisProduct(const ByteBuffer& snapshot) {
    ProductData* product = GetProductData();
    if (!product)
        return false;
    // The load works on a copy, so the snapshot stays as it was and can still seed the model
    // afterwards.
    ByteBuffer copy = snapshot;
    KDevmode kdm;
    if (!kdm.LoadFromDevmode(copy.getLpbyte(), copy.size(), true))
        return false;
    // The product is recognised by the unique id stored among the devmode's persistent attributes.
    // A devmode without those attributes gives no list. The found flag keeps a missing id from
    // passing as an empty one that happens to match.
    std::unique_ptr<AttributeBytesIndexedList> list = CreateDataModelDataAttributeBytesIndexedList(kdm);
    bool found = false;
    const CKString id = list ? list->GetStringValue(AttributeBytesFeatureId(kFeaturePrinterProductUid), &found) : CKString();
    return found && id == product->GetPrinterProductUniqueId();
}

HRESULT KovraPtProvider::ConvertDevModeToPrintTicket(uint32_t devmodeSize, uint8_t* devmode, uint32_t, void*,
                                                     IXMLDOMDocument2* ticket) {
    if (devmodeSize == 0 || !devmode || !ticket)
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::ConvertDevModeToPrintTicket", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        PrintTicketXmlDocument pt(ticket);
        if (!pt.IsValid() || pt.CheckDocumentBounds() != S_OK)
            return E_FAIL;
        pt.DebugDumpXmlToFileInTempDirectory(u"BeforeConvertDevModeToPrintTicket");
        const plat::DevModeView view(devmode, devmodeSize);
        ByteBuffer cached;
        t_lastCacheOutcome.clear();
        // A hit needs both a cache entry and a successful load of its XML into the caller's
        // document. If the load fails, the code goes on as for a miss and fills the ticket from
        // the model.
        if (m_oCache.TryToGetPrintTicketFromCache(view, cached) && ptpc::LoadXmlItemIntoDocument(cached, ticket)) {
            pt.SetProcessingInstructionsEncodingUtf8();
            pt.DebugDumpXmlToFileInTempDirectory(u"AfterConvertDevModeToPrintTicket_(CacheHit)");
            NoteCacheHit();
            return S_OK;
        }
        InitializeOrReInitializeDataModel(devmode, devmodeSize);
        // The callback and unwanted features are removed before the translators run, so the
        // translators work on the reduced ticket. The results of both removals are ignored: a node
        // that cannot be removed does not stop the conversion.
        DeleteFeatureNodesForGpdCustomCallbacks(pt);
        DeleteFeatureNodesForUnwantedGpdFeatures(pt);
        KDevmode& kdm = m_pSource->GetKDevmode();
        for (auto& t : m_vTranslators)
            t->ConvertDevmodeToPrintTicket(pt, kdm);
        pt.DebugDumpXmlToFileInTempDirectory(u"AfterConvertDevModeToPrintTicket_(CacheMiss)");
        NoteCacheWrite(m_oCache.WritePrintTicketXmlToCache(view, ticket), m_oCache,
                       PtPcProviderCache::eItemTypePrintTicket);
        return S_OK;
    });
}

uint32_t KovraPtProvider::PrintCapabilitiesKey(int32_t widthMicrons, int32_t heightMicrons,
                                               const CKString& orientation, bool customSizeRemoved) noexcept {
    // Height goes in the upper 16 bits and width in the lower, both in tenths of a millimetre. A
    // paper of 210000 x 297000 microns gives 2100 and 2970, so the key is 0x0B9A0834. Sizes that
    // differ by less than a tenth of a millimetre can share a key.
    uint32_t key = (static_cast<uint32_t>(heightMicrons / 100) & 0xFFFF) << 16 |
                   (static_cast<uint32_t>(widthMicrons / 100) & 0xFFFF);
    // Without a paper size the key stays 0 and the orientation is left out. Otherwise the hash of
    // the size seeds the hash of the orientation text, whose length is doubled because it is
    // counted in bytes.
    if (key != 0 && !orientation.IsEmpty()) {
        const uint32_t seed = Hash32::GetHash32(&key, sizeof key);
        key = Hash32::AddToHash32(seed, orientation.c_str(), static_cast<size_t>(orientation.GetLength()) * 2);
    }
    // Documents with and without the custom size must not share a cache entry, so the second kind
    // uses the complement: 0x0B9A0834 becomes 0xF465F7CB.
    return customSizeRemoved ? ~key : key;
}

HRESULT KovraPtProvider::CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::CompletePrintCapabilities", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        PrintCapabilitiesXmlDocument pc(capabilities);
        PrintTicketXmlDocument pt(ticket);
        // The ticket is optional here. An invalid one is accepted and simply yields no paper size
        // or orientation, while a valid one must also pass the bounds check. The capabilities
        // document has to pass both tests.
        if (!pc.IsValid() || pc.CheckDocumentBounds() != S_OK || (pt.IsValid() && pt.CheckDocumentBounds() != S_OK))
            return E_FAIL;
        int32_t width = 0, height = 0;
        CKString orientation, prefix;
        if (TicketPaperSizeInMicrons(pt, width, height) &&
            pt.GetFeatureOption(ptpc::kPageOrientation, orientation, prefix) != S_OK)
            orientation.Empty();
        const uint32_t key = PrintCapabilitiesKey(
            width, height, orientation, Application::DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml());
        ByteBuffer cached;
        t_lastCacheOutcome.clear();
        if (m_oCache.TryToGetPrintCapabilitiesFromCache(key, cached) &&
            ptpc::LoadXmlItemIntoDocument(cached, capabilities)) {
            pc.SetProcessingInstructionsEncodingUtf8();
            pc.DebugDumpXmlToFileInTempDirectory(u"AfterCompletePrintCapabilities_(CacheHit)");
            NoteCacheHit();
            return S_OK;
        }
        InitializeOrReInitializeDataModel(nullptr, 0);
        DeleteFeatureNodesForGpdCustomCallbacks(pc);
        DeleteFeatureNodesForUnwantedGpdFeatures(pc);
        // The call stands to the left of the ||, so each translator still runs after an earlier
        // one has failed. With the operands swapped, the first failure would skip the rest. A
        // failure does not change the S_OK below, but it passes -1 as the rank and keeps the
        // incomplete document out of the cache.
        bool failed = false;
        for (auto& t : m_vTranslators)
            failed = FAILED(t->UpdatePrintCapabilities(pc, pt, plat::DevModeView())) || failed;
        pc.DebugDumpXmlToFileInTempDirectory(u"AfterCompletePrintCapabilities_(CacheMiss)");
        NoteCacheWrite(failed ? -1 : m_oCache.WritePrintCapabilitiesXmlToCache(key, capabilities), m_oCache,
                       PtPcProviderCache::eItemTypePrintCapabilities);
        return S_OK;
    });
}

HRESULT KovraPtProvider::CombineValidationResult(HRESULT soFar, HRESULT next) noexcept {
    // S_OK and S_PT_NO_CONFLICT never replace an earlier result, and the first failure sticks.
    // Starting from S_PT_NO_CONFLICT, the results S_OK, another success code X, S_OK and E_FAIL
    // lead to S_PT_NO_CONFLICT, X, X and E_FAIL.
    if (next != S_OK && next != S_PT_NO_CONFLICT && !FAILED(soFar))
        return next;
    return soFar;
}

HRESULT KovraPtProvider::ValidatePrintTicket(IXMLDOMDocument2* ticket) {
    if (!ticket)
        return E_INVALIDARG;
    return Guard(u"KovraPtProvider::ValidatePrintTicket", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> lock(m_oLock);
        PrintTicketXmlDocument pt(ticket);
        if (!pt.IsValid() || pt.CheckDocumentBounds() != S_OK)
            return E_FAIL;
        pt.DebugDumpXmlToFileInTempDirectory(u"BeforeValidatePrintTicket");
        HRESULT result = S_PT_NO_CONFLICT;
        // Translators read the model that exists; validation builds none.
        if (m_pFeatureServices && DataModelPool::GetCallingThreadSerial() == m_uBuilderThreadSerial)
            for (auto& t : m_vTranslators)
                result = CombineValidationResult(result, t->ValidatePrintTicket(pt));
        pt.DebugDumpXmlToFileInTempDirectory(u"AfterValidatePrintTicket");
        return result;
    });
}

HRESULT KovraPtProvider::DeleteNamedFeatures(PrintSchemaXmlDocument& document, const char16_t* const* names,
                                             size_t count) {
    // Does nothing unless the lowest bit of the base driver capabilities read at BindPrinter is
    // set. The names are looked up under the user-keywords prefix, so a document without that
    // prefix ends the work with the lookup's error.
    if (!(m_uBaseDriverCapabilities & 1))
        return S_OK;
    CKString kk;
    HRESULT last = document.GetUserKeywordsNsPrefix(kk);
    if (FAILED(last))
        return last;
    last = S_OK;
    for (size_t i = 0; i < count; ++i) {
        // A failed deletion does not end the loop; the remaining names are still tried, and the
        // last failure is the one returned.
        const HRESULT hr = document.DeleteFeatureNodeIfExists(kk, names[i]);
        if (FAILED(hr))
            last = hr;
    }
    return last;
}

HRESULT KovraPtProvider::DeleteFeatureNodesForUnwantedGpdFeatures(PrintSchemaXmlDocument& document) {
    return DeleteNamedFeatures(document, kUnwantedGpdFeatures, std::size(kUnwantedGpdFeatures));
}

HRESULT KovraPtProvider::DeleteFeatureNodesForGpdCustomCallbacks(PrintSchemaXmlDocument& document) {
    return DeleteNamedFeatures(document, kGpdCustomCallbacks, std::size(kGpdCustomCallbacks));
}

// The pointer leads into this thread's own string and stays usable only until the next conversion
// on the same thread changes it, so copy the text to keep it. It is empty before the first
// conversion, and also after one that threw once the outcome had been cleared.
extern "C" const char* KovraPtProviderLastCacheOutcome() { return t_lastCacheOutcome.c_str(); }
