#pragma once
// GeneratedRowsNameIndex: the common part of the feature and value name
// indexes. The keys of the generated rows as loaded are answered from a
// table shared by every thread (SharedKeys: FindRow, GetNumberOfKeys),
// resolved to this thread's entry of that row; the index's own table holds
// only what this thread added. Both never hold the same key.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/DictionaryHashTraits.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"

// The shared name keys of the generated rows: key -> row + 1, made once
// per process by the derived table and only read afterwards.
class GeneratedNameKeyTable {
public:
    // The row of the key, or -1.
    template <class K>
    int32_t FindRow(const K& key) const noexcept
    {
        const auto* slot = m_oKeys.Find(key, CKStringHashTraits::Hash(key));
        return slot ? static_cast<int32_t>(slot->value - 1) : -1;
    }
    size_t GetNumberOfKeys() const noexcept { return m_oKeys.Size(); }

protected:
    GeneratedNameKeyTable() = default;
    ~GeneratedNameKeyTable() = default;

    DictionaryHashTable<CKString, uint32_t, CKStringHashTraits> m_oKeys;  // row + 1
};

// The generated rows to which a name index made on a dictionary as built
// gives keys of its own (the rows' other keys are shared), in the order of
// that fill. Every dictionary as built holds the same rows in the same
// order, so the first such fill of the process records them and later ones
// visit only those rows, in that order. Published once and never freed (a
// thread may make an index while the library unloads); read without a lock.
class AsBuiltFillRecord {
public:
    constexpr AsBuiltFillRecord() noexcept = default;
    AsBuiltFillRecord(const AsBuiltFillRecord&) = delete;
    AsBuiltFillRecord& operator=(const AsBuiltFillRecord&) = delete;

    // The recorded rows, or null while no fill has been recorded.
    const std::vector<uint32_t>* Get() const noexcept { return m_pRows.load(std::memory_order_acquire); }
    // Records the rows of a fill unless another fill's are recorded already.
    void Publish(std::vector<uint32_t>&& rows)
    {
        auto made = std::make_unique<const std::vector<uint32_t>>(std::move(rows));
        const std::vector<uint32_t>* expected = nullptr;
        if (m_pRows.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
            made.release();
    }

private:
    std::atomic<const std::vector<uint32_t>*> m_pRows{nullptr};
};

template <class Entry, class SharedKeys>
class GeneratedRowsNameIndex : public DictionaryIndexWithUnique<CKString, Entry, CKStringHashTraits> {
public:
    using Base = DictionaryIndexWithUnique<CKString, Entry, CKStringHashTraits>;

    CKString GetKeyDisplayString(const CKString& key) const override { return key; }

    Entry* GetIndexedEntryRef(const Entry& entry) override
    {
        bool more = false;
        return &GetNonConstEntryRef(this->GetKey(entry, 0, more));
    }
    std::vector<const Entry*> GetEntryRefs(const Entry& entry, unsigned part, bool& more) const override
    {
        return {&GetEntryRef(this->GetKey(entry, part, more))};
    }
    std::vector<Entry*> GetNonConstEntryRefs(const Entry& entry, unsigned part, bool& more) override
    {
        return {&GetNonConstEntryRef(this->GetKey(entry, part, more))};
    }
    size_t GetNumberOfIndexedEntries() const noexcept override
    {
        return Base::GetNumberOfIndexedEntries() + m_rShared.GetNumberOfKeys();
    }

    template <class K>
    const Entry& GetEntryRef(const K& key) const
    {
        if (Entry* entry = FindEntry(key))
            return *entry;
        return Base::GetEntryRef(key);  // throws the unknown key
    }
    template <class K>
    Entry& GetNonConstEntryRef(const K& key)
    {
        if (Entry* entry = FindEntry(key))
            return *entry;
        return Base::GetNonConstEntryRef(key);  // throws the unknown key
    }
    template <class K>
    bool IsKeyIndexed(const K& key) const noexcept
    {
        return FindEntry(key) != nullptr;
    }
    template <class K>
    Entry* FindEntry(const K& key) const noexcept
    {
        const int32_t row = m_rShared.FindRow(key);
        if (row >= 0 && static_cast<size_t>(row) < m_rRows.size())
            return m_rRows[row];
        return Base::FindEntry(key);
    }

protected:
    // rows: the thread's entries of the generated rows, in table order.
    GeneratedRowsNameIndex(const SharedKeys& shared, const std::vector<Entry*>& rows) noexcept
        : m_rShared(shared), m_rRows(rows)
    {
    }

    // Adds every key part of the entry, as Dictionary::AddIndex would.
    void AddEveryPart(const Entry& stored)
    {
        Entry* entry = const_cast<Entry*>(&stored);
        unsigned part = 0;
        bool more = true;
        while (more) {
            this->AddIndexEntry(entry, part, more);
            ++part;
        }
    }

    // The fill of an index made on a dictionary as built: from the record
    // when there is one; otherwise fill (note) runs, calling note (row) for
    // each entry it gives keys of their own (row: its generated row, -1 for
    // none), and the rows noted are published once it has run to the end.
    template <class Fill>
    void FillAsBuilt(AsBuiltFillRecord& record, Fill fill)
    {
        if (const std::vector<uint32_t>* rows = record.Get()) {
            for (uint32_t row : *rows)
                AddEveryPart(*m_rRows[row]);
            return;
        }
        std::vector<uint32_t> rows;
        bool recordable = true;
        fill([&rows, &recordable](int32_t row) {
            if (row < 0)
                recordable = false;
            else if (recordable)
                rows.push_back(static_cast<uint32_t>(row));
        });
        if (recordable)
            record.Publish(std::move(rows));
    }

    const SharedKeys& m_rShared;
    const std::vector<Entry*>& m_rRows;
};
