// The data-model manager over real parts: the population's order with
// recording data sources, events and notifications, quiet models, the
// constraint-engine seam, the driver-defaults event, and the state data
// round trip with the read-only model.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/datamodel/handlers/HandlerController.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "platform/testing/ScopedKovraRoot.h"

using namespace DataModelIds;

namespace {

using Log = std::vector<std::string>;

// A context with no feature pushed stands for the root. The list of supported features is added
// under it, and the root change of the population is watched on it.
const FeatureIdWithContext kRoot;
// Gives the context of a feature directly below the root. A member of a collection needs a longer
// context built with PushFeature, so At(FEATURE_MEDIA_TYPE) and media type inside the media
// collection are different settings.
FeatureIdWithContext At(tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); }
ValueId Value(tagFeatureEnum feature, const char16_t* name) { return ValueId(FeatureId(feature), CKString(name)); }

// Logs every operation as "name:operation" and runs the optional actions.
class RecordingSource : public DataSource {
public:
    // The log is held by reference, so it must outlive the source. The fixture's log does, and
    // tests with a local log declare it before the source.
    RecordingSource(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    // Borrowed pointers handed out when the population asks this source for more sources. The
    // objects behind them must stay alive at least through the population.
    std::vector<DataSource*> adds;
    // Runs inside IntegrateSourceData after the entry is logged, so whatever the action logs comes
    // after "name:integrate". It may stay empty; the check before the call matters because calling
    // an empty std::function throws.
    std::function<void(SourceDataIntegratorInterfaces&)> integrate;
    std::function<void(FeatureServices&)> update;

    // Appends without looking for duplicates, so a test can offer a source twice or build a cycle
    // and see that the population itself keeps each source to one round.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) override
    {
        Note("provide");
        sources.insert(sources.end(), adds.begin(), adds.end());
    }
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override { Note("register-integrate"); }
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces&) override
    {
        Note("save-integrator");
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        Note("integrate");
        if (integrate)
            integrate(integrator);
    }
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override
    {
        Note("unregister-integrate");
    }
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { Note("register-current"); }
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices&) override { Note("save-services"); }
    void UpdateCurrentSettings(FeatureServices& services) override
    {
        Note("update");
        if (update)
            update(services);
    }
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { Note("unregister-current"); }

private:
    // The colon separates name and operation. OperationsOf and SourcesDoing split entries there,
    // so a source name must not contain a colon.
    void Note(const char* what) { m_log.push_back(m_name + ":" + what); }
    std::string m_name;
    Log& m_log;
};

// Logs each delivery: "event N" or "change F/K" per notification.
class LoggingObserver : public IObserver {
public:
    explicit LoggingObserver(Log& log) : m_log(log) {}
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        // A notification that is neither an event nor a feature change leaves no entry. The
        // numbers are the raw enum values, so expectations elsewhere read like "event 21017" or
        // "change 2/22014".
        auto one = [this](const INotification& n) {
            if (const auto* e = dynamic_cast<const EventNotification*>(&n))
                m_log.push_back("event " + std::to_string(e->GetEventId().GetEventEnum()));
            else if (const auto* f = dynamic_cast<const FeatureChangeNotification*>(&n))
                m_log.push_back("change " + std::to_string(f->GetSettingIdWithContext().GetSetting().GetFeatureEnum()) +
                                "/" + std::to_string(f->GetFeatureChangeId().GetFeatureChangeEnum()));
        };
        // Changes can arrive one by one or gathered in a bundle. Unpacking the bundle gives the
        // same entries in both cases, so the tests need not know which way a delivery took.
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
            for (const auto& n : bundle->GetNotificationSet())
                one(*n);
        } else {
            one(notification);
        }
    }

private:
    Log& m_log;
};

// A stand-in engine that counts what the manager asks of it.
struct EngineCounts {
    // Raised by the factory function, not by the engine's constructor, so it tells how often the
    // manager asked for an engine.
    int made = 0;
    int initialised = 0;
    int cleared = 0;
    int definitions = 0;
    // Null unless a test wants the initialisation placed among the source operations. It points
    // into a test's log, so it must be cleared before that log goes; TearDown does this by
    // resetting the whole struct.
    Log* log = nullptr;
};
// The manager creates and owns the engine through a free factory function, which has no fixture to
// write to. The counts therefore live in a global, and SetUp and TearDown reset it so that no test
// sees another's numbers.
EngineCounts g_engine;

// One object plays both the engine and the integrator, so the integrator reference given to the
// sources is valid exactly as long as the engine is.
class CountingEngine : public DataModelConstraintEngine, public IConstraintsIntegratorMkII {
public:
    // The handlers' rules are counted and dropped.
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return *this; }
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override { ++g_engine.definitions; }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    // Writes an entry of the same "name:operation" form as the sources, so a test can compare its
    // position with theirs.
    void InitializeConstraintEngine() override
    {
        ++g_engine.initialised;
        if (g_engine.log)
            g_engine.log->push_back("engine:initialise");
    }
    void ClearPrevious() override { ++g_engine.cleared; }
    IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
    void ImportXmlConstraints(const ByteBuffer&) override {}
    uint32_t GetNumberOfConstraintDefinitions() const override { return 0; }
    uint32_t GetNumberOfConstraints() const override { return 0; }
};

// The factory that SetUp installs. It ignores the services and the observer manager, since the
// engine only counts and never reads settings or registers anything.
std::unique_ptr<DataModelConstraintEngine> MakeCountingEngine(FeatureServices&, FeatureChangeObserverManager&)
{
    ++g_engine.made;
    return std::make_unique<CountingEngine>();
}

