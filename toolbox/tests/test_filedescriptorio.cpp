/*
 * Runs the read-all and write-all helpers and the owning descriptor type against real kernel
 * objects: pipes, an in-memory file and /dev/null. The helpers answer 0 or an errno value, and
 * reads report the bytes moved through an out parameter, so reaching the end of the data counts as
 * success with a smaller count. An optional last argument gives a file offset and leaves the
 * descriptor's own position untouched. Descriptors are held in OwnedFd objects, which close them
 * when a test ends or an assertion returns early.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "toolbox/core/FileDescriptorIo.h"

namespace {

using FileDescriptorIo::OwnedFd;

// F_GETFD fails on a number that is not open. A number reused by a later open also counts as open,
// so check before anything else can take it.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Text(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Uses EXPECT because ASSERT cannot return from a function with a result. The write leaves the
// position at the end, so a caller must seek or pass an offset before reading.
OwnedFd MemoryFile(const std::string& contents) {
    OwnedFd fd(::memfd_create("fdio-test", MFD_CLOEXEC));
    EXPECT_GE(fd.Get(), 0);
    EXPECT_EQ(FileDescriptorIo::WriteAll(fd.Get(), Bytes(contents), contents.size()), 0);
    return fd;
}

TEST(FileDescriptorIo, ReadAllGathersShortReadsUntilFullOrTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    OwnedFd reader(ends[0]);
    OwnedFd writer(ends[1]);
    // The bytes arrive in three bursts: each read returns less than asked.
    std::thread feed([&writer] {
        for (const char* part : {"abc", "defg", "hij"}) {
            EXPECT_EQ(FileDescriptorIo::WriteAll(writer.Get(), Bytes(part), std::strlen(part)), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Closing the write end is what gives the reader its end of data; otherwise the later
        // reads would block for more.
        EXPECT_EQ(writer.Close(), 0);
    });
    uint8_t buffer[16] = {};
    // A value no read here can produce, so a count left unset would show.
    size_t done = 99;
    // Takes "abc" and then "de" from the second burst; "fg" stays in the pipe for the next call.
    EXPECT_EQ(FileDescriptorIo::ReadAll(reader.Get(), buffer, 5, done), 0);
    EXPECT_EQ(Text(buffer, done), "abcde");
    EXPECT_EQ(FileDescriptorIo::ReadAll(reader.Get(), buffer, sizeof buffer, done), 0);  // ends first
    EXPECT_EQ(Text(buffer, done), "fghij");
    feed.join();
    EXPECT_EQ(FileDescriptorIo::ReadAll(reader.Get(), buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0u);
}

TEST(FileDescriptorIo, OffsetsLeaveThePositionAlone) {
    OwnedFd file = MemoryFile("0123456789");
    ASSERT_EQ(::lseek(file.Get(), 2, SEEK_SET), 2);
    EXPECT_EQ(FileDescriptorIo::WriteAll(file.Get(), Bytes("AB"), 2, 8), 0);
    EXPECT_EQ(FileDescriptorIo::WriteAll(file.Get(), Bytes("xyz"), 3, 12), 0);  // past the end: a gap of zeros
    uint8_t buffer[32] = {};
    size_t done = 0;
    // From offset 6 the 15-byte file gives 67, AB at 8 and 9, zeros at 10 and 11, then xyz: 9
    // bytes.
    EXPECT_EQ(FileDescriptorIo::ReadAll(file.Get(), buffer, sizeof buffer, done, 6), 0);
    EXPECT_EQ(Text(buffer, done), std::string("67AB\0\0xyz", 9));
    EXPECT_EQ(FileDescriptorIo::ReadAll(file.Get(), buffer, sizeof buffer, done, 100), 0);
    EXPECT_EQ(done, 0u);
    // The position is still where it was set.
    EXPECT_EQ(FileDescriptorIo::ReadAll(file.Get(), buffer, 3, done), 0);
    EXPECT_EQ(Text(buffer, done), "234");
}

TEST(FileDescriptorIo, FailuresAnswerTheirErrno) {
    OwnedFd readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(readOnly.Get(), 0);
    uint8_t buffer[4] = {};
    size_t done = 7;
    EXPECT_EQ(FileDescriptorIo::WriteAll(readOnly.Get(), buffer, sizeof buffer), EBADF);
    EXPECT_EQ(FileDescriptorIo::ReadAll(-1, buffer, sizeof buffer, done), EBADF);
    // The 7 set above was overwritten although the read failed.
    EXPECT_EQ(done, 0u);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    OwnedFd reader(ends[0]);
    OwnedFd writer(ends[1]);
    // An offset, even 0, needs a seekable descriptor, which a pipe is not.
    EXPECT_EQ(FileDescriptorIo::ReadAll(reader.Get(), buffer, sizeof buffer, done, 0), ESPIPE);
    // Nothing to move is no failure, whatever the descriptor.
    EXPECT_EQ(FileDescriptorIo::WriteAll(-1, buffer, 0), 0);
}

TEST(FileDescriptorIo, OwnedFdClosesWhatItHoldsExactlyOnce) {
    int raw = -1;
    {
        OwnedFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        raw = fd.Get();
        ASSERT_GE(raw, 0);
        OwnedFd moved(std::move(fd));
        EXPECT_EQ(fd.Get(), -1);
        EXPECT_EQ(moved.Get(), raw);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));

    OwnedFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int released = kept.Release();
    EXPECT_EQ(kept.Get(), -1);
    EXPECT_EQ(kept.Close(), 0);
    EXPECT_TRUE(IsOpen(released));

    // Takes over the released number, which nothing would close otherwise.
    OwnedFd owner(released);
    owner.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_NE(owner.Get(), released);  // opened before the old one closed
    EXPECT_FALSE(IsOpen(released));
    const int current = owner.Get();
    EXPECT_EQ(owner.Close(), 0);
    EXPECT_EQ(owner.Get(), -1);
    EXPECT_FALSE(IsOpen(current));
    // A second close finds nothing held and answers 0.
    EXPECT_EQ(owner.Close(), 0);

    OwnedFd target(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int replaced = target.Get();
    OwnedFd source(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int taken = source.Get();
    // Move assignment closes the descriptor the target held before it takes the source's.
    target = std::move(source);
    EXPECT_EQ(target.Get(), taken);
    EXPECT_FALSE(IsOpen(replaced));
}

}  // namespace
