#pragma once
// UtilitiesDllPerThreadStorage: what the library keeps for each thread.
//
// Every thread that uses the library gets one storage object, created on its
// first use and found again through a thread-local slot without a lock. It
// holds
//   - the thread's fixed-block pools: the pool of SharedPtr control blocks
//     ("struct SharedPtrInfoStruct") and one pool per small block size
//     (GetMemoryPool),
//   - the thread's two stacks of execution contexts,
//   - the thread's caches (KDevmode property bags and attribute lists, PCL
//     halftones; see GlobalCaches).
// Nothing inside a storage object is locked: it is used by its own thread.
//
// A process-wide list of all storage objects (m_vpoAllocatedObjects) is
// guarded by m_soAllocatedObjectsVectorResource. When a thread ends, its
// object is removed from the list and destroyed; its pools hand their free
// lists to the GlobalMemoryPoolManager, so blocks still used by other threads
// stay valid. At unload of the library (the StaticInitializer's destructor)
// the pools of the remaining objects are merged into the calling thread's
// object and everything is freed.
//
// The main thread's object is cleaned up at unload (threads ending with the
// process never get a thread-exit notification).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/MemoryPool.h"

class PCLHalftonesCache;
class KDevmodePropertyBagCache;
class KDevmodeAttributeBytesIndexedListCache;
class UtilitiesDllPerThreadStorage;

namespace KovraPerThreadDetail {
// The calling thread's object (the lock-free fast path) and whether the
// thread-local slot is set up; owned by UtilitiesDllPerThreadStorage.cpp.
// Initial-exec, as SharedPtrInfoPool::t_pThreadPool.
extern constinit thread_local UtilitiesDllPerThreadStorage* t_pCurrentStorage __attribute__((tls_model("initial-exec")));
extern std::atomic<bool> g_bSlotAllocated;
}  // namespace KovraPerThreadDetail

class UtilitiesDllPerThreadStorage {
public:
    // Block sizes served by GetMemoryPool: multiples of 8 up to 128 bytes.
    static constexpr size_t kPoolGranularity = 8;
    static constexpr size_t kLargestPooledBlockSize = 128;
    static constexpr size_t kNumberOfBlockPools = kLargestPooledBlockSize / kPoolGranularity;

    // Name, block size and refill count of the SharedPtr control-block pools.
    static constexpr const char16_t* kSharedPtrPoolName = u"struct SharedPtrInfoStruct";
    static constexpr size_t kSharedPtrPoolBlockSize = 12;  // raised to 16 on 64-bit systems
    static constexpr size_t kSharedPtrPoolRefillCount = 4000;

    // The class of the one static object that sets the slot up at load and
    // cleans everything up at unload.
    class StaticInitializer {
    public:
        StaticInitializer();
        ~StaticInitializer();
        StaticInitializer(const StaticInitializer&) = delete;
        StaticInitializer& operator=(const StaticInitializer&) = delete;
    };

    // Allocates the thread-local slot (done once at load).
    static void InitializeDueToProcessAttach();
    // Only when a slot was allocated, under m_soAllocatedObjectsVectorResource:
    // merges the pools of the other listed objects into the calling thread's
    // (or, when it has none, the first listed) and frees them, cleans up the
    // calling thread's object, empties the list and frees the slot.
    static void CleanUpDueToProcessDetach();
    // True between InitializeDueToProcessAttach and CleanUpDueToProcessDetach.
    static bool IsInitialized() noexcept;

    // The calling thread's object, created on first use. Throws
    // ExceptionAccessPriorToInitialization before the slot exists (or after
    // unload) and ExceptionOutOfMemory when the object cannot be made.
    static UtilitiesDllPerThreadStorage& GetUtilitiesDllPerThreadStorageObject();
    // The calling thread's object when it already has one; never creates.
    static UtilitiesDllPerThreadStorage* GetExistingUtilitiesDllPerThreadStorageObject() noexcept;

    // The calling thread's stack of execution contexts; without a storage
    // object (after unload) one process-wide stack.
    static ExecutionContextStack& GetExecutionContextStack();
    // The calling thread's stack of constraint contexts. Without a storage
    // object it throws ExceptionAccessPriorToInitialization (slot not set up)
    // or ExceptionAutoPtrNull (object not made) once, and serves one
    // process-wide stack from then on.
    static ConstraintExecutionContextStack& GetConstraintExecutionContextStack();

    // The calling thread's caches (created on first use).
    static PCLHalftonesCache& GetPCLHalftonesCache();
    static KDevmodePropertyBagCache& GetKDevmodePropertyBagCache();
    static KDevmodeAttributeBytesIndexedListCache& GetKDevmodeAttributeBytesIndexedListCache();

