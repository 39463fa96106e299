#pragma once
// OperatingSystem: the questions the system asks of the operating system and
// the file-system chores that need more than one platform call.
//
// Objects are cheap and live on the caller's stack; per-object answers are
// computed on first use and cached in the object, process-wide answers
// (system type, 64-bit system, browser protected mode) once per process.
// Paths are Windows-form paths (platform/paths/Paths.h).
//
// Behaviour worth knowing:
// - DeleteDirectory never changes the process's current folder and answers
//   whether the folder is really gone.
// - The version-information readers keep the block of the file they read
//   last and read again for another path, so one object may be asked about
//   several files.
// - DeleteDirUsingSelfDeletingDll deletes the folder with this process's own
//   code: no helper library is written or started, links are never followed
//   and only folders below the known roots (temporary, application-data,
//   documents, program and driver folders) are deleted.
// - Deleting and enumerating never follow a symbolic link: a link found in
//   a folder is removed itself.

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/env/EnvTypes.h"

class OperatingSystem {
public:
    enum TriValueType : int32_t { TRI_UNKNOWN = 0, TRI_NO = 1, TRI_YES = 2 };

    enum OperatingSystemType : int32_t {
        OS_UNKNOWN = 0,
        OS_WIN2000 = 3,
        OS_WINXP32 = 4,
        OS_WINXP64 = 5,
        OS_WINSERVER2003_32 = 6,
        OS_WINSERVER2003_64 = 7,
        OS_VISTA32 = 8,
        OS_VISTA64 = 9,
        OS_WIN7_32 = 10,
        OS_WIN7_64 = 11,
        OS_WINSERVER2008_32 = 12,
        OS_WINSERVER2008_64 = 13,
        OS_WIN8_32 = 14,
        OS_WIN8_64 = 15,
        OS_WINSERVER2012_32 = 16,
        OS_WINSERVER2012_64 = 17,
        OS_NEWER = 18,
        OS_OTHER = 19,
    };

    OperatingSystem();
    virtual ~OperatingSystem();
    OperatingSystem(const OperatingSystem&) = delete;
    OperatingSystem& operator=(const OperatingSystem&) = delete;

    // ---- version and platform
    static bool IsOsVersionGreaterThanOrEqual(uint32_t major, uint32_t minor);
    static bool IsOsVersionVistaOrLater() { return IsOsVersionGreaterThanOrEqual(6, 0); }
    static bool IsOsVersionWin7OrLater() { return IsOsVersionGreaterThanOrEqual(6, 1); }
    static bool IsOsVersionWin8OrLater() { return IsOsVersionGreaterThanOrEqual(6, 2); }
    static bool IsOsVersionXPSP3OrLater();
    static bool IsServerOS(bool answerWhenUnknown);
    static bool IsServerOsVersion() { return false; }
    // Whether the operating system (not the process) is 64-bit.
    static bool Is64BitProcess();
    static OperatingSystemType GetCurrentOS();
    CKString GetOSEnumAsString(OperatingSystemType type = OS_UNKNOWN) const;
    bool IsOSSupported(const CKString& list, bool listIsAllowList, OperatingSystemType type = OS_UNKNOWN) const;
    static CKString GetDisplayableOsVersion();
    static bool CSDVersionContainsString(const CKString& text);

    // ---- locale, display and browser
    bool UseEnglishPaperSizes();
    bool IsMetricCountry();
    bool IsHighContrastAccessibilityEnabled();
    bool IsUiThemeEnabled();
    uint16_t GetCodePage() const noexcept { return m_wCodePage; }
    uint16_t GetLanguagePage() const noexcept { return m_wLanguage; }
    bool GetInternetExplorerVersion(uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& subBuild);

    // ---- sessions, rights and windows
    static int32_t GetTerminalServicesClientProtocol();
    static bool IsTerminalServicesOrCitrixSession() { return GetTerminalServicesClientProtocol() != -1; }
    static bool IsRdpTerminalServicesConsoleSession() { return GetTerminalServicesClientProtocol() == 0; }
    static bool IsIcaCitrixSession() { return GetTerminalServicesClientProtocol() == 1; }
    static bool IsRdpTerminalServicesSession() { return GetTerminalServicesClientProtocol() == 2; }
    static int32_t GetTerminalServicesSessionId();
    static bool IsThreadWithLowPermissions();
    static bool IsOkToWriteToHkcu();
    // Whether the process is a browser's protected-mode process. There is no
    // such browser on Linux: always false here.
    static bool IsIeProtectedModeProcess();
    static bool IsCitrixCpsvcProcess();
    // There are no windows on the stand-ins: answers false.
    static bool SetForegroundWindowAcrossProcesses(WindowHandle window, bool topMost);

