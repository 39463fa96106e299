#pragma once
// SharedPtr: the reference-counted pointer with a comparison policy.
//
// A SharedPtr points at a small control block {object pointer, count, owns,
// embedded}. Copies share the block and raise the count; releasing a copy
// (Unshare, the destructor, assignment, Reset) lowers it, and the last
// release deletes the object when the block owns it. A move hands the block over and leaves the
// source empty, so the count is neither raised nor lowered. A SharedPtr made with owns = false never
// deletes its object: it lets a caller's object take part in a lookup or be
// handed to a host without giving it away.
//
// Control blocks come from the calling thread's fixed-block pool (see
// UtilitiesDllPerThreadStorage); a block released on another thread joins
// that thread's pool. While the thread's storage is in service its pool is
// reached here without a call into the library (SharedPtrInfoPool::
// t_pThreadPool); otherwise the library's functions find a pool.
//
// An empty, owning SharedPtr (made empty, or reset or
// unshared to null while shared) holds no block of its own: it refers to the
// one process-wide empty block, which is never counted, written or returned,
// so making, copying and destroying empty pointers costs no allocation. Such
// a pointer answers a reference count of 1, as a sole holder would.
//
// THREADING: the count is a plain integer, not an atomic one. A SharedPtr and
// all its copies are used on one thread (the thread that owns the data model
// they belong to). Handing copies of one SharedPtr to several threads that
// copy or release them concurrently is a race.
//
// Comparison policy: a class with
//     static bool IsEqual(const T& a, const T& b);
//     static bool LessThan(const T& a, const T& b);
// SharedPtr's ==, != and < call it on the pointees; a null pointee is equal
// only to another null pointee and orders before every object.
// SharedPtrCompare<T> (the default) uses the pointees' operator== and
// operator<.
//
// A SharedPtr<const T> can be made from (or assigned) a SharedPtr<T> of any
// policy: both then share one block and one count.
//
// Embedded blocks: an object that is made by the thousand and handed out
// at once to a SharedPtr can carry its own control block (a member
// SharedPtrEmbeddedBlock), so that object and block are one allocation
// (SharedPtr::OwningEmbedded). Such a block is marked embedded: its last
// release deletes the object and with it the block (nothing goes back to a
// pool), and Reset never reuses it for another object (the new object gets
// a block of its own). Clearing the ownership of an embedded block
// (SetOwnsObject(false)) hands the object over with its block inside it:
// whoever takes it then keeps it alive until every copy is released.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "toolbox/core/MemoryPool.h"

// The untyped form of a control block; every block has this size and comes
// from the pools of blocks named "struct SharedPtrInfoStruct".
struct SharedPtrInfoStruct {
    void* m_pvObject;
    int32_t m_iReferenceCount;
    bool m_bOwnsObject;
    // The block lives inside its object (SharedPtrEmbeddedBlock).
    bool m_bEmbedded = false;
};

// Room for the control block of the SharedPtr that takes its object over
// (SharedPtr::OwningEmbedded), as a member of that object. Each object has
// its own room: a copy or an assignment of the object leaves it alone.
class SharedPtrEmbeddedBlock {
public:
    SharedPtrEmbeddedBlock() noexcept {}
    SharedPtrEmbeddedBlock(const SharedPtrEmbeddedBlock&) noexcept {}
    SharedPtrEmbeddedBlock& operator=(const SharedPtrEmbeddedBlock&) noexcept { return *this; }

private:
    template <class, class>
    friend class SharedPtr;
    // Written whole when a SharedPtr takes the object over; unused before.
    SharedPtrInfoStruct m_info;
};

namespace KovraPerThreadDetail {
// Whether the thread-local slot of the per-thread storage is set up
// (defined in UtilitiesDllPerThreadStorage.cpp).
extern std::atomic<bool> g_bSlotAllocated;
}  // namespace KovraPerThreadDetail

