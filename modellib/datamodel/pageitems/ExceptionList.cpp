/*
 * Gives ranges of pages their own settings, as entries of the page overrides list in the job
 * settings. An item mirrors one entry and holds its pages as sorted, merged ranges; a change to
 * those ranges is written straight back to the entry and leaves a processing status on the item.
 * The list compares edited settings from a temporary collection with its items, and either adds
 * pages to a matching one or appends an entry. Items that run out of pages are only marked at
 * first. Their entries go at the end of the operation, in one call, and the list is then rebuilt,
 * because items address entries by index.
 */
#include "modellib/datamodel/pageitems/ExceptionList.h"

#include <algorithm>

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

namespace {

// The collection with the edited settings, which AddExceptions and EditAndCreateExceptions read as
// their input.
FeatureIdWithContext TempCollection()
{
    return FeatureIdWithContext(FeatureId(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL));
}

FeatureIdWithContext Member(const FeatureIdWithContext& context, tagFeatureEnum feature)
{
    return FeatureIdWithContext(context, FeatureId(feature));
}

} // namespace

// ---------------------------------------------------------------------------
// ExceptionItemPageRangeList

ExceptionItemPageRangeList::ExceptionItemPageRangeList(const std::vector<PageRange>& ranges)
{
    AddPageRanges(ranges);
}

// Touching ranges count as overlapping here, unlike in HaveValuesInCommon: 1-3 and 4-6 give true,
// since 3 >= 4 - 1.
bool ExceptionItemPageRangeList::OverlapForAdd(const PageRange& a, const PageRange& b) noexcept
{
    // b starts inside a or on the page after it (a range from page 0 always
    // starts inside one that also begins there), or the other way round.
    const auto startsWithinOrAfter = [](const PageRange& x, const PageRange& y) {
        // The test for page 0 comes first because 0 - 1 would wrap to 4294967295 in unsigned
        // arithmetic.
        return x.GetFrom() <= y.GetFrom() && (y.GetFrom() == 0 || x.GetTo() >= y.GetFrom() - 1);
    };
    return startsWithinOrAfter(a, b) || startsWithinOrAfter(b, a);
}

// True only when a page is shared, so 1-3 and 4-6 give false, while 1-4 and 4-6 give true.
bool ExceptionItemPageRangeList::HaveValuesInCommon(const PageRange& a, const PageRange& b) noexcept
{
    return (a.GetFrom() <= b.GetFrom() && a.GetTo() >= b.GetFrom()) ||
           (b.GetFrom() <= a.GetFrom() && b.GetTo() >= a.GetFrom());
}

// The stored ranges are sorted and neither overlap nor touch, so the ranges
// a new one merges with (OverlapForAdd) are consecutive: from the first that
// ends on or after the page before it to the last that starts on or before
// the page after it. The result is that of merging with each in turn.
void ExceptionItemPageRangeList::AddPageRange(const PageRange& range)
{
    // Both bounds are copied before the vector changes, so the merge doesn't depend on the
    // argument staying intact.
    const uint32_t from = range.GetFrom();
    const uint32_t to = range.GetTo();
    auto first = m_ranges.begin();
    // With 1-3 and 7-9 stored, adding 4-6 searches for the first range ending at 3 or later and
    // finds 1-3. A range from page 0 has no page before it and starts at the beginning.
    if (from > 0)
        first = std::lower_bound(m_ranges.begin(), m_ranges.end(), from - 1,
                                 [](const PageRange& r, uint32_t page) { return r.GetTo() < page; });
    auto last = first;
    uint32_t mergedFrom = from;
    uint32_t mergedTo = to;
    // A range up to UINT32_MAX takes in everything that follows; without that test to + 1 would
    // wrap to 0 and end the loop too early. In the example 7 <= 6 + 1 holds, so 7-9 joins as well
    // and the result is 1-9.
    while (last != m_ranges.end() && (to == UINT32_MAX || last->GetFrom() <= to + 1)) {
        mergedFrom = std::min(mergedFrom, last->GetFrom());
        mergedTo = std::max(mergedTo, last->GetTo());
        ++last;
    }
    // Nothing to merge with: first is then the position that keeps the vector sorted, also when
    // the list is empty.
    if (first == last) {
        m_ranges.insert(first, PageRange(from, to));
        return;
    }
    *first = PageRange(mergedFrom, mergedTo);
    // The first merged range was overwritten with the result, so just the others are erased. When
    // a single range was merged, this erases nothing.
    m_ranges.erase(first + 1, last);
}

