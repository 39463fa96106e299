/*
 * Makes HTTP and HTTPS requests through libcurl and appends each answer to a caller's byte buffer.
 * The public calls either name a protocol, which gives one attempt, or go through a per-host
 * memory in the registry that picks the first protocol and decides whether another may be tried.
 * Both ways end in one request method that checks the host, builds the URL, runs the transfer in
 * short steps and turns libcurl's result into a failure kind and text. That failure kind steers
 * the fallback, so a change in how errors are sorted also changes when plain HTTP is used.
 */
#include "netio/http/KHttp.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "netio/common/IPAddress.h"
#include "platform/registry/Registry.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// Process-wide port overrides. 0 means no override, and a port written in the host text wins over
// them.
std::atomic<uint16_t> g_testHttpPort{0};
std::atomic<uint16_t> g_testHttpsPort{0};

// curl_global_init has to run before other libcurl use, and call_once keeps requests on several
// threads from running it twice.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Secure-failure flags, as the diagnostic texts name them.
constexpr uint32_t kFlagCertRevFailed = 0x1;
constexpr uint32_t kFlagInvalidCert = 0x2;
constexpr uint32_t kFlagCertRevoked = 0x4;
constexpr uint32_t kFlagInvalidCa = 0x8;
constexpr uint32_t kFlagCertCnInvalid = 0x10;
constexpr uint32_t kFlagCertDateInvalid = 0x20;
constexpr uint32_t kFlagCertWrongUsage = 0x40;
// The top bit of 32, so the signed half of the diagnostic text shows it as -2147483648.
constexpr uint32_t kFlagSecurityChannelError = 0x80000000u;

// The flag of an OpenSSL verification result.
uint32_t SecureFailureFlagOfVerifyResult(long result) {
    // Called only after libcurl has reported a certificate problem, which is why even a good chain
    // result has to yield a flag here.
    switch (result) {
    case X509_V_OK:  // the chain was good: the name did not match
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kFlagCertCnInvalid;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return kFlagCertDateInvalid;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return kFlagInvalidCa;
    case X509_V_ERR_CERT_REVOKED:
        return kFlagCertRevoked;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
        return kFlagCertRevFailed;
    case X509_V_ERR_INVALID_PURPOSE:
        return kFlagCertWrongUsage;
    // Results without a case of their own still count as a bad certificate, so the returned flag
    // is never 0.
    default:
        return kFlagInvalidCert;
    }
}

// A null pointer gives an empty string instead of reaching the CKString constructor.
std::string ToUtf8(const char16_t* text) {
    return text ? CKString(text).ToUtf8() : std::string();
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent-escapes what may not stand in a request line: controls, space,
// non-ASCII (as UTF-8), the unsafe characters and a "%" that starts no
// escape sequence. Reserved characters stay as they are.
CKString EscapeUnsafe(const CKString& text) {
    static const char* kHex = "0123456789ABCDEF";
    // Escaping works byte by byte on the UTF-8 form, so one character can give several escapes:
    // U+00E9 is the bytes C3 A9 and becomes "%C3%A9".
    const std::string utf8 = text.ToUtf8();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up could be negative, and the shift below
        // would then give a wrong index into the hex digits.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        bool escape = c <= 0x20 || c >= 0x7F;
        switch (c) {
        case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}': case '#':
            escape = true;
            break;
        case '%':
            // An escape that is already there is kept, so text is not escaped twice: "%41" stays
            // as it is, while "100%" becomes "100%25" and "%4" becomes "%254".
            escape = !(i + 2 < utf8.size() && IsHexDigit(utf8[i + 1]) && IsHexDigit(utf8[i + 2]));
            break;
        default:
            break;
        }
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return CKString::FromUtf8(out);
}

// A host text may carry letters, digits, ".", "-", "_", ":" (IPv6, port),
// "%" (IPv6 zone) and brackets; anything else (a "/", "@", blank or control)
// would change what the URL names.
bool IsAcceptableHost(const CKString& host) {
    if (host.IsEmpty())
        return false;
    for (int i = 0; i < host.GetLength(); ++i) {
        const char16_t c = host[i];
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'-' || c == u'_' || c == u':' || c == u'%' || c == u'[' || c == u']';
        if (!ok)
            return false;
    }
    return true;
}

