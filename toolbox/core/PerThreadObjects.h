#pragma once
// The bookkeeping that a library's per-thread storage shares with every
// other: the list of the objects of all threads, the thread's slot, and the
// fold of the other threads' objects at unload. The caller holds the lock of
// the list; the object class keeps its own constructor, destructor and pools
// private and hands the operations in.

#include <pthread.h>

#include <algorithm>
#include <vector>

namespace PerThreadObjects {

// Lists a new object and binds it to the thread's slot. On failure of
// either (or a null object) nothing stays listed, destroy(created) has run
// and the answer is false.
template <class T, class Destroy>
bool ListAndBind(std::vector<T*>& objects, pthread_key_t slot, T* created, Destroy destroy) noexcept
{
    if (!created)
        return false;
    try {
        objects.push_back(created);
    } catch (...) {
        destroy(created);
        return false;
    }
    if (pthread_setspecific(slot, created) == 0)
        return true;
    objects.pop_back();
    destroy(created);
    return false;
}

// At unload: the calling thread keeps its listed object (or, having none
// listed, adopts the oldest one, and `current` points at it); every other
// object releases its contents while the calling thread's pools take the
// blocks back, hands its pools to the kept object (merge(kept, other)) and
// is destroyed. The list is left empty and without storage; the kept object
// (or null when the list was empty) is the caller's to end.
template <class T, class Current, class Release, class Merge, class Destroy>
T* FoldOtherThreadsObjects(std::vector<T*>& objects, Current*& current, Release release, Merge merge,
                           Destroy destroy) noexcept
{
    T* mine = static_cast<T*>(current);
    if (mine && std::find(objects.begin(), objects.end(), mine) == objects.end())
        mine = nullptr;
    if (!mine && !objects.empty()) {
        mine = objects.front();
        current = mine;
    }
    std::vector<T*> others;
    others.swap(objects);
    for (T* other : others) {
        if (!other || other == mine)
            continue;
        release(*other);
        if (mine)
            merge(*mine, *other);
        destroy(other);
    }
    return mine;
}

} // namespace PerThreadObjects
