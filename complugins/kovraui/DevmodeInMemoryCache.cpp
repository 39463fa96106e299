// The process-wide store of merged devmodes and its per-printer first level.

#include <algorithm>
#include <exception>

#include "complugins/KDevmode.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/threads/Thread.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace devmodecache {

namespace {

constexpr size_t kHashedTailExcluded = 5844;
constexpr size_t kMinimumHashedTotal = 5900;

// With status, what the opening answered (ERROR_SUCCESS when the key's name
// could not even be made).
bool OpenPrinterKey(PrinterHandle printer, const CKString& printerName, RegistryKey& key,
                    uint32_t* status = nullptr) {
    if (status)
        *status = plat::ERROR_SUCCESS;
    plat::HKEY root = plat::kNullKey;
    CKString path;
    if (!User::GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, path))
        return false;
    const bool opened = RegistryKey::OpenRegistryKey(key, root, path, plat::KEY_READ | plat::KEY_WRITE);
    if (status && !opened)
        *status = plat::GetLastError();
    return opened;
}

}  // namespace

bool TestAndClearDirtyFlag(PrinterHandle printer, const CKString& printerName, const CKString& flagName,
                           RegistryKey* printerKey, uint64_t operationStamp) {
    // Every lookup tests the flag, and it is almost never there: the
    // thread's last finding that it is missing holds while the registry's
    // change stamp does (setting the flag is a write, by whichever process)
    // for the same handle, name and flag. A user's key that is not there (a
    // queue whose caches this user never marked has none yet), or that the
    // thread may not open, holds no flag either and is kept the same way:
    // making the key, or opening it to the thread, is a write too.
    struct Memo {
        uint64_t stamp = 0;
        PrinterHandle printer = nullptr;
        CKString printerName;
        CKString flagName;
    };
    thread_local Memo missing;
    try {
        // A stamp handed in was taken with the handle found open.
        const uint64_t stamp =
            operationStamp != 0 ? operationStamp : PrintDriver::OperationScope::GetChangeStamp(printer);
        if (stamp != 0 && missing.stamp == stamp && missing.printer == printer &&
            missing.printerName == printerName && missing.flagName == flagName &&
            (operationStamp != 0 || plat::GetPrinterHandleAccess(printer) != 0))
            return false;
        missing.stamp = 0;
        // Read at or after the stamp was taken.
        const auto keepMissing = [&] {
            if (stamp != 0) {
                missing.stamp = stamp;
                missing.printer = printer;
                missing.printerName = printerName;
                missing.flagName = flagName;
            }
            return false;
        };
        RegistryKey opened;
        if (!printerKey) {
            uint32_t status = plat::ERROR_SUCCESS;
            if (OpenPrinterKey(printer, printerName, opened, &status)) {
                printerKey = &opened;
            } else {
                // A key that is not there, or not for this thread to open,
                // stays so until a write; any other failure is asked again.
                if (status == plat::ERROR_FILE_NOT_FOUND || status == plat::ERROR_PATH_NOT_FOUND ||
                    status == plat::ERROR_ACCESS_DENIED)
                    return keepMissing();
                return false;
            }
        }
        if (!printerKey->DoesValueExist(flagName))
            return keepMissing();
        const int32_t value = printerKey->GetLongValue(flagName, 0);
        // The caller's key may be open for reading only (a hit reads, and a
        // flag is rare): the flag then goes through a key opened to write.
        if (printerKey->DeleteValue(flagName) != plat::ERROR_SUCCESS) {
            RegistryKey writable;
            if (OpenPrinterKey(printer, printerName, writable))
                writable.DeleteValue(flagName);
        }
        return value != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool SetDirtyFlag(PrinterHandle printer, const CKString& printerName, const CKString& flagName) {
    try {
        plat::HKEY root = plat::kNullKey;
        CKString path;
        if (!User::GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, path))
            return false;
        RegistryKey::CreateRegistryKey(root, path, plat::KEY_ALL_ACCESS).SetLongValue(flagName, 1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

size_t DevmodeTotalSize(const uint8_t* devmode, size_t length) {
    if (!devmode)
        return 0;
    const plat::DevModeView view(const_cast<uint8_t*>(devmode), length);
    if (!view.IsFullSize())
        return 0;
    return size_t(view.Size()) + view.DriverExtra();
}

size_t HashedLength(size_t total) noexcept { return total <= kMinimumHashedTotal ? 0 : total - kHashedTailExcluded; }

uint32_t ComputeDevmodeHash(const uint8_t* devmode, size_t length) {
    const size_t total = DevmodeTotalSize(devmode, length);
    if (total <= kMinimumHashedTotal)
        return 0;
    const uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(const_cast<uint8_t*>(devmode), total);
    if (!block)
        return 0;
    const uint32_t seed = uint32_t(block[KDevmode::kCrcOffset]) | uint32_t(block[KDevmode::kCrcOffset + 1]) << 8 |
                          uint32_t(block[KDevmode::kCrcOffset + 2]) << 16 |
                          uint32_t(block[KDevmode::kCrcOffset + 3]) << 24;
    // The last bytes this thread hashed are compared instead of hashed again
    // (a first-level hit hashes the same devmode again and again, and a
    // compare runs many times faster than the hash's byte-by-byte chain).
    const size_t hashed = total - kHashedTailExcluded;
    thread_local std::vector<uint8_t> lastBytes;
    thread_local uint32_t lastSeed = 0;
    thread_local uint32_t lastHash = 0;
    if (lastBytes.size() == hashed && lastSeed == seed && std::equal(devmode, devmode + hashed, lastBytes.begin()))
        return lastHash;
    const uint32_t hash = Hash32::AddToHash32(seed, devmode, hashed);
    lastBytes.assign(devmode, devmode + hashed);
    lastSeed = seed;
    lastHash = hash;
    return hash;
}

bool IsCacheableDevmode(const uint8_t* devmode, size_t length, size_t size) {
    if (!devmode || length < size || DevmodeTotalSize(devmode, length) != size || size == 0)
        return false;
    // The answer depends on the bytes alone: the last devmode this thread
    // found cacheable (a first-level hit checks the same bytes again and
    // again) is compared instead of parsed again.
    thread_local std::vector<uint8_t> lastCacheable;
    if (lastCacheable.size() == size && std::equal(devmode, devmode + size, lastCacheable.begin()))
        return true;
    // The reader attaches to its own copy: the check never writes.
    std::vector<uint8_t> copy(devmode, devmode + size);
    KDevmode reader(copy.data(), copy.size(), false);
    if (!reader.HasOemBlock() || !reader.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES))
        return false;
    lastCacheable.assign(devmode, devmode + size);
    return true;
}

}  // namespace devmodecache

// ---------------------------------------------------------------------------

DevmodeInMemoryCache& DevmodeInMemoryCache::GetInstance() {
    static DevmodeInMemoryCache instance;
    return instance;
}

void DevmodeInMemoryCache::HandleDirtyFlag(PrinterHandle printer, const CKString& entriesKey,
                                           const CKString& printerName, RegistryKey* printerKey, uint64_t stamp) {
    static const CKString flag(devmodecache::kFirstLevelDirtyFlag);
    if (devmodecache::TestAndClearDirtyFlag(printer, printerName, flag, printerKey, stamp))
        Clear(entriesKey);
}

bool DevmodeInMemoryCache::Lookup(PrinterHandle printer, const CKString& entriesKey, uint32_t hash,
                                  std::vector<uint8_t>& out, const CKString& printerName, RegistryKey* printerKey) {
    out.clear();
    return Take(
        printer, entriesKey, hash,
        [&out](const std::vector<uint8_t>& bytes, bool) {
            out = bytes;
            return true;
        },
        printerName, printerKey);
}

bool DevmodeInMemoryCache::Take(PrinterHandle printer, const CKString& entriesKey, uint32_t hash, const Taker& take,
                                const CKString& printerName, RegistryKey* printerKey, uint64_t stamp) {
    if (hash == 0)
        return false;
    HandleDirtyFlag(printer, entriesKey, printerName, printerKey, stamp);
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    BoundedStore* store = FindStore(entriesKey);
    if (!store)
        return false;
    auto entry = store->entries.find(hash);
    if (entry == store->entries.end() || !take(entry->second.bytes, entry->second.cacheable))
        return false;
    entry->second.lastUse = store->clock;
    ++entry->second.hits;
    return true;
}

DevmodeInMemoryCache::BoundedStore* DevmodeInMemoryCache::FindStore(const CKString& entriesKey) {
    if (m_pLastStore && m_csLastKey == entriesKey)
        return m_pLastStore;
    const auto found = m_mStores.find(entriesKey);
    if (found == m_mStores.end())
        return nullptr;
    m_csLastKey = found->first;
    m_pLastStore = &found->second;
    return m_pLastStore;
}

void DevmodeInMemoryCache::Store(PrinterHandle printer, const CKString& entriesKey, uint32_t hash,
                                 const uint8_t* bytes, size_t size, const CKString& printerName,
                                 RegistryKey* printerKey) {
    if (hash == 0 || !bytes)
        return;
    HandleDirtyFlag(printer, entriesKey, printerName, printerKey);
    const bool cacheable = devmodecache::IsCacheableDevmode(bytes, size, size);
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    auto found = m_mStores.find(entriesKey);
    if (found == m_mStores.end()) {
        found = m_mStores.emplace(entriesKey, BoundedStore()).first;
        m_mCreated[entriesKey] = plat::GetTickCount64();
    }
    BoundedStore& store = found->second;
    auto existing = store.entries.find(hash);
    if (existing != store.entries.end()) {
        existing->second.bytes.assign(bytes, bytes + size);
        existing->second.cacheable = cacheable;
        existing->second.lastUse = store.clock;
        ++existing->second.hits;
        return;
    }
    Entry entry;
    entry.bytes.assign(bytes, bytes + size);
    entry.cacheable = cacheable;
    entry.created = entry.lastUse = store.clock;
    store.entries.emplace(hash, std::move(entry));
    ++store.clock;
    if (store.bounded && store.entries.size() > store.maximumEntries)
        Evict(store, hash);
}

void DevmodeInMemoryCache::Clear(const CKString& entriesKey) {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    m_pLastStore = nullptr;
    m_csLastKey.Empty();
    m_mStores.erase(entriesKey);
    m_mCreated.erase(entriesKey);
}

int64_t DevmodeInMemoryCache::Score(const BoundedStore& store, const Entry& entry) noexcept {
    const int64_t age = int64_t(store.clock - entry.created);
    const int64_t idle = int64_t(store.clock - entry.lastUse);
    return age * store.ageWeight + idle * store.idleWeight + int64_t(entry.hits) * store.hitWeight;
}

void DevmodeInMemoryCache::Evict(BoundedStore& store, uint32_t keep) {
    std::vector<std::pair<int64_t, uint32_t>> scored;
    scored.reserve(store.entries.size());
    for (const auto& [hash, entry] : store.entries)
        if (hash != keep)
            scored.emplace_back(Score(store, entry), hash);
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < scored.size() && i < store.evictCount; ++i)
        store.entries.erase(scored[i].second);
}

size_t DevmodeInMemoryCache::GetEntryCount(const CKString& entriesKey) const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    auto store = m_mStores.find(entriesKey);
    return store == m_mStores.end() ? 0 : store->second.entries.size();
}

