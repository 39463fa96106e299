// The job's own media collection, whole lists copied into its effective
// counterpart: every media type arrives, in the job's order, and the
// effective collection is never extended again.

#include <gtest/gtest.h>

#include "modellib/datamodel/handlers/EffectiveCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveMediaTypeHandler.h"
#include "test_coh_model.h"

using namespace coh_test;

// Builds a model whose job collection offers four added media types, lets two handlers fill the
// effective collection, and compares the two option lists as a whole. The capabilities pointer is
// set by the device's lambda while the model is constructed and is used for every query after
// that. Where the other checks ask about single features, the list comparison covers content,
// number and order at once.
TEST(CohEffectiveLists, JobMediaCollectionListsReachTheEffectiveCollectionWhole)
{
    plat::ScopedKovraRoot root;
    DeviceSource device;
    ICapabilitiesIntegrator* caps = nullptr;
    device.more = [&caps](SourceDataIntegratorInterfaces& integrator) {
        caps = &integrator.GetCapabilitiesIntegrator();
        caps->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(FEATURE_MEDIA_COL), true);
        caps->AddListOfFeaturesSupportedCapability(
            Path({FEATURE_MEDIA_COL}),
            std::vector<FeatureId>{Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION), Feat(FEATURE_MEDIA_TYPE)}, true);
        caps->AddOptionsCapability(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
                                   {Val(FEATURE_MEDIA_TYPE, u"stationery"), Val(FEATURE_MEDIA_TYPE, u"transparency"),
                                    Val(FEATURE_MEDIA_TYPE, u"labels"), Val(FEATURE_MEDIA_TYPE, u"envelope")},
                                   true);
    };
    Model model(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateEffectiveCapabilitiesHandler(),
                                                        CreateEffectiveMediaTypeHandler()};
    });
    // Confirms that the lambda ran during construction, since everything below goes through this
    // pointer.
    ASSERT_NE(caps, nullptr);

    const FeatureIdWithContext effective = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL});
    EXPECT_TRUE(caps->IsSupported(Under(effective, {FEATURE_MEDIA_TYPE}), true, true));
    EXPECT_TRUE(caps->IsSupported(Under(effective, {FEATURE_KDRV_MEDIA_SIZE_OPTION}), true, true));
    // Returns the names in the order the capabilities give them. Sorting here would hide a wrong
    // order from the comparison below.
    const auto names = [&caps](const FeatureIdWithContext& feature) {
        std::vector<ValueId> values;
        caps->GetOptions(feature, values);
        std::vector<std::string> out;
        for (const ValueId& v : values)
            out.push_back(NameOf(v));
        return out;
    };
    // The device's own types beside those the test adds, in the job's order.
    const std::vector<std::string> job = names(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
    // The test adds four types, so fewer means the job's list is incomplete. Without this check
    // two empty lists would count as equal.
    ASSERT_GE(job.size(), 4u);
    EXPECT_EQ(names(Under(effective, {FEATURE_MEDIA_TYPE})), job);
    EXPECT_FALSE(caps->IsSupported(Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_KDRV_EFFECTIVE_COL}), true, true));
}
