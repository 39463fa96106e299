// One "media" change through the media coherence handlers (media name,
// coating, description, imported tickets, page size, scale, custom-size
// units, job-level size) on a model whose media collections include the
// job, effective, application, cover, insert and page-override contexts,
// against libcups2 marking one PageSize choice and resolving conflicts on a
// PPD with as many page sizes as our model's size option offers. libcups2
// is opened at run time; without it the anchor is skipped. Medians of the
// repetitions. Goal: ours at most three times the PPD API's time (a
// quarter is below the cost of one store write). The phases are timed as
// variants of the model: the store alone, the media-name handler alone, all
// handlers.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/handlers/ClearMediaNameIfMediaColAttributeChangedHandler.h"
#include "modellib/datamodel/handlers/CustomSizeDimensionsDefaultHandler.h"
#include "modellib/datamodel/handlers/JobLevelMediaSizeHandler.h"
#include "modellib/datamodel/handlers/KpifImportedMediaColHandler.h"
#include "modellib/datamodel/handlers/MediaCoatingChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/ProcessPageSizeChangeHandler.h"
#include "modellib/datamodel/handlers/UpdateScaleValueHandler.h"
#include "modellib/datamodel/handlers/tests/test_coh_model.h"

using namespace coh_test;

namespace {

constexpr double kGoal = 3.0;
using benchsupport::Keep;
using benchsupport::KeptMedian;

const std::vector<const char16_t*>& Sizes()
{
    static const std::vector<const char16_t*> sizes = {u"na-letter", u"iso-a4",  u"iso-a3",   u"iso-a5",
                                                       u"ledger",    u"na-legal", u"iso-b5",  u"Mixed_Sizes",
                                                       u"KovraCustom"};
    return sizes;
}

enum class Handlers { None, MediaNameOnly, All };

// One change, kept out of line so that a profiler can count it alone.
__attribute__((noinline)) void ChangeMedia(FeatureServices& fs, const FeatureIdWithContext& media,
                                           const ValueId& value)
{
    fs.GetOptionFeature(media).SetValue(value, true, false);
}

void OneMediaChange(benchmark::State& state, Handlers handlers, const char* name)
{
    plat::ScopedKovraRoot root;
    DeviceSource device;
    device.jobSizes = Sizes();
    device.more = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        for (int x : {FEATURE_COVER_BACK, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES}) {
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(x), true);
            caps.AddListOfFeaturesSupportedCapability(
                Path({x}),
                std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL), Feat(FEATURE_MEDIA),
                                       Feat(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME), Feat(FEATURE_KDRV_USE_MEDIA_BY_NAME)},
                true);
            DeviceSource::Members(caps, Path({x}), true);
        }
    };
    Model m(device, [handlers](ApplicationFeatureServicesBase* a) {
        if (handlers == Handlers::None)
            return std::vector<std::shared_ptr<DataSource>>{};
        if (handlers == Handlers::MediaNameOnly)
            return std::vector<std::shared_ptr<DataSource>>{CreateMediaNameChangedSettingsHandler()};
        return std::vector<std::shared_ptr<DataSource>>{
            CreateMediaNameChangedSettingsHandler(),          CreateMediaCoatingChangedSettingsHandler(),
            CreateClearMediaNameIfMediaColAttributeChangedHandler(), CreateKpifImportedMediaColHandler(),
            CreateProcessPageSizeChangeHandler(a),            CreateUpdateScaleValueHandler(a),
            CreateCustomSizeDimensionsDefaultHandler(a),      CreateJobLevelMediaSizeHandler()};
    });
    FeatureServices& fs = m.Fs();
    const FeatureIdWithContext media = Path({FEATURE_MEDIA});
    const ValueId values[2] = {device.mediaA, device.mediaB};
    const double seconds = benchsupport::SecondsPerIteration(state, [&, i = 0]() mutable {
        ChangeMedia(fs, media, values[i]);
        i ^= 1;
    });
    Keep(state, name, seconds);
}
void BM_HandlersOneMediaChange(benchmark::State& state)
{
    OneMediaChange(state, Handlers::All, "handlers_one_media_change");
}
BENCHMARK(BM_HandlersOneMediaChange)->Repetitions(5)->ReportAggregatesOnly(true);
// The same change with the media-name handler alone (the first handler the
// change wakes).
void BM_MediaNameHandlerOneMediaChange(benchmark::State& state)
{
    OneMediaChange(state, Handlers::MediaNameOnly, "media_name_handler_one_media_change");
}
BENCHMARK(BM_MediaNameHandlerOneMediaChange)->Repetitions(5)->ReportAggregatesOnly(true);
// The same change on the same model without the handlers: the store and
// notification road's own share.
void BM_StoreOneMediaChange(benchmark::State& state)
{
    OneMediaChange(state, Handlers::None, "store_one_media_change");
}
BENCHMARK(BM_StoreOneMediaChange)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- the anchor: libcups2's PPD API, opened at run time ----------------------------

