/*
 * These tests pin down the stored form of attribute lists and of the containers around them. One
 * fixed golden list is encoded, compared with committed bytes and read back, then wrapped in
 * namespaces and in the versioned persistent container. Damaged inputs are built by hand or cut
 * from good states and parsed from heap blocks of their own, where an exception is expected. Other
 * tests check identifier order, copying, list lookups and the reader class. The golden list has to
 * stay the same between calls, because many tests build it afresh and compare it with bytes or
 * lists made earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/AttributeBytesReader.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/tests/test_file_support.h"

namespace {

using filetest::DataPath;
using filetest::ReadBuffer;

// Golden files are rewritten only on request (KOVRA_WRITE_GOLDEN=1), after a
// deliberate change of the format.
bool WriteGoldenRequested() {
    // getenv gives null when the variable is unset, so the null test comes before strcmp. The
    // match is exact: "1" turns rewriting on, while "true" or "01" leave the golden files alone.
    const char* v = std::getenv("KOVRA_WRITE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

// Binary mode matters for these files: the type byte of a blob value is 10 (0x0A), which a text
// stream on Windows would expand to 0x0D 0x0A, shifting everything after it. Truncation keeps the
// tail of a longer old file from surviving behind the new bytes.
void WriteFile(const std::string& path, const ByteBuffer& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A list with every identifier kind, every value kind, nested lists of both
// kinds of list and unspecified values.
AttributeBytesRawList BuildGoldenList() {
    // Both golden files hold this list, so any change to a record, a flag or the order changes the
    // expected bytes of both. Several tests also rely on single entries, such as feature 544
    // holding -42 or feature 706 being true but unspecified.
    AttributeBytesRawList media;
    // The two lengths use different units on purpose. 21000 hundredths of a millimetre must later
    // compare equal to 210 mm, and 11.69 must come back as inches, which shows that the unit is
    // stored with the number and not normalised away.
    media.AddAttributeBytes(AttributeBytesFeatureId(172), AttributeBytesDimensionValue(Dimension(21000, Dimension::UNITS_100THS_OF_MMS), true));
    media.AddAttributeBytes(AttributeBytesFeatureId(173), AttributeBytesDimensionValue(Dimension(11.69, Dimension::UNITS_INCHES), true));

    // Items of a list of values are identified by their position, here 0 and 1. One item names a
    // numbered value and the other a new value by text, so both forms of an option appear inside a
    // nested list.
    AttributeBytesRawList finishings;  // a list of values
    finishings.AddAttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesOptionValue(AttributeBytesValueId(3), true));
    finishings.AddAttributeBytes(AttributeBytesListOfValuesItemId(1), AttributeBytesOptionValue(AttributeBytesNewValueId(u"staple-dual-left"), false));

    AttributeBytesRawList mediaCol;  // a collection holding a collection and a list
    mediaCol.AddAttributeBytes(AttributeBytesFeatureId(164), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, media, true));
    mediaCol.AddAttributeBytes(AttributeBytesFeatureId(144), AttributeBytesListValue(AttributeBytesListValue::kKindOfListValues, finishings, false));

    // The offset belongs to the time value and is stored beside the seconds. Feature 900 carries
    // it, while feature 901 below holds -1, one second before the epoch, without any offset.
    // Together they cover a negative time and both states of the offset flag.
    UtcTime withZone(int64_t{1700000000});
    withZone.SetOriginalTimeZoneOffset(-300);

    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(231), AttributeBytesOptionValue(AttributeBytesValueId(5461), true));
    // The name ends in a character outside ASCII and the value is an option naming a feature id,
    // not a value id. An option can therefore hold identifiers of other kinds, and its own id type
    // byte has to be stored with it.
    list.AddAttributeBytes(AttributeBytesNewFeatureId(u"kvr-custom-\u00e9"), AttributeBytesOptionValue(AttributeBytesFeatureId(706), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(544), AttributeBytesIntegerValue(-42, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(624), AttributeBytesStringValue(u"Kovra Model 9", true));
    list.AddAttributeBytes(AttributeBytesFeatureId(706), AttributeBytesBooleanValue(true, false));
    list.AddAttributeBytes(AttributeBytesCapabilityId(81, 24010), AttributeBytesRangeValue(1, 9999, true));
    list.AddAttributeBytes(AttributeBytesNewCapabilityId(u"kvr-size", 7), AttributeBytesRangeOfDimensionValue(Dimension(3, Dimension::UNITS_INCHES), Dimension(355.6, Dimension::UNITS_MMS), true));
    list.AddAttributeBytes(AttributeBytesValueId(12), AttributeBytesDimensionValue(Dimension(-0.5, Dimension::UNITS_PTS), false));
    list.AddAttributeBytes(AttributeBytesListOfValuesItemId(7), AttributeBytesResolutionValue(600, 1200, 3, true));
    list.AddAttributeBytes(AttributeBytesNameSpacesId(23002), AttributeBytesDataBlobValue(ByteBuffer(std::vector<uint8_t>{0xDE, 0xAD, 0x00, 0xBE, 0xEF}), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(210), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, mediaCol, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(900), AttributeBytesDateTimeValue(withZone, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(901), AttributeBytesDateTimeValue(UtcTime(int64_t{-1}), false));
    // The last three records hold an empty string, an empty blob and an empty list, all
    // unspecified. They end in a zero length or count, which is the edge case where a reader must
    // consume the count and then read no contents.
    list.AddAttributeBytes(AttributeBytesFeatureId(596), AttributeBytesStringValue(u"", false));
    list.AddAttributeBytes(AttributeBytesFeatureId(14), AttributeBytesDataBlobValue(ByteBuffer(), false));
    list.AddAttributeBytes(AttributeBytesFeatureId(15), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, AttributeBytesRawList(), false));
    return list;
}

// A list whose innermost list sits `levels` list levels below the outermost.
AttributeBytesRawList NestedList(unsigned levels) {
    // With levels 0 the result is a flat list with one integer. Each turn wraps the list so far in
    // a new outer list under feature 2, so levels 2 gives 2:{2:{1:1}}. Passing kMaxListNesting
    // therefore builds the deepest list the format accepts, and one more goes past it.
    AttributeBytesRawList inner;
    inner.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1, true));
    for (unsigned i = 0; i < levels; ++i) {
        AttributeBytesRawList outer;
        outer.AddAttributeBytes(AttributeBytesFeatureId(2), AttributeBytesListValue(1, std::move(inner), true));
        // The old inner list was moved into the list value just above, so its content is
        // unspecified here. Assigning the outer list to it gives it a known value again before the
        // next turn or the return uses it.
        inner = std::move(outer);
    }
    return inner;
}

// Parses from a heap block of exactly the input's size, so that AddressSanitizer
// reports any read past the end.
template <class Parse>
void ParseExact(const std::vector<uint8_t>& bytes, Parse parse) {
    // An empty input gets a block of one byte while the length passed on stays 0. The copy is
    // skipped in that case because data() of an empty vector may be null, which memcpy does not
    // accept even for zero bytes. The block is freed when this function returns or when an
    // exception leaves parse.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    parse(block.get(), bytes.size());
}

// The parse wrappers build a target that lives just for the call and let exceptions pass to the
// EXPECT_THROW around them. No result is returned, since the damage tests care about which
// exception comes out and not about what had been read so far.
void ParseRawList(const uint8_t* p, size_t n) {
    AttributeBytesRawList list;
    list.SetAttributeBytesRawListState(p, n);
}

void ParseNameSpaces(const uint8_t* p, size_t n) {
    AttributeBytesNameSpaces ns;
    ns.SetAttributeBytesNameSpacesState(p, n);
}

// The constructor does the parsing, so building the object is the whole test step. The false keeps
// the version found in the bytes, and the null pointer says that the caller does not want the
// writer's version reported.
void ParsePersistent(const uint8_t* p, size_t n) { PersistentAttributes pa(ByteBuffer(p, n), false, nullptr); }

// Little-endian byte builder for hand-made damaged inputs.
struct Bytes {
    // Calls chain because each returns the builder itself, and wider numbers are split into
    // narrower ones with the low half first. For example u32(231) becomes u16(231) and u16(0),
    // which gives E7 00 00 00. An expression such as Bytes().u8(1).v copies the vector out before
    // the temporary builder is destroyed.
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t b) { v.push_back(b); return *this; }
    Bytes& u16(uint16_t w) { return u8(w & 0xFF).u8(w >> 8); }
    Bytes& u32(uint32_t d) { return u16(d & 0xFFFF).u16(d >> 16); }
    Bytes& u64(uint64_t q) { return u32(static_cast<uint32_t>(q)).u32(static_cast<uint32_t>(q >> 32)); }
    // The four header bytes are the letters A and B, the format version 1 and a reserved 0. The
    // record count is not part of this call, because a nested list repeats the count but not these
    // four bytes, and the damage cases need to choose the count themselves.
    Bytes& listHeader() { return u8('A').u8('B').u8(1).u8(0); }
    // One record: feature id 1, an integer value.
    Bytes& intRecord(int32_t value) { return u8(2).u32(1).u8(3).u8(1).u32(static_cast<uint32_t>(value)); }
};

// Returns the encoded list in a buffer made new for the call, so states can be compared directly.
// Encoding throws when lists are nested past the limit, and that exception passes through here,
// which lets the nesting tests wrap this call in EXPECT_THROW.
ByteBuffer StateOf(const AttributeBytesRawList& list) {
    ByteBuffer b;
    list.GetAttributeBytesRawListState(b);
    return b;
}

}  // namespace

// ---- the stored form ----------------------------------------------------------

TEST(AttributeBytesGoldenTest, ListMatchesCommittedBytesAndReadsBackEqual) {
    const AttributeBytesRawList list = BuildGoldenList();
    const ByteBuffer state = StateOf(list);
    const std::string path = DataPath("attributebytes_golden.bin");
    // Rewriting comes before the file is read, so a requested run compares against the bytes it
    // has just written. In a normal run nothing is written and the committed file is the
    // reference.
    if (WriteGoldenRequested()) WriteFile(path, state);

    const ByteBuffer golden = ReadBuffer(path);
    ASSERT_FALSE(golden.empty()) << path;
    // Both sides are turned into hex text so that a failure prints the two byte sequences in a
    // readable form. The assertion above stops the test when the file is missing or empty, before
    // an empty reference is compared or parsed.
    EXPECT_EQ(ByteBuffer::ConvertByteBufferToHexBinaryString(state).ToUtf8(),
              ByteBuffer::ConvertByteBufferToHexBinaryString(golden).ToUtf8());

    // Equality alone would miss a detail that the comparison of lists does not look at. Encoding
    // the list again and comparing it with the file shows that reading kept everything the stored
    // form holds.
    const AttributeBytesRawList read(golden);
    EXPECT_EQ(read, list);
    EXPECT_EQ(StateOf(read), golden);
}

// Traces the layout byte by byte. After the header comes the count 2. The first record is id type
// 02 with E7 00 00 00 (231), value type 02, flag 01, then the chosen value id 04 55 15 00 00
// (5461). The second is id type 03 with length 1 and 78 00 for "x", value type 04, flag 00, length
// 2, then 41 00 34 00. Text is stored as 16-bit units and its length counts units, not bytes.
TEST(AttributeBytesGoldenTest, SmallRecordLayout) {
    // The worked example of docs/formats.md.
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(231), AttributeBytesOptionValue(AttributeBytesValueId(5461), true));
    list.AddAttributeBytes(AttributeBytesNewFeatureId(u"x"), AttributeBytesStringValue(u"A4", false));
    EXPECT_EQ(ByteBuffer::ConvertByteBufferToHexBinaryString(StateOf(list)).ToUtf8(),
              "41420100" "02000000"
              "02E7000000" "0201" "0455150000"
              "03010000007800" "0400" "020000004100" "3400");
}

TEST(AttributeBytesGoldenTest, ValuesReadBackWithTheirContents) {
    // The list is read from the committed file and not from BuildGoldenList, so the typed getters
    // below are tested on decoded bytes. Indexing works here because the identifiers of the golden
    // list all differ; with a repeated identifier the last record would win.
    const AttributeBytesIndexedList list(AttributeBytesRawList(ReadBuffer(DataPath("attributebytes_golden.bin"))));
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(544)), -42);
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(624)), CKString(u"Kovra Model 9"));
    EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(231)), 5461);
    EXPECT_EQ(list.GetOptionValue(AttributeBytesNewFeatureId(u"kvr-custom-\u00e9")), 706);

    const AttributeBytesValue* flag = list.GetAttributeBytesValuePtr(AttributeBytesFeatureId(706));
    ASSERT_NE(flag, nullptr);
    // The specified flag and the content are independent. This record was stored as true but
    // unspecified, and the boolean getter still returns true, so code that must respect the flag
    // has to ask the value for it.
    EXPECT_FALSE(flag->IsSpecified());
    EXPECT_TRUE(list.GetBooleanValue(AttributeBytesFeatureId(706)));

    int32_t lower = 0, upper = 0;
    EXPECT_TRUE(list.GetRangeOfIntegerValue(AttributeBytesCapabilityId(81, 24010), lower, upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 9999);

    Dimension dl, du;
    EXPECT_TRUE(list.GetRangeOfDimensionValue(AttributeBytesNewCapabilityId(u"kvr-size", 7), dl, du));
    // The two bounds keep their own units. The lower one is still 3 inches and the upper one still
    // reads 355.6 mm, which is 14 inches, so storing a range does not convert one bound to the
    // unit of the other.
    EXPECT_EQ(dl.GetUnits(), Dimension::UNITS_INCHES);
    EXPECT_DOUBLE_EQ(du.GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 355.6);

    int32_t x = 0, y = 0;
    uint16_t units = 0;
    EXPECT_TRUE(list.GetResolutionValue(AttributeBytesListOfValuesItemId(7), x, y, units));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 1200);
    EXPECT_EQ(units, 3);

    EXPECT_EQ(list.GetDataBlobValue(AttributeBytesNameSpacesId(23002)),
              ByteBuffer(std::vector<uint8_t>{0xDE, 0xAD, 0x00, 0xBE, 0xEF}));

    const UtcTime t = list.GetDateTimeValue(AttributeBytesFeatureId(900));
    EXPECT_EQ(t.GetSecondsSinceEpoch(), 1700000000);
    // A zero offset and a missing one are different states, so the presence flag has to be asked
    // before the offset is used. Record 901 was stored without an offset and must report none.
    EXPECT_TRUE(t.HasOriginalTimeZoneOffset());
    EXPECT_EQ(t.GetOriginalTimeZoneOffset(), -300);
    EXPECT_FALSE(list.GetDateTimeValue(AttributeBytesFeatureId(901)).HasOriginalTimeZoneOffset());

    AttributeBytesIndexedList mediaCol, size;
    ASSERT_TRUE(list.GetCollection(AttributeBytesFeatureId(210), mediaCol));
    Dimension w, l;
    bool found = false;
    EXPECT_TRUE(mediaCol.GetPaperSizeValues(AttributeBytesFeatureId(164), w, l, found));
    EXPECT_TRUE(found);
    // Dimension compares lengths across units, so the stored 21000 hundredths equal 210 mm. The
    // stored value objects are stricter: there the same length in another unit counts as a
    // different value.
    EXPECT_EQ(w, Dimension(210, Dimension::UNITS_MMS));
    EXPECT_EQ(l, Dimension(11.69, Dimension::UNITS_INCHES));

    AttributeBytesRawList finishings;
    ASSERT_TRUE(mediaCol.GetCollection(AttributeBytesFeatureId(144), finishings));
    // The cast is allowed because the assertion above has shown that feature 144 exists and holds
    // a list. Without that check a missing record would give a null pointer here and another value
    // kind would make the cast invalid.
    const auto* fin = static_cast<const AttributeBytesListValue*>(mediaCol.GetAttributeBytesValuePtr(AttributeBytesFeatureId(144)));
    EXPECT_EQ(fin->GetKindOfList(), AttributeBytesListValue::kKindOfListValues);
    EXPECT_FALSE(fin->IsSpecified());
    AttributeBytesIndexedList item;
    EXPECT_FALSE(mediaCol.GetCollectionByIndex(0, item));  // item 0 is an option, not a list
    EXPECT_EQ(AttributeBytesIndexedList(finishings).GetOptionNewValueName(AttributeBytesListOfValuesItemId(1)),
              CKString(u"staple-dual-left"));
}

// The limit has to hold in both directions with the same number. If writing accepted one level
// more than reading, a list could be stored that can never be loaded again.
TEST(AttributeBytesFormatTest, NestingUpToTheLimitRoundTripsAndBeyondIsRefusedBothWays) {
    const AttributeBytesRawList deepest = NestedList(AttributeBytesFormat::kMaxListNesting);
    const ByteBuffer state = StateOf(deepest);
    EXPECT_EQ(AttributeBytesRawList(state), deepest);

    // Building the list is inside the checked expression as well as encoding it. The test
    // therefore holds whether the refusal comes when a record with a stored form is made or when
    // the list is written.
    EXPECT_THROW(StateOf(NestedList(AttributeBytesFormat::kMaxListNesting + 1)), ExceptionUnhandledSyntax);

    // The same depth made by hand: one more list around the deepest list.
    Bytes b;
    // Hand-builds a header, the count 1 and a record with feature 2 whose value is a specified
    // list of kind 1. The deepest valid state follows without its first four bytes, since a nested
    // list starts directly with its count. This gives the reader a depth that the writer itself
    // refuses to produce.
    b.listHeader().u32(1).u8(2).u32(2).u8(E_ABVT_LIST).u8(1).u8(1);
    std::vector<uint8_t> bytes = b.v;
    bytes.insert(bytes.end(), state.data() + 4, state.data() + state.size());
    ParseExact(bytes, [](const uint8_t* p, size_t n) { EXPECT_THROW(ParseRawList(p, n), ExceptionUnhandledSyntax); });
}

// Every prefix of a valid stored form is refused with a family exception;
// none reads past its end.
TEST(AttributeBytesDamageTest, EveryTruncationIsRefused) {
    const ByteBuffer state = StateOf(BuildGoldenList());
    // The loop runs from the empty prefix to the state without its last byte. A cut exactly
    // between two records leaves bytes that are well formed so far, and it is the count of 16 in
    // the front that shows records are lacking.
    for (size_t n = 0; n < state.size(); ++n) {
        // The prefix is copied to its own vector and then to its own block, because parsing a
        // shortened length inside the full state would let a read past the end hit valid memory
        // and go unnoticed.
        std::vector<uint8_t> prefix(state.data(), state.data() + n);
        ParseExact(prefix, [n](const uint8_t* p, size_t len) {
            EXPECT_THROW(ParseRawList(p, len), KovraException) << "prefix " << n;
        });
    }
}

TEST(AttributeBytesDamageTest, MalformedListsGiveTheDocumentedException) {
    // The two kinds separate running out of bytes from bytes that are present but not allowed. A
    // count or length larger than the remaining input is OutOfBounds; an unknown type, a reserved
    // bit or leftover input is Syntax. Callers can rely on the difference, so a new check in the
    // reader has to pick the matching type.
    enum Kind { OutOfBounds, Syntax };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Kind kind;
    };
    // Most cases change one field of an otherwise plain record. The overflowing string length is
    // chosen with care: 0x80000001 units times 2 bytes is 0x100000002, which cut to 32 bits is 2,
    // exactly the size of the one unit that follows. A reader that multiplies in 32 bits would
    // accept it. The huge count is there so that the count is checked against the input and not
    // trusted for an allocation.
    const std::vector<Case> cases = {
        {"empty", {}, OutOfBounds},
        {"bad magic", Bytes().u8('A').u8('C').u8(1).u8(0).u32(0).v, Syntax},
        {"unknown version", Bytes().u8('A').u8('B').u8(2).u8(0).u32(0).v, Syntax},
        {"reserved header byte", Bytes().u8('A').u8('B').u8(1).u8(1).u32(0).v, Syntax},
        {"count beyond the bytes", Bytes().listHeader().u32(2).intRecord(5).v, OutOfBounds},
        {"huge count", Bytes().listHeader().u32(0xFFFFFFFF).intRecord(5).v, OutOfBounds},
        {"trailing bytes", Bytes().listHeader().u32(1).intRecord(5).u8(0).v, Syntax},
        {"unknown id type", Bytes().listHeader().u32(1).u8(1).u32(1).u8(3).u8(1).u32(0).v, Syntax},
        {"unknown value type", Bytes().listHeader().u32(1).u8(2).u32(1).u8(13).u8(1).u32(0).v, Syntax},
        {"reserved value flag", Bytes().listHeader().u32(1).u8(2).u32(1).u8(3).u8(3).u32(0).v, Syntax},
        {"boolean 2", Bytes().listHeader().u32(1).u8(2).u32(1).u8(5).u8(1).u8(2).u16(0).v, Syntax},
        {"string length beyond the bytes", Bytes().listHeader().u32(1).u8(3).u32(100).u16('a').u8(3).u8(1).u32(0).v, OutOfBounds},
        {"string length overflowing", Bytes().listHeader().u32(1).u8(3).u32(0x80000001).u16('a').u8(3).u8(1).u32(0).v, OutOfBounds},
        {"blob length beyond the bytes", Bytes().listHeader().u32(1).u8(2).u32(1).u8(10).u8(1).u32(9).u32(0).v, OutOfBounds},
        {"nested count beyond the bytes", Bytes().listHeader().u32(1).u8(2).u32(1).u8(11).u8(1).u8(1).u32(3).intRecord(1).v, OutOfBounds},
        {"dimension unit 14", Bytes().listHeader().u32(1).u8(2).u32(1).u8(8).u8(1).u64(0x3FF0000000000000ull).u8(14).v, Syntax},
        {"dimension NaN", Bytes().listHeader().u32(1).u8(2).u32(1).u8(8).u8(1).u64(0x7FF8000000000000ull).u8(5).v, Syntax},
        {"time-zone offset without its flag", Bytes().listHeader().u32(1).u8(2).u32(1).u8(12).u8(1).u64(0).u8(0).u32(60).v, Syntax},
        {"time-zone flag 7", Bytes().listHeader().u32(1).u8(2).u32(1).u8(12).u8(1).u64(0).u8(7).u32(0).v, Syntax},
        {"option id type 0", Bytes().listHeader().u32(1).u8(2).u32(1).u8(2).u8(1).u8(0).u32(0).v, Syntax},
        {"record shorter than any record", Bytes().listHeader().u32(1).u8(7).u32(1).u8(0).v, OutOfBounds},
        {"capability cut in its type", Bytes().listHeader().u32(2).intRecord(1).u8(7).u32(1).u8(0).v, OutOfBounds},
    };
    // The case name is added to each failure message because all cases share the same two
    // assertions, and without it a failure would not tell which input caused it.
    for (const Case& c : cases) {
        ParseExact(c.bytes, [&c](const uint8_t* p, size_t n) {
            if (c.kind == OutOfBounds)
                EXPECT_THROW(ParseRawList(p, n), ExceptionIndexOutOfBounds) << c.name;
            else
                EXPECT_THROW(ParseRawList(p, n), ExceptionUnhandledSyntax) << c.name;
        });
    }
}

// The list starts with 16 records and then reads a state that lacks its last byte. That byte
// belongs to the count of the empty list in the final record, so the records before it are
// complete. The list must still end up empty: neither the old content nor the part that could be
// read may remain after the exception.
TEST(AttributeBytesDamageTest, FailedReadLeavesTheListEmpty) {
    AttributeBytesRawList list = BuildGoldenList();
    ByteBuffer bad = StateOf(list);
    bad.resize(bad.size() - 1);
    EXPECT_THROW(list.SetAttributeBytesRawListState(bad), ExceptionIndexOutOfBounds);
    EXPECT_TRUE(list.IsEmpty());
}

// Reading a state into a list again keeps the records whose bytes did not
// change (the very objects) and reads the others; the result equals a fresh
// read, and a record at the nesting limit is reused only where it may stand.
TEST(AttributeBytesFormatTest, ReadingAgainKeepsUnchangedRecordsAndEqualsAFreshRead) {
    AttributeBytesRawList first = BuildGoldenList();
    const ByteBuffer before = StateOf(first);
    AttributeBytesRawList list(before);
    // The raw pointers are kept just to compare identity later and own nothing. They stay
    // meaningful for the unchanged records because the list keeps those objects alive through the
    // second read.
    std::vector<const AttributeBytes*> objects;
    for (const AttributeBytesSharedPtr& r : list.Records()) objects.push_back(r.get());

    // One record changed in the middle, one added at the end.
    AttributeBytesRawList changed;
    size_t index = 0;
    // With 16 records the middle is index 8, the resolution value of item 7. It becomes a string
    // of another length, so all records behind it start at other offsets in the new bytes. Keeping
    // them therefore depends on comparing the bytes of records and not on their position in the
    // state.
    const size_t middle = first.GetNumberOfAttributeBytes() / 2;
    for (const AttributeBytesSharedPtr& r : first.Records()) {
        if (index++ == middle)
            changed.AddAttributeBytes(r->GetAttributeBytesId(), AttributeBytesStringValue(u"changed", true));
        else
            changed.AddAttributeBytes(*r);
    }
    changed.AddAttributeBytes(AttributeBytesFeatureId(9999), AttributeBytesIntegerValue(1, false));
    const ByteBuffer after = StateOf(changed);
    list.SetAttributeBytesRawListState(after);
    // The result is compared as a list and as bytes with a fresh read, because keeping objects may
    // save work but must not be visible in the content.
    EXPECT_EQ(list, AttributeBytesRawList(after));
    EXPECT_EQ(StateOf(list), after);
    // This has to be an assertion that stops the test, since the loop below indexes up to the old
    // number of records. The one extra record is feature 9999, added at the end.
    ASSERT_EQ(list.GetNumberOfAttributeBytes(), objects.size() + 1);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i == middle)
            EXPECT_NE(list.Records()[i].get(), objects[i]);
        else
            EXPECT_EQ(list.Records()[i].get(), objects[i]) << i;
    }

    // The deepest list that may be stored is kept as it stands; put one
    // level deeper by the bytes, it is refused as a fresh read refuses it.
    AttributeBytesRawList deep(StateOf(NestedList(AttributeBytesFormat::kMaxListNesting)));
    deep.SetAttributeBytesRawListState(StateOf(NestedList(AttributeBytesFormat::kMaxListNesting)));
    EXPECT_EQ(deep, NestedList(AttributeBytesFormat::kMaxListNesting));
}

// The same list with every record below the top made without a stored form:
// the bytes are those of the records that keep one, alone or nested, and the
// nesting limit holds as before.
AttributeBytesRawList WithoutNestedStoredForms(const AttributeBytesList& list, bool nested) {
    // Rebuilds the list record by record. A list value is rebuilt by recursion and its records are
    // made without a stored form whatever the caller passed; other values are cloned. The nested
    // argument decides just about the records of this level, so false gives top records with a
    // form around contents without one, and true gives none anywhere.
    AttributeBytesRawList out;
    for (const AttributeBytesSharedPtr& r : list.Records()) {
        std::unique_ptr<AttributeBytesValue> value;
        const AttributeBytesValue& v = r->GetAttributeBytesValue();
        if (v.IsList()) {
            const auto& l = static_cast<const AttributeBytesListValue&>(v);
            value = std::make_unique<AttributeBytesListValue>(l.GetKindOfList(), WithoutNestedStoredForms(l.GetList(), true),
                                                              l.IsSpecified());
        } else {
            value = v.Clone();
        }
        if (nested)
            out.AddAttributeBytes(AttributeBytesSharedPtr(new AttributeBytes(
                r->GetAttributeBytesId().Clone(), std::move(value), AttributeBytes::WithoutStoredForm{})));
        else
            out.AddAttributeBytes(AttributeBytesSharedPtr(new AttributeBytes(r->GetAttributeBytesId().Clone(), std::move(value))));
    }
    return out;
}

TEST(AttributeBytesFormatTest, RecordsWithoutStoredFormWriteTheSameBytes) {
    const AttributeBytesRawList list = BuildGoldenList();
    const ByteBuffer expected = StateOf(list);
    // This is the mixed case: the top records must build their own stored form from nested records
    // that have none to copy. The bytes have to match those of the list in which all records kept
    // their form.
    const AttributeBytesRawList lazy = WithoutNestedStoredForms(list, false);
    EXPECT_EQ(lazy, list);
    EXPECT_EQ(StateOf(lazy), expected);
    // Every record without a form, the top ones included.
    const AttributeBytesRawList none = WithoutNestedStoredForms(list, true);
    // Confirms that the helper really made a record without a form. Otherwise the byte comparison
    // after it could pass by copying kept bytes and would prove nothing about encoding from the
    // fields.
    EXPECT_FALSE(none.Records().front()->HasStoredForm());
    EXPECT_EQ(StateOf(none), expected);
    // A copy of such a record and a list read from the bytes keep their forms as they are.
    EXPECT_EQ(StateOf(AttributeBytesRawList(none)), expected);
    EXPECT_TRUE(AttributeBytesRawList(expected).Records().front()->HasStoredForm());

    // Without stored forms the depth cannot have been checked while the records were made into
    // bytes, so the check has to happen when the list is written. The deepest allowed list must
    // pass, and one level more must be refused with and without forms at the top.
    const AttributeBytesRawList deepest = WithoutNestedStoredForms(NestedList(AttributeBytesFormat::kMaxListNesting), true);
    EXPECT_EQ(StateOf(deepest), StateOf(NestedList(AttributeBytesFormat::kMaxListNesting)));
    EXPECT_THROW(StateOf(WithoutNestedStoredForms(NestedList(AttributeBytesFormat::kMaxListNesting + 1), false)),
                 ExceptionUnhandledSyntax);
    EXPECT_THROW(StateOf(WithoutNestedStoredForms(NestedList(AttributeBytesFormat::kMaxListNesting + 1), true)),
                 ExceptionUnhandledSyntax);
    // Reading the bytes again over a list of such records reads them afresh, equal.
    AttributeBytesRawList again = WithoutNestedStoredForms(list, true);
    // Records without a form have no bytes to compare with the incoming state, so reuse cannot be
    // decided for them. The outcome must still equal the original list and write the same bytes.
    again.SetAttributeBytesRawListState(expected);
    EXPECT_EQ(again, list);
    EXPECT_EQ(StateOf(again), expected);
}

// ---- identifiers and records --------------------------------------------------

// Stored forms kept in the record, in pool blocks and beyond them, made in
// an order where a longer form comes before a shorter one: each is exactly
// the bytes its fields give, and survives copying and reading back.
TEST(AttributeBytesFormatTest, StoredFormsOfEverySizeAreTheBytesOfTheirFields) {
    // A text of n units makes a record of 11 + 2n bytes.
    for (const size_t units : {100u, 1u, 20u, 0u, 60u, 57u, 16u, 17u, 300u, 2u}) {
        // The trace adds the current text length to failure messages. The lengths jump between
        // long and short on purpose, for example 300 units (611 bytes) followed by 2 units (15
        // bytes), so a form written into storage used before must not keep a longer neighbour's
        // size or bytes.
        SCOPED_TRACE(units);
        const AttributeBytesStringValue value(CKString(std::u16string(units, u'x').c_str()), true);
        const AttributeBytes record(AttributeBytesFeatureId(7), value);
        // The second record has the same fields but no stored form, so writing it gives the
        // reference bytes from the fields themselves. For 57 units that is 5 bytes of id, 2 of
        // type and flag, 4 of length and 114 of text, 125 in all.
        const AttributeBytes fields(std::make_unique<AttributeBytesFeatureId>(7), value.Clone(),
                                    AttributeBytes::WithoutStoredForm{});
        ByteBuffer expected;
        fields.PersistToByteStream(expected);
        ASSERT_EQ(expected.size(), 11 + 2 * units);
        // The size check stops the test on a difference, which keeps the memcmp below within both
        // buffers.
        ASSERT_EQ(record.GetStoredSize(), expected.size());
        EXPECT_EQ(std::memcmp(record.GetStoredBytes(), expected.data(), expected.size()), 0);

        AttributeBytesRawList list;
        list.AddAttributeBytes(record);
        // The list is passed as the content of a record that is added to that same list. This
        // works because the list value copies the records while it is built, before the add
        // begins, so the inner list has one record and the outer one ends with two.
        list.AddAttributeBytes(AttributeBytesFeatureId(8), AttributeBytesListValue(1, list, false));
        const AttributeBytesRawList copy(list);
        const ByteBuffer state = StateOf(list);
        EXPECT_EQ(StateOf(copy), state);
        const AttributeBytesRawList read(state);
        EXPECT_EQ(read, list);
        EXPECT_EQ(read.Records().front()->GetStoredSize(), expected.size());
        EXPECT_EQ(StateOf(read), state);
    }
}

// A raw list given its records in their stored form: it stores them as
// they are and reads as the list they came from; any change (adding,
// emptying, reading another state, assigning) replaces the bytes, and
// copies are their own. Bytes that are not records throw when read.
TEST(AttributeBytesListTest, StoredRecordsReadAsTheirListAndGiveWayToChanges) {
    const AttributeBytesRawList list = BuildGoldenList();
    const ByteBuffer state = StateOf(list);
    // The list body: the state without its header.
    const auto adopted = [&] {
        // The list first gets an unrelated record, which must vanish when the stored records are
        // set. What is handed over starts at the count, four bytes into the state. A new list is
        // made on each call, so every check that calls this starts from bytes that have not been
        // read yet.
        AttributeBytesRawList out;
        out.AddAttributeBytes(AttributeBytesFeatureId(9), AttributeBytesIntegerValue(1, true));
        out.SetStoredRecords(state.data() + 4, state.size() - 4);
        return out;
    };
    EXPECT_EQ(StateOf(adopted()), state);
    EXPECT_EQ(adopted().GetNumberOfAttributeBytes(), list.GetNumberOfAttributeBytes());
    // The comparison is made in both directions because the list still holding bytes can be the
    // left or the right operand, and either side may have to decode before it can compare.
    EXPECT_EQ(adopted(), list);
    EXPECT_EQ(list, adopted());
    {
        // The list is const, so iterating and asking for the records must decode on demand without
        // a visible change. The state taken at the end of the block shows that having read the
        // records does not alter the bytes that are written.
        const AttributeBytesRawList held = adopted();
        AttributeBytesListIterator it = held.GetIterator();
        ASSERT_TRUE(held.IsValid(it));
        EXPECT_EQ(held.GetNextAttributeBytes(it), *list.Records().front());
        EXPECT_EQ(held.Records().size(), list.GetNumberOfAttributeBytes());
        EXPECT_EQ(StateOf(held), state);
    }

    const AttributeBytes extra(AttributeBytesFeatureId(5000), AttributeBytesIntegerValue(7, true));
    AttributeBytesRawList expected = list;
    expected.AddAttributeBytes(extra);
    // Adding to a list that still holds bytes must first bring in the stored records and then
    // append. If the old bytes were written afterwards, the new record would be lost; if they were
    // dropped, just one record would remain instead of 17.
    AttributeBytesRawList added = adopted();
    added.AddAttributeBytes(extra);
    EXPECT_EQ(StateOf(added), StateOf(expected));
    EXPECT_EQ(added.GetNumberOfAttributeBytes(), list.GetNumberOfAttributeBytes() + 1);

    AttributeBytesRawList emptied = adopted();
    emptied.DeleteAllAttributeBytes();
    EXPECT_TRUE(emptied.IsEmpty());
    EXPECT_EQ(StateOf(emptied), StateOf(AttributeBytesRawList()));

    AttributeBytesRawList reread = adopted();
    reread.SetAttributeBytesRawListState(StateOf(expected));
    EXPECT_EQ(reread, expected);

    AttributeBytesRawList assigned = adopted();
    assigned = expected;
    EXPECT_EQ(StateOf(assigned), StateOf(expected));
    // Here the target already has decoded records and takes over a list that holds bytes, the
    // reverse of the assignment before it. Both directions have to leave nothing of the target's
    // earlier content behind.
    AttributeBytesRawList into = expected;
    into = adopted();
    EXPECT_EQ(StateOf(into), state);

    // The copy is taken while the original still holds its bytes, and then the original changes.
    // The copy must keep writing the first state, so the two may not share anything that a change
    // rewrites. The moved list and the index built from it must carry the same content on.
    AttributeBytesRawList original = adopted();
    AttributeBytesRawList copy = original;
    original.AddAttributeBytes(extra);
    EXPECT_EQ(StateOf(copy), state);
    AttributeBytesRawList moved = std::move(copy);
    EXPECT_EQ(StateOf(moved), state);
    EXPECT_EQ(AttributeBytesIndexedList(std::move(moved)), AttributeBytesIndexedList(list));

    AttributeBytesRawList damaged;
    // Seven bytes are the count, 10 00 00 00, and the first three bytes of record one. The number
    // of records can be answered from the count alone, so it still says 16, and the damage shows
    // when the records are decoded. Three bytes do not even hold the count, which is refused at
    // once.
    damaged.SetStoredRecords(state.data() + 4, 7);
    EXPECT_EQ(damaged.GetNumberOfAttributeBytes(), list.GetNumberOfAttributeBytes());
    EXPECT_THROW(damaged.Records(), ExceptionIndexOutOfBounds);
    EXPECT_THROW(damaged.SetStoredRecords(state.data() + 4, 3), ExceptionIndexOutOfBounds);
}

// The vector is written in the expected order, so for any two positions LessThan must be true
// exactly when i is smaller than j. The 144 pairs also cover each id against itself, which must be
// equal and not less.
TEST(AttributeBytesIdTest, OrderIsTypeThenFieldsAndEqualityIsExact) {
    std::vector<std::unique_ptr<AttributeBytesId>> ordered;
    ordered.push_back(std::make_unique<AttributeBytesFeatureId>(-1));
    ordered.push_back(std::make_unique<AttributeBytesFeatureId>(7));
    ordered.push_back(std::make_unique<AttributeBytesNewFeatureId>(u"a"));
    ordered.push_back(std::make_unique<AttributeBytesNewFeatureId>(u"ab"));
    ordered.push_back(std::make_unique<AttributeBytesValueId>(1));
    ordered.push_back(std::make_unique<AttributeBytesNewValueId>(u"a"));
    ordered.push_back(std::make_unique<AttributeBytesListOfValuesItemId>(2));
    // Item numbers compare as unsigned. 0x80000000 has to come after 2, while the same bits read
    // as a signed number would be negative and sort before it. Feature numbers are signed, which
    // the -1 at the start of the vector covers.
    ordered.push_back(std::make_unique<AttributeBytesListOfValuesItemId>(0x80000000u));
    ordered.push_back(std::make_unique<AttributeBytesCapabilityId>(7, 1));
    ordered.push_back(std::make_unique<AttributeBytesCapabilityId>(7, 2));
    ordered.push_back(std::make_unique<AttributeBytesNewCapabilityId>(u"a", 0xFFFF));
    ordered.push_back(std::make_unique<AttributeBytesNameSpacesId>(1));
    for (size_t i = 0; i < ordered.size(); ++i) {
        auto clone = ordered[i]->Clone();
        EXPECT_TRUE(clone->IsEqual(*ordered[i])) << i;
        EXPECT_EQ(clone->GetAttributeBytesIdType(), ordered[i]->GetAttributeBytesIdType());
        for (size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(ordered[i]->LessThan(*ordered[j]), i < j) << i << " " << j;
            EXPECT_EQ(ordered[i]->IsEqual(*ordered[j]), i == j) << i << " " << j;
        }
    }
    // The SharedPtr policy compares the pointees.
    AttributeBytesIdSharedPtr a(new AttributeBytesFeatureId(5)), b(new AttributeBytesFeatureId(5)),
        c(new AttributeBytesValueId(5));
    // The pointers a and b refer to different objects and are still equal, because both ids are
    // feature 5. The number alone is not enough: c is also 5, but it is a value id, so it differs
    // and sorts after the feature.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a < c);
}

TEST(AttributeBytesTest, RecordsAndListValuesAreDeepCopies) {
    AttributeBytesRawList inner;
    inner.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1, true));
    AttributeBytesListValue value(1, inner, true);
    // The outer list is changed after the value was made from it. The value must go on reporting
    // one record, which fails if it merely refers to the list it was given.
    inner.AddAttributeBytes(AttributeBytesFeatureId(2), AttributeBytesIntegerValue(2, true));
    EXPECT_EQ(value.GetList().GetNumberOfAttributeBytes(), 1u);  // the value copied the records

    AttributeBytes record(AttributeBytesFeatureId(3), value);
    AttributeBytes copy = record;
    EXPECT_EQ(copy, record);
    // Equal content is not enough for a deep copy, so the addresses are compared too. If both
    // records shared one value object, a change or the end of one would reach the other.
    EXPECT_NE(&copy.GetAttributeBytesValue(), &record.GetAttributeBytesValue());

    // A null id is refused in the constructor, for records and for option values. An id returned
    // by reference from a finished object can therefore be used without a null check.
    EXPECT_THROW(AttributeBytes(std::unique_ptr<AttributeBytesId>(), value), ExceptionInvalidArgumentNullPointer);
    EXPECT_THROW(AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId>(), true), ExceptionInvalidArgumentNullPointer);
}

// Records keep ids of one number in themselves and others on the heap:
// every kind survives copy, move and assignment between kinds, and a record
// read back holds the id it was written with.
TEST(AttributeBytesTest, IdsOfEveryKindSurviveCopyMoveAndAssignment) {
    // The first four ids consist of one number and the others carry a text or two numbers. The two
    // loops below pair all eight with all eight, so assignments go from one way of keeping the id
    // to the other in both directions, and also stay within the same kind.
    std::vector<std::unique_ptr<AttributeBytesId>> ids;
    ids.push_back(std::make_unique<AttributeBytesFeatureId>(231));
    ids.push_back(std::make_unique<AttributeBytesValueId>(-7));
    ids.push_back(std::make_unique<AttributeBytesListOfValuesItemId>(4));
    ids.push_back(std::make_unique<AttributeBytesNameSpacesId>(12));
    ids.push_back(std::make_unique<AttributeBytesNewFeatureId>(CKString(u"a-new-feature")));
    ids.push_back(std::make_unique<AttributeBytesNewValueId>(CKString(u"a-new-value")));
    ids.push_back(std::make_unique<AttributeBytesCapabilityId>(231, 3));
    ids.push_back(std::make_unique<AttributeBytesNewCapabilityId>(CKString(u"a-new-capability"), 3));
    for (const auto& from : ids) {
        for (const auto& to : ids) {
            SCOPED_TRACE(from->GetDumpDisplayString().ToUtf8() + " over " + to->GetDumpDisplayString().ToUtf8());
            AttributeBytes source(*from, AttributeBytesIntegerValue(5, true));
            EXPECT_EQ(source.GetAttributeBytesId(), *from);
            EXPECT_NE(&source.GetAttributeBytesId(), from.get());

            // The target starts with another number and the opposite flag, so an assignment that
            // forgets the value or the flag is noticed even when both ids are of the same kind.
            AttributeBytes copied(*to, AttributeBytesIntegerValue(6, false));
            copied = source;
            EXPECT_EQ(copied, source);
            EXPECT_NE(&copied.GetAttributeBytesId(), &source.GetAttributeBytesId());

            AttributeBytes moved(std::move(copied));
            EXPECT_EQ(moved, source);
            AttributeBytes assigned(*to, std::make_unique<AttributeBytesIntegerValue>(6, false));
            // Move assignment has to release the id the target held and take over the new one.
            // After this line the moved-from record is not used again, and the checks read the
            // target alone.
            assigned = std::move(moved);
            EXPECT_EQ(assigned, source);
            EXPECT_EQ(assigned.GetAttributeBytesId().GetAttributeBytesIdType(), from->GetAttributeBytesIdType());

            ByteBuffer stored;
            assigned.PersistToByteStream(stored);
            // The record is written after its id has been moved twice, so the bytes must follow
            // the present id and not the place it came from. Zero remaining bytes show that
            // reading took exactly what was written.
            ByteBufferReader in(stored);
            const AttributeBytes read = AttributeBytes::CreateFromByteStream(in);
            EXPECT_EQ(read, source);
            EXPECT_EQ(in.remaining(), 0u);
        }
    }
    // Option values keep their id the same way: an option of every kind
    // survives copy, clone and assignment over another kind once its source
    // is gone, and reads back as it was written (the reader makes the ids
    // of one number in place).
    for (const auto& from : ids) {
        for (const auto& to : ids) {
            SCOPED_TRACE("option " + from->GetDumpDisplayString().ToUtf8() + " over " +
                         to->GetDumpDisplayString().ToUtf8());
            // The source lives on the heap so that it can be destroyed before the results are
            // examined. If a copy, a clone or an assigned value still pointed at the source's id,
            // the checks after the reset would read freed memory.
            auto source = std::make_unique<AttributeBytesOptionValue>(*from, true);
            AttributeBytesOptionValue assigned(*to, false);
            assigned = *source;
            const AttributeBytesOptionValue copied(*source);
            const std::unique_ptr<AttributeBytesValue> cloned = source->Clone();
            source.reset();
            const AttributeBytesValue* const values[] = {&assigned, &copied, cloned.get()};
            for (const AttributeBytesValue* value : values) {
                EXPECT_EQ(static_cast<const AttributeBytesOptionValue&>(*value).GetValue(), *from);
                EXPECT_TRUE(value->IsSpecified());
                ByteBuffer stored;
                value->PersistToByteStream(stored);
                ByteBufferReader in(stored);
                EXPECT_EQ(*AttributeBytesValue::CreateFromByteStream(in), *value);
                EXPECT_EQ(in.remaining(), 0u);
            }
        }
    }
    // A record read from a list keeps its id when the list is copied and
    // the original goes away.
    AttributeBytesRawList list;
    for (const auto& id : ids)
        list.AddAttributeBytes(*id, AttributeBytesIntegerValue(1, true));
    ByteBuffer state;
    list.GetAttributeBytesRawListState(state);
    // The list that was read is destroyed before the comparison, for the same reason: the imported
    // records must own their ids. All eight kinds are in the list, so both ways of keeping an id
    // are covered.
    auto read = std::make_unique<AttributeBytesRawList>(state);
    AttributeBytesRawList copy;
    copy.ImportFromOtherList(*read);
    read.reset();
    EXPECT_EQ(copy, list);
}

TEST(AttributeBytesTest, ValueEqualityCoversKindFlagAndStoredUnit) {
    // Equality asks for the same kind, the same flag and the same content. The integer 1 and the
    // range from 1 to 1 describe the same number but are stored differently, so they count as
    // different.
    EXPECT_EQ(AttributeBytesIntegerValue(1, true), AttributeBytesIntegerValue(1, true));
    EXPECT_NE(AttributeBytesIntegerValue(1, true), AttributeBytesIntegerValue(1, false));
    EXPECT_NE(AttributeBytesIntegerValue(1, true), AttributeBytesRangeValue(1, 1, true));
    // The same length in other units is another stored value.
    EXPECT_NE(AttributeBytesDimensionValue(Dimension(1, Dimension::UNITS_INCHES), true),
              AttributeBytesDimensionValue(Dimension(25.4, Dimension::UNITS_MMS), true));
}

// ---- lists ------------------------------------------------------------------

TEST(AttributeBytesListTest, RawKeepsOrderIndexedOrdersByIdAndReplaces) {
    AttributeBytesRawList raw;
    raw.AddAttributeBytes(AttributeBytesFeatureId(9), AttributeBytesIntegerValue(1, true));
    raw.AddAttributeBytes(AttributeBytesFeatureId(3), AttributeBytesIntegerValue(2, true));
    raw.AddAttributeBytes(AttributeBytesFeatureId(9), AttributeBytesIntegerValue(3, true));
    // The raw list keeps both records for feature 9. Turned into an index, the list has two
    // entries ordered by id: feature 3 with value 2, and feature 9 with value 3 from the later
    // record.
    EXPECT_EQ(raw.GetNumberOfAttributeBytes(), 3u);

    AttributeBytesIndexedList indexed(raw);
    ASSERT_EQ(indexed.GetNumberOfAttributeBytes(), 2u);
    AttributeBytesListIterator it = indexed.GetIterator();
    EXPECT_EQ(indexed.GetNextAttributeBytes(it).GetAttributeBytesId(), AttributeBytesFeatureId(3));
    EXPECT_EQ(indexed.GetIntegerValue(AttributeBytesFeatureId(9)), 3);  // the last record wins
    // The iterator moves forward with each fetch, so validity has to be tested before fetching.
    // After the second record it is past the end, and another fetch throws and returns no
    // reference.
    EXPECT_TRUE(indexed.IsValid(it));
    indexed.GetNextAttributeBytesSharedPtr(it);
    EXPECT_FALSE(indexed.IsValid(it));
    EXPECT_THROW(indexed.GetNextAttributeBytes(it), ExceptionIteratorOutOfBounds);

    // Setting an existing id replaces the whole value, even by one of another kind, and the number
    // of entries stays at two. Deleting reports whether something was there, so the second attempt
    // returns false and changes nothing.
    indexed.SetAttributeBytes(AttributeBytesFeatureId(3), AttributeBytesStringValue(u"s", true));
    EXPECT_EQ(indexed.GetStringValue(AttributeBytesFeatureId(3)), CKString(u"s"));
    EXPECT_EQ(indexed.GetNumberOfAttributeBytes(), 2u);
    EXPECT_TRUE(indexed.DeleteAttributeBytes(AttributeBytesFeatureId(3)));
    EXPECT_FALSE(indexed.DeleteAttributeBytes(AttributeBytesFeatureId(3)));
    EXPECT_TRUE(indexed.LengthIsExactlyOne());

    AttributeBytesRawList back;
    back.ImportFromIndexedList(indexed);
    EXPECT_EQ(back, indexed);

    // Taking a raw list over gives the same index as copying it.
    AttributeBytesRawList source = raw;
    AttributeBytesIndexedList taken(std::move(source));
    EXPECT_EQ(taken, AttributeBytesIndexedList(raw));
    // The list states its own rule here: after being taken over it is empty. A moved-from standard
    // container would in general promise no more than a valid but unspecified state. The source is
    // a copy, which leaves raw intact for the comparison.
    EXPECT_TRUE(source.IsEmpty());
}

// Records keep their pointers' block inside themselves: a record shared out
// of a list outlives the list, and a copy of a list holds records of its own.
TEST(AttributeBytesListTest, SharedRecordsOutliveTheirListAndCopiesAreTheirOwn) {
    const ByteBuffer golden = StateOf(BuildGoldenList());
    // These three are declared outside the inner block because they have to outlive the lists from
    // which they are filled.
    AttributeBytesSharedPtr kept;
    AttributeBytesRawList copy;
    AttributeBytesIndexedList taken;
    {
        AttributeBytesRawList read(golden);
        kept = read.Records().front();
        // Two references are expected: the one in the list and the one just taken. The count is
        // read before the list is copied, and the check after the block shows that the copies
        // added no references to this object.
        EXPECT_EQ(kept.GetReferenceCount(), 2);
        copy = read;
        AttributeBytesRawList moved = read;
        taken = AttributeBytesIndexedList(std::move(moved));
    }
    // One reference remains although the copied list is still alive, so the copy cannot be holding
    // the same object. The address comparison below confirms this directly, and the content
    // comparison shows that the separate record is still equal.
    EXPECT_EQ(kept.GetReferenceCount(), 1);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(kept.get(), copy.Records().front().get());
    EXPECT_EQ(*kept, *copy.Records().front());
    EXPECT_EQ(StateOf(copy), golden);
    EXPECT_EQ(taken, AttributeBytesIndexedList(copy));
}

TEST(AttributeBytesListTest, AddingInIdOrderPlacesEachRecordAfterItsEqualsAndSmallers) {
    // (feature, value) in the order added; the list ends by feature, equal
    // features in the order they came.
    const std::vector<std::pair<int32_t, int32_t>> added{{5, 1}, {7, 2}, {3, 3}, {5, 4}, {9, 5}, {1, 6}, {7, 7}};
    // Sorted by feature the pairs are (1,6) (3,3) (5,1) (5,4) (7,2) (7,7) (9,5), and their values
    // give this vector. The value (5,4) arrives when 7 is already in the list, so it has to go in
    // front of 7 but behind the earlier 5.
    const std::vector<int32_t> expected{6, 3, 1, 4, 2, 7, 5};
    AttributeBytesRawList raw;
    for (const auto& [feature, value] : added)
        raw.AddAttributeBytesInIdOrder(AttributeBytesSharedPtr(
            new AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(value, true))));
    std::vector<int32_t> order;
    for (const AttributeBytesSharedPtr& record : raw.Records())
        order.push_back(static_cast<const AttributeBytesIntegerValue&>(record->GetAttributeBytesValue()).GetValue());
    EXPECT_EQ(order, expected);
    EXPECT_THROW(raw.AddAttributeBytesInIdOrder(AttributeBytesSharedPtr()), ExceptionInvalidArgumentNullPointer);

    // Ids of other kinds among them: by kind first, negative feature numbers
    // before positive ones, names by their order.
    struct Added {
        // The struct owns its id, so it can be moved but not copied. That is why the entries sit
        // in a plain array: filling a vector from a braced list would have to copy them.
        std::unique_ptr<AttributeBytesId> id;
        int32_t value;
    };
    Added mixed[] = {
        {std::make_unique<AttributeBytesNewFeatureId>(u"b"), 1},
        {std::make_unique<AttributeBytesFeatureId>(-2), 2},
        {std::make_unique<AttributeBytesListOfValuesItemId>(0), 3},
        {std::make_unique<AttributeBytesFeatureId>(4), 4},
        {std::make_unique<AttributeBytesNewFeatureId>(u"a"), 5},
        {std::make_unique<AttributeBytesFeatureId>(-2), 6},
        {std::make_unique<AttributeBytesFeatureId>(-7), 7},
    };
    AttributeBytesRawList kinds;
    // The loop takes the entries by non-const reference because the id is moved out of each one;
    // afterwards the array holds null ids and is not read again. The expected order is -7, -2, -2,
    // 4, then the names a and b, then the item id, which gives 7 2 6 4 5 1 3.
    for (Added& a : mixed)
        kinds.AddAttributeBytesInIdOrder(AttributeBytesSharedPtr(
            new AttributeBytes(std::move(a.id), std::make_unique<AttributeBytesIntegerValue>(a.value, true))));
    order.clear();
    for (const AttributeBytesSharedPtr& record : kinds.Records())
        order.push_back(static_cast<const AttributeBytesIntegerValue&>(record->GetAttributeBytesValue()).GetValue());
    EXPECT_EQ(order, (std::vector<int32_t>{7, 2, 6, 4, 5, 1, 3}));
}

// For a missing id or a value of another kind the getters do not throw. They report not found and
// give a fixed empty result, which for options is 5001 and not 0, so a caller must not take 0 as
// the sign of a missing option.
TEST(AttributeBytesListTest, AbsentAndMismatchedReadersGiveEmptyValues) {
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesStringValue(u"text", true));
    list.AddAttributeBytes(AttributeBytesFeatureId(2), AttributeBytesOptionValue(AttributeBytesNewValueId(u"fresh"), true));
    const AttributeBytesFeatureId absent(99), text(1), fresh(2);

    struct Probe {
        const char* name;
        // The probes start their found flag at true and fill their outputs beforehand, so a getter
        // that returns early without writing them is caught. The range, for instance, starts with
        // 1 and 1, and the collection starts with one record that has to disappear.
        std::function<bool(const AttributeBytesFeatureId&)> read;  // answers found, checks the empty value
    };
    const std::vector<Probe> probes = {
        {"option", [&](auto& id) { bool f = true; EXPECT_EQ(list.GetOptionValue(id, f), 5001); return f; }},
        {"string", [&](auto& id) { bool f = true; EXPECT_TRUE(list.GetStringValue(id, &f).IsEmpty()); return f; }},
        {"integer", [&](auto& id) { bool f = true; EXPECT_EQ(list.GetIntegerValue(id, &f), 0); return f; }},
        {"boolean", [&](auto& id) { bool f = true; EXPECT_FALSE(list.GetBooleanValue(id, &f)); return f; }},
        {"blob", [&](auto& id) { bool f = true; EXPECT_TRUE(list.GetDataBlobValue(id, &f).empty()); return f; }},
        {"range", [&](auto& id) { bool f = true; int32_t a = 1, b = 1; list.GetRangeOfIntegerValue(id, a, b, &f); EXPECT_EQ(a + b, 0); return f; }},
        {"dimension", [&](auto& id) { bool f = true; list.GetDimensionValue(id, &f); return f; }},
        {"collection", [&](auto& id) { AttributeBytesIndexedList out; out.AddAttributeBytes(id, AttributeBytesIntegerValue(1, true)); bool f = list.GetCollection(id, out); EXPECT_TRUE(out.IsEmpty()); return f; }},
    };
    for (const Probe& p : probes) {
        EXPECT_FALSE(p.read(absent)) << p.name;
        // Feature 1 does hold a string, so the string probe would rightly find it. The other
        // probes ask for a different kind and must answer as if the record were absent.
        if (std::string(p.name) != "string") {
            EXPECT_FALSE(p.read(text)) << p.name;
        }
    }
    // An option chosen by a new-value name has no number without a resolver...
    bool found = true;
    EXPECT_EQ(list.GetOptionValue(fresh, &found), 5001);
    EXPECT_FALSE(found);
    CKString name;
    // The same record gives different answers here: the plain getter above says not found, while
    // this one says found and returns the name. The number is 5001 in both cases, so a caller has
    // to look at the name to tell a new value from a missing one.
    EXPECT_EQ(list.GetOptionValueOrNewId(fresh, name, found), 5001);
    EXPECT_TRUE(found);
    EXPECT_EQ(name, CKString(u"fresh"));
    // ...and the resolver's number once one is installed.
    AttributeBytesIndexedList::SetNewValueIdResolver([](const AttributeBytesId& feature, const CKString& value) {
        // The made-up rule gives 2 * 1000 + 5 = 2005 for feature 2 and the five letters of
        // "fresh", which proves that both arguments arrive. The cast relies on the looked-up id
        // being a feature id, as it is in this test.
        return static_cast<const AttributeBytesFeatureId&>(feature).GetFeatureNumber() * 1000 + value.GetLength();
    });
    EXPECT_EQ(list.GetOptionValueOrNewId(fresh, name, found), 2005);
    // The resolver is set on the class and not on one list, so leaving it installed would change
    // the results of tests that run later in the same process.
    AttributeBytesIndexedList::SetNewValueIdResolver(nullptr);
    EXPECT_EQ(list.GetOptionValueOrNewId(absent, name, found), 5001);
    EXPECT_FALSE(found);
    // The name still held text from the earlier lookups. It must be cleared for an absent id, or
    // the caller would see the name of another record.
    EXPECT_TRUE(name.IsEmpty());
}

TEST(AttributeBytesListTest, CollectionsAreIndependentCopies) {
    AttributeBytesRawList members;
    members.AddAttributeBytes(AttributeBytesFeatureId(172), AttributeBytesIntegerValue(21000, true));
    members.AddAttributeBytes(AttributeBytesFeatureId(173), AttributeBytesIntegerValue(29700, true));
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(164), AttributeBytesListValue(1, members, true));
    list.AddAttributeBytes(AttributeBytesListOfValuesItemId(4), AttributeBytesListValue(1, members, true));

    AttributeBytesIndexedList copy;
    ASSERT_TRUE(list.GetCollection(AttributeBytesFeatureId(164), copy));
    // Changes the copy and then reads the collection again from the list. The width must still be
    // 21000, so a fetched collection can be edited freely, and a change has to be set back into
    // the list to take effect.
    copy.SetAttributeBytes(AttributeBytesFeatureId(172), AttributeBytesIntegerValue(1, true));
    AttributeBytesIndexedList again;
    list.GetCollection(AttributeBytesFeatureId(164), again);
    EXPECT_EQ(again.GetIntegerValue(AttributeBytesFeatureId(172)), 21000);

    // The index is not a position in the list. It is the number in a list-of-values item id: the
    // list has two records, yet 4 is found because an item with that number was added, and 5 is
    // not.
    EXPECT_TRUE(list.GetCollectionByIndex(4, again));
    EXPECT_FALSE(list.GetCollectionByIndex(5, again));

    // Integer lengths of a paper size are hundredths of a millimetre.
    Dimension w, l;
    EXPECT_TRUE(list.GetPaperSizeValues(AttributeBytesFeatureId(164), w, l));
    EXPECT_EQ(w, Dimension(210, Dimension::UNITS_MMS));
    EXPECT_EQ(l, Dimension(297, Dimension::UNITS_MMS));
    // Leaves the width in the collection but takes the height away. A size with one side is
    // reported as not found, through the result and through the found flag, which starts at true
    // so that it has to be written.
    members.DeleteAllAttributeBytes();
    members.AddAttributeBytes(AttributeBytesFeatureId(172), AttributeBytesIntegerValue(21000, true));
    list.SetAttributeBytes(AttributeBytesFeatureId(164), AttributeBytesListValue(1, members, true));
    bool found = true;
    EXPECT_FALSE(list.GetPaperSizeValues(AttributeBytesFeatureId(164), w, l, found));
    EXPECT_FALSE(found);

    // A collection read into the list that holds it.
    ASSERT_TRUE(list.GetCollection(AttributeBytesFeatureId(164), list));
    // The output of the read above was the list that holds the collection itself. The members have
    // to be copied out before the target is emptied, or they would be destroyed first. Afterwards
    // feature 172 is found at the top level, where it had not been before.
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(172)), 21000);
}

// ---- reader -----------------------------------------------------------------

namespace {
// Supplies the one operation the reader needs from a derived class, access to a list, and counts
// how often it is asked. Overriding the non-const form hides the const overload of the same name,
// so the using declaration brings it back.
class ListReader : public AttributeBytesReader {
public:
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override {
        ++calls;
        return list;
    }
    using AttributeBytesReader::GetAttributeBytesIndexedListRef;
    AttributeBytesIndexedList list;
    int calls = 0;
};
}  // namespace

TEST(AttributeBytesReaderTest, TypedReadersUseTheDerivedList) {
    ListReader reader;
    // Reading goes through a const reference to the base class, so the calls take the path real
    // callers take: typed getter, const access, then the override in the derived class.
    const AttributeBytesReader& r = reader;
    EXPECT_TRUE(r.IsAttributeBytesListEmpty());
    bool found = true;
    // The found pointer is optional. With it the getter reports the missing record, and without
    // it, two lines below, the caller sees nothing but the default 5001.
    EXPECT_EQ(r.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(240), &found), 5001);
    EXPECT_FALSE(found);
    EXPECT_EQ(r.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(240)), 5001);

    reader.list.AddAttributeBytes(AttributeBytesFeatureId(240), AttributeBytesOptionValue(AttributeBytesValueId(8), true));
    reader.list.AddAttributeBytes(AttributeBytesFeatureId(241), AttributeBytesBooleanValue(true, true));
    reader.list.AddAttributeBytes(AttributeBytesFeatureId(242), AttributeBytesOptionValue(AttributeBytesNewValueId(u"7"), true));
    reader.list.AddAttributeBytes(AttributeBytesFeatureId(243), AttributeBytesStringValue(u"name", true));
    reader.list.AddAttributeBytes(AttributeBytesFeatureId(244), AttributeBytesIntegerValue(12, true));
    reader.list.AddAttributeBytes(AttributeBytesFeatureId(926), AttributeBytesListValue(1, AttributeBytesRawList(), true));
    EXPECT_EQ(r.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(240), &found), 8);
    EXPECT_TRUE(found);
    EXPECT_TRUE(r.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(241)));
    // The new value id is the text "7" and not the number 7. Asking for the name of feature 240,
    // which holds a numbered value, gives an empty name and not found, so the two ways of naming
    // an option are not mixed up.
    EXPECT_EQ(r.GetNewValueIdFromAttributeBytes(AttributeBytesFeatureId(242), &found), CKString(u"7"));
    EXPECT_TRUE(found);
    EXPECT_TRUE(r.GetNewValueIdFromAttributeBytes(AttributeBytesFeatureId(240), &found).IsEmpty());
    EXPECT_FALSE(found);
    EXPECT_EQ(r.GetStringValueFromAttributeBytes(AttributeBytesFeatureId(243)), CKString(u"name"));
    EXPECT_EQ(r.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(244)), 12);
    AttributeBytesIndexedList col;
    EXPECT_TRUE(r.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(926), col));
    EXPECT_FALSE(r.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(927), col));
    EXPECT_GT(reader.calls, 0);  // the const form forwarded to the derived list
}

// ---- namespaces and the persistent container ---------------------------------

TEST(AttributeBytesNameSpacesTest, RoundTripAndLookups) {
    // The namespaces are added out of order and one of them is negative. Reading the ids back as
    // -7, 0, 1, 23004 shows that they are kept in signed order, which the stored form requires.
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(23004, BuildGoldenList());
    ns.SetNameSpaceAttributes(0, NestedList(2));
    // A namespace with an empty list is still a namespace. It is written, and its id must appear
    // again after reading.
    ns.SetNameSpaceAttributes(-7, AttributeBytesRawList());
    ns.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), NestedList(0));
    EXPECT_TRUE(ns.Exists(1));
    EXPECT_FALSE(ns.Exists(2));

    ByteBuffer state;
    ns.GetAttributeBytesNameSpacesState(state);
    const AttributeBytesNameSpaces read(state);
    EXPECT_EQ(read, ns);
    EXPECT_EQ(read.GetNameSpaceIds(), (std::vector<int32_t>{-7, 0, 1, 23004}));

    // The output starts with a full list, so looking up the missing namespace 2 has to empty it
    // and not just return false. Otherwise a caller that ignores the result would go on with old
    // attributes.
    AttributeBytesRawList out = BuildGoldenList();
    EXPECT_FALSE(read.GetNameSpaceAttributes(2, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(read.GetNameSpaceAttributes(23004, out));
    EXPECT_EQ(out, BuildGoldenList());
}

// The container has its own letters N and S and then a count. Each entry is an id followed by a
// list body that starts at its count, so u32(5).u32(0) is namespace 5 with no records. Ids must
// rise strictly, which rules out duplicates as well as a wrong order and gives one set of
// namespaces a single stored form.
TEST(AttributeBytesNameSpacesTest, DamagedContainersAreRefused) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"not ascending", Bytes().u8('N').u8('S').u8(1).u8(0).u32(2).u32(5).u32(0).u32(5).u32(0).v},
        {"descending", Bytes().u8('N').u8('S').u8(1).u8(0).u32(2).u32(5).u32(0).u32(4).u32(0).v},
        {"raw list header", Bytes().listHeader().u32(0).v},
        {"version 0", Bytes().u8('N').u8('S').u8(0).u8(0).u32(0).v},
        {"trailing bytes", Bytes().u8('N').u8('S').u8(1).u8(0).u32(0).u8(0).v},
    };
    for (const auto& [name, bytes] : cases) {
        // The name is captured through an initialiser because a structured binding cannot be
        // captured directly in a lambda before C++20.
        ParseExact(bytes, [name = name](const uint8_t* p, size_t n) {
            EXPECT_THROW(ParseNameSpaces(p, n), ExceptionUnhandledSyntax) << name;
        });
    }
    // The count claims 1000 namespaces while the input holds a single entry of 8 bytes. This is an
    // input that ends too early, so it gives the bounds exception and not the syntax one used for
    // the cases above.
    const std::vector<uint8_t> tooMany = Bytes().u8('N').u8('S').u8(1).u8(0).u32(1000).u32(5).u32(0).v;
    ParseExact(tooMany, [](const uint8_t* p, size_t n) { EXPECT_THROW(ParseNameSpaces(p, n), ExceptionIndexOutOfBounds); });

    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(3, BuildGoldenList());
    ByteBuffer state;
    ns.GetAttributeBytesNameSpacesState(state);
    for (size_t n = 0; n < state.size(); ++n) {
        ParseExact(std::vector<uint8_t>(state.data(), state.data() + n), [n](const uint8_t* p, size_t len) {
            EXPECT_THROW(ParseNameSpaces(p, len), KovraException) << "prefix " << n;
        });
    }
}

TEST(PersistentAttributesTest, RoundTripKeepsNameSpacesAndDriverVersion) {
    // The three fixed ids are part of stored data. Changing one would make existing containers
    // look as if their attributes were missing, so the numbers are checked directly.
    EXPECT_EQ(PersistentAttributes::GetDataModelDocPropNameSpaceId().GetNameSpaceId(), 1);
    EXPECT_EQ(PersistentAttributes::GetDataModelDevicePropNameSpaceId().GetNameSpaceId(), 2);
    EXPECT_EQ(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId().GetNameSpaceId(), 3);

    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, BuildGoldenList());
    ns.SetNameSpaceAttributes(PersistentAttributes::skoMsDeviceCapabilitiesNameSpace, NestedList(3));
    const PersistentAttributes written(ns);
    ByteBuffer state;
    written.GetPersistentAttributesState(state);
    ASSERT_GT(state.size(), PersistentAttributes::kHeaderSize);
    EXPECT_EQ(state.getLpbyte()[0], 'K');
    EXPECT_EQ(state.getLpbyte()[3], PersistentAttributes::kFlagCompressed);

    // The variable starts with a version that this build did not write, so the comparison after
    // reading passes only if the constructor really fills it in from the header.
    DriverVersion writer(1, 2, 3, 4);
    const PersistentAttributes read(state, false, &writer);
    EXPECT_EQ(writer, gkoCurrentBuildDriverVersion);
    EXPECT_EQ(read.GetAttributeBytesNameSpaces(), ns);
    AttributeBytesRawList doc;
    EXPECT_TRUE(read.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc));
    EXPECT_EQ(doc, BuildGoldenList());
    EXPECT_FALSE(read.GetAttributeBytesListForNameSpace(2, doc));
    EXPECT_TRUE(doc.IsEmpty());
}

TEST(PersistentAttributesTest, CommittedContainerReadsAndUpgradeTakesTheRunningVersion) {
    // Written once by an older build (driver version 1.2.3.4) with the golden list in namespace 1.
    const std::string path = DataPath("persistentattributes_golden.bin");
    if (WriteGoldenRequested()) {
        AttributeBytesNameSpaces ns;
        ns.SetNameSpaceAttributes(1, BuildGoldenList());
        ByteBuffer state;
        PersistentAttributes(ns).GetPersistentAttributesState(state);
        // Stamp the older writer's version into the header.
        const uint32_t high = (1u << 16) | 2u, low = (3u << 16) | 4u;
        // Writes each half of the version with its low byte first: 1.2 becomes 02 00 01 00 at
        // offset 4, and 3.4 becomes 04 00 03 00 at offset 8. The rest of the container stays as
        // the current writer made it.
        for (int i = 0; i < 4; ++i) {
            state.getLpbyte()[4 + i] = static_cast<uint8_t>(high >> (8 * i));
            state.getLpbyte()[8 + i] = static_cast<uint8_t>(low >> (8 * i));
        }
        WriteFile(path, state);
    }
    const ByteBuffer golden = ReadBuffer(path);
    ASSERT_FALSE(golden.empty());

    DriverVersion writer;
    const PersistentAttributes kept(golden, false, &writer);
    EXPECT_EQ(writer, DriverVersion(1, 2, 3, 4));
    EXPECT_EQ(kept.GetDriverVersion(), DriverVersion(1, 2, 3, 4));
    AttributeBytesRawList doc;
    EXPECT_TRUE(kept.GetAttributeBytesListForNameSpace(1, doc));
    EXPECT_EQ(doc, BuildGoldenList());

    // With the upgrade argument true the object takes the running version at once. Writing it and
    // reading it again without upgrading shows that the new version also reached the header and
    // did not just change in memory.
    const PersistentAttributes upgraded(golden, true, nullptr);
    EXPECT_EQ(upgraded.GetDriverVersion(), gkoCurrentBuildDriverVersion);
    ByteBuffer again;
    upgraded.GetPersistentAttributesState(again);
    DriverVersion rewritten;
    PersistentAttributes(again, false, &rewritten);
    EXPECT_EQ(rewritten, gkoCurrentBuildDriverVersion);
}

TEST(PersistentAttributesTest, DamagedContainersAreRefused) {
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(1, BuildGoldenList());
    ByteBuffer good;
    PersistentAttributes(ns).GetPersistentAttributesState(good);
    const std::vector<uint8_t> bytes(good.data(), good.data() + good.size());

    // Works on a new copy each time, so a case carries exactly one changed byte and the good state
    // stays available for the next one.
    auto with = [&bytes](size_t at, uint8_t value) {
        std::vector<uint8_t> b = bytes;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The offsets follow the container header: letters at 0 and 1, format version at 2, flags at
    // 3, driver version from 4 and payload length from 12, with the payload starting at 16. The
    // length must match the bytes that follow exactly, so one more or one less is refused in the
    // field as well as in the input. The flipped bytes leave all lengths right and have to be
    // noticed from the content.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16)},
        {"bad magic", with(1, 'Q')},
        {"version 2", with(2, 2)},
        {"uncompressed flag", with(3, 0)},
        {"payload length too large", with(12, static_cast<uint8_t>(bytes[12] + 1))},
        {"payload length too small", with(12, static_cast<uint8_t>(bytes[12] - 1))},
        {"one byte more", longer},
        {"flipped payload byte", with(20, static_cast<uint8_t>(bytes[20] ^ 0x10))},
        {"flipped CRC", with(bytes.size() - 6, static_cast<uint8_t>(bytes[bytes.size() - 6] ^ 1))},
    };
    for (const Case& c : cases) {
        ParseExact(c.bytes, [&c](const uint8_t* p, size_t n) { EXPECT_THROW(ParsePersistent(p, n), KovraException) << c.name; });
    }
    // Cuts inside the header and inside the compressed payload are both covered, starting with no
    // bytes at all. The family exception is enough here, since the type may depend on which layer
    // first notices the end of the input.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ParseExact(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                   [n](const uint8_t* p, size_t len) { EXPECT_THROW(ParsePersistent(p, len), KovraException) << n; });
    }
}
