// The status feature manager: which settings answer for status features
// before and after population, the capabilities it derives from the values
// present, and the capability changes reported when status values change.

#include <gtest/gtest.h>

#include "modellib/datamodel/manager/StatusFeatureManager.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

// The manager keeps working on the model's settings and capabilities, so it is declared after the
// model and destroyed before it.
class Status : public ::testing::Test {
protected:
    CapsModel model;
    StatusFeatureManager status{model.caps, &model.caps, model.Capabilities(), *model.defaults, *model.current};
    const FeatureIdWithContext location = Ctx({u"administrator-location"});
    const FeatureIdWithContext level = Ctx({u"tray-level"});
    const FeatureIdWithContext state = Ctx({u"printer-state"});

    // Ties the two together in the other direction: from here on the capabilities ask this manager
    // about status features.
    void SetUp() override { model.caps.SetStatusFeatureManager(&status); }
    // The capabilities outlive the manager, so they must forget it before it is destroyed.
    void TearDown() override { model.caps.SetStatusFeatureManager(nullptr); }
    Settings& Standard() { return model.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD); }
};

} // namespace

TEST_F(Status, AnsweredFromTheActiveDefaultsUntilTheCurrentSettingsAreReady)
{
    // The two texts differ in length, 4 and 2, so the upper bound tells which settings gave the
    // answer.
    Standard().SetStringValue(location, CKString(u"abcd"));
    model.current->SetStringValue(location, CKString(u"ab"));
    int32_t lower = -1;
    int32_t upper = -1;
    ASSERT_TRUE(model.caps.GetIntegerRange(location, lower, upper));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 4);
    EXPECT_TRUE(model.caps.IsSupported(location, true, true));
    // A status feature counts as supported once it has a value, and no one has set a tray level.
    EXPECT_FALSE(model.caps.IsSupported(level, true, true));

    status.UseCurrentSettingsForStatus();
    ASSERT_TRUE(model.caps.GetIntegerRange(location, lower, upper));
    // The current settings hold "ab", hence 2 where the defaults gave 4.
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(&status.GetStatusSettings(), model.current.get());
    // The defaults no longer carry this manager; the current settings do.
    EXPECT_EQ(model.current->GetSettingsNotificationManager().GetStatusFeatureManager(), &status);
    EXPECT_EQ(Standard().GetSettingsNotificationManager().GetStatusFeatureManager(), nullptr);
}

