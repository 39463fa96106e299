/*
 * Builds one Settings object on fake collaborators and records what it asks of them and what it
 * reports. SettingsFixture owns the fakes and passes them to Settings by address, so a test sets
 * inputs such as defaults.values or policies.required on the members and reads counters and logs
 * back from them. Change notifications go through the FeatureChangeObserverManager to a
 * ReportObserver, which flattens each key to a vector of integers. Entries writes that encoding
 * and Key reads it, so expected and reported paths compare as plain numbers.
 */
#pragma once
// Fakes of the settings store's collaborators and a fixture around one
// settings instance.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/IDefaultValuesProvider.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"

namespace settingstest {

using namespace DataModelIds;

// Takes every setting; remembers a custom selection.
class TestFilter : public CustomAttributeFilter {
public:
    explicit TestFilter(int32_t valuesClass)
        : CustomAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE, valuesClass, false)
    {
    }
    bool IsIncludedOnExport(const SettingIdWithContext&, bool) const override { return true; }
    bool IsIncludedOnImport(const SettingIdWithContext&, bool) const override { return true; }
    bool IsManagedContextParent(const SettingIdWithContext&) const override { return false; }
    bool IsManagedAndContextParent(const SettingIdWithContext&) const override { return false; }
    // The copy constructor carries both counts over. From then on they are separate, so a
    // selection made on a clone does not show in the source filter.
    std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<TestFilter>(*this); }
    void SetExportSelection(const IdVector& ids, int32_t, bool, int32_t, bool) override { exported = ids.size(); }
    void SetImportSelection(const IdVector& ids, int32_t, bool, int32_t, bool) override { imported = ids.size(); }
    // Size of the latest selection, overwritten and not summed: 3 ids followed by 1 id leaves 1.
    // Zero stands both for no call and for an empty selection.
    size_t exported = 0;
    size_t imported = 0;
};

class TestFilterCreator : public IAttributeFilterCreator {
public:
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum format,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        // Formats stay in request order, one entry per filter made. The context and feature modes
        // are not recorded, and the filter does not depend on them.
        formats.push_back(format);
        return std::make_unique<TestFilter>(AttributeFilter::E_INCLUDE_UNSPECIFIED);
    }
    std::vector<int32_t> formats;
};

// Defaults by feature number; none for the others.
class TestDefaults : public IDefaultValuesProvider {
public:
    std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(const FeatureIdWithContext& feature) override
    {
        // Lookups that find no default count too.
        ++calls;
        auto it = values.find(feature.GetFeatureId().GetFeatureEnum());
        return it == values.end() ? nullptr : it->second();
    }
    // Factories instead of values, because a lookup gives ownership to its caller and the same
    // feature may be asked for again. An empty function stored here would throw
    // std::bad_function_call at the lookup.
    std::map<int32_t, std::function<std::unique_ptr<AttributeValue>()>> values;
    int calls = 0;
};

// The vocabulary's policies, with the required features chosen by the test.
class TestPolicies : public FeaturePolicies {
public:
    TestPolicies() : FeaturePolicies(DataModelIds::DM_MODE_DOC_AND_DEVICE) {}
    bool IsRequiredFeature(const SettingIdWithContext& f, bool) const override
    {
        // Only the feature number decides; an empty set means nothing is required.
        return required.count(f.GetSetting().GetFeatureEnum()) != 0;
    }
    bool IsReadOnlyFeature(const FeatureIdWithContext&, bool) const override { return false; }
    bool IsExportKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
    bool IsImportKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
    bool IsPrintedKpifCapableFeature(const FeatureIdWithContext&) const override { return true; }
    std::set<int32_t> required;
};

class TestNotifier : public IListOfFeaturesNotifier {
public:
    void ClearSupportedAnswers() override {}
    void CollectListOfFeaturesChanges(const SettingIdWithContext&, const SharedFeatureIdSet&,
                                      const SharedFeatureIdSet&, ChangeMap&, bool) override
    {
    }
    void ReportListOfFeaturesChanges(const SettingIdWithContext&, const SharedFeatureIdSet& added,
                                     const SharedFeatureIdSet& removed, bool) override
    {
        // A report with two empty sets still adds an entry, so calls.size() is the number of
        // reports.
        calls.push_back({Numbers(added), Numbers(removed)});
    }
    static std::vector<int32_t> Numbers(const SharedFeatureIdSet& set)
    {
        std::vector<int32_t> out;
        for (const auto& f : set.GetSet())
            out.push_back(f->GetFeatureEnum());
        return out;
    }
    // First the added features, then the removed ones: adding 43 alone gives {{43}, {}}.
    std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> calls;
};

