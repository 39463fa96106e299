#pragma once
// Pieces shared by the benchmark programs: the time per iteration of each
// named measurement, and the run of the benchmarks the command line selects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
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

// Runs f once per iteration, round-robin over `count` inputs.
template <class F>
void Run(benchmark::State& state, const char* name, size_t count, F f)
{
    size_t i = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f(i);
        if (++i == count)
            i = 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (state.iterations())
        Record(name, seconds / double(state.iterations()));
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
