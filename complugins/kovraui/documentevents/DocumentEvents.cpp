#include "complugins/kovraui/documentevents/DocumentEvents.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/WorkflowObjectWithReusableDataModelLock.h"
#include "complugins/kovraui/documentevents/JobSetUp.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "platform/threads/Thread.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/Spooler.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/RegistryKey.h"
#include "platform/com/ComMemory.h"
#include "utilitiesstaticlib/DllDelayLoader.h"
#include "utilitiesstaticlib/DllManagerThread.h"
#include "workflow/WorkflowBase.h"

namespace {

constexpr const char16_t* kSource = u"complugins/kovraui/documentevent";
constexpr uint64_t kXpsDriverBits = 0x4 | 0x8;
constexpr int kInstallationPolls = 31;
constexpr size_t kFullPublicDevmode = plat::DevModeLayout::kFullSize;  // 220
constexpr uint16_t kAttributeDefaultSource = 11;
constexpr int32_t kEcoFeature = 798, kEcoCountersOn = 9780;
// The workflow type the feature manager of a job's devmode is made for.
constexpr int32_t kJobDevmodeKind = 5;
// The devmode's saved-settings name (the application's) and the attribute
// that, when present, keeps the job from its saved settings.
constexpr uint16_t kAttributeSavedSettingsName = 2, kAttributeNoSavedSettings = 6;
constexpr uint32_t kRegistryReadWrite = 0x2001F;

std::atomic<uint32_t> g_installationPollMs{1000};

std::mutex g_converterLock;
docevents::PrintTicketConverter g_converter;

void Report(const std::exception* e) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(kSource), 0, CKString(u"KovraUI::DocumentEvent"),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), CKString());
}

[[noreturn]] void ThrowInvalid(const char16_t* why) {
    throw ExceptionInvalidArgument(CKString(why), CKString(kSource), __LINE__,
                                   CKString(u"KovraUI::AllocateNewDevmodeConvertAndMergeForDocEvent"),
                                   KovraException::GetThreadContextStack());
}

// dmSize + dmDriverExtra of a devmode whose public part is whole; 0 otherwise.
size_t TotalSize(const uint8_t* devmode) {
    if (!devmode)
        return 0;
    const plat::DevModeView view(const_cast<uint8_t*>(devmode), kFullPublicDevmode);
    const size_t size = view.Word(plat::DevModeLayout::kSize);
    if (size < kFullPublicDevmode)
        return 0;
    return size + view.Word(plat::DevModeLayout::kDriverExtra);
}

// The devmode pointer an input points to.
uint8_t* PointedDevmode(uint32_t inSize, const void* in) {
    if (!in || inSize < sizeof(uint8_t*))
        return nullptr;
    uint8_t* devmode = nullptr;
    std::memcpy(&devmode, in, sizeof(devmode));
    return devmode;
}

// The installation state; bit 0 (never installed) counts only when the
// printer records a state: a queue that never ran the printer events (as
// the print system's stand-in makes them) counts as installed.
uint16_t InstallationState(PrinterHandle printer) {
    PrintDriver driver;
    const uint16_t state = driver.GetInstallationStateFromHandle(printer);
    if (state != PrintDriver::kInstallNo)
        return state;
    uint32_t type = 0, needed = 0;
    const uint32_t rc = plat::GetPrinterDataEx(printer, plat::kPrinterDriverDataKey, u"kInstallCompleted", &type,
                                               nullptr, 0, &needed);
    return rc == plat::ERROR_FILE_NOT_FOUND ? uint16_t(PrintDriver::kInstallCompleted) : state;
}

// dmDefaultSource kept as attribute 11 of the devmode's block. The block is
// parsed through the devmode caches: the merge hands out the same block for
// each job of the same settings.
void KeepDefaultSource(uint8_t* devmode, size_t size) {
    KDevmode reader(devmode, size, true);
    const uint16_t source = plat::DevModeView(devmode, size).Word(plat::DevModeLayout::kDefaultSource);
    const uint8_t bytes[2] = {uint8_t(source), uint8_t(source >> 8)};
    if (reader.SetAttribute(kAttributeDefaultSource, ByteBuffer(bytes, 2)))
        reader.WriteAttributesToOemBlock(true);
}

// A remote session keeps the session it last cleaned up after in the
// user's base key; in a new one the per-printer keys and files of printers
// that are gone are removed (a remote session's printers come and go with
// it). Registry failures only skip the step.
void CleanUpAfterANewRemoteSession() {
    if (!OperatingSystem::IsTerminalServicesOrCitrixSession() || OperatingSystem::IsRdpTerminalServicesConsoleSession())
        return;
    const int32_t session = OperatingSystem::GetTerminalServicesSessionId();
    try {
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER,
                                                         User::GetUserBasePathFromRegistry(false), kRegistryReadWrite);
        if (key.GetLongValue(CKString(u"GC_TS_Session"), -1) == session)
            return;
        ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix();
        key.SetLongValue(CKString(u"GC_TS_Session"), session);
    } catch (const KovraException&) {
        // the clean-up waits for the next document
    }
}

