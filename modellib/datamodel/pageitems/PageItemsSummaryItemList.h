#pragma once
// SpecialPagesSummaryItemList: the sorted, flat list of special-page rows
// (covers, exception ranges, insert page entries) that a caller shows in
// one table. Rows are ordered by starting page, then front cover,
// exception page, insert, back cover; rows that compare equal keep the
// order in which they were added (covers, exceptions, inserts).

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/pageitems/PageItem.h"

class SpecialPagesServices;

class SpecialPagesSummaryItemList {
public:
    using ItemPtr = SharedPtr<SpecialPageSummaryItem>;

    SpecialPagesSummaryItemList() = default;

    // Takes ownership.
    void AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> item);
    // Clears the list, adds the rows of the kinds asked for and sorts stably.
    void PopulateFromSpecialPages(const SpecialPagesServices& services, bool covers, bool exceptions, bool inserts);
    static bool LessPage(const ItemPtr& a, const ItemPtr& b) { return a->LessThan(*b); }

    void ResetIndex() const noexcept { m_uPosition = 0; }
    bool HasMoreItems() const noexcept { return m_uPosition < m_items.size(); }
    // The row at the read position, then the position moves on; null past the end.
    SpecialPageSummaryItem* GetNextItem();
    const SpecialPageSummaryItem* GetNextItem() const;
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_items.size()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    const std::vector<ItemPtr>& GetItems() const noexcept { return m_items; }
    void Dump(bool) const {}

private:
    std::vector<ItemPtr> m_items;
    // At the end until reset.
    mutable size_t m_uPosition = SIZE_MAX;
};
