// The store on disk: several processes at once, and damaged files.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/security/Security.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/tests/ChildProcess.h"
#include "platform/win/Identity.h"

using namespace plat;

namespace {

constexpr int kWritesPerProcess = 300;
constexpr const char16_t* kSharedKey = u"Software\\Kovra\\Shared";

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

uint32_t SetString(HKEY key, std::u16string_view name, std::u16string_view text) {
    const std::vector<uint8_t> data = RegEncodeString(text);
    return RegSetValueEx(key, name, REG_SZ, data.data(), static_cast<uint32_t>(data.size()));
}

std::u16string GetString(HKEY key, std::u16string_view name) {
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, nullptr, &data) != ERROR_SUCCESS)
        return u"<missing>";
    return RegDecodeString(data.data(), data.size());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Polls until the value exists (other processes write it); false after 30 s.
bool WaitForValue(HKEY key, std::u16string_view name) {
    for (int i = 0; i < 30000; ++i) {
        if (GetString(key, name) != u"<missing>")
            return true;
        usleep(1000);
    }
    return false;
}

// Run only as a child of StoreTest.TwoProcessesWriteAtOnce: writes its own
// values and subkeys into one shared key, each write its own transaction.
TEST(RegistryChild, Writer) {
    const std::string role = childprocess::Role();
    if (role.empty())
        GTEST_SKIP() << "runs only as a child process";
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"seen-by-" + Ascii(role), GetString(key, u"changed-later")), ERROR_SUCCESS);
    // Start together with the others: the parent says go once all are ready.
    ASSERT_EQ(SetString(key, u"ready-" + Ascii(role), u"1"), ERROR_SUCCESS);
    ASSERT_TRUE(WaitForValue(key, u"go"));
    for (int i = 0; i < kWritesPerProcess; ++i) {
        const std::u16string name = Ascii(role + "-" + std::to_string(i));
        ASSERT_EQ(SetString(key, name, name + u"-data"), ERROR_SUCCESS);
        if (i % 10 == 0) {
            HKEY sub = kNullKey;
            ASSERT_EQ(RegCreateKeyEx(key, name, 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
            ASSERT_EQ(SetString(sub, u"owner", Ascii(role)), ERROR_SUCCESS);
            RegCloseKey(sub);
        }
    }
    ASSERT_EQ(SetString(key, u"changed-later", u"by " + Ascii(role)), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(StoreTest, TwoProcessesWriteAtOnce) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"changed-later", u"initial"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"changed-later"), u"initial");  // now in this thread's read cache

    const pid_t a = childprocess::Start("RegistryChild.Writer", "alpha");
    const pid_t b = childprocess::Start("RegistryChild.Writer", "beta");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(WaitForValue(key, u"ready-alpha"));
    EXPECT_TRUE(WaitForValue(key, u"ready-beta"));
    ASSERT_EQ(SetString(key, u"go", u"1"), ERROR_SUCCESS);
    // This process writes at the same time.
    for (int i = 0; i < kWritesPerProcess; ++i)
        ASSERT_EQ(SetString(key, Ascii("parent-" + std::to_string(i)), u"p"), ERROR_SUCCESS);
    EXPECT_EQ(childprocess::Wait(a), 0);
    EXPECT_EQ(childprocess::Wait(b), 0);

    std::vector<std::u16string> values;
    ASSERT_EQ(RegEnumValueNames(key, values), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), static_cast<size_t>(3 * kWritesPerProcess + 6));
    for (const std::string role : {"alpha", "beta"}) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            const std::u16string name = Ascii(role + "-" + std::to_string(i));
            ASSERT_EQ(GetString(key, name), name + u"-data");
        }
        EXPECT_EQ(GetString(key, u"seen-by-" + Ascii(role)), u"initial");
    }
    // The value this thread had read before was changed by a child.
    const std::u16string last = GetString(key, u"changed-later");
    EXPECT_TRUE(last == u"by alpha" || last == u"by beta");
    std::vector<std::u16string> keys;
    ASSERT_EQ(RegEnumKeyNames(key, keys), ERROR_SUCCESS);
    EXPECT_EQ(keys.size(), static_cast<size_t>(2 * kWritesPerProcess / 10));
    RegCloseKey(key);
}

constexpr const char16_t* kRenewedKey = u"Software\\Kovra\\Renewed";

