#include "modellib/deviceinterface/readers/ThreadedBidi.h"

#include <cstdio>
#include <new>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/Notification.h"
#include "netio/snmp/SimpleOID.h"
#include "platform/os/Files.h"
#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KDateTime.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr const char16_t* kWindowName = u"bidiMOW";
constexpr const char16_t* kSettingsKey = u"Software\\Kovra\\utility\\bidi";
constexpr const char16_t* kOwnerWaitValue = u"OwnerWaitMilliseconds";
constexpr const char16_t* kNoPortKey = u"PrinterPorts\\NO_PORT";
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ull;

bool IsNoPrinter(void* handle)
{
    return handle == nullptr || handle == reinterpret_cast<void*>(intptr_t(-1));
}

}  // namespace

ThreadedBidi::ThreadedBidi(DataModelIds::EventEnum event, _DataModelMode mode, const CKString& cacheName,
                           uint32_t cacheSeed, int32_t minimumCacheAge)
    : m_cacheName(cacheName), m_cacheSeed(cacheSeed), m_dataModelMode(mode), m_event(event),
      m_minimumCacheAge(minimumCacheAge)
{
    CreateMessageWindow(CKString(kWindowName));
}

ThreadedBidi::~ThreadedBidi()
{
    // The readers stop their threads in their own destructors; this one
    // only makes sure nothing runs on when one did not.
    ShutDownThreads();
    DestroyMessageWindow();
    m_printer = nullptr;
}

// ---------------------------------------------------------------------------
// Settings and small helpers.
// ---------------------------------------------------------------------------
uint32_t ThreadedBidi::GetOwnerWaitMilliseconds()
{
    int32_t ms = static_cast<int32_t>(kDefaultOwnerWaitMs);
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kSettingsKey), plat::KEY_READ))
            ms = key.GetLongValue(CKString(kOwnerWaitValue), ms);
    } catch (const KovraException&) {
    }
    if (ms < 50)
        ms = 50;
    if (ms > 600000)
        ms = 600000;
    return static_cast<uint32_t>(ms);
}

uint32_t ThreadedBidi::RefreshInterval() const
{
    const int32_t ms = m_refreshMs.load();
    if (ms <= 0)
        return kDefaultRefreshMs;
    return ms < static_cast<int32_t>(kMinimumRefreshMs) ? kMinimumRefreshMs : static_cast<uint32_t>(ms);
}

void ThreadedBidi::SetRefreshRate(int32_t milliseconds) { m_refreshMs.store(milliseconds); }

CKString ThreadedBidi::MakeCacheKey(const CKString& port)
{
    if (port.IsEmpty())
        return CKString(kNoPortKey);
    return KovraUtilities::ConvertPortNameToRegistryKey(port);
}

void ThreadedBidi::CopyProduct(const ProductData* product, bool greatestAccess)
{
    if (!product || product == &m_product)
        return;
    m_product.CopyFromAnother(*product, greatestAccess, CreateGreatestAccessHandleIfPossible(*product));
    m_printer = m_product.GetAssociatedPrinterHandle();
}

bool ThreadedBidi::AllowEmptyPortCaseToExecute() { return false; }
bool ThreadedBidi::ProceedWithBidi() { return true; }
bool ThreadedBidi::CreateGreatestAccessHandleIfPossible(const ProductData&) { return false; }
bool ThreadedBidi::GetBidiSuccessStatus() { return m_bidiSuccess.load(); }
void ThreadedBidi::SignalStopEvent() { m_stopEvent.Set(); }
void ThreadedBidi::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}

// ---------------------------------------------------------------------------
// Threads.
// ---------------------------------------------------------------------------
bool ThreadedBidi::HasDownload() const
{
    std::lock_guard<std::mutex> hold(m_threadsMutex);
    return m_download != nullptr;
}

bool ThreadedBidi::DownloadRunning() const
{
    std::lock_guard<std::mutex> hold(m_threadsMutex);
    return m_download && m_download->IsRunning();
}

