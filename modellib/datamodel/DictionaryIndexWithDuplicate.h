#pragma once
// DictionaryIndexWithDuplicate<Key, T, Traits>: an index with any number of
// entries per key. A named index derives from it and supplies GetKey and
// GetKeyDisplayString.
//
// Order under one key: a new node for a key already present goes in front of
// the last node of that key, so entries added one by one come back as the
// second, third and later ones in the order they were added, followed by
// the first.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndex.h"

template <class Key, class T, class Traits = IntegerHashTraits<Key>>
class DictionaryIndexWithDuplicate : public DictionaryIndex<T> {
public:
    using KeyType = Key;
    using EntryType = T;
    using TraitsType = Traits;

    ~DictionaryIndexWithDuplicate() override = default;

    // Slots 10 and 11.
    virtual Key GetKey(const T& entry, unsigned part, bool& more) const = 0;
    virtual CKString GetKeyDisplayString(const Key& key) const = 0;

    // DictionaryIndex
    T* GetIndexedEntryRef(const T& entry) override
    {
        bool more = false;
        return GetNonConstEntryRefs(GetKey(entry, 0, more), true).front();
    }
    // Always inserts (the same entry may even be added twice).
    T* AddIndexEntry(T* entry, unsigned part, bool& more) override
    {
        AddIndexEntry(entry, GetKey(*entry, part, more));
        return entry;
    }
    void AddAllEntriesTo(DictionaryIndex<T>&) override {}
    // For every key part, erases the first node of the key whose entry equals
    // the given one by value.
    void RemoveIndexEntries(const T& entry) override
    {
        unsigned part = 0;
        bool more = true;
        while (more) {
            const Key key = GetKey(entry, part, more);
            typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
            bool removed = false;
            if (slot) {
                std::vector<T*>& nodes = slot->value.nodes;
                auto it = std::find_if(nodes.begin(), nodes.end(), [&entry](const T* node) { return *node == entry; });
                if (it != nodes.end()) {
                    nodes.erase(it);
                    --m_uNodes;
                    if (nodes.empty())
                        m_oTable.Erase(*slot);
                    removed = true;
                }
            }
            if (!removed)
                KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("RemoveIndexEntries"),
                                       "dictionaryindexwithduplicate", 325);
            ++part;
        }
    }
    void CheckIndexEntriesRemovable(const T& entry) const override
    {
        unsigned part = 0;
        bool more = true;
        while (more) {
            const Key key = GetKey(entry, part, more);
            const typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
            if (!slot || std::none_of(slot->value.nodes.begin(), slot->value.nodes.end(),
                                      [&entry](const T* node) { return *node == entry; }))
                KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("RemoveIndexEntries"),
                                       "dictionaryindexwithduplicate", 325);
            ++part;
        }
    }
    void DeleteAllEntries() override {}
    bool HaveSameKeys(const T& a, const T& b) const override
    {
        return DictionaryDetail::HaveSameKeyParts<Traits>(
            a, b, [this](const T& entry, unsigned part, bool& more) { return GetKey(entry, part, more); });
    }
    void Dump() const override
    {
        m_oTable.ForEach([](const typename Table::Slot& slot) {
            for (const T* node : slot.value.nodes)
                node->Dump();
        });
    }
    std::vector<const T*> GetEntryRefs(const T& entry, unsigned part, bool& more) const override
    {
        return GetEntryRefs(GetKey(entry, part, more), true);
    }
    std::vector<T*> GetNonConstEntryRefs(const T& entry, unsigned part, bool& more) override
    {
        return GetNonConstEntryRefs(GetKey(entry, part, more), true);
    }
    size_t GetNumberOfIndexedEntries() const noexcept override { return m_uNodes; }
    void RemoveIndexEntryNodes(const T* entry, unsigned partCount) noexcept override
    {
        try {
            bool more = true;
            for (unsigned part = 0; more && part < partCount; ++part) {
                const Key key = GetKey(*entry, part, more);
                RemoveKeyNode(key, entry);
            }
        } catch (...) {
        }
    }

    // Typed members. K is Key or a lighter form of it that the traits accept.
    // An empty result fails with ExceptionUnknownKeyRequest when
    // throwWhenNone is set, and is returned empty otherwise.
    template <class K>
    std::vector<const T*> GetEntryRefs(const K& key, bool throwWhenNone) const
    {
        std::vector<const T*> result;
        if (const typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key)))
            result.assign(slot->value.nodes.begin(), slot->value.nodes.end());
        if (result.empty() && throwWhenNone)
            KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("GetEntryRefs"),
                                   "dictionaryindexwithduplicate", 443);
        return result;
    }
    template <class K>
    std::vector<T*> GetNonConstEntryRefs(const K& key, bool throwWhenNone)
    {
        std::vector<T*> result;
        if (typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key)))
            result = slot->value.nodes;
        if (result.empty() && throwWhenNone)
            KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("GetNonConstEntryRefs"),
                                   "dictionaryindexwithduplicate", 443);
        return result;
    }
    template <class K>
    bool IsKeyIndexed(const K& key) const noexcept
    {
        return m_oTable.Find(key, Traits::Hash(key)) != nullptr;
    }
    // The nodes of the key in index order, or null; nothing is copied.
    template <class K>
    const std::vector<T*>* FindEntries(const K& key) const noexcept
    {
        const typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
        return slot ? &slot->value.nodes : nullptr;
    }
    // Indexes the entry under an explicit key.
    void AddIndexEntry(T* entry, const Key& key)
    {
        bool inserted = false;
        typename Table::Slot& slot = m_oTable.FindOrInsert(key, Traits::Hash(key), inserted);
        std::vector<T*>& nodes = slot.value.nodes;
        try {
            if (nodes.empty())
                nodes.push_back(entry);
            else
                nodes.insert(nodes.end() - 1, entry);
        } catch (...) {
            if (nodes.empty())
                m_oTable.Erase(slot);
            throw;
        }
        ++m_uNodes;
    }
    // Erases one node of an explicit key that refers to this very entry (the
    // one added last first).
    void RemoveKeyNode(const Key& key, const T* entry) noexcept
    {
        typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
        if (!slot)
            return;
        std::vector<T*>& nodes = slot->value.nodes;
        auto it = nodes.size() >= 2 && nodes[nodes.size() - 2] == entry ? nodes.end() - 2
                                                                         : std::find(nodes.begin(), nodes.end(), entry);
        if (it == nodes.end())
            return;
        nodes.erase(it);
        --m_uNodes;
        if (nodes.empty())
            m_oTable.Erase(*slot);
    }
    void Reserve(size_t keyCount) { m_oTable.Reserve(keyCount); }

protected:
    DictionaryIndexWithDuplicate() = default;

private:
    struct Nodes {
        std::vector<T*> nodes;
        explicit operator bool() const noexcept { return !nodes.empty(); }
    };
    using Table = DictionaryHashTable<Key, Nodes, Traits>;

    static std::string FunctionName(const char* function)
    {
        return DictionaryDetail::IndexFunctionName<Key, T, Traits>("DictionaryIndexWithDuplicate", function);
    }

    Table m_oTable;
    size_t m_uNodes = 0;
};
