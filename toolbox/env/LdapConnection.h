#pragma once
// LdapConnection: one connection to a directory server, on the directory
// client library (OpenLDAP's libldap, loaded at run time). Both directory
// users of the system (the LAN-fax directory and CActiveDirectoryServer)
// connect through it, so that one policy holds for every connection:
//
// - "ldaps://" for port 636, else "ldap://" followed by StartTLS; protocol
//   version 3; referrals never chased.
// - The server's certificate is demanded and checked against the system's
//   trust or the CA file of the machine value "TrustedCAFile" (HKLM
//   "Software\Kovra\utility\ldap"), and against the host name.
// - No clear text after TLS failed: the connection is refused, except for
//   anonymous use of the hosts the administrator lists in the machine value
//   "ClearTextAnonymousHosts" (multi-string).
// - A password goes over a protected connection only; a name with an empty
//   password (an unauthenticated bind, RFC 4513) is answered 49 without
//   contacting the server. The caller's own identity (SASL GSSAPI) goes only
//   to the hosts listed in "CallerIdentityHosts"; elsewhere the bind is
//   anonymous.
// - Connecting ends after "ConnectTimeout" seconds (5), every operation
//   after "OperationTimeout" seconds (10).
// - Searches take the size limit on each call, read the entries one at a
//   time and abandon the operation at the cap or the deadline; search
//   references are skipped; values are cut to kMaxValueBytes.
//
// Results are LDAP result codes (0 success; LDAP_SERVER_DOWN (-1) when no
// connection could be made, LDAP_TIMEOUT (-5), LDAP_CONFIDENTIALITY_REQUIRED
// (13) when a password would go unprotected). Credentials are never logged;
// a password's copies are wiped after the bind.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"

class LdapConnection {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kSizeLimitExceeded = 4;
    static constexpr int kConfidentialityRequired = 13;
    static constexpr int kInvalidCredentials = 49;
    static constexpr int kNoResultsReturned = 94;
    static constexpr int kServerDown = -1;
    static constexpr int kTimeout = -5;
    static constexpr int kParamError = -9;
    static constexpr int kNotSupported = -12;
    static constexpr size_t kMaxValueBytes = 1024;
    static constexpr size_t kMaxValuesPerAttribute = 16;

    struct Settings {
        int connectTimeoutSeconds = 5;
        int operationTimeoutSeconds = 10;
        std::string trustedCaFile;
        std::vector<CKString> clearTextAnonymousHosts;
        std::vector<CKString> callerIdentityHosts;
    };
    // The machine's settings (HKLM "Software\Kovra\utility\ldap").
    static Settings ReadSettings();

    struct Attribute {
        CKString name;
        std::vector<CKString> values;
    };
    struct Entry {
        CKString dn;
        std::vector<Attribute> attributes;  // in the server's order
    };

    LdapConnection();
    explicit LdapConnection(Settings settings);
    ~LdapConnection();
    LdapConnection(const LdapConnection&) = delete;
    LdapConnection& operator=(const LdapConnection&) = delete;

    // Whether the client library could be loaded.
    static bool IsAvailable();

    // Connects to host:port (checked: a host name, IPv4 or bracketed IPv6
    // address; port 1-65535) with TLS as above. forAnonymousUse allows the
    // administrator's clear-text exception.
    int Open(const CKString& host, uint32_t port, bool forAnonymousUse);
    // Connects to an "ldap://host[:port]" address (empty: the client
    // library's default server), StartTLS as above.
    int OpenUri(const std::string& uri, bool forAnonymousUse);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_ld != nullptr; }
    bool IsProtected() const noexcept { return m_bProtected; }
    const CKString& GetHost() const noexcept { return m_csHost; }

    int BindAnonymous();
    // A simple bind; the password is wiped by the caller after the call.
    int BindSimple(const CKString& dn, const std::u16string& password);
    // The caller's own identity where the administrator allows it for this
    // host (SASL GSSAPI), else an anonymous bind.
    int BindAsCaller();

    // Calls onEntry for each entry (at most sizeLimit; false from onEntry
    // stops). truncated: the server reported more, or entries were left.
    // scope: 0 base, 1 one level, 2 subtree. An empty attribute list asks
    // for every attribute.
    int Search(const std::string& base, int scope, const std::string& filter, const std::vector<CKString>& attributes,
               int sizeLimit, const std::function<bool(const Entry&)>& onEntry, bool* truncated = nullptr);

    // ---- texts
    // RFC 4515: a value for a filter ("*", "(", ")", "\" and NUL escaped as
    // \XX), as UTF-8.
    static std::string EscapeFilterValue(const CKString& value);
    // RFC 4514: an attribute value for a distinguished name.
    static std::string EscapeDnValue(const CKString& value);
    // RFC 4512: a descriptor (letter, then letters, digits, "-") or a
    // numeric OID.
    static bool IsValidAttributeName(const CKString& name);
    // A distinguished name the client library parses (empty counts as valid:
    // the root).
    static bool IsValidDn(const CKString& dn);
    static bool IsValidHost(const CKString& host);

private:
    int Connect(const std::string& uri, bool startTls, bool forAnonymousUse);
    bool HostListed(const std::vector<CKString>& hosts) const;

    void* m_ld = nullptr;
    Settings m_settings;
    bool m_bProtected = false;
    CKString m_csHost;
};
