// Default settings: the kinds and their names, the lookup over the kinds,
// the walk over a feature's contexts, switching to the overridden defaults
// and the once-only merge of the factory defaults.

#include <gtest/gtest.h>

#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "toolbox/persist/AttributeBytes.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

const ValueId kA(tagValueEnum(9750));
const ValueId kB(tagValueEnum(9751));

class Defaults : public ::testing::Test {
protected:
    CapsModel model;
    DefaultSettings& defaults = *model.defaults;
    const FeatureIdWithContext fold = Ctx({u"booklet-fold-type"});
    const FeatureIdWithContext foldInBooklet = Ctx({u"booklet-making", u"booklet-fold-type"});

    void Put(DefaultSettingsEnum kind, const FeatureIdWithContext& at, const ValueId& value, bool specified)
    {
        defaults.GetSettings(kind).SetOptionValue(at, value, specified);
    }
    static int32_t ValueOf(const std::unique_ptr<AttributeValue>& value)
    {
        return static_cast<const OptionValue&>(*value).GetValueIdValue().GetValueEnum();
    }
};

} // namespace

TEST_F(Defaults, KindsAndTheirNames)
{
    EXPECT_EQ(defaults.GetActiveDefaultsName(), CKString(u"DEFAULT_SETTINGS_STANDARD"));
    EXPECT_EQ(DefaultSettings::GetDefaultsKindName(DefaultSettingsEnum(9)), CKString(u"UNKNOWN!"));
    for (DefaultSettingsEnum refused : {DEFAULT_SETTINGS_ACTIVE, DEFAULT_SETTINGS_SUPPLEMENTAL,
                                        DEFAULT_SETTINGS_PRINTER, DEFAULT_SETTINGS_STANDARD}) {
        defaults.SetActiveDefaults(refused, false);
        EXPECT_EQ(defaults.GetActiveDefaultsKind(), DEFAULT_SETTINGS_STANDARD);
    }
    EXPECT_EQ(&defaults.GetSettings(DEFAULT_SETTINGS_ACTIVE), &defaults.GetSettings(DEFAULT_SETTINGS_STANDARD));
    defaults.SetActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN, false);
    EXPECT_EQ(defaults.GetActiveDefaultsName(), CKString(u"DEFAULT_SETTINGS_OVERRIDDEN"));
    EXPECT_EQ(&defaults.GetSettings(DEFAULT_SETTINGS_ACTIVE), &defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN));
    // An unknown kind stands for the standard defaults.
    EXPECT_EQ(&defaults.GetSettings(DefaultSettingsEnum(9)), &defaults.GetSettings(DEFAULT_SETTINGS_STANDARD));
    EXPECT_EQ(defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).GetSettingsInstanceId(),
              SettingsInstanceId(SETTINGS_SUPPLEMENTAL_DEFAULT));
    EXPECT_EQ(defaults.GetSettings(DEFAULT_SETTINGS_PRINTER).GetSettingsInstanceId(),
              SettingsInstanceId(SETTINGS_PRINTER_DEFAULT));
}

