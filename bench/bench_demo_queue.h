#pragma once
// The demo queues of the benches that drive a real queue: made by the host
// program beside the bench (`host demo`).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/spooler/Spooler.h"

extern char** environ;

namespace benchsupport {

// Runs the host program beside the bench with `args` (its output dropped);
// true when it exits with 0.
inline bool RunHostBeside(std::vector<std::string> args) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    std::string host(self, static_cast<size_t>(n));
    host = host.substr(0, host.rfind('/') + 1) + "host";
    std::vector<char*> argv{host.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    const bool ran = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

// The demo set-up is made once per bench process, also when the queue is
// there already: `host demo` installs the driver again when this build's
// modules are newer than the ones a root made by an earlier build holds.
inline bool EnsureDemoQueue(const char16_t* queue) {
    [[maybe_unused]] static const bool made = RunHostBeside({"demo"});
    plat::PrinterHandle h = nullptr;
    if (plat::OpenPrinter(queue, &h) != plat::ERROR_SUCCESS)
        return false;
    plat::ClosePrinter(h);
    return true;
}

}  // namespace benchsupport
