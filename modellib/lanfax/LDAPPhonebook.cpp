#include "modellib/lanfax/LDAPPhonebook.h"

#include <new>

#include "platform/threads/Thread.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/LdapConnection.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"

namespace {

constexpr const char16_t* kWorkerName = u"CheckLDAPSettingsWorkerThread";
constexpr const char16_t* kWorkerSource = u"lanfax\\ldapphonebook\\ldapphonebook";

void WipeText(std::u16string& s) noexcept {
    volatile char16_t* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

// The attribute names given that can be asked for.
std::vector<CKString> Askable(std::initializer_list<CKString> names) {
    std::vector<CKString> out;
    for (const CKString& n : names)
        if (LdapConnection::IsValidAttributeName(n))
            out.push_back(n);
    return out;
}

// Attribute names compare without regard to case.
std::map<CKString, CKString>::const_iterator FindNoCase(const std::map<CKString, CKString>& values, const CKString& name) {
    if (name.IsEmpty())
        return values.end();
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it->first.CompareNoCase(name) == 0)
            return it;
    return values.end();
}

CKString FirstValue(const LdapConnection::Attribute& a) { return a.values.empty() ? CKString() : a.values.front(); }

}  // namespace

LDAPPhonebook::LDAPPhonebook() = default;

LDAPPhonebook::LDAPPhonebook(void* printerHandle, const CKString& printerName, const CKString& port)
    : m_hPrinter(printerHandle), m_csPrinterName(printerName), m_csPort(port) {
    GetLDAPSettings();
}

LDAPPhonebook::LDAPPhonebook(const LDAPPhonebook& other) { CopySettingsFrom(other); }

LDAPPhonebook& LDAPPhonebook::operator=(const LDAPPhonebook& other) {
    if (this != &other) {
        CloseConnection();
        CopySettingsFrom(other);
    }
    return *this;
}

LDAPPhonebook::~LDAPPhonebook() {
    StopCheck();
    CloseConnection();
}

void LDAPPhonebook::CopySettingsFrom(const LDAPPhonebook& o) {
    m_bInitialized = o.m_bInitialized;
    m_bPrimaryFailed = o.m_bPrimaryFailed;
    m_hPrinter = o.m_hPrinter;
    m_csPrinterName = o.m_csPrinterName;
    m_csPort = o.m_csPort;
    m_hWindow = o.m_hWindow;
    m_csPrimaryHostName = o.m_csPrimaryHostName;
    m_csPrimaryAddress = o.m_csPrimaryAddress;
    m_uPrimaryPort = o.m_uPrimaryPort;
    m_csBackupHostName = o.m_csBackupHostName;
    m_csBackupAddress = o.m_csBackupAddress;
    m_uBackupPort = o.m_uBackupPort;
    m_csSearchRoot = o.m_csSearchRoot;
    m_iServerType = o.m_iServerType;
    m_csLoginName = o.m_csLoginName;
    m_csName = o.m_csName;
    m_csEmail = o.m_csEmail;
    m_csPhone = o.m_csPhone;
    m_csAddress = o.m_csAddress;
    m_csOffice = o.m_csOffice;
    m_csCity = o.m_csCity;
    m_csState = o.m_csState;
    m_csZip = o.m_csZip;
    m_csCountry = o.m_csCountry;
    m_csFax = o.m_csFax;
    m_uFaxMemory = o.m_uFaxMemory;
    m_bConnectionFailed = o.m_bConnectionFailed;
    m_iMaxResults = o.m_iMaxResults;
}

void LDAPPhonebook::Initialize(WindowHandle window, const CKString& printerName, const CKString& port) {
    m_hWindow = window;
    m_csPrinterName = printerName;
    m_csPort = port;
    m_bInitialized = true;
}

