// The required feature handler on a real capabilities manager: required
// children entered, collections descended with a bound, plain lists as
// their first item, status features and carried values left alone, and the
// enforcement on parent-specified notifications.

#include <gtest/gtest.h>

#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"
#include "modellib/datamodel/handlers/RequiredFeatureHandler.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"

using namespace capstest;
using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// Checks which settings come into being when a collection's required members are missing. Each
// test first declares what a collection supports and requires, then triggers completion and asks
// whether a setting exists. Most trigger it directly through the static validation; the
// enforcement tests start a handler that observes the current settings and is reached when a
// notification pause ends. Those tests must unregister the handler themselves, because it is a
// local object and the model's change manager outlives it.
class RequiredFeatures : public ::testing::Test {
protected:
    CapsModel model;
    // Bound to parts of model, as is current below, so model has to be declared before both.
    CapabilitiesManager& caps = model.caps;
    Settings& current = *model.current;
    const FeatureIdWithContext booklet = Ctx({u"booklet-making"});

    void Support(const FeatureIdWithContext& collection, std::vector<FeatureId> members, bool required)
    {
        // A required member is declared as supported too; with required false it is supported only
        // and must not be entered.
        caps.AddListOfFeaturesSupportedCapability(collection, members, true);
        if (required)
            caps.AddListOfFeaturesRequiredCapability(collection, members, true);
    }
    bool Present(const SettingIdWithContext& setting)
    {
        // Starts as absent, so a call that reports no code reads as not present. Every other code
        // counts as present, even for a setting that exists without a usable value.
        int code = Settings::E_ABSENT;
        current.GetAttributeValueCopy(setting, code);
        return code != Settings::E_ABSENT;
    }
    void Validate(const FeatureIdWithContext& at, const ListOfAttributes* source = nullptr)
    {
        // The true asks for missing members to be entered, and the same path is passed for both
        // places.
        RequiredFeatureHandler::RequiredFeaturesSettingsValidation(current, caps, at, at, true, source, 0);
    }
};

// The first vocabulary feature that is a plain list (a list of values that are no collections).
FeatureId PlainList()
{
    // The list is searched for, not named, so the test does not depend on one particular feature
    // staying a plain list.
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            // A number that gives no feature may throw; the empty catch below then lets the search
            // go on with the next one.
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            // Both syntaxes are needed: the feature itself is a list, and its items are plain
            // options. Status features are passed over because validation does not enter them,
            // which would spoil the test that uses the result.
            if (id.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && id.GetSyntax() == AVK::AVTE_OPTION &&
                !FeaturePolicies(DM_MODE_DOC_AND_DEVICE).IsStatusFeature(id))
                return id;
        } catch (...) {
        }
    }
    // Nothing found: the default id stands for this, and the caller stops on FEATURE_ANY.
    return FeatureId();
}

} // namespace

TEST_F(RequiredFeatures, MissingRequiredChildrenAreEntered)
{
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(booklet, {F(u"booklet-fold-type")}, true);
    const FeatureIdWithContext fold = Ctx({u"booklet-making", u"booklet-fold-type"});
    EXPECT_FALSE(Present(fold));
    // Without completing nothing changes.
    RequiredFeatureHandler::RequiredFeaturesSettingsValidation(current, caps, booklet, booklet, false, nullptr, 0);
    EXPECT_FALSE(Present(fold));
    // The same validation as above with completion switched on, so the entry can only come from
    // that switch.
    Validate(booklet);
    EXPECT_TRUE(Present(fold));
}

TEST_F(RequiredFeatures, CarriedValuesStayAndPlainListsAreTheirFirstItem)
{
    const FeatureId list = PlainList();
    ASSERT_NE(list.GetFeatureEnum(), FEATURE_ANY);
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(booklet, {F(u"booklet-fold-type"), list}, true);

    // The source carries the fold type specified: it is left alone; the
    // list it carries empty is still completed, as its first item.
    ListOfAttributes carried;
    // The integer gives the fold type a value, which makes it count as specified. The list below
    // is added without items and so does not.
    carried.AddAttribute(std::make_unique<Attribute>(F(u"booklet-fold-type"), std::make_unique<IntegerValue>(1)));
    carried.AddAttribute(std::make_unique<Attribute>(list, std::make_unique<ListOfValues>(AVK::AVTE_OPTION)));
    Validate(booklet, &carried);
    // Being carried by the source means left alone, not copied: the fold type does not appear in
    // the current settings.
    EXPECT_FALSE(Present(Ctx({u"booklet-making", u"booklet-fold-type"})));
    FeatureIdWithContext item(booklet);
    // Item 0 of the list is part of the path, so this asks for the first item and not just for the
    // list.
    item.PushFeature(list, ListOfValuesItemId(0));
    EXPECT_TRUE(Present(item));
}

TEST_F(RequiredFeatures, StatusFeaturesAreNeverEntered)
{
    const FeatureId status = F(u"job-copies");  // a status feature
    // Guards the premise: if this feature were not a status feature, the test would prove nothing.
    ASSERT_TRUE(caps.IsStatusFeature(status));
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(booklet, {status, F(u"booklet-fold-type")}, true);
    Validate(booklet);
    EXPECT_FALSE(Present(Ctx({u"booklet-making", u"job-copies"})));
    // The ordinary member was required in the same call, so its presence shows that validation ran
    // and left out only the status feature.
    EXPECT_TRUE(Present(Ctx({u"booklet-making", u"booklet-fold-type"})));
}

