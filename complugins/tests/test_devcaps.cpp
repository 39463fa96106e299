// Device-capability answers: the capability blocks byte for byte, the
// answers by index from cached groups and from a devmode in the spooler,
// and the cache's lifecycle.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devcaps;

namespace {

// Sizes are in tenths of a millimetre: 2159 by 2794 is Letter, 2100 by 2970 is A4. The order
// matters, since later tests expect Letter in the first slot and A4, id 9, in the second.
std::vector<PaperRecord> Papers() {
    PaperRecord letter{1, 1, 2159, 2794, 6430, 7492, 25001, CKString(u"Letter")};
    PaperRecord a4{9, 9, 2100, 2970, 6436, 7491, 25001, CKString(u"A4")};
    return {letter, a4};
}

// The first field is the kind. Kind 0 marks the default resolution, here 600 dpi in second place,
// so that a filler taken from the default can be told from one taken from the first record. The
// 200 dpi record of kind 2 must stay out of the DC_ENUMRESOLUTIONS list, which therefore counts 2
// of the 3.
std::vector<ResolutionRecord> Resolutions() {
    return {{1, 300, 300, CKString(u"300 dpi")}, {0, 600, 600, CKString(u"600 dpi")}, {2, 200, 200, CKString(u"200 dpi")}};
}

// The scalar tests read these numbers back, so a change here needs the same change in their
// tables: 9999 copies, 256 for memory, unit 7700 answered as 1, and the width and length limits
// packed into one value.
DeviceRecord Device() {
    DeviceRecord d;
    d.validity = 0x1FF;
    d.collate = 1;
    d.color = 1;
    d.maxCopies = 9999;
    d.duplex = 1;
    d.memory = 256;
    d.pagesPerMinute = 40;
    d.printRate = 40;
    d.printRateUnit = 7700;
    d.maxWidth = 3048;
    d.maxLength = 4572;
    d.minWidth = 762;
    d.minLength = 1270;
    return d;
}

// One block per capability group. The keys are also the names in the golden file, so a new or
// renamed entry needs a matching line there. The first two arguments of the papers block are the
// forms database CRC and the custom forms CRC; these are arbitrary, so a test that asks for the
// staleness check builds its own papers block with the printer's real ones.
std::map<std::string, ByteBuffer> Blocks() {
    return {
        {"papers", MakePapersBlock(0x11223344, 0x55667788, Papers())},
        {"bins", MakeBinsBlock({{15, 7122, CKString(u"Automatically Select")},
                                {257, 7130, CKString(u"A name longer than twenty-four")}})},
        {"media", MakeMediaTypesBlock({{7600, CKString(u"Plain")}})},
        {"mediaready", MakeMediaReadyBlock({{CKString(u"A4"), CKString(u"Plain")}})},
        {"resolutions", MakeResolutionsBlock(Resolutions())},
        {"device", MakeDeviceBlock(Device())},
        {"staple", MakeStapleBlock(true)},
        {"files", MakeDependentFilesBlock({CKString(u"KVRTEST.GPD")})},
    };
}

// Two lower-case digits per byte, high half first: 0x1F becomes "1f". The golden file is compared
// as text, so its digits must be lower case too.
std::string Hex(const ByteBuffer& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b.bytes()) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s;
}

// Compares as hex text, so that a failure prints both byte strings and the group's name.
TEST(CapabilityBlocks, EveryGroupMatchesItsGoldenBytes) {
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/capability_groups.golden");
    ASSERT_TRUE(in) << "golden file";
    std::map<std::string, std::string> golden;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and # lines are skipped; any other line is a name, white space and the hex
        // digits. A name given twice keeps its last line.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name >> hex;
        golden[name] = hex;
    }
    const auto blocks = Blocks();
    // Equal sizes are checked first because golden[name] below adds an empty entry for an unknown
    // name. A renamed group then shows up as a mismatch with an empty string, and a surplus golden
    // line is caught here.
    ASSERT_EQ(golden.size(), blocks.size());
    for (const auto& [name, block] : blocks) EXPECT_EQ(Hex(block), golden[name]) << name;
}

TEST(CapabilityBlocks, CountsAreCheckedAgainstTheLength) {
    const ByteBuffer bins = MakeBinsBlock({{1, 7122, CKString(u"Tray 1")}, {2, 7123, CKString(u"Tray 2")}});
    uint32_t n = 0;
    ASSERT_TRUE(CheckedCount(FormatOf(Group::Bins), bins, n));
    EXPECT_EQ(n, 2u);
    // One byte short: the count still says 2, but the second record is no longer complete.
    ByteBuffer cut(bins.data(), bins.size() - 1);
    EXPECT_FALSE(CheckedCount(FormatOf(Group::Bins), cut, n));
    ByteBuffer huge = bins;
    // The count sits at byte 4. 0x80000000 times any even record size is a multiple of 2^32, so a
    // product kept in 32 bits would come out as 0 and seem to fit.
    WriteDword(huge.getLpbyte() + 4, 0x80000000u);  // a count whose records would wrap a 32-bit size
    EXPECT_FALSE(CheckedCount(FormatOf(Group::Bins), huge, n));
    // Here the length alone decides: 40 zero bytes are refused as a device block and 48 zero bytes
    // are accepted, whatever the fields say.
    EXPECT_FALSE(CheckedCount(FormatOf(Group::Device), ByteBuffer(40, 0), n));
    EXPECT_TRUE(CheckedCount(FormatOf(Group::Device), ByteBuffer(48, 0), n));
    // Zero bytes claim no records, so this refusal comes from the block being too short, not from
    // its count.
    EXPECT_FALSE(CheckedCount(FormatOf(Group::Papers), ByteBuffer(15, 0), n));
}

