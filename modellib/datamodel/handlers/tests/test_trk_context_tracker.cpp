// The feature-context tracker: its registrations, the contexts it learns
// from a model's capabilities, and the concrete contexts of a list of
// collections following the list in the current settings.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/handlers/FeatureContextTracker.h"
#include "modellib/datamodel/handlers/NamedPaperImportEventHandler.h"
#include "modellib/datamodel/handlers/tests/media_test_model.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"

using namespace media_test;
using namespace DataModelIds;

namespace {

// "567/#1/210": features by enum, list items as #index.
std::string Text(const SettingIdWithContext& path)
{
    std::string out;
    for (const auto& entry : path) {
        if (!out.empty())
            out += "/";
        // The type has to be checked before the cast: a list item carries an index and not a
        // feature, and static_cast would not notice the difference.
        if (entry->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            out += "#" + std::to_string(static_cast<const ListOfValuesItemId&>(*entry).GetItemIndex());
        else
            out += std::to_string(static_cast<const SettingId&>(*entry).GetFeatureEnum());
    }
    // The empty path is the job level itself and gets a word of its own, so that it can be seen in
    // a list.
    return out.empty() ? "job" : out;
}
std::vector<std::string> Texts(const std::vector<FeatureIdWithContext>& paths)
{
    std::vector<std::string> out;
    for (const FeatureIdWithContext& path : paths)
        out.push_back(Text(path));
    return out;
}
// Compares whole paths, so looking for "210" does not find "477/210".
bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Implements the registration interface by writing down what a tracker or handler asks for.
// Registrations for an event, registrations for a setting with a kind of change, and the
// withdrawal of the latter go to the log in call order; the other overloads leave no trace in it.
class RecordingInterfaces : public DataModelObserverInterfaces {
public:
    std::vector<std::string> log;
    void RegisterObserver(IObserver&, const EventId& e, unsigned priority) override
    {
        log.push_back("event " + std::to_string(e.GetEventEnum()) + " " + std::to_string(priority));
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                          const FeatureChangeId& c, unsigned priority) override
    {
        // Settings instance, path, kind of change and priority, as in "23004 1 22010 26002", where
        // 1 is the feature in the path.
        log.push_back(std::to_string(i.GetSettingsEnum()) + " " + Text(p) + " " +
                      std::to_string(c.GetFeatureChangeEnum()) + " " + std::to_string(priority));
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override {}
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                            const FeatureChangeId&, unsigned) override
    {
        // One word without details is enough, as the tests compare whole logs and expect it in
        // none of them.
        log.push_back("withdrawn");
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
    void ProcessEvent(const EventNotification&) override {}
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override
    {
    }
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                   unsigned) override
    {
    }
    void RegisterForUpgradeEvent(IObserver&, unsigned) override {}
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override {}
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}
};

// The device of the media tests, plus the printer's named-paper list
// (media-col-database, whose items hold a media collection).
class TrackerModelTest : public ::testing::Test {
protected:
    // Adds the paper list 567, whose items hold a media collection with type and size. The model
    // is built here when there are no default papers; a fixture that wants some sets defaultPapers
    // first and calls Build itself.
    void SetUp() override
    {
        device.more = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(FEATURE_MEDIA_COL_DATABASE),
                                                      true);
            caps.AddListOfFeaturesSupportedCapability(P({567}), FeatureId(FEATURE_MEDIA_COL), true);
            caps.AddListOfFeaturesSupportedCapability(
                P({567, 210}), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE), FeatureId(FEATURE_MEDIA_SIZE)},
                true);
            ListOfValuesRef papers = integrator.GetDefaultSettings().GetListOfValues(P({567}));
            // defaultPapers is read when the lambda runs, not when it is stored in the device.
            for (unsigned i = 0; i < defaultPapers; ++i)
                papers.CreateListOfFeatures().GetOptionFeature(P({210, 175})).SetValue(Named(175, u"labels"), true,
                                                                                       false);
        };
        if (defaultPapers == 0)
            media = std::make_unique<MediaModel>(device);
    }
    FeatureContextTracker& Tracker() { return media->model->GetFeatureContextTrackerRef(); }
    // Changes the list in the current settings, not in the capabilities; the tracker has to follow
    // it from there.
    void ResizePapers(unsigned count)
    {
        ListOfValuesRef papers = media->Services().GetListOfValues(P({567}));
        // Removed from the end, so the papers that stay keep their index.
        while (papers.GetNumItems() > count)
            papers.DeleteItem(papers.GetNumItems() - 1);
        while (papers.GetNumItems() < count) {
            ListOfFeaturesRef paper = papers.CreateListOfFeatures();
            paper.GetOptionFeature(P({210, 175})).SetValue(Named(175, u"stationery"), true, false);
            // Fetched anew after each new paper, so the loop condition counts the list as it now
            // stands in the settings.
            papers = media->Services().GetListOfValues(P({567}));
        }
    }
    // Keeps the concrete contexts below the paper list. They stop at the collection: 567/#1/210
    // leaves out the media type 175 that was asked for.
    std::vector<std::string> PaperContexts()
    {
        std::vector<FeatureIdWithContext> contexts;
        Tracker().GetConcreteContextsOf(FeatureId(FEATURE_MEDIA_TYPE), contexts);
        std::vector<std::string> out;
        // rfind with position 0 can match at the start alone, which makes this a test for the
        // prefix.
        for (const std::string& text : Texts(contexts))
            if (text.rfind("567", 0) == 0)
                out.push_back(text);
        return out;
    }

    void Build()
    {
        media = std::make_unique<MediaModel>(device);
    }

    // Has to be set before TrackerModelTest::SetUp, which decides by it whether to build.
    unsigned defaultPapers = 0;
    plat::ScopedKovraRoot root;
    DeviceSource device;
    // Declared last and so destroyed first, while the device and root are still there.
    std::unique_ptr<MediaModel> media;
};

}  // namespace

