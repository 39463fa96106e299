// Rule rows composed once per thread and copied for every later model: two
// models built from the same rows share the rows' immutable parts and still
// resolve on their own (a change in one never shows in the other, the second
// works after the first is gone, two threads build at once); rows bound to
// one model's handlers or own context sets, and rows read before a run-time
// value changed their reading, are composed anew.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;
using namespace RuleSets;

namespace {

FeatureIdWithContext At(tagFeatureEnum feature)
{
    return FeatureIdWithContext(FeatureId(feature));
}
FeatureIdWithContext MediaPath()
{
    FeatureIdWithContext key{FeatureId(FEATURE_MEDIA_COL)};
    key.PushFeature(FeatureId(FEATURE_MEDIA_TYPE));
    return key;
}
ValueId Value(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId(FeatureId(feature), CKString(name));
}

// Transparency forces one-sided; two-sided is disabled, not removed.
const RuleRow kModelRows[] = {
    {1, "`media-col` / `media-type` = `transparency`", "`sides` = `one-sided`", "CRE_PREVENT_CAPABILITY_REMOVAL"},
};
const RuleTable kModelTable{"DeviceInterface::AddPatternTestConstraints", kModelRows};

// A source of media type and sides (stationery / two-sided by default) that
// hands its rules over through a rule frame.
class FrameSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL), FeatureId(FEATURE_SIDES)}, true);
        caps.AddListOfFeaturesSupportedCapability(At(FEATURE_MEDIA_COL),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE)}, true);
        caps.AddOptionsCapability(MediaPath(),
                                  {Value(FEATURE_MEDIA_TYPE, u"stationery"), Value(FEATURE_MEDIA_TYPE, u"transparency")},
                                  false);
        caps.AddOptionsCapability(At(FEATURE_SIDES),
                                  {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        standard.SetOptionValue(MediaPath(), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        standard.SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        RuleFrame frame(integrator.GetConstraintsIntegrator(), kModelTable, __FILE__, __LINE__);
        frame.Rule(1);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Models {
    ProductStringLoader loader;
    FrameSource source;

    std::unique_ptr<DataModelManager> Build()
    {
        auto model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                        false, false);
        std::vector<DataSource*> sources{&source};
        model->PopulateFromSourceData(sources, false);
        return model;
    }
};

ConstraintEngineMkII* EngineOf(DataModelManager& model)
{
    auto* host = dynamic_cast<DataModelConstraintEngineMkII*>(model.GetConstraintEnginePtr());
    return host ? &host->GetEngine() : nullptr;
}

std::string Sides(DataModelManager& model)
{
    ValueId v(VALUE_UNSPECIFIED);
    model.GetCurrentSettingsRef().GetOptionValue(At(FEATURE_SIDES), v);
    return v.GetValueName().ToUtf8();
}

void SetMedia(DataModelManager& model, const char16_t* value)
{
    model.GetOptionFeature(MediaPath()).SetValue(Value(FEATURE_MEDIA_TYPE, value));
}

// Whether the rules disable two-sided printing now.
bool TwoSidedDisabled(DataModelManager& model)
{
    const IStateInfoManager* states = model.GetStateInfoManagerPtr();
    std::vector<InterpretedState> interpreted;
    CKString info, cbr;
    if (states)
        states->GetValueInterpretedStates(At(FEATURE_SIDES), {Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                          interpreted, true, info, cbr);
    return interpreted.size() == 1 && interpreted[0].IsDisabled();
}

const SimpleCondition& Trigger(const ConstraintMkIIDefinition& definition)
{
    return dynamic_cast<const SimpleCondition&>(definition.GetTriggerCondition());
}

const SimpleCondition& Target(const ConstraintMkIIDefinition& definition)
{
    return dynamic_cast<const SimpleCondition&>(definition.GetTargetCondition());
}

// Two models of one product on this thread: what the test above says of them.
void ExpectSharedAndIndependent()
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    Models models;
    auto first = models.Build();
    auto second = models.Build();
    EXPECT_EQ(cache.Size(), 1u);
    ConstraintEngineMkII* a = EngineOf(*first);
    ConstraintEngineMkII* b = EngineOf(*second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetDefinitions().size(), 1u);
    ASSERT_EQ(b->GetDefinitions().size(), 1u);
    const ConstraintMkIIDefinition& ruleA = **a->GetDefinitions().begin();
    const ConstraintMkIIDefinition& ruleB = **b->GetDefinitions().begin();
    EXPECT_NE(&ruleA, &ruleB);
    // Both read the pattern's rule options, which neither engine changes.
    EXPECT_EQ(&ruleA.GetConstraintOptions(), &ruleB.GetConstraintOptions());
    EXPECT_NE(&Trigger(ruleA), &Trigger(ruleB));
    EXPECT_EQ(Trigger(ruleA).GetSharedConditionOptions().get(), Trigger(ruleB).GetSharedConditionOptions().get());
    EXPECT_EQ(Trigger(ruleA).GetConstrainableFeature()->GetConstraintEngineMkII(), a);
    EXPECT_EQ(Trigger(ruleB).GetConstrainableFeature()->GetConstraintEngineMkII(), b);
    EXPECT_EQ(ruleB.GetDebugOriginLocationString().ToUtf8(), "AddPatternTestConstraints, rule 1");

    SetMedia(*first, u"transparency");
    EXPECT_EQ(Sides(*first), "one-sided");
    EXPECT_TRUE(TwoSidedDisabled(*first));
    EXPECT_EQ(Sides(*second), "two-sided-long-edge");
    EXPECT_FALSE(TwoSidedDisabled(*second));
    // The first model goes; the second still runs the rule, and so does a third.
    first.reset();
    SetMedia(*second, u"transparency");
    EXPECT_EQ(Sides(*second), "one-sided");
    EXPECT_TRUE(TwoSidedDisabled(*second));
    auto third = models.Build();
    EXPECT_EQ(Sides(*third), "two-sided-long-edge");
    SetMedia(*third, u"transparency");
    EXPECT_EQ(Sides(*third), "one-sided");
}

// Runs body(run, cache) on a thread of its own (its dictionaries hold the
// fixed vocabulary only) with the thread's pattern cache emptied; run(recorder)
// authors rows first..last of table as a model's frame does, with a media-size
// type handler and "Own" as the frame's local context set.
template <typename Body>
void OnThreadOfItsOwn(const RuleTable& table, unsigned first, unsigned last, Body body)
{
    std::thread thread([&] {
        MediaSizeTypeConditionHandler handler(nullptr, nullptr);
        const auto run = [&](RecordingIntegrator& recorder) {
            RuleFrame frame(recorder, table, __FILE__, __LINE__);
            frame.SetMediaSizeTypeConditionHandler(handler);
            frame.SetLocalContextSet("Own", ContextSet::GetNamedSet(0));
            frame.Rules(first, last);
        };
        RulePatternCache& cache = RulePatternCache::ForThisThread();
        cache.Clear();
        body(run, cache);
    });
    thread.join();
}

}  // namespace

TEST(RulePatterns, ModelsOfOneProductShareTheirRowsAndResolveIndependently)
{
    ExpectSharedAndIndependent();
}

// A model that goes leaves its copy of a row's rule to the next model of
// the thread, which is handed it as a fresh copy: its own id, the row's
// location, none of the gone model's state, and the rule runs there as in
// a model handed a new copy.
TEST(RulePatterns, ACopyAModelLetGoOfServesTheNextModelAsAFreshOne)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    Models models;
    auto kept = models.Build();  // the first copy, never kept again
    auto gone = models.Build();
    ConstraintEngineMkII* goneEngine = EngineOf(*gone);
    ASSERT_TRUE(goneEngine && goneEngine->GetDefinitions().size() == 1u);
    const uint32_t leftId = goneEngine->GetDefinitions()[0]->GetConstraintDefinitionId();
    const ConstraintMkIIDefinition* pattern = cache.Find(kModelTable, kModelRows[0], NotationEnvironment());
    ASSERT_NE(pattern, nullptr);
    EXPECT_FALSE(pattern->HoldsSpareCopy());
    SetMedia(*gone, u"transparency");
    EXPECT_EQ(Sides(*gone), "one-sided");
    gone.reset();
    EXPECT_TRUE(pattern->HoldsSpareCopy()) << "the copy the gone model left";

    auto next = models.Build();
    EXPECT_FALSE(pattern->HoldsSpareCopy());
    ConstraintEngineMkII* engine = EngineOf(*next);
    ASSERT_TRUE(engine && engine->GetDefinitions().size() == 1u);
    const ConstraintMkIIDefinition& rule = *engine->GetDefinitions()[0];
    EXPECT_NE(&rule, pattern);
    EXPECT_GT(rule.GetConstraintDefinitionId(), leftId);
    EXPECT_EQ(rule.GetConstraintEngineMkII(), engine);
    EXPECT_EQ(Trigger(rule).GetConstrainableFeature()->GetConstraintEngineMkII(), engine);
    EXPECT_EQ(rule.GetDebugOriginLocationString().ToUtf8(), "AddPatternTestConstraints, rule 1");
    EXPECT_EQ(Sides(*next), "two-sided-long-edge");
    EXPECT_FALSE(TwoSidedDisabled(*next));
    SetMedia(*next, u"transparency");
    EXPECT_EQ(Sides(*next), "one-sided");
    EXPECT_TRUE(TwoSidedDisabled(*next));
    // The model kept from the start is untouched by either.
    EXPECT_EQ(Sides(*kept), "two-sided-long-edge");
    EXPECT_FALSE(TwoSidedDisabled(*kept));
    SetMedia(*kept, u"transparency");
    EXPECT_TRUE(TwoSidedDisabled(*kept));
}

