// Operating-system services: version profile, locale answers, folders,
// deletions and version information.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/os/FileVersion.h"
#include "platform/os/OsVersion.h"
#include "test_env_support.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"

using envtest::EnvVar;
using envtest::Exists;
using envtest::Linux;
using envtest::WriteFile;

namespace {

struct OsProfile {
    explicit OsProfile(const char* text) {
        plat::OsVersionInfo info;
        EXPECT_TRUE(plat::ParseOsVersionProfile(text, info)) << text;
        plat::SetOsVersionProfile(info);
        OperatingSystem::ResetCachedAnswersForTests();
    }
    ~OsProfile() {
        plat::ResetOsVersionProfile();
        OperatingSystem::ResetCachedAnswersForTests();
    }
};

}  // namespace

TEST(OperatingSystem, CurrentOsTable) {
    const struct {
        const char* profile;
        OperatingSystem::OperatingSystemType type;
        const char16_t* name;
    } cases[] = {
        {"5.0;workstation;x86", OperatingSystem::OS_WIN2000, u"Win2000"},
        {"5.1;workstation;x86", OperatingSystem::OS_WINXP32, u"WinXP32"},
        {"5.1;workstation;x64", OperatingSystem::OS_WINXP64, u"WinXP64"},
        {"5.2;workstation;x86", OperatingSystem::OS_OTHER, u"Other"},
        {"5.2;workstation;x64", OperatingSystem::OS_WINXP64, u"WinXP64"},
        {"5.2;server;x86", OperatingSystem::OS_WINSERVER2003_32, u"WinServer2003_32"},
        {"6.0;workstation;x64", OperatingSystem::OS_VISTA64, u"Vista64"},
        {"6.0;dc;x86", OperatingSystem::OS_WINSERVER2008_32, u"WinServer2008_32"},
        {"6.1;server;x64", OperatingSystem::OS_WIN7_64, u"Win7_64"},
        {"6.1;server;x86", OperatingSystem::OS_WIN7_32, u"Win7_32"},
        {"6.2;workstation;x64", OperatingSystem::OS_WIN8_64, u"Win8_64"},
        {"6.2;server;x64", OperatingSystem::OS_WINSERVER2012_64, u"WinServer2012_64"},
        {"6.3;workstation;x64", OperatingSystem::OS_NEWER, u"Newer"},
        {"10.0.19045", OperatingSystem::OS_NEWER, u"Newer"},
        {"5.3;workstation;x64", OperatingSystem::OS_OTHER, u"Other"},
        {"4.0;workstation;x86", OperatingSystem::OS_OTHER, u"Other"},
    };
    for (const auto& c : cases) {
        OsProfile profile(c.profile);
        EXPECT_EQ(c.type, OperatingSystem::GetCurrentOS()) << c.profile;
        OperatingSystem os;
        EXPECT_EQ(CKString(c.name), os.GetOSEnumAsString()) << c.profile;
    }
    // The answer is computed once per process.
    OsProfile first("6.1;workstation;x64");
    EXPECT_EQ(OperatingSystem::OS_WIN7_64, OperatingSystem::GetCurrentOS());
    plat::OsVersionInfo later;
    later.majorVersion = 5;
    later.minorVersion = 0;
    plat::SetOsVersionProfile(later);
    EXPECT_EQ(OperatingSystem::OS_WIN7_64, OperatingSystem::GetCurrentOS());
}

