/*
 * Moves whole buffers through POSIX descriptors and closes the descriptors it owns. Both transfer
 * loops advance by what each call moved, so a short transfer goes on where it stopped. Failures
 * come back as errno values, not exceptions.
 */
#include "toolbox/core/FileDescriptorIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace FileDescriptorIo {

namespace {

// The largest transfer asked of one call.
constexpr size_t kMaximumChunk = size_t{1} << 30;

// The errno of a failed call, never 0 (that would read as success).
int LastError() noexcept { return errno != 0 ? errno : EIO; }

}  // namespace

void OwnedFd::Reset(int fd) noexcept {
    (void)Close();
    m_fd = fd;
}

int OwnedFd::Release() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int OwnedFd::Close() noexcept {
    if (m_fd < 0)
        return 0;
    // Release sets m_fd to -1 before close runs, so even after a failed close the destructor can't
    // close a number the system has since given out again.
    const int rc = ::close(Release());
    return rc == 0 ? 0 : LastError();
}

int WriteAll(int fd, const uint8_t* data, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const size_t chunk = std::min(size - done, kMaximumChunk);
        // pwrite doesn't move the file position, so done is added by hand: offset 100 with 40
        // bytes written goes on at 140.
        const ssize_t n = offset < 0 ? ::write(fd, data + done, chunk)
                                     : ::pwrite(fd, data + done, chunk, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int ReadAll(int fd, uint8_t* data, size_t size, size_t& done, int64_t offset) {
    done = 0;
    while (done < size) {
        const size_t chunk = std::min(size - done, kMaximumChunk);
        const ssize_t n = offset < 0 ? ::read(fd, data + done, chunk)
                                     : ::pread(fd, data + done, chunk, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace FileDescriptorIo
