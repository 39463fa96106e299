// The media condition registries on a small real model: range conditions
// (turned sizes, the tolerance), type conditions, tray conditions, shared
// sets, recomputation when the supported values change (the unspecified
// members stay), and the one-time following of the input tray.

#include <gtest/gtest.h>

#include "media_test_model.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

Dimension Mm(double value) { return Dimension(value, Dimension::UNITS_MMS); }

class MediaConditionsTest : public ::testing::Test {
protected:
    // Called by the tests and not from SetUp, so that a test can set defaultTray first. The
    // handlers must exist before the model is made, since device.adds passes them to it as plain
    // pointers and the fixture keeps ownership.
    void Build()
    {
        services = std::make_unique<ApplicationFeatureServicesStandIn>(&loader);
        range = std::make_unique<MediaSizeRangeConditionHandler>(services.get());
        type = std::make_unique<MediaSizeTypeConditionHandler>(services.get());
        trays = std::make_unique<TrayMediaTypeHandler>(services.get());
        device.adds = {range.get(), type.get(), trays.get()};
        // Adds the input tray to the device's capabilities. This also fills transparencyTray,
        // which therefore has no useful value before Build.
        device.more = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            caps.AddListOfFeaturesSupportedCapability(P({210}), FeatureId(FEATURE_INPUT_TRAY), true);
            // A tray named after a media type, and an ordinary one.
            transparencyTray = caps.GetValueIdForStringValue(FeatureId(FEATURE_INPUT_TRAY), CKString(u"transparency"));
            caps.AddOptionsCapability(P({210, 193}), {Named(193, u"tray-1"), transparencyTray}, true);
            // With a default tray, filling the current settings from the defaults is itself a tray
            // change, and it happens while the model is being built.
            if (defaultTray)
                integrator.GetDefaultSettings().GetOptionFeature(P({210, 193})).SetValue(transparencyTray, true, false);
        };
        media = std::make_unique<MediaModel>(device);
    }
    ICapabilitiesIntegrator& Caps() { return media->model->GetCapabilitiesIntegrator(); }

    // The order of these members matters: media is destroyed before the handlers, and the handlers
    // before the services they were given.
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    DeviceSource device;
    std::unique_ptr<ApplicationFeatureServicesStandIn> services;
    std::unique_ptr<MediaSizeRangeConditionHandler> range;
    std::unique_ptr<MediaSizeTypeConditionHandler> type;
    std::unique_ptr<TrayMediaTypeHandler> trays;
    std::unique_ptr<MediaModel> media;
    ValueId transparencyTray;
    // Read by the callback in Build, so setting it afterwards has no effect.
    bool defaultTray = false;
};

// A condition's feature includes its context. The same size option under 477, 210 counts as
// another feature with its own set.
const ConstrainableFeature kSizeOption(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), P({210}));
const ConstrainableFeature kTray(FeatureId(FEATURE_INPUT_TRAY), P({210}));
// Adds the unspecified members to a condition's set: 5001 and 6732 for sizes, 5001 for trays.
const ConditionOptions kOrUnspecified(ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
const ValueId kLetter = Named(168, u"na-letter");
const ValueId kA4 = Named(168, u"iso-a4");

}  // namespace

TEST_F(MediaConditionsTest, RangeSetsHoldSizesUprightOrTurnedWithinTheTolerance)
{
    Build();
    // Letter is 215.9 by 279.4 mm and A4 is 210 by 297 mm. In the second case the lower limit of
    // 210.4 less the tolerance is 209.900001, so A4 fits, while Letter fails on 279.4 against 290.
    // In the third case 211 less the tolerance is 210.500001, and A4 is out. Turned, A4 is 297 by
    // 210 and fits the fourth case.
    struct Case {
        double minP, maxP, minC, maxC;
        bool letter, a4;
    } const cases[] = {
        {200, 220, 270, 300, true, true},
        {210.4, 220, 290, 300, false, true},  // A4's 210 mm counts within 0.499999 mm
        {211, 220, 290, 300, false, false},
        {290, 300, 205, 215, false, true},    // A4 turned a quarter turn
        {100, 150, 100, 150, false, false},
    };
    for (const Case& c : cases) {
        MediaSizeRangeCondition condition(kSizeOption, EQUAL_TO, Mm(c.minP), Mm(c.maxP), Mm(c.minC), Mm(c.maxC),
                                          *range, ConditionOptions());
        range->RegisterMediaSizeRangeCondition(condition);
        // The set is read after registration, which is when the handler works the range out
        // against the supported sizes.
        const ValSet& set = *condition.GetValSet();
        EXPECT_EQ(c.letter, set.Contains(kLetter)) << c.minP;
        EXPECT_EQ(c.a4, set.Contains(kA4)) << c.minP;
        // Without an option for unspecified values, neither of these two members may appear,
        // however wide the range is.
        EXPECT_FALSE(set.Contains(V(6732)));
        EXPECT_FALSE(set.Contains(V(5001)));
    }
}

