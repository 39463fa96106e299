#include "toolbox/persist/DataCache.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <string.h>

#include "platform/os/Files.h"
#include "platform/win/Identity.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/RegistryKey.h"

using namespace plat;

namespace {

constexpr char16_t kDriverUserBasePath[] = u"Software\\Kovra\\PrinterDriver\\V5.0\\";
constexpr char16_t kLowIntegrityBaseKey[] = u"Software\\Kovra\\PrinterDriver\\V5.0\\Low";

std::atomic<DataCache::PrinterNameResolver> g_printerNameResolver{nullptr};
std::atomic<DataCache::DriverIdentityResolver> g_driverIdentityResolver{nullptr};
std::atomic<DataCache::Clock> g_clock{nullptr};

// Payloads of compressed values as last decoded, by their stored bytes.
// Decoding is a function of the stored bytes and the driver CRC alone, so a
// value read again unchanged is handed out without inflating and checking
// it again, while any change (another process's write, damage) misses and
// is decoded afresh. The latest few are kept.
class DecodedValues {
public:
    bool Find(const uint8_t* stored, size_t size, uint32_t driverCrc, ByteBuffer& out, uint64_t* writeTime) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& e : m_entries) {
            if (e.driverCrc != driverCrc || e.stored.size() != size || std::memcmp(e.stored.data(), stored, size) != 0)
                continue;
            out = e.payload;
            if (writeTime)
                *writeTime = e.writeTime;
            return true;
        }
        return false;
    }
    void Store(const uint8_t* stored, size_t size, uint32_t driverCrc, const ByteBuffer& payload, uint64_t writeTime) {
        if (size + payload.size() > kMaxEntryBytes)
            return;
        Entry e{driverCrc, ByteBuffer(stored, size), payload, writeTime};
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() < kEntries) {
            m_entries.push_back(std::move(e));
        } else {
            m_entries[m_next] = std::move(e);
            m_next = (m_next + 1) % kEntries;
        }
    }