// Run only as a child of StoreTest.OpenedKeysFollowOtherProcesses: "renew"
// deletes the leaf and makes it again with a new value, "delete" deletes it.
TEST(RegistryChild, Renewer) {
    const std::string role = childprocess::Role();
    if (role.empty())
        GTEST_SKIP() << "runs only as a child process";
    HKEY parent = kNullKey;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRenewedKey, 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
    if (role != "create") {
        ASSERT_EQ(RegDeleteTree(parent, u"Leaf"), ERROR_SUCCESS);
    }
    if (role == "renew" || role == "create") {
        HKEY leaf = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(parent, u"Leaf\\Deeper", 0, KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
        ASSERT_EQ(SetString(leaf, u"v", u"renewed"), ERROR_SUCCESS);
        RegCloseKey(leaf);
    }
    RegCloseKey(parent);
}

// A key this process opened (and so remembers) that another process deletes
// or deletes and makes again is seen as it is now.
TEST(StoreTest, OpenedKeysFollowOtherProcesses) {
    ScopedKovraRoot root;
    HKEY deeper = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, std::u16string(kRenewedKey) + u"\\Leaf\\Deeper", 0,
                             KEY_ALL_ACCESS, &deeper),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(deeper, u"v", u"first"), ERROR_SUCCESS);
    const std::u16string path = std::u16string(kRenewedKey) + u"\\leaf\\deeper";
    const auto openedValue = [&](uint32_t& rc) {
        HKEY key = kNullKey;
        rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
        const std::u16string v = rc == ERROR_SUCCESS ? GetString(key, u"v") : u"<not opened>";
        RegCloseKey(key);
        return v;
    };
    uint32_t rc = 0;
    EXPECT_EQ(openedValue(rc), u"first");
    EXPECT_EQ(openedValue(rc), u"first");

    const pid_t renew = childprocess::Start("RegistryChild.Renewer", "renew");
    ASSERT_GT(renew, 0);
    ASSERT_EQ(childprocess::Wait(renew), 0);
    EXPECT_EQ(openedValue(rc), u"renewed");
    EXPECT_EQ(SetString(deeper, u"v", u"x"), ERROR_KEY_DELETED);

    const pid_t remove = childprocess::Start("RegistryChild.Renewer", "delete");
    ASSERT_GT(remove, 0);
    ASSERT_EQ(childprocess::Wait(remove), 0);
    EXPECT_EQ(openedValue(rc), u"<not opened>");
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    // The miss is remembered too, until another process makes the key.
    EXPECT_EQ(openedValue(rc), u"<not opened>");
    const uint64_t stamp = RegChangeStamp();
    EXPECT_NE(stamp, 0u);
    EXPECT_EQ(RegChangeStamp(), stamp);
    const pid_t again = childprocess::Start("RegistryChild.Renewer", "create");
    ASSERT_GT(again, 0);
    ASSERT_EQ(childprocess::Wait(again), 0);
    EXPECT_NE(RegChangeStamp(), stamp);
    EXPECT_EQ(openedValue(rc), u"renewed");
    RegCloseKey(deeper);
}

