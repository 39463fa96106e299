#include "toolbox/persist/SimpleFile.h"

#include <dirent.h>
#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/win/WinError.h"
#include "toolbox/core/FileDescriptorIo.h"
#include "toolbox/core/KovraException.h"

namespace {

// Platform codes that WinError.h does not name.
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorFileTooLarge = 223;
constexpr uint32_t kErrorIoDevice = 1117;
constexpr uint32_t kErrorCantResolveFilename = 1921;

// The largest file a ByteBuffer reports with its 32-bit size.
constexpr uint64_t kLargestReadableFile = UINT32_MAX;

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The code of a failed open: a missing file in an existing folder is "file
// not found", a missing folder is "path not found", as on the platform.
uint32_t OpenFailureCode(int error, const std::string& linuxPath) {
    if (error == ENOENT) {
        struct stat st{};
        const std::string folder = ParentFolder(linuxPath);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return plat::ERROR_PATH_NOT_FOUND;
        return plat::ERROR_FILE_NOT_FOUND;
    }
    return SimpleFile::PlatformErrorFromErrno(error);
}

using FileDescriptorIo::OwnedFd;

// A name for the temporary file of an atomic write: hidden, in the target's
// folder, unique within the process and unlikely to clash across processes.
std::string TemporaryName(const std::string& folder, const std::string& base, unsigned attempt) {
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    snprintf(suffix, sizeof suffix, ".tmp-%ld-%llx-%x", static_cast<long>(getpid()),
             static_cast<unsigned long long>((n << 20) ^ ticks), attempt);
    std::string name = folder == "/" ? "/" : folder + "/";
    // Keep the name within the platform's limit of a component.
    name += "." + base.substr(0, 160) + suffix;
    return name;
}

// Temporaries of writers that died before they were done ("." base
// ".tmp-<pid>-..."): removed when no process of that id is left.
void RemoveTemporariesOfDeadWriters(const std::string& folder, const std::string& base) {
    const std::string prefix = "." + base.substr(0, 160) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '-' || pid == static_cast<long>(getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            (void)::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

// Bytes are the only encoding mode: the argument is accepted and not kept.
SimpleFile::SimpleFile(const CKString& path, int32_t /*characterEncodingMode*/)
    : m_path(path), m_mapError(ConvertToLinuxPath(path, m_linuxPath)) {}

SimpleFile::~SimpleFile() = default;

uint32_t SimpleFile::ConvertToLinuxPath(const CKString& path, std::string& linuxPath) {
    linuxPath.clear();
    const std::u16string_view view = path.View();
    if (view.empty())
        return plat::ERROR_PATH_NOT_FOUND;
    if (view.find(u'\0') != std::u16string_view::npos)
        return plat::ERROR_INVALID_NAME;
    const bool driveLetter = view.size() >= 2 && view[1] == u':' &&
                             ((view[0] >= u'a' && view[0] <= u'z') || (view[0] >= u'A' && view[0] <= u'Z'));
    if (driveLetter || view.find(u'\\') != std::u16string_view::npos)
        return plat::MapWindowsPath(view, linuxPath);
    linuxPath = path.ToUtf8();
    return plat::ERROR_SUCCESS;
}

uint32_t SimpleFile::PlatformErrorFromErrno(int error) noexcept {
    switch (error) {
    case 0:
        return plat::ERROR_SUCCESS;
    case ENOENT:
        return plat::ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return plat::ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return plat::ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return plat::ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return plat::ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return plat::ERROR_DISK_FULL;
    case EFBIG:
        return kErrorFileTooLarge;
    case ENAMETOOLONG:
        return plat::ERROR_FILENAME_EXCED_RANGE;
    case EEXIST:
        return plat::ERROR_FILE_EXISTS;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EIO:
        return kErrorIoDevice;
    case EBUSY:
        return plat::ERROR_BUSY;
    case ETXTBSY:
        return plat::ERROR_SHARING_VIOLATION;
    case EINVAL:
        return plat::ERROR_INVALID_PARAMETER;
    default:
        return kErrorGenFailure;
    }
}

bool SimpleFile::FileExists() const {
    if (m_mapError != plat::ERROR_SUCCESS)
        return false;
    struct stat st{};
    return stat(m_linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SimpleFile::DoesFileExist(const CKString& path) {
    return SimpleFile(path).FileExists();
}

uint32_t SimpleFile::ReadTheFile(ByteBuffer& out, uint32_t maximumBytes) const {
    out.clear();
    if (m_mapError != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x", m_path, m_mapError);
    OwnedFd fd(::open(m_linuxPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        const uint32_t code = OpenFailureCode(errno, m_linuxPath);
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x", m_path, code);
    }
    struct stat st{};
    if (fstat(fd.Get(), &st) != 0) {
        const uint32_t code = PlatformErrorFromErrno(errno);
        KOVRA_THROW(ExceptionReadFile, u"GetFileSize(%s) failed: 0x%x", m_path, code);
    }
    if (!S_ISREG(st.st_mode))
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x (not a file)", m_path,
                    plat::ERROR_ACCESS_DENIED);
    const uint64_t limit = maximumBytes == 0 ? kLargestReadableFile : maximumBytes;
    const uint64_t statSize = static_cast<uint64_t>(st.st_size);
    if (statSize > limit)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) failed: the file holds %I64u bytes, more than the %I64u allowed: 0x%x",
                    m_path, statSize, limit, kErrorFileTooLarge);

    // Read up to the end, which may differ from the size seen before when
    // another process changes the file in place.
    std::vector<uint8_t>& bytes = out.bytes();
    bytes.resize(static_cast<size_t>(statSize) + 1);
    size_t total = 0;
    for (;;) {
        size_t got = 0;
        if (const int error = FileDescriptorIo::ReadAll(fd.Get(), bytes.data() + total, bytes.size() - total, got);
            error != 0) {
            const uint32_t code = PlatformErrorFromErrno(error);
            out.clear();
            KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) failed: 0x%x", m_path, code);
        }
        total += got;
        if (total < bytes.size() || total > limit)
            break;  // the end of the file, or more than allowed
        bytes.resize(std::min<uint64_t>(bytes.size() * 2 + 4096, limit + 1));
    }
    if (total > limit) {
        out.clear();
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) failed: the file grew beyond the %I64u bytes allowed: 0x%x", m_path,
                    limit, kErrorFileTooLarge);
    }
    bytes.resize(total);
    return static_cast<uint32_t>(total);
}

void SimpleFile::WriteTheFile(const ByteBuffer& data, int32_t attributeAction) {
    (void)attributeAction;  // both actions keep a replaced file's permissions
    if (m_mapError != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", m_path, m_mapError);
    WriteFileAtomically(m_linuxPath, m_path, data.data(), data.size());
}

void SimpleFile::WriteFileAtomically(const std::string& linuxPath, const CKString& displayPath, const uint8_t* data,
                                     size_t size) {
    std::string target = linuxPath;
    struct stat st{};
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to, not the link.
        std::unique_ptr<char, void (*)(void*)> resolved(realpath(target.c_str(), nullptr), &free);
        if (!resolved) {
            const uint32_t code = OpenFailureCode(errno, target);
            KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", displayPath, code);
        }
        target = resolved.get();
    }
    bool replacing = false;
    mode_t keepMode = 0;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x (not a file)",
                        displayPath, plat::ERROR_ACCESS_DENIED);
        if ((st.st_mode & S_IWUSR) == 0)
            KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x (read-only file)",
                        displayPath, plat::ERROR_ACCESS_DENIED);
        replacing = true;
        keepMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        const uint32_t code = PlatformErrorFromErrno(errno);
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", displayPath, code);
    }

    const std::string folder = ParentFolder(target);
    const std::string base = LastComponent(target);
    if (base.empty() || base == "." || base == "..")
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", displayPath,
                    plat::ERROR_INVALID_NAME);

    // The temporary file, removed again unless it became the target.
    struct Temporary {
        std::string name;
        OwnedFd fd;
        bool committed = false;
        ~Temporary() {
            fd.Close();
            if (!committed && !name.empty())
                ::unlink(name.c_str());
        }
    } temporary;

    RemoveTemporariesOfDeadWriters(folder, base);
    // An unnamed file in the target's folder first: a writer killed before
    // it is done leaves nothing behind. It gets a name just before it
    // replaces the target. Where the file system has no unnamed files, a
    // named temporary (cleared by the next write if its writer dies).
    bool unnamed = false;
    {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary.fd.Reset(fd);
            unnamed = true;
        }
    }
    for (unsigned attempt = 0; !unnamed; ++attempt) {
        std::string name = TemporaryName(folder, base, attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            temporary.name = std::move(name);
            temporary.fd.Reset(fd);
            break;
        }
        if (errno == EEXIST && attempt < 100)
            continue;
        const uint32_t code = OpenFailureCode(errno, name);
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", displayPath, code);
    }
    if (replacing)
        (void)fchmod(temporary.fd.Get(), keepMode);

    if (const int error = FileDescriptorIo::WriteAll(temporary.fd.Get(), data, size); error != 0) {
        const uint32_t code = PlatformErrorFromErrno(error);
        KOVRA_THROW(ExceptionWriteFile, u"WriteFile(%s) failed: 0x%x", displayPath, code);
    }
    if (::fsync(temporary.fd.Get()) != 0) {
        const uint32_t code = PlatformErrorFromErrno(errno);
        KOVRA_THROW(ExceptionWriteFile, u"FlushFileBuffers(%s) failed: 0x%x", displayPath, code);
    }
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd.Get());
        for (unsigned attempt = 0;; ++attempt) {
            std::string name = TemporaryName(folder, base, attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary.name = std::move(name);
                break;
            }
            if (errno == EEXIST && attempt < 100)
                continue;
            const uint32_t code = PlatformErrorFromErrno(errno);
            KOVRA_THROW(ExceptionWriteFile, u"WriteFile(%s) failed: 0x%x", displayPath, code);
        }
    }
    if (const int error = temporary.fd.Close(); error != 0) {
        const uint32_t code = PlatformErrorFromErrno(error);
        KOVRA_THROW(ExceptionWriteFile, u"CloseHandle(%s) failed: 0x%x", displayPath, code);
    }
    if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
        const uint32_t code = PlatformErrorFromErrno(errno);
        KOVRA_THROW(ExceptionWriteFile, u"MoveFileEx(%s) failed: 0x%x", displayPath, code);
    }
    temporary.committed = true;
    // Make the rename itself durable.
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        (void)::fsync(dir.Get());
}

