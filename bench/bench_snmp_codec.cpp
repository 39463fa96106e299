// SNMPv1 encode and decode of the same messages by our codec and by
// net-snmp's exported snmp_build / snmp_parse, in one run: a GetRequest of 1
// and of 20 variables (encode) and a GetResponse of 1 and 20 variables
// (decode: every variable's name, type and value, as the request objects
// read them). Goal: ours at least 2x faster (ratio ours / net-snmp at most 0.5),
// from the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "netio/snmp/SNMPWrapper.h"

namespace {

// Compared with the unrounded ratio, and equality passes: 400 ns against 800 ns is exactly 0.5 and
// meets the goal.
constexpr double kGoal = 0.5;

// The last arc is i + 1, so no two names are equal: i = 0 ends in 6.1.1, i = 2 in 8.1.3 and i = 3
// in 6.1.4.
std::vector<std::string> Oids(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("1.3.6.1.2.1.43.11.1.1." + std::to_string(6 + i % 3) + ".1." +
                                              std::to_string(i + 1));
    return out;
}

// std::stoul stops at the first dot, so the loop only has to find where each number starts: for
// "1.3.6" i is 0, 2, 4. Empty text gives no arcs; an arc that does not start with a number throws.
std::vector<oid> Arcs(const std::string& text) {
    std::vector<oid> arcs;
    size_t i = 0;
    while (i < text.size()) {
        arcs.push_back(std::stoul(text.substr(i)));
        i = text.find('.', i);
        if (i == std::string::npos) break;
        ++i;
    }
    return arcs;
}

// Built once, on first use, and never opened, so no socket takes part in the timing. The community
// pointer refers to a string literal and stays valid when the session is returned by value.
netsnmp_session& Session() {
    static netsnmp_session session = [] {
        netsnmp_session s;
        snmp_sess_init(&s);
        s.version = SNMP_VERSION_1;
        s.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
        s.community_len = 6;
        return s;
    }();
    return session;
}

netsnmp_pdu* MakeGet(int n) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    pdu->version = SNMP_VERSION_1;
    // snmp_free_pdu frees the community, so it must be a heap copy and not the literal.
    pdu->community = reinterpret_cast<u_char*>(strdup("public"));
    pdu->community_len = 6;
    pdu->reqid = 0x1234;
    for (const std::string& o : Oids(n)) {
        const std::vector<oid> arcs = Arcs(o);
        // net-snmp copies the name into the new variable, so arcs may go out of scope after each
        // pass.
        snmp_add_null_var(pdu, arcs.data(), arcs.size());
    }
    return pdu;
}

// A GetResponse: our set request of texts and integers with the PDU tag
// turned into a response.
std::vector<uint8_t> MakeResponse(int n) {
    const std::vector<std::string> oids = Oids(n);
    std::vector<const char*> names;
    std::vector<uint8_t> types;
    std::vector<SNMPValueSlot> values;
    std::vector<int32_t> lengths;
    static const char* kText = "Black Toner Cartridge";
    for (int i = 0; i < n; ++i) {
        names.push_back(oids[static_cast<size_t>(i)].c_str());
        const bool text = i % 2 == 0;
        // These are the BER tags: 4 is OCTET STRING, 2 is INTEGER. Even positions hold text, so a
        // response of one variable holds text only.
        types.push_back(text ? 4 : 2);
        values.push_back(text ? SNMPValueSlot{kText, 0} : SNMPValueSlot{nullptr, 1000 * i - 7});
        lengths.push_back(text ? -1 : 4);
    }
    // The array is passed without a count; the null entry marks its end.
    names.push_back(nullptr);
    std::vector<uint8_t> buffer(1734);
    CSNMPWrapper w;
    const int32_t size = w.BuildSetRequestMulti(buffer.data(), buffer.size(), "public", names.data(), types.data(),
                                                values.data(), lengths.data(), 0x1234);
    buffer.resize(static_cast<size_t>(size));
    // A length byte below 0x80 is the length itself, so the header takes 2 bytes. Otherwise its
    // low seven bits count the length bytes that follow: 0x82 gives a header of 4.
    const size_t header = buffer[1] < 0x80 ? 2 : 2 + (buffer[1] & 0x7F);
    // Steps over the version (3 bytes), the community's tag and length (2) and "public" (6) to the
    // PDU tag: index 13 after a 2-byte header. Another community string would move this position.
    buffer[header + 3 + 2 + 6] = 0xA2;
    return buffer;
}

// Both codecs run in the same loop, in alternating slices, so that a change
// of the machine's load touches both alike; each repetition keeps its own
// ratio and the report takes the median of them.
std::map<std::string, std::vector<double>> g_ratios;
// Nanoseconds per call under the same keys as g_ratios; Paired appends to all three together.
std::map<std::string, std::vector<double>> g_ours, g_theirs;