TEST_F(Defaults, LookupOverTheKinds)
{
    struct Stored {
        DefaultSettingsEnum kind;
        int32_t value;
        bool specified;
    };
    struct Case {
        const char* name;
        DefaultSettingsEnum active;
        std::vector<Stored> stored;
        int32_t value;  // 0: none
        DefaultSettingsEnum foundIn;
        bool specified;
    };
    const Case cases[] = {
        {"standard", DEFAULT_SETTINGS_STANDARD, {{DEFAULT_SETTINGS_STANDARD, 9750, true}}, 9750,
         DEFAULT_SETTINGS_STANDARD, true},
        {"overridden", DEFAULT_SETTINGS_OVERRIDDEN,
         {{DEFAULT_SETTINGS_OVERRIDDEN, 9751, true}, {DEFAULT_SETTINGS_STANDARD, 9750, true}}, 9751,
         DEFAULT_SETTINGS_OVERRIDDEN, true},
        {"unspecified overridden loses to specified standard", DEFAULT_SETTINGS_OVERRIDDEN,
         {{DEFAULT_SETTINGS_OVERRIDDEN, 9751, false}, {DEFAULT_SETTINGS_STANDARD, 9750, true}}, 9750,
         DEFAULT_SETTINGS_STANDARD, false},
        {"standard while overridden active", DEFAULT_SETTINGS_OVERRIDDEN, {{DEFAULT_SETTINGS_STANDARD, 9750, true}},
         9750, DEFAULT_SETTINGS_STANDARD, true},
        {"supplemental", DEFAULT_SETTINGS_STANDARD,
         {{DEFAULT_SETTINGS_SUPPLEMENTAL, 9751, true}, {DEFAULT_SETTINGS_PRINTER, 9750, true}}, 9751,
         DEFAULT_SETTINGS_SUPPLEMENTAL, false},
        {"printer reported", DEFAULT_SETTINGS_STANDARD, {{DEFAULT_SETTINGS_PRINTER, 9750, true}}, 9750,
         DEFAULT_SETTINGS_PRINTER, false},
        {"nothing", DEFAULT_SETTINGS_STANDARD, {}, 0, DEFAULT_SETTINGS_ACTIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsModel fresh;
        DefaultSettings& d = *fresh.defaults;
        d.SetActiveDefaults(c.active, false);
        for (const Stored& s : c.stored)
            d.GetSettings(s.kind).SetOptionValue(fold, ValueId(tagValueEnum(s.value)), s.specified);
        DefaultSettingsEnum foundIn = DEFAULT_SETTINGS_ACTIVE;
        const std::unique_ptr<AttributeValue> value = d.FindDefaultValue(fold, foundIn);
        if (c.value == 0) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(ValueOf(value), c.value);
        EXPECT_EQ(foundIn, c.foundIn);
        EXPECT_EQ(value->IsSpecified(), c.specified);
    }
}

TEST_F(Defaults, WalkOverTheContexts)
{
    DefaultSettingsEnum foundIn = DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<FeatureIdWithContext> foundAt;

    // Only the feature without context has a default: it stands in,
    // reported unspecified.
    Put(DEFAULT_SETTINGS_STANDARD, fold, kA, true);
    std::unique_ptr<AttributeValue> value = defaults.GetDefaultAttributeValue(foldInBooklet, foundIn, foundAt);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueOf(value), 9750);
    EXPECT_FALSE(value->IsSpecified());
    ASSERT_NE(foundAt, nullptr);
    EXPECT_EQ(*foundAt, fold);

    // A default in the exact context wins, specified.
    Put(DEFAULT_SETTINGS_STANDARD, foldInBooklet, kB, true);
    value = defaults.GetDefaultAttributeValue(foldInBooklet, foundIn, foundAt);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueOf(value), 9751);
    EXPECT_TRUE(value->IsSpecified());
    EXPECT_EQ(*foundAt, foldInBooklet);
    EXPECT_EQ(foundIn, DEFAULT_SETTINGS_STANDARD);

    // A fallback in the exact phase is taken before the general contexts.
    CapsModel other;
    other.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD).SetOptionValue(fold, kA, true);
    other.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetOptionValue(foldInBooklet, kB, true);
    value = other.defaults->GetDefaultAttributeValue(foldInBooklet, foundIn, foundAt);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueOf(value), 9751);
    EXPECT_EQ(foundIn, DEFAULT_SETTINGS_SUPPLEMENTAL);
    EXPECT_FALSE(value->IsSpecified());
    EXPECT_EQ(*foundAt, foldInBooklet);

    // Nothing anywhere.
    EXPECT_EQ(defaults.GetDefaultAttributeValue(Ctx({u"media-info"}), foundIn, foundAt), nullptr);
}

TEST_F(Defaults, CurrentSettingsBecomeTheOverriddenDefaultsAndFactoryValuesMergeOnce)
{
    const FeatureIdWithContext info = Ctx({u"media-info"});  // outside the driver-defaults features
    Put(DEFAULT_SETTINGS_STANDARD, fold, kA, true);
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetStringValue(info, CKString(u"factory"));
    model.current->SetOptionValue(fold, kB, true);
    defaults.SetSourceDataIntegrated();

    defaults.MakeCurrentSettingsTheActiveDefaults(FPE_DRIVER_DEFAULTS_FEATURES);
    EXPECT_EQ(defaults.GetActiveDefaultsKind(), DEFAULT_SETTINGS_OVERRIDDEN);
    EXPECT_EQ(defaults.GetOverriddenParticipation(), FPE_DRIVER_DEFAULTS_FEATURES);
    EXPECT_TRUE(defaults.AreFactoryDefaultsMergedIntoOverridden());
    const Settings& overridden = defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN);
    ValueId value;
    EXPECT_EQ(overridden.GetOptionValue(fold, value), Settings::E_SPECIFIED);
    EXPECT_EQ(value, kB);
    CKString text;
    EXPECT_EQ(overridden.GetStringValue(info, text), Settings::E_SPECIFIED);
    EXPECT_EQ(text, CKString(u"factory"));

    // A second time, while the overridden defaults are active: nothing.
    model.current->SetOptionValue(fold, kA, true);
    defaults.MakeCurrentSettingsTheActiveDefaults(FPE_ALL_FEATURES);
    EXPECT_EQ(defaults.GetOverriddenParticipation(), FPE_DRIVER_DEFAULTS_FEATURES);
    overridden.GetOptionValue(fold, value);
    EXPECT_EQ(value, kB);

    // Back to the standard defaults and again: no second merge.
    defaults.SetActiveDefaults(DEFAULT_SETTINGS_STANDARD, false);
    EXPECT_EQ(defaults.GetActiveDefaultsKind(), DEFAULT_SETTINGS_STANDARD);
    defaults.SetActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN, false);
    EXPECT_TRUE(defaults.AreFactoryDefaultsMergedIntoOverridden());
}