void ExceptionItemPageRangeList::AddPageRanges(const std::vector<PageRange>& ranges)
{
    for (const PageRange& range : ranges)
        AddPageRange(range);
}

// The casts undo those of GetPageRangesAsRangeOfInteger: a last page of 4294967295 is handed to
// the settings as -1 and becomes 4294967295 again here.
void ExceptionItemPageRangeList::AddPageRanges(const std::vector<RangeOfInteger>& ranges)
{
    for (const RangeOfInteger& range : ranges)
        AddPageRange(PageRange(static_cast<uint32_t>(range.GetLowerBound()), static_cast<uint32_t>(range.GetUpperBound())));
}

// The ranges sharing a page with the removed one are consecutive; what is
// left of them is a piece before it (of the first) and a piece after it (of
// the last).
bool ExceptionItemPageRangeList::RemovePageRange(const PageRange& range)
{
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.GetFrom(),
                                  [](const PageRange& r, uint32_t page) { return r.GetTo() < page; });
    auto last = first;
    while (last != m_ranges.end() && last->GetFrom() <= range.GetTo())
        ++last;
    // No page in common: the list stays as it is, and the false result lets
    // ExceptionItem::RemovePages skip its write to the settings.
    if (first == last)
        return false;
    // Removing 4-6 from 1-10 leaves 1-3 and 7-10. Two pieces are the most there can be, since
    // ranges between the first and the last are covered completely.
    PageRange pieces[2];
    size_t count = 0;
    // The comparison also guards the subtraction: the removed range starts after another page, so
    // its start is at least 1. In the same way, the + 1 below can't overflow, because a later page
    // exists.
    if (first->GetFrom() < range.GetFrom())
        pieces[count++] = PageRange(first->GetFrom(), range.GetFrom() - 1);
    const PageRange& end = *(last - 1);
    if (range.GetTo() < end.GetTo())
        pieces[count++] = PageRange(range.GetTo() + 1, end.GetTo());
    // The pieces are complete by now; erasing earlier would invalidate first and the reference
    // end, from which they are built.
    const auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, pieces, pieces + count);
    m_uCursor = 0;
    return true;
}

bool ExceptionItemPageRangeList::RemovePages(const std::vector<PageRange>& ranges)
{
    // The call stands before || any in the loop, so short-circuit evaluation can't skip a removal
    // once an earlier one has succeeded.
    bool any = false;
    for (const PageRange& range : ranges)
        any = RemovePageRange(range) || any;
    return any;
}

CKString ExceptionItemPageRangeList::GetDumpDisplayString(bool) const
{
    CKString text(u"{ ");
    for (const PageRange& range : m_ranges)
        text += KovraUtilities::formatString(u"[%s], ", range.GetRange());
    text += CKString(u" }");
    return text;
}

// ---------------------------------------------------------------------------
// ExceptionItem

FeatureIdWithContext ExceptionItem::GetRootFeatureIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEATURE_PAGE_OVERRIDES));
}

FeatureId ExceptionItem::GetRootFeatureIdRef()
{
    return FeatureId(FEATURE_PAGE_OVERRIDES);
}

FeatureId ExceptionItem::GetPageRangeFeatureIdRef()
{
    return FeatureId(FEATURE_PAGES);
}

const FeatureId* ExceptionItem::GetLocationFeatureIdPtrRef()
{
    return &FeatureId::GetConstantFeatureId(FEATURE_PAGES);
}

FeatureIdWithContext ExceptionItem::GetLocationFeatureRelativeIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEATURE_PAGES));
}

// The key matches the pages of an entry at any index, so it needs no change when entries are added
// or removed.
void ExceptionItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& features)
{
    FeatureIdWithContext key{FeatureId(FEATURE_PAGE_OVERRIDES)};
    key.PushFeature(FeatureId(FEATURE_ANY));
    key.PushFeature(FeatureId(FEATURE_PAGES));
    features.push_back(key);
}

