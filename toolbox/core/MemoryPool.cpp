#include "toolbox/core/MemoryPool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "toolbox/core/CriticalResource.h"

namespace {

using KovraPoolDetail::PoisonFreeBlockBody;

size_t NormalizeBlockSize(size_t blockSize) noexcept {
    const size_t unit = sizeof(void*);
    if (blockSize < FixedBlockSizeMemoryPool::kMinimumBlockSize)
        blockSize = FixedBlockSizeMemoryPool::kMinimumBlockSize;
    if (blockSize > std::numeric_limits<size_t>::max() - unit)
        return blockSize - blockSize % unit;
    return (blockSize + unit - 1) / unit * unit;
}

}  // namespace

// ---------------------------------------------------------------------------
// The process-wide manager and its lock. They are constructed before every
// ordinary static object of the library (and so destroyed after all of
// them), and before the per-thread storage's own statics, which use them.
// ---------------------------------------------------------------------------
namespace {
__attribute__((init_priority(1100))) StaticLibCriticalResource s_oGlobalMemoryPoolManagerLock;
__attribute__((init_priority(1101))) GlobalMemoryPoolManager s_oGlobalMemoryPoolManager(s_oGlobalMemoryPoolManagerLock);
}  // namespace

GlobalMemoryPoolManager& GlobalMemoryPoolManager::GetGlobalMemoryPoolManager() noexcept {
    return s_oGlobalMemoryPoolManager;
}

GlobalMemoryPoolManager::GlobalMemoryPoolManager(StaticLibCriticalResource& lock)
    : m_iMarker(kInService), m_oLock(lock) {}

GlobalMemoryPoolManager::~GlobalMemoryPoolManager() {
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    m_iMarker.store(kDestroyed, std::memory_order_release);
    for (void* chunk : m_vChunks)
        ::operator delete(chunk);
    m_vChunks.clear();
    m_vChunks.shrink_to_fit();
    m_vRecycledFreeLists.clear();
    m_vRecycledFreeLists.shrink_to_fit();
}

