#pragma once
// Crc32: the standard CRC-32 (reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement), as used by zip, PNG and Ethernet. The
// CRC of "123456789" is 0xCBF43926.
//
// A chain is continued by passing the result of one range as the seed of the
// next: GetCrc(b, nb, GetCrc(a, na)) is the CRC of a followed by b, and
// GetCrc(a, na) equals GetCrc(a, na, 0). Text is hashed over its UTF-16LE
// code units: pass the characters with length = characters x 2.

#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    // A null range (bytes null) contributes nothing: the seed is returned.
    static uint32_t GetCrc(const void* bytes, size_t length) noexcept;
    static uint32_t GetCrc(const void* bytes, size_t length, uint32_t seed) noexcept;
};
