// Version profile, locale, file services and version blocks.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/os/FileVersion.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/OsVersion.h"
#include "platform/paths/Paths.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

using EnvVar = plat::ScopedEnvironmentVariable;

// A failed mapping is recorded but does not stop the test, because the ASSERT macros cannot be
// used in a function that returns a value.
std::string Linux(const std::u16string& windows) {
    std::string out;
    EXPECT_EQ(ERROR_SUCCESS, MapWindowsPath(windows, out));
    return out;
}

// The stream is a temporary, closed at the end of the statement, so the file is written out when
// the function returns.
void WriteFile(const std::string& path, const char* text = "x") { std::ofstream(path) << text; }

// lstat looks at the entry itself, so a link counts as existing even when its target is missing.
// The tests on links depend on this.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(OsVersion, DefaultAndProfiles) {
    EnvVar clear("KOVRA_OS_VERSION", nullptr);
    const OsVersionInfo d = GetOsVersion();
    EXPECT_EQ(10u, d.majorVersion);
    EXPECT_EQ(0u, d.minorVersion);
    EXPECT_EQ(VER_NT_WORKSTATION, d.productType);
    EXPECT_EQ(PROCESSOR_ARCHITECTURE_AMD64, d.processorArchitecture);

    {
        // The fields are version, product type, architecture and service pack, parted by
        // semicolons. The service pack's text also supplies its major number, here 1.
        EnvVar server("KOVRA_OS_VERSION", "6.1.7601;server;x86;Service Pack 1");
        const OsVersionInfo v = GetOsVersion();
        EXPECT_EQ(6u, v.majorVersion);
        EXPECT_EQ(1u, v.minorVersion);
        EXPECT_EQ(7601u, v.buildNumber);
        EXPECT_EQ(VER_NT_SERVER, v.productType);
        EXPECT_EQ(PROCESSOR_ARCHITECTURE_INTEL, v.processorArchitecture);
        EXPECT_EQ(u"Service Pack 1", v.servicePack);
        EXPECT_EQ(1, v.servicePackMajor);
    }
    for (const char* bad : {"", "6", "x.1", "6.1.2.3", "6.1;server;x64;sp;extra", "6.-1"}) {
        EnvVar broken("KOVRA_OS_VERSION", bad);
        EXPECT_EQ(10u, GetOsVersion().majorVersion) << bad;
    }
    OsVersionInfo xp;
    xp.majorVersion = 5;
    xp.minorVersion = 1;
    // A profile set in code stays in force until it is reset. Without the reset below, later tests
    // in this process would see version 5.
    SetOsVersionProfile(xp);
    EXPECT_EQ(5u, GetOsVersion().majorVersion);
    ResetOsVersionProfile();
    EXPECT_EQ(10u, GetOsVersion().majorVersion);
}

