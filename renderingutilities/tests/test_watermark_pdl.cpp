// Watermarks in the printer languages: the PDLMACRO list per language for a
// text and a picture watermark (golden files), PostScript run by
// Ghostscript, the screening, and what gives no watermark.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkPdl.h"

namespace {

std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
}

class WatermarkPdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ini = m_root.Path() + "/KvrWmV5.ini";
        std::ofstream(m_ini, std::ios::binary)
            << "[General]\r\nNextID=5\r\n"
               "[1]\r\nName=Draft\r\nWatermark Type=1\r\nKvrWmText=DRAFT (x)\r\nDensity=50\r\nRed=0\r\nGreen=0\r\n"
               "Blue=0\r\nFontHeight=24\r\nFontEsc=450\r\nFontWeight=700\r\nFontFaceName=Liberation Sans\r\n"
               "[2]\r\nName=Logo\r\nWatermark Type=2\r\nDensity=100\r\nScale=200\r\nPicturePath="
            << DataPath("logo.jpg")
            << "\r\n"
               "[3]\r\nName=Folder\r\nWatermark Type=2\r\nPicturePath="
            << m_root.Path() << "\r\n[4]\r\nName=Empty\r\nWatermark Type=0\r\n";
    }
    std::vector<uint8_t> Generate(int32_t id, uint32_t flags, uint32_t pdl, SIZE size = {0, 0},
                                  const ByteBuffer& halftone = ByteBuffer()) {
        const CKString path(std::u16string_view(plat::Utf8ToUtf16(m_ini)));
        uint8_t* list = Gen5kGenerateWmPDL(nullptr, nullptr, 0, CKString(u"Office"), path, id, 100, flags, pdl, size,
                                           halftone, ByteBuffer(), nullptr, true);
        std::vector<uint8_t> out;
        if (list)
            out.assign(list, list + GetPdlMacroListSize(list));
        Gen5kGenerateWmPDLCleanup(list);
        return out;
    }
    // Parts A, B and C of a list.
    static std::vector<std::string> Parts(const std::vector<uint8_t>& list) {
        std::vector<std::string> parts;
        for (size_t slot = 8; slot < 32; slot += 8)
            parts.emplace_back(reinterpret_cast<const char*>(list.data()) + U32(list, slot), U32(list, slot + 4));
        return parts;
    }

    plat::ScopedKovraRoot m_root;
    std::string m_ini;
};

}  // namespace

TEST_F(WatermarkPdlTest, ListsPerLanguageMatchTheirGoldenFiles) {
    struct Case {
        const char* golden;
        int32_t id;
        uint32_t flags, pdl;
    };
    const Case cases[] = {
        {"wm_ps_text.bin", 1, wmpdl::kFlagPostScript, wmpdl::kPdlPostScript},
        {"wm_ps_picture.bin", 2, wmpdl::kFlagPostScript | wmpdl::kFlagLandscape, wmpdl::kPdlPostScript},
        {"wm_pcl5_text.bin", 1, 0, wmpdl::kPdlPcl5},
        {"wm_pcl5_picture.bin", 2, 0, wmpdl::kPdlPcl5},
        {"wm_pclxl_text.bin", 1, 0, wmpdl::kPdlPclXl},
        {"wm_pclxl_picture.bin", 2, 0, wmpdl::kPdlPclXl},
    };
    const char* write = std::getenv("KOVRA_WRITE_GOLDEN");
    for (const Case& c : cases) {
        const std::vector<uint8_t> list = Generate(c.id, c.flags, c.pdl);
        ASSERT_GE(list.size(), wmpdl::kHeaderSize) << c.golden;
        // The parts follow the header back to back.
        EXPECT_EQ(U32(list, 4), 0u);
        EXPECT_EQ(U32(list, 8), 32u);
        EXPECT_EQ(U32(list, 16), 32u + U32(list, 12));
        EXPECT_EQ(U32(list, 24), U32(list, 16) + U32(list, 20));
        EXPECT_EQ(list.size(), U32(list, 24) + U32(list, 28));
        if (write && std::string(write) == "1")
            std::ofstream(DataPath(c.golden), std::ios::binary)
                .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
        EXPECT_EQ(list, ReadFile(DataPath(c.golden))) << c.golden;
    }
    // The brackets of each language.
    EXPECT_EQ(Parts(Generate(1, 0, wmpdl::kPdlPcl5))[1], "\x1B&f0S");
    const std::vector<std::string> xl = Parts(Generate(1, 0, wmpdl::kPdlPclXl));
    EXPECT_EQ(xl[1], "\x61");  // PushGS
    EXPECT_EQ(xl[2], "\x60");  // PopGS
    // Transparent source and paint before the image, so that its white dots
    // do not blank the page.
    EXPECT_EQ(xl[0].substr(0, 15), std::string("\xC0\x01\xF8\x2D\x7C\xC0\x01\xF8\x2D\x78\xC0\xCC\xF8\x2C\x7B", 15));
    EXPECT_NE(Parts(Generate(1, wmpdl::kFlagPostScript, 0))[0].find("(DRAFT \\(x\\))"), std::string::npos);
}

TEST_F(WatermarkPdlTest, GhostscriptRunsThePostScript) {
    for (int32_t id : {1, 2}) {
        const std::vector<std::string> parts = Parts(Generate(id, wmpdl::kFlagPostScript, wmpdl::kPdlPostScript));
        const std::string file = m_root.Path() + "/page" + std::to_string(id) + ".ps";
        std::ofstream(file, std::ios::binary) << "%!PS\n" << parts[1] << parts[0] << parts[2] << "showpage\n";
        const std::string command = "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=nullpage '" + file + "' > '" + file +
                                    ".log' 2>&1";
        const int status = std::system(command.c_str());
        const std::vector<uint8_t> log = ReadFile(file + ".log");
        const std::string text(log.begin(), log.end());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    }
}