// Binds to an existing entry. Another kind of context is refused, and an entry whose pages aren't
// specified makes ReinitializeFromSettings throw.
ExceptionItem::ExceptionItem(Settings& settings, const FeatureIdWithContext& context)
    : SpecialPageItemOfKind(settings, context)
{
    if (context.GetFeatureId().GetFeatureEnum() != FEATURE_PAGE_OVERRIDES)
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    ReinitializeFromSettings();
}

ExceptionItem::ExceptionItem(Settings& settings, uint32_t index)
    : SpecialPageItemOfKind(settings, FeatureIdWithContext(FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(index)))
{
    ReinitializeFromSettings();
}

// Appends an entry: its index is the number of entries before the copy, so with entries 0 and 1
// present the new one is 2. The count has to be taken before CopyCollectionValue writes to that
// index.
ExceptionItem::ExceptionItem(const FeatureIdWithContext& source, Settings& settings,
                             const std::vector<PageRange>& ranges, const Settings::FeatureIdVector& excluded)
    : SpecialPageItemOfKind(settings, FeatureIdWithContext(FeatureId(FEATURE_PAGE_OVERRIDES),
                                                     ListOfValuesItemId(settings.GetNumberOfListItems(
                                                         GetRootFeatureIdWithContextRef()))))
{
    settings.CopyCollectionValue(source, GetFeatureIdWithContext(), &excluded);
    // An entry of the list is specified even when the collection it copies
    // was not (its pages would otherwise be unreadable).
    settings.SetIsSpecified(GetFeatureIdWithContext(), true);
    m_oRanges.AddPageRanges(ranges);
    UpdatePageRangesInSettings();
}

SharedPtr<ExceptionItem> ExceptionItem::CreateCopyButWithDifferentRanges(const FeatureIdWithContext& source,
                                                                         Settings& settings,
                                                                         const std::vector<PageRange>& ranges,
                                                                         const Settings::FeatureIdVector& excluded)
{
    return SharedPtr<ExceptionItem>(new ExceptionItem(source, settings, ranges, excluded));
}

FeatureIdWithContext ExceptionItem::PagesKey() const
{
    return Member(GetFeatureIdWithContext(), FEATURE_PAGES);
}

CKString ExceptionItem::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"ExceptionItem - Page Range(s) %s for %s",
                                        m_oRanges.GetDumpDisplayString(verbose),
                                        SpecialPageItem::GetDumpDisplayString(verbose));
}

// Stored ranges may be unsorted or touch; adding them to a fresh list normalises them in memory,
// and the settings aren't rewritten. Unspecified pages throw, which is why an entry must have its
// pages before an item is built on it.
void ExceptionItem::ReinitializeFromSettings()
{
    std::vector<RangeOfInteger> stored;
    if (GetSettings().GetRangeOfIntegerValues(PagesKey(), stored) != Settings::E_SPECIFIED)
        KOVRA_THROW(ExceptionFeatureNotFound, "");
    m_oRanges = ExceptionItemPageRangeList();
    m_oRanges.AddPageRanges(stored);
    SetProcessingStatus(E_STATUS_UNCHANGED);
}

// Reads an entry without building an item. Unspecified pages give an empty result instead of an
// exception, and the ranges come as stored, neither sorted nor merged.
void ExceptionItem::GetPagesFromSettingsItem(const Settings& settings, uint32_t index, std::vector<PageRange>& out)
{
    out.clear();
    FeatureIdWithContext key{FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(index)};
    key.PushFeature(FeatureId(FEATURE_PAGES));
    std::vector<RangeOfInteger> stored;
    if (settings.GetRangeOfIntegerValues(key, stored) != Settings::E_SPECIFIED)
        return;
    for (const RangeOfInteger& range : stored)
        out.emplace_back(static_cast<uint32_t>(range.GetLowerBound()), static_cast<uint32_t>(range.GetUpperBound()));
}

