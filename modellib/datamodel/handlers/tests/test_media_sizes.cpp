// The media handler's size operations and coating synchronisation on a
// small real model: automatic scaling, custom sizes checked and snapped
// (upright, turned, wrap cover), dimensions clamped, default names, sizes
// in range, a size option following width and length, and the two
// coating representations.

#include <gtest/gtest.h>

#include "media_test_model.h"
#include "modellib/datamodel/PageSizeDictionary.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

// Drives a media handler on a model that SetUp builds anew for each test from a device source. The
// tests write sizes, dimensions and coatings into features addressed by number paths, call one
// handler operation, and read features back to see what it derived. The page size dictionary
// belongs to the same model, so an entry a test adds there is at once known to the handler.
// Several operations write as well as answer, which makes the order of set, call and read part of
// each test.
Dimension Mm(double value) { return Dimension(value, Dimension::UNITS_MMS); }

class MediaSizesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook has to be in place before MediaModel is built from the device below; set later,
        // the coating features would not be among the model's capabilities.
        device.more = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            caps.AddListOfFeaturesSupportedCapability(
                P({210}),
                std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_BACK_COATING),
                                       FeatureId(static_cast<tagFeatureEnum>(443)),
                                       FeatureId(static_cast<tagFeatureEnum>(444))},
                true);
            caps.AddOptionsCapability(P({210, 181}), {Named(181, u"none"), Named(181, u"glossy")}, true);
            caps.AddOptionsCapability(P({210, 443}),
                                      {Named(443, u"uncoated"), Named(443, u"one-sided"), Named(443, u"two-sided")},
                                      true);
            caps.AddOptionsCapability(P({210, 444}), {Named(444, u"none"), Named(444, u"glossy")}, true);
        };
        media = std::make_unique<MediaModel>(device);
    }
    // Sets both sides on each call, so no size from an earlier case is left over. 477 holds the
    // output size, 478 the application size.
    void SetSizes(const char16_t* output, const char16_t* application)
    {
        media->SetOption(P({477, 210, 168}), 168, output);
        media->SetOption(P({478, 210, 168}), 168, application);
    }
    // Writes the width to 434 and the length to 435 below the collection. An empty collection
    // means the root, which is why the tests read P({434}) after passing one.
    void SetCustom(const FeatureIdWithContext& collection, const Dimension& width, const Dimension& length)
    {
        media->Services().GetDimensionFeature(MediaModel::Under(collection, 434)).SetValue(width);
        media->Services().GetDimensionFeature(MediaModel::Under(collection, 435)).SetValue(length);
    }
    // The outcome of GetValue is not looked at: with no value to fetch, the answer is whatever the
    // default-built Dimension holds, and the comparison in the test decides.
    Dimension Read(const FeatureIdWithContext& path)
    {
        Dimension value;
        media->Services().GetDimensionFeature(path).GetValue(value);
        return value;
    }
    // Reached through the model's services, so it can be used only once SetUp has built media.
    PageSizeDictionary& Dictionary() { return *media->services->GetPageSizeDictionary(true); }

    // Members are destroyed in reverse order: the model goes first, then the device it was built
    // from, and this root last. Keep the three in this order.
    plat::ScopedKovraRoot root;
    DeviceSource device;
    std::unique_ptr<MediaModel> media;
};

}  // namespace

