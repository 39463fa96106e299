#pragma once
// For tests: a Python HTTP(S) peer (http_test_server.py beside this file, on
// Debian's python3) started on a loopback address and a free port, and test
// certificates made with openssl at test time. The peer is stopped by its
// PID. The test CA never enters the system's trust store: clients are
// pointed at it by the machine setting that KHttp reads.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "netio/http/KHttp.h"
#include "platform/registry/Registry.h"
#include "toolbox/persist/RegistryKey.h"

namespace kovra_test {

inline std::string HttpTestScriptPath() {
    // Every test program of netio/<area>/tests has its data folder at the same depth;
    // test programs elsewhere find the script beside this header.
    const std::filesystem::path beside =
        (std::filesystem::path(KOVRA_TEST_DATA_DIR) / ".." / ".." / ".." / "http" / "tests" / "data" /
         "http_test_server.py")
            .lexically_normal();
    if (std::filesystem::exists(beside))
        return beside.string();
    for (std::filesystem::path up = std::filesystem::path(KOVRA_TEST_DATA_DIR).lexically_normal();
         up.has_parent_path() && up != up.parent_path(); up = up.parent_path()) {
        const std::filesystem::path script = up / "netio" / "http" / "tests" / "data" / "http_test_server.py";
        if (std::filesystem::exists(script))
            return script.string();
    }
    return beside.string();
}

inline std::string MakeTempDir(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return buffer.data();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A trusted CA with a server certificate for localhost, 127.0.0.1-3 and ::1,
// and an untrusted CA with one for the same names. Made once per process.
struct TestCertificates {
    std::string dir, caCert, serverCert, serverKey, otherCaCert, untrustedCert, untrustedKey;

    static const TestCertificates& Get() {
        static TestCertificates certs = Make();
        // The folder goes with the process that made it (a forked child
        // leaves it to its parent).
        static const struct Cleanup {
            const std::string& dir;
            pid_t owner;
            ~Cleanup() {
                std::error_code ignored;
                if (::getpid() == owner)
                    std::filesystem::remove_all(dir, ignored);
            }
        } cleanup{certs.dir, ::getpid()};
        return certs;
    }

private:
    static void Run(const std::string& command) {
        const std::string quiet = command + " >/dev/null 2>&1";
        if (std::system(quiet.c_str()) != 0)
            throw std::runtime_error("openssl failed: " + command);
    }
    static void MakeCa(const std::string& d, const std::string& name, const std::string& cn) {
        Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " + d + "/" +
            name + ".key -out " + d + "/" + name + ".pem -subj '/CN=" + cn +
            "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    }
    static void MakeLeaf(const std::string& d, const std::string& ca, const std::string& name) {
        Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + d + "/" + name +
            ".key -out " + d + "/" + name + ".csr -subj /CN=localhost");
        Run("openssl x509 -req -days 2 -in " + d + "/" + name + ".csr -CA " + d + "/" + ca + ".pem -CAkey " + d +
            "/" + ca + ".key -CAcreateserial -out " + d + "/" + name + ".pem -extfile " + d + "/ext.cnf");
    }
    static TestCertificates Make() {
        TestCertificates c;
        c.dir = MakeTempDir("kovra-certs");
        WriteFile(c.dir + "/ext.cnf",
                  "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,IP:::1\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        MakeCa(c.dir, "ca", "Kovra Test CA");
        MakeCa(c.dir, "otherca", "Kovra Untrusted Test CA");
        MakeLeaf(c.dir, "ca", "server");
        MakeLeaf(c.dir, "otherca", "untrusted");
        c.caCert = c.dir + "/ca.pem";
        c.serverCert = c.dir + "/server.pem";
        c.serverKey = c.dir + "/server.key";
        c.otherCaCert = c.dir + "/otherca.pem";
        c.untrustedCert = c.dir + "/untrusted.pem";
        c.untrustedKey = c.dir + "/untrusted.key";
        return c;
    }
};

// Points KHttp at the test CA (HKLM machine setting of the current store).
inline void TrustTestCa() {
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, KHttp::kMachineSettingsKey,
                                                     plat::KEY_ALL_ACCESS);
    key.SetStringValue(KHttp::kTrustedCaFileValue, CKString::FromUtf8(TestCertificates::Get().caCert));
}

class HttpTestServer {
public:
    // Debian's interpreter, whatever else is on the PATH.
    static constexpr const char* kPython = "/usr/bin/python3";
    enum class Tls { None, Trusted, Untrusted };

    HttpTestServer() = default;
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() { Stop(); }

    // port 0: a free port.
    void Start(const std::string& host, Tls tls, const std::string& redirectTarget = std::string(),
               uint16_t port = 0) {
        m_host = host;
        m_dir = MakeTempDir("kovra-httpd");
        const std::string portFile = m_dir + "/port";
        std::vector<std::string> args = {kPython, HttpTestScriptPath(), "--host", host, "--port-file", portFile,
                                         "--dir", m_dir};
        if (tls != Tls::None) {
            const auto& c = TestCertificates::Get();
            args.insert(args.end(), {"--cert", tls == Tls::Trusted ? c.serverCert : c.untrustedCert, "--key",
                                     tls == Tls::Trusted ? c.serverKey : c.untrustedKey});
        }
        if (!redirectTarget.empty())
            args.insert(args.end(), {"--redirect-target", redirectTarget});
        if (port != 0)
            args.insert(args.end(), {"--port", std::to_string(port)});
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kPython, argv.data());
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            std::ifstream f(portFile);
            int port = 0;
            if (f >> port && port > 0) {
                m_port = static_cast<uint16_t>(port);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        Stop();
        throw std::runtime_error("the test HTTP server did not start");
    }

    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (!m_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
            m_dir.clear();
        }
    }

    uint16_t Port() const { return m_port; }
    const std::string& Dir() const { return m_dir; }
    // "127.0.0.1:PORT" or "[::1]:PORT": a host text that carries the port.
    CKString HostWithPort() const {
        const std::string h = m_host.find(':') != std::string::npos ? "[" + m_host + "]" : m_host;
        return CKString::FromUtf8(h + ":" + std::to_string(m_port));
    }
    std::string BaseUrl(bool tls) const {
        return std::string(tls ? "https://" : "http://") + HostWithPort().ToUtf8();
    }

    // Answers requests whose path starts with prefix with status and body.
    // With bodyMustContain, only requests whose body holds those bytes match.
    void SetRoute(const std::string& prefix, int status, const std::string& body,
                  const std::string& contentType = "application/xml", const std::string& bodyMustContain = {}) {
        const std::string file = m_dir + "/body" + std::to_string(++m_routes);
        WriteFile(file, body);
        static const char* kHex = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : bodyMustContain) {
            hex += kHex[c >> 4];
            hex += kHex[c & 15];
        }
        m_routeLines = prefix + "\t" + std::to_string(status) + "\t" + file + "\t" + contentType + "\t" + hex +
                       "\n" + m_routeLines;
        WriteFile(m_dir + "/routes.tmp", m_routeLines);
        std::filesystem::rename(m_dir + "/routes.tmp", m_dir + "/routes");
    }

    // The last request as received: request line, headers, blank line, body.
    std::string LastRequest() const { return ReadFile(m_dir + "/last_request.bin"); }
    void ForgetLastRequest() const {
        std::error_code ignored;
        std::filesystem::remove(m_dir + "/last_request.bin", ignored);
    }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    std::string m_host;
    std::string m_dir;
    std::string m_routeLines;
    int m_routes = 0;
};

}  // namespace kovra_test
