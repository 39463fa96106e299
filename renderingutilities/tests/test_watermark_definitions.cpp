// The watermark definitions file: the lookups of the watermark list, the
// stock watermarks, deletion, the key readers, and the parsed-file cache.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"

namespace {

class WatermarkDefinitionsTest : public ::testing::Test {
protected:
    CKString Write(const std::string& name, const std::string& text) {
        const std::string file = m_root.Path() + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return CKString(std::u16string_view(plat::Utf8ToUtf16(file)));
    }
    CKString PathOf(const std::string& name) {
        return CKString(std::u16string_view(plat::Utf8ToUtf16(m_root.Path() + "/" + name)));
    }

    struct Found {
        int32_t result;
        std::u16string name;
        int32_t next;
    };
    static Found Find(const CKString& path, int32_t id, int32_t chars = 1024) {
        std::vector<char16_t> buffer(static_cast<size_t>(chars) + 1, u'#');
        int32_t next = 99;
        const int32_t r = kWmFindWatermark(path, id, buffer.data(), chars, &next);
        return {r, r ? std::u16string(buffer.data()) : std::u16string(), next};
    }
    // The ids and names the watermark list walks through, from id 0.
    static std::vector<std::pair<int32_t, std::u16string>> Walk(const CKString& path) {
        std::vector<std::pair<int32_t, std::u16string>> seen;
        int32_t id = 0;
        for (int guard = 0; guard < 100; ++guard) {
            Found f = Find(path, id);
            if (!f.name.empty())
                seen.emplace_back(id, f.name);
            if (f.next <= 0)
                break;
            id = f.next;
        }
        return seen;
    }

    plat::ScopedKovraRoot m_root;
};

const char kFile[] =
    "[General]\r\nNextID=7\r\n"
    "[1]\r\nName=Alpha\r\nWatermark Type=0\r\nKvrWmText=TOP SECRET\r\nDensity=40\r\nFontFaceName=\"Liberation Serif\"\r\n"
    "[2]\r\nDensity=10\r\n"  // no name: not a watermark of the list
    "[3]\r\nName=\r\nWatermark Type=2\r\nPicturePath=C:\\logo.jpg\r\nScale=50\r\n"
    "[05]\r\nName=Leading zero\r\n"
    "[6]\r\nName=Six\r\nWatermark Type=7\r\n"
    "[9]\r\nName=Beyond NextID\r\n"
    "[65537]\r\nName=Reserved\r\nWatermark Type=1\r\n"
    "[1]\r\nName=Repeated section\r\nRed=200\r\n";

}  // namespace

TEST_F(WatermarkDefinitionsTest, FindWatermarkContract) {
    const CKString path = Write("wm.ini", kFile);
    const CKString one = Write("one.ini", "[General]\r\nNextID=1\r\n[1]\r\nName=Alpha\r\n[65537]\r\nName=R\r\n");
    const CKString zero = Write("zero.ini", "[1]\r\nName=Alpha\r\n");
    const CKString two = Write("two.ini", "[General]\r\nNextID=2\r\n[1]\r\nName=Alpha\r\n");
    const CKString missing = PathOf("none.ini");
    struct Case {
        const CKString* path;
        int32_t id, chars;
        Found expected;
    };
    const Case cases[] = {
        {&path, 1, 256, {1, u"Alpha", 3}},     // 2 has no name; the first [1] counts
        {&path, 1, 255, {0, u"", -2}},         // buffer too small
        {&path, 0, 1024, {1, u"", 1}},         // the list starts at 0
        {&path, 3, 1024, {1, u" ", 6}},        // empty name: one blank; "05" is no id
        {&path, 6, 1024, {1, u"Six", -2}},     // 9 lies beyond NextID
        {&path, 2, 1024, {1, u"", 3}},
        {&path, 9, 1024, {1, u"Beyond NextID", -2}},
        {&path, 65537, 1024, {1, u"Reserved", -2}},
        {&one, 1, 1024, {1, u"", -2}},         // NextID 1: not searched
        {&one, 65537, 1024, {1, u"R", -2}},    // ... except the reserved id
        {&zero, 1, 1024, {1, u"", -2}},        // no NextID
        {&two, 0, 1024, {1, u"", 1}},
        {&two, 1, 1024, {1, u"Alpha", -2}},
        {&missing, 65537, 1024, {1, u"", -2}},
    };
    for (const Case& c : cases) {
        Found f = Find(*c.path, c.id, c.chars);
        EXPECT_EQ(f.result, c.expected.result) << c.id;
        EXPECT_EQ(f.name, c.expected.name) << c.id;
        EXPECT_EQ(f.next, c.expected.next) << c.id;
    }
    // Null out pointers.
    char16_t buffer[300];
    int32_t next = 5;
    EXPECT_EQ(kWmFindWatermark(path, 1, nullptr, 300, &next), 0);
    EXPECT_EQ(next, -2);
    EXPECT_EQ(kWmFindWatermark(path, 1, buffer, 300, nullptr), 0);
    // A long name is cut to the buffer.
    const CKString longName = Write("long.ini", "[General]\nNextID=2\n[1]\nName=" + std::string(400, 'x') + "\n");
    Found f = Find(longName, 1, 256);
    EXPECT_EQ(f.name, std::u16string(255, u'x'));
}

