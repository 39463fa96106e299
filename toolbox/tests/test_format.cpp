/*
 * Compares printf-style formatting into CKString with exact UTF-16 results. Tables of rows cover
 * text, integers, and floating-point and pointer conversions; each row is formatted while its
 * table is built, and Check then compares them all. The expected texts follow the Windows
 * conventions: a 32-bit long, the I64 and I32 prefixes, and Windows-1252 for narrow text. A format
 * that cannot be carried out throws KFormatError, while SafeFormatString answers a fixed message
 * instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

// The result is computed when the row is created, so a format that throws ends the test before any
// row of that table is compared.
struct Row {
    const char* label;
    CKString actual;
    std::u16string expected;
};

// Goes on after a mismatch, so one run shows each wrong row, named by its label.
void Check(const std::vector<Row>& rows) {
    for (const Row& r : rows) EXPECT_EQ(r.actual.ToU16String(), r.expected) << r.label;
}

// The label is the source text of the arguments. The expected value comes first because the
// variadic part must be last.
#define ROW(expected, ...) Row{#__VA_ARGS__, KovraUtilities::formatString(__VA_ARGS__), expected}

// The argument's own type decides how its text is read, not the conversion letter: a CKString
// gives the same result for %s, %S, %ls and %hs. Precision limits the characters taken, so %.2s of
// "abcdef" is "ab".
TEST(KFormatTest, Text) {
    const CKString name(u"Tray 2");
    // A typed pointer, so that the formatter sees null text; a bare nullptr has a type of its own.
    const char16_t* nullWide = nullptr;
    Check({
        ROW(u"1 x 2", u"%s x %s", u"1", u"2"),
        ROW(u"abc", u"%s", "abc"),                         // narrow text in a wide format
        ROW(u"wide", "%s", u"wide"),                       // wide text in a narrow format
        ROW(u"Tray 2|Tray 2|Tray 2|Tray 2", u"%s|%S|%ls|%hs", name, name, name, name),
        ROW(u"Added in x.cpp - Line: 42", u"Added in %s - Line: %ld", "x.cpp", 42),
        ROW(u"abc                              |", u"%-33s|", u"abc"),
        ROW(u"                              abc|", u"%33s|", "abc"),
        ROW(u"    \u00E9|", u"%5s|", u"\u00E9"),
        ROW(u"ab", u"%.2s", u"abcdef"),
        ROW(u"abc", u"%.*s", 3, "abcdef"),
        ROW(u"(null)", u"%s", nullWide),
        ROW(u"\u20AC", "%s", "\x80"),                      // narrow text is Windows-1252
        ROW(u"\u00E91", "\xE9%d", 1),                      // so is a narrow format
        ROW(u"A\u20AC", u"%c%c", u'A', char16_t(0x20AC)),
        ROW(u"\u20AC", "%c", char(0x80)),
        ROW(u"  x", u"%3c", u'x'),
        ROW(u"100%", u"%d%%", 100),
        ROW(u"no conversions", u"no conversions"),
        ROW(u"1", u"%d", 1, 2, 3),                         // arguments left over are ignored
    });
}

// The 300 literal characters must come through uncut ahead of both conversions, giving 304 in all.
TEST(KFormatTest, LongNarrowFormat) {
    const std::string format = std::string(300, '.') + "%d|%s";
    EXPECT_EQ(KovraUtilities::formatString(format.c_str(), 12, u"x").ToU16String(), std::u16string(300, u'.') + u"12|x");
}

// The size prefix decides how many low bits of the argument count, and the letter decides the
// sign. So 0x100000001 under %ld keeps 32 bits and gives 1, 65535 under %hd is sixteen set bits
// and gives -1, and 257 under %hhu keeps 8 bits and gives 1. A negative width given through *
// means left alignment: -4 with 42 prints "42" and two spaces.
TEST(KFormatTest, Integers) {
    Check({
        ROW(u"00042mm", u"%.5d%s", 42, u"mm"),
        ROW(u"1", u"%ld", int64_t(0x100000001)),           // long is 32 bits
        ROW(u"-1", u"%ld", int64_t(-1)),
        ROW(u"4294967295", u"%lu", std::numeric_limits<uint64_t>::max()),
        ROW(u"34567890", u"%lx", uint64_t(0x1234567890)),
        ROW(u"5", u"%d", int64_t(0x100000005)),
        ROW(u"4294967295", u"%u", -1),
        ROW(u"ffffffff", u"%x", -1),
        ROW(u"-9223372036854775808", u"%I64d", std::numeric_limits<int64_t>::min()),
        ROW(u"18446744073709551615", u"%I64u", std::numeric_limits<uint64_t>::max()),
        ROW(u"123456789abc", u"%I64x", uint64_t(0x123456789ABC)),
        ROW(u"-5000000000", u"%lld", int64_t(-5000000000)),
        ROW(u"5000000000", u"%Id", int64_t(5000000000)),
        ROW(u"0x1234567890", u"%#Ix", uint64_t(0x1234567890)),
        ROW(u"7", u"%I32d", int64_t(0x700000007)),
        ROW(u"-1", u"%hd", 65535),
        ROW(u"1", u"%hhu", 257),
        ROW(u"FF 377 0xff 0XFF 010 0", u"%X %o %#x %#X %#o %#x", 255, 255, 255, 255, 8, 0),
        ROW(u"+5| 5|-0042|42   |  007||   42|42  |42  ", u"%+d|% d|%05d|%-5d|%5.3d|%.0d|%*d|%-*d|%*d", 5, 5,
            -42, 42, 7, 0, 5, 42, 4, 42, -4, 42),
        ROW(u" -042", u"%05.3d", -42),                      // a precision switches zero padding off
        ROW(u"1.0", u"%d.%d", 1, 0),
        ROW(u"-2147483648", u"%d", std::numeric_limits<int32_t>::min()),
        ROW(u"1 0", u"%d %d", true, false),
        ROW(u"65", u"%u", u'A'),
    });
}

TEST(KFormatTest, FloatingAndPointers) {
    int anchor = 0;
    (void)anchor;
    Check({
        ROW(u"3.141590", u"%f", 3.14159),
        ROW(u"3.14", u"%.2f", 3.14159),
        ROW(u"     3.142|", u"%10.3f|", 3.14159),
        ROW(u"3.142     |", u"%-10.3f|", 3.14159),
        ROW(u"+0003.1", u"%+07.1f", 3.14159),
        ROW(u"1.234568e+04", u"%e", 12345.678),
        ROW(u"1E-10", u"%G", 1e-10),
        ROW(u"0.0001", u"%g", 0.0001),
        ROW(u"2.000000", u"%f", 2),
        ROW(u"0.5", u"%g", 0.5f),
        ROW(u"0000000000001234", u"%p", reinterpret_cast<const void*>(uintptr_t(0x1234))),
        ROW(u"0000000000000000", u"%p", nullptr),
    });
}

// Covers formats that stop before their letter, unknown letters, too few arguments, arguments of
// the wrong kind, and widths or precisions that are too large.
TEST(KFormatTest, BadFormatsThrow) {
    const char16_t* text = u"text";
    EXPECT_THROW(KovraUtilities::formatString(u"50%"), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%5", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%5.", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%l", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%q", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%d"), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%d %d", 1), KFormatError);
    // The star takes the 5 as the width, which leaves no value for d.
    EXPECT_THROW(KovraUtilities::formatString(u"%*d", 5), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%s", 5), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%d", text), KFormatError);
    // Unlike an integer under %f, a floating value is not converted for an integer letter.
    EXPECT_THROW(KovraUtilities::formatString(u"%d", 1.5), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%f", text), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%*d", u"x", 5), KFormatError);
    // %n is refused even when a pointer is supplied for it.
    EXPECT_THROW(KovraUtilities::formatString(u"%n", static_cast<void*>(&text)), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%Ld", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%99999999d", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%.99999999d", 1), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(u"%s", static_cast<const void*>(&text)), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString(static_cast<const char16_t*>(nullptr)), KFormatError);
    EXPECT_THROW(KovraUtilities::formatString("%d"), KFormatError);
    CKString s(u"kept");
    EXPECT_THROW(s.Format(u"%d"), KFormatError);
    EXPECT_EQ(s.ToU16String(), u"kept");  // a failed Format leaves the text alone
}

TEST(KFormatTest, SafeFormatStringSubstitutesForUnusableMessages) {
    // Only the start of the message is pinned here; the comparisons below use the full text, so
    // its ending may change freely.
    const std::u16string fixed = KovraUtilities::EmptyMessageText().ToU16String();
    ASSERT_EQ(fixed.rfind(u"A message argument was supplied, but the resulting string is empty.", 0), 0u);

    // Without arguments an empty result is legitimate and stays empty; the same empty format with
    // an argument gives the fixed message at the end of this test.
    EXPECT_TRUE(KovraUtilities::SafeFormatString("").IsEmpty());
    EXPECT_TRUE(KovraUtilities::SafeFormatString(u"").IsEmpty());
    EXPECT_TRUE(KovraUtilities::SafeFormatString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(KovraUtilities::SafeFormatString("EventId: %s", u"42").ToU16String(), u"EventId: 42");
    EXPECT_EQ(KovraUtilities::SafeFormatString("FeatureChangeId=%ld", 7).ToU16String(), u"FeatureChangeId=7");
    EXPECT_EQ(KovraUtilities::SafeFormatString(u"plain").ToU16String(), u"plain");
    // Cannot be formatted.
    EXPECT_EQ(KovraUtilities::SafeFormatString("%d").ToU16String(), fixed);
    EXPECT_EQ(KovraUtilities::SafeFormatString(u"%s", 12).ToU16String(), fixed);
    EXPECT_EQ(KovraUtilities::SafeFormatString(u"%q", 12).ToU16String(), fixed);
    // Empty although arguments were given.
    EXPECT_EQ(KovraUtilities::SafeFormatString("%s", u"").ToU16String(), fixed);
    EXPECT_EQ(KovraUtilities::SafeFormatString("", 5).ToU16String(), fixed);
}

}  // namespace
