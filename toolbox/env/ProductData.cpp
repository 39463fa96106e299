/*
 * Turns a printer handle, model name, SysObjectId or USB id into one model record, then answers
 * questions about the model from that record's "KEY=value;" text. Records come from ".map" files
 * that are scanned, parsed and merged into process-wide tables, then stored serialized and
 * compressed as one printer-data value. GetCachedMappings reads that value back on demand, one
 * list per printer name. Initialize has to run first: it binds the handle, derives the product
 * folder name and copies the matching record into the object, and the fact queries and path
 * builders work from that copy. One named lock guards the shared tables, and methods that hold it
 * call others that take it again.
 */
#include "toolbox/env/ProductData.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/persist/CabCompressedBuffer.h"

namespace sys = ProductDataSystem;

// The process-wide tables, in the order the library creates them.
std::map<CKString, CKString> ProductData::m_productMappings;
// Keyed by what GetMappingsName returns: the queue's name, or kTransientName for objects without a
// valid handle, which therefore share one list. Code hands out pointers into these vectors, so a
// list may only be rebuilt or cleared under the lock.
std::map<CKString, std::vector<MappingData>> ProductData::m_oProductMappings;
CriticalResource ProductData::m_CriticalStaticResource(u"ProductDataMappings");
// Folder used in place of the product folder by objects without a valid printer handle; one value
// for the whole process.
CKString ProductData::m_sTransientPath;

// Holds the lock to the end of the enclosing scope; a macro so that __FILE__ and __LINE__ name the
// place that takes it. Nested use on one thread is normal here: GetSysObjectIdsFromModel,
// FindRecordByModel, GetCachedMappings and UpdateCachedMapData each take it while their caller has
// it, so the resource has to stay re-entrant.
#define PRODUCTDATA_LOCK() OwnedCriticalResource productDataLock_(m_CriticalStaticResource, __FILE__, __LINE__)

namespace {

constexpr char16_t kTransientName[] = u"Transient";
// StoreProductMappings writes this value and UpdateCachedMapData reads it; both must use the same
// name or the stored records are not found again.
constexpr char16_t kProductDataValue[] = u"KProductData";
// Recorded in m_oDCPMap for each subfolder that a scan meets, whatever the folder holds.
constexpr char16_t kDcpVersionText[] = u"5.303.24.1";

bool StartsWith(const CKString& text, const char16_t* prefix) {
    // The length test comes first so that a text shorter than the prefix is refused without
    // cutting it.
    const CKString p(prefix);
    return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()) == p;
}

CKString Lower(CKString text) {
    text.MakeLower();
    return text;
}

// A yes-flag: the value, lower-cased, starts with "y"; missing or empty
// gives the default.
bool YesFlag(const CKString& value, bool defaultValue) {
    if (value.IsEmpty()) return defaultValue;
    return Lower(value).GetAt(0) == u'y';
}

}  // namespace

// ====================================================================== MappingData

MappingData::MappingData(const CKString& modelLine, const CKString& data) : m_sMapData(data) {
    // A model line is the model name followed by its SysObjectIds, separated by commas: "Kovra
    // 250,1.2.3, 1.2.4" gives the model "Kovra 250" and the ids "1.2.3" and "1.2.4". Only the ids
    // are trimmed here.
    const std::vector<CKString> pieces = modelLine.Tokenize(u',');
    m_sModel = pieces.empty() ? CKString() : pieces[0];
    for (size_t i = 1; i < pieces.size(); ++i) {
        CKString id = pieces[i];
        id.Trim();
        m_vSysObjectIds.push_back(id);
    }
}

CKString MappingData::GetData(const CKString& key, bool /*flag*/) const {
    // The data is a run of "KEY=value;" pairs. From "FAMPATH=abc;RATEDSPEED=45;" the key
    // RATEDSPEED is found, then the next '=', and the text up to the next ';' gives "45". A last
    // pair without ';' runs to the end of the text. A missing key and an empty value both give an
    // empty string, so callers can't tell them apart.
    if (m_sMapData.IsBlank() || key.IsEmpty()) return CKString();
    const int at = m_sMapData.Find(key);
    if (at < 0) return CKString();
    const int eq = m_sMapData.Find(u'=', at);
    if (eq < 0) return CKString();
    const int end = m_sMapData.Find(u';', eq + 1);
    return end < 0 ? m_sMapData.Mid(eq + 1) : m_sMapData.Mid(eq + 1, end - eq - 1);
}

void MappingData::GetSysObjectIds(std::vector<CKString>& out) const {
    out.clear();
    out = m_vSysObjectIds;
}

void MappingData::Clear() {
    m_sModel.Empty();
    m_vSysObjectIds.clear();
    m_sMapData.Empty();
}

namespace {

// The words of a model name between single spaces (empty ones included),
// without the maker's "Kovra", one at a time and without copies.
class ModelWords {
public:
    // Keeps only a view, so the string passed in has to outlive the object.
    explicit ModelWords(std::u16string_view text) : m_text(text) {}
    bool Next(std::u16string_view& word) {
        while (!m_bDone) {
            const size_t space = m_text.find(u' ', m_position);
            // No further space: the rest of the text is the last word, even when it is empty. An
            // empty text thus yields one empty word, while "Kovra" alone yields none.
            if (space == std::u16string_view::npos) {
                word = m_text.substr(m_position);
                m_bDone = true;
            } else {
                word = m_text.substr(m_position, space - m_position);
                m_position = space + 1;
            }
            // The maker's name is skipped wherever it stands, by exact case, and the loop goes on
            // to the next word.
            if (word != u"Kovra") return true;
        }
        return false;
    }

private:
    std::u16string_view m_text;
    size_t m_position = 0;
    bool m_bDone = false;
};

}  // namespace

bool MappingData::MatchesModel(const CKString& name) const {
    // Compares word by word in order, so "Kovra 250 ci" matches "250 ci". Case counts, and so does
    // spacing: "250  ci" with two spaces has an empty word in the middle and doesn't match "250
    // ci".
    ModelWords mine(m_sModel.View()), theirs(name.View());
    std::u16string_view a, b;
    for (;;) {
        const bool more = mine.Next(a);
        // Both sides advance once per round; when one runs out before the other, the names differ
        // in length and can't match.
        if (more != theirs.Next(b)) return false;
        if (!more) return true;
        if (a != b) return false;
    }
}

bool MappingData::MatchesSysObjectId(const CKString& oid) const {
    if (oid.IsEmpty()) return false;
    const std::vector<CKString> query = oid.Tokenize(u'.');
    for (const CKString& id : m_vSysObjectIds) {
        // A cheap text test that saves splitting ids which can't match; an empty stored id is
        // passed over here so that it doesn't count as a prefix of anything.
        if (id.IsEmpty() || oid.Find(id) < 0) continue;
        const std::vector<CKString> stored = id.Tokenize(u'.');
        // A stored id longer than the query can't be its prefix, and the comparison below would
        // index past the end of query.
        if (stored.size() > query.size()) continue;
        bool all = true;
        for (size_t i = 0; i < stored.size() && all; ++i) all = stored[i] == query[i];
        if (all) return true;
    }
    return false;
}

// ====================================================================== construction

ProductData::ProductData() = default;

ProductData::ProductData(void* printerHandle, const CKString& text, _ModelType type, const CKString& alternative) {
    // The result is dropped; a caller that needs to know whether a record was found has to ask the
    // object afterwards.
    Initialize(printerHandle, text, type, alternative);
}

