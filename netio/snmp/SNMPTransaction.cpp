#include "netio/snmp/SNMPTransaction.h"

#include <cstring>
#include <mutex>

#include "netio/common/IPAddress.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPMediator.h"
#include "netio/snmp/SNMPRequests.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/KMutex.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr const char16_t* kVersionKey = u"Software\\Kovra\\utility\\snmp";
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006 | 0x20019;

// The process-wide state shared by every transaction.
struct SharedState {
    std::mutex lock;
    CKString lastAddress;
    SNMP_VERSION_SUPPORTED order[3] = {SNMP_V1, SNMP_V3_SHA, SNMP_V3_MD5};
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

bool InSpooler() {
    try {
        return DriverLoadedContext().IsSpoolerContext();
    } catch (...) {
        return false;
    }
}

SNMP_VERSION_SUPPORTED ReadVersionFrom(plat::HKEY root, const CKString& address) {
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, root, CKString(kVersionKey), kKeyRead)) return SNMP_VERSION_UNKNOWN;
        const ByteBuffer bytes = key.GetBytesValue(address);
        if (bytes.size() != 4) return SNMP_VERSION_UNKNOWN;
        const uint32_t v = static_cast<uint32_t>(bytes.getAsLongValue());
        return v <= 3 ? static_cast<SNMP_VERSION_SUPPORTED>(v) : SNMP_VERSION_UNKNOWN;
    } catch (...) {
        return SNMP_VERSION_UNKNOWN;
    }
}

void CopyCommunity(char* out, const char* in) {
    const size_t n = in ? strnlen(in, 639) : 0;
    if (n) std::memcpy(out, in, n);
    out[n] = 0;
}

}  // namespace

CSNMPTransaction::CSNMPTransaction(plat::Event* stopEvent) : m_stop(stopEvent) {}

CSNMPTransaction::CSNMPTransaction(CSNMPMediator* mediator) : m_pMediator(mediator), m_bOwnsMediator(false) {}

CSNMPTransaction::CSNMPTransaction(const char* getCommunity, const char* setCommunity) {
    setCommunityNames(getCommunity, setCommunity);
}

CSNMPTransaction::~CSNMPTransaction() {
    if (m_bOwnsMediator) delete m_pMediator;
    for (auto& entry : m_requests) delete entry.second;
    m_requests.RemoveAll();
}

void CSNMPTransaction::setCommunityNames(const char* getCommunity, const char* setCommunity) {
    CopyCommunity(m_get, getCommunity);
    CopyCommunity(m_set, setCommunity);
    m_bCommunities = true;
    for (auto& entry : m_requests) entry.second->SetCommunities(m_get, m_set);
}

bool CSNMPTransaction::initialize(const char* getCommunity, const char* setCommunity) {
    if (!getCommunity || !*getCommunity || !setCommunity || !*setCommunity) return false;
    setCommunityNames(getCommunity, setCommunity);
    return true;
}

bool CSNMPTransaction::initialize(const CKString& address, const char* getCommunity, const char* setCommunity) {
    if (!initialize(getCommunity, setCommunity)) return false;
    LookupVersion(address);
    return true;
}

void CSNMPTransaction::SetSNMPV3AuthProtocolDefault(int version) {
    SharedState& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (version == SNMP_V3_MD5) {
        s.order[0] = SNMP_V1, s.order[1] = SNMP_V3_MD5, s.order[2] = SNMP_V3_SHA;
    } else if (version == SNMP_V3_SHA) {
        s.order[0] = SNMP_V1, s.order[1] = SNMP_V3_SHA, s.order[2] = SNMP_V3_MD5;
    } else {
        s.order[0] = SNMP_V1;
    }
}

void CSNMPTransaction::ResetProcessStateForTests() {
    SharedState& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.lastAddress.Empty();
    s.order[0] = SNMP_V1, s.order[1] = SNMP_V3_SHA, s.order[2] = SNMP_V3_MD5;
}

void CSNMPTransaction::SetResponseWaitForTests(uint32_t ms) {
    m_waitMs = ms;
    if (m_pMediator) m_pMediator->SetResponseWaitForTests(ms);
}

