// The constraint engine host over a real data-model manager: the engine
// that modellib installs for every model, the notification cycle end to end
// (an XML rule document, one change, its consequences, undo), quiet models,
// changes inside the user's own transaction, and the host's answers,
// context rules and registrations.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/CacheLineAllocation.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/host/ConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext At(tagFeatureEnum feature)
{
    return FeatureIdWithContext(FeatureId(feature));
}
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum f : features)
        key.PushFeature(FeatureId(f));
    return key;
}
ValueId Value(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId(FeatureId(feature), CKString(name));
}
const FeatureIdWithContext kRoot;
// Identifiers belong to the thread that uses them (a model lives on the thread
// that built it), so each use makes its own rather than sharing a global one
// between the threads of the two-model test.
FeatureIdWithContext MediaPath()
{
    return Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
}

ByteBuffer Bytes(const std::string& text)
{
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Keyword(const std::string& feature, const std::string& test, const std::string& value,
                    const std::string& context = "")
{
    return "<attribute attribute-name=\"" + feature + "\">" + (context.empty() ? "" : "<context>" + context + "</context>") +
           "</attribute><operation test-value=\"" + test +
           "\"><value syntax=\"keyword\">" + value + "</value></operation>";
}

// The worked example of the format: transparency forces one-sided;
// capability removal prevented, so two-sided is disabled, not removed.
const std::string kWorkedExample =
    "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n"
    "<inter-attribute-relationship relationship-type=\"restriction\">"
    "<if>" + Keyword("media-type", "equal-to", "transparency", "media-col") + "</if>"
    "<then>" + Keyword("sides", "equal-to", "one-sided") + "</then>"
    "<relationship-options capability-removal=\"prevent\"/>"
    "</inter-attribute-relationship>\n</inter-attribute-relationships>\n";

// A source of three features (media type, sides, copies) with the defaults
// stationery / two-sided / 1, optionally importing rule documents.
class RuleSource : public DataSource {
public:
    std::vector<std::string> documents;
    bool askForIntegrator = false;
    std::function<void(SourceDataIntegratorInterfaces&)> more;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            kRoot, std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL), FeatureId(FEATURE_SIDES), FeatureId(FEATURE_COPIES)},
            true);
        caps.AddListOfFeaturesSupportedCapability(At(FEATURE_MEDIA_COL),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE)}, true);
        caps.AddOptionsCapability(MediaPath(),
                                  {Value(FEATURE_MEDIA_TYPE, u"stationery"), Value(FEATURE_MEDIA_TYPE, u"transparency")},
                                  false);
        caps.AddOptionsCapability(At(FEATURE_SIDES),
                                  {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 99);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        standard.SetOptionValue(MediaPath(), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        standard.SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        standard.SetIntegerValue(At(FEATURE_COPIES), 1);
        if (askForIntegrator)
            integrator.GetConstraintsIntegrator();
        for (const std::string& document : documents)
            integrator.ImportXmlConstraints(Bytes(document));
        if (more)
            more(integrator);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Counts the bundles of value changes it receives and the features in them.
class BundleCounter : public IObserver {
public:
    int bundles = 0;
    std::vector<std::set<int32_t>> features;
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        if (!bundle)
            return;
        ++bundles;
        std::set<int32_t> seen;
        for (const auto& n : bundle->GetNotificationSet())
            if (const auto* f = dynamic_cast<const FeatureChangeNotification*>(n.get()))
                seen.insert(f->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
        features.push_back(seen);
    }
};

// The manager with its protected observer manager in reach.
class TestManager : public DataModelManager {
public:
    using DataModelManager::DataModelManager;
    using DataModelManager::GetFeatureChangeObserverManagerRef;
};

class EngineHostTest : public ::testing::Test {
protected:
    std::unique_ptr<TestManager> Build(bool quiet = false)
    {
        auto model = std::make_unique<TestManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, quiet);
        std::vector<DataSource*> sources{&source};
        model->PopulateFromSourceData(sources, false);
        model->RecordTransactions();
        return model;
    }
    static DataModelConstraintEngineMkII& Engine(DataModelManager& model)
    {
        auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(model.GetConstraintEnginePtr());
        EXPECT_NE(engine, nullptr);
        return *engine;
    }
    static FeatureIdWithContext Key(tagFeatureEnum feature) { return feature == FEATURE_MEDIA_TYPE ? MediaPath() : At(feature); }
    static ValueId Get(DataModelManager& model, tagFeatureEnum feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        if (model.GetCurrentSettingsRef().GetOptionValue(Key(feature), v) != Settings::E_SPECIFIED)
            return ValueId(VALUE_UNSPECIFIED);
        return v;
    }
    static void Set(DataModelManager& model, tagFeatureEnum feature, const char16_t* value)
    {
        model.GetOptionFeature(Key(feature)).SetValue(Value(feature, value));
    }
    // The sides values that the constraints disable now.
    static std::vector<std::string> DisabledSides(DataModelManager& model)
    {
        std::vector<std::string> out;
        const IStateInfoManager* states = model.GetStateInfoManagerPtr();
        if (!states)
            return out;
        std::vector<ValueId> values;
        model.GetCapabilitiesRef().GetOptions(At(FEATURE_SIDES), values);
        std::vector<InterpretedState> interpreted;
        CKString info, cbr;
        states->GetValueInterpretedStates(At(FEATURE_SIDES), values, interpreted, true, info, cbr);
        for (size_t i = 0; i < values.size() && i < interpreted.size(); ++i)
            if (interpreted[i].IsDisabled())
                out.push_back(values[i].GetValueName().ToUtf8());
        return out;
    }
    void Watch(DataModelManager& model)
    {
        model.RegisterObserver(counter, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                               FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    void Unwatch(DataModelManager& model)
    {
        model.UnregisterObserver(counter, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                                 FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }

    ProductStringLoader loader;
    RuleSource source;
    BundleCounter counter;
    const ValueId transparency = Value(FEATURE_MEDIA_TYPE, u"transparency");
    const ValueId stationery = Value(FEATURE_MEDIA_TYPE, u"stationery");
    const ValueId oneSided = Value(FEATURE_SIDES, u"one-sided");
    const ValueId twoSided = Value(FEATURE_SIDES, u"two-sided-long-edge");
};

}  // namespace

// The key the host observes for a state inside a list of collections is
// the one the steps make in turn (the leaf's item id taken off, the item
// ids a list of values lacks inserted, every item id wildcarded, the leaf's
// item id put back): entries, checksum and wildcard state alike, over item
// ids present, missing, nested and at the leaf.
TEST(ListMemberObservationKey, IsWhatTheStepsMake)
{
    tagFeatureEnum member = FEATURE_ANY;
    tagFeatureEnum optionList = FEATURE_ANY;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            const bool list = id.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES;
            if (member == FEATURE_ANY && !list && id.GetSyntax() == AttributeValueKinds::AVTE_OPTION)
                member = static_cast<tagFeatureEnum>(f);
            if (optionList == FEATURE_ANY && list && id.GetSyntax() == AttributeValueKinds::AVTE_OPTION)
                optionList = static_cast<tagFeatureEnum>(f);
        } catch (...) {
        }
    }
    ASSERT_NE(member, FEATURE_ANY);
    ASSERT_NE(optionList, FEATURE_ANY);
    const auto key = [](std::initializer_list<int64_t> entries) {
        // A negative number is the item id of its absolute value less one.
        FeatureIdWithContext k;
        for (const int64_t e : entries) {
            if (e < 0)
                k.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(-e - 1)));
            else
                k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(e)));
        }
        return k;
    };
    const int64_t po = FEATURE_PAGE_OVERRIDES;
    struct Row {
        FeatureIdWithContext setting;
        uint32_t entries;
    };
    std::vector<Row> rows = {
        {key({po, -3, member}), 3},
        {key({po, -1, member}), 3},
        {key({po, member}), 3},
        {key({po, -4}), 2},
        {key({po}), 1},
        {key({po, -2, optionList, member}), 5},
        {key({po, -1, optionList, -5, member, -3}), 6},
        {key({po, optionList}), 3},
        {key({FEATURE_INSERT_SHEET, -(1 << 21) - 1, member}), 3},
    };
    // A capability among the entries.
    rows.push_back({FeatureIdWithContext(CapabilityIdWithContext(key({po, -2}), CAPTYPE_SUPPORTED_FEATURES)), 0});
    for (const Row& row : rows) {
        const std::string name = row.setting.GetDumpDisplayString(false).ToUtf8();
        SettingIdWithContext::ItemIdPtr leafItem;
        std::unique_ptr<SettingIdWithContext> withoutLeaf = row.setting.GetWithoutLeafListOfValuesItemId(leafItem);
        withoutLeaf->EnsureParentListOfValuesHaveItemIds();
        FeatureIdWithContext stepwise;
        withoutLeaf->GetCopyWithWildcardedListOfValueItemIds(stepwise);
        if (leafItem)
            stepwise.PushListOfValuesItemId(leafItem);

        FeatureIdWithContext made;
        made.PushFeature(FeatureId(member));
        ConstraintEngineMkIIHost::GetListMemberObservationKey(row.setting, made);
        EXPECT_TRUE(made.IsEqual(stepwise)) << name << " -> " << made.GetDumpDisplayString(false).ToUtf8() << ", not "
                                            << stepwise.GetDumpDisplayString(false).ToUtf8();
        EXPECT_EQ(made.GetSettingIdWithContextChecksum(), stepwise.GetSettingIdWithContextChecksum()) << name;
        EXPECT_EQ(made.ContainsWildcards(), stepwise.ContainsWildcards()) << name;
        if (row.entries) {
            EXPECT_EQ(made.GetNumberOfEntries(), row.entries) << name;
        }
    }
}

