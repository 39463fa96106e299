/*
 * Looks for device compatibility packs newer than what a printer has, fetches them and unpacks
 * them into the public pack folder. CheckForAndInstallDCPUpdates drives the run: a printer on a
 * print server can take content from that server, another one uses the repository folder or,
 * without one, an HTTPS manifest. Both searches fill m_vPacks, with file names in repository mode
 * and URLs in download mode, and InstallDCPs turns each entry into a cabinet path. It then stores
 * the versions with the printer, where IsDCPNew reads them during the next search.
 */
#include "modellib/deviceinterface/DCPUpdateHandler.h"

#include <unistd.h>

#include <atomic>
#include <memory>

#include "netio/http/KHttp.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/env/ThreadTokenManager.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

namespace sys = ProductDataSystem;

const char16_t* const DCPUpdateHandler::kSettingsKey = u"Software\\Kovra\\PrinterDriver\\V5.0\\DeviceCompatibilityPack";
const char16_t* const DCPUpdateHandler::kRepositoryValue = u"RepositoryUNCPath";
const char16_t* const DCPUpdateHandler::kManifestBaseValue = u"ManifestBaseURL";

namespace {

constexpr char16_t kVersionDataValue[] = u"KDCPVersionData";
constexpr char16_t kUpdatesPresentValue[] = u"DCP_Updates_Present";
// Compared with the second field of a pack's file name, and also the start of the manifest's file
// name.
constexpr char16_t kPlatform[] = u"3.2";
// The build suffix of the package's module file names.
constexpr char16_t kBuildSuffix[] = u"VL";

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsAlnum(char16_t c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The four numbers of a version; false unless it is exactly four runs of
// at most nine digits separated by dots.
bool SplitVersion(const CKString& version, uint32_t (&parts)[4])
{
    const std::vector<CKString> fields = version.Tokenize(u'.');
    if (fields.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const CKString& f = fields[i];
        // Nine digits are at most 999999999, so the sum below fits 32 bits; a tenth digit could
        // overflow it.
        if (f.IsEmpty() || f.GetLength() > 9)
            return false;
        uint32_t n = 0;
        for (int k = 0; k < f.GetLength(); ++k) {
            if (!IsDigit(f.GetAt(k)))
                return false;
            n = n * 10 + uint32_t(f.GetAt(k) - u'0');
        }
        parts[i] = n;
    }
    return true;
}

bool StartsWithNoCase(const CKString& text, const char16_t* prefix)
{
    const CKString p(prefix);
    return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// A URL that ends in a slash gives an empty name, and a query string stays part of the name;
// IsPackFileName refuses both.
CKString LastUrlField(const CKString& url)
{
    const int slash = url.ReverseFind(u'/');
    return slash < 0 ? url : url.Mid(slash + 1);
}

// The text of the first child element of that name, or empty.
XmlDomElement FirstChild(const XmlDomNode& parent, const char16_t* name)
{
    // Gives back the element itself, looking at direct children alone; an invalid element means
    // there is none, so callers test isValid() first.
    for (XmlDomNode child = parent.getFirstChild(); child.isValid(); child = child.getNextSibling())
        if (child.isElement() && child.getNodeName() == name)
            return child.AsElement();
    return XmlDomElement();
}

// Whether one of the product's "SystemObjectId" texts occurs in the device id.
bool ProductMatchesDevice(const XmlDomNode& product, const CKString& deviceId)
{
    for (XmlDomNode child = product.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!child.isElement() || child.getNodeName() != u"SystemObjectId")
            continue;
        const CKString oid = child.GetTextValue();
        // The id may occur anywhere in the device id. A blank entry is passed over so that it
        // cannot match by being empty.
        if (!oid.IsBlank() && deviceId.Find(oid.c_str()) >= 0)
            return true;
    }
    return false;
}

std::unique_ptr<XmlDomDocument> ParseDocument(const ByteBuffer& bytes)
{
    if (bytes.empty())
        return nullptr;
    MicrosoftXmlParser parser(CKString(u"DCPUpdateHandler"), false);
    if (!parser.parse(bytes))
        return nullptr;
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    if (!document || !document->getDocumentElement().isValid())
        return nullptr;
    return document;
}

void Trace(const char16_t* text, const CKString& detail = CKString())
{
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kFiles, u"DCPUpdateHandler: %s %s", text,
                                      detail.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and settings
// ---------------------------------------------------------------------------

DCPUpdateHandler::DCPUpdateHandler(const CKString& deviceId, ProductData& productData, const CKString* repository)
    : m_sDeviceId(deviceId), m_rProductData(productData)
{
    // The platform comes first because SetManifestPath puts it into the URL. Both sources are set
    // up here; the update run later prefers the repository if there is one.
    SetPlatform(CKString(kPlatform));
    SetManifestPath();
    m_bHaveRepository = GetCFSDirectory(repository);
}

void DCPUpdateHandler::SetManifestPath()
{
    // Emptied first, so every early return leaves no URL, which turns download mode off.
    m_sManifestURL.Empty();
    CKString base;
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kSettingsKey), plat::KEY_READ))
            base = key.GetStringValue(CKString(kManifestBaseValue), CKString());
    } catch (const KovraException&) {
        base.Empty();
    }
    base.Trim();
    // Packs carry product data the driver trusts: only a server whose
    // certificate is checked may deliver them.
    if (base.IsEmpty() || !StartsWithNoCase(base, u"https://"))
        return;
    // Nothing is put between base and platform, so the setting has to end in a slash: a base
    // ending in packs/ gives packs/3.2_manifest.xml.
    m_sManifestURL = KovraUtilities::formatString(u"%s%s_manifest.xml", base.c_str(), m_sPlatform.c_str());
}

