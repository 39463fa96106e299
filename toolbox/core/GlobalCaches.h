#pragma once
// GlobalCaches: caches of parsed devmode contents and of PCL halftones.
//
// Every cache lives in the calling thread's UtilitiesDllPerThreadStorage, so
// an entry is seen only by the thread that stored it and no lock is taken.
// Entries are copies; the property-bag lists share their ByteBuffers through
// SharedPtr, so the buffers handed out must be treated as read-only.
//
// Each cache keeps at most kMaximumEntries entries; when a new key would
// exceed that, the oldest entry is dropped (a later lookup of it misses and
// the caller simply parses again).
//
// Without a storage object (during unload) every lookup misses and nothing
// is stored.
//
// The devmode caches are keyed by the block's CRC-32, which anyone can forge:
// each entry also keeps the verified bytes the CRC was computed over (a
// private block's bytes 60 to 5955), and a lookup hits only when the caller's
// bytes are equal to them. A block made to collide with a cached CRC parses
// afresh and never receives another devmode's attributes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

// Width and height (the platform's SIZE).
#ifndef KOVRA_SIZE_DEFINED
#define KOVRA_SIZE_DEFINED
struct SIZE {
    int32_t cx;
    int32_t cy;
};
#endif

// ---------------------------------------------------------------------------
// A map with a bounded number of entries, dropping the oldest key first.
// ---------------------------------------------------------------------------
template <class Key, class Value>
class KBoundedCacheMap {
public:
    explicit KBoundedCacheMap(size_t maximumEntries) : m_uMaximumEntries(maximumEntries ? maximumEntries : 1) {}

    const Value* Find(const Key& key) const {
        auto it = m_mEntries.find(key);
        return it == m_mEntries.end() ? nullptr : &it->second;
    }

    // Stores the value under the key (replacing what was there).
    void Store(const Key& key, Value value) {
        auto it = m_mEntries.find(key);
        if (it != m_mEntries.end()) {
            it->second = std::move(value);
            return;
        }
        while (m_mEntries.size() >= m_uMaximumEntries && !m_dqInsertionOrder.empty()) {
            m_mEntries.erase(m_dqInsertionOrder.front());
            m_dqInsertionOrder.pop_front();
        }
        m_dqInsertionOrder.push_back(key);
        try {
            m_mEntries.emplace(key, std::move(value));
        } catch (...) {
            m_dqInsertionOrder.pop_back();
            throw;
        }
    }

    size_t GetSize() const noexcept { return m_mEntries.size(); }
    void Clear() noexcept {
        m_mEntries.clear();
        m_dqInsertionOrder.clear();
    }

private:
    size_t m_uMaximumEntries;
    std::map<Key, Value> m_mEntries;
    std::deque<Key> m_dqInsertionOrder;
};

// ---------------------------------------------------------------------------
// The per-thread caches.
// ---------------------------------------------------------------------------

// The bytes of a devmode block, compared with the bytes a cache entry was
// made from on every lookup. A view remembers the kept copy it was found
// equal to: another entry that keeps that same copy (the caches share it
// when an entry is made from a view that matched) is equal without a second
// comparison.
struct KDevmodeVerifiedBytes {
    KDevmodeVerifiedBytes() = default;
    KDevmodeVerifiedBytes(const uint8_t* bytes, size_t length) noexcept : m_pBytes(bytes), m_uLength(length) {}

    const uint8_t* m_pBytes = nullptr;
    size_t m_uLength = 0;
    mutable std::shared_ptr<const ByteBuffer> m_pMatched;

    bool Equals(const std::shared_ptr<const ByteBuffer>& kept) const noexcept {
        if (!kept)
            return false;
        if (m_pMatched == kept)
            return true;
        if (kept->size() != m_uLength || (m_uLength != 0 && std::memcmp(kept->data(), m_pBytes, m_uLength) != 0))
            return false;
        m_pMatched = kept;
        return true;
    }
    // The copy an entry keeps: the matched one, else a new one.
    std::shared_ptr<const ByteBuffer> Share() const {
        if (!m_pMatched)
            m_pMatched = std::make_shared<const ByteBuffer>(m_uLength ? ByteBuffer(m_pBytes, m_uLength) : ByteBuffer());
        return m_pMatched;
    }
};

