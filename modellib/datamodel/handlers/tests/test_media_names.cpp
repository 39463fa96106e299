// The media handler's name operations on a small real model: media chosen
// by name against the media collection, the media name cleared when an
// attribute changes by hand, and imported named papers completed.

#include <gtest/gtest.h>

#include "media_test_model.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

Dimension Mm(double value) { return Dimension(value, Dimension::UNITS_MMS); }

class MediaNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs during each model build and stores the new ids in the fixture. A test that replaces
        // the model thereby gets ids that belong to the new one.
        device.more = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            caps.AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(),
                std::vector<FeatureId>{FeatureId(FEATURE_MEDIA), FeatureId(static_cast<tagFeatureEnum>(572)),
                                       FeatureId(static_cast<tagFeatureEnum>(573))},
                true);
            // Media and media name are different features, so each text gets its id from its own
            // feature; the two ids are not interchangeable.
            plain = caps.GetValueIdForStringValue(FeatureId(FEATURE_MEDIA), CKString(u"Plain Letter"));
            paperName = caps.GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(573)), CKString(u"My Paper"));
            caps.AddOptionsCapability(P({162}), {plain}, true);
        };
        media = std::make_unique<MediaModel>(device);
    }
    // Looks at the specified state only; whether a feature has a particular value is checked
    // separately.
    bool Specified(const FeatureIdWithContext& path) { return media->Services().GetFeature(path)->IsSpecified(); }

    plat::ScopedKovraRoot root;
    DeviceSource device;
    std::unique_ptr<MediaModel> media;
    ValueId plain, paperName;
};

}  // namespace

TEST_F(MediaNamesTest, ChoosingByNameAndByCollectionExcludeEachOther)
{
    MediaHandler& handler = *media->handler;
    EXPECT_TRUE(handler.IsSupportForUseMediaByNameRequired(FeatureIdWithContext()));
    // The output collection is left out: choosing by name belongs to the job side.
    EXPECT_FALSE(handler.IsSupportForUseMediaByNameRequired(P({477})));

    media->Services().GetOptionFeature(P({162})).SetValue(plain, true, false);
    // The handler is called directly with the list of changed paths, which tells it which side was
    // chosen last. The value has to be set before the call.
    handler.SynchronizeMediaNameFeatures({P({162})});
    bool byName = false;
    ASSERT_TRUE(media->Services().GetBooleanFeature(P({572})).GetValue(byName));
    EXPECT_TRUE(byName);
    EXPECT_FALSE(Specified(P({210})));
    // The output's media collection has to be cleared along with the job's, or it would still
    // describe the paper chosen before.
    EXPECT_FALSE(Specified(P({477, 210})));

    // Now the other direction. The collection was cleared above, so it has to be marked as
    // specified before it can be reported as the new choice.
    media->Services().GetFeature(P({210}))->SetIsSpecified(true, false);
    handler.SynchronizeMediaNameFeatures({P({210})});
    ASSERT_TRUE(media->Services().GetBooleanFeature(P({572})).GetValue(byName));
    EXPECT_FALSE(byName);
    // The named media gives way, while the collection that was just chosen stays.
    EXPECT_FALSE(Specified(P({162})));
    EXPECT_TRUE(Specified(P({210})));
}

TEST_F(MediaNamesTest, AnAttributeChangedByHandClearsTheMediaName)
{
    MediaHandler& handler = *media->handler;
    media->Services().GetOptionFeature(P({573})).SetValue(paperName, true, false);
    media->Services().GetOptionFeature(P({162})).SetValue(plain, true, false);
    // Reports a changed weight while the media is still specified: the name must survive, because
    // the paper is chosen by name and not by its attributes.
    handler.ClearNameIfMediaAttributesChanged({P({210, 179})});
    EXPECT_EQ("My Paper", media->Option(P({573})));  // the media itself is specified

    // Takes the media away so that the same report now concerns a paper described by its
    // attributes, whose name no longer fits.
    media->Services().GetOptionFeature(P({162})).SetIsSpecified(false, false);
    handler.ClearNameIfMediaAttributesChanged({P({210, 179})});
    EXPECT_EQ("unspecified", media->Option(P({573})));

    // The name changed together with the attribute: kept.
    media->Services().GetOptionFeature(P({573})).SetValue(paperName, true, false);
    // The name stands in the same list of changes, so it was set along with the weight and
    // describes the new state.
    handler.ClearNameIfMediaAttributesChanged({P({210, 179}), P({573})});
    EXPECT_EQ("My Paper", media->Option(P({573})));
}