void LDAPPhonebook::CheckNames() {
    // The device names these; a name that is not one counts as none.
    for (CKString* attribute : {&m_csLoginName, &m_csName, &m_csEmail, &m_csPhone, &m_csAddress, &m_csOffice, &m_csCity,
                                &m_csState, &m_csZip, &m_csCountry, &m_csFax})
        if (!attribute->IsEmpty() && !LdapConnection::IsValidAttributeName(*attribute))
            attribute->Empty();
    if (!LdapConnection::IsValidDn(m_csSearchRoot))
        m_csSearchRoot.Empty();
    for (CKString* host : {&m_csPrimaryHostName, &m_csPrimaryAddress, &m_csBackupHostName, &m_csBackupAddress})
        if (!host->IsEmpty() && !LdapConnection::IsValidHost(*host))
            host->Empty();
}

bool LDAPPhonebook::GetLDAPSettings(const CKString& printerName, const CKString& port) {
    try {
        User user(u"PrinterDriver");
        const CKString key = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(printerName, port, m_hPrinter);
        auto text = [&](const char16_t* name, CKString& into) {
            into = user.GetUserDataStringFromRegistry(key, name, CKString(), true);
        };
        auto number = [&](const char16_t* name, uint32_t initial) {
            return static_cast<uint32_t>(user.GetUserDataLongFromRegistry(key, name, static_cast<int32_t>(initial), true));
        };
        text(u"KLDAPPriHostName", m_csPrimaryHostName);
        text(u"KLDAPPriIP", m_csPrimaryAddress);
        m_uPrimaryPort = number(u"KLDAPPriPort", 389);
        text(u"KLDAPBackHostName", m_csBackupHostName);
        text(u"KLDAPBackIP", m_csBackupAddress);
        m_uBackupPort = number(u"KLDAPBackPort", 389);
        m_iServerType = static_cast<int32_t>(number(u"KLDAPServerType", 5));
        text(u"KLDAPDirRoot", m_csSearchRoot);
        text(u"KLDAPAttribLoginName", m_csLoginName);
        text(u"KLDAPAttribName", m_csName);
        text(u"KLDAPAttribEMail", m_csEmail);
        text(u"KLDAPAttribPhone", m_csPhone);
        text(u"KLDAPAttribAddress", m_csAddress);
        text(u"KLDAPAttribOffice", m_csOffice);
        text(u"KLDAPAttribCity", m_csCity);
        text(u"KLDAPAttribState", m_csState);
        text(u"KLDAPAttribZip", m_csZip);
        text(u"KLDAPAttribCountry", m_csCountry);
        text(u"KLDAPAttribFax", m_csFax);
        m_uFaxMemory = number(u"KLANFaxMem", 0);
    } catch (const KovraException&) {
        CheckNames();
        return false;
    }
    CheckNames();
    return true;
}

bool LDAPPhonebook::SetLDAPServerData(const _KLDAPServerData* data) {
    if (!data)
        return true;
    auto text = [](const char16_t* p) { return p ? CKString(p) : CKString(); };
    m_csPrimaryAddress = text(data->primaryAddress);
    m_csBackupAddress = text(data->backupAddress);
    m_csPrimaryHostName = text(data->primaryHostName);
    m_csBackupHostName = text(data->backupHostName);
    m_uPrimaryPort = data->primaryPort;
    m_uBackupPort = data->backupPort;
    m_csSearchRoot = text(data->searchRoot);
    m_iServerType = data->serverType;
    m_csLoginName = text(data->loginNameAttribute);
    m_csName = text(data->nameAttribute);
    m_csEmail = text(data->emailAttribute);
    m_csPhone = text(data->phoneAttribute);
    m_csAddress = text(data->addressAttribute);
    m_csOffice = text(data->officeAttribute);
    m_csCity = text(data->cityAttribute);
    m_csState = text(data->stateAttribute);
    m_csZip = text(data->postalCodeAttribute);
    m_csCountry = text(data->countryAttribute);
    m_csFax = text(data->faxAttribute);
    CheckNames();
    return true;
}

int32_t LDAPPhonebook::GetLDAPServerType() const {
    switch (m_iServerType) {
    case 0: return kServerTypeActiveDirectory;
    case 1: return kServerTypeNetscape;
    case 2: return kServerTypeDomino;
    case 3: return kServerTypeNetware;
    case 4: return kServerTypeExchange;
    default: return kServerTypeOther;
    }
}

