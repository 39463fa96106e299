#pragma once
// Exception pages: page ranges of a job that print with settings of their
// own. They are the entries of the list feature "page-overrides"; each entry
// is a collection of job features plus "pages", its list of ranges. Entries
// whose settings are equal are one exception with several ranges, and a page
// belongs to at most one entry. The ranges of one entry are kept sorted and
// merged: no two overlap or touch.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/pageitems/PageRange.h"
#include "modellib/datamodel/pageitems/PageItem.h"
#include "modellib/datamodel/pageitems/PageItemList.h"

class SelectedSpecialPageItems;
class SpecialPagesSummaryItemList;

class ExceptionItemPageRangeList {
public:
    ExceptionItemPageRangeList() = default;
    ExceptionItemPageRangeList(const ExceptionItemPageRangeList& other) : m_ranges(other.m_ranges) {}
    explicit ExceptionItemPageRangeList(const std::vector<PageRange>& ranges);
    ExceptionItemPageRangeList& operator=(const ExceptionItemPageRangeList& other)
    {
        m_ranges = other.m_ranges;
        m_uCursor = 0;
        return *this;
    }

    // Adds the range, merging it with every stored range it overlaps or touches.
    void AddPageRange(const PageRange& range);
    void AddPageRanges(const std::vector<PageRange>& ranges);
    // Lower and upper bounds; ExceptionFromGreaterThanToRange for an inverted one.
    void AddPageRanges(const std::vector<RangeOfInteger>& ranges);
    // Whether any page was removed.
    bool RemovePageRange(const PageRange& range);
    bool RemovePages(const std::vector<PageRange>& ranges);

    uint32_t GetCount() const noexcept { return static_cast<uint32_t>(m_ranges.size()); }
    const std::vector<PageRange>& GetPageRanges() const noexcept { return m_ranges; }
    void ResetIterator() const noexcept { m_uCursor = 0; }
    bool HasMorePageRanges() const noexcept { return m_uCursor < m_ranges.size(); }
    const PageRange& GetNextPageRange() const { return m_ranges.at(m_uCursor++); }

    // "{ " then "[range], " per range, then " }".
    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

    // The ranges overlap or touch.
    static bool OverlapForAdd(const PageRange& a, const PageRange& b) noexcept;
    // The ranges share a page.
    static bool HaveValuesInCommon(const PageRange& a, const PageRange& b) noexcept;

private:
    std::vector<PageRange> m_ranges;
    mutable size_t m_uCursor = 0;
};

class ExceptionItem : public SpecialPageItemOfKind<ExceptionItem> {
public:
    // ExceptionInappropriateAttributeId when the context is not a "page-overrides" entry.
    ExceptionItem(Settings& settings, const FeatureIdWithContext& context);
    ExceptionItem(Settings& settings, uint32_t index);
    ExceptionItem(const ExceptionItem&) = default;
    ~ExceptionItem() override = default;

    // "ExceptionItem - Page Range(s) %s for %s".
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}
    // ExceptionFeatureNotFound when the entry has no specified "pages".
    void ReinitializeFromSettings() override;

    static FeatureIdWithContext GetRootFeatureIdWithContextRef();
    static FeatureId GetRootFeatureIdRef();
    static FeatureId GetPageRangeFeatureIdRef();
    static const FeatureId* GetLocationFeatureIdPtrRef();
    static FeatureIdWithContext GetLocationFeatureRelativeIdWithContextRef();
    // "page-overrides" / wildcard / "pages".
    static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& features);

    // A new entry at the end of the list, a copy of the source collection
    // without the excluded members, with the given ranges.
    static SharedPtr<ExceptionItem> CreateCopyButWithDifferentRanges(const FeatureIdWithContext& source,
                                                                     Settings& settings,
                                                                     const std::vector<PageRange>& ranges,
                                                                     const Settings::FeatureIdVector& excluded);
    // The stored ranges of entry index (empty when "pages" is not specified).
    static void GetPagesFromSettingsItem(const Settings& settings, uint32_t index, std::vector<PageRange>& out);

    uint32_t GetNumberOfRanges() const noexcept { return m_oRanges.GetCount(); }
    const ExceptionItemPageRangeList& GetPageRangeList() const noexcept { return m_oRanges; }
    // Adds, writes "pages", status modified.
    void AddPageRanges(const std::vector<PageRange>& ranges);
    // False when no page was removed (nothing written); otherwise writes
    // "pages" and sets modified, or to-be-deleted when no range is left.
    bool RemovePages(const std::vector<PageRange>& ranges);
    // This entry and the collection are the same but for the given members and "pages".
    bool AreSettingsTheSameExceptFor(const FeatureIdWithContext& context, const Settings::FeatureIdVector& ignored) const;
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list, const SharedPtr<ExceptionItem>& self) const;

