#pragma once
// CSNMPTransaction: the SNMP client every caller uses. It reads one OID, a
// list of OIDs or the next OID, and writes one or several OIDs on a device
// named by an address text, choosing the SNMP version itself: SNMPv1
// through the library's own codec, or SNMPv3 with SHA or MD5
// authentication through net-snmp.
//
// The version that last worked for a device is remembered under
// "Software\Kovra\utility\snmp" (HKEY_LOCAL_MACHINE in the spooler's
// context, HKEY_CURRENT_USER otherwise; REG_BINARY, 4 bytes little-endian,
// value name = the address) and tried first; then the process-wide order of
// tries (0, 1, 2 unless SetSNMPV3AuthProtocolDefault changed it).
//
// The forms with an explicit version answer 1 (answered), -2 (the device
// answered but the value is unusable: try no other version) or -1 (no
// usable answer); the forms without one answer 1 or 0. Errors stay in the
// calling thread's CErrorMap entry (GetLastError). Only a real answer
// counts: a datagram with another request-id, a stranger's datagram or an
// SNMPv3 set that timed out is no answer and remembers nothing.
//
// A transaction is used by one thread at a time. The last address and the
// order of tries are process-wide and guarded by a lock.

#include <cstdint>
#include "netio/common/KovraMap.h"
#include <memory>

#include "netio/common/ErrorMap.h"
#include "netio/snmp/SimpleOID.h"

class CSNMPMediator;
class CKvrSNMPV3;
class CSNMPUtilBase;
namespace plat {
class Event;
}

class CSNMPTransaction {
public:
    enum UtilityObjectID : int32_t { kSingleGet = 0, kListGet = 1, kListSet = 4 };

    explicit CSNMPTransaction(plat::Event* stopEvent = nullptr);
    explicit CSNMPTransaction(CSNMPMediator* mediator);
    CSNMPTransaction(const char* getCommunity, const char* setCommunity);
    ~CSNMPTransaction();
    CSNMPTransaction(const CSNMPTransaction&) = delete;
    CSNMPTransaction& operator=(const CSNMPTransaction&) = delete;

    void setCommunityNames(const char* getCommunity, const char* setCommunity);
    bool initialize(const char* getCommunity, const char* setCommunity);
    bool initialize(const CKString& address, const char* getCommunity, const char* setCommunity);

    int ExecuteOneOID(const CKString& address, SimpleOID* record);
    int ExecuteOneOID(const CKString& address, SimpleOID* record, SNMP_VERSION_SUPPORTED version);
    int ExecuteMultOID(const CKString& address, CSimpleOIDList* list);
    int ExecuteMultOID(const CKString& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version);
    int ExecuteMultOID(const CKString& address, MultiSimpleObject* records);
    int ExecuteMultOID(const CKString& address, OIDMultiValuePair* pairs);
    int ExecuteGetNextOID(const CKString& address, const char16_t* startOid, SimpleOID* record);
    int ExecuteGetNextOID(const CKString& address, const char16_t* startOid, SimpleOID* record,
                          SNMP_VERSION_SUPPORTED version);
    int ExecuteSetMultiOID(const CKString& address, CSimpleOIDList* list);
    int ExecuteSetMultiOID(const CKString& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version);
    int ExecuteSetMultiOID(const CKString& address, MultiSimpleObject* records);
    int ExecuteSetOneOID(const CKString& address, SimpleOID* record);
    int ExecuteGetMultiNextOID(const CKString& address, const char16_t* startOid, CSimpleOIDList* list);

    void ClearSnmpVersion(const CKString& address);
    static void SetSNMPV3AuthProtocolDefault(int version);
    void GetLastError(SKError& error);

    SNMP_VERSION_SUPPORTED GetCurrentVersion() const noexcept { return m_version; }
    // The remembered version of an address (3 when none).
    static SNMP_VERSION_SUPPORTED ReadStoredVersion(const CKString& address);
    // Test seams: the process-wide last address and order back to their
    // start, and the SNMPv1 answer wait.
    static void ResetProcessStateForTests();
    void SetResponseWaitForTests(uint32_t ms);

private:
    enum class Kind { kGet, kMultiGet, kGetNext, kSet };
    int AnyVersion(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                   const char16_t* startOid);
    int Attempt(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                const char16_t* startOid, SNMP_VERSION_SUPPORTED version);
    int AttemptV1(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                  const char16_t* startOid);
    int AttemptV3(Kind kind, const CKString& address, SimpleOID* record, CSimpleOIDList* list,
                  SNMP_VERSION_SUPPORTED version);
    SNMP_VERSION_SUPPORTED LookupVersion(const CKString& address);
    void StoreVersion(const CKString& address, SNMP_VERSION_SUPPORTED version);
    bool Stopped() const;
    CSNMPUtilBase* CachedRequest(UtilityObjectID id);
    bool PrepareMediator(const CKString& address);

    std::unique_ptr<CKvrSNMPV3> m_v3;
    CSNMPMediator* m_pMediator = nullptr;
    bool m_bOwnsMediator = true;
    CKovraMap<int32_t, CSNMPUtilBase*> m_requests;  // owned
    SNMP_VERSION_SUPPORTED m_version = SNMP_VERSION_UNKNOWN;
    plat::Event* m_stop = nullptr;
    char m_get[640] = {};
    char m_set[640] = {};
    bool m_bCommunities = false;
    uint32_t m_waitMs = 0;
};
