#pragma once
// Pieces shared by the benchmark programs: the time per iteration of each
// named measurement in every repetition, the ratio lines printed from their
// medians with the goal and its verdict, and the run of the benchmarks the
// command line selects (five repetitions unless the command line says
// otherwise).
//
// Every ratio line reads
//     ratio <label>: <r> (<a> ns vs <b> ns); goal <= <g>: met|missed
// (or "goal >= g" for a speed-up, or "no goal" for a figure shown for
// information) and, when KOVRA_BENCH_SUMMARY names a file, is appended to it
// as one tab-separated line for the summary table of `make bench`:
//     program, label, ratio, goal, verdict.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace benchsupport {

struct Sample {
    double seconds;  // per iteration
    int64_t iterations;
};

inline std::mutex g_lock;
inline std::map<std::string, std::vector<Sample>> g_samples;  // by measurement name
inline std::string g_program = "bench";

// Keeps one run of a measurement. Google Benchmark calls a benchmark with
// growing iteration counts until one run is long enough, then repeats that
// count: the runs with the largest count are the repetitions.
inline void Record(const char* name, double secondsPerIteration, int64_t iterations)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_samples[name].push_back({secondsPerIteration, iterations});
}

// The median over the repetitions of a measurement; 0 when it never ran.
inline double Median(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_samples.find(name);
    if (it == g_samples.end() || it->second.empty())
        return 0;
    int64_t most = 0;
    for (const Sample& s : it->second)
        most = std::max(most, s.iterations);
    std::vector<double> times;
    for (const Sample& s : it->second)
        if (s.iterations == most)
            times.push_back(s.seconds);
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The names of every measurement that ran.
inline std::vector<std::string> Names()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> names;
    for (const auto& [name, samples] : g_samples)
        names.push_back(name);
    return names;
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

// Runs f once per iteration and records the time under `name`.
template <class F>
void Time(benchmark::State& state, const char* name, F f)
{
    const double seconds = SecondsPerIteration(state, f);
    if (state.iterations())
        Record(name, seconds, static_cast<int64_t>(state.iterations()));
}

// Runs f once per iteration, round-robin over `count` inputs.
template <class F>
void Run(benchmark::State& state, const char* name, size_t count, F f)
{
    size_t i = 0;
    Time(state, name, [&] {
        f(i);
        if (++i == count)
            i = 0;
    });
}

enum class Goal { AtMost, AtLeast, None };

// Prints one verdict line (and appends it to the summary) for a ratio that
// the caller computed from medians.
inline void PrintVerdict(const std::string& label, double ratio, double oursNs, double baseNs, int nsDigits, Goal kind,
                         double goal)
{
    const bool met = kind == Goal::AtMost ? ratio <= goal : kind == Goal::AtLeast ? ratio >= goal : true;
    const char* verdict = kind == Goal::None ? "info" : met ? "met" : "missed";
    char goalText[32];
    if (kind == Goal::None)
        std::snprintf(goalText, sizeof goalText, "-");
    else
        std::snprintf(goalText, sizeof goalText, "%s%.4g", kind == Goal::AtMost ? "<=" : ">=", goal);
    std::printf("ratio %s: %.2f (%.*f ns vs %.*f ns); ", label.c_str(), ratio, nsDigits, oursNs, nsDigits, baseNs);
    if (kind == Goal::None)
        std::printf("no goal\n");
    else
        std::printf("goal %s: %s\n", goalText, verdict);
    if (const char* path = std::getenv("KOVRA_BENCH_SUMMARY"); path && *path) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\t%s\t%.2f\t%s\t%s\n", g_program.c_str(), label.c_str(), ratio, goalText, verdict);
            std::fclose(f);
        }
    }
}

// The ratio of two recorded measurements' medians (ours / baseline) against
// a goal. Nothing when either is missing.
inline void PrintRatio(const std::string& label, const std::string& ours, const std::string& baseline, Goal kind,
                       double goal, int nsDigits = 1)
{
    const double a = Median(ours);
    const double b = Median(baseline);
    if (a <= 0 || b <= 0)
        return;
    PrintVerdict(label, a / b, a * 1e9, b * 1e9, nsDigits, kind, goal);
}

// The usual case: ours / baseline at most `goal`.
inline void PrintRatio(const char* ours, const char* baseline, int nsDigits, double goal)
{
    PrintRatio(std::string(ours) + " / " + baseline, ours, baseline, goal > 0 ? Goal::AtMost : Goal::None, goal,
               nsDigits);
}

// A console reporter that also records every repetition of every benchmark
// under its name, for benches that compare whole benchmarks.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                Record(run.benchmark_name().c_str(), run.real_accumulated_time / double(run.iterations),
                       static_cast<int64_t>(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks (five repetitions each unless the command line sets
// a count); false when the command line holds an argument that Google
// Benchmark does not know (it has said so already).
inline bool RunBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    if (argc > 0 && argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        g_program = slash ? slash + 1 : argv[0];
    }
    bool haveRepetitions = false;
    for (int i = 1; i < argc; ++i)
        haveRepetitions = haveRepetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static std::string repetitions = "--benchmark_repetitions=5";
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    if (!haveRepetitions)
        args.push_back(repetitions.data());
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return false;
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// Figures kept per repetition by the benches that print their own summary
// lines: the median is the upper middle one.
inline std::map<std::string, std::vector<double>> g_kept;

inline void Keep(benchmark::State& state, const char* name, double seconds)
{
    if (state.iterations())
        g_kept[name].push_back(seconds);
}

inline double KeptMedian(const std::string& name)
{
    std::vector<double> v = g_kept[name];
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes the text to a new file named after the mkstemp template; its path,
// empty when the file could not be made.
inline std::string WriteTempFile(const std::string& text, std::string pathTemplate)
{
    const int fd = mkstemp(pathTemplate.data());
    if (fd < 0)
        return std::string();
    close(fd);
    std::ofstream(pathTemplate) << text;
    return pathTemplate;
}

// The text of a PPD with an A4 page size and `count` pick-one options Opt0,
// Opt1, ... of three values V0-V2 (default V0); `options` gets the
// "Opt0=V1 Opt1=V2 ..." settings the benches mark, `names` (when given) the
// option names.
inline std::string OptionsPpdText(size_t count, std::string& options, std::vector<std::string>* names = nullptr)
{
    std::string text =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
        "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n";
    for (size_t f = 0; f < count; ++f) {
        const std::string name = "Opt" + std::to_string(f);
        text += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": V0\n";
        for (int v = 0; v < 3; ++v)
            text += "*" + name + " V" + std::to_string(v) + "/V" + std::to_string(v) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
        options += (f ? " " : "") + name + "=V" + std::to_string(1 + f % 2);
        if (names)
            names->push_back(name);
    }
    return text;
}

} // namespace benchsupport
