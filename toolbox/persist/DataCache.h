#pragma once
// DataCache: named values that the driver caches for one printer, per user,
// in the registry.
//
// Where. The values live in one key:
// - low-integrity cache: HKEY_LOCAL_MACHINE
//   "Software\Kovra\PrinterDriver\V5.0\Low\<user key>\<printer key>[\<key path>]",
//   where <user key> is the SID of the thread's user ("S-1-22-1-<uid>") and
//   the "Low" key is open for writing by every user and by low-integrity
//   threads (whoever may create it, the administrator at installation or
//   the first write that may, opens it up);
// - otherwise: the hive ("Software\Kovra\PrinterDriver\V5.0\<printer key>[\<key path>]")
//   with the hive HKEY_CURRENT_USER unless one is given (or set by SetHKEY).
// <printer key> is KovraUtilities::ConvertPrinterNameToRegistryKey of the
// printer's name; the optional key path (typically
// KovraUtilities::ConvertPortNameToRegistryKey of the port) is appended.
//
// What. Each value is REG_BINARY: the payload followed by a 12-byte trailer
// (see docs/formats.md, "Registry data cache"):
//   payload   the caller's bytes, or their CabCompressedBuffer form when the
//             bytes are longer than 256 and the compressed form is shorter
//   u64 LE    the write time as a FILETIME (100 ns since 1601-01-01 UTC);
//             bit 63, which no real time sets, marks a compressed payload
//   u32 LE    CRC-32 of the payload bytes as stored, seeded with the driver
//             CRC (GetCurrentCRC)
// The driver CRC is the CRC-32 of the installed driver's identity, seeded
// with the seed the cache was built with: an entry written by another
// driver build, or with another seed, reads as absent.
//
// Failures. A value that is missing, too short, of another type, whose CRC
// does not match or whose compressed payload is damaged reads as absent.
// Reads (GetCached*Value) absorb registry failures as well (the result is
// empty / the default). Every other failure raises ExceptionDataCacheFailure.
//
// Reads. A read asks the registry unless the calling thread read the same
// value (hive, key path, name, driver CRC) while the registry's change stamp
// still holds: each thread keeps its latest few answers, absent ones
// included, under one stamp (wiped when dropped); a write by any process
// moves the stamp. The process keeps the payloads of the latest compressed
// values it decoded and hands one out again only for the very same stored
// bytes (and driver CRC).
//
// Printer handles. Until the print-system stand-in serves printer names, a
// handle is turned into a name by the resolver installed with
// SetPrinterNameResolver; with none installed (or when it fails) the handle
// constructors raise ExceptionDataCacheFailure. The driver identity comes
// from SetDriverIdentityResolver in the same way (none installed: empty
// identity, so the driver CRC is the seed itself).

#include <cstdint>

#include "platform/registry/Registry.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class RegistryKey;

class DataCache {
public:
    // Payloads longer than this are offered to compression.
    static constexpr size_t kCompressionThreshold = 256;
    static constexpr size_t kTrailerSize = 12;
    static constexpr uint64_t kCompressedFlag = 0x8000000000000000ull;

    // ---- by printer name
    DataCache(const CKString& printerName, uint32_t seed, bool lowIntegrity);
    DataCache(const CKString& printerName, const CKString& keyPath, uint32_t seed, bool lowIntegrity);
    // hive kNullKey: the default hive (HKEY_CURRENT_USER). Without
    // allowWrites the cache only reads (writes and deletes raise
    // ExceptionDataCacheFailure).
    DataCache(const CKString& printerName, plat::HKEY hive, const CKString& keyPath, uint32_t seed,
              bool allowWrites = true);
    DataCache(const char16_t* printerName, uint32_t seed, bool lowIntegrity)
        : DataCache(CKString(printerName), seed, lowIntegrity) {}
    DataCache(const char16_t* printerName, const CKString& keyPath, uint32_t seed, bool lowIntegrity)
        : DataCache(CKString(printerName), keyPath, seed, lowIntegrity) {}
    DataCache(const char16_t* printerName, plat::HKEY hive, const CKString& keyPath, uint32_t seed,
              bool allowWrites = true)
        : DataCache(CKString(printerName), hive, keyPath, seed, allowWrites) {}

    // ---- by printer handle (the name comes from the printer-name resolver)
    DataCache(void* printerHandle, uint32_t seed, bool lowIntegrity);
    DataCache(void* printerHandle, const CKString& keyPath, uint32_t seed, bool lowIntegrity);
    DataCache(void* printerHandle, plat::HKEY hive, const CKString& keyPath, uint32_t seed, bool allowWrites = true);

