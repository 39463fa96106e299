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

#include "bench/bench_model_phases.h"
#include "bench/bench_ppd_rules.h"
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

using namespace benchppd;
using benchsupport::Keep;
using benchsupport::KeptMedian;

// Measures one option change made through a DataModelManager, with and without constraint
// definitions, the same change through the PPD calls, and the building of the model itself.
// RulesSource feeds features, values and rules to the manager that HostModel owns, and OneChange
// steps through the shared change table on that manager. Results are kept in seconds under string
// names by Keep, and main reads them back with KeptMedian after the run, so a name must be spelled
// the same in both places.
constexpr double kGoal = 0.1;

// The first `count` top-level option features of the vocabulary.
std::vector<FeatureId> FindOptionFeatures(size_t count)
{
    // Goes up through the feature numbers and stops once count features are found, so the result
    // is in ascending order. It comes back shorter than count when the numbers run out, which
    // OneChange checks for.
    std::vector<FeatureId> out;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        // A number for which the constructor or one of the queries throws is passed over, so a gap
        // in the numbering does not end the scan.
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            // The source addresses each feature by a context that holds it alone, hence no parent
            // features and no members of media collections.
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
    // Runs parallel to values: values[i][k] is value k of features[i]. The rules and the changes
    // refer to both by these indices, so neither list may be reordered on its own.
    std::vector<FeatureId> features;
    std::vector<std::vector<ValueId>> values;
    // Read during population, so it has to be set before HostModel::Build.
    bool withRules = true;

    RulesSource() : features(FindOptionFeatures(kFeatures)) {}

    // Declares the features first, then the values and the standard default of each one, and adds
    // the rules last, because they are built from the value ids collected on the way.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        // Starts afresh, so that a second population does not append further rows behind the old
        // ones.
        values.clear();
        for (const FeatureId& f : features) {
            std::vector<ValueId> v;
            for (int k = 0; k < kValues; ++k) {
                // The suffix is the single character '0' + k, so k = 3 gives kovra-v3. It stays a
                // digit only while kValues is at most 10.
                const std::u16string name = u"kovra-v" + std::u16string(1, static_cast<char16_t>(u'0' + k));
                v.push_back(caps.GetValueIdForStringValue(f, CKString(name.c_str())));
            }
            caps.AddOptionsCapability(FeatureIdWithContext(f), v, false);
            // Value 0 of each feature is its default, so kValues must be at least 1.
            standard.SetOptionValue(FeatureIdWithContext(f), v[0], true);
            values.push_back(v);
        }
        // The return comes after values is filled, because OneChange takes its values from there
        // in the run without rules too.
        if (!withRules)
            return;
        using O = ConstraintMkIIOptions;
        IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
        for (const Rule& r : MakeRules()) {
            const FeatureId& from = features[static_cast<size_t>(r.from)];
            const FeatureId& to = features[static_cast<size_t>(r.to)];
            // Pairs an equality on one feature with an inequality on another. A rule with from 2,
            // fromValue 1, to 5 and toValue 3 joins "features[2] equals values[2][1]" to
            // "features[5] differs from values[5][3]".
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

// The manager is given the loader and the source by reference or pointer. It is declared last and
// therefore destroyed first, while both still exist.
struct HostModel {
    ProductStringLoader loader;
    RulesSource source;
    std::unique_ptr<DataModelManager> manager;

    // With `authoring`, the source's IntegrateSourceData adds its time there.
    void Build(benchphases::Clock::duration* authoring = nullptr)
    {
        manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"), loader,
                                                     nullptr, false, false);
        // Declared at this level so that the wrapper lives past the population call that uses it.
        std::unique_ptr<benchphases::TimedSource> timed;
        if (authoring)
            timed = std::make_unique<benchphases::TimedSource>(source, *authoring);
        // The cast gives the conditional a common type, since pointers to two different source
        // classes do not convert to each other.
        std::vector<DataSource*> sources{timed ? static_cast<DataSource*>(timed.get()) : &source};
        // The false leaves out the manager's feature handlers, so the figures cover the model and
        // its engine alone.
        manager->PopulateFromSourceData(sources, false);
    }
};

// The same change, with or without the rules (and so the engine).
void OneChange(benchmark::State& state, bool withRules, const char* name)
{
    HostModel m;
    m.source.withRules = withRules;
    // Rules and changes index up to kFeatures - 1, so a short list must be caught before Build
    // runs the source.
    if (m.source.features.size() != static_cast<size_t>(kFeatures)) {
        state.SkipWithError("not enough option features in the vocabulary");
        return;
    }
    m.Build();
    const auto changes = MakeChanges();
    size_t i = 0;
    // Only the lookup of the feature and SetValue are timed with the step through the table; the
    // model and the table are made beforehand. The index lives outside the lambda, so each call
    // goes on where the last one stopped.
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
        // Only Build is added to the total. Making the HostModel, which scans the vocabulary, lies
        // before the first clock reading, so the kept figure is not the time the benchmark table
        // shows.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    // Without iterations the figure is 0, and main then prints no line for it.
    Keep(state, "host_build_model", state.iterations() ? total / double(state.iterations()) : 0);
}
BENCHMARK(BM_HostBuildModel)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(3);

// ---- the PPD API -------------------------------------------------------------------

void BM_PpdOneChange(benchmark::State& state)
{
    PpdOneChange(state, "/tmp/kovra-bench-host-XXXXXX");
}
BENCHMARK(BM_PpdOneChange)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = KeptMedian("host_one_change");
    const double anchor = KeptMedian("ppd_one_change");
    // Needs both figures, which also keeps the divisor above zero. For example, 4 us against 80 us
    // gives 0.050 and "met", while 10 us against 80 us gives 0.125 and "missed".
    if (ours > 0 && anchor > 0) {
        const double ratio = ours / anchor;
        std::printf("one setting change through a data model, %d restrictions over %d options: model %.1f us, "
                    "PPD API %.1f us; ratio %.3f, goal at most %.1f: %s\n",
                    kRules, kFeatures, ours * 1e6, anchor * 1e6, ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    }
    const double plain = KeptMedian("model_one_change_without_rules");
    if (plain > 0)
        std::printf("the same change in the model without rules (no engine): %.1f us\n", plain * 1e6);
    const double build = KeptMedian("host_build_model");
    if (build > 0)
        std::printf("data model with %d definitions built and its engine initialised: %.2f ms\n", kRules,
                    build * 1e3);
    benchphases::Print("host_build_model",
                       benchphases::Measure(7,
                                            [](benchphases::Clock::duration& authoring) {
                                                auto m = std::make_shared<HostModel>();
                                                m->Build(&authoring);
                                                // Shares ownership of the whole HostModel while
                                                // pointing at its manager, so the loader and the
                                                // source last as long as the caller holds the
                                                // result.
                                                return std::shared_ptr<DataModelManager>(m, m->manager.get());
                                            }),
                       7);
    return 0;
}
