// Fixed-block pools, the pool manager and the per-thread storage.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/MemoryPool.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse the inner condition,
// even behind a defined() check on the same line.
#define TEST_WITH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer through this macro instead. Should both branches apply, repeating an
// identical definition is allowed.
#define TEST_WITH_ASAN 1
#endif
#if defined(TEST_WITH_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A manager of the test's own, so chunk counts are exact.
struct PrivateManager {
    // Must stay ahead of the manager: members are built in order and destroyed in reverse, so the
    // lock exists before the manager receives it and outlives it. Tests likewise declare their
    // pools after this struct, because a pool hands its free blocks to the manager when destroyed.
    StaticLibCriticalResource lock;
    GlobalMemoryPoolManager manager{lock};
};

// Marks a block over its full size. Giving neighbouring blocks different patterns makes an overlap
// visible to a later Holds.
void Fill(void* block, size_t size, unsigned char pattern) { std::memset(block, pattern, size); }

bool Holds(const void* block, size_t size, unsigned char pattern) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != pattern)
            return false;
    return true;
}

}  // namespace

// Block sizes are rounded up to a multiple of 8 with 8 as the least: 0 gives 8, 12 gives 16 and 65
// gives 72. A refill count of 0 is raised to 2, a name is cut to 64 characters, and a null name
// becomes an empty one.
TEST(FixedBlockSizeMemoryPool, ConstructorRaisesBlockSizeRefillCountAndCutsName) {
    PrivateManager m;
    struct Case {
        size_t requested;
        size_t expected;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {4, 8}, {8, 8}, {12, 16}, {16, 16}, {17, 24}, {64, 64}, {65, 72}};
    for (const Case& c : cases) {
        FixedBlockSizeMemoryPool pool(u"p", c.requested, 10, true, false, &m.manager);
        EXPECT_EQ(pool.GetBlockSize(), c.expected) << c.requested;
    }
    FixedBlockSizeMemoryPool small(u"p", 8, 0, true, false, &m.manager);
    EXPECT_EQ(small.GetRefillCount(), 2u);

    std::u16string longName(100, u'x');
    FixedBlockSizeMemoryPool named(longName.c_str(), 8, 2, true, false, &m.manager);
    EXPECT_EQ(std::u16string(named.GetName()), std::u16string(64, u'x'));
    FixedBlockSizeMemoryPool unnamed(nullptr, 8, 2, true, false, &m.manager);
    EXPECT_EQ(std::u16string(unnamed.GetName()), u"");
}

TEST(FixedBlockSizeMemoryPool, RefillsInBatchesAndReusesReturnedBlocks) {
    PrivateManager m;
    FixedBlockSizeMemoryPool pool(u"Test", 24, 4, true, false, &m.manager);
    // Creating a pool takes no memory; the first allocation fetches the first chunk.
    EXPECT_EQ(m.manager.GetChunkCount(), 0u);

    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(pool.AllocateFromPool(24));
    // One batch of four blocks has served all four requests and is now used up.
    EXPECT_EQ(m.manager.GetChunkCount(), 1u);
    EXPECT_EQ(pool.GetFreeBlockCount(), 0u);
    // Distinct, non-overlapping, pointer-aligned blocks.
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % sizeof(void*), 0u);
        // All blocks are filled before any is checked, so a write that spills into a neighbour
        // would spoil that neighbour's pattern.
        Fill(blocks[i], 24, static_cast<unsigned char>(i + 1));
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], 24, static_cast<unsigned char>(i + 1)));

    void* fifth = pool.AllocateFromPool(24);  // second batch
    EXPECT_EQ(m.manager.GetChunkCount(), 2u);
    // The second batch brought four blocks and one was handed out at once.
    EXPECT_EQ(pool.GetFreeBlockCount(), 3u);

    pool.ReturnToPool(blocks[2], 24);
    EXPECT_EQ(pool.AllocateFromPool(24), blocks[2]);  // last in, first out
    pool.ReturnToPool(nullptr, 24);                  // ignored
    EXPECT_EQ(pool.GetFreeBlockCount(), 3u);

    for (void* b : blocks)
        pool.ReturnToPool(b, 24);
    pool.ReturnToPool(fifth, 24);
    // Three blocks were free and five came back, which makes both batches of four complete.
    EXPECT_EQ(pool.GetFreeBlockCount(), 8u);
    const FixedBlockSizeMemoryPoolStatistics& s = pool.GetStatistics();
    // Four first requests, the fifth and the repeated one make 6. The returns are also 6: one
    // early, four from the list and the fifth; the null return is not counted.
    EXPECT_EQ(s.m_uAllocations, 6u);
    EXPECT_EQ(s.m_uReturns, 6u);
    EXPECT_EQ(s.m_uRefills, 2u);
    EXPECT_EQ(s.m_uBlocksObtained, 8u);
}

