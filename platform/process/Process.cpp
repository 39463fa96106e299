#include "platform/process/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/win/Text.h"

extern char** environ;

namespace plat {

namespace {

struct ProcessObject {
    pid_t pid = 0;
    bool child = false;
    int pidfd = -1;
    std::mutex lock;
    bool ended = false;
    bool haveStatus = false;
    uint32_t exitCode = STILL_ACTIVE;

    ~ProcessObject() {
        if (pidfd >= 0)
            close(pidfd);
    }
};

struct HandleEntry {
    std::shared_ptr<ProcessObject> object;
};

std::mutex g_tableLock;
std::map<uintptr_t, HandleEntry>& Table() {
    static std::map<uintptr_t, HandleEntry> table;
    return table;
}
uintptr_t g_nextHandle = 0x7000;
// Children whose handles were closed before they ended.
std::set<pid_t>& Orphans() {
    static std::set<pid_t> orphans;
    return orphans;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

uint32_t StatusToExitCode(int status) {
    if (WIFEXITED(status))
        return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<uint32_t>(WTERMSIG(status));
    return 1;
}

void CollectOrphansLocked() {
    for (auto it = Orphans().begin(); it != Orphans().end();) {
        int status = 0;
        const pid_t r = waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = Orphans().erase(it);
        else
            ++it;
    }
}

void ReleaseObject(const std::shared_ptr<ProcessObject>& object) {
    // Called with the table lock held, when the last handle goes.
    std::lock_guard<std::mutex> guard(object->lock);
    if (object->child && !object->haveStatus) {
        int status = 0;
        const pid_t r = waitpid(object->pid, &status, WNOHANG);
        if (r == 0)
            Orphans().insert(object->pid);
    }
}

uintptr_t AddHandleLocked(const std::shared_ptr<ProcessObject>& object) {
    const uintptr_t handle = g_nextHandle;
    g_nextHandle += 4;
    Table()[handle] = HandleEntry{object};
    return handle;
}

std::shared_ptr<ProcessObject> Lookup(ProcessHandle handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    const auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().end())
        return nullptr;
    return found->second.object;
}

// Non-blocking check; object->lock held.
void PollEnded(ProcessObject& object) {
    if (object.ended)
        return;
    if (object.child) {
        int status = 0;
        const pid_t r = waitpid(object.pid, &status, WNOHANG);
        if (r == object.pid) {
            object.ended = true;
            object.haveStatus = true;
            object.exitCode = StatusToExitCode(status);
        } else if (r < 0 && errno == ECHILD) {
            object.ended = true;  // collected elsewhere: the status is lost
        }
        return;
    }
    if (object.pidfd >= 0) {
        pollfd p{object.pidfd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
            object.ended = true;
        return;
    }
    if (kill(object.pid, 0) != 0 && errno == ESRCH)
        object.ended = true;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

std::string ProcFolder(uint32_t processId) {
    return processId == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(processId);
}

std::u16string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::u16string name = Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
    if (name.size() > 259)
        name.resize(259);
    return name;
}

bool ReadEntry(const std::string& folder, uint32_t processId, ProcessEntry& out) {
    std::string stat;
    if (!ReadFile(folder + "/stat", stat))
        return false;
    // pid (comm) state ppid ... ; comm may hold spaces and parentheses.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    long field = 0;
    long threads = 0;
    // Fields after ppid up to num_threads (field 20): pgrp session tty_nr
    // tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    // priority nice num_threads.
    for (int i = 0; i < 15 && rest >> field; ++i)
        threads = field;
    out.processId = processId;
    out.parentProcessId = ppid > 0 ? static_cast<uint32_t>(ppid) : 0;
    out.threads = threads > 0 ? static_cast<uint32_t>(threads) : 1;
    char target[PATH_MAX];
    const ssize_t n = readlink((folder + "/exe").c_str(), target, sizeof(target) - 1);
    if (n > 0) {
        target[n] = '\0';
        std::string exe = target;
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        out.exeFile = FileNameOf(exe);
    } else {
        out.exeFile = Utf8ToUtf16(stat.substr(open + 1, close - open - 1));
    }
    return true;
}

}  // namespace

uint32_t SpawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, ProcessInformation& out) {
    out = ProcessInformation{};
    if (path.empty() || path[0] != '/')
        return ERROR_BAD_PATHNAME;
    if (!workingDirectory.empty()) {
        struct stat st {};
        if (stat(workingDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_DIRECTORY;
    }
    std::vector<std::string> argv;
    argv.push_back(path);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers;
    for (std::string& a : argv)
        argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argvPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_ACCESS_DENIED;
        }
    }
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->child = true;
    object->pidfd = OpenPidFd(pid);
    std::lock_guard<std::mutex> lock(g_tableLock);
    CollectOrphansLocked();
    out.process = reinterpret_cast<ProcessHandle>(AddHandleLocked(object));
    out.thread = reinterpret_cast<ProcessHandle>(AddHandleLocked(object));
    out.processId = static_cast<uint32_t>(pid);
    out.threadId = static_cast<uint32_t>(pid);
    return ERROR_SUCCESS;
}

uint32_t OpenProcess(uint32_t processId, ProcessHandle& out) {
    out = nullptr;
    if (processId == 0 || processId > static_cast<uint32_t>(INT_MAX))
        return ERROR_INVALID_PARAMETER;
    const pid_t pid = static_cast<pid_t>(processId);
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return ERROR_INVALID_PARAMETER;
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->pidfd = OpenPidFd(pid);
    std::lock_guard<std::mutex> lock(g_tableLock);
    // A child of ours shares the object of its spawn so its status is kept.
    for (const auto& [handle, entry] : Table())
        if (entry.object->pid == pid && entry.object->child) {
            object = entry.object;
            break;
        }
    out = reinterpret_cast<ProcessHandle>(AddHandleLocked(object));
    return ERROR_SUCCESS;
}

uint32_t CloseHandle(ProcessHandle handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    const auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().end())
        return ERROR_INVALID_HANDLE;
    std::shared_ptr<ProcessObject> object = found->second.object;
    Table().erase(found);
    bool last = true;
    for (const auto& [h, entry] : Table())
        if (entry.object == object) {
            last = false;
            break;
        }
    if (last)
        ReleaseObject(object);
    CollectOrphansLocked();
    return ERROR_SUCCESS;
}

