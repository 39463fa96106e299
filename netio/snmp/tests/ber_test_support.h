/*
 * Builds BER messages as byte vectors from the inside out. Tlv puts the tag and length before
 * finished content; Int, Oid and Str produce that content for one type each, and Response nests
 * their results into a whole message. Hex and ToHex convert between bytes and readable text. There
 * is no shared state, so pieces can be made in any order and joined with Cat.
 */
#pragma once
// Hand assembly of BER elements for the tests: an independent encoder
// (lengths in the long form only where needed) and hex helpers.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bertest {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        if (high < 0) high = v;
        else {
            // Two digits make one byte, so "3" then "0" gives 0x30. Other characters are skipped,
            // even between the two digits.
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const uint8_t* data, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

inline Bytes Tlv(uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(n));
    } else {
        // Two length bytes follow, high byte first: 300 bytes of content give 82 01 2C. Content
        // must stay below 65536 bytes.
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Int(int32_t v) {
    Bytes c;
    uint32_t u = static_cast<uint32_t>(v);
    int bytes = 4;
    while (bytes > 1) {
        // A leading byte can go only if it and the next byte's sign bit are all zeros or all ones.
        // So 128 stays 00 80, since 80 alone would read as -128, while -1 shrinks to FF.
        uint32_t top9 = (u >> ((bytes - 1) * 8 - 1)) & 0x1FF;
        if (top9 == 0 || top9 == 0x1FF) --bytes;
        else break;
    }
    for (int i = bytes - 1; i >= 0; --i) c.push_back(static_cast<uint8_t>(u >> (i * 8)));
    return Tlv(0x02, c);
}

inline Bytes Oid(const std::vector<uint32_t>& arcs) {
    // The first two arcs share one byte, so at least two are required: 1.3 gives 43, or 2B.
    Bytes c{static_cast<uint8_t>(arcs[0] * 40 + arcs[1])};
    for (size_t i = 2; i < arcs.size(); ++i) {
        uint32_t v = arcs[i];
        // Base-128 groups are built from the low end; all but the last carry the high bit. 908 is
        // 7 * 128 + 12, giving 87 0C.
        Bytes g{static_cast<uint8_t>(v & 0x7F)};
        v >>= 7;
        while (v) {
            g.insert(g.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
            v >>= 7;
        }
        c.insert(c.end(), g.begin(), g.end());
    }
    return Tlv(0x06, c);
}

inline Bytes Str(const std::string& s) { return Tlv(0x04, Bytes(s.begin(), s.end())); }

// A GetResponse with the given variable bindings (each a name and a value).
inline Bytes Response(int32_t requestId, const std::vector<std::pair<Bytes, Bytes>>& vars, int32_t version = 0,
                      int32_t errorStatus = 0, int32_t errorIndex = 0, uint8_t pdu = 0xA2) {
    Bytes list;
    for (const auto& v : vars) {
        Bytes one = Tlv(0x30, Cat({v.first, v.second}));
        list.insert(list.end(), one.begin(), one.end());
    }
    return Tlv(0x30, Cat({Int(version), Str("public"),
                          Tlv(pdu, Cat({Int(requestId), Int(errorStatus), Int(errorIndex), Tlv(0x30, list)}))}));
}

}  // namespace bertest