// 100 bytes do not fit a 16-byte block, so the pool passes the request on without taking a chunk.
// The size given on return must be the one requested, since it decides whether the block goes to
// the free list or to the general allocator.
TEST(FixedBlockSizeMemoryPool, OversizedRequestsUseTheGeneralAllocator) {
    PrivateManager m;
    FixedBlockSizeMemoryPool pool(u"Base", 16, 4, true, false, &m.manager);
    void* big = pool.AllocateFromPool(100);
    Fill(big, 100, 0xAB);  // a pool block would overflow here
    EXPECT_EQ(m.manager.GetChunkCount(), 0u);
    pool.ReturnToPool(big, 100);
    EXPECT_EQ(pool.GetFreeBlockCount(), 0u);
    EXPECT_EQ(pool.GetStatistics().m_uOversizedRequests, 1u);
}

TEST(FixedBlockSizeMemoryPool, CombineMovesFreeListAndStatistics) {
    PrivateManager m;
    FixedBlockSizeMemoryPool a(u"A", 32, 3, true, false, &m.manager);
    FixedBlockSizeMemoryPool b(u"B", 32, 5, true, false, &m.manager);
    FixedBlockSizeMemoryPool other(u"C", 48, 5, true, false, &m.manager);

    // One allocation fetches the batch of three, and the return makes all three free again.
    a.ReturnToPool(a.AllocateFromPool(32), 32);  // a: 3 free
    void* held = b.AllocateFromPool(32);         // b: 4 free
    ASSERT_EQ(a.GetFreeBlockCount(), 3u);
    ASSERT_EQ(b.GetFreeBlockCount(), 4u);

    EXPECT_FALSE(a.CombineOtherMemoryPoolWithThisOne(other));  // different block size
    EXPECT_FALSE(a.CombineOtherMemoryPoolWithThisOne(a));
    // The 3 and 4 free blocks add up to 7, and one allocation and one refill from each side give 2
    // and 2. The source pool is left empty with its counters cleared. The two refused calls before
    // this must have changed nothing, or these sums would not hold.
    EXPECT_TRUE(a.CombineOtherMemoryPoolWithThisOne(b));
    EXPECT_EQ(a.GetFreeBlockCount(), 7u);
    EXPECT_EQ(b.GetFreeBlockCount(), 0u);
    EXPECT_EQ(a.GetStatistics().m_uAllocations, 2u);
    EXPECT_EQ(a.GetStatistics().m_uRefills, 2u);
    EXPECT_EQ(b.GetStatistics().m_uAllocations, 0u);

    // Every block of the merged list can be handed out exactly once.
    std::vector<void*> all;
    for (int i = 0; i < 7; ++i)
        all.push_back(a.AllocateFromPool(32));
    all.push_back(held);
    // Sorting puts equal addresses side by side, so adjacent_find would reveal a block handed out
    // twice.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Still the two original chunks: the seven allocations were met from the merged list without a
    // refill.
    EXPECT_EQ(m.manager.GetChunkCount(), 2u);
    // The block that came from the other pool may be returned here too; what matters is the equal
    // block size.
    for (void* p : all)
        a.ReturnToPool(p, 32);
}