// Media type (plain, transparency), sides and copies 1..99, with standard
// defaults transparency / one-sided / 1.
void IntegrateSmallFeatureSet(SourceDataIntegratorInterfaces& integrator)
{
    // The capabilities say what is supported and the defaults below say what is chosen. Both are
    // written in the same integration step, before the current settings are updated.
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddListOfFeaturesSupportedCapability(
        kRoot, std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE), FeatureId(FEATURE_SIDES), FeatureId(FEATURE_COPIES)},
        true);
    caps.AddOptionsCapability(At(FEATURE_MEDIA_TYPE),
                              {Value(FEATURE_MEDIA_TYPE, u"stationery"), Value(FEATURE_MEDIA_TYPE, u"transparency")}, false);
    caps.AddOptionsCapability(At(FEATURE_SIDES),
                              {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")}, false);
    caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 99);
    // These defaults become the starting current settings: after a population with this set alone,
    // copies reads 1. Tests that then set 3, 9 or 12 can tell their own value from the default.
    Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    standard.SetOptionValue(At(FEATURE_MEDIA_TYPE), Value(FEATURE_MEDIA_TYPE, u"transparency"), true);
    standard.SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"one-sided"), true);
    standard.SetIntegerValue(At(FEATURE_COPIES), 1);
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the counts before the factory is installed, so that a test starts from zero
        // whatever ran before it.
        g_engine = EngineCounts();
        // Installing a factory returns the one it replaces. It is kept so that TearDown can put it
        // back, since the setting is global and outlives the test.
        previousFactory = SetDataModelConstraintEngineFactory(&MakeCountingEngine);
    }
    void TearDown() override
    {
        // Restores the saved factory even when the test body installed another one, as the test
        // without an engine does with null.
        SetDataModelConstraintEngineFactory(previousFactory);
        g_engine = EngineCounts();
    }
    // Builds an unpopulated manager. The test body owns it, so it is destroyed before the
    // fixture's loader and log. With quiet set, the model delivers no feature changes and leaves a
    // created engine uninitialised.
    std::unique_ptr<DataModelManager> Make(bool quiet = false)
    {
        return std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                  false, quiet);
    }

    // Passed to each manager that the fixture makes. As a member it outlives the models, which are
    // locals of the test bodies.
    ProductStringLoader loader;
    DataModelConstraintEngineFactory previousFactory = nullptr;
    Log log;
};

// The operations of one source, in the order the population calls them.
const std::vector<std::string> kOneSourceRound = {
    "provide",      "register-integrate", "save-integrator", "integrate",         "unregister-integrate",
    "register-current", "save-services",  "update",          "unregister-current"};

// Picks the entries of one source and cuts off its name: for "A", the entry "A:provide" gives
// "provide". The colon is part of the prefix, so a source "AB" would not be taken for "A".
std::vector<std::string> OperationsOf(const Log& log, const std::string& name)
{
    std::vector<std::string> out;
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test
    // that does not search the rest of the entry.
    for (const std::string& entry : log)
        if (entry.rfind(name + ":", 0) == 0)
            out.push_back(entry.substr(name.size() + 1));
    return out;
}

std::vector<std::string> SourcesDoing(const Log& log, const std::string& operation)
{
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        // Entries of LoggingObserver such as "event 21038" have no colon. Then find gives npos,
        // npos + 1 wraps to 0, and the whole entry is compared with the operation, which does not
        // match.
        const size_t colon = entry.find(':');
        if (entry.substr(colon + 1) == operation)
            out.push_back(entry.substr(0, colon));
    }
    return out;
}

TEST_F(ManagerTest, PopulationCallsSourcesInOrderLevelByLevelAndOnce)
{
    // The sources form three levels: A and B from the caller, then C, then D. C is offered by both
    // A and B, and A is offered again by C, yet each must go through one round.
    RecordingSource a("A", log), b("B", log), c("C", log), d("D", log);
    a.adds = {&c};
    c.adds = {&d, &a};  // a cycle: A is listed already
    b.adds = {&c};      // C twice on one level
    // The population appends to this vector, among others parts that belong to the manager. Those
    // pointers are valid only while the model lives.
    std::vector<DataSource*> sources{&a, &b};
    auto model = Make();
    model->PopulateFromSourceData(sources, true);

    // Integration and update must both follow the level order. C comes after B although A, the
    // first source, offers it.
    EXPECT_EQ(SourcesDoing(log, "integrate"), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(SourcesDoing(log, "update"), (std::vector<std::string>{"A", "B", "C", "D"}));
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_EQ(OperationsOf(log, name), kOneSourceRound) << name;
    // Every source finishes a round before any starts the next.
    const auto first = [&](const std::string& what) {
        return std::find(log.begin(), log.end(), what) - log.begin();
    };
    // Comparing two entries is enough, because D is the last source of the integration round and A
    // the first of the next. The equality above has already shown that both entries exist.
    EXPECT_LT(first("D:unregister-integrate"), first("A:register-current"));
    // The caller's vector: its own two, the manager's 15 and its 2, then the
    // added level by level: C, the controller's 25 handlers, then D.
    ASSERT_EQ(sources.size(), 2u + 15u + 2u + 1u + 25u + 1u);
    EXPECT_EQ(sources[0], &a);
    EXPECT_EQ(sources[1], &b);
    // The caller's 2, the manager's 15 and its last 2 fill indexes 0 to 18, so the first added
    // source sits at 19.
    EXPECT_EQ(sources[19], &c);
    // Rows count from 1, so row 1 is at index 20 and row 25 at index 44, which leaves 45 for D.
    for (int row = 1; row <= HandlerController::kRows; ++row)
        EXPECT_EQ(sources[19 + static_cast<size_t>(row)], model->GetHandlerController().GetRow(row)) << row;
    EXPECT_EQ(sources[45], &d);
}

TEST_F(ManagerTest, WithoutOwnSourcesTheTrackerAndUpgradeHandlerStillComeLast)
{
    RecordingSource a("A", log);
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);
    // With false, the manager's 15 own sources stay out, and the 25 handlers with them. One source
    // from the caller plus the closing two makes 3.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[1], &model->GetFeatureContextTrackerRef());
    EXPECT_NE(dynamic_cast<UpgradeImportedDataHandler*>(sources[2]), nullptr);
}

