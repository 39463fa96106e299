// The smart-card identity: a card is believed only when its certificate
// chains to the machine's trust anchor and it signs a fresh challenge with
// the certificate's key; the user comes from the principal name, the
// domain from the subject's domain components. Certificates are made by
// openssl at test time; the card is a software token over a key file.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "complugins/kovraui/documentevents/SmartCardIdentity.h"
#include "complugins/kovraui/documentevents/StartDocPost.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/JobQueueFixture.h"
#include "platform/smartcard/SmartCardToken.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A card whose key is a PEM file and whose certificate a DER file.
class SoftwareCard : public plat::SmartCardToken {
public:
    SoftwareCard(const std::string& keyFile, const std::string& certificateFile)
        : m_key(keyFile), m_certificate(certificateFile) {}
    std::u16string Name() const override { return u"Test Card"; }
    std::vector<uint8_t> KeyExchangeCertificate() const override {
        const std::string der = ReadWhole(m_certificate);
        return std::vector<uint8_t>(der.begin(), der.end());
    }
    bool SignSha256(const std::vector<uint8_t>& data, std::vector<uint8_t>& signature) override {
        FILE* file = std::fopen(m_key.c_str(), "r");
        if (!file)
            return false;
        EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
        std::fclose(file);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t size = 0;
        bool ok = key && context && EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestSign(context, nullptr, &size, data.data(), data.size()) == 1;
        if (ok) {
            signature.resize(size);
            ok = EVP_DigestSign(context, signature.data(), &size, data.data(), data.size()) == 1;
            signature.resize(size);
        }
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
        return ok;
    }

private:
    std::string m_key, m_certificate;
};

class SmartCardIdentity : public queuetest::JobQueueFixture {
protected:
    SmartCardIdentity() : JobQueueFixture(u"Cards") {}

    // A CA, and card certificates it (or a stranger) signed, in the staging folder.
    static void SetUpTestSuite() {
        const char* tmp = std::getenv("TMPDIR");
        s_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-cards-" + std::to_string(::getpid());
        Shell("mkdir -p " + s_dir);
        const std::string d = s_dir + "/";
        auto key = [&](const std::string& name) { Shell("openssl genrsa -out " + d + name + ".key 2048"); };
        key("ca");
        key("stranger");
        key("card");
        key("other");
        Shell("openssl req -x509 -new -key " + d + "ca.key -subj /CN=Card-CA -days 2 -out " + d + "ca.pem");
        Shell("openssl req -x509 -new -key " + d + "stranger.key -subj /CN=Card-CA -days 2 -out " + d + "stranger.pem");
        // The card's certificates: subject, alternative name, signing CA.
        auto card = [&](const std::string& name, const std::string& subject, const std::string& alt,
                        const std::string& ca) {
            std::ofstream(d + name + ".ext") << "subjectAltName=" << alt << "\nkeyUsage=digitalSignature,keyEncipherment\n";
            Shell("openssl req -new -key " + d + "card.key -subj " + subject + " -out " + d + name + ".csr");
            Shell("openssl x509 -req -in " + d + name + ".csr -CA " + d + ca + ".pem -CAkey " + d + ca +
                ".key -CAcreateserial -days 1 -extfile " + d + name + ".ext -outform DER -out " + d + name + ".der");
        };
        const std::string upn = "otherName:1.3.6.1.4.1.311.20.2.3;UTF8:alice@corp.example.test";
        card("alice", "/DC=test/DC=example/DC=corp/CN=Alice", upn, "ca");
        card("plain", "/CN=Bob", "otherName:1.3.6.1.4.1.311.20.2.3;UTF8:bob", "ca");
        card("nomail", "/DC=test/CN=Carol", "email:carol@example.test", "ca");
        card("foreign", "/DC=test/CN=Mallory", upn, "stranger");
        card("long", "/CN=Long", "otherName:1.3.6.1.4.1.311.20.2.3;UTF8:" + std::string(330, 'x') + "@x", "ca");
    }
    static void TearDownTestSuite() { Shell("rm -rf " + s_dir); }

