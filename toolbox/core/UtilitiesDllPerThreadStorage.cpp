/*
 * Gives each thread its own object with execution stacks, caches and memory pools, and routes
 * small allocations and SharedPtr control blocks to that thread's pools. GetOrCreate builds the
 * object on first use, enters it in a list kept under one lock and binds it to a pthread key whose
 * destructor frees it when the thread ends. The fast paths read a thread-local pointer together
 * with an atomic flag that is true only between set-up and clean-up. While the flag is false,
 * stacks, blocks and control blocks fall back to process-wide objects. At unload the objects of
 * the other threads are folded into one, which is then deleted.
 */
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "toolbox/core/GlobalCaches.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/PerThreadObjects.h"
#include "toolbox/core/SharedPtr.h"

static_assert(sizeof(SharedPtrInfoStruct) <= 16, "a control block fits a 16-byte pool block");

namespace KovraPerThreadDetail {
// Written only by the thread it belongs to. After clean-up it may still hold the address of a
// deleted object in other threads, so it must not be followed unless g_bSlotAllocated is true.
constinit thread_local UtilitiesDllPerThreadStorage* t_pCurrentStorage __attribute__((tls_model("initial-exec"))) = nullptr;
// Constant initialisation makes this read false before any constructor has run, so very early
// calls take the paths without storage.
constinit std::atomic<bool> g_bSlotAllocated{false};
}  // namespace KovraPerThreadDetail

// Shortcut to the SharedPtr pool inside the thread's storage object. It has to be set and cleared
// together with t_pCurrentStorage, or it would point into a deleted object.
constinit thread_local FixedBlockSizeMemoryPool* SharedPtrInfoPool::t_pThreadPool __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

// The thread-local slot. The key's destructor tells us that a thread ends;
// the thread_local pointer is the lock-free fast path.
pthread_key_t s_oThreadSlotKey;
// A second name for the same flag, not a copy.
std::atomic<bool>& s_bSlotAllocated = KovraPerThreadDetail::g_bSlotAllocated;

// Whether the process-wide SharedPtr pool may still be used.
std::atomic<bool> s_bFallbackPoolAlive{false};

// Whether GetConstraintExecutionContextStack has failed once already.
std::atomic<bool> s_bConstraintStackFailureReported{false};

// The argument can be ignored because the release works from the thread-local pointer. The pthread
// library calls this only for threads whose slot holds a non-null value.
void OnThreadExit(void*) { UtilitiesDllPerThreadStorage::ReleaseCallingThreadStorage(); }

// Stacks for threads without a storage object. Never destroyed, so they can
// be handed out during and after unload.
ExecutionContextStack& ProcessWideExecutionContextStack() {
    static ExecutionContextStack* s_pStack = new ExecutionContextStack();
    return *s_pStack;
}

ConstraintExecutionContextStack& ProcessWideConstraintExecutionContextStack() {
    static ConstraintExecutionContextStack* s_pStack = new ConstraintExecutionContextStack();
    return *s_pStack;
}

// Entry i names the blocks of (i + 1) * 8 bytes; the order has to match the block size that
// BlockPool computes from the same index.
const char16_t* const kBlockPoolNames[UtilitiesDllPerThreadStorage::kNumberOfBlockPools] = {
    u"Blocks of 8 bytes",   u"Blocks of 16 bytes",  u"Blocks of 24 bytes",  u"Blocks of 32 bytes",
    u"Blocks of 40 bytes",  u"Blocks of 48 bytes",  u"Blocks of 56 bytes",  u"Blocks of 64 bytes",
    u"Blocks of 72 bytes",  u"Blocks of 80 bytes",  u"Blocks of 88 bytes",  u"Blocks of 96 bytes",
    u"Blocks of 104 bytes", u"Blocks of 112 bytes", u"Blocks of 120 bytes", u"Blocks of 128 bytes"};

}  // namespace

// Access to the private statics for the helpers below.
struct UtilitiesDllPerThreadStorageAccess {
    static StaticLibCriticalResource& Lock() { return UtilitiesDllPerThreadStorage::m_soAllocatedObjectsVectorResource; }
    static FixedBlockSizeMemoryPool& FallbackPool() {
        return UtilitiesDllPerThreadStorage::m_soSharedPtrMemoryPoolForNewThreads;
    }
    static UtilitiesDllPerThreadStorage* GetOrCreate(bool bThrowOnFailure) {
        return UtilitiesDllPerThreadStorage::GetOrCreate(bThrowOnFailure);
    }
};

