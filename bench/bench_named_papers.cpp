// A user list of 500 named papers through the named-paper services:
//   - sorted inserts: 500 new papers (names in shuffled order) created at
//     the end of the settings list and placed in display order;
//   - group delete: every other paper deleted in one step, the rest
//     renumbered to their entries;
//   - the check of all 500 papers against the device (type, colour, weight
//     and coatings against the device's capabilities).
// No baseline is named for these; the figures are reported per paper from
// the median of the repetitions (setup excluded through manual timing).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

namespace {

// Times named-paper operations on one long-lived model that stands on stub device and service
// objects. Model wires the stubs together and can refill the user list at will, and Measure times
// one step while leaving its preparation out. The benchmarks share that model, so each must set up
// the list it needs and not rely on what another left behind. Their per-paper times collect in a
// map under short names, which main looks up again to print the medians.
constexpr uint32_t kPapers = 500;

// A device with media, a weight range and a few colours.
class Device : public servicestest::PlainCapabilities {
public:
    // Only the weight feature has ranges. For any other feature the output vector is left as it
    // was, so a caller has to look at the found flag, which may be null.
    void GetListOfRanges(const FeatureIdWithContext& f, std::vector<RangeOfInteger>& out, bool* found) const override
    {
        const bool weight = f.GetFeatureId().GetFeatureEnum() == FEATURE_MEDIA_WEIGHT_METRIC;
        if (found)
            *found = weight;
        if (weight)
            out = {RangeOfInteger(60, 220), RangeOfInteger(250, 300)};
    }
    // Only colour has options; otherwise the result is false and the vector is untouched.
    bool GetOptions(const FeatureIdWithContext& f, std::vector<ValueId>& values) const override
    {
        if (f.GetFeatureId().GetFeatureEnum() != FEATURE_MEDIA_COLOR)
            return false;
        values = colours;
        return true;
    }
    std::vector<ValueId> colours;
};

// No special pages: no paper is chosen by name anywhere.
class Services : public servicestest::PartsFeatureServices {
public:
    void GetAllContextsForFeature(const FeatureId&, std::vector<FeatureIdWithContext>& contexts) override
    {
        // Clearing matters because the caller may pass a vector that still holds earlier contexts.
        contexts.clear();
    }
};

struct Model {
    Model()
    {
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        // The transaction manager already holds the address of the services, but their parts are
        // filled in only here. This must be finished before the named-paper services are created,
        // since they take their components from these parts.
        services.parts.current = &settings;
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
        services.parts.policies = &policies;
        services.parts.capabilities = &device;
        services.parts.defaults = &defaults;
        for (const char16_t* colour : {u"white", u"blue", u"yellow"})
            device.colours.push_back(ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_COLOR), CKString(colour)));
        settings.SetOptionValue(Path({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST}),
                                ValueId(FeatureId(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST), CKString(u"named-paper-user")),
                                true);
        papers = std::make_unique<NamedPaperServices>(services.GetFeatureRefComponents(), device, nullptr, nullptr);
        for (uint32_t i = 0; i < kPapers; ++i) {
            // 7919 shares no factor with 500, so each number from 0 to 499 comes up exactly once:
            // i = 0, 1, 2, 3 gives 0, 419, 338, 257. A paper count that is a multiple of 7919
            // would break this. The three-digit padding makes text order equal number order, which
            // holds up to 1000 papers.
            uint32_t k = (i * 7919u) % kPapers;  // shuffled
            names.push_back(ValueId::GetValueIdForStringValue(
                FeatureId(FEATURE_MEDIA_KEY), KovraUtilities::formatString(u"Paper %03u", k)));
        }
    }
    static FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
    {
        FeatureIdWithContext key;
        for (tagFeatureEnum f : features)
            key.PushFeature(FeatureId(f));
        return key;
    }
    // The user list emptied and filled with the 500 papers in display order.
    void Fill()
    {
        NamedPaperItemList& list = papers->GetOrCreateNamedPaperItemList();
        list.DeleteAllItems();
        for (uint32_t i = 0; i < kPapers; ++i) {
            SharedPtr<NamedPaperItem> paper = NamedPaperItem::CreateNewItem(settings, names[i]);
            FeatureIdWithContext col = paper->GetFeatureIdWithContext();
            col.PushFeature(FeatureId(FEATURE_MEDIA_COL));
            // Weight and colour each extend their own copy of the media path, which makes them
            // siblings below it.
            FeatureIdWithContext weight = col;
            weight.PushFeature(FeatureId(FEATURE_MEDIA_WEIGHT_METRIC));
            // Weights run from 50 to 349 and then start again at 50. Paper 0 gets 50, below the
            // device's first range; paper 100 gets 150, inside it; paper 180 gets 230, in the gap
            // between the ranges; paper 299 gets 349, above both. The device check thus meets
            // fitting and unfitting papers.
            settings.SetIntegerValue(weight, 50 + static_cast<int32_t>(i % 300));
            FeatureIdWithContext colour = col;
            colour.PushFeature(FeatureId(FEATURE_MEDIA_COLOR));
            // The remainder needs at least one colour in the device, which the constructor
            // provides.
            settings.SetOptionValue(colour, device.colours[i % device.colours.size()], true);
            // The list takes ownership through a unique pointer while the new item sits in a
            // shared one, so a copy is handed over.
            papers->AddNamedPaper(std::make_unique<NamedPaperItem>(*paper));
        }
    }

    servicestest::PlainPolicies policies;
    Device device;
    servicestest::NoDefaults defaults;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    Services services;
    // Declaration order is construction order here: the manager needs the services and the change
    // observers, the root transactor needs the manager, policies and job level, and the settings
    // need the observers and policies. Moving a member above one it points to would break setup or
    // teardown.
    TransactionManager transactions{&services, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &policies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, nullptr, nullptr, nullptr, &policies,
                                      nullptr, true, IOECONTEXT_EXCLUSIVE, true, false, 0)};
    std::unique_ptr<NamedPaperServices> papers;
    std::vector<ValueId> names;
};

