// Cutting the cover-sheet page out of a printed file: the markers of each
// language, wildcard bytes, missing markers, the watermark parts around the
// page per draw mode and type, and files that are not read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "complugins/lanfax/CoverSheetPage.h"
#include "platform/com/Com.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

using namespace std::string_literals;

// A PDLMACRO list whose parts A, B and C are "[A]", "[B]" and "[C]".
std::vector<uint8_t> List() {
    // Eight 32-bit fields form the header, followed by the nine bytes of the parts.
    std::vector<uint8_t> list(32, 0);
    const std::string body = "[A][B][C]";
    // Stores a field low byte first, whatever the byte order of the machine.
    auto put = [&](size_t field, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            list[4 * field + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The first field is the size of the whole list, 41 bytes.
    put(0, 32 + 9);
    // Fields 2 to 7 are offset and size pairs for A, B and C, with offsets counted from the start
    // of the list: 32, 35 and 38, each 3 bytes long.
    put(2, 32), put(3, 3), put(4, 35), put(5, 3), put(6, 38), put(7, 3);
    list.insert(list.end(), body.begin(), body.end());
    return list;
}

// Runs the cut-out on a file held in memory and returns whatever the output buffer holds
// afterwards. The result code goes to rc when the caller wants it.
std::string Cut(const std::string& file, uint64_t pdl, int32_t drawMode = 7172, int32_t type = 7202,
                bool withList = true, int32_t* rc = nullptr) {
    const std::vector<uint8_t> list = List();
    // The buffer starts with "old", so a test can tell a failed call that left it alone from one
    // that emptied it.
    ByteBuffer out(reinterpret_cast<const uint8_t*>("old"), 3);
    const int32_t r = coversheet::ExtractPage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), pdl,
                                              withList ? list.data() : nullptr, withList ? list.size() : 0, drawMode,
                                              type, out);
    if (rc)
        *rc = r;
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace

TEST(CoverSheetPage, MarkersOfEachLanguage) {
    // The page is what lies between the markers; neither marker belongs to it. The escape literals
    // are split before "E" because E is a hex digit and would otherwise be read as part of the
    // escape.
    const struct {
        const char* name;
        uint64_t pdl;
        std::string file;
        std::string page;
    } cases[] = {
        {"PostScript", 0x200, "%!PS\r%%BeginProlog\rPAGE\r%%EnDKvRLaNfAx\r%%EOF\r", "\rPAGE\r"},
        {"PCL, line feed", 0x80, "@PJL ENTER LANGUAGE=PCL\n\x1b" "E-page-\f\x1b%-12345X", "\x1b" "E-page-"},
        {"PCL, carriage return", 0x80, "@PJL ENTER LANGUAGE=PCL\rP\f", "P"},
        {"PCL without form feed: cut at the end of job", 0x80,
         "@PJL ENTER LANGUAGE=PCL\nP\x1b%-12345X@PJL EOJ\n\x1b%-12345X", "P"},
        {"PCL, end of job with CR", 0x80, "@PJL ENTER LANGUAGE=PCL\nQ\x1b%-12345X@PJL EOJ\r\x1b%-12345X", "Q"},
        {"PCL XL, wildcard bytes", 0x40,
         "hdr\x41\xC0\x07\xF8\x88\xC0\x09\xF8\x82\x48XL\x49\x42\x33\x25\x2D\x31\x32\x33\x34\x35"s, "XL"},
    };
    for (const auto& c : cases) {
        int32_t rc = -1;
        // With this draw mode and type no watermark part is added, although a list is passed, so
        // the result is the bare page.
        const std::string out = Cut(c.file, c.pdl, 7170, 7201, true, &rc);
        EXPECT_EQ(rc, 0) << c.name;
        // Only PostScript gets a showpage appended.
        EXPECT_EQ(out, c.page + (c.pdl == 0x200 ? "showpage\r" : "")) << c.name;
    }
    // The end is searched from the back: the last end marker wins.
    EXPECT_EQ(Cut("%%BeginProlog1%%EnDKvRLaNfAx\r2%%EnDKvRLaNfAx\r", 0x200, 7170, 7201),
              "1%%EnDKvRLaNfAx\r2showpage\r");
}

TEST(CoverSheetPage, WatermarkPartsAroundThePage) {
    // The page itself is the single letter P, which makes the order of the parts around it easy to
    // read.
    const std::string file = "%%BeginPrologP%%EnDKvRLaNfAx\r";
    // Parts placed under the page come before it as C, then B. Parts placed over it follow as C,
    // A, B, still ahead of showpage, so they print on the same sheet.
    const struct {
        int32_t drawMode, type;
        const char* result;
    } cases[] = {{7170, 7202, "[C][B]Pshowpage\r"},  // background text: under the page
                 {7170, 7201, "Pshowpage\r"},        // background bitmap: already in the page
                 {7171, 7202, "P[C][A][B]showpage\r"},
                 {7172, 7201, "P[C][A][B]showpage\r"}};
    for (const auto& c : cases)
        EXPECT_EQ(Cut(file, 0x200, c.drawMode, c.type), c.result) << c.drawMode << " " << c.type;
    // The same mode and type add three parts when there is a list; without one the page stays as
    // it is.
    EXPECT_EQ(Cut(file, 0x200, 7171, 7202, false), "Pshowpage\r");
}

TEST(CoverSheetPage, MissingMarkersAndUnreadableFilesLeaveTheBuffer) {
    int32_t rc = 0;
    EXPECT_EQ(Cut("%%BeginProlog no end", 0x200, 7172, 7202, true, &rc), "old");
    EXPECT_EQ(rc, E_FAIL);
    EXPECT_EQ(Cut("no start %%EnDKvRLaNfAx\r", 0x200, 7172, 7202, true, &rc), "old");
    EXPECT_EQ(rc, E_FAIL);
    // Both markers are present but in the wrong order, so there is no page between them.
    EXPECT_EQ(Cut("%%EnDKvRLaNfAx\r%%BeginProlog", 0x200, 7172, 7202, true, &rc), "old");
    EXPECT_EQ(rc, E_FAIL);
    EXPECT_EQ(Cut("@PJL ENTER LANGUAGE=PCL\nP", 0x80, 7172, 7202, true, &rc), "old");
    // The file holds a valid PostScript page, but 0x100 is not a language the cut-out has markers
    // for.
    EXPECT_EQ(Cut("%%BeginPrologP%%EnDKvRLaNfAx\r", 0x100, 7172, 7202, true, &rc), "old");
    EXPECT_EQ(rc, E_FAIL);

    plat::ScopedKovraRoot root;
    const CKString path(u"C:\\Temp\\KLF1.tmp");
    std::string linux;
    ASSERT_EQ(SimpleFile::ConvertToLinuxPath(path, linux), 0u);
    std::filesystem::create_directories(std::filesystem::path(linux).parent_path());
    std::ofstream(linux, std::ios::binary) << "%%BeginPrologP%%EnDKvRLaNfAx\r";
    ByteBuffer out;
    EXPECT_EQ(coversheet::ExtractPageFromFile(path, 0x200, nullptr, 0, 7170, 7201, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), "Pshowpage\r");
    // Neither a missing file nor one reached through a link.
    EXPECT_EQ(coversheet::ExtractPageFromFile(CKString(u"C:\\Temp\\none.tmp"), 0x200, nullptr, 0, 7170, 7201, out),
              E_FAIL);
    // The link leads to the file that was just read successfully, so the failure comes from the
    // link and not from the contents.
    ASSERT_EQ(::symlink(linux.c_str(), (linux + ".lnk").c_str()), 0);
    EXPECT_EQ(coversheet::ExtractPageFromFile(CKString(u"C:\\Temp\\KLF1.tmp.lnk"), 0x200, nullptr, 0, 7170, 7201, out),
              E_FAIL);
}
