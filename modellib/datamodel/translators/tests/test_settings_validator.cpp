// The settings validator on a real capabilities manager: ranges, supported
// values, unsupported members, the examining mode.

#include <gtest/gtest.h>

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

    uint32_t Validate(SettingsValidator::SettingsValidatorModeEnum mode = SettingsValidator::E_VALIDATE_SETTINGS)
    {
        SettingsValidator validator(
            caps, std::make_unique<SettingsValidationAttributeFilter>(&caps, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
            current);
        return validator.ValidateSettings(mode, 1);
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