private:
    static constexpr size_t kEntries = 16;
    static constexpr size_t kMaxEntryBytes = 256 * 1024;
    struct Entry {
        uint32_t driverCrc;
        ByteBuffer stored;
        ByteBuffer payload;
        uint64_t writeTime;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

DecodedValues& Decoded() {
    static DecodedValues* const decoded = new DecodedValues;  // kept to the end: readers may run at exit
    return *decoded;
}

// The values this thread read last, with their answers (payload and write
// time, or absent), while the registry's change stamp they were read under
// holds. An answer is kept only when the stamp did not move during its read.
struct Answer {
    bool found = false;
    ByteBuffer payload;
    uint64_t writeTime = 0;
};

class KeptReads {
public:
    ~KeptReads() { Drop(); }

    const Answer* Find(uint64_t stamp, plat::HKEY hive, const CKString& keyPath, const CKString& name,
                              uint32_t driverCrc) noexcept;
    void Keep(uint64_t stamp, plat::HKEY hive, const CKString& keyPath, const CKString& name, uint32_t driverCrc,
              bool found, const ByteBuffer& payload, uint64_t writeTime);

private:
    void Drop() noexcept;
    static constexpr size_t kEntries = 16;
    static constexpr size_t kMaxPayload = 64 * 1024;
    struct Entry {
        plat::HKEY hive;
        CKString keyPath;
        CKString name;
        uint32_t driverCrc;
        Answer answer;
    };
    uint64_t m_stamp = 0;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

void Wipe(ByteBuffer& bytes) noexcept {
    if (!bytes.empty())
        ::explicit_bzero(bytes.getLpbyte(), bytes.size());
}

void KeptReads::Drop() noexcept {
    for (Entry& e : m_entries)
        Wipe(e.answer.payload);
    m_entries.clear();
    m_next = 0;
}

const Answer* KeptReads::Find(uint64_t stamp, plat::HKEY hive, const CKString& keyPath, const CKString& name,
                              uint32_t driverCrc) noexcept {
    if (stamp != m_stamp) {
        Drop();
        m_stamp = stamp;
        return nullptr;
    }
    for (const Entry& e : m_entries)
        if (e.hive == hive && e.driverCrc == driverCrc && e.name == name && e.keyPath == keyPath)
            return &e.answer;
    return nullptr;
}

void KeptReads::Keep(uint64_t stamp, plat::HKEY hive, const CKString& keyPath, const CKString& name,
                     uint32_t driverCrc, bool found, const ByteBuffer& payload, uint64_t writeTime) {
    if (stamp != m_stamp || payload.size() > kMaxPayload)
        return;
    Entry e{hive, keyPath, name, driverCrc, Answer{found, payload, writeTime}};
    if (m_entries.size() < kEntries) {
        m_entries.push_back(std::move(e));
    } else {
        Wipe(m_entries[m_next].answer.payload);
        m_entries[m_next] = std::move(e);
        m_next = (m_next + 1) % kEntries;
    }
}

thread_local KeptReads t_keptReads;

// DecodeValue through the decoded payloads of compressed values.
bool DecodeStored(const ByteBuffer& stored, uint32_t driverCrc, ByteBuffer& out, uint64_t* writeTime) {
    bool compressed = false;
    if (stored.size() > DataCache::kTrailerSize) {
        ByteBufferReader trailer(stored.data() + stored.size() - DataCache::kTrailerSize, 8);
        compressed = (trailer.readQword() & DataCache::kCompressedFlag) != 0;
    }
    if (!compressed)
        return DataCache::DecodeValue(stored.data(), stored.size(), driverCrc, out, writeTime);
    if (Decoded().Find(stored.data(), stored.size(), driverCrc, out, writeTime))
        return true;
    uint64_t time = 0;
    if (!DataCache::DecodeValue(stored.data(), stored.size(), driverCrc, out, &time))
        return false;
    Decoded().Store(stored.data(), stored.size(), driverCrc, out, time);
    if (writeTime)
        *writeTime = time;
    return true;
}

uint64_t CurrentFileTime() {
    const DataCache::Clock clock = g_clock.load();
    return clock ? clock() : FileTimeNow();
}

}  // namespace

// ---------------------------------------------------------------- hooks

void DataCache::SetPrinterNameResolver(PrinterNameResolver resolver) noexcept { g_printerNameResolver = resolver; }
void DataCache::SetDriverIdentityResolver(DriverIdentityResolver resolver) noexcept {
    g_driverIdentityResolver = resolver;
}
void DataCache::SetClock(Clock clock) noexcept { g_clock = clock; }

CKString DataCache::ResolvePrinterName(void* printerHandle) {
    CKString name;
    const PrinterNameResolver resolver = g_printerNameResolver.load();
    if (!printerHandle || !resolver || !resolver(printerHandle, name) || name.IsEmpty())
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: no printer name for the printer handle");
    return name;
}

// ---------------------------------------------------------------- construction

DataCache::DataCache(const CKString& printerName, uint32_t seed, bool lowIntegrity) {
    Setup(printerName, nullptr, kNullKey, CKString(), seed, lowIntegrity, true);
}

DataCache::DataCache(const CKString& printerName, const CKString& keyPath, uint32_t seed, bool lowIntegrity) {
    Setup(printerName, nullptr, kNullKey, keyPath, seed, lowIntegrity, true);
}

DataCache::DataCache(const CKString& printerName, HKEY hive, const CKString& keyPath, uint32_t seed,
                     bool allowWrites) {
    Setup(printerName, nullptr, hive, keyPath, seed, false, allowWrites);
}

DataCache::DataCache(void* printerHandle, uint32_t seed, bool lowIntegrity) {
    Setup(ResolvePrinterName(printerHandle), printerHandle, kNullKey, CKString(), seed, lowIntegrity, true);
}

DataCache::DataCache(void* printerHandle, const CKString& keyPath, uint32_t seed, bool lowIntegrity) {
    Setup(ResolvePrinterName(printerHandle), printerHandle, kNullKey, keyPath, seed, lowIntegrity, true);
}

DataCache::DataCache(void* printerHandle, HKEY hive, const CKString& keyPath, uint32_t seed, bool allowWrites) {
    Setup(ResolvePrinterName(printerHandle), printerHandle, hive, keyPath, seed, false, allowWrites);
}

DataCache::~DataCache() = default;

void DataCache::Setup(const CKString& printerName, void* printerHandle, HKEY hive, const CKString& keyPath,
                      uint32_t seed, bool lowIntegrity, bool allowWrites) {
    const CKString printerKey = KovraUtilities::ConvertPrinterNameToRegistryKey(printerName, printerHandle);
    if (printerKey.IsEmpty())
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: the printer has no name");
    if (keyPath.GetLength() > 0 && (keyPath[0] == u'\\' || keyPath.Find(u"\\\\") >= 0))
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: bad key path \"%s\"", keyPath);

    m_lowIntegrity = lowIntegrity;
    m_allowWrites = allowWrites;
    if (lowIntegrity) {
        m_hive = HKEY_LOCAL_MACHINE;
        m_keyPath = CKString(kLowIntegrityBaseKey) + u"\\" + CKString(std::u16string_view(GetThreadUserSidString())) +
                    u"\\" + printerKey;
    } else {
        m_hive = hive == kNullKey ? HKEY_CURRENT_USER : hive;
        m_keyPath = CKString(kDriverUserBasePath) + printerKey;
    }
    if (!keyPath.IsEmpty()) {
        m_keyPath += u"\\";
        m_keyPath += keyPath;
        m_keyPath.TrimRight(u'\\');
    }

    ByteBuffer identity;
    if (const DriverIdentityResolver resolver = g_driverIdentityResolver.load())
        if (!resolver(printerName, identity))
            identity.clear();
    m_driverCrc = Crc32::GetCrc(identity.data(), identity.size(), seed);
}

