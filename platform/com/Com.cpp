/*
 * Converts GUIDs to and from their text form and makes random ones. One parsing template serves
 * both character widths, and one formatter builds the narrow text that the UTF-16 variant widens.
 * Both directions take each field's most significant digit first, so formatted text parses back to
 * the same GUID. No state is kept between calls.
 */
#include "platform/com/Com.h"

#include <sys/random.h>

#include <random>

namespace plat {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

template <typename Char>
bool ParseGuidImpl(std::basic_string_view<Char> text, GUID& out) noexcept {
    // Cleared first, so that every failing return below leaves GUID_NULL in out.
    out = GUID_NULL;
    if (text.size() == 38) {
        if (text.front() != Char('{') || text.back() != Char('}'))
            return false;
        text = text.substr(1, 36);
    }
    // 32 digits and 4 hyphens: the loop consumes exactly these, so text[pos] stays in range
    // without a check of its own.
    if (text.size() != 36)
        return false;
    uint8_t bytes[16];
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens fall only between whole bytes, so one test before each pair of digits is enough.
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != Char('-'))
                return false;
            ++pos;
        }
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const Char c = text[pos++];
            int digit;
            if (c >= Char('0') && c <= Char('9'))
                digit = static_cast<int>(c - Char('0'));
            else if (c >= Char('a') && c <= Char('f'))
                digit = static_cast<int>(c - Char('a')) + 10;
            else if (c >= Char('A') && c <= Char('F'))
                digit = static_cast<int>(c - Char('A')) + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    // Built by shifts, so the result does not depend on the machine's byte order: bytes 0x12, 0x34
    // give Data2 = 0x1234.
    GUID g{};
    g.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    out = g;
    return true;
}

std::string Format(const GUID& g) {
    std::string s = "{";
    // Keeps leading zeros: put(0x4F, 4) writes 004F.
    auto put = [&s](uint64_t v, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            s.push_back(kHex[(v >> (i * 4)) & 0xF]);
    };
    put(g.Data1, 8);
    s.push_back('-');
    put(g.Data2, 4);
    s.push_back('-');
    put(g.Data3, 4);
    s.push_back('-');
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    s.push_back('-');
    for (int i = 2; i < 8; ++i)
        put(g.Data4[i], 2);
    s.push_back('}');
    return s;
}
}  // namespace

std::u16string GuidToString(const GUID& guid) {
    const std::string s = Format(guid);
    // The text is pure ASCII, so widening each char gives valid UTF-16.
    return std::u16string(s.begin(), s.end());
}

std::string GuidToUtf8(const GUID& guid) { return Format(guid); }

bool ParseGuid(std::u16string_view text, GUID& out) noexcept { return ParseGuidImpl(text, out); }

bool ParseGuid(std::string_view text, GUID& out) noexcept { return ParseGuidImpl(text, out); }

GUID CreateGuid() {
    uint64_t words[2] = {0, 0};
    size_t got = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(words);
    // getrandom may deliver fewer bytes than asked, so the rest is requested until both words are
    // full.
    while (got < sizeof(words)) {
        const ssize_t n = getrandom(bytes + got, sizeof(words) - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // The fallback replaces both words, including bytes already received.
    if (got < sizeof(words)) {
        std::random_device device;
        words[0] = (static_cast<uint64_t>(device()) << 32) ^ device();
        words[1] = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    const uint64_t hi = words[0];
    const uint64_t lo = words[1];
    GUID g{};
    g.Data1 = static_cast<uint32_t>(hi >> 32);
    g.Data2 = static_cast<uint16_t>(hi >> 16);
    // The top four bits carry version 4, leaving 12 random ones: 0xABCD becomes 0x4BCD.
    g.Data3 = static_cast<uint16_t>((hi & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<uint8_t>(lo >> (56 - 8 * i));
    // The top two bits become binary 10, the RFC variant: 0xFF becomes 0xBF.
    g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

}  // namespace plat