// Run only as a child of StoreTest.ANewThreadsConnectionKeepsTheOthersSafe:
// one write to the machine's store and one to the user's.
TEST(RegistryChild, LateWriter) {
    if (childprocess::Role().empty())
        GTEST_SKIP() << "runs only as a child process";
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(hive, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, u"v", Ascii(childprocess::Role())), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

// A thread's first call opens a connection of its own while this thread's
// connection has the stores open: that must leave this connection's hold on
// them intact, so that another process that writes and ends meanwhile does
// not empty the log under it (its reads then still see every write and
// never meet a damaged store).
TEST(StoreTest, ANewThreadsConnectionKeepsTheOthersSafe) {
    ScopedKovraRoot root;
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(hive, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, u"v", u"first"), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    for (const char* round : {"one", "two", "three"}) {
        SCOPED_TRACE(round);
        std::thread([] {
            HKEY key = kNullKey;
            EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Late", 0, KEY_READ, &key), ERROR_SUCCESS);
            RegCloseKey(key);
        }).join();
        const pid_t child = childprocess::Start("RegistryChild.LateWriter", round);
        ASSERT_GT(child, 0);
        ASSERT_EQ(childprocess::Wait(child), 0);
        for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            HKEY key = kNullKey;
            ASSERT_EQ(RegCreateKeyEx(hive, u"Software\\Late\\Own", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
            EXPECT_EQ(SetString(key, u"w", Ascii(round)), ERROR_SUCCESS);
            RegCloseKey(key);
            ASSERT_EQ(RegOpenKeyEx(hive, u"Software\\Late", 0, KEY_READ, &key), ERROR_SUCCESS);
            EXPECT_EQ(GetString(key, u"v"), Ascii(round));
            RegCloseKey(key);
        }
    }
}

// A thread that ends leaves its connection to the next thread: what that
// thread reads follows another process's writes and this thread's since, in
// the machine's store and in the user's, and a thread under another identity
// reaches its own user's store.
TEST(StoreTest, AConnectionLeftByAnEndedThreadFollowsLaterWrites) {
    ScopedKovraRoot root;
    const auto read = [](HKEY hive) {
        std::u16string text;
        std::thread([&] {
            HKEY key = kNullKey;
            EXPECT_EQ(RegOpenKeyEx(hive, u"Software\\Late", 0, KEY_READ, &key), ERROR_SUCCESS);
            text = GetString(key, u"v");
            RegCloseKey(key);
        }).join();
        return text;
    };
    const auto write = [](HKEY hive, std::u16string_view text) {
        HKEY key = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(hive, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, u"v", text), ERROR_SUCCESS);
        RegCloseKey(key);
    };
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        write(hive, u"first");
        EXPECT_EQ(read(hive), u"first");
    }
    const pid_t child = childprocess::Start("RegistryChild.LateWriter", "other");
    ASSERT_GT(child, 0);
    ASSERT_EQ(childprocess::Wait(child), 0);
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        EXPECT_EQ(read(hive), u"other");
        write(hive, u"mine");
        EXPECT_EQ(read(hive), u"mine");
    }
    // Another user's store: its own value, not the one this user's read.
    std::u16string theirs;
    std::thread([&] {
        ScopedThreadIdentity as(4242);
        HKEY key = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        theirs = GetString(key, u"v");
        RegCloseKey(key);
    }).join();
    EXPECT_EQ(theirs, u"<missing>");
    EXPECT_EQ(read(HKEY_CURRENT_USER), u"mine");
}

// A thread that ended before the user had a store of their own leaves its
// connection too: the next thread finds the store made since, and its keys,
// through the user's hive by name as well.
TEST(StoreTest, ALeftConnectionFindsAUserStoreMadeAfterItsThreadEnded) {
    ScopedKovraRoot root;
    const std::u16string hive = GetThreadUserSidString() + u"\\Software\\Late";
    const auto read = [](HKEY base, std::u16string_view path) {
        std::u16string text = u"<no key>";
        std::thread([&] {
            HKEY key = kNullKey;
            if (RegOpenKeyEx(base, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
                text = GetString(key, u"v");
                RegCloseKey(key);
            }
        }).join();
        return text;
    };
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"machine"), ERROR_SUCCESS);
    RegCloseKey(key);
    // No store of the user's yet: the thread reaches the machine's keys only.
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\Late"), u"machine");
    // This thread makes the user's store; the next thread reads it.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Late", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"user"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(read(HKEY_USERS, hive), u"user");
    EXPECT_EQ(read(HKEY_CURRENT_USER, u"Software\\Late"), u"user");
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\Late"), u"machine");
}

