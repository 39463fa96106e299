// The LAN-fax directory against real slapd personas and faults.

#include <gtest/gtest.h>

#include <chrono>

#include "lanfax_test_support.h"
#include "modellib/lanfax/LDAPPhonebook.h"
#include "slapd_fixture.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/ActiveDirectoryServer.h"
#include "toolbox/env/LdapConnection.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"
#include "toolbox/persist/RegistryKey.h"

using slapdfix::Persona;
using slapdfix::Slapd;

namespace {

// The printer and port together form the registry key of the settings. WriteSettings and the phone
// books under test must use the same pair, or a book finds nothing.
constexpr const char16_t* kPrinter = u"Fax Printer";
constexpr const char16_t* kPort = u"IP_10.0.0.5";

// Time-outs long enough for a loaded machine; the stalled-server tests
// take short ones.
constexpr int kPatient = 30;

// Each call rewrites all four values, so a call without hosts also withdraws a clear-text
// exception that an earlier call gave. Certificates::Get() makes the test CA on first use; naming
// its file here is what lets the client accept the servers it signed.
void MachineSettings(int timeoutSeconds, const std::vector<CKString>& clearTextHosts = {}) {
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\ldap",
                                                     plat::KEY_ALL_ACCESS);
    key.SetStringValue(u"TrustedCAFile", CKString::FromUtf8(slapdfix::Certificates::Get().CaFile()));
    key.SetLongValue(u"ConnectTimeout", timeoutSeconds);
    key.SetLongValue(u"OperationTimeout", timeoutSeconds);
    key.SetMultiStringValue(u"ClearTextAnonymousHosts", clearTextHosts);
}

// The values as the device interface's writer stores them (its own
// spelling "KLDAPAttribEmail").
void WriteSettings(const std::string& primary, int primaryPort, const std::string& backup, int backupPort) {
    User user(u"PrinterDriver");
    const CKString key = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(kPrinter, kPort);
    auto text = [&](const char16_t* name, const CKString& value) {
        user.StoreUserDataStringInRegistry(key, name, true, value, true);
    };
    auto number = [&](const char16_t* name, int32_t value) { user.StoreUserDataLongInRegistry(key, name, true, value, true); };
    number(u"KLANFaxMem", 77);
    number(u"KLDAPPriPort", primaryPort);
    number(u"KLDAPBackPort", backupPort);
    number(u"KLDAPServerFlag", 1);
    // Stored type 1 comes back from GetLDAPServerType as Netscape, not as 1; the display-name test
    // holds the whole mapping.
    number(u"KLDAPServerType", 1);
    text(u"KLDAPAttribLoginName", u"uid");
    text(u"KLDAPAttribName", u"cn");
    text(u"KLDAPAttribEmail", u"mail");
    text(u"KLDAPAttribPhone", u"telephoneNumber");
    text(u"KLDAPAttribFax", u"facsimileTelephoneNumber");
    // With the host names empty, the phone book answers the IP values as its hosts, so the tests
    // can aim it at a server by address alone.
    text(u"KLDAPPriHostName", CKString());
    text(u"KLDAPBackHostName", CKString());
    text(u"KLDAPPriIP", CKString::FromUtf8(primary));
    text(u"KLDAPBackIP", CKString::FromUtf8(backup));
    text(u"KLDAPDirRoot", u"dc=example,dc=test");
}

// One primary and one backup server serve the whole suite, because generating and loading some
// 3,200 people for each test would be slow. The settings are the opposite: every test gets a fresh
// root. Tests must therefore leave both servers running and unchanged, and must expect log lines
// of earlier tests in Log().
class Directory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // With LDAPNOINIT set, libldap passes over its configuration files and LDAP environment
        // variables, so the settings of the machine running the tests cannot change a result.
        setenv("LDAPNOINIT", "1", 1);
        primary = new Slapd(Persona{});
        backup = new Slapd(Persona{}, "backup");
    }
    static void TearDownTestSuite() {
        delete primary;
        delete backup;
    }
    void SetUp() override {
        // The root has to exist before MachineSettings writes, since the values belong in it and
        // vanish with it in TearDown.
        m_root = std::make_unique<plat::ScopedKovraRoot>();  // settings of this test alone
        // Ready() is false when slapadd failed or the port never answered. A fatal failure here
        // keeps the test body from running against a dead server.
        ASSERT_TRUE(primary->Ready());
        ASSERT_TRUE(backup->Ready());
        MachineSettings(kPatient);
    }
    void TearDown() override { m_root.reset(); }
    std::unique_ptr<plat::ScopedKovraRoot> m_root;
    static Slapd* primary;
    static Slapd* backup;
};
Slapd* Directory::primary = nullptr;
Slapd* Directory::backup = nullptr;

