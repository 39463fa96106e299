// The data model's feature services over real settings, transactions and
// observer managers: handle choice, typed getters, mass sets, the undo
// event, defaults contexts and notification guards; and the interpreted
// state of the constraint engine that the capability views copy.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "modellib/datamodel/tests/test_notify_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;
using settingstest::Key;

namespace {

// Remembers the flags of every support question.
class AskedCapabilities : public servicestest::PlainCapabilities {
public:
    // Mutable because IsSupported is const but has to append to it. The pairs are in call order,
    // with useCache first.
    mutable std::vector<std::pair<bool, bool>> asked;
    bool IsSupported(const FeatureIdWithContext&, bool useCache, bool cacheForAncestors) const override
    {
        asked.emplace_back(useCache, cacheForAncestors);
        return true;
    }
};

class FeatureServicesTest : public ::testing::Test {
protected:
    // The parts are wired in the body, when all members exist. The transaction manager already has
    // the address of services by then, but the parts behind it are still being filled in.
    FeatureServicesTest()
    {
        // The manager and the settings get the same root transactor, which joins writes to the
        // settings with the transactions that the undo tests look at.
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        services.parts.current = &settings;
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
        services.parts.policies = &policies;
        services.parts.capabilities = &capabilities;
        services.parts.defaults = &defaults;
    }

    // The declaration order matters. Settings takes the addresses of the filter creator, notifier,
    // defaults and policies and refers to both observer managers, and root points to the
    // transaction manager, so those come first. Destruction runs in reverse, which means the
    // settings go before the objects they refer to.
    settingstest::TestFilterCreator filters;
    settingstest::TestNotifier listNotifier;
    settingstest::TestDefaults storeDefaults;
    settingstest::TestPolicies policies;
    AskedCapabilities capabilities;
    servicestest::NoDefaults defaults;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    servicestest::PartsFeatureServices services;
    TransactionManager transactions{&services, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &policies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, &filters, &listNotifier,
                                      &storeDefaults, &policies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false,
                                      0)};
    // Must come before watcher, which is constructed with it and records its deliveries there.
    std::vector<notifytest::Delivery> log;
    notifytest::RecordingObserver watcher{log};
};