CKString LDAPPhonebook::GetLDAPServerTypeDisplay() const {
    static constexpr uint32_t kTexts[] = {3219, 359, 2778, 4131, 1090};
    return TextResourceLoader::LoadStringW(m_iServerType >= 0 && m_iServerType <= 4 ? kTexts[m_iServerType] : 559);
}

CKString LDAPPhonebook::DisplayName(const CKString& host, uint32_t port) {
    CKString out = host;
    if (!host.IsEmpty() && port != 0)
        out.AppendFormat(u":%d", static_cast<int32_t>(port));
    return out;
}

// ====================================================================== connections

bool LDAPPhonebook::EstablishLDAPConnection(const CKString& host, uint32_t port, bool anonymousOnly) {
    CloseConnection();
    auto connection = std::make_unique<LdapConnection>();
    if (connection->Open(host, port, true) != LdapConnection::kSuccess)
        return false;
    // The caller's own identity only where the administrator allows it;
    // otherwise (and when that fails) the anonymous bind.
    const int rc = anonymousOnly ? connection->BindAnonymous() : connection->BindAsCaller();
    if (rc != LdapConnection::kSuccess)
        return false;
    m_bConnectionFailed = false;
    m_pConnection = std::move(connection);
    return true;
}

void LDAPPhonebook::CloseConnection() { m_pConnection.reset(); }

bool LDAPPhonebook::IsLDAPConnectionUp() {
    if (m_bConnectionFailed)
        return false;
    if (GetHost().IsEmpty())
        return false;
    bool up = EstablishLDAPConnection(GetHost(), m_uPrimaryPort, false);
    if (!up && !GetBackupHost().IsEmpty())
        up = EstablishLDAPConnection(GetBackupHost(), m_uBackupPort, false);
    m_bConnectionFailed = !up;
    return up;
}

void LDAPPhonebook::StopCheck() {
    if (m_pCheckThread) {
        m_pCheckThread->Wait(0xFFFFFFFFu);  // bounded by the connection time-outs
        m_pCheckThread.reset();
    }
}

bool LDAPPhonebook::WaitForCheck(uint32_t milliseconds) {
    return !m_pCheckThread || m_pCheckThread->Wait(milliseconds) == plat::WAIT_OBJECT_0;
}

void LDAPPhonebook::CheckLDAPSettings() {
    if (!m_bInitialized || m_bCheckRunning.load())
        return;
    StopCheck();  // a finished worker
    // The worker has a copy of its own: the caller keeps using this object.
    auto copy = std::make_shared<LDAPPhonebook>(*this);
    m_bCheckRunning.store(true);
    std::atomic<bool>* running = &m_bCheckRunning;
    std::atomic<int32_t>* outcome = &m_iCheckOutcome;
    const WindowHandle window = m_hWindow;
    m_pCheckThread = std::make_unique<plat::Thread>();
    const bool started = m_pCheckThread->Start([copy, running, outcome, window]() -> uint32_t {
        auto show = [&](const std::exception* e) {
            KovraException::DisplayExceptionMessage(false, false, e, CKString(kWorkerSource), __LINE__, kWorkerName,
                                                    KovraException::GetThreadContextStack(), window, CKString(),
                                                    CKString());
        };
        try {
            copy->GetLDAPSettings();
            const bool up = copy->IsLDAPConnectionUp();
            copy->CloseConnection();
            outcome->store(up ? 0 : 1);
            PostMessageToWindow(window, up ? kMessageReachable : kMessageUnreachable, 0, 0);
        } catch (const std::bad_alloc& e) {
            show(&e);
        } catch (const std::exception& e) {
            show(&e);
        } catch (...) {
            show(nullptr);
        }
        running->store(false);
        return 0;
    });
    if (!started) {
        m_bCheckRunning.store(false);
        m_pCheckThread.reset();
    }
}

// ====================================================================== searches

