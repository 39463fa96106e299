// The driver settings object: a warm session's get and set of 20 keywords
// (plain ones and helpers) against libcups parsing and marking as many
// options on a PPD that has them and finding each marked choice (goal <= 3x);
// the session's first call, which builds the data model, is reported beside
// it.

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_demo_queue.h"
#include "bench/bench_support.h"
#include "complugins/settingshelper/IKovraDriverSettingsHelper.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"

namespace {

// Opens a settings session on a demo queue, collects keywords whose current value can be read and
// written back, and times that round against libcups doing comparable work on a generated PPD. The
// steps in main depend on each other: the queue comes before the session, and the number of
// collected keywords sets the number of PPD options. The benchmarks take their input from the
// globals below, which must be filled before they run.
constexpr char16_t kQueue[] = u"Kovra Demo Printer";

IKovraDriverSettingsHelper* g_helper = nullptr;
double g_firstCallSeconds = 0;
// The keywords of the warm round, with the value each is set to.
std::vector<std::pair<std::u16string, std::u16string>> g_keywords;
// Path of the temporary PPD; main takes an empty path as failure.
std::string g_ppd;
std::string g_options;
std::vector<std::string> g_optionNames;

bool OpenSession() {
    g_helper = CreateKovraPrintDriverApiHandler();
    if (!g_helper ||
        FAILED(g_helper->CreatePrintingPreferencesSessionObject(KovraDriverSettings::kAccessReadWrite, kQueue)))
        return false;
    // The first keyword call builds the data model.
    const auto begin = std::chrono::steady_clock::now();
    // Neither the answer nor the returned status is used, only the elapsed time. Any keyword call
    // placed earlier would take the set-up cost out of this measurement.
    bool supported = false;
    g_helper->IsFeatureSupported(u"kdrv-device-bidi-communication", &supported);
    g_firstCallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Ten keywords that read and take their own value back: 20 calls.
    static const char16_t* const kCandidates[] = {
        u"kdrv-device-bidi-communication", u"kdrv-intelligent-rotation", u"kdrv-subsequent-rotation",
        u"kdrv-fit-force-to-page",         u"kdrv-orientation",          u"kdrv-sizes-to-rotate",
        u"kdrv-color-output-correction",   u"kdrv-language",             u"fit-to-new-size.alias",
        u"stapling.helper",                u"accounting-system-selection.helper", u"kdrv-device-bidi-ip-address",
        u"printer-controller.alias"};
    // There are 13 candidates for ten places, so three can fail and the round is still full.
    for (const char16_t* k : kCandidates) {
        const char16_t* value = nullptr;
        bool specified = false;
        // The size test comes first, so no further calls are made once ten are stored. A keyword
        // is kept only if its read succeeds with a non-null value and the same value is accepted
        // back.
        if (g_keywords.size() < 10 && SUCCEEDED(g_helper->GetStringOrKeywordValue(k, &value, &specified)) && value &&
            SUCCEEDED(g_helper->SetStringOrKeywordValue(k, value)))
            g_keywords.emplace_back(k, value);
    }
    // Fewer than ten keywords is still a valid session; none at all is a failure.
    return !g_keywords.empty();
}

void MakePpd(size_t count) {
    g_ppd = benchsupport::WriteTempFile(benchsupport::OptionsPpdText(count, g_options, &g_optionNames),
                                        "/tmp/bench_settings_helper_XXXXXX");
}

void BM_HelperGetAndSet(benchmark::State& state) {
    benchsupport::Time(state, "helper_get_set", [] {
        // One timed round covers the whole list, so ten keywords make 20 calls. Writing the stored
        // value each time keeps the rounds alike.
        for (const auto& [keyword, value] : g_keywords) {
            const char16_t* current = nullptr;
            bool specified = false;
            g_helper->GetStringOrKeywordValue(keyword.c_str(), &current, &specified);
            benchmark::DoNotOptimize(g_helper->SetStringOrKeywordValue(keyword.c_str(), value.c_str()));
        }
    });
}

void BM_CupsParseMarkFind(benchmark::State& state) {
    // Opening the PPD and marking its defaults stay outside the timed part, which covers parsing,
    // marking, finding and freeing.
    ppd_file_t* ppd = ppdOpenFile(g_ppd.c_str());
    if (!ppd) {
        state.SkipWithError("the PPD cannot be read");
        return;
    }
    ppdMarkDefaults(ppd);
    benchsupport::Time(state, "cups_parse_mark_find", [ppd] {
        // cupsParseOptions starts from a count of 0 and a null array and allocates the list, so
        // each round must free it or memory would grow with the iterations.
        cups_option_t* options = nullptr;
        const int n = cupsParseOptions(g_options.c_str(), 0, &options);
        benchmark::DoNotOptimize(cupsMarkOptions(ppd, n, options));
        for (const std::string& name : g_optionNames)
            benchmark::DoNotOptimize(ppdFindMarkedChoice(ppd, name.c_str()));
        cupsFreeOptions(n, options);
    });
    ppdClose(ppd);
}

BENCHMARK(BM_HelperGetAndSet)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CupsParseMarkFind)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::g_program = "bench_settings_helper";
    // The short circuit matters: the session is tried only once the queue is there.
    if (!benchsupport::EnsureDemoQueue(kQueue) || !OpenSession()) {
        std::fprintf(stderr, "bench_settings_helper: no session on the demo queue\n");
        return 1;
    }
    // Must follow OpenSession, which determines the count; seven keywords would give seven options
    // and 14 reported calls.
    MakePpd(g_keywords.size());
    std::printf("%zu keywords read and set back (%zu calls); a PPD of as many options\n", g_keywords.size(),
                2 * g_keywords.size());
    std::printf("first keyword call (the data model's set-up): %.1f ms\n", g_firstCallSeconds * 1e3);
    if (g_ppd.empty() || !benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // Helper time over libcups time: 60 us against 25 us would be 2.4, within the limit of 3.0.
    benchsupport::PrintRatio("helper_get_set", "cups_parse_mark_find", 0, 3.0);
    // The file is removed only now because the libcups benchmark opens it by path each time its
    // function is entered.
    std::remove(g_ppd.c_str());
    g_helper->Release();
    return 0;
}
