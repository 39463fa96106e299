// The user: registry layout and per-user data, the low-integrity areas,
// identity and rights, and dropping the client's impersonation.

#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/OsVersion.h"
#include "platform/security/Security.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Identity.h"
#include "test_env_support.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/ResourceAccessControl.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

using envtest::Linux;

namespace {

// Puts the process in a print execution context for a scope. The destructor resets to the default
// and not to the context found before, so nested scopes would lose the outer one.
struct Role {
    explicit Role(plat::PrintExecutionContext context) { plat::SetPrintExecutionContext(context); }
    ~Role() { plat::ResetPrintExecutionContext(); }
};

// Uses lstat, so a link reports its own mode. The mask drops the file type and keeps the
// permission, set-id and sticky bits, which lets callers compare with plain octal numbers. If
// lstat fails, the zeroed struct gives 0 beside the recorded failure.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

// Taken from the process's effective uid when the program loads; a thread identity set later in a
// test doesn't change it. The tests expect it as the name of the user's own key and folder.
const CKString kSid = CKString(plat::GetUserSidString(geteuid()));

}  // namespace

TEST(User, RegistryLayout) {
    {
        // The same constructor call leads to the machine root in the spooler's context and to the
        // user's root outside it. The block ends the context before the next User is made.
        Role spooler(plat::PrintExecutionContext::SpoolerService);
        EXPECT_EQ(plat::HKEY_LOCAL_MACHINE, User(u"PrinterDriver").GetHKEY());
    }
    User user(u"PrinterDriver");
    EXPECT_EQ(plat::HKEY_CURRENT_USER, user.GetHKEY());
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\Sub"), user.BuildRegistryPath(u"Sub", true));
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\Sub"), user.BuildRegistryPath(u"Sub", false));
    // The static form has no User to take a component from, yet answers with PrinterDriver. Base
    // paths end in a backslash, so a sub-key can be appended directly.
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\"), User::GetUserBasePathFromRegistry(true));
    User other(plat::HKEY_LOCAL_MACHINE, u"Tools");
    EXPECT_EQ(CKString(u"Software\\Kovra\\Tools\\V5.0\\"), other.GetCurrentUserBasePath(true));

    // The low-integrity choice: versioned paths in the user's key below HKLM Low.
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    // The switch moves the root for the whole object: the unversioned path below keeps its
    // ordinary text but is now meant for HKLM as well. A caller has to take root and path from the
    // same state of the object.
    EXPECT_EQ(plat::HKEY_LOCAL_MACHINE, user.GetHKEY());
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\") + kSid + u"\\Sub",
              user.BuildRegistryPath(u"Sub", true));
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\Sub"), user.BuildRegistryPath(u"Sub", false));
    user.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(plat::HKEY_CURRENT_USER, user.GetHKEY());

    // S-1-5-18 is the well-known SID of the local system account, which takes the place of the
    // user's SID here.
    EXPECT_EQ(CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\S-1-5-18\\"), User::GetSpoolersLowIntegrityRegKeyName());
    plat::HKEY root = plat::kNullKey;
    CKString key;
    // Backslashes separate keys in a registry path, so a connection name such as this one can't
    // serve as a key name unchanged; the expected path is built with the same conversion. The
    // plain name "Q" further down passes through unaltered.
    ASSERT_TRUE(User::GetCurrentUsersRegKeyForPtPcCache(nullptr, u"\\\\srv\\Q,1", root, key));
    EXPECT_EQ(plat::HKEY_LOCAL_MACHINE, root);
    EXPECT_EQ(User::GetCurrentUsersLowIntegrityRegKeyName() +
                  KovraUtilities::ConvertPrinterNameToRegistryKey(u"\\\\srv\\Q,1") + u"\\PtPcCache",
              key);
    ASSERT_TRUE(User::GetCurrentUsersRegKeyForDevmodeMergeCache(nullptr, u"Q", root, key));
    EXPECT_EQ(User::GetCurrentUsersLowIntegrityRegKeyName() + u"Q\\MergedDms", key);
    // An empty printer name would give a path without a printer's key in it, and is refused with
    // false.
    EXPECT_FALSE(User::GetCurrentUsersRegKeyNameForPrinter(nullptr, u"", root, key));
    EXPECT_EQ(CKString(u"Entries"), User::GetPtPcCacheEntriesRegSubKeyName());
    EXPECT_EQ(CKString(u"1stLevel"), User::GetDevmode1stLevelCacheEntriesRegSubKeyName());
    EXPECT_EQ(CKString(u"2ndLevel"), User::GetDevmodeMergeCacheEntriesRegSubKeyName());
}

