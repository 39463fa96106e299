// faxdir end to end: each command's output and exit code, on a root of its
// own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modellib/lanfax/PhonebookDB.h"
#include "modellib/lanfax/tests/slapd_fixture.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

// Keeps the two streams apart so a test can compare messages and listing separately. The code
// stays -1 when no exit code could be obtained.
struct Result {
    int code = -1;
    std::string out, err;
};

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. An empty word becomes '', which still
// reaches the tool as an argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads the bytes as they are, so "\r\n" in an export can be compared exactly. A file that can't
// be opened gives an empty string, not an error; a comparison of two files needs a check that both
// were written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture object for each test, so books, ids and machine settings from
// one test don't reach the next. Within a test the state carries over from one Run to the next,
// and the order of the commands matters.
class Faxdir : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KOVRA_TEST_BIN_DIR");
        // Must come before the assignment, since a std::string can't be made from a null pointer.
        // A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(nullptr, bin);
        m_bin = bin;
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/faxdir-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // The documents folder of the root faxdir runs in.
    std::string Documents() const {
        std::string out;
        plat::MapPathForFiles(User(u"PrinterDriver").GetPersonalFolder().View(), out);
        // Creates the folder when it is absent, so a test can put a book there itself before a
        // command needs it.
        plat::EnsureDirectory(out, 0700);
        return out;
    }
    // Runs one tool through the shell, with m_dir as its working directory, so relative names in
    // the arguments mean files there. The binary directory must be an absolute path, because the
    // cd happens first. LDAPNOINIT keeps the LDAP library from taking defaults from the machine's
    // own configuration.
    Result Run(const std::vector<std::string>& args, const std::string& input = "", const std::string& tool = "faxdir") {
        std::string command = "cd " + Quote(m_dir) + " && KOVRA_ROOT=" + Quote(m_root.Path()) + " LDAPNOINIT=1 " +
                              Quote(m_bin + "/" + tool);
        for (const std::string& a : args)
            command += " " + Quote(a);
        const std::string in = m_dir + "/stdin", out = m_dir + "/stdout", err = m_dir + "/stderr";
        // The temporary stream is closed at the end of this statement, so the input is on disk
        // before the shell opens it. Standard input is thus a file and not a terminal, which
        // decides how confirmation questions end.
        std::ofstream(in) << input;
        command += " <" + Quote(in) + " >" + Quote(out) + " 2>" + Quote(err);
        const int status = std::system(command.c_str());
        Result r;
        // std::system returns a wait status, not an exit code: exit code 2 has to be unpacked with
        // WEXITSTATUS.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name), std::ios::binary) << text; }

    plat::ScopedKovraRoot m_root;
    std::string m_bin, m_dir;
};

// Rows are padded to these columns, but a row with no mail address ends right after the fax
// number, without trailing blanks.
constexpr const char* kHeader = "  ID  KIND   NAME                              FAX                       E-MAIL\n";

}  // namespace

TEST_F(Faxdir, HelpUsageAndExitCodes) {
    Result r = Run({"--help"});
    EXPECT_EQ(0, r.code);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // "starts with" test.
    EXPECT_EQ(0u, r.out.rfind("Usage: faxdir [-f BOOK] [--yes] COMMAND [ARGUMENTS]\n", 0));
    EXPECT_NE(std::string::npos, r.out.find("Help: (not set: machine value \"HelpPath\" of "
                                            "\"Software\\Kovra\\PhoneBookAppHelpPath\")\n"));
    // Wrong usage exits with 2, while a well-formed command that fails exits with 1. The cases
    // cover no command, an unknown one, missing arguments, a mailbox above 999, an unknown option,
    // an export without a format and a search without a server.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"frobnicate"}, {"add", "OnlyName"}, {"add", "A", "1", "--mailbox", "1234"},
          {"list", "--nope"}, {"export"}, {"ldap", "search", "x"}}) {
        r = Run(bad);
        EXPECT_EQ(2, r.code) << (bad.empty() ? "" : bad[0]);
        EXPECT_NE(std::string::npos, r.err.find("Try \"faxdir --help\"."));
    }
    // A book that is not one: exit 1 and the notice, nothing listed.
    Write("broken.kpb", "not a phone book");
    // With a book but no command, faxdir lists the book. The name is given relative and comes back
    // in the notice as a full path.
    r = Run({"-f", "broken.kpb"});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("Phone Book: The phone book " + File("broken.kpb") + " could not be opened.\n", r.err);
    EXPECT_EQ("", r.out);
}