TEST_F(EngineHostTest, ModellibInstallsTheEngineForEveryModel)
{
    EXPECT_EQ(GetDataModelConstraintEngineFactory(), &DataModelConstraintEngineMkII::Create);
    source.askForIntegrator = true;
    auto model = Build();
    DataModelConstraintEngineMkII& engine = Engine(*model);
    EXPECT_TRUE(engine.GetEngine().IsInitialized());
    EXPECT_NE(model->GetStateInfoManagerPtr(), nullptr);
    // The priority features were numbered first: the first one got 11.
    EXPECT_EQ(engine.GetEngine().GetFeatureNaturalNumber(At(FEATURE_KDRV_DRIVER_PDL)), 11);
}

TEST_F(EngineHostTest, WorkedExampleForcesOneSidedRollsBackAndUndoes)
{
    source.documents = {kWorkedExample};
    auto model = Build();
    DataModelConstraintEngineMkII& engine = Engine(*model);
    EXPECT_EQ(engine.GetNumberOfConstraintDefinitions(), 1u);
    EXPECT_EQ(engine.GetNumberOfConstraints(), 1u);
    EXPECT_EQ(engine.GetLastImportError(), nullptr);
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
    EXPECT_TRUE(DisabledSides(*model).empty());
    Watch(*model);

    // Transparency: sides follows, two-sided is disabled, and the observers
    // hear of both in one bundle.
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_MEDIA_TYPE), transparency);
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    EXPECT_EQ(DisabledSides(*model), std::vector<std::string>{"two-sided-long-edge"});
    ASSERT_EQ(counter.bundles, 1);
    EXPECT_EQ(counter.features[0], (std::set<int32_t>{FEATURE_MEDIA_TYPE, FEATURE_SIDES}));

    // Undo (the history holds one transaction): both come back, nothing
    // stays disabled.
    model->UndoLastTransaction();
    EXPECT_EQ(Get(*model, FEATURE_MEDIA_TYPE), stationery);
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
    EXPECT_TRUE(DisabledSides(*model).empty());

    // Transparency again, then plain paper: sides rolls back to what the
    // user had, and two-sided is free again.
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    Set(*model, FEATURE_MEDIA_TYPE, u"stationery");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
    EXPECT_TRUE(DisabledSides(*model).empty());

    // Undo the plain paper: transparency and one-sided both come back, and
    // the states agree.
    model->UndoLastTransaction();
    EXPECT_EQ(Get(*model, FEATURE_MEDIA_TYPE), transparency);
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    EXPECT_EQ(DisabledSides(*model), std::vector<std::string>{"two-sided-long-edge"});

    // The user's latest choice wins: two-sided under transparency moves
    // the media type off transparency.
    Set(*model, FEATURE_SIDES, u"two-sided-long-edge");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
    EXPECT_EQ(Get(*model, FEATURE_MEDIA_TYPE), stationery);
    // The trigger gave way: what the rule recorded on sides is withdrawn
    // with it, so two-sided does not stay disabled.
    EXPECT_TRUE(DisabledSides(*model).empty());
    Unwatch(*model);
}

