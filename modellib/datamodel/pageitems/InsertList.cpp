/*
 * Keeps inserted sheets in step between the settings and memory. An item stands for one entry of
 * the insert list in the settings and holds page entries, each with the page it follows, a count
 * and an order. All items of a list register their page entries with the list's one mapper,
 * because inserts after the same page can belong to different items. New settings come from a temp
 * collection: they join the first item whose other settings are equal, or start an item at the
 * end. Deleting page entries changes only memory and an item's status at first;
 * RewriteAndDeleteAndRebuild then stores the changed page lists, removes emptied entries and
 * reloads, in that order.
 */
#include "modellib/datamodel/pageitems/InsertList.h"

#include <algorithm>

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext TempCollection()
{
    return FeatureIdWithContext(FeatureId(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL));
}

FeatureIdWithContext Member(const FeatureIdWithContext& context, tagFeatureEnum feature)
{
    return FeatureIdWithContext(context, FeatureId(feature));
}

// Only builds a key and touches no settings, so the index may also be one past the end, which is
// how a new entry is addressed before it is written.
FeatureIdWithContext Entry(uint32_t index)
{
    return FeatureIdWithContext(FeatureId(FEATURE_INSERT_SHEET), ListOfValuesItemId(index));
}

// The insert rows of a selection, in selection order.
std::vector<const InsertSummaryItem*> InsertRows(const SelectedSpecialPageItems& selection)
{
    // The pointers are borrowed from the selection and must not outlive it. Rows of other kinds
    // are dropped, so the result can be shorter than the selection, or empty.
    std::vector<const InsertSummaryItem*> rows;
    for (const auto& item : selection.GetItems())
        if (const auto* row = dynamic_cast<const InsertSummaryItem*>(item.get()))
            rows.push_back(row);
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------
// InsertItem

FeatureIdWithContext InsertItem::GetRootFeatureIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEATURE_INSERT_SHEET));
}

FeatureId InsertItem::GetRootFeatureIdRef()
{
    return FeatureId(FEATURE_INSERT_SHEET);
}

FeatureId InsertItem::GetAfterPageFeatureIdRef()
{
    return FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER);
}

const FeatureId* InsertItem::GetLocationFeatureIdPtrRef()
{
    // The caller keeps the pointer after the call, so it has to be the address of a constant id
    // and not of a local one.
    return &FeatureId::GetConstantFeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER);
}

FeatureIdWithContext InsertItem::GetLocationFeatureRelativeIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER));
}

void InsertItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& features)
{
    FeatureIdWithContext key{FeatureId(FEATURE_INSERT_SHEET)};
    // The wildcard takes the place of the entry index, so one key covers the page number of
    // whichever entry changes.
    key.PushFeature(FeatureId(FEATURE_ANY));
    key.PushFeature(FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER));
    features.push_back(key);
}

// The members that say where and how many, as opposed to what is inserted. Comparing items and
// copying an entry during an edit both leave these out, so a new location member has to be added
// here to keep the two in agreement.
Settings::FeatureIdVector InsertItem::GetLocationMembers()
{
    return {SharedPtr<FeatureId>(new FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER)),
            SharedPtr<FeatureId>(new FeatureId(FEATURE_INSERT_COUNT)),
            SharedPtr<FeatureId>(new FeatureId(FEATURE_KDRV_PAGE_INSERTS_PAGES_COL))};
}

// The item keeps a pointer to the mapper, not a copy, so the mapper has to outlive it. The entry
// must already hold its page data, since the constructor reads it at once and throws
// ExceptionFeatureNotFound if there is none.
InsertItem::InsertItem(Settings& settings, const FeatureIdWithContext& context, InsertPageMapper& mapper)
    : SpecialPageItemOfKind(settings, context), m_pMapper(&mapper)
{
    if (context.GetFeatureId().GetFeatureEnum() != FEATURE_INSERT_SHEET)
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    ReinitializeFromSettings();
}

InsertItem::InsertItem(Settings& settings, uint32_t index, InsertPageMapper& mapper)
    : SpecialPageItemOfKind(settings, Entry(index)), m_pMapper(&mapper)
{
    ReinitializeFromSettings();
}

