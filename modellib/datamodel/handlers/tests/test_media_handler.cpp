// The media handler on a small real model: its registrations, the
// dependence flags, the fallbacks without application feature services,
// what it adds while the model is built, and composing and decomposing
// the media type between the job and the output collections.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "media_test_model.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

// Joins the feature numbers of a path with slashes, root side first, so a path of 1, 210 and 168
// reads "1/210/168". An entry that is not a feature is passed over and leaves no empty segment
// behind.
std::string PathText(const SettingIdWithContext& path)
{
    std::string text;
    for (const auto& entry : path) {
        if (const auto* feature = dynamic_cast<const FeatureId*>(entry.get())) {
            if (!text.empty())
                text += "/";
            text += std::to_string(feature->GetFeatureEnum());
        }
    }
    // A path without a feature entry still needs some text, or the recorded line would lose its
    // second field; "2" stands in for it.
    return text.empty() ? "2" : text;
}

// Records registrations as "instance path kind priority" ("any" for the
// every-change form).
class RecordingObservers : public DataModelObserverInterfaces {
public:
    // Both lists keep the order of the calls and any duplicates. The tests compare whole vectors,
    // so a registration made twice or in another place fails as surely as a missing one.
    std::vector<std::string> registered, withdrawn;
    // Registrations by event id leave no trace in the lists, so a test on this recorder says
    // nothing about them.
    void RegisterObserver(IObserver&, const EventId&, unsigned) override {}
    void RegisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority) override
    {
        registered.push_back(Text(instance, setting, std::to_string(change.GetFeatureChangeEnum()), priority));
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          unsigned priority) override
    {
        registered.push_back(Text(instance, setting, "any", priority));
    }
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override {}
    void UnregisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                            const FeatureChangeId& change, unsigned priority) override
    {
        withdrawn.push_back(Text(instance, setting, std::to_string(change.GetFeatureChangeEnum()), priority));
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                            unsigned priority) override
    {
        withdrawn.push_back(Text(instance, setting, "any", priority));
    }
    void ProcessEvent(const EventNotification&) override {}
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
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

private:
    // Gives the four fields in a fixed order, separated by single spaces. Instance 23004, path
    // 1/210, change 22007 and priority 26002 become "23004 1/210 22007 26002".
    static std::string Text(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                            const std::string& change, unsigned priority)
    {
        return std::to_string(instance.GetSettingsEnum()) + " " + PathText(setting) + " " + change + " " +
               std::to_string(priority);
    }
};

// Counts value changes of one path.
class CountingObserver : public IObserver {
public:
    int changes = 0;
    // Adds the number of notifications inside a bundle, not one per delivery: a bundle of three
    // raises the count by 3. A notification that is not a bundle is ignored.
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification))
            changes += static_cast<int>(bundle->GetNumberOfNotifications());
    }
};

// Each test gets a fresh fixture, so what it changes in the device does not reach the next test.
// Such changes have to come before the MediaModel is constructed, because the model is built from
// the device at that point. The root is declared first and therefore outlives the device and the
// models local to a test.
class MediaHandlerTest : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
    DeviceSource device;
};

// The same collection, 210, at two places: directly below the root for the job and below 477 for
// the output. Composing goes from the first to the second, decomposing the other way.
const FeatureIdWithContext kJob = P({210});
const FeatureIdWithContext kOutput = P({477, 210});

}  // namespace