struct Cups {
    void* library = nullptr;
    void* (*ppdOpenFile)(const char*) = nullptr;
    void (*ppdMarkDefaults)(void*) = nullptr;
    int (*ppdMarkOption)(void*, const char*, const char*) = nullptr;
    int (*cupsResolveConflicts)(void*, const char*, const char*, int*, void**) = nullptr;
    void (*cupsFreeOptions)(int, void*) = nullptr;
    void (*ppdClose)(void*) = nullptr;

    Cups()
    {
        library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        ppdOpenFile = reinterpret_cast<decltype(ppdOpenFile)>(dlsym(library, "ppdOpenFile"));
        ppdMarkDefaults = reinterpret_cast<decltype(ppdMarkDefaults)>(dlsym(library, "ppdMarkDefaults"));
        ppdMarkOption = reinterpret_cast<decltype(ppdMarkOption)>(dlsym(library, "ppdMarkOption"));
        cupsResolveConflicts = reinterpret_cast<decltype(cupsResolveConflicts)>(dlsym(library, "cupsResolveConflicts"));
        cupsFreeOptions = reinterpret_cast<decltype(cupsFreeOptions)>(dlsym(library, "cupsFreeOptions"));
        ppdClose = reinterpret_cast<decltype(ppdClose)>(dlsym(library, "ppdClose"));
    }
    bool Usable() const
    {
        return ppdOpenFile && ppdMarkDefaults && ppdMarkOption && cupsResolveConflicts && cupsFreeOptions && ppdClose;
    }
};

// A PPD with as many page sizes as the model's size option.
std::string WritePpd()
{
    std::ostringstream out;
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
           "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*NickName: \"Bench\"\n*ShortNickName: \"Bench\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Size0\n";
    for (size_t i = 0; i < Sizes().size(); ++i)
        out << "*PageSize Size" << i << "/Size " << i << ": \"<</PageSize[" << 500 + i << " 700]>>setpagedevice\"\n";
    out << "*CloseUI: *PageSize\n*OpenUI *MediaType/Media Type: PickOne\n*DefaultMediaType: Plain\n"
           "*MediaType Plain/Plain: \"\"\n*MediaType Heavy/Heavy: \"\"\n*CloseUI: *MediaType\n"
           "*UIConstraints: *PageSize Size1 *MediaType Heavy\n*UIConstraints: *MediaType Heavy *PageSize Size1\n";
    return benchsupport::WriteTempFile(out.str(), "/tmp/bench-media-XXXXXX");
}

void BM_PpdOneMediaChange(benchmark::State& state)
{
    static Cups cups;
    const std::string path = WritePpd();
    void* ppd = cups.Usable() && !path.empty() ? cups.ppdOpenFile(path.c_str()) : nullptr;
    if (!path.empty())
        unlink(path.c_str());
    if (!ppd) {
        state.SkipWithError("libcups2 or the PPD is not available");
        return;
    }
    cups.ppdMarkDefaults(ppd);
    std::vector<std::string> choices;
    for (size_t i = 0; i < Sizes().size(); ++i)
        choices.push_back("Size" + std::to_string(i));
    const double seconds = benchsupport::SecondsPerIteration(state, [&, i = size_t(0)]() mutable {
        cups.ppdMarkOption(ppd, "PageSize", choices[i].c_str());
        int count = 0;
        void* options = nullptr;
        cups.cupsResolveConflicts(ppd, "PageSize", choices[i].c_str(), &count, &options);
        cups.cupsFreeOptions(count, options);
        i = (i + 1) % choices.size();
    });
    cups.ppdClose(ppd);
    Keep(state, "ppd_one_page_size_change", seconds);
}
BENCHMARK(BM_PpdOneMediaChange)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = KeptMedian("handlers_one_media_change");
    const double anchor = KeptMedian("ppd_one_page_size_change");
    if (ours > 0 && anchor > 0) {
        std::printf("one media change through the coherence handlers %.1f us, PPD API PageSize mark and resolve "
                    "%.1f us\n",
                    ours * 1e6, anchor * 1e6);
        benchsupport::PrintVerdict("media change with handlers / ppdMarkOption + cupsResolveConflicts", ours / anchor,
                                   ours * 1e9, anchor * 1e9, 0, benchsupport::Goal::AtMost, kGoal);
    }
    const double store = KeptMedian("store_one_media_change");
    const double mediaName = KeptMedian("media_name_handler_one_media_change");
    if (store > 0)
        std::printf("phases: the store write alone %.1f us", store * 1e6);
    if (store > 0 && mediaName > 0)
        std::printf(", the media-name handler's pass %.1f us", (mediaName - store) * 1e6);
    if (mediaName > 0 && ours > 0)
        std::printf(", the other handlers woken after it %.1f us", (ours - mediaName) * 1e6);
    if (store > 0)
        std::printf("\n");
    return 0;
}
