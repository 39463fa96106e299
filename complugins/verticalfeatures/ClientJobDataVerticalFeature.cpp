/*
 * Collects the client data fields of a job and writes them to the job's parameter list and to the
 * device context's job data. While a StartDocumentJobScope is open for the job on the same thread,
 * the features share the list it holds: each starts from it and commits back into it, and the
 * scope's destructor writes the result to the spooler. Without a scope, each feature reads and
 * commits the job itself. A feature keeps a plain pointer to its scope, so it must not commit
 * after the scope has ended.
 */
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"

#include <vector>

#include "complugins/verticalfeatures/VerticalFeature.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "platform/registry/Registry.h"
#include "toolbox/env/PrintDriver.h"

namespace {

// The innermost open scope of this thread, or null; a scope opened on another thread is not seen.
thread_local StartDocumentJobScope* t_scope = nullptr;

// Writes a list back to the job as a writer's commit does.
class ListWriter : public ClientJobDataReaderWriter {
public:
    ListWriter(PrinterHandle printer, uint32_t jobId, const CKString& list)
        : ClientJobDataReaderWriter(printer, jobId, list, true) {}
};

}  // namespace

StartDocumentJobScope::StartDocumentJobScope(PrinterHandle printer, uint32_t jobId)
    : StartDocumentJobScope(printer, jobId, nullptr, 0) {}

// A caller's record is kept by pointer and read again in the destructor, so it must outlive the
// scope. A stamp passed without a record is dropped.
StartDocumentJobScope::StartDocumentJobScope(PrinterHandle printer, uint32_t jobId, const plat::JobInfo* record,
                                             uint64_t stamp)
    : m_hPrinter(printer), m_uJobId(jobId), m_pRecord(record), m_nRecordStamp(record ? stamp : 0),
      m_pOuter(t_scope) {
    if (!record) {
        // The scope's own read serves the commit as a caller's record does.
        const uint64_t before = plat::RegChangeStamp();
        if (plat::GetJob(printer, jobId, 2, m_ownRecord) == plat::ERROR_SUCCESS) {
            record = &m_ownRecord;
            m_pRecord = record;
            m_nRecordStamp = before;
        }
    }
    if (record) {
        const ClientJobDataReaderWriter job(printer, jobId, *record);
        m_bJobRead = job.IsJobRead();
        m_sParameterList = job.GetParameterList();
    }
    try {
        m_nPdlFlags = PrintDriver().GetDriverCapability(printer, VirtualizedPDevJobDataMgr::kPdlCapabilityMask);
        m_bPdlFlagsRead = true;
    } catch (const KovraException&) {
        // each reader asks the driver (and meets the failure) itself
    }
    // Done last, so that an exception earlier in the constructor cannot leave the thread pointing
    // at a half-built scope, whose destructor would not run.
    t_scope = this;
}

StartDocumentJobScope::~StartDocumentJobScope() {
    // Restores the outer scope before any return. Nested scopes therefore have to end in reverse
    // order, on the thread that opened them.
    t_scope = m_pOuter;
    if (!m_bChanged)
        return;
    const uint64_t now = plat::RegChangeStamp();
    // A stamp of 0 counts as unknown. If the record was read at stamp 7 and the stamp is still 7,
    // the commit can build on the record; at 8 something was written since, and the plain commit
    // is used.
    const bool unchangedSinceRead = m_pRecord && m_nRecordStamp != 0 && now == m_nRecordStamp;
    // The job's own text again, on a job nobody wrote since: the write
    // would change nothing (the spooler writes only the fields that differ).
    if (unchangedSinceRead && m_sParameterList.View() == std::u16string_view(m_pRecord->parameters))
        return;
    ListWriter writer(m_hPrinter, m_uJobId, m_sParameterList);
    if (unchangedSinceRead)
        writer.CommitAdditionsOver(*m_pRecord);
    else
        writer.CommitAdditions();
}

StartDocumentJobScope* StartDocumentJobScope::Find(PrinterHandle printer, uint32_t jobId) noexcept {
    StartDocumentJobScope* scope = t_scope;
    // Looks at the innermost scope alone: an outer scope for this job is not found while one for
    // another job is open inside it.
    return scope && scope->m_hPrinter == printer && scope->m_uJobId == jobId ? scope : nullptr;
}

