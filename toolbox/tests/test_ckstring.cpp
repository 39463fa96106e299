/*
 * Pins down how CKString behaves, from buffer sharing and locking through searching, editing and
 * comparison to conversion. Text is compared through U, and sharing is seen by comparing c_str()
 * pointers. Several strings may use one buffer until one of them is modified, so the tests change
 * one string and then look at the others. Many checks sit on edges: negative or too large
 * positions, null pointers, embedded zeros, and arguments that point into the string's own text.
 * The last test copies one buffer from eight threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"

namespace {

// Comparing as std::u16string keeps these checks independent of CKString's own operators and
// includes embedded zeros.
std::u16string U(const CKString& s) { return s.ToU16String(); }

TEST(CKStringTest, ConstructionAndEmptySharing) {
    // Five ways to make an empty string. The cast picks the char constructor, as a bare nullptr
    // would fit more than one overload.
    CKString a, b(static_cast<const char*>(nullptr)), c(u""), d("", 0), e(u'x', 0);
    // Every empty string is the one shared buffer.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(a.c_str(), d.c_str());
    EXPECT_EQ(a.c_str(), e.c_str());
    EXPECT_EQ(a.c_str()[0], 0);

    EXPECT_EQ(U(CKString("abc")), u"abc");
    EXPECT_EQ(U(CKString("abcdef", 3)), u"abc");
    EXPECT_EQ(U(CKString(u"wide")), u"wide");
    EXPECT_EQ(U(CKString(u"wide", 2)), u"wi");
    EXPECT_EQ(U(CKString(u'z', 3)), u"zzz");
    // 0x80 and 0x9F tell this code page from Latin-1, where they are control codes. 0xE9 is the
    // same in both.
    EXPECT_EQ(CKString("\x80\x9F\xE9").ToU16String(), u"\u20AC\u0178\u00E9");  // Windows-1252
    CKString assigned;
    assigned = "x";
    assigned = u"longer text";
    assigned = u'q';
    EXPECT_EQ(U(assigned), u"q");
}

TEST(CKStringTest, CopiesShareUntilModified) {
    CKString a(u"shared text");
    CKString b(a);
    CKString c;
    c = a;
    // Equal pointers mean that copying and assigning took over the buffer instead of duplicating
    // the text.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    // From here each modification must first give its string a buffer of its own, or the change
    // would show in a.
    b.SetAt(0, u'S');
    b += u"!";
    c.MakeUpper();
    EXPECT_EQ(U(a), u"shared text");
    EXPECT_EQ(U(b), u"Shared text!");
    EXPECT_EQ(U(c), u"SHARED TEXT");
    CKString moved(std::move(b));
    EXPECT_EQ(U(moved), u"Shared text!");
    EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from is empty
}

TEST(CKStringTest, LockedBufferIsCopiedNotShared) {
    CKString a(u"abc");
    // The pointer allows writing into the buffer, so as long as it is out a copy must get its own
    // text. Sharing would let the writes below reach the copy.
    char16_t* p = a.GetBuffer(10);
    CKString copy(a);
    EXPECT_NE(copy.c_str(), p);
    EXPECT_EQ(U(copy), u"abc");
    // Index 3 overwrites the old terminator, which is why a new one follows at 4. Both fit in the
    // ten units asked for.
    p[3] = u'd';
    p[4] = 0;
    // Without an argument the length is measured up to the first zero, which gives 4 here.
    a.ReleaseBuffer();
    EXPECT_EQ(U(a), u"abcd");
    EXPECT_EQ(U(copy), u"abc");
    // Once released the buffer is shareable again.
    CKString again(a);
    EXPECT_EQ(again.c_str(), a.c_str());

    // A shared buffer is not written through GetBuffer.
    CKString x(u"orig"), y(x);
    // y still shares with x at this point, so GetBuffer has to separate it before handing out the
    // pointer.
    y.GetBuffer()[0] = u'O';
    y.ReleaseBuffer();
    EXPECT_EQ(U(x), u"orig");
    EXPECT_EQ(U(y), u"Orig");
}

TEST(CKStringTest, GetBufferSetLengthAndRelease) {
    CKString s;
    char16_t* p = s.GetBufferSetLength(1024);
    // The length is 1024 at once, before anything is written. ReleaseBuffer(-1) below cuts it back
    // to the 9 units ahead of the zero.
    EXPECT_EQ(s.GetLength(), 1024);
    std::u16string text = u"watermark";
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    s.ReleaseBuffer(-1);
    EXPECT_EQ(U(s), u"watermark");

    // Without a terminator ReleaseBuffer(-1) stops at the buffer's end.
    CKString t;
    char16_t* q = t.GetBuffer(6);
    // Fills all the units asked for and leaves no zero among them, so the search for the end must
    // be bounded.
    std::fill_n(q, 6, u'x');
    t.ReleaseBuffer(-1);
    EXPECT_EQ(U(t), u"xxxxxx");
    t.GetBuffer();
    // An explicit length is taken as given, without looking for a terminator.
    t.ReleaseBuffer(2);
    EXPECT_EQ(U(t), u"xx");
}

TEST(CKStringTest, FindEdges) {
    // An empty pattern is found at the start position itself, up to and including the length: for
    // "abc", start 3 gives 3 and start 4 gives -1. A negative start counts as 0.
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        int start;
        int expected;
    } cases[] = {
        {u"abc", u"", 0, 0},       {u"abc", u"", 2, 2},     {u"abc", u"", 3, 3},   {u"abc", u"", 4, -1},
        {u"abc", u"c", 3, -1},     {u"abcabc", u"bc", 2, 4}, {u"abc", u"abcd", 0, -1}, {u"abc", u"a", -5, 0},
        {u"", u"", 0, 0},          {u"", u"a", 0, -1},      {u"aaa", u"aa", 1, 1}, {u"Abc", u"a", 0, -1},
    };
    for (const Case& c : cases) {
        CKString s(c.text);
        EXPECT_EQ(s.Find(c.pattern, c.start), c.expected) << "text '" << CKString(c.text).ToUtf8() << "' pattern '"
                                                          << CKString(c.pattern).ToUtf8() << "' start " << c.start;
        // The overload taking a CKString must agree with the pointer form in every case.
        EXPECT_EQ(s.Find(CKString(c.pattern), c.start), c.expected);
    }
    CKString s(u"a.b.c");
    EXPECT_EQ(s.Find(u'.'), 1);
    EXPECT_EQ(s.Find(u'.', 2), 3);
    EXPECT_EQ(s.Find(u'.', 5), -1);
    EXPECT_EQ(s.Find(u'.', 50), -1);
    EXPECT_EQ(s.Find(u'x'), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 3);
    EXPECT_EQ(s.ReverseFind(u'x'), -1);
    // The earliest place in the text wins, not the order within the set: 'b' at 2 comes before 'c'
    // at 4.
    EXPECT_EQ(s.FindOneOf(u"cb"), 2);
    EXPECT_EQ(s.FindOneOf(u""), -1);
    // A null pattern behaves like an empty one and is found at 0.
    EXPECT_EQ(s.Find(static_cast<const char16_t*>(nullptr)), 0);
}

TEST(CKStringTest, ExtractionClamps) {
    CKString s(u"abcdef");
    EXPECT_EQ(U(s.Mid(2)), u"cdef");
    EXPECT_EQ(U(s.Mid(2, 2)), u"cd");
    EXPECT_EQ(U(s.Mid(4, 100)), u"ef");
    EXPECT_EQ(U(s.Mid(6)), u"");
    EXPECT_EQ(U(s.Mid(60, 2)), u"");
    // The start is raised to 0 but the count stays 2, so the result is "ab" and not empty.
    EXPECT_EQ(U(s.Mid(-3, 2)), u"ab");
    EXPECT_EQ(U(s.Mid(1, -1)), u"");
    // Start plus count would overflow an int here, so the count has to be limited by the 3 units
    // that remain.
    EXPECT_EQ(U(s.Mid(3, INT32_MAX)), u"def");
    EXPECT_EQ(U(s.Left(2)), u"ab");
    EXPECT_EQ(U(s.Left(99)), u"abcdef");
    EXPECT_EQ(U(s.Left(-1)), u"");
    EXPECT_EQ(U(s.Right(2)), u"ef");
    EXPECT_EQ(U(s.Right(99)), u"abcdef");
    EXPECT_EQ(U(s.Right(-1)), u"");
    // The set is unordered: the scan stops at 'c', the first unit of the text that is in it.
    EXPECT_EQ(U(s.SpanExcluding(u"dc")), u"ab");
    EXPECT_EQ(U(s.SpanExcluding(u"xyz")), u"abcdef");
    EXPECT_EQ(U(s.SpanIncluding(u"ba")), u"ab");
    EXPECT_EQ(U(s.SpanIncluding(u"z")), u"");
}

TEST(CKStringTest, TokenizeKeepsEmptyPieces) {
    // There is one piece more than there are separators: "a,,b," has three commas and gives four
    // pieces, and empty text gives one empty piece.
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"a,b,c", {u"a", u"b", u"c"}},
        {u"a,,b,", {u"a", u"", u"b", u""}},
        {u",", {u"", u""}},
        {u"", {u""}},
        {u"abc", {u"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> got;
        for (const CKString& p : CKString(c.text).Tokenize(u',')) got.push_back(U(p));
        EXPECT_EQ(got, c.pieces) << CKString(c.text).ToUtf8();
    }
}

TEST(CKStringTest, CompareGivesDifferenceOfFirstDifferingUnits) {
    // Past the end of the shorter text a zero is compared, so "ab" against "abc" gives 0 - 'c', or
    // -99. Units count as unsigned: 0xFFFF against 'a' gives 65438, not a negative number.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"abc", u"abc", 0},  {u"abc", u"abd", -1},       {u"abd", u"abc", 1},
        {u"ab", u"abc", -'c'}, {u"abc", u"ab", 'c'},      {u"", u"", 0},
        {u"", u"a", -'a'},    {u"\uFFFF", u"a", 0xFFFF - 'a'}, {u"Version", u"version", 'V' - 'v'},
    };
    for (const Case& c : cases) {
        CKString a(c.a);
        EXPECT_EQ(a.Compare(c.b), c.expected) << a.ToUtf8() << " vs " << CKString(c.b).ToUtf8();
        EXPECT_EQ(a.Compare(CKString(c.b)), c.expected);
        EXPECT_EQ(a.compare(c.b), c.expected);
    }
    // Null compares like an empty string, so the result is the first unit itself.
    EXPECT_EQ(CKString(u"a").Compare(static_cast<const char16_t*>(nullptr)), 'a');
    // Embedded zero units take part in a comparison of two strings.
    CKString withZero(u"a\0b", 3), plain(u"a");
    EXPECT_GT(withZero.Compare(plain), 0);
    EXPECT_NE(withZero, plain);

    EXPECT_EQ(CKString(u"Version").CompareNoCase(u"vERSION"), 0);
    EXPECT_EQ(CKString(u"\u00C9T\u00C9").CompareNoCase(CKString(u"\u00E9t\u00E9")), 0);
    // In plain code units 'a' comes after 'B', so the order is right only if case is removed
    // first.
    EXPECT_LT(CKString(u"apple").CompareNoCase(u"Banana"), 0);
    EXPECT_GT(CKString(u"abc").CompareNoCase(u"AB"), 0);
    EXPECT_TRUE(CKString(u"a") < CKString(u"b"));
}

TEST(CKStringTest, HashValue) {
    // hash = hash * 31 + unit, 32-bit wrapping.
    EXPECT_EQ(CKString().GetHashValue(), 0u);
    EXPECT_EQ(CKString(u"a").GetHashValue(), 97u);
    EXPECT_EQ(CKString(u"hello").GetHashValue(), 99162322u);
    // This word lands exactly on the top bit, a value that needs unsigned wrapping to be well
    // defined.
    EXPECT_EQ(CKString(u"polygenelubricants").GetHashValue(), 0x80000000u);
    // The hasher object uses the same formula: 97 * 31 + 98 is 3105.
    EXPECT_EQ(CKStringHash()(CKString(u"ab")), 97u * 31u + 98u);
}

TEST(CKStringTest, TrimAndBlank) {
    // The tail holds a no-break space and an ideographic space, which count as blanks along with
    // the ASCII ones.
    CKString s(u" \t\r\n text \u00A0\u3000");
    // Works on a temporary copy, so s still has its blanks for the checks that follow.
    EXPECT_EQ(U(CKString(s).TrimLeft()), u"text \u00A0\u3000");
    EXPECT_EQ(U(CKString(s).TrimRight()), u" \t\r\n text");
    EXPECT_EQ(U(s.Trim()), u"text");
    EXPECT_EQ(U(CKString(u"xxaxx").TrimLeft(u'x')), u"axx");
    EXPECT_EQ(U(CKString(u"xxaxx").TrimRight(u'x')), u"xxa");
    EXPECT_EQ(U(CKString(u"   ").Trim()), u"");
    EXPECT_TRUE(CKString().IsBlank());
    EXPECT_TRUE(CKString(u" \t\u00A0").IsBlank());
    EXPECT_FALSE(CKString(u" x ").IsBlank());
}

TEST(CKStringTest, CaseAndReverse) {
    // U+0178 and U+00FF are one letter in two cases, on either side of the Latin-1 border, so a
    // fixed offset between the cases would not do.
    EXPECT_EQ(U(CKString(u"MiXeD \u00C0\u00DE\u0178\u0410").MakeLower()), u"mixed \u00E0\u00FE\u00FF\u0430");
    EXPECT_EQ(U(CKString(u"mixed \u00E0\u00FF\u0101").MakeUpper()), u"MIXED \u00C0\u0178\u0100");
    EXPECT_EQ(U(CKString(u"abc").MakeReverse()), u"cba");
    // A surrogate pair stays in order.
    EXPECT_EQ(U(CKString(u"a\U0001F600b").MakeReverse()), u"b\U0001F600a");
}

TEST(CKStringTest, RemoveReplaceInsertDelete) {
    CKString s(u"a-b-c-");
    EXPECT_EQ(s.Remove(u'-'), 3);
    EXPECT_EQ(U(s), u"abc");
    EXPECT_EQ(s.Remove(u'x'), 0);

    CKString r(u"a.b.c");
    EXPECT_EQ(r.Replace(u'.', u'/'), 2);
    EXPECT_EQ(U(r), u"a/b/c");
    // Replacing a character by itself counts as no replacement, although two are present.
    EXPECT_EQ(r.Replace(u'/', u'/'), 0);

    // Matches are taken from left to right without overlap, so "aaa" has one "aa". Inserted text
    // is not searched again, or "ab" to "abab" would never end. An empty pattern matches nothing,
    // and a null replacement deletes.
    struct Case {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        int count;
        const char16_t* result;
    } cases[] = {
        {u"aaa", u"aa", u"b", 1, u"ba"},      {u"abab", u"ab", u"abab", 2, u"abababab"},
        {u"abc", u"", u"x", 0, u"abc"},       {u"abc", u"b", u"", 1, u"ac"},
        {u"abc", u"b", nullptr, 1, u"ac"},    {u"abc", u"x", u"y", 0, u"abc"},
    };
    for (const Case& c : cases) {
        CKString t(c.text);
        EXPECT_EQ(t.Replace(c.from, c.to), c.count) << CKString(c.text).ToUtf8();
        EXPECT_EQ(U(t), c.result);
    }

    CKString i(u"ac");
    // Insert returns the new length, and positions outside the text are moved to the nearer end:
    // 99 appends and -3 puts the text in front.
    EXPECT_EQ(i.Insert(1, u'b'), 3);
    EXPECT_EQ(i.Insert(99, u"de"), 5);
    EXPECT_EQ(i.Insert(-3, u"_"), 6);
    EXPECT_EQ(U(i), u"_abcde");
    // The source is the buffer being changed, so its text has to survive the shift. "_a", the
    // whole "_abcde" and the old rest "bcde" make 12 units.
    EXPECT_EQ(i.Insert(2, i.c_str()), 12);  // inserting its own text
    EXPECT_EQ(U(i), u"_a_abcdebcde");
    EXPECT_EQ(i.Delete(0, 3), 9);
    // Just two units are left from position 7, so the count of 50 is cut down. The next call
    // starts past the end and changes nothing, and -1 counts as 0.
    EXPECT_EQ(i.Delete(7, 50), 7);
    EXPECT_EQ(i.Delete(99), 7);
    EXPECT_EQ(i.Delete(-1, 1), 6);
    EXPECT_EQ(U(i), u"bcdebc");
}

TEST(CKStringTest, Concatenation) {
    CKString a(u"ab");
    CKString b = a + u"cd";
    EXPECT_EQ(U(b), u"abcd");
    EXPECT_EQ(U(u"<" + b), u"<abcd");
    EXPECT_EQ(U(b + u'!'), u"abcd!");
    EXPECT_EQ(U(a + b), u"ababcd");
    EXPECT_EQ(U(CKString() + a), u"ab");
    a += a;
    EXPECT_EQ(U(a), u"abab");
    // The argument points into the string's own buffer. If that moves to grow, the text must be
    // taken from the old one before it goes.
    a += a.c_str() + 2;  // a part of its own text
    EXPECT_EQ(U(a), u"ababab");
    a += "\x80";
    EXPECT_EQ(U(a), u"ababab\u20AC");

    // Appends one unit at a time so that the buffer has to grow repeatedly, with a std::u16string
    // kept alongside as the model.
    CKString grown;
    std::u16string expected;
    for (int k = 0; k < 5000; ++k) {
        char16_t ch = char16_t(u'a' + k % 26);
        grown += ch;
        expected.push_back(ch);
    }
    EXPECT_EQ(U(grown), expected);
}

TEST(CKStringTest, AnsiCodePageRoundTrip) {
    // Every byte survives a round trip (the undefined ones map to themselves).
    std::string all;
    // Starts at 1 because a zero would end the text for the constructor used below.
    for (int b = 1; b < 256; ++b) all.push_back(char(b));
    CKString s(all.c_str());
    EXPECT_EQ(s.GetLength(), 255);
    ByteBuffer bytes = s.GetAsMultiByte();
    // 255 characters and the terminating zero, which is part of the size.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 255), all);
    EXPECT_EQ(bytes.data()[255], 0);

    // Characters outside the code page become one '?' each.
    CKString wide(u"\u4E00x\U0001F600\u20AC");
    char out[16];
    // The result counts the terminator: '?', 'x', '?', 0x80 and the zero make 5. The surrogate
    // pair is one character and gives one '?'. A buffer of 4 is refused with 0 below, while 5 just
    // fits.
    EXPECT_EQ(wide.GetAsMultiByte(out, sizeof out), 5);
    EXPECT_STREQ(out, "?x?\x80");
    EXPECT_EQ(wide.GetAsMultiByte(out, 4), 0);
    EXPECT_EQ(wide.GetAsMultiByte(out, 5), 5);
    EXPECT_EQ(CKString().GetAsMultiByte(out, 1), 1);
    EXPECT_EQ(CKString().GetAsMultiByte().size(), 1u);
}

TEST(CKStringTest, Utf8Boundary) {
    CKString s(u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(s.ToUtf8(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(CKString::FromUtf8(s.ToUtf8()), s);
    // Malformed input and lone surrogates become U+FFFD.
    EXPECT_EQ(U(CKString::FromUtf8("a\xC3(b\xFF\xED\xA0\x80z")), u"a\uFFFD(b\uFFFD\uFFFDz");
    EXPECT_EQ(U(CKString::FromUtf8("\xE2\x82")), u"\uFFFD");
    // The high surrogate has no partner and is written as the three bytes of U+FFFD.
    EXPECT_EQ(CKString(u"\xD800x", 2).ToUtf8(), "\xEF\xBF\xBDx");
}

TEST(CKStringTest, Base64OfUtf16) {
    CKString s(u"A\u20AC");  // 41 00 AC 20
    CKString encoded = s.Base64EncodeUnicodeString();
    // Four bytes are one group of three and one left over, hence the "==". The terminator is not
    // encoded.
    EXPECT_EQ(U(encoded), u"QQCsIA==");
    CKString back;
    ASSERT_TRUE(back.Base64DecodeAsUnicodeString(encoded));
    EXPECT_EQ(back, s);
    EXPECT_EQ(U(CKString().Base64EncodeUnicodeString()), u"");

    CKString kept(u"kept");
    // "QQ==" is valid Base64 but decodes to a single byte, half a UTF-16 unit.
    EXPECT_FALSE(kept.Base64DecodeAsUnicodeString(CKString(u"QQ==")));   // odd byte count
    EXPECT_FALSE(kept.Base64DecodeAsUnicodeString(CKString(u"QQ*A")));   // not Base64
    // A failed decode leaves the target's text as it was.
    EXPECT_EQ(U(kept), u"kept");

    // The const form reads this string as the Base64 text.
    EXPECT_EQ(encoded.Base64DecodeAsUnicodeString(), s);
    // This form has no success flag and gives an empty string on failure, the same answer as for
    // empty text.
    EXPECT_TRUE(CKString(u"QQ*A").Base64DecodeAsUnicodeString().IsEmpty());
}

TEST(CKStringTest, UrlEscaping) {
    CKString s(u"a b/\u00E4~-_.");
    // A space becomes %20 and not '+', the letter is escaped as its two UTF-8 bytes, and "~-_."
    // pass unchanged.
    EXPECT_EQ(U(s.UrlEncode()), u"a%20b%2F%C3%A4~-_.");
    EXPECT_EQ(s.UrlEncode().UrlDecode(), s);
    // What is no full escape stays as text: "%zz", then "%4" because a '%' follows it, and the
    // last '%'. Only "%41" is turned into 'A'.
    EXPECT_EQ(U(CKString(u"%zz%4%41%").UrlDecode()), u"%zz%4A%");
    // Lower-case hex digits work too, and the two bytes are joined before being read as UTF-8.
    EXPECT_EQ(U(CKString(u"%c3%a4").UrlDecode()), u"\u00E4");
}

TEST(CKStringTest, AccessOutOfRangeThrows) {
    CKString s(u"ab");
    EXPECT_EQ(s.GetAt(1), u'b');
    EXPECT_EQ(s[0], u'a');
    // Position 2 equals the length. The terminator there can be read through c_str() but is out of
    // range for GetAt.
    EXPECT_THROW(s.GetAt(2), ExceptionIndexOutOfBounds);
    EXPECT_THROW(s.GetAt(-1), ExceptionIndexOutOfBounds);
    EXPECT_THROW(s.SetAt(2, u'x'), ExceptionIndexOutOfBounds);
    EXPECT_THROW(CKString().GetAt(0), ExceptionIndexOutOfBounds);
}

TEST(CKStringTest, NumericOnly) {
    // Empty text is not numeric, and neither a sign nor a blank is tolerated.
    struct Case {
        const char16_t* text;
        bool expected;
    } cases[] = {{u"0123456789", true}, {u"", false}, {u"12a", false}, {u"-1", false}, {u" 1", false}};
    for (const Case& c : cases) EXPECT_EQ(CKString(c.text).IsContainNumericCharsOnly(), c.expected);
}

TEST(CKStringTest, FormatReplacesText) {
    CKString s(u"old");
    s.Format(u"%d.%d", 1, 0);
    EXPECT_EQ(U(s), u"1.0");
    // The old text is read while the new one is made, so the result must be complete before the
    // old buffer is given up.
    s.Format(u"<%s>", s);  // its own text as argument
    EXPECT_EQ(U(s), u"<1.0>");
    s.AppendFormat(u"%s%u", u"#", 7u);
    EXPECT_EQ(U(s), u"<1.0>#7");
    // A narrow format string still takes UTF-16 text for %s.
    s.Format("%s", u"narrow format");
    EXPECT_EQ(U(s), u"narrow format");
}

TEST(CKStringTest, ConcurrentCopiesOfOneBuffer) {
    const CKString shared(u"one text shared by every thread");
    std::vector<std::thread> threads;
    // Every round makes two more users of the one buffer and drops them again, 160,000 rounds in
    // all. A lost update of the user count would free the buffer early or never.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared] {
            for (int k = 0; k < 20000; ++k) {
                CKString copy(shared);
                CKString other;
                other = copy;
                // Ends the process on a mismatch instead of recording a test failure from inside a
                // thread.
                if (other.GetLength() != shared.GetLength()) std::abort();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(U(shared), u"one text shared by every thread");
    CKString last(shared);
    // After all copies are gone the buffer must still be intact and shareable.
    EXPECT_EQ(last.c_str(), shared.c_str());
}

}  // namespace
