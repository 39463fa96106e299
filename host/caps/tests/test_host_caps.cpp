// host caps: the demo queue's capabilities through the spooler stand-in's
// DeviceCapabilitiesW, the emulated core driver and the UI plug-in.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

class HostCaps : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HostCaps, FirstRunBuildsTheCachesTheNextAnswersFromThem) {
    const hosttest::Run first = RunHost({"caps"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "caches: built from the data model\n")) << first.out;
    EXPECT_TRUE(Has(first.err, "building the capability caches")) << first.err;
    for (const char* label : {"Papers/Paper sizes:", "InputBins/Input bins:", "Resolutions/Resolutions:",
                              "MediaTypes/Media types:", "MediaReady/Media ready:", "duplex: ", "collate: ",
                              "color: ", "copies: ", "staple: ", "extents: "})
        EXPECT_TRUE(Has(first.out, label)) << label << "\n" << first.out;
    // host demo leaves the demo queue installed: the plug-in answers from
    // the queue's data model, not with the spooler's minimum.
    EXPECT_TRUE(Has(first.out, "MediaReady/Media ready: Letter\n")) << first.out;

    const hosttest::Run second = RunHost({"caps"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(Has(second.out, "caches: from cache\n")) << second.out;
    EXPECT_TRUE(second.err.empty()) << second.err;

    const hosttest::Run spooler = RunHost({"caps", "--spooler"});
    ASSERT_EQ(spooler.exitCode, 0) << spooler.err;
    EXPECT_TRUE(Has(spooler.out, "caches: not used")) << spooler.out;
}

// The lists of the product's capability document, through the plug-in's
// data model: names, platform numbers, the devmode's paper marked.
TEST_F(HostCaps, TheDemoQueueListsTheCapabilityDocumentsPapersAndBins) {
    const std::string devmode = root.Path() + "/letter.devmode";
    ASSERT_EQ(RunHost({"devmode", "--out", devmode}).exitCode, 0);
    const hosttest::Run run = RunHost({"caps", "--devmode", devmode});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Inch sizes, then millimetre sizes in their rank order (A4 first), the
    // user-defined size last.
    EXPECT_TRUE(Has(run.out, "Papers/Paper sizes: *Letter(1 2159x2794) Legal(5 2159x3556) A4(9 2100x2970) "
                             "A3(8 2970x4200) A5(11 1480x2100) User-Defined Size(256 2159x2794)\n"))
        << run.out;
    // The paper sources, automatic first, then last to first, numbered from
    // 257 up (they have no platform bin of their own).
    EXPECT_TRUE(Has(run.out, "InputBins/Input bins: *Automatically Select(15) tray-2(257) tray-1(258)\n")) << run.out;
}

// Resolutions, media types and the copies range of the capability
// document; the devmode's own input bin and resolution are marked, the
// driver's defaults (automatic selection, the first resolution) where the
// devmode sets none.
TEST_F(HostCaps, ResolutionsMediaTypesAndCopiesWithTheDevmodesChoicesMarked) {
    const std::string plain = root.Path() + "/plain.devmode";
    ASSERT_EQ(RunHost({"devmode", "--out", plain}).exitCode, 0);
    std::vector<char> bytes;
    {
        std::ifstream in(plain, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 100u);
    // dmFields (72), dmDefaultSource (88), dmPrintQuality (90), dmYResolution (96).
    auto put16 = [&bytes](size_t at, uint16_t v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    };
    const uint32_t fields = uint8_t(bytes[72]) | uint8_t(bytes[73]) << 8 | 0x200u | 0x400u | 0x2000u;
    put16(72, uint16_t(fields & 0xFFFF));
    put16(88, 258);
    put16(90, 1200);
    put16(96, 1200);
    const std::string chosenPath = root.Path() + "/chosen.devmode";
    std::ofstream(chosenPath, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    struct Case {
        const std::string* devmode;
        const char* bins;
        const char* resolutions;
    };
    const Case cases[] = {
        {&plain, "InputBins/Input bins: *Automatically Select(15) tray-2(257) tray-1(258)\n",
         "Resolutions/Resolutions: *600x600dpi 1200x1200dpi\n"},
        {&chosenPath, "InputBins/Input bins: Automatically Select(15) tray-2(257) *tray-1(258)\n",
         "Resolutions/Resolutions: 600x600dpi *1200x1200dpi\n"},
    };
    for (const Case& c : cases) {
        const hosttest::Run run = RunHost({"caps", "--devmode", *c.devmode});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Has(run.out, c.bins)) << run.out;
        EXPECT_TRUE(Has(run.out, c.resolutions)) << run.out;
        // Every media type of the document, the "unspecified" head first.
        EXPECT_TRUE(Has(run.out, "MediaTypes/Media types: Printer Default(5001) stationery(6800) transparency(6801) "
                                 "labels(6805) envelope(6806)\n"))
            << run.out;
        EXPECT_TRUE(Has(run.out, "MediaReady/Media ready: Letter\n")) << run.out;
        EXPECT_TRUE(Has(run.out, "copies: 1-999\n")) << run.out;
    }
    // Without any devmode nothing is marked.
    const hosttest::Run bare = RunHost({"caps"});
    EXPECT_TRUE(Has(bare.out, "Resolutions/Resolutions: 600x600dpi 1200x1200dpi\n")) << bare.out;
}

TEST_F(HostCaps, RawAnswerOfOneIndex) {
    // DC_COPIES answers its maximum; nothing is listed, so no bytes follow.
    const hosttest::Run copies = RunHost({"caps", "--index", "18"});
    ASSERT_EQ(copies.exitCode, 0) << copies.err;
    EXPECT_TRUE(Has(copies.out, "index 18: ")) << copies.out;
    EXPECT_FALSE(Has(copies.out, "caches:")) << copies.out;
    const hosttest::Run hex = RunHost({"caps", "--index", "0x12"});
    EXPECT_EQ(hex.out, copies.out);
}

TEST_F(HostCaps, RefusalsAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"caps", "No Such Queue"}, 1, "unknown queue \"No Such Queue\""},
        {{"caps", "--index", "65536"}, 2, "--index needs a number"},
        {{"caps", "--index", "-1"}, 2, "--index needs a number"},
        {{"caps", "--index", "ten"}, 2, "--index needs a number"},
        {{"caps", "--devmode", "/nonexistent/devmode.bin"}, 2, "cannot read"},
        {{"caps", "a", "b"}, 2, ""},
    };
    for (const Case& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    const hosttest::Run help = RunHost({"caps", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host caps")) << help.out;
}