// Splits "name:port" or "[v6]:port"; the port is 0 when the text has none.
void SplitHostAndPort(const CKString& host, CKString& name, uint16_t& port) {
    // The outputs start as the whole text and port 0. Each early return below leaves them so,
    // which means that a port text failing the checks stays part of the name.
    name = host;
    port = 0;
    int colon = -1;
    if (host.GetLength() > 0 && host[0] == u'[') {
        // In "[::1]:8443" the bracket closes at index 4 and the colon follows at 5, giving the
        // name "[::1]" and port 8443. Colons inside the brackets are never taken for a port
        // separator.
        const int close = host.Find(u']');
        if (close > 0 && close + 1 < host.GetLength() && host[close + 1] == u':')
            colon = close + 1;
    } else {
        colon = host.Find(u':');
        if (colon >= 0 && host.Find(u':', colon + 1) >= 0)
            colon = -1;  // a bare IPv6 literal
    }
    if (colon < 0)
        return;
    const CKString digits = host.Mid(colon + 1);
    // At most five digits reach std::stol, so the conversion cannot overflow; values such as 65536
    // or 0 are turned away by the range check after it.
    if (digits.IsEmpty() || digits.GetLength() > 5 || !digits.IsContainNumericCharsOnly())
        return;
    const long value = std::stol(digits.ToUtf8());
    if (value < 1 || value > 65535)
        return;
    name = host.Left(colon);
    port = static_cast<uint16_t>(value);
}

// Lines of a header text ("A: b\r\nC: d"), each one without its line end.
curl_slist* BuildHeaderList(const CKString* headers) {
    curl_slist* list = nullptr;
    // No "Expect: 100-continue" round trip for bodies.
    list = curl_slist_append(list, "Expect:");
    if (!headers)
        return list;
    std::string text = headers->ToUtf8();
    size_t start = 0;
    // Either character ends a line, so "\r\n" yields an empty piece between its two halves, which
    // is skipped. For "A: b\r\nC: d" the pieces are "A: b", an empty one and "C: d". The last
    // piece sets start past the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // libcurl takes a C string, so a line holding a NUL would be cut short there; such a line
        // is dropped as a whole.
        if (!line.empty() && line.find('\0') == std::string::npos)
            list = curl_slist_append(list, line.c_str());
        start = end + 1;
    }
    return list;
}

// These deleters let std::unique_ptr release the libcurl objects on every return and on an
// exception.
struct CurlEasyDeleter {
    void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* m) const noexcept { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};

// The memory key is appended to the user's base path, so remembered protocols and permissions are
// kept per user.
CKString UserKeyPath(const char16_t* memoryKey) {
    return User::GetUserBasePathFromRegistry(true) + memoryKey;
}

// A missing key, a missing value and an exception all give an empty text, which the caller takes
// as "keep libcurl's own CA setting".
CKString ReadTrustedCaFile() {
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, KHttp::kMachineSettingsKey, plat::KEY_READ))
            return key.GetStringValue(KHttp::kTrustedCaFileValue, CKString());
    } catch (...) {
    }
    return CKString();
}

}  // namespace

// State of one transfer, reached from libcurl's callbacks.
struct KHttp::Transfer {
    KHttp* owner = nullptr;
    CURL* easy = nullptr;
    ByteBuffer* response = nullptr;
    // The status and length are looked at once, when the first body bytes arrive; an answer
    // without a body never gets that far.
    bool sawFirstData = false;
    // Both aborts reach the request method as the same libcurl write error, so these two flags are
    // what tells them apart.
    bool abortedForStatus = false;
    bool abortedForSize = false;
    // The caller's buffer may already hold bytes. The size limit and the progress count only what
    // this transfer adds beyond this mark.
    size_t startSize = 0;

    // Static because libcurl calls it through a plain C function pointer; the context is the
    // Transfer on the requesting method's stack. Returning anything but the given length makes
    // libcurl abort the transfer.
    static size_t OnData(char* bytes, size_t size, size_t count, void* context) {
        auto* t = static_cast<Transfer*>(context);
        const size_t length = size * count;
        KHttp& self = *t->owner;
        if (!t->sawFirstData) {
            t->sawFirstData = true;
            long status = 0;
            // A status of 0 means that libcurl has no response code, and the preset 200 then
            // stays.
            if (curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
                self.m_statusCode = static_cast<uint32_t>(status);
            // Stopping here keeps the body of an error page out of the caller's buffer.
            if (self.m_statusCode != 200 && !self.m_ignoreHttpErrors) {
                t->abortedForStatus = true;
                return CURL_WRITEFUNC_ERROR;
            }
            if (self.m_progress) {
                curl_off_t contentLength = -1;
                // libcurl reports -1 for an unknown length, so only values from 0 up are taken,
                // capped to fit 32 bits.
                if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength) == CURLE_OK &&
                    contentLength >= 0)
                    self.m_contentLength = static_cast<uint32_t>(std::min<curl_off_t>(contentLength, 0xFFFFFFFF));
            }
        }
        // Checked before the append, so the buffer never grows past its start size plus the limit.
        // A limit of 0 means none.
        if (self.m_maximumResponse != 0 && t->response->size() - t->startSize + length > self.m_maximumResponse) {
            t->abortedForSize = true;
            return CURL_WRITEFUNC_ERROR;
        }
        t->response->appendLpbyte(reinterpret_cast<const uint8_t*>(bytes), length);
        // A length of 0 skips the report and with it the division. With 512 of 2048 bytes
        // received, the percentage is 25.
        if (self.m_progress && self.m_contentLength > 0) {
            const double part = static_cast<double>(t->response->size() - t->startSize) / self.m_contentLength;
            const int32_t percent = static_cast<int32_t>(part * 100.0);
            // The callback runs only when the whole percentage has risen, not for each piece of
            // data; since the last value starts at 0, 0 percent itself is not reported.
            if (percent > self.m_lastProgress) {
                self.m_lastProgress = percent;
                self.m_progress(kProgressMessage, static_cast<uint32_t>(percent), 1);
            }
        }
        return length;
    }
};

