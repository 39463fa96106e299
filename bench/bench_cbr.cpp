// Repeated imports of a device's context-based restrictions response: the
// whole of CbrServices::ImportCbrXmlData (parse, the restrictions settings,
// the list, the rule building) on one services object, as a model that
// receives the response again and again; the anchor is libxml2's own parse
// of the same bytes (xmlReadMemory), measured in the same iterations.
//
// The response holds 60 restrictions for 20 users: a tray, a colour and a
// two-sided restriction each (6 + 2 + 1 rules), 180 rules an import. The
// goal: an import with everything it builds costs at most 15 times the bare
// parse (it walks the tree into typed settings, reads 60 restrictions back
// and builds 180 rules of several conditions each).

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/cbrs/tests/cbr_standalone.h"
#include "toolbox/core/ByteBuffer.h"

using namespace DataModelIds;

namespace {

constexpr int kUsers = 20;
constexpr int kRulesPerUser = 6 + 2 + 1;

std::string Restriction(const std::string& user, const std::string& capability, const std::string& value)
{
    return "<value syntax=\"collection\"><context syntax=\"collection\">"
           "<user-name syntax=\"name\" xml:space=\"preserve\">" + user + "</user-name>"
           "<user-domain syntax=\"name\" xml:space=\"preserve\">office</user-domain>"
           "<applications syntax=\"1setOf\"></applications>"
           "<applications-all-but syntax=\"1setOf\"></applications-all-but></context>"
           "<restricted syntax=\"collection\"><" + capability + " syntax=\"1setOf\"><value syntax=\"keyword\">" +
           value + "</value></" + capability + "></restricted>"
           "<restricted-all-but syntax=\"collection\"></restricted-all-but></value>\r\n";
}

const std::string& Response()
{
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
                        "cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\">"
                        "<context-based-restrictions syntax=\"1setOf\">\r\n";
        for (int u = 0; u < kUsers; ++u) {
            const std::string user = "user" + std::to_string(u);
            t += Restriction(user, "media-supported", "tray-" + std::to_string(1 + u % 9));
            t += Restriction(user, "color-effects-type-supported", "color");
            t += Restriction(user, "sides-supported", "two-sided-long-edge");
        }
        return t + "</context-based-restrictions></GetPrintContextBasedRestrictionsResponse>";
    }();
    return text;
}

class CountingIntegrator : public IConstraintsIntegratorMkII {
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override { ++definitions; }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    int64_t definitions = 0;
};

struct Parts : cbrtest::StandaloneParts {
    CountingIntegrator integrator;
    CbrServices services{source, integrator, events, filters, policies, observers, upgrade, strings};
};

// Both in turn within each iteration, so that both see the same load.
void RepeatedImports(benchmark::State& state)
{
    static Parts parts;
    const std::string& text = Response();
    const ByteBuffer bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    double ours = 0, libxml = 0;
    const int64_t before = parts.integrator.definitions;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        parts.services.ImportCbrXmlData(bytes);
        const auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        libxml += std::chrono::duration<double>(t2 - t1).count();
    }
    if (!state.iterations())
        return;
    const int64_t perImport = (parts.integrator.definitions - before) / state.iterations();
    if (perImport != int64_t(kUsers) * kRulesPerUser)
        state.SkipWithError("unexpected number of definitions per import");
    state.counters["definitions/import"] = double(perImport);
    benchsupport::Record("cbr import", ours / double(state.iterations()), state.iterations());
    benchsupport::Record("libxml2 parse", libxml / double(state.iterations()), state.iterations());
}

BENCHMARK(RepeatedImports)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    xmlInitParser();
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    std::printf("response: %zu bytes, %d restrictions, %d definitions per import\n", Response().size(), kUsers * 3,
                kUsers * kRulesPerUser);
    std::printf("time per import (median): %.1f us\n", benchsupport::Median("cbr import") * 1e6);
    benchsupport::PrintRatio("ImportCbrXmlData / xmlReadMemory", "cbr import", "libxml2 parse",
                             benchsupport::Goal::AtMost, 15, 0);
    return 0;
}
