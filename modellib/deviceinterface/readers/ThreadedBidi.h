#pragma once
// ThreadedBidi: the base of every background device reader. A reader asks
// the device on a download thread of its own, keeps the last good answer in
// a per-user registry cache, and hands the answer to the thread that owns
// the data model by posting message 0x8000 (event id in lParam) to its
// message-only window "bidiMOW"; that thread pumps the window and the
// answer is integrated there. A control thread sequences download,
// hand-over, caching and periodic refresh.
//
// Termination mode -> policies (set by Initialize):
//   mode  wait  start  repeat
//    0     0     2      1
//    1     1     0      1
//    2     0     1      0
//    3     2     2      0
//    4     2     2      3
//    5     1     2      2
// Other modes keep the policies. A reader without a data model (data-model
// mode 0) only ever caches (repeat 1).
//
// Cache: DataCache of the printer (per user, low integrity) under
// "PrinterPorts\<port cut at its comma, backslashes as slashes>", or
// "PrinterPorts\NO_PORT" for a reader that runs without a port; read from
// the hive of the context, falling back to HKEY_LOCAL_MACHINE.
//
// Bounds of our own. Every wait of the owning thread (the synchronous
// download of Initialize, UpdateDataModel's wait for a running download,
// UpdateImmediately) ends at the owning-thread deadline: HKLM
// "Software\Kovra\utility\bidi" "OwnerWaitMilliseconds" (10,000 when not
// set); past it the model keeps what it has (the cache) and the answer comes
// through the window. Without SetRefreshRate a periodic reader pauses
// 3,000 ms, never less than 100 ms. ShutDownThreads signals the stop event,
// which the network code watches, and polls the threads every 20 ms; a
// thread still running after the owning-thread deadline is reported once and
// waited for (a reader never goes while its threads may touch it).
//
// THREADING: constructed, initialised, connected and destroyed on the
// thread that owns the data model; the answer data the download thread
// writes are guarded by the lock "ThreadedBidi".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/EventId.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ThreadTokenManager.h"
#include "toolbox/env/WindowHelpers.h"

class DataModelObserverInterfaces;
class FeatureServices;
class ICapabilitiesIntegrator;
struct SimpleOID;

class ThreadedBidi : public IObserver, public MessageOnlyWindow {
public:
    enum _TerminationMode : int32_t {
        TERMINATION_MODE_0 = 0,
        TERMINATION_MODE_1 = 1,
        TERMINATION_MODE_2 = 2,
        TERMINATION_MODE_3 = 3,
        TERMINATION_MODE_4 = 4,
        TERMINATION_MODE_5 = 5,
    };
    enum _DataModelMode : int32_t {
        DATA_MODEL_NONE = 0,       // no data model will be connected
        DATA_MODEL_CONNECTED = 1,  // a data model will be connected
        DATA_MODEL_NO_WAIT = 2,    // connected; never wait for a running download
    };
    // The message posted to the window; its lParam is the event id.
    static constexpr uint32_t kBidiMessage = 0x8000;
    static constexpr uint32_t kHandOverStepMs = 500;
    static constexpr uint32_t kShutDownPollMs = 20;
    static constexpr uint32_t kDefaultOwnerWaitMs = 10000;
    static constexpr uint32_t kDefaultRefreshMs = 3000;
    static constexpr uint32_t kMinimumRefreshMs = 100;

    ThreadedBidi(DataModelIds::EventEnum event, _DataModelMode mode, const CKString& cacheName, uint32_t cacheSeed,
                 int32_t minimumCacheAge);
    ~ThreadedBidi() override;
    ThreadedBidi(const ThreadedBidi&) = delete;
    ThreadedBidi& operator=(const ThreadedBidi&) = delete;