VirtualizedPDevJobDataMgr XpsRecord(PrinterHandle printer) {
    return VirtualizedPDevJobDataMgr(docevent::XpsPrintPathContext(), printer, VirtualizedPDevJobDataMgr::kXpsPdlFlag,
                                     0u);
}

bool EqualsNoCase(const char16_t* name, std::u16string_view wanted) {
    if (!name)
        return false;
    size_t i = 0;
    for (; name[i] && i < wanted.size(); ++i) {
        char16_t a = name[i], b = wanted[i];
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b - u'A' + u'a');
        if (a != b)
            return false;
    }
    return i == wanted.size() && !name[i];
}

// The properties of a collection, none when the collection is absent.
template <class F>
void ForEachProperty(const PrintPropertiesCollection* properties, F&& visit) {
    if (!properties || !properties->propertiesCollection)
        return;
    for (uint32_t i = 0; i < properties->numberOfProperties; ++i)
        visit(properties->propertiesCollection[i]);
}

// Text of a string property, bounded.
CKString PropertyText(const PrintNamedProperty& p) {
    if (p.propertyValue.ePropertyType != kPropertyTypeString || !p.propertyValue.value.propertyString)
        return CKString();
    const char16_t* s = p.propertyValue.value.propertyString;
    size_t n = 0;
    while (n < 32768 && s[n])
        ++n;
    return CKString(std::u16string(s, n));
}

// Whether the ticket's bytes read as UTF-8: a byte-order mark, or an XML
// declaration naming UTF-8 or no encoding at all.
bool ReadsAsUtf8(const uint8_t* bytes, size_t size) {
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return true;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (text.rfind("<?xml", 0) != 0)
        return true;
    const size_t end = text.find("?>");
    std::string declaration(text.substr(0, end == std::string_view::npos ? std::min<size_t>(size, 256) : end));
    std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    const size_t encoding = declaration.find("encoding");
    if (encoding == std::string::npos)
        return true;
    const size_t quote = declaration.find_first_of("\"'", encoding);
    if (quote == std::string::npos)
        return true;
    const size_t close = declaration.find(declaration[quote], quote + 1);
    const std::string name = declaration.substr(quote + 1, close == std::string::npos ? std::string::npos
                                                                                      : close - quote - 1);
    return name == "utf-8" || name == "utf8";
}

// The print-schema helper's conversion: the print-ticket provider library's
// (loaded the first time a job carries a ticket); false when it fails.
bool ConvertTicketThroughProvider(PrinterHandle printer, const CKString& ticket, std::vector<uint8_t>& devmode) {
    using Convert = HRESULT (*)(void*, const char16_t*, uint32_t, uint8_t**, uint32_t*);
    try {
        auto convert = reinterpret_cast<Convert>(DllDelayLoader::Instance().GetSiblingEntryPoint(
            "libticketsvc.so", "KovraGetDevmodeFromPrintTicketString"));
        uint8_t* block = nullptr;
        uint32_t size = 0;
        if (!convert || FAILED(convert(printer, ticket.c_str(), uint32_t(ticket.GetLength()), &block, &size)))
            return false;
        devmode.assign(block, block + size);
        CoTaskMemFree(block);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

// The conversion of a ticket: the one set for the process, else the
// print-schema helper's.
bool ConvertTicket(PrinterHandle printer, const CKString& ticket, std::vector<uint8_t>& devmode) {
    docevents::PrintTicketConverter converter;
    {
        std::lock_guard<std::mutex> lock(g_converterLock);
        converter = g_converter;
    }
    return converter ? converter(printer, ticket, devmode) : ConvertTicketThroughProvider(printer, ticket, devmode);
}

}  // namespace

namespace docevents {

int32_t AnswerQueryFilter(void* out, uint32_t outSize, const uint32_t* codes, uint32_t count) {
    if (!out || outSize < kDocEventFilterHeaderSize)
        return -2;
    auto* filter = static_cast<DOCEVENT_FILTER*>(out);
    if (filter->cElementsAllocated < count) {
        filter->cElementsNeeded = count;
        return -2;
    }
    // The output must really hold what the filter claims.
    if ((outSize - kDocEventFilterHeaderSize) / sizeof(uint32_t) < count)
        return -2;
    std::memcpy(filter->aDocEventCall, codes, count * sizeof(uint32_t));
    filter->cElementsReturned = count;
    return 1;
}

CKString DecodePrintTicket(const uint8_t* bytes, size_t size) {
    const uint8_t* end = bytes + size;
    const uint8_t* start = std::find(bytes, end, uint8_t('<'));
    // A byte-order mark before the '<' still says how to read the rest.
    const bool bom = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    const size_t rest = size_t(end - start);
    if (bom || ReadsAsUtf8(start, rest))
        return CKString(plat::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(start), rest)));
    return CKString(AnsiCodePage::Decode(reinterpret_cast<const char*>(start), rest));
}

