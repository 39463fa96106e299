/*
 * Caches print capabilities, tickets and devmodes per user and printer, so that a repeated request
 * can be answered from a file. Each item is a file named by type and 32-bit key, while registry
 * values named by type and rank list the keys from newest to oldest. Lookups and writes hold a
 * named mutex while they use both, and pruning drops items past each type's limit.
 * InitializeOrReinitialize must bind the printer first; it also clears the cache when device
 * settings or the driver install time have changed. A dirty flag in the registry makes the next
 * lookup clear the cache.
 */
#include "complugins/ptpcprovider/PtPcProviderCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KMutex.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFileWithCompression.h"

const char16_t PtPcProviderCache::kMutexName[] = u"Kovra_PrintDriver_V5.0_PtPcCache";

namespace {

constexpr char16_t kDirtyFlag[] = u"PtPcCachesDirty";
constexpr char16_t kDevSettingsHash[] = u"DevSettingsHash";
constexpr char16_t kDriverInstallTimeLo[] = u"DriverInstallTimeLo";
constexpr size_t kMaximumHashedAttributeBytes = 5900;

// The cache's named mutex for one operation; released when it goes.
class CacheLock {
public:
    // The wait can fail, so construction may end without the mutex. Users must test Held before
    // they touch the registry or the files.
    CacheLock() : m_mutex(PtPcProviderCache::kMutexName) {
        m_bHeld = m_mutex.WaitWithRetry(PtPcProviderCache::kMutexWaitMilliseconds, PtPcProviderCache::kMutexRetries);
    }
    bool Held() const noexcept { return m_bHeld; }

private:
    KMutex m_mutex;
    bool m_bHeld = false;
};

// Gives an empty string when the path cannot be mapped, which IsPrivateToUser then refuses.
// Trailing slashes go because lstat follows a link whose path ends in one; a lone slash is kept.
std::string LinuxPath(const CKString& windows) {
    std::string out;
    if (plat::MapWindowsPath(windows.View(), out) != plat::ERROR_SUCCESS)
        return {};
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// A file or folder of the cache that only this user can reach: no link,
// owned by the user, nothing granted to group or others.
bool IsPrivateToUser(const std::string& path, bool folder) {
    // lstat examines a symbolic link itself, so a link fails the type test below even when its
    // target would pass.
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    // Mask 077 covers the group and other bits: mode 0600 passes, while 0640 leaves 040 and fails.
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// A missing value reads as 0, which the binding checks take to mean that nothing has been stored
// yet.
uint32_t ReadDword(const RegistryKey& key, const CKString& name) {
    return static_cast<uint32_t>(key.GetLongValue(name, 0));
}

}  // namespace

PtPcProviderCache::PtPcProviderCache() = default;
PtPcProviderCache::~PtPcProviderCache() = default;

// An empty function makes HashDevmodeForPtPcCache hash the devmode's leading bytes itself. A
// change of function can change the ticket keys, and items stored under the former keys are then
// no longer found.
void PtPcProviderCache::SetPlatformFeatureHashFunction(PlatformFeatureHashFunction function) {
    m_fnPlatformFeatureHash = std::move(function);
}

void PtPcProviderCache::SetMaxCacheEntriesForType(ItemType type, int32_t count) noexcept {
    // A negative count is kept as 0, and 0 turns the type off: lookups miss and writes return 0
    // without taking the mutex. Lowering a limit deletes nothing by itself; the next prune does
    // that.
    const int32_t kept = count < 0 ? 0 : count;
    switch (type) {
    case eItemTypePrintCapabilities: m_nMaxPrintCapabilities = kept; break;
    case eItemTypePrintTicket: m_nMaxPrintTickets = kept; break;
    case eItemTypeDevmode: m_nMaxDevmodes = kept; break;
    }
}

int32_t PtPcProviderCache::GetMaxCacheEntriesForType(ItemType type) const noexcept {
    switch (type) {
    case eItemTypePrintCapabilities: return m_nMaxPrintCapabilities;
    case eItemTypePrintTicket: return m_nMaxPrintTickets;
    case eItemTypeDevmode: return m_nMaxDevmodes;
    default: return 0;
    }
}

// The prefixes serve both file names and registry value names. None may be the start of another,
// since entries are told apart by prefix alone.
const char16_t* PtPcProviderCache::GetCacheFileNamePrefix(ItemType type) noexcept {
    switch (type) {
    case eItemTypePrintCapabilities: return u"pc";
    case eItemTypePrintTicket: return u"pt";
    case eItemTypeDevmode: return u"dm";
    default: return u"";
    }
}

// Four padded hex digits make text order equal rank order: rank 10 becomes pc000a and sorts after
// pc0009. The sort and the digit parser in the prune both rely on this width.
CKString PtPcProviderCache::GetPtpcCacheRegValueName(ItemType type, int32_t rank) {
    return KovraUtilities::formatString(u"%s%04x", GetCacheFileNamePrefix(type), rank);
}

// Gives an empty string when the folder is unknown or fails the privacy check, and callers must
// test for that. Key 0x1a2b of a print ticket yields a name ending in pt_1a2b.tmp. No separator is
// added, so the folder has to end in one.
CKString PtPcProviderCache::GetCacheFileNameWithPathForItem(uint32_t key, ItemType type) {
    int32_t error = 0;
    const CKString folder =
        User::GetCurrentUsersFolderPathForPtPcCache(m_hPrinter, m_csPrinterName, true, error, CKString());
    if (error != 0 || folder.IsEmpty())
        return CKString();
    // The result of chmod is not tested, because the check after it looks at the mode really in
    // force.
    const std::string linux = LinuxPath(folder);
    ::chmod(linux.c_str(), 0700);
    if (!IsPrivateToUser(linux, true))
        return CKString();
    return KovraUtilities::formatString(u"%s%s_%x.tmp", folder, GetCacheFileNamePrefix(type), key);
}

// ---------------------------------------------------------------- binding

void PtPcProviderCache::InitializeOrReinitialize(PrinterHandle printer, IPrintCoreHelper* coreHelper,
                                                 const ProductData* product) {
    m_hPrinter = printer;
    m_pCoreHelper = coreHelper;
    m_pProductData = product;
    m_csPrinterName.Empty();
    // A printer whose name cannot be read is bound with an empty name, for which DeleteCacheFiles
    // does nothing and returns false.
    try {
        Printer::GetPrinterName(printer, m_csPrinterName);
    } catch (const KovraException&) {
        m_csPrinterName.Empty();
    }
    // A missed lock or an exception does not undo the binding; the checks are left for the next
    // call.
    try {
        CacheLock lock;
        if (lock.Held())
            RunBindingChecks();
    } catch (const KovraException&) {
    }
}

// Compares two stored marks with the printer's present state and clears the cache when either has
// changed. Each mark has its own try block, so trouble with the device settings does not stop the
// install time check. The caller already holds the mutex and ClearCache waits for it again, so the
// mutex must let its owner enter twice.
void PtPcProviderCache::RunBindingChecks() {
    std::unique_ptr<RegistryKey> base = GetPtPcCacheBaseRegKey_MustProtectWithMutex();
    if (!base)
        return;
    try {
        const uint32_t stored = ReadDword(*base, kDevSettingsHash);
        Printer printer(m_hPrinter);
        DeviceSettingsManager settings(printer);
        ByteBuffer bytes;
        uint32_t crc = 0;
        if (settings.GetDeviceSettingsDataFromStorage(bytes, crc)) {
            const uint32_t h = Hash32::GetHash32(bytes);
            // A hash of 0 is ignored, and a stored 0 means a first run: the mark is recorded but
            // nothing is cleared. With 0x10 stored and 0x20 computed, the mark becomes 0x20 and
            // the cache is cleared.
            if (h != 0 && h != stored) {
                base->SetLongValue(kDevSettingsHash, static_cast<int32_t>(h));
                if (stored != 0)
                    ClearCache();
            }
        }
    } catch (const KovraException&) {
    }
    try {
        const uint32_t stored = ReadDword(*base, kDriverInstallTimeLo);
        uint32_t installTime = 0, type = 0, needed = 0;
        uint8_t raw[4] = {};
        // The bytes are joined low byte first, so 78 56 34 12 gives 0x12345678 whatever the host's
        // byte order. A failed call or another size leaves installTime at 0, which skips the
        // comparison below.
        if (Printer::GetPrinterDataExMandatoryWrapper(m_hPrinter, u"PrinterDriverData", u"tkInstallTimeLo", &type, raw,
                                                      sizeof raw, &needed) &&
            needed == 4)
            installTime = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
        if (installTime != 0 && installTime != stored) {
            base->SetLongValue(kDriverInstallTimeLo, static_cast<int32_t>(installTime));
            if (stored != 0)
                ClearCache();
        }
    } catch (const KovraException&) {
    }
}

// ---------------------------------------------------------------- registry

std::unique_ptr<RegistryKey> PtPcProviderCache::GetPtPcCacheBaseRegKey_MustProtectWithMutex() {
    // Both failures throw, so a normal return carries a key. Callers must already hold the mutex
    // and be ready for the exception.
    plat::HKEY root = plat::kNullKey;
    CKString path;
    if (!User::GetCurrentUsersRegKeyForPtPcCache(m_hPrinter, m_csPrinterName, root, path))
        KOVRA_THROW(ExceptionRegistryRequest, u"GetPtPcCacheBaseRegKey_MustProtectWithMutex: no key for the printer");
    uint32_t error = 0;
    std::unique_ptr<RegistryKey> key =
        RegistryKey::CreateRegistryKey(root, path, plat::KEY_READ | plat::KEY_WRITE, error);
    if (!key)
        KOVRA_THROW(ExceptionRegistryRequest, u"GetPtPcCacheBaseRegKey_MustProtectWithMutex(%s): %ld", path, error);
    return key;
}

// The ranked entries live in a subkey, apart from the settings hash and install time in the base
// key, so ClearCache can delete them all and keep those two marks.
std::unique_ptr<RegistryKey> PtPcProviderCache::GetPtPcCacheEntriesRegKey_MustProtectWithMutex() {
    std::unique_ptr<RegistryKey> base = GetPtPcCacheBaseRegKey_MustProtectWithMutex();
    uint32_t error = 0;
    std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(
        *base, User::GetPtPcCacheEntriesRegSubKeyName(), plat::KEY_READ | plat::KEY_WRITE, error);
    if (!key)
        KOVRA_THROW(ExceptionRegistryRequest, u"GetPtPcCacheEntriesRegKey_MustProtectWithMutex: %ld", error);
    return key;
}

// Reads and deletes the flag in one visit, so a raised flag starts one clear; the caller has to
// raise it again if that clear fails. A key that cannot be opened counts as no flag.
bool PtPcProviderCache::ReadAndDeletePrinterUserFlag(PrinterHandle printer, const CKString& valueName) {
    try {
        plat::HKEY root = plat::kNullKey;
        CKString path;
        if (!User::GetCurrentUsersRegKeyNameForPrinter(printer, m_csPrinterName, root, path))
            return false;
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, root, path, plat::KEY_READ | plat::KEY_WRITE))
            return false;
        const uint32_t flag = ReadDword(key, valueName);
        key.DeleteValue(valueName);
        return flag != 0;
    } catch (const KovraException&) {
        return false;
    }
}

