#pragma once
// DFAFinisherProfileHandler: makes the list of installable finishing
// profiles (kdrv-installable-finishing-profiles) follow the finishing
// templates the connected device supports. A template name that is not a
// value yet becomes a run-time value through the capabilities, which cap
// the count and length of such names (a refused name is left out).
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class DFAFinisherProfileHandler : public DataSource, public IObserver {
public:
    DFAFinisherProfileHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"DFAFinisherProfileHandler"); }

private:
    void RebuildProfiles();

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};

std::unique_ptr<DFAFinisherProfileHandler> CreateDFAFinisherProfileHandler();