TEST(RulePatterns, TwoThreadsBuildModelsOfOneProductAtOnce)
{
    std::thread one([] { ExpectSharedAndIndependent(); });
    std::thread two([] { ExpectSharedAndIndependent(); });
    one.join();
    two.join();
}

// Which rows a second run of one builder gets from the kept patterns: by
// their condition options, shared with the first run's or not.
TEST(RulePatterns, RowsBoundToOneModelOrReadAnewAreComposedForEach)
{
    const RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
        {2, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002",
         "`sides` = `one-sided`", "-"},
        {3, "`media-type` in `Own` = `envelope`", "`sides` = `one-sided`", "-"},
        {4, "`kdrv-send-kovra-job-ticket` = `sides`", "`sides` = `one-sided`", "-"},
        {5, "`sides` = `unspecified`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternRowsConstraints", rows};
    OnThreadOfItsOwn(table, 1, 5, [&](const auto& run, RulePatternCache& cache) {
        RecordingIntegrator first, second;
        run(first);
        EXPECT_EQ(cache.Size(), 3u);  // rows 1, 4 and 5
        run(second);
        ASSERT_EQ(first.Entries().size(), 5u);
        ASSERT_EQ(second.Entries().size(), 5u);
        const bool shared[] = {true, false, false, true, true};
        for (size_t i = 0; i < 5; ++i) {
            const ConstraintMkIIDefinition& a = *first.Entries()[i].definition;
            const ConstraintMkIIDefinition& b = *second.Entries()[i].definition;
            EXPECT_NE(&a, &b) << "rule " << i + 1;
            EXPECT_EQ(Trigger(a).GetSharedConditionOptions().get() == Trigger(b).GetSharedConditionOptions().get(),
                      shared[i])
                << "rule " << i + 1;
            EXPECT_EQ(RecordingIntegrator::DumpLine(1, first.Entries()[i]),
                      RecordingIntegrator::DumpLine(1, second.Entries()[i]));
        }
        // Once `sides` is a value of the job-ticket feature here, row 4 reads it.
        const ValueId added = ValueId::CreateNewValue(FeatureId(CKString(u"kdrv-send-kovra-job-ticket")),
                                                      CKString(u"sides"), VALUE_ANY);
        RecordingIntegrator third;
        run(third);
        ASSERT_EQ(third.Entries().size(), 5u);
        EXPECT_EQ(DescribeCondition(third.Entries()[3].definition->GetTriggerCondition()),
                  "kdrv-send-kovra-job-ticket(58) = " + std::to_string(added.GetValueEnum()));
        EXPECT_NE(Trigger(*third.Entries()[3].definition).GetSharedConditionOptions().get(),
                  Trigger(*first.Entries()[3].definition).GetSharedConditionOptions().get());
        // Rows the added value does not touch are still served, `unspecified` among them.
        for (const size_t i : {size_t(0), size_t(4)})
            EXPECT_EQ(Trigger(*third.Entries()[i].definition).GetSharedConditionOptions().get(),
                      Trigger(*first.Entries()[i].definition).GetSharedConditionOptions().get())
                << "rule " << i + 1;
    });
}

