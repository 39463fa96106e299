#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "modellib/constraintengine/conditions/CacheLineAllocation.h"

namespace {

bool OnLine(const void* p) { return reinterpret_cast<uintptr_t>(p) % CacheLineAllocation::kLine == 0; }

}  // namespace

// Every size around the line boundaries gets a block that starts on a line
// and holds the whole object (written to its last byte); a released block
// serves the next allocation of its size on the thread, while a block past
// the kept sizes goes back to the general allocator.
TEST(CacheLineAllocation, AlignedBlocksTheirSizesAndReuse)
{
    const size_t sizes[] = {1, 8, 48, 63, 64, 65, 127, 128, 176, 191, 192, 193, 256, 600, 688, 689, 1000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        void* first = CacheLineAllocation::Allocate(size);
        ASSERT_TRUE(OnLine(first));
        std::memset(first, 0xA5, size);
        CacheLineAllocation::Release(first);
        void* second = CacheLineAllocation::Allocate(size);
        ASSERT_TRUE(OnLine(second));
        std::memset(second, 0x5A, size);
        if (CacheLineAllocation::LinesFor(size) <= CacheLineAllocation::kMaximumKeptLines) {
            EXPECT_EQ(second, first);
        }
        CacheLineAllocation::Release(second);
    }
    CacheLineAllocation::Release(nullptr);
}

// A block released on another thread joins that thread's list and serves
// its next allocation of the size; the lists go with the thread.
TEST(CacheLineAllocation, ABlockReleasedOnAnotherThreadServesThatThread)
{
    void* block = CacheLineAllocation::Allocate(200);
    void* taken = nullptr;
    std::thread([&] {
        CacheLineAllocation::Release(block);
        taken = CacheLineAllocation::Allocate(200);
        std::memset(taken, 0, 200);
        CacheLineAllocation::Release(taken);
    }).join();
    EXPECT_EQ(taken, block);
}

// An ended thread leaves its lists to the process: the next thread's first
// allocation of the size takes the block the ended one released, whole and
// writable; a thread with blocks of its own keeps using those.
TEST(CacheLineAllocation, AnEndedThreadsBlocksServeTheNextThread)
{
    void* left = nullptr;
    void* taken = nullptr;
    void* own = nullptr;
    void* next = nullptr;
    std::thread([&] {
        left = CacheLineAllocation::Allocate(600);
        CacheLineAllocation::Release(left);
    }).join();
    std::thread([&] {
        own = CacheLineAllocation::Allocate(600);
        taken = CacheLineAllocation::Allocate(600);
        std::memset(taken, 0x3C, 600);
        CacheLineAllocation::Release(own);
        next = CacheLineAllocation::Allocate(600);
        CacheLineAllocation::Release(next);
        CacheLineAllocation::Release(taken);
    }).join();
    EXPECT_EQ(own, left);
    EXPECT_NE(taken, left);
    EXPECT_EQ(next, own);
}

// A batch of releases leaves the thread's lists as the releases one by one
// would: each size's next allocations take its blocks back, the last added
// first, and a block past the kept sizes goes to the general allocator. A
// list takes no more than its limit, and it keeps the blocks added first,
// as single releases past the limit would.
TEST(CacheLineAllocation, ABatchOfReleasesJoinsTheListsAsSingleReleasesWould)
{
    using namespace CacheLineAllocation;
    std::thread([] {
        void* small[3];
        void* large[2];
        for (void*& p : small)
            p = Allocate(200);
        for (void*& p : large)
            p = Allocate(600);
        void* huge = Allocate(1000);
        const size_t smallLines = LinesFor(200), largeLines = LinesFor(600);
        const uint32_t smallKept = t_freeLists.counts[smallLines], largeKept = t_freeLists.counts[largeLines];
        {
            ReleaseBatch batch;
            batch.Add(small[0]);
            batch.Add(large[0]);
            batch.Add(huge);
            batch.Add(nullptr);
            batch.Add(small[1]);
            batch.Add(large[1]);
            batch.Add(small[2]);
        }
        EXPECT_EQ(t_freeLists.counts[smallLines], smallKept + 3);
        EXPECT_EQ(t_freeLists.counts[largeLines], largeKept + 2);
        EXPECT_EQ(Allocate(200), small[2]);
        EXPECT_EQ(Allocate(200), small[1]);
        EXPECT_EQ(Allocate(600), large[1]);
        EXPECT_EQ(Allocate(200), small[0]);
        EXPECT_EQ(Allocate(600), large[0]);
        for (void* p : small)
            Release(p);
        for (void* p : large)
            Release(p);

        // Fill the list of one size to two below its limit, then release
        // five more through a batch: the list stops at the limit.
        const size_t lines = LinesFor(300);
        std::vector<void*> blocks(kMaximumKeptPerSize + 5);
        for (void*& p : blocks)
            p = Allocate(300);
        const size_t single = kMaximumKeptPerSize - 2 - t_freeLists.counts[lines];
        for (size_t i = 0; i < single; ++i)
            Release(blocks[i]);
        ASSERT_EQ(t_freeLists.counts[lines], kMaximumKeptPerSize - 2);
        {
            ReleaseBatch batch;
            for (size_t i = single; i < single + 5; ++i)
                batch.Add(blocks[i]);
        }
        EXPECT_EQ(t_freeLists.counts[lines], kMaximumKeptPerSize);
        EXPECT_EQ(Allocate(300), blocks[single + 1]);
        EXPECT_EQ(Allocate(300), blocks[single]);
        Release(blocks[single]);
        Release(blocks[single + 1]);
        for (size_t i = single + 5; i < blocks.size(); ++i)
            Release(blocks[i]);
        EXPECT_EQ(t_freeLists.counts[lines], kMaximumKeptPerSize);
    }).join();
}
