#pragma once
// The system's printf-style formatter.
//
// Arguments are captured as typed KFormatArg values by the variadic front
// ends (CKString::Format, KovraUtilities::formatString, SafeFormatString), so
// no C va_list is involved and a CKString can be passed directly. The
// conversions follow the platform's semantics:
//   %d %i %u %x %X %o %c      32-bit (the argument is truncated to 32 bits)
//   %ld %lu %lx               32-bit ("long" is 32 bits on the original platform)
//   %I64d %I64u %I64x %lld    64-bit
//   %Id %Iu %Ix %#I...        pointer-sized (64-bit here)
//   %s %S %ls %hs             text; the argument's own kind (wide literal, narrow
//                             Windows-1252 literal, CKString) says how it is read,
//                             so a wide format takes wide text and a narrow format
//                             takes wide text just as the callers pass it
//   %e %f %g %E %G            double; %p pointer; %% percent
// flags - + space # 0, width and precision (numbers or *).
// A malformed conversion, a missing argument or an argument of an unusable
// kind makes the formatting fail (KFormatError); callers that must not fail
// use SafeFormatString, which substitutes a fixed explanatory text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

class CKString;

struct KFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct KFormatArg {
    enum Kind : uint8_t { None, Signed, Unsigned, Double, Wide, Narrow, String, Pointer };
    Kind kind = None;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char16_t* w;
        const char* n;
        const CKString* s;
        const void* p;
    };

    KFormatArg() : i(0) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    KFormatArg(T v) : kind(Signed), i(static_cast<int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                            !std::is_same_v<T, bool>, int> = 0>
    KFormatArg(T v) : kind(Unsigned), u(static_cast<uint64_t>(v)) {}
    KFormatArg(bool v) : kind(Signed), i(v ? 1 : 0) {}
    KFormatArg(char16_t v) : kind(Unsigned), u(v) {}
    KFormatArg(char v) : kind(Signed), i(v) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    KFormatArg(T v) : kind(Signed), i(static_cast<int64_t>(v)) {}
    KFormatArg(double v) : kind(Double), d(v) {}
    KFormatArg(float v) : kind(Double), d(v) {}
    KFormatArg(const char16_t* v) : kind(Wide), w(v) {}
    KFormatArg(char16_t* v) : kind(Wide), w(v) {}
    KFormatArg(const char* v) : kind(Narrow), n(v) {}
    KFormatArg(char* v) : kind(Narrow), n(v) {}
    KFormatArg(const CKString& v) : kind(String), s(&v) {}
    KFormatArg(const void* v) : kind(Pointer), p(v) {}
    KFormatArg(void* v) : kind(Pointer), p(v) {}
    KFormatArg(std::nullptr_t) : kind(Pointer), p(nullptr) {}
};

namespace KFormat {
// Formats into UTF-16. Throws KFormatError on a malformed format or
// mismatched arguments.
std::u16string FormatWide(const char16_t* format, const KFormatArg* args, size_t count);
// A narrow format: its text is taken as Windows-1252.
std::u16string FormatNarrow(const char* format, const KFormatArg* args, size_t count);
// The same, appending to out (which keeps what was formatted before a
// failure; callers discard it then).
void AppendWide(std::u16string& out, const char16_t* format, const KFormatArg* args, size_t count);
void AppendNarrow(std::u16string& out, const char* format, const KFormatArg* args, size_t count);
}  // namespace KFormat
