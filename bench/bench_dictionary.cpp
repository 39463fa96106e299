// The vocabulary dictionaries against std::unordered_map holding the same
// rows: building the three dictionaries on a new thread, and looking a
// feature, a value and a capability up by number and by name. The summary
// lines after the table give the time ratios (ours / unordered_map).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/CapabilityTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"

namespace {

using benchsupport::Record;
using benchsupport::Run;

// Times `work` on a new thread per iteration (thread start and end excluded).
// What work builds is given back and destroyed after the clock stopped, on
// both sides alike: the dictionaries go with the thread's end, the baseline's
// maps with the object work answers.
template <class F>
void RunOnNewThreads(benchmark::State& state, const char* name, F work)
{
    // Sum of the times the threads measured themselves; divided by the iteration count at the end,
    // it gives the mean handed to Record.
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        // The lambda writes seconds by reference. That needs no lock, because this thread reads it
        // only after join, which orders the write before the read.
        std::thread thread([&] {
            const auto begin = std::chrono::steady_clock::now();
            // Declared outside the timed expression on purpose: built lives until the lambda
            // returns, so its destructor runs after the second clock reading. With work() called
            // as a bare temporary, freeing the maps would count as build time.
            auto built = work();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            benchmark::DoNotOptimize(&built);
        });
        // join also waits for the destructors of the thread's thread-local objects, so one
        // iteration's teardown cannot overlap the next one's build.
        thread.join();
        // Takes effect only for benchmarks registered with UseManualTime.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Without this check a run that made no iterations would divide by zero.
    if (state.iterations())
        Record(name, total / double(state.iterations()), static_cast<int64_t>(state.iterations()));
}

// Packs the pair into one map key, feature in the upper 32 bits and type in the lower: (2, 3)
// gives 0x200000003. The cast to uint32_t stops sign extension. With it (2, -1) gives 0x2FFFFFFFF;
// without it the OR would set every upper bit and the key would be -1 whatever the feature.
int64_t CapabilityKey(int32_t feature, int32_t type) { return (int64_t(feature) << 32) | uint32_t(type); }

// The rows as the baseline maps and the look-ups use them.
struct Rows {
    // Parallel vectors: entry i of a name or key vector belongs to row i of the matching row
    // vector, and the look-ups rely on that. The pointers refer to the rows of the tables and own
    // nothing.
    std::vector<const FeatureTableRow*> features;
    std::vector<const ValueTableRow*> values;
    std::vector<const CapabilityTableRow*> capabilities;
    std::vector<CKString> featureNames;
    std::vector<std::pair<DataModelIds::tagFeatureEnum, CKString>> valueNames;  // (first owner, name)
    std::vector<CKString> valueKeys;                                           // "%.5d%s" of the same
    std::vector<CKString> capabilityNames;

    Rows()
    {
        ForEachFeatureTableRow([this](const FeatureTableRow& row) {
            features.push_back(&row);
            featureNames.emplace_back(row.name);
        });
        // The value table comes in chunks; walking them in order flattens it into one index range,
        // so a look-up can pick a row by a single number.
        for (const ValueTableChunk& chunk : GetValueTableChunks()) {
            for (uint32_t i = 0; i < chunk.rowCount; ++i) {
                const ValueTableRow& row = chunk.rows[i];
                values.push_back(&row);
                // A value can belong to several features, and the first one stands for it here.
                // Element 0 is read unchecked, so every row must have an owner list with at least
                // one feature.
                const auto owner = DataModelIds::tagFeatureEnum(row.owners->Features()[0]);
                valueNames.emplace_back(owner, CKString(row.name));
                // The key is made from the name just stored, so both vectors grow in step. By the
                // format noted above, owner 42 with the name "Tray" gives "00042Tray".
                valueKeys.push_back(DictionaryTextKey(owner, valueNames.back().second.View()).ToString());
            }
        }
        for (const CapabilityTableChunk& chunk : GetCapabilityTableChunks()) {
            for (uint32_t i = 0; i < chunk.rowCount; ++i) {
                capabilities.push_back(&chunk.rows[i]);
                capabilityNames.emplace_back(chunk.rows[i].name);
            }
        }
    }
};

const Rows& TheRows()
{
    // Built on the first call and shared from then on. Callers take the reference before their
    // timed part, so that collecting the rows is not measured.
    static const Rows rows;
    return rows;
}

struct BaselineMaps {
    std::unordered_map<int32_t, const FeatureTableRow*> featureByNumber;
    std::unordered_map<int32_t, const ValueTableRow*> valueByNumber;
    std::unordered_map<int64_t, const CapabilityTableRow*> capabilityByNumber;

