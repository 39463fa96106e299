// The automatic search: the devices behind the standard TCP/IP printer
// ports report their own subnet masks (the maker's private value), and the
// networks they sit on are swept. Loopback agents on one port: a port's
// device reporting a /28, a printer and a silent address in that network,
// a port's device reporting no mask and one reporting a network too wide to
// sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "netio/common/NetioPorts.h"
#include "netio/discovery/DeviceDiscovery.h"
#include "netio/snmp/SNMPTransaction.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"

#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../snmp/tests/data"
#include "../../snmp/tests/snmp_peers.h"

using snmppeers::FakeAgent;

namespace {

// A printer whose processor is device 2 of the Host Resources MIB; `mask`
// (when given) is the maker's value of that row.
std::vector<std::string> Printer(const std::string& name, const std::string& mask = "") {
    std::vector<std::string> values{"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7",
                                    "1.3.6.1.2.1.1.4.0=s:c",
                                    "1.3.6.1.2.1.1.5.0=s:" + name,
                                    "1.3.6.1.2.1.1.6.0=s:l",
                                    "1.3.6.1.2.1.25.3.2.1.2.1=o:1.3.6.1.2.1.25.3.1.5",
                                    "1.3.6.1.2.1.25.3.2.1.2.2=o:1.3.6.1.2.1.25.3.1.3",
                                    "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Model 7",
                                    "1.3.6.1.2.1.43.5.1.1.1.1=i:1"};
    if (!mask.empty()) values.push_back("1.3.6.1.4.1.908.8.64.4.2.1.7.2.22440000=s:" + mask);
    return values;
}

struct Collected {
    std::mutex lock;
    std::multiset<std::string> found;
    int completions = 0;
};

void Callback(DiscoveryCallbackType type, PrintingDevice* device, void* user) {
    auto* c = static_cast<Collected*>(user);
    std::lock_guard<std::mutex> guard(c->lock);
    if (type == DISCOVERY_COMPLETE) ++c->completions;
    if (type == DISCOVERY_DEVICE_FOUND && device) c->found.insert(device->GetAddress().ToUtf8());
    DeviceDiscovery::ReleaseObject(device);
}

bool WaitForCompletion(Collected& c, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard<std::mutex> guard(c.lock);
            if (c.completions > 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void AddPort(const std::u16string& name, const std::u16string& address) {
    plat::PortData1 port;
    port.portName = name;
    port.hostAddress = address;
    ASSERT_EQ(plat::AddTcpPort(port), 0u);
}

class ExtendSearch : public ::testing::Test {
protected:
    void SetUp() override {
        CSNMPTransaction::ResetProcessStateForTests();
        PrintingDevice::SetHttpQueryEnabledForTests(false);
        plat::SetSpoolerAdministratorOverride(true);
    }
    void TearDown() override {
        plat::SetSpoolerAdministratorOverride(false);
        NetioPorts::SetSnmpPortOverride(0);
        PrintingDevice::SetHttpQueryEnabledForTests(true);
    }
    plat::ScopedKovraRoot m_root;  // no SNMPv3 credentials: SNMPv1 only
};

TEST(PrintingDeviceMask, TheMakersValueIsTheDevicesSubnetMask) {
    plat::ScopedKovraRoot root;
    CSNMPTransaction::ResetProcessStateForTests();
    const uint16_t port = snmppeers::FreeUdpPort("127.0.0.113");
    const struct {
        const char* value;
        const char16_t* mask;
    } cases[] = {{"255.255.255.240", u"255.255.255.240"}, {"255.255.0.0", u"255.255.0.0"},
                 {"255.0.255.0", u""},                    {"255.255.255.256", u""},
                 {"PRIVATE-VALUE", u""},                  {"0.0.0.0", u""},
                 {"255.255.255.", u""}};
    NetioPorts::SetSnmpPortOverride(port);
    for (const auto& c : cases) {
        FakeAgent agent("127.0.0.113", "good", Printer("m", c.value), port);
        ASSERT_NE(agent.Port(), 0);
        PrintingDevice device;
        ASSERT_TRUE(device.GetIdentification(u"127.0.0.113", false, true, false, CKString())) << c.value;
        EXPECT_EQ(device.GetDiscoveryText(), CKString::FromUtf8(c.value));
        EXPECT_EQ(device.GetSubnetMask(), CKString(c.mask)) << c.value;
        // Without the private-value flag nothing is read.
        PrintingDevice plain;
        ASSERT_TRUE(plain.GetIdentification(u"127.0.0.113", false, false, false, CKString()));
        EXPECT_TRUE(plain.GetSubnetMask().IsEmpty());
    }
    NetioPorts::SetSnmpPortOverride(0);
}

TEST_F(ExtendSearch, SweepsTheNetworkThePortsDeviceReports) {
    const uint16_t port = snmppeers::FreeUdpPort("127.0.0.100");
    FakeAgent reporting("127.0.0.100", "good", Printer("reporting", "255.255.255.240"), port);
    FakeAgent neighbour("127.0.0.101", "good", Printer("neighbour"), port);
    FakeAgent silent("127.0.0.102", "silent", {}, port);
    FakeAgent noMask("127.0.0.120", "good", Printer("no-mask"), port);
    FakeAgent wide("127.0.0.121", "good", Printer("wide", "255.255.0.0"), port);
    ASSERT_NE(reporting.Port(), 0);
    ASSERT_NE(silent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(port);

    Collected c;
    {
        DeviceDiscovery discovery;
        discovery.SetWaitsForTests(400, 400);
        discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(), CKString(),
                             PrintingDevice::PDL_NONE);
        // Nothing to go by yet: no TCP/IP port.
        EXPECT_FALSE(discovery.ExtendSearchAutomatically());
        AddPort(u"K_127_0_0_120", u"127.0.0.120");
        AddPort(u"K_127_0_0_121", u"127.0.0.121");
        // A device without a mask and one on a /16 (more than a sweep may
        // cover) give no network.
        EXPECT_FALSE(discovery.ExtendSearchAutomatically());
        AddPort(u"K_127_0_0_100", u"127.0.0.100");
        ASSERT_TRUE(discovery.ExtendSearchAutomatically());
        ASSERT_TRUE(WaitForCompletion(c, 30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::lock_guard<std::mutex> guard(c.lock);
    EXPECT_EQ(c.completions, 1);
    // 127.0.0.96/28: the reporting device and its neighbour, each once.
    EXPECT_EQ(c.found, (std::multiset<std::string>{"127.0.0.100", "127.0.0.101"}));
}

TEST_F(ExtendSearch, WithoutASweepRequestedNothingStarts) {
    const uint16_t port = snmppeers::FreeUdpPort("127.0.0.104");
    FakeAgent reporting("127.0.0.104", "good", Printer("reporting", "255.255.255.240"), port);
    NetioPorts::SetSnmpPortOverride(port);
    AddPort(u"K_127_0_0_104", u"127.0.0.104");
    Collected c;
    {
        DeviceDiscovery discovery;
        discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_USB}, ModelsToDiscover(), CKString(),
                             PrintingDevice::PDL_NONE);
        // A network was found: true, though no sweep was asked for.
        EXPECT_TRUE(discovery.ExtendSearchAutomatically());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(c.completions, 0);
    EXPECT_TRUE(c.found.empty());
}

}  // namespace