// Writes first and constructs second, because a new book already holds the stored values. All
// books share one key, so each call replaces the settings of the one before; an existing book sees
// the change only when it reads them again.
LDAPPhonebook Book(const std::string& host, int port, const std::string& backupHost = "", int backupPort = 389) {
    WriteSettings(host, port, backupHost, backupPort);
    return LDAPPhonebook(nullptr, kPrinter, kPort);
}

}  // namespace

TEST(LDAPPhonebookSettings, DefaultsAndDisplayNamesWithoutAnyTraffic) {
    plat::ScopedKovraRoot root;  // settings of this test alone
    LDAPPhonebook none(nullptr, u"No Such Printer", u"LPT9:");
    // 389 is the standard LDAP port, expected here because this printer and port have no stored
    // settings.
    EXPECT_EQ(389u, none.GetHostPort());
    EXPECT_EQ(389u, none.GetBackupPort());
    EXPECT_EQ(LDAPPhonebook::kServerTypeOther, none.GetLDAPServerType());
    EXPECT_EQ(1000, none.GetMaxLDAPSearchResults());
    EXPECT_TRUE(none.GetHost().IsEmpty());
    EXPECT_TRUE(none.GetHostDisplayName().IsEmpty());
    EXPECT_FALSE(none.IsLDAPConnectionUp());
    EXPECT_FALSE(none.HasConnectionFailed());  // nothing was tried

    _KLDAPServerData data{};
    data.primaryHostName = u"ldap1";
    data.primaryPort = 636;
    data.backupAddress = u"10.0.0.9";
    data.backupPort = 0;
    data.serverType = 2;
    data.nameAttribute = u"cn)(uid=*";  // not an attribute name: no setting
    // A sound value beside two refused ones: the checks work field by field, so a bad name
    // attribute or search root does not cost the rest of the record.
    data.faxAttribute = u"facsimileTelephoneNumber";
    data.searchRoot = u"not a dn";
    LDAPPhonebook set;
    EXPECT_TRUE(set.SetLDAPServerData(&data));
    EXPECT_EQ(u"ldap1:636", set.GetHostDisplayName().ToU16String());
    EXPECT_EQ(u"10.0.0.9", set.GetBackupHostDisplayName().ToU16String());  // never ":0"
    EXPECT_EQ(LDAPPhonebook::kServerTypeDomino, set.GetLDAPServerType());
    EXPECT_EQ(TextResourceLoader::LoadStringW(2778), set.GetLDAPServerTypeDisplay());
    EXPECT_TRUE(set.GetNameField().IsEmpty());
    EXPECT_TRUE(set.GetSearchDirectoryRoot().IsEmpty());
    EXPECT_EQ(u"facsimileTelephoneNumber", set.GetInternetFaxField().ToU16String());

    struct Type {
        int32_t stored, value;
        uint32_t text;
    };
    // The stored number is an index into a mapping that follows no order: 0 gives 8252 but 4 gives
    // 8250. Values outside 0 to 4 share one answer, so both 5 and -1 give 8255 with text 559.
    for (const Type& t : {Type{0, 8252, 3219}, Type{1, 8253, 359}, Type{2, 8251, 2778}, Type{3, 8254, 4131},
                          Type{4, 8250, 1090}, Type{5, 8255, 559}, Type{-1, 8255, 559}}) {
        data.serverType = t.stored;
        // The same object takes every record in turn, which also shows that a new record replaces
        // the type set before.
        set.SetLDAPServerData(&data);
        EXPECT_EQ(t.value, set.GetLDAPServerType()) << t.stored;
        EXPECT_EQ(TextResourceLoader::LoadStringW(t.text), set.GetLDAPServerTypeDisplay());
    }
}