bool DevmodeInMemoryCache::Contains(const CKString& entriesKey, uint32_t hash) const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    auto store = m_mStores.find(entriesKey);
    return store != m_mStores.end() && store->second.entries.count(hash) == 1;
}

// ---------------------------------------------------------------------------

namespace {

constexpr const char16_t* kContentionNote =
    u"Note: Registry APIs may fail due to contention from other processes. This is expected occassionally and is "
    u"NOT an error if you only see it once. The driver will automatically recover, but stale device";

void ReportSuppressed(const std::exception& e, const char16_t* function, const char16_t* note) {
    KovraException::DisplayExceptionMessage(false, true, &e, CKString(u"complugins\\kovraui\\devmodemergecache"), 0,
                                            CKString(function), KovraException::GetThreadContextStack(), nullptr,
                                            CKString(), CKString(note));
}

}  // namespace

namespace devmodecache {

// The device-settings fingerprint and the driver's install time, as both
// levels compare them.
ByteBuffer ReadDeviceSettings(PrinterHandle printer) {
    // The thread's last read serves again while the registry's change stamp
    // holds (no write by any process since).
    struct Memo {
        PrinterHandle printer = nullptr;
        uint64_t stamp = 0;
        ByteBuffer data;
    };
    thread_local Memo memo;
    const uint64_t stamp = PrintDriver::OperationScope::GetChangeStamp(printer);
    if (stamp != 0 && memo.stamp == stamp && memo.printer == printer && plat::GetPrinterHandleAccess(printer) != 0)
        return memo.data;
    Printer p(printer);
    DeviceSettingsManager settings(p);
    ByteBuffer data;
    uint32_t crc = 0;
    if (!settings.GetDeviceSettingsDataFromStorage(data, crc))
        data.clear();
    // Read at or after the stamp was taken: a write since shows as another
    // stamp next time.
    if (stamp != 0) {
        memo.printer = printer;
        memo.stamp = stamp;
        memo.data = data;
    }
    return data;
}

void ReadPrinterFingerprints(PrinterHandle printer, uint32_t& settingsHash, uint32_t& installTimeLo,
                             const ByteBuffer* deviceSettings) {
    settingsHash = 0;
    installTimeLo = 0;
    ByteBuffer read;
    if (!deviceSettings)
        read = ReadDeviceSettings(printer);
    const ByteBuffer& data = deviceSettings ? *deviceSettings : read;
    if (!data.empty())
        settingsHash = Hash32::GetHash32(data);
    uint32_t type = 0, needed = 0;
    uint8_t word[4] = {0, 0, 0, 0};
    if (Printer::GetPrinterDataExMandatoryWrapper(printer, CKString(u"PrinterDriverData"),
                                                  CKString(u"tkInstallTimeLo"), &type, word, 4, &needed) &&
        needed == 4)
        installTimeLo = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
}

bool CompareAndStoreFingerprints(PrinterHandle printer, plat::HKEY root, const CKString& key,
                                 const CKString& hashName, const CKString& timeName, RegistryKey* opened,
                                 const ByteBuffer* deviceSettings) {
    uint32_t settingsHash = 0, installTimeLo = 0;
    ReadPrinterFingerprints(printer, settingsHash, installTimeLo, deviceSettings);
    RegistryKey own;
    RegistryKey* reader = opened;
    if (!reader && (settingsHash != 0 || installTimeLo != 0) &&
        RegistryKey::OpenRegistryKey(own, root, key, plat::KEY_READ))
        reader = &own;
    bool changed = false;
    const std::pair<const CKString*, uint32_t> checks[] = {{&hashName, settingsHash}, {&timeName, installTimeLo}};
    for (const auto& [name, current] : checks) {
        if (current == 0)
            continue;
        bool had = false;
        uint32_t stored = 0;
        if (reader && reader->DoesValueExist(*name)) {
            had = true;
            stored = uint32_t(reader->GetLongValue(*name, 0));
        }
        if (had && stored == current)
            continue;
        RegistryKey::CreateRegistryKey(root, key, plat::KEY_ALL_ACCESS).SetLongValue(*name, int32_t(current));
        changed = changed || had;
    }
    return changed;
}

}  // namespace devmodecache

