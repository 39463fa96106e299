#pragma once
// Real directory peers for the LAN-fax tests: Debian's slapd in personas
// (server size limit, TLS or none, an untrusted certificate or one for
// another name, anonymous binds refused, DN binds without password allowed),
// each on its own 127.0.0.x address and free port, with an mdb database in
// a scratch folder filled by slapadd from the LDIF the fixture writes; a
// silent listener that accepts and never answers. Certificates come from
// openssl at test time; the test CA is handed to the client only through
// the machine setting "TrustedCAFile", never the system store. Everything
// started is stopped by its PID.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace slapdfix {

// Scratch folders of this process (below $TMPDIR, removed at exit), apart
// from the Kovra root, which a test may change.
inline std::string Scratch(const std::string& name) {
    struct Base {
        std::string path;
        Base() {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-slapd-" + std::to_string(::getpid());
        }
        ~Base() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Base base;
    std::string dir = base.path + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

inline int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A loopback address of its own (127.0.0.2 - 127.0.0.250) for each peer.
inline std::string NextAddress() {
    static int next = 2 + static_cast<int>(::getpid() % 200);
    next = next >= 250 ? 2 : next + 1;
    return "127.0.0." + std::to_string(next);
}

inline int FreePort(const std::string& address) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// Waits until the port answers (a connection is accepted).
inline bool WaitForPort(const std::string& address, int port, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The test CA, a second (untrusted) CA and server certificates by address.
class Certificates {
public:
    static Certificates& Get() {
        static Certificates certificates;
        return certificates;
    }
    const std::string& CaFile() const { return m_ca; }
    // A server certificate and key for the address, signed by the test CA
    // (or by the untrusted one).
    std::pair<std::string, std::string> ServerFor(const std::string& address, bool trusted) {
        const std::string base = m_dir + "/" + address + (trusted ? "" : "-untrusted");
        const std::string ca = trusted ? "ca" : "other";
        if (!std::filesystem::exists(base + ".pem")) {
            std::ofstream(base + ".ext") << "subjectAltName=IP:" << address << "\n";
            Run("openssl req -newkey rsa:2048 -nodes -keyout " + base + ".key -subj /CN=" + address + " -out " +
                base + ".csr");
            Run("openssl x509 -req -in " + base + ".csr -CA " + m_dir + "/" + ca + ".pem -CAkey " + m_dir + "/" + ca +
                ".key -CAcreateserial -days 2 -extfile " + base + ".ext -out " + base + ".pem");
        }
        return {base + ".pem", base + ".key"};
    }

private:
    Certificates() : m_dir(Scratch("certs")) {
        for (const char* name : {"ca", "other"})
            Run(std::string("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Kovra-Test-") + name +
                " -keyout " + m_dir + "/" + name + ".key -out " + m_dir + "/" + name + ".pem");
        m_ca = m_dir + "/ca.pem";
    }
    std::string m_dir;
    std::string m_ca;
};

struct Persona {
    int serverSizeLimit = 1500;
    bool tls = true;
    bool trustedCertificate = true;
    // The certificate names another address than the one served.
    bool wrongName = false;
    bool allowBindAnonDn = false;
    bool disallowBindAnon = false;
};

// The directory's people: 1,200 "Smith NNNN", 1,000 "Brown NNNN", 999
// "Green NNN" (cn, uid, mail, fax, phone), a person without fax, a
// 40-character name with blanks, a referral, and "Auth User" (password
// "right-password") for the identification tests.
inline std::string PeopleLdif() {
    std::ostringstream o;
    o << "dn: dc=example,dc=test\nobjectClass: dcObject\nobjectClass: organization\no: Example\ndc: example\n\n"
      << "dn: ou=people,dc=example,dc=test\nobjectClass: organizationalUnit\nou: people\n\n";
    auto person = [&](const std::string& cn, const std::string& uid, bool fax) {
        o << "dn: uid=" << uid << ",ou=people,dc=example,dc=test\nobjectClass: inetOrgPerson\ncn: " << cn
          << "\nsn: " << cn.substr(0, cn.find(' ')) << "\nuid: " << uid << "\nmail: " << uid << "@example.test\n"
          << "telephoneNumber: +1 555 " << uid.size() << "\n";
        if (fax)
            o << "facsimileTelephoneNumber: +1 555 9" << uid.substr(uid.size() > 4 ? uid.size() - 4 : 0) << "\n";
        o << "\n";
    };
    char buffer[32];
    for (int i = 0; i < 1200; ++i) {
        std::snprintf(buffer, sizeof buffer, "%04d", i);
        person(std::string("Smith ") + buffer, std::string("smith") + buffer, true);
    }
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(buffer, sizeof buffer, "%04d", i);
        person(std::string("Brown ") + buffer, std::string("brown") + buffer, true);
    }
    for (int i = 0; i < 999; ++i) {
        std::snprintf(buffer, sizeof buffer, "%03d", i);
        person(std::string("Green ") + buffer, std::string("green") + buffer, true);
    }
    person("Nofax Person", "nofax", false);
    person("Longname With Quite A Few Blanks In It X", "longname", true);  // 40 characters
    o << "dn: uid=auser,ou=people,dc=example,dc=test\nobjectClass: inetOrgPerson\ncn: Auth User\nsn: User\n"
      << "uid: auser\nmail: auser@example.test\nfacsimileTelephoneNumber: 1\nuserPassword: right-password\n\n";
    o << "dn: cn=Smith Referral,dc=example,dc=test\nobjectClass: referral\nobjectClass: extensibleObject\n"
      << "cn: Smith Referral\nref: ldap://127.0.0.1:9/dc=elsewhere\n\n";
    return o.str();
}

class Slapd {
public:
    explicit Slapd(const Persona& persona, const std::string& name = "slapd") : m_persona(persona) {
        m_address = NextAddress();
        m_dir = Scratch(name + "-" + m_address);
        std::filesystem::create_directories(m_dir + "/db");
        std::ofstream(m_dir + "/root.ldif")
            << "dn:\nobjectClass: top\nobjectClass: kovraTestRoot\ndefaultNamingContext: dc=example,dc=test\n";
        std::ofstream(m_dir + "/test.schema")
            << "attributetype ( 1.3.6.1.4.1.99999.1.1 NAME 'defaultNamingContext' EQUALITY distinguishedNameMatch "
               "SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 SINGLE-VALUE )\n"
            << "objectclass ( 1.3.6.1.4.1.99999.2.1 NAME 'kovraTestRoot' AUXILIARY MAY defaultNamingContext )\n";
        std::ofstream conf(m_dir + "/slapd.conf");
        conf << "include /etc/ldap/schema/core.schema\ninclude /etc/ldap/schema/cosine.schema\n"
             << "include /etc/ldap/schema/inetorgperson.schema\ninclude " << m_dir << "/test.schema\n"
             << "pidfile " << m_dir << "/slapd.pid\nargsfile " << m_dir << "/slapd.args\n"
             << "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
             << "rootDSE " << m_dir << "/root.ldif\n"
             << "sizelimit " << persona.serverSizeLimit << "\n";
        if (persona.tls) {
            const std::string certAddress = persona.wrongName ? "127.0.0.254" : m_address;
            const auto [cert, key] = Certificates::Get().ServerFor(certAddress, persona.trustedCertificate);
            conf << "TLSCACertificateFile " << Certificates::Get().CaFile() << "\nTLSCertificateFile " << cert
                 << "\nTLSCertificateKeyFile " << key << "\n";
        }
        if (persona.allowBindAnonDn)
            conf << "allow bind_anon_dn\n";
        if (persona.disallowBindAnon)
            conf << "disallow bind_anon\n";
        conf << "access to attrs=userPassword by anonymous auth by * none\naccess to * by * read\n"
             << "database mdb\nmaxsize 268435456\nsuffix \"dc=example,dc=test\"\n"
             << "rootdn \"cn=admin,dc=example,dc=test\"\ndirectory " << m_dir << "/db\n";
        conf.close();
        std::ofstream(m_dir + "/people.ldif") << PeopleLdif();
        if (Run("/usr/sbin/slapadd -q -f " + m_dir + "/slapd.conf -l " + m_dir + "/people.ldif") != 0)
            return;
        Start();
    }
    ~Slapd() { Stop(); }
    Slapd(const Slapd&) = delete;
    Slapd& operator=(const Slapd&) = delete;

    bool Start() {
        m_port = m_port ? m_port : FreePort(m_address);
        const std::string url = "ldap://" + m_address + ":" + std::to_string(m_port) + "/";
        m_pid = fork();
        if (m_pid == 0) {
            const std::string log = m_dir + "/slapd.log";
            freopen(log.c_str(), "a", stderr);
            freopen("/dev/null", "w", stdout);
            execl("/usr/sbin/slapd", "slapd", "-f", (m_dir + "/slapd.conf").c_str(), "-h", url.c_str(), "-d", "256",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        m_ready = m_pid > 0 && WaitForPort(m_address, m_port);
        return m_ready;
    }
    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGCONT);
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    void Pause() { kill(m_pid, SIGSTOP); }
    void Resume() { kill(m_pid, SIGCONT); }

    bool Ready() const { return m_ready; }
    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }
    // What the server logged (stats level): binds and operations.
    std::string Log() const {
        std::ifstream in(m_dir + "/slapd.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    Persona m_persona;
    std::string m_address;
    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Accepts connections and never answers.
class SilentListener {
public:
    SilentListener() {
        m_address = NextAddress();
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, m_address.c_str(), &a.sin_addr);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 16);  // the kernel completes the handshakes; nobody reads
        socklen_t n = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~SilentListener() { close(m_fd); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }

private:
    std::string m_address;
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace slapdfix