uint64_t ThreadedBidi::GetDownloadsEnded() const
{
    std::lock_guard<std::mutex> hold(m_threadsMutex);
    return m_downloadsEnded;
}

bool ThreadedBidi::IsControlThreadRunning() const
{
    std::lock_guard<std::mutex> hold(m_threadsMutex);
    return m_control && m_control->IsRunning();
}

bool ThreadedBidi::StartDownload()
{
    auto thread = std::make_shared<plat::Thread>();
    if (!RunDownloadThread(*thread) || !thread->IsStarted())
        return false;
    std::lock_guard<std::mutex> hold(m_threadsMutex);
    m_download = std::move(thread);
    return true;
}

bool ThreadedBidi::WaitForDownloadOnOwner()
{
    std::shared_ptr<plat::Thread> download;
    {
        std::lock_guard<std::mutex> hold(m_threadsMutex);
        download = m_download;
    }
    if (!download)
        return true;
    return plat::WaitForAny({&m_stopEvent, download.get()}, GetOwnerWaitMilliseconds()) == plat::WAIT_OBJECT_0 + 1;
}

bool ThreadedBidi::ApplyThreadToken(const char16_t* threadName)
{
    if (m_token.SetThreadToken())
        return true;
    ReportDownloadException(nullptr, threadName);
    return false;
}

void ThreadedBidi::ReportDownloadException(const std::exception* exception, const char16_t* threadName)
{
    KovraException::DisplayExceptionMessage(false, false, exception, CKString(u"" __FILE__), __LINE__,
                                            CKString(threadName), GetExecutionContextStack(), nullptr,
                                            CKString(threadName), CKString());
}

void ThreadedBidi::ControlLoop()
{
    bool adopt = HasDownload();  // the synchronous download ran past the deadline
    for (;;) {
        // 1.
        if (!adopt && !StartDownload())
            return;
        adopt = false;
        // 2.
        if (m_dataModelMode != DATA_MODEL_NONE &&
            plat::WaitForAny({&m_stopEvent, &m_modelReadyEvent}, plat::INFINITE) == plat::WAIT_OBJECT_0)
            return;
        // 3.
        std::shared_ptr<plat::Thread> download;
        {
            std::lock_guard<std::mutex> hold(m_threadsMutex);
            download = m_download;
        }
        if (download && plat::WaitForAny({&m_stopEvent, download.get()}, plat::INFINITE) == plat::WAIT_OBJECT_0)
            return;
        {
            std::lock_guard<std::mutex> hold(m_threadsMutex);
            m_download.reset();
            ++m_downloadsEnded;
        }
        m_downloadEnded.notify_all();
        download.reset();
        // 4.
        if (m_repeatPolicy == 1 || m_repeatPolicy == 3) {
            CacheBidiData();
            return;
        }
        // 5. Post until the owning thread has taken the answer; while an
        // immediate update is asked for, the asker integrates instead.
        while (!m_consumedEvent.IsSet() && !m_stopEvent.IsSet()) {
            if (!m_updateNowEvent.IsSet() && m_observers != nullptr)
                PostMessage(kBidiMessage, 0, static_cast<intptr_t>(m_event));
            if (plat::WaitForAny({&m_stopEvent, &m_consumedEvent}, kHandOverStepMs) != plat::WAIT_TIMEOUT)
                break;
        }
        // 6.
        if (!m_stopEvent.IsSet()) {
            CacheBidiData();
            m_consumedEvent.Reset();
        }
        // 7.
        if (plat::WaitForAny({&m_stopEvent, &m_updateNowEvent}, RefreshInterval()) == plat::WAIT_OBJECT_0)
            return;
        if (m_repeatPolicy != 2)
            return;
    }
}

