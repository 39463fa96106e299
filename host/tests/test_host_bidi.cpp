// `host bidi`: the status reader on a queue's model against the simulator
// (what it integrated, its cache), the command line's faults and exit codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/testing/ScopedKovraRoot.h"

using namespace hosttest;

namespace {

const std::string kAdmin = "KOVRA_SPOOLER_ADMIN=1";

void AddQueue(const std::string& name, const std::string& port, const std::string& address)
{
    const hosttest::Run r = RunHost({"queue", "add", "--name", name, "--driver", "Kovra Universal Driver", "--port", port,
                           "--host", address},
                          {kAdmin});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(HostBidi, StatusReaderReportsWhatItIntegrated)
{
    plat::ScopedKovraRoot root;
    snmppeers::SnmpsimAgent agent("127.0.9.61", {{"public", ReadWhole(std::string(KOVRA_TEST_DATA_DIR) +
                                                                          "/bidi_printer.snmprec")}});
    ASSERT_NE(agent.Port(), 0);
    AddQueue("Bidi Printer", "K_127_0_9_61", "127.0.9.61");
    const hosttest::Run r = RunHost({"bidi", "--snmp-port", std::to_string(agent.Port()), "Bidi Printer", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, ReadWhole(std::string(KOVRA_TEST_DATA_DIR) + "/bidi_status.golden")) << r.out;
    EXPECT_NE(r.err.find("asking 127.0.9.61"), std::string::npos) << r.err;
}

TEST(HostBidi, FaultsAndExitCodes)
{
    plat::ScopedKovraRoot root;
    const hosttest::Run help = RunHost({"bidi", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: host bidi"), std::string::npos);
    EXPECT_EQ(RunHost({"bidi", "No Such Queue", "status"}).exitCode, 1);
    const hosttest::Run reader = RunHost({"bidi", "Q", "colour"});
    EXPECT_EQ(reader.exitCode, 2);
    EXPECT_NE(reader.err.find("host bidi: \"colour\" is no reader"), std::string::npos) << reader.err;
    EXPECT_EQ(RunHost({"bidi", "--wait", "soon", "Q", "status"}).exitCode, 2);
    // A device that never answers.
    const uint16_t port = snmppeers::FreeUdpPort("127.0.9.62");
    AddQueue("Silent Printer", "K_127_0_9_62", "127.0.9.62");
    const hosttest::Run silent = RunHost({"bidi", "--wait", "1", "--snmp-port", std::to_string(port), "Silent Printer", "jobs"});
    EXPECT_EQ(silent.exitCode, 3) << silent.out << silent.err;
}

}  // namespace
