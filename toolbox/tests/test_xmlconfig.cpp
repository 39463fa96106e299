// The XML configuration files beside the driver: the common configuration
// (sections, precedence, canonical data), the full-feature-set defaults and
// the custom media types, and the refusal of damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/CommonConfigurationDataManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/CustomMediaTypesSourceManager.h"
#include "toolbox/persist/DefaultsConfigurationManager.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/XMLConfigFileManager.h"

namespace {

namespace fs = std::filesystem;

// KOVRA_TEST_DATA_DIR has to be a string literal given by the build. The order of these two
// constants matters: globals of one source file are initialised from top to bottom, and
// kFixtureFolder is built from kDataDir.
const std::string kDataDir = std::string(KOVRA_TEST_DATA_DIR) + "/xmlconfig";
const CKString kFixtureFolder = CKString::FromUtf8(kDataDir);

// A file that cannot be opened reads as an empty string, with no error raised. Tests that compare
// with a golden file therefore first assert that the golden bytes are not empty or are long
// enough, where a lost fixture could otherwise pass unnoticed.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteBuffer ReadBuffer(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    return ByteBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

ByteBuffer Bytes(const std::string& text) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Creates the parent folders and truncates an existing file, so one test can write the same path
// several times. The stream closes when the function returns, which puts the whole content in
// place before the caller's next line reads it. Binary mode keeps the bytes exactly as given.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A count of zero or less gives an empty string. The tests use it to build documents with one
// element too many, such as 1025 records.
std::string Repeat(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

// A fresh Kovra root, which doubles as the test's own folder.
class XmlConfigTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture object for each test, so files and registry values
    // written by one test are not there for the next. The optional lets the root be created here
    // and dropped in TearDown, ahead of the fixture's own destruction.
    void SetUp() override { m_root.emplace(); }
    void TearDown() override { m_root.reset(); }

    // Dereferences m_root without a check, so it may be called only between SetUp and TearDown.
    fs::path Folder() const { return fs::path(m_root->Path()); }
    CKString FolderText() const { return CKString::FromUtf8(m_root->Path()); }

    // The driver's data folder as this machine's files see it.
    fs::path DriverDataFolder() const {
        // EXPECT is used because ASSERT returns from the function without a value and so cannot
        // compile in one that returns a path. If the mapping fails, the test is marked as failed
        // but goes on with whatever path was filled in.
        std::string linux;
        EXPECT_EQ(plat::MapWindowsPath(PrintDriver::GetKovraDriverDataFilePath().View(), linux), 0u);
        return fs::path(linux);
    }

    // Empty outside the span from SetUp to TearDown.
    std::optional<plat::ScopedKovraRoot> m_root;
};

const CKString kPcl6 = u"Kovra Universal PCL6";
// The registry form of the printer name "Office/Lobby", with a comma in place of the slash. The
// printer sections of the XML file are keyed by this form, not by the name the user sees.
const CKString kLobby = u"Office,Lobby";

// Returns a pointer into the caller's vector, or null when the feature is absent. The pointer is
// valid only as long as the vector is neither changed nor destroyed.
const CommonConfigurationRecord* FindRecord(const std::vector<CommonConfigurationRecord>& records,
                                            const char16_t* feature) {
    for (const CommonConfigurationRecord& r : records)
        if (r.m_featureName == feature) return &r;
    return nullptr;
}

// ====================================================================== common configuration

TEST(CommonConfigurationFile, ReadsSectionsAndRecordsInFileOrder) {
    CommonConfigurationFile file;
    CKString error;
    ASSERT_TRUE(XMLConfigFileManager::ReadCommonConfigurationFile(
        XmlConfigFileReader::JoinPath(kFixtureFolder, u"KCommonConfig.xml"), file, &error))
        << error.ToUtf8();
    // The sizes are asserted, not just expected, because the lines below index into the lists and
    // would read out of bounds if a section were absent.
    ASSERT_EQ(file.m_driverSections.size(), 2u);
    ASSERT_EQ(file.m_printerSections.size(), 1u);

    const CommonConfigurationSection& pcl6 = file.m_driverSections[0];
    EXPECT_EQ(pcl6.m_name, kPcl6);
    ASSERT_EQ(pcl6.m_records.size(), 4u);
    EXPECT_EQ(pcl6.m_records[0].m_featureName, u"Staple");
    EXPECT_EQ(pcl6.m_records[0].m_valueName, u"OneStaple");
    EXPECT_EQ(pcl6.m_records[0].m_enforcement, u"EnforcedDefault");
    EXPECT_FALSE(pcl6.m_records[0].IsMarked());
    // An omitted enforcement attribute is legal and reads as empty text, unlike an omitted name or
    // value, which makes the whole file refused.
    EXPECT_TRUE(pcl6.m_records[2].m_enforcement.IsEmpty());  // "Color" gives no enforcement

    const CommonConfigurationSection& lobby = file.m_printerSections[0];
    EXPECT_EQ(lobby.m_name, kLobby);
    ASSERT_EQ(lobby.m_records.size(), 2u);
    EXPECT_TRUE(lobby.m_records[0].IsMarked());
    // An ampersand inside XML has to be written as a reference, so this shows that values arrive
    // decoded. Only entities declared by the document itself are refused, as the damaged-file
    // cases show.
    EXPECT_EQ(lobby.m_records[1].m_valueName, u"lobby & hall");
}

// Runs one fixture through combinations of driver, printer and the include flag. The driver
// section has 4 records and the printer section 2, and both set "Color", so the merged list has 4
// + 2 - 1 = 5 records, and "Color" carries the printer's value.
TEST(CommonConfigurationFile, PrinterSectionWinsOverDriverSection) {
    struct Case {
        const char16_t* driver;
        const char16_t* printer;
        bool includePrinter;
        // Also decides the expected return value: the call reports false exactly when no record
        // applies.
        size_t count;          // 0: no data
        const char16_t* color;  // the "Color" value, null when absent
    };
    const Case cases[] = {
        {u"Kovra Universal PCL6", u"Office,Lobby", true, 5, u"Monochrome"},
        {u"KOVRA UNIVERSAL PCL6", u"office,lobby", true, 5, u"Monochrome"},  // names without regard to case
        {u"Kovra Universal PCL6", u"Office,Lobby", false, 4, u"Color"},      // the printer's section left out
        {u"Kovra Universal PCL6", u"Office,Hall", true, 4, u"Color"},        // no section for this printer
        {u"Kovra Universal PCL6", u"", true, 4, u"Color"},
        {u"Kovra Other Driver", u"Office,Lobby", true, 2, u"Monochrome"},    // the printer's section alone
        {u"Kovra Other Driver", u"Office,Lobby", false, 0, nullptr},
        {u"Kovra Universal PS", u"Office,Hall", true, 1, nullptr},
        {u"", u"", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.driver).ToUtf8() + " / " + CKString(c.printer).ToUtf8());
        std::vector<CommonConfigurationRecord> records;
        EXPECT_EQ(XMLConfigFileManager::GetCommonConfigurationRecordsInFolder(kFixtureFolder, records, c.driver,
                                                                              c.printer, c.includePrinter),
                  c.count != 0);
        // Stops the test at the first wrong size, so the checks below work on a list of the
        // expected length.
        ASSERT_EQ(records.size(), c.count);
        const CommonConfigurationRecord* color = FindRecord(records, u"Color");
        if (c.color) {
            ASSERT_NE(color, nullptr);
            EXPECT_EQ(color->m_valueName, c.color);
        } else {
            EXPECT_EQ(color, nullptr);
        }
        // Strictly ascending order also proves that no feature occurs twice after the merge.
        // Starting at 1 lets empty and one-element lists pass without computing size() - 1, which
        // would wrap around for an empty list.
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_LT(records[i - 1].m_featureName.Compare(records[i].m_featureName), 0) << "sorted by feature name";
    }

