// Halftone tables chosen by product, PDL and settings: selection names, the
// product's definitions file, the number lists, the built-in matrices, the
// printer's test values and the per-thread cache.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "complugins/PclHalftone.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/registry/Registry.h"
#include "platform/win/Identity.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"

namespace {

// Checks how a halftone job, meaning product, PDL flags, speed, mode, job type and application, is
// turned into a threshold matrix and a TRC. The tests go from the parts to the whole: the number
// parser and the selection names, then the built-in matrices and the definitions file, then
// RenderBitmapWithHalftone, which keeps parsed results per thread under the selection name. The
// last tests store override values in a print queue and read back the report of what was used.
// Buffers and sizes often start with marker values, because "left alone" and "cleared" are
// different results here.
constexpr uint64_t kPcl5 = 0x80;
constexpr uint64_t kPclXl = 0x40;

// Fields not set here keep HalftoneJob's defaults, which the tests rely on as the normal mode; a
// test overrides just the fields it is about.
HalftoneJob Job(const char16_t* product, uint64_t pdl, int32_t speed = 0) {
    HalftoneJob job;
    job.productId = CKString(product);
    job.pdlFlags = pdl;
    job.ratedSpeed = speed;
    return job;
}

// The std::min lets a short or empty buffer through without reading past its end, so a missing
// table compares equal to an empty expected row.
std::vector<uint8_t> Head(const ByteBuffer& b, size_t n = 16) {
    return std::vector<uint8_t>(b.data(), b.data() + std::min(n, b.size()));
}

// KOVRA_TEST_DATA_DIR has to be a string defined by the build. A name with no file behind it is
// fine too, as the missing file case uses one.
CKString Fixture(const char* name) { return CKString((std::string(KOVRA_TEST_DATA_DIR) + "/" + name).c_str()); }

}  // namespace

TEST(PclHalftoneTables, ParseByteList) {
    struct Case {
        const char16_t* text;
        size_t size;
        std::vector<uint8_t> expected;
    };
    // Numbers follow the C prefixes, so 0x10 and 020 both give 16, and 08 is no valid octal
    // number. Braces, commas and white space merely separate.
    const Case cases[] = {
        {u"{1, 2,\t0x10 020}", 4, {1, 2, 16, 16}},
        {u"1 2 3 4 5 6", 3, {1, 2, 3}},           // never past the end
        {u"7", 3, {7, 0, 0}},                     // the rest stays
        {u"0x1FF,-1 ,x9 08", 4, {0xFF, 0xFF, 0, 0}},  // low bytes; no number (and bad octal) is 0
        {u"\r\n{{ 200 }}\r\n", 1, {200}},
        {u"", 2, {0, 0}},
    };
    for (const Case& c : cases) {
        // The buffer's size tells the parser how many numbers to take, so it must be set
        // beforehand. Comparing the whole vector also shows that the parser does not resize it.
        ByteBuffer b(std::vector<uint8_t>(c.size, 0));
        PclHalftone::ParseByteList(CKString(c.text), b);
        EXPECT_EQ(b.bytes(), c.expected) << plat::Utf16ToUtf8(c.text);
    }
}