TEST(FeatureContextTrackerTest, RegistersForSupportedFeaturesInEveryContextOnly)
{
    FeatureChangeObserverManager changes(CKString(u"test"));
    FeatureContextTracker tracker(changes);
    RecordingInterfaces interfaces;
    // Four calls are made, yet one line is expected. A second registration of this kind would add
    // a line, and withdrawing this one would add "withdrawn".
    tracker.RegisterForIntegrateSourceDataChanges(interfaces);
    tracker.UnregisterForIntegrateSourceDataChanges(interfaces);
    tracker.RegisterForCurrentSettingsChanges(interfaces);
    tracker.UnregisterForCurrentSettingsChanges(interfaces);
    EXPECT_EQ(interfaces.log, std::vector<std::string>{"23004 1 22010 26002"});
    EXPECT_EQ("FeatureContextTracker", tracker.GetDumpDisplayString(false).ToUtf8());
    AttributeBytesNameSpacesId space(0);
    AttributeBytesRawList raw;
    EXPECT_FALSE(tracker.ExportSettings(space, raw));

    // Nothing learnt: no contexts, also for the wildcard feature.
    std::vector<FeatureIdWithContext> contexts{FeatureIdWithContext()};
    // The list goes in with one entry, so an empty result shows that the call clears it and does
    // not just append.
    tracker.GetAllContextsForFeature(FeatureId(FEATURE_MEDIA_TYPE), contexts);
    EXPECT_TRUE(contexts.empty());
    tracker.GetSupportedContextsOf(FeatureId(FEATURE_ANY), contexts);
    EXPECT_TRUE(contexts.empty());
}

TEST(NamedPaperImportEventHandlerTest, RegistersForTheTwoImportEventsOnly)
{
    // A null pointer will do here, because the test asks for registrations and raises no event.
    NamedPaperImportEventHandler handler(nullptr);
    RecordingInterfaces interfaces;
    handler.RegisterForIntegrateSourceDataChanges(interfaces);
    handler.RegisterForCurrentSettingsChanges(interfaces);
    handler.UnregisterForCurrentSettingsChanges(interfaces);
    // Two events at the same priority, in the order in which they were registered.
    EXPECT_EQ(interfaces.log, (std::vector<std::string>{"event 21152 26023", "event 21153 26023"}));
}