// A row composed for each model (its When names the model's handler) takes
// a Then that reads alike for every model as a copy of the thread's pattern
// condition: each rule handed over has a condition of its own all the same,
// and a Then naming the builder's own context set is read for each.
TEST(RulePatterns, TheSharedTextOfARowBoundToOneModelIsACopyForEach)
{
    const RuleRow rows[] = {
        {1, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002",
         "`sides` = `one-sided`", "-"},
        {2, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002",
         "`media-type` in `Own` = `envelope`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternBoundRowsConstraints", rows};
    OnThreadOfItsOwn(table, 1, 2, [&](const auto& run, RulePatternCache& cache) {
        RecordingIntegrator first, second;
        run(first);
        run(second);
        EXPECT_EQ(cache.Size(), 0u);
        ASSERT_EQ(first.Entries().size(), 2u);
        ASSERT_EQ(second.Entries().size(), 2u);
        const bool shared[] = {true, false};
        for (size_t i = 0; i < 2; ++i) {
            const ConstraintMkIIDefinition& a = *first.Entries()[i].definition;
            const ConstraintMkIIDefinition& b = *second.Entries()[i].definition;
            EXPECT_NE(&Target(a), &Target(b)) << "rule " << i + 1;
            EXPECT_NE(&Trigger(a), &Trigger(b)) << "rule " << i + 1;
            EXPECT_EQ(Target(a).GetSharedConditionOptions().get() == Target(b).GetSharedConditionOptions().get(),
                      shared[i])
                << "rule " << i + 1;
            EXPECT_EQ(RecordingIntegrator::DumpLine(1, first.Entries()[i]),
                      RecordingIntegrator::DumpLine(1, second.Entries()[i]));
        }
    });
}

// A row made at run time in the place of another row is never served the
// other's pattern.
TEST(RulePatterns, ARowIsKnownByItsTextsNotItsPlace)
{
    RulePatternCache::ForThisThread().Clear();
    RuleRow row{1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"};
    const RuleTable table{"DeviceInterface::AddPatternPlaceConstraints", std::span<const RuleRow>(&row, 1)};
    RecordingIntegrator first, second;
    RuleFrame(first, table, RuleFrame::kNoOwnContext).Rule(1);
    row.then = "`kdrv-collation-selection` = `selected-uncollated`";
    RuleFrame(second, table, RuleFrame::kNoOwnContext).Rule(1);
    ASSERT_EQ(second.Entries().size(), 1u);
    EXPECT_NE(RecordingIntegrator::DumpLine(1, second.Entries()[0]).find("selected-uncollated"), std::string::npos);
}

// A row whose texts are rewritten where they lie (no constants of the
// library) is read whole again: it never meets the pattern of what it read
// before, however its places compare.
TEST(RulePatterns, ATextRewrittenInPlaceIsReadAgain)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    char then[64];
    std::strcpy(then, "`kdrv-collation-selection` = `selected-collated`");
    const RuleRow row{1, "`sheet-collate` = `collated`", then, "-"};
    const RuleTable table{"DeviceInterface::AddPatternInPlaceConstraints", std::span<const RuleRow>(&row, 1)};
    const NotationEnvironment none;
    RecordingIntegrator first, second;
    RuleFrame(first, table, RuleFrame::kNoOwnContext).Rule(1);
    ASSERT_NE(cache.Find(table, row, none), nullptr);
    std::strcpy(then, "`kdrv-collation-selection` = `selected-uncollated`");
    EXPECT_EQ(cache.Find(table, row, none), nullptr);
    RuleFrame(second, table, RuleFrame::kNoOwnContext).Rule(1);
    ASSERT_EQ(second.Entries().size(), 1u);
    EXPECT_NE(RecordingIntegrator::DumpLine(1, second.Entries()[0]).find("selected-uncollated"), std::string::npos);
}

// Many rows (more than the index first has room for) are each found again
// as their own.
TEST(RulePatterns, ManyRowsAreEachFoundAsTheirOwn)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    const char* const whens[] = {"`sheet-collate` = `collated`", "`sides` = `one-sided`"};
    const char* const thens[] = {"`kdrv-collation-selection` = `selected-collated`",
                                 "`kdrv-collation-selection` = `selected-uncollated`"};
    std::vector<RuleRow> rows;
    for (unsigned i = 0; i < 1500; ++i)
        rows.push_back({i + 1, whens[i % 2], thens[(i / 2) % 2], "-"});
    const RuleTable table{"DeviceInterface::AddPatternManyConstraints", rows};
    RecordingIntegrator recorder;
    RuleFrame(recorder, table, RuleFrame::kNoOwnContext).Rules(1, 1500);
    ASSERT_EQ(recorder.Entries().size(), 1500u);
    ASSERT_EQ(cache.Size(), 1500u);
    const NotationEnvironment none;
    for (unsigned i = 0; i < 1500; i += 7) {
        const ConstraintMkIIDefinition* pattern = cache.Find(table, rows[i], none);
        ASSERT_NE(pattern, nullptr) << i;
        EXPECT_EQ(pattern->GetDebugOriginLocationString().ToUtf8(),
                  "AddPatternManyConstraints, rule " + std::to_string(i + 1));
    }
    // A row of the same texts elsewhere is none of them.
    const RuleRow other = rows[3];
    EXPECT_EQ(cache.Find(table, other, none), nullptr);
}

