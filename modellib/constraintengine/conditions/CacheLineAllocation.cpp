#include "modellib/constraintengine/conditions/CacheLineAllocation.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace CacheLineAllocation {

constinit thread_local FreeLists t_freeLists __attribute__((tls_model("initial-exec"))) = {};

namespace {

// The lists ended threads left, by block size. A list on it belongs to no
// thread; the lock hands it over whole.
struct LeftLists {
    struct List {
        void* head;
        uint32_t count;
    };
    std::mutex mutex;
    std::vector<List> lists[kMaximumKeptLines + 1];
    uint32_t blocks[kMaximumKeptLines + 1] = {};
};

// How many lists LeftLists holds (read without the lock, so that a thread
// with nothing to take asks no lock).
std::atomic<uint32_t> s_leftListCount{0};

LeftLists& Left()
{
    // Never destroyed: a thread may end after the process's statics are gone.
    static LeftLists* const left = new LeftLists;
    return *left;
}

void FreeList(void* block, size_t lines) noexcept
{
    while (block) {
        KovraPoolDetail::UnpoisonBlock(block, lines * kLine);
        void* next = *static_cast<void**>(block);
        std::free(block);
        block = next;
    }
}

// Leaves the calling thread's kept blocks to the process when the thread
// ends; a release after that goes to the general allocator.
struct ThreadCleanUp {
    ~ThreadCleanUp()
    {
        FreeLists& lists = t_freeLists;
        lists.state = 2;
        LeftLists& left = Left();
        // The process's main thread: the process ends, every kept block goes.
        const bool ending = gettid() == getpid();
        if (ending) {
            std::lock_guard<std::mutex> guard(left.mutex);
            for (size_t lines = 0; lines <= kMaximumKeptLines; ++lines) {
                for (const LeftLists::List& list : left.lists[lines])
                    FreeList(list.head, lines);
                s_leftListCount.fetch_sub(static_cast<uint32_t>(left.lists[lines].size()), std::memory_order_relaxed);
                left.lists[lines].clear();
                left.blocks[lines] = 0;
            }
        }
        for (size_t lines = 0; lines <= kMaximumKeptLines; ++lines) {
            void* head = lists.heads[lines];
            const uint32_t count = lists.counts[lines];
            lists.heads[lines] = nullptr;
            lists.counts[lines] = 0;
            if (!head)
                continue;
            bool kept = false;
            if (!ending) {
                std::lock_guard<std::mutex> guard(left.mutex);
                if (left.blocks[lines] + count <= kMaximumKeptPerSize) {
                    left.lists[lines].push_back({head, count});
                    left.blocks[lines] += count;
                    s_leftListCount.fetch_add(1, std::memory_order_relaxed);
                    kept = true;
                }
            }
            if (!kept)
                FreeList(head, lines);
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

void ReleaseSlowPath(void* block, size_t lines) noexcept
{
    FreeLists& lists = t_freeLists;
    if (lines <= kMaximumKeptLines && lists.counts[lines] < kMaximumKeptPerSize &&
        (lists.state == 1 || (lists.state == 0 && SetUpThisThread()))) {
        *static_cast<void**>(block) = lists.heads[lines];
        lists.heads[lines] = block;
        ++lists.counts[lines];
        KovraPoolDetail::PoisonFreeBlockBody(block, lines * kLine);
        return;
    }
    std::free(block);
}

void ReleaseBatch::Flush() noexcept
{
    FreeLists& lists = t_freeLists;
    for (size_t lines = 0; lines <= kMaximumKeptLines; ++lines) {
        void* block = m_heads[lines];
        if (!block)
            continue;
        void* const tail = m_tails[lines];
        uint32_t count = m_counts[lines];
        m_heads[lines] = nullptr;
        m_tails[lines] = nullptr;
        m_counts[lines] = 0;
        const bool inUse = lists.state == 1 || (lists.state == 0 && SetUpThisThread());
        // The blocks added after the list was full, or all of them when the
        // lists are not in use, go to the general allocator, as the single
        // releases would send them; the chain holds the last added first.
        const uint32_t room = inUse ? kMaximumKeptPerSize - lists.counts[lines] : 0;
        while (count > room) {
            void* const next = *static_cast<void**>(block);
            KovraPoolDetail::UnpoisonBlock(block, lines * kLine);
            std::free(block);
            block = next;
            --count;
        }
        if (!count)
            continue;
        *static_cast<void**>(tail) = lists.heads[lines];
        lists.heads[lines] = block;
        lists.counts[lines] += count;
    }
}

void* TakeLeftBlocks(size_t lines) noexcept
{
    if (s_leftListCount.load(std::memory_order_relaxed) == 0 || lines > kMaximumKeptLines)
        return nullptr;
    FreeLists& lists = t_freeLists;
    if (lists.heads[lines] || !SetUpThisThread())
        return nullptr;
    LeftLists& left = Left();
    {
        std::lock_guard<std::mutex> guard(left.mutex);
        std::vector<LeftLists::List>& kept = left.lists[lines];
        if (kept.empty())
            return nullptr;
        lists.heads[lines] = kept.back().head;
        lists.counts[lines] = kept.back().count;
        left.blocks[lines] -= kept.back().count;
        kept.pop_back();
        s_leftListCount.fetch_sub(1, std::memory_order_relaxed);
    }
    void* block = lists.heads[lines];
    KovraPoolDetail::UnpoisonBlock(block, lines * kLine);
    lists.heads[lines] = *static_cast<void**>(block);
    --lists.counts[lines];
    return block;
}

}  // namespace CacheLineAllocation
