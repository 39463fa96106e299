// One "media-type" change on a demo-sized model with every feature handler
// the data-model manager makes (its own fourteen and the controller's
// twenty-five, with the constraint engine), the notifications an observer of
// the two media collections receives per change, and the same change on the same model without the handlers,
// against libcups marking one option (cupsMarkOptions) and counting the
// conflicts (ppdConflicts) on a large PPD (22 options of six choices, 2,774
// constraints). Also the population of the model with and without the
// handlers (figures without a goal). Medians of the repetitions. Goal: one
// change with the handlers at most a tenth of libcups' time.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ppd_rules.h"
#include "bench/bench_support.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

// Builds a small data model from DemoSource, changes its media type over and over with or without
// the feature handlers, and sets the time against libcups marking an option and counting
// conflicts. DemoModel installs the constraint engine factory, populates the manager and puts the
// old factory back at its end. CountingObserver tallies what the manager delivers during the
// changes, and the average per change goes to main through g_notificationsPerChange. The times
// travel by name through Keep and KeptMedian.
constexpr double kGoal = 0.1;
using benchsupport::Keep;
using benchsupport::KeptMedian;

FeatureId Feature(int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

// Takes the numbers from the outermost feature inwards: Path({kEffectiveCol, kMediaCol,
// kMediaType}) is the media type within the media collection within the output's collection. An
// empty list gives the top level.
FeatureIdWithContext Path(std::initializer_list<int> numbers)
{
    FeatureIdWithContext key;
    for (int n : numbers)
        key.PushFeature(Feature(n));
    return key;
}

// Feature numbers for Feature and Path. kMediaCol is used both at the top level and inside
// kEffectiveCol, so only the full path tells the two media types apart.
constexpr int kMediaCol = 210, kMediaType = 175, kWeight = 179, kEffectiveCol = 477, kSides = FEATURE_SIDES, kCopies = FEATURE_COPIES,
              kJobType = 36, kHoldTime = 827;

// The order matters: DemoSource makes the first type that the vocabulary knows the default.
const std::vector<const char16_t*>& MediaTypes()
{
    static const std::vector<const char16_t*> types = {u"stationery", u"transparency", u"labels", u"envelope",
                                                       u"cardstock",  u"stationery-heavyweight",
                                                       u"cardstock-heavyweight"};
    return types;
}

// Names that the vocabulary does not know for the feature are left out and the rest keep their
// order, so the result can be shorter than names. Callers that use front() or index into it need
// at least one known name.
std::vector<ValueId> Values(int feature, const std::vector<const char16_t*>& names)
{
    std::vector<ValueId> out;
    for (const char16_t* name : names)
        if (ValueId::DoesValueIdExist(Feature(feature), CKString(name)))
            out.emplace_back(Feature(feature), CKString(name));
    return out;
}

// The demo queue's features: the job's media collection with its type and
// weight, the output's media collection, sides, copies, the job type and
// its hold time.
class DemoSource : public DataSource {
public:
    // Works from the top level inwards: the supported features of a context are listed before the
    // features inside it get their values. The defaults come last, when the values they pick from
    // have been added.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{Feature(kMediaCol), Feature(kEffectiveCol), Feature(kSides), Feature(kCopies),
                                   Feature(kJobType), Feature(kHoldTime)},
            true);
        caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}),
                                                  std::vector<FeatureId>{Feature(kMediaType), Feature(kWeight)}, true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol}), Feature(kMediaCol), true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol, kMediaCol}), Feature(kMediaType), true);
        // One list serves both media type contexts, so a type chosen for the job is also among the
        // values of the output's collection.
        const std::vector<ValueId> types = Values(kMediaType, MediaTypes());
        caps.AddOptionsCapability(Path({kMediaCol, kMediaType}), types, false);
        caps.AddOptionsCapability(Path({kEffectiveCol, kMediaCol, kMediaType}), types, false);
        caps.AddOptionsCapability(Path({kSides}),
                                  Values(kSides, {u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"}),
                                  false);
        caps.AddIntegerRangeCapability(Path({kCopies}), 1, 999);
        Settings& defaults = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        defaults.SetOptionValue(Path({kMediaCol, kMediaType}), types.front(), true);
        defaults.SetIntegerValue(Path({kCopies}), 1);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Counts the feature changes delivered to an observer of every setting of
// the current settings.
class CountingObserver : public IObserver {
public:
    // A bundle counts with the size of its set, so one delivery carrying three changes adds 3. For
    // other kinds of notification the cast yields null and nothing is added.
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification))
            count += static_cast<long>(bundle->GetNotificationSet().size());
    }
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CountingObserver"); }
    long count = 0;
};

