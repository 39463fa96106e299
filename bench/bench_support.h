#pragma once
// Pieces shared by the benchmark programs: the time per iteration of each
// named measurement, the ratio lines printed from them, and the run of the
// benchmarks the command line selects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace benchsupport {

inline std::mutex g_lock;
inline std::map<std::string, double> g_seconds;  // per iteration, by measurement name

inline void Record(const char* name, double secondsPerIteration)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_seconds[name] = secondsPerIteration;
}

// Runs f once per iteration of the benchmark's loop; the wall-clock seconds
// per iteration, 0 when the loop ran none.
template <class F>
double SecondsPerIteration(benchmark::State& state, F f)
{
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        f();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

// Runs f once per iteration, round-robin over `count` inputs.
template <class F>
void Run(benchmark::State& state, const char* name, size_t count, F f)
{
    size_t i = 0;
    const double seconds = SecondsPerIteration(state, [&] {
        f(i);
        if (++i == count)
            i = 0;
    });
    if (state.iterations())
        Record(name, seconds);
}

// "ratio ours / baseline: r (a ns vs b ns)" from the recorded times, the
// times with nsDigits decimals; with a target above 0, the line names it and
// marks a ratio that is not under it. Nothing when either time is missing.
inline void PrintRatio(const char* ours, const char* baseline, int nsDigits, double target = 0)
{
    const auto a = g_seconds.find(ours);
    const auto b = g_seconds.find(baseline);
    if (a == g_seconds.end() || b == g_seconds.end() || b->second <= 0)
        return;
    const double ratio = a->second / b->second;
    std::printf("ratio %s / %s: %.2f (%.*f ns vs %.*f ns", ours, baseline, ratio, nsDigits, a->second * 1e9, nsDigits,
                b->second * 1e9);
    if (target > 0)
        std::printf("; target under %.1f)%s\n", target, ratio < target ? "" : "  <-- over target");
    else
        std::printf(")\n");
}

// Runs the benchmarks; false when the command line holds an argument that
// Google Benchmark does not know (it has said so already).
inline bool RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace benchsupport
