// The settings validator on a real capabilities manager: ranges of integers
// and of dimensions, supported values, unsupported members (by their
// collection's support and list, also when the capabilities change in the
// walk), the examining mode, and the required members the walk completes by
// its enforce value.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "modellib/datamodel/IDefaultValuesProvider.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/SettingsValidator.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

class Validation : public ::testing::Test {
protected:
    CapsModel model;
    CapabilitiesManager& caps = model.caps;
    Settings& current = *model.current;

    uint32_t Validate(SettingsValidator::SettingsValidatorModeEnum mode = SettingsValidator::E_VALIDATE_SETTINGS,
                      int32_t enforce = 1, SetOfSettingIds* collected = nullptr,
                      IncludeOrExcludeFeaturesEnum features = IOEFE_INCLUSIVE)
    {
        SettingsValidator validator(
            caps, std::make_unique<SettingsValidationAttributeFilter>(&caps, IOECONTEXT_INCLUSIVE, features), current);
        const uint32_t problems = validator.ValidateSettings(mode, enforce);
        if (collected)
            *collected = validator.GetCollectedParents();
        return problems;
    }
    void Support(const FeatureIdWithContext& collection, std::vector<FeatureId> members, bool required)
    {
        caps.AddListOfFeaturesSupportedCapability(collection, members, true);
        if (required)
            caps.AddListOfFeaturesRequiredCapability(collection, members, true);
    }
    bool Present(const SettingIdWithContext& setting)
    {
        int code = Settings::E_ABSENT;
        current.GetAttributeValueCopy(setting, code);
        return code != Settings::E_ABSENT;
    }
    ValueId V(const char16_t* feature, const char16_t* name) { return ValueId(F(feature), CKString(name)); }
};

} // namespace

TEST_F(Validation, IntegersOutOfRangeFallBackToZeroOrTheNearBound)
{
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"copies")}, true);
    struct Case {
        int32_t lower, upper, value, expected;
    };
    for (const Case& c : {Case{5, 10, 20, 5}, Case{-10, -5, 3, -10}, Case{-5, 5, 9, 0}, Case{1, 99, 7, 7}}) {
        caps.AddIntegerRangeCapability(Ctx({u"copies"}), c.lower, c.upper);
        current.SetIntegerValue(Ctx({u"copies"}), c.value);
        Validate();
        int32_t n = 12345;
        current.GetIntegerValue(Ctx({u"copies"}), n);
        EXPECT_EQ(n, c.expected) << c.lower << ".." << c.upper << " " << c.value;
    }
}

TEST_F(Validation, OptionsTakeTheFirstSupportedValueWhenRequiredAndUnspecifiedAlwaysPasses)
{
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"sides")}, true);
    caps.AddOptionsCapability(Ctx({u"sides"}), {V(u"sides", u"two-sided-long-edge"), V(u"sides", u"one-sided")},
                              false);
    current.SetOptionValue(Ctx({u"sides"}), V(u"sides", u"two-sided-short-edge"), true);
    const bool required = caps.IsFeatureRequired(Ctx({u"sides"}), false);
    EXPECT_EQ(Validate(), 1u);
    ValueId v;
    const int state = current.GetOptionValue(Ctx({u"sides"}), v);
    if (required) {
        EXPECT_EQ(state, Settings::E_SPECIFIED);
        EXPECT_EQ(v, V(u"sides", u"two-sided-long-edge"));
    } else {
        EXPECT_NE(state, Settings::E_SPECIFIED);
    }
    // "unspecified" is never a problem.
    current.SetOptionValue(Ctx({u"sides"}), ValueId(VALUE_UNSPECIFIED), false);
    EXPECT_EQ(Validate(), 0u);
}

