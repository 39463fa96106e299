#pragma once
// BlowFish: the Blowfish block cipher (64-bit blocks, 16 rounds), used in ECB
// mode over whole 8-byte blocks to talk to devices that expect it.
//
// A default-constructed object holds the unkeyed initial tables (the
// fractional hexadecimal digits of pi); SetPassword runs the standard key
// schedule from those tables, so an object may be keyed again. Each block is
// read as two 32-bit halves in big-endian byte order, as the cipher is
// defined, and written back the same way.
//
// This is a legacy cipher kept for device compatibility; it gives no
// integrity and ECB shows equal blocks as equal. Nothing new should protect
// data with it.

#include <cstddef>
#include <cstdint>

class BlowFish {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kMaxKeyLength = 72;   // the bytes that reach the P-array

    BlowFish() noexcept;
    ~BlowFish();
    BlowFish(const BlowFish&) noexcept = default;
    BlowFish& operator=(const BlowFish&) noexcept = default;

    // Keys the cipher with length bytes of key. An empty or null key is
    // refused (false, tables unchanged). Keys of 1 to 56 bytes are the
    // cipher's nominal range; the schedule cycles the key over the 72 bytes
    // of the P-array, so bytes past the 72nd have no effect.
    bool SetPassword(const void* key, size_t length) noexcept;

    // In place, ECB. False and nothing changed when length is not a multiple
    // of 8 (or bytes is null with a non-zero length); true for length 0.
    bool EncryptData(void* bytes, size_t length) const noexcept;
    bool DecryptData(void* bytes, size_t length) const noexcept;

    // One block as its two halves (left, right).
    void EncryptBlock(uint32_t& left, uint32_t& right) const noexcept;
    void DecryptBlock(uint32_t& left, uint32_t& right) const noexcept;

private:
    void ResetTables() noexcept;
    // ECB over whole blocks with one of the block operations.
    bool ProcessData(void* bytes, size_t length,
                     void (BlowFish::*block)(uint32_t&, uint32_t&) const noexcept) const noexcept;
    uint32_t F(uint32_t x) const noexcept;

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
