// The device readers against their anchors, in one run:
// - auto-configuration of 40 rules (20 GETs, 20 walks of three-row tables)
//   from a loopback simulator, against net-snmp making the same reads with
//   snmp_sess_synch_response; goal: ours / net-snmp at most 1.2;
// - the hand-over of an answer (posted by another thread, integrated on the
//   owning thread through the window), against a bare plat::Event set/wait
//   round trip between the same two threads; goal: at most 20;
// - one status cycle of the SNMP status reader (a printer of the Printer
//   MIB: tray, four supplies, an alert, the host state, disk, location),
//   the device unchanged and changed between cycles: its reads (wall time,
//   requests counted by a relay in front of the simulator), against
//   net-snmp sending the same requests (recorded by the relay, re-made as
//   net-snmp PDUs) with snmp_sess_synch_response; goal: at most 1.3. The
//   owning thread's share (integrating the answer into a model) is printed
//   beside it.
#include <benchmark/benchmark.h>


#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_netsnmp.h"
#include "bench/bench_support.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"
#include "netio/common/NetioPorts.h"
// Has to precede the include to take effect in the header. The agents below are given their
// records as strings built in this file.
#define KOVRA_SNMP_TEST_DATA "/nonexistent"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/threads/Thread.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

constexpr const char* kAddress = "127.0.0.71";

// Makes one simulator record. The value brings its own type tag, so Rec("1.3.6", "4|x") gives the
// line "1.3.6|4|x".
std::string Rec(const std::string& oid, const std::string& v) { return oid + "|" + v + "\n"; }

// 20 scalars below .1.3.6.1.4.1.908.9.1 and 20 tables of three rows below
// .1.3.6.1.4.1.908.9.2.<t>.
std::string Device()
{
    // The records are produced in ascending numeric OID order: the system object, the scalars 1 to
    // 20, then each table with its rows. The texts "option-<i>" and "row-3" are what Rules()
    // compares against, so the two functions have to change together.
    std::string out = Rec("1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.908.2.7");
    for (int i = 1; i <= 20; ++i)
        out += Rec("1.3.6.1.4.1.908.9.1." + std::to_string(i) + ".0", "4|option-" + std::to_string(i));
    for (int t = 1; t <= 20; ++t)
        for (int r = 1; r <= 3; ++r)
            out += Rec("1.3.6.1.4.1.908.9.2." + std::to_string(t) + "." + std::to_string(r), "4|row-" + std::to_string(r));
    return out;
}

// Writes 20 rules that map a scalar's text and 20 that look for a text in a table, which makes 40
// features. Every rule is meant to match: scalar 7 answers "option-7", just what rule 7 lists.
std::string Rules()
{
    std::string out;
    for (int i = 1; i <= 20; ++i)
        out += "ACF_VALUE_EQUALS_MAP;installable-option-" + std::to_string(i) + ";1.3.6.1.4.1.908.9.1." +
               std::to_string(i) + ".0;\n  option-" + std::to_string(i) + ";installed;\nend;\n";
    for (int t = 1; t <= 20; ++t)
        out += "ACF_SEQUENCE_CONTAINS;installable-table-" + std::to_string(t) + ";1.3.6.1.4.1.908.9.2." +
               std::to_string(t) + ";\n  row-3;installed;\nend;\n";
    return out;
}

snmppeers::SnmpsimAgent& Agent()
{
    static snmppeers::SnmpsimAgent agent(kAddress, {{"public", Device()}});
    return agent;
}

// Replaces the two inputs that would otherwise come from outside the benchmark, the rule file and
// the product facts, so the reads depend only on Rules() and the simulator.
class BenchAutoConfig : public AutoConfig {
public:
    BenchAutoConfig() : AutoConfig(CKString(u"public")) {}
    bool LoadRuleFile(ByteBuffer& file) override
    {
        // Built once and reused, so composing the text is paid for only by the first iteration,
        // not by each new reader.
        static const std::string rules = Rules();
        file = ByteBuffer(reinterpret_cast<const uint8_t*>(rules.data()), rules.size());
        return true;
    }
    ProductFacts ReadProductFacts() override { return ProductFacts(); }
};