// The copy shares the source's printer handle without owning it, so that handle has to stay open
// for as long as the copy uses it.
ProductData::ProductData(const ProductData& other) { CopyFromAnother(other, false, false); }

ProductData& ProductData::operator=(const ProductData& other) {
    if (this != &other) CopyFromAnother(other, false, false);
    return *this;
}

ProductData::~ProductData() = default;

void ProductData::CopyFromAnother(const ProductData& other, bool reopen, bool greatestAccess) {
    // The lock is shared by the whole class, so one take covers both objects.
    PRODUCTDATA_LOCK();
    const PrinterHandle handle = other.m_oPrinter.GetPrinterHandle();
    if (Printer::IsValidHandle(handle)) {
        // With reopen the object opens the queue again by name and owns the new handle, making it
        // independent of the source's. Otherwise it borrows the source's handle and will not close
        // it.
        if (reopen) {
            const CKString name = other.GetPrinterName();
            if (greatestAccess)
                m_oPrinter.CreateGreatestAccessHandleAllowed(name);
            else
                m_oPrinter.CreateHandle(name);
        } else {
            m_oPrinter.SetPrinterHandle(handle, false);
        }
    }
    m_oMappingData = other.m_oMappingData;
    m_sProductId = other.m_sProductId;
    m_sProductFolderName = other.m_sProductFolderName;
    m_eModelType = other.m_eModelType;
    m_bInitialized = other.m_bInitialized;
    m_bValidated = other.m_bValidated;
    m_bTransient = other.m_bTransient;
    m_bPrinterIsLocal = other.m_bPrinterIsLocal;
    m_oDCPMap = other.m_oDCPMap;
}

bool ProductData::HasProductCabBeenExtracted(void* printerHandle) {
    // A temporary object bound to the handle is enough: the queue-product-id kind sets the product
    // folder name without looking up any model record, and the question is then put to the member
    // method of the same name.
    ProductData data(printerHandle, CKString(), eModelTypeQueueProductId);
    return data.HasProductCabBeenExtracted();
}

bool ProductData::Initialize(void* printerHandle, const CKString& text, _ModelType type,
                             const CKString& alternative) {
    // Rebinds the object and forgets the former record before resolving the new one. The result is
    // m_bValidated, which is narrower than "something was set": eModelTypeQueueProductId fills in
    // the product id and folder name and still returns false, because no record is looked up.
    PRODUCTDATA_LOCK();
    m_bInitialized = true;
    m_oMappingData.Clear();
    m_sProductId.Empty();
    m_bValidated = false;
    m_oPrinter.SetPrinterHandle(printerHandle, false);
    m_eModelType = type;
    try {
        // These flags have to be set before any record look-up, since GetMappingsName and
        // UpdateCachedMapData choose the list by m_bTransient. An object without a queue counts as
        // local.
        m_bTransient = !Printer::IsValidHandle(printerHandle);
        m_bPrinterIsLocal = m_bTransient || !Printer::IsRemotePrinterConnection(printerHandle);
        const CKString uid = m_bTransient ? CKString() : m_oPrinter.GetPrinterProductUniqueIdFromIniFile();
        // A real queue without a product id in its printer data can't be resolved; an object
        // without a queue goes on with an empty one.
        if (uid.IsEmpty() && !m_bTransient) return false;
        // A uid of "ABC" gives "q5ABCVL"; without a queue the name is "q5VL".
        m_sProductFolderName = CKString(u"q5") + uid + u"VL";

        auto famPath = [this] { return m_oMappingData.GetData(CKString(u"FAMPATH")); };
        // Used when the given text names no known model. With a queue, the queue's own model id is
        // tried and the product id is the queue's, whether or not a record is found. Without one,
        // the alternative name is tried, and the product id comes from the record's FAMPATH or
        // stays empty.
        auto fallback = [&]() {
            if (!m_bTransient) {
                const CKString modelId = m_oPrinter.GetPrinterModelIdFromIniFile();
                if (!modelId.IsBlank()) ValidateModelInfo(modelId, true);
                m_sProductId = uid;
            } else {
                if (!alternative.IsBlank() && ValidateModelInfo(alternative, true))
                    m_sProductId = famPath();
                else
                    m_sProductId.Empty();
            }
        };

        switch (type) {
            // The id is accepted as given and marked validated without a record, so GetInfo finds
            // no values afterwards.
            case eModelTypeProductId:
                m_sProductId = text;
                m_bValidated = true;
                break;
            case eModelTypeModelName:
            case eModelTypeSysObjectId:
                if (!text.IsEmpty() && ValidateModelInfo(text, type == eModelTypeModelName))
                    m_sProductId = famPath();
                else
                    fallback();
                break;
            // The product id comes from the queue here and not from the record's FAMPATH, even
            // when the model isn't found.
            case eModelTypeQueueModelId: {
                const CKString name = m_bTransient ? alternative : m_oPrinter.GetPrinterModelIdFromIniFile();
                if (name.IsBlank()) return false;
                ValidateModelInfo(name, true);
                m_sProductId = uid;
                break;
            }
            case eModelTypeQueueProductId:
                m_sProductId = uid;
                break;
            // The two "Only" kinds differ from their plain counterparts in having no fallback: an
            // unknown text leaves the object unvalidated with an empty product id.
            case eModelTypeModelNameOnly:
                if (text.IsEmpty()) return false;
                if (ValidateModelInfo(text, true)) m_sProductId = famPath();
                break;
            case eModelTypeSysObjectIdOnly:
                if (!text.IsEmpty() && ValidateModelInfo(text, false)) m_sProductId = famPath();
                break;
            case eModelTypeUsbProductId:
                if (ValidateUsbProductId(text)) m_sProductId = famPath();
                break;
            default:
                return false;
        }
    } catch (const KovraException&) {
        return false;
    }
    return m_bValidated;
}

// ====================================================================== accessors

bool ProductData::IsPrinterLocalPrinter() const {
    // A queue that can't be asked is reported as local.
    try {
        return !Printer::IsRemotePrinterConnection(m_oPrinter.GetPrinterHandle());
    } catch (const KovraException&) {
        return true;
    }
}

void* ProductData::GetAssociatedPrinterHandle() const {
    PRODUCTDATA_LOCK();
    return m_oPrinter.GetPrinterHandle();
}

CKString ProductData::GetPrinterName() const {
    CKString name;
    try {
        Printer::GetPrinterName(m_oPrinter.GetPrinterHandle(), name);
    } catch (const KovraException&) {
        name.Empty();
    }
    return name;
}

CKString ProductData::GetServerName() const {
    try {
        return m_oPrinter.GetServerName();
    } catch (const KovraException&) {
        return CKString();
    }
}

CKString ProductData::GetPrinterProductUniqueId() const {
    PRODUCTDATA_LOCK();
    return m_sProductId;
}

CKString ProductData::GetModelName() const {
    PRODUCTDATA_LOCK();
    return m_oMappingData.GetModel();
}

CKString ProductData::GetProductFolderName() const {
    PRODUCTDATA_LOCK();
    return m_sProductFolderName;
}

std::map<CKString, CKString> ProductData::GetDCPMap() const { return m_oDCPMap; }

CKString ProductData::GetMappingsName() const {
    // An unreadable printer name gives an empty result here, which UpdateCachedMapData takes as a
    // reason not to load anything.
    if (m_bTransient) return CKString(kTransientName);
    return GetPrinterName();
}

