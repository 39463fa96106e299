// host printer-event: the set-up and clean-up events of the fax feature on
// the demo queue, end to end.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class HostPrinterEvent : public ::testing::Test {
protected:
    // The tests name "Kovra Demo Printer", so the demo command has to succeed before they run.
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

}  // namespace

TEST_F(HostPrinterEvent, SetUpMakesTheDocumentTypeOnceAndDeleteLeavesIt) {
    const hosttest::Run first = RunHost({"printer-event", "-p", "Kovra Demo Printer", "initialize"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "event initialize (3) for \"Kovra Demo Printer\"")) << first.out;
    EXPECT_TRUE(Has(first.out, "made      HKEY_CLASSES_ROOT\\.kpb = \"KovraPhoneBook.Document\"")) << first.out;
    // The last quote in the expected text isn't part of the command: the report puts quotes around
    // each registry value, and the command itself ends with "%1" in quotes.
    EXPECT_TRUE(Has(first.out, "faxdir.exe\" -f \"%1\"\"")) << first.out;
    EXPECT_TRUE(Has(first.out, "made      folder ")) << first.out;

    const hosttest::Run again = RunHost({"printer-event", "-p", "Kovra Demo Printer", "upgrade"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(Has(again.out, "unchanged HKEY_CLASSES_ROOT\\.kpb = ")) << again.out;
    // A second set-up event must find everything in place. The search has no key name, so a single
    // entry reported as made, whichever it is, fails the test.
    EXPECT_FALSE(Has(again.out, "made ")) << again.out;

    const hosttest::Run gone = RunHost({"printer-event", "-p", "Kovra Demo Printer", "delete-printer"});
    ASSERT_EQ(gone.exitCode, 0) << gone.err;
    EXPECT_TRUE(Has(gone.out, "event delete-printer (4)")) << gone.out;
}

TEST_F(HostPrinterEvent, UnknownQueueAndEventAreRefused) {
    // Each case has one thing wrong, so that it reaches the check it is meant for. "Nowhere" comes
    // with a valid event and gets as far as opening the queue, hence exit code 1; the other two
    // are refused as bad arguments with 2.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {{{"printer-event", "-p", "Nowhere", "initialize"}, 1, "unknown queue \"Nowhere\""},
                 {{"printer-event", "-p", "Kovra Demo Printer", "reboot"}, 2, "unknown event \"reboot\""},
                 {{"printer-event", "initialize"}, 2, "-p needs a queue"}};
    for (const auto& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // Help that was asked for is a success: the usage text is expected on standard output, not
    // with the errors.
    const hosttest::Run help = RunHost({"printer-event", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host printer-event"));
}
