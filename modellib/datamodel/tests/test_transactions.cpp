// Transactions and undo over a small stand-in settings tree: a root
// attribute (feature 2, a collection) under the manager's root transactor,
// with integer members and one list of integers.

#include "modellib/datamodel/TransactionRef.h"


#include <gtest/gtest.h>

#include <stdexcept>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/tests/test_notify_support.h"

using namespace DataModelIds;
using notifytest::Delivery;
using notifytest::F;
using notifytest::Key;
using notifytest::RecordingObserver;

namespace {

// Features the stand-in policies refuse.
constexpr int32_t kNotTransactable = 28;

bool StandInPolicies(const FeaturePolicies&, const SettingIdWithContext& id)
{
    return id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           id.GetSetting().GetFeatureEnum() != kNotTransactable;
}

// A list of simple values of the vocabulary (unique syntax 11).
tagFeatureEnum FindListOfValuesFeature()
{
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            const FeatureId id(F(f));
            if (id.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES &&
                id.GetSyntax() != AttributeValueKinds::AVTE_LISTOFVALUES &&
                id.GetSyntax() != AttributeValueKinds::AVTE_LISTOFATTRIBUTES)
                return F(f);
        } catch (...) {
        }
    }
    return FEATURE_ANY;
}

// Features of the vocabulary from 30 on (the stand-in members take any value).
std::vector<int32_t> KnownFeatures(size_t count)
{
    std::vector<int32_t> out;
    for (int32_t f = 30; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        try {
            FeatureId(F(f)).GetUniqueSyntax();
            out.push_back(f);
        } catch (...) {
        }
    }
    return out;
}

class Transactions : public ::testing::Test {
protected:
    // Declared first: outlives every transactor.
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    TransactionManager manager{nullptr, &changes, 1};
    // Stands aside: the installed policy function answers in its place.
    FeaturePolicies policiesObject{DataModelIds::DM_MODE_DOC_AND_DEVICE};
    const FeaturePolicies* policies = &policiesObject;
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&manager, policies, &jobLevel)};
    std::unique_ptr<Attribute> settings;
    std::vector<Delivery> log;
    RecordingObserver watcher{log};
    int undoStateEvents = 0;

    void SetUp() override
    {
        Transactor::SetTransactablePolicyFunction(&StandInPolicies);
        manager.SetRootTransactor(root);
        manager.SetEventHandler([this](const EventNotification& e) {
            if (e.GetEventId() == EVENT_SETTINGS_UNDO_STATE_CHANGED)
                ++undoStateEvents;
        });
        settings = std::make_unique<Attribute>(FeatureId(FEATURE_JOB_LEVEL), std::make_unique<ListOfAttributes>());
        settings->ProcessParentTransactorChange(root.get());
        manager.RecordTransactions();
        changes.RegisterObserver(watcher, SETTINGS_CURRENT, Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    void TearDown() override
    {
        settings.reset();
        Transactor::SetTransactablePolicyFunction(nullptr);
    }

    ListOfAttributes& Members() { return static_cast<ListOfAttributes&>(settings->GetValue()); }
    Attribute* Member(int32_t feature) { return Members().GetAttribute(FeatureId(F(feature))); }
    // The setter of the stand-in store: a new member, or a new value.
    void Set(int32_t feature, int32_t value)
    {
        if (Attribute* a = Member(feature))
            a->SetValue(std::make_unique<IntegerValue>(value));
        else
            Members().AddOrReplaceAttribute(FeatureId(F(feature)), std::make_unique<IntegerValue>(value));
    }
    // A change made through the value object itself.
    void SetThroughValue(int32_t feature, int32_t value)
    {
        static_cast<IntegerValue&>(Member(feature)->GetValue()).SetValue(value);
    }
    int32_t Get(int32_t feature)
    {
        Attribute* a = Member(feature);
        return a ? static_cast<const IntegerValue&>(a->GetValue()).GetValue() : -1;
    }
    void InTransaction(const std::function<void()>& change, bool keep = true)
    {
        TransactionRef ref(manager, false);
        change();
        changes.NotifyObservers();
        ref.Close(keep);
    }
    // The features of the notifications delivered since the last call.
    std::vector<std::vector<int32_t>> TakeDeliveries()
    {
        std::vector<std::vector<int32_t>> out;
        for (const Delivery& d : log)
            out.push_back(d.features);
        log.clear();
        return out;
    }
};

TEST_F(Transactions, UndoRestoresTheValueBeforeTheFirstChangeWithOneNotification)
{
    InTransaction([&] { Set(5, 1); });
    InTransaction([&] {
        Set(5, 2);
        SetThroughValue(5, 3);
    });
    EXPECT_EQ(Get(5), 3);
    EXPECT_EQ(Member(5)->GetNumberOfPreviousVersionsRecorded(), 1u);
    ASSERT_TRUE(manager.CanUndo());
    log.clear();
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);
    EXPECT_EQ(TakeDeliveries(), (std::vector<std::vector<int32_t>>{{5}}));
    EXPECT_FALSE(manager.CanUndo());
}

