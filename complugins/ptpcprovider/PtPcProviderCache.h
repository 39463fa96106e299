#pragma once
// PtPcProviderCache: the per-user, per-printer cache of the print-ticket
// provider's results: print capabilities documents ("pc", 10 kept), print
// tickets made from a devmode ("pt", 20) and devmodes made from a print
// ticket ("dm", 20).
//
// Where it lives (per user and printer):
// - the user's low-integrity key for the printer: "PtPcCachesDirty"
//   (nonzero: every item is stale; other components raise it);
// - that key + "\PtPcCache": "DevSettingsHash" and "DriverInstallTimeLo",
//   the fingerprints of the last validation;
// - its sub-key "Entries": one DWORD a cached item, named prefix + four
//   lower-case hexadecimal digits ("pt0001"), the item's key; the number
//   is its rank in most-recently-used order, 1 the newest;
// - the user's cache folder for the printer ("...\ptpc\"), one file an
//   item, "%s%s_%x.tmp" (folder, prefix, key), written as a compressed,
//   CRC-checked file. Items of kinds 1 and 2 are the XML text as UTF-16LE
//   code units without a terminator; kind 3 the devmode bytes.
//
// Every registry and file operation runs under the named mutex
// "Kovra_PrintDriver_V5.0_PtPcCache" (WaitWithRetry(100, 100)), shared by
// all processes of all users. Nothing fails its caller: contention and
// damage are misses (false) or unwritten items (-1).
//
// Safety: the cache folder is below the shared low-integrity folder, so a
// file or folder that is a link, is not owned by the user or is open to
// others is never read (a miss); the folder is made 0700 and items 0600.
// An item that carries a pass code (the provider tells, see
// ItemCarriesPassCode) is never written.
//
// A mended behaviour: a raised "PtPcCachesDirty" whose clearing fails is
// written back, so the next lookup tries again (the stale items are never
// served).
//
// One cache object is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "complugins/KDevmode.h"
#include "platform/com/XmlDomDocument2.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/User.h"

class ProductData;
class RegistryKey;
class IPrintCoreHelper;

class PtPcProviderCache {
public:
    enum ItemType : int32_t {
        eItemTypePrintCapabilities = 1,
        eItemTypePrintTicket = 2,
        eItemTypeDevmode = 3,
    };

    static constexpr uint32_t kMaximumItemSize = 11534336;  // 11 MiB
    static constexpr uint32_t kMutexWaitMilliseconds = 100;
    static constexpr uint32_t kMutexRetries = 100;
    static const char16_t kMutexName[];

    // The devmode's platform-feature hash (the first half of the devmode
    // key). The data model's platform feature manager supplies it once it
    // is available; until then the default hashes the whole public part
    // of the devmode (every public setting changes the key).
    using PlatformFeatureHashFunction = std::function<uint32_t(PrinterHandle, plat::DevModeView, IPrintCoreHelper*)>;

    PtPcProviderCache();
    virtual ~PtPcProviderCache();
    PtPcProviderCache(const PtPcProviderCache&) = delete;
    PtPcProviderCache& operator=(const PtPcProviderCache&) = delete;

    virtual void Dump() const {}

    void InitializeOrReinitialize(PrinterHandle printer, IPrintCoreHelper* coreHelper, const ProductData* product);

    bool TryToGetPrintCapabilitiesFromCache(uint32_t key, ByteBuffer& out);
    bool TryToGetPrintTicketFromCache(plat::DevModeView devmode, ByteBuffer& out);
    bool TryToGetDevmodeFromCache(IXMLDOMDocument2* printTicket, ByteBuffer& out);

    int32_t WritePrintCapabilitiesXmlToCache(uint32_t key, IXMLDOMDocument2* printCapabilities);
    int32_t WritePrintTicketXmlToCache(plat::DevModeView devmode, IXMLDOMDocument2* printTicket);
    int32_t WriteDevmodeToCache(IXMLDOMDocument2* printTicket, const ByteBuffer& devmode);

    uint32_t HashDevmodeForPtPcCache(plat::DevModeView devmode);
    static uint32_t HashWholeXmlDocumentForPtPcCache(BSTR xml) noexcept;

    // Deletes every item of this printer (the "Entries" key and the
    // folder); true when the folder is gone.
    bool ClearCache();

    void SetPlatformFeatureHashFunction(PlatformFeatureHashFunction function);
    // The file of an item (the folder is created); empty when it can't be had.
    CKString GetCacheFileNameWithPathForItem(uint32_t key, ItemType type);
    const CKString& GetPrinterName() const noexcept { return m_csPrinterName; }
    // Whether a print ticket's text holds a pass code (a non-empty
    // JobSimpleSecurePrint parameter): such tickets and their devmodes are
    // never cached.
    static bool ItemCarriesPassCode(IXMLDOMDocument2* printTicket);

    int32_t GetMaxCacheEntriesForType(ItemType type) const noexcept;
    // How many items of a kind are kept; 0 turns the kind off (no lookups,
    // no writes).
    void SetMaxCacheEntriesForType(ItemType type, int32_t count) noexcept;
    static const char16_t* GetCacheFileNamePrefix(ItemType type) noexcept;
    static CKString GetPtpcCacheRegValueName(ItemType type, int32_t rank);

private:
    static bool DeleteCacheFiles(PrinterHandle printer, const CKString& printerName, const CKString& baseFolder);
    std::unique_ptr<RegistryKey> GetPtPcCacheBaseRegKey_MustProtectWithMutex();
    std::unique_ptr<RegistryKey> GetPtPcCacheEntriesRegKey_MustProtectWithMutex();
    bool ClearCacheIfItHasBeenInvalidated();
    std::vector<CKString> GetPtpcCacheEntryNamesInMruOrder_MustProtectWithMutex(const RegistryKey& entries,
                                                                              ItemType type);
    bool IsItemReportedToBeInCache_MustProtectWithMutex(uint32_t key, ItemType type);
    int32_t PruneCache_MustProtectWithMutex(ItemType type);
    int32_t UpdateCacheMruList_MustProtectWithMutex(uint32_t key, ItemType type);
    bool TryToGetItemFromCache(uint32_t key, ByteBuffer& out, ItemType type);
    int32_t WriteItemToCache(uint32_t key, const ByteBuffer& bytes, ItemType type);
    bool ReadAndDeletePrinterUserFlag(PrinterHandle printer, const CKString& valueName);
    void WritePrinterUserFlag(PrinterHandle printer, const CKString& valueName);
    static bool DocumentText(IXMLDOMDocument2* document, ByteBuffer& bytes);
    void RunBindingChecks();

    PrinterHandle m_hPrinter = nullptr;
    CKString m_csPrinterName;
    int32_t m_nMaxPrintCapabilities = 10;
    int32_t m_nMaxPrintTickets = 20;
    int32_t m_nMaxDevmodes = 20;
    IPrintCoreHelper* m_pCoreHelper = nullptr;
    const ProductData* m_pProductData = nullptr;
    KDevmode m_oKDevmode;
    PlatformFeatureHashFunction m_fnPlatformFeatureHash;
};

// The hash of a devmode's private attributes for the cache key: every
// attribute but the persistent-attributes one, in ascending id order, as its
// 16-bit id (little-endian) followed by its bytes; 0 when these exceed
// 5,900 bytes.
uint32_t HashAttributeBytesListForPtPcCache(KDevmode& devmode);