void ThreadedBidi::ShutDownThreads()
{
    m_stopEvent.Set();
    // The wait is read from the settings when there is a thread to wait
    // for: a reader that never started one (and its destructor's second
    // call) goes without the registry.
    uint64_t deadline = 0;
    bool deadlineKnown = false;
    bool reported = false;
    auto stop = [&](plat::Thread* thread, const char* which) {
        if (!thread)
            return;
        if (!deadlineKnown) {
            deadline = plat::GetTickCount64() + GetOwnerWaitMilliseconds();
            deadlineKnown = true;
        }
        while (thread->IsStarted() && thread->GetExitCode() == plat::Thread::STILL_ACTIVE) {
            thread->Wait(kShutDownPollMs);
            if (!reported && plat::GetTickCount64() > deadline && thread->IsRunning()) {
                reported = true;
                std::fprintf(stderr, "device reader \"%s\": the %s thread has not stopped yet; still waiting\n",
                             m_cacheName.ToUtf8().c_str(), which);
            }
        }
    };
    std::unique_ptr<plat::Thread> control;
    {
        std::lock_guard<std::mutex> hold(m_threadsMutex);
        control = std::move(m_control);
    }
    stop(control.get(), "control");
    control.reset();
    std::shared_ptr<plat::Thread> download;
    {
        std::lock_guard<std::mutex> hold(m_threadsMutex);
        download = std::move(m_download);
    }
    stop(download.get(), "download");
    download.reset();
    m_stopEvent.Reset();
    m_consumedEvent.Reset();
    m_modelReadyEvent.Reset();
    m_updateNowEvent.Reset();
}

// ---------------------------------------------------------------------------
// Initialisation.
// ---------------------------------------------------------------------------
void ThreadedBidi::Initialize(_TerminationMode mode, const CKString& port, const ProductData* product, bool flag)
{
    // 1.
    m_initializeFlag = flag;
    if (HasDownload())
        return;
    // 2.
    CopyProduct(product, false);
    // 3.
    m_port = port;
    m_terminationMode = mode;
    m_printer = m_product.GetAssociatedPrinterHandle();
    static constexpr int32_t kPolicies[6][3] = {{0, 2, 1}, {1, 0, 1}, {0, 1, 0}, {2, 2, 0}, {2, 2, 3}, {1, 2, 2}};
    if (mode >= 0 && mode <= 5) {
        m_waitPolicy = kPolicies[mode][0];
        m_startPolicy = kPolicies[mode][1];
        m_repeatPolicy = kPolicies[mode][2];
    }
    if (m_dataModelMode == DATA_MODEL_NONE)
        m_repeatPolicy = 1;
    // 4.
    if (!ProceedWithBidi()) {
        m_bidiAllowed = false;
        return;
    }
    // 5.
    if (port.IsEmpty() && !AllowEmptyPortCaseToExecute())
        return;
    m_cacheKey = MakeCacheKey(port);
    // 6.
    if (RetrieveCachedBidiData() && m_waitPolicy != 1) {
        const uint64_t now = plat::FileTimeNow();
        const int64_t age = now >= m_cacheTime ? static_cast<int64_t>((now - m_cacheTime) / kFileTimeUnitsPerSecond)
                                               : 0;
        if (m_minimumCacheAge == -1 || age < m_minimumCacheAge)
            m_stale = false;
    }
    // 7.
    if (m_startPolicy == 0)
        return;
    // 8. A synchronous download; past the owning-thread deadline the
    // control thread takes it over and the answer comes through the window.
    if ((m_stale && m_dataModelMode == DATA_MODEL_NONE) || (m_waitPolicy == 0 && m_dataModelMode != DATA_MODEL_NO_WAIT)) {
        CopyProduct(product, true);
        if (!StartDownload())
            return;
        if (WaitForDownloadOnOwner()) {
            {
                std::lock_guard<std::mutex> hold(m_threadsMutex);
                ++m_downloadsEnded;
            }
            m_downloadEnded.notify_all();
            CacheBidiData();
            return;
        }
        auto control = std::make_unique<plat::Thread>();
        if (control->Start([this] {
                ControlLoop();
                return 0u;
            })) {
            std::lock_guard<std::mutex> hold(m_threadsMutex);
            m_control = std::move(control);
        }
        return;
    }
    // 9.
    if ((m_stale && m_startPolicy == 1) || m_startPolicy == 2) {
        CopyProduct(product, true);
        auto control = std::make_unique<plat::Thread>();
        if (control->Start([this] {
                ControlLoop();
                return 0u;
            })) {
            std::lock_guard<std::mutex> hold(m_threadsMutex);
            m_control = std::move(control);
        }
    }
    // 10. Otherwise the cache is all there is.
}

