// Feature handles and list handles: the kind check, the read chain
// (settings, default, capabilities, neutral value), the change frame, and
// the way changes reach the observers.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "modellib/datamodel/tests/test_notify_support.h"
#include "toolbox/core/KovraException.h"

using namespace handletest;
using AVK = AttributeValueKinds;
using DataModelIds::tagFeatureEnum;

namespace {

// Looks its features up by syntax instead of naming them, so the tests do not depend on particular
// entries of the vocabulary. The first argument is the kind of the value or list item, the second
// the syntax of the feature itself, so the two differ for the lists.
class FeatureHandles : public ::testing::Test {
protected:
    Model m;
    const tagFeatureEnum boolean = FindFeature(AVK::AVTE_BOOLEAN, AVK::AVTE_BOOLEAN);
    const tagFeatureEnum integer = FindFeature(AVK::AVTE_INTEGER, AVK::AVTE_INTEGER);
    const tagFeatureEnum option = FindFeature(AVK::AVTE_OPTION, AVK::AVTE_OPTION);
    const tagFeatureEnum dimension = FindFeature(AVK::AVTE_DIMENSION, AVK::AVTE_DIMENSION);
    const tagFeatureEnum dateTime = FindFeature(AVK::AVTE_DATETIME, AVK::AVTE_DATETIME);
    const tagFeatureEnum pageSize = FindFeature(AVK::AVTE_PAGESIZE, AVK::AVTE_PAGESIZE);
    const tagFeatureEnum integerList = FindFeature(AVK::AVTE_INTEGER, AVK::AVTE_LISTOFVALUES);
    const tagFeatureEnum dateTimeList = FindFeature(AVK::AVTE_DATETIME, AVK::AVTE_LISTOFVALUES);
    const tagFeatureEnum collectionList = FindFeature(AVK::AVTE_LISTOFATTRIBUTES, AVK::AVTE_LISTOFVALUES);

    void SetUp() override
    {
        // These six must exist, and a fatal failure here keeps the test body from running.
        // dateTime, pageSize and dateTimeList may be missing, so a test that uses one of them
        // compares it with FEATURE_ANY first.
        for (tagFeatureEnum f : {boolean, integer, option, dimension, integerList, collectionList})
            ASSERT_NE(f, DataModelIds::FEATURE_ANY);
    }
    FeatureIdWithContext Ctx(tagFeatureEnum f) const { return FeatureIdWithContext(FeatureId(f)); }
    void SetDefault(const FeatureIdWithContext& key, std::unique_ptr<AttributeValue> value)
    {
        m.defaults.values[key] = std::move(value);
    }
};

// Gives the item index when the address ends in a list item and -1 when it does not, so that an
// address without an item cannot be mistaken for item 0.
int64_t LastItem(const SettingIdWithContext& key)
{
    SettingIdWithContext::ItemIdPtr item;
    key.GetSetting(item);
    return item ? item->GetItemIndex() : -1;
}

} // namespace

TEST_F(FeatureHandles, KindIsCheckedAgainstTheSyntax)
{
    // Written as try and catch because the exception's function name matters too: the check sits
    // in the base constructor and reports that name, whichever handle class was used.
    try {
        StringFeatureRef wrong(m.components, Ctx(boolean));
        FAIL() << "a string handle on a boolean feature";
    } catch (const ExceptionFeatureIsOfADifferentType& e) {
        EXPECT_EQ(e.GetFunction(), CKString(u"FeatureRef::FeatureRef"));
    }
    // Page-size features (none in the generated vocabulary) take option handles.
    if (pageSize != DataModelIds::FEATURE_ANY) {
        EXPECT_NO_THROW(OptionFeatureRef(m.components, Ctx(pageSize)));
    }
    // The mapping itself needs no feature, so it is checked even when the vocabulary has none of
    // this syntax.
    EXPECT_EQ(FeatureRef::GetFeatureRefTypeForSyntax(AVK::AVTE_PAGESIZE), FeatureRef::FEATURE_REF_OPTION_FEATURE);

    // A list of integers without an item: an integer handle takes item 0,
    // a list handle the list itself.
    IntegerFeatureRef first(m.components, Ctx(integerList));
    // The address was given without an item, and the handle appended item 0 by itself, because an
    // integer handle can stand just for one element.
    EXPECT_EQ(LastItem(first.GetFeatureIdWithContextRef()), 0);
    ListOfValuesRef list(m.components, Ctx(integerList));
    EXPECT_EQ(list.GetFeatureIdWithContextRef(), Ctx(integerList));
    EXPECT_THROW(ListOfValuesRef(m.components, Ctx(integer)), ExceptionFeatureIsOfADifferentType);

    EXPECT_EQ(FeatureRef::GetDebugDisplayString(FeatureRef::FEATURE_REF_DATETIME_FEATURE),
              CKString(u"FEATURE_REF_DATETIME_FEATURE"));
    // A number outside the named kinds gives a fixed text and neither fails nor throws.
    EXPECT_EQ(FeatureRef::GetDebugDisplayString(FeatureRef::FeatureRefEnum(13)), CKString(u"UNKNOWN!"));
}

