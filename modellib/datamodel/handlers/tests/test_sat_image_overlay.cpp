// The image overlay chosen by name: copied into the overlay collection with
// its stored type, the tray and media reset, and cleared by a later tray.

#include <gtest/gtest.h>

#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/ImageOverlayHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"

using namespace sat;

namespace {

constexpr int kMediaType = 175, kInputTray = 193, kMediaCol = 210, kOverlay = 446, kSaveName = 448,
              kMergeMethod = 450, kDatabase = 451, kUiName = 452, kEffectiveCol = 477;
constexpr int kAutomatic = 7165, kBlend = 8190;

class ImageOverlayTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        device.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            SupportAtRoot(caps, {kOverlay, kDatabase, kUiName, kMediaCol, kEffectiveCol});
            logo = caps.GetOrCreateValue(FeatureId(Fe(kSaveName)), CKString(u"Logo"), VALUE_ANY, nullptr);
            seal = caps.GetOrCreateValue(FeatureId(Fe(kSaveName)), CKString(u"Seal"), VALUE_ANY, nullptr);
            // The stored names are values of both name features.
            ValueId::ShareValuesBetweenTheseFeatures(FeatureId(Fe(kSaveName)), FeatureId(Fe(kUiName)));
        };
        device.update = [this](FeatureServices& services) {
            const ListOfValuesRef database = services.GetListOfValues(Path({kDatabase}));
            for (const ValueId& name : {seal, logo}) {
                const ListOfFeaturesRef item = database.CreateListOfFeatures();
                item.GetOptionFeature(Path({kOverlay, kSaveName})).SetValue(name, true, false);
            }
            services.GetOptionFeature(Path({kMediaCol, kInputTray})).SetValue(ValueId(Va(kAutomatic)), true, false);
        };
        Populate({&handler});
    }
    ValueId logo, seal;
    ImageOverlayHandler handler;
};

TEST_F(ImageOverlayTest, ChoosingAnOverlayFillsTheCollectionAndResetsTrayAndMedia)
{
    const OptionFeatureRef tray = Services().GetOptionFeature(Path({kMediaCol, kInputTray}));
    const OptionFeatureRef media = Services().GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType}));
    const OptionFeatureRef ui = Services().GetOptionFeature(Path({kUiName}));

    ui.SetValue(ValueId(VALUE_UNSPECIFIED), true, false);  // "unspecified" changes nothing
    EXPECT_FALSE(Services().GetListOfFeatures(Path({kOverlay})).IsSpecified());

    Services().GetListOfFeatures(Path({kOverlay})).SetIsSpecified(true, false);
    Services().GetOptionFeature(Path({kOverlay, kSaveName})).SetValue(logo, true, false);
    EXPECT_EQ(Services().GetOptionFeature(Path({kOverlay, kSaveName})).GetValue().GetValueEnum(), logo.GetValueEnum());
    // The collection's name is mirrored one level up (the same name as a value of the UI feature).
    EXPECT_EQ(ui.GetValue().GetValueEnum(), logo.GetValueEnum());

    ui.SetValue(logo, true, false);
    EXPECT_TRUE(Services().GetListOfFeatures(Path({kOverlay})).IsSpecified());
    EXPECT_EQ(Services().GetOptionFeature(Path({kOverlay, kMergeMethod})).GetValue().GetValueEnum(), kBlend);
    EXPECT_EQ(tray.GetValue().GetValueEnum(), kAutomatic);
    EXPECT_TRUE(media.GetValue().IsWildcard());

    // A tray other than automatic clears the choice.
    tray.SetValue(ValueId(Va(7153)), true, false);
    EXPECT_TRUE(ui.GetValue().IsWildcard());
    EXPECT_FALSE(Services().GetListOfFeatures(Path({kOverlay})).IsSpecified());
}

}  // namespace
