#include "toolbox/env/WSDFunctionDiscovery.h"

namespace {
std::atomic<WsdDiscoveryProvider*> g_provider{nullptr};

constexpr GUID MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3, uint8_t d4,
                        uint8_t d5, uint8_t d6, uint8_t d7) {
    GUID g{};
    g.Data1 = a;
    g.Data2 = b;
    g.Data3 = c;
    g.Data4[0] = d0;
    g.Data4[1] = d1;
    g.Data4[2] = d2;
    g.Data4[3] = d3;
    g.Data4[4] = d4;
    g.Data4[5] = d5;
    g.Data4[6] = d6;
    g.Data4[7] = d7;
    return g;
}

// The first usable text of a value: a string, or a vector's first element.
bool FirstText(const WsdPropertyValue& value, CKString& out) {
    if ((value.kind == WsdPropertyValue::STRING || value.kind == WsdPropertyValue::STRING_VECTOR) &&
        !value.strings.empty()) {
        out = value.strings.front();
        return true;
    }
    return false;
}
}  // namespace

const GUID CWSDFunctionDiscovery::kIidFunctionDiscoveryNotification =
    MakeGuid(0x5F6C1BA8, 0x5330, 0x422E, 0xA3, 0x68, 0x57, 0x2B, 0x24, 0x4D, 0x3F, 0x87);
const GUID CWSDFunctionDiscovery::kIidUnknown =
    MakeGuid(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const GUID CWSDFunctionDiscovery::kPnpxFormat =
    MakeGuid(0x656A3BB3, 0xECC0, 0x43FD, 0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD);
const GUID CWSDFunctionDiscovery::kDeviceIdFormat =
    MakeGuid(0xA45C254E, 0xDF1C, 0x4EFD, 0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0);

void CWSDFunctionDiscovery::SetDiscoveryProvider(WsdDiscoveryProvider* provider) noexcept { g_provider.store(provider); }

CWSDFunctionDiscovery::CWSDFunctionDiscovery() = default;

CWSDFunctionDiscovery::~CWSDFunctionDiscovery() {
    m_pDiscovery = nullptr;
    m_bComInitialized = false;
}

HRESULT CWSDFunctionDiscovery::QueryInterface(const GUID& riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == kIidFunctionDiscoveryNotification || riid == kIidUnknown) {
        *ppv = static_cast<IFunctionDiscoveryNotification*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

uint32_t CWSDFunctionDiscovery::AddRef() { return static_cast<uint32_t>(++m_lRefCount); }

uint32_t CWSDFunctionDiscovery::Release() {
    const int32_t count = --m_lRefCount;
    if (count == 0)
        delete this;
    return static_cast<uint32_t>(count < 0 ? 0 : count);
}

HRESULT CWSDFunctionDiscovery::CreateFunctionDiscovery() {
    m_pDiscovery = g_provider.load();
    return m_pDiscovery ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

bool CWSDFunctionDiscovery::GetDeviceHostAddress(const CKString& deviceId, CKString& address) {
    address.Empty();
    m_bComInitialized = true;  // the stand-ins need no apartment
    if (FAILED(CreateFunctionDiscovery()))
        return false;
    if (!QueryDeviceAddress(deviceId, address))
        return false;
    const int zone = address.Find(u'%');
    if (zone >= 0)
        address = address.Left(zone);
    return true;
}

bool CWSDFunctionDiscovery::QueryDeviceAddress(const CKString& deviceId, CKString& address) {
    address.Empty();
    if (!m_pDiscovery)
        return false;
    CKString id = deviceId;
    id.MakeUpper();
    WsdPropertyStore store;
    if (!m_pDiscovery->FindFirstInstance(kCategory, id, store))
        return false;
    const WsdPropertyValue* ip = nullptr;
    const WsdPropertyValue* transport = nullptr;
    for (const auto& [key, value] : store) {
        if (!(key.fmtid == kPnpxFormat))
            continue;
        if (key.pid == kPidIpAddress)
            ip = &value;
        else if (key.pid == kPidTransportAddresses)
            transport = &value;
    }
    // An IP text decides, even an empty one; else the host of the first
    // transport address.
    if (ip && FirstText(*ip, address))
        return !address.IsEmpty();
    CKString transportAddress;
    if (!transport || !FirstText(*transport, transportAddress) || transportAddress.IsEmpty())
        return false;
    address = GetHostFromUrl(transportAddress);
    return !address.IsEmpty();
}

CKString CWSDFunctionDiscovery::GetHostFromUrl(const CKString& url) {
    int start = url.Find(u"//");
    if (start < 0)
        start = url.Find(u"\\\\");
    if (start < 0)
        return CKString();
    start += 2;
    int end = url.Find(u'/', start);
    if (end < 0)
        end = url.Find(u'\\', start);
    if (end < 0)
        return CKString();
    CKString host = url.Mid(start, end - start);
    const int open = host.Find(u'[');
    const int close = host.Find(u']');
    if (open >= 0 && close >= 0) {
        if (close <= open)
            return CKString();
        return host.Mid(open + 1, close - open - 1);
    }
    const int colon = host.Find(u':');
    if (colon >= 0)
        host = host.Left(colon);
    return host;
}
