#include "toolbox/env/ProductDataSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/win/Identity.h"
#include "toolbox/core/FileDescriptorIo.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/SimpleFile.h"

namespace ProductDataSystem {

namespace {

constexpr int kMaxTreeDepth = 64;

CKString FromU16(const std::u16string& s) { return CKString(std::u16string_view(s)); }

using FileDescriptorIo::OwnedFd;

bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Removes the entry name of dirfd with everything below it, never following
// a link. 1 removed (or absent), 0 failed, -1 contents removed but the
// folder itself not.
int RemoveEntryAt(int dirfd, const char* name, int depth) {
    struct stat st;
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 1 : 0;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirfd, name, 0) == 0 || errno == ENOENT ? 1 : 0;
    if (depth > kMaxTreeDepth) return 0;
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    bool allGone = true;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        if (!IsDotName(e->d_name)) names.emplace_back(e->d_name);
    for (const std::string& child : names)
        if (RemoveEntryAt(::dirfd(dir), child.c_str(), depth + 1) != 1) allGone = false;
    ::closedir(dir);
    if (::unlinkat(dirfd, name, AT_REMOVEDIR) == 0) return allGone ? 1 : -1;
    return allGone ? -1 : 0;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::string();
    return buffer;
}

bool IsBelow(const std::string& path, const std::string& root) {
    if (root.empty() || path.empty()) return false;
    if (root == "/") return path.size() > 1;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// Makes a real folder (never through a link) below an existing one.
bool EnsureRealFolder(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFileReplacing(const std::string& from, const std::string& to, uint64_t& bytesLeft) {
    OwnedFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0) return false;
    struct stat st;
    if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<uint64_t>(st.st_size) > bytesLeft) return false;
    std::string tmp = ParentOf(to) + "/.kvrcopy-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    OwnedFd out(::mkstemp(name.data()));
    if (out.Get() < 0) return false;
    bool ok = true;
    char buffer[65536];
    uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        copied += static_cast<uint64_t>(n);
        if (copied > bytesLeft) {
            ok = false;
            break;
        }
        if (FileDescriptorIo::WriteAll(out.Get(), reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n)) != 0) {
            ok = false;
            break;
        }
    }
    if (ok) ok = ::fchmod(out.Get(), 0644) == 0 && ::fsync(out.Get()) == 0;
    if (ok) ok = ::rename(name.data(), to.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    if (ok) bytesLeft -= copied;
    return ok;
}

