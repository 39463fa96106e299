/*
 * Identifies a printer by asking it over SNMP or with an HTTP query, answers questions about what
 * it can do, and filters discovered devices against a list of wanted models. GetIdentification
 * steers the first part: two registry memories keyed by address decide whether a device is asked
 * and which protocol goes first, and the answers land in the object's members. The capability
 * questions need no identification beforehand, just an address, and run their own SNMP walks under
 * a step budget. ModelsToDiscover works on filled device objects and drops those that match no
 * model.
 */
#include "netio/device/PrintingDevice.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

#include "netio/cloud/KCloudPrintAPI.h"
#include "netio/common/IPAddress.h"
#include "netio/http/KHttp.h"
#include "netio/snmp/SNMPTransaction.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/XmlDom.h"

namespace {

// Both memories hold one value per address, with the address itself as the value name.
constexpr const char16_t* kKbdsKey = u"Software\\Kovra\\utility\\KBDS_Supported";
constexpr const char16_t* kFailedKey = u"Software\\Kovra\\utility\\LastFailedGetIdentification";
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyAll = 0xF003F;

constexpr const char16_t* kSysObjectId = u"1.3.6.1.2.1.1.2.0";
constexpr const char16_t* kSysName = u"1.3.6.1.2.1.1.5.0";
constexpr const char16_t* kDeviceDescr1 = u"1.3.6.1.2.1.25.3.2.1.3.1";
constexpr const char16_t* kSysLocation = u"1.3.6.1.2.1.1.6.0";
constexpr const char16_t* kSysContact = u"1.3.6.1.2.1.1.4.0";
// A column without a row number: the last arc of each answer below it is the device index, so
// 1.3.6.1.2.1.25.3.2.1.2.2 gives the type of device 2.
constexpr const char16_t* kDeviceTypeColumn = u"1.3.6.1.2.1.25.3.2.1.2";
constexpr const char16_t* kPrinterMib = u"1.3.6.1.2.1.43";
constexpr const char16_t* kColorantValue = u"1.3.6.1.2.1.43.12.1.1.4";
constexpr const char16_t* kEnterpriseArc = u"1.3.6.1.4.1.908";

// Shared by all devices of the process and read at the start of each HTTP query, hence atomic.
std::atomic<bool> g_httpQuery{true};

// A context that cannot be determined counts as not the spooler's, so the memories then go to the
// current user's hive.
bool InSpooler() {
    try {
        return DriverLoadedContext().IsSpoolerContext();
    } catch (...) {
        return false;
    }
}

// Has to choose the same hive as WriteMemory, or a stored failure or preference would not be found
// again.
plat::HKEY MemoryRoot() { return InSpooler() ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER; }

// Runs a registry write with the spooler's own identity where needed;
// registry failures are ignored (the memories only save time).
template <class Write>
void WriteMemory(const char16_t* keyPath, Write write) {
    try {
        const bool spooler = InSpooler();
        // Declared before the key and therefore destroyed after it, so the identity set up here
        // covers opening, writing and closing the key.
        RevertToPrinterSelfWrapper self;
        if (spooler) self.RemoveImpersonationToken();
        RegistryKey key = RegistryKey::CreateRegistryKey(spooler ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER,
                                                         CKString(keyPath), kKeyAll);
        write(key);
    } catch (...) {
    }
}

// A blank community leaves the transaction as constructed. Otherwise the narrow buffer has to live
// until initialize returns, since the text pointer leads into it.
std::unique_ptr<CSNMPTransaction> MakeTransaction(const CKString& community) {
    auto t = std::make_unique<CSNMPTransaction>(static_cast<plat::Event*>(nullptr));
    if (!community.IsBlank()) {
        const ByteBuffer narrow = community.GetAsMultiByte();
        const char* text = reinterpret_cast<const char*>(narrow.getLpbyte());
        t->initialize(text, text);
    }
    return t;
}

// The last arc of an OID text as a number (-1 when there is none).
int32_t LastArc(const CKString& oid) {
    const int dot = oid.ReverseFind(u'.');
    const CKString arc = oid.Mid(dot + 1);
    // Nine digits at most keep the largest value, 999999999, within int32_t, so the loop below
    // cannot overflow. An OID ending in ".2.1.2.7" gives 7.
    if (arc.IsEmpty() || arc.GetLength() > 9 || !arc.IsContainNumericCharsOnly()) return -1;
    int32_t v = 0;
    for (int i = 0; i < arc.GetLength(); ++i) v = v * 10 + (arc.c_str()[i] - u'0');
    return v;
}

// A dotted IPv4 network mask: four decimal parts of 0..255 whose bits are
// ones followed by zeros, not all zero.
bool IsNetworkMask(const CKString& text) {
    const std::vector<CKString> parts = text.Tokenize(u'.');
    // Empty parts are looked for in the text itself, so "255..255.0" or a leading dot is refused
    // whatever Tokenize does with them.
    if (parts.size() != 4 || text.Find(u"..") >= 0 || text.Left(1) == u"." || text.Right(1) == u".") return false;
    uint32_t mask = 0;
    for (const CKString& part : parts) {
        if (part.IsEmpty() || part.GetLength() > 3 || !part.IsContainNumericCharsOnly()) return false;
        // One to three digits are left at this point, so stoi neither throws nor overflows.
        const int value = std::stoi(part.ToUtf8());
        if (value > 255) return false;
        mask = mask << 8 | static_cast<uint32_t>(value);
    }
    const uint32_t hosts = ~mask;
    return mask != 0 && (hosts & (hosts + 1)) == 0;
}

// Callers include the dot in the suffix, so ".3" matches an OID whose last arc is 3 but not one
// ending in 13.
bool EndsWith(const CKString& text, const char16_t* suffix) {
    const CKString s(suffix);
    return text.GetLength() >= s.GetLength() && text.Right(s.GetLength()) == s;
}

// The arcs of a dotted OID ("" or a bad arc: none).
std::vector<uint32_t> Arcs(const CKString& oid) {
    std::vector<uint32_t> arcs;
    uint64_t arc = 0;
    bool digits = false;
    // Runs one place past the end and reads a dot there, which stores the last arc. A dot with no
    // digits before it, as in "1..3" or at the start, gives no arcs at all.
    for (int i = 0; i <= oid.GetLength(); ++i) {
        const char16_t c = i < oid.GetLength() ? oid[i] : u'.';
        if (c >= u'0' && c <= u'9') {
            arc = arc * 10 + uint64_t(c - u'0');
            // Tested after each digit, so the value is below 2^32 before each multiplication and
            // the 64-bit sum cannot wrap.
            if (arc > 0xFFFFFFFFu) return {};
            digits = true;
        } else if (c == u'.' && digits) {
            arcs.push_back(static_cast<uint32_t>(arc));
            arc = 0;
            digits = false;
        } else {
            return {};
        }
    }
    return arcs;
}

// Walks a column: calls visit(record) for each entry below `prefix` until
// visit answers true (found) or the walk ends: at the end of the column, at
// an answer whose OID does not come after the one before it (an agent that
// would keep the walk in place), or when the budget of steps, which nested
// walks share, is spent.
template <class Visit>
bool Walk(CSNMPTransaction& t, const CKString& address, const CKString& prefix, int& budget, Visit visit) {
    // Serves as question and answer: each call replaces its OID with the next one, and the
    // following call goes on from there.
    SimpleOID record(prefix);
    const std::vector<uint32_t> column = Arcs(prefix);
    // Starting from the column itself puts the first answer through the same order test as the
    // later ones.
    std::vector<uint32_t> previous = column;
    while (budget > 0) {
        --budget;
        if (t.ExecuteGetNextOID(address, nullptr, &record) != 1) return false;
        std::vector<uint32_t> arcs = Arcs(CKString(record.oid));
        if (arcs.size() <= column.size() || !std::equal(column.begin(), column.end(), arcs.begin())) return false;
        // Arcs are compared as numbers: row 10 follows row 9, where comparing the texts would put
        // it before and end the walk too early. The comparison is strict, so a repeated OID ends
        // the walk as well.
        if (!std::lexicographical_compare(previous.begin(), previous.end(), arcs.begin(), arcs.end())) return false;
        previous = std::move(arcs);
        if (visit(record)) return true;
    }
    return false;
}

template <class Visit>
bool Walk(CSNMPTransaction& t, const CKString& address, const CKString& prefix, Visit visit) {
    // For a walk that stands alone: each call starts with a full budget.
    int budget = PrintingDevice::kMaximumWalkSteps;
    return Walk(t, address, prefix, budget, visit);
}

}  // namespace