// The model delivers the capabilities' supported-features changes to the
// tracker: every collection context is learnt, each supported feature is
// placed in its contexts, and a context holding the feature itself is not
// one of the feature's contexts.
TEST_F(TrackerModelTest, LearnsTheContextsOfTheCapabilities)
{
    std::vector<FeatureIdWithContext> contexts;
    // The wildcard feature asks for the contexts themselves, whatever features they hold.
    Tracker().GetSupportedContextsOf(FeatureId(FEATURE_ANY), contexts);
    const std::vector<std::string> all = Texts(contexts);
    // 567/#0/210 is expected although the list has no papers yet: capabilities are kept for a
    // generic item, written as #0.
    for (const char* context : {"job", "210", "477", "477/210", "567", "567/#0/210"})
        EXPECT_TRUE(Has(all, context)) << context << " in " << ::testing::PrintToString(all);

    Tracker().GetSupportedContextsOf(FeatureId(FEATURE_MEDIA_TYPE), contexts);
    const std::vector<std::string> type = Texts(contexts);
    EXPECT_TRUE(Has(type, "210"));
    EXPECT_TRUE(Has(type, "477/210"));
    // The type is supported inside the collections and not at the job level.
    EXPECT_FALSE(Has(type, "job"));
    Tracker().GetSupportedContextsOf(FeatureId(FEATURE_MEDIA_COL), contexts);
    const std::vector<std::string> col = Texts(contexts);
    EXPECT_TRUE(Has(col, "job"));
    EXPECT_TRUE(Has(col, "477"));
    // 210 is the collection itself. It lies in job and in 477, and must not be named as its own
    // context.
    EXPECT_FALSE(Has(col, "210"));
    EXPECT_FALSE(Has(col, "477/210"));

    // The feature paths the handlers read.
    Tracker().GetAllSupportedContextsForFeature(FeatureId(FEATURE_MEDIA_TYPE), contexts);
    const std::vector<std::string> paths = Texts(contexts);
    EXPECT_TRUE(Has(paths, "210/175"));
    EXPECT_TRUE(Has(paths, "477/210/175"));
    // No context of this model supports the job name, so the answer is empty; two later tests add
    // it and watch it appear.
    Tracker().GetAllContextsForFeature(FeatureId(FEATURE_JOB_NAME), contexts);
    EXPECT_TRUE(contexts.empty());
}

TEST_F(TrackerModelTest, AListOfCollectionsFollowsItsItems)
{
    // Without papers there are no concrete contexts, unlike the supported ones, where 567/#0/210
    // is listed all the same.
    EXPECT_TRUE(PaperContexts().empty());
    ResizePapers(3);
    EXPECT_EQ(PaperContexts(), (std::vector<std::string>{"567/#0/210", "567/#1/210", "567/#2/210"}));
    // Shrinking must drop #1 and #2, and growing again must bring each back once; the exact
    // comparisons would show a leftover or a repeat.
    ResizePapers(1);
    EXPECT_EQ(PaperContexts(), (std::vector<std::string>{"567/#0/210"}));
    ResizePapers(3);
    EXPECT_EQ(PaperContexts(), (std::vector<std::string>{"567/#0/210", "567/#1/210", "567/#2/210"}));

    // The handlers' form: the feature in each item.
    std::vector<FeatureIdWithContext> contexts;
    Tracker().GetAllContextsForFeature(FeatureId(FEATURE_MEDIA_TYPE), contexts);
    const std::vector<std::string> paths = Texts(contexts);
    for (const char* path : {"210/175", "477/210/175", "567/#0/210/175", "567/#1/210/175", "567/#2/210/175"})
        EXPECT_TRUE(Has(paths, path)) << path;
}

// While the capability paths are held, a feature's answer is kept until the
// next notification: the items of a list still come and go in it.
TEST_F(TrackerModelTest, AHeldAnswerFollowsTheItemsOfAList)
{
    // Held before the first question, so the first answer below is the one that is kept and then
    // has to follow the list.
    Tracker().HoldCapabilityPaths(true);
    auto paths = [this] {
        std::vector<FeatureIdWithContext> contexts;
        Tracker().GetAllContextsForFeature(FeatureId(FEATURE_MEDIA_TYPE), contexts);
        return Texts(contexts);
    };
    ResizePapers(2);
    EXPECT_TRUE(Has(paths(), "567/#1/210/175"));
    EXPECT_FALSE(Has(paths(), "567/#2/210/175"));
    // The answer kept for two papers has no #2. After the list has grown to three it must have it,
    // which an answer left unchanged would not.
    ResizePapers(3);
    EXPECT_TRUE(Has(paths(), "567/#2/210/175"));
    ResizePapers(1);
    const std::vector<std::string> one = paths();
    EXPECT_TRUE(Has(one, "567/#0/210/175"));
    EXPECT_FALSE(Has(one, "567/#1/210/175"));
    Tracker().HoldCapabilityPaths(false);
    // Releasing the hold does not alter the answer, because the held one was already up to date.
    EXPECT_EQ(paths(), one);
}