// Ties the engine factory, the environment and the manager to one lifetime. The members are set up
// in declaration order, the root before the loader and the source, and the constructor body then
// makes the manager that uses them.
struct DemoModel {
    explicit DemoModel(bool handlers)
    {
        // Set before the manager is made and populated; the factory it replaces is kept for the
        // destructor.
        previous = SetDataModelConstraintEngineFactory(&DataModelConstraintEngineMkII::Create);
        manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"), loader,
                                                     nullptr, false, false);
        std::vector<DataSource*> sources{&source};
        manager->PopulateFromSourceData(sources, handlers);
    }
    ~DemoModel()
    {
        // The manager is destroyed by hand here because members go only after the destructor body,
        // which would be after the factory has been switched back.
        manager.reset();
        SetDataModelConstraintEngineFactory(previous);
    }
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    DemoSource source;
    std::unique_ptr<DataModelManager> manager;
    DataModelConstraintEngineFactory previous = nullptr;
};

// Index 0 is the run without the handlers and 1 the run with them. Each repetition overwrites its
// entry, so main prints the average of the last one, next to a time that is a median.
double g_notificationsPerChange[2] = {0, 0};

void OneMediaTypeChange(benchmark::State& state, bool handlers, const char* name)
{
    DemoModel model(handlers);
    DataModelManager& manager = *model.manager;
    // Declared after the model and so destroyed before it, which is why it has to be unregistered
    // below while both exist.
    CountingObserver observer;
    // Watches the media type that is set, the weight beside it and the media type in the output's
    // collection, so that changes written in reply are counted as well. The list, the change id
    // and the priority must match those of the unregistering loop below.
    for (const FeatureIdWithContext& path :
         {Path({kMediaCol, kMediaType}), Path({kMediaCol, kWeight}), Path({kEffectiveCol, kMediaCol, kMediaType})})
        manager.RegisterObserver(observer, SettingsInstanceId(SETTINGS_CURRENT), path,
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    // Four different types in a cycle, so each step sets another value than the one before it,
    // provided the vocabulary knows at least two of them. The first is also the default.
    const std::vector<ValueId> types = Values(kMediaType, {u"stationery", u"transparency", u"cardstock", u"labels"});
    const FeatureIdWithContext key = Path({kMediaCol, kMediaType});
    size_t i = 0;
    long changes = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        // One change as a client makes it: inside a mass set, whose end
        // delivers the change and what the handlers write in reply.
        manager.BeginMassSet();
        manager.GetOptionFeature(key).SetValue(types[i]);
        manager.EndMassSet();
        // Counted where the change is made, so the average below divides by exactly the changes
        // the observer was registered for.
        ++changes;
        if (++i == types.size())
            i = 0;
    });
    for (const FeatureIdWithContext& path :
         {Path({kMediaCol, kMediaType}), Path({kMediaCol, kWeight}), Path({kEffectiveCol, kMediaCol, kMediaType})})
        manager.UnregisterObserver(observer, SettingsInstanceId(SETTINGS_CURRENT), path,
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    // Guards the division; 12 notifications over 4 changes give 3.0.
    if (changes)
        g_notificationsPerChange[handlers ? 1 : 0] = double(observer.count) / double(changes);
    Keep(state, name, seconds);
}

void BM_MediaTypeChangeWithHandlers(benchmark::State& state)
{
    OneMediaTypeChange(state, true, "with_handlers");
}
BENCHMARK(BM_MediaTypeChangeWithHandlers)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MediaTypeChangeWithoutHandlers(benchmark::State& state)
{
    OneMediaTypeChange(state, false, "without_handlers");
}
BENCHMARK(BM_MediaTypeChangeWithoutHandlers)->Repetitions(5)->ReportAggregatesOnly(true);