TEST(GlobalMemoryPoolManager, DestroyedPoolsHandTheirFreeListsOn) {
    PrivateManager m;
    void* held = nullptr;
    {
        FixedBlockSizeMemoryPool first(u"First", 40, 10, true, false, &m.manager);
        held = first.AllocateFromPool(40);
        Fill(held, 40, 0x5A);
    }
    // Ten blocks were carved and one is still held, so nine pass to the manager.
    EXPECT_EQ(m.manager.GetRecycledBlockCount(40), 9u);
    EXPECT_TRUE(Holds(held, 40, 0x5A));  // still valid after its pool is gone

    FixedBlockSizeMemoryPool second(u"Second", 40, 10, true, false, &m.manager);
    second.ReturnToPool(held, 40);  // joins the live pool
    // The returned block and the nine recycled ones cover exactly these ten requests.
    for (int i = 0; i < 10; ++i)
        second.AllocateFromPool(40);
    EXPECT_EQ(m.manager.GetChunkCount(), 1u);  // nothing new was carved
    EXPECT_EQ(m.manager.GetRecycledBlockCount(40), 0u);

    // Lists of other block sizes are not handed out.
    FixedBlockSizeMemoryPool third(u"Third", 48, 2, true, false, &m.manager);
    // The recycled list has the wrong block size for this pool, so it needs a chunk of its own,
    // the second.
    third.ReturnToPool(third.AllocateFromPool(48), 48);
    EXPECT_EQ(m.manager.GetChunkCount(), 2u);
}