// The paths of a feature are its concrete contexts, every stored
// capability of it (read here through every setting id of the store) and
// the job level's own list: exactly those, held or not.
TEST_F(TrackerModelTest, APathIsGivenForEveryStoredCapabilityAndNoOther)
{
    // With two papers there is a path through 567/#1, which comes from the concrete contexts, as
    // the store keeps a list's capabilities once for the generic item.
    ResizePapers(2);
    // Reads the store directly and not through the tracker, so the expected paths are found
    // independently of the code under test.
    const Settings& store = media->model->GetCapabilitiesRef().GetCapabilitiesSettings();
    SetOfSettingIds ids;
    store.CollectSettingIds(FeatureIdWithContext(), store.GetRootListOfAttributes(), ids);
    std::map<int32_t, std::set<std::string>> stored;
    for (const SharedPtr<SettingIdWithContext>& id : ids) {
        const uint32_t n = id->GetNumberOfEntries();
        // The empty id is ruled out first, because n - 1 is unsigned and would wrap round to a
        // huge index for n = 0.
        if (n == 0 || id->GetEntry(n - 1).GetAttributeIdType() != AttributeId::E_CAPABILITY_ID)
            continue;
        // The last entry is the capability and names its feature; the entries before it are the
        // context.
        const int32_t feature = static_cast<const CapabilityId&>(id->GetEntry(n - 1)).GetFeatureEnum();
        FeatureIdWithContext context;
        // i + 1 < n leaves out that last entry. With 210 followed by a capability of 175, the loop
        // pushes 210, the feature is appended after it, and the path is 210/175.
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const AttributeId& entry = id->GetEntry(i);
            if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                context.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(entry));
            else
                context.PushFeature(FeatureId(static_cast<const SettingId&>(entry).GetFeatureEnum()));
        }
        context.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
        stored[feature].insert(Text(context));
    }
    // Guards against a pass without checks: with an empty store the loops below would compare
    // nothing.
    ASSERT_GT(stored.size(), 5u);
    ASSERT_TRUE(stored.count(FEATURE_MEDIA_TYPE));

    for (const bool held : {false, true}) {
        Tracker().HoldCapabilityPaths(held);
        for (const auto& [number, paths] : stored) {
            // The wildcard feature is answered with the contexts themselves.
            if (number == FEATURE_ANY)
                continue;
            const FeatureId feature(static_cast<tagFeatureEnum>(number));
            // The expected set is the union of stored capabilities, concrete contexts and the job
            // level. As it is a set, a path found in more than one of them counts once.
            std::set<std::string> expected = paths;
            std::vector<FeatureIdWithContext> concrete;
            Tracker().GetConcreteContextsOf(feature, concrete);
            for (FeatureIdWithContext& context : concrete) {
                context.PushFeature(feature);
                expected.insert(Text(context));
            }
            // A feature supported at the root is a path by itself, with no context in front.
            if (media->model->GetCapabilitiesRef()
                    .GetSupportedFeatures(FeatureIdWithContext(), true)
                    .IsFeatureIdInAnySet(feature))
                expected.insert(Text(FeatureIdWithContext(feature)));
            std::vector<FeatureIdWithContext> contexts;
            Tracker().GetAllContextsForFeature(feature, contexts);
            const std::vector<std::string> texts = Texts(contexts);
            EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected) << number << (held ? " held" : "");
            // Turning the answer into a set hides repeats, so the number of entries is compared
            // too and finds a path given twice.
            EXPECT_EQ(texts.size(), expected.size()) << number;
        }
    }
    Tracker().HoldCapabilityPaths(false);
}

