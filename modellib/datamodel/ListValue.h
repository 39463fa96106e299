#pragma once
// ListValue: the common base of the two list kinds of AttributeValue.
//
// A ListOfValues (kind 11) is an ordered list of values of one element kind,
// each item an Attribute whose id is the ListOfValuesItemId of its position.
// A ListOfAttributes (kind 12) is a record: Attributes keyed by their ids, at
// most one per id. A list can itself be the value of an item of another list,
// so settings nest to any depth. Every change of a list runs inside a change
// bracket of its parent transactor; a list passes its parent on to its items.
//
// Lists are not ordered among themselves (LessThan between two lists of one
// kind is false); IsEqual is IsEquivalent without ids to skip. The text form
// of a list is the empty text.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "toolbox/core/PooledAllocation.h"

// A position in a list value; made only by GetListValueIterator and valid
// while the list is changed through DeleteAttributeAtIterator of it alone.
class ListValueIterator {
public:
    // Made and dropped on every walk over a list: from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    virtual ~ListValueIterator() = default;
    // The kind of list that made it (11 or 12).
    AttributeValueKinds::AttributeValueEnum GetListKind() const noexcept { return m_eListKind; }

protected:
    explicit ListValueIterator(AttributeValueKinds::AttributeValueEnum kind) noexcept : m_eListKind(kind) {}

private:
    AttributeValueKinds::AttributeValueEnum m_eListKind;
};

class ListValue : public AttributeValue {
public:
    using AttributePtr = SharedPtr<Attribute>;
    using AttributeIdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    using AttributeIdPtrVector = std::vector<AttributeIdPtr>;

    bool IsList() const override { return true; }
    CKString GetAsCpssString() const override { return CKString(); }

    // Slots 12 to 30.
    virtual bool IsEmpty() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual Attribute* GetAttributeAtIterator(const ListValueIterator& it) = 0;
    virtual const Attribute* GetAttributeAtIterator(const ListValueIterator& it) const = 0;
    // Null when no item has the id.
    virtual Attribute* GetAttribute(const AttributeId& id) = 0;
    virtual const Attribute* GetAttribute(const AttributeId& id) const = 0;
    // Null when the index is not below the size.
    virtual Attribute* GetAttributeByIndexOrNull(uint32_t index) = 0;
    virtual const Attribute* GetAttributeByIndexOrNull(uint32_t index) const = 0;
    // ExceptionIndexOutOfBounds when the index is not below the size.
    virtual Attribute& GetAttributeByIndex(uint32_t index) = 0;
    virtual const Attribute& GetAttributeByIndex(uint32_t index) const = 0;
    // Adds a copy.
    virtual Attribute* AddAttribute(const Attribute& attribute) = 0;
    // Adds the attribute itself (ExceptionInvalidAttributeOperationParamter for null).
    virtual Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) = 0;
    // Nothing when the pointer is null or not an item.
    virtual void DeleteAttribute(Attribute* attribute) = 0;
    virtual void DeleteAllAttributes() = 0;
    virtual std::unique_ptr<ListValueIterator> GetListValueIterator() const = 0;
    virtual void AdvanceIterator(ListValueIterator& it) const = 0;
    virtual bool IsIteratorNotAtEnd(const ListValueIterator& it) const = 0;
    // Deletes the item at the iterator; the iterator moves to the next item.
    virtual void DeleteAttributeAtIterator(ListValueIterator& it) = 0;
    virtual bool IsEquivalent(const ListValue& other, const AttributeIdPtrVector& idsToSkip,
                              bool freshSkipListForNestedLists) const = 0;

    // Adds an item of a new, empty list value of the syntax (a list kind,
    // else ExceptionAttributeValueTypeMismatch) under a clone of id, and
    // returns that list. A list of values numbers the item by its position:
    // an item id given by the caller is then set to the item's index.
    ListValue& AddListAttribute(AttributeId& id, AttributeValueEnum syntax);
    // Some item's value is specified, or is an unspecified list that
    // ContainsSpecifiedValue; false for an empty list.
    bool ContainsSpecifiedValue() const;

protected:
    using AttributeValue::AttributeValue;
    ListValue(const ListValue& other) = default;
    ListValue& operator=(const ListValue& other) = default;
};