    // ---- IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    virtual void Initialize(_TerminationMode mode, const CKString& port, const ProductData* product, bool flag);
    virtual void InitializeWithDataModel(_TerminationMode mode, const CKString& port, const ProductData* product,
                                         DataModelObserverInterfaces* observers, FeatureServices* services,
                                         ICapabilitiesIntegrator* capabilities);
    virtual void InitializeWithCapabilities(_TerminationMode mode, const CKString& port, const ProductData* product,
                                            ICapabilitiesIntegrator* capabilities);
    virtual void UpdateImmediately();
    virtual void UpdateDataModel(DataModelObserverInterfaces* observers, FeatureServices* services,
                                 ICapabilitiesIntegrator* capabilities);
    virtual void CacheBidiData();
    virtual bool RetrieveCachedBidiData();
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers);
    virtual bool AllowEmptyPortCaseToExecute();
    virtual bool ProceedWithBidi();
    virtual bool CreateGreatestAccessHandleIfPossible(const ProductData& product);
    virtual bool GetBidiSuccessStatus();
    virtual void SignalStopEvent();

    void SetRefreshRate(int32_t milliseconds);
    void ShutDownThreads();

    // ---- what the owner and the tests read
    const CKString& GetCacheKey() const noexcept { return m_cacheKey; }
    const CKString& GetCacheName() const noexcept { return m_cacheName; }
    const CKString& GetPort() const noexcept { return m_port; }
    int32_t GetWaitPolicy() const noexcept { return m_waitPolicy; }
    int32_t GetStartPolicy() const noexcept { return m_startPolicy; }
    int32_t GetRepeatPolicy() const noexcept { return m_repeatPolicy; }
    bool IsStale() const noexcept { return m_stale; }
    bool IsBidiAllowed() const noexcept { return m_bidiAllowed; }
    DataModelIds::EventEnum GetEventId() const noexcept { return m_event; }
    // The mode of the last Initialize (TERMINATION_MODE_0 before the first).
    _TerminationMode GetTerminationMode() const noexcept { return m_terminationMode; }
    // Downloads that have ended since construction.
    uint64_t GetDownloadsEnded() const;
    // Whether the control thread runs.
    bool IsControlThreadRunning() const;
    // The bytes stored now under the cache name (empty when none).
    ByteBuffer ReadStoredCacheBytes();
    // The same for a reader of that cache name and seed that would ask the
    // device at `port` for the printer, without making the reader.
    static ByteBuffer ReadStoredCacheBytes(const CKString& printerName, const CKString& port, uint32_t seed,
                                           const CKString& cacheName);
    // The owning-thread deadline now in force.
    static uint32_t GetOwnerWaitMilliseconds();

    // ---- the answer functions the SNMP readers share
    // The number after the last '.', or -1 (empty, or no '.' after the first character).
    static int32_t GetLastOIDComponent(const char* oid);
    // The value number of "job-state" for a device job-status code, 0 when none.
    static int32_t GetJobStateFromDeviceCode(int32_t code);
    // An SNMP DateAndTime (year high byte first, month, day, hour, minutes,
    // seconds; the rest ignored) as "%Y-%m-%dT%H:%M:%S"; empty when fewer
    // than 7 octets or a field is out of range.
    static CKString ConvertSNMPDateAndTimeToString(const uint8_t* octets, size_t count);
    // An integer as "%d"; a text answer as itself; other octet strings as
    // "%02lX" pairs joined by blanks.
    static CKString ConvertSNMPAnswerToString(const SimpleOID& answer);

