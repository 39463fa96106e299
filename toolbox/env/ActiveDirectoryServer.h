#pragma once
// CActiveDirectoryServer: binds to the directory of the logged-on domain and
// opens directory-search objects for distinguished names.
//
// The directory client library (OpenLDAP's libldap) is loaded at run time;
// when it can't be loaded the directory services count as unavailable
// (IsAdsiLoadError). Paths are "LDAP://[server/]<dn>" ("LDAP://rootDSE" is
// the server's root entry); without a server the client library's default
// (ldap.conf, LDAPURI) is used.
//
// Connections follow LdapConnection's policy (StartTLS with the server's
// certificate demanded, no clear text unless the administrator allows it
// for anonymous use of a host, time-outs, bounded answers).
//
// Credentials. A bind with a password is only made over a protected
// connection (ldaps:// or StartTLS with the server's certificate checked);
// the password is never sent in the clear, never logged, and its copy is
// wiped and freed as soon as the bind has been tried. A bind without a
// user name is anonymous.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/com/Com.h"
#include "toolbox/core/CKString.h"

// The directory-search object of a bound path: searches below its base.
class DirectorySearch {
public:
    struct Connection;
    DirectorySearch(std::shared_ptr<Connection> connection, const std::string& baseDn);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    using Entry = std::map<CKString, std::vector<CKString>>;  // attribute -> values
    // scope: 0 base, 1 one level, 2 subtree. At most maxEntries entries.
    HRESULT Search(const CKString& filter, const std::vector<CKString>& attributes, int32_t scope,
                   std::vector<Entry>& out, size_t maxEntries = 1000);
    const std::string& GetBaseDn() const noexcept { return m_sBaseDn; }
    const std::shared_ptr<Connection>& GetConnection() const noexcept { return m_pConnection; }

private:
    std::shared_ptr<Connection> m_pConnection;
    std::string m_sBaseDn;
};

using IDirectorySearch = DirectorySearch;

class CActiveDirectoryServer {
public:
    static constexpr HRESULT S_OK_ = 0;
    static constexpr HRESULT E_FAIL_ = static_cast<HRESULT>(0x80004005u);
    static constexpr HRESULT kLogonFailure = static_cast<HRESULT>(0x8007052Eu);
    static constexpr HRESULT kServerDown = static_cast<HRESULT>(0x8007203Au);
    static constexpr HRESULT kNoSuchObject = static_cast<HRESULT>(0x80072030u);
    static constexpr HRESULT kInsecureChannel = static_cast<HRESULT>(0x80072035u);  // unwilling to perform

    CActiveDirectoryServer();
    explicit CActiveDirectoryServer(const char16_t* path);
    CActiveDirectoryServer(const char16_t* path, const char16_t* userName, const char16_t* password);
    ~CActiveDirectoryServer();
    CActiveDirectoryServer(const CActiveDirectoryServer&) = delete;
    CActiveDirectoryServer& operator=(const CActiveDirectoryServer&) = delete;

    HRESULT Init();
    // The caller owns the result; null for a null name or before a path is
    // known. After a successful Init the bound connection is reused (no
    // credentials are needed again); before it, the name is opened
    // anonymously.
    IDirectorySearch* OpenDirectorySearchObjForDN(const char16_t* distinguishedName);
    HRESULT CallADsOpenObject(const CKString& path, const char16_t* userName, const char16_t* password,
                              uint32_t flags, std::unique_ptr<IDirectorySearch>& out);

    bool IsInitialized() const noexcept { return m_pSearch != nullptr; }
    bool IsAdsiLoadError() const noexcept { return m_bAdsiLoadError; }
    bool IsServerOpenFailedError() const noexcept { return m_bServerOpenFailed; }
    const char16_t* GetPtrToLdapAdsPath() const noexcept { return m_pLdapPath ? m_pLdapPath->c_str() : nullptr; }
    HRESULT GetLastHresult() const noexcept { return m_hrLast; }
    IDirectorySearch* GetPtrToDirectorySearchObj() const noexcept { return m_pSearch.get(); }
    // Whether a password copy is still held (only until the first bind).
    bool HoldsPassword() const noexcept { return !m_vPassword.empty(); }

private:
    void _kInitObject();
    int _kInitAdsi();
    void WipePassword() noexcept;

    std::unique_ptr<std::u16string> m_pUserName;
    std::vector<char16_t> m_vPassword;
    bool m_bModuleLoaded = false;
    std::unique_ptr<IDirectorySearch> m_pSearch;
    std::unique_ptr<std::u16string> m_pLdapPath;
    HRESULT m_hrLast = 0;
    bool m_bAdsiLoadError = false;
    bool m_bServerOpenFailed = false;
};
