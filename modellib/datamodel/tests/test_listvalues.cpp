// List values and attributes: element kinds, numbering, equivalence,
// copies, parenting and the errors of the list operations.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/Transactor.h"
#include "modellib/datamodel/tests/test_transactor_support.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

using transactortest::CountingTransactor;

// Appends one IntegerValue per argument, in order, so Integers({10, 20, 30}) holds three items
// with indexes 0, 1 and 2. The first one also fixes the element type; an empty argument list would
// leave the type unspecified.
std::unique_ptr<ListOfValues> Integers(std::initializer_list<int> values)
{
    auto list = std::make_unique<ListOfValues>();
    for (int v : values)
        list->AddAttributeValue(std::make_unique<IntegerValue>(v));
    return list;
}

// Reads the index out of each item's own id, in item order, so a test can see whether the stored
// numbers still match the positions. The unchecked cast relies on a ListOfValues refusing any
// other kind of id, which the Errors test covers.
std::vector<uint32_t> Indexes(const ListOfValues& list)
{
    std::vector<uint32_t> indexes;
    for (const auto& item : list.GetItems())
        indexes.push_back(static_cast<const ListOfValuesItemId&>(item->GetAttributeId()).GetItemIndex());
    return indexes;
}

// The cast is unchecked, so pass only lists of integers. The specified flag is not part of the
// result: a list with an unspecified value needs a separate check, as in AddMissingValues.
std::vector<int> IntegerValues(const ListOfValues& list)
{
    std::vector<int> values;
    for (const auto& item : list.GetItems())
        values.push_back(static_cast<const IntegerValue&>(item->GetValue()).GetValue());
    return values;
}

// ---------------------------------------------------------------------------
// ListOfValues
// ---------------------------------------------------------------------------

TEST(ListOfValues, ElementKindFixedByTheFirstItem)
{
    ListOfValues list;
    EXPECT_EQ(list.GetElementType(), AttributeValue::AVTE_UNSPECIFIED);
    list.AddAttributeValue(std::make_unique<IntegerValue>(1));
    EXPECT_EQ(list.GetElementType(), AttributeValue::AVTE_INTEGER);
    // The refusal comes before the list changes: the size is still 1 afterwards.
    EXPECT_THROW(list.AddAttributeValue(std::make_unique<StringValue>(CKString(u"x"))),
                 ExceptionAttributeValueTypeMismatch);
    EXPECT_EQ(list.GetSize(), 1u);

    // The values are added one by one, not all or nothing: 2 goes in, the boolean throws, and the
    // last 3 is never reached. A caller that catches the exception has to expect a partly extended
    // list.
    std::vector<SharedPtr<AttributeValue>> values = {SharedPtr<AttributeValue>(new IntegerValue(2)),
                                                     SharedPtr<AttributeValue>(new BooleanValue(true)),
                                                     SharedPtr<AttributeValue>(new IntegerValue(3))};
    EXPECT_THROW(list.AddSharedAttributeValues(values), ExceptionAttributeValueTypeMismatch);
    EXPECT_EQ(IntegerValues(list), (std::vector<int>{1, 2}));  // the value before the mismatch stays
    EXPECT_EQ(list.GetItems()[1]->GetValuePtr(), values[0].get());  // shared with the caller
}

TEST(ListOfValues, ItemsAreNumberedByPosition)
{
    std::unique_ptr<ListOfValues> list = Integers({10, 20, 30});
    EXPECT_EQ(Indexes(*list), (std::vector<uint32_t>{0, 1, 2}));
    // Deleting closes the gap: 20 and 30 move from indexes 1 and 2 to 0 and 1, so an index or id
    // remembered from before the deletion now names another item or none.
    list->DeleteAttributeByIndex(0);
    EXPECT_EQ(Indexes(*list), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{20, 30}));

    list->AddAttributeValue(std::make_unique<IntegerValue>(40));
    // Index 5 is past the three items. Swapping then does nothing and does not throw, unlike the
    // access by index.
    list->SwapAttributes(0, 5);
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{20, 30, 40}));
    // A swap exchanges the places of the items but the numbers stay with the places, so 40 now has
    // index 0 and 20 has index 2.
    list->SwapAttributes(0, 2);
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{40, 30, 20}));
    EXPECT_EQ(Indexes(*list), (std::vector<uint32_t>{0, 1, 2}));

    // Each change pairs the id before the sort with the id after it. Sorting 40, 30, 20 moves 20
    // from 2 to 0 and 40 from 0 to 2; 30 stays at 1 and is not reported, hence two entries and not
    // three.
    ListOfValuesItemIdChanges changes;
    EXPECT_TRUE(list->SortAttributes(changes));
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{20, 30, 40}));
    EXPECT_EQ(Indexes(*list), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first.GetItemIndex(), 2u);
    EXPECT_EQ(changes[0].second.GetItemIndex(), 0u);

    // Deletion by address takes out the middle item, 30, and renumbers 40 from 2 to 1. A null
    // pointer is accepted and changes nothing.
    list->DeleteAttribute(&list->GetAttributeByIndex(1));
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{20, 40}));
    EXPECT_EQ(Indexes(*list), (std::vector<uint32_t>{0, 1}));
    list->DeleteAttribute(nullptr);
    EXPECT_EQ(list->GetSize(), 2u);
}