TEST_F(WatermarkDefinitionsTest, KeysTypesAndAbsentEntries) {
    const CKString path = Write("wm.ini", kFile);
    EXPECT_EQ(kWmGetStrFromIni(path, 1, CKString(u"KvrWmText")), CKString(u"TOP SECRET"));
    EXPECT_EQ(kWmGetStrFromIni(path, 1, CKString(u"fontfacename")), CKString(u"Liberation Serif"));
    EXPECT_EQ(kWmGetIntFromIni(path, 1, CKString(u"Density")), 40);
    EXPECT_EQ(kWmGetIntFromIni(path, 1, CKString(u"Red")), 0);  // only in the repeated section
    EXPECT_EQ(kWmGetStrFromIni(path, 3, CKString(u"PicturePath")), CKString(u"C:\\logo.jpg"));
    EXPECT_EQ(kWmGetIntFromIni(path, 3, CKString(u"Scale")), 50);
    EXPECT_EQ(kWmGetStrFromIni(path, 4, CKString(u"Name")), CKString());
    EXPECT_EQ(kWmGetIntFromIni(path, 4, CKString(u"Density")), 0);
    EXPECT_EQ(kWmGetStrFromIni(PathOf("none.ini"), 1, CKString(u"Name")), CKString());

    struct TypeCase {
        int32_t id, type;
    };
    // 0 and 1 are text (2), 2 a picture (1); an unknown type or none is 0;
    // a watermark without the key is text.
    for (TypeCase c : {TypeCase{1, 2}, TypeCase{65537, 2}, TypeCase{3, 1}, TypeCase{6, 0}, TypeCase{4, 0},
                       TypeCase{2, 2}})
        EXPECT_EQ(kWmGetType(path, c.id), c.type) << c.id;
}

TEST_F(WatermarkDefinitionsTest, StockWatermarksAreSeededOnceAndDeleted) {
    const CKString path = PathOf("KvrWmV5.ini");
    ASSERT_EQ(Add3PreExistingWm(path), 1);
    EXPECT_EQ(Walk(path), (std::vector<std::pair<int32_t, std::u16string>>{
                              {1, u"Confidential"}, {2, u"Draft"}, {3, u"Copy"}}));
    // What the start of a document reads of a stock watermark.
    EXPECT_EQ(kWmGetType(path, 2), 2);
    EXPECT_EQ(kWmGetStrFromIni(path, 2, CKString(u"KvrWmText")), CKString(u"DRAFT"));
    EXPECT_EQ(kWmGetIntFromIni(path, 2, CKString(u"Density")), 25);
    EXPECT_EQ(kWmGetIntFromIni(path, 2, CKString(u"FontEsc")), 450);
    EXPECT_EQ(kWmGetIntFromIni(path, 2, CKString(u"FontWeight")), 700);
    EXPECT_EQ(kWmGetIntFromIni(path, 2, CKString(u"Version")), 1);
    EXPECT_EQ(kWmGetStrFromIni(path, 2, CKString(u"FontFaceName")), CKString(u"Liberation Sans"));

    EXPECT_EQ(Add3PreExistingWm(path), 0);  // never re-seeded
    EXPECT_EQ(kWmDelete(path, 0), 0);
    EXPECT_EQ(kWmDelete(CKString(), 2), 0);
    EXPECT_EQ(kWmDelete(path, 2), 1);
    EXPECT_EQ(Walk(path), (std::vector<std::pair<int32_t, std::u16string>>{{1, u"Confidential"}, {3, u"Copy"}}));
    EXPECT_EQ(Add3PreExistingWm(path), 0);
    EXPECT_EQ(Walk(path).size(), 2u);
    // A file that cannot be written.
    EXPECT_EQ(Add3PreExistingWm(PathOf("no/such/folder/wm.ini")), 0);
}