// The item becomes modified even if the pages were already there. This also takes back a pending
// deletion, which AddExceptions and EditAndCreateExceptions use when a match is found in an item
// just emptied.
void ExceptionItem::AddPageRanges(const std::vector<PageRange>& ranges)
{
    m_oRanges.AddPageRanges(ranges);
    UpdatePageRangesInSettings();
    SetProcessingStatus(E_STATUS_MODIFIED);
}

bool ExceptionItem::RemovePages(const std::vector<PageRange>& ranges)
{
    if (!m_oRanges.RemovePages(ranges))
        return false;
    UpdatePageRangesInSettings();
    // An item without ranges is merely marked. Its entry stays in the settings until the owning
    // list deletes it, so it can still be copied from and the indexes of other entries hold.
    SetProcessingStatus(m_oRanges.GetCount() == 0 ? E_STATUS_TO_BE_DELETED : E_STATUS_MODIFIED);
    return true;
}

// The old list is cleared first so that nothing of it is left when merging made it shorter: 1-3
// and 7-9 become the single range 1-9 once 4-6 is added.
void ExceptionItem::UpdatePageRangesInSettings()
{
    GetSettings().DeleteAllListItems(PagesKey());
    GetSettings().SetRangesList(PagesKey(), GetPageRangesAsRangeOfInteger());
}

std::vector<RangeOfInteger> ExceptionItem::GetPageRangesAsRangeOfInteger() const
{
    std::vector<RangeOfInteger> out;
    for (const PageRange& range : m_oRanges.GetPageRanges())
        out.emplace_back(static_cast<int32_t>(range.GetFrom()), static_cast<int32_t>(range.GetTo()));
    return out;
}

bool ExceptionItem::AreSettingsTheSameExceptFor(const FeatureIdWithContext& context,
                                                const Settings::FeatureIdVector& ignored) const
{
    Settings::FeatureIdVector all = ignored;
    // Pages are ignored in addition to what the caller names; otherwise two entries with equal
    // settings would differ merely by the pages they apply to.
    all.emplace_back(new FeatureId(FEATURE_PAGES));
    return GetSettings().AreValuesTheSameExceptFor(GetFeatureIdWithContext(), context, all);
}

// Adds one row per range, so an item with 1-3 and 7-9 shows up twice. The self argument must be
// the shared pointer to this very item; the rows hold it and keep the item alive after the list
// has dropped it.
void ExceptionItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list,
                                                     const SharedPtr<ExceptionItem>& self) const
{
    for (const PageRange& range : m_oRanges.GetPageRanges())
        list.AddSummaryItem(std::make_unique<ExceptionSummaryItem>(self, range));
}

// ---------------------------------------------------------------------------
// ExceptionSummaryItem

bool ExceptionSummaryItem::IsEqual(const SpecialPageSummaryItem& other) const
{
    const auto* row = dynamic_cast<const ExceptionSummaryItem*>(&other);
    // Just the range is compared, not the item: rows of different items with the same range are
    // equal.
    return row && row->m_oRange == m_oRange;
}

bool ExceptionSummaryItem::LessThan(const SpecialPageSummaryItem& other) const
{
    if (const auto* row = dynamic_cast<const ExceptionSummaryItem*>(&other))
        return m_oRange < row->m_oRange;
    return BaseLessThan(other);
}

CKString ExceptionSummaryItem::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"ExceptionSummaryItem - Page(s) %s for %s", m_oRange.GetRange(),
                                        m_pItem->GetDumpDisplayString(verbose));
}

// ---------------------------------------------------------------------------
// ExceptionList

ExceptionList::ExceptionList(FeatureServices& services, Settings& settings)
    : SpecialPageItemListOfKind(services, settings)
{
    RegisterForChangeNotifications();
}

Settings::FeatureIdVector ExceptionList::GetExceptionFeaturesToIgnoreWhenComparing()
{
    return {SharedPtr<FeatureId>(new FeatureId(FEATURE_PAGES))};
}

void ExceptionList::EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height)
{
    for (const auto& item : m_items)
        item->EnsurePaperSizeIsSpecified(width, height);
}

void ExceptionList::CreateAndAddSpecialPageItemFromSettings(uint32_t index)
{
    m_items.emplace_back(new ExceptionItem(GetSettings(), index));
}