void ThreadedBidi::InitializeWithCapabilities(_TerminationMode mode, const CKString& port, const ProductData* product,
                                              ICapabilitiesIntegrator* capabilities)
{
    m_capabilities = capabilities;
    Initialize(mode, port, product, false);
}

void ThreadedBidi::InitializeWithDataModel(_TerminationMode mode, const CKString& port, const ProductData* product,
                                           DataModelObserverInterfaces* observers, FeatureServices* services,
                                           ICapabilitiesIntegrator* capabilities)
{
    Initialize(mode, port, product, false);
    UpdateDataModel(observers, services, capabilities);
}

// ---------------------------------------------------------------------------
// The owning thread.
// ---------------------------------------------------------------------------
bool ThreadedBidi::IntegrateGuarded()
{
    if (m_integrating)
        return false;
    m_integrating = true;
    bool result = false;
    try {
        result = UpdateDataModelWithBidiInfo();
    } catch (...) {
        m_integrating = false;
        throw;
    }
    m_integrating = false;
    return result;
}

void ThreadedBidi::UpdateDataModel(DataModelObserverInterfaces* observers, FeatureServices* services,
                                   ICapabilitiesIntegrator* capabilities)
{
    // 1.
    if (!m_observers && observers) {
        m_observers = observers;
        if (capabilities)
            m_capabilities = capabilities;
        observers->RegisterObserver(*this, EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS),
                                    DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
        observers->RegisterObserver(*this, EventId(m_event), DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
    if (!m_featureServices)
        m_featureServices = services;

    bool integrate = false;
    if (!HasDownload()) {
        // 2.
        if (!m_cacheKey.IsEmpty() && m_bidiAllowed && !m_integrating) {
            if (!IntegrateGuarded())
                UpdateDataModelWithCachedBidiInfo();
        }
    } else if (DownloadRunning()) {
        // 3.
        if ((m_stale && m_waitPolicy == 2) || m_waitPolicy == 0) {
            if (m_dataModelMode != DATA_MODEL_NO_WAIT) {
                if (WaitForDownloadOnOwner())
                    integrate = true;
                else
                    UpdateDataModelWithCachedBidiInfo();  // the answer comes through the window
            }
        } else {
            UpdateDataModelWithCachedBidiInfo();
            if (m_repeatPolicy == 1)
                m_consumedEvent.Set();
        }
    } else {
        integrate = true;
    }
    // 4.
    if (integrate) {
        IntegrateGuarded();
        m_consumedEvent.Set();
    }
    // 5.
    m_modelReadyEvent.Set();
}

void ThreadedBidi::UpdateImmediately()
{
    if (!IsControlThreadRunning())
        return;
    MouseCursor wait(MouseCursor::kWaitCursor);
    uint64_t before = 0;
    {
        std::lock_guard<std::mutex> hold(m_threadsMutex);
        before = m_downloadsEnded;
    }
    m_updateNowEvent.Set();
    // A download that ends after the request (the one running, or the one
    // the request starts) is the answer.
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_threadsMutex);
        ended = m_downloadEnded.wait_for(lock, std::chrono::milliseconds(GetOwnerWaitMilliseconds()),
                                         [&] { return m_downloadsEnded > before || m_stopEvent.IsSet(); });
    }
    if (ended && !m_stopEvent.IsSet()) {
        IntegrateGuarded();
        m_updateNowEvent.Reset();
        m_consumedEvent.Set();
    } else {
        // Past the deadline the answer comes through the window.
        m_updateNowEvent.Reset();
    }
}