TEST(OperatingSystem, VersionTests) {
    OperatingSystem os;
    EXPECT_EQ(CKString(u"Other"), os.GetOSEnumAsString(OperatingSystem::OperatingSystemType(1)));
    EXPECT_EQ(CKString(u"Other"), os.GetOSEnumAsString(OperatingSystem::OperatingSystemType(42)));
    {
        OsProfile profile("6.1.7601;workstation;x64");
        EXPECT_TRUE(os.IsOSSupported(u"Win7_64,Win8_64", true, OperatingSystem::OS_WIN7_64));
        EXPECT_FALSE(os.IsOSSupported(u"Win7_64,Win8_64", false, OperatingSystem::OS_WIN7_64));
        EXPECT_TRUE(os.IsOSSupported(u"Win7_64,Win8_64", true));  // the running system
        EXPECT_FALSE(os.IsOSSupported(u"Vista64", true));
        EXPECT_TRUE(OperatingSystem::IsOsVersionWin7OrLater());
        EXPECT_FALSE(OperatingSystem::IsOsVersionWin8OrLater());
        EXPECT_TRUE(OperatingSystem::IsOsVersionGreaterThanOrEqual(5, 9));
        EXPECT_FALSE(OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 2));
        EXPECT_EQ(CKString(u"Windows 6.1, build 7601 (64 bit)"), OperatingSystem::GetDisplayableOsVersion());
    }
    const struct {
        const char* profile;
        bool xpSp3;
        bool server;
    } cases[] = {
        {"5.1;workstation;x86;Service Pack 3", true, false}, {"5.1;workstation;x86;Service Pack 2", false, false},
        {"5.2;server;x86", true, true},                       {"5.2;workstation;x64", false, false},
        {"6.0;workstation;x64", true, false},                 {"5.0;dc;x86;Service Pack 3", false, true},
    };
    for (const auto& c : cases) {
        OsProfile profile(c.profile);
        EXPECT_EQ(c.xpSp3, OperatingSystem::IsOsVersionXPSP3OrLater()) << c.profile;
        EXPECT_EQ(c.server, OperatingSystem::IsServerOS(false)) << c.profile;
    }
    OsProfile sp("5.1.2600;workstation;x86;Service Pack 3");
    EXPECT_EQ(CKString(u"Windows 5.1, build 2600 (32 bit) with Service Pack 3"), OperatingSystem::GetDisplayableOsVersion());
    EXPECT_TRUE(OperatingSystem::CSDVersionContainsString(u"Pack 3"));
    EXPECT_FALSE(OperatingSystem::CSDVersionContainsString(u"pack 3"));
    EXPECT_FALSE(OperatingSystem::Is64BitProcess());
}

