#include "modellib/constraintengine/conditions/CacheLineAllocation.h"

namespace CacheLineAllocation {

constinit thread_local FreeLists t_freeLists = {};

namespace {

// Frees the calling thread's kept blocks when the thread ends; a release
// after that goes to the general allocator.
struct ThreadCleanUp {
    ~ThreadCleanUp()
    {
        FreeLists& lists = t_freeLists;
        lists.state = 2;
        for (size_t lines = 0; lines <= kMaximumKeptLines; ++lines) {
            void* block = lists.heads[lines];
            while (block) {
                KovraPoolDetail::UnpoisonBlock(block, lines * kLine);
                void* next = *static_cast<void**>(block);
                std::free(block);
                block = next;
            }
            lists.heads[lines] = nullptr;
            lists.counts[lines] = 0;
        }
    }
};

}  // namespace

bool SetUpThisThread() noexcept
{
    FreeLists& lists = t_freeLists;
    if (lists.state != 0)
        return lists.state == 1;
    // Constructed here, on the thread's first release; destroyed at its end.
    static thread_local ThreadCleanUp cleanUp;
    (void)cleanUp;
    lists.state = 1;
    return true;
}

}  // namespace CacheLineAllocation