TEST_F(MediaSizesTest, AutoScaleFromTheApplicationSizeToTheOutputSize)
{
    MediaHandler& handler = *media->handler;
    SetSizes(u"iso-a4", u"na-letter");
    // The two ratios are 97.27 and 106.30. The smaller one wins so that the page fits both ways,
    // and its fraction is dropped.
    EXPECT_EQ(97, handler.CalculateAutoScale());  // min(210000*100/215900, 297000*100/279400)
    SetSizes(u"na-letter", u"iso-a4");
    EXPECT_EQ(94, handler.CalculateAutoScale());  // min(102.8, 94.07)
    // Mixed_Sizes on either side leaves no single size to compare, so the answer is the neutral
    // 100.
    SetSizes(u"Mixed_Sizes", u"na-letter");
    EXPECT_EQ(100, handler.CalculateAutoScale());
    SetSizes(u"iso-a4", u"Mixed_Sizes");
    EXPECT_EQ(100, handler.CalculateAutoScale());
    media->Services().GetOptionFeature(P({477, 210, 168})).SetIsSpecified(false, false);
    EXPECT_EQ(100, handler.CalculateAutoScale());

    // An application size of zero width scales by 100, not by -1.
    const PageSizeDictionaryEntry& empty =
        Dictionary().AddNewEntry(Mm(0.0), Mm(0.0), V(7491), PAGE_SIZE_TYPE_TRANSIENT, CKString(u"Empty"), 0, CKString());
    // The output size was unspecified above and is chosen again, so that only the empty
    // application size is left to cause the 100.
    media->SetOption(P({477, 210, 168}), 168, u"iso-a4");
    // Chosen by the entry's own ValueId, because SetSizes takes names only.
    media->Services().GetOptionFeature(P({478, 210, 168})).SetValue(empty.GetValueId(), true, false);
    EXPECT_EQ(100, handler.CalculateAutoScale());

    // The scale value follows only with auto-scale chosen.
    SetSizes(u"iso-a4", u"na-letter");
    // 219 has not been given 7260 yet, so this call must leave 160 without a value. The same call
    // below, with the same sizes, writes 97.
    handler.UpdateScaleToValue(FeatureIdWithContext());
    EXPECT_FALSE(media->Services().GetIntegerFeature(P({160})).IsSpecified());
    media->Services().GetOptionFeature(P({219})).SetValue(V(7260), true, false);
    handler.UpdateScaleToValue(FeatureIdWithContext());
    int32_t scale = 0;
    ASSERT_TRUE(media->Services().GetIntegerFeature(P({160})).GetValue(scale));
    EXPECT_EQ(97, scale);
}

TEST_F(MediaSizesTest, CustomSizesAreValidUprightOrTurnedAndSnapOntoTheLimits)
{
    // Device ranges: width 76.2-320 mm, length 127-1200 mm.
    struct Case {
        double width, length;
        bool valid;
        // What 434 and 435 must hold after the check. Rejected sizes are expected back unchanged,
        // and a size that fits only when turned is not swapped: 1100 x 200 stays 1100 x 200,
        // though it is accepted as 200 wide and 1100 long.
        double snappedWidth, snappedLength;
    } const cases[] = {
        {200.0, 300.0, true, 200.0, 300.0},
        {76.2 - 0.1016, 300.0, true, 76.2, 300.0},     // 0.4 hundredths of an inch below the minimum
        {320.0 + 0.1016, 1200.1, true, 320.0, 1200.0},  // just above both maxima
        {1100.0, 200.0, true, 1100.0, 200.0},         // fits turned a quarter turn
        {50.0, 300.0, false, 50.0, 300.0},
        {330.0, 1250.0, false, 330.0, 1250.0},
    };
    const FeatureIdWithContext root;
    for (const Case& c : cases) {
        SetCustom(root, Mm(c.width), Mm(c.length));
        // The check also writes: a size just outside a limit is accepted and stored as the limit,
        // for example 320.1016 x 1200.1 as 320 x 1200. The reads below therefore have to come
        // after it.
        EXPECT_EQ(c.valid, media->handler->IsCustomSizeValid(root)) << c.width << " x " << c.length;
        EXPECT_EQ(Mm(c.snappedWidth), Read(P({434}))) << c.width;
        EXPECT_EQ(Mm(c.snappedLength), Read(P({435}))) << c.length;
    }
}

TEST_F(MediaSizesTest, WrapCoverSizesHaveTheirOwnRange)
{
    // The same two dimension features, this time below 994 instead of at the root.
    const FeatureIdWithContext wrap = P({994});
    struct Case {
        double width, length;
        // The rows tell the two ranges apart: 330 x 488 passes here although 330 is over the 320
        // mm device width, and 200 x 300 fails here although the root accepts it.
        bool valid;
    } const cases[] = {
        {257.0, 364.0, true}, {330.0, 488.0, true}, {364.0, 257.0, true},  // turned
        {250.0, 364.0, false}, {330.0, 500.0, false}, {200.0, 300.0, false},
    };
    for (const Case& c : cases) {
        SetCustom(wrap, Mm(c.width), Mm(c.length));
        EXPECT_EQ(c.valid, media->handler->IsCustomSizeValid(wrap)) << c.width << " x " << c.length;
    }
}