KHttp::KHttp() = default;

KHttp::KHttp(plat::Event* stopEvent, ProgressCallback progress)
    : m_stopEvent(stopEvent), m_progress(std::move(progress)) {}

KHttp::KHttp(plat::Event* stopEvent, uint32_t deadlineMs, ProgressCallback progress)
    : m_stopEvent(stopEvent), m_deadline(deadlineMs), m_progress(std::move(progress)) {}

KHttp::~KHttp() = default;

// Affects all KHttp objects in the process; passing 0 brings back ports 80 and 443.
void KHttp::SetPortsForTesting(uint16_t httpPort, uint16_t httpsPort) noexcept {
    g_testHttpPort = httpPort;
    g_testHttpsPort = httpsPort;
}

// Records why a request failed, which RequestWithProtocolMemory reads to decide on another
// attempt. It does not end the request: the calling code returns false itself.
void KHttp::Fail(FailureKind kind, const CKString& text) {
    m_lastFailure = kind;
    m_lastErrorText = text;
    // The engine's refusals go through the exception path and end here, so
    // that the failure is seen by the exception diagnostics like any other.
    try {
        KOVRA_THROW(ExceptionHTTP, "");
    } catch (const KovraException&) {
    }
}

uint32_t KHttp::CalculateMaximumTimeToBlockOnWaitCall() const {
    // A start tick of 0 stands for "no request is running", in which case there is nothing to
    // measure a deadline from.
    if (m_deadline == kNoDeadline || m_startTick == 0)
        return kNoDeadline;
    const uint64_t now = plat::GetTickCount64();
    const uint64_t end = m_startTick + m_deadline;
    // With a start at 1000, a deadline of 5000 and the clock at 4000, 2000 ms are left. The cap at
    // kNoDeadline - 1 keeps a real remainder from being read as "no deadline".
    return now >= end ? 0 : static_cast<uint32_t>(std::min<uint64_t>(end - now, kNoDeadline - 1));
}

void KHttp::SplitFullUrlIntoParts(const CKString& url, CKString& host, CKString& path) {
    // The lower-case copy serves only to recognise the scheme; the parts are cut from the original
    // text and keep their case.
    CKString lower = url;
    lower.MakeLower();
    CKString rest = url;
    if (lower.Left(7) == u"http://")
        rest = url.Mid(7);
    else if (lower.Left(8) == u"https://")
        rest = url.Mid(8);
    // Without a slash everything is host, a query included: "h?x=1" gives the host "h?x=1", which
    // InternalHttpRequest later refuses because of its "?".
    const int slash = rest.Find(u'/');
    if (slash < 0) {
        host = rest;
        path.Empty();
    } else {
        host = rest.Left(slash);
        path = rest.Mid(slash + 1);
    }
}

// The underscore must be replaced first, because the later replacements insert underscores of
// their own that would otherwise be encoded again. "a_b=c" becomes "a__x_b__x=c".
int KHttp::UnderscoreEncodeStringForUseAsUrlParameter(CKString& value) {
    int count = value.Replace(u"_", u"__x_");
    count += value.Replace(u"&", u"__x&");
    count += value.Replace(u"=", u"__x=");
    count += value.Replace(u"?", u"__x?");
    count += value.Replace(u"/", u"__x/");
    count += value.Replace(u":", u"__x:");
    return count;
}

// Turns the marked reserved characters into percent escapes, so that "a__x=b" becomes "a%3Db"
// while an unmarked "=" keeps its meaning as a separator.
int KHttp::ConvertUnderscoreEncodingToPercentEncoding(CKString& query) {
    int count = query.Replace(u"__x&", u"%26");
    count += query.Replace(u"__x=", u"%3D");
    count += query.Replace(u"__x?", u"%3F");
    count += query.Replace(u"__x/", u"%2F");
    count += query.Replace(u"__x:", u"%3A");
    // The underscore comes last. The value "__x" is encoded as "__x___x_x"; decoded early and
    // followed by a real "&" separator, it would read "__x&" and be mistaken for an encoded "&".
    count += query.Replace(u"__x_", u"_");
    return count;
}