// Paths are joined as formatting the base path and the sub-key together
// joins them: each part ends at its first NUL, an empty part adds nothing.
TEST(User, RegistryPathsJoinLikeTheirFormattedForm) {
    // The explicit lengths keep the NUL and the characters behind it inside the strings; built
    // from the bare literals, they could end at the NUL and the test would prove nothing.
    const CKString nulComponent(u"Pr\0x", 4);
    const CKString nulSub(u"Sub\0Tail", 8);
    struct Case {
        CKString component;
        CKString subKey;
        bool versioned;
        bool low;
        const char16_t* expected;  // null: the low-integrity key's own path
    };
    // In the fourth case the base is "Software\Kovra\Pr", a NUL, then the rest with the version.
    // It is cut at that NUL, so the version and the closing backslash go too, and "Sub" follows
    // "Pr" directly: "PrSub". An empty component, in the third case, leaves two backslashes side
    // by side. The sixth case asks for low integrity without a version and still gets the ordinary
    // path.
    const Case cases[] = {
        {u"PrinterDriver", u"A\\B", true, false, u"Software\\Kovra\\PrinterDriver\\V5.0\\A\\B"},
        {u"PrinterDriver", u"", false, false, u"Software\\Kovra\\PrinterDriver\\"},
        {u"", u"Sub", true, false, u"Software\\Kovra\\\\V5.0\\Sub"},
        {nulComponent, u"Sub", true, false, u"Software\\Kovra\\PrSub"},
        {u"PrinterDriver", nulSub, false, false, u"Software\\Kovra\\PrinterDriver\\Sub"},
        {nulComponent, nulSub, false, true, u"Software\\Kovra\\PrSub"},
        {u"PrinterDriver", nulSub, true, true, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        User user(plat::HKEY_CURRENT_USER, c.component);
        user.SetUseLowIntegrityAccessibleRegistryKey(c.low);
        // The low-integrity key is the base only when both flags are set, as in RegistryLayout;
        // with one of them missing, the ordinary base path applies.
        const CKString base =
            c.low && c.versioned ? User::GetCurrentUsersLowIntegrityRegKeyName() : user.GetCurrentUserBasePath(c.versioned);
        // The reference result, checked against the table before BuildRegistryPath is. If this
        // check fails, the table or the formatting is off; if only the next one fails, the joining
        // in BuildRegistryPath differs.
        const CKString formatted = KovraUtilities::formatString(u"%s%s", base, c.subKey);
        const CKString expected = c.expected ? CKString(c.expected) : User::GetCurrentUsersLowIntegrityRegKeyName() + u"Sub";
        EXPECT_EQ(expected, formatted) << "case " << i;
        EXPECT_EQ(expected, user.BuildRegistryPath(c.subKey, c.versioned)) << "case " << i;
    }
}

// A thread keeps the keys it read from while nothing changed; what another
// thread changes in between is what the next read answers, a key removed
// and made anew included.
TEST(User, ReadsFollowAnotherThreadsChanges) {
    // A store of its own: tests of this program running beside it in the
    // shared root can make a new thread's writes fail for a while, which
    // would read here as a kept answer gone stale.
    plat::ScopedKovraRoot root;
    // The steps' lambdas capture this string and the next by reference, so both have to outlive
    // the table of steps.
    const CKString sub = u"KeptKeys";
    const CKString name = u"Count";
    User reader(plat::HKEY_CURRENT_USER, u"PrinterDriver");
    // Gives the starting value 1 that the first step expects to read before its change.
    reader.StoreUserDataLongInRegistry(sub, name, false, 1, true);
    // One change made by another thread, with what the reader must answer afterwards for both
    // values of the key.
    struct Step {
        const char* what;
        std::function<void(User&)> change;
        int32_t expected;
        int32_t other;  // the key's other value
    };
    // The reader's default for Count is -1, which no step stores, so -1 can only mean a missing
    // value. The fourth step removes and remakes the key in one go: the reader gets no chance to
    // see it missing and must still notice that its kept key is outdated. The last step changes
    // the key but not Count, which has to stay 4 while Other goes from its default 0 to 9.
    const Step steps[] = {
        {"value written", [&](User& u) { u.StoreUserDataLongInRegistry(sub, name, false, 2, true); }, 2, 0},
        {"key removed", [&](User& u) { u.DeleteUserKeyInRegistry(sub, true); }, -1, 0},
        {"key made anew", [&](User& u) { u.StoreUserDataLongInRegistry(sub, name, false, 3, true); }, 3, 0},
        {"key removed and made anew", [&](User& u) {
             u.DeleteUserKeyInRegistry(sub, true);
             u.StoreUserDataLongInRegistry(sub, name, false, 4, true);
         }, 4, 0},
        {"other value written", [&](User& u) { u.StoreUserDataLongInRegistry(sub, u"Other", false, 9, true); }, 4, 9},
    };
    int32_t before = 1;
    // First round: the reader gets 1 twice, the other thread stores 2, the reader must get 2, and
    // 2 becomes the value expected at the start of the second round.
    for (const Step& step : steps) {
        // Twice, so that the second read answers from the kept key.
        ASSERT_EQ(before, reader.GetUserDataLongFromRegistry(sub, name, -1, true)) << step.what;
        ASSERT_EQ(before, reader.GetUserDataLongFromRegistry(sub, name, -1, true)) << step.what;
        // Joined at once, so the change is complete before the next read and a stale answer can't
        // be explained by timing. It also keeps the captured references valid for the thread's
        // whole life. The writer is a User of its own, made on the new thread.
        std::thread([&] {
            User writer(plat::HKEY_CURRENT_USER, u"PrinterDriver");
            step.change(writer);
        }).join();
        EXPECT_EQ(step.expected, reader.GetUserDataLongFromRegistry(sub, name, -1, true)) << step.what;
        EXPECT_EQ(step.other, reader.GetUserDataLongFromRegistry(sub, u"Other", 0, true)) << step.what;
        before = step.expected;
    }
    reader.DeleteUserKeyInRegistry(sub, true);
}

// Each reader answers another thread's change on its next read, however
// often it read the value before; a read with another default is its own.
TEST(User, EveryReaderFollowsAnotherThreadsWrites) {
    plat::ScopedKovraRoot root;
    const CKString sub = u"KeptValues";
    User reader(plat::HKEY_CURRENT_USER, u"PrinterDriver");
    // One way to store and read a value. The read result is turned into text whatever its type, so
    // a single loop can compare them all.
    struct Case {
        const char* what;
        std::function<void(User&, int)> write;  // the value of generation n
        std::function<CKString(const User&)> read;
    };
    // Makes "v" and one digit, as "v2" for 2. It holds for 0 to 9 only, because the digit is found
    // by adding n to the character 0.
    const auto text = [](int n) { return CKString(u"v") + CKString(std::u16string(1, char16_t(u'0' + n))); };
    // The defaults differ from what a stored generation reads as, or equal the state of generation
    // 2: a missing number would read "v9", a missing string "none". The boolean is true for odd
    // generations and false for even ones.
    const Case cases[] = {
        {"string", [&](User& u, int n) { u.StoreUserDataStringInRegistry(sub, u"S", false, text(n), true); },
         [&](const User& u) { return u.GetUserDataStringFromRegistry(sub, u"S", u"none", true); }},
        {"number", [&](User& u, int n) { u.StoreUserDataLongInRegistry(sub, u"L", false, n, true); },
         [&](const User& u) { return text(u.GetUserDataLongFromRegistry(sub, u"L", 9, true)); }},
        {"boolean", [&](User& u, int n) { u.StoreUserDataBooleanInRegistry(sub, u"B", false, n % 2 == 1, true); },
         [&](const User& u) { return text(u.GetUserDataBooleanFromRegistry(sub, u"B", false, true) ? 1 : 0); }},
        {"bytes", [&](User& u, int n) { u.StoreUserDataBytesInRegistry(sub, u"Y", false, ByteBuffer(2, uint8_t(n)), true); },
         [&](const User& u) {
             // The size is checked before the first byte is used, so a missing value, which reads
             // as the empty default, gives "none" and no access outside the buffer.
             const ByteBuffer b = u.GetUserDataBytesFromRegistry(sub, u"Y", ByteBuffer(), true);
             return b.size() == 2 ? text(b.data()[0]) : CKString(u"none");
         }},
        {"presence", [&](User& u, int n) {
             // Odd generations store the value and even ones delete it. The stored 0 doesn't
             // matter, as the reader asks only whether the value exists.
             if (n % 2) u.StoreUserDataLongInRegistry(sub, u"P", false, 0, true);
             else u.DeleteUserDataInRegistry(sub, u"P", true);
         },
         [&](const User& u) { return text(u.DoesUserDataExistInRegistry(sub, u"P", true) ? 1 : 0); }},
    };
    for (const Case& c : cases) {
        // Generation 1 is written by the reader's own thread. In round 2 the other thread writes
        // generation 2, in round 3 generation 1 again, so the values run 1, 2, 1 and differ at
        // each step. That is why a plain "not equal to before" is enough for every kind of value,
        // the two-state ones included.
        c.write(reader, 1);
        for (int n = 2; n <= 3; ++n) {
            const CKString before = c.read(reader);
            // The repeated read gives an answer kept from the first one a chance to be used;
            // without it, the change below might meet nothing that could be stale.
            EXPECT_EQ(before, c.read(reader)) << c.what;
            std::thread([&] {
                User writer(plat::HKEY_CURRENT_USER, u"PrinterDriver");
                c.write(writer, n % 2 ? 1 : 2);
            }).join();
            const CKString after = c.read(reader);
            EXPECT_NE(before, after) << c.what << " " << n;
            EXPECT_EQ(after, c.read(reader)) << c.what;
        }
    }
    // Another default is another answer while the value is missing.
    EXPECT_EQ(5, reader.GetUserDataLongFromRegistry(sub, u"Missing", 5, true));
    EXPECT_EQ(6, reader.GetUserDataLongFromRegistry(sub, u"Missing", 6, true));
    EXPECT_EQ(CKString(u"a"), reader.GetUserDataStringFromRegistry(sub, u"Missing", u"a", true));
    EXPECT_EQ(CKString(u"b"), reader.GetUserDataStringFromRegistry(sub, u"Missing", u"b", true));
    reader.DeleteUserKeyInRegistry(sub, true);
}

// Takes values through their whole life: missing, stored, read back, listed and deleted. The final
// argument selects the versioned path, which is why Text is found with true and not with false.
TEST(User, PerUserData) {
    plat::ScopedKovraRoot root;
    User user(u"PrinterDriver");
    EXPECT_EQ(7, user.GetUserDataLongFromRegistry(u"Missing", u"v", 7, true));
    // Filled beforehand to show that listing a missing key empties the vector and doesn't leave or
    // extend the caller's old entries.
    std::vector<CKString> names = {u"stale"};
    user.EnumUserKeyNames(u"Missing", names, true);
    EXPECT_TRUE(names.empty());

    user.StoreUserDataStringInRegistry(u"UI", u"Text", false, u"hello", true);
    user.StoreUserDataLongInRegistry(u"UI", u"Number", false, -5, true);
    user.StoreUserDataBooleanInRegistry(u"UI", u"Flag", false, true, true);
    // Stored one level deeper, which creates the sub-key the listing of UI finds later. Its value
    // must not turn up among the values of UI itself.
    user.StoreUserDataBytesInRegistry(u"UI\\Deeper", u"Bytes", false, ByteBuffer(3, 0xAB), true);
    EXPECT_EQ(CKString(u"hello"), user.GetUserDataStringFromRegistry(u"UI", u"Text", u"", true));
    EXPECT_EQ(-5, user.GetUserDataLongFromRegistry(u"UI", u"Number", 0, true));
    EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(u"UI", u"Flag", false, true));
    EXPECT_EQ(ByteBuffer(3, 0xAB), user.GetUserDataBytesFromRegistry(u"UI\\Deeper", u"Bytes", ByteBuffer(), true));
    EXPECT_TRUE(user.DoesUserDataExistInRegistry(u"UI", u"Text", true));
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(u"UI", u"Text", false));
    // A value of another type reads as the default.
    EXPECT_EQ(9, user.GetUserDataLongFromRegistry(u"UI", u"Text", 9, true));

    // Stored under HKCU "Software\Kovra\PrinterDriver\V5.0\UI".
    RegistryKey key;
    // Opens the key by its full path without going through User. Reading back through User alone
    // would also succeed if both directions used the same wrong place.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, u"Software\\Kovra\\PrinterDriver\\V5.0\\UI",
                                             plat::KEY_READ));
    EXPECT_EQ(CKString(u"hello"), key.GetStringValue(u"Text"));

    // The same vector serves both listings, so the second result must have replaced the first. The
    // comparisons include the order, which for the values is the order they were stored in above.
    user.EnumUserKeyNames(u"UI", names, true);
    EXPECT_EQ((std::vector<CKString>{u"Deeper"}), names);
    user.EnumUserValueNames(u"UI", names, true);
    EXPECT_EQ((std::vector<CKString>{u"Text", u"Number", u"Flag"}), names);
    user.DeleteUserDataInRegistry(u"UI", u"Text", true);
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(u"UI", u"Text", true));
    // The key still holds the sub-key Deeper and two values when it is deleted. Number was -5, so
    // reading the default 0 shows that it is gone.
    user.DeleteUserKeyInRegistry(u"UI", true);
    EXPECT_EQ(0, user.GetUserDataLongFromRegistry(u"UI", u"Number", 0, true));

    // Machine data is refused to a user who isn't the administrator: the
    // store does nothing and the reader answers the default.
    if (geteuid() != 0) {
        // The stored 1 and the default 2 differ on purpose: a 2 can't come from the store. Root is
        // left out, since the refusal concerns other users.
        user.StoreDataLongInHklmRegistry(u"M", u"n", false, 1, true);
        EXPECT_EQ(2, user.GetDataLongFromHklmRegistry(u"M", u"n", 2, true));
    }
}

