// Text, paths and documents on device contexts, with glyphs of fixed
// metrics so that every position is known.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace {

// Every glyph a 10-unit advance and a one-figure triangle; a blank nothing.
class FixedFont : public plat::FontSource {
public:
    bool Open(const std::u16string&, int32_t, int32_t) override { return true; }
    plat::TEXTMETRICW Metrics() const override {
        plat::TEXTMETRICW m;
        m.tmAscent = 16;
        m.tmDescent = 4;
        m.tmHeight = 20;
        return m;
    }
    int32_t Advance(char16_t) const override { return 10; }
    // y is the base line and the triangle rises 12 above it. A blank adds no points though it
    // still advances by 10, so a path holds three points for each visible glyph.
    void Outline(char16_t c, int32_t x, int32_t y, std::vector<plat::POINT>& p, std::vector<uint8_t>& t) const override {
        if (c == u' ')
            return;
        p.insert(p.end(), {{x, y}, {x + 8, y}, {x, y - 12}});
        t.insert(t.end(), {plat::PT_MOVETO, plat::PT_LINETO, plat::PT_LINETO | plat::PT_CLOSEFIGURE});
    }
};

class GdiTest : public ::testing::Test {
protected:
    // The factory is set before the font is created and selected, so that whichever step opens a
    // font source gets FixedFont.
    void SetUp() override {
        plat::SetFontSourceFactory([] { return std::make_unique<FixedFont>(); });
        dc = plat::CreateDCW(u"Gdi Test");
        font = plat::CreateFontW(-16, 400, u"Arial");
        plat::SelectObject(dc, font);
    }
    void TearDown() override {
        plat::DeleteObject(font);
        plat::DeleteDC(dc);
        // The factory outlives the fixture, so it is reset to keep FixedFont out of later tests.
        plat::SetFontSourceFactory(nullptr);
    }
    HDC dc = nullptr;
    HFONT font = nullptr;
};

}  // namespace

TEST_F(GdiTest, WordBreakLinesAndMeasuredHeights) {
    struct Case {
        const char16_t* text;
        int32_t width;
        uint32_t format;
        int32_t height, right;
    };
    const Case cases[] = {
        {u"aaa bbb ccc", 75, plat::DT_WORDBREAK, 40, 75},   // "aaa bbb" fits 70, "ccc" wraps
        {u"aaa bbb ccc", 69, plat::DT_WORDBREAK, 60, 69},   // one word a line
        {u"aaa\r\nbbb", 200, plat::DT_WORDBREAK, 40, 200},  // a line break
        {u"aaaaaaaaaa", 30, plat::DT_WORDBREAK, 20, 30},    // a long word is not broken
        {u"aaa bbb", 30, 0, 20, 70},                         // one line, its width measured
    };
    for (const Case& c : cases) {
        plat::RECT r{5, 10, 5 + c.width, 10};
        // The rectangle starts with no height, so the bottom must come from the measurement. With
        // word breaks the right edge stays at the given width, even for the 100-unit word in a
        // width of 30; without them it becomes the measured 70.
        EXPECT_EQ(plat::DrawTextW(dc, c.text, -1, &r, c.format | plat::DT_CALCRECT), c.height) << c.width;
        EXPECT_EQ(r.bottom, 10 + c.height);
        EXPECT_EQ(r.right - 5, c.right);
    }
}

TEST_F(GdiTest, PathHoldsTheGlyphsOnTheirBaseLines) {
    plat::RECT r{100, 50, 125, 200};
    ASSERT_TRUE(plat::BeginPath(dc));
    plat::DrawTextW(dc, u"ab c", -1, &r, plat::DT_WORDBREAK);
    ASSERT_TRUE(plat::EndPath(dc));
    // Null buffers with a count of 0 ask only for the number of points: three visible glyphs of
    // three points make 9.
    ASSERT_EQ(plat::GetPath(dc, nullptr, nullptr, 0), 9);
    std::vector<plat::POINT> points(9);
    std::vector<uint8_t> types(9);
    EXPECT_EQ(plat::GetPath(dc, points.data(), types.data(), 8), -1);  // too little room
    ASSERT_EQ(plat::GetPath(dc, points.data(), types.data(), 9), 9);
    // "ab" on the first line (base line 50 + 16), "c" wrapped to the next.
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].y, 66);
    EXPECT_EQ(points[3].x, 110);
    EXPECT_EQ(points[6].x, 100);
    // A width of 25 holds "ab" (20) but not "ab c" (40). The second line starts at 50 + 20, so its
    // base line is 70 + 16 = 86.
    EXPECT_EQ(points[6].y, 86);
    EXPECT_EQ(types[2], plat::PT_LINETO | plat::PT_CLOSEFIGURE);
    EXPECT_EQ(types[6], plat::PT_MOVETO);
    // Clipped without DT_NOCLIP: a rectangle one line high keeps one line.
    plat::RECT small{100, 50, 125, 70};
    plat::BeginPath(dc);
    plat::DrawTextW(dc, u"ab c", -1, &small, plat::DT_WORDBREAK);
    plat::EndPath(dc);
    // The second line would start at 70, the rectangle's bottom, so only the six points of "a" and
    // "b" remain.
    EXPECT_EQ(plat::GetPath(dc, nullptr, nullptr, 0), 6);
}

TEST_F(GdiTest, DocumentCollectsPassThroughAndTextPerPage) {
    plat::PrintedDocument seen;
    plat::SetDocumentRenderer(dc, [&seen](const plat::PrintedDocument& d) {
        // The document is copied, since it arrives by reference and is examined only after EndDoc.
        seen = d;
        return std::vector<uint8_t>();
    });
    // The first two bytes are the count, low byte first: 3 covers "abc", and the "x" after it must
    // not reach the page.
    const uint8_t piece[] = {3, 0, 'a', 'b', 'c', 'x'};
    EXPECT_EQ(plat::ExtEscape(dc, plat::PASSTHROUGH, sizeof piece, piece, 0, nullptr), -1);  // outside a page
    ASSERT_GT(plat::StartDocW(dc, plat::DOCINFOW{u"doc", u"", u"raw"}), 0);
    EXPECT_LE(plat::StartDocW(dc, plat::DOCINFOW{u"again", u"", u"raw"}), 0);
    plat::StartPage(dc);
    EXPECT_EQ(plat::ExtEscape(dc, plat::PASSTHROUGH, sizeof piece, piece, 0, nullptr), 3);
    // The count claims 9 bytes where one follows. The call must fail and add nothing, which the
    // later comparison with "abc" confirms.
    const uint8_t lying[] = {9, 0, 'a'};
    EXPECT_EQ(plat::ExtEscape(dc, plat::PASSTHROUGH, sizeof lying, lying, 0, nullptr), -1);
    plat::RECT r{0, 0, 500, 100};
    plat::DrawTextW(dc, u"hello", -1, &r, 0);
    plat::EndPage(dc);
    ASSERT_GT(plat::EndDoc(dc), 0);
    ASSERT_EQ(seen.pages.size(), 1u);
    EXPECT_EQ(std::string(seen.pages[0].passThrough.begin(), seen.pages[0].passThrough.end()), "abc");
    ASSERT_EQ(seen.pages[0].texts.size(), 1u);
    EXPECT_EQ(seen.pages[0].texts[0].text, u"hello");
    // The recorded y is the base line, the rectangle's top 0 plus the ascent 16.
    EXPECT_EQ(seen.pages[0].texts[0].y, 16);
}