TEST_F(Transactions, AValueCopiedInPlaceIsBackedUpFirstAndASharedValueIsNeverChanged)
{
    InTransaction([&] { Set(5, 1); });
    // In place, twice in one transaction: the backup holds the value before the first.
    InTransaction([&] {
        EXPECT_TRUE(Member(5)->AssignValueInPlace(IntegerValue(2)));
        EXPECT_TRUE(Member(5)->AssignValueInPlace(IntegerValue(3)));
    });
    EXPECT_EQ(Get(5), 3);
    EXPECT_EQ(Member(5)->GetNumberOfPreviousVersionsRecorded(), 1u);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);

    // A value someone else holds, a value of another class, an unspecified
    // copy: only the first two are refused.
    const SharedPtr<AttributeValue> held = Member(5)->GetSharedValue();
    InTransaction([&] { EXPECT_FALSE(Member(5)->AssignValueInPlace(IntegerValue(4))); });
    EXPECT_EQ(static_cast<const IntegerValue&>(*held).GetValue(), 1);
    EXPECT_EQ(Get(5), 1);
    InTransaction([&] { EXPECT_FALSE(Member(5)->AssignValueInPlace(BooleanValue(true))); });
    IntegerValue unspecified(6);
    unspecified.SetIsSpecified(false);
    InTransaction([&] { Set(7, 0); });
    InTransaction([&] { EXPECT_TRUE(Member(7)->AssignValueInPlace(unspecified)); });
    EXPECT_EQ(Get(7), 6);
    EXPECT_FALSE(Member(7)->GetValue().IsSpecified());
}

TEST_F(Transactions, EmptyTransactionIsDroppedAndKeepFalseUndoesAtOnce)
{
    InTransaction([] {});
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(manager.GetNumberOfTransactionsInLastGroup(), 0u);

    InTransaction([&] { Set(5, 1); });
    InTransaction([&] { Set(5, 2); }, false);
    EXPECT_EQ(Get(5), 1);
    // The undone transaction is gone; the one before stays undoable.
    EXPECT_TRUE(manager.CanUndo());
}

TEST_F(Transactions, HistoryDepthOneKeepsOnlyTheLastTransaction)
{
    InTransaction([&] { Set(5, 1); });
    InTransaction([&] { Set(5, 2); });
    InTransaction([&] { Set(5, 3); });
    EXPECT_EQ(manager.GetNumberOfTransactionsInLastGroup(), 1u);
    // The discarded versions are cut from the chain.
    EXPECT_EQ(Member(5)->GetNumberOfPreviousVersionsRecorded(), 1u);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 2);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 2);
}