void BM_AutoConfig(benchmark::State& state)
{
    NetioPorts::SetSnmpPortOverride(Agent().Port());
    benchsupport::Time(state, "autoconfig", [&] {
        // A fresh reader per iteration puts construction, the reads and destruction into the
        // measured time, just as the anchor opens and closes a session each time.
        BenchAutoConfig reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString::FromUtf8(kAddress), nullptr, false);
        std::vector<CKString> features, values;
        reader.GetFeatureValuePairs(features, values);
        // 20 scalar rules and 20 table rules have to give one value each. A smaller number means
        // that less was read than the anchor reads, and the ratio would mean nothing.
        if (values.size() != 40)
            state.SkipWithError("the rules did not all answer");
    });
}
BENCHMARK(BM_AutoConfig)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends one name as GET or GET-NEXT and waits for the answer. Both next and text may be null. text
// is written only for an octet string, so after another type it still holds the earlier value. A
// timeout, an error status or an answer without variables gives false.
bool SynchGet(void* session, int command, const std::vector<oid>& name, std::vector<oid>* next, std::string* text)
{
    netsnmp_pdu* pdu = snmp_pdu_create(command);
    snmp_add_null_var(pdu, name.data(), name.size());
    netsnmp_pdu* response = nullptr;
    const int status = snmp_sess_synch_response(session, pdu, &response);
    bool ok = status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR && response->variables;
    if (ok) {
        // Name and value are copied out here because they point into the response, which is freed
        // below.
        if (next)
            next->assign(response->variables->name, response->variables->name + response->variables->name_length);
        if (text && response->variables->type == ASN_OCTET_STR)
            text->assign(reinterpret_cast<const char*>(response->variables->val.string), response->variables->val_len);
    }
    if (response)
        snmp_free_pdu(response);
    return ok;
}

// Turns "1.3.6" into {1, 3, 6}. The text has to begin with a digit, since std::stoul throws on a
// leading dot; an empty text gives an empty vector.
std::vector<oid> Arcs(const std::string& text)
{
    std::vector<oid> arcs;
    size_t i = 0;
    while (i < text.size()) {
        // std::stoul stops at the first character that is not a digit, so the rest of the string
        // may be handed over uncut.
        arcs.push_back(std::stoul(text.substr(i)));
        i = text.find('.', i);
        if (i == std::string::npos)
            break;
        ++i;
    }
    return arcs;
}

void BM_NetSnmpSameReads(benchmark::State& state)
{
    const std::string peer = std::string("udp:") + kAddress + ":" + std::to_string(Agent().Port());
    benchsupport::Time(state, "net-snmp", [&] {
        void* session = benchsupport::OpenNetSnmpSession(peer);
        int answers = 0;
        std::string text;
        // The result is left out of the count on purpose of comparison only: answers covers the 40
        // rule reads, and this is an extra request.
        SynchGet(session, SNMP_MSG_GET, Arcs("1.3.6.1.2.1.1.2.0"), nullptr, nullptr);
        for (int i = 1; i <= 20; ++i)
            answers += SynchGet(session, SNMP_MSG_GET, Arcs("1.3.6.1.4.1.908.9.1." + std::to_string(i) + ".0"),
                                nullptr, &text);
        for (int t = 1; t <= 20; ++t) {
            const std::vector<oid> table = Arcs("1.3.6.1.4.1.908.9.2." + std::to_string(t));
            std::vector<oid> current = table, next;
            // The walk goes on while the returned name is longer than the table's and begins with
            // it. For table 5 the answers are rows 5.1, 5.2 and 5.3, then 6.1, whose arc differs
            // and ends the loop. Three rows thus cost four requests, or 80 for the 20 tables.
            while (SynchGet(session, SNMP_MSG_GETNEXT, current, &next, &text) && next.size() > table.size() &&
                   std::equal(table.begin(), table.end(), next.begin())) {
                current = next;
                // Only the last row counts, so a table adds one to answers when its walk got to
                // the end. With the 20 scalars this makes the 40 checked below.
                if (text == "row-3")
                    ++answers;
            }
        }
        snmp_sess_close(session);
        if (answers != 40)
            state.SkipWithError("net-snmp reads failed");
    });
}
BENCHMARK(BM_NetSnmpSameReads)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- hand-over

