// host workflow: the demo queue's data model built through the workflow
// library the plug-in core loads, end to end.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// gtest builds a new fixture for each test, so every test starts from its own root with a newly
// made demo queue. Within one test the runs share that root, and what one run saves the next one
// finds.
class HostWorkflow : public ::testing::Test {
protected:
    // The root member is constructed before SetUp runs, so the demo queue is created inside it. If
    // this assertion fails, gtest skips the test body.
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

// A plain substring test, case and spacing included. It yields only a bool, so most callers stream
// the output to make a failure readable.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HostWorkflow, SourcesInOrderFeaturesAndNuggets) {
    const hosttest::Run run = RunHost({"workflow"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "data model: mode 3, level WF_DM_FULLBLOWN_WITH_UI")) << run.out;
    // One unbroken string pins the order as well as the names: a further source between these four
    // lines would fail the match.
    EXPECT_TRUE(Has(run.out,
                    "data sources:\n  device    DeviceInterface\n  workflow  MiscDriverFeatureDataSource\n"
                    "  workflow  RotateImage180Handler\n  workflow  TraditionalWorkflow\n"))
        << run.out;
    EXPECT_TRUE(Has(run.out, "  kdrv-printer-name=Kovra Demo Printer\n"));
    // This has to be checked before the OK run below, which changes the answer to "valid" for
    // later runs.
    EXPECT_TRUE(Has(run.out, "nuggets:    none"));

    // Device settings written by OK make the cached records valid.
    const hosttest::Run ok = RunHost({"workflow", "--button", "ok", "--ui", "dev"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_TRUE(Has(ok.out, "button:     OK in device settings\nAdminDevDefaults: ")) << ok.out;
    // A separate run, so the valid state it reports was kept in the store and not in the memory of
    // the OK run.
    const hosttest::Run after = RunHost({"workflow", "--level", "2"});
    EXPECT_TRUE(Has(after.out, "nuggets:    valid")) << after.out;

    const hosttest::Run cancel = RunHost({"workflow", "--button", "cancel", "--ui", "dev"});
    EXPECT_TRUE(Has(cancel.out, "AdminDevDefaults: not written")) << cancel.out;
    const hosttest::Run apply = RunHost({"workflow", "--button", "apply"});
    EXPECT_TRUE(Has(apply.out, "sheet result: 1\ndevmode:    accepted (")) << apply.out;
}

TEST_F(HostWorkflow, LevelOneAndPortChange) {
    const hosttest::Run run = RunHost({"workflow", "--level", "1", "--mode", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "data model: mode 2, level WF_DM_DEVICECAPABILITIESONLY")) << run.out;
    const hosttest::Run port = RunHost({"workflow", "--port", "127.0.0.2"});
    ASSERT_EQ(port.exitCode, 0) << port.err;
    EXPECT_TRUE(Has(port.out, "-> 127.0.0.2: data model rebuilt for the new device")) << port.out;
    // The queue's own port is back.
    const hosttest::Run again = RunHost({"workflow", "--port", "127.0.0.3"});
    EXPECT_TRUE(Has(again.out, "port:       K_127_0_0_1 -> 127.0.0.3")) << again.out;
}

TEST_F(HostWorkflow, ExitCodes) {
    // A queue that doesn't exist gives 1, a wrong command line gives 2. The numbers lie just
    // outside their ranges: level 4 after 3, mode 0 before 1.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"workflow", "No Such Queue"}, 1, "unknown queue \"No Such Queue\""},
        {{"workflow", "--level", "4"}, 2, "--level takes 0 to 3"},
        {{"workflow", "--mode", "0"}, 2, "--mode takes 1, 2 or 3"},
        {{"workflow", "--button", "yes"}, 2, "--button takes ok, apply or cancel"},
        {{"workflow", "--ui", "dev"}, 2, "--ui goes with --button"},
        {{"workflow", "--button", "ok", "--port", "127.0.0.2"}, 2, "exclude each other"},
    };
    for (const auto& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // Requested help is a success: exit code 0 and the text on stdout, while the messages above
    // are looked for on stderr.
    const hosttest::Run help = RunHost({"workflow", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host workflow"));
}
