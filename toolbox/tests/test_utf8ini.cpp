/*
 * Checks the UTF8Ini profile functions from both sides: what they write is compared byte for byte
 * with the raw file, and hand-made raw files are read back through them. The fixture supplies a
 * path below a scoped root in two forms, one for raw access and one for the calls, and creates no
 * file, so the first write has to. The last two tests let threads and then processes update one
 * file at the same time. Each update rewrites a file that others are changing too, so these tests
 * count whether any key got lost.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/persist/UTF8Ini.h"
#include "toolbox/tests/test_file_support.h"

namespace {

using filetest::ReadRaw;
using filetest::WriteRaw;

// m_path and m_file name the same file. m_path is for raw reads and writes, m_file for the profile
// calls.
class Utf8IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_root.Path() + "/kfd.fax";
        m_file = CKString::FromUtf8(m_path);
    }
    plat::ScopedKovraRoot m_root;
    std::string m_path;
    CKString m_file;
};

}  // namespace

TEST_F(Utf8IniTest, WritesTheFileAsTheProfileFunctionsDo) {
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileInt(u"General", u"Version", 5, m_file));
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileInt(u"General", u"Recipients", 0, m_file));
    // "Hi" as UTF-16 little-endian with its terminator, 6 bytes in all, which matches the Size
    // written next.
    const uint8_t note[] = {'H', 0, 'i', 0, 0, 0};
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileInt(u"Cover Sheet Note", u"Size", 6, m_file));
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStructW(u"Cover Sheet Note", u"Text", note, sizeof note, m_file));
    // Case-insensitive: this updates the existing key and section.
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileInt(u"GENERAL", u"recipients", 2, m_file));
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"Recipients", u"Recipient_1", u"Ünïcode name", m_file));

    // The structure is stored as hex digits followed by one checksum byte, the low byte of the
    // sum: 0x48 + 0x69 = 0xB1. The updated key keeps its first spelling and its place, and new
    // sections go to the end. The last literal is split because the 'c' of "code" would otherwise
    // be read as part of the hex escape.
    EXPECT_EQ(ReadRaw(m_path),
              "[General]\r\nVersion=5\r\nRecipients=2\r\n"
              "[Cover Sheet Note]\r\nSize=6\r\nText=480069000000B1\r\n"
              "[Recipients]\r\nRecipient_1=\xC3\x9Cn\xC3\xAF" "code name\r\n");

    EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"general", u"VERSION", -1, m_file), 5);
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"recipients", u"recipient_1", u"", m_file), CKString(u"Ünïcode name"));
    uint8_t back[6] = {};
    EXPECT_TRUE(UTF8Ini::GetPrivateProfileStructW(u"Cover Sheet Note", u"Text", back, sizeof back, m_file));
    EXPECT_EQ(0, memcmp(back, note, sizeof note));

    // Removing a key, then a whole section.
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"General", u"Recipients", nullptr, m_file));
    // A null value removes one key; a null key removes the section together with its header line.
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"Recipients", nullptr, nullptr, m_file));
    EXPECT_EQ(ReadRaw(m_path), "[General]\r\nVersion=5\r\n[Cover Sheet Note]\r\nSize=6\r\nText=480069000000B1\r\n");
    EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"General", u"Recipients", 0, m_file), 0);
}

TEST_F(Utf8IniTest, ReadsValuesAsThePlatformParsesThem) {
    WriteRaw(m_path,
             "\xEF\xBB\xBF; written by hand\n"
             "[ Numbers ]\n"
             "plain = 42\n"
             "negative=  -7\n"
             "trailing=12abc\n"
             "letters=abc\n"
             "empty=\n"
             "quoted=\"  spaced  \"\n"
             "single='x'\n"
             ";commented=1\n"
             "[Other]\n"
             "plain=99\n");
    struct Case {
        const char16_t* key;
        int32_t expected;
    };
    // Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. An
    // empty value counts as missing and gives the default, as does a commented line. "plain" must
    // be 42 and not 99, which belongs to the other section.
    const Case cases[] = {{u"PLAIN", 42}, {u"negative", -7}, {u"trailing", 12}, {u"letters", 0},
                          {u"empty", -1}, {u"missing", -1}, {u"commented", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"numbers", c.key, -1, m_file), c.expected)
            << CKString(c.key).ToUtf8();
    // One pair of enclosing quotes, double or single, is removed, and the blanks inside them are
    // kept.
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"Numbers", u"quoted", u"", m_file), CKString(u"  spaced  "));
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"Numbers", u"single", u"", m_file), CKString(u"x"));
    // The key exists in other sections, but the lookup does not fall back to them when the section
    // is missing.
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"Nowhere", u"plain", u"dflt", m_file), CKString(u"dflt"));

    std::vector<CKString> lines;
    ASSERT_TRUE(UTF8Ini::GetPrivateProfileSectionW(u"other", lines, m_file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], CKString(u"plain=99"));

    // A rewrite keeps the byte-order mark, the comments and the bare LF line ends.
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"Numbers", u"added", u"1", m_file));
    const std::string after = ReadRaw(m_path);
    // rfind with position 0 can match only at the start, so this tests that the file begins with
    // these bytes.
    EXPECT_EQ(after.rfind("\xEF\xBB\xBF; written by hand\n[ Numbers ]\n", 0), 0u);
    // The new key goes after the last line of its own section and before the next header, with the
    // line end the file already uses.
    EXPECT_NE(after.find(";commented=1\nadded=1\n[Other]\n"), std::string::npos) << after;
    EXPECT_EQ(after.find('\r'), std::string::npos);
}

TEST_F(Utf8IniTest, OtherEncodingsAreRead) {
    // Not UTF-8: the ANSI code page.
    WriteRaw(m_path, "[Fax Setup]\r\nPhonebook=caf\xE9.csv\r\n");
    // A lone 0xE9 followed by a dot is not valid UTF-8, which is what brings in the other
    // decoding.
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"Fax Setup", u"Phonebook", u"", m_file), CKString(u"café.csv"));
    // UTF-16LE with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // ASCII characters become UTF-16LE by adding a zero byte after each one.
    for (char c : std::string("[A]\r\nk=v\r\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    WriteRaw(m_path, utf16);
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"a", u"K", u"", m_file), CKString(u"v"));
    EXPECT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"A", u"k", u"w", m_file));
    // The rewrite stays in UTF-16: two bytes of mark, then '[' with its zero byte. The length is
    // given because the literal contains that zero.
    EXPECT_EQ(ReadRaw(m_path).substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"a", u"K", u"", m_file), CKString(u"w"));
}

TEST_F(Utf8IniTest, StructuresNeedTheirSizeAndChecksum) {
    const ByteBuffer block(std::vector<uint8_t>{0x01, 0x02, 0xFF});
    ASSERT_TRUE(UTF8Ini::WritePrivateProfileStructW(u"S", u"Block", block, m_file));
    // 0x01 + 0x02 + 0xFF = 0x102, and the low byte 02 is stored as the checksum.
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"S", u"Block", u"", m_file), CKString(u"0102FF02"));

    ByteBuffer out;
    EXPECT_TRUE(UTF8Ini::GetPrivateProfileStructW(u"s", u"block", out, 3, m_file));
    EXPECT_EQ(out, block);
    uint8_t raw[4] = {9, 9, 9, 9};
    EXPECT_FALSE(UTF8Ini::GetPrivateProfileStructW(u"S", u"Block", raw, 2, m_file));  // wrong size
    EXPECT_FALSE(UTF8Ini::GetPrivateProfileStructW(u"S", u"Block", raw, 4, m_file));
    // A refused read leaves the caller's memory as it was.
    EXPECT_EQ(raw[0], 9);

    struct Case {
        const char16_t* stored;
        bool accepted;
    };
    // In order: lower-case digits are fine, a checksum one too high is not, nor is a character
    // that is no hex digit, nor an odd number of digits.
    const Case cases[] = {{u"0102ff02", true}, {u"0102FF03", false}, {u"0102FG02", false}, {u"0102FF0", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(UTF8Ini::WritePrivateProfileStringW(u"S", u"Block", c.stored, m_file));
        EXPECT_EQ(UTF8Ini::GetPrivateProfileStructW(u"S", u"Block", out, 3, m_file), c.accepted)
            << CKString(c.stored).ToUtf8();
    }
    // An empty block is just its checksum.
    ASSERT_TRUE(UTF8Ini::WritePrivateProfileStructW(u"S", u"Empty", ByteBuffer(), m_file));
    EXPECT_EQ(UTF8Ini::GetPrivateProfileStringW(u"S", u"Empty", u"?", m_file), CKString(u"00"));
    EXPECT_TRUE(UTF8Ini::GetPrivateProfileStructW(u"S", u"Empty", out, 0, m_file));
    EXPECT_TRUE(out.empty());
}

TEST_F(Utf8IniTest, RefusesWhatWouldBreakTheFile) {
    ASSERT_TRUE(UTF8Ini::WritePrivateProfileInt(u"General", u"Version", 5, m_file));
    const std::string before = ReadRaw(m_path);
    // Each of these would change how the file reads afterwards: line breaks would start a new
    // section, '=' would end the key early, ']' would end the header early, and a leading ';'
    // would turn the entry into a comment. The call reports false and the bytes stay the same.
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileStringW(u"General", u"Name", u"x\r\n[Injected]\r\nVersion=9", m_file));
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileStringW(u"General", u"A=B", u"1", m_file));
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileStringW(u"Gen]eral", u"A", u"1", m_file));
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileStringW(u"General", u";A", u"1", m_file));
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileStringW(u"General", u"", u"1", m_file));
    EXPECT_EQ(ReadRaw(m_path), before);

    // A missing file reads as defaults; a file in a missing folder cannot be written.
    const CKString elsewhere = CKString::FromUtf8(m_root.Path() + "/none/x.ini");
    EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"General", u"Version", -1, elsewhere), -1);
    // Writing creates a missing file but not a missing folder.
    EXPECT_FALSE(UTF8Ini::WritePrivateProfileInt(u"General", u"Version", 1, elsewhere));
}

// A write has to read the file, change one key and store the whole again. If two threads
// overlapped in that, the later store would drop the other's key, and the lookup below would give
// -1.
TEST_F(Utf8IniTest, ConcurrentWritersLoseNoUpdate) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i) {
                const CKString key = CKString::FromUtf8("k" + std::to_string(t) + "_" + std::to_string(i));
                UTF8Ini::WritePrivateProfileInt(u"Shared", key, t * 100 + i, m_file);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i) {
            const CKString key = CKString::FromUtf8("k" + std::to_string(t) + "_" + std::to_string(i));
            EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"Shared", key, -1, m_file), t * 100 + i);
        }
}

// Several processes write one file (the fax data and watermark files have
// several writers): every update is kept.
TEST_F(Utf8IniTest, ConcurrentProcessesLoseNoUpdate) {
    // 4 x 200 = 800 distinct keys. A lock that works within one process would not be enough here,
    // as the writers share nothing but the file.
    constexpr int kProcesses = 4;
    constexpr int kKeys = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only file work in the child, then out without running the
            // parent's exit handlers.
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                const CKString key = CKString::FromUtf8("p" + std::to_string(p) + "_" + std::to_string(i));
                // The call stands before "&& ok" so that it still runs after an earlier failure;
                // the other way round, the remaining keys would be skipped.
                ok = UTF8Ini::WritePrivateProfileInt(u"Shared", key, p * 1000 + i, m_file) && ok;
            }
            // The exit status carries the child's result, since a failure recorded in the child's
            // memory would not reach the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children must have ended before the file is counted. A child killed by a signal fails
    // the check as well as one that exits with 1.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<CKString> lines;
    ASSERT_TRUE(UTF8Ini::GetPrivateProfileSectionW(u"Shared", lines, m_file));
    // The exact count catches lost keys as well as keys entered twice.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kProcesses * kKeys));
    // The values are sampled at every 37th key, six per process, because the count above already
    // covers the rest.
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeys; i += 37) {
            const CKString key = CKString::FromUtf8("p" + std::to_string(p) + "_" + std::to_string(i));
            EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(u"Shared", key, -1, m_file), p * 1000 + i);
        }
}
