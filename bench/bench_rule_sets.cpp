// The device interface's rule sets: a family D, a family B, a production
// family and a family E printer's data model built with its common and family
// rules (the device interface integrating a product of family J, N, O or Y
// into a model with its real constraint engine), each against
// libcups reading a generated PPD with as many options and constraints and
// marking its defaults and conflicts (ppdOpenFile, ppdMarkDefaults,
// ppdConflicts); then the common rule sets alone per family, and the
// allocations one rule costs.
//
// The model rows build the first model of a product: the rule patterns the
// thread keeps (composed rule rows, read XML rule documents) are dropped
// before each build. The further-model rows build another model of the same
// product on a thread that built one already.

#include <benchmark/benchmark.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_model_phases.h"
#include "bench/bench_ppd_rules.h"
#include "bench/bench_support.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"

// ---- allocations -----------------------------------------------------------
// This program's operator new counts the allocations (malloc and free below
// it: gcc takes the pairing in inlined callers for a mismatch).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace DataModelIds;

// Counts the rules and drops them.
class CountingIntegrator : public IConstraintsIntegratorMkII {
public:
    size_t rules = 0;
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override
    {
        if (d)
            ++rules;
    }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
};

// A product data of one model with the map lines (a transient one, as the
// device interface's tests make).
bool LoadProduct(ProductData& data, const std::string& lines)
{
    const CKString folder(u"C:\\ProgramData\\bench-maps");
    std::string linux;
    if (plat::MapWindowsPath(folder.ToU16String(), linux) != 0)
        return false;
    plat::EnsureDirectory(linux, 0755);
    std::ofstream(linux + "/bench.map", std::ios::binary) << "Model: Bench Printer\n" << lines;
    ProductData::ResetProcessTablesForTests();
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    return data.UpdateRegistryMappings(folder, false) &&
           data.Initialize(nullptr, CKString(u"Bench Printer"), ProductData::eModelTypeModelNameOnly);
}

struct Environment {
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
};
Environment& Env()
{
    static Environment env;
    return env;
}

const char* const kFamilyD = "CONTROLLERFAMILY: J\nFAMPATH: RTNQ\nKCPT_SUPPORT: 1.0\nKBDS_SUPPORT: 1\n";

// A ready model of the product, built with the device interface; with
// `authoring`, the device's IntegrateSourceData adds its time there.
std::unique_ptr<DataModelManager> ReadyModel(ProductData& product, benchphases::Clock::duration* authoring = nullptr)
{
    auto model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), Env().loader,
                                                    nullptr, false, false);
    DeviceInterface device(CKString(u"Bench"), CKString(), nullptr, 0, 2, &product, nullptr, CKString(u"public"),
                           CKString(u"private"), false);
    std::unique_ptr<benchphases::TimedSource> timed;
    if (authoring)
        timed = std::make_unique<benchphases::TimedSource>(device, *authoring);
    std::vector<DataSource*> sources{timed ? static_cast<DataSource*>(timed.get()) : &device};
    model->PopulateFromSourceData(sources, true);
    return model;
}

// Drops the rule patterns this thread keeps, so that the next model is built
// as the first of its product.
void ForgetRulePatterns()
{
    RuleSets::RulePatternCache::ForThisThread().Clear();
    XmlRuleSetCache::ForThisThread().Clear();
}

// One model build (and teardown), the first of its product unless `further`;
// the number of rules its engine keeps.
size_t BuildModel(ProductData& product, bool further)
{
    if (!further)
        ForgetRulePatterns();
    const auto model = ReadyModel(product);
    return model->GetConstraintEnginePtr() ? model->GetConstraintEnginePtr()->GetNumberOfConstraintDefinitions() : 0;
}

