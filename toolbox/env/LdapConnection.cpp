/*
 * Talks to a directory server through libldap, whose functions Api() binds at run time into one
 * process-wide table. A caller opens a connection with Open or OpenUri, which both end in Connect,
 * then binds with one of the three bind methods, and then calls Search. These steps are linked by
 * m_ld, the handle, by m_bProtected, which tells BindSimple whether a password may be sent, and by
 * m_csHost, which is matched against the hosts listed in the settings. The static text helpers
 * prepare names and values for filters and distinguished names and need no open connection.
 */
#include "toolbox/env/LdapConnection.h"

#include <dlfcn.h>
#include <ldap.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/registry/Registry.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

// The client library's entry points, bound once per process.
struct LdapApi {
    decltype(&ldap_initialize) initialize = nullptr;
    decltype(&ldap_set_option) setOption = nullptr;
    decltype(&ldap_start_tls_s) startTls = nullptr;
    decltype(&ldap_sasl_bind_s) bind = nullptr;
    // May stay null even when loaded is true, so BindAsCaller tests it before use.
    decltype(&ldap_sasl_interactive_bind_s) saslInteractive = nullptr;
    decltype(&ldap_search_ext) search = nullptr;
    decltype(&ldap_result) result = nullptr;
    decltype(&ldap_msgtype) msgType = nullptr;
    decltype(&ldap_parse_result) parseResult = nullptr;
    decltype(&ldap_abandon_ext) abandon = nullptr;
    decltype(&ldap_get_dn) getDn = nullptr;
    decltype(&ldap_first_attribute) firstAttribute = nullptr;
    decltype(&ldap_next_attribute) nextAttribute = nullptr;
    decltype(&ldap_get_values_len) getValues = nullptr;
    decltype(&ldap_value_free_len) freeValues = nullptr;
    decltype(&ldap_memfree) memFree = nullptr;
    decltype(&ber_free) berFree = nullptr;
    decltype(&ldap_msgfree) msgFree = nullptr;
    decltype(&ldap_unbind_ext_s) unbind = nullptr;
    decltype(&ldap_str2dn) str2dn = nullptr;
    decltype(&ldap_dnfree) dnFree = nullptr;
    // Set last, and true only when every required function was found. While it is false some slots
    // may be null, so callers test it, or the slot itself, before calling through the table.
    bool loaded = false;
};