TEST(OperatingSystem, PaperAndMeasurementFromTheLocale) {
    EnvVar all("LC_ALL", nullptr);
    EnvVar paper("LC_PAPER", nullptr);
    EnvVar measure("LC_MEASUREMENT", nullptr);
    const struct {
        const char* lang;
        bool english;
        bool metric;
    } cases[] = {
        {"en_US.UTF-8", true, false}, {"en_CA.UTF-8", true, true}, {"es_MX.UTF-8", true, true},
        {"pt_BR.UTF-8", true, true},  {"es_GT", true, true},        {"de_DE.UTF-8", false, true},
        {"pt_PT", false, true},       {"en_GB", false, true},       {"de", true, true},  // no country: code 1
    };
    for (const auto& c : cases) {
        EnvVar lang("LANG", c.lang);
        OperatingSystem os;
        EXPECT_EQ(c.english, os.UseEnglishPaperSizes()) << c.lang;
        EXPECT_EQ(c.metric, os.IsMetricCountry()) << c.lang;
    }
    // The answers are cached per object.
    EnvVar us("LANG", "en_US.UTF-8");
    OperatingSystem os;
    EXPECT_TRUE(os.UseEnglishPaperSizes());
    EnvVar de("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(os.UseEnglishPaperSizes());
    EXPECT_FALSE(OperatingSystem().UseEnglishPaperSizes());
    EXPECT_EQ(0x0407, OperatingSystem().GetLanguagePage());
    EXPECT_EQ(1252, os.GetCodePage());
}

TEST(OperatingSystem, SessionAnswers) {
    EnvVar ssh("SSH_CONNECTION", nullptr);
    EnvVar client("SSH_CLIENT", nullptr);
    EXPECT_EQ(0, OperatingSystem::GetTerminalServicesClientProtocol());
    EXPECT_TRUE(OperatingSystem::IsTerminalServicesOrCitrixSession());
    EXPECT_TRUE(OperatingSystem::IsRdpTerminalServicesConsoleSession());
    EXPECT_FALSE(OperatingSystem::IsIcaCitrixSession());
    EXPECT_EQ(static_cast<int32_t>(getsid(0)), OperatingSystem::GetTerminalServicesSessionId());
    EXPECT_FALSE(OperatingSystem::IsCitrixCpsvcProcess());
    EXPECT_FALSE(OperatingSystem::IsIeProtectedModeProcess());
    EXPECT_FALSE(OperatingSystem().IsUiThemeEnabled());
    EXPECT_FALSE(OperatingSystem().IsHighContrastAccessibilityEnabled());
}

TEST(OperatingSystem, CreateDirectoryWithAncestors) {
    plat::ScopedKovraRoot root;
    EXPECT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\a\\b\\c\\"));
    EXPECT_TRUE(Exists(Linux(u"C:\\a\\b\\c")));
    EXPECT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\a\\b\\c"));  // exists: no failure
    WriteFile(Linux(u"C:\\a\\file"));
    EXPECT_FALSE(OperatingSystem::CreateDirectoryW(u"C:\\a\\file\\x"));
    EXPECT_FALSE(OperatingSystem::CreateDirectoryW(u"\\\\server\\share\\x"));
    EXPECT_FALSE(OperatingSystem::CreateDirectoryW(u""));

    CKString path = u"C:\\x";
    OperatingSystem::MakeSurePathEndsWithBackslash(path);
    OperatingSystem::MakeSurePathEndsWithBackslash(path);
    EXPECT_EQ(CKString(u"C:\\x\\"), path);
    OperatingSystem::RemoveTrailingBackslashIfPresent(path);
    EXPECT_EQ(CKString(u"C:\\x"), path);
    CKString empty;
    OperatingSystem::MakeSurePathEndsWithBackslash(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(OperatingSystem, DeleteDirectoryRecursivelyCases) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\T\\sub"));
    WriteFile(Linux(u"C:\\T\\a.txt"));
    WriteFile(Linux(u"C:\\T\\sub\\b.txt"));
    EXPECT_EQ(0, OperatingSystem::DeleteDirectoryRecursively(u"C:\\", true));
    EXPECT_EQ(0, OperatingSystem::DeleteDirectoryRecursively(u"C:", true));
    EXPECT_EQ(0, OperatingSystem::DeleteDirectoryRecursively(u"", true));
    EXPECT_TRUE(Exists(Linux(u"C:\\T\\a.txt")));
    EXPECT_EQ(1, OperatingSystem::DeleteDirectoryRecursively(u"C:\\Missing", true));

    // Without recursion a sub-folder is kept and so is the folder.
    EXPECT_EQ(1, OperatingSystem::DeleteDirectoryRecursively(u"C:\\T\\", false));
    EXPECT_FALSE(Exists(Linux(u"C:\\T\\a.txt")));
    EXPECT_TRUE(Exists(Linux(u"C:\\T\\sub\\b.txt")));

    // A dot-file stays: the contents go, the folder can't.
    WriteFile(Linux(u"C:\\T\\sub\\.keep"));
    EXPECT_EQ(0, OperatingSystem::DeleteDirectoryRecursively(u"C:\\T", true));
    EXPECT_EQ(-1, OperatingSystem::DeleteDirectoryRecursively(u"C:\\T\\sub", true));
    EXPECT_TRUE(Exists(Linux(u"C:\\T\\sub\\.keep")));
    EXPECT_FALSE(Exists(Linux(u"C:\\T\\sub\\b.txt")));

    // A planted link to a folder is removed, never followed.
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Precious"));
    WriteFile(Linux(u"C:\\Precious\\keep.txt"));
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\U"));
    ASSERT_EQ(0, symlink(Linux(u"C:\\Precious").c_str(), Linux(u"C:\\U\\link").c_str()));
    EXPECT_EQ(1, OperatingSystem::DeleteDirectoryRecursively(u"C:\\U", true));
    EXPECT_FALSE(Exists(Linux(u"C:\\U")));
    EXPECT_TRUE(Exists(Linux(u"C:\\Precious\\keep.txt")));
}

TEST(OperatingSystem, DeleteDirectoryReportsTheRealResultAndKeepsTheCurrentFolder) {
    plat::ScopedKovraRoot root;
    char before[PATH_MAX];
    ASSERT_TRUE(getcwd(before, sizeof(before)));
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\D\\sub\\deeper"));
    WriteFile(Linux(u"C:\\D\\x.tmp"));
    WriteFile(Linux(u"C:\\D\\keep.txt"));
    WriteFile(Linux(u"C:\\D\\sub\\y.tmp"));
    WriteFile(Linux(u"C:\\D\\sub\\deeper\\z.tmp"));

    EXPECT_TRUE(OperatingSystem::DeleteDirectory(u".", u"*.*"));
    EXPECT_TRUE(OperatingSystem::DeleteDirectory(u"..", u"*.*"));

    // Only matching files go; the folder holding keep.txt stays: false.
    EXPECT_FALSE(OperatingSystem::DeleteDirectory(u"C:\\D", u"*.tmp"));
    EXPECT_FALSE(Exists(Linux(u"C:\\D\\x.tmp")));
    EXPECT_FALSE(Exists(Linux(u"C:\\D\\sub")));
    EXPECT_TRUE(Exists(Linux(u"C:\\D\\keep.txt")));

    // A planted link is removed itself.
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Precious"));
    WriteFile(Linux(u"C:\\Precious\\p.tmp"));
    ASSERT_EQ(0, symlink(Linux(u"C:\\Precious").c_str(), Linux(u"C:\\D\\link").c_str()));
    EXPECT_TRUE(OperatingSystem::DeleteDirectory(u"C:\\D\\", u"*.*"));
    EXPECT_FALSE(Exists(Linux(u"C:\\D")));
    EXPECT_TRUE(Exists(Linux(u"C:\\Precious\\p.tmp")));
    EXPECT_FALSE(OperatingSystem::DeleteDirectory(u"C:\\D", u"*.*"));  // nothing to delete any more

    char after[PATH_MAX];
    ASSERT_TRUE(getcwd(after, sizeof(after)));
    EXPECT_STREQ(before, after);
}

TEST(OperatingSystem, FolderDeletionWithoutHelperLibrary) {
    plat::ScopedKovraRoot root;
    const CKString temp = OperatingSystem::GetTempPathW();
    const CKString folder = temp + u"Work";
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(folder + u"\\inner"));
    WriteFile(Linux(folder + u"\\inner\\f"));
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Precious"));
    WriteFile(Linux(u"C:\\Precious\\keep.txt"));
    ASSERT_EQ(0, symlink(Linux(u"C:\\Precious").c_str(), Linux(folder + u"\\planted").c_str()));

    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    EXPECT_FALSE(Exists(Linux(folder)));
    EXPECT_TRUE(Exists(Linux(u"C:\\Precious\\keep.txt")));
    // No helper was written anywhere.
    EXPECT_FALSE(Exists(Linux(temp + u"SelfDeleting.dll")));

    // Outside the known roots nothing is deleted.
    EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(u"C:\\Precious"));
    EXPECT_TRUE(Exists(Linux(u"C:\\Precious\\keep.txt")));
    CKString tempItself = temp;
    OperatingSystem::RemoveTrailingBackslashIfPresent(tempItself);
    EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(tempItself));
    EXPECT_TRUE(Exists(Linux(tempItself)));
}

