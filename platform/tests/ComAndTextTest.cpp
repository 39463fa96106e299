/*
 * Pins down the platform layer's replacements for Windows basics with fixed inputs and answers:
 * GUID text, HRESULT codes, UTF-8 and UTF-16 conversion, case folding, SIDs made from uids,
 * account look-ups and the last error. The tests share no fixture and can run in any order.
 * Identity and last error belong to a thread, so their tests check that a value ends with its
 * scope or stays on the thread that set it. The account test reads the machine's own user and
 * group data.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"

namespace {

TEST(Com, GuidText) {
    const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(plat::GuidToString(g), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    EXPECT_EQ(plat::GuidToString(IID_IClassFactory), u"{00000001-0000-0000-C000-000000000046}");
    struct Case {
        const char16_t* text;
        bool ok;
    };
    // Braces are optional but come as a pair: the text without both passes, the one lacking just
    // the closing brace fails. Hex digits may be in either case, and the dashes must stand in
    // their places.
    const std::vector<Case> cases = {
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEF}", true},
        {u"{12345678-9abc-def0-0123-456789abcdef}", true},
        {u"12345678-9ABC-DEF0-0123-456789ABCDEF", true},
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEF", false},
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEG}", false},
        {u"{12345678+9ABC-DEF0-0123-456789ABCDEF}", false},
        {u"{123456789ABCDEF0-0123-456789ABCDEF}", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null GUID, so a refused text passes the check below only if ParseGuid
        // resets its output to GUID_NULL.
        GUID parsed = g;
        EXPECT_EQ(plat::ParseGuid(c.text, parsed), c.ok);
        if (c.ok)
            EXPECT_EQ(parsed, g);
        else
            EXPECT_EQ(parsed, GUID_NULL);
    }
    GUID fromUtf8{};
    EXPECT_TRUE(plat::ParseGuid(std::string_view("{00000000-0000-0000-C000-000000000046}"), fromUtf8));
    EXPECT_EQ(fromUtf8, IID_IUnknown);
    // These two differ in Data1 alone (0 and 1). The ordering also lets std::set hold GUIDs in the
    // next test.
    EXPECT_TRUE(IID_IUnknown < IID_IClassFactory);
    EXPECT_FALSE(IID_IClassFactory < IID_IUnknown);
}

TEST(Com, NewGuidsAreRandomVersion4) {
    std::set<GUID> seen;
    for (int i = 0; i < 1000; ++i) {
        const GUID g = plat::CreateGuid();
        // The top four bits of Data3 are the version; the top two bits of Data4[0] are the
        // variant, binary 10, so that byte lies between 0x80 and 0xBF.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(g);
    }
    // A set drops duplicates, so a single repeated GUID would make this 999.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Com, Hresults) {
    // Win32 code 5 becomes 0x80070005: failure bit, facility 7, then the code in the low 16 bits.
    EXPECT_EQ(HRESULT_FROM_WIN32(plat::ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(plat::ERROR_INVALID_PARAMETER), E_INVALIDARG);
    EXPECT_EQ(HRESULT_FROM_WIN32(plat::ERROR_SUCCESS), S_OK);
    // A value that already has the failure bit passes through unchanged, so wrapping twice does no
    // harm.
    EXPECT_EQ(HRESULT_FROM_WIN32(static_cast<uint32_t>(E_FAIL)), E_FAIL);
    EXPECT_EQ(HRESULT_CODE(E_ACCESSDENIED), 5u);
    EXPECT_EQ(HRESULT_FACILITY(E_ACCESSDENIED), FACILITY_WIN32);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_NOTIMPL));
    EXPECT_EQ(static_cast<uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
}

TEST(Text, Utf8AndUtf16) {
    // One character for each UTF-8 length, 1 to 4 bytes, 10 bytes in all. The last needs a
    // surrogate pair, so the UTF-16 text has 5 units.
    const std::u16string text = u"A\u00e9\u20ac\U0001F600";
    const std::string utf8 = plat::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(plat::Utf8ToUtf16(utf8), text);
    // Broken input becomes U+FFFD, never a read past the end.
    EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd");
    EXPECT_EQ(plat::Utf8ToUtf16("a\xc3"), u"a\uFFFD");
    // Each refused byte gives its own U+FFFD: two here, three for the surrogate's bytes below.
    EXPECT_EQ(plat::Utf8ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(plat::Utf8ToUtf16("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // a surrogate
}

TEST(Text, CaseFolding) {
    EXPECT_TRUE(plat::EqualsNoCase(u"Software\\Kovra", u"SOFTWARE\\kovra"));
    // U+00FF has its capital outside Latin-1, at U+0178, and both small sigmas fold to the one
    // capital.
    EXPECT_TRUE(plat::EqualsNoCase(u"\u00e4\u00ff\u0101\u013a\u03c3\u03c2\u0436\u0451\uff41",
                                   u"\u00c4\u0178\u0100\u0139\u03a3\u03a3\u0416\u0401\uff21"));
    // They lie 0x20 apart, like the Latin-1 letter pairs, so folding by plain subtraction would
    // wrongly merge them.
    EXPECT_FALSE(plat::EqualsNoCase(u"\u00f7", u"\u00d7"));  // division and multiplication signs
    EXPECT_FALSE(plat::EqualsNoCase(u"abc", u"abcd"));
    EXPECT_EQ(plat::FoldCase(u"mixed \u00e9"), u"MIXED \u00c9");
}

TEST(Identity, SidsFollowTheUid) {
    EXPECT_EQ(plat::GetUserSidString(1000), u"S-1-22-1-1000");
    uint32_t uid = 0;
    EXPECT_TRUE(plat::ParseUserSidString(u"S-1-22-1-4294967295", uid));
    EXPECT_EQ(uid, 4294967295u);
    // In turn: no uid, one past the largest 32-bit value, a leading zero (a second spelling of uid
    // 1), another authority, and a trailing letter.
    for (const char16_t* bad : {u"S-1-22-1-", u"S-1-22-1-4294967296", u"S-1-22-1-01", u"S-1-5-18", u"S-1-22-1-1x"})
        EXPECT_FALSE(plat::ParseUserSidString(bad, uid));
    {
        plat::ScopedThreadIdentity as(1234, true);
        EXPECT_EQ(plat::GetThreadUid(), 1234u);
        EXPECT_TRUE(plat::IsThreadLowIntegrity());
        EXPECT_EQ(plat::GetThreadUserSidString(), u"S-1-22-1-1234");
    }
    EXPECT_FALSE(plat::IsThreadLowIntegrity());
    // A uid without an account gets a made-up name, "user" and the number.
    EXPECT_EQ(plat::GetUserNameOfUid(4000000000u), u"user4000000000");
}

TEST(Identity, AccountLookUpsAgreeByIdAndName) {
    plat::AccountEntry root;
    ASSERT_TRUE(plat::FindUserById(0, root));
    EXPECT_EQ(root.id, 0u);
    EXPECT_EQ(root.name, "root");
    EXPECT_FALSE(root.home.empty());
    plat::AccountEntry byName;
    ASSERT_TRUE(plat::FindUserByName(root.name, byName));
    EXPECT_EQ(byName.id, 0u);
    EXPECT_EQ(byName.home, root.home);

    plat::AccountEntry group;
    ASSERT_TRUE(plat::FindGroupById(0, group));
    EXPECT_EQ(group.name, "root");
    // Groups share AccountEntry with users but have no home folder.
    EXPECT_TRUE(group.home.empty());
    ASSERT_TRUE(plat::FindGroupByName(group.name, byName));
    EXPECT_EQ(byName.id, 0u);

    plat::AccountEntry none;
    EXPECT_FALSE(plat::FindUserById(4000000000u, none));
    EXPECT_FALSE(plat::FindUserByName("no such account", none));
    EXPECT_FALSE(plat::FindGroupById(4000000000u, none));
    EXPECT_FALSE(plat::FindGroupByName("no such group", none));
}

TEST(WinError, LastErrorIsPerThread) {
    plat::SetLastError(plat::ERROR_MORE_DATA);
    // Starts at 1, so the ERROR_SUCCESS expected below must come from the new thread's own read.
    uint32_t seen = 1;
    std::thread([&] { seen = plat::GetLastError(); }).join();
    EXPECT_EQ(seen, plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_MORE_DATA);
}

}  // namespace
