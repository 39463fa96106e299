#include "toolbox/core/KFormat.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/CKString.h"

namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr int kMaxField = 1 << 20;

enum class Size { Default, Char, Short, Long, Wide64, Pointer, LongDouble };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
    char16_t type = 0;
};

[[noreturn]] void Fail(const char* what) { throw KFormatError(what); }

class Formatter {
public:
    Formatter(const KFormatArg* args, size_t count, bool narrowFormat, std::u16string& out)
        : m_args(args), m_count(count), m_narrow(narrowFormat), m_out(out) {}

    void Run(const char16_t* f, size_t length);

private:
    const KFormatArg& Take() {
        if (m_next >= m_count || !m_args) Fail("a format conversion has no argument");
        return m_args[m_next++];
    }
    int TakeInt();
    void Integer(const Spec& s);
    void Character(const Spec& s);
    void Text(const Spec& s);
    void Pointer(const Spec& s);
    void Floating(const Spec& s);
    void Pad(int count, char16_t ch) {
        if (count > 0) m_out.append(size_t(count), ch);
    }
    void Field(const Spec& s, const char16_t* text, size_t length);

    const KFormatArg* m_args;
    size_t m_count;
    size_t m_next = 0;
    bool m_narrow;
    std::u16string& m_out;
};

int Formatter::TakeInt() {
    const KFormatArg& a = Take();
    int64_t v;
    if (a.kind == KFormatArg::Signed) v = a.i;
    else if (a.kind == KFormatArg::Unsigned) v = a.u > uint64_t(kMaxField) ? kMaxField + 1 : int64_t(a.u);
    else Fail("a '*' width or precision needs an integer argument");
    if (v > kMaxField || v < -kMaxField) Fail("a width or precision is too large");
    return int(v);
}

void Formatter::Field(const Spec& s, const char16_t* text, size_t length) {
    int pad = s.width > int(length) ? s.width - int(length) : 0;
    if (!s.left) Pad(pad, u' ');
    m_out.append(text, length);
    if (s.left) Pad(pad, u' ');
}

// The argument's bits cut to the conversion's size (Signed: its signed
// type): the magnitude, and whether a signed value is negative.
template <class Signed>
uint64_t SizedMagnitude(uint64_t bits, bool isSigned, bool& negative) {
    using Unsigned = std::make_unsigned_t<Signed>;
    const Unsigned cut = Unsigned(bits);
    if (!isSigned) return cut;
    negative = Signed(cut) < 0;
    return negative ? uint64_t(0) - uint64_t(int64_t(Signed(cut))) : uint64_t(cut);
}

void Formatter::Integer(const Spec& s) {
    const KFormatArg& a = Take();
    uint64_t bits;
    switch (a.kind) {
        case KFormatArg::Signed: bits = uint64_t(a.i); break;
        case KFormatArg::Unsigned: bits = a.u; break;
        case KFormatArg::Pointer: bits = uint64_t(reinterpret_cast<uintptr_t>(a.p)); break;
        default: Fail("an integer conversion has an argument that is no integer");
    }
    const bool isSigned = s.type == u'd' || s.type == u'i';
    bool negative = false;
    uint64_t magnitude;
    switch (s.size) {
        case Size::Char: magnitude = SizedMagnitude<int8_t>(bits, isSigned, negative); break;
        case Size::Short: magnitude = SizedMagnitude<int16_t>(bits, isSigned, negative); break;
        case Size::Wide64:
        case Size::Pointer: magnitude = SizedMagnitude<int64_t>(bits, isSigned, negative); break;
        default: magnitude = SizedMagnitude<int32_t>(bits, isSigned, negative); break;  // 32 bits, "long" included
    }

    char16_t digits[72];
    int nd = 0;
    unsigned base = 10;
    const char* set = "0123456789abcdef";
    if (s.type == u'x') base = 16;
    else if (s.type == u'X') base = 16, set = "0123456789ABCDEF";
    else if (s.type == u'o') base = 8;
    for (uint64_t v = magnitude; v; v /= base) digits[nd++] = char16_t(set[v % base]);
    // digits[] holds the number reversed.

    int zeros = 0;
    if (s.precision >= 0) {
        if (s.precision > nd) zeros = s.precision - nd;
    } else if (nd == 0) {
        zeros = 1;  // the value 0
    }
    if (s.type == u'o' && s.alt && zeros == 0 && (nd == 0 || digits[nd - 1] != u'0')) zeros = 1;

    char16_t prefix[2];
    int np = 0;
    if (isSigned) {
        if (negative) prefix[np++] = u'-';
        else if (s.plus) prefix[np++] = u'+';
        else if (s.space) prefix[np++] = u' ';
    } else if (s.alt && base == 16 && magnitude != 0) {
        prefix[np++] = u'0';
        prefix[np++] = s.type;
    }

    int body = np + zeros + nd;
    int pad = s.width > body ? s.width - body : 0;
    if (!s.left && !(s.zero && s.precision < 0)) Pad(pad, u' ');
    m_out.append(prefix, size_t(np));
    if (!s.left && s.zero && s.precision < 0) Pad(pad, u'0');
    Pad(zeros, u'0');
    for (int i = nd - 1; i >= 0; --i) m_out.push_back(digits[i]);
    if (s.left) Pad(pad, u' ');
}