// Rewrites the path in place, with a leading slash and its query escaped apart from the rest; on
// false the path is untouched. The path "a b?q=x__x&y" becomes "/a%20b?q=x%26y".
bool KHttp::EncodeUrlPathAndExtraInfo(const CKString& host, HTTP_DOWNLOAD_PROTOCOLS protocol, CKString& path) {
    if (host.IsEmpty())
        return false;
    // The URL the request names, cracked into its path and extra information
    // (the query with its "?"), each escaped.
    CKString url = protocol != HTTP_PROTOCOL_HTTP ? CKString(u"https://") : CKString(u"http://");
    url += host;
    if (path.IsEmpty() || path[0] != u'/')
        url += u"/";
    url += path;
    const int schemeEnd = url.Find(u"://") + 3;
    const int pathStart = url.Find(u'/', schemeEnd);
    if (pathStart <= schemeEnd)
        return false;
    const CKString rest = url.Mid(pathStart);
    // The first "?" divides path and query; later ones belong to the query.
    const int question = rest.Find(u'?');
    const CKString urlPath = question < 0 ? rest : rest.Left(question);
    CKString extra = question < 0 ? CKString() : rest.Mid(question);
    CKString escapedPath = EscapeUnsafe(urlPath);
    extra = EscapeUnsafe(extra);
    // Only the query is decoded from the underscore form; the same sequence in the path stays as
    // it is.
    ConvertUnderscoreEncodingToPercentEncoding(extra);
    path = escapedPath + extra;
    return true;
}

