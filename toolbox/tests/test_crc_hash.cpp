/*
 * Checks the CRC-32 and the 32-bit FNV-1a hash against fixed vectors, and checks that both can be
 * continued over split input. The CRC is also compared with a slow bitwise version written here,
 * on input long enough and unaligned enough to exercise a faster routine. Text is hashed as UTF-16
 * little-endian bytes, so the expected values for strings depend on that byte order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/Hash32.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    // The same seed and length give the same bytes on each run, so a failing split or offset can
    // be reproduced.
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<uint8_t>(gen());
    }
    return v;
}

// Bit-at-a-time CRC-32, the definition the fast path must agree with.
uint32_t ReferenceCrc(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction makes a mask without a branch: all ones when the low bit is set,
            // zero otherwise. For crc = 1 the result is 0 ^ 0xEDB88320; for crc = 2 it is simply
            // 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

}  // namespace

TEST(Crc32Test, KnownVectors) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32::GetCrc(c.text, std::strlen(c.text)), c.crc) << c.text;
    }
}

TEST(Crc32Test, TextIsHashedOverUtf16LittleEndianUnits) {
    const CKString name(u"Kovra");
    // The length counts 16-bit units and the CRC takes bytes, so the five units of the name are
    // passed as 10 bytes.
    EXPECT_EQ(Crc32::GetCrc(name.c_str(), static_cast<size_t>(name.GetLength()) * 2), 0xECB0FA1Bu);
}

TEST(Crc32Test, AgreesWithBitwiseDefinitionOnLargeUnalignedInput) {
    const auto data = RandomBytes(70000, 1);
    for (size_t offset : {0u, 1u, 3u, 7u}) {
        const size_t n = data.size() - offset;
        EXPECT_EQ(Crc32::GetCrc(data.data() + offset, n), ReferenceCrc(data.data() + offset, n)) << offset;
    }
}

TEST(Crc32Test, ChainingGivesTheCrcOfTheConcatenation) {
    const auto data = RandomBytes(300, 2);
    const uint32_t whole = Crc32::GetCrc(data.data(), data.size());
    // The loop includes both ends, so one half is empty at split 0 and at split 300; an empty half
    // must pass the running value through.
    for (size_t split = 0; split <= data.size(); ++split) {
        const uint32_t first = Crc32::GetCrc(data.data(), split);
        ASSERT_EQ(Crc32::GetCrc(data.data() + split, data.size() - split, first), whole) << split;
    }
    // Three ranges, and a seed of 0 is the start of a chain.
    uint32_t crc = Crc32::GetCrc(data.data(), 10, 0);
    crc = Crc32::GetCrc(data.data() + 10, 150, crc);
    // The lengths 10, 150 and 140 add up to the 300 bytes of the whole, with each result used as
    // the next seed.
    crc = Crc32::GetCrc(data.data() + 160, 140, crc);
    EXPECT_EQ(crc, whole);
}

TEST(Crc32Test, EmptyOrNullRangeReturnsTheSeed) {
    EXPECT_EQ(Crc32::GetCrc(nullptr, 0), 0u);
    // A null pointer wins over a non-zero length: nothing is read and the seed comes back
    // unchanged.
    EXPECT_EQ(Crc32::GetCrc(nullptr, 5, 0x12345678u), 0x12345678u);
    EXPECT_EQ(Crc32::GetCrc("x", 0, 0xCAFEBABEu), 0xCAFEBABEu);
}

TEST(Hash32Test, FnvOneA32Vectors) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0xE40C292Cu},
        {"foobar", 0xBF9CF968u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hash32::GetHash32(c.text, std::strlen(c.text)), c.hash) << c.text;
        const ByteBuffer buffer(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
        EXPECT_EQ(Hash32::GetHash32(buffer), c.hash) << c.text;
    }
}

TEST(Hash32Test, TextIsHashedOverUtf16LittleEndianBytes) {
    // Fixed values: they name cache files and folders shared between processes.
    EXPECT_EQ(Hash32::GetHash32(CKString(u"Kovra")), 0x457E4D5Cu);
    // A unit above 0xFF and a surrogate pair pin the byte order.
    const CKString mixed(u"A\u20AC\U0001F600");
    EXPECT_EQ(Hash32::GetHash32(mixed), 0x3F9AB563u);
    // The units are 0x0041, 0x20AC and the pair 0xD83D 0xDE00, each written low byte first.
    const uint8_t bytes[] = {0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(Hash32::GetHash32(mixed), Hash32::GetHash32(bytes, sizeof(bytes)));
    EXPECT_EQ(Hash32::GetHash32(CKString()), Hash32::kInitialValue);
}

TEST(Hash32Test, AddToHash32ContinuesOverMoreBytes) {
    const auto data = RandomBytes(64, 3);
    const uint32_t whole = Hash32::GetHash32(data.data(), data.size());
    for (size_t split = 0; split <= data.size(); ++split) {
        const uint32_t first = Hash32::GetHash32(data.data(), split);
        ASSERT_EQ(Hash32::AddToHash32(first, data.data() + split, data.size() - split), whole) << split;
    }
    // A null range leaves the running hash as it was, even with a length of 4.
    EXPECT_EQ(Hash32::AddToHash32(0xDEADBEEFu, nullptr, 4), 0xDEADBEEFu);
    EXPECT_NE(Hash32::AddToHash32(0, data.data(), data.size()), whole);   // the start value matters
}