TEST(User, LowIntegrityFoldersAreTheUsersOwn) {
    plat::ScopedKovraRoot root;
    // Has to run before the mode checks, which need the base and the user's folder to exist on
    // disk.
    const CKString own = User::GetCurrentUsersLowIntegrityFolderPath(true);
    std::u16string common;
    plat::GetShellFolderPath(plat::CSIDL_COMMON_APPDATA, common);
    const CKString base = CKString(common) + u"\\Kovra\\PrinterDriver\\V5.0\\Low\\";
    ASSERT_EQ(base + kSid + u"\\", own);
    // Every user may add a folder to the base (but not remove another's);
    // the user's own folder is the user's only.
    EXPECT_EQ(mode_t(01000), ModeOf(Linux(base)) & 01000);
    // Write and search permission for others, the two bits needed together to add an entry to a
    // directory. Whether others may also list it isn't checked.
    EXPECT_EQ(mode_t(0003), ModeOf(Linux(base)) & 0003);
    EXPECT_EQ(mode_t(0700), ModeOf(Linux(own)));

    // Starts at a value other than 0, so the 0 checked below must have been set by the call.
    int32_t error = 5;
    const CKString ptpc = User::GetCurrentUsersFolderPathForPtPcCache(nullptr, u"Q", true, error, CKString());
    EXPECT_EQ(0, error);
    EXPECT_EQ(own + u"Q\\ptpc\\", ptpc);
    EXPECT_TRUE(envtest::Exists(Linux(ptpc)));
    // A base folder passed by the caller replaces the user's low-integrity folder, and the missing
    // backslash after "C:\Base" is supplied.
    EXPECT_EQ(CKString(u"C:\\Base\\Q\\ptpc\\"),
              User::GetCurrentUsersFolderPathForPtPcCache(nullptr, u"Q", false, error, u"C:\\Base"));

    // The merge cache file names only the printer key.
    const CKString file = User::GetCurrentUsersDevmodeMergeCacheFileName(u"Q", u"alice", CKString(), u"x", true);
    // Another user name, another fourth argument and the opposite flag must all lead to the same
    // path, so that different callers meet in one file for a printer.
    EXPECT_EQ(file, User::GetCurrentUsersDevmodeMergeCacheFileName(u"Q", u"bob", CKString(), u"y", false));
    // The file name carries the 32-bit hash of the printer key "Q" in hexadecimal.
    EXPECT_EQ(own + u"Q\\2ndLevelDm\\" + KovraUtilities::formatString(u"l2c_%x.tmp", Hash32::GetHash32(CKString(u"Q"))), file);
    // A third argument that isn't empty takes the place of the SID folder below the base. Find
    // returning 0 means the path begins with this text; the hash after "l2c_" is left open.
    EXPECT_EQ(0, User::GetCurrentUsersDevmodeMergeCacheFileName(u"Q", u"", u"Shared", u"", false)
                     .Find(base + u"Shared\\Q\\2ndLevelDm\\l2c_"));
}

