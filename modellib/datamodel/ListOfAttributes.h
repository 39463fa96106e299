#pragma once
// ListOfAttributes: a record of Attributes keyed by their ids (features,
// capabilities or values; never list-item ids), at most one per id, found by
// a hash of the id's checksum value. Iteration and index access follow the
// table's own order: the same table, unchanged, iterates the same way twice.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "modellib/datamodel/ListValue.h"
#include "toolbox/core/PooledAllocation.h"

namespace ListOfAttributesDetail {
struct IdHash {
    using is_transparent = void;
    size_t operator()(const SharedPtr<AttributeId, AttributeIdCompare>& id) const noexcept
    {
        return id->GetValueForChecksum();
    }
    size_t operator()(const AttributeId& id) const noexcept { return id.GetValueForChecksum(); }
};
struct IdEqual {
    using is_transparent = void;
    bool operator()(const SharedPtr<AttributeId, AttributeIdCompare>& a,
                    const SharedPtr<AttributeId, AttributeIdCompare>& b) const
    {
        return a->IsEqual(*b);
    }
    bool operator()(const AttributeId& a, const SharedPtr<AttributeId, AttributeIdCompare>& b) const
    {
        return a.IsEqual(*b);
    }
    bool operator()(const SharedPtr<AttributeId, AttributeIdCompare>& a, const AttributeId& b) const
    {
        return a->IsEqual(b);
    }
};
// A model holds thousands of entries: their nodes come from the thread's pools.
using Table = std::unordered_map<
    SharedPtr<AttributeId, AttributeIdCompare>, SharedPtr<Attribute>, IdHash, IdEqual,
    PooledAllocator<std::pair<const SharedPtr<AttributeId, AttributeIdCompare>, SharedPtr<Attribute>>>>;
} // namespace ListOfAttributesDetail

class ListOfAttributesIterator : public ListValueIterator {
public:
    explicit ListOfAttributesIterator(ListOfAttributesDetail::Table::const_iterator position) noexcept
        : ListValueIterator(AttributeValueKinds::AVTE_LISTOFATTRIBUTES), m_itPosition(position) {}
    ListOfAttributesDetail::Table::const_iterator GetPosition() const noexcept { return m_itPosition; }
    void SetPosition(ListOfAttributesDetail::Table::const_iterator position) noexcept { m_itPosition = position; }

private:
    ListOfAttributesDetail::Table::const_iterator m_itPosition;
};

class ListOfAttributes : public ListValue {
public:
    KOVRA_DATAMODEL_POOLED(ListOfAttributes, E_POOL_LIST_OF_ATTRIBUTES)

    // Empty and specified.
    ListOfAttributes() : ListValue(AVTE_LISTOFATTRIBUTES, true) {}
    // Kind, flag and copies of all attributes.
    ListOfAttributes(const ListOfAttributes& other);
    // Assign: copies of the other's attributes, re-parented to this list's parent.
    ListOfAttributes& operator=(const ListOfAttributes& other);
    ~ListOfAttributes() override = default;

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
    bool IsEmpty() const override { return m_oTable.empty(); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_oTable.size()); }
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
    // Only when the table holds that very attribute under its id.
    void DeleteAttribute(Attribute* attribute) override;
    void DeleteAllAttributes() override;
    std::unique_ptr<ListValueIterator> GetListValueIterator() const override;
    void AdvanceIterator(ListValueIterator& it) const override;
    bool IsIteratorNotAtEnd(const ListValueIterator& it) const override;
    void DeleteAttributeAtIterator(ListValueIterator& it) override;
    // Items unspecified on one side and absent on the other do not make
    // the lists differ.
    bool IsEquivalent(const ListValue& other, const AttributeIdPtrVector& idsToSkip,
                      bool freshSkipListForNestedLists) const override;

    // A list-item id: ExceptionInappropriateAttributeId; an id present
    // already: ExceptionDuplicateAttributeId.
    Attribute* AddAttribute(const AttributePtr& attribute);
    // Adds the value under a clone of the id (false), or replaces the value
    // of the attribute that has it (true); false and nothing for a null value.
    bool AddOrReplaceAttribute(const AttributeId& id, std::unique_ptr<AttributeValue> value);
    bool AddOrReplaceAttributeCopy(const Attribute& attribute);

    const ListOfAttributesDetail::Table& GetTable() const noexcept { return m_oTable; }

private:
    const ListOfAttributesIterator& CheckedIterator(const ListValueIterator& it) const;
    static bool IsItemId(const AttributeId& id) noexcept
    {
        return id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
    }
    // Compares this list's items with the other's, skipping ids; the ids
    // compared are appended to compared.
    bool CompareItemsWith(const ListOfAttributes& other, const AttributeIdPtrVector& idsToSkip, bool fresh,
                          AttributeIdPtrVector* compared) const;

    ListOfAttributesDetail::Table m_oTable;
};
