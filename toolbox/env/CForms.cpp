#include "toolbox/env/CForms.h"

#include "platform/win/WinError.h"

void KVR_FORM_INFO::AppendTo(ByteBuffer& out) const {
    out.appendDword(flags);
    const std::u16string_view text = name.View();
    for (uint32_t i = 0; i < kNameUnits; ++i) out.appendWord(i + 1 < kNameUnits && i < text.size() ? text[i] : u'\0');
    for (int32_t v : {width, height, left, top, right, bottom}) out.appendDword(uint32_t(v));
    out.appendDword(number);
    out.appendDword(0);
}

CForms::CForms(plat::PrinterHandle printer, bool loadNow) : m_hPrinter(printer) {
    if (loadNow) Load();
}

CForms::~CForms() = default;

void CForms::Load() {
    if (m_bLoaded) return;
    m_bLoaded = true;
    std::vector<plat::FormInfo> forms;
    if (plat::EnumForms(m_hPrinter, 1, forms) != plat::ERROR_SUCCESS) return;
    for (const plat::FormInfo& f : forms) Append(f);
}

void CForms::Append(const plat::FormInfo& form) {
    KVR_FORM_INFO record;
    record.flags = form.flags;
    record.name = CKString(std::u16string_view(form.name));
    record.width = form.width;
    record.height = form.height;
    record.left = form.left;
    record.top = form.top;
    record.right = form.right;
    record.bottom = form.bottom;
    record.number = static_cast<uint32_t>(m_vForms.size() + 1);
    m_vForms.push_back(std::move(record));
}

uint32_t CForms::GetNumForms() {
    Load();
    return static_cast<uint32_t>(m_vForms.size());
}

const KVR_FORM_INFO* CForms::GetFormW(uint32_t number) {
    Load();
    return number >= 1 && number <= m_vForms.size() ? &m_vForms[number - 1] : nullptr;
}

const KVR_FORM_INFO* CForms::GetFormW(const CKString& name) {
    Load();
    if (name.IsEmpty()) return nullptr;
    for (const KVR_FORM_INFO& f : m_vForms)
        if (f.name.CompareNoCase(name) == 0) return &f;
    return nullptr;
}

bool CForms::AddFormW(plat::PrinterHandle printer, const plat::FormInfo& form) {
    Load();
    const uint32_t rc = plat::AddForm(printer, 1, form);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return false;
    // The spooler's record of the new form (it may have adjusted it).
    plat::FormInfo stored;
    if (plat::GetForm(printer, form.name, 1, stored) != plat::ERROR_SUCCESS) stored = form;
    Append(stored);
    return true;
}

ByteBuffer CForms::GetFormRecordBytes() {
    Load();
    ByteBuffer bytes;
    bytes.bytes().reserve(m_vForms.size() * KVR_FORM_INFO::kRecordSize);
    for (const KVR_FORM_INFO& f : m_vForms) f.AppendTo(bytes);
    return bytes;
}