// Puts a symbolic link where the user's own folder belongs and checks that the look-ups give no
// path, instead of one that leads through the link.
TEST(User, APlantedLinkIsNeverUsed) {
    plat::ScopedKovraRoot root;
    // Makes the base but not the user's folder in it, which leaves that name free for the link.
    // Asking for the user's folder first would create a real directory and make symlink fail.
    ASSERT_TRUE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl());
    std::u16string common;
    plat::GetShellFolderPath(plat::CSIDL_COMMON_APPDATA, common);
    const CKString base = CKString(common) + u"\\Kovra\\PrinterDriver\\V5.0\\Low\\";
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Victim"));
    // The name has no closing backslash, so that the link itself is created under the SID's name.
    ASSERT_EQ(0, symlink(Linux(u"C:\\Victim").c_str(), Linux(base + kSid).c_str()));
    EXPECT_TRUE(User::GetCurrentUsersLowIntegrityFolderPath(true).IsEmpty());
    EXPECT_TRUE(User::GetCurrentUsersLowIntegrityFolderPath(false).IsEmpty());
    // Starts at 0, the value that stands for success above, so the -1 must come from the refusal.
    int32_t error = 0;
    EXPECT_TRUE(User::GetCurrentUsersFolderPathForPtPcCache(nullptr, u"Q", true, error, CKString()).IsEmpty());
    EXPECT_EQ(-1, error);
    // An empty result alone wouldn't show that nothing was done on the way: the printer's folder
    // would have appeared here if the link had been followed.
    EXPECT_FALSE(envtest::Exists(Linux(u"C:\\Victim\\Q")));
}

