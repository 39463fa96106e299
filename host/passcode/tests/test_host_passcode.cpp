// host passcode: the state of the user's pass-code store before and after a
// secure-print job stored a code, never the code itself.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// Gives each test its own root with the demo queue in it. The root member is constructed before
// SetUp runs, so the demo command already works on that root.
class HostPasscode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HostPasscode, StatusBeforeAndAfterAStoredCode) {
    const std::string q = "Kovra Demo Printer";
    // Nothing has been printed yet, so this pins the report of an unused store: no entries, no
    // selection, and a zero time shown as never.
    const hosttest::Run empty = RunHost({"passcode", "-p", q, "status"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_TRUE(Has(empty.out, "state:      no mode chosen yet")) << empty.out;
    EXPECT_TRUE(Has(empty.out, "entries:    0"));
    EXPECT_TRUE(Has(empty.out, "selected:   none"));
    EXPECT_TRUE(Has(empty.out, "entered:    never"));

    const std::string dir = std::getenv("KOVRA_ROOT");
    hosttest::WriteWhole(dir + "/doc.txt", "x");
    hosttest::WriteWhole(dir + "/answers.txt", "secure-print-passcode=97531\n");
    // host print refuses an answers file that gives group or others any access, so the mode has to
    // be set before the job runs.
    ASSERT_EQ(::chmod((dir + "/answers.txt").c_str(), 0600), 0);
    ASSERT_EQ(RunHost({"print", "-p", q, "-o", "kdrv-job-type=secure-print", "--answers", dir + "/answers.txt",
                       dir + "/doc.txt"})
                  .exitCode,
              0);
    const hosttest::Run stored = RunHost({"passcode", "-p", q, "status"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_TRUE(Has(stored.out, "state:      single pass code")) << stored.out;
    EXPECT_TRUE(Has(stored.out, "entries:    1"));
    // The stored code has index 0 and no name, which also proves that index 0 counts as a
    // selection.
    EXPECT_TRUE(Has(stored.out, "  0  (no name)  (selected for this queue)"));
    EXPECT_TRUE(Has(stored.out, "selected:   0"));
    EXPECT_TRUE(Has(stored.out, " UTC"));
    // Both streams are searched, since the code must not turn up in a message either.
    EXPECT_FALSE(Has(stored.out + stored.err, "97531"));
}

TEST_F(HostPasscode, RefusalsAndBadArguments) {
    // An unknown queue is a failure (1). The three cases after it are command-line faults (2): no
    // queue, an unknown action, no action.
    EXPECT_EQ(RunHost({"passcode", "-p", "No Such Queue", "status"}).exitCode, 1);
    EXPECT_EQ(RunHost({"passcode", "status"}).exitCode, 2);
    EXPECT_EQ(RunHost({"passcode", "-p", "Kovra Demo Printer", "show"}).exitCode, 2);
    EXPECT_EQ(RunHost({"passcode", "-p", "Kovra Demo Printer"}).exitCode, 2);
    const hosttest::Run help = RunHost({"passcode", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host passcode -p QUEUE status"));
}
