// Walks of nested attribute ids into a settings tree.

#include <gtest/gtest.h>

#include <vector>

#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/NestedAttributeIdPaths.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Checks how a nested attribute id is resolved to one attribute inside a settings tree, with and
// without creating what is absent. A walk starts at a top list, goes through the attribute of the
// parent feature into its list value, and ends at an item there. The tests build their own top
// list and run several walks over it, so later expectations rest on what earlier walks put into
// the tree. The static functions and the members of the id are both driven and must land on the
// same attributes.
struct Walk {
    // Points into the top list handed to the walk, not to a copy, so it must not be used once that
    // list is gone.
    Attribute* attribute = nullptr;
    bool created = false;
    bool listOfValues = false;
    bool unspecified = false;
    std::vector<NestedAttributePathRecord> path;
};

// Gathers the out parameters of the static call into one value. An empty item pointer leaves the
// item index to the nested id; a set one takes its place.
Walk GetOrCreate(const NestedAttributeId& nested, ListValue& top, NestedAttributeIdPaths::ItemIdPtr item,
                 AttributeValue::AttributeValueEnum syntax)
{
    Walk w;
    w.attribute = NestedAttributeIdPaths::GetOrCreateAttribute(nested, top, item, syntax, w.created, w.path,
                                                               w.listOfValues, w.unspecified);
    return w;
}

// Gives an id of two levels: item 0 in the list held by the finishings attribute. A creating walk
// on an empty tree therefore has two attributes to make.
NestedAttributeId FinishingsItem()
{
    NestedAttributeId nested(ListOfValuesItemId(0));
    nested.SetParentFeature(FEATURE_FINISHINGS, CKString(u"finishings"));
    return nested;
}

TEST(NestedAttributeIdPaths, CreatesParentListAndItem)
{
    ListOfAttributes top;
    const NestedAttributeId nested = FinishingsItem();
    Walk first = GetOrCreate(nested, top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION);
    ASSERT_NE(first.attribute, nullptr);
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(first.listOfValues);
    EXPECT_FALSE(first.unspecified);
    // Must stop the test on failure, since the lines below index both records: parent first, then
    // item.
    ASSERT_EQ(first.path.size(), 2u);
    EXPECT_TRUE(first.path[0].m_pAttributeId->IsEqual(FeatureId(FEATURE_FINISHINGS)));
    EXPECT_TRUE(first.path[0].m_bCreated);
    EXPECT_TRUE(first.path[1].m_pAttributeId->IsEqual(ListOfValuesItemId(0)));
    EXPECT_TRUE(first.path[1].m_bCreated);
    // The path shares the attributes' own ids.
    EXPECT_EQ(first.path[1].m_pAttributeId.get(), &first.attribute->GetAttributeId());
    const Attribute* parent = top.GetAttribute(FeatureId(FEATURE_FINISHINGS));
    ASSERT_NE(parent, nullptr);
    // The requested syntax applies to the item only; the parent is given a list type so that it
    // can hold items.
    EXPECT_EQ(parent->GetValue().GetAttributeValueType(), AttributeValue::AVTE_LISTOFVALUES);
    EXPECT_EQ(first.attribute->GetValue().GetAttributeValueType(), AttributeValue::AVTE_OPTION);

    Walk second = GetOrCreate(nested, top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION);
    EXPECT_EQ(second.attribute, first.attribute);
    EXPECT_FALSE(second.created);
    // With nothing left to create, the path has one record instead of two.
    ASSERT_EQ(second.path.size(), 1u);
    EXPECT_FALSE(second.path[0].m_bCreated);
    // Items count in the parent's list, so the top list stays at one entry.
    EXPECT_EQ(top.GetSize(), 1u);

    // An item index taken from a key selects (and creates) another item.
    Walk other = GetOrCreate(nested, top, NestedAttributeIdPaths::ItemIdPtr(new ListOfValuesItemId(1)),
                             AttributeValue::AVTE_OPTION);
    // Index 1 overrides the 0 inside the nested id, and the parent's list grows from one item to
    // two.
    EXPECT_NE(other.attribute, first.attribute);
    EXPECT_TRUE(other.created);
    EXPECT_EQ(parent->GetValue().GetListValue().GetSize(), 2u);
}

