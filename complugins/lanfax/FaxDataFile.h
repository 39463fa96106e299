#pragma once
// The fax job data file: the recipients and the cover-sheet note that the
// driver dialog keeps for the job, in the user's "Kovra" folder as
// "kfd%u.fax" (%u the CRC-32 of the printer name's UTF-16LE bytes).
//
// INI file, kept read-only and hidden between writes:
//     [General]           Version=5, Recipients=N
//     [Cover Sheet Note]  Size=<bytes with the terminator, at most 32766>
//                         Text=<the note as a profile structure, UTF-16 with NUL>
//     [Recipients]        Recipient_1 .. Recipient_N = <504-byte FAX_RECIPIENT
//                         record as a profile structure; its type field
//                         holds the index 0-5 of the recipient type>
//
// The file lies in the user's own folder and is read as outside input: a
// version of 4 or lower makes it unusable, the count is capped at the
// phone book's limit (1000) before anything is allocated, a note whose size
// is out of range or does not match the structure is dropped, every text
// is terminated within its field. A new file is created for its owner only
// (0600) and never through a link.

#include <cstdint>
#include <vector>

#include "netio/fax/FaxRecipient.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

namespace faxdata {

inline constexpr int32_t kVersion = 5;
inline constexpr int32_t kMaxRecipients = 1000;
inline constexpr int32_t kMaxNoteBytes = 32766;

struct FaxJobData {
    std::vector<FAX_RECIPIENT> recipients;  // types as value numbers
    CKString note;
};

// "kfd%u.fax" for the printer.
CKString FileNameForPrinter(const CKString& printerName);
// The file in the user's "Kovra" folder, or beside the user's documents
// when the user has no application folder.
CKString PathForPrinter(const CKString& printerName);

// Index 0-5 in the file for a recipient type value number (1 for any
// other), and back (index 1 for an index outside 0-5).
int32_t TypeToIndex(int32_t type) noexcept;
int32_t IndexToType(int32_t index) noexcept;

// Writes the whole file (the folder is made when missing). Recipients are
// written only when `withRecipients`. False when the file cannot be
// written.
bool Write(const CKString& path, const FaxJobData& data, bool withRecipients);

// False when the file is missing or its version is 4 or lower. Records that
// cannot be read, or have an empty name or fax number, are dropped; with
// `commaToHyphen` a comma in a fax number becomes a hyphen.
bool Read(const CKString& path, bool loadNote, bool loadRecipients, bool commaToHyphen, FaxJobData& out);

// The in-memory recipients buffer: a 32-bit count, then the 504-byte
// records, count x 504 + 508 bytes, zero-filled.
ByteBuffer RecipientsBuffer(const std::vector<FAX_RECIPIENT>& recipients);

// After a job: the file is deleted when neither recipients nor notes are
// kept, else the parts not kept are emptied ("Recipients" 0 and its section
// removed; the note "Size" 2 with an empty text). The file stays read-only
// and hidden. Nothing happens when the file is missing.
void ClearUnpersisted(const CKString& path, bool keepRecipients, bool keepNotes);

// The file exists and its recipient count is not 0.
bool HasRecipients(const CKString& path);

// The fax settings of a job as the render side receives them.
struct FaxSettings {
    int32_t coverSheet = 5001;     // kdrv-lanfax-coversheet (334)
    int32_t recipientInfo = 5001;  // kdrv-lanfax-recipientinfo (335)
    int32_t senderInfo = 5001;     // kdrv-lanfax-senderinfo (336)
    int32_t confirmation = 5001;   // confirmation-sheet (337)
    int32_t quality = 5001;        // output-quality (348)
    int32_t speed = 5001;          // send-speed (347)
    CKString prefix;               // kdrv-lanfax-prefix (345)
    CKString chargeNumber;         // charge-number (346)
    bool delayed = false;          // job-hold-until-time (827) present
    // The send time (local), when delayed.
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The 104-byte block, zero-filled: offsets 0, 4, 8 the cover-sheet choices,
// 12 zero, 16 confirmation, 20 quality, 24 speed (32-bit each), 28 the
// delayed byte, 30 the prefix (5 UTF-16 units), 40 the charge number (17),
// 74 the send time (15), texts cut and terminated within their fields. For
// the family that asks for it (`vontaForm`) a comma of the prefix becomes a
// hyphen and the send time is "%2.2d:%2.2d" (hour, minute), else
// "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d" with 0 seconds.
inline constexpr size_t kSettingsBlockSize = 104;
ByteBuffer SettingsBlock(const FaxSettings& settings, bool vontaForm);

}  // namespace faxdata
