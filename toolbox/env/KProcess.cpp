#include "toolbox/env/KProcess.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/paths/Paths.h"
#include "toolbox/core/KovraException.h"

namespace {

CKString OwnerOfUid(uint32_t uid) {
    std::u16string name, domain;
    if (plat::LookupAccountSid(plat::GetUserSidString(uid), name, domain) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionProcessFailure, "");
    return CKString(name);
}

}  // namespace

KProcess::~KProcess() = default;

KProcessHandle KProcess::SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                      KStartupInformation& startup, KProcessInformation& info, uint32_t,
                                      const CKString* currentFolder) {
    if (startup.cb == 0)
        startup.cb = sizeof(KStartupInformation);
    std::string program;
    if (programPath.IsEmpty() || plat::MapWindowsPath(programPath.View(), program) != plat::ERROR_SUCCESS ||
        program.empty() || program[0] != '/')
        KOVRA_THROW(ExceptionProcessSpawnFailure, "");
    std::string folder;
    if (currentFolder && !currentFolder->IsEmpty() &&
        plat::MapWindowsPath(currentFolder->View(), folder) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionProcessSpawnFailure, "");
    std::vector<std::string> argv;
    argv.reserve(arguments.size());
    for (const CKString& argument : arguments)
        argv.push_back(argument.ToUtf8());
    if (plat::SpawnProcess(program, argv, folder, info) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionProcessSpawnFailure, "");
    return info.process;
}

KProcessHandle KProcess::SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                      KStartupInformation& startup, uint32_t creationFlags,
                                      const CKString* currentFolder) {
    KProcessInformation info;
    const KProcessHandle process = SpawnProcess(programPath, arguments, startup, info, creationFlags, currentFolder);
    plat::CloseHandle(info.thread);
    return process;
}

KProcessHandle KProcess::SpawnProcess(const CKString& programPath, const std::vector<CKString>& arguments,
                                      uint32_t creationFlags, const CKString* currentFolder) {
    KStartupInformation startup;
    startup.cb = sizeof(KStartupInformation);
    return SpawnProcess(programPath, arguments, startup, creationFlags, currentFolder);
}

KProcessHandle KProcess::SpawnProcessSynchronized(const CKString& programPath, const std::vector<CKString>& arguments,
                                                  KStartupInformation& startup, KProcessInformation& info,
                                                  uint32_t creationFlags) {
    const KProcessHandle process = SpawnProcess(programPath, arguments, startup, info, creationFlags, nullptr);
    WaitForInputIdleProcess(process, 100);
    return process;
}

uint32_t KProcess::SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                       KStartupInformation& startup, KProcessInformation& info,
                                       uint32_t creationFlags) {
    SpawnProcessSynchronized(programPath, arguments, startup, info, creationFlags);
    uint32_t exitCode = 0;
    if (!WaitForProcess(info.process, 100) || plat::GetExitCodeProcess(info.process, exitCode) != plat::ERROR_SUCCESS)
        exitCode = 0;
    CloseProcessHandles(info);
    return exitCode;
}

uint32_t KProcess::SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                       KStartupInformation& startup, uint32_t creationFlags) {
    KProcessInformation info;
    return SpawnProcessAndWait(programPath, arguments, startup, info, creationFlags);
}

uint32_t KProcess::SpawnProcessAndWait(const CKString& programPath, const std::vector<CKString>& arguments,
                                       uint32_t creationFlags) {
    KStartupInformation startup;
    startup.cb = sizeof(KStartupInformation);
    return SpawnProcessAndWait(programPath, arguments, startup, creationFlags);
}

bool KProcess::WaitForProcess(KProcessHandle process, uint32_t stepMilliseconds) {
    const uint32_t step = stepMilliseconds == 0 ? 1 : stepMilliseconds;
    while (true) {
        const uint32_t result = plat::WaitForProcess(process, step);
        if (result == plat::WAIT_OBJECT_0)
            return true;
        if (result != plat::WAIT_TIMEOUT)
            return false;
    }
}

bool KProcess::WaitForInputIdleProcess(KProcessHandle process, uint32_t) {
    return plat::WaitForProcess(process, 0) != plat::WAIT_FAILED;
}

bool KProcess::WaitForProcessWithTimeout(KProcessHandle process, uint32_t timeoutMilliseconds) {
    return plat::WaitForProcess(process, timeoutMilliseconds) == plat::WAIT_OBJECT_0;
}

void KProcess::CloseProcessHandles(KProcessInformation& info) {
    if (info.process)
        plat::CloseHandle(info.process);
    if (info.thread)
        plat::CloseHandle(info.thread);
    info.process = nullptr;
    info.thread = nullptr;
}

CKString KProcess::GetProcessExecutableName(uint32_t processId) {
    std::string path;
    if (processId == 0 || plat::GetProcessImagePath(processId, path) != plat::ERROR_SUCCESS)
        return CKString();
    std::u16string windows;
    if (plat::MapLinuxPath(path, windows) != plat::ERROR_SUCCESS)
        return CKString();
    if (windows.size() > 259)
        windows.resize(259);
    return CKString(windows);
}

bool KProcess::GetParentPID(KProcessEntry& entry, uint32_t processId) {
    KProcessEntry found;
    if (plat::GetProcessEntry(processId, found) != plat::ERROR_SUCCESS)
        return false;
    entry = found;
    return found.parentProcessId != 0;
}

KTokenHandle KProcess::CreateProcessToken(uint32_t) {
    m_pToken = std::make_unique<plat::Token>(plat::GetProcessToken());
    return m_pToken.get();
}

void KProcess::CloseProcessToken() { m_pToken.reset(); }

CKString KProcess::GetProcessOwner(KProcessHandle process) {
    const uint32_t pid = plat::GetProcessIdOfHandle(process);
    if (pid == 0)
        KOVRA_THROW(ExceptionProcessFailure, "");
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (status && std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(4));
        uint32_t real = 0, effective = 0;
        if (fields >> real >> effective)
            return OwnerOfUid(effective);
    }
    KOVRA_THROW(ExceptionProcessFailure, "");
}

CKString KProcess::GetProcessOwner() { return OwnerOfUid(plat::GetProcessToken().uid); }
