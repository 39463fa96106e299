#pragma once
// The private network of the namespace tests: the outer test re-runs its
// program under `unshare --net` with only the inner tests; the inner test
// builds a bridge 198.18.0.1/24 and three agents in namespaces of their own
// behind veth pairs (198.18.0.2 and .3 answer, .4 is silent), and removes
// them at the end. Include snmp_peers.h (with KOVRA_SNMP_TEST_DATA) first.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace snmppeers {

// Re-runs this program in a new network namespace with the tests of
// `innerSuite` only; skipped in the inner run and without root, unshare and ip.
inline void RunInNetworkNamespace(const std::string& innerSuite) {
    if (std::getenv("KOVRA_NETNS_INNER")) GTEST_SKIP() << "inner run";
    if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0 || ::access("/usr/sbin/ip", X_OK) != 0)
        GTEST_SKIP() << "needs root, unshare and ip";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "KOVRA_NETNS_INNER=1 /usr/bin/unshare --net " + self +
                                " --gtest_filter=" + innerSuite + ".* --gtest_brief=1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct AgentNetwork {
    std::vector<std::string> spaces;
    std::vector<std::unique_ptr<ChildProcess>> agents;

    static int Sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

    // The bridge and the agents' namespaces named after `tag`; run it under
    // ASSERT_NO_FATAL_FAILURE.
    void Build(const std::string& tag) {
        ASSERT_EQ(Sh("ip link set lo up"), 0);
        ASSERT_EQ(Sh("ip link add br0 type bridge"), 0);
        ASSERT_EQ(Sh("ip addr add 198.18.0.1/24 dev br0"), 0);
        ASSERT_EQ(Sh("ip link set br0 up"), 0);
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
            auto agent = std::make_unique<ChildProcess>();
            const std::string mode = k == 4 ? "silent" : "good";
            agent->Start({"ip", "netns", "exec", ns, Python(), DataFile("fake_agent.py"), "--address", "0.0.0.0",
                          "--port", "161", "--mode", mode, "--value", "1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7",
                          "--value", "1.3.6.1.2.1.1.4.0=s:c", "--value", "1.3.6.1.2.1.1.5.0=s:ns" + std::to_string(k),
                          "--value", "1.3.6.1.2.1.1.6.0=s:l", "--value", "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Model 7",
                          "--value", "1.3.6.1.2.1.43.5.1.1.1.1=i:1"});
            EXPECT_EQ(agent->ReadLine(10000).rfind("PORT 161", 0), 0u);
            agents.push_back(std::move(agent));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // bridge ports forwarding
    }

    // Stops the agents and deletes their namespaces.
    void Remove() {
        for (auto& a : agents) a->Stop();
        for (const std::string& ns : spaces) Sh("ip netns del " + ns);
    }
};

}  // namespace snmppeers
