// Media name, coating, clearing of the media description and imported
// tickets, on a real model through the store and the notification road.

#include <gtest/gtest.h>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/handlers/ClearMediaNameIfMediaColAttributeChangedHandler.h"
#include "modellib/datamodel/handlers/KpifImportedMediaColHandler.h"
#include "modellib/datamodel/handlers/MediaCoatingChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"
#include "test_coh_model.h"

using namespace coh_test;

namespace {

const FeatureIdWithContext kMediaCol = Path({FEATURE_MEDIA_COL});
const FeatureIdWithContext kMedia = Path({FEATURE_MEDIA});
const FeatureIdWithContext kByName = Path({FEATURE_KDRV_USE_MEDIA_BY_NAME});
const FeatureIdWithContext kName = Path({FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME});
FeatureIdWithContext Coat(int feature) { return Path({FEATURE_MEDIA_COL, feature}); }

class CohMediaAttributes : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
    DeviceSource device;
};

bool ByName(Model& m)
{
    bool value = false;
    m.Fs().GetBooleanFeature(kByName).GetValue(value);
    return value;
}

TEST_F(CohMediaAttributes, MediaAndMediaColInOneBundleChooseByName)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaNameChangedSettingsHandler()};
    });
    FeatureServices& fs = m.Fs();
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_TYPE)).SetValue(Val(FEATURE_MEDIA_TYPE, u"cardstock"), true, false);
    ASSERT_TRUE(m.Specified(kMediaCol));

    // Both change in one bundle: the "media" rule runs first and makes the
    // collection unspecified, so the "media-col" rule does not switch back.
    fs.BeginMassSet();
    fs.GetOptionFeature(kMedia).SetValue(device.mediaB, true, false);
    fs.GetListOfFeatures(kMediaCol).SetIsSpecified(true, false);
    fs.EndMassSet();
    EXPECT_TRUE(ByName(m));
    EXPECT_FALSE(m.Specified(kMediaCol));
    EXPECT_TRUE(m.Specified(kMedia));
    EXPECT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaB);

    // Choosing by collection again: the media name goes.
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_TYPE)).SetValue(Val(FEATURE_MEDIA_TYPE, u"stationery"), true, false);
    fs.GetListOfFeatures(kMediaCol).SetIsSpecified(true, false);
    EXPECT_FALSE(ByName(m));
    EXPECT_FALSE(m.Specified(kMedia));
    EXPECT_TRUE(m.Specified(kMediaCol));
}

// A name changed alone is written to the media when choosing by name, else
// to the key; a name the target already holds is left as it is.
TEST_F(CohMediaAttributes, ANameChangedAloneFollowsIntoTheChosenTarget)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaNameChangedSettingsHandler()};
    });
    FeatureServices& fs = m.Fs();
    const FeatureIdWithContext key = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY});
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    ASSERT_TRUE(ByName(m));
    ASSERT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaA);

    // By name: the media follows the name, the key stays as it was.
    fs.GetOptionFeature(kName).SetValue(device.mediaB, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kMedia).GetValue(), device.mediaB);
    EXPECT_FALSE(m.Specified(key));
    // The media already holds the name: nothing moves.
    fs.GetOptionFeature(kName).SetValue(device.mediaB, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kMedia).GetValue(), device.mediaB);
    EXPECT_TRUE(ByName(m));

    // By collection: the key follows the name, the media stays unspecified.
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_TYPE)).SetValue(Val(FEATURE_MEDIA_TYPE, u"cardstock"), true, false);
    fs.GetListOfFeatures(kMediaCol).SetIsSpecified(true, false);
    ASSERT_FALSE(ByName(m));
    ASSERT_FALSE(m.Specified(kMedia));
    fs.GetOptionFeature(kName).SetValue(device.keyA, true, false);
    EXPECT_EQ(fs.GetOptionFeature(key).GetValue(), device.keyA);
    EXPECT_FALSE(m.Specified(kMedia));
}

// The handler keeps references into its model's feature services: given a
// second model, it works on that one (the first may be gone).
TEST_F(CohMediaAttributes, AHandlerMovedToANewModelWritesThere)
{
    const std::shared_ptr<DataSource> handler = CreateMediaNameChangedSettingsHandler();
    auto make = [&handler](ApplicationFeatureServicesBase*) { return std::vector<std::shared_ptr<DataSource>>{handler}; };
    {
        Model first(device, make);
        first.Fs().GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
        ASSERT_EQ(first.Fs().GetOptionFeature(kName).GetValue(), device.mediaA);
    }
    Model second(device, make);
    second.Fs().GetOptionFeature(kMedia).SetValue(device.mediaB, true, false);
    EXPECT_EQ(second.Fs().GetOptionFeature(kName).GetValue(), device.mediaB);
    EXPECT_TRUE(ByName(second));
}