protected:
    // ---- what the readers supply
    // Starts the download thread (into `thread`); false when there is
    // nothing to download.
    virtual bool RunDownloadThread(plat::Thread& thread) = 0;
    virtual bool UpdateDataModelWithBidiInfo() = 0;
    virtual bool UpdateDataModelWithCachedBidiInfo() = 0;
    virtual bool ProvideCacheDataBytes(ByteBuffer& bytes) = 0;
    virtual bool UnpackCachedDataBytes(ByteBuffer& bytes) = 0;

    // ---- MessageOnlyWindow
    intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The first lines of every download thread: the context is the caller's,
    // the token is applied here; false (with a report) when it cannot be.
    bool ApplyThreadToken(const char16_t* threadName);
    // Reports an exception a download thread caught.
    static void ReportDownloadException(const std::exception* exception, const char16_t* threadName);
    // The frame of a download thread: the execution context of the thread
    // for its life, the body, every exception reported; 0, or 1 after an
    // exception.
    template <class Body>
    static uint32_t RunDownloadFrame(int context, const char16_t* threadName, Body body)
    {
        ExecutionContextLifetime frame(
            new BasicExecutionContext(context, __FILE__, threadName, __LINE__, false, CKString()));
        try {
            body();
            return 0;
        } catch (const std::exception& e) {
            ReportDownloadException(&e, threadName);
        } catch (...) {
            ReportDownloadException(nullptr, threadName);
        }
        return 1;
    }
    // Whether a download should stop (checked between device requests).
    bool StopRequested() const { return m_stopEvent.IsSet(); }
    plat::Event* GetStopEvent() noexcept { return &m_stopEvent; }

    // The product facts the readers read; a reader may take them from
    // elsewhere (the product data by default).
    struct ProductFacts {
        int32_t controllerFamily = 5001;
        CKString productId;    // the 4-character product identifier
        CKString modelName;
        CKString tonerLayout;  // "TONERTYPE"
        double platformVersion = 0;
        CKString kbdsSupport;  // "KBDS_SUPPORT"
        CKString cbrSupport;   // "CBR_SUPPORT"
    };
    virtual ProductFacts ReadProductFacts();
    // Marks the printer's devmode and print-ticket caches dirty when the
    // bytes differ from the stored ones.
    void InvalidateProviderCachesIfChanged(const ByteBuffer& bytes);

    // Integrates the downloaded answer under the re-entry guard.
    bool IntegrateGuarded();

    ProductData& GetProductData() noexcept { return m_product; }
    void* GetPrinterHandle() const noexcept { return m_printer; }
    FeatureServices* GetFeatureServices() const noexcept { return m_featureServices; }
    DataModelObserverInterfaces* GetObserverInterfaces() const noexcept { return m_observers; }
    ICapabilitiesIntegrator* GetCapabilitiesIntegrator() const noexcept { return m_capabilities; }
    bool GetInitializeFlag() const noexcept { return m_initializeFlag; }
    void SetBidiSuccess(bool success) noexcept { m_bidiSuccess = success; }
    // Clears "stale" (a reader that defers its first query to the control thread).
    void ClearStale() noexcept { m_stale = false; }
    CriticalResource& GetLock() noexcept { return m_lock; }

private:
    bool StartDownload();
    bool HasDownload() const;
    bool DownloadRunning() const;
    // Waits on the owning thread for the current download, up to the deadline.
    bool WaitForDownloadOnOwner();
    void ControlLoop();
    uint32_t RefreshInterval() const;
    static CKString MakeCacheKey(const CKString& port);
    void CopyProduct(const ProductData* product, bool greatestAccess);

    CKString m_port;
    CKString m_cacheName;
    CKString m_cacheKey;
    uint32_t m_cacheSeed;
    ProductData m_product;
    ICapabilitiesIntegrator* m_capabilities = nullptr;
    FeatureServices* m_featureServices = nullptr;
    DataModelObserverInterfaces* m_observers = nullptr;
    plat::Event m_stopEvent{true, false};
    plat::Event m_consumedEvent{true, false};
    plat::Event m_modelReadyEvent{true, false};
    plat::Event m_updateNowEvent{true, false};
    _TerminationMode m_terminationMode = TERMINATION_MODE_2;
    _DataModelMode m_dataModelMode;
    int32_t m_repeatPolicy = 0;
    int32_t m_startPolicy = 0;
    int32_t m_waitPolicy = 0;
    DataModelIds::EventEnum m_event;
    std::atomic<int32_t> m_refreshMs{0};
    void* m_printer = nullptr;
    uint64_t m_cacheTime = 0;
    bool m_stale = true;
    int32_t m_minimumCacheAge;
    bool m_bidiAllowed = true;
    std::atomic<bool> m_bidiSuccess{false};
    bool m_integrating = false;
    bool m_initializeFlag = false;
    ThreadTokenManager m_token;
    CriticalResource m_lock{u"ThreadedBidi"};

    // The threads: the download thread is started by the control thread
    // (or Initialize) and read by the owning thread, so its handle is
    // guarded; the count of ended downloads lets the owner wait for one.
    mutable std::mutex m_threadsMutex;
    std::condition_variable m_downloadEnded;
    std::shared_ptr<plat::Thread> m_download;
    uint64_t m_downloadsEnded = 0;
    std::unique_ptr<plat::Thread> m_control;
};
