// The resolution and its option in step: capabilities (support, values,
// run-time values for unknown resolutions) and settings both ways.

#include <gtest/gtest.h>

#include <algorithm>

#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/ResolutionHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"

using namespace sat;

namespace {

constexpr int kResolution = 94, kOption = 470;

// Fixture whose handler stays reachable by the tests, because they ask it for the option value of
// a resolution instead of hard-coding generated ids.
class ResolutionTest : public ModelFixture {
protected:
    void PopulateWith(std::vector<Resolution> resolutions)
    {
        // Captured by value, since the callback is stored in the device and runs after this
        // statement, when a reference to the parameter could dangle.
        device.integrate = [resolutions](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // The option is removed first, so that support for it seen later can only have come
            // from the handler.
            caps.RemoveFeatureCapability(Path({kOption}));
            SupportAtRoot(caps, {kResolution});
            // An empty list adds no value capability at all: the resolution is then supported but
            // has no values.
            if (!resolutions.empty())
                caps.AddResolutionsCapability(Path({kResolution}), resolutions, false);
        };
        Populate({&handler});
    }
    ResolutionHandler handler;
};

TEST_F(ResolutionTest, NamesAndDisplayTextsOfResolutions)
{
    // The name holds all three numbers, the display text only the first two. Resolutions that
    // differ just in the third therefore look alike on display but keep distinct names.
    EXPECT_EQ(ResolutionHandler::OptionNameOf(Resolution(600, 600, 3)), CKString(u"600 x 600 x 3"));
    EXPECT_EQ(ResolutionHandler::OptionDisplayOf(Resolution(1200, 600, 4)), CKString(u"1200 x 600"));
    EXPECT_EQ(ResolutionHandler::OptionNameOf(Resolution(-7, 2147483647, 3)), CKString(u"-7 x 2147483647 x 3"));
}

TEST_F(ResolutionTest, DeviceResolutionsBecomeOptionValues)
{
    PopulateWith({Resolution(600, 600, 3), Resolution(333, 444, 3)});
    EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({kOption})));
    const std::vector<int> options = OptionsOf(Caps(), Path({kOption}));
    ASSERT_EQ(options.size(), 2u);
    // 600 x 600 x 3 has a fixed option value, 5023; 333 x 444 x 3 has none, so a value is
    // generated at run time for it.
    EXPECT_EQ(options[0], 5023);
    const ValueId made(Va(options[1]));
    EXPECT_TRUE(made.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(made.GetValueName(), CKString(u"333 x 444 x 3"));
    EXPECT_EQ(made.GetDisplayString(), CKString(u"333 x 444"));
    // Asking again returns the value already offered in the capabilities, so a generated id can be
    // used to set the option.
    EXPECT_EQ(handler.GetOptionValueForResolution(Resolution(333, 444, 3)), made);
}

TEST_F(ResolutionTest, ARequiredResolutionMakesTheOptionRequired)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kResolution});
        // Only the resolution is declared as required; the option has to be made required by the
        // handler.
        caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(Fe(kResolution)), true);
    };
    Populate({&handler});
    std::vector<FeatureId> required;
    Caps().GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(required);
    // Searched for rather than compared as a list, so other required features do not matter.
    EXPECT_NE(std::find(required.begin(), required.end(), FeatureId(Fe(kOption))), required.end());
}

TEST_F(ResolutionTest, NoDeviceResolutionsLeaveNoOptions)
{
    PopulateWith({});
    EXPECT_TRUE(OptionsOf(Caps(), Path({kOption})).empty());
}

TEST_F(ResolutionTest, OptionSupportFollowsTheResolution)
{
    // A device that takes the resolution away again: the option goes with it.
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // The option is declared outright, so its absence at the end shows that support is
        // actively withdrawn and was not merely never added.
        SupportAtRoot(caps, {kOption, kResolution});
        caps.RemoveFeatureCapability(Path({kResolution}));
    };
    Populate({&handler});
    EXPECT_FALSE(HandlerSupport::IsPathSupported(Caps(), Path({kResolution})));
    EXPECT_FALSE(HandlerSupport::IsPathSupported(Caps(), Path({kOption})));
}

TEST_F(ResolutionTest, CurrentSettingsFollowEachOther)
{
    PopulateWith({Resolution(600, 600, 3), Resolution(1200, 1200, 3)});
    const ResolutionFeatureRef resolution = Services().GetResolutionFeature(Path({kResolution}));
    const OptionFeatureRef option = Services().GetOptionFeature(Path({kOption}));

    resolution.SetValue(Resolution(600, 600, 3));
    EXPECT_EQ(option.GetValue().GetValueEnum(), 5023);

    // The opposite direction: setting the option writes the matching resolution. Its id comes from
    // the handler, not from a constant.
    option.SetValue(handler.GetOptionValueForResolution(Resolution(1200, 1200, 3)), true, false);
    Resolution read;
    ASSERT_TRUE(resolution.GetValue(read));
    EXPECT_EQ(read, Resolution(1200, 1200, 3));

    resolution.SetIsSpecified(false, false);
    EXPECT_FALSE(option.IsSpecified());

    // Both were left unspecified by the step above, so a value is set again; without it the next
    // check would hold trivially.
    resolution.SetValue(Resolution(600, 600, 3));
    option.SetIsSpecified(false, false);
    EXPECT_FALSE(resolution.IsSpecified());

    // Both in one bundle: the resolution wins.
    {
        // The two values conflict, 1200 x 1200 for the option against 600 x 600 for the
        // resolution. Both are read after the scope has closed, when the option is back at 5023.
        ScopedMassSet mass(Services());
        option.SetValue(handler.GetOptionValueForResolution(Resolution(1200, 1200, 3)), true, false);
        resolution.SetValue(Resolution(600, 600, 3));
    }
    EXPECT_EQ(option.GetValue().GetValueEnum(), 5023);
    ASSERT_TRUE(resolution.GetValue(read));
    EXPECT_EQ(read, Resolution(600, 600, 3));
}

}  // namespace
