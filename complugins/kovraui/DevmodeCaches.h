#pragma once
// The devmode caches of the merge: merging an application's devmode with the
// printer's settings needs a data model, so merged devmodes are remembered.
//
// - DevmodeInMemoryCache: one process-wide store of merged devmodes, one
//   bounded store per entries-key name (a per-user, per-printer registry
//   path), 100 entries each; eviction removes 20 by score.
// - Devmode1stLevelCache: a per-printer, per-user view of that store; at
//   construction it checks whether the printer's device settings or driver
//   installation changed and marks the store dirty when they did.
// - DevmodeMergeCache: a second level that survives the process: an index of
//   entries in the user's registry and the devmodes in one slot file of 30
//   fixed-size records (docs/formats.md, "Devmode merge-cache slot file").
//
// A devmode's hash of 0 means "no hash" (no private block, or too small a
// devmode): nothing is looked up or stored under it, so unrelated devmodes
// never meet in the caches. Cache code never fails its caller: registry and
// file failures, contention and damaged records count as a miss, and a write
// that fails is skipped. What the caches hand back is checked before it is
// copied: a record must match its index entry and its own hash, and the
// devmode inside must be of the expected size with a readable private block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/registry/Registry.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class RegistryKey;

namespace devmodecache {

// An order of keys for lookups alone: by length, then by the bytes.
struct KeyOrder {
    bool operator()(const CKString& a, const CKString& b) const noexcept {
        const int la = a.GetLength(), lb = b.GetLength();
        if (la != lb)
            return la < lb;
        return std::memcmp(a.c_str(), b.c_str(), size_t(la) * sizeof(char16_t)) < 0;
    }
};

// The dirty test of both levels: opens the current user's key of the
// printer (or takes the caller's open one, with read and write access),
// reads the 32-bit flag (missing = 0), deletes it and reports whether it was
// non-zero. Any registry failure reports false.
// A caller that took the registry's change stamp (plat::RegChangeStamp)
// after every write of its operation so far, and found the handle open
// then, hands that stamp in `stamp` (0: asked here, the handle checked).
bool TestAndClearDirtyFlag(PrinterHandle printer, const CKString& printerName, const CKString& flagName,
                           RegistryKey* printerKey = nullptr, uint64_t stamp = 0);
// Sets the flag to 1 (what the invalidation of the printer's caches does).
bool SetDirtyFlag(PrinterHandle printer, const CKString& printerName, const CKString& flagName);

inline constexpr const char16_t* kFirstLevelDirtyFlag = u"1stLevelDmMemCacheDirty";
inline constexpr const char16_t* kSecondLevelDirtyFlag = u"2ndLevelDmCacheDirty";

// The devmode hash: Hash32 continued from the 32-bit value 56 bytes into the
// plug-in's private block, over the first (total size - 5844) bytes of the
// devmode; 0 without a private block or for a total size (dmSize +
// dmDriverExtra) of 5900 bytes or less.
uint32_t ComputeDevmodeHash(const uint8_t* devmode, size_t length);
// How many leading bytes of a devmode of that total size the hash covers (0:
// none, the hash is 0).
size_t HashedLength(size_t total) noexcept;
// dmSize + dmDriverExtra when both lie inside length, else 0.
size_t DevmodeTotalSize(const uint8_t* devmode, size_t length);
// The devmode is full-size, exactly `size` bytes in total, and its private
// block holds persistent attributes (attribute 1).
bool IsCacheableDevmode(const uint8_t* devmode, size_t length, size_t size);

// The printer's device settings as stored (empty when none are), read once
// by a caller that hands them to several steps.
ByteBuffer ReadDeviceSettings(PrinterHandle printer);
// What tells that a cache's entries are stale: the Hash32 of the stored
// device settings (0 without them; `deviceSettings` when the caller read
// them, else read here) and the driver's install time ("tkInstallTimeLo").
void ReadPrinterFingerprints(PrinterHandle printer, uint32_t& settingsHash, uint32_t& installTimeLo,
                             const ByteBuffer* deviceSettings = nullptr);
// Compares the two fingerprints with those stored under the names given in
// key (read through `opened` when the caller holds that key open); stores
// the new ones. True when an earlier stored value differed.
bool CompareAndStoreFingerprints(PrinterHandle printer, plat::HKEY root, const CKString& key,
                                 const CKString& hashName, const CKString& timeName, RegistryKey* opened = nullptr,
                                 const ByteBuffer* deviceSettings = nullptr);

}  // namespace devmodecache