uint64_t GlobalMemoryPoolManager::OwnerHash(std::u16string_view poolName) noexcept {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the code units
    for (char16_t unit : poolName) {
        hash ^= unit;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool GlobalMemoryPoolManager::ObtainFreeListForMemoryPool(size_t blockSize, size_t refillCount, void*& head,
                                                          void*& tail, size_t& count,
                                                          std::u16string_view poolName) noexcept {
    head = tail = nullptr;
    count = 0;
    if (!IsInService() || blockSize < sizeof(void*) || refillCount == 0)
        return false;
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    if (!IsInService())
        return false;

    // A list that a destroyed pool of this block size left behind, one of a
    // pool of the same name first.
    const uint64_t ownerHash = OwnerHash(poolName);
    auto found = m_vRecycledFreeLists.end();
    for (auto it = m_vRecycledFreeLists.begin(); it != m_vRecycledFreeLists.end(); ++it) {
        if (it->m_uBlockSize == blockSize && it->m_uCount > 0) {
            if (found == m_vRecycledFreeLists.end())
                found = it;
            if (it->m_uOwner == ownerHash) {
                found = it;
                break;
            }
        }
    }
    if (found != m_vRecycledFreeLists.end()) {
        head = found->m_pHead;
        tail = found->m_pTail;
        count = found->m_uCount;
        m_vRecycledFreeLists.erase(found);
        return true;
    }

    // A new chunk.
    if (refillCount > std::numeric_limits<size_t>::max() / blockSize)
        return false;
    const size_t bytes = blockSize * refillCount;
    void* chunk = ::operator new(bytes, std::nothrow);
    if (!chunk)
        return false;
    try {
        m_vChunks.push_back(chunk);
    } catch (...) {
        ::operator delete(chunk);
        return false;
    }
    char* base = static_cast<char*>(chunk);
    for (size_t i = 0; i < refillCount; ++i) {
        void* block = base + i * blockSize;
        void* next = (i + 1 < refillCount) ? base + (i + 1) * blockSize : nullptr;
        std::memcpy(block, &next, sizeof next);
        PoisonFreeBlockBody(block, blockSize);
    }
    head = base;
    tail = base + (refillCount - 1) * blockSize;
    count = refillCount;
    return true;
}

void GlobalMemoryPoolManager::RecycleMemoryPoolFreeList(size_t blockSize, void* head, void* tail, size_t count,
                                                        std::u16string_view poolName) noexcept {
    if (!head || !tail || count == 0 || !IsInService())
        return;
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    if (!IsInService())
        return;
    // Each pool's list is kept apart, also beside lists of the same block
    // size: several pools of one size (of a thread that ended) each find one
    // of them again, where one joined list would go whole to the first pool
    // and the others would take new chunks, thread after thread.
    try {
        m_vRecycledFreeLists.push_back(RecycledFreeList{blockSize, head, tail, count, OwnerHash(poolName)});
    } catch (...) {
        // Out of memory for the bookkeeping: the blocks stay unused in their
        // chunks, which are freed with the manager.
    }
}

size_t GlobalMemoryPoolManager::GetChunkCount() const noexcept {
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    return m_vChunks.size();
}

size_t GlobalMemoryPoolManager::GetRecycledFreeListCount() const noexcept {
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    return m_vRecycledFreeLists.size();
}

size_t GlobalMemoryPoolManager::GetRecycledBlockCount(size_t blockSize) const noexcept {
    OwnedCriticalResource owner(m_oLock, __FILE__, __LINE__, false);
    size_t n = 0;
    for (const RecycledFreeList& list : m_vRecycledFreeLists)
        if (list.m_uBlockSize == blockSize)
            n += list.m_uCount;
    return n;
}

// ---------------------------------------------------------------------------
// FixedBlockSizeMemoryPool
// ---------------------------------------------------------------------------
FixedBlockSizeMemoryPool::FixedBlockSizeMemoryPool(const char16_t* name, size_t blockSize, size_t refillCount,
                                                   bool bKeepStatistics, bool bSerialized,
                                                   GlobalMemoryPoolManager* manager)
    : m_iAliveMarker(kAlive),
      m_szName{},
      m_uBlockSize(NormalizeBlockSize(blockSize)),
      m_uRefillCount(std::max(refillCount, kMinimumRefillCount)),
      m_bKeepStatistics(bKeepStatistics),
      m_bSerialized(bSerialized),
      m_pManager(manager) {
    if (name) {
        size_t i = 0;
        for (; i < kMaximumNameLength && name[i]; ++i)
            m_szName[i] = name[i];
        m_szName[i] = u'\0';
    }
}

FixedBlockSizeMemoryPool::~FixedBlockSizeMemoryPool() {
    if (m_bSerialized)
        m_oSerializeLock.lock();
    m_iAliveMarker = kDead;
    RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();
    if (m_bSerialized)
        m_oSerializeLock.unlock();
}

GlobalMemoryPoolManager& FixedBlockSizeMemoryPool::Manager() const noexcept {
    return m_pManager ? *m_pManager : GlobalMemoryPoolManager::GetGlobalMemoryPoolManager();
}

void FixedBlockSizeMemoryPool::RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager() noexcept {
    if (m_pHead)
        Manager().RecycleMemoryPoolFreeList(m_uBlockSize, m_pHead, m_pTail, m_uFreeBlocks, m_szName);
    m_pHead = m_pTail = nullptr;
    m_uFreeBlocks = 0;
}

void* FixedBlockSizeMemoryPool::AllocateFromPoolSlowPath(size_t size) {
    if (!m_bSerialized)
        return AllocateUnlocked(size);
    std::lock_guard<std::mutex> guard(m_oSerializeLock);
    return AllocateUnlocked(size);
}

void FixedBlockSizeMemoryPool::ReturnToPoolSlowPath(void* block, size_t size) noexcept {
    if (!m_bSerialized) {
        ReturnUnlocked(block, size);
        return;
    }
    std::lock_guard<std::mutex> guard(m_oSerializeLock);
    ReturnUnlocked(block, size);
}

void* FixedBlockSizeMemoryPool::AllocateUnlocked(size_t size) {
    if (size > m_uBlockSize) {
        if (m_bKeepStatistics)
            ++m_oStatistics.m_uOversizedRequests;
        return ::operator new(size);
    }
    if (!IsAlive())
        throw std::bad_alloc();
    if (!m_pHead && !Refill())
        throw std::bad_alloc();
    return PopFreeBlock();
}

void FixedBlockSizeMemoryPool::ReturnUnlocked(void* block, size_t size) noexcept {
    if (!block)
        return;
    if (size > m_uBlockSize) {
        ::operator delete(block);
        return;
    }
    if (!IsAlive())
        return;
    PushFreeBlock(block);
}

bool FixedBlockSizeMemoryPool::Refill() {
    void* head = nullptr;
    void* tail = nullptr;
    size_t count = 0;
    if (!Manager().ObtainFreeListForMemoryPool(m_uBlockSize, m_uRefillCount, head, tail, count, m_szName))
        return false;
    m_pHead = static_cast<FreeBlock*>(head);
    m_pTail = static_cast<FreeBlock*>(tail);
    m_uFreeBlocks = count;
    if (m_bKeepStatistics) {
        ++m_oStatistics.m_uRefills;
        m_oStatistics.m_uBlocksObtained += count;
    }
    return true;
}

bool FixedBlockSizeMemoryPool::CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& other) noexcept {
    if (&other == this || !IsAlive() || !other.IsAlive() || other.m_uBlockSize != m_uBlockSize)
        return false;
    std::unique_lock<std::mutex> lockThis(m_oSerializeLock, std::defer_lock);
    std::unique_lock<std::mutex> lockOther(other.m_oSerializeLock, std::defer_lock);
    if (m_bSerialized && other.m_bSerialized)
        std::lock(lockThis, lockOther);
    else if (m_bSerialized)
        lockThis.lock();
    else if (other.m_bSerialized)
        lockOther.lock();

    if (other.m_pHead) {
        // other's list goes in front of ours.
        other.m_pTail->m_pNext = m_pHead;
        if (!m_pTail)
            m_pTail = other.m_pTail;
        m_pHead = other.m_pHead;
        m_uFreeBlocks += other.m_uFreeBlocks;
    }
    other.m_pHead = other.m_pTail = nullptr;
    other.m_uFreeBlocks = 0;

    m_oStatistics.m_uAllocations += other.m_oStatistics.m_uAllocations;
    m_oStatistics.m_uReturns += other.m_oStatistics.m_uReturns;
    m_oStatistics.m_uRefills += other.m_oStatistics.m_uRefills;
    m_oStatistics.m_uBlocksObtained += other.m_oStatistics.m_uBlocksObtained;
    m_oStatistics.m_uOversizedRequests += other.m_oStatistics.m_uOversizedRequests;
    other.m_oStatistics = FixedBlockSizeMemoryPoolStatistics();
    return true;
}
