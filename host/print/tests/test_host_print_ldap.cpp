// host print with LDAP print on the job: the prompt answers of --answers
// (address and password) checked by a real directory, the identity in the
// job's field 51, and the password never in the output.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "host/tests/host_run_support.h"
#include "complugins/verticalfeatures/tests/LdapPrintDirectory.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"

using hosttest::RunHost;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

AttributeBytesFeatureId F(int32_t f) { return AttributeBytesFeatureId(f); }
AttributeBytesStringValue S(const std::string& s) { return AttributeBytesStringValue(CKString::FromUtf8(s), true); }

// The directory server is started once for the whole suite, while each test gets its own root,
// demo queue and devmode. If an assertion in SetUp fails, googletest skips the test body, so a
// test can rely on the three paths being filled in and the devmode being written.
class HostPrintLdap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ldapprinttest::Directory::Start(); }
    static void TearDownTestSuite() { ldapprinttest::Directory::Stop(); }
    void SetUp() override {
        ASSERT_TRUE(Directory().Ready());
        ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
        // KOVRA_ROOT has to be set by now, because a std::string can't be built from a null
        // pointer. The files below all go under it.
        const std::string dir = std::getenv("KOVRA_ROOT");
        m_document = dir + "/letter.txt";
        m_devmode = dir + "/ldap.dm";
        m_answers = dir + "/answers.txt";
        hosttest::WriteWhole(m_document, "Dear reader,\n");
        ldapprinttest::Directory::TrustIt();
        // Kept last in SetUp: a failed ASSERT in this helper returns from the helper alone, and
        // SetUp would carry on with whatever followed.
        WriteLdapDevmode();
    }

    // The demo queue's devmode with LDAP print on, authenticated by the
    // directory server (every job prompts).
    void WriteLdapDevmode() {
        // Starts from the queue's own devmode and writes the changed one back to the same file,
        // which Print later passes with --devmode.
        ASSERT_EQ(RunHost({"devmode", "Kovra Demo Printer", "--out", m_devmode}).exitCode, 0);
        const std::string bytes = hosttest::ReadWhole(m_devmode);
        devmodetest::Devmode dm;
        dm.bytes.assign(bytes.begin(), bytes.end());
        ASSERT_TRUE(KDevmode(dm.data(), dm.size(), false).HasOemBlock());
        // The server's attributes form a list of their own, which is filled first and then nested
        // as the value of attribute 1030 in the outer list. Address and port come from the running
        // directory, so the devmode can't be a fixed file.
        AttributeBytesRawList server;
        server.AddAttributeBytes(F(388), S(Directory().Address()));
        server.AddAttributeBytes(F(389), AttributeBytesIntegerValue(Directory().Port(), true));
        server.AddAttributeBytes(F(394), S("dc=example,dc=test"));
        server.AddAttributeBytes(F(395), S("uid"));
        server.AddAttributeBytes(F(397), S("mail"));
        AttributeBytesRawList raw;
        raw.AddAttributeBytes(F(1029), AttributeBytesBooleanValue(true, true));
        raw.AddAttributeBytes(F(1045), AttributeBytesOptionValue(AttributeBytesValueId(11018), true));
        raw.AddAttributeBytes(F(1027), AttributeBytesOptionValue(AttributeBytesValueId(10995), true));
        raw.AddAttributeBytes(F(1030),
                              AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, server, true));
        devmodetest::WritePersistentAttributes(dm, raw);
        hosttest::WriteWhole(m_devmode, std::string(dm.bytes.begin(), dm.bytes.end()));
    }

    hosttest::Run Print(const std::string& answers) {
        hosttest::WriteWhole(m_answers, answers);
        // The answers hold a password, so the file is left readable and writable for its owner
        // alone. EXPECT is used because ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(::chmod(m_answers.c_str(), 0600), 0);
        return RunHost({"print", "-p", "Kovra Demo Printer", "--devmode", m_devmode, "--answers", m_answers,
                        m_document});
    }

    static slapdfix::Slapd& Directory() { return ldapprinttest::Directory::Get(); }
    plat::ScopedKovraRoot root;
    std::string m_document, m_devmode, m_answers;
};

}  // namespace

TEST_F(HostPrintLdap, AnswersAreCheckedByTheDirectoryAndThePasswordIsNeverShown) {
    const struct {
        const char* answers;
        int exitCode;
        const char* prompt;
    } cases[] = {
        {"ldap-email-address=auser@example.test\nldap-password=wrong-password\n", 3,
         "  prompt LDAP print: identity entered (auser@example.test, password ********)"},
        {"ldap-email-address=auser@example.test\n", 3, "  prompt LDAP print: cancelled"},
        {"ldap-email-address=auser@example.test\nldap-password=right-password\ncancel=ldap\n", 3,
         "  prompt LDAP print: cancelled"},
        {"ldap-email-address=auser@example.test\nldap-password=right-password\n", 0,
         "  prompt LDAP print: identity entered (auser@example.test, password ********)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const hosttest::Run run = Print(c.answers);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
        EXPECT_TRUE(Has(run.out, c.prompt)) << run.out;
        // Both passwords end in "-password", and so does the key ldap-password, so one search
        // covers them all. The prompt's own "password ********" has a space before the word and
        // doesn't match.
        EXPECT_FALSE(Has(run.out + run.err, "-password")) << run.out << run.err;
        if (c.exitCode == 3) {
            EXPECT_TRUE(Has(run.out, "cancelled by LDAP print")) << run.out;
        } else {
            EXPECT_TRUE(Has(run.out, "field 51 (LDAP identity): auser@example.test")) << run.out;
        }
    }
    // Checked after the loop, so the directory's log already covers all four runs.
    EXPECT_FALSE(Has(Directory().Log(), "right-password"));
}