// ====================================================================== lookups

const char16_t* ProductData::GetInfoKey(InfoType type) noexcept {
    // Maps a type to its key in the record's text. Null means that the type has no plain value
    // there; GetInfo answers eInfoModel and eInfoProductId from members before it comes here.
    switch (type) {
        case eInfoControllerFamily: return u"CONTROLLERFAMILY";
        case eInfoControllerFamilyAlt: return u"CONTROLLERFAMILY_ALT";
        case eInfoFamPath: return u"FAMPATH";
        case eInfoCompanyName: return u"COMPANYNAME";
        case eInfoSefProduct: return u"SEFPRODUCT";
        case eInfoPlatformVersion: return u"PLATFORMVERSION";
        case eInfoColorCapable: return u"COLORCAPABLE";
        case eInfoRatedSpeed: return u"RATEDSPEED";
        case eInfoPrinterLang: return u"PRINTERLANG";
        case eInfoTonerType: return u"TONERTYPE";
        case eInfoPcl6LangLevelLow: return u"PCL6LANGLEVELLOW";
        case eInfoPcl6LangLevelHigh: return u"PCL6LANGLEVELHIGH";
        case eInfoAllowColorChangeOnDoc: return u"ALLOWCOLORCHANGEONDOC";
        case eInfoAllowMediaTypeInTrays: return u"ALLOWMEDIATYPEINTRAYS";
        case eInfoUsesSamsungApi: return u"USESSAMSUNGAPI";
        case eInfoKcptSupport: return u"KCPT_SUPPORT";
        case eInfoCustomHalftoning: return u"CUSTOMHALFTONING";
        case eInfoAccountingPrompts: return u"ACCOUNTINGPROMPTS";
        case eInfoDeviceFonts: return u"DEVICEFONTS";
        case eInfoSmartUsb: return u"SMARTUSB";
        case eInfoLanFax: return u"LANFAX";
        case eInfoPcl4mmMargins: return u"PCL4MMMARGINS";
        case eInfoCloudPrinting: return u"CLOUDPRINTING";
        case eInfoDeviceAddressBook: return u"DEVICEADDRESSBOOK";
        case eInfoKcptPartialSupport: return u"KCPTPARTIALSUPPORT";
        case eInfoSupportsProductionFinisher: return u"SUPPORTSPRODUCTIONFINISHER";
        case eInfoSupportsJobTrackerTroubleshooting: return u"SUPPORTSJOBTRACKERTROUBLESHOOTING";
        default: return nullptr;
    }
}

const char16_t* ProductData::GetPathKey(InfoType type) noexcept {
    // Types whose value is a file or folder relative to the product's public folder. eInfoFamPath
    // is in both tables: GetInfo gives its raw text, GetPath the full path.
    switch (type) {
        case eInfoAuto: return u"AUTO";
        case eInfoHlk: return u"HLK";
        case eInfoPdl: return u"PDL";
        case eInfoPmm: return u"PMM";
        case eInfoFamPath: return u"FAMPATH";
        case eInfoPscout: return u"PSCOUT";
        case eInfoKcap: return u"KCAP";
        case eInfoMarg: return u"MARG";
        case eInfoHalftones: return u"HALFTONES";
        case eInfoXmlConstraint: return u"XMLCONSTRAINT";
        case eInfoFdb: return u"FDB";
        default: return nullptr;
    }
}

CKString ProductData::GetInfo(const CKString& key) const { return m_oMappingData.GetData(key); }

CKString ProductData::GetMappingFromRegistry(const CKString& key) const { return m_oMappingData.GetData(key); }

bool ProductData::GetInfo(InfoType type, CKString& out) {
    PRODUCTDATA_LOCK();
    // Model and product id succeed even when they are empty, unlike the keyed values below, which
    // count as found only when there is some text.
    if (type == eInfoModel) {
        out = m_oMappingData.GetModel();
        return true;
    }
    if (type == eInfoProductId) {
        out = m_sProductId;
        return true;
    }
    const char16_t* key = GetInfoKey(type);
    if (!key) return false;
    m_sLastKey = key;
    out = GetMappingFromRegistry(m_sLastKey);
    return !out.IsEmpty();
}

bool ProductData::GetMapFilePathFromRegistry(const CKString& key, CKString& out, bool /*flag*/) {
    // A value "a\b.xml" becomes the public folder, its V5.0 subfolder and then "a\b.xml". When the
    // key has no value, out stays as it was. Whether the file exists isn't tested; LoadFile does
    // that.
    const CKString value = GetMappingFromRegistry(key);
    if (value.IsEmpty()) return false;
    out = GetPublicDCPFolderPath(true) + u"\\" + value;
    return true;
}

bool ProductData::GetPath(const CKString& key, CKString& out) {
    PRODUCTDATA_LOCK();
    // Without a product folder name, Initialize hasn't got far enough to give a base for the path.
    if (m_sProductFolderName.IsEmpty()) return false;
    m_sLastKey = key;
    return GetMapFilePathFromRegistry(m_sLastKey, out, false);
}

bool ProductData::GetPath(InfoType type, CKString& out) {
    PRODUCTDATA_LOCK();
    if (m_sProductFolderName.IsEmpty()) return false;
    const char16_t* key = GetPathKey(type);
    if (!key) return false;
    return GetPath(CKString(key), out);
}

bool ProductData::LoadFile(InfoType type, ByteBuffer& out) {
    // Two rounds: if the file isn't on disk in the first, the product cab is unpacked and the path
    // looked up again. A file that exists but can't be read ends the search at once, as does a
    // type without a path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CKString path;
        if (!GetPath(type, path)) return false;
        {
            // The existence test and the read need the spooler's own identity; the inner block
            // ends it before the cab is unpacked.
            sys::ScopedSpoolerSelf self;
            if (sys::FileExists(path)) return sys::ReadBoundedFile(path, kMaxPdlFileBytes, out);
        }
        if (attempt == 0 && !UnpackProductCabFile(0)) return false;
    }
    return false;
}

// ====================================================================== facts

int32_t ProductData::GetControllerFamilyValue(const CKString& code) {
    // The codes are compared exactly, case included; anything else is unspecified, which callers
    // use as the signal to try the alternative key.
    if (code == u"R") return kValueZandrel;
    if (code == u"N") return kValueWintrell;
    if (code == u"O") return kValueLumtar;
    if (code == u"J") return kValueVonta;
    if (code == u"Y") return kValueHalvorine;
    return kValueUnspecified;
}

int32_t ProductData::GetControllerFamily(bool /*flag*/) const {
    PRODUCTDATA_LOCK();
    const CKString family = GetInfo(CKString(u"CONTROLLERFAMILY"));
    // Unspecified comes back only when the record has no family at all. A family with an unknown
    // code goes to CONTROLLERFAMILY_ALT, and if that doesn't help either, the result is
    // kValueHalvorine.
    if (family.IsEmpty()) return kValueUnspecified;
    int32_t value = GetControllerFamilyValue(family);
    if (value == kValueUnspecified) {
        const CKString alt = GetInfo(CKString(u"CONTROLLERFAMILY_ALT"));
        value = alt.IsEmpty() ? kValueUnspecified : GetControllerFamilyValue(alt);
        if (value == kValueUnspecified) value = kValueHalvorine;
    }
    return value;
}