TEST(PclHalftoneTables, SelectionNameInItsOrder) {
    // With both PDL flags set the name says PCL5, so that flag is looked at first.
    HalftoneJob job = Job(u"PQ30", kPcl5 | kPclXl, 45);
    job.jobType = PclHalftone::kJobTypeFax;
    job.resolution = PclHalftone::kResolution1200x3;
    job.faxOutputQuality = 8111;
    job.applicationName = CKString(u"Writer.exe");
    EXPECT_EQ(PclHalftone::GetHalftoneSelectionName(job),
              CKString(u"PQ30_PCL5_ms-normal_fax_unspecified_1200 x 1200 x 3_fine_45_Writer.exe"));
    EXPECT_EQ(PclHalftone::GetTrcSelectionName(job),
              CKString(u"PQ30_PCL5_ms-normal_fax_unspecified_1200 x 1200 x 3_fine_45_Writer.exe_TRC"));
    // The parts keep their places: an empty application name still leaves the underscore before
    // it, and the fax quality "fine" stays in the name although the job is now a print job.
    job.pdlFlags = kPclXl;
    job.halftoneMode = PclHalftone::kHiContrast;
    job.jobType = 7890;
    job.applicationName = CKString();
    EXPECT_EQ(PclHalftone::GetHalftoneSelectionName(job),
              CKString(u"PQ30_PCL6_ms-hi-contrast_print_unspecified_1200 x 1200 x 3_fine_45_"));
    job.pdlFlags = 0;
    // Without a PDL flag that part goes together with its underscore. The 20 characters compared
    // are "PQ30_" (5), "ms-hi-contrast" (14) and "_" (1).
    EXPECT_EQ(PclHalftone::GetHalftoneSelectionName(job).Left(20), CKString(u"PQ30_ms-hi-contrast_"));
}