// A feature that is not required, whose value and default are both
// unsupported: the value becomes "unspecified", and specifying the setting
// again does not bring the unsupported value back.
TEST_F(Validation, AnUnsupportedValueWithoutASupportedDefaultBecomesUnspecified)
{
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"sides")}, true);
    caps.AddOptionsCapability(Ctx({u"sides"}), {V(u"sides", u"one-sided")}, false);
    ASSERT_FALSE(caps.IsFeatureRequired(Ctx({u"sides"}), false));
    Settings& defaults = model.defaults->GetSettings(model.defaults->GetActiveDefaultsKind());
    defaults.SetOptionValue(Ctx({u"sides"}), V(u"sides", u"two-sided-long-edge"), true);
    current.SetOptionValue(Ctx({u"sides"}), V(u"sides", u"two-sided-short-edge"), true);
    EXPECT_EQ(Validate(), 1u);
    ValueId v;
    EXPECT_NE(current.GetOptionValue(Ctx({u"sides"}), v), Settings::E_SPECIFIED);
    EXPECT_EQ(v.GetValueEnum(), VALUE_UNSPECIFIED) << v.GetValueName().ToUtf8();
    current.SetIsSpecified(Ctx({u"sides"}), true);
    current.GetOptionValue(Ctx({u"sides"}), v);
    EXPECT_NE(v, V(u"sides", u"two-sided-short-edge"));
}

TEST_F(Validation, UnsupportedMembersAreDeletedOnlyWhenRepairing)
{
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                              std::vector<FeatureId>{F(u"copies"), F(u"booklet-making")}, true);
    caps.AddListOfFeaturesSupportedCapability(Ctx({u"booklet-making"}), std::vector<FeatureId>{F(u"booklet-fold-type")},
                                              true);
    const FeatureIdWithContext unsupported = Ctx({u"booklet-making", u"booklet-trim-width"});
    ASSERT_FALSE(caps.IsSupported(unsupported, false, false));
    current.SetIntegerValue(Ctx({u"copies"}), 2);
    current.SetIsSpecified(unsupported, true);
    int code = Settings::E_ABSENT;
    current.GetAttributeValueCopy(unsupported, code);
    ASSERT_NE(code, Settings::E_ABSENT);

    // Examining finds the problem and changes nothing.
    EXPECT_GE(Validate(SettingsValidator::E_EXAMINE_SETTINGS), 1u);
    current.GetAttributeValueCopy(unsupported, code);
    EXPECT_NE(code, Settings::E_ABSENT);

    Validate();
    current.GetAttributeValueCopy(unsupported, code);
    EXPECT_EQ(code, Settings::E_ABSENT);
    int32_t n = 0;
    EXPECT_EQ(current.GetIntegerValue(Ctx({u"copies"}), n), Settings::E_SPECIFIED);
}

TEST_F(Validation, DimensionsOutOfRangeFallBackToZeroOrTheLowerBound)
{
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(Ctx({u"booklet-making"}), {F(u"booklet-trim-width")}, false);
    const FeatureIdWithContext width = Ctx({u"booklet-making", u"booklet-trim-width"});
    auto mm = [](double n) { return Dimension(n, Dimension::UNITS_MMS); };
    current.SetIsSpecified(Ctx({u"booklet-making"}), true);
    Settings& defaults = model.defaults->GetSettings(model.defaults->GetActiveDefaultsKind());
    defaults.SetIsSpecified(Ctx({u"booklet-making"}), true);
    struct Case {
        double lower, upper, value, byDefault, expected;
    };
    // The default when it fits, else zero when the range holds it, else the lower bound.
    for (const Case& c : {Case{100, 200, 300, 1000, 100}, Case{-20, -10, 5, 1000, -20}, Case{-5, 5, 9, 1000, 0},
                          Case{100, 200, 150, 1000, 150}, Case{100, 200, 300, 120, 120}}) {
        caps.AddDimensionRangeCapability(width, mm(c.lower), mm(c.upper));
        defaults.SetDimensionValue(width, mm(c.byDefault));
        current.SetDimensionValue(width, mm(c.value));
        Validate();
        Dimension d;
        EXPECT_EQ(current.GetDimensionValue(width, d), Settings::E_SPECIFIED);
        EXPECT_DOUBLE_EQ(d.GetDoubleValue(Dimension::UNITS_MMS, 0.0), c.expected)
            << c.lower << ".." << c.upper << " " << c.value;
    }
}

