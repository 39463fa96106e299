// The second-level devmode merge cache: an index of entries in the user's
// registry, the devmodes in one slot file per user and printer.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "complugins/KDevmode.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/MiscRoutines.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

constexpr const char16_t* kSource = u"complugins\\kovraui\\devmodemergecache";
constexpr const char16_t* kWriteNote =
    u"Note: Registry and file APIs may fail due to contention from other processes. This NOT an error or failure. "
    u"The driver will automatically recover. Error: %s";
constexpr const char16_t* kReadNote =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. If the "
    u"read from cache fails, the driver has to instantiate a DataModel, but it can always completely recover.";
constexpr const char16_t* kPruneNote =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. The "
    u"driver will automatically recover.";
constexpr const char16_t* kCreated = u"Created";
constexpr const char16_t* kLast = u"Last";
constexpr const char16_t* kHits = u"Hits";
// Stands for "no usable slot". It lies above the slot range, so each `index < kMaximumSlots` test
// turns it away. Written as a slot value it becomes I4294967295, whose ten digits ParseNumber
// still accepts.
constexpr uint32_t kNoSlot = 0xFFFFFFFF;

// Zero means that no test time is set, and Now() then reads the real clock.
std::atomic<uint32_t> g_testNow{0};
std::atomic<bool> g_testReadOnly{false};

void Report(const std::exception& e, const char16_t* function, const CKString& note) {
    KovraException::DisplayExceptionMessage(false, true, &e, CKString(kSource), 0, CKString(function),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), note);
}

