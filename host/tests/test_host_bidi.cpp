// `host bidi`: the status reader on a queue's model against the simulator
// (what it integrated, its cache), the command line's faults and exit codes;
// `host model --refresh`: the installable options a device reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/DataCache.h"

using namespace hosttest;

namespace {

const std::string kAdmin = "KOVRA_SPOOLER_ADMIN=1";

// A queue of the universal driver on a port ("" address: not a TCP/IP
// port), of the demo model when one is named.
void AddQueue(const std::string& name, const std::string& port, const std::string& address,
              const std::string& model = "")
{
    std::vector<std::string> args{"queue", "add", "--name", name, "--driver", "Kovra Universal Driver", "--port", port};
    if (!address.empty())
        args.insert(args.end(), {"--host", address});
    if (!model.empty())
        args.insert(args.end(), {"--model", model});
    const hosttest::Run r = RunHost(args, {kAdmin});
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

// A device of the demo model whose installable options its product's rules
// read: the duplex unit from the product's object, the extra trays from the
// input tray names, the hard drive from the storage descriptions. With a
// delay the duplex unit's answer comes that late (snmpsim's delay module).
std::string OptionsDevice(int duplex, int trays, bool disk, int delayMs = 0)
{
    std::string record = "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.53900.1.4050\n"
                         "1.3.6.1.2.1.1.4.0|4|ops@lab\n"
                         "1.3.6.1.2.1.1.5.0|4|options-printer\n"
                         "1.3.6.1.2.1.1.6.0|4|Room 4\n"
                         "1.3.6.1.2.1.25.2.3.1.3.1|4|RAM\n";
    if (disk)
        record += "1.3.6.1.2.1.25.2.3.1.3.2|4|Hard Disk\n";
    record += "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.5\n"
              "1.3.6.1.2.1.25.3.2.1.3.1|4|Kovra Demo 4050\n";
    for (int tray = 1; tray <= trays; ++tray)
        record += "1.3.6.1.2.1.43.8.2.1.13.1." + std::to_string(tray) + "|4|Tray " + std::to_string(tray) + "\n";
    record += delayMs ? "1.3.6.1.4.1.53900.2.1.1.0|2:delay|value=" + std::to_string(duplex) +
                            ",wait=" + std::to_string(delayMs) + "\n"
                      : "1.3.6.1.4.1.53900.2.1.1.0|2|" + std::to_string(duplex) + "\n";
    return record;
}

// The listing's lines of the three installable options.
std::string InstallableLines(const std::string& listing)
{
    std::string lines;
    size_t at = 0;
    while (at < listing.size()) {
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.rfind("installable-", 0) == 0)
            lines += line;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

// The reader's cache bytes: the count, then each feature and result as
// UTF-16LE with a 16-bit byte length first.
std::string CacheBytes(const std::vector<std::pair<std::string, std::string>>& results)
{
    std::string bytes;
    const auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto text = [&bytes](const std::string& t) {
        bytes += static_cast<char>((t.size() * 2) & 0xFF);
        bytes += static_cast<char>((t.size() * 2) >> 8);
        for (char c : t) {
            bytes += c;
            bytes += '\0';
        }
    };
    u32(static_cast<uint32_t>(results.size()));
    for (const auto& r : results) {
        text(r.first);
        text(r.second);
    }
    return bytes;
}

std::string StoredAutoConfig(const std::string& queue, const std::string& address)
{
    ByteBuffer bytes;
    DataCache cache(CKString::FromUtf8(queue), plat::kNullKey,
                    KovraUtilities::ConvertPortNameToRegistryKey(CKString::FromUtf8(address)), 0x4B414346, false);
    cache.GetCachedBytesValue(CKString(u"KAutoConfig"), bytes);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Without the device the listing shows the rules' defaults, then what the
// device last answered; --refresh asks it again: after a change of the
// device the new values are in the model and in the reader's cache.
TEST(HostModelRefresh, InstallableOptionsFollowTheDevice)
{
    plat::ScopedKovraRoot root;
    const std::string address = "127.0.9.63";
    AddQueue("Options", "K_127_0_9_63", address, "Kovra Demo 4050");

    hosttest::Run r = RunHost({"model", "-p", "Options", "-l"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(InstallableLines(r.out), hosttest::Fixture("model_installable_defaults.golden")) << r.out;

    auto agent = std::make_unique<snmppeers::SnmpsimAgent>(address, std::vector<std::pair<std::string, std::string>>{
                                                                       {"public", OptionsDevice(1, 4, true)}});
    ASSERT_NE(agent->Port(), 0);
    r = RunHost({"model", "-p", "Options", "--refresh", "--snmp-port", std::to_string(agent->Port())});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(InstallableLines(r.out), hosttest::Fixture("model_installable_refreshed.golden")) << r.out;
    EXPECT_NE(r.err.find("host model: installable options read from 127.0.9.63\n"), std::string::npos) << r.err;
    EXPECT_EQ(StoredAutoConfig("Options", address),
              CacheBytes({{"installable-duplex-unit-actual", "installed"},
                          {"installable-input-paper-trays-actual", "2-extra-trays"},
                          {"installable-hard-drive-actual", "installed"}}));
    // Without the device the model shows its last answers.
    agent.reset();
    r = RunHost({"model", "-p", "Options", "-l"});
    EXPECT_EQ(InstallableLines(r.out), hosttest::Fixture("model_installable_refreshed.golden")) << r.out;

    // The device changed: no duplex unit, one extra tray, no disk. Its
    // answers come after the model took the cached ones.
    agent = std::make_unique<snmppeers::SnmpsimAgent>(address, std::vector<std::pair<std::string, std::string>>{
                                                                  {"public", OptionsDevice(0, 3, false, 2500)}});
    ASSERT_NE(agent->Port(), 0);
    r = RunHost({"model", "-p", "Options", "--refresh", "--snmp-port", std::to_string(agent->Port()), "-t", "5",
                 "-r", "0", "-o", "installable-input-paper-trays-actual=1-extra-tray"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\ninstallable-duplex-unit-actual=not-installed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no setting changed"), std::string::npos) << r.out;
    EXPECT_EQ(StoredAutoConfig("Options", address),
              CacheBytes({{"installable-duplex-unit-actual", "not-installed"},
                          {"installable-input-paper-trays-actual", "1-extra-tray"},
                          {"installable-hard-drive-actual", "not-installed"}}));
}

TEST(HostModelRefresh, FaultsAndExitCodes)
{
    plat::ScopedKovraRoot root;
    AddQueue("To File", "FILE:", "");
    AddQueue("Silent Options", "K_127_0_9_64", "127.0.9.64", "Kovra Demo 4050");
    const std::string silentPort = std::to_string(snmppeers::FreeUdpPort("127.0.9.64"));
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"model", "-p", "Silent Options", "-l", "--snmp-port", "1161"}, 2, "the device options go with --refresh"},
        {{"model", "-p", "Silent Options", "--refresh", "--wait", "soon"}, 2, "--wait needs a number of seconds"},
        {{"model", "-p", "No Such Queue", "--refresh"}, 1, "unknown queue \"No Such Queue\""},
        {{"model", "-p", "To File", "--refresh"}, 1, "names no device address"},
        {{"model", "-p", "Silent Options", "--refresh", "--snmp-port", silentPort, "-t", "0.2", "-r", "0"}, 3,
         "host model: the device at 127.0.9.64 does not answer\n"},
    };
    for (const auto& c : cases) {
        const hosttest::Run r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