TEST_F(WatermarkDefinitionsTest, ChangedFileIsReadAgain) {
    const CKString path = Write("wm.ini", "[General]\nNextID=3\n[1]\nName=Old\n");
    EXPECT_EQ(Find(path, 1).name, u"Old");
    // Same size, other text: the file's time tells it apart.
    Write("wm.ini", "[General]\nNextID=3\n[1]\nName=New\n");
    const std::string file = m_root.Path() + "/wm.ini";
    struct timeval times[2] = {{1000, 0}, {2000, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
    EXPECT_EQ(Find(path, 1).name, u"New");
    Write("wm.ini", "[General]\nNextID=3\n[1]\nName=Longer name\n[2]\nName=Two\n");
    EXPECT_EQ(Find(path, 1).next, 2);
    std::remove(file.c_str());
    EXPECT_EQ(Find(path, 1).name, u"");
}

// A drive path's folders are found without regard to case; another process
// that makes, renames or replaces a folder on the way is seen at the next
// lookup, also when every folder's time is set back (so that no folder is
// too new to be trusted).
TEST_F(WatermarkDefinitionsTest, DrivePathFollowsFoldersChangedByAnotherProcess) {
    const std::string drive = m_root.Path() + "/drive_c";
    ASSERT_EQ(::mkdir(drive.c_str(), 0755), 0);
    const std::vector<std::string> chain = {"/users", "/users/tester", "/users/tester/appdata"};
    auto setBack = [&](time_t seconds, const std::vector<std::string>& extra) {
        const time_t when = ::time(nullptr) - seconds;
        struct timeval times[2] = {{when, 0}, {when, 0}};
        std::vector<std::string> folders = {drive};
        for (const std::string& f : chain)
            folders.push_back(drive + f);
        folders.insert(folders.end(), extra.begin(), extra.end());
        for (const std::string& f : folders) {
            if (::access(f.c_str(), F_OK) == 0) {
                ASSERT_EQ(::utimes(f.c_str(), times), 0) << f;
            }
        }
    };
    // The change is made by a child process; the lookups stay in this one.
    auto inChild = [](auto change) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            change();
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    auto writeIni = [](const std::string& folder, const char* name) {
        std::ofstream(folder + "/WM.INI", std::ios::binary) << "[General]\nNextID=2\n[1]\nName=" << name << "\n";
    };
    const CKString path(u"C:\\Users\\Tester\\AppData\\Kovra\\wm.ini");

    setBack(10, {});
    EXPECT_EQ(Find(path, 1).name, u"");
    EXPECT_EQ(Find(path, 1).name, u"");

    // The folders come, in other case than the path spells them.
    inChild([&] {
        std::string folder = drive;
        for (const char* part : {"/users", "/tester", "/appdata", "/kovra"}) {
            folder += part;
            ::mkdir(folder.c_str(), 0755);
        }
        writeIni(folder, "Alpha");
    });
    setBack(20, {drive + "/users/tester/appdata/kovra"});
    EXPECT_EQ(Find(path, 1).name, u"Alpha");
    EXPECT_EQ(Find(path, 1).name, u"Alpha");

    // The last folder is replaced by one of another case deep in the path.
    inChild([&] {
        const std::string parent = drive + "/users/tester/appdata";
        ::rename((parent + "/kovra").c_str(), (parent + "/old").c_str());
        ::mkdir((parent + "/KOVRA").c_str(), 0755);
        writeIni(parent + "/KOVRA", "Beta");
    });
    setBack(30, {drive + "/users/tester/appdata/KOVRA", drive + "/users/tester/appdata/old"});
    EXPECT_EQ(Find(path, 1).name, u"Beta");

    // The folder goes: nothing is found.
    inChild([&] { std::filesystem::remove_all(drive + "/users/tester/appdata/KOVRA"); });
    setBack(40, {});
    EXPECT_EQ(Find(path, 1).name, u"");
}
