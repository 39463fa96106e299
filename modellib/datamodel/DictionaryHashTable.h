#pragma once
// The hash container of the dictionary indexes: open addressing with linear
// probing over a power-of-two table, at most half full, with backward-shift
// deletion (no tombstones). A slot holds the key, its full hash and the
// value; a value that tests false (a null pointer, an empty list) marks a
// free slot. Nothing is allocated per element, so filling an index of
// thousands of entries costs one table.
//
// The order of a whole table (ForEach) is slot order.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Value, class Traits>
class DictionaryHashTable {
public:
    struct Slot {
        Key key{};
        uint32_t hash = 0;
        Value value{};
    };

    DictionaryHashTable() = default;
    DictionaryHashTable(const DictionaryHashTable&) = delete;
    DictionaryHashTable& operator=(const DictionaryHashTable&) = delete;

    size_t Size() const noexcept { return m_uSize; }

    // Frees the table.
    void Clear() noexcept
    {
        std::vector<Slot>().swap(m_vSlots);
        m_uSize = 0;
    }

    // Room for count elements without growing.
    void Reserve(size_t count)
    {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        if (capacity > m_vSlots.size())
            Rehash(capacity);
    }

    // The slot of the key, or null.
    template <class K>
    Slot* Find(const K& key, uint32_t hash) noexcept
    {
        if (m_vSlots.empty())
            return nullptr;
        const size_t mask = m_vSlots.size() - 1;
        for (size_t i = Home(hash, mask);; i = (i + 1) & mask) {
            Slot& slot = m_vSlots[i];
            if (!slot.value)
                return nullptr;
            if (slot.hash == hash && Traits::Equal(slot.key, key))
                return &slot;
        }
    }
    template <class K>
    const Slot* Find(const K& key, uint32_t hash) const noexcept
    {
        return const_cast<DictionaryHashTable*>(this)->Find(key, hash);
    }

    // The slot of the key, made empty (value false) when the key is new;
    // inserted is set accordingly. The caller must give a new slot its value
    // at once (a slot without a value is free).
    Slot& FindOrInsert(const Key& key, uint32_t hash, bool& inserted)
    {
        if ((m_uSize + 1) * 2 > m_vSlots.size())
            Rehash(m_vSlots.empty() ? 16 : m_vSlots.size() * 2);
        const size_t mask = m_vSlots.size() - 1;
        for (size_t i = Home(hash, mask);; i = (i + 1) & mask) {
            Slot& slot = m_vSlots[i];
            if (!slot.value) {
                slot.key = key;
                slot.hash = hash;
                inserted = true;
                ++m_uSize;
                return slot;
            }
            if (slot.hash == hash && Traits::Equal(slot.key, key)) {
                inserted = false;
                return slot;
            }
        }
    }

    // Removes an occupied slot (from Find or FindOrInsert).
    void Erase(Slot& erased) noexcept
    {
        const size_t mask = m_vSlots.size() - 1;
        size_t hole = static_cast<size_t>(&erased - m_vSlots.data());
        for (size_t i = (hole + 1) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_vSlots[i];
            if (!slot.value)
                break;
            const size_t home = Home(slot.hash, mask);
            // Move the slot into the hole when its home is not in (hole, i].
            const bool homeBetween = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!homeBetween) {
                m_vSlots[hole] = std::move(slot);
                hole = i;
            }
        }
        m_vSlots[hole] = Slot();
        --m_uSize;
    }

    template <class F>
    void ForEach(F&& visit)
    {
        for (Slot& slot : m_vSlots) {
            if (slot.value)
                visit(slot);
        }
    }
    template <class F>
    void ForEach(F&& visit) const
    {
        for (const Slot& slot : m_vSlots) {
            if (slot.value)
                visit(slot);
        }
    }

private:
    static size_t Home(uint32_t hash, size_t mask) noexcept { return (hash ^ (hash >> 15)) & mask; }

    void Rehash(size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_vSlots);
        const size_t mask = capacity - 1;
        for (Slot& slot : old) {
            if (!slot.value)
                continue;
            size_t i = Home(slot.hash, mask);
            while (m_vSlots[i].value)
                i = (i + 1) & mask;
            m_vSlots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_vSlots;
    size_t m_uSize = 0;
};
