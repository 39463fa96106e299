// ByteBuffer: hex text, persisted records, string views and the checked reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The parameter type makes a brace list such as Buf({0x41, 0x42}) a list of bytes, apart from the
// count-and-fill constructor used elsewhere in these tests.
ByteBuffer Buf(const Bytes& b) { return ByteBuffer(b); }

TEST(ByteBufferHex, TextToBytes) {
    // One conversion: separators is passed on as the third argument, ok is the expected return
    // value, and bytes is what the output must hold afterwards, which is nothing when the
    // conversion fails.
    struct Case {
        const char16_t* text;
        bool separators;
        bool ok;
        Bytes bytes;
    };
    // Upper and lower case digits mix freely. An odd count is padded at the front, so "ABC" reads
    // as 0A BC, not AB 0C. With separators allowed, space, '-' and ':' are accepted, while '.'
    // still makes the text invalid.
    const Case cases[] = {
        {u"", false, true, {}},
        {u"00", false, true, {0x00}},
        {u"0a1B", false, true, {0x0A, 0x1B}},
        {u"F", false, true, {0x0F}},                 // odd count: leading "0"
        {u"ABC", false, true, {0x0A, 0xBC}},
        {u"fFfF00", false, true, {0xFF, 0xFF, 0x00}},
        {u"12G4", false, false, {}},                 // not a hex digit
        {u"12 34", false, false, {}},                // separators not allowed here
        {u"0x12", false, false, {}},
        {u"12 34-56:78", true, true, {0x12, 0x34, 0x56, 0x78}},
        {u"1 23", true, true, {0x01, 0x23}},
        {u"12.34", true, false, {}},
    };
    for (const Case& c : cases) {
        // Starting with three bytes makes the empty results meaningful: both the empty text, which
        // succeeds, and the failing texts must clear the buffer.
        ByteBuffer out(Bytes{0xEE, 0xEE, 0xEE});  // stale contents never survive
        const bool ok = ByteBuffer::ConvertHexBinaryStringToByteBuffer(CKString(c.text), out, c.separators);
        EXPECT_EQ(ok, c.ok) << CKString(c.text).ToUtf8();
        EXPECT_EQ(out.bytes(), c.bytes) << CKString(c.text).ToUtf8();
    }
}

TEST(ByteBufferHex, BytesToTextRoundTrip) {
    // Digits come out in upper case, two per byte, so 0x0F keeps its leading zero as "0F".
    EXPECT_EQ(ByteBuffer::ConvertByteBufferToHexBinaryString(Buf({0x00, 0x0F, 0xA5, 0xFF})), CKString(u"000FA5FF"));
    EXPECT_TRUE(ByteBuffer::ConvertByteBufferToHexBinaryString(ByteBuffer()).IsEmpty());

    Bytes all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    const CKString hex = ByteBuffer::ConvertByteBufferToHexBinaryString(Buf(all));
    EXPECT_EQ(hex.GetLength(), 512);
    ByteBuffer back;
    ASSERT_TRUE(ByteBuffer::ConvertHexBinaryStringToByteBuffer(hex, back));
    EXPECT_EQ(back.bytes(), all);
}

// A record is a 16-bit length, low byte first, followed by the bytes. {0x41, 0x42} becomes 02 00
// 41 42, and an empty buffer still writes its length, 00 00.
TEST(ByteBufferRecord, PersistGolden) {
    ByteBuffer out(Bytes{0x99});  // appended after what is there
    Buf({0x41, 0x42}).persistToByteStream(out);
    ByteBuffer().persistToByteStream(out);
    EXPECT_EQ(out.bytes(), (Bytes{0x99, 0x02, 0x00, 0x41, 0x42, 0x00, 0x00}));

    ByteBuffer self(Bytes{0x01, 0x02});
    // Source and target are the same object. The length must be the 2 from before the append, and
    // the bytes copied must be the old contents even though the storage grows meanwhile.
    self.persistToByteStream(self);
    EXPECT_EQ(self.bytes(), (Bytes{0x01, 0x02, 0x02, 0x00, 0x01, 0x02}));
}

