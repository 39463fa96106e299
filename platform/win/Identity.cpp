/*
 * Answers which user the calling thread acts for and translates between uids, SID strings and
 * account entries. A thread-local override wins while it is set; otherwise the uid comes from a
 * process-wide kept value, filled on first use. Account queries pass through one template that
 * runs a re-entrant libc call, grows its buffer and has the result copied out before the buffer
 * goes away.
 */
#include "platform/win/Identity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/win/Text.h"

namespace plat {

namespace {
// The uid and low fields count only while overridden is set; without that flag, the default uid 0
// must not be read as the administrator.
struct ThreadIdentity {
    bool overridden = false;
    uint32_t uid = 0;
    bool low = false;
};
thread_local ThreadIdentity t_identity;

constexpr std::u16string_view kUserSidPrefix = u"S-1-22-1-";

// The process's effective uid as last read; (uid_t)-1 is no user's uid
// (the identity calls take it for "unchanged") and means "not read yet".
constexpr uint32_t kNotRead = 0xFFFFFFFFu;
// Relaxed ordering is enough, as no other data is published through this value. Threads that race
// on the first read each ask the kernel and store what they got.
std::atomic<uint32_t> g_processUid{kNotRead};

uint32_t KeptProcessUid() noexcept {
    const uint32_t uid = g_processUid.load(std::memory_order_relaxed);
    return uid != kNotRead ? uid : RefreshProcessIdentity();
}
}  // namespace

uint32_t RefreshProcessIdentity() noexcept {
    const uint32_t uid = static_cast<uint32_t>(geteuid());
    g_processUid.store(uid, std::memory_order_relaxed);
    return uid;
}

uint32_t GetThreadUid() noexcept { return t_identity.overridden ? t_identity.uid : KeptProcessUid(); }

bool IsThreadLowIntegrity() noexcept { return t_identity.overridden && t_identity.low; }

bool HasThreadIdentity() noexcept { return t_identity.overridden; }

bool IsThreadAdministrator() noexcept {
    // An override is judged alone: uid 0 at low integrity is refused even when the process itself
    // runs as root.
    if (t_identity.overridden)
        return t_identity.uid == 0 && !t_identity.low;
    return RefreshProcessIdentity() == 0;
}

void ImpersonateUid(uint32_t uid, bool lowIntegrity) noexcept {
    t_identity.overridden = true;
    t_identity.uid = uid;
    t_identity.low = lowIntegrity;
}

void RevertThreadIdentity() noexcept { t_identity = ThreadIdentity{}; }

// The members are initialised before the body runs, so they hold the previous state, including "no
// override". Scopes must end in reverse order and on the thread that opened them, because the
// destructor writes the state of whichever thread runs it.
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
    // Ten digits are enough for 4294967295, the largest 32-bit number, and cannot overflow the
    // 64-bit sum; 4294967296 passes here and fails the range check below. Refusing leading zeros
    // gives each id one spelling: "0" passes, "007" does not.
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

namespace {

// One look-up: lookup(entry, buffer, size, found) is a getpw*_r or getgr*_r
// call; the buffer doubles while the call answers ERANGE (up to 16 MB).
template <class Entry, class Lookup, class Fill>
bool LookUpAccount(int sizeHint, Lookup lookup, Fill fill) {
    const long hint = sysconf(sizeHint);
    // sysconf answers -1 when the system names no size, and the buffer then starts at 16384 bytes.
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    for (;;) {
        Entry entry{};
        Entry* found = nullptr;
        const int rc = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (size_t{1} << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A missing account can show up as success with a null result, so both are tested. Callers
        // get the same false for a missing account and for a failed call.
        if (rc != 0 || !found)
            return false;
        // The strings in the entry point into buffer, so fill has to copy them before this
        // function returns.
        fill(*found);
        return true;
    }
}

bool ReadUser(AccountEntry& out, const auto& lookup) {
    return LookUpAccount<passwd>(_SC_GETPW_R_SIZE_MAX, lookup, [&out](const passwd& p) {
        out.id = static_cast<uint32_t>(p.pw_uid);
        out.name = p.pw_name ? p.pw_name : "";
        out.home = p.pw_dir ? p.pw_dir : "";
    });
}

bool ReadGroup(AccountEntry& out, const auto& lookup) {
    return LookUpAccount<group>(_SC_GETGR_R_SIZE_MAX, lookup, [&out](const group& g) {
        out.id = static_cast<uint32_t>(g.gr_gid);
        out.name = g.gr_name ? g.gr_name : "";
        // Groups have no home, and clearing it keeps a reused entry from carrying over a user's
        // folder.
        out.home.clear();
    });
}

}  // namespace

bool FindUserById(uint32_t uid, AccountEntry& out) {
    return ReadUser(out, [uid](passwd* e, char* b, size_t n, passwd** f) {
        return getpwuid_r(static_cast<uid_t>(uid), e, b, n, f);
    });
}

bool FindUserByName(const std::string& name, AccountEntry& out) {
    return ReadUser(out, [&name](passwd* e, char* b, size_t n, passwd** f) {
        return getpwnam_r(name.c_str(), e, b, n, f);
    });
}

bool FindGroupById(uint32_t gid, AccountEntry& out) {
    return ReadGroup(out, [gid](group* e, char* b, size_t n, group** f) {
        return getgrgid_r(static_cast<gid_t>(gid), e, b, n, f);
    });
}

bool FindGroupByName(const std::string& name, AccountEntry& out) {
    return ReadGroup(out, [&name](group* e, char* b, size_t n, group** f) {
        return getgrnam_r(name.c_str(), e, b, n, f);
    });
}

std::u16string GetUserNameOfUid(uint32_t uid) {
    AccountEntry account;
    // An empty login name counts as unknown too, so uid 1000 then becomes "user1000".
    if (FindUserById(uid, account) && !account.name.empty())
        return Utf8ToUtf16(account.name);
    std::u16string name = u"user";
    const std::string digits = std::to_string(uid);
    name.append(digits.begin(), digits.end());
    return name;
}

}  // namespace plat