TEST_F(EngineHostTest, ConsequencesJoinTheUsersOpenTransaction)
{
    source.documents = {kWorkedExample};
    auto model = Build();
    Watch(*model);
    {
        std::unique_ptr<TransactionRef> transaction = model->GetOpenTransactionRef();
        model->BeginMassSet();
        Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
        model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(3);
        model->EndMassSet();
        transaction->Close(true);
    }
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    ASSERT_EQ(counter.bundles, 1);
    EXPECT_EQ(counter.features[0], (std::set<int32_t>{FEATURE_MEDIA_TYPE, FEATURE_SIDES, FEATURE_COPIES}));

    // One undo takes back the change and its consequence, in one delivery.
    model->UndoLastTransaction();
    EXPECT_EQ(Get(*model, FEATURE_MEDIA_TYPE), stationery);
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
    int32_t copies = 0;
    model->GetCurrentSettingsRef().GetIntegerValue(At(FEATURE_COPIES), copies);
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(DisabledSides(*model).empty());
    EXPECT_EQ(counter.bundles, 2);
    EXPECT_FALSE(model->CanUndo());
    Unwatch(*model);
}

// The host's mass set is the model's: it pauses the model's deliveries,
// nested ones count, and the outermost end delivers what was staged.
TEST_F(EngineHostTest, TheHostsMassSetHoldsTheModelsDeliveryUntilItsOuterEnd)
{
    source.documents = {kWorkedExample};
    auto model = Build();
    ConstraintEngineMkIIHost& host = Engine(*model).GetHost();
    FeatureChangeObserverManager& changes = model->GetFeatureChangeObserverManagerRef();
    const uint32_t before = changes.GetDisableCount();
    Watch(*model);
    host.BeginMassSet();
    host.BeginMassSet();
    EXPECT_EQ(changes.GetDisableCount(), before + 2);
    model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(3);
    EXPECT_EQ(counter.bundles, 0);
    host.EndMassSet();
    EXPECT_EQ(counter.bundles, 0);
    host.EndMassSet();
    EXPECT_EQ(changes.GetDisableCount(), before);
    ASSERT_EQ(counter.bundles, 1);
    EXPECT_EQ(counter.features[0], std::set<int32_t>{FEATURE_COPIES});
    Unwatch(*model);
}

// Records the execution contexts open while the constraint writes sides.
class ContextRecorder : public IObserver {
public:
    std::vector<std::vector<int>> seen;
    void ProcessNotification(const INotification&, unsigned) override
    {
        const ExecutionContextStack& stack = CurrentExecutionContextStack();
        std::vector<int> ids;
        for (size_t i = 0; i < stack.GetSize(); ++i)
            ids.push_back(stack.GetAt(i).GetContextId());
        seen.push_back(ids);
    }
};