// Pools of one block size that come and go together (the pools of a thread
// that ends, then of the next thread) each find the list a pool of their
// name left, and take no new chunks, however often that repeats.
TEST(GlobalMemoryPoolManager, PoolsOfOneSizeThatComeAgainTakeNoNewChunks) {
    PrivateManager m;
    size_t chunks = 0;
    for (int round = 0; round < 4; ++round) {
        // The small one asks first; the big one is destroyed first, so its
        // list is the first one of the size.
        FixedBlockSizeMemoryPool small(u"Small", 40, 10, true, false, &m.manager);
        // Declared last and therefore destroyed first, which puts its list ahead of the small
        // pool's in the manager.
        FixedBlockSizeMemoryPool big(u"Big", 40, 10, true, false, &m.manager);
        std::vector<void*> smallBlocks, bigBlocks;
        for (int i = 0; i < 2; ++i)
            smallBlocks.push_back(small.AllocateFromPool(40));
        // Thirty blocks take three batches of ten, the small pool takes one, and so the first
        // round ends with the four chunks expected below.
        for (int i = 0; i < 30; ++i)
            bigBlocks.push_back(big.AllocateFromPool(40));
        std::vector<void*> all(smallBlocks);
        all.insert(all.end(), bigBlocks.begin(), bigBlocks.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << round;
        // The first round sets the measure; later rounds must get by with the same chunks.
        if (round == 0)
            chunks = m.manager.GetChunkCount();
        EXPECT_EQ(m.manager.GetChunkCount(), chunks) << round;
        // Both pools have taken their lists back. If the small one had received the big list, the
        // big one would have had to fetch new chunks.
        EXPECT_EQ(m.manager.GetRecycledBlockCount(40), 0u) << round;
        for (void* block : smallBlocks)
            small.ReturnToPool(block, 40);
        for (void* block : bigBlocks)
            big.ReturnToPool(block, 40);
    }
    EXPECT_EQ(chunks, 4u);
    // The last round's pools are gone, so all four chunks of ten blocks lie with the manager.
    EXPECT_EQ(m.manager.GetRecycledBlockCount(40), 40u);
}

TEST(GlobalMemoryPoolManager, DoesNothingOnceDestroyed) {
    StaticLibCriticalResource lock;
    // Building the manager in a local buffer lets the test end its life at a chosen point, while
    // its bytes stay in place for the calls that come after.
    alignas(GlobalMemoryPoolManager) unsigned char storage[sizeof(GlobalMemoryPoolManager)];
    auto* manager = ::new (storage) GlobalMemoryPoolManager(lock);
    // 99 marks a manager in service and -67, checked below, a destroyed one.
    EXPECT_EQ(manager->GetMarker(), 99);

    // Held by pointer so that the pool can be destroyed after its manager, the order this test is
    // about.
    auto pool = std::make_unique<FixedBlockSizeMemoryPool>(u"Late", 16, 2, true, false, manager);
    void* a = pool->AllocateFromPool(16);
    void* b = pool->AllocateFromPool(16);
    // Puts a block on the free list, so that the pool still has something to offer the manager
    // when it is destroyed at the end.
    pool->ReturnToPool(a, 16);
    (void)b;

    manager->~GlobalMemoryPoolManager();  // frees every chunk
    EXPECT_EQ(manager->GetMarker(), -67);
    EXPECT_FALSE(manager->IsInService());

    void* head = nullptr;
    void* tail = nullptr;
    size_t count = 0;
    // A refused request leaves the caller's head, tail and count as they were.
    EXPECT_FALSE(manager->ObtainFreeListForMemoryPool(16, 4, head, tail, count));
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(count, 0u);
    // Poses as a one-block list. Its value would change if the manager linked it in.
    int local = 0;
    manager->RecycleMemoryPoolFreeList(16, &local, &local, 1);  // ignored, nothing touched
    EXPECT_EQ(local, 0);

    // A pool whose manager is gone cannot refill.
    auto fresh = std::make_unique<FixedBlockSizeMemoryPool>(u"Fresh", 16, 2, true, false, manager);
    // With no free block of its own and a manager that gives none, the pool reports the failure as
    // an allocation failure.
    EXPECT_THROW(fresh->AllocateFromPool(16), std::bad_alloc);
    fresh.reset();
    // The old pool's free list lies in the freed chunks; destroying the pool
    // offers it to the manager, which is out of service and reads nothing.
    pool.reset();
}

#if defined(TEST_WITH_ASAN)
// A block is poisoned while it lies in the pool and made usable again when handed out, so the
// sanitizer can catch use after return even though the memory is never freed. The second
// allocation gets the same block because the last one returned is the first one reused.
TEST(FixedBlockSizeMemoryPool, ReturnedBlocksArePoisonedUnderAddressSanitizer) {
    PrivateManager m;
    FixedBlockSizeMemoryPool pool(u"Poison", 32, 2, true, false, &m.manager);
    char* p = static_cast<char*>(pool.AllocateFromPool(32));
    EXPECT_FALSE(__asan_address_is_poisoned(p + 16));
    pool.ReturnToPool(p, 32);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 16));
    EXPECT_EQ(pool.AllocateFromPool(32), p);
    EXPECT_FALSE(__asan_address_is_poisoned(p + 16));
    pool.ReturnToPool(p, 32);
}
#endif

