#include "netio/snmp/KvrSNMPV3.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "netio/common/IPAddress.h"
#include "netio/common/NetioPorts.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/AnsiCodePage.h"

namespace {

std::atomic<bool> g_cryptoAvailable{true};
std::atomic<int32_t> g_timeout{0};
std::atomic<int32_t> g_retries{-1};

// The library keeps global state (its start-up, the argument parser's
// option scan): one caller at a time inside this process.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

void StartLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string base = plat::GetKovraRoot() + "/netio/snmp";
        const std::string conf = base + "/conf";
        const std::string persist = base + "/persist";
        plat::EnsureDirectory(conf, 0700);
        plat::EnsureDirectory(persist, 0700);
        plat::EnsureDirectory(persist + "/cert_indexes", 0700);
        ::chmod(conf.c_str(), 0700);
        ::chmod(persist.c_str(), 0700);
        // Every OID here is numeric: the library loads no MIB files.
        if (FILE* f = std::fopen((conf + "/snmp.conf").c_str(), "w")) {
            std::fputs("mibs :\n", f);
            std::fclose(f);
        }
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, conf.c_str());
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, persist.c_str());
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIBDIRS, conf.c_str());
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, 1);
        netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
        init_snmp("kovra");
    });
}

std::string Narrow(const char16_t* text, size_t maxBytes) {
    std::string s = AnsiCodePage::Encode(text, std::char_traits<char16_t>::length(text));
    if (s.size() > maxBytes) s.resize(maxBytes);
    return s;
}

// The peer text of an address: "udp6:[%s]" for IPv6, the address itself
// otherwise; a test port override is appended.
std::string PeerName(const CKString& address) {
    CIPAddress ip(address, false);
    std::string text;
    const bool v6 = ip.GetSockAddr() && ip.GetIPVer() == IP_VERSION_6;
    if (v6) {
        CKString peer;
        peer.Format(u"udp6:[%s]", ip.GetText().c_str());
        text = Narrow(peer.c_str(), 259);
    } else {
        text = Narrow(address.c_str(), 259);
    }
    if (NetioPorts::SnmpPort() != NetioPorts::kSnmpAgentPort) {
        if (!v6 && text.rfind("udp:", 0) != 0) text = "udp:" + text;
        text += ":" + std::to_string(NetioPorts::SnmpPort());
    }
    return text;
}

CKString OidText(const oid* arcs, size_t count) {
    std::string s;
    char part[24];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, i ? ".%lu" : "%lu", static_cast<unsigned long>(arcs[i]));
        s += part;
    }
    return CKString(s.c_str());
}

void CopyVariable(const netsnmp_variable_list* v, SimpleOID& record) {
    record.Clear();
    record.SetOID(OidText(v->name, v->name_length));
    switch (v->type) {
    case ASN_OCTET_STR:
    case ASN_BIT_STR: {
        const size_t n = std::min<size_t>(v->val_len, 255);
        const auto* bytes = v->val.string;
        if (CKString(record.oid) == u"1.3.6.1.2.1.2.2.1.6.1") {
            for (size_t i = 0; i < n; ++i) record.value[i] = bytes[i];
        } else {
            const std::u16string wide = AnsiCodePage::Decode(reinterpret_cast<const char*>(bytes), n);
            std::memcpy(record.value, wide.data(), std::min<size_t>(wide.size(), 255) * sizeof(char16_t));
        }
        record.type = 4;
        record.length = static_cast<uint32_t>(n);
        break;
    }
    case ASN_NULL:
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
        record.type = 5;
        break;
    case ASN_OBJECT_ID: {
        const CKString text = OidText(v->val.objid, v->val_len / sizeof(oid));
        record.SetValue(text);
        record.type = 6;
        record.length = static_cast<uint32_t>(std::min(text.GetLength(), 255));
        break;
    }
    default: {
        int32_t value = 0;
        if (v->val.integer && v->val_len >= 4) {
            uint32_t u = 0;
            if (v->val_len >= sizeof(long))
                u = static_cast<uint32_t>(*v->val.integer);
            else
                std::memcpy(&u, v->val.string, 4);
            value = static_cast<int32_t>(u);
        }
        record.integer = value;
        record.length = static_cast<uint32_t>(value);
        record.type = 2;
        break;
    }
    }
}

// Dotted decimal OID text into sub-identifiers (at most 128); the library's
// own parser would need its MIB files, and every OID here is numeric.
bool ParseNumericOid(const std::string& text, oid* out, size_t& length) {
    size_t count = 0;
    size_t i = text.size() > 0 && text[0] == '.' ? 1 : 0;
    if (i >= text.size()) return false;
    while (i < text.size()) {
        if (count == 128 || text[i] < '0' || text[i] > '9') return false;
        unsigned long long arc = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            arc = arc * 10 + static_cast<unsigned>(text[i] - '0');
            if (arc > 0xFFFFFFFFull) return false;
            ++i;
        }
        out[count++] = static_cast<oid>(arc);
        if (i < text.size()) {
            if (text[i] != '.' || i + 1 == text.size()) return false;
            ++i;
        }
    }
    length = count;
    return count >= 2;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > 4096) return false;
    }
}

}  // namespace