void DataCache::SetHKEY(HKEY hive) {
    if (!IsPredefinedKey(hive))
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache::SetHKEY: not a hive");
    m_hive = hive;
}

// ---------------------------------------------------------------- stored form

ByteBuffer DataCache::EncodeValue(const ByteBuffer& bytes, uint32_t driverCrc, uint64_t writeTime,
                                  bool storeUncompressed) {
    ByteBuffer stored;
    bool compressed = false;
    if (!storeUncompressed && bytes.size() > kCompressionThreshold) {
        ByteBuffer packed;
        CabCompressedBuffer::CompressBuffer(bytes.data(), bytes.size(), packed);
        if (packed.size() < bytes.size()) {
            stored = std::move(packed);
            compressed = true;
        }
    }
    if (!compressed)
        stored = bytes;
    const uint32_t crc = Crc32::GetCrc(stored.data(), stored.size(), driverCrc);
    ByteBufferWriter w(stored);
    w.writeQword((writeTime & ~kCompressedFlag) | (compressed ? kCompressedFlag : 0));
    w.writeDword(crc);
    return stored;
}

bool DataCache::DecodeValue(const uint8_t* stored, size_t size, uint32_t driverCrc, ByteBuffer& out,
                            uint64_t* writeTime) {
    out.clear();
    if (!stored || size <= kTrailerSize)
        return false;
    const size_t payload = size - kTrailerSize;
    ByteBufferReader trailer(stored + payload, kTrailerSize);
    const uint64_t timeField = trailer.readQword();
    const uint32_t crc = trailer.readDword();
    if (Crc32::GetCrc(stored, payload, driverCrc) != crc)
        return false;
    if (timeField & kCompressedFlag) {
        try {
            CabCompressedBuffer::UncompressBuffer(stored, payload, out);
        } catch (const KovraException&) {
            out.clear();
            return false;
        }
    } else {
        out.setWithLpbyte(stored, payload);
    }
    if (writeTime)
        *writeTime = timeField & ~kCompressedFlag;
    return true;
}

// ---------------------------------------------------------------- keys

bool DataCache::OpenForReading(RegistryKey& key) const {
    std::unique_ptr<RegistryKey> opened;
    if (!RegistryKey::OpenRegistryKey(opened, m_hive, m_keyPath, KEY_READ))
        return false;
    key = std::move(*opened);
    return true;
}

uint32_t DataCache::PrepareLowIntegrityBase() {
    std::unique_ptr<RegistryKey> base;
    if (RegistryKey::OpenRegistryKey(base, HKEY_LOCAL_MACHINE, kLowIntegrityBaseKey, KEY_READ))
        return ERROR_SUCCESS;
    uint32_t status = ERROR_SUCCESS;
    std::unique_ptr<RegistryKey> created =
        RegistryKey::CreateRegistryKey(HKEY_LOCAL_MACHINE, kLowIntegrityBaseKey, KEY_ALL_ACCESS, status);
    if (created)
        status = created->SetWritableByEveryone(true);
    return status;
}

void DataCache::EnsureLowIntegrityBase() const {
    // Normally made at installation; else whoever may create it (the
    // administrator) makes it here.
    const uint32_t status = PrepareLowIntegrityBase();
    if (status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionDataCacheFailure,
                    u"DataCache: the shared key \"HKEY_LOCAL_MACHINE\\%s\" does not exist and this user may not "
                    u"make it (%lu); adding a queue as the administrator makes it",
                    CKString(kLowIntegrityBaseKey), status);
}

RegistryKey DataCache::OpenForWriting() const {
    if (m_lowIntegrity && m_hive == HKEY_LOCAL_MACHINE)
        EnsureLowIntegrityBase();
    uint32_t status = ERROR_SUCCESS;
    std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(m_hive, m_keyPath, KEY_READ | KEY_WRITE, status);
    if (!key)
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: can't open \"%s\" for writing: %lu", m_keyPath, status);
    return std::move(*key);
}

void DataCache::RequireWritable(const char* operation) const {
    if (!m_allowWrites)
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache::%S: the cache was opened for reading", operation);
}

// ---------------------------------------------------------------- values