// A connection left by an ended thread keeps what that thread read: the next
// thread's reads still follow every write made since (a key created, a value
// changed, by another connection), and the keys of a user's hive found for
// one user never answer a thread under another identity.
TEST(StoreTest, ReadsKeptWithALeftConnectionFollowChangesAndIdentity) {
    ScopedKovraRoot root;
    HKEY mine = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_ALL_ACCESS, &mine), ERROR_SUCCESS);
    ASSERT_EQ(SetString(mine, u"v", u"first"), ERROR_SUCCESS);
    struct Seen {
        uint32_t kept = ERROR_SUCCESS;
        uint32_t mine = ERROR_SUCCESS;
        std::u16string value;
        std::vector<std::u16string> names;
    };
    const auto look = [] {
        Seen seen;
        std::thread([&] {
            HKEY key = kNullKey;
            seen.kept = RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kept", 0, KEY_READ, &key);
            if (seen.kept == ERROR_SUCCESS)
                RegCloseKey(key);
            seen.mine = RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &key);
            if (seen.mine == ERROR_SUCCESS) {
                seen.value = GetString(key, u"v");
                EXPECT_EQ(RegEnumValueNames(key, seen.names), ERROR_SUCCESS);
                RegCloseKey(key);
            }
        }).join();
        return seen;
    };
    Seen first = look();
    EXPECT_EQ(first.kept, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(first.value, u"first");
    EXPECT_EQ(first.names, std::vector<std::u16string>{u"v"});
    // Unchanged: the next thread reads the same.
    Seen again = look();
    EXPECT_EQ(again.kept, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(again.value, u"first");

    HKEY made = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kept", 0, KEY_ALL_ACCESS, &made), ERROR_SUCCESS);
    RegCloseKey(made);
    ASSERT_EQ(SetString(mine, u"v", u"second"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(mine, u"w", u"added"), ERROR_SUCCESS);
    Seen after = look();
    EXPECT_EQ(after.kept, ERROR_SUCCESS);
    EXPECT_EQ(after.value, u"second");
    EXPECT_EQ(after.names, (std::vector<std::u16string>{u"v", u"w"}));
    RegCloseKey(mine);

    // Another user's hive has no such key, whatever the user before found.
    uint32_t theirs = ERROR_SUCCESS;
    std::thread([&] {
        ScopedThreadIdentity as(4243);
        HKEY key = kNullKey;
        theirs = RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &key);
        if (theirs == ERROR_SUCCESS)
            RegCloseKey(key);
    }).join();
    EXPECT_EQ(theirs, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(look().value, u"second");
}

// Listed names are remembered like values: this thread's own value writes
// and other threads' (other connections') writes show in the next list.
TEST(StoreTest, ListedNamesFollowWrites) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\Lists", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"a", u"1"), ERROR_SUCCESS);
    const auto values = [&] {
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumValueNames(key, names), ERROR_SUCCESS);
        return names;
    };
    const auto subkeys = [&] {
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumKeyNames(key, names), ERROR_SUCCESS);
        return names;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(values(), Names{u"a"});
    EXPECT_EQ(subkeys(), Names{});
    ASSERT_EQ(SetString(key, u"b", u"2"), ERROR_SUCCESS);
    EXPECT_EQ(values(), (Names{u"a", u"b"}));
    ASSERT_EQ(RegDeleteValue(key, u"a"), ERROR_SUCCESS);
    EXPECT_EQ(values(), Names{u"b"});
    EXPECT_EQ(subkeys(), Names{});
    std::thread([&] {
        HKEY sub = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(key, u"child", 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
        ASSERT_EQ(SetString(key, u"c", u"3"), ERROR_SUCCESS);
    }).join();
    EXPECT_EQ(subkeys(), Names{u"child"});
    EXPECT_EQ(values(), (Names{u"b", u"c"}));
    RegCloseKey(key);
}

// The change stamp moves with this thread's own writes (even those that
// leave its value cache in place) and with its identity.
TEST(StoreTest, ChangeStampFollowsOwnWritesAndIdentity) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kovra\\Stamp", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"1"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"v"), u"1");
    const uint64_t before = RegChangeStamp();
    EXPECT_EQ(RegChangeStamp(), before);
    ASSERT_EQ(SetString(key, u"v", u"2"), ERROR_SUCCESS);
    const uint64_t written = RegChangeStamp();
    EXPECT_NE(written, before);
    EXPECT_EQ(GetString(key, u"v"), u"2");
    {
        ScopedThreadIdentity low(GetThreadUid(), true);
        EXPECT_NE(RegChangeStamp(), written);
    }
    EXPECT_NE(RegChangeStamp(), written);
    RegCloseKey(key);
}

// The thread's own-change count moves with each write of this thread (a
// stamp taken before it no longer stands for the thread's reads) and with a
// new store; not with reads, nor with another thread's writes, which move
// the stamp alone.
TEST(StoreTest, OwnChangeCountFollowsOnlyTheThreadsOwnChanges) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kovra\\Own", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"1"), ERROR_SUCCESS);
    const uint64_t count = RegThreadChangeCount();
    EXPECT_EQ(GetString(key, u"v"), u"1");
    EXPECT_EQ(RegThreadChangeCount(), count);

    const uint64_t stamp = RegChangeStamp();
    std::thread([&] { ASSERT_EQ(SetString(key, u"v", u"other"), ERROR_SUCCESS); }).join();
    EXPECT_EQ(RegThreadChangeCount(), count);
    EXPECT_NE(RegChangeStamp(), stamp);

    for (const char16_t* value : {u"2", u"3"}) {
        const uint64_t before = RegThreadChangeCount();
        ASSERT_EQ(SetString(key, u"v", value), ERROR_SUCCESS);
        EXPECT_NE(RegThreadChangeCount(), before);
    }
    const uint64_t written = RegThreadChangeCount();
    ASSERT_EQ(RegDeleteValue(key, u"v"), ERROR_SUCCESS);
    const uint64_t deleted = RegThreadChangeCount();
    EXPECT_NE(deleted, written);
    RegCloseKey(key);
    {
        ScopedKovraRoot another;
        EXPECT_NE(RegThreadChangeCount(), deleted);
    }
}

