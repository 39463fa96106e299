// Starting programs with argument vectors, waiting with time-outs, and the
// process and module snapshots.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/Process.h"
#include "platform/tests/ChildProcess.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

using childprocess::SelfPath;

// An empty TMPDIR counts as unset. The process id keeps parallel runs apart, so the parent must
// build the name and hand it to the child through the environment; the child's own id would give
// another file.
std::string TempFile(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-process-" + tag + "-" + std::to_string(getpid());
}

// Starts this test program as a child running the test of the role.
uint32_t StartChild(const std::string& role, const std::vector<std::string>& extra, ProcessInformation& info) {
    // The child gets the role through the environment it is started with. The variable is removed
    // right after the start, because a role left in this process would be passed to later children
    // and would make ProcessChild.Run end the whole test program.
    setenv(childprocess::kRoleVariable, role.c_str(), 1);
    std::vector<std::string> arguments = {"--gtest_filter=ProcessChild.Run"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const uint32_t result = SpawnProcess(SelfPath(), arguments, "", info);
    unsetenv(childprocess::kRoleVariable);
    return result;
}

// The handles are closed but stay in info, so tests can use them afterwards to check that a closed
// handle is refused.
void CloseBoth(ProcessInformation& info) {
    EXPECT_EQ(ERROR_SUCCESS, CloseHandle(info.process));
    EXPECT_EQ(ERROR_SUCCESS, CloseHandle(info.thread));
}

}  // namespace

// The child side: does what its role says, then ends the process.
TEST(ProcessChild, Run) {
    const std::string role = childprocess::Role();
    if (role.empty())
        GTEST_SKIP() << "runs only as a child";
    if (role == "echo") {
        std::vector<std::string> args;
        // The process id 0 means the calling process.
        GetProcessArguments(0, args);
        std::ofstream out(std::getenv("KOVRA_PROCESS_TEST_OUT"), std::ios::binary);
        // Argument 0 is the program and 1 the test filter. The rest are written with a NUL after
        // each, the one character an argument cannot contain.
        for (size_t i = 2; i < args.size(); ++i)
            out << args[i] << '\0';
        // _exit runs no destructors, so text still in the stream's buffer would be lost without
        // this close.
        out.close();
        _exit(0);
    }
    if (role == "exit3")
        _exit(3);
    if (role == "pwd") {
        char cwd[PATH_MAX];
        std::ofstream out(std::getenv("KOVRA_PROCESS_TEST_OUT"));
        out << (getcwd(cwd, sizeof(cwd)) ? cwd : "");
        out.close();
        _exit(0);
    }
    if (role == "sleep") {
        // Far longer than the short waits of the tests, yet limited, so a child left behind ends
        // by itself.
        sleep(30);
        _exit(0);
    }
    // An unknown role must not pass for success, so it ends with a code the tests do not expect.
    _exit(99);
}