int32_t ProductData::GetControllerFromMappingData(const MappingData& data) {
    // Unlike GetControllerFamily, a record without any family also ends as kValueHalvorine, so the
    // result is never unspecified.
    int32_t value = GetControllerFamilyValue(data.GetData(CKString(u"CONTROLLERFAMILY")));
    if (value == kValueUnspecified) value = GetControllerFamilyValue(data.GetData(CKString(u"CONTROLLERFAMILY_ALT")));
    return value == kValueUnspecified ? kValueHalvorine : value;
}

int32_t ProductData::GetColorModeFromMappingData(const MappingData& data) {
    return Lower(data.GetData(CKString(u"COLORCAPABLE"))) == u"color" ? kValueColor : kValueMonochromeGrayscale;
}

int32_t ProductData::GetCompanyName() const {
    const CKString name = GetInfo(CKString(u"COMPANYNAME"));
    if (name.IsEmpty()) return kValueUnspecified;
    if (name == u"DK") return kValueCompanyDwenKovra;
    if (name == u"OV") return kValueCompanyOlvo;
    if (name == u"ZV") return kValueCompanyZevrim;
    // A company code other than the three above counts as Kovra; only a missing value is
    // unspecified.
    return kValueCompanyKovra;
}

double ProductData::GetPlatformVersion() const {
    const CKString text = GetInfo(CKString(u"PLATFORMVERSION"));
    if (text.IsEmpty()) return 0.0;
    char buffer[21] = {};
    const ByteBuffer bytes = text.GetAsMultiByte();
    // The byte count includes the terminator, hence the minus one: "2.5" is 4 bytes, of which 3
    // are copied. The limit of 20 leaves the zero at the end of the 21-byte buffer in place.
    const size_t n = std::min<size_t>(bytes.size() > 0 ? bytes.size() - 1 : 0, 20);
    std::copy(bytes.data(), bytes.data() + n, buffer);
    return Number(CKString(buffer)).GetDoubleValue();
}