void PrintingDevice::SetHttpQueryEnabledForTests(bool enabled) noexcept { g_httpQuery = enabled; }

// m_csText1 has to match too, by plain equality. Name, model and system object id do not count, so
// a device stays equal to its earlier copy after identification has filled them in.
bool PrintingDevice::operator==(const PrintingDevice& other) const {
    return m_csAddress.CompareNoCase(other.m_csAddress) == 0 &&
           m_csUsbVendorId.CompareNoCase(other.m_csUsbVendorId) == 0 &&
           m_csUsbProductId.CompareNoCase(other.m_csUsbProductId) == 0 && m_csText1 == other.m_csText1;
}

// ---------------------------------------------------------------- identification

bool PrintingDevice::GetIdentification(const CKString& address, bool ping, bool privateValue, bool httpFallback,
                                       const CKString& community) {
    // The address stays set even when identification fails, so later capability questions go to
    // it.
    m_csAddress = address;
    return GetIdentification(ping, privateValue, httpFallback, community);
}

// The order is ping, failure memory, then the queries. A remembered HTTP preference puts HTTP
// before SNMP; without one SNMP goes first and HTTP follows if httpFallback allows it. A blank
// address, an unanswered ping or an exception returns false without recording a failure.
bool PrintingDevice::GetIdentification(bool ping, bool privateValue, bool httpFallback, const CKString& community) {
    // Cleared before the first return, so the flag speaks of this call and not of an earlier one.
    m_bSysObjectIdOverSnmp = false;
    try {
        if (m_csAddress.IsBlank()) return false;
        if (ping) {
            CIPAddress ip(m_csAddress, false);
            // Without the right to ping, identification goes on unpinged.
            if (ip.PingWithOutcome(kPingTimeoutMs, kPingTries, CKString()) == CIPAddress::PingOutcome::kNoReply)
                return false;
        }
        if (HasFailedDetectionRecently(m_csAddress)) return false;
        if (IsBasicDetectionPreferenceKBDS()) {
            if (GetBasicInfoViaKBDS()) return true;
            // HTTP has just failed, so it must not be asked a second time after SNMP.
            httpFallback = false;
        }
        if (GetBasicInfoViaSNMP(privateValue, community)) return true;
        if (httpFallback && GetBasicInfoViaKBDS()) return true;
        // The record is kept by address alone: after a failed attempt without HTTP, a call that
        // allows HTTP is turned away too until the 600 seconds are over.
        SetFailedDetection(m_csAddress);
        return false;
    } catch (...) {
        return false;
    }
}