// Record fields are little-endian whatever the host's byte order, and reading by bytes needs no
// alignment: 78 56 34 12 gives 0x12345678.
uint32_t ReadDword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void WriteDword(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Parses exactly one unsigned number of the given base from text[begin, end).
bool ParseNumber(const CKString& text, int begin, int end, int base, uint32_t& out) {
    // Ten digits are enough for 4294967295, the largest decimal value, and an empty range is no
    // number. The limit also keeps the 64-bit sum far from overflow.
    if (begin >= end || end - begin > 10)
        return false;
    uint64_t value = 0;
    for (int i = begin; i < end; ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        if (digit < 0)
            return false;
        value = value * uint64_t(base) + uint64_t(digit);
        // Checked after each digit, so "4294967296" fails here. `out` is written on success alone;
        // a caller's earlier value survives a failure.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    out = uint32_t(value);
    return true;
}

// Text that isn't a plain decimal number reads as 0. PruneCache then takes the entry for one
// created or last used at the very start of the clock, so it is among the first to go.
uint32_t ReadDecimalText(const RegistryKey& key, const char16_t* name) {
    uint32_t value = 0;
    const CKString text = key.GetStringValue(CKString(name));
    return ParseNumber(text, 0, text.GetLength(), 10, value) ? value : 0;
}

}  // namespace

void DevmodeMergeCache::SetTimeForTests(uint32_t now) noexcept { g_testNow = now; }
void DevmodeMergeCache::SetReadOnlyForTests(bool readOnly) noexcept { g_testReadOnly = readOnly; }

uint32_t DevmodeMergeCache::Now() noexcept {
    const uint32_t fixed = g_testNow.load();
    return fixed ? fixed : uint32_t(std::time(nullptr));
}

// Any one of these conditions is enough to forbid writing. The constructor stores the answer for
// the object's lifetime; ClearCache asks again, because the thread that calls it may have other
// rights by then.
bool DevmodeMergeCache::IsReadOnlyThread() {
    return g_testReadOnly.load() || OperatingSystem::IsIeProtectedModeProcess() || OperatingSystem::IsThreadWithLowPermissions() ||
           !RegistryKey::DoesThreadHavePermissiontoWriteToHkcu();
}

// Never lets a std::exception out: a failure is reported and leaves an object that finds and
// stores nothing, or one that merely wasn't validated. The read-only flag has to be set before
// Validate, since ClearCache depends on it.
DevmodeMergeCache::DevmodeMergeCache(PrinterHandle printer) : m_hPrinter(printer) {
    try {
        m_bProtectedMode = OperatingSystem::IsIeProtectedModeProcess();
        m_bReadOnly = IsReadOnlyThread();
        Printer::GetPrinterName(printer, m_csPrinterName);
        m_csPrinterKey = KovraUtilities::ConvertPrinterNameToRegistryKey(m_csPrinterName, printer);
        // Without a registry key m_csEntriesKey stays empty. ClearCache, the lookup and the write
        // each test for that and give up.
        if (!User::GetCurrentUsersRegKeyForDevmodeMergeCache(printer, m_csPrinterName, m_hRoot, m_csSubKey))
            return;
        m_csEntriesKey = m_csSubKey + u"\\" + User::GetDevmodeMergeCacheEntriesRegSubKeyName();
        // Runs after m_csEntriesKey is set: ClearCache does nothing while that is empty, and
        // outdated entries would stay.
        if (!m_bReadOnly)
            Validate();
    } catch (const std::exception& e) {
        Report(e, u"DevmodeMergeCache::DevmodeMergeCache", CKString(kPruneNote));
    }
}

DevmodeMergeCache::~DevmodeMergeCache() = default;

void DevmodeMergeCache::Validate() {
    m_bInvalidated = devmodecache::CompareAndStoreFingerprints(m_hPrinter, m_hRoot, m_csSubKey,
                                                               CKString(u"DevSettingsHash"),
                                                               CKString(u"DriverInstallTimeLo"));
    // Entries merged under the old device settings or driver would come back
    // as if current: they go now.
    if (m_bInvalidated)
        ClearCache();
}

// More than a query: a set flag is consumed and the entries are deleted in the same call. A
// read-only object returns before it touches the flag, so the flag stays for a process that can
// act on it.
bool DevmodeMergeCache::IsDirty() {
    if (m_bReadOnly)
        return false;
    if (!devmodecache::TestAndClearDirtyFlag(m_hPrinter, m_csPrinterName,
                                             CKString(devmodecache::kSecondLevelDirtyFlag)))
        return false;
    ClearCache();
    return true;
}

// Deletes the registry entries only. The slot file keeps its bytes, but a lookup starts from an
// entry, so records without one are no longer reached and their slots count as free.
void DevmodeMergeCache::ClearCache() {
    if (m_bReadOnly || IsReadOnlyThread() || m_csEntriesKey.IsEmpty())
        return;
    RegistryKey key;
    if (RegistryKey::OpenRegistryKey(key, m_hRoot, m_csSubKey, plat::KEY_ALL_ACCESS))
        key.DeleteKeyAndSubkeys(User::GetDevmodeMergeCacheEntriesRegSubKeyName());
}

// A zero first hash is replaced by the second, so the entry can still be found by its first part:
// (0, 0x1A2B) gives "1A2B-1A2B", while (0x10, 0x1A2B) gives "10-1A2B".
CKString DevmodeMergeCache::FormatEntryName(uint32_t first, uint32_t second) {
    return KovraUtilities::formatString(u"%X-%X", first ? first : second, second);
}

// Both halves must be present and be hexadecimal, so "-5" and "5-" fail. On failure `first` may
// already have been changed; use the outputs only after true.
bool DevmodeMergeCache::ParseEntryName(const CKString& name, uint32_t& first, uint32_t& second) {
    const int dash = name.Find(u'-');
    return dash > 0 && ParseNumber(name, 0, dash, 16, first) &&
           ParseNumber(name, dash + 1, name.GetLength(), 16, second);
}

// The index is decimal, the hash and time hexadecimal: slot 3, hash 0xBEEF and time 0x65000000
// give "I00000003_C0000beef_T65000000". ParseSlotValue has to follow any change made here.
CKString DevmodeMergeCache::FormatSlotValue(uint32_t index, uint32_t hash, uint32_t time) {
    return KovraUtilities::formatString(u"I%08u_C%08x_T%08x", index, hash, time);
}

// Reverses FormatSlotValue by the positions of the two markers. In "I00000003_C0000beef_T65000000"
// they are at 9 and 19, so the index is read from 1 to 9, the hash from 11 to 19 and the time from
// 21 to the end. The outputs count only when the result is true.
bool DevmodeMergeCache::ParseSlotValue(const CKString& text, uint32_t& index, uint32_t& hash, uint32_t& time) {
    const int c = text.Find(u"_C");
    const int t = text.Find(u"_T");
    return text.GetLength() > 1 && text[0] == u'I' && c > 1 && t > c + 2 &&
           ParseNumber(text, 1, c, 10, index) && ParseNumber(text, c + 2, t, 16, hash) &&
           ParseNumber(text, t + 2, text.GetLength(), 16, time);
}

// Hashes the record as if its own hash field, bytes 4 to 7, were zero. The result is therefore the
// same before and after the hash is stored, which lets BuildRecord and AcceptRecord share this
// method. At most the header and KDevmode::kBlockSize bytes after it are covered.
uint32_t DevmodeMergeCache::ComputeRecordHash(const uint8_t* record, size_t size) {
    if (!record || size < kRecordHeaderSize)
        return 0;
    const size_t hashed = std::min(size, size_t(KDevmode::kBlockSize) + kRecordHeaderSize);
    uint8_t zero[4] = {0, 0, 0, 0};
    uint32_t hash = Hash32::GetHash32(record, 4);
    hash = Hash32::AddToHash32(hash, zero, 4);
    return Hash32::AddToHash32(hash, record + 8, hashed - 8);
}

// Lays out a record: index at 0, hash at 4, time at 8, and the devmode from kRecordHeaderSize on.
// AcceptRecord reads the same offsets, so the two must change together.
std::vector<uint8_t> DevmodeMergeCache::BuildRecord(uint32_t index, uint32_t time, const uint8_t* devmode,
                                                     size_t size) {
    std::vector<uint8_t> record(kRecordHeaderSize + size, 0);
    WriteDword(record.data(), index);
    WriteDword(record.data() + 8, time);
    std::copy(devmode, devmode + size, record.begin() + kRecordHeaderSize);
    // Comes last because the hash covers the index, the time and the devmode, which must all be in
    // place by now.
    WriteDword(record.data() + 4, ComputeRecordHash(record.data(), record.size()));
    return record;
}

// The registry entry and the file record are written in separate steps, so they may not belong
// together. Index, hash and time from the entry must equal those in the record, then the hash is
// recomputed over the bytes read, and last the devmode itself is checked. The size must match
// exactly; a short read is refused before any field is touched.
bool DevmodeMergeCache::AcceptRecord(const uint8_t* record, size_t size, uint32_t index, uint32_t hash,
                                     uint32_t time, size_t expectedSize) {
    if (!record || size != expectedSize + kRecordHeaderSize)
        return false;
    const uint32_t storedHash = ReadDword(record + 4);
    return ReadDword(record) == index && ReadDword(record + 8) == time && storedHash == hash &&
           ComputeRecordHash(record, size) == storedHash &&
           devmodecache::IsCacheableDevmode(record + kRecordHeaderSize, expectedSize, expectedSize);
}

CKString DevmodeMergeCache::GetSlotFileName(bool create) const {
    // Also a read-only process reads the file of the user's own folder; a
    // folder named elsewhere (the base path's "TPath") is not followed.
    return User::GetCurrentUsersDevmodeMergeCacheFileName(m_csPrinterKey, CKString(), CKString(), CKString(),
                                                          create && !m_bReadOnly);
}

// Rebuilds the list from the registry on every call, so it also shows what other processes have
// written since. A missing key gives an empty list.
bool DevmodeMergeCache::ReadEntries(std::vector<EntryInfo>& entries) const {
    entries.clear();
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, m_hRoot, m_csEntriesKey, plat::KEY_READ))
        return true;  // no entries yet
    std::vector<CKString> names;
    key.EnumKeyNames(names);
    for (const CKString& name : names) {
        EntryInfo info;
        info.name = name;
        // A subkey whose name isn't a pair of hashes is left out of the list, so neither pruning
        // nor slot counting sees it.
        if (!ParseEntryName(name, info.first, info.second))
            continue;
        RegistryKey entry;
        if (!RegistryKey::OpenRegistryKey(entry, key, name, plat::KEY_READ))
            continue;
        // An entry with an unreadable slot value stays in the list without a slot: it blocks none
        // and is never served, yet PruneCache can still delete it.
        if (!ParseSlotValue(entry.GetStringValue(name), info.index, info.hash, info.time))
            info.index = kNoSlot;
        info.created = ReadDecimalText(entry, kCreated);
        info.last = ReadDecimalText(entry, kLast);
        entries.push_back(info);
    }
    return true;
}