int32_t ProductData::GetRatedSpeed() const {
    const CKString text = GetInfo(CKString(u"RATEDSPEED"));
    int64_t value = 0;
    // Reads the leading digits only: "45 ppm" gives 45, "ppm" gives 0. The value is capped at
    // INT32_MAX as soon as it passes it, so the 64-bit sum can't overflow however long the text
    // is.
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

uint64_t ProductData::GetPdlFlagsFromPrinterLang(const CKString& printerLang) {
    // Each language is searched for separately, without regard to case, so "PCL6,PScript" sets
    // both kPdlPcl6 and kPdlPostScript. 0 means that none was recognized.
    const CKString lang = Lower(printerLang);
    uint64_t flags = 0;
    if (lang.Find(u"pcl6") >= 0) flags |= kPdlPcl6;
    if (lang.Find(u"pcl5") >= 0) flags |= kPdlPcl5;
    if (lang.Find(u"kraster") >= 0) flags |= kPdlKRaster;
    if (lang.Find(u"pscript") >= 0) flags |= kPdlPostScript;
    if (lang.Find(u"xps") >= 0) flags |= kPdlXps;
    return flags;
}

uint64_t ProductData::GetSupportedPDLS() {
    // 0 stands for "not worked out yet". A record without a known language is therefore evaluated
    // again on each call, while the first non-zero result is kept in the object.
    if (m_uSupportedPdls == 0) m_uSupportedPdls = GetPdlFlagsFromPrinterLang(GetInfo(CKString(u"PRINTERLANG")));
    return m_uSupportedPdls;
}

bool ProductData::IsColorCapable() const { return Lower(GetInfo(CKString(u"COLORCAPABLE"))) == u"color"; }
// This and the two tests after it want exactly "YES" in capitals, unlike the YesFlag queries
// below, which accept anything that starts with "y" in either case.
bool ProductData::IsSEFOnlyProduct() const { return GetInfo(CKString(u"SEFPRODUCT")) == u"YES"; }
bool ProductData::GetFinisherType() const { return GetInfo(CKString(u"SUPPORTSPRODUCTIONFINISHER")) == u"YES"; }
bool ProductData::IsJobTrackerTroubleshootingSupported() const {
    return GetInfo(CKString(u"SUPPORTSJOBTRACKERTROUBLESHOOTING")) == u"YES";
}
bool ProductData::IsKCPTSupported() const {
    PRODUCTDATA_LOCK();
    // Presence alone counts as support; IsAcceptableMinimumKCPTLevel is the query that looks at
    // the number in the value.
    return !GetInfo(CKString(u"KCPT_SUPPORT")).IsEmpty();
}
bool ProductData::IsAcceptableMinimumKCPTLevel(double minimum) const {
    const CKString level = GetInfo(CKString(u"KCPT_SUPPORT"));
    if (level.IsEmpty()) return false;
    return Number(level).GetDoubleValue() >= minimum;
}
bool ProductData::UsesSamsungAPI() const { return YesFlag(GetInfo(CKString(u"USESSAMSUNGAPI")), false); }
bool ProductData::DoesPCLSupport4MMMargins() const { return YesFlag(GetInfo(CKString(u"PCL4MMMARGINS")), false); }
// Device fonts and smart USB default to yes, so a record has to switch them off explicitly; the
// other YesFlag queries here default to no.
bool ProductData::SupportsDeviceFonts() const { return YesFlag(GetInfo(CKString(u"DEVICEFONTS")), true); }
bool ProductData::SupportsSmartUsbPrinting() const { return YesFlag(GetInfo(CKString(u"SMARTUSB")), true); }
bool ProductData::IsFaxCapable() const { return YesFlag(GetInfo(CKString(u"LANFAX")), false); }
bool ProductData::SupportsCloudPrinting() const { return YesFlag(GetInfo(CKString(u"CLOUDPRINTING")), false); }
bool ProductData::SupportsDeviceAddressBook() const {
    return YesFlag(GetInfo(CKString(u"DEVICEADDRESSBOOK")), false);
}

bool ProductData::AllowColorChangeOnDoc() const {
    // The order decides: a monochrome model refuses even if the record says yes, then the record's
    // own flag wins, and only without one do the controller family and the "UNIV" product id
    // count. A missing COLORCAPABLE isn't taken as monochrome.
    if (Lower(GetInfo(CKString(u"COLORCAPABLE"))) == u"monochrome") return false;
    const CKString allow = GetInfo(CKString(u"ALLOWCOLORCHANGEONDOC"));
    if (!allow.IsEmpty()) return allow.GetAt(0) == u'y' || allow.GetAt(0) == u'Y';
    if (GetControllerFamily(true) == kValueVonta) return false;
    return GetPrinterProductUniqueId() != u"UNIV";
}

bool ProductData::DoesDriverSupportPCL5CustomHalftoning() {
    const CKString value = GetInfo(CKString(u"CUSTOMHALFTONING"));
    // Without PCL5 among the model's languages the key has no effect.
    if ((GetSupportedPDLS() & kPdlPcl5) == 0 || value.IsEmpty()) return false;
    const CKString lower = Lower(value);
    if (lower.GetAt(0) == u'y') return true;
    if (lower.GetAt(0) == u'n') return false;
    // Neither yes nor no: the value names the kind of device it holds for. "Color" gives true on a
    // model whose COLORCAPABLE is "color" and false on the others.
    const bool color = Lower(GetInfo(CKString(u"COLORCAPABLE"))) == u"color";
    return lower == (color ? u"color" : u"monochrome");
}

bool ProductData::IsMediaTypeInTraysAllowed() const {
    // KCPT support settles the question before the record's own key is looked at.
    if (IsKCPTSupported()) return true;
    const CKString value = GetInfo(CKString(u"ALLOWMEDIATYPEINTRAYS"));
    if (value.IsEmpty()) return false;
    const CKString lower = Lower(value);
    if (lower.GetAt(0) == u'y') return true;
    if (lower.GetAt(0) == u'n') return false;
    // The language is that of the queue's driver, not of the model record. If the driver reports
    // several, one word is picked, in the order PostScript, PCL5, PCL6, XPS.
    const uint64_t pdl = sys::GetDriverPdlCapability(m_oPrinter.GetPrinterHandle());
    const char16_t* word = u"";
    if (pdl & kPdlPostScript)
        word = u"ps";
    else if (pdl & kPdlPcl5)
        word = u"pcl5";
    else if (pdl & kPdlPcl6)
        word = u"pcl6";
    else if (pdl & kPdlXps)
        word = u"xps";
    return value.Find(word) >= 0;
}

bool ProductData::GetTypeOfAccountingPromptsAllowed(const CKString& kind) const {
    const CKString prompts = Lower(GetInfo(CKString(u"ACCOUNTINGPROMPTS")));
    // A value starting with "n" refuses all kinds; otherwise the kind has to occur in the text.
    // "Fax,Color" allows "fax" and "color", while a plain "yes" allows neither, as it names no
    // kind.
    if (prompts.IsEmpty() || prompts.GetAt(0) == u'n') return false;
    return prompts.Find(Lower(kind)) >= 0;
}

bool ProductData::IsFaxAccountingPromptAllowed() const {
    return IsFaxCapable() && GetTypeOfAccountingPromptsAllowed(CKString(u"fax"));
}
bool ProductData::IsColorAccountingPromptAllowed() const {
    return IsColorCapable() && GetTypeOfAccountingPromptsAllowed(CKString(u"color"));
}
bool ProductData::IsKSACode9Allowed() const { return GetTypeOfAccountingPromptsAllowed(CKString(u"KSA")); }
bool ProductData::IsKNACode9Allowed() const { return GetTypeOfAccountingPromptsAllowed(CKString(u"KNA")); }
bool ProductData::IsCode9Allowed() const { return GetTypeOfAccountingPromptsAllowed(CKString(u"CODE9")); }
bool ProductData::IsKBDSPromptingAllowed() const { return GetTypeOfAccountingPromptsAllowed(CKString(u"KBDS")); }
bool ProductData::IsAnyCode9Allowed() const { return IsKSACode9Allowed() || IsKNACode9Allowed() || IsCode9Allowed(); }

// Compares the whole text without regard to case, so a longer variant isn't taken for the shorter
// one it starts with.
ProductData::PrintKcptAttributesEnum ProductData::GetPrintKcptAttributesType(const CKString& text) {
    if (text.CompareNoCase(u"inserts-exceptions") == 0) return eKcptInsertsExceptions;
    if (text.CompareNoCase(u"covers-inserts-exceptions") == 0) return eKcptCoversInsertsExceptions;
    if (text.CompareNoCase(u"covers-inserts-exceptions-jobordercount") == 0)
        return eKcptCoversInsertsExceptionsJobOrderCount;
    if (text.CompareNoCase(u"inserts-exceptions-jobordercount") == 0) return eKcptInsertsExceptionsJobOrderCount;
    if (text.CompareNoCase(u"covers-inserts-exceptions-cac") == 0) return eKcptCoversInsertsExceptionsCac;
    if (text.CompareNoCase(u"full-support") == 0) return eKcptFullSupport;
    return eKcptOther;
}

// ====================================================================== model queries

bool ProductData::ValidateModelInfo(const CKString& text, bool byName) {
    // The first matching record wins and is copied into the object, so later queries don't depend
    // on the shared list, which may be rebuilt. If nothing matches, the object's record and
    // validated flag stay unchanged.
    PRODUCTDATA_LOCK();
    const std::vector<MappingData>* records = GetCachedMappings();
    if (!records) return false;
    for (const MappingData& record : *records) {
        if (byName ? record.MatchesModel(text) : record.MatchesSysObjectId(text)) {
            m_oMappingData = record;
            m_bValidated = true;
            return true;
        }
    }
    return false;
}

bool ProductData::ValidateUsbProductId(const CKString& id) {
    PRODUCTDATA_LOCK();
    // Has to be refused here: records without USB_PRODUCT_ID give an empty string, and an empty id
    // would match the first of them.
    if (id.IsEmpty()) return false;
    const std::vector<MappingData>* records = GetCachedMappings();
    if (!records) return false;
    for (const MappingData& record : *records) {
        if (record.GetData(CKString(u"USB_PRODUCT_ID")) == id) {
            m_oMappingData = record;
            m_bValidated = true;
            return true;
        }
    }
    return false;
}

// The result points into the shared list and holds only until that list is rebuilt. The lock taken
// inside ends on return, so callers take it themselves before the call and keep it while they use
// the record.
const MappingData* ProductData::FindRecordByModel(const CKString& model) {
    if (model.IsBlank()) return nullptr;
    PRODUCTDATA_LOCK();
    const std::vector<MappingData>* records = GetCachedMappings();
    if (!records) return nullptr;
    for (const MappingData& record : *records)
        if (record.MatchesModel(model)) return &record;
    return nullptr;
}

bool ProductData::GetSysObjectIdsFromModel(const CKString& model, std::vector<CKString>& out) {
    out.clear();
    PRODUCTDATA_LOCK();
    const MappingData* record = FindRecordByModel(model);
    if (!record) return false;
    record->GetSysObjectIds(out);
    return true;
}

CKString ProductData::GetModelFromSysObjectId(const CKString& oid) {
    // A text without a dot can't be an object id, so the records aren't searched for it.
    if (oid.IsBlank() || oid.Find(u'.') < 0) return CKString();
    PRODUCTDATA_LOCK();
    const std::vector<MappingData>* records = GetCachedMappings();
    if (!records) return CKString();
    for (const MappingData& record : *records)
        if (record.MatchesSysObjectId(oid)) return record.GetModel();
    return CKString();
}

int32_t ProductData::GetPrinterControllerFromModel(const CKString& model) {
    PRODUCTDATA_LOCK();
    const MappingData* record = FindRecordByModel(model);
    return record ? GetControllerFromMappingData(*record) : kValueUnspecified;
}

int32_t ProductData::GetPrinterColorModeSupportedFromModel(const CKString& model) {
    PRODUCTDATA_LOCK();
    const MappingData* record = FindRecordByModel(model);
    return record ? GetColorModeFromMappingData(*record) : kValueUnspecified;
}

uint64_t ProductData::GetPrinterPDLsSupportedFromModel(const CKString& model) {
    PRODUCTDATA_LOCK();
    const MappingData* record = FindRecordByModel(model);
    return record ? GetPdlFlagsFromPrinterLang(record->GetData(CKString(u"PRINTERLANG"))) : 0;
}

int32_t ProductData::GetPrinterControllerFromSysObjectId(const CKString& oid) {
    // Goes from the object id to the model name and from there to the record. An unknown id gives
    // an empty name, which FindRecordByModel refuses, so the result is unspecified; the PDL query
    // below gives 0.
    return GetPrinterControllerFromModel(GetModelFromSysObjectId(oid));
}
int32_t ProductData::GetPrinterColorModeSupportedFromSysObjectId(const CKString& oid) {
    return GetPrinterColorModeSupportedFromModel(GetModelFromSysObjectId(oid));
}
uint64_t ProductData::GetPrinterPDLsSupportedFromSysObjectId(const CKString& oid) {
    return GetPrinterPDLsSupportedFromModel(GetModelFromSysObjectId(oid));
}

bool ProductData::GetSupportedModelsFromController(int32_t family, std::vector<CKString>& out) {
    if (family == kValueUnspecified) return false;
    PRODUCTDATA_LOCK();
    const std::vector<MappingData>* records = GetCachedMappings();
    if (!records) return false;
    bool any = false;
    // Matches are appended to what out already holds. Records with a missing or unknown family are
    // listed under kValueHalvorine, as GetControllerFromMappingData puts them there.
    for (const MappingData& record : *records) {
        if (GetControllerFromMappingData(record) == family) {
            out.push_back(record.GetModel());
            any = true;
        }
    }
    return any;
}

void ProductData::EnumerateInstalledDriverModels(std::set<CKString>& models, uint64_t pdlFlag) {
    PRODUCTDATA_LOCK();
    const std::vector<MappingData>* records = GetCachedMappings();
    const char16_t* word = nullptr;
    // Expects exactly one flag; a combination selects no word and adds no models.
    switch (pdlFlag) {
        case kPdlPcl6: word = u"pcl6"; break;
        case kPdlPcl5: word = u"pcl5"; break;
        case kPdlKRaster: word = u"kraster"; break;
        case kPdlPostScript: word = u"pscript"; break;
        case kPdlXps: word = u"xps"; break;
        default: break;
    }
    if (word && records) {
        for (const MappingData& record : *records)
            if (Lower(record.GetData(CKString(u"PRINTERLANG"))).Find(word) >= 0) models.insert(record.GetModel());
    }
    static const char16_t* const kExcluded[] = {u"Kovra Orbital", u"Kovra OPD", u"kdrv-walkup",
                                                u"kdrv-upd-fallback-kcpt", u"Pocket Transit"};
    // Runs over the whole set, so excluded names that the caller had put in before are removed
    // too. The iterator is taken from erase because the erased one is no longer valid.
    for (auto it = models.begin(); it != models.end();) {
        bool drop = false;
        for (const char16_t* e : kExcluded) drop = drop || it->Find(e) >= 0;
        it = drop ? models.erase(it) : std::next(it);
    }
}

// ====================================================================== mapping files

namespace {
bool ReportMapFileTooLarge() {
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kFiles,
                                      u"ProductData: a map file gives more than %I64u characters of model data; the "
                                      u"file is not used",
                                      static_cast<uint64_t>(ProductData::kMaxMapTextUnitsPerFile));
    return false;
}
}  // namespace