TEST(ListOfValues, Errors)
{
    std::unique_ptr<ListOfValues> list = Integers({1, 2});
    // With two items, index 2 is the first one out of range. Reading and deleting by index throw
    // there; only the OrNull variant answers with null.
    EXPECT_THROW(list->GetAttributeByIndex(2), ExceptionIndexOutOfBounds);
    EXPECT_THROW(list->GetAttributeValueByIndex(2), ExceptionIndexOutOfBounds);
    EXPECT_THROW(list->DeleteAttributeByIndex(2), ExceptionIndexOutOfBounds);
    EXPECT_EQ(list->GetAttributeByIndexOrNull(2), nullptr);
    EXPECT_THROW(list->AddAttribute(std::unique_ptr<Attribute>()), ExceptionInvalidAttributeOperationParamter);
    EXPECT_THROW(list->AddAttributeValue(nullptr), ExceptionInvalidAttributeOperationParamter);
    // The value would fit, but the id does not: items of this list must carry an item id, since
    // they are numbered by position.
    EXPECT_THROW(list->AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(3))),
                 ExceptionInappropriateAttributeId);
    ListOfAttributes record;
    // An iterator belongs to one kind of list. One made by a ListOfAttributes is refused here with
    // the same exception as a value of the wrong type.
    std::unique_ptr<ListValueIterator> foreign = record.GetListValueIterator();
    EXPECT_THROW(list->GetAttributeAtIterator(*foreign), ExceptionAttributeValueTypeMismatch);
    // None of the refused calls above added or removed an item.
    EXPECT_EQ(list->GetSize(), 2u);
}

TEST(ListOfValues, EquivalenceIgnoresOrderButCountsRepeats)
{
    // The second pair has equal sizes and the same distinct values, 1 and 2, so only counting the
    // repeats tells them apart: two 2s against two 1s.
    EXPECT_TRUE(Integers({1, 2, 2})->IsEqual(*Integers({2, 1, 2})));
    EXPECT_FALSE(Integers({1, 2, 2})->IsEqual(*Integers({1, 1, 2})));
    EXPECT_FALSE(Integers({1, 2})->IsEqual(*Integers({1, 2, 2})));
    // With no items on either side, a declared element type on just one of them makes no
    // difference.
    EXPECT_TRUE(ListOfValues().IsEqual(ListOfValues(AttributeValue::AVTE_INTEGER)));

    // The specified flag is compared before the content. An unspecified list differs from a
    // specified one even when both are empty, while two unspecified lists are equal although one
    // is empty and the other holds 7.
    ListOfValues unspecified;
    unspecified.SetIsSpecified(false);
    EXPECT_FALSE(unspecified.IsEqual(ListOfValues()));
    std::unique_ptr<ListOfValues> otherUnspecified = Integers({7});
    otherUnspecified->SetIsSpecified(false);
    EXPECT_TRUE(unspecified.IsEqual(*otherUnspecified));
    EXPECT_FALSE(Integers({1})->IsEqual(ListOfValues(AttributeValue::AVTE_STRING)));
}