// Drops the printer's caches when the user has lost the right to print in colour. It compares
// today's group membership with the answer stored in the registry by the last call. With a null
// `deviceSettings` the settings are read from the printer.
void DevmodeMergeCache::RefreshColorPermission(PrinterHandle printer, const ByteBuffer* deviceSettings) {
    constexpr int32_t kColorRestrictionSetting = 658, kColorGroupsSetting = 659, kRestrictedToGroups = 9466;
    try {
        ByteBuffer read;
        if (!deviceSettings)
            read = devmodecache::ReadDeviceSettings(printer);
        const ByteBuffer& stored = deviceSettings ? *deviceSettings : read;
        // What the settings say depends on their bytes alone: the thread's
        // last parse serves the same bytes again (every merge asks).
        struct Parsed {
            bool valid = false;
            ByteBuffer bytes;
            bool restricted = false;
            CKString groups;
        };
        thread_local Parsed parsed;
        if (!parsed.valid || !(parsed.bytes == stored)) {
            // Stays false until the new result is complete. If parsing throws, the next call
            // parses again instead of using a half-updated result.
            parsed.valid = false;
            AttributeBytesRawList raw;
            if (!stored.empty())
                DeviceSettingsManager::ParseDeviceSettingsData(stored, raw);
            const AttributeBytesIndexedList settings(std::move(raw));
            bool found = false;
            // `found` is set by GetOptionValue, so it must stay on the right of &&, which is
            // evaluated after the call.
            parsed.restricted =
                settings.GetOptionValue(AttributeBytesFeatureId(kColorRestrictionSetting), &found) ==
                    kRestrictedToGroups &&
                found;
            parsed.groups = parsed.restricted
                                ? settings.GetStringValue(AttributeBytesFeatureId(kColorGroupsSetting), &found)
                                : CKString();
            parsed.bytes = stored;
            parsed.valid = true;
        }
        if (!parsed.restricted)
            return;
        plat::HKEY root = plat::kNullKey;
        CKString key;
        if (!User::GetCurrentUsersRegKeyForDevmodeMergeCache(printer, CKString(), root, key))
            return;
        RegistryKey reader;
        // A key or value that isn't there counts as "not a member", so a user's first check never
        // invalidates anything.
        const bool wasMember = RegistryKey::OpenRegistryKey(reader, root, key, plat::KEY_READ) &&
                               reader.GetLongValue(CKString(u"LastGroupMembership"), 0) == 1;
        const CKString groups = parsed.groups;
        if (groups.IsEmpty())
            return;
        const KCA_RESULT answer = IsLoggedInUserAuthorizedToPrintColor(groups);
        // No answer is not a refusal: the stored membership and the caches stay as they are until
        // a check succeeds.
        if (answer == KCA_CHECK_FAILED)
            return;
        const bool member = answer == KCA_AUTHORIZED;
        // Only the step from member to non-member matters. Invalidation comes before the new
        // answer is stored, so if it throws, the old 1 remains and the next call tries again.
        if (wasMember && !member)
            Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(printer);
        RegistryKey::CreateRegistryKey(root, key, plat::KEY_ALL_ACCESS)
            .SetLongValue(CKString(u"LastGroupMembership"), member ? 1 : 0);
    } catch (const std::exception& e) {
        Report(e, u"DevmodeMergeCache::RefreshColorPermission", CKString(kPruneNote));
    }
}

