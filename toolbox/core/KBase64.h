#pragma once
// Base64 (RFC 4648 alphabet) shared by the string and utility layers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KBase64 {

// Characters needed for count bytes: padded or not, and with a CR LF pair
// after every complete line of lineLength characters (0: no line breaks).
// false on overflow.
bool EncodedLength(size_t count, bool pad, size_t lineLength, size_t& length) noexcept;

// Encodes into out (which must hold EncodedLength characters).
template <class Ch>
size_t EncodeTo(const uint8_t* bytes, size_t count, bool pad, size_t lineLength, Ch* out) noexcept;

std::u16string Encode(const uint8_t* bytes, size_t count, bool pad = true, size_t lineLength = 0);

// Decodes text; white space (CR, LF, tab, space) is skipped and padding is
// optional. false for a character outside the alphabet, text after the
// padding, or a dangling final character.
bool Decode(const char16_t* text, size_t length, std::vector<uint8_t>& out);

}  // namespace KBase64
