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

#include <cstdint>
#include <memory>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/env/ClientJobDataReaderWriter.h"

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

    VirtualizedPDevJobDataMgr& GetJobData() noexcept { return *m_pJobData; }
    HDC GetDeviceContext() const noexcept { return m_hDeviceContext; }

    // The Base64 text SetBinaryParameter stores.
    static CKString EncodeBinary(const ByteBuffer& bytes);

private:
    HDC m_hDeviceContext;
    std::unique_ptr<VirtualizedPDevJobDataMgr> m_pJobData;
};
