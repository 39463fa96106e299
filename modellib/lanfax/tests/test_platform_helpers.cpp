// The platform helpers the LAN-fax code stands on: posting by window handle,
// the driver-file name rule and the exclusive copy.

#include <gtest/gtest.h>
#include <unistd.h>

#include "lanfax_test_support.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/WindowHelpers.h"

namespace {
// Smallest concrete window for the tests: it answers every message with 0 and tallies it in seen.
class Counting : public MessageOnlyWindow {
public:
    int seen = 0;

protected:
    intptr_t MessageOnlyWinProc(WindowHandle, uint32_t, uintptr_t, intptr_t) override {
        ++seen;
        return 0;
    }
};
}  // namespace

TEST(LanFaxPlatform, PostingByHandleReachesLiveWindowsOnly) {
    Counting window;
    // No window exists yet, and a null handle has to be refused with false.
    EXPECT_FALSE(PostMessageToWindow(nullptr, 0x83E8, 0, 0));
    ASSERT_TRUE(window.CreateMessageWindow(u"w"));
    // The value is saved because it is used again after the window is destroyed, when it must no
    // longer reach anything.
    const WindowHandle handle = window.GetWindowHandle();
    EXPECT_TRUE(PostMessageToWindow(handle, 0x83E8, 0, 0));
    // Exactly one message may be waiting here; had the refused post to the null handle been queued
    // as well, the count would be 2.
    EXPECT_EQ(1u, window.PumpMessages());
    window.DestroyMessageWindow();
    EXPECT_FALSE(PostMessageToWindow(handle, 0x83E8, 0, 0));
    {
        // This window goes out of scope with a posted message still unpumped and without an
        // explicit destroy, so its destructor has to cope with both.
        Counting gone;
        ASSERT_TRUE(gone.CreateMessageWindow(u"gone"));
        EXPECT_TRUE(PostMessageToWindow(gone.GetWindowHandle(), 1, 0, 0));
    }
}

TEST(LanFaxPlatform, DriverFileNamesAndTheExclusiveCopy) {
    lanfax_test::ScratchFolder folder;
    const std::string dir = folder.Path();
    // kept.dll must be on disk before the cases run: it is the one .dll name expected back
    // unchanged, while pbkstore.dll, which was not created, becomes libpbkstore.so.
    lanfax_test::WriteAll(dir + "/kept.dll", "x");
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/pbkstore.dll", dir + "/libpbkstore.so"},
        {dir + "/Upper.DLL", dir + "/libUpper.so"},
        {dir + "/kept.dll", dir + "/kept.dll"},
        {dir + "/libz.so", dir + "/libz.so"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(expected, OperatingSystem::LinuxModuleFile(given)) << given;

    lanfax_test::WriteAll(dir + "/from", "data");
    std::u16string fromW, toW;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::MapLinuxPath(dir + "/from", fromW));
    // The target does not exist yet, so mapping a path must also succeed for a missing file.
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::MapLinuxPath(dir + "/to", toW));
    EXPECT_EQ(plat::ERROR_SUCCESS, plat::CopyFileExclusive(fromW, toW));
    EXPECT_EQ("data", lanfax_test::ReadAll(dir + "/to"));
    // Different source text makes an overwrite visible: the target must still read "data" after
    // the refused copy.
    lanfax_test::WriteAll(dir + "/from", "newer");
    EXPECT_EQ(plat::ERROR_FILE_EXISTS, plat::CopyFileExclusive(fromW, toW));
    EXPECT_EQ("data", lanfax_test::ReadAll(dir + "/to"));
}
