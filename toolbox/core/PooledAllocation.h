#pragma once
// Small objects and container nodes from the calling thread's fixed-block
// pools (UtilitiesDllPerThreadStorage::AllocatePooledBlock): blocks of up
// to 128 bytes come from the pool of their size, larger ones from the
// general allocator. A model builds and frees many thousands of such
// objects at once; a pool serves each from a free list of its thread,
// where the general allocator sorts and merges its bins.
//
// Blocks are interchangeable between threads (one freed on another thread
// joins that thread's pool), so an object may die on any thread. Blocks
// are pointer-aligned: a type with a stricter alignment cannot use them.

#include <cstddef>
#include <new>

#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

// In the public part of a class: its objects, and those of its derived
// classes, come from the pools (sized delete hands the size back; with a
// virtual destructor it is the size of the object's own class).
#define KOVRA_POOLED_ALLOCATION                                                                             \
    static void* operator new(size_t size) { return UtilitiesDllPerThreadStorage::AllocatePooledBlock(size); } \
    static void operator delete(void* block, size_t size) noexcept {                                          \
        UtilitiesDllPerThreadStorage::ReturnPooledBlock(block, size);                                         \
    }

// A standard allocator over the pools, for the nodes of node-based
// containers (bucket arrays and other large blocks pass through to the
// general allocator). Stateless: every instance frees what any allocated.
template <class T>
struct PooledAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(void*), "pool blocks are only pointer-aligned");

    PooledAllocator() noexcept = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(UtilitiesDllPerThreadStorage::AllocatePooledBlock(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n) noexcept { UtilitiesDllPerThreadStorage::ReturnPooledBlock(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const PooledAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const PooledAllocator<U>&) const noexcept { return false; }
};