TEST_F(ManagerTest, EventsOfPopulationAndTheRootChangeAfterTheSourcesFilledTheSettings)
{
    RecordingSource a("A", log);
    a.integrate = IntegrateSmallFeatureSet;
    // The entry is written before the value is set, so a notification caused by this change cannot
    // come ahead of it in the log.
    a.update = [this](FeatureServices& services) {
        log.push_back("A:set copies");
        services.GetIntegerFeature(At(FEATURE_COPIES)).SetValue(3);
    };
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    // Registered before the population, because the events and the root change are sent while it
    // runs and a later observer would miss them.
    LoggingObserver watcher(log);
    for (EventEnum e : {EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT,
                        EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED, EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT})
        model->RegisterObserver(watcher, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    model->RegisterObserver(watcher, SETTINGS_CURRENT, kRoot, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED,
                            OBSERVER_PRIORITY_FEATURE_SYNC);
    model->PopulateFromSourceData(sources, false);

    // ASSERT macros return void and cannot be used in a lambda that returns a value, so a missing
    // entry is reported with EXPECT. It then counts as position log.size().
    const auto at = [&](const std::string& what) {
        auto it = std::find(log.begin(), log.end(), what);
        EXPECT_NE(it, log.end()) << what;
        return it - log.begin();
    };
    // Together the five comparisons give one chain: the source sets copies, the root change goes
    // out, then events 21038 and 21037, then A is unregistered, and last comes 21036. The first
    // two events thus fall while the sources are still registered for the current settings.
    EXPECT_LT(at("A:set copies"), at("change 2/22014"));
    EXPECT_LT(at("change 2/22014"), at("event 21038"));
    EXPECT_LT(at("event 21038"), at("event 21037"));
    EXPECT_LT(at("A:unregister-current"), at("event 21036"));
    EXPECT_LT(at("event 21037"), at("A:unregister-current"));
    // The population disables feature changes for a time. A count of 0 shows that each disable was
    // matched by an enable; a count left above 0 would carry over into later changes.
    EXPECT_EQ(model->GetFeatureChangeNotificationDisableCount(), 0u);
    int32_t copies = 0;
    EXPECT_EQ(model->GetIntegerFeature(At(FEATURE_COPIES)).GetValue(copies), 1);
    // The source's value 3 wins over the standard default 1, because the sources update the
    // current settings after the defaults have been filled in.
    EXPECT_EQ(copies, 3);
}

TEST_F(ManagerTest, NoEngineUnlessASourceAsksAndThenItIsInitialisedAfterIntegration)
{
    {
        // The first model uses a source with its own name, Z, because both models write to the
        // same log. The positions looked up later for A and B are therefore not disturbed by it.
        RecordingSource z("Z", log);
        std::vector<DataSource*> sources{&z};
        auto model = Make();
        model->PopulateFromSourceData(sources, false);
        EXPECT_EQ(g_engine.made, 0);
        EXPECT_EQ(model->GetConstraintEnginePtr(), nullptr);
        EXPECT_EQ(model->GetStateInfoManagerPtr(), nullptr);
    }
    RecordingSource a("A", log), b("B", log);
    // Asking twice must still give one engine: the first call creates it and the second returns
    // the same one, so made stays at 1.
    a.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        integrator.GetConstraintsIntegrator();
        integrator.GetConstraintsIntegrator();
    };
    // Set only now, so the log gets the initialisation of the second model's engine.
    g_engine.log = &log;
    std::vector<DataSource*> sources{&a, &b};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);
    EXPECT_EQ(g_engine.made, 1);
    EXPECT_EQ(g_engine.initialised, 1);
    // An entry that is not there counts as log.size(), so a missing left side fails its
    // comparison. If the engine were never initialised, the last comparison would fail.
    const auto at = [&](const std::string& what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    EXPECT_LT(at("B:integrate"), at("engine:initialise"));
    // Saving the services is the last step for B before the updates begin. The engine is
    // initialised between that step and A's update, so it sees the rules of all sources and is
    // ready when the first source changes a current setting.
    EXPECT_LT(at("B:save-services"), at("engine:initialise"));
    EXPECT_LT(at("engine:initialise"), at("A:update"));
}

TEST_F(ManagerTest, WithoutAnInstalledEngineAskingForRulesFailsPlainly)
{
    // Takes out the counting factory that SetUp installed. Without a factory there is nothing to
    // create the engine with, and the request itself fails.
    SetDataModelConstraintEngineFactory(nullptr);
    RecordingSource a("A", log);
    a.integrate = [](SourceDataIntegratorInterfaces& integrator) { integrator.GetConstraintsIntegrator(); };
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    // The exception starts inside the source's action and passes through the population to the
    // caller; it is not swallowed on the way.
    EXPECT_THROW(model->PopulateFromSourceData(sources, false), ExceptionApplicationFailure);
    // The integration's mass set was closed by its guard.
    EXPECT_EQ(model->GetFeatureChangeNotificationDisableCount(), 0u);
}

TEST_F(ManagerTest, ValidationMakesUnsupportedCurrentValuesUnspecifiedButAQuietModelDoesNothing)
{
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "normal");
        // Each pass has its own log, declared before the source and the observer that refer to it,
        // so neither can outlive it.
        Log local;
        RecordingSource a("A", local);
        a.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            IntegrateSmallFeatureSet(integrator);
            // Asks for the integrator just to have an engine created. The quiet pass then shows
            // that the engine exists but is not initialised.
            integrator.GetConstraintsIntegrator();
            // Transparency leaves the supported values; the default stays.
            integrator.GetCapabilitiesIntegrator().AddOptionsCapability(At(FEATURE_MEDIA_TYPE),
                                                                       {Value(FEATURE_MEDIA_TYPE, u"stationery")}, false);
        };
        std::vector<DataSource*> sources{&a};
        auto model = Make(quiet);
        LoggingObserver watcher(local);
        model->PopulateFromSourceData(sources, false);
        // Registered after the population, so the observer sees just the change made below and
        // none of the changes made while the model was filled.
        model->RegisterObserver(watcher, SETTINGS_CURRENT, At(FEATURE_COPIES), OBSERVER_PRIORITY_FEATURE_SYNC);
        EXPECT_EQ(g_engine.initialised, quiet ? 0 : 1);
        ValueId media;
        // The standard default puts transparency into the current settings. The normal model finds
        // it no longer supported and marks the value as present but unspecified; the quiet model
        // skips this validation and keeps it specified.
        const int state = model->GetCurrentSettingsRef().GetOptionValue(At(FEATURE_MEDIA_TYPE), media);
        EXPECT_EQ(state, quiet ? Settings::E_SPECIFIED : Settings::E_PRESENT_BUT_UNSPECIFIED);
        // A quiet model never delivers a feature change.
        const size_t before = local.size();
        model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(7);
        EXPECT_EQ(local.size() > before, !quiet);
        // The counts are global and the fixture resets them only around the whole test. Without
        // this line the quiet pass would still see the 1 from the normal pass.
        g_engine = EngineCounts();
    }
}

