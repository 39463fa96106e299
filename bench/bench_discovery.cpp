// The network sweep of device discovery against N loopback agents, half of
// them silent: every host address of 127.77.0.0/24 (N = 254) or of
// 127.77.1.0/26 (N = 62). The answering half is one snmpsim process
// serving a printer on each odd address; the silent half are sockets of
// this program, bound on the even addresses, that never answer. One
// iteration is a whole search: both passes, every answering printer checked
// and reported, until the completion callback.
//
// Goal: the median time of a search at most passes x ceil(N / 128) x 1.5 s
// plus 10 %, the time the batches may wait for silent addresses. Printed
// beside it: how long the check of the answering printers takes on its own
// (the part of a search that the batch waits do not bound).
// The agents start once and are stopped by their PID at the end; a search
// that does not complete in three times its goal is shut down and reported.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/discovery/DeviceDiscovery.h"
// The test peers' process and port helpers (no data files are used).
#define KOVRA_SNMP_TEST_DATA "netio/snmp/tests/data"
#include "netio/snmp/tests/snmp_peers.h"

namespace {

constexpr int kPasses = 2;
constexpr double kBatchSeconds = 1.5;
constexpr double kAllowance = 1.10;

struct Network {
    const char* base;  // first three octets
    const char16_t* address;
    const char16_t* mask;
    int hosts;  // N
};
constexpr Network kNetworks[] = {{"127.77.1.", u"127.77.1.0", u"255.255.255.192", 62},
                                 {"127.77.0.", u"127.77.0.0", u"255.255.255.0", 254}};

double GoalSeconds(int hosts) { return kPasses * std::ceil(hosts / 128.0) * kBatchSeconds * kAllowance; }

// Printer MIB and Host Resources entries enough for the discovery check.
constexpr const char* kPrinterRecord =
    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.908.2.7\n"
    "1.3.6.1.2.1.1.4.0|4|bench@lab\n"
    "1.3.6.1.2.1.1.5.0|4|bench-printer\n"
    "1.3.6.1.2.1.1.6.0|4|Bench room\n"
    "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.5\n"
    "1.3.6.1.2.1.25.3.2.1.3.1|4|Kovra Model 7\n"
    "1.3.6.1.2.1.43.5.1.1.1.1|2|1\n";

// All agents of both networks on one UDP port.
class Agents {
public:
    Agents() {
        m_port = snmppeers::FreeUdpPort("127.77.0.1");
        m_dir = "/tmp/kovra-bench-snmpsim-" + std::to_string(::getpid());
        ::mkdir(m_dir.c_str(), 0755);
        ::chmod(m_dir.c_str(), 0755);
        const std::string data = m_dir + "/data", cache = m_dir + "/cache";
        ::mkdir(data.c_str(), 0755);
        ::mkdir(cache.c_str(), 0777);
        ::chmod(cache.c_str(), 0777);
        std::ofstream(data + "/public.snmprec") << kPrinterRecord;
        std::vector<std::string> args{"snmpsimd", "--data-dir=" + data, "--cache-dir=" + cache};
        if (::geteuid() == 0) {
            args.push_back("--process-user=nobody");
            args.push_back("--process-group=nogroup");
        }
        for (const Network& n : kNetworks) {
            for (int host = 1; host <= n.hosts; ++host) {
                const std::string address = n.base + std::to_string(host);
                if (host % 2)
                    args.push_back("--agent-udpv4-endpoint=" + address + ":" + std::to_string(m_port));
                else
                    BindSilent(address);
            }
        }
        m_child.Start(args, {}, m_dir + "/snmpsim.log");
        // Ready when the last endpoint of each network answers.
        for (const Network& n : kNetworks) {
            const std::string last = n.base + std::to_string(n.hosts - 1);
            for (int i = 0; i < 200 && !Answers(last); ++i) {
            }
        }
    }
    ~Agents() {
        m_child.Stop();
        for (int fd : m_silent) ::close(fd);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    uint16_t Port() const { return m_port; }
    bool Ready() const {
        for (const Network& n : kNetworks)
            if (!Answers(n.base + std::to_string(n.hosts - 1))) return false;
        return true;
    }

private:
    void BindSilent(const std::string& address) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
            m_silent.push_back(fd);
        else
            ::close(fd);
    }
    // A GetRequest of sysObjectID ("public") answered within 200 ms.
    bool Answers(const std::string& address) const {
        static const uint8_t request[] = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C,
                                          0x69, 0x63, 0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02,
                                          0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01,
                                          0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::send(fd, request, sizeof request, 0);
        pollfd p{fd, POLLIN, 0};
        bool answered = false;
        if (::poll(&p, 1, 200) > 0) {
            uint8_t buffer[1500];
            answered = ::recv(fd, buffer, sizeof buffer, 0) > 0;
        }
        if (!answered) ::usleep(50000);
        ::close(fd);
        return answered;
    }