TEST_F(Defaults, AllFeaturesNeverMergeAndNothingBeforeIntegration)
{
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetStringValue(Ctx({u"media-info"}), CKString(u"factory"));
    model.current->SetOptionValue(fold, kB, true);
    defaults.MakeCurrentSettingsTheActiveDefaults(FPE_ALL_FEATURES);
    defaults.SetSourceDataIntegrated();
    EXPECT_FALSE(defaults.AreFactoryDefaultsMergedIntoOverridden());

    CapsModel early;
    early.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD).SetStringValue(Ctx({u"media-info"}), CKString(u"f"));
    early.defaults->MakeCurrentSettingsTheActiveDefaults(FPE_DRIVER_DEFAULTS_FEATURES);
    EXPECT_FALSE(early.defaults->AreFactoryDefaultsMergedIntoOverridden());
    // The merge waits for the source data.
    early.defaults->SetSourceDataIntegrated();
    EXPECT_TRUE(early.defaults->AreFactoryDefaultsMergedIntoOverridden());
}

TEST_F(Defaults, CopySettingValueInTheDefaultKinds)
{
    const FeatureIdWithContext to = Ctx({u"booklet-making", u"booklet-fold-type"});
    Put(DEFAULT_SETTINGS_STANDARD, fold, kA, true);
    Put(DEFAULT_SETTINGS_SUPPLEMENTAL, fold, kB, true);
    Put(DEFAULT_SETTINGS_PRINTER, fold, kB, true);
    defaults.CopySettingValue(fold, to);
    ValueId value;
    EXPECT_EQ(defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).GetOptionValue(to, value), Settings::E_SPECIFIED);
    EXPECT_EQ(value, kA);
    EXPECT_EQ(defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).GetOptionValue(to, value), Settings::E_SPECIFIED);
    // The printer defaults are not copied in.
    EXPECT_EQ(defaults.GetSettings(DEFAULT_SETTINGS_PRINTER).GetOptionValue(to, value), Settings::E_ABSENT);
}

TEST_F(Defaults, ImportedOverriddenDefaultsBecomeActive)
{
    // Defaults exported from one model are imported as another's overridden defaults.
    CapsModel source;
    source.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD).SetOptionValue(fold, kB, true);
    const AttributeBytesRawList exported =
        source.services.GetAttributeBytesListTranslatorForDefaultSettings(FPE_ALL_FEATURES, DEFAULT_SETTINGS_STANDARD)
            ->ExportSettings();
    ASSERT_FALSE(exported.IsEmpty());

    Put(DEFAULT_SETTINGS_STANDARD, fold, kA, true);
    defaults.SetSourceDataIntegrated();
    defaults.ImportOverriddenDefaults(FPE_DRIVER_DEFAULTS_FEATURES, exported);
    EXPECT_EQ(defaults.GetActiveDefaultsKind(), DEFAULT_SETTINGS_OVERRIDDEN);
    EXPECT_EQ(defaults.GetOverriddenParticipation(), FPE_DRIVER_DEFAULTS_FEATURES);
    DefaultSettingsEnum foundIn = DEFAULT_SETTINGS_ACTIVE;
    const std::unique_ptr<AttributeValue> value = defaults.FindDefaultValue(fold, foundIn);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueOf(value), 9751);
    EXPECT_EQ(foundIn, DEFAULT_SETTINGS_OVERRIDDEN);
    EXPECT_TRUE(defaults.AreFactoryDefaultsMergedIntoOverridden());

    // Already active: a second import changes nothing.
    defaults.ImportOverriddenDefaults(FPE_ALL_FEATURES, AttributeBytesRawList());
    EXPECT_EQ(defaults.GetOverriddenParticipation(), FPE_DRIVER_DEFAULTS_FEATURES);
}
