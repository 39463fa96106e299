// The translators in one run beside their anchors:
//   - the round trip of the demo settings (those of the committed demo
//     file) through the attribute-bytes translator (export, stored state,
//     read back, import into a second instance) against the same records stored and
//     read by the persistence layer alone (goal: at most 3x) and against
//     memcpy of the stored bytes (for information), with the export, the
//     import and the stored state timed alone as its phases;
//   - Settings::operator= of a full tree (every scalar feature of the
//     vocabulary that takes a value at the top) against copying a std::map
//     of as many entries (for information);
//   - CapabilitiesTransformer::FullyPopulateCapabilities of a large tree
//     (every collection of the vocabulary supported at the top, each holding
//     the next, every nested context inheriting), a figure only.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/CapabilitiesTransformer.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

FeatureIdWithContext Key(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum f : features)
        key.PushFeature(FeatureId(f));
    return key;
}

ValueId Value(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId::GetValueIdForStringValue(FeatureId(feature), CKString(name));
}

struct SmallModel {
    FeaturePolicies policies{DM_MODE_DOC_AND_DEVICE};
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};

    std::unique_ptr<Settings> Fresh()
    {
        return std::make_unique<Settings>(SettingsContext(SettingsInstanceId(SETTINGS_TEMP), changes, events, nullptr,
                                                          nullptr, nullptr, &policies, nullptr, false,
                                                          IOECONTEXT_INCLUSIVE, true, false, 0));
    }
    // The filter of the committed demo file: every setting, unspecified
    // values included.
    std::unique_ptr<AttributeFilter> All()
    {
        return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE,
                                                            AttributeFilter::E_INCLUDE_UNSPECIFIED);
    }
};

SmallModel& Model()
{
    static SmallModel model;
    return model;
}

// The demo settings: options, a list of options, a collection with a
// nested collection of dimensions, an integer and an unspecified value.
Settings& Demo()
{
    static std::unique_ptr<Settings> demo = [] {
        std::unique_ptr<Settings> s = Model().Fresh();
        s->SetIntegerValue(Key({FEATURE_COPIES}), 2);
        s->SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        s->SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"Quarterly report \u00e9t\u00e9"));
        s->SetOptionsList(Key({FEATURE_FINISHINGS}),
                          {Value(FEATURE_FINISHINGS, u"staple"), Value(FEATURE_FINISHINGS, u"punch")});
        s->SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                             Dimension(210, Dimension::UNITS_MMS));
        s->SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                             Dimension(297, Dimension::UNITS_MMS));
        s->SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        s->SetOptionValue(Key({FEATURE_SHEET_COLLATE}), Value(FEATURE_SHEET_COLLATE, u"collated"), true);
        s->SetIsSpecified(Key({FEATURE_SHEET_COLLATE}), false);
        return s;
    }();
    return *demo;
}

const AttributeBytesRawList& DemoRecords()
{
    static const AttributeBytesRawList records =
        AttributeBytesListTranslator(Model().All(), Demo()).ExportSettings();
    return records;
}

void BM_DemoRoundTrip(benchmark::State& state)
{
    std::unique_ptr<Settings> target = Model().Fresh();
    benchsupport::Time(state, "translator round trip", [&] {
        const AttributeBytesRawList out = AttributeBytesListTranslator(Model().All(), Demo()).ExportSettings();
        ByteBuffer stored;
        out.GetAttributeBytesRawListState(stored);
        const AttributeBytesRawList in(stored);
        AttributeBytesListTranslator(Model().All(), *target)
            .ImportSettings(in, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE);
        benchmark::DoNotOptimize(target.get());
    });
}

// The round trip's phases, each alone: the export, the stored state
// written and read back, the import of the read records.
void BM_DemoExportPhase(benchmark::State& state)
{
    benchsupport::Time(state, "phase export", [&] {
        const AttributeBytesRawList out = AttributeBytesListTranslator(Model().All(), Demo()).ExportSettings();
        benchmark::DoNotOptimize(out.GetNumberOfAttributeBytes());
    });
}

