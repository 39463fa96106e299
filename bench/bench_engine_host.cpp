// One setting change through a real data model (feature handle, its
// transaction, the engine host's notification cycle and the full constraint
// run) on a model of 1,387 restrictions over 22 option features, against the
// same change in libcups's PPD API (ppdMarkOption, ppdConflicts,
// cupsResolveConflicts, cupsMarkOptions) on a PPD with the same options and
// constraints. Both come from one generated table. Also the time to build
// the model (population with the engine's initialisation).
//
// Each measurement runs five repetitions; the ratio is taken from the
// medians. Goal: ours at most 0.1 of the PPD API's time.

#include <benchmark/benchmark.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

constexpr int kFeatures = 22;
constexpr int kValues = 6;
constexpr int kRules = 1387;
constexpr double kGoal = 0.1;

// One generated rule: when option `from` is `fromValue`, option `to` must
// not be `toValue` (a PPD UIConstraints pair).
struct Rule {
    int from, fromValue, to, toValue;
};

std::vector<Rule> MakeRules()
{
    std::vector<Rule> rules;
    std::set<std::tuple<int, int, int, int>> seen;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    while (static_cast<int>(rules.size()) < kRules) {
        const int from = static_cast<int>(next() % kFeatures);
        int to = static_cast<int>(next() % (kFeatures - 1));
        if (to >= from)
            ++to;
        // Value 0 is never constrained: every option keeps a free default.
        const int fromValue = 1 + static_cast<int>(next() % (kValues - 1));
        const int toValue = 1 + static_cast<int>(next() % (kValues - 1));
        // One direction per pair of options, so that the rules do not chase each other.
        if (from > to)
            continue;
        if (seen.insert({from, fromValue, to, toValue}).second)
            rules.push_back({from, fromValue, to, toValue});
    }
    return rules;
}

// The changes measured, round-robin: option i to value v.
std::vector<std::pair<int, int>> MakeChanges()
{
    std::vector<std::pair<int, int>> changes;
    for (int i = 0; i < 64; ++i)
        changes.emplace_back((i * 7) % kFeatures, 1 + (i * 5) % (kValues - 1));
    return changes;
}

std::map<std::string, std::vector<double>> g_medians;

void Keep(benchmark::State& state, const char* name, double seconds)
{
    if (state.iterations())
        g_medians[name].push_back(seconds);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The first `count` top-level option features of the vocabulary.
std::vector<FeatureId> FindOptionFeatures(size_t count)
{
    std::vector<FeatureId> out;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            if (id.GetUniqueSyntax() == AVK::AVTE_OPTION && id.GetSyntax() == AVK::AVTE_OPTION &&
                !id.IsParentFeature() && !FeatureId::IsMediaCollectionMember(static_cast<tagFeatureEnum>(f)))
                out.push_back(id);
        } catch (...) {
        }
    }
    return out;
}

// ---- ours: a data model whose source brings the options and the rules --------------

class RulesSource : public DataSource {
public:
    std::vector<FeatureId> features;
    std::vector<std::vector<ValueId>> values;
    bool withRules = true;

    RulesSource() : features(FindOptionFeatures(kFeatures)) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        values.clear();
        for (const FeatureId& f : features) {
            std::vector<ValueId> v;
            for (int k = 0; k < kValues; ++k) {
                const std::u16string name = u"kovra-v" + std::u16string(1, static_cast<char16_t>(u'0' + k));
                v.push_back(caps.GetValueIdForStringValue(f, CKString(name.c_str())));
            }
            caps.AddOptionsCapability(FeatureIdWithContext(f), v, false);
            standard.SetOptionValue(FeatureIdWithContext(f), v[0], true);
            values.push_back(v);
        }
        if (!withRules)
            return;
        using O = ConstraintMkIIOptions;
        IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
        for (const Rule& r : MakeRules()) {
            const FeatureId& from = features[static_cast<size_t>(r.from)];
            const FeatureId& to = features[static_cast<size_t>(r.to)];
            rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(ConstrainableFeature(from), EQUAL_TO,
                          values[static_cast<size_t>(r.from)][static_cast<size_t>(r.fromValue)]),
                Condition(ConstrainableFeature(to), NOT_EQUAL_TO,
                          values[static_cast<size_t>(r.to)][static_cast<size_t>(r.toValue)]),
                O(O::CT_INTERATTRIBUTE_RESTRICTION))));
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

struct HostModel {
    ProductStringLoader loader;
    RulesSource source;
    std::unique_ptr<DataModelManager> manager;

