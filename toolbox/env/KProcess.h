#pragma once
// KProcess: starts programs of the package, waits for them, finds a
// process's parent and executable, and holds the current process's token.
//
// Programs are started from a full Windows-form path with a vector of
// arguments: there is no command line that a quote or a space in a model
// or file name could change, and no shell. The program gets the caller's
// environment; the optional current folder is the child's own.
//
// The waits run in steps on the calling thread. The stand-ins have no
// window messages, so there is nothing to dispatch between the steps.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/process/Process.h"
#include "platform/security/Security.h"
#include "toolbox/core/CKString.h"

// The start-up information the callers pass (STARTUPINFO's fields that
// matter here); a size of 0 is set to the record's size.
struct KStartupInformation {
    uint32_t cb = 0;
    uint32_t dwFlags = 0;
    uint16_t wShowWindow = 0;
};

using KProcessInformation = plat::ProcessInformation;
using KProcessHandle = plat::ProcessHandle;
using KProcessEntry = plat::ProcessEntry;
using KTokenHandle = const plat::Token*;

class KProcess {
public:
    KProcess() = default;
    virtual ~KProcess();
    KProcess(const KProcess&) = delete;
    KProcess& operator=(const KProcess&) = delete;

    // Starts the program; the caller owns both handles of the process
    // information (the process handle is also the result).
    // ExceptionProcessSpawnFailure when it can't be started.
    KProcessHandle SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                KStartupInformation& startup, KProcessInformation& info, uint32_t creationFlags,
                                const CKString* currentFolder);
    // The same with a local process information: its thread handle is
    // closed, the process handle is the caller's.
    KProcessHandle SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                KStartupInformation& startup, uint32_t creationFlags, const CKString* currentFolder);
    KProcessHandle SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                uint32_t creationFlags, const CKString* currentFolder);
    // Starts (no current folder) and waits until the program is ready for
    // input.
    KProcessHandle SpawnProcessSynchronized(const CKString& programPath, const std::vector<CKString>& arguments,
                                            KStartupInformation& startup, KProcessInformation& info,
                                            uint32_t creationFlags);
    // Starts, waits for the end and answers the exit code (0 when the wait
    // or the exit-code query fails); both handles are closed.
    uint32_t SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                 KStartupInformation& startup, KProcessInformation& info, uint32_t creationFlags);
    uint32_t SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                 KStartupInformation& startup, uint32_t creationFlags);
    uint32_t SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                 uint32_t creationFlags);

    // True when the process ended; false when the wait fails.
    bool WaitForProcess(KProcessHandle process, uint32_t stepMilliseconds = 100);
    // True unless the wait fails (a program here is ready once started).
    bool WaitForInputIdleProcess(KProcessHandle process, uint32_t stepMilliseconds = 100);
    // Waits at most timeoutMilliseconds: true when the process ended.
    static bool WaitForProcessWithTimeout(KProcessHandle process, uint32_t timeoutMilliseconds);
    static void CloseProcessHandles(KProcessInformation& info);

    // The full Windows-form file name of the process's executable (at most
    // 259 characters); empty when it can't be read.
    static CKString GetProcessExecutableName(uint32_t processId);
    // The entry of the process (0: this one) when found with a non-zero
    // parent id.
    bool GetParentPID(KProcessEntry& entry, uint32_t processId = 0);

    // Holds the current process's token (replacing a held one) and returns it.
    KTokenHandle CreateProcessToken(uint32_t access);
    void CloseProcessToken();
    KTokenHandle GetProcessToken() const noexcept { return m_pToken.get(); }

    // The account name of the process's user; ExceptionProcessFailure when
    // it can't be found.
    CKString GetProcessOwner(KProcessHandle process);
    CKString GetProcessOwner();

private:
    std::unique_ptr<plat::Token> m_pToken;
};