    void SetUp() override {
        JobQueueFixture::SetUp();
        TrustAnchor(s_dir + "/ca.pem");
    }
    void TearDown() override {
        plat::SetSmartCardTokenSource(nullptr);
        JobQueueFixture::TearDown();
    }
    static void TrustAnchor(const std::string& file) {
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\smartcard",
                                                         plat::KEY_ALL_ACCESS);
        key.SetStringValue(u"TrustedCAFile", CKString::FromUtf8(file));
    }
    // The card in the first reader: the certificate and the key it signs with.
    static void Insert(const std::string& certificate, const std::string& key = "card") {
        const std::string cert = s_dir + "/" + certificate + ".der", keyFile = s_dir + "/" + key + ".key";
        plat::SetSmartCardTokenSource([cert, keyFile]() {
            std::vector<std::unique_ptr<plat::SmartCardToken>> cards;
            cards.push_back(std::make_unique<SoftwareCard>(keyFile, cert));
            return cards;
        });
    }

    static std::string s_dir;
};
std::string SmartCardIdentity::s_dir;

}  // namespace

TEST_F(SmartCardIdentity, OnlyATrustedCardHoldingItsKeyGivesTheUser) {
    const struct {
        const char* certificate;
        const char* key;
        const char* anchor;  // null: no setting
        bool read;
        std::string user, domain;
    } cases[] = {
        {"alice", "card", "ca.pem", true, "alice", "corp.example.test."},
        {"plain", "card", "ca.pem", true, "bob", ""},
        {"long", "card", "ca.pem", true, std::string(320, 'x'), ""},
        {"alice", "other", "ca.pem", false, "", ""},   // the card does not hold the certificate's key
        {"foreign", "card", "ca.pem", false, "", ""},  // another CA of the same name
        {"nomail", "card", "ca.pem", false, "", ""},   // no principal name
        {"alice", "card", "stranger.pem", false, "", ""},
        {"alice", "card", nullptr, false, "", ""},     // no trust anchor: no card is believed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " / " + c.key + " / " + (c.anchor ? c.anchor : "(none)"));
        TrustAnchor(c.anchor ? s_dir + "/" + c.anchor : std::string());
        Insert(c.certificate, c.key);
        CKString user(u"?"), domain(u"?");
        EXPECT_EQ(ReadSmartCardUserIdentity(user, domain), c.read);
        EXPECT_EQ(user.ToUtf8(), c.user);
        EXPECT_EQ(domain.ToUtf8(), c.domain);
    }
    // No card at all.
    TrustAnchor(s_dir + "/ca.pem");
    plat::SetSmartCardTokenSource(nullptr);
    CKString user, domain;
    EXPECT_FALSE(ReadSmartCardUserIdentity(user, domain));
}

// The start-document step: asked for by the devmode's 961, it hands on the
// card's user and domain; a job without a believed card does not go on.
TEST_F(SmartCardIdentity, TheStepAskedByTheDevmodeReadsTheCard) {
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    AttributeBytesRawList raw;
    raw.AddAttributeBytes(AttributeBytesFeatureId(961), AttributeBytesBooleanValue(true, true));
    devmodetest::WritePersistentAttributes(d, raw);
    KDevmode devmode(d.data(), d.size(), false);
    PluginStartDocumentSteps steps;
    for (const bool card : {true, false}) {
        SCOPED_TRACE(card);
        if (card)
            Insert("alice");
        else
            plat::SetSmartCardTokenSource(nullptr);
        StartDocumentJob job;
        job.printer = m_queue;
        job.deviceContext = m_dc;
        job.jobId = m_jobId;
        job.devmode = &devmode;
        bool applies = false;
        CKString identity;
        EXPECT_EQ(steps.SmartCard(job, applies, identity), card);
        EXPECT_TRUE(applies);
        EXPECT_EQ(identity.ToUtf8(), card ? "alice" : "");
        EXPECT_EQ(job.cardDomain.ToUtf8(), card ? "corp.example.test." : "");
    }
}