class CountingReader : public ThreadedBidi {
public:
    CountingReader() : ThreadedBidi(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA, DATA_MODEL_CONNECTED, CKString(u"KBench"), 1, -1) {}
    // Shut down here, while the overrides of this class still exist; once this destructor has
    // finished, a virtual call would no longer reach them.
    ~CountingReader() override { ShutDownThreads(); }
    // Atomic because it is the signal the benchmark loop watches; it goes up by one for each
    // integrated answer.
    std::atomic<int> integrated{0};
    // Called on the peer's thread. It only queues the message; the integration happens when the
    // owning thread pumps its messages.
    void Post() { PostMessage(kBidiMessage, 0, static_cast<intptr_t>(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA)); }

protected:
    // Nothing is downloaded, and the cache hooks below decline as well, so what is measured is the
    // message path alone.
    bool RunDownloadThread(plat::Thread&) override { return false; }
    bool UpdateDataModelWithBidiInfo() override
    {
        ++integrated;
        return true;
    }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }
};

// A second thread that answers each go with the action.
class Peer {
public:
    explicit Peer(std::function<void()> action) : m_action(std::move(action))
    {
        m_thread.Start([this] {
            // Each Go() lets one wait through and runs the action once. m_stop is tested after the
            // wake-up, so the Set() in the destructor ends the loop without running the action
            // again.
            while (m_go.Wait(plat::INFINITE) == plat::WAIT_OBJECT_0 && !m_stop)
                m_action();
            return 0u;
        });
    }
    ~Peer()
    {
        // The flag has to be set before the event. The other way round, the thread could wake,
        // still see false, run the action and then wait for a Set() that never comes.
        m_stop = true;
        m_go.Set();
    }
    void Go() { m_go.Set(); }

private:
    std::function<void()> m_action;
    // The loop never resets the event itself, so it has to fall back to unsignalled after
    // releasing one wait.
    plat::Event m_go{false, false};
    std::atomic<bool> m_stop{false};
    // Declared last, so it is destroyed before the event, the flag and the action that its
    // function uses.
    plat::Thread m_thread;
};

void BM_HandOver(benchmark::State& state)
{
    ProductStringLoader loader;
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr, false, false);
    std::vector<DataSource*> none;
    model.PopulateFromSourceData(none, false);
    CountingReader reader;
    // Gives the reader its model, which has to happen before the first message is posted.
    reader.UpdateDataModel(&model, &model, nullptr);
    // Created after the reader and therefore destroyed before it, because the action holds a
    // reference to the reader.
    Peer peer([&] { reader.Post(); });
    benchsupport::Time(state, "hand-over", [&] {
        const int before = reader.integrated.load();
        peer.Go();
        // A single PumpMessages() call may come before the peer has posted, so the loop repeats
        // until the counter has moved past the value noted before Go().
        while (reader.integrated.load() == before)
            reader.PumpMessages();
    });
}
BENCHMARK(BM_HandOver)->UseRealTime();

void BM_EventRoundTrip(benchmark::State& state)
{
    // Declared before the peer, whose action refers to it, so that it outlives the peer.
    plat::Event done(false, false);
    Peer peer([&] { done.Set(); });
    benchsupport::Time(state, "event round trip", [&] {
        peer.Go();
        done.Wait(plat::INFINITE);
    });
}
BENCHMARK(BM_EventRoundTrip)->UseRealTime();