// The build's phases apart, from seven builds after the timed runs, and the
// allocations one build and teardown make; for first and for further models.
void PrintBuildPhases(const char* label, const char* lines)
{
    ProductData product;
    if (!LoadProduct(product, lines))
        return;
    for (const bool further : {false, true}) {
        const std::string name = std::string(label) + (further ? " (further model)" : " (first model)");
        BuildModel(product, false);
        const benchphases::Phases phases = benchphases::Measure(7, [&](benchphases::Clock::duration& authoring) {
            if (!further)
                ForgetRulePatterns();
            return ReadyModel(product, &authoring);
        });
        benchphases::Print(name.c_str(), phases, 7);
        const uint64_t before = g_allocations.load();
        BuildModel(product, further);
        std::printf("%s: %llu allocations per build and teardown\n", name.c_str(),
                    static_cast<unsigned long long>(g_allocations.load() - before));
    }
}

size_t g_modelRules = 0;
size_t g_wintrellModelRules = 0;
size_t g_familyCRules = 0;
size_t g_familyERules = 0;

void ModelBuild(benchmark::State& state, const char* name, const char* lines, size_t& kept)
{
    ProductData product;
    if (!LoadProduct(product, lines)) {
        state.SkipWithError("the product data did not load");
        return;
    }
    size_t rules = 0;
    benchsupport::Time(state, name, [&] { rules = BuildModel(product, false); });
    kept = rules;
    state.counters["rules"] = static_cast<double>(rules);
}

// Another model of a product the thread built a model of.
void FurtherModelBuild(benchmark::State& state, const char* name, const char* lines)
{
    ProductData product;
    if (!LoadProduct(product, lines)) {
        state.SkipWithError("the product data did not load");
        return;
    }
    size_t rules = BuildModel(product, false);
    benchsupport::Time(state, name, [&] { rules = BuildModel(product, true); });
    state.counters["rules"] = static_cast<double>(rules);
}

void BM_FamilyDModelBuild(benchmark::State& state)
{
    ModelBuild(state, "model_build", kFamilyD, g_modelRules);
}
BENCHMARK(BM_FamilyDModelBuild)->Unit(benchmark::kMillisecond);

void BM_FamilyDFurtherModelBuild(benchmark::State& state)
{
    FurtherModelBuild(state, "further_model_build", kFamilyD);
}
BENCHMARK(BM_FamilyDFurtherModelBuild)->Unit(benchmark::kMillisecond);

// Family B's PK30 (the three common sets, its output, tray and Solvane-based
// rules, a PostScript driver's resolution rules).
const char* const kFamilyB = "CONTROLLERFAMILY: N\nFAMPATH: PK30\nKCPT_SUPPORT: 1.0\n";

void BM_FamilyBModelBuild(benchmark::State& state)
{
    ModelBuild(state, "model_build_wintrell", kFamilyB, g_wintrellModelRules);
}
BENCHMARK(BM_FamilyBModelBuild)->Unit(benchmark::kMillisecond);

void BM_FamilyBFurtherModelBuild(benchmark::State& state)
{
    FurtherModelBuild(state, "further_model_build_wintrell", kFamilyB);
}
BENCHMARK(BM_FamilyBFurtherModelBuild)->Unit(benchmark::kMillisecond);

// A production-family printer (family O) with the most family rules.
const char* const kFamilyC = "CONTROLLERFAMILY: O\nFAMPATH: TNQF\nKCPT_SUPPORT: 1.0\n";

void BM_FamilyCModelBuild(benchmark::State& state)
{
    ModelBuild(state, "model_build_lumtar", kFamilyC, g_familyCRules);
}
BENCHMARK(BM_FamilyCModelBuild)->Unit(benchmark::kMillisecond);

void BM_FamilyCFurtherModelBuild(benchmark::State& state)
{
    FurtherModelBuild(state, "further_model_build_lumtar", kFamilyC);
}
BENCHMARK(BM_FamilyCFurtherModelBuild)->Unit(benchmark::kMillisecond);

// A family E printer (HAKV: a builder of its own in every area).
const char* const kFamilyE = "CONTROLLERFAMILY: Y\nFAMPATH: HAKV\n";

void BM_FamilyEModelBuild(benchmark::State& state)
{
    ModelBuild(state, "model_build_halvorine", kFamilyE, g_familyERules);
}
BENCHMARK(BM_FamilyEModelBuild)->Unit(benchmark::kMillisecond);

