// The platform devmode's settings mapped through the data model: every
// applicable mirrored feature of a PostScript driver written from the model
// into the devmode, read back into the model, and the devmode's settings
// hash, against libcups parsing as many option=value pairs and marking them
// on a PPD that has those options (cupsParseOptions + cupsMarkOptions).
// Goal: at most libcups' time. Beside it, a named setting's load (the
// import of its stored settings, both validations and the notifications),
// reported against libcups marking the defaults and as many options.

#include <benchmark/benchmark.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/DevMode.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

// Builds data models over an in-memory PostScript devmode and times their work against libcups
// work of matching size. Mapping and NamedLoad each own a complete model, made on first use and
// kept until the program exits, so building one stays outside the timed lambdas. The row counts
// taken while building them decide how many options the PPD and the option strings get. The labels
// given to the timing calls come back in main, where the ratios are printed, so the two places
// must change together.
const MsDevmodeBase::DriverClasses kPostScript{msdm::kPdlPostScript, msdm::kMonochrome, msdm::kBasePScript};

// The buffer is the full-size public structure followed by 724 private bytes, all zero at first.
// The same 724 is used for the allocation, the initialisation and the private view, so a change to
// one has to reach all of them.
std::vector<uint8_t> Devmode() {
    std::vector<uint8_t> dm(plat::DevModeLayout::kFullSize + 724, 0);
    plat::DevModeView::InitializeFullSize(dm.data(), 724);
    // This view starts at the private bytes, so offset 114 counts from the end of the public
    // structure and not from the start of the buffer.
    plat::DevModeView(dm.data() + plat::DevModeLayout::kFullSize, 724).SetWord(114, 724);
    plat::DevModeView(dm.data(), dm.size()).SetShort(plat::DevModeLayout::kCopies, 2);
    return dm;
}

// Members are built in the order they are declared, whatever the constructor's list says. The root
// therefore exists before anything else, the buffer before the feature manager that receives its
// address, and the loader before the model manager that takes it. Destruction runs the other way
// round. Keep that order when adding members, and don't resize the buffer after construction.
struct Mapping {
    Mapping()
        : dm(Devmode()),
          features(nullptr,
                   std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, dm.data(), dm.size(), 1, kPostScript),
                   nullptr, nullptr),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&features};
        manager.PopulateFromSourceData(sources, false);
        // The rows are read only after the model has been populated. Rows without a model feature
        // are left out, so the count is of mirrored rows and not of all applicable ones.
        for (const MsFeatureTableRow& row : features.GetAccessor()->GetApplicableRows())
            if (row.modelFeature)
                ++mirrored;
    }
    plat::ScopedKovraRoot root;
    std::vector<uint8_t> dm;
    MsFeatureManager features;
    ProductStringLoader loader;
    DataModelManager manager;
    int mirrored = 0;
};

Mapping& Shared() {
    static Mapping m;
    return m;
}

// The mirrored features with the saved-settings store, and one named
// setting's stored bytes: every mirrored option at a value other than its
// default.
struct NamedLoad {
    NamedLoad()
        : dm(Devmode()),
          features(nullptr,
                   std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, dm.data(), dm.size(), 1, kPostScript),
                   nullptr, nullptr),
          saved(CKString(u"bench.exe"), nullptr, 1, false),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&features, &saved};
        manager.PopulateFromSourceData(sources, false);
        for (const MsFeatureTableRow& row : features.GetAccessor()->GetApplicableRows()) {
            // The order of these tests matters: the table pointer is checked before it is read,
            // and the first entry before the second. A table with a single named value followed by
            // an unnamed entry is skipped; one with two named values has its second value set and
            // adds one to the count.
            if (!row.modelFeature || !row.values || !row.values[0].displayName || !row.values[1].displayName)
                continue;
            manager.GetOptionFeature(vertical::Path({row.feature}))
                .SetValue(vertical::Value(row.values[1].modelValue), true, false);
            ++settings;
        }
        // The export comes after the loop so that the stored bytes hold the values just set.
        stored = saved.ExportDocumentSettings(SavedSettingsMgr::kSavedSettingsClass, false);
    }
    plat::ScopedKovraRoot root;
    std::vector<uint8_t> dm;
    MsFeatureManager features;
    SavedSettingsMgr saved;
    ProductStringLoader loader;
    DataModelManager manager;
    ByteBuffer stored;
    int settings = 0;
};

NamedLoad& SharedLoad() {
    static NamedLoad n;
    return n;
}

// A PPD with `count` PickOne options of four choices each.
std::string PpdPath(int count) {
    // The path is kept across calls, so the first call that yields a path fixes the number of
    // options and later counts are ignored. Both libcups benchmarks pass the mirrored count, which
    // lets either of them run first. An empty path is not kept, and the next call tries again.
    static std::string path;
    if (!path.empty())
        return path;
    std::string text =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
        "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n"
        "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Letter\n*PageRegion Letter: \"\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
        "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n";
    for (int i = 0; i < count; ++i) {
        // For i = 0 this gives an option Opt0 with the choices C0 to C3 and C0 as its default. The
        // option strings built below rely on exactly these names.
        const std::string name = "Opt" + std::to_string(i);
        text += "*OpenUI *" + name + ": PickOne\n*Default" + name + ": C0\n";
        for (int c = 0; c < 4; ++c)
            text += "*" + name + " C" + std::to_string(c) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
    }
    path = benchsupport::WriteTempFile(text, "/tmp/bench_msdevmode_XXXXXX");
    return path;
}

