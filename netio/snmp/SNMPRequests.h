#pragma once
// The SNMPv1 request objects: each builds one request and checks the answer.
//
// Every build draws a fresh random request-id, which the answer must carry:
// the mediator drops datagrams with another id, and a parse without an
// out-id refuses them too (-1 for gets, 0 for sets), so a stranger's
// datagram never counts as the device's answer. With an out-id (the address
// sweep), the answer's id is handed back and the variables are read
// whatever it is; the caller matches it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "netio/snmp/KSocket.h"
#include "netio/snmp/SNMPWrapper.h"
#include "netio/snmp/SimpleOID.h"

class CUtilBase {
public:
    virtual ~CUtilBase() = default;
    // The request's bytes into the buffer; the byte count (0 or less: none).
    virtual int32_t Build(uint8_t* buffer, size_t size) = 0;
    // Checks an answer; above 0 is a usable answer.
    virtual int32_t Parse(const RecvFromInfo& datagram, int32_t* outRequestId) = 0;

    int32_t GetRequestId() const noexcept { return m_requestId; }
    // Test seam: the id the next build uses (0: random again).
    void ForceNextRequestId(int32_t id) noexcept { m_forcedId = id; }

protected:
    void NewRequestId();
    int32_t m_requestId = 0;
    int32_t m_forcedId = 0;
};

class CSNMPUtilBase : public CUtilBase {
public:
    CSNMPUtilBase();
    CSNMPUtilBase(const char* getCommunity, const char* setCommunity);
    ~CSNMPUtilBase() override;

    int32_t Build(uint8_t*, size_t) override { return 0; }
    int32_t Parse(const RecvFromInfo&, int32_t*) override { return 0; }
    virtual void Prepare();

    void SetList(CSimpleOIDList* list) noexcept { m_pList = list; }
    CSimpleOIDList* GetList() const noexcept { return m_pList; }
    void SetCommunities(const char* getCommunity, const char* setCommunity);

protected:
    const char* GetCommunity() const noexcept { return m_bCommunities ? m_get : "public"; }
    const char* SetCommunity() const noexcept { return m_bCommunities ? m_set : "private"; }
    // 14002 for a build of 0 or less.
    static int32_t CheckBuilt(int32_t n);

    CSimpleOIDList* m_pList = nullptr;
    bool m_bOwnsList = false;
    std::unique_ptr<CSNMPWrapper> m_pWrapper;
    char m_get[CSNMPWrapper::kCommunitySize] = {};
    char m_set[CSNMPWrapper::kCommunitySize] = {};
    bool m_bCommunities = false;
};

// GetRequest of exactly one OID.
class CSimpleSNMP : public CSNMPUtilBase {
public:
    using CSNMPUtilBase::CSNMPUtilBase;
    int32_t Build(uint8_t* buffer, size_t size) override;
    int32_t Parse(const RecvFromInfo& datagram, int32_t* outRequestId) override;

protected:
    int32_t GetCheck(const RecvFromInfo& datagram, int32_t* outRequestId);
};

// GetRequest of every OID of the list, in list order.
class CSimpleMultiSNMP : public CSimpleSNMP {
public:
    using CSimpleSNMP::CSimpleSNMP;
    int32_t Build(uint8_t* buffer, size_t size) override;
};

// GetNextRequest from the list's single record's OID, else the start OID.
class CSimpleGetNextSNMP : public CSimpleSNMP {
public:
    using CSimpleSNMP::CSimpleSNMP;
    void SetStartOID(const CKString& oid);
    int32_t Build(uint8_t* buffer, size_t size) override;
    int32_t Parse(const RecvFromInfo& datagram, int32_t* outRequestId) override;

private:
    char16_t m_start[SimpleOID::kOidSize] = {};
};

// SetRequest of every record of the list.
class CSetMultiSNMP : public CSimpleSNMP {
public:
    using CSimpleSNMP::CSimpleSNMP;
    int32_t Build(uint8_t* buffer, size_t size) override;
    int32_t Parse(const RecvFromInfo& datagram, int32_t* outRequestId) override;
};

// Fills a record's value from answer bytes (the shared text rule of gets:
// through the ANSI code page, or byte by byte for the interface MAC OID or
// bytes holding a zero).
void SetRecordTextFromBytes(SimpleOID& record, const uint8_t* bytes, size_t count);
