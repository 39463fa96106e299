#pragma once
// LDAPPhonebook: the LAN-fax directory client. It reads the settings of the
// directory server the device uses for LAN fax (per user and printer, as the
// device interface stores them: the values "KLANFaxMem" and "KLDAP..."),
// tests whether that server can be reached on a worker thread, searches it
// for fax recipients by the beginning of their name, and identifies a user
// for the LDAP print feature.
//
// Connections go through LdapConnection (toolbox/env): StartTLS with the
// certificate demanded, time-outs, no clear text after a failed StartTLS
// unless the administrator allows anonymous use of the host. Names the
// device gives (attribute names, search root, hosts) are checked; a bad one
// counts as no setting. Every typed text is escaped for the filter.
//
// Behaviour worth knowing:
// - Once neither server could be reached the object reports the directory
//   unreachable for the rest of its life (no traffic for every keystroke);
//   with no host set nothing is contacted and that flag stays clear.
// - A search answers at most 1000 recipients; 1001 means that 1000 are
//   returned and more exist.
// - Mode 0 of LDAPAuthentication identifies the user by the e-mail address
//   (no password is checked); mode 1 checks the password by a bind, which
//   is made only over verified TLS; an empty password is refused with 49
//   without contacting the server.
// - The check worker (CheckLDAPSettings) works on a copy of the object,
//   posts WM_APP + 1000 (reachable) or WM_APP + 1001 (unreachable) to the
//   window by handle, and is joined by the destructor (bounded by the
//   connection time-outs).

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "modellib/lanfax/PhonebookDB.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/LdapConnection.h"

namespace plat {
class Thread;
}

// The LDAP server record handed in by the LDAP print feature (text fields
// point at terminated wide texts; null counts as empty).
struct _KLDAPServerData {
    const char16_t* primaryAddress;
    const char16_t* backupAddress;
    const char16_t* primaryHostName;
    const char16_t* backupHostName;
    uint32_t primaryPort;
    uint32_t backupPort;
    uint32_t unused;
    const char16_t* searchRoot;
    int32_t serverType;
    const char16_t* loginNameAttribute;
    const char16_t* nameAttribute;
    const char16_t* emailAttribute;
    const char16_t* phoneAttribute;
    const char16_t* addressAttribute;
    const char16_t* officeAttribute;
    const char16_t* cityAttribute;
    const char16_t* stateAttribute;
    const char16_t* postalCodeAttribute;
    const char16_t* countryAttribute;
    const char16_t* faxAttribute;
};

class LDAPPhonebook {
public:
    static constexpr uint32_t kMessageReachable = 0x8000 + 1000;    // WM_APP + 1000
    static constexpr uint32_t kMessageUnreachable = 0x8000 + 1001;  // WM_APP + 1001
    static constexpr int32_t kMaxResults = 1000;
    // Values of feature 392 (ldap-server-type).
    static constexpr int32_t kServerTypeExchange = 8250;
    static constexpr int32_t kServerTypeDomino = 8251;
    static constexpr int32_t kServerTypeActiveDirectory = 8252;
    static constexpr int32_t kServerTypeNetscape = 8253;
    static constexpr int32_t kServerTypeNetware = 8254;
    static constexpr int32_t kServerTypeOther = 8255;

    LDAPPhonebook();
    LDAPPhonebook(void* printerHandle, const CKString& printerName, const CKString& port);
    LDAPPhonebook(const LDAPPhonebook& other);
    LDAPPhonebook& operator=(const LDAPPhonebook& other);
    ~LDAPPhonebook();

    void Initialize(WindowHandle window, const CKString& printerName, const CKString& port);
    bool GetLDAPSettings(const CKString& printerName, const CKString& port);
    bool GetLDAPSettings() { return GetLDAPSettings(m_csPrinterName, m_csPort); }
    bool SetLDAPServerData(const _KLDAPServerData* data);

