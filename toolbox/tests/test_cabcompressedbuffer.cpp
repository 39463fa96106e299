/*
 * Round-trips byte vectors through CabCompressedBuffer and then feeds it damaged copies. The
 * buffers under test are a zlib stream followed by a twelve-byte footer with the length, the
 * CRC-32, a magic and a version. Input comes from a seeded generator, passes through Compress, and
 * is read back either directly or through UncompressExact. Damage is made by patching bytes at
 * offsets counted back from the end. Later tests run the same calls from several threads and
 * repeat inputs within one thread, because the compressor keeps state per thread.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/tests/test_file_support.h"

namespace {

using filetest::DataPath;
using filetest::ReadBuffer;

// The seed fixes the data, as mt19937 gives the same sequence everywhere. The alphabet sets how
// well it packs: 256 values leave almost nothing to gain, while 3 values need less than two bits
// per byte.
std::vector<uint8_t> Bytes(size_t n, unsigned seed, int alphabet) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen() % alphabet);
    return v;
}

// The text the committed golden buffer holds.
std::vector<uint8_t> GoldenText() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Kovra compressed buffer line " + std::to_string(i) + "\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Level -1 asks for zlib's default level.
ByteBuffer Compress(const std::vector<uint8_t>& v, int level = -1) {
    ByteBuffer out;
    CabCompressedBuffer::CompressBuffer(v.data(), v.size(), out, level);
    return out;
}

// Lowest byte first, the order the footer uses: 0x0FFFFFFF is written as FF FF FF 0F.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Decompresses from a heap block of exactly the input's size.
void UncompressExact(const std::vector<uint8_t>& bytes, ByteBuffer& out) {
    // With no slack behind the input, a read past its end leaves the allocation, where an address
    // sanitizer reports it. Empty input still gets a real one-byte block, but is passed with
    // length 0.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    CabCompressedBuffer::UncompressBuffer(block.get(), bytes.size(), out);
}

}  // namespace

TEST(CabCompressedBufferTest, RoundTripsAtEveryLevel) {
    // The sizes cover no data, a single byte, data that hardly packs, data that packs well and one
    // long run.
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {0x42}, Bytes(5000, 1, 256), Bytes(200000, 2, 3), std::vector<uint8_t>(70000, 0)};
    for (int level : {-1, 0, 1, 9}) {
        for (const auto& input : inputs) {
            const ByteBuffer compressed = Compress(input, level);
            // The output starts with three stale bytes, so a call that appended to it, or left it
            // alone for the empty input, would fail the comparison.
            ByteBuffer back(std::vector<uint8_t>{1, 2, 3});
            CabCompressedBuffer::UncompressBuffer(compressed, back);
            EXPECT_EQ(back.bytes(), input) << "level " << level << " size " << input.size();
        }
    }
    // Level 0 stores without packing, so a round trip alone does not show that anything shrinks.
    // This line does, for the default level.
    EXPECT_LT(Compress(std::vector<uint8_t>(70000, 0)).size(), 1000u);
    ByteBuffer out;
    // Empty input passes at the valid levels above, so here it is the level, one step outside -1
    // to 9, that is refused.
    EXPECT_THROW(CabCompressedBuffer::CompressBuffer(nullptr, 0, out, 10), ExceptionInvalidArgument);
    EXPECT_THROW(CabCompressedBuffer::CompressBuffer(nullptr, 0, out, -2), ExceptionInvalidArgument);
}

TEST(CabCompressedBufferTest, GoldenFooterAndCommittedBuffer) {
    const std::string text = "123456789";
    const ByteBuffer compressed = Compress(std::vector<uint8_t>(text.begin(), text.end()));
    // Stops the test before the subtraction below can wrap on a buffer shorter than a footer.
    ASSERT_GE(compressed.size(), CabCompressedBuffer::kFooterSize);
    const ByteBuffer footer(compressed.data() + compressed.size() - 12, 12);
    // length 9, CRC-32 0xCBF43926, "KCB", version 1
    EXPECT_EQ(ByteBuffer::ConvertByteBufferToHexBinaryString(footer).ToUtf8(), "090000002639F4CB4B434201");

    // A buffer written once and committed must keep reading.
    const std::string path = DataPath("cabcompressed_golden.bin");
    // Setting the variable to exactly "1" writes the file anew from the current code. In such a
    // run the check below reads back what was just written, so it says nothing about older
    // buffers.
    const char* write = std::getenv("KOVRA_WRITE_GOLDEN");
    if (write && std::strcmp(write, "1") == 0) {
        const ByteBuffer state = Compress(GoldenText(), 9);
        // The stream is a temporary: it is closed at the end of this statement, before the file is
        // read again.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size()));
    }
    const ByteBuffer golden = ReadBuffer(path);
    ASSERT_FALSE(golden.empty()) << path;
    ByteBuffer back;
    CabCompressedBuffer::UncompressBuffer(golden, back);
    // Compares the text and not the compressed bytes, since another zlib may pack the same text
    // differently and still be right.
    EXPECT_EQ(back.bytes(), GoldenText());
}

TEST(CabCompressedBufferTest, ObjectFormStoresAndRebuildsFromState) {
    const std::vector<uint8_t> data = Bytes(3000, 7, 16);
    CabCompressedBuffer buffer;
    EXPECT_EQ(buffer.GetOriginalDataSize(), 0u);
    buffer.Store(ByteBuffer(data.data(), data.size()));
    EXPECT_EQ(buffer.GetOriginalDataSize(), 3000u);
    ByteBuffer state;
    buffer.GetCompressedBufferState(state);
    // The object's state is byte for byte what the static call gives at the default level, so the
    // two forms can be mixed.
    EXPECT_EQ(state, Compress(data));

    std::unique_ptr<CabCompressedBuffer> rebuilt = CabCompressedBuffer::CreateWithBufferState(state);
    EXPECT_EQ(rebuilt->GetOriginalDataSize(), 3000u);
    ByteBuffer original;
    rebuilt->GetOriginalData(original);
    EXPECT_EQ(original.bytes(), data);

    // Five bytes cannot hold a footer, so this is refused at creation.
    EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(ByteBuffer(5, 0)), ExceptionUnhandledSyntax);
    // The footer passes, the data is damaged: refused when the data is asked for.
    std::vector<uint8_t> damaged = state.bytes();
    // Byte 3 lies behind the two-byte zlib header, inside the deflate data and far from the
    // footer.
    damaged[3] ^= 0xFF;
    auto lazy = CabCompressedBuffer::CreateWithBufferState(ByteBuffer(damaged));
    EXPECT_THROW(lazy->GetOriginalData(original), ExceptionUnhandledSyntax);
}

TEST(CabCompressedBufferTest, DamagedBuffersAreRefused) {
    const std::vector<uint8_t> data = Bytes(4000, 3, 8);
    const std::vector<uint8_t> good = Compress(data).bytes();
    const size_t f = good.size() - 12;  // footer offset

    // Works on a fresh copy each time, so a case carries one kind of damage and leaves the good
    // buffer whole for the next.
    auto edit = [&good](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // More data than the footer states: 1 MB of zeros said to be 1000 bytes (with their CRC).
    std::vector<uint8_t> bomb = Compress(std::vector<uint8_t>(1 << 20, 0)).bytes();
    // The CRC patched in is right for the first 1000 zeros. Length and CRC therefore agree with
    // each other, and the buffer can be refused only by noticing that the stream goes on.
    const std::vector<uint8_t> thousandZeros(1000, 0);
    PutLe32(bomb, bomb.size() - 12, 1000);
    PutLe32(bomb, bomb.size() - 8, Crc32::GetCrc(thousandZeros.data(), thousandZeros.size()));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Offsets from f are 0 for the length, 4 for the CRC, 8 for the magic and 11 for the version.
    // The ratio case claims 268,435,455 bytes from a stream of roughly 1,500, while deflate
    // reaches about 1032 to 1. In the zlib case, 0x12 has a low nibble other than 8, the deflate
    // method.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"footer only cut", std::vector<uint8_t>(good.end() - 11, good.end())},
        {"footer without data", std::vector<uint8_t>(good.end() - 12, good.end())},
        {"bad magic", edit([f](auto& b) { b[f + 8] = 'X'; })},
        {"version 2", edit([f](auto& b) { b[f + 11] = 2; })},
        {"stated length smaller", edit([f, &data](auto& b) { PutLe32(b, f, static_cast<uint32_t>(data.size() - 1)); })},
        {"stated length larger", edit([f, &data](auto& b) { PutLe32(b, f, static_cast<uint32_t>(data.size() + 1)); })},
        {"stated length beyond any ratio", edit([f](auto& b) { PutLe32(b, f, 0x0FFFFFFF); })},
        {"stated length beyond the maximum", edit([f](auto& b) { PutLe32(b, f, 0xFFFFFFFF); })},
        {"CRC mismatch", edit([f](auto& b) { b[f + 4] ^= 1; })},
        {"data cut short", edit([f](auto& b) { b.erase(b.begin() + static_cast<std::ptrdiff_t>(f) - 5, b.begin() + static_cast<std::ptrdiff_t>(f)); })},
        {"bytes between data and footer", edit([f](auto& b) { b.insert(b.begin() + static_cast<std::ptrdiff_t>(f), 3, 0); })},
        {"not zlib", edit([](auto& b) { b[0] = 0x12; })},
        {"more data than stated", bomb},
    };
    for (const Case& c : cases) {
        // The stale byte shows that a refused call empties the output, so a caller who catches the
        // exception holds neither old nor partial data.
        ByteBuffer out(std::vector<uint8_t>{9});
        EXPECT_THROW(UncompressExact(c.bytes, out), ExceptionUnhandledSyntax) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    // A flipped bit anywhere never gives other data back: it is refused, or
    // (a padding bit of the last deflate byte) changes nothing.
    size_t refused = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        for (uint8_t bit : {0x01, 0x40}) {
            std::vector<uint8_t> b = good;
            b[at] ^= bit;
            ByteBuffer out;
            try {
                UncompressExact(b, out);
                // Reached only when the flip was accepted, and then the data must be unchanged.
                EXPECT_EQ(out.bytes(), data) << "byte " << at;
            } catch (const ExceptionUnhandledSyntax&) {
                ++refused;
            }
        }
    }
    // Two flips are tried per byte and 99 in 100 must be refused. For a buffer of 1,600 bytes that
    // is at least 3,168 of 3,200.
    EXPECT_GE(refused * 100, 99 * 2 * good.size());
}

TEST(CabCompressedBufferTest, ConcurrentUsersGetTheirOwnResults) {
    std::vector<std::thread> threads;
    // Each thread writes its own int, so no lock is needed, and the results are read after the
    // joins.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 20; ++i) {
                // Size and seed differ between threads, so state shared by mistake would show up
                // as wrong data.
                const std::vector<uint8_t> data = Bytes(2000 + 100 * t, static_cast<unsigned>(t * 100 + i), 20);
                ByteBuffer back;
                CabCompressedBuffer::UncompressBuffer(Compress(data), back);
                ok[t] += back.bytes() == data;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok, std::vector<int>(4, 20));
}

// A thread keeps its deflate state and its last answer: the same input at
// the same level gives the same bytes as the first time, any other input or
// level is compressed anew, and every answer reads back.
TEST(CabCompressedBufferReuse, RepeatedAndAlternatingInputsGiveTheirOwnBytes) {
    std::string a(5000, 'a');
    for (size_t i = 0; i < a.size(); i += 7) a[i] = static_cast<char>('0' + i % 10);
    std::string b = a;
    // Index 2500 is no multiple of 7, so this replaces an 'a'. The texts keep the same length and
    // the same start, and a reuse check that looked only at those would hand back the wrong
    // answer.
    b[2500] = '#';
    auto compress = [](const std::string& s, int level) {
        ByteBuffer out;
        CabCompressedBuffer::CompressBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, level);
        return out;
    };
    const ByteBuffer a1 = compress(a, -1);
    const ByteBuffer b1 = compress(b, -1);
    // The order matters: a2 comes after b has become the last answer, a3 repeats its predecessor
    // directly, and a9 has the same text at another level.
    const ByteBuffer a2 = compress(a, -1);
    const ByteBuffer a3 = compress(a, -1);
    const ByteBuffer a9 = compress(a, 9);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a2, a3);
    EXPECT_NE(a1, b1);
    for (const ByteBuffer* c : {&a1, &b1, &a3, &a9}) {
        ByteBuffer plain;
        CabCompressedBuffer::UncompressBuffer(*c, plain);
        // The address tells which text to expect, as b1 is the one buffer made from b.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), plain.size()), c == &b1 ? b : a);
    }
    // Another thread's first compression of the same input is the same.
    ByteBuffer elsewhere;
    // A new thread has no last answer to reuse, so it compresses from scratch. The join comes
    // before the result is read.
    std::thread([&] { elsewhere = compress(a, -1); }).join();
    EXPECT_EQ(elsewhere, a1);
}