// Items that the order cannot tell apart (a specified and an unspecified 0,
// resolutions that differ only in units) must still be matched by equality.
TEST(ListOfValues, EquivalenceOfItemsTheOrderCannotTellApart)
{
    // Gives {0, 5, unspecified} for true and {unspecified, 5, 0} for false: the same items with
    // the two zeros in opposite places.
    auto mixed = [](bool specifiedFirst) {
        auto list = std::make_unique<ListOfValues>();
        list->AddAttributeValue(specifiedFirst ? std::make_unique<IntegerValue>(0) : std::make_unique<IntegerValue>());
        list->AddAttributeValue(std::make_unique<IntegerValue>(5));
        list->AddAttributeValue(specifiedFirst ? std::make_unique<IntegerValue>() : std::make_unique<IntegerValue>(0));
        return list;
    };
    // A sort may leave the two zeros in either order, so comparing sorted lists place by place
    // could pair the specified 0 with the unspecified one. Partners have to be looked for among
    // all items that tie.
    EXPECT_TRUE(mixed(true)->IsEqual(*mixed(false)));
    EXPECT_TRUE(mixed(false)->IsEqual(*mixed(true)));
    // Here both zeros are specified, so the unspecified one in the mixed list has no partner. Both
    // directions are checked because the answer must not depend on which list is searched.
    std::unique_ptr<ListOfValues> twoSpecified = Integers({0, 5, 0});
    EXPECT_FALSE(mixed(true)->IsEqual(*twoSpecified));
    EXPECT_FALSE(twoSpecified->IsEqual(*mixed(true)));

    // The third argument is the units. Lists a and b hold units 3 and 4 in opposite order and
    // match; c holds 4 twice, so the item of a with units 3 finds no partner, and an item already
    // matched must not serve again.
    ListOfValues a;
    a.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 3));
    a.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 4));
    ListOfValues b;
    b.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 4));
    b.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 3));
    EXPECT_TRUE(a.IsEqual(b));
    ListOfValues c;
    c.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 4));
    c.AddAttributeValue(std::make_unique<ResolutionValue>(600, 600, 4));
    EXPECT_FALSE(a.IsEqual(c));
    // Comparing does not touch the lists.
    EXPECT_EQ(static_cast<const ResolutionValue&>(a.GetAttributeValueByIndex(0)).GetUnits(), 3);
}

TEST(ListOfValues, AddMissingValues)
{
    for (int extra : {0, 4}) {  // below and above the sorted path's threshold
        SCOPED_TRACE(extra);
        // Starting from 1 and 2, the value 2 is already there, 3 is added once although it comes
        // twice, and the unspecified 0 counts as a value of its own. That makes 4 items, or 8 when
        // 100 to 103 are added too.
        std::unique_ptr<ListOfValues> list = Integers({1, 2});
        std::vector<SharedPtr<AttributeValue>> values;
        values.push_back(SharedPtr<AttributeValue>(new IntegerValue(2)));
        values.push_back(SharedPtr<AttributeValue>(new IntegerValue(3)));
        values.push_back(SharedPtr<AttributeValue>(new IntegerValue(3)));
        values.push_back(SharedPtr<AttributeValue>(new IntegerValue()));  // unspecified 0
        for (int i = 0; i < extra; ++i)
            values.push_back(SharedPtr<AttributeValue>(new IntegerValue(100 + i)));
        // The result tells whether anything was added. The second call finds each value present,
        // returns false and must leave the list as it is.
        EXPECT_TRUE(list->AddMissingAttributeValues(values));
        EXPECT_EQ(list->GetSize(), 4u + extra);
        EXPECT_FALSE(list->AddMissingAttributeValues(values));
        // New items continue the numbering, so the last index is the size less one: 3 or 7.
        EXPECT_EQ(Indexes(*list).back(), 3u + extra);
        // Exactly one unspecified item means that it was neither dropped by the first call nor
        // added again by the second.
        int unspecified = 0;
        for (const auto& item : list->GetItems())
            unspecified += item->GetValue().IsSpecified() ? 0 : 1;
        EXPECT_EQ(unspecified, 1);
    }
    ListOfValues list;
    // The new item is returned when the value was added, and null when an equal value was already
    // there.
    EXPECT_EQ(list.AddAttributeValueIfAbsent(std::make_unique<IntegerValue>(1)) != nullptr, true);
    EXPECT_EQ(list.AddAttributeValueIfAbsent(std::make_unique<IntegerValue>(1)), nullptr);
    EXPECT_EQ(list.GetSize(), 1u);
}

