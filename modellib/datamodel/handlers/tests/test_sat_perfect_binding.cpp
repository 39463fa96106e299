// Perfect binding: the trim-size features offered with the finished-size
// collection, and the trim size copied into the finished width and height.

#include <gtest/gtest.h>

#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/PerfectBindingHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"

using namespace sat;

namespace {

// Feature ids, written as plain ints so that a test can chain them into a path: 209, 984, 988, 990
// is the trim width below the finished size. 992 and 997 to 1000 are looked up at the root
// instead.
constexpr int kFinishings = 209, kPerfectBinding = 984, kTrimControl = 986, kFinishedSize = 988, kTrimWidth = 990,
              kTrimHeight = 991, kTrimSizeCol = 992, kUiWidth = 997, kUiHeight = 998, kTrimSizeCustom = 999,
              kUnits = 1000;
// Option value ids: the first three are values of the trim control 986, the last two are page
// sizes.
constexpr int kFace = 10316, kNone = 10315, kFullBleed = 10317, kLetter = 6430, kA4 = 6436;

Dimension Mm(double mm) { return Dimension(mm, Dimension::UNITS_MMS); }

// Fixture with a device that offers perfect binding with two page sizes, a width and a height
// range and three trim controls. The handler under test is the only one populated, so the
// trim-size features and the copied dimensions come from it.
class PerfectBindingTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The callback is assigned before Populate runs at the end of SetUp; the tests read the
        // capabilities only after that.
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            SupportAtRoot(caps, {kFinishings, 210});
            caps.AddListOfFeaturesSupportedCapability(Path({210}), FeatureId(Fe(168)), true);
            // These two page sizes are what the trim size list is built from: the first test
            // expects them back in this order.
            Options(caps, Path({210, 168}), {kLetter, kA4});
            caps.AddListOfFeaturesSupportedCapability(Path({kFinishings}), FeatureId(Fe(kPerfectBinding)), true);
            caps.AddListOfFeaturesSupportedCapability(
                Path({kFinishings, kPerfectBinding}),
                std::vector<FeatureId>{FeatureId(Fe(kTrimControl)), FeatureId(Fe(kFinishedSize))}, true);
            caps.AddListOfFeaturesSupportedCapability(
                Path({kFinishings, kPerfectBinding, kFinishedSize}),
                std::vector<FeatureId>{FeatureId(Fe(kTrimWidth)), FeatureId(Fe(kTrimHeight))}, true);
            // Both ranges admit the page sizes used here: A4 is 210 x 297 mm and Letter 215.9 x
            // 279.4 mm. The 320 mm upper end of the width also turns up as the default finished
            // width.
            caps.AddDimensionRangeCapability(Path({kFinishings, kPerfectBinding, kFinishedSize, kTrimWidth}), Mm(100),
                                             Mm(320));
            caps.AddDimensionRangeCapability(Path({kFinishings, kPerfectBinding, kFinishedSize, kTrimHeight}), Mm(100),
                                             Mm(450));
            Options(caps, Path({kFinishings, kPerfectBinding, kTrimControl}), {kNone, kFace, kFullBleed});
        };
        Populate({&handler});
    }
    FeatureIdWithContext FS(int leaf) { return Path({kFinishings, kPerfectBinding, kFinishedSize, leaf}); }
    // Declared ahead of the handler, which keeps its address: members are destroyed in reverse
    // order, so the handler goes first.
    ApplicationFeatureServicesStandIn application{&loader};
    PerfectBindingHandler handler{&application};
};