// The system object id is asked alone and decides whether the device answers at all; four texts
// follow in one request. Success needs a model that is not blank. If the second request fails, the
// object id already stored stays, and GetIdentification may go on to HTTP.
bool PrintingDevice::GetBasicInfoViaSNMP(bool privateValue, const CKString& community) {
    auto t = MakeTransaction(community);
    SimpleOID id(kSysObjectId);
    if (t->ExecuteOneOID(m_csAddress, &id) != 1) return false;
    m_csSysObjectId = CKString(id.value);
    m_bSysObjectIdOverSnmp = true;

    CSimpleOIDList list(true);
    // This order fixes the indexes read below: 0 name, 1 description, 2 location, 3 contact.
    for (const char16_t* oid : {kSysName, kDeviceDescr1, kSysLocation, kSysContact}) list.AddOID(CKString(oid));
    bool result = false;
    if (t->ExecuteMultOID(m_csAddress, &list) == 1) {
        CKString model(list[1]->value);
        // Cutting at the first comma and then at the first semicolon of the rest lets whichever
        // comes first end the model: "Kovra Model 7, firmware 2.1" becomes "Kovra Model 7".
        const int comma = model.Find(u',');
        if (comma >= 0) model = model.Left(comma);
        const int semicolon = model.Find(u';');
        if (semicolon >= 0) model = model.Left(semicolon);
        m_csPrinterName = CKString(list[0]->value);
        m_csModel = model;
        m_csLocation = CKString(list[2]->value);
        m_csContact = CKString(list[3]->value);
        result = !m_csModel.IsBlank();
    }
    // An extra that does not change the result. It takes the first device whose type ends in ".3",
    // a processor, and puts its index into the maker's OID; for device 1 that is
    // 1.3.6.1.4.1.908.8.64.4.2.1.7.1.22440000. The index stays -1 when there is no processor, and
    // nothing is asked.
    if (privateValue) {
        int32_t index = -1;
        Walk(*t, m_csAddress, CKString(kDeviceTypeColumn), [&](const SimpleOID& r) {
            if (!EndsWith(CKString(r.value), u".3")) return false;
            index = LastArc(CKString(r.oid));
            return true;
        });
        if (index >= 0) {
            CKString oid;
            oid.Format(u"1.3.6.1.4.1.908.8.64.4.2.1.7.%d.22440000", index);
            SimpleOID value(oid);
            if (t->ExecuteOneOID(m_csAddress, &value) == 1) {
                m_csDiscoveryText = CKString(value.value);
                // The maker's value is the device's own subnet mask: it
                // tells which network the device sits on.
                if (value.type == 4 && IsNetworkMask(m_csDiscoveryText)) m_csSubnetMask = m_csDiscoveryText;
            }
        }
    }
    return result;
}

