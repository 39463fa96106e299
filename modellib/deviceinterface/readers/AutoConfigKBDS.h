#pragma once
// The two readers of devices that answer the maker's HTTP attribute
// queries, each asking once per initialisation and handing the answer
// document to the data model (ImportKsdfDocument):
// - AutoConfigKBDS: the installable options and a few device settings
//   (cache "KBDSCaps": the document's bytes; event 21048; replace);
// - DeviceCapabilitiesKBDS: the colour-adjustment capabilities (cache
//   "KBDSDevCaps": per document u32 LE length then its bytes, a length of 0
//   ends the list; event 21049; merge). Not for the product "PTLK".
// Both run only for products with "KBDS_SUPPORT". The answers are taken
// without their creation time, so an unchanged device gives unchanged
// bytes and the printer's devmode and print-ticket caches are marked dirty
// only when the bytes change. With the initialise flag a query times out
// after 5,000 ms and is asked once more after a failure.

#include <memory>
#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "toolbox/core/DataSource.h"

class SourceDataIntegratorInterfaces;

class AutoConfigKBDS : public ThreadedBidi, public DataSource {
public:
    static constexpr uint32_t kCacheSeed = 0x4B424443;  // "KBDC"
    static const char16_t* const kRequestedAttributes;

    explicit AutoConfigKBDS(ModuleHandle module);
    ~AutoConfigKBDS() override;

    // ---- DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override
    {
        ThreadedBidi::RegisterForCurrentSettingsChanges(observers);
    }

    ByteBuffer GetDownloadedAnswer();
    int GetRequestCount() const noexcept { return m_requests.load(); }

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    ByteBuffer m_downloaded;
    ByteBuffer m_cached;
    CKString m_language;
    DataModelObserverInterfaces* m_registeredObservers = nullptr;
    SourceDataIntegratorInterfaces* m_integrator = nullptr;
    ICapabilitiesIntegrator* m_capabilitiesIntegrator = nullptr;
    std::atomic<int> m_requests{0};
};

class DeviceCapabilitiesKBDS : public ThreadedBidi, public DataSource {
public:
    static constexpr uint32_t kCacheSeed = 0x4B424456;  // "KBDV"
    static const char16_t* const kRequestedAttributes;

    explicit DeviceCapabilitiesKBDS(ModuleHandle module);
    ~DeviceCapabilitiesKBDS() override;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override
    {
        ThreadedBidi::RegisterForCurrentSettingsChanges(observers);
    }

    // The "KBDSDevCaps" bytes of documents, and their reverse (fewer than 4
    // bytes: no documents; a block that does not fit ends the list).
    static ByteBuffer PackDocuments(const std::vector<std::shared_ptr<ByteBuffer>>& documents);
    static std::vector<std::shared_ptr<ByteBuffer>> UnpackDocuments(const ByteBuffer& bytes);
    size_t GetDownloadedCount();

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    std::vector<std::shared_ptr<ByteBuffer>> m_downloaded;
    std::vector<std::shared_ptr<ByteBuffer>> m_cached;
    CKString m_language;
    DataModelObserverInterfaces* m_registeredObservers = nullptr;
    SourceDataIntegratorInterfaces* m_integrator = nullptr;
    ICapabilitiesIntegrator* m_capabilitiesIntegrator = nullptr;
};