uint32_t WaitForProcess(ProcessHandle handle, uint32_t milliseconds) {
    const std::shared_ptr<ProcessObject> object = Lookup(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        {
            std::lock_guard<std::mutex> guard(object->lock);
            PollEnded(*object);
            if (object->ended)
                return WAIT_OBJECT_0;
        }
        int slice = 10;
        if (milliseconds != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return WAIT_TIMEOUT;
            slice = static_cast<int>(std::min<int64_t>(left.count(), 10));
        }
        if (object->pidfd >= 0) {
            pollfd p{object->pidfd, POLLIN, 0};
            poll(&p, 1, milliseconds == INFINITE ? 1000 : slice);
        } else {
            usleep(static_cast<useconds_t>(slice) * 1000);
        }
    }
}

uint32_t GetExitCodeProcess(ProcessHandle handle, uint32_t& exitCode) {
    const std::shared_ptr<ProcessObject> object = Lookup(handle);
    if (!object)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(object->lock);
    PollEnded(*object);
    if (!object->ended) {
        exitCode = STILL_ACTIVE;
        return ERROR_SUCCESS;
    }
    if (!object->haveStatus)
        return ERROR_ACCESS_DENIED;
    exitCode = object->exitCode;
    return ERROR_SUCCESS;
}

uint32_t TerminateProcess(ProcessHandle handle, uint32_t exitCode) {
    const std::shared_ptr<ProcessObject> object = Lookup(handle);
    if (!object)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(object->lock);
    PollEnded(*object);
    if (object->ended)
        return ERROR_SUCCESS;
    if (kill(object->pid, SIGKILL) != 0 && errno != ESRCH)
        return ERROR_ACCESS_DENIED;
    if (object->child) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(object->pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        object->ended = true;
        object->haveStatus = r == object->pid;
        object->exitCode = exitCode;
    }
    return ERROR_SUCCESS;
}