void CSNMPTransaction::GetLastError(SKError& error) { CErrorMap::GetInstance()->GetErrorObj(error); }

bool CSNMPTransaction::Stopped() const { return m_stop && m_stop->IsSet(); }

// ---------------------------------------------------------------- versions

SNMP_VERSION_SUPPORTED CSNMPTransaction::ReadStoredVersion(const CKString& address) {
    SNMP_VERSION_SUPPORTED v =
        ReadVersionFrom(InSpooler() ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER, address);
    if (v == SNMP_VERSION_UNKNOWN) v = ReadVersionFrom(plat::HKEY_LOCAL_MACHINE, address);
    return v;
}

SNMP_VERSION_SUPPORTED CSNMPTransaction::LookupVersion(const CKString& address) {
    {
        SharedState& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        if (address.CompareNoCase(s.lastAddress) != 0) {
            s.lastAddress = address;
            m_version = SNMP_VERSION_UNKNOWN;
        }
    }
    if (m_version == SNMP_VERSION_UNKNOWN) m_version = ReadStoredVersion(address);
    return m_version;
}

void CSNMPTransaction::StoreVersion(const CKString& address, SNMP_VERSION_SUPPORTED version) {
    if (version == m_version) return;
    m_version = version;
    try {
        const bool spooler = InSpooler();
        RevertToPrinterSelfWrapper self;
        if (spooler) self.RemoveImpersonationToken();
        RegistryKey key = RegistryKey::CreateRegistryKey(spooler ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER,
                                                         CKString(kVersionKey), kKeyWrite);
        if (version == SNMP_VERSION_UNKNOWN) {
            key.DeleteValue(address);
            return;
        }
        const uint32_t v = static_cast<uint32_t>(version);
        const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24)};
        key.SetBytesValue(address, bytes, 4);
    } catch (...) {
        // The memory only saves time; a store that cannot be written costs
        // the next call its first try.
    }
}

void CSNMPTransaction::ClearSnmpVersion(const CKString& address) {
    m_version = ReadStoredVersion(address);
    StoreVersion(address, SNMP_VERSION_UNKNOWN);
    m_version = SNMP_VERSION_UNKNOWN;
}

// ---------------------------------------------------------------- attempts

int CSNMPTransaction::AnyVersion(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                                 const char16_t* startOid) {
    if (address.IsBlank() || (!record && !list)) return 0;
    const SNMP_VERSION_SUPPORTED first = LookupVersion(address);
    if (first != SNMP_VERSION_UNKNOWN) {
        const int r = Attempt(kind, address, record, list, startOid, first);
        if (r == 1) return 1;
        if (r != -1) return 0;
    }
    SNMP_VERSION_SUPPORTED order[3];
    {
        SharedState& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        std::memcpy(order, s.order, sizeof order);
    }
    for (SNMP_VERSION_SUPPORTED v : order) {
        if (Stopped()) return 0;
        if (v == first) continue;
        const int r = Attempt(kind, address, record, list, startOid, v);
        if (r == 1) return 1;
        if (r == -2) return 0;
    }
    return 0;
}

int CSNMPTransaction::Attempt(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                              const char16_t* startOid, SNMP_VERSION_SUPPORTED version) {
    if (address.IsBlank() || (!record && !list)) return -1;
    if (version == SNMP_V1) return AttemptV1(kind, address, record, list, startOid);
    if (version == SNMP_V3_SHA || version == SNMP_V3_MD5) return AttemptV3(kind, address, record, list, version);
    return -1;
}

CSNMPUtilBase* CSNMPTransaction::CachedRequest(UtilityObjectID id) {
    if (CSNMPUtilBase** found = m_requests.Lookup(id)) return *found;
    CSNMPUtilBase* made = nullptr;
    switch (id) {
    case kSingleGet: made = new CSimpleSNMP(); break;
    case kListGet: made = new CSimpleMultiSNMP(); break;
    case kListSet: made = new CSetMultiSNMP(); break;
    }
    if (m_bCommunities) made->SetCommunities(m_get, m_set);
    made->Prepare();
    m_requests.SetAt(id, made);
    return made;
}

