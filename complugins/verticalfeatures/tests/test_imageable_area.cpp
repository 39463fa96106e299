// The imageable area of a paper from the product's margin section.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "complugins/verticalfeatures/ImageableArea.h"
#include "platform/win/DevMode.h"

namespace {

std::vector<CKString> Lines(std::initializer_list<const char16_t*> lines) {
    std::vector<CKString> out;
    for (const char16_t* l : lines)
        out.emplace_back(l);
    return out;
}

using Margins = std::array<int32_t, 4>;  // left, top, right, bottom

}  // namespace

TEST(ImageableArea, RecordsFromTheSection) {
    const auto records = ParseImageableAreaSection(Lines({
        u"595x842=12 12 583 830",
        u"abc",                      // no numbers
        u"595x842=1 2 3",            // five numbers
        u"595x842=1 2 3 z",          // a non-number
        u"0x842=1 1 1 1",            // no width
        u"4E-99x842=1 1 1 1",        // a width of less than a micron
        u"595x0.001=1 1 1 1",        // a length of less than a micron
        u"595x842=10.5 20 580 800",  // same size, later
    }));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].width, 209903);   // 595 pt
    EXPECT_EQ(records[1].length, 297039);  // 842 pt
    // Whole points after adding one: 11, 21, 16 and 43 points.
    EXPECT_EQ(records[1].left, 3881);
    EXPECT_EQ(records[1].bottom, 7408);
    EXPECT_EQ(records[1].right, 5644);
    EXPECT_EQ(records[1].top, 15169);

    // Only what fits into the section buffer is read.
    const CKString longLine(u'a', 5000);
    EXPECT_TRUE(ParseImageableAreaSection({longLine, CKString(u"595x842=12 12 583 830")}).empty());
}

TEST(ImageableArea, ChoiceAmongRecordsOfTheSize) {
    const auto records = ParseImageableAreaSection(Lines({
        u"595x842=12 12 583 830",
        u"595x842=10.5 20 580 800",
        u"499x709=20 20 479 689",
        u"499x709=10 10 489 699",
        u"499x709=30 30 469 679",
    }));
    struct Case {
        int16_t paperId;
        int32_t width, length;
        bool found;
        Margins margins;
    };
    const Case cases[] = {
        {9, 210000, 297000, true, {3881, 15169, 5644, 7408}},  // A4: the last of equals
        {34, 176000, 250000, true, {10936, 10936, 10936, 10936}},  // B5 envelope: largest
        {13, 176000, 250000, true, {3881, 3881, 3881, 3881}},  // B5 paper: smallest
        {1, 215900, 279400, false, {}},                        // no letter entry
    };
    for (const Case& c : cases) {
        Margins m{-1, -1, -1, -1};
        EXPECT_EQ(ChooseImageableArea(records, c.paperId, c.width, c.length, m.data()), c.found) << c.paperId;
        if (c.found) {
            EXPECT_EQ(m, c.margins) << c.paperId;
        }
    }
}

TEST(ImageableArea, WithoutAProductFileTheDefaultsServe) {
    Margins m{-1, -1, -1, -1};
    GetImageableAreaForPaper(nullptr, nullptr, 9, 210000, 297000, m.data());
    for (int32_t v : m)
        EXPECT_GT(v, 0);
}

TEST(ImageableArea, FullSizePublicDevmode) {
    std::vector<uint8_t> dm(220, 0);
    dm[plat::DevModeLayout::kSize] = 220;
    EXPECT_TRUE(IsFullSizePublicDevmode(dm.data(), dm.size()));
    dm[plat::DevModeLayout::kSize] = 219;
    EXPECT_FALSE(IsFullSizePublicDevmode(dm.data(), dm.size()));
    dm[plat::DevModeLayout::kSize] = 220;
    EXPECT_FALSE(IsFullSizePublicDevmode(dm.data(), 219));
    EXPECT_FALSE(IsFullSizePublicDevmode(nullptr, 220));
}
