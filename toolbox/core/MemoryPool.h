#pragma once
// Fixed-block memory pools and the process-wide manager behind them.
//
// A FixedBlockSizeMemoryPool serves blocks of one size from a singly linked
// free list and takes no lock: every pool belongs to one thread (normally a
// member of that thread's per-thread storage). When its list is empty it
// fetches a batch of blocks from the GlobalMemoryPoolManager, which either
// hands over a free list that a destroyed pool left behind (same block size)
// or carves a new chunk from the general allocator.
//
// Blocks are interchangeable between pools of one block size: a block freed
// on another thread simply joins the freeing thread's pool. When a pool is
// destroyed (its thread ended) its free list goes back to the manager, so
// blocks still in use elsewhere stay valid. Chunks are freed only when the
// manager itself is destroyed, at unload of the library.
//
// Block sizes: a block holds the free-list link while it is free, so the
// size is raised to at least sizeof(void*) (8 bytes on 64-bit systems; the
// 32-bit minimum of 4 would not hold a pointer) and rounded up to a multiple
// of sizeof(void*), which keeps every block pointer-aligned. A class whose
// alignment is stricter than 8 bytes must not use a pool unless its size is
// a multiple of 16 (then every block is 16-aligned).
//
// A request larger than the block size (a derived class inheriting a pooled
// operator new) is served by the general allocator and given back to it by
// ReturnToPool with the same size.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRA_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KOVRA_POOL_ASAN)
#define KOVRA_POOL_ASAN 1
#endif
#if defined(KOVRA_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

class StaticLibCriticalResource;
class GlobalMemoryPoolManager;

namespace KovraPoolDetail {
// Under AddressSanitizer a free block's body (everything after its link) is
// poisoned, so a use after ReturnToPool is reported like a use after free.
inline void PoisonFreeBlockBody(void* block, size_t blockSize) noexcept {
#if defined(KOVRA_POOL_ASAN)
    if (blockSize > sizeof(void*))
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(void*), blockSize - sizeof(void*));
#else
    (void)block;
    (void)blockSize;
#endif
}
inline void UnpoisonBlock(void* block, size_t blockSize) noexcept {
#if defined(KOVRA_POOL_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(block, blockSize);
#else
    (void)block;
    (void)blockSize;
#endif
}
}  // namespace KovraPoolDetail

// Counters of one pool (moved along with its free list by Combine).
struct FixedBlockSizeMemoryPoolStatistics {
    uint64_t m_uAllocations = 0;          // blocks handed out from the free list
    uint64_t m_uReturns = 0;              // blocks given back to the free list
    uint64_t m_uRefills = 0;              // batches fetched from the manager
    uint64_t m_uBlocksObtained = 0;       // blocks those batches held
    uint64_t m_uOversizedRequests = 0;    // requests passed to the general allocator
};

class FixedBlockSizeMemoryPool {
public:
    static constexpr size_t kMaximumNameLength = 64;
    static constexpr size_t kMinimumBlockSize = sizeof(void*);
    static constexpr size_t kMinimumRefillCount = 2;

    // name: up to 64 characters (longer names are cut); blockSize: bytes per
    // block (raised and rounded as described above); refillCount: blocks
    // fetched at once when the list is empty (at least 2).
    // bKeepStatistics: count allocations, returns and refills.
    // bSerialized: take a lock around every operation, for a pool that
    // several threads share (the per-thread pools pass false).
    // manager: the chunk source; null is the process-wide manager.
    FixedBlockSizeMemoryPool(const char16_t* name, size_t blockSize, size_t refillCount, bool bKeepStatistics,
                             bool bSerialized, GlobalMemoryPoolManager* manager = nullptr);
    ~FixedBlockSizeMemoryPool();
    FixedBlockSizeMemoryPool(const FixedBlockSizeMemoryPool&) = delete;
    FixedBlockSizeMemoryPool& operator=(const FixedBlockSizeMemoryPool&) = delete;

    // One block of at least `size` bytes. Throws std::bad_alloc when no
    // memory can be had (also when the manager is no longer in service).
    void* AllocateFromPool(size_t size) {
        if (m_pHead && size <= m_uBlockSize && !m_bSerialized)
            return PopFreeBlock();
        return AllocateFromPoolSlowPath(size);
    }
    // Gives a block back; null is ignored. `size` is the size it was asked
    // for. A pool that is no longer alive leaves the block alone.
    void ReturnToPool(void* block, size_t size) noexcept {
        if (block && size <= m_uBlockSize && !m_bSerialized && m_iAliveMarker == kAlive) {
            PushFreeBlock(block);
            return;
        }
        ReturnToPoolSlowPath(block, size);
    }

    // The same for a caller that knows this pool to be alive, unserialized
    // and its own thread's, and the block (not null) to be at most the
    // block size: no check is made.
    void ReturnBlockToOwnPool(void* block) noexcept { PushFreeBlock(block); }

    // Moves the other pool's free list and statistics into this one when both
    // are alive and have the same block size; true when it did.
    bool CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& other) noexcept;

    const char16_t* GetName() const noexcept { return m_szName; }
    size_t GetBlockSize() const noexcept { return m_uBlockSize; }
    size_t GetRefillCount() const noexcept { return m_uRefillCount; }
    size_t GetFreeBlockCount() const noexcept { return m_uFreeBlocks; }
    bool IsAlive() const noexcept { return m_iAliveMarker == kAlive; }
    const FixedBlockSizeMemoryPoolStatistics& GetStatistics() const noexcept { return m_oStatistics; }