TEST_F(Faxdir, AddGroupListRemoveAndTheOpenCommand) {
    EXPECT_EQ("added Ann Smith (1)\n", Run({"add", "Ann Smith", "+1 555 0100", "--email", "ann@example.com",
                                            "--mailbox", "7"}).out);
    EXPECT_EQ("added Bob Jones (2)\n", Run({"add", "Bob Jones", "555 0200"}).out);
    // The name differs from the stored one in case alone, and the fax number is the same: that
    // counts as a duplicate.
    Result dup = Run({"add", "ann smith", "+1 555 0100"});
    EXPECT_EQ(1, dup.code);
    EXPECT_EQ("Duplicate Entry: An entry ann smith with the fax number +1 555 0100 exists already.\n", dup.err);
    // Groups and entries draw ids from one sequence, so the group after entries 1 and 2 gets 3.
    EXPECT_EQ("added group Sales (3)\n", Run({"group", "add", "Sales"}).out);
    Result members = Run({"group", "members", "Sales", "1", "2"});
    EXPECT_EQ(0, members.code);
    EXPECT_EQ(std::string("[Sales]: 2 members\n") + kHeader +
                  "   1  entry  Ann Smith                         +1 555 0100               ann@example.com\n"
                  "   2  entry  Bob Jones                         555 0200\n",
              members.out);
    EXPECT_EQ(std::string(kHeader) +
                  "   1  entry  Ann Smith                         +1 555 0100               ann@example.com\n"
                  "   2  entry  Bob Jones                         555 0200\n"
                  "   3  group  [Sales]\n",
              Run({"list", "--groups"}).out);
    // The filter is trimmed and ignores case: "  JON  " becomes a search for "jon", which is found
    // inside "Jones".
    EXPECT_EQ(std::string(kHeader) + "   2  entry  Bob Jones                         555 0200\n",
              Run({"list", "--filter", "  JON  "}).out);
    // The default book lives in the documents folder.
    EXPECT_TRUE(std::filesystem::exists(Documents() + "/default.kpb"));
    // No terminal: the question is answered Cancel.
    Result kept = Run({"remove", "2"});
    EXPECT_EQ(1, kept.code);
    EXPECT_EQ("kept 2 Bob Jones\n", kept.out);
    EXPECT_NE(std::string::npos, kept.err.find("(no terminal to ask: Cancel)"));
    // Removal follows the order of the arguments, hence 3 before 1.
    Result removed = Run({"--yes", "remove", "3", "1"});
    EXPECT_EQ(0, removed.code);
    EXPECT_EQ("removed 3 [Sales]\nremoved 1 Ann Smith\n", removed.out);
    EXPECT_EQ(1, Run({"remove", "99"}).code);

    // Each book numbers its own records: Zoe gets 1 here although the default book has already
    // handed out ids up to 3.
    EXPECT_EQ("added Zoe (1)\n", Run({"-f", "other.kpb", "add", "Zoe", "1"}).out);
    Result opened = Run({"-f", "other.kpb"});
    EXPECT_EQ(0, opened.code);
    EXPECT_EQ(std::string(kHeader) + "   1  entry  Zoe                               1\n", opened.out);
}

