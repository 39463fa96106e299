// host print: a document printed on the demo queue through its UI plug-in,
// end to end, and the command's refusals.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// Runs the host command in a root directory of its own for each test and judges it by exit code
// and printed text. The set-up creates the demo queues and a small document there; the tests then
// pass argument lists to RunHost and search the captured output, some for single lines and some
// for a sequence of lines. Runs within one test share the root, so job numbers, stored pass codes
// and remembered ids carry over from run to run. The order of the runs inside a test is therefore
// part of what it checks.
class HostPrint : public ::testing::Test {
protected:
    // The demo command must succeed first, because the tests name the queues it makes. A fatal
    // assertion here makes gtest skip the test body, so a broken set-up shows up as one failure
    // and not as many misleading ones.
    void SetUp() override {
        ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
        m_document = std::string(std::getenv("KOVRA_ROOT")) + "/letter.txt";
        hosttest::WriteWhole(m_document, "Dear reader,\n");
    }
    // As a member it is constructed before SetUp runs, and SetUp already reads KOVRA_ROOT from the
    // environment. gtest builds a new fixture for each test, which is why several tests can expect
    // their first job to be number 1.
    plat::ScopedKovraRoot root;
    std::string m_document;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The position of `part` in `text`; npos when missing.
size_t At(const std::string& text, const std::string& part) { return text.find(part); }

}  // namespace

TEST_F(HostPrint, EventsStepsAndFieldsOfAPlainJob) {
    const hosttest::Run run = RunHost({"print", "-p", "Kovra Demo Printer", "--pages", "2", m_document});
    // Fatal, with both streams attached: the searches below would tell nothing about a run that
    // failed.
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The events in the order the print system sends them, each answered.
    const std::vector<std::string> order = {
        "event CREATEDCPRE  result 1", "event CREATEDCPOST result 1", "event STARTDOC     result 1",
        "event STARTDOCPOST result 1", "  step job accounting: passed", "  step watermark: passed",
        "  step secure print: passed",  "event STARTPAGE    result 1", "event ENDPAGE      result 1",
        "event ENDDOC       result 1", "event ENDDOCPOST   result 1", "field 31 (user's domain): ",
        "field 46 (computer): ",        "item 1 (document devmode): ", "item 12 (watermark marker): 2930944222",
        "event DELETEDC     result 1", "job 1 printed"};
    // Each search starts where the previous match began, so a line that is printed too early
    // counts as missing. Other output may stand between the expected lines.
    size_t from = 0;
    for (const std::string& line : order) {
        const size_t at = run.out.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
        // The search resumes at the start of the match, not after it, so two equal neighbours in
        // the list would both match the same text. Repeated lines need a different one between
        // them.
        from = at;
    }
    // Two pages, and no watermark without one chosen.
    EXPECT_NE(run.out.find("STARTPAGE", At(run.out, "STARTPAGE") + 1), std::string::npos);
    EXPECT_FALSE(Has(run.out, "escape 0xF4357504"));
    // The size is that of the text written in SetUp: 12 characters of "Dear reader," and the
    // newline make 13. A change to that text must change this number too.
    EXPECT_TRUE(Has(run.out, "document: " + m_document + ", 13 bytes, 2 pages"));
}

// The same job is run twice, without and with --show-escapes. The escape 0xF4357504 appears in
// both runs once a watermark is chosen, while 0xF43574AA is listed only when the option asks for
// it.
TEST_F(HostPrint, ChosenWatermarkReachesTheRenderSide) {
    const hosttest::Run run = RunHost({"print", "-p", "Kovra Demo Printer", "-o", "kdrv-watermark=1", m_document});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_TRUE(Has(run.out, "escape 0xF4357504: ")) << run.out;
    EXPECT_TRUE(Has(run.out, "escapes of the per-job data: "));
    EXPECT_FALSE(Has(run.out, "escape 0xF43574AA"));

    const hosttest::Run all =
        RunHost({"print", "-p", "Kovra Demo Printer", "-o", "kdrv-watermark=1", "--show-escapes", m_document});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_TRUE(Has(all.out, "escape 0xF43574AA: ")) << all.out;
    EXPECT_TRUE(Has(all.out, "escape 0xF4357504: "));
}

