#pragma once
// Files and paths: where the stand-ins keep their state, and the mapping of
// Windows paths onto the Linux file system.
//
// All state lives below the Kovra root: the environment variable KOVRA_ROOT,
// else $XDG_DATA_HOME/kovra, else ~/.local/share/kovra.
//
// Drive letters map to folders below the root: "C:\Windows\System32" is
// <root>/drive_c/Windows/System32. Z: is the Linux root itself, so that a
// Linux path handed in from outside ("/home/u/book.csv") has a Windows form
// ("Z:\home\u\book.csv") that maps back to it. Components are matched to
// existing entries without regard to case below the drive folders, as the
// platform's file system does; "." and ".." are resolved, and a ".." that
// would leave the drive's root is refused. Network (UNC) paths are refused.
//
// Known folders are Windows-form paths on drive C:, so every per-user and
// per-machine file of the system lands below the root:
//   Windows, System (System32), Fonts, SpoolDrivers (System32\spool\drivers),
//   ProgramFiles, ProgramFilesX86, CommonAppData (C:\ProgramData),
//   CommonDocuments (C:\Users\Public\Documents), and per user (the thread's
//   identity) Profile (C:\Users\<login>), Documents, Desktop,
//   AppData (AppData\Roaming), LocalAppData (AppData\Local),
//   Temp (AppData\Local\Temp).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Whether a character may not stand in a file or folder name: control
// characters and < > : " | ? * (separators are the caller's concern).
bool IsInvalidNameChar(char16_t c) noexcept;

// A name without the trailing dots and spaces that the platform drops from
// it; empty for a name of nothing else ("..", "." and " " among them).
std::u16string_view StripTrailingDotsAndSpaces(std::u16string_view name) noexcept;

// The Kovra root as an absolute Linux path without a trailing slash; read
// from the environment on every call.
std::string GetKovraRoot();

// Creates a folder and its missing parents (new folders get the given
// mode). True when the folder exists afterwards.
bool EnsureDirectory(const std::string& path, mode_t mode = 0700);

// A Windows path (drive-letter, root-relative "\x" on C:, or relative) to a
// Linux path. ERROR_SUCCESS, ERROR_INVALID_NAME (bad syntax or characters),
// ERROR_BAD_PATHNAME (a ".." above the root) or ERROR_BAD_NETPATH (UNC).
// '/' counts as a separator; the "\\?\" prefix is accepted. A relative path
// stays relative.
uint32_t MapWindowsPath(std::u16string_view windowsPath, std::string& linuxPath);

// An absolute Linux path to its Windows form (a drive below the root, or
// Z:). ERROR_INVALID_NAME for a relative path or a name that a Windows path
// can't hold; ERROR_BAD_PATHNAME for a ".." above "/".
uint32_t MapLinuxPath(std::string_view linuxPath, std::u16string& windowsPath);

enum class KnownFolder {
    Windows,
    System,
    Fonts,
    SpoolDrivers,
    ProgramFiles,
    ProgramFilesX86,
    CommonAppData,
    CommonDocuments,
    Profile,
    Documents,
    Desktop,
    AppData,
    LocalAppData,
    Temp,
};

// The folder's Windows-form path without a trailing backslash; with create,
// the mapped Linux folder is made too (per-user folders readable by their
// owner only).
std::u16string GetKnownFolderPath(KnownFolder folder, bool create = false);

// Shell folder numbers (CSIDL) as the callers pass them.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
inline constexpr int CSIDL_PERSONAL = 0x05;
inline constexpr int CSIDL_FONTS = 0x14;
inline constexpr int CSIDL_APPDATA = 0x1A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x23;
inline constexpr int CSIDL_WINDOWS = 0x24;
inline constexpr int CSIDL_SYSTEM = 0x25;
inline constexpr int CSIDL_PROGRAM_FILES = 0x26;
inline constexpr int CSIDL_PROFILE = 0x28;
inline constexpr int CSIDL_SYSTEMX86 = 0x29;
inline constexpr int CSIDL_PROGRAM_FILESX86 = 0x2A;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x2E;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The folder of a shell folder number (CSIDL_FLAG_CREATE may be or'ed in);
// ERROR_SUCCESS, or ERROR_INVALID_PARAMETER for a number without a folder.
uint32_t GetShellFolderPath(int csidl, std::u16string& windowsPath);

// The temporary folder with its trailing backslash; the folder is created.
std::u16string GetTempPath();

}  // namespace plat