TEST_F(RequiredFeatures, ACollectionRequiringItselfStopsAtTheBound)
{
    // booklet-making requires itself; every level below inherits that.
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(booklet, {F(u"booklet-making"), F(u"booklet-fold-type")}, true);
    Validate(booklet);
    FeatureIdWithContext deep(booklet);
    uint32_t levels = 0;
    // Counts how many times booklet-making exists inside itself. The limit lies beyond the
    // handler's own bound, so the loop ends even if every level were filled, and a deeper descent
    // would show in the count.
    while (levels < 2 * RequiredFeatureHandler::kuMaxDepth) {
        deep.PushFeature(F(u"booklet-making"));
        if (!Present(deep))
            break;
        ++levels;
    }
    // Entered once inside itself, and not descended again.
    EXPECT_EQ(levels, 1u);
}

TEST_F(RequiredFeatures, EnforcementFollowsSpecifiedCollections)
{
    Support(FeatureIdWithContext(), {F(u"booklet-making")}, false);
    Support(booklet, {F(u"booklet-fold-type")}, true);
    RequiredFeatureHandler handler(&model.services, &caps, &current);
    // From here the handler reacts to changes by itself; this test makes no call to the
    // validation.
    handler.StartEnforcingRequiredFeatures();
    EXPECT_TRUE(handler.IsEnforcingRequiredFeatures());
    {
        // Changes reach observers in bundles once the pause ends.
        ObserverNotificationPause pause(model.changes);
        // Only the collection is specified. The fold type is entered when the pause is destroyed
        // at the closing brace, so the check has to stand after the block.
        current.SetIsSpecified(booklet, true);
    }
    EXPECT_TRUE(Present(Ctx({u"booklet-making", u"booklet-fold-type"})));
    // The handler dies with this test body while model lives on in the fixture; left registered,
    // it would be notified after its end.
    model.changes.UnregisterObserver(handler, SettingsInstanceId(SETTINGS_CURRENT),
                                     SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId(FEATURE_ANY))),
                                     FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                                     OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
}

TEST_F(RequiredFeatures, EnforcementLeavesTheStocksOfThePaperDatabaseAsGiven)
{
    const FeatureIdWithContext database = Ctx({u"media-col-database"});
    Support(FeatureIdWithContext(), {F(u"media-col"), F(u"media-col-database")}, false);
    // The same rules are declared for the selection and for the stock records, so only the place
    // can explain a different outcome.
    for (const FeatureIdWithContext& at : {Ctx({u"media-col"}), Ctx({u"media-col-database", u"media-col"})}) {
        Support(at, {F(u"media-size")}, false);
        Support(FeatureIdWithContext(at, F(u"media-size")), {F(u"x-dimension"), F(u"y-dimension")}, true);
    }
    RequiredFeatureHandler handler(&model.services, &caps, &current);
    handler.StartEnforcingRequiredFeatures();
    // Item 0 of the database stands for one stock record.
    std::unique_ptr<SettingIdWithContext> stock = current.CreateChildSettingId(database, ListOfValuesItemId(0), false);
    ASSERT_TRUE(stock);
    std::unique_ptr<SettingIdWithContext> stockSize = current.CreateChildSettingId(
        *current.CreateChildSettingId(*stock, F(u"media-col"), false), F(u"media-size"), false);
    ASSERT_TRUE(stockSize);
    const FeatureIdWithContext size = Ctx({u"media-col", u"media-size"});
    {
        ObserverNotificationPause pause(model.changes);
        // Both sizes get a length only, in one bundle, and each then lacks the required
        // x-dimension.
        current.SetDimensionValue(*current.CreateChildSettingId(*stockSize, F(u"y-dimension"), false),
                                  Dimension(297, Dimension::UNITS_MMS));
        current.SetDimensionValue(*current.CreateChildSettingId(size, F(u"y-dimension"), false),
                                  Dimension(297, Dimension::UNITS_MMS));
    }
    // A selection is completed; a stock record keeps only what it was given.
    EXPECT_TRUE(Present(*current.CreateChildSettingId(size, F(u"x-dimension"), false)));
    EXPECT_FALSE(Present(*current.CreateChildSettingId(*stockSize, F(u"x-dimension"), false)));
    model.changes.UnregisterObserver(handler, SettingsInstanceId(SETTINGS_CURRENT),
                                     SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId(FEATURE_ANY))),
                                     FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                                     OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
}

// Two levels whose required lists differ: cover-front requires media-col
// (and also supports media, not required); media-col requires media-type
// (and also supports media-color, not required). Each level enters its own
// required members only.
TEST_F(RequiredFeatures, EachLevelEntersItsOwnRequiredMembers)
{
    const FeatureIdWithContext cover = Ctx({u"cover-front"});
    const FeatureIdWithContext media = Ctx({u"cover-front", u"media-col"});
    Support(FeatureIdWithContext(), {F(u"cover-front")}, false);
    // Two calls for one collection: media is merely supported, media-col is required as well.
    Support(cover, {F(u"media")}, false);
    Support(cover, {F(u"media-col")}, true);
    Support(media, {F(u"media-color")}, false);
    Support(media, {F(u"media-type")}, true);
    // Only the cover is validated. That media-type is present below shows the validation went down
    // into the media-col it had just entered.
    Validate(cover);
    EXPECT_TRUE(Present(media));
    EXPECT_TRUE(Present(Ctx({u"cover-front", u"media-col", u"media-type"})));
    EXPECT_FALSE(Present(Ctx({u"cover-front", u"media"})));
    EXPECT_FALSE(Present(Ctx({u"cover-front", u"media-col", u"media-color"})));
    // No level's requirement may leak into another: media-col is not entered inside itself, nor
    // media-type directly under the cover.
    EXPECT_FALSE(Present(Ctx({u"cover-front", u"media-col", u"media-col"})));
    EXPECT_FALSE(Present(Ctx({u"cover-front", u"media-type"})));
}