TEST(CapabilityBlocks, DevmodeBlobIsCheckedWithTheCacheCrc) {
    const ByteBuffer block = MakeStapleBlock(true);
    // The second argument has to be the same when the blob is made and when it is read; 0x1235 in
    // place of 0x1234 is enough to have an intact blob refused.
    const ByteBuffer blob = MakeDevmodeBlob(block, 0x1234);
    ByteBuffer back;
    ASSERT_TRUE(BlockFromDevmodeBlob(blob, 0x1234, back));
    EXPECT_EQ(back, block);
    EXPECT_FALSE(BlockFromDevmodeBlob(blob, 0x1235, back)) << "another driver build's copy";
    ByteBuffer forged = blob;
    // A single flipped bit, with the CRC left as it was, must be noticed.
    forged.getLpbyte()[8] ^= 1;
    EXPECT_FALSE(BlockFromDevmodeBlob(forged, 0x1234, back));
    // Three bytes cannot even hold a 32-bit CRC, so the length has to be looked at before anything
    // is read.
    EXPECT_FALSE(BlockFromDevmodeBlob(ByteBuffer(3, 0), 0x1234, back));
}

// ---------------------------------------------------------------------------
// Answers from a printer's cache

class DevCaps : public queuetest::QueueFixture {
protected:
    // The base goes first because it resets the spooler and creates the staging directory AddQueue
    // writes to. The printer is then marked as installed, without which most answers fail.
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Office", {});
        SetInstalled(true);
    }
    // The execution context and the module name are set for the whole process. Left in place, they
    // would make the next test answer as the spooler or as a program with special treatment.
    void TearDown() override {
        plat::ResetPrintExecutionContext();
        MSDeviceCapabilities::SetMainModuleNameForTests(nullptr);
        QueueFixture::TearDown();
    }
    // Readiness depends on this printer value: "phase2bdone" counts as installed, and "no" does
    // not. The handle has to be open already.
    void SetInstalled(bool installed) {
        const std::vector<uint8_t> b = plat::RegEncodeString(installed ? u"phase2bdone" : u"no");
        ASSERT_EQ(plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ,
                                         b.data(), uint32_t(b.size())),
                  plat::ERROR_SUCCESS);
    }
    // One object builds every group and saves it, as the process with a data
    // model does.
    void SaveAllGroups() {
        // In Initialize the third argument is the interface state and the last one makes the
        // caches read-only; both are off here, so the save below really writes.
        MSDeviceCapabilities builder;
        ASSERT_TRUE(builder.Initialize(m_queue, false, 0, 1, false));
        const auto blocks = Blocks();
        // Setting a block marks its group as changed, and the save writes the changed groups and
        // clears the marks, which the last check of this helper confirms.
        builder.SetGroupBlock(Group::Papers, blocks.at("papers"));
        builder.SetGroupBlock(Group::Bins, blocks.at("bins"));
        builder.SetGroupBlock(Group::MediaTypes, blocks.at("media"));
        builder.SetGroupBlock(Group::MediaReady, blocks.at("mediaready"));
        builder.SetGroupBlock(Group::Resolutions, blocks.at("resolutions"));
        builder.SetGroupBlock(Group::Device, blocks.at("device"));
        builder.SetGroupBlock(Group::Staple, blocks.at("staple"));
        builder.SetGroupBlock(Group::DependentFiles, blocks.at("files"));
        ASSERT_TRUE(builder.SaveCapabilityCaches());
        EXPECT_EQ(builder.GetChangedGroups(), 0u);
    }
    // Opens the same cache the class under test uses, but from outside it, so a test can look at
    // stored values or replace them. Printer name, hive, port key and seed must all agree with the
    // class, or the test would look in another place.
    DataCache PortCache() {
        return DataCache(CKString(u"Office"), plat::HKEY_CURRENT_USER,
                         KovraUtilities::ConvertPortNameToRegistryKey(CKString(u"LPT1:")), kCapabilitySeed);
    }
    // oldResult stands for the core driver's own answer, and result receives the final one.
    // Without a devmode the pointer is null and the size 0. A null out with size 0 asks for the
    // count only.
    HRESULT Ask(MSDeviceCapabilities& caps, uint32_t index, void* out, size_t size, uint32_t oldResult,
                uint32_t& result, std::vector<uint8_t>* devmode = nullptr) {
        return caps.GetCachedDeviceCapabilities(nullptr, m_queue, u"Office", index, out, size,
                                                devmode ? devmode->data() : nullptr, devmode ? devmode->size() : 0,
                                                nullptr, oldResult, result);
    }

    // Borrowed: the base fixture keeps the handle in its list and closes it in TearDown.
    plat::PrinterHandle m_queue = nullptr;
};

// Reads little-endian UTF-16 up to the first NUL, or up to `chars` characters if the slot has
// none. Building characters from single bytes leaves the buffer free to start at any address.
std::u16string Slot(const uint8_t* p, size_t chars) {
    std::u16string s;
    for (size_t i = 0; i < chars && (p[2 * i] | p[2 * i + 1]); ++i) s.push_back(char16_t(p[2 * i] | p[2 * i + 1] << 8));
    return s;
}