void SimpleFile::ReadFromTheFile(int32_t openMode, uint64_t offset, uint32_t size, ByteBuffer& out) const {
    (void)openMode;  // a read always needs an existing file
    out.clear();
    if (m_mapError != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x", m_path, m_mapError);
    if (offset > static_cast<uint64_t>(INT64_MAX) - size)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) at offset %I64u failed: 0x%x", m_path, offset,
                    plat::ERROR_INVALID_PARAMETER);
    OwnedFd fd(::open(m_linuxPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        const uint32_t code = OpenFailureCode(errno, m_linuxPath);
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x", m_path, code);
    }
    struct stat st{};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        KOVRA_THROW(ExceptionCreateFileForReading, u"CreateFile(%s) for reading failed: 0x%x (not a file)", m_path,
                    plat::ERROR_ACCESS_DENIED);
    std::vector<uint8_t>& bytes = out.bytes();
    bytes.resize(size);
    size_t done = 0;
    if (const int error = FileDescriptorIo::ReadAll(fd.Get(), bytes.data(), size, done, static_cast<int64_t>(offset));
        error != 0) {
        const uint32_t code = PlatformErrorFromErrno(error);
        out.clear();
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) at offset %I64u failed: 0x%x", m_path, offset, code);
    }
    if (done < size) {
        out.clear();
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s) at offset %I64u: %u of %u bytes present: 0x%x", m_path, offset,
                    static_cast<uint32_t>(done), size, plat::ERROR_HANDLE_EOF);
    }
}

