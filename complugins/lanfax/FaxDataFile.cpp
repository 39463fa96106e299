/*
 * Keeps a printer's fax note and recipients in an ini file, and lays out recipients and settings
 * as byte buffers. PathForPrinter derives the file's path from the printer name; Write fills the
 * file, Read loads it back, HasRecipients looks at its stored count and ClearUnpersisted empties
 * or deletes it. Write and Read share the section and key names, the numbered recipient keys and
 * the type table, so a change on one side needs its counterpart on the other. RecipientsBuffer and
 * SettingsBlock work in memory and do not touch the file.
 */
#include "complugins/lanfax/FaxDataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/persist/UTF8Ini.h"

namespace faxdata {

namespace {

const CKString kGeneral(u"General");
const CKString kNoteSection(u"Cover Sheet Note");
const CKString kRecipientsSection(u"Recipients");
const CKString kVersionKey(u"Version");
const CKString kRecipientsKey(u"Recipients");
const CKString kSizeKey(u"Size");
const CKString kTextKey(u"Text");

// Write stores a position in this table instead of the type, so reordering the entries would
// change the meaning of files already written.
constexpr int32_t kTypes[] = {FAX_RECIPIENT::kTypePersonalGroup, FAX_RECIPIENT::kTypePersonalEntry,
                              FAX_RECIPIENT::kTypeSharedGroup,   FAX_RECIPIENT::kTypeSharedEntry,
                              FAX_RECIPIENT::kTypeLdapEntry,     FAX_RECIPIENT::kTypeDeviceEntry};

CKString RecipientKey(int32_t number) {
    CKString key;
    key.Format(u"Recipient_%d", number);
    return key;
}

// A new file for its owner only, never made through a link; an existing
// file is left as it is (its replacement keeps its mode).
bool CreatePrivately(const CKString& path) {
    std::string linux;
    if (SimpleFile::ConvertToLinuxPath(path, linux) != 0)
        return false;
    // lstat looks at a link itself, not at its target, so a link in this place is no regular file
    // and is refused.
    struct stat st{};
    if (::lstat(linux.c_str(), &st) == 0)
        return S_ISREG(st.st_mode);
    // O_EXCL makes this fail if something has taken the name since the lstat.
    const int fd = ::open(linux.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Two bytes per unit, low byte first, then a two-byte zero. A note of 3 units gives 8 bytes and an
// empty one 2, the smallest size Read accepts.
ByteBuffer NoteBytes(const CKString& note) {
    ByteBuffer bytes;
    for (char16_t c : note.View()) {
        bytes.appendByte(static_cast<uint8_t>(c & 0xFF));
        bytes.appendByte(static_cast<uint8_t>(c >> 8));
    }
    bytes.appendByte(0);
    bytes.appendByte(0);
    return bytes;
}

}  // namespace

// Splitting the units by hand fixes the byte order, so "AB" goes into the checksum as 41 00 42 00
// on any host. Another way of computing it would no longer find files stored under the present
// names.
CKString FileNameForPrinter(const CKString& printerName) {
    const std::u16string_view name = printerName.View();
    std::string bytes;
    for (char16_t c : name) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    CKString file;
    file.Format(u"kfd%u.fax", Crc32::GetCrc(bytes.data(), bytes.size()));
    return file;
}

CKString PathForPrinter(const CKString& printerName) {
    try {
        const User user(CKString(u"PrinterDriver"));
        // If the application directory fails, the personal folder is used, without the subfolder.
        // A failure there, or in making the user, reaches the outer handler and gives an empty
        // path, which the functions below treat as having no file.
        try {
            return user.GetUserApplicationDirectory() + u"\\Kovra\\" + FileNameForPrinter(printerName);
        } catch (const ExceptionUserFailure&) {
            return user.GetPersonalFolder() + u"\\" + FileNameForPrinter(printerName);
        }
    } catch (const ExceptionUserFailure&) {
        return CKString();
    }
}

// An unknown type becomes 1, the personal entry. IndexToType answers an index out of range with
// the same entry, so a damaged file cannot lead outside the table.
int32_t TypeToIndex(int32_t type) noexcept {
    for (int32_t i = 0; i < 6; ++i)
        if (kTypes[i] == type)
            return i;
    return 1;
}

int32_t IndexToType(int32_t index) noexcept { return kTypes[index >= 0 && index < 6 ? index : 1]; }

bool Write(const CKString& path, const FaxJobData& data, bool withRecipients) {
    if (path.IsEmpty())
        return false;
    const int slash = path.ReverseFind(u'\\');
    if (slash > 0)
        OperatingSystem::CreateDirectoryW(path.Left(slash));
    OperatingSystem os;
    // Write leaves its file read-only and hidden, so the marks of an earlier call have to go
    // before the new values are written.
    if (os.FileExists(path))
        os.SetFileReadonlyHidden(path, false);
    else if (!CreatePrivately(path))
        return false;
    bool ok = UTF8Ini::WritePrivateProfileInt(kGeneral, kVersionKey, kVersion, path);
    CKString note = data.note;
    // Leaves room for the terminator, so the stored size stays within kMaxNoteBytes, above which
    // Read ignores the note.
    if (note.GetLength() > (kMaxNoteBytes - 2) / 2)
        note = note.Left((kMaxNoteBytes - 2) / 2);
    const ByteBuffer text = NoteBytes(note);
    ok = ok && UTF8Ini::WritePrivateProfileInt(kNoteSection, kSizeKey, static_cast<int32_t>(text.size()), path);
    ok = ok && UTF8Ini::WritePrivateProfileStructW(kNoteSection, kTextKey, text, path);
    // When false, recipients and count already in the file stay as they are.
    if (withRecipients) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(data.recipients.size(), kMaxRecipients));
        // Clears the section first, so that a shorter list leaves no old records behind: going
        // from 5 recipients to 2 would otherwise keep Recipient_3 to Recipient_5.
        UTF8Ini::WritePrivateProfileStringW(kRecipientsSection, nullptr, nullptr, path);
        ok = ok && UTF8Ini::WritePrivateProfileInt(kGeneral, kRecipientsKey, count, path);
        for (int32_t i = 0; ok && i < count; ++i) {
            // A copy, because the type is replaced by its table index for storage and the caller's
            // record must keep the real one.
            FAX_RECIPIENT record = data.recipients[static_cast<size_t>(i)];
            record.type = TypeToIndex(record.type);
            ByteBuffer bytes;
            WriteFaxRecipient(record, bytes);
            ok = UTF8Ini::WritePrivateProfileStructW(kRecipientsSection, RecipientKey(i + 1), bytes, path);
        }
    }
    // Runs even after a failed write; `ok` alone tells the caller about the failure.
    os.SetFileReadonlyHidden(path, true);
    return ok;
}

bool Read(const CKString& path, bool loadNote, bool loadRecipients, bool commaToHyphen, FaxJobData& out) {
    // Emptied before any check, so a false return leaves nothing of an earlier call in `out`.
    out.recipients.clear();
    out.note = CKString();
    if (path.IsEmpty() || !OperatingSystem().FileExists(path))
        return false;
    // A missing version reads as -1 and is refused like the old ones; 5 is the lowest accepted.
    if (UTF8Ini::GetPrivateProfileIntW(kGeneral, kVersionKey, -1, path) <= 4)
        return false;
    if (loadNote) {
        const int32_t size = UTF8Ini::GetPrivateProfileIntW(kNoteSection, kSizeKey, 0, path);
        ByteBuffer text;
        // A size or text that does not fit leaves the note empty without failing the call. The
        // range test has to precede the cast, which would turn a negative size into a huge one.
        if (size >= 2 && size <= kMaxNoteBytes && size % 2 == 0 &&
            UTF8Ini::GetPrivateProfileStructW(kNoteSection, kTextKey, text, static_cast<uint32_t>(size), path) &&
            text.size() == static_cast<size_t>(size)) {
            std::u16string note;
            for (size_t i = 0; i + 1 < text.size(); i += 2) {
                const char16_t c = static_cast<char16_t>(text.data()[i] | text.data()[i + 1] << 8);
                if (c == u'\0')
                    break;
                note.push_back(c);
            }
            out.note = CKString(note);
        }
    }
    if (!loadRecipients)
        return true;
    // Bounds both the reserve and the loop, whatever number the file holds: -3 becomes 0.
    const int32_t count =
        std::clamp(UTF8Ini::GetPrivateProfileIntW(kGeneral, kRecipientsKey, 0, path), 0, kMaxRecipients);
    out.recipients.reserve(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        ByteBuffer bytes;
        // A record that cannot be read, or lacks a name or number, is skipped and the later ones
        // are still loaded. The result can therefore be shorter than the stored count.
        if (!UTF8Ini::GetPrivateProfileStructW(kRecipientsSection, RecipientKey(i), bytes,
                                               static_cast<uint32_t>(FAX_RECIPIENT::kRecordSize), path))
            continue;
        FAX_RECIPIENT record = MakeEmptyFaxRecipient();
        if (!ReadFaxRecipient(bytes.data(), bytes.size(), record) || record.name[0] == u'\0' ||
            record.faxNumber[0] == u'\0')
            continue;
        if (commaToHyphen)
            std::replace(std::begin(record.faxNumber), std::end(record.faxNumber), u',', u'-');
        record.type = IndexToType(record.type);
        out.recipients.push_back(record);
    }
    return true;
}

ByteBuffer RecipientsBuffer(const std::vector<FAX_RECIPIENT>& recipients) {
    ByteBuffer buffer;
    buffer.appendDword(static_cast<uint32_t>(recipients.size()));
    for (const FAX_RECIPIENT& r : recipients)
        WriteFaxRecipient(r, buffer);
    // Zero-fills up to 508 bytes beyond the space of the records, the leading count included. An
    // empty list gives the 4-byte count and 504 zero bytes.
    while (buffer.size() < recipients.size() * FAX_RECIPIENT::kRecordSize + 508)
        buffer.appendByte(0);
    return buffer;
}

void ClearUnpersisted(const CKString& path, bool keepRecipients, bool keepNotes) {
    OperatingSystem os;
    if (path.IsEmpty() || !os.FileExists(path))
        return;
    os.SetFileReadonlyHidden(path, false);
    if (!keepRecipients && !keepNotes) {
        OperatingSystem::DeleteFileW(path);
        return;
    }
    // With the count at 0, HasRecipients answers false and Read loads no record.
    if (!keepRecipients) {
        UTF8Ini::WritePrivateProfileInt(kGeneral, kRecipientsKey, 0, path);
        UTF8Ini::WritePrivateProfileStringW(kRecipientsSection, nullptr, nullptr, path);
    }
    if (!keepNotes) {
        // 2 is the length of the lone terminator that NoteBytes makes from an empty text; size and
        // text must agree or Read rejects them.
        UTF8Ini::WritePrivateProfileInt(kNoteSection, kSizeKey, 2, path);
        UTF8Ini::WritePrivateProfileStructW(kNoteSection, kTextKey, NoteBytes(CKString()), path);
    }
    os.SetFileReadonlyHidden(path, true);
}

// Goes by the stored count alone, without checking the version or opening a record.
bool HasRecipients(const CKString& path) {
    return !path.IsEmpty() && OperatingSystem().FileExists(path) &&
           UTF8Ini::GetPrivateProfileIntW(kGeneral, kRecipientsKey, 0, path) != 0;
}

ByteBuffer SettingsBlock(const FaxSettings& settings, bool vontaForm) {
    std::vector<uint8_t> block(kSettingsBlockSize, 0);
    // Shifting the unsigned value gives the low byte first and keeps a negative number's bit
    // pattern: -1 becomes FF FF FF FF.
    auto put32 = [&](size_t offset, int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i)
            block[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto putText = [&](size_t offset, size_t units, std::u16string_view text) {
        // Keeps the last unit free, so the block's zero fill ends the text. A prefix 5 units wide
        // holds 4 characters.
        const size_t n = std::min(text.size(), units - 1);
        for (size_t i = 0; i < n; ++i) {
            block[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            block[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    };
    put32(0, settings.coverSheet);
    put32(4, settings.recipientInfo);
    put32(8, settings.senderInfo);
    put32(16, settings.confirmation);
    put32(20, settings.quality);
    put32(24, settings.speed);
    block[28] = settings.delayed ? 1 : 0;
    std::u16string prefix(settings.prefix.View());
    // Turns a prefix such as "9,1" into "9-1", in the local copy only.
    if (vontaForm)
        std::replace(prefix.begin(), prefix.end(), u',', u'-');
    putText(30, 5, prefix);
    putText(40, 17, settings.chargeNumber.View());
    if (settings.delayed) {
        CKString stamp;
        // Hour 9 and minute 5 give "09:05" here. The other form has 4 + 5 * 2 = 14 digits with
        // seconds fixed at 00, which just fits the 15 units with its terminator.
        if (vontaForm)
            stamp.Format(u"%2.2d:%2.2d", settings.hour, settings.minute);
        else
            stamp.Format(u"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", settings.year, settings.month, settings.day,
                         settings.hour, settings.minute, 0);
        putText(74, 15, stamp.View());
    }
    return ByteBuffer(block.data(), block.size());
}

}  // namespace faxdata
