#include "netio/snmp/SNMPRequests.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "netio/common/ErrorMap.h"
#include "toolbox/core/AnsiCodePage.h"

namespace {

constexpr const char16_t* kMacAddressOid = u"1.3.6.1.2.1.2.2.1.6.1";

std::string Narrow(const char16_t* text, size_t maxBytes) {
    std::string s = AnsiCodePage::Encode(text, std::char_traits<char16_t>::length(text));
    if (s.size() > maxBytes) s.resize(maxBytes);
    return s;
}

void RecordError(uint32_t code) { CErrorMap::GetInstance()->SetErrorCode(code); }

bool IsIntegerTag(int32_t t) {
    return t == SNMP_TAG_INTEGER || t == SNMP_TAG_COUNTER || t == SNMP_TAG_GAUGE || t == SNMP_TAG_TIMETICKS;
}

CKString Widen(const char* text) { return CKString(AnsiCodePage::Decode(text, std::strlen(text))); }

// The request id check shared by the parses: true when the variables may be
// read. With an out-id the id is handed back and reading goes on.
bool IdAccepted(int32_t answerId, int32_t ownId, int32_t* outRequestId) {
    if (outRequestId) {
        *outRequestId = answerId;
        return true;
    }
    return answerId == ownId;
}

}  // namespace

void SetRecordTextFromBytes(SimpleOID& record, const uint8_t* bytes, size_t count) {
    count = std::min<size_t>(count, 255);
    const bool hasZero = std::find(bytes, bytes + count, 0) != bytes + count;
    std::memset(record.value, 0, sizeof record.value);
    if (std::char_traits<char16_t>::compare(record.oid, kMacAddressOid,
                                            std::char_traits<char16_t>::length(kMacAddressOid) + 1) != 0 &&
        !hasZero) {
        const std::u16string wide = AnsiCodePage::Decode(reinterpret_cast<const char*>(bytes), count);
        std::memcpy(record.value, wide.data(), std::min<size_t>(wide.size(), 255) * sizeof(char16_t));
    } else {
        for (size_t i = 0; i < count; ++i) record.value[i] = bytes[i];
    }
    record.length = static_cast<uint32_t>(count);
}

// ---------------------------------------------------------------- bases

void CUtilBase::NewRequestId() {
    if (m_forcedId) {
        m_requestId = m_forcedId;
        m_forcedId = 0;
        return;
    }
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int32_t> ids(1, 0x7FFFFFFF);
    m_requestId = ids(generator);
}

CSNMPUtilBase::CSNMPUtilBase() { Prepare(); }

CSNMPUtilBase::CSNMPUtilBase(const char* getCommunity, const char* setCommunity) {
    SetCommunities(getCommunity, setCommunity);
    Prepare();
}

CSNMPUtilBase::~CSNMPUtilBase() {
    if (m_bOwnsList) delete m_pList;
}

void CSNMPUtilBase::Prepare() {
    if (!m_pWrapper) m_pWrapper = std::make_unique<CSNMPWrapper>();
}

void CSNMPUtilBase::SetCommunities(const char* getCommunity, const char* setCommunity) {
    auto copy = [](char* out, const char* in) {
        const size_t n = in ? strnlen(in, CSNMPWrapper::kCommunitySize - 1) : 0;
        if (n) std::memcpy(out, in, n);
        out[n] = 0;
    };
    copy(m_get, getCommunity);
    copy(m_set, setCommunity);
    m_bCommunities = true;
}

int32_t CSNMPUtilBase::CheckBuilt(int32_t n) {
    if (n <= 0) RecordError(KERR_SNMP_BUILD_FAILED);
    return n;
}

// ---------------------------------------------------------------- get

int32_t CSimpleSNMP::Build(uint8_t* buffer, size_t size) {
    if (!m_pList || m_pList->GetSize() != 1) return CheckBuilt(0);
    NewRequestId();
    const std::string oid = Narrow(m_pList->GetItem(0)->oid, 639);
    return CheckBuilt(m_pWrapper->BuildGetRequest(buffer, size, GetCommunity(), oid.c_str(), m_requestId));
}

int32_t CSimpleSNMP::Parse(const RecvFromInfo& datagram, int32_t* outRequestId) {
    return GetCheck(datagram, outRequestId);
}