// Appends an entry: the index is the entry count taken before the copy, so with 3 entries stored
// the new one gets index 3. The item starts without page entries and its status is left alone; the
// factory methods add the pages, and their callers set the status.
InsertItem::InsertItem(const FeatureIdWithContext& source, Settings& settings, InsertPageMapper& mapper,
                       const Settings::FeatureIdVector& excluded)
    : SpecialPageItemOfKind(settings, Entry(settings.GetNumberOfListItems(GetRootFeatureIdWithContextRef()))),
      m_pMapper(&mapper)
{
    settings.CopyCollectionValue(source, GetFeatureIdWithContext(), &excluded);
    // An entry of the list is specified even when the collection it copies
    // was not (its page entries would otherwise be unreadable).
    settings.SetIsSpecified(GetFeatureIdWithContext(), true);
}

SharedPtr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(const FeatureIdWithContext& source,
                                                                  Settings& settings,
                                                                  const std::vector<uint32_t>& pages,
                                                                  int32_t quantity, InsertPageMapper& mapper,
                                                                  const Settings::FeatureIdVector& excluded)
{
    SharedPtr<InsertItem> item(new InsertItem(source, settings, mapper, excluded));
    item->AddPages(pages, quantity);
    return item;
}

SharedPtr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(const FeatureIdWithContext& source,
                                                                  Settings& settings,
                                                                  const SelectedSpecialPageItems* selection,
                                                                  int32_t quantity, InsertPageMapper& mapper,
                                                                  const Settings::FeatureIdVector& excluded)
{
    SharedPtr<InsertItem> item(new InsertItem(source, settings, mapper, excluded));
    item->AddPages(selection, quantity);
    return item;
}

FeatureIdWithContext InsertItem::PagesList() const
{
    return Member(GetFeatureIdWithContext(), FEATURE_KDRV_PAGE_INSERTS_PAGES_COL);
}

// Builds the path entry, page list, index, member. The entry is a parameter rather than this
// item's own so that AddLocationFeaturesForItemInSettings can address the page list of another
// entry.
FeatureIdWithContext InsertItem::PageEntryKey(const FeatureIdWithContext& entry, uint32_t index, int32_t member) const
{
    FeatureIdWithContext key(entry, FeatureId(FEATURE_KDRV_PAGE_INSERTS_PAGES_COL));
    key.PushListOfValuesItemId(ListOfValuesItemId(index));
    key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
    return key;
}

CKString InsertItem::GetDumpDisplayString(bool verbose) const
{
    CKString text = KovraUtilities::formatString(u"InsertItem page data for %s:\n",
                                                 SpecialPageItem::GetDumpDisplayString(verbose));
    for (const EntryPtr& entry : m_entries)
        text += KovraUtilities::formatString(u"\t%s\n", entry->GetDumpDisplayString(verbose));
    return text;
}

// The mapper comes before the settings because the order is stored from the entry, and an order
// passed as -1 is not known until the mapper has taken the entry in. The 0 is a placeholder for
// the settings index, which AddPageDataToSettings replaces.
void InsertItem::AddEntry(uint32_t afterPage, uint32_t quantity, int32_t order)
{
    EntryPtr entry(new InsertPageMappingItem(*this, afterPage, quantity, 0, order));
    m_pMapper->AddInsert(entry);
    m_entries.push_back(entry);
    AddPageDataToSettings(entry);
}

// Every page gets its own entry with order -1, meaning no position is asked for among the inserts
// after that page. A page listed twice gives two entries. The status is not changed here, so
// callers set it.
void InsertItem::AddPages(const std::vector<uint32_t>& pages, int32_t quantity)
{
    for (uint32_t page : pages)
        AddEntry(page, static_cast<uint32_t>(quantity), -1);
}

// Takes page and order from the selected rows, so an insert keeps its position, but the count from
// the argument, not from the row. A null selection adds nothing.
void InsertItem::AddPages(const SelectedSpecialPageItems* selection, int32_t quantity)
{
    if (!selection)
        return;
    for (const InsertSummaryItem* row : InsertRows(*selection))
        AddEntry(row->GetAfterPage(), static_cast<uint32_t>(quantity), row->GetMappingItem()->GetOrder());
}

