#pragma once
// Open file descriptors: one owner that closes them, and whole-buffer reads
// and writes that go on after interrupted calls and short transfers.

#include <cstddef>
#include <cstdint>

namespace FileDescriptorIo {

// Owns one descriptor (or none, -1) and closes it when it goes out of scope.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) noexcept : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.Release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { Close(); }

    int Get() const noexcept { return m_fd; }
    // Closes the descriptor held (ignoring a failed close) and takes fd.
    void Reset(int fd = -1) noexcept;
    // Gives the descriptor up without closing it.
    int Release() noexcept;
    // Closes the descriptor; 0, or the errno of a failed close.
    int Close() noexcept;

private:
    int m_fd;
};

// Writes all bytes at the current position or, with offset >= 0, at offset,
// in chunks of at most 1 GiB and going on after an interrupted call. Answers
// 0 or the errno of the failure (EIO when a write takes no bytes).
int WriteAll(int fd, const uint8_t* data, size_t size, int64_t offset = -1);

// Reads size bytes from the current position or, with offset >= 0, from
// offset, going on after an interrupted call or a short read until size
// bytes are in or the file ends; done gets the count read either way.
// Answers 0 (done < size when the file ended first) or the errno of the failure.
int ReadAll(int fd, uint8_t* data, size_t size, size_t& done, int64_t offset = -1);

}  // namespace FileDescriptorIo
