#pragma once
// ClientJobDataReaderWriter: the client job data of one spooler job, kept in
// the job's parameter text. The text is a list of entries separated by ";":
// "S<field>=<text>" for a text field and "L<field>=<number>" for a 32-bit
// field, the field ids decimal and above 0. The readers of the job take the
// keys from the list and the values from the job's own data.
//
// The list is read, without white space, when the object is made; additions
// and removals change only the copy here until CommitAdditions writes it
// back to the job.
//
// THREADING: one thread per object.

#include <cstdint>
#include <string_view>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"

class ClientJobDataReaderWriter {
public:
    ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId);
    // The list of the job's level-2 record the caller already read.
    ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId, const plat::JobInfo& record);
    virtual ~ClientJobDataReaderWriter();
    ClientJobDataReaderWriter(const ClientJobDataReaderWriter&) = delete;
    ClientJobDataReaderWriter& operator=(const ClientJobDataReaderWriter&) = delete;
    virtual void Dump() const {}

    // The job could be read when the object was made.
    bool IsJobRead() const noexcept { return m_bJobRead; }
    const CKString& GetParameterList() const noexcept { return m_sParameterList; }

    // Appends an entry for the field. A ";" or white space in the text
    // would split or lose the entry when the list is read back, so they are
    // left out of the entry's text.
    void AddToParameterList(uint32_t fieldId, const CKString& text);
    void AddToParameterList(uint32_t fieldId, int32_t value);
    // Drops every entry of the field, of either kind.
    void RemoveFromParameterList(uint32_t fieldId);
    // RemoveFromParameterList, then AddToParameterList, in one pass.
    void ReplaceInParameterList(uint32_t fieldId, const CKString& text);
    void ReplaceInParameterList(uint32_t fieldId, int32_t value);

    // Reads the job again and writes the list back as its parameter text
    // (its place in the queue kept). False, and nothing written, when the
    // job could not be read, now or when the object was made.
    virtual bool CommitAdditions();
    // The same write over `record`, the job's level-2 record as the caller
    // read it: for a caller that knows the job is unchanged since.
    bool CommitAdditionsOver(plat::JobInfo record);

protected:
    // A list the caller already read from the job (`read`: it could be).
    ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId, const CKString& parameterList, bool read);

private:
    void ReplaceEntry(char16_t kind, uint32_t fieldId, std::u16string_view text);

    plat::PrinterHandle m_hPrinter;
    uint32_t m_uJobId;
    bool m_bJobRead = false;
    CKString m_sParameterList;
};