TEST_F(CohMediaAttributes, CoatingFeaturesFollowEachOther)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaCoatingChangedSettingsHandler()};
    });
    const FeatureIdWithContext sides = Coat(FEATURE_KDRV_MEDIA_SIDES_COATED), coating = Coat(FEATURE_KDRV_MEDIA_COATING),
                               front = Coat(FEATURE_MEDIA_FRONT_COATING), back = Coat(FEATURE_MEDIA_BACK_COATING);
    struct Case {
        FeatureIdWithContext path;
        const char16_t* value;
        const char* sides;
        const char* coating;
        const char* front;
        const char* back;
    };
    const Case cases[] = {
        // An unspecified coating becomes glossy first.
        {sides, u"one-sided", "one-sided", "glossy", "glossy", "none"},
        {sides, u"two-sided", "two-sided", "glossy", "glossy", "glossy"},
        // Front "none" is uncoated whatever the back holds (and uncoated
        // then clears the back as well).
        {front, u"none", "uncoated", "glossy", "none", "none"},
        {sides, u"uncoated", "uncoated", "glossy", "none", "none"},
        {front, u"glossy", "one-sided", "glossy", "glossy", "none"},
        {back, u"glossy", "two-sided", "glossy", "glossy", "glossy"},
    };
    for (const Case& c : cases) {
        m.Set(c.path, c.value);
        EXPECT_EQ(c.sides, m.Option(sides)) << CKString(c.value).ToUtf8();
        EXPECT_EQ(c.coating, m.Option(coating)) << CKString(c.value).ToUtf8();
        EXPECT_EQ(c.front, m.Option(front)) << CKString(c.value).ToUtf8();
        EXPECT_EQ(c.back, m.Option(back)) << CKString(c.value).ToUtf8();
    }
}

TEST_F(CohMediaAttributes, WithoutGlossyCardstockFrontCoatingAloneCausesNoWork)
{
    device.glossyCardstock = false;
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaCoatingChangedSettingsHandler()};
    });
    m.Set(Coat(FEATURE_MEDIA_FRONT_COATING), u"none");
    EXPECT_FALSE(m.Specified(Coat(FEATURE_KDRV_MEDIA_SIDES_COATED)));
    // The other coating features are still followed.
    m.Set(Coat(FEATURE_KDRV_MEDIA_SIDES_COATED), u"uncoated");
    EXPECT_EQ("none", m.Option(Coat(FEATURE_MEDIA_BACK_COATING)));
}

TEST_F(CohMediaAttributes, HandChangedAttributeClearsTheDescriptionOutsideEffectiveAndEditing)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateClearMediaNameIfMediaColAttributeChangedHandler()};
    });
    FeatureServices& fs = m.Fs();
    struct Case {
        FeatureIdWithContext context;
        bool clears;
    };
    const Case cases[] = {
        {FeatureIdWithContext(), true},
        {Path({FEATURE_COVER_FRONT}), true},
        {Path({FEATURE_COVER_FRONT, FEATURE_KDRV_EFFECTIVE_COL}), false},
        {Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL}), false},
    };
    // The job has a front cover (the covers keep their collections in step
    // with the cover option: without one the front cover is switched off).
    fs.GetOptionFeature(Path({FEATURE_KDRV_COVER_OPTIONS}))
        .SetValue(Val(FEATURE_KDRV_COVER_OPTIONS, u"cover-front-only"), true, false);
    for (const Case& c : cases) {
        const FeatureIdWithContext descriptionPath = Under(c.context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_DESCRIPTION});
        const FeatureIdWithContext namePath = Under(c.context, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME});
        fs.BeginMassSet();
        fs.GetOptionFeature(namePath).SetValue(device.mediaA, true, false);
        fs.GetOptionFeature(descriptionPath).SetValue(device.mediaA, true, false);
        fs.EndMassSet();
        fs.GetOptionFeature(Under(c.context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}))
            .SetValue(Val(FEATURE_MEDIA_COLOR, u"white"), true, false);
        EXPECT_EQ(c.clears, m.Option(descriptionPath) == "unspecified") << m.Option(descriptionPath);
    }
    // A media name that is itself specified keeps the description.
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_DESCRIPTION)).SetValue(device.mediaA, true, false);
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_COLOR)).SetValue(Val(FEATURE_MEDIA_COLOR, u"blue"), true, false);
    EXPECT_NE("unspecified", m.Option(Coat(FEATURE_MEDIA_DESCRIPTION)));
}

