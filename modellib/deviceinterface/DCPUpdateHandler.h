#pragma once
// DCPUpdateHandler: finds device compatibility packs (cabinets with the
// product data of one product) newer than what is installed for a printer,
// fetches them from a repository folder or from the maker's download server
// through a manifest, unpacks them into the machine's public pack folder
// and records the installed versions in the printer's data.
//
// Pack names: "<product id>_<platform>_<version>.cab", the platform "3.2",
// the version four numbers separated by dots. Any other name (from a
// repository folder or a manifest) is refused, so that no name from outside
// can reach a path other than the pack's own file.
//
// Download mode: the manifest base URL is the machine setting
// HKLM "Software\Kovra\PrinterDriver\V5.0\DeviceCompatibilityPack"
// "ManifestBaseURL"; unset (or not an https:// URL) means no download. The
// manifest is "<base URL><platform>_manifest.xml". Manifest and packs are
// fetched over HTTPS only, with the server's certificate verified (the
// HTTP client's trust settings), whatever the per-host protocol memory says;
// a pack URL that is not https:// is skipped.
//
// Repository mode: the folder given by the caller, else the value
// "RepositoryUNCPath" of the same key ("NO_DATA" or absent: none). The
// folder's "Kovra_Product_Mapping.xml" maps system object identifiers to
// product ids.
//
// Stored records:
// - printer data "KDCPVersionData" (REG_BINARY, cabinet-compressed): int32
//   format 100, int32 count, then count pairs of persisted strings (16-bit
//   byte length, UTF-16LE text), product key then version, in key order.
//   A value of another format is rewritten holding its format word only; a
//   value that cannot be decompressed or read is treated as absent.
// - printer data "DCP_Updates_Present" (DWORD) for product "PI47".
// - per user: "<printer key>\DCPUpdateCheckVL", a boolean named by the
//   device id: the automatic check has run for this user, printer and device.
//
// Without a window nothing is shown; the number of the message a window
// would show is kept (GetLastMessageId).
//
// THREADING: made for one call and destroyed after it, on one thread.

#include <cstdint>
#include <map>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class Printer;
class ProductData;

class DCPUpdateHandler {
public:
    static constexpr int32_t kVersionDataFormat = 100;
    static constexpr uint32_t kMaxManifestBytes = 4u * 1024u * 1024u;
    static constexpr uint32_t kMaxPackBytes = 256u * 1024u * 1024u;
    static constexpr uint32_t kMaxMappingFileBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxFolderDepth = 16;

    // Message numbers of the localised text library.
    enum MessageId : int32_t {
        eMsgNone = 0,
        eMsgSearching = 988,
        eMsgNothingFound = 1015,
        eMsgTitle = 1177,
        eMsgInstallFailed = 2044,
        eMsgDownloading = 2064,
        eMsgInstalling = 2505,
        eMsgSharedPrinterFailed = 2872,
        eMsgDownloadFailed = 4356,
    };

    // repository: a folder to search, or null for the machine setting.
    DCPUpdateHandler(const CKString& deviceId, ProductData& productData, const CKString* repository = nullptr);
    DCPUpdateHandler(const DCPUpdateHandler&) = default;
    DCPUpdateHandler& operator=(const DCPUpdateHandler&) = delete;
    virtual ~DCPUpdateHandler() = default;

    // The whole update; true when a pack was installed or found current.
    bool CheckForAndInstallDCPUpdates(bool force, void* window);

    bool GetCFSDirectory(const CKString* repository);
    bool HasDCPsToInstall() const noexcept { return !m_vPacks.empty(); }
    bool DownloadDCPManifest();
    bool ParseDCPManifest(bool& found, const CKString& deviceId);
    bool DownloadDCP();
    bool RecursiveDCPSearch(bool& found, const CKString& folder, bool noMapping, int depth = 0);
    bool InstallDCPs(bool interactive, void* window);
    bool IsDCPNew(const CKString& productKey, const CKString& version);
    bool IsDCPContentCurrent();
    bool CreateLowPermissionsDCPFolder();
    bool CopyMissingOrNewDCPContent(const CKString& server, const CKString& localFolder);
    CKString GetProdIdFromMapFile();
    static bool UpdateVersionMapping(Printer& printer, ProductData& productData);

    // ---- names and versions ------------------------------------------------
    static CKString GetProdIdFromFileName(const CKString& fileName);
    static CKString GetPlatformFromFileName(const CKString& fileName);
    static CKString GetDCPVersionFromFileName(const CKString& fileName);
    // "<id>_<platform>_<version>.cab" (".cab" in any case): the id of
    // letters and digits, the platform and version of digits and dots.
    static bool IsPackFileName(const CKString& fileName);
    // Every one of the four numbers of the new version is at least the old
    // one's and one differs (a component-wise test, not an ordering);
    // false when either is not four numbers.
    static bool IsVersionNewer(const CKString& oldVersion, const CKString& newVersion);
    // The product id of the first "Product" one of whose "SystemObjectId"
    // texts occurs in the device id; empty when none (or no document).
    static CKString FindProductIdInMappingDocument(const ByteBuffer& document, const CKString& deviceId);

    // ---- "KDCPVersionData" ----------------------------------------------------
    // Reads the uncompressed form: false for damaged bytes. A format other
    // than 100 answers true with that format and no pairs.
    static bool ParseVersionData(const ByteBuffer& uncompressed, int32_t& format,
                                 std::map<CKString, CKString>& pairs);
    static ByteBuffer SerializeVersionData(int32_t format, const std::map<CKString, CKString>& pairs);
    // The printer's stored value, decompressed and read; false when absent
    // or damaged.
    static bool ReadStoredVersionData(Printer& printer, int32_t& format, std::map<CKString, CKString>& pairs);

    // ---- facts -------------------------------------------------------------------
    const CKString& GetManifestURL() const noexcept { return m_sManifestURL; }
    const CKString& GetRepositoryFolder() const noexcept { return m_sRepository; }
    bool HasRepository() const noexcept { return m_bHaveRepository; }
    const std::vector<CKString>& GetPacks() const noexcept { return m_vPacks; }
    void SetManifestForTesting(const ByteBuffer& manifest) { m_oManifest = manifest; }
    MessageId GetLastMessageId() const noexcept { return m_eLastMessage; }

    // The registry key of the settings and the value names.
    static const char16_t* const kSettingsKey;
    static const char16_t* const kRepositoryValue;
    static const char16_t* const kManifestBaseValue;

private:
    void SetPlatform(const CKString& platform) { m_sPlatform = platform; }
    void SetManifestPath();
    CKString UpdateCheckKey() const;
    CKString DownloadedPackPath(const CKString& url) const;

    ByteBuffer m_oManifest;
    bool m_bHaveRepository = false;
    CKString m_sRepository;
    CKString m_sManifestURL;
    CKString m_sPlatform;
    CKString m_sDeviceId;
    ProductData& m_rProductData;
    std::vector<CKString> m_vPacks;
    // Repository mode: the folder each listed pack was found in (packs of
    // sub-folders are installed from there).
    std::map<CKString, CKString> m_repositoryFolders;
    // Download mode: the pack files fetched, by URL.
    std::map<CKString, CKString> m_downloaded;
    MessageId m_eLastMessage = eMsgNone;
};