// Asks for one index after another with no output buffer. On S_OK the plug-in's value replaces the
// core driver's, except that DC_FIELDS adds bits to it and colour stays 0 if the core driver said
// 0; on E_FAIL the core driver's value comes back unchanged, as 44 does in the last rows.
TEST_F(DevCaps, ScalarAnswersByIndex) {
    SaveAllGroups();
    // Each row gives the core driver's answer going in and the code and value expected back. The
    // extents carry the width in the low word and the length in the high word, so the minimum is
    // 762 + 1270 * 65536.
    struct Case {
        uint32_t index;
        uint32_t oldResult;
        HRESULT hr;
        uint32_t result;
    } cases[] = {
        {1, 0x10, S_OK, 0x10 | 0x0201990E},      // DC_FIELDS
        {22, 7, S_OK, 1},                          // DC_COLLATE
        {2, 0, S_OK, 2},                           // DC_PAPERS
        {6, 0, S_OK, 2},                           // DC_BINS
        {35, 0, S_OK, 1},                          // DC_MEDIATYPES
        {29, 0, S_OK, 1},                          // DC_MEDIAREADY
        {30, 0, S_OK, 1},                          // DC_STAPLE
        {14, 0, S_OK, 1},                          // DC_FILEDEPENDENCIES
        {4, 5, S_OK, 762u | 1270u << 16},          // DC_MINEXTENT
        {5, 5, S_OK, 3048u | 4572u << 16},         // DC_MAXEXTENT
        {7, 5, S_OK, 1},                           // DC_DUPLEX
        {18, 5, S_OK, 9999},                       // DC_COPIES
        {27, 5, S_OK, 1},                          // DC_PRINTRATEUNIT 7700
        {28, 5, S_OK, 256},                        // DC_PRINTERMEM
        {32, 1, S_OK, 1},                          // DC_COLORDEVICE
        {32, 0, S_OK, 0},                          // the core driver said no colour
        {0xFFED, 5, S_OK, 0},                      // no tray mapping
        {0xFFFA, 0, S_OK, 1},
        {0xFFF9, 0, MSDeviceCapabilities::kPrivateSuccess, 2},
        {0xFFF5, 0, MSDeviceCapabilities::kPrivateSuccess, 2},
        {0xFFF7, 0, S_OK, 3},
        {13, 0xFFFFFFFF, S_OK, 2},                 // DC_ENUMRESOLUTIONS: 200 dpi not listed
        {8, 44, E_FAIL, 44},                       // DC_ORIENTATION: no rule
        {15, 44, E_FAIL, 44},
        {0xFFF4, 44, E_FAIL, 44},
        {0xFFFF, 44, E_FAIL, 44},
    };
    for (const Case& c : cases) {
        MSDeviceCapabilities caps;  // a fresh object reads the cache, never a model
        // A value that no row expects, so an answer that was not written at all shows up.
        uint32_t result = 0xDEAD;
        EXPECT_EQ(Ask(caps, c.index, nullptr, 0, c.oldResult, result), c.hr) << std::hex << c.index;
        EXPECT_EQ(result, c.result) << std::hex << c.index;
    }
}

