/*
 * Exercises the registry calls end to end against a store on disk, and the value codecs on raw
 * bytes alone. The store tests share a fixture whose root object is built anew for each test; they
 * create keys through small helpers, change them by one handle, path, thread or user, and read
 * them back by another. Identity is a property of the calling thread: tests switch it with scoped
 * objects or an impersonate and revert pair, and the same HKEY_CURRENT_USER path then leads to
 * another hive. Many checks repeat a read, because a second answer may come from the thread's
 * memory instead of the store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

// Two different non-zero users, so neither gets the rights of uid 0 and each has a hive of its
// own. Tests that need one user to be kept out of another's keys use both.
constexpr uint32_t kOtherUid = 4242;
constexpr uint32_t kThirdUid = 4343;

// GoogleTest builds a new fixture object for each TEST_F, so root is set up before the test body
// and torn down after it. The helpers are static, which lets lambdas without captures and code on
// other threads call them.
class RegistryTest : public ::testing::Test {
protected:
    ScopedKovraRoot root;

    // Opens the key if it exists already, and otherwise makes it with any missing parents. A
    // failure is recorded but does not stop the test, since ASSERT macros can't be used in a
    // function that returns a value. The caller has to close the handle.
    static HKEY Create(HKEY parent, std::u16string_view path, uint32_t access = KEY_ALL_ACCESS) {
        HKEY key = kNullKey;
        EXPECT_EQ(RegCreateKeyEx(parent, path, 0, access, &key), ERROR_SUCCESS);
        return key;
    }
    // RegEncodeString adds the terminator, so the stored size is two bytes per UTF-16 unit plus
    // two. The result code is handed back unchecked because several tests expect a refusal here.
    static uint32_t SetString(HKEY key, std::u16string_view name, std::u16string_view text) {
        const std::vector<uint8_t> data = RegEncodeString(text);
        return RegSetValueEx(key, name, REG_SZ, data.data(), static_cast<uint32_t>(data.size()));
    }
    // Any failure becomes the marker text, not only an absent value, so a closed handle or a
    // denied read would look the same. Tests that care about the reason call the registry
    // directly. The stored type is read but not compared.
    static std::u16string GetString(HKEY key, std::u16string_view name) {
        std::vector<uint8_t> data;
        uint32_t type = 0;
        if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS)
            return u"<missing>";
        return RegDecodeString(data.data(), data.size());
    }
    // Returns the names in the order the store enumerates them, without sorting, so callers can
    // check the order as well as the content.
    static std::vector<std::u16string> Keys(HKEY key) {
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumKeyNames(key, names), ERROR_SUCCESS);
        return names;
    }
    static std::vector<std::u16string> Values(HKEY key) {
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumValueNames(key, names), ERROR_SUCCESS);
        return names;
    }
};

using Names = std::vector<std::u16string>;

// Widens byte by byte, which is right only for ASCII text. It is used here for decimal numbers
// from std::to_string.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Three handles to one key, each reached by a different spelling, must share their values, while
// enumeration goes on showing the spelling used when the name was first made.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirCase) {
    HKEY a = Create(HKEY_CURRENT_USER, u"Software\\Kovra\\MixedCase");
    HKEY b = kNullKey;
    // The single backslash at the end of the path is accepted and does not name a further, empty
    // key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"SOFTWARE\\kovra\\mIXEDcASE\\", 0, KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    HKEY c = Create(HKEY_CURRENT_USER, u"software\\KOVRA\\mixedcase");  // opens the same key

    EXPECT_EQ(SetString(a, u"ValueName", u"one"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(b, u"VALUENAME"), u"one");
    EXPECT_EQ(SetString(c, u"valuename", u"two"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(a, u"ValueName"), u"two");
    EXPECT_EQ(Values(a), Names{u"ValueName"});  // one value, first spelling kept

    // Beyond ASCII: Latin-1, Greek and Cyrillic letters fold too.
    HKEY d = Create(a, u"\u00c4rger-\u03a3-\u0416");
    // Each letter that has a case is the lower-case form of the one used to create the key, so
    // this open succeeds only if folding works outside ASCII.
    HKEY e = kNullKey;
    EXPECT_EQ(RegOpenKeyEx(a, u"\u00e4rger-\u03c3-\u0436", 0, KEY_READ, &e), ERROR_SUCCESS);

    HKEY kovra = kNullKey;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\kovra", 0, KEY_READ, &kovra), ERROR_SUCCESS);
    // One entry shows that creating the key again in another spelling neither added a second key
    // nor changed the stored name.
    EXPECT_EQ(Keys(kovra), Names{u"MixedCase"});
    EXPECT_EQ(Keys(a), Names{u"\u00c4rger-\u03a3-\u0416"});
    for (HKEY k : {a, b, c, d, e, kovra})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

// Writes one value of each kind, drops the store connection and compares type and bytes exactly.
// Data must come back unaltered even where a decoder would read less of it.
TEST_F(RegistryTest, ValuesKeepTypeAndPlatformBytes) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Types");
    struct Case {
        const char16_t* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    // Text is laid out as little-endian UTF-16, so 'a', 0 is one unit. The multi entry holds "x"
    // and "yz", each ended by a zero unit, and one more zero unit ends the list. The empty name
    // stands for the key's default value.
    const std::vector<Case> cases = {
        {u"sz", REG_SZ, {'a', 0, 'b', 0, 'c', 0, 0, 0}},
        {u"expand", REG_EXPAND_SZ, RegEncodeString(u"%TEMP%\\x")},
        {u"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x00}},
        {u"empty", REG_BINARY, {}},
        {u"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {u"multi", REG_MULTI_SZ, {'x', 0, 0, 0, 'y', 0, 'z', 0, 0, 0, 0, 0}},
        {u"gap", REG_MULTI_SZ, {'x', 0, 0, 0, 0, 0, 'y', 0, 0, 0, 0, 0}},
        {u"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"", REG_SZ, RegEncodeString(u"default value")},
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueEx(key, c.name, c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                  ERROR_SUCCESS)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    ResetRegistryForTests();  // read back through a fresh store connection
    key = kNullKey;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Types", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        // Both outputs start with contents that no case expects, so a query that succeeds without
        // filling them fails the comparison. For the zero-length value the vector has to be
        // emptied, not left alone.
        uint32_t type = 99;
        std::vector<uint8_t> data{0xEE};
        ASSERT_EQ(RegQueryValue(key, c.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.bytes);
    }
    std::vector<uint8_t> data;
    // The type pointer may be null when the caller wants only the data.
    EXPECT_EQ(RegQueryValue(key, u"dword", nullptr, &data), ERROR_SUCCESS);
    uint32_t dword = 0;
    EXPECT_TRUE(RegDecodeDword(data.data(), data.size(), dword));
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678.
    EXPECT_EQ(dword, 0x12345678u);
    EXPECT_EQ(RegQueryValue(key, u"multi", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(RegDecodeMultiString(data.data(), data.size()), (Names{u"x", u"yz"}));
    EXPECT_EQ(RegQueryValue(key, u"gap", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(RegDecodeMultiString(data.data(), data.size()), Names{u"x"});  // an empty string ends the list
    EXPECT_EQ(RegQueryValue(key, u"absent", nullptr, &data), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// Covers the two-step way of reading: ask for the size with a null buffer, then read into a buffer
// of that size. The size argument goes in as the capacity and comes out as the number of bytes the
// value has.
TEST_F(RegistryTest, QueryValueExBufferProtocol) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Buffer");
    // Five letters and the terminator make six units of two bytes each.
    ASSERT_EQ(SetString(key, u"text", u"hello"), ERROR_SUCCESS);  // 12 bytes
    uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"text", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(type, REG_SZ);
    uint8_t small[4] = {};
    // size has to be set again before each call, because the call before overwrote it with the
    // value's size.
    size = sizeof(small);
    // Four bytes can't hold twelve, so the call fails but still reports the full size, which lets
    // the caller allocate and try again.
    EXPECT_EQ(RegQueryValueEx(key, u"text", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    uint8_t exact[12] = {};
    size = sizeof(exact);
    EXPECT_EQ(RegQueryValueEx(key, u"text", nullptr, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegDecodeString(exact, size), u"hello");
    // A buffer without a size pointer is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueEx(key, u"text", nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, u"nothing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// Subkeys and values follow different orders: subkeys are sorted by name without regard to case,
// values stay in the order they were first set. Callers that enumerate by index depend on both.
TEST_F(RegistryTest, EnumerationOrderAndInfo) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Order");
    // The names are created out of order and in mixed case. A plain comparison of code units would
    // put "B2" before "a1" and "b", which the expected list rules out.
    for (const char16_t* name : {u"b", u"A", u"c", u"B2", u"a1"})
        RegCloseKey(Create(key, name));
    EXPECT_EQ(Keys(key), (Names{u"A", u"a1", u"b", u"B2", u"c"}));
    std::u16string name;
    // Indexes count from zero through the sorted list A, a1, b, B2, c, so 3 is "B2" and 5 is the
    // first index past the end.
    EXPECT_EQ(RegEnumKeyEx(key, 3, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"B2");
    EXPECT_EQ(RegEnumKeyEx(key, 5, &name), ERROR_NO_MORE_ITEMS);

    for (const char16_t* v : {u"zeta", u"alpha", u"Mid"})
        SetString(key, v, v);
    SetString(key, u"ALPHA", u"again");  // overwriting keeps the place
    EXPECT_EQ(Values(key), (Names{u"zeta", u"alpha", u"Mid"}));
    // Deleting gives up the value's place. Setting it again therefore appends it, and it takes the
    // new spelling "Zeta" because no older one is left.
    EXPECT_EQ(RegDeleteValue(key, u"zeta"), ERROR_SUCCESS);
    SetString(key, u"Zeta", u"back");  // a value set anew goes last
    EXPECT_EQ(Values(key), (Names{u"alpha", u"Mid", u"Zeta"}));

    uint32_t type = 0;
    std::vector<uint8_t> data;
    // Index 0 is now "alpha": it moved up when "zeta" went, and still has its first spelling
    // although it was overwritten under the name "ALPHA".
    EXPECT_EQ(RegEnumValue(key, 0, &name, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(name, u"alpha");
    EXPECT_EQ(RegDecodeString(data.data(), data.size()), u"again");
    EXPECT_EQ(RegEnumValue(key, 3, &name, &type, &data), ERROR_NO_MORE_ITEMS);

    RegKeyInfo info;
    // Lengths are in characters without a terminator: 2 for "a1" or "B2", 5 for "alpha". Data
    // sizes are in bytes with the terminator, so "again" gives (5 + 1) * 2 = 12, more than "Mid"
    // with 8 or "back" with 10.
    ASSERT_EQ(RegQueryInfoKey(key, info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 5u);
    EXPECT_EQ(info.maxSubKeyLength, 2u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLength, 5u);
    EXPECT_EQ(info.maxValueDataSize, 12u);  // "again" with terminator
    // The time counts steps of 100 ns since 1601, as a Windows FILETIME does, so a Unix time
    // stored without conversion would fall below this limit.
    EXPECT_GT(info.lastWriteTime, 116444736000000000ull);  // after 1970
    RegCloseKey(key);
}

// A plain delete takes one key without subkeys, so a branch has to be removed from the bottom up.
// The refusal must leave the child in place, which the next delete proves by succeeding.
TEST_F(RegistryTest, DeleteKeyIsRefusedWhileItHasSubkeys) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Del\\Parent\\Child");
    RegCloseKey(key);
    HKEY del = Create(HKEY_CURRENT_USER, u"Software\\Del");
    EXPECT_EQ(RegDeleteKey(del, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(del, u"Parent\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(del, u"Parent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(del, u"Parent"), ERROR_SUCCESS);
    EXPECT_TRUE(Keys(del).empty());

    // Roots of hives stay.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
    // A user's hive shows up below HKEY_USERS under the user's SID string. The delete that takes
    // whole trees must refuse it too, not only the one for single keys.
    EXPECT_EQ(RegDeleteTree(HKEY_USERS, GetThreadUserSidString()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_USERS, u".DEFAULT"), ERROR_ACCESS_DENIED);
    RegCloseKey(del);
}

// Checks both forms of the tree delete, and what becomes of a handle that was open inside the
// deleted branch.
TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow) {
    HKEY top = Create(HKEY_CURRENT_USER, u"Software\\Tree");
    SetString(top, u"keep", u"top value");
    // The parents Sub and Sub\A are not created on their own; they come into being as part of the
    // longer paths.
    for (const char16_t* path : {u"Sub\\A\\Deep", u"Sub\\B", u"Other"}) {
        HKEY k = Create(top, path);
        SetString(k, u"v", path);
        RegCloseKey(k);
    }
    HKEY deep = kNullKey;
    // Opened before the delete on purpose, so that it outlives its key.
    ASSERT_EQ(RegOpenKeyEx(top, u"Sub\\A\\Deep", 0, KEY_ALL_ACCESS, &deep), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteTree(top, u"Sub"), ERROR_SUCCESS);
    EXPECT_EQ(Keys(top), Names{u"Other"});
    HKEY gone = kNullKey;
    EXPECT_EQ(RegOpenKeyEx(top, u"Sub\\B", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(top, u"Sub"), ERROR_FILE_NOT_FOUND);

    // A handle to a deleted key says so, for reads, writes and new subkeys.
    uint32_t size = 0;
    // The answer differs from ERROR_FILE_NOT_FOUND, so a caller can tell a key that is gone from a
    // value that is absent.
    EXPECT_EQ(RegQueryValueEx(deep, u"v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetString(deep, u"v", u"x"), ERROR_KEY_DELETED);
    HKEY child = kNullKey;
    EXPECT_EQ(RegCreateKeyEx(deep, u"New", 0, KEY_ALL_ACCESS, &child), ERROR_KEY_DELETED);
    // The handle is still a valid one and has to be closed like any other, although its key no
    // longer exists.
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);

    // With no sub-key, the key's contents go and the key stays.
    EXPECT_EQ(RegDeleteTree(top, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(Keys(top).empty());
    EXPECT_TRUE(Values(top).empty());
    // A write through the same handle proves that the key itself survived and the handle did not
    // go stale.
    EXPECT_EQ(SetString(top, u"again", u"fine"), ERROR_SUCCESS);
    RegCloseKey(top);
}

// A rename keeps the value's data and place, and for keys everything below them. The new name must
// not collide with a different entry, and names are compared without regard to case.
TEST_F(RegistryTest, RenameValueAndKey) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Rename");
    SetString(key, u"first", u"1");
    SetString(key, u"second", u"2");
    SetString(key, u"third", u"3");
    EXPECT_EQ(RegRenameValue(key, u"SECOND", u"Renamed"), ERROR_SUCCESS);
    EXPECT_EQ(Values(key), (Names{u"first", u"Renamed", u"third"}));  // keeps its place
    EXPECT_EQ(GetString(key, u"renamed"), u"2");
    EXPECT_EQ(GetString(key, u"second"), u"<missing>");
    EXPECT_EQ(RegRenameValue(key, u"missing", u"x"), ERROR_FILE_NOT_FOUND);
    // "THIRD" collides with the existing "third". In the next call the only match for "FIRST" is
    // the value being renamed, which is no collision.
    EXPECT_EQ(RegRenameValue(key, u"first", u"THIRD"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(RegRenameValue(key, u"first", u"FIRST"), ERROR_SUCCESS);  // a change of case only
    EXPECT_EQ(Values(key), (Names{u"FIRST", u"Renamed", u"third"}));

    // This handle stays open across the rename of its parent, to show that it is tied to the key
    // and not to the path it was opened by.
    HKEY sub = Create(key, u"Old\\Inner");
    SetString(sub, u"v", u"inner");
    RegCloseKey(Create(key, u"Taken"));
    EXPECT_EQ(RegRenameKey(key, u"Old", u"taken"), ERROR_ALREADY_EXISTS);
    // The new name is a single name, not a path, so a rename can't move a key to another parent.
    EXPECT_EQ(RegRenameKey(key, u"Old", u"a\\b"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegRenameKey(key, u"Old", u"New"), ERROR_SUCCESS);
    EXPECT_EQ(Keys(key), (Names{u"New", u"Taken"}));
    EXPECT_EQ(GetString(sub, u"v"), u"inner");  // open handles follow the key
    HKEY moved = kNullKey;
    ASSERT_EQ(RegOpenKeyEx(key, u"new\\inner", 0, KEY_READ, &moved), ERROR_SUCCESS);
    std::u16string path;
    ASSERT_EQ(RegGetKeyPath(moved, path), ERROR_SUCCESS);
    // The path is built from the stored names, not from the spelling used to open the key.
    // HKEY_CURRENT_USER is resolved to the user's hive below HKEY_USERS.
    EXPECT_EQ(path, u"HKEY_USERS\\" + GetThreadUserSidString() + u"\\Software\\Rename\\New\\Inner");
    for (HKEY k : {key, sub, moved})
        RegCloseKey(k);
}

// Fixes which error each kind of bad input gives. Malformed paths have a code of their own, apart
// from names that are too long and from missing pointers.
TEST_F(RegistryTest, BadArgumentsAndHandles) {
    struct Case {
        const char16_t* path;
        uint32_t expected;
    };
    // The cases keep only pointers into these two strings, so the strings must outlive the table.
    // One name is exactly at the limit and the other a single character over it.
    const std::u16string longName(kMaxKeyNameLength + 1, u'x');
    const std::u16string longestName(kMaxKeyNameLength, u'y');
    const std::vector<Case> cases = {
        {u"\\Software", ERROR_BAD_PATHNAME},
        {u"Software\\\\Kovra", ERROR_BAD_PATHNAME},
        {longName.c_str(), ERROR_INVALID_PARAMETER},
        {longestName.c_str(), ERROR_SUCCESS},
        {u"Software\\Trailing\\", ERROR_SUCCESS},
    };
    // Along with the code, the output handle is checked: it is null exactly when the call failed.
    // The close at the end ignores its result, since the handle is null in the failing cases.
    for (const Case& c : cases) {
        HKEY key = kNullKey;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, c.path, 0, KEY_ALL_ACCESS, &key), c.expected);
        EXPECT_EQ(key == kNullKey, c.expected != ERROR_SUCCESS);
        RegCloseKey(key);
    }
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Handles");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is recognized as such, so a second close and a later write both report it
    // instead of reaching some key.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(key, u"v", u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(kNullKey, u"v", u"x"), ERROR_INVALID_HANDLE);
    // Closing a predefined handle succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    uint8_t byte = 0;
    key = Create(HKEY_CURRENT_USER, u"Software\\Handles");
    // Null data is an error only together with a size other than zero; zero-length values are
    // allowed.
    EXPECT_EQ(RegSetValueEx(key, u"v", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, std::u16string(kMaxValueNameLength + 1, u'n'), REG_BINARY, &byte, 1),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// Who may do what, as the callers rely on it.
TEST_F(RegistryTest, AccessRules) {
    if (GetThreadUid() != 0) {
        // Acting for uid 0 is the stand-in's own notion; it works for anyone.
        ImpersonateUid(0);
    }
    // Creating the deepest key first makes its parents as well, so the next line opens a key that
    // exists already.
    HKEY low = Create(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\PrinterDriver\\V5.0\\Low");
    HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\PrinterDriver\\V5.0");
    SetString(machine, u"Setting", u"machine");
    // Opens just this one key to all users. The keys above it stay writable by uid 0 alone, which
    // the table relies on.
    ASSERT_EQ(RegSetKeyWritableByEveryone(low, true), ERROR_SUCCESS);
    // From here on the thread is the test's own user again. The handles opened as uid 0 stay open
    // and are used further down.
    RevertThreadIdentity();

    const std::u16string otherSid = GetUserSidString(kOtherUid);
    struct Case {
        const char* what;
        uint32_t uid;
        bool lowIntegrity;
        HKEY root;
        std::u16string path;
        uint32_t access;
        bool create;
        uint32_t expected;
    };
    // The order matters, since the cases run against one store and build on each other. "user
    // writes own hive" makes Software\Mine, and "user writes below the opened-up key" makes the
    // Printer key that later cases try to read, to add to and to open again.
    const std::vector<Case> cases = {
        {"user reads machine key", kOtherUid, false, HKEY_LOCAL_MACHINE, u"Software\\Kovra", KEY_READ, false,
         ERROR_SUCCESS},
        {"user can't open machine key for writing", kOtherUid, false, HKEY_LOCAL_MACHINE, u"Software\\Kovra",
         KEY_WRITE, false, ERROR_ACCESS_DENIED},
        {"user can't create machine keys", kOtherUid, false, HKEY_LOCAL_MACHINE, u"Software\\New", KEY_READ, true,
         ERROR_ACCESS_DENIED},
        {"user opens machine key as it exists, read access", kOtherUid, false, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra", KEY_READ, true, ERROR_SUCCESS},
        {"user writes own hive", kOtherUid, false, HKEY_CURRENT_USER, u"Software\\Mine", KEY_ALL_ACCESS, true,
         ERROR_SUCCESS},
        {"user writes below the opened-up key", kOtherUid, false, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + otherSid + u"\\Printer", KEY_ALL_ACCESS, true,
         ERROR_SUCCESS},
        {"other user can't read a user's hive", kThirdUid, false, HKEY_USERS, otherSid + u"\\Software", KEY_READ,
         false, ERROR_ACCESS_DENIED},
        {"low integrity can't write own hive", kOtherUid, true, HKEY_CURRENT_USER, u"Software", KEY_WRITE, true,
         ERROR_ACCESS_DENIED},
        {"low integrity reads own hive", kOtherUid, true, HKEY_CURRENT_USER, u"Software", KEY_READ, true,
         ERROR_SUCCESS},
        {"low integrity writes the opened-up key", kOtherUid, true, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + otherSid + u"\\Printer\\Cache", KEY_ALL_ACCESS, true,
         ERROR_SUCCESS},
        {"administrator reads a user's hive", 0, false, HKEY_USERS, otherSid + u"\\Software", KEY_ALL_ACCESS, false,
         ERROR_SUCCESS},
        // A key made below the shared key belongs to its maker.
        {"another user can't read a user's key below the shared key", kThirdUid, false, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + otherSid + u"\\Printer", KEY_READ, false,
         ERROR_ACCESS_DENIED},
        {"another user can't plant keys in it", kThirdUid, true, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + otherSid + u"\\Printer\\Planted", KEY_ALL_ACCESS, true,
         ERROR_ACCESS_DENIED},
        {"another user makes a key of its own there", kThirdUid, true, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + GetUserSidString(kThirdUid) + u"\\Printer",
         KEY_ALL_ACCESS, true, ERROR_SUCCESS},
        // A key below the shared key named for a user is made by that user
        // or uid 0 only.
        {"a user can't make another user's key below the shared key", kThirdUid, false, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + GetUserSidString(5555), KEY_ALL_ACCESS, true,
         ERROR_ACCESS_DENIED},
        {"uid 0 makes a user's key below the shared key", 0, false, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + GetUserSidString(5555), KEY_ALL_ACCESS, true,
         ERROR_SUCCESS},
        {"the maker's low-integrity threads read it", kOtherUid, true, HKEY_LOCAL_MACHINE,
         u"Software\\Kovra\\PrinterDriver\\V5.0\\Low\\" + otherSid + u"\\Printer", KEY_ALL_ACCESS, false,
         ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the identity is gone before the next case sets its
        // own.
        ScopedThreadIdentity as(c.uid, c.lowIntegrity);
        HKEY key = kNullKey;
        // Creating a key that exists is an open and needs only the rights asked for. That is why a
        // plain user succeeds with create and KEY_READ on the machine's Software\Kovra, but not on
        // Software\New.
        const uint32_t rc = c.create ? RegCreateKeyEx(c.root, c.path, 0, c.access, &key)
                                     : RegOpenKeyEx(c.root, c.path, 0, c.access, &key);
        EXPECT_EQ(rc, c.expected) << c.what;
        // An open that succeeds is not enough: where the case asked for the right to set values,
        // the handle must really let the thread write.
        if (rc == ERROR_SUCCESS && (c.access & KEY_SET_VALUE)) {
            EXPECT_EQ(SetString(key, u"v", u"written"), ERROR_SUCCESS) << c.what;
        }
        RegCloseKey(key);
    }

    {
        ScopedThreadIdentity as(kOtherUid);
        // A read-only handle refuses every change.
        HKEY readOnly = kNullKey;
        // The key and its value "written" were left by the table's case for the user's own hive.
        // This user could open it for writing, so the refusals below come from the rights of the
        // handle.
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
        EXPECT_EQ(SetString(readOnly, u"v", u"x"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteValue(readOnly, u"v"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteTree(readOnly, nullptr), ERROR_ACCESS_DENIED);
        HKEY child = kNullKey;
        EXPECT_EQ(RegCreateKeyEx(readOnly, u"Child", 0, KEY_READ, &child), ERROR_ACCESS_DENIED);
        // Also shows that the refused write, value delete and tree delete changed nothing.
        EXPECT_EQ(GetString(readOnly, u"v"), u"written");
        RegCloseKey(readOnly);

        // Predefined machine handles carry only what the user may do there.
        EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, u"v", u"x"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, u"Software\\Kovra"), ERROR_ACCESS_DENIED);
        // Only an owner of the key may open or close it up.
        HKEY lowAsUser = kNullKey;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\PrinterDriver\\V5.0\\Low", 0, KEY_ALL_ACCESS,
                               &lowAsUser),
                  ERROR_SUCCESS);
        // Full access was granted on the open, but that covers the contents only. Changing who may
        // write is tied to owning the key, and this one was made by uid 0.
        EXPECT_EQ(RegSetKeyWritableByEveryone(lowAsUser, false), ERROR_ACCESS_DENIED);
        RegCloseKey(lowAsUser);
        HKEY mine = kNullKey;
        // The user's own hive can also be opened by SID below HKEY_USERS, and HKEY_CURRENT_USER
        // reports that same path.
        ASSERT_EQ(RegOpenKeyEx(HKEY_USERS, otherSid, 0, KEY_READ, &mine), ERROR_SUCCESS);
        std::u16string path;
        EXPECT_EQ(RegGetKeyPath(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
        EXPECT_EQ(path, u"HKEY_USERS\\" + otherSid);
        RegCloseKey(mine);
    }
    {
        // Opening the shared key up again leaves every user's own key alone.
        ScopedThreadIdentity admin(0);
        ASSERT_EQ(RegSetKeyWritableByEveryone(low, true), ERROR_SUCCESS);
    }
    {
        ScopedThreadIdentity third(kThirdUid);
        HKEY theirs = kNullKey;
        // The low handle was opened by uid 0 with full access, yet opening or deleting a key below
        // it is judged by the identity of the calling thread. Holding the handle does not lend its
        // opener's rights.
        EXPECT_EQ(RegOpenKeyEx(low, otherSid, 0, KEY_READ, &theirs), ERROR_ACCESS_DENIED);
        // Nobody but its owner deletes a user's key.
        EXPECT_EQ(RegDeleteTree(low, otherSid), ERROR_ACCESS_DENIED);
    }
    {
        // The administrator still may (the clean-up does).
        ScopedThreadIdentity admin(0);
        EXPECT_EQ(RegDeleteTree(low, GetUserSidString(kThirdUid)), ERROR_SUCCESS);
    }
    // Starts as false, so the check passes only if the query sets it. The flag must have survived
    // the deletes below the key.
    bool everyone = false;
    EXPECT_EQ(RegIsKeyWritableByEveryone(low, everyone), ERROR_SUCCESS);
    EXPECT_TRUE(everyone);
    RegCloseKey(low);
    RegCloseKey(machine);
}

// The depth limit counts from the root of the hive, however the key is reached, and the path of
// the deepest key is reported without being cut.
TEST_F(RegistryTest, KeysNestAtMost512LevelsAndPathsAreWhole) {
    if (GetThreadUid() != 0) ImpersonateUid(0);
    std::u16string path = u"Software";
    // "Software" is level 1, so the loop starts at 2 and the path ends with exactly kMaxKeyDepth
    // names. With a limit of 3 it would be Software\k\k.
    for (size_t level = 2; level <= kMaxKeyDepth; ++level) path += u"\\k";
    HKEY deepest = kNullKey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &deepest), ERROR_SUCCESS);
    HKEY deeper = kNullKey;
    // Tried once relative to the deepest handle and once as a full path, because a limit that
    // counted only the names in the given path would miss the first.
    EXPECT_EQ(RegCreateKeyEx(deepest, u"one-more", 0, KEY_ALL_ACCESS, &deeper), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path + u"\\one-more", 0, KEY_ALL_ACCESS, &deeper),
              ERROR_INVALID_PARAMETER);
    std::u16string whole;
    ASSERT_EQ(RegGetKeyPath(deepest, whole), ERROR_SUCCESS);
    EXPECT_EQ(whole, u"HKEY_LOCAL_MACHINE\\" + path);
    RegCloseKey(deepest);
    RevertThreadIdentity();
}

// The main thread reads a value and a missing name before each change made elsewhere, so that an
// answer remembered from an earlier read, found or not found, would show up as stale.
TEST_F(RegistryTest, ChangesFromOtherThreadsAreSeenAtOnce) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Threads");
    SetString(key, u"v", u"before");
    EXPECT_EQ(GetString(key, u"v"), u"before");
    EXPECT_EQ(GetString(key, u"absent"), u"<missing>");
    for (int round = 0; round < 20; ++round) {
        // Rounds 0 to 19 give the letters A to T, so each round writes a text that no earlier
        // round did.
        const std::u16string text = u"round " + std::u16string(1, static_cast<char16_t>(u'A' + round));
        std::thread writer([&] {
            EXPECT_EQ(SetString(key, u"v", text), ERROR_SUCCESS);
            EXPECT_EQ(SetString(key, u"absent", text), ERROR_SUCCESS);
        });
        // The join puts the write before the reads that follow. Without it an old answer could be
        // a matter of timing and would prove nothing.
        writer.join();
        EXPECT_EQ(GetString(key, u"v"), text);
        EXPECT_EQ(GetString(key, u"absent"), text);
        // Takes the value away again, so that the next round once more goes from missing to
        // present.
        std::thread deleter([&] { EXPECT_EQ(RegDeleteValue(key, u"absent"), ERROR_SUCCESS); });
        deleter.join();
        EXPECT_EQ(GetString(key, u"absent"), u"<missing>");
    }
    RegCloseKey(key);
}

// A thread's own value writes leave what it read of other values in its
// memory; a write of another thread in between never stays hidden behind
// them.
TEST_F(RegistryTest, OwnWritesAndOthersWritesInBetween) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\OwnWrites");
    ASSERT_EQ(SetString(key, u"mine", u"m0"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"theirs", u"t0"), ERROR_SUCCESS);
    for (int round = 1; round <= 5; ++round) {
        const std::u16string n = Ascii(std::to_string(round));
        // Round 1 finds "t0" from the setup, round 2 finds "t1". Besides checking the last round,
        // this read and the next one give the thread something to remember.
        EXPECT_EQ(GetString(key, u"theirs"), u"t" + Ascii(std::to_string(round - 1)));
        EXPECT_EQ(GetString(key, u"absent"), u"<missing>");
        // The thread is joined within the statement, so its write comes before this thread's own
        // write on the next line, and n is still alive while it runs.
        std::thread([&] { EXPECT_EQ(SetString(key, u"theirs", u"t" + n), ERROR_SUCCESS); }).join();
        ASSERT_EQ(SetString(key, u"mine", u"m" + n), ERROR_SUCCESS);
        EXPECT_EQ(GetString(key, u"mine"), u"m" + n);
        // The point of the test. If the thread took its own write to "mine" as bringing its memory
        // up to date, it would still see the old text here.
        EXPECT_EQ(GetString(key, u"theirs"), u"t" + n);
        // Own writes alone: the changed values read anew.
        ASSERT_EQ(SetString(key, u"absent", u"now"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(key, u"absent"), u"now");
        // A rename changes the answer for two names at once: the old one must be gone and the new
        // one found.
        ASSERT_EQ(RegRenameValue(key, u"absent", u"renamed"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(key, u"absent"), u"<missing>");
        EXPECT_EQ(GetString(key, u"renamed"), u"now");
        // Leaves neither name behind, so the next round starts with "absent" missing again.
        ASSERT_EQ(RegDeleteValue(key, u"renamed"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(key, u"renamed"), u"<missing>");
    }
    RegCloseKey(key);
}

// Opening a key again is answered from the thread's memory of opened keys:
// it must still follow the names' case, the caller's identity and rights,
// and changes made on other threads.
TEST_F(RegistryTest, OpeningAgainFollowsIdentityRightsAndChanges) {
    if (GetThreadUid() != 0) ImpersonateUid(0);
    HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\Opened");
    ASSERT_EQ(SetString(machine, u"v", u"machine"), ERROR_SUCCESS);
    RevertThreadIdentity();
    // Opens, reads "v" and closes in one step, so each call is a new open. The code goes out
    // through rc, which lets callers tell a denied open from a missing key; the text alone does
    // not.
    const auto openedValue = [](HKEY parent, std::u16string_view path, uint32_t access, uint32_t& rc) {
        HKEY key = kNullKey;
        rc = RegOpenKeyEx(parent, path, 0, access, &key);
        const std::u16string v = rc == ERROR_SUCCESS ? GetString(key, u"v") : u"<not opened>";
        RegCloseKey(key);
        return v;
    };
    uint32_t rc = 0;
    {
        ScopedThreadIdentity as(kOtherUid);
        HKEY mine = Create(HKEY_CURRENT_USER, u"Software\\Mine\\Leaf");
        ASSERT_EQ(SetString(mine, u"v", u"other's"), ERROR_SUCCESS);
        RegCloseKey(mine);
        // The second pass asks again for what the first has opened, so it covers opens answered
        // from memory. The mixed spellings must lead to the same keys.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(openedValue(HKEY_CURRENT_USER, u"software\\MINE\\leaf", KEY_READ, rc), u"other's");
            EXPECT_EQ(openedValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\kovra\\opened", KEY_READ, rc), u"machine");
            // The rights are the caller's, however often the key was opened.
            EXPECT_EQ(openedValue(HKEY_LOCAL_MACHINE, u"Software\\Kovra\\Opened", KEY_WRITE, rc), u"<not opened>");
            EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
        }
    }
    {
        // Another user's HKEY_CURRENT_USER is that user's own hive.
        ScopedThreadIdentity as(kThirdUid);
        // Same thread and same path as just before, but another user. A memory that ignored
        // identity would hand out the first user's key here.
        EXPECT_EQ(openedValue(HKEY_CURRENT_USER, u"Software\\Mine\\Leaf", KEY_READ, rc), u"<not opened>");
        EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
        HKEY created = kNullKey;
        uint32_t disposition = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Mine\\Leaf", 0, KEY_ALL_ACCESS, &created,
                                 &disposition),
                  ERROR_SUCCESS);
        // The disposition shows that a new key was made in this user's hive, not that the other
        // user's key was opened.
        EXPECT_EQ(disposition, static_cast<uint32_t>(REG_CREATED_NEW_KEY));
        RegCloseKey(created);
    }
    {
        ScopedThreadIdentity as(kOtherUid);
        // Back as the first user, the value is still there, so the key of the same name in the
        // other hive did not take its place.
        EXPECT_EQ(openedValue(HKEY_CURRENT_USER, u"Software\\Mine\\Leaf", KEY_READ, rc), u"other's");
    }

    // Deleted and made again on another thread: the new key, or none.
    HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Renewed");
    HKEY leaf = Create(parent, u"Leaf");
    ASSERT_EQ(SetString(leaf, u"v", u"first"), ERROR_SUCCESS);
    // The key is opened once from the root and once from its parent in another spelling, as either
    // way could be remembered separately. Both are repeated after the change.
    EXPECT_EQ(openedValue(HKEY_CURRENT_USER, u"Software\\Renewed\\Leaf", KEY_READ, rc), u"first");
    EXPECT_EQ(openedValue(parent, u"leaf", KEY_READ, rc), u"first");
    // ASSERT macros return only from the lambda, so a failure in here is recorded while the test
    // goes on.
    std::thread([&] {
        ASSERT_EQ(RegDeleteTree(parent, u"Leaf"), ERROR_SUCCESS);
        HKEY again = Create(parent, u"LEAF");
        ASSERT_EQ(SetString(again, u"v", u"second"), ERROR_SUCCESS);
        RegCloseKey(again);
    }).join();
    EXPECT_EQ(openedValue(HKEY_CURRENT_USER, u"Software\\Renewed\\Leaf", KEY_READ, rc), u"second");
    EXPECT_EQ(openedValue(parent, u"leaf", KEY_READ, rc), u"second");
    // The old handle belongs to the deleted key. It does not move over to the new key, although
    // name and parent are the same.
    EXPECT_EQ(SetString(leaf, u"v", u"x"), ERROR_KEY_DELETED);
    std::thread([&] { ASSERT_EQ(RegDeleteKey(parent, u"Leaf"), ERROR_SUCCESS); }).join();
    EXPECT_EQ(openedValue(parent, u"Leaf", KEY_READ, rc), u"<not opened>");
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    uint32_t disposition = 0;
    HKEY created = kNullKey;
    // Creating must not trust a remembered key either: the other thread deleted it, so this has to
    // make a new one and say so.
    ASSERT_EQ(RegCreateKeyEx(parent, u"Leaf", 0, KEY_ALL_ACCESS, &created, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<uint32_t>(REG_CREATED_NEW_KEY));
    RegCloseKey(created);
    RegCloseKey(leaf);
    RegCloseKey(parent);
    RegCloseKey(machine);
}

// A path opened again exactly as before, on the same thread: this thread's
// own changes in between are seen, the path is the handle's, and a bad path
// stays refused.
TEST_F(RegistryTest, APathOpenedAgainAsGivenFollowsThisThreadsChanges) {
    HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\AsGiven");
    HKEY other = Create(HKEY_CURRENT_USER, u"Software\\AsGivenToo");
    // A failure comes back as its code in angle brackets, so a missing key and a malformed path
    // give different texts and both can be compared like a value.
    const auto opened = [](HKEY from, std::u16string_view path) {
        HKEY key = kNullKey;
        const uint32_t rc = RegOpenKeyEx(from, path, 0, KEY_READ, &key);
        const std::u16string v = rc == ERROR_SUCCESS ? GetString(key, u"v") : u"<" + Ascii(std::to_string(rc)) + u">";
        RegCloseKey(key);
        return v;
    };
    const std::u16string missing = u"<" + Ascii(std::to_string(ERROR_FILE_NOT_FOUND)) + u">";
    // Asked twice so that a remembered "not found" is covered too. The create that follows has to
    // overrule it.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(opened(parent, u"Leaf"), missing);
    HKEY leaf = Create(parent, u"Leaf");
    ASSERT_EQ(SetString(leaf, u"v", u"one"), ERROR_SUCCESS);
    RegCloseKey(leaf);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(opened(parent, u"Leaf"), u"one");
    leaf = Create(other, u"Leaf");
    ASSERT_EQ(SetString(leaf, u"v", u"two"), ERROR_SUCCESS);
    RegCloseKey(leaf);
    // The same relative path below two parents: the text alone does not identify a key, the handle
    // it starts from counts as well.
    EXPECT_EQ(opened(other, u"Leaf"), u"two");
    EXPECT_EQ(opened(parent, u"Leaf"), u"one");
    // Only the key below this parent goes; the one of the same name below the other must still
    // open afterwards.
    ASSERT_EQ(RegDeleteKey(parent, u"Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(opened(parent, u"Leaf"), missing);
    EXPECT_EQ(opened(other, u"Leaf"), u"two");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(opened(parent, u"\\Leaf"), u"<" + Ascii(std::to_string(ERROR_BAD_PATHNAME)) + u">");
    RegCloseKey(other);
    RegCloseKey(parent);
}

// The machine's store is readable by every user; each user's keys are in a
// store of that user's own that nobody else may read.
TEST_F(RegistryTest, MachineStoreIsReadableByAllAndEachUsersStoreIsItsOwn) {
    // Touches both hives first, so that the machine's store and this user's store exist before
    // their files are looked at.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Kovra"));
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Kovra"));
    EXPECT_EQ(GetRegistryStorePath(), root.Path() + "/registry.db");
    // Uses lstat, so a symbolic link would be reported as itself and not as its target. The mask
    // keeps the sticky and set-id bits along with the permissions, and -1 means there is no such
    // file.
    const auto mode = [](const std::string& path) {
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    // The wider signed type leaves room for -1 beside all user ids.
    const auto owner = [](const std::string& path) {
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_uid) : -1;
    };
    // The log and its index stay, so that readers who may not make them find them.
    for (const char* suffix : {"", "-wal", "-shm", "-changes"})
        EXPECT_EQ(mode(GetRegistryStorePath() + suffix), 0644) << suffix;
    // Sticky bit, full access for the owner, write and search without read for the rest. Anyone
    // can make a folder of their own in here, but can't list the others, and the sticky bit keeps
    // users from removing or renaming each other's.
    EXPECT_EQ(mode(root.Path() + "/users"), 01733);
    const std::string mine = root.Path() + "/users/" + Utf16ToUtf8(GetThreadUserSidString());
    // The folder and the database in it are closed to group and others, in contrast to the
    // machine's store with 0644.
    EXPECT_EQ(mode(mine), 0700);
    EXPECT_EQ(mode(mine + "/registry.db"), 0600);

    // A user's keys never reach the machine's store.
    HKEY other = kNullKey;
    {
        ScopedThreadIdentity as(kOtherUid);
        other = Create(HKEY_CURRENT_USER, u"Software\\Private");
        EXPECT_EQ(SetString(other, u"v", u"secret"), ERROR_SUCCESS);
    }
    const std::string theirs = root.Path() + "/users/" + Utf16ToUtf8(GetUserSidString(kOtherUid));
    EXPECT_EQ(mode(theirs + "/registry.db"), 0600);
    // Only a process running as root can give files to another user, so ownership is checked only
    // then. The thread's assumed identity does not matter for this.
    if (geteuid() == 0) {
        // Made by uid 0 for the user, it is handed to the user.
        EXPECT_EQ(owner(theirs), kOtherUid);
        EXPECT_EQ(owner(theirs + "/registry.db"), kOtherUid);
    }
    std::ifstream machine(GetRegistryStorePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(machine)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Private"), std::string::npos);
    // Handles work on any thread, whatever that thread has attached.
    std::thread reader([&] { EXPECT_EQ(GetString(other, u"v"), u"secret"); });
    reader.join();
    RegCloseKey(other);

    // A folder planted for a user by somebody else, or one others may
    // write, is refused and left as it is.
    const std::string planted = root.Path() + "/users/" + Utf16ToUtf8(GetUserSidString(kThirdUid));
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    // mkdir applies the umask, so the mode is set again to make sure the folder really is writable
    // by others.
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    {
        ScopedThreadIdentity as(kThirdUid);
        HKEY key = kNullKey;
        // The refusal comes although the user asks for a key in their own hive: what is wrong is
        // the folder the store would go into.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    }
    // No database was made in the planted folder.
    EXPECT_NE(::access((planted + "/registry.db").c_str(), F_OK), 0);
}

TEST(RegistryCodecs, DecodersAreTolerantAndBounded) {
    // Five bytes hold two whole units; the single byte left over is dropped, not padded into a
    // third character.
    const uint8_t odd[] = {'a', 0, 'b', 0, 'c'};  // no terminator, odd last byte
    EXPECT_EQ(RegDecodeString(odd, sizeof(odd)), u"ab");
    // Decoding stops at the first zero unit, even with more data behind it.
    const uint8_t early[] = {'a', 0, 0, 0, 'b', 0};
    EXPECT_EQ(RegDecodeString(early, sizeof(early)), u"a");
    // A null pointer gives an empty string, whatever size is claimed.
    EXPECT_EQ(RegDecodeString(nullptr, 10), u"");
    // The last two bytes, 0x62 and 0x63, form one little-endian unit, 0x6362. The string is kept
    // although the data ends before any terminator.
    const uint8_t multi[] = {'a', 0, 0, 0, 'b', 'c'};  // no final terminator
    EXPECT_EQ(RegDecodeMultiString(multi, sizeof(multi)), (Names{u"a", u"\u6362"}));
    // Each string brings its own zero unit and the list adds one more: 2 + 2 bytes for "a", the
    // same for "b", and 2 at the end make 10.
    EXPECT_EQ(RegEncodeMultiString({u"a", u"b"}), (std::vector<uint8_t>{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
    // The temporary vector lives until the end of the full expression, so the pointer is valid
    // during the call.
    EXPECT_TRUE(RegDecodeMultiString(RegEncodeMultiString({}).data(), 4).empty());
    uint32_t dword = 7;
    const uint8_t three[] = {1, 2, 3};
    // Three bytes are too few for a DWORD. The decoder then leaves the output alone, so a default
    // set beforehand survives.
    EXPECT_FALSE(RegDecodeDword(three, sizeof(three), dword));
    EXPECT_EQ(dword, 7u);
    uint64_t qword = 0;
    const std::vector<uint8_t> q = RegEncodeQword(0x0102030405060708ull);
    EXPECT_TRUE(RegDecodeQword(q.data(), q.size(), qword));
    EXPECT_EQ(qword, 0x0102030405060708ull);
    // The first byte is the lowest one, so the stored form is little-endian; the round trip alone
    // would not show that.
    EXPECT_EQ(q.front(), 0x08);
}

}  // namespace
