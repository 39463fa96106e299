/*
 * Gives Windows-style file operations on Linux files: each call maps its path with
 * MapPathForFiles, does the work with POSIX calls and turns errno into a Windows error code
 * through ErrnoToError. Attributes come from the mode bits, the file type and an extended
 * attribute, and AttributesOf combines them for both single files and listings. Links are treated
 * as entries of their own: deleting removes the link, copying a tree passes over it, and neither
 * goes into its target. Tree deletion first resolves the parent folder, can insist on a place
 * below a known folder, and then works relative to open descriptors. Apart from the counter for
 * temporary names, the code keeps no state between calls.
 */
#include "platform/os/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/paths/Paths.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"

namespace plat {

namespace {

constexpr char kAttributesXattr[] = "user.kovra.attributes";
// Just these two bits are stored in the extended attribute; read-only and directory come from the
// file's mode.
constexpr uint32_t kXattrBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// Bounds the recursion of both tree deletion and tree copying, and with it the stack and the
// descriptors that deletion holds open, one for each level.
constexpr int kMaxTreeDepth = 512;

// parentMissing matters for ENOENT alone, where Windows tells a missing file from a missing folder
// on the way to it. Codes without a case of their own read as access denied.
uint32_t ErrnoToError(int error, bool parentMissing = false) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
        return ERROR_BUSY;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    // Opening a link with O_NOFOLLOW fails with ELOOP, so a link met where a real file or folder
    // is needed arrives here.
    case ELOOP:
        return ERROR_DIRECTORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

uint64_t CreationTimeOf(const char* path, const struct stat& st) {
#ifdef STATX_BTIME
    struct statx sx {};
    // The kernel leaves STATX_BTIME out of the returned mask when the file system keeps no birth
    // time, so success of the call alone isn't enough. The fallback is the time of the last status
    // change.
    if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        timespec ts{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
        return ToFileTime(ts);
    }
#else
    (void)path;
#endif
    return ToFileTime(st.st_ctim);
}

uint32_t XattrBits(const std::string& path) {
    char value[16] = {};
    const ssize_t n = lgetxattr(path.c_str(), kAttributesXattr, value, sizeof(value) - 1);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const unsigned long bits = std::strtoul(value, &end, 10);
    // The mask drops any other bit the stored text may hold, so an attribute written by something
    // else can't add, say, the directory bit.
    return static_cast<uint32_t>(bits) & kXattrBits;
}

uint32_t AttributesOf(const std::string& linuxPath, const struct stat& st) {
    uint32_t attributes = 0;
    // A link reports just that it is one and whether it leads to a folder. A dangling link, whose
    // target can't be read, shows as a plain reparse point.
    if (S_ISLNK(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct stat target {};
        if (stat(linuxPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
        return attributes;
    }
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    attributes |= XattrBits(linuxPath);
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is set when nothing else applies.
    if (!attributes)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return attributes;
}

bool ParentExists(const std::string& linuxPath) {
    const size_t slash = linuxPath.find_last_of('/');
    // A bare name lies in the current folder, which is taken to exist.
    if (slash == std::string::npos)
        return true;
    const std::string parent = slash == 0 ? "/" : linuxPath.substr(0, slash);
    struct stat st {};
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps a path and reads what is there, without following a final link.
uint32_t MapAndStat(std::u16string_view path, std::string& linuxPath, struct stat& st) {
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e;
    if (lstat(linuxPath.c_str(), &st) != 0)
        return ErrnoToError(errno, !ParentExists(linuxPath));
    return ERROR_SUCCESS;
}

// Matches with * and ?, without regard to case, by remembering just the last star. On a mismatch
// that star takes one more character and matching resumes after it. For "a*c" and "abcc" the star
// first takes nothing, then "b"; "c" then matches too early with one character left, so the star
// takes "bc" and the last "c" fits.
bool GlobMatch(std::u16string_view p, std::u16string_view n) {
    size_t pi = 0, ni = 0, starP = std::u16string_view::npos, starN = 0;
    while (ni < n.size()) {
        // A star in the pattern is kept out of this branch, so it stays a wildcard even when the
        // name itself contains a star.
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && FoldCase(p[pi]) == FoldCase(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u16string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "ab*" accepts "ab".
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// Splits "folder\mask" into the folder's Linux path and the mask.
uint32_t SplitPattern(std::u16string_view pattern, std::string& folder, std::u16string& mask) {
    const size_t sep = pattern.find_last_of(u"\\/");
    // The folder part keeps its separator so that a drive's root can be recognised below.
    std::u16string_view folderPart = sep == std::u16string_view::npos ? std::u16string_view() : pattern.substr(0, sep + 1);
    mask.assign(sep == std::u16string_view::npos ? pattern : pattern.substr(sep + 1));
    // A pattern that ends in a separator names no entry, and FindFiles passes this code on
    // unchanged.
    if (mask.empty())
        return ERROR_FILE_NOT_FOUND;
    if (folderPart.empty()) {
        folder = ".";
        return ERROR_SUCCESS;
    }
    // "C:\" stays the drive's root; other folders lose their separator.
    std::u16string folderText(folderPart);
    // "C:\" without its separator would be "C:", which is not the root, and a single "\" would
    // become empty. "C:\a\" becomes "C:\a".
    if (folderText.size() > 1 && !(folderText.size() == 3 && folderText[1] == u':'))
        folderText.pop_back();
    return MapPathForFiles(folderText, folder);
}

// For the current folder the bare name is enough, and a root that ends in a slash gets no second
// one.
std::string JoinLinux(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".")
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Removes the entries of the open folder dirFd (and the folders below it),
// never following links. The caller removes the folder itself.
uint32_t ClearFolderAt(int dirFd, int depth) {
    if (depth > kMaxTreeDepth)
        return ERROR_FILENAME_EXCED_RANGE;
    // closedir closes the descriptor it was given, while dirFd is still needed for the removals
    // and belongs to the caller. Hence the duplicate.
    const int listFd = dup(dirFd);
    if (listFd < 0)
        return ErrnoToError(errno);
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        const int error = errno;
        close(listFd);
        return ErrnoToError(error);
    }
    // The names are collected first, because removing entries while readdir is still running
    // leaves open which ones it will return.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    uint32_t result = ERROR_SUCCESS;
    for (const std::string& name : names) {
        struct stat st {};
        // An entry that can't be examined, for instance because it has gone meanwhile, is passed
        // over. If it is still there, removing the folder itself fails later.
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes this fail if the folder was replaced by a link after it was
            // examined.
            const int childFd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                result = ErrnoToError(errno);
                continue;
            }
            const uint32_t inner = ClearFolderAt(childFd, depth + 1);
            close(childFd);
            // A subfolder is removed only after it was emptied without error. A failure doesn't
            // stop the loop: the other entries are still removed and the last error is answered.
            if (inner != ERROR_SUCCESS)
                result = inner;
            else if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                result = ErrnoToError(errno);
        } else if (unlinkat(dirFd, name.c_str(), 0) != 0) {
            result = ErrnoToError(errno);
        }
    }
    return result;
}

// Resolves links in the parent but leaves the last component alone, so a path that names a link
// yields the link and not its target. With /data/link leading to /srv, "/data/link/x" becomes
// "/srv/x", while "/data/link" stays as it is. Empty means that the parent can't be resolved or
// that the path has no usable last name.
std::string ResolvedParentPlusName(const std::string& linuxPath) {
    std::string absolute = linuxPath;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof(cwd)))
            return {};
        absolute = std::string(cwd) + "/" + absolute;
    }
    // A trailing slash would leave an empty name and would also make the system follow a final
    // link.
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    const size_t slash = absolute.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : absolute.substr(0, slash);
    const std::string name = absolute.substr(slash + 1);
    // "." and ".." name a folder other than a child of the parent, so the result would not be in
    // resolved form. The root "/" ends here too, with an empty name.
    if (name.empty() || name == "." || name == "..")
        return {};
    char resolved[PATH_MAX];
    if (!realpath(parent.c_str(), resolved))
        return {};
    std::string out = resolved;
    if (out.back() != '/')
        out.push_back('/');
    return out + name;
}

bool IsStrictlyBelow(const std::string& path, const std::string& root) {
    if (root.empty() || path.size() <= root.size() + 1)
        return false;
    if (path.compare(0, root.size(), root) != 0)
        return false;
    // The character after the prefix must be a separator: "/tmpx/a" begins with "/tmp" but is not
    // below it.
    return root == "/" || path[root.size()] == '/';
}

// IsBelowKnownRoot for a path as ResolvedParentPlusName gives it.
bool IsResolvedBelowKnownRoot(const std::string& resolved) {
    if (resolved.empty())
        return false;
    bool below = false;
    // All roots are visited even after a match, because one root may lie below another; a path
    // equal to the inner one must still be refused.
    for (const std::string& root : KnownFolderRoots()) {
        if (resolved == root)
            return false;  // a known root itself is never deleted
        below = below || IsStrictlyBelow(resolved, root);
    }
    return below;
}

// Copies the bytes of one file. With exclusive set the target must not exist; otherwise an
// existing one is emptied and overwritten, and keeps its own mode. Neither end may be a link.
uint32_t CopyFileContents(const std::string& from, const std::string& to, mode_t mode, bool exclusive = false) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return ErrnoToError(errno);
    // The mode counts just for a newly made file and is still reduced by the process's umask.
    // Masking with 0777 drops the set-user-ID, set-group-ID and sticky bits.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC) | O_NOFOLLOW | O_CLOEXEC,
                         mode & 0777);
    if (out < 0) {
        const int error = errno;
        close(in);
        return ErrnoToError(error);
    }
    uint32_t result = ERROR_SUCCESS;
    char buffer[65536];
    while (true) {
        const ssize_t n = read(in, buffer, sizeof(buffer));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = ERROR_READ_FAULT;
            break;
        }
        ssize_t done = 0;
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        while (done < n) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                result = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
                break;
            }
            done += w;
        }
        if (result != ERROR_SUCCESS)
            break;
    }
    close(in);
    // Some file systems report a failed write only at close, so its result counts as well. An
    // earlier error is kept.
    if (close(out) != 0 && result == ERROR_SUCCESS)
        result = ERROR_WRITE_FAULT;
    if (exclusive && result != ERROR_SUCCESS)
        unlink(to.c_str());  // the file this copy made, never one that existed
    return result;
}