intptr_t ThreadedBidi::MessageOnlyWinProc(WindowHandle, uint32_t message, uintptr_t, intptr_t lParam)
{
    if (message != kBidiMessage)
        return 0;
    if (m_observers) {
        // A failed integration is reported here: nothing leaves the window.
        try {
            EventNotification notification(EventId(static_cast<DataModelIds::EventEnum>(lParam)));
            m_observers->ProcessEvent(notification);
        } catch (const std::exception& e) {
            m_integrating = false;
            ReportDownloadException(&e, u"ThreadedBidi::MessageOnlyWinProc");
        } catch (...) {
            m_integrating = false;
            ReportDownloadException(nullptr, u"ThreadedBidi::MessageOnlyWinProc");
        }
    }
    return 1;
}

void ThreadedBidi::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* event = dynamic_cast<const EventNotification*>(&notification);
    if (!event)
        return;
    const DataModelIds::EventEnum id = event->GetEventId().GetEventEnum();
    if (id == m_event) {
        if (!m_integrating)
            IntegrateGuarded();
        m_consumedEvent.Set();
    } else if (id == DataModelIds::EVENT_SHUT_DOWN_THREADS) {
        ShutDownThreads();
    }
}

// ---------------------------------------------------------------------------
// The cache.
// ---------------------------------------------------------------------------
void ThreadedBidi::CacheBidiData()
{
    if (IsNoPrinter(m_printer) || !m_bidiSuccess.load())
        return;
    ByteBuffer bytes;
    if (!ProvideCacheDataBytes(bytes))
        return;
    try {
        DataCache cache(m_product.GetPrinterName(), plat::kNullKey, m_cacheKey, m_cacheSeed, true);
        cache.SetCachedValue(m_cacheName, bytes, false);
    } catch (const ExceptionDataCacheFailure&) {
    } catch (const ExceptionRegistryRequest&) {
    }
}

bool ThreadedBidi::RetrieveCachedBidiData()
{
    if (IsNoPrinter(m_printer))
        return false;
    try {
        const CKString printer = m_product.GetPrinterName();
        const plat::HKEY hive = KovraUtilities::GetRegistryHiveByContext();
        ByteBuffer bytes;
        uint64_t written = 0;
        bool found = false;
        {
            DataCache cache(printer, hive, m_cacheKey, m_cacheSeed, false);
            found = cache.GetCachedBytesValue(m_cacheName, bytes, &written);
        }
        if (!found && hive == plat::HKEY_CURRENT_USER) {
            DataCache machine(printer, plat::HKEY_LOCAL_MACHINE, m_cacheKey, m_cacheSeed, false);
            found = machine.GetCachedBytesValue(m_cacheName, bytes, &written);
        }
        if (!found || bytes.empty())
            return false;
        m_cacheTime = written;
        return UnpackCachedDataBytes(bytes);
    } catch (const ExceptionRegistryRequest&) {
        return false;
    } catch (const ExceptionDataCacheFailure&) {
        return false;
    }
}

ThreadedBidi::ProductFacts ThreadedBidi::ReadProductFacts()
{
    ProductFacts facts;
    try {
        facts.controllerFamily = m_product.GetControllerFamily(true);
        m_product.GetInfo(ProductData::eInfoProductId, facts.productId);
        m_product.GetInfo(ProductData::eInfoModel, facts.modelName);
        m_product.GetInfo(ProductData::eInfoTonerType, facts.tonerLayout);
        facts.platformVersion = m_product.GetPlatformVersion();
        facts.kbdsSupport = m_product.GetInfo(CKString(u"KBDS_SUPPORT"));
        facts.cbrSupport = m_product.GetInfo(CKString(u"CBR_SUPPORT"));
    } catch (const KovraException&) {
    }
    return facts;
}