XpsJobIdentity ReadXpsJobIdentity(const PrintPropertiesCollection* properties) {
    XpsJobIdentity identity;
    ForEachProperty(properties, [&](const PrintNamedProperty& p) {
        if (EqualsNoCase(p.propertyName, u"JobIdentifier")) {
            if (p.propertyValue.ePropertyType == kPropertyTypeInt32)
                identity.jobId = static_cast<uint32_t>(p.propertyValue.value.propertyInt32);
            else if (p.propertyValue.ePropertyType == kPropertyTypeInt64)
                identity.jobId = static_cast<uint32_t>(p.propertyValue.value.propertyInt64);
        } else if (EqualsNoCase(p.propertyName, u"JobName") && p.propertyValue.ePropertyType == kPropertyTypeString) {
            identity.hasName = true;
            identity.jobName = PropertyText(p);
        }
    });
    return identity;
}

bool FindPrintTicketBytes(const PrintPropertiesCollection* properties, std::vector<uint8_t>& bytes) {
    bool found = false;
    ForEachProperty(properties, [&](const PrintNamedProperty& p) {
        if (found || !EqualsNoCase(p.propertyName, u"PrintTicket"))
            return;
        const PrintPropertyValue& v = p.propertyValue;
        if (v.ePropertyType == kPropertyTypeBuffer && v.value.propertyBlob.pBuf) {
            const auto* b = static_cast<const uint8_t*>(v.value.propertyBlob.pBuf);
            bytes.assign(b, b + v.value.propertyBlob.cbBuf);
            found = true;
        } else if (v.ePropertyType == kPropertyTypeString && v.value.propertyString) {
            bytes = [&] {
                const std::string text = plat::Utf16ToUtf8(PropertyText(p).ToU16String());
                return std::vector<uint8_t>(text.begin(), text.end());
            }();
            found = true;
        }
    });
    return found;
}

void SetPrintTicketConverter(PrintTicketConverter converter) {
    std::lock_guard<std::mutex> lock(g_converterLock);
    g_converter = std::move(converter);
}

void SetInstallationPollForTests(uint32_t milliseconds) noexcept { g_installationPollMs = milliseconds; }

}  // namespace docevents

DocumentEvents::DocumentEvents(KovraUI& ui, WorkflowObjectWithReusableDataModel* transient) : m_oUi(ui), m_pTransient(transient) {}

DocumentEvents::~DocumentEvents() {
    FreePending();
    for (uint8_t* p : m_vHandedOut)
        std::free(p);
}

void DocumentEvents::FreePending() noexcept {
    if (m_pPendingDevmode) {
        std::free(m_pPendingDevmode);
        m_pPendingDevmode = nullptr;
        m_nPendingSize = 0;
    }
}

void DocumentEvents::FreeHandedOut(uint8_t* pointer) {
    auto it = std::find(m_vHandedOut.begin(), m_vHandedOut.end(), pointer);
    if (pointer && it != m_vHandedOut.end()) {
        std::free(pointer);
        m_vHandedOut.erase(it);
    }
}

HRESULT DocumentEvents::DocumentEvent(void* printerArg, HDC dc, int32_t event, uint32_t inSize, void* in,
                                      uint32_t outSize, void* out, int32_t* result) {
    auto printer = static_cast<PrinterHandle>(printerArg);
    int32_t answer = result ? *result : 0;
    try {
        FreePending();
        if (!Printer::TestPrinterHandle(printer)) {
            if (result)
                *result = -1;
            return E_FAIL;
        }
        // One read of the queue's driver and installation state per event.
        const PrintDriver::OperationScope driverReads(printer);
        const uint64_t base = PrintDriver().GetDriverCapability(printer, PrintDriver::kBaseTypeGroup);
        if (!(base & kXpsDriverBits))
            answer = GdiOrXpsDispatch(printer, dc, false, event, inSize, in, outSize, out, answer);
        else if (dc == docevent::XpsPrintPathContext())
            answer = XpsPrintPathDispatch(printer, event, inSize, in, outSize, out, answer);
        else
            answer = GdiOrXpsDispatch(printer, dc, true, event, inSize, in, outSize, out, answer);
        if (result)
            *result = answer;
        return S_OK;
    } catch (const std::exception& e) {
        Report(&e);
    } catch (...) {
        Report(nullptr);
    }
    FreePending();
    if (result)
        *result = 1;
    return E_FAIL;
}