TEST_F(HostPrint, ApplicationDevmodeAndDocumentName) {
    // The application's devmode is the one host devmode wrote with a
    // private attribute; the plug-in hands it to the job as it is.
    const std::string dm = std::string(std::getenv("KOVRA_ROOT")) + "/app.dm";
    // The devmode file is written for the same queue that the job is then printed on, and it has
    // to exist before the print run reads it.
    ASSERT_EQ(RunHost({"devmode", "Kovra Demo Printer", "--out", dm}).exitCode, 0);
    const hosttest::Run run = RunHost({"print", "-p", "Kovra Demo Printer", "--devmode", dm, "--name",
                                       "Quarterly \"Q3\" report", m_document});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The quotes inside the name must come out unchanged, without escaping.
    EXPECT_TRUE(Has(run.out, "name:     Quarterly \"Q3\" report")) << run.out;
    EXPECT_TRUE(Has(run.out, "event CREATEDCPRE  result 1"));
    EXPECT_TRUE(Has(run.out, "item 1 (document devmode): "));
    EXPECT_TRUE(Has(run.out, "job 1 printed"));
}

TEST_F(HostPrint, RefusalsAndBadArguments) {
    // One refused command line: its arguments, the exit code and a part of the error text that
    // must appear.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::string q = "Kovra Demo Printer";
    // The word DOC stands for the fixture's document and is replaced in the loop. Exit code 2 goes
    // with arguments that are wrong in themselves, such as --gdi together with --xps; code 1 goes
    // with well-formed ones that fail against the queue or a file, such as --xps on a queue with a
    // GDI driver. In the case with DOC twice, the 13-byte letter is itself offered as the devmode.
    const Case cases[] = {
        {{"print", "-p", "No Such Queue", "DOC"}, 1, "unknown queue \"No Such Queue\""},
        {{"print", "-p", q, "/nonexistent/file"}, 1, "cannot read \"/nonexistent/file\""},
        {{"print", "-p", q, "--pdl", "ps", "DOC"}, 1, "prints pclxl, not ps"},
        {{"print", "DOC"}, 2, "-p needs a queue"},
        {{"print", "-p", q}, 2, "which document?"},
        {{"print", "-p", q, "--pdl", "pdf", "DOC"}, 2, "unknown language \"pdf\""},
        {{"print", "-p", q, "--pages", "0", "DOC"}, 2, "--pages needs a number from 1 to 9999"},
        {{"print", "-p", q, "-o", "no-such-feature=1", "DOC"}, 2, "unknown option \"no-such-feature\""},
        {{"print", "-p", q, "-o", "sides=sideways", "DOC"}, 2, "unknown value for sides"},
        {{"print", "-p", q, "-o", "sides", "DOC"}, 2, "malformed option"},
        {{"print", "-p", q, "--devmode", "/nonexistent/dm", "DOC"}, 1, "cannot read \"/nonexistent/dm\""},
        {{"print", "-p", q, "--devmode", "DOC", "DOC"}, 1, "is not a whole devmode"},
        {{"print", "-p", q, "--name", "", "DOC"}, 2, "--name needs a name"},
        {{"print", "-p", q, "--xps", "DOC"}, 1, "has a GDI driver: its jobs take --gdi"},
        {{"print", "-p", q, "--xps-path", "DOC"}, 1, "has a GDI driver"},
        {{"print", "-p", "Kovra XPS Demo", "--gdi", "DOC"}, 1, "has an XPS driver: its jobs take --xps or --xps-path"},
        {{"print", "-p", q, "--gdi", "--xps", "DOC"}, 2, "exclude each other"},
        {{"print", "-p", q, "--ticket", "DOC", "DOC"}, 2, "--ticket needs --xps-path"},
        {{"print", "-p", "Kovra XPS Demo", "--xps-path", "--ticket", "/nonexistent/t", "DOC"}, 1,
         "cannot read \"/nonexistent/t\""},
    };
    for (const Case& c : cases) {
        // The table is const, so the placeholder is replaced in a copy.
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "DOC")
                a = m_document;
        const hosttest::Run run = RunHost(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        // A refusal must also leave no sign of a finished job, whose last line would read like
        // "job 1 printed".
        EXPECT_FALSE(Has(run.out, "printed")) << c.message;
    }
    // Asking for help is no error: the usage goes to standard output with exit code 0, whereas the
    // refusals above are looked for on standard error.
    const hosttest::Run help = RunHost({"print", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host print -p QUEUE"));
}

TEST_F(HostPrint, SecurePrintJobPromptedOnceThenFromTheStore) {
    const std::string q = "Kovra Demo Printer";
    // No stored code and no prompt allowed: cancelled by the step.
    const hosttest::Run refused =
        RunHost({"print", "-p", q, "-o", "kdrv-job-type=secure-print", "--non-interactive", m_document});
    // This run has to come before the one with answers, since that one stores a pass code and the
    // step would then pass without a prompt.
    EXPECT_EQ(refused.exitCode, 3) << refused.err << refused.out;
    EXPECT_TRUE(Has(refused.out, "  step secure print: refused"));
    EXPECT_TRUE(Has(refused.out, "cancelled by secure print")) << refused.out;
    EXPECT_TRUE(Has(refused.out, "item 5 (output discarded): 1"));
    EXPECT_TRUE(Has(refused.out, "item 6 (output redirection): \"NUL\""));

    // The answers hold a secret: a file others may read is refused.
    const std::string answers = std::string(std::getenv("KOVRA_ROOT")) + "/answers.txt";
    hosttest::WriteWhole(answers, "# prompt answers\nsecure-print-passcode=4711\n");
    ASSERT_EQ(::chmod(answers.c_str(), 0644), 0);
    // The job type is not set to secure print here, yet the run fails: the file's permissions are
    // checked even when no answer is asked for.
    const hosttest::Run open = RunHost({"print", "-p", q, "--answers", answers, m_document});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_TRUE(Has(open.err, "chmod 600")) << open.err;
    ASSERT_EQ(::chmod(answers.c_str(), 0600), 0);

    const hosttest::Run first =
        RunHost({"print", "-p", q, "-o", "kdrv-job-type=secure-print", "--answers", answers, m_document});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_TRUE(Has(first.out, "  prompt secure print: pass code entered (********)"));
    EXPECT_TRUE(Has(first.out, "field 30 (secure-print pass code): ********"));
    // Both streams are searched, so the code may not leak through an error message either.
    EXPECT_FALSE(Has(first.out + first.err, "4711"));

    // The stored code serves the next job without a prompt.
    const hosttest::Run second =
        RunHost({"print", "-p", q, "-o", "kdrv-job-type=secure-print", "--non-interactive", m_document});
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_FALSE(Has(second.out, "prompt secure print"));
    EXPECT_TRUE(Has(second.out, "field 30 (secure-print pass code): ********"));

    const hosttest::Run bad = RunHost({"print", "-p", q, "--answers", "/nonexistent", m_document});
    EXPECT_EQ(bad.exitCode, 1);
}

TEST_F(HostPrint, AccountingPromptedOnceThenTheIdsAreRemembered) {
    const std::string q = "Kovra Accounting Demo";
    const std::string answers = std::string(std::getenv("KOVRA_ROOT")) + "/ids.txt";
    // This answer stands for a user who dismisses the accounting prompt. The job ends with exit
    // code 3 and no ids are remembered, so the next run still prompts.
    hosttest::WriteWhole(answers, "cancel=accounting\n");
    ASSERT_EQ(::chmod(answers.c_str(), 0600), 0);
    const hosttest::Run cancelled = RunHost({"print", "-p", q, "--answers", answers, m_document});
    EXPECT_EQ(cancelled.exitCode, 3) << cancelled.out;
    EXPECT_TRUE(Has(cancelled.out, "  prompt job accounting: cancelled"));
    EXPECT_TRUE(Has(cancelled.out, "cancelled by job accounting"));

    // The file is rewritten without another chmod, so the rewrite must leave it private to its
    // owner; otherwise the run below would be refused with exit code 1.
    hosttest::WriteWhole(answers, "accounting-user-id=alice\naccounting-account-id=sales\naccounting-user-passcode=8642\n");
    const hosttest::Run first = RunHost({"print", "-p", q, "--answers", answers, m_document});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    // The ids are shown in clear, in the prompt line and in the fields; only the pass code is
    // masked.
    EXPECT_TRUE(Has(first.out, "  prompt job accounting: ids entered (user id alice, account id sales)"));
    EXPECT_TRUE(Has(first.out, "field 13 (accounting user id): alice"));
    EXPECT_TRUE(Has(first.out, "field 26 (accounting user pass code): ********"));
    EXPECT_FALSE(Has(first.out + first.err, "8642"));

    // Within the device's suspend window: no prompt, the same ids.
    const hosttest::Run second = RunHost({"print", "-p", q, "--non-interactive", m_document});
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_FALSE(Has(second.out, "prompt job accounting"));
    EXPECT_TRUE(Has(second.out, "field 14 (account id): sales"));
    EXPECT_FALSE(Has(second.out + second.err, "8642"));
}

// A queue with an XPS driver: an application's device context takes the XPS
// events (pages answer 0); the XPS print path runs the start of the document
// at the first page, once, and a refused step (named) deletes the job there.
TEST_F(HostPrint, XpsDriverTakesTheXpsEventsAndThePrintPath) {
    const std::string q = "Kovra XPS Demo";
    // No path option is given: the queue's XPS driver alone decides that the job takes the XPS
    // events.
    const hosttest::Run xps = RunHost({"print", "-p", q, m_document});
    ASSERT_EQ(xps.exitCode, 0) << xps.err << xps.out;
    for (const char* line : {"path:     XPS", "event STARTDOCPOST result 1", "  step secure print: passed",
                             "event STARTPAGE    result 0", "event ENDDOC       result 1", "job 1 printed"})
        EXPECT_TRUE(Has(xps.out, line)) << line << "\n" << xps.out;

    const hosttest::Run path = RunHost({"print", "-p", q, "--xps-path", "--pages", "2", m_document});
    ASSERT_EQ(path.exitCode, 0) << path.err << path.out;
    // The second PAGE-PRE can only match a second page, because PAGE-POST stands between the two.
    // The job id is 2 since the run above was job 1. Having "field 46" in this list also supports
    // the once-only check below: were the field missing, npos + 1 would wrap to 0, the search
    // would find nothing and that check would pass.
    const std::vector<std::string> order = {
        "path:     XPS print path",         "event SEQUENCE-PRE        result 1", "event SEQUENCE-TICKET-PRE result 1",
        "item 16 (job id): 2",              "item 35 (start of document pending): 1", "item 36 (ticket level): 15",
        "event PAGE-PRE            result 1", "event PAGE-POST           result 1", "event PAGE-PRE            result 1",
        "event SEQUENCE-POST       result 1", "field 46 (computer): ",      "job 2 printed"};
    size_t from = 0;
    for (const std::string& line : order) {
        const size_t at = path.out.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << path.out;
        from = at;
    }
    // The start of the document ran once: one set of fields.
    EXPECT_EQ(path.out.find("field 46", At(path.out, "field 46") + 1), std::string::npos);

    // The third job in this root, hence "job 3" below. With no stored code and no prompt allowed,
    // the secure print step has to refuse.
    const hosttest::Run refused =
        RunHost({"print", "-p", q, "--xps-path", "-o", "kdrv-job-type=secure-print", "--non-interactive", m_document});
    EXPECT_EQ(refused.exitCode, 3) << refused.err << refused.out;
    EXPECT_TRUE(Has(refused.out, "event CANCEL")) << refused.out;
    // The refusing step is named, as on the GDI path.
    EXPECT_TRUE(Has(refused.out, "  step secure print: ")) << refused.out;
    EXPECT_TRUE(Has(refused.out, "job 3 cancelled by secure print (deleted)")) << refused.out;
    // The cancellation comes while the first page is being started, so no page is ever reported as
    // finished.
    EXPECT_FALSE(Has(refused.out, "PAGE-POST"));
}