// ---------------------------------------------------------------------------
// Per-thread storage
// ---------------------------------------------------------------------------
TEST(UtilitiesDllPerThreadStorage, EachThreadHasItsOwnObjectPoolsAndStacks) {
    ASSERT_TRUE(UtilitiesDllPerThreadStorage::IsInitialized());
    UtilitiesDllPerThreadStorage& mine = UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
    // A second call on the same thread answers the same object.
    EXPECT_EQ(&mine, &UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject());
    EXPECT_EQ(std::u16string(mine.GetSharedPtrMemoryPool().GetName()), u"struct SharedPtrInfoStruct");
    EXPECT_EQ(mine.GetSharedPtrMemoryPool().GetBlockSize(), 16u);
    EXPECT_EQ(mine.GetSharedPtrMemoryPool().GetRefillCount(), 4000u);

    FixedBlockSizeMemoryPool* p24 = UtilitiesDllPerThreadStorage::GetMemoryPool(24);
    ASSERT_NE(p24, nullptr);
    EXPECT_EQ(p24->GetBlockSize(), 24u);
    // A request is served by the next larger pool, so 20 bytes go to the 24-byte one. 129 is past
    // the largest pooled size of 128 and gets no pool.
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetMemoryPool(20), p24);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetMemoryPool(129), nullptr);

    UtilitiesDllPerThreadStorage* theirs = nullptr;
    FixedBlockSizeMemoryPool* theirPool = nullptr;
    ConstraintExecutionContextStack* theirStack = nullptr;
    int theirTop = 0;
    // The thread just records addresses and a number. Its objects may be gone after the join, so
    // the pointers are compared below and never followed.
    std::thread t([&] {
        theirs = &UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
        theirPool = UtilitiesDllPerThreadStorage::GetMemoryPool(24);
        theirStack = &UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        theirTop = theirStack->GetMostRecentContext();
    });
    t.join();
    EXPECT_NE(theirs, &mine);
    EXPECT_NE(theirPool, p24);
    EXPECT_NE(theirStack, &UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack());
    // What a new thread's stack answers before anything has been pushed.
    EXPECT_EQ(theirTop, 31500);
    EXPECT_EQ(&UtilitiesDllPerThreadStorage::GetExecutionContextStack(),
              &UtilitiesDllPerThreadStorage::GetExecutionContextStack());
}

// A block belongs to no particular thread: it joins the pool of whichever thread returns it. That
// the very next allocation there yields the same address shows it went onto that thread's free
// list.
TEST(UtilitiesDllPerThreadStorage, BlockFreedOnAnotherThreadJoinsThatThreadsPool) {
    void* block = UtilitiesDllPerThreadStorage::GetMemoryPool(48)->AllocateFromPool(48);
    Fill(block, 48, 0x11);
    size_t before = 0, after = 0;
    void* reused = nullptr;
    std::thread t([&] {
        FixedBlockSizeMemoryPool* pool = UtilitiesDllPerThreadStorage::GetMemoryPool(48);
        before = pool->GetFreeBlockCount();
        pool->ReturnToPool(block, 48);
        after = pool->GetFreeBlockCount();
        reused = pool->AllocateFromPool(48);
        pool->ReturnToPool(reused, 48);
    });
    t.join();
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(reused, block);
}

TEST(UtilitiesDllPerThreadStorage, ThreadExitKeepsBlocksInUseElsewhereValid) {
    // Counted first so that the checks are relative; other threads of the test program may have
    // storage as well.
    const size_t listedBefore = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
    GlobalMemoryPoolManager& manager = GlobalMemoryPoolManager::GetGlobalMemoryPoolManager();

    std::vector<void*> blocks;
    std::atomic<size_t> listedWhileRunning{0};
    size_t freeAtExit = 0, recycledAtExit = 0;
    std::thread t([&] {
        // The first access creates this thread's storage, which raises the number of listed
        // objects by one.
        FixedBlockSizeMemoryPool* pool = UtilitiesDllPerThreadStorage::GetMemoryPool(56);
        for (int i = 0; i < 100; ++i) {
            void* b = pool->AllocateFromPool(56);
            Fill(b, 56, static_cast<unsigned char>(i));
            blocks.push_back(b);
        }
        listedWhileRunning = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
        // Taken after the last allocation, so nothing changes the free list between this count and
        // the end of the thread.
        freeAtExit = pool->GetFreeBlockCount();
        recycledAtExit = manager.GetRecycledBlockCount(56);
    });
    t.join();
    EXPECT_EQ(listedWhileRunning.load(), listedBefore + 1);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), listedBefore);
    // The ended thread's free blocks went to the manager.
    EXPECT_EQ(manager.GetRecycledBlockCount(56), recycledAtExit + freeAtExit);

    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], 56, static_cast<unsigned char>(i))) << i;
    FixedBlockSizeMemoryPool* mine = UtilitiesDllPerThreadStorage::GetMemoryPool(56);
    // The pool that produced these blocks no longer exists, so they go to this thread's pool of
    // the same size.
    for (void* b : blocks)
        mine->ReturnToPool(b, 56);
}

