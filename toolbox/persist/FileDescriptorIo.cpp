/*
 * Writes a whole buffer to a descriptor, looping until no bytes are left or a call fails.
 */
#include "toolbox/persist/FileDescriptorIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace FileDescriptorIo {

int WriteAll(int fd, const uint8_t* data, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const size_t chunk = std::min<size_t>(size - done, 1u << 30);
        // pwrite leaves the file position alone, so the bytes already done are added to the offset
        // each time.
        const ssize_t n = offset < 0 ? ::write(fd, data + done, chunk)
                                     : ::pwrite(fd, data + done, chunk, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace FileDescriptorIo
