/*
 * Tests thread-local slots, events, threads, multi-object waits and per-thread message queues
 * against the real scheduler, using threads and child processes. Slot clean-ups report through
 * global counters, which a test resets before use and reads after joining its threads. Clean-up of
 * the main thread's value shows only when a process ends, so one test starts another in a child
 * and reads the file it leaves behind. Elsewhere events and spinning flags fix the order of steps
 * between threads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/ChildProcess.h"
#include "platform/threads/Thread.h"
#include "platform/threads/ThreadLocal.h"
#include "platform/threads/ThreadMessages.h"
#include "platform/win/WinError.h"

using namespace plat;

namespace {

std::atomic<int> g_cleaned{0};
std::atomic<intptr_t> g_cleanedSum{0};
// Not atomic: it is written before the threads start and read only in their clean-ups.
uint32_t g_secondSlot = kInvalidThreadSlot;

void CountCleanup(void* value) {
    ++g_cleaned;
    g_cleanedSum += reinterpret_cast<intptr_t>(value);
}

// Sets another slot while being cleaned up: that value is cleaned up too.
void ChainCleanup(void* value) {
    CountCleanup(value);
    SetThreadSlotValue(g_secondSlot, reinterpret_cast<void*>(100));
}

TEST(ThreadLocal, CleanupRunsAtThreadExit) {
    g_cleaned = 0;
    g_cleanedSum = 0;
    ThreadLocalSlot slot(ChainCleanup);
    ThreadLocalSlot second(CountCleanup);
    ThreadLocalSlot plain;  // no clean-up
    ASSERT_TRUE(slot.IsValid() && second.IsValid() && plain.IsValid());
    // Must be set before any thread exits, since ChainCleanup stores through this index.
    g_secondSlot = second.Index();

    std::vector<std::thread> threads;
    for (intptr_t i = 1; i <= 4; ++i)
        threads.emplace_back([&, i] {
            EXPECT_EQ(slot.Get(), nullptr);
            EXPECT_TRUE(slot.Set(reinterpret_cast<void*>(i)));
            EXPECT_TRUE(plain.Set(reinterpret_cast<void*>(i)));
            EXPECT_EQ(slot.Get(), reinterpret_cast<void*>(i));
        });
    // Slot clean-ups run while a thread exits, so the counters are final only after every join.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(g_cleaned.load(), 8);  // four values of each clean-up slot
    // Each thread adds its own i through ChainCleanup, then 100 through the second slot: 10 + 400
    // = 410. The plain slot adds nothing.
    EXPECT_EQ(g_cleanedSum.load(), 1 + 2 + 3 + 4 + 4 * 100);
    EXPECT_EQ(slot.Get(), nullptr);  // values are per thread
}

TEST(ThreadLocal, FreedSlotsForgetTheirValues) {
    g_cleaned = 0;
    const uint32_t slot = AllocThreadSlot(CountCleanup);
    ASSERT_NE(slot, kInvalidThreadSlot);
    std::atomic<bool> set{false}, freed{false};
    std::thread t([&] {
        SetThreadSlotValue(slot, reinterpret_cast<void*>(1));
        set = true;
        // Keeps the thread alive, with its value 1 still stored, until the slot has been freed and
        // a new one allocated.
        while (!freed)
            std::this_thread::yield();
    });
    while (!set)
        std::this_thread::yield();
    EXPECT_TRUE(SetThreadSlotValue(slot, reinterpret_cast<void*>(2)));
    EXPECT_TRUE(FreeThreadSlot(slot));
    EXPECT_FALSE(FreeThreadSlot(slot));
    EXPECT_EQ(GetThreadSlotValue(slot), nullptr);
    EXPECT_FALSE(SetThreadSlotValue(slot, reinterpret_cast<void*>(3)));
    const uint32_t again = AllocThreadSlot(CountCleanup);  // may reuse the index
    // If the index is reused, the old value 2 must not show through in the new slot.
    EXPECT_EQ(GetThreadSlotValue(again), nullptr);
    freed = true;
    t.join();
    // The thread exits after the new slot exists. Were its stale 1 taken for a value of that slot,
    // CountCleanup would raise this to 1.
    EXPECT_EQ(g_cleaned.load(), 0);  // the freed slot's value was the owner's to free
    FreeThreadSlot(again);
    EXPECT_EQ(GetThreadSlotValue(kInvalidThreadSlot), nullptr);
    EXPECT_FALSE(SetThreadSlotValue(kInvalidThreadSlot, nullptr));
}

// Takes ownership of a heap string holding the marker path. The temporary stream closes at the end
// of its statement, so the text is written out before the string is deleted.
void WriteMarker(void* value) {
    std::ofstream(static_cast<std::string*>(value)->c_str()) << "cleaned";
    delete static_cast<std::string*>(value);
}

// Run only as a child of ThreadLocal.MainThreadCleanupRunsAtProcessExit.
TEST(ThreadLocalChild, SetsMainThreadValue) {
    const std::string marker = childprocess::Role();
    if (marker.empty())
        GTEST_SKIP() << "runs only as a child process";
    // Static, so the slot outlives the test body; a local one would be destroyed before the
    // process exits.
    static ThreadLocalSlot slot(WriteMarker);
    ASSERT_TRUE(slot.Set(new std::string(marker)));
}

TEST(ThreadLocal, MainThreadCleanupRunsAtProcessExit) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/kovra-tls-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string marker = std::string(folder) + "/marker";
    const pid_t pid = childprocess::Start("ThreadLocalChild.SetsMainThreadValue", marker);
    ASSERT_GT(pid, 0);
    // The marker is read only after the child has ended, because its clean-up runs during exit.
    EXPECT_EQ(childprocess::Wait(pid), 0);
    std::ifstream in(marker);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "cleaned");
    std::remove(marker.c_str());
    rmdir(folder);
}

// The process id is kept, yet a child made by fork answers its own.
TEST(Threads, ProcessIdOfAForkedChildIsItsOwn) {
    ASSERT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(::getpid()));
    // Asked before the fork, so an id kept by the parent is already there for the child to
    // inherit.
    const uint32_t parent = GetCurrentProcessId();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without running the remaining tests or flushing output buffers
    // copied from the parent.
    if (child == 0)
        ::_exit(GetCurrentProcessId() == static_cast<uint32_t>(::getpid()) && GetCurrentProcessId() != parent ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetCurrentProcessId(), parent);
}

TEST(Threads, ThreadAndEvent) {
    Event go(false, false);
    Thread t;
    EXPECT_EQ(t.Wait(0), WAIT_FAILED);
    // The exit code tells how the wait ended: 7 if the event was signalled, 8 otherwise.
    ASSERT_TRUE(t.Start([&] { return go.Wait(INFINITE) == WAIT_OBJECT_0 ? 7u : 8u; }));
    EXPECT_FALSE(t.Start([] { return 0u; }));
    EXPECT_NE(t.GetThreadId(), 0u);
    EXPECT_NE(t.GetThreadId(), GetCurrentThreadId());
    EXPECT_EQ(t.Wait(20), WAIT_TIMEOUT);
    EXPECT_EQ(t.GetExitCode(), Thread::STILL_ACTIVE);
    go.Set();
    EXPECT_EQ(t.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(t.GetExitCode(), 7u);
    EXPECT_FALSE(go.IsSet());  // the auto-reset event let one waiter through

    Event manual(true, true);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    manual.Reset();
    EXPECT_EQ(manual.Wait(10), WAIT_TIMEOUT);
}

TEST(Threads, WaitForAnyAnswersTheFirstSignalledOrTimesOut) {
    Event stop(true, false), ready(false, false);
    Thread worker;
    // Nothing set: the time-out, and neither auto-reset nor manual event
    // is touched.
    EXPECT_EQ(WaitForAny({&stop, &ready}, 30), WAIT_TIMEOUT);
    // An empty list is an error, not a time-out, even with a zero wait.
    EXPECT_EQ(WaitForAny({}, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForAny({&stop, &worker}, 0), WAIT_FAILED);  // a thread never started

    // Both set: the lower index wins; the auto-reset one is taken only
    // when it is the answer.
    stop.Set();
    ready.Set();
    EXPECT_EQ(WaitForAny({&stop, &ready}, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ready.IsSet());
    // With the order swapped, ready is the answer and is consumed, so the next call finds only
    // stop, at index 1.
    EXPECT_EQ(WaitForAny({&ready, &stop}, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(ready.IsSet());
    EXPECT_EQ(WaitForAny({&ready, &stop}, 0), WAIT_OBJECT_0 + 1);
    // Left set, stop would win at index 0 in all the waits below.
    stop.Reset();

    // A thread's end and an event set from another thread wake a waiter.
    Event go(false, false);
    ASSERT_TRUE(worker.Start([&] { return go.Wait(INFINITE) == WAIT_OBJECT_0 ? 3u : 4u; }));
    EXPECT_EQ(WaitForAny({&stop, &worker}, 20), WAIT_TIMEOUT);
    Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        go.Set();
        return 0u;
    }));
    // Setting go lets the worker return, and its end signals index 1.
    EXPECT_EQ(WaitForAny({&stop, &worker}, INFINITE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(worker.GetExitCode(), 3u);
    Thread late;
    ASSERT_TRUE(late.Start([&] {
        ready.Set();
        return 0u;
    }));
    EXPECT_EQ(WaitForAny({&stop, &ready}, 5000), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(ready.IsSet());
}

}  // namespace

TEST(ThreadMessages, EachThreadTakesOnlyItsOwnInOrder) {
    const uint32_t self = plat::GetCurrentThreadId();
    plat::Event posted(true), taken(true);
    size_t otherTook = 0;
    plat::Thread thread;
    ASSERT_TRUE(thread.Start([&]() -> uint32_t {
        posted.Wait(plat::INFINITE);
        plat::ThreadMessage m;
        while (plat::PeekMessageW(&m, plat::PM_REMOVE))
            ++otherTook;
        taken.Set();
        return 0;
    }));
    // Posting to id 0 is refused, as checked below, so wait for a real id first.
    while (thread.GetThreadId() == 0)
        std::this_thread::yield();
    // Sends 0x400, 0x401, 0x402 with lParam 0, -1, -2. Converting to intptr_t before negating
    // keeps the values signed.
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(plat::PostThreadMessageW(self, 0x400 + i, i, -intptr_t(i)));
    ASSERT_TRUE(plat::PostThreadMessageW(thread.GetThreadId(), 0x500, 0, 0));
    // Signalled only after every post: the other thread's loop stops at the first empty peek and
    // would miss a later message.
    posted.Set();
    taken.Wait(plat::INFINITE);
    // The counter is not atomic; it is read only after taken reports that the loop has finished.
    EXPECT_EQ(otherTook, 1u);

    plat::ThreadMessage m;
    // PM_NOREMOVE copies the first message but leaves it queued, so the count stays 3 and the loop
    // starts again at 0x400.
    ASSERT_TRUE(plat::PeekMessageW(&m, plat::PM_NOREMOVE));
    EXPECT_EQ(m.message, 0x400u);
    EXPECT_EQ(plat::GetPendingThreadMessageCount(self), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(plat::PeekMessageW(&m, plat::PM_REMOVE));
        EXPECT_EQ(m.message, 0x400 + i);
        EXPECT_EQ(m.lParam, -intptr_t(i));
    }
    EXPECT_FALSE(plat::PeekMessageW(&m, plat::PM_REMOVE));
    EXPECT_FALSE(plat::PostThreadMessageW(0, 1, 0, 0));

    // A full queue refuses further posts.
    for (size_t i = 0; i < plat::kMaximumPendingMessages; ++i)
        ASSERT_TRUE(plat::PostThreadMessageW(self, 1, 0, 0));
    EXPECT_FALSE(plat::PostThreadMessageW(self, 1, 0, 0));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorQueueFull);
    // A null pointer discards the messages. Emptying the queue keeps them from reaching later
    // tests on this same thread.
    while (plat::PeekMessageW(nullptr, plat::PM_REMOVE)) {
    }
}
