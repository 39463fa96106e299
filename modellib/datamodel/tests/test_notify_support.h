/*
 * Builds feature keys from plain numbers and turns notification deliveries into records that a
 * test can compare. A test owns a vector of Delivery and registers a RecordingObserver on it with
 * a change manager. For each call the observer flattens the notification, single or bundled, into
 * one Delivery and appends it to that vector. The optional action runs last, so a test can react
 * from inside a delivery.
 */
#pragma once
// Helpers of the notification tests: keys and a recording observer.

#include <functional>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/NotificationBundle.h"

namespace notifytest {

inline SharedPtr<SettingIdWithContext> Key(DataModelIds::tagFeatureEnum feature)
{
    return SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId(feature)));
}

inline SharedPtr<SettingIdWithContext> Key(DataModelIds::tagFeatureEnum parent, DataModelIds::tagFeatureEnum feature)
{
    // The parent is the outer level and the feature is pushed below it: Key(F(21), F(24)) is
    // feature 24 inside parent 21. The raw pointer is needed only until the push is done, then the
    // shared pointer owns the key.
    auto* key = new FeatureIdWithContext(FeatureId(parent));
    key->PushFeature(FeatureId(feature));
    return SharedPtr<SettingIdWithContext>(key);
}

inline DataModelIds::tagFeatureEnum F(int32_t n)
{
    return static_cast<DataModelIds::tagFeatureEnum>(n);
}

// A list-of-values-of-collections feature of the vocabulary.
inline DataModelIds::tagFeatureEnum FindListOfCollectionsFeature()
{
    // A number whose probe throws is skipped, so it does not end the search.
    for (int32_t f = 3; f <= DataModelIds::kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            if (FeatureIdWithContext(FeatureId(F(f))).IsListOfValuesOfListOfAttributes())
                return F(f);
        } catch (...) {
        }
    }
    // Means that nothing was found; a caller has to check for it before building a key.
    return DataModelIds::FEATURE_ANY;
}

// One delivery as an observer saw it.
struct Delivery {
    unsigned observerId;
    unsigned priority;
    bool bundle;
    // The feature numbers of the feature-change notifications, in order.
    std::vector<int32_t> features;
    // Runs parallel to features and items: index i in all three describes the same notification.
    std::vector<int32_t> changes;
    // The index of the first item id of each key, -1 without one.
    std::vector<int64_t> items;
};

inline int64_t FirstItemIndex(const SettingIdWithContext& key)
{
    // The type is checked before the cast. Later item ids in a nested key are ignored.
    for (uint32_t i = 0; i < key.GetNumberOfEntries(); ++i)
        if (key.GetEntry(i).GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            return static_cast<const ListOfValuesItemId&>(key.GetEntry(i)).GetItemIndex();
    return -1;
}

// Records every delivery into a shared log and runs an optional action.
class RecordingObserver : public IObserver {
public:
    // The log is held by reference and has to outlive the observer.
    explicit RecordingObserver(std::vector<Delivery>& log) : m_log(log) {}
    std::function<void(const INotification&)> action;

    void ProcessNotification(const INotification& notification, unsigned priority) override
    {
        Delivery d{GetObserverId(), priority, false, {}, {}, {}};
        auto add = [&d](const Notification& n) {
            if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(&n)) {
                d.features.push_back(fc->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
                d.changes.push_back(fc->GetFeatureChangeId().GetFeatureChangeEnum());
                d.items.push_back(FirstItemIndex(fc->GetSettingIdWithContext()));
            } else {
                // Any other notification keeps its place with -1 as feature and its subject's
                // primary number as change.
                d.features.push_back(-1);
                d.changes.push_back(n.GetObserverSubject().GetPrimaryEnum());
                d.items.push_back(-1);
            }
        };
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
            d.bundle = true;
            for (const auto& n : bundle->GetNotificationSet())
                add(*n);
        } else if (const auto* single = dynamic_cast<const Notification*>(&notification)) {
            add(*single);
        }
        // Stored before the action runs, so the action already finds this delivery in the log.
        m_log.push_back(d);
        if (action)
            action(notification);
    }

private:
    std::vector<Delivery>& m_log;
};

} // namespace notifytest
