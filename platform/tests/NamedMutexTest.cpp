/*
 * Tries NamedMutex from several handles, threads and forked processes: recursion, timeouts,
 * abandonment, and the life of the shared object behind a name. Handles opened under one name
 * share one mutex, and ownership belongs to the thread, not to the handle. Exclusion is therefore
 * tested from another thread or through InChild, since a second Wait on the owning thread would
 * just succeed. Each test first makes a ScopedKovraRoot, which also gives its mutexes names of
 * their own, because the root is part of the object's name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/testing/ScopedKovraRoot.h"
#include "platform/threads/NamedMutex.h"

using namespace plat;

namespace {

// The object name depends on the current KOVRA_ROOT, so the answer holds for the root in force at
// the call.
bool SharedObjectExists(std::u16string_view name) {
    struct stat st{};
    return stat(("/dev/shm/" + NamedMutex::SharedObjectName(name)).c_str(), &st) == 0;
}

// Runs body in a forked child; the child's exit code is body's result.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = fork();
    // _exit ends the child right here, without exit handlers and without writing out stdio buffers
    // copied from the parent.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which no body here returns, so a crash can't pass for a
    // result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedMutex, RecursiveForItsOwner) {
    ScopedKovraRoot root;
    NamedMutex m(u"Kovra\\Recursive");
    ASSERT_TRUE(m.IsOpen());
    EXPECT_EQ(m.Wait(0), WAIT_OBJECT_0);
    // Returns at once even with INFINITE because this thread is the owner. The mutex is now held
    // twice and needs two releases.
    EXPECT_EQ(m.Wait(INFINITE), WAIT_OBJECT_0);
    uint32_t other = 0;
    std::thread t([&] {
        NamedMutex same(u"Kovra\\Recursive");
        other = same.Wait(50);
    });
    t.join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(m.Release());
    // The two holds are used up, so a third release is refused and the reason is left in the last
    // error.
    EXPECT_FALSE(m.Release());
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    std::thread u([&] {
        NamedMutex same(u"Kovra\\Recursive");
        other = same.Wait(1000);
        // Without this release the thread would end as owner and leave the mutex abandoned.
        if (other == WAIT_OBJECT_0)
            same.Release();
    });
    u.join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(NamedMutex, ExcludesOtherProcesses) {
    ScopedKovraRoot root;
    NamedMutex m(u"Global\\Kovra PtPc Cache");
    ASSERT_EQ(m.Wait(0), WAIT_OBJECT_0);
    // The child is forked while the parent holds the mutex, yet doesn't inherit the ownership: its
    // wait must time out.
    EXPECT_EQ(InChild([] {
                  NamedMutex same(u"Global\\Kovra PtPc Cache");
                  return same.Wait(100) == WAIT_TIMEOUT ? 0 : 1;
              }),
              0);
    ASSERT_TRUE(m.Release());
    // Exit code 1 means the wait failed, 2 the release.
    EXPECT_EQ(InChild([] {
                  NamedMutex same(u"Global\\Kovra PtPc Cache");
                  if (same.Wait(1000) != WAIT_OBJECT_0)
                      return 1;
                  return same.Release() ? 0 : 2;
              }),
              0);
    // WAIT_OBJECT_0, not WAIT_ABANDONED: the child released before it ended.
    EXPECT_EQ(m.Wait(0), WAIT_OBJECT_0);
    m.Release();
}

TEST(NamedMutex, OwnerDyingLeavesItAbandoned) {
    ScopedKovraRoot root;
    NamedMutex m(u"Kovra\\Abandoned");
    ASSERT_TRUE(m.IsOpen());
    // A child process takes the mutex and ends without releasing it.
    EXPECT_EQ(InChild([] {
                  NamedMutex same(u"Kovra\\Abandoned");
                  // The handle closes as the body returns, but closing doesn't release, so the
                  // process ends as owner.
                  return same.Wait(1000) == WAIT_OBJECT_0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(m.Wait(1000), WAIT_ABANDONED);  // and now this thread owns it
    std::atomic<uint32_t> other{0};
    std::thread t([&] { other = NamedMutex(u"Kovra\\Abandoned").Wait(0); });
    t.join();
    EXPECT_EQ(other.load(), WAIT_TIMEOUT);
    ASSERT_TRUE(m.Release());

    // The same for a thread of this process.
    std::thread owner([&] { EXPECT_EQ(m.Wait(0), WAIT_OBJECT_0); });
    owner.join();
    // The ended thread used this very handle, and the wait still reports abandonment.
    EXPECT_EQ(m.Wait(1000), WAIT_ABANDONED);
    ASSERT_TRUE(m.Release());
    // Abandonment is reported once; after a normal release the mutex is ordinary again.
    EXPECT_EQ(m.Wait(0), WAIT_OBJECT_0);
    m.Release();
    // The dead owners don't keep the object alive.
    m.Close();
    EXPECT_FALSE(SharedObjectExists(u"Kovra\\Abandoned"));
}

TEST(NamedMutex, NamesAndLifetime) {
    ScopedKovraRoot root;
    const std::u16string name = u"Kovra/Odd \\ name: \u00e9";
    const std::string object = NamedMutex::SharedObjectName(name);
    // The name becomes a single file name in /dev/shm, where a slash would mean a subfolder.
    EXPECT_EQ(object.find('/'), std::string::npos);
    EXPECT_NE(object, NamedMutex::SharedObjectName(u"Kovra_Odd___name___"));  // sanitising doesn't merge names
    EXPECT_NE(object, NamedMutex::SharedObjectName(u"kovra/odd \\ name: \u00e9"));  // case counts

    {
        NamedMutex first;
        EXPECT_EQ(first.Open(name), ERROR_SUCCESS);
        NamedMutex second;
        // ERROR_ALREADY_EXISTS is a kind of success here: the handle is open, on the object the
        // first one made.
        EXPECT_EQ(second.Open(name), ERROR_ALREADY_EXISTS);
        EXPECT_TRUE(second.IsOpen());
        EXPECT_TRUE(SharedObjectExists(name));
    }
    EXPECT_FALSE(SharedObjectExists(name));  // gone with its last user

    {
        ScopedKovraRoot otherRoot;
        EXPECT_NE(NamedMutex::SharedObjectName(name), object);
    }

    NamedMutex closed;
    EXPECT_EQ(closed.Wait(0), WAIT_FAILED);
    EXPECT_FALSE(closed.Release());

    // Closing while owning keeps the ownership (and doesn't crash).
    NamedMutex held(u"Kovra\\Held");
    ASSERT_EQ(held.Wait(0), WAIT_OBJECT_0);
    held.Close();
    NamedMutex again(u"Kovra\\Held");
    EXPECT_EQ(again.Wait(0), WAIT_OBJECT_0);  // recursive: this thread still owns it
    // Two releases are due: one for the hold taken through the closed handle, one for the wait
    // just above.
    EXPECT_TRUE(again.Release());
    EXPECT_TRUE(again.Release());

    NamedMutex local(u"");
    ASSERT_TRUE(local.IsOpen());
    EXPECT_EQ(local.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(local.Release());
}

}  // namespace
