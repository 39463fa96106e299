#pragma once
// KHttp: the one HTTP client of the communications library.
//
// One GET or POST at a time on libcurl's multi interface. The calling thread
// waits in short polls (at most 25 ms each), so a caller's stop event or the
// optional deadline ends a transfer within 100 ms. Every failure ends the call
// with false; nothing is thrown to callers except the file exceptions of the
// download-to-file form.
//
// Transport rules
// - Ports 80 (protocol 0, plain HTTP) and 443 (protocol 1, HTTPS), unless the
//   host text carries its own port ("host:8080", "[::1]:8443").
// - Time-outs: connecting (name resolution included) 300 s; a transfer that
//   moves no byte for 300 s ends.
// - Proxies come from the environment (http_proxy, https_proxy, no_proxy);
//   the no-proxy flag connects directly. Without the bypass-list flag the
//   no_proxy list is not applied. No auto-configuration script is run.
// - HTTPS verifies the server's certificate and name against the system's
//   trust store, or against the PEM file named by the machine setting
//   HKLM "Software\Kovra\utility\http" "TrustedCAFile" when it is set.
//   A verification failure is named in the diagnostic text by the
//   secure-failure flags (DescribeSecureFailureFlags).
// - Redirects: at most 5; an HTTPS request never follows one to plain HTTP;
//   credentials go to the original host only.
// - Credentials (a user and a password) and secrets (SetRequestCarriesSecret)
//   travel only over HTTPS with a verified certificate: a request with them
//   over plain HTTP fails as refused before anything is sent, and the forms
//   with protocol memory send them over HTTPS whatever is remembered.
//
// Per-host protocol memory (the forms without a protocol argument): the
// per-user keys "HTTP_DOWNLOAD_PROTOCOLS" (GET) and "HTTP_POST_PROTOCOLS"
// (POST) below the driver's versioned user key hold one 32-bit value per host
// (0 plain HTTP, 1 HTTPS; default 1). The remembered protocol goes first; the
// other is tried when it fails, with these limits:
// - never from HTTPS down to plain HTTP when credentials or a secret (see
//   SetRequestCarriesSecret) travel with the request;
// - never after a certificate failure, unless the user allowed it for that
//   host (AllowPlainHttpAfterCertificateFailure);
// - only when HTTPS failed to connect at all (no answer, refused, no TLS),
//   never after an HTTP answer or a stalled transfer;
// - a downgrade to plain HTTP is remembered only when HTTPS failed to
//   connect; an upgrade to HTTPS always is.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

namespace plat {
class Event;
}

class KHttp {
public:
    enum HTTP_DOWNLOAD_PROTOCOLS : uint32_t {
        HTTP_PROTOCOL_HTTP = 0,
        HTTP_PROTOCOL_HTTPS = 1,
    };

    // Why the last attempt failed.
    enum class FailureKind : int32_t {
        None = 0,
        Stopped,            // the stop event or the deadline
        ConnectFailed,      // no connection: resolution, refused, unreachable, TLS handshake
        CertificateFailed,  // the server's certificate was refused
        HttpStatus,         // an answer whose status is not 200
        Transfer,           // the connection broke or stalled, or a malformed answer
        Refused,            // the request itself was refused before sending (bad host, size cap)
    };

    static constexpr uint32_t kNoDeadline = 0xFFFFFFFFu;
    static constexpr uint32_t kTransferTimeoutMs = 300000;
    static constexpr uint32_t kPollSliceMs = 25;
    static constexpr int32_t kMaximumRedirects = 5;
    // The message number and lParam of a progress report (wParam is the percentage).
    static constexpr uint32_t kProgressMessage = 0x80C9;
    static constexpr const char* kUserAgent = "Kovra Download Manager";
    static constexpr const char16_t* kDownloadProtocolsKey = u"HTTP_DOWNLOAD_PROTOCOLS";
    static constexpr const char16_t* kPostProtocolsKey = u"HTTP_POST_PROTOCOLS";
    static constexpr const char16_t* kPlainAfterCertificateFailureKey = u"HTTP_PLAIN_AFTER_CERTIFICATE_FAILURE";
    static constexpr const char16_t* kMachineSettingsKey = u"Software\\Kovra\\utility\\http";
    static constexpr const char16_t* kTrustedCaFileValue = u"TrustedCAFile";

    // Receives (message 0x80C9, percent, 1) whenever the whole-number download
    // percentage grows; only called when the answer has a Content-Length.
    using ProgressCallback = std::function<void(uint32_t message, uint32_t percent, int32_t lParam)>;

    KHttp();
    KHttp(plat::Event* stopEvent, ProgressCallback progress);
    KHttp(plat::Event* stopEvent, uint32_t deadlineMs, ProgressCallback progress);
    KHttp(const KHttp&) = default;
    KHttp& operator=(const KHttp&) = default;
    ~KHttp();

