// Family E's rules at work: the size ranges as the range handler fits page
// sizes to them (mixed units, either orientation, bounds to the whole
// millimetre), and rules in a real engine on a small model with the
// features a scenario needs.

#include "modellib/deviceinterface/rules/familyE/tests/halvorine_test_support.h"

#include <set>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineRuleTables.h"

using namespace halvtest;
using namespace RuleSets;

namespace {

using vontatest::IntegrateOptionFeatures;
using vontatest::OptionFeature;
using vontatest::SizesInRange;

class HalvorineBuilderRanges : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
};

// Bounds in millimetres and tenths of a millimetre: SIWW finishing rule 2
// (148 mm to 4318 tenths by 148 to 297 mm) and HOQD tray rule 3 (182 mm to
// 4318 tenths by 1397 tenths to 297 mm).
TEST_F(HalvorineBuilderRanges, MixedUnitBoundsFitEitherOrientationToTheWholeMillimetre)
{
    PageSizeDictionary dictionary(nullptr, false);
    const auto mm = [](double v) { return Dimension(v, Dimension::UNITS_MMS); };
    const auto units = static_cast<tagValueEnum>(7491);
    const struct {
        const char16_t* name;
        double width, length;
    } sizes[] = {
        {u"corner", 148, 431.8},      {u"turned", 297, 148},       {u"rounds-down", 147.5, 432.4},
        {u"too-short", 147.4, 300},   {u"too-long", 200, 432.5},   {u"a4", 210, 297},
        {u"narrow", 139.7, 182},      {u"below-narrow", 139.4, 182},
    };
    for (const auto& s : sizes)
        ASSERT_TRUE(dictionary.AddCustomSize(s.name, mm(s.width), mm(s.length), units, 0));
    const auto named = [](std::initializer_list<const char*> names) {
        std::set<std::string> out;
        for (const char* n : names)
            out.insert(std::string("custom_size[") + n + "]");
        return out;
    };
    const auto custom = [](std::set<std::string> all) {
        std::set<std::string> out;
        for (const std::string& s : all)
            if (s.rfind("custom_size[", 0) == 0)
                out.insert(s);
        return out;
    };
    EXPECT_EQ(custom(SizesInRange(HalvorineRules::kSIWWConstraintsFinishingRules, 2, dictionary)),
              named({"corner", "turned", "rounds-down", "a4"}));
    EXPECT_EQ(custom(SizesInRange(HalvorineRules::kHOQDConstraintsTrayRules, 3, dictionary)),
              named({"corner", "turned", "rounds-down", "a4", "narrow", "too-short"}));
}

FeatureIdWithContext At(int feature)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature)));
}

constexpr int kOffsetNone = 6360, kOffsetJob = 6361;
constexpr int kBinAutomatic = 6380, kBinTop = 6381, kBinRightTop = 6383, kBinLeft = 6416;

class HalvorineBuilderScenario : public HalvorineBuilderTest {
protected:
    // A model with the option features given (values and default), and the
    // builders' rules in its engine.
    void BuildSmallModel(const char* id, std::vector<Builder> builders, std::vector<OptionFeature> options)
    {
        Run({id}, std::move(builders), [options](SourceDataIntegratorInterfaces& integrator) { IntegrateOptionFeatures(integrator, options); }, true);
    }
    void Set(int feature, int value)
    {
        model->GetOptionFeature(At(feature)).SetValue(ValueId(static_cast<tagValueEnum>(value)));
    }
    int Get(int feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        model->GetCurrentSettingsRef().GetOptionValue(At(feature), v);
        return v.GetValueEnum();
    }
};

// HJLK output destinations, rule 7: with job offset in use, choosing the
// right-top or the left bin moves job offset back to none.
TEST_F(HalvorineBuilderScenario, OnHjlkTheSideBinsMoveJobOffsetOff)
{
    BuildSmallModel("HJLK", {HalvorineRules::AddHJLKConstraintsOutputDestination},
                    {{FEATURE_JOB_OFFSET, {kOffsetNone, kOffsetJob}, kOffsetNone},
                     {FEATURE_OUTPUT_BIN, {kBinAutomatic, kBinRightTop, kBinLeft}, kBinAutomatic}});
    for (int bin : {kBinRightTop, kBinLeft}) {
        Set(FEATURE_OUTPUT_BIN, kBinAutomatic);
        Set(FEATURE_JOB_OFFSET, kOffsetJob);
        EXPECT_EQ(Get(FEATURE_JOB_OFFSET), kOffsetJob);
        Set(FEATURE_OUTPUT_BIN, bin);
        EXPECT_EQ(Get(FEATURE_OUTPUT_BIN), bin);
        EXPECT_EQ(Get(FEATURE_JOB_OFFSET), kOffsetNone) << bin;
    }
}

