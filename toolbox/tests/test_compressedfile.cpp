/*
 * Writes byte buffers through the plain and the compressed file class, reads them back, and checks
 * the bytes on disk as well as the result. A file starts with an eight-byte header, a
 * little-endian CRC-32 followed by a flags word, and the CRC covers the payload as it is stored.
 * The damage test writes a good file, then alters or shortens a copy of its bytes with the raw
 * helpers and reads it through the same file object. The fixture holds a root of its own for each
 * test, so file names may repeat between tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/SimpleFileWithCompression.h"
#include "toolbox/persist/SimpleFileWithCrc.h"

namespace {

ByteBuffer Bytes(const std::string& text) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

ByteBuffer ReadRaw(const std::string& path) {
    // Binary mode keeps the \r\n pairs and the CRC bytes unchanged. A file that can't be opened
    // gives an empty buffer, not an error, so callers check the size or the content.
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Bytes(s);
}

void WriteRaw(const std::string& path, const ByteBuffer& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

uint32_t Le32(const ByteBuffer& b, size_t at) {
    // The top byte is widened to unsigned first, because shifting a promoted int into its sign bit
    // is not wanted here. The bytes C2 41 24 35 give 0x352441C2.
    return b.data()[at] | (b.data()[at + 1] << 8) | (b.data()[at + 2] << 16) | (static_cast<uint32_t>(b.data()[at + 3]) << 24);
}

void PutLe32(ByteBuffer& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.getLpbyte()[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The content of the golden file: 24 text lines, 1008 bytes.
std::string GoldenText() {
    std::string text;
    char line[64];
    for (int i = 0; i < 24; ++i) {
        // Each line is 42 bytes with its \r\n, and 24 of them make the 1008 bytes that the golden
        // read expects. A change to this text no longer matches the golden file.
        snprintf(line, sizeof line, "item %02d: media-type=stationery; copies=1\r\n", i);
        text += line;
    }
    return text;
}

class CompressedFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return m_root.Path() + "/" + name; }
    plat::ScopedKovraRoot m_root;
};

}  // namespace

TEST_F(CompressedFileTest, RoundTripsDataOfEverySize) {
    std::mt19937 gen(7);
    for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{300000}}) {
        ByteBuffer data;
        // Every third byte is the same letter and the rest are pseudo-random, so the data is
        // neither uniform nor pure noise. The fixed generator seed makes a failure repeatable.
        for (size_t i = 0; i < size; ++i)
            data.appendByte(static_cast<uint8_t>(i % 3 ? gen() : 'k'));
        SimpleFileWithCompression compressed(CKString::FromUtf8(PathOf("c.tmp")), 0);
        compressed.WriteTheFile(data, 1);
        EXPECT_TRUE(compressed.FileExists());
        // The leftover content shows that a read replaces the buffer; with size 0 an untouched
        // buffer would still hold "stale".
        ByteBuffer out = Bytes("stale");
        EXPECT_EQ(compressed.ReadTheFile(out, 11534336), size);
        EXPECT_EQ(out, data) << size;

        SimpleFileWithCrc plain(CKString::FromUtf8(PathOf("p.tmp")), 0);
        plain.WriteTheFile(data, 1);
        // A maximum of 0 sets no limit: the 300000-byte case must also read in full.
        EXPECT_EQ(plain.ReadTheFile(out, 0), size);
        EXPECT_EQ(out, data) << size;
    }
}

TEST_F(CompressedFileTest, GoldenLayouts) {
    // Uncompressed form, byte for byte: CRC-32("abc") = 0x352441C2, flags 0.
    SimpleFileWithCrc(CKString::FromUtf8(PathOf("plain"))).WriteTheFile(Bytes("abc"));
    const uint8_t plainExpected[] = {0xC2, 0x41, 0x24, 0x35, 0, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(ReadRaw(PathOf("plain")), ByteBuffer(plainExpected, sizeof plainExpected));

    // Compressed form: CRC of the payload, flags 1, then the compressed-buffer state.
    const ByteBuffer data = Bytes(GoldenText());
    SimpleFileWithCompression(CKString::FromUtf8(PathOf("packed"))).WriteTheFile(data);
    const ByteBuffer raw = ReadRaw(PathOf("packed"));
    // Stops the test here if there is no payload, since the subtraction of 8 below would wrap
    // around for a shorter file.
    ASSERT_GT(raw.size(), 8u);
    ByteBuffer state;
    CabCompressedBuffer::CompressBuffer(data.data(), data.size(), state, -1);
    EXPECT_EQ(ByteBuffer(raw.data() + 8, raw.size() - 8), state);
    EXPECT_EQ(Le32(raw, 0), Crc32::GetCrc(state.data(), state.size()));
    EXPECT_EQ(Le32(raw, 4), 1u);

    // A file written elsewhere by the format's definition (zlib stream,
    // footer, header) reads back.
    ByteBuffer out;
    SimpleFileWithCompression golden(CKString(KOVRA_TEST_DATA_DIR "/persist/compressed_file_v1.bin"), 0);
    EXPECT_EQ(golden.ReadTheFile(out, 11534336), 1008u);
    EXPECT_EQ(out, data);
}

TEST_F(CompressedFileTest, DamagedFilesThrowAndLeaveTheOutputEmpty) {
    const std::string path = PathOf("item.tmp");
    SimpleFileWithCompression file(CKString::FromUtf8(path), 0);
    file.WriteTheFile(Bytes(GoldenText()));
    const ByteBuffer good = ReadRaw(path);

    struct Case {
        const char* what;
        size_t offset;  // byte to flip
    };
    // Offsets 1 and 4 lie in the header, 12 in the payload and the last one near the payload's
    // end. The XOR with 0x40 always changes the byte; it turns flags 1 into 0x41.
    const Case flips[] = {{"stored CRC", 1}, {"flags", 4}, {"compressed data", 12}, {"footer", good.size() - 3}};
    for (const Case& c : flips) {
        ByteBuffer bad = good;
        bad.getLpbyte()[c.offset] ^= 0x40;
        WriteRaw(path, bad);
        ByteBuffer out = Bytes("stale");
        EXPECT_THROW(file.ReadTheFile(out, 0), ExceptionReadFile) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }

    // Cut short: shorter than the header, and mid-payload.
    for (size_t keep : {size_t{0}, size_t{5}, good.size() - 1}) {
        // Lengths 0 and 5 can't hold the eight header bytes; the last length has a full header but
        // lacks one payload byte.
        WriteRaw(path, ByteBuffer(good.data(), keep));
        ByteBuffer out;
        EXPECT_THROW(file.ReadTheFile(out, 0), ExceptionReadFile) << keep;
    }

    // Unknown flags with a matching CRC.
    ByteBuffer flagged = good;
    // The CRC covers the bytes from offset 8 on, so it still matches after this change and the
    // flags alone must cause the refusal.
    PutLe32(flagged, 4, 3);
    WriteRaw(path, flagged);
    ByteBuffer out;
    EXPECT_THROW(file.ReadTheFile(out, 0), ExceptionReadFile);

    // A forged payload whose CRC matches but which is no compressed buffer.
    const ByteBuffer forged = SimpleFileWithCrc::BuildFileContent(Bytes("not a compressed buffer at all"), 1);
    WriteRaw(path, forged);
    // The CRC check passes here, so the error comes from decoding; the test accepts the general
    // exception type for it.
    EXPECT_THROW(file.ReadTheFile(out, 0), KovraException);
    EXPECT_TRUE(out.empty());

    EXPECT_THROW(SimpleFileWithCompression(CKString::FromUtf8(PathOf("absent"))).ReadTheFile(out, 0),
                 ExceptionCreateFileForReading);
}

TEST_F(CompressedFileTest, MaximumBoundsTheDataBeforeAnythingIsDecompressed) {
    const std::string path = PathOf("big.tmp");
    // One MiB of zeros compresses to about a kilobyte.
    SimpleFileWithCompression(CKString::FromUtf8(path)).WriteTheFile(ByteBuffer(1u << 20, 0));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_LT(st.st_size, 8192);

    SimpleFileWithCompression file(CKString::FromUtf8(path));
    ByteBuffer out;
    // The limit counts decompressed bytes: the file is under 8192 bytes, yet 1048575 is refused
    // and 1048576 accepted, so the bound is inclusive.
    EXPECT_THROW(file.ReadTheFile(out, (1u << 20) - 1), ExceptionReadFile);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(file.ReadTheFile(out, 1u << 20), 1u << 20);

    SimpleFileWithCrc plain(CKString::FromUtf8(PathOf("plain.tmp")));
    plain.WriteTheFile(ByteBuffer(1000, 1));
    EXPECT_THROW(plain.ReadTheFile(out, 999), ExceptionReadFile);
    EXPECT_EQ(plain.ReadTheFile(out, 1000), 1000u);
}

TEST_F(CompressedFileTest, WriteFailuresAreTheFileExceptions) {
    EXPECT_THROW(SimpleFileWithCompression(CKString::FromUtf8(PathOf("no/folder/x.tmp"))).WriteTheFile(Bytes("x"), 1),
                 ExceptionCreateFileForWriting);
}
