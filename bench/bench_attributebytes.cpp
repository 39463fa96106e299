// Export and import of an attribute list the size of a devmode's private
// block (about 6 KB stored) against copying the same bytes with memcpy. The
// summary lines after the table give the time ratios (ours / memcpy) with
// their goals: export at most 20x, import (a list read again from its
// stored state, as the translators do on every change) at most 100x, the
// persistent container (settings stored again unchanged) at most 150x. The
// import into a new list, the indexed import and the container with a
// change every time (a full compression) are shown for information.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

template <class F>
void Run(benchmark::State& state, const char* name, F f) {
    benchsupport::Time(state, name, f);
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

// Into a new list every time: every record is read and made.
void ImportNew(benchmark::State& state) {
    Run(state, "import into a new list", [&] {
        AttributeBytesRawList list(State());
        benchmark::DoNotOptimize(list.GetNumberOfAttributeBytes());
    });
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

// Two containers that differ in one setting, stored in turn: every call
// compresses anew.
void PersistentStateChanged(benchmark::State& state) {
    AttributeBytesNameSpaces a;
    a.SetNameSpaceAttributes(1, List());
    AttributeBytesRawList changed = List();
    changed.AddAttributeBytes(AttributeBytesFeatureId(99), AttributeBytesIntegerValue(1, true));
    AttributeBytesNameSpaces b;
    b.SetNameSpaceAttributes(1, changed);
    const PersistentAttributes pa(a);
    const PersistentAttributes pb(b);
    ByteBuffer out;
    bool flip = false;
    Run(state, "persistent container, changed", [&] {
        (flip ? pa : pb).GetPersistentAttributesState(out);
        flip = !flip;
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
BENCHMARK(ImportNew);
BENCHMARK(ImportIndexed);
BENCHMARK(PersistentState);
BENCHMARK(PersistentStateChanged);
BENCHMARK(Memcpy);

}  // namespace

int main(int argc, char** argv) {
    using benchsupport::Goal;
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    std::printf("attribute list: %zu records, %zu bytes stored\n", List().GetNumberOfAttributeBytes(), State().size());
    benchsupport::PrintRatio("export / memcpy", "export", "memcpy", Goal::AtMost, 20);
    benchsupport::PrintRatio("import / memcpy", "import", "memcpy", Goal::AtMost, 100);
    benchsupport::PrintRatio("persistent container / memcpy", "persistent container", "memcpy", Goal::AtMost, 150);
    benchsupport::PrintRatio("import into a new list / memcpy", "import into a new list", "memcpy", Goal::None, 0);
    benchsupport::PrintRatio("import indexed / memcpy", "import indexed", "memcpy", Goal::None, 0);
    benchsupport::PrintRatio("persistent container, changed / memcpy", "persistent container, changed", "memcpy",
                             Goal::None, 0);
    return 0;
}