TEST_F(MediaSizesTest, DimensionsAreClampedIntoTheirRange)
{
    const FeatureIdWithContext width = P({210, 164, 172});
    media->Services().GetDimensionFeature(width).SetValue(Mm(400.0));
    // Unlike the custom size check, which leaves a size far outside alone, this pulls any distance
    // back to the nearer limit: 400 becomes 320 and 10 becomes 76.2.
    media->handler->NormalizeDimensionFeatureIfOutOfRange(width);
    EXPECT_EQ(Mm(320.0), Read(width));
    media->Services().GetDimensionFeature(width).SetValue(Mm(10.0));
    media->handler->NormalizeDimensionFeatureIfOutOfRange(width);
    EXPECT_EQ(Mm(76.2), Read(width));
    media->Services().GetDimensionFeature(width).SetValue(Mm(100.0));
    media->handler->NormalizeDimensionFeatureIfOutOfRange(width);
    EXPECT_EQ(Mm(100.0), Read(width));
}

TEST_F(MediaSizesTest, DefaultCustomSizeNamesSkipLiveSizesOnly)
{
    MediaHandler& handler = *media->handler;
    EXPECT_EQ(CKString(u"Custom Size 1"), handler.GetDefaultCustomPaperSizeName());
    ASSERT_TRUE(Dictionary().AddCustomSize(CKString(u"Custom Size 1"), Mm(100.0), Mm(200.0),
                                           static_cast<tagValueEnum>(7491), 10001));
    ASSERT_TRUE(Dictionary().AddCustomSize(CKString(u"Custom Size 2"), Mm(100.0), Mm(210.0),
                                           static_cast<tagValueEnum>(7491), 10002));
    // The lowest free number is used. With 1 and 2 taken that is 3; once 1 is flagged below it is
    // 1 again, although 2 is still live.
    EXPECT_EQ(CKString(u"Custom Size 3"), handler.GetDefaultCustomPaperSizeName());
    EXPECT_TRUE(handler.DoesCustomSizeNameAlreadyExist(CKString(u"Custom Size 2")));
    EXPECT_FALSE(handler.DoesCustomSizeNameAlreadyExist(CKString(u"Custom Size 7")));

    // A custom size is looked up by a value name that wraps its display name in custom_size[...].
    const ValueId first(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), CKString(u"custom_size[Custom Size 1]"));
    // The flag is set on a copy, which then replaces the stored entry. The entry stays in the
    // dictionary, yet its name counts as free.
    PageSizeDictionaryEntry flagged(Dictionary().GetPageSizeEntryRef(first));
    flagged.SetFlagForDeletion(true);
    Dictionary().ReplaceEntry(Dictionary().GetPageSizeEntryRef(first), flagged);
    EXPECT_EQ(CKString(u"Custom Size 1"), handler.GetDefaultCustomPaperSizeName());
    EXPECT_FALSE(handler.DoesCustomSizeNameAlreadyExist(CKString(u"Custom Size 1")));
}

TEST_F(MediaSizesTest, MediaSizesInRange)
{
    MediaHandler& handler = *media->handler;
    EXPECT_TRUE(handler.IsMediaSizeInRange(V(5001)));
    EXPECT_TRUE(handler.IsMediaSizeInRange(V(6732)));
    EXPECT_TRUE(handler.IsMediaSizeInRange(Named(168, u"na-letter")));
    const PageSizeDictionaryEntry& tall = Dictionary().AddNewEntry(Mm(100.0), Mm(1300.0), V(7491),
                                                                   PAGE_SIZE_TYPE_TRANSIENT, CKString(u"Tall"), 0,
                                                                   CKString());
    // 1300 mm is over the 1200 mm length limit, and turned it is far over the 320 mm width limit,
    // so neither way fits.
    EXPECT_FALSE(handler.IsMediaSizeInRange(tall.GetValueId()));
    const PageSizeDictionaryEntry& wide = Dictionary().AddNewEntry(Mm(1100.0), Mm(200.0), V(7491),
                                                                   PAGE_SIZE_TYPE_TRANSIENT, CKString(u"Wide"), 0,
                                                                   CKString());
    // 1100 mm is too wide upright; turned, the size is 200 wide and 1100 long and fits.
    EXPECT_TRUE(handler.IsMediaSizeInRange(wide.GetValueId()));
}