TEST_F(Faxdir, ImportExportRoundTripDefusesFormulasAndRefusesBadRows) {
    Write("in.csv",
          "Name,Fax,Organization,Voice,E-mail,Mailbox,Groups\r\n"
          "\"Smith, Ann\",+1 555 0100,=HYPERLINK(\"x\"),,ann@example.com,7,Sales;Board\r\n"
          "Bob,555 0200,-minus,,,,Sales\r\n"
          "Carl,555 0300,,,,1234,\r\n"
          ",555 0400,,,,,\r\n"
          "Team,,,,,,\r\n");
    Result r = Run({"import", "in.csv"});
    // Refused rows make the exit code 1 even though the good rows were stored.
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("imported 2 entries, 3 groups; 2 rows refused\n", r.out);
    EXPECT_EQ("faxdir: line 4: a mailbox is a number from 0 to 999\nfaxdir: line 5: no name\n", r.err);
    ASSERT_EQ(0, Run({"export", "--csv", "out.csv"}).code);
    // Organization cells starting with = or - get a leading apostrophe so that a spreadsheet shows
    // them as text; the fax number keeps its plain +. Mailbox 7 is written with three digits, and
    // entries come before groups.
    EXPECT_EQ("Name,Fax,Organization,Voice,E-mail,Mailbox,Groups\r\n"
              "\"Smith, Ann\",+1 555 0100,\"'=HYPERLINK(\"\"x\"\")\",,ann@example.com,007,Sales;Board\r\n"
              "Bob,555 0200,'-minus,,,,Sales\r\n"
              "Sales,,,,,,\r\n"
              "Board,,,,,,\r\n"
              "Team,,,,,,\r\n",
              ReadFile(File("out.csv")));
    ASSERT_EQ(0, Run({"export", "--text", "out.txt"}).code);
    // The exported table imports into a new book as it was.
    r = Run({"-f", "copy.kpb", "import", "out.txt"});
    EXPECT_EQ(0, r.code) << r.err;
    ASSERT_EQ(0, Run({"-f", "copy.kpb", "export", "--csv", "copy.csv"}).code);
    EXPECT_EQ(ReadFile(File("out.csv")), ReadFile(File("copy.csv")));

    // Unlike a bad row, a fault in the file's structure or encoding refuses the whole file.
    Write("bad.csv", "Name,Fax\r\n\"open,1\r\n");
    r = Run({"import", "bad.csv"});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("faxdir: bad.csv: line 2: a quoted cell is not closed; nothing was imported\n", r.err);
    // Byte EB opens a multi-byte sequence in UTF-8, and the comma after it can't continue one.
    Write("latin1.csv", "Name,Fax\r\nZo\xEB,1\r\n");
    EXPECT_EQ("faxdir: latin1.csv: the file is not UTF-8 text; nothing was imported\n", Run({"import", "latin1.csv"}).err);
}

TEST_F(Faxdir, ATenThousandRowImportStopsAtTheCap) {
    std::string csv = "Name,Fax\n";
    for (int i = 0; i < 10000; ++i)
        csv += "Person " + std::to_string(i) + "," + std::to_string(5550000 + i) + "\n";
    Write("many.csv", csv);
    Result r = Run({"-f", "big.kpb", "import", "many.csv"});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("imported 1000 entries, 0 groups; 9000 rows refused\n", r.out);
    EXPECT_EQ("faxdir: line 1002: the phone book is full (1000 records); the rest is refused\n", r.err);
    // One row more than 10000 is turned down as a file, before the full book matters.
    Write("more.csv", csv + "One,1\n");
    EXPECT_EQ("faxdir: more.csv: line 10002: more than 10000 rows; nothing was imported\n",
              Run({"-f", "big.kpb", "import", "more.csv"}).err);
}