void InsertItem::AddPageDataToSettings(const EntryPtr& entry)
{
    Settings& settings = GetSettings();
    const FeatureIdWithContext& self = GetFeatureIdWithContext();
    // The index is fixed before the first write, because that write already lengthens the list.
    // With two page entries stored, all three members go under index 2, and the entry remembers 2
    // for later updates.
    const uint32_t j = settings.GetNumberOfListItems(PagesList());
    settings.SetIntegerValue(PageEntryKey(self, j, FEATURE_INSERT_AFTER_PAGE_NUMBER),
                             static_cast<int32_t>(entry->GetAfterPage()));
    settings.SetIntegerValue(PageEntryKey(self, j, FEATURE_INSERT_COUNT), static_cast<int32_t>(entry->GetQuantity()));
    settings.SetIntegerValue(PageEntryKey(self, j, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), entry->GetOrder());
    entry->SetSettingsIndex(j);
}

void InsertItem::AddPageDataToSettings()
{
    for (const EntryPtr& entry : m_entries)
        AddPageDataToSettings(entry);
}

// Replaces the whole stored page list with the entries in memory, which also renumbers them: if
// the middle one of indexes 0, 1, 2 was deleted, the others are stored as 0 and 1. Items with
// another status are skipped; a new item has stored its pages already, and one to be deleted loses
// its whole entry.
bool InsertItem::UpdatePagesInSettings()
{
    if (GetProcessingStatus() != E_STATUS_MODIFIED)
        return false;
    GetSettings().DeleteAllListItems(PagesList());
    AddPageDataToSettings();
    return true;
}

// Stores just the order, at the index the entry remembers. That index is right only while the
// stored list has not been rewritten without updating the entry.
void InsertItem::UpdatePageIndex(const EntryPtr& entry)
{
    GetSettings().SetIntegerValue(
        PageEntryKey(GetFeatureIdWithContext(), entry->GetSettingsIndex(), FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX),
        entry->GetOrder());
    SetProcessingStatus(E_STATUS_MODIFIED);
}

// Removes the entry from the mapper and from memory but leaves the settings as they are, so a
// rebuild before UpdatePagesInSettings would bring it back. The match is by value, not by pointer.
// Losing the last entry marks the item for deletion, yet it stays in the list and can still be
// read or given new pages.
void InsertItem::DeletePageEntry(const EntryPtr& entry, bool keepOrders)
{
    m_pMapper->DeleteInsert(entry, keepOrders);
    auto at = std::find_if(m_entries.begin(), m_entries.end(), [&entry](const EntryPtr& e) { return *e == *entry; });
    if (at != m_entries.end())
        m_entries.erase(at);
    SetProcessingStatus(m_entries.empty() ? E_STATUS_TO_BE_DELETED : E_STATUS_MODIFIED);
}

bool InsertItem::AreSettingsTheSameExceptFor(const FeatureIdWithContext& context,
                                             const Settings::FeatureIdVector& ignored) const
{
    // Page, count and order never keep two items apart: inserts of 2 sheets after page 3 and 5
    // sheets after page 8 can share an item if the rest is equal, since each page entry has a
    // count of its own.
    Settings::FeatureIdVector all = ignored;
    for (const auto& member : GetLocationMembers())
        all.push_back(member);
    return GetSettings().AreValuesTheSameExceptFor(GetFeatureIdWithContext(), context, all);
}

// One row per page entry. The caller passes self, the shared pointer that owns this item, because
// the rows need it and the item cannot produce it from its own address.
void InsertItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list,
                                                  const SharedPtr<InsertItem>& self) const
{
    for (const EntryPtr& entry : m_entries)
        list.AddSummaryItem(std::make_unique<InsertSummaryItem>(self, entry));
}

// Reads either of two stored forms: a page list, which wins if specified, or a single page number
// and count directly in the entry. Only this item's entries are cleared, not the mapper, so the
// owning list has to empty the mapper before its items are built again.
void InsertItem::ReinitializeFromSettings()
{
    Settings& settings = GetSettings();
    const FeatureIdWithContext& self = GetFeatureIdWithContext();
    m_entries.clear();
    if (settings.IsSpecified(PagesList())) {
        const uint32_t count = settings.GetNumberOfListItems(PagesList());
        for (uint32_t j = 0; j < count; ++j) {
            int32_t after = 0, quantity = 0, order = -1;
            settings.GetIntegerValue(PageEntryKey(self, j, FEATURE_INSERT_AFTER_PAGE_NUMBER), after);
            settings.GetIntegerValue(PageEntryKey(self, j, FEATURE_INSERT_COUNT), quantity);
            settings.GetIntegerValue(PageEntryKey(self, j, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), order);
            EntryPtr entry(new InsertPageMappingItem(*this, static_cast<uint32_t>(after),
                                                     static_cast<uint32_t>(quantity), j, order));
            m_pMapper->AddInsert(entry);
            m_entries.push_back(entry);
        }
    } else {
        int32_t after = 0, quantity = 0;
        if (settings.GetIntegerValue(Member(self, FEATURE_INSERT_AFTER_PAGE_NUMBER), after) != Settings::E_SPECIFIED ||
            settings.GetIntegerValue(Member(self, FEATURE_INSERT_COUNT), quantity) != Settings::E_SPECIFIED)
            KOVRA_THROW(ExceptionFeatureNotFound, "");
        // Turns the single form into a page list with one entry, so this read also writes to the
        // settings, and the next one takes the branch above.
        AddEntry(static_cast<uint32_t>(after), static_cast<uint32_t>(quantity), -1);
    }
    SetProcessingStatus(E_STATUS_UNCHANGED);
}