Model& TheModel()
{
    static Model model;
    return model;
}

std::map<std::string, std::vector<double>> g_runs;  // seconds per paper, one per repetition
uint64_t g_sink = 0;

// Each call adds one figure, the mean time per paper: three passes totalling 4.5 ms over 500
// papers give 3 us. The benchmarks fix their iteration count, because otherwise the library calls
// the function repeatedly to find one and each trial would add a figure too. The registrations
// also need manual time for the reported value to be used.
template <class Setup, class F>
void Measure(benchmark::State& state, const char* name, uint32_t papers, Setup setup, F f)
{
    double total = 0;
    for (auto _ : state) {
        setup();
        const auto begin = std::chrono::steady_clock::now();
        f();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // A run without iterations adds nothing, which avoids a division by zero.
    if (state.iterations())
        g_runs[name].push_back(total / double(state.iterations()) / papers);
}

void BM_SortedInserts(benchmark::State& state)
{
    Model& m = TheModel();
    Measure(
        state, "sorted_inserts", kPapers,
        [&m] {
            // Fill empties the list itself, but inside the timed step. Emptying it here first
            // keeps the removal of the previous pass's papers out of the figure.
            m.papers->GetOrCreateNamedPaperItemList().DeleteAllItems();
        },
        [&m] {
            m.Fill();
            g_sink += m.papers->GetUserList()->GetSize();
        });
}
BENCHMARK(BM_SortedInserts)->UseManualTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GroupDelete(benchmark::State& state)
{
    Model& m = TheModel();
    SelectedNamedPaperItems selection;
    Measure(
        state, "group_delete", kPapers / 2,
        [&m, &selection] {
            m.Fill();
            // The selection outlives a pass, so the items picked last time must go before new ones
            // are added. The loop then takes entries 0, 2, up to 498, which are the 250 papers the
            // time is divided by.
            selection.Empty();
            const auto& items = m.papers->GetUserList()->GetItems();
            for (size_t i = 0; i < items.size(); i += 2)
                selection.AddSelectedItem(items[i]);
        },
        [&m, &selection] {
            m.papers->GetUserList()->DeleteItems(selection);
            g_sink += m.papers->GetUserList()->GetSize();
        });
}
BENCHMARK(BM_GroupDelete)->UseManualTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ValidateAgainstDevice(benchmark::State& state)
{
    Model& m = TheModel();
    // One fill serves all iterations of a repetition, since the timed step checks the papers and
    // does not remove them.
    m.Fill();
    Measure(
        state, "validate", kPapers, [] {},
        [&m] {
            m.papers->ValidateUserPapersAgainstCurrentDevice();
            g_sink += m.papers->GetUserList()->GetItems().front()->ContainsUnsupportedValues();
        });
}
BENCHMARK(BM_ValidateAgainstDevice)->UseManualTime()->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// Takes its argument by value, so sorting leaves the caller's figures in their order. Five values
// give the third smallest; an even number such as 4, 1, 3, 2 gives the mean of the middle two,
// 2.5.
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
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"sorted_inserts", "sorted insert into a user list of 500"},
        {"group_delete", "group delete of 250 of 500, with renumbering"},
        {"validate", "check of 500 user papers against the device"},
    };
    // A benchmark left out by a filter has no figures: the lookup creates an empty entry and its
    // row is skipped. The texts state 500 and 250 literally, so they must follow any change of the
    // paper count.
    for (const auto& row : rows)
        if (!g_runs[row.name].empty())
            std::printf("%s: %.2f us per paper (median of %zu; no baseline named, figure reported)\n", row.text,
                        Median(g_runs[row.name]) * 1e6, g_runs[row.name].size());
    benchmark::DoNotOptimize(g_sink);
    return 0;
}
