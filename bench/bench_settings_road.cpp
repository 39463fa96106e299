// One change of a setting along the whole road, against plain std::function
// calls: a feature handle opens a transaction reference, the real settings
// store changes the value (the transaction records the backup), the
// settings' notification manager queues the change, the feature-change
// manager delivers the bundles by priority, the reference closes.
//
// road_one_change_40_observers: one integer change delivered to 40
// observers of priorities 26001 to 26024.
// road_nested_NxM: M changes, each observed by N-1 observers; each of them,
// when told, changes a setting through a handle that observer 0 (served
// first) watches, which starts a nested delivery.
// The summary lines give the cost per change and the ratio to the same
// number of std::function calls as there are observer calls per change.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"

using namespace DataModelIds;

namespace {

std::map<std::string, double> g_calls;    // observer calls per change
std::map<std::string, double> g_changes;  // changes per iteration

template <class F>
void Run(benchmark::State& state, const std::string& name, double changesPerIteration, double callsPerChange, F f)
{
    g_calls[name] = callsPerChange;
    g_changes[name] = changesPerIteration;
    benchsupport::Time(state, name.c_str(), f);
}

// One data model's current settings with transactions and delivery.
struct Road {
    Road()
    {
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        transactions.RecordTransactions();
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
    }
    servicestest::PlainPolicies storePolicies;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    TransactionManager transactions{nullptr, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &storePolicies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, nullptr, nullptr, nullptr,
                                      &storePolicies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false, 0)};
    SettingsFeatureRefAdapter current{settings};
    servicestest::PartsFeatureServices services;
    servicestest::PlainCapabilities capabilities;
    servicestest::NoDefaults defaults;
    FeatureRefComponents components{services, current, storePolicies, capabilities, defaults};

    void Watch(IObserver& observer, tagFeatureEnum feature, unsigned priority)
    {
        featureChanges.RegisterObserver(observer, SETTINGS_CURRENT,
                                        SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId(feature))),
                                        FEAT_CHANGE_VALUE_CHANGED, priority);
    }
};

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

// Job-level integer features of the vocabulary, copies excluded.
std::vector<tagFeatureEnum> IntegerFeatures(size_t count)
{
    std::vector<tagFeatureEnum> out;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            if (f != FEATURE_COPIES && id.GetSyntax() == AttributeValueKinds::AVTE_INTEGER &&
                id.GetUniqueSyntax() == AttributeValueKinds::AVTE_INTEGER)
                out.push_back(static_cast<tagFeatureEnum>(f));
        } catch (...) {
        }
    }
    return out;
}

uint64_t g_sink = 0;

void BM_RoadOneChange40Observers(benchmark::State& state)
{
    Road road;
    std::vector<std::unique_ptr<CountingObserver>> observers;
    for (unsigned i = 0; i < 40; ++i) {
        observers.push_back(std::make_unique<CountingObserver>());
        road.Watch(*observers.back(), FEATURE_COPIES, 26001 + i % 24);
    }
    const IntegerFeatureRef copies(road.components, FeatureIdWithContext(FeatureId(FEATURE_COPIES)));
    int32_t value = 0;
    Run(state, "road_one_change_40_observers", 1, 40, [&] { copies.SetValue(++value % 2 + 1); });
    if (observers.front()->calls != static_cast<uint64_t>(value))
        state.SkipWithError("an observer missed a change");
    benchmark::DoNotOptimize(observers.front()->calls);
}
BENCHMARK(BM_RoadOneChange40Observers);

void BM_RoadNested(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    Road road;
    const std::vector<tagFeatureEnum> features = IntegerFeatures(static_cast<size_t>(m));
    if (features.size() < static_cast<size_t>(m)) {
        state.SkipWithError("not enough integer features in the vocabulary");
        return;
    }
    std::vector<IntegerFeatureRef> changed;
    for (tagFeatureEnum f : features)
        changed.emplace_back(road.components, FeatureIdWithContext(FeatureId(f)));
    const IntegerFeatureRef inner(road.components, FeatureIdWithContext(FeatureId(FEATURE_COPIES)));

    // Observer 0 (served first) watches copies; every other observer
    // watches the M changed settings and, when told, changes copies.
    std::vector<std::unique_ptr<CountingObserver>> observers;
    int32_t innerValue = 0;
    for (int i = 0; i < n; ++i) {
        observers.push_back(std::make_unique<CountingObserver>());
        CountingObserver& o = *observers.back();
        if (i == 0) {
            road.Watch(o, FEATURE_COPIES, 26001);
            continue;
        }
        const unsigned priority = 26002 + static_cast<unsigned>(i % 23);
        for (tagFeatureEnum f : features)
            road.Watch(o, f, priority);
        o.action = [&inner, &innerValue] { inner.SetValue(++innerValue); };
    }
    // Calls per change: n-1 bundles of the change, n-1 nested bundles for observer 0.
    const double calls = 2.0 * (n - 1);
    const std::string name = "road_nested_" + std::to_string(n) + "x" + std::to_string(m);
    int32_t value = 0;
    Run(state, name, m, calls, [&] {
        ++value;
        for (const IntegerFeatureRef& handle : changed)
            handle.SetValue(value);
    });
    const uint64_t expected = static_cast<uint64_t>(value) * static_cast<uint64_t>(m) * static_cast<uint64_t>(n - 1);
    if (observers.front()->calls != expected)
        state.SkipWithError("observer 0 missed a nested delivery");
    benchmark::DoNotOptimize(observers.front()->calls);
}
BENCHMARK(BM_RoadNested)->Args({8, 4})->Args({24, 16});

void BM_StdFunctionCall(benchmark::State& state)
{
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < 40; ++i)
        calls.emplace_back([i] { g_sink += static_cast<uint64_t>(i); });
    Run(state, "std_function_x40", 1, 40, [&] {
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
    // The goal: one change along the whole road costs at most 50 times the
    // std::function calls of its observers.
    for (const std::string& name : benchsupport::Names()) {
        if (name == "std_function_x40")
            continue;
        const double changes = g_changes.count(name) ? g_changes[name] : 1.0;
        const double seconds = benchsupport::Median(name) / changes;
        const double calls = g_calls[name];
        std::printf("%s: %.0f ns per change; baseline %.0f std::function calls %.1f ns\n", name.c_str(), seconds * 1e9,
                    calls, perCall * calls * 1e9);
        benchsupport::PrintVerdict(name + " / std::function calls", seconds / (perCall * calls), seconds * 1e9,
                                   perCall * calls * 1e9, 1, benchsupport::Goal::AtMost, 50.0);
    }
    return 0;
}
