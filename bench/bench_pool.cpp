// Fixed-block pool allocation against operator new for the block sizes of the
// small data-model objects. Each iteration allocates a batch of blocks and
// frees them again, the pattern of building and dropping identifier sets.
// The pool side goes through the calling thread's storage on every call, as
// a pooled class's operator new does.
//
// After the runs the program prints, per block size, how many times faster
// the pool is than operator new (the goal is at least 2x).

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "toolbox/core/MemoryPool.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

namespace {

constexpr int kBatch = 64;
const size_t kSizes[] = {12, 16, 24, 32, 48, 64};

void BM_Pool(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    UtilitiesDllPerThreadStorage::GetMemoryPool(size);  // warm the pool up
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = UtilitiesDllPerThreadStorage::GetMemoryPool(size)->AllocateFromPool(size);
        benchmark::DoNotOptimize(blocks);
        benchmark::ClobberMemory();
        for (int i = kBatch - 1; i >= 0; --i)
            UtilitiesDllPerThreadStorage::GetMemoryPool(size)->ReturnToPool(blocks[i], size);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The pool taken once per batch (a routine that allocates many objects of
// one class in a row).
void BM_PoolDirect(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        FixedBlockSizeMemoryPool* pool = UtilitiesDllPerThreadStorage::GetMemoryPool(size);
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = pool->AllocateFromPool(size);
        benchmark::DoNotOptimize(blocks);
        benchmark::ClobberMemory();
        for (int i = kBatch - 1; i >= 0; --i)
            pool->ReturnToPool(blocks[i], size);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_OperatorNew(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = ::operator new(size);
        benchmark::DoNotOptimize(blocks);
        benchmark::ClobberMemory();
        for (int i = kBatch - 1; i >= 0; --i)
            ::operator delete(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

int main(int argc, char** argv) {
    for (size_t size : kSizes) {
        benchmark::RegisterBenchmark("BM_Pool", BM_Pool)->Arg(static_cast<int64_t>(size));
        benchmark::RegisterBenchmark("BM_PoolDirect", BM_PoolDirect)->Arg(static_cast<int64_t>(size));
        benchmark::RegisterBenchmark("BM_OperatorNew", BM_OperatorNew)->Arg(static_cast<int64_t>(size));
    }
    benchsupport::RecordingReporter reporter;
    if (!benchsupport::RunBenchmarks(argc, argv, &reporter)) return 1;
    // Speed-up of the pool over operator new (new / pool): the goal is at least 2x.
    for (size_t size : kSizes) {
        const std::string suffix = "/" + std::to_string(size);
        const double plain = benchsupport::Median("BM_OperatorNew" + suffix);
        for (const char* kind : {"BM_Pool", "BM_PoolDirect"}) {
            const double pool = benchsupport::Median(kind + suffix);
            if (pool <= 0 || plain <= 0) continue;
            benchsupport::PrintVerdict(std::string("operator new / ") + kind + suffix, plain / pool, plain * 1e9,
                                       pool * 1e9, 1, benchsupport::Goal::AtLeast, 2.0);
        }
    }
    return 0;
}