// (16-bit attribute identifier, shared bytes) pairs of one private devmode
// block, keyed by the block's CRC and hit only for equal verified bytes.
// Named "KDevmodePropertyBagCache".
using KDevmodePropertyBagList = std::vector<std::pair<uint16_t, SharedPtr<ByteBuffer>>>;

class KDevmodePropertyBagCache {
public:
    static constexpr const char16_t* kCacheName = u"KDevmodePropertyBagCache";
    static constexpr size_t kMaximumEntries = 128;

    KDevmodePropertyBagCache() : m_oEntries(kMaximumEntries) {}
    const KDevmodePropertyBagList* Find(uint32_t crc, const KDevmodeVerifiedBytes& bytes) const {
        const Entry* entry = m_oEntries.Find(crc);
        return entry && bytes.Equals(entry->m_pVerifiedBytes) ? &entry->m_oList : nullptr;
    }
    void Store(uint32_t crc, const KDevmodeVerifiedBytes& bytes, const KDevmodePropertyBagList& list) {
        m_oEntries.Store(crc, Entry{bytes.Share(), list});
    }
    size_t GetSize() const noexcept { return m_oEntries.GetSize(); }
    void Clear() noexcept { m_oEntries.Clear(); }

private:
    struct Entry {
        std::shared_ptr<const ByteBuffer> m_pVerifiedBytes;
        KDevmodePropertyBagList m_oList;
    };
    KBoundedCacheMap<uint32_t, Entry> m_oEntries;
};

// A cached attribute list of any type (the attribute-list classes live in a
// higher layer); the cache keeps a copy and hands copies out.
class KDevmodeCachedObject {
public:
    virtual ~KDevmodeCachedObject() = default;
};

template <class T>
class KDevmodeCachedObjectOf : public KDevmodeCachedObject {
public:
    explicit KDevmodeCachedObjectOf(const T& value) : m_oValue(value) {}
    const T& GetValue() const noexcept { return m_oValue; }

private:
    T m_oValue;
};

// Attribute lists keyed by (name-space identifier, CRC of the block), hit
// only for equal verified bytes. The entries record the cache name they were
// stored under ("KDevmodeDocPropABILCache", "KDevmodeDeviceCapsABILCache").
class KDevmodeAttributeBytesIndexedListCache {
public:
    static constexpr size_t kMaximumEntries = 128;

    struct Entry {
        CKString m_csCacheName;
        std::shared_ptr<const ByteBuffer> m_pVerifiedBytes;
        std::shared_ptr<const KDevmodeCachedObject> m_pList;
    };

    KDevmodeAttributeBytesIndexedListCache() : m_oEntries(kMaximumEntries) {}
    const Entry* Find(int32_t nameSpaceId, uint32_t crc, const KDevmodeVerifiedBytes& bytes) const {
        const Entry* entry = m_oEntries.Find({nameSpaceId, crc});
        return entry && bytes.Equals(entry->m_pVerifiedBytes) ? entry : nullptr;
    }
    void Store(const CKString& cacheName, int32_t nameSpaceId, uint32_t crc, const KDevmodeVerifiedBytes& bytes,
               std::shared_ptr<const KDevmodeCachedObject> list) {
        m_oEntries.Store({nameSpaceId, crc}, Entry{cacheName, bytes.Share(), std::move(list)});
    }
    size_t GetSize() const noexcept { return m_oEntries.GetSize(); }
    void Clear() noexcept { m_oEntries.Clear(); }

private:
    KBoundedCacheMap<std::pair<int32_t, uint32_t>, Entry> m_oEntries;
};

// Halftone selections: name -> (size, bytes).
using PCLHalftonesCacheEntry = std::pair<SIZE, ByteBuffer>;

class PCLHalftonesCache {
public:
    static constexpr size_t kMaximumEntries = 128;

