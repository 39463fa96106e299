// host fax: a two-recipient fax from the demo queue, end to end through host
// print: the recipient and settings escapes in order, the data file gone
// after the job; the cover sheet's internal job and its escape; and the
// refused command lines.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets its own fixture object, so root is constructed before SetUp runs the demo command
// and is gone again after the test. Queue, document and pass-code file therefore do not carry over
// from one test to the next.
class HostFax : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes gtest skip the test body, so a failed demo set-up shows
        // once here and not as a string of fax errors.
        ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
        document = root.Path() + "/letter.txt";
        hosttest::WriteWhole(document, "Dear reader,\n");
    }
    plat::ScopedKovraRoot root;
    std::string document;
};

}  // namespace

TEST_F(HostFax, TwoRecipientFaxSendsRecipientsThenSettings) {
    const hosttest::Run run = RunHost({"fax", "-p", "Kovra Demo Printer", "--to", "Ann=0123;mailbox=45", "--to",
                                       "Bob=555", "--note", "Call back", document});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "2 recipient(s)")) << run.out;
    EXPECT_TRUE(Has(run.out, "recipient block for the render side: 312 bytes")) << run.out;
    // The part after the semicolon in --to belongs to that recipient: "Ann=0123;mailbox=45" must
    // come out as number 0123 with its leading zero, plus mailbox 45.
    EXPECT_TRUE(Has(run.out, "  1: 0123, mailbox 45")) << run.out;
    const size_t recipients = run.out.find("escape 0xF43575CC: 312 bytes");
    const size_t settings = run.out.find("escape 0xF43575CF: 88 bytes");
    // Both finds must be checked before the order is compared: npos is the largest size_t, so a
    // missing settings escape would otherwise pass as coming after the recipients.
    ASSERT_NE(recipients, std::string::npos) << run.out;
    ASSERT_NE(settings, std::string::npos) << run.out;
    EXPECT_LT(recipients, settings);
    EXPECT_FALSE(Has(run.out, "escape 0xF43575CD")) << run.out;  // no cover sheet
    EXPECT_TRUE(Has(run.out, "fax data file after the job: removed")) << run.out;
}

TEST_F(HostFax, CoverSheetIsPrintedAsAnInternalJobAndSentLast) {
    const std::string code = root.Path() + "/fax-code.txt";
    hosttest::WriteWhole(code, "8642\n");
    ::chmod(code.c_str(), 0600);
    const hosttest::Run run = RunHost({"fax", "-p", "Kovra Demo Printer", "--to", "Ann=0123", "--to", "Bob=555",
                                       "--cover", "--note", "Call back", "--passcode-file", code, document});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "internal job \"LanFax Cover Sheet\": 1 page")) << run.out;
    const size_t recipients = run.out.find("escape 0xF43575CC: 312 bytes");
    const size_t settings = run.out.find("escape 0xF43575CF: 88 bytes");
    const size_t cover = run.out.find("escape 0xF43575CD: ");
    // This one check covers all three escapes. With cover found, settings < cover rules out npos
    // for settings, and recipients < settings then rules it out for recipients.
    ASSERT_NE(cover, std::string::npos) << run.out;
    EXPECT_LT(recipients, settings);
    EXPECT_LT(settings, cover);
    // The job is held while the cover sheet is made, then released.
    const size_t paused = run.out.find(" paused\n"), resumed = run.out.find(" resumed\n");
    ASSERT_NE(paused, std::string::npos) << run.out;
    EXPECT_LT(paused, resumed);
    EXPECT_LT(run.out.find("internal job"), resumed);
    EXPECT_TRUE(Has(run.out, "pass code: from " + code + " (not shown)")) << run.out;
    // Both streams are searched, so the pass code may not turn up in an error message either.
    EXPECT_FALSE(Has(run.out + run.err, "8642"));

    // A pass-code file others may read is refused before anything is sent.
    ::chmod(code.c_str(), 0644);
    // Apart from the file mode the pass-code file is the one accepted above. The refusal gives 1,
    // not the 2 of a malformed command line.
    const hosttest::Run open = RunHost({"fax", "-p", "Kovra Demo Printer", "--to", "Ann=0123", "--passcode-file",
                                        code, document});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_TRUE(Has(open.err, "chmod 600")) << open.err;
    EXPECT_FALSE(Has(open.out, "escape")) << open.out;
}

TEST_F(HostFax, RefusedCommandLines) {
    // A well-formed command naming an unknown queue gives 1; a missing or malformed argument gives
    // 2. The mailbox value 1000 is refused here, while 45 is accepted in the first test.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"fax", "-p", "Nowhere", "--to", "A=1", "x"}, 1, "unknown queue \"Nowhere\""},
        {{"fax", "-p", "Kovra Demo Printer", "x"}, 2, "--to needs at least one recipient"},
        {{"fax", "-p", "Kovra Demo Printer", "--to", "nonumber", "x"}, 2, "a recipient is NAME=NUMBER"},
        {{"fax", "-p", "Kovra Demo Printer", "--to", "A=1;mailbox=1000", "x"}, 2, "a mailbox is mailbox=N"},
        {{"fax", "--to", "A=1", "x"}, 2, "-p needs a queue"},
    };
    for (const auto& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        // The message is looked for as a part of stderr, so other text around it does not matter.
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // Help that was asked for is a success and goes to stdout, unlike the refusals above.
    const hosttest::Run help = RunHost({"fax", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host fax"));
}
