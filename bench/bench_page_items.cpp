// Page-range edits of one exception entry against boost::icl::interval_set.
//
// One iteration runs the same 1,000 operations on an empty set: adds and
// removes of closed page ranges (pages 1 to 5,000, 1 to 20 pages long, two
// adds to each remove), both structures keeping their ranges merged. The
// summary gives the median of the repetitions, the ratio to the interval set
// and whether it stays within the goal of 3x.

#include <benchmark/benchmark.h>

#include <boost/icl/interval_set.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/pageitems/ExceptionList.h"

namespace {

struct Operation {
    bool add;
    uint32_t from;
    uint32_t to;
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = [] {
        std::vector<Operation> out;
        uint32_t seed = 20261231;
        const auto next = [&seed](uint32_t bound) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        for (int i = 0; i < 1000; ++i) {
            const uint32_t from = 1 + next(5000);
            out.push_back({next(3) != 0, from, from + next(20)});
        }
        return out;
    }();
    return operations;
}

std::map<std::string, std::vector<double>> g_runs;  // seconds per iteration, one per repetition
uint64_t g_sink = 0;

template <class F>
void Measure(benchmark::State& state, const char* name, F f)
{
    const double seconds = benchsupport::SecondsPerIteration(state, f);
    if (state.iterations())
        g_runs[name].push_back(seconds);
}

void BM_PageRangeList(benchmark::State& state)
{
    Measure(state, "page_range_list", [] {
        ExceptionItemPageRangeList list;
        for (const Operation& op : Operations()) {
            if (op.add)
                list.AddPageRange(PageRange(op.from, op.to));
            else
                list.RemovePageRange(PageRange(op.from, op.to));
        }
        g_sink += list.GetCount();
    });
}
BENCHMARK(BM_PageRangeList)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_IclIntervalSet(benchmark::State& state)
{
    using Set = boost::icl::interval_set<unsigned>;
    Measure(state, "icl_interval_set", [] {
        Set set;
        for (const Operation& op : Operations()) {
            const auto range = boost::icl::interval<unsigned>::closed(op.from, op.to);
            if (op.add)
                set.add(range);
            else
                set.subtract(range);
        }
        g_sink += boost::icl::interval_count(set);
    });
}
BENCHMARK(BM_IclIntervalSet)->Repetitions(9)->ReportAggregatesOnly(true);

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = Median(g_runs["page_range_list"]);
    const double baseline = Median(g_runs["icl_interval_set"]);
    if (ours <= 0 || baseline <= 0)
        return 0;
    const double ratio = ours / baseline;
    const double goal = 3.0;
    std::printf("1,000 page-range adds and removes: %.1f us vs boost::icl::interval_set %.1f us (medians of %zu); "
                "ratio %.2f, goal within %.1fx: %s\n",
                ours * 1e6, baseline * 1e6, g_runs["page_range_list"].size(), ratio, goal,
                ratio <= goal ? "met" : "missed");
    benchmark::DoNotOptimize(g_sink);
    return 0;
}