namespace SharedPtrInfoPool {
// One block of sizeof(SharedPtrInfoStruct) bytes from the calling thread's
// pool (a process-wide, locked pool when the thread has no storage).
// Throws std::bad_alloc when no memory can be had.
void* AllocateInfoBlock();
// Gives a block back to the calling thread's pool; null is ignored.
void ReturnInfoBlock(void* block) noexcept;
// The block of every empty, owning SharedPtr (read-only).
extern const SharedPtrInfoStruct kEmptyInfoBlock;

// The control-block pool of the calling thread's storage object, set and
// cleared together with the thread's storage (null while it has none): a
// pool of the thread's own, alive and unserialized, with blocks of 16
// bytes. It serves only while the slot is set up: at unload the other
// threads' objects are freed with their pools and only the slot tells.
// Initial-exec (one load from the thread's static block, no call): the
// library is loaded with every program that uses it, never opened later on
// its own.
extern constinit thread_local FixedBlockSizeMemoryPool* t_pThreadPool __attribute__((tls_model("initial-exec")));

// AllocateInfoBlock and ReturnInfoBlock with the thread's own pool taken
// here; any other case goes to them.
inline void* TakeInfoBlock()
{
    FixedBlockSizeMemoryPool* pool = t_pThreadPool;
    if (pool && KovraPerThreadDetail::g_bSlotAllocated.load(std::memory_order_relaxed))
        return pool->AllocateFromPool(sizeof(SharedPtrInfoStruct));
    return AllocateInfoBlock();
}
inline void GiveInfoBlockBack(void* block) noexcept
{
    FixedBlockSizeMemoryPool* pool = t_pThreadPool;
    if (block && pool && KovraPerThreadDetail::g_bSlotAllocated.load(std::memory_order_relaxed)) {
        pool->ReturnBlockToOwnPool(block);
        return;
    }
    ReturnInfoBlock(block);
}
}  // namespace SharedPtrInfoPool

template <class T>
struct SharedPtrCompare {
    static bool IsEqual(const T& a, const T& b) { return a == b; }
    static bool LessThan(const T& a, const T& b) { return a < b; }
};

template <class T, class Compare = SharedPtrCompare<T>>
class SharedPtr {
public:
    using element_type = T;
    using compare_type = Compare;

    // An empty pointer (on the shared empty block).
    SharedPtr() noexcept : m_pInfo(EmptyInfo()) {}

    // Takes the object over when owns is true; otherwise only refers to it.
    explicit SharedPtr(T* object, bool owns = true)
        : m_pInfo(object || !owns ? NewInfoOrDelete(object, owns) : EmptyInfo())
    {
    }

    SharedPtr(const SharedPtr& other) noexcept : m_pInfo(other.m_pInfo) { AddRef(); }

    // Moving hands the block over without touching its count; the source
    // is left empty (on the shared empty block), a valid SharedPtr that
    // releases nothing.
    SharedPtr(SharedPtr&& other) noexcept : m_pInfo(other.m_pInfo) { other.m_pInfo = EmptyInfo(); }

    // From a pointer to the same, non-const type: shares its block.
    template <class U, class C2,
              std::enable_if_t<std::is_const_v<T> && std::is_same_v<const U, T> && !std::is_same_v<U, T>, int> = 0>
    SharedPtr(const SharedPtr<U, C2>& other) noexcept : m_pInfo(other.m_pInfo) { AddRef(); }

    // Takes a new object over with its control block in `room`, a member of
    // that very object: no block is allocated, and the last release deletes
    // the object and the block with it. The room must not serve a SharedPtr
    // already (one owning SharedPtr per object, as with the constructor).
    static SharedPtr OwningEmbedded(T* object, SharedPtrEmbeddedBlock& room) noexcept
    {
        Info* info = &room.m_info;
        info->m_pvObject = ToVoid(object);
        info->m_iReferenceCount = 1;
        info->m_bOwnsObject = true;
        info->m_bEmbedded = true;
        return SharedPtr(info, AdoptBlock{});
    }

    ~SharedPtr() { Release(); }