// A stamp asked again on a thread whose connection already holds its own
// store still moves with other threads' writes (machine and user keys),
// with another identity on the thread and back, and with a new store root.
TEST(StoreTest, RepeatedChangeStampSeesOtherWritersAndIdentities) {
    ScopedKovraRoot root;
    HKEY user = kNullKey, machine = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kovra\\Stamp", 0, KEY_ALL_ACCESS, &user),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\Stamp", 0, KEY_ALL_ACCESS, &machine),
              ERROR_SUCCESS);
    EXPECT_EQ(GetString(user, u"v"), u"<missing>");
    for (HKEY written : {user, machine}) {
        const uint64_t before = RegChangeStamp();
        ASSERT_NE(before, 0u);
        ASSERT_EQ(RegChangeStamp(), before);
        std::thread([&] { ASSERT_EQ(SetString(written, u"v", u"other"), ERROR_SUCCESS); }).join();
        const uint64_t after = RegChangeStamp();
        EXPECT_NE(after, before);
        EXPECT_EQ(RegChangeStamp(), after);
    }
    const uint64_t own = RegChangeStamp();
    uint64_t other = 0;
    {
        ScopedThreadIdentity someoneElse(GetThreadUid() + 1);
        other = RegChangeStamp();
        EXPECT_NE(other, own);
    }
    const uint64_t back = RegChangeStamp();
    EXPECT_NE(back, other);
    EXPECT_NE(back, own);
    EXPECT_EQ(RegChangeStamp(), back);
    RegCloseKey(user);
    RegCloseKey(machine);
    {
        ScopedKovraRoot another;
        EXPECT_NE(RegChangeStamp(), back);
    }
}

// Run only as a child of StoreTest.AnIdentityChangeIsSeenByTheNextKeyOpen:
// the process takes on another effective uid and says so, and back.
TEST(RegistryChild, IdentityChanger) {
    if (childprocess::Role().empty())
        GTEST_SKIP() << "runs only as a child process";
    constexpr uint32_t kOther = 65534;
    constexpr const char16_t* kPath = u"Software\\Kovra\\Whose";
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"root's"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_READ, &key), ERROR_SUCCESS);  // now a known key
    RegCloseKey(key);

    ASSERT_EQ(seteuid(kOther), 0);
    // Tokens are the kernel's answer, told or not.
    Token token;
    EXPECT_EQ(GetThreadToken(token), static_cast<uint32_t>(ERROR_NO_TOKEN));
    EXPECT_EQ(GetEffectiveToken().uid, kOther);
    // Nor do the administrator's powers over the machine's keys rest on the
    // uid kept from before.
    key = kNullKey;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\NotYours", 0, KEY_ALL_ACCESS, &key),
              static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RefreshProcessIdentity(), kOther);
    EXPECT_EQ(GetThreadUid(), kOther);
    EXPECT_EQ(GetThreadUserSidString(), GetUserSidString(kOther));
    EXPECT_FALSE(IsThreadAdministrator());
    // The current user's keys are another user's now: root's key is not
    // among them, however well this thread knew it.
    key = kNullKey;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key != kNullKey)
        RegCloseKey(key);
    // Nor does the machine part of the store take its writes.
    EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\NotYours", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);

    ASSERT_EQ(seteuid(0), 0);
    EXPECT_TRUE(IsThreadAdministrator());  // asks the kernel itself
    EXPECT_EQ(GetThreadUid(), 0u);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"v"), u"root's");
    RegCloseKey(key);
}

TEST(StoreTest, AnIdentityChangeIsSeenByTheNextKeyOpen) {
    if (geteuid() != 0)
        GTEST_SKIP() << "taking on another uid needs uid 0";
    ScopedKovraRoot root;
    const pid_t child = childprocess::Start("RegistryChild.IdentityChanger", "changer");
    ASSERT_GT(child, 0);
    EXPECT_EQ(childprocess::Wait(child), 0);
}

