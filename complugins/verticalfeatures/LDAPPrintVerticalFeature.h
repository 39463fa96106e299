#pragma once
// LDAPPrintVerticalFeature: the device's demand that every job carry an
// authenticated directory identity.
//
// In the printer's data model it declares the LDAP print features (the
// device switch 1029, the authentication kind 1045, the prompt mode 1027, the
// expiration 1028 and the server collection 1030 with its members), their
// options, the port ranges, the defaults and three rules; the device switch
// is set off whenever the model is built.
//
// Per user it keeps the last authentication as the value "LDAPAuthentication"
// of the driver's "UserPreferenceVerticalFeature" key, stored only as the
// DataEncrypter output of this record (little-endian):
//
//   2 x (n + 1)  user name, UTF-16LE, then one 0 unit
//   8            authentication time (FILETIME, UTC)
//   8            logon time of the user then (all bits set: unknown)
//   4            tick count then
//   4            checksum of the LDAP settings it was made for
//   4            authenticated (1)
//
// A record that is short, not marked authenticated, or that does not decrypt
// for this user counts as absent.

#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/ProductData.h"

using PrinterHandle = void*;

class AttributeBytesReader;
class FeatureServices;
class WorkflowObject;
struct HDC__;

// The directory settings of a job (the members of kdrv-ldap-print-col).
struct LdapPrintSettings {
    CKString primaryHost;
    uint32_t primaryPort = 389;
    CKString backupHost;
    uint32_t backupPort = 389;
    CKString searchRoot;
    CKString loginName;
    CKString emailAddress;
};

class LDAPPrintVerticalFeature : public DataSource, public IObserver {
public:
    // Features.
    static constexpr int32_t kLdapPrint = 1029, kAuthentication = 1045, kPasswordPrompt = 1027,
                             kPasswordExpiration = 1028, kServerCollection = 1030, kPrimaryHost = 388,
                             kPrimaryPort = 389, kBackupHost = 390, kBackupPort = 391, kSearchRoot = 394,
                             kLoginName = 395, kEmailAddress = 397;
    // Values.
    static constexpr int32_t kAuthenticationNone = 11017, kAuthenticationServer = 11018,
                             kAuthenticationDomain = 11019, kPromptEvery = 10995, kPromptOnExpiration = 10996,
                             kExpireLogon = 11020, kExpireNever = 10962, kExpireEvery = 10963,
                             kFirstPeriod = 10964, kLastPeriod = 10994;
    static constexpr uint32_t kDefaultPort = 389;
    // The client job data field of the authenticated user.
    static constexpr uint32_t kFieldLdapUser = 51;
    // The record's values after the name's 0 unit.
    static constexpr size_t kRecordTailSize = 28;

    // The period of an expiration value in FILETIME units (0 for a value
    // without one).
    static uint64_t ExpirationPeriod(int32_t value) noexcept;
    // The authentication mode of a value of 1045: 1 server, 2 domain, else 0.
    static int32_t AuthenticationMode(int32_t value) noexcept;
    // The CRC-32 chain over the settings (texts as UTF-16LE without a
    // terminator, ports as 4 bytes with 0 read as 389) and the mode.
    static uint32_t SettingsChecksum(const LdapPrintSettings& settings, int32_t mode) noexcept;

    LDAPPrintVerticalFeature();
    ~LDAPPrintVerticalFeature() override;

    void SetPrinterContext(PrinterHandle printer, const ProductData* product, const WorkflowObject* workflow);
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }

    // DataSource
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;

    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // The job's start-document step: false stops the job (incomplete
    // directory settings, an identity to renew without the interactive
    // flag, a failed or cancelled prompt; without the interactive flag the
    // answer is false on every path). `document` is the job's devmode.
    bool OnStartDoc(HDC__* deviceContext, uint32_t jobId, const AttributeBytesReader* document, bool interactive);
    // The directory settings of the devmode (ports of 0 read as 389); false
    // when the collection is missing or a needed text is empty.
    static bool ReadSettings(const AttributeBytesReader& document, LdapPrintSettings& settings);

    // ---- the identity record
    // Mode 1 (directory server): no user name; otherwise the current user's.
    void Reset(int32_t mode);
    // False, with the fields left as they were, when nothing is stored; false
    // after a Reset(mode) when the record does not count.
    bool LoadIdentity(int32_t mode);
    // Refreshes the times and stores the encrypted record (write failures
    // are not reported).
    void SaveIdentity();
    // The plain record, after refreshing the times.
    ByteBuffer Serialize();
    // Reads a plain record into the fields; true when it counts (whole and
    // authenticated). Reads nothing past the bytes given.
    bool Deserialize(const ByteBuffer& record);

    const CKString& GetUserName() const noexcept { return m_csUserName; }
    void SetUserName(const CKString& name) { m_csUserName = name; }
    uint64_t GetAuthenticationTime() const noexcept { return m_nAuthenticationTime; }
    uint64_t GetLogonTime() const noexcept { return m_nLogonTime; }
    uint32_t GetTickCount() const noexcept { return m_nTickCount; }
    int32_t GetAuthenticated() const noexcept { return m_nAuthenticated; }
    void SetAuthenticated(uint32_t checksum) noexcept {
        m_nSettingsChecksum = checksum;
        m_nAuthenticated = 1;
    }
    uint32_t GetSettingsChecksum() const noexcept { return m_nSettingsChecksum; }

    // The clocks the record takes; null restores the system's. `logon`
    // answers false when the user's logon time cannot be read.
    struct Clocks {
        uint64_t (*now)() = nullptr;    // FILETIME, UTC
        uint32_t (*ticks)() = nullptr;  // milliseconds since start, low 32 bits
        bool (*logon)(uint64_t& time) = nullptr;
    };
    static void SetClocks(const Clocks& clocks) noexcept;

private:
    bool Authenticate(HDC__* deviceContext, uint32_t jobId, bool interactive, int32_t mode, uint32_t checksum,
                      const LdapPrintSettings& settings);
    bool HasExpired(const AttributeBytesReader& document) const;
    void WriteUserField(HDC__* deviceContext, uint32_t jobId) const;

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    PrinterHandle m_hPrinter = nullptr;
    ProductData m_oProduct;
    const WorkflowObject* m_pWorkflow = nullptr;
    CKString m_csUserName;
    uint64_t m_nAuthenticationTime = 0;
    uint64_t m_nLogonTime = 0;
    uint32_t m_nTickCount = 0;
    int32_t m_nAuthenticated = 0;
    uint32_t m_nSettingsChecksum = 0xFFFFFFFFu;
};
