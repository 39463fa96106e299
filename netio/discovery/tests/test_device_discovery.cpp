// Discovery against loopback agents: a sweep of 127.0.0.0/24 with good,
// silent, garbage and non-printer agents on one port; the walk-up listener
// with senders beside an agent, a spoofed sender and a flooding one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "netio/common/NetioPorts.h"
#include "netio/discovery/DeviceDiscovery.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPTransaction.h"
#include "toolbox/persist/RegistryKey.h"

// Adjacent string literals are joined, so KOVRA_TEST_DATA_DIR must itself be a literal. The
// definition stands before the include so that snmp_peers.h can see it.
#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../snmp/tests/data"
#include "../../snmp/tests/snmp_peers.h"

using snmppeers::FakeAgent;

namespace {

// Rows are "OID=type:value" for a fake agent. The last row lies in the Printer MIB
// (1.3.6.1.2.1.43); the sweep test's non-printer agent lacks it and describes itself as a router.
std::vector<std::string> PrinterTable(const std::string& name) {
    return {"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7", "1.3.6.1.2.1.1.4.0=s:c", "1.3.6.1.2.1.1.5.0=s:" + name,
            "1.3.6.1.2.1.1.6.0=s:l", "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Model 7", "1.3.6.1.2.1.43.5.1.1.1.1=i:1"};
}

// Shared by the discovery callbacks and the test thread, with lock guarding the fields. Each test
// declares it before its DeviceDiscovery, so it is destroyed later and the callbacks' user pointer
// stays valid.
struct Collected {
    std::mutex lock;
    std::vector<std::string> found;
    std::vector<std::string> walkups;
    int completions = 0;
    std::chrono::steady_clock::time_point last;
};

// The address is copied out as text before ReleaseObject, since the device must not be used after
// that. The release happens for every callback type, including those whose device is not recorded.
void Callback(DiscoveryCallbackType type, PrintingDevice* device, void* user) {
    auto* c = static_cast<Collected*>(user);
    std::lock_guard<std::mutex> guard(c->lock);
    c->last = std::chrono::steady_clock::now();
    if (type == DISCOVERY_COMPLETE) ++c->completions;
    if (type == DISCOVERY_DEVICE_FOUND && device) c->found.push_back(device->GetAddress().ToUtf8());
    if (type == DISCOVERY_WALKUP_REQUEST && device) c->walkups.push_back(device->GetAddress().ToUtf8());
    DeviceDiscovery::ReleaseObject(device);
}

bool WaitFor(Collected& c, int completions, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The lock is held only for the check and not during the sleep; otherwise Callback would be
    // blocked for most of the wait.
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard<std::mutex> guard(c.lock);
            if (c.completions >= completions) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // State kept by the process and the stored credentials file could carry over from an
        // earlier test and change how agents are queried, so both are cleared first.
        CSNMPTransaction::ResetProcessStateForTests();
        ::unlink(CKvrSNMPV3::CredentialsPath().c_str());
        PrintingDevice::SetHttpQueryEnabledForTests(false);
    }
    void TearDown() override {
        // The overrides are static and outlive the test, so they are reset here; a later test
        // would otherwise inherit the port of agents that are gone.
        NetioPorts::SetSnmpPortOverride(0);
        NetioPorts::SetWalkupPortOverride(0, 0);
        PrintingDevice::SetHttpQueryEnabledForTests(true);
    }
};