void InsertItem::AddLocationFeaturesForItemInSettings(uint32_t settingsIndex)
{
    Settings& settings = GetSettings();
    const FeatureIdWithContext source = Entry(settingsIndex);
    const FeatureIdWithContext sourcePages = Member(source, FEATURE_KDRV_PAGE_INSERTS_PAGES_COL);
    // A source in the single form is first given a page list of one entry, so that the loop below
    // has only one form to deal with.
    if (!settings.IsSpecified(sourcePages)) {
        int32_t after = 0, quantity = 0;
        if (settings.GetIntegerValue(Member(source, FEATURE_INSERT_AFTER_PAGE_NUMBER), after) !=
                Settings::E_SPECIFIED ||
            settings.GetIntegerValue(Member(source, FEATURE_INSERT_COUNT), quantity) != Settings::E_SPECIFIED)
            KOVRA_THROW(ExceptionFeatureNotFound, "");
        settings.SetIntegerValue(PageEntryKey(source, 0, FEATURE_INSERT_AFTER_PAGE_NUMBER), after);
        settings.SetIntegerValue(PageEntryKey(source, 0, FEATURE_INSERT_COUNT), quantity);
        settings.SetIntegerValue(PageEntryKey(source, 0, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), 0);
    }
    const uint32_t count = settings.GetNumberOfListItems(sourcePages);
    // Counted once, before the loop makes the list longer. With 2 own pages and 3 in the source,
    // the new ones go to indexes 2, 3 and 4.
    const uint32_t own = settings.GetNumberOfListItems(PagesList());
    const FeatureIdWithContext& self = GetFeatureIdWithContext();
    for (uint32_t j = 0; j < count; ++j) {
        int32_t after = 0, quantity = 0;
        settings.GetIntegerValue(PageEntryKey(source, j, FEATURE_INSERT_AFTER_PAGE_NUMBER), after);
        settings.GetIntegerValue(PageEntryKey(source, j, FEATURE_INSERT_COUNT), quantity);
        // The order stored in the source is not carried over. The entry goes to the mapper with
        // -1, and the order it has afterwards is what gets written below.
        EntryPtr entry(new InsertPageMappingItem(*this, static_cast<uint32_t>(after), static_cast<uint32_t>(quantity),
                                                 own + j, -1));
        m_pMapper->AddInsert(entry);
        m_entries.push_back(entry);
        settings.SetIntegerValue(PageEntryKey(self, own + j, FEATURE_INSERT_AFTER_PAGE_NUMBER), after);
        settings.SetIntegerValue(PageEntryKey(self, own + j, FEATURE_INSERT_COUNT), quantity);
        settings.SetIntegerValue(PageEntryKey(self, own + j, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), entry->GetOrder());
    }
    SetProcessingStatus(E_STATUS_UNCHANGED);
}

// ---------------------------------------------------------------------------
// InsertSummaryItem

CKString InsertSummaryItem::GetPagesControlString() const
{
    // Page 0 stands for a place ahead of the first page and has no number to show, so the text is
    // empty; after page 3 it is "3".
    if (m_pEntry->GetAfterPage() == 0)
        return CKString();
    return KovraUtilities::formatString(u"%lu", m_pEntry->GetAfterPage());
}

bool InsertSummaryItem::IsEqual(const SpecialPageSummaryItem& other) const
{
    const auto* row = dynamic_cast<const InsertSummaryItem*>(&other);
    return row && *row->m_pEntry == *m_pEntry;
}