void BM_ModelDevmodeModel(benchmark::State& state) {
    Mapping& m = Shared();
    benchsupport::Time(state, "model -> devmode -> model + hash", [&] {
        // The write has to come first: the read that follows takes its settings from the devmode
        // this call has just filled, and the hash is computed last, over the result.
        m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kAllRows, true);
        m.features.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(m.manager, MsFeatureManager::kAllRows);
        benchmark::DoNotOptimize(m.features.ComputeDevmodeSettingsHash(nullptr));
    });
}

void BM_CupsParseAndMark(benchmark::State& state) {
    const int count = Shared().mirrored;
    ppd_file_t* ppd = ppdOpenFile(PpdPath(count).c_str());
    if (!ppd) {
        state.SkipWithError("the PPD did not open");
        return;
    }
    ppdMarkDefaults(ppd);
    std::string line;
    // Choices cycle with the index, so Opt0 to Opt5 get C0, C1, C2, C3, C0, C1. The modulus must
    // not exceed the four choices each option has in the PPD.
    for (int i = 0; i < count; ++i)
        line += "Opt" + std::to_string(i) + "=C" + std::to_string(i % 4) + " ";
    benchsupport::Time(state, "cupsParseOptions + cupsMarkOptions", [&] {
        // Starting from a null array and a count of zero makes cupsParseOptions allocate a new
        // list on every pass. It is freed inside the lambda for that reason, and the allocation
        // and release count towards the time.
        cups_option_t* options = nullptr;
        const int n = cupsParseOptions(line.c_str(), 0, &options);
        benchmark::DoNotOptimize(cupsMarkOptions(ppd, n, options));
        cupsFreeOptions(n, options);
    });
    ppdClose(ppd);
}

void BM_NamedSettingLoad(benchmark::State& state) {
    NamedLoad& n = SharedLoad();
    benchsupport::Time(state, "named setting load", [&] {
        benchmark::DoNotOptimize(n.saved.LoadRequestedSetting(SavedSettingsMgr::kSavedSettingsClass, n.stored));
    });
}

void BM_CupsMarkDefaultsAndOptions(benchmark::State& state) {
    const int count = SharedLoad().settings;
    // The PPD is sized by all mirrored rows, while the string below names only as many options as
    // were set. A row counted there must be mirrored and also have two named values.
    ppd_file_t* ppd = ppdOpenFile(PpdPath(Shared().mirrored).c_str());
    if (!ppd) {
        state.SkipWithError("the PPD did not open");
        return;
    }
    std::string line;
    for (int i = 0; i < count; ++i)
        line += "Opt" + std::to_string(i) + "=C1 ";
    cups_option_t* options = nullptr;
    const int n = cupsParseOptions(line.c_str(), 0, &options);
    benchsupport::Time(state, "ppdMarkDefaults + cupsMarkOptions", [&] {
        // Resetting to the defaults belongs in the timed step. Every option asks for C1 while its
        // default is C0, so each pass has to change the marks again; without the reset, later
        // passes would find C1 already marked. Parsing is done once beforehand and is not measured
        // here.
        ppdMarkDefaults(ppd);
        benchmark::DoNotOptimize(cupsMarkOptions(ppd, n, options));
    });
    cupsFreeOptions(n, options);
    ppdClose(ppd);
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::g_program = "bench_msdevmode";
    benchmark::RegisterBenchmark("BM_ModelDevmodeModel", BM_ModelDevmodeModel);
    benchmark::RegisterBenchmark("BM_CupsParseAndMark", BM_CupsParseAndMark);
    benchmark::RegisterBenchmark("BM_NamedSettingLoad", BM_NamedSettingLoad);
    benchmark::RegisterBenchmark("BM_CupsMarkDefaultsAndOptions", BM_CupsMarkDefaultsAndOptions);
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    std::printf("mirrored features mapped: %d\n", Shared().mirrored);
    benchsupport::PrintRatio("model -> devmode -> model + hash", "cupsParseOptions + cupsMarkOptions", 1, 1.0);
    std::printf("named setting: %d settings, %zu stored bytes\n", SharedLoad().settings, SharedLoad().stored.size());
    benchsupport::PrintRatio("named setting load", "ppdMarkDefaults + cupsMarkOptions", 1, 0);
    // The zero is ignored if a benchmark has already made the PPD. If a filter left both libcups
    // benchmarks out, this call writes a PPD without the numbered options and the next line
    // removes it.
    if (!PpdPath(0).empty())
        std::remove(PpdPath(0).c_str());
    return 0;
}