TEST(PclHalftoneTables, BuiltInMatricesAndTheirTellingRows) {
    SIZE size{7, 7};
    // Screen sets: product, speed, resolution, PDL.
    struct Case {
        const char16_t* product;
        int32_t speed;
        int32_t resolution;
        uint64_t pdl;
        SIZE size;
        std::vector<uint8_t> head;  // empty: no table
    };
    const std::vector<uint8_t> setBPcl5 = {67, 41, 17, 85, 108, 211, 179, 135, 65, 40, 17, 83, 105, 208, 176, 131};
    const std::vector<uint8_t> setAPcl6 = {145, 180, 219, 117, 90, 12, 31, 64, 148, 182, 221, 121, 93, 13, 33, 67};
    const std::vector<uint8_t> dpi1200 = {1, 3, 13, 38, 137, 209, 238, 252, 254, 250, 234, 205, 99, 34, 10, 3};
    // Speed chooses among the sets of one product: PK30 has a set at 30 and another at 50 but none
    // at 60. Resolution then chooses within the set, so 5026 at speed 30 gives 24 x 16, or 384
    // bytes.
    const Case cases[] = {
        {u"PQ30", 45, 5001, kPcl5, {16, 16}, setBPcl5},
        {u"PQ30", 40, 5001, kPclXl, {16, 16}, setAPcl6},
        {u"PW04", 40, 5001, kPcl5, {16, 16}, setBPcl5},
        {u"PK30", 30, 5026, kPclXl, {24, 16}, dpi1200},   // set C at 1200 x 1200 x 3
        {u"PK30", 50, 5026, kPcl5, {0, 0}, {}},           // no PCL 5 matrix there
        {u"PK30", 50, 5001, kPcl5, {16, 16}, setBPcl5},   // set D is B otherwise
        {u"PKQH", 65, 5001, kPclXl, {16, 16}, setAPcl6},  // set E is A
        {u"PK30", 60, 5001, kPcl5, {7, 7}, {}},           // no set: size untouched
        {u"pq30", 45, 5001, kPcl5, {7, 7}, {}},           // exact identifiers
    };
    for (const Case& c : cases) {
        HalftoneJob job = Job(c.product, c.pdl, c.speed);
        job.resolution = c.resolution;
        // The marker tells two kinds of empty result apart: 7 x 7 left in place means that no set
        // was found, while 0 x 0 means that the set exists but has no matrix for this PDL and
        // resolution.
        size = SIZE{7, 7};
        ByteBuffer b = PclHalftone::SelectHalftoneScreenTable(job, size);
        EXPECT_EQ(size.cx, c.size.cx) << c.speed;
        EXPECT_EQ(size.cy, c.size.cy) << c.speed;
        EXPECT_EQ(Head(b), c.head) << plat::Utf16ToUtf8(c.product) << c.speed;
        if (!c.head.empty())
            EXPECT_EQ(b.size(), size_t(c.size.cx) * c.size.cy);
    }
    // Modes pick columns; "unspecified" is the normal one.
    HalftoneJob modes = Job(u"PQ30", kPcl5, 45);
    modes.halftoneMode = PclHalftone::kUnspecified;
    // Head compares the first 16 bytes, which for these 16 x 16 matrices is the whole first row.
    EXPECT_EQ(Head(PclHalftone::SelectHalftoneScreenTable(modes, size)), setBPcl5);
    modes.halftoneMode = PclHalftone::kHiBrightness;
    EXPECT_NE(Head(PclHalftone::SelectHalftoneScreenTable(modes, size)), setBPcl5);

    // The product matrix: PCL 5 in every mode, PCL XL none.
    const std::vector<uint8_t> product = {55, 66, 110, 200, 187, 85, 61, 50, 53, 65, 107, 196, 183, 82, 59, 49};
    // The mode must make no difference for this product: all three give the same first 16 bytes
    // and 96 x 96 = 9216 thresholds.
    for (int32_t mode : {5001, PclHalftone::kHiContrast, PclHalftone::kHiBrightness}) {
        HalftoneJob job = Job(u"8074", kPcl5);
        job.halftoneMode = mode;
        size = SIZE{1, 1};
        ByteBuffer b = PclHalftone::BuildProductHalftoneTable(job, size);
        EXPECT_EQ(b.size(), 96u * 96u);
        EXPECT_EQ(Head(b), product);
    }
    size = SIZE{1, 1};
    EXPECT_TRUE(PclHalftone::BuildProductHalftoneTable(Job(u"8074", kPclXl), size).empty());
    // A known product without a matrix for the PDL has its size zeroed; the unknown product 8075
    // below leaves the caller's 1 x 1 as it was.
    EXPECT_EQ(size.cx, 0);
    size = SIZE{1, 1};
    EXPECT_TRUE(PclHalftone::BuildProductHalftoneTable(Job(u"8075", kPcl5), size).empty());
    EXPECT_EQ(size.cx, 1);

    // The fine matrix: 128 x 128 for PCL 5, 256 x 256 otherwise.
    size = SIZE{0, 0};
    ByteBuffer fine5 = PclHalftone::BuildHalftoneTable(Job(u"PO04", kPcl5), size, false);
    EXPECT_EQ(fine5.size(), 16384u);
    EXPECT_EQ(size.cx, 128);
    EXPECT_EQ(Head(fine5), (std::vector<uint8_t>{134, 16, 149, 2, 215, 12, 190, 19, 5, 88, 37, 101, 12, 71, 6, 109}));
    // XXXX has no fine matrix of its own: BuildHalftoneTable with false returns nothing for it
    // further down, yet BuildHalftoneTableForJob still gives the 256 x 256 one.
    ByteBuffer fine6 = PclHalftone::BuildHalftoneTableForJob(Job(u"XXXX", kPclXl), size);
    EXPECT_EQ(fine6.size(), 65536u);
    EXPECT_EQ(size.cy, 256);
    EXPECT_EQ(Head(fine6), (std::vector<uint8_t>{141, 7, 161, 50, 1, 127, 65, 80, 1, 103, 5, 246, 30, 190, 3, 235}));
    size = SIZE{3, 3};
    EXPECT_TRUE(PclHalftone::BuildHalftoneTable(Job(u"XXXX", kPclXl), size, false).empty());
    EXPECT_EQ(size.cx, 3);
    // Every threshold of the built-in matrices lies in 1..255.
    for (uint8_t v : fine6.bytes())
        ASSERT_NE(v, 0);
}