TEST(Process, ArgumentsReachTheChildUnchanged) {
    const std::string out = TempFile("echo");
    setenv("KOVRA_PROCESS_TEST_OUT", out.c_str(), 1);
    // Quotes, backslashes, an empty argument and shell syntax: a shell or a joined command line on
    // the way would change some of these.
    const std::vector<std::string> tricky = {
        "plain", "two words", "\"quoted\"", "back\\slash\\\"", "", "semi;colon && $(touch nope) `x` | > <",
        "Kovra \"Model\" 9000 'single'", "tab\there", "trailing\\",
    };
    ProcessInformation info;
    ASSERT_EQ(ERROR_SUCCESS, StartChild("echo", tricky, info));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForProcess(info.process, 20000));
    uint32_t code = 1;
    EXPECT_EQ(ERROR_SUCCESS, GetExitCodeProcess(info.process, code));
    EXPECT_EQ(0u, code);
    CloseBoth(info);
    unsetenv("KOVRA_PROCESS_TEST_OUT");

    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(out.c_str());
    std::vector<std::string> received;
    std::string all = text.str(), current;
    for (char c : all) {
        // A NUL ends an argument even when nothing precedes it, so the empty argument is kept as
        // an empty string.
        if (c == '\0') {
            received.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    EXPECT_EQ(tricky, received);
}

TEST(Process, ExitCodeAndHandlesAreReleased) {
    // Handles are counted relative to this value, so any left open by earlier tests do not matter.
    // A start adds two, one for the process and one for its main thread.
    const size_t before = GetOpenProcessHandleCount();
    ProcessInformation info;
    ASSERT_EQ(ERROR_SUCCESS, StartChild("exit3", {}, info));
    EXPECT_NE(info.process, info.thread);
    EXPECT_EQ(before + 2, GetOpenProcessHandleCount());
    // The main thread's handle answers the same wait.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForProcess(info.thread, 20000));
    uint32_t code = 0;
    ASSERT_EQ(ERROR_SUCCESS, GetExitCodeProcess(info.process, code));
    EXPECT_EQ(3u, code);
    CloseBoth(info);
    EXPECT_EQ(before, GetOpenProcessHandleCount());
    EXPECT_EQ(ERROR_INVALID_HANDLE, CloseHandle(info.process));
    EXPECT_EQ(WAIT_FAILED, WaitForProcess(info.process, 0));
}

TEST(Process, WaitTimesOutWhileTheChildRuns) {
    ProcessInformation info;
    ASSERT_EQ(ERROR_SUCCESS, StartChild("sleep", {}, info));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForProcess(info.process, 150));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 10 ms of slack for timing. The upper one lies well below the child's
    // 30 seconds, so a wait that ignored its time-out would fail.
    EXPECT_GE(waited, std::chrono::milliseconds(140));
    EXPECT_LT(waited, std::chrono::seconds(5));
    uint32_t code = 0;
    EXPECT_EQ(ERROR_SUCCESS, GetExitCodeProcess(info.process, code));
    EXPECT_EQ(STILL_ACTIVE, code);
    // The signal is sent directly, not through TerminateProcess, so the wait has to find out by
    // itself how the child ended. Signal 9 is then reported as 128 + 9 = 137.
    kill(static_cast<pid_t>(info.processId), SIGKILL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForProcess(info.process, 20000));
    EXPECT_EQ(ERROR_SUCCESS, GetExitCodeProcess(info.process, code));
    EXPECT_EQ(128u + SIGKILL, code);
    CloseBoth(info);
}

TEST(Process, TerminateEndsAndCollectsTheChild) {
    ProcessInformation info;
    ASSERT_EQ(ERROR_SUCCESS, StartChild("sleep", {}, info));
    EXPECT_EQ(ERROR_SUCCESS, TerminateProcess(info.process, 7));
    // Collected at once: no zombie is left under the child's id.
    EXPECT_EQ(-1, waitpid(static_cast<pid_t>(info.processId), nullptr, WNOHANG));
    // A time-out of 0 is enough, because TerminateProcess has already waited for the end. The code
    // is the 7 passed in, not one derived from a signal.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForProcess(info.process, 0));
    uint32_t code = 0;
    EXPECT_EQ(ERROR_SUCCESS, GetExitCodeProcess(info.process, code));
    EXPECT_EQ(7u, code);
    // An ended process is no error; a closed handle is.
    EXPECT_EQ(ERROR_SUCCESS, TerminateProcess(info.process, 1));
    CloseBoth(info);
    EXPECT_EQ(ERROR_INVALID_HANDLE, TerminateProcess(info.process, 1));
}

TEST(Process, WorkingFolderIsTheChildsOnly) {
    const std::string out = TempFile("pwd");
    setenv("KOVRA_PROCESS_TEST_OUT", out.c_str(), 1);
    char before[PATH_MAX];
    ASSERT_TRUE(getcwd(before, sizeof(before)));
    setenv(childprocess::kRoleVariable, "pwd", 1);
    ProcessInformation info;
    // SpawnProcess is called directly because StartChild passes an empty working folder. The
    // parent's folder is read before and after to show that only the child moved.
    const uint32_t started = SpawnProcess(SelfPath(), {"--gtest_filter=ProcessChild.Run"}, "/", info);
    unsetenv(childprocess::kRoleVariable);
    ASSERT_EQ(ERROR_SUCCESS, started);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForProcess(info.process, 20000));
    CloseBoth(info);
    unsetenv("KOVRA_PROCESS_TEST_OUT");
    std::ifstream in(out);
    std::string cwd;
    std::getline(in, cwd);
    std::remove(out.c_str());
    EXPECT_EQ("/", cwd);
    char after[PATH_MAX];
    ASSERT_TRUE(getcwd(after, sizeof(after)));
    EXPECT_STREQ(before, after);
}