int32_t DocumentEvents::GdiOrXpsDispatch(PrinterHandle printer, HDC dc, bool xps, int32_t event, uint32_t inSize,
                                         void* in, uint32_t outSize, void* out, int32_t result) {
    // One read of the state per event; it is read again only while an
    // installation is under way.
    uint16_t state = InstallationState(printer);
    if (state & PrintDriver::kInstallNo)
        return 0;
    for (int poll = 0; poll < kInstallationPolls && state == PrintDriver::kInstallPhase1Started; ++poll) {
        plat::Sleep(g_installationPollMs.load());
        state = InstallationState(printer);
    }
    WorkflowObjectWithReusableDataModelLock lock(m_pTransient);

    switch (event) {
    case docevent::kCreateDcPre:
        return OnCreateDcPre(printer, dc, inSize, in, outSize, out);
    case docevent::kCreateDcPost:
        if (xps) {
            if (uint8_t* devmode = PointedDevmode(inSize, in); const size_t total = TotalSize(devmode))
                VirtualizedPDevJobDataMgr(dc, printer, 0u)
                    .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode, total));
        }
        return OnCreateDcPost(printer, dc, inSize, in);
    case docevent::kResetDcPre: {
        const int32_t r = OnResetDcPre(printer, dc, inSize, in, outSize, out);
        if (xps) {
            if (uint8_t* devmode = PointedDevmode(outSize, out); const size_t total = TotalSize(devmode))
                VirtualizedPDevJobDataMgr(dc, printer, 0u)
                    .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode, total));
        }
        return r;
    }
    case docevent::kResetDcPost:
        return OnResetDcPost(printer, dc, inSize, in);
    case docevent::kStartDoc:
        return OnStartDoc(printer, dc, inSize, in);
    case docevent::kStartPage:
    case docevent::kEndPage:
        return xps ? 0 : 1;
    case docevent::kAbortDoc:
        return 1;
    case docevent::kDeleteDc:
        if (xps)
            VirtualizedPDevJobDataMgr(dc, printer, 0u).ReleaseJobRecord();
        return 1;
    case docevent::kEndDoc:
        return OnEndDoc(printer, dc);
    case docevent::kEndDocPost:
        return OnEndDocPost(printer, dc);
    case docevent::kStartDocPost:
        return OnStartDocPost(printer, dc, inSize, in, outSize, out);
    case docevent::kQueryFilter: {
        const int32_t r = xps ? docevents::AnswerQueryFilter(out, outSize, docevents::kXpsFilter,
                                                             uint32_t(std::size(docevents::kXpsFilter)))
                              : docevents::AnswerQueryFilter(out, outSize, docevents::kGdiFilter,
                                                             uint32_t(std::size(docevents::kGdiFilter)));
        return r == 1 ? 1 : result;
    }
    default:
        return 0;
    }
}

int32_t DocumentEvents::XpsPrintPathDispatch(PrinterHandle printer, int32_t event, uint32_t, void* in, uint32_t outSize,
                                             void* out, int32_t result) {
    if ((InstallationState(printer) & PrintDriver::kInstallNo) || event < 1 || event > 14)
        return 0;
    const auto* properties = static_cast<const PrintPropertiesCollection*>(in);
    switch (event) {
    case docevent::kXpsSequencePre:
        RecordXpsJobIdentity(printer, properties);
        break;
    case docevent::kXpsFixedPagePre:
        OnXpsFirstPage(printer, outSize, out);
        break;
    case docevent::kXpsCancelJob:
        XpsRecord(printer).ReleaseJobRecord();
        break;
    case docevent::kXpsSequencePrintTicketPre:
        RecordXpsJobIdentity(printer, properties);
        TakeDevmodeFromPrintTicket(printer, event, properties);
        break;
    case docevent::kXpsDocumentPrintTicketPre:
    case docevent::kXpsPagePrintTicketPre:
        TakeDevmodeFromPrintTicket(printer, event, properties);
        break;
    case docevent::kXpsQueryFilter: {
        if (!out)
            return result;
        docevents::AnswerQueryFilter(out, outSize, docevents::kXpsPrintPathFilter,
                                     uint32_t(std::size(docevents::kXpsPrintPathFilter)));
        break;
    }
    default:
        break;
    }
    return 1;
}

void DocumentEvents::RecordXpsJobIdentity(PrinterHandle printer, const PrintPropertiesCollection* properties) {
    const docevents::XpsJobIdentity identity = docevents::ReadXpsJobIdentity(properties);
    VirtualizedPDevJobDataMgr record = XpsRecord(printer);
    uint32_t known = 0;
    if (!record.GetDwordValue(vertical::item::kJobId, known) || known != identity.jobId) {
        record.ReleaseJobRecord();
        record.SetDwordValue(docevents::kItemStartPending, 1);
        record.SetDwordValue(docevents::kItemTicketLevel, docevents::kNoTicketLevel);
        record.SetDwordValue(vertical::item::kJobId, identity.jobId);
    }
    if (identity.hasName)
        record.SetStringValue(vertical::item::kJobName, identity.jobName);
}