TEST_F(FeatureServicesTest, GetFeaturePicksTheHandleBySyntax)
{
    // The two FEATURE_FINISHINGS rows show that the whole context decides, not just the feature:
    // the list itself gives a list handle, while one item in it (-1000) gives an option handle.
    struct Case {
        FeatureIdWithContext feature;
        FeatureRef::FeatureRefEnum kind;
    } cases[] = {
        {FeatureIdWithContext(FeatureId(FEATURE_ANY)), FeatureRef::FEATURE_REF_OPTION_FEATURE},
        {Key({FEATURE_COPIES}), FeatureRef::FEATURE_REF_INTEGER_FEATURE},
        {Key({FEATURE_JOB_NAME}), FeatureRef::FEATURE_REF_STRING_FEATURE},
        {Key({FEATURE_MEDIA_COL}), FeatureRef::FEATURE_REF_LIST_OF_FEATURES},
        {Key({FEATURE_FINISHINGS}), FeatureRef::FEATURE_REF_LIST_OF_VALUES},
        {Key({FEATURE_FINISHINGS, -1000}), FeatureRef::FEATURE_REF_OPTION_FEATURE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services.GetFeature(c.feature)->GetFeatureRefType(), c.kind) << c.feature.GetDumpDisplayString(false).ToUtf8();
    // Asking for no feature in particular gives the handle of the job level.
    EXPECT_EQ(services.GetFeatures().GetFeatureIdRef().GetFeatureEnum(), FEATURE_JOB_LEVEL);
}

TEST_F(FeatureServicesTest, TypedGettersRefuseAnotherSyntaxUnderTheirOwnName)
{
    EXPECT_EQ(services.GetIntegerFeature(Key({FEATURE_COPIES})).GetFeatureRefType(),
              FeatureRef::FEATURE_REF_INTEGER_FEATURE);
    // A plain EXPECT_THROW could not look inside the exception, and the point here is the function
    // name it carries: that of the getter the caller used.
    try {
        services.GetBooleanFeature(Key({FEATURE_COPIES}));
        FAIL() << "an integer feature became a Boolean handle";
    } catch (const ExceptionFeatureIsOfADifferentType& e) {
        EXPECT_EQ(e.GetFunction(), CKString(u"DataModelFeatureServices::GetBooleanFeature"));
    }
    EXPECT_EQ(services.GetListOfValues(Key({FEATURE_FINISHINGS})).GetFeatureRefType(),
              FeatureRef::FEATURE_REF_LIST_OF_VALUES);
    // An item of the list is not the list.
    EXPECT_THROW(services.GetListOfValues(Key({FEATURE_FINISHINGS, -1000})), ExceptionFeatureIsOfADifferentType);
    EXPECT_THROW(services.GetListOfValues(Key({FEATURE_COPIES})), ExceptionFeatureIsOfADifferentType);
}

// Two begins need two ends. After the first end one mass set is still open, so the log is empty;
// the second end releases one delivery that names only FEATURE_COPIES.
TEST_F(FeatureServicesTest, MassSetsNestAndOnlyTheOutermostEndDelivers)
{
    services.RegisterObserver(watcher, SETTINGS_CURRENT, Key({FEATURE_COPIES}), OBSERVER_PRIORITY_FEATURE_SYNC);
    IntegerFeatureRef copies = services.GetIntegerFeature(Key({FEATURE_COPIES}));
    services.BeginMassSet();
    services.BeginMassSet();
    copies.SetValue(4);
    services.EndMassSet();
    EXPECT_TRUE(log.empty());
    services.EndMassSet();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{FEATURE_COPIES});

    // Takes the same four arguments as the registration. The write of 5 then leaves the log at one
    // entry, which shows that the observer is really gone.
    services.UnregisterObserver(watcher, SETTINGS_CURRENT, Key({FEATURE_COPIES}), OBSERVER_PRIORITY_FEATURE_SYNC);
    copies.SetValue(5);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FeatureServicesTest, UndoStateEventsReachEventObserversAndUndoRestores)
{
    // Starts at -1, a number the test never writes, so a read that delivers nothing cannot pass
    // for a real value.
    const auto value = [](const IntegerFeatureRef& ref) {
        int32_t n = -1;
        ref.GetValue(n);
        return n;
    };
    services.RegisterObserver(watcher, EventId(EVENT_SETTINGS_UNDO_STATE_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    // Comes before the writes, because the test expects them to be undoable.
    services.RecordTransactions();
    IntegerFeatureRef copies = services.GetIntegerFeature(Key({FEATURE_COPIES}));
    copies.SetValue(2);
    copies.SetValue(6);
    EXPECT_TRUE(services.CanUndo());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().changes, std::vector<int32_t>{EVENT_SETTINGS_UNDO_STATE_CHANGED});

    // Two writes were made, 2 and then 6, but there is a single step to take back: the value
    // returns to 2 and CanUndo is false afterwards.
    services.UndoLastTransaction();
    EXPECT_EQ(value(copies), 2);
    EXPECT_FALSE(services.CanUndo());

    {
        // A group transaction collects the changes of several handles.
        std::unique_ptr<TransactionRef> group = services.GetOpenGroupTransactionRef();
        // Both writes fall inside the group, so they form one transaction once it is closed with
        // true, which keeps them.
        copies.SetValue(8);
        copies.SetValue(9);
        group->Close(true);
    }
    // Goes back to 2, the value before the group. Had 8 and 9 been separate transactions, the undo
    // would have stopped at 8.
    services.UndoLastTransaction();
    EXPECT_EQ(value(copies), 2);
}

// The caller gives one flag, and it arrives as both useCache and cacheForAncestors; false and true
// are both tried, so a fixed value for either would show.
TEST_F(FeatureServicesTest, SupportQuestionsPassTheCacheFlagTwice)
{
    services.IsFeatureSupported(Key({FEATURE_COPIES}), false);
    services.IsFeatureSupported(Key({FEATURE_COPIES}), true);
    EXPECT_EQ(capabilities.asked, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
}

TEST_F(FeatureServicesTest, DefaultsContextReplacesListsByTheirContextFeature)
{
    // Without a list item in the context there is nothing to replace, so the same context comes
    // back.
    const FeatureIdWithContext plain = Key({FEATURE_MEDIA_COL, FEATURE_JOB_NAME});
    EXPECT_TRUE(services.GetAppropriateFeatureForDefaults(plain)->IsEqual(plain));

    // A list of values whose items have a context feature of their own.
    int32_t list = 0;
    std::unique_ptr<FeatureId> context;
    // The assignment inside the condition is intended: a list without a context feature leaves
    // context null and the search continues, while the first hit ends the loop and is remembered
    // in list. Numbers that throw are skipped.
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && !context; ++f) {
        try {
            FeatureId id(handletest::F(f));
            if (id.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && (context = id.TryToGetCorrespondingContextFeature()))
                list = f;
        } catch (...) {
        }
    }
    ASSERT_TRUE(context) << "the vocabulary has no list with a context feature";
    // Three entries become two: the list and its item -1000 are replaced together by the context
    // feature, and FEATURE_COPIES stays the leaf.
    FeatureIdWithContext expected;
    expected.PushFeature(*context);
    expected.PushFeature(FeatureId(FEATURE_COPIES));
    EXPECT_TRUE(services.GetAppropriateFeatureForDefaults(Key({list, -1000, FEATURE_COPIES}))->IsEqual(expected));
}

// Other settings get a null pointer instead of a guard, so callers have to expect one. For the
// current settings the deferral lasts as long as the guard: the count is 1 inside the block and 0
// after it.
TEST_F(FeatureServicesTest, NotificationGuardsOnlyForTheCurrentSettings)
{
    EXPECT_FALSE(services.GetDeferSettingsNotificationsAutoPtr(SETTINGS_DEFAULT));
    EXPECT_FALSE(services.GetDisableSettingsNotificationsAutoPtr(SETTINGS_CAPABILITIES));
    {
        std::unique_ptr<DeferSettingsNotifications> defer =
            services.GetDeferSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
        ASSERT_TRUE(defer);
        EXPECT_EQ(settings.GetSettingsNotificationManager().GetDeferralCount(), 1);
    }
    EXPECT_EQ(settings.GetSettingsNotificationManager().GetDeferralCount(), 0);
}

TEST_F(FeatureServicesTest, DefaultOfAFeatureComesFromItsHandle)
{
    // No default settings hold one: the handle derives an unspecified value.
    std::unique_ptr<AttributeValue> value = services.GetFeatureDefaultAttributeValue(Key({FEATURE_COPIES}));
    // The fixture's NoDefaults has nothing to offer, yet the result is not null and its type still
    // follows the syntax of the feature.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetAttributeValueType(), AVK::AVTE_INTEGER);
    EXPECT_FALSE(value->IsSpecified());
    EXPECT_FALSE(services.IsFeatureStateOnly(Key({FEATURE_COPIES})));
}

// Takes every setting on import but the excluded features; throws at the
// poisoned one.
class SelectingFilter : public settingstest::TestFilter {
public:
    SelectingFilter(std::set<int32_t> excluded, int32_t poisoned)
        : TestFilter(AttributeFilter::E_INCLUDE_UNSPECIFIED), m_excluded(std::move(excluded)), m_poisoned(poisoned)
    {
    }
    bool IsIncludedOnImport(const SettingIdWithContext& s, bool) const override
    {
        // The poisoned feature is tested first, so it throws even if it is excluded as well.
        const int32_t f = s.GetSetting().GetFeatureEnum();
        if (f == m_poisoned)
            throw std::runtime_error("filter failed");
        return m_excluded.count(f) == 0;
    }
    // Must create a SelectingFilter: a clone made by the base class would lose the excluded set
    // and the poisoned feature.
    std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<SelectingFilter>(*this); }

private:
    std::set<int32_t> m_excluded;
    int32_t m_poisoned;
};

