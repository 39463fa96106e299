#pragma once
// Users and security: tokens, identifiers (SIDs), group tests, account
// look-ups, logon sessions, and access-control edits of files mapped to
// POSIX modes.
//
// Tokens. The process token is the process's effective uid with its
// groups. A thread that takes on another identity (impersonation,
// platform/win/Identity.h) has a thread token of that uid; the stand-in
// records the identity and does not change the process's credentials, so
// files it creates still belong to the process's user. There are no split
// (linked, elevated) tokens: GetLinkedToken answers
// ERROR_NO_SUCH_LOGON_SESSION.
//
// Identifiers. A user is "S-1-22-1-<uid>" (platform/win/Identity.h), a
// group "S-1-22-2-<gid>". The well-known ones: Everyone "S-1-1-0",
// Authenticated Users "S-1-5-11", Local System "S-1-5-18", Local Service
// "S-1-5-19", Network Service "S-1-5-20", Administrators "S-1-5-32-544",
// Users "S-1-5-32-545". Membership: everybody is in Everyone, Users and
// Authenticated Users (a low-integrity token too); the administrator is
// uid 0 and, for Administrators, not low-integrity; Local System is uid 0.
//
// Files. Granting rights to a trustee sets POSIX permission bits of the
// trustee's class: the file's owner the user bits, the file's group the
// group bits, and Everyone, Users, Authenticated Users and the service
// accounts the bits of all others. Read rights give r, write rights w,
// execute x; on a folder, read or write rights also give x (the platform
// lets everybody traverse folders), and write rights for the group or the
// others also set the sticky bit, so that nobody can delete or rename
// another user's entries. Denying rights clears the bits (Everyone: of every
// class). Denying execute on a folder clears the execute bits of the
// regular files directly inside it; the folder stays traversable. Rights
// for the administrator and Local System need no bits (uid 0 is never
// refused); rights for another single user can't be expressed with POSIX
// modes and are refused with ERROR_NOT_SUPPORTED. Links are never followed.
// Integrity levels have no counterpart on Linux files and are ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Identity.h"

namespace plat {

inline constexpr uint32_t ERROR_NONE_MAPPED = 1332;
inline constexpr uint32_t ERROR_NO_SUCH_LOGON_SESSION = 1312;
inline constexpr uint32_t ERROR_PRIVILEGE_NOT_HELD = 1314;
inline constexpr uint32_t ERROR_NOT_ALL_ASSIGNED = 1300;
inline constexpr uint32_t ERROR_INVALID_SID = 1337;
inline constexpr uint32_t ERROR_NO_TOKEN = 1008;

inline constexpr char16_t kSidAuthenticatedUsers[] = u"S-1-5-11";
inline constexpr char16_t kSidLocalService[] = u"S-1-5-19";

struct Token {
    uint32_t uid = 0;
    bool lowIntegrity = false;
    bool impersonation = false;
    std::vector<uint32_t> groups;  // the process's groups (gids)
};

Token GetProcessToken();
// ERROR_NO_TOKEN when the thread isn't acting for another identity.
uint32_t GetThreadToken(Token& out);
// The thread token when there is one, else the process token.
Token GetEffectiveToken();
uint32_t GetLinkedToken(const Token& token, Token& out);

std::u16string GetTokenUserSid(const Token& token);
std::u16string GetGroupSidString(uint32_t gid);
bool ParseGroupSidString(std::u16string_view sid, uint32_t& gid) noexcept;
// "S-1-<authority>-<sub>..." with numbers only.
bool IsValidSidString(std::u16string_view sid) noexcept;
// ERROR_SUCCESS with member set, or ERROR_INVALID_SID.
uint32_t CheckTokenMembership(const Token& token, std::u16string_view sid, bool& member);

// Account names. Users and groups of the system are "<MACHINE>\<name>";
// the well-known identifiers have their platform names ("Everyone",
// "BUILTIN\Users", "BUILTIN\Administrators", "NT AUTHORITY\SYSTEM",
// "NT AUTHORITY\NETWORK SERVICE", ...). ERROR_NONE_MAPPED when unknown.
uint32_t LookupAccountSid(std::u16string_view sid, std::u16string& name, std::u16string& domain);
// Accepts "name", "DOMAIN\name" and the well-known names; case-insensitive.
uint32_t LookupAccountName(std::u16string_view accountName, std::u16string& sid);

// The machine's name: the host name up to its first '.', upper-cased; and
// the full host name as the system gives it.
std::u16string GetComputerName();
std::u16string GetFullComputerName();

// Logon sessions of the system (from the login records): interactive (2)
// on a local terminal or display, remote interactive (10) with a remote
// host.
inline constexpr uint32_t kLogonInteractive = 2;
inline constexpr uint32_t kLogonRemoteInteractive = 10;
struct LogonSession {
    std::u16string userName;
    std::u16string domain;
    std::u16string sid;  // empty when the user is unknown to the system
    uint32_t logonType = kLogonInteractive;
    uint64_t logonTime = 0;  // FILETIME
};
uint32_t EnumerateLogonSessions(std::vector<LogonSession>& out);

// The calling process's session: its id (the session leader's process id;
// 0 when the leader lies outside this process's view, as in a container,
// which is the machine's own session; kNoSessionId when the query fails)
// and the client protocol: 0 on the machine itself, 2 for a remote login
// (SSH_CONNECTION or SSH_CLIENT set).
constexpr uint32_t kNoSessionId = 0xFFFFFFFFu;
uint32_t GetCurrentSessionId() noexcept;
uint16_t GetSessionClientProtocol() noexcept;

// Access-control edits of a file or folder (Windows-form path), see above.
inline constexpr uint32_t FILE_READ_DATA = 0x0001;
inline constexpr uint32_t FILE_WRITE_DATA = 0x0002;
inline constexpr uint32_t FILE_APPEND_DATA = 0x0004;
inline constexpr uint32_t FILE_READ_EA = 0x0008;
inline constexpr uint32_t FILE_WRITE_EA = 0x0010;
inline constexpr uint32_t FILE_EXECUTE = 0x0020;
inline constexpr uint32_t FILE_DELETE_CHILD = 0x0040;
inline constexpr uint32_t FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr uint32_t FILE_WRITE_ATTRIBUTES = 0x0100;
inline constexpr uint32_t kFileGenericAll = 0x001F01FF;
uint32_t GrantFileAccess(std::u16string_view path, std::u16string_view trusteeSid, uint32_t rights);
uint32_t DenyFileAccess(std::u16string_view path, std::u16string_view trusteeSid, uint32_t rights);

// A folder that only its owner may use: created (mode 0700) when missing;
// an existing entry must be a real folder (not a link) owned by the
// process's user, and loses any permission of its group and the others.
// ERROR_ACCESS_DENIED for a link, a file or a folder of somebody else (it is
// left alone); ERROR_PATH_NOT_FOUND when the parent is missing.
uint32_t EnsurePrivateDirectory(std::u16string_view path);

}  // namespace plat