TEST(LDAPPhonebookSettings, ReadsTheWritersValuesWhateverTheirCase) {
    plat::ScopedKovraRoot root;  // settings of this test alone
    // The two ports differ from each other and from the default 389, so a swapped or unread value
    // would show. Nothing connects in this test.
    WriteSettings("192.0.2.1", 3890, "192.0.2.2", 3891);
    LDAPPhonebook book(nullptr, kPrinter, kPort);
    EXPECT_EQ(u"192.0.2.1", book.GetHost().ToU16String());
    EXPECT_EQ(3890u, book.GetHostPort());
    EXPECT_EQ(3891u, book.GetBackupPort());
    EXPECT_EQ(u"mail", book.GetEmailAddressField().ToU16String());  // "KLDAPAttribEMail" read as "...Email"
    EXPECT_EQ(u"dc=example,dc=test", book.GetSearchDirectoryRoot().ToU16String());
    EXPECT_EQ(77u, book.GetFaxMemory());
    EXPECT_EQ(LDAPPhonebook::kServerTypeNetscape, book.GetLDAPServerType());
}

TEST(LdapTexts, EscapingAndNameChecks) {
    EXPECT_EQ("\\2a\\28uid=\\2a\\29\\5c\\00x", LdapConnection::EscapeFilterValue(CKString(u"*(uid=*)\\\0x", 11)));
    // In a DN a blank needs escaping only at either end and # only at the start, hence the
    // separate second text. Comma, plus, equals and backslash are escaped wherever they stand.
    EXPECT_EQ("\\ a\\,b\\+c\\=\\\\\\ ", LdapConnection::EscapeDnValue(u" a,b+c=\\ "));
    EXPECT_EQ("\\#x\\ ", LdapConnection::EscapeDnValue(u"#x "));
    for (const char16_t* good : {u"cn", u"facsimileTelephoneNumber", u"x-1", u"2.5.4.3"})
        EXPECT_TRUE(LdapConnection::IsValidAttributeName(good)) << CKString(good).ToUtf8();
    // The dotted form is checked part by part: "2.5..3" fails on its empty part and "02.5" on its
    // leading zero, while "1cn" fails as a name that starts with a digit.
    for (const char16_t* bad : {u"", u"cn)(uid=*", u"1cn", u"2.5..3", u"02.5", u"c n", u"cn*"})
        EXPECT_FALSE(LdapConnection::IsValidAttributeName(bad)) << CKString(bad).ToUtf8();
    EXPECT_TRUE(LdapConnection::IsValidDn(u"dc=example,dc=test"));
    EXPECT_FALSE(LdapConnection::IsValidDn(u"not a dn"));
}