// Merges the pages of another entry into an item already in the list. The entry they came from
// isn't deleted here.
void ExceptionList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(uint32_t settingsIndex,
                                                                              uint32_t listIndex)
{
    if (listIndex >= GetSize())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    std::vector<PageRange> ranges;
    ExceptionItem::GetPagesFromSettingsItem(GetSettings(), settingsIndex, ranges);
    m_items[listIndex]->AddPageRanges(ranges);
}

void ExceptionList::AddFeaturesToExcludeFromUICopy(const SettingIdVector& features)
{
    m_excludedFromUICopy.insert(m_excludedFromUICopy.end(), features.begin(), features.end());
}

// Null settings are skipped. The result serves both to copy and to compare, so a feature left out
// of a copy can't prevent a match either.
Settings::FeatureIdVector ExceptionList::ExcludedFeatures() const
{
    Settings::FeatureIdVector out;
    for (const auto& setting : m_excludedFromUICopy)
        if (setting)
            out.emplace_back(new FeatureId(setting->GetFeatureEnum()));
    return out;
}

void ExceptionList::DeleteItemsToBeDeletedAndRebuild()
{
    // The indexes are gathered before anything is deleted and passed on together, because they
    // refer to the list as it is now.
    std::vector<ListOfValuesItemId> toDelete;
    for (const auto& item : m_items)
        if (item->GetProcessingStatus() == SpecialPageItem::E_STATUS_TO_BE_DELETED)
            toDelete.emplace_back(item->GetIndexInSettings());
    if (!toDelete.empty())
        GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), toDelete);
    // After a deletion the items' indexes can be out of date, so the items are set up from the
    // settings again.
    ReinitializeFromSettings();
}

void ExceptionList::AddExceptions(const std::vector<PageRange>& ranges)
{
    const FeatureIdWithContext temp = TempCollection();
    const Settings::FeatureIdVector excluded = ExcludedFeatures();
    const ExceptionItem* target = nullptr;
    for (const auto& item : m_items) {
        if (item->AreSettingsTheSameExceptFor(temp, excluded)) {
            // Besides adding the pages, this marks the item modified, which keeps it out of the
            // loop below that takes the same ranges from unchanged items.
            item->AddPageRanges(ranges);
            target = item.get();
            break;
        }
    }
    if (!target) {
        SharedPtr<ExceptionItem> created =
            ExceptionItem::CreateCopyButWithDifferentRanges(temp, GetSettings(), ranges, excluded);
        // The new status protects the item from the loop below; marked as unchanged, it would lose
        // the very ranges it was created for.
        created->SetProcessingStatus(SpecialPageItem::E_STATUS_NEW);
        m_items.push_back(created);
    }
    // No page stays in two entries.
    for (const auto& item : m_items)
        if (item->GetProcessingStatus() == SpecialPageItem::E_STATUS_UNCHANGED)
            item->RemovePages(ranges);
    DeleteItemsToBeDeletedAndRebuild();
}

