// Queue to ready data model: construction of the data-model manager,
// population from a data source with 22 option features (capabilities and
// standard defaults), and the validations of population, against the
// baseline of libcups2 opening a PPD with the same 22 options and 1,387
// constraints, marking its defaults and checking its conflicts. Both are
// measured in the same run, on a warm thread and on a new thread each time
// (a new thread builds its own vocabulary dictionaries first); the ratio is
// taken from the medians of the repetitions. Goal: at most 1 for the first
// model of a product; a further model of the same product on the same thread
// (its rule document already read there) at most 0.5.
//
// The model carries the same 1,387 restrictions as the PPD: its source
// imports them as an XML constraint document (one restriction relationship
// per PPD constraint pair), so the ratio covers reading the rules and
// initialising the constraint engine with them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop
#include <unistd.h>

#include "bench/bench_model_phases.h"
#include "bench/bench_support.h"
#include "modellib/constraintengine/xml/XmlDocumentCache.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

constexpr size_t kFeatures = 22;
constexpr size_t kValuesPerFeature = 6;
constexpr size_t kConstraints = 1387;
constexpr double kGoal = 1.0;
constexpr double kFurtherModelGoal = 0.5;

struct OptionFeature {
    FeatureId feature;
    std::vector<ValueId> values;
};

// 22 option features of the vocabulary at the root with at least three values each.
const std::vector<OptionFeature>& Features()
{
    static const std::vector<OptionFeature> features = [] {
        std::map<int32_t, std::vector<ValueId>> byFeature;
        for (int32_t v = VALUE_UNSPECIFIED + 1; v <= kLastGeneratedValueEnum; ++v) {
            const auto value = static_cast<tagValueEnum>(v);
            if (!ValueId::DoesValueIdExist(value))
                continue;
            const ValueId id(value);
            const FeatureIdList& owners = id.GetAssociatedFeatures();
            for (uint32_t i = 0; i < owners.GetNumberOfFeatures(); ++i)
                byFeature[owners.GetFeatureEnum(i)].push_back(id);
        }
        std::vector<OptionFeature> out;
        for (auto& [number, values] : byFeature) {
            const auto feature = static_cast<tagFeatureEnum>(number);
            if (number <= FEATURE_JOB_LEVEL || !FeatureId::DoesFeatureIdExist(feature))
                continue;
            const FeatureId id(feature);
            if (id.GetUniqueSyntax() != AttributeValueKinds::AVTE_OPTION || id.IsParentFeature() || values.size() < 3 ||
                id.GetStatusFlagEnum() == E_IS_STATUS)
                continue;
            values.resize(std::min(values.size(), kValuesPerFeature));
            out.push_back({id, values});
            if (out.size() == kFeatures)
                break;
        }
        return out;
    }();
    return features;
}

// The constraint pairs of the PPD, in its order: (feature a, value va) rules
// out (feature b, value vb).
struct Pair {
    size_t a, va, b, vb;
};

const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = [] {
        std::vector<Pair> out;
        const std::vector<OptionFeature>& features = Features();
        for (size_t a = 0; a < features.size() && out.size() < kConstraints; ++a)
            for (size_t b = 0; b < features.size() && out.size() < kConstraints; ++b)
                for (size_t va = 1; a != b && va < features[a].values.size() && out.size() < kConstraints; ++va)
                    for (size_t vb = 1; vb < features[b].values.size() && out.size() < kConstraints; ++vb)
                        out.push_back({a, va, b, vb});
        return out;
    }();
    return pairs;
}

