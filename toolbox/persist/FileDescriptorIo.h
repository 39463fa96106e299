#pragma once
// Writing a whole buffer to an open file descriptor.

#include <cstddef>
#include <cstdint>

namespace FileDescriptorIo {

// Writes all bytes at the current position or, with offset >= 0, at offset,
// in pieces of at most 1 GiB and going on after an interrupted call. Answers
// 0 or the errno of the failure (EIO when a write takes no bytes).
int WriteAll(int fd, const uint8_t* data, size_t size, int64_t offset = -1);

}  // namespace FileDescriptorIo
