#pragma once
// The phone-book engine "pbkstore": the records, handle blocks and the 22
// entry points that the phone book (PhonebookDB) binds at run time. The
// engine owns the phone-book file format (docs/formats.md, "Phone books").
//
// Two sets of eleven entry points: the "W" set works on books of the current
// format with UTF-16 texts (WPBE, WFILTER, the 332-byte handle block), the
// other on books of the older format with 8-bit texts in the ANSI code page
// (PBE, FILTER, the 180-byte handle block). Each opens a book of either
// format and tells which it found in the block's Unicode flag; the caller
// switches sets when the flag does not match.
//
// Every call answers its error code through its last argument: 0 success,
// 16 the book is full (1000 records), 18 an entry or group of that name
// exists already; others are kPbError* below.
//
// The handle block's file-handle field holds the descriptor of the open
// book. The engine keeps no state of its own between calls: each call reads
// the book through that descriptor (a parsed copy is cached while the file
// is unchanged) and each change writes a temporary file beside the book,
// renames it over the book and moves the new file onto the same descriptor.
// A caller may close the descriptor itself.
//
// Records hold two addresses (the extra-field buffers and the member ids);
// every other field keeps the offset the phone book relies on, each pointer
// takes 8 bytes, and no file holds a record's memory image.

#include <cstddef>
#include <cstdint>

namespace pbk {

inline constexpr int32_t kPbOk = 0;
inline constexpr int32_t kPbErrorFileNotFound = 2;
inline constexpr int32_t kPbErrorAccessDenied = 5;
inline constexpr int32_t kPbErrorInvalidHandle = 6;
inline constexpr int32_t kPbErrorDamaged = 13;
inline constexpr int32_t kPbErrorFull = 16;
inline constexpr int32_t kPbErrorNotFound = 17;
inline constexpr int32_t kPbErrorDuplicate = 18;
inline constexpr int32_t kPbErrorWrite = 29;
inline constexpr int32_t kPbErrorFileExists = 80;
inline constexpr int32_t kPbErrorInvalidParameter = 87;

inline constexpr uint16_t kKindUnicode = 0x5347;
inline constexpr uint16_t kKindAnsi = 0xBB1A;
inline constexpr int32_t kMaxRecords = 1000;
inline constexpr int32_t kExtraFieldCount = 5;
inline constexpr size_t kNameLength = 32;
inline constexpr size_t kFaxLength = 47;
inline constexpr size_t kExtraLength = 60;
inline constexpr size_t kFilterLength = 32;
inline constexpr uint8_t kTypeEntry = 1;
inline constexpr uint8_t kTypeGroup = 2;

}  // namespace pbk