TEST_F(DiscoveryTest, SweepOfLoopbackReportsEachPrinterOnce) {
    // One port serves all five agents, because the override below applies to every address of the
    // sweep.
    const uint16_t port = snmppeers::FreeUdpPort("127.0.0.71");
    FakeAgent a("127.0.0.71", "good", PrinterTable("a"), port);
    FakeAgent b("127.0.0.72", "good", PrinterTable("b"), port);
    FakeAgent silent("127.0.0.73", "silent", {}, port);
    FakeAgent garbage("127.0.0.74", "malformed", {}, port);
    FakeAgent notPrinter("127.0.0.75", "good",
                         {"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7", "1.3.6.1.2.1.1.4.0=s:c", "1.3.6.1.2.1.1.5.0=s:x",
                          "1.3.6.1.2.1.1.6.0=s:l", "1.3.6.1.2.1.25.3.2.1.3.1=s:Router"},
                         port);
    ASSERT_NE(a.Port(), 0);
    ASSERT_NE(silent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(port);

    Collected c;
    {
        DeviceDiscovery discovery;
        // With 400 ms waits, two passes of two batches take about 1.6 s, which leaves a wide
        // margin below the 10 s limit.
        discovery.SetWaitsForTests(400, 400);
        discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(), CKString(),
                             PrintingDevice::PDL_NONE);
        const auto start = std::chrono::steady_clock::now();
        discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.0");
        ASSERT_TRUE(WaitFor(c, 1, 30000));
        // Two passes of two batches, each held at most by its wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // Gives a second completion or a late duplicate time to arrive before the counts are
        // checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::lock_guard<std::mutex> guard(c.lock);
    EXPECT_EQ(c.completions, 1);
    // A multiset keeps duplicates, so a printer reported in both passes fails the comparison; a
    // plain set would hide it.
    std::multiset<std::string> found(c.found.begin(), c.found.end());
    EXPECT_EQ(found, (std::multiset<std::string>{"127.0.0.71", "127.0.0.72"}));
}

TEST_F(DiscoveryTest, NothingAfterShutDown) {
    const uint16_t port = snmppeers::FreeUdpPort("127.0.0.76");
    FakeAgent a("127.0.0.76", "good", PrinterTable("a"), port);
    FakeAgent silent("127.0.0.77", "silent", {}, port);
    NetioPorts::SetSnmpPortOverride(port);
    Collected c;
    DeviceDiscovery discovery;
    discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(), CKString(),
                         PrintingDevice::PDL_NONE);
    discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.0");
    discovery.ShutDown();
    // The sweep may already have reported the printer before ShutDown returned, so the test
    // compares with the count at that moment instead of expecting zero.
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        before = c.found.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::lock_guard<std::mutex> guard(c.lock);
    EXPECT_EQ(c.found.size(), before);
    // A sweep that was shut down must not announce completion either.
    EXPECT_EQ(c.completions, 0);
}

