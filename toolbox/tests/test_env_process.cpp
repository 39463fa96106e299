// Folders and processes: folder tests and listings, starting programs with
// argument vectors, waits, parents, executables and owners.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "platform/process/Process.h"
#include "platform/win/Identity.h"
#include "test_env_support.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/KFolder.h"
#include "toolbox/env/KProcess.h"
#include "toolbox/env/OperatingSystem.h"

using envtest::EnvVar;
using envtest::Linux;
using envtest::WriteFile;

namespace {

CKString SelfWindowsPath() { return envtest::Windows(envtest::SelfPath()); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string OutFile(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-env-" + tag + "-" + std::to_string(getpid());
}

}  // namespace

// The child side of the tests below.
TEST(EnvChild, Run) {
    const char* role = std::getenv(envtest::kChildRole);
    if (!role || !*role)
        GTEST_SKIP() << "runs only as a child";
    const std::string r = role;
    if (r == "echo") {
        std::vector<std::string> args;
        plat::GetProcessArguments(0, args);
        std::ofstream out(std::getenv(envtest::kChildOut), std::ios::binary);
        for (size_t i = 2; i < args.size(); ++i)
            out << args[i] << '\n';
        out.close();
        _exit(0);
    }
    if (r == "exit3")
        _exit(3);
    if (r == "sleep") {
        sleep(30);
        _exit(0);
    }
    _exit(99);
}

TEST(KFolder, DoesFolderExistCases) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(KFolder::CreateFolderAndItsAncestors(u"C:\\A\\B"));
    WriteFile(Linux(u"C:\\A\\file"));
    EXPECT_EQ(1, KFolder::DoesFolderExist(u"C:\\A\\B"));
    EXPECT_EQ(1, KFolder::DoesFolderExist(u"c:\\a\\b\\"));
    EXPECT_EQ(0, KFolder::DoesFolderExist(u"C:\\A\\file"));
    EXPECT_EQ(0, KFolder::DoesFolderExist(u"C:\\A\\missing"));
    EXPECT_EQ(0, KFolder::DoesFolderExist(u"C:\\missing\\deeper"));
    EXPECT_EQ(0, KFolder::DoesFolderExist(u""));
    EXPECT_EQ(0, KFolder::DoesFolderExist(nullptr));
    EXPECT_EQ(-1, KFolder::DoesFolderExist(u"\\\\server\\share"));
}

TEST(KFolder, ListingsNeverTreatALinkAsAFolder) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(KFolder::CreateFolderAndItsAncestors(u"C:\\L\\sub"));
    ASSERT_TRUE(KFolder::CreateFolderAndItsAncestors(u"C:\\Elsewhere"));
    WriteFile(Linux(u"C:\\L\\f.txt"));
    ASSERT_EQ(0, symlink(Linux(u"C:\\Elsewhere").c_str(), Linux(u"C:\\L\\link").c_str()));
    std::vector<CKString> folders, files, filesWithSlash;
    ASSERT_TRUE(KFolder::EnumChildFolders(u"C:\\L", folders));
    EXPECT_EQ((std::vector<CKString>{u"C:\\L\\sub"}), folders);
    ASSERT_TRUE(KFolder::EnumChildFiles(u"C:\\L", files));
    EXPECT_EQ((std::vector<CKString>{u"C:\\L\\f.txt", u"C:\\L\\link"}), files);
    ASSERT_TRUE(KFolder::EnumChildFiles(u"C:\\L\\", filesWithSlash));
    EXPECT_EQ(files, filesWithSlash);
    EXPECT_FALSE(KFolder::EnumChildFolders(u"C:\\Missing", folders));
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(1, KFolder::DeleteFolderAndItsContents(u"C:\\L", true));
    EXPECT_EQ(1, KFolder::DoesFolderExist(u"C:\\Elsewhere"));
}

TEST(KProcess, ArgumentsWithQuotesAndSpacesReachTheChildUnchanged) {
    const std::string out = OutFile("echo");
    EnvVar file(envtest::kChildOut, out.c_str());
    EnvVar role(envtest::kChildRole, "echo");
    const std::vector<CKString> arguments = {
        u"--gtest_filter=EnvChild.Run", u"Kovra \"Tuvrel\" 8244", u"C:\\Program Files\\Kovra\\a b.map",
        u"\"", u"it's; rm -rf / && echo $HOME `id` | cat > x", u"trailing\\", u"\\\"mixed\\\\\"",
    };
    KProcess process;
    const size_t handles = plat::GetOpenProcessHandleCount();
    EXPECT_EQ(0u, process.SpawnProcessAndWait(SelfWindowsPath(), arguments, 0));
    EXPECT_EQ(handles, plat::GetOpenProcessHandleCount());
    std::string expected;
    for (size_t i = 1; i < arguments.size(); ++i)
        expected += arguments[i].ToUtf8() + "\n";
    EXPECT_EQ(expected, ReadAll(out));
    std::remove(out.c_str());
}

