// host event: printer events through the queue's core driver and the real
// plug-in, on the demo set-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

class HostEvent : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HostEvent, InstallRunsBothPhasesAndTheCapabilitiesFollow) {
    const hosttest::Run install = RunHost({"event", "install"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    EXPECT_TRUE(Has(install.out, "event PRINTER_EVENT_INITIALIZE (3) for \"Kovra Demo Printer\"\n")) << install.out;
    for (const char* line : {"written  kModelVersion              \"1\"", "written  SinglePageKeepCollate      1",
                             "written  kBaseDriverCaps            (8 bytes)", "written  tkInstallTimeLo",
                             "install state: 32 (installed)\n"})
        EXPECT_TRUE(Has(install.out, line)) << line << "\n" << install.out;

    // Installed: the plug-in answers from the data model rather than with
    // the spooler's minimum.
    const hosttest::Run caps = RunHost({"caps"});
    ASSERT_EQ(caps.exitCode, 0) << caps.err;
    EXPECT_TRUE(Has(caps.out, "MediaReady/Media ready: Letter\n")) << caps.out;

    // The upgrade writes a new install time and keeps the state.
    const hosttest::Run upgrade = RunHost({"event", "Kovra Demo Printer", "upgrade"});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err;
    EXPECT_TRUE(Has(upgrade.out, "changed  tkInstallTimeLo")) << upgrade.out;
    EXPECT_TRUE(Has(upgrade.out, "install state: 32 (installed)\n")) << upgrade.out;
}

TEST_F(HostEvent, RemovalTakesTheUsersKey) {
    ASSERT_EQ(RunHost({"event", "install"}).exitCode, 0);
    ASSERT_EQ(RunHost({"caps"}).exitCode, 0);
    const hosttest::Run remove = RunHost({"event", "remove"});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;
    EXPECT_TRUE(Has(remove.out, "event PRINTER_EVENT_DELETE (4)")) << remove.out;
    EXPECT_TRUE(Has(remove.out, "user's key: removed\n")) << remove.out;
}

TEST_F(HostEvent, RefusalsAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"event", "No Such Queue", "install"}, 1, "unknown queue \"No Such Queue\""},
        {{"event"}, 2, "which event?"},
        {{"event", "reboot"}, 2, "unknown event \"reboot\""},
        {{"event", "a", "b", "install"}, 2, "usage: host event"},
    };
    for (const Case& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    const hosttest::Run help = RunHost({"event", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host event [QUEUE] install|upgrade|add-connection|remove")) << help.out;
}