TEST(NestedAttributeIdPaths, UnspecifiedTopCreatesWithoutCounting)
{
    ListOfAttributes top;
    // Has to precede the walk, which then still makes both attributes but reports neither as
    // created; only the unspecified flag tells the caller why.
    top.SetIsSpecified(false);
    Walk w = GetOrCreate(FinishingsItem(), top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION);
    ASSERT_NE(w.attribute, nullptr);
    EXPECT_FALSE(w.created);
    EXPECT_TRUE(w.unspecified);
    ASSERT_EQ(w.path.size(), 2u);
    EXPECT_FALSE(w.path[0].m_bCreated);
    EXPECT_FALSE(w.path[1].m_bCreated);
}

TEST(NestedAttributeIdPaths, FindWithoutCreation)
{
    ListOfAttributes top;
    const NestedAttributeId nested = FinishingsItem();
    // Starts as true so that the check after the call proves the flag was cleared.
    bool created = true;
    bool unspecified = false;
    NestedAttributePathRecord record;
    // Looking up a parent that is absent answers null and adds nothing to the tree.
    EXPECT_EQ(NestedAttributeIdPaths::FindParentListValue(nested, top, NestedAttributeIdPaths::ItemIdPtr(), true,
                                                          created, record, unspecified),
              nullptr);
    EXPECT_FALSE(created);
    EXPECT_TRUE(top.IsEmpty());
    // Without look-up and without an item, the top list answers.
    EXPECT_EQ(NestedAttributeIdPaths::FindParentListValue(nested, top, NestedAttributeIdPaths::ItemIdPtr(), false,
                                                          created, record, unspecified),
              &top);

    // A plain setting lives in the top list itself.
    const NestedAttributeId sides(FEATURE_SIDES);
    Walk w = GetOrCreate(sides, top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION);
    EXPECT_EQ(top.GetAttribute(FeatureId(FEATURE_SIDES)), w.attribute);
    EXPECT_FALSE(w.listOfValues);
    // One record, because no parent stands between the top list and this setting.
    ASSERT_EQ(w.path.size(), 1u);

    // A parent attribute that holds no list.
    top.AddAttribute(Attribute(FeatureId(FEATURE_FINISHINGS), IntegerValue(1)));
    // The parent id is found, but its integer value cannot be descended into, so the walk throws
    // instead of returning an attribute.
    EXPECT_THROW(GetOrCreate(nested, top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION),
                 ExceptionAttributeValueTypeMismatch);
}

} // namespace

TEST(NestedAttributeIdPaths, MemberWalksMatchTheStaticOnes)
{
    ListOfAttributes top;
    const NestedAttributeId nested = FinishingsItem();
    bool created = true;
    bool unspecified = false;
    NestedAttributePathRecord record;
    EXPECT_EQ(nested.FindParentListValue(top, NestedAttributeIdPaths::ItemIdPtr(), true, created, record, unspecified),
              nullptr);
    EXPECT_FALSE(created);

    NestedAttributeIdPaths::ItemIdPtr item;
    std::vector<NestedAttributePathRecord> path;
    bool listOfValues = false;
    Attribute* made = nested.GetOrCreateAttribute(top, item, AttributeValue::AVTE_OPTION, created, path, listOfValues,
                                                  unspecified);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(listOfValues);
    EXPECT_EQ(path.size(), 2u);

    ListValue* parentList = nested.FindOrCreateParentListValue(top, NestedAttributeIdPaths::ItemIdPtr(), true, false,
                                                               created, record, unspecified);
    ASSERT_NE(parentList, nullptr);
    // Compares addresses: the list returned is the one living in the tree, so changes made through
    // it are changes to the tree.
    EXPECT_EQ(parentList, &top.GetAttribute(FeatureId(FEATURE_FINISHINGS))->GetValue().GetListValue());
    // The one item is the one made by the previous call; finding the parent list adds none.
    EXPECT_EQ(parentList->GetSize(), 1u);
    // The same walk through the static form finds the same attribute.
    Walk again = GetOrCreate(nested, top, NestedAttributeIdPaths::ItemIdPtr(), AttributeValue::AVTE_OPTION);
    EXPECT_EQ(again.attribute, made);
    EXPECT_FALSE(again.created);
}