    void Build()
    {
        manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"), loader,
                                                     nullptr, false, false);
        std::vector<DataSource*> sources{&source};
        manager->PopulateFromSourceData(sources, false);
    }
};

// The same change, with or without the rules (and so the engine).
void OneChange(benchmark::State& state, bool withRules, const char* name)
{
    HostModel m;
    m.source.withRules = withRules;
    if (m.source.features.size() != static_cast<size_t>(kFeatures)) {
        state.SkipWithError("not enough option features in the vocabulary");
        return;
    }
    m.Build();
    const auto changes = MakeChanges();
    size_t i = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        const auto& [f, v] = changes[i];
        m.manager->GetOptionFeature(FeatureIdWithContext(m.source.features[static_cast<size_t>(f)]))
            .SetValue(m.source.values[static_cast<size_t>(f)][static_cast<size_t>(v)]);
        if (++i == changes.size())
            i = 0;
    });
    Keep(state, name, seconds);
}

void BM_HostOneChange(benchmark::State& state)
{
    OneChange(state, true, "host_one_change");
}
BENCHMARK(BM_HostOneChange)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ModelOneChangeWithoutRules(benchmark::State& state)
{
    OneChange(state, false, "model_one_change_without_rules");
}
BENCHMARK(BM_ModelOneChangeWithoutRules)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HostBuildModel(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        auto m = std::make_unique<HostModel>();
        const auto begin = std::chrono::steady_clock::now();
        m->Build();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    Keep(state, "host_build_model", state.iterations() ? total / double(state.iterations()) : 0);
}
BENCHMARK(BM_HostBuildModel)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(3);

// ---- the PPD API -------------------------------------------------------------------

std::string WritePpd()
{
    std::string text =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
        "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n";
    for (int f = 0; f < kFeatures; ++f) {
        const std::string name = "Opt" + std::to_string(f);
        text += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": V0\n";
        for (int v = 0; v < kValues; ++v)
            text += "*" + name + " V" + std::to_string(v) + "/V" + std::to_string(v) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
    }
    for (const Rule& r : MakeRules()) {
        const std::string a = "*Opt" + std::to_string(r.from) + " V" + std::to_string(r.fromValue);
        const std::string b = "*Opt" + std::to_string(r.to) + " V" + std::to_string(r.toValue);
        text += "*UIConstraints: " + a + " " + b + "\n*UIConstraints: " + b + " " + a + "\n";
    }
    char path[] = "/tmp/kovra-bench-host-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    close(fd);
    std::ofstream(path) << text;
    return path;
}

void BM_PpdOneChange(benchmark::State& state)
{
    const std::string path = WritePpd();
    ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
    if (!path.empty())
        unlink(path.c_str());
    if (!ppd) {
        state.SkipWithError("the generated PPD did not load");
        return;
    }
    ppdMarkDefaults(ppd);
    const auto changes = MakeChanges();
    size_t i = 0;
    int conflicts = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        const auto& [f, v] = changes[i];
        const std::string option = "Opt" + std::to_string(f);
        const std::string choice = "V" + std::to_string(v);
        ppdMarkOption(ppd, option.c_str(), choice.c_str());
        conflicts += ppdConflicts(ppd);
        cups_option_t* options = nullptr;
        int count = 0;
        cupsResolveConflicts(ppd, option.c_str(), choice.c_str(), &count, &options);
        cupsMarkOptions(ppd, count, options);
        cupsFreeOptions(count, options);
        if (++i == changes.size())
            i = 0;
    });
    benchmark::DoNotOptimize(conflicts);
    ppdClose(ppd);
    Keep(state, "ppd_one_change", seconds);
}
BENCHMARK(BM_PpdOneChange)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = Median(g_medians["host_one_change"]);
    const double anchor = Median(g_medians["ppd_one_change"]);
    if (ours > 0 && anchor > 0) {
        const double ratio = ours / anchor;
        std::printf("one setting change through a data model, %d restrictions over %d options: model %.1f us, "
                    "PPD API %.1f us; ratio %.3f, goal at most %.1f: %s\n",
                    kRules, kFeatures, ours * 1e6, anchor * 1e6, ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    }
    const double plain = Median(g_medians["model_one_change_without_rules"]);
    if (plain > 0)
        std::printf("the same change in the model without rules (no engine): %.1f us\n", plain * 1e6);
    const double build = Median(g_medians["host_build_model"]);
    if (build > 0)
        std::printf("data model with %d definitions built and its engine initialised: %.2f ms\n", kRules,
                    build * 1e3);
    return 0;
}