    // The printer's record replaces the driver's whole: value, enforcement and mark.
    std::vector<CommonConfigurationRecord> records;
    ASSERT_TRUE(
        XMLConfigFileManager::GetCommonConfigurationRecordsInFolder(kFixtureFolder, records, kPcl6, kLobby, true));
    const CommonConfigurationRecord* color = FindRecord(records, u"Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->m_enforcement, u"EnforcedSetting");
    EXPECT_TRUE(color->IsMarked());
}

// Fixes the binary form in three steps: the merged fixture must equal the stored bytes, those
// bytes must parse back to the same records, and a single record built by hand must have the
// expected size and beginning. A change to the format or to the order of records shows up here.
TEST(CommonConfigurationData, MatchesTheGoldenBytes) {
    ByteBuffer data;
    ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(kFixtureFolder, data, kPcl6, kLobby, true));
    const ByteBuffer golden = ReadBuffer(kDataDir + "/common_data_golden.bin");
    // Tells a lost golden file apart from a real difference in the serialised data.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(data, golden);

    std::vector<CommonConfigurationRecord> back;
    ASSERT_TRUE(XMLConfigFileManager::ParseCommonConfigurationData(golden, back));
    std::vector<CommonConfigurationRecord> records;
    ASSERT_TRUE(
        XMLConfigFileManager::GetCommonConfigurationRecordsInFolder(kFixtureFolder, records, kPcl6, kLobby, true));
    // Compares whole records in sequence, so the parsed bytes must keep the same order as the
    // merged list and not merely the same content.
    EXPECT_EQ(back, records);

    // The one-record example of the format's description.
    CommonConfigurationRecord color;
    color.m_featureName = u"Color";
    color.m_valueName = u"Monochrome";
    color.m_enforcement = u"EnforcedSetting";
    color.m_flags = CommonConfigurationRecord::kFlagMarked;
    ByteBuffer one;
    XMLConfigFileManager::SerializeCommonConfigurationRecords({color}, one);
    const uint8_t head[] = {0x4B, 0x43, 0x43, 0x44, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0,
                            'C',  0,    'o',  0,    'l', 0, 'o', 0, 'r', 0, 10, 0, 0, 0, 'M', 0};
    // The 12-byte header is followed by a 4-byte number and three strings, each a 4-byte unit
    // count and two bytes per unit. "Color" has 5 units, "Monochrome" 10 and "EnforcedSetting" 15,
    // so the total is 12 + 4 + 14 + 24 + 34 = 88 bytes. It is asserted first because the
    // comparison below reads the beginning of the buffer without a bounds check.
    ASSERT_EQ(one.size(), 12u + 4 + (4 + 10) + (4 + 20) + (4 + 30));
    EXPECT_TRUE(std::equal(head, head + sizeof head, one.data()));
}

