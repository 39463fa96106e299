#pragma once
// The shared base of the special pages (covers, exception pages, inserts).
//
// Special pages have no store of their own: each lives as one entry of a
// list-valued feature (or, for a cover, one collection) of a settings
// instance. SpecialPageItem mirrors one such entry, SpecialPageItemList
// (SpecialPageItemList.h) one list feature, SpecialPageSummaryItem one row
// of the summary a user interface shows, and SelectedSpecialPageItems the
// rows a user selected.
//
// Summary rows hold a shared reference to their item, so a row kept in a
// selection after its list was rebuilt still reaches an item (one that is no
// longer part of the list), never freed memory.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/SharedPtr.h"

class Settings;
class SpecialPagesSummaryItemList;

class SpecialPageItem {
public:
    enum ProcessingStatusEnum : int32_t {
        E_STATUS_UNCHANGED = 1,
        E_STATUS_NEW = 2,
        E_STATUS_MODIFIED = 3,
        E_STATUS_TO_BE_DELETED = 4,
    };

    SpecialPageItem(Settings& settings, const FeatureIdWithContext& context);
    SpecialPageItem(const SpecialPageItem&) = default;
    virtual ~SpecialPageItem() = default;

    // Slots 1 to 7.
    // "Settings Index: %ld, %s%s": index, the context's dump text, status mark.
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool) const {}
    virtual FeatureIdWithContext GetRootFeatureIdWithContext() const = 0;
    virtual FeatureId GetRootFeatureId() const = 0;
    // The member that says where the item is placed; null for none.
    virtual const FeatureId* GetLocationFeatureIdPtr() const = 0;
    virtual FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const = 0;
    virtual void ReinitializeFromSettings() = 0;

    const FeatureIdWithContext& GetFeatureIdWithContext() const noexcept { return m_oContext; }
    // Also derives the index again.
    void SetFeatureIdWithContext(const FeatureIdWithContext& context);
    uint32_t GetIndexInSettings() const noexcept { return m_uIndexInSettings; }
    ProcessingStatusEnum GetProcessingStatus() const noexcept { return m_eStatus; }
    void SetProcessingStatus(ProcessingStatusEnum status) noexcept { m_eStatus = status; }
    Settings& GetSettings() const noexcept { return *m_pSettings; }

    // The index of the list entry the context's leaf names; 0 without one.
    static uint32_t DeriveIndexInSettingsFromFeatureIdWithContext(const FeatureIdWithContext& context);
    uint32_t DeriveIndexInSettingsFromFeatureIdWithContext() const
    {
        return DeriveIndexInSettingsFromFeatureIdWithContext(m_oContext);
    }

    // True when nothing had to change: the item's "media" is specified, or
    // both media-size dimensions are; otherwise both are set to the given
    // width and height.
    bool EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height);

    SpecialPageItem& operator=(const SpecialPageItem&) = default;
    // The contexts are equal (status and index are not compared).
    bool operator==(const SpecialPageItem& other) const { return m_oContext.IsEqual(other.m_oContext); }
    // The kinds order themselves.
    bool operator<(const SpecialPageItem&) const noexcept { return false; }

private:
    Settings* m_pSettings;
    FeatureIdWithContext m_oContext;
    uint32_t m_uIndexInSettings;
    ProcessingStatusEnum m_eStatus = E_STATUS_UNCHANGED;
};

// The location of a kind of item, answered by the kind's static functions
// (GetRootFeatureIdWithContextRef and the like).
template <class Kind>
class SpecialPageItemOfKind : public SpecialPageItem {
public:
    using SpecialPageItem::SpecialPageItem;

    FeatureIdWithContext GetRootFeatureIdWithContext() const override { return Kind::GetRootFeatureIdWithContextRef(); }
    FeatureId GetRootFeatureId() const override { return Kind::GetRootFeatureIdRef(); }
    const FeatureId* GetLocationFeatureIdPtr() const override { return Kind::GetLocationFeatureIdPtrRef(); }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return Kind::GetLocationFeatureRelativeIdWithContextRef();
    }
};

class SpecialPageSummaryItem {
public:
    // The order of rows that start on the same page.
    enum OrderEnum : int32_t {
        E_ORDER_FRONT_COVER = 1,
        E_ORDER_EXCEPTION_PAGE = 2,
        E_ORDER_INSERT = 3,
        E_ORDER_BACK_COVER = 4,
    };

    virtual ~SpecialPageSummaryItem() = default;

    // Slots 1 to 9.
    virtual uint32_t GetStartingPage() const = 0;
    virtual OrderEnum GetSamePageOrderEnum() const = 0;
    virtual SpecialPageItem& GetSpecialPageItem() const = 0;
    virtual CKString GetPagesControlString() const { return CKString(); }
    virtual std::unique_ptr<SpecialPageSummaryItem> CloneItem() const = 0;
    virtual bool IsEqual(const SpecialPageSummaryItem& other) const = 0;
    virtual bool LessThan(const SpecialPageSummaryItem& other) const { return BaseLessThan(other); }
    virtual CKString GetDumpDisplayString(bool verbose) const = 0;
    virtual void Dump(bool) const {}

    // By starting page, then by the same-page order.
    bool BaseLessThan(const SpecialPageSummaryItem& other) const
    {
        if (GetStartingPage() != other.GetStartingPage())
            return GetStartingPage() < other.GetStartingPage();
        return GetSamePageOrderEnum() < other.GetSamePageOrderEnum();
    }
    bool operator<(const SpecialPageSummaryItem& other) const { return BaseLessThan(other); }

protected:
    SpecialPageSummaryItem() = default;
    SpecialPageSummaryItem(const SpecialPageSummaryItem&) = default;
    SpecialPageSummaryItem& operator=(const SpecialPageSummaryItem&) = default;
};

class SelectedSpecialPageItems {
public:
    SelectedSpecialPageItems() = default;
    // The cursor of a copy starts at the first row.
    SelectedSpecialPageItems(const SelectedSpecialPageItems& other) : m_items(other.m_items) {}
    SelectedSpecialPageItems& operator=(const SelectedSpecialPageItems& other)
    {
        m_items = other.m_items;
        m_uCursor = 0;
        return *this;
    }

    // Keeps a clone of the row.
    void AddSelectedItem(const SpecialPageSummaryItem& item);
    void ResetIndex() const noexcept { m_uCursor = 0; }
    bool HasMoreSelectedItems() const noexcept { return m_uCursor < m_items.size(); }
    // The row at the cursor, then the cursor moves on; null past the end.
    SpecialPageSummaryItem* GetNextSelectedItem() const;
    SpecialPageSummaryItem* GetFirstSelectedItem() const;
    uint32_t GetNumberSelected() const noexcept { return static_cast<uint32_t>(m_items.size()); }
    bool AreAnySelected() const noexcept { return !m_items.empty(); }
    // True for zero or one row, else when every row is of the first row's kind.
    bool AreItemsOfOneType() const;
    // The rows' page texts joined by ", " (skipping the separator after an empty text).
    CKString GetPagesControlString() const;
    void Empty() noexcept
    {
        m_items.clear();
        m_uCursor = 0;
    }
    // The rows in selection order.
    const std::vector<SharedPtr<SpecialPageSummaryItem>>& GetItems() const noexcept { return m_items; }
    void Dump(bool) const {}

private:
    std::vector<SharedPtr<SpecialPageSummaryItem>> m_items;
    mutable size_t m_uCursor = 0;
};