// The handler is constructed directly on a bare model, without the MediaModel helper, and the
// recorder stands in for the real observer registry. Only the requested registrations are looked
// at; no change is delivered.
TEST_F(MediaHandlerTest, RegistersExactlyAsGiven)
{
    ProductStringLoader loader;
    TestModel model(loader, nullptr);
    MediaHandler handler(loader, model, model.Changes(), nullptr);
    RecordingObservers observers;
    handler.RegisterForIntegrateSourceDataChanges(observers);
    // The expected order is the order of the handler's calls. Rows with "any" come from the
    // overload that takes no change id, and the row for 1/210/175 is the one with priority 26003
    // instead of 26002.
    const std::vector<std::string> integrate = {
        "23004 1/210 22007 26002",    "23004 1/162 22007 26002",    "23004 1/168 22007 26002",
        "23004 1/175 22007 26002",    "23004 1 22012 26002",        "23004 1/210/168 22008 26002",
        "23004 1/210/175 22003 26003", "23002 926/263 any 26002",   "23002 926/494 any 26002",
        "23002 926/492 any 26002"};
    EXPECT_EQ(integrate, observers.registered);

    // Without the clear, the ten integration rows would still stand in front of the rows for the
    // current settings.
    observers.registered.clear();
    handler.RegisterForCurrentSettingsChanges(observers);
    // Builds 24 rows: 22 paths that share the change 22003 and the priority 26007, then the two
    // below, which differ in their change or in where their path starts.
    std::vector<std::string> current;
    for (const char* path : {"1/210", "1/162", "1/210/163", "1/572", "1/573", "1/219", "1/210/164",
                             "1/210/164/172", "1/210/164/173", "1/210/168", "1/210/174", "1/210/175", "1/210/176",
                             "1/210/178", "1/210/179", "1/210/184", "1/210/185", "1/210/182", "1/210/443",
                             "1/210/444", "1/210/180", "1/210/181"})
        current.push_back(std::string("23002 ") + path + " 22003 26007");
    current.push_back("23002 926/458 any 26007");
    current.push_back("23002 210/238 22003 26007");
    EXPECT_EQ(current, observers.registered);

    // Withdrawing is not the mirror image of registering here: of the 24 registrations, the
    // every-change one on 926/458 is the one that is withdrawn through the recorded calls.
    handler.UnregisterForCurrentSettingsChanges(observers);
    EXPECT_EQ(std::vector<std::string>{"23002 926/458 any 26007"}, observers.withdrawn);
}

TEST_F(MediaHandlerTest, DependenceFlagsFollowTheDeviceMediaTypes)
{
    {
        // With the device's default media types. The questions do not share one direction: the
        // first three ask for independence and the last two for dependence, so a false in the
        // first group and a true in the second both say that the media type matters.
        MediaModel media(device);
        EXPECT_FALSE(media.handler->IsWeightIndependentFromMediaType());
        EXPECT_FALSE(media.handler->IsCoatingIndependentFromMediaType());
        EXPECT_FALSE(media.handler->IsDrilledIndependentFromMediaType());
        EXPECT_TRUE(media.handler->IsPrePrintingDependentOnMediaType());
        EXPECT_FALSE(media.handler->IsToothDependentOnMediaType());
    }
    // No heavy or glossy cardstock: weight changes no longer reach the
    // handler and composing ignores the weight.
    device.mediaTypes = {u"stationery", u"transparency", u"labels"};
    // A new model is needed after the list has changed; the one in the block above was built from
    // the default types and is already gone.
    MediaModel media(device);
    EXPECT_TRUE(media.handler->IsWeightIndependentFromMediaType());
    EXPECT_TRUE(media.handler->IsCoatingIndependentFromMediaType());
    EXPECT_TRUE(media.handler->IsDrilledIndependentFromMediaType());
    // With the default types, stationery of weight 300 composes to cardstock-heavyweight. Here the
    // output type has to stay as it was.
    media.Services().GetIntegerFeature(P({210, 179})).SetValue(300);
    EXPECT_EQ("stationery", media.Option(P({477, 210, 175})));
    // A change of the type itself still has to arrive, which shows that composing goes on and only
    // the weight is left out.
    media.SetOption(P({210, 175}), 175, u"labels");
    EXPECT_EQ("labels", media.Option(P({477, 210, 175})));
}

TEST_F(MediaHandlerTest, HonorOutputSizeChangeIsDeliveredAfterTheUpdate)
{
    // Declared before the model so that it is still there when the model is destroyed at the end
    // of the test.
    CountingObserver watcher;
    // The watcher goes in through the device because the change to be heard happens while the
    // model is being built; an observer added afterwards would come too late.
    device.watcher = &watcher;
    device.watched = P({751});
    MediaModel media(device);
    // Asks for at least one change, so further changes of the same path during the build do not
    // fail the test.
    EXPECT_GE(watcher.changes, 1);
}