namespace {

ByteBuffer ReadCacheBytes(const CKString& printerName, const CKString& key, uint32_t seed, const CKString& name)
{
    ByteBuffer bytes;
    try {
        DataCache cache(printerName, plat::kNullKey, key, seed, false);
        cache.GetCachedBytesValue(name, bytes);
    } catch (const KovraException&) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace

ByteBuffer ThreadedBidi::ReadStoredCacheBytes()
{
    if (IsNoPrinter(m_printer))
        return ByteBuffer();
    return ReadCacheBytes(m_product.GetPrinterName(), m_cacheKey, m_cacheSeed, m_cacheName);
}

ByteBuffer ThreadedBidi::ReadStoredCacheBytes(const CKString& printerName, const CKString& port, uint32_t seed,
                                              const CKString& cacheName)
{
    return ReadCacheBytes(printerName, MakeCacheKey(port), seed, cacheName);
}

void ThreadedBidi::InvalidateProviderCachesIfChanged(const ByteBuffer& bytes)
{
    if (IsNoPrinter(m_printer) || bytes == ReadStoredCacheBytes())
        return;
    try {
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(m_printer);
    } catch (const KovraException&) {
    }
}

// ---------------------------------------------------------------------------
// Answer functions.
// ---------------------------------------------------------------------------
int32_t ThreadedBidi::GetLastOIDComponent(const char* oid)
{
    if (!oid || !*oid)
        return -1;
    const char* last = nullptr;
    for (const char* p = oid + 1; *p; ++p)
        if (*p == '.')
            last = p;
    if (!last)
        return -1;
    int64_t value = 0;
    const char* p = last + 1;
    if (*p < '0' || *p > '9')
        return -1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(value);
}

int32_t ThreadedBidi::GetJobStateFromDeviceCode(int32_t code)
{
    // Values of "job-state": "3" 10100, "4" 8354, "5" 8355, "6" 8356, "7" 8357, "9" 8359.
    switch (code) {
    case 3:
    case 7:
        return 8355;
    case 6:
        return 10100;
    case 8:
    case 11:
    case 12:
        return 8354;
    case 13:
        return 8356;
    case 17:
        return 8359;
    case 99:
        return 8357;
    default:
        return 0;
    }
}

CKString ThreadedBidi::ConvertSNMPDateAndTimeToString(const uint8_t* octets, size_t count)
{
    if (!octets || count < 7)
        return CKString();
    const int year = (octets[0] << 8) | octets[1];
    const int month = octets[2], day = octets[3], hour = octets[4], minutes = octets[5], seconds = octets[6];
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minutes > 59 || seconds > 60 || year < 1900)
        return CKString();
    KDateTime time(seconds, minutes, hour, day, month - 1, year - 1900);
    return time.FormatTime(CKString(u"%Y-%m-%dT%H:%M:%S"));
}

CKString ThreadedBidi::ConvertSNMPAnswerToString(const SimpleOID& answer)
{
    static constexpr uint32_t kIntegerTag = 0x02;
    if (answer.type == kIntegerTag) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", answer.integer);
        return CKString::FromUtf8(text);
    }
    const size_t count = answer.length < static_cast<uint32_t>(SimpleOID::kValueSize)
                             ? answer.length
                             : static_cast<size_t>(SimpleOID::kValueSize);
    size_t textLength = 0;
    while (textLength < static_cast<size_t>(SimpleOID::kValueSize) && answer.value[textLength])
        ++textLength;
    if (textLength == count)
        return CKString(std::u16string_view(answer.value, textLength));
    // The elements are the answer's octets (held as Windows-1252 text).
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = answer.value[i];
        uint8_t octet = 0;
        if (c <= 0xFF && (c < 0x80 || c >= 0xA0))
            octet = static_cast<uint8_t>(c);
        else if (!AnsiCodePage::FromUnicode(c, octet))
            octet = static_cast<uint8_t>(c);
        char pair[8];
        std::snprintf(pair, sizeof pair, "%02lX ", static_cast<unsigned long>(octet));
        hex += pair;
    }
    if (!hex.empty())
        hex.pop_back();
    return CKString::FromUtf8(hex);
}
