// Export and import of an attribute list the size of a devmode's private
// block (about 6 KB stored) against copying the same bytes with memcpy. The
// summary lines after the table give the time ratios (ours / memcpy).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

using benchsupport::g_seconds;

template <class F>
void Run(benchmark::State& state, const char* name, F f) {
    const double seconds = benchsupport::SecondsPerIteration(state, f);
    if (state.iterations()) benchsupport::Record(name, seconds);
}

// Settings as a devmode carries them: options, numbers, texts, booleans and
// a few collections, until the stored form reaches about 6 KB.
AttributeBytesRawList DevmodeSizedList() {
    AttributeBytesRawList list;
    int32_t feature = 100;
    ByteBuffer state;
    while (true) {
        list.GetAttributeBytesRawListState(state);
        if (state.size() >= 6000) break;
        const int32_t f = feature;
        feature += 4;
        list.AddAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesOptionValue(AttributeBytesValueId(5000 + f), true));
        list.AddAttributeBytes(AttributeBytesFeatureId(f + 1), AttributeBytesIntegerValue(f * 3, true));
        list.AddAttributeBytes(AttributeBytesFeatureId(f + 2), AttributeBytesBooleanValue(f % 2 == 0, f % 3 != 0));
        list.AddAttributeBytes(AttributeBytesFeatureId(f + 3), AttributeBytesStringValue(u"kvr-setting-text", true));
        if (feature % 40 == 0) {
            AttributeBytesRawList size;
            size.AddAttributeBytes(AttributeBytesFeatureId(172), AttributeBytesDimensionValue(Dimension(21000, Dimension::UNITS_100THS_OF_MMS), true));
            size.AddAttributeBytes(AttributeBytesFeatureId(173), AttributeBytesDimensionValue(Dimension(29700, Dimension::UNITS_100THS_OF_MMS), true));
            AttributeBytesRawList col;
            col.AddAttributeBytes(AttributeBytesFeatureId(164), AttributeBytesListValue(1, size, true));
            col.AddAttributeBytes(AttributeBytesFeatureId(165), AttributeBytesOptionValue(AttributeBytesNewValueId(u"custom-media"), true));
            list.AddAttributeBytes(AttributeBytesFeatureId(feature++), AttributeBytesListValue(1, col, true));
        }
    }
    return list;
}

const AttributeBytesRawList& List() {
    static const AttributeBytesRawList list = DevmodeSizedList();
    return list;
}

const ByteBuffer& State() {
    static const ByteBuffer state = [] {
        ByteBuffer b;
        List().GetAttributeBytesRawListState(b);
        return b;
    }();
    return state;
}

void Export(benchmark::State& state) {
    ByteBuffer out;
    Run(state, "export", [&] {
        List().GetAttributeBytesRawListState(out);
        benchmark::DoNotOptimize(out.data());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(State().size()));
}

void Import(benchmark::State& state) {
    AttributeBytesRawList list;
    Run(state, "import", [&] {
        list.SetAttributeBytesRawListState(State());
        benchmark::DoNotOptimize(list.GetNumberOfAttributeBytes());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(State().size()));
}

void ImportIndexed(benchmark::State& state) {
    Run(state, "import indexed", [&] {
        AttributeBytesIndexedList indexed{AttributeBytesRawList(State())};
        benchmark::DoNotOptimize(indexed.GetNumberOfAttributeBytes());
    });
}

void PersistentState(benchmark::State& state) {
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(1, List());
    const PersistentAttributes pa(ns);
    ByteBuffer out;
    Run(state, "persistent container", [&] {
        pa.GetPersistentAttributesState(out);
        benchmark::DoNotOptimize(out.data());
    });
}

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> copy(State().size());
    Run(state, "memcpy", [&] {
        std::memcpy(copy.data(), State().data(), State().size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(State().size()));
}

BENCHMARK(Export);
BENCHMARK(Import);
BENCHMARK(ImportIndexed);
BENCHMARK(PersistentState);
BENCHMARK(Memcpy);

}  // namespace

int main(int argc, char** argv) {
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    std::printf("attribute list: %zu records, %zu bytes stored\n", List().GetNumberOfAttributeBytes(), State().size());
    const auto base = g_seconds.find("memcpy");
    if (base == g_seconds.end() || base->second <= 0) return 0;
    for (const auto& [name, seconds] : g_seconds) {
        if (name == "memcpy") continue;
        std::printf("ratio %s/memcpy: %.1f (%.1f ns vs %.1f ns)\n", name.c_str(), seconds / base->second,
                    seconds * 1e9, base->second * 1e9);
    }
    return 0;
}
