// `host reg`: machine settings set, shown and deleted by the administrator,
// shown to everybody, refused to others; a user's own keys are the user's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

using hosttest::Fixture;
using hosttest::RunHost;

constexpr char kDiscovery[] = "HKLM\\Software\\Kovra\\utility\\discovery";

class HostReg : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_root;
};

TEST_F(HostReg, AddQueryAndDeleteMachineSettings) {
    const std::vector<std::vector<std::string>> adds = {
        {"reg", "add", kDiscovery, "MaximumSweepAddresses", "-t", "REG_DWORD", "-d", "8192"},
        {"reg", "add", kDiscovery, "Label", "-d", "Office floor 2"},
        {"reg", "add", kDiscovery, "Names", "-t", "REG_MULTI_SZ", "-d", "first\\0second"},
        {"reg", "add", kDiscovery, "Blob", "-t", "reg_binary", "-d", "00ff10"},
        {"reg", "add", kDiscovery, "Big", "--type=REG_QWORD", "--data=0x100000000"},
        {"reg", "add", kDiscovery, "", "-d", ""},
        {"reg", "add", std::string(kDiscovery) + "\\Sub"},
    };
    for (const std::vector<std::string>& args : adds) {
        const hosttest::Run r = RunHost(args);
        EXPECT_EQ(r.exitCode, 0) << args[3] << "\n" << r.err;
        EXPECT_EQ(r.out + r.err, "") << args[3];
    }
    hosttest::Run r = RunHost({"reg", "query", kDiscovery});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Fixture("reg_query.golden"));
    r = RunHost({"reg", "query", "HKEY_LOCAL_MACHINE\\software\\KOVRA\\utility\\discovery", "maximumsweepaddresses"});
    EXPECT_EQ(r.out, "HKEY_LOCAL_MACHINE\\software\\KOVRA\\utility\\discovery\n"
                     "    maximumsweepaddresses    REG_DWORD    0x2000\n");

    r = RunHost({"reg", "delete", kDiscovery, "Label"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = RunHost({"reg", "query", kDiscovery, "Label"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "host reg query: HKEY_LOCAL_MACHINE\\Software\\Kovra\\utility\\discovery \"Label\": "
                     "The system cannot find the file specified. (2)\n");
    EXPECT_EQ(RunHost({"reg", "delete", std::string(kDiscovery)}).exitCode, 0);
    EXPECT_EQ(RunHost({"reg", "query", std::string(kDiscovery) + "\\Sub"}).exitCode, 1);

    const struct {
        std::vector<std::string> args;
        const char* firstLine;
    } faults[] = {
        {{"reg", "add", kDiscovery, "N", "-t", "REG_DWORD", "-d", "4294967296"},
         "host reg add: \"4294967296\" is not a number for REG_DWORD (0 to 4294967295)"},
        {{"reg", "add", kDiscovery, "N", "-t", "REG_DWORD", "-d", "-1"},
         "host reg add: \"-1\" is not a number for REG_DWORD (0 to 4294967295)"},
        {{"reg", "add", kDiscovery, "N", "-t", "REG_BINARY", "-d", "abc"},
         "host reg add: \"abc\" is not hexadecimal bytes (an even number of digits)"},
        {{"reg", "add", kDiscovery, "N", "-t", "REG_LINK"},
         "host reg add: unknown type \"REG_LINK\" (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, "
         "REG_BINARY)"},
        {{"reg", "add", kDiscovery, "-d", "x"}, "host reg add: -t and -d are for a VALUE"},
        {{"reg", "query", "Software\\Kovra"}, "host reg query: \"Software\\Kovra\" does not start with HKLM, HKCU or HKU"},
        {{"reg", "delete", "HKLM"}, "host reg delete: a hive itself can't be deleted"},
        {{"reg", "frob"}, "host reg: unknown sub-command \"frob\" (query, add, delete)"},
    };
    for (const auto& f : faults) {
        r = RunHost(f.args);
        EXPECT_EQ(r.exitCode, 2) << f.firstLine;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), f.firstLine);
    }
}

TEST_F(HostReg, OthersReadMachineSettingsAndChangeOnlyTheirOwn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to run a child as a second, unprivileged user";
    ASSERT_EQ(RunHost({"reg", "add", kDiscovery, "MaximumSweepAddresses", "-t", "REG_DWORD", "-d", "8192"}).exitCode, 0);
    ASSERT_EQ(::chmod(m_root.Path().c_str(), 0755), 0);
    auto runAsOther = [](const std::vector<std::string>& args) { return hosttest::RunHostAs(65534, args); };
    hosttest::Run r = runAsOther({"reg", "query", kDiscovery, "MaximumSweepAddresses"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("REG_DWORD    0x2000"), std::string::npos) << r.out;
    r = runAsOther({"reg", "add", kDiscovery, "MaximumSweepAddresses", "-t", "REG_DWORD", "-d", "65536"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "host reg add: HKEY_LOCAL_MACHINE\\Software\\Kovra\\utility\\discovery: Access is denied. (5) "
                     "(machine settings are the administrator's)\n");
    r = runAsOther({"reg", "add", "HKCU\\Software\\Kovra", "Mine", "-d", "private"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = runAsOther({"reg", "query", "HKCU\\Software\\Kovra", "Mine"});
    EXPECT_EQ(r.out, "HKEY_CURRENT_USER\\Software\\Kovra\n    Mine    REG_SZ    private\n");
    // The administrator's own HKCU is another user's: the value is not there.
    EXPECT_EQ(RunHost({"reg", "query", "HKCU\\Software\\Kovra", "Mine"}).exitCode, 1);
    EXPECT_EQ(RunHost({"reg", "query", kDiscovery, "MaximumSweepAddresses"}).out,
              "HKEY_LOCAL_MACHINE\\Software\\Kovra\\utility\\discovery\n"
              "    MaximumSweepAddresses    REG_DWORD    0x2000\n");
}

}  // namespace
