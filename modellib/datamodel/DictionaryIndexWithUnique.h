#pragma once
// DictionaryIndexWithUnique<Key, T, Traits>: an index with at most one entry
// per key. A named index derives from it and supplies GetKey (the key of an
// entry's part) and GetKeyDisplayString.
//
// Look-ups take the key type or, through the traits, a lighter type of the
// same key (a text key as a std::u16string_view), and never copy an entry.

#include <cstddef>
#include <vector>

#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndex.h"

template <class Key, class T, class Traits = IntegerHashTraits<Key>>
class DictionaryIndexWithUnique : public DictionaryIndex<T> {
public:
    using KeyType = Key;
    using EntryType = T;
    using TraitsType = Traits;

    ~DictionaryIndexWithUnique() override = default;

    // Slots 10 and 11.
    virtual Key GetKey(const T& entry, unsigned part, bool& more) const = 0;
    virtual CKString GetKeyDisplayString(const Key& key) const = 0;

    // DictionaryIndex
    T* GetIndexedEntryRef(const T& entry) override
    {
        bool more = false;
        return &GetNonConstEntryRef(GetKey(entry, 0, more));
    }
    T* AddIndexEntry(T* entry, unsigned part, bool& more) override
    {
        AddIndexEntry(entry, GetKey(*entry, part, more));
        return entry;
    }
    void AddAllEntriesTo(DictionaryIndex<T>& other) override
    {
        m_oTable.ForEach([&other](typename Table::Slot& slot) {
            unsigned part = 0;
            bool more = true;
            while (more) {
                other.AddIndexEntry(slot.value, part, more);
                ++part;
            }
        });
    }
    void RemoveIndexEntries(const T& entry) override
    {
        unsigned part = 0;
        bool more = true;
        while (more) {
            const Key key = GetKey(entry, part, more);
            typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
            if (!slot)
                KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("RemoveIndexEntries"),
                                       "dictionaryindexwithunique", 352);
            m_oTable.Erase(*slot);
            ++part;
        }
    }
    void CheckIndexEntriesRemovable(const T& entry) const override
    {
        unsigned part = 0;
        bool more = true;
        while (more) {
            const Key key = GetKey(entry, part, more);
            if (!m_oTable.Find(key, Traits::Hash(key)))
                KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("RemoveIndexEntries"),
                                       "dictionaryindexwithunique", 352);
            ++part;
        }
    }
    void DeleteAllEntries() override
    {
        std::vector<T*> entries;
        entries.reserve(m_oTable.Size());
        m_oTable.ForEach([&entries](typename Table::Slot& slot) { entries.push_back(slot.value); });
        m_oTable.Clear();
        for (T* entry : entries)
            delete entry;
    }
    bool HaveSameKeys(const T& a, const T& b) const override
    {
        return DictionaryDetail::HaveSameKeyParts<Traits>(
            a, b, [this](const T& entry, unsigned part, bool& more) { return GetKey(entry, part, more); });
    }
    void Dump() const override
    {
        m_oTable.ForEach([](const typename Table::Slot& slot) { slot.value->Dump(); });
    }
    std::vector<const T*> GetEntryRefs(const T& entry, unsigned part, bool& more) const override
    {
        return {&GetEntryRef(GetKey(entry, part, more))};
    }
    std::vector<T*> GetNonConstEntryRefs(const T& entry, unsigned part, bool& more) override
    {
        return {&GetNonConstEntryRef(GetKey(entry, part, more))};
    }
    size_t GetNumberOfIndexedEntries() const noexcept override { return m_oTable.Size(); }
    void RemoveIndexEntryNodes(const T* entry, unsigned partCount) noexcept override
    {
        try {
            bool more = true;
            for (unsigned part = 0; more && part < partCount; ++part)
                RemoveKeyNode(GetKey(*entry, part, more), entry);
        } catch (...) {
        }
    }

    // Typed members. K is Key or a lighter form of it that the traits accept.
    template <class K>
    const T& GetEntryRef(const K& key) const
    {
        if (const typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key)))
            return *slot->value;
        KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("GetEntryRef"), "dictionaryindexwithunique",
                               165);
    }
    template <class K>
    T& GetNonConstEntryRef(const K& key)
    {
        if (typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key)))
            return *slot->value;
        KOVRA_DICTIONARY_THROW(ExceptionUnknownKeyRequest, FunctionName("GetNonConstEntryRef"),
                               "dictionaryindexwithunique", 197);
    }
    template <class K>
    bool IsKeyIndexed(const K& key) const noexcept
    {
        return m_oTable.Find(key, Traits::Hash(key)) != nullptr;
    }
    // The entry of the key, or null; never throws.
    template <class K>
    T* FindEntry(const K& key) const noexcept
    {
        const typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
        return slot ? slot->value : nullptr;
    }
    // Indexes the entry under an explicit key; ExceptionDuplicateDictionaryIndexEntry when it is present.
    void AddIndexEntry(T* entry, const Key& key)
    {
        bool inserted = false;
        typename Table::Slot& slot = m_oTable.FindOrInsert(key, Traits::Hash(key), inserted);
        if (!inserted)
            KOVRA_DICTIONARY_THROW(ExceptionDuplicateDictionaryIndexEntry, FunctionName("AddIndexEntry"),
                                   "dictionaryindexwithunique", 259);
        slot.value = entry;
    }
    // Erases the node of an explicit key when it refers to this very entry.
    void RemoveKeyNode(const Key& key, const T* entry) noexcept
    {
        typename Table::Slot* slot = m_oTable.Find(key, Traits::Hash(key));
        if (slot && slot->value == entry)
            m_oTable.Erase(*slot);
    }
    // Room for count keys without growing.
    void Reserve(size_t count) { m_oTable.Reserve(count); }

    // Calls visit(entry) for every node, in map order.
    template <class F>
    void ForEachEntry(F&& visit) const
    {
        m_oTable.ForEach([&visit](const typename Table::Slot& slot) { visit(*slot.value); });
    }

protected:
    DictionaryIndexWithUnique() = default;

private:
    using Table = DictionaryHashTable<Key, T*, Traits>;

    static std::string FunctionName(const char* function)
    {
        return DictionaryDetail::IndexFunctionName<Key, T, Traits>("DictionaryIndexWithUnique", function);
    }

    Table m_oTable;
};
