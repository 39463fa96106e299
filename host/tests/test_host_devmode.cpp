// host devmode: the demo queue's UI plug-in driven through the emulated core
// driver, end to end.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/tests/host_run_support.h"
#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// Each test gets its own root with the demo queue installed, so a devmode stored by one test is
// not there in the next.
class HostDevmode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

// An empty part is found in every text, so a table row with an empty message checks the exit code
// alone.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HostDevmode, DefaultsThroughThePluginThenStoredAttributesReadBack) {
    const hosttest::Run first = RunHost({"devmode"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "core driver:   unidrvui")) << first.out;
    EXPECT_TRUE(Has(first.out, "plug-in:       signature 0x4B524E31, version 1, private devmode 5956 bytes"));
    EXPECT_TRUE(Has(first.out, "ICM method:    4"));
    EXPECT_TRUE(Has(first.out, "private block: size 5956, signature 0x4B524E31, version 1, attribute area 5900"));
    EXPECT_TRUE(Has(first.out, "CRC:           0x00000000, empty"));

    // Both attributes are stored in one run. The next run passes no --set, so what it prints has
    // to come from the stored devmode and not from its own arguments.
    const hosttest::Run set = RunHost({"devmode", "--set", "2=winword.exe", "--set", "6=on"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const hosttest::Run again = RunHost({"devmode"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(Has(again.out, "from:          the user's default devmode")) << again.out;
    EXPECT_TRUE(Has(again.out, ", valid"));
    // The byte counts are two per character with no terminator: the 11 characters of winword.exe
    // give 22, the 2 of "on" give 4.
    EXPECT_TRUE(Has(again.out, "attribute 2 (22 bytes): \"winword.exe\""));
    EXPECT_TRUE(Has(again.out, "attribute 6 (4 bytes): \"on\""));
    EXPECT_TRUE(Has(again.out, "size in use:   880 of"));  // 846 + 4 + 22 + 4 + 4
}

// A root made by an earlier build holds that build's plug-in (here a copy
// from a day before that no longer loads). The next `host demo` installs
// this build's modules again, and the queue loads them.
TEST_F(HostDevmode, DemoInstallsThisBuildsModulesOverAnEarlierBuilds) {
    std::string folder;
    ASSERT_EQ(plat::MapWindowsPath(plat::GetKnownFolderPath(plat::KnownFolder::SpoolDrivers) + u"\\x64\\3", folder),
              plat::ERROR_SUCCESS);
    const std::string plugin = folder + "/libuiplug.so";
    const std::string built = std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/libuiplug.so";
    // This is the starting point: the set-up has already installed an exact copy of the built
    // module, so a difference found later comes from the overwrite below.
    ASSERT_EQ(hosttest::ReadWhole(plugin), hosttest::ReadWhole(built));
    hosttest::WriteWhole(plugin, "the plug-in of an earlier build");
    // The time is set after the write, since writing would stamp the file with the present. It is
    // taken from the built module, which makes the copy exactly 24 hours older whatever the clock
    // says.
    std::filesystem::last_write_time(plugin, std::filesystem::last_write_time(built) - std::chrono::hours(24));
    // The failure shows that the queue really loads this file; without it, the success after the
    // next demo run would prove nothing.
    EXPECT_NE(RunHost({"devmode"}).exitCode, 0);

    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    EXPECT_EQ(hosttest::ReadWhole(plugin), hosttest::ReadWhole(built));
    const hosttest::Run after = RunHost({"devmode"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    // Installed as built: a further run leaves the copy alone.
    const auto installedAt = std::filesystem::last_write_time(plugin);
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    // Equal contents could not tell a fresh copy from an untouched one, so the write time is
    // compared.
    EXPECT_EQ(std::filesystem::last_write_time(plugin), installedAt);
}

// Exit code 1 is for a request that is well formed but can't be carried out, such as an unknown
// queue or a refused driver folder; 2 is for arguments the command does not accept.
TEST_F(HostDevmode, RefusalsAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Some rows sit on the edge of a rule: 0=x has the form ID=TEXT but its ID of 0 is refused,
    // and 0 copies is one below the range 1 to 9999.
    const Case cases[] = {
        {{"devmode", "No Such Queue"}, 1, "unknown queue \"No Such Queue\""},
        {{"devmode", "--set", "0=x"}, 2, "--set needs ID=TEXT"},
        {{"devmode", "--set", "abc"}, 2, "--set needs ID=TEXT"},
        {{"devmode", "--user", "--in", "x"}, 2, "exclude each other"},
        {{"devmode", "a", "b"}, 2, ""},
        {{"devmode", "--via", "fax"}, 2, "--via takes helper, optitems or private"},
        {{"devmode", "-o", "kdrv-ms-bogus=1"}, 2, "is no platform setting of this driver"},
        {{"devmode", "-o", "kdrv-ms-ps-output-format=ms-eps"}, 2, "is no platform setting of this driver"},
        {{"devmode", "-o", "kdrv-ms-page-order=sideways"}, 2, "is no value of \"kdrv-ms-page-order\""},
        {{"devmode", "-o", "kdrv-ms-copies=0"}, 2, "takes a number from 1 to 9999"},
    };
    for (const Case& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // A driver folder others may write: the core driver is refused.
    std::string drivers;
    ASSERT_EQ(plat::MapWindowsPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", drivers), 0u);
    // Mode 0777 lets every user write to the folder while the files in it stay as they were, so
    // the refusal can only come from the folder's permissions.
    ASSERT_EQ(::chmod(drivers.c_str(), 0777), 0);
    const hosttest::Run refused = RunHost({"devmode"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Has(refused.err, "was refused")) << refused.err;
    ::chmod(drivers.c_str(), 0755);
    // With the mode back at 0755 the same command works again, which ties the refusal to the mode
    // and not to some lasting damage.
    EXPECT_EQ(RunHost({"devmode"}).exitCode, 0);
}

// SetUp runs once for the whole test, so the three rows work in turn on the same queue and the
// same user's devmode. The order matters for the comparison after the loop, which reads what the
// last row, optitems, left behind.
TEST_F(HostDevmode, PlatformSettingsSetThroughEachWayAreReadBackByAnotherProcess) {
    // Each way writes its settings; a new process reads them back the same
    // way and the other ways, with the same settings hash.
    struct Case {
        const char* via;
        std::vector<std::string> settings;
        // These are whole listing lines with their column padding, so a change to the listing's
        // layout fails here as well as a wrong value.
        std::vector<std::string> shown;
    } cases[] = {
        {"private", {"kdrv-ms-page-order=ms-reverse", "kdrv-ms-uni-print-opt=ms-off"},
         {"kdrv-ms-page-order               ms-reverse", "kdrv-ms-uni-print-opt            ms-off"}},
        {"helper", {"kdrv-ms-uni-halftone=ms-hi-contrast", "kdrv-ms-copies=3"},
         {"kdrv-ms-uni-halftone             ms-hi-contrast", "kdrv-ms-copies                   3"}},
        {"optitems", {"kdrv-ms-collation=collated", "kdrv-ms-icm-method=ms-none", "kdrv-ms-copies=2"},
         {"kdrv-ms-collation                collated", "kdrv-ms-icm-method               ms-none"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"devmode", "--via", c.via};
        // Every setting gets an -o of its own, so the first row runs as devmode --via private -o
        // kdrv-ms-page-order=ms-reverse -o kdrv-ms-uni-print-opt=ms-off.
        for (const std::string& s : c.settings) {
            args.push_back("-o");
            args.push_back(s);
        }
        const hosttest::Run set = RunHost(args);
        ASSERT_EQ(set.exitCode, 0) << set.err;
        EXPECT_TRUE(Has(set.out, "stored:        as the user's default devmode")) << set.out;
        // No -o is given here, so this process only reads, through the same way that wrote the
        // settings.
        const hosttest::Run again = RunHost({"devmode", "--user", "--via", c.via});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        for (const std::string& line : c.shown)
            EXPECT_TRUE(Has(again.out, line)) << c.via << "\n" << again.out;
        const size_t at = again.out.find("settings hash: ");
        ASSERT_NE(at, std::string::npos);
        // The label with its blank takes 15 of the 25 characters, leaving 10 for the value.
        // Searching the writer's output for label and value together means an equal number
        // elsewhere in it can't match.
        EXPECT_TRUE(Has(set.out, again.out.substr(at, 25))) << c.via;
    }
    // The helper sees what the option items wrote, hash and all.
    const hosttest::Run items = RunHost({"devmode", "--user", "--via", "optitems"});
    const hosttest::Run helper = RunHost({"devmode", "--user", "--via", "helper"});
    // The label is looked up in each output separately, since the text before it may differ in
    // length. Both positions are checked before use because substr throws when it starts at npos.
    const size_t a = items.out.find("settings hash: "), b = helper.out.find("settings hash: ");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(items.out.substr(a, 25), helper.out.substr(b, 25));
}