void DocumentEvents::TakeDevmodeFromPrintTicket(PrinterHandle printer, int32_t event,
                                                const PrintPropertiesCollection* properties) {
    if (!properties)
        return;
    VirtualizedPDevJobDataMgr record = XpsRecord(printer);
    uint32_t pending = 0, level = docevents::kNoTicketLevel;
    if (!record.GetDwordValue(docevents::kItemStartPending, pending) || pending != 1)
        return;
    if (!record.GetDwordValue(docevents::kItemTicketLevel, level))
        level = docevents::kNoTicketLevel;
    if (uint32_t(event) >= level)
        return;
    std::vector<uint8_t> bytes;
    if (!docevents::FindPrintTicketBytes(properties, bytes) || bytes.size() <= docevents::kSmallestTicket)
        return;
    std::vector<uint8_t> devmode;
    if (!ConvertTicket(printer, docevents::DecodePrintTicket(bytes.data(), bytes.size()), devmode) ||
        devmode.empty())
        return;
    record.SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode.data(), devmode.size()));
    record.SetDwordValue(docevents::kItemTicketLevel, uint32_t(event));
}

void DocumentEvents::OnXpsFirstPage(PrinterHandle printer, uint32_t reportSize, void* report) {
    uint32_t pending = 0;
    if (XpsRecord(printer).GetDwordValue(docevents::kItemStartPending, pending) && pending == 1)
        ReplayStartOfDocument(docevent::XpsPrintPathContext(), printer, reportSize, report);
    XpsRecord(printer).ReleaseJobRecord();
}

bool DocumentEvents::ReplayStartOfDocument(HDC dc, PrinterHandle printer, uint32_t reportSize, void* report) {
    VirtualizedPDevJobDataMgr record(dc, printer, VirtualizedPDevJobDataMgr::kXpsPdlFlag, 0u);
    std::vector<uint8_t> devmode;
    if (!record.GetBinaryValue(vertical::item::kDocumentDevmode, devmode) || devmode.empty()) {
        try {
            // The default devmode is taken whether or not its block has
            // attributes.
            KDevmode defaults;
            defaults.LoadFromUserDefaultDevmode(printer, true);
            const plat::DevModeView view = defaults.GetPublicDevmode();
            const size_t total = TotalSize(view.Bytes());
            if (!total)
                return false;
            record.SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(view.Bytes(), total));
        } catch (const KovraException&) {
            return false;
        }
    }
    WorkflowObjectWithReusableDataModelLock lock(m_pTransient);
    CKString jobName;
    uint32_t jobId = 0;
    record.GetStringValue(vertical::item::kJobName, jobName);
    record.GetDwordValue(vertical::item::kJobId, jobId);
    const std::u16string name = jobName.ToU16String();
    DOCINFOW info{};
    info.cbSize = int32_t(kDocInfoInputSize);
    info.lpszDocName = name.c_str();
    OnStartDoc(printer, dc, kDocInfoInputSize, &info);
    if (m_pTransient)
        m_pTransient->ReleaseDataSources();
    OnStartDocPost(printer, dc, sizeof(jobId), &jobId, reportSize, report);
    if (m_pTransient)
        m_pTransient->ReleaseDataSources();
    return true;
}

// ---- the handlers

void DocumentEvents::CommonOpening(PrinterHandle printer) {
    if (!m_pWorkflow)
        m_pWorkflow = std::make_unique<WorkflowObject>();
    m_pWorkflow->EnsureWorkflowLoaded(printer);
    if (!m_pTransient || !m_pWorkflow->IsLoaded())
        return;
    ProductData* product = m_pWorkflow->GetProductDataObj();
    if (product)
        m_pTransient->GetProvider().GetMSDeviceCapabilities()->InitializeWithProductData(
            printer, false, m_oUi.GetPublishState(), m_pWorkflow->GetWorkFlowType(), false, *product);
}

WatermarkVerticalFeature& DocumentEvents::Watermark(PrinterHandle printer) {
    if (!m_pWatermark)
        m_pWatermark = std::make_unique<WatermarkVerticalFeature>();
    m_pWatermark->Initialize(printer, true);
    return *m_pWatermark;
}

void DocumentEvents::SetUpLanFax(PrinterHandle printer, bool force) {
    ProductData* product = m_pWorkflow && m_pWorkflow->IsLoaded() ? m_pWorkflow->GetProductDataObj() : nullptr;
    const bool fax = product && !product->GetInfo(CKString(u"LANFAX")).IsEmpty();
    if (!fax && !force)
        return;
    if (!m_pLanFax)
        m_pLanFax = std::make_unique<LanFaxVerticalFeature>();
    m_pLanFax->SetPrinterContext(printer, product, true, true);
}