bool DCPUpdateHandler::GetCFSDirectory(const CKString* repository)
{
    // A path given by the caller replaces the registry setting and is taken without a check.
    if (repository != nullptr) {
        m_sRepository = *repository;
        return true;
    }
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kSettingsKey), plat::KEY_READ))
            return false;
        const CKString value = key.GetStringValue(CKString(kRepositoryValue), CKString(u"NO_DATA"));
        if (value == u"NO_DATA" || value.IsBlank())
            return false;
        m_sRepository = value;
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

// The key depends on the printer and the build suffix, so each printer has its own record of
// checks already made.
CKString DCPUpdateHandler::UpdateCheckKey() const
{
    const CKString printerKey = KovraUtilities::ConvertPrinterNameToRegistryKey(
        m_rProductData.GetPrinterName(), m_rProductData.GetAssociatedPrinterHandle());
    return KovraUtilities::formatString(u"%s\\DCPUpdateCheck%s", printerKey.c_str(), kBuildSuffix);
}

// ---------------------------------------------------------------------------
// Names and versions
// ---------------------------------------------------------------------------

CKString DCPUpdateHandler::GetProdIdFromFileName(const CKString& fileName)
{
    const std::vector<CKString> fields = fileName.Tokenize(u'_');
    return fields.empty() ? CKString() : fields[0];
}

CKString DCPUpdateHandler::GetPlatformFromFileName(const CKString& fileName)
{
    const std::vector<CKString> fields = fileName.Tokenize(u'_');
    return fields.size() < 2 ? CKString() : fields[1];
}

CKString DCPUpdateHandler::GetDCPVersionFromFileName(const CKString& fileName)
{
    const std::vector<CKString> fields = fileName.Tokenize(u'_');
    if (fields.size() < 3)
        return CKString();
    CKString version = fields[2];
    if (version.GetLength() >= 4 && version.Right(4).CompareNoCase(u".cab") == 0)
        version = version.Left(version.GetLength() - 4);
    return version;
}