    uint32_t GetStatusCode() const noexcept { return m_statusCode; }
    void SetIgnoreHTTPErrors(bool ignore) noexcept { m_ignoreHttpErrors = ignore; }
    // The request body or path carries a secret (a pass code): no fallback
    // from HTTPS to plain HTTP.
    void SetRequestCarriesSecret(bool secret) noexcept { m_carriesSecret = secret; }
    // An answer longer than this fails the attempt (0: no limit).
    void SetMaximumResponseSize(size_t bytes) noexcept { m_maximumResponse = bytes; }
    FailureKind GetLastFailureKind() const noexcept { return m_lastFailure; }
    // Diagnostic text of the last failed attempt (never holds credentials).
    const CKString& GetLastErrorText() const noexcept { return m_lastErrorText; }
    uint32_t GetContentLength() const noexcept { return m_contentLength; }
    uint64_t GetStartTick() const noexcept { return m_startTick; }

    // ---- requests: true only when the whole answer was received.
    bool DownloadHttpContent(CKString host, CKString path, ByteBuffer& response, bool noProxy, const char16_t* user,
                             const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol);
    bool DownloadHttpContent(CKString host, CKString path, ByteBuffer& response, bool noProxy, const char16_t* user,
                             const char16_t* password);
    bool GetFromServer(CKString& host, const CKString& path, const CKString& headers, ByteBuffer& response,
                       const char16_t* user, const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                       bool useBypassList);
    bool PostToServer(CKString& host, const CKString& path, const CKString& headers, const ByteBuffer& body,
                      ByteBuffer& response, const char16_t* user, const char16_t* password,
                      HTTP_DOWNLOAD_PROTOCOLS protocol, bool useBypassList);
    bool PostToServer(CKString& host, const CKString& path, const CKString& headers, const ByteBuffer& body,
                      ByteBuffer& response, const char16_t* user, const char16_t* password, bool useBypassList);
    bool DownloadHttpContentToByteBufferUsingFullURL(CKString url, bool noProxy, const char16_t* user,
                                                     const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                                                     ByteBuffer& response);
    // Over the protocol given. The file is written only after a successful
    // download; the file exceptions of SimpleFile::WriteTheFile reach the
    // caller.
    bool DownloadHttpContentToFileUsingFullURL(CKString url, CKString filePath, bool noProxy, const char16_t* user,
                                               const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol);

    // ---- URL parameters
    // "_" -> "__x_", then "&", "=", "?", "/", ":" -> "__x" + the character.
    static int UnderscoreEncodeStringForUseAsUrlParameter(CKString& value);

    // ---- settings
    // Lets the per-host memory fall back to plain HTTP after a certificate
    // failure of that host (the user's decision, per user).
    static void AllowPlainHttpAfterCertificateFailure(const CKString& host, bool allow);
    static bool IsPlainHttpAllowedAfterCertificateFailure(const CKString& host);

    // ---- pieces with their own rules (public for their tests)
    // Host and path of a full URL. Only a leading "http://" or "https://"
    // (any case) is dropped; the path has no leading "/".
    static void SplitFullUrlIntoParts(const CKString& url, CKString& host, CKString& path);
    // The path (with its query) escaped for the request line; false and the
    // path unchanged when the URL cannot be built.
    static bool EncodeUrlPathAndExtraInfo(const CKString& host, HTTP_DOWNLOAD_PROTOCOLS protocol, CKString& path);
    static int ConvertUnderscoreEncodingToPercentEncoding(CKString& query);
    // The names of the secure-failure flags, lowest bit first, ", " between.
    static CKString DescribeSecureFailureFlags(uint32_t flags);
    // Milliseconds the next wait may last (kNoDeadline: no limit).
    uint32_t CalculateMaximumTimeToBlockOnWaitCall() const;

    // ---- test seam: the ports used for protocols 0 and 1 (0 restores 80/443).
    static void SetPortsForTesting(uint16_t httpPort, uint16_t httpsPort) noexcept;

private:
    struct Transfer;
    bool InternalHttpRequest(CKString& host, const CKString& path, const char* verb, const CKString* headers,
                             const ByteBuffer* body, ByteBuffer& response, bool noProxy, const char16_t* user,
                             const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol, bool useBypassList);
    bool RequestWithProtocolMemory(const char16_t* memoryKey, CKString& host, const CKString& path, const char* verb,
                                   const CKString* headers, const ByteBuffer* body, ByteBuffer& response,
                                   bool noProxy, const char16_t* user, const char16_t* password, bool useBypassList);
    static uint32_t ReadRememberedProtocol(const char16_t* memoryKey, const CKString& host);
    static void StoreRememberedProtocol(const char16_t* memoryKey, const CKString& host, uint32_t protocol);
    void Fail(FailureKind kind, const CKString& text);

    plat::Event* m_stopEvent = nullptr;
    uint32_t m_deadline = kNoDeadline;
    ProgressCallback m_progress;
    uint32_t m_contentLength = 0;
    uint64_t m_startTick = 0;
    int32_t m_lastProgress = 0;
    bool m_ignoreHttpErrors = false;
    uint32_t m_statusCode = 200;
    bool m_carriesSecret = false;
    size_t m_maximumResponse = 0;
    FailureKind m_lastFailure = FailureKind::None;
    CKString m_lastErrorText;
};