// The workflow's document-event hooks, one slot per event in event order.
void DocumentEvents::Hook(int32_t event, void* in, void* out) {
    WorkflowBase* workflow = m_pWorkflow && m_pWorkflow->IsLoaded() ? m_pWorkflow->GetWorkflowPtr() : nullptr;
    if (!workflow)
        return;
    const auto i = reinterpret_cast<intptr_t>(in);
    const auto o = reinterpret_cast<intptr_t>(out);
    switch (event) {
    case docevent::kCreateDcPre: workflow->DocumentEvent14(nullptr, event, i, o); break;
    case docevent::kCreateDcPost: workflow->DocumentEvent15(nullptr, event, i, o); break;
    case docevent::kResetDcPre: workflow->DocumentEvent16(nullptr, event, i, o); break;
    case docevent::kResetDcPost: workflow->DocumentEvent17(nullptr, event, i, o); break;
    case docevent::kStartDoc: workflow->DocumentEvent18(nullptr, event, i, o); break;
    case docevent::kEndDoc: workflow->DocumentEvent20(nullptr, event, i, o); break;
    case docevent::kEndDocPost: workflow->DocumentEvent21(nullptr, event, i, o); break;
    default: break;
    }
}

// Without the core driver's own devmode sizing, a device context and an
// information context both start from the printer's per-user default.
bool DocumentEvents::AllocateNewDevmodeConvertAndMergeForDocEvent(PrinterHandle printer, bool,
                                                                  const uint8_t* applicationDevmode) {
    if (m_pTransient && DriverLoadedContext().IsApplicationOrSplWow64Context() &&
        m_pTransient->GetProvider().GetMSDeviceCapabilities()->LoadCapabilityCaches(false, false) < 0) {
        CKString name;
        if (Printer::GetPrinterName(printer, name))
            DevmodeMergeCache(printer).ClearCache();
    }
    auto allocate = [&](size_t size) {
        if (size < kFullPublicDevmode)
            ThrowInvalid(u"The devmode is smaller than a public devmode.");
        auto* p = static_cast<uint8_t*>(std::calloc(1, size));
        if (!p)
            throw ExceptionOutOfMemory(CKString(u"No memory for the devmode."), CKString(kSource), __LINE__,
                                       CKString(u"KovraUI::AllocateNewDevmodeConvertAndMergeForDocEvent"),
                                       KovraException::GetThreadContextStack());
        m_pPendingDevmode = p;
        m_nPendingSize = size;
        return p;
    };

    const size_t applicationTotal = TotalSize(applicationDevmode);
    if (applicationTotal) {
        std::vector<uint8_t> copy(applicationDevmode, applicationDevmode + applicationTotal);
        // Parsed through the devmode caches: an application hands the same
        // devmode for each of its jobs of the same settings.
        KDevmode reader;
        reader.SetUseCaches(true);
        if (reader.LoadFromDevmode(copy.data(), copy.size(), true) && reader.HasAttribute(1)) {
            std::memcpy(allocate(applicationTotal), applicationDevmode, applicationTotal);
            MergeNewDevmode(printer);
            return true;
        }
    }
    // The printer's per-user default, with the application's public fields.
    KDevmode defaults;
    defaults.LoadFromUserDefaultDevmode(printer, true);
    const plat::DevModeView view = defaults.GetPublicDevmode();
    if (view.IsNull())
        return false;
    const size_t total = TotalSize(view.Bytes());
    if (!total)
        ThrowInvalid(u"The default devmode is smaller than a public devmode.");
    uint8_t* made = allocate(total);
    std::memcpy(made, view.Bytes(), total);
    if (applicationDevmode) {
        const plat::DevModeView app(const_cast<uint8_t*>(applicationDevmode), kFullPublicDevmode);
        const size_t publicSize = app.Word(plat::DevModeLayout::kSize);
        if (publicSize) {
            const uint16_t extra = plat::DevModeView(made, total).Word(plat::DevModeLayout::kDriverExtra);
            std::memcpy(made, applicationDevmode, std::min(publicSize, kFullPublicDevmode));
            plat::DevModeView out(made, total);
            out.SetWord(plat::DevModeLayout::kSize, uint16_t(kFullPublicDevmode));
            out.SetWord(plat::DevModeLayout::kDriverExtra, extra);
        }
    }
    MergeNewDevmode(printer);
    return true;
}

void DocumentEvents::MergeNewDevmode(PrinterHandle printer) {
    if (!m_pTransient || !m_pPendingDevmode || !m_pTransient->LoadWorkflowForPrinter(printer))
        return;
    DataSourceProviderWithDataSources& provider = m_pTransient->GetProvider();
    ApplicationFeatureServices* services = m_pTransient->CreateApplicationFeatureServices(
        printer, m_pPendingDevmode, m_nPendingSize, provider.GetMSDeviceCapabilities());
    m_pTransient->CreateMsFeatureManagerFromDevmode(printer, m_pPendingDevmode, m_nPendingSize, kJobDevmodeKind, false,
                                                    services);
    MsFeatureManager* manager = provider.GetMsFeatureManager();
    manager->ValidateDefaultSource();
    manager->ReconcilePaperSize();
    provider.GetKDevmode()->UpdateResolutionFromDataModel(services);
}