private:
    static constexpr int32_t kAlive = 0x506F6F6C;  // "Pool"
    static constexpr int32_t kDead = -1;

    struct FreeBlock {
        FreeBlock* m_pNext;
    };

    // The free list's two ends (the list must not be empty for Pop).
    void* PopFreeBlock() noexcept {
        FreeBlock* block = m_pHead;
        KovraPoolDetail::UnpoisonBlock(block, m_uBlockSize);
        m_pHead = block->m_pNext;
        if (!m_pHead)
            m_pTail = nullptr;
        --m_uFreeBlocks;
        if (m_bKeepStatistics)
            ++m_oStatistics.m_uAllocations;
        return block;
    }
    void PushFreeBlock(void* block) noexcept {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        FreeBlock* next = m_pHead;
        freed->m_pNext = next;
        m_pHead = freed;
        // The list had no tail exactly when it was empty.
        if (!next)
            m_pTail = freed;
        ++m_uFreeBlocks;
        KovraPoolDetail::PoisonFreeBlockBody(freed, m_uBlockSize);
        if (m_bKeepStatistics)
            ++m_oStatistics.m_uReturns;
    }

    void* AllocateFromPoolSlowPath(size_t size);
    void ReturnToPoolSlowPath(void* block, size_t size) noexcept;
    void* AllocateUnlocked(size_t size);
    void ReturnUnlocked(void* block, size_t size) noexcept;
    bool Refill();
    // Hands the free list to the manager (the list is empty afterwards).
    void RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager() noexcept;
    GlobalMemoryPoolManager& Manager() const noexcept;

    int32_t m_iAliveMarker;
    char16_t m_szName[kMaximumNameLength + 1];
    size_t m_uBlockSize;
    size_t m_uRefillCount;
    bool m_bKeepStatistics;
    bool m_bSerialized;
    GlobalMemoryPoolManager* m_pManager;
    FreeBlock* m_pHead = nullptr;
    FreeBlock* m_pTail = nullptr;
    size_t m_uFreeBlocks = 0;
    FixedBlockSizeMemoryPoolStatistics m_oStatistics;
    std::mutex m_oSerializeLock;
};

// The process-wide source of pool memory. Marker 99 while in service, -67
// once destroyed; every operation does nothing unless the marker is 99.
// Chunks come from the general allocator (there is no private heap here).
// Everything is guarded by the manager's own StaticLibCriticalResource.
class GlobalMemoryPoolManager {
public:
    static constexpr int32_t kInService = 99;
    static constexpr int32_t kDestroyed = -67;

    // The manager of the process (a static object of the library).
    static GlobalMemoryPoolManager& GetGlobalMemoryPoolManager() noexcept;

    // A manager guarded by `lock` (which must outlive it).
    explicit GlobalMemoryPoolManager(StaticLibCriticalResource& lock);
    // Frees every chunk, empties the lists, sets the marker to -67.
    ~GlobalMemoryPoolManager();
    GlobalMemoryPoolManager(const GlobalMemoryPoolManager&) = delete;
    GlobalMemoryPoolManager& operator=(const GlobalMemoryPoolManager&) = delete;

    bool IsInService() const noexcept { return m_iMarker.load(std::memory_order_acquire) == kInService; }
    int32_t GetMarker() const noexcept { return m_iMarker.load(std::memory_order_acquire); }

    // A linked free list of blocks of `blockSize` bytes for a pool: a list a
    // destroyed pool of that block size left behind, or a new chunk of
    // `refillCount` blocks. The first pointer of each block links to the
    // next; the last links to null. False (and nothing handed out) when out
    // of service or out of memory.
    // A list left by a pool of the asking pool's name (poolName) goes first: a
    // pool of that name on the next thread needs about as many blocks.
    bool ObtainFreeListForMemoryPool(size_t blockSize, size_t refillCount, void*& head, void*& tail,
                                     size_t& count, std::u16string_view poolName = {}) noexcept;

    // Takes over a pool's free list (linked as above), kept as a list of its
    // own that one later pool obtains whole. Out of service it does nothing
    // (the blocks belong to chunks already freed or about to be).
    void RecycleMemoryPoolFreeList(size_t blockSize, void* head, void* tail, size_t count,
                                   std::u16string_view poolName = {}) noexcept;

    // Diagnostics.
    size_t GetChunkCount() const noexcept;
    size_t GetRecycledFreeListCount() const noexcept;
    size_t GetRecycledBlockCount(size_t blockSize) const noexcept;

private:
    struct RecycledFreeList {
        size_t m_uBlockSize;
        void* m_pHead;
        void* m_pTail;
        size_t m_uCount;
        uint64_t m_uOwner;  // hash of the leaving pool's name
    };
    static uint64_t OwnerHash(std::u16string_view poolName) noexcept;

    std::atomic<int32_t> m_iMarker;
    StaticLibCriticalResource& m_oLock;
    std::vector<void*> m_vChunks;
    std::vector<RecycledFreeList> m_vRecycledFreeLists;
};
