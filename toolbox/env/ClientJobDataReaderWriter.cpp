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

// The field id's decimal digits; the count.
size_t FieldDigits(uint32_t fieldId, char16_t (&digits)[10]) noexcept {
    size_t length = 0;
    for (uint32_t rest = fieldId;; rest /= 10) {
        digits[length++] = static_cast<char16_t>(u'0' + rest % 10);
        if (rest < 10) break;
    }
    std::reverse(digits, digits + length);
    return length;
}

// "<kind><field>=<text>;"
void AppendEntry(std::u16string& out, char16_t kind, uint32_t fieldId, std::u16string_view text) {
    char16_t digits[10];
    const size_t length = FieldDigits(fieldId, digits);
    out.push_back(kind);
    out.append(digits, length);
    out.push_back(u'=');
    out.append(text);
    out.push_back(u';');
}

void Append(CKString& list, char16_t kind, uint32_t fieldId, std::u16string_view text) {
    std::u16string entry;
    if (!list.IsEmpty() && list.View().back() != u';') entry.push_back(u';');
    AppendEntry(entry, kind, fieldId, text);
    list += CKString(std::u16string_view(entry));
}

// The list without the entries of the field (either kind) and without empty
// entries, every entry ended by ";", into out. False, with out untouched,
// when that is the list as it is.
bool WithoutField(std::u16string_view text, uint32_t fieldId, std::u16string& out) {
    char16_t id[10];
    const size_t idLength = FieldDigits(fieldId, id);
    const char16_t* const p = text.data();
    const size_t n = text.size();
    // An entry of the field has the key (the part before its first "=") of
    // the kind's letter and the digits: those, then "=", ";" or the end.
    const auto ofField = [&](size_t i) {
        if ((p[i] != u'S' && p[i] != u'L') || n - i <= idLength) return false;
        for (size_t k = 0; k < idLength; ++k)
            if (p[i + 1 + k] != id[k]) return false;
        const size_t after = i + 1 + idLength;
        return after == n || p[after] == u'=' || p[after] == u';';
    };
    // Runs of kept entries are copied whole, with their separators.
    bool changed = false;
    size_t run = 0;
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && p[end] != u';') ++end;
        if (end == start || ofField(start)) {
            if (!changed) {
                out.clear();
                out.reserve(n + 32);
                changed = true;
            }
            out.append(p + run, start - run);
            run = end < n ? end + 1 : n;
        }
        start = end + 1;
    }
    if (!changed) {
        if (n == 0 || p[n - 1] == u';') return false;
        out.clear();
        out.reserve(n + 32);
    }
    out.append(p + run, n - run);
    if (!out.empty() && out.back() != u';') out.push_back(u';');
    return true;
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
    std::u16string kept;
    if (WithoutField(m_sParameterList.View(), fieldId, kept)) m_sParameterList = CKString(std::u16string_view(kept));
}

void ClientJobDataReaderWriter::ReplaceInParameterList(uint32_t fieldId, const CKString& text) {
    ReplaceEntry(u'S', fieldId, WithoutWhiteSpace(text.View(), true));
}

void ClientJobDataReaderWriter::ReplaceInParameterList(uint32_t fieldId, int32_t value) {
    const std::string number = std::to_string(value);
    ReplaceEntry(u'L', fieldId, std::u16string(number.begin(), number.end()));
}

void ClientJobDataReaderWriter::ReplaceEntry(char16_t kind, uint32_t fieldId, std::u16string_view text) {
    // The list the removal leaves ends every entry with ";": the entry
    // follows without a separator of its own.
    const std::u16string_view list = m_sParameterList.View();
    std::u16string out;
    if (!WithoutField(list, fieldId, out)) {
        out.reserve(list.size() + text.size() + 16);
        out.assign(list);
    }
    AppendEntry(out, kind, fieldId, text);
    m_sParameterList = CKString(std::u16string_view(out));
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