// A constraint's write happens inside its run's context, opened once (the
// host keeps one context for a series of runs), and no context outlives
// the cycle.
TEST_F(EngineHostTest, AConstraintWritesInsideOneContextOfItsRun)
{
    source.documents = {kWorkedExample};
    auto model = Build();
    ContextRecorder recorder;
    model->RegisterObserver(recorder, SETTINGS_CURRENT, At(FEATURE_SIDES), FEAT_CHANGE_VALUE_CHANGED,
                            OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    ASSERT_TRUE(CurrentExecutionContextStack().IsEmpty());
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    EXPECT_TRUE(CurrentExecutionContextStack().IsEmpty());
    ASSERT_EQ(recorder.seen.size(), 1u);
    const std::vector<int>& ids = recorder.seen[0];
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.back(), ECIE_EXECUTE_CONSTRAINT);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<int>(ECIE_EXECUTE_CONSTRAINT)), 1);
    EXPECT_EQ(ids[ids.size() - 2], ECIE_PROCESS_CONSTRAINTS);
    model->UnregisterObserver(recorder, SETTINGS_CURRENT, At(FEATURE_SIDES), FEAT_CHANGE_VALUE_CHANGED,
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

// Records, whenever sides changes, how often each of the engine's
// constraints has run so far in the cycle.
class RunCountRecorder : public IObserver {
public:
    const ConstraintEngineMkII* engine = nullptr;
    std::vector<std::vector<uint32_t>> seen;
    void ProcessNotification(const INotification&, unsigned) override
    {
        std::vector<uint32_t> counts;
        for (const auto& constraint : engine->GetConstraints())
            counts.push_back(constraint->GetRunCount());
        seen.push_back(counts);
    }
};

// Two rules of media type, the first of which moves sides: the change
// reaches an observer ordered before the constraints' runs when the first
// rule's run ends, before the second rule runs, whether the next runs of
// one state share the mass set that pauses the deliveries or not.
TEST_F(EngineHostTest, ARunsChangeReachesEarlierObserversBeforeTheNextConstraintRuns)
{
    const std::string notTwoSided =
        "<inter-attribute-relationship relationship-type=\"restriction\">"
        "<if>" + Keyword("media-type", "equal-to", "transparency", "media-col") + "</if>"
        "<then>" + Keyword("sides", "not-equal-to", "two-sided-long-edge") + "</then>"
        "</inter-attribute-relationship>\n";
    std::string document = kWorkedExample;
    document.insert(document.rfind("</inter-attribute-relationships>"), notTwoSided);
    source.documents = {document};
    auto model = Build();
    const ConstraintEngineMkII& engine = Engine(*model).GetEngine();
    ASSERT_EQ(engine.GetConstraints().size(), 2u);
    RunCountRecorder recorder;
    recorder.engine = &engine;
    model->RegisterObserver(recorder, SETTINGS_CURRENT, At(FEATURE_SIDES), FEAT_CHANGE_VALUE_CHANGED,
                            OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], (std::vector<uint32_t>{1, 0}));
    model->UnregisterObserver(recorder, SETTINGS_CURRENT, At(FEATURE_SIDES), FEAT_CHANGE_VALUE_CHANGED,
                              OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
}

TEST_F(EngineHostTest, AQuietModelNeverInitialisesItsEngine)
{
    source.documents = {kWorkedExample};
    auto model = Build(true);
    DataModelConstraintEngineMkII& engine = Engine(*model);
    EXPECT_FALSE(engine.GetEngine().IsInitialized());
    EXPECT_EQ(engine.GetHost().GetNumberOfRegistrations(), 0u);
    EXPECT_EQ(engine.GetNumberOfConstraints(), 0u);
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), twoSided);
}

TEST_F(EngineHostTest, AFailedImportKeepsWhatWasReadAndTheFault)
{
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n"
        "<inter-attribute-relationship relationship-type=\"restriction\">"
        "<if>" + Keyword("media-type", "equal-to", "transparency", "media-col") + "</if>"
        "<then>" + Keyword("sides", "equal-to", "one-sided") + "</then>"
        "</inter-attribute-relationship>\n"
        "<inter-attribute-relationship relationship-type=\"restriction\">\n<when/>\n"
        "</inter-attribute-relationship>\n</inter-attribute-relationships>\n";
    source.documents = {broken};
    auto model = Build();
    DataModelConstraintEngineMkII& engine = Engine(*model);
    EXPECT_EQ(engine.GetNumberOfConstraintDefinitions(), 1u);
    EXPECT_EQ(engine.GetNumberOfFailedImports(), 1u);
    ASSERT_NE(engine.GetLastImportError(), nullptr);
    EXPECT_STREQ(engine.GetLastImportError()->GetIdentifierCode(), "077:000");
    ASSERT_EQ(engine.GetImportFailures().size(), 1u);
    const std::string failure = engine.GetImportFailures()[0].ToUtf8();
    EXPECT_EQ(failure.rfind("ExceptionXMLConstraintFileParseFailed 077:000: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("line 5"), std::string::npos) << failure;
    // The rule read before the fault works.
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
}

// A further model of the document binds the rules the first one read:
// each engine holds definitions and constrainable features of its own over
// the shared patterns, and a change in one model never shows in the other.
TEST_F(EngineHostTest, ModelsOfOneDocumentShareItsRulesAndResolveIndependently)
{
    XmlRuleSetCache& cache = XmlRuleSetCache::ForThisThread();
    cache.Clear();
    source.documents = {kWorkedExample};
    auto first = Build();
    auto second = Build();
    EXPECT_EQ(cache.Size(), 1u);
    ConstraintEngineMkII& a = Engine(*first).GetEngine();
    ConstraintEngineMkII& b = Engine(*second).GetEngine();
    ASSERT_EQ(a.GetDefinitions().size(), 1u);
    ASSERT_EQ(b.GetDefinitions().size(), 1u);
    const ConstraintMkIIDefinition& ruleA = **a.GetDefinitions().begin();
    const ConstraintMkIIDefinition& ruleB = **b.GetDefinitions().begin();
    EXPECT_NE(&ruleA, &ruleB);
    // Both read the pattern's rule options, which neither changes.
    EXPECT_EQ(&ruleA.GetConstraintOptions(), &ruleB.GetConstraintOptions());
    const auto& triggerA = dynamic_cast<const SimpleCondition&>(ruleA.GetTriggerCondition());
    const auto& triggerB = dynamic_cast<const SimpleCondition&>(ruleB.GetTriggerCondition());
    EXPECT_NE(&triggerA, &triggerB);
    EXPECT_EQ(triggerA.GetSharedConditionOptions().get(), triggerB.GetSharedConditionOptions().get());
    EXPECT_EQ(triggerA.GetConstrainableFeature()->GetConstraintEngineMkII(), &a);
    EXPECT_EQ(triggerB.GetConstrainableFeature()->GetConstraintEngineMkII(), &b);
    EXPECT_TRUE(ruleB.GetIsXmlConstraint());
    EXPECT_EQ(ruleB.GetDebugOriginLocationString().ToUtf8(), "Added in XML constraints - Line: 3");

    Set(*first, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*first, FEATURE_SIDES), oneSided);
    EXPECT_EQ(Get(*second, FEATURE_MEDIA_TYPE), stationery);
    EXPECT_EQ(Get(*second, FEATURE_SIDES), twoSided);
    EXPECT_TRUE(DisabledSides(*second).empty());
    // The first model goes; the second still runs the rule.
    first.reset();
    Set(*second, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*second, FEATURE_SIDES), oneSided);
    EXPECT_EQ(DisabledSides(*second), std::vector<std::string>{"two-sided-long-edge"});
}

