#pragma once
// ClientJobDataVerticalFeature: the writer through which the features and
// the start-document work put fields into the client job data of a print
// job. Each field set here is also written at once into the job's per-job
// item of the same number; the parameter text of the spooler job changes only
// when CommitAdditions (of the base) is called.
//
// Field ids in use: 13, 14, 25-27 accounting texts, 15 and 29 accounting
// numbers, 30 the secure-print pass code, 31 the user's domain, 33 and 34
// the printing application's name and version, 39 fax recipients, 42-44
// job description, 45 user identity, 46 computer name, 47 domain, 51 the
// LDAP identity.
//
// One object serves one operation on one job on one thread.
//
// While a StartDocumentJobScope is open for the job on the thread, the
// writers of the job share one copy of its parameter list: the job is read
// when the scope opens and written once, when it closes, if a writer
// committed; the printer's PDL flags are read once for the scope as well.
// A caller that read the job's record already hands it to the scope.

#include <cstdint>
#include <memory>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/env/ClientJobDataReaderWriter.h"

class StartDocumentJobScope {
public:
    // Reads the job itself, and writes over that read under the same rule.
    StartDocumentJobScope(PrinterHandle printer, uint32_t jobId);
    // `record`: the job's level-2 record, read when plat::RegChangeStamp()
    // returned `stamp` (0: unknown); it must outlive the scope. Its list is
    // the scope's, and the commit writes over it instead of reading the job
    // again while the stamp holds (nothing written since).
    StartDocumentJobScope(PrinterHandle printer, uint32_t jobId, const plat::JobInfo* record, uint64_t stamp);
    ~StartDocumentJobScope();
    StartDocumentJobScope(const StartDocumentJobScope&) = delete;
    StartDocumentJobScope& operator=(const StartDocumentJobScope&) = delete;

    // The scope open on this thread for the job; null when none is.
    static StartDocumentJobScope* Find(PrinterHandle printer, uint32_t jobId) noexcept;
    // The PDL flags (driver capability 1984) of the printer of the open
    // scope; false for another printer, or when they could not be read.
    static bool CachedPdlFlags(PrinterHandle printer, uint64_t& flags) noexcept;

private:
    friend class ClientJobDataVerticalFeature;
    PrinterHandle m_hPrinter;
    uint32_t m_uJobId;
    bool m_bJobRead = false;
    bool m_bChanged = false;
    bool m_bPdlFlagsRead = false;
    uint64_t m_nPdlFlags = 0;
    CKString m_sParameterList;
    const plat::JobInfo* m_pRecord = nullptr;
    uint64_t m_nRecordStamp = 0;
    plat::JobInfo m_ownRecord;  // the job as the scope read it, without a caller's record
    StartDocumentJobScope* m_pOuter;
};

class ClientJobDataVerticalFeature : public ClientJobDataReaderWriter {
public:
    // The job's client job data and its per-job store (over the device
    // context, or VirtualizedPDevJobDataMgr::kNoDeviceContext when the caller
    // has only the printer).
    ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId);
    ~ClientJobDataVerticalFeature() override;
    void Dump() const override {}

    // Each replaces every earlier entry of the field: one entry, the last value.
    void SetStringParameter(uint32_t fieldId, const CKString& text);
    void SetLongParameter(uint32_t fieldId, int32_t value);
    // The bytes as Base64 ('=' padding, CR LF after every 76 characters);
    // an empty buffer stores the empty text.
    void SetBinaryParameter(uint32_t fieldId, const ByteBuffer& bytes);
    // Within an open scope of the job: hands the list to the scope.
    bool CommitAdditions() override;

    VirtualizedPDevJobDataMgr& GetJobData() noexcept { return *m_pJobData; }
    HDC GetDeviceContext() const noexcept { return m_hDeviceContext; }

    // The Base64 text SetBinaryParameter stores.
    static CKString EncodeBinary(const ByteBuffer& bytes);

private:
    struct JobList {
        CKString text;
        bool read = false;
    };
    static JobList ReadJobList(PrinterHandle printer, uint32_t jobId);
    ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId,
                                 StartDocumentJobScope* scope);
    ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId,
                                 StartDocumentJobScope* scope, const JobList& list);

    StartDocumentJobScope* m_pScope;
    HDC m_hDeviceContext;
    std::unique_ptr<VirtualizedPDevJobDataMgr> m_pJobData;
};