// The pairs as an XML constraint document.
const ByteBuffer& RulesDocument()
{
    static const ByteBuffer document = [] {
        const std::vector<OptionFeature>& features = Features();
        auto keyword = [&](size_t f, size_t v, const char* test) {
            return "<attribute attribute-name=\"" + features[f].feature.GetUniqueName().ToUtf8() +
                   "\"/><operation test-value=\"" + test + "\"><value syntax=\"keyword\">" +
                   features[f].values[v].GetValueName().ToUtf8() + "</value></operation>";
        };
        std::string xml = "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n";
        for (const Pair& p : Pairs())
            xml += "<inter-attribute-relationship relationship-type=\"restriction\"><if>" +
                   keyword(p.a, p.va, "equal-to") + "</if><then>" + keyword(p.b, p.vb, "not-equal-to") +
                   "</then></inter-attribute-relationship>\n";
        xml += "</inter-attribute-relationships>\n";
        return ByteBuffer(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    }();
    return document;
}

class BenchSource : public DataSource {
public:
    explicit BenchSource(bool rules = true) : m_bRules(rules) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
        Settings& defaults = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        std::vector<FeatureId> root;
        for (const OptionFeature& f : Features())
            root.push_back(f.feature);
        capabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        for (const OptionFeature& f : Features()) {
            const FeatureIdWithContext context(f.feature);
            capabilities.AddOptionsCapability(context, f.values, false);
            defaults.SetOptionValue(context, f.values.front(), true);
        }
        if (m_bRules)
            integrator.ImportXmlConstraints(RulesDocument(), CKString(u"bench_model_ready.xml"));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_bRules;
};

// A ready model and its string loader; with `authoring`, the source's
// IntegrateSourceData adds its time there.
std::shared_ptr<DataModelManager> ReadyModel(bool rules, benchphases::Clock::duration* authoring = nullptr)
{
    struct Ready {
        ProductStringLoader loader;
        std::unique_ptr<DataModelManager> model;
    };
    auto ready = std::make_shared<Ready>();
    ready->model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"),
                                                      ready->loader, nullptr, false, false);
    BenchSource source(rules);
    std::unique_ptr<benchphases::TimedSource> timed;
    if (authoring)
        timed = std::make_unique<benchphases::TimedSource>(source, *authoring);
    std::vector<DataSource*> sources{timed ? static_cast<DataSource*>(timed.get()) : &source};
    ready->model->PopulateFromSourceData(sources, true);
    benchmark::DoNotOptimize(ready->model->GetCurrentSettingsRef().GetRootListOfAttributes().GetSize());
    return std::shared_ptr<DataModelManager>(ready, ready->model.get());
}

// Builds the ready model; answers the rule definitions its engine holds.
uint32_t BuildReadyModel(bool rules = true)
{
    const auto model = ReadyModel(rules);
    DataModelConstraintEngine* engine = model->GetConstraintEnginePtr();
    return engine ? engine->GetNumberOfConstraintDefinitions() : 0;
}

// The PPD with the same options (choices by their names) and the constraints,
// in a file of this run's own (runs beside each other never share one).
const std::string& PpdPath()
{
    static const std::string path = [] {
        std::ostringstream out;
        out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
               "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
               "*PSVersion: \"(3010.000) 0\"\n";
        const std::vector<OptionFeature>& features = Features();
        for (size_t i = 0; i < features.size(); ++i) {
            out << "*OpenUI *Opt" << i << "/Option " << i << ": PickOne\n*DefaultOpt" << i << ": V0\n";
            for (size_t v = 0; v < features[i].values.size(); ++v)
                out << "*Opt" << i << " V" << v << "/" << features[i].values[v].GetValueName().ToUtf8() << ": \"\"\n";
            out << "*CloseUI: *Opt" << i << "\n";
        }
        for (const Pair& p : Pairs())
            out << "*UIConstraints: *Opt" << p.a << " V" << p.va << " *Opt" << p.b << " V" << p.vb << "\n";
        const char* tmp = std::getenv("TMPDIR");
        return benchsupport::WriteTempFile(out.str(),
                                           std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_model_ready-XXXXXX");
    }();
    return path;
}

void OpenPpdReady()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_file_t* ppd = ppdOpenFile(PpdPath().c_str());
    if (!ppd)
        std::abort();
    ppdMarkDefaults(ppd);
    benchmark::DoNotOptimize(ppdConflicts(ppd));
    ppdClose(ppd);
#pragma GCC diagnostic pop
}

// Every run of a measurement: its iteration count and seconds per iteration.
// The repetitions share one iteration count, the largest; the shorter runs
// are Google Benchmark's own estimates and are left out of the median.
std::map<std::string, std::vector<std::pair<int64_t, double>>> g_runs;

template <class F>
void Measure(benchmark::State& state, const char* name, F f)
{
    const double seconds = benchsupport::SecondsPerIteration(state, f);
    if (state.iterations())
        g_runs[name].emplace_back(static_cast<int64_t>(state.iterations()), seconds);
}

