#pragma once
// Runs the host program of this build (KOVRA_TEST_BIN_DIR) as a user would,
// under the test's KOVRA_ROOT, and keeps its exit code, its standard output
// and its standard error apart. Header-only, for the host command tests.

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace hosttest {

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of the fixtures folder of the host tests.
inline std::string Fixture(const std::string& name)
{
    return ReadWhole(std::string(KOVRA_TEST_DATA_DIR) + "/" + name);
}

// The host program of this build.
inline std::string HostPath()
{
    const char* dir = std::getenv("KOVRA_TEST_BIN_DIR");
    return std::string(dir ? dir : ".") + "/host";
}

// The argument vector of a run of the host: the program, then `args`;
// `store` keeps the texts it points into.
inline std::vector<char*> HostArgv(const std::vector<std::string>& args, std::vector<std::string>& store)
{
    store.assign(1, HostPath());
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts the host program and waits for it: standard input from
// `stdinPath` ("" none), standard output to `outPath`, standard error to
// `errPath` or, when that is empty, to the same file in the order written.
// Answers the exit code (-1 when it did not start or did not exit).
inline int SpawnHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                     const std::string& stdinPath, const std::string& outPath, const std::string& errPath)
{
    const std::string exe = HostPath();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore;
    const std::vector<char*> argv = HostArgv(args, argStore);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errPath.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int exitCode = -1;
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return exitCode;
}

// A finished run: its exit code and what it wrote to the two files, which
// are removed.
inline Run Collect(int exitCode, const std::string& outPath, const std::string& errPath)
{
    Run run;
    run.exitCode = exitCode;
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

// `stdinPath` ("" none) is the program's standard input.
inline Run RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                   const std::string& stdinPath = "")
{
    const std::string root = std::getenv("KOVRA_ROOT");
    const std::string outPath = root + "/host-stdout.txt";
    const std::string errPath = root + "/host-stderr.txt";
    return Collect(SpawnHost(args, extraEnv, stdinPath, outPath, errPath), outPath, errPath);
}

// The same as another user: the child gives up every privilege first and
// runs as `uid` (and the group of that number). Needs uid 0.
inline Run RunHostAs(uid_t uid, const std::vector<std::string>& args)
{
    const std::string root = std::getenv("KOVRA_ROOT");
    const std::string outPath = root + "/host-stdout.txt";
    const std::string errPath = root + "/host-stderr.txt";
    const std::string exe = HostPath();
    std::vector<std::string> argStore;
    const std::vector<char*> argv = HostArgv(args, argStore);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = out >= 0 && err >= 0 && in >= 0 ? ::fork() : -1;
    if (pid == 0) {
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::setgroups(0, nullptr) != 0 ||
            ::setgid(uid) != 0 || ::setuid(uid) != 0 || ::setuid(0) == 0)
            ::_exit(127);
        ::execve(exe.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    for (int fd : {out, err, in})
        if (fd >= 0)
            ::close(fd);
    int status = 0;
    int exitCode = -1;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    return Collect(exitCode, outPath, errPath);
}

// Standard output and standard error as one text, as a terminal shows them.
struct MergedRun {
    int exitCode = -1;
    std::string output;
};

inline MergedRun RunHostMerged(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    const std::string outPath = std::string(std::getenv("KOVRA_ROOT")) + "/host-output.txt";
    MergedRun run;
    run.exitCode = SpawnHost(args, extraEnv, "", outPath, "");
    run.output = ReadWhole(outPath);
    ::unlink(outPath.c_str());
    return run;
}

}  // namespace hosttest