TEST_F(CohMediaAttributes, ImportedMediaNameChoosesByNameOnlyDuringTheImport)
{
    std::shared_ptr<KpifImportedMediaColHandler> handler = CreateKpifImportedMediaColHandler();
    Model m(device, [&](ApplicationFeatureServicesBase*) { return std::vector<std::shared_ptr<DataSource>>{handler}; });
    FeatureServices& fs = m.Fs();
    auto touchCollection = [&] {
        fs.GetOptionFeature(Coat(FEATURE_MEDIA_TYPE)).SetValue(Val(FEATURE_MEDIA_TYPE, u"cardstock"), true, false);
        fs.GetListOfFeatures(kMediaCol).SetIsSpecified(true, false);
        fs.GetBooleanFeature(kByName).SetValue(false);
    };

    // Outside an import nothing happens.
    touchCollection();
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    EXPECT_FALSE(ByName(m));
    EXPECT_TRUE(m.Specified(kMediaCol));

    fs.ProcessEvent(EventNotification(EventId(EVENT_PRE_IMPORT_KPIF)));
    fs.ProcessEvent(EventNotification(EventId(EVENT_PRE_IMPORT_KPIF)));
    EXPECT_TRUE(handler->IsFollowingMedia());
    fs.GetOptionFeature(kMedia).SetValue(device.mediaB, true, false);
    EXPECT_TRUE(ByName(m));
    EXPECT_FALSE(m.Specified(kMediaCol));

    // The post-import event (also sent after a failed import) ends it.
    fs.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_KPIF)));
    EXPECT_FALSE(handler->IsFollowingMedia());
    touchCollection();
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    EXPECT_FALSE(ByName(m));
    EXPECT_TRUE(m.Specified(kMediaCol));
}

// The handler keeps its support answers while the capabilities stand: the
// media made unsupported between two changes is seen by the next one (no
// name written for it), and so is its return.
TEST_F(CohMediaAttributes, SupportAnswersFollowTheCapabilities)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaNameChangedSettingsHandler()};
    });
    FeatureServices& fs = m.Fs();
    ICapabilitiesIntegrator& caps = m.model->GetCapabilitiesRef();
    auto rootList = [&](bool withMedia) {
        std::vector<FeatureId> root;
        for (int f : {FEATURE_MEDIA_COL, FEATURE_MEDIA, FEATURE_KDRV_USE_MEDIA_BY_NAME,
                      FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME, FEATURE_KDRV_EFFECTIVE_COL})
            if (withMedia || f != FEATURE_MEDIA)
                root.push_back(Feat(f));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, false);
    };
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    ASSERT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaA);
    fs.GetOptionFeature(kMedia).SetValue(device.mediaB, true, false);
    ASSERT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaB);

    // Without the media the name is not written.
    rootList(false);
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaB);

    // Supported again: the name follows again.
    rootList(true);
    fs.GetOptionFeature(kMedia).SetValue(device.mediaB, true, false);
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kName).GetValue(), device.mediaA);
}

TEST_F(CohMediaAttributes, MediaKeyAndCombinedNameFollowEachOther)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateMediaNameChangedSettingsHandler()};
    });
    FeatureServices& fs = m.Fs();
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_TYPE)).SetValue(Val(FEATURE_MEDIA_TYPE, u"cardstock"), true, false);
    fs.GetBooleanFeature(kByName).SetValue(false);
    ASSERT_TRUE(m.Specified(kMediaCol));
    // Described by its collection: the key is the combined name.
    fs.GetOptionFeature(Coat(FEATURE_MEDIA_KEY)).SetValue(device.keyA, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kName).GetValue(), device.keyA);
    // Described by name: a new combined name becomes the media name.
    fs.GetOptionFeature(kMedia).SetValue(device.mediaA, true, false);
    ASSERT_TRUE(ByName(m));
    fs.GetOptionFeature(kName).SetValue(device.mediaB, true, false);
    EXPECT_EQ(fs.GetOptionFeature(kMedia).GetValue(), device.mediaB);
}

}  // namespace