// Sends one request and reads up to three elements from the XML answer. An element that is missing
// leaves its member as it was, so a value from an SNMP attempt just before can remain.
bool PrintingDevice::GetBasicInfoViaKBDS() {
    if (!g_httpQuery) return false;
    try {
        CKString format(u"application/octet-stream");
        KHttp::UnderscoreEncodeStringForUseAsUrlParameter(format);
        CKString path;
        path.Format(u"get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us&"
                    u"document-format=%s&requested-attributes=sys-obj-id",
                    format.c_str());
        // A device that drips its answer, or a stop, ends the query.
        KHttp http(m_pStop, kHttpIdentificationDeadlineMs, KHttp::ProgressCallback());
        // The answer is collected whole before it is parsed, so its size is capped, here at
        // 1048576 bytes.
        http.SetMaximumResponseSize(1024 * 1024);
        ByteBuffer answer;
        if (!http.DownloadHttpContent(m_csAddress, path, answer, true, nullptr, nullptr)) return false;
        if (answer.size() == 0) return false;
        MicrosoftXmlParser parser(CKString(u"Don't know"), false);
        if (!parser.parse(answer)) return false;
        std::unique_ptr<XmlDomDocument> document = parser.getDocument();
        if (!document) return false;
        XmlDomElement root = document->getDocumentElement();
        if (!root.isValid()) return false;
        const struct {
            const char16_t* name;
            CKString* member;
        } fields[] = {{u"sys-obj-id", &m_csSysObjectId},
                      {u"printer-name", &m_csPrinterName},
                      {u"printer-make-and-model", &m_csModel}};
        // The search covers the elements below the root, so the root's own name is compared first.
        for (const auto& f : fields) {
            if (CKString(root.getNodeName()) == f.name) {
                *f.member = root.GetTextValue();
                continue;
            }
            XmlDomNodePtr node = root.FindNamedChildElementNodeRecursive(CKString(f.name), 0);
            if (node) *f.member = node->GetTextValue();
        }
        // Reached only after an answer that parsed; from now on GetIdentification asks this
        // address over HTTP first.
        SetBasicDetectionPreference(true);
        return true;
    } catch (...) {
        return false;
    }
}