TEST_F(MediaHandlerTest, WithoutApplicationFeatureServicesTheFallbacksAnswer)
{
    // The second argument false builds the model without the application feature services. The
    // handler must then answer each query below with a neutral value: unspecified, false, empty,
    // or a scale of 100.
    MediaModel media(device, false);
    MediaHandler& handler = *media.handler;
    EXPECT_EQ(VALUE_UNSPECIFIED, handler.GetTrayMediaType(Named(193, u"tray-1")).GetValueEnum());
    EXPECT_EQ(VALUE_UNSPECIFIED, handler.GetTrayEnum(3).GetValueEnum());
    EXPECT_EQ(CKString(u"No mapping debug entries"), handler.GetMappingEntriesDebug(1));
    EXPECT_FALSE(handler.IsTrayMediaType(Named(193, u"tray-1")));
    EXPECT_FALSE(handler.IsTrayMappingEnabled());
    CKString name;
    EXPECT_FALSE(handler.PersistMappedTrayInformation(name));
    EXPECT_TRUE(handler.GetMappingDriverEmulation().IsEmpty());
    EXPECT_FALSE(handler.GetPageSize(V(6430)).HasEntry());
    EXPECT_EQ(100, handler.CalculateAutoScale());
    // The model's feature services must know this very handler, also when the application feature
    // services are absent; the comparison is by address.
    EXPECT_EQ(&handler, media.Services().GetMediaHandlerRef());
}

TEST_F(MediaHandlerTest, BindsTheApplicationFeatureServicesTwice)
{
    MediaModel media(device);
    // The count catches a binding that is left out or made once too often. The two address checks
    // then make sure that the objects bound belong to this model and not to another one.
    EXPECT_EQ(2, media.services->GetNumberOfBindings());
    EXPECT_EQ(&media.Services(), media.services->GetBoundFeatureServices());
    EXPECT_EQ(media.model.get(), media.services->GetBoundDataModelFeatureServices());
}

// ---- integration --------------------------------------------------------------------

TEST_F(MediaHandlerTest, IntegrationAddsMixedSizesAndTheCustomSizes)
{
    {
        MediaModel media(device);
        std::vector<ValueId> sizes;
        media.model->GetCapabilitiesIntegrator().GetOptions(P({210, 168}), sizes);
        std::vector<std::string> names;
        for (const ValueId& v : sizes)
            names.push_back(NameOf(v));
        // Sorted so that the test does not depend on the order in which the options were added.
        // The comparison goes by character code, which puts the capital M of Mixed_Sizes before
        // the lower-case names.
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"Mixed_Sizes", "iso-a4", "na-letter"}), names);
        // The text shown to the user has a space where the option's name has an underscore.
        EXPECT_EQ(CKString(u"Mixed Sizes"), V(6732).GetDisplayString());
    }
}

TEST_F(MediaHandlerTest, IntegrationFeaturesRangesAndRequiredAnchor)
{
    MediaModel media(device);
    ICapabilitiesIntegrator& caps = media.model->GetCapabilitiesIntegrator();
    // The empty path is the root, so all nine features have to be supported at the top level, not
    // just inside some collection.
    for (int feature : {434, 435, 436, 437, 478, 747, 751, 210, 161})
        EXPECT_TRUE(caps.IsFeatureSupportedInParent(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(feature)), false, false))
            << feature;
    EXPECT_TRUE(caps.IsFeatureRequired(P({210, 161}), false));
    EXPECT_TRUE(caps.IsFeatureRequired(P({477, 210, 238}), false));
    int32_t low = 0, high = 0;
    // Asserted, because without a range the two bounds would keep their initial 0 and the checks
    // that follow would only blur the cause.
    ASSERT_TRUE(caps.GetIntegerRange(P({437}), low, high));
    EXPECT_EQ(1, low);
    EXPECT_EQ(31, high);
    Dimension dlow, dhigh;
    ASSERT_TRUE(caps.GetDimensionRange(P({434}), dlow, dhigh));
    EXPECT_EQ(Dimension(1.0, Dimension::UNITS_INCHES), dlow);
    EXPECT_EQ(Dimension(1000.0, Dimension::UNITS_INCHES), dhigh);
    std::vector<ValueId> anchors;
    caps.GetOptions(P({161}), anchors);
    // Must stop the test on a mismatch, since front() and back() are undefined on an empty vector.
    // Nine values from 7460 to 7468 fit a run without gaps: 7468 - 7460 + 1 = 9.
    ASSERT_EQ(9u, anchors.size());
    EXPECT_EQ(7460, anchors.front().GetValueEnum());
    EXPECT_EQ(7468, anchors.back().GetValueEnum());
    EXPECT_EQ("honor-last-output-size-false", NameOf(media.Services().GetOptionFeature(P({751})).GetDefaultValue()));
    EXPECT_EQ("drv-anchor-point-center", NameOf(media.Services().GetOptionFeature(P({161})).GetDefaultValue()));
}