    // The calling thread's pool for blocks of blockSize bytes (rounded up to
    // a multiple of 8), created on first use; null for blocks larger than
    // 128 bytes. Pooled classes call AllocateFromPool / ReturnToPool on it
    // from their operator new / operator delete.
    static FixedBlockSizeMemoryPool* GetMemoryPool(size_t blockSize) {
        UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
        if (storage && blockSize - 1 < kLargestPooledBlockSize &&
            KovraPerThreadDetail::g_bSlotAllocated.load(std::memory_order_relaxed)) {
            if (FixedBlockSizeMemoryPool* pool = storage->m_apBlockPools[(blockSize - 1) / kPoolGranularity].get())
                return pool;
        }
        return GetMemoryPoolSlowPath(blockSize);
    }

    // Blocks for the operator new / operator delete of pooled classes: up to
    // 128 bytes from the calling thread's pool of the size, larger ones from
    // the general allocator. A thread without storage (during unload) uses a
    // process-wide, locked pool of the size. ReturnPooledBlock must be given
    // the size the block was asked for (sized operator delete does).
    static void* AllocatePooledBlock(size_t size) {
        UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
        if (storage && size - 1 < kLargestPooledBlockSize &&
            KovraPerThreadDetail::g_bSlotAllocated.load(std::memory_order_relaxed)) {
            if (FixedBlockSizeMemoryPool* pool = storage->m_apBlockPools[(size - 1) / kPoolGranularity].get())
                return pool->AllocateFromPool(size);
        }
        return AllocatePooledBlockSlowPath(size);
    }
    static void ReturnPooledBlock(void* block, size_t size) noexcept {
        UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
        if (block && storage && size - 1 < kLargestPooledBlockSize &&
            KovraPerThreadDetail::g_bSlotAllocated.load(std::memory_order_relaxed)) {
            // The thread's own pool of the size class: alive, unserialized
            // and with blocks of at least `size` bytes.
            if (FixedBlockSizeMemoryPool* pool = storage->m_apBlockPools[(size - 1) / kPoolGranularity].get()) {
                pool->ReturnBlockToOwnPool(block);
                return;
            }
        }
        ReturnPooledBlockSlowPath(block, size);
    }

    // Called when the calling thread ends (also usable by a thread that
    // wants to give its storage back early): removes the thread's object
    // from the list and destroys it.
    static void ReleaseCallingThreadStorage() noexcept;

    // Diagnostics: how many storage objects are listed.
    static size_t GetAllocatedObjectCount() noexcept;

    // Members of this object.
    FixedBlockSizeMemoryPool& GetSharedPtrMemoryPool() noexcept { return m_oSharedPtrMemoryPool; }
    FixedBlockSizeMemoryPool* GetBlockPoolIfCreated(size_t index) const noexcept {
        return index < kNumberOfBlockPools ? m_apBlockPools[index].get() : nullptr;
    }

    UtilitiesDllPerThreadStorage(const UtilitiesDllPerThreadStorage&) = delete;
    UtilitiesDllPerThreadStorage& operator=(const UtilitiesDllPerThreadStorage&) = delete;

private:
    friend struct UtilitiesDllPerThreadStorageAccess;

    UtilitiesDllPerThreadStorage();
    ~UtilitiesDllPerThreadStorage();

    static UtilitiesDllPerThreadStorage* GetOrCreate(bool bThrowOnFailure);
    static FixedBlockSizeMemoryPool* GetMemoryPoolSlowPath(size_t blockSize);
    static void* AllocatePooledBlockSlowPath(size_t size);
    static void ReturnPooledBlockSlowPath(void* block, size_t size) noexcept;
    FixedBlockSizeMemoryPool& BlockPool(size_t index);
    void MergePoolsOf(UtilitiesDllPerThreadStorage& other) noexcept;
    // Destroys the caches and stacks while the pools are still alive.
    void ReleaseContents() noexcept;

    FixedBlockSizeMemoryPool m_oSharedPtrMemoryPool;
    std::unique_ptr<FixedBlockSizeMemoryPool> m_apBlockPools[kNumberOfBlockPools];
    ExecutionContextStack m_oExecutionContextStack;
    ConstraintExecutionContextStack m_oConstraintExecutionContextStack;
    std::unique_ptr<PCLHalftonesCache> m_pPCLHalftonesCache;
    std::unique_ptr<KDevmodePropertyBagCache> m_pKDevmodePropertyBagCache;
    std::unique_ptr<KDevmodeAttributeBytesIndexedListCache> m_pKDevmodeAttributeBytesIndexedListCache;

    // Process-wide (static objects of the library, constructed in this order
    // before its ordinary statics and destroyed after them).
    static StaticLibCriticalResource m_soAllocatedObjectsVectorResource;
    static std::vector<UtilitiesDllPerThreadStorage*> m_vpoAllocatedObjects;
    // The SharedPtr block pool of threads without a storage object (during
    // unload); used under m_soAllocatedObjectsVectorResource.
    static FixedBlockSizeMemoryPool m_soSharedPtrMemoryPoolForNewThreads;
};