// A frame looks for its next row's entry where the last one's ended: a
// guess that is wrong (another row's entry, past the end, after Clear)
// still finds the row's own pattern, or none for a row not kept.
TEST(RulePatterns, AGuessedPlaceFindsTheRowsOwnPatternOrNone)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    const RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
        {2, "`sides` = `one-sided`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
        {3, "`sides` = `two-sided-long-edge`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternGuessedConstraints", rows};
    RecordingIntegrator recorder;
    RuleFrame(recorder, table, RuleFrame::kNoOwnContext).Rules(1, 3);
    ASSERT_EQ(cache.Size(), 3u);
    const NotationEnvironment none;
    std::vector<const ConstraintMkIIDefinition*> own;
    for (const RuleRow& row : rows) {
        own.push_back(cache.Find(table, row, none));
        ASSERT_NE(own.back(), nullptr) << row.number;
    }
    const size_t guesses[] = {0, 1, 2, 3, 4, size_t(-1)};
    for (size_t row = 0; row < 3; ++row) {
        for (const size_t guess : guesses) {
            size_t next = guess;
            EXPECT_EQ(cache.Find(table, rows[row], none, next), own[row]) << row << " " << guess;
            EXPECT_EQ(next, row + 1) << row << " " << guess;
        }
    }
    // A row of the same texts elsewhere, guessed at any entry, is none of them.
    const RuleRow other = rows[1];
    for (const size_t guess : guesses) {
        size_t next = guess;
        EXPECT_EQ(cache.Find(table, other, none, next), nullptr) << guess;
    }
    cache.Clear();
    size_t next = 1;
    EXPECT_EQ(cache.Find(table, rows[1], none, next), nullptr);
}

