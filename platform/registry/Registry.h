#pragma once
// The registry: hives, keys and typed values behind a handle API that answers
// with the platform's error codes.
//
// Storage. SQLite databases in WAL mode below the Kovra root (see
// platform/paths/Paths.h). The machine's store, "registry.db", holds
// HKEY_LOCAL_MACHINE, the root of HKEY_USERS, .DEFAULT and the keys opened up
// to everyone; it is readable by every user (mode 0644, its log kept for
// readers who may not make it) and written only by its owner (uid 0, or the
// user whose own root it is), whom everybody else opens it read-only for.
// Each user's part (the hive HKEY_USERS\<SID> and the keys the user makes
// below an opened-up key) is in a store of that user's own,
// "users/<SID>/registry.db", made on first need: the folder "users" lets
// every user add a folder but list or remove nobody else's (mode 1733), the
// user's folder and store are readable by that user only; a folder or store
// there that somebody else owns, or that others may write, is refused
// (ERROR_ACCESS_DENIED). uid 0 acting for a user makes them and hands them to
// the user. A hive an earlier version kept in the machine's store stays
// there. Every change is one transaction, so several threads and processes
// may read and write at once and a crashed process loses nothing it had
// committed. A machine's store that can't be read as a registry store
// (damaged, or some other file) answers ERROR_REGISTRY_CORRUPT (or
// ERROR_BADDB for a foreign database) to every call and is left exactly as
// it is.
//
// Hives. HKEY_LOCAL_MACHINE and HKEY_USERS are the roots. HKEY_CURRENT_USER
// is HKEY_USERS\<SID of the thread's uid> (platform/win/Identity.h), made on
// first use; HKEY_CLASSES_ROOT is HKEY_CURRENT_USER\Software\Classes.
// HKEY_USERS\.DEFAULT exists from the start.
//
// Names. Key and value names compare without regard to case and keep the
// case they were created with. Key names are at most 255 characters and
// contain no backslash (the path separator); a path may end with one
// backslash but neither begin with one nor hold an empty component. The
// empty value name is the key's default value.
//
// Order. Subkeys enumerate in case-insensitive name order, values in the
// order they were first set (overwriting keeps the place). Indexes are
// stable while nobody changes the key.
//
// Values. The data is kept as the bytes the caller gave, with the caller's
// type; the helpers below write and read the platform's layouts (strings
// UTF-16LE with their terminator, numbers little-endian).
//
// Access. A handle carries the rights it was opened with; an operation
// beyond them answers ERROR_ACCESS_DENIED. Opening asks the key's own rules:
// machine keys (HKLM, HKEY_USERS, .DEFAULT) are readable by everyone and
// writable by uid 0 only; a user's hive is readable and writable by that
// user and uid 0 and by nobody else. A key can be opened up so that every
// user (and a low-integrity thread) may write it (RegSetKeyWritableByEveryone).
// Such a key works like a sticky folder: a key created below it belongs to
// its creator and, with everything created below that, is readable and
// writable by that user only (at any integrity level) and by uid 0 (which
// may delete it); opening the shared key up again does not open them. A key
// named for a user ("S-1-22-1-<uid>") below it is made by that user or by
// uid 0 only. A
// low-integrity thread writes only the opened-up keys and its user's own
// keys below them. As on the platform, RegDeleteKey of a key that still has subkeys
// answers ERROR_ACCESS_DENIED.
//
// A handle to a key that was deleted (by anyone) answers ERROR_KEY_DELETED.
// Handles are process-wide and may be used from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinError.h"

namespace plat {

enum class HKEY : uintptr_t {};

inline constexpr HKEY HKEY_CLASSES_ROOT = HKEY(0x80000000u);
inline constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001u);
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(0x80000002u);
inline constexpr HKEY HKEY_USERS = HKEY(0x80000003u);
inline constexpr HKEY kNullKey = HKEY(0);

inline constexpr bool IsPredefinedKey(HKEY key) noexcept {
    return static_cast<uintptr_t>(key) >= 0x80000000u && static_cast<uintptr_t>(key) <= 0x80000003u;
}

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_LINK = 6;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// Access rights.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t DELETE = 0x00010000;
inline constexpr uint32_t READ_CONTROL = 0x00020000;
inline constexpr uint32_t WRITE_DAC = 0x00040000;
inline constexpr uint32_t WRITE_OWNER = 0x00080000;
inline constexpr uint32_t SYNCHRONIZE = 0x00100000;
inline constexpr uint32_t MAXIMUM_ALLOWED = 0x02000000;
inline constexpr uint32_t GENERIC_ALL = 0x10000000;
inline constexpr uint32_t GENERIC_EXECUTE = 0x20000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr uint32_t GENERIC_READ = 0x80000000;
inline constexpr uint32_t KEY_READ = 0x00020019;
inline constexpr uint32_t KEY_EXECUTE = KEY_READ;
inline constexpr uint32_t KEY_WRITE = 0x00020006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyEx options and dispositions. Volatile keys are kept like
// others.
inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_OPTION_VOLATILE = 1;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Limits (in UTF-16 code units and bytes).
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxValueDataSize = 64u * 1024 * 1024;
// Keys nest at most this many levels below their hive root (HKEY_LOCAL_MACHINE
// or HKEY_USERS), as on the platform; creating a deeper key answers
// ERROR_INVALID_PARAMETER.
inline constexpr size_t kMaxKeyDepth = 512;