void DocumentEvents::AdjustNewDevmodeForDocument(PrinterHandle printer) {
    if (!m_pTransient || !m_pPendingDevmode)
        return;
    DataSourceProviderWithDataSources& provider = m_pTransient->GetProvider();
    MsFeatureManager* manager = provider.GetMsFeatureManager();
    KDevmode* kdevmode = provider.GetKDevmode();
    if (!manager || !kdevmode || kdevmode->GetPublicDevmode().Bytes() != m_pPendingDevmode)
        return;
    MsFeatureManagerAccess features(*manager, *kdevmode);
    MSDeviceCapabilities* capabilities = provider.GetMSDeviceCapabilities();
    uint8_t* devmode = m_pPendingDevmode;
    const size_t size = m_nPendingSize;
    // The private capability 0xFFFD: 1 when the driver makes the copies and
    // the collation for this devmode.
    const DriverCopiesQuery driverCopies = [&] {
        uint32_t answer = 0;
        return SUCCEEDED(capabilities->DeviceCapabilitiesHandler(nullptr, printer, nullptr, 0xFFFD, nullptr, 0, devmode,
                                                                 size, nullptr, 0, answer)) &&
               answer == 1;
    };
    // The layout reads the new devmode's settings: a block the merge made
    // before (each job of the same settings) has its list decoded once for
    // the process, in the devmode caches.
    const bool cached = kdevmode->UsesCaches();
    kdevmode->SetUseCaches(true);
    try {
        provider.GetLayoutFeatureManager()->AdjustDevmodeForDocument(printer, devmode, size, features, driverCopies);
    } catch (...) {
        kdevmode->SetUseCaches(cached);
        throw;
    }
    kdevmode->SetUseCaches(cached);
}

void DocumentEvents::HandOut(PrinterHandle, void* out, uint32_t outSize, int32_t) {
    if (!out || outSize < sizeof(uint8_t*))
        return;
    uint8_t* devmode = m_pPendingDevmode;
    std::memcpy(out, &devmode, sizeof(devmode));
    if (devmode)
        m_vHandedOut.push_back(devmode);
    m_pPendingDevmode = nullptr;
    m_nPendingSize = 0;
}

int32_t DocumentEvents::OnCreateDcPre(PrinterHandle printer, HDC, uint32_t inSize, void* in, uint32_t outSize,
                                      void* out) {
    if (out && outSize >= sizeof(void*))
        std::memset(out, 0, sizeof(void*));
    if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE))
        return 1;
    const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(in);
    CommonOpening(printer);
    const bool ic = pre->bIC != 0;
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(printer, ic, pre->pdm) && m_pPendingDevmode) {
        if (ic)
            SetDevmodeMarker(m_pPendingDevmode, m_nPendingSize);
        else
            ClearDevmodeMarker(m_pPendingDevmode, m_nPendingSize);
        KeepDefaultSource(m_pPendingDevmode, m_nPendingSize);
        Hook(docevent::kCreateDcPre, m_pPendingDevmode, nullptr);
        AdjustNewDevmodeForDocument(printer);
    }
    HandOut(printer, out, outSize, docevent::kCreateDcPre);
    return 1;
}

int32_t DocumentEvents::OnResetDcPre(PrinterHandle printer, HDC, uint32_t inSize, void* in, uint32_t outSize,
                                     void* out) {
    if (out && outSize >= sizeof(void*))
        std::memset(out, 0, sizeof(void*));
    uint8_t* application = PointedDevmode(inSize, in);
    if (!TotalSize(application))
        return 1;
    CommonOpening(printer);
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(printer, false, application) && m_pPendingDevmode) {
        KeepDefaultSource(m_pPendingDevmode, m_nPendingSize);
        Hook(docevent::kResetDcPre, m_pPendingDevmode, nullptr);
        AdjustNewDevmodeForDocument(printer);
    }
    HandOut(printer, out, outSize, docevent::kResetDcPre);
    return 1;
}

int32_t DocumentEvents::OnCreateDcPost(PrinterHandle printer, HDC, uint32_t inSize, void* in) {
    uint8_t* devmode = PointedDevmode(inSize, in);
    if (const size_t total = TotalSize(devmode)) {
        if (!m_pWorkflow)
            m_pWorkflow = std::make_unique<WorkflowObject>();
        m_pWorkflow->EnsureWorkflowLoaded(printer);
        Hook(docevent::kCreateDcPost, in, nullptr);
        if (plat::DevModeView(devmode, total).Word(plat::DevModeLayout::kDriverExtra) != 0) {
            std::vector<uint8_t> copy(devmode, devmode + total);
            KDevmode reader(copy.data(), copy.size(), true);
            LayoutFeatureManager().ReadLayoutSettingsForJob(printer, reader);
        }
    }
    FreeHandedOut(devmode);
    return 1;
}

