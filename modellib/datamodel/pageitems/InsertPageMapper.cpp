/*
 * Keeps, for each page number, the ordered group of page entries placed after it, and holds entry
 * orders in step with positions when entries leave or trade places. The groups share their entries
 * with the inserts, so an order set here is seen there at once. After a removal or a swap, the
 * affected inserts are told through UpdatePageIndex, while adding an entry tells no insert.
 */
#include "modellib/datamodel/pageitems/InsertPageMapper.h"

#include <algorithm>

#include "modellib/datamodel/pageitems/InsertList.h"
#include "toolbox/core/KovraUtilities.h"

CKString InsertPageMappingItem::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"After page %ld, Order = %d, Settings Index = %d, Quantity = %d, "
                                        u"for InsertItem with index %d",
                                        static_cast<int32_t>(m_uAfterPage), m_iOrder,
                                        static_cast<int32_t>(m_uSettingsIndex), static_cast<int32_t>(m_uQuantity),
                                        static_cast<int32_t>(m_pInsert->GetIndexInSettings()));
}

int32_t InsertPageMapper::AddInsert(const EntryPtr& entry)
{
    auto found = m_groups.find(entry->GetAfterPage());
    if (found == m_groups.end()) {
        // The first entry for a page keeps any order it brings, even one above 0; only -1 is
        // replaced.
        if (entry->GetOrder() == -1)
            entry->SetOrder(0);
        m_groups[entry->GetAfterPage()].push_back(entry);
        return entry->GetOrder();
    }
    Group& group = found->second;
    if (entry->GetOrder() == -1) {
        // The size is read before the push, so it equals the new entry's position: with three
        // entries present the order becomes 3.
        entry->SetOrder(static_cast<int32_t>(group.size()));
        group.push_back(entry);
        return entry->GetOrder();
    }
    // Adding order 1 to orders 0, 1, 2 stops at the old 1 and gives 0, 1, 1, 2, the new entry
    // first of the two. With no such order found, the entry goes to the end.
    auto at = std::find_if(group.begin(), group.end(),
                           [&entry](const EntryPtr& e) { return e->GetOrder() >= entry->GetOrder(); });
    group.insert(at, entry);
    return entry->GetOrder();
}

void InsertPageMapper::DeleteInsert(const EntryPtr& entry, bool keepOrders)
{
    auto found = m_groups.find(entry->GetAfterPage());
    if (found == m_groups.end())
        return;
    Group& group = found->second;
    auto at = std::find_if(group.begin(), group.end(), [&entry](const EntryPtr& e) { return *e == *entry; });
    if (at == group.end())
        return;
    const size_t position = static_cast<size_t>(at - group.begin());
    if (!keepOrders) {
        // Deleting position 1 of four gives the entries at 2 and 3 the orders 1 and 2. The order
        // is set before the insert is told, because UpdatePageIndex takes it from the entry.
        for (size_t i = position + 1; i < group.size(); ++i) {
            group[i]->SetOrder(static_cast<int32_t>(i) - 1);
            group[i]->GetInsertItem().UpdatePageIndex(group[i]);
        }
    }
    // An emptied group stays in the map; it counts as 0 inserts, and the next entry added with -1
    // gets order 0.
    group.erase(group.begin() + static_cast<std::ptrdiff_t>(position));
}

void InsertPageMapper::Swap(const EntryPtr& entry, bool towardsFront)
{
    auto found = m_groups.find(entry->GetAfterPage());
    if (found == m_groups.end())
        return;
    Group& group = found->second;
    // Matches the very same entry object, unlike DeleteInsert, which compares values; an equal
    // copy is not moved.
    auto at = std::find_if(group.begin(), group.end(), [&entry](const EntryPtr& e) { return e.get() == entry.get(); });
    if (at == group.end())
        return;
    const size_t position = static_cast<size_t>(at - group.begin());
    if (towardsFront ? position == 0 : position + 1 >= group.size())
        return;
    // The lower position of the pair: for position 2, promoting swaps 1 and 2, demoting swaps 2
    // and 3.
    const size_t front = towardsFront ? position - 1 : position;
    std::swap(group[front], group[front + 1]);
    // Orders are taken from the positions, not exchanged, so two entries that shared an order
    // become distinct.
    group[front]->SetOrder(static_cast<int32_t>(front));
    group[front + 1]->SetOrder(static_cast<int32_t>(front + 1));
    group[front]->GetInsertItem().UpdatePageIndex(group[front]);
    group[front + 1]->GetInsertItem().UpdatePageIndex(group[front + 1]);
}

void InsertPageMapper::PromoteInsert(const EntryPtr& entry)
{
    Swap(entry, true);
}

void InsertPageMapper::DemoteInsert(const EntryPtr& entry)
{
    Swap(entry, false);
}

uint32_t InsertPageMapper::GetTotalInsertsAfterPage(uint32_t afterPage) const
{
    auto found = m_groups.find(afterPage);
    return found == m_groups.end() ? 0 : static_cast<uint32_t>(found->second.size());
}

CKString InsertPageMapper::GetDumpDisplayString(bool verbose) const
{
    CKString text(u"InsertPageMapper contents:\n");
    for (const auto& [page, group] : m_groups) {
        text += KovraUtilities::formatString(u"\tAfter Page %ld:\n", static_cast<int32_t>(page));
        for (const EntryPtr& entry : group)
            text += KovraUtilities::formatString(u"\t\t%s\n", entry->GetDumpDisplayString(verbose));
    }
    return text;
}
