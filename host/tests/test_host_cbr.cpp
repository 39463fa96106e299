// `host cbr import` run as the program itself: a restrictions response
// gives its report and rule count (a tray restriction six rules, a colour
// restriction two); bad files give one message and exit code 3.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

using HostRun = hosttest::MergedRun;

// Both streams arrive in one text in the order written, so the comparisons below also see anything
// the host writes to standard error.
HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    return hosttest::RunHostMerged(args, extraEnv);
}

std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

std::string Golden(const char* name) { return hosttest::Fixture(name); }

// As a member, root is built before SetUp runs and lives until the test object goes, so the demo
// set-up and the test's later runs share one root.
class HostCbr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path reaches a host process. Opening truncates, which lets one name serve case after
    // case.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = std::string(std::getenv("KOVRA_ROOT")) + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    plat::ScopedKovraRoot root;
};

}  // namespace

TEST_F(HostCbr, ImportPrintsTheReportAndTheRuleCount)
{
    const HostRun r = RunHost({"cbr", "import", DataPath("cbr_response.xml")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, Golden("cbr_import.golden"));
    // Naming the demo queue with -p must give the same text as leaving the queue out.
    EXPECT_EQ(RunHost({"cbr", "import", DataPath("cbr_response.xml"), "-p", "Kovra Demo Printer"}).output, r.output);
}

// The oversized case is the good response followed by 4 MiB of spaces. White space after the root
// element is legal XML, so length alone sets it apart from a response that imports.
TEST_F(HostCbr, BadInputGivesOneMessageAndExitCode3)
{
    const std::string good = Golden("cbr_response.xml");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "these are not restrictions\n"},
        {"entity DOCTYPE",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY big \"xxxx\">]>\n"
         "<GetPrintContextBasedRestrictionsResponse>&big;</GetPrintContextBasedRestrictionsResponse>\n"},
        {"wrong root", "<?xml version=\"1.0\"?>\n<kpif version=\"1.0\"></kpif>\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"oversized", good + std::string(4 * 1024 * 1024, ' ')},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const HostRun r = RunHost({"cbr", "import", WriteFile("response.xml", text)});
        EXPECT_EQ(r.exitCode, 3);
        // Counting line ends in the merged text proves one message over both streams together; a
        // second line on either would make it 2.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_NE(r.output.find("not a restrictions response"), std::string::npos) << r.output;
    }
}

TEST_F(HostCbr, AResponseBeyondTheRestrictionCapIsRefusedByName)
{
    // One restriction repeated until the response holds one more than the
    // cap: the message names the count and the cap, not a parse error.
    const std::string good = Golden("cbr_response.xml");
    const std::string listStart = "<context-based-restrictions syntax=\"1setOf\">\n";
    const size_t from = good.find(listStart);
    ASSERT_NE(from, std::string::npos);
    const size_t first = from + listStart.size();
    const std::string close = "    </value>\n";
    // The search first passes the restriction's inner list, because the text of close also matches
    // the tail of a more deeply indented line. If the inner tag is missing, the outer search
    // starts at npos and gives npos too, which the next check catches.
    const size_t end = good.find(close, good.find("</restricted-all-but>", first));
    ASSERT_NE(end, std::string::npos);
    const std::string one = good.substr(first, end + close.size() - first);
    std::string many;
    for (int i = 0; i < 2001; ++i)
        many += one;
    // The copies go in front of the list's own entries: 2001 copies and the 2 already there make
    // the 2003 in the message.
    const std::string text = good.substr(0, first) + many + good.substr(first);
    const HostRun r = RunHost({"cbr", "import", WriteFile("response.xml", text)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("holds 2003 restrictions, more than the 2000 one response may hold"), std::string::npos)
        << r.output.substr(0, 400);
    EXPECT_EQ(r.output.find("parse error"), std::string::npos);
}

// Exit code 2 stands for a faulty command line, 1 for a queue or file that can't be found.
TEST_F(HostCbr, UsageAndLookupFaults)
{
    EXPECT_EQ(RunHost({"cbr"}).exitCode, 2);
    EXPECT_EQ(RunHost({"cbr", "import", DataPath("cbr_response.xml"), "--bogus"}).exitCode, 2);
    EXPECT_EQ(RunHost({"cbr", "import", DataPath("cbr_response.xml"), "-p", "No Such Queue"}).exitCode, 1);
    EXPECT_EQ(RunHost({"cbr", "import", DataPath("missing.xml")}).exitCode, 1);
    EXPECT_EQ(RunHost({"cbr", "--help"}).exitCode, 0);
}
