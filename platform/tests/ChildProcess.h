#pragma once
// Runs one test of this program in a child process: the child is this very
// binary with a test filter and an environment variable that tells the test
// it runs as a child (without it, the child-only tests skip themselves).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace childprocess {

inline constexpr const char* kRoleVariable = "KOVRA_PLATFORM_TEST_CHILD";

// The path of this test program; empty when it cannot be read.
inline std::string SelfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    buffer[n] = '\0';
    return buffer;
}

// The role given to this process, or empty when it is not a child.
inline std::string Role() {
    const char* role = std::getenv(kRoleVariable);
    return role ? role : "";
}

// Starts the test named filter with the role; -1 when it can't start.
inline pid_t Start(const std::string& filter, const std::string& role) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(kRoleVariable) + "=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kRoleVariable) + "=" + role);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string arg = "--gtest_filter=" + filter;
    char* argv[] = {exe.data(), arg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// The child's exit code, or -1 when it did not exit normally.
inline int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace childprocess