bool DCPUpdateHandler::IsPackFileName(const CKString& fileName)
{
    // The extension is checked before it is cut off below; the minimum length of 4 keeps Right and
    // Left within the name.
    if (fileName.GetLength() < 4 || fileName.GetLength() > 128 || fileName.Right(4).CompareNoCase(u".cab") != 0)
        return false;
    const std::vector<CKString> fields = fileName.Left(fileName.GetLength() - 4).Tokenize(u'_');
    if (fields.size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i) {
        const CKString& f = fields[i];
        if (f.IsEmpty())
            return false;
        for (int k = 0; k < f.GetLength(); ++k) {
            const char16_t c = f.GetAt(k);
            // Letters and digits for the product, digits and dots for platform and version: this
            // leaves no room for a slash or backslash, which matters since the name is joined to
            // folder paths.
            if (i == 0 ? !IsAlnum(c) : !(IsDigit(c) || c == u'.'))
                return false;
        }
    }
    // GetAt(0) is valid because the loop has refused empty fields. A leading dot is refused, so a
    // field cannot be made of dots alone.
    return fields[1].GetAt(0) != u'.' && fields[2].GetAt(0) != u'.';
}

bool DCPUpdateHandler::IsVersionNewer(const CKString& oldVersion, const CKString& newVersion)
{
    uint32_t older[4], newer[4];
    if (!SplitVersion(oldVersion, older) || !SplitVersion(newVersion, newer))
        return false;
    bool differs = false;
    for (int i = 0; i < 4; ++i) {
        if (newer[i] < older[i])
            return false;
        differs = differs || newer[i] != older[i];
    }
    return differs;
}

CKString DCPUpdateHandler::FindProductIdInMappingDocument(const ByteBuffer& bytes, const CKString& deviceId)
{
    const std::unique_ptr<XmlDomDocument> document = ParseDocument(bytes);
    if (!document)
        return CKString();
    const XmlDomElement root = document->getDocumentElement();
    for (XmlDomNode product = root.getFirstChild(); product.isValid(); product = product.getNextSibling()) {
        if (!product.isElement() || product.getNodeName() != u"Product" || !ProductMatchesDevice(product, deviceId))
            continue;
        CKString id;
        product.GetAttribute(CKString(u"productId"), id);
        // The first matching product ends the search, even if it has no productId; the result is
        // then empty.
        return id;
    }
    return CKString();
}

CKString DCPUpdateHandler::GetProdIdFromMapFile()
{
    ByteBuffer bytes;
    // A mapping file that cannot be read within the size limit gives an empty id, which
    // RecursiveDCPSearch takes as nothing to find.
    if (!sys::ReadBoundedFile(sys::JoinPath(m_sRepository, CKString(u"Kovra_Product_Mapping.xml")),
                              kMaxMappingFileBytes, bytes))
        return CKString();
    return FindProductIdInMappingDocument(bytes, m_sDeviceId);
}

// ---------------------------------------------------------------------------
// "KDCPVersionData"
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::ParseVersionData(const ByteBuffer& uncompressed, int32_t& format,
                                        std::map<CKString, CKString>& pairs)
{
    pairs.clear();
    try {
        ByteBufferReader reader(uncompressed);
        format = reader.readLong();
        // Another format is not an error: the result is true with no pairs, and callers look at
        // format to tell this apart.
        if (format != kVersionDataFormat)
            return true;
        const int32_t count = reader.readLong();
        // Each pair takes at least four bytes: a count the bytes cannot hold is damage.
        if (count < 0 || size_t(count) > reader.remaining() / 4)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const ByteBuffer key = reader.readRecord();
            const ByteBuffer version = reader.readRecord();
            // Texts are stored as 16-bit units, so an odd byte count cannot be one.
            if (key.size() % 2 != 0 || version.size() % 2 != 0)
                return false;
            pairs[key.getAsStringValue()] = version.getAsStringValue();
        }
        return true;
    } catch (const KovraException&) {
        pairs.clear();
        return false;
    }
}

ByteBuffer DCPUpdateHandler::SerializeVersionData(int32_t format, const std::map<CKString, CKString>& pairs)
{
    ByteBuffer out;
    // Writes what ParseVersionData reads, in the same order: format, number of pairs, then key and
    // version as one record each.
    out.appendDword(uint32_t(format));
    if (format != kVersionDataFormat)
        return out;
    out.appendDword(uint32_t(pairs.size()));
    for (const auto& [key, version] : pairs) {
        ByteBuffer(key).persistToByteStream(out);
        ByteBuffer(version).persistToByteStream(out);
    }
    return out;
}