// Best effort: if the key cannot be opened or an exception occurs, the caller is not told.
void PtPcProviderCache::WritePrinterUserFlag(PrinterHandle printer, const CKString& valueName) {
    try {
        plat::HKEY root = plat::kNullKey;
        CKString path;
        RegistryKey key;
        if (User::GetCurrentUsersRegKeyNameForPrinter(printer, m_csPrinterName, root, path) &&
            RegistryKey::OpenRegistryKey(key, root, path, plat::KEY_READ | plat::KEY_WRITE))
            key.SetLongValue(valueName, 1);
    } catch (const KovraException&) {
    }
}

// The order comes from sorting the names, not from the order in which the registry lists them. The
// rank is part of the name, so the front entry is the most recently used.
std::vector<CKString> PtPcProviderCache::GetPtpcCacheEntryNamesInMruOrder_MustProtectWithMutex(
    const RegistryKey& entries, ItemType type) {
    std::vector<CKString> all, names;
    entries.EnumValueNames(all);
    const CKString prefix = GetCacheFileNamePrefix(type);
    for (const CKString& name : all)
        if (name.GetLength() >= prefix.GetLength() && name.Left(prefix.GetLength()) == prefix)
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the stored keys and not the value names, because an item's rank moves with use. The
// file is not looked at here; the lookup tests it separately.
bool PtPcProviderCache::IsItemReportedToBeInCache_MustProtectWithMutex(uint32_t key, ItemType type) {
    std::unique_ptr<RegistryKey> entries = GetPtPcCacheEntriesRegKey_MustProtectWithMutex();
    for (const CKString& name : GetPtpcCacheEntryNamesInMruOrder_MustProtectWithMutex(*entries, type))
        if (ReadDword(*entries, name) == key)
            return true;
    return false;
}

// Puts the key at rank 0, ahead of the settled ranks that start at 1, and leaves it to the prune
// to drop an older copy and renumber. Returns the number of entries left for the type.
int32_t PtPcProviderCache::UpdateCacheMruList_MustProtectWithMutex(uint32_t key, ItemType type) {
    std::unique_ptr<RegistryKey> entries = GetPtPcCacheEntriesRegKey_MustProtectWithMutex();
    entries->SetLongValue(GetPtpcCacheRegValueName(type, 0), static_cast<int32_t>(key));
    return PruneCache_MustProtectWithMutex(type);
}

// Settles a pending rank 0 entry as rank 1, then drops what lies past the limit. With keys A, B, C
// at ranks 1 to 3 and B newly put at 0, the older B goes and the order becomes B 1, A 2, C 3. A
// limit of 2 then removes C together with its file.
int32_t PtPcProviderCache::PruneCache_MustProtectWithMutex(ItemType type) {
    std::vector<CKString> names;
    try {
        std::unique_ptr<RegistryKey> entries = GetPtPcCacheEntriesRegKey_MustProtectWithMutex();
        names = GetPtpcCacheEntryNamesInMruOrder_MustProtectWithMutex(*entries, type);
        const CKString newestName = GetPtpcCacheRegValueName(type, 0);
        if (!names.empty() && names.front() == newestName) {
            const uint32_t newest = ReadDword(*entries, newestName);
            // The newest key appears once: its older entries go (its file stays).
            for (size_t i = 1; i < names.size();) {
                if (ReadDword(*entries, names[i]) == newest) {
                    entries->DeleteValue(names[i]);
                    names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
            // The keys are all read before the values are deleted, because new names overlap old
            // ones: writing rank 1 in place would overwrite a key still to be moved.
            std::vector<uint32_t> keys;
            for (const CKString& name : names)
                keys.push_back(ReadDword(*entries, name));
            for (const CKString& name : names)
                entries->DeleteValue(name);
            names.clear();
            for (size_t i = 0; i < keys.size(); ++i) {
                const CKString name = GetPtpcCacheRegValueName(type, static_cast<int32_t>(i + 1));
                entries->SetLongValue(name, static_cast<int32_t>(keys[i]));
                names.push_back(name);
            }
        }
        const int32_t limit = GetMaxCacheEntriesForType(type);
        const int prefixLength = CKString(GetCacheFileNamePrefix(type)).GetLength();
        // Going from the last entry to the first means that an erase does not shift the entries
        // still to be visited.
        for (size_t i = names.size(); i-- > 0;) {
            // The digits after the prefix give the rank, so pt000a is rank 10. A name that is too
            // short or holds another character is removed like one past the limit.
            const CKString digits = names[i].Mid(prefixLength, 4);
            int32_t rank = 0;
            bool parsed = digits.GetLength() == 4;
            for (int c = 0; parsed && c < 4; ++c) {
                const char16_t ch = digits[c];
                const int v = ch >= u'0' && ch <= u'9' ? ch - u'0'
                              : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
                              : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10
                                                         : -1;
                parsed = v >= 0;
                rank = rank * 16 + v;
            }
            if (parsed && rank >= 1 && rank <= limit)
                continue;
            // The key must be read before its value is deleted, since the file name is built from
            // it.
            const uint32_t fallen = ReadDword(*entries, names[i]);
            const CKString file = GetCacheFileNameWithPathForItem(fallen, type);
            if (!file.IsEmpty())
                OperatingSystem::DeleteFileW(file);
            entries->DeleteValue(names[i]);
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        }
    } catch (const KovraException&) {
    }
    return static_cast<int32_t>(names.size());
}

// ---------------------------------------------------------------- clearing

bool PtPcProviderCache::DeleteCacheFiles(PrinterHandle printer, const CKString& printerName,
                                         const CKString& baseFolder) {
    if (printerName.IsEmpty())
        return false;
    int32_t error = 0;
    CKString folder = User::GetCurrentUsersFolderPathForPtPcCache(printer, printerName, false, error, baseFolder);
    if (error != 0 || folder.IsEmpty())
        return false;
    OperatingSystem::RemoveTrailingBackslashIfPresent(folder);
    OperatingSystem::DeleteDirectoryRecursively(folder, true);
    struct stat st {};
    return lstat(LinuxPath(folder).c_str(), &st) != 0;
}

// Removes the ranked entries and the files under one lock. Failure in the registry does not stop
// the deletion of files, and the result tells only whether the folder is gone. If just the entries
// go, leftover files are not served, because lookups ask the registry first.
bool PtPcProviderCache::ClearCache() {
    bool deleted = false;
    try {
        CacheLock lock;
        if (!lock.Held())
            return false;
        try {
            std::unique_ptr<RegistryKey> base = GetPtPcCacheBaseRegKey_MustProtectWithMutex();
            base->DeleteKeyAndSubkeys(User::GetPtPcCacheEntriesRegSubKeyName());
        } catch (const KovraException&) {
        }
        deleted = DeleteCacheFiles(m_hPrinter, m_csPrinterName, CKString());
    } catch (const KovraException&) {
        return false;
    }
    // The dirty flag is lowered only after the files have gone; a failed clear leaves it as it
    // was.
    if (deleted)
        ReadAndDeletePrinterUserFlag(m_hPrinter, kDirtyFlag);
    return deleted;
}

// Returns true whenever the flag was found, even if the clear failed, so that a lookup reports a
// miss instead of reading stale items.
bool PtPcProviderCache::ClearCacheIfItHasBeenInvalidated() {
    if (!ReadAndDeletePrinterUserFlag(m_hPrinter, kDirtyFlag))
        return false;
    if (!ClearCache())
        WritePrinterUserFlag(m_hPrinter, kDirtyFlag);  // stale items stay marked
    return true;
}

// ---------------------------------------------------------------- items

bool PtPcProviderCache::TryToGetItemFromCache(uint32_t key, ByteBuffer& out, ItemType type) {
    if (GetMaxCacheEntriesForType(type) == 0)
        return false;
    try {
        CacheLock lock;
        if (!lock.Held() || !IsItemReportedToBeInCache_MustProtectWithMutex(key, type))
            return false;
        const CKString path = GetCacheFileNameWithPathForItem(key, type);
        if (path.IsEmpty() || !IsPrivateToUser(LinuxPath(path), false))
            return false;
        SimpleFileWithCompression file(path);
        if (!file.FileExists())
            return false;
        // The limit on reading is the same one that WriteItemToCache applies before it stores an
        // item.
        file.ReadTheFile(out, kMaximumItemSize);
        // A hit moves the key to the front, so pruning drops the least recently used item and not
        // simply the one written first.
        UpdateCacheMruList_MustProtectWithMutex(key, type);
        return true;
    } catch (const KovraException&) {
        // A read that fails part way may have left data in the buffer, and a miss must hand back
        // none.
        out.clear();
        return false;
    }
}

// Returns the number of entries the type has afterwards, 0 when the type is turned off and -1 on
// failure. The key is recorded only once the file is written and has passed the privacy check, so
// a failed write adds no entry.
int32_t PtPcProviderCache::WriteItemToCache(uint32_t key, const ByteBuffer& bytes, ItemType type) {
    if (GetMaxCacheEntriesForType(type) == 0)
        return 0;
    try {
        CacheLock lock;
        if (!lock.Held() || bytes.size() > kMaximumItemSize)
            return -1;
        const CKString path = GetCacheFileNameWithPathForItem(key, type);
        if (path.IsEmpty())
            return -1;
        SimpleFileWithCompression file(path);
        file.WriteTheFile(bytes);
        const std::string linux = LinuxPath(path);
        if (::chmod(linux.c_str(), 0600) != 0 || !IsPrivateToUser(linux, false))
            return -1;
        return UpdateCacheMruList_MustProtectWithMutex(key, type);
    } catch (const KovraException&) {
        return -1;
    }
}

// Copies the text as UTF-16 without its terminator. The length is counted in bytes, so 10
// characters give 20. On failure bytes is left unchanged.
bool PtPcProviderCache::DocumentText(IXMLDOMDocument2* document, ByteBuffer& bytes) {
    if (!document)
        return false;
    plat::ScopedBstr xml;
    if (FAILED(document->get_xml(xml.receive())) || !xml.get())
        return false;
    bytes.setWithLpbyte(reinterpret_cast<const uint8_t*>(xml.get()), SysStringByteLen(xml.get()));
    return true;
}

// Keeps tickets with a secure print pass code out of the cache. Only direct children of the root
// are examined, and a match needs the element type, the name, the user keywords namespace and text
// that is not blank. An empty pass code therefore does not prevent caching.
bool PtPcProviderCache::ItemCarriesPassCode(IXMLDOMDocument2* printTicket) {
    PrintTicketXmlDocument ticket(printTicket);
    if (!ticket.IsValid())
        return true;  // can't tell: never cached
    CKString uri;
    const XmlDomElement root = ticket.GetRootElement();
    for (XmlDomNode child = root.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        CKString local;
        if (ticket.IsFrameworkElement(child, u"ParameterInit") &&
            PrintSchemaXmlDocument::ResolveNameAttribute(child, uri, local) && local == u"JobSimpleSecurePrint" &&
            uri == ptxml::kUserKeywordsUri && !child.GetTextValue().IsBlank())
            return true;
    }
    return false;
}

// The caller supplies the key here, while the ticket and devmode lookups hash their input to get
// it.
bool PtPcProviderCache::TryToGetPrintCapabilitiesFromCache(uint32_t key, ByteBuffer& out) {
    out.clear();
    if (ClearCacheIfItHasBeenInvalidated())
        return false;
    return TryToGetItemFromCache(key, out, eItemTypePrintCapabilities);
}

// The devmode supplies the key and the ticket is the stored item; TryToGetDevmodeFromCache works
// the other way round.
bool PtPcProviderCache::TryToGetPrintTicketFromCache(plat::DevModeView devmode, ByteBuffer& out) {
    out.clear();
    if (devmode.IsNull())
        return false;
    if (ClearCacheIfItHasBeenInvalidated())
        return false;
    return TryToGetItemFromCache(HashDevmodeForPtPcCache(devmode), out, eItemTypePrintTicket);
}

bool PtPcProviderCache::TryToGetDevmodeFromCache(IXMLDOMDocument2* printTicket, ByteBuffer& out) {
    out.clear();
    if (ClearCacheIfItHasBeenInvalidated())
        return false;
    plat::ScopedBstr xml;
    if (!printTicket || FAILED(printTicket->get_xml(xml.receive())))
        return false;
    return TryToGetItemFromCache(HashWholeXmlDocumentForPtPcCache(xml.get()), out, eItemTypeDevmode);
}

int32_t PtPcProviderCache::WritePrintCapabilitiesXmlToCache(uint32_t key, IXMLDOMDocument2* printCapabilities) {
    ByteBuffer bytes;
    if (!DocumentText(printCapabilities, bytes))
        return -1;
    return WriteItemToCache(key, bytes, eItemTypePrintCapabilities);
}

int32_t PtPcProviderCache::WritePrintTicketXmlToCache(plat::DevModeView devmode, IXMLDOMDocument2* printTicket) {
    if (devmode.IsNull())
        return -1;
    // Stale items must go before the new one is stored, or the next lookup would find the flag and
    // delete the fresh ticket with them.
    ClearCacheIfItHasBeenInvalidated();
    ByteBuffer bytes;
    if (ItemCarriesPassCode(printTicket) || !DocumentText(printTicket, bytes))
        return -1;
    return WriteItemToCache(HashDevmodeForPtPcCache(devmode), bytes, eItemTypePrintTicket);
}

// The stored bytes are the devmode, but the pass code test is made on the ticket, which also
// supplies the key.
int32_t PtPcProviderCache::WriteDevmodeToCache(IXMLDOMDocument2* printTicket, const ByteBuffer& devmode) {
    plat::ScopedBstr xml;
    if (!printTicket || ItemCarriesPassCode(printTicket) || FAILED(printTicket->get_xml(xml.receive())))
        return -1;
    return WriteItemToCache(HashWholeXmlDocumentForPtPcCache(xml.get()), devmode, eItemTypeDevmode);
}

// ---------------------------------------------------------------- keys

uint32_t PtPcProviderCache::HashWholeXmlDocumentForPtPcCache(BSTR xml) noexcept {
    // The exact text is hashed, so tickets that differ only in spacing normally get different
    // keys. SysStringLen counts UTF-16 units, hence the factor 2 for bytes.
    if (!xml)
        return 0;
    return Hash32::GetHash32(xml, static_cast<size_t>(SysStringLen(xml)) * 2);
}

// Joins a hash of the public part with a hash of the private attributes, so a change in either
// normally gives another key. Each call with a devmode reloads m_oKDevmode, so the member holds
// nothing lasting between calls. Null gives 0.
uint32_t PtPcProviderCache::HashDevmodeForPtPcCache(plat::DevModeView devmode) {
    if (devmode.IsNull())
        return 0;
    uint32_t first = 0, second = 0;
    try {
        m_oKDevmode.LoadFromDevmode(devmode.Bytes(), devmode.Length(), true);
        if (m_fnPlatformFeatureHash) {
            first = m_fnPlatformFeatureHash(m_hPrinter, devmode, m_pCoreHelper);
        } else {
            // The smaller length keeps the hash inside a devmode shorter than the full layout;
            // bytes beyond kFullSize are left out of this hash.
            const size_t publicPart = std::min<size_t>(devmode.Length(), plat::DevModeLayout::kFullSize);
            first = Hash32::GetHash32(devmode.Bytes(), publicPart);
        }
        second = m_oKDevmode.HasOemBlock() ? HashAttributeBytesListForPtPcCache(m_oKDevmode) : 0;
    } catch (const KovraException&) {
        second = 0;
    }
    // Writing each number low byte first makes the key independent of the host's byte order:
    // 0x11223344 is stored as 44 33 22 11.
    uint8_t pair[8];
    for (int i = 0; i < 4; ++i) {
        pair[i] = static_cast<uint8_t>(first >> (8 * i));
        pair[4 + i] = static_cast<uint8_t>(second >> (8 * i));
    }
    return Hash32::GetHash32(pair, sizeof pair);
}

// Each attribute adds its id and then its bytes, so moving a value to another id changes the
// input. The result depends on the order GetAttributeIds gives. Persistent attributes are skipped,
// and a change in them leaves this hash as it was.
uint32_t HashAttributeBytesListForPtPcCache(KDevmode& devmode) {
    ByteBuffer bytes;
    for (uint16_t id : devmode.GetAttributeIds()) {
        if (id == KDM_ATTR_PERSISTENT_ATTRIBUTES)
            continue;
        const ByteBuffer* value = devmode.GetAttribute(id);
        bytes.appendWord(id);
        // An attribute without a value still counts through its id, added just above.
        if (value)
            bytes.append(*value);
        if (bytes.size() > kMaximumHashedAttributeBytes)
            return 0;
    }
    return Hash32::GetHash32(bytes);
}