    // Meant for a freshly made object, as nothing is cleared first. Reserving the full row count
    // avoids rehashing during the inserts, and emplace keeps the first row if a key occurs twice.
    void Build(const Rows& rows)
    {
        featureByNumber.reserve(rows.features.size());
        valueByNumber.reserve(rows.values.size());
        capabilityByNumber.reserve(rows.capabilities.size());
        for (const FeatureTableRow* row : rows.features)
            featureByNumber.emplace(row->featureEnum, row);
        for (const ValueTableRow* row : rows.values)
            valueByNumber.emplace(row->valueEnum, row);
        for (const CapabilityTableRow* row : rows.capabilities)
            capabilityByNumber.emplace(CapabilityKey(row->featureEnum, row->capabilityType), row);
    }
};

void BuildDictionaries(benchmark::State& state)
{
    // The process-wide name tables are made by the first thread; time the
    // threads that come after it, as every worker thread of the driver.
    std::thread([] { FeatureId::GetFeatureDictionaryInstance(); ValueId::GetValueDictionaryInstance(); CapabilityId::GetCapabilityDictionaryInstance(); }).join();
    // The first access on each new thread is what is timed. The returned 0 is only there because
    // RunOnNewThreads stores the result of work, which therefore cannot be void.
    RunOnNewThreads(state, "build dictionaries", [] {
        benchmark::DoNotOptimize(&FeatureId::GetFeatureDictionaryInstance());
        benchmark::DoNotOptimize(&ValueId::GetValueDictionaryInstance());
        benchmark::DoNotOptimize(&CapabilityId::GetCapabilityDictionaryInstance());
        return 0;
    });
}

void BuildUnorderedMaps(benchmark::State& state)
{
    const Rows& rows = TheRows();
    // Capturing rows by reference is sound because the calling thread waits in join while the new
    // thread reads them.
    RunOnNewThreads(state, "build unordered_maps", [&] {
        // Held by pointer so that the filled maps leave the lambda by moving one pointer, and are
        // freed only when RunOnNewThreads drops built.
        auto maps = std::make_unique<BaselineMaps>();
        maps->Build(rows);
        benchmark::DoNotOptimize(maps.get());
        return maps;
    });
}

// ---- look-ups ---------------------------------------------------------------

// The baseline of a look-up by name: an unordered_map from the same keys to
// the rows, each key found in turn.
template <class Row>
void ByNameBaseline(benchmark::State& state, const char* name, const std::vector<CKString>& keys,
                    const std::vector<const Row*>& rows)
{
    std::unordered_map<CKString, const Row*, CKStringHash> map;
    map.reserve(rows.size());
    // Needs keys to be at least as long as rows. If two rows share a name, the first one stays and
    // both look-ups find it.
    for (size_t i = 0; i < rows.size(); ++i)
        map.emplace(keys[i], rows[i]);
    // The result of find is dereferenced without comparing it to end(), which holds because every
    // key looked up was inserted above.
    Run(state, name, rows.size(), [&](size_t i) { benchmark::DoNotOptimize(map.find(keys[i])->second); });
}

void FeatureByNumber(benchmark::State& state)
{
    const Rows& rows = TheRows();
    // Fetched ahead of Run so that building this thread's dictionary does not fall into the first
    // look-up.
    FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
    Run(state, "feature by number", rows.features.size(), [&](size_t i) {
        // The instance is fetched anew for each look-up, so the cost of reaching it is part of the
        // measured time, as it is for a caller that keeps no reference.
        benchmark::DoNotOptimize(&FeatureId::GetFeatureDictionaryInstance().GetEntry(rows.features[i]->FeatureEnum()));
    });
    benchmark::DoNotOptimize(&dictionary);
}

void FeatureByNumberBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    BaselineMaps maps;
    // Fills all three maps although one is searched; this happens before Run and does not touch
    // the look-up time.
    maps.Build(rows);
    Run(state, "feature by number (unordered_map)", rows.features.size(),
        [&](size_t i) { benchmark::DoNotOptimize(maps.featureByNumber.find(rows.features[i]->featureEnum)->second); });
}

void FeatureByName(benchmark::State& state)
{
    const Rows& rows = TheRows();
    // The result is dropped: the call is made here so that any work the first request for the name
    // index causes stays out of the look-ups.
    FeatureId::GetFeatureDictionaryInstance().GetFeatureNameIndex();
    Run(state, "feature by name", rows.features.size(), [&](size_t i) {
        benchmark::DoNotOptimize(&FeatureId::GetFeatureDictionaryInstance().GetEntryByName(rows.featureNames[i]));
    });
}

void FeatureByNameBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    ByNameBaseline(state, "feature by name (unordered_map)", rows.featureNames, rows.features);
}