// The serialised data must depend on the meaning of the configuration alone, because its hash is
// used here to tell whether two configurations differ. The first half changes only the layout of
// the file and expects equal bytes; the second changes one value and expects another hash.
TEST_F(XmlConfigTest, SameConfigurationGivesSameBytesWhateverTheFileLayout) {
    // Other order of sections, records and attributes, other case of the
    // names, no white space, "1" for "true" and an empty enforcement.
    WriteBytes(Folder() / "KCommonConfig.xml", ReadBytes(kDataDir + "/KCommonConfig_reordered.xml"));
    ByteBuffer reordered, original;
    ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(FolderText(), reordered, kPcl6, kLobby, true));
    ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(kFixtureFolder, original, kPcl6, kLobby, true));
    EXPECT_EQ(reordered, original);
    EXPECT_EQ(Hash32::GetHash32(reordered), Hash32::GetHash32(original));

    // Another value is another configuration.
    std::string changed = ReadBytes(kDataDir + "/KCommonConfig.xml");
    // The 9 is the length of "OneStaple". Only the first occurrence is replaced, which is the
    // first record of the PCL6 section. If the fixture no longer held that word, find would return
    // npos and replace would throw std::out_of_range.
    changed.replace(changed.find("OneStaple"), 9, "None");
    WriteBytes(Folder() / "KCommonConfig.xml", changed);
    ByteBuffer other;
    ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(FolderText(), other, kPcl6, kLobby, true));
    EXPECT_NE(Hash32::GetHash32(other), Hash32::GetHash32(original));
}

// Covers the calls that take no folder argument. They have to look in the driver's data folder and
// give the same golden bytes as the variant that is told where to look.
TEST_F(XmlConfigTest, DriverDataFolderIsTheDefaultPlace) {
    ByteBuffer data;
    EXPECT_FALSE(XMLConfigFileManager::GetCommonConfigurationData(data, kPcl6, kLobby, true));  // no file yet
    EXPECT_TRUE(data.empty());

    WriteBytes(DriverDataFolder() / "KCommonConfig.xml", ReadBytes(kDataDir + "/KCommonConfig.xml"));
    ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationData(data, kPcl6, kLobby, true));
    EXPECT_EQ(data, ReadBuffer(kDataDir + "/common_data_golden.bin"));

    // A damaged file afterwards: nothing applies, the buffer is emptied.
    WriteBytes(DriverDataFolder() / "KCommonConfig.xml", "<CommonConfiguration version=\"1\"><Driver");
    // The buffer still holds the golden bytes of the successful call, so finding it empty shows
    // that a failed call clears old content. It also shows that the file is read anew: a
    // remembered earlier result would still succeed here.
    EXPECT_FALSE(XMLConfigFileManager::GetCommonConfigurationData(data, kPcl6, kLobby, true));
    EXPECT_TRUE(data.empty());
}

// Works in two parts. First the settings found through the manager are compared with those read
// straight from the fixture folder; then the per-printer registry mark is set, read and reset,
// from this thread and from others.
TEST_F(XmlConfigTest, CommonConfigurationOfAPrinterAndItsNewDataMark) {
    // Starts with one record so that the failing call has something to clear.
    std::vector<CommonConfigurationRecord> settings(1);
    EXPECT_FALSE(CommonConfigurationDataManager::GetCommonConfigurationSettings(settings, kPcl6, u"Office/Lobby",
                                                                                 true));
    EXPECT_TRUE(settings.empty());
    WriteBytes(DriverDataFolder() / "KCommonConfig.xml", ReadBytes(kDataDir + "/KCommonConfig.xml"));
    // The printer's name is keyed as the registry knows it.
    const CKString printer = u"Office/Lobby";
    // The manager is given "Office/Lobby" while the file knows "Office,Lobby". The lookups below
    // find the printer's section only if the manager makes this conversion itself.
    ASSERT_EQ(KovraUtilities::ConvertPrinterNameToRegistryKey(printer), kLobby);
    std::vector<CommonConfigurationRecord> expected;
    for (bool withPrinter : {true, false}) {
        ASSERT_TRUE(XMLConfigFileManager::GetCommonConfigurationRecordsInFolder(kFixtureFolder, expected, kPcl6,
                                                                                kLobby, withPrinter));
        ASSERT_TRUE(
            CommonConfigurationDataManager::GetCommonConfigurationSettings(settings, kPcl6, printer, withPrinter));
        EXPECT_EQ(settings, expected) << withPrinter;
    }
    // An empty driver name gives no settings even though the printer's section exists. An unknown
    // but non-empty driver name differs: the record lookup then still returns the printer's
    // section.
    EXPECT_FALSE(CommonConfigurationDataManager::GetCommonConfigurationSettings(settings, CKString(), printer, true));

    // The mark of new data, set by whoever deploys it.
    EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby));
    // Resetting where there is nothing to reset counts as success, because the mark is already
    // off.
    EXPECT_TRUE(CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(kLobby));  // no key yet
    // Plays the part of the deploying side by writing the mark directly. The root key, the base
    // path and the value name must match what the manager reads, so the name comes from the
    // manager's own constant.
    RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, User::GetUserBasePathFromRegistry(true) + kLobby,
                                   plat::KEY_WRITE)
        .SetLongValue(CommonConfigurationDataManager::kNewDataValueName, 1);
    EXPECT_TRUE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby));
    // The mark belongs to one printer; setting it for Lobby must not show at another name.
    EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(u"Other"));
    EXPECT_TRUE(CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(kLobby));
    EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby));
    // A second reset in a row succeeds too, so callers need not ask first whether the mark is set.
    EXPECT_TRUE(CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(kLobby));
    // A mark set or cleared by another thread (its own registry connection,
    // as another process's) after repeated reads is seen at the next one.
    const auto inOtherThread = [](auto&& work) { std::thread(work).join(); };
    // The mark is off when the loop starts and the values alternate, so the state before each
    // write is the opposite of the value about to be written. In the first round mark is 1 and the
    // reads before it expect false; in the second mark is 0 and they expect true.
    for (int32_t mark : {1, 0, 1}) {
        // Reads twice so that a value remembered by this thread would be in use before the other
        // thread changes it.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby), mark == 0);
        inOtherThread([&] {
            RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, User::GetUserBasePathFromRegistry(true) + kLobby,
                                           plat::KEY_WRITE)
                .SetLongValue(CommonConfigurationDataManager::kNewDataValueName, mark);
        });
        EXPECT_EQ(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby), mark != 0) << mark;
        EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(u"Other")) << mark;
    }
    // The loop ends with the mark set, so this reset has something to clear.
    EXPECT_TRUE(CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(kLobby));
    EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(kLobby));
    // Only a printer's own key: no empty or nested names.
    EXPECT_FALSE(CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(CKString()));
    // A backslash separates keys in a registry path, so this name would lead out of the printer's
    // own place. The reset reports failure, unlike the reset of a valid name without a key.
    EXPECT_FALSE(CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(u"..\\Lobby"));
}