// 65535 is the largest length two bytes can hold: it is stored as FF FF, and the record takes
// 65537 bytes in all.
TEST(ByteBufferRecord, LengthLimit) {
    ByteBuffer out;
    ByteBuffer(65535, 0x5A).persistToByteStream(out);
    ASSERT_EQ(out.size(), 65537u);
    EXPECT_EQ(out.bytes()[0], 0xFF);
    EXPECT_EQ(out.bytes()[1], 0xFF);

    // One byte more no longer fits the 16-bit length: an error, not a cut record.
    ByteBuffer target(Bytes{0x07});
    // 65536 is 0x10000, whose low 16 bits are zero. A cut length would read back as an empty
    // record and the payload as further records. The target must keep its one byte, so the length
    // has to be checked before anything is written.
    EXPECT_THROW(ByteBuffer(65536, 0x5A).persistToByteStream(target), ExceptionIndexOutOfBounds);
    EXPECT_EQ(target.bytes(), Bytes{0x07});
}

TEST(ByteBufferRecord, WalkRecords) {
    ByteBuffer stream;
    // Covers an empty record between others, text (4 bytes for "Hi"), and 300 bytes. 300 is
    // 0x012C, stored as 2C 01, so both length bytes matter.
    const std::vector<ByteBuffer> records = {Buf({0x01, 0x02, 0x03}), ByteBuffer(), ByteBuffer(CKString(u"Hi")),
                                             ByteBuffer(300, 0xAB)};
    for (const ByteBuffer& r : records) r.persistToByteStream(stream);

    // These pointers go into the stream's own storage, so the stream must not be changed while
    // they are in use.
    const uint8_t* p = stream.data();
    const uint8_t* end = stream.data() + stream.size();
    for (const ByteBuffer& expected : records) {
        ByteBuffer got(Bytes{0xEE});
        // Moves p past the record just read, which is how the loop reaches the next one. The old
        // 0xEE must be gone even when the record is empty.
        got.initializeFromByteStream(p, end);
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(p, end);

    // The unchecked form walks our own buffers the same way.
    const uint8_t* q = stream.data();
    for (const ByteBuffer& expected : records) {
        ByteBuffer got;
        // With no end pointer, the stored lengths alone decide how far q moves, so this form needs
        // a buffer made up of whole records.
        got.initializeFromByteStream(q);
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(q, end);

    ByteBufferReader reader(stream);
    for (const ByteBuffer& expected : records) EXPECT_EQ(reader.readRecord(), expected);
    EXPECT_TRUE(reader.atEnd());
}

TEST(ByteBufferRecord, TruncatedInputIsAnError) {
    // The third case claims 3 bytes and has 2; the last claims 65535 and has 1. In both, the
    // length itself can be read, so the failure comes after it.
    const Bytes cases[] = {
        {},                        // no length
        {0x01},                    // half a length
        {0x03, 0x00, 0x41, 0x42},  // one byte short
        {0xFF, 0xFF, 0x00},        // huge claim
    };
    for (const Bytes& c : cases) {
        ByteBuffer source(c);
        const uint8_t* p = source.data();
        const uint8_t* end = source.data() + source.size();
        ByteBuffer target(Bytes{0x11, 0x22});
        EXPECT_THROW(target.initializeFromByteStream(p, end), ExceptionIndexOutOfBounds) << c.size();
        // A failed read must leave no trace: the pointer stays at the start of the record, even if
        // its length was already read, and the target keeps its old contents.
        EXPECT_EQ(p, source.data());
        EXPECT_EQ(target.bytes(), (Bytes{0x11, 0x22}));

        ByteBufferReader reader(source);
        EXPECT_THROW(reader.readRecord(), ExceptionIndexOutOfBounds);
        EXPECT_EQ(reader.position(), 0u);
    }
}

TEST(ByteBufferText, Utf16Forms) {
    const ByteBuffer b(CKString(u"A\u00E9\u20AC"));
    // Each UTF-16 unit is stored low byte first, so U+20AC becomes AC 20. No terminator is added.
    EXPECT_EQ(b.bytes(), (Bytes{0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20}));
    EXPECT_TRUE(ByteBuffer(CKString()).empty());
    EXPECT_EQ(b.getAsStringValue(), CKString(u"A\u00E9\u20AC"));

    EXPECT_EQ(Buf({0x41, 0x00, 0x42, 0x00, 0x00, 0x00}).getAsStringValue(), CKString(u"AB"));  // terminator dropped
    EXPECT_EQ(Buf({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}).getAsStringValue(), CKString(u"A"));   // first zero ends it
    EXPECT_EQ(Buf({0x41, 0x00, 0x42}).getAsStringValue(), CKString(u"A"));                     // odd byte ignored
    EXPECT_TRUE(ByteBuffer().getAsStringValue().IsEmpty());
}

TEST(ByteBufferText, AnsiForms) {
    // Byte 0x80 becomes the euro sign, as in Windows-1252; in Latin-1 it would be a control
    // character. The zero byte ends the text, so 'b' is left out.
    EXPECT_EQ(Buf({0x80, 'a', 0x00, 'b'}).getAsStringValueFromAnsiBuffer(), CKString(u"\u20ACa"));
    EXPECT_EQ(Buf({'x', 'y'}).getAsStringValueFromAnsiBuffer(), CKString(u"xy"));
    EXPECT_TRUE(ByteBuffer().getAsStringValueFromAnsiBuffer().IsEmpty());

    ByteBuffer b;
    // Appends one byte per character and puts '?' for what ASCII cannot hold. It adds no
    // terminator, hence the separate appendNullByte.
    b.appendAscii(CKString(u"ok\u00E9")).appendNullByte();
    EXPECT_EQ(b.bytes(), (Bytes{'o', 'k', '?', 0x00}));
}

TEST(ByteBufferFields, LittleEndian) {
    ByteBuffer b;
    // The values are chosen so that low-byte-first order gives 1, 2, 3 up to 15 over 1 + 2 + 4 + 8
    // bytes. A swapped field would break the sequence. appendNullChar then adds a two-byte zero.
    b.appendByte(0x01).appendWord(0x0302).appendDword(0x07060504).appendQword(0x0F0E0D0C0B0A0908ull).appendNullChar();
    Bytes expected;
    for (uint8_t i = 1; i <= 15; ++i) expected.push_back(i);
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(b.bytes(), expected);

    // The fields carry no type marks, so they must be read in the order and widths in which they
    // were appended.
    ByteBufferReader r(b);
    EXPECT_EQ(r.readByte(), 0x01);
    EXPECT_EQ(r.readWord(), 0x0302);
    EXPECT_EQ(r.readDword(), 0x07060504u);
    EXPECT_EQ(r.readQword(), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(r.remaining(), 2u);
    EXPECT_THROW(r.readDword(), ExceptionIndexOutOfBounds);
    EXPECT_EQ(r.remaining(), 2u);  // a failed read consumes nothing
    EXPECT_THROW(r.skip(3), ExceptionIndexOutOfBounds);
    // The two bytes left are the null character, read here as a word of zero.
    EXPECT_EQ(r.readWord(), 0);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteBufferFields, LongValue) {
    EXPECT_EQ(Buf({0x78, 0x56, 0x34, 0x12}).getAsLongValue(), 0x12345678);
    // The first four bytes are used and the fifth is ignored. The result is signed, so FF FF FF FF
    // is -1. Shorter input throws instead of being padded with zeros.
    EXPECT_EQ(Buf({0xFF, 0xFF, 0xFF, 0xFF, 0x01}).getAsLongValue(), -1);
    EXPECT_THROW(Buf({0x01, 0x02, 0x03}).getAsLongValue(), ExceptionIndexOutOfBounds);
    EXPECT_THROW(ByteBuffer().getAsLongValue(), ExceptionIndexOutOfBounds);
    EXPECT_EQ(Buf({0x34, 0x12}).getAsShortValue(), 0x1234);
    EXPECT_EQ(Buf({0xFE, 0xFF, 0x7F}).getAsShortValue(), -2);
    EXPECT_THROW(Buf({0x01}).getAsShortValue(), ExceptionIndexOutOfBounds);
}

TEST(ByteBufferBasics, SetAppendCompare) {
    const uint8_t raw[] = {1, 2, 3};
    ByteBuffer b(Bytes{9, 9});
    b.setWithLpbyte(raw, 3);
    EXPECT_EQ(b.bytes(), (Bytes{1, 2, 3}));
    // The first call makes five bytes, 1 2 3 1 2. The buffer is then appended to itself, which
    // must copy exactly those five and stop at ten.
    b.appendLpbyte(raw, 2).append(b);
    EXPECT_EQ(b.bytes(), (Bytes{1, 2, 3, 1, 2, 1, 2, 3, 1, 2}));
    // A null pointer with length zero is a valid way to clear the buffer.
    b.setWithLpbyte(nullptr, 0);
    EXPECT_TRUE(b.empty());

    EXPECT_EQ(Buf({1, 2}), Buf({1, 2}));
    // A trailing zero byte counts: buffers of different lengths are not equal, even if one begins
    // with the other.
    EXPECT_NE(Buf({1, 2}), Buf({1, 2, 0}));
    EXPECT_LT(Buf({1, 2}), Buf({1, 3}));
}

}  // namespace