// A model that goes leaves its copy of each rule to the rule's pattern,
// made over as a fresh copy: the next model of the document binds that one
// to its own engine and features and resolves as the gone model did, and a
// model alive meanwhile keeps its own rules and settings.
TEST_F(EngineHostTest, ARuleCopyAGoneModelLeftServesTheNextModelAfresh)
{
    XmlRuleSetCache::ForThisThread().Clear();
    source.documents = {kWorkedExample};
    // The reading's model: a pattern's first copy is never kept.
    Build();
    auto gone = Build();
    auto kept = Build();
    const ConstraintMkIIDefinition* const left = Engine(*gone).GetEngine().GetDefinitions().begin()->get();
    const uint32_t keptId = (*Engine(*kept).GetEngine().GetDefinitions().begin())->GetConstraintDefinitionId();
    Set(*gone, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*gone, FEATURE_SIDES), oneSided);
    gone.reset();

    auto next = Build();
    ConstraintEngineMkII& engine = Engine(*next).GetEngine();
    ASSERT_EQ(engine.GetDefinitions().size(), 1u);
    const ConstraintMkIIDefinition& rule = **engine.GetDefinitions().begin();
    EXPECT_EQ(&rule, left);
    EXPECT_GT(rule.GetConstraintDefinitionId(), keptId);
    EXPECT_EQ(rule.GetConstraintEngineMkII(), &engine);
    const auto& trigger = dynamic_cast<const SimpleCondition&>(rule.GetTriggerCondition());
    EXPECT_EQ(trigger.GetConstrainableFeature()->GetConstraintEngineMkII(), &engine);
    EXPECT_TRUE(rule.GetIsXmlConstraint());
    EXPECT_EQ(rule.GetDebugOriginLocationString().ToUtf8(), "Added in XML constraints - Line: 3");
    EXPECT_EQ(Engine(*next).GetNumberOfConstraints(), 1u);
    EXPECT_EQ(Get(*next, FEATURE_MEDIA_TYPE), stationery);
    EXPECT_EQ(Get(*next, FEATURE_SIDES), twoSided);
    EXPECT_TRUE(DisabledSides(*next).empty());
    Set(*next, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*next, FEATURE_SIDES), oneSided);
    EXPECT_EQ(DisabledSides(*next), std::vector<std::string>{"two-sided-long-edge"});
    EXPECT_EQ(Get(*kept, FEATURE_MEDIA_TYPE), stationery);
    EXPECT_TRUE(DisabledSides(*kept).empty());
    next.reset();
    Set(*kept, FEATURE_MEDIA_TYPE, u"transparency");
    EXPECT_EQ(Get(*kept, FEATURE_SIDES), oneSided);
}

// A read that stopped at a fault is not kept: the next model of the
// document reads it again and reports the fault too.
TEST_F(EngineHostTest, ADocumentReadWithAFaultIsReadAgainForTheNextModel)
{
    XmlRuleSetCache::ForThisThread().Clear();
    source.documents = {kWorkedExample + "<inter-attribute-relationship"};
    for (int round = 0; round < 2; ++round) {
        auto model = Build();
        EXPECT_EQ(XmlRuleSetCache::ForThisThread().Size(), 0u);
        EXPECT_EQ(Engine(*model).GetNumberOfFailedImports(), 1u) << "round " << round;
        EXPECT_NE(Engine(*model).GetLastImportError(), nullptr) << "round " << round;
    }
}

TEST_F(EngineHostTest, AConstraintReadFromXmlKeepsTheTextsOfItsRule)
{
    source.documents = {kWorkedExample};
    auto model = Build();
    // The texts are first asked for once the rule was initialised,
    // specialised and run.
    Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
    ASSERT_EQ(Get(*model, FEATURE_SIDES), oneSided);
    const ConstraintEngineMkII& engine = Engine(*model).GetEngine();
    ASSERT_EQ(engine.GetConstraints().size(), 1u);
    const ConstraintMkII& constraint = **engine.GetConstraints().begin();
    EXPECT_EQ(constraint.GetDebugOriginLocationString().ToUtf8(), "Added in XML constraints - Line: 3");
    auto dump = [](tagFeatureEnum feature, const ValueId& value) {
        return FeatureId(feature).GetDumpDisplayString(false).ToUtf8() + " EQUAL_TO " +
               OptionValue(value).GetDumpDisplayString(false).ToUtf8();
    };
    EXPECT_EQ(constraint.GetDebugOriginMacroString().ToUtf8(),
              "ADD_XML_CONSTRAINT( " + dump(FEATURE_MEDIA_TYPE, transparency) + ", " + dump(FEATURE_SIDES, oneSided) +
                  " );");
    // The relationship as the document's serializer writes it.
    EXPECT_EQ(constraint.GetXmlDebugOutputString().ToUtf8(),
              "<inter-attribute-relationship relationship-type=\"restriction\"><if>"
              "<attribute attribute-name=\"media-type\"><context>media-col</context></attribute>"
              "<operation test-value=\"equal-to\"><value syntax=\"keyword\">transparency</value></operation></if>"
              "<then><attribute attribute-name=\"sides\"/>"
              "<operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided</value></operation></then>"
              "<relationship-options capability-removal=\"prevent\"/></inter-attribute-relationship>");
}