TEST_F(FeatureHandles, ReadersFallBackThroughDefaultsAndCapabilities)
{
    BooleanFeatureRef flag(m.components, Ctx(boolean));
    // Starts as true so that the later false proves the out parameter was written. The result
    // false says that no specified setting was found, not that b was left alone.
    bool b = true;
    EXPECT_FALSE(flag.GetValue(b));
    EXPECT_FALSE(b);
    // With no default stored the caller still gets an object of the right kind, marked
    // unspecified, and not a null pointer.
    std::unique_ptr<AttributeValue> def = flag.GetDefaultAttributeValue();
    EXPECT_EQ(def->GetAttributeValueType(), AVK::AVTE_BOOLEAN);
    EXPECT_FALSE(def->IsSpecified());

    // Present but unspecified: that value, result false, no default consulted.
    SetDefault(Ctx(boolean), std::make_unique<BooleanValue>(false));
    // The default is false and the setting true, so the value read tells where it came from.
    // Reading true together with the result false means the unspecified setting won over the
    // specified default.
    auto unspecified = std::make_unique<BooleanValue>(true);
    unspecified->SetIsSpecified(false);
    m.settings.values[Ctx(boolean)] = std::move(unspecified);
    EXPECT_FALSE(flag.GetValue(b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(flag.IsDefaultSpecified());

    // The option form without arguments ignores an unspecified present value.
    OptionFeatureRef choice(m.components, Ctx(option));
    // The two read forms differ here. The one with an out parameter hands over 5002 and returns
    // false, while the one without arguments gives VALUE_UNSPECIFIED.
    m.settings.SetOptionValue(Ctx(option), ValueId(DataModelIds::tagValueEnum(5002)), false);
    ValueId v;
    EXPECT_FALSE(choice.GetValue(v));
    EXPECT_EQ(v.GetValueEnum(), 5002);
    EXPECT_EQ(choice.GetValue().GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);

    // Option fallback: the first supported value.
    OptionFeatureRef fresh(m.components, FeatureIdWithContext(Ctx(integerList), FeatureId(option)));
    m.capabilities.options[option] = {ValueId(DataModelIds::tagValueEnum(5007))};
    // Options are listed, but the feature is not yet marked as supported, so the list is not used
    // and the value stays unspecified.
    EXPECT_FALSE(fresh.GetDefaultValue(v));
    EXPECT_EQ(v.GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);
    m.capabilities.supported.insert(option);
    EXPECT_FALSE(fresh.GetDefaultValue(v));
    EXPECT_EQ(v.GetValueEnum(), 5007);
    // The form without arguments reports specified defaults and does not pass on the 5007 that was
    // merely taken from the capabilities.
    EXPECT_EQ(fresh.GetDefaultValue().GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);

    // With a state manager the first option is the first one it gives a
    // state for: none when it gives no states, the first listed otherwise,
    // and the fallback agrees with the capability view every time.
    FakeStateInfo states;
    m.services.parts.stateInfo = &states;
    // The larger number comes first on purpose: the expected 5009 shows that the order of the list
    // decides and not the size of the numbers.
    m.capabilities.options[option] = {ValueId(DataModelIds::tagValueEnum(5009)),
                                      ValueId(DataModelIds::tagValueEnum(5007))};
    // Builds a new view on every call, since states and options change between the checks. An
    // empty view has no option 0, so the count is tested before it is read.
    const auto viewFirst = [&] {
        std::unique_ptr<OptionCapability> view = fresh.GetOptionCapabilities();
        return view->GetNumberOfValues() > 0 ? view->GetOptionWithState(0).GetValueId().GetValueEnum()
                                             : DataModelIds::VALUE_UNSPECIFIED;
    };
    EXPECT_FALSE(fresh.GetDefaultValue(v));
    EXPECT_EQ(v.GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);
    EXPECT_EQ(viewFirst(), DataModelIds::VALUE_UNSPECIFIED);
    // One state for two options: the first option gets it and so becomes the fallback.
    states.optionStates = {InterpretedState(true, CKString(u"i"), CKString())};
    EXPECT_FALSE(fresh.GetDefaultValue(v));
    EXPECT_EQ(v.GetValueEnum(), 5009);
    EXPECT_EQ(viewFirst(), 5009);
    // A state is still on offer, but there is no option left to go with it, so the fallback is
    // unspecified again.
    m.capabilities.options[option].clear();
    EXPECT_FALSE(fresh.GetDefaultValue(v));
    EXPECT_EQ(v.GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);
    // The state object is local and ends before the fixture's model does, so the pointer to it is
    // taken out first.
    m.services.parts.stateInfo = nullptr;
}

TEST_F(FeatureHandles, IntegerFallbackFollowsTheSupportedRanges)
{
    IntegerFeatureRef number(m.components, Ctx(integer));
    // Zero is used when the range contains it, otherwise the lower bound. So -5..10 gives 0, 5..10
    // gives 5, and -10..-5 gives -10 and not the nearer -5. In the last row the range is ignored
    // because the feature is not supported.
    struct Case {
        bool supported;
        int32_t lower, upper, expected;
    } cases[] = {{true, -5, 10, 0}, {true, 5, 10, 5}, {true, -10, -5, -10}, {false, 5, 10, 0}};
    for (const Case& c : cases) {
        m.capabilities.supported.clear();
        if (c.supported)
            m.capabilities.supported.insert(integer);
        m.capabilities.integerRanges[integer] = {c.lower, c.upper};
        // 99 is none of the expected results, so a reader that left the parameter untouched would
        // be noticed.
        int32_t out = 99;
        EXPECT_FALSE(number.GetValue(out));
        EXPECT_EQ(out, c.expected) << c.lower << ".." << c.upper;
    }

    // A list default with integer items gives its first item; an empty list
    // falls back to the capabilities.
    auto list = std::make_unique<ListOfValues>(AVK::AVTE_INTEGER);
    list->AddAttributeValue(std::make_unique<IntegerValue>(42));
    SetDefault(Ctx(integer), std::move(list));
    int32_t out = 0;
    // The first item counts as a real default, hence the result true, unlike a number taken from
    // the ranges.
    EXPECT_TRUE(number.GetDefaultValue(out));
    EXPECT_EQ(out, 42);
    m.capabilities.supported.insert(integer);
    m.capabilities.integerRanges[integer] = {-10, -5};
    SetDefault(Ctx(integer), std::make_unique<ListOfValues>(AVK::AVTE_INTEGER));
    // An empty list has no first item, so the reader goes on to the range -10..-5, returns its
    // lower bound and reports false.
    EXPECT_FALSE(number.GetDefaultValue(out));
    EXPECT_EQ(out, -10);
}

TEST_F(FeatureHandles, DateTimeWithoutDefaultIsTodayAtLocalMidnight)
{
    // SetUp does not insist on this feature, so the test is skipped when the vocabulary has none.
    if (dateTime == DataModelIds::FEATURE_ANY)
        GTEST_SKIP() << "no date-time feature in the vocabulary";
    DateTimeFeatureRef when(m.components, Ctx(dateTime));
    UtcTime value(0);
    EXPECT_FALSE(when.GetValue(value));
    // The fallback is midnight in the local time zone, so it has to be broken down in that zone;
    // in UTC the hour would usually not be 0.
    struct tm local = value.GetTimeInCurrentTimeZone();
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_sec, 0);
    EXPECT_EQ(local.tm_mday, UtcTime().GetTimeInCurrentTimeZone().tm_mday);
}

TEST_F(FeatureHandles, SettersRunInOneTransactionAndStoreAsGiven)
{
    IntegerFeatureRef number(m.components, Ctx(integer));
    m.capabilities.supported.insert(integer);
    m.capabilities.integerRanges[integer] = {1, 10};
    number.SetValue(500);  // outside every range: stored unchanged
    int32_t out = 0;
    EXPECT_TRUE(number.GetValue(out));
    EXPECT_EQ(out, 500);
    // One setter call makes one complete frame: a transaction opened, observers notified once, the
    // transaction closed with its changes kept.
    EXPECT_EQ(m.services.log.opened, 1);
    EXPECT_EQ(m.services.log.notified, 1);
    EXPECT_EQ(m.services.log.closedKeep, 1);

    number.SetDimensionValue(Dimension(12.3456, Dimension::UNITS_MMS));
    EXPECT_TRUE(number.GetValue(out));
    // The dimension is stored as an integer in thousandths of a millimetre, rounded: 12.3456 mm is
    // 12345.6 and becomes 12346.
    EXPECT_EQ(out, 12346);

    // Unspecified keeps the value.
    number.SetIsSpecified(false, true);
    EXPECT_FALSE(number.GetValue(out));
    EXPECT_EQ(out, 12346);
    EXPECT_FALSE(number.IsSpecified());

    // A write the store refuses with an exception: no delivery, no close.
    m.settings.throwOnWrite = true;
    EXPECT_THROW(number.SetValue(1), std::runtime_error);
    // Three setters succeeded before, SetValue, SetDimensionValue and SetIsSpecified, so both
    // counts stay at 3. The failed fourth call shows up as one abandoned transaction.
    EXPECT_EQ(m.services.log.notified, 3);
    EXPECT_EQ(m.services.log.closedKeep, 3);
    EXPECT_EQ(m.services.log.abandoned, 1);
}

TEST_F(FeatureHandles, DefaultsCopiesAndAssignment)
{
    DimensionFeatureRef length(m.components, Ctx(dimension));
    SetDefault(Ctx(dimension), std::make_unique<DimensionValue>(Dimension(7, Dimension::UNITS_MMS)));
    length.SetToDefaultValue();
    Dimension d;
    EXPECT_TRUE(length.GetValue(d));
    EXPECT_EQ(d.GetValue(Dimension::UNITS_MMS).GetIntValue(0.5), 7);
    m.defaults.values.clear();
    length.SetToDefaultValue();  // no default: cleared
    // Without a default the setting is removed altogether and not replaced by a neutral value.
    EXPECT_EQ(m.settings.Find(Ctx(dimension)), nullptr);

    // Copy only when the two settings differ logically.
    IntegerFeatureRef a(m.components, Ctx(integer));
    // The same integer feature at a different address, nested below the list feature, so a and b
    // are of one kind but have separate settings.
    IntegerFeatureRef b(m.components, FeatureIdWithContext(Ctx(integerList), FeatureId(integer)));
    a.CopyFromIfValuesLogicallyDiffer(b);  // both absent
    EXPECT_EQ(m.settings.copies, 0);
    // Written straight to the store and not through a handle, so these two calls open no
    // transaction and do not enter the count checked further down.
    m.settings.SetIntegerValue(b.GetFeatureIdWithContextRef(), 3);
    m.settings.SetIntegerValue(a.GetFeatureIdWithContextRef(), 3);
    a.CopyFromIfValuesLogicallyDiffer(b);  // equal
    EXPECT_EQ(m.settings.copies, 0);
    // Both settings still hold 3. Being specified is part of the logical comparison, so this alone
    // makes them differ and the next call copies.
    a.SetIsSpecified(false);
    a.CopyFromIfValuesLogicallyDiffer(b);  // specified against unspecified
    EXPECT_EQ(m.settings.copies, 1);
    EXPECT_TRUE(a.IsSpecified());

    // Assignment takes the address, not the other model's collaborators.
    Model other;
    IntegerFeatureRef foreign(other.components, Ctx(integerList));
    IntegerFeatureRef mine(m.components, Ctx(integer));
    mine = foreign;
    EXPECT_EQ(mine.GetFeatureIdWithContextRef(), foreign.GetFeatureIdWithContextRef());
    mine.SetValue(8);
    // Five transactions in this model: two SetToDefaultValue calls, one SetIsSpecified, the one
    // copy that really happened and this SetValue. The two copy calls that found no difference
    // opened none.
    EXPECT_EQ(m.services.log.opened, 5);
    EXPECT_EQ(other.services.log.opened, 0);
    // The clone keeps the concrete kind and the address even though it is returned as a pointer to
    // the base class.
    std::unique_ptr<FeatureRef> clone = mine.Clone();
    EXPECT_EQ(clone->GetFeatureRefType(), FeatureRef::FEATURE_REF_INTEGER_FEATURE);
    EXPECT_EQ(clone->GetFeatureIdWithContextRef(), mine.GetFeatureIdWithContextRef());
}

TEST_F(FeatureHandles, MediaCollectionMembersAndMemberKinds)
{
    ListOfFeaturesRef job(m.components, FeatureIdWithContext());
    const FeatureId mediaSize(DataModelIds::FEATURE_MEDIA_SIZE);
    // A media member asked for by its plain id is placed below the media collection, so the
    // address gains a level in front.
    std::unique_ptr<FeatureRef> viaCol = job.GetFeature(mediaSize);
    EXPECT_EQ(viaCol->GetFeatureIdWithContextRef(), Key({DataModelIds::FEATURE_MEDIA_COL, mediaSize.GetFeatureEnum()}));
    // The rule belongs to GetFeature(FeatureId) alone.
    std::unique_ptr<FeatureRef> direct = job.GetFeature(FeatureIdWithContext(mediaSize));
    EXPECT_EQ(direct->GetFeatureIdWithContextRef(), Key({mediaSize.GetFeatureEnum()}));
    EXPECT_EQ(direct->GetFeatureRefType(), viaCol->GetFeatureRefType());

    // The getter checks the kind itself, and the exception carries its name and not that of the
    // handle's constructor.
    try {
        job.GetOptionFeature(FeatureId(integer));
        FAIL() << "an option handle on an integer member";
    } catch (const ExceptionFeatureIsOfADifferentType& e) {
        EXPECT_EQ(e.GetFunction(), CKString(u"ListOfFeaturesRef::GetOptionFeature"));
    }
    EXPECT_EQ(job.GetIntegerFeature(FeatureId(integer)).GetFeatureIdWithContextRef(), Key({integer}));
    EXPECT_EQ(job.GetListOfValues(FeatureId(integerList)).GetFeatureRefType(), FeatureRef::FEATURE_REF_LIST_OF_VALUES);
    // The address names item 1 and so a single integer, not the list, which is why a list handle
    // on it is refused although the feature is the same.
    FeatureIdWithContext item(FeatureId(integerList), ListOfValuesItemId(1));
    EXPECT_THROW(job.GetListOfValues(item), ExceptionFeatureIsOfADifferentType);

    // Collection defaults: none gives an empty collection, another kind throws.
    FeatureIdWithContext col = Key({DataModelIds::FEATURE_MEDIA_COL});
    ListOfFeaturesRef media(m.components, col);
    EXPECT_EQ(media.GetDefaultAttributeValue()->GetAttributeValueType(), AVK::AVTE_LISTOFATTRIBUTES);
    SetDefault(col, std::make_unique<IntegerValue>(1));
    // A collection does not replace a default of the wrong kind by an empty one. ListOfValuesRef
    // does so in the same situation, so the two must not be treated alike.
    EXPECT_THROW(media.GetDefaultAttributeValue(), ExceptionFeatureIsOfADifferentType);
}

TEST_F(FeatureHandles, ListOfValuesItems)
{
    ListOfValuesRef list(m.components, Ctx(integerList));
    EXPECT_EQ(list.GetContainedFeatureRefType(), FeatureRef::FEATURE_REF_INTEGER_FEATURE);
    // CreateIntegerFeature without an index gives a handle just past the last item, and the item
    // appears when a value is set. The three passes therefore fill items 0, 1 and 2.
    for (int32_t v : {10, 20, 30})
        list.CreateIntegerFeature().SetValue(v);
    ASSERT_EQ(list.GetNumItems(), 3u);
    // This handle points at item 3 but is not written to, so the list keeps three items, as the
    // deletion below relies on.
    EXPECT_EQ(LastItem(list.CreateIntegerFeature().GetFeatureIdWithContextRef()), 3);
    EXPECT_EQ(list.CreateIntegerFeature(1).GetFeatureIdWithContextRef(),
              list.GetIntegerFeature(1).GetFeatureIdWithContextRef());
    EXPECT_THROW(list.GetOptionFeature(0), ExceptionFeatureIsOfADifferentType);

    // Past the end: the default, and false.
    SetDefault(FeatureIdWithContext(FeatureId(integerList), ListOfValuesItemId(7)), std::make_unique<IntegerValue>(5));
    // The default is stored for the address of item 7 itself. GetDefaultValue returns true for it,
    // while GetValue passes on the same 5 but returns false, because the list has no such item.
    int32_t out = 0;
    EXPECT_TRUE(list.GetIntegerFeature(7).GetDefaultValue(out));
    EXPECT_FALSE(list.GetIntegerFeature(7).GetValue(out));
    EXPECT_EQ(out, 5);

    std::unique_ptr<FeatureRef> byKind = list.GetFeature(2);
    // Must be fatal: the cast on the next line is valid just for an integer handle.
    ASSERT_EQ(byKind->GetFeatureRefType(), FeatureRef::FEATURE_REF_INTEGER_FEATURE);
    EXPECT_TRUE(static_cast<IntegerFeatureRef&>(*byKind).GetValue(out));
    EXPECT_EQ(out, 30);

    // Both indexes refer to the list as it was before the call. Items 2 and 0, holding 30 and 10,
    // go away and 20 moves to index 0. Removing item 0 first without adjusting the other index
    // would aim past the end.
    list.DeleteSpecificItems({2, 0});
    ASSERT_EQ(list.GetNumItems(), 1u);
    EXPECT_TRUE(list.GetIntegerFeature(0).GetValue(out));
    EXPECT_EQ(out, 20);
    list.SwapItems(ListOfValuesItemId(0), ListOfValuesItemId(1));
    // The test store records the pair it is given. The list has one item at this point, so what is
    // checked is that the indexes arrive unchanged, not the effect of a swap.
    EXPECT_EQ(m.settings.swapped, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetNumItems(), 0u);
    // Every transaction opened so far was closed and kept. Comparing the two counts saves keeping
    // a total for all the calls above.
    EXPECT_EQ(m.services.log.opened, m.services.log.closedKeep);

    // A default that is not a list gives an empty list.
    SetDefault(Ctx(integerList), std::make_unique<IntegerValue>(1));
    std::unique_ptr<AttributeValue> def = list.GetDefaultAttributeValue();
    // Must be fatal, because the cast below relies on the kind.
    ASSERT_EQ(def->GetAttributeValueType(), AVK::AVTE_LISTOFVALUES);
    EXPECT_EQ(static_cast<ListOfValues&>(*def).GetSize(), 0u);

    ListOfValuesRef collections(m.components, Ctx(collectionList));
    EXPECT_EQ(collections.GetContainedFeatureRefType(), FeatureRef::FEATURE_REF_LIST_OF_FEATURES);
    // No item exists yet, but the list still gives a handle for index 0, of the kind its elements
    // have.
    std::unique_ptr<FeatureRef> first = collections.GetFeature(0);
    EXPECT_EQ(first->GetFeatureRefType(), FeatureRef::FEATURE_REF_LIST_OF_FEATURES);
    EXPECT_EQ(LastItem(first->GetFeatureIdWithContextRef()), 0);
    if (dateTimeList != DataModelIds::FEATURE_ANY) {
        ListOfValuesRef times(m.components, Ctx(dateTimeList));
        EXPECT_EQ(times.GetContainedFeatureRefType(), FeatureRef::FEATURE_REF_DATETIME_FEATURE);
        EXPECT_EQ(times.GetFeature(0)->GetFeatureRefType(), FeatureRef::FEATURE_REF_DATETIME_FEATURE);
    }
}

// Handles, the settings' notification manager and the feature-change
// manager together.
class FeatureHandlesNotify : public FeatureHandles {
protected:
    // Declared before the notification manager, which is given its address, just as log stands
    // before the watcher that writes into it. Members are built in this order.
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    SettingsNotificationManager snm{DataModelIds::SETTINGS_CURRENT, &changes, nullptr};
    std::vector<notifytest::Delivery> log;
    notifytest::RecordingObserver watcher{log};

    void SetUp() override
    {
        // The base class checks the features first. The links to the managers are then set, before
        // a test body makes its first change.
        FeatureHandles::SetUp();
        m.settings.notifications = &snm;
        m.services.parts.featureChanges = &changes;
        // Registered for any settings, any feature and any kind of change, so nothing is filtered
        // out before it reaches the log.
        changes.RegisterObserver(watcher, DataModelIds::SETTINGS_ANY, notifytest::Key(DataModelIds::FEATURE_ANY),
                                 DataModelIds::FEAT_CHANGE_ANY, DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    }
};

TEST_F(FeatureHandlesNotify, ChangeOfAMediaMemberReachesTheObserver)
{
    ListOfFeaturesRef job(m.components, FeatureIdWithContext());
    std::unique_ptr<FeatureRef> type = job.GetFeature(FeatureId(DataModelIds::FEATURE_MEDIA_TYPE));
    ASSERT_EQ(type->GetFeatureRefType(), FeatureRef::FEATURE_REF_OPTION_FEATURE);
    static_cast<OptionFeatureRef&>(*type).SetValue(ValueId(DataModelIds::tagValueEnum(5002)));
    // One SetValue, one delivery. The check must be fatal because log[0] is read right after it.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].bundle);
    // The delivery names the changed member and not the collection around it, although the setting
    // is stored below that collection, as the next check shows.
    EXPECT_EQ(log[0].features, std::vector<int32_t>{DataModelIds::FEATURE_MEDIA_TYPE});
    EXPECT_EQ(m.settings.Find(Key({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_MEDIA_TYPE}))
                  ->GetAttributeValueType(),
              AVK::AVTE_OPTION);
}

TEST_F(FeatureHandlesNotify, DeletingAnItemReindexesPendingNotifications)
{
    ListOfValuesRef list(m.components, Ctx(integerList));
    // While notification is off, changes are collected and not delivered, so the three items are
    // still pending when one of them is deleted.
    changes.DisableObserverNotification();  // as a mass set does
    for (int32_t v : {10, 20, 30})
        list.CreateIntegerFeature().SetValue(v);
    EXPECT_TRUE(log.empty());

    // Removing item 0 moves the later items down, and the pending changes must move with them;
    // otherwise they would name items 1 and 2 of a list that ends at 1.
    list.DeleteItem(list.GetIntegerFeature(0));
    changes.EnableObserverNotification();
    // The pending changes are delivered on this explicit call, after notification has been
    // switched on again.
    changes.NotifyObservers();

    // Gathers the item indexes over all deliveries and leaves out entries for other features. They
    // are sorted afterwards, so the test does not depend on the order or grouping of the
    // deliveries.
    std::vector<int64_t> items;
    for (const auto& d : log)
        for (size_t i = 0; i < d.features.size(); ++i)
            if (d.features[i] == integerList)
                items.push_back(d.items[i]);
    std::sort(items.begin(), items.end());
    // Item 0's change is withdrawn; 1 and 2 became 0 and 1.
    EXPECT_EQ(items, (std::vector<int64_t>{0, 1}));
    // Item 1 now holds the 30 that was written as item 2, so the stored values and the delivered
    // indexes agree.
    int32_t out = 0;
    EXPECT_TRUE(list.GetIntegerFeature(1).GetValue(out));
    EXPECT_EQ(out, 30);
}
