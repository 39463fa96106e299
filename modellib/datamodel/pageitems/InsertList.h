#pragma once
// Inserts: sheets put into a job after given pages, with settings of their
// own. They are the entries of the list feature "insert-sheet"; each entry
// is a collection of job features plus its page entries, the member list
// "kdrv-page-inserts-pages-col" whose entries hold "insert-after-page-number"
// (0: before the first page), "insert-count" and
// "kdrv-page-inserts-after-index" (the position among all inserts after that
// page). Entries with equal settings are one insert with several page
// entries. Older settings kept one page number and count in the entry
// itself; they are converted when read.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/pageitems/InsertPageMapper.h"
#include "modellib/datamodel/pageitems/PageItem.h"
#include "modellib/datamodel/pageitems/PageItemList.h"

class SpecialPagesSummaryItemList;

class InsertItem : public SpecialPageItemOfKind<InsertItem> {
public:
    using EntryPtr = InsertPageMapper::EntryPtr;

    // ExceptionInappropriateAttributeId when the context is not an "insert-sheet" entry.
    InsertItem(Settings& settings, const FeatureIdWithContext& context, InsertPageMapper& mapper);
    InsertItem(Settings& settings, uint32_t index, InsertPageMapper& mapper);
    // Shares the mapper and the page entries.
    InsertItem(const InsertItem&) = default;
    ~InsertItem() override = default;

    // "InsertItem page data for %s:\n", then "\t%s\n" per page entry.
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}
    // Reads the page entries (converting the older form); ExceptionFeatureNotFound
    // for an older-form entry without both its page number and count.
    void ReinitializeFromSettings() override;

    static FeatureIdWithContext GetRootFeatureIdWithContextRef();
    static FeatureId GetRootFeatureIdRef();
    static FeatureId GetAfterPageFeatureIdRef();
    static const FeatureId* GetLocationFeatureIdPtrRef();
    static FeatureIdWithContext GetLocationFeatureRelativeIdWithContextRef();
    // "insert-sheet" / wildcard / "insert-after-page-number".
    static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& features);

    // A new entry at the end of the list, a copy of the source collection
    // without the excluded members, with the pages (or the selected rows).
    static SharedPtr<InsertItem> CreateCopyButWithDifferentPages(const FeatureIdWithContext& source,
                                                                 Settings& settings,
                                                                 const std::vector<uint32_t>& pages,
                                                                 int32_t quantity, InsertPageMapper& mapper,
                                                                 const Settings::FeatureIdVector& excluded);
    static SharedPtr<InsertItem> CreateCopyButWithDifferentPages(const FeatureIdWithContext& source,
                                                                 Settings& settings,
                                                                 const SelectedSpecialPageItems* selection,
                                                                 int32_t quantity, InsertPageMapper& mapper,
                                                                 const Settings::FeatureIdVector& excluded);

    uint32_t GetPageCount() const noexcept { return static_cast<uint32_t>(m_entries.size()); }
    const std::vector<EntryPtr>& GetPageEntries() const noexcept { return m_entries; }
    InsertPageMapper& GetMapper() const noexcept { return *m_pMapper; }

    void AddPages(const std::vector<uint32_t>& pages, int32_t quantity);
    // The selected insert rows go back with their page and order.
    void AddPages(const SelectedSpecialPageItems* selection, int32_t quantity);
    // Only for a modified item: its page entries are written again, in list order.
    bool UpdatePagesInSettings();
    // Writes the entry's order to its page entry; modified.
    void UpdatePageIndex(const EntryPtr& entry);
    void PromoteInsert(const EntryPtr& entry) { m_pMapper->PromoteInsert(entry); }
    void DemoteInsert(const EntryPtr& entry) { m_pMapper->DemoteInsert(entry); }
    // Modified while page entries remain, else to be deleted.
    void DeletePageEntry(const EntryPtr& entry, bool keepOrders);
    bool AreSettingsTheSameExceptFor(const FeatureIdWithContext& context, const Settings::FeatureIdVector& ignored) const;
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list, const SharedPtr<InsertItem>& self) const;
    // Merges the page entries of entry settingsIndex into this item
    // (converting an older-form entry first).
    void AddLocationFeaturesForItemInSettings(uint32_t settingsIndex);

    // The members left out when two inserts are compared.
    static Settings::FeatureIdVector GetLocationMembers();

private:
    InsertItem(const FeatureIdWithContext& source, Settings& settings, InsertPageMapper& mapper,
               const Settings::FeatureIdVector& excluded);
    void AddPageDataToSettings(const EntryPtr& entry);
    void AddPageDataToSettings();
    FeatureIdWithContext PageEntryKey(const FeatureIdWithContext& entry, uint32_t index, int32_t member) const;
    FeatureIdWithContext PagesList() const;
    void AddEntry(uint32_t afterPage, uint32_t quantity, int32_t order);

    InsertPageMapper* m_pMapper;
    std::vector<EntryPtr> m_entries;
};

