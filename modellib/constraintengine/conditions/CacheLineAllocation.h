#pragma once
// Class-level allocation of objects aligned to a cache line, for the
// classes the constraint runs read most (declared alignas(64)).
//
// The general allocator's aligned form (memalign) splits a larger chunk on
// every call and leaves the cut-off pieces behind, which makes building
// and freeing thousands of such objects several times dearer than plain
// allocations. Here a block is a plain allocation one cache line larger
// than the object; the object starts at the first cache-line boundary past
// the block's start, and the word before it holds the block's address for
// the release.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace CacheLineAllocation {

inline constexpr size_t kLine = 64;

inline void* Allocate(size_t size)
{
    void* block = std::malloc(size + kLine);
    if (!block)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
    void** object = reinterpret_cast<void**>((start + kLine - 1) & ~uintptr_t(kLine - 1));
    object[-1] = block;
    return object;
}

inline void Release(void* object) noexcept
{
    if (object)
        std::free(static_cast<void**>(object)[-1]);
}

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