const LdapApi& Api() {
    static LdapApi api;
    static std::once_flag once;
    // call_once makes threads that arrive together wait until the table is complete. The library
    // handles are never closed, so the function pointers stay valid until the process ends.
    std::call_once(once, [] {
        void* library = nullptr;
        for (const char* name : {"libldap.so.2", "libldap-2.5.so.0", "libldap-2.4.so.2", "libldap.so"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        if (!library)
            return;
        // May stay null without harm: bind() then stores a null pointer instead of asking dlsym,
        // and ber_free may still be found through libldap.
        void* lber = dlopen("liblber.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lber)
            lber = dlopen("liblber-2.5.so.0", RTLD_NOW | RTLD_LOCAL);
        // Casts the symbol to the slot's own type and reports whether it was found, so the calls
        // can be chained with &&. The chain stops at the first missing function and leaves the
        // later slots null.
        auto bind = [&](auto& slot, const char* symbol, void* from) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(from ? dlsym(from, symbol) : nullptr);
            return slot != nullptr;
        };
        bool ok = bind(api.initialize, "ldap_initialize", library) && bind(api.setOption, "ldap_set_option", library) &&
                  bind(api.startTls, "ldap_start_tls_s", library) && bind(api.bind, "ldap_sasl_bind_s", library) &&
                  bind(api.search, "ldap_search_ext", library) && bind(api.result, "ldap_result", library) &&
                  bind(api.msgType, "ldap_msgtype", library) && bind(api.parseResult, "ldap_parse_result", library) &&
                  bind(api.abandon, "ldap_abandon_ext", library) && bind(api.getDn, "ldap_get_dn", library) &&
                  bind(api.firstAttribute, "ldap_first_attribute", library) &&
                  bind(api.nextAttribute, "ldap_next_attribute", library) &&
                  bind(api.getValues, "ldap_get_values_len", library) &&
                  bind(api.freeValues, "ldap_value_free_len", library) && bind(api.memFree, "ldap_memfree", library) &&
                  bind(api.msgFree, "ldap_msgfree", library) && bind(api.unbind, "ldap_unbind_ext_s", library) &&
                  bind(api.str2dn, "ldap_str2dn", library) && bind(api.dnFree, "ldap_dnfree", library);
        // ber_free belongs to liblber. dlsym on the libldap handle also searches the libraries it
        // depends on, so the separate handle is just the second try.
        ok = ok && (bind(api.berFree, "ber_free", library) || bind(api.berFree, "ber_free", lber));
        bind(api.saslInteractive, "ldap_sasl_interactive_bind_s", library);  // optional
        api.loaded = ok;
    });
    return api;
}

LDAP* Ld(void* p) { return static_cast<LDAP*>(p); }

// The writes go through a volatile pointer because an optimizer may drop plain writes to memory
// that isn't read again. The zeros must come before clear(), which sets the size to 0 and would
// leave the loop nothing to do.
void Wipe(std::string& s) noexcept {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

std::string Utf8Capped(const char* bytes, size_t length) {
    // Cut at a character boundary.
    size_t n = std::min(length, LdapConnection::kMaxValueBytes);
    // bytes[n] is the first byte left out; it is readable because n < length. If it is a
    // continuation byte (10xxxxxx), the cut would split a character, so n moves back to that
    // character's lead byte. With a two-byte character at offsets 1023 and 1024, n goes from 1024
    // to 1023 and the whole character is dropped.
    if (n < length)
        while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80)
            --n;
    return std::string(bytes, n);
}

// SASL GSSAPI asks no questions: it uses the caller's own credentials.
int SaslInteract(LDAP*, unsigned, void*, void*) { return LDAP_SUCCESS; }

}  // namespace

LdapConnection::Settings LdapConnection::ReadSettings() {
    Settings s;
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\ldap",
                                         plat::KEY_READ)) {
            // The clamps bound whatever the registry holds: 0 becomes 1 and 500 becomes 120 here.
            // For the operation timeout the lower bound matters to Search, whose deadline would
            // have passed before its first read if the value were 0.
            s.connectTimeoutSeconds = std::clamp(key.GetLongValue(u"ConnectTimeout", 5), 1, 120);
            s.operationTimeoutSeconds = std::clamp(key.GetLongValue(u"OperationTimeout", 10), 1, 600);
            s.trustedCaFile = key.GetStringValue(u"TrustedCAFile").ToUtf8();
            s.clearTextAnonymousHosts = key.GetMultiStringValue(u"ClearTextAnonymousHosts");
            s.callerIdentityHosts = key.GetMultiStringValue(u"CallerIdentityHosts");
        }
    } catch (const KovraException&) {
        // Unreadable settings: the defaults, which are the strict ones.
    }
    return s;
}

LdapConnection::LdapConnection() : m_settings(ReadSettings()) {}

// Takes the settings as given, without the clamps that ReadSettings applies.
LdapConnection::LdapConnection(Settings settings) : m_settings(std::move(settings)) {}

LdapConnection::~LdapConnection() { Close(); }

bool LdapConnection::IsAvailable() { return Api().loaded; }

void LdapConnection::Close() noexcept {
    // Unbinding also frees the handle, so m_ld is cleared right after it. Calling Close again, or
    // on a connection that never opened, does nothing more.
    if (m_ld && Api().unbind)
        Api().unbind(Ld(m_ld), nullptr, nullptr);
    m_ld = nullptr;
    m_bProtected = false;
}

// The host is pasted into an address by Open, so characters with a meaning there, such as "/",
// "?", "@" or a bare ":", must not get through. The test is on characters and length, not on
// whether the name can be resolved.
bool LdapConnection::IsValidHost(const CKString& host) {
    const std::u16string h = host.ToU16String();
    if (h.empty() || h.size() > 253)
        return false;
    // Bracketed IPv6 form: "[::1]" passes, while "[]" fails the size test. Hex digits, colons and
    // dots are accepted between the brackets in any arrangement.
    if (h.front() == u'[')
        return h.back() == u']' && h.size() > 2 &&
               std::all_of(h.begin() + 1, h.end() - 1, [](char16_t c) {
                   return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
                          c == u':' || c == u'.';
               });
    if (h.front() == u'-' || h.front() == u'.')
        return false;
    return std::all_of(h.begin(), h.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
               c == u'.';
    });
}

// Compares whole names without regard to case; there are no wildcards or suffix matches. It relies
// on m_csHost, so the host must be stored before Connect runs.
bool LdapConnection::HostListed(const std::vector<CKString>& hosts) const {
    return std::any_of(hosts.begin(), hosts.end(), [&](const CKString& h) { return h.CompareNoCase(m_csHost) == 0; });
}

