/*
 * Converts between UTF-16 and UTF-8 and compares text without regard to case. Both converters
 * decode one code point at a time, put U+FFFD in place of malformed input and pass the result to
 * an append helper, so bad text never stops a conversion. Case folding maps one unit to one unit
 * by fixed ranges, without the locale, and the equality test relies on this when it rejects texts
 * of different length at once.
 */
#include "platform/win/Text.h"

namespace plat {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// The lead byte tells the sequence length and each later byte carries six bits: U+20AC becomes E2
// 82 AC. Surrogates must be replaced before the call, as they are not checked here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Taking off 0x10000 leaves 20 bits, split into two halves of ten: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
}
}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                // The low half is already used; without this step it would be read again as a lone
                // surrogate and add a U+FFFD.
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t len = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        }
        // A length of 0 marks a byte that cannot start a sequence, such as 0x80 or 0xFF. A
        // sequence cut off by the end of the text fails here, before its missing bytes are read.
        bool ok = len != 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (!ok) {
            AppendUtf16(out, kReplacement);
            // Only one byte is skipped, so valid text right after a broken sequence survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

char16_t FoldCase(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0x100) {
        // 0xF7 is the division sign; subtracting 0x20 would make it equal to the multiplication
        // sign, 0xD7.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<char16_t>(c - 0x20);
        // The capital of this letter lies outside Latin-1, so the offset of 0x20 doesn't apply.
        if (c == 0xFF)
            return 0x178;
        return c;
    }
    if (c <= 0x17F) {
        // These have no partner beside them, so the even and odd pairing below would fold them to
        // an unrelated letter.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        // Capitals are odd in these two stretches, so 0x13A folds to 0x139; elsewhere in the block
        // they are even, and 0x101 folds to 0x100.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3AC && c <= 0x3CE) {
        if (c == 0x3AC)
            return 0x386;
        if (c >= 0x3AD && c <= 0x3AF)
            return static_cast<char16_t>(c - 37);
        // Final sigma joins the ordinary small sigma, 0x3C3, which the next range also folds to
        // 0x3A3.
        if (c == 0x3C2)
            return 0x3A3;
        if (c >= 0x3B1 && c <= 0x3CB)
            return static_cast<char16_t>(c - 0x20);
        if (c == 0x3CC)
            return 0x38C;
        if (c == 0x3CD || c == 0x3CE)
            return static_cast<char16_t>(c - 63);
        return c;
    }
    if (c >= 0x400 && c <= 0x4FF) {
        if (c >= 0x430 && c <= 0x44F)
            return static_cast<char16_t>(c - 0x20);
        // This row lies 0x50 above its capitals, not 0x20: 0x451 folds to 0x401.
        if (c >= 0x450 && c <= 0x45F)
            return static_cast<char16_t>(c - 0x50);
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
            return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
        return c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = FoldCase(c);
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    // Identical units skip the folding, which is needed only where the texts differ.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

}  // namespace plat