TEST_F(MediaHandlerTest, DefaultPageFollowsThePaperOfTheLocale)
{
    // The rows fix both the precedence and the fallback. LC_PAPER wins over LANG: a French paper
    // setting with an American LANG gives iso-a4, and an American paper setting with a German LANG
    // gives na-letter. The plain "C" locale and Canada give na-letter. The widths are those of the
    // two pages, 210 mm and 8.5 inches, which is 8.5 * 25.4 = 215.9 mm.
    struct Case {
        const char* lcAll;
        const char* lcPaper;
        const char* lang;
        const char* page;
        double widthMm;
    } const cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, "iso-a4", 210.0},
        {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "iso-a4", 210.0},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "na-letter", 215.9},
        {"C", nullptr, nullptr, "na-letter", 215.9},
        {"en_CA.UTF-8", nullptr, nullptr, "na-letter", 215.9},
    };
    // A null value removes the variable instead of setting it to an empty text, so the rows can
    // tell a variable that is not set from one that is.
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    std::string saved[3];
    bool had[3];
    const char* names[3] = {"LC_ALL", "LC_PAPER", "LANG"};
    for (int i = 0; i < 3; ++i) {
        // The text is copied at once because the pointer from getenv may become invalid when the
        // environment is changed below. The flag keeps apart a variable that was unset and one
        // that was set but empty.
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const Case& c : cases) {
        put("LC_ALL", c.lcAll);
        put("LC_PAPER", c.lcPaper);
        put("LANG", c.lang);
        // Built anew for each row, after the environment is in place: the default page is settled
        // during the build, so a model from an earlier row would still show the earlier locale.
        MediaModel media(device);
        // Both 477 and 478 have to get the default, and the width has to agree with the page name;
        // a default that changed the name alone would be caught by the dimension check.
        for (int collection : {477, 478}) {
            EXPECT_EQ(c.page, NameOf(media.Services().GetOptionFeature(P({collection, 210, 168})).GetDefaultValue()))
                << c.page << " " << collection;
            Dimension width;
            ASSERT_TRUE(media.Services().GetDimensionFeature(P({collection, 210, 164, 172})).GetDefaultValue(width));
            EXPECT_EQ(Dimension(c.widthMm, Dimension::UNITS_MMS), width) << c.page;
        }
    }
    // Puts the variables back as they were found, since the environment belongs to the whole
    // process and other tests read it too. A variable that was not set before is removed again.
    for (int i = 0; i < 3; ++i)
        put(names[i], had[i] ? saved[i].c_str() : nullptr);
}

TEST_F(MediaHandlerTest, SevenRulesWhenTheModelHasAnEngine)
{
    {
        MediaModel media(device);  // no engine: no rules, and the build succeeds
    }
    // Handing over a recorder is what gives the model an engine in this test; it collects the
    // definitions the handler hands out, in their order.
    RecordedConstraints recorded;
    MediaModel media(device, true, &recorded);
    // Stops here on another count, because the checks below index up to element 6.
    ASSERT_EQ(7u, recorded.definitions.size());
    // Listed by position, so swapping two rules with different priorities fails even though the
    // set of rules is the same.
    const DataModelIds::ObserverPriorityEnum priorities[] = {
        OBSERVER_PRIORITY_FEATURE_SYNC,      OBSERVER_PRIORITY_FEATURE_SYNC,      OBSERVER_PRIORITY_FEATURE_SYNC_HIGH,
        OBSERVER_PRIORITY_FEATURE_SYNC_HIGH, OBSERVER_PRIORITY_FEATURE_SYNC,      OBSERVER_PRIORITY_FEATURE_SYNC_HIGH,
        OBSERVER_PRIORITY_FEATURE_SYNC_HIGH};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(priorities[i], recorded.definitions[i]->GetPriority()) << i;
    // Positions 4, 6 and 0 are picked out because each must carry an option of its own: preventing
    // the removal of a capability, being a preference between attributes, and disabling nothing.
    EXPECT_EQ(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL,
              recorded.definitions[4]->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum());
    EXPECT_EQ(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE,
              recorded.definitions[6]->GetConstraintOptions().GetConstraintType());
    EXPECT_EQ(ConstraintMkIIOptions::DBE_DISABLE_NOTHING,
              recorded.definitions[0]->GetConstraintOptions().GetDisableBehaviorEnum());
}

