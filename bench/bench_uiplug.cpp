// The UI plug-in's devmode merge as an application calls it: the plug-in
// object's DevMode merge answered from the first-level cache, against memcpy
// of the same devmode bytes in the same run (goal <= 4x). Beside it, for
// information: the first-level lookup alone, a merge-cache hit (registry
// index and slot file) and a whole merge on the demo queue that misses the
// first level and is answered by the merge cache. The data-model build of a
// miss is not measured here.
// Then one GDI job's document events without prompts on the demo queue,
// whose capability caches are ready as on a user's queue (CREATEDCPRE to
// DELETEDC, the start-document work included; the bench fails when an event
// does not answer as expected) against what a CUPS filter does with the
// job's options: cupsParseOptions, cupsMarkOptions on a PPD and
// cupsEncodeOptions into a request (goal <= 10x).
// Last, where the time goes: the steps of a first-level merge hit one by one
// and each document event of the GDI job (medians, for information).

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_demo_queue.h"
#include "bench/bench_support.h"
#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/documentevents/JobSetUp.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/spooler/DocumentEvents.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/CommonConfigurationDataManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/PersistentAttributes.h"

extern "C" HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid, void** ppv);

namespace {

std::vector<uint8_t> MakeDevmode() {
    const uint16_t coreSize = 200;
    const uint16_t extra = coreSize + KDevmode::kBlockSize;
    std::vector<uint8_t> bytes(plat::DevModeLayout::kFullSize + extra, 0);
    plat::DevModeView::InitializeFullSize(bytes.data(), extra);
    uint8_t* priv = bytes.data() + plat::DevModeLayout::kFullSize;
    priv[KDevmode::kUnidrvCandidateOffset] = static_cast<uint8_t>(coreSize);
    KDevmode::ClearOemDevmode(priv + coreSize);
    AttributeBytesRawList doc;
    for (int32_t feature = 100; feature < 160; ++feature)
        doc.AddAttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(feature * 7, true));
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc);
    ByteBuffer state;
    PersistentAttributes(ns).GetPersistentAttributesState(state);
    KDevmode dm(bytes.data(), bytes.size(), false);
    dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state);
    dm.SetAttributeFromString(KDM_ATTR_APPLICATION_NAME, CKString(u"winword.exe"));
    dm.WriteAttributesToOemBlock(false);
    plat::DevModeView view(bytes.data(), bytes.size());
    view.SetFields(DM_PAPERSIZE | DM_COPIES);
    view.SetShort(plat::DevModeLayout::kPaperSize, 9);
    return bytes;
}

struct Setup {
    plat::PrinterHandle printer = nullptr;
    IPrintOemUI2* ui = nullptr;
    std::vector<uint8_t> devmode = MakeDevmode();
    bool ok = false;
    std::string staging;

    Setup() {
        plat::SetSpoolerAdministratorOverride(true);
        staging = std::filesystem::temp_directory_path() / ("kovra-bench-uiplug-" + std::to_string(::getpid()));
        std::filesystem::create_directories(staging);
        plat::DriverInfo d;
        d.name = u"Kovra Bench UI";
        const std::u16string s = plat::Utf8ToUtf16(staging) + u"/";
        d.driverPath = s + u"unidrv.dll";
        d.configFile = s + u"unidrvui.dll";
        d.dataFile = s + u"KVRTEST.GPD";
        for (const char* f : {"unidrv.dll", "unidrvui.dll", "KVRTEST.GPD"})
            std::ofstream(staging + "/" + f) << f;
        plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES);
        plat::PrinterInfo q;
        q.printerName = u"Bench UI Queue";
        q.driverName = d.name;
        q.portName = u"LPT1:";
        if (plat::AddPrinter(q, &printer) != plat::ERROR_SUCCESS &&
            plat::OpenPrinter(q.printerName, &printer, nullptr) != plat::ERROR_SUCCESS)
            return;
        const std::vector<uint8_t> b = plat::RegEncodeString(u"phase2bdone");
        plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ, b.data(),
                               uint32_t(b.size()));
        void* p = nullptr;
        if (FAILED(DllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &p)))
            return;
        auto* factory = static_cast<IClassFactory*>(p);
        void* object = nullptr;
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
        factory->Release();
        ui = static_cast<IPrintOemUI2*>(object);
        ok = ui != nullptr;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

