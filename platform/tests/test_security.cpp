// Tokens, identifiers, account look-ups and access-control edits mapped to
// POSIX modes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/security/Security.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// but keeps the sticky bit, which lets callers compare with values such as 01707. A failed lstat
// is recorded and returns 0, because st starts zeroed.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

// Uses EXPECT rather than ASSERT because a function that returns a value can't leave through
// ASSERT. A mapping that fails is recorded here and the caller goes on with whatever out holds.
std::string Linux(const std::u16string& windows) {
    std::string out;
    EXPECT_EQ(ERROR_SUCCESS, MapWindowsPath(windows, out));
    return out;
}

}  // namespace

TEST(Security, TokensFollowTheThreadIdentity) {
    const uint32_t self = static_cast<uint32_t>(geteuid());
    Token token;
    // With no identity set on the thread there is no thread token, while GetEffectiveToken still
    // answers with the process's uid.
    EXPECT_EQ(ERROR_NO_TOKEN, GetThreadToken(token));
    EXPECT_EQ(self, GetEffectiveToken().uid);
    EXPECT_FALSE(GetEffectiveToken().impersonation);
    {
        // The offset makes the uid differ from the process's own whoever runs the test. The second
        // argument marks the identity as low integrity, and the end of the block takes it off the
        // thread again.
        ScopedThreadIdentity other(self + 4242, true);
        ASSERT_EQ(ERROR_SUCCESS, GetThreadToken(token));
        EXPECT_EQ(self + 4242, token.uid);
        EXPECT_TRUE(token.lowIntegrity);
        EXPECT_EQ(GetUserSidString(self + 4242), GetTokenUserSid(GetEffectiveToken()));
        // Only the thread changed: the process token stays.
        EXPECT_EQ(self, GetProcessToken().uid);
    }
    EXPECT_EQ(ERROR_NO_TOKEN, GetThreadToken(token));
    Token linked;
    EXPECT_EQ(ERROR_NO_SUCH_LOGON_SESSION, GetLinkedToken(GetProcessToken(), linked));
}

TEST(Security, MembershipTable) {
    Token user;
    user.uid = 1000;
    user.groups = {1000, 27};
    Token root;
    root.uid = 0;
    // Copied from root and then marked, so the two tokens differ in integrity alone: uid 0 counts
    // as an administrator in one row and not in the other.
    Token lowRoot = root;
    lowRoot.lowIntegrity = true;
    const struct {
        const Token* token;
        std::u16string sid;
        bool member;
    } cases[] = {
        {&user, kSidEveryone, true},
        {&user, kSidUsers, true},
        {&user, kSidAuthenticatedUsers, true},
        {&user, kSidAdministrators, false},
        {&user, kSidLocalSystem, false},
        {&user, GetUserSidString(1000), true},
        {&user, GetUserSidString(1001), false},
        {&user, GetGroupSidString(27), true},
        {&user, GetGroupSidString(28), false},
        {&root, kSidAdministrators, true},
        {&root, kSidLocalSystem, true},
        {&lowRoot, kSidAdministrators, false},
        {&user, kSidNetworkService, false},
    };
    for (const auto& c : cases) {
        // Seeded with the opposite of the expected answer, so a call that succeeds without writing
        // its result fails the next check.
        bool member = !c.member;
        ASSERT_EQ(ERROR_SUCCESS, CheckTokenMembership(*c.token, c.sid, member)) << Utf16ToUtf8(c.sid);
        EXPECT_EQ(c.member, member) << Utf16ToUtf8(c.sid) << " uid " << c.token->uid;
    }
    // Seeded with true: the refused calls have to leave false behind, so a caller that ignores the
    // error code reads "not a member".
    bool member = true;
    EXPECT_EQ(ERROR_INVALID_SID, CheckTokenMembership(user, u"S-1-x", member));
    EXPECT_EQ(ERROR_INVALID_SID, CheckTokenMembership(user, u"", member));
    EXPECT_FALSE(member);
}