bool LDAPPhonebook::Search(const CKString& attribute, const CKString& value, const std::vector<CKString>& attributes,
                           std::map<CKString, CKString>& out) {
    out.clear();
    if (!m_pConnection || !LdapConnection::IsValidAttributeName(attribute))
        return false;
    std::vector<CKString> asked;
    for (const CKString& a : attributes)
        if (LdapConnection::IsValidAttributeName(a))
            asked.push_back(a);
    const std::string filter = "(" + attribute.ToUtf8() + "=" + LdapConnection::EscapeFilterValue(value) + ")";
    const int rc = m_pConnection->Search(m_csSearchRoot.ToUtf8(), 2, filter, asked, 1,
                                         [&](const LdapConnection::Entry& entry) {
                                             out.emplace(u"DistinguishedName", entry.dn);
                                             for (const LdapConnection::Attribute& a : entry.attributes) {
                                                 const CKString v = FirstValue(a);
                                                 if (!v.IsEmpty())
                                                     out.emplace(a.name, v);  // the first text stays
                                             }
                                             return false;  // the first entry only
                                         });
    if (rc != LdapConnection::kSuccess && rc != LdapConnection::kSizeLimitExceeded) {
        out.clear();
        return false;
    }
    return !out.empty();
}

bool LDAPPhonebook::TryBasicSearch() {
    if (!m_pConnection || !LdapConnection::IsValidAttributeName(m_csName))
        return false;
    const std::string filter = "(" + m_csName.ToUtf8() + "=*)";
    const int rc = m_pConnection->Search(m_csSearchRoot.ToUtf8(), 2, filter, Askable({m_csName, m_csEmail, m_csPhone, m_csFax}),
                                         2, [](const LdapConnection::Entry&) { return true; });
    return rc == LdapConnection::kSuccess || rc == LdapConnection::kSizeLimitExceeded;
}

bool LDAPPhonebook::MakeRecipient(const LdapConnection::Entry& entry, int32_t position, FAX_RECIPIENT& r) const {
    r = MakeEmptyFaxRecipient();
    r.id = position;
    r.type = FAX_RECIPIENT::kTypeLdapEntry;
    for (const LdapConnection::Attribute& a : entry.attributes) {
        CKString value = FirstValue(a);
        // The first of name, fax, phone and e-mail whose attribute it is.
        if (!m_csName.IsEmpty() && a.name.CompareNoCase(m_csName) == 0) {
            if (value.GetLength() > static_cast<int>(FAX_RECIPIENT::kNameLength))
                value.Remove(u' ');
            CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, value);
        } else if (!m_csFax.IsEmpty() && a.name.CompareNoCase(m_csFax) == 0) {
            CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, value);
        } else if (!m_csPhone.IsEmpty() && a.name.CompareNoCase(m_csPhone) == 0) {
            CopyToFaxRecipientField(r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength, value);
        } else if (!m_csEmail.IsEmpty() && a.name.CompareNoCase(m_csEmail) == 0) {
            CopyToFaxRecipientField(r.email, FAX_RECIPIENT::kEmailLength, value);
        }
    }
    return r.name[0] != 0 && r.faxNumber[0] != 0;
}

int32_t LDAPPhonebook::SearchLDAPPhonebook(const CKString& text, FaxRecipientList& recipients) {
    recipients.clear();
    if (!IsLDAPConnectionUp() || !LdapConnection::IsValidAttributeName(m_csName))
        return 0;
    // The typed text is a value: escaped; the trailing "*" is ours.
    const std::string filter = "(" + m_csName.ToUtf8() + "=" + LdapConnection::EscapeFilterValue(text) + "*)";
    int32_t position = 0;
    bool truncated = false;
    recipients.reserve(static_cast<size_t>(m_iMaxResults));
    const int rc = m_pConnection->Search(
        m_csSearchRoot.ToUtf8(), 2, filter, Askable({m_csName, m_csEmail, m_csPhone, m_csFax}), m_iMaxResults,
        [&](const LdapConnection::Entry& entry) {
            SharedPtr<FAX_RECIPIENT> r(new FAX_RECIPIENT(MakeEmptyFaxRecipient()));
            if (MakeRecipient(entry, ++position, *r))
                recipients.push_back(r);
            return true;
        },
        &truncated);
    if (rc != LdapConnection::kSuccess && rc != LdapConnection::kSizeLimitExceeded) {
        recipients.clear();
        return 0;
    }
    const int32_t n = static_cast<int32_t>(recipients.size());
    return n == kMaxResults && truncated ? kMaxResults + 1 : n;
}

