#pragma once
// The index of the inserts of one insert list by page: for each page, the
// ordered group of page entries (of whichever insert) that follow it. The
// order of an entry is its position in its group, 0 first; an entry added
// with order -1 goes last, one added with an order goes before the first
// entry of that order or greater (nothing is renumbered then). Deleting an
// entry closes the gap unless told to keep the orders; promote and demote
// swap an entry with its neighbour.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <map>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class InsertItem;

class InsertPageMappingItem {
public:
    InsertPageMappingItem(InsertItem& insert, uint32_t afterPage, uint32_t quantity, uint32_t settingsIndex,
                          int32_t order) noexcept
        : m_pInsert(&insert), m_uAfterPage(afterPage), m_uQuantity(quantity), m_uSettingsIndex(settingsIndex),
          m_iOrder(order)
    {
    }

    InsertItem& GetInsertItem() const noexcept { return *m_pInsert; }
    // 0: before the first page.
    uint32_t GetAfterPage() const noexcept { return m_uAfterPage; }
    uint32_t GetQuantity() const noexcept { return m_uQuantity; }
    uint32_t GetSettingsIndex() const noexcept { return m_uSettingsIndex; }
    void SetSettingsIndex(uint32_t index) noexcept { m_uSettingsIndex = index; }
    int32_t GetOrder() const noexcept { return m_iOrder; }
    void SetOrder(int32_t order) noexcept { m_iOrder = order; }

    // Same page, quantity and order (the insert and the settings index are not compared).
    bool operator==(const InsertPageMappingItem& other) const noexcept
    {
        return m_uAfterPage == other.m_uAfterPage && m_uQuantity == other.m_uQuantity && m_iOrder == other.m_iOrder;
    }
    bool operator<(const InsertPageMappingItem& other) const noexcept
    {
        return m_uAfterPage != other.m_uAfterPage ? m_uAfterPage < other.m_uAfterPage : m_iOrder < other.m_iOrder;
    }

    // "After page %ld, Order = %d, Settings Index = %d, Quantity = %d, for InsertItem with index %d".
    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

private:
    InsertItem* m_pInsert;
    uint32_t m_uAfterPage;
    uint32_t m_uQuantity;
    uint32_t m_uSettingsIndex;
    int32_t m_iOrder;
};

class InsertPageMapper {
public:
    using EntryPtr = SharedPtr<InsertPageMappingItem>;
    using Group = std::vector<EntryPtr>;

    InsertPageMapper() = default;
    InsertPageMapper(const InsertPageMapper&) = default;
    InsertPageMapper& operator=(const InsertPageMapper&) = default;

    // Places the entry and answers its order.
    int32_t AddInsert(const EntryPtr& entry);
    // Removes the first entry equal to this one from its page's group; unless
    // told to keep the orders, the later entries move up by one and their
    // inserts are told their new order.
    void DeleteInsert(const EntryPtr& entry, bool keepOrders);
    // The entry changes places and orders with the one before (promote) or
    // after it (demote); both inserts are told. Nothing for the first entry
    // (promote), the last one (demote) or an entry not in its group.
    void PromoteInsert(const EntryPtr& entry);
    void DemoteInsert(const EntryPtr& entry);
    uint32_t GetTotalInsertsAfterPage(uint32_t afterPage) const;
    void DeleteAllInserts() noexcept { m_groups.clear(); }

    const std::map<uint32_t, Group>& GetGroups() const noexcept { return m_groups; }
    // "InsertPageMapper contents:\n", then "\tAfter Page %ld:\n" per group
    // and "\t\t%s\n" per entry.
    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

private:
    void Swap(const EntryPtr& entry, bool towardsFront);

    std::map<uint32_t, Group> m_groups;
};