TEST(OperatingSystem, ShellStyleCopiesAndDeletes) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\From\\sub"));
    WriteFile(Linux(u"C:\\From\\a"));
    WriteFile(Linux(u"C:\\From\\sub\\b"));
    EXPECT_TRUE(OperatingSystem::CopyDirectoryUsingShell(u"C:\\From\\", u"C:\\To"));
    EXPECT_TRUE(Exists(Linux(u"C:\\To\\sub\\b")));
    EXPECT_TRUE(OperatingSystem::CopyFileOrDirectoryUsingShell(u"C:\\From\\a", u"C:\\To\\copy"));
    EXPECT_TRUE(Exists(Linux(u"C:\\To\\copy")));
    EXPECT_TRUE(OperatingSystem::DeleteDirectoryUsingShell(u"C:\\To"));
    EXPECT_FALSE(Exists(Linux(u"C:\\To")));
    EXPECT_FALSE(OperatingSystem::DeleteDirectoryUsingShell(u"C:\\To"));
}

TEST(OperatingSystem, FileQueries) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\F"));
    WriteFile(Linux(u"C:\\F\\f.txt"), "12345");
    OperatingSystem os;
    EXPECT_TRUE(os.FileExists(u"C:\\F\\f.txt"));
    EXPECT_TRUE(os.FileExists(u"c:\\f"));
    EXPECT_FALSE(os.FileExists(u"C:\\F\\none"));
    EXPECT_FALSE(os.IsFileInUse(u"C:\\F\\f.txt"));
    EXPECT_TRUE(os.IsFileInUse(u"C:\\F\\none"));
    uint64_t size = 0;
    FileTime created = 0, modified = 0;
    EXPECT_TRUE(OperatingSystem::GetFileSize(u"C:\\F\\f.txt", &size));
    EXPECT_EQ(5u, size);
    EXPECT_TRUE(OperatingSystem::GetFileCreationTime(u"C:\\F\\f.txt", &created));
    EXPECT_TRUE(OperatingSystem::GetFileModifiedTime(u"C:\\F\\f.txt", &modified));
    EXPECT_GT(modified, 116444736000000000ull);
    EXPECT_FALSE(OperatingSystem::GetFileSize(u"C:\\F\\f.txt", nullptr));
    EXPECT_FALSE(OperatingSystem::GetFileSize(u"C:\\F\\none", &size));

    os.SetFileReadonlyHidden(u"C:\\F\\f.txt", true);
    EXPECT_TRUE(os.FileIsReadOnly(u"C:\\F\\f.txt"));
    EXPECT_FALSE(OperatingSystem::DeleteFileW(u"C:\\F\\f.txt"));
    os.SetFileReadonlyHidden(u"C:\\F\\f.txt", false);
    EXPECT_FALSE(os.FileIsReadOnly(u"C:\\F\\f.txt"));
    EXPECT_TRUE(OperatingSystem::DeleteFileW(u"C:\\F\\f.txt"));
    EXPECT_FALSE(OperatingSystem::DeleteFileW(u"C:\\F\\f.txt"));

    const CKString temp = os.GetTempFileNameW(u"KLF", 0);
    ASSERT_FALSE(temp.IsEmpty());
    EXPECT_EQ(0, temp.Find(OperatingSystem::GetTempPathW() + u"KLF"));
    EXPECT_TRUE(os.FileExists(temp));
    EXPECT_EQ(CKString(u"C:\\F\\ABC12.tmp"), os.GetTempFileNameW(u"C:\\F", u"ABCD", 0x12));
    EXPECT_EQ(CKString(u"C:\\Windows"), OperatingSystem::GetWindowsDirectoryW());
    EXPECT_EQ(CKString(u"C:\\Windows\\System32"), OperatingSystem::GetSystemDirectoryW());
    EXPECT_EQ(CKString(u"C:\\Windows\\System32\\spool\\drivers\\color"), os.GetColorDirectoryPath());
    EXPECT_FALSE(OperatingSystem::GetCurrentDirectoryW().IsEmpty());
}

