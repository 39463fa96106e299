/*
 * Mirrors one list-valued feature of a settings object in memory and folds stored entries that
 * repeat each other into one. An incoming bundle is searched for a change of that feature in this
 * instance, and a hit throws the items away and rebuilds them from the settings. The upgrade works
 * the other way: it groups the stored entries, hands the locations of the later ones to the first
 * through the derived class, and deletes the later ones from the settings.
 */
#include "modellib/datamodel/pageitems/PageItemList.h"

#include <list>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

SpecialPageItemList::SpecialPageItemList(FeatureServices& services, Settings& settings)
    : m_rServices(services), m_rSettings(settings), m_oInstance(settings.GetSettingsInstanceId())
{
}

void SpecialPageItemList::RegisterForChangeNotifications()
{
    m_rServices.RegisterObserver(*this, m_oInstance, GetRootFeatureIdWithContext(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_PRIVILEGED);
    m_bRegistered = true;
}

void SpecialPageItemList::UnregisterForChangeNotifications()
{
    // The arguments repeat those of RegisterForChangeNotifications; change the two calls together.
    m_rServices.UnregisterObserver(*this, m_oInstance, GetRootFeatureIdWithContext(),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_PRIVILEGED);
    m_bRegistered = false;
}

void SpecialPageItemList::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    const FeatureIdWithContext root = GetRootFeatureIdWithContext();
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (change && change->GetSettingsInstanceId() == m_oInstance &&
            change->GetSettingIdWithContext().IsEqual(root))
            ReinitializeFromSettings();
    }
}

FeatureIdWithContext SpecialPageItemList::EntryKey(uint32_t index) const
{
    return FeatureIdWithContext(GetRootFeatureId(), ListOfValuesItemId(index));
}

void SpecialPageItemList::ReinitializeFromSettings()
{
    // Emptied before the check below, so a feature that is no longer specified leaves no stale
    // items behind.
    RemoveAllListItems();
    const FeatureIdWithContext root = GetRootFeatureIdWithContext();
    if (!m_rSettings.IsSpecified(root))
        return;
    const uint32_t count = m_rSettings.GetNumberOfListItems(root);
    for (uint32_t i = 0; i < count; ++i)
        CreateAndAddSpecialPageItemFromSettings(i);
}

void SpecialPageItemList::IdentifyDuplicateItems(std::vector<int32_t>& out) const
{
    out.clear();
    const FeatureIdWithContext root = GetRootFeatureIdWithContext();
    if (!m_rSettings.IsSpecified(root))
        return;
    const uint32_t count = m_rSettings.GetNumberOfListItems(root);
    out.reserve(count);
    if (count == 1) {
        out.push_back(-1);
        return;
    }
    if (count == 0)
        return;
    // Filled to full size first, because results are written by entry index and not in order.
    out.assign(count, -1);
    const Settings::FeatureIdVector ignored = GetFeaturesToIgnoreWhenComparing();
    std::list<uint32_t> candidates;
    for (uint32_t i = 0; i < count; ++i)
        candidates.push_back(i);
    // Each pass takes the lowest index left as the base and removes its equals, so a grouped entry
    // is not compared again. Entries A, B, A, B give -1, -1, 0, 1: base 0 claims entry 2, then
    // base 1 claims entry 3.
    while (!candidates.empty()) {
        const uint32_t base = candidates.front();
        candidates.pop_front();
        const FeatureIdWithContext baseKey = EntryKey(base);
        for (auto it = candidates.begin(); it != candidates.end();) {
            if (m_rSettings.AreValuesTheSameExceptFor(baseKey, EntryKey(*it), ignored)) {
                out[*it] = static_cast<int32_t>(base);
                it = candidates.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SpecialPageItemList::UpgradeListDataInSettings()
{
    RemoveAllListItems();
    const FeatureIdWithContext root = GetRootFeatureIdWithContext();
    if (!m_rSettings.IsSpecified(root) || m_rSettings.GetNumberOfListItems(root) == 0)
        return;
    std::vector<int32_t> duplicates;
    IdentifyDuplicateItems(duplicates);
    // Maps a settings index to an index in the in-memory list. The two drift apart after the first
    // duplicate: with duplicates -1, 0, -1, entry 2 becomes list item 1.
    std::vector<int32_t> position(duplicates.size(), -1);
    std::vector<ListOfValuesItemId> toDelete;
    for (uint32_t i = 0; i < duplicates.size(); ++i) {
        if (duplicates[i] == -1) {
            CreateAndAddSpecialPageItemFromSettings(i);
            position[i] = static_cast<int32_t>(GetSize()) - 1;
            continue;
        }
        const int32_t target = position[static_cast<uint32_t>(duplicates[i])];
        try {
            AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(i, static_cast<uint32_t>(target));
        } catch (const ExceptionIndexOutOfBounds&) {
            // The group's first entry has no item; this entry is dropped all the same.
        }
        toDelete.emplace_back(i);
        position[i] = -1;
    }
    // Deleted in one call after the loop, because removing entries earlier would shift the indices
    // that duplicates and i refer to.
    m_rSettings.DeleteListItems(root, toDelete);
    RemoveAllListItems();
}
