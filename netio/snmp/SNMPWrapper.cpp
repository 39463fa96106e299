#include "netio/snmp/SNMPWrapper.h"

#include <cstring>

namespace {

void CopyTruncated(char* out, size_t size, const char* text) {
    if (!text) text = "";
    const size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Writes a message backwards from the end of the caller's buffer, so that
// every length is known when its header is written; a write that would pass
// the start of the buffer marks the message as not fitting.
class ReverseWriter {
public:
    ReverseWriter(uint8_t* buffer, size_t size) : m_begin(buffer), m_pos(buffer + size) {}

    bool ok() const noexcept { return m_ok; }
    size_t Written(const uint8_t* end) const noexcept { return static_cast<size_t>(end - m_pos); }
    uint8_t* Pos() const noexcept { return m_pos; }

    void Byte(uint8_t b) {
        if (m_pos == m_begin) {
            m_ok = false;
            return;
        }
        *--m_pos = b;
    }
    void Bytes(const uint8_t* bytes, size_t n) {
        if (static_cast<size_t>(m_pos - m_begin) < n) {
            m_ok = false;
            m_pos = m_begin;
            return;
        }
        m_pos -= n;
        std::memcpy(m_pos, bytes, n);
    }
    void Length(size_t length) {
        if (length < 0x80) {
            Byte(static_cast<uint8_t>(length));
            return;
        }
        uint8_t count = 0;
        while (length) {
            Byte(static_cast<uint8_t>(length & 0xFF));
            length >>= 8;
            ++count;
        }
        Byte(static_cast<uint8_t>(0x80 | count));
    }
    void Header(uint8_t tag, size_t length) {
        Length(length);
        Byte(tag);
    }
    void Integer(int32_t value) {
        const uint8_t* end = m_pos;
        uint32_t v = static_cast<uint32_t>(value);
        // Shortest two's-complement form: drop leading bytes that only
        // repeat the sign of the next one.
        int bytes = 4;
        while (bytes > 1) {
            const uint32_t top9 = (v >> ((bytes - 1) * 8 - 1)) & 0x1FF;
            if (top9 == 0 || top9 == 0x1FF)
                --bytes;
            else
                break;
        }
        for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(v >> (i * 8)));
        Header(SNMP_TAG_INTEGER, static_cast<size_t>(end - m_pos));
    }
    void Null() {
        Byte(0);
        Byte(SNMP_TAG_NULL);
    }
    // OBJECT IDENTIFIER from text: '.' ends an arc, every other character
    // adds (code - '0') to ten times the arc (32-bit, wrapping); the first
    // two arcs make one subidentifier 40 * first + second. Arcs are written
    // last first.
    void Oid(const char* text) {
        if (!text) text = "";
        const uint8_t* end = m_pos;
        // One forward pass into a small table; an OID of more arcs than it
        // holds is read again from its end.
        uint32_t arcs[128];
        size_t count = 0;
        uint32_t current = 0;
        const char* p = text;
        for (; *p && count < 127; ++p) {
            if (*p == '.') {
                arcs[count++] = current;
                current = 0;
            } else {
                current = current * 10u + static_cast<uint32_t>(static_cast<int>(*p) - '0');
            }
        }
        if (!*p) {
            arcs[count++] = current;
            for (size_t i = count; i-- > 2;) SubIdentifier(arcs[i]);
            SubIdentifier(arcs[0] * 40u + (count > 1 ? arcs[1] : 0u));
        } else {
            LongOid(text);
        }
        Header(SNMP_TAG_OID, static_cast<size_t>(end - m_pos));
    }

private:
    // The arcs after the second, read from the end of the text (modulo 2^32
    // the value of an arc is the same in either direction), then the first
    // two.
    void LongOid(const char* text) {
        const size_t length = std::strlen(text);
        size_t i = 0;
        uint32_t first = 0, second = 0;
        for (; i < length && text[i] != '.'; ++i)
            first = first * 10u + static_cast<uint32_t>(static_cast<int>(text[i]) - '0');
        for (++i; i < length && text[i] != '.'; ++i)
            second = second * 10u + static_cast<uint32_t>(static_cast<int>(text[i]) - '0');
        const size_t rest = i + 1;
        size_t pos = length;
        for (;;) {
            uint32_t value = 0, scale = 1;
            size_t j = pos;
            while (j > rest && text[j - 1] != '.') {
                --j;
                value += static_cast<uint32_t>(static_cast<int>(text[j]) - '0') * scale;
                scale *= 10u;
            }
            SubIdentifier(value);
            if (j == rest) break;
            pos = j - 1;
        }
        SubIdentifier(first * 40u + second);
    }

private:
    void SubIdentifier(uint32_t value) {
        if (value < 0x80 && m_pos != m_begin) {
            *--m_pos = static_cast<uint8_t>(value);
            return;
        }
        Byte(static_cast<uint8_t>(value & 0x7F));
        value >>= 7;
        while (value) {
            Byte(static_cast<uint8_t>(0x80 | (value & 0x7F)));
            value >>= 7;
        }
    }

    uint8_t* m_begin;
    uint8_t* m_pos;
    bool m_ok = true;
};

struct SetVariable {
    uint8_t type;
    SNMPValueSlot value;
    int32_t length;
};

bool SupportedSetType(uint8_t type) { return type == 2 || type == 4 || type == 5 || type == 6; }

// Builds a whole message. `values` is null for get and get-next requests.
int32_t BuildMessage(uint8_t* buffer, size_t size, const char* community, uint8_t pdu, const char* const* oids,
                     size_t count, const uint8_t* types, const SNMPValueSlot* values, const int32_t* lengths,
                     int32_t requestId) {
    if (!buffer || size == 0) return 0;
    if (types)
        for (size_t i = 0; i < count; ++i)
            if (!SupportedSetType(types[i])) return -1;
    ReverseWriter w(buffer, size);
    uint8_t* const end = buffer + size;
    const uint8_t* listEnd = w.Pos();
    for (size_t i = count; i-- > 0 && w.ok();) {
        const uint8_t* varEnd = w.Pos();
        if (!types) {
            w.Null();
        } else {
            switch (types[i]) {
            case 2: w.Integer(values[i].number); break;
            case 4: {
                const auto* bytes = static_cast<const uint8_t*>(values[i].pointer);
                size_t n = 0;
                if (bytes) n = lengths[i] == -1 ? std::strlen(reinterpret_cast<const char*>(bytes))
                                                : static_cast<size_t>(lengths[i] < 0 ? 0 : lengths[i]);
                const uint8_t* strEnd = w.Pos();
                if (n) w.Bytes(bytes, n);
                w.Header(SNMP_TAG_OCTET_STRING, static_cast<size_t>(strEnd - w.Pos()));
                break;
            }
            case 5: w.Null(); break;
            case 6: w.Oid(static_cast<const char*>(values[i].pointer)); break;
            }
        }
        w.Oid(oids[i]);
        w.Header(SNMP_TAG_SEQUENCE, static_cast<size_t>(varEnd - w.Pos()));
    }
    w.Header(SNMP_TAG_SEQUENCE, static_cast<size_t>(listEnd - w.Pos()));
    w.Integer(0);
    w.Integer(0);
    w.Integer(requestId);
    w.Header(pdu, static_cast<size_t>(listEnd - w.Pos()));
    const uint8_t* pduStart = w.Pos();
    const char* c = community ? community : "";
    const size_t communityLength = strnlen(c, CSNMPWrapper::kCommunitySize - 1);
    w.Bytes(reinterpret_cast<const uint8_t*>(c), communityLength);
    w.Header(SNMP_TAG_OCTET_STRING, communityLength);
    w.Integer(0);
    w.Header(SNMP_TAG_SEQUENCE, static_cast<size_t>(end - w.Pos()));
    (void)pduStart;
    if (!w.ok()) return 0;
    const size_t written = w.Written(end);
    std::memmove(buffer, w.Pos(), written);
    return static_cast<int32_t>(written);
}

size_t CountOids(const char* const* oids) {
    size_t n = 0;
    if (oids)
        while (oids[n]) ++n;
    return n;
}

// ---- reading

struct Element {
    int32_t tag = 0;
    size_t length = 0;
    const uint8_t* content = nullptr;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t length) : m_pos(data), m_end(data + length) {}