// One report as an observer saw it: change number and the key's text.
struct Report {
    int32_t change;
    std::vector<int32_t> entries;  // features as numbers, items as -1000 - index
    bool operator==(const Report& o) const { return change == o.change && entries == o.entries; }
};

// Keeps features and list items apart by range in one vector: feature 43 stays 43, the item with
// index 2 becomes -1002. The type is tested before the casts because static_cast does not check
// it.
inline std::vector<int32_t> Entries(const SettingIdWithContext& key)
{
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < key.GetNumberOfEntries(); ++i) {
        const AttributeId& e = key.GetEntry(i);
        if (e.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            out.push_back(-1000 - static_cast<int32_t>(static_cast<const ListOfValuesItemId&>(e).GetItemIndex()));
        else
            out.push_back(static_cast<const SettingId&>(e).GetFeatureEnum());
    }
    return out;
}

class ReportObserver : public IObserver {
public:
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        // Notifications of other kinds are dropped here without a trace, so an empty reports
        // vector does not prove that nothing was delivered.
        auto add = [this](const INotification& n) {
            if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(&n))
                reports.push_back({fc->GetFeatureChangeId().GetFeatureChangeEnum(),
                                   Entries(fc->GetSettingIdWithContext())});
        };
        // A bundle's contents are appended one by one in the order of its set. Afterwards reports
        // no longer tells bundled from single delivery.
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
            for (const auto& n : bundle->GetNotificationSet())
                add(*n);
        } else {
            add(notification);
        }
    }
    // The whole path must match: a report for {43, -1000} is not found by asking for {43}.
    bool Saw(int32_t change, std::vector<int32_t> entries) const
    {
        for (const Report& r : reports)
            if (r.change == change && r.entries == entries)
                return true;
        return false;
    }
    // Counts whatever the key, which shows duplicates that Saw cannot.
    size_t Count(int32_t change) const
    {
        size_t n = 0;
        for (const Report& r : reports)
            n += r.change == change ? 1 : 0;
        return n;
    }
    std::vector<Report> reports;
};

// The reverse of Entries: {43, -1002} pushes feature 43 and then the item with index -1000 + 1002
// = 2. The test is <= because -1000 itself is index 0. Order matters, as entries are pushed from
// left to right.
inline FeatureIdWithContext Key(std::initializer_list<int32_t> path)
{
    FeatureIdWithContext key;
    for (int32_t p : path) {
        if (p <= -1000)
            key.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(-1000 - p)));
        else
            key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(p)));
    }
    return key;
}

inline int32_t Item(uint32_t index)
{
    return -1000 - static_cast<int32_t>(index);
}

class SettingsFixture : public ::testing::Test {
protected:
    explicit SettingsFixture(SettingsEnum instance = SETTINGS_CURRENT, bool mayCreate = true)
        : featureChanges(CKString(u"DataModelFeatureChangeObserverManager")),
          events(CKString(u"DataModelEventObserverManager")),
          settings(SettingsContext(instance, featureChanges, events, &filters, &notifierSlot, &defaults, &policies,
                                   nullptr, true, IOECONTEXT_EXCLUSIVE, mayCreate, false, 0))
    {
        // Registered after settings is built, so notifications delivered during its construction
        // do not reach the observer.
        featureChanges.RegisterObserver(observer, SettingsInstanceId(instance),
                                        SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                        FeatureChangeId(), 0);
    }
    ~SettingsFixture() override
    {
        // The destructor body runs before the members are destroyed, so the manager and the
        // observer both still exist here. Key, change and priority repeat those of the
        // registration.
        featureChanges.UnregisterObserver(observer, SettingsInstanceId(settings.GetSettingsInstanceId()),
                                          SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(FeatureId())),
                                          FeatureChangeId(), 0);
    }

    ValueId Value(int32_t feature, const char16_t* name)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
    }

    // Members are initialised in this order and destroyed in reverse. Settings has to stay last:
    // its context takes pointers and references to the members above, which must outlive it.
    TestFilterCreator filters;
    TestNotifier notifierSlot;
    TestDefaults defaults;
    TestPolicies policies;
    FeatureChangeObserverManager featureChanges;
    EventObserverManager events;
    ReportObserver observer;
    Settings settings;
};

} // namespace settingstest