// The lookup compares only the first hash, so two entries sharing it would be ambiguous. Before
// "10-1A2B" is written, "10-3C4D" is deleted; "20-3C4D" and an existing "10-1A2B" stay.
void DevmodeMergeCache::DeleteConflictingEntries(uint32_t first, uint32_t second) {
    RegistryKey key;
    if (m_bReadOnly || !RegistryKey::OpenRegistryKey(key, m_hRoot, m_csEntriesKey, plat::KEY_ALL_ACCESS))
        return;
    std::vector<CKString> names;
    key.EnumKeyNames(names);
    for (const CKString& name : names) {
        uint32_t a = 0, b = 0;
        if (ParseEntryName(name, a, b) && a == first && b != second)
            key.DeleteKeyAndSubkeys(name);
    }
}

// Deletes entries that are too old or dated in the future, then the least recently used until at
// most `count` remain. A count of 0 clears everything.
void DevmodeMergeCache::PruneCache(uint32_t count) {
    if (m_bReadOnly)
        return;
    if (count == 0) {
        ClearCache();
        return;
    }
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, m_hRoot, m_csEntriesKey, plat::KEY_ALL_ACCESS))
            return;
        std::vector<EntryInfo> entries;
        ReadEntries(entries);
        const uint32_t now = Now();
        std::vector<EntryInfo> kept;
        for (const EntryInfo& e : entries) {
            // A time ahead of the clock, for example after the clock was set back, can't be used
            // for ageing. The unsigned subtraction below wraps for such an entry, without effect,
            // since `future` alone already deletes it.
            const bool future = e.created > now || e.last > now;
            const bool old = now - e.created > kMaximumAgeSeconds;
            if (future || old)
                key.DeleteKeyAndSubkeys(e.name);
            else
                kept.push_back(e);
        }
        // Oldest use first, so the loop deletes from the front. With 6 entries kept and a count of
        // 4, it deletes those at 0 and 1 and stops at 2, where 6 - 2 is no longer above 4.
        std::stable_sort(kept.begin(), kept.end(), [](const EntryInfo& a, const EntryInfo& b) { return a.last < b.last; });
        for (size_t i = 0; kept.size() - i > count; ++i)
            key.DeleteKeyAndSubkeys(kept[i].name);
    } catch (const std::exception& e) {
        Report(e, u"DevmodeMergeCache::PruneCache", CKString(kPruneNote));
    }
}