// HJLG output destinations, rule 4: job offset in use moves the output bin
// off top; without it top may be chosen again.
TEST_F(HalvorineBuilderScenario, OnHjlgJobOffsetClosesTheTopBin)
{
    BuildSmallModel("HJLG", {HalvorineRules::AddHJLGConstraintsOutputDestination},
                    {{FEATURE_JOB_OFFSET, {kOffsetNone, kOffsetJob}, kOffsetNone},
                     {FEATURE_OUTPUT_BIN, {kBinAutomatic, kBinTop}, kBinAutomatic}});
    Set(FEATURE_OUTPUT_BIN, kBinTop);
    EXPECT_EQ(Get(FEATURE_OUTPUT_BIN), kBinTop);
    Set(FEATURE_JOB_OFFSET, kOffsetJob);
    EXPECT_EQ(Get(FEATURE_JOB_OFFSET), kOffsetJob);
    EXPECT_EQ(Get(FEATURE_OUTPUT_BIN), kBinAutomatic);
    Set(FEATURE_JOB_OFFSET, kOffsetNone);
    Set(FEATURE_OUTPUT_BIN, kBinTop);
    EXPECT_EQ(Get(FEATURE_OUTPUT_BIN), kBinTop);
}

constexpr int kCorrectionNone = 6017, kCorrectionSrgbDisplay = 6046, kSimulateLcd = 6042, kLcdDisplay = 6045;
constexpr int kSourceNone = 6017, kSourceAutomatic = 6019, kSourceLcdRgb = 6016;

// The colour options: the undefined sources follow the colour output
// correction, to none with none and off none (to automatic) with any other,
// to the LCD values with the two LCD corrections.
TEST_F(HalvorineBuilderScenario, UndefinedSourcesFollowTheColourOutputCorrection)
{
    BuildSmallModel("HWYM", {HalvorineRules::AddHalvorineColorOptionsConstraints},
                    {{FEATURE_KDRV_COLOR_OUTPUT_CORRECTION,
                      {kCorrectionNone, kCorrectionSrgbDisplay, kSimulateLcd, kLcdDisplay},
                      kCorrectionSrgbDisplay},
                     {FEATURE_UNDEFINED_SOURCE_RGB_GRAPHICS,
                      {kSourceNone, kSourceAutomatic, kSourceLcdRgb, kLcdDisplay},
                      kSourceAutomatic},
                     {FEATURE_UNDEFINED_SOURCE_GRAY_TEXT, {kSourceNone, kSourceAutomatic}, kSourceAutomatic}});
    Set(FEATURE_KDRV_COLOR_OUTPUT_CORRECTION, kCorrectionNone);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_RGB_GRAPHICS), kSourceNone);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_GRAY_TEXT), kSourceNone);
    Set(FEATURE_KDRV_COLOR_OUTPUT_CORRECTION, kCorrectionSrgbDisplay);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_RGB_GRAPHICS), kSourceAutomatic);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_GRAY_TEXT), kSourceAutomatic);
    Set(FEATURE_KDRV_COLOR_OUTPUT_CORRECTION, kSimulateLcd);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_RGB_GRAPHICS), kSourceLcdRgb);
    Set(FEATURE_KDRV_COLOR_OUTPUT_CORRECTION, kLcdDisplay);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_RGB_GRAPHICS), kLcdDisplay);
    EXPECT_EQ(Get(FEATURE_UNDEFINED_SOURCE_GRAY_TEXT), kSourceAutomatic);
}

constexpr int kPdlPcl5 = 7361, kPdlPs = 7363;
constexpr int kColourMonochrome = 6018, kColourVivid = 6041;
constexpr int kQualityEnhanced = 5470, kQualityStandard = 5471, kQualityHighSpeed = 5480;

// HGYB's print quality by driver language: with PostScript high speed is
// closed and standard open; with PCL a colour job prefers enhanced.
TEST_F(HalvorineBuilderScenario, OnHgybThePrintQualityFollowsTheDriver)
{
    BuildSmallModel("HGYB", {HalvorineRules::AddHalvorineControllerConstraintsAdvanced},
                    {{FEATURE_KDRV_DRIVER_PDL, {kPdlPcl5, kPdlPs}, kPdlPs},
                     {FEATURE_COLOR_ADJUSTMENT_SET, {kColourVivid, kColourMonochrome}, kColourVivid},
                     {FEATURE_PRINT_QUALITY_LEVEL, {kQualityEnhanced, kQualityStandard, kQualityHighSpeed},
                      kQualityStandard}});
    EXPECT_EQ(Get(FEATURE_PRINT_QUALITY_LEVEL), kQualityStandard);
    Set(FEATURE_PRINT_QUALITY_LEVEL, kQualityHighSpeed);
    EXPECT_NE(Get(FEATURE_PRINT_QUALITY_LEVEL), kQualityHighSpeed);
    Set(FEATURE_KDRV_DRIVER_PDL, kPdlPcl5);
    EXPECT_EQ(Get(FEATURE_PRINT_QUALITY_LEVEL), kQualityEnhanced);
    Set(FEATURE_KDRV_DRIVER_PDL, kPdlPs);
    Set(FEATURE_PRINT_QUALITY_LEVEL, kQualityStandard);
    EXPECT_EQ(Get(FEATURE_PRINT_QUALITY_LEVEL), kQualityStandard);
}

} // namespace