// Names are listed in table order, joined by commas, and 0 gives an empty text. 0x30, for example,
// lists the CN_INVALID name and then the DATE_INVALID name.
CKString KHttp::DescribeSecureFailureFlags(uint32_t flags) {
    static const struct {
        uint32_t flag;
        const char16_t* name;
    } kNames[] = {
        {kFlagCertRevFailed, u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED"},
        {kFlagInvalidCert, u"WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT"},
        {kFlagCertRevoked, u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED"},
        {kFlagInvalidCa, u"WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA"},
        {kFlagCertCnInvalid, u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID"},
        {kFlagCertDateInvalid, u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID"},
        {kFlagCertWrongUsage, u"WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE"},
        {kFlagSecurityChannelError, u"WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR"},
    };
    CKString list;
    uint32_t left = flags;
    for (const auto& entry : kNames) {
        if (left & entry.flag) {
            if (!list.IsEmpty())
                list += u", ";
            list += entry.name;
            left &= ~entry.flag;
        }
    }
    // Each named bit was cleared above, so what is left has no name and is shown as a number:
    // 0x100 gives "<UNKNOWN - 256 (0x100)>".
    if (left != 0) {
        if (!list.IsEmpty())
            list += u", ";
        list += KovraUtilities::SafeFormatString(u"<UNKNOWN - %ld (0x%lx)>", static_cast<int32_t>(left), left);
    }
    return list;
}

// Makes one attempt over the given protocol. True means status 200, or any status when HTTP errors
// are ignored; on false the failure kind and text are set and the response may hold part of an
// answer. The host can come back changed, with brackets around an IPv6 address.
bool KHttp::InternalHttpRequest(CKString& host, const CKString& path, const char* verb, const CKString* headers,
                                const ByteBuffer* body, ByteBuffer& response, bool noProxy, const char16_t* user,
                                const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol, bool useBypassList) {
    m_lastFailure = FailureKind::None;
    m_lastErrorText.Empty();
    if (m_stopEvent && m_stopEvent->IsSet()) {
        Fail(FailureKind::Stopped, u"The request was stopped before it started.");
        return false;
    }
    // Checked before any connection is opened. The protocol is compared against HTTPS, so every
    // other value is refused too when a secret is on board.
    if (protocol != HTTP_PROTOCOL_HTTPS && ((user && password) || m_carriesSecret)) {
        Fail(FailureKind::Refused, u"Credentials and secrets travel over HTTPS only.");
        return false;
    }
    try {
        EnsureCurlInitialised();
        CKString hostName;
        uint16_t port = 0;
        SplitHostAndPort(host, hostName, port);
        // The caller's host takes the wrapped form as well, with its port put back, so a further
        // attempt starts from that text.
        if (CIPAddress::WrapIPv6URLIfNeeded(&hostName))
            host = port ? hostName + KovraUtilities::formatString(u":%d", static_cast<int32_t>(port)) : hostName;
        // The name is pasted into the URL as it stands, so it has to pass this check before the
        // URL is built.
        if (!IsAcceptableHost(hostName)) {
            Fail(FailureKind::Refused, u"The host name is not acceptable.");
            return false;
        }
        // The port from the host text comes first, then the override for the protocol, then 443 or
        // 80.
        if (port == 0) {
            const uint16_t testPort = protocol == HTTP_PROTOCOL_HTTPS ? g_testHttpsPort.load() : g_testHttpPort.load();
            port = testPort ? testPort : (protocol == HTTP_PROTOCOL_HTTPS ? 443 : 80);
        }
        CKString encoded = path;
        if (!EncodeUrlPathAndExtraInfo(hostName, protocol, encoded))
            encoded = path;
        if (encoded.IsEmpty() || encoded[0] != u'/')
            encoded = CKString(u"/") + encoded;
        // The clock starts anew here for each attempt, so the deadline applies to one attempt and
        // not to a fallback as a whole. A tick count of 0 is moved to 1, since 0 means that no
        // request is running.
        m_startTick = plat::GetTickCount64();
        if (m_startTick == 0)
            m_startTick = 1;

        CKString url = protocol == HTTP_PROTOCOL_HTTPS ? CKString(u"https://") : CKString(u"http://");
        url += hostName;
        url += KovraUtilities::formatString(u":%d", static_cast<int32_t>(port));
        url += encoded;
        const std::string urlUtf8 = url.ToUtf8();

        std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
        std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
        if (!easy || !multi) {
            Fail(FailureKind::Refused, u"No transfer could be created.");
            return false;
        }
        CURL* c = easy.get();
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Transfer transfer;
        transfer.owner = this;
        transfer.easy = c;
        transfer.response = &response;
        transfer.startSize = response.size();
        m_lastProgress = 0;

        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(c, CURLOPT_URL, urlUtf8.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // A request that began over HTTPS may not be redirected to plain HTTP, whereas one that
        // began over HTTP may move up.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocol == HTTP_PROTOCOL_HTTPS ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(kMaximumRedirects));
        // Keeps the user name and password from following a redirect to another host.
        curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
        // Stops libcurl from using signals for its time-outs, which would disturb a program with
        // several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kTransferTimeoutMs));
        // Together with the next option this limits a stall, not the whole transfer: below 1 byte
        // per second for the given time, libcurl gives up with a time-out. That option counts in
        // seconds, hence the division by 1000.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kTransferTimeoutMs / 1000));
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
        // noProxy takes precedence; useBypassList matters only when a proxy may be used at all.
        if (noProxy)
            curl_easy_setopt(c, CURLOPT_PROXY, "");
        else if (!useBypassList)
            curl_easy_setopt(c, CURLOPT_NOPROXY, "");

        std::string caFileUtf8;
        if (protocol == HTTP_PROTOCOL_HTTPS) {
            // Both checks are needed: the first verifies the certificate chain, the second, with
            // the value 2, that the certificate is for this host name.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            const CKString caFile = ReadTrustedCaFile();
            // A configured file takes the place of libcurl's default CA file; a blank setting
            // leaves the default alone.
            if (!caFile.IsBlank()) {
                caFileUtf8 = caFile.ToUtf8();
                curl_easy_setopt(c, CURLOPT_CAINFO, caFileUtf8.c_str());
            }
        }

        // Both parts are needed, matching the HTTPS check at the top. Basic authentication only
        // encodes the password and does not encrypt it, so the connection has to protect it.
        const bool withCredentials = user && password;
        std::string userUtf8, passwordUtf8;
        if (withCredentials) {
            userUtf8 = ToUtf8(user);
            passwordUtf8 = ToUtf8(password);
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_USERNAME, userUtf8.c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD, passwordUtf8.c_str());
        }

        // libcurl keeps the pointer and does not copy the list, so its owner must live until the
        // transfer is over.
        std::unique_ptr<curl_slist, SlistDeleter> headerList(BuildHeaderList(headers));
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
        static const char kEmpty[] = "";
        // Any verb other than "POST" is sent as a GET, and its body is ignored.
        if (std::string(verb) == "POST") {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // A null body and an empty one both post zero bytes. The body is not copied by libcurl
            // and must stay unchanged during the transfer; its size is given because it may
            // contain NUL bytes.
            const bool hasBody = body && !body->empty();
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, hasBody ? reinterpret_cast<const char*>(body->data()) : kEmpty);
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(hasBody ? body->size() : 0));
        } else {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        }

        // Preset so that a transfer which never yields a response code is not reported as an HTTP
        // status error.
        m_statusCode = 200;
        curl_multi_add_handle(multi.get(), c);
        bool stopped = false, deadlineReached = false;
        int running = 1;
        while (true) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
                break;
            // Tested before the stop event and the deadline, so a transfer that has just finished
            // keeps its result even if either came up meanwhile.
            if (running == 0)
                break;
            if (m_stopEvent && m_stopEvent->IsSet()) {
                stopped = true;
                break;
            }
            const uint32_t left = CalculateMaximumTimeToBlockOnWaitCall();
            if (left == 0) {
                deadlineReached = true;
                break;
            }
            // The stop event cannot wake this wait, so it is cut into slices of at most
            // kPollSliceMs, which bounds how late a stop is noticed; a nearer deadline shortens
            // the slice.
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min(left, kPollSliceMs)), nullptr);
        }
        CURLcode result = CURLE_OK;
        bool done = false;
        int queued = 0;
        // The result has to be copied out here, before the handle is removed, because the message
        // does not survive the removal.
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == c) {
                result = message->data.result;
                done = true;
            }
        }
        // Read again because the data callback never ran for an answer without a body; an empty
        // 404 gets its status only here.
        long status = 0;
        if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
            m_statusCode = static_cast<uint32_t>(status);
        // Stays 0 when no connection came about. That separates a failed connection, after which
        // plain HTTP may be tried, from a failure on an open one.
        curl_off_t connectTime = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
        long verifyResult = 0;
        curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        curl_multi_remove_handle(multi.get(), c);

        const CKString requestName = encoded;
        // A deadline that passes before the connection stands counts as ConnectFailed and still
        // allows a fallback. Once connected, or on a stop, the kind is Stopped, which ends the
        // attempts.
        if (stopped || deadlineReached) {
            Fail(connectTime == 0 && deadlineReached ? FailureKind::ConnectFailed : FailureKind::Stopped,
                 KovraUtilities::SafeFormatString(stopped ? u"The request %s was stopped."
                                                          : u"The request %s reached its deadline.",
                                                  requestName));
            if (stopped)
                m_lastFailure = FailureKind::Stopped;
            return false;
        }
        // Reached when the loop ended on a libcurl multi error and no result was queued for the
        // handle.
        if (!done) {
            Fail(FailureKind::Transfer, KovraUtilities::SafeFormatString(u"The request %s did not end.", requestName));
            return false;
        }
        if (result == CURLE_OK) {
            if (m_statusCode != 200 && !m_ignoreHttpErrors) {
                Fail(FailureKind::HttpStatus, KovraUtilities::SafeFormatString(u"HTTP status %ld for request %s",
                                                                               static_cast<int32_t>(m_statusCode),
                                                                               requestName));
                return false;
            }
            return true;
        }
        // The callback's own aborts are handled before the switch, where they would otherwise pass
        // as general transfer errors.
        if (transfer.abortedForStatus) {
            Fail(FailureKind::HttpStatus, KovraUtilities::SafeFormatString(u"HTTP status %ld for request %s",
                                                                           static_cast<int32_t>(m_statusCode),
                                                                           requestName));
            return false;
        }
        // Refused also keeps RequestWithProtocolMemory from asking for the same long answer over
        // another protocol.
        if (transfer.abortedForSize) {
            Fail(FailureKind::Refused,
                 KovraUtilities::SafeFormatString(u"The answer to request %s is too long.", requestName));
            return false;
        }
        // The error buffer holds the more exact text when libcurl filled it; otherwise the general
        // text of the result code is used.
        const CKString detail = CKString::FromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        switch (result) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CACERT_BADFILE: {
            // An unusable CA file is a local problem with no verification result to translate, so
            // its flag is set directly.
            const uint32_t flags = result == CURLE_SSL_CACERT_BADFILE ? kFlagInvalidCa
                                                                      : SecureFailureFlagOfVerifyResult(verifyResult);
            Fail(FailureKind::CertificateFailed,
                 KovraUtilities::SafeFormatString(
                     u"WinHTTP: WINHTTP_CALLBACK_STATUS_SECURE_FAILURE flag = %ld (0x%lx) - %s for request %s",
                     static_cast<int32_t>(flags), flags, DescribeSecureFailureFlags(flags), requestName) +
                     u" (" + detail + u")");
            return false;
        }
        // A handshake that fails for reasons other than the certificate counts as ConnectFailed,
        // so a request without a secret may go on to plain HTTP.
        case CURLE_SSL_CONNECT_ERROR:
            Fail(FailureKind::ConnectFailed,
                 KovraUtilities::SafeFormatString(
                     u"WinHTTP: WINHTTP_CALLBACK_STATUS_SECURE_FAILURE flag = %ld (0x%lx) - %s for request %s",
                     static_cast<int32_t>(kFlagSecurityChannelError), kFlagSecurityChannelError,
                     DescribeSecureFailureFlags(kFlagSecurityChannelError), requestName) +
                     u" (" + detail + u")");
            return false;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            Fail(FailureKind::ConnectFailed,
                 KovraUtilities::SafeFormatString(u"No connection for request %s: %s", requestName, detail));
            return false;
        // Covers both the connect time-out and the stall limit; the connect time tells which kind
        // to report.
        case CURLE_OPERATION_TIMEDOUT:
            Fail(connectTime == 0 ? FailureKind::ConnectFailed : FailureKind::Transfer,
                 KovraUtilities::SafeFormatString(u"Time-out of request %s: %s", requestName, detail));
            return false;
        default:
            Fail(FailureKind::Transfer,
                 KovraUtilities::SafeFormatString(u"Request %s failed: %s", requestName, detail));
            return false;
        }
    } catch (...) {
        // An exception becomes an ordinary failure, and its kind, Refused, rules out a second
        // attempt.
        Fail(FailureKind::Refused, u"The request could not be made.");
        return false;
    }
}