TEST(OperatingSystem, FileVersionIsReadPerPath) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\V"));
    const std::string first = Linux(u"C:\\V\\first.dll"), second = Linux(u"C:\\V\\second.dll");
    WriteFile(first);
    WriteFile(second);
    WriteFile(Linux(u"C:\\V\\plain.dll"));
    plat::FileVersionRecord a, b;
    a.fileVersion = 0x0001000200030004ull;
    a.translations = {{0x0407, 1252}};
    b.fileVersion = 0x0009000800070006ull;
    plat::RegisterFileVersion(first, a);
    plat::RegisterFileVersion(second, b);

    OperatingSystem os;
    uint64_t version = 0;
    ASSERT_TRUE(os.GetFileVersion(u"C:\\V\\first.dll", version));
    EXPECT_EQ(a.fileVersion, version);
    ASSERT_TRUE(os.GetFileVersion(u"C:\\V\\second.dll", version));
    EXPECT_EQ(b.fileVersion, version);
    EXPECT_EQ(CKString(u"1.2.3.4"), os.GetDisplayableFileVersion(u"C:\\V\\first.dll"));
    EXPECT_EQ(0x04E40407u, os.GetFileLanguage(u"C:\\V\\first.dll"));
    EXPECT_THROW(os.GetFileLanguage(u"C:\\V\\second.dll"), ExceptionOperatingSystemFailure);
    EXPECT_FALSE(os.GetFileVersion(u"C:\\V\\plain.dll", version));
    EXPECT_EQ(0u, version);
    EXPECT_EQ(CKString(u"??.??.??.??"), os.GetDisplayableFileVersion(u"C:\\V\\plain.dll"));
    EXPECT_EQ(nullptr, os.GetFileVersionBlock(u"C:\\V\\missing.dll"));
    plat::UnregisterFileVersion(first);
    plat::UnregisterFileVersion(second);
}

