// The machine's SNMPv3 credentials as installation writes them and an
// administrator changes them, run as the host program itself; identification
// of Debian's snmpd as an SNMPv3 (authPriv) agent with them, and without
// them. No pass phrase may appear in any output.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"

#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../netio/snmp/tests/data"
#include "netio/snmp/tests/snmp_peers.h"

extern char** environ;

namespace {

// What devices set up for this system carry, and so what installation
// writes.
const std::string kUser = "Kdrivers";
const std::string kAuth = "Gw7pLq2xNv9cRt4bHs6k";
const std::string kPriv = "Zb3mYd8fKj5nWc1hQe7r";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Root() { return std::getenv("KOVRA_ROOT"); }
std::string CredentialsPath() { return Root() + "/netio/snmpv3-credentials"; }

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    long long ms = 0;
    std::string All() const { return out + err; }
};

// The host program with the arguments, standard input from a file (or
// /dev/null), as the spooler's administrator.
HostRun RunHost(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    const char* dir = std::getenv("KOVRA_TEST_BIN_DIR");
    const std::string exe = std::string(dir ? dir : ".") + "/host";
    const std::string outPath = Root() + "/host-out.txt", errPath = Root() + "/host-err.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back("KOVRA_SPOOLER_ADMIN=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> store{exe};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    HostRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

void ExpectNoSecret(const HostRun& r, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) EXPECT_EQ(r.All().find(s), std::string::npos) << "a pass phrase was shown";
}

HostRun AddQueue(const std::string& name, const std::string& port, const std::string& address = "") {
    std::vector<std::string> args{"queue", "add", "--name", name, "--driver", "Kovra Universal Driver", "--port",
                                  port};
    if (!address.empty()) {
        args.push_back("--host");
        args.push_back(address);
    }
    return RunHost(args);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An SNMPv3 agent that also knows the user `user` (SHA/DES) and serves a
// printer model for device 1, so that identification can succeed.
std::string V3User(const std::string& user, const std::string& auth, const std::string& priv) {
    return "createUser " + user + " SHA \"" + auth + "\" DES \"" + priv + "\"\nrwuser " + user +
           " priv\noverride .1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Kovra Model 7\"\n";
}

class HostSnmpv3 : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_root;
};