bool PrintingDevice::IsBasicDetectionPreferenceKBDS() const {
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, MemoryRoot(), CKString(kKbdsKey), kKeyRead)) return false;
        // The existence of the value is the preference; its content is not read. That is why
        // turning the preference off deletes the value instead of writing 0.
        return key.DoesValueExist(m_csAddress);
    } catch (...) {
        return false;
    }
}

void PrintingDevice::SetBasicDetectionPreference(bool kbds) {
    WriteMemory(kKbdsKey, [&](const RegistryKey& key) {
        if (kbds) {
            // The number 1 as four little-endian bytes.
            const uint8_t one[4] = {1, 0, 0, 0};
            key.SetBytesValue(m_csAddress, one, 4);
        } else {
            key.DeleteValue(m_csAddress);
        }
    });
}

// Also clears up: an entry that has run out, or lies in the future, is deleted before the device
// is asked again. Registry trouble while reading counts as no failure.
bool PrintingDevice::HasFailedDetectionRecently(const CKString& address) {
    int64_t when = -1;
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, MemoryRoot(), CKString(kFailedKey), kKeyRead)) return false;
        if (!key.DoesValueExist(address)) return false;
        // SetFailedDetection stores the seconds as a signed 32-bit number, and going back through
        // uint32_t undoes that for times past 2^31: 2200000000 is stored as -2094967296 and read
        // as 2200000000 again.
        when = static_cast<uint32_t>(key.GetLongValue(address, 0));
    } catch (...) {
        return false;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // A time ahead of the clock is no memory of a failure.
    if (when <= now && now - when <= kFailureMemorySeconds) return true;
    WriteMemory(kFailedKey, [&](const RegistryKey& key) { key.DeleteValue(address); });
    return false;
}

void PrintingDevice::SetFailedDetection(const CKString& address) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    WriteMemory(kFailedKey, [&](const RegistryKey& key) { key.SetLongValue(address, static_cast<int32_t>(now)); });
}

// ---------------------------------------------------------------- capabilities

bool PrintingDevice::IsPrinter(const CKString& community) {
    if (m_csAddress.IsBlank()) return false;
    auto t = MakeTransaction(community);
    // One get-next from the top of the Printer MIB is enough: an agent that has rows there answers
    // with an OID below it, another with a later subtree or an error. The dot that ends the
    // compared prefix keeps out arcs such as 430.
    SimpleOID record(kPrinterMib);
    if (t->ExecuteGetNextOID(m_csAddress, nullptr, &record) != 1) return false;
    const CKString oid(record.oid);
    return oid.Find(u"1.3.6.1.2.1.43.") == 0;
}

template <class Accept>
bool PrintingDevice::WalkDevicesOfType(const CKString& community, const char16_t* suffix,
                                       const char16_t* innerFormat, Accept accept) {
    if (m_csAddress.IsBlank()) return false;
    auto t = MakeTransaction(community);
    // One budget for the walk of the devices and the walks of their rows.
    int budget = kMaximumWalkSteps;
    // With suffix ".5", a type row for device 2 holding 1.3.6.1.2.1.25.3.1.5 leads to an inner
    // walk of the column formed with 2. Devices of other types are passed over and cost one step
    // each.
    return Walk(*t, m_csAddress, CKString(kDeviceTypeColumn), budget, [&](const SimpleOID& entry) {
        if (!EndsWith(CKString(entry.value), suffix)) return false;
        const int32_t index = LastArc(CKString(entry.oid));
        if (index < 0) return false;
        CKString inner;
        inner.Format(innerFormat, index);
        // The inner walk has its own record, so the outer one goes on from its device when nothing
        // is accepted. A true answer from accept ends both.
        return Walk(*t, m_csAddress, inner, budget, [&](const SimpleOID& value) { return accept(value); });
    });
}

