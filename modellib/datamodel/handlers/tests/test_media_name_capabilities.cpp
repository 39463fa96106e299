// The media-name capabilities handler on a small real model: the by-name
// features beside every collection that supports media, the origin values,
// the supplemental default, nothing in the output collection, and removal
// when media stops being supported in a context parent.

#include <gtest/gtest.h>

#include "media_test_model.h"
#include "modellib/datamodel/handlers/MediaNameCapabilitiesHandler.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

class MediaNameCapabilitiesTest : public ::testing::Test {
protected:
    // Has to be called first in a test that uses the model: until then the pointer is null and
    // Supported() would dereference it.
    void Build()
    {
        // The device gets only a pointer to the handler, which stays a member of the fixture.
        device.adds = {&handler};
        // Media becomes supported at the root, in 197 and in 477. The first two should gain the
        // by-name features, while 477 is there to show that the output collection does not.
        device.more = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            caps.AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(),
                std::vector<FeatureId>{FeatureId(FEATURE_MEDIA), FeatureId(FEATURE_COVER_FRONT)}, true);
            caps.AddListOfFeaturesSupportedCapability(
                P({197}), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA), FeatureId(FEATURE_MEDIA_COL)}, true);
            caps.AddListOfFeaturesSupportedCapability(P({477}), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA)},
                                                      true);
        };
        media = std::make_unique<MediaModel>(device);
    }
    // Asks the integrator of the live model anew at each call, so the answer reflects a capability
    // that was removed after the build.
    bool Supported(const FeatureIdWithContext& collection, int feature)
    {
        return media->model->GetCapabilitiesIntegrator()
            .GetSupportedFeatures(collection, false)
            .IsFeatureIdInAnySet(FeatureId(static_cast<tagFeatureEnum>(feature)));
    }

    plat::ScopedKovraRoot root;
    DeviceSource device;
    MediaNameCapabilitiesHandler handler;
    // Declared last and so destroyed first, while the handler, the device and the root that it was
    // built on still exist.
    std::unique_ptr<MediaModel> media;
};

}  // namespace

TEST_F(MediaNameCapabilitiesTest, ByNameFeaturesJoinEveryCollectionWithMedia)
{
    Build();
    for (const FeatureIdWithContext& collection : {FeatureIdWithContext(), P({197})}) {
        for (int feature : {572, 573, 579})
            EXPECT_TRUE(Supported(collection, feature)) << feature;
        std::vector<ValueId> origins;
        media->model->GetCapabilitiesIntegrator().GetOptions(MediaModel::Under(collection, 579), origins);
        // Compared as a whole: exactly these two origins, in this order, and no duplicates from
        // handling several collections.
        EXPECT_EQ((std::vector<ValueId>{V(8710), V(8711)}), origins);
    }
    for (int feature : {572, 573, 579})
        EXPECT_FALSE(Supported(P({477}), feature)) << feature;
    // Starts as true so that the expected false has to come from the supplemental defaults.
    bool byName = true;
    ASSERT_TRUE(media->model->GetSupplementalDefaultSettings().GetBooleanFeature(P({572})).GetValue(byName));
    EXPECT_FALSE(byName);
}

TEST_F(MediaNameCapabilitiesTest, MediaGoneFromAContextParentRemovesTheByNameFeatures)
{
    Build();
    // A precondition of the test: the removal is followed up in context parents, so 197 has to
    // count as one.
    ASSERT_TRUE(MediaNameCapabilitiesHandler::IsFeatureIdAContextParent(P({197})));
    ICapabilitiesIntegrator& caps = media->model->GetCapabilitiesIntegrator();
    caps.RemoveFeatureCapability(P({197, 162}));
    // The removal only queues a change; the handler takes away its features when that change is
    // delivered. The checks have to come after this call.
    media->Services().NotifyObservers();
    // Makes sure that media itself is gone, so the missing by-name features below are a
    // consequence of it.
    EXPECT_FALSE(Supported(P({197}), 162));
    for (int feature : {572, 573, 579})
        EXPECT_FALSE(Supported(P({197}), feature)) << feature;
    // The root keeps them.
    EXPECT_TRUE(Supported(FeatureIdWithContext(), 573));
}

// Works on paths alone and needs no model. Media, the media collection and an attribute deep
// inside it all lead to the same parent: 197/162, 197/210 and 197/210/175 each give 197.
TEST(MediaNameCapabilitiesHelpers, MediaColContext)
{
    EXPECT_EQ(P({197}), MediaNameCapabilitiesHandler::GetMediaColContext(P({197, 162})));
    EXPECT_EQ(P({197}), MediaNameCapabilitiesHandler::GetMediaColContext(P({197, 210})));
    EXPECT_EQ(P({197}), MediaNameCapabilitiesHandler::GetMediaColContext(P({197, 210, 175})));
    // Both 477 and 478 count as such a collection, an ordinary parent such as 197 does not.
    EXPECT_TRUE(MediaNameCapabilitiesHandler::IsFeaturePartOfEffectiveApplicationOrFitToCollection(P({477})));
    EXPECT_TRUE(MediaNameCapabilitiesHandler::IsFeaturePartOfEffectiveApplicationOrFitToCollection(P({478})));
    EXPECT_FALSE(MediaNameCapabilitiesHandler::IsFeaturePartOfEffectiveApplicationOrFitToCollection(P({197})));
}
