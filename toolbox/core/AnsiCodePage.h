#pragma once
// The system's ANSI code page, Windows-1252, and its conversion to and from
// UTF-16. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same value, as the
// platform's converter does; a UTF-16 character without a byte becomes '?'
// (a surrogate pair counts as one character).

#include <cstddef>
#include <cstdint>
#include <string>

namespace AnsiCodePage {

// The UTF-16 code unit of one byte.
char16_t ToUnicode(uint8_t byte) noexcept;

// The byte of one code unit; false (and '?') when the code page lacks it.
bool FromUnicode(char16_t ch, uint8_t& byte) noexcept;

// Whole texts.
std::u16string Decode(const char* bytes, size_t length);
void DecodeAppend(const char* bytes, size_t length, std::u16string& out);
std::string Encode(const char16_t* text, size_t length);

}  // namespace AnsiCodePage