TEST_F(MediaNamesTest, ImportedNamedPapersAreCompleted)
{
    // Two papers with complementary gaps: the first has size and weight but no pre-printing, the
    // second is pre-printed but has neither size nor weight. Each derived feature is thus seen
    // both filled in and left unspecified.
    ListOfValuesRef papers = media->Services().GetListOfValues(P({567}));
    ListOfFeaturesRef first = papers.CreateListOfFeatures();
    first.GetDimensionFeature(P({210, 164, 172})).SetValue(Mm(210.0));
    first.GetDimensionFeature(P({210, 164, 173})).SetValue(Mm(297.0));
    first.GetIntegerFeature(P({210, 179})).SetValue(160);
    first.GetOptionFeature(P({210, 180})).SetValue(Named(180, u"none"), true, false);
    first.GetOptionFeature(P({210, 181})).SetValue(Named(181, u"glossy"), true, false);
    ListOfFeaturesRef second = papers.CreateListOfFeatures();
    second.GetOptionFeature(P({210, 184})).SetValue(Named(184, u"pre-printed"), true, false);
    second.GetOptionFeature(P({210, 180})).SetValue(Named(180, u"glossy"), true, false);
    second.GetOptionFeature(P({210, 181})).SetValue(Named(181, u"glossy"), true, false);

    media->handler->StreamlineNamedPaperImport(true);
    // Fetched again so that the checks read the stored list as it is after the import, not through
    // the references taken before it.
    papers = media->Services().GetListOfValues(P({567}));
    ASSERT_EQ(2u, papers.GetNumItems());
    ListOfFeaturesRef a = papers.GetListOfFeatures(0u), b = papers.GetListOfFeatures(1u);
    // Found from the dimensions: 210 by 297 mm is iso-a4.
    EXPECT_EQ("iso-a4", NameOf(a.GetOptionFeature(P({477, 210, 168})).GetValue()));
    EXPECT_EQ("unspecified", NameOf(a.GetOptionFeature(P({477, 210, 175})).GetValue()));
    EXPECT_EQ("160", NameOf(a.GetOptionFeature(P({210, 483})).GetValue()));
    // The first paper has "none" in 180 and glossy in 181, which gives one-sided and "none" in
    // 444. The second has glossy in both, which gives two-sided and glossy.
    EXPECT_EQ("one-sided", NameOf(a.GetOptionFeature(P({210, 443})).GetValue()));
    EXPECT_EQ("none", NameOf(a.GetOptionFeature(P({210, 444})).GetValue()));
    // Without dimensions there is no size to look up, so the feature stays unspecified instead of
    // getting a default page.
    EXPECT_EQ("unspecified", NameOf(b.GetOptionFeature(P({477, 210, 168})).GetValue()));
    EXPECT_EQ("stationery-pre-printed", NameOf(b.GetOptionFeature(P({477, 210, 175})).GetValue()));
    EXPECT_EQ("unspecified", NameOf(b.GetOptionFeature(P({210, 483})).GetValue()));
    EXPECT_EQ("two-sided", NameOf(b.GetOptionFeature(P({210, 443})).GetValue()));
    EXPECT_EQ("glossy", NameOf(b.GetOptionFeature(P({210, 444})).GetValue()));
}

namespace {

// Counts the notifications inside a bundle and takes any other notification as one, so nothing
// that reaches it goes uncounted.
class CountingWatcher : public IObserver {
public:
    int changes = 0;
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification))
            changes += static_cast<int>(bundle->GetNumberOfNotifications());
        else
            ++changes;
    }
};

}  // namespace

// Choosing the media by name clears the media collection: its observer hears
// that once; choosing the same media again changes nothing and is not heard.
TEST_F(MediaNamesTest, TheCollectionClearedByNameIsReportedOnceAndNotAgain)
{
    CountingWatcher watcher;
    device.watcher = &watcher;
    device.watched = P({210});
    // The model from SetUp was built before the watcher was known, so it is replaced by one that
    // is built with it.
    media = std::make_unique<MediaModel>(device);
    MediaHandler& handler = *media->handler;
    FeatureChangeObserverManager& changes = media->model->Changes();
    // Delivers what is still pending from the build, so that it does not get mixed into the counts
    // below.
    changes.NotifyObservers();
    // Clearing can only be heard as a change if the collection is specified to begin with.
    ASSERT_TRUE(Specified(P({210})));

    watcher.changes = 0;
    media->Services().GetOptionFeature(P({162})).SetValue(plain, true, false);
    handler.SynchronizeMediaNameFeatures({P({162})});
    changes.NotifyObservers();
    EXPECT_FALSE(Specified(P({210})));
    // The collection goes from specified to unspecified, which is one change for its observer.
    EXPECT_EQ(watcher.changes, 1);

    // The second call gets the same list, but the collection is already unspecified. Clearing it
    // again must not count as a change, so the watcher stays at 0.
    watcher.changes = 0;
    handler.SynchronizeMediaNameFeatures({P({162})});
    changes.NotifyObservers();
    EXPECT_FALSE(Specified(P({210})));
    EXPECT_EQ(watcher.changes, 0);
}