// libcups: one option marked and the conflicts counted on the large PPD.
void BM_PpdMarkAndConflicts(benchmark::State& state)
{
    const std::string path = benchppd::WritePpd("/tmp/bench_handlers_XXXXXX");
    // An empty path, from a file that could not be written, ends in the same error as a PPD that
    // does not load.
    ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
    // ppdOpenFile has read the whole file by the time it returns, so the file can go at once, also
    // when loading failed.
    if (!path.empty())
        unlink(path.c_str());
    if (!ppd) {
        state.SkipWithError("the generated PPD did not load");
        return;
    }
    // Gives every option its default choice before the first change is marked.
    ppdMarkDefaults(ppd);
    std::vector<std::pair<std::string, std::string>> changes;
    // The pair (3, 2) becomes Opt3 and V2, which must be the names the generated PPD uses. The
    // strings are made here so that the loop does not time their construction.
    for (const auto& [f, v] : benchppd::MakeChanges())
        changes.emplace_back("Opt" + std::to_string(f), "V" + std::to_string(v));
    size_t i = 0;
    int conflicts = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        cups_option_t* options = nullptr;
        // Each iteration builds a list of one option from nothing and frees it again, so this
        // small allocation is part of the libcups figure.
        const int count = cupsAddOption(changes[i].first.c_str(), changes[i].second.c_str(), 0, &options);
        cupsMarkOptions(ppd, count, options);
        cupsFreeOptions(count, options);
        // The sum means nothing in itself; it is there so that the result of each call is used.
        conflicts += ppdConflicts(ppd);
        if (++i == changes.size())
            i = 0;
    });
    benchmark::DoNotOptimize(conflicts);
    ppdClose(ppd);
    Keep(state, "ppd_mark_and_conflicts", seconds);
}
BENCHMARK(BM_PpdMarkAndConflicts)->Repetitions(5)->ReportAggregatesOnly(true);

void Populate(benchmark::State& state, bool handlers, const char* name)
{
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        // The model also ends inside the lambda, so the figure covers construction, population and
        // destruction.
        DemoModel model(handlers);
        benchmark::DoNotOptimize(model.manager.get());
    });
    Keep(state, name, seconds);
}

void BM_PopulationWithHandlers(benchmark::State& state)
{
    Populate(state, true, "population_with_handlers");
}
BENCHMARK(BM_PopulationWithHandlers)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PopulationWithoutHandlers(benchmark::State& state)
{
    Populate(state, false, "population_without_handlers");
}
BENCHMARK(BM_PopulationWithoutHandlers)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = KeptMedian("with_handlers");
    const double bare = KeptMedian("without_handlers");
    const double anchor = KeptMedian("ppd_mark_and_conflicts");
    if (ours > 0)
        std::printf("one media-type change with all handlers: %.1f us, %.1f notifications delivered to the observer\n",
                    ours * 1e6, g_notificationsPerChange[1]);
    if (bare > 0)
        std::printf("the same change without the handlers: %.1f us, %.1f notifications delivered\n", bare * 1e6,
                    g_notificationsPerChange[0]);
    // Needs both medians. The times are kept in seconds and passed on here in nanoseconds, while
    // the ratio has no unit: 6 us against 100 us is 0.06 and within the goal.
    if (ours > 0 && anchor > 0)
        benchsupport::PrintVerdict("media-type change with handlers / cupsMarkOptions + ppdConflicts", ours / anchor,
                                   ours * 1e9, anchor * 1e9, 0, benchsupport::Goal::AtMost, kGoal);
    const double popWith = KeptMedian("population_with_handlers");
    const double popWithout = KeptMedian("population_without_handlers");
    // Printed only as a pair, since the two figures are meant to be compared.
    if (popWith > 0 && popWithout > 0)
        std::printf("population with the handlers %.2f ms, without %.2f ms\n", popWith * 1e3, popWithout * 1e3);
    return 0;
}