    bool AtEnd() const noexcept { return m_pos == m_end; }
    const uint8_t* Pos() const noexcept { return m_pos; }
    void LimitTo(const uint8_t* end) noexcept { m_end = end; }

    // One element header; the content must lie inside the data.
    bool Header(Element& e) {
        if (m_pos >= m_end) return false;
        uint32_t tag = *m_pos++;
        if ((tag & 0x1F) == 0x1F) {
            tag = 0;
            for (int groups = 0;; ++groups) {
                if (m_pos >= m_end || groups == 4) return false;
                const uint8_t b = *m_pos++;
                tag = tag << 7 | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
        }
        if (m_pos >= m_end) return false;
        size_t length = *m_pos++;
        if (length & 0x80) {
            const size_t count = length & 0x7F;
            if (count == 0 || count > 4 || static_cast<size_t>(m_end - m_pos) < count) return false;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = length << 8 | *m_pos++;
        }
        if (length > static_cast<size_t>(m_end - m_pos)) return false;
        e.tag = static_cast<int32_t>(tag);
        e.length = length;
        e.content = m_pos;
        return true;
    }
    bool Expect(int32_t tag, Element& e) { return Header(e) && e.tag == tag; }
    void Skip(const Element& e) { m_pos = e.content + e.length; }

private:
    const uint8_t* m_pos;
    const uint8_t* m_end;
};

int32_t DecodeInteger(const uint8_t* bytes, size_t count) {
    uint32_t value = (count > 0 && (bytes[0] & 0x80)) ? 0xFFFFFFFFu : 0u;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return static_cast<int32_t>(value);
}

// Writes ".value" (or "value" first) without printf; answers the length.
inline size_t ArcText(uint32_t value, bool dot, char* out) {
    size_t used = 0;
    if (dot) out[used++] = '.';
    if (value < 10) {
        out[used++] = static_cast<char>('0' + value);
        return used;
    }
    if (value < 100) {
        out[used++] = static_cast<char>('0' + value / 10);
        out[used++] = static_cast<char>('0' + value % 10);
        return used;
    }
    char digits[10];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) out[used++] = digits[--n];
    return used;
}

