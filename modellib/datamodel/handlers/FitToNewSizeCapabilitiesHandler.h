#pragma once
// FitToNewSizeCapabilitiesHandler: offers kdrv-fit-to-new-size when page
// layout, booklet and page-layout outlines are all supported, gives it the
// media-size values of the media collection (a capabilities alias), keeps it
// and the effective media size in step, and adds four rules around it (no
// fitting for fax jobs; fitting centres, auto-scales and honours the output
// size).
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class FitToNewSizeCapabilitiesHandler : public IObserver, public DataSource {
public:
    FitToNewSizeCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"FitToNewSizeCapabilitiesHandler"); }

    bool IsOffered() const noexcept { return m_bOffered; }

private:
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    bool m_bOffered = false;
};

// The handler controller's way of making one (row 24).
std::unique_ptr<FitToNewSizeCapabilitiesHandler> CreateFitToNewSizeCapabilitiesHandler();