// False covers a missing, empty, undecodable or damaged value alike; true with another format is
// possible, so callers check that too.
bool DCPUpdateHandler::ReadStoredVersionData(Printer& printer, int32_t& format, std::map<CKString, CKString>& pairs)
{
    pairs.clear();
    try {
        ByteBuffer stored;
        if (!printer.GetPrinterData(CKString(kVersionDataValue), stored) || stored.empty())
            return false;
        ByteBuffer plain;
        CabCompressedBuffer::UncompressBuffer(stored, plain);
        return ParseVersionData(plain, format, pairs);
    } catch (const KovraException&) {
        pairs.clear();
        return false;
    }
}

bool DCPUpdateHandler::UpdateVersionMapping(Printer& printer, ProductData& productData)
{
    int32_t format = kVersionDataFormat;
    std::map<CKString, CKString> pairs;
    // An unreadable value does not stop the update: the table is begun anew in the current format.
    if (!ReadStoredVersionData(printer, format, pairs))
        format = kVersionDataFormat;
    // Merges rather than replaces: for a key in both, the version from the product data wins, and
    // stored keys that it does not know remain.
    if (format == kVersionDataFormat)
        for (const auto& [key, version] : productData.GetDCPMap())
            pairs[key] = version;
    try {
        const ByteBuffer plain = SerializeVersionData(format, pairs);
        ByteBuffer compressed;
        CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), compressed, -1);
        return printer.SetPrinterData(CKString(kVersionDataValue), plat::REG_BINARY, compressed.data(),
                                      compressed.getDword());
    } catch (const KovraException&) {
        return false;
    }
}

bool DCPUpdateHandler::IsDCPNew(const CKString& productKey, const CKString& version)
{
    // Without an installed content version the pack is new, whatever the printer's record says.
    if (m_rProductData.GetDCPContentVersion(productKey).IsEmpty())
        return true;
    try {
        Printer printer;
        if (!printer.CreateAllAccessHandle(m_rProductData.GetPrinterName()))
            printer.SetPrinterHandle(m_rProductData.GetAssociatedPrinterHandle(), false);
        int32_t format = 0;
        std::map<CKString, CKString> pairs;
        // A record that cannot be read says nothing about the version, so the answer leans towards
        // installing, as does the handler below for exceptions.
        if (!ReadStoredVersionData(printer, format, pairs) || format != kVersionDataFormat)
            return true;
        // Product keys match without regard to case: both sides are lowered, so a stored pi47 is
        // found for PI47.
        std::map<CKString, CKString> lower;
        for (const auto& [key, value] : pairs) {
            CKString k = key;
            lower[k.MakeLower()] = value;
        }
        CKString wanted = productKey;
        const auto it = lower.find(wanted.MakeLower());
        if (it == lower.end())
            return true;
        // False also for a malformed version on either side, so such a pack is passed over once a
        // record for the product exists.
        return IsVersionNewer(it->second, version);
    } catch (const KovraException&) {
        return true;
    }
}

bool DCPUpdateHandler::IsDCPContentCurrent()
{
    // A product that is not validated, or lacks an id, a DCPVERSION or installed content, counts
    // as not current, which lets the update run go on.
    if (!m_rProductData.IsValidated())
        return false;
    const CKString productId = m_rProductData.GetPrinterProductUniqueId();
    const CKString infoVersion = m_rProductData.GetInfo(CKString(u"DCPVERSION"));
    if (productId.IsEmpty() || infoVersion.IsEmpty())
        return false;
    const CKString installed = m_rProductData.GetDCPContentVersion(productId);
    return !installed.IsEmpty() && !IsVersionNewer(installed, infoVersion);
}