TEST(PclHalftoneTables, DefinitionsFileSetsAndSwitches) {
    struct Case {
        int32_t jobType;
        int32_t speed;
        const char16_t* application;
        SIZE size;
        std::vector<uint8_t> halftone;
        std::vector<uint8_t> trcHead;  // empty: the caller's TRC stays
    };
    // The output size comes from the chosen set and need not match the count of its numbers: 3 x 2
    // makes 6 bytes, so the four values 5, 6, 7, 8 are followed by two zeros.
    const Case cases[] = {
        {7890, 45, u"Writer.exe", {4, 1}, {1, 2, 3, 4}, {}},
        // A fax job skips "print" and "Any" (exact case), takes "any" with
        // its speed, pads to the output width and reads the TRC.
        {PclHalftone::kJobTypeFax, 45, u"Writer.exe", {3, 2}, {5, 6, 7, 8, 0, 0}, {16, 16, 3, 0}},
        // Another speed: the application's set (name without extension), cut.
        {PclHalftone::kJobTypeFax, 40, u"Writer.exe", {2, 1}, {11, 12}, {}},
        // Sets without valid sizes are passed over.
        {PclHalftone::kJobTypeFax, 40, u"Other.exe", {1, 1}, {99}, {}},
    };
    for (const Case& c : cases) {
        // The jobs use PCL XL because the definitions file has no PCL 5 section, which the second
        // loop relies on.
        HalftoneJob job = Job(u"PQ30", kPclXl, c.speed);
        job.jobType = c.jobType;
        job.applicationName = CKString(c.application);
        // The 42 in the TRC and the 9 x 9 size are markers: a set without a TRC must leave the 42,
        // whereas the size must be overwritten in each case.
        ByteBuffer halftone, trc(std::vector<uint8_t>{42});
        SIZE size{9, 9};
        PclHalftone::PrepareHalftoneRendering(halftone, Fixture("halftones.xml"), job, size, trc);
        EXPECT_EQ(size.cx, c.size.cx) << c.speed;
        EXPECT_EQ(size.cy, c.size.cy) << c.speed;
        EXPECT_EQ(halftone.bytes(), c.halftone) << c.speed;
        if (c.trcHead.empty()) {
            EXPECT_EQ(trc.bytes(), std::vector<uint8_t>{42});
        } else {
            // A TRC has 256 entries, one for each byte value, however few numbers are compared
            // here.
            EXPECT_EQ(trc.size(), 256u);
            EXPECT_EQ(Head(trc, 4), c.trcHead);
        }
    }
    // No section for the PDL, an unknown mode, a missing file: no halftone.
    for (auto [pdl, mode, file] : {std::tuple{kPcl5, 5001, "halftones.xml"}, std::tuple{kPclXl, 5241, "halftones.xml"},
                                   std::tuple{kPclXl, 5001, "absent.xml"}}) {
        HalftoneJob job = Job(u"PQ30", pdl, 45);
        job.halftoneMode = mode;
        // The stale byte and the 9 x 9 size must both be cleared, so a caller cannot go on with an
        // earlier halftone after a failed lookup.
        ByteBuffer halftone(std::vector<uint8_t>{1}), trc;
        SIZE size{9, 9};
        PclHalftone::PrepareHalftoneRendering(halftone, Fixture(file), job, size, trc);
        EXPECT_TRUE(halftone.empty());
        EXPECT_EQ(size.cx, 0);
        EXPECT_TRUE(trc.empty());
    }
}