// The synchronisation of the current settings reports the supported features
// they lack, from the supported list as the capabilities hold it then: the
// default settings' synchronisation read the list before a source changed it
// while updating the current settings.
TEST_F(ManagerTest, SynchronisationReportsTheSupportedListAsTheSourcesLeftIt)
{
    // Built in the form LoggingObserver writes, from the enums themselves, so that the test does
    // not depend on their numbers.
    const std::string collate =
        "change " + std::to_string(FEATURE_SHEET_COLLATE) + "/" + std::to_string(FEAT_CHANGE_VALUE_CHANGED);
    for (bool added : {true, false}) {
        SCOPED_TRACE(added ? "added while updating" : "removed while updating");
        Log local;
        RecordingSource a("A", local);
        // The update action needs the model, which is made only after the action is defined. It
        // captures this pointer by reference and reads it during the population, when it has been
        // set.
        DataModelManager* model = nullptr;
        a.integrate = [added](SourceDataIntegratorInterfaces& integrator) {
            IntegrateSmallFeatureSet(integrator);
            // Collate must be supported from the start in the removal case, or there would be
            // nothing to take away. It is given no default, so the current settings lack it.
            if (!added)
                integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
                    kRoot, FeatureId(FEATURE_SHEET_COLLATE), true);
        };
        a.update = [&](FeatureServices&) {
            if (added)
                model->GetCapabilitiesRef().AddListOfFeaturesSupportedCapability(kRoot, FeatureId(FEATURE_SHEET_COLLATE),
                                                                               true);
            else
                model->GetCapabilitiesRef().RemoveFeatureCapability(At(FEATURE_SHEET_COLLATE));
        };
        std::vector<DataSource*> sources{&a};
        auto made = Make();
        model = made.get();
        LoggingObserver watcher(local);
        model->RegisterObserver(watcher, SETTINGS_CURRENT, At(FEATURE_SHEET_COLLATE), FEAT_CHANGE_VALUE_CHANGED,
                                OBSERVER_PRIORITY_FEATURE_SYNC);
        model->PopulateFromSourceData(sources, false);
        // Added during the update, collate is supported but absent and must be reported exactly
        // once. Removed during the update, it is no longer in the list and must not be reported,
        // although the earlier reading of the list still held it.
        EXPECT_EQ(std::count(local.begin(), local.end(), collate), added ? 1 : 0);
    }
}

TEST_F(ManagerTest, DriverDefaultAllRestoresTheDefaultsAndAnnouncesCompletion)
{
    RecordingSource a("A", log);
    a.integrate = IntegrateSmallFeatureSet;
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);
    LoggingObserver watcher(log);
    model->RegisterObserver(watcher, EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Moves copies away from the default 1, as otherwise the check for 1 below would pass even if
    // the event did nothing.
    model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(12);
    // The event is handled before ProcessEvent returns, so the restored value and the completion
    // event can be checked at once. The watcher is registered for the completion event alone,
    // which is number 21017.
    model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
    int32_t copies = 0;
    model->GetIntegerFeature(At(FEATURE_COPIES)).GetValue(copies);
    EXPECT_EQ(copies, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "event 21017"), log.end());
    EXPECT_EQ(model->GetFeatureChangeNotificationDisableCount(), 0u);
}