// ---- one status cycle

constexpr const char* kStatusAddress = "127.0.0.74";

// The printer; the community "altern" holds the same device with other
// supply levels (a device that changed).
std::string StatusDevice(int level)
{
    // These helpers take a column number and build the full OID of a cell. Input and alert use a
    // single row, while supplies have a row number n from 1 to 4.
    const auto input = [](int c) { return "1.3.6.1.2.1.43.8.2.1." + std::to_string(c) + ".1.1"; };
    const auto supply = [](int c, int n) { return "1.3.6.1.2.1.43.11.1.1." + std::to_string(c) + ".1." + std::to_string(n); };
    const auto alert = [](int c) { return "1.3.6.1.2.1.43.18.1.1." + std::to_string(c) + ".1.1"; };
    std::vector<std::pair<std::string, std::string>> rows = {
        {"1.3.6.1.2.1.1.6.0", "4|Lab 3"},
        {"1.3.6.1.4.1.908.8.74.6.2.1.7.22.600.348.1", "2|2"},
        {"1.3.6.1.2.1.25.3.2.1.5.1", "2|2"},
        {"1.3.6.1.2.1.25.3.5.1.1.1", "2|3"},
        {"1.3.6.1.2.1.25.3.5.1.2.1", "4x|00"},
        {input(11), "2|0"}, {input(9), "2|500"}, {input(10), "2|250"}, {input(13), "4|Tray 2"},
        {input(18), "4|Cassette"}, {input(21), "4|Bond"}, {input(22), "4|white"}, {input(20), "2|80"},
        {input(3), "2|4"}, {input(7), "2|215900"}, {input(6), "2|279400"},
        {alert(2), "2|4"}, {alert(4), "2|5"}, {alert(7), "2|801"}, {alert(8), "4|Toner low"},
    };
    for (int n = 1; n <= 4; ++n) {
        rows.push_back({supply(8, n), "2|100"});
        // Each supply is 10 lower than the one before. A level of 90 gives 80, 70, 60 and 50, and
        // a level of 80 gives 70, 60, 50 and 40, so all four values differ between the two
        // communities.
        rows.push_back({supply(9, n), "2|" + std::to_string(level - 10 * n)});
    }
    // Splits an OID into numbers so that the sort is numeric. Compared as text, column 13 would
    // come before column 3, which is not the order GET-NEXT follows.
    const auto parts = [](const std::string& oid) {
        std::vector<unsigned long> out;
        for (size_t at = 0; at < oid.size();) {
            const size_t dot = oid.find('.', at);
            out.push_back(std::stoul(oid.substr(at, dot == std::string::npos ? std::string::npos : dot - at)));
            at = dot == std::string::npos ? oid.size() : dot + 1;
        }
        return out;
    };
    // The rows above are listed by subject, not by OID, so they have to be sorted before they are
    // written as records.
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return parts(a.first) < parts(b.first); });
    std::string out;
    for (const auto& r : rows)
        out += r.first + "|" + r.second + "\n";
    return out;
}

snmppeers::SnmpsimAgent& StatusAgent()
{
    static snmppeers::SnmpsimAgent agent(kStatusAddress, {{"public", StatusDevice(90)}, {"altern", StatusDevice(80)}});
    return agent;
}