// Dotted text of OID content into out (at most size - 1 characters); an arc
// that would not fit ends the text. Answers the length written.
int32_t OidToText(const uint8_t* bytes, size_t count, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (count == 0) return 0;
    char arc[16];
    const size_t room = static_cast<size_t>(size) - 1;
    size_t n = ArcText(bytes[0] / 40u, false, arc);
    n += ArcText(bytes[0] % 40u, true, arc + n);
    if (n > room) return 0;
    std::memcpy(out, arc, n);
    size_t used = n;
    uint32_t value = 0;
    for (size_t i = 1; i < count; ++i) {
        value = value << 7 | (bytes[i] & 0x7F);
        if (bytes[i] & 0x80) continue;
        if (used + 11 <= room) {
            // Room for the longest arc: write in place.
            used += ArcText(value, true, out + used);
        } else {
            n = ArcText(value, true, arc);
            if (used + n > room) {
                value = 0;
                break;
            }
            std::memcpy(out + used, arc, n);
            used += n;
        }
        value = 0;
    }
    out[used] = 0;
    return static_cast<int32_t>(used);
}

}  // namespace

// ---------------------------------------------------------------- attributes

CSNMPAttributes::CSNMPAttributes(const char* oid, uint8_t type, const void* value, int32_t length)
    : m_type(type), m_length(length) {
    CopyTruncated(m_oid, sizeof m_oid, oid);
    if (type == 4) {
        size_t n = 0;
        if (value) n = length == -1 ? std::strlen(static_cast<const char*>(value)) : static_cast<size_t>(length < 0 ? 0 : length);
        m_owned.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + (value ? n : 0));
        m_owned.push_back(0);
        if (length == -1) m_length = static_cast<int32_t>(n);
    } else {
        m_value.pointer = value;
    }
}

CSNMPAttributes::CSNMPAttributes(const char* oid, uint8_t type, int32_t number) : m_type(type), m_length(4) {
    CopyTruncated(m_oid, sizeof m_oid, oid);
    m_value.number = number;
}

CSNMPAttributes::CSNMPAttributes(const CSNMPAttributes& other) { *this = other; }

CSNMPAttributes& CSNMPAttributes::operator=(const CSNMPAttributes& other) {
    if (this == &other) return *this;
    std::memcpy(m_oid, other.m_oid, sizeof m_oid);
    m_type = other.m_type;
    m_value = other.m_value;
    m_owned = other.m_owned;
    m_length = other.m_length;
    return *this;
}

SNMPValueSlot CSNMPAttributes::GetValue() const noexcept {
    SNMPValueSlot slot = m_value;
    if (m_type == 4) slot.pointer = m_owned.data();
    return slot;
}

void CSNMPAttributesArray::Resize(size_t n) {
    count = n;
    types.assign(n + 1, 0);
    values.assign(n + 1, SNMPValueSlot{});
    lengths.assign(n + 1, 0);
    oids.assign(n + 1, nullptr);
    m_oidTexts.assign(n + 1, std::string());
}