// The primary's own size limit is 1500, above the phone book's 1000, so the cap seen here is the
// phone book's.
TEST_F(Directory, SearchCountsCapsAndFields) {
    LDAPPhonebook book = Book(primary->Address(), primary->Port());
    FaxRecipientList list;
    struct Case {
        const char16_t* text;
        int32_t answer;
        size_t listed;
    };
    // An answer of 1001 means "more than 1000": the 1,200 Smiths give 1001 with 1000 listed, while
    // exactly 1,000 Browns give a plain 1000. "Smith 000" is a prefix and finds 0000 to 0009.
    // Wildcards and filter syntax are taken literally and match nobody, and the person without a
    // fax number is left out.
    for (const Case& c : {Case{u"Smith", 1001, 1000}, Case{u"Brown", 1000, 1000}, Case{u"Green", 999, 999},
                          Case{u"Smith 000", 10, 10}, Case{u"*", 0, 0}, Case{u")(uid=*", 0, 0}, Case{u"\\", 0, 0},
                          Case{u"Nofax", 0, 0}}) {
        EXPECT_EQ(c.answer, book.SearchLDAPPhonebook(c.text, list)) << CKString(c.text).ToUtf8();
        EXPECT_EQ(c.listed, list.size()) << CKString(c.text).ToUtf8();
    }
    // Lower case finds the same ten people, as cn compares without regard to case.
    ASSERT_EQ(10, book.SearchLDAPPhonebook(u"smith 000", list));
    const FAX_RECIPIENT& first = *list[0];
    EXPECT_EQ(1, first.id);
    EXPECT_EQ(FAX_RECIPIENT::kTypeLdapEntry, first.type);
    EXPECT_EQ(u"Smith 0000", lanfax_test::Field(first.name, 32).ToU16String());
    // The fixture builds the number from 9 and the last four characters of the uid, so smith0000
    // has "90000" at the end.
    EXPECT_EQ(u"+1 555 90000", lanfax_test::Field(first.faxNumber, 47).ToU16String());
    EXPECT_EQ(u"smith0000@example.test", lanfax_test::Field(first.email, 60).ToU16String());
    EXPECT_FALSE(lanfax_test::Field(first.voicePhone, 47).IsEmpty());
    ASSERT_EQ(1, book.SearchLDAPPhonebook(u"Longname", list));
    // The 40-character name is too long for the 32-unit field, so its blanks go first. That leaves
    // 32 characters, one too many beside the terminator, and the final X is cut. "Smith 0000"
    // above fits and keeps its blank.
    EXPECT_EQ(u"LongnameWithQuiteAFewBlanksInIt", lanfax_test::Field(list[0]->name, 32).ToU16String());
    EXPECT_TRUE(book.TryBasicSearch());
}

TEST_F(Directory, AFailedPrimaryFallsBackAndAFailureIsRemembered) {
    // Nothing listens on the primary's port.
    const std::string dead = slapdfix::NextAddress();
    // FreePort binds a port and closes it again, and no server uses this address, so a connection
    // is refused at once instead of running into the time-out.
    LDAPPhonebook book = Book(dead, slapdfix::FreePort(dead), backup->Address(), backup->Port());
    FaxRecipientList list;
    EXPECT_EQ(999, book.SearchLDAPPhonebook(u"Green", list));
    EXPECT_NE(std::string::npos, backup->Log().find("SRCH base=\"dc=example,dc=test\""));

    LDAPPhonebook neither = Book(dead, slapdfix::FreePort(dead), dead, slapdfix::FreePort(dead));
    EXPECT_EQ(0, neither.SearchLDAPPhonebook(u"Green", list));
    EXPECT_TRUE(neither.HasConnectionFailed());
    // Remembered: the next search answers at once, even with a server back.
    WriteSettings(primary->Address(), primary->Port(), "", 389);
    // Reading the settings again points the book at a live server but does not clear the
    // remembered failure. A new book is needed to try again, as the stopped-server test does.
    neither.GetLDAPSettings();
    EXPECT_EQ(0, neither.SearchLDAPPhonebook(u"Green", list));
}

