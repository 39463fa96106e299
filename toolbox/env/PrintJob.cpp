#include "toolbox/env/PrintJob.h"

#include "platform/win/WinError.h"
#include "toolbox/core/KovraUtilities.h"

PrintJob::PrintJob(PrinterHandle handle, uint32_t jobId, int32_t level) { GetJobInfo(handle, jobId, level); }

PrintJob::~PrintJob() = default;

const plat::JobInfo* PrintJob::GetJobInfo(PrinterHandle handle, uint32_t jobId, int32_t level) {
    m_jobInfo = plat::JobInfo();
    m_jobInfoLevel = -1;
    if (level < 0) return nullptr;
    plat::JobInfo info;
    const uint32_t rc = plat::GetJob(handle, jobId, static_cast<uint32_t>(level), info);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return nullptr;
    m_jobInfo = std::move(info);
    m_jobInfoLevel = level;
    return &m_jobInfo;
}

uint32_t PrintJob::GetJobInfoSize() const {
    return m_jobInfoLevel < 0 ? 0 : plat::GetRecordSize(m_jobInfo, static_cast<uint32_t>(m_jobInfoLevel));
}

CKString PrintJob::GetTuvrelPrintJobIDkey(PrinterHandle handle, uint32_t jobId, const CKString& text) {
    return GetTuvrelPrintJobIDkey(GetJobInfo(handle, jobId, 1), text);
}

CKString PrintJob::GetTuvrelPrintJobIDkey(const plat::JobInfo* job, const CKString& text) {
    CKString timePart;
    if (job) {
        const plat::SystemTime& t = job->submitted;
        timePart = KovraUtilities::formatString(u"%02d%02d%02d%02d", int32_t(t.hour), int32_t(t.minute),
                                                int32_t(t.second), int32_t(t.milliseconds / 10));
    }
    CKString namePart = KovraUtilities::formatString(u"8%-39s", text);
    if (namePart.GetLength() > 40) namePart = namePart.Left(40);
    return namePart + timePart;
}