bool ProductData::ParseMapText(const CKString& fileText, std::vector<std::pair<CKString, CKString>>& out) {
    out.clear();
    // On a refusal nothing of the file is handed out.
    struct ClearOnRefusal {
        std::vector<std::pair<CKString, CKString>>& out;
        bool done = false;
        ~ClearOnRefusal() {
            if (!done) out.clear();
        }
    } guard{out};
    const CKString& text = fileText;
    int position = 0;  // the text is consumed from the front
    // Reads one entry from the front of the text; false for an invalid entry.
    auto readEntry = [&text, &position](CKString& key, CKString& value) {
        key.Empty();
        value.Empty();
        auto takeLine = [&text, &position]() {
            const int lf = text.Find(u'\n', position);
            CKString line;
            if (lf < 0) {
                line = text.Mid(position);
                position = text.GetLength();
            } else {
                line = text.Mid(position, lf - position);
                position = lf + 1;
            }
            // Also removes the carriage return that a CR LF line leaves in front of the line feed.
            line.TrimRight();
            return line;
        };
        // Blank lines and lines starting with "comment;" are skipped while text remains. An empty
        // line after that means the end of the text.
        CKString line = takeLine();
        while (position < text.GetLength() && (line.IsEmpty() || StartsWith(line, u"comment;"))) line = takeLine();
        if (line.IsEmpty()) return false;
        // Only the first colon separates: "PATH: a:b" gives the key "PATH" and the value "a:b".
        const int colon = line.Find(u':');
        if (colon < 0) {
            key = line;
        } else {
            key = line.Left(colon);
            value = line.Mid(colon + 1);
        }
        key.Trim();
        value.Trim();
        // A line without a key or value counts as invalid and ends the reading of the file; the
        // block read up to there is still applied and the parse still succeeds.
        return !key.IsEmpty() && !value.IsEmpty();
    };

    std::vector<CKString> order;                // model lines in order of first appearance
    std::map<CKString, CKString> local;
    // All the text the file gives its entries together: an ALL_MODELS block
    // copies its data into every entry so far, so a small file could
    // otherwise make the parser hold gigabytes.
    size_t produced = 0;
    // Adds to the total only when the text still fits; true means the limit would be passed and
    // the file has to be refused.
    auto overBound = [&produced](size_t more) {
        if (produced + more <= kMaxMapTextUnitsPerFile) {
            produced += more;
            return false;
        }
        return true;
    };
    CKString key, value;
    bool valid = readEntry(key, value);
    // Each round reads one block: a run of Model lines, then the data lines up to the next Model
    // line. "Model: A", "Model: B", "RATEDSPEED: 20" gives both A and B the data "RATEDSPEED=20;".
    // At least one entry is consumed per round, so the loop ends.
    while (valid && local.size() < kMaxMappingEntries) {
        std::vector<CKString> models;
        while (valid && key == u"Model") {
            // Surplus Model lines are dropped but still read, which keeps the blocks in step.
            if (models.size() < kMaxMappingEntries) models.push_back(value);
            valid = readEntry(key, value);
        }
        CKString data;
        while (valid && key != u"Model") {
            // The 2 counts the '=' and the ';'. A pair that doesn't fit is left out whole, so the
            // data isn't cut in the middle of a value.
            if (data.GetLength() + key.GetLength() + value.GetLength() + 2 <= kMaxMappingTextUnits) {
                data += key;
                data += u'=';
                data += value;
                data += u';';
            }
            valid = readEntry(key, value);
        }
        // Data lines ahead of the first Model line belong to no model and are dropped.
        if (models.empty()) continue;
        // When ALL_MODELS ends the block, the models named before it are created with empty data
        // and receive the block's data in the ALL_MODELS pass. For "Model: A", "Model:
        // ALL_MODELS", "X: 1", A thus ends with "X=1;" once instead of twice.
        const bool all = models.back() == u"ALL_MODELS";
        bool appliedToAll = false;  // however many ALL_MODELS lines the block has
        for (const CKString& model : models) {
            if (model == u"ALL_MODELS") {
                if (appliedToAll || data.IsEmpty()) continue;
                appliedToAll = true;
                // Reaches only the entries made so far; models that appear later in the file don't
                // get this data.
                for (auto& entry : local) {
                    // An entry that would grow too long keeps its present data, while the others
                    // still get the addition. Passing the file's total, by contrast, refuses the
                    // whole file.
                    if (entry.second.GetLength() + data.GetLength() > kMaxMappingTextUnits) continue;
                    if (overBound(static_cast<size_t>(data.GetLength()))) {
                        return ReportMapFileTooLarge();
                    }
                    entry.second += data;
                }
                continue;
            }
            auto it = local.find(model);
            // Counts what a new entry will really hold: its name, and its data unless the
            // ALL_MODELS pass supplies that later and counts it there.
            const size_t adds = static_cast<size_t>(model.GetLength()) + (all ? 0 : static_cast<size_t>(data.GetLength()));
            if (it == local.end()) {
                if (model.GetLength() > kMaxMappingTextUnits || local.size() >= kMaxMappingEntries) continue;
                if (overBound(adds)) {
                    return ReportMapFileTooLarge();
                }
                local.emplace(model, all ? CKString() : data);
                order.push_back(model);
            } else if (!all && it->second.GetLength() + data.GetLength() <= kMaxMappingTextUnits) {
                if (overBound(static_cast<size_t>(data.GetLength()))) {
                    return ReportMapFileTooLarge();
                }
                it->second += data;
            }
        }
    }
    // One file's entries are listed in the sorted order of its model lines.
    std::sort(order.begin(), order.end());
    for (const CKString& model : order) out.emplace_back(model, local[model]);
    // Only from here on does the guard leave out filled.
    guard.done = true;
    return true;
}