int LdapConnection::Open(const CKString& host, uint32_t port, bool forAnonymousUse) {
    // An earlier connection is closed before the arguments are checked, so a call with a bad host
    // or port still leaves the object closed.
    Close();
    if (!IsValidHost(host) || port == 0 || port > 65535)
        return kParamError;
    m_csHost = host;
    const std::string h = host.ToUtf8();
    const std::string address = std::string(port == 636 ? "ldaps://" : "ldap://") + h + ":" + std::to_string(port);
    return Connect(address, port != 636, forAnonymousUse);
}

int LdapConnection::OpenUri(const std::string& uri, bool forAnonymousUse) {
    Close();
    m_csHost = CKString();
    if (!uri.empty()) {
        // Any other scheme gives an empty rest and so an empty host name.
        std::string rest = uri.rfind("ldap://", 0) == 0 ? uri.substr(7) : uri.rfind("ldaps://", 0) == 0 ? uri.substr(8) : "";
        const size_t colon = rest.rfind(':');
        // The port is cut off at the last colon unless the text contains "]", since the colons of
        // an IPv6 address would be mistaken for it. "dc1:389" gives "dc1"; "[::1]:389" is kept
        // whole.
        m_csHost = CKString::FromUtf8(rest.substr(0, rest.find(']') == std::string::npos && colon != std::string::npos
                                                         ? colon
                                                         : rest.size()));
    }
    return Connect(uri, uri.rfind("ldaps://", 0) != 0, forAnonymousUse);
}

