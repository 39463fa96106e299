// The device readers against their anchors, in one run:
// - auto-configuration of 40 rules (20 GETs, 20 walks of three-row tables)
//   from a loopback simulator, against net-snmp making the same reads with
//   snmp_sess_synch_response; goal: ours / net-snmp at most 1.2;
// - the hand-over of an answer (posted by another thread, integrated on the
//   owning thread through the window), against a bare plat::Event set/wait
//   round trip between the same two threads; goal: at most 20.
#include <benchmark/benchmark.h>


#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_netsnmp.h"
#include "bench/bench_support.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "netio/common/NetioPorts.h"
#define KOVRA_SNMP_TEST_DATA "/nonexistent"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/threads/Thread.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

constexpr const char* kAddress = "127.0.0.71";

std::string Rec(const std::string& oid, const std::string& v) { return oid + "|" + v + "\n"; }

// 20 scalars below .1.3.6.1.4.1.908.9.1 and 20 tables of three rows below
// .1.3.6.1.4.1.908.9.2.<t>.
std::string Device()
{
    std::string out = Rec("1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.908.2.7");
    for (int i = 1; i <= 20; ++i)
        out += Rec("1.3.6.1.4.1.908.9.1." + std::to_string(i) + ".0", "4|option-" + std::to_string(i));
    for (int t = 1; t <= 20; ++t)
        for (int r = 1; r <= 3; ++r)
            out += Rec("1.3.6.1.4.1.908.9.2." + std::to_string(t) + "." + std::to_string(r), "4|row-" + std::to_string(r));
    return out;
}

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

class BenchAutoConfig : public AutoConfig {
public:
    BenchAutoConfig() : AutoConfig(CKString(u"public")) {}
    bool LoadRuleFile(ByteBuffer& file) override
    {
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
        BenchAutoConfig reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString::FromUtf8(kAddress), nullptr, false);
        std::vector<CKString> features, values;
        reader.GetFeatureValuePairs(features, values);
        if (values.size() != 40)
            state.SkipWithError("the rules did not all answer");
    });
}
BENCHMARK(BM_AutoConfig)->UseRealTime()->Unit(benchmark::kMillisecond);

bool SynchGet(void* session, int command, const std::vector<oid>& name, std::vector<oid>* next, std::string* text)
{
    netsnmp_pdu* pdu = snmp_pdu_create(command);
    snmp_add_null_var(pdu, name.data(), name.size());
    netsnmp_pdu* response = nullptr;
    const int status = snmp_sess_synch_response(session, pdu, &response);
    bool ok = status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR && response->variables;
    if (ok) {
        if (next)
            next->assign(response->variables->name, response->variables->name + response->variables->name_length);
        if (text && response->variables->type == ASN_OCTET_STR)
            text->assign(reinterpret_cast<const char*>(response->variables->val.string), response->variables->val_len);
    }
    if (response)
        snmp_free_pdu(response);
    return ok;
}

std::vector<oid> Arcs(const std::string& text)
{
    std::vector<oid> arcs;
    size_t i = 0;
    while (i < text.size()) {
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
        SynchGet(session, SNMP_MSG_GET, Arcs("1.3.6.1.2.1.1.2.0"), nullptr, nullptr);
        for (int i = 1; i <= 20; ++i)
            answers += SynchGet(session, SNMP_MSG_GET, Arcs("1.3.6.1.4.1.908.9.1." + std::to_string(i) + ".0"),
                                nullptr, &text);
        for (int t = 1; t <= 20; ++t) {
            const std::vector<oid> table = Arcs("1.3.6.1.4.1.908.9.2." + std::to_string(t));
            std::vector<oid> current = table, next;
            while (SynchGet(session, SNMP_MSG_GETNEXT, current, &next, &text) && next.size() > table.size() &&
                   std::equal(table.begin(), table.end(), next.begin())) {
                current = next;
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
    ~CountingReader() override { ShutDownThreads(); }
    std::atomic<int> integrated{0};
    void Post() { PostMessage(kBidiMessage, 0, static_cast<intptr_t>(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA)); }

protected:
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
            while (m_go.Wait(plat::INFINITE) == plat::WAIT_OBJECT_0 && !m_stop)
                m_action();
            return 0u;
        });
    }
    ~Peer()
    {
        m_stop = true;
        m_go.Set();
    }
    void Go() { m_go.Set(); }

private:
    std::function<void()> m_action;
    plat::Event m_go{false, false};
    std::atomic<bool> m_stop{false};
    plat::Thread m_thread;
};

void BM_HandOver(benchmark::State& state)
{
    ProductStringLoader loader;
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr, false, false);
    std::vector<DataSource*> none;
    model.PopulateFromSourceData(none, false);
    CountingReader reader;
    reader.UpdateDataModel(&model, &model, nullptr);
    Peer peer([&] { reader.Post(); });
    benchsupport::Time(state, "hand-over", [&] {
        const int before = reader.integrated.load();
        peer.Go();
        while (reader.integrated.load() == before)
            reader.PumpMessages();
    });
}
BENCHMARK(BM_HandOver)->UseRealTime();

void BM_EventRoundTrip(benchmark::State& state)
{
    plat::Event done(false, false);
    Peer peer([&] { done.Set(); });
    benchsupport::Time(state, "event round trip", [&] {
        peer.Go();
        done.Wait(plat::INFINITE);
    });
}
BENCHMARK(BM_EventRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    init_snmp("kovra-bench");
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    benchsupport::PrintRatio("autoconfig", "net-snmp", 0, 1.2);
    benchsupport::PrintRatio("hand-over", "event round trip", 0, 20);
    return 0;
}