TEST_F(MediaSizesTest, SizeOptionFollowsWidthAndLength)
{
    MediaHandler& handler = *media->handler;
    FeatureServices& services = media->Services();
    const FeatureIdWithContext mediaSize = P({210, 164}), option = P({210, 168}), x = P({210, 164, 172});
    // Width and length are set as one bundle, so that no half-changed size such as a new width
    // with the old length is acted on.
    services.BeginMassSet();
    services.GetDimensionFeature(x).SetValue(Mm(210.0));
    services.GetDimensionFeature(P({210, 164, 173})).SetValue(Mm(297.0));
    services.EndMassSet();
    // The first argument names what changed and so sets the direction: given the width, the option
    // is looked up from 210 x 297; given the option, the dimensions are filled in.
    handler.ProcessPageSizeChange(&x, &mediaSize, &option);
    EXPECT_EQ("iso-a4", media->Option(option));
    EXPECT_TRUE(services.GetFeature(mediaSize)->IsSpecified());

    // The option changes: the dimensions follow.
    media->SetOption(option, 168, u"na-letter");
    handler.ProcessPageSizeChange(&option, &mediaSize, &option);
    EXPECT_EQ(Dimension(215.9, Dimension::UNITS_MMS), Read(x));

    // Mixed sizes leave the dimensions but unspecify the media size.
    media->SetOption(option, 168, u"Mixed_Sizes");
    handler.ProcessPageSizeChange(&option, &mediaSize, &option);
    // Still the na-letter width from the step before, as Mixed_Sizes brings no dimensions of its
    // own.
    EXPECT_EQ(Dimension(215.9, Dimension::UNITS_MMS), Read(x));
    EXPECT_FALSE(services.GetFeature(mediaSize)->IsSpecified());
}

TEST_F(MediaSizesTest, ResetOutputSizeToTheApplicationDefault)
{
    SetSizes(u"iso-a4", u"iso-a4");
    media->handler->ResetOutputSizeToMatchApplicationSize();
    const std::string page = media->Option(P({478, 210, 168}));
    // Compared with the default the feature itself reports, not with a fixed name, so the test
    // holds whatever size the model has as its default.
    EXPECT_EQ(NameOf(media->Services().GetOptionFeature(P({478, 210, 168})).GetDefaultValue()), page);
    EXPECT_EQ(page, media->Option(P({477, 210, 168})));
    EXPECT_EQ("honor-last-output-size-false", media->Option(P({751})));
}

TEST_F(MediaSizesTest, CoatingRepresentationsFollowEachOther)
{
    MediaHandler& handler = *media->handler;
    // 444 says which coating and 443 on how many sides. Both are needed before the call: one-sided
    // with glossy gives glossy in 180 and none in 181.
    media->SetOption(P({210, 444}), 444, u"glossy");
    media->SetOption(P({210, 443}), 443, u"one-sided");
    // The list names the features that changed, which decides the representation that is read and
    // the one that is rewritten.
    handler.SynchronizeMediaCoatingFeatures({P({210, 443})});
    EXPECT_EQ("glossy", media->Option(P({210, 180})));
    EXPECT_EQ("none", media->Option(P({210, 181})));

    media->SetOption(P({210, 181}), 181, u"glossy");
    handler.SynchronizeMediaCoatingFeatures({P({210, 181})});
    // 180 is still glossy from the first step, so a glossy 181 makes both sides coated.
    EXPECT_EQ("two-sided", media->Option(P({210, 443})));

    media->SetOption(P({210, 180}), 180, u"none");
    handler.SynchronizeMediaCoatingFeatures({P({210, 180})});
    // 180 at none is enough for uncoated, although 181 was last set to glossy.
    EXPECT_EQ("uncoated", media->Option(P({210, 443})));

    media->SetOption(P({210, 443}), 443, u"uncoated");
    handler.SynchronizeMediaCoatingFeatures({P({210, 443})});
    EXPECT_EQ("none", media->Option(P({210, 180})));
    EXPECT_EQ("none", media->Option(P({210, 181})));
}