    // ---- modules and version resources
    // Loads a module by its absolute path ("C:\..." or a Linux path) from a
    // folder that only the administrator can write: our own library folder
    // or the driver folder (and their subfolders). A bare name, a relative
    // path, or a file elsewhere (also through a link) is refused: null, or
    // ExceptionOperatingSystemFailure with throwOnFailure.
    //
    // Driver files keep their Windows names: when no file of a name ending
    // in ".dll" exists, "X.dll" is the Linux library "libX.so" in the same
    // folder (LinuxModuleFile).
    ModuleHandle LoadModule(const CKString& path) { return LoadModule(path, true); }
    ModuleHandle LoadModule(const CKString& path, bool throwOnFailure);
    // The file LoadModule opens for a Linux path: the path itself, or for a
    // missing "<folder>/X.dll" (any case of ".dll") "<folder>/libX.so".
    static std::string LinuxModuleFile(const std::string& file);
    // The same check and load, for callers that keep several modules: a new
    // reference (dlopen) the caller releases with dlclose, or null.
    static ModuleHandle LoadTrustedModule(const CKString& path);
    // The file a module name of the driver records stands for here:
    // "X.dll" is "libX.so" in the same folder; other names stay as they are.
    static CKString GetLinuxModuleFileName(const CKString& windowsName);
    void UnloadModule();
    void UnloadModule(ModuleHandle module);
    void ReleaseModule();
    ModuleHandle GetCurrentModule();
    // The module's file name (whole path, or the part after the last
    // backslash), Windows form; null names the process's executable.
    CKString GetNameOfModule(ModuleHandle module, bool wholePath) const;
    CKString GetNameOfModule(bool wholePath) const { return GetNameOfModule(m_hModule, wholePath); }
    CKString GetModulePath(ModuleHandle module) const;
    // The version block of the file, kept in the object; null when none.
    const std::vector<uint8_t>* GetFileVersionBlock(const CKString& path);
    bool GetFileVersion(const CKString& path, uint64_t& version);
    bool GetFileVersion(ModuleHandle module, uint64_t& version);
    bool GetFileVersion(uint64_t& version);
    // Language in the low 16 bits, code page in the high 16 bits;
    // ExceptionOperatingSystemFailure without a block or translation table.
    uint32_t GetFileLanguage(const CKString& path);
    uint32_t GetFileLanguage(ModuleHandle module);
    CKString GetDisplayableFileVersion(const CKString& path);
    CKString GetDisplayableFileVersion(ModuleHandle module);

    // ---- files and folders
    bool FileExists(const CKString& path) const;
    bool IsFileInUse(const CKString& path) const;
    static bool GetFileCreationTime(const CKString& path, FileTime* out);
    static bool GetFileModifiedTime(const CKString& path, FileTime* out);
    static bool GetFileSize(const CKString& path, uint64_t* out);
    static bool DeleteFileW(const CKString& path);
    void SetFileReadonlyHidden(const CKString& path, bool set);
    bool FileIsReadOnly(const CKString& path) const;
    static void MakeSurePathEndsWithBackslash(CKString& path);
    static void RemoveTrailingBackslashIfPresent(CKString& path);
    static bool CreateDirectoryW(const CKString& path);
    static bool DeleteDirectory(const CKString& folder, const CKString& pattern);
    static int32_t DeleteDirectoryRecursively(const CKString& folder, bool recurse);
    static bool DeleteDirectoryUsingShell(const CKString& path);
    static bool CopyFileOrDirectoryUsingShell(const CKString& from, const CKString& to);
    static bool CopyDirectoryUsingShell(const CKString& from, const CKString& to);
    // True when the folder is gone afterwards.
    static bool DeleteDirUsingSelfDeletingDll(const CKString& path);
    static CKString GetTempPathW();
    static CKString GetWindowsDirectoryW();
    static CKString GetSystemDirectoryW();
    static CKString GetCurrentDirectoryW();
    static CKString GetColorDirectoryPath();
    CKString GetTempFileNameW(const CKString& folder, const CKString& prefix, uint32_t unique) const;
    CKString GetTempFileNameW(const CKString& prefix, uint32_t unique) const;

    // ---- process-wide answers
    static OperatingSystemType m_eOS;
    static TriValueType m_b64bitOS;
    static bool m_bInProtectedModeProcess;
    static CKString m_csDLLPath;
    static StaticLibCriticalResource m_StaticLibCriticalResource;

    // For tests: forget the process-wide answers.
    static void ResetCachedAnswersForTests();

private:
    bool ReadVersionBlock(const CKString& path);

    uint16_t m_wBrowserVersion[4] = {0, 0, 0, 0};
    bool m_bBrowserVersionRead = false;
    bool m_bBrowserVersionComplete = false;
    TriValueType m_eEnglishPaperSizes = TRI_UNKNOWN;
    TriValueType m_eMetricCountry = TRI_UNKNOWN;
    TriValueType m_eHighContrast = TRI_UNKNOWN;
    TriValueType m_eUiTheme = TRI_UNKNOWN;
    ModuleHandle m_hModule = nullptr;
    uint32_t m_uModuleUseCount = 0;
    uint16_t m_wCodePage = 0;
    uint16_t m_wLanguage = 0;
    std::vector<uint8_t> m_VersionBlock;
    CKString m_csVersionBlockPath;  // the file the block belongs to
};