// A key path or value name argument: a string, a view, a pointer or null
// (null and empty mean the same).
class RegName {
public:
    RegName(std::nullptr_t) noexcept {}
    RegName(const char16_t* text) noexcept : m_view(text ? std::u16string_view(text) : std::u16string_view()) {}
    RegName(const std::u16string& text) noexcept : m_view(text) {}
    RegName(std::u16string_view text) noexcept : m_view(text) {}
    std::u16string_view view() const noexcept { return m_view; }

private:
    std::u16string_view m_view;
};

// Creates the key (and its missing parents) or opens it when it exists; the
// new handle gets access. Creating a key directly below parent needs
// KEY_CREATE_SUB_KEY on that handle; deeper down (and below a predefined
// key) the keys' own rules decide.
uint32_t RegCreateKeyEx(HKEY parent, RegName subKey, uint32_t options, uint32_t access, HKEY* result,
                        uint32_t* disposition = nullptr);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. An
// empty sub-key opens the parent's key again with the given access.
uint32_t RegOpenKeyEx(HKEY parent, RegName subKey, uint32_t options, uint32_t access, HKEY* result);
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE. Closing a predefined key does
// nothing.
uint32_t RegCloseKey(HKEY key);

// A number that stays the same while nothing this thread's registry reads
// (the spooler's data included) answer can have changed: it changes with
// every write committed by any process (the thread's own included), with a
// store attached or detached, with the thread's identity, and at least once
// a second. 0 when no change can be watched (keep nothing then). What a
// thread computed from its reads under one stamp may be answered again
// while RegChangeStamp() still returns it; stamps are never reused within
// a process.
uint64_t RegChangeStamp() noexcept;
// A count that changes whenever this thread's own work changes what
// RegChangeStamp() answers it: a write the thread committed, its caches
// dropped, a store attached or detached, the store reset or switched. One
// operation may take the stamp once as it begins and answer its later
// steps' reads from what was read under it while this count and the
// thread's identity stay as they were then: another process's or
// thread's write since is ordered after the operation, and the next
// operation's stamp shows it.
uint64_t RegThreadChangeCount() noexcept;

// What this thread read of the registry while a RegReadRecorder for it
// lived: the values it read (by key and name, found or missing) and the
// keys whose every value it listed, enumerated or asked the information
// of. An answer computed from those reads alone may be given again while
// RegReadsHold(reads) on the same thread: no write committed by another
// thread or process since the recording began, no key created, deleted,
// renamed or opened up, the same identity, the caches not started anew
// (which they do at least once a second), and no write of this thread to
// any of the values read (this thread's writes to other values keep it).
// Finer than RegChangeStamp for work that reads a few values that this
// thread's own writes to other values do not touch.
struct RegReads {
    std::vector<std::string> values;  // key id and case-folded name, as kept internally
    std::vector<int64_t> keys;
    uint64_t m_epoch = 0;  // 0: nothing may be kept
    size_t m_writes = 0;
};
// Records this thread's reads into `into` (cleared first) while it lives;
// recorders nest, each one gets every read.
class RegReadRecorder {
public:
    explicit RegReadRecorder(RegReads& into) noexcept;
    ~RegReadRecorder();
    RegReadRecorder(const RegReadRecorder&) = delete;
    RegReadRecorder& operator=(const RegReadRecorder&) = delete;

private:
    RegReads& m_into;
    bool m_recording = false;
};
bool RegReadsHold(const RegReads& reads) noexcept;