TEST_F(Directory, ModesOfIdentification) {
    LDAPPhonebook book = Book(primary->Address(), primary->Port(), backup->Address(), backup->Port());
    struct Case {
        int32_t mode;
        const char16_t* user;
        const char16_t* password;
        bool ok;
    };
    // Mode 1 checks the password, so a wrong or empty one fails. Modes 0 and 2 only look the
    // person up: "anything" passes in mode 0, but an unknown user does not. The "*" case must not
    // match the first person found.
    for (const Case& c : {Case{1, u"auser@example.test", u"right-password", true},
                          Case{1, u"auser@example.test", u"wrong", false},
                          Case{1, u"auser@example.test", u"", false},
                          Case{1, u"nobody@example.test", u"right-password", false},
                          Case{0, u"auser@example.test", u"", true},
                          Case{0, u"auser@example.test", u"anything", true},
                          Case{0, u"nobody@example.test", u"", false},
                          Case{2, u"auser@example.test", u"", true},
                          Case{0, u"*", u"", false}}) {
        // A failure stays with the book that met it, so each case works on its own copy and cannot
        // spoil the next one.
        LDAPPhonebook one = book;
        // The password argument is also an output: in the modes without a password check it comes
        // back holding the login name. It therefore needs a fresh string for each case.
        CKString second = c.password;
        EXPECT_EQ(c.ok, one.LDAPAuthentication(c.user, second, c.mode))
            << c.mode << " " << CKString(c.user).ToUtf8() << " " << CKString(c.password).ToUtf8();
        if (c.ok && c.mode != 1) {
            EXPECT_EQ(u"auser", second.ToU16String());  // the login name
        }
        if (!c.ok) {
            EXPECT_TRUE(one.DidPrimaryFail());
        }
    }
    EXPECT_EQ(1, book.TryAuthentication(CKString::FromUtf8(primary->Address()), primary->Port(), CKString(), u"x"));
    // 49 is LDAP's invalidCredentials. A DN with an empty password must end this way and not count
    // as a successful anonymous bind.
    EXPECT_EQ(49, book.TryAuthentication(CKString::FromUtf8(primary->Address()), primary->Port(),
                                         u"uid=auser,ou=people,dc=example,dc=test", CKString()));
    // No password ever went out in clear text, none appears in the log.
    EXPECT_EQ(std::string::npos, primary->Log().find("right-password"));
}

// Each persona breaks the TLS rules in one way: no TLS offered, a certificate from the other CA,
// or one issued for another address. Every round first expects no search and no password bind,
// then names the server as an exception and expects the anonymous search alone to work.
TEST(DirectoryPersonas, TlsIsDemandedAndNoClearTextFollowsAFailure) {
    plat::ScopedKovraRoot root;  // settings of this test alone
    setenv("LDAPNOINIT", "1", 1);
    struct Case {
        Persona persona;
        const char* what;
    };
    Persona noTls;
    noTls.tls = false;
    Persona untrusted;
    untrusted.trustedCertificate = false;
    Persona wrongName;
    wrongName.wrongName = true;
    for (const Case& c : {Case{noTls, "no TLS"}, Case{untrusted, "untrusted"}, Case{wrongName, "wrong name"}}) {
        Slapd server(c.persona, "tls");
        ASSERT_TRUE(server.Ready()) << c.what;
        // Called without hosts, so each round begins with no exception in force.
        MachineSettings(kPatient);
        LDAPPhonebook book = Book(server.Address(), server.Port());
        FaxRecipientList list;
        EXPECT_EQ(0, book.SearchLDAPPhonebook(u"Green", list)) << c.what;
        CKString password = u"right-password";
        LDAPPhonebook auth = Book(server.Address(), server.Port());
        EXPECT_FALSE(auth.LDAPAuthentication(u"auser@example.test", password, 1)) << c.what;
        // The log is copied before the exception is granted, since the permitted search further
        // down writes a SRCH line of its own.
        const std::string log = server.Log();
        EXPECT_EQ(std::string::npos, log.find("SRCH")) << c.what;
        EXPECT_EQ(std::string::npos, log.find("BIND dn=\"uid=auser")) << c.what;
        // The administrator's exception: anonymous searches of a named host.
        MachineSettings(kPatient, {CKString::FromUtf8(server.Address())});
        // A new book is needed here, because the first one remembers its failure and would answer
        // 0 whatever the settings say.
        LDAPPhonebook allowed = Book(server.Address(), server.Port());
        EXPECT_EQ(999, allowed.SearchLDAPPhonebook(u"Green", list)) << c.what;
        // The exception covers anonymous searches only. The log is read afresh below to show that
        // no bind with the person's DN reached the server even now.
        LDAPPhonebook stillNoPassword = Book(server.Address(), server.Port());
        EXPECT_FALSE(stillNoPassword.LDAPAuthentication(u"auser@example.test", password, 1)) << c.what;
        EXPECT_EQ(std::string::npos, server.Log().find("BIND dn=\"uid=auser")) << c.what;
    }
}