TEST_F(ManagerTest, FiltersByFormat)
{
    auto model = Make();
    // 222 and values outside 201-229: all features, whatever selections were passed.
    for (int32_t format : {222, 200, 230}) {
        std::unique_ptr<AttributeFilter> filter =
            model->CreateAttributeFilter(FeaturesParticipatingInFormatEnum(format), IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
        EXPECT_NE(dynamic_cast<AllFeaturesAttributeFilter*>(filter.get()), nullptr) << format;
        // Both selections were passed as exclusive, yet the filter reports the inclusive rule for
        // contexts. This shows that the passed rules were replaced and not merely stored.
        EXPECT_EQ(filter->GetContextsRule(), IOECONTEXT_INCLUSIVE) << format;
        EXPECT_TRUE(filter->IsIncludedOnImport(At(FEATURE_SIDES), false)) << format;
    }
    // 213 takes the features the driver defaults affect, 302 the others.
    std::unique_ptr<AttributeFilter> driver =
        model->CreateAttributeFilter(FPE_DRIVER_DEFAULTS_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_NE(dynamic_cast<DriverDefaultsAttributeFilter*>(driver.get()), nullptr);
    EXPECT_TRUE(driver->IsIncludedOnImport(At(FEATURE_COPIES), false));
    // The same format with the opposite meaning turns the answer for copies round. The filter is a
    // temporary here and lives to the end of the full expression, so calling through it is valid.
    EXPECT_FALSE(model->CreateAttributeFilter(FPE_DRIVER_DEFAULTS_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE)
                     ->IsIncludedOnImport(At(FEATURE_COPIES), false));
    // 226 takes validated features only (copies is validated).
    EXPECT_TRUE(model->CreateAttributeFilter(FPE_SETTINGS_VALIDATION_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
                    ->IsIncludedOnImport(At(FEATURE_COPIES), false));
    // 221: the selection's members are left out under 302.
    std::unique_ptr<AttributeFilter> custom =
        model->CreateAttributeFilter(FPE_CUSTOM_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
    // The selection can be set only through the concrete type. This pointer is borrowed; custom
    // still owns the filter.
    auto* selecting = dynamic_cast<CustomAttributeFilter*>(custom.get());
    ASSERT_NE(selecting, nullptr);
    selecting->SetImportSelection({CustomAttributeFilter::IdPtr(new FeatureId(FEATURE_SIDES))}, 1, false, 1, false);
    // The meaning is exclusive, so the selected sides is left out and copies, which was not
    // selected, is taken.
    EXPECT_FALSE(custom->IsIncludedOnImport(At(FEATURE_SIDES), false));
    EXPECT_TRUE(custom->IsIncludedOnImport(At(FEATURE_COPIES), false));
    // Not every settings instance can be translated to an attribute list. This one is refused when
    // the translator is created, before anything is read or written.
    EXPECT_THROW(model->CreateAttributeBytesListTranslator(SETTINGS_CBRS, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                                                           IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                 ExceptionIndexOutOfBounds);
}

// ---- state data ----------------------------------------------------------------

class StateTest : public ManagerTest {
protected:
    // Gives the parts of the model different contents, so that a mix-up between them shows. Copies
    // is 1 in the standard defaults, 5 in the overridden ones and 9 in the current settings.
    std::unique_ptr<DataModelManager> MakePopulated()
    {
        auto model = Make();
        // Held by the fixture so that the source outlives the returned model, which is a local of
        // the test body. A second call in the same test would destroy the first source.
        source = std::make_unique<RecordingSource>("S", log);
        source->integrate = [](SourceDataIntegratorInterfaces& integrator) {
            IntegrateSmallFeatureSet(integrator);
            IDefaultSettings& defaults = integrator.GetAdvancedDefaultSettingsInterface();
            defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).SetIntegerValue(At(FEATURE_COPIES), 5);
            defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)
                .SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
            defaults.GetSettings(DEFAULT_SETTINGS_PRINTER)
                .SetOptionValue(At(FEATURE_MEDIA_TYPE), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        };
        std::vector<DataSource*> sources{source.get()};
        model->PopulateFromSourceData(sources, false);
        // Set after the population, which would otherwise fill the current settings from the
        // defaults.
        model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(9);
        model->GetOptionFeature(At(FEATURE_SIDES)).SetValue(Value(FEATURE_SIDES, u"two-sided-long-edge"));
        // A kind other than standard is made active, because a rebuild that lost the active kind
        // would fall back to standard and could not be told from a correct one.
        model->GetDefaultSettingsRef().SetActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN, false);
        return model;
    }
    // Uses the inclusive rules and all features, the same selection as Rebuild, so the two are
    // counterparts and their results can be compared byte for byte.
    static ByteBuffer Export(DataModelManager& model)
    {
        ByteBuffer state;
        model.ExportDataModelState(state, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        return state;
    }
    std::unique_ptr<DataModelManager> Rebuild(const ByteBuffer& state)
    {
        return DataModelManager::CreateReadOnlyDataModelFromStateData(
            state, DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
            AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
            IOEFE_INCLUSIVE);
    }
    std::unique_ptr<RecordingSource> source;
};

TEST_F(StateTest, ReadOnlyRebuildReproducesEveryNameSpace)
{
    auto model = MakePopulated();
    const ByteBuffer state = Export(*model);
    auto copy = Rebuild(state);
    // The same state, byte for byte: capabilities, current, four defaults, active kind.
    EXPECT_EQ(Export(*copy), state);
    EXPECT_EQ(copy->GetDefaultSettingsRef().GetActiveDefaultsKind(), DEFAULT_SETTINGS_OVERRIDDEN);
    int32_t copies = 0;
    EXPECT_EQ(copy->GetIntegerFeature(At(FEATURE_COPIES)).GetValue(copies), 1);
    // 9 is the current value; 5 or 1 here would mean that one of the defaults had been restored in
    // its place.
    EXPECT_EQ(copies, 9);
    std::vector<ValueId> values;
    ASSERT_TRUE(copy->GetCapabilitiesRef().GetOptions(At(FEATURE_SIDES), values));
    EXPECT_EQ(values.size(), 2u);
    int32_t lower = 0, upper = 0;
    ASSERT_TRUE(copy->GetCapabilitiesRef().GetIntegerRange(At(FEATURE_COPIES), lower, upper));
    EXPECT_EQ(upper, 99);
    ValueId media;
    EXPECT_EQ(copy->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER).GetOptionValue(At(FEATURE_MEDIA_TYPE),
                                                                                                   media),
              Settings::E_SPECIFIED);
    EXPECT_EQ(media, Value(FEATURE_MEDIA_TYPE, u"stationery"));
    // The read-only model notifies normally.
    EXPECT_EQ(copy->GetFeatureChangeNotificationDisableCount(), 0u);
    Log seen;
    LoggingObserver watcher(seen);
    // Watches the rebuilt model after the import has finished, so an entry can come only from the
    // change on the next line.
    copy->RegisterObserver(watcher, SETTINGS_CURRENT, At(FEATURE_COPIES), OBSERVER_PRIORITY_FEATURE_SYNC);
    copy->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(4);
    EXPECT_FALSE(seen.empty());
}

TEST_F(StateTest, WithoutTheActiveKindTheStandardDefaultsStayActive)
{
    auto model = MakePopulated();
    AttributeBytesNameSpaces spaces(Export(*model));
    // Name space 0 holds the active kind. The other name spaces are kept and written out again, so
    // the rebuild differs from a normal one just in this record.
    ASSERT_TRUE(spaces.DeleteNameSpace(AttributeBytesNameSpacesId(0)));
    ByteBuffer state;
    spaces.GetAttributeBytesNameSpacesState(state);
    // The source model had the overridden defaults active, so standard here comes from the
    // fallback and not from the state.
    EXPECT_EQ(Rebuild(state)->GetDefaultSettingsRef().GetActiveDefaultsKind(), DEFAULT_SETTINGS_STANDARD);
}

TEST_F(StateTest, DamagedStateRaisesThePersistenceExceptions)
{
    auto model = MakePopulated();
    const ByteBuffer state = Export(*model);
    // Half of the state cuts the records off in the middle, so reading runs past the end. The
    // empty buffer below ends in the same exception, as there is not even a header to read.
    ByteBuffer truncated(state.data(), state.size() / 2);
    EXPECT_THROW(Rebuild(truncated), ExceptionIndexOutOfBounds);
    ByteBuffer badMagic = state;
    // The length stays right and only the first byte of the magic changes, which leads to the
    // syntax exception and not to the range one.
    badMagic.getLpbyte()[0] = 'X';
    EXPECT_THROW(Rebuild(badMagic), ExceptionUnhandledSyntax);
    EXPECT_THROW(Rebuild(ByteBuffer()), ExceptionIndexOutOfBounds);
}

TEST_F(StateTest, RecordsTheVocabularyDoesNotKnowOrThatDoNotFitAreSkipped)
{
    // One good record and four that cannot be used: an unknown feature number, an integer for the
    // option feature sides, an unknown value number and an unknown feature name. A bad record must
    // not end the import or cost the good one.
    AttributeBytesRawList current;
    current.AddAttributeBytes(AttributeBytesFeatureId(FEATURE_COPIES), AttributeBytesIntegerValue(6, true));
    current.AddAttributeBytes(AttributeBytesFeatureId(999999), AttributeBytesIntegerValue(1, true));
    current.AddAttributeBytes(AttributeBytesFeatureId(FEATURE_SIDES), AttributeBytesIntegerValue(1, true));
    current.AddAttributeBytes(AttributeBytesFeatureId(FEATURE_MEDIA_TYPE),
                              AttributeBytesOptionValue(AttributeBytesValueId(987654), true));
    current.AddAttributeBytes(AttributeBytesNewFeatureId(CKString(u"no-such-feature")),
                              AttributeBytesStringValue(CKString(u"x"), true));
    // Holds the current settings alone. The rebuild accepts a state without capabilities, defaults
    // or active kind.
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(SETTINGS_CURRENT), current);
    ByteBuffer state;
    spaces.GetAttributeBytesNameSpacesState(state);
    auto copy = Rebuild(state);
    int32_t copies = 0;
    EXPECT_EQ(copy->GetCurrentSettingsRef().GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 6);
    int32_t wrongKind = 0;
    // Sides is an option feature, so the integer record for it is dropped and not stored under the
    // wrong kind.
    EXPECT_EQ(copy->GetCurrentSettingsRef().GetIntegerValue(At(FEATURE_SIDES), wrongKind), Settings::E_ABSENT);
    ValueId media;
    // The feature is known but its value is not. The setting stays absent and does not become
    // present with an empty value.
    EXPECT_EQ(copy->GetCurrentSettingsRef().GetOptionValue(At(FEATURE_MEDIA_TYPE), media), Settings::E_ABSENT);
}

TEST_F(StateTest, RegistryValueRoundTripAndAMissingValueImportsNothing)
{
    // Declared first so that it is destroyed last, after the registry key and the models that the
    // test creates.
    plat::ScopedKovraRoot root;
    auto model = MakePopulated();
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, CKString(u"Software\\KovraTest"),
                                                     plat::KEY_ALL_ACCESS);
    model->ExportDataModelState(key, CKString(u"State"), FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Never populated, so whatever it holds later came from the import.
    auto fresh = Make();
    fresh->ImportDataModelState(key, CKString(u"Missing"), AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES,
                                IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    int32_t copies = 0;
    // A value name that does not exist is not an error: the call returns normally and the settings
    // remain untouched.
    EXPECT_EQ(fresh->GetCurrentSettingsRef().GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_ABSENT);
    fresh->ImportDataModelState(key, CKString(u"State"), AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES,
                                IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Comparing whole exports covers capabilities, defaults and the active kind as well as the
    // current settings. An unpopulated model can thus be filled completely from the registry.
    EXPECT_EQ(Export(*fresh), Export(*model));

    // One settings kind as its own value.
    std::unique_ptr<AttributeBytesListTranslator> current = model->CreateAttributeBytesListTranslator(
        SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Writes the records of one translator, here those of the current settings, under their own
    // value name. The full state stored as "State" is not affected.
    DataModelManager::ExportAttributeBytesRawListToRegistryKey(key, CKString(u"Current"), *current);
    auto other = Make();
    // The translator is bound to the other model, so importing into it writes that model's current
    // settings directly.
    std::unique_ptr<AttributeBytesListTranslator> target = other->CreateAttributeBytesListTranslator(
        SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    DataModelManager::ImportAttributeBytesRawListFromRegistryKey(key, CKString(u"Current"), *target,
                                                                 AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(other->GetCurrentSettingsRef().GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 9);
}

// ---- feature services over the manager's parts ------------------------------------

TEST_F(ManagerTest, HandlesOverOtherSettingsAssignmentAndContextsOfAFeature)
{
    RecordingSource a("A", log);
    a.integrate = IntegrateSmallFeatureSet;
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);

    // Handles over the supplemental defaults write those, not the current settings.
    Settings& supplemental = model->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
    // The same kind of handle as for the current settings, but tied to the given instance. Writing
    // 42 here must leave the current copies at 1.
    model->GetFeaturesFromSettings(supplemental).GetIntegerFeature(FeatureId(FEATURE_COPIES)).SetValue(42);
    int32_t copies = 0;
    EXPECT_EQ(supplemental.GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 42);
    model->GetIntegerFeature(At(FEATURE_COPIES)).GetValue(copies);
    EXPECT_EQ(copies, 1);

    // The current settings copied into another instance.
    model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(8);
    Settings& overridden = model->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_OVERRIDDEN);
    // Copies has no overridden default in this model until now, so the 8 read back can come only
    // from the current settings.
    model->AssignCurrentSettingsToThisSettings(overridden, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_EQ(overridden.GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 8);

    // Translators over a default kind.
    AttributeBytesRawList printer =
        model->GetAttributeBytesListTranslatorForDefaultSettings(FPE_ALL_FEATURES, DEFAULT_SETTINGS_OVERRIDDEN)
            ->ExportSettings();
    EXPECT_EQ(AttributeBytesIndexedList(printer).GetIntegerValue(AttributeBytesFeatureId(FEATURE_COPIES)), 8);

    // Sides is known and supported at the root; a feature without
    // capabilities is known nowhere.
    std::vector<FeatureIdWithContext> contexts;
    // The same vector serves all three calls. Each must replace the old contents, as the last one
    // has to leave it empty after the earlier calls put sides in.
    model->GetAllContextsForFeature(FeatureId(FEATURE_SIDES), contexts);
    EXPECT_EQ(contexts, std::vector<FeatureIdWithContext>{At(FEATURE_SIDES)});
    model->GetAllSupportedContextsForFeature(FeatureId(FEATURE_SIDES), contexts);
    EXPECT_EQ(contexts, std::vector<FeatureIdWithContext>{At(FEATURE_SIDES)});
    model->GetAllContextsForFeature(FeatureId(FEATURE_JOB_NAME), contexts);
    EXPECT_TRUE(contexts.empty());
}

// The record layout of the state, pinned: the small model of the fuzz seeds.
TEST_F(StateTest, ExportedStateMatchesTheGoldenBytes)
{
    RecordingSource s("S", log);
    // The golden bytes depend on what is set here. Changing a value, a feature or a kind of
    // default also changes the exported state, and the data file would have to change with it.
    s.integrate = [](SourceDataIntegratorInterfaces& in) {
        ICapabilitiesIntegrator& caps = in.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            kRoot,
            std::vector<FeatureId>{FeatureId(FEATURE_SIDES), FeatureId(FEATURE_COPIES), FeatureId(FEATURE_MEDIA_TYPE)},
            true);
        caps.AddOptionsCapability(At(FEATURE_SIDES),
                                  {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 99);
        IDefaultSettings& d = in.GetAdvancedDefaultSettingsInterface();
        d.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(At(FEATURE_COPIES), 2);
        d.GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetOptionValue(At(FEATURE_MEDIA_TYPE), Value(FEATURE_MEDIA_TYPE, u"labels"), true);
        d.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).SetStringValue(At(FEATURE_JOB_NAME), CKString(u"report"));
    };
    std::vector<DataSource*> sources{&s};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);
    // Binary mode keeps the bytes as they are on platforms that translate line ends. If the file
    // cannot be opened, the vector stays empty and the comparison fails.
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/state_small.golden", std::ios::binary);
    const std::vector<uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ByteBuffer state = Export(*model);
    EXPECT_EQ(std::vector<uint8_t>(state.data(), state.data() + state.size()), golden);
}

TEST(FilterNames, EveryFormatAndRuleHasItsNameAndOthersAreUnknown)
{
    // The three functions share one signature, so a single table with a function pointer covers
    // them. Besides the values just outside 201 to 229, it passes 401 and 301 to the function of
    // the other rule, which must not recognise them.
    const struct {
        CKString (*name)(int32_t);
        int32_t value;
        const char16_t* expected;
    } cases[] = {
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 201, u"FPE_ALL_FEATURES"},
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 213, u"FPE_DRIVER_DEFAULTS_FEATURES"},
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 222, u"FPE_USER_PREFERENCE_FEATURES"},
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 229, u"FPE_DRIVER_VERSION_FEATURES"},
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 200, u"UNKNOWN!"},
        {FeatureServices::GetDebugDisplayStringForParticipatingFeatures, 230, u"UNKNOWN!"},
        {FeatureServices::GetDebugDisplayStringForFilterMeaning, 301, u"IOEFE_INCLUSIVE"},
        {FeatureServices::GetDebugDisplayStringForFilterMeaning, 302, u"IOEFE_EXCLUSIVE"},
        {FeatureServices::GetDebugDisplayStringForFilterMeaning, 401, u"UNKNOWN!"},
        {FeatureServices::GetDebugDisplayStringForContextFilter, 401, u"IOECONTEXT_INCLUSIVE"},
        {FeatureServices::GetDebugDisplayStringForContextFilter, 402, u"IOECONTEXT_EXCLUSIVE"},
        {FeatureServices::GetDebugDisplayStringForContextFilter, 301, u"UNKNOWN!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name(c.value), CKString(c.expected)) << c.value;
}

// A handle that shows the protected way back to the model's feature services.
class ExposingIntegerRef : public IntegerFeatureRef {
public:
    // Copies an ordinary handle, so the test examines a handle that the model really gave out. The
    // using declaration turns the protected accessor into a public one.
    explicit ExposingIntegerRef(const IntegerFeatureRef& ref) : IntegerFeatureRef(ref) {}
    using FeatureRef::GetDataModelFeatureServicesRef;
};

TEST_F(ManagerTest, HandlesReachTheModelsFeatureServices)
{
    RecordingSource a("A", log);
    a.integrate = IntegrateSmallFeatureSet;
    std::vector<DataSource*> sources{&a};
    auto model = Make();
    model->PopulateFromSourceData(sources, false);
    const ExposingIntegerRef copies(model->GetIntegerFeature(At(FEATURE_COPIES)));
    // The cast gives the address of the model's services base, which can differ from the address
    // of the whole object. Comparing with it shows that the handle refers to this very model and
    // not to a copy.
    EXPECT_EQ(&copies.GetDataModelFeatureServicesRef(), static_cast<DataModelFeatureServices*>(model.get()));
}

// Lists of values and collections travel whole: a list of options and a
// member of the media collection, exported from one model's current
// settings and imported into another's, give the same records again.
TEST_F(StateTest, ListsAndCollectionsRoundTripThroughTheTranslator)
{
    auto model = MakePopulated();
    Settings& current = model->GetCurrentSettingsRef();
    std::vector<ValueId> finishings;
    // Takes the first two values that belong to finishings, so that the test names none itself.
    // DoesValueIdExist comes first in the condition, so no ValueId is built from a number that
    // does not exist.
    for (int32_t v = VALUE_UNSPECIFIED + 1; v <= kLastGeneratedValueEnum && finishings.size() < 2; ++v)
        if (ValueId::DoesValueIdExist(static_cast<tagValueEnum>(v)) &&
            ValueId(static_cast<tagValueEnum>(v)).IsAssociatedWithThisFeature(FeatureId(FEATURE_FINISHINGS)))
            finishings.emplace_back(static_cast<tagValueEnum>(v));
    ASSERT_EQ(finishings.size(), 2u);
    ASSERT_TRUE(current.SetOptionsList(At(FEATURE_FINISHINGS), finishings));
    // Media type as a member of the media collection, a context two features deep. It is a
    // different setting from media type at the root, which already holds the stationery or
    // transparency choice.
    FeatureIdWithContext inMedia{FeatureId(FEATURE_MEDIA_COL)};
    inMedia.PushFeature(FeatureId(FEATURE_MEDIA_TYPE));
    current.SetOptionValue(inMedia, Value(FEATURE_MEDIA_TYPE, u"labels"), true);
    current.SetStringValue(At(FEATURE_JOB_NAME), CKString(u"quarterly report"));

    const AttributeBytesRawList exported =
        model->CreateAttributeBytesListTranslator(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                                                  IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ExportSettings();
    auto other = Make();
    std::unique_ptr<AttributeBytesListTranslator> into = other->CreateAttributeBytesListTranslator(
        SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // The target model was never populated and has no capabilities, so the import must store lists
    // and collection members without them.
    into->ImportSettings(exported, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                         AttributeTranslator::E_ACTION_REPLACE);
    // Covers the collection member too, which is not read back on its own below.
    EXPECT_EQ(into->ExportSettings(), exported);
    std::vector<ValueId> back;
    EXPECT_EQ(other->GetCurrentSettingsRef().GetVectorOfValues(At(FEATURE_FINISHINGS), back), Settings::E_SPECIFIED);
    EXPECT_EQ(back, finishings);
    CKString name;
    EXPECT_EQ(other->GetCurrentSettingsRef().GetStringValue(At(FEATURE_JOB_NAME), name), Settings::E_SPECIFIED);
    EXPECT_EQ(name, CKString(u"quarterly report"));
}

// A model that goes leaves the registrations of its capabilities manager and
// of its special-pages lists to its own observer managers: a survivor (an
// observer registered with it and with another model, and that other model)
// is never reached by the dead parts and keeps working. Special-pages
// services that go while their model lives still take their lists'
// registrations back.
TEST_F(ManagerTest, AGoingModelLeavesItsPartsRegistrationsAndTheSurvivorsKeepWorking)
{
    auto watcher = std::make_unique<LoggingObserver>(log);
    auto source = std::make_unique<RecordingSource>("A", log);
    source->integrate = IntegrateSmallFeatureSet;
    std::vector<DataSource*> sources{source.get()};
    auto going = Make();
    going->PopulateFromSourceData(sources, true);
    auto survivor = Make();
    survivor->PopulateFromSourceData(sources, true);
    // A context of two features, used as an alias for sides at the root. The capabilities manager
    // of each model then has a registration of its own with that model's observer managers.
    FeatureIdWithContext anySides;
    anySides.PushFeature(FeatureId(FEATURE_ANY));
    anySides.PushFeature(FeatureId(FEATURE_SIDES));
    for (DataModelManager* model : {going.get(), survivor.get()}) {
        model->GetCapabilitiesRef().AddCapabilitiesAlias(anySides, At(FEATURE_SIDES));
        model->GetSpecialPagesServices().GetOrCreateCovers();
        model->GetSpecialPagesServices().RegisterForChangeNotifications();
        model->RegisterObserver(*watcher, SettingsInstanceId(SETTINGS_CURRENT), At(FEATURE_COPIES),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    }

    // Temporary services over the survivor's own settings: their lists' subject goes with them.
    const size_t subjects = survivor->GetNumberOfFeatureChangeSubjects();
    {
        std::unique_ptr<SpecialPagesServices> temporary =
            survivor->GetTemporarySpecialPagesServicesForSpecificSettings(SettingsInstanceId(SETTINGS_DEFAULT));
        temporary->GetOrCreateExceptions();
        temporary->RegisterForChangeNotifications();
        // The temporary exceptions list adds one subject. When the services go at the end of the
        // block, the count must return to the baseline.
        EXPECT_EQ(survivor->GetNumberOfFeatureChangeSubjects(), subjects + 1);
    }
    EXPECT_EQ(survivor->GetNumberOfFeatureChangeSubjects(), subjects);

    going->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(4);
    survivor->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(5);
    const std::string copiesChanged =
        "change " + std::to_string(FEATURE_COPIES) + "/" + std::to_string(FEAT_CHANGE_VALUE_CHANGED);
    // One entry from each model, which shows that the shared observer is registered with both
    // before one of them goes.
    EXPECT_EQ(std::count(log.begin(), log.end(), copiesChanged), 2);

    going.reset();
    // Destroying the other model must not take registrations away from the survivor.
    EXPECT_EQ(survivor->GetNumberOfFeatureChangeSubjects(), subjects);
    log.clear();
    survivor->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(6);
    // The log was cleared, so a single entry means that the survivor still delivers once and
    // nothing comes from the destroyed model.
    EXPECT_EQ(std::count(log.begin(), log.end(), copiesChanged), 1);
    // The survivor's capabilities manager keeps its alias and its target's registration.
    FeatureIdWithContext target;
    ASSERT_TRUE(survivor->GetCapabilitiesRef().GetCapabilitiesAlias(anySides, target));
    EXPECT_EQ(target, At(FEATURE_SIDES));
    survivor->GetCapabilitiesRef().RemoveCapabilitiesAlias(anySides);
    // Removing the alias releases its registration. The test asks just for fewer subjects, not for
    // an exact number.
    EXPECT_LT(survivor->GetNumberOfFeatureChangeSubjects(), subjects);
    int32_t copies = 0;
    survivor->GetIntegerFeature(At(FEATURE_COPIES)).GetValue(copies);
    EXPECT_EQ(copies, 6);
    // Here the observer goes before the model it is registered with; above, the model went first.
    // Both orders must work.
    watcher.reset();
    survivor.reset();
}

// The caller's sources outlive the model: an observer that a source left
// registered is destroyed after the model's observer managers.
TEST_F(ManagerTest, SourcesThatStayRegisteredMayBeDestroyedAfterTheModel)
{
    auto watcher = std::make_unique<LoggingObserver>(log);
    auto source = std::make_unique<RecordingSource>("A", log);
    source->integrate = IntegrateSmallFeatureSet;
    // Registers for a feature change and for an event, so a registration of each kind is still in
    // place when the model goes. The source does not take them back.
    source->update = [&watcher](FeatureServices& services) {
        services.RegisterObserver(*watcher, SETTINGS_CURRENT, At(FEATURE_COPIES), OBSERVER_PRIORITY_FEATURE_SYNC);
        services.RegisterObserver(*watcher, EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED), OBSERVER_PRIORITY_EVENT_DEFAULT);
    };
    std::vector<DataSource*> sources{source.get()};
    auto model = Make();
    model->PopulateFromSourceData(sources, true);
    model->GetIntegerFeature(At(FEATURE_COPIES)).SetValue(4);
    EXPECT_FALSE(log.empty());
    // The resets fix the order under test: first the model, then the observer, then the source.
    // The observer must not reach back into the destroyed model when it goes.
    model.reset();
    watcher.reset();
    source.reset();
}

}  // namespace