template <class Ours, class Theirs>
void Paired(benchmark::State& state, const std::string& name, Ours ours, Theirs theirs) {
    using Clock = std::chrono::steady_clock;
    // The clock is read only around a whole slice, which spreads its cost over 32 calls.
    constexpr int kSlice = 32;
    double oursNs = 0, theirsNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kSlice; ++i) ours();
        auto t1 = Clock::now();
        for (int i = 0; i < kSlice; ++i) theirs();
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirsNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Each codec makes this many calls: 1000 iterations are 32000 calls. The benchmark's own time
    // per iteration covers both codecs, so the counters below carry the separate figures.
    const double runs = static_cast<double>(state.iterations()) * kSlice;
    if (runs > 0 && theirsNs > 0) {
        g_ratios[name].push_back(oursNs / theirsNs);
        g_ours[name].push_back(oursNs / runs);
        g_theirs[name].push_back(theirsNs / runs);
        state.counters["ours_ns"] = oursNs / runs;
        state.counters["netsnmp_ns"] = theirsNs / runs;
    }
}

void BM_Encode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> oids = Oids(n);
    std::vector<const char*> names;
    for (const std::string& o : oids) names.push_back(o.c_str());
    // The pointers in names refer to the strings in oids, which must stay unchanged while they are
    // used.
    names.push_back(nullptr);
    CSNMPWrapper w;
    uint8_t buffer[1734];
    netsnmp_pdu* pdu = MakeGet(n);
    size_t capacity = 1734;
    // snmp_build may reallocate the packet, so it gets the addresses of pointer and capacity. The
    // buffer must therefore come from malloc, and the free below takes whatever pointer is
    // current.
    u_char* packet = static_cast<u_char*>(malloc(capacity));
    Paired(
        state, "encode, " + std::to_string(n) + (n == 1 ? " variable" : " variables"),
        [&] {
            const int32_t size = w.BuildGetRequestMulti(buffer, sizeof buffer, "public", names.data(), 0x1234);
            benchmark::DoNotOptimize(size);
            benchmark::DoNotOptimize(buffer);
        },
        [&] {
            // Counts the bytes already written, so it restarts at 0 for every message; otherwise
            // each build would add to the one before.
            size_t offset = 0;
            const int rc = snmp_build(&packet, &capacity, &offset, &Session(), pdu);
            benchmark::DoNotOptimize(rc);
            benchmark::DoNotOptimize(packet);
        });
    free(packet);
    snmp_free_pdu(pdu);
}

void BM_Decode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<uint8_t> response = MakeResponse(n);
    char value[1024];
    char name[512];
    Paired(
        state, "decode, " + std::to_string(n) + (n == 1 ? " variable" : " variables"),
        [&] {
            // One pass, as the request objects read an answer: each
            // variable's name as text and its value.
            int32_t total = 0;
            // The reader moves forward through the message, so every call needs a new one.
            CSNMPResponseReader reader(response.data(), response.size());
            CSNMPResponseReader::Variable v;
            for (int i = 0; i < n && reader.Next(v) > 0; ++i) {
                // The returned values are summed so that the compiler has to keep the work for
                // each variable.
                total += CSNMPResponseReader::NameText(v, name, sizeof name);
                total += CSNMPResponseReader::Decode(v, value, sizeof value);
            }
            benchmark::DoNotOptimize(total);
        },
        [&] {
            // snmp_parse fills a zeroed PDU and allocates its variables; snmp_free_pdu releases
            // them all. That allocation and release are part of net-snmp's measured time.
            netsnmp_pdu* pdu = static_cast<netsnmp_pdu*>(calloc(1, sizeof(netsnmp_pdu)));
            const int rc = snmp_parse(nullptr, &Session(), pdu, response.data(), response.size());
            benchmark::DoNotOptimize(rc);
            snmp_free_pdu(pdu);
        });
}

BENCHMARK(BM_Encode)->Arg(1)->Arg(20)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Decode)->Arg(1)->Arg(20)->Repetitions(9)->ReportAggregatesOnly(true);

// Takes a copy because it sorts. With an even count it returns the upper middle value: index 2 of
// 4.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The ratio and the two times are separate medians, so the printed ratio need not equal the
// quotient of the printed times. A benchmark that the command line filters out has no entry and
// gets no line.
void PrintRatios() {
    for (const auto& [name, ratios] : g_ratios) {
        const double ratio = Median(ratios);
        std::printf("ratio ours / net-snmp, %s (median of %zu): %.3f (%.0f ns vs %.0f ns); goal at most %.2f: %s\n",
                    name.c_str(), ratios.size(), ratio, Median(g_ours[name]), Median(g_theirs[name]), kGoal,
                    ratio <= kGoal ? "met" : "missed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the first use of Session(), so that the host's SNMP configuration and persistent
    // files stay out of the run.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Has to follow the run, which fills the maps it reads.
    PrintRatios();
    benchmark::Shutdown();
    return 0;
}
