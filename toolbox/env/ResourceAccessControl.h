#pragma once
// Access-control editors of files and registry keys, and the key names the
// per-user areas are named by.
//
// A trustee is named by its account name ("BUILTIN\Users", "Everyone",
// "NT AUTHORITY\NETWORK SERVICE", "<MACHINE>\<user>"), as
// GetTrusteeNameFromStringSid gives it. Files map the edits to POSIX
// permission bits (platform/security/Security.h): granting write rights to
// a group of users makes a folder writable by all with the sticky bit, so
// that no user can delete or replace another user's entries. Registry keys
// know one rule: writable by every user (and by low-integrity threads) or
// not; granting write rights to Users, Everyone or a service account opens
// the key that way. Integrity levels have no counterpart and are ignored.

#include <cstdint>

#include "platform/registry/Registry.h"
#include "toolbox/core/CKString.h"

class ResourceAccessControl {
public:
    enum AccessMode : int32_t { NOT_USED_ACCESS = 0, GRANT_ACCESS = 1, SET_ACCESS = 2, DENY_ACCESS = 3 };
    static constexpr uint32_t kLowIntegrityRid = 0x1000;

    virtual ~ResourceAccessControl();

    // Grants (GRANT_ACCESS, SET_ACCESS) or denies (DENY_ACCESS) the rights.
    bool ChangeAccessRightsAndIntegrityLevel(uint32_t rights, int32_t accessMode, uint32_t integrityRid,
                                             const CKString& trusteeName);
    bool DenyAccessRights(uint32_t rights, const CKString& trusteeName);

    // The account name of a SID text; false when the SID names nobody.
    static bool GetTrusteeNameFromStringSid(const CKString& sid, CKString& name);
    // The SID text of the thread's user (else the process's): the key and
    // folder name of the user's own areas; "S-UNKNOWN" when it can't be read.
    static CKString CreateRegKeyNameBasedOnThreadOwner();
    // The key name of the system accounts (the spooler's own): "S-1-5-18".
    static CKString GetRegKeyNameForSystemAccounts();

protected:
    ResourceAccessControl() = default;
    virtual uint32_t Grant(const std::u16string& sid, uint32_t rights) = 0;
    virtual uint32_t Deny(const std::u16string& sid, uint32_t rights) = 0;
};

class FileAccessControl : public ResourceAccessControl {
public:
    // The flag of the original (whether the object is a folder) is taken
    // from the file system.
    FileAccessControl(const CKString& path, bool isFolder);
    ~FileAccessControl() override;

protected:
    uint32_t Grant(const std::u16string& sid, uint32_t rights) override;
    uint32_t Deny(const std::u16string& sid, uint32_t rights) override;

private:
    CKString m_csPath;
};

class RegistryAccessControl : public ResourceAccessControl {
public:
    RegistryAccessControl(plat::HKEY root, const CKString& subKey, bool flag);
    ~RegistryAccessControl() override;

protected:
    uint32_t Grant(const std::u16string& sid, uint32_t rights) override;
    uint32_t Deny(const std::u16string& sid, uint32_t rights) override;

private:
    uint32_t SetWritable(bool writable);
    plat::HKEY m_hRoot;
    CKString m_csSubKey;
};