// Versions cut off the history serve later backups: whatever they held
// before, the undo puts back the value before the last transaction, its class
// and its specified flag, also where a member changes class between them.
TEST_F(Transactions, CutOffVersionsMadeBackupsAgainHoldTheValueBeforeTheChange)
{
    const std::vector<int32_t> known = KnownFeatures(2);
    ASSERT_EQ(known.size(), 2u);
    const int32_t kind = known[0];
    const int32_t flag = known[1];
    const auto round = [&](int32_t r) {
        InTransaction([&] {
            const auto put = [&](int32_t feature, std::unique_ptr<AttributeValue> value) {
                if (Attribute* a = Member(feature))
                    a->SetValue(std::move(value));
                else
                    Members().AddOrReplaceAttribute(FeatureId(F(feature)), std::move(value));
            };
            Set(5, r);
            auto unspecified = std::make_unique<IntegerValue>(r);
            unspecified->SetIsSpecified(r % 2 == 0);
            put(flag, std::move(unspecified));
            if (r % 2)
                put(kind, std::make_unique<BooleanValue>(true));
            else
                put(kind, std::make_unique<StringValue>(CKString(r % 4 ? u"two" : u"four")));
        });
    };
    for (int32_t r = 1; r <= 6; ++r)
        round(r);
    log.clear();
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 5);
    EXPECT_EQ(Get(flag), 5);
    EXPECT_FALSE(Member(flag)->GetValue().IsSpecified());
    EXPECT_EQ(Member(kind)->GetValue().GetAttributeValueType(), AttributeValueKinds::AVTE_BOOLEAN);
    round(7);
    round(8);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 7);
    EXPECT_FALSE(Member(flag)->GetValue().IsSpecified());
    round(10);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 7);
    EXPECT_TRUE(Member(kind)->GetValue().IsEqual(BooleanValue(true)));
    round(12);
    round(13);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 12);
    EXPECT_TRUE(Member(flag)->GetValue().IsSpecified());
    EXPECT_TRUE(Member(kind)->GetValue().IsEqual(StringValue(CKString(u"four"))));
}

TEST_F(Transactions, NestedBeginsCloseOnceAndOneUndoEndMakesAllUndo)
{
    InTransaction([&] { Set(5, 1); });
    {
        TransactionRef outer(manager, false);
        Set(5, 2);
        {
            TransactionRef inner(manager, false);
            Set(6, 7);
            inner.Close(false);
        }
        EXPECT_TRUE(manager.GetLastGroupStatus()->IsOpen());
        outer.Close(true);
        outer.Close(true);  // acts once
    }
    EXPECT_EQ(Get(5), 1);
    EXPECT_EQ(Member(6), nullptr);
}

TEST_F(Transactions, GroupBecomesOneTransactionOfTheEnclosingGroup)
{
    InTransaction([&] { Set(5, 1); });
    {
        TransactionRef group(manager, true);
        InTransaction([&] { Set(5, 2); });
        InTransaction([&] { Set(6, 3); });
        InTransaction([&] { Set(5, 4); });
        EXPECT_EQ(manager.GetNumberOfGroups(), 2u);
        group.Close(true);
    }
    EXPECT_EQ(manager.GetNumberOfGroups(), 1u);
    EXPECT_EQ(manager.GetNumberOfTransactionsInLastGroup(), 1u);
    ASSERT_TRUE(manager.CanUndo());
    log.clear();
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);
    EXPECT_EQ(Member(6), nullptr);
    // One bundle: the restored member and the root collection.
    ASSERT_EQ(log.size(), 1u);
}

// A group closed inside an open transaction hands its backups to it: a later
// change there of a member the group changed records no second version, and
// a change of a member it did not change records its first.
TEST_F(Transactions, ChangesAfterAMergedGroupKeepTheGroupsBackups)
{
    InTransaction([&] {
        Set(5, 1);
        Set(6, 1);
    });
    {
        TransactionRef outer(manager, false);
        {
            TransactionRef group(manager, true);
            InTransaction([&] { Set(5, 2); });
            group.Close(true);
        }
        Set(5, 3);
        SetThroughValue(5, 4);
        Set(6, 5);
        EXPECT_EQ(Member(5)->GetNumberOfPreviousVersionsRecorded(), 1u);
        EXPECT_EQ(Member(6)->GetNumberOfPreviousVersionsRecorded(), 1u);
        outer.Close(true);
    }
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);
    EXPECT_EQ(Get(6), 1);
    // The next transaction records its own versions again.
    InTransaction([&] {
        Set(5, 6);
        Set(5, 7);
    });
    EXPECT_EQ(Member(5)->GetNumberOfPreviousVersionsRecorded(), 1u);
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);
}