// Copies a file or a folder with everything below it, merging into folders that already exist.
// After a failed entry the others are still copied, and the last error is answered.
uint32_t CopyTreeLinux(const std::string& from, const std::string& to, int depth) {
    if (depth > kMaxTreeDepth)
        return ERROR_FILENAME_EXCED_RANGE;
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0)
        return ErrnoToError(errno);
    if (S_ISREG(st.st_mode))
        return CopyFileContents(from, to, st.st_mode);
    if (!S_ISDIR(st.st_mode))
        return ERROR_SUCCESS;  // links and special files are not copied
    if (mkdir(to.c_str(), 0777) != 0 && errno != EEXIST)
        return ErrnoToError(errno);
    struct stat made {};
    // EEXIST is also reported when a file or a link holds the name, so the target is checked to be
    // a real folder before anything is put below it.
    if (lstat(to.c_str(), &made) != 0 || !S_ISDIR(made.st_mode))
        return ERROR_DIRECTORY;
    DIR* dir = opendir(from.c_str());
    if (!dir)
        return ErrnoToError(errno);
    // The listing is closed before the recursion, so the depth of the tree doesn't add up open
    // descriptors.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    uint32_t result = ERROR_SUCCESS;
    for (const std::string& name : names) {
        const uint32_t r = CopyTreeLinux(from + "/" + name, to + "/" + name, depth + 1);
        if (r != ERROR_SUCCESS)
            result = r;
    }
    return result;
}