// Works in two phases with a join between them. The producers each write their own vector and have
// ended before the second group reads any, so the vectors need no lock. What runs concurrently is
// the pools and the manager behind them.
TEST(UtilitiesDllPerThreadStorage, ManyThreadsAllocatingAndFreeingAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<void*>> produced(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            FixedBlockSizeMemoryPool* pool = UtilitiesDllPerThreadStorage::GetMemoryPool(16);
            for (int i = 0; i < kBlocks; ++i) {
                void* b = pool->AllocateFromPool(16);
                // The pattern is the producer's index, which lets the neighbour tell whose block
                // it is and whether anything overwrote it.
                Fill(b, 16, static_cast<unsigned char>(t));
                produced[t].push_back(b);
            }
        });
    for (auto& th : threads)
        th.join();
    threads.clear();
    // Each thread frees its neighbour's blocks.
    std::atomic<int> bad{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Wraps around: thread 7 frees the blocks of thread 0.
            const int from = (t + 1) % kThreads;
            FixedBlockSizeMemoryPool* pool = UtilitiesDllPerThreadStorage::GetMemoryPool(16);
            for (void* b : produced[from]) {
                // Checked before the return, because the contents belong to the pool from then on.
                if (!Holds(b, 16, static_cast<unsigned char>(from)))
                    ++bad;
                pool->ReturnToPool(b, 16);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(bad.load(), 0);
}

// Unload, run in a child process so the rest of this program keeps its
// storage: the remaining objects are freed, the constraint stack reports the
// missing storage once and then serves a process-wide stack, and SharedPtr
// still works from the process-wide pool.
TEST(UtilitiesDllPerThreadStorage, ProcessDetachCleansUpEveryThreadsObject) {
    // Empties the output buffers before the fork; otherwise parent and child could both print what
    // was pending.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        auto check = [&](bool ok, int bit) {
            if (!ok)
                failures |= 1 << bit;
        };
        // Made before the unload and read again after it, to show that existing pointers keep
        // working.
        SharedPtr<int> survivor(new int(7));
        UtilitiesDllPerThreadStorage::GetMemoryPool(32);
        // This thread has already ended at the unload, so its storage went the ordinary way.
        std::thread([] { UtilitiesDllPerThreadStorage::GetMemoryPool(32); }).join();
        // A thread that never ends before the unload.
        std::atomic<bool> ready{false};
        // pause() keeps the thread alive and its storage listed. It is detached because a join
        // would never return.
        std::thread lingering([&] {
            UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
            // Set after the storage exists, so the wait below cannot end too early.
            ready = true;
            pause();
        });
        lingering.detach();
        while (!ready)
            std::this_thread::yield();
        // At least this thread's object and the lingering thread's.
        check(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount() >= 2, 0);

        UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
        check(!UtilitiesDllPerThreadStorage::IsInitialized(), 1);
        check(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount() == 0, 2);
        // This getter answers null when there is no storage, unlike
        // GetUtilitiesDllPerThreadStorageObject, which throws further down.
        check(UtilitiesDllPerThreadStorage::GetExistingUtilitiesDllPerThreadStorageObject() == nullptr, 3);
        bool threw = false;
        try {
            UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        } catch (const ExceptionAccessPriorToInitialization&) {
            threw = true;
        } catch (...) {
        }
        check(threw, 4);
        // The first call after the unload threw; from the second on, callers get the shared stack,
        // the same one each time.
        ConstraintExecutionContextStack* s1 = &UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        ConstraintExecutionContextStack* s2 = &UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        check(s1 == s2, 5);
        SharedPtr<int> late(new int(3));
        SharedPtr<int> copy = late;
        check(*copy == 3 && copy.GetReferenceCount() == 2, 6);
        check(*survivor == 7, 7);
        bool threwStorage = false;
        try {
            UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
        } catch (const ExceptionAccessPriorToInitialization&) {
            threwStorage = true;
        } catch (...) {
        }
        check(threwStorage, 8);
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bit mask)";
}