// ---------------------------------------------------------------------------
// Download mode
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::DownloadDCPManifest()
{
    if (m_sManifestURL.IsEmpty())
        return false;
    ImpersonateMainSessionUserWrapper impersonate(true);
    KHttp http;
    // The limit has to be set before the download starts, to bound the memory a long answer can
    // take.
    http.SetMaximumResponseSize(kMaxManifestBytes);
    ByteBuffer manifest;
    if (!http.DownloadHttpContentToByteBufferUsingFullURL(m_sManifestURL, false, nullptr, nullptr,
                                                          KHttp::HTTP_PROTOCOL_HTTPS, manifest) ||
        manifest.empty()) {
        Trace(u"the manifest could not be downloaded:", http.GetLastErrorText());
        return false;
    }
    m_oManifest = manifest;
    return true;
}

// With a device id the first matching product decides and at most one pack is listed; with an
// empty id the packs of all products are collected. The found flag is not changed here: the
// caller's value merely turns an empty list into true.
bool DCPUpdateHandler::ParseDCPManifest(bool& found, const CKString& deviceId)
{
    if (m_oManifest.empty())
        return false;
    m_vPacks.clear();
    const std::unique_ptr<XmlDomDocument> document = ParseDocument(m_oManifest);
    if (!document)
        return false;
    // A pack URL is taken only over HTTPS and only with a pack name of the
    // proper form (the name becomes a file name).
    const auto take = [this](const XmlDomNode& product) {
        CKString productId;
        product.GetAttribute(CKString(u"productId"), productId);
        const XmlDomElement content = FirstChild(product, u"Content");
        if (!content.isValid())
            return false;
        CKString version;
        content.GetAttribute(CKString(u"version"), version);
        const XmlDomElement fileUrl = FirstChild(content, u"FileURL");
        if (!fileUrl.isValid() || !IsDCPNew(productId, version))
            return false;
        CKString url = fileUrl.GetTextValue();
        url.Trim();
        if (!StartsWithNoCase(url, u"https://") || !IsPackFileName(LastUrlField(url))) {
            Trace(u"a pack URL of the manifest is refused:", url);
            return false;
        }
        m_vPacks.push_back(url);
        return true;
    };
    const XmlDomElement root = document->getDocumentElement();
    for (XmlDomNode product = root.getFirstChild(); product.isValid(); product = product.getNextSibling()) {
        if (!product.isElement() || product.getNodeName() != u"Product")
            continue;
        if (deviceId.IsEmpty()) {
            take(product);
            continue;
        }
        if (!ProductMatchesDevice(product, deviceId))
            continue;
        if (take(product))
            return true;
        // Later products are not tried, even when the pack of the matching one was not taken.
        break;
    }
    return !m_vPacks.empty() || found;
}

CKString DCPUpdateHandler::DownloadedPackPath(const CKString& url) const
{
    // Process id and counter keep names apart between processes and between calls, also from
    // several threads. Calling twice for one URL gives two paths, so DownloadDCP keeps the path in
    // m_downloaded.
    static std::atomic<uint32_t> counter{0};
    return sys::JoinPath(User::GetTempFolderPath(),
                         KovraUtilities::formatString(u"kdcp-%d-%u-%s", int(::getpid()), unsigned(counter++),
                                                      LastUrlField(url).c_str()));
}