TEST(ListOfValues, CopiesDeepAndShallow)
{
    std::unique_ptr<ListOfValues> list = Integers({1, 2});
    // The shallow clone is a new list around the same Attribute objects, so the 9 written through
    // it shows up in the original. The deep clone has items of its own and keeps 1.
    std::unique_ptr<AttributeValue> shallow = list->ShallowClone();
    std::unique_ptr<AttributeValue> deep = list->Clone();
    static_cast<IntegerValue&>(shallow->GetListValue().GetAttributeByIndex(0).GetValue()).SetValue(9);
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{9, 2}));
    EXPECT_EQ(IntegerValues(static_cast<ListOfValues&>(*deep)), (std::vector<int>{1, 2}));
    EXPECT_EQ(&shallow->GetListValue().GetAttributeByIndex(0), &list->GetAttributeByIndex(0));

    // Assign takes copies of the items, also from a list that shares them.
    EXPECT_TRUE(list->Assign(*shallow));
    EXPECT_EQ(IntegerValues(*list), (std::vector<int>{9, 2}));
    // From here on the two lists no longer share items, though their values are equal, so a change
    // through one is not seen in the other.
    EXPECT_NE(&shallow->GetListValue().GetAttributeByIndex(0), &list->GetAttributeByIndex(0));
    // A value that is not a list is refused through the return value, not by an exception.
    EXPECT_FALSE(list->Assign(IntegerValue(1)));
    // {9, 2} does not come before {1, 2}. Against a list of the other kind the content does not
    // decide: this list comes first although the other is empty.
    EXPECT_FALSE(list->LessThan(*deep));
    EXPECT_TRUE(list->LessThan(ListOfAttributes()));
}

TEST(ListOfValues, TakeValuesAndMoveFeatures)
{
    std::unique_ptr<ListOfValues> list = Integers({1, 2});
    std::vector<SharedPtr<AttributeValue>> taken;
    // The caller's pointers now keep the values alive. Each value has to drop its link to the item
    // it came from, because that item has left the list and the link could dangle.
    list->TakeAllAttributeValues(taken);
    EXPECT_TRUE(list->IsEmpty());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1]->GetTransactor(), nullptr);

    ListOfValues features;
    features.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(FEATURE_SIDES)));
    features.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(FEATURE_MEDIA_COL)));
    SharedFeatureIdSet set;
    // Collects the feature id out of each option value and empties the list. A list of integers
    // has none to give, so the call further down leaves its item in place.
    features.MoveFeatureIdsIntoSet(set);
    EXPECT_TRUE(features.IsEmpty());
    EXPECT_EQ(set.GetSize(), 2u);
    EXPECT_TRUE(set.IsFeatureIdInSet(FeatureId(FEATURE_MEDIA_COL)));
    std::unique_ptr<ListOfValues> integers = Integers({1});
    integers->MoveFeatureIdsIntoSet(set);
    EXPECT_EQ(integers->GetSize(), 1u);
}

// ---------------------------------------------------------------------------
// ListOfAttributes
// ---------------------------------------------------------------------------