TEST_F(Validation, RequiredMembersAreCompletedInTheWalkOnlyWhenEnforcingButNeverInThePaperDatabase)
{
    Support(FeatureIdWithContext(), {F(u"booklet-making"), F(u"media-col"), F(u"media-col-database")}, false);
    Support(Ctx({u"booklet-making"}), {F(u"booklet-fold-type")}, true);
    for (const FeatureIdWithContext& at : {Ctx({u"media-col"}), Ctx({u"media-col-database", u"media-col"})}) {
        Support(at, {F(u"media-size")}, false);
        Support(FeatureIdWithContext(at, F(u"media-size")), {F(u"x-dimension"), F(u"y-dimension")}, true);
    }
    const FeatureIdWithContext fold = Ctx({u"booklet-making", u"booklet-fold-type"});
    std::unique_ptr<SettingIdWithContext> stock =
        current.CreateChildSettingId(Ctx({u"media-col-database"}), ListOfValuesItemId(0), false);
    ASSERT_TRUE(stock);
    std::unique_ptr<SettingIdWithContext> stockSize = current.CreateChildSettingId(
        *current.CreateChildSettingId(*stock, F(u"media-col"), false), F(u"media-size"), false);
    ASSERT_TRUE(stockSize);
    auto fill = [&] {
        current.SetIsSpecified(Ctx({u"booklet-making"}), true);
        current.SetDimensionValue(*current.CreateChildSettingId(*stockSize, F(u"y-dimension"), false),
                                  Dimension(297, Dimension::UNITS_MMS));
    };
    fill();
    ASSERT_FALSE(Present(fold));

    // 1: nothing is completed; 3: the collections are collected instead.
    Validate(SettingsValidator::E_VALIDATE_SETTINGS, 1);
    EXPECT_FALSE(Present(fold));
    SetOfSettingIds collected;
    Validate(SettingsValidator::E_VALIDATE_SETTINGS, 3, &collected);
    EXPECT_FALSE(Present(fold));
    EXPECT_TRUE(collected.Contains(Ctx({u"booklet-making"})));

    // 2: the walk completes the required members.
    Validate(SettingsValidator::E_VALIDATE_SETTINGS, 2);
    EXPECT_TRUE(Present(fold));
    // A stock record of the paper database keeps only what the device gave
    // it (the exclusive filter validates the database's values, so the walk
    // enters it).
    Validate(SettingsValidator::E_VALIDATE_SETTINGS, 2, &collected, IOEFE_EXCLUSIVE);
    EXPECT_FALSE(Present(*current.CreateChildSettingId(*stockSize, F(u"x-dimension"), false)));
}

// The members of one collection share the answer whether their context has a
// supported-features list: every member is judged by it, and one validator,
// asked again after the capabilities changed, reads the changed list.
TEST_F(Validation, TheSupportedListOfACollectionIsReadAgainAfterTheCapabilitiesChange)
{
    Support(FeatureIdWithContext(), {F(u"copies"), F(u"booklet-making")}, false);
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});
    current.SetIsSpecified(Ctx({u"booklet-making", u"booklet-fold-type"}), true);
    current.SetIsSpecified(Ctx({u"booklet-making", u"booklet-trim-width"}), true);
    current.SetIsSpecified(Ctx({u"booklet-making", u"booklet-square-fold-type"}), true);
    SettingsValidator validator(
        caps, std::make_unique<SettingsValidationAttributeFilter>(&caps, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
        current);
    auto examine = [&] { return validator.ValidateSettings(SettingsValidator::E_EXAMINE_SETTINGS, 1); };

    // Without a list of its own the collection has nothing to judge against.
    EXPECT_EQ(examine(), 0u);
    // Its list now holds one of the three members: the other two are reported.
    caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
    EXPECT_EQ(examine(), 2u);
    caps.AddListOfFeaturesSupportedCapability(booklet, std::vector<FeatureId>{F(u"booklet-trim-width")}, true);
    EXPECT_EQ(examine(), 1u);
    // Repairing deletes just the member that stays unsupported.
    EXPECT_EQ(validator.ValidateSettings(SettingsValidator::E_VALIDATE_SETTINGS, 1), 1u);
    EXPECT_TRUE(Present(Ctx({u"booklet-making", u"booklet-fold-type"})));
    EXPECT_TRUE(Present(Ctx({u"booklet-making", u"booklet-trim-width"})));
    EXPECT_FALSE(Present(Ctx({u"booklet-making", u"booklet-square-fold-type"})));
}