// Finds the slot an entry already has or reserves a free one. There is no lock between processes:
// the reservation is written to the registry, then read back to see whether another entry claims
// the same slot. False after two clashes, or when pruning frees no slot.
bool DevmodeMergeCache::ClaimSlot(const CKString& entryName, uint32_t& slot) {
    std::vector<EntryInfo> entries;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ReadEntries(entries);
        auto own = std::find_if(entries.begin(), entries.end(), [&](const EntryInfo& e) { return e.name == entryName; });
        // A rewritten entry keeps its slot, so its new record replaces the old one instead of
        // using up another slot.
        if (own != entries.end() && own->index < kMaximumSlots) {
            slot = own->index;
            return true;
        }
        bool used[kMaximumSlots] = {};
        uint32_t usedCount = 0;
        for (const EntryInfo& e : entries)
            if (e.index < kMaximumSlots && !used[e.index]) {
                used[e.index] = true;
                ++usedCount;
            }
        // Pruning changes the registry, not the list in memory, so the entries are read and
        // counted again before a slot is chosen.
        if (usedCount >= kMaximumSlots) {
            PruneCache(kPruneTarget);
            ReadEntries(entries);
            std::fill(std::begin(used), std::end(used), false);
            usedCount = 0;
            for (const EntryInfo& e : entries)
                if (e.index < kMaximumSlots && !used[e.index]) {
                    used[e.index] = true;
                    ++usedCount;
                }
            if (usedCount >= kMaximumSlots)
                return false;
        }
        std::srand(unsigned(std::time(nullptr)));
        // Picks where the search for a free slot begins; the modulo brings it into range whatever
        // RAND_MAX is. A rand() of 16384 gives 14.5, cut to 14 before the modulo. The loop below
        // wraps round, so each slot is tried once.
        const uint32_t start = uint32_t(double(std::rand()) / 32768.0 * 29.0) % kMaximumSlots;
        uint32_t chosen = kNoSlot;
        for (uint32_t i = 0; i < kMaximumSlots; ++i)
            if (!used[(start + i) % kMaximumSlots]) {
                chosen = (start + i) % kMaximumSlots;
                break;
            }
        if (chosen == kNoSlot)
            return false;
        RegistryKey entry = RegistryKey::CreateRegistryKey(m_hRoot, m_csEntriesKey + u"\\" + entryName,
                                                           plat::KEY_ALL_ACCESS);
        // Reserves the slot before its record exists. Hash and time are still 0, so a reader that
        // comes now compares them with whatever record the slot held before and gets a miss.
        entry.SetStringValue(entryName, FormatSlotValue(chosen, 0, 0));
        // Another process may have taken the same slot meanwhile.
        ReadEntries(entries);
        const bool clash = std::any_of(entries.begin(), entries.end(), [&](const EntryInfo& e) {
            return e.index == chosen && !(e.name == entryName);
        });
        if (!clash) {
            slot = chosen;
            return true;
        }
        // Gives the slot up again, so that the next attempt doesn't take it for this entry's own
        // slot and the other process can keep it.
        entry.SetStringValue(entryName, FormatSlotValue(kNoSlot, 0, 0));
    }
    return false;
}

