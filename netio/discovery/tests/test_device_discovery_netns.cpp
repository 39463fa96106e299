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
#include "../../snmp/tests/snmp_netns.h"

namespace {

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

TEST(DiscoveryNamespace, BroadcastAndSweepOnTheRealPort) { snmppeers::RunInNetworkNamespace("DiscoveryNamespaceInner"); }

TEST(DiscoveryNamespaceInner, Discover) {
    if (!std::getenv("KOVRA_NETNS_INNER")) GTEST_SKIP() << "runs inside its namespace only";
    const std::string tag = "kovra" + std::to_string(::getpid());
    snmppeers::AgentNetwork network;
    ASSERT_NO_FATAL_FAILURE(network.Build(tag));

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
    network.Remove();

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