// Validators that share what they found about contexts (as the data model's
// validations do, one settings instance after the other) judge a collection
// by what an earlier walk found only while the capabilities are unchanged: a
// change of the collection's own list, or of its parent's, in between is
// read by the next validation.
TEST_F(Validation, ContextsKeptBetweenValidationsAreReadAgainAfterTheCapabilitiesChange)
{
    const FeatureIdWithContext mediaCol = Ctx({u"media-col"});
    const FeatureIdWithContext size = Ctx({u"media-col", u"media-size"});
    const FeatureIdWithContext x = Ctx({u"media-col", u"media-size", u"x-dimension"});
    const FeatureIdWithContext y = Ctx({u"media-col", u"media-size", u"y-dimension"});
    struct Case {
        const char* name;
        bool sizeList;  // at the first validation
        FeatureIdWithContext changed;
        const char16_t* left;
        uint32_t problems;
        bool x, y;
    };
    for (const Case& c : {Case{"own list made", false, size, u"x-dimension", 1, true, false},
                          Case{"own list changed", true, size, u"x-dimension", 1, true, false},
                          Case{"parent's list changed", true, mediaCol, u"media-type", 1, false, false}}) {
        CapsModel m;
        m.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"media-col")},
                                                    false);
        m.caps.AddListOfFeaturesSupportedCapability(mediaCol, std::vector<FeatureId>{F(u"media-size")}, false);
        if (c.sizeList)
            m.caps.AddListOfFeaturesSupportedCapability(
                size, std::vector<FeatureId>{F(u"x-dimension"), F(u"y-dimension")}, false);
        Settings& defaults = m.defaults->GetSettings(m.defaults->GetActiveDefaultsKind());
        for (Settings* settings : {&defaults, m.current.get()}) {
            settings->SetIsSpecified(x, true);
            settings->SetIsSpecified(y, true);
        }
        SettingsValidator::HeldContexts held;
        auto validate = [&](Settings& settings) {
            SettingsValidator validator(
                m.caps, std::make_unique<SettingsValidationAttributeFilter>(&m.caps, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                settings);
            validator.KeepContextsIn(&held);
            return validator.ValidateSettings(SettingsValidator::E_VALIDATE_SETTINGS, 1);
        };
        EXPECT_EQ(validate(defaults), 0u) << c.name;
        ASSERT_GT(held.GetNumberOfContexts(), 0u) << c.name;
        m.caps.AddListOfFeaturesSupportedCapability(c.changed, std::vector<FeatureId>{F(c.left)}, false);
        EXPECT_EQ(validate(*m.current), c.problems) << c.name;
        auto present = [&](const FeatureIdWithContext& s) {
            int code = Settings::E_ABSENT;
            m.current->GetAttributeValueCopy(s, code);
            return code != Settings::E_ABSENT;
        };
        EXPECT_EQ(present(x), c.x) << c.name;
        EXPECT_EQ(present(y), c.y) << c.name;
    }
}

// A member of a collection is supported when its collection is (by its own
// parent's list) and the collection's list holds it. A collection whose
// parent has no list is walked unjudged, but is not supported: its members
// go. The features at the root are supported as they are.
TEST_F(Validation, AMemberNeedsItsCollectionSupportedAndInTheCollectionsList)
{
    const FeatureIdWithContext mediaCol = Ctx({u"media-col"});
    const FeatureIdWithContext size = Ctx({u"media-col", u"media-size"});
    const FeatureIdWithContext x = Ctx({u"media-col", u"media-size", u"x-dimension"});
    const FeatureIdWithContext y = Ctx({u"media-col", u"media-size", u"y-dimension"});
    const FeatureIdWithContext fold = Ctx({u"booklet-making", u"booklet-fold-type"});
    const FeatureIdWithContext square = Ctx({u"booklet-making", u"booklet-square-fold-type"});
    enum MediaColList { E_NO_LIST, E_WITH_SIZE, E_WITHOUT_SIZE };
    struct Case {
        const char* name;
        MediaColList list;
        bool size, x;
    };
    for (const Case& c : {Case{"collection and member supported", E_WITH_SIZE, true, true},
                          Case{"collection not in its parent's list", E_WITHOUT_SIZE, false, false},
                          Case{"collection's parent without a list", E_NO_LIST, true, false}}) {
        CapsModel m;
        m.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    std::vector<FeatureId>{F(u"booklet-making")}, false);
        if (c.list != E_NO_LIST)
            m.caps.AddListOfFeaturesSupportedCapability(
                mediaCol, std::vector<FeatureId>{F(c.list == E_WITH_SIZE ? u"media-size" : u"media-type")}, false);
        m.caps.AddListOfFeaturesSupportedCapability(size, std::vector<FeatureId>{F(u"x-dimension")}, false);
        m.caps.AddListOfFeaturesSupportedCapability(Ctx({u"booklet-making"}),
                                                    std::vector<FeatureId>{F(u"booklet-fold-type")}, false);
        for (const FeatureIdWithContext* s : {&x, &y, &fold, &square})
            m.current->SetIsSpecified(*s, true);
        SettingsValidator validator(
            m.caps, std::make_unique<SettingsValidationAttributeFilter>(&m.caps, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
            *m.current);
        validator.ValidateSettings(SettingsValidator::E_VALIDATE_SETTINGS, 1);
        auto present = [&](const FeatureIdWithContext& s) {
            int code = Settings::E_ABSENT;
            m.current->GetAttributeValueCopy(s, code);
            return code != Settings::E_ABSENT;
        };
        EXPECT_TRUE(present(mediaCol)) << c.name;
        EXPECT_EQ(present(size), c.size) << c.name;
        EXPECT_EQ(present(x), c.x) << c.name;
        EXPECT_FALSE(present(y)) << c.name;
        EXPECT_TRUE(present(fold)) << c.name;
        EXPECT_FALSE(present(square)) << c.name;
    }
}