TEST(ListOfAttributes, OneItemPerId)
{
    ListOfAttributes record;
    record.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(1)));
    // Uniqueness goes by id alone; the different value, 2, does not help. Replacing a value needs
    // AddOrReplaceAttribute.
    EXPECT_THROW(record.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(2))),
                 ExceptionDuplicateAttributeId);
    // The reverse of the rule for ListOfValues: a record refuses ids that only number a position.
    EXPECT_THROW(record.AddAttribute(Attribute(ListOfValuesItemId(0), IntegerValue(2))),
                 ExceptionInappropriateAttributeId);
    EXPECT_THROW(record.AddAttribute(std::unique_ptr<Attribute>()), ExceptionInvalidAttributeOperationParamter);
    // The result is true when an existing value was replaced and false when there was none. The
    // capability id built on the same feature is a different id, so it adds a second item instead
    // of replacing the 5.
    EXPECT_TRUE(record.AddOrReplaceAttribute(FeatureId(FEATURE_SIDES), std::make_unique<IntegerValue>(5)));
    EXPECT_EQ(static_cast<const IntegerValue&>(record.GetAttribute(FeatureId(FEATURE_SIDES))->GetValue()).GetValue(), 5);
    EXPECT_FALSE(record.AddOrReplaceAttribute(CapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES),
                                              std::make_unique<IntegerValue>(6)));
    // A null value for an absent id adds nothing, which is why the size stays at 2.
    EXPECT_FALSE(record.AddOrReplaceAttribute(ValueId(tagValueEnum(6000)), nullptr));
    EXPECT_EQ(record.GetSize(), 2u);
    // Looking up an absent id gives null, whereas an index out of range throws.
    EXPECT_EQ(record.GetAttribute(FeatureId(FEATURE_MEDIA_COL)), nullptr);
    EXPECT_THROW(record.GetAttributeByIndex(2), ExceptionIndexOutOfBounds);

    // Feature 4096 and item-like checksum values do not collide in lookups.
    record.AddAttribute(Attribute(FeatureId(tagFeatureEnum(24005 << 16 | 46)), IntegerValue(7)));
    // The lookup must still return the 6 stored under the capability id, not the 7 just added.
    EXPECT_EQ(static_cast<const IntegerValue&>(
                  record.GetAttribute(CapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES))->GetValue())
                  .GetValue(),
              6);

    // Its id and its value both equal those of the held attribute, so only the address tells them
    // apart. Deletion goes by that address.
    Attribute stranger(FeatureId(FEATURE_SIDES), IntegerValue(5));
    record.DeleteAttribute(&stranger);  // equal id, but not the attribute held
    EXPECT_EQ(record.GetSize(), 3u);
    record.DeleteAttribute(record.GetAttribute(FeatureId(FEATURE_SIDES)));
    EXPECT_EQ(record.GetSize(), 2u);
}

TEST(ListOfAttributes, IterationAndDeletionThroughTheIterator)
{
    ListOfAttributes record;
    for (int f = 100; f < 120; ++f)
        record.AddAttribute(Attribute(FeatureId(tagFeatureEnum(f)), IntegerValue(f)));
    int seen = 0;
    // Each visited item adds 1, as all values are between 100 and 119, so 20 means a full pass.
    // The order of the visit is not checked.
    for (auto it = record.GetListValueIterator(); record.IsIteratorNotAtEnd(*it); record.AdvanceIterator(*it))
        seen += static_cast<const IntegerValue&>(record.GetAttributeAtIterator(*it)->GetValue()).GetValue() >= 100;
    EXPECT_EQ(seen, 20);
    auto it = record.GetListValueIterator();
    // Deleting moves the iterator on to the next item, so the loop must not advance it as well;
    // that would skip items.
    while (record.IsIteratorNotAtEnd(*it))
        record.DeleteAttributeAtIterator(*it);
    EXPECT_TRUE(record.IsEmpty());
    ListOfValues list;
    EXPECT_THROW(record.AdvanceIterator(*list.GetListValueIterator()), ExceptionAttributeValueTypeMismatch);
}

TEST(ListOfAttributes, UnspecifiedAndAbsentItemsAreEquivalent)
{
    ListOfAttributes a;
    a.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(1)));
    // The extra item in b is unspecified and counts as absent, so records of sizes 1 and 2 can be
    // equal. A comparison must not give up on differing sizes.
    ListOfAttributes b;
    b.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(1)));
    b.AddAttribute(Attribute(FeatureId(FEATURE_MEDIA_COLOR), IntegerValue()));  // unspecified
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(b.IsEqual(a));
    b.AddAttribute(Attribute(FeatureId(FEATURE_OUTPUT_BIN), IntegerValue(3)));  // specified, absent in a
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(b.IsEqual(a));
    // The ids to skip are not compared.
    ListValue::AttributeIdPtrVector skip = {ListValue::AttributeIdPtr(new FeatureId(FEATURE_OUTPUT_BIN))};
    // With the output bin skipped, the only difference left is the unspecified media colour, which
    // counts as absent.
    EXPECT_TRUE(a.IsEquivalent(b, skip, true));

    // Nested lists compare by equivalence.
    ListOfAttributes outerA;
    // The list passed here is a temporary that dies with the statement, so the attribute has to
    // hold a copy of it.
    outerA.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), *Integers({1, 2})));
    ListOfAttributes outerB;
    outerB.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), *Integers({2, 1})));
    EXPECT_TRUE(outerA.IsEqual(outerB));
    ListOfAttributes outerC;
    outerC.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), *Integers({2, 2})));
    EXPECT_FALSE(outerA.IsEqual(outerC));
}

