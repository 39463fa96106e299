#include "toolbox/core/GlobalCaches.h"

#include <new>

#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

// A cache that cannot be reached (no storage object during unload) or
// cannot take an entry (out of memory) is simply a miss.

bool GlobalCaches::CheckKDevmodePropertyBagCache(uint32_t crc, KDevmodePropertyBagList& list) {
    try {
        const KDevmodePropertyBagList* found = UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Find(crc);
        if (!found)
            return false;
        list = *found;
        return true;
    } catch (const KovraException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void GlobalCaches::AddKDevmodePropertyBagCacheEntry(uint32_t crc, const KDevmodePropertyBagList& list) {
    try {
        UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Store(crc, list);
    } catch (const KovraException&) {
    } catch (const std::bad_alloc&) {
    }
}

const KDevmodeAttributeBytesIndexedListCache::Entry* GlobalCaches::FindAttributeListEntry(int32_t nameSpaceId,
                                                                                           uint32_t crc) {
    try {
        return UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Find(nameSpaceId, crc);
    } catch (const KovraException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void GlobalCaches::StoreAttributeListEntry(const CKString& cacheName, int32_t nameSpaceId, uint32_t crc,
                                           std::shared_ptr<const KDevmodeCachedObject> list) {
    try {
        UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Store(cacheName, nameSpaceId, crc,
                                                                                       std::move(list));
    } catch (const KovraException&) {
    } catch (const std::bad_alloc&) {
    }
}

void GlobalCaches::AddPCLHalftonesCacheEntry(const CKString& name, const PCLHalftonesCacheEntry& entry) {
    try {
        UtilitiesDllPerThreadStorage::GetPCLHalftonesCache().Store(name, entry);
    } catch (const KovraException&) {
    } catch (const std::bad_alloc&) {
    }
}

bool GlobalCaches::CheckPCLHalftonesCache(const CKString& name, PCLHalftonesCacheEntry& entry) {
    try {
        const PCLHalftonesCacheEntry* found = UtilitiesDllPerThreadStorage::GetPCLHalftonesCache().Find(name);
        if (!found)
            return false;
        entry = *found;
        return true;
    } catch (const KovraException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
