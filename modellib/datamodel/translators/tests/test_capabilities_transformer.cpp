// The capabilities transformer: a context takes the nearest ancestor's
// lists, the contexts of supported collections are populated in the same
// run, a complete tree is left alone.

#include <gtest/gtest.h>

#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/CapabilitiesTransformer.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

class Transformer : public ::testing::Test {
protected:
    CapsModel model;
    CapabilitiesManager& caps = model.caps;

    void Support(const FeatureIdWithContext& collection, std::vector<FeatureId> members)
    {
        caps.AddListOfFeaturesSupportedCapability(collection, members, true);
    }
    // The context's own list, without inheritance.
    std::vector<int32_t> SupportedAt(const FeatureIdWithContext& context)
    {
        std::vector<FeatureId> features;
        caps.GetSupportedFeaturesReference(context, nullptr, nullptr, false, false, false).GetVectorOfFeatures(features);
        return Numbers(features);
    }
};

} // namespace

TEST_F(Transformer, NestedContextsCopyFromTheNearestAncestor)
{
    Support(FeatureIdWithContext(), {F(u"media-col"), F(u"booklet-making")});
    Support(Ctx({u"booklet-making"}), {F(u"booklet-fold-type")});
    Support(Ctx({u"media-col"}), {F(u"booklet-making")});
    const FeatureIdWithContext nested = Ctx({u"media-col", u"booklet-making"});
    ASSERT_TRUE(SupportedAt(nested).empty());

    ChangeRecorder recorder;
    model.changes.RegisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                   SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                   FeatureChangeId(), 0);
    CapabilitiesTransformer transformer(caps, model.Capabilities());
    transformer.FullyPopulateCapabilities();
    EXPECT_EQ(SupportedAt(nested), (std::vector<int32_t>{F(u"booklet-fold-type").GetFeatureEnum()}));
    EXPECT_GE(transformer.GetLastCopiedCount(), 1u);
    bool changed = false;
    for (const auto& seen : recorder.seen)
        changed = changed || seen.change == FEAT_CHANGE_VALUE_CHANGED;
    EXPECT_TRUE(changed);

    // A second run finds everything in place.
    CapabilitiesTransformer again(caps, model.Capabilities());
    again.FullyPopulateCapabilities();
    EXPECT_EQ(again.GetLastCopiedCount(), 0u);
    model.changes.UnregisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                     SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                     FeatureChangeId(), 0);
}
