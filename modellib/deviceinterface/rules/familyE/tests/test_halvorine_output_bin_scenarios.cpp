// Family E's rules at work in a real engine: a small model of a family
// printer with the features a scenario needs (their values and defaults,
// installed options inside their collection), values set as a user sets
// them, and the engine's resolution read back.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"

using namespace vontatest;

namespace {

// An option feature at a path (outermost first), its values and its default.
struct OptionFeature {
    std::vector<int> path;
    std::vector<int> values;
    int initial;
};

class HalvorineOutputBinScenario : public VontaModelTest {
protected:
    void SetUp() override
    {
        VontaModelTest::SetUp();
        RecordingEngine::WithRealEngine() = true;
    }
    static FeatureIdWithContext At(const std::vector<int>& path)
    {
        FeatureIdWithContext at;
        for (int f : path)
            at.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
        return at;
    }
    // The printer with the option features given; a feature inside a
    // collection makes the collection supported with it.
    void BuildSmallModel(const char* id, std::vector<OptionFeature> options)
    {
        VontaPrinter printer{id};
        printer.family = "Y";
        Build(printer, [options](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            Settings& standard =
                integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
            for (const OptionFeature& o : options) {
                FeatureIdWithContext context;
                for (size_t n = 0; n < o.path.size(); ++n) {
                    caps.AddListOfFeaturesSupportedCapability(
                        context, std::vector<FeatureId>{FeatureId(static_cast<tagFeatureEnum>(o.path[n]))}, true);
                    context.PushFeature(FeatureId(static_cast<tagFeatureEnum>(o.path[n])));
                }
                std::vector<ValueId> values;
                for (int v : o.values)
                    values.emplace_back(static_cast<tagValueEnum>(v));
                caps.AddOptionsCapability(At(o.path), values, false);
                standard.SetOptionValue(At(o.path), ValueId(static_cast<tagValueEnum>(o.initial)), true);
            }
        });
    }
    void Set(const std::vector<int>& path, int value)
    {
        model->GetOptionFeature(At(path)).SetValue(ValueId(static_cast<tagValueEnum>(value)));
    }
    int Get(const std::vector<int>& path)
    {
        ValueId v(VALUE_UNSPECIFIED);
        model->GetCurrentSettingsRef().GetOptionValue(At(path), v);
        return v.GetValueEnum();
    }
};

constexpr int kUnspecified = 5001;
// output-bin values
constexpr int kAutomatic = 6380, kCenter = 6382, kRightTop = 6383, kRightMiddle = 6384, kRightBottom = 6385,
              kLeft = 6416;
// installed output-delivery units
constexpr int kOffsetCatchTray = 7789, kCTypeFinisher = 7866;
constexpr int kStaple20 = 8061, kBookletLayout = 8060;
constexpr int kJobOffsetNone = 6360, kOffsetSet = 6362;

const std::vector<int> kUnit{FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL};
const std::vector<int> kBin{FEATURE_OUTPUT_BIN};
const std::vector<int> kStaple{FEATURE_KDRV_UI_FINSHING_SIMPLE_STAPLE};
const std::vector<int> kJobOffset{FEATURE_JOB_OFFSET};

const std::vector<int> kBins{kAutomatic, kCenter, kRightTop, kRightMiddle, kRightBottom, kLeft};

// HBSA with the C-type finisher: stapling, no booklet and no fold leave
// only automatic and right-middle of the bins the unit offers. (Right-bottom
// is left to rule 19, whose fold half holds where the fold feature is not
// supported; the engine lets no rule act whose trigger names an unsupported
// feature, so that bin is tested with a fold value below.)
TEST_F(HalvorineOutputBinScenario, OnHbsaStaplingWithTheCTypeFinisherLeavesAutomaticOrRightMiddle)
{
    for (int bin : {kAutomatic, kCenter, kRightTop, kRightMiddle, kLeft}) {
        SCOPED_TRACE(bin);
        BuildSmallModel("HBSA", {{kUnit, {kOffsetCatchTray, kCTypeFinisher}, kCTypeFinisher},
                                 {kBin, kBins, kAutomatic},
                                 {kStaple, {kStaple20}, kUnspecified},
                                 {{FEATURE_KDRV_UI_FINSHING_BOOKLET}, {8039, 8059, kBookletLayout}, kBookletLayout}});
        Set(kBin, bin);
        ASSERT_EQ(Get(kBin), bin);
        Set(kStaple, kStaple20);
        EXPECT_EQ(Get(kStaple), kStaple20);
        const int after = Get(kBin);
        EXPECT_TRUE(after == kAutomatic || after == kRightMiddle) << after;
        if (bin == kAutomatic || bin == kRightMiddle) {
            EXPECT_EQ(after, bin);
        }
    }
}

// HBSA rules 5 and 7: a job offset moves the job out of left and out of
// right-top.
TEST_F(HalvorineOutputBinScenario, OnHbsaAJobOffsetLeavesLeftAndRightTop)
{
    for (int bin : {kLeft, kRightTop}) {
        SCOPED_TRACE(bin);
        BuildSmallModel("HBSA", {{kUnit, {kOffsetCatchTray, kCTypeFinisher}, kCTypeFinisher},
                                 {kBin, kBins, kAutomatic},
                                 {kJobOffset, {kJobOffsetNone, kOffsetSet}, kJobOffsetNone}});
        Set(kBin, bin);
        ASSERT_EQ(Get(kBin), bin);
        Set(kJobOffset, kOffsetSet);
        EXPECT_EQ(Get(kJobOffset), kOffsetSet);
        EXPECT_NE(Get(kBin), kLeft);
        EXPECT_NE(Get(kBin), kRightTop);
    }
}

// With the C-type finisher, no booklet and the fold value 1000, rules 18 and
// 19 together leave only automatic; the fold values 1003 and 1004 open
// right-bottom again.
TEST_F(HalvorineOutputBinScenario, OnHbsaAFoldWithTheCTypeFinisherLeavesAutomaticOrRightBottom)
{
    constexpr int kFold1000 = 8040, kFold1003 = 8042;
    const std::vector<int> fold{FEATURE_KDRV_UI_FINSHING_FOLD};
    for (int bin : kBins) {
        SCOPED_TRACE(bin);
        BuildSmallModel("HBSA", {{kUnit, {kOffsetCatchTray, kCTypeFinisher}, kCTypeFinisher},
                                 {kBin, kBins, kAutomatic},
                                 {fold, {kFold1000, kFold1003}, kUnspecified},
                                 {{FEATURE_KDRV_UI_FINSHING_BOOKLET}, {8039, 8059, kBookletLayout}, kBookletLayout}});
        Set(kBin, bin);
        Set(fold, kFold1000);
        EXPECT_EQ(Get(fold), kFold1000);
        EXPECT_EQ(Get(kBin), kAutomatic);
        if (bin == kRightBottom) {
            Set(fold, kFold1003);
            Set(kBin, kRightBottom);
            EXPECT_EQ(Get(kBin), kRightBottom);
        }
    }
}

} // namespace