namespace {

// Default values that change the capabilities the first time one is asked
// for, in the middle of the walk of a list.
class ChangingDefaults : public IDefaultValuesProvider {
public:
    std::function<void()> change;
    std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(const FeatureIdWithContext&) override
    {
        if (change)
            std::exchange(change, nullptr)();
        return nullptr;
    }
};

} // namespace

// The members of a collection judged after the capabilities changed in the
// walk of their list are judged by the changed capabilities: whichever of
// the two members is visited first asks for its default (its value is
// outside its capability) and the change takes the other one out.
TEST_F(Validation, MembersVisitedAfterACapabilitiesChangeInTheirListAreJudgedAgain)
{
    const FeatureIdWithContext mediaCol = Ctx({u"media-col"});
    const FeatureIdWithContext booklet = Ctx({u"media-col", u"booklet-making"});
    const FeatureIdWithContext fold = Ctx({u"media-col", u"booklet-making", u"booklet-fold-type"});
    const FeatureIdWithContext trim = Ctx({u"media-col", u"booklet-making", u"booklet-trim-width"});
    auto mm = [](double n) { return Dimension(n, Dimension::UNITS_MMS); };
    struct Case {
        const char* name;
        FeatureIdWithContext changed;  // its list becomes {media-type}
    };
    for (const Case& c : {Case{"the collection leaves its parent's list", mediaCol},
                          Case{"the members leave the collection's list", booklet}}) {
        CapsModel m;
        m.caps.AddListOfFeaturesSupportedCapability(mediaCol, std::vector<FeatureId>{F(u"booklet-making")}, false);
        m.caps.AddListOfFeaturesSupportedCapability(
            booklet, std::vector<FeatureId>{F(u"booklet-fold-type"), F(u"booklet-trim-width")}, false);
        m.caps.AddOptionsCapability(fold, {V(u"booklet-fold-type", u"short-edge-n-sheet-convex")}, false);
        m.caps.AddDimensionRangeCapability(trim, mm(100), mm(200));
        ChangingDefaults defaults;
        defaults.change = [&] {
            m.caps.AddListOfFeaturesSupportedCapability(c.changed, std::vector<FeatureId>{F(u"media-type")}, false);
        };
        const SettingsContext context(SettingsInstanceId(SETTINGS_CURRENT), m.changes, m.events, &m.services,
                                      nullptr, &defaults, &m.caps, &m.upgrades, true, IOECONTEXT_EXCLUSIVE, true,
                                      false, 0);
        Settings settings(context);
        settings.SetOptionValue(fold, V(u"booklet-fold-type", u"short-edge-single-sheet-convex"), true);
        settings.SetDimensionValue(trim, mm(300));
        SettingsValidator validator(
            m.caps, std::make_unique<SettingsValidationAttributeFilter>(&m.caps, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
            settings);
        validator.ValidateSettings(SettingsValidator::E_VALIDATE_SETTINGS, 1);
        EXPECT_FALSE(defaults.change) << c.name;
        auto present = [&](const FeatureIdWithContext& s) {
            int code = Settings::E_ABSENT;
            settings.GetAttributeValueCopy(s, code);
            return code != Settings::E_ABSENT;
        };
        // The first member stays (judged before the change), the second goes.
        EXPECT_NE(present(fold), present(trim)) << c.name;
    }
}