namespace {

// Writes a record into the slot file in place. The file is the user's own:
// created 0600, never through a link, and refused when another owns it.
[[noreturn]] void ThrowNotWritable(const CKString& fileName, uint32_t error) {
    throw ExceptionCreateFileForWriting(
        KovraUtilities::formatString(u"The cache file %s can't be written (0x%x).", fileName, error),
        CKString(kSource), __LINE__, CKString(u"WriteSlotRecord"), KovraException::GetThreadContextStack());
}

// Creates or checks the file first, then lets SimpleFile write the record at the offset. Every
// refusal is thrown, and WriteDevmodeToCache turns it into -1.
void WriteSlotRecord(const CKString& fileName, uint64_t offset, const std::vector<uint8_t>& record) {
    SimpleFile file(fileName);
    const std::string& path = file.GetLinuxPath();
    if (path.empty())
        ThrowNotWritable(fileName, 3);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The mode
    // 0600 applies only to a file created by this call.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowNotWritable(fileName, SimpleFile::PlatformErrorFromErrno(errno));
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file that was
    // opened. A directory, a device or another user's file is refused.
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    // A file that existed before keeps its old mode through open. With 0644, the bits 044 are left
    // after the mask, and the mode is reduced to 0600.
    if (own && (st.st_mode & 077))
        ::fchmod(fd, 0600);
    ::close(fd);
    if (!own)
        ThrowNotWritable(fileName, 5);
    file.WriteToTheFile(eFileOpenExisting, offset, uint32_t(record.size()), ByteBuffer(record));
}

}  // namespace