TEST(Locale, FromTheEnvironment) {
    // These variables take precedence over LANG, so they are cleared to let the table test LANG
    // alone.
    EnvVar all("LC_ALL", nullptr);
    EnvVar messages("LC_MESSAGES", nullptr);
    EnvVar paper("LC_PAPER", nullptr);
    EnvVar measure("LC_MEASUREMENT", nullptr);
    const struct {
        const char* lang;
        // The low 10 bits are the language and the bits above them the sub-language: 0x0C0C is
        // language 0x0C with sub-language 3, and 0x1009 is language 9 with sub-language 4.
        uint16_t langId;
        const char16_t* country;  // null: none
        // Measurement and paper size are separate answers: the Canadian rows pair measurement 0
        // with paper 1, while the US row has 1 for both.
        const char16_t* measurement;
        const char16_t* paperSize;
    } cases[] = {
        {"en_US.UTF-8", 0x0409, u"1", u"1", u"1"},
        {"en_CA.UTF-8", 0x1009, u"1", u"0", u"1"},
        {"fr_CA", 0x0C0C, u"1", u"0", u"1"},
        {"de_DE.UTF-8@euro", 0x0407, u"49", u"0", u"9"},
        {"en_GB", 0x0809, u"44", u"0", u"9"},
        {"es_MX.UTF-8", 0x080A, u"52", u"0", u"9"},
        {"pt_BR", 0x0416, u"55", u"0", u"9"},
        {"ms_MY", 0x043E, u"60", u"0", u"9"},  // the last language, its default sub-language
        {"ar_EG", 0x0C01, u"20", u"0", u"9"},  // the last sub-language
        {"nb_NO", 0x0414, u"47", u"0", u"9"},  // two names of one language
        {"no_NO", 0x0414, u"47", u"0", u"9"},
        {"e_GB", LOCALE_CUSTOM_DEFAULT, u"44", u"0", u"9"},  // a prefix of a language is none
        {"C", 0x0409, u"1", u"1", u"1"},
        {"", 0x0409, u"1", u"1", u"1"},
        {"xx_ZZ", LOCALE_CUSTOM_DEFAULT, nullptr, u"0", u"9"},
        {"de", 0x0407, nullptr, u"0", u"9"},
    };
    for (const auto& c : cases) {
        EnvVar lang("LANG", c.lang);
        EXPECT_EQ(c.langId, GetUserDefaultLangID()) << c.lang;
        std::u16string value;
        // Without a known country the lookup must fail, as for "de" and "xx_ZZ". Measurement and
        // paper size still succeed there with "0" and "9", so those two are asserted for all rows.
        if (c.country) {
            ASSERT_EQ(ERROR_SUCCESS, GetUserDefaultLocaleInfo(LOCALE_ICOUNTRY, value)) << c.lang;
            EXPECT_EQ(c.country, value) << c.lang;
        } else {
            EXPECT_EQ(ERROR_INVALID_DATA, GetUserDefaultLocaleInfo(LOCALE_ICOUNTRY, value)) << c.lang;
        }
        ASSERT_EQ(ERROR_SUCCESS, GetUserDefaultLocaleInfo(LOCALE_IMEASURE, value));
        EXPECT_EQ(c.measurement, value) << c.lang;
        ASSERT_EQ(ERROR_SUCCESS, GetUserDefaultLocaleInfo(LOCALE_IPAPERSIZE, value));
        EXPECT_EQ(c.paperSize, value) << c.lang;
    }
    // LC_ALL wins; the category variables win over LANG.
    EnvVar lang("LANG", "en_US.UTF-8");
    {
        // The inner scope limits LC_PAPER to this check. Paper "9" comes from de_DE, where LANG
        // alone would give "1".
        EnvVar p("LC_PAPER", "de_DE.UTF-8");
        std::u16string value;
        GetUserDefaultLocaleInfo(LOCALE_IPAPERSIZE, value);
        EXPECT_EQ(u"9", value);
    }
    EnvVar a("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(0x040C, GetUserDefaultLangID());
    std::u16string value;
    // An unknown information type has its own error, distinct from the ERROR_INVALID_DATA of a
    // missing country.
    EXPECT_EQ(1004u, GetUserDefaultLocaleInfo(0x7777, value));
    EXPECT_EQ(1252, GetACP());
}

TEST(Files, FileTimes) {
    constexpr uint64_t k1970 = 116444736000000000ull;  // 100 ns units from 1601 to 1970
    struct Case {
        time_t seconds;
        long nanoseconds;
        uint64_t expected;
    } cases[] = {
        {0, 0, k1970},
        {0, 99, k1970},  // below one unit
        {1, 100, k1970 + 10000001},
        {1700000000, 999999999, k1970 + 17000000009999999ull},
        {-1, 0, 0},  // before 1970
    };
    // One second is 10,000,000 units and 100 ns is one more, hence 10000001 in the third row. A
    // rest below 100 ns is cut off, not rounded: 999999999 ns gives 9999999 units.
    for (const Case& c : cases) {
        timespec t{};
        t.tv_sec = c.seconds;
        t.tv_nsec = c.nanoseconds;
        EXPECT_EQ(ToFileTime(t), c.expected) << c.seconds << "." << c.nanoseconds;
    }
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    // The reading is bracketed by two others of the real-time clock, so no tolerance is needed.
    // Cutting to 100 ns keeps the order, but the three may be equal, hence LE rather than LT. The
    // check relies on the clock not being set back meanwhile.
    const uint64_t now = FileTimeNow();
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_LE(ToFileTime(before), now);
    EXPECT_LE(now, ToFileTime(after));
}

TEST(Files, EnumerationOrderAndPatterns) {
    ScopedKovraRoot root;
    const std::string folder = Linux(u"C:\\Data");
    ASSERT_TRUE(EnsureDirectory(folder));
    WriteFile(folder + "/b.map");
    WriteFile(folder + "/A.MAP");
    WriteFile(folder + "/readme");
    ASSERT_TRUE(EnsureDirectory(folder + "/sub"));

    std::vector<FindData> entries;
    ASSERT_EQ(ERROR_SUCCESS, FindFiles(u"C:\\Data\\*.*", entries));
    // Six entries: the two dot entries, three files and the folder "sub". The dot entries must
    // come first.
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ(u".", entries[0].name);
    EXPECT_EQ(u"..", entries[1].name);
    EXPECT_TRUE(entries[0].attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Neither the folder nor the pattern is written in the case used on disk. The result replaces
    // the six earlier entries, and A.MAP comes first although b.map was created before it.
    ASSERT_EQ(ERROR_SUCCESS, FindFiles(u"c:\\data\\*.map", entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(u"A.MAP", entries[0].name);
    EXPECT_EQ(u"b.map", entries[1].name);
    // A folder without a match and a missing folder are told apart by their errors.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, FindFiles(u"C:\\Data\\*.cab", entries));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, FindFiles(u"C:\\Missing\\*.*", entries));

    // The pattern "*.*" also takes names without a dot, and "readme.*" takes plain "readme".
    // Otherwise the whole name must match: "*.map" refuses "x.mapx", and "?" needs exactly one
    // character.
    const struct {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*", u"anything", true},  {u"*.*", u"noext", true},   {u"*.map", u"X.MAP", true},
        {u"*.map", u"x.mapx", false}, {u"a?c", u"abc", true},    {u"a?c", u"ac", false},
        {u"readme.*", u"readme", true}, {u"*.*", u".", true},     {u"k*p*", u"kprodp", true},
        {u"kprod", u"KPROD", true},   {u"*.txt", u"a.txt.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.match, MatchFileNamePattern(c.pattern, c.name))
            << Utf16ToUtf8(c.pattern) << " " << Utf16ToUtf8(c.name);
}

TEST(Files, AttributesAndDeletes) {
    ScopedKovraRoot root;
    const std::string folder = Linux(u"C:\\Data");
    ASSERT_TRUE(EnsureDirectory(folder));
    WriteFile(folder + "/f.txt", "hello");
    uint32_t attributes = 0;
    ASSERT_EQ(ERROR_SUCCESS, GetFileAttributes(u"C:\\Data\\f.txt", attributes));
    // FILE_ATTRIBUTE_NORMAL is compared for equality, as it must stand alone when no other
    // attribute is set.
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, attributes);
    ASSERT_EQ(ERROR_SUCCESS, SetFileAttributes(u"C:\\Data\\f.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(ERROR_SUCCESS, GetFileAttributes(u"C:\\Data\\f.txt", attributes));
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    // Linux lets a read-only file be unlinked if its folder is writable, so DeleteFile has to
    // refuse it by itself. The attribute is cleared before the deletion that must succeed.
    EXPECT_EQ(ERROR_ACCESS_DENIED, DeleteFile(u"C:\\Data\\f.txt"));
    ASSERT_EQ(ERROR_SUCCESS, SetFileAttributes(u"C:\\Data\\f.txt", FILE_ATTRIBUTE_NORMAL));
    FileInformation info;
    ASSERT_EQ(ERROR_SUCCESS, GetFileInformation(u"C:\\Data\\f.txt", info));
    EXPECT_EQ(5u, info.size);
    // The number is the start of 1970 in file time, so a time left at zero or not shifted to 1601
    // would fail here.
    EXPECT_GT(info.lastWriteTime, 116444736000000000ull);
    EXPECT_EQ(ERROR_SUCCESS, DeleteFile(u"C:\\Data\\f.txt"));
    // The folder decides the error: with C:\Data present only the file is missing, while with
    // C:\Nope the path is.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetFileAttributes(u"C:\\Data\\f.txt", attributes));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetFileAttributes(u"C:\\Nope\\f.txt", attributes));

    EXPECT_EQ(ERROR_SUCCESS, CreateDirectory(u"C:\\Data\\New"));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, CreateDirectory(u"C:\\Data\\New"));
    // Only the last part of a path is created. C:\Data\A does not exist, so B below it is refused.
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, CreateDirectory(u"C:\\Data\\A\\B"));
    WriteFile(folder + "/New/x");
    // The file x keeps the folder from being removed. The folder must not go through DeleteFile
    // either.
    EXPECT_EQ(ERROR_DIR_NOT_EMPTY, RemoveDirectory(u"C:\\Data\\New"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, DeleteFile(u"C:\\Data\\New"));
}

TEST(Files, TreeDeletionNeverFollowsLinks) {
    ScopedKovraRoot root;
    // A folder outside the tree that a planted link points at.
    const std::string outside = Linux(u"C:\\Precious");
    ASSERT_TRUE(EnsureDirectory(outside));
    WriteFile(outside + "/keep.txt");
    // The tree lies below the temporary folder because deletion is refused outside the known
    // roots, as the checks further down show.
    const std::u16string tree = GetTempPath() + u"Tree";
    const std::string treeLinux = Linux(tree);
    ASSERT_TRUE(EnsureDirectory(treeLinux + "/a/b"));
    WriteFile(treeLinux + "/a/b/file");
    ASSERT_EQ(0, symlink(outside.c_str(), (treeLinux + "/a/planted").c_str()));
    ASSERT_EQ(0, symlink((outside + "/keep.txt").c_str(), (treeLinux + "/filelink").c_str()));

    // The tree must vanish completely, so both links have to be removed as entries. keep.txt could
    // be reached through the folder link and the file link, and must survive both.
    ASSERT_EQ(ERROR_SUCCESS, DeleteDirectoryTree(tree, true));
    EXPECT_FALSE(Exists(treeLinux));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));

    // A link given as the folder itself is refused.
    ASSERT_EQ(0, symlink(outside.c_str(), treeLinux.c_str()));
    EXPECT_EQ(ERROR_DIRECTORY, DeleteDirectoryTree(tree, true));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
    // The refused call left the link in place, so it is removed here; unlink takes the link and
    // not its target.
    unlink(treeLinux.c_str());

    // Outside the known roots, and a known root itself, are refused.
    EXPECT_EQ(ERROR_ACCESS_DENIED, DeleteDirectoryTree(u"C:\\Precious", true));
    EXPECT_FALSE(IsBelowKnownRoot(u"C:\\Precious"));
    std::u16string temp = GetTempPath();
    // The temporary path ends in a backslash. Without it the text names the root itself, which is
    // not below a root.
    temp.pop_back();
    EXPECT_FALSE(IsBelowKnownRoot(temp));
    EXPECT_EQ(ERROR_ACCESS_DENIED, DeleteDirectoryTree(temp, true));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
    // ".." can't climb out of a root either.
    EXPECT_FALSE(IsBelowKnownRoot(GetTempPath() + u"..\\..\\..\\..\\Precious"));
}

TEST(Files, CopyTrees) {
    ScopedKovraRoot root;
    const std::string from = Linux(u"C:\\From");
    ASSERT_TRUE(EnsureDirectory(from + "/sub"));
    WriteFile(from + "/a.txt", "A");
    WriteFile(from + "/sub/b.txt", "B");
    // The link points out of the source folder. Copying leaves it out, neither recreating it nor
    // copying its target.
    ASSERT_EQ(0, symlink("/etc/hostname", (from + "/link").c_str()));
    // With a wildcard the contents of From are copied, and the missing folder To is created for
    // them.
    ASSERT_EQ(ERROR_SUCCESS, CopyFileOrTree(u"C:\\From\\*.*", u"C:\\To"));
    const std::string to = Linux(u"C:\\To");
    EXPECT_TRUE(Exists(to + "/a.txt"));
    EXPECT_TRUE(Exists(to + "/sub/b.txt"));
    EXPECT_FALSE(Exists(to + "/link"));
    ASSERT_TRUE(EnsureDirectory(Linux(u"C:\\Into")));
    // Without a wildcard the folder itself is copied into the existing one, so its files arrive
    // below Into\From.
    ASSERT_EQ(ERROR_SUCCESS, CopyFileOrTree(u"C:\\From", u"C:\\Into"));
    EXPECT_TRUE(Exists(Linux(u"C:\\Into") + "/From/sub/b.txt"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CopyFileOrTree(u"C:\\Missing", u"C:\\To"));
}

TEST(Files, TemporaryNames) {
    ScopedKovraRoot root;
    const std::u16string temp = GetTempPath();
    std::u16string first, second;
    // The number 0 asks for an unused name, and the file is created to reserve it, so the second
    // call must find another. Only three characters of the prefix are used: "NGTMP" becomes "NGT".
    ASSERT_EQ(ERROR_SUCCESS, GetTempFileName(temp, u"NGTMP", 0, first));
    ASSERT_EQ(ERROR_SUCCESS, GetTempFileName(temp, u"NGTMP", 0, second));
    EXPECT_NE(first, second);
    EXPECT_EQ(0u, first.find(temp + u"NGT"));
    EXPECT_TRUE(Exists(Linux(first)));
    std::u16string named;
    // A given number is written into the name in hexadecimal, and no file is created.
    ASSERT_EQ(ERROR_SUCCESS, GetTempFileName(temp, u"KLF", 0x1A2B, named));
    EXPECT_EQ(temp + u"KLF1A2B.tmp", named);
    EXPECT_FALSE(Exists(Linux(named)));
    EXPECT_EQ(ERROR_DIRECTORY, GetTempFileName(u"C:\\NoSuchFolder", u"X", 0, named));
}

TEST(FileVersion, BlockRoundTripAndQueries) {
    FileVersionRecord record;
    // Four 16-bit parts with the highest first make version 5.1.22.7.
    record.fileVersion = (uint64_t(5) << 48) | (uint64_t(1) << 32) | (uint64_t(22) << 16) | 7;
    record.productVersion = uint64_t(5) << 48;
    // A string table is named by its language and code page in hexadecimal: 0x0407 with 1252
    // (0x04E4) is found as "040704E4", and 0x0409 with 1200 (0x04B0) as "040904B0".
    record.stringTables.push_back({0x0407, 1252, {{u"FileDescription", u"Beschreibung"}, {u"ProductName", u"Produkt"}}});
    record.stringTables.push_back({0x0409, 1200, {{u"InternalName", u"internal"}}});
    record.translations = {{0x0407, 1252}, {0x0409, 1200}};
    const std::vector<uint8_t> block = EncodeVersionBlock(record);
    ASSERT_EQ(0u, block.size() % 4);
    uint64_t file = 0, product = 0;
    ASSERT_TRUE(VerQueryFixedFileInfo(block, file, product));
    EXPECT_EQ(record.fileVersion, file);
    EXPECT_EQ(record.productVersion, product);
    std::vector<uint32_t> translations;
    ASSERT_TRUE(VerQueryTranslations(block, translations));
    // In a translation the language is the low half and the code page the high half, so 0x0407
    // with 0x04E4 reads 0x04E40407, the reverse of the order in the table's name.
    EXPECT_EQ((std::vector<uint32_t>{0x04E40407u, 0x04B00409u}), translations);
    std::u16string text;
    ASSERT_TRUE(VerQueryString(block, u"\\StringFileInfo\\040704E4\\FileDescription", text));
    EXPECT_EQ(u"Beschreibung", text);
    // The whole path is matched without regard to case, table name and string name included.
    ASSERT_TRUE(VerQueryString(block, u"\\stringfileinfo\\040904b0\\internalname", text));
    EXPECT_EQ(u"internal", text);
    // FileDescription exists only in the 0x0407 table. A query must not fall back to another
    // table.
    EXPECT_FALSE(VerQueryString(block, u"\\StringFileInfo\\040904B0\\FileDescription", text));

    // Every truncation and every damaged length is read without a crash.
    for (size_t size = 0; size < block.size(); ++size) {
        // The results are ignored, since a cut may leave some parts readable. Copying into a
        // vector of the exact size puts the missing bytes outside the buffer, where a memory
        // checker can notice a read.
        std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<long>(size));
        VerQueryFixedFileInfo(cut, file, product);
        VerQueryTranslations(cut, translations);
        VerQueryString(cut, u"\\StringFileInfo\\040704E4\\ProductName", text);
    }
    // Steps through the block by 16-bit words and sets one at a time to 0xFFFF, so that a length
    // field claims 65535 bytes. A fresh copy each time keeps the damage to one word.
    for (size_t at = 0; at + 1 < block.size(); at += 2) {
        std::vector<uint8_t> damaged = block;
        damaged[at] = 0xFF;
        damaged[at + 1] = 0xFF;
        VerQueryTranslations(damaged, translations);
        VerQueryString(damaged, u"\\StringFileInfo\\040704E4\\ProductName", text);
    }
}

TEST(FileVersion, RegisteredFilesOnly) {
    ScopedKovraRoot root;
    const std::string path = Linux(u"C:\\Lib\\ours.so");
    ASSERT_TRUE(EnsureDirectory(Linux(u"C:\\Lib")));
    WriteFile(path);
    std::vector<uint8_t> block;
    // The file exists but has no registered version, which is a different error from the missing
    // file at the end of the test.
    EXPECT_EQ(ERROR_RESOURCE_TYPE_NOT_FOUND, GetFileVersionInfo(u"C:\\Lib\\ours.so", block));
    FileVersionRecord record;
    record.fileVersion = 0x0001000200030004ull;
    RegisterFileVersion(path, record);
    // The version was registered under the Linux path, and a Windows path in another case must
    // lead to the same entry.
    ASSERT_EQ(ERROR_SUCCESS, GetFileVersionInfo(u"c:\\lib\\OURS.so", block));
    uint64_t file = 0, product = 0;
    ASSERT_TRUE(VerQueryFixedFileInfo(block, file, product));
    EXPECT_EQ(record.fileVersion, file);
    UnregisterFileVersion(path);
    EXPECT_EQ(ERROR_RESOURCE_TYPE_NOT_FOUND, GetFileVersionInfo(u"C:\\Lib\\ours.so", block));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetFileVersionInfo(u"C:\\Lib\\missing.so", block));
}

TEST(StringTable, KnownTextsAndFallback) {
    ASSERT_NE(nullptr, FindStringResource(713));
    // Both sides become comparable as text because one is a std::u16string; two plain pointers
    // would be compared by address.
    EXPECT_EQ(std::u16string(u"%s x %s mm"), FindStringResource(1859));
    EXPECT_EQ(std::u16string(u"."), FindStringResource(3792, 0x0407));
    EXPECT_EQ(nullptr, FindStringResource(1));
    // The ids must rise strictly, which also rules out duplicates.
    const std::vector<uint32_t> ids = GetStringResourceIds();
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]);
}