    uint16_t m_port = 0;
    std::string m_dir;
    std::vector<int> m_silent;
    snmppeers::ChildProcess m_child;
};

Agents& TheAgents() {
    static Agents agents;
    return agents;
}

struct Search {
    std::mutex lock;
    std::condition_variable done;
    int found = 0;
    int completions = 0;
};

void Callback(DiscoveryCallbackType type, PrintingDevice* device, void* user) {
    auto* s = static_cast<Search*>(user);
    {
        std::lock_guard<std::mutex> guard(s->lock);
        if (type == DISCOVERY_DEVICE_FOUND) ++s->found;
        if (type == DISCOVERY_COMPLETE) ++s->completions;
    }
    s->done.notify_all();
    DeviceDiscovery::ReleaseObject(device);
}

void BM_Sweep(benchmark::State& state) {
    const Network& network = kNetworks[state.range(0)];
    Agents& agents = TheAgents();
    if (!agents.Ready()) {
        state.SkipWithError("the snmpsim agents do not answer");
        return;
    }
    NetioPorts::SetSnmpPortOverride(agents.Port());
    const auto limit = std::chrono::duration<double>(3 * GoalSeconds(network.hosts));
    for (auto _ : state) {
        Search search;
        bool completed = false;
        {
            DeviceDiscovery discovery;
            discovery.Initialize(&search, Callback, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(),
                                 CKString(), PrintingDevice::PDL_NONE);
            discovery.ExtendSearchToNetwork(network.mask, network.address);
            std::unique_lock<std::mutex> guard(search.lock);
            completed = search.done.wait_for(guard, limit, [&] { return search.completions > 0; });
            guard.unlock();
            if (!completed) discovery.ShutDown();
        }
        const int expected = (network.hosts + 1) / 2;
        if (!completed) {
            state.SkipWithError("the search did not complete in three times its goal");
            break;
        }
        if (search.found != expected) {
            state.SkipWithError(("found " + std::to_string(search.found) + " printers, not " +
                                 std::to_string(expected))
                                    .c_str());
            break;
        }
    }
    NetioPorts::SetSnmpPortOverride(0);
    state.counters["N"] = network.hosts;
}
BENCHMARK(BM_Sweep)->DenseRange(0, 1)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What the search spends beyond the batch waits: the check of every
// answering printer (identification and the Printer-MIB test, one printer
// after the other), without the sweep.
void BM_CheckAnswering(benchmark::State& state) {
    const Network& network = kNetworks[state.range(0)];
    Agents& agents = TheAgents();
    NetioPorts::SetSnmpPortOverride(agents.Port());
    for (auto _ : state) {
        for (int host = 1; host <= network.hosts; host += 2) {
            PrintingDevice device(CKString::FromUtf8(network.base + std::to_string(host)));
            if (!device.GetIdentification(false, false, true, CKString()) || !device.IsPrinter(CKString())) {
                state.SkipWithError("a printer was not identified");
                break;
            }
        }
    }
    NetioPorts::SetSnmpPortOverride(0);
}
BENCHMARK(BM_CheckAnswering)->DenseRange(0, 1)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the median time of each argument.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                m_medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() / 1000.0;  // ms to s
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintResults() const {
        for (size_t i = 0; i < std::size(kNetworks); ++i) {
            const Network& n = kNetworks[i];
            const double goal = GoalSeconds(n.hosts);
            const auto found = m_medians.find("BM_Sweep/" + std::to_string(i));
            const auto check = m_medians.find("BM_CheckAnswering/" + std::to_string(i));
            if (found == m_medians.end()) {
                std::printf("sweep of %d loopback agents (%d silent): no result; goal at most %.2f s: missed\n",
                            n.hosts, n.hosts / 2, goal);
                continue;
            }
            std::printf("sweep of %d loopback agents (%d silent), %d passes (median): %.2f s; goal at most %.2f s "
                        "(%d x %d x %.1f s + 10 %%): %s\n",
                        n.hosts, n.hosts / 2, kPasses, found->second, goal, kPasses,
                        static_cast<int>(std::ceil(n.hosts / 128.0)), kBatchSeconds,
                        found->second <= goal ? "met" : "missed");
            if (check != m_medians.end())
                std::printf("  of which the check of the %d answering printers, one after the other: about %.2f s\n",
                            (n.hosts + 1) / 2, check->second);
        }
    }

private:
    std::map<std::string, double> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintResults();
    benchmark::Shutdown();
    return 0;
}
