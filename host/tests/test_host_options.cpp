// Every host sub-command takes its options the same way: --help on standard
// output with exit code 0, "--opt=value" and "-ovalue" forms, "--" ends the
// options, a missing value is named by what it should be, and a long option
// is spelled out in full.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

using hosttest::RunHost;

class HostOptions : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_root;
};

TEST_F(HostOptions, HelpGoesToStandardOutputWithExitCodeZeroEverywhere) {
    const std::vector<std::vector<std::string>> commands = {
        {"help"},       {"--help"},         {"demo"},   {"queue"},      {"queue", "add"}, {"queue", "remove"},
        {"queue", "list"}, {"queue", "snmpv3"}, {"model"}, {"status"}, {"discover"}, {"ticket"},
        {"cbr"},        {"customsize"},
    };
    for (std::vector<std::string> args : commands) {
        if (args.front() != "help" && args.front() != "--help") args.push_back("--help");
        const hosttest::Run r = RunHost(args);
        EXPECT_EQ(r.exitCode, 0) << args.front();
        EXPECT_EQ(r.out.rfind("usage: host", 0), 0u) << args.front() << "\n" << r.out;
        EXPECT_EQ(r.err, "") << args.front();
    }
    // --help ran nothing: the demo did not set up its queue, and a command
    // that only reads made no store.
    EXPECT_EQ(RunHost({"queue", "list"}).out, "");
    const hosttest::Run model = RunHost({"model", "-l"});
    EXPECT_EQ(model.exitCode, 1);
    EXPECT_EQ(model.err, "host model: there is no store \"" + m_root.Path() +
                             "/registry.db\" (KOVRA_ROOT names another folder, or no queue was set up there yet)\n");
    EXPECT_NE(::access((m_root.Path() + "/registry.db").c_str(), F_OK), 0);
}

TEST_F(HostOptions, FaultsNameTheOptionAndWhatItNeeds) {
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* firstLine;
    } cases[] = {
        {{"model", "-p"}, 2, "host model: -p needs a queue"},
        {{"model", "-l", "--queue"}, 2, "host model: --queue needs a queue"},
        {{"model", "-p", "", "-l"}, 2, "host model: -p needs a queue"},
        {{"model", "-o"}, 2, "host model: -o needs a name=value setting"},
        {{"model", "-x"}, 2, "host model: unknown option \"-x\""},
        // No abbreviations: --qu is not --queue.
        {{"model", "--qu=Q", "-l"}, 2, "host model: unknown option \"--qu\""},
        {{"queue", "snmpv3", "--auth", "phrase"}, 2, "host queue snmpv3: unknown option \"--auth\""},
        // The value forms all reach the command.
        {{"model", "-pMissing", "-l"}, 1, "host model: unknown queue \"Missing\" in the store"},
        {{"model", "--queue=Missing", "-l"}, 1, "host model: unknown queue \"Missing\" in the store"},
        {{"model", "-l", "--queue", "Missing"}, 1, "host model: unknown queue \"Missing\" in the store"},
        // After "--" an operand, even with a leading "-".
        {{"model", "--", "-l"}, 2, "host model: unexpected argument \"-l\""},
        {{"ticket", "import", "--", "-file"}, 1, "host ticket: \"-file\" cannot be read: No such file or directory"},
        {{"discover", "--usb=yes"}, 2, "host discover: --usb takes no value"},
        {{"status", "--snmp-port=0", "Q"}, 2, "host status: \"0\" is not a UDP port"},
        {{"status", "--community"}, 2, "host status: --community needs a community name"},
        {{"queue", "frob"}, 2, "host queue: unknown sub-command \"frob\" (add, remove, list, snmpv3)"},
        {{"queue", "remove"}, 2, "host queue remove: which queue? (--name NAME)"},
        {{"queue", "add", "--name=X"}, 2, "host queue add: a queue needs --driver and --port"},
        {{"cbr", "import"}, 2, "host cbr: import needs the FILE to read"},
        {{"customsize", "-p"}, 2, "host customsize: -p needs a queue"},
        {{"demo", "now"}, 2, "host demo: unexpected argument \"now\""},
    };
    for (const auto& c : cases) {
        const hosttest::Run r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.firstLine << "\n" << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        // A queue's message goes on to name the store.
        if (std::string(c.firstLine).find("in the store") != std::string::npos)
            EXPECT_EQ(first.rfind(c.firstLine, 0), 0u) << r.err;
        else
            EXPECT_EQ(first, c.firstLine) << r.err;
        EXPECT_EQ(r.out, "") << c.firstLine;
        // A fault of the command line's form is followed by the usage.
        if (c.exitCode == 2 && r.err.find(" is not a ") == std::string::npos) {
            EXPECT_NE(r.err.find("\nusage: host"), std::string::npos) << c.firstLine;
        }
    }
}

}  // namespace