// ====================================================================== identification

bool LDAPPhonebook::LDAPAuthentication(const CKString& user, CKString& second, int32_t mode) {
    m_bPrimaryFailed = false;
    bool ok = mode == 1 ? LDAPServerAuthentication(GetHost(), m_uPrimaryPort, user, second)
                        : SimpleLDAPAuthentication(GetHost(), m_uPrimaryPort, mode, user, second);
    m_bPrimaryFailed = !ok;
    if (ok)
        return true;
    return mode == 1 ? LDAPServerAuthentication(GetBackupHost(), m_uBackupPort, user, second)
                     : SimpleLDAPAuthentication(GetBackupHost(), m_uBackupPort, mode, user, second);
}

bool LDAPPhonebook::LDAPServerAuthentication(const CKString& host, uint32_t port, const CKString& user,
                                             const CKString& password) {
    CloseConnection();
    if (host.IsEmpty() || user.IsEmpty() || port == 0)
        return false;
    auto connection = std::make_unique<LdapConnection>();
    int rc = connection->Open(host, port, true);
    if (rc == LdapConnection::kSuccess)
        rc = connection->BindAnonymous();
    bool found = false;
    if (rc == LdapConnection::kSuccess) {
        m_pConnection = std::move(connection);
        std::map<CKString, CKString> values;
        found = Search(m_csEmail, user, Askable({m_csLoginName, u"c", u"ou", u"o"}), values);
        CloseConnection();
        if (!found) {
            rc = LdapConnection::kNoResultsReturned;
        } else {
            const auto dn = values.find(u"DistinguishedName");
            rc = TryAuthentication(host, port, dn == values.end() ? CKString() : dn->second, password);
            if (rc != LdapConnection::kSuccess) {
                // A name made of the values found, RFC 4514 escaped.
                std::string built;
                for (const CKString& a : {m_csLoginName, CKString(u"c"), CKString(u"ou"), CKString(u"o")}) {
                    const auto v = FindNoCase(values, a);
                    if (v == values.end())
                        continue;
                    if (!built.empty())
                        built += ",";
                    built += a.ToUtf8() + "=" + LdapConnection::EscapeDnValue(v->second);
                }
                rc = TryAuthentication(host, port, CKString::FromUtf8(built), password);
            }
        }
    }
    if (rc != LdapConnection::kSuccess)
        m_bConnectionFailed = true;
    CloseConnection();
    return found && rc == LdapConnection::kSuccess;
}

int32_t LDAPPhonebook::TryAuthentication(const CKString& host, uint32_t port, const CKString& dn,
                                         const CKString& password) {
    CloseConnection();
    if (dn.IsEmpty())
        return 1;
    if (password.IsEmpty())
        return LdapConnection::kInvalidCredentials;  // never an unauthenticated bind
    LdapConnection connection;
    int rc = connection.Open(host, port, false);
    if (rc == LdapConnection::kSuccess) {
        std::u16string secret = password.ToU16String();
        rc = connection.BindSimple(dn, secret);
        WipeText(secret);
    }
    connection.Close();
    return rc;
}

bool LDAPPhonebook::SimpleLDAPAuthentication(const CKString& host, uint32_t port, int32_t mode, const CKString& user,
                                             CKString& loginName) {
    CloseConnection();
    if (host.IsEmpty() || user.IsEmpty() || port == 0)
        return false;
    bool found = false;
    if (EstablishLDAPConnection(host, port, mode == 0)) {
        std::map<CKString, CKString> values;
        found = Search(m_csEmail, user, Askable({m_csLoginName}), values);
        const auto login = FindNoCase(values, m_csLoginName);
        if (found && login != values.end())
            loginName = login->second;
    }
    CloseConnection();
    return found;
}
