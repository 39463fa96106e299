#pragma once
// JobNotificationHandler: offers the job-tracking notification options when
// the device supports job notification (kdrv-job-notification), loads the
// user's choices from the per-user registry of the application
// "PrinterDriver", subkey "JobTracker" (booleans "NotifyOnCompletedJobs",
// "NotifyOnOtherJobs", "PlaySound", each true when absent), and stores a
// changed choice there while notification is on. The link to the online
// help is always offered and always starts enabled.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class JobNotificationHandler : public IObserver, public DataSource {
public:
    JobNotificationHandler() = default;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"JobNotificationHandler"); }

    bool IsNotificationOn() const noexcept { return m_bNotificationOn; }

private:
    bool IsJobNotificationSupported() const;

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    bool m_bNotificationOn = false;
};

// The handler controller's way of making one (row 23).
std::unique_ptr<JobNotificationHandler> CreateJobNotificationHandler();
