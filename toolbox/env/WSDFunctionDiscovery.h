#pragma once
// CWSDFunctionDiscovery: the network address of a printer attached through
// a WSD port, which names a device instance rather than a host.
//
// The platform's Function Discovery service is reached through a provider
// (SetDiscoveryProvider); without one the service is unavailable and every
// look-up answers false. A provider answers the property store of the first
// PnP device instance whose device id equals the (upper-cased) id asked for.
// The object is itself the notification sink the service requires; the
// query runs synchronously, so the notifications do nothing.

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/com/Com.h"
#include "toolbox/core/CKString.h"

struct WsdPropertyKey {
    GUID fmtid;
    uint32_t pid = 0;
};

// The property values the look-up reads: a wide string or a vector of them.
struct WsdPropertyValue {
    enum Kind { EMPTY, STRING, STRING_VECTOR, OTHER } kind = EMPTY;
    std::vector<CKString> strings;
};

using WsdPropertyStore = std::vector<std::pair<WsdPropertyKey, WsdPropertyValue>>;

class WsdDiscoveryProvider {
public:
    virtual ~WsdDiscoveryProvider() = default;
    // The category, the constraint key's value (the upper-cased device id):
    // true and the store of the first matching instance.
    virtual bool FindFirstInstance(const CKString& category, const CKString& deviceId, WsdPropertyStore& store) = 0;
};

class IFunctionDiscoveryNotification : public IUnknown {
public:
    virtual HRESULT OnUpdate(int32_t queryUpdateAction, uint64_t queryContext, void* instance) = 0;
    virtual HRESULT OnError(HRESULT error, uint64_t queryContext, const char16_t* provider) = 0;
    virtual HRESULT OnEvent(uint32_t eventId, uint64_t queryContext, const char16_t* provider) = 0;
};

class CWSDFunctionDiscovery : public IFunctionDiscoveryNotification {
public:
    static const GUID kIidFunctionDiscoveryNotification;  // {5F6C1BA8-5330-422E-A368-572B244D3F87}
    static const GUID kIidUnknown;
    static const GUID kPnpxFormat;                        // {656A3BB3-ECC0-43FD-8477-4AE0404A96CD}
    static const GUID kDeviceIdFormat;                    // {A45C254E-DF1C-4EFD-8020-67D146A850E0}
    static constexpr uint32_t kPidIpAddress = 12297;
    static constexpr uint32_t kPidTransportAddresses = 4099;
    static constexpr uint32_t kPidDeviceId = 24;
    static constexpr const char16_t* kCategory = u"Provider\\Microsoft.Base.PnP";

    CWSDFunctionDiscovery();
    virtual ~CWSDFunctionDiscovery();

    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT OnUpdate(int32_t, uint64_t, void*) override { return S_OK; }
    HRESULT OnError(HRESULT, uint64_t, const char16_t*) override { return S_OK; }
    HRESULT OnEvent(uint32_t, uint64_t, const char16_t*) override { return S_OK; }

    bool GetDeviceHostAddress(const CKString& deviceId, CKString& address);
    bool QueryDeviceAddress(const CKString& deviceId, CKString& address);
    static CKString GetHostFromUrl(const CKString& url);
    HRESULT CreateFunctionDiscovery();

    // The stand-in of the platform's service (not owned; null: none).
    static void SetDiscoveryProvider(WsdDiscoveryProvider* provider) noexcept;

private:
    std::atomic<int32_t> m_lRefCount{1};
    WsdDiscoveryProvider* m_pDiscovery = nullptr;
    bool m_bComInitialized = false;
};