    template <class U, class C2,
              std::enable_if_t<std::is_const_v<T> && std::is_same_v<const U, T> && !std::is_same_v<U, T>, int> = 0>
    SharedPtr& operator=(const SharedPtr<U, C2>& other) noexcept { return ShareBlock(other.m_pInfo); }

    SharedPtr& operator=(const SharedPtr& other) noexcept { return ShareBlock(other.m_pInfo); }
    // Takes the other's block over (the source is left empty) and releases
    // the one held. Moving a pointer into itself changes nothing.
    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (this != &other) {
            Info* old = m_pInfo;
            m_pInfo = other.m_pInfo;
            other.m_pInfo = EmptyInfo();
            ReleaseInfo(old);
        }
        return *this;
    }

    // Exchanges the blocks of the two pointers; no count changes.
    void swap(SharedPtr& other) noexcept
    {
        Info* mine = m_pInfo;
        m_pInfo = other.m_pInfo;
        other.m_pInfo = mine;
    }
    friend void swap(SharedPtr& a, SharedPtr& b) noexcept { a.swap(b); }

    // Replaces the object (nothing happens when it is the one already held):
    // this copy's reference to the old object is released first.
    void Reset(T* object = nullptr, bool owns = true) {
        if (m_pInfo && object == ObjectOf(m_pInfo))
            return;
        if (m_pInfo && m_pInfo != EmptyInfo() && m_pInfo->m_iReferenceCount == 1 && !m_pInfo->m_bEmbedded) {
            // Sole holder of a block of the pool: reuse the block.
            T* old = ObjectOf(m_pInfo);
            const bool ownedOld = m_pInfo->m_bOwnsObject;
            m_pInfo->m_pvObject = ToVoid(object);
            m_pInfo->m_bOwnsObject = owns;
            if (ownedOld)
                delete old;
            return;
        }
        Info* fresh = object || !owns ? NewInfoOrDelete(object, owns) : EmptyInfo();
        Info* old = m_pInfo;
        m_pInfo = fresh;
        ReleaseInfo(old);
    }

    // Drops this copy's reference; afterwards this SharedPtr is empty.
    void Unshare() { Reset(nullptr, true); }
    // Drops this copy's reference exactly as the destructor does, for a
    // pointer whose life ends here without its destructor: the storage of
    // its holder is given back right after (a teardown that ends its
    // objects member by member). The pointer is left as it stood and must
    // be neither used nor destroyed afterwards; nothing the release reaches
    // may read it.
    void ReleaseAtEndOfLife() noexcept { ReleaseInfo(m_pInfo); }
    // Drops this copy's reference exactly as the destructor does, except
    // that the last release of an owned object hands it to `destroy(T*)`
    // in place of `delete` (a caller that knows the object's class deletes
    // it as that class, without a virtual call). Afterwards this SharedPtr
    // is empty.
    template <class Destroy>
    void ReleaseWith(Destroy&& destroy) noexcept
    {
        Info* old = m_pInfo;
        m_pInfo = EmptyInfo();
        if (old == EmptyInfo() || !DropReference(old))
            return;
        T* object = ObjectOf(old);
        const bool owns = old->m_bOwnsObject;
        if (!old->m_bEmbedded)
            SharedPtrInfoPool::GiveInfoBlockBack(old);
        if (owns)
            destroy(object);
    }

    T* get() const noexcept { return ObjectOf(m_pInfo); }
    T* GetPointer() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool IsNull() const noexcept { return get() == nullptr; }

    // How many SharedPtrs share this block (1 for a sole holder).
    int32_t GetReferenceCount() const noexcept
    {
        return m_pInfo == EmptyInfo() ? 1 : (m_pInfo ? m_pInfo->m_iReferenceCount : 0);
    }
    bool IsShared() const noexcept { return GetReferenceCount() > 1; }

    // Whether the last release deletes the object.
    bool OwnsObject() const noexcept { return m_pInfo && m_pInfo->m_bOwnsObject; }
    // Changes that for every copy sharing the block; clearing it hands the
    // object over to whoever takes it next. An empty pointer that is to stop
    // owning gets a block of its own first.
    void SetOwnsObject(bool owns) {
        if (m_pInfo == EmptyInfo()) {
            if (!owns)
                ShareBlockOwned(NewInfo(nullptr, false));
            return;
        }
        if (m_pInfo)
            m_pInfo->m_bOwnsObject = owns;
    }

    // True when both share one control block.
    bool SharesBlockWith(const SharedPtr& other) const noexcept { return m_pInfo == other.m_pInfo; }

    friend bool operator==(const SharedPtr& a, const SharedPtr& b) {
        const T* pa = a.get();
        const T* pb = b.get();
        if (pa == pb)
            return true;
        if (!pa || !pb)
            return false;
        return Compare::IsEqual(*pa, *pb);
    }
    friend bool operator!=(const SharedPtr& a, const SharedPtr& b) { return !(a == b); }
    friend bool operator<(const SharedPtr& a, const SharedPtr& b) {
        const T* pa = a.get();
        const T* pb = b.get();
        if (!pb)
            return false;
        if (!pa)
            return true;
        if (pa == pb)
            return false;
        return Compare::LessThan(*pa, *pb);
    }

