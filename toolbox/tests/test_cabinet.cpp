/*
 * Builds real cabinets in a temporary root, extracts them and checks the return value, the count,
 * the refused names and the files on disk. Well-formed input comes from CCabFileMpt itself, and
 * names it would refuse come from WriteRawCabinet, which goes straight to libgcab. Two further
 * sources are byte edits of finished cabinets and symbolic links planted in the destination.
 * CabFileObjectManager keeps process-wide counts of users and file objects, and several tests
 * check that these are back at zero after success as well as failure.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libgcab.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabFileMpt.h"
#include "toolbox/persist/CabFileObject.h"
#include "toolbox/tests/test_file_support.h"

namespace {

using filetest::Bytes;
using filetest::ListFolder;
using filetest::ReadRaw;
using filetest::WriteRaw;

bool Exists(const std::string& path) {
    // lstat does not follow links, so a link counts as existing even when its target is missing.
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// A cabinet built straight with libgcab, so that it may hold names our own
// writer refuses.
void WriteRawCabinet(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    // The helper returns void because the ASSERT macros leave a function with a plain return.
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    for (const auto& [name, content] : members) {
        GBytes* bytes = g_bytes_new(content.data(), content.size());
        GCabFile* file = gcab_file_new_with_bytes(name.c_str(), bytes);
        // The file object holds its own reference to the bytes, so the creator's can go at once.
        // The same holds for the file after it has been added to the folder.
        g_bytes_unref(bytes);
        ASSERT_TRUE(gcab_folder_add_file(folder, file, FALSE, nullptr, nullptr)) << name;
        g_object_unref(file);
    }
    GCabCabinet* cabinet = gcab_cabinet_new();
    ASSERT_TRUE(gcab_cabinet_add_folder(cabinet, folder, nullptr));
    GFile* target = g_file_new_for_path(path.c_str());
    GFileOutputStream* out = g_file_replace(target, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr, nullptr));
    // Closed here so that the cabinet is complete on disk before a test opens it.
    g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, nullptr);
    g_object_unref(out);
    g_object_unref(target);
    g_object_unref(cabinet);
    g_object_unref(folder);
}

std::vector<std::string> Utf8(const std::vector<CKString>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(s.ToUtf8());
    // Sorted so that the expected lists do not depend on the order in which members are refused.
    // The order is by byte value: capitals come before the backslash, and that before small
    // letters.
    std::sort(out.begin(), out.end());
    return out;
}

// googletest builds a new fixture for each test, so every test starts with its own root and an
// empty work folder.
class CabinetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_work = m_root.Path() + "/work";
        ASSERT_TRUE(plat::EnsureDirectory(m_work));
    }
    // Gives an absolute host path. An empty argument gives the work folder itself, with a slash at
    // the end.
    CKString At(const std::string& relative) const { return CKString::FromUtf8(m_work + "/" + relative); }

    plat::ScopedKovraRoot m_root;
    std::string m_work;
};

}  // namespace

TEST_F(CabinetTest, CreateAndExtractRoundTripWithANestedCabinet) {
    WriteRaw(m_work + "/model.map", "Model: Kovra 9000\r\nPDL: PCL6\r\n");
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "line " + std::to_string(i) + "\n";

    // The inner cabinet, then the product cabinet that carries it.
    CCabFileMpt::CreateCabFile(At("inner.cab"), {CabFileMember::FromBytes(u"deep\\inner.txt", Bytes("inside"))});
    // The members mix both separators and both sources, bytes and files. The inner cabinet has to
    // be made first, as it goes in as an ordinary file.
    CCabFileMpt::CreateCabFile(At("product.cab"),
                               {CabFileMember::FromBytes(u"readme.txt", Bytes("hello")),
                                CabFileMember::FromFile(u"V5.0\\q5\\model.map", At("model.map")),
                                CabFileMember::FromBytes(u"V5.0/big.txt", Bytes(big)),
                                CabFileMember::FromFile(u"V5.0\\nested.CAB", At("inner.cab"))});

    // The destination is created, with its missing parents.
    int count = -1;
    // The count starts at -1, so a call that never set it could not pass for one that extracted
    // something.
    std::vector<CKString> refused;
    ASSERT_TRUE(CCabFileMpt::ExtractCabFile(At("product.cab"), At("out/dcp"), count, 1, &refused));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(refused.empty());
    const std::string out = m_work + "/out/dcp";
    EXPECT_EQ(ReadRaw(out + "/readme.txt"), "hello");
    EXPECT_EQ(ReadRaw(out + "/V5.0/q5/model.map"), "Model: Kovra 9000\r\nPDL: PCL6\r\n");
    EXPECT_EQ(ReadRaw(out + "/V5.0/big.txt"), big);
    // The nested cabinet is written as a plain file: extraction does not descend into it by
    // itself.
    EXPECT_EQ(ListFolder(out + "/V5.0"), (std::vector<std::string>{"big.txt", "nested.CAB", "q5"}));

    // The nested cabinet unpacks in place.
    ASSERT_TRUE(CCabFileMpt::ExtractCabFile(At("out/dcp/V5.0/nested.CAB"), At("out/dcp/V5.0"), count, 1));
    // The count is set anew by each call: 1 for the inner member, not 5 for both cabinets
    // together.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ReadRaw(out + "/V5.0/deep/inner.txt"), "inside");

    // Windows-form paths work too, and names meet existing folders without regard to case.
    ASSERT_TRUE(plat::EnsureDirectory(m_root.Path() + "/drive_c/Drivers/V5.0"));
    // Moves the cabinet under drive_c, the folder that stands for C: inside the root.
    ASSERT_EQ(rename((m_work + "/product.cab").c_str(), (m_root.Path() + "/drive_c/Drivers/product.cab").c_str()), 0);
    // The path says drivers and PRODUCT.cab while the disk has Drivers and product.cab, so both
    // the folder and the file must be found without regard to case.
    ASSERT_TRUE(CCabFileMpt::ExtractCabFile(u"C:\\drivers\\PRODUCT.cab", u"C:\\Drivers", count, 1));
    // The members went into the V5.0 folder made beforehand, with no second folder beside it.
    EXPECT_EQ(ListFolder(m_root.Path() + "/drive_c/Drivers"),
              (std::vector<std::string>{"V5.0", "product.cab", "readme.txt"}));
    EXPECT_EQ(ReadRaw(m_root.Path() + "/drive_c/Drivers/V5.0/q5/model.map"), "Model: Kovra 9000\r\nPDL: PCL6\r\n");

    // The unit's users and file objects are all gone again.
    EXPECT_EQ(CabFileObjectManager::GetUserCount(), 0);
    EXPECT_EQ(CabFileObjectManager::GetFileObjectCount(), 0u);
}

TEST_F(CabinetTest, MembersThatWouldLeaveTheDestinationAreRefused) {
    // sandbox/dest is the destination; nothing may appear beside it.
    const std::string sandbox = m_work + "/sandbox";
    ASSERT_TRUE(plat::EnsureDirectory(sandbox));
    WriteRawCabinet(m_work + "/evil.cab", {{"../x", "escaped"},
                                           {"/etc/kovra-test-x", "absolute"},
                                           {"C:\\x", "drive"},
                                           {"sub\\..\\..\\y", "escaped"},
                                           {"ok\\fine.txt", "fine"},
                                           {"...", "dots"}});
    int count = -1;
    std::vector<CKString> refused;
    // One refused member makes the result false, but the members with good names are still
    // written. Callers need the count and the list to tell this from a total failure.
    EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At("evil.cab"), At("sandbox/dest"), count, 1, &refused));
    EXPECT_EQ(count, 1);
    // Names are reported with backslashes whichever separator the cabinet holds: "../x" comes back
    // as "..\x".
    EXPECT_EQ(Utf8(refused),
              (std::vector<std::string>{"...", "..\\x", "C:\\x", "\\etc\\kovra-test-x", "sub\\..\\..\\y"}));
    EXPECT_EQ(ReadRaw(sandbox + "/dest/ok/fine.txt"), "fine");
    // Both "..\x" and "sub\..\..\y" point one level above dest, which is this folder, so dest must
    // be its only entry.
    EXPECT_EQ(ListFolder(sandbox), std::vector<std::string>{"dest"});
    EXPECT_EQ(ListFolder(sandbox + "/dest"), std::vector<std::string>{"ok"});
    EXPECT_FALSE(Exists(m_work + "/x"));
    EXPECT_FALSE(Exists(m_work + "/y"));
    EXPECT_FALSE(Exists("/etc/kovra-test-x"));
    EXPECT_FALSE(Exists(m_root.Path() + "/drive_c/x"));

    // Our own writer refuses such names outright.
    EXPECT_THROW(CCabFileMpt::CreateCabFile(At("bad.cab"), {CabFileMember::FromBytes(u"..\\x", Bytes("x"))}),
                 ExceptionInvalidArgument);
    // The refusal leaves no partly written cabinet behind.
    EXPECT_FALSE(Exists(m_work + "/bad.cab"));
}

TEST_F(CabinetTest, MembersThatLandOnOneFileAreRefusedByName) {
    // Names that differ only in case (or in dropped trailing dots) would
    // overwrite each other: both are refused, the rest is written.
    WriteRawCabinet(m_work + "/case.cab", {{"Sub\\Read.me", "one"}, {"sub\\READ.ME", "two"}, {"other.txt", "ok"},
                                           {"x.txt", "first"}, {"X.TXT.", "second"}});
    int count = -1;
    std::vector<CKString> refused;
    EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At("case.cab"), At("dest"), count, 1, &refused));
    EXPECT_EQ(count, 1);
    // "X.TXT." loses its last dot and then differs from "x.txt" only in case. Both members of a
    // pair are listed, so the result does not hang on which came first in the cabinet.
    EXPECT_EQ(Utf8(refused), (std::vector<std::string>{"Sub\\Read.me", "X.TXT.", "sub\\READ.ME", "x.txt"}));
    EXPECT_EQ(ListFolder(m_work + "/dest"), std::vector<std::string>{"other.txt"});

    // One name twice: the cabinet is refused whole, and says which member.
    // (The library will not write such a cabinet: the second name is put
    // in its place afterwards; names are not covered by checksums.)
    WriteRawCabinet(m_work + "/same.cab", {{"a.txt", "one"}, {"q.txt", "two"}, {"b.txt", "ok"}});
    std::string raw = ReadRaw(m_work + "/same.cab");
    // The search includes the zero that ends a member name, so it meets the name entry and not
    // just any five matching letters.
    const size_t at = raw.find(std::string("q.txt\0", 6));
    ASSERT_NE(at, std::string::npos);
    // Swapping one letter keeps every length and offset in the cabinet valid, so the repeated name
    // is its only oddity.
    raw[at] = 'a';
    {
        std::ofstream out(m_work + "/same.cab", std::ios::binary | std::ios::trunc);
        out << raw;
    }
    EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At("same.cab"), At("dest2"), count, 1, &refused));
    // Unlike the case clash above, an exact repeat also stops b.txt, which has nothing wrong with
    // it.
    EXPECT_EQ(count, 0);
    // The list still held four names from the previous call. Finding two shows that it is
    // replaced, not added to.
    EXPECT_EQ(Utf8(refused), (std::vector<std::string>{"a.txt", "a.txt"}));
}

TEST_F(CabinetTest, NothingIsWrittenThroughPlantedLinks) {
    const std::string outside = m_work + "/outside";
    const std::string dest = m_work + "/dest";
    ASSERT_TRUE(plat::EnsureDirectory(outside));
    ASSERT_TRUE(plat::EnsureDirectory(dest));
    WriteRaw(outside + "/target.txt", "original");
    // One link stands in for a folder on the way to a member, the other for the member's own file.
    // Both lead out of the destination.
    ASSERT_EQ(symlink(outside.c_str(), (dest + "/link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/target.txt").c_str(), (dest + "/file-link.txt").c_str()), 0);

    WriteRawCabinet(m_work + "/links.cab", {{"link\\x.txt", "through the folder link"},
                                            {"LINK\\y.txt", "through the link, other case"},
                                            {"file-link.txt", "through the file link"},
                                            {"normal.txt", "normal"}});
    int count = -1;
    std::vector<CKString> refused;
    // Overwriting is switched on, so the file link cannot be passed over merely as an existing
    // file that is to be kept.
    EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At("links.cab"), At("dest"), count, 1, &refused));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Utf8(refused), (std::vector<std::string>{"LINK\\y.txt", "file-link.txt", "link\\x.txt"}));
    EXPECT_EQ(ListFolder(outside), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(ReadRaw(outside + "/target.txt"), "original");
    EXPECT_EQ(ReadRaw(dest + "/normal.txt"), "normal");
    struct stat st{};
    // lstat looks at the link and not its target: the link must still be there, neither followed
    // nor replaced by a regular file.
    ASSERT_EQ(lstat((dest + "/file-link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(CabinetTest, MissingOrDamagedCabinetsExtractNothing) {
    std::string content;
    // The multiplication scrambles the numbers (0, 919, 838, ...), so the text does not shrink to
    // almost nothing and leaves enough compressed data to damage.
    for (int i = 0; i < 2000; ++i)
        content += "record " + std::to_string(i * 7919 % 1000) + ";";
    CCabFileMpt::CreateCabFile(At("good.cab"), {CabFileMember::FromBytes(u"a.txt", Bytes(content)),
                                                CabFileMember::FromBytes(u"b.txt", Bytes(content + "b"))});
    const std::string good = ReadRaw(m_work + "/good.cab");

    std::string flipped = good;
    // XOR with a value other than zero is certain to change the byte, whatever it was.
    flipped[good.size() - 40] = static_cast<char>(flipped[good.size() - 40] ^ 0x5A);  // inside the compressed data
    WriteRaw(m_work + "/flipped.cab", flipped);
    WriteRaw(m_work + "/cut.cab", good.substr(0, good.size() / 2));
    WriteRaw(m_work + "/text.cab", "this is not a cabinet at all");
    WriteRaw(m_work + "/empty.cab", "");

    // absent.cab is never written, so the last name covers a missing file.
    for (const char* name : {"flipped.cab", "cut.cab", "text.cab", "empty.cab", "absent.cab"}) {
        int count = -1;
        EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At(name), At(std::string("dest-") + name), count, 1)) << name;
        EXPECT_EQ(count, 0) << name;
        // The flipped byte lies near the end, yet not even the destination folder is made. Damage
        // has to be found before anything is written.
        EXPECT_FALSE(Exists(m_work + "/dest-" + name)) << name;
    }
    // A folder is no cabinet either.
    int count = -1;
    EXPECT_FALSE(CCabFileMpt::ExtractCabFile(At(""), At("dest-folder"), count, 1));
    // The failed calls above must release their users and file objects too.
    EXPECT_EQ(CabFileObjectManager::GetUserCount(), 0);
    EXPECT_EQ(CabFileObjectManager::GetFileObjectCount(), 0u);
}

TEST_F(CabinetTest, OverwriteFlagDecidesAboutExistingFiles) {
    CCabFileMpt::CreateCabFile(At("c.cab"), {CabFileMember::FromBytes(u"Sub\\f.txt", Bytes("from cabinet"))});
    ASSERT_TRUE(plat::EnsureDirectory(m_work + "/dest/SUB"));
    // The existing folder and file differ in case from the member Sub\f.txt, so the flag has to
    // act on the file found, not on the exact spelling.
    WriteRaw(m_work + "/dest/SUB/F.TXT", "existing");
    int count = -1;
    // Keeping an existing file is no failure: the call returns true, with a count of 0.
    EXPECT_TRUE(CCabFileMpt::ExtractCabFile(At("c.cab"), At("dest"), count, 0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ReadRaw(m_work + "/dest/SUB/F.TXT"), "existing");
    EXPECT_TRUE(CCabFileMpt::ExtractCabFile(At("c.cab"), At("dest"), count, 1));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ReadRaw(m_work + "/dest/SUB/F.TXT"), "from cabinet");
    // The overwritten file keeps the spelling it had on disk, and no second f.txt appears next to
    // it.
    EXPECT_EQ(ListFolder(m_work + "/dest/SUB"), std::vector<std::string>{"F.TXT"});
}

TEST(CabFileObjectManagerTest, LastUserDeletesOwnedObjectsAndEmptiesTheList) {
    plat::ScopedKovraRoot root;
    const std::string path = root.Path() + "/some.cab";
    WriteRaw(path, "x");
    uint32_t error = 0;
    std::unique_ptr<CabFileObject> owned = CabFileObject::Open(path, error);
    std::unique_ptr<CabFileObject> borrowed = CabFileObject::Open(path, error);
    ASSERT_TRUE(owned && borrowed);
    // A file that cannot be opened gives a null pointer, with the reason in the error argument.
    EXPECT_FALSE(CabFileObject::Open(root.Path() + "/absent.cab", error));
    EXPECT_EQ(error, 2u);
    {
        // Users nest. The list is emptied when the last one goes, so leaving the inner scope must
        // not touch it.
        CabFileObjectManager::ScopedUser outer;
        {
            CabFileObjectManager::ScopedUser inner;
            // release() hands the object over, since the manager deletes what it is told it owns.
            // With get() it would be deleted twice.
            CabFileObjectManager::AddFileObject(owned.release(), true);
            // The flag is false, so the manager only lists this object and the unique_ptr here
            // still deletes it.
            CabFileObjectManager::AddFileObject(borrowed.get(), false);
            EXPECT_EQ(CabFileObjectManager::GetUserCount(), 2);
        }
        // Another user is still there: the list stays.
        EXPECT_EQ(CabFileObjectManager::GetFileObjectCount(), 2u);
    }
    // The owned object was deleted (the sanitizer would report a leak
    // otherwise); the borrowed one is still ours.
    EXPECT_EQ(CabFileObjectManager::GetUserCount(), 0);
    EXPECT_EQ(CabFileObjectManager::GetFileObjectCount(), 0u);
    // Uses the borrowed object after the list was emptied, which would fail or be reported had the
    // manager deleted it.
    EXPECT_NE(borrowed->GetInputStream(), nullptr);
}