// "X:\name" (one component below a drive's root, a trailing separator allowed).
bool IsDirectlyBelowDriveRoot(std::u16string_view path) {
    // Four characters are the least for a name below a root, as in "D:\a". CreateDirectory relies
    // on this when it takes the first three as the drive's root.
    if (path.size() < 4 || path[1] != u':' || (path[2] != u'\\' && path[2] != u'/'))
        return false;
    std::u16string_view rest = path.substr(3);
    while (!rest.empty() && (rest.back() == u'\\' || rest.back() == u'/'))
        rest.remove_suffix(1);
    return !rest.empty() && rest.find_first_of(u"\\/") == std::u16string_view::npos;
}

std::string BaseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

// File times count 100-nanosecond steps from 1601. One second and 500 nanoseconds after 1970 gives
// 10000000 + 5 + 116444736000000000 = 116444736010000005. Times before 1970 become 0.
uint64_t ToFileTime(const timespec& time) {
    constexpr uint64_t kEpochDifference = 116444736000000000ull;  // 1601-01-01 to 1970-01-01
    if (time.tv_sec < 0)
        return 0;
    return static_cast<uint64_t>(time.tv_sec) * 10000000ull + static_cast<uint64_t>(time.tv_nsec) / 100 +
           kEpochDifference;
}