// Looks for a printer (type ".5") with a media path of type 3 or 4, the two duplex kinds of the
// Printer MIB. Value type 2 is an integer; other rows are ignored.
bool PrintingDevice::CanDuplex(const CKString& community) {
    return WalkDevicesOfType(community, u".5", u"1.3.6.1.2.1.43.13.4.1.9.%d", [](const SimpleOID& v) {
        return v.type == 2 && (v.integer == 3 || v.integer == 4);
    });
}

bool PrintingDevice::SupportsColorPrinting(const CKString& community) {
    // Returns before the colour state is touched, so a device without an address stays
    // COLOR_NOT_ASKED.
    if (m_csAddress.IsBlank()) return false;
    auto t = MakeTransaction(community);
    const bool colour = Walk(*t, m_csAddress, CKString(kColorantValue), [](const SimpleOID& v) {
        const CKString text(v.value);
        return text.CompareNoCase(u"Yellow") == 0 || text.CompareNoCase(u"Magenta") == 0 ||
               text.CompareNoCase(u"Cyan") == 0;
    });
    // One of the three colorants is enough for COLOR_YES. COLOR_NO stands for a walk without a
    // colour and also for one that got no answer.
    m_nColorState = colour ? COLOR_YES : COLOR_NO;
    return colour;
}

bool PrintingDevice::SupportsPDL(PDLs pdl, const CKString& community) {
    // Other values, PDL_NONE among them, are refused before any request goes out.
    if (pdl != PDL_POSTSCRIPT && pdl != PDL_PCL && pdl != PDL_PCLXL) return false;
    return WalkDevicesOfType(community, u".5", u"1.3.6.1.2.1.43.15.1.1.2.%d", [pdl](const SimpleOID& v) {
        if (v.type != 2) return false;
        switch (pdl) {
        case PDL_POSTSCRIPT: return v.integer == 6;
        case PDL_PCL: return v.integer == 3;
        // A plain PCL interpreter (3) is accepted here besides 47, so a device that lists PCL
        // alone answers yes to both questions.
        case PDL_PCLXL: return v.integer == 47 || v.integer == 3;
        default: return false;
        }
    });
}

// Blanks around the text and one leading dot are tolerated. The character after the arc decides:
// in "1.3.6.1.4.1.9080" it is "0" and not a dot, so the text is refused.
bool PrintingDevice::IsKovraDevice(const CKString& sysObjectId) {
    CKString text = sysObjectId;
    text.Trim();
    if (text.GetLength() > 0 && text[0] == u'.') text = text.Mid(1);
    const CKString arc(kEnterpriseArc);
    if (text.Find(arc.c_str()) != 0) return false;
    return text.GetLength() == arc.GetLength() || text[arc.GetLength()] == u'.';
}

bool PrintingDevice::IsKovraDevice() const {
    if (m_csSysObjectId.IsBlank()) return false;
    return IsKovraDevice(m_csSysObjectId);
}

// A host name that resolves is kept as it is, and the address found for it is dropped; m_csAddress
// does not change. Otherwise the name is looked up from the address and written to m_csHostName.
bool PrintingDevice::ConvertHostNameToDNS() {
    if (!m_csHostName.IsBlank()) {
        CKString address;
        if (CIPAddress::ConvertDNSToIPAddress(m_csHostName, address)) return true;
    }
    return CIPAddress::ConvertIPAddressToDNS(m_csAddress, m_csHostName);
}

// Each missing piece (handle, printer name, preferences key, stored token) answers false, and so
// does an exception. Unlike the memories above, the key is read from HKEY_CURRENT_USER whatever
// the context.
bool PrintingDevice::IsCloudAuthenticated(PrinterHandle printer) {
    try {
        if (!Printer::IsValidHandle(printer)) return false;
        CKString name;
        if (!Printer::GetPrinterName(printer, name)) return false;
        RegistryKey key;
        const CKString path = User::GetUserBasePathFromRegistry(false) + u"Walkup\\Preferences";
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, path, kKeyRead)) return false;
        const ByteBuffer token = key.GetBytesValue(KCloudPrintAPI::GetPersistedDataName());
        if (token.size() == 0) return false;
        KCloudPrintAPI client(name, 30);
        if (!client.RestoreEncryptedUserTokenData(token)) return false;
        return client.IsAuthenticated();
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- models