bool CSNMPTransaction::PrepareMediator(const CKString& address) {
    if (!m_pMediator) {
        m_pMediator = new CSNMPMediator();
        m_bOwnsMediator = true;
    }
    if (m_waitMs) m_pMediator->SetResponseWaitForTests(m_waitMs);
    if (m_stop) m_pMediator->SetStopEvent(m_stop);
    if (!m_pMediator->IsInitialized() && m_bOwnsMediator) {
        CIPAddress ip(address, false);
        if (!ip.GetSockAddr()) return false;
        m_pMediator->Initialize(ip.GetIPVer() == IP_VERSION_6 ? CKString(u"::") : CKString(u"0.0.0.0"),
                                NetioPorts::SnmpPort());
    }
    return m_pMediator->IsInitialized();
}

int CSNMPTransaction::AttemptV1(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                                const char16_t* startOid) {
    if (Stopped()) return -1;
    CSimpleOIDList single(false);
    if (record) single.AddItem(record);
    CSimpleOIDList* used = record ? &single : list;

    std::unique_ptr<CSimpleGetNextSNMP> next;
    CSNMPUtilBase* request = nullptr;
    switch (kind) {
    case Kind::kGet: request = CachedRequest(kSingleGet); break;
    case Kind::kMultiGet: request = CachedRequest(kListGet); break;
    case Kind::kSet: request = CachedRequest(kListSet); break;
    case Kind::kGetNext:
        next = std::make_unique<CSimpleGetNextSNMP>();
        if (m_bCommunities) next->SetCommunities(m_get, m_set);
        if (startOid) next->SetStartOID(CKString(startOid));
        request = next.get();
        break;
    }
    request->SetList(used);

    bool succeeded = false;
    if (PrepareMediator(address)) {
        CErrorMap::GetInstance()->SetErrorCode(0);
        const int sent = m_pMediator->SendRequest(address, *request);
        if (sent > 0) succeeded = m_pMediator->GetResponse(*request) > 0;
    }
    request->SetList(nullptr);
    SKError error;
    CErrorMap::GetInstance()->GetErrorObj(error);
    if (succeeded || error.code == KERR_SNMP_BAD_RESPONSE) {
        StoreVersion(address, SNMP_V1);
        // Leave the code for the caller's GetLastError.
        if (!succeeded) CErrorMap::GetInstance()->SetErrorCode(error.code);
        return succeeded ? 1 : -2;
    }
    if (error.code) CErrorMap::GetInstance()->SetErrorCode(error.code);
    return -1;
}

int CSNMPTransaction::AttemptV3(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                                SNMP_VERSION_SUPPORTED version) {
    if (Stopped()) return -1;
    KMutex mutex(CKString(u"K_SNMPV3_MUTEX"));
    bool acquired = false;
    for (int i = 0; i < 101 && !acquired; ++i) {
        if (mutex.Wait(100) != KMutex::kWaitTimeout) acquired = true;
    }
    if (!acquired) return -1;
    if (!m_v3 || m_v3->GetVersion() != version) {
        m_v3 = std::make_unique<CKvrSNMPV3>();
        if (!m_v3->initialize(version)) {
            m_v3.reset();
            return -1;
        }
    }
    bool ok = false;
    switch (kind) {
    case Kind::kGet: ok = m_v3->getOneOID(address, *record); break;
    case Kind::kGetNext: ok = m_v3->getNextOID(address, nullptr, *record); break;
    case Kind::kMultiGet: ok = record ? m_v3->getOneOID(address, *record) : m_v3->getMultipleOIDs(address, *list); break;
    case Kind::kSet: ok = record ? m_v3->setOneOID(address, *record) : m_v3->setMultipleOIDs(address, *list); break;
    }
    if (!ok) return -1;
    StoreVersion(address, version);
    if (record && record->type == 5) return -2;
    if (!record && list && list->GetSize() == 1 && list->GetItem(0)->type == 5) return -2;
    return 1;
}