// The first model of the product: no rule document read on the thread yet.
// The process keeps the loaded tree of a document (XmlDocumentCache), so
// this model walks that tree into rules of its own, as the first model of a
// product on any thread does once the process has read the product's file.
// The clear also empties the process's shelf of readings that ended threads
// left behind (no other thread imports while it runs), so the model cannot
// take one over.
uint32_t BuildFirstModel()
{
    XmlRuleSetCache::ForThisThread().Clear();
    return BuildReadyModel();
}

void BM_ModelReadyWarm(benchmark::State& state) { Measure(state, "model_warm", [] { BuildFirstModel(); }); }
void BM_ModelReadyFurther(benchmark::State& state)
{
    BuildReadyModel();
    Measure(state, "model_further", [] { BuildReadyModel(); });
}
// Each new thread takes over the reading the thread before it left behind.
void BM_ModelReadyNewThread(benchmark::State& state)
{
    Measure(state, "model_new_thread", [] { std::thread([] { BuildReadyModel(); }).join(); });
}
void BM_CupsPpdReady(benchmark::State& state) { Measure(state, "cups_ppd", OpenPpdReady); }
void BM_CupsPpdReadyNewThread(benchmark::State& state)
{
    Measure(state, "cups_ppd_new_thread", [] { std::thread(OpenPpdReady).join(); });
}

BENCHMARK(BM_ModelReadyWarm)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CupsPpdReady)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReadyFurther)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReadyNewThread)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CupsPpdReadyNewThread)->Repetitions(7)->Unit(benchmark::kMillisecond);

double Median(const std::vector<std::pair<int64_t, double>>& runs)
{
    int64_t iterations = 0;
    for (const auto& run : runs)
        iterations = std::max(iterations, run.first);
    std::vector<double> values;
    for (const auto& run : runs)
        if (run.first == iterations)
            values.push_back(run.second);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Report(const char* ours, const char* baseline, double goal = kGoal)
{
    const double a = Median(g_runs[ours]);
    const double b = Median(g_runs[baseline]);
    if (a <= 0 || b <= 0)
        return;
    const double ratio = a / b;
    std::printf("%s / %s: %.3f ms vs %.3f ms (medians), ratio %.2f, goal at most %.1f: %s\n", ours, baseline, a * 1e3,
                b * 1e3, ratio, goal, ratio <= goal ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    // The model's own handlers bring rules of their own besides the document's.
    const uint32_t own = BuildReadyModel(false);
    const uint32_t rules = BuildReadyModel() - own;
    std::printf("%zu option features, %zu constraints in the PPD, %u rule definitions in the model (and %u of "
                "its own)\n",
                Features().size(), Pairs().size(), rules, own);
    // A further model binds the rules the first one read.
    const uint32_t further = BuildReadyModel() - own;
    if (rules != Pairs().size() || further != rules) {
        std::fprintf(stderr, "the models hold %u and %u rules, not %zu\n", rules, further, Pairs().size());
        return 1;
    }
    if (PpdPath().empty()) {
        std::fprintf(stderr, "cannot write the PPD\n");
        return 1;
    }
    const bool ran = benchsupport::RunBenchmarks(argc, argv);
    unlink(PpdPath().c_str());
    if (!ran)
        return 1;
    Report("model_warm", "cups_ppd");
    Report("model_further", "cups_ppd", kFurtherModelGoal);
    Report("model_new_thread", "cups_ppd_new_thread");
    benchphases::Print("model_warm",
                       benchphases::Measure(7, [](benchphases::Clock::duration& authoring) {
                           XmlRuleSetCache::ForThisThread().Clear();
                           return ReadyModel(true, &authoring);
                       }),
                       7);
    // The first model of the process: the document's tree is loaded too.
    benchphases::Print("model_first_in_process",
                       benchphases::Measure(7, [](benchphases::Clock::duration& authoring) {
                           XmlRuleSetCache::ForThisThread().Clear();
                           XmlDocumentCache::ForProcess().Clear();
                           return ReadyModel(true, &authoring);
                       }),
                       7);
    benchphases::Print("model_further",
                       benchphases::Measure(7, [](benchphases::Clock::duration& authoring) {
                           return ReadyModel(true, &authoring);
                       }),
                       7);
    return 0;
}
