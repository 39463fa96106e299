#pragma once
// Real peers for the SNMP tests, each started by the test on its own
// loopback address and stopped by its PID:
// - FakeAgent: the Python agent of data/fake_agent.py (misbehaviours);
// - SnmpdPersona: Debian's snmpd as an SNMPv1 community agent or an SNMPv3
//   authPriv agent (SHA/DES or MD5/DES);
// - SnmpsimAgent: Debian's snmpsim serving .snmprec files the test writes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef KOVRA_SNMP_TEST_DATA
#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR
#endif

namespace snmppeers {

inline std::string Scratch(const std::string& name) {
    const char* root = std::getenv("KOVRA_ROOT");
    std::string dir = std::string(root && *root ? root : "/tmp") + "/peers/" + name + "-" + std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

// Debian's python3 (not whatever python3 comes first on the PATH).
inline std::string Python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// A fixture file below the snmp tests' data folder, by a path without "..".
inline std::string DataFile(const std::string& name) {
    return std::filesystem::path(std::string(KOVRA_SNMP_TEST_DATA) + "/" + name).lexically_normal().string();
}

// Waits until some socket has bound UDP 0.0.0.0:port (a listener that binds
// in a thread of its own is ready then): true when it has within ms.
inline bool WaitUntilUdpPortIsTaken(uint16_t port, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno == EADDRINUSE;
        ::close(fd);
        if (taken) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A free UDP port on an address (closed again before the peer binds it).
inline uint16_t FreeUdpPort(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t n = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &n);
    ::close(fd);
    return ntohs(sa.sin_port);
}

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // stderr goes to errorLog (or nowhere).
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& errorLog = "") {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            const int err = errorLog.empty() ? null : ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err >= 0 ? err : null, 2);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
        return m_pid > 0;
    }

    // The first stdout line (without its end), waiting at most `ms`.
    std::string ReadLine(int ms) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char c;
            if (::read(m_out, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    void SetPid(pid_t pid) { m_pid = pid; }
    pid_t Pid() const { return m_pid; }

    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// A GetRequest of sysObjectID with the community "public".
inline const std::vector<uint8_t> kPublicSysObjectIdGet = {
    0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63, 0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01,
    0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};

// An SNMPv3 engine discovery: no security, empty engine id and user,
// reportable, an empty GetRequest.
inline const std::vector<uint8_t> kEngineDiscovery = {
    0x30, 0x38, 0x02, 0x01, 0x03,                                                        // version 3
    0x30, 0x0E, 0x02, 0x01, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xE3, 0x04, 0x01, 0x04, 0x02, 0x01, 0x03,  // global data
    0x04, 0x10, 0x30, 0x0E, 0x04, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00,  // USM
    0x30, 0x11, 0x04, 0x00, 0x04, 0x00, 0xA0, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00};

// Whether the agent at address:port answers `request` within 200 ms (a
// silent round takes 250 ms in all).
inline bool Answers(const std::string& address, uint16_t port, const std::vector<uint8_t>& request) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::send(fd, request.data(), request.size(), 0);
    pollfd p{fd, POLLIN, 0};
    bool answered = false;
    if (::poll(&p, 1, 200) > 0) {
        uint8_t buffer[1500];
        answered = ::recv(fd, buffer, sizeof buffer, 0) > 0;
    }
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(fd);
    return answered;
}

class FakeAgent {
public:
    // requestLog: a file that receives one line per request (see
    // fake_agent.py).
    FakeAgent(const std::string& address, const std::string& mode, const std::vector<std::string>& values = {},
              uint16_t port = 0, const std::string& requestLog = "")
        : m_address(address) {
        std::vector<std::string> args{Python(), DataFile("fake_agent.py"), "--address",
                                      address, "--mode", mode, "--port", std::to_string(port)};
        if (!requestLog.empty()) {
            args.push_back("--log");
            args.push_back(requestLog);
        }
        for (const std::string& v : values) {
            args.push_back("--value");
            args.push_back(v);
        }
        m_child.Start(args, {}, Scratch("agents") + "/" + address + "-" + mode + ".log");
        const std::string line = m_child.ReadLine(10000);
        if (line.rfind("PORT ", 0) == 0) m_port = static_cast<uint16_t>(std::stoi(line.substr(5)));
    }
    uint16_t Port() const { return m_port; }
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    ChildProcess m_child;
    uint16_t m_port = 0;
};

// The SNMPv3 user and pass phrases the test personas carry.
inline const char* kTestUser = "kovratest";
inline const char* kTestAuth = "test-auth-phrase-1";
inline const char* kTestPriv = "test-priv-phrase-1";

class SnmpdPersona {
public:
    enum Kind { kV1Community, kV3Sha, kV3Md5 };

    SnmpdPersona(Kind kind, const std::string& address, const std::string& extraConfig = "") : m_address(address) {
        m_port = FreeUdpPort(address);
        const std::string dir = Scratch("snmpd-" + address);
        // The persistent folder gets its own snmpd.conf: keep the
        // configuration apart from it.
        const std::string conf = dir + "/persona.conf";
        const std::string persist = dir + "/persist";
        ::mkdir(persist.c_str(), 0700);
        const std::string pidfile = dir + "/snmpd.pid";
        std::ofstream c(conf);
        if (kind == kV1Community) {
            c << "rocommunity public 127.0.0.0/8\nrwcommunity private 127.0.0.0/8\n";
        } else {
            c << "createUser " << kTestUser << (kind == kV3Sha ? " SHA " : " MD5 ") << '"' << kTestAuth << "\" DES \""
              << kTestPriv << "\"\n";
            c << "rwuser " << kTestUser << " priv\n";
        }
        c << "sysObjectID .1.3.6.1.4.1.908.2.7\nsysName persona-" << address << "\nsysLocation Lab " << address
          << "\n";
        c << extraConfig;
        c.close();
        ::unlink(pidfile.c_str());
        m_child.Start({"snmpd", "-f", "-Lo", "-C", "-c", conf, "-p", pidfile,
                       "udp:" + address + ":" + std::to_string(m_port)},
                      {"SNMP_PERSISTENT_DIR=" + persist, "MIBS="}, dir + "/snmpd.log");
        // Ready once it answers: a community GetRequest for the v1 persona,
        // an engine-discovery request (which any v3 agent answers with a
        // report) for the others.
        for (int i = 0; i < 60 && !(kind == kV1Community ? Answers(m_address, m_port, kPublicSysObjectIdGet)
                                                         : Answers(m_address, m_port, kEngineDiscovery));
             ++i) {
        }
    }
    uint16_t Port() const { return m_port; }
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    uint16_t m_port = 0;
    ChildProcess m_child;
};

class SnmpsimAgent {
public:
    // files: community name -> .snmprec text ("OID|TAG|VALUE" lines).
    SnmpsimAgent(const std::string& address, const std::vector<std::pair<std::string, std::string>>& files)
        : m_address(address) {
        m_port = FreeUdpPort(address);
        // The simulator drops to an unprivileged user: its folder lies
        // outside the (owner-only) Kovra root.
        // A folder of its own for each agent: a test may start the next
        // agent on an address before the last one there is gone.
        static std::atomic<unsigned> s_agents{0};
        m_dir = "/tmp/kovra-snmpsim-" + std::to_string(::getpid()) + "-" + address + "-" +
                std::to_string(s_agents.fetch_add(1));
        const std::string& dir = m_dir;
        ::mkdir(dir.c_str(), 0755);
        const std::string data = dir + "/data";
        ::mkdir(data.c_str(), 0755);
        ::chmod(dir.c_str(), 0755);
        for (const auto& f : files) {
            std::ofstream out(data + "/" + f.first + ".snmprec");
            out << f.second;
        }
        const std::string cache = dir + "/cache";
        ::mkdir(cache.c_str(), 0777);
        ::chmod(cache.c_str(), 0777);
        std::vector<std::string> args{"snmpsimd", "--data-dir=" + data, "--cache-dir=" + cache,
                                      "--agent-udpv4-endpoint=" + address + ":" + std::to_string(m_port)};
        if (::geteuid() == 0) {
            args.push_back("--process-user=nobody");
            args.push_back("--process-group=nogroup");
        }
        m_child.Start(args, {}, dir + "/snmpsim.log");
        // snmpsim indexes its files after binding: wait until it answers.
        for (int i = 0; i < 60 && !Answers(m_address, m_port, kPublicSysObjectIdGet); ++i) {
        }
    }
    // The simulator stops before its folder goes.
    ~SnmpsimAgent() {
        m_child.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    SnmpsimAgent(const SnmpsimAgent&) = delete;
    SnmpsimAgent& operator=(const SnmpsimAgent&) = delete;
    uint16_t Port() const { return m_port; }
    // The folder of the community files the simulator serves.
    std::string DataDir() const { return m_dir + "/data"; }

private:
    std::string m_address;
    std::string m_dir;
    uint16_t m_port = 0;
    ChildProcess m_child;
};

}  // namespace snmppeers