// HTTPS is the answer for an unknown host, an unexpected stored value and any read error; only a
// stored HTTP value selects plain HTTP.
uint32_t KHttp::ReadRememberedProtocol(const char16_t* memoryKey, const CKString& host) {
    try {
        RegistryKey key =
            RegistryKey::CreateRegistryKey(KovraUtilities::GetRegistryHiveByContext(), UserKeyPath(memoryKey),
                                           plat::KEY_READ);
        const int32_t value = key.GetLongValue(host, HTTP_PROTOCOL_HTTPS);
        return value == HTTP_PROTOCOL_HTTP ? HTTP_PROTOCOL_HTTP : HTTP_PROTOCOL_HTTPS;
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(
            false, true, &e, CKString(__FILE__), __LINE__, CKString(u"KHttp::ReadRememberedProtocol"), nullptr,
            nullptr, CKString(),
            CKString(u"Note: Failure to read the last valid protocol for HTTP downloads will at worst affect "
                     u"performance, and is not a critical error."));
    } catch (...) {
    }
    return HTTP_PROTOCOL_HTTPS;
}

void KHttp::StoreRememberedProtocol(const char16_t* memoryKey, const CKString& host, uint32_t protocol) {
    try {
        RegistryKey key = RegistryKey::CreateRegistryKey(KovraUtilities::GetRegistryHiveByContext(),
                                                         UserKeyPath(memoryKey), plat::KEY_ALL_ACCESS);
        key.SetLongValue(host, static_cast<int32_t>(protocol));
    } catch (...) {
        // Remembering is an optimisation only.
    }
}