// Returns 1 when the devmode was stored, 0 when there is nothing to do (read-only, no hashes, not
// cacheable) and -1 when storing failed. The record is written before the registry entry gets its
// hash and time; until then a reader sees values that don't match and treats the entry as a miss.
int32_t DevmodeMergeCache::WriteDevmodeToCache(uint32_t storedSettingsHash, uint32_t settingsHash,
                                               const uint8_t* devmode, size_t length) {
    if (m_bReadOnly)
        return 0;
    try {
        // The result doesn't matter here, but the call must come before the write: a flag still
        // pending would make the next lookup delete the new entry.
        IsDirty();
        if (!devmode)
            return -1;
        if (m_csEntriesKey.IsEmpty())
            return -1;
        if ((storedSettingsHash == 0 && settingsHash == 0))
            return 0;
        const size_t total = devmodecache::DevmodeTotalSize(devmode, length);
        if (!devmodecache::IsCacheableDevmode(devmode, length, total))
            return 0;
        const CKString name = FormatEntryName(storedSettingsHash, settingsHash);
        // Reads the hashes back from the name because FormatEntryName may have replaced a zero
        // first hash. For (0, 0x1A2B) conflicts must be sought under 0x1A2B, not under 0.
        uint32_t first = 0, second = 0;
        ParseEntryName(name, first, second);
        DeleteConflictingEntries(first, second);
        uint32_t slot = kNoSlot;
        if (!ClaimSlot(name, slot))
            return -1;
        const uint32_t now = Now();
        const std::vector<uint8_t> record = BuildRecord(slot, now, devmode, total);
        const CKString fileName = GetSlotFileName(true);
        if (fileName.IsEmpty())
            return -1;
        // Slots have no fixed width: the offset is the slot times this record's size, so slot 3
        // with records of 1000 bytes starts at 3000. The lookup finds it only with the same
        // devmode size.
        WriteSlotRecord(fileName, uint64_t(slot) * record.size(), record);
        RegistryKey entry = RegistryKey::CreateRegistryKey(m_hRoot, m_csEntriesKey + u"\\" + name,
                                                           plat::KEY_ALL_ACCESS);
        entry.SetStringValue(name, FormatSlotValue(slot, ReadDword(record.data() + 4), now));
        const CKString nowText = KovraUtilities::formatString(u"%u", now);
        // Written once, so the age limit in PruneCache counts from the entry's first write,
        // however often it is refreshed.
        if (!entry.DoesValueExist(CKString(kCreated)))
            entry.SetStringValue(CKString(kCreated), nowText);
        entry.SetStringValue(CKString(kLast), nowText);
        // Keeps the present count, or starts it at 0. Only lookups add to it.
        entry.SetLongValue(CKString(kHits), entry.GetLongValue(CKString(kHits), 0));
        return 1;
    } catch (const std::exception& e) {
        Report(e, u"DevmodeMergeCache::WriteDevmodeToCache", KovraUtilities::formatString(kWriteNote, CKString::FromUtf8(e.what())));
    }
    return -1;
}

// Finds an entry by its first hash and returns the devmode from its slot. Any doubt is a miss,
// with `out` empty, and the caller can merge without the cache. `expectedSize` is the devmode's
// size without the record header; it decides both where the record is read and whether it is
// accepted.
bool DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache(uint32_t hash, size_t expectedSize,
                                                                       std::vector<uint8_t>& out) {
    out.clear();
    if (hash == 0 || expectedSize == 0 || m_csEntriesKey.IsEmpty())
        return false;
    try {
        if (IsDirty())
            return false;
        std::vector<EntryInfo> entries;
        ReadEntries(entries);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const EntryInfo& e) { return e.first == hash; });
        if (found == entries.end() || found->index >= kMaximumSlots)
            return false;
        const CKString fileName = GetSlotFileName(false);
        if (fileName.IsEmpty())
            return false;
        const size_t recordSize = expectedSize + kRecordHeaderSize;
        ByteBuffer record;
        // A file that can't be read is an ordinary miss, so a KovraException ends here and isn't
        // reported by the outer handler.
        try {
            SimpleFile(fileName).ReadFromTheFile(eFileOpenExisting, uint64_t(found->index) * recordSize,
                                                 uint32_t(recordSize), record);
        } catch (const KovraException& e) {
            if (e.GetMessage().Find(u"0x2") >= 0 && !OperatingSystem::IsThreadWithLowPermissions())
                ClearCache();
            return false;
        }
        if (!AcceptRecord(record.data(), record.size(), found->index, found->hash, found->time, expectedSize))
            return false;
        out.assign(record.data() + kRecordHeaderSize, record.data() + recordSize);
        // Keeps a used entry from being pruned first, as PruneCache sorts by this time. A
        // read-only process still gets its hit but leaves no trace of it.
        if (!m_bReadOnly) {
            RegistryKey entry;
            if (RegistryKey::OpenRegistryKey(entry, m_hRoot, m_csEntriesKey + u"\\" + found->name,
                                             plat::KEY_ALL_ACCESS)) {
                entry.SetStringValue(CKString(kLast), KovraUtilities::formatString(u"%u", Now()));
                entry.SetLongValue(CKString(kHits), entry.GetLongValue(CKString(kHits), 0) + 1);
            }
        }
        return true;
    } catch (const std::exception& e) {
        Report(e, u"DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache", CKString(kReadNote));
    }
    // An exception from the update of the entry can arrive after `out` was filled; clearing it
    // keeps the rule that false comes with an empty result.
    out.clear();
    return false;
}