// Makes a store with some content and closes it, its log folded into the file.
void MakeStore() {
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\Damage", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const std::u16string filler(200, u'f');
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(SetString(key, Ascii("value" + std::to_string(i)), filler), ERROR_SUCCESS);
    RegCloseKey(key);
    ResetRegistryForTests();
}

struct Damage {
    const char* what;
    void (*damage)(const std::string& path);
    uint32_t expected;
};

void Garbage(const std::string& path) {
    std::string bytes(8192, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    WriteFile(path, bytes);
}

void DamagedPages(const std::string& path) {
    MakeStore();
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 6u * 4096);
    for (size_t i = 2 * 4096; i < 6 * 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteFile(path, bytes);
}

void Truncated(const std::string& path) {
    MakeStore();
    std::string bytes = ReadFile(path);
    bytes.resize(bytes.size() / 2);
    WriteFile(path, bytes);
}

void ForeignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST(StoreTest, DamagedFileIsReportedAndKept) {
    const std::vector<Damage> cases = {
        {"not a database", Garbage, ERROR_REGISTRY_CORRUPT},
        {"damaged pages", DamagedPages, ERROR_REGISTRY_CORRUPT},
        {"truncated", Truncated, ERROR_REGISTRY_CORRUPT},
        {"another program's database", ForeignDatabase, ERROR_BADDB},
    };
    for (const Damage& c : cases) {
        ScopedKovraRoot root;
        const std::string path = GetRegistryStorePath();
        c.damage(path);
        ResetRegistryForTests();
        const std::string before = ReadFile(path);

        HKEY key = kNullKey;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra", 0, KEY_ALL_ACCESS, &key), c.expected)
            << c.what;
        EXPECT_EQ(key, kNullKey);
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), c.expected) << c.what;
        EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, u"v", u"x"), c.expected) << c.what;
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumKeyNames(HKEY_LOCAL_MACHINE, names), c.expected) << c.what;
        EXPECT_EQ(ReadFile(path), before) << c.what << ": the damaged file must stay as it was";
    }
}

TEST(StoreTest, ReopensAfterReset) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Persist", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"v", u"kept"), ERROR_SUCCESS);
    ResetRegistryForTests();
    EXPECT_EQ(SetString(key, u"v", u"x"), ERROR_INVALID_HANDLE);  // handles don't survive a reset
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Persist", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"v"), u"kept");
    RegCloseKey(key);
}

}  // namespace

namespace {

// Run only as a child of StoreTest.FirstUseByManyProcessesAtOnce: the very
// first call on a store nobody has opened yet.
TEST(RegistryChild, FirstUse) {
    if (childprocess::Role().empty())
        GTEST_SKIP() << "runs only as a child process";
    HKEY key = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\First\\" + Ascii(childprocess::Role()), 0,
                             KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Many threads, then many processes, meet a new store on its first use: every
// one of them must find a sound store, none a foreign or busy one.
TEST(StoreTest, FirstUseByManyThreadsAtOnce) {
    for (int round = 0; round < 30; ++round) {
        ScopedKovraRoot root;
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        std::atomic<bool> go{false};
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load()) {
                }
                HKEY key = kNullKey;
                if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\First\\" + Ascii(std::to_string(t)), 0,
                                   KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                    ++failures;
                RegCloseKey(key);
            });
        }
        go.store(true);
        for (std::thread& th : threads) th.join();
        ASSERT_EQ(failures.load(), 0) << "round " << round;
    }
}

TEST(StoreTest, FirstUseByManyProcessesAtOnce) {
    for (int round = 0; round < 3; ++round) {
        ScopedKovraRoot root;
        std::vector<pid_t> children;
        for (int i = 0; i < 8; ++i) children.push_back(childprocess::Start("RegistryChild.FirstUse", std::to_string(i)));
        for (pid_t child : children) {
            ASSERT_GT(child, 0);
            EXPECT_EQ(childprocess::Wait(child), 0) << "round " << round;
        }
        std::vector<std::u16string> names;
        HKEY first = kNullKey;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\First", 0, KEY_READ, &first), ERROR_SUCCESS);
        ASSERT_EQ(RegEnumKeyNames(first, names), ERROR_SUCCESS);
        EXPECT_EQ(names.size(), 8u);
        RegCloseKey(first);
    }
}

}  // namespace