TEST_F(EngineHostTest, AVersionMismatchLeavesThePopulation)
{
    source.documents = {"<r version=\"2.0\"/>"};
    auto model =
        std::make_unique<TestManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
    std::vector<DataSource*> sources{&source};
    EXPECT_THROW(model->PopulateFromSourceData(sources, false), ExceptionXMLConstraintVersionMismatch);
    EXPECT_EQ(model->GetFeatureChangeNotificationDisableCount(), 0u);
    ASSERT_EQ(Engine(*model).GetImportFailures().size(), 1u);
    EXPECT_NE(Engine(*model).GetImportFailures()[0].ToUtf8().find("078:000"), std::string::npos);
}

// A failure inside a source's integration carries the population's
// contexts, outermost first, each with its own place; a second population
// that fails the same way carries the same texts, and nothing stays open.
TEST_F(EngineHostTest, AFailureInThePopulationCarriesItsContexts)
{
    source.documents = {"<r version=\"2.0\"/>"};
    std::vector<std::string> first;
    for (int pass = 0; pass < 2; ++pass) {
        auto model = std::make_unique<TestManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&source};
        std::vector<std::string> dumps;
        std::vector<int> ids;
        try {
            model->PopulateFromSourceData(sources, false);
            ADD_FAILURE() << "the population did not fail";
        } catch (const ExceptionXMLConstraintVersionMismatch& e) {
            const ExecutionContextStack& carried = e.GetExecutionContextStack();
            for (size_t i = 0; i < carried.GetSize(); ++i) {
                ids.push_back(carried.GetAt(i).GetContextId());
                dumps.push_back(carried.GetAt(i).GetDumpDisplayString(true).ToUtf8());
            }
        }
        EXPECT_TRUE(CurrentExecutionContextStack().IsEmpty());
        const std::vector<int> opened{ECIE_DM_POPULATE_FROM_SOURCE_DATA, ECIE_DM_INTEGRATE_SOURCE_DATA_BLOCK,
                                      ECIE_INTEGRATE_SOURCE_DATA_FROM_DATA_SOURCES, ECIE_INTEGRATE_SOURCE_DATA};
        ASSERT_GE(ids.size(), opened.size());
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + opened.size()), opened);
        EXPECT_NE(dumps[0].find("DataModelManager::PopulateFromSourceData ["), std::string::npos) << dumps[0];
        EXPECT_NE(dumps[3].find("DataModelManager::IntegrateSourceDataFromDataSources ["), std::string::npos)
            << dumps[3];
        // The loop's context and the step's are two places: two lines.
        EXPECT_NE(dumps[2].substr(dumps[2].rfind(':')), dumps[3].substr(dumps[3].rfind(':')));
        if (pass == 0)
            first = dumps;
        else
            EXPECT_EQ(first, dumps);
    }
}

TEST_F(EngineHostTest, TheHostWithdrawsItsRegistrationsWhenTheEngineGoes)
{
    auto model = Build();
    FeatureChangeObserverManager& changes = model->GetFeatureChangeObserverManagerRef();
    const size_t exact = changes.GetNumberOfExactSubjects();
    const size_t wildcards = changes.GetNumberOfWildcardSubjects();
    {
        auto engine = std::make_unique<DataModelConstraintEngineMkII>(*model, changes);
        engine->ImportXmlConstraints(Bytes(kWorkedExample));
        engine->InitializeConstraintEngine();
        ConstraintEngineMkIIHost& host = engine->GetHost();
        EXPECT_TRUE(host.IsArmed());
        // Notifier at 26021, priority 0 armed, eight events, and the states'
        // 26005 observations.
        EXPECT_GE(host.GetNumberOfRegistrations(), 10u);
        EXPECT_GT(changes.GetNumberOfExactSubjects() + changes.GetNumberOfWildcardSubjects(), exact + wildcards);
        Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
        EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
        EXPECT_TRUE(host.IsArmed());  // the cycle ended and re-armed
    }
    EXPECT_EQ(changes.GetNumberOfExactSubjects(), exact);
    EXPECT_EQ(changes.GetNumberOfWildcardSubjects(), wildcards);
    // Later changes reach no dead host.
    Set(*model, FEATURE_MEDIA_TYPE, u"stationery");
    EXPECT_EQ(Get(*model, FEATURE_SIDES), oneSided);
}

// A new state's setting is observed once, for its value and its seven
// capability changes, however often the state is asked for; the engine
// takes the observations with it.
TEST_F(EngineHostTest, AStatesSettingIsObservedOnceAndWithdrawnWithTheEngine)
{
    auto model = Build();
    FeatureChangeObserverManager& changes = model->GetFeatureChangeObserverManagerRef();
    const size_t exact = changes.GetNumberOfExactSubjects();
    const size_t wildcards = changes.GetNumberOfWildcardSubjects();
    {
        auto engine = std::make_unique<DataModelConstraintEngineMkII>(*model, changes);
        engine->ImportXmlConstraints(Bytes(kWorkedExample));
        engine->InitializeConstraintEngine();
        ConstraintEngineMkIIHost& host = engine->GetHost();
        const FeatureIdWithContext quality = At(FEATURE_PRINT_QUALITY_LEVEL);
        ASSERT_FALSE(host.GetFeatureInfo(quality, false));
        const size_t registrations = host.GetNumberOfRegistrations();
        const size_t subjects = changes.GetNumberOfExactSubjects();
        const SharedPtr<FeatureInfo> state = host.GetFeatureInfo(quality, true);
        ASSERT_TRUE(state);
        EXPECT_EQ(host.GetNumberOfRegistrations(), registrations + 8u);
        EXPECT_GT(changes.GetNumberOfExactSubjects(), subjects);
        const size_t observed = changes.GetNumberOfExactSubjects();
        EXPECT_EQ(host.GetFeatureInfo(quality, true).get(), state.get());
        EXPECT_EQ(host.GetNumberOfRegistrations(), registrations + 8u);
        EXPECT_EQ(changes.GetNumberOfExactSubjects(), observed);
        // Announced again, the state's setting is found by its value among
        // those observed: nothing more is registered.
        host.RegisterFeatureInfoForChanges(*state);
        EXPECT_EQ(host.GetNumberOfRegistrations(), registrations + 8u);
        EXPECT_EQ(changes.GetNumberOfExactSubjects(), observed);
    }
    EXPECT_EQ(changes.GetNumberOfExactSubjects(), exact);
    EXPECT_EQ(changes.GetNumberOfWildcardSubjects(), wildcards);
}

