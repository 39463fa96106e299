// The sibling loader: where it looks, what it records, what it releases.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "utilitiesstaticlib/DllDelayLoader.h"

namespace {

// A bare file name, so the folder it comes from is up to the loader under test.
const char* kSibling = "libkovra_test_sibling.so";

// RTLD_NOLOAD maps nothing but still adds a reference when the library is present. Without the
// dlclose the probe itself would keep the library mapped and spoil the later checks.
bool IsMapped(const char* name) {
    void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// Its address lies in the test program, which tells Enable whose folder counts as the plug-in
// folder.
void AnchorInTestProgram() {}

}  // namespace

TEST(DllDelayLoader, LoadsFromThePluginFolderOnceAndClosesAtShutDown) {
    ASSERT_FALSE(IsMapped(kSibling));
    {
        DllDelayLoader loader(false);
        EXPECT_TRUE(loader.CanThrowLoadFailure());
        // Before Enable the answer is null, not an exception, although the loader reports that it
        // can throw.
        EXPECT_EQ(loader.LoadSibling(kSibling), nullptr);  // not enabled yet
        loader.Enable(reinterpret_cast<const void*>(&AnchorInTestProgram));
        void* first = loader.LoadSibling(kSibling);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(loader.LoadSibling(kSibling), first);  // no second load
        auto answer = reinterpret_cast<int (*)()>(loader.GetSiblingEntryPoint(kSibling, "KovraTestSiblingAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(loader.GetSiblingEntryPoint(kSibling, "NoSuchExport"), nullptr);
        EXPECT_EQ(loader.GetLoadedLibraries(), std::vector<std::string>{kSibling});
    }
    // Two LoadSibling calls and the entry point lookups must share one reference; a second one
    // would survive the destructor and leave the library mapped.
    EXPECT_FALSE(IsMapped(kSibling));  // its one reference released
}

TEST(DllDelayLoader, AnAlreadyLoadedLibraryGetsOneCountedReference) {
    void* own = dlopen((std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/" + kSibling).c_str(), RTLD_NOW);
    ASSERT_NE(own, nullptr);
    {
        DllDelayLoader loader(false);
        loader.Enable(nullptr);  // no plug-in folder: only the loaded one can be found
        EXPECT_EQ(loader.LoadSibling(kSibling), own);
        EXPECT_EQ(loader.LoadSibling(kSibling), own);
    }
    // The count goes from 1 (own) to 2 (loader) and back to 1 here. Still mapped means the loader
    // did not release too much; unmapped after the next dlclose means it did not release too
    // little.
    EXPECT_TRUE(IsMapped(kSibling));  // the loader released exactly its own reference
    dlclose(own);
    EXPECT_FALSE(IsMapped(kSibling));
}

TEST(DllDelayLoader, MissingRelativeAndOverlongNamesThrow) {
    DllDelayLoader loader(false);
    loader.Enable(reinterpret_cast<const void*>(&AnchorInTestProgram));
    // The cases are a file that does not exist, a name with a folder part, and a name of 303
    // characters, above the 255 bytes Linux file systems commonly allow.
    for (const std::string& name : {std::string("libno_such_sibling.so"), std::string("../bin/") + kSibling,
                                    std::string(300, 'x') + ".so"}) {
        EXPECT_THROW(loader.LoadSibling(name), ExceptionDelayLoadDllLoadFailure) << name;
    }
    // A failed load must leave no record behind.
    EXPECT_TRUE(loader.GetLoadedLibraries().empty());
    try {
        DllDelayLoader::ThrowDelayLoadDllLoadFailureException("x");
    } catch (const KovraException& e) {
        EXPECT_TRUE(e.GetMessage().IsEmpty());
        EXPECT_EQ(e.GetLine(), 298);
    }
}

TEST(DllDelayLoader, DriverFolderIsTriedThroughTheCheckedLoader) {
    plat::ScopedKovraRoot root;  // a driver folder of its own
    std::string drivers;
    ASSERT_EQ(plat::MapWindowsPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", drivers), plat::ERROR_SUCCESS);
    std::filesystem::create_directories(drivers);
    const std::string name = "libkovra_driver_sibling.so";
    std::filesystem::copy_file(std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/" + kSibling, drivers + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    using std::filesystem::perms;
    struct Case {
        perms folder;
        bool loads;
    };
    // A folder others may write is refused; the administrator's alone is taken.
    for (Case c : {Case{perms::owner_all | perms::group_all | perms::others_read | perms::others_exec, false},
                   Case{perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                            perms::others_exec,
                        true}}) {
        // The modes are 0775, refused because the group may write, then 0755, accepted. The
        // refused case runs first, before this test has loaded the copy.
        std::filesystem::permissions(drivers, c.folder);
        DllDelayLoader loader(false);
        // With no plug-in folder given, the copy has to come from the driver folder.
        loader.Enable(nullptr);
        if (c.loads) {
            void* module = loader.LoadSibling(name);
            ASSERT_NE(module, nullptr);
            EXPECT_NE(dlsym(module, "KovraTestSiblingAnswer"), nullptr);
        } else {
            EXPECT_THROW(loader.LoadSibling(name), ExceptionDelayLoadDllLoadFailure);
        }
    }
}