class SelectingFilterCreator : public IAttributeFilterCreator {
public:
    std::set<int32_t> excluded;
    // Stays at -1 until a test chooses the feature to fail on.
    int32_t poisoned = -1;
    // Builds the filter from the members as they are at the call and ignores the requested format
    // and context choices. A test can thus change poisoned between two calls, while filters
    // created earlier keep their own copies.
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return std::make_unique<SelectingFilter>(excluded, poisoned);
    }
};

TEST_F(FeatureServicesTest, SetToDefaultValuesResetsTheFilteredSettingsInOneDelivery)
{
    // services.parts keeps plain pointers to fakeDefaults and creator, so both must live until the
    // last call to services in this test.
    handletest::FakeDefaults fakeDefaults;
    fakeDefaults.values[Key({FEATURE_COPIES})] = std::make_unique<IntegerValue>(1);
    services.parts.defaults = &fakeDefaults;
    SelectingFilterCreator creator;
    creator.excluded = {FEATURE_JOB_NAME};
    services.parts.filters = &creator;
    services.RecordTransactions();

    IntegerFeatureRef copies = services.GetIntegerFeature(Key({FEATURE_COPIES}));
    StringFeatureRef name = services.GetStringFeature(Key({FEATURE_JOB_NAME}));
    // Both writes come before the observer is registered, so the log holds nothing but the reset.
    // Registering for FEATURE_ANY means that a change to the job name would show up there too.
    copies.SetValue(5);
    name.SetValue(CKString(u"report"));
    services.RegisterObserver(watcher, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                              OBSERVER_PRIORITY_FEATURE_SYNC);

    SetOfSettingIds set;
    set.InsertSetting(Key({FEATURE_COPIES}));
    set.InsertSetting(Key({FEATURE_JOB_NAME}));
    set.InsertSetting(FeatureIdWithContext(FeatureId(FEATURE_ANY)));  // the wildcard is passed over
    services.SetToDefaultValues(set, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);

    // Neither 0 nor the earlier 5 is the default, so a 1 can only come from the reset.
    int32_t n = 0;
    CKString text;
    EXPECT_TRUE(copies.GetValue(n));
    EXPECT_EQ(n, 1);
    name.GetValue(text);
    EXPECT_EQ(text, CKString(u"report"));  // not taken by the filter
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{FEATURE_COPIES});
    // The undo brings back the 5 from before the reset, so the reset itself was recorded as a
    // transaction.
    services.UndoLastTransaction();  // one transaction
    copies.GetValue(n);
    EXPECT_EQ(n, 5);

    // A failure part way: nothing changes, and later changes are delivered.
    log.clear();
    // The set also holds FEATURE_COPIES, which the filter accepts. That it still reads 6 after the
    // exception shows that no partial reset is left behind.
    creator.poisoned = FEATURE_JOB_NAME;
    copies.SetValue(6);
    // Setting 6 was itself delivered; clearing again leaves only what happens from the failing
    // call on.
    log.clear();
    EXPECT_THROW(services.SetToDefaultValues(set, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                 std::runtime_error);
    copies.GetValue(n);
    EXPECT_EQ(n, 6);
    // This write is delivered right away, so the failed call did not leave notifications deferred.
    copies.SetValue(7);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.back().features, std::vector<int32_t>{FEATURE_COPIES});
}

TEST(InterpretedStateTest, PlainStateHasNoRankAndNoHiddenFlags)
{
    const InterpretedState state(true, CKString(u"why"), CKString());
    EXPECT_TRUE(state.IsDisabled());
    EXPECT_FALSE(state.IsCleared());
    EXPECT_FALSE(state.IsHidden());
    EXPECT_TRUE(state.HasInfoBtnMsg());
    EXPECT_FALSE(state.HasCbrBtnMsg());
    // The three-argument constructor takes no priority; this is the number such a state reports.
    EXPECT_EQ(state.GetMaxConstrainingFeatPriority(), 10000000);

    // Starts out different from state in all three flags, both messages and the priority, so a
    // member that the assignment failed to copy would keep a visibly wrong value.
    InterpretedState copy(false, true, true, CKString(), CKString(u"cbr"), 26010);
    copy = state;
    EXPECT_TRUE(copy.IsDisabled());
    EXPECT_FALSE(copy.IsHidden());
    EXPECT_EQ(copy.GetInfoBtnMsg(), CKString(u"why"));
    EXPECT_EQ(copy.GetMaxConstrainingFeatPriority(), 10000000);
}

}  // namespace