// Takes the selected ranges from their items first. A single selected item then gets the given
// ranges through AddExceptions; with several, the ranges argument isn't used and the rows keep
// their own pages.
void ExceptionList::EditAndCreateExceptions(const SelectedSpecialPageItems& selection,
                                            const std::vector<PageRange>& ranges)
{
    std::vector<ExceptionSummaryItem*> rows;
    for (const auto& item : selection.GetItems())
        if (auto* row = dynamic_cast<ExceptionSummaryItem*>(item.get()))
            rows.push_back(row);
    // Emptied items stay in m_items with their entries, since the loop further down still copies
    // settings from those entries.
    for (ExceptionSummaryItem* row : rows)
        row->GetExceptionItem().RemovePages({row->GetPageRange()});
    if (selection.GetNumberSelected() == 1) {
        AddExceptions(ranges);
        return;
    }

    const FeatureIdWithContext temp = TempCollection();
    const Settings::FeatureIdVector excluded = ExcludedFeatures();
    Settings& settings = GetSettings();
    const Settings::FeatureIdVector withoutPages = GetExceptionFeaturesToIgnoreWhenComparing();
    for (ExceptionSummaryItem* row : rows) {
        const uint32_t n = settings.GetNumberOfListItems(GetRootFeatureIdWithContext());
        const FeatureIdWithContext entry{FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(n)};
        const FeatureIdWithContext& source = row->GetExceptionItem().GetFeatureIdWithContext();
        // The entry starts as a copy of the row's settings, and the specified values of the
        // temporary collection go on top. A setting the user left unspecified thus keeps the row's
        // own value, which lets rows with different settings be edited together.
        settings.CopyCollectionValue(source, entry, &withoutPages);
        settings.CopySpecifiedValue(temp, entry, excluded);
        ValueId media;
        // Media is the exception to that: specified for the row but not in the temporary
        // collection, it would survive the overlay, so it's set to unspecified. The media variable
        // just receives the values; only the two states count.
        if (settings.GetOptionValue(Member(source, FEATURE_MEDIA), media) == Settings::E_SPECIFIED &&
            settings.GetOptionValue(Member(temp, FEATURE_MEDIA), media) != Settings::E_SPECIFIED)
            settings.SetIsSpecified(Member(entry, FEATURE_MEDIA), false);

        ExceptionItem* same = nullptr;
        for (const auto& item : m_items) {
            // Items created for earlier rows take part too. If rows 2-3 and 8-9 end up with equal
            // settings, the first may create an entry and the second then joins it.
            if (item->GetIndexInSettings() != n && item->AreSettingsTheSameExceptFor(entry, excluded)) {
                same = item.get();
                break;
            }
        }
        if (same) {
            same->AddPageRanges({row->GetPageRange()});
            // The trial entry is the last in the list, so deleting it shifts no other index, and
            // the next row can use n again.
            settings.DeleteListItem(entry);
        } else {
            const PageRange& range = row->GetPageRange();
            // The pages must be written before the item is constructed, because its constructor
            // reads them and throws if they're unspecified.
            settings.SetRangesList(Member(entry, FEATURE_PAGES),
                                   {RangeOfInteger(static_cast<int32_t>(range.GetFrom()),
                                                   static_cast<int32_t>(range.GetTo()))});
            SharedPtr<ExceptionItem> created(new ExceptionItem(settings, n));
            created->SetProcessingStatus(SpecialPageItem::E_STATUS_NEW);
            m_items.push_back(created);
        }
    }
    DeleteItemsToBeDeletedAndRebuild();
}

// Null rows are ignored. The result tells whether any pages were removed; the rebuild at the end
// takes place either way.
bool ExceptionList::DeleteItems(const std::vector<ExceptionSummaryItem*>& rows)
{
    bool changed = false;
    for (ExceptionSummaryItem* row : rows)
        if (row && row->GetExceptionItem().RemovePages({row->GetPageRange()}))
            changed = true;
    // The rows' items are those of this list when the rows came from its
    // summary; items left without ranges lose their entries together.
    std::vector<ListOfValuesItemId> toDelete;
    for (ExceptionSummaryItem* row : rows) {
        if (!row)
            continue;
        const ExceptionItem& item = row->GetExceptionItem();
        if (item.GetProcessingStatus() != SpecialPageItem::E_STATUS_TO_BE_DELETED)
            continue;
        const ListOfValuesItemId id(item.GetIndexInSettings());
        // Rows can share an item: when the rows 1-3 and 7-9 of one item are both deleted, it turns
        // up twice here, but its index may be listed once only.
        if (std::none_of(toDelete.begin(), toDelete.end(),
                         [&id](const ListOfValuesItemId& d) { return d.GetItemIndex() == id.GetItemIndex(); }))
            toDelete.push_back(id);
    }
    if (!toDelete.empty())
        GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), toDelete);
    ReinitializeFromSettings();
    return changed;
}

void ExceptionList::DeleteAllItems()
{
    m_items.clear();
    GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
}

// Counts ranges, not pages: an item with 1-3 and 7-9 adds 2.
uint32_t ExceptionList::GetTotalPageRanges() const
{
    uint32_t total = 0;
    for (const auto& item : m_items)
        total += item->GetNumberOfRanges();
    return total;
}

// Passes the shared pointer along with the call, since the item can't obtain it from its own this
// pointer.
void ExceptionList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const
{
    for (const auto& item : m_items)
        item->AddSummaryItemsToSummaryItemList(list, item);
}
