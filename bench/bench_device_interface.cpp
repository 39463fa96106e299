// The device interface's integration and the finisher database, each
// against a library doing the comparable work in the same run:
// - IntegrateSourceData (the driver features with their options and
//   defaults, the 36 common rules, the common rule sets) on a populated
//   model, against libcups2 ppdOpenFile + ppdMarkDefaults on a PPD with as
//   many options as the integration adds features. Goal: at most 0.25.
// - The finisher database built from the built-in document, against
//   libxml2 parsing the same document alone. Goal: at most 1.5.
// libcups2 and libxml2 are opened at run time; without one its anchor is
// skipped. Medians of the repetitions.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/FinisherDatabase.h"

using benchsupport::Keep;
using benchsupport::KeptMedian;

namespace {

constexpr double kIntegrationGoal = 0.25;
constexpr double kFinisherGoal = 1.5;
// The features the integration adds or sets (driver, identity, job
// identification, company, admin defaults): the PPD gets as many options.
constexpr int kIntegratedFeatures = 24;

void BM_IntegrateSourceData(benchmark::State& state)
{
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    const DataModelConstraintEngineFactory previous = SetDataModelConstraintEngineFactory(&sat::MakeRecordingEngine);
    {
        DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
        DeviceInterface di(CKString(u"B"), CKString(), nullptr, 0, 2, nullptr, nullptr, CKString(u"public"),
                           CKString(u"private"), false);
        std::vector<DataSource*> sources{&di};
        model.PopulateFromSourceData(sources, false);
        const double seconds = benchsupport::SecondsPerIteration(state, [&] {
            sat::RecordedRules().clear();
            di.IntegrateSourceData(model);
        });
        Keep(state, "integrate_source_data", seconds);
    }
    sat::RecordedRules().clear();
    SetDataModelConstraintEngineFactory(previous);
}
BENCHMARK(BM_IntegrateSourceData)->Repetitions(5)->ReportAggregatesOnly(true);

struct Cups {
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    void* (*ppdOpenFile)(const char*) =
        library ? reinterpret_cast<void* (*)(const char*)>(dlsym(library, "ppdOpenFile")) : nullptr;
    void (*ppdMarkDefaults)(void*) =
        library ? reinterpret_cast<void (*)(void*)>(dlsym(library, "ppdMarkDefaults")) : nullptr;
    void (*ppdClose)(void*) = library ? reinterpret_cast<void (*)(void*)>(dlsym(library, "ppdClose")) : nullptr;
    bool Usable() const { return ppdOpenFile && ppdMarkDefaults && ppdClose; }
};

std::string WritePpd()
{
    std::ostringstream out;
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
           "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*NickName: \"Bench\"\n*ShortNickName: \"Bench\"\n"
           "*PSVersion: \"(3010.000) 0\"\n";
    for (int i = 0; i < kIntegratedFeatures; ++i) {
        out << "*OpenUI *Opt" << i << "/Option " << i << ": PickOne\n*DefaultOpt" << i << ": A\n";
        for (const char* c : {"A", "B", "C"})
            out << "*Opt" << i << " " << c << "/" << c << ": \"\"\n";
        out << "*CloseUI: *Opt" << i << "\n";
    }
    for (int i = 0; i < 36; ++i)
        out << "*UIConstraints: *Opt" << (i % kIntegratedFeatures) << " B *Opt" << ((i + 1) % kIntegratedFeatures)
            << " C\n";
    return benchsupport::WriteTempFile(out.str(), "/tmp/bench-di-XXXXXX");
}

void BM_PpdOpenAndMarkDefaults(benchmark::State& state)
{
    static Cups cups;
    const std::string path = WritePpd();
    if (!cups.Usable() || path.empty()) {
        state.SkipWithError("libcups2 or the PPD is not available");
        return;
    }
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        void* ppd = cups.ppdOpenFile(path.c_str());
        cups.ppdMarkDefaults(ppd);
        cups.ppdClose(ppd);
    });
    unlink(path.c_str());
    Keep(state, "ppd_open_mark_defaults", seconds);
}
BENCHMARK(BM_PpdOpenAndMarkDefaults)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FinisherDatabase(benchmark::State& state)
{
    const char* document = FinisherDatabase::GetBuiltInDocument();
    const size_t length = std::strlen(document);
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        FinisherDatabase db;
        db.ParseandBuildFinisherDBEntries(document, length);
        benchmark::DoNotOptimize(db.getFinisherCount());
    });
    Keep(state, "finisher_database", seconds);
}
BENCHMARK(BM_FinisherDatabase)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Libxml2Parse(benchmark::State& state)
{
    static void* library = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    using Read = void* (*)(const char*, int, const char*, const char*, int);
    using Free = void (*)(void*);
    const Read readMemory = library ? reinterpret_cast<Read>(dlsym(library, "xmlReadMemory")) : nullptr;
    const Free freeDoc = library ? reinterpret_cast<Free>(dlsym(library, "xmlFreeDoc")) : nullptr;
    if (!readMemory || !freeDoc) {
        state.SkipWithError("libxml2 is not available");
        return;
    }
    const char* document = FinisherDatabase::GetBuiltInDocument();
    const int length = int(std::strlen(document));
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        void* doc = readMemory(document, length, "finisher.xml", nullptr, 0x800 /* XML_PARSE_NONET */);
        freeDoc(doc);
    });
    Keep(state, "libxml2_parse", seconds);
}
BENCHMARK(BM_Libxml2Parse)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const auto verdict = [](const char* ours, const char* anchor, double goal) {
        const double a = KeptMedian(ours), b = KeptMedian(anchor);
        if (a > 0 && b > 0)
            benchsupport::PrintVerdict(std::string(ours) + " / " + anchor, a / b, a * 1e9, b * 1e9, 0,
                                       benchsupport::Goal::AtMost, goal);
    };
    verdict("integrate_source_data", "ppd_open_mark_defaults", kIntegrationGoal);
    verdict("finisher_database", "libxml2_parse", kFinisherGoal);
    return 0;
}
