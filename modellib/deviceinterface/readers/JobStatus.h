#pragma once
// JobStatus: the background reader of the device's job lists (active and
// completed), written into the data model as job-object-attributes, and the
// cancellation of a job on the device. Devices with "KBDS_SUPPORT" answer a
// "get-jobs" query whose reply the model imports whole; family 8430 (3.7
// or later) serves two XML pages; families 8431, 8433 and 8434 a private SNMP
// job table. Event 21045, data-model mode 1, no cache.
//
// The SNMP job table, as this reader reads it (the device's index
// "<set>.<device row>.<index part>.58.<key>" below each column; 8433 without
// ".58.<key>"): 59.6.1.1.4 job name, 59.6.1.1.6 owner, 59.6.1.1.9 copies,
// 59.6.1.1.10 the device's job-status code, 59.10.1.1.4 client job id,
// 59.10.1.1.10 submission time and 59.16.1.1.7 completion time (DateAndTime);
// set 2 holds the completed jobs. Walks stay inside the job column and end
// after 512 steps; lists hold at most 50 active and 20 completed jobs.
//
// Cancelling: by the position the model shows (job-id), checked against
// the list the model was written from; over SNMP only the current user's
// own jobs unless HKLM "Software\Kovra\utility\bidi"
// "AllowCancelOfOtherUsersJobs" is 1; a device job key goes into an OID only
// when it is digits and dots. Results: KBDS 0 (the device's success status)
// or -1 (another answer, no answer or a failure); SNMP the read-back value,
// -1 when the row cannot be found or the job is not the user's, -100 when the
// set fails; 0 when no job is at the position or the family cannot cancel.

#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "toolbox/core/DataSource.h"

class SourceDataIntegratorInterfaces;

struct _ActiveJob {
    CKString clientJobId;
    CKString name;
    CKString owner;
    int32_t stateReason = 5001;
    int32_t copies = 0;
    CKString submissionTime;
    CKString deviceJobKey;
    bool operator==(const _ActiveJob&) const = default;
};

struct _CompletedJob {
    CKString clientJobId;
    CKString name;
    CKString owner;
    int32_t stateReason = 5001;
    CKString completionTime;
    bool operator==(const _CompletedJob&) const = default;
};

class JobStatus : public ThreadedBidi, public DataSource {
public:
    static constexpr size_t kActiveLimit = 50;
    static constexpr size_t kCompletedLimit = 20;
    static constexpr uint32_t kCancelValue = 1414;

    JobStatus(const CKString& readCommunity, const CKString& writeCommunity);
    ~JobStatus() override;

    // ---- DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override
    {
        ThreadedBidi::RegisterForCurrentSettingsChanges(observers);
    }

    struct TrackingFacts {
        bool kbds = false;
        int32_t controllerFamily = 5001;
        double platformVersion = 0;
        CKString productId;
    };
    static bool DoesPrinterTrackJobs(const TrackingFacts& facts);
    bool DoesPrinterTrackJobs();
    int32_t TerminateJob(int32_t jobKey);
    bool FindZandrelCompletedJob(_CompletedJob& job);
    bool DoesR58DeviceSupportJobAccounting();

    // job-state-reasons -> job-state; any other number unchanged.
    static int32_t GetKBDSJobStatus(int32_t reason);
    // The two XML pages of family 8430 (false for a page of another kind).
    static bool ParseZandrelCompletedJobs(const ByteBuffer& page, std::vector<_CompletedJob>& jobs);
    static bool ParseZandrelActiveJobs(const ByteBuffer& page, std::vector<_ActiveJob>& jobs);

    std::vector<_ActiveJob> GetActiveJobs();
    std::vector<_CompletedJob> GetCompletedJobs();

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }
    TrackingFacts ReadTrackingFacts();

private:
    void DownloadJobs();
    bool GetKBDSJobStatus();
    bool GetZandrelJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& completed);
    bool GetSnmpJobStatus(bool vonta, std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& completed);
    int32_t TerminateJob_KBDS(const CKString& printerUri, const CKString& jobId);
    int32_t TerminateJob_SNMP(const CKString& deviceJobKey, bool vonta);
    CKString Language();

    CKString m_readCommunity;
    CKString m_writeCommunity;
    CKString m_printerUri;
    std::vector<_ActiveJob> m_active;
    std::vector<_CompletedJob> m_completed;
    // The active jobs as the model shows them (the positions job-id names).
    std::vector<_ActiveJob> m_modelActive;
    bool m_updatePending = true;
    ByteBuffer m_kbdsReply;
    DataModelObserverInterfaces* m_registeredObservers = nullptr;
    SourceDataIntegratorInterfaces* m_integrator = nullptr;
    ICapabilitiesIntegrator* m_capabilitiesIntegrator = nullptr;
};