TEST(User, IdentityAndRights) {
    CKString name;
    ASSERT_TRUE(User::GetCurrentUserName(name));
    EXPECT_EQ(CKString(plat::GetUserNameOfUid(geteuid())), name);
    EXPECT_EQ(name, User::GetUserNameW());
    CKString domain;
    ASSERT_TRUE(User::GetCurrentUsersDomain(domain));
    EXPECT_EQ(CKString(plat::GetComputerName()), domain);
    EXPECT_EQ(kSid, ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner());
    {
        // The thread's identity changes but geteuid() still answers for the process, so the sum
        // inside the scope is the same number as the one passed in: with uid 1000, both are 1017.
        plat::ScopedThreadIdentity other(geteuid() + 17);
        EXPECT_EQ(CKString(plat::GetUserSidString(geteuid() + 17)),
                  ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner());
    }
    // A slash in the first position doesn't count, so the cut is made at the first slash after it:
    // "/a/b" becomes "/a", while "/leading" has no later slash and stays whole.
    const struct {
        const char16_t* canonical;
        const char16_t* cut;
    } cases[] = {
        {u"example.com/Users/alice", u"example.com"}, {u"nodomain", u"nodomain"}, {u"/leading", u"/leading"},
        {u"/a/b", u"/a"}, {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKString(c.cut), User::CutCanonicalNameAtFirstSlash(c.canonical));

    User user(u"PrinterDriver");
    const bool root = geteuid() == 0;
    EXPECT_EQ(root, user.IsThreadRunningAsAdmin());
    EXPECT_EQ(root, user.IsUserAdmin());
    // Version 5.1 makes the rights check run as on Windows XP, where the answer must be the same.
    // The profile applies beyond this object, so it is reset before the next check.
    plat::OsVersionInfo xp;
    xp.majorVersion = 5;
    xp.minorVersion = 1;
    plat::SetOsVersionProfile(xp);
    EXPECT_EQ(root, user.IsUserAdmin());
    plat::ResetOsVersionProfile();
    {
        plat::ScopedThreadIdentity low(0, true);  // the administrator at low integrity
        EXPECT_FALSE(user.IsThreadRunningAsAdmin());
    }
    // Whether a logon time can be found depends on the machine, so success isn't demanded. The
    // starting 1 shows that a failing call sets the result to 0; a null pointer has to give false.
    FileTime logon = 1;
    EXPECT_FALSE(user.GetCurrentUserLogonTime(nullptr));
    if (!user.GetCurrentUserLogonTime(&logon)) {
        EXPECT_EQ(0u, logon);
    }

    plat::ScopedKovraRoot folders;
    // Find gives the position of the text or a negative number, so this accepts it anywhere in the
    // path, whereas a comparison with 0 below demands it at the very start.
    EXPECT_GE(user.GetPersonalFolder().Find(u"Documents"), 0);
    EXPECT_GE(user.GetUserApplicationDirectory().Find(u"AppData\\Roaming"), 0);
    // For this folder id there is no path of the user's, and the Windows directory is the answer.
    EXPECT_EQ(OperatingSystem::GetWindowsDirectoryW(), user.GetPersonalFolderPath(0x7F));
    EXPECT_EQ(0, user.GetUserProfileDirectory().Find(u"C:\\Users\\"));
    const CKString temp = user.GetTempFileNameW();
    EXPECT_EQ(0, temp.Find(User::GetTempFolderPath() + u"NGT"));
}

TEST(RevertToPrinterSelfWrapper, DropsAndRestoresTheImpersonation) {
    const uint32_t self = static_cast<uint32_t>(geteuid());
    // Stays in force for the whole test as the impersonated client. With uid 1000 the thread runs
    // as 1099, drops to 1000 while a wrapper is active, and is back at 1099 when that wrapper's
    // block ends.
    plat::ScopedThreadIdentity client(self + 99);
    {
        // No spooler context is set yet, so the conditional call must report false and leave the
        // client's identity alone; the wrapper's destructor then has nothing to restore.
        RevertToPrinterSelfWrapper outside;
        EXPECT_FALSE(outside.RemoveImpersonationTokenOnlyIfInSpooler());
        EXPECT_EQ(self + 99, plat::GetThreadUid());
    }
    Role spooler(plat::PrintExecutionContext::SpoolerService);
    {
        // The inner block matters: restoring happens in the destructor, so the identity can be
        // checked only after the closing brace. The refused second call must not make the wrapper
        // forget the identity it took off first.
        RevertToPrinterSelfWrapper revert;
        EXPECT_TRUE(revert.RemoveImpersonationTokenOnlyIfInSpooler());
        EXPECT_EQ(self, plat::GetThreadUid());
        EXPECT_FALSE(revert.RemoveImpersonationToken());  // a second call does nothing
    }
    EXPECT_EQ(self + 99, plat::GetThreadUid());
    {
        // The unconditional call reports true too, and its wrapper must restore the client just
        // the same.
        RevertToPrinterSelfWrapper revert;
        EXPECT_TRUE(revert.RemoveImpersonationToken());
    }
    EXPECT_EQ(self + 99, plat::GetThreadUid());
}

TEST(ResourceAccessControl, TrusteesAndKeys) {
    CKString name;
    ASSERT_TRUE(ResourceAccessControl::GetTrusteeNameFromStringSid(u"S-1-5-32-545", name));
    EXPECT_EQ(CKString(u"BUILTIN\\Users"), name);
    ASSERT_TRUE(ResourceAccessControl::GetTrusteeNameFromStringSid(u"S-1-1-0", name));
    EXPECT_EQ(CKString(u"Everyone"), name);
    // Well formed, but it belongs to no known account, so the look-up fails instead of making up a
    // name.
    EXPECT_FALSE(ResourceAccessControl::GetTrusteeNameFromStringSid(u"S-1-5-21-9-9-9-9", name));
    EXPECT_EQ(CKString(u"S-1-5-18"), ResourceAccessControl::GetRegKeyNameForSystemAccounts());

    plat::ScopedKovraRoot root;
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Area"));
    // Sets the mode outright, since the one given at creation can depend on the process's umask.
    // The final comparison covers all the bits and needs a known start.
    chmod(Linux(u"C:\\Area").c_str(), 0700);
    FileAccessControl access(u"C:\\Area", true);
    // An unknown account makes the change fail. The mode check below would also notice if this
    // attempt had altered the folder.
    EXPECT_FALSE(access.ChangeAccessRightsAndIntegrityLevel(0x1301DF, ResourceAccessControl::GRANT_ACCESS, 0x1000,
                                                            u"NO SUCH\\ACCOUNT"));
    // Read access for BUILTIN\Users appears as read and search for others: 0700 becomes 0705, with
    // the owner's and the group's bits unchanged.
    EXPECT_TRUE(access.ChangeAccessRightsAndIntegrityLevel(plat::FILE_READ_DATA, ResourceAccessControl::GRANT_ACCESS,
                                                           0x1000, u"BUILTIN\\Users"));
    EXPECT_EQ(mode_t(0705), ModeOf(Linux(u"C:\\Area")));

    // The user's own key may be opened up for low-integrity writers.
    const CKString sub = u"Software\\Kovra\\Open";
    uint32_t error = 0;
    // The key has to exist before its rights can be changed, so a failure here ends the test.
    ASSERT_TRUE(RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, sub, plat::KEY_ALL_ACCESS, error));
    RegistryAccessControl keyAccess(plat::HKEY_CURRENT_USER, sub, false);
    EXPECT_TRUE(keyAccess.ChangeAccessRightsAndIntegrityLevel(0xC003001F, ResourceAccessControl::GRANT_ACCESS, 0x1000,
                                                              u"BUILTIN\\Users"));
    plat::HKEY key = plat::kNullKey;
    // Opened through the platform's own call to look at the key's real state, independent of the
    // object that changed it. The raw handle has no owner and is closed by hand at the end.
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, sub.View(), 0, plat::KEY_READ, &key));
    bool writable = false;
    EXPECT_EQ(plat::ERROR_SUCCESS, plat::RegIsKeyWritableByEveryone(key, writable));
    EXPECT_TRUE(writable);
    plat::RegCloseKey(key);
}
