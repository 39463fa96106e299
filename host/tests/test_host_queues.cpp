// The host's queue commands and its demo queue, run as the program itself.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ScopedKovraRoot.h"

extern char** environ;

namespace {

// `host queue list` after `host demo`: the demo queue and the family queues.
const std::string kDemoQueueList = "Kovra Accounting Demo\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Demo Printer\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Family A\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Family B\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Family C\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Family D\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Family E\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra Settings Demo\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n"
                                   "Kovra XPS Demo\tKovra Universal Driver\tK_127_0_0_1\t127.0.0.1\n";

struct HostRun {
    int exitCode = -1;
    std::string output;
};

constexpr uid_t kNoAccount = static_cast<uid_t>(-1);

// Runs the host binary with the arguments; the environment is this
// process's (KOVRA_ROOT included) plus the extra entries. With asUid set, the
// child gives up every privilege first and runs as that user (and group).
HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                uid_t asUid = kNoAccount) {
    const char* dir = std::getenv("KOVRA_TEST_BIN_DIR");
    const std::string exe = std::string(dir ? dir : ".") + "/host";
    const std::string outPath = std::string(std::getenv("KOVRA_ROOT")) + "/host-output.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || x.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    HostRun run;
    pid_t pid = -1;
    if (asUid == kNoAccount) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    } else {
        // The output file is opened before the child drops its privileges;
        // everything after fork is async-signal-safe.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) return run;
        pid = fork();
        if (pid == 0) {
            if (dup2(out, 1) < 0 || dup2(out, 2) < 0 || setgroups(0, nullptr) != 0 || setgid(asUid) != 0 ||
                setuid(asUid) != 0 || setuid(0) == 0)
                _exit(127);
            execve(exe.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        ::close(out);
    }
    if (pid > 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    std::ifstream in(outPath, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(HostQueues, AddListRemove) {
    plat::ScopedKovraRoot root;
    HostRun r = RunHost({"queue", "add", "--name", "Office 1", "--driver", "Kovra Universal Driver", "--port",
                     "K_10_1_2_3", "--host", "10.1.2.3", "--model", "Kovra H10 Copier-Printer"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 2", "--driver", "Kovra Universal Driver", "--port", "FILE:"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 1", "--driver", "Kovra Universal Driver", "--port", "FILE:"});
    EXPECT_EQ(r.exitCode, 1);  // exists already
    EXPECT_NE(r.output.find("The printer already exists. (1802)"), std::string::npos) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 3", "--driver", "No Such Driver", "--port", "FILE:"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("The printer driver is unknown. (1797)"), std::string::npos) << r.output;
    r = RunHost({"queue", "add", "--name", "Office 3", "--driver", "Kovra Universal Driver", "--port", "NOPORT:"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("The specified port is unknown. (1796)"), std::string::npos) << r.output;

    r = RunHost({"queue", "list"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "Office 1\tKovra Universal Driver\tK_10_1_2_3\t10.1.2.3\n"
              "Office 2\tKovra Universal Driver\tFILE:\t-\n");

    r = RunHost({"queue", "remove", "--name", "Office 1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "remove", "--name", "Office 1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "host queue remove: unknown queue \"Office 1\" in the store \"" +
                            std::string(std::getenv("KOVRA_ROOT")) + "/registry.db\"\n");
    r = RunHost({"queue", "list"});
    EXPECT_EQ(r.output, "Office 2\tKovra Universal Driver\tFILE:\t-\n");
    // The device address is checked before anything is made.
    for (const char* bad : {"10.1.2", "printer one", "-x.example", "300.1.2.3", "a..b"}) {
        r = RunHost({"queue", "add", "--name", "Office 4", "--driver", "Kovra Universal Driver", "--port", "K_4",
                     "--host", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(r.output.rfind("host queue add: \"" + std::string(bad) + "\" is not an IPv4 or IPv6 address or a host name\n", 0), 0u) << r.output;
    }
    r = RunHost({"queue", "add", "--name", "Office 4", "--driver", "Kovra Universal Driver", "--port", "K_4", "--host",
                 "printer-4.example"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "remove", "Office 4"});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(RunHost({"queue", "add", "--name", "X"}).exitCode, 2);  // no driver or port
    EXPECT_EQ(RunHost({"queue", "frob"}).exitCode, 2);
}

// Lets a second user reach the root folder (a test root is made private);
// the machine's store in it is readable by every user as it is.
void ShareRootWith(const std::string& root) {
    ASSERT_EQ(0, ::chmod(root.c_str(), 0755));
}

TEST(HostQueues, AddingNeedsTheAdministrator) {
    // The second user is an unprivileged account the child switches to, so
    // the refusal is that of a real non-administrator process.
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to run a child as a second, unprivileged user";
    const uid_t other = 65534;
    plat::ScopedKovraRoot root;
    const std::string dir = std::getenv("KOVRA_ROOT");
    HostRun r = RunHost({"queue", "add", "--name", "Theirs", "--driver", "Kovra Universal Driver", "--port", "FILE:"});
    ASSERT_EQ(r.exitCode, 0) << r.output;  // uid 0 administers the machine's store
    ShareRootWith(dir);

    r = RunHost({"queue", "add", "--name", "Mine", "--driver", "Kovra Universal Driver", "--port", "FILE:"}, {}, other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("(5)"), std::string::npos) << r.output;  // ERROR_ACCESS_DENIED, not a store failure
    r = RunHost({"queue", "remove", "--name", "Theirs"}, {}, other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("(5)"), std::string::npos) << r.output;
    // The environment grants nothing.
    r = RunHost({"queue", "add", "--name", "Mine", "--driver", "Kovra Universal Driver", "--port", "FILE:"},
                {"KOVRA_SPOOLER_ADMIN=1"}, other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    r = RunHost({"queue", "list"}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "Theirs\tKovra Universal Driver\tFILE:\t-\n");
}

// A machine whose print system several users share: the administrator's
// queues and their models are read by a second user, whose own settings
// stay in a store of that user's own, and who changes no queue.
TEST(HostQueues, ASecondUserReadsTheQueuesAndKeepsItsOwnSettings) {
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to run a child as a second, unprivileged user";
    const uid_t other = 65534;
    plat::ScopedKovraRoot root;
    const std::string dir = std::getenv("KOVRA_ROOT");
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    const HostRun mine = RunHost({"model", "-l"});
    ASSERT_EQ(mine.exitCode, 0) << mine.output;
    ShareRootWith(dir);

    HostRun r = RunHost({"model", "-l"}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, mine.output);
    r = RunHost({"model", "-o", "sides=two-sided-long-edge"}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"customsize", "save", "Theirs", "100", "200"}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = RunHost({"queue", "remove", "--name", "Kovra Demo Printer"}, {}, other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Access is denied. (5)"), std::string::npos) << r.output;
    EXPECT_EQ(RunHost({"queue", "list"}, {}, other).output, kDemoQueueList);
    // The second user prints: the job and its data are that user's own,
    // numbered from the user's range.
    const std::string document = dir + "/letter.txt";
    std::ofstream(document) << "Dear reader\n";
    ASSERT_EQ(::chmod(document.c_str(), 0644), 0);
    r = RunHost({"print", "-p", "Kovra Demo Printer", document}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("job:      65634000\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("event STARTDOCPOST result 1\n  step job accounting: passed\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("job 65634000 printed\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("(failed)"), std::string::npos) << r.output;
    // Each user sees the administrator's jobs and its own; the
    // administrator sees every user's.
    ASSERT_EQ(RunHost({"print", "-p", "Kovra Demo Printer", "--name", "minutes", document}).exitCode, 0);
    const std::string theirJob = "Kovra Demo Printer-65634000\tnobody\t1 page\t";
    const std::string adminJob = "Kovra Demo Printer-1\troot\t1 page\t";
    for (const uid_t who : {uid_t(0), other, uid_t(65533)}) {
        r = RunHost({"jobs", "-p", "Kovra Demo Printer"}, {}, who == 0 ? kNoAccount : who);
        EXPECT_EQ(r.exitCode, 0) << who << r.output;
        EXPECT_NE(r.output.find(adminJob), std::string::npos) << who << r.output;
        EXPECT_NE(r.output.find("\tminutes\n"), std::string::npos) << who << r.output;
        EXPECT_EQ(r.output.find(theirJob) != std::string::npos, who != 65533) << who << r.output;
    }
    // The second user's saved settings (and the plug-in's caches behind
    // them) are the user's own; sharing one is the administrator's.
    r = RunHost({"settings", "save", "Theirs"}, {}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\n  Theirs "), std::string::npos) << r.output;
    r = RunHost({"settings", "share", "Theirs"}, {}, other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("not shared: changing the queue's shared settings needs the right to administer it"),
              std::string::npos)
        << r.output;
    r = RunHost({"settings", "list"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Theirs"), std::string::npos) << r.output;

    // Everything the second user wrote is that user's, and private.
    const std::string own = dir + "/users/S-1-22-1-" + std::to_string(other);
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(own)) {
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, other) << entry.path();
        EXPECT_EQ(st.st_mode & 077, 0u) << entry.path();
    }
    // The machine's files stay the administrator's.
    for (const char* suffix : {"", "-wal", "-shm", "-changes"}) {
        ASSERT_EQ(::stat((dir + "/registry.db" + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_uid, 0u) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0644u) << suffix;
    }
}

// A root or a store that somebody else could have changed is refused, and
// the refusal says why.
TEST(HostQueues, ARootOthersCouldChangeIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to hand a root to a second user";
    plat::ScopedKovraRoot root;
    const std::string dir = std::getenv("KOVRA_ROOT");
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0775), 0);
    HostRun r = RunHost({"queue", "list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "host queue: the Kovra root \"" + dir + "\" may be changed by its group (mode 0775)\n");
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir + "/registry.db").c_str(), 0666), 0);
    r = RunHost({"model", "-l"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "host model: the store \"" + dir + "/registry.db\" may be changed by every user (mode 0666)\n");
    ASSERT_EQ(::chmod((dir + "/registry.db").c_str(), 0644), 0);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    r = RunHost({"queue", "list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("host queue: the Kovra root \"" + dir + "\" belongs to "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", neither to this user nor to the administrator\n"), std::string::npos) << r.output;
    ASSERT_EQ(::chown(dir.c_str(), 0, 0), 0);
    EXPECT_EQ(RunHost({"queue", "list"}).exitCode, 0);
}

TEST(HostQueues, TheOwnerOfAStoreAdministersIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to run a child as a second, unprivileged user";
    const uid_t other = 65534;
    plat::ScopedKovraRoot root;
    const std::string dir = std::getenv("KOVRA_ROOT");
    // A root folder of the second user's own: its store is that user's print system.
    const std::string own = dir + "/own";
    ASSERT_EQ(0, ::mkdir(own.c_str(), 0700));
    ASSERT_EQ(0, ::chown(own.c_str(), other, other));
    ASSERT_EQ(0, ::chmod(dir.c_str(), 0711));
    const HostRun r = RunHost({"queue", "add", "--name", "Mine", "--driver", "Kovra Universal Driver", "--port", "FILE:"},
                              {"KOVRA_ROOT=" + own}, other);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(HostDemo, SaysWhatFailsOnARootItMayNotUse) {
    if (geteuid() != 0) GTEST_SKIP() << "needs uid 0 to run a child as a second, unprivileged user";
    plat::ScopedKovraRoot root;
    const std::string dir = std::getenv("KOVRA_ROOT");
    ASSERT_EQ(0, ::chmod(dir.c_str(), 0700));
    const HostRun r = RunHost({"demo"}, {"KOVRA_ROOT=" + dir + "/private"}, 65534);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("can't be reached: Permission denied"), std::string::npos) << r.output;
}

TEST(HostDemo, ARelativeRootIsMadeAbsoluteOnce) {
    plat::ScopedKovraRoot root;
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    const std::string name = "relative-root-" + std::to_string(getpid());
    const HostRun r = RunHost({"demo"}, {"KOVRA_ROOT=" + name});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("KOVRA_ROOT: " + std::string(cwd) + "/" + name + "\n"), std::string::npos) << r.output;
    std::error_code ignored;
    std::filesystem::remove_all(std::string(cwd) + "/" + name, ignored);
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
    EXPECT_EQ(list.output, kDemoQueueList);
}

}  // namespace