// A later model on the thread is handed the rules the first one was, each a
// definition of its own: no definition or condition is shared with another
// model's, and every rule reads as it did.
TEST_F(MediaHandlerTest, EachModelIsHandedRulesOfItsOwn)
{
    // An earlier test on this thread may have filled the cache. Emptied, it makes the first model
    // start from nothing, while the second meets whatever the first left behind.
    RuleSets::RulePatternCache::ForThisThread().Clear();
    RecordedConstraints first;
    RecordedConstraints later;
    {
        // The model is gone at the end of the block but its recorded definitions are still read
        // below. They have to stay alive while the second model is built, or an equal address
        // could be mere reuse of freed memory.
        MediaModel media(device, true, &first);
    }
    {
        MediaModel media(device, true, &later);
    }
    ASSERT_EQ(7u, first.definitions.size());
    ASSERT_EQ(7u, later.definitions.size());
    for (size_t i = 0; i < 7; ++i) {
        const ConstraintMkIIDefinition& a = *first.definitions[i];
        const ConstraintMkIIDefinition& b = *later.definitions[i];
        EXPECT_NE(&a, &b) << i;
        // The later definition must also have a higher id, so a copy that took over the id of its
        // pattern would fail here even though its address differs.
        EXPECT_LT(a.GetConstraintDefinitionId(), b.GetConstraintDefinitionId()) << i;
        EXPECT_NE(&a.GetTriggerCondition(), &b.GetTriggerCondition()) << i;
        EXPECT_NE(&a.GetTargetCondition(), &b.GetTargetCondition()) << i;
        // Compared by content, where the lines above compared by address: the objects are separate
        // but say the same.
        EXPECT_TRUE(a.GetTrigger() == b.GetTrigger()) << i;
        EXPECT_TRUE(a.GetTarget() == b.GetTarget()) << i;
        EXPECT_EQ(a.GetPriority(), b.GetPriority()) << i;
        EXPECT_EQ(a.GetConstraintOptions().GetConstraintType(), b.GetConstraintOptions().GetConstraintType()) << i;
        EXPECT_EQ(a.GetConstraintOptions().GetDisableBehaviorEnum(), b.GetConstraintOptions().GetDisableBehaviorEnum())
            << i;
    }
    // The rules stay told apart: the first four pair the same two features
    // in four ways.
    for (size_t i = 0; i < 7; ++i)
        for (size_t j = i + 1; j < 7; ++j)
            EXPECT_FALSE(later.definitions[i]->GetTrigger() == later.definitions[j]->GetTrigger() &&
                         later.definitions[i]->GetTarget() == later.definitions[j]->GetTarget())
                << i << " " << j;
}

// ---- composing and decomposing ---------------------------------------------------------