extern "C" {

// One entry or group of a current-format book.
struct WPBE {
    int16_t id;
    uint16_t memberCount;
    uint16_t unused;
    uint8_t type;  // 1 entry, 2 group
    uint8_t pad;
    char16_t name[pbk::kNameLength];
    char16_t faxNumber[pbk::kFaxLength];
    char16_t pad2;
    char16_t** extraFields;  // count from the handle block, each 60 units
    int16_t* memberIds;      // 1000 ids
};

// One entry or group of an older-format book (texts in the ANSI code page).
struct PBE {
    int16_t id;
    uint16_t memberCount;
    uint16_t unused;
    uint8_t type;
    uint8_t pad;
    char name[pbk::kNameLength];
    char faxNumber[pbk::kFaxLength];
    char pad2;
    char** extraFields;
    int16_t* memberIds;
};

struct WFILTER {
    char16_t pattern[pbk::kFilterLength];
};

struct FILTER {
    char pattern[pbk::kFilterLength];
};

// The handle blocks. Fields the phone book reads or clears are named; the
// engine keeps the open mode (1 read-only) in `mode`.
struct PBK_HANDLE_W {
    uint16_t kind;            // 0x5347 while a book is open
    uint16_t reserved2;
    uint16_t mode;            // cleared on create and close
    uint16_t reserved6;       // cleared on create
    uint16_t extraFieldCount; // cleared on create and close
    uint8_t reserved10[302];
    int32_t fileHandle;       // descriptor of the open book, -1 when none
    uint16_t reserved316;
    uint16_t reserved318;
    uint32_t reserved320;
    uint16_t reserved324;
    uint16_t reserved326;
    uint32_t isUnicode;       // non-zero: the open book is a current-format book
};

struct PBK_HANDLE_A {
    uint16_t kind;            // 0xBB1A while a book is open
    uint16_t reserved2;
    uint16_t mode;
    uint16_t reserved6;
    uint16_t extraFieldCount;
    uint8_t reserved10[150];
    int32_t fileHandle;
    uint16_t reserved164;
    uint16_t reserved166;
    uint32_t reserved168;
    uint16_t reserved172;
    uint16_t reserved174;
    uint32_t isUnicode;
};

static_assert(sizeof(WPBE) == 184 && offsetof(WPBE, type) == 6 && offsetof(WPBE, name) == 8 &&
              offsetof(WPBE, faxNumber) == 72 && offsetof(WPBE, extraFields) == 168 &&
              offsetof(WPBE, memberIds) == 176);
static_assert(sizeof(PBE) == 104 && offsetof(PBE, type) == 6 && offsetof(PBE, name) == 8 &&
              offsetof(PBE, faxNumber) == 40 && offsetof(PBE, extraFields) == 88 && offsetof(PBE, memberIds) == 96);
static_assert(sizeof(WFILTER) == 64 && sizeof(FILTER) == 32);
static_assert(sizeof(PBK_HANDLE_W) == 332 && offsetof(PBK_HANDLE_W, mode) == 4 &&
              offsetof(PBK_HANDLE_W, extraFieldCount) == 8 && offsetof(PBK_HANDLE_W, fileHandle) == 312 &&
              offsetof(PBK_HANDLE_W, reserved316) == 316 && offsetof(PBK_HANDLE_W, reserved320) == 320 &&
              offsetof(PBK_HANDLE_W, reserved324) == 324 && offsetof(PBK_HANDLE_W, isUnicode) == 328);
static_assert(sizeof(PBK_HANDLE_A) == 180 && offsetof(PBK_HANDLE_A, extraFieldCount) == 8 &&
              offsetof(PBK_HANDLE_A, fileHandle) == 160 && offsetof(PBK_HANDLE_A, reserved164) == 164 &&
              offsetof(PBK_HANDLE_A, reserved168) == 168 && offsetof(PBK_HANDLE_A, reserved172) == 172 &&
              offsetof(PBK_HANDLE_A, isUnicode) == 176);

// Entry points of the current-format set. Paths are Linux paths (the phone
// book maps Windows-form paths first): UTF-16 here, the ANSI code page in
// the other set. Create refuses a path where a file exists (80). Results:
// non-zero on success.
int32_t WPbCreatePhonebook(PBK_HANDLE_W* handle, const char16_t* path, int32_t* error);
int32_t WPbOpenPhonebook(PBK_HANDLE_W* handle, const char16_t* path, int32_t mode, int32_t* error);
void WPbFreePBE(WPBE* record);
int32_t WPbFindFirstOrNext(PBK_HANDLE_W* handle, WPBE* record, int32_t* position, int32_t* error);
int32_t WPbFindFirstOrNext2(PBK_HANDLE_W* handle, WPBE* record, const WFILTER* filters, int32_t* position,
                            int32_t* done);
int32_t WPbAddEntry(PBK_HANDLE_W* handle, WPBE* record, int32_t* error);
int32_t WPbGetEntry(PBK_HANDLE_W* handle, WPBE* record, const char16_t* name, const char16_t* faxNumber, int16_t id,
                    int32_t* error);
int32_t WPbAddToGroup(PBK_HANDLE_W* handle, int16_t groupId, int16_t entryId, int32_t* error);
int32_t WPbModifyEntry(PBK_HANDLE_W* handle, int16_t id, WPBE* record, int32_t* error);
int32_t WPbRemoveEntry(PBK_HANDLE_W* handle, int16_t id, int32_t* error);
int32_t WPbRemoveFromGroup(PBK_HANDLE_W* handle, int16_t groupId, int16_t entryId, int32_t* error);

// The older-format set.
int32_t PbCreatePhonebook(PBK_HANDLE_A* handle, const char* path, int32_t* error);
int32_t PbOpenPhonebook(PBK_HANDLE_A* handle, const char* path, int32_t mode, int32_t* error);
void PbFreePBE(PBE* record);
int32_t PbFindFirstOrNext(PBK_HANDLE_A* handle, PBE* record, int32_t* position, int32_t* error);
int32_t PbFindFirstOrNext2(PBK_HANDLE_A* handle, PBE* record, const FILTER* filters, int32_t* position,
                           int32_t* done);
int32_t PbAddEntry(PBK_HANDLE_A* handle, PBE* record, int32_t* error);
int32_t PbGetEntry(PBK_HANDLE_A* handle, PBE* record, const char* name, const char* faxNumber, int16_t id,
                   int32_t* error);
int32_t PbAddToGroup(PBK_HANDLE_A* handle, int16_t groupId, int16_t entryId, int32_t* error);
int32_t PbModifyEntry(PBK_HANDLE_A* handle, int16_t id, PBE* record, int32_t* error);
int32_t PbRemoveEntry(PBK_HANDLE_A* handle, int16_t id, int32_t* error);
int32_t PbRemoveFromGroup(PBK_HANDLE_A* handle, int16_t groupId, int16_t entryId, int32_t* error);

// Parses a whole book file held in memory (for the fuzz targets and tests):
// 0 when it is a sound book, else kPbErrorDamaged. *isUnicode tells the
// format found.
int32_t PbkCheckBookBytes(const uint8_t* bytes, size_t length, int32_t* isUnicode);

}  // extern "C"