TEST(DirectoryPersonas, ServerRulesLimitsAndBindRefusals) {
    plat::ScopedKovraRoot root;  // settings of this test alone
    setenv("LDAPNOINIT", "1", 1);
    MachineSettings(kPatient);
    Persona limit500;
    limit500.serverSizeLimit = 500;
    Slapd small(limit500, "limit500");
    ASSERT_TRUE(small.Ready());
    FaxRecipientList list;
    LDAPPhonebook book = Book(small.Address(), small.Port());
    // The server stops at its own limit of 500 entries. The answer is the number received, because
    // 1001 is kept for searches that pass the phone book's own cap.
    EXPECT_EQ(500, book.SearchLDAPPhonebook(u"Smith", list));  // its count, never 1001

    Persona anonDn;
    // This server accepts a DN with an empty password as a bind, so the refusal has to come from
    // the client. The log check shows that it sent nothing to be accepted.
    anonDn.allowBindAnonDn = true;
    Slapd lenient(anonDn, "anondn");
    ASSERT_TRUE(lenient.Ready());
    LDAPPhonebook auth = Book(lenient.Address(), lenient.Port());
    CKString empty;
    // The server would take a DN with an empty password; we never send one.
    EXPECT_FALSE(auth.LDAPAuthentication(u"auser@example.test", empty, 1));
    EXPECT_EQ(std::string::npos, lenient.Log().find("BIND dn=\"uid=auser"));

    Persona noAnon;
    noAnon.disallowBindAnon = true;
    Slapd strict(noAnon, "noanon");
    Slapd good(Persona{}, "good");
    ASSERT_TRUE(strict.Ready() && good.Ready());
    // The first server is up but turns anonymous binds away; such a refusal must lead to the
    // backup just as a dead port does.
    LDAPPhonebook fallback = Book(strict.Address(), strict.Port(), good.Address(), good.Port());
    EXPECT_EQ(999, fallback.SearchLDAPPhonebook(u"Green", list));  // the backup answered
}

TEST(DirectoryPersonas, SilentAndStoppedServersEndAtTheDeadline) {
    plat::ScopedKovraRoot root;  // settings of this test alone
    setenv("LDAPNOINIT", "1", 1);
    // Two seconds applies to connecting and to each operation. The 15-second bounds below leave
    // room for several steps in a row on a loaded machine.
    MachineSettings(2);
    slapdfix::SilentListener silent;
    FaxRecipientList list;
    auto start = std::chrono::steady_clock::now();
    LDAPPhonebook book = Book(silent.Address(), silent.Port());
    // The kernel completes the connection for the silent listener, so connecting succeeds and it
    // is the wait for an answer that has to end the search.
    EXPECT_EQ(0, book.SearchLDAPPhonebook(u"Green", list));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));

    Slapd server(Persona{}, "stopped");
    ASSERT_TRUE(server.Ready());
    // Pausing comes after the Ready() check, which needs a live server. The stopped process keeps
    // its listening socket, so clients can still connect but get no reply.
    server.Pause();
    start = std::chrono::steady_clock::now();
    LDAPPhonebook paused = Book(server.Address(), server.Port());
    EXPECT_EQ(0, paused.SearchLDAPPhonebook(u"Green", list));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    server.Resume();
    // The short time-outs are lifted before the last search, so that a slow machine does not turn
    // the recovery check into another time-out.
    MachineSettings(kPatient);
    LDAPPhonebook again = Book(server.Address(), server.Port());
    EXPECT_EQ(999, again.SearchLDAPPhonebook(u"Green", list));
}

namespace {
// Keeps the message numbers in order of arrival, so a test can check both which answer came and
// how many.
class ResultWindow : public MessageOnlyWindow {
public:
    std::vector<uint32_t> messages;

protected:
    intptr_t MessageOnlyWinProc(WindowHandle, uint32_t message, uintptr_t, intptr_t) override {
        messages.push_back(message);
        return 0;
    }
};
}  // namespace

