/*
 * Checks where the Kovra root lies, how Windows paths map to Linux paths and back, and where the
 * known folders live. Drive letters map to drive_c, drive_d and so on below the root, while Z:
 * stands for the whole Linux file system. The first test sets the environment variables itself;
 * the others work in a ScopedKovraRoot and build the expected paths from its random folder name.
 * Both ways change the process environment, so these tests must not run on several threads at
 * once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

using ScopedEnv = plat::ScopedEnvironmentVariable;

TEST(Paths, RootComesFromTheEnvironment) {
    struct Case {
        const char* root;
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    // KOVRA_ROOT wins and is used as it is, less its trailing slash. Next comes XDG_DATA_HOME with
    // /kovra added, then .local/share/kovra below HOME. An empty variable counts as unset, and a
    // relative XDG_DATA_HOME is passed over.
    const std::vector<Case> cases = {
        {"/srv/kovra/", "/data", "/home/u", "/srv/kovra"},
        {nullptr, "/data/", "/home/u", "/data/kovra"},
        {"", "/data", "/home/u", "/data/kovra"},
        {nullptr, "relative", "/home/u", "/home/u/.local/share/kovra"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/kovra"},
    };
    for (const Case& c : cases) {
        // A nullptr in the table removes the variable, so settings of the machine running the test
        // can't leak in. The old values return at the end of each round.
        ScopedEnv root("KOVRA_ROOT", c.root);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(GetKovraRoot(), c.expected);
    }
}

TEST(Paths, WindowsPathsMapBelowTheRoot) {
    ScopedKovraRoot root;
    const std::string r = root.Path();
    struct Case {
        const char16_t* windows;
        uint32_t rc;
        std::string linux;
    };
    // In D:\a\.\b\..\c\\d the dot and the empty part vanish and the two dots take back b, leaving
    // a/c/d. A path that starts with a backslash but names no drive goes to C:, and the trailing
    // dot and space of a name are dropped. Climbing above the start is an error rather than being
    // cut off there: in C:\a\..\..\etc the second pair of dots would leave the drive. Network
    // paths have an error of their own, also in their \\?\UNC form.
    const std::vector<Case> cases = {
        {u"C:\\Windows\\System32\\spool\\drivers", ERROR_SUCCESS, r + "/drive_c/Windows/System32/spool/drivers"},
        {u"c:/Program Files/Kovra", ERROR_SUCCESS, r + "/drive_c/Program Files/Kovra"},
        {u"D:\\a\\.\\b\\..\\c\\\\d", ERROR_SUCCESS, r + "/drive_d/a/c/d"},
        {u"C:", ERROR_SUCCESS, r + "/drive_c"},
        {u"\\Windows\\Temp", ERROR_SUCCESS, r + "/drive_c/Windows/Temp"},
        {u"\\\\?\\C:\\long\\path", ERROR_SUCCESS, r + "/drive_c/long/path"},
        {u"C:\\name. ", ERROR_SUCCESS, r + "/drive_c/name"},
        {u"C:\\caf\u00e9", ERROR_SUCCESS, r + "/drive_c/caf\xc3\xa9"},
        {u"Z:\\home\\user\\book.csv", ERROR_SUCCESS, "/home/user/book.csv"},
        {u"relative\\file.txt", ERROR_SUCCESS, "relative/file.txt"},
        {u"C:\\a\\..\\..\\etc\\passwd", ERROR_BAD_PATHNAME, ""},
        {u"C:\\..", ERROR_BAD_PATHNAME, ""},
        {u"Z:\\..\\etc", ERROR_BAD_PATHNAME, ""},
        {u"..\\outside", ERROR_BAD_PATHNAME, ""},
        {u"a\\..\\..\\b", ERROR_BAD_PATHNAME, ""},
        {u"\\\\server\\share\\file", ERROR_BAD_NETPATH, ""},
        {u"\\\\?\\UNC\\server\\share", ERROR_BAD_NETPATH, ""},
        {u"C:relative", ERROR_INVALID_NAME, ""},
        {u"1:\\x", ERROR_INVALID_NAME, ""},
        {u"C:\\a<b", ERROR_INVALID_NAME, ""},
        {u"C:\\a\\b:c", ERROR_INVALID_NAME, ""},
        {u"C:\\tab\there", ERROR_INVALID_NAME, ""},
        {u"C:\\...", ERROR_INVALID_NAME, ""},
        {u"", ERROR_INVALID_NAME, ""},
    };
    for (const Case& c : cases) {
        // Prefilled so that a failing call is seen to empty the output, not just to leave it
        // alone.
        std::string linux = "untouched";
        EXPECT_EQ(MapWindowsPath(c.windows, linux), c.rc) << Utf16ToUtf8(c.windows);
        if (c.rc == ERROR_SUCCESS)
            EXPECT_EQ(linux, c.linux) << Utf16ToUtf8(c.windows);
        else
            EXPECT_TRUE(linux.empty());
    }
}

TEST(Paths, ExistingEntriesMatchWithoutRegardToCase) {
    ScopedKovraRoot root;
    ASSERT_TRUE(EnsureDirectory(root.Path() + "/drive_c/ProgramData/Kovra"));
    std::string linux;
    // Linux names are case-sensitive, so the parts that exist take their spelling from the disk
    // (ProgramData, Kovra), while New and File.TXT, which don't exist yet, keep the caller's.
    ASSERT_EQ(MapWindowsPath(u"C:\\PROGRAMDATA\\kovra\\New\\File.TXT", linux), ERROR_SUCCESS);
    EXPECT_EQ(linux, root.Path() + "/drive_c/ProgramData/Kovra/New/File.TXT");
}

TEST(Paths, LinuxPathsMapBack) {
    ScopedKovraRoot root;
    const std::string r = root.Path();
    struct Case {
        std::string linux;
        uint32_t rc;
        std::u16string windows;
    };
    const std::vector<Case> cases = {
        {r + "/drive_c/Windows/System32", ERROR_SUCCESS, u"C:\\Windows\\System32"},
        {r + "/drive_c", ERROR_SUCCESS, u"C:\\"},
        {r + "//drive_d/./x/../y", ERROR_SUCCESS, u"D:\\y"},
        {"/etc/hosts", ERROR_SUCCESS, u"Z:\\etc\\hosts"},
        {"/", ERROR_SUCCESS, u"Z:\\"},
        {r + "/registry.db", ERROR_SUCCESS, Utf8ToUtf16("Z:" + r + "/registry.db")},
        {"/a/../..", ERROR_BAD_PATHNAME, u""},
        {"relative/x", ERROR_INVALID_NAME, u""},
        {"/tmp/what?", ERROR_INVALID_NAME, u""},
        {"/tmp/back\\slash", ERROR_INVALID_NAME, u""},
    };
    // Taken by value because the loop below edits it: the registry.db entry is built from a Linux
    // path and still has forward slashes.
    for (Case c : cases) {
        for (char16_t& ch : c.windows)
            if (ch == u'/')
                ch = u'\\';
        std::u16string windows = u"untouched";
        EXPECT_EQ(MapLinuxPath(c.linux, windows), c.rc) << c.linux;
        // Holds for failures too: their expected text is empty, so "untouched" must have been
        // cleared.
        EXPECT_EQ(windows, c.windows) << c.linux;
        // The way back is tried just for paths already in plain form. Root//drive_d/./x/../y gives
        // D:\y, which maps back to the shorter root/drive_d/y, not to the text it came from.
        if (c.rc == ERROR_SUCCESS && c.linux.find("..") == std::string::npos &&
            c.linux.find("//") == std::string::npos) {
            std::string back;
            EXPECT_EQ(MapWindowsPath(windows, back), ERROR_SUCCESS);
            EXPECT_EQ(back, c.linux);
        }
    }
}

TEST(Paths, KnownFoldersLiveBelowTheRoot) {
    ScopedKovraRoot root;
    const std::u16string user = GetUserNameOfUid(GetThreadUid());
    EXPECT_EQ(GetKnownFolderPath(KnownFolder::SpoolDrivers), u"C:\\Windows\\System32\\spool\\drivers");
    EXPECT_EQ(GetKnownFolderPath(KnownFolder::CommonAppData), u"C:\\ProgramData");
    EXPECT_EQ(GetKnownFolderPath(KnownFolder::AppData), u"C:\\Users\\" + user + u"\\AppData\\Roaming");
    std::u16string path;
    // The create flag shares the integer with the folder's number and must not disturb the choice
    // of folder.
    EXPECT_EQ(GetShellFolderPath(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), ERROR_SUCCESS);
    EXPECT_EQ(path, u"C:\\ProgramData");
    EXPECT_EQ(GetShellFolderPath(0x7F, path), ERROR_INVALID_PARAMETER);

    const std::u16string temp = GetTempPath();
    // The path ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(temp, u"C:\\Users\\" + user + u"\\AppData\\Local\\Temp\\");
    std::string linux;
    ASSERT_EQ(MapWindowsPath(temp, linux), ERROR_SUCCESS);
    // Searching backwards from position 0 can match at the start alone, so this is a "starts with"
    // test.
    EXPECT_EQ(linux.rfind(root.Path() + "/", 0), 0u);
    struct stat st{};
    // Nothing in this test makes the folder itself, so it must have come into being through the
    // calls above.
    ASSERT_EQ(stat(linux.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    std::string profile;
    ASSERT_EQ(MapWindowsPath(GetKnownFolderPath(KnownFolder::Profile), profile), ERROR_SUCCESS);
    ASSERT_EQ(stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // per-user data is its owner's only
}

}  // namespace