// ---------------------------------------------------------------------------
// Lists of lists, parenting
// ---------------------------------------------------------------------------

TEST(ListValue, AddListAttributeNumbersTheCallersId)
{
    std::unique_ptr<ListOfValues> list = std::make_unique<ListOfValues>();
    // The index in the caller's id is output, not input: each call overwrites it with the place of
    // the new item. The 7 set before the third call is ignored and becomes 2, which shows that the
    // number comes from the list and not from counting the id up.
    ListOfValuesItemId id(7);
    list->AddListAttribute(id, AttributeValue::AVTE_LISTOFATTRIBUTES);
    list->AddListAttribute(id, AttributeValue::AVTE_LISTOFATTRIBUTES);
    id.SetItemIndex(7);
    // The reference is to the nested list inside the new item, not to a copy, so the caller can
    // fill it directly. Its transactor is the item that holds it.
    ListValue& third = list->AddListAttribute(id, AttributeValue::AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(id.GetItemIndex(), 2u);
    EXPECT_EQ(third.GetAttributeValueType(), AttributeValue::AVTE_LISTOFATTRIBUTES);
    EXPECT_TRUE(third.IsSpecified());
    EXPECT_EQ(&list->GetAttributeValueByIndex(2), &third);
    EXPECT_EQ(third.GetTransactor(), &list->GetAttributeByIndex(2));
    // Only list types can be nested through this call.
    EXPECT_THROW(list->AddListAttribute(id, AttributeValue::AVTE_INTEGER), ExceptionAttributeValueTypeMismatch);

    // An empty list from the factory counts as specified, though its element type stays open until
    // a first item is added.
    std::unique_ptr<AttributeValue> empty = AttributeValueFactory::CreateAttributeValue(AttributeValue::AVTE_LISTOFVALUES);
    EXPECT_TRUE(empty->IsSpecified());
    EXPECT_EQ(static_cast<ListOfValues&>(*empty).GetElementType(), AttributeValue::AVTE_UNSPECIFIED);
}

TEST(ListValue, ContainsSpecifiedValue)
{
    ListOfAttributes record;
    EXPECT_FALSE(record.ContainsSpecifiedValue());
    record.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue()));
    EXPECT_FALSE(record.ContainsSpecifiedValue());
    // The nested list is itself marked unspecified, so it is the 1 inside it that makes the answer
    // true: the search goes down into nested lists whatever their own flag says.
    std::unique_ptr<ListOfValues> inner = Integers({1});
    inner->SetIsSpecified(false);
    record.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), *inner));
    EXPECT_TRUE(record.ContainsSpecifiedValue());
}

TEST(ListValue, ParentsFollowTheNesting)
{
    // The links run from the value up: a value points to the attribute that holds it, and an item
    // of a list points to the attribute around the list, here outer, not to the list.
    CountingTransactor root;
    Attribute outer(FeatureId(FEATURE_FINISHINGS), std::make_unique<ListOfValues>());
    outer.ProcessParentTransactorChange(&root);
    ListOfValues& list = static_cast<ListOfValues&>(outer.GetValue());
    EXPECT_EQ(list.GetTransactor(), &outer);
    // The item is added after outer got its parent, so adding has to set the link; no later parent
    // change does it here.
    Attribute* item = list.AddAttributeValue(std::make_unique<IntegerValue>(1));
    EXPECT_EQ(item->GetParentTransactorPtr(), &outer);
    EXPECT_EQ(item->GetValue().GetTransactor(), item);

    // A new parent of the outer attribute reaches the list and its items.
    CountingTransactor other;
    // Only the topmost link changes. The list and its item still point to outer, not to the new
    // root.
    outer.ProcessParentTransactorChange(&other);
    EXPECT_EQ(outer.GetParentTransactorPtr(), &other);
    EXPECT_EQ(list.GetTransactor(), &outer);
    EXPECT_EQ(item->GetParentTransactorPtr(), &outer);

    // Taking the value cuts its link to the item and leaves the item with a null value pointer
    // until SetValue gives it a new value and links that one.
    SharedPtr<AttributeValue> taken = item->TakeValue();
    EXPECT_EQ(taken->GetTransactor(), nullptr);
    EXPECT_EQ(item->GetValuePtr(), nullptr);
    item->SetValue(std::make_unique<IntegerValue>(2));
    EXPECT_EQ(item->GetValue().GetTransactor(), item);
    EXPECT_EQ(root.begins, root.ends);
}