private:
    template <class, class>
    friend class SharedPtr;

    // One block layout for every T, so that a SharedPtr<const T> can share
    // the block of a SharedPtr<T>.
    using Info = SharedPtrInfoStruct;

    // Holds a block made for this pointer alone (its count is already 1).
    struct AdoptBlock {};
    SharedPtr(Info* info, AdoptBlock) noexcept : m_pInfo(info) {}

    static void* ToVoid(T* object) noexcept {
        return const_cast<void*>(static_cast<const volatile void*>(object));
    }
    static T* ObjectOf(const Info* info) noexcept { return static_cast<T*>(info->m_pvObject); }
    static Info* EmptyInfo() noexcept { return const_cast<Info*>(&SharedPtrInfoPool::kEmptyInfoBlock); }

    static Info* NewInfo(T* object, bool owns) {
        void* block = SharedPtrInfoPool::TakeInfoBlock();
        return ::new (block) Info{ToVoid(object), 1, owns, false};
    }
    // As NewInfo, but an object handed over is not leaked when no block can be had.
    static Info* NewInfoOrDelete(T* object, bool owns) {
        try {
            return NewInfo(object, owns);
        } catch (...) {
            if (owns)
                delete object;
            throw;
        }
    }

    void AddRef() noexcept {
        if (m_pInfo != EmptyInfo())
            ++m_pInfo->m_iReferenceCount;
    }
    // Takes over a block made for this pointer alone (its count is already 1).
    void ShareBlockOwned(Info* info) noexcept {
        Info* old = m_pInfo;
        m_pInfo = info;
        ReleaseInfo(old);
    }
    // Takes a reference to info in place of the one held (nothing happens
    // when both are the same block).
    SharedPtr& ShareBlock(Info* info) noexcept {
        if (m_pInfo != info) {
            Info* old = m_pInfo;
            m_pInfo = info;
            AddRef();
            ReleaseInfo(old);
        }
        return *this;
    }
    // A destroyed pointer is left on the empty block, so that whatever the
    // object's deletion reaches sees it empty; no pointer ever holds null.
    void Release() noexcept {
        Info* old = m_pInfo;
        m_pInfo = EmptyInfo();
        ReleaseInfo(old);
    }
    // Lowers the count of a counted block; true when that was its last
    // reference. A held block always counts at least 1, so the test is for
    // zero: the decrement and the test are then one instruction on the
    // count in memory, on every release of every SharedPtr.
    static bool DropReference(Info* info) noexcept { return --info->m_iReferenceCount == 0; }
    static void ReleaseInfo(Info* info) noexcept {
        if (info == EmptyInfo() || !DropReference(info))
            return;
        T* object = ObjectOf(info);
        const bool owns = info->m_bOwnsObject;
        // An embedded block dies with its object.
        if (!info->m_bEmbedded)
            SharedPtrInfoPool::GiveInfoBlockBack(info);
        if (owns)
            delete object;
    }

    Info* m_pInfo;
};