bool InsertSummaryItem::LessThan(const SpecialPageSummaryItem& other) const
{
    if (const auto* row = dynamic_cast<const InsertSummaryItem*>(&other))
        return *m_pEntry < *row->m_pEntry;
    return BaseLessThan(other);
}

CKString InsertSummaryItem::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"InsertItem - %s for %s", m_pEntry->GetDumpDisplayString(verbose),
                                        m_pEntry->GetInsertItem().SpecialPageItem::GetDumpDisplayString(verbose));
}

// ---------------------------------------------------------------------------
// InsertList

InsertList::InsertList(FeatureServices& services, Settings& settings)
    : SpecialPageItemListOfKind(services, settings)
{
    RegisterForChangeNotifications();
}

void InsertList::EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height)
{
    for (const auto& item : m_items)
        item->EnsurePaperSizeIsSpecified(width, height);
}

void InsertList::CreateAndAddSpecialPageItemFromSettings(uint32_t index)
{
    m_items.emplace_back(new InsertItem(GetSettings(), index, m_oMapper));
}

void InsertList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(uint32_t settingsIndex,
                                                                           uint32_t listIndex)
{
    if (listIndex >= GetSize())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    m_items[listIndex]->AddLocationFeaturesForItemInSettings(settingsIndex);
}

// Items and mapper are emptied together. Page entries refer back to their item, and items built
// later register their pages again, so entries left in the mapper would point to destroyed items
// and be counted twice.
void InsertList::RemoveAllListItems()
{
    m_items.clear();
    m_oMapper.DeleteAllInserts();
}

void InsertList::AddFeaturesToExcludeFromUICopy(const SettingIdVector& features)
{
    m_excludedFromUICopy.insert(m_excludedFromUICopy.end(), features.begin(), features.end());
}

Settings::FeatureIdVector InsertList::ExcludedFeatures() const
{
    Settings::FeatureIdVector out;
    // Null settings are skipped. The ids are created anew on each call, so the caller's vector is
    // independent of the stored one.
    for (const auto& setting : m_excludedFromUICopy)
        if (setting)
            out.emplace_back(new FeatureId(setting->GetFeatureEnum()));
    return out;
}

int32_t InsertList::TempQuantity() const
{
    int32_t quantity = 1;
    // Sets the default again, so that it holds whatever the call did to the variable. Any result
    // other than absent keeps the value that was read.
    if (GetSettings().GetIntegerValue(Member(TempCollection(), FEATURE_INSERT_COUNT), quantity) == Settings::E_ABSENT)
        quantity = 1;
    return quantity;
}

void InsertList::AddInserts(const std::vector<uint32_t>& pages)
{
    AddInserts(pages, nullptr, true);
}

// With a selection, the pages argument is ignored and pages and orders come from its rows. At most
// one item receives the inserts: the first whose settings equal the temp collection. Passing false
// for rebuild suits a caller with deletions still held only in memory, since a reload would bring
// the deleted page entries back.
void InsertList::AddInserts(const std::vector<uint32_t>& pages, const SelectedSpecialPageItems* selection,
                            bool rebuild)
{
    const FeatureIdWithContext temp = TempCollection();
    const int32_t quantity = TempQuantity();
    const Settings::FeatureIdVector excluded = ExcludedFeatures();
    bool placed = false;
    for (const auto& item : m_items) {
        if (!item->AreSettingsTheSameExceptFor(temp, excluded))
            continue;
        if (selection)
            item->AddPages(selection, quantity);
        else
            item->AddPages(pages, quantity);
        // This also rescues an item that an edit has just emptied: it was marked for deletion, and
        // without the new status its entry would be removed along with the pages just added.
        item->SetProcessingStatus(SpecialPageItem::E_STATUS_MODIFIED);
        placed = true;
        break;
    }
    if (!placed) {
        SharedPtr<InsertItem> created =
            selection ? InsertItem::CreateCopyButWithDifferentPages(temp, GetSettings(), selection, quantity, m_oMapper,
                                                                    excluded)
                      : InsertItem::CreateCopyButWithDifferentPages(temp, GetSettings(), pages, quantity, m_oMapper,
                                                                    excluded);
        created->SetProcessingStatus(SpecialPageItem::E_STATUS_NEW);
        m_items.push_back(created);
    }
    if (rebuild)
        ReinitializeFromSettings();
}

