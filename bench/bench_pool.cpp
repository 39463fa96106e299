// Fixed-block pool allocation against operator new for the block sizes of the
// small data-model objects. Each iteration allocates a batch of blocks and
// frees them again, the pattern of building and dropping identifier sets.
// The pool side goes through the calling thread's storage on every call, as
// a pooled class's operator new does.
//
// After the runs the program prints, per block size, how many times faster
// the pool is than operator new (the goal is at least 2x).

#include <benchmark/benchmark.h>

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

// Collects the measured times to print the ratios after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nspeed-up of the pool over operator new (goal >= 2.0x)\n");
        std::printf("block size  per-call lookup  pool taken once\n");
        bool below = false;
        for (size_t size : kSizes) {
            const std::string suffix = "/" + std::to_string(size);
            const double lookup = Ratio("BM_Pool" + suffix, "BM_OperatorNew" + suffix);
            const double direct = Ratio("BM_PoolDirect" + suffix, "BM_OperatorNew" + suffix);
            below = below || lookup < 2.0 || direct < 2.0;
            std::printf("%10zu  %13.2fx%s  %14.2fx%s\n", size, lookup, lookup >= 2.0 ? " " : "*", direct,
                        direct >= 2.0 ? " " : "*");
        }
        if (below)
            std::printf("(* below the goal)\n");
    }

private:
    double Ratio(const std::string& pool, const std::string& plain) const {
        auto p = m_times.find(pool);
        auto n = m_times.find(plain);
        if (p == m_times.end() || n == m_times.end() || p->second <= 0)
            return 0;
        return n->second / p->second;
    }

    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    for (size_t size : kSizes) {
        benchmark::RegisterBenchmark("BM_Pool", BM_Pool)->Arg(static_cast<int64_t>(size));
        benchmark::RegisterBenchmark("BM_PoolDirect", BM_PoolDirect)->Arg(static_cast<int64_t>(size));
        benchmark::RegisterBenchmark("BM_OperatorNew", BM_OperatorNew)->Arg(static_cast<int64_t>(size));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