OEMDMPARAM MergeParam(Setup& s, std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    const size_t block = plat::DevModeLayout::kFullSize + 200;
    OEMDMPARAM param;
    param.hPrinter = s.printer;
    param.pPublicDMIn = in.data();
    param.cbPublicDMIn = in.size();
    param.pPublicDMOut = out.data();
    param.cbPublicDMOut = out.size();
    param.pOEMDMIn = in.data() + block;
    param.cbOEMDMIn = KDevmode::kBlockSize;
    param.pOEMDMOut = out.data() + block;
    param.cbOEMDMOut = KDevmode::kBlockSize;
    return param;
}

void Merge(Setup& s, std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    OEMDMPARAM param = MergeParam(s, in, out);
    s.ui->DevMode(OEMDM_MERGE, &param);
}

// Median microseconds of `runs` calls of f.
template <class F>
double MedianMicroseconds(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

struct Phase {
    const char* name;
    double us;
};

void PrintPhases(const char* title, const std::vector<Phase>& phases) {
    double total = 0;
    for (const Phase& p : phases)
        total += p.us;
    std::printf("%s (medians, us):\n", title);
    for (const Phase& p : phases)
        std::printf("  %-44s %10.1f  %5.1f %%\n", p.name, p.us, total > 0 ? 100.0 * p.us / total : 0.0);
}

// The steps of a first-level merge hit, each on its own.
void PrintMergeHitPhases(Setup& s) {
    constexpr int kRuns = 301;
    std::vector<uint8_t> in = s.devmode, out = s.devmode;
    Merge(s, in, out);
    CKString name;
    Printer::GetPrinterName(s.printer, name);
    const CKString key = KovraUtilities::ConvertPrinterNameToRegistryKey(name, s.printer);
    const uint32_t hash = devmodecache::ComputeDevmodeHash(out.data(), out.size());
    std::vector<uint8_t> cached;
    std::vector<Phase> phases;
    phases.push_back({"whole merge hit", MedianMicroseconds(kRuns, [&] {
                          out = s.devmode;
                          Merge(s, in, out);
                      })});
    std::printf("\n");
    PrintPhases("first-level merge hit", phases);
    phases.clear();
    phases.push_back({"core merge (HandleDevModeConvertAndMerge)", MedianMicroseconds(kRuns, [&] {
                          out = s.devmode;
                          OEMDMPARAM param = MergeParam(s, in, out);
                          KDevmode::HandleDevModeConvertAndMerge(OEMDM_MERGE, &param);
                      })});
    phases.push_back({"printer name", MedianMicroseconds(kRuns, [&] {
                          CKString n;
                          Printer::GetPrinterName(s.printer, n);
                      })});
    phases.push_back({"new common configuration check", MedianMicroseconds(kRuns, [&] {
                          benchmark::DoNotOptimize(
                              CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(key));
                      })});
    phases.push_back({"installation state", MedianMicroseconds(kRuns, [&] {
                          benchmark::DoNotOptimize(PrintDriver().GetInstallationStateFromHandle(s.printer));
                      })});
    phases.push_back({"device settings read", MedianMicroseconds(kRuns, [&] {
                          benchmark::DoNotOptimize(devmodecache::ReadDeviceSettings(s.printer));
                      })});
    const ByteBuffer settings = devmodecache::ReadDeviceSettings(s.printer);
    phases.push_back({"colour permission refresh", MedianMicroseconds(kRuns, [&] {
                          DevmodeMergeCache::RefreshColorPermission(s.printer, &settings);
                      })});
    phases.push_back({"first-level cache opening", MedianMicroseconds(kRuns, [&] {
                          Devmode1stLevelCache cache(s.printer, name, &settings);
                      })});
    Devmode1stLevelCache cache(s.printer, name, &settings);
    phases.push_back({"first-level lookup and copy", MedianMicroseconds(kRuns, [&] {
                          benchmark::DoNotOptimize(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, cached));
                      })});
    phases.push_back({"devmode hash", MedianMicroseconds(kRuns, [&] {
                          benchmark::DoNotOptimize(devmodecache::ComputeDevmodeHash(out.data(), out.size()));
                      })});
    PrintPhases("its steps one by one (each outside a merge: no read shared)", phases);
}