// The platform's call: with data null, *size receives the size; a buffer too
// small gives ERROR_MORE_DATA with *size set to the size needed. Needs
// KEY_QUERY_VALUE. A missing value is ERROR_FILE_NOT_FOUND.
uint32_t RegQueryValueEx(HKEY key, RegName valueName, uint32_t* type, uint8_t* data, uint32_t* size);
// The same into a vector (either pointer may be null).
uint32_t RegQueryValue(HKEY key, RegName valueName, uint32_t* type, std::vector<uint8_t>* data);
// Needs KEY_SET_VALUE. A value set again keeps the name it was created with.
uint32_t RegSetValueEx(HKEY key, RegName valueName, uint32_t type, const uint8_t* data, uint32_t size);
uint32_t RegDeleteValue(HKEY key, RegName valueName);
// Renames a value in one step, keeping its data and its place. Needs
// KEY_SET_VALUE. ERROR_FILE_NOT_FOUND when the old name does not exist,
// ERROR_ALREADY_EXISTS when the new one names another value.
uint32_t RegRenameValue(HKEY key, RegName oldName, RegName newName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED while it has).
// An empty sub-key deletes the handle's own key. Hive roots can't be
// deleted. The handle must have been opened with some write right (for a
// predefined key, the keys' own rules decide).
uint32_t RegDeleteKey(HKEY key, RegName subKey);
// Deletes the sub-key with everything below it; with an empty sub-key,
// every subkey and value of the key itself (the key stays). Every key in
// the tree must be writable for the caller.
uint32_t RegDeleteTree(HKEY key, RegName subKey);
// Gives the sub-key (empty: the key itself) a new name (one component).
// ERROR_ALREADY_EXISTS when a sibling has that name.
uint32_t RegRenameKey(HKEY key, RegName subKey, RegName newName);

// Subkey number index (needs KEY_ENUMERATE_SUB_KEYS); ERROR_NO_MORE_ITEMS
// past the end.
uint32_t RegEnumKeyEx(HKEY key, uint32_t index, std::u16string* name);
// Value number index (needs KEY_QUERY_VALUE); any out pointer may be null.
uint32_t RegEnumValue(HKEY key, uint32_t index, std::u16string* name, uint32_t* type, std::vector<uint8_t>* data);
// Every subkey or value name at once, in enumeration order.
uint32_t RegEnumKeyNames(HKEY key, std::vector<std::u16string>& names);
uint32_t RegEnumValueNames(HKEY key, std::vector<std::u16string>& names);

struct RegKeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLength = 0;    // characters, without terminator
    uint32_t values = 0;
    uint32_t maxValueNameLength = 0;  // characters, without terminator
    uint32_t maxValueDataSize = 0;    // bytes
    uint64_t lastWriteTime = 0;       // FILETIME: 100 ns since 1601-01-01 UTC
};
// Needs KEY_QUERY_VALUE.
uint32_t RegQueryInfoKey(HKEY key, RegKeyInfo& info);

// Opens the key (and the keys created below it later, and those below it
// now) for writing by every user and by low-integrity threads, or closes it
// again. The handle needs WRITE_DAC and the caller must be allowed to write
// the key.
uint32_t RegSetKeyWritableByEveryone(HKEY key, bool writable);
uint32_t RegIsKeyWritableByEveryone(HKEY key, bool& writable);

// The key's full path, e.g. "HKEY_LOCAL_MACHINE\Software\Kovra" (for
// messages; HKEY_CURRENT_USER keys show as HKEY_USERS\<SID>\...). Never a
// cut path: a chain deeper than any key may be answers
// ERROR_FILENAME_EXCED_RANGE.
uint32_t RegGetKeyPath(HKEY key, std::u16string& path);
// Every change is already durable when its call returns.
uint32_t RegFlushKey(HKEY key);

// Value layouts of the platform.
std::vector<uint8_t> RegEncodeString(std::u16string_view text);  // UTF-16LE + terminator
std::vector<uint8_t> RegEncodeMultiString(const std::vector<std::u16string>& texts);
std::vector<uint8_t> RegEncodeDword(uint32_t value);
std::vector<uint8_t> RegEncodeQword(uint64_t value);
// Tolerant like the platform's readers: text stops at the first terminator
// or the end of the data (an odd last byte is ignored).
std::u16string RegDecodeString(const uint8_t* data, size_t size);
// The strings up to the empty one that ends the list (or the end of data).
std::vector<std::u16string> RegDecodeMultiString(const uint8_t* data, size_t size);
// False unless size is exactly 4 (8).
bool RegDecodeDword(const uint8_t* data, size_t size, uint32_t& value);
bool RegDecodeQword(const uint8_t* data, size_t size, uint64_t& value);

// The machine's store file for the current Kovra root.
std::string GetRegistryStorePath();
// The uids that have a store of their own below the Kovra root, as far as
// the calling process may list them (uid 0 every one; others, whom the
// users' folder lets list nobody, none), in ascending order.
std::vector<uint32_t> ListUserStoreUids();
// Forgets the open store and every open handle; the next call opens the
// store of the Kovra root as it is then. For tests that switch roots.
void ResetRegistryForTests();

}  // namespace plat
