/*
 * Checks the utility functions with tables of inputs and exact results: Base64, number parsing,
 * string splitting and replacing, registry key names, file paths, module names and error texts.
 * Encode and Decode wrap the two-step Base64 protocol, in which the caller asks for a length,
 * supplies a buffer and gets the written count back through the same variable. The registry hive
 * and interactivity checks change process-wide state, so a guard object puts that state back when
 * the test ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/ActivationContext.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"

namespace {

// Checks on each call that the length asked for beforehand equals the length written. The buffer
// starts as '#', which is not a Base64 character, so a position left unwritten would show up in
// comparisons.
std::u16string Encode(const std::string& bytes, uint32_t flags = KovraUtilities::BASE64_FLAG_NONE) {
    int length = KovraUtilities::Base64EncodeGetRequiredLength(int(bytes.size()), flags);
    std::u16string out(size_t(length), u'#');
    // Carries the room available into the call and the count written out of it.
    int inOut = length;
    EXPECT_TRUE(KovraUtilities::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()),
                                             out.data(), &inOut, flags));
    EXPECT_EQ(inOut, length) << "the required length is the written length";
    out.resize(size_t(inOut));
    return out;
}

// Answers the decoder's verdict and leaves the bytes empty on failure. The required length is an
// upper estimate from the text size; the call replaces it with the real count.
bool Decode(const std::u16string& text, std::string& bytes) {
    int length = KovraUtilities::Base64DecodeGetRequiredLength(int(text.size()));
    // One extra byte keeps the vector from being empty, so there is a buffer to point at even for
    // empty text.
    std::vector<uint8_t> out(size_t(length) + 1);
    int inOut = length;
    bool ok = KovraUtilities::Base64Decode(text.data(), int(text.size()), out.data(), &inOut);
    bytes.assign(reinterpret_cast<const char*>(out.data()), ok ? size_t(inOut) : 0);
    return ok;
}

// Covers each remainder of the byte count divided by three. One byte left over gives two
// characters and "==", two give three characters and "=". The decoder must accept the text with or
// without that padding.
TEST(KovraUtilitiesBase64, Rfc4648Vectors) {
    struct Case {
        const char* bytes;
        const char16_t* padded;
        const char16_t* unpadded;
    } cases[] = {
        {"", u"", u""},           {"f", u"Zg==", u"Zg"},         {"fo", u"Zm8=", u"Zm8"},
        {"foo", u"Zm9v", u"Zm9v"}, {"foob", u"Zm9vYg==", u"Zm9vYg"}, {"fooba", u"Zm9vYmE=", u"Zm9vYmE"},
        {"foobar", u"Zm9vYmFy", u"Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.padded) << c.bytes;
        EXPECT_EQ(Encode(c.bytes, KovraUtilities::BASE64_FLAG_NOPAD), c.unpadded) << c.bytes;
        std::string back;
        EXPECT_TRUE(Decode(c.padded, back));
        EXPECT_EQ(back, c.bytes);
        EXPECT_TRUE(Decode(c.unpadded, back));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(KovraUtilitiesBase64, LineBreaksEvery76Characters) {
    // Three bytes of 0xFB encode as "+/v7", so the text holds the last two characters of the
    // alphabet. 120 bytes are 40 groups of three, hence 160 characters.
    std::string bytes(120, '\xFB');
    std::u16string lines = Encode(bytes);
    // 160 characters: two full lines each ended by CR LF, then 8.
    ASSERT_EQ(lines.size(), 160u + 4u);
    // The first line takes positions 0 to 75 and its break 76 and 77; the second line takes 78 to
    // 153 and its break 154 and 155.
    EXPECT_EQ(lines.substr(76, 2), u"\r\n");
    EXPECT_EQ(lines.substr(154, 2), u"\r\n");
    EXPECT_EQ(lines.find(u'\r', 156), std::u16string::npos);
    // 57 bytes make 76 characters, and the break is written although nothing follows it: 78.
    EXPECT_EQ(Encode(std::string(57, 'x')).size(), 78u);  // exactly one full line
    EXPECT_EQ(Encode(bytes, KovraUtilities::BASE64_FLAG_NOCRLF).size(), 160u);
    std::string back;
    ASSERT_TRUE(Decode(lines, back));
    EXPECT_EQ(back, bytes);

    // The required length matches the encoder for every count and flag.
    for (uint32_t flags = 0; flags < 4; ++flags)
        for (int n = 0; n < 240; ++n) Encode(std::string(size_t(n), char(n)), flags);
}

TEST(KovraUtilitiesBase64, ShortBuffersAndBadInput) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    char16_t out[8];
    // Four bytes need eight characters, so room for seven must fail, and the variable then reports
    // the room needed.
    int length = 7;
    EXPECT_FALSE(KovraUtilities::Base64Encode(bytes, 4, out, &length));
    EXPECT_EQ(length, 8);
    // INT_MAX / 4 is the largest byte count accepted; one more throws instead of overflowing the
    // length computation.
    EXPECT_THROW(KovraUtilities::Base64EncodeGetRequiredLength(INT_MAX / 4 + 1), ExceptionInvalidArgument);
    EXPECT_THROW(KovraUtilities::Base64EncodeGetRequiredLength(-1), ExceptionInvalidArgument);
    EXPECT_GT(KovraUtilities::Base64EncodeGetRequiredLength(INT_MAX / 4, KovraUtilities::BASE64_FLAG_NOCRLF), 0);

    std::string back;
    // In order: a foreign character, incomplete padding, a lone character whose 6 bits make no
    // byte, data after padding, padding at the start, and a lone character after a full group.
    for (const char16_t* bad : {u"Zm9v!", u"Zg=", u"Z", u"Zg==Zg==", u"=Zg=", u"Zm9vY"}) {
        EXPECT_FALSE(Decode(bad, back)) << CKString(bad).ToUtf8();
    }
    // White space before, between and after the groups is skipped.
    EXPECT_TRUE(Decode(u" Zm9v\r\nYmFy\t", back));
    EXPECT_EQ(back, "foobar");

    uint8_t small[2];
    int room = 2;
    EXPECT_FALSE(KovraUtilities::Base64Decode(u"Zm9v", 4, small, &room));
    // As with encoding, a failed call reports the room needed, here 3 bytes.
    EXPECT_EQ(room, 3);
}

// The parser moves the pointer and the remaining count together past what it used, and leaves both
// alone on failure, even after reading a sign as in "+x". A number outside the 32-bit range is a
// failure, not a clamped value, yet INT32_MIN itself must parse.
TEST(KovraUtilitiesParse, WholeDecimalNumber) {
    using K = KovraUtilities;
    struct Case {
        const char16_t* text;
        // The number of characters the parser may look at, which can be less than the text:
        // "12345" with 2 gives 12.
        int remaining;
        K::NegativeNumbersEnum negative;
        bool ok;
        int32_t value;
        int consumed;
    } cases[] = {
        {u"123abc", 6, K::eNegativeNotAllowed, true, 123, 3},
        {u"+7", 2, K::eNegativeNotAllowed, true, 7, 2},
        {u"-7", 2, K::eNegativeNotAllowed, false, 0, 0},
        {u"-7", 2, K::eNegativeAllowed, true, -7, 2},
        {u"", 0, K::eNegativeAllowed, false, 0, 0},
        {u"+", 1, K::eNegativeAllowed, false, 0, 0},
        {u"+x", 2, K::eNegativeAllowed, false, 0, 0},
        {u"x1", 2, K::eNegativeAllowed, false, 0, 0},
        {u"12345", 2, K::eNegativeAllowed, true, 12, 2},
        {u"2147483647", 10, K::eNegativeAllowed, true, INT32_MAX, 10},
        {u"2147483648", 10, K::eNegativeAllowed, false, 0, 0},
        {u"-2147483648", 11, K::eNegativeAllowed, true, INT32_MIN, 11},
        {u"99999999999999999999", 20, K::eNegativeAllowed, false, 0, 0},
    };
    for (const Case& c : cases) {
        const char16_t* p = c.text;
        int remaining = c.remaining;
        // A value in no row, so a success that never stored its result would show.
        int32_t value = -12345;
        bool ok = K::WalkBufferToParseWholeDecimalNumber(p, remaining, c.negative, value);
        EXPECT_EQ(ok, c.ok) << CKString(c.text).ToUtf8();
        if (ok) {
            EXPECT_EQ(value, c.value) << CKString(c.text).ToUtf8();
        }
        EXPECT_EQ(p - c.text, c.consumed) << CKString(c.text).ToUtf8();
        EXPECT_EQ(remaining, c.remaining - c.consumed);
    }
}

TEST(KovraUtilitiesParse, CharacterSeparatedStrings) {
    // The old element must be gone afterwards: the function replaces the contents of the vector.
    std::vector<CKString> out{CKString(u"stale")};
    // The pieces are " a ", "", "b" and " ". With both switches on they are trimmed and empty ones
    // dropped; the last becomes empty through trimming, so two remain.
    KovraUtilities::parseCharacterSeparatedStrings(out, CKString(u" a ;;b; "), u';', true, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], u"a");
    EXPECT_EQ(out[1], u"b");
    // With both switches off all four pieces are kept as they stand.
    KovraUtilities::parseCharacterSeparatedStrings(out, CKString(u" a ;;b; "), u';', false, false);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], u" a ");
    EXPECT_EQ(out[1], u"");
    EXPECT_EQ(out[3], u" ");
}

// The input is measured by its length, so zero bytes inside it are copied like any other. The
// search goes on behind each match, which makes "aaaa" hold "aa" twice, not three times. An
// incomplete match at the end is copied unchanged, and an empty pattern matches nothing.
TEST(KovraUtilitiesParse, ReplaceAnsiStringIntoByteBuffer) {
    struct Case {
        std::string input;
        const char* pattern;
        const char* replacement;
        int count;
        std::string output;
    } cases[] = {
        {"a<X>b<X>", "<X>", "yy", 2, "ayybyy"},
        {"<X><X>", "<X>", "", 2, ""},
        {"ab<X", "<X>", "yy", 0, "ab<X"},
        {"no match", "<X>", "yy", 0, "no match"},
        {std::string("a\0<X>\0", 6), "<X>", "!", 1, std::string("a\0!\0", 4)},
        {"aaaa", "aa", "b", 2, "bb"},
        {"abc", "", "z", 0, "abc"},
    };
    for (const Case& c : cases) {
        ByteBuffer out;
        // A byte already in the buffer shows that the function appends and does not overwrite.
        out.appendByte('>');
        int n = KovraUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
            reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), c.pattern, c.replacement, out);
        EXPECT_EQ(n, c.count) << c.input;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), ">" + c.output) << c.input;
    }
}

// The name is cut at its first comma before slashes become commas: "/x,y" is cut to "/x" and then
// gives ",x". In the other order the new comma would cut everything away. A space or dot is
// encoded only as the last character, so "a. ." keeps its inner ones.
TEST(KovraUtilitiesKeys, PrinterNameKey) {
    struct Case {
        const char16_t* name;
        const char16_t* key;
    } cases[] = {
        {u"\\\\server\\printer", u"``server`printer"},
        {u"Office,winspool,Ne01:", u"Office"},
        {u"a/b", u"a,b"},
        {u"/x,y", u",x"},
        {u"a:b*c?d\"e<f>g|h", u"a&CN&b&AS&c&QM&d&DQ&e&LT&f&GT&g&PI&h"},
        {u"name ", u"name&SP&"},
        {u"name.", u"name&DT&"},
        {u"a. .", u"a. &DT&"},
        {u" ", u"&SP&"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(c.name), nullptr).ToU16String(), c.key)
            << CKString(c.name).ToUtf8();
    }
}

// The braces, dashes and hex digits must fill the whole name, apart from a leading server part;
// upper and lower case digits both count.
TEST(KovraUtilitiesKeys, HiddenGuidPrinterNames) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"{0A1B2C3D-4E5F-6789-abcd-EF0123456789}", true},
        {u"\\\\srv\\{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}", true},
        {u"{0A1B2C3D-4E5F-6789-ABCD-EF012345678}", false},     // one digit short
        {u"{0A1B2C3D-4E5F-6789-ABCD+EF0123456789}", false},    // no dash
        {u"{0A1B2C3D-4E5F-6789-ABCD-EF012345678G}", false},    // no hex digit
        {u"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}\\x", false},
        {u"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", false},      // no braces
        {u"(0A1B2C3D-4E5F-6789-ABCD-EF0123456789)", false},
        {u"Office", false},
        {u"", false},
    };
    for (const auto& [name, hidden] : cases)
        EXPECT_EQ(KovraUtilities::IsHiddenGuidPrinterName(CKString(name)), hidden) << CKString(name).ToUtf8();
}

// Port names use other rules than printer names: backslashes become slashes and a colon stays,
// while the printer name's colon is encoded as &CN&. Both are cut at a comma.
TEST(KovraUtilitiesKeys, PortAndCombinedKeys) {
    using K = KovraUtilities;
    EXPECT_EQ(K::ConvertPortNameToRegistryKey(CKString()).ToU16String(), u"PrinterPorts");
    EXPECT_EQ(K::ConvertPortNameToRegistryKey(CKString(u"LPT1:")).ToU16String(), u"PrinterPorts\\LPT1:");
    EXPECT_EQ(K::ConvertPortNameToRegistryKey(CKString(u"\\\\srv\\port,extra")).ToU16String(),
              u"PrinterPorts\\//srv/port");
    EXPECT_EQ(K::CombinePrinterNameAndPortIntoRegistryKey(CKString(u"P:1"), CKString(u"LPT1:")).ToU16String(),
              u"P&CN&1\\PrinterPorts\\LPT1:");
    EXPECT_EQ(K::CombinePrinterNameAndPortIntoRegistryKey(CKString(), CKString(u"LPT1:")).ToU16String(),
              u"PrinterPorts\\LPT1:");
    EXPECT_EQ(K::CombinePrinterNameAndPortIntoRegistryKey(CKString(u"P"), CKString()).ToU16String(),
              u"P\\PrinterPorts");
    // With neither name the result is empty, not the bare PrinterPorts that an empty port alone
    // gives.
    EXPECT_TRUE(K::CombinePrinterNameAndPortIntoRegistryKey(CKString(), CKString()).IsEmpty());
}

TEST(KovraUtilitiesFiles, NamesAndVersions) {
    using K = KovraUtilities;
    // Four 16-bit fields, the highest first.
    EXPECT_EQ(K::GetDisplayableFileVersion(0x0001000200030004ull).ToU16String(), u"1.2.3.4");
    EXPECT_EQ(K::GetDisplayableFileVersion(~0ull).ToU16String(), u"65535.65535.65535.65535");

    // The folder keeps its closing separator and the stem keeps the folder. Both separators count,
    // and just the last dot of the file name is cut, so the dot in "dir.d\file" stays.
    struct Case {
        const char16_t* path;
        const char16_t* file;
        const char16_t* folder;
        const char16_t* stem;
    } cases[] = {
        {u"C:\\dir\\file.txt", u"file.txt", u"C:\\dir\\", u"C:\\dir\\file"},
        {u"/usr/lib/lib.so.1", u"lib.so.1", u"/usr/lib/", u"/usr/lib/lib.so"},
        {u"file", u"file", u"", u"file"},
        {u"dir.d\\file", u"file", u"dir.d\\", u"dir.d\\file"},
        {u"trail\\", u"", u"trail\\", u"trail\\"},
        {u"a.b.c", u"a.b.c", u"", u"a.b"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        CKString p(c.path);
        EXPECT_EQ(K::getFileNameFromFullPath(p).ToU16String(), c.file) << p.ToUtf8();
        EXPECT_EQ(K::getPathFromFileName(p).ToU16String(), c.folder) << p.ToUtf8();
        EXPECT_EQ(K::GetNameWithoutExtension(p).ToU16String(), c.stem) << p.ToUtf8();
    }
    EXPECT_EQ(K::GetNameWithoutExtensionOrSpaces(CKString(u"My Cover Sheet.cov")).ToU16String(), u"MyCoverSheet");
}

TEST(KovraUtilitiesFiles, ModuleNames) {
    CKString exe = KovraUtilities::getModuleName();
    // This and the library name below are tied to the build's target names; renaming a target
    // means changing them here.
    EXPECT_EQ(KovraUtilities::getFileNameFromFullPath(exe).ToU16String(), u"toolbox_tests");
    EXPECT_EQ(exe.GetAt(0), u'/');
    // An address inside a module selects that module; here the function's own address leads to the
    // library that holds it.
    CKString lib = KovraUtilities::getModuleName(reinterpret_cast<const void*>(&KovraUtilities::getModuleName));
    EXPECT_EQ(KovraUtilities::getFileNameFromFullPath(lib).ToU16String(), u"libtoolbox.so");
    CKString folder = KovraUtilities::getModulePath();
    EXPECT_EQ(folder.Right(1).ToU16String(), u"/");
    EXPECT_EQ(folder + u"toolbox_tests", exe);
}

// The flag removes the closing line break. A code without a text of its own is shown as eight hex
// digits.
TEST(KovraUtilitiesFiles, ErrorTexts) {
    EXPECT_EQ(KovraUtilities::FormatLastErrorDisplayString(5, true).ToU16String(), u"Access is denied.");
    EXPECT_EQ(KovraUtilities::FormatLastErrorDisplayString(5, false).ToU16String(), u"Access is denied.\r\n");
    EXPECT_EQ(KovraUtilities::FormatLastErrorDisplayString(0xDEAD, true).ToU16String(), u"Unknown error 0x0000DEAD.");
}

// The process role decides the settings hive and whether anything may be shown.
TEST(KovraUtilitiesProcess, HiveAndInteractivityFollowTheProcessRole) {
    // The role and the query are process-wide and would leak into later tests. The destructor puts
    // them back however the test is left, so the object is created before the first change.
    struct Restore {
        ~Restore() {
            plat::ResetPrintExecutionContext();
            KovraException::SetInteractivityQuery(nullptr);
        }
    } restore;
    // With a user reported present, the role alone decides the answers that follow.
    KovraException::SetInteractivityQuery([] { return true; });

    plat::SetPrintExecutionContext(plat::PrintExecutionContext::Application);
    EXPECT_EQ(KovraUtilities::GetRegistryHiveByContext(), plat::HKEY_CURRENT_USER);
    EXPECT_FALSE(KovraUtilities::MayBeANonInteractiveProcess());

    // Hive and interactivity are separate answers: the filter pipeline uses the current user's
    // hive, yet counts as possibly non-interactive.
    const struct {
        plat::PrintExecutionContext context;
        plat::HKEY hive;
    } roles[] = {
        {plat::PrintExecutionContext::SpoolerService, plat::HKEY_LOCAL_MACHINE},
        {plat::PrintExecutionContext::SpoolerIsolationHost, plat::HKEY_LOCAL_MACHINE},
        {plat::PrintExecutionContext::FilterPipeline, plat::HKEY_CURRENT_USER},
    };
    for (const auto& r : roles) {
        plat::SetPrintExecutionContext(r.context);
        EXPECT_EQ(KovraUtilities::GetRegistryHiveByContext(), r.hive) << int(r.context);
        EXPECT_TRUE(KovraUtilities::MayBeANonInteractiveProcess()) << int(r.context);
    }

    // An application without a user to see it.
    plat::SetPrintExecutionContext(plat::PrintExecutionContext::Application);
    KovraException::SetInteractivityQuery([] { return false; });
    EXPECT_TRUE(KovraUtilities::MayBeANonInteractiveProcess());
}

TEST(ActivationContextTest, ThereIsNone) {
    // No activation contexts here: "none", also in the caller's slot.
    void* slot = nullptr;
    // The slot starts as null, so the invalid handle found in it afterwards was stored by the
    // call. A null slot is allowed as well.
    EXPECT_EQ(GetMyActivationContext(nullptr, &slot), KOVRA_INVALID_HANDLE_VALUE);
    EXPECT_EQ(slot, KOVRA_INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetMyActivationContext(nullptr, nullptr), KOVRA_INVALID_HANDLE_VALUE);
}

}  // namespace
