#include "toolbox/core/Crc32.h"

#include <zlib.h>

uint32_t Crc32::GetCrc(const void* bytes, size_t length) noexcept {
    return GetCrc(bytes, length, 0);
}

uint32_t Crc32::GetCrc(const void* bytes, size_t length, uint32_t seed) noexcept {
    if (bytes == nullptr || length == 0) {
        return seed;
    }
    // zlib's crc32_z takes and gives the finished (complemented) value, so
    // its result is directly the seed of a following range.
    return static_cast<uint32_t>(crc32_z(seed, static_cast<const Bytef*>(bytes), length));
}