class InsertSummaryItem : public SpecialPageSummaryItem {
public:
    InsertSummaryItem(const SharedPtr<InsertItem>& insert, const InsertPageMapper::EntryPtr& entry)
        : m_pInsert(insert), m_pEntry(entry)
    {
    }
    InsertSummaryItem(const InsertSummaryItem&) = default;

    uint32_t GetStartingPage() const override { return m_pEntry->GetAfterPage(); }
    uint32_t GetAfterPage() const { return m_pEntry->GetAfterPage(); }
    OrderEnum GetSamePageOrderEnum() const override { return E_ORDER_INSERT; }
    uint32_t GetQuantity() const { return m_pEntry->GetQuantity(); }
    SpecialPageItem& GetSpecialPageItem() const override { return m_pEntry->GetInsertItem(); }
    InsertItem& GetInsertItem() const { return m_pEntry->GetInsertItem(); }
    const InsertPageMapper::EntryPtr& GetMappingItem() const noexcept { return m_pEntry; }
    // The page as decimal text; empty before the first page.
    CKString GetPagesControlString() const override;
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<InsertSummaryItem>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem& other) const override;
    bool LessThan(const SpecialPageSummaryItem& other) const override;
    // "InsertItem - %s for %s".
    CKString GetDumpDisplayString(bool verbose) const override;
    bool operator==(const InsertSummaryItem& other) const { return IsEqual(other); }

private:
    // Keeps the entry's insert alive with the row.
    SharedPtr<InsertItem> m_pInsert;
    InsertPageMapper::EntryPtr m_pEntry;
};

class InsertList : public SpecialPageItemListOfKind<InsertItem> {
public:
    using EntryPtr = InsertPageMapper::EntryPtr;

    // Registers for changes of "insert-sheet".
    InsertList(FeatureServices& services, Settings& settings);
    ~InsertList() override = default;

    uint32_t GetSize() const override { return static_cast<uint32_t>(m_items.size()); }
    Settings::FeatureIdVector GetFeaturesToIgnoreWhenComparing() const override
    {
        return GetInsertFeaturesToIgnoreWhenComparing();
    }
    void EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height) override;
    void CreateAndAddSpecialPageItemFromSettings(uint32_t index) override;
    // ExceptionIndexOutOfBounds when listIndex is past the end.
    void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(uint32_t settingsIndex, uint32_t listIndex) override;
    void RemoveAllListItems() override;

    static Settings::FeatureIdVector GetInsertFeaturesToIgnoreWhenComparing() { return InsertItem::GetLocationMembers(); }

    // The pages get the settings of "kdrv-ui-insert-sheet-temp-col".
    void AddInserts(const std::vector<uint32_t>& pages);
    void EditAndCreateInserts(const SelectedSpecialPageItems& selection, const std::vector<uint32_t>& pages);
    void PromoteInserts(const SelectedSpecialPageItems& selection);
    void DemoteInserts(const SelectedSpecialPageItems& selection);
    // True when a row was selected.
    bool DeleteItems(const SelectedSpecialPageItems& selection);
    void DeleteAllItems();
    bool AreSelectedInsertsPromotable(const SelectedSpecialPageItems& selection) const;
    bool AreSelectedInsertsDemotable(const SelectedSpecialPageItems& selection) const;
    // Page entries, not sheets.
    uint32_t GetTotalInserts() const;
    bool ArePagesInsertedBeforePageOne() const { return m_oMapper.GetTotalInsertsAfterPage(0) > 0; }
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const;
    void AddFeaturesToExcludeFromUICopy(const SettingIdVector& features);

    const std::vector<SharedPtr<InsertItem>>& GetItems() const noexcept { return m_items; }
    const InsertPageMapper& GetMapper() const noexcept { return m_oMapper; }
    void Dump(bool) const override {}

protected:
    // The selected rows' page entries by order (equal orders in selection order).
    static void GenerateSortedMappingItemList(const SelectedSpecialPageItems& selection, std::vector<EntryPtr>& list);

private:
    void AddInserts(const std::vector<uint32_t>& pages, const SelectedSpecialPageItems* selection, bool rebuild);
    Settings::FeatureIdVector ExcludedFeatures() const;
    int32_t TempQuantity() const;
    void RewriteAndDeleteAndRebuild();

    InsertPageMapper m_oMapper;
    std::vector<SharedPtr<InsertItem>> m_items;
    SettingIdVector m_excludedFromUICopy;
};
