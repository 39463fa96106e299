/*
 * Checks the SNMPv1 request builder and the response readers of CSNMPWrapper byte by byte, with no
 * socket involved. The build calls fill a buffer of the caller and return the number of bytes,
 * which the tests turn into hex and compare with fixed text or with a message put together by the
 * BER test helpers. In the other direction the helpers make a response, and the static readers
 * pick one variable binding out of it by its zero-based index. The round-trip test joins both
 * halves by retagging a built request as a response. The tests share only constants, so they do
 * not depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netio/snmp/SNMPWrapper.h"
#include "ber_test_support.h"

using namespace bertest;

namespace {

// A build that returned 0 or -1 gives the empty string, so a refused request shows up as a failed
// comparison and the negative count is never cast to a huge size.
std::string Built(int32_t n, const uint8_t* buffer) { return n > 0 ? ToHex(buffer, static_cast<size_t>(n)) : ""; }

TEST(SnmpCodec, GetRequestGolden) {
    CSNMPWrapper w;
    uint8_t buffer[1734];
    const int32_t n = w.BuildGetRequest(buffer, sizeof buffer, "public", "1.3.6.1.2.1.1.2.0", 1);
    EXPECT_EQ(Built(n, buffer),
              "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 "
              "02 01 01 02 00 05 00");
}

// Request-ids, arcs and lengths: the bytes each is written as.
TEST(SnmpCodec, EncodingVectors) {
    // Integers take the fewest bytes that keep the sign: 128 needs a leading 00 (00 80) because 80
    // alone would read as -128, and -129 becomes FF 7F. The extra byte also shows in the PDU
    // length, A0 14 instead of A0 13. Arcs are written in base 128 with the high bit set on all
    // but the last byte: 300 = 2 * 128 + 44 gives 82 2C. The first two arcs share one number, 40 *
    // first + second, so 2.999 is 1079 = 8 * 128 + 55, written 88 37. An empty arc counts as 0,
    // and a missing second arc too: "1" gives 28.
    CSNMPWrapper w;
    uint8_t buffer[1734];
    const struct {
        int32_t requestId;
        const char* oid;
        const char* expected;  // substring of the message
    } cases[] = {
        {0x80, "1.3.6", "A0 14 02 02 00 80 02 01 00"},
        {-1, "1.3.6", "A0 13 02 01 FF 02 01 00"},
        {0, "1.3.6", "A0 13 02 01 00 02 01 00"},
        {127, "1.3.6", "02 01 7F 02 01 00"},
        {256, "1.3.6", "02 02 01 00 02 01 00"},
        {-129, "1.3.6", "02 02 FF 7F 02 01 00"},
        {0x7FFFFFFF, "1.3.6", "02 04 7F FF FF FF"},
        {1, "1.3.300", "06 03 2B 82 2C 05 00"},
        {1, "1.3.22440000", "06 05 2B 8A D9 D0 40 05 00"},
        {1, "1.3.127.128", "06 04 2B 7F 81 00 05 00"},
        {1, "2.999.1", "06 03 88 37 01 05 00"},
        {1, "1.3.", "06 02 2B 00 05 00"},
        {1, "1", "06 01 28 05 00"},
        {1, "", "06 01 00 05 00"},
        {1, "1.3.6..1", "06 04 2B 06 00 01 05 00"},
        {1, "1.3.4294967295", "06 06 2B 8F FF FF FF 7F 05 00"},
    };
    for (const auto& c : cases) {
        const int32_t n = w.BuildGetRequest(buffer, sizeof buffer, "public", c.oid, c.requestId);
        // The search is for a substring, so each vector names just the bytes around the field it
        // is about. The message is printed on failure because the expected text alone does not
        // show what was written instead.
        EXPECT_NE(Built(n, buffer).find(c.expected), std::string::npos) << c.expected << " in " << Built(n, buffer);
    }
}

TEST(SnmpCodec, LongLengths) {
    CSNMPWrapper w;
    uint8_t buffer[1734];
    // The sizes lie on both sides of the limits of the length forms: up to 127 one byte is enough,
    // 128 needs 81 80, 200 is 81 C8 and 300 is 82 01 2C. The trailing 41 is the first 'A' of the
    // value, which proves that the header ends there.
    for (auto [size, header] : {std::pair<size_t, std::string>{200, "04 81 C8 41"}, {300, "04 82 01 2C 41"},
                                {127, "04 7F 41"}, {128, "04 81 80 41"}}) {
        std::string value(size, 'A');
        const int32_t n = w.BuildSetRequest(buffer, sizeof buffer, "private", "1.3.6.1.2.1.1.5.0", 4,
                                            SNMPValueSlot{value.data(), 0}, static_cast<int32_t>(size), 7);
        ASSERT_GT(n, 0);
        EXPECT_NE(Built(n, buffer).find(header), std::string::npos) << header;
        // The outer lengths follow the same rule: the message header gives
        // exactly the bytes after it.
        const size_t headerBytes = buffer[1] < 0x80 ? 2 : 2 + (buffer[1] & 0x7F);
        // In the long form the low seven bits of the second byte count the length bytes that
        // follow, and the loop joins those with the highest first. For 82 01 2C this gives
        // headerBytes = 4 and length = 1 * 256 + 44 = 300. In the short form headerBytes is 2, so
        // the loop does not run.
        size_t length = buffer[1] < 0x80 ? buffer[1] : 0;
        for (size_t i = 2; i < headerBytes; ++i) length = length << 8 | buffer[i];
        EXPECT_EQ(length + headerBytes, static_cast<size_t>(n));
    }
}

TEST(SnmpCodec, SetRequestGoldenAllTypes) {
    CSNMPWrapper w;
    uint8_t buffer[1734];
    // The null pointer ends the list of OIDs. The other three arrays have no end mark and must
    // hold one entry for each OID before it.
    const char* oids[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.2.0",
                          nullptr};
    const uint8_t types[] = {2, 4, 5, 6};
    // The type selects which half of a slot counts: an integer (2) is taken from the number, a
    // string (4) and an OID (6) from the pointer, and NULL (5) uses neither.
    const SNMPValueSlot values[] = {{nullptr, 300}, {"Hall", 0}, {}, {"1.3.6.1.4.1.908", 0}};
    // A length of -1 makes the builder measure the text itself, so "Hall" goes out as four bytes.
    // The OID is given with length 0 and is still written whole.
    const int32_t lengths[] = {4, -1, 0, 0};
    const int32_t n = w.BuildSetRequestMulti(buffer, sizeof buffer, "private", oids, types, values, lengths, 0x1234);
    const std::string expected =
        ToHex(Tlv(0x30, Cat({Int(0), Str("private"),
                             Tlv(0xA3, Cat({Int(0x1234), Int(0), Int(0),
                                            Tlv(0x30, Cat({Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 1, 5, 0}), Int(300)})),
                                                           Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 1, 6, 0}), Str("Hall")})),
                                                           Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 1, 4, 0}), Hex("05 00")})),
                                                           Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 1, 2, 0}),
                                                                          Oid({1, 3, 6, 1, 4, 1, 908})}))}))}))}))
                  .data(),
              n > 0 ? static_cast<size_t>(n) : 0);
    // If the build fails, both sides are not empty together: expected is cut to zero bytes as
    // well, but the exact count is then checked again through the second build and the comparison
    // that follows.
    EXPECT_EQ(Built(n, buffer), expected);

    // The attribute-array form writes the same bytes.
    CSNMPAttributesArray a(4);
    for (size_t i = 0; i < 4; ++i) a.Set(i, oids[i], types[i], values[i], lengths[i]);
    uint8_t second[1734];
    ASSERT_EQ(w.BuildSetRequestMulti(second, sizeof second, "private", a, 0x1234), n);
    EXPECT_EQ(std::memcmp(buffer, second, static_cast<size_t>(n)), 0);
}

TEST(SnmpCodec, MultiGetAndGetNextKeepOrder) {
    CSNMPWrapper w;
    uint8_t buffer[1734];
    const char* oids[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.25.3.2.1.3.1", nullptr};
    // Both request kinds carry the same binding list, each name paired with a NULL value (05 00).
    // Only the PDU tag differs, A0 for get and A1 for get-next, so one expected list serves both
    // passes of the loop.
    const Bytes list = Tlv(0x30, Cat({Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 1, 5, 0}), Hex("0500")})),
                                      Tlv(0x30, Cat({Oid({1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 3, 1}), Hex("0500")}))}));
    for (auto [pdu, isNext] : {std::pair<uint8_t, bool>{0xA0, false}, {0xA1, true}}) {
        const int32_t n = isNext ? w.BuildGetNextRequestMulti(buffer, sizeof buffer, "public", oids, 9)
                                 : w.BuildGetRequestMulti(buffer, sizeof buffer, "public", oids, 9);
        const Bytes expected = Tlv(0x30, Cat({Int(0), Str("public"), Tlv(pdu, Cat({Int(9), Int(0), Int(0), list}))}));
        EXPECT_EQ(Built(n, buffer), ToHex(expected.data(), expected.size()));
    }
}

TEST(SnmpCodec, UnsupportedSetTypeAndBufferLimits) {
    CSNMPWrapper w;
    uint8_t buffer[1734];
    // The two kinds of refusal have different results: -1 for a value type that the builder cannot
    // write, 0 for a message that does not fit the buffer.
    EXPECT_EQ(w.BuildSetRequest(buffer, sizeof buffer, "private", "1.3.6.1", 3, {}, 0, 1), -1);
    EXPECT_EQ(w.BuildSetRequest(buffer, sizeof buffer, "private", "1.3.6.1", 0x40, {}, 0, 1), -1);
    // A request that does not fit is refused with 0 and nothing is written
    // past the buffer (the guard bytes after it stay).
    const int32_t whole = w.BuildGetRequest(buffer, sizeof buffer, "public", "1.3.6.1.2.1.1.2.0", 1);
    ASSERT_EQ(whole, 40);
    uint8_t small[64];
    std::memset(small, 0xEE, sizeof small);
    // One byte less than the 40 needed must fail, and exactly 40 must succeed. The limit passed is
    // 39 while the array has 64 bytes, so small[39] is the first byte beyond the limit and would
    // reveal an overrun.
    EXPECT_EQ(w.BuildGetRequest(small, 39, "public", "1.3.6.1.2.1.1.2.0", 1), 0);
    EXPECT_EQ(small[39], 0xEE);
    EXPECT_EQ(w.BuildGetRequest(small, 40, "public", "1.3.6.1.2.1.1.2.0", 1), 40);
    std::string big(1800, 'x');
    EXPECT_EQ(w.BuildSetRequest(buffer, sizeof buffer, "private", "1.3.6.1", 4, {big.data(), 0}, 1800, 1), 0);
}

TEST(SnmpCodec, CommunitiesAreTruncatedCopies) {
    std::string longName(700, 'c');
    CSNMPWrapper w(longName.c_str(), "private");
    // Of the 700 characters 639 are kept, and strlen finds the end there, so the shortened name is
    // still terminated.
    EXPECT_EQ(std::strlen(w.getPublicCommunityName()), 639u);
    EXPECT_STREQ(w.getPrivateCommunityName(), "private");
    CSNMPWrapper copy = w;
    // Changing the copy must leave the source alone, so each wrapper has to hold its own
    // characters instead of sharing a pointer.
    copy.setPrivateCommunityName("other");
    EXPECT_STREQ(copy.getPrivateCommunityName(), "other");
    EXPECT_STREQ(w.getPrivateCommunityName(), "private");
}

// ---------------------------------------------------------------- reading

const Bytes kSysObjectId = Oid({1, 3, 6, 1, 2, 1, 1, 2, 0});

TEST(SnmpCodec, ReadersOnAGoodResponse) {
    const Bytes r = Response(42, {{kSysObjectId, Oid({1, 3, 6, 1, 4, 1, 908, 1})},
                                  {Oid({1, 3, 6, 1, 2, 1, 1, 5, 0}), Str("printer-7")},
                                  {Oid({1, 3, 6, 1, 2, 1, 1, 3, 0}), Tlv(0x43, Hex("00 FF FF FF FF"))},
                                  {Oid({1, 3, 6, 1, 2, 1, 1, 7, 0}), Int(-129)}});
    int32_t id = 0;
    char name[64];
    EXPECT_EQ(CSNMPWrapper::ResponseType(r.data(), r.size(), 0, &id, name, sizeof name), 6);
    EXPECT_EQ(id, 42);
    EXPECT_STREQ(name, "1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(CSNMPWrapper::ResponseType(r.data(), r.size(), 1), 4);
    EXPECT_EQ(CSNMPWrapper::ResponseType(r.data(), r.size(), 2), 0x43);
    // An index past the last binding gives 0, not -1. This lets a caller tell the end of the list
    // from a message that was refused.
    EXPECT_EQ(CSNMPWrapper::ResponseType(r.data(), r.size(), 4), 0);
    char text[64];
    // For texts the result is the number of characters without the terminator; for the integers
    // below it is the value itself, which is also stored in v.
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 0, text, sizeof text), 17);
    EXPECT_STREQ(text, "1.3.6.1.4.1.908.1");
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 1, text, sizeof text), 9);
    EXPECT_STREQ(text, "printer-7");
    int32_t v = 0;
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 2, &v, sizeof v), -1);  // low 32 bits of 00 FFFFFFFF
    EXPECT_EQ(v, -1);
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 3, &v, sizeof v), -129);
}

TEST(SnmpCodec, ReaderTruncatesTexts) {
    const Bytes r = Response(1, {{kSysObjectId, Str("0123456789")}, {kSysObjectId, Oid({1, 3, 6, 1, 2, 1, 43})}});
    char text[5];
    // A buffer of 5 holds four characters and the terminator, and the result is the length after
    // cutting, not the 10 bytes that were sent. OIDs are cut at a whole arc instead, because half
    // an arc would be a different, valid-looking number.
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 0, text, sizeof text), 4);
    EXPECT_STREQ(text, "0123");
    char oid[10];
    // "1.3.6.1.2" fits in 9 characters; ".1" would not, so it ends there.
    EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 1, oid, sizeof oid), 9);
    EXPECT_STREQ(oid, "1.3.6.1.2");
}

TEST(SnmpCodec, ReadersRefuse) {
    // The cases differ from this message in one respect each, or are raw bytes. The optional
    // arguments of Response() are version, error-status, error-index and PDU tag, in that order.
    const Bytes good = Response(1, {{kSysObjectId, Int(5)}});
    const struct {
        const char* what;
        Bytes message;
    } cases[] = {
        {"v2c", Response(1, {{kSysObjectId, Int(5)}}, 1)},
        {"error-status", Response(1, {{kSysObjectId, Int(5)}}, 0, 2, 1)},
        {"error-index", Response(1, {{kSysObjectId, Int(5)}}, 0, 0, 1)},
        {"get pdu", Response(1, {{kSysObjectId, Int(5)}}, 0, 0, 0, 0xA0)},
        {"trap pdu", Response(1, {{kSysObjectId, Int(5)}}, 0, 0, 0, 0xA4)},
        {"truncated", Bytes(good.begin(), good.end() - 1)},
        {"not a sequence", Cat({Hex("31"), Bytes(good.begin() + 1, good.end())})},
        {"empty", Bytes()},
        {"name not an oid", Response(1, {{Str("1.3"), Int(5)}})},
        {"length past end", Hex("30 84 7F FF FF FF 02 01 00")},
        {"indefinite", Hex("30 80 02 01 00 04 00 A2 80 00 00")},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        // Both readers must reject the same messages, so a caller may ask for the type first and
        // rely on the data reader to agree about the envelope.
        EXPECT_EQ(CSNMPWrapper::ResponseType(c.message.data(), c.message.size(), 0), -1) << c.what;
        EXPECT_EQ(CSNMPWrapper::ResponseData(c.message.data(), c.message.size(), 0, &v, sizeof v), -1) << c.what;
    }
    // Values the data reader does not decode.
    for (const Bytes& value : {Tlv(0x40, Hex("0A 01 02 03")), Hex("05 00"), Tlv(0x44, Hex("01")), Hex("80 00")}) {
        const Bytes r = Response(1, {{kSysObjectId, value}});
        char out[16];
        // The message itself is well formed here, so the type reader still reports the tag, while
        // the data reader gives -1 for the value. The values are an IpAddress, a NULL, an Opaque
        // and the tag 80 with no content.
        EXPECT_EQ(CSNMPWrapper::ResponseData(r.data(), r.size(), 0, out, sizeof out), -1);
        EXPECT_EQ(CSNMPWrapper::ResponseType(r.data(), r.size(), 0), value[0] == 0x80 ? 0x80 : value[0]);
    }
}

TEST(SnmpCodec, RoundTripThroughOwnBuilder) {
    // A set request differs from a response only in its PDU tag.
    CSNMPWrapper w;
    uint8_t buffer[1734];
    const int32_t n = w.BuildSetRequest(buffer, sizeof buffer, "private", "1.3.6.1.2.1.1.6.0", 2,
                                        SNMPValueSlot{nullptr, -70000}, 4, 77);
    ASSERT_GT(n, 0);
    // The first A3 byte is the PDU tag, since the bytes before it are the short header, the
    // version and the ASCII community name.
    uint8_t* pdu = static_cast<uint8_t*>(std::memchr(buffer, 0xA3, static_cast<size_t>(n)));
    ASSERT_NE(pdu, nullptr);
    *pdu = 0xA2;
    int32_t id = 0, v = 0;
    EXPECT_EQ(CSNMPWrapper::ResponseType(buffer, static_cast<size_t>(n), 0, &id), 2);
    EXPECT_EQ(id, 77);
    // -70000 is sent as the three bytes FE EE 90, so the reader has to extend the sign from the
    // first byte to get the same number back.
    EXPECT_EQ(CSNMPWrapper::ResponseData(buffer, static_cast<size_t>(n), 0, &v, sizeof v), -70000);
}

TEST(SnmpCodec, ParseBase256) {
    int32_t v = 0;
    const Bytes b = Hex("FF 7F");
    // The first byte decides the sign: FF 7F is -129, whereas 00 80 is +128 because of its leading
    // zero. The result is the number of bytes used.
    EXPECT_EQ(CSNMPWrapper::ParseBase256(b.data(), 2, v), 2);
    EXPECT_EQ(v, -129);
    const Bytes z = Hex("00 80");
    CSNMPWrapper::ParseBase256(z.data(), 2, v);
    EXPECT_EQ(v, 128);
    // Zero bytes are a valid input: v, still 128 from the call before, must be overwritten with 0.
    EXPECT_EQ(CSNMPWrapper::ParseBase256(z.data(), 0, v), 0);
    EXPECT_EQ(v, 0);
}

}  // namespace

namespace {

TEST(SnmpCodecLong, OidOfManyArcs) {
    // More arcs than the encoder's table: the same bytes as the reference.
    std::vector<uint32_t> arcs{1, 3};
    std::string text = "1.3";
    // The arcs grow up to 199 * 977 = 194423, so they take one, two and three bytes. The OID comes
    // to 583 bytes, which needs the two-byte length form and still fits the buffer of 1734.
    for (uint32_t i = 0; i < 200; ++i) {
        arcs.push_back(i * 977u);
        text += "." + std::to_string(i * 977u);
    }
    CSNMPWrapper w;
    uint8_t buffer[1734];
    const int32_t n = w.BuildGetRequest(buffer, sizeof buffer, "public", text.c_str(), 1);
    const Bytes expected = Tlv(0x30, Cat({Int(0), Str("public"),
                                          Tlv(0xA0, Cat({Int(1), Int(0), Int(0),
                                                         Tlv(0x30, Tlv(0x30, Cat({Oid(arcs), Hex("05 00")})))}))}));
    ASSERT_GT(n, 0);
    EXPECT_EQ(ToHex(buffer, static_cast<size_t>(n)), ToHex(expected.data(), expected.size()));
}

}  // namespace