TEST_F(MediaConditionsTest, EqualConditionsShareOneSetAndRecomputingKeepsTheUnspecifiedMembers)
{
    Build();
    MediaSizeRangeCondition first(kSizeOption, EQUAL_TO, Mm(200), Mm(220), Mm(270), Mm(300), *range, kOrUnspecified);
    MediaSizeRangeCondition second(kSizeOption, EQUAL_TO, Mm(200), Mm(220), Mm(270), Mm(300), *range, kOrUnspecified);
    // The same limits as the two before; only the context differs.
    MediaSizeRangeCondition output(ConstrainableFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), P({477, 210})),
                                   EQUAL_TO, Mm(200), Mm(220), Mm(270), Mm(300), *range, kOrUnspecified);
    range->RegisterMediaSizeRangeCondition(first);
    range->RegisterMediaSizeRangeCondition(second);
    range->RegisterMediaSizeRangeCondition(output);
    // Compares addresses, not contents: equal conditions must hold the very same set object, and a
    // condition on another context must not.
    EXPECT_EQ(first.GetValSet().get(), second.GetValSet().get());
    EXPECT_NE(first.GetValSet().get(), output.GetValSet().get());
    // Three registrations give two entries, because the second condition found the entry of the
    // first.
    EXPECT_EQ(2u, range->GetNumberOfEntries());
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001), V(6732), kLetter, kA4}), *first.GetValSet());

    MediaSizeTypeCondition standard(kSizeOption, EQUAL_TO, std::vector<PageSizeTypeEnum>{PAGE_SIZE_TYPE_KOVRA_STANDARD},
                                    *type, kOrUnspecified);
    type->RegisterMediaSizeTypeCondition(standard);
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001), V(6732), kLetter, kA4}), *standard.GetValSet());

    // The device drops A4: both sets follow and keep 5001 and 6732.
    Caps().RemoveOptionsCapability(P({210, 168}), {kA4});
    // None of the conditions is registered again. The handlers must bring the existing sets up to
    // date themselves.
    media->Services().NotifyObservers();
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001), V(6732), kLetter}), *first.GetValSet());
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001), V(6732), kLetter}), *standard.GetValSet());
    // The output collection's set is another feature's: unchanged.
    EXPECT_TRUE(output.GetValSet()->Contains(kA4));
}

