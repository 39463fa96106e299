#pragma once
// CKvrSNMPV3: the SNMPv3 variants of the SNMP transactions, on net-snmp,
// with user-based security at the authPriv level (SHA or MD5
// authentication, DES privacy).
//
// The library starts once per process (under a lock), with its
// configuration and persistent folders private to this system:
// "<KOVRA_ROOT>/netio/snmp/conf" and ".../persist" (mode 0700).
//
// Credentials. The user name and the two pass phrases are one machine
// setting: the file "<KOVRA_ROOT>/netio/snmpv3-credentials", three lines
// "user=", "auth=", "priv=". It is written by installation with
// StoreCredentials (mode 0600) and read only when it is a regular file of
// the store's owner (or root) that nobody else may read; otherwise, or when
// it is absent, there are no credentials and every SNMPv3 variant fails at
// once. The values are never logged or shown.
//
// Callers hold the machine-wide mutex "K_SNMPV3_MUTEX" around every call.
// Every operation answers true or false and sets the last status (0
// success, 1 time-out, 2 error).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netio/snmp/SimpleOID.h"

struct SnmpV3Credentials {
    std::string user;
    std::string authPassphrase;
    std::string privPassphrase;
    bool IsComplete() const noexcept { return !user.empty() && !authPassphrase.empty() && !privPassphrase.empty(); }
};

class CKvrSNMPV3 {
public:
    enum Status : int32_t { kSuccess = 0, kTimeout = 1, kError = 2 };

    CKvrSNMPV3();
    ~CKvrSNMPV3();
    CKvrSNMPV3(const CKvrSNMPV3&) = delete;
    CKvrSNMPV3& operator=(const CKvrSNMPV3&) = delete;

    // Builds the argument vector of the variant (1 SHA, 2 MD5) and parses it
    // into the session template; false without credentials or crypto.
    bool initialize(SNMP_VERSION_SUPPORTED version);
    SNMP_VERSION_SUPPORTED GetVersion() const noexcept { return m_version; }

    bool getOneOID(const CKString& address, SimpleOID& record);
    bool getNextOID(const CKString& address, const char16_t* startOid, SimpleOID& record);
    bool getMultipleOIDs(const CKString& address, CSimpleOIDList& list);
    bool getMultipleOIDs(const CKString& address, MultiSimpleObject& records);
    bool getMultipleOIDs(const CKString& address, OIDMultiValuePair& pairs);
    bool getNextMultipleOIDs(const CKString& address, const char16_t* startOid, CSimpleOIDList& list);
    bool setOneOID(const CKString& address, SimpleOID& record);
    bool setMultipleOIDs(const CKString& address, CSimpleOIDList& list);
    bool setNextMultipleOIDs() { return false; }
    bool SimpleOIDToNetSnmpVar() { return true; }
    int32_t getLastStatus() const noexcept { return m_status; }

    // ---- the machine setting
    static std::string CredentialsPath();
    static bool LoadCredentials(SnmpV3Credentials& out);
    // Writes the setting (mode 0600, replacing an earlier one).
    static bool StoreCredentials(const SnmpV3Credentials& credentials);

    // The time-out of one try and the retries after it, for every session
    // made afterwards in this process (a command's -t and -r); 0 / -1 give
    // the defaults, 1 s and one retry, so that a silent agent costs about
    // 2 s per variant tried, as an SNMPv1 request does.
    static void SetTimeout(int32_t timeoutMicroseconds, int32_t retries) noexcept;
    static constexpr int32_t kDefaultTimeoutMicroseconds = 1000000;
    static constexpr int32_t kDefaultRetries = 1;

    // Seams: without crypto every variant fails; the time-out and retries.
    static void SetCryptoAvailable(bool available) noexcept;
    static void SetTimeoutForTests(int32_t timeoutMicroseconds, int32_t retries) noexcept;

private:
    struct Session;
    bool Exchange(const CKString& address, int pduType, CSimpleOIDList& list, bool isSet, bool reportErrors);

    SNMP_VERSION_SUPPORTED m_version = SNMP_VERSION_UNKNOWN;
    std::unique_ptr<Session> m_template;
    std::vector<std::string> m_args;  // the 15 arguments and the placeholder agent
    int32_t m_status = kSuccess;
};
