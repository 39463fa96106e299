/*
 * Keeps the papers of one list in display order and in step with the settings. Display position
 * and entry index are separate numbers: the position follows the name, the index follows the place
 * in the settings. A deletion therefore removes the object, deletes the settings entry and moves
 * the remaining contexts down. A built-in read position serves iteration and is adjusted as papers
 * come and go. Selections and summaries share the paper objects, so a paper removed here lives on
 * while one of them holds it.
 */
#include "modellib/datamodel/namedpaper/NamedPaperItemList.h"

#include <algorithm>

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"

// Nothing is read from the settings yet. The position still stands at SIZE_MAX, so HasMoreItems
// answers false until, for example, a reload or ResetIndex sets it to 0.
NamedPaperItemList::NamedPaperItemList(FeatureServices& services, Settings& settings, bool userList)
    : m_pServices(&services), m_pSettings(&settings), m_bUserList(userList),
      m_oListContext(NamedPaperItem::GetListContext(userList))
{
}

NamedPaperItemList::NamedPaperItemList(const NamedPaperItemList& other)
    : m_pServices(other.m_pServices), m_pSettings(other.m_pSettings), m_bUserList(other.m_bUserList),
      m_oListContext(other.m_oListContext)
{
    AssignNamedPaperItems(other);
}

NamedPaperItemList& NamedPaperItemList::operator=(const NamedPaperItemList& other)
{
    if (this == &other)
        return *this;
    m_pServices = other.m_pServices;
    m_pSettings = other.m_pSettings;
    m_bUserList = other.m_bUserList;
    m_oListContext = other.m_oListContext;
    AssignNamedPaperItems(other);
    return *this;
}

void NamedPaperItemList::AssignNamedPaperItems(const NamedPaperItemList& other)
{
    // Clearing first requires that other is a different list; operator= has already returned for
    // self-assignment. The papers are copied as new objects, so renumbering one list leaves the
    // other's contexts alone.
    m_items.clear();
    for (const ItemPtr& item : other.m_items)
        m_items.emplace_back(new NamedPaperItem(*item));
    m_uPosition = 0;
}

bool NamedPaperItemList::IsEqual(const NamedPaperItemList& other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!(*m_items[i] == *other.m_items[i]))
            return false;
    return true;
}

FeatureIdWithContext NamedPaperItemList::EntryKey(uint32_t index) const
{
    FeatureIdWithContext key = m_oListContext;
    key.PushListOfValuesItemId(ListOfValuesItemId(index));
    return key;
}

void NamedPaperItemList::ReinitializeFromSettings()
{
    // The old objects are dropped, not updated: a reference kept from before still reaches its
    // paper, but ContainsItem no longer finds it.
    m_items.clear();
    m_uPosition = 0;
    if (!m_pSettings->IsSpecified(m_oListContext))
        return;
    const uint32_t count = m_pSettings->GetNumberOfListItems(m_oListContext);
    for (uint32_t i = 0; i < count; ++i)
        m_items.emplace_back(new NamedPaperItem(*m_pSettings, i, m_bUserList));
    SortList();
}

void NamedPaperItemList::SortList()
{
    // Stability keeps papers whose names differ only in case in the order of their entries.
    std::stable_sort(m_items.begin(), m_items.end(), &NamedPaperItemList::LessPaper);
}

NamedPaperItem& NamedPaperItemList::AddNamedPaper(const NamedPaperItem& paper)
{
    return InsertItemInSortedOrder(ItemPtr(new NamedPaperItem(paper)));
}

NamedPaperItem& NamedPaperItemList::InsertItemInSortedOrder(const ItemPtr& paper)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->IsTemporary())
            continue;
        // The comparison is strict, so a paper goes behind those of equal name.
        if (LessPaper(paper, *it)) {
            // Taken before the insertion, which invalidates the iterator.
            const size_t at = static_cast<size_t>(it - m_items.begin());
            m_items.insert(it, paper);
            // Keeps the next paper to be read the same. With A, C, E and position 2, E is next;
            // inserting B at 1 moves E to 3, and the position follows to 3.
            if (m_uPosition != SIZE_MAX && m_uPosition > at && m_uPosition <= m_items.size() - 1)
                ++m_uPosition;
            return *paper;
        }
    }
    return AddItemToEndOfList(paper);
}

NamedPaperItem& NamedPaperItemList::AddItemToEndOfList(const ItemPtr& paper)
{
    m_items.push_back(paper);
    return *paper;
}

std::vector<NamedPaperItemList::ItemPtr>::const_iterator NamedPaperItemList::FindItem(
    const NamedPaperItem* paper) const
{
    return std::find_if(m_items.begin(), m_items.end(), [paper](const ItemPtr& item) { return item.get() == paper; });
}

bool NamedPaperItemList::RemoveItemFromList(const NamedPaperItem* paper)
{
    if (!paper)
        return false;
    auto it = FindItem(paper);
    if (it == m_items.end())
        return false;
    const size_t at = static_cast<size_t>(it - m_items.begin());
    m_items.erase(it);
    // When the paper handed out last is removed, its successor slides into its place. After
    // reading index 1 the position is 2; erasing index 1 moves the old index 2 there, and position
    // 1 reads it next.
    if (m_uPosition != SIZE_MAX && m_uPosition == at + 1)
        --m_uPosition;
    return true;
}

void NamedPaperItemList::RemoveAllListItems()
{
    m_items.clear();
    m_uPosition = 0;
}