Devmode1stLevelCache::Devmode1stLevelCache(PrinterHandle printer, const CKString& printerName,
                                           const ByteBuffer* deviceSettings, uint64_t operationStamp)
    : m_hPrinter(printer) {
    // An opening is not repeated by the thread while the registry's change
    // stamp it began under holds (no write by any process since, its own
    // fingerprint or dirty-flag writes included) for the same printer, name
    // and device settings. What it found is shared with the objects made
    // from it (a later opening makes a record of its own).
    struct Memo {
        PrinterHandle printer = nullptr;
        uint64_t stamp = 0;
        bool withSettings = false;
        ByteBuffer settings;
        std::shared_ptr<const Opening> opening;
    };
    thread_local Memo memo;
    try {
        // The stamp of the handle's operation under way (see
        // PrintDriver::OperationScope), or the registry's now; one handed in
        // was taken with the handle found open.
        const uint64_t stamp =
            operationStamp != 0 ? operationStamp : PrintDriver::OperationScope::GetChangeStamp(printer);
        if (stamp != 0 && memo.stamp == stamp && memo.printer == printer && memo.opening &&
            !memo.opening->printerName.IsEmpty() &&
            (operationStamp != 0 || plat::GetPrinterHandleAccess(printer) != 0) &&
            (printerName.IsEmpty() || printerName == memo.opening->printerName) &&
            memo.withSettings == (deviceSettings != nullptr) && (!deviceSettings || *deviceSettings == memo.settings)) {
            m_pOpening = memo.opening;
            m_uOpeningStamp = stamp;
            // The key is not opened: the dirty test, the one use a hit makes
            // of it, mostly knows from its own memo under this stamp that
            // there is no flag, and opens the key itself where it must look.
            return;
        }
        const auto made = std::make_shared<Opening>();
        made->printerName = printerName;
        m_pOpening = made;
        if (made->printerName.IsEmpty())
            Printer::GetPrinterName(printer, made->printerName);
        if (!User::GetCurrentUsersRegKeyForDevmode1stLevelCache(printer, made->printerName, made->root,
                                                                made->subKey))
            return;
        made->entriesKey = made->subKey + u"\\" + User::GetDevmode1stLevelCacheEntriesRegSubKeyName();
        // The fingerprints and the dirty flag live in this one key.
        if (!RegistryKey::OpenRegistryKey(m_pKey, made->root, made->subKey, plat::KEY_READ | plat::KEY_WRITE))
            m_pKey.reset();
        if (devmodecache::CompareAndStoreFingerprints(printer, made->root, made->subKey,
                                                      CKString(u"L1CacheDevSettingsHash"),
                                                      CKString(u"L1CacheDriverInstallTimeLo"), m_pKey.get(),
                                                      deviceSettings))
            devmodecache::SetDirtyFlag(printer, made->printerName, CKString(devmodecache::kFirstLevelDirtyFlag));
        if (stamp != 0 && !made->printerName.IsEmpty()) {
            memo.printer = printer;
            memo.stamp = stamp;
            memo.withSettings = deviceSettings != nullptr;
            memo.settings = deviceSettings ? *deviceSettings : ByteBuffer();
            memo.opening = made;
        }
    } catch (const std::exception& e) {
        ReportSuppressed(e, u"Devmode1stLevelCache::Devmode1stLevelCache", kContentionNote);
    }
}