void BM_DemoImportPhase(benchmark::State& state)
{
    ByteBuffer stored;
    DemoRecords().GetAttributeBytesRawListState(stored);
    const AttributeBytesRawList in(stored);
    std::unique_ptr<Settings> target = Model().Fresh();
    benchsupport::Time(state, "phase import", [&] {
        AttributeBytesListTranslator(Model().All(), *target)
            .ImportSettings(in, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE);
        benchmark::DoNotOptimize(target.get());
    });
}

void BM_DemoLayerOnly(benchmark::State& state)
{
    const AttributeBytesRawList& records = DemoRecords();
    benchsupport::Time(state, "persistence layer", [&] {
        ByteBuffer stored;
        records.GetAttributeBytesRawListState(stored);
        const AttributeBytesRawList in(stored);
        benchmark::DoNotOptimize(in.GetNumberOfAttributeBytes());
    });
}

void BM_DemoMemcpy(benchmark::State& state)
{
    ByteBuffer stored;
    DemoRecords().GetAttributeBytesRawListState(stored);
    std::vector<uint8_t> to(stored.size());
    benchsupport::Time(state, "memcpy", [&] {
        std::memcpy(to.data(), stored.data(), stored.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}

// Every vocabulary feature that takes an integer, text or boolean at the
// top, each set once: the count of settings made.
size_t FillFullTree(Settings& s)
{
    size_t count = 0;
    for (int32_t n = 3; n <= kLastGeneratedPublicFeatureEnum; ++n) {
        const auto feature = static_cast<tagFeatureEnum>(n);
        if (!FeatureId::DoesFeatureIdExist(feature) || FeatureId::IsDeprecatedFeature(feature))
            continue;
        try {
            const FeatureIdWithContext key = Key({feature});
            switch (FeatureId(feature).GetUniqueSyntax()) {
            case AVK::AVTE_INTEGER:
                s.SetIntegerValue(key, n);
                break;
            case AVK::AVTE_STRING:
                s.SetStringValue(key, CKString(u"text"));
                break;
            case AVK::AVTE_BOOLEAN:
                s.SetBooleanValue(key, n % 2 == 0);
                break;
            default:
                continue;
            }
            ++count;
        } catch (const KovraException&) {
        }
    }
    return count;
}

size_t g_fullTreeEntries = 0;

void BM_SettingsAssign(benchmark::State& state)
{
    static std::unique_ptr<Settings> full = [] {
        std::unique_ptr<Settings> s = Model().Fresh();
        g_fullTreeEntries = FillFullTree(*s);
        return s;
    }();
    std::unique_ptr<Settings> target = Model().Fresh();
    benchsupport::Time(state, "Settings::operator=", [&] {
        *target = *full;
        benchmark::DoNotOptimize(target.get());
    });
}

void BM_MapCopy(benchmark::State& state)
{
    std::map<int32_t, std::u16string> entries;
    const size_t n = g_fullTreeEntries ? g_fullTreeEntries : 300;
    for (size_t i = 0; i < n; ++i)
        entries.emplace(static_cast<int32_t>(i * 3 + 3), u"text");
    benchsupport::Time(state, "std::map copy", [&] {
        std::map<int32_t, std::u16string> copy = entries;
        benchmark::DoNotOptimize(copy.size());
    });
}

// A capabilities tree of every collection the vocabulary has, supported at
// the top, each holding the next (so that contexts nest to the walk's depth
// limit) and a few of the integer members listed at the top.
struct LargeTree {
    std::unique_ptr<capstest::CapsModel> model = std::make_unique<capstest::CapsModel>();
    size_t collections = 0;

    LargeTree()
    {
        std::vector<FeatureId> top;
        std::vector<FeatureId> collections;
        std::vector<FeatureId> members;
        for (int32_t n = 3; n <= kLastGeneratedPublicFeatureEnum; ++n) {
            const auto feature = static_cast<tagFeatureEnum>(n);
            if (!FeatureId::DoesFeatureIdExist(feature) || FeatureId::IsDeprecatedFeature(feature))
                continue;
            const FeatureId id(feature);
            if (id.GetUniqueSyntax() == AVK::AVTE_LISTOFATTRIBUTES)
                collections.push_back(id);
            else if (id.GetUniqueSyntax() == AVK::AVTE_INTEGER && members.size() < 40)
                members.push_back(id);
        }
        this->collections = collections.size();
        top = collections;
        top.insert(top.end(), members.begin(), members.end());
        model->caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), top, true);
        // Each collection holds the next one and three members: a nested
        // context (C1 inside C0, C2 inside that, ...) has no lists of its
        // own and takes those of the nearest ancestor.
        for (size_t i = 0; i + 1 < collections.size(); ++i) {
            std::vector<FeatureId> inside{collections[i + 1]};
            for (size_t m = 0; m < 3 && m < members.size(); ++m)
                inside.push_back(members[(i + m) % members.size()]);
            try {
                model->caps.AddListOfFeaturesSupportedCapability(
                    FeatureIdWithContext(FeatureIdWithContext(), collections[i]), inside, true);
            } catch (const KovraException&) {
                // A collection without a supported-features capability.
            }
        }
        // A range for the members that have one in the vocabulary.
        for (const FeatureId& member : members) {
            try {
                model->caps.AddIntegerRangeCapability(FeatureIdWithContext(FeatureIdWithContext(), member), 1, 99);
            } catch (const KovraException&) {
            }
        }
    }
};

size_t g_collections = 0;
uint32_t g_copied = 0;

void BM_FullyPopulateCapabilities(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<LargeTree>();
        state.ResumeTiming();
        CapabilitiesTransformer transformer(tree->model->caps, tree->model->Capabilities());
        transformer.FullyPopulateCapabilities();
        state.PauseTiming();
        g_collections = tree->collections;
        g_copied = transformer.GetLastCopiedCount();
        tree.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DemoRoundTrip);
BENCHMARK(BM_DemoExportPhase);
BENCHMARK(BM_DemoImportPhase);
BENCHMARK(BM_DemoLayerOnly);
BENCHMARK(BM_DemoMemcpy);
BENCHMARK(BM_SettingsAssign);
BENCHMARK(BM_MapCopy);
BENCHMARK(BM_FullyPopulateCapabilities)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::RecordingReporter reporter;
    if (!benchsupport::RunBenchmarks(argc, argv, &reporter))
        return 1;
    ByteBuffer stored;
    DemoRecords().GetAttributeBytesRawListState(stored);
    std::printf("demo settings: %zu records, %zu bytes stored\n", DemoRecords().GetNumberOfAttributeBytes(),
                stored.size());
    benchsupport::PrintRatio("round trip / persistence layer", "translator round trip", "persistence layer",
                             benchsupport::Goal::AtMost, 3.0);
    for (const char* phase : {"phase export", "phase import", "persistence layer"})
        if (const double t = benchsupport::Median(phase); t > 0)
            std::printf("round trip, %-17s %8.1f ns\n", phase, t * 1e9);
    benchsupport::PrintRatio("round trip / memcpy", "translator round trip", "memcpy", benchsupport::Goal::None, 0);
    std::printf("full tree: %zu settings\n", g_fullTreeEntries);
    benchsupport::PrintRatio("Settings::operator= / std::map copy", "Settings::operator=", "std::map copy",
                             benchsupport::Goal::None, 0);
    const double populate = benchsupport::Median("BM_FullyPopulateCapabilities/iterations:5");
    if (populate > 0)
        std::printf("figure FullyPopulateCapabilities: %.2f ms for %zu supported collections (%u capabilities copied)\n",
                    populate * 1e3, g_collections, g_copied);
    return 0;
}
