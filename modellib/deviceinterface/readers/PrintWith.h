#pragma once
// PrintWith: the data source behind the job type print-with (printing a new
// job together with a job stored on the device). It offers the value
// print-with of kdrv-job-type only while the device is connected and its
// hard drive installed (or not a feature of the model), and on event 21110
// downloads the device's stored jobs ("storedJobs.xml", version "0.1") and
// publishes them as the values of kdrv-saved-job-key inside
// kdrv-personal-saved-jobs and kdrv-shared-saved-jobs.
//
// The login and the pass code ("EMPTY_CODE_STUB1" when there is none) go to
// the device as HTTP credentials over HTTPS only, the certificate verified;
// they are never logged. The download runs on the owning thread and ends at
// the owning-thread deadline of the device readers. Lists hold at most 500
// jobs, texts at most 255 characters.

#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ICapabilitiesIntegrator;

class PrintWith : public IObserver, public DataSource {
public:
    struct StoredJob {
        CKString name;
        CKString id;
        bool operator==(const StoredJob&) const = default;
    };
    static constexpr size_t kMaximumJobs = 500;

    PrintWith() = default;
    ~PrintWith() override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& services) override;

    // Downloads the stored jobs of the device; false (lists unchanged) when
    // no stored-jobs document came.
    bool Download(const CKString& address, const CKString& user, const CKString& passCode);
    // Reads a stored-jobs document into the lists (see Download).
    bool ReadStoredJobs(const ByteBuffer& document);

    const std::vector<StoredJob>& GetSharedJobs() const noexcept { return m_shared; }
    const std::vector<StoredJob>& GetPersonalJobs() const noexcept { return m_personal; }
    bool IsPrintWithSupported() const noexcept { return m_printWithSupported; }

private:
    void UpdateJobTypeValues();
    void RefreshStoredJobs();
    void Publish(const std::vector<StoredJob>& jobs, int collection);

    std::vector<StoredJob> m_shared;
    std::vector<StoredJob> m_personal;
    CKString m_spare;
    ICapabilitiesIntegrator* m_capabilities = nullptr;
    FeatureServices* m_featureServices = nullptr;
    DataModelObserverInterfaces* m_observers = nullptr;
    bool m_printWithSupported = false;
    bool m_eventRegistered = false;
};