// A UDP relay in front of the simulator: counts the requests, records them
// when asked, and (when alternating) sends every other request to the
// other community (the community texts have the same length).
class Relay {
public:
    explicit Relay(uint16_t agentPort)
    {
        // Clients talk to the front socket and the simulator to the back one, so the two
        // directions never mix.
        m_front = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_back = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, kStatusAddress, &sa.sin_addr);
        ::bind(m_front, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        // The port was left at 0 for the bind, so the system picked a free one; getsockname tells
        // which.
        socklen_t n = sizeof sa;
        ::getsockname(m_front, reinterpret_cast<sockaddr*>(&sa), &n);
        m_port = ntohs(sa.sin_port);
        // The same address structure is reused with the agent's port. Connecting the back socket
        // lets the loop use plain send and recv, and only datagrams from the agent are delivered.
        sa.sin_port = htons(agentPort);
        ::connect(m_back, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        // Started last, when both sockets are ready and all members are initialised, since the
        // loop uses them at once.
        m_thread = std::thread([this] { Loop(); });
    }
    ~Relay()
    {
        // The loop sees the flag within one poll timeout, about 50 ms. The sockets are closed only
        // after the join, so the thread never polls a closed descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_front);
        ::close(m_back);
    }
    uint16_t Port() const { return m_port; }
    uint64_t Requests() const { return m_requests.load(); }
    void Record(bool on)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_recording = on;
    }
    std::vector<std::string> Recorded()
    {
        // A copy is returned under the lock, because the relay thread may append to the list at
        // the same time.
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_recorded;
    }
    // From now on, the requests of every other cycle go to "altern".
    void SetAlternateCommunity(bool on) { m_alternate = on; }
    // Only the parity counts: while alternating, requests go to "altern" in odd cycles and stay
    // with "public" in even ones.
    void NextCycle() { m_cycle.fetch_add(1); }

private:
    static void Swap(std::string& bytes, const char* from, const char* to)
    {
        // Overwrites the first occurrence in place. Both texts are six characters long, so the
        // length fields inside the encoded message stay correct; a text of another length would
        // break them.
        const size_t at = bytes.find(from);
        if (at != std::string::npos)
            bytes.replace(at, std::strlen(to), to);
    }
    void Loop()
    {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        char buffer[65536];
        while (!m_stop) {
            pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
            // The timeout lets the loop look at m_stop even when no traffic arrives.
            if (::poll(fds, 2, 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                // recvfrom changes the length, so it is reset before every call. Answers go to the
                // latest sender, so the relay serves one client socket at a time.
                peerLength = sizeof peer;
                const ssize_t n = ::recvfrom(m_front, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer),
                                             &peerLength);
                if (n <= 0)
                    continue;
                std::string bytes(buffer, size_t(n));
                ++m_requests;
                {
                    std::lock_guard<std::mutex> hold(m_mutex);
                    // Recorded before the swap, so the stored bytes are those the client sent.
                    if (m_recording)
                        m_recorded.push_back(bytes);
                }
                if (m_alternate && (m_cycle.load() & 1))
                    Swap(bytes, "public", "altern");
                ::send(m_back, bytes.data(), bytes.size(), 0);
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::recv(m_back, buffer, sizeof buffer, 0);
                if (n <= 0)
                    continue;
                std::string bytes(buffer, size_t(n));
                // Puts back the community the client used, so that it sees its own in the answer.
                // An answer without "altern" passes unchanged.
                Swap(bytes, "altern", "public");
                ::sendto(m_front, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
            }
        }
    }
    int m_front = -1, m_back = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_alternate{false};
    std::atomic<uint64_t> m_requests{0}, m_cycle{0};
    std::mutex m_mutex;
    // This flag and the list below are guarded by m_mutex, while the other values shared with the
    // relay thread are atomics.
    bool m_recording = false;
    std::vector<std::string> m_recorded;
};

Relay& StatusRelay()
{
    // The argument starts the agent before the relay is complete. Statics are destroyed in reverse
    // order, so at exit the relay stops before its agent does.
    static Relay relay(StatusAgent().Port());
    return relay;
}

// A colour printer of family B; its integration exposed to the bench.
class BenchStatus : public DeviceStatusSNMP {
public:
    BenchStatus() : DeviceStatusSNMP(nullptr, CKString(), CKString(u"public"), kQueryStatusFlag) {}
    // Fixed facts stand in for a lookup, as the reader is created without a queue.
    ProductFacts ReadProductFacts() override
    {
        ProductFacts facts;
        facts.controllerFamily = kWintrell;
        facts.tonerLayout = u"ColorKCMY_Order";
        facts.productId = u"DM01";
        return facts;
    }
    bool Integrate() { return UpdateDataModelWithBidiInfo(); }
};

// Overwritten by each status run, so main() prints the figure of the last one.
double g_statusRequestsPerCycle = 0;

// One cycle: the reader's reads, then (apart) the owning thread's
// integration of what they brought.
void StatusCycle(benchmark::State& state, bool changed)
{
    // Sends the reader's requests through the relay, which forwards them to the simulator; it has
    // to be in place before Initialize().
    NetioPorts::SetSnmpPortOverride(StatusRelay().Port());
    ProductStringLoader loader;
    BenchStatus reader;
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr, false, false);
    std::vector<DataSource*> sources{&reader};
    model.PopulateFromSourceData(sources, false);
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString::FromUtf8(kStatusAddress), nullptr, false);
    reader.UpdateDataModel(&model, &model, nullptr);
    StatusRelay().SetAlternateCommunity(changed);
    const std::string reads = changed ? "status cycle, changed" : "status cycle, unchanged";
    const std::string owning = changed ? "owning thread, changed" : "owning thread, unchanged";
    bool ok = true;
    // Taken after Initialize(), so requests made while setting up are not counted as part of a
    // cycle.
    const uint64_t before = StatusRelay().Requests();
    uint64_t cycles = 0;
    double reading = 0, integrate = 0;
    for (auto _ : state) {
        // Moves the parity on before each read. With changed set, supply 1 reads 80 in one cycle
        // and 70 in the next, so each integration meets new levels.
        StatusRelay().NextCycle();
        const auto start = std::chrono::steady_clock::now();
        // Update() stands on the left of && so that it runs even after an earlier failure;
        // otherwise the remaining cycles would time nothing.
        ok = reader.Update() && ok;
        const auto read = std::chrono::steady_clock::now();
        reader.Integrate();
        // The two halves are summed apart: the wait for the device goes to reading, the work on
        // the model to integrate.
        reading += std::chrono::duration<double>(read - start).count();
        integrate += std::chrono::duration<double>(std::chrono::steady_clock::now() - read).count();
        ++cycles;
    }
    StatusRelay().SetAlternateCommunity(false);
    NetioPorts::SetSnmpPortOverride(0);
    if (!ok)
        state.SkipWithError("the status reads failed");
    // Guards the divisions below. The sums become averages per cycle before they are recorded.
    if (cycles) {
        benchsupport::Record(reads.c_str(), reading / double(cycles), int64_t(cycles));
        benchsupport::Record(owning.c_str(), integrate / double(cycles), int64_t(cycles));
        g_statusRequestsPerCycle = double(StatusRelay().Requests() - before) / double(cycles);
        state.counters["requests"] = g_statusRequestsPerCycle;
    }
}
void BM_StatusCycleUnchanged(benchmark::State& state) { StatusCycle(state, false); }
void BM_StatusCycleChanged(benchmark::State& state) { StatusCycle(state, true); }
BENCHMARK(BM_StatusCycleUnchanged)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusCycleChanged)->UseRealTime()->Unit(benchmark::kMillisecond);

