// Media weight and its option: one value per weight, and the three weight
// classes of the products that have them.

#include <gtest/gtest.h>

#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/MediaWeightHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace sat;

namespace {

constexpr int kWeight = 179, kMediaCol = 210, kOption = 483, kUid = 543, kOptionsCol = 926, kPack = 494;
constexpr int kLight = 8510, kMedium = 8511, kHeavy = 8512, kNotInstalled = 8680;

class WeightTest : public ModelFixture {
protected:
    // Builds a model for one product: capabilities and defaults go in through integrate, the
    // product code and the pack state through update as current settings. Both lambdas capture by
    // value because they stay in the fixture after this call returns.
    void PopulateFor(const char16_t* uid, bool packInstalled, bool trueRange = false)
    {
        device.integrate = [trueRange](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            SupportAtRoot(caps, {kMediaCol, kUid, kOptionsCol});
            caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}), FeatureId(Fe(kWeight)), true);
            caps.AddListOfFeaturesSupportedCapability(Path({kOptionsCol}), FeatureId(Fe(kPack)), true);
            // Two ranges of a single weight, 90 and 120, give the two options that the tests
            // expect.
            caps.AddListOfRangesCapability(Path({kMediaCol, kWeight}),
                                           {RangeOfInteger(90, 90), RangeOfInteger(120, 120)}, false);
            // Adds to the two ranges above rather than replacing them, which makes three in all.
            if (trueRange)
                caps.AddListOfRangesCapability(Path({kMediaCol, kWeight}), {RangeOfInteger(60, 300)}, true);
            ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
            // 75 and the light class are what a weight below the classes falls back to.
            defaults.GetIntegerFeature(Path({kMediaCol, kWeight})).SetValue(75);
            defaults.GetOptionFeature(Path({kMediaCol, kOption})).SetValue(ValueId(Va(kLight)), true, false);
        };
        device.update = [uid, packInstalled](FeatureServices& services) {
            services.GetOptionFeature(Path({kOptionsCol, kPack}))
                .SetValue(ValueId(Va(packInstalled ? 8681 : kNotInstalled)), true, false);
            services.GetStringFeature(Path({kUid})).SetValue(CKString(uid));
        };
        Populate({&handler});
    }
    IntegerFeatureRef Weight() { return Services().GetIntegerFeature(Path({kMediaCol, kWeight})); }
    OptionFeatureRef Option() { return Services().GetOptionFeature(Path({kMediaCol, kOption})); }
    int WeightValue()
    {
        // Starts at -1, which no test expects, so a weight that was not delivered cannot pass.
        int32_t w = -1;
        Weight().GetValue(w);
        return w;
    }

    // The loader is a base member and so exists before the handler. One handler serves all three
    // products in the loop below, with a new model for each.
    MediaWeightHandler handler{&loader};
};

TEST_F(WeightTest, WithoutClassesEachWeightHasItsOwnValue)
{
    PopulateFor(u"ABC", false);
    EXPECT_FALSE(handler.IsWeightClassMode());
    EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({kMediaCol, kOption})));
    const std::vector<int> offered = OptionsOf(Caps(), Path({kMediaCol, kOption}));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(ValueId(Va(offered[0])).GetValueName(), CKString(u"90"));

    Weight().SetValue(90);
    const ValueId ninety = Option().GetValue();
    EXPECT_EQ(ninety.GetValueName(), CKString(u"90"));
    EXPECT_EQ(ninety.GetDisplayString(), CKString(u"90 g/m\u00B2"));
    // The number is taken from the offered list, since the values made for weights are known by
    // their names and not by fixed numbers.
    Option().SetValue(ValueId(Va(offered[1])), true, false);
    EXPECT_EQ(WeightValue(), 120);
    Weight().SetValue(90);
    EXPECT_EQ(Option().GetValue(), ninety);  // the same weight, the same value
}

TEST_F(WeightTest, ClassProductsWithoutThePackUseTheThreeClasses)
{
    for (const char16_t* uid : {u"JID", u"JDU", u"JIDU"}) {
        SCOPED_TRACE(testing::Message() << CKString(uid).GetLength());
        PopulateFor(uid, false);
        ASSERT_TRUE(handler.IsWeightClassMode());
        EXPECT_EQ(OptionsOf(Caps(), Path({kMediaCol, kOption})), (std::vector<int>{kLight, kMedium, kHeavy}));
        // The finished text, with the limits of the class, is now in the loader under the number
        // of the value.
        EXPECT_EQ(loader.GetStringForValue(kMedium), CKString(u"Medium (85-105 g/m\u00B2)"));

        // 90 lies in the medium class of 85 to 105 and is replaced by the weight that represents
        // it, 100. Choosing the heavy class gives 199 in the same way.
        Weight().SetValue(90);
        EXPECT_EQ(WeightValue(), 100);
        EXPECT_EQ(Option().GetValue().GetValueEnum(), kMedium);
        Option().SetValue(ValueId(Va(kHeavy)), true, false);
        EXPECT_EQ(WeightValue(), 199);
        Weight().SetValue(30);  // below every class: the defaults
        EXPECT_EQ(WeightValue(), 75);
        EXPECT_EQ(Option().GetValue().GetValueEnum(), kLight);
    }
}

TEST_F(WeightTest, ClassTextsAreMadeFromTheClassTextEachTime)
{
    EXPECT_EQ(MediaWeightHandler::ClassDisplayText(Va(kLight), 52, 84), CKString(u"Light (52-84 g/m\u00B2)"));
    // The second call must start from the class text again; working on the result of the first
    // would leave 52-84 in place.
    EXPECT_EQ(MediaWeightHandler::ClassDisplayText(Va(kLight), 60, 90), CKString(u"Light (60-90 g/m\u00B2)"));
    // Outside text is substituted, never formatted.
    EXPECT_EQ(HandlerSupport::SubstituteArguments(CKString(u"%n%x %1 %%s %s %ld %9"), {CKString(u"a"), CKString(u"b")}),
              CKString(u"%n%x a %s a b "));
    EXPECT_EQ(HandlerSupport::SubstituteArguments(TextResourceLoader::LoadStringW(1687), {CKString(u"90")}),
              CKString(u"90 g/m\u00B2"));
}

TEST_F(WeightTest, ATrueRangeMakesTheOptionUserDefinable)
{
    PopulateFor(u"ABC", false, true);
    std::vector<RangeOfInteger> ranges;
    Caps().GetListOfRanges(Path({kMediaCol, kWeight}), ranges, nullptr);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(OptionsOf(Caps(), Path({kMediaCol, kOption})).size(), 2u);  // the single-value ranges only
    EXPECT_TRUE(Caps().IsFeatureUserDefinable(Path({kMediaCol}), FeatureId(Fe(kOption)), true));
    // 157 is not an offered weight but lies in 60 to 300, so the option takes a value named after
    // it.
    Weight().SetValue(157);
    EXPECT_EQ(Option().GetValue().GetValueName(), CKString(u"157"));
}

TEST_F(WeightTest, WithThePackInstalledEachWeightHasItsOwnValue)
{
    PopulateFor(u"JID", true);
    EXPECT_FALSE(handler.IsWeightClassMode());
    // In class mode JID would turn 90 into 100; with the pack the weight stays as it was set.
    Weight().SetValue(90);
    EXPECT_EQ(Option().GetValue().GetValueName(), CKString(u"90"));
    EXPECT_EQ(WeightValue(), 90);
}

}  // namespace