bool DataCache::SetCachedValue(const CKString& name, const ByteBuffer& bytes, bool storeUncompressed) {
    if (bytes.empty())
        return false;
    RequireWritable("SetCachedValue");
    ByteBuffer stored;
    try {
        stored = EncodeValue(bytes, m_driverCrc, CurrentFileTime(), storeUncompressed);
    } catch (const ExceptionDataCacheFailure&) {
        throw;
    } catch (const KovraException& e) {
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: \"%s\" can't be stored: %s", name, e.GetMessage());
    }
    RegistryKey key = OpenForWriting();
    try {
        key.SetBytesValue(name, stored);
    } catch (const ExceptionRegistryRequest& e) {
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: \"%s\" can't be written: %s", name, e.GetMessage());
    }
    return true;
}

bool DataCache::SetCachedValue(const CKString& name, int32_t value, bool storeUncompressed) {
    ByteBuffer bytes;
    bytes.appendDword(static_cast<uint32_t>(value));
    return SetCachedValue(name, bytes, storeUncompressed);
}

bool DataCache::SetCachedValue(const CKString& name, const CKString& text, bool storeUncompressed) {
    ByteBuffer bytes(text);
    bytes.appendNullChar();
    return SetCachedValue(name, bytes, storeUncompressed);
}

bool DataCache::ReadValue(const CKString& name, ByteBuffer& out, uint64_t* writeTime) const {
    out.clear();
    KeptReads& kept = t_keptReads;
    const uint64_t stamp = RegChangeStamp();
    if (stamp != 0) {
        if (const Answer* answer = kept.Find(stamp, m_hive, m_keyPath, name, m_driverCrc)) {
            if (!answer->found)
                return false;
            out = answer->payload;
            if (writeTime)
                *writeTime = answer->writeTime;
            return true;
        }
    }
    uint64_t time = 0;
    bool found = false;
    {
        RegistryKey key;
        if (OpenForReading(key)) {
            const ByteBuffer stored = key.GetBytesValue(name);
            found = DecodeStored(stored, m_driverCrc, out, &time);
        }
    }
    if (stamp != 0 && RegChangeStamp() == stamp)
        kept.Keep(stamp, m_hive, m_keyPath, name, m_driverCrc, found, out, time);
    if (found && writeTime)
        *writeTime = time;
    return found;
}

bool DataCache::GetCachedBytesValue(const CKString& name, ByteBuffer& out, uint64_t* writeTime) const {
    try {
        return ReadValue(name, out, writeTime);
    } catch (const ExceptionRegistryRequest&) {
        out.clear();
        return false;
    }
}

int32_t DataCache::GetCachedLongValue(const CKString& name, int32_t defaultValue, uint64_t* writeTime) const {
    ByteBuffer bytes;
    uint64_t time = 0;
    if (!GetCachedBytesValue(name, bytes, &time) || bytes.size() != 4)
        return defaultValue;
    if (writeTime)
        *writeTime = time;
    return ByteBufferReader(bytes).readLong();
}

CKString DataCache::GetCachedStringValue(const CKString& name, const CKString& defaultValue,
                                         uint64_t* writeTime) const {
    ByteBuffer bytes;
    uint64_t time = 0;
    if (!GetCachedBytesValue(name, bytes, &time))
        return defaultValue;
    if (writeTime)
        *writeTime = time;
    return CKString(std::u16string_view(RegDecodeString(bytes.data(), bytes.size())));
}

bool DataCache::DoesCacheExist(const CKString& name) const {
    ByteBuffer bytes;
    return DoesCacheExist(name, bytes);
}

bool DataCache::DoesCacheExist(const CKString& name, ByteBuffer& payload) const {
    try {
        return ReadValue(name, payload, nullptr);
    } catch (const ExceptionRegistryRequest& e) {
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: \"%s\" can't be read: %s", name, e.GetMessage());
    }
}

void DataCache::DeleteCache(const CKString& name, bool deleteKey) {
    RequireWritable("DeleteCache");
    try {
        std::unique_ptr<RegistryKey> key;
        if (!RegistryKey::OpenRegistryKey(key, m_hive, m_keyPath, KEY_READ | KEY_WRITE))
            return;  // nothing cached
        uint32_t status = key->DeleteValue(name);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: \"%s\" can't be deleted: %lu", name, status);
        if (!deleteKey)
            return;
        plat::RegKeyInfo info;
        status = RegQueryInfoKey(key->GetHKEY(), info);
        if (status == ERROR_SUCCESS && info.subKeys != 0)
            return;  // other data below it stays
        if (status == ERROR_SUCCESS)
            status = key->DeleteKey(CKString());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && status != ERROR_KEY_DELETED)
            KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: the key \"%s\" can't be deleted: %lu", m_keyPath,
                        status);
    } catch (const ExceptionRegistryRequest& e) {
        KOVRA_THROW(ExceptionDataCacheFailure, u"DataCache: \"%s\" can't be deleted: %s", name, e.GetMessage());
    }
}
