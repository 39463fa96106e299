/*
 * Gives callers access to the calling thread's devmode and halftone caches and turns a failed
 * access into a miss. Each method runs its lookup or store as a lambda through one guard, which
 * catches the storage and memory failures. Results therefore leave through captured variables or
 * the guard's bool. Stores drop that bool, so a caller isn't told when an entry wasn't kept.
 */
#include "toolbox/core/GlobalCaches.h"

#include <new>

#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

namespace {

// A cache that cannot be reached (no storage object during unload) or
// cannot take an entry (out of memory) is simply a miss: runs the lookup or
// store and answers false when it failed that way.
template <class Operation>
bool GuardedCacheOperation(Operation operation) noexcept {
    try {
        // Only the two exception types below become a miss. The function is noexcept, so any other
        // one ends the process.
        return operation();
    } catch (const KovraException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

const KDevmodePropertyBagList* GlobalCaches::FindKDevmodePropertyBagCacheEntry(uint32_t crc,
                                                                              const KDevmodeVerifiedBytes& bytes) {
    // Set outside the lambda so that it stays null when reaching the cache throws.
    const KDevmodePropertyBagList* found = nullptr;
    GuardedCacheOperation([&] {
        found = UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Find(crc, bytes);
        return found != nullptr;
    });
    return found;
}

bool GlobalCaches::CheckKDevmodePropertyBagCache(uint32_t crc, const KDevmodeVerifiedBytes& bytes,
                                                 KDevmodePropertyBagList& list) {
    return GuardedCacheOperation([&] {
        const KDevmodePropertyBagList* found =
            UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Find(crc, bytes);
        if (!found)
            return false;
        // Copies the pairs, while the buffers behind them stay shared with the cache. Running out
        // of memory here also answers false, so the caller parses again.
        list = *found;
        return true;
    });
}

void GlobalCaches::AddKDevmodePropertyBagCacheEntry(uint32_t crc, const KDevmodeVerifiedBytes& bytes,
                                                    const KDevmodePropertyBagList& list) {
    GuardedCacheOperation([&] {
        // Store keeps the copy that bytes already matched, if there is one, so a block found in
        // one devmode cache and then added to the other is held once.
        UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Store(crc, bytes, list);
        return true;
    });
}

const KDevmodeAttributeBytesIndexedListCache::Entry* GlobalCaches::FindAttributeListEntry(
    int32_t nameSpaceId, uint32_t crc, const KDevmodeVerifiedBytes& bytes) {
    const KDevmodeAttributeBytesIndexedListCache::Entry* found = nullptr;
    GuardedCacheOperation([&] {
        // Points into this thread's map. With 128 entries held, storing a new key erases the
        // oldest, and a pointer to that one dangles.
        found = UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Find(nameSpaceId, crc, bytes);
        return found != nullptr;
    });
    return found;
}

void GlobalCaches::StoreAttributeListEntry(const CKString& cacheName, int32_t nameSpaceId, uint32_t crc,
                                           const KDevmodeVerifiedBytes& bytes,
                                           std::shared_ptr<const KDevmodeCachedObject> list) {
    GuardedCacheOperation([&] {
        UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Store(cacheName, nameSpaceId, crc,
                                                                                       bytes, std::move(list));
        return true;
    });
}

void GlobalCaches::AddPCLHalftonesCacheEntry(const CKString& name, const PCLHalftonesCacheEntry& entry) {
    GuardedCacheOperation([&] {
        // The name alone is the key, with no byte comparison as for devmodes, so storing a name
        // again replaces its pair.
        UtilitiesDllPerThreadStorage::GetPCLHalftonesCache().Store(name, entry);
        return true;
    });
}

bool GlobalCaches::CheckPCLHalftonesCache(const CKString& name, PCLHalftonesCacheEntry& entry) {
    return GuardedCacheOperation([&] {
        const PCLHalftonesCacheEntry* found = UtilitiesDllPerThreadStorage::GetPCLHalftonesCache().Find(name);
        if (!found)
            return false;
        entry = *found;
        return true;
    });
}