void CSNMPAttributesArray::Set(size_t i, const char* oid, uint8_t type, SNMPValueSlot value, int32_t length) {
    if (i >= count) return;
    m_oidTexts[i] = oid ? oid : "";
    oids[i] = m_oidTexts[i].c_str();
    types[i] = type;
    values[i] = value;
    lengths[i] = length;
}

// ---------------------------------------------------------------- wrapper

CSNMPWrapper::CSNMPWrapper() = default;

CSNMPWrapper::CSNMPWrapper(const char* publicCommunity, const char* privateCommunity) {
    setCommunityNames(publicCommunity, privateCommunity);
}

void CSNMPWrapper::setPublicCommunityName(const char* name) { CopyTruncated(m_public, sizeof m_public, name); }
void CSNMPWrapper::setPrivateCommunityName(const char* name) { CopyTruncated(m_private, sizeof m_private, name); }
void CSNMPWrapper::setCommunityNames(const char* publicName, const char* privateName) {
    setPublicCommunityName(publicName);
    setPrivateCommunityName(privateName);
}

int32_t CSNMPWrapper::BuildGetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                      int32_t requestId) const {
    const char* oids[] = {oid ? oid : ""};
    return BuildMessage(buffer, size, community, SNMP_PDU_GET, oids, 1, nullptr, nullptr, nullptr, requestId);
}

int32_t CSNMPWrapper::BuildGetRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                           const char* const* oids, int32_t requestId) const {
    return BuildMessage(buffer, size, community, SNMP_PDU_GET, oids, CountOids(oids), nullptr, nullptr, nullptr,
                        requestId);
}

int32_t CSNMPWrapper::BuildGetNextRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                          int32_t requestId) const {
    const char* oids[] = {oid ? oid : ""};
    return BuildMessage(buffer, size, community, SNMP_PDU_GETNEXT, oids, 1, nullptr, nullptr, nullptr, requestId);
}

int32_t CSNMPWrapper::BuildGetNextRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                               const char* const* oids, int32_t requestId) const {
    return BuildMessage(buffer, size, community, SNMP_PDU_GETNEXT, oids, CountOids(oids), nullptr, nullptr, nullptr,
                        requestId);
}

int32_t CSNMPWrapper::BuildSetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                      uint8_t type, SNMPValueSlot value, int32_t length, int32_t requestId) const {
    const char* oids[] = {oid ? oid : ""};
    return BuildMessage(buffer, size, community, SNMP_PDU_SET, oids, 1, &type, &value, &length, requestId);
}

int32_t CSNMPWrapper::BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                           const char* const* oids, const uint8_t* types,
                                           const SNMPValueSlot* values, const int32_t* lengths,
                                           int32_t requestId) const {
    const size_t count = CountOids(oids);
    if (count && (!types || !values || !lengths)) return -1;
    return BuildMessage(buffer, size, community, SNMP_PDU_SET, oids, count, types, values, lengths, requestId);
}

int32_t CSNMPWrapper::BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                           const CSNMPAttributesArray& a, int32_t requestId) const {
    if (a.count == 0) return BuildMessage(buffer, size, community, SNMP_PDU_SET, a.oids.data(), 0, a.types.data(),
                                          a.values.data(), a.lengths.data(), requestId);
    for (size_t i = 0; i < a.count; ++i)
        if (!a.oids[i]) return -1;
    return BuildMessage(buffer, size, community, SNMP_PDU_SET, a.oids.data(), a.count, a.types.data(),
                        a.values.data(), a.lengths.data(), requestId);
}

// ---------------------------------------------------------------- reader

CSNMPResponseReader::CSNMPResponseReader(const uint8_t* data, size_t length) {
    if (!data) return;
    Reader r(data, length);
    Element e;
    if (!r.Expect(SNMP_TAG_SEQUENCE, e)) return;
    r.LimitTo(e.content + e.length);
    if (!r.Expect(SNMP_TAG_INTEGER, e) || DecodeInteger(e.content, e.length) != 0) return;
    r.Skip(e);
    if (!r.Header(e)) return;  // community, any tag
    r.Skip(e);
    if (!r.Expect(SNMP_PDU_RESPONSE, e)) return;
    r.LimitTo(e.content + e.length);
    if (!r.Expect(SNMP_TAG_INTEGER, e)) return;
    m_requestId = DecodeInteger(e.content, e.length);
    r.Skip(e);
    if (!r.Expect(SNMP_TAG_INTEGER, e) || DecodeInteger(e.content, e.length) != 0) return;
    r.Skip(e);
    if (!r.Expect(SNMP_TAG_INTEGER, e) || DecodeInteger(e.content, e.length) != 0) return;
    r.Skip(e);
    if (!r.Expect(SNMP_TAG_SEQUENCE, e)) return;
    m_pos = e.content;
    m_end = e.content + e.length;
    m_valid = true;
}

