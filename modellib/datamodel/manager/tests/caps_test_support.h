/*
 * Builds a working capabilities model for tests, without a full data-model manager. CapsModel
 * creates the managers, enters them in the parts of one services object, and then makes the
 * default and current settings over those same services, so that they all see each other. Small
 * helpers turn feature names into ids and contexts, and ChangeRecorder collects the change
 * notifications a test wants to compare.
 */
#pragma once
// A small model for the capabilities, defaults and status tests: the real
// capabilities manager, default settings and current settings over the
// observer managers, with the feature services of the data-services tests
// carrying them. Vocabulary features are named as the generated table names
// them.

#include <memory>
#include <vector>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace capstest {

inline FeatureId F(const char16_t* name)
{
    return FeatureId(CKString(name));
}

// A context from the outermost feature in.
inline FeatureIdWithContext Ctx(std::initializer_list<const char16_t*> names)
{
    // Names are pushed outermost first, so {"cover-front", "booklet-making"} is the booklet inside
    // the cover. An empty list gives the root context.
    FeatureIdWithContext context;
    for (const char16_t* name : names)
        context.PushFeature(F(name));
    return context;
}

inline std::vector<int32_t> Numbers(const std::vector<FeatureId>& features)
{
    // Order and duplicates are kept, so a test can compare the order of a list as well as its
    // members.
    std::vector<int32_t> out;
    for (const FeatureId& f : features)
        out.push_back(f.GetFeatureEnum());
    return out;
}

// The filters the manager makes, over the test's policies.
class Filters : public IAttributeFilterCreator {
public:
    explicit Filters(const FeaturePolicies& policies) : m_rPolicies(policies) {}
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                           DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                           DataModelIds::IncludeOrExcludeFeaturesEnum features) override
    {
        // The mode is read from the policies on each call. The policies are held by reference and
        // must outlive this object.
        return CreateAttributeFilterForFormat(&m_rPolicies, m_rPolicies.GetMode(), format, contexts, features);
    }

private:
    const FeaturePolicies& m_rPolicies;
};

// Counts the feature-change notifications delivered to it, by kind.
class ChangeRecorder : public IObserver {
public:
    struct Seen {
        int32_t change;
        FeatureIdWithContext setting;
    };
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        // A notification may come alone or in a bundle; both end in Take, so seen holds single
        // changes in order of delivery.
        if (!bundle) {
            Take(notification);
            return;
        }
        for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();)
            Take(it.GetNext());
    }
    std::vector<Seen> seen;

private:
    void Take(const INotification& n)
    {
        // Notifications of other types are dropped without a trace.
        if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(&n))
            seen.push_back({change->GetFeatureChangeId().GetFeatureChangeEnum(),
                            FeatureIdWithContext(change->GetSettingIdWithContext())});
    }
};

class CapsModel {
public:
    // The false makes the capabilities manager one of a model that is not read-only; with true,
    // features would answer as read-only.
    explicit CapsModel(DataModelIds::DataModelModeEnum mode = DataModelIds::DM_MODE_DOC_AND_DEVICE)
        : caps(services, mode, false, changes, events), filters(caps)
    {
        // The parts are filled before the default and current settings are built, because both
        // receive these services in their constructors.
        services.parts.featureChanges = &changes;
        services.parts.events = &events;
        services.parts.upgrades = &upgrades;
        services.parts.policies = &caps;
        services.parts.capabilities = &caps;
        services.parts.filters = &filters;
        defaults = std::make_unique<DefaultSettings>(services, caps, changes, events);
        // The parts get plain pointers; the unique_ptr members below keep ownership.
        services.parts.defaults = defaults.get();
        const SettingsContext context(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), changes, events, &services,
                                      nullptr, &services, &caps, &upgrades, true, DataModelIds::IOECONTEXT_EXCLUSIVE,
                                      true, false, 0);
        current = std::make_unique<Settings>(context);
        services.parts.current = current.get();
    }
    ~CapsModel()
    {
        // Both settings refer to the managers and services, so they go first, while those still
        // exist.
        current.reset();
        defaults.reset();
    }

    Settings& Capabilities() { return caps.GetCapabilitiesSettings(); }

    // A store of its own for whatever the model reads (the debug facility's settings).
    plat::ScopedKovraRoot root;
    // Declaration order matters from here on: upgrades takes events, caps takes the services and
    // both observer managers, and filters takes caps, so each must follow what it refers to.
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    TranslatorUpgradeServices upgrades{events};
    servicestest::PartsFeatureServices services;
    CapabilitiesManager caps;
    Filters filters;
    std::unique_ptr<DefaultSettings> defaults;
    std::unique_ptr<Settings> current;
};

} // namespace capstest