void BM_FamilyEFurtherModelBuild(benchmark::State& state)
{
    FurtherModelBuild(state, "further_model_build_halvorine", kFamilyE);
}
BENCHMARK(BM_FamilyEFurtherModelBuild)->Unit(benchmark::kMillisecond);

// A PPD with one option per eight rules (six choices each) and one
// UIConstraints line per rule.
std::string WritePpd(size_t constraints)
{
    const size_t options = std::max<size_t>(8, constraints / 8);
    std::string text = benchppd::PpdPreamble();
    for (size_t f = 0; f < options; ++f) {
        const std::string name = "Opt" + std::to_string(f);
        text += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": V0\n";
        for (int v = 0; v < 6; ++v)
            text += "*" + name + " V" + std::to_string(v) + "/V" + std::to_string(v) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
    }
    for (size_t r = 0; r < constraints; ++r) {
        const size_t from = r % options;
        const size_t to = (r * 7 + 3) % options == from ? (from + 1) % options : (r * 7 + 3) % options;
        text += "*UIConstraints: *Opt" + std::to_string(from) + " V" + std::to_string(1 + r % 5) + " *Opt" +
                std::to_string(to) + " V" + std::to_string(1 + (r / 5) % 5) + "\n";
    }
    return benchsupport::WriteTempFile(text, "/tmp/kovra-bench-rules-XXXXXX");
}

void PpdOpenMarkConflicts(benchmark::State& state, const char* name, size_t rules)
{
    const std::string path = WritePpd(rules ? rules : 700);
    if (path.empty()) {
        state.SkipWithError("the generated PPD could not be written");
        return;
    }
    int conflicts = 0;
    benchsupport::Time(state, name, [&] {
        ppd_file_t* ppd = ppdOpenFile(path.c_str());
        if (!ppd)
            return;
        ppdMarkDefaults(ppd);
        conflicts += ppdConflicts(ppd);
        ppdClose(ppd);
    });
    unlink(path.c_str());
    benchmark::DoNotOptimize(conflicts);
}

void BM_PpdOpenMarkConflicts(benchmark::State& state)
{
    PpdOpenMarkConflicts(state, "ppd_open_mark_conflicts", g_modelRules);
}
void BM_PpdOpenMarkConflictsWintrell(benchmark::State& state)
{
    PpdOpenMarkConflicts(state, "ppd_open_mark_conflicts_wintrell", g_wintrellModelRules);
}
BENCHMARK(BM_PpdOpenMarkConflicts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpdOpenMarkConflictsWintrell)->Unit(benchmark::kMillisecond);

void BM_PpdOpenMarkConflictsLumtar(benchmark::State& state)
{
    PpdOpenMarkConflicts(state, "ppd_open_mark_conflicts_lumtar", g_familyCRules);
}
BENCHMARK(BM_PpdOpenMarkConflictsLumtar)->Unit(benchmark::kMillisecond);

void BM_PpdOpenMarkConflictsHalvorine(benchmark::State& state)
{
    PpdOpenMarkConflicts(state, "ppd_open_mark_conflicts_halvorine", g_familyERules);
}
BENCHMARK(BM_PpdOpenMarkConflictsHalvorine)->Unit(benchmark::kMillisecond);

// The common rule sets alone (set 1, 2, 3, KCPT and the colour dispatch), for
// a product of each family, into a counting integrator, with the interfaces of
// a model built once; after the first run the rows come from the thread's
// kept patterns, as for a further model.
struct CommonRun {
    std::unique_ptr<DataModelManager> model;
    ProductData product;
    RuleSets::CommonRuleInputs inputs;
};

std::unique_ptr<CommonRun> PrepareCommon(const std::string& lines)
{
    auto run = std::make_unique<CommonRun>();
    if (!LoadProduct(run->product, lines))
        return nullptr;
    run->model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), Env().loader,
                                                    nullptr, false, false);
    std::vector<DataSource*> none;
    run->model->PopulateFromSourceData(none, true);
    run->inputs.productData = &run->product;
    run->inputs.driverPdlFlags = RuleSets::kDriverPdlPostScript;
    run->inputs.interfaces = run->model.get();
    run->inputs.capabilities = &run->model->GetCapabilitiesIntegrator();
    return run;
}

