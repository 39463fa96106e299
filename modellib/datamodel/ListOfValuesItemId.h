#pragma once
// ListOfValuesItemId: the position of an item inside a list-of-values setting.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"

class ListOfValuesItemId : public AttributeId {
public:
    KOVRA_DATAMODEL_POOLED(ListOfValuesItemId, E_POOL_LIST_OF_VALUES_ITEM_ID)

    ListOfValuesItemId(uint32_t itemIndex = 0) noexcept : AttributeId(E_LIST_OF_VALUES_ITEM_ID), m_uItemIndex(itemIndex) {}
    ListOfValuesItemId(const ListOfValuesItemId& other) noexcept = default;
    ListOfValuesItemId& operator=(const ListOfValuesItemId& other) noexcept = default;
    ~ListOfValuesItemId() override = default;

    bool IsDynamicallyGeneratedAttributeId() const override { return false; }
    bool IsWildcard() const override { return false; }
    bool ContainsWildcard() const override { return false; }
    uint32_t GetValueForChecksum() const override { return m_uItemIndex << 12; }
    // "value"
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& other) const override;
    bool IsEqualWithWildcards(const AttributeId& other) const override { return IsEqual(other); }
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const override { return IsEqual(other); }
    bool LessThan(const AttributeId& other) const override;
    // "ListOfValuesItemId %ld"
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}

    uint32_t GetItemIndex() const noexcept { return m_uItemIndex; }
    void SetItemIndex(uint32_t itemIndex) noexcept { m_uItemIndex = itemIndex; }

    bool operator==(const ListOfValuesItemId& other) const noexcept { return m_uItemIndex == other.m_uItemIndex; }
    bool operator!=(const ListOfValuesItemId& other) const noexcept { return m_uItemIndex != other.m_uItemIndex; }
    bool operator<(const ListOfValuesItemId& other) const noexcept { return m_uItemIndex < other.m_uItemIndex; }

private:
    uint32_t m_uItemIndex;
};