void SimpleFile::WriteToTheFile(int32_t openMode, uint64_t offset, uint32_t size, const ByteBuffer& data, bool flush) {
    if (size > data.size())
        KOVRA_THROW(ExceptionInvalidArgument, u"WriteToTheFile(%s): %u bytes asked, %u given", m_path, size,
                    data.getDword());
    if (m_mapError != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", m_path, m_mapError);
    if (offset > static_cast<uint64_t>(INT64_MAX) - size)
        KOVRA_THROW(ExceptionWriteFile, u"WriteFile(%s) at offset %I64u failed: 0x%x", m_path, offset,
                    plat::ERROR_INVALID_PARAMETER);
    const int flags = O_WRONLY | O_CLOEXEC | (openMode == eFileOpenAlways ? O_CREAT : 0);
    OwnedFd fd(::open(m_linuxPath.c_str(), flags, 0666));
    if (fd.Get() < 0) {
        const uint32_t code = OpenFailureCode(errno, m_linuxPath);
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", m_path, code);
    }
    struct stat st{};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x (not a file)", m_path,
                    plat::ERROR_ACCESS_DENIED);
    if ((st.st_mode & S_IWUSR) == 0)
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x (read-only file)",
                    m_path, plat::ERROR_ACCESS_DENIED);
    if (const int error = FileDescriptorIo::WriteAll(fd.Get(), data.data(), size, static_cast<int64_t>(offset));
        error != 0) {
        const uint32_t code = PlatformErrorFromErrno(error);
        KOVRA_THROW(ExceptionWriteFile, u"WriteFile(%s) at offset %I64u failed: 0x%x", m_path, offset, code);
    }
    if (flush && ::fdatasync(fd.Get()) != 0) {
        const uint32_t code = PlatformErrorFromErrno(errno);
        KOVRA_THROW(ExceptionWriteFile, u"FlushFileBuffers(%s) failed: 0x%x", m_path, code);
    }
    if (const int error = fd.Close(); error != 0) {
        const uint32_t code = PlatformErrorFromErrno(error);
        KOVRA_THROW(ExceptionWriteFile, u"CloseHandle(%s) failed: 0x%x", m_path, code);
    }
}