struct CKvrSNMPV3::Session {
    netsnmp_session session;
};

CKvrSNMPV3::CKvrSNMPV3() = default;

CKvrSNMPV3::~CKvrSNMPV3() {
    // The argument texts held pass phrases: clear them before freeing.
    for (std::string& a : m_args) std::fill(a.begin(), a.end(), '\0');
    if (m_template) {
        std::lock_guard<std::mutex> guard(LibraryLock());
        // The template's strings were allocated by the library's parser.
        std::memset(m_template->session.securityAuthKey, 0, sizeof m_template->session.securityAuthKey);
        std::memset(m_template->session.securityPrivKey, 0, sizeof m_template->session.securityPrivKey);
    }
}

void CKvrSNMPV3::SetCryptoAvailable(bool available) noexcept { g_cryptoAvailable = available; }

void CKvrSNMPV3::SetTimeout(int32_t timeoutMicroseconds, int32_t retries) noexcept {
    g_timeout = timeoutMicroseconds;
    g_retries = retries;
}

void CKvrSNMPV3::SetTimeoutForTests(int32_t timeoutMicroseconds, int32_t retries) noexcept {
    SetTimeout(timeoutMicroseconds, retries);
}

std::string CKvrSNMPV3::CredentialsPath() { return plat::GetKovraRoot() + "/netio/snmpv3-credentials"; }

bool CKvrSNMPV3::LoadCredentials(SnmpV3Credentials& out) {
    out = SnmpV3Credentials{};
    const int fd = ::open(CredentialsPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    const bool safe = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 &&
                      (st.st_uid == ::geteuid() || st.st_uid == 0);
    const bool read = safe && ReadAll(fd, text);
    ::close(fd);
    if (!read) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "user") out.user = value;
            else if (key == "auth") out.authPassphrase = value;
            else if (key == "priv") out.privPassphrase = value;
        }
        std::fill(line.begin(), line.end(), '\0');
        start = end + 1;
    }
    std::fill(text.begin(), text.end(), '\0');
    return out.IsComplete();
}

