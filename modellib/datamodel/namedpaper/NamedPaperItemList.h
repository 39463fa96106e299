#pragma once
// NamedPaperItemList: one of the two lists of named papers (the printer's or
// the user's), its papers in display order (by name, without regard to
// case; a temporary paper being created keeps its place at the head).
// SelectedNamedPaperItems: the papers a user selected. NamedPaperSummaryItemList:
// the flat list of papers a user interface shows.
//
// The list owns its papers through shared references, and selections and
// summaries hold shared references too: a selection kept over a reload still
// reaches its papers (no longer part of the list), never freed memory.
//
// Insertions never renumber: a new paper is created at the end of the
// settings list and only its display place is chosen by name. Every
// deletion renumbers the remaining papers so that each again names its own
// entry (entries behind a deleted one move down).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/namedpaper/NamedPaperItem.h"

class NamedPaperServices;
class SelectedNamedPaperItems;

class NamedPaperItemList {
public:
    using ItemPtr = SharedPtr<NamedPaperItem>;

    NamedPaperItemList(FeatureServices& services, Settings& settings, bool userList);
    // Copies of every paper; the read position at the start.
    NamedPaperItemList(const NamedPaperItemList& other);
    virtual ~NamedPaperItemList() = default;

    // A list whose feature is not specified reloads as empty.
    void ReinitializeFromSettings();
    // Stable, by name.
    void SortList();
    static bool LessPaper(const ItemPtr& a, const ItemPtr& b) { return *a < *b; }

    // A copy of the paper, in display order.
    NamedPaperItem& AddNamedPaper(const NamedPaperItem& paper);
    void DeleteItem(const NamedPaperItem* paper);
    void DeleteItems(const SelectedNamedPaperItems& selection);
    void DeleteAllItems();
    // With exactly one paper selected, the new paper (named) takes its place
    // and the selected one's entry goes; otherwise nothing changes. The new
    // paper is released in every case.
    void EditAndCreateNamedPaper(const SelectedNamedPaperItems& selection, const ValueId& name,
                                 std::unique_ptr<NamedPaperItem> paper);

    bool ContainsItem(const NamedPaperItem* paper) const { return FindItem(paper) != m_items.end(); }
    bool IsEqual(const NamedPaperItemList& other) const;
    bool IsEmpty() const noexcept { return m_items.empty(); }
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_items.size()); }
    void ResetIndex() const noexcept { m_uPosition = 0; }
    bool HasMoreItems() const noexcept { return m_uPosition < m_items.size(); }
    // The caller has checked HasMoreItems.
    NamedPaperItem& GetNextItem() const { return *m_items.at(m_uPosition++); }
    // Null at the end.
    NamedPaperItem* GetNextItemPtr() const;
    // The papers in display order.
    const std::vector<ItemPtr>& GetItems() const noexcept { return m_items; }
    bool IsUserList() const noexcept { return m_bUserList; }
    const FeatureIdWithContext& GetListContext() const noexcept { return m_oListContext; }

protected:
    NamedPaperItemList& operator=(const NamedPaperItemList& other);
    bool operator==(const NamedPaperItemList& other) const { return IsEqual(other); }

    NamedPaperItem& InsertItemInSortedOrder(const ItemPtr& paper);
    NamedPaperItem& AddItemToEndOfList(const ItemPtr& paper);
    // Takes the paper out of the display order; false when it is not held.
    bool RemoveItemFromList(const NamedPaperItem* paper);
    void RemoveAllListItems();
    static uint32_t GetItemIndex(const FeatureIdWithContext& context);
    // The papers of positions first to last get the entries index, index + 1, ...
    void FixItemMappings(uint32_t index, size_t first, size_t last);

private:
    std::vector<ItemPtr>::const_iterator FindItem(const NamedPaperItem* paper) const;
    void AssignNamedPaperItems(const NamedPaperItemList& other);
    // The entries were deleted from the settings: each remaining paper moves
    // down by the number of deleted entries before its own.
    void FixItemMappingsDueToDelete(std::vector<uint32_t> deleted);
    void DeleteItemsFromSettings(const std::vector<uint32_t>& indexes);
    FeatureIdWithContext EntryKey(uint32_t index) const;

    FeatureServices* m_pServices;
    Settings* m_pSettings;
    std::vector<ItemPtr> m_items;
    mutable size_t m_uPosition = SIZE_MAX;
    bool m_bUserList;
    FeatureIdWithContext m_oListContext;
};

class SelectedNamedPaperItems {
public:
    using ItemPtr = NamedPaperItemList::ItemPtr;

    SelectedNamedPaperItems() = default;
    SelectedNamedPaperItems(const SelectedNamedPaperItems& other) : m_items(other.m_items) {}
    SelectedNamedPaperItems& operator=(const SelectedNamedPaperItems& other)
    {
        m_items = other.m_items;
        m_uPosition = 0;
        return *this;
    }

    // Duplicates are kept.
    void AddSelectedItem(const ItemPtr& paper);
    // Its first occurrence; nothing for a paper not selected.
    void DeselectItem(const NamedPaperItem* paper);
    bool IsSelected(const NamedPaperItem* paper) const;
    void Empty() noexcept
    {
        m_items.clear();
        m_uPosition = 0;
    }
    void ResetIndex() const noexcept { m_uPosition = 0; }
    bool HasMoreSelectedItems() const noexcept { return m_uPosition < m_items.size(); }
    // Null past the end.
    NamedPaperItem* GetNextSelectedItem() const;
    // The caller knows one is selected.
    NamedPaperItem& GetFirstSelectedItem() const { return *m_items.front(); }
    uint32_t GetNumberSelected() const noexcept { return static_cast<uint32_t>(m_items.size()); }
    bool AreAnySelected() const noexcept { return !m_items.empty(); }
    const std::vector<ItemPtr>& GetItems() const noexcept { return m_items; }

private:
    std::vector<ItemPtr> m_items;
    mutable size_t m_uPosition = 0;
};

class NamedPaperSummaryItemList {
public:
    using ConstItemPtr = SharedPtr<const NamedPaperItem>;

    NamedPaperSummaryItemList() = default;
    // Every paper of the list, in display order.
    void PopulateFromNamedPaperItemList(const NamedPaperItemList& list);
    // Every paper of the services' active list, in display order.
    void PopulateFromNamedPaperServices(NamedPaperServices& services);
    const std::vector<ConstItemPtr>& GetItemList() const noexcept { return m_items; }

private:
    std::vector<ConstItemPtr> m_items;
};