TEST(PclHalftoneTables, OneParsePerNameAndThread) {
    HalftoneJob job = Job(u"CACH", kPclXl, 45);
    // Needed for the definitions file to be used at all, as the colour job below shows.
    job.monochrome = true;
    job.definitionsPath = Fixture("halftones.xml");
    job.jobType = PclHalftone::kJobTypeFax;
    // A thread of its own starts with an empty cache, whatever earlier tests left behind on the
    // main thread. Capturing by reference works because join() ends the thread while job is still
    // alive.
    std::thread([&] {
        ByteBuffer halftone, trc;
        SIZE size{};
        // Only differences from this count are compared, so parses made before this point do not
        // matter.
        const uint32_t before = PclHalftone::GetDefinitionsParseCount();
        for (int i = 0; i < 3; ++i) {
            PclHalftone::RenderBitmapWithHalftone(job, halftone, size, trc, false);
            EXPECT_EQ(halftone.bytes(), (std::vector<uint8_t>{5, 6, 7, 8, 0, 0}));
            EXPECT_EQ(size.cx, 3);
            EXPECT_EQ(trc.size(), 256u);
        }
        // Three renders cost one parse, and the loop above shows that the cached rounds give the
        // same bytes, width and TRC size as the first.
        EXPECT_EQ(PclHalftone::GetDefinitionsParseCount() - before, 1u);
        // Another name parses again; a colour job reads nothing.
        HalftoneJob other = job;
        // The speed is part of the selection name, so 40 instead of 45 misses the cache and leads
        // to another set.
        other.ratedSpeed = 40;
        PclHalftone::RenderBitmapWithHalftone(other, halftone, size, trc, false);
        EXPECT_EQ(halftone.bytes(), (std::vector<uint8_t>{99}));
        other.monochrome = false;
        PclHalftone::RenderBitmapWithHalftone(other, halftone, size, trc, false);
        EXPECT_TRUE(halftone.empty());
        // Still two: the colour job emptied the halftone without a parse.
        EXPECT_EQ(PclHalftone::GetDefinitionsParseCount() - before, 2u);
        // Asked for a default: the fine matrix.
        PclHalftone::RenderBitmapWithHalftone(other, halftone, size, trc, true);
        // 256 x 256 = 65536, the size for PCL XL; the flag brings it in where the colour job
        // otherwise gets nothing.
        EXPECT_EQ(halftone.size(), 65536u);
    }).join();
    // A new thread has a cache of its own.
    std::thread([&] {
        ByteBuffer halftone, trc;
        SIZE size{};
        const uint32_t before = PclHalftone::GetDefinitionsParseCount();
        PclHalftone::RenderBitmapWithHalftone(job, halftone, size, trc, false);
        // The same job was cached by the first thread, so a cache shared between threads would
        // give 0 here.
        EXPECT_EQ(PclHalftone::GetDefinitionsParseCount() - before, 1u);
    }).join();
}

// Gives each test a print queue of its own and helpers to store override values in its printer
// data and read the reports back. Overrides and reports travel through that same printer data,
// under different value names.
class PclHalftoneTestValues : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Halftones", {});
    }
    // Stores the number as four bytes, lowest first, which is how REG_DWORD data is laid out: 257
    // becomes 01 01 00 00. A failed ASSERT leaves just this helper; the test records the failure
    // and goes on.
    void SetDword(const char16_t* name, uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        ASSERT_TRUE(Printer(m_queue).SetPrinterData(CKString(name), plat::REG_DWORD, b, 4));
    }
    void SetBytes(const char16_t* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(Printer(m_queue).SetPrinterData(CKString(name), plat::REG_BINARY, bytes.data(),
                                                    static_cast<uint32_t>(bytes.size())));
    }
    // Returns the type and bytes of a stored value, or type 0 with no bytes if it cannot be read.
    // The type is asked of the same Printer object right after the read, since it belongs to the
    // value last fetched.
    std::pair<uint32_t, std::vector<uint8_t>> Report(const char16_t* name) {
        Printer p(m_queue);
        ByteBuffer out;
        if (!p.GetPrinterData(CKString(name), out))
            return {0, {}};
        return {p.GetPrinterDataType(), out.bytes()};
    }
    // Null until SetUp adds the queue; the helpers and the calls under test all work on this
    // handle.
    plat::PrinterHandle m_queue = nullptr;
};

