#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"

#include <algorithm>

#include "modellib/datamodel/pageitems/PageItemsServices.h"

void SpecialPagesSummaryItemList::AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> item)
{
    if (item)
        m_items.emplace_back(item.release());
}

void SpecialPagesSummaryItemList::PopulateFromSpecialPages(const SpecialPagesServices& services, bool covers,
                                                           bool exceptions, bool inserts)
{
    m_items.clear();
    m_uPosition = SIZE_MAX;
    if (covers)
        services.GetOrCreateCovers().AddSummaryItemsToSummaryItemList(*this);
    if (exceptions)
        services.GetOrCreateExceptions().AddSummaryItemsToSummaryItemList(*this);
    if (inserts)
        services.GetOrCreateInserts().AddSummaryItemsToSummaryItemList(*this);
    std::stable_sort(m_items.begin(), m_items.end(), &SpecialPagesSummaryItemList::LessPage);
}

SpecialPageSummaryItem* SpecialPagesSummaryItemList::GetNextItem()
{
    if (m_uPosition >= m_items.size())
        return nullptr;
    return m_items[m_uPosition++].get();
}

const SpecialPageSummaryItem* SpecialPagesSummaryItemList::GetNextItem() const
{
    if (m_uPosition >= m_items.size())
        return nullptr;
    return m_items[m_uPosition++].get();
}