// Withdrawing the permission deletes the value, which the reader below takes as 0. An error, in
// either direction, is swallowed and the caller is not told.
void KHttp::AllowPlainHttpAfterCertificateFailure(const CKString& host, bool allow) {
    try {
        RegistryKey key = RegistryKey::CreateRegistryKey(KovraUtilities::GetRegistryHiveByContext(),
                                                         UserKeyPath(kPlainAfterCertificateFailureKey),
                                                         plat::KEY_ALL_ACCESS);
        if (allow)
            key.SetLongValue(host, 1);
        else
            key.DeleteValue(host);
    } catch (...) {
    }
}

// Only a stored 1 permits plain HTTP; a missing key, another value or an exception means no.
bool KHttp::IsPlainHttpAllowedAfterCertificateFailure(const CKString& host) {
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, KovraUtilities::GetRegistryHiveByContext(),
                                          UserKeyPath(kPlainAfterCertificateFailureKey), plat::KEY_READ))
            return false;
        return key.GetLongValue(host, 0) == 1;
    } catch (...) {
        return false;
    }
}

// Tries the remembered protocol first and, if that fails in a way that allows it, another one.
// Going up from HTTP to HTTPS is open after any failure other than Stopped or Refused; going down
// has the further conditions in the loop.
bool KHttp::RequestWithProtocolMemory(const char16_t* memoryKey, CKString& host, const CKString& path,
                                      const char* verb, const CKString* headers, const ByteBuffer* body,
                                      ByteBuffer& response, bool noProxy, const char16_t* user,
                                      const char16_t* password, bool useBypassList) {
    // Copied first, because the request may rewrite the host with brackets; the registry values
    // stay under the name as the caller gave it.
    const CKString memoryName = host;
    // A request with credentials or a secret goes over HTTPS whatever is
    // remembered for the host.
    const bool secret = (user && password) || m_carriesSecret;
    const uint32_t remembered = secret ? HTTP_PROTOCOL_HTTPS : ReadRememberedProtocol(memoryKey, memoryName);
    // A failed attempt can leave part of an answer behind. Cutting back to this size before the
    // next one removes it and keeps what the caller had already stored.
    const size_t startSize = response.size();
    bool ok = InternalHttpRequest(host, path, verb, headers, body, response, noProxy, user, password,
                                  static_cast<HTTP_DOWNLOAD_PROTOCOLS>(remembered), useBypassList);
    if (!ok) {
        for (uint32_t protocol = HTTP_PROTOCOL_HTTP; protocol <= HTTP_PROTOCOL_HTTPS; ++protocol) {
            if (protocol == remembered)
                continue;
            const FailureKind failure = m_lastFailure;
            // A stop or a refusal does not depend on the protocol, so trying another one would be
            // pointless.
            if (failure == FailureKind::Stopped || failure == FailureKind::Refused)
                break;
            bool storeOnSuccess = true;
            if (protocol == HTTP_PROTOCOL_HTTP) {
                // Down from HTTPS: only for a host that gave no secure
                // connection at all, and never with a secret on board.
                if (secret)
                    break;
                if (failure == FailureKind::CertificateFailed) {
                    if (!IsPlainHttpAllowedAfterCertificateFailure(memoryName))
                        break;
                    // Plain HTTP used by permission is not remembered, so the next request tries
                    // HTTPS first again.
                    storeOnSuccess = false;
                } else if (failure != FailureKind::ConnectFailed) {
                    // An HTTP status or a transfer error means that a connection to the host was
                    // made, so there is no reason to go down to plain HTTP.
                    break;
                }
            }
            response.resize(startSize);
            ok = InternalHttpRequest(host, path, verb, headers, body, response, noProxy, user, password,
                                     static_cast<HTTP_DOWNLOAD_PROTOCOLS>(protocol), useBypassList);
            if (ok) {
                if (storeOnSuccess)
                    StoreRememberedProtocol(memoryKey, memoryName, protocol);
                break;
            }
        }
    }
    // Puts the object back into its state without a running request, where no deadline is counted.
    m_startTick = 0;
    return ok;
}