// ---------------------------------------------------------------------------
// Static objects, in the order of their creation (destroyed in reverse):
// the list lock, the list, the SharedPtr pool of threads without storage,
// and the initializer that sets the slot up. They come after the pool
// manager and its lock and before every ordinary static of the library.
// ---------------------------------------------------------------------------
__attribute__((init_priority(1110))) StaticLibCriticalResource
    UtilitiesDllPerThreadStorage::m_soAllocatedObjectsVectorResource;
__attribute__((init_priority(1111))) std::vector<UtilitiesDllPerThreadStorage*>
    UtilitiesDllPerThreadStorage::m_vpoAllocatedObjects;
__attribute__((init_priority(1112))) FixedBlockSizeMemoryPool
    UtilitiesDllPerThreadStorage::m_soSharedPtrMemoryPoolForNewThreads(
        UtilitiesDllPerThreadStorage::kSharedPtrPoolName, UtilitiesDllPerThreadStorage::kSharedPtrPoolBlockSize,
        UtilitiesDllPerThreadStorage::kSharedPtrPoolRefillCount, true, false);

namespace {
// Brackets the lifetime of the fallback pool. Its priority places it directly after the pool, so
// the flag rises once the pool exists and falls before the pool is destroyed.
struct FallbackPoolGuard {
    FallbackPoolGuard() { s_bFallbackPoolAlive.store(true); }
    ~FallbackPoolGuard() {
        // Taking the list lock makes this wait for an AllocateInfoBlock or ReturnInfoBlock that is
        // using the fallback pool, as both test the flag and use the pool under that lock.
        OwnedCriticalResource owner(UtilitiesDllPerThreadStorageAccess::Lock(), __FILE__, __LINE__, false);
        s_bFallbackPoolAlive.store(false);
    }
};
__attribute__((init_priority(1113))) FallbackPoolGuard s_oFallbackPoolGuard;
// Created last and so destroyed first: clean-up runs while the lock, the list and the fallback
// pool still exist.
__attribute__((init_priority(1114))) UtilitiesDllPerThreadStorage::StaticInitializer s_oStaticInitializer;
}  // namespace

// ---------------------------------------------------------------------------
// Set-up and clean-up
// ---------------------------------------------------------------------------
UtilitiesDllPerThreadStorage::StaticInitializer::StaticInitializer() {
    UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach();
}

UtilitiesDllPerThreadStorage::StaticInitializer::~StaticInitializer() {
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
}

void UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach() {
    OwnedCriticalResource owner(m_soAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    // A repeated call finds the flag set and does not create a second key.
    if (s_bSlotAllocated.load())
        return;
    // The flag rises only after the key exists, so code that sees it true can use the key. If no
    // key can be had, the flag stays false and threads get no storage objects.
    if (pthread_key_create(&s_oThreadSlotKey, &OnThreadExit) == 0)
        s_bSlotAllocated.store(true);
}

bool UtilitiesDllPerThreadStorage::IsInitialized() noexcept { return s_bSlotAllocated.load(); }

void UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach() {
    if (!s_bSlotAllocated.load())
        return;
    OwnedCriticalResource owner(m_soAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    // Tested again under the lock, since another call may have finished the clean-up while this
    // one waited.
    if (!s_bSlotAllocated.load())
        return;

    // The pool that the fold adopts as the calling thread's takes back what
    // the other objects' contents release.
    UtilitiesDllPerThreadStorage* mine = PerThreadObjects::FoldOtherThreadsObjects(
        m_vpoAllocatedObjects, KovraPerThreadDetail::t_pCurrentStorage,
        [](UtilitiesDllPerThreadStorage& other) {
            // Pointed at the pool of the current storage before each release, so that both
            // thread-local pointers agree while the contents give back their control blocks.
            SharedPtrInfoPool::t_pThreadPool = KovraPerThreadDetail::t_pCurrentStorage
                                                   ? &KovraPerThreadDetail::t_pCurrentStorage->GetSharedPtrMemoryPool()
                                                   : nullptr;
            other.ReleaseContents();
        },
        [](UtilitiesDllPerThreadStorage& into, UtilitiesDllPerThreadStorage& other) { into.MergePoolsOf(other); },
        [](UtilitiesDllPerThreadStorage* other) { delete other; });

    // The calling thread's object.
    SharedPtrInfoPool::t_pThreadPool = mine ? &mine->m_oSharedPtrMemoryPool : nullptr;
    // Runs while the flag is still true and the pointers are still set, so what the contents
    // release goes back to live pools. Doing this after the lines below would send it to the
    // fallback paths.
    if (mine)
        mine->ReleaseContents();
    KovraPerThreadDetail::t_pCurrentStorage = nullptr;
    SharedPtrInfoPool::t_pThreadPool = nullptr;
    // From here on other threads ignore their own t_pCurrentStorage, although it still holds an
    // address.
    s_bSlotAllocated.store(false);
    // Deleting a key runs no destructors, so threads that end later do not call OnThreadExit.
    pthread_key_delete(s_oThreadSlotKey);
    delete mine;
}

// ---------------------------------------------------------------------------
// The object of the calling thread
// ---------------------------------------------------------------------------
UtilitiesDllPerThreadStorage::UtilitiesDllPerThreadStorage()
    : m_oSharedPtrMemoryPool(kSharedPtrPoolName, kSharedPtrPoolBlockSize, kSharedPtrPoolRefillCount, true, false) {}

UtilitiesDllPerThreadStorage::~UtilitiesDllPerThreadStorage() {
    // Does nothing after an explicit ReleaseContents, but covers an object that is deleted
    // directly. The body runs before the members are destroyed, so the pools still exist at this
    // point.
    ReleaseContents();
    // The pools (members) hand their free lists to the manager as they go.
}

void UtilitiesDllPerThreadStorage::ReleaseContents() noexcept {
    // Resetting an empty pointer does nothing, so a second call is harmless. The pools are left
    // alone because the contents released here may hand blocks back to them.
    m_pPCLHalftonesCache.reset();
    m_pKDevmodePropertyBagCache.reset();
    m_pKDevmodeAttributeBytesIndexedListCache.reset();
    m_oConstraintExecutionContextStack.Clear();
    m_oExecutionContextStack.Clear();
}

void UtilitiesDllPerThreadStorage::MergePoolsOf(UtilitiesDllPerThreadStorage& other) noexcept {
    // For each block size, a pool that both objects have is combined into this one, and a pool
    // that only the other has is moved over whole. Afterwards the other object can be deleted
    // without taking those blocks along.
    m_oSharedPtrMemoryPool.CombineOtherMemoryPoolWithThisOne(other.m_oSharedPtrMemoryPool);
    for (size_t i = 0; i < kNumberOfBlockPools; ++i) {
        if (!other.m_apBlockPools[i])
            continue;
        if (m_apBlockPools[i])
            m_apBlockPools[i]->CombineOtherMemoryPoolWithThisOne(*other.m_apBlockPools[i]);
        else
            m_apBlockPools[i] = std::move(other.m_apBlockPools[i]);
    }
}

UtilitiesDllPerThreadStorage* UtilitiesDllPerThreadStorage::GetOrCreate(bool bThrowOnFailure) {
    UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
    // Relaxed order is enough: the pointer is written by this same thread, and the flag only tells
    // whether it may be followed.
    if (storage && s_bSlotAllocated.load(std::memory_order_relaxed))
        return storage;

    if (s_bSlotAllocated.load()) {
        OwnedCriticalResource owner(m_soAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
        // Clean-up lowers the flag under this lock, so the second test keeps a new object from
        // being listed after the list was emptied.
        if (s_bSlotAllocated.load()) {
            if (KovraPerThreadDetail::t_pCurrentStorage)
                return KovraPerThreadDetail::t_pCurrentStorage;
            UtilitiesDllPerThreadStorage* created = new (std::nothrow) UtilitiesDllPerThreadStorage();
            if (PerThreadObjects::ListAndBind(m_vpoAllocatedObjects, s_oThreadSlotKey, created,
                                              [](UtilitiesDllPerThreadStorage* storage) { delete storage; })) {
                // The thread-local pointers are set only once ListAndBind has succeeded, so a
                // failure leaves them as they were.
                KovraPerThreadDetail::t_pCurrentStorage = created;
                SharedPtrInfoPool::t_pThreadPool = &created->m_oSharedPtrMemoryPool;
                return created;
            }
            if (bThrowOnFailure)
                KOVRA_THROW(ExceptionOutOfMemory, "");
            return nullptr;
        }
    }
    // Reached when the flag is false: before set-up, after clean-up, or when no key could be
    // created. Failing to make an object while the flag is true gives ExceptionOutOfMemory above
    // instead.
    if (bThrowOnFailure)
        KOVRA_THROW(ExceptionAccessPriorToInitialization, "");
    return nullptr;
}

UtilitiesDllPerThreadStorage& UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject() {
    return *GetOrCreate(true);
}

UtilitiesDllPerThreadStorage* UtilitiesDllPerThreadStorage::GetExistingUtilitiesDllPerThreadStorageObject() noexcept {
    // Never creates an object. The flag is tested first, so that an address left over from before
    // clean-up is not handed out.
    return s_bSlotAllocated.load(std::memory_order_relaxed) ? KovraPerThreadDetail::t_pCurrentStorage : nullptr;
}

void UtilitiesDllPerThreadStorage::ReleaseCallingThreadStorage() noexcept {
    // Runs at thread end through OnThreadExit and can also be called earlier; a later GetOrCreate
    // on the same thread then builds a new object.
    UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
    if (!storage)
        return;
    {
        OwnedCriticalResource owner(m_soAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
        if (!s_bSlotAllocated.load()) {
            // Unload has freed every object already.
            KovraPerThreadDetail::t_pCurrentStorage = nullptr;
            SharedPtrInfoPool::t_pThreadPool = nullptr;
            return;
        }
        auto it = std::find(m_vpoAllocatedObjects.begin(), m_vpoAllocatedObjects.end(), storage);
        // An object that is no longer listed is not deleted here; only this thread's pointers to
        // it are dropped.
        if (it == m_vpoAllocatedObjects.end()) {
            KovraPerThreadDetail::t_pCurrentStorage = nullptr;
            SharedPtrInfoPool::t_pThreadPool = nullptr;
            return;
        }
        // Once off the list, the object can no longer be reached by the clean-up, so its contents
        // can be released after the lock is given up.
        m_vpoAllocatedObjects.erase(it);
        // An empty slot keeps OnThreadExit from being called for an object that is already gone.
        pthread_setspecific(s_oThreadSlotKey, nullptr);
    }
    // Contents first, while the thread's pools still take back the blocks
    // their SharedPtrs release; then the pools go to the manager.
    storage->ReleaseContents();
    // Cleared before the delete, so that nothing run by the destructor can reach the pools through
    // these pointers while they are being destroyed.
    KovraPerThreadDetail::t_pCurrentStorage = nullptr;
    SharedPtrInfoPool::t_pThreadPool = nullptr;
    delete storage;
}

size_t UtilitiesDllPerThreadStorage::GetAllocatedObjectCount() noexcept {
    OwnedCriticalResource owner(m_soAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    return m_vpoAllocatedObjects.size();
}

// ---------------------------------------------------------------------------
// Stacks, caches and pools of the calling thread
// ---------------------------------------------------------------------------
ExecutionContextStack& UtilitiesDllPerThreadStorage::GetExecutionContextStack() {
    // Asks without throwing, so a caller gets a stack even before set-up and after clean-up.
    if (UtilitiesDllPerThreadStorage* storage = GetOrCreate(false))
        return storage->m_oExecutionContextStack;
    return ProcessWideExecutionContextStack();
}

ConstraintExecutionContextStack& UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack() {
    if (UtilitiesDllPerThreadStorage* storage = GetOrCreate(false))
        return storage->m_oConstraintExecutionContextStack;
    // No storage for this thread: the first such call reports why, later
    // ones make do with the process-wide stack.
    if (!s_bConstraintStackFailureReported.exchange(true)) {
        // A false flag means there is no slot at all; otherwise the slot exists but no object
        // could be made for this thread.
        if (!IsInitialized())
            KOVRA_THROW(ExceptionAccessPriorToInitialization, "");
        KOVRA_THROW(ExceptionAutoPtrNull, "");
    }
    return ProcessWideConstraintExecutionContextStack();
}

PCLHalftonesCache& UtilitiesDllPerThreadStorage::GetPCLHalftonesCache() {
    // Unlike the stacks, the caches have no process-wide substitute, so this throws when the
    // thread can have no storage. The cache is built on first use and lasts until ReleaseContents,
    // which also ends the reference returned here.
    UtilitiesDllPerThreadStorage& storage = GetUtilitiesDllPerThreadStorageObject();
    if (!storage.m_pPCLHalftonesCache)
        storage.m_pPCLHalftonesCache = std::make_unique<PCLHalftonesCache>();
    return *storage.m_pPCLHalftonesCache;
}

KDevmodePropertyBagCache& UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache() {
    UtilitiesDllPerThreadStorage& storage = GetUtilitiesDllPerThreadStorageObject();
    if (!storage.m_pKDevmodePropertyBagCache)
        storage.m_pKDevmodePropertyBagCache = std::make_unique<KDevmodePropertyBagCache>();
    return *storage.m_pKDevmodePropertyBagCache;
}

KDevmodeAttributeBytesIndexedListCache& UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache() {
    UtilitiesDllPerThreadStorage& storage = GetUtilitiesDllPerThreadStorageObject();
    if (!storage.m_pKDevmodeAttributeBytesIndexedListCache)
        storage.m_pKDevmodeAttributeBytesIndexedListCache = std::make_unique<KDevmodeAttributeBytesIndexedListCache>();
    return *storage.m_pKDevmodeAttributeBytesIndexedListCache;
}

FixedBlockSizeMemoryPool& UtilitiesDllPerThreadStorage::BlockPool(size_t index) {
    // The index must be below kNumberOfBlockPools; callers get it from a size they have already
    // compared with kLargestPooledBlockSize. No lock is needed, since the thread reaches only its
    // own object.
    if (!m_apBlockPools[index]) {
        const size_t blockSize = (index + 1) * kPoolGranularity;
        // Small blocks get large refills: 8192 / 8 = 1024 for index 0, and 8192 / 128 = 64 for
        // index 15.
        const size_t refill = std::max<size_t>(32, 8192 / blockSize);
        m_apBlockPools[index] =
            std::make_unique<FixedBlockSizeMemoryPool>(kBlockPoolNames[index], blockSize, refill, true, false);
    }
    return *m_apBlockPools[index];
}

FixedBlockSizeMemoryPool* UtilitiesDllPerThreadStorage::GetMemoryPoolSlowPath(size_t blockSize) {
    // Null tells the caller that no pool serves this size; it is not an error.
    if (blockSize > kLargestPooledBlockSize)
        return nullptr;
    // Without this, a size of 0 would make the index below 0 - 1, which wraps to a huge unsigned
    // number.
    if (blockSize == 0)
        blockSize = 1;
    UtilitiesDllPerThreadStorage& storage = GetUtilitiesDllPerThreadStorageObject();
    // Rounds up to the next pool: 8 gives 15 / 8 - 1 = 0, and 9 gives 16 / 8 - 1 = 1, the 16-byte
    // blocks.
    return &storage.BlockPool((blockSize + kPoolGranularity - 1) / kPoolGranularity - 1);
}

namespace {
// The pools of threads without storage: made on first use, never destroyed
// (blocks from them may be returned at any time until the manager's chunks
// are gone).
FixedBlockSizeMemoryPool& ProcessWideBlockPool(size_t index) {
    // The mutex lives on the heap and is never deleted, so calls made late in unload can still
    // lock it. It guards the table of pools and the creation of an entry.
    static std::mutex* s_pLock = new std::mutex();
    static FixedBlockSizeMemoryPool* s_apPools[UtilitiesDllPerThreadStorage::kNumberOfBlockPools] = {};
    std::lock_guard<std::mutex> hold(*s_pLock);
    if (!s_apPools[index])
        s_apPools[index] = new FixedBlockSizeMemoryPool(
            kBlockPoolNames[index], (index + 1) * UtilitiesDllPerThreadStorage::kPoolGranularity, 32, false, true);
    return *s_apPools[index];
}
}  // namespace

void* UtilitiesDllPerThreadStorage::AllocatePooledBlockSlowPath(size_t size) {
    // ReturnPooledBlockSlowPath uses the same limit and the same index formula. A block therefore
    // has to be returned with the size it was requested with, or it would end up in the wrong pool
    // or the wrong heap.
    if (size > kLargestPooledBlockSize)
        return ::operator new(size);
    // Sizes 1 to 8 give index 0, 9 to 16 give index 1, and 128 gives 15. Zero is handled apart
    // because 0 - 1 would wrap.
    const size_t index = size == 0 ? 0 : (size - 1) / kPoolGranularity;
    UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
    // The slow way is taken on a thread's first allocation and whenever the flag is false; in the
    // second case GetOrCreate returns null and the process-wide pool serves the request.
    if (!storage || !s_bSlotAllocated.load(std::memory_order_relaxed))
        storage = GetOrCreate(false);
    if (storage)
        return storage->BlockPool(index).AllocateFromPool(size);
    return ProcessWideBlockPool(index).AllocateFromPool(size);
}

void UtilitiesDllPerThreadStorage::ReturnPooledBlockSlowPath(void* block, size_t size) noexcept {
    if (!block)
        return;
    if (size > kLargestPooledBlockSize) {
        ::operator delete(block);
        return;
    }
    const size_t index = size == 0 ? 0 : (size - 1) / kPoolGranularity;
    UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
    try {
        // A thread that only returns blocks gets a storage object here too. The block joins the
        // pool of the thread that returns it, whichever thread allocated it.
        if (!storage || !s_bSlotAllocated.load(std::memory_order_relaxed))
            storage = GetOrCreate(false);
        if (storage) {
            storage->BlockPool(index).ReturnToPool(block, size);
            return;
        }
        // Once the manager's chunks are gone the block went with them.
        if (GlobalMemoryPoolManager::GetGlobalMemoryPoolManager().IsInService())
            ProcessWideBlockPool(index).ReturnToPool(block, size);
    } catch (...) {
        // No pool could be made for it: the block stays in its chunk.
    }
}

// ---------------------------------------------------------------------------
// SharedPtr control blocks
// ---------------------------------------------------------------------------
constinit const SharedPtrInfoStruct SharedPtrInfoPool::kEmptyInfoBlock{nullptr, 1, true};

void* SharedPtrInfoPool::AllocateInfoBlock() {
    // Three sources in order: the storage this thread already has, storage created now, and the
    // fallback pool shared by all threads without storage.
    if (UtilitiesDllPerThreadStorage* storage = KovraPerThreadDetail::t_pCurrentStorage;
        storage && s_bSlotAllocated.load(std::memory_order_relaxed))
        return storage->GetSharedPtrMemoryPool().AllocateFromPool(sizeof(SharedPtrInfoStruct));
    if (UtilitiesDllPerThreadStorage* storage = UtilitiesDllPerThreadStorageAccess::GetOrCreate(false))
        return storage->GetSharedPtrMemoryPool().AllocateFromPool(sizeof(SharedPtrInfoStruct));
    // A thread without storage (during unload): the process-wide pool.
    OwnedCriticalResource owner(UtilitiesDllPerThreadStorageAccess::Lock(), __FILE__, __LINE__, false);
    if (!s_bFallbackPoolAlive.load())
        throw std::bad_alloc();
    return UtilitiesDllPerThreadStorageAccess::FallbackPool().AllocateFromPool(sizeof(SharedPtrInfoStruct));
}

void SharedPtrInfoPool::ReturnInfoBlock(void* block) noexcept {
    if (!block)
        return;
    // The block goes to the pool of the thread that returns it, which need not be the one that
    // allocated it.
    if (UtilitiesDllPerThreadStorage* current = KovraPerThreadDetail::t_pCurrentStorage;
        current && s_bSlotAllocated.load(std::memory_order_relaxed)) {
        current->GetSharedPtrMemoryPool().ReturnToPool(block, sizeof(SharedPtrInfoStruct));
        return;
    }
    UtilitiesDllPerThreadStorage* storage = nullptr;
    // Creating storage can throw, and this function is noexcept; a failure is treated like having
    // no storage, and the block goes on to the fallback pool.
    try {
        storage = UtilitiesDllPerThreadStorageAccess::GetOrCreate(false);
    } catch (...) {
        storage = nullptr;
    }
    if (storage) {
        storage->GetSharedPtrMemoryPool().ReturnToPool(block, sizeof(SharedPtrInfoStruct));
        return;
    }
    OwnedCriticalResource owner(UtilitiesDllPerThreadStorageAccess::Lock(), __FILE__, __LINE__, false);
    // Once the process-wide pool is gone the block stays in its chunk,
    // which the pool manager frees.
    if (s_bFallbackPoolAlive.load())
        UtilitiesDllPerThreadStorageAccess::FallbackPool().ReturnToPool(block, sizeof(SharedPtrInfoStruct));
}
