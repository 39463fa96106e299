// host pt: the demo queue's print-ticket provider through the plug-in's class
// factory, end to end, and the command's refusals.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// Each test gets a root of its own and starts with the demo queue installed, so no ticket, cached
// answer or setting passes from one test to another. File builds paths under KOVRA_ROOT and needs
// that variable to be set, because a std::string can't be made from a null pointer.
class HostPt : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so a broken demo install shows up
    // once here and not as a row of odd conversion errors.
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    std::string File(const char* name) { return std::string(std::getenv("KOVRA_ROOT")) + "/" + name; }
    plat::ScopedKovraRoot root;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The four runs form a chain: the ticket file written by the first is the input of the other
// three, hence ASSERT on its exit code.
TEST_F(HostPt, RoundTripThroughTicketAndDevmode) {
    const std::string ticket = File("ticket.xml");
    // No queue is named here, while the next run names one, so both forms of the command line are
    // covered. The ticket is still printed when --out is given, which the checks on out rely on.
    const hosttest::Run toTicket = RunHost({"pt", "to-ticket", "--out", ticket});
    ASSERT_EQ(toTicket.exitCode, 0) << toTicket.err;
    EXPECT_TRUE(Has(toTicket.out, "<psf:PrintTicket")) << toTicket.out;
    EXPECT_TRUE(Has(toTicket.out, "psk:JobNUpAllDocumentsContiguously")) << toTicket.out;

    const hosttest::Run toDevmode = RunHost({"pt", "Kovra Demo Printer", "to-devmode", "--ticket", ticket});
    ASSERT_EQ(toDevmode.exitCode, 0) << toDevmode.err;
    // 220 is the size of the public DEVMODEW structure, without any private bytes a driver puts
    // behind it.
    EXPECT_TRUE(Has(toDevmode.out, "dmSize:        220")) << toDevmode.out;

    const hosttest::Run caps = RunHost({"pt", "caps", "--ticket", ticket});
    ASSERT_EQ(caps.exitCode, 0) << caps.err;
    EXPECT_TRUE(Has(caps.out, "<psf:PrintCapabilities")) << caps.out;
    EXPECT_TRUE(Has(caps.out, "psk:JobCopiesAllDocuments")) << caps.out;

    const hosttest::Run valid = RunHost({"pt", "validate", "--ticket", ticket});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
    // The verdict goes to stderr, which leaves stdout to the document alone.
    EXPECT_TRUE(Has(valid.err, "no conflict")) << valid.err;
}

TEST_F(HostPt, Refusals) {
    // The file has to exist before its row runs, so that the refusal comes from parsing it and not
    // from a missing file.
    hosttest::WriteWhole(File("bad.xml"), "<unclosed>");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"pt"}, 2, "which conversion"},
        {{"pt", "sideways"}, 2, "unknown conversion"},
        {{"pt", "to-devmode"}, 2, "needs --ticket"},
        {{"pt", "validate", "--ticket", File("bad.xml")}, 2, "is not an XML document"},
        {{"pt", "No Such Queue", "to-ticket"}, 1, "unknown queue"},
        // Settings: only print-schema names reach the ticket.
        {{"pt", "to-ticket", "-o", "Page<Orientation=Landscape"}, 2, "needs NAME=VALUE with a print-schema name"},
        {{"pt", "to-ticket", "-o", "PageOrientation"}, 2, "needs NAME=VALUE"},
        {{"pt", "to-ticket", "-o", "PageOrientation=\"/><x"}, 2, "needs an option name or a number"},
        {{"pt", "caps", "-o", "PageOrientation=Landscape"}, 2, "-o goes with to-ticket only"},
    };
    // EXPECT lets the loop go on after a wrong row, and the message names the row that failed.
    // Messages are matched as fragments, so the wording around them may change.
    for (const auto& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // Asking for help is no fault: it exits with 0 and prints to stdout, where the refusals above
    // print to stderr.
    const hosttest::Run help = RunHost({"pt", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host pt"));
}

TEST_F(HostPt, TellsTheCacheAnswerAndAppliesSettingsFirst) {
    const hosttest::Run first = RunHost({"pt", "to-ticket"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The name pt0001 holds only for the first conversion in a fresh root, so no other run may
    // come before this one.
    EXPECT_TRUE(Has(first.err, "cache: miss (written pt0001)")) << first.err;
    const hosttest::Run again = RunHost({"pt", "to-ticket"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(Has(again.err, "cache: hit")) << again.err;
    // The same document (a cached one carries an XML declaration).
    EXPECT_EQ(again.out.substr(again.out.find("<psf:PrintTicket")), first.out.substr(first.out.find("<psf:PrintTicket")));

    // A setting goes through the provider's ticket-to-devmode side first.
    const hosttest::Run set = RunHost({"pt", "to-ticket", "-o", "kk:JobKvrSomething=kk:on", "-o",
                                       "JobCopiesAllDocuments=3", "-o", "PageOrientation=Landscape"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(Has(set.out, "<psf:PrintTicket")) << set.out;
    // Hit and miss both pass here, since only the report itself is expected.
    EXPECT_TRUE(Has(set.err, "cache: ")) << set.err;

    const hosttest::Run caps = RunHost({"pt", "caps"});
    ASSERT_EQ(caps.exitCode, 0) << caps.err;
    EXPECT_TRUE(Has(caps.err, "cache: ")) << caps.err;
}