int32_t DocumentEvents::OnResetDcPost(PrinterHandle printer, HDC dc, uint32_t inSize, void* in) {
    uint8_t* devmode = PointedDevmode(inSize, in);
    if (const size_t total = TotalSize(devmode)) {
        CommonOpening(printer);
        WatermarkVerticalFeature& watermark = Watermark(printer);
        Hook(docevent::kResetDcPost, in, nullptr);
        watermark.ApplyToDevmode(printer, dc, devmode, total, nullptr);
    }
    FreeHandedOut(devmode);
    return 1;
}

int32_t DocumentEvents::OnStartDoc(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in) {
    CommonOpening(printer);
    WatermarkVerticalFeature& watermark = Watermark(printer);
    SetUpLanFax(printer, false);
    m_bJobCancelled = false;
    CleanUpAfterANewRemoteSession();

    VirtualizedPDevJobDataMgr record(dc, printer, 0u);
    std::vector<uint8_t> bytes;
    record.GetBinaryValue(vertical::item::kDocumentDevmode, bytes);
    if (TotalSize(bytes.size() >= kFullPublicDevmode ? bytes.data() : nullptr)) {
        KDevmode devmode(bytes.data(), bytes.size(), true);
        const ByteBuffer* source = devmode.GetAttribute(kAttributeDefaultSource);
        if (source && source->size() >= 2)
            plat::DevModeView(bytes.data(), bytes.size())
                .SetWord(plat::DevModeLayout::kDefaultSource, uint16_t(source->data()[0] | (source->data()[1] << 8)));
        const bool loaded = m_pWorkflow && m_pWorkflow->IsLoaded();
        // The application's saved settings for the job's data model.
        CKString application;
        if (m_pTransient && loaded && devmode.GetStringAttribute(kAttributeSavedSettingsName, application) &&
            !devmode.HasAttribute(kAttributeNoSavedSettings)) {
            try {
                m_pTransient->GetProvider().CreateSavedSettingsMgr(application, printer,
                                                                  m_pWorkflow->GetWorkFlowType(), 0);
            } catch (const ExceptionUserFailure&) {
                // no saved settings for this user
            }
        }
        if (loaded) {
            JobAccountingVerticalFeature accounting;
            accounting.SetPrinterContext(printer, m_pWorkflow->GetProductDataObj(), m_pWorkflow.get());
            if (m_pTransient && m_pTransient->LoadWorkflowForPrinter(printer)) {
                // The manager works on a copy that lives as long as the
                // data sources do.
                ByteBuffer& kept = m_pTransient->GetDevmodeBuffer();
                kept = ByteBuffer(bytes.data(), bytes.size());
                m_pTransient->CreateMsFeatureManagerFromDevmode(printer, kept.getLpbyte(), kept.size(),
                                                                kJobDevmodeKind, false, nullptr);
            }
            Hook(docevent::kStartDoc, bytes.data(), nullptr);
        }
    }
    if (in && inSize >= kDocInfoInputSize) {
        const auto* info = static_cast<const DOCINFOW*>(in);
        if (info->lpszOutput) {
            const CKString output(info->lpszOutput);
            if (Spooler::IsPrintToFile(printer, output))
                record.SetStringValue(vertical::item::kPreparationText, output);
        }
    }
    if (m_pLanFax)
        m_pLanFax->DocumentEvent(printer, dc);
    watermark.DocumentEvent(printer, dc);
    DllManagerThread::Instance().NotePrintingActivity();
    return 1;
}

int32_t DocumentEvents::OnEndDoc(PrinterHandle printer, HDC dc) {
    if (!(vertical::ReadPdlFlags(printer) & VirtualizedPDevJobDataMgr::kXpsPdlFlag)) {
        std::vector<uint8_t> bytes;
        VirtualizedPDevJobDataMgr(dc, printer, 0u).GetBinaryValue(vertical::item::kDocumentDevmode, bytes);
        if (TotalSize(bytes.size() >= kFullPublicDevmode ? bytes.data() : nullptr)) {
            KDevmode devmode(bytes.data(), bytes.size(), true);
            bool found = false;
            if (!devmode.IsAttributeBytesListEmpty() &&
                devmode.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kEcoFeature), &found) ==
                    kEcoCountersOn &&
                found)
                docevents::UpdateEcoCounters(printer, dc, m_uJobId, devmode, DriverLoadedContext().IsSpoolerContext());
        }
    }
    CommonOpening(printer);
    WatermarkVerticalFeature& watermark = Watermark(printer);
    Hook(docevent::kEndDoc, nullptr, nullptr);
    watermark.ClearJobMarker(printer, dc);
    return 1;
}

int32_t DocumentEvents::OnEndDocPost(PrinterHandle printer, HDC dc) {
    CommonOpening(printer);
    SetUpLanFax(printer, false);
    if (m_pLanFax)
        m_pLanFax->ClearJobMarker(printer, dc);
    Hook(docevent::kEndDocPost, nullptr, nullptr);
    return 1;
}
