#pragma once
// ListOfValues: an ordered list of values of one element kind. Every item is
// an Attribute whose id is a ListOfValuesItemId equal to the item's position
// after every operation that renumbers (adding, deleting by position,
// swapping, sorting). The element kind is AVTE_UNSPECIFIED until the first
// item fixes it; a value of another kind is refused.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ListValue.h"

class SharedFeatureIdSet;

// The index changes of a renumbering: (old index, new index) pairs.
using ListOfValuesItemIdChanges = std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>;

class ListOfValuesIterator : public ListValueIterator {
public:
    explicit ListOfValuesIterator(uint32_t position = 0) noexcept
        : ListValueIterator(AttributeValueKinds::AVTE_LISTOFVALUES), m_uPosition(position) {}
    uint32_t GetPosition() const noexcept { return m_uPosition; }
    void SetPosition(uint32_t position) noexcept { m_uPosition = position; }

private:
    uint32_t m_uPosition;
};

class ListOfValues : public ListValue {
public:
    KOVRA_DATAMODEL_POOLED(ListOfValues, E_POOL_LIST_OF_VALUES)

    // No items, element kind AVTE_UNSPECIFIED; specified.
    ListOfValues() noexcept : ListOfValues(AVTE_UNSPECIFIED) {}
    explicit ListOfValues(AttributeValueEnum elementType) noexcept
        : ListValue(AVTE_LISTOFVALUES, true), m_eElementType(elementType) {}
    // Kind, flag, element kind and copies of the items.
    ListOfValues(const ListOfValues& other);
    // Assign.
    ListOfValues& operator=(const ListOfValues& other);
    ~ListOfValues() override = default;

    // AttributeValue
    void ProcessTransactorChange(Transactor* parent) override;
    // ProcessTransactorChange(nullptr) from the owning attribute's destructor,
    // when this list goes with it (no other pointer holds it): only the
    // items that outlive the list (held elsewhere) are told.
    void ProcessTransactorGoingWithList() noexcept;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override;
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    // ListValue
    bool IsEmpty() const override { return m_aItems.empty(); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_aItems.size()); }
    Attribute* GetAttributeAtIterator(const ListValueIterator& it) override;
    const Attribute* GetAttributeAtIterator(const ListValueIterator& it) const override;
    Attribute* GetAttribute(const AttributeId& id) override;
    const Attribute* GetAttribute(const AttributeId& id) const override;
    Attribute* GetAttributeByIndexOrNull(uint32_t index) override;
    const Attribute* GetAttributeByIndexOrNull(uint32_t index) const override;
    Attribute& GetAttributeByIndex(uint32_t index) override;
    const Attribute& GetAttributeByIndex(uint32_t index) const override;
    Attribute* AddAttribute(const Attribute& attribute) override;
    Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) override;
    void DeleteAttribute(Attribute* attribute) override;
    void DeleteAllAttributes() override;
    std::unique_ptr<ListValueIterator> GetListValueIterator() const override;
    void AdvanceIterator(ListValueIterator& it) const override;
    bool IsIteratorNotAtEnd(const ListValueIterator& it) const override;
    void DeleteAttributeAtIterator(ListValueIterator& it) override;
    bool IsEquivalent(const ListValue& other, const AttributeIdPtrVector& idsToSkip,
                      bool freshSkipListForNestedLists) const override;

    AttributeValueEnum GetElementType() const noexcept { return m_eElementType; }
    // The element kind is AVTE_UNSPECIFIED or equal to the argument.
    bool AcceptsElementType(AttributeValueEnum type) const noexcept
    {
        return m_eElementType == AVTE_UNSPECIFIED || m_eElementType == type;
    }

    // Appends the item, numbered by its position; a value of another kind
    // than the element kind: ExceptionAttributeValueTypeMismatch.
    Attribute* AddAttribute(const AttributePtr& attribute);
    // Wraps the value in a new item (null: ExceptionInvalidAttributeOperationParamter).
    Attribute* AddAttributeValue(std::unique_ptr<AttributeValue> value);
    Attribute* AddAttributeValueCopy(const AttributeValue& value);
    // Null, and the value destroyed, when an item's value IsEqual to it.
    Attribute* AddAttributeValueIfAbsent(std::unique_ptr<AttributeValue> value);
    // Appends every value (shared with the caller); on a kind mismatch the
    // values added before it stay.
    void AddSharedAttributeValues(std::vector<SharedPtr<AttributeValue>>& values);
    // Appends each value that is not IsEqual to an item's value or to a
    // value appended before it; true when at least one was appended.
    bool AddMissingAttributeValues(std::vector<SharedPtr<AttributeValue>>& values);

    // ExceptionIndexOutOfBounds when out of range.
    AttributeValue& GetAttributeValueByIndex(uint32_t index);
    const AttributeValue& GetAttributeValueByIndex(uint32_t index) const;
    // Deletes the item at the index and renumbers the following ones.
    void DeleteAttributeByIndex(uint32_t index);
    // Exchanges two items and their indexes; nothing when either index is out of range.
    void SwapAttributes(uint32_t first, uint32_t second);
    // Sorts the items by their values (less(a, b) on two AttributeValues),
    // keeping the order of items that are neither less nor greater, then
    // renumbers; true when an index changed.
    template <class Less>
    bool SortAttributes(const Less& less, ListOfValuesItemIdChanges& changes);
    // The same by AttributeValue::LessThan.
    bool SortAttributes(ListOfValuesItemIdChanges& changes);
    // Gives every item the index of its position, recording the changes.
    bool RenumberItemIds(ListOfValuesItemIdChanges& changes);
    // Takes every item's value out (in item order) and deletes the items.
    void TakeAllAttributeValues(std::vector<SharedPtr<AttributeValue>>& values);
    // A list of feature options: its features go into the set, its items are deleted.
    void MoveFeatureIdsIntoSet(SharedFeatureIdSet& set);

    const std::vector<AttributePtr>& GetItems() const noexcept { return m_aItems; }

private:
    const ListOfValuesIterator& CheckedIterator(const ListValueIterator& it) const;
    void SetItemIndex(Attribute& item, uint32_t index);
    // Fixes the element kind on the first item; false for another kind.
    bool AcceptKind(AttributeValueEnum kind) noexcept;
    void AppendSharedValue(const SharedPtr<AttributeValue>& value);
    // Capacity for count more items.
    void ReserveForMore(size_t count);
    void DeleteAt(uint32_t position, bool renumber);
    template <class Less>
    bool SortWith(const Less& less, ListOfValuesItemIdChanges& changes);

    AttributeValueEnum m_eElementType;
    std::vector<AttributePtr> m_aItems;
};

template <class Less>
bool ListOfValues::SortWith(const Less& less, ListOfValuesItemIdChanges& changes)
{
    ChangeBracket bracket(*this);
    std::stable_sort(m_aItems.begin(), m_aItems.end(), [&less](const AttributePtr& a, const AttributePtr& b) {
        const AttributeValue* va = a->GetValuePtr();
        const AttributeValue* vb = b->GetValuePtr();
        if (!va || !vb)
            return !va && vb;
        return less(*va, *vb);
    });
    return RenumberItemIds(changes);
}

template <class Less>
bool ListOfValues::SortAttributes(const Less& less, ListOfValuesItemIdChanges& changes)
{
    return SortWith(less, changes);
}
