// `host status` and `host discover`, run as the program itself against real
// peers on loopback: snmpsim serving a Printer-MIB printer, the Python agent
// in its silent mode, a socket that never answers, a fake USB tree, and a
// walk-up sender beside the agent.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/RegistryKey.h"

#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../netio/snmp/tests/data"
#include "netio/snmp/tests/snmp_peers.h"
#include "netio/snmp/tests/snmp_netns.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host binary, started with the arguments; standard output and error
// go to files of the test's root.
class HostProcess {
public:
    explicit HostProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        const char* dir = std::getenv("KOVRA_TEST_BIN_DIR");
        const std::string exe = std::string(dir ? dir : ".") + "/host";
        const std::string root = std::getenv("KOVRA_ROOT");
        m_outPath = root + "/host-stdout.txt";
        m_errPath = root + "/host-stderr.txt";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore{exe};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HostProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    void Signal(int signal) {
        if (m_pid > 0) ::kill(m_pid, signal);
    }
    // Waits until the program's standard error holds the text (false when
    // it ends or the time is up first).
    bool WaitForError(const std::string& text, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (ReadFile(m_errPath).find(text) != std::string::npos) return true;
            if (!Running()) return ReadFile(m_errPath).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_pid = -1;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    HostRun Wait() {
        if (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, 0) == m_pid) m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
        }
        return HostRun{m_exit, ReadFile(m_outPath), ReadFile(m_errPath)};
    }

private:
    pid_t m_pid = -1;
    int m_exit = -1;
    std::string m_outPath, m_errPath;
};

HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    return HostProcess(args, extraEnv).Wait();
}

const std::string kAdmin = "KOVRA_SPOOLER_ADMIN=1";

void AddQueue(const std::string& name, const std::string& port, const std::string& address = "") {
    std::vector<std::string> args{"queue", "add", "--name", name, "--driver", "Kovra Universal Driver", "--port",
                                  port};
    if (!address.empty()) {
        args.push_back("--host");
        args.push_back(address);
    }
    const HostRun r = RunHost(args, {kAdmin});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

std::string PrinterRecord() { return ReadFile(std::string(KOVRA_TEST_DATA_DIR) + "/printer.snmprec"); }

// A UDP socket bound to address:port that never answers.
class SilentSocket {
public:
    SilentSocket(const std::string& address, uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~SilentSocket() { ::close(m_fd); }
    bool Bound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A fake sysfs and /dev: lp0 with a model, lp1 without one.
void MakeUsbTree(const fs::path& sys, const fs::path& dev) {
    const struct {
        const char* lp;
        const char* device;
        const char* product;
        const char* deviceId;
    } printers[] = {{"lp0", "1-1", "00c4", "MFG:Kovra;CMD:PCL,PS;MDL:Kovra P1;CLS:PRINTER;"},
                    {"lp1", "1-2", "00c6", "MFG:Kovra;CMD:PCL;"}};
    for (const auto& p : printers) {
        const fs::path dir = sys / "devices/usb1" / p.device;
        Put(dir / "idVendor", "1a2b\n");
        Put(dir / "idProduct", std::string(p.product) + "\n");
        Put(dir / "bcdDevice", "0100\n");
        Put(dir / (std::string(p.device) + ":1.0") / "ieee1284_id", p.deviceId);
        Put(dir / (std::string(p.device) + ":1.0") / "bInterfaceClass", "07\n");
        fs::create_directories(sys / "class/usbmisc" / p.lp);
        fs::create_directory_symlink(dir / (std::string(p.device) + ":1.0"), sys / "class/usbmisc" / p.lp / "device");
        fs::create_directories(dev / "usb");
    }
}

class HostNetio : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_root;
};

// ---------------------------------------------------------------- status

TEST_F(HostNetio, StatusOfAPrinterMibAgent) {
    // "zerobyte" serves alerts whose second byte is 0 (raw bytes, not text).
    std::string zeroByte = PrinterRecord();
    zeroByte.replace(zeroByte.find("|4x|2480"), 8, "|4x|2400");
    snmppeers::SnmpsimAgent agent("127.0.9.211", {{"public", PrinterRecord()}, {"zerobyte", zeroByte}});
    ASSERT_NE(agent.Port(), 0);
    AddQueue("Office Printer", "K_127_0_9_211", "127.0.9.211");
    const HostRun r = RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "Office Printer"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, ReadFile(std::string(KOVRA_TEST_DATA_DIR) + "/status_printer.txt"));
    EXPECT_NE(r.err.find("asking 127.0.9.211"), std::string::npos) << r.err;

    // The agent serves "public" only: another community is not answered.
    const HostRun other =
        RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "--community", "other", "Office Printer"});
    EXPECT_EQ(other.exitCode, 3) << other.out << other.err;
    const HostRun zero =
        RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "--community", "zerobyte", "Office Printer"});
    EXPECT_EQ(zero.exitCode, 0) << zero.err;
    EXPECT_NE(zero.out.find("\nalerts:       low toner, jammed\n"), std::string::npos) << zero.out;

    // A port with SNMP enabled gives its own community.
    {
        RegistryKey port = RegistryKey::CreateRegistryKey(
            plat::HKEY_LOCAL_MACHINE,
            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\K_127_0_9_211",
            plat::KEY_ALL_ACCESS);
        port.SetStringValue(u"SNMP Community", u"zerobyte");
        port.SetLongValue(u"SNMP Enabled", 1);
    }
    const HostRun fromPort = RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "Office Printer"});
    EXPECT_EQ(fromPort.exitCode, 0) << fromPort.err;
    EXPECT_NE(fromPort.out.find("\nalerts:       low toner, jammed\n"), std::string::npos) << fromPort.out;
}