bool ProductData::ScanFolderForMapFiles(const CKString& folder, int depth,
                                        std::vector<std::pair<CKString, CKString>>& scan,
                                        std::set<CKString>& seen) {
    std::vector<sys::FolderEntry> entries;
    // False only means that this folder can't be listed; the recursive calls below ignore it, so
    // an unreadable subfolder doesn't stop the scan.
    if (!sys::ListFolder(folder, entries)) return false;
    // A model line found twice keeps the data met first, so the order has to be fixed and not
    // depend on how the file system lists the folder.
    std::sort(entries.begin(), entries.end(),
              [](const sys::FolderEntry& a, const sys::FolderEntry& b) { return a.name.CompareNoCase(b.name) < 0; });
    for (const sys::FolderEntry& entry : entries) {
        // Following "." or ".." would scan the same folder again or leave the tree.
        if (entry.name == u"." || entry.name == u"..") continue;
        const CKString path = sys::JoinPath(folder, entry.name);
        if (entry.isDirectory) {
            m_oDCPMap[entry.name] = CKString(kDcpVersionText);
            // The subfolder's name is recorded above even when the depth limit keeps the scan from
            // entering it.
            if (depth < kMaxFolderDepth) ScanFolderForMapFiles(path, depth + 1, scan, seen);
        } else if (entry.isFile && entry.name.Find(u".map") >= 0) {
            ByteBuffer bytes;
            if (!sys::ReadBoundedFile(path, kMaxMapFileBytes, bytes)) continue;
            const CKString text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
            std::vector<std::pair<CKString, CKString>> entriesOfFile;
            if (!ParseMapText(text, entriesOfFile)) continue;
            for (auto& e : entriesOfFile) {
                if (scan.size() >= kMaxMappingEntries) break;
                const size_t units = static_cast<size_t>(e.first.GetLength() + e.second.GetLength());
                // The total is a member so that the recursive calls share one budget, which
                // UpdateRegistryMappings resets before each scan. Only entries that are kept count
                // toward it.
                if (m_uScannedMapUnits + units > kMaxMapTextUnitsPerScan) {
                    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kFiles,
                                                      u"ProductData: the map files give more than %I64u characters "
                                                      u"of model data; the rest is left out",
                                                      static_cast<uint64_t>(kMaxMapTextUnitsPerScan));
                    return true;
                }
                // The model line is copied into seen before the entry is moved away; the reverse
                // order would insert an emptied string.
                if (seen.insert(e.first).second) {
                    m_uScannedMapUnits += units;
                    scan.push_back(std::move(e));
                }
            }
        }
    }
    return true;
}

bool ProductData::UpdateRegistryMappings(const CKString& folder, bool writePrinterData) {
    CKString root = folder;
    if (root.IsBlank()) root = GetPublicDCPFolderPath(true);
    std::vector<std::pair<CKString, CKString>> scan;
    std::set<CKString> seen;
    m_uScannedMapUnits = 0;
    // The folders are read before this method takes the lock. When the root can't be listed, both
    // tables stay as they were.
    const bool listed = ScanFolderForMapFiles(root, 0, scan, seen);
    {
        PRODUCTDATA_LOCK();
        if (listed) {
            // The scan replaces what earlier scans gave: the printer's list is
            // the scan's records, and the scan's models take their new data.
            std::vector<MappingData>& list = m_oProductMappings[GetMappingsName()];
            list.clear();
            for (const auto& e : scan) {
                // This table merges the scans of the whole process: models missing from the
                // present scan stay in it, and StoreProductMappings writes all of them. The
                // per-printer list holds this scan only.
                m_productMappings[e.first] = e.second;
                list.emplace_back(e.first, e.second);
            }
        }
    }
    if (!writePrinterData) return true;
    return StoreProductMappings(false);
}

bool ProductData::SerializeMappings(const std::map<CKString, CKString>& mappings, ByteBuffer& out) {
    out.clear();
    ByteBuffer bytes;
    bytes.appendDword(static_cast<uint32_t>(mappings.size()));
    auto appendText = [&bytes](const CKString& text) {
        const size_t length = static_cast<size_t>(text.GetLength()) * 2;
        // Lengths are stored as 16-bit byte counts, so a text may have at most 32767 characters. A
        // longer one fails the whole call, and out stays empty.
        if (length > 0xFFFF) return false;
        bytes.appendWord(static_cast<uint16_t>(length));
        for (int i = 0; i < text.GetLength(); ++i) bytes.appendWord(static_cast<uint16_t>(text.GetAt(i)));
        return true;
    };
    for (const auto& entry : mappings)
        if (!appendText(entry.first) || !appendText(entry.second)) return false;
    out = std::move(bytes);
    return true;
}

bool ProductData::DeserializeMappings(const ByteBuffer& bytes, std::vector<std::pair<CKString, CKString>>& out) {
    out.clear();
    // Layout: a 4-byte count, then for each entry the model line and the data, each as a 2-byte
    // length in bytes followed by UTF-16 units, low byte first. One entry "AB" with data "c" takes
    // 4 + (2 + 4) + (2 + 2) = 14 bytes. The caller's list is filled only when the whole buffer is
    // valid.
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    auto readWord = [&](uint16_t& v) {
        if (left < 2) return false;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        left -= 2;
        return true;
    };
    auto readText = [&](CKString& text) {
        uint16_t length = 0;
        // An odd length can't be whole 2-byte characters, and one beyond the remaining bytes would
        // read past the buffer.
        if (!readWord(length) || (length & 1) || length > left) return false;
        std::u16string units(length / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        p += length;
        left -= length;
        text = CKString(std::u16string_view(units));
        return true;
    };
    if (left < 4) return false;
    // The top byte is widened to unsigned first, as shifting it by 24 in an int could reach the
    // sign bit.
    const uint32_t count = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
    p += 4;
    left -= 4;
    // Tested before the reserve below, so a damaged count can't ask for a huge allocation: with 12
    // bytes left, at most 3 entries are possible.
    if (count > left / 4 || count > kMaxMappingEntries) return false;  // each entry needs two lengths at least
    std::vector<std::pair<CKString, CKString>> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CKString model, data;
        if (!readText(model) || !readText(data)) return false;
        entries.emplace_back(model, data);
    }
    // Left-over bytes mean the count and the contents disagree, so nothing is taken over.
    if (left != 0) return false;
    out = std::move(entries);
    return true;
}

