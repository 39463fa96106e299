// Delivery of feature-change notifications against plain std::function calls.
//
// one_change_40_observers: one change delivered as one bundle to each of 40
// observers, in priority order (queue, then NotifyObservers).
// nested_NxM: M changes observed by N observers; each observer, when told,
// changes a setting that the observer served first watches and delivers
// again (a nested delivery), as feature handlers do.
// The summary lines give the cost per change and per observer call as a
// ratio to the same number of std::function calls.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/IdWithContext.h"

namespace {

std::map<std::string, double> g_calls;       // observer calls per iteration

template <class F>
void Run(benchmark::State& state, const std::string& name, double callsPerIteration, F f)
{
    g_calls[name] = callsPerIteration;
    benchsupport::Time(state, name.c_str(), f);
}

SharedPtr<SettingIdWithContext> Key(int32_t feature)
{
    return SharedPtr<SettingIdWithContext>(
        new FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))));
}

class CountingObserver : public IObserver {
public:
    std::function<void()> action;
    uint64_t calls = 0;
    void ProcessNotification(const INotification&, unsigned) override
    {
        ++calls;
        if (action)
            action();
    }
};

uint64_t g_sink = 0;

void BM_OneChange40Observers(benchmark::State& state)
{
    FeatureChangeObserverManager manager(CKString(u"bench"));
    std::vector<std::unique_ptr<CountingObserver>> observers;
    for (int i = 0; i < 40; ++i) {
        observers.push_back(std::make_unique<CountingObserver>());
        manager.RegisterObserver(*observers.back(), DataModelIds::SETTINGS_CURRENT, Key(5),
                                 DataModelIds::FEAT_CHANGE_VALUE_CHANGED, 26001 + i % 24);
    }
    const SharedPtr<SettingIdWithContext> key = Key(5);
    Run(state, "one_change_40_observers", 40, [&] {
        manager.AddFeatureChangeNotification(DataModelIds::SETTINGS_CURRENT, key,
                                             DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
        manager.NotifyObservers();
    });
    benchmark::DoNotOptimize(observers.front()->calls);
}
BENCHMARK(BM_OneChange40Observers);

void BM_Nested(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    FeatureChangeObserverManager manager(CKString(u"bench"));
    std::vector<std::unique_ptr<CountingObserver>> observers;
    std::vector<SharedPtr<SettingIdWithContext>> changed;
    for (int c = 0; c < m; ++c)
        changed.push_back(Key(1000 + c));
    // Observer 0 (served first) watches feature 900; every other observer
    // watches the M changed settings and, when told, changes feature 900
    // and delivers at once (nested).
    const SharedPtr<SettingIdWithContext> inner = Key(900);
    for (int i = 0; i < n; ++i) {
        observers.push_back(std::make_unique<CountingObserver>());
        CountingObserver& o = *observers.back();
        const unsigned priority = 26001 + static_cast<unsigned>(i % 24);
        if (i == 0) {
            manager.RegisterObserver(o, DataModelIds::SETTINGS_CURRENT, inner, DataModelIds::FEAT_CHANGE_VALUE_CHANGED,
                                     26001);
            continue;
        }
        for (const auto& key : changed)
            manager.RegisterObserver(o, DataModelIds::SETTINGS_CURRENT, key, DataModelIds::FEAT_CHANGE_VALUE_CHANGED,
                                     priority < 26002 ? 26002 : priority);
        o.action = [&manager, &inner] {
            manager.AddFeatureChangeNotification(DataModelIds::SETTINGS_CURRENT, inner,
                                                 DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
            manager.NotifyObservers();
        };
    }
    // Calls per iteration: n-1 bundles of the changes, n-1 nested bundles for observer 0.
    const double calls = 2.0 * (n - 1);
    const std::string name = "nested_" + std::to_string(n) + "x" + std::to_string(m);
    Run(state, name, calls, [&] {
        for (const auto& key : changed)
            manager.AddFeatureChangeNotification(DataModelIds::SETTINGS_CURRENT, key,
                                                 DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
        manager.NotifyObservers();
    });
    g_calls[name + ":changes"] = m;
    benchmark::DoNotOptimize(observers.front()->calls);
}
BENCHMARK(BM_Nested)->Args({8, 4})->Args({24, 16});

void BM_StdFunctionCall(benchmark::State& state)
{
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < 40; ++i)
        calls.emplace_back([i] { g_sink += static_cast<uint64_t>(i); });
    Run(state, "std_function_x40", 40, [&] {
        for (const auto& f : calls)
            f();
    });
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_StdFunctionCall);

} // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double base = benchsupport::Median("std_function_x40");
    if (base <= 0)
        return 0;
    const double perCall = base / 40.0;
    // The goal: an observer call costs at most 20 plain std::function calls.
    for (const std::string& name : benchsupport::Names()) {
        if (name == "std_function_x40")
            continue;
        const double seconds = benchsupport::Median(name);
        const double calls = g_calls[name];
        const auto changes = g_calls.find(name + ":changes");
        const double perChange = changes != g_calls.end() ? seconds / changes->second : seconds;
        std::printf("%s: %.0f ns per change\n", name.c_str(), perChange * 1e9);
        benchsupport::PrintVerdict(name + " per observer call / std::function call", seconds / calls / perCall,
                                   seconds / calls * 1e9, perCall * 1e9, 2, benchsupport::Goal::AtMost, 20.0);
    }
    return 0;
}
