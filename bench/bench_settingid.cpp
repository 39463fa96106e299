// Settings keys against a baseline of three (kind, number) int pairs: equality
// and order of three-level keys, their cached hash, and the hash recomputed
// after a change. The summary lines after the table give the time ratios
// (keys / int pairs).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/IdWithContext.h"

namespace {

using benchsupport::Record;
using benchsupport::Run;

// Times 64 settings keys and 64 plain baseline keys through the same four operations, so the two
// labels of a pair differ in the key type and not in the workload. One shared data set, built
// before any timing, feeds the benchmarks by index, and main prints one ratio per pair of labels
// afterwards. The two rehash benchmarks work on the shared entries in place and are registered
// last.
constexpr size_t kKeys = 64;

// The baseline key: three (kind, number) pairs.
using Pairs = std::array<std::pair<int32_t, int32_t>, 3>;

// Lexicographic: the first kind or number that differs decides. Equal keys give false, as a strict
// order requires.
bool PairsLess(const Pairs& a, const Pairs& b)
{
    for (size_t i = 0; i < 3; ++i) {
        if (a[i].first != b[i].first)
            return a[i].first < b[i].first;
        if (a[i].second != b[i].second)
            return a[i].second < b[i].second;
    }
    return false;
}

uint32_t PairsHash(const Pairs& p)
{
    // Each step shifts the earlier sum left by five bits and adds the pair, wrapping modulo 2^32.
    // For {1,199}, {3,0}, {1,40} h becomes 200, 6403, then 204937, and that single word is
    // checksummed.
    uint32_t h = 0;
    for (const auto& e : p)
        h = (h << 5) + uint32_t(e.second) + uint32_t(e.first);
    return SettingIdWithContext::ComputeChecksumOfValues(&h, 1);
}

struct Data {
    // Three levels: a list of lists of attributes, the item taken, a member.
    std::vector<FeatureIdWithContext> keys;
    // Entry i is built from a clone of keys[i], so the equality benchmark compares two separate
    // objects.
    std::vector<FeatureIdWithContext> copies;
    std::vector<Pairs> pairs;
    std::vector<Pairs> pairCopies;

    Data()
    {
        // i % 8 gives the item and i / 8 the member, so all 64 keys differ: i = 19 gives item 3
        // and member 42. The pairs must carry the same numbers in the same order, or the two sides
        // would do different work.
        for (size_t i = 0; i < kKeys; ++i) {
            FeatureIdWithContext key;
            key.PushFeature(FeatureId(DataModelIds::tagFeatureEnum(199)), ListOfValuesItemId(uint32_t(i % 8)));
            key.PushFeature(FeatureId(DataModelIds::tagFeatureEnum(40 + int(i / 8))));
            keys.push_back(key);
            copies.push_back(FeatureIdWithContext(*key.Clone()));
            Pairs p = {{{1, 199}, {3, int32_t(i % 8)}, {1, 40 + int32_t(i / 8)}}};
            pairs.push_back(p);
            pairCopies.push_back(p);
        }
        // Asking for each checksum once here keeps the first computation of a cached hash out of
        // the timed loops.
        for (const FeatureIdWithContext& k : keys)
            benchmark::DoNotOptimize(k.GetSettingIdWithContextChecksum());
        for (const FeatureIdWithContext& k : copies)
            benchmark::DoNotOptimize(k.GetSettingIdWithContextChecksum());
    }
};

Data& TheData()
{
    static Data data;
    return data;
}

void BM_KeyEqual(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "key equality", kKeys, [&](size_t i) { benchmark::DoNotOptimize(d.keys[i].IsEqual(d.copies[i])); });
}
void BM_PairsEqual(benchmark::State& state)
{
    Data& d = TheData();
    // The operands are equal, so no early mismatch shortens the comparison of the six ints.
    Run(state, "pairs equality", kKeys, [&](size_t i) { benchmark::DoNotOptimize(d.pairs[i] == d.pairCopies[i]); });
}
void BM_KeyLess(benchmark::State& state)
{
    Data& d = TheData();
    // Entry i meets its successor, and 63 wraps to 0. Neighbours always differ in the item: for i
    // = 0 it is 0 against 1, for i = 7 it is 7 against 0, so both outcomes occur.
    Run(state, "key order", kKeys,
        [&](size_t i) { benchmark::DoNotOptimize(d.keys[i].LessThan(d.copies[(i + 1) % kKeys])); });
}
void BM_PairsLess(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "pairs order", kKeys,
        [&](size_t i) { benchmark::DoNotOptimize(PairsLess(d.pairs[i], d.pairCopies[(i + 1) % kKeys])); });
}
void BM_KeyHash(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "key hash", kKeys, [&](size_t i) { benchmark::DoNotOptimize(d.keys[i].GetSettingIdWithContextChecksum()); });
}
void BM_PairsHash(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "pairs hash", kKeys, [&](size_t i) { benchmark::DoNotOptimize(PairsHash(d.pairs[i])); });
}
void BM_KeyRehash(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "key hash after a change", kKeys, [&](size_t i) {
        d.keys[i].UpdateToReflectChangeToSharedSettingIdPtrType();
        benchmark::DoNotOptimize(d.keys[i].GetSettingIdWithContextChecksum());
    });
}
void BM_PairsRehash(benchmark::State& state)
{
    Data& d = TheData();
    Run(state, "pairs hash after a change", kKeys, [&](size_t i) {
        // XOR with 0 keeps the number, so the entry still equals its copy.
        d.pairs[i][1].second ^= 0;
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(PairsHash(d.pairs[i]));
    });
}

BENCHMARK(BM_KeyEqual);
BENCHMARK(BM_PairsEqual);
BENCHMARK(BM_KeyLess);
BENCHMARK(BM_PairsLess);
BENCHMARK(BM_KeyHash);
BENCHMARK(BM_PairsHash);
BENCHMARK(BM_KeyRehash);
BENCHMARK(BM_PairsRehash);

// A key of three levels against three plain (kind, number) pairs: at most
// twice their time.
void PrintRatio(const char* ours, const char* baseline)
{
    benchsupport::PrintRatio(ours, baseline, 2, 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    TheData();
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // These strings must match the labels passed to Run, since the results are looked up by name.
    PrintRatio("key equality", "pairs equality");
    PrintRatio("key order", "pairs order");
    PrintRatio("key hash", "pairs hash");
    PrintRatio("key hash after a change", "pairs hash after a change");
    return 0;
}
