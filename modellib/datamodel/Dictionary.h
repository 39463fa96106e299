#pragma once
// Dictionary<T>: a collection of entry objects reachable through several
// indexes. The first index (the owning index, a DictionaryIndexWithUnique)
// owns every entry; further indexes are views, several of them created only
// when first needed and then filled from the owning index.
//
// Adding or replacing an entry is all or nothing: when an index refuses the
// entry (a key already present), every index is put back as it was before
// the call and the exception passes on; an added entry is destroyed.
//
// Pointers and references handed out by look-ups stay valid until the
// dictionary is destroyed; UpdateEntry and ReplaceEntry keep the entry object
// and change its contents.
//
// The lock (a CriticalResource named after the dictionary's type) is taken
// by AddIndex, AddEntryLocked, UpdateEntry and ReplaceEntry. AddEntry, the
// unlocked AddIndexUnlocked, look-ups, Dump and destruction take none: a
// dictionary is used on one thread.

#include <algorithm>
#include <memory>
#include <vector>

#include "modellib/datamodel/DictionaryIndex.h"
#include "toolbox/core/CriticalResource.h"

template <class T>
class Dictionary {
public:
    using IndexList = std::vector<const DictionaryIndex<T>*>;

    // lockName must outlive the dictionary (a literal).
    explicit Dictionary(const char16_t* lockName) : m_oLock(lockName) {}
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    virtual ~Dictionary()
    {
        if (!m_vIndexes.empty())
            m_vIndexes.front()->DeleteAllEntries();
        for (DictionaryIndex<T>* index : m_vIndexes)
            delete index;
    }

    // Slot 1: the owning index's Dump.
    virtual void Dump() const
    {
        if (!m_vIndexes.empty())
            m_vIndexes.front()->Dump();
    }

    // Adds an index; when there are indexes already, the owning index fills
    // the new one first. The dictionary owns the index from then on.
    DictionaryIndex<T>* AddIndex(std::unique_ptr<DictionaryIndex<T>> index)
    {
        OwnedCriticalResource owner(m_oLock, "dictionary", 221);
        return AddIndexUnlocked(std::move(index));
    }
    DictionaryIndex<T>* AddIndexUnlocked(std::unique_ptr<DictionaryIndex<T>> index)
    {
        if (!m_vIndexes.empty())
            m_vIndexes.front()->AddAllEntriesTo(*index);
        m_vIndexes.reserve(m_vIndexes.size() + 1);
        m_vIndexes.push_back(index.release());
        return m_vIndexes.back();
    }
    // The same for an index its caller has filled from the owning index already.
    DictionaryIndex<T>* AddFilledIndexUnlocked(std::unique_ptr<DictionaryIndex<T>> index)
    {
        m_vIndexes.reserve(m_vIndexes.size() + 1);
        m_vIndexes.push_back(index.release());
        return m_vIndexes.back();
    }

