// Family B's rules at work in a real engine: a small model of a family
// printer with the features a scenario needs (their values and defaults,
// installable options as members of installable-options-actual-col),
// values set as a user sets them, and the engine's resolution read back.

#include "modellib/deviceinterface/rules/familyB/tests/wintrell_test_support.h"

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"

using namespace wintrelltest;

namespace {

// A feature at job level, or an installable option inside its collection.
FeatureIdWithContext At(int feature)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature)));
}
FeatureIdWithContext Installed(int option)
{
    FeatureIdWithContext path = At(FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL);
    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(option)));
    return path;
}

struct OptionFeature {
    FeatureIdWithContext path;
    std::vector<int> values;
    int initial;
};

constexpr int kOneSided = 5420, kTwoSidedLongEdge = 5421;
constexpr int kDuplexNotInstalled = 7860, kDuplexInstalled = 7861;
constexpr int kOffsetNone = 6360, kOffsetJob = 6361;
constexpr int kBinAutomatic = 6380, kBinTop = 6381, kBinStacker = 6386;
constexpr int kPdlPcl5 = 7361, kPdlPs = 7363, kCorrectionNone = 6017, kStandard = 5471, kFastColor = 5474;

class WintrellScenarioTest : public WintrellModelTest {
protected:
    void SetUp() override
    {
        WintrellModelTest::SetUp();
        RecordingEngine::WithRealEngine() = true;
    }
    // The printer with the option features given (each with its values and
    // default) and the boolean features given (default true).
    void BuildSmallModel(const char* id, std::vector<OptionFeature> options, std::vector<int> booleans = {})
    {
        Build({id}, [options, booleans](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            Settings& standard =
                integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
            for (const OptionFeature& o : options) {
                if (o.path.GetNumberOfEntries() > 1) {
                    caps.AddListOfFeaturesSupportedCapability(At(FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL),
                                                              o.path.GetFeatureId(), true);
                    caps.AddListOfFeaturesSupportedCapability(
                        FeatureIdWithContext(), {FeatureId(FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL)}, true);
                } else {
                    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {o.path.GetFeatureId()}, true);
                }
                std::vector<ValueId> values;
                for (int v : o.values)
                    values.emplace_back(static_cast<tagValueEnum>(v));
                caps.AddOptionsCapability(o.path, values, false);
                standard.SetOptionValue(o.path, ValueId(static_cast<tagValueEnum>(o.initial)), true);
            }
            for (int b : booleans) {
                caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {FeatureId(static_cast<tagFeatureEnum>(b))},
                                                          true);
                integrator.GetDefaultSettings().GetBooleanFeature(At(b)).SetValue(true);
            }
        });
    }
    void Set(const FeatureIdWithContext& path, int value)
    {
        model->GetOptionFeature(path).SetValue(ValueId(static_cast<tagValueEnum>(value)));
    }
    int Get(const FeatureIdWithContext& path)
    {
        ValueId v(VALUE_UNSPECIFIED);
        if (model->GetCurrentSettingsRef().GetOptionValue(path, v) != Settings::E_SPECIFIED)
            return VALUE_UNSPECIFIED;
        return v.GetValueEnum();
    }
    bool GetBoolean(int feature)
    {
        bool value = false;
        model->GetCurrentSettingsRef().GetBooleanValue(At(feature), value);
        return value;
    }
};

// 5244's installable options: without a duplex unit the job is one-sided
// and not a booklet; with one, both stay as the user sets them.
TEST_F(WintrellScenarioTest, On5244NoDuplexUnitMeansOneSidedAndNoBooklet)
{
    BuildSmallModel("5244",
                    {{At(FEATURE_SIDES), {kOneSided, kTwoSidedLongEdge}, kOneSided},
                     {Installed(FEATURE_INSTALLABLE_DUPLEX_UNIT_ACTUAL), {kDuplexNotInstalled, kDuplexInstalled},
                      kDuplexInstalled}},
                    {FEATURE_KDRV_BOOKLET});
    Set(At(FEATURE_SIDES), kTwoSidedLongEdge);
    EXPECT_EQ(Get(At(FEATURE_SIDES)), kTwoSidedLongEdge);
    EXPECT_TRUE(GetBoolean(FEATURE_KDRV_BOOKLET));
    Set(Installed(FEATURE_INSTALLABLE_DUPLEX_UNIT_ACTUAL), kDuplexNotInstalled);
    EXPECT_EQ(Get(At(FEATURE_SIDES)), kOneSided);
    EXPECT_FALSE(GetBoolean(FEATURE_KDRV_BOOKLET));
}

const OptionFeature kBin{At(FEATURE_OUTPUT_BIN), {kBinAutomatic, kBinTop, kBinStacker}, kBinTop};
const OptionFeature kOffset{At(FEATURE_JOB_OFFSET), {kOffsetNone, kOffsetJob}, kOffsetNone};

// PQ30's top-bin pair (its output-destination rules 11 and 12): a job offset
// takes the top bin away, and a bin other than the top one prefers an offset.
TEST_F(WintrellScenarioTest, OnPq30AnOffsetTakesTheTopBinAwayAndOtherBinsPreferOne)
{
    // Neither bin nor offset has another value the rules could prefer over
    // the defaults: a restricted value is made unspecified, which meets a
    // "not equal to" target.
    BuildSmallModel("PQ30", {kBin, kOffset});
    EXPECT_EQ(Get(At(FEATURE_OUTPUT_BIN)), kBinTop);
    EXPECT_EQ(Get(At(FEATURE_JOB_OFFSET)), kOffsetNone);
    Set(At(FEATURE_JOB_OFFSET), kOffsetJob);
    EXPECT_EQ(Get(At(FEATURE_JOB_OFFSET)), kOffsetJob);
    EXPECT_EQ(Get(At(FEATURE_OUTPUT_BIN)), VALUE_UNSPECIFIED);

    BuildSmallModel("PQ30", {kBin, kOffset});
    Set(At(FEATURE_OUTPUT_BIN), kBinStacker);
    EXPECT_EQ(Get(At(FEATURE_OUTPUT_BIN)), kBinStacker);
    EXPECT_EQ(Get(At(FEATURE_JOB_OFFSET)), VALUE_UNSPECIFIED);
}

// Conditions joined in a rule's trigger must all hold (common set 2, rule 3
// on PW30: a PostScript driver and one of three output corrections take
// fast colour away; the correction alone leaves it).
TEST_F(WintrellScenarioTest, OnPw30EveryPartOfAJoinedTriggerMustHold)
{
    BuildSmallModel("PW30", {{At(FEATURE_KDRV_DRIVER_PDL), {kPdlPcl5, kPdlPs}, kPdlPcl5},
                             {At(FEATURE_KDRV_COLOR_OUTPUT_CORRECTION), {kCorrectionNone}, kCorrectionNone},
                             {At(FEATURE_PRINT_QUALITY_LEVEL), {kStandard, kFastColor}, kStandard}});
    Set(At(FEATURE_PRINT_QUALITY_LEVEL), kFastColor);
    EXPECT_EQ(Get(At(FEATURE_PRINT_QUALITY_LEVEL)), kFastColor);
    Set(At(FEATURE_KDRV_DRIVER_PDL), kPdlPs);
    EXPECT_EQ(Get(At(FEATURE_KDRV_DRIVER_PDL)), kPdlPs);
    EXPECT_EQ(Get(At(FEATURE_PRINT_QUALITY_LEVEL)), kStandard);
}

} // namespace
