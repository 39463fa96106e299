#pragma once
// The generated table of the constraint benches: 1,387 restrictions over 22
// option features of six values each, the changes measured round-robin, and
// the same table as a PPD for libcups's PPD API, with that API's side of one
// setting change (ppdMarkOption, ppdConflicts, cupsResolveConflicts,
// cupsMarkOptions).

#include <benchmark/benchmark.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/bench_support.h"

namespace benchppd {

constexpr int kFeatures = 22;
constexpr int kValues = 6;
constexpr int kRules = 1387;

// One generated rule: when option `from` is `fromValue`, option `to` must
// not be `toValue` (a PPD UIConstraints pair).
struct Rule {
    int from, fromValue, to, toValue;
};

inline std::vector<Rule> MakeRules()
{
    std::vector<Rule> rules;
    std::set<std::tuple<int, int, int, int>> seen;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    while (static_cast<int>(rules.size()) < kRules) {
        const int from = static_cast<int>(next() % kFeatures);
        int to = static_cast<int>(next() % (kFeatures - 1));
        if (to >= from)
            ++to;
        // Value 0 is never constrained: every option keeps a free default.
        const int fromValue = 1 + static_cast<int>(next() % (kValues - 1));
        const int toValue = 1 + static_cast<int>(next() % (kValues - 1));
        // One direction per pair of options, so that the rules do not chase each other.
        if (from > to)
            continue;
        if (seen.insert({from, fromValue, to, toValue}).second)
            rules.push_back({from, fromValue, to, toValue});
    }
    return rules;
}

// The changes measured, round-robin: option i to value v.
inline std::vector<std::pair<int, int>> MakeChanges()
{
    std::vector<std::pair<int, int>> changes;
    for (int i = 0; i < 64; ++i)
        changes.emplace_back((i * 7) % kFeatures, 1 + (i * 5) % (kValues - 1));
    return changes;
}

// The head of a generated PPD: its header keywords and one page size.
inline std::string PpdPreamble()
{
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
           "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
           "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n";
}

// The table as a PPD in a new file named after the mkstemp template; its
// path, empty when the file could not be made.
inline std::string WritePpd(const char* pathTemplate)
{
    std::string text = PpdPreamble();
    for (int f = 0; f < kFeatures; ++f) {
        const std::string name = "Opt" + std::to_string(f);
        text += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": V0\n";
        for (int v = 0; v < kValues; ++v)
            text += "*" + name + " V" + std::to_string(v) + "/V" + std::to_string(v) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
    }
    for (const Rule& r : MakeRules()) {
        const std::string a = "*Opt" + std::to_string(r.from) + " V" + std::to_string(r.fromValue);
        const std::string b = "*Opt" + std::to_string(r.to) + " V" + std::to_string(r.toValue);
        text += "*UIConstraints: " + a + " " + b + "\n*UIConstraints: " + b + " " + a + "\n";
    }
    return benchsupport::WriteTempFile(text, pathTemplate);
}

// One change in the PPD API: marks the choice, counts the conflicts, lets
// libcups resolve them and marks its answer. The conflicts counted.
inline int MarkAndResolve(ppd_file_t* ppd, const std::string& option, const std::string& choice)
{
    ppdMarkOption(ppd, option.c_str(), choice.c_str());
    const int conflicts = ppdConflicts(ppd);
    cups_option_t* options = nullptr;
    int count = 0;
    cupsResolveConflicts(ppd, option.c_str(), choice.c_str(), &count, &options);
    cupsMarkOptions(ppd, count, options);
    cupsFreeOptions(count, options);
    return conflicts;
}

// The measured changes in the PPD API on the table's PPD, kept as "ppd_one_change".
inline void PpdOneChange(benchmark::State& state, const char* pathTemplate)
{
    const std::string path = WritePpd(pathTemplate);
    ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
    if (!path.empty())
        unlink(path.c_str());
    if (!ppd) {
        state.SkipWithError("the generated PPD did not load");
        return;
    }
    ppdMarkDefaults(ppd);
    const auto changes = MakeChanges();
    size_t i = 0;
    int conflicts = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        const auto& [f, v] = changes[i];
        conflicts += MarkAndResolve(ppd, "Opt" + std::to_string(f), "V" + std::to_string(v));
        if (++i == changes.size())
            i = 0;
    });
    benchmark::DoNotOptimize(conflicts);
    ppdClose(ppd);
    benchsupport::Keep(state, "ppd_one_change", seconds);
}

} // namespace benchppd
