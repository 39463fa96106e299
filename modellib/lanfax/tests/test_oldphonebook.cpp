// Finding and moving old phone books.

#include <gtest/gtest.h>
#include <unistd.h>

#include "lanfax_test_support.h"
#include "modellib/lanfax/OldPhonebook.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"

namespace {

// Checks where OldPhonebook finds an earlier phone book, which of several candidates wins, and how
// the book is copied to the documents folder. Each test builds a Places, plants small files whose
// contents tell them apart, then questions an OldPhonebook. Paths are compared in Windows form,
// but files are written and read under the mapped path that Linux() returns.
std::string Linux(const CKString& windowsPath) {
    std::string out;
    plat::MapPathForFiles(windowsPath.View(), out);
    return out;
}

// Members are initialized in declaration order, so root must stay first: the three folder lookups
// and the constructor body then run with it in place.
struct Places {
    plat::ScopedKovraRoot root;
    CKString windows = OperatingSystem::GetWindowsDirectoryW();
    CKString documents = User(u"PrinterDriver").GetPersonalFolder();
    CKString temp = OperatingSystem::GetTempPathW();
    Places() {
        for (const CKString& folder : {windows, documents, temp})
            plat::EnsureDirectory(Linux(folder), 0700);
    }
    std::string InDocuments(const char* name) const { return Linux(documents) + "/" + name; }
    // Writes only the setting, not the book it names, so a test can also point it at a file that
    // does not exist.
    void FaxSetupNames(const CKString& book) const {
        lanfax_test::WriteAll(Linux(windows) + "/faxsetup.ini", "[Fax Setup]\nPhonebook=" + book.ToUtf8() + "\n");
    }
};

}  // namespace

TEST(OldPhonebook, AnOldFormatBookInTheDocumentsFolderStopsTheSearch) {
    Places p;
    p.FaxSetupNames(p.windows + u"\\faxes.pb");
    lanfax_test::WriteAll(Linux(p.windows) + "/faxes.pb", "old");
    lanfax_test::WriteAll(p.InDocuments("default.pb"), "kpd");
    OldPhonebook books;
    // Both candidates exist here, so the order of the search decides, and the book named in
    // faxsetup.ini goes unreported.
    EXPECT_TRUE(books.FoundKPDPhonebookFile());
    EXPECT_FALSE(books.FoundOldPhonebookFile());
    EXPECT_EQ(p.documents + u"\\default.kpb", books.GetNewPhonebook());
    EXPECT_EQ(p.documents + u"\\default.pb", books.GetKPDPhonebook());
}

TEST(OldPhonebook, TheFaxSetupFileThenTheTemporaryFolder) {
    Places p;
    p.FaxSetupNames(p.windows + u"\\missing.pb");
    {
        OldPhonebook books;
        // The setting alone is not enough: the file it names must exist.
        EXPECT_FALSE(books.FoundOldPhonebookFile());
        EXPECT_FALSE(books.FoundKPDPhonebookFile());
    }
    lanfax_test::WriteAll(Linux(p.temp) + "/default.pb", "temp");
    {
        OldPhonebook books;
        ASSERT_TRUE(books.FoundOldPhonebookFile());
        EXPECT_EQ(std::string("temp"), lanfax_test::ReadAll(Linux(books.GetOldPhonebookFile())));
    }
    lanfax_test::WriteAll(Linux(p.windows) + "/faxes.pb", "old");
    p.FaxSetupNames(p.windows + u"\\faxes.pb");
    OldPhonebook books;
    // default.pb still lies in the temporary folder, so this answer shows that the book named in
    // faxsetup.ini comes first.
    EXPECT_EQ(p.windows + u"\\faxes.pb", books.GetOldPhonebookFile());
    EXPECT_EQ(p.documents + u"\\faxes.pb", books.GetOldPhonebookInNewLocation());
}

TEST(OldPhonebook, MovingCopiesOnceAndNeverOverwrites) {
    Places p;
    lanfax_test::WriteAll(Linux(p.windows) + "/faxes.pb", "old");
    p.FaxSetupNames(p.windows + u"\\faxes.pb");
    OldPhonebook books;
    EXPECT_EQ(p.documents + u"\\faxes.pb", books.MoveOldFileToNewLocation());
    EXPECT_EQ(std::string("old"), lanfax_test::ReadAll(p.InDocuments("faxes.pb")));
    EXPECT_EQ(std::string("old"), lanfax_test::ReadAll(Linux(p.windows) + "/faxes.pb"));  // stays
    // The target exists now: the default book is the answer, nothing copied.
    lanfax_test::WriteAll(p.InDocuments("faxes.pb"), "mine");
    EXPECT_EQ(p.documents + u"\\default.kpb", books.MoveOldFileToNewLocation());
    EXPECT_EQ(std::string("mine"), lanfax_test::ReadAll(p.InDocuments("faxes.pb")));
    // Nor through a link someone left there.
    ::unlink(p.InDocuments("faxes.pb").c_str());
    const std::string elsewhere = p.root.Path() + "/elsewhere";
    ASSERT_EQ(0, ::symlink(elsewhere.c_str(), p.InDocuments("faxes.pb").c_str()));
    // The link dangles, so a test for existence that follows links would call the name free, and
    // the copy would then create "elsewhere".
    EXPECT_EQ(p.documents + u"\\default.kpb", books.MoveOldFileToNewLocation());
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}