TEST_F(PclHalftoneTestValues, OverridesAndReports) {
    ByteBuffer halftone(std::vector<uint8_t>{1, 2}), trc;
    SIZE size{2, 1};
    // Nothing set: nothing changes and nothing is reported.
    EXPECT_FALSE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));
    EXPECT_EQ(Report(u"TestHalftoneOutput_Actual_Data_Used").first, 0u);

    SetDword(u"TestHalftone_Enable", 1);
    SetDword(u"TestHalftone_SizeX", 4);
    SetDword(u"TestHalftone_SizeY", 4);
    SetBytes(u"TestHalftone_Data", std::vector<uint8_t>(15, 7));  // not 16 bytes: ignored
    // False means that no override was applied, but with the switch at 1 a report is written all
    // the same. It holds the caller's own bytes 1 and 2, as those remain in use.
    EXPECT_FALSE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));
    EXPECT_EQ(Report(u"TestHalftoneOutput_Actual_Data_Used"),
              (std::pair<uint32_t, std::vector<uint8_t>>{plat::REG_BINARY, {1, 2}}));
    SetBytes(u"TestHalftone_Data", std::vector<uint8_t>(16, 7));
    EXPECT_TRUE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));
    EXPECT_EQ(halftone.bytes(), std::vector<uint8_t>(16, 7));
    EXPECT_EQ(size.cx, 4);
    // Sizes outside 4..256 turn the value off.
    for (uint32_t bad : {3u, 257u}) {
        // 3 and 257 lie just outside the range. The data still has 16 bytes, and the marker byte 9
        // must survive both rounds.
        SetDword(u"TestHalftone_SizeX", bad);
        ByteBuffer h(std::vector<uint8_t>{9});
        SIZE s{1, 1};
        EXPECT_FALSE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, h, s, trc));
        EXPECT_EQ(h.bytes(), std::vector<uint8_t>{9});
    }
    // 2 removes the halftone and reports the text (122 bytes with its end).
    SetDword(u"TestHalftone_Enable", 2);
    // The switch value 2 does not look at the sizes: SizeX is still 257 from the loop above, and
    // the halftone is removed nevertheless.
    EXPECT_TRUE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));
    EXPECT_TRUE(halftone.empty());
    EXPECT_EQ(size.cx, 0);
    auto report = Report(u"TestHalftoneOutput_Actual_Data_Used");
    EXPECT_EQ(report.first, plat::REG_SZ);
    // 122 bytes are 60 UTF-16 characters and a terminator, 61 x 2.
    EXPECT_EQ(report.second.size(), 122u);

    SetDword(u"TestTRC_Enable", 1);
    // One byte short of the 256 a TRC needs, so it is ignored and the report is a text of 19
    // characters and a terminator, 20 x 2 = 40 bytes.
    SetBytes(u"TestTRC_Data", std::vector<uint8_t>(255, 1));
    EXPECT_TRUE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));  // the halftone part
    EXPECT_TRUE(trc.empty());
    report = Report(u"TestTRCOutput_Actual_Data_Used");
    EXPECT_EQ(report.first, plat::REG_SZ);
    EXPECT_EQ(report.second.size(), 40u);
    SetBytes(u"TestTRC_Data", std::vector<uint8_t>(256, 1));
    // The result is not checked because the halftone switch is still 2 and makes it true by
    // itself; the TRC's size and the type of its report tell whether the TRC was taken.
    PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc);
    EXPECT_EQ(trc.size(), 256u);
    EXPECT_EQ(Report(u"TestTRCOutput_Actual_Data_Used").first, plat::REG_BINARY);
}

// Rights decide about the report alone: the override itself must still take effect for a user
// without them.
TEST_F(PclHalftoneTestValues, ReportIsNotWrittenWithoutAdministratorRights) {
    SetDword(u"TestHalftone_Enable", 2);
    // Set after SetDword, so the switch is stored before the rights are taken away.
    plat::SetSpoolerAdministratorOverride(false);
    ByteBuffer halftone(std::vector<uint8_t>{1}), trc;
    SIZE size{1, 1};
    {
        // A sandboxed user process.
        plat::ScopedThreadIdentity user(plat::GetThreadUid(), true);
        EXPECT_TRUE(PclHalftone::LoadTestHalftoneAndTrc(m_queue, halftone, size, trc));
    }
    EXPECT_TRUE(halftone.empty());
    // Turned on again before Report, so that a type of 0 stands for a report that was not written
    // rather than for a read with reduced rights.
    plat::SetSpoolerAdministratorOverride(true);
    EXPECT_EQ(Report(u"TestHalftoneOutput_Actual_Data_Used").first, 0u);
}