TEST_F(MediaHandlerTest, ComposesTheOutputMediaTypeFromTheJobCollection)
{
    MediaModel media(device);
    // For stationery the bands are 90 to 104 heavyweight, 105 to 176 cardstock-lightweight, 177 to
    // 220 cardstock and 221 to 300 cardstock-heavyweight; 89 and 301 fall outside and stay
    // stationery. Stationery2 has no band below 105. Labels match single weights, 219 and 229, so
    // 218, 220 and 230 stay plain labels. Gloss changes the cardstock name, and gloss without a
    // weight counts as lightweight.
    struct Case {
        const char16_t* type;
        int weight;  // -1: unspecified
        const char16_t* coating;
        const char* output;
    } const cases[] = {
        {u"stationery", 300, nullptr, "cardstock-heavyweight"},
        {u"stationery", 301, nullptr, "stationery"},
        {u"stationery", 104, nullptr, "stationery-heavyweight"},
        {u"stationery", 89, nullptr, "stationery"},
        {u"stationery", 90, nullptr, "stationery-heavyweight"},
        {u"stationery", 105, nullptr, "cardstock-lightweight"},
        {u"stationery", 219, nullptr, "cardstock"},
        {u"stationery", 219, u"glossy", "cardstock-glossy"},
        {u"stationery", 221, u"glossy", "cardstock-heavyweight-glossy"},
        {u"stationery", -1, u"glossy", "cardstock-lightweight-glossy"},
        {u"labels", 220, nullptr, "labels"},
        {u"labels", 219, nullptr, "labels-heavyweight"},
        {u"labels", 229, nullptr, "labels-extra-heavyweight"},
        {u"stationery2", 219, nullptr, "cardstock-reloaded"},
        {u"transparency", 219, nullptr, "transparency"},
        // Every weight band of each paper type, at both of its edges.
        {u"stationery", 104, nullptr, "stationery-heavyweight"},
        {u"stationery", 176, nullptr, "cardstock-lightweight"},
        {u"stationery", 177, nullptr, "cardstock"},
        {u"stationery", 220, nullptr, "cardstock"},
        {u"stationery", 221, nullptr, "cardstock-heavyweight"},
        {u"stationery", 177, u"glossy", "cardstock-glossy"},
        {u"stationery", 220, u"glossy", "cardstock-glossy"},
        {u"stationery", 300, u"glossy", "cardstock-heavyweight-glossy"},
        {u"stationery2", 104, nullptr, "stationery2"},
        {u"stationery2", 105, nullptr, "cardstock-lightweight-reloaded"},
        {u"stationery2", 176, nullptr, "cardstock-lightweight-reloaded"},
        {u"stationery2", 177, nullptr, "cardstock-reloaded"},
        {u"stationery2", 220, nullptr, "cardstock-reloaded"},
        {u"stationery2", 221, nullptr, "cardstock-heavyweight-reloaded"},
        {u"stationery2", 300, nullptr, "cardstock-heavyweight-reloaded"},
        {u"stationery2", 301, nullptr, "stationery2"},
        {u"stationery2", 177, u"glossy", "cardstock-glossy-reloaded"},
        {u"stationery2", 221, u"glossy", "cardstock-heavyweight-glossy-reloaded"},
        {u"stationery2", -1, u"glossy", "cardstock-lightweight-glossy-reloaded"},
        {u"labels", 218, nullptr, "labels"},
        {u"labels", 230, nullptr, "labels"},
    };
    // One model serves all the rows, so each row has to set weight, coating and type; anything
    // left out would be inherited from the row before.
    for (const Case& c : cases) {
        FeatureServices& services = media.Services();
        // The mass set holds the three changes back until EndMassSet, so the handler composes from
        // the finished combination. Without it, a new weight could be combined with the type or
        // coating of the previous row.
        services.BeginMassSet();
        if (c.weight < 0)
            services.GetIntegerFeature(P({210, 179})).SetIsSpecified(false, false);
        else
            services.GetIntegerFeature(P({210, 179})).SetValue(c.weight);
        // A null coating in the table means the explicit value "none", not an unspecified coating.
        if (c.coating)
            media.SetOption(P({210, 180}), 180, c.coating);
        else
            services.GetOptionFeature(P({210, 180})).SetValue(Named(180, u"none"), true, false);
        media.SetOption(P({210, 175}), 175, c.type);
        services.EndMassSet();
        // For example stationery, 219 and glossy: the weight lies between 177 and 220, which makes
        // it cardstock, and the coating adds the ending, giving cardstock-glossy.
        EXPECT_EQ(c.output, media.Option(P({477, 210, 175})))
            << CKString(c.type).ToUtf8() << " " << c.weight;
    }
}

TEST_F(MediaHandlerTest, DecomposesTheOutputMediaTypeIntoTheJobCollection)
{
    MediaModel media(device);
    // The weight written for a type lies inside the band that composes to it: 97 in 90 to 104, 141
    // in 105 to 176, 219 in 177 to 220 and 229 in 221 to 300. That is why the way back gives the
    // same type. A weight of -1 means none is set; cardstock-lightweight-glossy needs none, since
    // gloss alone composes to it.
    struct Case {
        const char16_t* output;
        const char* type;
        int weight;
        const char* coating;  // null: not looked at
    } const cases[] = {
        {u"cardstock", "stationery", 219, nullptr},
        {u"cardstock-heavyweight", "stationery", 229, nullptr},
        {u"stationery-heavyweight", "stationery", 97, nullptr},
        {u"cardstock-lightweight", "stationery", 141, nullptr},
        {u"cardstock-glossy", "stationery", 219, "glossy"},
        {u"cardstock-lightweight-glossy", "stationery", -1, "glossy"},
        {u"labels-heavyweight", "labels", 219, nullptr},
        {u"cardstock-reloaded", "stationery2", 219, nullptr},
        {u"transparency", "transparency", -1, "unspecified"},
        // The rest of the table.
        {u"cardstock-heavyweight-glossy", "stationery", 229, "glossy"},
        {u"labels-extra-heavyweight", "labels", 229, nullptr},
        {u"cardstock-lightweight-reloaded", "stationery2", 141, nullptr},
        {u"cardstock-heavyweight-reloaded", "stationery2", 229, nullptr},
        {u"cardstock-glossy-reloaded", "stationery2", 219, "glossy"},
        {u"cardstock-heavyweight-glossy-reloaded", "stationery2", 229, "glossy"},
        {u"cardstock-lightweight-glossy-reloaded", "stationery2", -1, "glossy"},
    };
    // The rows build on each other in one model. The glossy lightweight row follows one that left
    // 219, so its -1 also shows that an old weight is taken away; the same holds for transparency
    // after cardstock-reloaded.
    for (const Case& c : cases) {
        media.SetOption(P({477, 210, 175}), 175, c.output);
        EXPECT_EQ(c.type, media.Option(P({210, 175}))) << CKString(c.output).ToUtf8();
        EXPECT_EQ(c.weight, media.Weight(kJob)) << CKString(c.output).ToUtf8();
        if (c.coating) {
            EXPECT_EQ(c.coating, media.Option(P({210, 180}))) << CKString(c.output).ToUtf8();
        }
        // The job collection composes back to the same output type.
        EXPECT_EQ(CKString(c.output).ToUtf8(), media.Option(P({477, 210, 175})));
    }
}