class DevmodeInMemoryCache {
public:
    struct Entry {
        std::vector<uint8_t> bytes;
        uint64_t created = 0;
        uint64_t lastUse = 0;
        uint32_t hits = 0;
        // The bytes passed IsCacheableDevmode for their own size when they
        // were stored (the answer depends on the bytes alone).
        bool cacheable = false;
    };
    struct BoundedStore {
        bool bounded = true;
        size_t maximumEntries = 100;
        size_t evictCount = 20;
        int64_t hitWeight = 4;
        int64_t ageWeight = -1;
        int64_t idleWeight = -3;
        uint64_t clock = 0;
        std::map<uint32_t, Entry> entries;
    };

    static DevmodeInMemoryCache& GetInstance();

    // A hit copies the bytes out, sets the entry's last use to the clock and
    // counts the hit. The first-level dirty flag of the printer empties the
    // store first (a miss then).
    // The printer's name, when the caller knows it, spares the dirty test
    // asking the spooler for it.
    // The printer's key, when the caller holds it open, serves the dirty test.
    bool Lookup(PrinterHandle printer, const CKString& entriesKey, uint32_t hash, std::vector<uint8_t>& out,
                const CKString& printerName = CKString(), RegistryKey* printerKey = nullptr);
    // As Lookup, but a hit hands the entry's bytes to `take` under the
    // cache's lock (no copy of them is made), with the entry's `cacheable`:
    // a hit only when take accepts them, and only then counted.
    // `stamp` is handed to the dirty test (see TestAndClearDirtyFlag).
    using Taker = std::function<bool(const std::vector<uint8_t>& bytes, bool cacheable)>;
    bool Take(PrinterHandle printer, const CKString& entriesKey, uint32_t hash, const Taker& take,
              const CKString& printerName = CKString(), RegistryKey* printerKey = nullptr, uint64_t stamp = 0);
    void Store(PrinterHandle printer, const CKString& entriesKey, uint32_t hash, const uint8_t* bytes, size_t size,
               const CKString& printerName = CKString(), RegistryKey* printerKey = nullptr);
    void Clear(const CKString& entriesKey);

    // The score of an entry: lowest first out.
    static int64_t Score(const BoundedStore& store, const Entry& entry) noexcept;
    // Removes evictCount entries by ascending score, never `keep`.
    static void Evict(BoundedStore& store, uint32_t keep);

    // ---- for diagnostics and tests
    size_t GetEntryCount(const CKString& entriesKey) const;
    bool Contains(const CKString& entriesKey, uint32_t hash) const;

private:
    DevmodeInMemoryCache() = default;
    void HandleDirtyFlag(PrinterHandle printer, const CKString& entriesKey, const CKString& printerName,
                         RegistryKey* printerKey, uint64_t stamp = 0);

    // The store of an entries key (null when it has none), found again
    // without a search when the key is the last one found.
    BoundedStore* FindStore(const CKString& entriesKey);

    std::map<CKString, BoundedStore, devmodecache::KeyOrder> m_mStores;
    std::map<CKString, uint64_t, devmodecache::KeyOrder> m_mCreated;
    // The last store found and its key, under the lock; forgotten whenever
    // a store goes (a store's place stays while it is there).
    CKString m_csLastKey;
    BoundedStore* m_pLastStore = nullptr;
    mutable std::recursive_mutex m_oLock;
};

class Devmode1stLevelCache {
public:
    // Validates the stored fingerprints ("L1CacheDevSettingsHash",
    // "L1CacheDriverInstallTimeLo") against the printer's. A caller that
    // already holds the printer's name passes it (else the spooler is asked),
    // and the device settings it read (ReadDeviceSettings) when it has them.
    // The printer's key stays open for the object's lookups and stores.
    // A caller inside the handle's operation may hand in the change stamp
    // PrintDriver::OperationScope::GetChangeStamp gave it with the handle
    // found open, when the thread has written nothing and acted as the same
    // identity since (it then answers the same): it is not asked again.
    explicit Devmode1stLevelCache(PrinterHandle printer, const CKString& printerName = CKString(),
                                  const ByteBuffer* deviceSettings = nullptr, uint64_t operationStamp = 0);
    virtual ~Devmode1stLevelCache();

    // The first lookup of the object, made with nothing written since its
    // construction (as the merges do), is tested for the dirty flag under
    // the registry's change stamp and handle check of an opening that
    // repeated the thread's last one; any later lookup asks them anew.
    // Clears out, then looks up; a miss leaves it empty.
    bool TryToGetMergedDevmodeFrom1stLevelCache(uint32_t hash, std::vector<uint8_t>& out);
    // A hit handed to `take` where it lies (see DevmodeInMemoryCache::Take).
    bool TryToTakeMergedDevmodeFrom1stLevelCache(uint32_t hash, const DevmodeInMemoryCache::Taker& take);
    // Stores a copy of the whole devmode when its private block holds
    // persistent attributes; null devmodes and hash 0 do nothing.
    void WriteDevmodeToCache(uint32_t hash, const uint8_t* devmode, size_t length);
    const CKString& GetEntriesKeyName() const noexcept { return GetOpening().entriesKey; }

private:
    // What an opening found: the printer's name and the user's key of its
    // first level (none when it could not be made).
    struct Opening {
        CKString printerName;
        plat::HKEY root = plat::kNullKey;
        CKString subKey;
        CKString entriesKey;
    };
    const Opening& GetOpening() const noexcept;

