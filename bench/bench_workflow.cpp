// The workflow library: writing a data model's settings into the devmode
// against libcups parsing and marking as many option=value pairs on a PPD
// that has them (goal <= 3x), and building the demo queue's model at level
// 1 against level 3 (goal: level 1 takes at most half the time).

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_cups_options.h"
#include "bench/bench_demo_queue.h"
#include "bench/bench_support.h"
#include "complugins/DataSourceProvider.h"
#include "complugins/KDevmode.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "workflow/traditional/TraditionalWorkflow.h"

namespace {

class NoSources : public DataSourceProvider {
public:
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&) override {}
};

NoSources g_provider;

constexpr char16_t kDemoQueue[] = u"Kovra Demo Printer";
plat::PrinterHandle g_demoQueue = nullptr;

// The workflow's model (no printer: no device is asked).
TraditionalWorkflow& Workflow() {
    static TraditionalWorkflow* workflow = [] {
        auto* wf = new TraditionalWorkflow(&g_provider);
        wf->InstantiateDatamodel(1, 0);
        return wf;
    }();
    return *workflow;
}

// The number of settings the devmode export writes.
size_t SettingsCount() {
    return Workflow()
        .GetDataModel()
        ->GetFeatureServices()
        .GetAttributeBytesListTranslator(DataModelIds::FPE_DEVMODE_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                                         DataModelIds::IOEFE_INCLUSIVE)
        ->ExportSettings()
        .GetNumberOfAttributeBytes();
}

std::string g_ppd;
std::string g_options;

void MakePpd(size_t count) {
    g_ppd = benchsupport::WriteTempFile(benchsupport::OptionsPpdText(count, g_options), "/tmp/bench_workflow_XXXXXX");
}

void BM_UpdateDevmode(benchmark::State& state) {
    TraditionalWorkflow& wf = Workflow();
    benchsupport::Time(state, "update_devmode", [&wf] { benchmark::DoNotOptimize(wf.UpdateDevmodeWithDataModelData()); });
}

void BM_CupsParseAndMark(benchmark::State& state) {
    benchsupport::TimeCupsParseAndMark(state, "cups_parse_mark", g_ppd, g_options);
}

// A devmode of the demo queue's core driver (its 564-byte private part),
// then the plug-in's block.
std::vector<uint8_t> DemoDevmode() {
    constexpr uint16_t kCorePart = 564;
    std::vector<uint8_t> dm(plat::DevModeLayout::kFullSize + kCorePart + KDevmode::kBlockSize, 0);
    plat::DevModeView::InitializeFullSize(dm.data(), static_cast<uint16_t>(kCorePart + KDevmode::kBlockSize));
    plat::DevModeView(dm.data() + plat::DevModeLayout::kFullSize, kCorePart).SetWord(8, kCorePart);
    KDevmode::ClearOemDevmode(dm.data() + plat::DevModeLayout::kFullSize + kCorePart);
    return dm;
}

bool g_configured = false;

// The demo queue's model as the plug-in builds it for a document: its
// data-source provider with the vertical features, the queue's device
// interface and the workflow's own sources.
void Instantiate(benchmark::State& state, const char* name, int32_t level) {
    const std::vector<uint8_t> devmode = DemoDevmode();
    benchsupport::Time(state, name, [level, &devmode] {
        std::vector<uint8_t> dm = devmode;
        WorkflowObjectWithReusableDataModel object(g_demoQueue);
        object.LoadWorkflowForPrinter(g_demoQueue);
        object.InitializeForPrinter(2, g_demoQueue, dm.data(), dm.size(), false);
        object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
            g_demoQueue, level, dm.data(), dm.size(), object.GetProvider().GetApplicationFeatureServices(), false);
        g_configured = g_configured || object.GetProvider().WasConfigured();
        benchmark::DoNotOptimize(object.GetWorkflowPtr());
    });
}

void BM_InstantiateLevel1(benchmark::State& state) { Instantiate(state, "instantiate_level1", 1); }
void BM_InstantiateLevel3(benchmark::State& state) { Instantiate(state, "instantiate_level3", 3); }

BENCHMARK(BM_UpdateDevmode)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CupsParseAndMark)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateLevel1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiateLevel3)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::g_program = "bench_workflow";
    if (!benchsupport::EnsureDemoQueue(kDemoQueue) || plat::OpenPrinter(kDemoQueue, &g_demoQueue) != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "bench_workflow: the demo queue could not be made\n");
        return 1;
    }
    if (!WorkflowObjectWithReusableDataModel(g_demoQueue).LoadWorkflowForPrinter(g_demoQueue)) {
        std::fprintf(stderr, "bench_workflow: the demo queue's workflow library does not load\n");
        return 1;
    }
    const size_t settings = SettingsCount();
    MakePpd(settings);
    std::printf("%zu settings in the devmode export; a PPD of as many options\n", settings);
    if (g_ppd.empty() || !benchsupport::RunBenchmarks(argc, argv))
        return 1;
    benchsupport::PrintRatio("update_devmode", "cups_parse_mark", 0, 3.0);
    benchsupport::PrintRatio("instantiate_level1", "instantiate_level3", 0, 0.5);
    if (g_configured)
        std::printf("note: the demo queue has common configuration settings: every build ran at level 3\n");
    std::remove(g_ppd.c_str());
    plat::ClosePrinter(g_demoQueue);
    return 0;
}
