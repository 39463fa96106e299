#pragma once
// File services on Windows-form paths (mapped by platform/paths/Paths.h).
//
// Attributes. A folder is FILE_ATTRIBUTE_DIRECTORY; a symbolic link is
// FILE_ATTRIBUTE_REPARSE_POINT (with DIRECTORY when it points at a folder)
// and is never followed by these calls: attributes, deletes, enumerations,
// copies and tree deletions act on the link itself. A file without its
// owner's write permission is FILE_ATTRIBUTE_READONLY; setting or clearing
// READONLY clears or restores the write permission (owner only when it is
// restored). HIDDEN and SYSTEM are kept in the extended attribute
// "user.kovra.attributes"; a file system without extended attributes
// answers ERROR_NOT_SUPPORTED to setting them. Entries without another
// attribute are FILE_ATTRIBUTE_NORMAL.
//
// Enumeration (FindFiles) lists a folder's entries whose names match a
// pattern the way the platform matches them: '*' any run, '?' one
// character, without regard to case; "*" and "*.*" match every name, and a
// pattern ending in ".*" also matches the name without an extension. When
// they match, "." and ".." come first, as on the platform; the rest follow
// in name order.
//
// Times are FILETIME values: 100 ns units since 1601-01-01 UTC.
//
// Error codes are the platform's (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS, ERROR_DIR_NOT_EMPTY, ...).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinError.h"

namespace plat {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// A time as a FILETIME value; a time before 1970 gives 0.
uint64_t ToFileTime(const timespec& time);
// The current time as a FILETIME value.
uint64_t FileTimeNow();

// Maps a path; relative paths stay relative to the process's current folder.
uint32_t MapPathForFiles(std::u16string_view windowsPath, std::string& linuxPath);

uint32_t GetFileAttributes(std::u16string_view path, uint32_t& attributes);
// Only READONLY, HIDDEN and SYSTEM are changed (NORMAL clears them).
uint32_t SetFileAttributes(std::u16string_view path, uint32_t attributes);

struct FileInformation {
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
};
uint32_t GetFileInformation(std::u16string_view path, FileInformation& out);

// One folder; ERROR_ALREADY_EXISTS when anything exists at the path,
// ERROR_PATH_NOT_FOUND when the parent is missing. New folders get mode
// 0777 less the process's umask.
uint32_t CreateDirectory(std::u16string_view path);
// An empty folder; ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a link or a file.
uint32_t RemoveDirectory(std::u16string_view path);
// A file or link; ERROR_ACCESS_DENIED for a folder or a read-only file.
uint32_t DeleteFile(std::u16string_view path);

// Writes `size` bytes to an open descriptor, again after a short or
// interrupted write; answers how many were written (`size` when all were).
size_t WriteToDescriptor(int fd, const void* data, size_t size);

struct FindData {
    std::u16string name;
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t creationTime = 0;
    uint64_t lastWriteTime = 0;
};
// pattern: a folder and a name pattern ("C:\x\*.*"). ERROR_PATH_NOT_FOUND
// when the folder is missing, ERROR_FILE_NOT_FOUND when nothing matches.
uint32_t FindFiles(std::u16string_view pattern, std::vector<FindData>& out);
bool MatchFileNamePattern(std::u16string_view pattern, std::u16string_view name);

// Deletes a folder with everything below it, never following a link (a
// link inside is removed itself; a link given as the folder is refused with
// ERROR_DIRECTORY). With requireKnownRoot the folder must lie strictly below
// one of the known roots (KnownFolderRoots) and be none of them itself,
// else ERROR_ACCESS_DENIED and nothing is touched.
uint32_t DeleteDirectoryTree(std::u16string_view path, bool requireKnownRoot);
// The folders below which DeleteDirectoryTree works with requireKnownRoot:
// the temporary folder, the per-user and common application-data folders,
// the documents folders, the program folders and the spooler's driver
// folder, as Linux paths with links resolved.
std::vector<std::string> KnownFolderRoots();
// True when the path lies strictly below one of the known roots (the
// folder's parent is resolved; the last component is not followed).
bool IsBelowKnownRoot(std::u16string_view path);

// Copies a file or a folder tree (links and special files are skipped).
// When `to` is an existing folder the source is copied into it under its own
// name, else it is copied as `to`. A pattern source ("x\*.*") copies every
// match into the folder `to`, which is created.
uint32_t CopyFileOrTree(std::u16string_view from, std::u16string_view to);
// Copies one regular file to a new file (CopyFileW failing when the target
// exists): the target is created with O_EXCL | O_NOFOLLOW, so neither an
// existing file nor a link there is ever written; ERROR_FILE_EXISTS then.
// A failed copy removes the file it made.
uint32_t CopyFileExclusive(std::u16string_view from, std::u16string_view to);

// The platform's temporary name "<folder>\<prefix (3 chars)><hex>.tmp":
// with unique 0 a new empty file of a free name is created (mode 0600);
// otherwise the name is made from unique and nothing is created.
uint32_t GetTempFileName(std::u16string_view folder, std::u16string_view prefix, uint32_t unique,
                         std::u16string& out);

// The process's current folder in Windows form.
uint32_t GetCurrentDirectory(std::u16string& out);

// True when the file can't be opened for reading and writing, or another
// process holds a lock on it (a missing file counts as in use).
bool IsFileInUse(std::u16string_view path);

}  // namespace plat
