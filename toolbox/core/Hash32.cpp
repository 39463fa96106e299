#include "toolbox/core/Hash32.h"

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

uint32_t Hash32::AddToHash32(uint32_t hash, const void* bytes, size_t count) noexcept {
    if (bytes == nullptr) {
        return hash;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= p[i];
        hash *= kPrime;
    }
    return hash;
}

uint32_t Hash32::GetHash32(const void* bytes, size_t count) noexcept {
    return AddToHash32(kInitialValue, bytes, count);
}

uint32_t Hash32::GetHash32(const ByteBuffer& bytes) noexcept {
    return GetHash32(bytes.data(), bytes.size());
}

uint32_t Hash32::GetHash32(const CKString& text) noexcept {
    // The code units are fed low byte first whatever the host's byte order.
    uint32_t hash = kInitialValue;
    for (char16_t unit : text.View()) {
        hash ^= static_cast<uint8_t>(unit & 0xFF);
        hash *= kPrime;
        hash ^= static_cast<uint8_t>(unit >> 8);
        hash *= kPrime;
    }
    return hash;
}