// Changes the handler passes over (units, coating, the size option) in the
// same delivery as an output media type still let it decompose, and in the
// same delivery as a job attribute still let it compose.
TEST_F(MediaHandlerTest, MediaTypeChangesAmongOtherChangesOfOneDeliveryStillSynchronise)
{
    MediaModel media(device);
    FeatureServices& services = media.Services();
    // Gives the path of the units feature inside a collection; both deliveries below use it for
    // the change that the handler should pass over.
    const auto units = [](const FeatureIdWithContext& collection) {
        return MediaModel::Under(collection, FEATURE_KDRV_MEDIA_SIZE_UNITS);
    };
    // The first delivery mixes two passed-over changes, staged first, with the output type. A
    // handler that stopped at the first change it does not care about would leave the job
    // collection as it was.
    services.BeginMassSet();
    services.GetOptionFeature(units(kJob)).SetValue(ValueId(static_cast<tagValueEnum>(7491)), true, false);
    services.GetOptionFeature(MediaModel::Under(kOutput, FEATURE_KDRV_MEDIA_SIZE_OPTION))
        .SetValue(ValueId(static_cast<tagValueEnum>(6436)), true, false);
    media.SetOption(P({477, 210, 175}), 175, u"cardstock-heavyweight");
    services.EndMassSet();
    EXPECT_EQ("stationery", media.Option(P({210, 175})));
    // The weight that stands for cardstock-heavyweight, which shows that the output type was
    // really decomposed.
    EXPECT_EQ(229, media.Weight(kJob));

    services.BeginMassSet();
    // A different value from the one in the first delivery, so that this is a real change again.
    services.GetOptionFeature(units(kJob)).SetValue(ValueId(static_cast<tagValueEnum>(7492)), true, false);
    media.SetOption(P({210, 180}), 180, u"glossy");
    // The type is still stationery from the first delivery. The new weight matters: with the 229
    // left there, the glossy result would be cardstock-heavyweight-glossy.
    services.GetIntegerFeature(P({210, 179})).SetValue(219);
    services.EndMassSet();
    EXPECT_EQ("cardstock-glossy", media.Option(P({477, 210, 175})));
}

TEST_F(MediaHandlerTest, PrePunchedDecomposesIntoHolesAndBack)
{
    MediaModel media(device);
    // The single output type splits in two: stationery as the job's type and 3 as its hole count.
    media.SetOption(P({477, 210, 175}), 175, u"stationery-pre-punched");
    EXPECT_EQ("stationery", media.Option(P({210, 175})));
    EXPECT_EQ("3", media.Option(P({210, 178})));
    // Writing the job's type and holes must not compose to something else and overwrite the choice
    // just made.
    EXPECT_EQ("stationery-pre-punched", media.Option(P({477, 210, 175})));
    media.SetOption(P({477, 210, 175}), 175, u"cardstock");
    // A type without holes has to take the count back, or the job would go on describing punched
    // paper.
    EXPECT_EQ("unspecified", media.Option(P({210, 178})));
    EXPECT_EQ(219, media.Weight(kJob));
}

