#pragma once
// PrintJob: a job record of the spooler, and the job key one product
// family's devices expect.

#include <cstdint>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class PrintJob {
public:
    PrintJob() = default;
    // Fetches the record at once (GetJobInfoPtr is null when that failed).
    PrintJob(PrinterHandle handle, uint32_t jobId, int32_t level);
    virtual ~PrintJob();

    // The job's record of the level (1 or 2), held in the object; null when
    // it can't be read.
    const plat::JobInfo* GetJobInfo(PrinterHandle handle, uint32_t jobId, int32_t level);
    const plat::JobInfo* GetJobInfoPtr() const noexcept { return m_jobInfoLevel < 0 ? nullptr : &m_jobInfo; }
    // The size of the platform's buffer for the record (0 when none).
    uint32_t GetJobInfoSize() const;
    int32_t GetJobInfoLevel() const noexcept { return m_jobInfoLevel; }

    // "8" and the text left-justified in 39 characters (cut to 40 in all),
    // then hour, minute, second and hundredths of the submission time, two
    // digits each (nothing when the job can't be read).
    CKString GetTuvrelPrintJobIDkey(PrinterHandle handle, uint32_t jobId, const CKString& text);
    // The same key of a record (level 1 or 2) the caller already read; null:
    // the job could not be read.
    static CKString GetTuvrelPrintJobIDkey(const plat::JobInfo* job, const CKString& text);

private:
    int32_t m_jobInfoLevel = -1;
    plat::JobInfo m_jobInfo;
};
