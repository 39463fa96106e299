#include "toolbox/env/ClientJobDataReaderWriter.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

bool IsWhiteSpace(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string WithoutWhiteSpace(std::u16string_view text, bool alsoSeparators) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (!IsWhiteSpace(c) && !(alsoSeparators && c == u';')) out.push_back(c);
    return out;
}

void Append(CKString& list, char16_t kind, uint32_t fieldId, std::u16string_view text) {
    std::u16string entry;
    if (!list.IsEmpty() && list.View().back() != u';') entry.push_back(u';');
    entry.push_back(kind);
    const std::string id = std::to_string(fieldId);
    entry.append(id.begin(), id.end());
    entry.push_back(u'=');
    entry.append(text);
    entry.push_back(u';');
    list += CKString(std::u16string_view(entry));
}

}  // namespace

ClientJobDataReaderWriter::ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId)
    : m_hPrinter(printer), m_uJobId(jobId) {
    plat::JobInfo job;
    if (plat::GetJob(m_hPrinter, m_uJobId, 2, job) != plat::ERROR_SUCCESS) return;
    m_bJobRead = true;
    m_sParameterList = CKString(std::u16string_view(WithoutWhiteSpace(job.parameters, false)));
}

ClientJobDataReaderWriter::ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId,
                                                     const plat::JobInfo& record)
    : m_hPrinter(printer),
      m_uJobId(jobId),
      m_bJobRead(true),
      m_sParameterList(std::u16string_view(WithoutWhiteSpace(record.parameters, false))) {}

ClientJobDataReaderWriter::ClientJobDataReaderWriter(plat::PrinterHandle printer, uint32_t jobId,
                                                     const CKString& parameterList, bool read)
    : m_hPrinter(printer), m_uJobId(jobId), m_bJobRead(read), m_sParameterList(parameterList) {}

ClientJobDataReaderWriter::~ClientJobDataReaderWriter() = default;

void ClientJobDataReaderWriter::AddToParameterList(uint32_t fieldId, const CKString& text) {
    Append(m_sParameterList, u'S', fieldId, WithoutWhiteSpace(text.View(), true));
}

void ClientJobDataReaderWriter::AddToParameterList(uint32_t fieldId, int32_t value) {
    const std::string number = std::to_string(value);
    Append(m_sParameterList, u'L', fieldId, std::u16string(number.begin(), number.end()));
}

void ClientJobDataReaderWriter::RemoveFromParameterList(uint32_t fieldId) {
    const std::string id = std::to_string(fieldId);
    const std::u16string text(m_sParameterList.View());
    std::u16string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string_view entry(text.data() + start, end - start);
        const std::u16string_view key = entry.substr(0, entry.find(u'='));
        const bool ours = key.size() == id.size() + 1 && (key[0] == u'S' || key[0] == u'L') &&
                          std::equal(id.begin(), id.end(), key.begin() + 1);
        if (!ours && !entry.empty()) {
            kept.append(entry);
            kept.push_back(u';');
        }
        start = end + 1;
    }
    m_sParameterList = CKString(std::u16string_view(kept));
}

bool ClientJobDataReaderWriter::CommitAdditions() {
    if (!m_bJobRead) return false;
    plat::JobInfo job;
    if (plat::GetJob(m_hPrinter, m_uJobId, 2, job) != plat::ERROR_SUCCESS) return false;
    return CommitAdditionsOver(std::move(job));
}

bool ClientJobDataReaderWriter::CommitAdditionsOver(plat::JobInfo record) {
    if (!m_bJobRead) return false;
    record.parameters = std::u16string(m_sParameterList.View());
    record.position = 0;  // keeps the job's place
    return plat::SetJob(m_hPrinter, m_uJobId, 2, &record, 0) == plat::ERROR_SUCCESS;
}