TEST_F(EngineHostTest, ModelsBuiltOnTwoThreadsAtOnceEachGetAWorkingEngine)
{
    // Each thread builds, changes and drops its own model.
    auto run = [this](bool& ok) {
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {kWorkedExample};
        for (int round = 0; round < 3; ++round) {
            TestManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), threadLoader, nullptr, false, false);
            std::vector<DataSource*> sources{&threadSource};
            model.PopulateFromSourceData(sources, false);
            Set(model, FEATURE_MEDIA_TYPE, u"transparency");
            ok = ok && Get(model, FEATURE_SIDES) == oneSided && Engine(model).GetNumberOfConstraints() == 1u;
        }
    };
    bool a = true, b = true;
    std::thread first(run, std::ref(a));
    std::thread second(run, std::ref(b));
    first.join();
    second.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

namespace {

// A model of the fixture's three features built on the calling thread.
std::unique_ptr<TestManager> BuildOnThisThread(ProductStringLoader& loader, RuleSource& source)
{
    auto model = std::make_unique<TestManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                               false, false);
    std::vector<DataSource*> sources{&source};
    model->PopulateFromSourceData(sources, false);
    return model;
}

// Runs `body` on a thread of its own and waits for the thread's end (its
// thread-local caches gone).
void OnNewThread(const std::function<void()>& body)
{
    std::thread(body).join();
}

// A thread's own view of how one model of a document resolves: media type
// transparency, then the sides chosen and the sides disabled.
struct Resolved {
    int32_t sides = 0;
    std::vector<std::string> disabled;
    size_t constraints = 0;
    bool operator==(const Resolved&) const = default;
};

}  // namespace

// The rule copy a gone model left as its pattern's spare goes with the
// reading the thread leaves: the next thread's first model runs on that
// copy (made over as a fresh one), not on one made anew, and resolves as the
// reading's own models did.
TEST_F(EngineHostTest, ASpareRuleCopyGoesWithTheReadingToTheNextThread)
{
    XmlRuleSetCache::ForThisThread().Clear();
    std::set<const void*> spareConditions;
    OnNewThread([&] {
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {kWorkedExample};
        // The reading's model: a pattern's first copy is never kept.
        BuildOnThisThread(threadLoader, threadSource);
        auto gone = BuildOnThisThread(threadLoader, threadSource);
        auto kept = BuildOnThisThread(threadLoader, threadSource);
        const ConstraintMkIIDefinition& rule = **Engine(*gone).GetEngine().GetDefinitions().begin();
        spareConditions = {dynamic_cast<const void*>(&rule.GetTriggerCondition()),
                           dynamic_cast<const void*>(&rule.GetTargetCondition())};
        Set(*gone, FEATURE_MEDIA_TYPE, u"transparency");
        gone.reset();
    });
    ASSERT_EQ(spareConditions.size(), 2u);
    ASSERT_EQ(XmlRuleSetCache::ShelvedCount(), 1u);
    std::set<const void*> taken;
    Resolved resolved;
    OnNewThread([&] {
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {kWorkedExample};
        // The thread's first blocks of a condition's size are held
        // meanwhile: had the spare been let go of, its blocks would be
        // these, and a copy made anew could not take its place.
        void* first = CacheLineAllocation::Allocate(sizeof(SingleValueCondition));
        void* second = CacheLineAllocation::Allocate(sizeof(SingleValueCondition));
        auto model = BuildOnThisThread(threadLoader, threadSource);
        CacheLineAllocation::Release(second);
        CacheLineAllocation::Release(first);
        const ConstraintMkIIDefinition& rule = **Engine(*model).GetEngine().GetDefinitions().begin();
        taken = {dynamic_cast<const void*>(&rule.GetTriggerCondition()),
                 dynamic_cast<const void*>(&rule.GetTargetCondition())};
        // Nothing of the gone model's change stays with its copy.
        if (Get(*model, FEATURE_MEDIA_TYPE).GetValueEnum() != Value(FEATURE_MEDIA_TYPE, u"stationery").GetValueEnum() ||
            !DisabledSides(*model).empty())
            return;
        Set(*model, FEATURE_MEDIA_TYPE, u"transparency");
        resolved = {Get(*model, FEATURE_SIDES).GetValueEnum(), DisabledSides(*model),
                    Engine(*model).GetNumberOfConstraints()};
    });
    EXPECT_EQ(taken, spareConditions);
    EXPECT_EQ(resolved.sides, oneSided.GetValueEnum());
    EXPECT_EQ(resolved.disabled, std::vector<std::string>{"two-sided-long-edge"});
    EXPECT_EQ(resolved.constraints, 1u);
    XmlRuleSetCache::ForThisThread().Clear();
}

