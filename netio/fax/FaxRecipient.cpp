#include "netio/fax/FaxRecipient.h"

#include <algorithm>
#include <cstring>

FAX_RECIPIENT MakeEmptyFaxRecipient() noexcept {
    FAX_RECIPIENT r;
    std::memset(&r, 0, sizeof r);
    return r;
}

void CopyToFaxRecipientField(char16_t* field, size_t capacity, const CKString& text) noexcept {
    if (capacity == 0)
        return;
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), capacity - 1);
    std::fill(field, field + capacity, u'\0');
    std::copy(text.c_str(), text.c_str() + n, field);
}

CKString FaxRecipientFieldText(const char16_t* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n] != u'\0')
        ++n;
    return CKString(field, static_cast<int>(n));
}

namespace {

void WriteField(ByteBuffer& out, const char16_t* field, size_t capacity) {
    for (size_t i = 0; i < capacity; ++i)
        out.appendWord(static_cast<uint16_t>(field[i]));
}

void ReadField(const uint8_t*& p, char16_t* field, size_t capacity) {
    for (size_t i = 0; i < capacity; ++i, p += 2)
        field[i] = static_cast<char16_t>(p[0] | (p[1] << 8));
    field[capacity - 1] = u'\0';
}

int32_t ReadInt32(const uint8_t*& p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    p += 4;
    return static_cast<int32_t>(v);
}

}  // namespace

void WriteFaxRecipient(const FAX_RECIPIENT& r, ByteBuffer& out) {
    out.appendDword(static_cast<uint32_t>(r.id));
    WriteField(out, r.name, FAX_RECIPIENT::kNameLength);
    WriteField(out, r.faxNumber, FAX_RECIPIENT::kFaxNumberLength);
    WriteField(out, r.organization, FAX_RECIPIENT::kOrganizationLength);
    WriteField(out, r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength);
    WriteField(out, r.email, FAX_RECIPIENT::kEmailLength);
    out.appendDword(static_cast<uint32_t>(r.mailbox));
    out.appendDword(static_cast<uint32_t>(r.type));
}

bool ReadFaxRecipient(const uint8_t* bytes, size_t length, FAX_RECIPIENT& out) noexcept {
    if (!bytes || length < FAX_RECIPIENT::kRecordSize)
        return false;
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    const uint8_t* p = bytes;
    r.id = ReadInt32(p);
    ReadField(p, r.name, FAX_RECIPIENT::kNameLength);
    ReadField(p, r.faxNumber, FAX_RECIPIENT::kFaxNumberLength);
    ReadField(p, r.organization, FAX_RECIPIENT::kOrganizationLength);
    ReadField(p, r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength);
    ReadField(p, r.email, FAX_RECIPIENT::kEmailLength);
    r.mailbox = ReadInt32(p);
    r.type = ReadInt32(p);
    out = r;
    return true;
}