TEST(KProcess, ExitCodeAndNoHandlesLeft) {
    EnvVar role(envtest::kChildRole, "exit3");
    KProcess process;
    const size_t handles = plat::GetOpenProcessHandleCount();
    EXPECT_EQ(3u, process.SpawnProcessAndWait(SelfWindowsPath(), {u"--gtest_filter=EnvChild.Run"}, 0));
    EXPECT_EQ(handles, plat::GetOpenProcessHandleCount());

    KStartupInformation startup;
    KProcessInformation info;
    EXPECT_EQ(3u, process.SpawnProcessAndWait(SelfWindowsPath(), {u"--gtest_filter=EnvChild.Run"}, startup, info, 0));
    EXPECT_EQ(sizeof(KStartupInformation), startup.cb);
    EXPECT_EQ(nullptr, info.process);
    EXPECT_EQ(handles, plat::GetOpenProcessHandleCount());
}

TEST(KProcess, WaitWithATimeOut) {
    EnvVar role(envtest::kChildRole, "sleep");
    KProcess process;
    KStartupInformation startup;
    KProcessInformation info;
    const KProcessHandle handle =
        process.SpawnProcess(SelfWindowsPath(), {u"--gtest_filter=EnvChild.Run"}, startup, info, 0, nullptr);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, info.process);
    EXPECT_FALSE(KProcess::WaitForProcessWithTimeout(handle, 100));
    EXPECT_TRUE(process.WaitForInputIdleProcess(handle));
    kill(static_cast<pid_t>(info.processId), SIGKILL);
    EXPECT_TRUE(process.WaitForProcess(handle, 20));
    KProcess::CloseProcessHandles(info);
    EXPECT_FALSE(process.WaitForProcess(handle));  // the handle is gone
}

TEST(KProcess, FailuresToStartThrow) {
    KProcess process;
    EXPECT_THROW(process.SpawnProcess(u"C:\\Windows\\System32\\missing.exe", {}, 0, nullptr),
                 ExceptionProcessSpawnFailure);
    EXPECT_THROW(process.SpawnProcess(u"relative.exe", {}, 0, nullptr), ExceptionProcessSpawnFailure);
    EXPECT_THROW(process.SpawnProcess(u"", {}, 0, nullptr), ExceptionProcessSpawnFailure);
    const CKString missingFolder = u"C:\\No\\Such\\Folder";
    EXPECT_THROW(process.SpawnProcess(SelfWindowsPath(), {}, 0, &missingFolder), ExceptionProcessSpawnFailure);
}

TEST(KProcess, ParentExecutableTokenAndOwner) {
    KProcess process;
    KProcessEntry entry;
    ASSERT_TRUE(process.GetParentPID(entry, 0));
    EXPECT_EQ(static_cast<uint32_t>(getpid()), entry.processId);
    EXPECT_EQ(static_cast<uint32_t>(getppid()), entry.parentProcessId);
    EXPECT_FALSE(process.GetParentPID(entry, 0x7FFFFFF0u));

    EXPECT_EQ(SelfWindowsPath(), KProcess::GetProcessExecutableName(static_cast<uint32_t>(getpid())));
    EXPECT_TRUE(KProcess::GetProcessExecutableName(0).IsEmpty());

    EXPECT_EQ(nullptr, process.GetProcessToken());
    const KTokenHandle token = process.CreateProcessToken(0x8);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(static_cast<uint32_t>(geteuid()), token->uid);
    process.CloseProcessToken();
    EXPECT_EQ(nullptr, process.GetProcessToken());

    EXPECT_EQ(CKString(plat::GetUserNameOfUid(geteuid())), process.GetProcessOwner());
    plat::ProcessHandle self = nullptr;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::OpenProcess(static_cast<uint32_t>(getpid()), self));
    EXPECT_EQ(process.GetProcessOwner(), process.GetProcessOwner(self));
    plat::CloseHandle(self);
    EXPECT_THROW(process.GetProcessOwner(nullptr), ExceptionProcessFailure);
}
