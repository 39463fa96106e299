#pragma once
// Hash32: the system's 32-bit hash of bytes, used for cache keys, cache file
// names and settings fingerprints. It is FNV-1a, 32-bit (offset basis
// 0x811C9DC5, prime 0x01000193): for each byte, hash ^= byte, then
// hash *= prime (mod 2^32). The value depends only on the bytes, so it is the
// same in every process and on every run.
//
// AddToHash32 continues a hash over more bytes: AddToHash32(GetHash32(a), b)
// equals the hash of a followed by b. Text is hashed over its UTF-16LE code
// units (two bytes a character, no terminator).

#include <cstddef>
#include <cstdint>

class ByteBuffer;
class CKString;

class Hash32 {
public:
    static constexpr uint32_t kInitialValue = 0x811C9DC5u;   // the hash of no bytes
    static constexpr uint32_t kPrime = 0x01000193u;

    static uint32_t GetHash32(const void* bytes, size_t count) noexcept;
    static uint32_t GetHash32(const ByteBuffer& bytes) noexcept;
    static uint32_t GetHash32(const CKString& text) noexcept;

    // Continues hash over count more bytes. A null range leaves it unchanged.
    static uint32_t AddToHash32(uint32_t hash, const void* bytes, size_t count) noexcept;
};