// Matches on the printer alone, since the flags do not depend on the job. On false, `flags` is
// left untouched and the caller has to ask the driver.
bool StartDocumentJobScope::CachedPdlFlags(PrinterHandle printer, uint64_t& flags) noexcept {
    const StartDocumentJobScope* scope = t_scope;
    if (!scope || scope->m_hPrinter != printer || !scope->m_bPdlFlagsRead)
        return false;
    flags = scope->m_nPdlFlags;
    return true;
}

ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId)
    : ClientJobDataVerticalFeature(printer, deviceContext, jobId, StartDocumentJobScope::Find(printer, jobId)) {}

// The list has to be known before the base class is constructed, hence the chain of constructors:
// find the scope, get the list from it or from the job, then build the base.
ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId,
                                                           StartDocumentJobScope* scope)
    : ClientJobDataVerticalFeature(printer, deviceContext, jobId, scope,
                                   scope ? JobList{scope->m_sParameterList, scope->m_bJobRead}
                                         : ReadJobList(printer, jobId)) {}

ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId,
                                                           StartDocumentJobScope* scope, const JobList& list)
    : ClientJobDataReaderWriter(printer, jobId, list.text, list.read),
      m_pScope(scope),
      m_hDeviceContext(deviceContext),
      m_pJobData(std::make_unique<VirtualizedPDevJobDataMgr>(deviceContext, printer,
                                                             vertical::PdlFlagsOrThrow(printer), 0u)) {}

// Takes the text and the read flag from one read, so that they belong together.
ClientJobDataVerticalFeature::JobList ClientJobDataVerticalFeature::ReadJobList(PrinterHandle printer,
                                                                                uint32_t jobId) {
    const ClientJobDataReaderWriter job(printer, jobId);
    return JobList{job.GetParameterList(), job.IsJobRead()};
}

// Within a scope this just replaces the shared list, so two features that each commit cause one
// write at the scope's end, and the second already sees the first one's fields. A job that could
// not be read is refused, which keeps an incomplete list out of the scope.
bool ClientJobDataVerticalFeature::CommitAdditions() {
    if (!m_pScope)
        return ClientJobDataReaderWriter::CommitAdditions();
    if (!IsJobRead())
        return false;
    m_pScope->m_sParameterList = GetParameterList();
    m_pScope->m_bChanged = true;
    return true;
}

ClientJobDataVerticalFeature::~ClientJobDataVerticalFeature() = default;

// The device context's job data gets the value at once; the parameter list is changed in memory
// and needs CommitAdditions to go further.
void ClientJobDataVerticalFeature::SetStringParameter(uint32_t fieldId, const CKString& text) {
    m_pJobData->SetStringValue(fieldId, text);
    ReplaceInParameterList(fieldId, text);
}

void ClientJobDataVerticalFeature::SetLongParameter(uint32_t fieldId, int32_t value) {
    // The cast keeps the bits, so -1 is set as 0xFFFFFFFF here, while the parameter list receives
    // the signed number.
    m_pJobData->SetDwordValue(fieldId, static_cast<uint32_t>(value));
    ReplaceInParameterList(fieldId, value);
}

// Empty input and a failed encoding both give an empty string, so the caller cannot tell them
// apart.
CKString ClientJobDataVerticalFeature::EncodeBinary(const ByteBuffer& bytes) {
    const int count = static_cast<int>(bytes.size());
    if (count == 0)
        return CKString();
    int length = KovraUtilities::Base64EncodeGetRequiredLength(count, KovraUtilities::BASE64_FLAG_NONE);
    // One character more than required, so the buffer ends in a zero. `length` goes in as the room
    // available and is used afterwards as the length of the text.
    std::vector<char16_t> text(static_cast<size_t>(length) + 1, u'\0');
    if (!KovraUtilities::Base64Encode(bytes.data(), count, text.data(), &length, KovraUtilities::BASE64_FLAG_NONE))
        return CKString();
    return CKString(text.data(), length);
}

// Empty bytes still set the field, to an empty text, and so replace an earlier value.
void ClientJobDataVerticalFeature::SetBinaryParameter(uint32_t fieldId, const ByteBuffer& bytes) {
    SetStringParameter(fieldId, EncodeBinary(bytes));
}