uint64_t FileTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToFileTime(now);
}

// An empty path is refused here, before the mapping, so the callers share one answer for it.
uint32_t MapPathForFiles(std::u16string_view windowsPath, std::string& linuxPath) {
    if (windowsPath.empty())
        return ERROR_PATH_NOT_FOUND;
    return MapWindowsPath(windowsPath, linuxPath);
}

uint32_t GetFileAttributes(std::u16string_view path, uint32_t& attributes) {
    // Set before anything can fail, so a caller that looks just at the value sees the failure too.
    attributes = INVALID_FILE_ATTRIBUTES;
    std::string linuxPath;
    struct stat st {};
    // A name that cannot be mapped (a bad path name) reads as a path not found.
    if (const uint32_t e = MapAndStat(path, linuxPath, st); e != ERROR_SUCCESS)
        return e == ERROR_BAD_PATHNAME ? ERROR_PATH_NOT_FOUND : e;
    attributes = AttributesOf(linuxPath, st);
    return ERROR_SUCCESS;
}

uint32_t SetFileAttributes(std::u16string_view path, uint32_t attributes) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = MapAndStat(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    // chmod follows links and would change the target instead of the link.
    if (S_ISLNK(st.st_mode))
        return ERROR_ACCESS_DENIED;
    // Folders keep their mode: the read-only attribute is neither stored for them here nor
    // reported by AttributesOf.
    if (!S_ISDIR(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
        else if (!(mode & S_IWUSR))
            mode |= S_IWUSR;
        if (mode != (st.st_mode & 07777) && chmod(linuxPath.c_str(), mode) != 0)
            return ErrnoToError(errno);
    }
    const uint32_t bits = attributes & kXattrBits;
    if (bits) {
        const std::string text = std::to_string(bits);
        if (lsetxattr(linuxPath.c_str(), kAttributesXattr, text.data(), text.size(), 0) != 0)
            return errno == ENOTSUP || errno == EOPNOTSUPP ? ERROR_NOT_SUPPORTED : ErrnoToError(errno);
    } else if (lremovexattr(linuxPath.c_str(), kAttributesXattr) != 0 && errno != ENODATA && errno != ENOTSUP &&
               errno != EOPNOTSUPP) {
        return ErrnoToError(errno);
    }
    return ERROR_SUCCESS;
}

uint32_t GetFileInformation(std::u16string_view path, FileInformation& out) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = MapAndStat(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    out.attributes = AttributesOf(linuxPath, st);
    // Folders, links and special files report size 0, not the size Linux gives for them.
    out.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    out.creationTime = CreationTimeOf(linuxPath.c_str(), st);
    out.lastAccessTime = ToFileTime(st.st_atim);
    out.lastWriteTime = ToFileTime(st.st_mtim);
    return ERROR_SUCCESS;
}

uint32_t CreateDirectory(std::u16string_view path) {
    std::string linuxPath;
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e;
    if (mkdir(linuxPath.c_str(), 0777) == 0)
        return ERROR_SUCCESS;
    int error = errno;
    // The first attempt failed because a parent is missing. For "D:\data" that parent can only be
    // the drive's own folder, so it is made and the call repeated once; deeper paths get the
    // error.
    if (error == ENOENT && IsDirectlyBelowDriveRoot(path)) {
        // A drive's root always exists on the platform: make its folder.
        std::string driveRoot;
        if (MapWindowsPath(path.substr(0, 3), driveRoot) == ERROR_SUCCESS && EnsureDirectory(driveRoot, 0755)) {
            if (mkdir(linuxPath.c_str(), 0777) == 0)
                return ERROR_SUCCESS;
            error = errno;
        }
    }
    if (error == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    return ErrnoToError(error);
}

uint32_t RemoveDirectory(std::u16string_view path) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = MapAndStat(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    if (!S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    // POSIX lets rmdir report a folder that isn't empty as either EEXIST or ENOTEMPTY. Without the
    // change, EEXIST would read as "already exists".
    if (rmdir(linuxPath.c_str()) != 0)
        return ErrnoToError(errno == EEXIST ? ENOTEMPTY : errno);
    return ERROR_SUCCESS;
}

// Answers the number of bytes written; less than size means that an error or a write of nothing
// stopped it. Interrupted calls are repeated, and the descriptor stays open.
size_t WriteToDescriptor(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

uint32_t DeleteFile(std::u16string_view path) {
    std::string linuxPath;
    struct stat st {};
    if (const uint32_t e = MapAndStat(path, linuxPath, st); e != ERROR_SUCCESS)
        return e;
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    // On Linux, unlink asks for write permission on the folder and not on the file, so without
    // this check a read-only file would be deleted.
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return ERROR_ACCESS_DENIED;
    if (unlink(linuxPath.c_str()) != 0)
        return ErrnoToError(errno);
    return ERROR_SUCCESS;
}

bool MatchFileNamePattern(std::u16string_view pattern, std::u16string_view name) {
    // "*.*" stands for every name, including those without a dot, which GlobMatch alone would turn
    // down.
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    if (GlobMatch(pattern, name))
        return true;
    // A final ".*" also accepts a name with no extension: "read*.*" matches "readme" by way of
    // "read*". Names that contain a dot have had their only chance above.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
        name.find(u'.') == std::u16string_view::npos)
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

uint32_t FindFiles(std::u16string_view pattern, std::vector<FindData>& out) {
    out.clear();
    std::string folder;
    std::u16string mask;
    if (const uint32_t e = SplitPattern(pattern, folder, mask); e != ERROR_SUCCESS)
        return e == ERROR_FILE_NOT_FOUND ? e : ERROR_PATH_NOT_FOUND;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToError(error);
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    // readdir returns entries in no fixed order. Sorting puts "." and ".." first and the rest by
    // their bytes, so the same folder gives the same list each time.
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a < b;
    });
    for (const std::string& name : names) {
        const std::u16string wide = Utf8ToUtf16(name);
        if (!MatchFileNamePattern(mask, wide))
            continue;
        const std::string full = JoinLinux(folder, name);
        struct stat st {};
        // An entry that vanished since the listing is left out instead of failing the whole
        // search.
        if (lstat(full.c_str(), &st) != 0)
            continue;
        FindData data;
        data.name = wide;
        data.attributes = AttributesOf(full, st);
        data.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        data.creationTime = CreationTimeOf(full.c_str(), st);
        data.lastWriteTime = ToFileTime(st.st_mtim);
        out.push_back(std::move(data));
    }
    // An empty list is an error, so a successful search has at least one entry. For the mask "*"
    // the entries "." and ".." count too.
    return out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// The roots are resolved so that they can be compared with the output of ResolvedParentPlusName. A
// known folder that can't be mapped or doesn't exist yet is left out, and nothing counts as lying
// below it.
std::vector<std::string> KnownFolderRoots() {
    std::vector<std::string> roots;
    for (KnownFolder folder : {KnownFolder::Temp, KnownFolder::LocalAppData, KnownFolder::AppData,
                               KnownFolder::CommonAppData, KnownFolder::Documents, KnownFolder::CommonDocuments,
                               KnownFolder::ProgramFiles, KnownFolder::ProgramFilesX86, KnownFolder::SpoolDrivers}) {
        std::string linuxPath;
        if (MapWindowsPath(GetKnownFolderPath(folder), linuxPath) != ERROR_SUCCESS)
            continue;
        char resolved[PATH_MAX];
        if (realpath(linuxPath.c_str(), resolved))
            roots.emplace_back(resolved);
    }
    return roots;
}

bool IsBelowKnownRoot(std::u16string_view path) {
    std::string linuxPath;
    if (MapPathForFiles(path, linuxPath) != ERROR_SUCCESS)
        return false;
    return IsResolvedBelowKnownRoot(ResolvedParentPlusName(linuxPath));
}

// Deletes a folder and everything in it. With requireKnownRoot the folder must lie strictly below
// one of KnownFolderRoots. After a partial failure the folder remains with what couldn't be
// removed.
uint32_t DeleteDirectoryTree(std::u16string_view path, bool requireKnownRoot) {
    std::string linuxPath;
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e;
    const std::string resolved = ResolvedParentPlusName(linuxPath);
    if (resolved.empty())
        return ERROR_PATH_NOT_FOUND;
    // The check uses the same resolved path that is opened below, so ".." or links in the parent
    // part can't make it judge another place than the one deleted.
    if (requireKnownRoot && !IsResolvedBelowKnownRoot(resolved))
        return ERROR_ACCESS_DENIED;
    const size_t slash = resolved.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : resolved.substr(0, slash);
    const std::string name = resolved.substr(slash + 1);
    // From here on the folder is reached by its name below this descriptor, so renaming a folder
    // higher up in between doesn't lead the removal elsewhere.
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return ErrnoToError(errno, true);
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        close(parentFd);
        return ErrnoToError(error);
    }
    // A link to a folder is refused as well, since the entry was examined without following it.
    if (!S_ISDIR(st.st_mode)) {
        close(parentFd);
        return ERROR_DIRECTORY;
    }
    const int dirFd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        const int error = errno;
        close(parentFd);
        return ErrnoToError(error);
    }
    uint32_t result = ClearFolderAt(dirFd, 0);
    close(dirFd);
    if (result == ERROR_SUCCESS && unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
        result = ErrnoToError(errno);
    close(parentFd);
    return result;
}

// With a wildcard in the last component, the matches go into the target folder, which is made when
// missing. Without one, a single file or tree is copied, either to the target name or into the
// target if that is already a folder.
uint32_t CopyFileOrTree(std::u16string_view from, std::u16string_view to) {
    std::string toLinux;
    if (const uint32_t e = MapPathForFiles(to, toLinux); e != ERROR_SUCCESS)
        return e;
    const size_t sep = from.find_last_of(u"\\/");
    const std::u16string_view last = sep == std::u16string_view::npos ? from : from.substr(sep + 1);
    if (last.find_first_of(u"*?") != std::u16string_view::npos) {
        std::vector<FindData> matches;
        const uint32_t found = FindFiles(from, matches);
        if (found != ERROR_SUCCESS)
            return found;
        std::string folder;
        std::u16string mask;
        // The result needs no check: FindFiles has just split the same pattern successfully.
        SplitPattern(from, folder, mask);
        if (mkdir(toLinux.c_str(), 0777) != 0 && errno != EEXIST)
            return ErrnoToError(errno, true);
        uint32_t result = ERROR_SUCCESS;
        for (const FindData& match : matches) {
            // The mask "*" also matches these two; copying ".." would pull in the parent folder's
            // whole content.
            if (match.name == u"." || match.name == u"..")
                continue;
            const std::string name = Utf16ToUtf8(match.name);
            const uint32_t r = CopyTreeLinux(JoinLinux(folder, name), JoinLinux(toLinux, name), 0);
            if (r != ERROR_SUCCESS)
                result = r;
        }
        return result;
    }
    std::string fromLinux;
    struct stat st {};
    if (const uint32_t e = MapAndStat(from, fromLinux, st); e != ERROR_SUCCESS)
        return e;
    struct stat target {};
    std::string destination = toLinux;
    // Copying "a" to an existing folder "b" gives "b/a"; if "b" doesn't exist, the copy itself
    // becomes "b". lstat means that a link to a folder doesn't count as one.
    if (lstat(toLinux.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        destination = JoinLinux(toLinux, BaseName(fromLinux));
    return CopyTreeLinux(fromLinux, destination, 0);
}

// Makes a name from the folder, up to three characters of the prefix, a hexadecimal number and
// ".tmp". A nonzero unique just builds the name: nothing is created and the folder isn't checked.
// With 0 a free number is searched for, and the empty file is left in place to reserve the name.
uint32_t GetTempFileName(std::u16string_view folder, std::u16string_view prefix, uint32_t unique,
                         std::u16string& out) {
    out.clear();
    std::u16string base(folder);
    if (!base.empty() && base.back() != u'\\')
        base.push_back(u'\\');
    const std::u16string pre(prefix.substr(0, std::min<size_t>(prefix.size(), 3)));
    auto nameFor = [&](uint32_t number) {
        char hex[16];
        // Just the low 16 bits are used: 0x12345 gives "2345".
        std::snprintf(hex, sizeof(hex), "%X", number & 0xFFFF);
        std::u16string name = base + pre;
        for (const char* p = hex; *p; ++p)
            name.push_back(static_cast<char16_t>(*p));
        name += u".tmp";
        return name;
    };
    if (unique != 0) {
        out = nameFor(unique);
        return ERROR_SUCCESS;
    }
    std::string folderLinux;
    if (const uint32_t e = MapPathForFiles(folder, folderLinux); e != ERROR_SUCCESS)
        return e;
    struct stat st {};
    if (stat(folderLinux.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    // Shared by all threads of the process, so simultaneous calls try different numbers. Time and
    // process id make processes likely to begin at different points.
    static std::atomic<uint32_t> counter{static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ static_cast<uint32_t>(getpid()))};
    for (uint32_t attempt = 0; attempt < 0x10000; ++attempt) {
        uint32_t number = counter.fetch_add(1) & 0xFFFF;
        // 0 is passed over because a caller who gives it as unique asks for a free number.
        if (number == 0)
            continue;
        const std::u16string candidate = nameFor(number);
        std::string linuxPath;
        if (MapPathForFiles(candidate, linuxPath) != ERROR_SUCCESS)
            return ERROR_INVALID_NAME;
        // O_EXCL tests and creates in one step, so two callers can't both get the same name.
        // EEXIST moves on to the next number; any other error ends the search.
        const int fd = open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            out = candidate;
            return ERROR_SUCCESS;
        }
        if (errno != EEXIST)
            return ErrnoToError(errno);
    }
    return ERROR_FILE_EXISTS;
}

uint32_t CopyFileExclusive(std::u16string_view from, std::u16string_view to) {
    std::string source, target;
    if (const uint32_t e = MapPathForFiles(from, source); e != ERROR_SUCCESS)
        return e;
    if (const uint32_t e = MapPathForFiles(to, target); e != ERROR_SUCCESS)
        return e;
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0)
        return ErrnoToError(errno);
    if (!S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    // Gives the usual answer early. A target that appears after this check is still caught by the
    // exclusive open, whose ERROR_ALREADY_EXISTS is turned into the same code below.
    if (lstat(target.c_str(), &st) == 0)
        return ERROR_FILE_EXISTS;
    const uint32_t e = CopyFileContents(source, target, st.st_mode, true);
    return e == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : e;
}

uint32_t GetCurrentDirectory(std::u16string& out) {
    out.clear();
    std::vector<char> buffer(PATH_MAX);
    if (!getcwd(buffer.data(), buffer.size()))
        return ErrnoToError(errno);
    return MapLinuxPath(buffer.data(), out);
}

// Tries to take an exclusive lock without waiting. A file that can't be opened for reading and
// writing, because it is missing, read-only or a link, also counts as in use.
bool IsFileInUse(std::u16string_view path) {
    std::string linuxPath;
    if (MapPathForFiles(path, linuxPath) != ERROR_SUCCESS)
        return true;
    const int fd = open(linuxPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    // flock conflicts just with other flock locks, so a program that merely has the file open
    // isn't noticed. A lock gained here ends with the close below.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
}

}  // namespace plat