// Insertion sort by ascending order. Each entry goes before the first one with a greater order, so
// equal orders, which occur after different pages, stay in selection order: orders 2, 0, 2 become
// 0, 2, 2 with the two 2s as selected.
void InsertList::GenerateSortedMappingItemList(const SelectedSpecialPageItems& selection, std::vector<EntryPtr>& list)
{
    list.clear();
    for (const InsertSummaryItem* row : InsertRows(selection)) {
        const EntryPtr& entry = row->GetMappingItem();
        auto at = std::find_if(list.begin(), list.end(),
                               [&entry](const EntryPtr& e) { return e->GetOrder() > entry->GetOrder(); });
        list.insert(at, entry);
    }
}

// Items find their entry by index, so page lists are written while those indexes still hold, and
// the emptied entries are then removed in a single call. The reload at the end gives every item
// its new index.
void InsertList::RewriteAndDeleteAndRebuild()
{
    std::vector<ListOfValuesItemId> toDelete;
    for (const auto& item : m_items) {
        item->UpdatePagesInSettings();
        if (item->GetProcessingStatus() == SpecialPageItem::E_STATUS_TO_BE_DELETED)
            toDelete.emplace_back(item->GetIndexInSettings());
    }
    if (!toDelete.empty())
        GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), toDelete);
    ReinitializeFromSettings();
}

// Takes the selected inserts out and puts them back with the temp collection's settings. A single
// selected row may move to the given pages; otherwise pages is not used and each insert stays
// after its own page.
void InsertList::EditAndCreateInserts(const SelectedSpecialPageItems& selection, const std::vector<uint32_t>& pages)
{
    std::vector<EntryPtr> sorted;
    GenerateSortedMappingItemList(selection, sorted);
    // The orders are kept because they are read again below to put the inserts back in their old
    // positions. The emptied items remain in the list and in the settings, so they can still serve
    // as the source of a copy.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        (*it)->GetInsertItem().DeletePageEntry(*it, true);

    const std::vector<const InsertSummaryItem*> rows = InsertRows(selection);
    if (selection.GetNumberSelected() == 1) {
        // The old order only has meaning after the old page. A row after page 5 edited with pages
        // {5} keeps its position, while {8} or {5, 8} is added without one.
        const bool sameSpot = rows.size() == 1 && pages.size() == 1 && pages.front() == rows.front()->GetAfterPage();
        if (sameSpot)
            AddInserts(pages, &selection, false);
        else
            AddInserts(pages, nullptr, false);
    } else {
        Settings& settings = GetSettings();
        const FeatureIdWithContext temp = TempCollection();
        const Settings::FeatureIdVector excluded = ExcludedFeatures();
        const Settings::FeatureIdVector locations = InsertItem::GetLocationMembers();
        for (const InsertSummaryItem* row : rows) {
            const EntryPtr& m = row->GetMappingItem();
            const InsertItem& source = m->GetInsertItem();
            // Builds the combined settings in a trial entry at the end of the list: first the
            // source without its location, then the specified values of the temp collection over
            // it.
            const uint32_t n = settings.GetNumberOfListItems(GetRootFeatureIdWithContext());
            const FeatureIdWithContext entry = Entry(n);
            settings.CopyCollectionValue(source.GetFeatureIdWithContext(), entry, &locations);
            settings.CopySpecifiedValue(temp, entry, excluded);
            // Media is handled apart because here an unspecified value in the temp collection
            // counts too: if the source specifies media and the temp collection does not, the new
            // entry ends up without it.
            ValueId media;
            if (settings.GetOptionValue(Member(source.GetFeatureIdWithContext(), FEATURE_MEDIA), media) ==
                    Settings::E_SPECIFIED &&
                settings.GetOptionValue(Member(temp, FEATURE_MEDIA), media) != Settings::E_SPECIFIED)
                settings.SetIsSpecified(Member(entry, FEATURE_MEDIA), false);
            const int32_t quantity = TempQuantity();

            InsertItem* same = nullptr;
            // Items made for earlier rows are already in the list, so rows whose combined settings
            // come out equal end up in one item.
            for (const auto& item : m_items)
                if (item->GetIndexInSettings() != n && item->AreSettingsTheSameExceptFor(entry, excluded)) {
                    same = item.get();
                    break;
                }
            if (same) {
                SelectedSpecialPageItems one;
                one.AddSelectedItem(*row);
                same->AddPages(&one, quantity);
                same->SetProcessingStatus(SpecialPageItem::E_STATUS_MODIFIED);
                // The trial entry is the last one, so removing it shifts no other index, and the
                // next row can use the same number.
                settings.DeleteListItem(entry);
            } else {
                // Written under the page list without an entry index: the store puts it in entry 0.
                const FeatureIdWithContext pagesList = Member(entry, FEATURE_KDRV_PAGE_INSERTS_PAGES_COL);
                settings.SetIntegerValue(Member(pagesList, FEATURE_INSERT_AFTER_PAGE_NUMBER),
                                         static_cast<int32_t>(m->GetAfterPage()));
                settings.SetIntegerValue(Member(pagesList, FEATURE_INSERT_COUNT), quantity);
                settings.SetIntegerValue(Member(pagesList, FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX), m->GetOrder());
                // The constructor reads the page data back and registers it with the mapper, so
                // the three values have to be stored first. The copy left out the location
                // members, and without them it would throw.
                SharedPtr<InsertItem> created(new InsertItem(settings, n, m_oMapper));
                created->SetProcessingStatus(SpecialPageItem::E_STATUS_NEW);
                m_items.push_back(created);
            }
        }
    }
    RewriteAndDeleteAndRebuild();
}