    PCLHalftonesCache() : m_oEntries(kMaximumEntries) {}
    const PCLHalftonesCacheEntry* Find(const CKString& name) const { return m_oEntries.Find(name.ToU16String()); }
    void Store(const CKString& name, const PCLHalftonesCacheEntry& entry) {
        m_oEntries.Store(name.ToU16String(), entry);
    }
    size_t GetSize() const noexcept { return m_oEntries.GetSize(); }
    void Clear() noexcept { m_oEntries.Clear(); }

private:
    KBoundedCacheMap<std::u16string, PCLHalftonesCacheEntry> m_oEntries;
};

// ---------------------------------------------------------------------------
// The interface the callers use.
// ---------------------------------------------------------------------------
class GlobalCaches {
public:
    // The pairs stored under the CRC for equal verified bytes, copied into
    // `list` (true), or false (list untouched) when nothing such is stored.
    // The cached pairs themselves (no copy), or null: valid until this
    // thread's cache changes, so for immediate use only.
    static const KDevmodePropertyBagList* FindKDevmodePropertyBagCacheEntry(uint32_t crc,
                                                                          const KDevmodeVerifiedBytes& bytes);
    static bool CheckKDevmodePropertyBagCache(uint32_t crc, const KDevmodeVerifiedBytes& bytes,
                                              KDevmodePropertyBagList& list);
    static void AddKDevmodePropertyBagCacheEntry(uint32_t crc, const KDevmodeVerifiedBytes& bytes,
                                                 const KDevmodePropertyBagList& list);

    // True and `list` assigned a copy when a list of this type is cached for
    // the name space, CRC and equal verified bytes on this thread.
    template <class List>
    static bool CheckKDevmodeAttributeBytesIndexedListCache(int32_t nameSpaceId, uint32_t crc,
                                                            const KDevmodeVerifiedBytes& bytes, List& list) {
        const KDevmodeAttributeBytesIndexedListCache::Entry* entry = FindAttributeListEntry(nameSpaceId, crc, bytes);
        if (!entry || !entry->m_pList)
            return false;
        auto typed = dynamic_cast<const KDevmodeCachedObjectOf<List>*>(entry->m_pList.get());
        if (!typed)
            return false;
        list = typed->GetValue();
        return true;
    }
    // The cached list itself (no copy), or null: valid until this thread's
    // cache changes, so for immediate use only.
    template <class List>
    static const List* FindKDevmodeAttributeBytesIndexedListCacheEntry(int32_t nameSpaceId, uint32_t crc,
                                                                       const KDevmodeVerifiedBytes& bytes) {
        const KDevmodeAttributeBytesIndexedListCache::Entry* entry = FindAttributeListEntry(nameSpaceId, crc, bytes);
        if (!entry || !entry->m_pList)
            return nullptr;
        auto typed = dynamic_cast<const KDevmodeCachedObjectOf<List>*>(entry->m_pList.get());
        return typed ? &typed->GetValue() : nullptr;
    }
    // Stores a copy of the list.
    template <class List>
    static void AddKDevmodeAttributeBytesIndexedListCacheEntry(const CKString& cacheName, int32_t nameSpaceId,
                                                               uint32_t crc, const KDevmodeVerifiedBytes& bytes,
                                                               const List& list) {
        StoreAttributeListEntry(cacheName, nameSpaceId, crc, bytes,
                                std::make_shared<const KDevmodeCachedObjectOf<List>>(list));
    }

    // Halftone cache: a copy of the pair stored under the name; true and the
    // pair copied out when the name is cached.
    static void AddPCLHalftonesCacheEntry(const CKString& name, const PCLHalftonesCacheEntry& entry);
    static bool CheckPCLHalftonesCache(const CKString& name, PCLHalftonesCacheEntry& entry);

private:
    static const KDevmodeAttributeBytesIndexedListCache::Entry* FindAttributeListEntry(
        int32_t nameSpaceId, uint32_t crc, const KDevmodeVerifiedBytes& bytes);
    static void StoreAttributeListEntry(const CKString& cacheName, int32_t nameSpaceId, uint32_t crc,
                                        const KDevmodeVerifiedBytes& bytes,
                                        std::shared_ptr<const KDevmodeCachedObject> list);
};
