#pragma once
// Class-level allocation of objects aligned to a cache line, for the
// classes the constraint runs read most (declared alignas(64)).
//
// The general allocator's aligned form (memalign) splits a larger chunk on
// every call and leaves the cut-off pieces behind, which makes building
// and freeing thousands of such objects several times dearer than plain
// allocations. Here a block is a plain allocation of whole cache lines, at
// least 80 bytes more than the object; the object starts at the first
// cache-line boundary at least 16 bytes past the block's start, and the two
// words before it hold the block's address and its size in lines.
//
// Every model builds and frees thousands of these objects (conditions and
// constraints) in a few sizes, so a released block is kept on a free list
// of the releasing thread, by its size, and the next allocation of that
// size on the thread takes it back without a call to the general
// allocator. Blocks are interchangeable between threads: a block freed on
// another thread than the one that allocated it joins the freeing thread's
// list. A thread keeps at most kMaximumKeptPerSize blocks of a size. When
// it ends its lists are left to the process (up to kMaximumKeptPerSize
// blocks of a size in all; the rest is freed; the main thread's end, which
// ends the process, frees them all), and a thread that finds its
// list of a size empty takes one of those lists over before it asks the
// general allocator: a new thread builds its first models from the blocks
// an ended one released. Under AddressSanitizer a kept block is poisoned,
// so a use after release is reported as a use after free.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "toolbox/core/MemoryPool.h"

namespace CacheLineAllocation {

inline constexpr size_t kLine = 64;
// Blocks of up to this many lines are kept for reuse; larger ones go back
// to the general allocator at once.
inline constexpr size_t kMaximumKeptLines = 12;
inline constexpr uint32_t kMaximumKeptPerSize = 8192;

// The calling thread's free lists, by block size in lines (trivial, so that
// the hot path reads them without a guard; the set-up registers the
// thread's clean-up). Initial-exec, as the data model's storage pointer
// (CoreDllPerThreadStorageBase.h): the library's thread-local block is in
// the static block already, so a use is one load with no call.
struct FreeLists {
    void* heads[kMaximumKeptLines + 1];
    uint32_t counts[kMaximumKeptLines + 1];
    // 0 not set up, 1 in use, 2 the thread's clean-up has run.
    int32_t state;
};
extern constinit thread_local FreeLists t_freeLists __attribute__((tls_model("initial-exec")));

// Sets the calling thread's lists up (registers their clean-up at the end
// of the thread); false when the clean-up has run already.
bool SetUpThisThread() noexcept;

// Makes a list of blocks of `lines` lines that an ended thread left the
// calling thread's own and takes its first block; null when none is left
// (or the thread's clean-up has run).
void* TakeLeftBlocks(size_t lines) noexcept;

inline size_t LinesFor(size_t size) noexcept { return (size + 80 + kLine - 1) / kLine; }

inline void* Place(void* block, size_t lines) noexcept
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + 2 * sizeof(void*);
    void** object = reinterpret_cast<void**>((start + kLine - 1) & ~uintptr_t(kLine - 1));
    object[-1] = block;
    object[-2] = reinterpret_cast<void*>(lines);
    return object;
}

inline void* Allocate(size_t size)
{
    const size_t lines = LinesFor(size);
    if (lines <= kMaximumKeptLines) {
        FreeLists& lists = t_freeLists;
        if (void* block = lists.heads[lines]) {
            KovraPoolDetail::UnpoisonBlock(block, lines * kLine);
            lists.heads[lines] = *static_cast<void**>(block);
            --lists.counts[lines];
            return Place(block, lines);
        }
        if (void* block = TakeLeftBlocks(lines))
            return Place(block, lines);
    }
    void* block = std::malloc(lines * kLine);
    if (!block)
        throw std::bad_alloc();
    return Place(block, lines);
}

// Release for a thread whose lists are not in use yet (or no longer), for a
// full list and for a block too large to keep.
void ReleaseSlowPath(void* block, size_t lines) noexcept;

inline void Release(void* object) noexcept
{
    if (!object)
        return;
    void* block = static_cast<void**>(object)[-1];
    const size_t lines = reinterpret_cast<uintptr_t>(static_cast<void**>(object)[-2]);
    // The lists are found once: the rarer cases go out of line, so that
    // nothing here makes the compiler look them up again.
    FreeLists& lists = t_freeLists;
    if (lines <= kMaximumKeptLines && lists.state == 1 && lists.counts[lines] < kMaximumKeptPerSize) {
        *static_cast<void**>(block) = lists.heads[lines];
        lists.heads[lines] = block;
        ++lists.counts[lines];
        KovraPoolDetail::PoisonFreeBlockBody(block, lines * kLine);
        return;
    }
    ReleaseSlowPath(block, lines);
}

// The releases of many objects on one thread at once (a model's rules die
// together with its engine): Add takes an object's block as Release would,
// onto a chain of its size held here; Flush (also the destructor) puts each
// chain at the head of the thread's list of that size in one step. The
// lists, and the blocks that go to the general allocator (past a list's
// limit, or all of them on a thread whose lists are no longer in use), are
// then those that the releases one by one in the order of the Adds would
// have left.
class ReleaseBatch {
public:
    ReleaseBatch() noexcept = default;
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
    ~ReleaseBatch() { Flush(); }

    // The storage of an object of a class of this allocation, its
    // destructor run (null is ignored).
    void Add(void* object) noexcept
    {
        if (!object)
            return;
        void* block = static_cast<void**>(object)[-1];
        const size_t lines = reinterpret_cast<uintptr_t>(static_cast<void**>(object)[-2]);
        if (lines > kMaximumKeptLines) {
            ReleaseSlowPath(block, lines);
            return;
        }
        void* const head = m_heads[lines];
        *static_cast<void**>(block) = head;
        if (!head)
            m_tails[lines] = block;
        m_heads[lines] = block;
        ++m_counts[lines];
        KovraPoolDetail::PoisonFreeBlockBody(block, lines * kLine);
    }
    void Flush() noexcept;

private:
    void* m_heads[kMaximumKeptLines + 1] = {};
    void* m_tails[kMaximumKeptLines + 1] = {};
    uint32_t m_counts[kMaximumKeptLines + 1] = {};
};

}  // namespace CacheLineAllocation

// In the public part of an alignas(64) class: its objects, and those of its
// derived classes, come from CacheLineAllocation.
#define KOVRA_CACHE_LINE_ALLOCATION                                                                          \
    static void* operator new(size_t size, std::align_val_t) { return CacheLineAllocation::Allocate(size); } \
    static void* operator new(size_t size) { return CacheLineAllocation::Allocate(size); }                  \
    static void operator delete(void* object, std::align_val_t) noexcept { CacheLineAllocation::Release(object); } \
    static void operator delete(void* object, size_t, std::align_val_t) noexcept                           \
    {                                                                                                        \
        CacheLineAllocation::Release(object);                                                                \
    }                                                                                                        \
    static void operator delete(void* object) noexcept { CacheLineAllocation::Release(object); }            \
    static void operator delete(void* object, size_t) noexcept { CacheLineAllocation::Release(object); }