// Refusal is all or nothing: one bad element discards the whole document, including sections that
// were read correctly before it. Most cases wrap a change in the head and tail that are shown to
// parse at the end, so the change itself must be the cause.
TEST(CommonConfigurationFile, DamagedFilesAreRefusedWhole) {
    const std::string head = "<?xml version=\"1.0\"?><CommonConfiguration version=\"1\">";
    const std::string tail = "</CommonConfiguration>";
    const std::string good = "<Driver name=\"D\"><Feature name=\"Staple\" value=\"None\"/></Driver>";
    struct Case {
        const char* what;
        std::string text;
    };
    // The truncated case keeps 30 characters of the good section: 17 for the Driver tag and 13 for
    // "<Feature name", so it ends before the attribute's value. Driver "D" followed by "d", and
    // printer "P" followed by "p", count as duplicates because section names are compared without
    // regard to case. The tab is written as a character reference because an XML parser turns a
    // literal tab in an attribute into a space. The declared entity would expand to a valid value,
    // so its declaration alone has to cause the refusal.
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "Staple=None"},
        {"truncated", head + good.substr(0, 30)},
        {"another document element", "<Configuration version=\"1\">" + good + "</Configuration>"},
        {"no version", "<CommonConfiguration>" + good + tail},
        {"another version", "<CommonConfiguration version=\"2\">" + good + tail},
        {"unknown section", head + good + "<Queue name=\"Q\"/>" + tail},
        {"unknown record", head + "<Driver name=\"D\"><Setting name=\"S\" value=\"V\"/></Driver>" + tail},
        {"text in the document", head + good + "stray text" + tail},
        {"driver without name", head + "<Driver><Feature name=\"Staple\" value=\"None\"/></Driver>" + tail},
        {"printer without key", head + "<Printer name=\"P\"/>" + tail},
        {"record without name", head + "<Driver name=\"D\"><Feature value=\"None\"/></Driver>" + tail},
        {"record without value", head + "<Driver name=\"D\"><Feature name=\"Staple\"/></Driver>" + tail},
        {"feature twice in a section",
         head + "<Driver name=\"D\"><Feature name=\"Staple\" value=\"None\"/><Feature name=\"Staple\" "
                "value=\"OneStaple\"/></Driver>" +
             tail},
        {"driver twice", head + good + "<Driver name=\"d\"/>" + tail},
        {"printer twice", head + "<Printer key=\"P\"/><Printer key=\"p\"/>" + tail},
        {"bad mark", head + "<Driver name=\"D\"><Feature name=\"Staple\" value=\"None\" marked=\"yes\"/></Driver>" +
                         tail},
        {"control character in a name",
         head + "<Driver name=\"D\"><Feature name=\"Sta&#9;ple\" value=\"None\"/></Driver>" + tail},
        {"name too long", head + "<Driver name=\"" + std::string(257, 'x') + "\"/>" + tail},
        {"value too long",
         head + "<Driver name=\"D\"><Feature name=\"F\" value=\"" + std::string(2049, 'v') + "\"/></Driver>" + tail},
        {"too many records",
         head + "<Driver name=\"D\">" + Repeat("<Feature name=\"F\" value=\"V\"/>", 1025) + "</Driver>" + tail},
        {"too many sections", head + Repeat("<Printer key=\"P\"/>", 1025) + tail},
        {"entity declaration",
         "<!DOCTYPE CommonConfiguration [<!ENTITY e \"None\">]>" + head +
             "<Driver name=\"D\"><Feature name=\"Staple\" value=\"&e;\"/></Driver>" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonConfigurationFile file;
        // A section left from earlier use must not survive a refusal, or a caller that ignored the
        // result would apply old settings.
        file.m_driverSections.push_back({u"stale", {}});
        CKString error;
        EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationFile(Bytes(c.text), file, &error));
        EXPECT_TRUE(file.m_driverSections.empty() && file.m_printerSections.empty());
        EXPECT_FALSE(error.IsEmpty());
    }

    // The well-formed frame of these cases reads.
    CommonConfigurationFile file;
    // The error argument is left out here, so a caller that needs no reason can omit it.
    EXPECT_TRUE(XMLConfigFileManager::ParseCommonConfigurationFile(Bytes(head + good + tail), file));
    EXPECT_EQ(file.m_driverSections.size(), 1u);
}