TEST_F(Faxdir, ConvertAndMigrateOldBooks) {
    EXPECT_EQ("no old phone book found\n", Run({"migrate"}).out);
    EXPECT_EQ(1, Run({"convert", "missing.pb"}).code);
    // Old-format books, made with the engine's older set.
    auto oldBook = [](const std::string& path) {
        PhonebookDB db;
        db.Initialize(nullptr, CKString(), false);
        CKString group = u"Team";
        int16_t id = 0;
        // The chain stops at the first failing step and returns false. AddEntryToGroup takes no
        // group, so the current group has to be set before it.
        return db.CreatePhonebook(CKString::FromUtf8(path), false) && db.AddGroup(group, &id, false) &&
               db.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false) && db.SetCurrentGroupId(id) &&
               db.AddEntryToGroup(u"Ann", u"1");
    };
    ASSERT_TRUE(oldBook(File("old.pb")));
    Result r = Run({"convert", "old.pb"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("converted old.pb into " + File("old.kpb") + "\n", r.out);
    EXPECT_EQ(std::string("[Team]: 1 member\n") + kHeader + "   1  entry  Ann                               1\n",
              Run({"-f", "old.kpb", "group", "show", "Team"}).out);
    // A second conversion would replace old.kpb: without a terminal, Cancel.
    EXPECT_EQ(1, Run({"convert", "old.pb"}).code);

    ASSERT_TRUE(oldBook(Documents() + "/default.pb"));
    r = Run({"migrate"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("converted " + Documents() + "/default.pb into " + Documents() + "/default.kpb\n", r.out);
    // The group was created first in the old book, yet Ann gets id 1 and the group 2 after
    // conversion.
    EXPECT_EQ(std::string(kHeader) + "   1  entry  Ann                               1\n   2  group  [Team]\n",
              Run({"list", "--groups"}).out);

    // This root has no such machine value, so the command stops before it contacts the device.
    r = Run({"import", "--device", "192.0.2.1"});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("faxdir: the machine value \"AddressBookCipherKey\" of \"Software\\Kovra\\utility\\fax\" is not set; "
              "nothing was sent\n",
              r.err);
}

TEST_F(Faxdir, DirectorySearchAndCheck) {
    // Run sets this for the tools; here it is set for the test process and what it starts.
    setenv("LDAPNOINIT", "1", 1);
    slapdfix::Slapd server(slapdfix::Persona{}, "faxdir");
    ASSERT_TRUE(server.Ready());
    const std::string where = server.Address() + ":" + std::to_string(server.Port());
    Result unset = Run({"ldap", "search", "--server", where, "--root", "dc=example,dc=test", "Green 00"});
    EXPECT_EQ(1, unset.code);  // the certificate can't be checked without the test CA
    EXPECT_NE(std::string::npos, unset.err.find("could not be reached"));
    // The test CA reaches the client only through the machine setting.
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\ldap",
                                                     plat::KEY_ALL_ACCESS);
    key.SetStringValue(u"TrustedCAFile", CKString::FromUtf8(slapdfix::Certificates::Get().CaFile()));
    key.SetLongValue(u"OperationTimeout", 30);  // a loaded machine
    // The same search as before, now with the CA set. "Green 00" matches Green 000 to Green 009,
    // hence ten.
    Result r = Run({"ldap", "search", "--server", where, "--root", "dc=example,dc=test", "Green 00"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(0u, r.out.find(kHeader));
    EXPECT_NE(std::string::npos,
              r.out.find("   1  entry  Green 000                         +1 555 9n000              green000@example.test\n"));
    EXPECT_NE(std::string::npos, r.out.find("10 found\n"));
    // A search with too many hits says so instead of giving a count.
    r = Run({"ldap", "search", "--server", where, "--root", "dc=example,dc=test", "Smith"});
    EXPECT_NE(std::string::npos, r.out.find("more than 1000\n"));
    // Maps the name to the uid attribute, so the search text has to be in the form of a uid.
    r = Run({"ldap", "search", "--server", where, "--root", "dc=example,dc=test", "--attr", "name=uid", "green00"});
    EXPECT_NE(std::string::npos, r.out.find("10 found\n"));
    EXPECT_EQ(1, Run({"ldap", "check", "-p", "No Such Queue"}).code);

    // A queue's directory, as the device interface stores it for the user.
    ASSERT_EQ(0, Run({"demo"}, "", "host").code);
    User user(u"PrinterDriver");
    const CKString queue = u"Kovra Demo Printer";
    // The settings below are stored under a key made from queue and port, so both must match the
    // queue that the tool looks up.
    const CKString reg = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(queue, u"K_127_0_0_1");
    EXPECT_EQ(1, Run({"ldap", "check", "-p", "Kovra Demo Printer"}).code);  // none set
    user.StoreUserDataStringInRegistry(reg, u"KLDAPPriIP", true, CKString::FromUtf8(server.Address()), true);
    user.StoreUserDataLongInRegistry(reg, u"KLDAPPriPort", true, server.Port(), true);
    user.StoreUserDataStringInRegistry(reg, u"KLDAPDirRoot", true, u"dc=example,dc=test", true);
    user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribName", true, u"cn", true);
    user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribFax", true, u"facsimileTelephoneNumber", true);
    r = Run({"ldap", "check", "-p", "Kovra Demo Printer"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(where + ": reachable\n", r.out);
    // Server, root and attributes now come from the queue's stored settings instead of options.
    r = Run({"ldap", "search", "-p", "Kovra Demo Printer", "Green 01"});
    EXPECT_NE(std::string::npos, r.out.find("10 found\n")) << r.err;
    // The settings stay as they were, so the changed answer comes from the stopped server.
    server.Stop();
    r = Run({"ldap", "check", "-p", "Kovra Demo Printer"});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ(where + ": unreachable\n", r.out);
}
