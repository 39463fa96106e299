#pragma once
// Processes: starting programs, waiting for them, and snapshots of the
// processes of the system and of the modules a process has loaded.
//
// Starting. A program is started from an absolute Linux path with an
// argument vector (argv[0] is the path itself), with posix_spawn: no shell
// ever reads the arguments, so quotes, spaces and other characters in them
// reach the program unchanged. The child gets the caller's environment and
// standard input, output and error; no other descriptor is inherited. An
// optional working folder is entered by the child only.
//
// Handles. A process handle (and the handle of its main thread, which
// answers the same waits) is valid until CloseHandle; handles are
// process-wide and may be used from any thread. Waiting on a child of this
// process also collects its exit status; a child whose handles are all
// closed before it ends is collected later, never left behind.
//
// Snapshots are read from /proc.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinError.h"

namespace plat {

using ProcessHandle = void*;
inline constexpr uint32_t STILL_ACTIVE = 259;

struct ProcessInformation {
    ProcessHandle process = nullptr;
    ProcessHandle thread = nullptr;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};

// ERROR_SUCCESS; ERROR_BAD_PATHNAME for a path that is not absolute,
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND / ERROR_ACCESS_DENIED when the
// program can't be run, ERROR_DIRECTORY for a working folder that doesn't
// exist.
uint32_t SpawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, ProcessInformation& out);

// A handle to a running process of the system; ERROR_INVALID_PARAMETER when
// there is none of that id.
uint32_t OpenProcess(uint32_t processId, ProcessHandle& out);
// ERROR_SUCCESS or ERROR_INVALID_HANDLE.
uint32_t CloseHandle(ProcessHandle handle);
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT, or WAIT_FAILED
// (invalid handle; the last error tells).
uint32_t WaitForProcess(ProcessHandle handle, uint32_t milliseconds);
// STILL_ACTIVE while it runs; its exit status afterwards (128 + the signal
// number when a signal ended it). ERROR_INVALID_HANDLE; ERROR_ACCESS_DENIED
// for a process that is not a child of this one once it has ended.
uint32_t GetExitCodeProcess(ProcessHandle handle, uint32_t& exitCode);
// Ends the process with exitCode as its status: SIGKILL, then, for a child
// of this process, waits for it and collects it (it leaves no zombie).
// ERROR_SUCCESS, also for a process that had already ended;
// ERROR_INVALID_HANDLE; ERROR_ACCESS_DENIED when the signal is refused.
uint32_t TerminateProcess(ProcessHandle handle, uint32_t exitCode);
uint32_t GetProcessIdOfHandle(ProcessHandle handle) noexcept;
// The number of process and thread handles that are open.
size_t GetOpenProcessHandleCount() noexcept;

struct ProcessEntry {
    uint32_t processId = 0;
    uint32_t parentProcessId = 0;
    uint32_t threads = 0;
    std::u16string exeFile;  // the executable's file name (at most 259 units)
};
uint32_t SnapshotProcesses(std::vector<ProcessEntry>& out);
// The entry of one process (0: this one); ERROR_INVALID_PARAMETER when none.
uint32_t GetProcessEntry(uint32_t processId, ProcessEntry& out);

struct ModuleEntry {
    uint64_t baseAddress = 0;
    uint64_t size = 0;
    std::u16string moduleName;  // file name
    std::string path;            // Linux path
};
// The mapped files of a process (0: this one), the executable first.
uint32_t SnapshotModules(uint32_t processId, std::vector<ModuleEntry>& out);

// The executable's Linux path (0: this process).
uint32_t GetProcessImagePath(uint32_t processId, std::string& out);
// The argument vector of a process (0: this one).
uint32_t GetProcessArguments(uint32_t processId, std::vector<std::string>& out);
// One command-line text in the platform's quoting (an argument with a space,
// a tab or a quote is quoted; quotes and the backslashes before them are
// escaped), for display and logs.
std::u16string BuildCommandLine(const std::vector<std::string>& arguments);
// This process's command line in that form.
std::u16string GetCommandLine();

}  // namespace plat