namespace {
// A pooled class with a virtual destructor and a larger derived class:
// sized delete must hand each block back to the pool of its own size.
struct PooledBase {
    // Because the destructor is virtual, deleting through a base pointer gives a sized operator
    // delete the size of the real class. Without that, a PooledDerived would be returned as if it
    // were a PooledBase and reach the wrong pool.
    KOVRA_POOLED_ALLOCATION
    virtual ~PooledBase() = default;
    uint64_t tag = 0;
};
struct PooledDerived : PooledBase {
    char payload[200] = {};  // beyond the largest pooled size
};
}  // namespace

// Containers over PooledAllocator and pooled classes outlive the thread that
// made them: another thread reads, extends and destroys them, and the
// blocks come back whole (sizes past 128 bytes, such as bucket arrays, go
// through the general allocator).
TEST(PooledAllocator, ContainersAndObjectsMadeOnAnEndedThreadStayUsableElsewhere) {
    using Set = std::set<uint64_t, std::less<uint64_t>, PooledAllocator<uint64_t>>;
    using Map = std::unordered_map<uint64_t, std::string, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                   PooledAllocator<std::pair<const uint64_t, std::string>>>;
    // Held by pointer so that a thread other than the one that fills them can destroy them.
    auto set = std::make_unique<Set>();
    auto map = std::make_unique<Map>();
    std::vector<std::unique_ptr<PooledBase>> objects;
    std::thread maker([&] {
        for (uint64_t i = 0; i < 2000; ++i) {
            set->insert(i * 3);
            map->emplace(i, std::to_string(i));
            // Odd numbers make the large class and even ones the small, so both pooled and general
            // blocks are deleted through the same base pointer.
            auto object = i % 2 ? std::unique_ptr<PooledBase>(new PooledDerived()) : std::make_unique<PooledBase>();
            object->tag = i;
            objects.push_back(std::move(object));
        }
    });
    maker.join();

    ASSERT_EQ(set->size(), 2000u);
    ASSERT_EQ(map->size(), 2000u);
    for (uint64_t i = 0; i < 2000; ++i) {
        EXPECT_EQ(set->count(i * 3), 1u) << i;
        EXPECT_EQ(map->at(i), std::to_string(i)) << i;
        EXPECT_EQ(objects[i]->tag, i);
    }
    // Erasing half here and adding again reuses the freed nodes; the
    // contents stay exact.
    for (uint64_t i = 0; i < 2000; i += 2) {
        // Takes out the even positions, leaving the multiples of three that came from odd ones.
        set->erase(i * 3);
        map->erase(i);
    }
    for (uint64_t i = 0; i < 2000; i += 2) {
        // One more than a multiple of three cannot equal a key that stayed, so each insert adds an
        // element. The map's new keys start at 5000, past the old ones.
        set->insert(i * 3 + 1);
        map->emplace(i + 5000, "again");
    }
    // 1000 erased and 1000 added. Of the samples below, 3 came from position 1 and stayed, 0 was
    // erased, and 1 is new.
    EXPECT_EQ(set->size(), 2000u);
    EXPECT_EQ(set->count(3), 1u);
    EXPECT_EQ(set->count(0), 0u);
    EXPECT_EQ(set->count(1), 1u);
    EXPECT_EQ(map->size(), 2000u);
    EXPECT_EQ(map->at(5000), "again");
    EXPECT_EQ(map->count(0), 0u);
    EXPECT_EQ(map->at(1), "1");

    // Destroyed on a third thread.
    std::thread([&] {
        // This thread neither created nor changed the containers, so all their blocks go back
        // through pools it did not take them from.
        objects.clear();
        set.reset();
        map.reset();
    }).join();
}
