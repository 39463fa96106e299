/*
 * Answers Windows-style questions about accounts and access from POSIX data: tokens are built from
 * uids and gids, SIDs become names and back through the system's account look-ups, and file rights
 * become mode bits. An edit of a file's rights runs in steps: LstatPath maps and examines the
 * path, ClassOf decides what the trustee is to that file, BitsFor reduces the rights to rwx, and
 * Spread moves them to the class's place before chmod. The process-wide login-record reader is
 * used behind a mutex.
 */
#include "platform/security/Security.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/Files.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"

namespace plat {

namespace {

constexpr std::u16string_view kGroupSidPrefix = u"S-1-22-2-";

// One fixed account. The table is read in both directions, SID to name and name to SID, and an
// empty domain means that the name stands without a "DOMAIN\" part.
struct WellKnown {
    const char16_t* sid;
    const char16_t* domain;
    const char16_t* name;
};
constexpr WellKnown kWellKnown[] = {
    {kSidEveryone, u"", u"Everyone"},
    {kSidAuthenticatedUsers, u"NT AUTHORITY", u"Authenticated Users"},
    {kSidLocalSystem, u"NT AUTHORITY", u"SYSTEM"},
    {kSidLocalService, u"NT AUTHORITY", u"LOCAL SERVICE"},
    {kSidNetworkService, u"NT AUTHORITY", u"NETWORK SERVICE"},
    {kSidAdministrators, u"BUILTIN", u"Administrators"},
    {kSidUsers, u"BUILTIN", u"Users"},
};

// What a trustee is in relation to one particular file, so the same SID can fall into different
// classes for different files.
enum class TrusteeClass { Owner, Group, Others, Everyone, Superuser, Unsupported };

// Looks the uid up; `name` may be null when only existence matters, and is written only on
// success.
bool UserExists(uint32_t uid, std::u16string* name) {
    AccountEntry account;
    if (!FindUserById(uid, account))
        return false;
    if (name)
        *name = Utf8ToUtf16(account.name);
    return true;
}

bool GroupExists(uint32_t gid, std::u16string* name) {
    AccountEntry account;
    if (!FindGroupById(gid, account))
        return false;
    if (name)
        *name = Utf8ToUtf16(account.name);
    return true;
}

std::vector<uint32_t> ProcessGroups() {
    std::vector<uint32_t> out;
    // The effective group goes first and is skipped below, because getgroups may or may not list
    // it as well.
    out.push_back(static_cast<uint32_t>(getegid()));
    // A size of 0 asks for the count alone. Should the second call fail with -1, the loop doesn't
    // run and the effective group remains the only one.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int n = getgroups(count, groups.data());
        for (int i = 0; i < n; ++i)
            if (groups[static_cast<size_t>(i)] != getegid())
                out.push_back(static_cast<uint32_t>(groups[static_cast<size_t>(i)]));
    }
    return out;
}

// Fixed SIDs are compared first, then user and group SIDs are matched against the file's owner and
// group.
TrusteeClass ClassOf(std::u16string_view sid, const struct stat& st) {
    if (sid == kSidEveryone)
        return TrusteeClass::Everyone;
    if (sid == kSidUsers || sid == kSidAuthenticatedUsers || sid == kSidNetworkService || sid == kSidLocalService)
        return TrusteeClass::Others;
    if (sid == kSidAdministrators || sid == kSidLocalSystem)
        return TrusteeClass::Superuser;
    uint32_t id = 0;
    // Ownership is tested before uid 0: root's SID is Owner on root's own file, where bits do get
    // edited, but Superuser on a file of uid 1000.
    if (ParseUserSidString(sid, id))
        return id == st.st_uid ? TrusteeClass::Owner : id == 0 ? TrusteeClass::Superuser : TrusteeClass::Unsupported;
    if (ParseGroupSidString(sid, id))
        return id == st.st_gid ? TrusteeClass::Group : TrusteeClass::Unsupported;
    return TrusteeClass::Unsupported;
}

// Reduces Windows rights to one rwx digit from 0 to 7. Only data, append, execute and generic
// rights count: FILE_READ_ATTRIBUTES alone gives 0.
mode_t BitsFor(uint32_t rights, bool folder) {
    constexpr uint32_t kRead = FILE_READ_DATA | FILE_READ_EA | FILE_READ_ATTRIBUTES | 0x80000000u /*GENERIC_READ*/;
    constexpr uint32_t kWrite = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                FILE_WRITE_ATTRIBUTES | 0x40000000u /*GENERIC_WRITE*/;
    constexpr uint32_t kExecute = FILE_EXECUTE | 0x20000000u /*GENERIC_EXECUTE*/;
    mode_t bits = 0;
    // Widened before the tests below, so that GENERIC_ALL passes all three and gives 7.
    if (rights & 0x10000000u /*GENERIC_ALL*/)
        rights |= kRead | kWrite | kExecute;
    if (rights & (FILE_READ_DATA | 0x80000000u))
        bits |= 4;
    if (rights & (FILE_WRITE_DATA | FILE_APPEND_DATA | 0x40000000u))
        bits |= 2;
    if (rights & kExecute)
        bits |= 1;
    // A folder's entries can't be reached without x: FILE_READ_DATA gives 4 on a file but 5 on a
    // folder.
    if (folder && (bits & 6))
        bits |= 1;
    return bits;
}

// Moves an rwx digit to its class's place in the mode: 5 becomes 0500 for Owner, 050 for Group and
// 0555 for Everyone. Superuser and Unsupported give 0.
mode_t Spread(mode_t bits, TrusteeClass cls) {
    switch (cls) {
    case TrusteeClass::Owner:
        return bits << 6;
    case TrusteeClass::Group:
        return bits << 3;
    case TrusteeClass::Others:
        return bits;
    case TrusteeClass::Everyone:
        return (bits << 6) | (bits << 3) | bits;
    default:
        return 0;
    }
}

uint32_t LstatPath(std::u16string_view path, std::string& linuxPath, struct stat& st) {
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e;
    if (lstat(linuxPath.c_str(), &st) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    // lstat describes the link itself, whereas a later chmod would change the link's target.
    if (S_ISLNK(st.st_mode))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace

Token GetProcessToken() {
    Token token;
    token.uid = static_cast<uint32_t>(geteuid());
    token.groups = ProcessGroups();
    return token;
}

uint32_t GetThreadToken(Token& out) {
    // Tokens decide rights (administrators' membership among them): the
    // process's uid is the kernel's answer here, never the kept one.
    const uint32_t uid = HasThreadIdentity() ? GetThreadUid() : static_cast<uint32_t>(geteuid());
    const bool low = IsThreadLowIntegrity();
    // Low integrity counts as another identity even under the same uid. On ERROR_NO_TOKEN `out` is
    // left untouched.
    if (uid == static_cast<uint32_t>(geteuid()) && !low)
        return ERROR_NO_TOKEN;
    out = Token{};
    out.uid = uid;
    out.lowIntegrity = low;
    out.impersonation = true;
    // The process's groups say nothing about another user, so a token for a different uid has no
    // groups and fails group membership tests.
    if (uid == static_cast<uint32_t>(geteuid()))
        out.groups = ProcessGroups();
    return ERROR_SUCCESS;
}

Token GetEffectiveToken() {
    Token token;
    if (GetThreadToken(token) == ERROR_SUCCESS)
        return token;
    return GetProcessToken();
}

uint32_t GetLinkedToken(const Token&, Token&) { return ERROR_NO_SUCH_LOGON_SESSION; }

std::u16string GetTokenUserSid(const Token& token) { return GetUserSidString(token.uid); }

std::u16string GetGroupSidString(uint32_t gid) {
    std::u16string sid(kGroupSidPrefix);
    const std::string digits = std::to_string(gid);
    sid.append(digits.begin(), digits.end());
    return sid;
}

bool ParseGroupSidString(std::u16string_view sid, uint32_t& gid) noexcept {
    return ParseIdSidString(sid, kGroupSidPrefix, gid);
}

// Checks the form only, not the size of the numbers. "S-1-5-32-544" passes with two dashes counted
// after the authority; "S-1-5-" fails because no digit follows its last dash.
bool IsValidSidString(std::u16string_view sid) noexcept {
    if (sid.size() < 5 || sid.substr(0, 4) != u"S-1-")
        return false;
    bool digit = false;
    int parts = 0;
    for (size_t i = 4; i < sid.size(); ++i) {
        const char16_t c = sid[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'-' && digit) {
            digit = false;
            ++parts;
        } else {
            return false;
        }
    }
    // At most 15 numbers may follow the authority.
    return digit && parts < 16;
}

uint32_t CheckTokenMembership(const Token& token, std::u16string_view sid, bool& member) {
    member = false;
    if (!IsValidSidString(sid))
        return ERROR_INVALID_SID;
    if (sid == kSidEveryone || sid == kSidUsers || sid == kSidAuthenticatedUsers) {
        member = true;
    } else if (sid == kSidAdministrators) {
        member = token.uid == 0 && !token.lowIntegrity;
    } else if (sid == kSidLocalSystem) {
        member = token.uid == 0;
    } else {
        // A well-formed SID that is neither a user's nor a group's is no error; it leaves `member`
        // false.
        uint32_t id = 0;
        if (ParseUserSidString(sid, id))
            member = id == token.uid;
        else if (ParseGroupSidString(sid, id))
            for (uint32_t gid : token.groups)
                member = member || gid == id;
    }
    return ERROR_SUCCESS;
}

// Tries the fixed accounts, then users, then groups. On failure both outputs are empty.
uint32_t LookupAccountSid(std::u16string_view sid, std::u16string& name, std::u16string& domain) {
    name.clear();
    domain.clear();
    for (const WellKnown& w : kWellKnown)
        if (sid == w.sid) {
            name = w.name;
            domain = w.domain;
            return ERROR_SUCCESS;
        }
    uint32_t id = 0;
    if (ParseUserSidString(sid, id)) {
        if (!UserExists(id, &name))
            return ERROR_NONE_MAPPED;
        domain = GetComputerName();
        return ERROR_SUCCESS;
    }
    if (ParseGroupSidString(sid, id)) {
        if (!GroupExists(id, &name))
            return ERROR_NONE_MAPPED;
        domain = GetComputerName();
        return ERROR_SUCCESS;
    }
    // Tells a well-formed but unknown SID from a malformed one.
    return IsValidSidString(sid) ? ERROR_NONE_MAPPED : ERROR_INVALID_SID;
}

uint32_t LookupAccountName(std::u16string_view accountName, std::u16string& sid) {
    sid.clear();
    // Fixed names win over the system's accounts: "users" gives the SID of BUILTIN\Users even
    // where the system has a group of that name.
    for (const WellKnown& w : kWellKnown) {
        std::u16string full = w.domain;
        if (!full.empty())
            full += u"\\";
        full += w.name;
        if (EqualsNoCase(accountName, w.name) || EqualsNoCase(accountName, full)) {
            sid = w.sid;
            return ERROR_SUCCESS;
        }
    }
    std::u16string_view name = accountName;
    const size_t slash = name.find(u'\\');
    if (slash != std::u16string_view::npos) {
        // Only this machine's name or "." is accepted before the backslash; other domains can't be
        // resolved here.
        if (!EqualsNoCase(name.substr(0, slash), GetComputerName()) && name.substr(0, slash) != u".")
            return ERROR_NONE_MAPPED;
        name = name.substr(slash + 1);
    }
    if (name.empty())
        return ERROR_NONE_MAPPED;
    const std::string utf8 = Utf16ToUtf8(name);
    AccountEntry account;
    // Users come before groups, so a name borne by both gives the user's SID.
    if (FindUserByName(utf8, account)) {
        sid = GetUserSidString(account.id);
        return ERROR_SUCCESS;
    }
    if (FindGroupByName(utf8, account)) {
        sid = GetGroupSidString(account.id);
        return ERROR_SUCCESS;
    }
    return ERROR_NONE_MAPPED;
}

std::u16string GetComputerName() {
    char host[256] = {};
    // The buffer starts zeroed and its last byte is withheld from gethostname, so even a cut-off
    // name stays terminated.
    if (gethostname(host, sizeof(host) - 1) != 0 || !host[0])
        std::strcpy(host, "localhost");
    std::string h(host);
    const size_t dot = h.find('.');
    if (dot != std::string::npos)
        h.resize(dot);
    std::u16string name = Utf8ToUtf16(h);
    for (char16_t& c : name)
        c = FoldCase(c);
    return name;
}

std::u16string GetFullComputerName() {
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return {};
    return Utf8ToUtf16(host);
}

uint32_t EnumerateLogonSessions(std::vector<LogonSession>& out) {
    out.clear();
    static std::mutex lock;  // the login-record reader is not re-entrant
    std::lock_guard<std::mutex> guard(lock);
    const std::u16string domain = GetComputerName();
    // Rewinds the reader, which is shared by the whole process; without this a second enumeration
    // could start where another left off.
    setutxent();
    while (const utmpx* record = getutxent()) {
        if (record->ut_type != USER_PROCESS)
            continue;
        LogonSession session;
        // The field has a fixed width and need not be NUL-terminated when full, hence the bounded
        // length.
        const std::string user(record->ut_user, strnlen(record->ut_user, sizeof(record->ut_user)));
        if (user.empty())
            continue;
        session.userName = Utf8ToUtf16(user);
        session.domain = domain;
        AccountEntry account;
        if (FindUserByName(user, account))
            session.sid = GetUserSidString(account.id);
        const std::string host(record->ut_host, strnlen(record->ut_host, sizeof(record->ut_host)));
        // A host such as ":0" names a local X display, so it counts as interactive, as an empty
        // host does.
        session.logonType = !host.empty() && host[0] != ':' ? kLogonRemoteInteractive : kLogonInteractive;
        timespec login{};
        login.tv_sec = record->ut_tv.tv_sec;
        session.logonTime = ToFileTime(login);
        out.push_back(std::move(session));
    }
    endutxent();
    return ERROR_SUCCESS;
}

uint32_t GetCurrentSessionId() noexcept {
    const pid_t sid = getsid(0);
    return sid >= 0 ? static_cast<uint32_t>(sid) : kNoSessionId;
}

uint16_t GetSessionClientProtocol() noexcept {
    const char* ssh = std::getenv("SSH_CONNECTION");
    const char* client = std::getenv("SSH_CLIENT");
    return (ssh && *ssh) || (client && *client) ? 2 : 0;
}

// Adds permission bits and never removes any.
uint32_t GrantFileAccess(std::u16string_view path, std::u16string_view trusteeSid, uint32_t rights) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = LstatPath(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    if (!IsValidSidString(trusteeSid))
        return ERROR_INVALID_SID;
    const TrusteeClass cls = ClassOf(trusteeSid, st);
    // Uid 0 passes without mode bits, so success is reported with the file unchanged.
    if (cls == TrusteeClass::Superuser)
        return ERROR_SUCCESS;
    if (cls == TrusteeClass::Unsupported)
        return ERROR_NOT_SUPPORTED;
    const bool folder = S_ISDIR(st.st_mode);
    mode_t mode = st.st_mode & 07777;
    const mode_t bits = BitsFor(rights, folder);
    mode |= Spread(bits, cls);
    // Granting Everyone write on a 0755 folder gives the digit 3 (w plus the added x), hence 0777,
    // and with the sticky bit 01777.
    if (folder && (bits & 2) && cls != TrusteeClass::Owner)
        mode |= S_ISVTX;
    // Without a change chmod isn't called, so a process that doesn't own the file still succeeds
    // when the bits are already there.
    if (mode != (st.st_mode & 07777) && chmod(linuxPath.c_str(), mode) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

uint32_t DenyFileAccess(std::u16string_view path, std::u16string_view trusteeSid, uint32_t rights) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = LstatPath(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    if (!IsValidSidString(trusteeSid))
        return ERROR_INVALID_SID;
    const TrusteeClass cls = ClassOf(trusteeSid, st);
    if (cls == TrusteeClass::Unsupported || cls == TrusteeClass::Superuser)
        return ERROR_NOT_SUPPORTED;
    const bool folder = S_ISDIR(st.st_mode);
    // Passes false even for a folder: otherwise denying read would bring in x and strip execute
    // from the files inside.
    const mode_t bits = BitsFor(rights, false);
    if (folder) {
        // Folders stay traversable; execute is denied to the files inside.
        if (bits & 1) {
            const int dirFd = open(linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dirFd < 0)
                return ERROR_ACCESS_DENIED;
            // closedir closes the descriptor given to fdopendir, so the stream gets a duplicate
            // and dirFd stays usable for the calls on the entries.
            if (DIR* dir = fdopendir(dup(dirFd))) {
                while (dirent* entry = readdir(dir)) {
                    struct stat child {};
                    // Links and subfolders fail the regular-file test, and files without the
                    // execute bit in question are left alone.
                    if (fstatat(dirFd, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(child.st_mode) &&
                        (child.st_mode & Spread(1, cls)))
                        fchmodat(dirFd, entry->d_name, (child.st_mode & 07777) & ~Spread(1, cls), 0);
                }
                closedir(dir);
            }
            close(dirFd);
        }
        // Masking with 6 keeps x on the folder itself: denying Others write turns 0757 into 0755.
        const mode_t other = Spread(static_cast<mode_t>(bits & 6), cls);
        const mode_t mode = (st.st_mode & 07777) & ~other;
        if (mode != (st.st_mode & 07777) && chmod(linuxPath.c_str(), mode) != 0)
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    // Denying Everyone write clears 0222, so 0666 becomes 0444.
    const mode_t mode = (st.st_mode & 07777) & ~Spread(bits, cls);
    if (mode != (st.st_mode & 07777) && chmod(linuxPath.c_str(), mode) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

uint32_t EnsurePrivateDirectory(std::u16string_view path) {
    std::string linuxPath;
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e;
    // With a trailing slash the path would resolve through a link in spite of O_NOFOLLOW. A lone
    // "/" is kept.
    while (linuxPath.size() > 1 && linuxPath.back() == '/')
        linuxPath.pop_back();
    // An existing entry is no failure yet; the checks below decide whether it is acceptable.
    if (mkdir(linuxPath.c_str(), 0700) != 0 && errno != EEXIST)
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    // Owner and mode are read and changed through this descriptor, so they concern the same folder
    // even if the path is replaced meanwhile.
    const int fd = open(linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ERROR_ACCESS_DENIED;  // a link or a file was planted there
    struct stat st {};
    uint32_t result = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        result = ERROR_ACCESS_DENIED;
    else if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 07700) != 0)
        result = ERROR_ACCESS_DENIED;
    close(fd);
    return result;
}

}  // namespace plat