void InsertList::PromoteInserts(const SelectedSpecialPageItems& selection)
{
    std::vector<EntryPtr> sorted;
    GenerateSortedMappingItemList(selection, sorted);
    // Lowest order first, so that of two selected neighbours, say at 1 and 2, the front one is
    // handled before the one behind it. DemoteInserts goes the other way for the same reason.
    for (const EntryPtr& entry : sorted)
        entry->GetInsertItem().PromoteInsert(entry);
    // There is no rewrite before this reload, unlike after a deletion, so the new orders have to
    // be in the settings by now.
    ReinitializeFromSettings();
}

void InsertList::DemoteInserts(const SelectedSpecialPageItems& selection)
{
    std::vector<EntryPtr> sorted;
    GenerateSortedMappingItemList(selection, sorted);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        (*it)->GetInsertItem().DemoteInsert(*it);
    ReinitializeFromSettings();
}

bool InsertList::DeleteItems(const SelectedSpecialPageItems& selection)
{
    std::vector<EntryPtr> sorted;
    GenerateSortedMappingItemList(selection, sorted);
    // Without a selected insert nothing is written or reloaded, and the caller learns that from
    // the result.
    if (sorted.empty())
        return false;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        (*it)->GetInsertItem().DeletePageEntry(*it, false);
    RewriteAndDeleteAndRebuild();
    return true;
}

void InsertList::DeleteAllItems()
{
    m_items.clear();
    m_oMapper.DeleteAllInserts();
    GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
    ReinitializeFromSettings();
}

// The rows must all follow the same page and none may already be first there: orders 1 and 2 pass,
// 0 and 1 do not. An empty selection gives false.
bool InsertList::AreSelectedInsertsPromotable(const SelectedSpecialPageItems& selection) const
{
    const std::vector<const InsertSummaryItem*> rows = InsertRows(selection);
    if (rows.empty())
        return false;
    for (const InsertSummaryItem* row : rows)
        if (row->GetAfterPage() != rows.front()->GetAfterPage() || row->GetMappingItem()->GetOrder() == 0)
            return false;
    return true;
}

bool InsertList::AreSelectedInsertsDemotable(const SelectedSpecialPageItems& selection) const
{
    const std::vector<const InsertSummaryItem*> rows = InsertRows(selection);
    if (rows.empty())
        return false;
    for (const InsertSummaryItem* row : rows) {
        if (row->GetAfterPage() != rows.front()->GetAfterPage())
            return false;
        // Orders start at 0, so with 3 inserts after the page an order of 2 is the last and cannot
        // go further down: 2 + 1 >= 3. The total covers the inserts of all items, not just those
        // of the row's own.
        if (row->GetMappingItem()->GetOrder() + 1 >=
            static_cast<int32_t>(m_oMapper.GetTotalInsertsAfterPage(row->GetAfterPage())))
            return false;
    }
    return true;
}

uint32_t InsertList::GetTotalInserts() const
{
    uint32_t total = 0;
    for (const auto& item : m_items)
        total += item->GetPageCount();
    return total;
}

void InsertList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const
{
    for (const auto& item : m_items)
        item->AddSummaryItemsToSummaryItemList(list, item);
}