size_t RunCommon(const RuleSets::CommonRuleInputs& inputs)
{
    CountingIntegrator counter;
    RuleSets::CommonRules::AddCommonConstraints1(counter, inputs);
    RuleSets::CommonRules::AddCommonConstraints2(counter, inputs);
    RuleSets::CommonRules::AddCommonConstraints3(counter, inputs);
    RuleSets::CommonRules::AddCommonKCPTConstraints(counter, inputs);
    RuleSets::CommonRules::AddNewColorUIConstraints(counter, inputs);
    return counter.rules;
}

void CommonRules(benchmark::State& state, const char* name, const char* lines)
{
    auto run = PrepareCommon(lines);
    if (!run) {
        state.SkipWithError("the product data did not load");
        return;
    }
    size_t rules = RunCommon(run->inputs);
    const uint64_t before = g_allocations.load();
    RunCommon(run->inputs);
    const double perRule = rules ? double(g_allocations.load() - before) / double(rules) : 0;
    benchsupport::Time(state, name, [&] { rules = RunCommon(run->inputs); });
    state.counters["rules"] = static_cast<double>(rules);
    state.counters["allocs_per_rule"] = perRule;
}

void BM_CommonRulesZandrel(benchmark::State& state)
{
    CommonRules(state, "common_rules_zandrel", "CONTROLLERFAMILY: R\nFAMPATH: XYZ1\nKCPT_SUPPORT: 1\n");
}
void BM_CommonRulesWintrell(benchmark::State& state)
{
    CommonRules(state, "common_rules_wintrell", "CONTROLLERFAMILY: N\nFAMPATH: XYZ2\nKCPT_SUPPORT: 1\n");
}
void BM_CommonRulesLumtar(benchmark::State& state)
{
    CommonRules(state, "common_rules_lumtar", "CONTROLLERFAMILY: O\nFAMPATH: XYZ3\nKCPT_SUPPORT: 1\n");
}
void BM_CommonRulesVonta(benchmark::State& state)
{
    CommonRules(state, "common_rules_vonta", kFamilyD);
}
void BM_CommonRulesHalvorine(benchmark::State& state)
{
    CommonRules(state, "common_rules_halvorine", "CONTROLLERFAMILY: Y\nFAMPATH: HJLG\nKCPT_SUPPORT: 1\n");
}
BENCHMARK(BM_CommonRulesZandrel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommonRulesWintrell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommonRulesLumtar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommonRulesVonta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommonRulesHalvorine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    PrintBuildPhases("model_build", kFamilyD);
    PrintBuildPhases("model_build_wintrell", kFamilyB);
    PrintBuildPhases("model_build_lumtar", kFamilyC);
    PrintBuildPhases("model_build_halvorine", kFamilyE);
    benchsupport::PrintRatio("model_build", "ppd_open_mark_conflicts", 0, 1.0);
    benchsupport::PrintRatio("model_build_wintrell", "ppd_open_mark_conflicts_wintrell", 0, 1.0);
    benchsupport::PrintRatio("model_build_lumtar", "ppd_open_mark_conflicts_lumtar", 0, 1.0);
    benchsupport::PrintRatio("model_build_halvorine", "ppd_open_mark_conflicts_halvorine", 0, 1.0);
    benchsupport::PrintRatio("further_model_build", "ppd_open_mark_conflicts", 0, 0.5);
    benchsupport::PrintRatio("further_model_build_wintrell", "ppd_open_mark_conflicts_wintrell", 0, 0.5);
    benchsupport::PrintRatio("further_model_build_lumtar", "ppd_open_mark_conflicts_lumtar", 0, 0.5);
    benchsupport::PrintRatio("further_model_build_halvorine", "ppd_open_mark_conflicts_halvorine", 0, 0.5);
    for (const char* family : {"zandrel", "wintrell", "lumtar", "vonta", "halvorine"}) {
        const std::string name = std::string("common_rules_") + family;
        benchsupport::PrintRatio(name + " / model_build", name, "model_build", benchsupport::Goal::None, 0, 0);
    }
    return 0;
}