// One attempt with the protocol given, without memory or fallback. Host and path are copies, so
// the caller does not see a host rewritten for IPv6.
bool KHttp::DownloadHttpContent(CKString host, CKString path, ByteBuffer& response, bool noProxy,
                                const char16_t* user, const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol) {
    return InternalHttpRequest(host, path, "GET", nullptr, nullptr, response, noProxy, user, password, protocol,
                               false);
}

// Uses the download memory, which is separate from the one for posts, so a host can have a
// different protocol remembered for each.
bool KHttp::DownloadHttpContent(CKString host, CKString path, ByteBuffer& response, bool noProxy,
                                const char16_t* user, const char16_t* password) {
    return RequestWithProtocolMemory(kDownloadProtocolsKey, host, path, "GET", nullptr, nullptr, response, noProxy,
                                     user, password, false);
}

// The host is a reference here and can come back in its bracketed IPv6 form, ready for the
// caller's next request.
bool KHttp::GetFromServer(CKString& host, const CKString& path, const CKString& headers, ByteBuffer& response,
                          const char16_t* user, const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                          bool useBypassList) {
    return InternalHttpRequest(host, path, "GET", &headers, nullptr, response, false, user, password, protocol,
                               useBypassList);
}

bool KHttp::PostToServer(CKString& host, const CKString& path, const CKString& headers, const ByteBuffer& body,
                         ByteBuffer& response, const char16_t* user, const char16_t* password,
                         HTTP_DOWNLOAD_PROTOCOLS protocol, bool useBypassList) {
    return InternalHttpRequest(host, path, "POST", &headers, &body, response, false, user, password, protocol,
                               useBypassList);
}

// Because of the fallback, the same body may be sent a second time over another protocol, for
// instance after a transfer that broke off midway.
bool KHttp::PostToServer(CKString& host, const CKString& path, const CKString& headers, const ByteBuffer& body,
                         ByteBuffer& response, const char16_t* user, const char16_t* password, bool useBypassList) {
    return RequestWithProtocolMemory(kPostProtocolsKey, host, path, "POST", &headers, &body, response, false, user,
                                     password, useBypassList);
}

bool KHttp::DownloadHttpContentToByteBufferUsingFullURL(CKString url, bool noProxy, const char16_t* user,
                                                        const char16_t* password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                                                        ByteBuffer& response) {
    CKString host, path;
    SplitFullUrlIntoParts(url, host, path);
    return DownloadHttpContent(host, path, response, noProxy, user, password, protocol);
}

// The whole answer is collected in memory first and the file is written only after success, so a
// failed download leaves an existing file alone.
bool KHttp::DownloadHttpContentToFileUsingFullURL(CKString url, CKString filePath, bool noProxy,
                                                  const char16_t* user, const char16_t* password,
                                                  HTTP_DOWNLOAD_PROTOCOLS protocol) {
    CKString host, path;
    SplitFullUrlIntoParts(url, host, path);
    ByteBuffer bytes;
    if (!DownloadHttpContent(host, path, bytes, noProxy, user, password, protocol))
        return false;
    SimpleFile(filePath).WriteTheFile(bytes);
    return true;
}
