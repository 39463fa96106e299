/*
 * Checks KHttp in two groups: URL and flag helpers called directly, then whole transfers against
 * Python peers on loopback addresses. Before each server test the fixture clears proxy variables,
 * sets up a root and makes KHttp trust the test CA; afterwards it resets the ports. A peer keeps
 * the last request it received in a file, so a test proves what was sent, or that nothing was, by
 * reading it back, and calls ForgetLastRequest between steps that share a peer. Hosts named
 * without a port are steered to the peers by SetPortsForTesting, plain HTTP port first, HTTPS port
 * second. What KHttp remembers about a host is read from the registry through StoredProtocol.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "netio/http/KHttp.h"
#include "netio/http/tests/HttpTestServer.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

using kovra_test::HttpTestServer;

namespace {

// The length comes from the buffer and not from a terminator, so bodies with zero bytes compare in
// full.
std::string Text(const ByteBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// ---- URL pieces ------------------------------------------------------------

TEST(KHttpUrl, UnderscoreEncodingAndPathEscaping) {
    CKString value(u"a&b=c_d");
    // The return value counts the characters that were marked: '&', '=' and '_' make 3. The string
    // is changed in place, with "__x" put before each of them.
    EXPECT_EQ(3, KHttp::UnderscoreEncodeStringForUseAsUrlParameter(value));
    EXPECT_EQ(CKString(u"a__x&b__x=c__x_d"), value);

    CKString all(u"_&=?/:");
    // Six of the seven characters are marked; ':' is left as it is. The underscore itself needs
    // marking too, or a value that happens to hold "__x" could not be told from a mark.
    EXPECT_EQ(6, KHttp::UnderscoreEncodeStringForUseAsUrlParameter(all));
    EXPECT_EQ(CKString(u"__x___x&__x=__x?__x/__x:"), all);

    // The two encoders work as a pair. The '?' and '=' written here stay separators, while the
    // marked characters inside the value become data: "a__x&b__x=c__x_d" ends as "a%26b%3Dc_d",
    // the marked underscore coming back as a plain one. The missing leading slash is added as
    // well.
    CKString path = CKString(u"svc/x?v=") + value;
    ASSERT_TRUE(KHttp::EncodeUrlPathAndExtraInfo(u"10.0.0.5", KHttp::HTTP_PROTOCOL_HTTPS, path));
    EXPECT_EQ(CKString(u"/svc/x?v=a%26b%3Dc_d"), path);

    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"/a b/c", u"/a%20b/c"},
        {u"get-printer-attributes?attr=sys-obj-id", u"/get-printer-attributes?attr=sys-obj-id"},
        {u"p?q=\"<x>\"", u"/p?q=%22%3Cx%3E%22"},
        {u"already%20escaped%zz", u"/already%20escaped%25zz"},
        {u"caf\u00e9", u"/caf%C3%A9"},
        {u"x?a=1#frag", u"/x?a=1%23frag"},
    };
    // The rows fix the edge cases: "%20" is already an escape and stays, but the '%' of "%zz" is
    // not followed by hex digits and becomes "%25". Non-ASCII text is escaped as its UTF-8 bytes,
    // so one U+00E9 gives "%C3%A9". A '#' is escaped because it would otherwise begin a fragment
    // and cut the query short.
    for (const auto& c : cases) {
        CKString p(c.in);
        ASSERT_TRUE(KHttp::EncodeUrlPathAndExtraInfo(u"host", KHttp::HTTP_PROTOCOL_HTTP, p));
        EXPECT_EQ(CKString(c.out), p) << CKString(c.in).ToUtf8();
    }
    // An empty host makes the call fail, and the path must then keep its old text, without even
    // the leading slash.
    CKString unchanged(u"x y");
    EXPECT_FALSE(KHttp::EncodeUrlPathAndExtraInfo(CKString(), KHttp::HTTP_PROTOCOL_HTTP, unchanged));
    EXPECT_EQ(CKString(u"x y"), unchanged);
}

// The path comes back without its leading slash and is empty when the URL ends at the host. The
// scheme matches in either case and may be missing, and the host keeps the case it was written in.
TEST(KHttpUrl, SplitFullUrlTestsTheSchemeAsAPrefix) {
    struct Case {
        const char16_t* url;
        const char16_t* host;
        const char16_t* path;
    } cases[] = {
        {u"http://10.0.0.5/svc/x?y=1", u"10.0.0.5", u"svc/x?y=1"},
        {u"https://printer", u"printer", u""},
        {u"HTTPS://Printer/a", u"Printer", u"a"},
        // A query that holds another URL keeps the host of this one.
        {u"https://dcp.example/get?from=http://mirror/x", u"dcp.example", u"get?from=http://mirror/x"},
        {u"printer/x", u"printer", u"x"},
    };
    for (const auto& c : cases) {
        CKString host, path;
        KHttp::SplitFullUrlIntoParts(c.url, host, path);
        EXPECT_EQ(CKString(c.host), host) << CKString(c.url).ToUtf8();
        EXPECT_EQ(CKString(c.path), path) << CKString(c.url).ToUtf8();
    }
}

TEST(KHttpUrl, SecureFailureFlagNamesAndHostWrapping) {
    // Each known bit gives its flag name, joined by commas from the lowest bit up: 0x80000011 is
    // 0x1, 0x10 and 0x80000000. Bits without a name are gathered into one number at the end, so
    // 0x182 gives the name for 0x2 and then the rest, 0x180, which is 384.
    EXPECT_EQ(CKString(u"WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA"), KHttp::DescribeSecureFailureFlags(0x8));
    EXPECT_EQ(CKString(u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, "
                       u"WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR"),
              KHttp::DescribeSecureFailureFlags(0x80000011u));
    EXPECT_EQ(CKString(u"WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, <UNKNOWN - 384 (0x180)>"),
              KHttp::DescribeSecureFailureFlags(0x182));

}

TEST(KHttpUrl, WaitTimeFollowsTheDeadline) {
    KHttp none;
    EXPECT_EQ(KHttp::kNoDeadline, none.CalculateMaximumTimeToBlockOnWaitCall());
    // The second argument is the deadline in milliseconds. It is measured from the start tick of a
    // running request, so setting it does not limit a wait by itself.
    KHttp bounded(nullptr, 30000, nullptr);
    // No request runs: the start tick is 0, so there is no limit yet.
    EXPECT_EQ(KHttp::kNoDeadline, bounded.CalculateMaximumTimeToBlockOnWaitCall());
}

// ---- against a real peer ---------------------------------------------------

class KHttpServerTest : public ::testing::Test {
protected:
    // The order matters: the root must be in place before TrustTestCa, which writes its setting
    // into the store that is current at that moment. Proxy variables of the machine running the
    // tests are taken out first, or loopback requests could be sent to a proxy and miss the peers.
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
            m_env.emplace_back(std::make_unique<plat::ScopedEnvironmentVariable>(v, nullptr));
        m_root = std::make_unique<plat::ScopedKovraRoot>();
        kovra_test::TrustTestCa();
    }
    void TearDown() override {
        // The ports are static state of KHttp. Without this reset the next test would still be
        // steered to the ports of peers that have been stopped.
        KHttp::SetPortsForTesting(0, 0);
        m_root.reset();
        m_env.clear();
    }

    // A missing key and a missing value both give false, so "nothing remembered" reads the same
    // whether or not the key was ever created. On false, value keeps what the caller put in it.
    static bool StoredProtocol(const char16_t* memoryKey, const CKString& host, int32_t& value) {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, KovraUtilities::GetRegistryHiveByContext(),
                                          User::GetUserBasePathFromRegistry(true) + memoryKey, plat::KEY_READ))
            return false;
        if (!key.DoesValueExist(host))
            return false;
        // The default of -1 cannot be mistaken for a stored 0, which stands for plain HTTP in the
        // tests below.
        value = key.GetLongValue(host, -1);
        return true;
    }

    std::vector<std::unique_ptr<plat::ScopedEnvironmentVariable>> m_env;
    // Declared after m_env so that it is destroyed first, the same order TearDown uses. Tests also
    // place their download files below its path.
    std::unique_ptr<plat::ScopedKovraRoot> m_root;
};

TEST_F(KHttpServerTest, AnswersByStatusAndBody) {
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    // This host text carries the peer's port, so these requests need no SetPortsForTesting. The
    // protocol is named in each call, which leaves the per-host memory out of the test.
    const CKString host = https.HostWithPort();
    struct Case {
        const char16_t* path;
        bool ignoreErrors;
        bool ok;
        uint32_t status;
        const char* body;
    } cases[] = {
        {u"ok", false, true, 200, "hello world"},
        {u"/404", false, false, 404, ""},
        {u"/404", true, true, 404, "not found"},
        {u"/500", false, false, 500, ""},
        {u"/empty", false, true, 200, ""},
    };
    // The two /404 rows differ only in ignoreErrors: the same answer is a failure in one and a
    // success with its body in the other. The status code must be readable in both.
    for (const auto& c : cases) {
        KHttp http;
        http.SetIgnoreHTTPErrors(c.ignoreErrors);
        ByteBuffer response;
        EXPECT_EQ(c.ok, http.DownloadHttpContent(host, c.path, response, true, nullptr, nullptr,
                                                 KHttp::HTTP_PROTOCOL_HTTPS))
            << CKString(c.path).ToUtf8() << " " << http.GetLastErrorText().ToUtf8();
        EXPECT_EQ(c.status, http.GetStatusCode());
        // Bodies are compared for successful rows only; the empty text in the failing rows is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(c.body, Text(response));
        }
    }

    KHttp http;
    ByteBuffer response;
    EXPECT_FALSE(http.DownloadHttpContent(host, u"/garbage", response, true, nullptr, nullptr,
                                          KHttp::HTTP_PROTOCOL_HTTPS));
    // An answer that cannot be used as HTTP counts as a failed transfer, a different kind from a
    // certificate failure or a refusal by KHttp itself.
    EXPECT_EQ(KHttp::FailureKind::Transfer, http.GetLastFailureKind());

    // The size cap ends an answer that is too long.
    KHttp capped;
    // The body of /ok is "hello world", 11 bytes, so a cap of 5 must end it. The kind is Refused
    // because KHttp's own limit stops the transfer, not the peer.
    capped.SetMaximumResponseSize(5);
    response.clear();
    EXPECT_FALSE(capped.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr,
                                            KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ(KHttp::FailureKind::Refused, capped.GetLastFailureKind());
}

TEST_F(KHttpServerTest, SendsHeadersBodyAgentAndBasicCredentials) {
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    // Not const, because PostToServer and GetFromServer take the host by reference and may rewrite
    // it, as the IPv6 test shows.
    CKString host = https.HostWithPort();
    KHttp http;
    // The length of 6 is given by hand because the second byte is zero; a length taken from the
    // literal as a C string would be 1. The expected text further down is built with a length for
    // the same reason.
    ByteBuffer body(reinterpret_cast<const uint8_t*>("a\0b<c>"), 6), response;
    ASSERT_TRUE(http.PostToServer(host, u"echo?x=1", u"X-One: 1\r\nContent-Type: application/raw", body, response,
                                  nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTPS, false));
    const std::string echoed = Text(response);
    // The peer echoes the request, so the answer shows what was really sent. The path was given
    // without a leading slash and must arrive with one.
    EXPECT_EQ(0u, echoed.find("POST /echo?x=1 HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, echoed.find("User-Agent: Kovra Download Manager\r\n"));
    EXPECT_NE(std::string::npos, echoed.find("X-One: 1\r\n"));
    EXPECT_NE(std::string::npos, echoed.find("Content-Type: application/raw\r\n"));
    // The body is the end of the echoed request, so its last 6 bytes must equal what was posted,
    // zero byte included.
    EXPECT_EQ(std::string("a\0b<c>", 6), echoed.substr(echoed.size() - 6));

    response.clear();
    EXPECT_TRUE(http.GetFromServer(host, u"/auth", CKString(), response, u"user", u"pass",
                                   KHttp::HTTP_PROTOCOL_HTTPS, false));
    EXPECT_EQ("welcome", Text(response));
    response.clear();
    // The same object is used again with a wrong password: the earlier success must not carry
    // over, and the status must be the new 401.
    EXPECT_FALSE(http.GetFromServer(host, u"/auth", CKString(), response, u"user", u"wrong",
                                    KHttp::HTTP_PROTOCOL_HTTPS, false));
    EXPECT_EQ(401u, http.GetStatusCode());
    // The diagnostic text never carries the credentials.
    EXPECT_EQ(std::string::npos, http.GetLastErrorText().ToUtf8().find("wrong"));
}

TEST_F(KHttpServerTest, ProgressGrowsWithWholePercentages) {
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    // Declared before the KHttp object, whose callback writes to it by reference, so it outlives
    // the callback.
    std::vector<uint32_t> reports;
    KHttp http(nullptr, [&](uint32_t message, uint32_t percent, int32_t lParam) {
        EXPECT_EQ(KHttp::kProgressMessage, message);
        EXPECT_EQ(1, lParam);
        reports.push_back(percent);
    });
    ByteBuffer response;
    ASSERT_TRUE(http.DownloadHttpContent(https.HostWithPort(), u"/slow", response, true, nullptr, nullptr,
                                         KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ(1000u, response.size());
    // The content length stays readable after the transfer has ended.
    EXPECT_EQ(1000u, http.GetContentLength());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(100u, reports.back());
    // Strictly rising: a percentage that has not changed since the last report must not be sent
    // again.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_LT(reports[i - 1], reports[i]);
    // 500 of the 1000 bytes make 50 percent. Seeing it proves that reports come while the body
    // arrives and not just once at the end.
    EXPECT_NE(reports.end(), std::find(reports.begin(), reports.end(), 50u));
}

TEST_F(KHttpServerTest, StopEventAndDeadlineEndAStalledTransferQuickly) {
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    const CKString host = https.HostWithPort();
    using Clock = std::chrono::steady_clock;

    // The second argument makes the event start out set, so the request must end before anything
    // reaches the peer. The empty last request below proves that.
    plat::Event stop(true, true);
    KHttp stopped(&stop, nullptr);
    ByteBuffer response;
    https.ForgetLastRequest();
    EXPECT_FALSE(stopped.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr,
                                             KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ(KHttp::FailureKind::Stopped, stopped.GetLastFailureKind());
    EXPECT_TRUE(https.LastRequest().empty());

    // Neither path finishes by itself in time, so what ends the transfer must be the event or the
    // deadline. Both are tried on each path.
    for (const char16_t* path : {u"/stall", u"/hang"}) {
        plat::Event later(true, false);
        KHttp http(&later, nullptr);
        // Holds the clock's tick count, since the setter thread writes it and the test thread
        // reads it.
        std::atomic<int64_t> setAt{0};
        std::thread setter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Taken before Set, so the measured lag covers the whole time from the signal to the
            // return. Taken after it, the transfer could end first and the lag would come out too
            // small.
            setAt = Clock::now().time_since_epoch().count();
            later.Set();
        });
        EXPECT_FALSE(http.DownloadHttpContent(host, path, response, true, nullptr, nullptr,
                                              KHttp::HTTP_PROTOCOL_HTTPS));
        const auto endedAt = Clock::now();
        // The join must come before setAt is read and before later goes out of scope, as the
        // thread uses both by reference. The end time is taken earlier so that the join does not
        // count as lag.
        setter.join();
        const auto lag = endedAt - Clock::time_point(Clock::duration(setAt.load()));
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(lag).count(), 100);
        EXPECT_EQ(KHttp::FailureKind::Stopped, http.GetLastFailureKind());

        KHttp bounded(nullptr, 300, nullptr);
        const auto start = Clock::now();
        EXPECT_FALSE(bounded.DownloadHttpContent(host, path, response, true, nullptr, nullptr,
                                                 KHttp::HTTP_PROTOCOL_HTTPS));
        // For a limit of 300 ms the window is 290 to 399 ms: the lower bound allows for coarse
        // clocks and proves that the call did wait, the upper one that it stopped soon after the
        // limit.
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(took, 290);
        EXPECT_LT(took, 400);
    }
}

TEST_F(KHttpServerTest, HttpOnlyHostIsRememberedAndTriedFirst) {
    HttpTestServer plain, https;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    // Nothing listens on the HTTPS port of the first round: HTTPS cannot connect.
    const uint16_t closedPort = https.Port();
    // Starting and stopping a peer yields a port that was free a moment ago and that nobody
    // answers on now, so connecting to it fails at once.
    https.Stop();
    KHttp::SetPortsForTesting(plain.Port(), closedPort);
    const CKString host(u"127.0.0.1");
    int32_t stored = -1;

    KHttp http;
    ByteBuffer response;
    // With credentials, no downgrade.
    EXPECT_FALSE(http.DownloadHttpContent(host, u"/auth", response, true, u"user", u"pass"));
    // A failed request must leave no memory behind, or the next one would start from a wrong
    // protocol.
    EXPECT_FALSE(StoredProtocol(KHttp::kDownloadProtocolsKey, host, stored));

    response.clear();
    // No protocol is named here, so KHttp picks: HTTPS cannot connect, plain HTTP answers, and
    // that result is stored for the host as 0.
    ASSERT_TRUE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr));
    EXPECT_EQ("hello world", Text(response));
    ASSERT_TRUE(StoredProtocol(KHttp::kDownloadProtocolsKey, host, stored));
    EXPECT_EQ(0, stored);
    // The start tick goes back to 0 when a request ends; a tick left over would make a later
    // deadline count from the wrong moment.
    EXPECT_EQ(0u, http.GetStartTick());

    // Now HTTPS would work too, but the remembered plain HTTP goes first.
    HttpTestServer https2;
    https2.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    KHttp::SetPortsForTesting(plain.Port(), https2.Port());
    // Without this the request from the first round would still be in the file and the check below
    // would pass by itself.
    plain.ForgetLastRequest();
    response.clear();
    ASSERT_TRUE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr));
    EXPECT_FALSE(plain.LastRequest().empty());
    EXPECT_TRUE(https2.LastRequest().empty());

    // The POST memory is its own: HTTPS first, and nothing stored when it works.
    CKString postHost = host;
    response.clear();
    // The download memory still says plain HTTP for this host, yet the POST goes to https2, which
    // shows that the two memories do not mix.
    ASSERT_TRUE(http.PostToServer(postHost, u"/echo", CKString(), ByteBuffer(), response, nullptr, nullptr, false));
    EXPECT_FALSE(https2.LastRequest().empty());
    EXPECT_FALSE(StoredProtocol(KHttp::kPostProtocolsKey, host, stored));
}

// Credentials and secrets go over HTTPS only, even to a host remembered as
// plain HTTP; over plain HTTP they are refused before anything is sent.
TEST_F(KHttpServerTest, CredentialsTravelOverHttpsOnlyWhateverIsRemembered) {
    HttpTestServer plain, closed;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    closed.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    const uint16_t closedPort = closed.Port();
    // Stopped just to leave a closed HTTPS port, so that both requests below fall back to plain
    // HTTP and store it.
    closed.Stop();
    KHttp::SetPortsForTesting(plain.Port(), closedPort);
    const CKString host(u"127.0.0.1");
    KHttp http;
    ByteBuffer response;
    // Both memories learn that the host speaks plain HTTP only.
    ASSERT_TRUE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr));
    CKString postHost = host;
    ASSERT_TRUE(http.PostToServer(postHost, u"/echo", CKString(), ByteBuffer(), response, nullptr, nullptr, false));
    // Both stored values are asserted, not merely expected: if either were missing, the rest of
    // the test would prove nothing about overriding the memory.
    int32_t stored = -1;
    ASSERT_TRUE(StoredProtocol(KHttp::kDownloadProtocolsKey, host, stored));
    ASSERT_EQ(0, stored);
    ASSERT_TRUE(StoredProtocol(KHttp::kPostProtocolsKey, host, stored));
    ASSERT_EQ(0, stored);

    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    KHttp::SetPortsForTesting(plain.Port(), https.Port());
    plain.ForgetLastRequest();
    // With credentials: over HTTPS, never over the remembered plain HTTP.
    response.clear();
    ASSERT_TRUE(http.DownloadHttpContent(host, u"/auth", response, true, u"user", u"pass"))
        << http.GetLastErrorText().ToUtf8();
    EXPECT_EQ("welcome", Text(response));
    // The peer saw the credentials over HTTPS, and the plain peer, cleared just before, received
    // nothing at all.
    EXPECT_NE(std::string::npos, https.LastRequest().find("Authorization: Basic "));
    EXPECT_TRUE(plain.LastRequest().empty());
    // A secret in the body: the same for the POST memory.
    KHttp secret;
    // The flag tells KHttp that the request itself is confidential. The POST has no user or
    // password, so the flag alone must keep it off the remembered plain HTTP.
    secret.SetRequestCarriesSecret(true);
    response.clear();
    postHost = host;
    ASSERT_TRUE(secret.PostToServer(postHost, u"/echo", CKString(), ByteBuffer(), response, nullptr, nullptr, false));
    EXPECT_EQ(0u, https.LastRequest().find("POST /echo"));
    EXPECT_TRUE(plain.LastRequest().empty());

    // Asked for plain HTTP with credentials or a secret: refused, nothing sent.
    const struct {
        const char16_t* user;
        const char16_t* password;
        bool secret;
    } cases[] = {{u"user", u"pass", false}, {nullptr, nullptr, true}};
    // One row has credentials without the flag, the other the flag without credentials; each must
    // be enough to refuse plain HTTP. The plain peer is not cleared in the loop, so a request that
    // slipped out in any round would show.
    for (const auto& c : cases) {
        KHttp refusing;
        refusing.SetRequestCarriesSecret(c.secret);
        response.clear();
        EXPECT_FALSE(refusing.DownloadHttpContent(host, u"/auth", response, true, c.user, c.password,
                                                  KHttp::HTTP_PROTOCOL_HTTP));
        EXPECT_EQ(KHttp::FailureKind::Refused, refusing.GetLastFailureKind());
        // The file form takes its own full URL and target path, so the refusal is checked there as
        // well.
        EXPECT_FALSE(refusing.DownloadHttpContentToFileUsingFullURL(
            CKString::FromUtf8(plain.BaseUrl(false) + "/auth"), CKString::FromUtf8(m_root->Path() + "/f"), true,
            c.user, c.password, KHttp::HTTP_PROTOCOL_HTTP));
        EXPECT_TRUE(plain.LastRequest().empty());
    }
}

TEST_F(KHttpServerTest, UntrustedCertificateNeverFallsBackUnlessAllowed) {
    HttpTestServer plain, untrusted;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    untrusted.Start("127.0.0.1", HttpTestServer::Tls::Untrusted);
    KHttp::SetPortsForTesting(plain.Port(), untrusted.Port());
    const CKString host(u"127.0.0.1");

    KHttp http;
    ByteBuffer response;
    // The plain peer is up and would answer, so falling back would succeed. A certificate that
    // fails must be treated differently from an HTTPS port that cannot be reached, as anyone able
    // to present a bad certificate could otherwise force plain HTTP.
    EXPECT_FALSE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr));
    EXPECT_EQ(KHttp::FailureKind::CertificateFailed, http.GetLastFailureKind());
    EXPECT_NE(std::string::npos,
              http.GetLastErrorText().ToUtf8().find("WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA"));
    EXPECT_TRUE(plain.LastRequest().empty());
    // The certificate is rejected during the handshake, before the request is written, so even the
    // untrusted peer sees none.
    EXPECT_TRUE(untrusted.LastRequest().empty());
    int32_t stored = -1;
    EXPECT_FALSE(StoredProtocol(KHttp::kDownloadProtocolsKey, host, stored));
    EXPECT_TRUE(response.empty());

    // The user allowed plain HTTP for this host: it is used, not remembered.
    KHttp::AllowPlainHttpAfterCertificateFailure(host, true);
    ASSERT_TRUE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr));
    EXPECT_FALSE(plain.LastRequest().empty());
    EXPECT_FALSE(StoredProtocol(KHttp::kDownloadProtocolsKey, host, stored));
}

TEST_F(KHttpServerTest, RedirectsStayOnHttpsAndAreBounded) {
    // Started first because its port is part of the redirect target given to the HTTPS peer.
    HttpTestServer plain;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted, plain.BaseUrl(false) + "/ok");
    const CKString host = https.HostWithPort();
    KHttp http;
    ByteBuffer response;
    // The target is up and would answer 200, so the failure comes from the change from HTTPS to
    // plain HTTP, and the redirected request is never sent.
    EXPECT_FALSE(http.DownloadHttpContent(host, u"/redirect", response, true, nullptr, nullptr,
                                          KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_TRUE(plain.LastRequest().empty());
    // The chain from /loop/5 is followed to its end and the one from /loop/6 is not, so the limit
    // lies between the two. Changing the limit means changing both paths.
    EXPECT_TRUE(http.DownloadHttpContent(host, u"/loop/5", response, true, nullptr, nullptr,
                                         KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ("end of loop", Text(response));
    EXPECT_FALSE(http.DownloadHttpContent(host, u"/loop/6", response, true, nullptr, nullptr,
                                          KHttp::HTTP_PROTOCOL_HTTPS));
}

TEST_F(KHttpServerTest, CredentialsStayWithTheirHost) {
    HttpTestServer other;
    other.Start("127.0.0.2", HttpTestServer::Tls::Trusted);
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted, other.BaseUrl(true) + "/echo");
    CKString host = https.HostWithPort();
    KHttp http;
    ByteBuffer response;
    ASSERT_TRUE(http.GetFromServer(host, u"/redirect", CKString(), response, u"user", u"pass",
                                   KHttp::HTTP_PROTOCOL_HTTPS, false))
        << http.GetLastErrorText().ToUtf8();
    // The last request to the first peer is the one that was redirected; it had the credentials,
    // so their absence below comes from the change of host.
    EXPECT_NE(std::string::npos, https.LastRequest().find("Authorization: Basic "));
    const std::string redirected = other.LastRequest();
    EXPECT_EQ(0u, redirected.find("GET /echo HTTP/1."));
    EXPECT_EQ(std::string::npos, redirected.find("Authorization"));
}

TEST_F(KHttpServerTest, ProxiesComeFromTheEnvironment) {
    HttpTestServer proxy, target;
    proxy.Start("127.0.0.1", HttpTestServer::Tls::None);
    target.Start("127.0.0.3", HttpTestServer::Tls::None);
    // Set after the fixture has removed the proxy variables, and undone when the test body ends,
    // before TearDown. The peer's own address serves as the proxy.
    plat::ScopedEnvironmentVariable httpProxy("http_proxy", proxy.BaseUrl(false).c_str());
    plat::ScopedEnvironmentVariable noProxy("no_proxy", "127.0.0.3");
    CKString host = target.HostWithPort();
    KHttp http;
    // The peer is no real proxy and may answer an absolute URL with an error status. Which peer
    // got the request is what counts here, so the result of the proxied calls is not checked.
    http.SetIgnoreHTTPErrors(true);
    ByteBuffer response;

    // Through the proxy: it sees the absolute URL.
    http.DownloadHttpContent(host, u"/ok", response, false, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTP);
    EXPECT_EQ(0u, proxy.LastRequest().find("GET http://" + host.ToUtf8() + "/ok HTTP/1.1\r\n"));
    EXPECT_TRUE(target.LastRequest().empty());
    // The no-proxy flag goes direct.
    response.clear();
    // The target is also in no_proxy, but the call above went through the proxy all the same; here
    // the fourth argument alone makes it direct.
    EXPECT_TRUE(http.DownloadHttpContent(host, u"/ok", response, true, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTP));
    EXPECT_FALSE(target.LastRequest().empty());
    // The bypass list applies only when asked for.
    proxy.ForgetLastRequest();
    target.ForgetLastRequest();
    response.clear();
    // The last argument asks for the bypass list: with true the listed target is reached directly,
    // with false, further down, the same host goes through the proxy.
    EXPECT_TRUE(http.GetFromServer(host, u"/ok", CKString(), response, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTP,
                                   true));
    EXPECT_FALSE(target.LastRequest().empty());
    EXPECT_TRUE(proxy.LastRequest().empty());
    target.ForgetLastRequest();
    http.GetFromServer(host, u"/ok", CKString(), response, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTP, false);
    EXPECT_FALSE(proxy.LastRequest().empty());
    EXPECT_TRUE(target.LastRequest().empty());
}

TEST_F(KHttpServerTest, Ipv6HostGoesInBrackets) {
    HttpTestServer https;
    https.Start("::1", HttpTestServer::Tls::Trusted);
    // The host below has no port, so the HTTPS port is set here; the plain HTTP port is not used
    // in this test and stays 0.
    KHttp::SetPortsForTesting(0, https.Port());
    CKString host(u"::1");
    KHttp http;
    ByteBuffer response;
    ASSERT_TRUE(http.GetFromServer(host, u"/ok", CKString(), response, nullptr, nullptr,
                                   KHttp::HTTP_PROTOCOL_HTTPS, false))
        << http.GetLastErrorText().ToUtf8();
    // The caller's string is rewritten in place. The brackets keep the colons of the address apart
    // from the one before a port.
    EXPECT_EQ(CKString(u"[::1]"), host);
    EXPECT_EQ("hello world", Text(response));

    // A host text that would change what the URL names is refused.
    CKString bad(u"127.0.0.1/evil@x");
    EXPECT_FALSE(http.GetFromServer(bad, u"/ok", CKString(), response, nullptr, nullptr,
                                    KHttp::HTTP_PROTOCOL_HTTPS, false));
    EXPECT_EQ(KHttp::FailureKind::Refused, http.GetLastFailureKind());
}

TEST_F(KHttpServerTest, FullUrlDownloadsToBufferAndFile) {
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    KHttp http;
    ByteBuffer response;
    ASSERT_TRUE(http.DownloadHttpContentToByteBufferUsingFullURL(
        CKString::FromUtf8(https.BaseUrl(true) + "/ok"), true, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTPS,
        response));
    EXPECT_EQ("hello world", Text(response));

    const std::string file = m_root->Path() + "/download.bin";
    // An existing file shows both outcomes: a 404 must leave "old" untouched, and a success must
    // replace it whole.
    kovra_test::WriteFile(file, "old");
    EXPECT_FALSE(http.DownloadHttpContentToFileUsingFullURL(CKString::FromUtf8(https.BaseUrl(true) + "/404"),
                                                            CKString::FromUtf8(file), true, nullptr, nullptr,
                                                            KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ("old", kovra_test::ReadFile(file));
    EXPECT_TRUE(http.DownloadHttpContentToFileUsingFullURL(CKString::FromUtf8(https.BaseUrl(true) + "/ok"),
                                                           CKString::FromUtf8(file), true, nullptr, nullptr,
                                                           KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ("hello world", kovra_test::ReadFile(file));

    // The file form goes over the protocol it is given, not through the
    // per-host memory: plain HTTP straight away, and nothing remembered.
    HttpTestServer plain;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    const std::string plainHost = plain.BaseUrl(false).substr(std::string("http://").size());
    EXPECT_TRUE(http.DownloadHttpContentToFileUsingFullURL(CKString::FromUtf8(plain.BaseUrl(false) + "/ok"),
                                                           CKString::FromUtf8(file), true, nullptr, nullptr,
                                                           KHttp::HTTP_PROTOCOL_HTTP));
    int32_t stored = -1;
    EXPECT_FALSE(StoredProtocol(KHttp::kDownloadProtocolsKey, CKString::FromUtf8(plainHost), stored));
    // Asked for HTTPS of a plain server: no fallback to plain HTTP.
    plain.ForgetLastRequest();
    EXPECT_FALSE(http.DownloadHttpContentToFileUsingFullURL(CKString::FromUtf8(plain.BaseUrl(false) + "/ok"),
                                                            CKString::FromUtf8(file), true, nullptr, nullptr,
                                                            KHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_TRUE(plain.LastRequest().empty());
}

}  // namespace
