#pragma once
// SpecialPageItemList: the base of the lists that mirror one list-valued
// special-page feature of a settings instance (exception pages, inserts).
//
// The list rebuilds itself from the settings whenever the list feature
// itself changes in its settings instance (a change of one member of an
// entry does not rebuild it), and merges duplicate entries written by older
// versions into one entry with several locations (UpgradeListDataInSettings).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"

class FeatureServices;

class SpecialPageItemList : public IObserver {
public:
    using SettingIdVector = std::vector<SharedPtr<SettingId>>;

    // Not registered; the concrete lists register in their constructors.
    SpecialPageItemList(FeatureServices& services, Settings& settings);
    SpecialPageItemList(const SpecialPageItemList&) = delete;
    SpecialPageItemList& operator=(const SpecialPageItemList&) = delete;
    ~SpecialPageItemList() override = default;

    // Rebuilds the list for every change of the list feature itself in this
    // list's settings instance.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    void Dump(bool) const override {}

    // Slots 6 to 16.
    virtual uint32_t GetSize() const = 0;
    virtual FeatureIdWithContext GetRootFeatureIdWithContext() const = 0;
    // The location members, which do not make two entries different.
    virtual Settings::FeatureIdVector GetFeaturesToIgnoreWhenComparing() const = 0;
    virtual void EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height) = 0;
    virtual FeatureId GetRootFeatureId() const = 0;
    virtual const FeatureId* GetLocationFeatureIdPtr() const = 0;
    virtual FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const = 0;
    virtual void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& features) const = 0;
    virtual void CreateAndAddSpecialPageItemFromSettings(uint32_t index) = 0;
    virtual void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(uint32_t settingsIndex,
                                                                           uint32_t listIndex) = 0;
    virtual void RemoveAllListItems() = 0;

    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    bool IsRegisteredForChangeNotifications() const noexcept { return m_bRegistered; }

    // Empties the list and builds an item for every entry, in entry order,
    // when the list feature is specified.
    void ReinitializeFromSettings();
    // Merges entries that are equal but for their locations into the first
    // of each group; the other entries are deleted and the list is left
    // empty (the next rebuild reads the merged entries).
    void UpgradeListDataInSettings();

    const SettingsInstanceId& GetSettingsInstanceId() const noexcept { return m_oInstance; }
    FeatureServices& GetFeatureServices() const noexcept { return m_rServices; }

protected:
    Settings& GetSettings() const noexcept { return m_rSettings; }
    // out[i] is -1 for the first entry of each group of equal entries and
    // that first entry's index for the others.
    void IdentifyDuplicateItems(std::vector<int32_t>& out) const;
    // The root entry of index i.
    FeatureIdWithContext EntryKey(uint32_t index) const;

private:
    FeatureServices& m_rServices;
    Settings& m_rSettings;
    SettingsInstanceId m_oInstance;
    bool m_bRegistered = false;
};

// A list whose location is that of its kind of item (the item's static
// GetRootFeatureIdWithContextRef and the like).
template <class Item>
class SpecialPageItemListOfKind : public SpecialPageItemList {
public:
    using SpecialPageItemList::SpecialPageItemList;

    FeatureIdWithContext GetRootFeatureIdWithContext() const override { return Item::GetRootFeatureIdWithContextRef(); }
    FeatureId GetRootFeatureId() const override { return Item::GetRootFeatureIdRef(); }
    const FeatureId* GetLocationFeatureIdPtr() const override { return Item::GetLocationFeatureIdPtrRef(); }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return Item::GetLocationFeatureRelativeIdWithContextRef();
    }
    void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& features) const override
    {
        Item::GetFeaturesToObserveRef(features);
    }
};