void Formatter::Character(const Spec& s) {
    const KFormatArg& a = Take();
    uint64_t v;
    if (a.kind == KFormatArg::Signed) v = uint64_t(a.i);
    else if (a.kind == KFormatArg::Unsigned) v = a.u;
    else Fail("a character conversion has an argument that is no character");
    // %c is the format's own width, %C the other; h and l/w force narrow and wide.
    bool wide = m_narrow ? (s.type == u'C') : (s.type == u'c');
    if (s.size == Size::Short) wide = false;
    if (s.size == Size::Long) wide = true;
    char16_t ch = wide ? char16_t(v) : AnsiCodePage::ToUnicode(uint8_t(v));
    Field(s, &ch, 1);
}

void Formatter::Text(const Spec& s) {
    const KFormatArg& a = Take();
    const size_t limit = s.precision >= 0 ? size_t(s.precision) : std::numeric_limits<size_t>::max();
    static const char16_t kNull[] = u"(null)";
    switch (a.kind) {
        case KFormatArg::Wide:
        case KFormatArg::String: {
            const char16_t* t = a.kind == KFormatArg::Wide ? a.w : a.s->c_str();
            if (!t) {
                Field(s, kNull, std::min<size_t>(6, limit));
                return;
            }
            size_t n = 0;
            while (n < limit && t[n]) ++n;
            Field(s, t, n);
            return;
        }
        case KFormatArg::Narrow: {
            if (!a.n) {
                Field(s, kNull, std::min<size_t>(6, limit));
                return;
            }
            size_t n = 0;
            while (n < limit && a.n[n]) ++n;
            int pad = s.width > int(n) ? s.width - int(n) : 0;
            if (!s.left) Pad(pad, u' ');
            AnsiCodePage::DecodeAppend(a.n, n, m_out);
            if (s.left) Pad(pad, u' ');
            return;
        }
        case KFormatArg::Pointer:
            if (!a.p) {
                Field(s, kNull, std::min<size_t>(6, limit));
                return;
            }
            [[fallthrough]];
        default:
            Fail("a text conversion has an argument that is no text");
    }
}

void Formatter::Pointer(const Spec& s) {
    const KFormatArg& a = Take();
    uint64_t v;
    if (a.kind == KFormatArg::Pointer) v = uint64_t(reinterpret_cast<uintptr_t>(a.p));
    else if (a.kind == KFormatArg::Signed) v = uint64_t(a.i);
    else if (a.kind == KFormatArg::Unsigned) v = a.u;
    else Fail("a pointer conversion has an argument that is no pointer");
    // Every hexadecimal digit of the pointer, upper case.
    char16_t text[16];
    for (int i = 15; i >= 0; --i, v >>= 4) text[i] = char16_t("0123456789ABCDEF"[v & 15]);
    Field(s, text, 16);
}

void Formatter::Floating(const Spec& s) {
    const KFormatArg& a = Take();
    double v;
    if (a.kind == KFormatArg::Double) v = a.d;
    else if (a.kind == KFormatArg::Signed) v = double(a.i);
    else if (a.kind == KFormatArg::Unsigned) v = double(a.u);
    else Fail("a floating-point conversion has an argument that is no number");
    char spec[48];
    int n = 0;
    spec[n++] = '%';
    if (s.left) spec[n++] = '-';
    if (s.plus) spec[n++] = '+';
    if (s.space) spec[n++] = ' ';
    if (s.alt) spec[n++] = '#';
    if (s.zero) spec[n++] = '0';
    if (s.width > 0) n += std::snprintf(spec + n, sizeof spec - size_t(n), "%d", s.width);
    if (s.precision >= 0) n += std::snprintf(spec + n, sizeof spec - size_t(n), ".%d", s.precision);
    spec[n++] = char(s.type);
    spec[n] = 0;
    char small[128];
    int len = std::snprintf(small, sizeof small, spec, v);
    if (len < 0) Fail("a floating-point conversion failed");
    if (size_t(len) < sizeof small) {
        for (int i = 0; i < len; ++i) m_out.push_back(char16_t(uint8_t(small[i])));
        return;
    }
    std::vector<char> big(size_t(len) + 1);
    std::snprintf(big.data(), big.size(), spec, v);
    for (int i = 0; i < len; ++i) m_out.push_back(char16_t(uint8_t(big[size_t(i)])));
}