bool DCPUpdateHandler::DownloadDCP()
{
    ImpersonateMainSessionUserWrapper impersonate(true);
    // One stored pack is enough for success. A pack that fails is passed over, and InstallDCPs
    // skips it because m_downloaded has no entry for it.
    bool any = false;
    for (const CKString& url : m_vPacks) {
        KHttp http;
        http.SetMaximumResponseSize(kMaxPackBytes);
        ByteBuffer pack;
        if (!http.DownloadHttpContentToByteBufferUsingFullURL(url, false, nullptr, nullptr,
                                                              KHttp::HTTP_PROTOCOL_HTTPS, pack) ||
            pack.empty()) {
            Trace(u"a pack could not be downloaded:", http.GetLastErrorText());
            continue;
        }
        const CKString path = DownloadedPackPath(url);
        try {
            SimpleFile(path).WriteTheFile(pack);
        } catch (const KovraException&) {
            Trace(u"a downloaded pack could not be stored:", path);
            continue;
        }
        m_downloaded[url] = path;
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------
// Repository mode
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::RecursiveDCPSearch(bool& found, const CKString& folder, bool noMapping, int depth)
{
    if (m_sDeviceId.IsEmpty())
        noMapping = true;
    CKString productId;
    if (!noMapping) {
        // The mapping file is read from the top of the repository, also when a subfolder is being
        // searched.
        productId = GetProdIdFromMapFile();
        if (productId.IsBlank())
            return false;
    }
    ImpersonateMainSessionUserWrapper impersonate(true);
    std::vector<sys::FolderEntry> entries;
    if (!sys::ListFolder(folder, entries))
        return false;
    bool result = false;
    for (const sys::FolderEntry& entry : entries) {
        if (entry.isDirectory) {
            // The depth limit ends the search in a folder tree that is very deep or leads back
            // into itself. The recursive call stands left of the "or", so it runs even when result
            // is already true.
            if (depth < kMaxFolderDepth)
                result = RecursiveDCPSearch(found, sys::JoinPath(folder, entry.name), noMapping, depth + 1) || result;
            continue;
        }
        if (!entry.isFile || entry.name.GetLength() < 4 || entry.name.Right(4).CompareNoCase(u".CAB") != 0 ||
            GetPlatformFromFileName(entry.name) != m_sPlatform)
            continue;
        const CKString fileProduct = GetProdIdFromFileName(entry.name);
        if (!noMapping && fileProduct != productId)
            continue;
        if (!IsPackFileName(entry.name)) {
            Trace(u"a repository pack name is refused:", entry.name);
            continue;
        }
        const CKString version = GetDCPVersionFromFileName(entry.name);
        if (IsDCPNew(fileProduct, version)) {
            bool replaced = false;
            for (CKString& listed : m_vPacks) {
                if (GetProdIdFromFileName(listed) != fileProduct)
                    continue;
                if (IsVersionNewer(GetDCPVersionFromFileName(listed), version))
                    listed = entry.name;
                replaced = true;
                break;
            }
            if (!replaced)
                m_vPacks.push_back(entry.name);
            // InstallDCPs needs the folder, as the list holds bare file names.
            m_repositoryFolders[entry.name] = folder;
            result = true;
        } else {
            ProductData installed;
            installed.Initialize(m_rProductData.GetAssociatedPrinterHandle(), fileProduct,
                                 ProductData::eModelTypeProductId);
            // The pack is not new, but the DCPVERSION known for its product differs from it: the
            // registry mappings are refreshed instead of installing, and found reports this to the
            // caller as a success.
            if (installed.GetInfo(CKString(u"DCPVERSION")) != version) {
                installed.UpdateRegistryMappings(m_rProductData.GetPublicDCPFolderPath(true), false);
                found = true;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Installation
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::CreateLowPermissionsDCPFolder()
{
    // The pack folder holds product data that every printer of the machine
    // trusts: it is made by whoever installs packs (the administrator or the
    // print system) and stays writable by its owner only.
    const CKString folder = m_rProductData.GetPublicDCPFolderPath(true);
    if (!sys::DirectoryExists(folder))
        sys::CreateDirectory(folder);
    return true;
}

bool DCPUpdateHandler::InstallDCPs(bool interactive, void* window)
{
    const CKString publicFolder = m_rProductData.GetPublicDCPFolderPath(false);
    if (!sys::DirectoryExists(publicFolder)) {
        CreateLowPermissionsDCPFolder();
        if (!sys::DirectoryExists(publicFolder) && !sys::CreateDirectory(publicFolder))
            return false;
    }
    Printer printer;
    printer.CreateGreatestAccessHandleAllowed(m_rProductData.GetPrinterName());
    const bool remote = printer.GetPrinterHandle() != nullptr && printer.IsRemotePrinterConnection();
    const CKString server = printer.GetPrinterHandle() != nullptr ? printer.GetServerName() : CKString();
    // Tells what the list entries are: with a repository and nothing downloaded they are file
    // names, otherwise URLs.
    const bool repositoryMode = m_bHaveRepository && m_downloaded.empty();
    for (const CKString& entry : m_vPacks) {
        CKString cabinet;
        CKString fileName = repositoryMode ? entry : LastUrlField(entry);
        // The name is checked once more right before the entry is used, whichever search listed
        // it.
        if (!IsPackFileName(fileName))
            continue;
        if (repositoryMode) {
            const auto found = m_repositoryFolders.find(entry);
            cabinet = sys::JoinPath(found == m_repositoryFolders.end() ? m_sRepository : found->second, entry);
        } else {
            const auto it = m_downloaded.find(entry);
            if (it == m_downloaded.end())
                continue;
            cabinet = it->second;
        }
        m_rProductData.UnpackProductCabFile(0, cabinet, publicFolder);
        // A failed push ends the run at once: later packs are not unpacked and the version record
        // below is not written, so the printer's record does not claim them.
        if (remote && !m_rProductData.PushDCPContentToPrintServer(server, GetProdIdFromFileName(fileName))) {
            // In download mode the cabinet is a temporary copy and is removed on both ways out; in
            // repository mode it is the repository's own file and stays.
            if (!repositoryMode)
                sys::DeleteRegularFile(cabinet);
            return false;
        }
        if (!repositoryMode)
            sys::DeleteRegularFile(cabinet);
    }
    // Written after the loop, so one record covers all the packs of this run.
    if (printer.GetPrinterHandle() != nullptr)
        UpdateVersionMapping(printer, m_rProductData);

    // Asking whether the other printers of the driver should take the pack
    // needs a window; without one the answer is "no window".
    (void)interactive;
    if (m_rProductData.GetPrinterProductUniqueId() == u"PI47" && printer.GetPrinterHandle() != nullptr &&
        PrintDriver().GetInstallationStateFromHandle(printer.GetPrinterHandle()) > 31) {
        const uint32_t present = window != nullptr ? 1u : 3u;
        const uint8_t bytes[4] = {uint8_t(present), 0, 0, 0};
        printer.SetPrinterData(CKString(kUpdatesPresentValue), plat::REG_DWORD, bytes, 4);
    }
    return true;
}

bool DCPUpdateHandler::CopyMissingOrNewDCPContent(const CKString& server, const CKString& localFolder)
{
    bool any = false;
    const CKString root = m_rProductData.GetDCPServerRootPath(server);
    std::vector<sys::FolderEntry> entries;
    if (root.IsEmpty() || !sys::ListFolder(root, entries))
        return false;
    for (const sys::FolderEntry& entry : entries) {
        if (!entry.isDirectory)
            continue;
        const CKString remoteFolder = sys::JoinPath(root, entry.name);
        const CKString local = sys::JoinPath(localFolder, entry.name);
        // Copies a folder that is missing here or whose version on the server is newer. A version
        // that cannot be parsed does not count as newer, so an existing folder is then left alone.
        if (!sys::DirectoryExists(local) ||
            IsVersionNewer(ProductData::GetDCPContentVersionFromPath(local),
                           ProductData::GetDCPContentVersionFromPath(remoteFolder)))
            any = m_rProductData.CopyDCPContentFromServerPath(remoteFolder, local) || any;
    }
    // The version file at the top comes after the subfolders, and a failure to write it is passed
    // over, keeping what the folders have given as the result.
    if (IsVersionNewer(ProductData::GetDCPContentVersionFromPath(localFolder),
                       ProductData::GetDCPContentVersionFromPath(root))) {
        ByteBuffer version;
        if (sys::ReadBoundedFile(sys::JoinPath(root, CKString(u"DCPVersion.txt")), 4096, version)) {
            try {
                SimpleFile(sys::JoinPath(localFolder, CKString(u"DCPVersion.txt"))).WriteTheFile(version);
                any = true;
            } catch (const KovraException&) {
            }
        }
    }
    return any;
}

bool DCPUpdateHandler::CheckForAndInstallDCPUpdates(bool force, void* window)
{
    void* const handle = m_rProductData.GetAssociatedPrinterHandle();
    Printer printer(static_cast<PrinterHandle>(handle), false);
    const bool remote = Printer::IsValidHandle(static_cast<PrinterHandle>(handle)) && printer.IsRemotePrinterConnection();

    // Unforced, a local printer is checked once for each printer key and device id. The flag is
    // stored before the work begins, so a run that fails later is not repeated unless forced. If
    // the registry access throws, no check is made.
    if (!force && !remote) {
        try {
            User user(u"PrinterDriver");
            const CKString key = UpdateCheckKey();
            if (user.GetUserDataBooleanFromRegistry(key, m_sDeviceId, false, true))
                return false;
            user.StoreUserDataBooleanInRegistry(key, m_sDeviceId, false, true, true);
        } catch (const KovraException&) {
            return false;
        }
    }
    if (!force && IsDCPContentCurrent())
        return false;

    CActivityIndicator indicator(static_cast<WindowHandle>(window), 2);
    bool success = false;
    MessageId message = eMsgNone;
    if (remote) {
        const CKString server = printer.GetServerName();
        const CKString folder = m_rProductData.GetPublicDCPFolderPath(true);
        const bool missing = !folder.IsEmpty() && !sys::DirectoryExists(folder);
        // Forcing skips the print server and goes to the repository. Unforced, an existing pack
        // folder is brought up to date from the server, a missing one is copied whole, and the
        // repository is used just when that copy fails.
        bool repositoryStep = force;
        if (!force && !missing) {
            success = CopyMissingOrNewDCPContent(server, folder);
        } else if (!force) {
            if (m_rProductData.CopyDCPContentFromPrintServer(server))
                m_rProductData.UpdateRegistryMappings(CKString(), false);
            else
                repositoryStep = true;
        }
        if (repositoryStep && m_bHaveRepository) {
            bool found = false;
            if (RecursiveDCPSearch(found, m_sRepository, false))
                success = HasDCPsToInstall() ? InstallDCPs(false, nullptr) || found : found;
            else
                success = found;
        }
        if (!success)
            message = eMsgSharedPrinterFailed;
    } else {
        if (window != nullptr)
            indicator.StartActivity(CKString(u"1177"), CKString(u"988"), 100, 200);
        // The repository takes precedence: with one configured, the manifest is not asked for,
        // even if the repository has nothing.
        if (m_bHaveRepository) {
            bool found = false;
            if (!RecursiveDCPSearch(found, m_sRepository, false)) {
                message = eMsgNothingFound;
                // The search can return false and still have refreshed mappings; that counts as
                // success, and the message set above is then dropped below.
                success = found;
            } else if (HasDCPsToInstall()) {
                indicator.UpdateActivityMessage(CKString(u"2505"));
                success = InstallDCPs(window != nullptr, window);
                if (!success)
                    message = eMsgInstallFailed;
            } else {
                success = found;
            }
        } else if (!m_sManifestURL.IsEmpty()) {
            bool found = false;
            // Each step needs the one before: the manifest gives the URLs, the download gives the
            // files. The first step that fails decides the message.
            if (!DownloadDCPManifest()) {
                message = eMsgDownloadFailed;
            } else if (!ParseDCPManifest(found, m_sDeviceId)) {
                message = eMsgNothingFound;
            } else if (HasDCPsToInstall()) {
                indicator.UpdateActivityMessage(CKString(u"2064"));
                if (!DownloadDCP()) {
                    message = eMsgDownloadFailed;
                } else {
                    indicator.UpdateActivityMessage(CKString(u"2505"));
                    success = InstallDCPs(window != nullptr, window);
                    if (!success)
                        message = eMsgInstallFailed;
                }
            } else {
                success = found;
            }
        }
        if (window != nullptr)
            indicator.StopActivity();
    }
    // The message is kept for failures alone. With neither repository nor manifest URL on a local
    // printer, the run fails with eMsgNone.
    m_eLastMessage = success ? eMsgNone : message;
    if (!success)
        return false;
    m_rProductData.UpdateRegistryMappings(CKString(), false);
    return true;
}