TEST_F(WatermarkPdlTest, ScreenedWithTheCallersHalftone) {
    // Thresholds of 1 set every covered dot; of 255 only full ink, which a
    // half-dense text never reaches.
    const ByteBuffer low(std::vector<uint8_t>(4, 1)), high(std::vector<uint8_t>(4, 255));
    auto inkDots = [](const std::string& a) {
        size_t dots = 0;
        for (size_t at = a.find("\x1B*b"); at != std::string::npos; at = a.find("\x1B*b", at + 1)) {
            const size_t w = a.find('W', at);
            const size_t n = std::stoul(a.substr(at + 3, w - at - 3));
            for (size_t i = 0; i < n; ++i)
                dots += static_cast<size_t>(__builtin_popcount(static_cast<unsigned char>(a[w + 1 + i])));
        }
        return dots;
    };
    const size_t many = inkDots(Parts(Generate(1, 0, wmpdl::kPdlPcl5, SIZE{2, 2}, low))[0]);
    const size_t none = inkDots(Parts(Generate(1, 0, wmpdl::kPdlPcl5, SIZE{2, 2}, high))[0]);
    const size_t dithered = inkDots(Parts(Generate(1, 0, wmpdl::kPdlPcl5))[0]);
    EXPECT_GT(many, dithered);
    EXPECT_GT(dithered, none);
    EXPECT_EQ(none, 0u);
}

TEST_F(WatermarkPdlTest, NothingToDraw) {
    EXPECT_TRUE(Generate(9, wmpdl::kFlagPostScript, 0).empty());   // no such watermark
    EXPECT_TRUE(Generate(0, wmpdl::kFlagPostScript, 0).empty());
    EXPECT_TRUE(Generate(3, wmpdl::kFlagPostScript, 0).empty());   // the picture is a folder
    EXPECT_TRUE(Generate(3, 0, wmpdl::kPdlPcl5).empty());
    EXPECT_TRUE(Generate(4, wmpdl::kFlagPostScript, 0).empty());   // no text
    EXPECT_TRUE(Generate(1, 0, 0x400).empty());                     // no language of ours
    Gen5kGenerateWmPDLCleanup(nullptr);
}

TEST_F(WatermarkPdlTest, PreviewDrawsOnTheContextsRecording) {
    const CKString path(std::u16string_view(plat::Utf8ToUtf16(m_ini)));
    HDC dc = plat::CreateDCW(u"Office");
    // Letter shown at half size from (100, 50).
    const WmPreviewRect page{100, 50, 1375, 1700};
    ASSERT_EQ(kWmDrawPreview(dc, nullptr, page, SIZE{0, 0}, nullptr, 1, wmpdl::kFlagLandscape, path), 1);
    ASSERT_EQ(kWmDrawPreview(dc, nullptr, page, SIZE{0, 0}, nullptr, 2, 0, path), 1);
    std::vector<plat::DrawnItem> drawn = plat::TakeDrawing(dc);
    ASSERT_EQ(drawn.size(), 2u);
    const plat::DrawnItem& text = drawn[0];
    EXPECT_EQ(text.kind, plat::DrawnItem::Kind::kText);
    EXPECT_EQ(text.text, u"DRAFT (x)");
    EXPECT_EQ(text.font, u"Liberation Sans");
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.x, 738);
    EXPECT_EQ(text.y, 875);
    EXPECT_EQ(text.height, 50);    // 24 points at 300 dpi, halved
    EXPECT_EQ(text.angle, 1350);   // 45 degrees and the landscape turn
    EXPECT_EQ(text.color, 0x808080u);  // black at half density
    const plat::DrawnItem& picture = drawn[1];
    EXPECT_EQ(picture.kind, plat::DrawnItem::Kind::kImage);
    EXPECT_EQ(picture.width, 16);  // 16 x 8 dots at 200 %, halved
    EXPECT_EQ(picture.height, 8);
    EXPECT_EQ(picture.color, 0u);  // full density

    // The offsets (1/100 inch) scaled from an A4 page.
    const std::string moved = m_root.Path() + "/moved.ini";
    std::ofstream(moved, std::ios::binary) << "[General]\r\nNextID=2\r\n[1]\r\nName=M\r\nWatermark Type=1\r\n"
                                              "KvrWmText=M\r\nDensity=100\r\nXOffset=100\r\nYOffset=-50\r\n";
    ASSERT_EQ(kWmDrawPreview(dc, nullptr, WmPreviewRect{0, 0, 1240, 1485}, SIZE{2100, 2970}, nullptr, 1, 0,
                             CKString(std::u16string_view(plat::Utf8ToUtf16(moved)))),
              1);
    drawn = plat::TakeDrawing(dc);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 770);
    EXPECT_EQ(drawn[0].y, 679);

    // Nothing to draw: nothing recorded.
    EXPECT_EQ(kWmDrawPreview(nullptr, nullptr, page, SIZE{0, 0}, nullptr, 1, 0, path), 0);
    EXPECT_EQ(kWmDrawPreview(dc, nullptr, WmPreviewRect{10, 10, 10, 20}, SIZE{0, 0}, nullptr, 1, 0, path), 0);
    for (int32_t id : {3, 4, 9})
        EXPECT_EQ(kWmDrawPreview(dc, nullptr, page, SIZE{0, 0}, nullptr, id, 0, path), 0) << id;
    EXPECT_TRUE(plat::TakeDrawing(dc).empty());
    plat::DeleteDC(dc);
}