// Three ways of having no usable file: absent, a folder under the file's name, and too large. Each
// must give false and no data.
TEST_F(XmlConfigTest, MissingOrDamagedFileGivesNoData) {
    // Filled with three bytes so that the check for emptiness proves the buffer was cleared and
    // not just left alone.
    ByteBuffer data(3, 0xEE);
    EXPECT_FALSE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(FolderText(), data, kPcl6, kLobby, true));
    EXPECT_TRUE(data.empty());

    // A folder where the file should be, and a file over the size bound.
    fs::create_directories(Folder() / "KCommonConfig.xml");
    EXPECT_FALSE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(FolderText(), data, kPcl6, kLobby, true));
    // The folder has to go before the next step, since a file cannot be created under a name that
    // a folder holds. fs::remove deletes only an empty folder, which this one is.
    fs::remove(Folder() / "KCommonConfig.xml");
    // The filler alone is as long as the maximum, so the markup around it takes the file over the
    // bound. The document is otherwise well formed and has a section for the requested driver, so
    // only its size can be the reason for refusing it.
    const std::string big = "<CommonConfiguration version=\"1\"><!--" +
                            std::string(XMLConfigFileManager::kMaximumFileSize, 'x') +
                            "--><Driver name=\"Kovra Universal PCL6\"><Feature name=\"F\" value=\"V\"/></Driver>"
                            "</CommonConfiguration>";
    WriteBytes(Folder() / "KCommonConfig.xml", big);
    CommonConfigurationFile file;
    CKString error;
    EXPECT_FALSE(XMLConfigFileManager::ReadCommonConfigurationFile(FolderText() + u"/KCommonConfig.xml", file, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(XMLConfigFileManager::GetCommonConfigurationDataInFolder(FolderText(), data, kPcl6, kLobby, true));
    EXPECT_TRUE(data.empty());
}

// Damages the golden bytes in one respect at a time: length, header, counts, characters and order
// of records. The parser must refuse each form and must not read beyond the data it is given.
TEST(CommonConfigurationData, DamagedDataIsRefused) {
    const ByteBuffer golden = ReadBuffer(kDataDir + "/common_data_golden.bin");
    // Makes sure the golden data extends past its 12-byte header, so that the prefix loop also
    // cuts inside the records and does not pass by doing nothing.
    ASSERT_GT(golden.size(), 12u);
    std::vector<CommonConfigurationRecord> out;
    // Every shorter prefix and every longer form.
    for (size_t n = 0; n < golden.size(); ++n) {
        ByteBuffer prefix(golden.data(), n);
        EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(prefix, out)) << n;
        EXPECT_TRUE(out.empty());
    }
    ByteBuffer longer = golden;
    // Even one extra byte after the last record is refused; the data has to be used up exactly.
    longer.appendByte(0);
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(longer, out));

    // Copies the golden data on each call, so the patches do not add up and each check sees a
    // single change. There is no range check: offset plus the number of bytes must stay within the
    // golden data.
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        ByteBuffer b = golden;
        for (size_t i = 0; i < bytes.size(); ++i) b.getLpbyte()[offset + i] = bytes[i];
        return b;
    };
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(patched(0, {'X'}), out));           // magic
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(patched(4, {2}), out));             // version
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(patched(8, {0xFF, 0xFF, 0xFF, 0x7F}), out));
    // Offset 16 is the unit count in front of the first name, which itself begins at 12 + 4 + 4 =
    // 20. The count becomes 0xFFFFFFFF, far more than the data holds, so the parser has to compare
    // it with the remaining bytes before it reads.
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), out));
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(patched(20, {0, 0}), out));         // NUL unit

    // Records out of the canonical order.
    std::vector<CommonConfigurationRecord> records(2);
    records[0].m_featureName = u"B";
    records[1].m_featureName = u"A";
    ByteBuffer sorted;
    XMLConfigFileManager::SerializeCommonConfigurationRecords(records, sorted);
    ASSERT_TRUE(XMLConfigFileManager::ParseCommonConfigurationData(sorted, out));
    EXPECT_EQ(out[0].m_featureName, u"A");
    // Swap the two single-unit names in place: "A" then "B" becomes "B" then "A".
    ByteBuffer unsorted = sorted;
    // The first name starts at 12 + 4 + 4 = 20. The second follows after the 2 bytes of "A", the
    // 4-byte counts of the empty value and enforcement, the next record's leading 4 bytes and its
    // 4-byte name count: 20 + 2 + 16 = 38.
    const size_t firstName = 12 + 4 + 4, secondName = firstName + 2 + 4 + 4 + 4 + 4;
    // Swapping the low bytes is enough, since the high byte of both letters is zero. All lengths
    // stay correct, so the order of the records is the only thing left to refuse.
    std::swap(unsorted.getLpbyte()[firstName], unsorted.getLpbyte()[secondName]);
    EXPECT_FALSE(XMLConfigFileManager::ParseCommonConfigurationData(unsorted, out));
}

// ====================================================================== full-feature-set defaults

TEST(FullFeatureSetDefaults, ChoosesTheMostSpecificEntry) {
    std::vector<FullFeatureSetDefaultsEntry> entries;
    CKString error;
    ASSERT_TRUE(DefaultsConfigurationManager::ReadDefaultsFile(
        XmlConfigFileReader::JoinPath(kFixtureFolder, u"KDefaultsConfig.xml"), entries, &error))
        << error.ToUtf8();
    ASSERT_EQ(entries.size(), 6u);

    struct Case {
        const char16_t* model;
        const char16_t* driver;
        const char16_t* printer;
        int expected;  // entry index, -1 none
    };
    // For the same model, an unknown driver and printer give entry 0, the known driver alone entry
    // 1, the known printer alone entry 2, and both together entry 3. The model has to match in
    // full: neither the shorter "Kovra M4150" nor the name with a trailing space finds anything.
    const Case cases[] = {
        {u"Kovra M4150 PCL6", u"Other Driver", u"Other", 0},
        {u"kovra m4150 pcl6", u"", u"", 0},
        {u"Kovra M4150 PCL6", u"Kovra Universal PCL6", u"Other", 1},
        {u"Kovra M4150 PCL6", u"Other Driver", u"Lobby", 2},
        {u"Kovra M4150 PCL6", u"kovra universal pcl6", u"LOBBY", 3},
        {u"Kovra M4150", u"Kovra Universal PCL6", u"Lobby", -1},
        {u"Kovra M4150 PCL6 ", u"", u"", -1},
        {u"", u"", u"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.model).ToUtf8() + " / " + CKString(c.driver).ToUtf8() + " / " +
                     CKString(c.printer).ToUtf8());
        // The result points into the entries vector, so comparing addresses identifies the very
        // entry chosen, even where two entries carry equal content. The vector must stay unchanged
        // while the pointer is in use.
        const FullFeatureSetDefaultsEntry* chosen =
            DefaultsConfigurationManager::ChooseEntry(entries, c.model, c.driver, c.printer);
        if (c.expected < 0)
            EXPECT_EQ(chosen, nullptr);
        else
            EXPECT_EQ(chosen, &entries[c.expected]);
    }
}