TEST_F(DevCaps, ListsAreFilledAndNeverOverrun) {
    SaveAllGroups();
    MSDeviceCapabilities caps;
    uint32_t result = 0;
    // Two paper-name slots of 64 characters, 128 bytes each, and four guard bytes behind them. The
    // size passed below leaves the guard out, so 0xCC at byte 256 shows that writing stopped in
    // time.
    std::vector<uint8_t> out(2 * 128 + 4, 0xCC);

    ASSERT_EQ(Ask(caps, 16, out.data(), 2 * 128, 0, result), S_OK);  // DC_PAPERNAMES
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(Slot(out.data(), 64), u"Letter");
    EXPECT_EQ(Slot(out.data() + 128, 64), u"A4");
    EXPECT_EQ(out[256], 0xCC);

    std::fill(out.begin(), out.end(), 0xCC);
    // 255 bytes hold the first slot and 127 bytes of the second, one too few, so only Letter is
    // written.
    ASSERT_EQ(Ask(caps, 16, out.data(), 128 + 127, 0, result), S_OK);  // room for one slot only
    EXPECT_EQ(Slot(out.data(), 64), u"Letter");
    EXPECT_EQ(out[128], 0xCC) << "a partial slot is never written";

    // Each paper takes two 32-bit numbers, width and then length. Byte 0 is the width of Letter,
    // and byte 12 the length of A4, the second number of the second pair.
    ASSERT_EQ(Ask(caps, 3, out.data(), 16, 0, result), S_OK);  // DC_PAPERSIZE
    EXPECT_EQ(devmodetest::GetDword(out.data()), 2159u);
    EXPECT_EQ(devmodetest::GetDword(out.data() + 12), 2970u);

    std::fill(out.begin(), out.end(), 0xCC);
    // A slot is 24 characters or 48 bytes, NUL included. The second bin's name has 30 characters,
    // so it is cut to 23.
    ASSERT_EQ(Ask(caps, 12, out.data(), 2 * 48, 0, result), S_OK);  // DC_BINNAMES: 24-character slots
    EXPECT_EQ(Slot(out.data(), 24), u"Automatically Select");
    EXPECT_EQ(Slot(out.data() + 48, 24), u"A name longer than twen") << "23 characters and the NUL";

    std::fill(out.begin(), out.end(), 0xCC);
    // Pairs of 32-bit numbers, 8 bytes per bin: the bin's id and then its second number, so 7122
    // stands at byte 4 and 7130 at byte 12.
    ASSERT_EQ(Ask(caps, 0xFFFB, out.data(), 16, 0, result), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(devmodetest::GetDword(out.data()), 15u);
    EXPECT_EQ(devmodetest::GetDword(out.data() + 4), 7122u);
    EXPECT_EQ(devmodetest::GetDword(out.data() + 12), 7130u);

    std::fill(out.begin(), out.end(), 0xCC);
    // The text needs 9 characters and a NUL, 20 bytes. It is written into 40 bytes although that
    // is less than a whole 64-character slot, so what counts here is the length of the text.
    ASSERT_EQ(Ask(caps, 0xFFF8, out.data(), 40, 0, result), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(Slot(out.data(), 64), u"A4, Plain");
    std::fill(out.begin(), out.end(), 0xCC);
    // 10 bytes are fewer than the 20 the entry needs, so nothing is written, not even a shortened
    // text.
    ASSERT_EQ(Ask(caps, 0xFFF8, out.data(), 10, 0, result), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(out[0], 0xCC) << "an entry that does not fit is left out";

    // There is room for three pairs of 8 bytes, but only 300 and 600 dpi are listed, so the third
    // pair keeps its 0xCC.
    ASSERT_EQ(Ask(caps, 13, out.data(), 24, 0xFFFFFFFF, result), S_OK);
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(devmodetest::GetDword(out.data()), 300u);
    EXPECT_EQ(devmodetest::GetDword(out.data() + 8), 600u);
    EXPECT_EQ(out[16], 0xCC) << "200 dpi is never listed";
}

TEST_F(DevCaps, ResolutionCountNeverGrowsAndTheFillerPads) {
    SaveAllGroups();
    // Shared by the objects below, which get its address; it has to outlive them. -1 means that no
    // count has been given yet, and the first answer stores 2.
    int32_t cell = -1;
    std::vector<uint8_t> out(64, 0xCC);
    uint32_t result = 0;
    {
        MSDeviceCapabilities caps(&cell, false);
        ASSERT_EQ(Ask(caps, 13, nullptr, 0, 0xFFFFFFFF, result), S_OK);
        EXPECT_EQ(result, 2u);
    }
    EXPECT_EQ(cell, 2);
    {
        // The core driver now says 4: the shared cell keeps the answer at 2.
        MSDeviceCapabilities caps(&cell, false);
        // A caller may have sized its buffer by the first answer, so a later count of 4 must not
        // replace the 2.
        ASSERT_EQ(Ask(caps, 13, nullptr, 0, 4, result), S_OK);
        EXPECT_EQ(result, 2u);
    }
    {
        // Without the cell the core driver's 4 wins and the last slots get
        // the default resolution (kind 0, 600 dpi).
        MSDeviceCapabilities caps;
        // The buffer has room for eight pairs, but the count of 4 ends the list: 300 and 600 are
        // the driver's own entries, and 600 twice more is the padding. The loop looks at the first
        // number of each pair.
        ASSERT_EQ(Ask(caps, 13, out.data(), out.size(), 4, result), S_OK);
        EXPECT_EQ(result, 4u);
        const uint32_t expect[] = {300, 600, 600, 600};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(devmodetest::GetDword(out.data() + 8 * i), expect[i]) << i;
    }
    {
        // One slot: the default overwrites the first.
        int32_t one = 1;
        // The cell holds the count at 1 although two resolutions could be listed. The default has
        // to be in the list, so 600 takes the place of 300.
        MSDeviceCapabilities caps(&one, false);
        ASSERT_EQ(Ask(caps, 13, out.data(), out.size(), 0xFFFFFFFF, result), S_OK);
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(devmodetest::GetDword(out.data()), 600u);
    }
}

// Programs known by their main module's name get a count of standard papers only, while the
// private paper index still gives them the whole database.
TEST_F(DevCaps, StandardSizesOnlyProgramsSeeTheStandardTypes) {
    MSDeviceCapabilities builder;
    ASSERT_TRUE(builder.Initialize(m_queue, false, 0, 1, false));
    std::vector<PaperRecord> papers = Papers();
    // The one record that is not standard: id 256 and second field 0. It makes the difference
    // between the counts 2 and 3.
    papers.push_back({256, 0, 1000, 2000, 11040, 7491, 25005, CKString(u"Custom")});
    builder.SetGroupBlock(Group::Papers, MakePapersBlock(0, 0, papers));
    ASSERT_TRUE(builder.SaveCapabilityCaches());

    // The name is compared without regard to case and as a whole: "AddPlWiz.Exe" matches, but
    // "acad.exe.bak", which merely starts with a known name, does not.
    struct Case {
        const char16_t* module;
        uint32_t papers;
    } cases[] = {{u"ACAD.EXE", 2}, {u"addplwiz.exe", 2}, {u"AddPlWiz.Exe", 2}, {u"acad.exe.bak", 3}, {u"notepad.exe", 3}};
    for (const Case& c : cases) {
        MSDeviceCapabilities::SetMainModuleNameForTests(c.module);
        MSDeviceCapabilities caps;
        uint32_t result = 0;
        EXPECT_EQ(Ask(caps, 2, nullptr, 0, 0, result), S_OK);
        EXPECT_EQ(result, c.papers) << CKString(c.module).ToUtf8();
    }
    MSDeviceCapabilities::SetMainModuleNameForTests(u"ACAD.EXE");
    MSDeviceCapabilities caps;
    uint32_t result = 0;
    std::vector<uint8_t> out(3 * kPaperRecord, 0);
    // Six bytes would hold three 16-bit ids, so the answer of 2 comes from the filter and not from
    // a lack of room.
    ASSERT_EQ(Ask(caps, 2, out.data(), 6, 0, result), S_OK);
    EXPECT_EQ(result, 2u);
    ASSERT_EQ(Ask(caps, 0xFFF5, out.data(), out.size(), 0, result), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(result, 3u) << "the paper database keeps every record";
    // 256 is stored as the bytes 0 and 1. The buffer started out as zeros, so it is the 1 in the
    // high byte that proves the third record was written.
    EXPECT_EQ(out[2 * kPaperRecord], 0) << "low byte of paper id 256";
    EXPECT_EQ(out[2 * kPaperRecord + 1], 1);
}

// Nothing has been saved, so an index that depends on a paper, resolution or device group fails.
// Media ready and staple succeed and hand the core driver's 77 through.
TEST_F(DevCaps, WithoutCachesOnlyTheDriversAnswersStand) {
    struct Case {
        uint32_t index;
        HRESULT hr;
    } cases[] = {{1, S_OK}, {22, S_OK}, {29, S_OK}, {30, S_OK}, {2, E_FAIL}, {13, E_FAIL}, {32, E_FAIL}};
    for (const Case& c : cases) {
        MSDeviceCapabilities caps;
        uint32_t result = 0;
        EXPECT_EQ(Ask(caps, c.index, nullptr, 0, 77, result), c.hr) << c.index;
        if (c.index == 29 || c.index == 30) {
            EXPECT_EQ(result, 77u);
        }
    }
    // The printer form answers E_NOTIMPL, also for media ready.
    MSDeviceCapabilities caps;
    uint32_t result = 0;
    // The cast selects the overload that takes a KDevmode. It turns down index 29, which the other
    // overload has just answered with S_OK.
    EXPECT_EQ(caps.GetCachedDeviceCapabilities(nullptr, m_queue, u"Office", 29, nullptr, 0,
                                               static_cast<KDevmode*>(nullptr), nullptr, 77, result),
              E_NOTIMPL);
}

// The groups are saved while the printer counts as installed and the mark is taken away
// afterwards, so the failure comes from the mark and not from an empty cache.
TEST_F(DevCaps, NotInstalledIsNotReady) {
    SaveAllGroups();
    SetInstalled(false);
    MSDeviceCapabilities caps;
    uint32_t result = 0;
    EXPECT_EQ(Ask(caps, 2, nullptr, 0, 0, result), E_FAIL);
    // The same object as before: the refusal of the first question does not prevent this answer.
    EXPECT_EQ(Ask(caps, 1, nullptr, 0, 0, result), S_OK) << "DC_FIELDS forces readiness";
}

// The interface state given to Initialize decides the success code of an ordinary index: state 2
// gives the private code and state 0 gives S_OK. Index 0xF000 gets the private code even in state
// 0.
TEST_F(DevCaps, InterfaceStateTwoGivesThePrivateCode) {
    SaveAllGroups();
    MSDeviceCapabilities caps;
    caps.Initialize(m_queue, true, 2, 1, false);
    EXPECT_EQ(caps.GetCapabilityResultCode(2), MSDeviceCapabilities::kPrivateSuccess);
    MSDeviceCapabilities other;
    other.Initialize(m_queue, true, 0, 1, false);
    EXPECT_EQ(other.GetCapabilityResultCode(2), S_OK);
    EXPECT_EQ(other.GetCapabilityResultCode(0xF000), MSDeviceCapabilities::kPrivateSuccess);
}

// ---------------------------------------------------------------------------
// The spooler answers from the devmode

std::vector<uint8_t> DevmodeWithGroups(const AttributeBytesIndexedList& exported) {
    // Uses the default layout: 200 bytes of the core driver's own data and then our block. The
    // exported records are put under the device-capabilities namespace, stored as one persistent
    // attribute and written into the block.
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    AttributeBytesRawList caps;
    // SetNameSpaceAttributes is given a raw list, so the indexed list is copied over record by
    // record.
    for (const AttributeBytesSharedPtr& r : exported.Records()) caps.AddAttributeBytes(*r);
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), caps);
    ByteBuffer state;
    PersistentAttributes(ns).GetPersistentAttributesState(state);
    // Works directly on the bytes of d, so they may only be returned after
    // WriteAttributesToOemBlock has put the attribute into the block.
    KDevmode dm(d.data(), d.size(), false);
    dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state);
    dm.WriteAttributesToOemBlock(false);
    return d.bytes;
}

// Exports the groups while the cache still exists, deletes the cache and then asks as the spooler,
// so that a right answer can only come from the devmode.
TEST_F(DevCaps, SpoolerAnswersFromTheDevmodeAlone) {
    SaveAllGroups();
    AttributeBytesIndexedList exported;
    uint32_t crc = 0;
    {
        MSDeviceCapabilities app;
        ASSERT_TRUE(app.Initialize(m_queue, false, 0, 1, false));
        ASSERT_TRUE(app.ExportCapabilitiesToAttributeList(exported));
        crc = app.GetDataCacheCrc();
    }
    // Staple, media ready and dependent files are left out of the export, which is why the staple
    // question further down fails.
    EXPECT_EQ(exported.GetNumberOfAttributeBytes(), 5u) << "papers, bins, media types, device, resolutions";
    std::vector<uint8_t> devmode = DevmodeWithGroups(exported);

    // The cache is gone; the spooler still answers from the devmode.
    MSDeviceCapabilities cleaner;
    cleaner.Initialize(m_queue, false, 0, 1, false);
    cleaner.DeleteAllCapabilityCaches();
    // Switched only now, because the export and the deletion above have to work on the user's
    // cache as an application does.
    plat::SetPrintExecutionContext(plat::PrintExecutionContext::SpoolerService, 0);

    uint32_t result = 0;
    MSDeviceCapabilities spooler;
    // Without a buffer the spooler gets at least 374 as the paper count, although the devmode
    // holds 2 papers. With a buffer, the next call reports the true 2.
    EXPECT_EQ(Ask(spooler, 2, nullptr, 0, 0xFFFFFFFF, result, &devmode), S_OK);
    EXPECT_EQ(result, 374u) << "spooler sizing minimum";
    // Sized as a caller would do it from the first answer: 374 ids of 2 bytes.
    std::vector<uint8_t> ids(2 * 374, 0);
    EXPECT_EQ(Ask(spooler, 2, ids.data(), ids.size(), 0xFFFFFFFF, result, &devmode), S_OK);
    EXPECT_EQ(result, 2u);
    // Byte 2 is the low byte of the second id, 9 for A4.
    EXPECT_EQ(ids[2], 9);
    // The minimum depends on the list: 64 for bins here and 16 for resolutions below. A scalar
    // such as the number of copies gets none and comes back as 9999.
    EXPECT_EQ(Ask(spooler, 6, nullptr, 0, 3, result, &devmode), S_OK);
    EXPECT_EQ(result, 64u);
    EXPECT_EQ(Ask(spooler, 13, nullptr, 0, 0xFFFFFFFF, result, &devmode), S_OK);
    EXPECT_EQ(result, 16u);
    EXPECT_EQ(Ask(spooler, 18, nullptr, 0, 1, result, &devmode), S_OK);
    EXPECT_EQ(result, 9999u);
    EXPECT_EQ(Ask(spooler, 30, nullptr, 0, 5, result, &devmode), E_FAIL) << "staple does not travel";
    EXPECT_EQ(result, 5u);

    // A blob whose CRC fails reads as absent: the core driver's value stands.
    AttributeBytesIndexedList forged;
    // Attribute 32 carries the device group, which holds the number of copies.
    ByteBuffer blob = exported.GetDataBlobValue(AttributeBytesFeatureId(32));
    // The block starts after the 4-byte CRC, and the copies are at its byte 16. 9999 is 0x270F,
    // and with 0x10 as its low byte it becomes 0x2710, exactly 10000. The CRC is not renewed.
    blob.getLpbyte()[4 + 16] = 0x10;  // copies 9999 -> 10000-ish
    forged.AddAttributeBytes(AttributeBytesFeatureId(32), AttributeBytesDataBlobValue(blob, true));
    std::vector<uint8_t> bad = DevmodeWithGroups(forged);
    // A fresh object, since the one above already holds the good device group and could answer
    // from it.
    MSDeviceCapabilities fresh;
    EXPECT_EQ(Ask(fresh, 18, nullptr, 0, 1, result, &bad), E_FAIL);
    EXPECT_EQ(result, 1u);
    (void)crc;
}

// ---------------------------------------------------------------------------
// The cache's lifecycle

TEST_F(DevCaps, PrinterEventsDeleteEveryValueUnlessReadOnly) {
    SaveAllGroups();
    // Eight of the ten values are groups. KCapsFlags holds the marks of changed groups, and
    // KFormsDatabase the readiness bits.
    const char16_t* names[] = {u"KCapsFlags", u"KPaperCaps", u"KMediaCaps", u"KMediaReady", u"KBinCaps",
                               u"KDependentFilesCaps", u"KDevCaps", u"KStaple", u"KFormsDatabase", u"KResolutions"};
    for (const char16_t* n : names) EXPECT_TRUE(PortCache().DoesCacheExist(n)) << CKString(n).ToUtf8();
    {
        MSDeviceCapabilities readOnly;
        // Event 3 deletes the values when the caches can be written, as the loop below shows. Here
        // the event is only remembered.
        readOnly.Initialize(m_queue, false, 0, 1, true);
        readOnly.SetPrinterEvent(3);
        EXPECT_EQ(readOnly.GetPrinterEvent(), 3);
        EXPECT_TRUE(PortCache().DoesCacheExist(u"KPaperCaps"));
    }
    // Events 1 and 2 keep the values; 3, 10500 and 10501 delete them.
    for (int32_t event : {10500, 1, 3, 10501, 2}) {
        // Saved anew in each round, because the event before may have deleted everything;
        // otherwise event 1 would find nothing to keep.
        SaveAllGroups();
        MSDeviceCapabilities caps;
        caps.Initialize(m_queue, false, 0, 1, false);
        caps.SetPrinterEvent(event);
        const bool kept = event == 1 || event == 2;
        for (const char16_t* n : names)
            EXPECT_EQ(PortCache().DoesCacheExist(n), kept) << event << " " << CKString(n).ToUtf8();
    }
}

TEST_F(DevCaps, LoadingChecksSizesAndTheGroupsLoaded) {
    SaveAllGroups();
    DataCache cache = PortCache();
    // A device block needs 48 bytes, so a value of 40 is refused when it is loaded.
    cache.SetCachedValue(u"KDevCaps", ByteBuffer(40, 1));
    MSDeviceCapabilities caps;
    caps.Initialize(m_queue, false, 0, 1, false);
    EXPECT_EQ(caps.LoadCachedCapability(32, false, false), E_FAIL);
    // One bad group makes the whole load report failure, but the others are still loaded, as the
    // mask shows.
    EXPECT_EQ(caps.LoadCapabilityCaches(false, false), E_FAIL);
    EXPECT_EQ(caps.GetLoadedGroups(), kPapersBit | kBinsBit | kMediaTypesBit | kDependentFilesBit |
                                          kResolutionsBit | kStapleBit)
        << "neither device (40 bytes) nor media ready (not asked for)";
    EXPECT_EQ(caps.GetGroupBlock(Group::MediaReady), nullptr);
    cache.SetCachedValue(u"KDevCaps", MakeDeviceBlock(Device()));
    // The third argument asks for media ready too. The same object now succeeds, so the earlier
    // refusal of the device group is not remembered.
    EXPECT_EQ(caps.LoadCapabilityCaches(false, false, true), S_OK);
    EXPECT_EQ(caps.GetLoadedGroups(), 0x3FFFFu);

    // A bins value whose count claims more records than it holds.
    ByteBuffer bins = Blocks().at("bins");
    // The count goes from 2 to 3 while the length stays the same, so the third record would lie
    // behind the end.
    WriteDword(bins.getLpbyte() + 4, 3);
    cache.SetCachedValue(u"KBinCaps", bins);
    // A new object, because `caps` has already loaded the good bins and would not need the stored
    // value.
    MSDeviceCapabilities other;
    uint32_t result = 0;
    EXPECT_EQ(Ask(other, 6, nullptr, 0, 9, result), E_FAIL);
    EXPECT_EQ(result, 9u);
    EXPECT_EQ(other.GetGroupBlock(Group::Bins), nullptr) << "a value that does not check is never held";
}

TEST_F(DevCaps, SavedReadinessNamesTheDriverCapabilities) {
    // Answers never need the driver's capabilities: they are read when a
    // save records the readiness, not before.
    MSDeviceCapabilities caps;
    ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
    EXPECT_EQ(caps.GetReadiness() & MSDeviceCapabilities::kReadyDriverCapabilities, 0u);
    caps.SetGroupBlock(Group::Staple, MakeStapleBlock(true));
    ASSERT_TRUE(caps.SaveCapabilityCaches());
    ByteBuffer readiness;
    ASSERT_TRUE(PortCache().GetCachedBytesValue(u"KFormsDatabase", readiness));
    // The readiness is one 32-bit number. Only the two bits tested next have to be set; others may
    // be set as well.
    ASSERT_EQ(readiness.size(), 4u);
    const uint32_t bits = MSDeviceCapabilities::kReadyInstalled | MSDeviceCapabilities::kReadyDriverCapabilities;
    EXPECT_EQ(ReadDword(readiness, 0) & bits, bits);
}

// A papers block carries the forms CRCs it was built with. The check compares them with the
// printer's present ones, so a custom size added later makes the block stale.
TEST_F(DevCaps, CustomSizeMakesACheckedPaperGroupStale) {
    MSDeviceCapabilities builder;
    ASSERT_TRUE(builder.Initialize(m_queue, false, 0, 1, false));
    // Takes the CRCs from the printer as it is now; with arbitrary ones the first checked load
    // below would already fail.
    builder.SetGroupBlock(Group::Papers,
                          MakePapersBlock(builder.GetFormsDatabaseCRC(), builder.GetCustomFormsCRC(), Papers()));
    ASSERT_TRUE(builder.SaveCapabilityCaches());
    {
        MSDeviceCapabilities caps;
        caps.Initialize(m_queue, false, 0, 1, false);
        // The second argument asks for the staleness check.
        EXPECT_EQ(caps.LoadCachedCapability(2, true, false), S_OK);
        EXPECT_FALSE(caps.ArePapersStale());
    }
    User user(CKString(u"PrinterDriver"));
    // Adds a user's custom size 500 mm wide, which changes the custom forms CRC but not the stored
    // block.
    user.StoreUserDataLongInRegistry(u"Kovra Custom Paper Sizes\\Poster", u"WidthInThousandthsOfAMillimeter", false,
                                     500000, false);
    MSDeviceCapabilities caps;
    caps.Initialize(m_queue, false, 0, 1, false);
    EXPECT_EQ(caps.LoadCachedCapability(2, true, false), E_FAIL);
    // Stale does not mean discarded: the block stays in the object, so the call without the check
    // can still accept it.
    EXPECT_NE(caps.GetGroupBlock(Group::Papers), nullptr) << "the block stays loaded";
    EXPECT_EQ(caps.LoadCachedCapability(2, false, false), S_OK) << "accepted unchecked";
}

// A read-only object cannot store a group, but it records in KCapsFlags which groups it would have
// changed. Another object can load these flags and learns that staple has to be saved.
TEST_F(DevCaps, ReadOnlyCachesStillWriteTheFlagsOnly) {
    MSDeviceCapabilities caps;
    caps.Initialize(m_queue, false, 0, 1, true);
    EXPECT_TRUE(caps.AreCachesReadOnly());
    caps.SetGroupBlock(Group::Staple, MakeStapleBlock(true));
    // Succeeds although the group itself is not stored; writing the flags is all that is asked of
    // a read-only save.
    EXPECT_TRUE(caps.SaveCapabilityCaches());
    EXPECT_FALSE(PortCache().DoesCacheExist(u"KStaple"));
    ByteBuffer flags;
    ASSERT_TRUE(PortCache().GetCachedBytesValue(u"KCapsFlags", flags));
    EXPECT_EQ(ReadDword(flags, 0), kStapleBit);
    MSDeviceCapabilities reader;
    EXPECT_TRUE(reader.Initialize(m_queue, false, 0, 1, false));
    EXPECT_TRUE(reader.LoadCapsFlags());
    EXPECT_EQ(reader.GetChangedGroups(), kStapleBit);
    EXPECT_FALSE(caps.SaveIfChanged()) << "nothing changed since";
}

TEST_F(DevCaps, MachineHiveIsReadOnlyOutsideTheSpooler) {
    MSDeviceCapabilities caps;
    caps.Initialize(m_queue, false, 0, 1, false);
    // The first argument chooses the machine's hive. Outside the spooler the cache there still
    // becomes ready, so readiness does not promise that a write will work.
    ASSERT_TRUE(caps.EnsureCacheReady(true, false));
    EXPECT_EQ(caps.GetHive(), plat::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(caps.GetReadiness() & MSDeviceCapabilities::kReadyDataCache, MSDeviceCapabilities::kReadyDataCache);
    caps.SetGroupBlock(Group::Staple, MakeStapleBlock(true));
    EXPECT_FALSE(caps.SaveCapabilityCaches()) << "a refused write is a false result";
    // The same object can be turned back to the user's hive after the refused save.
    ASSERT_TRUE(caps.EnsureCacheReady(false, false));
    EXPECT_EQ(caps.GetHive(), plat::HKEY_CURRENT_USER);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists over the cached groups

#include "complugins/devcaps/MsCachedDeviceCapabilities.h"

namespace {

// The buffer is sized by whole slots, but the names stand one behind the other with a single NUL
// after each, and the rest is filled with zeros.
TEST_F(DevCaps, TextListsAreZeroFilledSlotsOfNamesAndNuls) {
    MSDeviceCapabilities builder;
    ASSERT_TRUE(builder.Initialize(m_queue, false, 0, 1, false));
    builder.SetGroupBlock(Group::Bins, MakeBinsBlock({{15, 7165, CKString(u"Auto")},
                                                      {1, 7153, CKString(u"Tray 1")},
                                                      {2, 7154, CKString(u"Tray 2")}}));
    // 70 characters, more than an entry can take together with the paper's name, so the cut can be
    // seen.
    const std::u16string longMedia(70, u'm');
    builder.SetGroupBlock(Group::MediaReady, MakeMediaReadyBlock({{CKString(u"A4"), CKString(longMedia.c_str())},
                                                                  {CKString(u"Letter"), CKString()}}));
    ASSERT_TRUE(builder.SaveCapabilityCaches());

    MSDeviceCapabilities caps;
    ByteBuffer bins;
    ASSERT_EQ(caps.GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(m_queue, nullptr, bins),
              MSDeviceCapabilities::kPrivateSuccess);
    // Three bins of 25 characters, 24 and a NUL, with 2 bytes each make 150.
    ASSERT_EQ(bins.size(), 150u);
    std::u16string text;
    for (size_t i = 0; i + 1 < bins.size(); i += 2) text.push_back(char16_t(bins.data()[i] | bins.data()[i + 1] << 8));
    // The names take 5, 7 and 7 characters with their NULs, 19 in all. The length of 21 is passed
    // because a plain literal would end at its first NUL.
    EXPECT_EQ(text.substr(0, 21), std::u16string(u"Auto\0Tray 1\0Tray 2\0\0", 21));
    EXPECT_EQ(text.find_first_not_of(u'\0', 19), std::u16string::npos) << "the rest is zero";

    ByteBuffer ready;
    ASSERT_EQ(caps.GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(m_queue, nullptr, ready),
              MSDeviceCapabilities::kPrivateSuccess);
    // Two entries of 65 characters, 130 bytes each.
    ASSERT_EQ(ready.size(), 260u);
    // "A4, " and 60 'm' make 64 characters; the next entry follows its NUL.
    EXPECT_EQ(ReadName(ready, 0, 65).GetLength(), 64);
    // The first entry fills its 65 characters exactly, so the second starts at byte 130. Its media
    // name is empty, and then the text is the paper's name without a comma.
    EXPECT_EQ(ReadName(ready, 130, 10), CKString(u"Letter"));

    std::vector<uint16_t> ids;
    EXPECT_EQ(caps.GetInputBinIdCachedDeviceCapabilitiesVector(m_queue, nullptr, ids), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(ids, (std::vector<uint16_t>{15, 1, 2}));
    ByteBuffer papers;
    EXPECT_EQ(caps.GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(m_queue, nullptr, papers), E_FAIL)
        << "no paper group";
    EXPECT_TRUE(papers.empty());
}

TEST_F(DevCaps, RecordListsFallBackToTheDevmodeOnlyAfterEventOne) {
    SaveAllGroups();
    AttributeBytesIndexedList exported;
    {
        MSDeviceCapabilities app;
        ASSERT_TRUE(app.Initialize(m_queue, false, 0, 1, false));
        ASSERT_TRUE(app.ExportCapabilitiesToAttributeList(exported));
    }
    std::vector<uint8_t> devmode = DevmodeWithGroups(exported);
    // Points into the vector above, which must therefore stay alive and keep its size while dm is
    // used.
    KDevmode dm(devmode.data(), devmode.size(), false);
    {
        // Asking through an object made for event 3 removes the user's values before the lookup,
        // so the calls below find no cache.
        MsCachedDeviceCapabilities cleaner(nullptr, 3);  // event 3 deletes the caches first
        std::vector<MSDeviceCapabilities::BinRecordBytes> none;
        EXPECT_EQ(cleaner.GetInputBins(m_queue, none), E_FAIL);
    }
    std::vector<MSDeviceCapabilities::BinRecordBytes> bins;
    MsCachedDeviceCapabilities other(&dm, 0);
    EXPECT_EQ(other.GetInputBins(m_queue, bins), E_FAIL) << "without event 1 the devmode is not used";
    // The same devmode and the same empty cache as before; only the event number differs, and it
    // lets the records come from the devmode.
    MsCachedDeviceCapabilities one(&dm, 1);
    EXPECT_EQ(one.GetInputBins(m_queue, bins), MSDeviceCapabilities::kPrivateSuccess);
    ASSERT_EQ(bins.size(), 2u);
    // A record starts with the bin's id, low byte first, so 15 is the first bin.
    EXPECT_EQ(bins[0][0], 15);
    std::vector<MSDeviceCapabilities::PaperRecordBytes> papers;
    EXPECT_EQ(one.GetPaperDatabase(m_queue, papers), MSDeviceCapabilities::kPrivateSuccess);
    EXPECT_EQ(papers.size(), 2u);
}

// Looks for the locale's paper by size and kind together. With no papers group it fails and leaves
// the buffer empty.
TEST_F(DevCaps, DefaultMediaReadyNamesTheLocalesStandardPaperOnly) {
    MSDeviceCapabilities empty;
    ASSERT_TRUE(empty.Initialize(m_queue, false, 0, 1, false));
    ByteBuffer out;
    EXPECT_EQ(empty.GetDefaultMediaReadyMultiSZByteBuffer(nullptr, out), E_FAIL) << "no paper group";
    EXPECT_TRUE(out.empty());

    // Records of the letter and A4 sizes of every kind: only a standard or
    // envelope record of the locale's default size counts.
    MSDeviceCapabilities builder;
    ASSERT_TRUE(builder.Initialize(m_queue, false, 0, 1, false));
    // For both sizes a record of another kind stands before the 25001 one, so taking the first
    // record of the right size would give "User letter" or "A4 form".
    builder.SetGroupBlock(Group::Papers,
                          MakePapersBlock(0, 0, {{256, 256, 2159, 2794, 6430, 7492, 25008, CKString(u"User letter")},
                                                 {1, 1, 2159, 2794, 6430, 7492, 25004, CKString(u"Letter form")},
                                                 {1, 1, 2159, 2794, 6430, 7492, 25001, CKString(u"Letter")},
                                                 {9, 9, 2100, 2970, 6436, 7491, 25005, CKString(u"A4 form")},
                                                 {9, 9, 2100, 2970, 6436, 7491, 25001, CKString(u"A4")}}));
    ASSERT_TRUE(builder.SaveCapabilityCaches());
    MSDeviceCapabilities caps;
    ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
    ASSERT_EQ(caps.GetDefaultMediaReadyMultiSZByteBuffer(nullptr, out), MSDeviceCapabilities::kPrivateSuccess);
    // An entry has 65 characters of 2 bytes, so 130 bytes are one paper and not both.
    ASSERT_EQ(out.size(), 130u) << "one entry";
    // The expected name follows the machine's locale, and the block holds both papers, so the test
    // works under either setting.
    EXPECT_EQ(ReadName(out, 0, 65), CKString(OperatingSystem().UseEnglishPaperSizes() ? u"Letter" : u"A4"));
}

// Saves the groups first, since publishing takes its values from them, and then reads the
// printer's DsDriver key back.
TEST_F(DevCaps, PublishingWritesTheDirectoryValues) {
    SaveAllGroups();
    MSDeviceCapabilities caps;
    ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
    caps.PublishCapabilities();
    uint32_t type = 0, needed = 0;
    uint8_t buffer[600] = {};
    ASSERT_TRUE(Printer::GetPrinterDataExMandatoryWrapper(m_queue, u"DsDriver", u"printMediaReady", &type, buffer,
                                                          sizeof buffer, &needed));
    EXPECT_EQ(type, plat::REG_MULTI_SZ);
    // 130 bytes are one entry of 65 characters, for the single "A4, Plain" the fixture stores.
    EXPECT_EQ(needed, 130u) << "the media-ready list of a printer that is not shared";
    ASSERT_TRUE(Printer::GetPrinterDataExMandatoryWrapper(m_queue, u"DsDriver", u"printStaplingSupported", &type,
                                                          buffer, sizeof buffer, &needed));
    // A yes or no is published as one byte. The call reuses the buffer, and `needed` shows that
    // the 130 bytes from before are not what is measured.
    EXPECT_EQ(needed, 1u);
    EXPECT_EQ(buffer[0], 1);
}

}  // namespace