TEST(Process, RefusesWhatCannotBeStarted) {
    ProcessInformation info;
    // Relative and empty paths have an error of their own, distinct from that of an absolute path
    // where no program exists.
    EXPECT_EQ(ERROR_BAD_PATHNAME, SpawnProcess("relative/program", {}, "", info));
    EXPECT_EQ(ERROR_BAD_PATHNAME, SpawnProcess("", {}, "", info));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, SpawnProcess("/nonexistent/kovra-program", {}, "", info));
    // The program is valid here, so a missing working folder must be reported to the caller with
    // its own code. After all these failures info still holds no process handle.
    EXPECT_EQ(267u, SpawnProcess(SelfPath(), {}, "/nonexistent/folder", info));
    EXPECT_EQ(nullptr, info.process);
}

TEST(Process, SnapshotsDescribeThisProcess) {
    std::vector<ProcessEntry> processes;
    ASSERT_EQ(ERROR_SUCCESS, SnapshotProcesses(processes));
    bool found = false;
    for (const ProcessEntry& entry : processes)
        if (entry.processId == static_cast<uint32_t>(getpid())) {
            found = true;
            EXPECT_EQ(static_cast<uint32_t>(getppid()), entry.parentProcessId);
            // The name is that of the test executable, so renaming the program breaks this check.
            EXPECT_EQ(u"platform_tests", entry.exeFile);
            EXPECT_GE(entry.threads, 1u);
        }
    EXPECT_TRUE(found);

    ProcessEntry self;
    ASSERT_EQ(ERROR_SUCCESS, GetProcessEntry(0, self));
    EXPECT_EQ(static_cast<uint32_t>(getpid()), self.processId);
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetProcessEntry(0x7FFFFFF0u, self));

    std::vector<ModuleEntry> modules;
    ASSERT_EQ(ERROR_SUCCESS, SnapshotModules(0, modules));
    ASSERT_FALSE(modules.empty());
    // The program itself comes first in the list, before the libraries.
    EXPECT_EQ(SelfPath(), modules.front().path);
    bool platformLibrary = false;
    for (const ModuleEntry& module : modules)
        platformLibrary = platformLibrary || module.moduleName == u"libplatform.so";
    // This holds only while the platform code is loaded as a shared library.
    EXPECT_TRUE(platformLibrary);
}

TEST(Process, OpenProcessOfAnotherProcess) {
    ProcessHandle handle = nullptr;
    // The parent is not a child of this process, so waitpid cannot watch it and the wait needs
    // another way. It is still running, hence the time-out.
    ASSERT_EQ(ERROR_SUCCESS, OpenProcess(static_cast<uint32_t>(getppid()), handle));
    EXPECT_EQ(static_cast<uint32_t>(getppid()), GetProcessIdOfHandle(handle));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForProcess(handle, 10));
    EXPECT_EQ(ERROR_SUCCESS, CloseHandle(handle));
    // Here 0 is refused, while GetProcessEntry and SnapshotModules take it as the calling process.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, OpenProcess(0, handle));
}

TEST(Process, CommandLineQuoting) {
    const struct {
        std::vector<std::string> arguments;
        const char16_t* line;
    } cases[] = {
        {{"a", "b"}, u"a b"},
        {{"two words"}, u"\"two words\""},
        {{""}, u"\"\""},
        {{"say \"hi\""}, u"\"say \\\"hi\\\"\""},
        {{"C:\\dir\\"}, u"C:\\dir\\"},
        {{"C:\\my dir\\"}, u"\"C:\\my dir\\\\\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.line), BuildCommandLine(c.arguments));
}