uint32_t GetProcessIdOfHandle(ProcessHandle handle) noexcept {
    const std::shared_ptr<ProcessObject> object = Lookup(handle);
    return object ? static_cast<uint32_t>(object->pid) : 0;
}

size_t GetOpenProcessHandleCount() noexcept {
    std::lock_guard<std::mutex> lock(g_tableLock);
    return Table().size();
}

uint32_t SnapshotProcesses(std::vector<ProcessEntry>& out) {
    out.clear();
    DIR* dir = opendir("/proc");
    if (!dir)
        return ERROR_NOT_SUPPORTED;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (!end || *end != '\0' || pid == 0 || pid > UINT32_MAX)
            continue;
        ProcessEntry process;
        if (ReadEntry("/proc/" + std::string(entry->d_name), static_cast<uint32_t>(pid), process))
            out.push_back(std::move(process));
    }
    closedir(dir);
    return ERROR_SUCCESS;
}

uint32_t GetProcessEntry(uint32_t processId, ProcessEntry& out) {
    const uint32_t id = processId == 0 ? static_cast<uint32_t>(getpid()) : processId;
    if (!ReadEntry(ProcFolder(id), id, out))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

uint32_t SnapshotModules(uint32_t processId, std::vector<ModuleEntry>& out) {
    out.clear();
    std::string maps;
    if (!ReadFile(ProcFolder(processId) + "/maps", maps))
        return ERROR_ACCESS_DENIED;
    std::string exe;
    GetProcessImagePath(processId, exe);
    std::map<std::string, ModuleEntry> byPath;
    std::vector<std::string> order;
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        // start-end perms offset dev inode path
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode, path;
        fields >> range >> perms >> offset >> dev >> inode;
        std::getline(fields, path);
        const size_t first = path.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        path = path.substr(first);
        if (path.empty() || path[0] != '/')
            continue;
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        const uint64_t start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
        const uint64_t end = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
        auto found = byPath.find(path);
        if (found == byPath.end()) {
            ModuleEntry module;
            module.baseAddress = start;
            module.size = end - start;
            module.moduleName = FileNameOf(path);
            module.path = path;
            byPath.emplace(path, module);
            order.push_back(path);
        } else {
            ModuleEntry& module = found->second;
            const uint64_t top = std::max(module.baseAddress + module.size, end);
            module.baseAddress = std::min(module.baseAddress, start);
            module.size = top - module.baseAddress;
        }
    }
    if (!exe.empty() && byPath.count(exe))
        out.push_back(byPath[exe]);
    for (const std::string& path : order)
        if (path != exe)
            out.push_back(byPath[path]);
    return ERROR_SUCCESS;
}

uint32_t GetProcessImagePath(uint32_t processId, std::string& out) {
    out.clear();
    char target[PATH_MAX];
    const ssize_t n = readlink((ProcFolder(processId) + "/exe").c_str(), target, sizeof(target) - 1);
    if (n <= 0)
        return errno == ENOENT ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED;
    target[n] = '\0';
    out = target;
    return ERROR_SUCCESS;
}

uint32_t GetProcessArguments(uint32_t processId, std::vector<std::string>& out) {
    out.clear();
    std::string text;
    if (!ReadFile(ProcFolder(processId) + "/cmdline", text))
        return ERROR_INVALID_PARAMETER;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

std::u16string BuildCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (i)
            line.push_back(' ');
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
            line += a;
            continue;
        }
        line.push_back('"');
        size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                line.append(backslashes * 2 + 1, '\\');
            } else {
                line.append(backslashes, '\\');
            }
            backslashes = 0;
            line.push_back(c);
        }
        line.append(backslashes * 2, '\\');
        line.push_back('"');
    }
    return Utf8ToUtf16(line);
}

std::u16string GetCommandLine() {
    std::vector<std::string> arguments;
    GetProcessArguments(0, arguments);
    return BuildCommandLine(arguments);
}

}  // namespace plat
