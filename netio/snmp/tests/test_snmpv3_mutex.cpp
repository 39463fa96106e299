// SNMPv3 exchanges are serialised across the processes of the machine by
// the named mutex "K_SNMPV3_MUTEX": a transaction waits for it in 101 steps
// of 100 ms and then gives up. Another process of this program holds the
// mutex: for longer than the wait, for a moment, and until it dies. Each
// test works in a Kovra root of its own, which its holder shares.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "netio/common/NetioPorts.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPTransaction.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/tests/ChildProcess.h"
#include "platform/threads/NamedMutex.h"
#include "snmp_peers.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string ReadyFile(pid_t child) { return std::string(std::getenv("KOVRA_ROOT")) + "/mutex-holder-" + std::to_string(child); }

// The child: takes the mutex, says so with a file named after its pid,
// holds it for the milliseconds its role gives, then releases it ("hold")
// or ends without releasing it ("die").
TEST(Snmpv3MutexHolder, HoldsTheMutex) {
    const std::string role = childprocess::Role();
    if (role.empty()) GTEST_SKIP() << "runs as a child of Snmpv3Mutex only";
    const bool die = role.rfind("die ", 0) == 0;
    const int ms = std::atoi(role.substr(role.find(' ') + 1).c_str());
    plat::NamedMutex mutex(u"K_SNMPV3_MUTEX");
    ASSERT_TRUE(mutex.IsOpen());
    const uint32_t wait = mutex.Wait(5000);
    ASSERT_TRUE(wait == plat::WAIT_OBJECT_0 || wait == plat::WAIT_ABANDONED);
    std::ofstream(ReadyFile(::getpid())) << "held\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (die) ::_exit(0);
    mutex.Release();
}

class Snmpv3Mutex : public ::testing::Test {
protected:
    void SetUp() override {
        CSNMPTransaction::ResetProcessStateForTests();
        CKvrSNMPV3::SetCryptoAvailable(true);
        CKvrSNMPV3::SetTimeoutForTests(1000000, 1);
        ASSERT_TRUE(CKvrSNMPV3::StoreCredentials({snmppeers::kTestUser, snmppeers::kTestAuth, snmppeers::kTestPriv}));
    }
    void TearDown() override {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            childprocess::Wait(m_child);
        }
        NetioPorts::SetSnmpPortOverride(0);
        CKvrSNMPV3::SetTimeoutForTests(0, -1);
    }
    // Starts the holder and waits until it holds the mutex.
    void StartHolder(const std::string& role) {
        m_child = childprocess::Start("Snmpv3MutexHolder.HoldsTheMutex", role);
        ASSERT_GT(m_child, 0);
        for (int i = 0; i < 250 && ::access(ReadyFile(m_child).c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(::access(ReadyFile(m_child).c_str(), F_OK), 0) << "the holder did not take the mutex";
    }
    int WaitForHolder() {
        const int code = childprocess::Wait(m_child);
        m_child = -1;
        return code;
    }
    // One SNMPv3 SHA get of sysName.
    int GetSysName(CSNMPTransaction& t, SimpleOID& record) {
        record = SimpleOID(u"1.3.6.1.2.1.1.5.0");
        return t.ExecuteOneOID(CKString(u"127.0.0.51"), &record, SNMP_V3_SHA);
    }
    pid_t m_child = -1;
    // A root of its own: the mutex is found by name within the root, so
    // the other SNMPv3 tests of this program never wait for this holder.
    plat::ScopedKovraRoot m_root;
};

TEST_F(Snmpv3Mutex, WaitsTenSecondsThenGivesUpAndTakesAnAbandonedMutex) {
    snmppeers::SnmpdPersona agent(snmppeers::SnmpdPersona::kV3Sha, "127.0.0.51");
    NetioPorts::SetSnmpPortOverride(agent.Port());
    CSNMPTransaction t;
    SimpleOID record;
    ASSERT_EQ(GetSysName(t, record), 1) << "the agent does not answer";

    StartHolder("die 30000");
    auto start = Clock::now();
    EXPECT_EQ(GetSysName(t, record), -1);
    const long long waited = MsSince(start);
    EXPECT_GE(waited, 10000);  // 101 waits of 100 ms, the first one included
    EXPECT_LT(waited, 12000);

    // The holder dies holding it: the next exchange takes the abandoned
    // mutex at once.
    ::kill(m_child, SIGKILL);
    WaitForHolder();
    start = Clock::now();
    EXPECT_EQ(GetSysName(t, record), 1);
    EXPECT_EQ(CKString(record.value), u"persona-127.0.0.51");
    EXPECT_LT(MsSince(start), 2000);
}

TEST_F(Snmpv3Mutex, ExchangeFollowsOnceTheHolderReleases) {
    snmppeers::SnmpdPersona agent(snmppeers::SnmpdPersona::kV3Sha, "127.0.0.52");
    NetioPorts::SetSnmpPortOverride(agent.Port());
    StartHolder("hold 1500");
    CSNMPTransaction t;
    SimpleOID record(u"1.3.6.1.2.1.1.5.0");
    const auto start = Clock::now();
    EXPECT_EQ(t.ExecuteOneOID(CKString(u"127.0.0.52"), &record, SNMP_V3_SHA), 1);
    EXPECT_EQ(CKString(record.value), u"persona-127.0.0.52");
    const long long waited = MsSince(start);
    EXPECT_GE(waited, 1000);
    EXPECT_LT(waited, 4000);
    EXPECT_EQ(WaitForHolder(), 0);
}

}  // namespace