TEST_F(Directory, TheCheckWorkerPostsItsAnswerOnce) {
    ResultWindow window;
    ASSERT_TRUE(window.CreateMessageWindow(u"check"));
    // The settings are stored before Initialize, but the check reads them when it runs; the second
    // half of the test changes servers without initialising again.
    WriteSettings(primary->Address(), primary->Port(), "", 389);
    LDAPPhonebook book;
    book.CheckLDAPSettings();  // not initialised: nothing starts
    EXPECT_FALSE(book.IsCheckRunning());
    book.Initialize(window.GetWindowHandle(), kPrinter, kPort);
    book.CheckLDAPSettings();
    book.CheckLDAPSettings();  // one runs already (or has just ended): at most one more
    ASSERT_TRUE(book.WaitForCheck(30000));
    // The worker only posts its message. It reaches the window when this thread pumps, so the wait
    // must come first and the pump second.
    window.PumpMessages();
    // A fatal check, since reading messages[0] from an empty vector would be undefined.
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(LDAPPhonebook::kMessageReachable, window.messages[0]);
    EXPECT_EQ(0, book.GetCheckResult());

    const std::string dead = slapdfix::NextAddress();
    WriteSettings(dead, slapdfix::FreePort(dead), "", 389);
    // Cleared so that the exact comparison below sees the second check alone: one unreachable
    // server must yield one message and no more.
    window.messages.clear();
    book.CheckLDAPSettings();
    ASSERT_TRUE(book.WaitForCheck(30000));
    window.PumpMessages();
    EXPECT_EQ((std::vector<uint32_t>{LDAPPhonebook::kMessageUnreachable}), window.messages);
    // A window gone: the post finds nobody and nothing breaks.
    window.DestroyMessageWindow();
    book.CheckLDAPSettings();
    EXPECT_TRUE(book.WaitForCheck(30000));
}

// The primary plays the domain's directory here: its root entry carries the defaultNamingContext
// attribute that the fixture adds through a schema of its own.
TEST_F(Directory, TheDomainDirectoryFindsItsNamingContextAndSearches) {
    const std::string server = primary->Address() + ":" + std::to_string(primary->Port());
    // The client library's default server comes from the environment.
    unsetenv("LDAPNOINIT");
    // LDAPURI takes effect only while LDAPNOINIT is unset. Both are put back at the end, so that
    // later tests in this process do not pick up this server as their default.
    setenv("LDAPURI", ("ldap://" + server).c_str(), 1);
    CActiveDirectoryServer domain;
    // No path: the root entry's defaultNamingContext.
    ASSERT_EQ(CActiveDirectoryServer::S_OK_, domain.Init());
    ASSERT_NE(nullptr, domain.GetPtrToLdapAdsPath());
    EXPECT_EQ(u"LDAP://dc=example,dc=test", std::u16string(domain.GetPtrToLdapAdsPath()));
    // The caller owns the returned search object; the unique_ptr deletes it.
    std::unique_ptr<IDirectorySearch> people(domain.OpenDirectorySearchObjForDN(u"ou=people,dc=example,dc=test"));
    ASSERT_TRUE(people);
    std::vector<DirectorySearch::Entry> entries;
    EXPECT_EQ(CActiveDirectoryServer::S_OK_, people->Search(u"(uid=green00*)", {u"cn"}, 2, entries));
    // The uids carry three digits, so green00* matches green000 to green009.
    EXPECT_EQ(10u, entries.size());
    // A password goes over StartTLS only, and is gone after the bind.
    const std::u16string path = u"LDAP://" + CKString::FromUtf8(server).ToU16String() + u"/dc=example,dc=test";
    // This path names the server itself, so the two password cases do not depend on LDAPURI.
    CActiveDirectoryServer withPassword(path.c_str(), u"uid=auser,ou=people,dc=example,dc=test", u"right-password");
    EXPECT_EQ(CActiveDirectoryServer::S_OK_, withPassword.Init());
    EXPECT_FALSE(withPassword.HoldsPassword());
    CActiveDirectoryServer wrong(path.c_str(), u"uid=auser,ou=people,dc=example,dc=test", u"wrong");
    // A refused password has an error of its own, so a caller can tell it from an unreachable
    // server.
    EXPECT_EQ(CActiveDirectoryServer::kLogonFailure, wrong.Init());
    unsetenv("LDAPURI");
    setenv("LDAPNOINIT", "1", 1);
}