    virtual ~DataCache();
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;

    // Stores the bytes with their trailer; does nothing (false) for empty
    // bytes. storeUncompressed keeps the payload as given even when it
    // would compress. True when stored.
    bool SetCachedValue(const CKString& name, const ByteBuffer& bytes, bool storeUncompressed = false);
    // A number as 4 bytes little-endian.
    bool SetCachedValue(const CKString& name, int32_t value, bool storeUncompressed = false);
    // Text as UTF-16LE with a terminating zero unit.
    bool SetCachedValue(const CKString& name, const CKString& text, bool storeUncompressed = false);

    // Empties `out`, then fills it with the stored payload (uncompressed)
    // and *writeTime with its FILETIME when the value is there and sound.
    // False when it is absent.
    bool GetCachedBytesValue(const CKString& name, ByteBuffer& out, uint64_t* writeTime = nullptr) const;
    // A payload of exactly 4 bytes; the default otherwise.
    int32_t GetCachedLongValue(const CKString& name, int32_t defaultValue, uint64_t* writeTime = nullptr) const;
    // The text up to its first zero unit (an odd last byte is ignored); the
    // default when absent.
    CKString GetCachedStringValue(const CKString& name, const CKString& defaultValue = CKString(),
                                  uint64_t* writeTime = nullptr) const;

    // Whether the value is there and sound (as the readers would see it).
    bool DoesCacheExist(const CKString& name) const;
    // The same, handing over the payload (empty when absent): one read where
    // a caller that asks also wants the bytes.
    bool DoesCacheExist(const CKString& name, ByteBuffer& payload) const;
    // Deletes the value; with deleteKey the cache's key goes too (unless it
    // still has sub-keys). A missing value or key is not a failure.
    void DeleteCache(const CKString& name, bool deleteKey = false);

    // Switches the hive for later calls (the key path stays).
    void SetHKEY(plat::HKEY hive);
    plat::HKEY GetHKEY() const noexcept { return m_hive; }
    // The key path below the hive.
    const CKString& GetKeyPath() const noexcept { return m_keyPath; }
    // The driver CRC that seeds the CRC of every value.
    uint32_t GetCurrentCRC() const noexcept { return m_driverCrc; }

    // Makes the shared "Low" key of the low-integrity caches and opens it up
    // for every user, unless it exists: what installing a queue does, as
    // only the administrator may. ERROR_SUCCESS, or why not.
    static uint32_t PrepareLowIntegrityBase();

    // ---- hooks (process-wide; null restores the default)
    using PrinterNameResolver = bool (*)(void* printerHandle, CKString& printerName);
    using DriverIdentityResolver = bool (*)(const CKString& printerName, ByteBuffer& identity);
    using Clock = uint64_t (*)();  // current time as a FILETIME
    static void SetPrinterNameResolver(PrinterNameResolver resolver) noexcept;
    static void SetDriverIdentityResolver(DriverIdentityResolver resolver) noexcept;
    static void SetClock(Clock clock) noexcept;

    // The stored form of a payload (trailer included), as SetCachedValue
    // writes it, and its reverse (false for anything unsound).
    static ByteBuffer EncodeValue(const ByteBuffer& bytes, uint32_t driverCrc, uint64_t writeTime,
                                  bool storeUncompressed);
    static bool DecodeValue(const uint8_t* stored, size_t size, uint32_t driverCrc, ByteBuffer& out,
                            uint64_t* writeTime);

private:
    void Setup(const CKString& printerName, void* printerHandle, plat::HKEY hive, const CKString& keyPath,
               uint32_t seed, bool lowIntegrity, bool allowWrites);
    static CKString ResolvePrinterName(void* printerHandle);
    // Opens the cache key for reading; false when it does not exist.
    bool OpenForReading(RegistryKey& key) const;
    // Opens (creating) the cache key for writing.
    RegistryKey OpenForWriting() const;
    void EnsureLowIntegrityBase() const;
    bool ReadValue(const CKString& name, ByteBuffer& out, uint64_t* writeTime) const;
    void RequireWritable(const char* operation) const;

    plat::HKEY m_hive = plat::HKEY_CURRENT_USER;
    CKString m_keyPath;
    uint32_t m_driverCrc = 0;
    bool m_lowIntegrity = false;
    bool m_allowWrites = true;
};