TEST(Security, SidForms) {
    uint32_t id = 0;
    EXPECT_TRUE(ParseGroupSidString(GetGroupSidString(4711), id));
    EXPECT_EQ(4711u, id);
    // In turn: no number, a leading zero, a number above the 32-bit maximum 4294967295, the prefix
    // of a user instead of a group, and a character after the number.
    for (const char16_t* bad : {u"S-1-22-2-", u"S-1-22-2-01", u"S-1-22-2-99999999999", u"S-1-22-1-5", u"S-1-22-2-1x"})
        EXPECT_FALSE(ParseGroupSidString(bad, id)) << Utf16ToUtf8(bad);
    EXPECT_TRUE(IsValidSidString(u"S-1-5-32-544"));
    EXPECT_FALSE(IsValidSidString(u"S-1-5--544"));
    EXPECT_FALSE(IsValidSidString(u"S-1-5-"));
}

TEST(Security, AccountLookups) {
    std::u16string name, domain, sid;
    ASSERT_EQ(ERROR_SUCCESS, LookupAccountSid(kSidUsers, name, domain));
    EXPECT_EQ(u"Users", name);
    EXPECT_EQ(u"BUILTIN", domain);
    // Domain and account are matched without regard to case: the stored spelling is BUILTIN and
    // Users.
    ASSERT_EQ(ERROR_SUCCESS, LookupAccountName(u"builtin\\users", sid));
    EXPECT_EQ(kSidUsers, sid);
    ASSERT_EQ(ERROR_SUCCESS, LookupAccountName(u"Everyone", sid));
    EXPECT_EQ(kSidEveryone, sid);

    const uint32_t self = static_cast<uint32_t>(geteuid());
    ASSERT_EQ(ERROR_SUCCESS, LookupAccountSid(GetUserSidString(self), name, domain));
    EXPECT_EQ(GetUserNameOfUid(self), name);
    EXPECT_EQ(GetComputerName(), domain);
    // Goes back from the domain and name just returned, so the two look-ups are checked as
    // inverses for the running account.
    ASSERT_EQ(ERROR_SUCCESS, LookupAccountName(domain + u"\\" + name, sid));
    EXPECT_EQ(GetUserSidString(self), sid);

    // The SID is well formed but belongs to no account, so the answer is "none mapped" and not
    // "invalid SID".
    EXPECT_EQ(ERROR_NONE_MAPPED, LookupAccountSid(u"S-1-5-21-1-2-3-4", name, domain));
    EXPECT_EQ(ERROR_NONE_MAPPED, LookupAccountName(u"OTHERMACHINE\\" + name, sid));
    EXPECT_EQ(ERROR_NONE_MAPPED, LookupAccountName(u"no-such-account-kovra", sid));
}

TEST(Security, GrantsAndDenialsBecomeModes) {
    ScopedKovraRoot root;
    const std::u16string folder = u"C:\\ProgramData\\Area";
    ASSERT_TRUE(EnsureDirectory(Linux(folder), 0700));
    const std::string folderLinux = Linux(folder);
    {
        std::ofstream(folderLinux + "/tool.sh") << "x";
    }
    chmod((folderLinux + "/tool.sh").c_str(), 0755);

    // Users get read, write and delete-child without execute: the folder
    // becomes usable by all, with the sticky bit against foreign deletes.
    ASSERT_EQ(ERROR_SUCCESS, GrantFileAccess(folder, kSidUsers, 0x1301DF));
    // The owner's 0700 stays, the others' triple becomes 07 and the sticky bit adds 01000: 01707.
    // The group's triple stays 0.
    EXPECT_EQ(mode_t(01707), ModeOf(folderLinux));
    // Everyone is denied execute: the files inside lose it, the folder
    // stays traversable.
    ASSERT_EQ(ERROR_SUCCESS, DenyFileAccess(folder, kSidEveryone, FILE_EXECUTE));
    // 0755 without the execute bits 0111 is 0644; the denial on the folder reached the file inside
    // it.
    EXPECT_EQ(mode_t(0644), ModeOf(folderLinux + "/tool.sh"));
    EXPECT_EQ(mode_t(01707), ModeOf(folderLinux));

    // Files: read for the group, then write denied to everyone.
    const std::u16string file = folder + u"\\tool.sh";
    // The SID is that of the file's owner, who already has read and write, so the mode is still
    // 0644 before the denial. Taking the write bits 0222 away then leaves 0444.
    ASSERT_EQ(ERROR_SUCCESS, GrantFileAccess(file, GetUserSidString(geteuid()), FILE_READ_DATA | FILE_WRITE_DATA));
    ASSERT_EQ(ERROR_SUCCESS, DenyFileAccess(file, kSidEveryone, FILE_WRITE_DATA));
    EXPECT_EQ(mode_t(0444), ModeOf(folderLinux + "/tool.sh"));

    // A single other user can't be expressed; the administrators need nothing.
    EXPECT_EQ(ERROR_NOT_SUPPORTED, GrantFileAccess(folder, GetUserSidString(geteuid() + 1), FILE_READ_DATA));
    EXPECT_EQ(ERROR_SUCCESS, GrantFileAccess(folder, kSidAdministrators, kFileGenericAll));
    EXPECT_EQ(ERROR_INVALID_SID, GrantFileAccess(folder, u"nonsense", FILE_READ_DATA));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GrantFileAccess(folder + u"\\missing", kSidUsers, FILE_READ_DATA));
}