// A thread that ends leaves its reading of a document to the next thread
// that imports it: that thread's models run the same rules without reading
// the document, each model on its own rules.
TEST_F(EngineHostTest, AReadingLeftByAnEndedThreadServesTheNextThreadsModels)
{
    XmlRuleSetCache::ForThisThread().Clear();
    auto resolve = [](const std::string& document, size_t* cached, size_t* shelved, std::string* origin) {
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {document};
        auto first = BuildOnThisThread(threadLoader, threadSource);
        auto second = BuildOnThisThread(threadLoader, threadSource);
        if (cached)
            *cached = XmlRuleSetCache::ForThisThread().Size();
        if (shelved)
            *shelved = XmlRuleSetCache::ShelvedCount();
        if (origin)
            *origin = (*Engine(*second).GetEngine().GetDefinitions().begin())->GetDebugOriginLocationString().ToUtf8();
        Set(*first, FEATURE_MEDIA_TYPE, u"transparency");
        Resolved r{Get(*first, FEATURE_SIDES).GetValueEnum(), DisabledSides(*first),
                   Engine(*first).GetNumberOfConstraints()};
        // The other model shows nothing of the change, and works on alone.
        if (Get(*second, FEATURE_MEDIA_TYPE).GetValueEnum() != Value(FEATURE_MEDIA_TYPE, u"stationery").GetValueEnum() ||
            !DisabledSides(*second).empty())
            r.constraints = 0;
        first.reset();
        Set(*second, FEATURE_MEDIA_TYPE, u"transparency");
        if (!(Resolved{Get(*second, FEATURE_SIDES).GetValueEnum(), DisabledSides(*second),
                       Engine(*second).GetNumberOfConstraints()} == r))
            r.constraints = 0;
        return r;
    };
    Resolved read;
    OnNewThread([&] { read = resolve(kWorkedExample, nullptr, nullptr, nullptr); });
    EXPECT_EQ(read.sides, oneSided.GetValueEnum());
    EXPECT_EQ(read.disabled, std::vector<std::string>{"two-sided-long-edge"});
    EXPECT_EQ(read.constraints, 1u);
    ASSERT_EQ(XmlRuleSetCache::ShelvedCount(), 1u);

    Resolved taken;
    size_t cached = 0, shelved = 9;
    std::string origin;
    OnNewThread([&] { taken = resolve(kWorkedExample, &cached, &shelved, &origin); });
    EXPECT_EQ(taken, read);
    EXPECT_EQ(cached, 1u);
    EXPECT_EQ(shelved, 0u) << "the thread took the reading over";
    EXPECT_EQ(origin, "Added in XML constraints - Line: 3");
    EXPECT_EQ(XmlRuleSetCache::ShelvedCount(), 1u);

    // Two threads at once: one takes the reading, the other reads for itself.
    // Neither ends before both have their rules, so the first to end cannot
    // leave its reading to the other.
    Resolved a, b;
    std::latch bothResolved(2);
    std::thread one([&] {
        a = resolve(kWorkedExample, nullptr, nullptr, nullptr);
        bothResolved.arrive_and_wait();
    });
    std::thread two([&] {
        b = resolve(kWorkedExample, nullptr, nullptr, nullptr);
        bothResolved.arrive_and_wait();
    });
    one.join();
    two.join();
    EXPECT_EQ(a, read);
    EXPECT_EQ(b, read);
    EXPECT_EQ(XmlRuleSetCache::ShelvedCount(), 2u);

    // Another version of the document is read, never served the old rules:
    // here transparency allows both sides.
    std::string changed = kWorkedExample;
    changed.replace(changed.find(">one-sided<"), 11, ">two-sided-long-edge<");
    Resolved other;
    OnNewThread([&] { other = resolve(changed, nullptr, &shelved, nullptr); });
    EXPECT_EQ(shelved, 2u);
    EXPECT_EQ(other.sides, twoSided.GetValueEnum());
    EXPECT_EQ(other.disabled, std::vector<std::string>{"one-sided"});
    XmlRuleSetCache::ForThisThread().Clear();
    EXPECT_EQ(XmlRuleSetCache::ShelvedCount(), 0u);
}

// Not left behind: a reading some model still holds when its thread ends,
// and a reading that made a value at run time; a thread with a vocabulary
// of its own reads the document itself.
TEST_F(EngineHostTest, AReadingStillHeldOrBoundToAThreadsVocabularyIsNotLeftBehind)
{
    XmlRuleSetCache::ForThisThread().Clear();
    OnNewThread([] {
        // Made before the thread's rule cache, so it outlives it.
        thread_local struct Kept {
            ProductStringLoader loader;
            RuleSource source;
            std::unique_ptr<TestManager> model;
        } kept;
        kept.source.documents = {kWorkedExample};
        kept.model = BuildOnThisThread(kept.loader, kept.source);
    });
    EXPECT_EQ(XmlRuleSetCache::ShelvedCount(), 0u);

    bool fresh = false, afterOwnValue = true;
    std::string madeAtRunTime = kWorkedExample;
    madeAtRunTime.replace(madeAtRunTime.find(">transparency<"), 14, ">bench-film<");
    OnNewThread([&] {
        fresh = XmlRuleSetCache::ThreadHoldsOnlyGeneratedVocabulary();
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {madeAtRunTime};
        BuildOnThisThread(threadLoader, threadSource);
        afterOwnValue = XmlRuleSetCache::ThreadHoldsOnlyGeneratedVocabulary();
    });
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(afterOwnValue);
    EXPECT_EQ(XmlRuleSetCache::ShelvedCount(), 0u);

    OnNewThread([] {
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {kWorkedExample};
        BuildOnThisThread(threadLoader, threadSource);
    });
    ASSERT_EQ(XmlRuleSetCache::ShelvedCount(), 1u);
    size_t shelved = 0;
    OnNewThread([&] {
        ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_TYPE), CKString(u"bench-film"));
        ProductStringLoader threadLoader;
        RuleSource threadSource;
        threadSource.documents = {kWorkedExample};
        BuildOnThisThread(threadLoader, threadSource);
        shelved = XmlRuleSetCache::ShelvedCount();
    });
    EXPECT_EQ(shelved, 1u);
    XmlRuleSetCache::ForThisThread().Clear();
}
