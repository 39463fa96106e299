#include "toolbox/env/ActiveDirectoryServer.h"

#include <dlfcn.h>
#include <ldap.h>

#include <cstring>
#include <mutex>

#include "platform/win/Text.h"

namespace {

// The client library's entry points, bound once per process.
struct LdapApi {
    decltype(&ldap_initialize) initialize = nullptr;
    decltype(&ldap_set_option) setOption = nullptr;
    decltype(&ldap_start_tls_s) startTls = nullptr;
    decltype(&ldap_sasl_bind_s) bind = nullptr;
    decltype(&ldap_search_ext_s) search = nullptr;
    decltype(&ldap_first_entry) firstEntry = nullptr;
    decltype(&ldap_next_entry) nextEntry = nullptr;
    decltype(&ldap_first_attribute) firstAttribute = nullptr;
    decltype(&ldap_next_attribute) nextAttribute = nullptr;
    decltype(&ldap_get_values_len) getValues = nullptr;
    decltype(&ldap_value_free_len) freeValues = nullptr;
    decltype(&ldap_memfree) memFree = nullptr;
    decltype(&ber_free) berFree = nullptr;
    decltype(&ldap_msgfree) msgFree = nullptr;
    decltype(&ldap_unbind_ext_s) unbind = nullptr;
    bool loaded = false;
};

const LdapApi& Api() {
    static LdapApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = nullptr;
        for (const char* name : {"libldap.so.2", "libldap-2.5.so.0", "libldap-2.4.so.2", "libldap.so"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        if (!library)
            return;
        void* lber = dlopen("liblber.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lber)
            lber = dlopen("liblber-2.5.so.0", RTLD_NOW | RTLD_LOCAL);
        auto bind = [&](auto& slot, const char* symbol, void* from) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(from ? dlsym(from, symbol) : nullptr);
            return slot != nullptr;
        };
        bool ok = bind(api.initialize, "ldap_initialize", library) && bind(api.setOption, "ldap_set_option", library) &&
                  bind(api.startTls, "ldap_start_tls_s", library) && bind(api.bind, "ldap_sasl_bind_s", library) &&
                  bind(api.search, "ldap_search_ext_s", library) && bind(api.firstEntry, "ldap_first_entry", library) &&
                  bind(api.nextEntry, "ldap_next_entry", library) &&
                  bind(api.firstAttribute, "ldap_first_attribute", library) &&
                  bind(api.nextAttribute, "ldap_next_attribute", library) &&
                  bind(api.getValues, "ldap_get_values_len", library) &&
                  bind(api.freeValues, "ldap_value_free_len", library) && bind(api.memFree, "ldap_memfree", library) &&
                  bind(api.msgFree, "ldap_msgfree", library) && bind(api.unbind, "ldap_unbind_ext_s", library);
        ok = ok && (bind(api.berFree, "ber_free", library) || bind(api.berFree, "ber_free", lber));
        api.loaded = ok;
    });
    return api;
}

struct ParsedPath {
    std::string uri;  // empty: the client library's default
    std::string dn;
    bool rootDse = false;
};

bool ParsePath(const std::u16string& path, ParsedPath& out) {
    constexpr std::u16string_view kPrefix = u"LDAP://";
    if (path.size() < kPrefix.size() || !plat::EqualsNoCase(std::u16string_view(path).substr(0, kPrefix.size()), kPrefix))
        return false;
    std::u16string rest = path.substr(kPrefix.size());
    const size_t slash = rest.find(u'/');
    std::u16string server, dn;
    if (slash != std::u16string::npos) {
        server = rest.substr(0, slash);
        dn = rest.substr(slash + 1);
    } else if (rest.find(u'=') != std::u16string::npos || plat::EqualsNoCase(rest, u"rootDSE") || rest.empty()) {
        dn = rest;
    } else {
        server = rest;
    }
    for (char16_t c : server)
        if (!(c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']' || (c >= u'0' && c <= u'9') ||
              (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    out.uri = server.empty() ? std::string() : "ldap://" + plat::Utf16ToUtf8(server);
    out.rootDse = plat::EqualsNoCase(dn, u"rootDSE");
    out.dn = out.rootDse ? std::string() : plat::Utf16ToUtf8(dn);
    return true;
}

HRESULT ResultToHresult(int rc) {
    switch (rc) {
    case LDAP_SUCCESS:
        return CActiveDirectoryServer::S_OK_;
    case LDAP_INVALID_CREDENTIALS:
    case LDAP_INAPPROPRIATE_AUTH:
        return CActiveDirectoryServer::kLogonFailure;
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
    case LDAP_TIMEOUT:
        return CActiveDirectoryServer::kServerDown;
    case LDAP_NO_SUCH_OBJECT:
        return CActiveDirectoryServer::kNoSuchObject;
    case LDAP_CONFIDENTIALITY_REQUIRED:
    case LDAP_UNWILLING_TO_PERFORM:
        return CActiveDirectoryServer::kInsecureChannel;
    default:
        return CActiveDirectoryServer::E_FAIL_;
    }
}

}  // namespace

struct DirectorySearch::Connection {
    LDAP* ld = nullptr;
    ~Connection() {
        if (ld && Api().unbind)
            Api().unbind(ld, nullptr, nullptr);
    }
};

DirectorySearch::DirectorySearch(std::shared_ptr<Connection> connection, const std::string& baseDn)
    : m_pConnection(std::move(connection)), m_sBaseDn(baseDn) {}

DirectorySearch::~DirectorySearch() = default;

HRESULT DirectorySearch::Search(const CKString& filter, const std::vector<CKString>& attributes, int32_t scope,
                                std::vector<Entry>& out, size_t maxEntries) {
    out.clear();
    const LdapApi& api = Api();
    if (!api.loaded || !m_pConnection || !m_pConnection->ld)
        return CActiveDirectoryServer::E_FAIL_;
    std::vector<std::string> names;
    for (const CKString& a : attributes)
        names.push_back(a.ToUtf8());
    std::vector<char*> attrs;
    for (std::string& n : names)
        attrs.push_back(n.data());
    attrs.push_back(nullptr);
    const std::string filterText = filter.IsEmpty() ? std::string("(objectClass=*)") : filter.ToUtf8();
    timeval timeout{30, 0};
    LDAPMessage* result = nullptr;
    const int rc = api.search(m_pConnection->ld, m_sBaseDn.c_str(), scope, filterText.c_str(),
                              names.empty() ? nullptr : attrs.data(), 0, nullptr, nullptr, &timeout,
                              static_cast<int>(maxEntries), &result);
    if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
        if (result)
            api.msgFree(result);
        return ResultToHresult(rc);
    }
    for (LDAPMessage* e = api.firstEntry(m_pConnection->ld, result); e && out.size() < maxEntries;
         e = api.nextEntry(m_pConnection->ld, e)) {
        Entry entry;
        BerElement* ber = nullptr;
        for (char* a = api.firstAttribute(m_pConnection->ld, e, &ber); a; a = api.nextAttribute(m_pConnection->ld, e, ber)) {
            std::vector<CKString>& values = entry[CKString::FromUtf8(a)];
            if (berval** v = api.getValues(m_pConnection->ld, e, a)) {
                for (size_t i = 0; v[i]; ++i)
                    values.push_back(CKString::FromUtf8(std::string_view(v[i]->bv_val, v[i]->bv_len)));
                api.freeValues(v);
            }
            api.memFree(a);
        }
        if (ber)
            api.berFree(ber, 0);
        out.push_back(std::move(entry));
    }
    api.msgFree(result);
    return CActiveDirectoryServer::S_OK_;
}

// ====================================================================== server

CActiveDirectoryServer::CActiveDirectoryServer() { _kInitObject(); }

CActiveDirectoryServer::CActiveDirectoryServer(const char16_t* path) : CActiveDirectoryServer() {
    if (path)
        m_pLdapPath = std::make_unique<std::u16string>(path);
}

CActiveDirectoryServer::CActiveDirectoryServer(const char16_t* path, const char16_t* userName,
                                               const char16_t* password)
    : CActiveDirectoryServer(path) {
    if (userName)
        m_pUserName = std::make_unique<std::u16string>(userName);
    if (password) {
        const size_t n = std::char_traits<char16_t>::length(password);
        m_vPassword.assign(password, password + n);
    }
}

CActiveDirectoryServer::~CActiveDirectoryServer() { WipePassword(); }

void CActiveDirectoryServer::_kInitObject() {
    m_pUserName.reset();
    WipePassword();
    m_pSearch.reset();
    m_pLdapPath.reset();
    m_hrLast = 0;
    m_bAdsiLoadError = false;
    m_bServerOpenFailed = false;
}

void CActiveDirectoryServer::WipePassword() noexcept {
    if (!m_vPassword.empty()) {
        volatile char16_t* p = m_vPassword.data();
        for (size_t i = 0; i < m_vPassword.size(); ++i)
            p[i] = 0;
    }
    m_vPassword.clear();
    m_vPassword.shrink_to_fit();
}

int CActiveDirectoryServer::_kInitAdsi() {
    if (m_bModuleLoaded)
        return 1;
    if (!Api().loaded) {
        m_bAdsiLoadError = true;
        return 0;
    }
    m_bAdsiLoadError = false;
    m_bModuleLoaded = true;
    return 1;
}

HRESULT CActiveDirectoryServer::CallADsOpenObject(const CKString& path, const char16_t* userName,
                                                  const char16_t* password, uint32_t,
                                                  std::unique_ptr<IDirectorySearch>& out) {
    out.reset();
    const LdapApi& api = Api();
    if (!api.loaded)
        return E_FAIL_;
    ParsedPath parsed;
    if (!ParsePath(path.ToU16String(), parsed))
        return E_FAIL_;
    auto connection = std::make_shared<DirectorySearch::Connection>();
    if (api.initialize(&connection->ld, parsed.uri.empty() ? nullptr : parsed.uri.c_str()) != LDAP_SUCCESS ||
        !connection->ld)
        return kServerDown;
    int version = LDAP_VERSION3;
    api.setOption(connection->ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    timeval timeout{10, 0};
    api.setOption(connection->ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    api.setOption(connection->ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    const bool withPassword = password && *password;
    if (withPassword) {
        // A password goes only over a protected connection.
        int demand = LDAP_OPT_X_TLS_DEMAND;
        api.setOption(connection->ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
        const int tls = api.startTls(connection->ld, nullptr, nullptr);
        if (tls != LDAP_SUCCESS)
            return tls == LDAP_SERVER_DOWN || tls == LDAP_CONNECT_ERROR ? kServerDown : kInsecureChannel;
    }
    // Without a password the bind is anonymous.
    std::string user = withPassword && userName && *userName ? plat::Utf16ToUtf8(userName) : std::string();
    std::string secret = withPassword ? plat::Utf16ToUtf8(password) : std::string();
    berval credentials{static_cast<ber_len_t>(secret.size()), secret.data()};
    const int rc = api.bind(connection->ld, user.empty() ? nullptr : user.c_str(), LDAP_SASL_SIMPLE,
                            user.empty() ? nullptr : &credentials, nullptr, nullptr, nullptr);
    if (!secret.empty()) {
        volatile char* p = secret.data();
        for (size_t i = 0; i < secret.size(); ++i)
            p[i] = 0;
    }
    if (rc != LDAP_SUCCESS)
        return ResultToHresult(rc);
    out = std::make_unique<IDirectorySearch>(connection, parsed.dn);
    return S_OK_;
}

HRESULT CActiveDirectoryServer::Init() {
    if (m_pSearch)
        return S_OK_;
    if (!_kInitAdsi())
        return E_FAIL_;
    if (!m_pLdapPath) {
        std::unique_ptr<IDirectorySearch> root;
        m_hrLast = CallADsOpenObject(u"LDAP://rootDSE", nullptr, nullptr, 1, root);
        if (m_hrLast == S_OK_ && root) {
            std::vector<DirectorySearch::Entry> entries;
            m_hrLast = root->Search(u"(objectClass=*)", {u"defaultNamingContext"}, 0, entries, 1);
            if (m_hrLast == S_OK_ && !entries.empty()) {
                const auto found = entries.front().find(u"defaultNamingContext");
                if (found != entries.front().end() && !found->second.empty())
                    m_pLdapPath = std::make_unique<std::u16string>(u"LDAP://" + found->second.front().ToU16String());
            }
        }
    }
    if (m_pLdapPath) {
        std::unique_ptr<IDirectorySearch> search;
        const std::u16string password(m_vPassword.begin(), m_vPassword.end());
        m_hrLast = CallADsOpenObject(CKString(*m_pLdapPath), m_pUserName ? m_pUserName->c_str() : nullptr,
                                     m_vPassword.empty() ? nullptr : password.c_str(), 1, search);
        // The password is needed for this bind only.
        WipePassword();
        volatile char16_t* p = const_cast<char16_t*>(password.data());
        for (size_t i = 0; i < password.size(); ++i)
            p[i] = 0;
        if (m_hrLast == S_OK_ && search) {
            m_pSearch = std::move(search);
            return m_hrLast;
        }
    }
    WipePassword();
    m_pSearch.reset();
    m_bServerOpenFailed = true;
    return m_hrLast == S_OK_ ? E_FAIL_ : m_hrLast;
}

IDirectorySearch* CActiveDirectoryServer::OpenDirectorySearchObjForDN(const char16_t* distinguishedName) {
    if (!distinguishedName || !m_pLdapPath)
        return nullptr;
    const size_t slash = m_pLdapPath->rfind(u'/');
    const std::u16string path = (slash == std::u16string::npos ? std::u16string(u"LDAP://") : m_pLdapPath->substr(0, slash + 1)) +
                                distinguishedName;
    if (m_pSearch) {
        ParsedPath parsed;
        if (!ParsePath(path, parsed))
            return nullptr;
        m_hrLast = S_OK_;
        return new IDirectorySearch(m_pSearch->GetConnection(), parsed.dn);
    }
    std::unique_ptr<IDirectorySearch> search;
    m_hrLast = CallADsOpenObject(CKString(path), nullptr, nullptr, 1, search);
    return search.release();
}