void Formatter::Run(const char16_t* f, size_t length) {
    const char16_t* end = f + length;
    while (f < end) {
        const char16_t* lit = f;
        while (f < end && *f != u'%') ++f;
        if (f != lit) m_out.append(lit, size_t(f - lit));
        if (f == end) break;
        ++f;  // '%'
        if (f == end) Fail("the format ends inside a conversion");
        if (*f == u'%') {
            m_out.push_back(u'%');
            ++f;
            continue;
        }
        Spec s;
        for (;; ++f) {
            if (f == end) Fail("the format ends inside a conversion");
            if (*f == u'-') s.left = true;
            else if (*f == u'+') s.plus = true;
            else if (*f == u' ') s.space = true;
            else if (*f == u'#') s.alt = true;
            else if (*f == u'0') s.zero = true;
            else break;
        }
        if (*f == u'*') {
            int w = TakeInt();
            if (w < 0) {
                s.left = true;
                w = -w;
            }
            s.width = w;
            ++f;
        } else {
            while (f < end && *f >= u'0' && *f <= u'9') {
                s.width = s.width * 10 + (*f - u'0');
                if (s.width > kMaxField) Fail("a width is too large");
                ++f;
            }
        }
        if (f < end && *f == u'.') {
            ++f;
            if (f < end && *f == u'*') {
                int p = TakeInt();
                s.precision = p < 0 ? -1 : p;
                ++f;
            } else {
                s.precision = 0;
                while (f < end && *f >= u'0' && *f <= u'9') {
                    s.precision = s.precision * 10 + (*f - u'0');
                    if (s.precision > kMaxField) Fail("a precision is too large");
                    ++f;
                }
            }
        }
        if (f == end) Fail("the format ends inside a conversion");
        switch (*f) {
            case u'h':
                ++f;
                if (f < end && *f == u'h') s.size = Size::Char, ++f;
                else s.size = Size::Short;
                break;
            case u'l':
                ++f;
                if (f < end && *f == u'l') s.size = Size::Wide64, ++f;
                else s.size = Size::Long;
                break;
            case u'w': s.size = Size::Long, ++f; break;
            case u'L': s.size = Size::LongDouble, ++f; break;
            case u'j':
            case u'z':
            case u't': s.size = Size::Pointer, ++f; break;
            case u'I':
                ++f;
                if (end - f >= 2 && f[0] == u'6' && f[1] == u'4') s.size = Size::Wide64, f += 2;
                else if (end - f >= 2 && f[0] == u'3' && f[1] == u'2') s.size = Size::Default, f += 2;
                else s.size = Size::Pointer;
                break;
            default: break;
        }
        if (f == end) Fail("the format ends inside a conversion");
        s.type = *f++;
        switch (s.type) {
            case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
                if (s.size == Size::LongDouble) Fail("'L' does not apply to an integer conversion");
                Integer(s);
                break;
            case u'c': case u'C':
                Character(s);
                break;
            case u's': case u'S':
                Text(s);
                break;
            case u'p':
                Pointer(s);
                break;
            case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
                Floating(s);
                break;
            default:
                // %n (writes through a pointer) is refused, as is anything unknown.
                Fail("the format has an unknown conversion");
        }
    }
}

}  // namespace

namespace KFormat {

void AppendWide(std::u16string& out, const char16_t* format, const KFormatArg* args, size_t count) {
    if (!format) throw KFormatError("no format");
    size_t length = 0;
    while (format[length]) ++length;
    Formatter(args, count, false, out).Run(format, length);
}

void AppendNarrow(std::u16string& out, const char* format, const KFormatArg* args, size_t count) {
    if (!format) throw KFormatError("no format");
    size_t length = std::strlen(format);
    char16_t stackCopy[256];
    std::u16string heapCopy;
    const char16_t* wide = stackCopy;
    if (length < 256) {
        for (size_t i = 0; i < length; ++i) stackCopy[i] = AnsiCodePage::ToUnicode(uint8_t(format[i]));
    } else {
        heapCopy = AnsiCodePage::Decode(format, length);
        wide = heapCopy.data();
    }
    Formatter(args, count, true, out).Run(wide, length);
}

std::u16string FormatWide(const char16_t* format, const KFormatArg* args, size_t count) {
    std::u16string out;
    AppendWide(out, format, args, count);
    return out;
}

std::u16string FormatNarrow(const char* format, const KFormatArg* args, size_t count) {
    std::u16string out;
    AppendNarrow(out, format, args, count);
    return out;
}

}  // namespace KFormat