protected:
    void UpdatePageRangesInSettings();
    std::vector<RangeOfInteger> GetPageRangesAsRangeOfInteger() const;

private:
    ExceptionItem(const FeatureIdWithContext& source, Settings& settings, const std::vector<PageRange>& ranges,
                  const Settings::FeatureIdVector& excluded);
    FeatureIdWithContext PagesKey() const;

    ExceptionItemPageRangeList m_oRanges;
};

class ExceptionSummaryItem : public SpecialPageSummaryItem {
public:
    ExceptionSummaryItem(const SharedPtr<ExceptionItem>& item, const PageRange& range) : m_pItem(item), m_oRange(range)
    {
    }
    ExceptionSummaryItem(const ExceptionSummaryItem&) = default;

    uint32_t GetStartingPage() const override { return m_oRange.GetFrom(); }
    OrderEnum GetSamePageOrderEnum() const override { return E_ORDER_EXCEPTION_PAGE; }
    SpecialPageItem& GetSpecialPageItem() const override { return *m_pItem; }
    ExceptionItem& GetExceptionItem() const { return *m_pItem; }
    const PageRange& GetPageRange() const noexcept { return m_oRange; }
    CKString GetPagesControlString() const override { return m_oRange.GetRange(); }
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<ExceptionSummaryItem>(*this);
    }
    // Another exception row with an equal range.
    bool IsEqual(const SpecialPageSummaryItem& other) const override;
    bool LessThan(const SpecialPageSummaryItem& other) const override;
    // "ExceptionSummaryItem - Page(s) %s for %s".
    CKString GetDumpDisplayString(bool verbose) const override;
    bool operator==(const ExceptionSummaryItem& other) const { return IsEqual(other); }

private:
    SharedPtr<ExceptionItem> m_pItem;
    PageRange m_oRange;
};

class ExceptionList : public SpecialPageItemListOfKind<ExceptionItem> {
public:
    // Registers for changes of "page-overrides".
    ExceptionList(FeatureServices& services, Settings& settings);
    ~ExceptionList() override = default;

    uint32_t GetSize() const override { return static_cast<uint32_t>(m_items.size()); }
    Settings::FeatureIdVector GetFeaturesToIgnoreWhenComparing() const override
    {
        return GetExceptionFeaturesToIgnoreWhenComparing();
    }
    void EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height) override;
    void CreateAndAddSpecialPageItemFromSettings(uint32_t index) override;
    // ExceptionIndexOutOfBounds when listIndex is past the end.
    void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(uint32_t settingsIndex, uint32_t listIndex) override;
    void RemoveAllListItems() override { m_items.clear(); }

    static Settings::FeatureIdVector GetExceptionFeaturesToIgnoreWhenComparing();

    // The ranges get the settings of "kdrv-ui-page-overrides-temp-col".
    void AddExceptions(const std::vector<PageRange>& ranges);
    void EditAndCreateExceptions(const SelectedSpecialPageItems& selection, const std::vector<PageRange>& ranges);
    // Whether anything was removed.
    bool DeleteItems(const std::vector<ExceptionSummaryItem*>& rows);
    void DeleteAllItems();
    uint32_t GetTotalPageRanges() const;
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const;
    void AddFeaturesToExcludeFromUICopy(const SettingIdVector& features);

    const std::vector<SharedPtr<ExceptionItem>>& GetItems() const noexcept { return m_items; }
    void Dump(bool) const override {}

private:
    Settings::FeatureIdVector ExcludedFeatures() const;
    void DeleteItemsToBeDeletedAndRebuild();

    std::vector<SharedPtr<ExceptionItem>> m_items;
    SettingIdVector m_excludedFromUICopy;
};
