#pragma once
// PerfectBindingHandler: offers the trim-size features of the user
// interface (a trim size chosen among the media sizes or a custom width and
// height, with units) once the device supports the finished-size
// collection of perfect binding, and keeps them and the job-ticket's
// finished width and height in step both ways. Page sizes come from the
// application feature services; without them a chosen standard size
// changes nothing and finished dimensions select no trim size.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class FeatureServices;
class ICapabilitiesIntegrator;

class PerfectBindingHandler : public DataSource, public IObserver {
public:
    explicit PerfectBindingHandler(ApplicationFeatureServicesBase* applicationFeatureServices)
        : m_pApplicationFeatureServices(applicationFeatureServices)
    {
    }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"PerfectBindingHandler"); }

    void AddPerfectTrimSizeUIFeatureSupport();
    void UpdateTrimSIzeCPSSFeatures();
    void UpdateTrimSizeUIFeatures();

private:
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    ApplicationFeatureServicesBase* m_pApplicationFeatureServices;
};

std::unique_ptr<PerfectBindingHandler> CreatePerfectBindingHandler(
    ApplicationFeatureServicesBase* applicationFeatureServices);