TEST_F(DiscoveryTest, WhatIsNotRequestedOrTooWideIsNotSwept) {
    Collected c;
    {
        DeviceDiscovery discovery;
        discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_SNMP_BROADCAST}, ModelsToDiscover(),
                             CKString(), PrintingDevice::PDL_NONE);
        discovery.ExtendSearchToNetwork(u"255.255.255.0", u"127.0.0.0");  // no sweep requested
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(c.completions, 0);
    {
        // A /19 network holds 8,192 addresses: refused, the worker ends at once.
        DeviceDiscovery discovery;
        discovery.Initialize(&c, Callback, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(),
                             CKString(), PrintingDevice::PDL_NONE);
        const auto start = std::chrono::steady_clock::now();
        // A refused network still reports its completion, which is what WaitFor relies on; the
        // short limit shows that no addresses were waited for.
        discovery.ExtendSearchToNetwork(u"255.255.224.0", u"127.0.32.0");
        ASSERT_TRUE(WaitFor(c, 1, 5000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
    EXPECT_TRUE(c.found.empty());
}

// A sender socket on the agent's address, at the reply port.
struct Sender {
    int fd = -1;
    // Binding to a given loopback address makes the listener see the datagram as coming from that
    // device, and lets the same socket receive the answer sent to the reply port.
    explicit Sender(const std::string& address, uint16_t port) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~Sender() { ::close(fd); }
    void Send(const std::string& bytes, uint16_t listenPort) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(listenPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // An empty string stands for a timeout as well as a failed receive, so comparing with ""
    // checks that no answer came within ms.
    std::string Receive(int ms) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return "";
        char buffer[1500];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    }
};

// The explicit length 6 covers the five letters and the 0x01 byte that every accepted message
// starts with.
std::string Message(const std::string& body) { return std::string("kovra\x01", 6) + body; }

TEST_F(DiscoveryTest, WalkupListener) {
    const uint16_t snmpPort = snmppeers::FreeUdpPort("127.0.0.81");
    FakeAgent agent("127.0.0.81", "good", PrinterTable("walkup"), snmpPort);
    FakeAgent agent2("127.0.0.83", "good", PrinterTable("walkup2"), snmpPort);
    ASSERT_NE(agent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(snmpPort);
    const uint16_t listenPort = snmppeers::FreeUdpPort("127.0.0.1");
    const uint16_t replyPort = snmppeers::FreeUdpPort("127.0.0.81");
    NetioPorts::SetWalkupPortOverride(listenPort, replyPort);

    Collected c;
    DeviceDiscovery discovery;
    // No discovery types are requested, so nothing is swept and only the listener started next can
    // cause callbacks.
    discovery.Initialize(&c, Callback, {}, ModelsToDiscover(), CKString(), PrintingDevice::PDL_NONE);
    discovery.StartListeningForWalkup();
    // A UDP datagram sent before the listener has bound its port would be lost, so sending waits
    // until the port is taken.
    ASSERT_TRUE(snmppeers::WaitUntilUdpPortIsTaken(listenPort, 10000));

    Sender good("127.0.0.81", replyPort);
    Sender spoofed("127.0.0.82", replyPort);  // no agent answers for this address
    // Refused before any network work: short, wrong magic, no closing tag.
    for (const std::string& bad : {Message("<ty"), std::string("kovrb\x01<type>0</type>", 19),
                                   Message("<type>0"), Message("<type>7</type>")}) {
        good.Send(bad, listenPort);
        EXPECT_EQ(good.Receive(400), "") << bad;
    }
    spoofed.Send(Message("<type>0</type>"), listenPort);
    EXPECT_EQ(spoofed.Receive(800), "");

    // Text around the type tag is ignored. The answer also shows that the refused messages sent
    // earlier from this address did not start its 30 s quiet period.
    good.Send(Message("xx<type>0</type>yy"), listenPort);
    // The literal is split before the "3" because a hex escape takes every hex digit that follows:
    // "\x033" would be read as one escape. The answer ends with a zero byte, which is part of the
    // comparison.
    const std::string expected = std::string("kovra\x01\x03", 7) + "3<type>1</type><user>WalkupInstall</user>" +
                                 std::string(1, '\0');
    EXPECT_EQ(good.Receive(3000), expected);
    // The same source again within 30 s: not identified, not answered.
    good.Send(Message("<type>0</type>"), listenPort);
    EXPECT_EQ(good.Receive(600), "");

    // A walk-up notification from another device ends the listener.
    Sender other("127.0.0.83", replyPort);
    other.Send(Message("<type>2</type>"), listenPort);
    // Polls for at most 150 times 20 ms, about 3 s. Running out is not an error here; the
    // comparison below then fails on the empty list.
    for (int i = 0; i < 150; ++i) {
        {
            std::lock_guard<std::mutex> guard(c.lock);
            if (!c.walkups.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard<std::mutex> guard(c.lock);
    EXPECT_EQ(c.walkups, std::vector<std::string>{"127.0.0.83"});
    EXPECT_EQ(c.completions, 0);
}

}  // namespace

namespace {

// The type is reported separately from the verdict: a message of type 1 is refused but still
// yields 1, while a message whose type cannot be read yields -1.
TEST(WalkupMessage, Checks) {
    const struct {
        std::string bytes;
        bool ok;
        int type;
    } cases[] = {
        {std::string("kovra\x01<type>0</type>", 20), true, 0},
        {std::string("kovra\x01zz<type>2</type>zz", 24), true, 2},
        {std::string("kovra\x01<type>1</type>", 20), false, 1},
        {std::string("kovra\x01<ty", 9), false, -1},
        {std::string("kovra\x01<type>0", 13), false, -1},
        {std::string("KOVRA\x01<type>0</type>", 20), false, -1},
        {std::string("kovra\x01<type></type>", 19), false, -1},
        {std::string("kovra\x01<type>x0</type>", 21), false, -1},
        {std::string("kovra\x01\0<type>0</type>", 21), false, -1},  // the text ends at its zero byte
    };
    for (const auto& c : cases) {
        // 99 is no expected result, so a call that left type untouched would fail the second
        // check.
        int type = 99;
        EXPECT_EQ(DeviceDiscovery::ParseWalkupMessage(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                      c.bytes.size(), type),
                  c.ok)
            << c.bytes;
        EXPECT_EQ(type, c.type) << c.bytes;
    }
}

}  // namespace