TEST_F(MediaConditionsTest, NewEntriesReadTheSupportedSizesAsTheyAreNow)
{
    // The supported sizes change between registrations: each new entry
    // reads the sizes of its own time, and the entries made before follow
    // the change as they hear it.
    Build();
    // The conditions are held by pointer so that each stays at one address while the vectors grow;
    // registration takes them by reference.
    std::vector<std::unique_ptr<MediaSizeTypeCondition>> types;
    std::vector<std::unique_ptr<MediaSizeRangeCondition>> ranges;
    // Registers one type and one range condition that match no earlier entry yet select the same
    // sizes. The type list repeats one type once, twice, then three times, and the lower limit
    // goes 200, 199, 198 mm. Identical conditions would share the earlier entry and would not show
    // what a new one reads.
    auto registerBoth = [&]() -> std::pair<const ValSet*, const ValSet*> {
        // Taken before the push below, so the first call widens by 0.
        const double widen = static_cast<double>(types.size());
        types.push_back(std::make_unique<MediaSizeTypeCondition>(
            kSizeOption, EQUAL_TO, std::vector<PageSizeTypeEnum>(types.size() + 1, PAGE_SIZE_TYPE_KOVRA_STANDARD), *type,
            ConditionOptions()));
        type->RegisterMediaSizeTypeCondition(*types.back());
        ranges.push_back(std::make_unique<MediaSizeRangeCondition>(kSizeOption, EQUAL_TO, Mm(200 - widen), Mm(220),
                                                                   Mm(270), Mm(300), *range, ConditionOptions()));
        range->RegisterMediaSizeRangeCondition(*ranges.back());
        // Plain pointers to the sets are returned and read again after later changes. That works
        // because the handlers update a set in place and do not replace it.
        return {types.back()->GetValSet().get(), ranges.back()->GetValSet().get()};
    };
    const ValSet both(std::vector<ValueId>{kLetter, kA4});
    const ValSet letterOnly(std::vector<ValueId>{kLetter});

    const auto first = registerBoth();
    EXPECT_EQ(both, *first.first);
    EXPECT_EQ(both, *first.second);

    Caps().RemoveOptionsCapability(P({210, 168}), {kA4});
    const auto second = registerBoth();
    EXPECT_EQ(letterOnly, *second.first);
    EXPECT_EQ(letterOnly, *second.second);
    // The first entry was made while A4 was supported, and it has lost A4 without being registered
    // again.
    EXPECT_EQ(letterOnly, *first.first);
    // Another context's sizes are its own.
    MediaSizeTypeCondition output(ConstrainableFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), P({477, 210})),
                                  EQUAL_TO, std::vector<PageSizeTypeEnum>{PAGE_SIZE_TYPE_KOVRA_STANDARD}, *type,
                                  ConditionOptions());
    // A4 was removed from 210, 168 only. The sizes under 477, 210 still include it, so this new
    // entry holds both.
    type->RegisterMediaSizeTypeCondition(output);
    EXPECT_EQ(both, *output.GetValSet());

    Caps().AddOptionsCapability(P({210, 168}), {kA4}, true);
    const auto third = registerBoth();
    EXPECT_EQ(both, *third.first);
    EXPECT_EQ(both, *third.second);

    // The second entries were made while A4 was missing. They must gain it now, so an entry is not
    // tied to the sizes it first saw.
    EXPECT_EQ(both, *second.first);
    EXPECT_EQ(both, *second.second);
    // Three type entries come from registerBoth and one from the output condition; the ranges have
    // just the three.
    EXPECT_EQ(4u, type->GetNumberOfEntries());
    EXPECT_EQ(3u, range->GetNumberOfEntries());
}

TEST_F(MediaConditionsTest, CustomSizeTypeConditions)
{
    Build();
    PageSizeDictionary& dictionary = *services->GetPageSizeDictionary(true);
    // The dictionary entry is what gives the size its type. The value id is then taken from the
    // entry itself.
    const PageSizeDictionaryEntry& poster = dictionary.AddNewEntry(Mm(300), Mm(400), V(7491), PAGE_SIZE_TYPE_KOVRA_CUSTOM,
                                                                   CKString(u"Poster"), 0, CKString());
    // A dictionary entry alone is not enough: the sets are drawn from the supported sizes, so the
    // size must also be an option of the device.
    Caps().AddOptionsCapability(P({210, 168}), {poster.GetValueId()}, true);
    media->Services().NotifyObservers();
    // The entry's type is PAGE_SIZE_TYPE_KOVRA_CUSTOM, while the condition asks for any custom
    // type. This checks that the wider type takes in the narrower one, and that Letter and A4 stay
    // out.
    MediaSizeTypeCondition custom(kSizeOption, EQUAL_TO, PAGE_SIZE_TYPE_ANY_CUSTOM, *type, ConditionOptions());
    type->RegisterMediaSizeTypeCondition(custom);
    EXPECT_EQ(ValSet(std::vector<ValueId>{poster.GetValueId()}), *custom.GetValSet());
}