TEST(Security, EditsNeverFollowLinks) {
    ScopedKovraRoot root;
    const std::string target = Linux(u"C:\\ProgramData\\Target");
    ASSERT_TRUE(EnsureDirectory(target, 0700));
    const std::string link = Linux(u"C:\\ProgramData\\Link");
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GrantFileAccess(u"C:\\ProgramData\\Link", kSidEveryone, kFileGenericAll));
    // Looks at the target and not the link: a grant that had gone through the link would have
    // widened 0700.
    EXPECT_EQ(mode_t(0700), ModeOf(target));
}

TEST(Security, PrivateDirectoryIsTheOwnersOnly) {
    ScopedKovraRoot root;
    const std::u16string base = u"C:\\ProgramData\\Low";
    ASSERT_TRUE(EnsureDirectory(Linux(base), 0755));
    // Set by chmod because the process's umask doesn't apply to it. The parent is then writable by
    // everybody, so another user could have made an entry there first.
    chmod(Linux(base).c_str(), 01777);

    // Created when missing, with the owner's bits only.
    ASSERT_EQ(ERROR_SUCCESS, EnsurePrivateDirectory(base + u"\\Mine"));
    EXPECT_EQ(mode_t(0700), ModeOf(Linux(base + u"\\Mine")));
    // An existing folder that others may use is closed up.
    chmod(Linux(base + u"\\Mine").c_str(), 0777);
    // The trailing backslash names the same folder.
    ASSERT_EQ(ERROR_SUCCESS, EnsurePrivateDirectory(base + u"\\Mine\\"));
    EXPECT_EQ(mode_t(0700), ModeOf(Linux(base + u"\\Mine")));

    // A link planted in its place is refused and neither it nor its target changes.
    const std::string elsewhere = Linux(u"C:\\ProgramData\\Elsewhere");
    ASSERT_TRUE(EnsureDirectory(elsewhere, 0755));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), Linux(base + u"\\Planted").c_str()));
    EXPECT_EQ(ERROR_ACCESS_DENIED, EnsurePrivateDirectory(base + u"\\Planted"));
    EXPECT_EQ(mode_t(0755), ModeOf(elsewhere));
    // So is a file.
    std::ofstream(Linux(base + u"\\File")) << "x";
    EXPECT_EQ(ERROR_ACCESS_DENIED, EnsurePrivateDirectory(base + u"\\File"));
    // Only the last folder of the path is created; a missing parent is an error.
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, EnsurePrivateDirectory(base + u"\\No\\Parent"));
}

TEST(Security, SessionsAndMachine) {
    std::vector<LogonSession> sessions;
    EXPECT_EQ(ERROR_SUCCESS, EnumerateLogonSessions(sessions));
    // An empty list is a valid answer, for example where nobody is logged on; the checks then run
    // for no entry.
    for (const LogonSession& s : sessions) {
        EXPECT_FALSE(s.userName.empty());
        EXPECT_TRUE(s.logonType == kLogonInteractive || s.logonType == kLogonRemoteInteractive);
    }
    const std::u16string name = GetComputerName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(std::u16string::npos, name.find(u'.'));
    // The leader's id, or 0 where the leader is outside this process's view.
    const pid_t leader = getsid(0);
    // getsid answers -1 on failure, which the cast below would turn into a large id.
    ASSERT_GE(leader, 0);
    EXPECT_EQ(static_cast<uint32_t>(leader), GetCurrentSessionId());
}
