/*
 * Exercises whole-file and at-offset reads and writes through SimpleFile against real files, and
 * judges the outcome by what is on disk as well as by what the calls return. The fixture gives
 * each test a fresh folder below a scoped Kovra root, and most tests finish by listing that folder
 * to prove that no stray file remains. Failure cases go through one helper that demands a given
 * exception type and hands back its message, in which the tests look for an error code. Some tests
 * change process-wide limits or fork writers, so the order of setting up, restoring and waiting
 * matters there.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/tests/test_file_support.h"

namespace {

using filetest::Bytes;
using filetest::ListFolder;
using filetest::ReadRaw;

// The length comes from the buffer and not from a terminator, so zero bytes survive into the
// string and can be compared.
std::string Text(const ByteBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Runs f and returns the text of the E it throws. Any other std::exception, or no exception at
// all, is recorded as a failure and gives an empty string, so a caller that searches the text for
// a code fails as well instead of crashing.
template <class E, class F>
std::string ExpectThrowMessage(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.GetMessage().ToUtf8();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// The folder is made inside the scoped root, which already exists when SetUp runs because members
// are constructed first. A failed mkdir is fatal, so the test body does not run without its
// folder.
class SimpleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_root.Path() + "/files";
        ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    }
    CKString PathOf(const std::string& name) const { return CKString::FromUtf8(m_folder + "/" + name); }

    plat::ScopedKovraRoot m_root;
    std::string m_folder;
};

}  // namespace

TEST_F(SimpleFileTest, WritesReplacesAndReadsWholeFilesInBothPathForms) {
    SimpleFile file(PathOf("data.bin"), 0);
    EXPECT_FALSE(file.FileExists());
    file.WriteTheFile(Bytes("first content, longer"), eFileAttributeActionNormal);
    EXPECT_TRUE(file.FileExists());
    // The second content is shorter on purpose: if the old bytes were overwritten in place without
    // cutting the file, the tail of the first text would show up in the read below.
    file.WriteTheFile(Bytes("second"), eFileAttributeActionNormal);

    ByteBuffer read;
    // A maximum of 0 means no limit.
    EXPECT_EQ(file.ReadTheFile(read, 0), 6u);
    EXPECT_EQ(Text(read), "second");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"data.bin"});

    // A Windows-form path lands below the Kovra root, matched without regard to case.
    ASSERT_TRUE(plat::EnsureDirectory(m_root.Path() + "/drive_c/Data"));
    // The folder exists as "Data" but is asked for as "DATA". The expected Linux path takes the
    // spelling on disk for the existing folder and the caller's spelling for the new file.
    SimpleFile windows(u"C:\\DATA\\Report.TXT", 0);
    windows.WriteTheFile(Bytes("via drive c"), 1);
    EXPECT_EQ(windows.GetLinuxPath(), m_root.Path() + "/drive_c/Data/Report.TXT");
    EXPECT_EQ(ReadRaw(m_root.Path() + "/drive_c/Data/Report.TXT"), "via drive c");
    EXPECT_TRUE(SimpleFile::DoesFileExist(u"c:\\data\\report.txt"));
    EXPECT_TRUE(SimpleFile::DoesFileExist(CKString::FromUtf8(m_root.Path() + "/drive_c/Data/Report.TXT")));
    EXPECT_FALSE(SimpleFile::DoesFileExist(CKString::FromUtf8(m_folder)));  // a folder is no file
    EXPECT_FALSE(SimpleFile::DoesFileExist(u""));

    // Empty content is a file too.
    SimpleFile empty(PathOf("empty"), 0);
    empty.WriteTheFile(ByteBuffer(), 1);
    // The buffer still holds "second" from the earlier read, so this also shows that reading an
    // empty file clears it.
    EXPECT_EQ(empty.ReadTheFile(read), 0u);
    EXPECT_TRUE(read.empty());
}

TEST_F(SimpleFileTest, MissingFilesAndFoldersGiveThePlatformCodes) {
    // The buffer starts out filled so that the check below proves a failed read empties it and
    // does not leave old data for the caller to mistake for content.
    ByteBuffer out = Bytes("stale");
    const std::string notFound = ExpectThrowMessage<ExceptionCreateFileForReading>(
        [&] { SimpleFile(PathOf("absent.bin")).ReadTheFile(out); });
    // A missing file in an existing folder gives code 2, while a missing folder on the way gives
    // code 3, so callers can tell the two apart.
    EXPECT_NE(notFound.find("0x2"), std::string::npos) << notFound;
    EXPECT_TRUE(out.empty());
    const std::string noPath = ExpectThrowMessage<ExceptionCreateFileForReading>(
        [&] { SimpleFile(PathOf("no-folder/absent.bin")).ReadTheFile(out); });
    EXPECT_NE(noPath.find("0x3"), std::string::npos) << noPath;

    // A folder given as the path fails at opening, for reading here and for writing below, with
    // the same exception types as a missing path.
    ExpectThrowMessage<ExceptionCreateFileForReading>([&] { SimpleFile(CKString::FromUtf8(m_folder)).ReadTheFile(out); });
    ExpectThrowMessage<ExceptionCreateFileForWriting>(
        [&] { SimpleFile(PathOf("no-folder/new.bin")).WriteTheFile(Bytes("x")); });
    ExpectThrowMessage<ExceptionCreateFileForWriting>(
        [&] { SimpleFile(CKString::FromUtf8(m_folder)).WriteTheFile(Bytes("x")); });
    // A path that cannot be mapped (a ".." above the drive's root) fails like a missing one.
    ExpectThrowMessage<ExceptionCreateFileForReading>([&] { SimpleFile(u"C:\\..\\..\\etc\\passwd").ReadTheFile(out); });
    // The refused writes must not have created anything, not even a temporary file.
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{});
}

TEST_F(SimpleFileTest, MaximumSizeIsAnErrorNotATruncatedRead) {
    SimpleFile file(PathOf("hundred"), 0);
    file.WriteTheFile(ByteBuffer(100, 0x5A));
    ByteBuffer out;
    // The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99. The failing
    // call returns no partial data, since the buffer is empty afterwards.
    EXPECT_EQ(file.ReadTheFile(out, 100), 100u);
    EXPECT_EQ(file.ReadTheFile(out, 0), 100u);
    out = Bytes("stale");
    const std::string message =
        ExpectThrowMessage<ExceptionReadFile>([&] { file.ReadTheFile(out, 99); });
    EXPECT_NE(message.find("0xdf"), std::string::npos) << message;
    EXPECT_TRUE(out.empty());
}

TEST_F(SimpleFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    SimpleFile file(PathOf("keep.bin"), 0);
    file.WriteTheFile(Bytes("old content"));

    // Let the kernel refuse to write more than 4 KiB to any file.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call returns an error instead, and that error is what the test is
    // after.
    struct sigaction ignore{}, oldAction{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &oldAction), 0);
    rlimit small = previous;
    // Lowering just the soft limit lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        file.WriteTheFile(ByteBuffer(64 * 1024, 0x11));
        // ADD_FAILURE records and carries on, so the restoring calls below still run when the
        // write wrongly succeeds.
        ADD_FAILURE() << "the write should fail";
    } catch (const ExceptionWriteFile& e) {
        message = e.GetMessage().ToUtf8();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &oldAction, nullptr);

    EXPECT_NE(message.find("0xdf"), std::string::npos) << message;
    EXPECT_EQ(ReadRaw(m_folder + "/keep.bin"), "old content");
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"keep.bin"});
}

TEST_F(SimpleFileTest, ReadersSeeTheOldOrTheNewContentNeverAMix) {
    const std::string path = m_folder + "/swap.bin";
    // The two contents differ in both length and byte, so a torn read, such as 200 KiB of 'b' or
    // 'a' followed by 'b', equals neither of them.
    const ByteBuffer a(200 * 1024, 'a');
    const ByteBuffer b(300 * 1024, 'b');
    // The file has to exist before the reader starts: a missing file makes ReadTheFile throw, and
    // an exception leaving the thread function would end the process.
    SimpleFile(CKString::FromUtf8(path)).WriteTheFile(a);

    std::atomic<bool> done{false};
    std::atomic<int> bad{0}, reads{0};
    std::thread reader([&] {
        SimpleFile file(CKString::FromUtf8(path));
        ByteBuffer out;
        while (!done.load()) {
            file.ReadTheFile(out);
            ++reads;
            const bool allA = out == a;
            const bool allB = out == b;
            if (!allA && !allB)
                ++bad;
        }
    });
    SimpleFile writer(CKString::FromUtf8(path));
    // Starts with b, because the file already holds a, and alternates, so that each of the 60
    // writes changes the content.
    for (int i = 0; i < 60; ++i)
        writer.WriteTheFile(i % 2 ? a : b);
    // Must come before join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // Without at least one read, the zero count of bad reads would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"swap.bin"});
}

TEST_F(SimpleFileTest, ReplacingKeepsPermissionsRefusesReadOnlyAndFollowsLinks) {
    const std::string path = m_folder + "/mode.bin";
    SimpleFile file(CKString::FromUtf8(path));
    file.WriteTheFile(Bytes("v1"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    file.WriteTheFile(Bytes("v2"));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits, including set-id and
    // sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A read-only file is not replaced, as on the platform.
    ASSERT_EQ(chmod(path.c_str(), 0440), 0);
    ExpectThrowMessage<ExceptionCreateFileForWriting>([&] { file.WriteTheFile(Bytes("v3")); });
    EXPECT_EQ(ReadRaw(path), "v2");
    // Gives the owner write permission back, as the write through the link below would otherwise
    // be refused too.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    // Writing through a link replaces the file it points to; the link stays.
    const std::string link = m_folder + "/link.bin";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    SimpleFile(CKString::FromUtf8(link)).WriteTheFile(Bytes("through the link"));
    EXPECT_EQ(ReadRaw(path), "through the link");
    // lstat describes the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SimpleFileTest, RecordsAtAnOffset) {
    SimpleFile file(PathOf("slots.bin"), 0);
    const ByteBuffer record = Bytes("RECORD-1");
    // Opening an existing file does not create one, so the first record write fails while the file
    // is absent.
    ExpectThrowMessage<ExceptionCreateFileForWriting>(
        [&] { file.WriteToTheFile(eFileOpenExisting, 0, record.getDword(), record); });
    // Creates the file and puts 8 bytes at offset 16, which makes it 24 bytes long with a gap of
    // zeros in front.
    file.WriteToTheFile(eFileOpenAlways, 16, record.getDword(), record, true);
    // The count decides how much is written: 4 of the 8 bytes given, so "xxxx" must not reach the
    // file.
    file.WriteToTheFile(eFileOpenExisting, 0, 4, Bytes("HEADxxxx"));

    ByteBuffer out;
    file.ReadFromTheFile(eFileOpenExisting, 16, 8, out);
    EXPECT_EQ(Text(out), "RECORD-1");
    file.ReadFromTheFile(eFileOpenExisting, 0, 6, out);
    // Four bytes of "HEAD" and two from the gap. The explicit length is needed because the literal
    // holds zero bytes.
    EXPECT_EQ(Text(out), std::string("HEAD\0\0", 6));
    // Still 16 + 8 = 24, so the later write at offset 0 did not cut the file short.
    EXPECT_EQ(file.ReadTheFile(out), 24u);

    // Offset 20 plus 8 bytes reaches 28, past the end at 24. The 4 bytes that do exist are not
    // handed out as a short result.
    const std::string eof = ExpectThrowMessage<ExceptionReadFile>([&] { file.ReadFromTheFile(0, 20, 8, out); });
    EXPECT_NE(eof.find("0x26"), std::string::npos) << eof;
    EXPECT_TRUE(out.empty());
    // A count of 9 is more than the 8 bytes in the buffer and is rejected as an argument error.
    ExpectThrowMessage<ExceptionInvalidArgument>([&] { file.WriteToTheFile(eFileOpenExisting, 0, 9, record); });
    ASSERT_EQ(chmod(file.GetLinuxPath().c_str(), 0444), 0);
    ExpectThrowMessage<ExceptionCreateFileForWriting>([&] { file.WriteToTheFile(eFileOpenExisting, 0, 8, record); });
    const std::string missing =
        ExpectThrowMessage<ExceptionCreateFileForReading>([&] { SimpleFile(PathOf("none")).ReadFromTheFile(0, 0, 1, out); });
    EXPECT_NE(missing.find("0x2"), std::string::npos);
}

// Writers killed while they write leave no temporary file behind: the data
// goes to an unnamed file, and a named temporary of a writer that died is
// cleared by the next write.
TEST_F(SimpleFileTest, KilledWritersLeaveNoTemporaryFiles) {
    const CKString path = PathOf("settings.dat");
    const ByteBuffer big(4u * 1024u * 1024u, 0x5A);
    for (int round = 0; round < 10; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child swallows exceptions and loops until it is killed, so it cannot return into
            // the test framework and run the rest of the tests a second time.
            for (;;) {
                try {
                    SimpleFile(path, 0).WriteTheFile(big, eFileAttributeActionKeep);
                } catch (...) {
                }
            }
        }
        // The pause grows from 2 ms to 29 ms over the ten rounds, so the kill lands at different
        // moments of a write.
        usleep(2000 + 3000 * round);
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting makes sure the writer is really gone before the next round or the final write.
        waitpid(pid, &status, 0);
    }
    // A named temporary of a writer that is gone (as a file system without
    // unnamed files would leave it).
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string stale = m_folder + "/.settings.dat.tmp-" + std::to_string(dead) + "-1-0";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next write looks at the folder.
    std::ofstream(stale) << "half";
    SimpleFile(path, 0).WriteTheFile(Bytes("done"), eFileAttributeActionKeep);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"settings.dat"});
    EXPECT_EQ(ReadRaw(m_folder + "/settings.dat"), "done");
}