int32_t CSimpleSNMP::GetCheck(const RecvFromInfo& datagram, int32_t* outRequestId) {
    const size_t n = datagram.GetDataLength();
    CSNMPResponseReader reader(datagram.Data(), n);
    CSNMPResponseReader::Variable variable;
    if (!reader.IsValid() || (CSNMPResponseReader(reader).Next(variable) < 0)) {
        RecordError(KERR_SNMP_BAD_RESPONSE);
        return -1;
    }
    if (!IdAccepted(reader.GetRequestId(), m_requestId, outRequestId)) return -1;
    if (!m_pList) return -1;
    std::vector<uint8_t> buffer(std::max<size_t>(n + 1, 1024));
    int32_t result = -1;
    bool listEnded = false;
    for (int i = 0; i < m_pList->GetSize(); ++i) {
        SimpleOID& record = *m_pList->GetItem(i);
        char name[SimpleOID::kOidSize];
        name[0] = 0;
        int32_t type = 0;
        if (!listEnded) {
            const int got = reader.Next(variable);
            if (got > 0) {
                type = variable.tag;
                CSNMPResponseReader::NameText(variable, name, sizeof name);
            } else {
                type = got;
                listEnded = true;
            }
        }
        result = type;
        if (Widen(name) != CKString(record.oid)) {
            RecordError(KERR_SNMP_BAD_RESPONSE);
            result = -1;
            continue;
        }
        record.type = static_cast<uint32_t>(type);
        if (IsIntegerTag(type)) {
            int32_t v = 0;
            CSNMPResponseReader::Decode(variable, &v, sizeof v);
            record.integer = v;
            record.length = static_cast<uint32_t>(v);
        } else if (type == SNMP_TAG_OCTET_STRING || type == SNMP_TAG_OID) {
            const int32_t got = CSNMPResponseReader::Decode(variable, buffer.data(), static_cast<int>(buffer.size()));
            std::memset(record.value, 0, sizeof record.value);
            record.length = 0;
            if (got > 0) SetRecordTextFromBytes(record, buffer.data(), static_cast<size_t>(got));
        } else if (type == SNMP_TAG_NULL) {
            RecordError(KERR_SNMP_BAD_RESPONSE);
            result = -1;
        } else {
            result = -1;
        }
    }
    return result;
}

int32_t CSimpleMultiSNMP::Build(uint8_t* buffer, size_t size) {
    if (!m_pList || m_pList->GetSize() == 0) return CheckBuilt(0);
    NewRequestId();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(m_pList->GetSize()));
    for (int i = 0; i < m_pList->GetSize(); ++i) texts.push_back(Narrow(m_pList->GetItem(i)->oid, 511));
    std::vector<const char*> oids;
    for (const std::string& t : texts) oids.push_back(t.c_str());
    oids.push_back(nullptr);
    return CheckBuilt(m_pWrapper->BuildGetRequestMulti(buffer, size, GetCommunity(), oids.data(), m_requestId));
}

// ---------------------------------------------------------------- get-next

void CSimpleGetNextSNMP::SetStartOID(const CKString& oid) {
    const int n = std::min(oid.GetLength(), SimpleOID::kOidSize - 1);
    std::memcpy(m_start, oid.c_str(), static_cast<size_t>(n) * sizeof(char16_t));
    m_start[n] = 0;
}

int32_t CSimpleGetNextSNMP::Build(uint8_t* buffer, size_t size) {
    const char16_t* oid = m_start;
    if (m_pList && m_pList->GetSize() == 1 && m_pList->GetItem(0)->oid[0]) {
        oid = m_pList->GetItem(0)->oid;
        if (!m_start[0]) SetStartOID(CKString(oid));
    }
    if (!oid[0]) return CheckBuilt(0);
    NewRequestId();
    const std::string text = Narrow(oid, 639);
    return CheckBuilt(m_pWrapper->BuildGetNextRequest(buffer, size, GetCommunity(), text.c_str(), m_requestId));
}

