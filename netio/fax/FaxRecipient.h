#pragma once
// FAX_RECIPIENT: the fax recipient record of the whole system. The local
// phone book, the directory (LDAP) search and the device address book fill
// it; the LAN-fax job feature consumes it and writes it whole into its fax
// job data file. Lists of recipients are vectors of SharedPtr<FAX_RECIPIENT>.
//
// Layout (504 bytes, little-endian, text fields UTF-16 code units, each
// zero-terminated within its field; unused bytes zero):
//     offset   0  int32              id
//     offset   4  32 wide chars      name (a group: "[%s]" of the group name)
//     offset  68  47 wide chars      fax number
//     offset 162  60 wide chars      organization
//     offset 282  47 wide chars      voice phone number
//     offset 376  60 wide chars      e-mail address
//     offset 496  int32              mailbox number
//     offset 500  int32              recipient type (a value number of
//                                    kdrv-priv-ui-lanfax-recipient-type)
// The in-memory struct has exactly this layout on this platform (checked
// below); files are still written and read field by field through
// WriteFaxRecipient / ReadFaxRecipient.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

struct FAX_RECIPIENT {
    static constexpr size_t kNameLength = 32;
    static constexpr size_t kFaxNumberLength = 47;
    static constexpr size_t kOrganizationLength = 60;
    static constexpr size_t kVoicePhoneLength = 47;
    static constexpr size_t kEmailLength = 60;
    static constexpr size_t kRecordSize = 504;

    // Recipient types (value numbers of kdrv-priv-ui-lanfax-recipient-type).
    static constexpr int32_t kTypePersonalGroup = 10443;
    static constexpr int32_t kTypePersonalEntry = 10444;
    static constexpr int32_t kTypeSharedGroup = 10445;
    static constexpr int32_t kTypeSharedEntry = 10446;
    static constexpr int32_t kTypeLdapEntry = 10447;
    static constexpr int32_t kTypeDeviceEntry = 10645;

    int32_t id;
    char16_t name[kNameLength];
    char16_t faxNumber[kFaxNumberLength];
    char16_t organization[kOrganizationLength];
    char16_t voicePhone[kVoicePhoneLength];
    char16_t email[kEmailLength];
    int32_t mailbox;
    int32_t type;

    // A group when the type is one of the group types.
    bool IsGroup() const noexcept { return type == kTypePersonalGroup || type == kTypeSharedGroup; }
};

static_assert(sizeof(FAX_RECIPIENT) == FAX_RECIPIENT::kRecordSize);
static_assert(offsetof(FAX_RECIPIENT, name) == 4);
static_assert(offsetof(FAX_RECIPIENT, faxNumber) == 68);
static_assert(offsetof(FAX_RECIPIENT, organization) == 162);
static_assert(offsetof(FAX_RECIPIENT, voicePhone) == 282);
static_assert(offsetof(FAX_RECIPIENT, email) == 376);
static_assert(offsetof(FAX_RECIPIENT, mailbox) == 496);
static_assert(offsetof(FAX_RECIPIENT, type) == 500);

// A zeroed record.
FAX_RECIPIENT MakeEmptyFaxRecipient() noexcept;

// Copies text into a field of `capacity` units: cut to capacity - 1 units,
// always terminated, the rest of the field zeroed.
void CopyToFaxRecipientField(char16_t* field, size_t capacity, const CKString& text) noexcept;
// The text of a field, up to its terminator or the end of the field.
CKString FaxRecipientFieldText(const char16_t* field, size_t capacity);

// The 504-byte form above, appended to out.
void WriteFaxRecipient(const FAX_RECIPIENT& recipient, ByteBuffer& out);
// Reads one record from bytes; false (record untouched) when fewer than 504
// bytes are given. Text fields are terminated within their field whatever
// the bytes hold.
bool ReadFaxRecipient(const uint8_t* bytes, size_t length, FAX_RECIPIENT& recipient) noexcept;