// A row kept again with other texts (longer, then shorter) is served as it
// reads now, and the rows kept beside it keep theirs.
TEST(RulePatterns, ARowKeptAgainLeavesTheOthersTextsAlone)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
        {2, "`sides` = `one-sided`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternRekeptConstraints", rows};
    RecordingIntegrator first;
    RuleFrame(first, table, RuleFrame::kNoOwnContext).Rules(1, 2);
    const NotationEnvironment none;
    const char* const texts[] = {"`kdrv-collation-selection` = `selected-uncollated`",
                                 "`kdrv-collation-selection` = `selected-collated`"};
    for (const char* then : texts) {
        rows[0].then = then;
        EXPECT_EQ(cache.Find(table, rows[0], none), nullptr) << then;
        RecordingIntegrator again;
        RuleFrame(again, table, RuleFrame::kNoOwnContext).Rule(1);
        ASSERT_EQ(again.Entries().size(), 1u);
        const std::string line = RecordingIntegrator::DumpLine(1, again.Entries()[0]);
        EXPECT_NE(line.find(std::string(then).substr(30, std::string(then).size() - 31)), std::string::npos) << line;
        EXPECT_NE(cache.Find(table, rows[0], none), nullptr) << then;
        EXPECT_NE(cache.Find(table, rows[1], none), nullptr) << then;
    }
    rows[1].when = "`sides` = `two-sided-long-edge`";
    EXPECT_EQ(cache.Find(table, rows[1], none), nullptr);
    EXPECT_EQ(cache.Size(), 2u);
}

