#include "platform/win/Identity.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/win/Text.h"

namespace plat {

namespace {
struct ThreadIdentity {
    bool overridden = false;
    uint32_t uid = 0;
    bool low = false;
};
thread_local ThreadIdentity t_identity;

constexpr std::u16string_view kUserSidPrefix = u"S-1-22-1-";
}  // namespace

uint32_t GetThreadUid() noexcept {
    return t_identity.overridden ? t_identity.uid : static_cast<uint32_t>(geteuid());
}

bool IsThreadLowIntegrity() noexcept { return t_identity.overridden && t_identity.low; }

bool IsThreadAdministrator() noexcept { return GetThreadUid() == 0 && !IsThreadLowIntegrity(); }

void ImpersonateUid(uint32_t uid, bool lowIntegrity) noexcept {
    t_identity.overridden = true;
    t_identity.uid = uid;
    t_identity.low = lowIntegrity;
}

void RevertThreadIdentity() noexcept { t_identity = ThreadIdentity{}; }

ScopedThreadIdentity::ScopedThreadIdentity(uint32_t uid, bool lowIntegrity) noexcept
    : m_hadOverride(t_identity.overridden), m_uid(t_identity.uid), m_low(t_identity.low) {
    ImpersonateUid(uid, lowIntegrity);
}

ScopedThreadIdentity::~ScopedThreadIdentity() {
    t_identity.overridden = m_hadOverride;
    t_identity.uid = m_uid;
    t_identity.low = m_low;
}

std::u16string GetUserSidString(uint32_t uid) {
    std::u16string sid(kUserSidPrefix);
    const std::string digits = std::to_string(uid);
    sid.append(digits.begin(), digits.end());
    return sid;
}

std::u16string GetThreadUserSidString() { return GetUserSidString(GetThreadUid()); }

bool ParseIdSidString(std::u16string_view sid, std::u16string_view prefix, uint32_t& id) noexcept {
    if (sid.size() <= prefix.size() || sid.substr(0, prefix.size()) != prefix)
        return false;
    const std::u16string_view digits = sid.substr(prefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == u'0'))
        return false;
    uint64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    if (value > 0xFFFFFFFFull)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

bool ParseUserSidString(std::u16string_view sid, uint32_t& uid) noexcept {
    return ParseIdSidString(sid, kUserSidPrefix, uid);
}

std::u16string GetUserNameOfUid(uint32_t uid) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return Utf8ToUtf16(found->pw_name);
    std::u16string name = u"user";
    const std::string digits = std::to_string(uid);
    name.append(digits.begin(), digits.end());
    return name;
}

}  // namespace plat