TEST_F(MediaHandlerTest, FirstDeliveryNeverDecomposes)
{
    // The defaults say stationery for the job and cardstock for the output:
    // the first delivery composes, so the job collection keeps its type and
    // gets no weight.
    device.outputType = u"cardstock";
    MediaModel media(device);
    // The first delivery already took place while the model was built, so the flag has fallen by
    // the time the constructor returns.
    EXPECT_FALSE(media.handler->IsFirstDelivery());
    EXPECT_EQ("stationery", media.Option(P({210, 175})));
    EXPECT_EQ(-1, media.Weight(kJob));
    // The job side wins: the output's default of cardstock has been replaced by what stationery
    // without a weight composes to.
    EXPECT_EQ("stationery", media.Option(P({477, 210, 175})));
    // Later changes of the output type do decompose.
    media.SetOption(P({477, 210, 175}), 175, u"cardstock");
    EXPECT_EQ(219, media.Weight(kJob));
}

TEST_F(MediaHandlerTest, OrderCountsOfTabsAndRunTimeMediaTypes)
{
    // Filled in by the function below, which runs while the model is built; it holds no usable id
    // before the MediaModel is constructed.
    ValueId myStock;
    device.mediaTypes.push_back(u"pre-cut-tabs");
    device.mediaTypes.push_back(u"kdrv-ordered-stock");
    device.more = [&myStock](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // The order count needs both support and a range; 1 to 15 covers the counts 2 and 3 used
        // in this test.
        caps.AddListOfFeaturesSupportedCapability(P({210}), FeatureId(FEATURE_MEDIA_ORDER_COUNT), true);
        caps.AddListOfRangesCapability(P({210, 176}), {RangeOfInteger(1, 15)}, true);
        // The id is made from the text during the build. The same id goes to the job and the
        // output collection, so the type is an option on both sides.
        myStock = caps.GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_TYPE), CKString(u"My Stock"));
        caps.AddOptionsCapability(P({210, 175}), {myStock}, true);
        caps.AddOptionsCapability(P({477, 210, 175}), {myStock}, true);
    };
    MediaModel media(device);
    FeatureServices& services = media.Services();
    IntegerFeatureRef order = services.GetIntegerFeature(P({210, 176}));

    // A type made at run time with an order count is ordered stock; the
    // count stays.
    services.BeginMassSet();
    // Staged together with the type, so that the handler sees a run-time type that already has its
    // order count.
    order.SetValue(2);
    services.GetOptionFeature(P({210, 175})).SetValue(myStock, true, false);
    services.EndMassSet();
    EXPECT_EQ("kdrv-ordered-stock", media.Option(P({477, 210, 175})));
    int32_t count = 0;
    // Asks for both the specified state and a readable value; a number left over in an unspecified
    // feature would not be enough.
    EXPECT_TRUE(order.IsSpecified() && order.GetValue(count));
    EXPECT_EQ(2, count);

    // Composing a type that takes no order count drops it.
    media.SetOption(P({210, 175}), 175, u"stationery");
    EXPECT_EQ("stationery", media.Option(P({477, 210, 175})));
    EXPECT_FALSE(order.IsSpecified());

    // Tabs chosen on the output side get an order count of 3.
    media.SetOption(P({477, 210, 175}), 175, u"pre-cut-tabs");
    EXPECT_EQ("pre-cut-tabs", media.Option(P({210, 175})));
    EXPECT_TRUE(order.IsSpecified() && order.GetValue(count));
    // The count was unspecified just before, so the 3 can only come from decomposing the tabs.
    EXPECT_EQ(3, count);
}

TEST_F(MediaHandlerTest, AMassSetEndsAlsoWhenTheWorkThrows)
{
    MediaModel media(device);
    FeatureServices& services = media.Services();
    // The scoped object is destroyed while the exception unwinds the block, before the macro
    // catches it. The disable count therefore goes from 1 inside the block to 0 after it.
    EXPECT_THROW(
        {
            ScopedMassSet massSet(services);
            media.SetOption(P({210, 175}), 175, u"labels");
            EXPECT_EQ(1u, media.model->GetFeatureChangeNotificationDisableCount());
            throw std::runtime_error("part way");
        },
        std::runtime_error);
    // A count left at 1 would hold back every later notification, and the type change below would
    // not be delivered.
    EXPECT_EQ(0u, media.model->GetFeatureChangeNotificationDisableCount());
    // What was staged went out: the output type followed.
    EXPECT_EQ("labels", media.Option(P({477, 210, 175})));
}
