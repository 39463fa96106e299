#pragma once
// CSNMPWrapper: the library's own SNMPv1 encoder and decoder (RFC 1157 in
// BER with definite lengths).
//
// Requests: GetRequest (0xA0), GetNextRequest (0xA1) and SetRequest (0xA3)
// with one or several variables, always version 0:
//   30 len { 02 01 00, 04 len community, PDU len { 02 request-id,
//            02 01 00, 02 01 00, 30 len { 30 len { 06 name, value } ... } } }
// Get and get-next values are NULL (05 00). Set values by type byte: 2
// INTEGER of the slot's number, 4 OCTET STRING of `length` bytes (-1: up to
// the terminator), 5 NULL, 6 OBJECT IDENTIFIER parsed from the slot's text;
// any other type fails the build with -1. Every builder writes into the
// caller's buffer of `size` bytes and answers the message length, or 0 when
// the message does not fit (nothing past the buffer is written).
//
// Responses: only a GetResponse (0xA2) of version 0 with error-status and
// error-index 0 is read; every element header and every content read is
// checked against the end of the datagram. ResponseType answers the value
// tag of variable n, 0 when the list has fewer than n + 1 variables, -1 for
// a malformed message, another version or PDU, or an agent error.
// ResponseData decodes the value of variable n (integers: the value; texts:
// the bytes copied; OIDs: the text length; other types -1).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t SNMP_TAG_INTEGER = 0x02;
inline constexpr uint8_t SNMP_TAG_OCTET_STRING = 0x04;
inline constexpr uint8_t SNMP_TAG_NULL = 0x05;
inline constexpr uint8_t SNMP_TAG_OID = 0x06;
inline constexpr uint8_t SNMP_TAG_SEQUENCE = 0x30;
inline constexpr uint8_t SNMP_TAG_IPADDRESS = 0x40;
inline constexpr uint8_t SNMP_TAG_COUNTER = 0x41;
inline constexpr uint8_t SNMP_TAG_GAUGE = 0x42;
inline constexpr uint8_t SNMP_TAG_TIMETICKS = 0x43;
inline constexpr uint8_t SNMP_PDU_GET = 0xA0;
inline constexpr uint8_t SNMP_PDU_GETNEXT = 0xA1;
inline constexpr uint8_t SNMP_PDU_RESPONSE = 0xA2;
inline constexpr uint8_t SNMP_PDU_SET = 0xA3;

// The value of one set variable: a number (type 2) or a pointer to bytes
// (type 4) or to an OID text (type 6).
struct SNMPValueSlot {
    const void* pointer = nullptr;
    int32_t number = 0;
};

// One variable of a set request. A type-4 value is an owned copy.
class CSNMPAttributes {
public:
    static constexpr int kOidSize = 512;
    CSNMPAttributes() = default;
    CSNMPAttributes(const char* oid, uint8_t type, const void* value, int32_t length);
    CSNMPAttributes(const char* oid, uint8_t type, int32_t number);
    CSNMPAttributes(const CSNMPAttributes& other);
    CSNMPAttributes& operator=(const CSNMPAttributes& other);
    ~CSNMPAttributes() = default;

    const char* GetOID() const noexcept { return m_oid; }
    uint8_t GetType() const noexcept { return m_type; }
    SNMPValueSlot GetValue() const noexcept;
    int32_t GetLength() const noexcept { return m_length; }

private:
    char m_oid[kOidSize] = {};
    uint8_t m_type = 0;
    SNMPValueSlot m_value;
    std::vector<uint8_t> m_owned;  // type 4: the bytes and one terminator
    int32_t m_length = 0;
};

// The argument form of a multi-variable set: parallel arrays of count + 1
// entries (the last one zero, ending the OID array). It owns the arrays and
// the OID texts.
class CSNMPAttributesArray {
public:
    explicit CSNMPAttributesArray(size_t count = 0) { Resize(count); }
    void Resize(size_t count);
    // Fills entry i; the OID text is copied.
    void Set(size_t i, const char* oid, uint8_t type, SNMPValueSlot value, int32_t length);

    size_t count = 0;
    std::vector<uint8_t> types;
    std::vector<SNMPValueSlot> values;
    std::vector<int32_t> lengths;
    std::vector<const char*> oids;

private:
    std::vector<std::string> m_oidTexts;
};

// One pass over the variables of a GetResponse, for callers that read them
// all: the message checks of ResponseType run once, then each variable in
// turn (ResponseType and ResponseData are built on it).
class CSNMPResponseReader {
public:
    struct Variable {
        const uint8_t* name = nullptr;  // OID content
        size_t nameLength = 0;
        int32_t tag = 0;                // the value's tag
        const uint8_t* value = nullptr;
        size_t valueLength = 0;
    };

    CSNMPResponseReader(const uint8_t* data, size_t length);
    // The message was accepted (version 0, GetResponse, no agent error).
    bool IsValid() const noexcept { return m_valid; }
    int32_t GetRequestId() const noexcept { return m_requestId; }
    // 1 and the next variable; 0 at the end of the list; -1 malformed.
    int Next(Variable& variable);
    // The dotted name (ResponseType's text rule); its length.
    static int32_t NameText(const Variable& variable, char* out, int size);
    // The value as ResponseData decodes it.
    static int32_t Decode(const Variable& variable, void* out, int size);

private:
    const uint8_t* m_pos = nullptr;
    const uint8_t* m_end = nullptr;
    bool m_valid = false;
    int32_t m_requestId = 0;
};

class CSNMPWrapper {
public:
    static constexpr int kCommunitySize = 640;

    CSNMPWrapper();
    CSNMPWrapper(const char* publicCommunity, const char* privateCommunity);
    CSNMPWrapper(const CSNMPWrapper& other) = default;
    CSNMPWrapper& operator=(const CSNMPWrapper& other) = default;

    int32_t BuildGetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                            int32_t requestId) const;
    int32_t BuildGetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                 int32_t requestId) const;
    int32_t BuildGetNextRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                int32_t requestId) const;
    int32_t BuildGetNextRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                     int32_t requestId) const;
    int32_t BuildSetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid, uint8_t type,
                            SNMPValueSlot value, int32_t length, int32_t requestId) const;
    int32_t BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                 const uint8_t* types, const SNMPValueSlot* values, const int32_t* lengths,
                                 int32_t requestId) const;
    int32_t BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                 const CSNMPAttributesArray& attributes, int32_t requestId) const;

    static int32_t ResponseType(const uint8_t* data, size_t length, int n, int32_t* requestId = nullptr,
                                char* oidText = nullptr, int oidTextSize = 0);
    static int32_t ResponseData(const uint8_t* data, size_t length, int n, void* value, int valueSize);
    // The request-id of any SNMP message (any version and PDU), for telling
    // a stranger's datagram from the answer; false when it cannot be read.
    static bool PeekRequestId(const uint8_t* data, size_t length, int32_t& requestId);
    // Big-endian two's-complement decoding of `count` bytes; answers count.
    static int32_t ParseBase256(const uint8_t* bytes, int32_t count, int32_t& value);
    int32_t PrintPacket() const { return 0; }

    void setPublicCommunityName(const char* name);
    void setPrivateCommunityName(const char* name);
    void setCommunityNames(const char* publicName, const char* privateName);
    const char* getPublicCommunityName() const noexcept { return m_public; }
    const char* getPrivateCommunityName() const noexcept { return m_private; }

private:
    char m_public[kCommunitySize] = {};
    char m_private[kCommunitySize] = {};
};