CKString ModelsToDiscover::GetCorrectedSysObjectId(const CKString& sysObjectId, int32_t arcs) {
    if (arcs <= 0) return sysObjectId;
    CKString text = sysObjectId;
    // Drops the last arc until the count fits: 1.3.6.1.4.1.908.2.7.1.2.3 has 12 arcs and, cut to
    // 9, becomes 1.3.6.1.4.1.908.2.7. A text that is already short enough comes back unchanged.
    while (static_cast<int32_t>(text.Tokenize(u'.').size()) > arcs) {
        const int dot = text.ReverseFind(u'.');
        // Without a dot there is nothing left to cut, and the loop could not end.
        if (dot < 0) break;
        text = text.Left(dot);
    }
    return text;
}

// Compares with the models as they were given, because the kept ones have shortened ids and would
// not equal the same model given again. The comparison leaves out arcCount, so of two models that
// differ in nothing else the first stays.
void ModelsToDiscover::AddModelIfUnique(const _ModelToDiscover& model) {
    for (const _ModelToDiscover& m : m_given)
        if (m == model) return;
    m_given.push_back(model);
    _ModelToDiscover kept = model;
    if (kept.arcCount != 0) kept.sysObjectId = GetCorrectedSysObjectId(kept.sysObjectId, kept.arcCount);
    m_models.push_back(kept);
}

// Each device is held against the models in order, and the first match keeps it. A discovery type
// not named in the switch matches nothing, so such a device goes as soon as the list has one
// model.
void ModelsToDiscover::ValidateDiscoveredPrintingDevices(std::vector<PrintingDevice>& devices) const {
    if (m_models.empty()) return;
    for (auto it = devices.begin(); it != devices.end();) {
        bool stays = false;
        for (const _ModelToDiscover& m : m_models) {
            switch (it->GetDiscoveryType()) {
            case PrintingDevice::DISCOVERY_USB:
                // Both USB ids must agree and the device's model text must occur within the
                // model's name: "Model 7" fits "Kovra Model 7". Only blank members are then filled
                // in, so what discovery found is not overwritten.
                if (it->GetUsbProductId().CompareNoCase(m.usbProductId) == 0 &&
                    it->GetUsbVendorId().CompareNoCase(m.usbVendorId) == 0 &&
                    m.modelName.Find(it->GetModel().c_str()) >= 0) {
                    if (it->GetModel().IsBlank()) it->SetModel(m.modelName);
                    if (it->GetModelSecondText().IsBlank()) it->SetModelSecondText(m.secondText);
                    if (it->GetSysObjectId().IsBlank()) it->SetSysObjectId(m.sysObjectId);
                    stays = true;
                }
                break;
            case PrintingDevice::DISCOVERY_TYPE_2:
            case PrintingDevice::DISCOVERY_SNMP_BROADCAST:
            case PrintingDevice::DISCOVERY_NETWORK_SWEEP:
            case PrintingDevice::DISCOVERY_WALKUP: {
                CKString line;
                line.Format(u"%s,%s", m.modelName.c_str(), m.sysObjectId.c_str());
                MappingData mapping(line, CKString());
                // Model text or object id is enough, but an id counts only when both sides have
                // one. Network devices are kept as they are, without filling in members.
                if ((!it->GetModel().IsBlank() && mapping.MatchesModel(it->GetModel())) ||
                    (!m.sysObjectId.IsBlank() && !it->GetSysObjectId().IsBlank() &&
                     mapping.MatchesSysObjectId(it->GetSysObjectId())))
                    stays = true;
                break;
            }
            default:
                break;
            }
            // The breaks inside the switch leave only the switch, so this one is needed to end the
            // loop over the models.
            if (stays) break;
        }
        // erase returns the position after the removed device, so the iterator must not be
        // advanced again.
        it = stays ? it + 1 : devices.erase(it);
    }
}
