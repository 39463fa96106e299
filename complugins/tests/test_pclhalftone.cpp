// The halftone matrices for generated pages: the set, the group, the bounds.

#include <gtest/gtest.h>

#include <set>

#include "complugins/KDevmode.h"
#include "complugins/PclHalftone.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devmodetest;

// Asks PclHalftone for threshold matrices and checks their dimensions, bytes and bounds.
// GetHalftoneData uses its size argument both ways: zero by zero on entry asks for the whole
// matrix, and on return it holds the dimensions delivered, or zero by zero with an empty buffer
// when the request cannot be met. The last test covers the step before that, in which
// TableSetForDevmode derives the set number from the attributes stored in a devmode.
TEST(PclHalftone, PicksByFlagSettingAndSetAndCopiesNoMoreThanTheSetHolds) {
    std::set<std::vector<uint8_t>> distinct;
    for (int32_t set : {PclHalftone::kStandard, PclHalftone::kFine, PclHalftone::kSuperFine})
        for (uint64_t flags : {uint64_t(0x80), uint64_t(0x40)})
            for (int32_t setting : {0, PclHalftone::kHiContrast, PclHalftone::kHiBrightness}) {
                ByteBuffer out;
                SIZE size{0, 0};
                PclHalftone::GetHalftoneData(out, flags, setting, set, size);
                ASSERT_EQ(size.cx, 16);
                ASSERT_EQ(size.cy, 16);
                ASSERT_EQ(out.size(), 256u);
                for (uint8_t b : out.bytes())
                    ASSERT_NE(b, 0);  // thresholds 1..255
                distinct.insert(out.bytes());
            }
    // Three sets, two flags and three settings make 3 x 2 x 3 = 18 calls. Equal matrices would
    // collapse in the std::set, so a count of 18 shows that no two combinations share one.
    EXPECT_EQ(distinct.size(), 18u);  // eighteen matrices

    struct Case {
        const char* name;
        uint64_t flags;
        int32_t set;
        SIZE in;
        size_t bytes;
        SIZE outSize;
    };
    // A request of 17 x 16 needs 272 bytes where the set has 256, and it is refused whole rather
    // than cut down.
    const Case cases[] = {
        {"small, PCL 5", 0x80, PclHalftone::kSmall, {0, 0}, 96, {12, 8}},
        {"small without the flag is absent", 0x40, PclHalftone::kSmall, {0, 0}, 0, {0, 0}},
        {"a part of a matrix", 0x80, PclHalftone::kStandard, {8, 8}, 64, {8, 8}},
        {"more than the set holds", 0x80, PclHalftone::kStandard, {17, 16}, 0, {0, 0}},
        {"a negative size", 0x80, PclHalftone::kStandard, {-1, 4}, 0, {0, 0}},
        {"no such set", 0x80, 9, {0, 0}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // The two stale bytes show that the buffer is replaced, not appended to: the small set
        // must give 96 bytes, not 98, and a refused request must leave none.
        ByteBuffer out(std::vector<uint8_t>{1, 2});
        SIZE size = c.in;
        PclHalftone::GetHalftoneData(out, c.flags, 0, c.set, size);
        EXPECT_EQ(out.size(), c.bytes) << c.name;
        EXPECT_EQ(size.cx, c.outSize.cx) << c.name;
        EXPECT_EQ(size.cy, c.outSize.cy) << c.name;
    }
    ByteBuffer none(std::vector<uint8_t>{1});
    SIZE size{4, 4};
    PclHalftone::GetNoHalftone(none, size);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(size.cx, 0);
}

TEST(PclHalftone, FirstRowsOfTheJobSets) {
    struct Case {
        int32_t set;
        uint64_t flags;
        int32_t setting;
        std::vector<uint8_t> row;
    };
    const Case cases[] = {
        {PclHalftone::kStandard, 0x80, 0, {1, 3, 9, 11, 33, 35, 41, 43, 128, 130, 136, 138, 160, 162, 168, 170}},
        {PclHalftone::kFine, 0x40, PclHalftone::kHiBrightness,
         {53, 54, 59, 61, 187, 189, 194, 196, 160, 162, 167, 169, 80, 81, 86, 88}},
        {PclHalftone::kSmall, 0x80, PclHalftone::kHiContrast, {34, 45, 42, 77, 74, 90, 87, 226, 224, 233, 231, 248}},
    };
    for (const Case& c : cases) {
        ByteBuffer out;
        SIZE size{0, 0};
        PclHalftone::GetHalftoneData(out, c.flags, c.setting, c.set, size);
        std::vector<uint8_t> bytes = out.bytes();
        // The length is checked first because the resize below would pad a short result with
        // zeros. The small set's row has 12 entries, the others 16.
        ASSERT_GE(bytes.size(), c.row.size()) << c.set;
        bytes.resize(c.row.size());
        EXPECT_EQ(bytes, c.row) << c.set;
    }
}

TEST(PclHalftone, OutputQualityOfTheFaxCollectionPicksTheSet) {
    struct Case {
        int32_t quality;  // 0: no fax collection
        int32_t set;
    };
    // Quality 8110 gives the same set as having no fax collection at all; 8111 and 8112 are the
    // values here that move away from the standard set.
    for (Case c : {Case{0, PclHalftone::kStandard}, Case{8111, PclHalftone::kFine},
                   Case{8112, PclHalftone::kSuperFine}, Case{8110, PclHalftone::kStandard}}) {
        Devmode d = MakeDevmode();
        if (c.quality) {
            AttributeBytesIndexedList fax;
            // The quality is nested: feature 348 sits in an indexed list, and that list is in turn
            // the value of feature 332 in the document's raw list, so the inner list is filled
            // first.
            fax.AddAttributeBytes(AttributeBytesFeatureId(348),
                                  AttributeBytesOptionValue(AttributeBytesValueId(c.quality), true));
            AttributeBytesRawList doc;
            doc.AddAttributeBytes(AttributeBytesFeatureId(332),
                                  AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, fax, true));
            WritePersistentAttributes(d, doc);
        }
        KDevmode dm(d.data(), d.size(), false);
        EXPECT_EQ(PclHalftone::TableSetForDevmode(&dm), c.set) << c.quality;
    }
    EXPECT_EQ(PclHalftone::TableSetForDevmode(nullptr), PclHalftone::kStandard);
}