// Follows an entry from the file to usable bytes: the entry is chosen, its base64 decoded and the
// result checked to be an attribute container. A failure at any of these steps gives false and an
// empty buffer.
TEST(FullFeatureSetDefaults, GivesTheContainerBytesAndRefusesDamagedEntries) {
    const ByteBuffer golden = ReadBuffer(std::string(KOVRA_TEST_DATA_DIR) + "/persistentattributes_golden.bin");
    ASSERT_FALSE(golden.empty());
    ByteBuffer out;
    // The base64 of the first entry is spread over indented lines.
    ASSERT_TRUE(DefaultsConfigurationManager::GetFullFeatureSetDefaultsInFolder(kFixtureFolder, u"Kovra M4150 PCL6",
                                                                                u"Other", u"Other", out));
    EXPECT_EQ(out, golden);
    // This combination selects the entry narrowed by both driver and printer, where the call above
    // falls back to the one for the model alone. Both hold the same container.
    ASSERT_TRUE(DefaultsConfigurationManager::GetFullFeatureSetDefaultsInFolder(
        kFixtureFolder, u"Kovra M4150 PCL6", u"Kovra Universal PCL6", u"Lobby", out));
    EXPECT_EQ(out, golden);
    AttributeBytesRawList doc;
    // Goes one step beyond equal bytes by opening the decoded container and reading a list from
    // it.
    EXPECT_TRUE(PersistentAttributes(out, false, nullptr).GetAttributeBytesListForNameSpace(1, doc));

    // The first two models have entries in the same file that served the good ones above. A bad
    // content therefore spoils only its own entry, while a structural error makes the whole file
    // refused.
    const char16_t* refused[] = {
        u"Kovra M4150 PS",   // base64, but no attribute container
        u"Kovra M4150 XPS",  // not base64
        u"Kovra M9999 PCL6",  // no entry
    };
    for (const char16_t* model : refused) {
        SCOPED_TRACE(CKString(model).ToUtf8());
        ByteBuffer bytes(4, 0xEE);
        EXPECT_FALSE(DefaultsConfigurationManager::GetFullFeatureSetDefaultsInFolder(kFixtureFolder, model, u"D",
                                                                                    u"P", bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

// The same lookup without a folder argument: it fails while the driver's data folder has no file
// and gives the golden container once the file is there.
TEST_F(XmlConfigTest, DefaultsFileInTheDriverDataFolder) {
    ByteBuffer out;
    EXPECT_FALSE(DefaultsConfigurationManager::GetFullFeatureSetDefaults(u"Kovra M4150 PCL6", kPcl6, u"Lobby", out));
    WriteBytes(DriverDataFolder() / "KDefaultsConfig.xml", ReadBytes(kDataDir + "/KDefaultsConfig.xml"));
    EXPECT_TRUE(DefaultsConfigurationManager::GetFullFeatureSetDefaults(u"Kovra M4150 PCL6", kPcl6, u"Lobby", out));
    EXPECT_EQ(out, ReadBuffer(std::string(KOVRA_TEST_DATA_DIR) + "/persistentattributes_golden.bin"));
    // The file now lies in the driver's data folder but not in this one. The variant with a folder
    // must not fall back to the default place.
    EXPECT_FALSE(DefaultsConfigurationManager::GetFullFeatureSetDefaultsInFolder(FolderText(), u"Kovra M4150 PCL6",
                                                                                kPcl6, u"Lobby", out));
}

// Covers the structure of the file only. Whether the text of an entry decodes to a container is
// decided later, by DecodeEntry.
TEST(FullFeatureSetDefaults, DamagedFilesAreRefusedWhole) {
    const std::string head = "<DefaultsConfiguration version=\"1\">";
    const std::string tail = "</DefaultsConfiguration>";
    const std::string entry = "<Defaults model=\"M\">S1AB</Defaults>";
    struct Case {
        const char* what;
        std::string text;
    };
    // An empty driver attribute is an error, while leaving the attribute out means that the entry
    // is not narrowed by driver. "M" and "m" name the same model, and "D" and "d" the same driver,
    // so such pairs count as the same entry given twice.
    const Case cases[] = {
        {"not XML", "S1AB"},
        {"another document element", "<Defaults version=\"1\">" + entry + "</Defaults>"},
        {"another version", "<DefaultsConfiguration version=\"1.1\">" + entry + tail},
        {"unknown element", head + entry + "<Default model=\"N\">S1AB</Default>" + tail},
        {"no model", head + "<Defaults>S1AB</Defaults>" + tail},
        {"empty driver", head + "<Defaults model=\"M\" driver=\"\">S1AB</Defaults>" + tail},
        {"no bytes", head + "<Defaults model=\"M\">  </Defaults>" + tail},
        {"elements in an entry", head + "<Defaults model=\"M\">S1AB<b/></Defaults>" + tail},
        {"same entry twice", head + entry + "<Defaults model=\"m\">S1AB</Defaults>" + tail},
        {"same narrowed entry twice", head + "<Defaults model=\"M\" driver=\"D\">S1AB</Defaults>" +
                                          "<Defaults model=\"M\" driver=\"d\">S1AB</Defaults>" + tail},
        {"model too long", head + "<Defaults model=\"" + std::string(257, 'M') + "\">S1AB</Defaults>" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds one entry beforehand so that the check below shows it being removed.
        std::vector<FullFeatureSetDefaultsEntry> entries(1);
        CKString error;
        EXPECT_FALSE(DefaultsConfigurationManager::ParseDefaultsFile(Bytes(c.text), entries, &error));
        EXPECT_TRUE(entries.empty());
        EXPECT_FALSE(error.IsEmpty());
    }
    std::string many = head;
    // Each model name is different, M0 to M4096, so the duplicate check cannot be what refuses the
    // file; only the number of entries, 4097, can.
    for (int i = 0; i < 4097; ++i) many += "<Defaults model=\"M" + std::to_string(i) + "\">S1AB</Defaults>";
    std::vector<FullFeatureSetDefaultsEntry> entries;
    EXPECT_FALSE(DefaultsConfigurationManager::ParseDefaultsFile(Bytes(many + tail), entries));
    EXPECT_TRUE(DefaultsConfigurationManager::ParseDefaultsFile(Bytes(head + entry + tail), entries));
    ASSERT_EQ(entries.size(), 1u);
    ByteBuffer out;
    // Parsing accepted this text, yet decoding refuses it. A successful ParseDefaultsFile
    // therefore does not promise usable bytes, and callers have to check the result of DecodeEntry
    // too.
    EXPECT_FALSE(DefaultsConfigurationManager::DecodeEntry(entries[0], out));  // "S1AB" is only a header's start
}

// ====================================================================== custom media types

TEST(CustomMediaTypes, ReadsTypesVisibleSubsetAndRetainFlags) {
    CustomMediaTypesSourceManager manager(u"KCustomMediaTypes.xml", kFixtureFolder);
    // The outcome of reading is already settled when the constructor returns; there is no separate
    // load step to call first.
    ASSERT_TRUE(manager.IsUsable()) << manager.GetLastError().ToUtf8();
    EXPECT_TRUE(manager.GetLastError().IsEmpty());
    EXPECT_EQ(manager.GetSource(), u"KCustomMediaTypes.xml");

    struct Expected {
        const char16_t* name;
        const char16_t* display;
        bool visible;
        bool retain;
    };
    const Expected expected[] = {
        {u"letterhead-blue", u"Letterhead (blue)", true, true},
        {u"labels-old", u"Labels (old stock)", false, false},
        {u"cardstock-ivory", u"Card stock, ivory", true, false},
        {u"archive-grey", u"Archive \u2013 grey", false, true},
        {u"transparency-x", u"Transparency X", true, true},
    };
    ASSERT_TRUE(manager.HasCustomMediaTypes());
    // Asserted because the loop below indexes both the manager's list and the table with a fixed
    // count of five.
    ASSERT_EQ(manager.GetNumberOfCustomTypes(), 5u);
    // Collects the visible rows of the table while the full list is checked, so the expected
    // subset needs no second table. Here it ends up with rows 0, 2 and 4.
    std::vector<const Expected*> visible;
    for (size_t i = 0; i < 5; ++i) {
        const CustomMediaType& type = manager.GetCustomMediaTypes()[i];
        EXPECT_EQ(type.m_name, expected[i].name);
        EXPECT_EQ(type.m_displayText, expected[i].display);
        EXPECT_EQ(type.m_visible, expected[i].visible) << i;
        EXPECT_EQ(type.m_retain, expected[i].retain) << i;
        if (expected[i].visible) visible.push_back(&expected[i]);
    }
    ASSERT_TRUE(manager.HasCustomMediaTypesVisible());
    // Has to hold before the loop, which indexes the manager's visible list by the size of the
    // expected one.
    ASSERT_EQ(manager.GetNumberOfCustomTypesVisible(), visible.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_EQ(manager.GetCustomMediaTypesVisible()[i].m_name, visible[i]->name);
        EXPECT_EQ(manager.GetCustomMediaTypesVisible()[i].m_displayText, visible[i]->display);
    }
}

// Goes through the ways a source can be written: an absolute path in Linux or Windows form, a bare
// file name beside a given base folder, and a bare name with no base, which is looked up in the
// driver's data folder.
TEST_F(XmlConfigTest, CustomMediaTypesSourceForms) {
    const std::string fixture = ReadBytes(kDataDir + "/KCustomMediaTypes.xml");
    WriteBytes(Folder() / "media" / "types.xml", fixture);
    WriteBytes(DriverDataFolder() / "KCustomMediaTypes.xml", fixture);
    WriteBytes(Folder() / "hidden.xml",
               "<CustomMediaTypes version=\"1\"><MediaType name=\"a\" display=\"A\" visible=\"false\"/>"
               "</CustomMediaTypes>");
    WriteBytes(Folder() / "none.xml", "<CustomMediaTypes version=\"1\"/>");
    std::string linuxRoot = m_root->Path();
    std::u16string windowsRoot;
    // Gives the Windows form of the same file, so that the first two cases must lead to identical
    // results.
    ASSERT_EQ(plat::MapLinuxPath(linuxRoot + "/media/types.xml", windowsRoot), 0u);

    struct Case {
        CKString source;
        CKString base;
        bool usable;
        uint32_t count;
        uint32_t visible;
    };
    // Blanks around a name are trimmed, but a source of blanks alone is refused. "media/types.xml"
    // does exist below the base folder, so its refusal is due to the form of the path and not to
    // an absent file. An empty list is usable with a count of 0, which sets it apart from a list
    // that could not be read.
    const Case cases[] = {
        {CKString::FromUtf8(linuxRoot + "/media/types.xml"), CKString(), true, 5, 3},
        {CKString(std::u16string_view(windowsRoot)), CKString(), true, 5, 3},
        {u"  KCustomMediaTypes.xml ", CKString(), true, 5, 3},  // the driver's data folder
        {u"hidden.xml", FolderText(), true, 1, 0},
        {u"none.xml", FolderText(), true, 0, 0},                // a well-formed empty list
        {u"missing.xml", FolderText(), false, 0, 0},
        {u"media/types.xml", FolderText(), false, 0, 0},        // relative paths are refused
        {u"media\\types.xml", FolderText(), false, 0, 0},
        {u"..", FolderText(), false, 0, 0},
        {u"   ", FolderText(), false, 0, 0},
        {u"", FolderText(), false, 0, 0},
        {u"media", FolderText(), false, 0, 0},                  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.ToUtf8());
        CustomMediaTypesSourceManager manager(c.source, c.base);
        EXPECT_EQ(manager.IsUsable(), c.usable) << manager.GetLastError().ToUtf8();
        // An error text is present exactly when the source is not usable, so either of the two can
        // be tested.
        EXPECT_EQ(manager.GetLastError().IsEmpty(), c.usable);
        if (!c.usable) {
            // Every reason names what failed to read.
            EXPECT_EQ(manager.GetLastError().ToUtf8().rfind("custom media types: ", 0), 0u);
        }
        // A source that is not usable still answers these calls, with zero types, so callers may
        // ask for the counts without checking IsUsable first.
        EXPECT_EQ(manager.GetNumberOfCustomTypes(), c.count);
        EXPECT_EQ(manager.HasCustomMediaTypes(), c.count != 0);
        EXPECT_EQ(manager.GetNumberOfCustomTypesVisible(), c.visible);
        EXPECT_EQ(manager.HasCustomMediaTypesVisible(), c.visible != 0);
    }
}

// As with the other two formats, a single bad element refuses the list as a whole. Visible and
// retain may be left out, as the good element shows, but a flag that is present must have a valid
// value.
TEST(CustomMediaTypes, DamagedListsAreRefusedWhole) {
    const std::string head = "<CustomMediaTypes version=\"1\">";
    const std::string tail = "</CustomMediaTypes>";
    const std::string good = "<MediaType name=\"a\" display=\"A\"/>";
    struct Case {
        const char* what;
        std::string text;
    };
    // The bar is refused in the name as well as in the display text. The line break is written as
    // a character reference, since a literal one in an attribute would reach the reader as a
    // space. The repeated name is refused although its display text differs, so the name alone
    // identifies a type.
    const Case cases[] = {
        {"not XML", "a|A"},
        {"truncated", head + "<MediaType name=\"a\" disp"},
        {"another version", "<CustomMediaTypes version=\"0\">" + good + tail},
        {"unknown element", head + good + "<Media name=\"b\" display=\"B\"/>" + tail},
        {"no name", head + "<MediaType display=\"A\"/>" + tail},
        {"no display text", head + "<MediaType name=\"a\"/>" + tail},
        {"blank name", head + "<MediaType name=\"  \" display=\"A\"/>" + tail},
        {"bar in the name", head + "<MediaType name=\"a|b\" display=\"A\"/>" + tail},
        {"bar in the display text", head + "<MediaType name=\"a\" display=\"A|B\"/>" + tail},
        {"line break in the display text", head + "<MediaType name=\"a\" display=\"A&#10;B\"/>" + tail},
        {"same name twice", head + good + "<MediaType name=\"a\" display=\"Other\"/>" + tail},
        {"bad visible flag", head + "<MediaType name=\"a\" display=\"A\" visible=\"no\"/>" + tail},
        {"bad retain flag", head + "<MediaType name=\"a\" display=\"A\" retain=\"\"/>" + tail},
        {"name too long", head + "<MediaType name=\"" + std::string(256, 'n') + "\" display=\"A\"/>" + tail},
        {"text in the list", head + good + "b|B" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with one type so that a refusal has something to clear.
        std::vector<CustomMediaType> types(1);
        CKString error;
        EXPECT_FALSE(CustomMediaTypesSourceManager::ParseCustomMediaTypes(Bytes(c.text), types, &error));
        EXPECT_TRUE(types.empty());
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // for a prefix. The prefix tells a reader of the message which file could not be read.
        EXPECT_EQ(error.ToUtf8().rfind("custom media types: ", 0), 0u) << error.ToUtf8();
    }
    std::string many = head;
    // The names t0 to t1024 are all different, so the number of types, 1025, is the only reason
    // left for refusing the list.
    for (int i = 0; i < 1025; ++i) many += "<MediaType name=\"t" + std::to_string(i) + "\" display=\"T\"/>";
    std::vector<CustomMediaType> types;
    EXPECT_FALSE(CustomMediaTypesSourceManager::ParseCustomMediaTypes(Bytes(many + tail), types));
    // Reuses the vector of the refused call and must end with exactly the one type of the good
    // list.
    EXPECT_TRUE(CustomMediaTypesSourceManager::ParseCustomMediaTypes(Bytes(head + good + tail), types));
    EXPECT_EQ(types.size(), 1u);
}

}  // namespace