// The requests of one cycle as the relay saw them (GET or GET-NEXT and
// their names), re-made as net-snmp PDUs.
std::vector<netsnmp_pdu*> RecordedCycle()
{
    NetioPorts::SetSnmpPortOverride(StatusRelay().Port());
    BenchStatus reader;
    // Done before recording starts, so the list holds only what Update() sends.
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString::FromUtf8(kStatusAddress), nullptr, false);
    StatusRelay().Record(true);
    reader.Update();
    StatusRelay().Record(false);
    NetioPorts::SetSnmpPortOverride(0);
    netsnmp_session parser;
    // This session is never opened; it only tells snmp_parse how to read the bytes, which are
    // taken as SNMP version 1.
    snmp_sess_init(&parser);
    parser.version = SNMP_VERSION_1;
    std::vector<netsnmp_pdu*> out;
    // Taken by value because snmp_parse wants a buffer it may write to.
    for (std::string bytes : StatusRelay().Recorded()) {
        // Allocated with calloc because snmp_free_pdu releases it with free; the zeroes give the
        // parser an empty PDU to fill.
        netsnmp_pdu* parsed = static_cast<netsnmp_pdu*>(calloc(1, sizeof(netsnmp_pdu)));
        if (snmp_parse(nullptr, &parser, parsed, reinterpret_cast<u_char*>(bytes.data()), bytes.size()) ==
            SNMPERR_SUCCESS) {
            // Only the command and the names are carried over. Session details such as the request
            // id are left for net-snmp to assign when it sends. Bytes that do not parse add no
            // request.
            netsnmp_pdu* pdu = snmp_pdu_create(parsed->command);
            for (netsnmp_variable_list* v = parsed->variables; v; v = v->next_variable)
                snmp_add_null_var(pdu, v->name, v->name_length);
            out.push_back(pdu);
        }
        snmp_free_pdu(parsed);
    }
    return out;
}