int32_t CSimpleGetNextSNMP::Parse(const RecvFromInfo& datagram, int32_t* outRequestId) {
    const size_t n = datagram.GetDataLength();
    CSNMPResponseReader reader(datagram.Data(), n);
    CSNMPResponseReader::Variable variable;
    if (!reader.IsValid() || (CSNMPResponseReader(reader).Next(variable) < 0)) {
        RecordError(KERR_SNMP_BAD_RESPONSE);
        return -1;
    }
    if (!IdAccepted(reader.GetRequestId(), m_requestId, outRequestId)) return -1;
    if (!m_pList) return -1;
    std::vector<uint8_t> buffer(std::max<size_t>(n + 1, 1024));
    int32_t result = -1;
    for (int i = 0; i < m_pList->GetSize(); ++i) {
        SimpleOID& record = *m_pList->GetItem(i);
        record.Clear();
        char name[SimpleOID::kOidSize];
        name[0] = 0;
        if (reader.Next(variable) <= 0) return -1;
        const int32_t type = variable.tag;
        CSNMPResponseReader::NameText(variable, name, sizeof name);
        record.SetOID(Widen(name));
        record.type = static_cast<uint32_t>(type);
        result = type;
        if (IsIntegerTag(type)) {
            int32_t v = 0;
            CSNMPResponseReader::Decode(variable, &v, sizeof v);
            record.integer = v;
            record.length = static_cast<uint32_t>(v);
        } else if (type == SNMP_TAG_OCTET_STRING || type == SNMP_TAG_OID) {
            const int32_t got = CSNMPResponseReader::Decode(variable, buffer.data(), static_cast<int>(buffer.size()));
            size_t count = got > 0 ? static_cast<size_t>(got) : 0;
            count = static_cast<size_t>(std::find(buffer.data(), buffer.data() + count, 0) - buffer.data());
            const std::u16string wide =
                AnsiCodePage::Decode(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(count, 255));
            std::memcpy(record.value, wide.data(), std::min<size_t>(wide.size(), 255) * sizeof(char16_t));
            record.length = static_cast<uint32_t>(std::min<size_t>(count, 256));
        } else {
            result = -1;
        }
    }
    return result;
}

// ---------------------------------------------------------------- set

int32_t CSetMultiSNMP::Build(uint8_t* buffer, size_t size) {
    if (!m_pList || m_pList->GetSize() == 0) return CheckBuilt(0);
    NewRequestId();
    const size_t count = static_cast<size_t>(m_pList->GetSize());
    CSNMPAttributesArray attributes(count);
    std::vector<std::string> oids(count), values(count);
    for (size_t i = 0; i < count; ++i) {
        const SimpleOID& r = *m_pList->GetItem(static_cast<int>(i));
        oids[i] = Narrow(r.oid, 511);
        const uint8_t type = static_cast<uint8_t>(r.type);
        SNMPValueSlot slot;
        int32_t length = 0;
        switch (type) {
        case SNMP_TAG_INTEGER:
            slot.number = (r.length == 2 || r.length == 4) ? r.integer : (r.integer & 0xFF);
            length = 4;
            break;
        case SNMP_TAG_OCTET_STRING:
            if (!r.value[0]) {
                // An empty text sends the bytes of the integer field.
                const size_t n = (r.length >= 1 && r.length <= 4) ? r.length : 4;
                uint8_t bytes[4];
                const uint32_t v = static_cast<uint32_t>(r.integer);
                for (int b = 0; b < 4; ++b) bytes[b] = static_cast<uint8_t>(v >> (8 * b));
                values[i].assign(reinterpret_cast<const char*>(bytes), n);
            } else {
                values[i] = Narrow(r.value, 255);
                if (r.length > 0 && r.length < values[i].size()) values[i].resize(r.length);
            }
            slot.pointer = values[i].data();
            length = static_cast<int32_t>(values[i].size());
            break;
        case SNMP_TAG_OID:
            values[i] = Narrow(r.value, 511);
            slot.pointer = values[i].c_str();
            break;
        default:
            break;
        }
        attributes.Set(i, oids[i].c_str(), type, slot, length);
    }
    return CheckBuilt(m_pWrapper->BuildSetRequestMulti(buffer, size, SetCommunity(), attributes, m_requestId));
}

int32_t CSetMultiSNMP::Parse(const RecvFromInfo& datagram, int32_t* outRequestId) {
    CSNMPResponseReader reader(datagram.Data(), datagram.GetDataLength());
    CSNMPResponseReader::Variable variable;
    if (!reader.IsValid() || (CSNMPResponseReader(reader).Next(variable) < 0)) {
        RecordError(KERR_SNMP_BAD_RESPONSE);
        return 0;
    }
    if (!IdAccepted(reader.GetRequestId(), m_requestId, outRequestId)) return 0;
    if (!m_pList) return 0;
    for (int i = 0; i < m_pList->GetSize(); ++i) {
        char name[SimpleOID::kOidSize];
        name[0] = 0;
        if (reader.Next(variable) <= 0) return 0;
        CSNMPResponseReader::NameText(variable, name, sizeof name);
        if (Widen(name).Find(m_pList->GetItem(i)->oid) < 0) return 0;
    }
    return 1;
}