    CKString GetHostName() const { return m_csPrimaryHostName; }
    CKString GetHostIP() const { return m_csPrimaryAddress; }
    uint32_t GetHostPort() const { return m_uPrimaryPort; }
    CKString GetBackupHostName() const { return m_csBackupHostName; }
    CKString GetBackupIP() const { return m_csBackupAddress; }
    uint32_t GetBackupPort() const { return m_uBackupPort; }
    CKString GetSearchDirectoryRoot() const { return m_csSearchRoot; }
    CKString GetLoginNameField() const { return m_csLoginName; }
    CKString GetNameField() const { return m_csName; }
    CKString GetEmailAddressField() const { return m_csEmail; }
    CKString GetBusinessPhoneField() const { return m_csPhone; }
    CKString GetBusinessAddressField() const { return m_csAddress; }
    CKString GetOfficeField() const { return m_csOffice; }
    CKString GetCityField() const { return m_csCity; }
    CKString GetStateField() const { return m_csState; }
    CKString GetZipCodeField() const { return m_csZip; }
    CKString GetCountryField() const { return m_csCountry; }
    CKString GetInternetFaxField() const { return m_csFax; }
    uint32_t GetFaxMemory() const { return m_uFaxMemory; }
    int32_t GetMaxLDAPSearchResults() const { return m_iMaxResults; }
    int32_t GetLDAPServerType() const;
    CKString GetLDAPServerTypeDisplay() const;
    CKString GetHost() const { return m_csPrimaryHostName.IsEmpty() ? m_csPrimaryAddress : m_csPrimaryHostName; }
    CKString GetBackupHost() const { return m_csBackupHostName.IsEmpty() ? m_csBackupAddress : m_csBackupHostName; }
    CKString GetHostDisplayName() const { return DisplayName(GetHost(), m_uPrimaryPort); }
    CKString GetBackupHostDisplayName() const { return DisplayName(GetBackupHost(), m_uBackupPort); }

    bool EstablishLDAPConnection(const CKString& host, uint32_t port, bool anonymousOnly);
    void CloseConnection();
    bool IsLDAPConnectionUp();
    bool HasConnectionFailed() const noexcept { return m_bConnectionFailed; }
    void CheckLDAPSettings();
    // Whether a check worker runs (it clears this when done).
    bool IsCheckRunning() const noexcept { return m_bCheckRunning.load(); }
    // Waits for the running check worker; true once none runs.
    bool WaitForCheck(uint32_t milliseconds);
    // The last check's answer: -1 none yet, 0 reachable, 1 unreachable.
    int32_t GetCheckResult() const noexcept { return m_iCheckOutcome.load(); }

    // A directory entry as a recipient (the entry's position counted from
    // 1): false when it lacks a name or a fax number.
    bool MakeRecipient(const LdapConnection::Entry& entry, int32_t position, FAX_RECIPIENT& out) const;

    bool Search(const CKString& attribute, const CKString& value, const std::vector<CKString>& attributes,
                std::map<CKString, CKString>& out);
    bool TryBasicSearch();
    int32_t SearchLDAPPhonebook(const CKString& text, FaxRecipientList& recipients);

    // Mode 1 checks the password; any other mode only identifies the user
    // by e-mail address and gives the login name (in `second`).
    bool LDAPAuthentication(const CKString& user, CKString& second, int32_t mode);
    bool LDAPServerAuthentication(const CKString& host, uint32_t port, const CKString& user, const CKString& password);
    bool SimpleLDAPAuthentication(const CKString& host, uint32_t port, int32_t mode, const CKString& user,
                                  CKString& loginName);
    int32_t TryAuthentication(const CKString& host, uint32_t port, const CKString& dn, const CKString& password);
    bool DidPrimaryFail() const noexcept { return m_bPrimaryFailed; }

private:
    static CKString DisplayName(const CKString& host, uint32_t port);
    void CopySettingsFrom(const LDAPPhonebook& other);
    void CheckNames();
    void StopCheck();

    std::unique_ptr<plat::Thread> m_pCheckThread;
    std::atomic<bool> m_bCheckRunning{false};
    std::atomic<int32_t> m_iCheckOutcome{-1};
    std::unique_ptr<LdapConnection> m_pConnection;
    bool m_bInitialized = false;
    bool m_bPrimaryFailed = false;
    void* m_hPrinter = nullptr;
    CKString m_csPrinterName;
    CKString m_csPort;
    WindowHandle m_hWindow = nullptr;
    CKString m_csPrimaryHostName;
    CKString m_csPrimaryAddress;
    uint32_t m_uPrimaryPort = 389;
    CKString m_csBackupHostName;
    CKString m_csBackupAddress;
    uint32_t m_uBackupPort = 389;
    CKString m_csSearchRoot;
    int32_t m_iServerType = 5;
    CKString m_csLoginName, m_csName, m_csEmail, m_csPhone, m_csAddress, m_csOffice, m_csCity, m_csState, m_csZip,
        m_csCountry, m_csFax;
    uint32_t m_uFaxMemory = 0;
    bool m_bConnectionFailed = false;
    int32_t m_iMaxResults = kMaxResults;
};
