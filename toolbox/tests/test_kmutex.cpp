// KMutex between two processes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/threads/NamedMutex.h"
#include "toolbox/core/KMutex.h"

namespace {

// A name no earlier test (or repetition) of this process used.
CKString UniqueName(const char* what) {
    static int s_iSerial = 0;
    return CKString::FromUtf8(std::string("KMutexTest_") + what + "_" + std::to_string(getpid()) + "_" +
                              std::to_string(++s_iSerial));
}

// A child process that takes the mutex, tells the parent, then waits for a
// byte from the parent before it either releases and ends or just ends.
struct Holder {
    pid_t pid = -1;
    int toParent[2] = {-1, -1};
    int toChild[2] = {-1, -1};

    bool Start(const CKString& name, bool releaseBeforeExit) {
        if (pipe(toParent) != 0 || pipe(toChild) != 0)
            return false;
        fflush(nullptr);
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            int code = 0;
            {
                KMutex m(name);
                code = m.Wait(1000) == KMutex::kWaitAcquired ? 0 : 1;
                char c = 'h';
                if (write(toParent[1], &c, 1) != 1)
                    code = 2;
                if (read(toChild[0], &c, 1) != 1)
                    code = 3;
                if (!releaseBeforeExit)
                    _exit(code);  // ends while holding it
            }
            _exit(code);  // the destructor released it
        }
        char c = 0;
        return read(toParent[0], &c, 1) == 1;
    }
    int Finish() {
        char c = 'g';
        if (write(toChild[1], &c, 1) != 1)
            return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
            close(fd);
        return WEXITSTATUS(status);
    }
};

}  // namespace

TEST(KMutex, SerialisesProcessesAndReleasesOnDestruction) {
    const CKString name = UniqueName("serialise");
    Holder holder;
    ASSERT_TRUE(holder.Start(name, true));

    KMutex mine(name);
    ASSERT_TRUE(mine.HasMutex());
    EXPECT_EQ(mine.Wait(0), KMutex::kWaitTimeout);

    // 0 retries waits once, 2 retries three times, both in vain.
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(mine.WaitWithRetry(20, 2));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(55));
    started = std::chrono::steady_clock::now();
    EXPECT_FALSE(mine.WaitWithRetry(100, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190));

    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_TRUE(mine.WaitWithRetry(100, 10));
    // This thread holds it now; another object of the same name in another
    // process must wait until this one is destroyed.
}

TEST(KMutex, DestructorGivesTheMutexBack) {
    const CKString name = UniqueName("destructor");
    {
        KMutex first(name);
        ASSERT_EQ(first.Wait(0), KMutex::kWaitAcquired);
        EXPECT_EQ(first.Wait(0), KMutex::kWaitAcquired);  // the owner may wait again
    }
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 1;
        {
            KMutex other(name);
            code = other.Wait(0) == KMutex::kWaitAcquired ? 0 : 1;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "both acquisitions must be released";
}

TEST(KMutex, OwnerEndingWhileHoldingItLeavesItAbandoned) {
    const CKString name = UniqueName("abandoned");
    Holder holder;
    ASSERT_TRUE(holder.Start(name, false));
    KMutex mine(name);
    EXPECT_EQ(mine.Wait(0), KMutex::kWaitTimeout);
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(mine.Wait(1000), KMutex::kWaitAbandoned);
    // Held now: a further wait of the owner acquires it again.
    EXPECT_EQ(mine.Wait(0), KMutex::kWaitAcquired);
}

TEST(KMutex, WaitWithRetryAnswersTrueForAnAbandonedMutexItNowOwns) {
    const CKString name = UniqueName("abandoned-retry");
    Holder holder;
    ASSERT_TRUE(holder.Start(name, false));
    EXPECT_EQ(holder.Finish(), 0);
    KMutex mine(name);
    EXPECT_TRUE(mine.WaitWithRetry(1000, 0));
}

TEST(KMutex, WithoutAMutexEveryWaitAnswersInvalidHandle) {
    const CKString name = UniqueName("broken");
    // Something that is not a mutex sits under the mutex's shared-memory name.
    const std::string object = plat::NamedMutex::SharedObjectName(name.View());
    const int fd = shm_open(object.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "garbage", 7), 7);
    close(fd);

    KMutex broken(name);
    EXPECT_FALSE(broken.HasMutex());
    EXPECT_EQ(broken.Wait(10), KMutex::kNoMutex);
    EXPECT_FALSE(broken.WaitWithRetry(1, 3));
    shm_unlink(object.c_str());
}