// ---------------------------------------------------------------- operations

int CSNMPTransaction::ExecuteOneOID(const CKString& address, SimpleOID* record) {
    return AnyVersion(Kind::kGet, address, record, nullptr, nullptr);
}
int CSNMPTransaction::ExecuteOneOID(const CKString& address, SimpleOID* record, SNMP_VERSION_SUPPORTED version) {
    return Attempt(Kind::kGet, address, record, nullptr, nullptr, version);
}
int CSNMPTransaction::ExecuteMultOID(const CKString& address, CSimpleOIDList* list) {
    if (list && list->GetSize() == 0) return 0;
    return AnyVersion(Kind::kMultiGet, address, nullptr, list, nullptr);
}
int CSNMPTransaction::ExecuteMultOID(const CKString& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version) {
    return Attempt(Kind::kMultiGet, address, nullptr, list, nullptr, version);
}
int CSNMPTransaction::ExecuteMultOID(const CKString& address, MultiSimpleObject* records) {
    if (!records || !records->records || records->count <= 0) return 0;
    CSimpleOIDList list(false);
    for (int i = 0; i < records->count; ++i) list.AddItem(&records->records[i]);
    return ExecuteMultOID(address, &list);
}
int CSNMPTransaction::ExecuteMultOID(const CKString& address, OIDMultiValuePair* pairs) {
    if (!pairs || !pairs->entries || pairs->count <= 0) return 0;
    CSimpleOIDList list(true);
    for (int i = 0; i < pairs->count; ++i) list.AddOID(CKString(pairs->entries[i].oid ? pairs->entries[i].oid : u""));
    const int r = ExecuteMultOID(address, &list);
    if (r != 1) return r;
    for (int i = 0; i < pairs->count; ++i) {
        OIDMultiValueEntry& e = pairs->entries[i];
        const SimpleOID& got = *list.GetItem(i);
        if (e.integer) {
            *e.integer = got.integer;
        } else if (e.text && e.textCapacity > 0) {
            const int n = std::min<int>(static_cast<int>(std::char_traits<char16_t>::length(got.value)),
                                        e.textCapacity - 1);
            std::memcpy(e.text, got.value, static_cast<size_t>(n) * sizeof(char16_t));
            e.text[n] = 0;
        }
    }
    return r;
}
int CSNMPTransaction::ExecuteGetNextOID(const CKString& address, const char16_t* startOid, SimpleOID* record) {
    return AnyVersion(Kind::kGetNext, address, record, nullptr, startOid);
}
int CSNMPTransaction::ExecuteGetNextOID(const CKString& address, const char16_t* startOid, SimpleOID* record,
                                        SNMP_VERSION_SUPPORTED version) {
    return Attempt(Kind::kGetNext, address, record, nullptr, startOid, version);
}
int CSNMPTransaction::ExecuteSetMultiOID(const CKString& address, CSimpleOIDList* list) {
    if (list && list->GetSize() == 0) return 0;
    return AnyVersion(Kind::kSet, address, nullptr, list, nullptr);
}
int CSNMPTransaction::ExecuteSetMultiOID(const CKString& address, CSimpleOIDList* list,
                                         SNMP_VERSION_SUPPORTED version) {
    return Attempt(Kind::kSet, address, nullptr, list, nullptr, version);
}
int CSNMPTransaction::ExecuteSetMultiOID(const CKString& address, MultiSimpleObject* records) {
    if (!records || !records->records || records->count <= 0) return 0;
    CSimpleOIDList list(false);
    for (int i = 0; i < records->count; ++i) list.AddItem(&records->records[i]);
    return ExecuteSetMultiOID(address, &list);
}
int CSNMPTransaction::ExecuteSetOneOID(const CKString& address, SimpleOID* record) {
    if (!record) return 0;
    CSimpleOIDList list(false);
    list.AddItem(record);
    return ExecuteSetMultiOID(address, &list);
}
int CSNMPTransaction::ExecuteGetMultiNextOID(const CKString& address, const char16_t*, CSimpleOIDList*) {
    PrepareMediator(address);
    return 0;
}