Devmode1stLevelCache::~Devmode1stLevelCache() = default;

const Devmode1stLevelCache::Opening& Devmode1stLevelCache::GetOpening() const noexcept {
    static const Opening none;
    return m_pOpening ? *m_pOpening : none;
}

bool Devmode1stLevelCache::TryToGetMergedDevmodeFrom1stLevelCache(uint32_t hash, std::vector<uint8_t>& out) {
    out.clear();
    if (GetOpening().entriesKey.IsEmpty())
        return false;
    return TryToTakeMergedDevmodeFrom1stLevelCache(hash, [&out](const std::vector<uint8_t>& bytes, bool) {
        out = bytes;
        return true;
    });
}

bool Devmode1stLevelCache::TryToTakeMergedDevmodeFrom1stLevelCache(uint32_t hash,
                                                                   const DevmodeInMemoryCache::Taker& take) {
    const Opening& opening = GetOpening();
    if (opening.entriesKey.IsEmpty())
        return false;
    const uint64_t stamp = m_uOpeningStamp;
    m_uOpeningStamp = 0;
    return DevmodeInMemoryCache::GetInstance().Take(m_hPrinter, opening.entriesKey, hash, take,
                                                    opening.printerName, m_pKey.get(), stamp);
}

void Devmode1stLevelCache::WriteDevmodeToCache(uint32_t hash, const uint8_t* devmode, size_t length) {
    const Opening& opening = GetOpening();
    if (!devmode || hash == 0 || opening.entriesKey.IsEmpty())
        return;
    const size_t total = devmodecache::DevmodeTotalSize(devmode, length);
    if (!devmodecache::IsCacheableDevmode(devmode, length, total))
        return;
    DevmodeInMemoryCache::GetInstance().Store(m_hPrinter, opening.entriesKey, hash, devmode, total,
                                              opening.printerName, m_pKey.get());
}