void ValueByNumber(benchmark::State& state)
{
    const Rows& rows = TheRows();
    Run(state, "value by number", rows.values.size(), [&](size_t i) {
        benchmark::DoNotOptimize(
            &ValueId::GetValueDictionaryInstance().GetEntry(DataModelIds::tagValueEnum(rows.values[i]->valueEnum)));
    });
}

void ValueByNumberBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    BaselineMaps maps;
    maps.Build(rows);
    Run(state, "value by number (unordered_map)", rows.values.size(),
        [&](size_t i) { benchmark::DoNotOptimize(maps.valueByNumber.find(rows.values[i]->valueEnum)->second); });
}

void ValueByName(benchmark::State& state)
{
    const Rows& rows = TheRows();
    ValueId::GetValueDictionaryInstance().GetValueNameIndex();
    Run(state, "value by name", rows.values.size(), [&](size_t i) {
        // Owner and name are passed separately, so whatever GetEntryByName does to combine them is
        // timed, while the baseline gets its joined key ready-made.
        const auto& [feature, name] = rows.valueNames[i];
        benchmark::DoNotOptimize(&ValueId::GetValueDictionaryInstance().GetEntryByName(feature, name.View()));
    });
}

void ValueByNameBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    // The key text is made beforehand: the baseline does the find only.
    ByNameBaseline(state, "value by name (unordered_map)", rows.valueKeys, rows.values);
}

void CapabilityByNumber(benchmark::State& state)
{
    const Rows& rows = TheRows();
    Run(state, "capability by number", rows.capabilities.size(), [&](size_t i) {
        const CapabilityTableRow* row = rows.capabilities[i];
        benchmark::DoNotOptimize(CapabilityId::GetCapabilityDictionaryInstance().FindEntry(
            DataModelIds::tagFeatureEnum(row->featureEnum), row->capabilityType));
    });
}

void CapabilityByNumberBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    BaselineMaps maps;
    maps.Build(rows);
    Run(state, "capability by number (unordered_map)", rows.capabilities.size(), [&](size_t i) {
        const CapabilityTableRow* row = rows.capabilities[i];
        // The key is packed inside the timed look-up, so the baseline also starts from the two
        // separate numbers that FindEntry receives.
        benchmark::DoNotOptimize(maps.capabilityByNumber.find(CapabilityKey(row->featureEnum, row->capabilityType))->second);
    });
}

void CapabilityByName(benchmark::State& state)
{
    const Rows& rows = TheRows();
    CapabilityId::GetCapabilityDictionaryInstance().GetCapabilityNameIndex();
    Run(state, "capability by name", rows.capabilities.size(), [&](size_t i) {
        benchmark::DoNotOptimize(&CapabilityId::GetCapabilityDictionaryInstance().GetEntryByName(rows.capabilityNames[i]));
    });
}

void CapabilityByNameBaseline(benchmark::State& state)
{
    const Rows& rows = TheRows();
    ByNameBaseline(state, "capability by name (unordered_map)", rows.capabilityNames, rows.capabilities);
}

// UseManualTime makes the library report the seconds given to SetIterationTime; otherwise the
// table would include starting and joining the threads.
BENCHMARK(BuildDictionaries)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildUnorderedMaps)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FeatureByNumber);
BENCHMARK(FeatureByNumberBaseline);
BENCHMARK(FeatureByName);
BENCHMARK(FeatureByNameBaseline);
BENCHMARK(ValueByNumber);
BENCHMARK(ValueByNumberBaseline);
BENCHMARK(ValueByName);
BENCHMARK(ValueByNameBaseline);
BENCHMARK(CapabilityByNumber);
BENCHMARK(CapabilityByNumberBaseline);
BENCHMARK(CapabilityByName);
BENCHMARK(CapabilityByNameBaseline);

void PrintRatio(const char* ours, const char* baseline, double target)
{
    benchsupport::PrintRatio(ours, baseline, 1, target);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // If a command-line filter left out every benchmark that uses the rows, this call is the one
    // that collects them.
    std::printf("rows: %zu features, %zu values, %zu capabilities\n", TheRows().features.size(),
                TheRows().values.size(), TheRows().capabilities.size());
    // The texts must match, character for character, those given to RunOnNewThreads and Run above,
    // since they name the two results to compare. A build of 3 µs against 2 µs is a ratio of 1.5.
    PrintRatio("build dictionaries", "build unordered_maps", 2.0);
    PrintRatio("feature by number", "feature by number (unordered_map)", 1.5);
    PrintRatio("feature by name", "feature by name (unordered_map)", 1.5);
    PrintRatio("value by number", "value by number (unordered_map)", 1.5);
    PrintRatio("value by name", "value by name (unordered_map)", 1.5);
    PrintRatio("capability by number", "capability by number (unordered_map)", 1.5);
    PrintRatio("capability by name", "capability by name (unordered_map)", 1.5);
    return 0;
}