TEST_F(MediaConditionsTest, TraySetsAndTheOneTimeFollowingOfTheInputTray)
{
    // Must come before Build, which then starts the model with the transparency tray as default.
    defaultTray = true;
    Build();
    TrayTypeCondition named(kTray, EQUAL_TO, static_cast<tagValueEnum>(0), *trays, ConditionOptions());
    // With NOT_EQUAL_TO the set lists what the tray must not be. To demand a specified value as
    // well, the unspecified 5001 joins tray-1 in the set, so that an unspecified tray fails the
    // condition too.
    TrayTypeCondition others(kTray, NOT_EQUAL_TO, static_cast<tagValueEnum>(1), *trays,
                             ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    trays->RegisterTrayTypeCondition(named);
    trays->RegisterTrayTypeCondition(others);
    EXPECT_EQ(ValSet(std::vector<ValueId>{transparencyTray}), *named.GetValSet());
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001), Named(193, u"tray-1")}), *others.GetValSet());

    // The first tray change (the current settings filled from the default
    // tray) sets the output media type from a tray that names one; later
    // ones are not followed.
    EXPECT_EQ("transparency", media->Option(P({477, 210, 175})));
    EXPECT_EQ("transparency", media->Option(P({210, 175})));
    // The change made while the model was built has used up the one following.
    EXPECT_FALSE(trays->IsFollowingInputTray());
    media->SetOption(P({477, 210, 175}), 175, u"labels");
    // The tray is already the transparency one, so it goes to tray-1 first to make the next line a
    // real change to a tray that names a media type. If following were still on, labels would be
    // overwritten.
    media->Services().GetOptionFeature(P({210, 193})).SetValue(Named(193, u"tray-1"), true, false);
    media->Services().GetOptionFeature(P({210, 193})).SetValue(transparencyTray, true, false);
    EXPECT_EQ("labels", media->Option(P({477, 210, 175})));

    // The tray conditions still follow the device: a new tray named after a
    // media type joins on the next change of the output media types, and
    // the unspecified member stays.
    const int refreshes = services->GetNumberOfTrayRefreshes();
    const ValueId labelsTray = Caps().GetValueIdForStringValue(FeatureId(FEATURE_INPUT_TRAY), CKString(u"labels"));
    Caps().AddOptionsCapability(P({210, 193}), {labelsTray}, true);
    Caps().RemoveOptionsCapability(P({477, 210, 175}), {Named(175, u"stationery2")});
    media->Services().NotifyObservers();
    // Asks for at least one more refresh and leaves the exact number open.
    EXPECT_GT(services->GetNumberOfTrayRefreshes(), refreshes);
    EXPECT_TRUE(named.GetValSet()->Contains(labelsTray));
    EXPECT_TRUE(others.GetValSet()->Contains(V(5001)));
}

TEST_F(MediaConditionsTest, HandlersWithoutApplicationFeatureServices)
{
    device.adds.clear();
    // These handlers are locals declared before the model, so they outlive it. Build is not called
    // here, and the fixture's own handlers and media stay empty.
    TrayMediaTypeHandler bare;
    MediaSizeRangeConditionHandler bareRange(nullptr);
    device.adds = {&bare, &bareRange};
    MediaModel model(device, false);
    TrayTypeCondition named(kTray, EQUAL_TO, static_cast<tagValueEnum>(0), bare, kOrUnspecified);
    bare.RegisterTrayTypeCondition(named);
    // No tray can be sorted without the services, so only the unspecified member asked for by the
    // option remains.
    EXPECT_EQ(ValSet(std::vector<ValueId>{V(5001)}), *named.GetValSet());
    // From 1 to 2000 mm both Letter and A4 would fit. The set is empty because the services are
    // missing, and not because of the limits; no unspecified member was asked for either.
    MediaSizeRangeCondition any(kSizeOption, EQUAL_TO, Mm(1), Mm(2000), Mm(1), Mm(2000), bareRange, ConditionOptions());
    bareRange.RegisterMediaSizeRangeCondition(any);
    EXPECT_TRUE(any.GetValSet()->IsEmpty());
    // The tray change is not followed without the services; nothing fails.
    model.Services().GetOptionFeature(P({210, 193})).SetValue(Named(193, u"tray-1"), true, false);
}