TEST_F(PerfectBindingTest, TrimSizeFeaturesAreOfferedWithTheFinishedSize)
{
    // The device callback declares none of these five, so their support at the root has to come
    // from the handler.
    for (int f : {kTrimSizeCol, kUiWidth, kUiHeight, kUnits, kTrimSizeCustom})
        EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({f}))) << f;
    // The device's two page sizes come first, in device order, and one further value, 10322, is
    // appended.
    EXPECT_EQ(OptionsOf(Caps(), Path({kTrimSizeCustom})), (std::vector<int>{kLetter, kA4, 10322}));
    Dimension width, height;
    ASSERT_TRUE(model->GetDefaultSettings().GetDimensionFeature(Path({kUiWidth})).GetValue(width));
    ASSERT_TRUE(model->GetDefaultSettings().GetDimensionFeature(Path({kUiHeight})).GetValue(height));
    // The two defaults have different sources: 320 mm is the top of the width range, while 279.4
    // mm is 11 inches, Letter's height, and not the 450 mm top of the height range.
    EXPECT_EQ(width, Mm(320));
    EXPECT_EQ(height, Mm(279.4));
}

TEST_F(PerfectBindingTest, AStandardTrimSizeFillsTheFinishedSizeByTrimControl)
{
    const DimensionFeatureRef width = Services().GetDimensionFeature(FS(kTrimWidth));
    const DimensionFeatureRef height = Services().GetDimensionFeature(FS(kTrimHeight));
    const OptionFeatureRef control = Services().GetOptionFeature(Path({kFinishings, kPerfectBinding, kTrimControl}));
    // The trim control is set before the size, because it decides which of the two dimensions are
    // filled; with full bleed both are.
    control.SetValue(ValueId(Va(kFullBleed)), true, false);
    Services().GetOptionFeature(Path({kTrimSizeCol, kTrimSizeCustom})).SetValue(ValueId(Va(kA4)), true, false);
    Dimension w, h;
    ASSERT_TRUE(width.GetValue(w));
    ASSERT_TRUE(height.GetValue(h));
    // The 0.5 mm tolerance lets the page size be stored in another unit or rounded.
    EXPECT_TRUE(Dimension::IsEquivalent(w, Mm(210), Dimension::UNITS_MMS, 0.5));
    EXPECT_TRUE(Dimension::IsEquivalent(h, Mm(297), Dimension::UNITS_MMS, 0.5));

    // Changing the control alone is enough to rework the dimensions, the trim size staying A4:
    // with face trim the width keeps a value and the height loses its own.
    control.SetValue(ValueId(Va(kFace)), true, false);
    EXPECT_TRUE(width.IsSpecified());
    EXPECT_FALSE(height.IsSpecified());

    // Without trimming neither dimension is specified, so the width that survived the previous
    // step goes too.
    control.SetValue(ValueId(Va(kNone)), true, false);
    EXPECT_FALSE(width.IsSpecified());
    EXPECT_FALSE(height.IsSpecified());
}

TEST_F(PerfectBindingTest, FinishedDimensionsSelectTheTrimSize)
{
    const OptionFeatureRef trim = Services().GetOptionFeature(Path({kTrimSizeCol, kTrimSizeCustom}));
    // Letter's dimensions with trim control unspecified: Letter.
    {
        // Width and height are set as one bundle, since neither identifies a page size alone. The
        // inner scope ends the bundle before the trim size is read.
        ScopedMassSet mass(Services());
        Services().GetDimensionFeature(FS(kTrimWidth)).SetValue(Dimension(8.5, Dimension::UNITS_INCHES));
        Services().GetDimensionFeature(FS(kTrimHeight)).SetValue(Dimension(11, Dimension::UNITS_INCHES));
    }
    EXPECT_EQ(trim.GetValue().GetValueEnum(), kLetter);
    // Dimensions of no page size at all change nothing.
    Services().GetDimensionFeature(FS(kTrimWidth)).SetValue(Mm(123.4));
    // 123.4 mm lies within the 100 to 320 mm range, so it is a legal width; with the 279.4 mm
    // height it matches no page size, and the earlier choice stays.
    EXPECT_EQ(trim.GetValue().GetValueEnum(), kLetter);
}

}  // namespace
