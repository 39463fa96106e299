#pragma once
// The parts a restriction services object needs when it runs outside a
// model (benches, fuzz targets, the restriction tests): the filters of the
// restrictions format, observer interfaces that take every registration and
// event and do nothing, and the rest of what the services are built on.
// Header-only, without the test framework.

#include <memory>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "toolbox/env/ProductStringLoader.h"

namespace cbrtest {

using namespace DataModelIds;

// Every filter asked for is the restrictions format's own.
class CbrFilters : public IAttributeFilterCreator {
public:
    explicit CbrFilters(const FeaturePolicies& policies) : m_rPolicies(policies) {}
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum contexts,
                                                           IncludeOrExcludeFeaturesEnum features) override
    {
        return std::make_unique<CbrAttributeFilter>(&m_rPolicies, contexts, features);
    }

private:
    const FeaturePolicies& m_rPolicies;
};

// Observer interfaces that take every registration and event and do nothing.
class QuietObservers : public DataModelObserverInterfaces {
public:
    void RegisterObserver(IObserver&, const EventId&, unsigned) override {}
    void RegisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, const FeatureChangeId&,
                          unsigned) override {}
    void RegisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override {}
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                            const FeatureChangeId&, unsigned) override {}
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
    void ProcessEvent(const EventNotification&) override {}
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                 unsigned) override {}
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                   unsigned) override {}
    void RegisterForUpgradeEvent(IObserver&, unsigned) override {}
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override {}
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}
};

// What `CbrServices` takes besides its integrator.
struct StandaloneParts {
    FeaturePolicies policies{DM_MODE_DOC_AND_DEVICE};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    TranslatorUpgradeServices upgrade{events};
    CbrFilters filters{policies};
    QuietObservers observers;
    CbrDataSource source;
    ProductStringLoader strings;
};

}  // namespace cbrtest