bool CopyTree(const std::string& from, const std::string& to, int depth, uint32_t& filesLeft, uint64_t& bytesLeft) {
    if (depth > 16 || !EnsureRealFolder(to)) return false;
    OwnedFd fd(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    DIR* dir = ::fdopendir(fd.Get());
    if (!dir) return false;
    fd.Release();
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        if (!IsDotName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    bool ok = true;
    for (const std::string& n : names) {
        const std::string src = from + "/" + n;
        const std::string dst = to + "/" + n;
        struct stat st;
        if (::lstat(src.c_str(), &st) != 0) {
            ok = false;
            continue;
        }
        if (S_ISLNK(st.st_mode)) continue;  // links are never copied
        if (S_ISDIR(st.st_mode)) {
            if (!CopyTree(src, dst, depth + 1, filesLeft, bytesLeft)) ok = false;
        } else if (S_ISREG(st.st_mode)) {
            if (filesLeft == 0) return false;
            --filesLeft;
            struct stat dt;
            if (::lstat(dst.c_str(), &dt) == 0 && S_ISDIR(dt.st_mode)) {
                ok = false;
                continue;
            }
            if (!CopyFileReplacing(src, dst, bytesLeft)) ok = false;
        }
    }
    return ok;
}

}  // namespace

// ============================================================== driver

bool GetDriverRecord(void* printerHandle, plat::DriverInfo& out) {
    if (!Printer::IsValidHandle(printerHandle)) return false;
    try {
        PrintDriver driver;
        const plat::DriverInfo* info = driver.GetDriverInfo(printerHandle, 3);
        if (!info) return false;
        out = *info;
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

CKString GetDriverFolder(void* printerHandle) {
    if (!Printer::IsValidHandle(printerHandle)) return CKString();
    try {
        return PrintDriver().GetDriverPathFromHandle(printerHandle);
    } catch (const KovraException&) {
        return CKString();
    }
}

CKString GetProductUniqueIdUsedInTheDriverFilenames(void* printerHandle) {
    plat::DriverInfo info;
    if (!GetDriverRecord(printerHandle, info)) return CKString();
    return PrintDriver::ProductUniqueIdOf(info);
}

CKString GetDriverFile(void* printerHandle, int type) {
    if (!Printer::IsValidHandle(printerHandle)) return CKString();
    try {
        if (type != PrintDriver::ProductDataCab) return PrintDriver().GetDriverFiles(printerHandle, type);
        // The cabinet needs the record for its id and its folder: read once.
        plat::DriverInfo info;
        if (!GetDriverRecord(printerHandle, info)) return CKString();
        const CKString id = PrintDriver::ProductUniqueIdOf(info);
        if (id.IsEmpty()) return CKString();
        return PrintDriver().GetDriverFiles(printerHandle, type, id, info);
    } catch (const KovraException&) {
        return CKString();
    }
}

CKString GetPrinterDriverDirectoryRoot() { return PrintDriver::GetPrinterDriverDirectoryRoot(); }

CKString GetKovraDriverDataFilePath() {
    const CKString root = GetPrinterDriverDirectoryRoot();
    return root.IsEmpty() ? root : root + u"\\Kovra";
}

uint64_t GetDriverPdlCapability(void* printerHandle) {
    if (!Printer::IsValidHandle(printerHandle)) return 0;
    try {
        return PrintDriver().GetDriverCapability(printerHandle, PrintDriver::kPdlGroup);
    } catch (const KovraException&) {
        return 0;
    }
}

bool EnumeratePrinterDrivers(std::vector<plat::DriverInfo>& out) {
    uint32_t count = 0;
    return PrintDriver::EnumeratePrinterDrivers(3, out, &count);
}

// ============================================================== role and identity

bool IsSpoolerContext() { return DriverLoadedContext().IsSpoolerContext(); }

ScopedSpoolerSelf::ScopedSpoolerSelf(bool always) {
    if (always)
        m_wrapper.RemoveImpersonationToken();
    else
        m_wrapper.RemoveImpersonationTokenOnlyIfInSpooler();
}

ScopedSpoolerSelf::~ScopedSpoolerSelf() = default;

bool IsThreadRunningAsAdmin() { return plat::IsThreadAdministrator(); }

// ============================================================== folders

CKString GetColorDirectoryPath() { return OperatingSystem::GetColorDirectoryPath(); }

CKString GetUserApplicationDirectory() { return FromU16(plat::GetKnownFolderPath(plat::KnownFolder::AppData)); }

CKString GetCommonAppDataFolder() { return FromU16(plat::GetKnownFolderPath(plat::KnownFolder::CommonAppData)); }

CKString GetBaseLowIntegrityRegKeyName() {
    plat::HKEY root = plat::kNullKey;
    CKString path;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, path);
    return path;
}

CKString GetBaseLowIntegrityFolderPath() { return User::GetBaseLowIntegrityFolderPathCreatedAtInstall(); }

CKString GetUserBasePathFromRegistry(bool versioned) { return User::GetUserBasePathFromRegistry(versioned); }

// ============================================================== file system

bool ToLinuxPath(const CKString& path, std::string& linuxPath) {
    linuxPath.clear();
    if (path.IsEmpty()) return false;
    if (SimpleFile::ConvertToLinuxPath(path, linuxPath) != 0) return false;
    while (linuxPath.size() > 1 && linuxPath.back() == '/') linuxPath.pop_back();
    return !linuxPath.empty();
}

bool DirectoryExists(const CKString& path) {
    std::string p;
    struct stat st;
    return ToLinuxPath(path, p) && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const CKString& path) {
    std::string p;
    struct stat st;
    return ToLinuxPath(path, p) && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectory(const CKString& path) {
    std::string p;
    return ToLinuxPath(path, p) && plat::EnsureDirectory(p, 0755);
}

bool ListFolder(const CKString& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::string p;
    if (!ToLinuxPath(folder, p)) return false;
    OwnedFd fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    DIR* dir = ::fdopendir(fd.Get());
    if (!dir) return false;
    const int dfd = fd.Get();
    fd.Release();
    while (dirent* e = ::readdir(dir)) {
        if (IsDotName(e->d_name)) continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        FolderEntry entry;
        entry.name = CKString::FromUtf8(e->d_name);
        entry.isLink = S_ISLNK(st.st_mode);
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.isFile = S_ISREG(st.st_mode);
        out.push_back(entry);
    }
    ::closedir(dir);
    return true;
}

int DeleteTreeBelow(const CKString& folder, const CKString& root) {
    std::string path, rootPath;
    if (!ToLinuxPath(folder, path) || !ToLinuxPath(root, rootPath)) return 0;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
    const std::string realRoot = RealPath(rootPath);
    const std::string realParent = RealPath(ParentOf(path));
    const std::string base = BaseOf(path);
    if (realRoot.empty() || realParent.empty() || base.empty() || base == "." || base == "..") return 0;
    if (realParent != realRoot && !IsBelow(realParent, realRoot)) return 0;
    OwnedFd parent(::open(realParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.Get() < 0) return 0;
    return RemoveEntryAt(parent.Get(), base.c_str(), 0);
}

bool RemoveEmptyFolder(const CKString& folder) {
    std::string p;
    return ToLinuxPath(folder, p) && ::rmdir(p.c_str()) == 0;
}

bool CopyTreeBounded(const CKString& source, const CKString& destination, uint32_t maxFiles, uint64_t maxBytes) {
    std::string from, to;
    if (!ToLinuxPath(source, from) || !ToLinuxPath(destination, to)) return false;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (!plat::EnsureDirectory(ParentOf(to), 0755)) return false;
    uint32_t files = maxFiles;
    uint64_t bytes = maxBytes;
    return CopyTree(from, to, 0, files, bytes);
}

bool MoveRegularFile(const CKString& from, const CKString& to) {
    std::string src, dst;
    if (!ToLinuxPath(from, src) || !ToLinuxPath(to, dst)) return false;
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct stat dt;
    if (::lstat(dst.c_str(), &dt) == 0 && S_ISDIR(dt.st_mode)) return false;
    if (::rename(src.c_str(), dst.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    uint64_t bytes = UINT64_MAX;
    if (!CopyFileReplacing(src, dst, bytes)) return false;
    ::unlink(src.c_str());
    return true;
}

bool DeleteRegularFile(const CKString& path) {
    std::string p;
    if (!ToLinuxPath(path, p)) return false;
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    return ::unlink(p.c_str()) == 0;
}

bool ReadBoundedFile(const CKString& path, uint32_t maxBytes, ByteBuffer& out) {
    out.clear();
    std::string p;
    if (!ToLinuxPath(path, p)) return false;
    OwnedFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // A read that fails part way keeps what came in, as a file that shrank does.
    FileDescriptorIo::ReadAll(fd.Get(), bytes.data(), bytes.size(), done);
    bytes.resize(done);
    out = ByteBuffer(std::move(bytes));
    return true;
}

char16_t SeparatorOf(const CKString& folder) {
    // A Linux path (one that SimpleFile takes as such) joins with '/'.
    const bool windows = folder.Find(u'\\') >= 0 || (folder.GetLength() >= 2 && folder.GetAt(1) == u':') ||
                         (!folder.IsEmpty() && folder.GetAt(0) != u'/');
    return windows ? u'\\' : u'/';
}

CKString JoinPath(const CKString& folder, const CKString& name) {
    if (folder.IsEmpty()) return name;
    const char16_t last = folder.GetAt(folder.GetLength() - 1);
    if (last == u'\\' || last == u'/') return folder + name;
    return folder + SeparatorOf(folder) + name;
}

}  // namespace ProductDataSystem