uint32_t NamedPaperItemList::GetItemIndex(const FeatureIdWithContext& context)
{
    // A context that does not end in a list item also gives 0, the same as the first entry, so
    // callers pass entry contexts.
    if (context.GetNumberOfEntries() == 0)
        return 0;
    const AttributeId& leaf = context.GetLeafAttributeId();
    if (leaf.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return 0;
    return static_cast<const ListOfValuesItemId&>(leaf).GetItemIndex();
}

void NamedPaperItemList::FixItemMappings(uint32_t index, size_t first, size_t last)
{
    for (size_t i = first; i < last && i < m_items.size(); ++i)
        m_items[i]->SetFeatureIdWithContext(EntryKey(index++));
}

void NamedPaperItemList::FixItemMappingsDueToDelete(std::vector<uint32_t> deleted)
{
    // With entries 1 and 3 deleted, a paper at 4 has two deleted entries below it and becomes 2,
    // one at 2 becomes 1, and one at 0 stays. Duplicates are dropped first, since a doubled index
    // would count twice.
    std::sort(deleted.begin(), deleted.end());
    deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
    for (const ItemPtr& item : m_items) {
        const uint32_t index = GetItemIndex(item->GetFeatureIdWithContext());
        const auto below = static_cast<uint32_t>(std::lower_bound(deleted.begin(), deleted.end(), index) -
                                                 deleted.begin());
        if (below > 0)
            item->SetFeatureIdWithContext(EntryKey(index - below));
    }
}

void NamedPaperItemList::DeleteItemsFromSettings(const std::vector<uint32_t>& indexes)
{
    std::vector<ListOfValuesItemId> items;
    for (uint32_t index : indexes)
        items.emplace_back(index);
    m_pSettings->DeleteListItems(m_oListContext, items);
}

void NamedPaperItemList::DeleteItem(const NamedPaperItem* paper)
{
    if (!paper || !ContainsItem(paper))
        return;
    // A copy, because removing the paper from the list may destroy it, and the context is still
    // needed for the two steps after that.
    const FeatureIdWithContext context = paper->GetFeatureIdWithContext();
    RemoveItemFromList(paper);
    m_pSettings->DeleteListItem(context);
    FixItemMappingsDueToDelete({GetItemIndex(context)});
}

void NamedPaperItemList::DeleteItems(const SelectedNamedPaperItems& selection)
{
    std::vector<uint32_t> indexes;
    for (const ItemPtr& paper : selection.GetItems()) {
        if (!paper)
            continue;
        const uint32_t index = GetItemIndex(paper->GetFeatureIdWithContext());
        // A paper selected twice is found only the first time, so its index is recorded once.
        // Papers this list does not hold are passed over.
        if (RemoveItemFromList(paper.get()))
            indexes.push_back(index);
    }
    if (indexes.empty())
        return;
    // Both calls take indexes in the numbering from before the deletion, which is why the settings
    // lose all entries in one call and the contexts are moved once.
    DeleteItemsFromSettings(indexes);
    FixItemMappingsDueToDelete(indexes);
}

void NamedPaperItemList::DeleteAllItems()
{
    RemoveAllListItems();
    m_pSettings->DeleteAllListItems(m_oListContext);
}

void NamedPaperItemList::EditAndCreateNamedPaper(const SelectedNamedPaperItems& selection, const ValueId& name,
                                                 std::unique_ptr<NamedPaperItem> paper)
{
    if (selection.GetNumberSelected() != 1 || !paper)
        return;
    const NamedPaperItem& selected = selection.GetFirstSelectedItem();
    const uint32_t index = GetItemIndex(selected.GetFeatureIdWithContext());
    // The selection still holds the paper, so the reference stays valid after the removal.
    const bool held = RemoveItemFromList(&selected);
    paper->SetNameInSettings(name);
    AddNamedPaper(*paper);
    if (!held)
        return;
    // The new paper is already in the list and is renumbered with the rest: replacing entry 1 by a
    // paper at entry 4 leaves the new one at 3.
    DeleteItemsFromSettings({index});
    FixItemMappingsDueToDelete({index});
}

NamedPaperItem* NamedPaperItemList::GetNextItemPtr() const
{
    if (m_uPosition >= m_items.size())
        return nullptr;
    return m_items[m_uPosition++].get();
}

// ---------------------------------------------------------------------------

void SelectedNamedPaperItems::AddSelectedItem(const ItemPtr& paper)
{
    m_items.push_back(paper);
}

void SelectedNamedPaperItems::DeselectItem(const NamedPaperItem* paper)
{
    if (!paper)
        return;
    auto it = std::find_if(m_items.begin(), m_items.end(), [paper](const ItemPtr& item) { return item.get() == paper; });
    if (it == m_items.end())
        return;
    const size_t at = static_cast<size_t>(it - m_items.begin());
    m_items.erase(it);
    if (m_uPosition == at + 1)
        --m_uPosition;
}

bool SelectedNamedPaperItems::IsSelected(const NamedPaperItem* paper) const
{
    return std::any_of(m_items.begin(), m_items.end(), [paper](const ItemPtr& item) { return item.get() == paper; });
}

NamedPaperItem* SelectedNamedPaperItems::GetNextSelectedItem() const
{
    if (m_uPosition >= m_items.size())
        return nullptr;
    return m_items[m_uPosition++].get();
}

void NamedPaperSummaryItemList::PopulateFromNamedPaperItemList(const NamedPaperItemList& list)
{
    m_items.clear();
    // The paper objects are shared, not copied, so a flag set on a paper later shows in the
    // summary too.
    for (const auto& paper : list.GetItems())
        m_items.emplace_back(paper);
}