void BM_NetSnmpStatusReads(benchmark::State& state)
{
    // Recorded on the first call, ahead of any timing, and kept for the rest of the process, so
    // every repetition sends the same requests.
    static const std::vector<netsnmp_pdu*> requests = RecordedCycle();
    if (requests.empty()) {
        state.SkipWithError("no request was recorded");
        return;
    }
    // The anchor goes through the relay as well, so the delay it adds falls on both sides of the
    // ratio.
    const std::string peer = std::string("udp:") + kStatusAddress + ":" + std::to_string(StatusRelay().Port());
    bool ok = true;
    benchsupport::Time(state, "net-snmp status reads", [&] {
        void* session = benchsupport::OpenNetSnmpSession(peer);
        for (netsnmp_pdu* request : requests) {
            netsnmp_pdu* response = nullptr;
            // Sending hands the PDU over to net-snmp, so a clone is sent and the original stays
            // usable for the next iteration. With ok on the right, every request is sent even
            // after a failure.
            ok = snmp_sess_synch_response(session, snmp_clone_pdu(request), &response) == STAT_SUCCESS && ok;
            if (response)
                snmp_free_pdu(response);
        }
        snmp_sess_close(session);
    });
    if (!ok)
        state.SkipWithError("net-snmp reads failed");
    // Shown next to the reader's own count, so that a difference in the number of requests can be
    // seen.
    state.counters["requests"] = double(requests.size());
}
BENCHMARK(BM_NetSnmpStatusReads)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    init_snmp("kovra-bench");
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // The ratios are looked up by the names under which the runs were recorded, so these strings
    // have to match those in the benchmarks exactly.
    benchsupport::PrintRatio("autoconfig", "net-snmp", 0, 1.2);
    benchsupport::PrintRatio("hand-over", "event round trip", 0, 20);
    benchsupport::PrintRatio("status cycle, unchanged", "net-snmp status reads", 0, 1.3);
    benchsupport::PrintRatio("status cycle, changed", "net-snmp status reads", 0, 1.3);
    // The owning thread's medians are in seconds and are printed in microseconds; they have no
    // anchor and no goal.
    std::printf("status cycle: %.0f requests; owning thread %.1f us unchanged, %.1f us changed\n",
                g_statusRequestsPerCycle, benchsupport::Median("owning thread, unchanged") * 1e6,
                benchsupport::Median("owning thread, changed") * 1e6);
    return 0;
}