TEST(OperatingSystem, OurOwnLibrariesCarryTheBuildVersion) {
    OperatingSystem os;
    ModuleHandle module = os.LoadModule(OperatingSystem::GetSystemDirectoryW() + u"\\none.dll", false);
    EXPECT_EQ(nullptr, module);
    // The toolbox library is loaded in this process: name and version.
    CKString toolbox = envtest::Windows(KovraUtilities::getModuleName(reinterpret_cast<const void*>(&OperatingSystem::GetCurrentOS)).ToUtf8());
    ASSERT_GE(toolbox.Find(u"libtoolbox.so"), 0);
    uint64_t version = 0;
    ASSERT_TRUE(os.GetFileVersion(toolbox, version));
    EXPECT_EQ((uint64_t(gkoCurrentBuildDriverVersion.GetHigh()) << 32) | gkoCurrentBuildDriverVersion.GetLow(), version);
}

TEST(OperatingSystem, ModuleUseCounts) {
    OperatingSystem os;
    // A missing library with throw-on-failure cleared: null, one use counted.
    EXPECT_EQ(nullptr, os.LoadModule(u"C:\\Windows\\System32\\missing.dll", false));
    os.UnloadModule();
    EXPECT_THROW(os.LoadModule(u"C:\\Windows\\System32\\missing.dll"), ExceptionOperatingSystemFailure);
    os.UnloadModule();

    const CKString toolbox =
        envtest::Windows(KovraUtilities::getModuleName(reinterpret_cast<const void*>(&OperatingSystem::GetCurrentOS)).ToUtf8());
    ModuleHandle module = os.LoadModule(toolbox);
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(CKString(u"libtoolbox.so"), os.GetNameOfModule(false));
    EXPECT_EQ(toolbox, os.GetNameOfModule(true));
    EXPECT_EQ(toolbox.Left(toolbox.ReverseFind(u'\\')), os.GetModulePath(module));
    // An extra use keeps the module through one unload; loading again while
    // it is in use with throw-on-failure throws.
    EXPECT_EQ(module, os.GetCurrentModule());
    EXPECT_THROW(os.LoadModule(toolbox), ExceptionOperatingSystemFailure);
    os.ReleaseModule();
    os.UnloadModule();
    EXPECT_EQ(nullptr, os.GetCurrentModule());
    os.ReleaseModule();
    // The executable names itself for a null module.
    EXPECT_EQ(CKString(u"toolbox_tests"), os.GetNameOfModule(nullptr, false));
}

// Modules load only by absolute path from folders only the administrator
// writes: our library folder and the driver folder.
TEST(OperatingSystem, ModulesLoadOnlyFromTrustedFolders) {
    plat::ScopedKovraRoot root;
    const std::string system = "/usr/lib/x86_64-linux-gnu/libz.so.1";
    if (::access(system.c_str(), R_OK) != 0) GTEST_SKIP() << "no zlib to copy";
    OperatingSystem os;
    // A bare name would go to the loader's search path; a relative path and a
    // file outside the allowed folders are refused too.
    EXPECT_EQ(nullptr, os.LoadModule(u"libz.so.1", false));
    EXPECT_EQ(nullptr, os.LoadModule(u"libtoolbox.so", false));
    EXPECT_EQ(nullptr, os.LoadModule(CKString::FromUtf8(system), false));
    EXPECT_THROW(os.LoadModule(u"subfolder\\lib.dll"), ExceptionOperatingSystemFailure);

    std::string drivers;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::MapWindowsPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", drivers));
    ASSERT_TRUE(plat::EnsureDirectory(drivers, 0755));
    for (std::string at = drivers; at.size() > root.Path().size(); at = at.substr(0, at.find_last_of('/')))
        ::chmod(at.c_str(), 0755);
    const std::string copy = drivers + "/kvrzip.dll";
    {
        std::ifstream in(system, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ::chmod(copy.c_str(), 0755);
    ModuleHandle module = os.LoadModule(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kvrzip.dll", false);
    EXPECT_NE(nullptr, module);
    os.UnloadModule();
    // Writable by others, or reached through a link from elsewhere: refused.
    ::chmod(copy.c_str(), 0777);
    EXPECT_EQ(nullptr, os.LoadModule(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kvrzip.dll", false));
    os.UnloadModule();
    ::chmod(copy.c_str(), 0755);
    ASSERT_EQ(0, ::symlink(system.c_str(), (drivers + "/linked.dll").c_str()));
    EXPECT_EQ(nullptr, os.LoadModule(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\linked.dll", false));
    os.UnloadModule();
}
