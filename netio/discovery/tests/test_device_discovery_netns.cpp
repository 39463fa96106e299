// Broadcast discovery and the sweep on the real SNMP port, in a private
// network namespace: a bridge 198.18.0.1/24 and three agents in namespaces
// of their own behind veth pairs (198.18.0.2 and .3 answer, .4 is silent).
// The outer test re-runs this program under `unshare --net`; the inner test
// builds the network, discovers, and removes what it made.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "netio/discovery/DeviceDiscovery.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPTransaction.h"

#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../snmp/tests/data"
#include "../../snmp/tests/snmp_peers.h"

namespace {

int Sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

struct Found {
    std::mutex lock;
    std::multiset<std::string> devices;
    int completions = 0;
};

void OnDiscovery(DiscoveryCallbackType type, PrintingDevice* device, void* user) {
    auto* f = static_cast<Found*>(user);
    std::lock_guard<std::mutex> guard(f->lock);
    if (type == DISCOVERY_COMPLETE) ++f->completions;
    if (type == DISCOVERY_DEVICE_FOUND && device)
        f->devices.insert(device->GetAddress().ToUtf8() + "/" + std::to_string(device->GetDiscoveryType()));
    DeviceDiscovery::ReleaseObject(device);
}

TEST(DiscoveryNamespace, BroadcastAndSweepOnTheRealPort) {
    if (std::getenv("KOVRA_NETNS_INNER")) GTEST_SKIP() << "inner run";
    if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0 || ::access("/usr/sbin/ip", X_OK) != 0)
        GTEST_SKIP() << "needs root, unshare and ip";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "KOVRA_NETNS_INNER=1 /usr/bin/unshare --net " + self +
                                " --gtest_filter=DiscoveryNamespaceInner.* --gtest_brief=1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DiscoveryNamespaceInner, Discover) {
    if (!std::getenv("KOVRA_NETNS_INNER")) GTEST_SKIP() << "runs inside its namespace only";
    const std::string tag = "kovra" + std::to_string(::getpid());
    ASSERT_EQ(Sh("ip link set lo up"), 0);
    ASSERT_EQ(Sh("ip link add br0 type bridge"), 0);
    ASSERT_EQ(Sh("ip addr add 198.18.0.1/24 dev br0"), 0);
    ASSERT_EQ(Sh("ip link set br0 up"), 0);
    std::vector<std::string> spaces;
    std::vector<std::unique_ptr<snmppeers::ChildProcess>> agents;
    for (int k = 2; k <= 4; ++k) {
        const std::string ns = tag + "-" + std::to_string(k);
        const std::string veth = "v" + std::to_string(k), peer = "p" + std::to_string(k);
        ASSERT_EQ(Sh("ip netns add " + ns), 0);
        spaces.push_back(ns);
        Sh("ip link add " + veth + " type veth peer name " + peer);
        Sh("ip link set " + peer + " netns " + ns);
        Sh("ip link set " + veth + " master br0 up");
        Sh("ip netns exec " + ns + " ip addr add 198.18.0." + std::to_string(k) + "/24 dev " + peer);
        Sh("ip netns exec " + ns + " ip link set " + peer + " up");
        Sh("ip netns exec " + ns + " ip link set lo up");
        auto agent = std::make_unique<snmppeers::ChildProcess>();
        const std::string mode = k == 4 ? "silent" : "good";
        agent->Start({"ip", "netns", "exec", ns, snmppeers::Python(), snmppeers::DataFile("fake_agent.py"),
                      "--address", "0.0.0.0", "--port", "161", "--mode", mode, "--value",
                      "1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7", "--value", "1.3.6.1.2.1.1.4.0=s:c", "--value",
                      "1.3.6.1.2.1.1.5.0=s:ns" + std::to_string(k), "--value", "1.3.6.1.2.1.1.6.0=s:l", "--value",
                      "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Model 7", "--value", "1.3.6.1.2.1.43.5.1.1.1.1=i:1"});
        EXPECT_EQ(agent->ReadLine(10000).rfind("PORT 161", 0), 0u);
        agents.push_back(std::move(agent));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // bridge ports forwarding

    CSNMPTransaction::ResetProcessStateForTests();
    ::unlink(CKvrSNMPV3::CredentialsPath().c_str());
    PrintingDevice::SetHttpQueryEnabledForTests(false);
    // One search kind at a time, then both together.
    auto discover = [](const std::vector<PrintingDevice::DiscoveryTypes>& types, std::multiset<std::string>& devices,
                       int& completions) {
        Found found;
        {
            DeviceDiscovery discovery;
            discovery.SetWaitsForTests(600, 1000);
            discovery.Initialize(&found, OnDiscovery, types, ModelsToDiscover(), CKString(), PrintingDevice::PDL_NONE);
            discovery.DiscoverLocalDevices();
            for (int i = 0; i < 1500; ++i) {
                {
                    std::lock_guard<std::mutex> guard(found.lock);
                    if (found.completions) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        std::lock_guard<std::mutex> guard(found.lock);
        devices = found.devices;
        completions = found.completions;
    };
    std::multiset<std::string> broadcast, sweep, both;
    int broadcastDone = 0, sweepDone = 0, bothDone = 0;
    discover({PrintingDevice::DISCOVERY_SNMP_BROADCAST}, broadcast, broadcastDone);
    discover({PrintingDevice::DISCOVERY_NETWORK_SWEEP}, sweep, sweepDone);
    discover({PrintingDevice::DISCOVERY_SNMP_BROADCAST, PrintingDevice::DISCOVERY_NETWORK_SWEEP}, both, bothDone);
    for (auto& a : agents) a->Stop();
    for (const std::string& ns : spaces) Sh("ip netns del " + ns);

    EXPECT_EQ(broadcastDone, 1);
    EXPECT_EQ(broadcast, (std::multiset<std::string>{"198.18.0.2/3", "198.18.0.3/3"}));
    EXPECT_EQ(sweepDone, 1);
    EXPECT_EQ(sweep, (std::multiset<std::string>{"198.18.0.2/4", "198.18.0.3/4"}));
    // Both searches: each device once, by whichever search reached it first.
    EXPECT_EQ(bothDone, 1);
    std::set<std::string> addresses;
    for (const std::string& d : both) addresses.insert(d.substr(0, d.find('/')));
    EXPECT_EQ(addresses, (std::set<std::string>{"198.18.0.2", "198.18.0.3"}));
    EXPECT_EQ(both.size(), 2u);
}

}  // namespace