bool ProductData::StoreProductMappings(bool greatestAccess) {
    ByteBuffer raw, compressed;
    {
        // The lock covers only the snapshot of the shared table; compressing and writing to the
        // spooler work on the local buffer without this block's lock.
        PRODUCTDATA_LOCK();
        if (!SerializeMappings(m_productMappings, raw)) return false;
    }
    try {
        CabCompressedBuffer::CompressBuffer(raw.data(), raw.size(), compressed);
        // Has to come before the queue is opened, so that the handle is obtained with the
        // spooler's identity. Since writer is declared after it, the handle is closed before that
        // identity ends.
        sys::ScopedSpoolerSelf self;
        Printer writer;
        const CKString name = GetPrinterName();
        if (name.IsEmpty()) return false;
        const PrinterHandle h =
            greatestAccess ? writer.CreateGreatestAccessHandleAllowed(name) : writer.CreateAllAccessHandle(name);
        if (!h) return false;
        return writer.SetPrinterData(CKString(kProductDataValue), plat::REG_BINARY, compressed.data(),
                                     compressed.getDword());
    } catch (const KovraException&) {
        return false;
    }
}

const std::vector<MappingData>* ProductData::GetCachedMappings() {
    PRODUCTDATA_LOCK();
    const CKString name = GetMappingsName();
    // Loads the list from the printer data only when it is absent or empty. The returned pointer
    // holds while the caller keeps the lock and the list isn't rebuilt. Null means there is no
    // list under this name.
    UpdateCachedMapData(name, false);
    const auto it = m_oProductMappings.find(name);
    return it == m_oProductMappings.end() ? nullptr : &it->second;
}

void ProductData::UpdateCachedMapData(bool force) {
    PRODUCTDATA_LOCK();
    if (m_bTransient) return;
    UpdateCachedMapData(GetMappingsName(), force);
}

void ProductData::UpdateCachedMapData(const CKString& name, bool force) {
    PRODUCTDATA_LOCK();
    // Without a queue there is no printer data to read; the transient list is filled only by
    // UpdateRegistryMappings.
    if (m_bTransient || name.IsEmpty()) return;
    {
        const auto it = m_oProductMappings.find(name);
        // An empty list doesn't count as cached, so a queue whose data wasn't there yet is tried
        // again on the next call.
        if (it != m_oProductMappings.end() && !it->second.empty() && !force) return;
    }
    // Turns a refusal by the spooler into "no data", so both attempts below can treat it alike.
    auto read = [this](ByteBuffer& out) {
        out.clear();
        try {
            return m_oPrinter.GetPrinterData(CKString(kProductDataValue), out) && !out.empty();
        } catch (const KovraException&) {
            out.clear();
            return false;
        }
    };
    ByteBuffer bytes;
    // The stored value is used only once the cab has been extracted. If it hasn't, or the value
    // can't be read, a local queue gets the cab unpacked and a second read; for a remote
    // connection nothing is unpacked and the list stays as it is.
    bool haveBytes = HasProductCabBeenExtracted() && read(bytes);
    if (!haveBytes && !Printer::IsRemotePrinterConnection(m_oPrinter.GetPrinterHandle())) {
        UnpackProductCabFile(0);
        haveBytes = read(bytes);
    }
    if (!haveBytes) return;
    ByteBuffer raw;
    std::vector<std::pair<CKString, CKString>> entries;
    try {
        CabCompressedBuffer::UncompressBuffer(bytes, raw);
    } catch (const KovraException&) {
        return;  // a damaged value leaves the list as it was
    }
    if (!DeserializeMappings(raw, entries)) return;
    // The list is created or emptied only now, after the bytes were decoded completely, so that no
    // failure above costs the records already cached.
    std::vector<MappingData>& list = m_oProductMappings[name];
    list.clear();
    for (const auto& e : entries) {
        // The constructor splits the stored model line into the model name and its SysObjectIds
        // again.
        MappingData record(e.first, CKString());
        record.SetMapData(e.second);
        list.push_back(record);
    }
}

bool ProductData::UpdateRegistryWithProductDataValues() {
    try {
        sys::ScopedSpoolerSelf self;
        Printer writer;
        const CKString name = GetPrinterName();
        if (name.IsEmpty() || !writer.CreateGreatestAccessHandleAllowed(name)) return false;
        bool ok = true;
        auto put = [&](const char16_t* valueName, const char16_t* key) {
            const CKString value = GetInfo(CKString(key));
            // The write stands before "&& ok" so that one failed value doesn't keep the later ones
            // from being written. Keys the record doesn't have are skipped and leave the queue's
            // present value alone.
            if (!value.IsEmpty()) ok = writer.SetPrinterDataString(CKString(valueName), value) && ok;
        };
        put(u"kColor", u"COLORCAPABLE");
        put(u"KPCL6LangLevelLow", u"PCL6LANGLEVELLOW");
        put(u"KPCL6LangLevelHigh", u"PCL6LANGLEVELHIGH");
        ok = writer.SetPrinterDataString(CKString(u"kUPDCurrentModel"), GetModelName()) && ok;
        return ok;
    } catch (const KovraException&) {
        return false;
    }
}

// ====================================================================== folders

CKString ProductData::GetKovraAppDataFolderPath() {
    return sys::GetUserApplicationDirectory() + u"\\Kovra\\" + m_sProductFolderName;
}

CKString ProductData::GetProductDataFolderWithoutVersion(bool useDriverFolder) {
    if (m_bTransient) return m_sTransientPath;
    // Local queues use the shared driver data folder, remote connections the user's own
    // application data, unless the caller asks for the driver folder.
    if (m_bPrinterIsLocal || useDriverFolder)
        return sys::GetKovraDriverDataFilePath() + u"\\Product Data\\" + m_sProductFolderName;
    return GetKovraAppDataFolderPath();
}

CKString ProductData::GetPublicDCPFolderPath(bool withVersion) {
    // Asks for the driver folder even for a remote connection, so public paths lie below it for
    // any object with a queue.
    CKString path = GetProductDataFolderWithoutVersion(true);
    if (m_bTransient || m_sProductFolderName.IsEmpty()) {
        if (withVersion) path = sys::JoinPath(path, CKString(u"V5.0"));
        return path;
    }
    // Inserts "Public\DCPs" ahead of the product folder: "...\Product Data\q5ABCVL" becomes
    // "...\Product Data\Public\DCPs\q5ABCVL", followed by "\V5.0" when the version is wanted.
    const int at = path.ReverseFind(u'\\');
    if (at >= 0 && path.Mid(at + 1) == m_sProductFolderName)
        path = path.Left(at + 1) + u"Public\\DCPs";
    else
        path.Replace(m_sProductFolderName.c_str(), u"Public\\DCPs");
    path += u"\\";
    path += m_sProductFolderName;
    if (withVersion) path += u"\\V5.0";
    return path;
}

CKString ProductData::GetPrinterModelProductDataFolder() {
    // The last component is whatever Initialize took as product id: the record's FAMPATH, the
    // queue's unique id or the caller's text.
    return GetPublicDCPFolderPath(true) + u"\\" + m_sProductId;
}

void ProductData::ResetProcessTablesForTests() {
    // Clearing the lists ends the life of record pointers handed out earlier. Objects keep their
    // own copied record and folder names.
    PRODUCTDATA_LOCK();
    m_productMappings.clear();
    m_oProductMappings.clear();
    m_sTransientPath.Empty();
}
