#include "toolbox/env/ActiveDirectoryServer.h"

#include <ldap.h>

#include <algorithm>
#include <cstring>

#include "platform/win/Text.h"
#include "toolbox/env/LdapConnection.h"

namespace {

struct ParsedPath {
    std::string uri;  // empty: the client library's default
    std::string dn;
    // Set for the root entry, whose dn is then left empty.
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
        // With no slash the remainder is ambiguous: an equals sign, rootDSE or nothing at all
        // marks a name on the default server, so "DC=a" is a dn while "dc1" is a server with an
        // empty dn.
        dn = rest.substr(slash + 1);
    } else if (rest.find(u'=') != std::u16string::npos || plat::EqualsNoCase(rest, u"rootDSE") || rest.empty()) {
        dn = rest;
    } else {
        server = rest;
    }
    // The server text is pasted into a URI below, so only characters of host names, ports and
    // bracketed IPv6 addresses pass. A name containing a slash but no server, such as "CN=a/b", is
    // refused here because "CN=a" lands in the server part.
    for (char16_t c : server)
        if (!(c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']' || (c >= u'0' && c <= u'9') ||
              (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    out.uri = server.empty() ? std::string() : "ldap://" + plat::Utf16ToUtf8(server);
    out.rootDse = plat::EqualsNoCase(dn, u"rootDSE");
    out.dn = out.rootDse ? std::string() : plat::Utf16ToUtf8(dn);
    return true;
}

// Codes without a case of their own collapse to E_FAIL_, so callers can tell apart only the groups
// listed here.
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

// Defined here so that the header needs no LDAP types. The search objects share ownership, and the
// last one to go destroys the connection.
struct DirectorySearch::Connection {
    LdapConnection ldap;
};

DirectorySearch::DirectorySearch(std::shared_ptr<Connection> connection, const std::string& baseDn)
    : m_pConnection(std::move(connection)), m_sBaseDn(baseDn) {}

DirectorySearch::~DirectorySearch() = default;

// The result vector is emptied first, so old entries never survive a call, even one that fails for
// want of an open connection. An empty filter matches every object class.
HRESULT DirectorySearch::Search(const CKString& filter, const std::vector<CKString>& attributes, int32_t scope,
                                std::vector<Entry>& out, size_t maxEntries) {
    out.clear();
    if (!m_pConnection || !m_pConnection->ldap.IsOpen())
        return CActiveDirectoryServer::E_FAIL_;
    const std::string filterText = filter.IsEmpty() ? std::string("(objectClass=*)") : filter.ToUtf8();
    // The cap of 100000 also keeps the size_t limit within int range for the cast.
    const int rc = m_pConnection->ldap.Search(
        m_sBaseDn, scope, filterText, attributes, static_cast<int>(std::min<size_t>(maxEntries, 100000)),
        [&](const LdapConnection::Entry& found) {
            Entry entry;
            for (const LdapConnection::Attribute& a : found.attributes) {
                // Values are appended, so an attribute reported more than once in an entry ends up
                // with one combined list.
                std::vector<CKString>& values = entry[a.name];
                values.insert(values.end(), a.values.begin(), a.values.end());
            }
            out.push_back(std::move(entry));
            return true;
        });
    // Reaching the size limit counts as success: the entries gathered so far are the answer, and
    // the caller isn't told that more exist.
    if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED)
        return ResultToHresult(rc);
    return CActiveDirectoryServer::S_OK_;
}

// ====================================================================== server

CActiveDirectoryServer::CActiveDirectoryServer() { _kInitObject(); }

CActiveDirectoryServer::CActiveDirectoryServer(const char16_t* path) : CActiveDirectoryServer() {
    if (path)
        m_pLdapPath = std::make_unique<std::u16string>(path);
}

// The delegated constructor has completed before this body runs, so an exception thrown here still
// runs the destructor and wipes the password.
CActiveDirectoryServer::CActiveDirectoryServer(const char16_t* path, const char16_t* userName,
                                               const char16_t* password)
    : CActiveDirectoryServer(path) {
    if (userName)
        m_pUserName = std::make_unique<std::u16string>(userName);
    if (password) {
        const size_t n = std::char_traits<char16_t>::length(password);
        // Stored without a terminating zero; Init builds a terminated string from it for the bind.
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

// The volatile writes keep the compiler from dropping the zeroing as dead stores. It must come
// before clear(), after which size() is 0 and the loop would touch nothing.
void CActiveDirectoryServer::WipePassword() noexcept {
    if (!m_vPassword.empty()) {
        volatile char16_t* p = m_vPassword.data();
        for (size_t i = 0; i < m_vPassword.size(); ++i)
            p[i] = 0;
    }
    m_vPassword.clear();
    m_vPassword.shrink_to_fit();
}

// Success is remembered, but a failure is not, so a later Init tries the library again.
int CActiveDirectoryServer::_kInitAdsi() {
    if (m_bModuleLoaded)
        return 1;
    if (!LdapConnection::IsAvailable()) {
        m_bAdsiLoadError = true;
        return 0;
    }
    m_bAdsiLoadError = false;
    m_bModuleLoaded = true;
    return 1;
}

// Opens, then binds, and fills out only when both succeed; on every failure out is null. The flags
// argument is ignored. It doesn't touch m_hrLast, which callers set from the result.
HRESULT CActiveDirectoryServer::CallADsOpenObject(const CKString& path, const char16_t* userName,
                                                  const char16_t* password, uint32_t,
                                                  std::unique_ptr<IDirectorySearch>& out) {
    out.reset();
    if (!LdapConnection::IsAvailable())
        return E_FAIL_;
    ParsedPath parsed;
    if (!ParsePath(path.ToU16String(), parsed))
        return E_FAIL_;
    const bool withPassword = password && *password;
    auto connection = std::make_shared<DirectorySearch::Connection>();
    // The connection policy (TLS, time-outs, no clear text) is the helper's.
    const int opened = connection->ldap.OpenUri(parsed.uri, !withPassword);
    if (opened != LDAP_SUCCESS)
        return opened == LdapConnection::kConfidentialityRequired ? kInsecureChannel : kServerDown;
    // Without a password the bind is anonymous.
    int rc;
    if (withPassword && userName && *userName) {
        std::u16string secret(password);
        rc = connection->ldap.BindSimple(CKString(userName), secret);
        volatile char16_t* p = secret.data();
        for (size_t i = 0; i < secret.size(); ++i)
            p[i] = 0;
    } else {
        rc = connection->ldap.BindAnonymous();
    }
    if (rc != LDAP_SUCCESS)
        return ResultToHresult(rc);
    out = std::make_unique<IDirectorySearch>(connection, parsed.dn);
    return S_OK_;
}

// Repeated calls after success return at once. The password is gone after any attempt that gets
// past the library check, so a retry on the same object binds anonymously.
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
    // m_hrLast can still be S_OK_ here, when the root entry answered without a naming context;
    // that must not be reported as success.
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
        // Nothing is sent to the server at this point, so a name that doesn't exist shows up only
        // when the returned object is searched.
        return new IDirectorySearch(m_pSearch->GetConnection(), parsed.dn);
    }
    std::unique_ptr<IDirectorySearch> search;
    m_hrLast = CallADsOpenObject(CKString(path), nullptr, nullptr, 1, search);
    return search.release();
}
