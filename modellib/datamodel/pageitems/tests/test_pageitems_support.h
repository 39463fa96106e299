#pragma once
// A small data model for the special-page tests: real current settings,
// transactions, observer managers and feature services, with capabilities
// whose support the test switches, a filter that leaves out the members a
// copy excludes, and a recording observer that counts bundles.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"

namespace sptest {

using namespace DataModelIds;

inline FeatureIdWithContext Key(std::initializer_list<int32_t> path)
{
    return settingstest::Key(path);
}
inline int32_t Item(uint32_t index)
{
    return settingstest::Item(index);
}

// Takes every setting but those of a custom selection, which it leaves out
// wherever they occur in the path.
class ExcludingFilter : public CustomAttributeFilter {
public:
    ExcludingFilter() : CustomAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE, E_INCLUDE_UNSPECIFIED, false)
    {
    }
    bool IsIncludedOnExport(const SettingIdWithContext& s, bool) const override { return !Excluded(s); }
    bool IsIncludedOnImport(const SettingIdWithContext& s, bool) const override { return !Excluded(s); }
    bool IsManagedContextParent(const SettingIdWithContext&) const override { return false; }
    bool IsManagedAndContextParent(const SettingIdWithContext&) const override { return false; }
    std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<ExcludingFilter>(*this); }
    void SetExportSelection(const IdVector& ids, int32_t, bool, int32_t, bool) override { m_ids = ids; }
    void SetImportSelection(const IdVector& ids, int32_t, bool, int32_t, bool) override { m_ids = ids; }

private:
    bool Excluded(const SettingIdWithContext& s) const
    {
        for (const auto& id : m_ids)
            for (uint32_t i = 0; i < s.GetNumberOfEntries(); ++i)
                if (s.GetEntry(i).GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
                    id->GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
                    static_cast<const SettingId&>(s.GetEntry(i)).GetFeatureEnum() ==
                        static_cast<const SettingId&>(*id).GetFeatureEnum())
                    return true;
        return false;
    }
    IdVector m_ids;
};

class ExcludingFilterCreator : public IAttributeFilterCreator {
public:
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return std::make_unique<ExcludingFilter>();
    }
};

// Every feature supported but those the test switches off.
class SwitchedCapabilities : public servicestest::PlainCapabilities {
public:
    std::set<int32_t> unsupported;
    mutable std::vector<FeatureIdWithContext> asked;
    bool IsSupported(const FeatureIdWithContext& f, bool, bool) const override
    {
        asked.push_back(f);
        for (uint32_t i = 0; i < f.GetNumberOfEntries(); ++i)
            if (f.GetEntry(i).GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
                unsupported.count(static_cast<const SettingId&>(f.GetEntry(i)).GetFeatureEnum()))
                return false;
        return true;
    }
};

// Every bundle it receives, as (instance, change, key entries) per notification.
class BundleRecorder : public IObserver {
public:
    struct Entry {
        int32_t instance;
        int32_t change;
        std::vector<int32_t> key;
    };
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        if (!bundle)
            return;
        std::vector<Entry> entries;
        for (const auto& n : bundle->GetNotificationSet())
            if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(n.get()))
                entries.push_back({fc->GetSettingsInstanceId().GetSettingsEnum(),
                                   fc->GetFeatureChangeId().GetFeatureChangeEnum(),
                                   settingstest::Entries(fc->GetSettingIdWithContext())});
        bundles.push_back(entries);
    }
    std::vector<std::vector<Entry>> bundles;
};

// Feature services that count the deliveries they start.
class CountingServices : public servicestest::PartsFeatureServices {
public:
    int notified = 0;
    void NotifyObservers() override
    {
        ++notified;
        PartsFeatureServices::NotifyObservers();
    }
};

// The feature services also serve the special pages: those of the current
// settings, and temporary ones over the settings the test names.
class ProviderServices : public CountingServices {
public:
    bool ServesSpecialPages() const override { return true; }
    std::map<int32_t, Settings*> others;
    int temporaries = 0;
    SpecialPagesServices& GetSpecialPagesServices() override
    {
        if (!m_pCurrent)
            m_pCurrent = std::make_unique<SpecialPagesServices>(GetFeatureRefComponents());
        return *m_pCurrent;
    }
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
        const SettingsInstanceId& instance) override
    {
        auto it = others.find(instance.GetSettingsEnum());
        if (it == others.end())
            return nullptr;
        ++temporaries;
        return std::make_unique<SpecialPagesServices>(GetFeatureRefComponents(), *it->second);
    }
    void Drop() { m_pCurrent.reset(); }

private:
    std::unique_ptr<SpecialPagesServices> m_pCurrent;
};

class SpecialPagesModel : public ::testing::Test {
protected:
    SpecialPagesModel()
    {
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        services.parts.current = &settings;
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
        services.parts.policies = &policies;
        services.parts.capabilities = &capabilities;
        services.parts.defaults = &defaults;
        services.parts.filters = &filters;
    }
    ~SpecialPagesModel() override { services.Drop(); }

    ValueId Value(int32_t feature, const char16_t* name)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
    }
    const FeatureRefComponents& Components() { return services.GetFeatureRefComponents(); }

    ExcludingFilterCreator filters;
    settingstest::TestNotifier listNotifier;
    settingstest::TestDefaults storeDefaults;
    settingstest::TestPolicies policies;
    SwitchedCapabilities capabilities;
    servicestest::NoDefaults defaults;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    ProviderServices services;
    TransactionManager transactions{&services, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &policies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, &filters, &listNotifier,
                                      &storeDefaults, &policies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false, 0)};
};

} // namespace sptest
