#pragma once
// Text helpers of the stand-ins: UTF-16 <-> UTF-8 at the boundary to Linux
// (file names, environment) and the case folding used wherever the platform
// compares names without regard to case (registry keys and values, paths).

#include <string>
#include <string_view>

namespace plat {

// Invalid input (lone surrogates, bad UTF-8 sequences) becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Upper-case form of one UTF-16 code unit for case-insensitive comparison:
// ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the full-width
// Latin letters; every other code unit compares as itself.
char16_t FoldCase(char16_t c) noexcept;
std::u16string FoldCase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace plat