// The item of a list whose shared pointer the caller holds.
ListValue::AttributePtr HeldItem(const ListOfValues& list, size_t index) { return list.GetItems()[index]; }
// Finds the table entry by address and returns a copy of its shared pointer, so the caller becomes
// a further owner and the item can outlive the record. The result is empty if the record does not
// hold the item.
ListValue::AttributePtr HeldItem(const ListOfAttributes& record, const Attribute* item)
{
    for (const auto& entry : record.GetTable())
        if (entry.second.get() == item)
            return entry.second;
    return ListValue::AttributePtr();
}

// An attribute that goes takes its list with it when nothing else holds the
// list: what outlives the list (items held elsewhere, also below an item
// that goes with the list) forgets its parent. A list held elsewhere, or
// through a pointer that does not own it, forgets the attribute with all
// its items.
TEST(ListValue, WhatOutlivesAnAttributeForgetsIt)
{
    // Declared outside the blocks so that it outlives each attribute that has it as parent.
    CountingTransactor root;
    {
        // The list holds an empty list and a list with a 1. The test keeps the first item and the
        // 1 inside the second, but not the second item itself, so that one is destroyed along with
        // outer.
        auto outer = std::make_unique<Attribute>(FeatureId(FEATURE_FINISHINGS), std::make_unique<ListOfValues>());
        outer->ProcessParentTransactorChange(&root);
        auto& list = static_cast<ListOfValues&>(outer->GetValue());
        list.AddAttributeValue(std::make_unique<ListOfValues>());
        list.AddAttributeValue(Integers({1}));
        const ListValue::AttributePtr held = HeldItem(list, 0);
        const ListValue::AttributePtr deeper =
            HeldItem(static_cast<const ListOfValues&>(list.GetItems()[1]->GetValue()), 0);
        // The links must be there beforehand; otherwise finding null after the reset would prove
        // nothing.
        ASSERT_EQ(held->GetParentTransactorPtr(), outer.get());
        ASSERT_EQ(deeper->GetParentTransactorPtr(), list.GetItems()[1].get());
        outer.reset();
        // Only the link upwards is cut: the item can no longer take part in a transaction, but its
        // own value still points to it.
        EXPECT_EQ(held->GetParentTransactorPtr(), nullptr);
        EXPECT_EQ(held->GetTransactableState(), Transactor::E_NOT_TRANSACTABLE);
        EXPECT_EQ(held->GetValue().GetTransactor(), held.get());
        EXPECT_EQ(deeper->GetParentTransactorPtr(), nullptr);
        EXPECT_EQ(deeper->GetValue().GetTransactor(), deeper.get());
    }
    {
        auto outer = std::make_unique<Attribute>(FeatureId(FEATURE_FINISHINGS), std::make_unique<ListOfAttributes>());
        outer->ProcessParentTransactorChange(&root);
        auto& record = static_cast<ListOfAttributes&>(outer->GetValue());
        const ListValue::AttributePtr held =
            HeldItem(record, record.AddAttribute(Attribute(FeatureId(FEATURE_SIDES), IntegerValue(1))));
        // Only a raw pointer is kept, so this attribute dies with the record and the pointer must
        // not be used after the reset. The item below it is held and has to lose its parent, which
        // is this attribute and not outer.
        Attribute* goes = record.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), *Integers({2})));
        const ListValue::AttributePtr deeper = HeldItem(static_cast<const ListOfValues&>(goes->GetValue()), 0);
        ASSERT_EQ(held->GetParentTransactorPtr(), outer.get());
        ASSERT_EQ(deeper->GetParentTransactorPtr(), goes);
        outer.reset();
        EXPECT_EQ(held->GetParentTransactorPtr(), nullptr);
        EXPECT_EQ(held->GetValue().GetTransactor(), held.get());
        EXPECT_EQ(deeper->GetParentTransactorPtr(), nullptr);
    }
    {
        // Held elsewhere too.
        auto outer = std::make_unique<Attribute>(FeatureId(FEATURE_FINISHINGS), Integers({1, 2}));
        outer->ProcessParentTransactorChange(&root);
        // This second owner keeps the list, and through it the raw item pointer, alive after the
        // reset.
        const SharedPtr<AttributeValue> list = outer->GetSharedValue();
        const Attribute* item = static_cast<const ListOfValues&>(*list).GetItems()[1].get();
        ASSERT_EQ(item->GetParentTransactorPtr(), outer.get());
        outer.reset();
        EXPECT_EQ(list->GetTransactor(), nullptr);
        EXPECT_EQ(item->GetParentTransactorPtr(), nullptr);
    }
    {
        // Through a pointer that does not own it.
        const std::unique_ptr<ListOfValues> list = Integers({1, 2});
        auto outer = std::make_unique<Attribute>(FeatureId(FEATURE_FINISHINGS), Integers({3}));
        outer->ProcessParentTransactorChange(&root);
        // The pointer replaces the list with the 3 and does not own its target. The unique_ptr
        // above does, and it is declared before outer so that the list is still there when outer
        // goes.
        outer->SetSharedValue(SharedPtr<AttributeValue>(list.get(), false));
        ASSERT_EQ(list->GetTransactor(), outer.get());
        ASSERT_EQ(list->GetItems()[0]->GetParentTransactorPtr(), outer.get());
        outer.reset();
        EXPECT_EQ(list->GetTransactor(), nullptr);
        EXPECT_EQ(list->GetItems()[0]->GetParentTransactorPtr(), nullptr);
    }
    {
        // A plain value held elsewhere forgets the attribute; one that
        // another attribute took over keeps that one.
        auto first = std::make_unique<Attribute>(FeatureId(FEATURE_SIDES), std::make_unique<IntegerValue>(0));
        first->SetValue(std::make_unique<IntegerValue>(1));
        const SharedPtr<AttributeValue> value = first->GetSharedValue();
        ASSERT_EQ(value->GetTransactor(), first.get());
        first.reset();
        EXPECT_EQ(value->GetTransactor(), nullptr);
        auto second = std::make_unique<Attribute>(FeatureId(FEATURE_SIDES), std::make_unique<IntegerValue>(0));
        second->SetValue(std::make_unique<IntegerValue>(2));
        const SharedPtr<AttributeValue> taken = second->GetSharedValue();
        ASSERT_EQ(taken->GetTransactor(), second.get());
        const auto third = std::make_unique<Attribute>(FeatureId(FEATURE_FINISHINGS), Integers({4}));
        // The value is now held by two attributes but can point to only one, the latest. When
        // second goes it may clear the link only if the link still names second; otherwise the
        // value would lose third, which still holds it.
        third->SetSharedValue(taken);
        ASSERT_EQ(taken->GetTransactor(), third.get());
        second.reset();
        EXPECT_EQ(taken->GetTransactor(), third.get());
    }
    {
        // A plain value through a pointer that does not own it outlives the
        // attribute, whole, and forgets it.
        const std::unique_ptr<IntegerValue> plain = std::make_unique<IntegerValue>(5);
        auto outer = std::make_unique<Attribute>(FeatureId(FEATURE_SIDES), std::make_unique<IntegerValue>(0));
        outer->SetSharedValue(SharedPtr<AttributeValue>(plain.get(), false));
        ASSERT_EQ(plain->GetTransactor(), outer.get());
        outer.reset();
        EXPECT_EQ(plain->GetTransactor(), nullptr);
        // Reading the 5 after the reset shows that the attribute did not delete a value it does
        // not own.
        EXPECT_EQ(plain->GetValue(), 5);
    }
}

TEST(ListValue, RefusedChangesCloseTheirBracket)
{
    // Counts the opening and closing of change brackets. It is declared before the list, which
    // points to it, and so outlives it.
    CountingTransactor root;
    ListOfValues list;
    list.ProcessTransactorChange(&root);
    list.AddAttributeValue(std::make_unique<IntegerValue>(1));
    EXPECT_THROW(list.AddAttributeValue(std::make_unique<StringValue>(CKString(u"x"))),
                 ExceptionAttributeValueTypeMismatch);
    // Without this check the next one would also pass if no bracket had ever been opened, as 0
    // equals 0.
    EXPECT_GT(root.begins, 0);
    EXPECT_EQ(root.begins, root.ends);
    // The exception has to close its bracket on the way out. A depth left above 0 would mean that
    // the change still counts as open.
    EXPECT_EQ(root.GetChangeDepth(), 0);
}

} // namespace
