#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "platform/win/UserNames.h"

using namespace plat;

namespace {

// An account database the test edits: names by uid, the count of lookups,
// and a file standing for /etc/passwd.
struct Accounts {
    std::map<uint32_t, std::u16string> names;
    int lookups = 0;
    std::string file;

    std::u16string Lookup(uint32_t uid) {
        ++lookups;
        const auto it = names.find(uid);
        return it != names.end() ? it->second : u"unknown";
    }
    void WriteFile(const std::string& text) const { std::ofstream(file, std::ios::trunc) << text; }
};

uint32_t SetValue(std::u16string_view text) {
    HKEY key = kNullKey;
    uint32_t rc = RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kovra\\Names", 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    const std::vector<uint8_t> data = RegEncodeString(text);
    rc = RegSetValueEx(key, u"v", REG_SZ, data.data(), static_cast<uint32_t>(data.size()));
    RegCloseKey(key);
    return rc;
}

class KeptUserNames : public ::testing::Test {
protected:
    void SetUp() override {
        accounts.file = root.Path() + "/passwd";
        accounts.names = {{1000, u"alice"}, {1001, u"bob"}};
        accounts.WriteFile("alice:x:1000\nbob:x:1001\n");
        ASSERT_EQ(SetValue(u"start"), ERROR_SUCCESS);  // the store is open: the stamp is watched
        ASSERT_NE(RegChangeStamp(), 0u);
    }

    ScopedKovraRoot root;
    Accounts accounts;
};

// While nothing moved, the answer is kept; each of the watched things, when
// it moves, makes the next call ask again and see the new name.
TEST_F(KeptUserNames, ChangedAnswerIsSeen) {
    ScopedUserNameSourceForTesting source([this](uint32_t uid) { return accounts.Lookup(uid); }, accounts.file);
    // The stamp moves on its own once a second: a round it moved in is run
    // again. Gives the names the round saw and the lookups it made.
    const auto underOneStamp = [this](std::initializer_list<uint32_t> uids) {
        std::vector<std::u16string> seen;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const uint64_t stamp = RegChangeStamp();
            accounts.lookups = 0;
            seen.clear();
            for (uint32_t uid : uids)
                seen.push_back(KeptUserNameOfUid(uid));
            if (RegChangeStamp() == stamp)
                break;
        }
        return std::make_pair(seen, accounts.lookups);
    };
    using Seen = std::vector<std::u16string>;
    EXPECT_EQ(underOneStamp({1000, 1000, 1000}), std::make_pair(Seen{u"alice", u"alice", u"alice"}, 1));
    // Another uid is its own question, and the first is asked again after it.
    EXPECT_EQ(underOneStamp({1001, 1000}), std::make_pair(Seen{u"bob", u"alice"}, 2));

    // The account file rewritten: the rename is seen at once.
    accounts.names[1000] = u"alicia";
    accounts.WriteFile("alicia:x:1000\nbob:x:1001\n");
    EXPECT_EQ(KeptUserNameOfUid(1000), u"alicia");

    // A rename in a source no file shows: seen once another thread (or
    // process) writes to the registry (and within a second anyway).
    accounts.names[1000] = u"al";
    const uint64_t stamp = RegChangeStamp();
    std::thread([] { EXPECT_EQ(SetValue(u"moved"), ERROR_SUCCESS); }).join();
    ASSERT_NE(RegChangeStamp(), stamp);
    EXPECT_EQ(KeptUserNameOfUid(1000), u"al");

    // The account file gone is a change too.
    accounts.names[1000] = u"gone";
    std::remove(accounts.file.c_str());
    EXPECT_EQ(KeptUserNameOfUid(1000), u"gone");
}

// Within a check scope the account file is examined at the first call only:
// a rename in it during the scope is seen once the outermost scope ends;
// another uid is still its own question.
TEST_F(KeptUserNames, CheckScopeExaminesTheAccountFileOnce) {
    ScopedUserNameSourceForTesting source([this](uint32_t uid) { return accounts.Lookup(uid); }, accounts.file);
    bool checked = false;
    // The stamp moves on its own once a second: a round it moved in is run again.
    for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
        accounts.names[1000] = u"alice";
        accounts.WriteFile("alice:x:1000\nbob:x:1001\n");
        const UserNameCheckScope scope;
        const uint64_t stamp = RegChangeStamp();
        const std::u16string first = KeptUserNameOfUid(1000);
        accounts.names[1000] = u"alicia";
        accounts.WriteFile("alicia:x:1000\nbob:x:1001\n");
        std::u16string during;
        {
            const UserNameCheckScope nested;
            during = KeptUserNameOfUid(1000);
        }
        const std::u16string afterNested = KeptUserNameOfUid(1000);
        const std::u16string other = KeptUserNameOfUid(1001);
        if (RegChangeStamp() != stamp)
            continue;
        EXPECT_EQ(first, u"alice");
        EXPECT_EQ(during, u"alice");
        EXPECT_EQ(afterNested, u"alice");
        EXPECT_EQ(other, u"bob");
        checked = true;
    }
    ASSERT_TRUE(checked);
    EXPECT_EQ(KeptUserNameOfUid(1000), u"alicia");
}

// The system's database: the kept answer is what the direct lookup says.
TEST(KeptUserNamesSystem, AgreesWithTheDatabase) {
    ScopedKovraRoot root;
    ASSERT_EQ(SetValue(u"start"), ERROR_SUCCESS);
    const uint32_t self = GetThreadUid();
    EXPECT_EQ(KeptUserNameOfUid(self), GetUserNameOfUid(self));
    EXPECT_EQ(KeptUserNameOfUid(self), GetUserNameOfUid(self));
    EXPECT_EQ(KeptUserNameOfUid(4000000000u), u"user4000000000");
}

}  // namespace