bool CKvrSNMPV3::StoreCredentials(const SnmpV3Credentials& c) {
    if (!c.IsComplete()) return false;
    for (const std::string* s : {&c.user, &c.authPassphrase, &c.privPassphrase})
        if (s->find('\n') != std::string::npos || s->find('\r') != std::string::npos) return false;
    const std::string path = CredentialsPath();
    if (!plat::EnsureDirectory(plat::GetKovraRoot() + "/netio", 0700)) return false;
    // A temporary file of this writer's own, renamed over the setting.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::string text = "user=" + c.user + "\nauth=" + c.authPassphrase + "\npriv=" + c.privPassphrase + "\n";
    bool ok = ::fchmod(fd, 0600) == 0;
    ok = ok && plat::WriteToDescriptor(fd, text.data(), text.size()) == text.size();
    std::fill(text.begin(), text.end(), '\0');
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool CKvrSNMPV3::initialize(SNMP_VERSION_SUPPORTED version) {
    m_version = version;
    m_status = kError;
    if (version != SNMP_V3_SHA && version != SNMP_V3_MD5) return false;
    if (!g_cryptoAvailable) return false;
    SnmpV3Credentials c;
    if (!LoadCredentials(c)) return false;

    for (std::string& a : m_args) std::fill(a.begin(), a.end(), '\0');
    m_args = {"doesn't matter", "-v", "3", "-u", c.user, "-l", "authPriv",
              "-a", version == SNMP_V3_SHA ? "SHA" : "MD5", "-A", c.authPassphrase, "-x", "DES", "-X",
              c.privPassphrase};
    std::fill(c.authPassphrase.begin(), c.authPassphrase.end(), '\0');
    std::fill(c.privPassphrase.begin(), c.privPassphrase.end(), '\0');
    // The parser wants an agent after the options; the peer of each
    // exchange is set when its session opens, so a placeholder stands here.
    // The template keeps pointers into these texts (the user name): they
    // live as long as this object.
    m_args.emplace_back("localhost");
    std::vector<char*> pointers;
    for (std::string& a : m_args) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    std::lock_guard<std::mutex> guard(LibraryLock());
    StartLibraryOnce();
    auto session = std::make_unique<Session>();
    snmp_sess_init(&session->session);
    optind = 1;
    // The parser overwrites the pass phrases in the vector once it has made
    // the keys from them.
    const int parsed = netsnmp_parse_args(static_cast<int>(m_args.size()), pointers.data(), &session->session, "C:",
                                          nullptr, NETSNMP_PARSE_ARGS_NOLOGGING);
    // The peer name points into the argument vector, not to the library's
    // memory.
    session->session.peername = nullptr;
    // Success answers the index of the first argument after the options.
    if (parsed < 0) return false;
    session->session.timeout = g_timeout > 0 ? g_timeout.load() : kDefaultTimeoutMicroseconds;
    session->session.retries = g_retries >= 0 ? g_retries.load() : kDefaultRetries;
    m_template = std::move(session);
    m_status = kSuccess;
    return true;
}

bool CKvrSNMPV3::Exchange(const CKString& address, int pduType, CSimpleOIDList& list, bool isSet,
                          bool reportErrors) {
    m_status = kError;
    if (!m_template || list.GetSize() == 0 || address.IsBlank()) return false;
    std::lock_guard<std::mutex> guard(LibraryLock());
    netsnmp_session copy = m_template->session;
    std::string peer = PeerName(address);
    copy.peername = peer.data();
    void* handle = snmp_sess_open(&copy);
    if (!handle) return false;
    netsnmp_pdu* pdu = snmp_pdu_create(pduType);
    bool built = pdu != nullptr;
    for (int i = 0; built && i < list.GetSize(); ++i) {
        SimpleOID& r = *list.GetItem(i);
        oid name[MAX_OID_LEN];
        size_t length = 0;
        const std::string text = Narrow(r.oid, 511);
        if (!ParseNumericOid(text, name, length)) {
            built = false;
            break;
        }
        if (!isSet) {
            snmp_add_null_var(pdu, name, length);
            continue;
        }
        char type = 'i';
        std::string value;
        if (r.type == 4 || r.type == 6) {
            type = r.type == 4 ? 's' : 'o';
            value = Narrow(r.value, 255);
        } else {
            value = std::to_string(r.integer);
        }
        if (snmp_add_var(pdu, name, length, type, value.c_str()) != 0) built = false;
    }
    if (!built) {
        if (pdu) snmp_free_pdu(pdu);
        snmp_sess_close(handle);
        return false;
    }
    netsnmp_pdu* response = nullptr;
    const int status = snmp_sess_synch_response(handle, pdu, &response);
    bool answered = false;
    if (status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR) {
        m_status = kSuccess;
        answered = true;
        if (!isSet) {
            int i = 0;
            for (netsnmp_variable_list* v = response->variables; v && i < list.GetSize(); v = v->next_variable, ++i)
                CopyVariable(v, *list.GetItem(i));
        }
    } else if (status == STAT_TIMEOUT) {
        m_status = kTimeout;
    } else {
        m_status = kError;
        if (reportErrors && status != STAT_SUCCESS) snmp_sess_perror("snmpget", snmp_sess_session(handle));
    }
    if (response) snmp_free_pdu(response);
    // The library keeps the keys of a user per engine; the other variant
    // must not find this one's keys on its next exchange with the device.
    if (netsnmp_session* open = snmp_sess_session(handle)) {
        if (open->securityEngineIDLen && open->securityName) {
            if (struct usmUser* user =
                    usm_get_user(open->securityEngineID, open->securityEngineIDLen, open->securityName)) {
                usm_remove_user(user);
                usm_free_user(user);
            }
        }
    }
    snmp_sess_close(handle);
    // A set reports the exchange itself; whether the device took the
    // values is in the last status.
    return isSet ? (m_status != kError || status == STAT_SUCCESS) : answered;
}

bool CKvrSNMPV3::getOneOID(const CKString& address, SimpleOID& record) {
    CSimpleOIDList list(false);
    list.AddItem(&record);
    return Exchange(address, SNMP_MSG_GET, list, false, false);
}

bool CKvrSNMPV3::getNextOID(const CKString& address, const char16_t*, SimpleOID& record) {
    if (!record.oid[0]) {
        m_status = kError;
        return false;
    }
    CSimpleOIDList list(false);
    list.AddItem(&record);
    return Exchange(address, SNMP_MSG_GETNEXT, list, false, false);
}

bool CKvrSNMPV3::getMultipleOIDs(const CKString& address, CSimpleOIDList& list) {
    return Exchange(address, SNMP_MSG_GET, list, false, true);
}

bool CKvrSNMPV3::getMultipleOIDs(const CKString& address, MultiSimpleObject& records) {
    CSimpleOIDList list(false);
    for (int i = 0; i < records.count; ++i) list.AddItem(&records.records[i]);
    return getMultipleOIDs(address, list);
}

bool CKvrSNMPV3::getMultipleOIDs(const CKString& address, OIDMultiValuePair& pairs) {
    CSimpleOIDList list(true);
    for (int i = 0; i < pairs.count; ++i) list.AddOID(CKString(pairs.entries[i].oid ? pairs.entries[i].oid : u""));
    if (!getMultipleOIDs(address, list)) return false;
    for (int i = 0; i < pairs.count; ++i)
        if (pairs.entries[i].integer) *pairs.entries[i].integer = list.GetItem(i)->integer;
    return true;
}

bool CKvrSNMPV3::getNextMultipleOIDs(const CKString& address, const char16_t*, CSimpleOIDList& list) {
    return Exchange(address, SNMP_MSG_GETNEXT, list, false, true);
}

bool CKvrSNMPV3::setOneOID(const CKString& address, SimpleOID& record) {
    CSimpleOIDList list(false);
    list.AddItem(&record);
    return Exchange(address, SNMP_MSG_SET, list, true, false);
}

bool CKvrSNMPV3::setMultipleOIDs(const CKString& address, CSimpleOIDList& list) {
    return Exchange(address, SNMP_MSG_SET, list, true, false);
}
