// The host's queue commands and its demo queue, run as the program itself.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"

extern char** environ;

namespace {

struct HostRun {
    int exitCode = -1;
    std::string output;
};

// Runs the host binary with the arguments; the environment is this
// process's (KOVRA_ROOT included) plus the extra entries.
HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    const char* dir = std::getenv("KOVRA_TEST_BIN_DIR");
    const std::string exe = std::string(dir ? dir : ".") + "/host";
    const std::string outPath = std::string(std::getenv("KOVRA_ROOT")) + "/host-output.txt";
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
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    HostRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

const std::string kAdmin = "KOVRA_SPOOLER_ADMIN=1";

TEST(HostQueues, AddListRemove) {
    plat::ScopedKovraRoot root;
    HostRun r = RunHost({"queue", "add", "--name", "Office 1", "--driver", "Kovra Universal Driver", "--port",
                     "K_10_1_2_3", "--host", "10.1.2.3", "--model", "Kovra H10 Copier-Printer"},
                    {kAdmin});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 2", "--driver", "Kovra Universal Driver", "--port", "FILE:"},
                {kAdmin});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 1", "--driver", "Kovra Universal Driver", "--port", "FILE:"},
                {kAdmin});
    EXPECT_EQ(r.exitCode, 1);  // exists already
    r = RunHost({"queue", "add", "--name", "Office 3", "--driver", "No Such Driver", "--port", "FILE:"}, {kAdmin});
    EXPECT_EQ(r.exitCode, 1);

    r = RunHost({"queue", "list"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "Office 1\tKovra Universal Driver\tK_10_1_2_3\n"
              "Office 2\tKovra Universal Driver\tFILE:\n");

    r = RunHost({"queue", "remove", "--name", "Office 1"}, {kAdmin});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "remove", "--name", "Office 1"}, {kAdmin});
    EXPECT_EQ(r.exitCode, 1);
    r = RunHost({"queue", "list"});
    EXPECT_EQ(r.output, "Office 2\tKovra Universal Driver\tFILE:\n");

    EXPECT_EQ(RunHost({"queue", "add", "--name", "X"}).exitCode, 2);  // no driver or port
    EXPECT_EQ(RunHost({"queue", "frob"}).exitCode, 2);
}

TEST(HostQueues, AddingNeedsTheAdministrator) {
    if (geteuid() == 0) GTEST_SKIP() << "uid 0 is the administrator";
    plat::ScopedKovraRoot root;
    const HostRun r = RunHost({"queue", "add", "--name", "Mine", "--driver", "Kovra Universal Driver", "--port", "FILE:"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(RunHost({"queue", "list"}).output, "");
}

TEST(HostDemo, SetsUpTheDemoQueueOnce) {
    plat::ScopedKovraRoot root;
    HostRun first = RunHost({"demo"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("queue:      Kovra Demo Printer"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("driver:     Kovra Universal Driver"), std::string::npos);
    EXPECT_NE(first.output.find("data file:     C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KUNIVUVL.GPD"),
              std::string::npos);
    EXPECT_NE(first.output.find("product cab:   C:\\Windows\\System32\\spool\\drivers\\x64\\3\\q5UNIVVL.cab"),
              std::string::npos);
    HostRun second = RunHost({"demo"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    HostRun list = RunHost({"queue", "list"});
    EXPECT_EQ(list.output, "Kovra Demo Printer\tKovra Universal Driver\tK_127_0_0_1\n");
}

}  // namespace