namespace {
constexpr const char16_t* kReadSetKey = u"Software\\Kovra\\ReadSet";
}  // namespace

// Run only as a child of StoreTest.RecordedReadsFollowEveryOtherWriter: sets
// "a" of the key to the role.
TEST(RegistryChild, ReadSetWriter) {
    const std::string role = childprocess::Role();
    if (role.empty())
        GTEST_SKIP() << "runs only as a child process";
    HKEY key = kNullKey;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kReadSetKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"a", Ascii(role)), ERROR_SUCCESS);
    RegCloseKey(key);
}

// What was read while a recorder lived holds through this thread's writes
// to other values, and through none to the values read (by name in any
// case, or by listing), nor through another thread's or process's write.
TEST(StoreTest, RecordedReadsFollowEveryOtherWriter) {
    ScopedKovraRoot root;
    HKEY key = kNullKey;
    HKEY other = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kReadSetKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, std::u16string(kReadSetKey) + u"\\Other", 0, KEY_ALL_ACCESS, &other),
              ERROR_SUCCESS);
    for (const char16_t* name : {u"a", u"b"})
        ASSERT_EQ(SetString(key, name, u"first"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(other, u"a", u"first"), ERROR_SUCCESS);
    // Reads "a" (and "missing", which is not there) of the key.
    const auto record = [&](RegReads& reads) {
        RegReadRecorder recorder(reads);
        const std::u16string a = GetString(key, u"a");
        EXPECT_EQ(GetString(key, u"missing"), u"<missing>");
        return a;
    };
    RegReads reads;
    EXPECT_EQ(record(reads), u"first");
    EXPECT_TRUE(RegReadsHold(reads));

    // This thread's writes: another value of the key, the same name in
    // another key, keep it; the value read (named in another case), or one
    // found missing, end it.
    struct Case {
        HKEY key;
        const char16_t* name;
        bool holds;
    };
    for (const Case& c : {Case{key, u"b", true}, Case{other, u"a", true}, Case{key, u"A", false},
                          Case{key, u"MISSING", false}}) {
        ASSERT_EQ(record(reads), GetString(key, u"a"));
        ASSERT_TRUE(RegReadsHold(reads));
        ASSERT_EQ(SetString(c.key, c.name, u"second"), ERROR_SUCCESS);
        EXPECT_EQ(RegReadsHold(reads), c.holds) << "write of " << std::string(c.name, c.name + 1);
        ASSERT_EQ(RegDeleteValue(key, u"missing"), c.name == std::u16string(u"MISSING") ? ERROR_SUCCESS
                                                                                        : ERROR_FILE_NOT_FOUND);
    }

    // A listing of the key's values counts every one of them.
    {
        RegReadRecorder recorder(reads);
        std::vector<std::u16string> names;
        ASSERT_EQ(RegEnumValueNames(key, names), ERROR_SUCCESS);
    }
    ASSERT_TRUE(RegReadsHold(reads));
    ASSERT_EQ(SetString(key, u"b", u"third"), ERROR_SUCCESS);
    EXPECT_FALSE(RegReadsHold(reads));

    // Another thread's write of a value never read here.
    EXPECT_EQ(record(reads), u"second");
    ASSERT_TRUE(RegReadsHold(reads));
    std::thread([&] { EXPECT_EQ(SetString(other, u"z", u"thread"), ERROR_SUCCESS); }).join();
    EXPECT_FALSE(RegReadsHold(reads));

    // Another process's write of the value read: the next read shows it.
    EXPECT_EQ(record(reads), u"second");
    ASSERT_TRUE(RegReadsHold(reads));
    const pid_t writer = childprocess::Start("RegistryChild.ReadSetWriter", "child");
    ASSERT_GT(writer, 0);
    ASSERT_EQ(childprocess::Wait(writer), 0);
    EXPECT_FALSE(RegReadsHold(reads));
    EXPECT_EQ(record(reads), u"child");
    EXPECT_TRUE(RegReadsHold(reads));

    // A key made since ends it too.
    HKEY made = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(key, u"Made", 0, KEY_ALL_ACCESS, &made), ERROR_SUCCESS);
    EXPECT_FALSE(RegReadsHold(reads));
    RegCloseKey(made);
    RegCloseKey(other);
    RegCloseKey(key);
}
