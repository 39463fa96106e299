#include "toolbox/core/KBase64.h"

#include <limits>
#include <stdexcept>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char16_t c) noexcept {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

bool IsSpace(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

namespace KBase64 {

bool EncodedLength(size_t count, bool pad, size_t lineLength, size_t& length) noexcept {
    const size_t maxSize = std::numeric_limits<size_t>::max();
    if (count > (maxSize / 4) * 3 - 3) return false;
    size_t chars = (count / 3) * 4;
    size_t rest = count % 3;
    if (rest) chars += pad ? 4 : rest + 1;
    if (lineLength) {
        size_t breaks = chars / lineLength;
        if (breaks > (maxSize - chars) / 2) return false;
        chars += breaks * 2;
    }
    length = chars;
    return true;
}

template <class Ch>
size_t EncodeTo(const uint8_t* bytes, size_t count, bool pad, size_t lineLength, Ch* out) noexcept {
    size_t n = 0, onLine = 0;
    auto put = [&](char c) {
        out[n++] = static_cast<Ch>(c);
        if (lineLength && ++onLine == lineLength) {
            out[n++] = static_cast<Ch>('\r');
            out[n++] = static_cast<Ch>('\n');
            onLine = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    size_t rest = count - i;
    if (rest) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        if (rest == 2) put(kAlphabet[(v >> 6) & 63]);
        else if (pad) put('=');
        if (pad) put('=');
    }
    return n;
}

template size_t EncodeTo<char16_t>(const uint8_t*, size_t, bool, size_t, char16_t*) noexcept;
template size_t EncodeTo<char>(const uint8_t*, size_t, bool, size_t, char*) noexcept;

std::u16string Encode(const uint8_t* bytes, size_t count, bool pad, size_t lineLength) {
    size_t length = 0;
    if (!EncodedLength(count, pad, lineLength, length)) throw std::length_error("Base64 input too long");
    std::u16string out(length, u'\0');
    out.resize(EncodeTo(bytes, count, pad, lineLength, out.data()));
    return out;
}

bool Decode(const char16_t* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;     // characters in the current quantum
    int padding = 0;  // '=' seen
    for (size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (IsSpace(c)) continue;
        if (c == u'=') {
            // Padding only after two or three characters of a quantum.
            if (bits < 2) return false;
            ++padding;
            if (bits + padding > 4) return false;
            continue;
        }
        if (padding) return false;  // data after the padding
        int v = DecodeChar(c);
        if (v < 0) return false;
        acc = (acc << 6) | uint32_t(v);
        if (++bits == 4) {
            out.push_back(uint8_t(acc >> 16));
            out.push_back(uint8_t(acc >> 8));
            out.push_back(uint8_t(acc));
            acc = 0;
            bits = 0;
        }
    }
    if (padding && bits + padding != 4) return false;
    if (bits == 1) return false;
    if (bits == 2) {
        out.push_back(uint8_t(acc >> 4));
    } else if (bits == 3) {
        out.push_back(uint8_t(acc >> 10));
        out.push_back(uint8_t(acc >> 2));
    }
    return true;
}

}  // namespace KBase64
