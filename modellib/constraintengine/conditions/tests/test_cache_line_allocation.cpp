#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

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