// The store is walked afresh for each answer outside a hold: a capability
// added after an answer, in a list's items (stored once, for the generic
// item) and then in a collection, is in the next answer, in key order.
TEST_F(TrackerModelTest, AnAnswerFollowsCapabilitiesAddedAfterIt)
{
    // With three papers the answers can show that a capability of the generic item is not repeated
    // for each paper.
    ResizePapers(3);
    const FeatureId name(FEATURE_JOB_NAME);
    const std::string leaf = "/" + std::to_string(FEATURE_JOB_NAME);
    auto paths = [&] {
        std::vector<FeatureIdWithContext> contexts;
        Tracker().GetAllContextsForFeature(name, contexts);
        return Texts(contexts);
    };
    FeatureIdWithContext inItem = P({567});
    // Index 2 is used for adding, yet the answer names #0, since the capability is not kept per
    // item.
    inItem.PushListOfValuesItemId(ListOfValuesItemId(2));
    inItem.PushFeature(FeatureId(FEATURE_MEDIA_COL));
    inItem.PushFeature(name);
    FeatureIdWithContext inCollection = P({FEATURE_MEDIA_COL});
    inCollection.PushFeature(name);
    // Asked once before anything is added, so an answer wrongly kept from this call would make the
    // next check fail.
    EXPECT_TRUE(paths().empty());
    CapabilitiesManager& caps = media->model->GetCapabilitiesRef();
    caps.AddIsSupportedCapability(inItem, true);
    EXPECT_EQ(paths(), std::vector<std::string>{"567/#0/210" + leaf});
    caps.AddIsSupportedCapability(inCollection, true);
    // Added second but listed first: 210 comes before 567 in key order.
    EXPECT_EQ(paths(), (std::vector<std::string>{"210" + leaf, "567/#0/210" + leaf}));
}

// A hold reads the stored capabilities once, for every feature asked in
// it; its release forgets them, so that the next hold reads the store as it
// is then: a capability added between two holds is in the second's answers.
TEST_F(TrackerModelTest, AReleasedHoldForgetsTheCapabilitiesItRead)
{
    ResizePapers(2);
    const FeatureId name(FEATURE_JOB_NAME);
    const std::string leaf = "/" + std::to_string(FEATURE_JOB_NAME);
    auto paths = [this](const FeatureId& feature) {
        std::vector<FeatureIdWithContext> contexts;
        Tracker().GetAllContextsForFeature(feature, contexts);
        return Texts(contexts);
    };
    Tracker().HoldCapabilityPaths(true);
    const std::vector<std::string> type = paths(FeatureId(FEATURE_MEDIA_TYPE));
    EXPECT_TRUE(Has(type, "567/#1/210/175"));
    // Asked inside the hold, so there is an empty answer that must not be carried over into the
    // next hold.
    EXPECT_TRUE(paths(name).empty());
    Tracker().HoldCapabilityPaths(false);

    FeatureIdWithContext inCollection = P({FEATURE_MEDIA_COL});
    inCollection.PushFeature(name);
    // Added between the holds; while one is in force, the tracker would go on using the
    // capabilities it has already read.
    media->model->GetCapabilitiesRef().AddIsSupportedCapability(inCollection, true);
    Tracker().HoldCapabilityPaths(true);
    EXPECT_EQ(paths(name), std::vector<std::string>{"210" + leaf});
    // The feature that gained no capability gives the same answer as in the first hold, with the
    // paths of both papers.
    EXPECT_EQ(paths(FeatureId(FEATURE_MEDIA_TYPE)), type);
    Tracker().HoldCapabilityPaths(false);
    // Outside a hold the answer is the same as inside the second one.
    EXPECT_EQ(paths(name), std::vector<std::string>{"210" + leaf});
}

// Stocks already in the default settings are items of the current settings
// once the model is built.
class TrackerDefaultsTest : public TrackerModelTest {
protected:
    // defaultPapers comes first, because the base SetUp tests it and, finding it not zero, leaves
    // the building to the call of Build.
    void SetUp() override
    {
        defaultPapers = 2;
        TrackerModelTest::SetUp();
        Build();
    }
};

TEST_F(TrackerDefaultsTest, ItemsPresentWhenTheModelIsBuiltAreKnown)
{
    // The list is not touched after the build, so these contexts must be known from the model's
    // start and not from a later resize.
    EXPECT_EQ(PaperContexts(), (std::vector<std::string>{"567/#0/210", "567/#1/210"}));
}