// A queue of a model its product data know (family D demo model, product
// RLQV): its model is built through the device interface, which detects
// the device, finds its product data and shows what the status reader
// brought into the model; --watch shows the next cycle; bad values exit 2.
TEST_F(HostNetio, StatusThroughTheDeviceInterface) {
    snmppeers::SnmpsimAgent agent("127.0.9.221",
                                  {{"public", ReadFile(std::string(KOVRA_TEST_DATA_DIR) + "/status_device.snmprec")}});
    ASSERT_NE(agent.Port(), 0);
    const HostRun added = RunHost({"queue", "add", "--name", "Desk", "--driver", "Kovra Universal Driver", "--port",
                                   "K_127_0_9_221", "--host", "127.0.9.221", "--model", "Kovra Demo 7055"},
                                  {kAdmin});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const HostRun r = RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "--watch", "1", "Desk"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* line : {"\nvalidity:     valid (the device and its product data are known)\n",
                             "\ndetected:     Kovra Demo 7055\n", "\nproduct id:   RLQV\n",
                             "\nsys-obj-id:   1.3.6.1.4.1.53900.1.7055.1\n", "\nlocation:     Room 9\n",
                             "\nalert:        warning  Toner low\n", "\ntray:         tray-2, low, 10 %\n",
                             "\n--\nconnection:   "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
    EXPECT_EQ(RunHost({"status", "--wait", "soon", "Desk"}).exitCode, 2);
}

TEST_F(HostNetio, StatusExitCodes) {
    snmppeers::FakeAgent silent("127.0.9.215", "silent");
    ASSERT_NE(silent.Port(), 0);
    AddQueue("Silent", "K_127_0_9_215", "127.0.9.215");
    AddQueue("To File", "FILE:");
    const std::string port = std::to_string(silent.Port());

    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"status", "No Such Queue"}, 1, "unknown queue \"No Such Queue\" in the store \""},
        {{"status", "To File"}, 1, "names no device address"},
        {{"status", "--snmp-port", port, "Silent"}, 3, "does not answer"},
        {{"status"}, 2, "usage: host status"},
        {{"status", "--snmp-port", "70000", "Silent"}, 2, "is not a UDP port"},
        {{"status", "A", "B"}, 2, "unexpected argument \"B\""},
    };
    for (const auto& c : cases) {
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const HostRun help = RunHost({"status", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Exit codes: 0 the device answered"), std::string::npos);
}

// A silent address costs about (retries + 1) x time-out per protocol
// version tried, each step said on standard error; a device that answers
// but reports no model is told apart from silence.
TEST_F(HostNetio, StatusTellsEachStepAndKeepsToItsTimeOut) {
    snmppeers::FakeAgent silent("127.0.9.216", "silent");
    snmppeers::FakeAgent modelless("127.0.9.217", "good", {"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7"});
    ASSERT_NE(silent.Port(), 0);
    ASSERT_NE(modelless.Port(), 0);
    AddQueue("Silent", "K_127_0_9_216", "127.0.9.216");
    AddQueue("Modelless", "K_127_0_9_217", "127.0.9.217");

    const auto started = std::chrono::steady_clock::now();
    HostRun r = RunHost({"status", "--snmp-port", std::to_string(silent.Port()), "-t", "0.5", "-r0", "Silent"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.exitCode, 3);
    // SNMPv1 then the two SNMPv3 variants (installation set up credentials).
    EXPECT_EQ(r.err,
              "host status: asking 127.0.9.216 ...\n"
              "host status: no SNMPv1 answer from 127.0.9.216; trying SNMPv3 (SHA)\n"
              "host status: no SNMPv3 (SHA) answer from 127.0.9.216; trying SNMPv3 (MD5)\n"
              "host status: no SNMPv3 (MD5) answer from 127.0.9.216\n"
              "host status: the device at 127.0.9.216 does not answer\n");
    EXPECT_LT(seconds, 1.5 * 3 + 2) << "three tries of 0.5 s";
    EXPECT_GT(seconds, 1.4);

    r = RunHost({"status", "--snmp-port", std::to_string(modelless.Port()), "Modelless"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("host status: the device at 127.0.9.217 answers but reports no model (hrDeviceDescr.1)\n"),
              std::string::npos)
        << r.err;
    for (const auto& bad : {std::vector<std::string>{"status", "-t", "0", "Silent"},
                            std::vector<std::string>{"status", "--retries=11", "Silent"}}) {
        r = RunHost(bad);
        EXPECT_EQ(r.exitCode, 2) << bad[1];
    }
}

TEST_F(HostNetio, StatusOfAUsbQueue) {
    const fs::path sys = fs::path(m_root.Path()) / "sys", dev = fs::path(m_root.Path()) / "dev";
    MakeUsbTree(sys, dev);
    plat::SetSpoolerAdministratorOverride(true);
    for (const char* port : {"USB001", "USB002"}) {
        ASSERT_EQ(0u, plat::AddLocalPort(CKString::FromUtf8(port).ToU16String()));
        RegistryKey key = RegistryKey::CreateRegistryKey(
            plat::HKEY_LOCAL_MACHINE,
            CKString::FromUtf8(std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Local Port\\Ports\\") +
                               port),
            plat::KEY_ALL_ACCESS);
        key.SetStringValue(u"Device", std::string(port) == "USB001" ? u"lp0" : u"lp7");
    }
    plat::SetSpoolerAdministratorOverride(false);
    AddQueue("Desk", "USB001");
    AddQueue("Gone", "USB002");
    const std::vector<std::string> roots{"--sys-root", sys.string(), "--dev-root", dev.string()};

    std::vector<std::string> args{"status"};
    args.insert(args.end(), roots.begin(), roots.end());
    args.push_back("Desk");
    HostRun r = RunHost(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "queue:        Desk\n"
              "port:         USB001\n"
              "device:       lp0 (" + (dev / "usb/lp0").string() + ")\n"
              "usb ids:      1a2b:00c4\n"
              "model:        Kovra P1\n"
              "device id:    MFG:Kovra;CMD:PCL,PS;MDL:Kovra P1;CLS:PRINTER;\n");

    args.back() = "Gone";
    r = RunHost(args);
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.err.find("the USB printer \"lp7\" of port \"USB002\" is not attached"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- discover

TEST_F(HostNetio, DiscoverUsbOnTheFakeTree) {
    const fs::path sys = fs::path(m_root.Path()) / "sys", dev = fs::path(m_root.Path()) / "dev";
    MakeUsbTree(sys, dev);
    const HostRun r = RunHost({"discover", "--usb", "--sys-root", sys.string(), "--dev-root", dev.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // lp1 reports no model and is not listed.
    EXPECT_EQ(r.out, "usb:1a2b:00c4\tKovra P1\t-\tusb\n");
    EXPECT_NE(r.err.find("1 device found"), std::string::npos) << r.err;
}

TEST_F(HostNetio, SweepListsTheAnsweringPrinterOnce) {
    snmppeers::SnmpsimAgent agent("127.0.9.36", {{"public", PrinterRecord()}});
    ASSERT_NE(agent.Port(), 0);
    SilentSocket silent("127.0.9.37", agent.Port());
    ASSERT_TRUE(silent.Bound());
    const auto start = std::chrono::steady_clock::now();
    const HostRun r =
        RunHost({"discover", "--sweep", "127.0.9.32/28", "--snmp-port", std::to_string(agent.Port())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "127.0.9.36\tKovra Model 7\tyes\tsweep\n");
    // The count is of the addresses asked: the network's host addresses,
    // with a line per batch asked (one batch a pass here).
    EXPECT_NE(r.err.find("sweeping 127.0.9.32/28 (14 addresses, two passes)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("host discover: 127.0.9.32/28: 14 of 14 addresses asked\n"), std::string::npos) << r.err;
    // Two passes of one batch each, the silent address given up after 1.5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));

    // An address whose identification failed a moment ago is skipped, and
    // counted and named; --fresh asks it again.
    {
        plat::HKEY key = plat::kNullKey;
        ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\LastFailedGetIdentification",
                                       0, plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_SUCCESS);
        const std::vector<uint8_t> now = plat::RegEncodeDword(static_cast<uint32_t>(std::time(nullptr)));
        ASSERT_EQ(plat::RegSetValueEx(key, u"127.0.9.36", plat::REG_DWORD, now.data(), 4), plat::ERROR_SUCCESS);
        ASSERT_EQ(plat::RegSetValueEx(key, u"10.1.2.3", plat::REG_DWORD, now.data(), 4), plat::ERROR_SUCCESS);
        plat::RegCloseKey(key);
    }
    HostRun skipped = RunHost({"discover", "--sweep", "127.0.9.32/28", "--snmp-port", std::to_string(agent.Port())});
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_EQ(skipped.out, "");
    EXPECT_NE(skipped.err.find("host discover: 1 address skipped: failed within 10 min (127.0.9.36); --fresh asks "
                               "again\nhost discover: 0 devices found\n"),
              std::string::npos)
        << skipped.err;
    skipped = RunHost({"discover", "--fresh", "--sweep", "127.0.9.32/28", "--snmp-port", std::to_string(agent.Port())});
    EXPECT_EQ(skipped.out, "127.0.9.36\tKovra Model 7\tyes\tsweep\n") << skipped.err;
    EXPECT_EQ(skipped.err.find("skipped"), std::string::npos) << skipped.err;
}

TEST_F(HostNetio, DiscoverRefusesWhatItCannotSearch) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"discover", "--sweep", "127.0.9.0"}, "--sweep wants ADDRESS/MASK"},
        {{"discover", "--sweep", "127.0.9.0/"}, "--sweep wants ADDRESS/MASK"},
        {{"discover", "--sweep", "127.0.9.x/24"}, "is not an IPv4 address"},
        {{"discover", "--sweep", "0x7f.0.9.0/24"}, "is not an IPv4 address"},
        {{"discover", "--sweep", "127.0.9.0/33"}, "is not a network mask"},
        {{"discover", "--sweep", "127.0.9.0/255.0.255.0"}, "is not a network mask"},
        {{"discover", "--sweep", "127.0.9.1/32"}, "has no host addresses"},
        {{"discover", "--sweep", "127.0.0.0/19"}, "holds 8192 addresses; a sweep covers at most 4096"},
        {{"discover", "--sweep", "127.0.0.0/255.255.0.0"}, "holds 65536 addresses"},
        {{"discover", "--walkup", "0"}, "--walkup wants a number"},
        {{"discover", "--frob"}, "unknown option \"--frob\""},
        {{"discover", "--walkup", "5", "--listen", "printer.example"}, "--listen wants an IPv4 address of this computer"},
        {{"discover"}, "say what to search"},
    };
    for (const auto& c : cases) {
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args.back() << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    const HostRun help = RunHost({"discover", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--sweep ADDRESS/MASK"), std::string::npos);
}

TEST_F(HostNetio, SweepLimitFollowsTheMachineSetting) {
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\discovery",
                                                     plat::KEY_ALL_ACCESS);
    key.SetLongValue(u"MaximumSweepAddresses", 8192);
    // Nobody answers on this range's port: the sweep runs and finds nothing.
    const uint16_t port = snmppeers::FreeUdpPort("127.0.9.1");
    const HostRun r = RunHost({"discover", "--sweep", "127.0.32.0/19", "--snmp-port", std::to_string(port)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("0 devices found"), std::string::npos) << r.err;
    EXPECT_EQ(RunHost({"discover", "--sweep", "127.0.0.0/18"}).exitCode, 2);
}

TEST_F(HostNetio, WalkupNotificationFromAnIdentifiedPrinter) {
    snmppeers::SnmpsimAgent agent("127.0.9.214", {{"public", PrinterRecord()}});
    ASSERT_NE(agent.Port(), 0);
    const uint16_t walkupPort = snmppeers::FreeUdpPort("0.0.0.0");
    // Listening on the one address the message is sent to.
    HostProcess host({"discover", "--walkup", "20", "--walkup-port", std::to_string(walkupPort), "--snmp-port",
                      std::to_string(agent.Port()), "--listen", "127.0.0.1"});

    // The printer's notification, sent from the agent's address until the
    // listener has taken it (it may not be bound yet at first).
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.9.214", &from.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(walkupPort);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const std::string message = std::string("kovra\x01") + "<type>2</type>";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (host.Running() && std::chrono::steady_clock::now() < deadline) {
        ::sendto(fd, message.c_str(), message.size() + 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ::close(fd);
    const HostRun r = host.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "127.0.9.214\tKovra Model 7\tyes\twalkup\n");
    EXPECT_NE(r.err.find("listening for walk-up messages on UDP port " + std::to_string(walkupPort) +
                         " of 127.0.0.1"),
              std::string::npos)
        << r.err;
}

TEST_F(HostNetio, InterruptEndsTheListenerAtOnce) {
    const uint16_t port = snmppeers::FreeUdpPort("0.0.0.0");
    HostProcess host({"discover", "--walkup", "30", "--walkup-port", std::to_string(port)});
    // Ready: it said it listens (its handler is in place by then) and the
    // listener holds the port.
    ASSERT_TRUE(host.WaitForError("listening for walk-up messages", 20000)) << host.Wait().err;
    ASSERT_TRUE(snmppeers::WaitUntilUdpPortIsTaken(port, 20000));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.Running());
    host.Signal(SIGINT);
    const HostRun r = host.Wait();
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
}

// A TCP listener on address:port that takes every connection and then
// sends one byte a second, never a whole answer.
class DrippingServer {
public:
    DrippingServer(const std::string& address, uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(m_fd, 8) == 0;
        if (m_bound) m_thread = std::thread([this] { Serve(); });
    }
    ~DrippingServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    bool Bound() const { return m_bound; }
    int Clients() const { return m_clients; }

private:
    void Serve() {
        std::vector<int> clients;
        auto lastDrip = std::chrono::steady_clock::now();
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    clients.push_back(c);
                    ++m_clients;
                }
            }
            if (std::chrono::steady_clock::now() - lastDrip >= std::chrono::seconds(1)) {
                for (int c : clients) (void)::send(c, "H", 1, MSG_NOSIGNAL);
                lastDrip = std::chrono::steady_clock::now();
            }
        }
        for (int c : clients) ::close(c);
    }
    int m_fd = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_clients{0};
    std::thread m_thread;
};

// The HTTP identification of a device that drips its answer ends at once
// on SIGINT, with exit 130, in a sweep and in `host status`: the query
// holds the command's stop.
TEST_F(HostNetio, InterruptEndsAnHttpIdentificationInTheSweep) {
    const std::string address = "127.0.9.52";
    DrippingServer http(address, 80);
    DrippingServer https(address, 443);
    if (!http.Bound() || !https.Bound()) GTEST_SKIP() << "ports 80 and 443 of " << address << " cannot be bound";
    snmppeers::SnmpsimAgent agent(address, {{"public", PrinterRecord()}});
    ASSERT_NE(agent.Port(), 0);
    // The address is remembered as one that answers over HTTP, so its
    // identification asks there first.
    {
        plat::HKEY key = plat::kNullKey;
        ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\KBDS_Supported", 0,
                                       plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_SUCCESS);
        const uint8_t one[4] = {1, 0, 0, 0};
        ASSERT_EQ(plat::RegSetValueEx(key, u"127.0.9.52", plat::REG_BINARY, one, 4), plat::ERROR_SUCCESS);
        plat::RegCloseKey(key);
    }
    // Ready: the identification has connected to one of the two ports.
    const auto interruptOnceConnected = [&](HostProcess& host) {
        const int seen = http.Clients() + https.Clients();
        bool connected = false;
        for (int i = 0; i < 6000 && !connected && host.Running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            connected = http.Clients() + https.Clients() > seen;
        }
        EXPECT_TRUE(connected);
        const auto start = std::chrono::steady_clock::now();
        host.Signal(SIGINT);
        HostRun r = host.Wait();
        // Well before the query's own deadline of a few seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        return r;
    };
    {
        HostProcess host({"discover", "--sweep", "127.0.9.48/29", "--snmp-port", std::to_string(agent.Port())});
        const HostRun r = interruptOnceConnected(host);
        EXPECT_EQ(r.exitCode, 130) << r.err;
        EXPECT_NE(r.err.find("host discover: interrupted\n"), std::string::npos) << r.err;
    }
    // The same for `host status` of a queue at that address: the query
    // itself stops (no word of a step that did not stop in time).
    AddQueue("Dripping", "K_127_0_9_52", address);
    HostProcess host({"status", "--snmp-port", std::to_string(agent.Port()), "Dripping"});
    const HostRun r = interruptOnceConnected(host);
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.err.find("host status: interrupted\n"), std::string::npos) << r.err;
}

TEST_F(HostNetio, WalkupPortInUseIsReported) {
    const uint16_t port = snmppeers::FreeUdpPort("0.0.0.0");
    SilentSocket taken("0.0.0.0", port);
    ASSERT_TRUE(taken.Bound());
    const HostRun r = RunHost({"discover", "--walkup", "5", "--walkup-port", std::to_string(port)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is not available"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- broadcast

std::vector<std::string> SortedLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The broadcast goes out on every network of the computer: it runs only in
// a private network namespace, a bridge 198.18.0.1/24 with agents in
// namespaces of their own behind veth pairs on the real SNMP port (.2 and .3
// answer, .4 is silent); the walk-up listener runs there on its real port
// too, and its reply goes to the printer's port 1204. The outer test re-runs
// this program under `unshare --net`; the inner test builds the network,
// runs the host and removes what it made.
TEST(HostNetioNamespace, BroadcastSweepAndWalkup) { snmppeers::RunInNetworkNamespace("HostNetioNamespaceInner"); }

TEST(HostNetioNamespaceInner, Discover) {
    if (!std::getenv("KOVRA_NETNS_INNER")) GTEST_SKIP() << "runs inside its namespace only";
    plat::ScopedKovraRoot root;
    const std::string tag = "kvrhost" + std::to_string(::getpid());
    snmppeers::AgentNetwork network;
    ASSERT_NO_FATAL_FAILURE(network.Build(tag));

    const HostRun broadcast = RunHost({"discover", "--broadcast"});
    const HostRun both = RunHost({"discover", "--broadcast", "--sweep", "198.18.0.0/24"});

    // Walk-up on the real port 1204: .2 asks for the install and gets the
    // reply on its own port 1204; then .3 sends its walk-up notification,
    // which ends the listening.
    const std::string sender = std::string(root.Path()) + "/walkup_sender.py";
    Put(sender,
        "import socket, sys, time\n"
        "me, kind = sys.argv[1], sys.argv[2]\n"
        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "s.bind((me, 1204))\n"
        "s.settimeout(0.3)\n"
        "end = time.time() + 15\n"
        "while time.time() < end:\n"
        "    s.sendto(b'kovra\\x01<type>' + kind.encode() + b'</type>\\x00', ('198.18.0.1', 1204))\n"
        "    try:\n"
        "        data, source = s.recvfrom(2048)\n"
        "        print(data.hex(), source[0], source[1])\n"
        "        sys.exit(0)\n"
        "    except socket.timeout:\n"
        "        pass\n"
        "    except ConnectionRefusedError:\n"
        "        time.sleep(0.3)\n"
        "print('no reply')\n");
    HostProcess listener({"discover", "--walkup", "30"});
    std::string reply;
    if (FILE* p = ::popen(("ip netns exec " + network.spaces[0] + " " + snmppeers::Python() + " " + sender +
                           " 198.18.0.2 0 2>&1").c_str(),
                          "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) reply += buffer;
        ::pclose(p);
    }
    // The notification: sent until the listener has ended (no reply comes).
    snmppeers::ChildProcess notifier;
    notifier.Start({"ip", "netns", "exec", network.spaces[1], snmppeers::Python(), sender, "198.18.0.3", "2"});
    const HostRun walkup = listener.Wait();
    notifier.Stop();
    network.Remove();

    EXPECT_EQ(broadcast.exitCode, 0) << broadcast.err;
    // The answers arrive in any order.
    EXPECT_EQ(SortedLines(broadcast.out), (std::vector<std::string>{"198.18.0.2\tKovra Model 7\tyes\tbroadcast",
                                                                  "198.18.0.3\tKovra Model 7\tyes\tbroadcast"}));
    // Each device once, by whichever search reached it first.
    EXPECT_EQ(both.exitCode, 0) << both.err;
    std::vector<std::string> addresses;
    for (const std::string& line : SortedLines(both.out)) addresses.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(addresses, (std::vector<std::string>{"198.18.0.2", "198.18.0.3"})) << both.out;

    // "kovra" 01 03 "3<type>1</type><user>WalkupInstall</user>" 00, from port 1204.
    std::string expected = "6b6f7672610103";
    for (char c : std::string("3<type>1</type><user>WalkupInstall</user>")) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        expected += hex;
    }
    EXPECT_EQ(reply, expected + "00 198.18.0.1 1204\n");
    EXPECT_EQ(walkup.exitCode, 0) << walkup.err;
    EXPECT_EQ(walkup.out, "198.18.0.3\tKovra Model 7\tyes\twalkup\n") << walkup.err;
}

}  // namespace