int LdapConnection::Connect(const std::string& uri, bool startTls, bool forAnonymousUse) {
    const LdapApi& api = Api();
    if (!api.loaded)
        return kNotSupported;
    // Round 0 is the attempt with TLS. Round 1 is reached only when StartTLS failed and the host
    // is on the clear-text list for anonymous use; it starts again on a new handle, since the
    // first one has been unbound.
    for (int round = 0; round < 2; ++round) {
        LDAP* ld = nullptr;
        if (api.initialize(&ld, uri.empty() ? nullptr : uri.c_str()) != LDAP_SUCCESS || !ld)
            return kServerDown;
        int version = LDAP_VERSION3;
        api.setOption(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
        // With referrals on, the library would contact other servers by itself, outside the host
        // checks made here.
        api.setOption(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        timeval connect{m_settings.connectTimeoutSeconds, 0};
        timeval operation{m_settings.operationTimeoutSeconds, 0};
        api.setOption(ld, LDAP_OPT_NETWORK_TIMEOUT, &connect);
        api.setOption(ld, LDAP_OPT_TIMEOUT, &operation);
        int demand = LDAP_OPT_X_TLS_DEMAND;
        api.setOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
        if (!m_settings.trustedCaFile.empty())
            api.setOption(ld, LDAP_OPT_X_TLS_CACERTFILE, m_settings.trustedCaFile.c_str());
        int fresh = 0;
        // Builds a new client-side TLS context from the options set so far. It must follow the
        // certificate options, otherwise they would not apply to this handle, and it must come
        // before StartTLS.
        api.setOption(ld, LDAP_OPT_X_TLS_NEWCTX, &fresh);
        if (round == 1 || !startTls) {
            // ldaps:// (TLS from the start) or the administrator's clear-text
            // exception: connect with a first operation-less round trip.
            m_ld = ld;
            m_bProtected = round == 0;
            return kSuccess;
        }
        const int tls = api.startTls(ld, nullptr, nullptr);
        if (tls == LDAP_SUCCESS) {
            m_ld = ld;
            m_bProtected = true;
            return kSuccess;
        }
        // Each failed attempt gives its handle back before leaving or starting the next round;
        // m_ld has not been set yet, so Close would not free it.
        api.unbind(ld, nullptr, nullptr);
        // (A certificate that fails the checks ends the handshake with
        // LDAP_CONNECT_ERROR: a TLS failure, not a missing server.)
        if (tls == LDAP_SERVER_DOWN || tls == LDAP_TIMEOUT)
            return tls == LDAP_TIMEOUT ? kTimeout : kServerDown;
        // TLS refused or the certificate not trusted: no clear text, unless
        // the administrator allows anonymous use of this host.
        if (!(forAnonymousUse && HostListed(m_settings.clearTextAnonymousHosts)))
            return kConfidentialityRequired;
    }
    return kConfidentialityRequired;
}

int LdapConnection::BindAnonymous() {
    if (!m_ld)
        return kServerDown;
    // A simple bind with neither a name nor a password is the anonymous bind of LDAP.
    berval empty{0, nullptr};
    return Api().bind(Ld(m_ld), nullptr, LDAP_SASL_SIMPLE, &empty, nullptr, nullptr, nullptr);
}

int LdapConnection::BindSimple(const CKString& dn, const std::u16string& password) {
    if (!m_ld)
        return kServerDown;
    // Without a name there is nobody to prove, so any password passed along is ignored and not
    // sent.
    if (dn.IsEmpty())
        return BindAnonymous();
    // Many servers answer success to a name with an empty password. Passing that on would let a
    // caller take it for a correct password.
    if (password.empty())
        return kInvalidCredentials;  // an unauthenticated bind is no proof
    // Tested before the password is converted, so a refused call makes no extra copy of it.
    if (!m_bProtected)
        return kConfidentialityRequired;
    std::string name = dn.ToUtf8();
    std::string secret = plat::Utf16ToUtf8(password);
    berval credentials{static_cast<ber_len_t>(secret.size()), secret.data()};
    const int rc = Api().bind(Ld(m_ld), name.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    // Wiped whatever the bind returned. The UTF-16 original belongs to the caller.
    Wipe(secret);
    return rc;
}

int LdapConnection::BindAsCaller() {
    if (!m_ld)
        return kServerDown;
    if (HostListed(m_settings.callerIdentityHosts) && Api().saslInteractive) {
        const int rc = Api().saslInteractive(Ld(m_ld), nullptr, "GSSAPI", nullptr, nullptr, LDAP_SASL_QUIET,
                                             SaslInteract, nullptr);
        // If the Kerberos bind fails, the code goes on to an anonymous bind and returns that
        // result. Success therefore doesn't tell the caller which identity the server sees.
        if (rc == LDAP_SUCCESS)
            return rc;
    }
    return BindAnonymous();
}

// Sends one asynchronous search and reads its messages in a loop until the final result, the size
// cap, the deadline, a lost connection or a false from onEntry. The first four return codes come
// from the loop itself or the server; stopping by onEntry counts as success. The callback must
// leave this connection open, because the loop goes on using m_ld.
int LdapConnection::Search(const std::string& base, int scope, const std::string& filter,
                           const std::vector<CKString>& attributes, int sizeLimit,
                           const std::function<bool(const Entry&)>& onEntry, bool* truncated) {
    if (truncated)
        *truncated = false;
    const LdapApi& api = Api();
    if (!m_ld)
        return kServerDown;
    std::vector<std::string> names;
    for (const CKString& a : attributes)
        names.push_back(a.ToUtf8());
    // attrs holds pointers into the strings of names, so names must be complete before this loop
    // and must not change until the search has been sent.
    std::vector<char*> attrs;
    for (std::string& n : names)
        attrs.push_back(n.data());
    // The library reads the list up to a null pointer.
    attrs.push_back(nullptr);
    timeval limit{m_settings.operationTimeoutSeconds, 0};
    int id = 0;
    int rc = api.search(Ld(m_ld), base.c_str(), scope, filter.c_str(), names.empty() ? nullptr : attrs.data(), 0,
                        nullptr, nullptr, &limit, sizeLimit, &id);
    if (rc != LDAP_SUCCESS)
        return rc;
    // One deadline covers the whole search, not each message, so a server that sends entries
    // slowly can't stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.operationTimeoutSeconds);
    int count = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            api.abandon(Ld(m_ld), id, nullptr, nullptr);
            return kTimeout;
        }
        // Splits the remaining time into seconds and microseconds: 2500000 becomes 2 and 500000.
        timeval wait{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
        LDAPMessage* message = nullptr;
        const int type = api.result(Ld(m_ld), id, LDAP_MSG_ONE, &wait, &message);
        if (type <= 0) {
            if (message)
                api.msgFree(message);
            if (type == 0)
                continue;  // the deadline decides
            api.abandon(Ld(m_ld), id, nullptr, nullptr);
            return kServerDown;
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            // Guards against a server that ignores the limit. With sizeLimit 2, entries one and
            // two reach onEntry; a third is freed, the search is abandoned and truncated is set.
            if (count >= sizeLimit) {
                // More than the caller asked for: stop here.
                api.msgFree(message);
                api.abandon(Ld(m_ld), id, nullptr, nullptr);
                if (truncated)
                    *truncated = true;
                return kSizeLimitExceeded;
            }
            ++count;
            Entry entry;
            if (char* dn = api.getDn(Ld(m_ld), message)) {
                entry.dn = CKString::FromUtf8(Utf8Capped(dn, std::strlen(dn)));
                api.memFree(dn);
            }
            BerElement* ber = nullptr;
            for (char* a = api.firstAttribute(Ld(m_ld), message, &ber); a;
                 a = api.nextAttribute(Ld(m_ld), message, ber)) {
                Attribute attribute;
                attribute.name = CKString::FromUtf8(Utf8Capped(a, std::strlen(a)));
                if (berval** v = api.getValues(Ld(m_ld), message, a)) {
                    // v ends with a null pointer, which is tested first. Values beyond the
                    // sixteenth are dropped without setting truncated.
                    for (size_t i = 0; v[i] && i < kMaxValuesPerAttribute; ++i)
                        attribute.values.push_back(CKString::FromUtf8(Utf8Capped(v[i]->bv_val, v[i]->bv_len)));
                    api.freeValues(v);
                }
                api.memFree(a);
                entry.attributes.push_back(std::move(attribute));
            }
            // The library leaves the freeing of this cursor to the caller; the 0 keeps ber_free
            // from freeing the buffer, which belongs to the message.
            if (ber)
                api.berFree(ber, 0);
            // entry holds its own converted strings, so the message can go before the callback
            // runs, and an exception from the callback doesn't leak it.
            api.msgFree(message);
            if (!onEntry(entry)) {
                api.abandon(Ld(m_ld), id, nullptr, nullptr);
                return kSuccess;
            }
            continue;
        }
        if (type == LDAP_RES_SEARCH_REFERENCE) {
            api.msgFree(message);  // references are not followed
            continue;
        }
        int code = LDAP_OTHER;
        // The final 1 makes the library free the message. If parsing fails, code keeps LDAP_OTHER,
        // so the failure isn't reported as success.
        api.parseResult(Ld(m_ld), message, &code, nullptr, nullptr, nullptr, nullptr, 1);
        if (code == LDAP_SIZELIMIT_EXCEEDED && truncated)
            *truncated = true;
        return code;
    }
}

// ====================================================================== texts

std::string LdapConnection::EscapeFilterValue(const CKString& value) {
    // Works on the UTF-8 bytes. Bytes of multi-byte characters are all 0x80 or above, so they
    // can't be mistaken for one of the special characters and are copied unchanged.
    const std::string utf8 = value.ToUtf8();
    std::string out;
    for (unsigned char c : utf8) {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == 0) {
            // Room for a backslash, two hex digits and the closing NUL. "a*b" becomes "a\2ab".
            char hex[4];
            std::snprintf(hex, sizeof hex, "\\%02x", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string LdapConnection::EscapeDnValue(const CKString& value) {
    const std::string utf8 = value.ToUtf8();
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const bool lead = i == 0 && (c == ' ' || c == '#');
        const bool trail = i + 1 == utf8.size() && c == ' ';
        if (c == 0) {
            out += "\\00";
        } else if (lead || trail || c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' ||
                   c == '\\' || c == '=') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool LdapConnection::IsValidAttributeName(const CKString& name) {
    const std::u16string n = name.ToU16String();
    if (n.empty() || n.size() > 128)
        return false;
    auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // The first character settles which form is tested. A name that starts with a letter must be a
    // descriptor throughout, so "cn" and "x-1" pass while "cn;binary" fails.
    if (alpha(n[0]))
        return std::all_of(n.begin(), n.end(), [&](char16_t c) { return alpha(c) || digit(c) || c == u'-'; });
    // numericoid: number *( "." number ), no leading zeros
    size_t i = 0;
    while (i < n.size()) {
        const size_t start = i;
        while (i < n.size() && digit(n[i]))
            ++i;
        if (i == start || (i - start > 1 && n[start] == u'0'))
            return false;
        if (i == n.size())
            return true;
        if (n[i] != u'.' || ++i == n.size())
            return false;
    }
    return false;
}

bool LdapConnection::IsValidDn(const CKString& dn) {
    if (dn.IsEmpty())
        return true;
    const LdapApi& api = Api();
    if (!api.loaded)
        return false;
    const std::string text = dn.ToUtf8();
    // A NUL inside the text would end it early for the C function, which would then judge only the
    // part before it.
    if (text.size() > 1024 || text.find('\0') != std::string::npos)
        return false;
    LDAPDN parsed = nullptr;
    const int rc = api.str2dn(text.c_str(), &parsed, LDAP_DN_FORMAT_LDAPV3);
    if (parsed)
        api.dnFree(parsed);
    return rc == LDAP_SUCCESS;
}