// Rows of one table with equal texts share one condition in their patterns;
// every rule handed over has conditions of its own all the same.
TEST(RulePatterns, EqualTextsShareThePatternConditionButNoRuleHandedOver)
{
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    const RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
        {2, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
        {3, "`sides` = `one-sided`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternEqualTextsConstraints", rows};
    // The Then texts are read (and kept) before the rows are composed.
    for (const RuleRow& row : rows)
        ParseRuleCondition(row.then, NotationEnvironment());
    RecordingIntegrator recorder;
    RuleFrame(recorder, table, RuleFrame::kNoOwnContext).Rules(1, 3);
    ASSERT_EQ(recorder.Entries().size(), 3u);
    ASSERT_EQ(cache.Size(), 3u);
    const NotationEnvironment none;
    const ConstraintMkIIDefinition* one = cache.Find(table, rows[0], none);
    const ConstraintMkIIDefinition* two = cache.Find(table, rows[1], none);
    const ConstraintMkIIDefinition* three = cache.Find(table, rows[2], none);
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(&one->GetTriggerCondition(), &two->GetTriggerCondition());
    EXPECT_EQ(&one->GetTargetCondition(), &three->GetTargetCondition());
    EXPECT_NE(&one->GetTargetCondition(), &two->GetTargetCondition());
    const ConstraintMkIIDefinition& a = *recorder.Entries()[0].definition;
    const ConstraintMkIIDefinition& b = *recorder.Entries()[1].definition;
    const ConstraintMkIIDefinition& c = *recorder.Entries()[2].definition;
    EXPECT_NE(&a.GetTriggerCondition(), &one->GetTriggerCondition());
    EXPECT_NE(&a.GetTriggerCondition(), &b.GetTriggerCondition());
    EXPECT_NE(&a.GetTargetCondition(), &c.GetTargetCondition());
    EXPECT_NE(RecordingIntegrator::DumpLine(1, recorder.Entries()[1])
                  .find("rule 2: when sheet-collate(45) = collated(5410) then kdrv-collation-selection(415) = "
                        "selected-uncollated("),
              std::string::npos)
        << RecordingIntegrator::DumpLine(1, recorder.Entries()[1]);
}

// Patterns of rows with the same option text read one options object; what
// an engine's normalisation does to the options of a rule handed over stays
// with that rule (the patterns and the rules of the other rows keep theirs).
TEST(RulePatterns, ARuleHandedOverHasOptionsOfItsOwn)
{
    using OPT = ConstraintMkIIOptions;
    RulePatternCache& cache = RulePatternCache::ForThisThread();
    cache.Clear();
    const RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "disable `kdrv-collation-selection`", "-"},
        {2, "`sides` = `one-sided`", "disable `kdrv-collation-selection`", "-"},
        {3, "`sides` = `one-sided`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable table{"DeviceInterface::AddPatternOwnOptionsConstraints", rows};
    for (const RuleRow& row : rows)
        ParseRuleCondition(row.then, NotationEnvironment());
    RecordingIntegrator first, second;
    RuleFrame(first, table, RuleFrame::kNoOwnContext).Rules(1, 3);
    ASSERT_EQ(first.Entries().size(), 3u);
    ASSERT_EQ(cache.Size(), 3u);
    for (const auto& entry : first.Entries())
        entry.definition->NormalizeConstraintDefinition();
    EXPECT_EQ(first.Entries()[0].definition->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    EXPECT_EQ(first.Entries()[1].definition->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    EXPECT_FALSE(first.Entries()[2].definition->GetConstraintOptions().IsDisableBehaviorSpecified());
    const NotationEnvironment none;
    for (const RuleRow& row : rows) {
        const ConstraintMkIIDefinition* pattern = cache.Find(table, row, none);
        ASSERT_NE(pattern, nullptr) << row.number;
        EXPECT_FALSE(pattern->GetConstraintOptions().IsDisableBehaviorSpecified()) << row.number;
    }
    RuleFrame(second, table, RuleFrame::kNoOwnContext).Rules(1, 3);
    ASSERT_EQ(second.Entries().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ConstraintMkIIDefinition& rule = *second.Entries()[i].definition;
        EXPECT_FALSE(rule.GetConstraintOptions().IsDisableBehaviorSpecified()) << i + 1;
        // The rules normalised took options of their own; the others read
        // their pattern's.
        EXPECT_EQ(&rule.GetConstraintOptions(), &cache.Find(table, rows[i], none)->GetConstraintOptions()) << i + 1;
        EXPECT_EQ(&rule.GetConstraintOptions() == &first.Entries()[i].definition->GetConstraintOptions(), i == 2)
            << i + 1;
    }
}