    PrinterHandle m_hPrinter;
    std::shared_ptr<const Opening> m_pOpening;
    std::unique_ptr<RegistryKey> m_pKey;  // the printer's key, when it exists
    uint64_t m_uOpeningStamp = 0;           // for the first lookup (0: none)
};

class DevmodeMergeCache {
public:
    static constexpr uint32_t kMaximumSlots = 30;
    static constexpr uint32_t kPruneTarget = 28;
    static constexpr uint32_t kMaximumAgeSeconds = 604800;
    static constexpr size_t kRecordHeaderSize = 12;

    // The process and thread decide read-only; a writable cache validates
    // "DevSettingsHash" and "DriverInstallTimeLo" beside its entries.
    explicit DevmodeMergeCache(PrinterHandle printer);
    virtual ~DevmodeMergeCache();

    bool IsReadOnly() const noexcept { return m_bReadOnly; }
    bool WasInvalidated() const noexcept { return m_bInvalidated; }

    // The devmode of the entry whose first hash is `hash`, `expectedSize`
    // bytes; false (out empty) on any miss.
    bool TryToGetAppIndependentMergedDevmodeFromCache(uint32_t hash, size_t expectedSize, std::vector<uint8_t>& out);
    // 1 written, 0 read-only (or nothing to write), -1 failure.
    int32_t WriteDevmodeToCache(uint32_t storedSettingsHash, uint32_t settingsHash, const uint8_t* devmode,
                                size_t length);
    void DeleteConflictingEntries(uint32_t first, uint32_t second);
    void PruneCache(uint32_t count);
    void ClearCache();

    // The colour-permission refresh: when the device settings restrict
    // colour to groups (setting 658 is 9466, the groups in setting 659), a
    // user who was a member at the last refresh and is no longer one has the
    // printer's devmode and print-ticket caches invalidated; the membership
    // is stored as "LastGroupMembership" (0 or 1). A membership that can't
    // be checked changes nothing.
    // A caller that read the device settings (ReadDeviceSettings) passes them.
    static void RefreshColorPermission(PrinterHandle printer, const ByteBuffer* deviceSettings = nullptr);

    // ---- the record format (docs/formats.md)
    static std::vector<uint8_t> BuildRecord(uint32_t index, uint32_t time, const uint8_t* devmode, size_t size);
    // The record hash: Hash32 with the hash field 0 over the first
    // min(record size, private block size + 12) bytes.
    static uint32_t ComputeRecordHash(const uint8_t* record, size_t size);
    // A record read back is used only when it names the entry's index and
    // time, its hash is the entry's and its own, and it holds a devmode of
    // the expected size with persistent attributes in a readable block.
    static bool AcceptRecord(const uint8_t* record, size_t size, uint32_t index, uint32_t hash, uint32_t time,
                             size_t expectedSize);
    static CKString FormatEntryName(uint32_t first, uint32_t second);
    static bool ParseEntryName(const CKString& name, uint32_t& first, uint32_t& second);
    static CKString FormatSlotValue(uint32_t index, uint32_t hash, uint32_t time);
    static bool ParseSlotValue(const CKString& text, uint32_t& index, uint32_t& hash, uint32_t& time);
    // The slot file's path (empty when there is no usable folder).
    CKString GetSlotFileName(bool create) const;
    const CKString& GetEntriesKeyName() const noexcept { return m_csEntriesKey; }
    // A fixed "now" for tests (0: the clock), and a read-only process as a
    // browser's protected mode makes it.
    static void SetTimeForTests(uint32_t now) noexcept;
    static void SetReadOnlyForTests(bool readOnly) noexcept;

private:
    struct EntryInfo {
        CKString name;
        uint32_t first = 0;
        uint32_t second = 0;
        uint32_t index = 0xFFFFFFFF;
        uint32_t hash = 0;
        uint32_t time = 0;
        uint32_t created = 0;
        uint32_t last = 0;
    };
    bool ReadEntries(std::vector<EntryInfo>& entries) const;
    bool ClaimSlot(const CKString& entryName, uint32_t& slot);
    bool IsDirty();
    void Validate();
    static uint32_t Now() noexcept;
    static bool IsReadOnlyThread();

    PrinterHandle m_hPrinter;
    CKString m_csPrinterName;
    CKString m_csPrinterKey;
    plat::HKEY m_hRoot = plat::kNullKey;
    CKString m_csSubKey;
    CKString m_csEntriesKey;
    bool m_bReadOnly = false;
    bool m_bInvalidated = false;
    bool m_bProtectedMode = false;
};