// The same over a few members and over more than a transaction keeps in its
// short list: the group's members and the outer transaction's own one all
// keep one version, and the undo restores every one of them.
TEST_F(Transactions, MergedBackupsHoldForFewAndForManyMembers)
{
    // Members new to each run, created in its first transaction.
    const std::vector<int32_t> features = KnownFeatures(3 + 12);
    ASSERT_EQ(features.size(), 15u);
    size_t first = 0;
    for (const int32_t count : {3, 12}) {
        SCOPED_TRACE(count);
        const auto feature = [&](int32_t i) { return features[first + static_cast<size_t>(i)]; };
        InTransaction([&] {
            for (int32_t i = 0; i < count; ++i)
                Set(feature(i), 1);
        });
        {
            TransactionRef outer(manager, false);
            Set(feature(0), 2);
            {
                TransactionRef group(manager, true);
                InTransaction([&] {
                    for (int32_t i = 1; i < count; ++i)
                        Set(feature(i), 3);
                });
                group.Close(true);
            }
            for (int32_t i = 0; i < count; ++i) {
                Set(feature(i), 4);
                EXPECT_EQ(Member(feature(i))->GetNumberOfPreviousVersionsRecorded(), 1u) << i;
            }
            outer.Close(true);
        }
        manager.UndoLastTransaction();
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(Get(feature(i)), 1) << i;
        first += static_cast<size_t>(count);
    }
}

TEST_F(Transactions, RejectedFeaturesAreNotRestored)
{
    InTransaction([&] {
        Set(5, 1);
        Set(kNotTransactable, 1);
    });
    InTransaction([&] {
        Set(5, 2);
        Set(kNotTransactable, 2);
    });
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);
    EXPECT_EQ(Get(kNotTransactable), 2);
}

TEST_F(Transactions, UndoStateEventFollowsTheFlag)
{
    const int before = undoStateEvents;
    InTransaction([&] { Set(5, 1); });
    EXPECT_TRUE(manager.CanUndo());
    EXPECT_EQ(undoStateEvents, before + 1);
    {
        TransactionRef ref(manager, false);
        EXPECT_FALSE(manager.CanUndo());  // open again
        EXPECT_EQ(undoStateEvents, before + 2);
        Set(5, 2);
        ref.Close(true);
    }
    EXPECT_EQ(undoStateEvents, before + 3);
    manager.UndoLastTransaction();
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(undoStateEvents, before + 4);
}

TEST_F(Transactions, AnExceptionInASetterUndoesAndClosesTheTransaction)
{
    InTransaction([&] { Set(5, 1); });
    try {
        TransactionRef ref(manager, false);
        Set(5, 2);
        throw std::runtime_error("setter failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Get(5), 1);
    EXPECT_FALSE(manager.GetLastGroupStatus()->IsOpen());
    // Later transactions are not nested in a dead one: they close and undo.
    InTransaction([&] { Set(5, 3); });
    EXPECT_TRUE(manager.CanUndo());
    manager.UndoLastTransaction();
    EXPECT_EQ(Get(5), 1);

    // Without an exception an unclosed reference leaves its transaction open.
    { TransactionRef unclosed(manager, false); }
    EXPECT_TRUE(manager.GetLastGroupStatus()->IsOpen());
    manager.EndTransaction(true);
}

TEST_F(Transactions, DeletedListItemsComeBackAndOnlyTheListIsReported)
{
    const tagFeatureEnum listFeature = FindListOfValuesFeature();
    ASSERT_NE(listFeature, FEATURE_ANY);
    InTransaction([&] {
        Members().AddOrReplaceAttribute(FeatureId(listFeature), std::make_unique<ListOfValues>());
        auto& list = static_cast<ListOfValues&>(Member(listFeature)->GetValue());
        for (int32_t v : {10, 20, 30})
            list.AddAttributeValue(std::make_unique<IntegerValue>(v));
    });
    auto list = [&]() -> ListOfValues& { return static_cast<ListOfValues&>(Member(listFeature)->GetValue()); };
    InTransaction([&] {
        // An item changed through its value, then an item deleted.
        static_cast<IntegerValue&>(list().GetAttributeValueByIndex(1)).SetValue(21);
        list().DeleteAttributeByIndex(0);
    });
    ASSERT_EQ(list().GetSize(), 2u);
    log.clear();
    manager.UndoLastTransaction();
    ASSERT_EQ(list().GetSize(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<const IntegerValue&>(list().GetAttributeValueByIndex(i)).GetValue(),
                  static_cast<int32_t>(10 * (i + 1)));
        EXPECT_EQ(static_cast<const ListOfValuesItemId&>(list().GetAttributeByIndex(i).GetAttributeId()).GetItemIndex(),
                  i);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].features, std::vector<int32_t>{listFeature});
    EXPECT_EQ(log[0].items, std::vector<int64_t>{-1});
}

} // namespace

