#pragma once
// Covers: the front and back cover of a job. Each cover is a collection of
// the job settings ("cover-front", "cover-back"), and the option
// "kdrv-cover-options" says which covers the job has. Covers keeps the two
// in step both ways: a change of the option switches the collections on
// and off (copying one onto the other when both must be the same), a
// change of a cover's settings recomputes the option. A synchronisation
// skipped because a feature was unsupported is made as soon as support
// returns.
//
// THREADING: the thread that owns the data model; runs inside notification
// delivery.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/pageitems/PageItem.h"
#include "toolbox/core/Observer.h"

class FeatureServices;

class CoverItem : public SpecialPageItem {
public:
    enum Which_Cover_Enum : int32_t {
        E_FRONT_COVER = 0,
        E_BACK_COVER = 1,
    };

    CoverItem(Settings& settings, Which_Cover_Enum which);
    CoverItem(const CoverItem&) = default;
    CoverItem& operator=(const CoverItem&) = default;
    ~CoverItem() override = default;

    // "CoverItem - '%s' for %s": the cover's name and the base text.
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}
    FeatureIdWithContext GetRootFeatureIdWithContext() const override;
    FeatureId GetRootFeatureId() const override;
    const FeatureId* GetLocationFeatureIdPtr() const override { return nullptr; }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override { return FeatureIdWithContext(); }
    void ReinitializeFromSettings() override {}
    virtual std::unique_ptr<CoverItem> CloneItem() const { return std::make_unique<CoverItem>(*this); }
    // Another cover item of the same context and the same cover.
    virtual bool IsEqual(const SpecialPageItem& other) const;
    // Front before back; false against another kind.
    virtual bool LessThan(const SpecialPageItem& other) const;

    Which_Cover_Enum GetWhichCover() const noexcept { return m_eWhich; }
    // "Front Cover" or "Back Cover".
    static CKString GetDumpDisplayString(Which_Cover_Enum which);
    // True unless "cover-type" is specified with a value other than "print-none".
    bool IsCoverBlank() const;
    static bool IsAnInstanceOf(const SpecialPageItem& item) { return dynamic_cast<const CoverItem*>(&item) != nullptr; }

    bool operator==(const CoverItem& other) const { return IsEqual(other); }
    bool operator<(const CoverItem& other) const { return LessThan(other); }

private:
    Which_Cover_Enum m_eWhich;
};

class CoverSummaryItem : public SpecialPageSummaryItem {
public:
    explicit CoverSummaryItem(const SharedPtr<CoverItem>& cover) : m_pCover(cover) {}
    CoverSummaryItem(const CoverSummaryItem&) = default;

    // 0 for the front cover, 4294967295 for the back cover.
    uint32_t GetStartingPage() const override;
    OrderEnum GetSamePageOrderEnum() const override;
    SpecialPageItem& GetSpecialPageItem() const override { return *m_pCover; }
    CoverItem& GetCoverItem() const { return *m_pCover; }
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<CoverSummaryItem>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem& other) const override;
    bool LessThan(const SpecialPageSummaryItem& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    bool operator==(const CoverSummaryItem& other) const { return IsEqual(other); }

private:
    SharedPtr<CoverItem> m_pCover;
};

class Covers : public IObserver {
public:
    // Reads the support of the three features, builds both cover items and
    // their pristine copies, registers for support and value changes.
    Covers(FeatureServices& services, Settings& settings);
    // Registers both ways itself.
    Covers(const Covers& other);
    // The flags and the four items only.
    Covers& operator=(const Covers& other);
    // The owner withdraws the value-change registrations first.
    ~Covers() override = default;
    bool operator==(const Covers& other) const;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    void Dump(bool) const override {}

    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    bool IsRegisteredForChangeNotifications() const noexcept { return m_bRegistered; }

    CoverItem& GetFrontCover() const { return *m_pFront; }
    CoverItem& GetBackCover() const { return *m_pBack; }

    // Unless told to use the cached support, the covers' support is read again.
    bool IsAFrontCover(bool useCachedSupport);
    bool IsABackCover(bool useCachedSupport);
    void EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height, bool onlyIfBlank);
    // The cover's settings back to their defaults and the collection unspecified, in one mass set.
    void RemoveCoverAndSetToDefaults(const FeatureIdWithContext& cover);
    void DeleteItem(const SpecialPageItem& item);
    bool DeleteItems(const std::vector<CoverSummaryItem*>& items);
    void DeleteAllItems();
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const;

    bool IsOptionSyncPending() const noexcept { return m_bOptionSyncPending; }
    bool IsCoverSyncPending() const noexcept { return m_bCoverSyncPending; }

private:
    void RegisterForFeatureSupportChangeNotifications();
    void ReadCoverSupport();
    bool AllSupported() const noexcept { return m_bOptionSupported && m_bFrontSupported && m_bBackSupported; }
    bool HasOption(bool useCachedSupport, bool front);
    void SynchronizeCollectionsToOption();
    void SynchronizeOptionToCollections(bool frontChanged, bool backChanged);
    ValueId ReadOption() const;
    void WriteOption(const char16_t* value);

    FeatureServices* m_pServices;
    Settings* m_pSettings;
    bool m_bRegistered = false;
    bool m_bOptionSupported = false;
    bool m_bFrontSupported = false;
    bool m_bBackSupported = false;
    bool m_bOptionSyncPending = false;
    bool m_bCoverSyncPending = false;
    SharedPtr<CoverItem> m_pFront;
    SharedPtr<CoverItem> m_pBack;
    CoverItem m_oPristineFront;
    CoverItem m_oPristineBack;
};
