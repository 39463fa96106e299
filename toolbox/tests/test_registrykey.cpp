/*
 * Exercises RegistryKey by creating, opening, listing, deleting, renaming and copying keys and by
 * reading and writing typed values. The fixture opens Software\KovraTest with full access as
 * m_base, and the tests build their own keys and values beneath it. Failures surface as a null or
 * false result, a returned error code or ExceptionRegistryRequest, and the tests pin down which
 * call answers in which way. Where other rights matter, a test reopens the key with a narrower
 * access mask or switches the thread's identity for a scope.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/RegistryKey.h"

using namespace plat;

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root comes first and TearDown resets it last, so the handle in m_base is opened and
        // closed within the root's lifetime.
        m_root.emplace();
        m_base = RegistryKey::CreateRegistryKey(HKEY_CURRENT_USER, u"Software\\KovraTest", KEY_ALL_ACCESS);
    }
    void TearDown() override {
        m_base.Close();
        m_root.reset();
    }

    // Writes a value with any type and bytes, bypassing the typed setters.
    void RawSet(const char16_t* name, uint32_t type, std::vector<uint8_t> bytes) {
        // The size is the exact byte count and no terminator is added, so a test can store
        // truncated, oversized or empty data. A failed assertion leaves only this helper, not the
        // calling test.
        ASSERT_EQ(RegSetValueEx(m_base.GetHKEY(), name, type, bytes.data(), uint32_t(bytes.size())), ERROR_SUCCESS);
    }

    // Optional so that SetUp and TearDown decide when the root begins and ends, rather than the
    // fixture's constructor and destructor.
    std::optional<ScopedKovraRoot> m_root;
    RegistryKey m_base;
};

TEST_F(RegistryKeyTest, CreateFormsReportFailureByNullOrException) {
    // Starts at a value other than ERROR_SUCCESS, so the check below proves that a successful call
    // writes the code too.
    uint32_t error = 1234;
    // One call creates all three levels; neither A nor A\B is made beforehand.
    std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(m_base, u"A\\B\\C", KEY_ALL_ACCESS, error);
    ASSERT_TRUE(key);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_TRUE(key->IsKeyValid());
    key->SetStringValue(u"v", u"x");

    // The same key through the root form.
    RegistryKey again = RegistryKey::CreateRegistryKey(HKEY_CURRENT_USER, u"Software\\KovraTest\\A\\B\\C", KEY_READ);
    // Creating a key that is already there opens it and keeps its values, so the string written
    // through the first handle is read through the second.
    EXPECT_EQ(again.GetStringValue(u"v"), CKString(u"x"));

    // A path with an empty component is refused.
    key = RegistryKey::CreateRegistryKey(m_base, u"A\\\\B", KEY_ALL_ACCESS, error);
    // The pointer held a valid key until this call, so null here shows that a failure replaces the
    // old result.
    EXPECT_FALSE(key);
    EXPECT_NE(error, ERROR_SUCCESS);
    // Without an error parameter the key is returned by value and there is no null to signal
    // failure, so this form throws.
    EXPECT_THROW(RegistryKey::CreateRegistryKey(m_base, u"A\\\\B", KEY_ALL_ACCESS), ExceptionRegistryRequest);

    // An empty parent.
    RegistryKey empty;
    key = RegistryKey::CreateRegistryKey(empty, u"A", KEY_ALL_ACCESS, error);
    EXPECT_FALSE(key);
    EXPECT_EQ(error, ERROR_INVALID_HANDLE);
    EXPECT_THROW(RegistryKey::CreateRegistryKey(empty, u"A", KEY_ALL_ACCESS), ExceptionRegistryRequest);

    // Another user's hive can't be written.
    {
        ScopedThreadIdentity other(4242);
        // Keys directly below HKEY_USERS are named by user SID. The path names the hive of user 0
        // while the thread acts as user 4242.
        key = RegistryKey::CreateRegistryKey(HKEY_USERS, CKString(GetUserSidString(0).c_str()) + u"\\Software\\X",
                                             KEY_WRITE, error);
        EXPECT_FALSE(key);
        EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    }
}

TEST_F(RegistryKeyTest, OpenFormsAnswerFalseForMissingKeysAndThrowOtherwise) {
    // The returned object is dropped at once; the key itself stays in the registry for the opens
    // below.
    RegistryKey::CreateRegistryKey(m_base, u"Exists", KEY_WRITE);

    RegistryKey out;
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(out, m_base, u"Exists", KEY_READ));
    EXPECT_TRUE(out.IsKeyValid());
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(out, m_base, u"Missing", KEY_READ));
    // The same object held an open key two checks earlier. A failed open must leave it invalid, or
    // a caller would go on using the previous key.
    EXPECT_FALSE(out.IsKeyValid());

    // Begins non-null so that the null check after the failed open shows the call cleared it.
    std::unique_ptr<RegistryKey> owned = std::make_unique<RegistryKey>();
    uint32_t error = 0;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(owned, m_base, u"Missing\\Deeper", KEY_READ, &error));
    EXPECT_FALSE(owned);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(owned, HKEY_CURRENT_USER, u"Software\\KovraTest\\Exists", KEY_READ,
                                             &error));
    ASSERT_TRUE(owned);
    EXPECT_EQ(error, ERROR_SUCCESS);

    // Opening never creates.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(out, m_base, u"Missing", KEY_ALL_ACCESS));
    // Asked twice on purpose: had the first open created the key, the second would succeed.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(out, m_base, u"Missing", KEY_ALL_ACCESS));

    // Access denied: the owning form throws, the RegistryKey& form says no.
    const CKString foreign = CKString(GetUserSidString(0).c_str()) + u"\\Software\\KovraTest";
    // Stays in force to the end of the test body, so both opens below run as the other user, while
    // TearDown runs after it has ended.
    ScopedThreadIdentity other(4242);
    EXPECT_THROW(RegistryKey::OpenRegistryKey(owned, HKEY_USERS, foreign, KEY_READ, &error), ExceptionRegistryRequest);
    // The pointer held the key opened above, so it is cleared even when the call leaves by
    // exception.
    EXPECT_FALSE(owned);
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(out, HKEY_USERS, foreign, KEY_READ));
    // This form has no error parameter, so the reason is left in the thread's last error, which
    // has to be read before another call changes it.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKeyTest, EnumeratesAndDeletes) {
    RegistryKey::CreateRegistryKey(m_base, u"Tree\\Child\\Grandchild", KEY_WRITE);
    RegistryKey::CreateRegistryKey(m_base, u"Leaf", KEY_WRITE);
    m_base.SetLongValue(u"b", 1);
    m_base.SetLongValue(u"a", 2);

    std::vector<CKString> names;
    m_base.EnumKeyNames(names);
    // Only direct children are listed, without Child or Grandchild, and in name order: Leaf comes
    // first although Tree was created earlier.
    EXPECT_EQ(names, (std::vector<CKString>{CKString(u"Leaf"), CKString(u"Tree")}));
    m_base.EnumValueNames(names);
    // The vector still held the two key names, so the call replaces its contents instead of
    // appending.
    EXPECT_EQ(names, (std::vector<CKString>{CKString(u"b"), CKString(u"a")}));  // order of creation

    // A key with sub-keys is refused by DeleteKey, taken by DeleteKeyAndSubkeys.
    EXPECT_EQ(m_base.DeleteKey(u"Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(m_base.DeleteKey(u"Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(m_base.DeleteKey(u"Leaf"), ERROR_FILE_NOT_FOUND);
    // An empty name would mean the key itself, so it is refused and m_base can't be removed with
    // its whole tree by accident.
    EXPECT_EQ(m_base.DeleteKeyAndSubkeys(CKString()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_base.DeleteKeyAndSubkeys(u"Tree"), ERROR_SUCCESS);
    m_base.EnumKeyNames(names);
    EXPECT_TRUE(names.empty());

    EXPECT_EQ(m_base.DeleteValue(u"a"), ERROR_SUCCESS);
    EXPECT_EQ(m_base.DeleteValue(u"a"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(m_base.DoesValueExist(u"a"));
    EXPECT_TRUE(m_base.DoesValueExist(u"B"));  // names are case-blind
}

TEST_F(RegistryKeyTest, TypedValuesRoundTrip) {
    m_base.SetStringValue(u"s", u"text");
    // An empty value name addresses the key's default value.
    m_base.SetStringValue(CKString(), u"default value");
    m_base.SetLongValue(u"n", -5);
    m_base.SetBooleanValue(u"t", true);
    m_base.SetBytesValue(u"b", ByteBuffer(std::vector<uint8_t>{1, 2, 3}));
    m_base.SetMultiStringValue(u"m", {CKString(u"x"), CKString(u"yz")});

    EXPECT_EQ(m_base.GetStringValue(u"s"), CKString(u"text"));
    EXPECT_EQ(m_base.GetStringValue(CKString()), CKString(u"default value"));
    EXPECT_EQ(m_base.GetLongValue(u"n", 7), -5);
    EXPECT_TRUE(m_base.GetBooleanValue(u"t", false));
    EXPECT_EQ(m_base.GetBytesValue(u"b"), ByteBuffer(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m_base.GetMultiStringValue(u"m"), (std::vector<CKString>{CKString(u"x"), CKString(u"yz")}));

    // Stored layouts are the platform's.
    std::vector<uint8_t> data;
    uint32_t type = 0;
    ASSERT_EQ(RegQueryValue(m_base.GetHKEY(), u"n", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // -5 as a 32-bit two's complement number is 0xFFFFFFFB, stored low byte first.
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(RegQueryValue(m_base.GetHKEY(), u"t", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 0, 0}));

    // A multi-string list ends at an empty string, so an empty element would cut the list short
    // when read back; it is refused instead.
    EXPECT_THROW(m_base.SetMultiStringValue(u"m", {CKString(u"x"), CKString()}), ExceptionInvalidArgument);
}

TEST_F(RegistryKeyTest, MissingEmptyAndMistypedValuesGiveTheDefault) {
    RawSet(u"dword3", REG_DWORD, {1, 2, 3});
    RawSet(u"dword5", REG_DWORD, {1, 2, 3, 4, 5});
    RawSet(u"dwordEmpty", REG_DWORD, {});
    RawSet(u"binary4", REG_BINARY, {1, 0, 0, 0});
    // The character 4 and a terminator in UTF-16, four bytes like a DWORD. The type decides: it
    // reads as the string "4" and is not converted to a number.
    RawSet(u"string", REG_SZ, {u8'4', 0, 0, 0});
    RawSet(u"oddString", REG_SZ, {u8'h', 0, u8'i', 0, u8'!'});  // no terminator, odd length
    RawSet(u"dword", REG_DWORD, {9, 0, 0, 0});

    struct Case {
        const char16_t* name;
        int32_t expectedLong;
        const char16_t* expectedString;
        bool expectedBytes;  // read by GetBytesValue
    };
    // Both type and size must fit. binary4 has the right size for a long but the wrong type, and
    // dword3 and dword5 the reverse, so all three give -1. oddString has five bytes: two whole
    // characters give "hi" and the odd last byte is dropped.
    const Case cases[] = {
        {u"missing", -1, u"dflt", false},  {u"dword3", -1, u"dflt", false}, {u"dword5", -1, u"dflt", false},
        {u"dwordEmpty", -1, u"dflt", false}, {u"binary4", -1, u"dflt", true}, {u"string", -1, u"4", false},
        {u"oddString", -1, u"hi", false},  {u"dword", 9, u"dflt", false},
    };
    const ByteBuffer fallback(std::vector<uint8_t>{0xEE});
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.name).ToUtf8());
        EXPECT_EQ(m_base.GetLongValue(c.name, -1), c.expectedLong);
        // An expected long of -1 marks a row where the default is taken, here true. The row dword
        // holds 9, which is true because any nonzero number is.
        EXPECT_EQ(m_base.GetBooleanValue(c.name, true), c.expectedLong == -1 ? true : c.expectedLong != 0);
        EXPECT_EQ(m_base.GetStringValue(c.name, u"dflt"), CKString(c.expectedString));
        // No row stores the single byte 0xEE, so a result that differs from the fallback must be
        // the stored bytes.
        EXPECT_EQ(m_base.GetBytesValue(c.name, fallback) != fallback, c.expectedBytes);
        EXPECT_TRUE(m_base.GetMultiStringValue(c.name).empty());
    }
}

TEST_F(RegistryKeyTest, RenamesValues) {
    m_base.SetLongValue(u"old", 3);
    m_base.SetLongValue(u"other", 4);
    EXPECT_EQ(m_base.RenameValue(u"old", u"new"), ERROR_SUCCESS);
    EXPECT_FALSE(m_base.DoesValueExist(u"old"));
    EXPECT_EQ(m_base.GetLongValue(u"new", 0), 3);
    EXPECT_EQ(m_base.RenameValue(u"old", u"x"), ERROR_FILE_NOT_FOUND);
    // A rename onto an existing name is refused rather than overwriting it, so other still holds 4
    // afterwards.
    EXPECT_EQ(m_base.RenameValue(u"new", u"other"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(m_base.GetLongValue(u"other", 0), 4);
}

TEST_F(RegistryKeyTest, CopiesATreeWithItsValues) {
    RegistryKey src = RegistryKey::CreateRegistryKey(m_base, u"Src", KEY_ALL_ACCESS);
    src.SetStringValue(u"s", u"top");
    RegistryKey deep = RegistryKey::CreateRegistryKey(src, u"PrinterPorts\\IP_1", KEY_ALL_ACCESS);
    deep.SetBytesValue(u"b", ByteBuffer(std::vector<uint8_t>{7, 8}));
    RegistryKey::CreateRegistryKey(src, u"EmptyChild", KEY_WRITE);

    RegistryKey dst = RegistryKey::CreateRegistryKey(m_base, u"Dst", KEY_ALL_ACCESS);
    // The copy merges into the destination: s exists on both sides and takes the source's value,
    // while keep exists only here and survives.
    dst.SetStringValue(u"s", u"overwritten");
    dst.SetStringValue(u"keep", u"kept");
    EXPECT_EQ(dst.CopyKeyAndSubkeysFrom(HKEY_CURRENT_USER, u"Software\\KovraTest\\Src"), ERROR_SUCCESS);

    EXPECT_EQ(dst.GetStringValue(u"s"), CKString(u"top"));
    EXPECT_EQ(dst.GetStringValue(u"keep"), CKString(u"kept"));
    RegistryKey copied;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(copied, dst, u"PrinterPorts\\IP_1", KEY_READ));
    EXPECT_EQ(copied.GetBytesValue(u"b"), ByteBuffer(std::vector<uint8_t>{7, 8}));
    // Src\EmptyChild has no values or sub-keys, yet it is copied as well.
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(copied, dst, u"EmptyChild", KEY_READ));

    EXPECT_EQ(dst.CopyKeyAndSubkeysFrom(m_base, u"NoSuchKey"), ERROR_FILE_NOT_FOUND);
    // A key is not copied into its own tree.
    EXPECT_EQ(deep.CopyKeyAndSubkeysFrom(m_base, u"Src"), ERROR_INVALID_PARAMETER);
    // The source itself counts as part of its own tree, just like the deeper key above.
    EXPECT_EQ(src.CopyKeyAndSubkeysFrom(m_base, u"Src"), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeyTest, FailedRequestsThrowRegistryRequest) {
    RegistryKey empty;
    EXPECT_FALSE(empty.IsKeyValid());
    EXPECT_THROW(empty.GetStringValue(u"x"), ExceptionRegistryRequest);
    EXPECT_THROW(empty.SetLongValue(u"x", 1), ExceptionRegistryRequest);
    // An empty key object makes DeleteValue throw, whereas a valid handle without the right to
    // delete, further down, gets an error code back.
    EXPECT_THROW(empty.DeleteValue(u"x"), ExceptionRegistryRequest);
    std::vector<CKString> names;
    EXPECT_THROW(empty.EnumKeyNames(names), ExceptionRegistryRequest);

    m_base.SetLongValue(u"v", 1);
    RegistryKey readOnly;
    // An empty sub-key name opens m_base itself again, here with fewer rights.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(readOnly, m_base, CKString(), KEY_READ));
    EXPECT_EQ(readOnly.GetLongValue(u"v", 0), 1);
    EXPECT_THROW(readOnly.SetLongValue(u"v", 2), ExceptionRegistryRequest);
    EXPECT_NE(readOnly.DeleteValue(u"v"), ERROR_SUCCESS);

    RegistryKey writeOnly;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(writeOnly, m_base, CKString(), KEY_SET_VALUE));
    // KEY_SET_VALUE doesn't include the right to query. A refused read throws, so it can't be
    // mistaken for a missing value, which would give the default 0.
    EXPECT_THROW(writeOnly.GetLongValue(u"v", 0), ExceptionRegistryRequest);
    EXPECT_THROW(writeOnly.DoesValueExist(u"v"), ExceptionRegistryRequest);
    EXPECT_THROW(writeOnly.EnumValueNames(names), ExceptionRegistryRequest);

    try {
        readOnly.SetStringValue(u"v", u"x");
        // Reached only if the write above doesn't throw.
        FAIL();
    } catch (const ExceptionRegistryRequest& e) {
        EXPECT_STREQ(e.GetIdentifierCode(), "234:000");
        EXPECT_GE(e.GetMessage().Find(u"KovraTest"), 0);  // the message names the key
    }
}

TEST_F(RegistryKeyTest, CurrentUserHiveQueries) {
    EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
    {
        // Keeps the current user id, so the different answer comes from the second argument alone.
        ScopedThreadIdentity low(GetThreadUid(), true);
        EXPECT_FALSE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    }
    {
        ScopedThreadIdentity user(4242);
        // Another user can write to HKCU, although the same id was denied a write to user 0's hive
        // under HKEY_USERS in the first test.
        EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    }
}

}  // namespace
