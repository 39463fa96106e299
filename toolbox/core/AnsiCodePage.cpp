#include "toolbox/core/AnsiCodePage.h"

namespace {

// 0x80-0x9F; the rest of the code page is identical to Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool FromSpecial(char16_t ch, uint8_t& byte) noexcept {
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) {
            byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace AnsiCodePage {

char16_t ToUnicode(uint8_t byte) noexcept {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return static_cast<char16_t>(byte);
}

bool FromUnicode(char16_t ch, uint8_t& byte) noexcept {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<uint8_t>(ch);
        return true;
    }
    if (FromSpecial(ch, byte)) return true;
    byte = '?';
    return false;
}

void DecodeAppend(const char* bytes, size_t length, std::u16string& out) {
    size_t at = out.size();
    out.resize(at + length);
    for (size_t i = 0; i < length; ++i) out[at + i] = ToUnicode(static_cast<uint8_t>(bytes[i]));
}

std::u16string Decode(const char* bytes, size_t length) {
    std::u16string out;
    DecodeAppend(bytes, length, out);
    return out;
}

std::string Encode(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t ch = text[i];
        // A surrogate pair is one character: one '?'.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint8_t b;
        FromUnicode(ch, b);
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace AnsiCodePage