TEST_F(HostSnmpv3, InstallationWritesTheOwnerOnlySettingOnce) {
    HostRun r = RunHost({"queue", "snmpv3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("not set"), std::string::npos) << r.out;

    r = AddQueue("First", "FILE:");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectNoSecret(r, {kAuth, kPriv});
    struct stat st {};
    ASSERT_EQ(::lstat(CredentialsPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(ReadFile(CredentialsPath()), "user=" + kUser + "\nauth=" + kAuth + "\npriv=" + kPriv + "\n");

    r = RunHost({"queue", "snmpv3", "--show"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("SNMPv3 credentials: set"), std::string::npos) << r.out;
    ExpectNoSecret(r, {kUser, kAuth, kPriv});

    // The administrator's change: the user on the command line, the pass
    // phrases from a file and from standard input.
    const std::string authFile = Root() + "/auth.txt", input = Root() + "/input.txt";
    WriteText(authFile, "admin-auth-phrase\n");
    WriteText(input, "admin-priv-phrase\r\n");
    r = RunHost({"queue", "snmpv3", "--user", "ops", "--auth-file", authFile, "--priv-file", "-"}, input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ExpectNoSecret(r, {"admin-auth-phrase", "admin-priv-phrase"});
    const std::string changed = "user=ops\nauth=admin-auth-phrase\npriv=admin-priv-phrase\n";
    EXPECT_EQ(ReadFile(CredentialsPath()), changed);

    // Later installations keep it; so does the demo.
    EXPECT_EQ(AddQueue("Second", "FILE:").exitCode, 0);
    r = RunHost({"demo"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ExpectNoSecret(r, {"admin-auth-phrase", "admin-priv-phrase", kAuth, kPriv});
    EXPECT_EQ(ReadFile(CredentialsPath()), changed);
    ASSERT_EQ(::lstat(CredentialsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Refused changes leave the setting as it was and repeat no pass phrase.
    WriteText(authFile, "tiny-7x\n");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } refused[] = {
        {{"queue", "snmpv3", "--auth-file", authFile}, 1, "must have 8 to 255 characters"},
        {{"queue", "snmpv3", "--auth-file", Root() + "/missing"}, 1, "can't be read"},
        {{"queue", "snmpv3", "--priv-file", "-"}, 1, "no privacy pass phrase on standard input"},
        {{"queue", "snmpv3", "--auth", "typed-on-the-line"}, 2, "unknown option \"--auth\""},
        {{"queue", "snmpv3", "typed-on-the-line"}, 2, "pass phrases are read from files"},
        {{"queue", "snmpv3", "--user", "two words"}, 2, "the user name must have"},
        {{"queue", "snmpv3", "--user"}, 2, "--user needs a user name"},
    };
    for (const auto& c : refused) {
        r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        ExpectNoSecret(r, {"typed-on-the-line", "tiny-7x"});
    }
    EXPECT_EQ(ReadFile(CredentialsPath()), changed);
}

TEST_F(HostSnmpv3, IdentificationWithTheInstalledCredentials) {
    snmppeers::SnmpdPersona agent(snmppeers::SnmpdPersona::kV3Sha, "127.0.9.231", V3User(kUser, kAuth, kPriv));
    ASSERT_NE(agent.Port(), 0);
    HostRun r = AddQueue("V3 Printer", "K_127_0_9_231", "127.0.9.231");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> status{"status", "--snmp-port", std::to_string(agent.Port()), "V3 Printer"};

    // SNMPv1 is not answered (2 s), then SNMPv3 SHA with the installed user.
    r = RunHost(status);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("name:         persona-127.0.9.231\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("model:        Kovra Model 7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("location:     Lab 127.0.9.231\n"), std::string::npos) << r.out;
    ExpectNoSecret(r, {kAuth, kPriv});

    // Without the setting the SNMPv3 variants are skipped at once: only the
    // SNMPv1 wait remains, not the library's time-outs of two variants.
    ASSERT_EQ(::unlink(CredentialsPath().c_str()), 0);
    r = RunHost(status);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("no SNMPv1 answer from 127.0.9.231; SNMPv3 is not set up here (host queue snmpv3)\n"
                         "host status: the device at 127.0.9.231 does not answer\n"),
              std::string::npos)
        << r.err;
    EXPECT_LT(r.ms, 4500) << "SNMPv3 was tried without credentials";
    ExpectNoSecret(r, {kAuth, kPriv});
}

TEST_F(HostSnmpv3, IdentificationWithTheAdministratorsCredentials) {
    // The persona's own test user, set by the administrator; the installed
    // user is unknown to this agent.
    snmppeers::SnmpdPersona agent(snmppeers::SnmpdPersona::kV3Sha, "127.0.9.232",
                                  "override .1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Kovra Model 7\"\n");
    ASSERT_NE(agent.Port(), 0);
    ASSERT_EQ(AddQueue("Lab Printer", "K_127_0_9_232", "127.0.9.232").exitCode, 0);
    const std::string input = Root() + "/phrases.txt";
    WriteText(input, std::string(snmppeers::kTestAuth) + "\n" + snmppeers::kTestPriv + "\n");
    HostRun r = RunHost({"queue", "snmpv3", "--user", snmppeers::kTestUser, "--auth-file", "-", "--priv-file", "-"},
                        input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectNoSecret(r, {snmppeers::kTestAuth, snmppeers::kTestPriv});

    r = RunHost({"status", "--snmp-port", std::to_string(agent.Port()), "Lab Printer"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("name:         persona-127.0.9.232\n"), std::string::npos) << r.out;
    ExpectNoSecret(r, {snmppeers::kTestAuth, snmppeers::kTestPriv});
}

}  // namespace
