#pragma once
// Who the stand-ins act for: the Linux user is the user.
//
// The identity of a thread is the process's effective uid unless the thread
// has taken on another one (the stand-in for impersonation). Registry access
// checks and the per-user folders follow the thread's identity.
// A security identifier (SID) of a user is derived from the uid as
// "S-1-22-1-<uid>"; the administrator is uid 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The uid the calling thread acts for: its own identity, else the process's
// effective uid as last read from the kernel (asking costs more than many a
// registry call). The kept value is read again with every renewal of the
// registry's caches (at least once a second while a thread uses the
// registry) and by RefreshProcessIdentity. No code here changes the
// process's identity; a program that does (seteuid and kin) calls
// RefreshProcessIdentity right after, and the next key open or identity read
// sees the new uid.
// The kept value names things (the user's store, folders, SIDs) and
// decides an owner's rights on that user's keys; it never grants on its own:
// the kernel checks every file the stand-ins open (a user's store among
// them) with the process's real credentials, and the administrator's checks
// (IsThreadAdministrator, the tokens, the registry's administrator powers)
// ask the kernel each time they would grant.
uint32_t GetThreadUid() noexcept;
// Reads the process's effective uid from the kernel again and keeps it; the
// uid read.
uint32_t RefreshProcessIdentity() noexcept;
// True when the calling thread runs at low integrity (a sandboxed caller): it
// may then write only keys that were opened up for everyone.
bool IsThreadLowIntegrity() noexcept;
// True while the thread acts for an identity of its own (ImpersonateUid).
bool HasThreadIdentity() noexcept;
// Acting for uid 0 at full integrity; without a thread identity, the
// kernel's answer of the moment (which also renews the kept value).
bool IsThreadAdministrator() noexcept;

// Act for another uid on the calling thread until RevertThreadIdentity.
void ImpersonateUid(uint32_t uid, bool lowIntegrity = false) noexcept;
void RevertThreadIdentity() noexcept;

// Takes on an identity for a scope and restores the previous one.
class ScopedThreadIdentity {
public:
    explicit ScopedThreadIdentity(uint32_t uid, bool lowIntegrity = false) noexcept;
    ~ScopedThreadIdentity();
    ScopedThreadIdentity(const ScopedThreadIdentity&) = delete;
    ScopedThreadIdentity& operator=(const ScopedThreadIdentity&) = delete;

private:
    bool m_hadOverride;
    uint32_t m_uid;
    bool m_low;
};

// "S-1-22-1-<uid>".
std::u16string GetUserSidString(uint32_t uid);
std::u16string GetThreadUserSidString();
// Accepts exactly the form GetUserSidString writes.
bool ParseUserSidString(std::u16string_view sid, uint32_t& uid) noexcept;
// The number of a SID made of `prefix` and a decimal 32-bit id (no leading zeros).
bool ParseIdSidString(std::u16string_view sid, std::u16string_view prefix, uint32_t& id) noexcept;
// The login name of a uid, or "user<uid>" when the system doesn't know it.
std::u16string GetUserNameOfUid(uint32_t uid);

// An entry of the system's user or group database, read with the re-entrant
// calls (a buffer that proves too small is grown). False when there is no
// such account.
struct AccountEntry {
    uint32_t id = 0;
    std::string name;
    std::string home;  // users only
};
bool FindUserById(uint32_t uid, AccountEntry& out);
bool FindUserByName(const std::string& name, AccountEntry& out);
bool FindGroupById(uint32_t gid, AccountEntry& out);
bool FindGroupByName(const std::string& name, AccountEntry& out);

// Well-known identifiers the callers name.
inline constexpr char16_t kSidEveryone[] = u"S-1-1-0";
inline constexpr char16_t kSidLocalSystem[] = u"S-1-5-18";
inline constexpr char16_t kSidNetworkService[] = u"S-1-5-20";
inline constexpr char16_t kSidAdministrators[] = u"S-1-5-32-544";
inline constexpr char16_t kSidUsers[] = u"S-1-5-32-545";

}  // namespace plat
