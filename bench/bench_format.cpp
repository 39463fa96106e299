// KovraUtilities::formatString against snprintf for the same formats.
// Each pair runs the same conversions; the summary line after the table
// gives the time ratio (ours / snprintf) for every format.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "bench/bench_support.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

// Times a few format strings in pairs, once through formatString with UTF-16 text and once through
// snprintf with narrow text. Run notes the format in the map of its side and times the callable
// under "ours " or "libc " plus the format. After the run main walks our map and prints a ratio
// for each format found in both, so a pair must pass exactly the same name.
std::mutex g_lock;
std::map<std::string, int> g_ours, g_libc;  // the formats measured on each side

// The side is told from the address of the map, so the caller must pass g_ours or g_libc itself.
// With g_libc and "%ld" the time is recorded as "libc %ld".
template <class F>
void Run(benchmark::State& state, std::map<std::string, int>& into, const char* name, F f) {
    {
        // The inner block releases the lock before the timing starts.
        std::lock_guard<std::mutex> guard(g_lock);
        into[name] = 1;
    }
    benchsupport::Time(state, ((&into == &g_ours ? "ours " : "libc ") + std::string(name)).c_str(), f);
}

void Ours_TwoTexts(benchmark::State& state) {
    Run(state, g_ours, "%s x %s", [] { benchmark::DoNotOptimize(KovraUtilities::formatString(u"%s x %s", u"210", u"297")); });
}
void Libc_TwoTexts(benchmark::State& state) {
    Run(state, g_libc, "%s x %s", [] {
        char buf[64];
        // Both the returned length and the buffer are marked as used, so the compiler cannot drop
        // the formatting as dead work.
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%s x %s", "210", "297"));
        benchmark::DoNotOptimize(buf);
    });
}
void Ours_Padded(benchmark::State& state) {
    // The precision pads with zeros: 42 and mm give 00042mm.
    Run(state, g_ours, "%.5d%s", [] { benchmark::DoNotOptimize(KovraUtilities::formatString(u"%.5d%s", 42, u"mm")); });
}
void Libc_Padded(benchmark::State& state) {
    Run(state, g_libc, "%.5d%s", [] {
        char buf[64];
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.5d%s", 42, "mm"));
        benchmark::DoNotOptimize(buf);
    });
}
void Ours_Long(benchmark::State& state) {
    Run(state, g_ours, "%ld", [] { benchmark::DoNotOptimize(KovraUtilities::formatString(u"%ld", int32_t(-123456789))); });
}
void Libc_Long(benchmark::State& state) {
    Run(state, g_libc, "%ld", [] {
        char buf[64];
        // For snprintf %ld demands a long, hence the cast; our side is handed an int32_t.
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%ld", long(-123456789)));
        benchmark::DoNotOptimize(buf);
    });
}
void Ours_Line(benchmark::State& state) {
    Run(state, g_ours, "%-33s%s - Line: %ld", [] {
        benchmark::DoNotOptimize(KovraUtilities::formatString(u"%-33s%s - Line: %ld", u"ADD_CONSTRAINT", "x.cpp", 1234));
    });
}
void Libc_Line(benchmark::State& state) {
    Run(state, g_libc, "%-33s%s - Line: %ld", [] {
        // The line takes 33 + 5 + 9 + 4 = 51 characters and the terminator, so nothing is cut off.
        char buf[128];
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%-33s%s - Line: %ld", "ADD_CONSTRAINT", "x.cpp", 1234L));
        benchmark::DoNotOptimize(buf);
    });
}

BENCHMARK(Ours_TwoTexts);
BENCHMARK(Libc_TwoTexts);
BENCHMARK(Ours_Padded);
BENCHMARK(Libc_Padded);
BENCHMARK(Ours_Long);
BENCHMARK(Libc_Long);
BENCHMARK(Ours_Line);
BENCHMARK(Libc_Line);

}  // namespace

int main(int argc, char** argv) {
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    // The goal: at most three times snprintf's time for every format.
    for (const auto& [format, unused] : g_ours) {
        // A format measured on one side only, as after a benchmark filter, has no ratio.
        if (!g_libc.count(format)) continue;
        benchsupport::PrintRatio("formatString/snprintf \"" + format + "\"", "ours " + format, "libc " + format,
                                 benchsupport::Goal::AtMost, 3.0);
    }
    return 0;
}
