// The capabilities transformer: a context takes the nearest ancestor's
// lists, the contexts of supported collections are populated in the same
// run, a complete tree is left alone. A capability import through the
// framework reports per feature (22007) and per context (22010).

#include <gtest/gtest.h>

#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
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

TEST_F(Transformer, ACapabilityImportReportsBothFamiliesOfChangeKinds)
{
    Support(FeatureIdWithContext(), {F(u"booklet-making")});
    ChangeRecorder recorder;
    model.changes.RegisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                   SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                   FeatureChangeId(), 0);
    // booklet-making supports booklet-fold-type: a list of one feature option.
    AttributeBytesRawList items;
    items.AddAttributeBytes(AttributeBytes(
        std::make_unique<AttributeBytesListOfValuesItemId>(0),
        AttributeBytesOptionValue(AttributeBytesFeatureId(F(u"booklet-fold-type").GetFeatureEnum()), true)));
    AttributeBytesRawList records;
    records.AddAttributeBytes(AttributeBytes(
        std::make_unique<AttributeBytesCapabilityId>(F(u"booklet-making").GetFeatureEnum(),
                                                     static_cast<uint16_t>(CAPTYPE_SUPPORTED_FEATURES)),
        AttributeBytesListValue(AttributeBytesListValue::kKindOfListValues, items, true)));
    AttributeBytesListTranslator translator(
        std::make_unique<AllFeaturesAttributeFilter>(&caps, IOECONTEXT_INCLUSIVE, AttributeFilter::E_INCLUDE_UNSPECIFIED),
        model.Capabilities());
    translator.ImportSettings(records, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                              AttributeTranslator::E_ACTION_ADD);
    EXPECT_EQ(SupportedAt(Ctx({u"booklet-making"})), (std::vector<int32_t>{F(u"booklet-fold-type").GetFeatureEnum()}));
    bool perFeature = false;  // 22007 from the list-of-features notifier
    bool perContext = false;  // 22010 from the value change of the 24004 capability
    for (const auto& seen : recorder.seen) {
        perFeature = perFeature || seen.change == FEAT_CHANGE_SUPPORTED_CHANGED;
        perContext = perContext || seen.change == FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED;
    }
    EXPECT_TRUE(perFeature);
    EXPECT_TRUE(perContext);
    model.changes.UnregisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                     SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                     FeatureChangeId(), 0);
}