int CSNMPResponseReader::Next(Variable& v) {
    if (!m_valid) return -1;
    if (m_pos == m_end) return 0;
    Reader r(m_pos, static_cast<size_t>(m_end - m_pos));
    Element e, name, value;
    if (!r.Expect(SNMP_TAG_SEQUENCE, e) || !r.Expect(SNMP_TAG_OID, name)) {
        m_valid = false;
        return -1;
    }
    r.Skip(name);
    if (!r.Header(value)) {
        m_valid = false;
        return -1;
    }
    r.Skip(value);
    m_pos = r.Pos();
    v.name = name.content;
    v.nameLength = name.length;
    v.tag = value.tag;
    v.value = value.content;
    v.valueLength = value.length;
    return 1;
}

int32_t CSNMPResponseReader::NameText(const Variable& v, char* out, int size) {
    return OidToText(v.name, v.nameLength, out, size);
}

int32_t CSNMPResponseReader::Decode(const Variable& v, void* out, int size) {
    switch (v.tag) {
    case SNMP_TAG_INTEGER:
    case SNMP_TAG_COUNTER:
    case SNMP_TAG_GAUGE:
    case SNMP_TAG_TIMETICKS: {
        if (!out || size < 4) return -1;
        const int32_t value = DecodeInteger(v.value, v.valueLength);
        std::memcpy(out, &value, sizeof value);
        return value;
    }
    case SNMP_TAG_OCTET_STRING: {
        if (!out || size < 1) return -1;
        const size_t n = v.valueLength < static_cast<size_t>(size - 1) ? v.valueLength : static_cast<size_t>(size - 1);
        if (n) std::memcpy(out, v.value, n);
        static_cast<uint8_t*>(out)[n] = 0;
        return static_cast<int32_t>(n);
    }
    case SNMP_TAG_OID:
        if (!out || size < 1) return -1;
        return OidToText(v.value, v.valueLength, static_cast<char*>(out), size);
    default:
        return -1;
    }
}

// Variable n of a response: 1 found, 0 past the end, -1 malformed.
static int32_t LocateVariable(const uint8_t* data, size_t length, int n, int32_t* requestId,
                              CSNMPResponseReader::Variable& v) {
    if (n < 0) return -1;
    CSNMPResponseReader reader(data, length);
    if (!reader.IsValid()) return -1;
    if (requestId) *requestId = reader.GetRequestId();
    for (int i = 0; i <= n; ++i) {
        const int r = reader.Next(v);
        if (r <= 0) return r;
    }
    return 1;
}

// ---------------------------------------------------------------- readers

int32_t CSNMPWrapper::ResponseType(const uint8_t* data, size_t length, int n, int32_t* requestId, char* oidText,
                                   int oidTextSize) {
    CSNMPResponseReader::Variable v;
    const int32_t located = LocateVariable(data, length, n, requestId, v);
    if (located <= 0) return located;
    if (oidText && oidTextSize > 0) CSNMPResponseReader::NameText(v, oidText, oidTextSize);
    return v.tag;
}

int32_t CSNMPWrapper::ResponseData(const uint8_t* data, size_t length, int n, void* out, int size) {
    CSNMPResponseReader::Variable v;
    const int32_t located = LocateVariable(data, length, n, nullptr, v);
    if (located <= 0) return located;
    return CSNMPResponseReader::Decode(v, out, size);
}

bool CSNMPWrapper::PeekRequestId(const uint8_t* data, size_t length, int32_t& requestId) {
    if (!data) return false;
    Reader r(data, length);
    Element e;
    if (!r.Expect(SNMP_TAG_SEQUENCE, e)) return false;
    r.LimitTo(e.content + e.length);
    if (!r.Expect(SNMP_TAG_INTEGER, e)) return false;
    r.Skip(e);
    if (!r.Header(e)) return false;
    r.Skip(e);
    if (!r.Header(e)) return false;  // the PDU, any tag
    r.LimitTo(e.content + e.length);
    if (!r.Expect(SNMP_TAG_INTEGER, e)) return false;
    requestId = DecodeInteger(e.content, e.length);
    return true;
}

int32_t CSNMPWrapper::ParseBase256(const uint8_t* bytes, int32_t count, int32_t& value) {
    value = bytes && count > 0 ? DecodeInteger(bytes, static_cast<size_t>(count)) : 0;
    return count > 0 ? count : 0;
}
