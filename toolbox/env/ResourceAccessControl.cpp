#include "toolbox/env/ResourceAccessControl.h"

#include "platform/security/Security.h"
#include "platform/win/WinError.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr uint32_t kWriteRights = 0x0002 | 0x0004 | 0x0040 | 0x40000000u | 0x10000000u;

bool IsGroupOfUsers(const std::u16string& sid) {
    return sid == plat::kSidUsers || sid == plat::kSidEveryone || sid == plat::kSidAuthenticatedUsers ||
           sid == plat::kSidNetworkService || sid == plat::kSidLocalService;
}

bool SidOfTrustee(const CKString& trusteeName, std::u16string& sid) {
    if (trusteeName.IsEmpty())
        return false;
    return plat::LookupAccountName(trusteeName.View(), sid) == plat::ERROR_SUCCESS;
}

}  // namespace

ResourceAccessControl::~ResourceAccessControl() = default;

bool ResourceAccessControl::ChangeAccessRightsAndIntegrityLevel(uint32_t rights, int32_t accessMode, uint32_t,
                                                                const CKString& trusteeName) {
    std::u16string sid;
    if (!SidOfTrustee(trusteeName, sid))
        return false;
    if (accessMode == DENY_ACCESS)
        return Deny(sid, rights) == plat::ERROR_SUCCESS;
    if (accessMode != GRANT_ACCESS && accessMode != SET_ACCESS)
        return false;
    return Grant(sid, rights) == plat::ERROR_SUCCESS;
}

bool ResourceAccessControl::DenyAccessRights(uint32_t rights, const CKString& trusteeName) {
    std::u16string sid;
    if (!SidOfTrustee(trusteeName, sid))
        return false;
    return Deny(sid, rights) == plat::ERROR_SUCCESS;
}

bool ResourceAccessControl::GetTrusteeNameFromStringSid(const CKString& sid, CKString& name) {
    std::u16string account, domain;
    if (plat::LookupAccountSid(sid.View(), account, domain) != plat::ERROR_SUCCESS)
        return false;
    name = domain.empty() ? CKString(account) : CKString(domain + u"\\" + account);
    return true;
}

CKString ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner() {
    const std::u16string sid = plat::GetTokenUserSid(plat::GetEffectiveToken());
    return sid.empty() ? CKString(u"S-UNKNOWN") : CKString(sid);
}

CKString ResourceAccessControl::GetRegKeyNameForSystemAccounts() { return CKString(plat::kSidLocalSystem); }

// ---------------------------------------------------------------------- files

FileAccessControl::FileAccessControl(const CKString& path, bool) : m_csPath(path) {}
FileAccessControl::~FileAccessControl() = default;

uint32_t FileAccessControl::Grant(const std::u16string& sid, uint32_t rights) {
    return plat::GrantFileAccess(m_csPath.View(), sid, rights);
}

uint32_t FileAccessControl::Deny(const std::u16string& sid, uint32_t rights) {
    return plat::DenyFileAccess(m_csPath.View(), sid, rights);
}

// ---------------------------------------------------------------------- registry

RegistryAccessControl::RegistryAccessControl(plat::HKEY root, const CKString& subKey, bool)
    : m_hRoot(root), m_csSubKey(subKey) {}
RegistryAccessControl::~RegistryAccessControl() = default;

uint32_t RegistryAccessControl::SetWritable(bool writable) {
    plat::HKEY key = plat::kNullKey;
    const uint32_t result = plat::RegOpenKeyEx(m_hRoot, m_csSubKey.View(), 0, plat::KEY_READ | plat::WRITE_DAC, &key);
    if (result != plat::ERROR_SUCCESS)
        return result;
    return RegistryKey(key, true).SetWritableByEveryone(writable);
}

uint32_t RegistryAccessControl::Grant(const std::u16string& sid, uint32_t rights) {
    if (!(rights & kWriteRights))
        return plat::ERROR_SUCCESS;  // every key is readable already
    if (IsGroupOfUsers(sid))
        return SetWritable(true);
    uint32_t uid = 0;
    if (sid == plat::kSidAdministrators || sid == plat::kSidLocalSystem || (plat::ParseUserSidString(sid, uid) && uid == 0))
        return plat::ERROR_SUCCESS;
    return plat::ERROR_NOT_SUPPORTED;
}

uint32_t RegistryAccessControl::Deny(const std::u16string& sid, uint32_t rights) {
    if ((rights & kWriteRights) && IsGroupOfUsers(sid))
        return SetWritable(false);
    return plat::ERROR_NOT_SUPPORTED;
}