TEST_F(Status, ProviderForWhichInstance)
{
    struct Case {
        SettingsEnum instance;
        DefaultSettingsEnum kind;
        // The expected answer before and after the switch to the current settings. Two rows change
        // from true to false and one the other way; the rest must never provide status.
        bool before;
        bool after;
    };
    const Case cases[] = {
        {SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, false, true},
        {SETTINGS_DEFAULT, DEFAULT_SETTINGS_ACTIVE, true, false},
        {SETTINGS_DEFAULT, DEFAULT_SETTINGS_STANDARD, true, false},
        {SETTINGS_DEFAULT, DEFAULT_SETTINGS_OVERRIDDEN, false, false},
        {SETTINGS_SUPPLEMENTAL_DEFAULT, DEFAULT_SETTINGS_ACTIVE, false, false},
        {SETTINGS_CAPABILITIES, DEFAULT_SETTINGS_ACTIVE, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status.IsStatusProviderFor(SettingsInstanceId(c.instance), c.kind), c.before)
            << c.instance << "/" << c.kind;
    // The same question put to the capabilities, which must agree with the manager.
    EXPECT_TRUE(model.caps.AreStatusFeaturesHeldIn(SETTINGS_DEFAULT, DEFAULT_SETTINGS_ACTIVE));
    status.UseCurrentSettingsForStatus();
    for (const Case& c : cases)
        EXPECT_EQ(status.IsStatusProviderFor(SettingsInstanceId(c.instance), c.kind), c.after)
            << c.instance << "/" << c.kind;
}

TEST_F(Status, CapabilitiesFromTheValuesPresent)
{
    status.UseCurrentSettingsForStatus();
    // Starts as true so that the false below must have been written by the call.
    bool found = true;
    EXPECT_EQ(status.GetSupportedValues(state, &found).GetSize(), 0u);
    EXPECT_FALSE(found);
    int32_t lower = 0;
    int32_t upper = 0;
    EXPECT_FALSE(status.GetIntegerRange(level, lower, upper));

    model.current->SetIntegerValue(level, 7);
    // A number's range shrinks to the value itself, so 7 gives 7 to 7, unlike texts and options,
    // which start from 0.
    ASSERT_TRUE(status.GetIntegerRange(level, lower, upper));
    EXPECT_EQ(lower, 7);
    EXPECT_EQ(upper, 7);

    const ValueId idle(F(u"printer-state"), CKString(u"idle"));
    model.current->SetOptionValue(state, idle, true);
    std::vector<ValueId> values;
    // The value present is also the one option offered.
    ASSERT_TRUE(model.caps.GetOptions(state, values));
    EXPECT_EQ(values, std::vector<ValueId>{idle});
    // An option counts 0 to the length of its name.
    ASSERT_TRUE(status.GetIntegerRange(state, lower, upper));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 4);

    // Supported in the root's list with status features included.
    const SharedFeatureIdIndexedSets sets = model.caps.GetSupportedFeatures(FeatureIdWithContext(), true);
    EXPECT_TRUE(sets.IsFeatureIdInAnySet(F(u"tray-level")));
    EXPECT_TRUE(sets.IsFeatureIdInAnySet(F(u"printer-state")));
    EXPECT_FALSE(model.caps.GetSupportedFeatures(FeatureIdWithContext(), false).IsFeatureIdInAnySet(F(u"tray-level")));
}

TEST_F(Status, ValueChangesReportCapabilityChanges)
{
    status.UseCurrentSettingsForStatus();
    ChangeRecorder recorder;
    // The observers watch the capabilities, while the change below is made in the current
    // settings; the manager has to carry it across.
    const SharedPtr<SettingIdWithContext> wanted(new FeatureIdWithContext(level));
    for (FeatureChangeEnum kind : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED})
        model.changes.RegisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), wanted,
                                       FeatureChangeId(kind), 26023);

    // The level had no value before, so this first one changes both the value and whether the
    // feature is supported.
    model.current->SetIntegerValue(level, 3);
    model.services.NotifyObservers();
    std::vector<int32_t> kinds;
    for (const auto& seen : recorder.seen) {
        EXPECT_EQ(seen.setting, level);
        kinds.push_back(seen.change);
    }
    // The order of arrival does not matter here. Sorting needs the expected list below to be in
    // ascending order of the enum.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED}));

    // A change of a feature that is no status feature reports nothing.
    recorder.seen.clear();
    model.current->SetStringValue(Ctx({u"media-info"}), CKString(u"x"));
    model.services.NotifyObservers();
    EXPECT_TRUE(recorder.seen.empty());
    // The recorder is local and the model outlives it, so each registration is taken back with the
    // same arguments.
    for (FeatureChangeEnum kind : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED})
        model.changes.UnregisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), wanted,
                                         FeatureChangeId(kind), 26023);
}

// Of the three changed settings, two are status features under the root and "media-info" is none.
// The result is one parent with a set of two.
TEST(StatusNotifier, GathersStatusFeaturesByParent)
{
    CapsModel model;
    ListOfFeaturesSetCache parents(CKString(u"SupportedFeaturesByParentList"));
    StatusFeatureNotifier notifier(model.caps, parents);
    SetOfSettingIds changed;
    changed.InsertSetting(Ctx({u"tray-level"}));
    changed.InsertSetting(Ctx({u"tray-status"}));
    changed.InsertSetting(Ctx({u"media-info"}));
    // The notifier writes into the cache it was given, so the result is read from there and not
    // from the notifier.
    changed.ForEach(notifier);
    ASSERT_EQ(parents.GetSize(), 1u);
    EXPECT_EQ(ListOfFeaturesSetCache::GetFeatureSet(parents.Begin()).GetSize(), 2u);
}
