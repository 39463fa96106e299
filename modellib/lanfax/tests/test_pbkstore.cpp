// The engine's book file: the golden bytes of a small book, and every check
// of a file read from outside.

#include <gtest/gtest.h>
#include <zlib.h>

#include "lanfax_test_support.h"
#include "modellib/lanfax/PhonebookDB.h"

using lanfax_test::ScratchFolder;

namespace {

// Pins the byte layout of the book file and the refusals of PbkCheckBookBytes. SmallBook builds
// the same three records in either format through PhonebookDB, and the first test compares the
// result with stored golden files. The second test damages a copy of the current-format golden
// book in one way per case. Damaged copies get a fresh CRC from Sealed, except where the CRC
// itself is the subject, so that a wrong checksum does not hide the check being tested.
constexpr size_t kRecordW = 4 + (32 + 47 + 5 * 60) * 2;

// The book's bytes with a fresh CRC, so that a check behind it is reached.
std::string Sealed(std::string bytes) {
    // The last four bytes are the old CRC and are not part of the sum. The input must hold at
    // least four bytes, or the subtraction wraps around.
    bytes.resize(bytes.size() - 4);
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()),
                                                     static_cast<uInt>(bytes.size())));
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

int32_t Check(const std::string& bytes) {
    int32_t unicode = -1;
    return PbkCheckBookBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &unicode);
}

// The order of the calls is part of the golden bytes. AddEntryToGroup names no group and works on
// the one just added; Bob joins before Ann, the reverse of their order as records.
std::string SmallBook(const ScratchFolder& folder, bool unicode) {
    lanfax_test::PromptsScope ui;
    PhonebookDB db;
    db.Initialize(nullptr, CKString(), false);
    const std::string path = folder.File(unicode ? "small.kpb" : "small.pb");
    EXPECT_TRUE(db.CreatePhonebook(CKString::FromUtf8(path), unicode));
    EXPECT_TRUE(db.AddEntry(u"Ann", u"+1 555 0100", u"Acme", u"555 0101", u"ann@example.com", u"7", false));
    EXPECT_TRUE(db.AddEntry(u"Bob", u"555 0200", u"", u"", u"", u"", false));
    CKString group = u"Sales";
    int16_t id = 0;
    EXPECT_TRUE(db.AddGroup(group, &id, false));
    EXPECT_TRUE(db.AddEntryToGroup(u"Bob", u"555 0200"));
    EXPECT_TRUE(db.AddEntryToGroup(u"Ann", u"+1 555 0100"));
    db.ClosePhonebook();
    return lanfax_test::ReadAll(path);
}

}  // namespace

TEST(PbkStoreFile, GoldenBytesOfBothFormats) {
    ScratchFolder folder;
    for (const bool unicode : {false, true}) {
        const std::string bytes = SmallBook(folder, unicode);
        const std::string golden = lanfax_test::ReadAll(std::string(KOVRA_TEST_DATA_DIR) +
                                                        (unicode ? "/small.kpb" : "/small.pb"));
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(golden, bytes) << (unicode ? "current" : "old");
        // Starts at -1, which is neither answer, so the 0 or 1 expected below must have been
        // written by the call.
        int32_t found = -1;
        EXPECT_EQ(0, PbkCheckBookBytes(reinterpret_cast<const uint8_t*>(golden.data()), golden.size(), &found));
        EXPECT_EQ(unicode ? 1 : 0, found);
    }
}

TEST(PbkStoreFile, EveryDamageIsRefused) {
    const std::string good = lanfax_test::ReadAll(std::string(KOVRA_TEST_DATA_DIR) + "/small.kpb");
    // The undamaged book has to pass first, otherwise the refusals below would prove nothing.
    ASSERT_EQ(0, Check(good));
    // A 16-byte header comes first, then three records of 4 + 379 * 2 = 762 bytes, so the member
    // lists start at 16 + 2286 = 2302. Within a record the id is at 0, the type at 2 and the name
    // at 4.
    const size_t records = 16, members = 16 + 3 * kRecordW;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        bool reseal;
    };
    // Numbers are stored low byte first: 1001 is 0x03E9, hence E9 in byte 8 and 3 in byte 9. The
    // name field is 32 units of two bytes, so 64 filled bytes leave no room for a terminator. The
    // trailing byte goes in before the CRC because Sealed drops the last four bytes; for the same
    // reason "cut" ends up with a body six bytes short and a valid CRC.
    const Case cases[] = {
        {"CRC", [](std::string& b) { b[20] ^= 1; }, false},
        {"magic", [](std::string& b) { b[3] = 'X'; }, true},
        {"version", [](std::string& b) { b[4] = 2; }, true},
        {"extra-field count", [](std::string& b) { b[6] = 4; }, true},
        {"1001 records claimed", [](std::string& b) { b[8] = static_cast<char>(0xE9); b[9] = 3; }, true},
        {"more records than bytes", [](std::string& b) { b[8] = 4; }, true},
        {"a name without terminator", [&](std::string& b) { for (size_t i = 0; i < 64; ++i) b[records + 4 + i] = 'A'; }, true},
        {"an empty name", [&](std::string& b) { b[records + 4] = 0; b[records + 5] = 0; }, true},
        {"a duplicate id", [&](std::string& b) { b[records + kRecordW] = 1; }, true},
        {"an unknown type", [&](std::string& b) { b[records + 2] = 7; }, true},
        {"a member that is missing", [&](std::string& b) { b[members + 2] = 42; }, true},
        {"a member that is a group", [&](std::string& b) { b[members + 2] = 3; }, true},
        {"a member twice", [&](std::string& b) { b[members + 4] = b[members + 2]; }, true},
        {"the member total", [](std::string& b) { b[12] = 5; }, true},
        {"trailing bytes", [](std::string& b) { b.insert(b.size() - 4, "x"); }, true},
        {"cut", [](std::string& b) { b.resize(b.size() - 6); }, true},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        c.damage(bad);
        EXPECT_NE(0, Check(c.reseal ? Sealed(bad) : bad)) << c.what;
    }
    // Passed without Sealed, which needs four bytes to remove.
    EXPECT_NE(0, Check(std::string()));
}