void BM_MergeFirstLevelHit(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) {
        state.SkipWithError("no queue");
        return;
    }
    std::vector<uint8_t> in = s.devmode, out = s.devmode;
    Merge(s, in, out);  // the miss that fills the cache
    benchsupport::Time(state, "DevMode merge, first-level hit", [&] {
        out = s.devmode;
        Merge(s, in, out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_FirstLevelLookup(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) {
        state.SkipWithError("no queue");
        return;
    }
    const uint32_t hash = devmodecache::ComputeDevmodeHash(s.devmode.data(), s.devmode.size());
    Devmode1stLevelCache(s.printer).WriteDevmodeToCache(hash, s.devmode.data(), s.devmode.size());
    std::vector<uint8_t> out;
    benchsupport::Time(state, "first-level lookup", [&] {
        Devmode1stLevelCache cache(s.printer);
        benchmark::DoNotOptimize(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
    });
}

void BM_MergeCacheHit(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) {
        state.SkipWithError("no queue");
        return;
    }
    DevmodeMergeCache(s.printer).WriteDevmodeToCache(0x1234, 0x5678, s.devmode.data(), s.devmode.size());
    std::vector<uint8_t> out;
    benchsupport::Time(state, "merge-cache hit", [&] {
        DevmodeMergeCache cache(s.printer);
        benchmark::DoNotOptimize(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, s.devmode.size(), out));
    });
}

// The demo queue of `host demo`, whose workflow and data model are real, and
// its devmode as an application made it, merged once (the data model's
// answer: a merge changes it no more).
struct DemoMerge {
    plat::PrinterHandle queue = nullptr;
    std::vector<uint8_t> settled;
    bool ok = false;

    DemoMerge() {
        Setup& s = Shared();
        constexpr char16_t kQueue[] = u"Kovra Demo Printer";
        const std::string file = s.staging + "/demo-devmode.bin";
        plat::PrinterDefaults all;
        all.desiredAccess = plat::PRINTER_ALL_ACCESS;
        if (!s.ok || !benchsupport::EnsureDemoQueue(kQueue) ||
            !benchsupport::RunHostBeside({"devmode", "--out", file}) ||
            plat::OpenPrinter(kQueue, &queue, &all) != plat::ERROR_SUCCESS)
            return;
        PrintDriver::SetInstallationState(queue, PrintDriver::kInstallCompleted);
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> devmode((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!KDevmode::GetOemDevmodeFromDevmode(devmode.data(), devmode.size()))
            return;
        KDevmode named(devmode.data(), devmode.size(), false);
        if (!named.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(u"WINWORD.EXE")) ||
            !named.WriteAttributesToOemBlock(false))
            return;
        settled = Merge(devmode);
        ok = true;
    }
    std::vector<uint8_t> Merge(const std::vector<uint8_t>& devmode) {
        std::vector<uint8_t> in = devmode, out = devmode;
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(out.data(), out.size());
        OEMDMPARAM param;
        param.hPrinter = queue;
        param.pPublicDMIn = in.data();
        param.cbPublicDMIn = in.size();
        param.pPublicDMOut = out.data();
        param.cbPublicDMOut = out.size();
        param.pOEMDMIn = in.data() + (block - out.data());
        param.cbOEMDMIn = KDevmode::kBlockSize;
        param.pOEMDMOut = block;
        param.cbOEMDMOut = KDevmode::kBlockSize;
        Shared().ui->DevMode(OEMDM_MERGE, &param);
        return out;
    }
    // What another process finds: an empty first level.
    void ClearFirstLevel() {
        DevmodeInMemoryCache::GetInstance().Clear(Devmode1stLevelCache(queue).GetEntriesKeyName());
    }
};

// A whole application-side merge that misses the first level (as in another
// process) and is answered by the merge cache, without a data model.
void BM_MergeCacheAnswer(benchmark::State& state) {
    static DemoMerge demo;
    if (!demo.ok) {
        state.SkipWithError("no demo queue");
        return;
    }
    demo.ClearFirstLevel();
    demo.Merge(demo.settled);  // the merge cache knows these settings now
    const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
    benchsupport::Time(state, "DevMode merge, merge-cache answer", [&] {
        demo.ClearFirstLevel();
        benchmark::DoNotOptimize(demo.Merge(demo.settled).data());
    });
    if (KovraUI::GetMergeDataModelBuildCount() != builds)
        state.SkipWithError("a merge built a data model: the merge cache did not answer");
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& devmode = Shared().devmode;
    benchsupport::Time(state, "memcpy of the devmode", [&] {
        std::vector<uint8_t> copy = devmode;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
}

const std::vector<const char*> kGdiEvents = {"CREATEDCPRE", "CREATEDCPOST", "STARTDOC", "STARTDOCPOST", "STARTPAGE",
                                              "ENDPAGE",     "ENDDOC",       "ENDDOCPOST", "DELETEDC"};

// The GDI job's queue: the demo queue of `host demo`, whose capability
// caches and workflow are ready as on a user's queue, a job of its own, and
// the devmode an application made for the queue.
struct GdiQueue {
    plat::PrinterHandle queue = nullptr;
    std::vector<uint8_t> devmode;
    uint32_t jobId = 0;
    std::string failure;  // why the queue or an event did not answer as expected

    GdiQueue() {
        Setup& s = Shared();
        const std::string file = s.staging + "/gdi-devmode.bin";
        plat::PrinterDefaults all;
        all.desiredAccess = plat::PRINTER_ALL_ACCESS;
        if (!s.ok || !benchsupport::EnsureDemoQueue(kName) ||
            !benchsupport::RunHostBeside({"devmode", "--out", file}) ||
            plat::OpenPrinter(kName, &queue, &all) != plat::ERROR_SUCCESS) {
            failure = "no demo queue";
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> made((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(made.data(), made.size());
        if (!block) {
            failure = "the demo devmode has no block of the plug-in";
            return;
        }
        // The application's devmode is the driver's merge of the queue's.
        KDevmode named(made.data(), made.size(), false);
        named.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(u"WINWORD.EXE"));
        named.WriteAttributesToOemBlock(false);
        devmode = made;
        OEMDMPARAM param;
        param.hPrinter = queue;
        param.pPublicDMIn = made.data();
        param.cbPublicDMIn = made.size();
        param.pPublicDMOut = devmode.data();
        param.cbPublicDMOut = devmode.size();
        param.pOEMDMIn = block;
        param.cbOEMDMIn = KDevmode::kBlockSize;
        param.pOEMDMOut = devmode.data() + (block - made.data());
        param.cbOEMDMOut = KDevmode::kBlockSize;
        KDevmode merged;
        if (FAILED(s.ui->DevMode(OEMDM_MERGE, &param)) ||
            !merged.LoadFromDevmode(devmode.data(), devmode.size(), true) ||
            !merged.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES))
            failure = "the driver's merge of the demo devmode has no settings";
        else if (plat::AddJob(queue, &jobId, nullptr) != plat::ERROR_SUCCESS)
            failure = "no job on the demo queue";
        else if (!CapabilityCachesReady())
            failure = "the demo queue's capability caches are not ready";
        // The job tracker is a program of its own: the plug-in decides to
        // start it and with what, its start is not the plug-in's work.
        docevents::SetTrackerLauncherForTests([this](const CKString&, const std::vector<CKString>&) {
            ++trackers;
            return true;
        });
    }
    uint64_t trackers = 0;  // the job trackers the jobs asked for
    bool ok() const { return failure.empty(); }

    // A user's queue has its capability caches from its first use on, made
    // here as the driver makes them (the merge above, then the cache
    // preparer): without them CREATEDCPRE would empty the merge cache on
    // every job.
    bool CapabilityCachesReady() {
        Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(queue, nullptr);
        MSDeviceCapabilities capabilities;
        capabilities.Initialize(queue, false, 0, 1, false);
        return capabilities.LoadCapabilityCaches(false, false) >= 0;
    }

    static constexpr char16_t kName[] = u"Kovra Demo Printer";
};

GdiQueue& SharedGdiQueue() {
    static GdiQueue queue;
    return queue;
}

// One job's events on a device context of its own, as an application's
// print run sends them, the render side keeping the context's devmode for
// the job; with `times`, each event's microseconds in order. False (with
// the reason in q.failure) when an event does not answer as the GDI path
// does without prompts: S_OK and 1 from each, a devmode handed out at
// CREATEDCPRE, a start of the document that printed.
bool RunGdiJob(Setup& s, GdiQueue& q, std::vector<double>* times) {
    std::vector<uint8_t> application = q.devmode;
    HDC dc = plat::CreateDCW(GdiQueue::kName);
    auto store = coredriver::JobDataStore::AttachTo(dc);
    bool answered = true;
    auto send = [&](const char* name, int32_t event, uint32_t inSize, void* in, uint32_t outSize = 0,
                    void* out = nullptr) {
        int32_t result = 0;
        const auto begin = std::chrono::steady_clock::now();
        const HRESULT hr = s.ui->DocumentEvent(q.queue, dc, event, inSize, in, outSize, out, &result);
        if (times)
            times->push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
        if (answered && (hr != S_OK || result != 1)) {
            q.failure = std::string(name) + " answered " + std::to_string(result) + (hr != S_OK ? " (failed)" : "");
            answered = false;
        }
    };
    DOCEVENT_CREATEDCPRE pre{nullptr, GdiQueue::kName, application.data(), 0};
    uint8_t* handed = nullptr;
    send("CREATEDCPRE", docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(handed), &handed);
    if (!handed && answered) {
        q.failure = "CREATEDCPRE handed out no devmode";
        answered = false;
    }
    if (handed) {
        const plat::DevModeView view(handed, plat::DevModeLayout::kFullSize);
        VirtualizedPDevJobDataMgr(dc, q.queue, 0u)
            .SetBinaryValue(vertical::item::kDocumentDevmode,
                            ByteBuffer(handed, size_t(view.Size()) + view.DriverExtra()));
    }
    send("CREATEDCPOST", docevent::kCreateDcPost, sizeof(handed), &handed);
    DOCINFOW info{int32_t(sizeof(DOCINFOW)), u"Bench document", nullptr, nullptr, 0};
    send("STARTDOC", docevent::kStartDoc, sizeof(info), &info);
    char report[1024] = {};
    send("STARTDOCPOST", docevent::kStartDocPost, sizeof(q.jobId), &q.jobId, sizeof report, report);
    const std::string work(report);
    if (answered && (work.size() < 8 || work.compare(work.size() - 8, 8, "printed\n") != 0)) {
        q.failure = "the start of the document did not print: " + work;
        answered = false;
    }
    send("STARTPAGE", docevent::kStartPage, 0, nullptr);
    send("ENDPAGE", docevent::kEndPage, 0, nullptr);
    send("ENDDOC", docevent::kEndDoc, 0, nullptr);
    send("ENDDOCPOST", docevent::kEndDocPost, 0, nullptr);
    send("DELETEDC", docevent::kDeleteDc, 0, nullptr);
    plat::DeleteDC(dc);
    return answered;
}

void BM_GdiJobEvents(benchmark::State& state) {
    Setup& s = Shared();
    GdiQueue& q = SharedGdiQueue();
    // A first job outside the timing makes the process's one-time set-up.
    if (!q.ok() || !RunGdiJob(s, q, nullptr)) {
        state.SkipWithError(q.failure.c_str());
        return;
    }
    bool answered = true;
    benchsupport::Time(state, "one GDI job's document events", [&] { answered = RunGdiJob(s, q, nullptr) && answered; });
    if (!answered)
        state.SkipWithError(q.failure.c_str());
}

// Each event of the GDI job (one job's figures per entry of `times`).
void PrintGdiEventPhases(Setup& s) {
    GdiQueue& q = SharedGdiQueue();
    if (!q.ok())
        return;
    constexpr int kJobs = 31;
    std::vector<std::vector<double>> times(kGdiEvents.size());
    for (int job = 0; job < kJobs; ++job) {
        std::vector<double> one;
        RunGdiJob(s, q, &one);
        for (size_t i = 0; i < one.size() && i < times.size(); ++i)
            times[i].push_back(one[i]);
    }
    std::vector<Phase> phases;
    for (size_t i = 0; i < times.size(); ++i) {
        std::vector<double>& t = times[i];
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        phases.push_back({kGdiEvents[i], t[t.size() / 2]});
    }
    PrintPhases("one GDI job's document events, by event", phases);
}

void BM_CupsJobOptions(benchmark::State& state) {
    std::string options;
    const std::string path =
        benchsupport::WriteTempFile(benchsupport::OptionsPpdText(12, options), "/tmp/kovra-bench-uiplug-XXXXXX");
    ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
    if (!ppd) {
        state.SkipWithError("no PPD");
        return;
    }
    ppdMarkDefaults(ppd);
    const std::string text = options + " copies=2 job-name=Bench job-sheets=none";
    benchsupport::Time(state, "cupsParseOptions + cupsMarkOptions + cupsEncodeOptions", [&] {
        cups_option_t* parsed = nullptr;
        const int count = cupsParseOptions(text.c_str(), 0, &parsed);
        benchmark::DoNotOptimize(cupsMarkOptions(ppd, count, parsed));
        ipp_t* request = ippNew();
        cupsEncodeOptions(request, count, parsed);
        ippDelete(request);
        cupsFreeOptions(count, parsed);
    });
    ppdClose(ppd);
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_MergeFirstLevelHit", BM_MergeFirstLevelHit);
    benchmark::RegisterBenchmark("BM_FirstLevelLookup", BM_FirstLevelLookup);
    benchmark::RegisterBenchmark("BM_MergeCacheHit", BM_MergeCacheHit);
    benchmark::RegisterBenchmark("BM_MergeCacheAnswer", BM_MergeCacheAnswer);
    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy);
    benchmark::RegisterBenchmark("BM_GdiJobEvents", BM_GdiJobEvents);
    benchmark::RegisterBenchmark("BM_CupsJobOptions", BM_CupsJobOptions);
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    benchsupport::PrintRatio("DevMode merge, first-level hit", "memcpy of the devmode", 1, 4.0);
    benchsupport::PrintRatio("first-level lookup", "memcpy of the devmode", 1, 0);
    benchsupport::PrintRatio("merge-cache hit", "memcpy of the devmode", 1, 0);
    benchsupport::PrintRatio("DevMode merge, merge-cache answer", "memcpy of the devmode", 1, 0);
    benchsupport::PrintRatio("one GDI job's document events", "cupsParseOptions + cupsMarkOptions + cupsEncodeOptions",
                             1, 10.0);
    if (Shared().ok) {
        PrintMergeHitPhases(Shared());
        PrintGdiEventPhases(Shared());
    }
    // A GDI job whose events did not answer as expected fails the bench.
    const bool gdiAnswered = SharedGdiQueue().ok();
    if (!gdiAnswered)
        std::fprintf(stderr, "one GDI job's document events: %s\n", SharedGdiQueue().failure.c_str());
    if (Shared().ui)
        Shared().ui->Release();
    std::error_code ignored;
    std::filesystem::remove_all(Shared().staging, ignored);  // the driver files staged for the queue
    return gdiAnswered ? 0 : 1;
}