    // Takes an index other than the owning one out and destroys it; the
    // entries stay.
    void DestroyIndexUnlocked(const DictionaryIndex<T>* index) noexcept
    {
        for (size_t i = 1; i < m_vIndexes.size(); ++i) {
            if (m_vIndexes[i] == index) {
                delete m_vIndexes[i];
                m_vIndexes.erase(m_vIndexes.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Takes ownership of the entry and indexes it in every index (all key
    // parts) except those in the skip list. With the owning index skipped,
    // the entry serves only to find the stored entry of the same key, and is
    // destroyed unless it is that entry. Returns the stored entry; null (and
    // the entry destroyed) when the dictionary has no index.
    T* AddEntry(std::unique_ptr<T> entry, const IndexList* skip = nullptr)
    {
        if (m_vIndexes.empty())
            return nullptr;
        DictionaryIndex<T>* owning = m_vIndexes.front();
        T* stored = nullptr;
        bool taken = false;
        if (IsSkipped(owning, skip)) {
            stored = owning->GetIndexedEntryRef(*entry);
            if (entry.get() == stored)
                entry.release();
        } else {
            bool more = false;
            stored = owning->AddIndexEntry(entry.get(), 0, more);
            entry.release();
            taken = true;
        }
        try {
            IndexAllParts(stored, skip, 1);
        } catch (...) {
            if (taken) {
                owning->RemoveIndexEntryNodes(stored, 1);
                delete stored;
            }
            throw;
        }
        return stored;
    }
    T* AddEntryLocked(std::unique_ptr<T> entry, const IndexList* skip = nullptr)
    {
        OwnedCriticalResource owner(m_oLock, "dictionary", 363);
        return AddEntry(std::move(entry), skip);
    }

    // Copies the replacement into the stored entry of old's key; nothing is
    // re-indexed, so only fields that are no key may change. Without any
    // index it returns old.
    T& UpdateEntry(const T& oldEntry, const T& replacement)
    {
        OwnedCriticalResource owner(m_oLock, "dictionary", 406);
        if (m_vIndexes.empty())
            return const_cast<T&>(oldEntry);
        T* stored = m_vIndexes.front()->GetIndexedEntryRef(oldEntry);
        *stored = replacement;
        return *stored;
    }

    // Takes the stored entry of old's key out of every index not skipped,
    // copies the replacement into it and indexes it again, so keys may
    // change. old must be the stored entry or equal to it by value. Without
    // any index it returns old.
    T& ReplaceEntry(const T& oldEntry, const T& replacement, const IndexList* skip = nullptr)
    {
        OwnedCriticalResource owner(m_oLock, "dictionary", 488);
        if (m_vIndexes.empty())
            return const_cast<T&>(oldEntry);
        T* stored = m_vIndexes.front()->GetIndexedEntryRef(oldEntry);
        // Every index must be able to let the old keys go before any does.
        for (const DictionaryIndex<T>* index : m_vIndexes) {
            if (!IsSkipped(index, skip))
                index->CheckIndexEntriesRemovable(oldEntry);
        }
        const T saved(*stored);
        size_t removed = 0;
        try {
            for (; removed < m_vIndexes.size(); ++removed) {
                if (!IsSkipped(m_vIndexes[removed], skip))
                    m_vIndexes[removed]->RemoveIndexEntries(oldEntry);
            }
        } catch (...) {
            for (size_t i = 0; i < removed; ++i) {
                if (!IsSkipped(m_vIndexes[i], skip))
                    RestoreParts(m_vIndexes[i], stored);
            }
            throw;
        }

        *stored = replacement;
        try {
            IndexAllParts(stored, skip, 0);
        } catch (...) {
            for (DictionaryIndex<T>* index : m_vIndexes) {
                if (!IsSkipped(index, skip))
                    index->RemoveIndexEntryNodes(stored, DictionaryIndex<T>::kAllParts);
            }
            *stored = saved;
            for (DictionaryIndex<T>* index : m_vIndexes) {
                if (!IsSkipped(index, skip))
                    RestoreParts(index, stored);
            }
            throw;
        }
        return *stored;
    }

    size_t GetNumberOfIndexes() const noexcept { return m_vIndexes.size(); }
    DictionaryIndex<T>* GetIndex(size_t i) const noexcept { return i < m_vIndexes.size() ? m_vIndexes[i] : nullptr; }
    // Number of entries (of the owning index).
    size_t GetNumberOfEntries() const noexcept
    {
        return m_vIndexes.empty() ? 0 : m_vIndexes.front()->GetNumberOfIndexedEntries();
    }
    CriticalResource& GetLock() noexcept { return m_oLock; }

private:
    static bool IsSkipped(const DictionaryIndex<T>* index, const IndexList* skip) noexcept
    {
        return skip && std::find(skip->begin(), skip->end(), index) != skip->end();
    }

    // Indexes the stored entry, all key parts, in the indexes from `first`
    // on that are not skipped (the owning index with part 0 only). On
    // failure every node added here is taken back before the exception
    // passes on.
    void IndexAllParts(T* stored, const IndexList* skip, size_t first)
    {
        size_t i = first;
        unsigned part = 0;
        try {
            for (; i < m_vIndexes.size(); ++i) {
                DictionaryIndex<T>* index = m_vIndexes[i];
                if (IsSkipped(index, skip))
                    continue;
                part = 0;
                bool more = true;
                while (more) {
                    index->AddIndexEntry(stored, part, more);
                    ++part;
                    if (i == 0)
                        break;
                }
            }
        } catch (...) {
            if (i < m_vIndexes.size())
                m_vIndexes[i]->RemoveIndexEntryNodes(stored, part);
            for (size_t j = first; j < i; ++j) {
                if (!IsSkipped(m_vIndexes[j], skip))
                    m_vIndexes[j]->RemoveIndexEntryNodes(stored, j == 0 ? 1 : DictionaryIndex<T>::kAllParts);
            }
            throw;
        }
    }

    // Re-adds an entry whose keys were free a moment ago; cannot meet a
    // duplicate, and gives up quietly on anything else.
    void RestoreParts(DictionaryIndex<T>* index, T* stored) noexcept
    {
        try {
            unsigned part = 0;
            bool more = true;
            while (more) {
                index->AddIndexEntry(stored, part, more);
                ++part;
                if (index == m_vIndexes.front())
                    break;
            }
        } catch (...) {
        }
    }

    std::vector<DictionaryIndex<T>*> m_vIndexes;
    CriticalResource m_oLock;
};
